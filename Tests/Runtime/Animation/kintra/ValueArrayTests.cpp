/*
 * Tests creating, filling, copying and destroying typed value arrays, along with the constants
 * that describe their layout and the masks that select their slots. A constant is built from a
 * list of type codes and gives each entry an index within its storage class; value arrays and
 * masks are then sized from that constant. Masked copies go slot by slot, while mapped copies go
 * through two constants and a table of entry numbers. Objects made from the fixture's counting
 * allocator have to be destroyed with it before the test ends, because the teardown counts live
 * blocks.
 */
#include "Runtime/Animation/kintra/ValueArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;

namespace
{
    // Compares the lanes as raw bytes, so 0.0f and -0.0f differ and a NaN equals the same NaN,
    // unlike a comparison of floats.
    bool SameBits(const float4& a, const float4& b) { return std::memcmp(&a, &b, sizeof(float4)) == 0; }

    // One entry of every stored type, then a second float and position.
    const uint32_t kEveryType[] = {kBoolType, kIntType, kFloatType, kPositionType, kQuaternionType, kScaleType,
        kTriggerType, kFloatType, kPositionType};

    // gtest builds a new fixture object for each test, so the allocator and its count of live
    // blocks start afresh every time.
    class KintraValueArrays : public ::testing::Test
    {
    protected:
        // Turns any block that was not given back into a failure. An ASSERT that leaves the test
        // body early also skips its destroy calls, so a failure here may just follow from an
        // earlier one.
        void TearDown() override { EXPECT_EQ(m_Allocator.LiveBlocks(), 0u); }

        // Takes a vector so that a test can write the types as a braced list. The caller owns the
        // result and passes it to DestroyValueArrayConstant with the same allocator.
        ValueArrayConstant* Constant(const std::vector<uint32_t>& types)
        {
            return CreateValueArrayConstantFromTypes(types.data(), uint32_t(types.size()), m_Allocator);
        }

        // Distinct values in every slot.
        static void Fill(ValueArray* values, float base)
        {
            // Bools all get 1, which differs from the 0 they are created with, so a copied flag
            // can be told from an untouched one.
            for (uint32_t i = 0; i < values->m_BoolCount; ++i)
                values->m_BoolValues[i] = 1;
            // The base is truncated to an integer first, so a base of 3.0f gives 3, 4 and so on.
            for (uint32_t i = 0; i < values->m_IntCount; ++i)
                values->m_IntValues[i] = int32_t(base) + int32_t(i);
            for (uint32_t i = 0; i < values->m_FloatCount; ++i)
                values->m_FloatValues[i] = base + float(i);
            for (uint32_t i = 0; i < values->m_PositionCount; ++i)
                values->m_PositionValues[i] = float4(base + float(i));
            // Quaternions count down while positions count up: with base 3, slot 1 holds 2 here
            // and 4 there. Slot 0 is the same in both.
            for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
                values->m_QuaternionValues[i] = float4(base - float(i));
            // Scales start at twice the base, so with base 3 slot 0 holds 6 and cannot be mistaken
            // for a position or for the neutral scale of 1.
            for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
                values->m_ScaleValues[i] = float4(base * 2.0f + float(i));
        }

        KintraTest::CountingAllocator m_Allocator;
    };
}

