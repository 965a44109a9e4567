/*
 * Packs floats, integers, rotations and whole rotation curves, then checks both the stored bits
 * and the values that come back. The packing tests mostly run a table of cases through one pack
 * call, look at the bit size, byte count or single codes, and unpack to compare. CodeAt reads
 * codes from the raw bytes without the unpackers, so an error shared by packing and unpacking
 * would still show. The last two tests go through the serialized form: one feeds in inconsistent
 * data, the other compresses a curve, writes it, reads it and decompresses it.
 */
#include "Runtime/Meshes/CompressedAnimationCurve.h"
#include "Runtime/Meshes/MeshCompression.h"
#include "Runtime/Meshes/PackedBitVector.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // The code of item i, read straight from the bytes: bits least significant first, no padding.
    uint32_t CodeAt(const dynamic_array<uint8_t>& data, int bits, int item)
    {
        // Built up bit by bit, so a code may straddle bytes: item 1 at 10 bits covers positions 10
        // to 19, from bit 2 of byte 1 to bit 3 of byte 2. With 0 bits the loop reads nothing and
        // the code is 0, even when the data is empty.
        uint32_t value = 0;
        for (int b = 0; b < bits; ++b)
        {
            const uint64_t position = uint64_t(item) * uint64_t(bits) + uint64_t(b);
            if ((data[size_t(position / 8)] >> (position % 8)) & 1u)
                value |= 1u << b;
        }
        return value;
    }
}