TEST_F(KintraValueArrays, ConstantsNumberTheirSlotsPerStorageClass)
{
    // Bools and triggers share one numbering; codes without storage keep index 0.
    ValueArrayConstant* constant = Constant({kBoolType, kTriggerType, kBoolType, 2, kFloatType, 5, kFloatType,
        kQuaternionType});
    // Ends the test on a wrong count, since the loop below reads eight entries.
    ASSERT_EQ(constant->m_Count, 8u);
    // Entries 0 to 2 are bool, trigger and bool and count 0, 1, 2 together. The floats at entries
    // 4 and 6 get 0 and 1, the quaternion at 7 is the first of its class, and the raw codes 2 and
    // 5 at entries 3 and 5 stay at 0.
    const uint32_t expectedIndex[8] = {0, 1, 2, 0, 0, 0, 1, 0};
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(constant->m_ValueArray[i].m_Index, expectedIndex[i]) << i;
        EXPECT_EQ(constant->m_ValueArray[i].m_ID, 0u) << i;
        EXPECT_EQ(constant->m_ValueArray[i].m_TypeID, 0u) << i;
    }
    // A code without storage is still kept in the entry as it was given.
    EXPECT_EQ(constant->m_ValueArray[3].m_Type, 2u);

    ValueArray* values = CreateValueArray(constant, m_Allocator);
    EXPECT_EQ(values->m_BoolCount, 3u);
    EXPECT_EQ(values->m_FloatCount, 2u);
    EXPECT_EQ(values->m_QuaternionCount, 1u);
    EXPECT_EQ(values->m_IntCount + values->m_PositionCount + values->m_ScaleCount, 0u);
    // A part without slots has a null pointer, so code that walks a part has to go by its count.
    EXPECT_TRUE(values->m_IntValues.IsNull());
    ValueArrayMask* mask = CreateValueArrayMask(constant, m_Allocator);
    // A mask gets no bool part although the constant has three bool slots. Tests that need one
    // attach an array of their own.
    EXPECT_EQ(mask->m_BoolCount, 0u);
    EXPECT_TRUE(mask->m_BoolValues.IsNull());
    EXPECT_EQ(mask->m_FloatCount, 2u);
    // A new mask selects nothing.
    EXPECT_EQ(mask->m_FloatValues[0] + mask->m_FloatValues[1], 0);

    DestroyValueArrayMask(mask, m_Allocator);
    DestroyValueArray(values, m_Allocator);
    DestroyValueArrayConstant(constant, m_Allocator);
}

TEST_F(KintraValueArrays, CreateOperations)
{
    // The entry allocation: {0, 0, 10, 0}, null for none.
    EXPECT_EQ(CreateValueConstantArray(m_Allocator, 0, 4), nullptr);
    // The last argument is the alignment asked for, here 16 bytes, which the modulo below
    // confirms.
    ValueConstant* entries = CreateValueConstantArray(m_Allocator, 3, 16);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(entries) % 16, 0u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(entries[i].m_ID, 0u);
        EXPECT_EQ(entries[i].m_TypeID, 0u);
        EXPECT_EQ(entries[i].m_Type, 10u);
        EXPECT_EQ(entries[i].m_Index, 0u);
    }
    // These entries belong to no constant, so the block goes straight back to the allocator and
    // not through a destroy function.
    m_Allocator.Deallocate(entries);

    ValueArrayConstant* floats = CreateValueArrayConstant(kFloatType, 3, m_Allocator);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(floats->m_ValueArray[i].m_Type, uint32_t(kFloatType));
        // With a single type all entries share one storage class, so the index equals the entry
        // number.
        EXPECT_EQ(floats->m_ValueArray[i].m_Index, i);
    }
    floats->m_ValueArray[1].m_ID = 77;
    // Takes the first two of three entries. The ID set on entry 1 shows that contents are copied,
    // and the differing pointers show that the clone has a block of its own.
    ValueArrayConstant* clone = CloneValueArrayConstant(floats, 2, m_Allocator);
    ASSERT_EQ(clone->m_Count, 2u);
    EXPECT_EQ(clone->m_ValueArray[1].m_ID, 77u);
    EXPECT_NE(clone->m_ValueArray.Get(), floats->m_ValueArray.Get());
    // A count of 0 is no failure: the clone exists and has to be destroyed, only its entry array
    // is null.
    ValueArrayConstant* emptyClone = CloneValueArrayConstant(floats, 0, m_Allocator);
    EXPECT_EQ(emptyClone->m_Count, 0u);
    EXPECT_TRUE(emptyClone->m_ValueArray.IsNull());

    // An empty constant: six empty parts.
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, m_Allocator);
    ValueArray* none = CreateValueArray(empty, m_Allocator);
    EXPECT_EQ(none->m_BoolCount + none->m_IntCount + none->m_FloatCount + none->m_PositionCount
            + none->m_QuaternionCount + none->m_ScaleCount,
        0u);
    EXPECT_TRUE(none->m_BoolValues.IsNull() && none->m_IntValues.IsNull() && none->m_FloatValues.IsNull()
        && none->m_PositionValues.IsNull() && none->m_QuaternionValues.IsNull() && none->m_ScaleValues.IsNull());

    // No constant at all: no values either.
    ValueArray* ofNothing = CreateValueArray(nullptr, m_Allocator);
    ValueArrayMask* maskOfNothing = CreateValueArrayMask(nullptr, m_Allocator);
    // A null constant gives a real object with zero counts, which must be destroyed like any
    // other.
    ASSERT_NE(ofNothing, nullptr);
    EXPECT_EQ(ofNothing->m_FloatCount + ofNothing->m_BoolCount, 0u);
    EXPECT_EQ(maskOfNothing->m_FloatCount, 0u);
    DestroyValueArray(ofNothing, m_Allocator);
    DestroyValueArrayMask(maskOfNothing, m_Allocator);

    // Neutral values.
    ValueArrayConstant* every = CreateValueArrayConstantFromTypes(kEveryType, 9, m_Allocator);
    ValueArray* values = CreateValueArray(every, m_Allocator);
    // The list holds one bool and one trigger, and both land in the bool part.
    EXPECT_EQ(values->m_BoolCount, 2u);
    EXPECT_EQ(values->m_PositionCount, 2u);
    // The parts made of float4 have to start on a 16-byte boundary, which aligned 128-bit loads
    // need.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_PositionValues.Get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_QuaternionValues.Get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_ScaleValues.Get()) % 16, 0u);
    EXPECT_EQ(values->m_BoolValues[1], 0);
    EXPECT_EQ(values->m_IntValues[0], 0);
    EXPECT_EQ(values->m_FloatValues[1], 0.0f);
    EXPECT_TRUE(SameBits(values->m_PositionValues[1], float4(0.0f)));
    // Neutral depends on the type: a rotation starts as the identity with w = 1 and a scale as 1,
    // because zeros would be no valid rotation and would collapse the scale.
    EXPECT_TRUE(SameBits(values->m_QuaternionValues[0], float4(0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(SameBits(values->m_ScaleValues[0], float4(1.0f)));

    for (ValueArrayConstant* c : {floats, clone, emptyClone, empty, every})
        DestroyValueArrayConstant(c, m_Allocator);
    DestroyValueArray(none, m_Allocator);
    DestroyValueArray(values, m_Allocator);
    DestroyValueArrayConstant(nullptr, m_Allocator);
    DestroyValueArray(nullptr, m_Allocator);
    DestroyValueArrayMask(nullptr, m_Allocator);
}

// An allocator that runs out at any point gives null and keeps nothing.
TEST_F(KintraValueArrays, OutOfMemoryLeavesNothing)
{
    // This constant comes from the fixture's allocator, so the failing allocators below serve only
    // the calls under test.
    ValueArrayConstant* every = CreateValueArrayConstantFromTypes(kEveryType, 9, m_Allocator);
    // kEveryType fills all six parts, so a value array needs more allocations than any failAfter
    // used here allows, and each pass has to end in null.
    for (int failAfter = 0; failAfter < 7; ++failAfter)
    {
        KintraTest::CountingAllocator failing(failAfter);
        // A constant takes fewer allocations than a value array, so it is expected to fail in the
        // first two passes only.
        if (failAfter < 2)
        {
            EXPECT_EQ(CreateValueArrayConstantFromTypes(kEveryType, 9, failing), nullptr);
            EXPECT_EQ(CreateValueArrayConstant(kFloatType, 4, failing), nullptr);
            EXPECT_EQ(CloneValueArrayConstant(every, 4, failing), nullptr);
        }
        EXPECT_EQ(CreateValueArray(every, failing), nullptr) << failAfter;
        // Whatever was obtained before the refusal has to be given back, so the count is zero even
        // when the failure comes at a late part.
        EXPECT_EQ(failing.LiveBlocks(), 0u) << failAfter;
        // A mask has no bool part and needs one allocation fewer than a value array. Pass 6 would
        // be enough for it, so that pass uses 0 instead.
        KintraTest::CountingAllocator failingMask(failAfter < 6 ? failAfter : 0);
        EXPECT_EQ(CreateValueArrayMask(every, failingMask), nullptr) << failAfter;
        EXPECT_EQ(failingMask.LiveBlocks(), 0u) << failAfter;
    }
    DestroyValueArrayConstant(every, m_Allocator);
}

TEST_F(KintraValueArrays, FindValueIndex)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 4, m_Allocator);
    const uint32_t ids[4] = {5, 9, 9, 3};
    for (int i = 0; i < 4; ++i)
        constant->m_ValueArray[i].m_ID = ids[i];
    // ID 9 sits at entries 1 and 2, and the first has to win. The result is an entry number, not a
    // slot index; -1 covers both an unknown ID and a null constant.
    EXPECT_EQ(FindValueIndex(constant, 9), 1);
    EXPECT_EQ(FindValueIndex(constant, 3), 3);
    EXPECT_EQ(FindValueIndex(constant, 4), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 5), -1);
    DestroyValueArrayConstant(constant, m_Allocator);
}