TEST(PackedBitVectorTest, FloatPackingFollowsTheBudgetsAndTheQuantisation)
{
    struct Case
    {
        const char* name;
        std::vector<float> values;
        // The budget passed in. It is the final bit size unless adjust is set, when the range of
        // the values moves it.
        int bits;
        bool adjust;
        int expectedBits;
        std::vector<uint32_t> codes;   // of the first items
    };
    // A code is the value's share of the range times the largest code, truncated: 5 of 10 at 16
    // bits is 0.5 * 65535 = 32767.5, stored as 32767. Adjustment follows log2 of the range, so a
    // range of 4 gets three bits more than one of 0.5, 18 against 15. A range of 1/4096 takes 12
    // from 8 and stops at 0; 1024 adds 10 to 30 and stops at 32.
    const Case cases[] = {
        {"positions 0 to 10 at level 2", {0.0f, 5.0f, 10.0f}, GetMeshCompressionBits(2).vertices, false, 16,
         {0, 32767, 65535}},
        {"a UV range of 4 at level 1", {0.0f, 4.0f}, GetMeshCompressionBits(1).uv, true, 18, {0, 262143}},
        {"a UV range of 0.5 at level 1", {0.25f, 0.75f}, GetMeshCompressionBits(1).uv, true, 15, {0, 32767}},
        {"equal values: range 0, every code 0", {3.0f, 3.0f, 3.0f}, 10, false, 10, {0, 0, 0}},
        {"a range of 1/4096 at 8 + adjustment comes out at 0 bits", {0.0f, 1.0f / 4096}, 8, true, 0, {}},
        {"the cap at 32 bits", {0.0f, 1024.0f}, 30, true, 32, {0, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedBitVector packed;
        // One float per chunk and 4 bytes between chunks, which is a plain contiguous array.
        packed.PackFloats(c.values.data(), 1, 4, int(c.values.size()), c.bits, c.adjust);
        EXPECT_EQ(packed.GetBitSize(), c.expectedBits);
        EXPECT_EQ(packed.GetNumItems(), c.values.size());
        // Whole bytes, rounded up: two items at 18 bits are 36 bits and take 5 bytes.
        EXPECT_EQ(packed.GetData().size(), (c.values.size() * size_t(c.expectedBits) + 7) / 8);
        for (size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(CodeAt(packed.GetData(), c.expectedBits, int(i)), c.codes[i]) << "item " << i;
    }

    // 10.0 decodes exactly, 5.0 to about 4.99992; equal values decode to the start.
    const float span[3] = {0.0f, 5.0f, 10.0f};
    PackedBitVector packed;
    packed.PackFloats(span, 1, 4, 3, 16, false);
    float decoded[3] = {};
    packed.UnpackFloats(decoded, 1, 4);
    EXPECT_EQ(decoded[0], 0.0f);
    EXPECT_NEAR(decoded[1], 4.99992f, 0.00001f);
    EXPECT_EQ(decoded[2], 10.0f);
    const float same[2] = {3.0f, 3.0f};
    // The same object is packed again, so the earlier items, range and start must be replaced.
    // Only two floats are unpacked this time.
    packed.PackFloats(same, 1, 4, 2, 10, false);
    packed.UnpackFloats(decoded, 1, 4);
    EXPECT_EQ(decoded[0], 3.0f);
    EXPECT_EQ(decoded[1], 3.0f);
}

TEST(PackedBitVectorTest, StridedChunksPackAndUnpackFromAFirstItem)
{
    // Two of four floats per 16-byte chunk.
    const float source[12] = {1, 2, 99, 99, 3, 4, 99, 99, 5, 6, 99, 99};
    // The 99s are the gaps between chunks. Were they read, the range would be 98 instead of 5 and
    // the item count 12 instead of 6.
    PackedBitVector packed;
    packed.PackFloats(source, 2, 16, 3, 20, false);
    EXPECT_EQ(packed.GetNumItems(), 6u);
    EXPECT_EQ(packed.GetStart(), 1.0f);
    EXPECT_EQ(packed.GetRange(), 5.0f);
    float out[6] = {-1, -1, -1, -1, -1, -1};
    // From item 2 on, two chunks of one value 12 bytes apart.
    packed.UnpackFloats(out, 1, 12, 2, 2);
    // At 20 bits a step is 5 / 1048575, about 0.000005, which is inside the tolerance. Items 2 and
    // 3 hold 3 and 4; a stride of 12 bytes puts them three floats apart, and the -1 between them
    // must survive.
    EXPECT_NEAR(out[0], 3.0f, 1e-5f);
    EXPECT_NEAR(out[3], 4.0f, 1e-5f);
    EXPECT_EQ(out[1], -1.0f);
}

TEST(PackedBitVectorTest, IntegersTakeTheSmallestBitSizeThatHoldsTheLargest)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> values;
        int bits;
    };
    // A value of 5 needs 3 bits, and 2^24 needs 25 because a power of two takes one bit more than
    // the number below it. If all values are zero, no bytes are stored at all.
    const Case cases[] = {
        {"indices 0 to 5", {0, 1, 2, 3, 4, 5}, 3},
        {"all zero", {0, 0, 0}, 0},
        {"none", {}, 0},
        {"the largest 32-bit value", {0xFFFFFFFFu, 7}, 32},
        // max + 1 rounds down to 2^31 in single precision: the value still keeps its top bit.
        {"2^31 exactly", {0x80000000u, 1}, 32},
        {"2^24", {1u << 24}, 25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedIntVector packed;
        packed.PackInts(c.values.data(), int(c.values.size()));
        EXPECT_EQ(packed.GetBitSize(), c.bits);
        EXPECT_EQ(packed.GetData().size(), (c.values.size() * size_t(c.bits) + 7) / 8);
        // Filled with a nonzero pattern so that the all-zero case passes only if unpacking writes
        // the zeros, although there are no bits to read.
        std::vector<uint32_t> back(c.values.size(), 0xDEADu);
        packed.UnpackInts(back.data());
        EXPECT_EQ(back, c.values);
    }
    // Sixteen-bit values the same way.
    const uint16_t indices[4] = {0, 65535, 2, 1};
    PackedIntVector packed;
    packed.PackInts(indices, 4);
    EXPECT_EQ(packed.GetBitSize(), 16);
    uint16_t back[4] = {};
    packed.UnpackInts(back);
    EXPECT_EQ(std::vector<uint16_t>(back, back + 4), std::vector<uint16_t>(indices, indices + 4));
}

TEST(PackedBitVectorTest, RotationsCodeTheLargestComponentAndRebuildIt)
{
    struct Case
    {
        const char* name;
        Quaternionf q;
        uint32_t code;   // the first three bits
    };
    const float h = std::sqrt(0.5f);
    // The low two bits give the index of the largest component by magnitude, x = 0 to w = 3, and
    // the third bit, worth 4, is set when it is negative. Negative w therefore gives 3 | 4 = 7.
    const Case cases[] = {
        {"identity", Quaternionf(0, 0, 0, 1), 3},
        {"negative w", Quaternionf(0, 0, 0, -1), 3 | 4},
        {"x largest and negative", Quaternionf(-0.8f, 0.6f, 0, 0), 0 | 4},
        {"a tie keeps the first", Quaternionf(h, h, 0, 0), 0},
        {"z largest", Quaternionf(0.1f, 0.2f, 0.9f, std::sqrt(1 - 0.01f - 0.04f - 0.81f)), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedQuatVector packed;
        packed.PackQuats(&c.q, 1);
        // 3 bits for index and sign plus 9 + 10 + 10 for the other components fill exactly 32
        // bits. The largest one is not stored and has to be rebuilt from unit length, so the
        // inputs that are unpacked here are unit quaternions.
        ASSERT_EQ(packed.GetData().size(), 4u);
        EXPECT_EQ(CodeAt(packed.GetData(), 3, 0), c.code);
        Quaternionf back;
        packed.UnpackQuats(&back);
        // 9 and 10 bits over [-1, 1]: within 2 / 511.
        EXPECT_NEAR(back.x, c.q.x, 0.004f);
        EXPECT_NEAR(back.y, c.q.y, 0.004f);
        EXPECT_NEAR(back.z, c.q.z, 0.004f);
        EXPECT_NEAR(back.w, c.q.w, 0.004f);
    }
    // The component after the largest takes 9 bits, the other two 10: for w largest, x at 9 bits.
    const Quaternionf q(1.0f, -1.0f, 0, 0);   // x largest (first of the tie), y next at 9 bits, z and w at 10
    PackedQuatVector packed;
    packed.PackQuats(&q, 1);
    // Joined least significant byte first, matching the bit order of the codes. The top byte is
    // widened before its shift because a promoted int could run into the sign bit.
    const uint32_t word = packed.GetData()[0] | (packed.GetData()[1] << 8) | (packed.GetData()[2] << 16) |
                          (uint32_t(packed.GetData()[3]) << 24);
    EXPECT_EQ(word & 7u, 0u);
    EXPECT_EQ((word >> 3) & 0x1FFu, 0u);          // y = -1 -> code 0 in 9 bits
    EXPECT_EQ((word >> 12) & 0x3FFu, 511u);       // z = 0 -> 0.5 * 1023 truncated
    EXPECT_EQ((word >> 22) & 0x3FFu, 511u);
}

TEST(PackedBitVectorTest, ShortBytesOrOversizedBitsReadAsNothing)
{
    // A vector claiming more items than its bytes hold, as a damaged file gives.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const uint32_t items = 100;
    // Writes the fields by hand in the order in which the vector is read back, so that the count,
    // bit size and data can disagree. The alignment after the data matters for 99 bytes, which do
    // not end on a four-byte boundary.
    auto write = [&](BinaryWriteTransfer& transfer, uint8_t bitSize, int dataBytes) {
        uint32_t count = items;
        float range = 1, start = 0;
        dynamic_array<uint8_t> data(size_t(dataBytes), uint8_t(0xFF), kMemTempAlloc);
        transfer.Transfer(count, "m_NumItems");
        transfer.Transfer(range, "m_Range");
        transfer.Transfer(start, "m_Start");
        transfer.Transfer(data, "m_Data");
        transfer.Align();
        transfer.Transfer(bitSize, "m_BitSize");
        transfer.Align();
    };
    // Each pair breaks one rule only. 100 items at 8 bits need 100 bytes and get 99; at 40 bits
    // they need 500 and get them, but a code may not exceed 32 bits.
    for (auto [bitSize, dataBytes] : {std::pair<int, int>{8, 99}, {40, 500}})
    {
        SCOPED_TRACE(bitSize);
        ASSERT_TRUE(WriteToBufferWith(bytes, 0, [&](BinaryWriteTransfer& t) { write(t, uint8_t(bitSize), dataBytes); }));
        PackedBitVector packed;
        // Reading still succeeds; the mismatch shows in IsIntact, and unpacking then leaves the
        // output as it was.
        ASSERT_TRUE(ReadDataFromBuffer(packed, bytes));
        EXPECT_FALSE(packed.IsIntact());
        std::vector<float> out(items, -7.0f);
        packed.UnpackFloats(out.data(), 1, 4);
        EXPECT_EQ(out[0], -7.0f);
    }
}

TEST(CompressedAnimationCurveTest, RotationCurvesKeepTimesValuesAndSlopes)
{
    struct Case
    {
        const char* name;
        bool differentOut;
        // Four components for three keys, 12 in all, when the in and out slopes agree. A single
        // differing component makes the curve store both sets, 24.
        uint32_t slopeItems;
    };
    for (const Case& c : {Case{"equal slopes", false, 4 * 3}, Case{"one component differs", true, 8 * 3}})
    {
        SCOPED_TRACE(c.name);
        QuaternionCurve curve;
        curve.path = "Hips/Spine";
        const float times[3] = {0.0f, 0.5f, 1.25f};
        for (int i = 0; i < 3; ++i)
        {
            // Turns about y in steps of 0.3, which keeps each value at unit length with w the
            // largest component.
            AnimationCurveQuaternion::KeyframeType key(times[i], Quaternionf(0, std::sin(0.3f * i), 0, std::cos(0.3f * i)));
            key.inSlope = Quaternionf(0.1f * i, -0.2f, 0.3f, 0);
            key.outSlope = key.inSlope;
            curve.curve.GetKeys().push_back(key);
        }
        if (c.differentOut)
            curve.curve.GetKeys()[1].outSlope.z = -0.3f;
        // Two different modes, so swapping them on the way through would be noticed.
        curve.curve.SetPreInfinityInternal(1);
        curve.curve.SetPostInfinityInternal(2);

        CompressedAnimationCurve compressed;
        compressed.CompressQuatCurve(curve);
        EXPECT_EQ(compressed.GetSlopes().GetNumItems(), c.slopeItems);
        EXPECT_EQ(compressed.GetSlopes().GetBitSize(), 6);
        // Hundredths, delta coded: 0, 50, 75.
        std::vector<uint32_t> deltas(3);
        compressed.GetTimes().UnpackInts(deltas.data());
        EXPECT_EQ(deltas, (std::vector<uint32_t>{0, 50, 75}));

        // Through the file form and back.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(WriteDataToBuffer(compressed, bytes));
        // A fresh object, so everything checked below, path and infinity modes included, must have
        // come through the bytes.
        CompressedAnimationCurve read;
        ASSERT_TRUE(ReadDataFromBuffer(read, bytes));
        QuaternionCurve back;
        read.DecompressQuatCurve(back);
        EXPECT_EQ(back.path, "Hips/Spine");
        EXPECT_EQ(back.curve.GetPreInfinityInternal(), 1);
        EXPECT_EQ(back.curve.GetPostInfinityInternal(), 2);
        ASSERT_EQ(back.curve.GetKeyCount(), 3);
        // Six bits over the slope range 0.6: within 0.6 / 63.
        for (int i = 0; i < 3; ++i)
        {
            const auto& key = back.curve.GetKey(i);
            const auto& original = curve.curve.GetKey(i);
            EXPECT_NEAR(key.time, times[i], 1e-5f);
            EXPECT_NEAR(key.value.y, original.value.y, 0.004f);
            EXPECT_NEAR(key.value.w, original.value.w, 0.004f);
            EXPECT_NEAR(key.inSlope.z, original.inSlope.z, 0.6f / 63);
            // With equal slopes no separate out slopes are stored, so decompression has to fill
            // them from the in slopes. In the other case key 1 must return about -0.3 here while
            // its in slope stays near 0.3.
            EXPECT_NEAR(key.outSlope.z, original.outSlope.z, 0.6f / 63);
        }
    }
}