TEST_F(KintraValueArrays, CopiesWholeAndMasked)
{
    ValueArrayConstant* five = CreateValueArrayConstant(kFloatType, 5, m_Allocator);
    ValueArrayConstant* three = CreateValueArrayConstant(kFloatType, 3, m_Allocator);
    ValueArray* big = CreateValueArray(five, m_Allocator);
    ValueArray* small = CreateValueArray(three, m_Allocator);
    Fill(big, 10.0f);
    // Copies between arrays of unequal length stop at the shorter one. Five floats go into three
    // slots here, and slot 2 gets 10 + 2 = 12.
    ValueArrayCopy(big, small);
    EXPECT_EQ(small->m_FloatValues[2], 12.0f);
    Fill(small, 20.0f);
    // The other way round, three floats go into five slots: slot 2 becomes 20 + 2 = 22, while
    // slots 3 and 4 keep the 13 and 14 of the first fill.
    ValueArrayCopy(small, big);
    EXPECT_EQ(big->m_FloatValues[2], 22.0f);
    EXPECT_EQ(big->m_FloatValues[3], 13.0f);
    EXPECT_EQ(big->m_FloatValues[4], 14.0f);

    // Masked: only selected slots, bools only through a mask with a bool part.
    ValueArrayConstant* every = CreateValueArrayConstantFromTypes(kEveryType, 9, m_Allocator);
    ValueArray* source = CreateValueArray(every, m_Allocator);
    // Left at its neutral values, so a slot that is not selected shows as 0, or as 1 for the
    // scale.
    ValueArray* destination = CreateValueArray(every, m_Allocator);
    Fill(source, 3.0f);
    ValueArrayMask* mask = CreateValueArrayMask(every, m_Allocator);
    mask->m_FloatValues[1] = 1;
    mask->m_PositionValues[0] = 1;
    mask->m_IntValues[0] = 1;
    mask->m_QuaternionValues[0] = 1;
    // With base 3 the source floats are 3 and 4. Only slot 1 is selected, so the destination ends
    // with 0 and 4. The scale is not selected and stays at 1 although the source holds 6.
    ValueArrayCopyMasked(source, destination, mask);
    EXPECT_EQ(destination->m_FloatValues[0], 0.0f);
    EXPECT_EQ(destination->m_FloatValues[1], 4.0f);
    EXPECT_TRUE(SameBits(destination->m_PositionValues[0], float4(3.0f)));
    EXPECT_TRUE(SameBits(destination->m_PositionValues[1], float4(0.0f)));
    EXPECT_EQ(destination->m_IntValues[0], 3);
    EXPECT_TRUE(SameBits(destination->m_QuaternionValues[0], float4(3.0f)));
    EXPECT_TRUE(SameBits(destination->m_ScaleValues[0], float4(1.0f)));
    // Both source bools are 1, yet neither arrives while the mask has no bool part.
    EXPECT_EQ(destination->m_BoolValues[0] + destination->m_BoolValues[1], 0);

    uint8_t boolMask[2] = {0, 1};
    mask->m_BoolCount = 2;
    mask->m_BoolValues = boolMask;
    ValueArrayCopyMasked(source, destination, mask);
    EXPECT_EQ(destination->m_BoolValues[0], 0);
    EXPECT_EQ(destination->m_BoolValues[1], 1);
    // The bool part lives on the stack and not in the allocator, so it is detached before the mask
    // goes to its destroy function.
    mask->m_BoolCount = 0;
    mask->m_BoolValues = nullptr;

    DestroyValueArrayMask(mask, m_Allocator);
    for (ValueArray* v : {big, small, source, destination})
        DestroyValueArray(v, m_Allocator);
    for (ValueArrayConstant* c : {five, three, every})
        DestroyValueArrayConstant(c, m_Allocator);
}

TEST_F(KintraValueArrays, MappedCopiesSkipOtherTypesAndMissingEntries)
{
    // Entry numbers and slot indexes differ on purpose: source entry 4 is float slot 1, and
    // destination entry 1 is float slot 0. The maps below hold entry numbers, and each constant
    // turns those into a type and a slot.
    ValueArrayConstant* sourceConstant = Constant({kFloatType, kPositionType, kIntType, kTriggerType, kFloatType});
    ValueArrayConstant* destinationConstant = Constant({kIntType, kFloatType, kBoolType, kPositionType, kFloatType});
    ValueArray* source = CreateValueArray(sourceConstant, m_Allocator);
    ValueArray* destination = CreateValueArray(destinationConstant, m_Allocator);
    source->m_FloatValues[0] = 1.5f;
    source->m_FloatValues[1] = 2.5f;
    source->m_PositionValues[0] = float4(1.0f, 2.0f, 3.0f, 4.0f);
    source->m_IntValues[0] = 42;
    source->m_BoolValues[0] = 1;

    // Per destination entry: int <- int, float <- float 1, bool <- trigger (another type), position <- float
    // (another type), float -> none.
    const int32_t toMap[5] = {2, 4, 3, 0, -1};
    // The map has one element per destination entry and holds a source entry. Destination entry 1
    // has 4, so the 2.5 of source float slot 1 lands in destination float slot 0.
    ValueArrayCopyToMapped(sourceConstant, source, destinationConstant, destination, toMap);
    EXPECT_EQ(destination->m_IntValues[0], 42);
    EXPECT_EQ(destination->m_FloatValues[0], 2.5f);
    // Triggers and bools share storage, but the entry types are compared, so the flag of the
    // trigger does not arrive.
    EXPECT_EQ(destination->m_BoolValues[0], 0);
    EXPECT_TRUE(SameBits(destination->m_PositionValues[0], float4(0.0f)));
    EXPECT_EQ(destination->m_FloatValues[1], 0.0f);

    // Per source entry: float 0 -> float 4, position -> position.
    const int32_t fromMap[5] = {4, 3, -1, 2, 1};
    // This map is indexed by source entry and holds destination entries. Source entry 3, a
    // trigger, points at the bool and is skipped again; source entry 4 goes to destination entry 1
    // and writes the 2.5 already there.
    ValueArrayCopyFromMapped(sourceConstant, source, destinationConstant, destination, fromMap);
    EXPECT_EQ(destination->m_FloatValues[1], 1.5f);
    EXPECT_TRUE(SameBits(destination->m_PositionValues[0], float4(1.0f, 2.0f, 3.0f, 4.0f)));
    EXPECT_EQ(destination->m_BoolValues[0], 0);
    EXPECT_EQ(destination->m_FloatValues[0], 2.5f);

    DestroyValueArray(source, m_Allocator);
    DestroyValueArray(destination, m_Allocator);
    DestroyValueArrayConstant(sourceConstant, m_Allocator);
    DestroyValueArrayConstant(destinationConstant, m_Allocator);
}

TEST_F(KintraValueArrays, MaskOperationsNeverTouchBools)
{
    ValueArrayConstant* every = CreateValueArrayConstantFromTypes(kEveryType, 9, m_Allocator);
    ValueArrayMask* a = CreateValueArrayMask(every, m_Allocator);
    ValueArrayMask* b = CreateValueArrayMask(every, m_Allocator);
    // The two flags differ, so a fill with either value or an inversion would change at least one
    // of them.
    uint8_t bools[2] = {1, 0};
    a->m_BoolCount = 2;
    a->m_BoolValues = bools;

    // Flattens the seven slots outside the bool part into one list: int, two floats, two
    // positions, quaternion, scale. One comparison then checks a whole operation.
    auto parts = [](const ValueArrayMask* m) {
        return std::vector<int>{m->m_IntValues[0], m->m_FloatValues[0], m->m_FloatValues[1], m->m_PositionValues[0],
            m->m_PositionValues[1], m->m_QuaternionValues[0], m->m_ScaleValues[0]};
    };
    ValueArrayMaskFill(a, 1);
    EXPECT_EQ(parts(a), std::vector<int>(7, 1));
    b->m_FloatValues[1] = 1;
    b->m_ScaleValues[0] = 1;
    // The first argument receives the result. It is all ones here, so it ends up equal to b, with
    // float slot 1 and the scale set.
    ValueArrayMaskAnd(a, b);
    EXPECT_EQ(parts(a), (std::vector<int>{0, 0, 1, 0, 0, 0, 1}));
    b->m_IntValues[0] = 1;
    b->m_ScaleValues[0] = 0;
    // b now has the int and float slot 1 but no longer the scale. The scale stays set in a,
    // because Or only adds to what is there.
    ValueArrayMaskOr(a, b);
    EXPECT_EQ(parts(a), (std::vector<int>{1, 0, 1, 0, 0, 0, 1}));
    // Inversion swaps 0 and 1 and does not flip the bits of the stored value, so a second call
    // restores the mask exactly.
    ValueArrayMaskInvert(a);
    EXPECT_EQ(parts(a), (std::vector<int>{0, 1, 0, 1, 1, 1, 0}));
    ValueArrayMaskInvert(a);
    EXPECT_EQ(parts(a), (std::vector<int>{1, 0, 1, 0, 0, 0, 1}));
    ValueArrayMaskCopy(a, b);
    EXPECT_EQ(parts(a), parts(b));
    ValueArrayMaskFill(a, 0);
    EXPECT_EQ(parts(a), std::vector<int>(7, 0));
    EXPECT_EQ(bools[0], 1);
    EXPECT_EQ(bools[1], 0);

    // Detaches the stack array before the mask is destroyed.
    a->m_BoolCount = 0;
    a->m_BoolValues = nullptr;
    DestroyValueArrayMask(a, m_Allocator);
    DestroyValueArrayMask(b, m_Allocator);
    DestroyValueArrayConstant(every, m_Allocator);
}
