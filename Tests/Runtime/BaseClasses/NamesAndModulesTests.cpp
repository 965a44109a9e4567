/*
 * Checks how object names are stored, how a fixed-size callback list behaves, which module
 * interfaces are installed, and how boxes are made from segments and tested for overlap. The name
 * tests compare character pointers, not just text, to tell a shared built-in string from a counted
 * heap copy. The module tests read process-wide state, so some of their expectations branch on
 * what earlier tests in the same process have started.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Animator/KintraAnimation.h"
#include "Runtime/BaseClasses/CallbackArray.h"
#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    // Gives the name tests a concrete NamedObject that can be created directly with a chosen
    // memory label.
    class MeshStandIn : public NamedObject
    {
    public:
        explicit MeshStandIn(MemoryLabel label) : NamedObject(label) {}
        int GetClassID() const override { return ClassID::Mesh; }
    };

    class NamesTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureObjectModel(); }
    };
}

TEST_F(NamesTest, NewNamedObjectHoldsTheBuiltinEmptyName)
{
    MeshStandIn* mesh = NerraTest::NewObject<MeshStandIn>(kMemGeometry);
    EXPECT_STREQ(mesh->GetName(), "");
    EXPECT_FALSE(mesh->GetNameString().IsHeapCopy());
    // Equal pointers, not just equal text, show that a new object points into the built-in table
    // and has allocated nothing for its name.
    EXPECT_EQ(mesh->GetNameString().c_str(), FindBuiltinConstantString(""));
    DeleteObject(mesh);
}

TEST_F(NamesTest, BuiltinTextsAreSharedAndOtherNamesAreHeapCopies)
{
    MeshStandIn* mesh = NerraTest::NewObject<MeshStandIn>(kMemGeometry);
    // This text is among the built-in ones and "Cube" below is not, which decides between sharing
    // and copying.
    mesh->SetName("TextMesh");
    EXPECT_FALSE(mesh->GetNameString().IsHeapCopy());
    EXPECT_EQ(mesh->GetNameString().c_str(), FindBuiltinConstantString("TextMesh"));

    mesh->SetName("Cube");
    // Held by reference, so the checks after the next SetName read the object's current name and
    // not a snapshot.
    const ConstantString& name = mesh->GetNameString();
    ASSERT_TRUE(name.IsHeapCopy());
    EXPECT_STREQ(mesh->GetName(), "Cube");
    EXPECT_EQ(name.GetReferenceCount(), 1);
    // The copy is allocated under the label the object was created with.
    EXPECT_EQ(name.GetHeapLabelIdentifier(), kMemGeometryId);

    // The same text again keeps the copy.
    const char* before = name.c_str();
    mesh->SetName("Cube");
    EXPECT_EQ(name.c_str(), before);
    EXPECT_EQ(name.GetReferenceCount(), 1);
    DeleteObject(mesh);
}

TEST_F(NamesTest, CopiesShareOneCountedBlock)
{
    ConstantString original;
    original.Assign("Player", kMemBaseObject);
    {
        ConstantString first(original);
        ConstantString second;
        second.CopyFrom(original);
        // The three owners are original, first and second, and they point at the same characters.
        EXPECT_EQ(original.GetReferenceCount(), 3);
        EXPECT_EQ(first.c_str(), original.c_str());
        // A self-copy must leave the count balanced. A release without a matching new reference
        // would show up as 2.
        second.CopyFrom(second);
        EXPECT_EQ(original.GetReferenceCount(), 3);
    }
    // Both copies went out of scope with the block and gave back their references, from 3 to 1.
    EXPECT_EQ(original.GetReferenceCount(), 1);

    // Reassigning releases the old copy (the sanitizer reports a leak otherwise).
    ConstantString holder(original);
    // The block for "Player" had two owners. Reassigning one releases its share and must not alter
    // the text the holder still sees.
    original.Assign("Enemy", kMemBaseObject);
    EXPECT_EQ(holder.GetReferenceCount(), 1);
    EXPECT_STREQ(holder.c_str(), "Player");
    EXPECT_STREQ(original.c_str(), "Enemy");

    // Assigning a string its own text changes nothing.
    original.Assign(original.c_str(), kMemBaseObject);
    EXPECT_STREQ(original.c_str(), "Enemy");
    EXPECT_EQ(original.GetReferenceCount(), 1);

    // Text inside its own block (a suffix, or a built-in text's equal) is read before the block goes.
    original.Assign(original.c_str() + 2, kMemBaseObject);
    EXPECT_STREQ(original.c_str(), "emy");
    EXPECT_EQ(original.GetReferenceCount(), 1);
    // "emy" plus 3 is the terminator, so the new text is empty and the string changes from a heap
    // copy back to the shared built-in one.
    original.Assign(original.c_str() + 3, kMemBaseObject);
    EXPECT_EQ(original.c_str(), FindBuiltinConstantString(""));
}

namespace
{
    // Records the order in which the plain callback functions below are run.
    std::vector<int> s_Order;
    void First() { s_Order.push_back(1); }
    void Second() { s_Order.push_back(2); }
    void Third() { s_Order.push_back(3); }
}

TEST(CallbackArrayTest, SixSlotsInOrderAndUnregisterClearsEveryCopy)
{
    s_Order.clear();
    CallbackArray callbacks;
    callbacks.Register(&First);
    callbacks.Register(&Second);
    callbacks.Register(&First);
    callbacks.Register(&Second);
    callbacks.Register(&Second);
    callbacks.Register(&Second);
    // Duplicates are kept, so the five calls above and the one before them have filled all six
    // slots.
    callbacks.Register(&Third);  // full: ignored
    callbacks.Invoke();
    EXPECT_EQ(s_Order, (std::vector<int>{ 1, 2, 1, 2, 2, 2 }));

    // First was in slots 0 and 2. Both become null and the other entries stay where they are.
    callbacks.Unregister(&First);
    EXPECT_EQ(callbacks.GetCallback(0), nullptr);
    EXPECT_EQ(callbacks.GetCallback(2), nullptr);
    // Takes the first free slot, 0, so Third runs before the older entries. Slot 2 is still empty
    // and Invoke passes over it, which leaves five calls.
    callbacks.Register(&Third);
    s_Order.clear();
    callbacks.Invoke();
    EXPECT_EQ(s_Order, (std::vector<int>{ 3, 2, 2, 2, 2 }));
}

TEST(ModuleTest, ModuleListIsFilledOnceWithTheSevenModules)
{
    // Holds as long as nothing has run the module callbacks earlier in this process.
    EXPECT_EQ(GetModuleRegistrationCount(), 0);
    RunModuleInitCallbacks();
    EXPECT_EQ(GetModuleRegistrationCount(), 7);
    // A second run must not add the modules again.
    RunModuleInitCallbacks();
    EXPECT_EQ(GetModuleRegistrationCount(), 7);
}

TEST(ModuleTest, InterfaceSlotsStartEmptyAndHoldWhatIsSet)
{
    // The Animator class's initialisation (run by an earlier test of the program) installs the engine's module.
    if (GetAnimatorManager() == nullptr)
        EXPECT_EQ(GetIAnimation(), nullptr);
    else
        EXPECT_NE(dynamic_cast<KintraAnimation*>(GetIAnimation()), nullptr);
    EXPECT_EQ(GetIAudio(), nullptr);
    // So does the physics manager class's, which starts the physics kit.
    if (GetPhysicsSDK() == nullptr)
    {
        EXPECT_EQ(GetIPhysics(), nullptr);
        EXPECT_EQ(GetIRaycast(), nullptr);
    }
    else
    {
        EXPECT_NE(dynamic_cast<PhysicsModule*>(GetIPhysics()), nullptr);
        EXPECT_NE(dynamic_cast<PhysXRaycast*>(GetIRaycast()), nullptr);
    }
    // So does the terrain data class's, which makes the terrain manager.
    ITerrainManager* terrains = GetITerrainManager();
    // Both outcomes are valid, depending on whether the terrain class has been initialised in this
    // process.
    EXPECT_TRUE(terrains == nullptr || dynamic_cast<TerrainManager*>(terrains) != nullptr);
    // So does the 2D settings class's, which starts the 2D physics module.
    IPhysics2D* started2D = GetIPhysics2D();
    if (GetPhysics2DWorld() == nullptr)
        EXPECT_EQ(started2D, nullptr);
    else
        EXPECT_NE(dynamic_cast<Physics2DManager*>(started2D), nullptr);
    EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);

    // The overrides are empty because the test looks at the pointer in the slot and does not run
    // the module.
    struct Physics2D : IPhysics2D
    {
        void FixedUpdate() override {}
        void Interpolate() override {}
    } physics2D;
    // The slot keeps the pointer it is given. The object lives on the stack, so it has to be taken
    // out again before the test returns.
    SetIPhysics2D(&physics2D);
    EXPECT_EQ(GetIPhysics2D(), &physics2D);
    SetIPhysics2D(nullptr);
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    // Restores the module found at the start, so later tests in this process see the slot
    // unchanged.
    SetIPhysics2D(started2D);
}

TEST(ModuleTest, BoundsOfSegments)
{
    // The box takes the smaller and larger end on each axis separately: x from 1 and -1, y from 2
    // and 5, z from 3 and 0.
    const SegmentRecord one[] = { { 7u, { 1, 2, 3 }, { -1, 5, 0 } } };
    MinMaxAABB box = BoundsOfSegments(one, 1);
    EXPECT_EQ(std::vector<float>(&box.min.x, &box.min.x + 3), (std::vector<float>{ -1, 2, 0 }));
    EXPECT_EQ(std::vector<float>(&box.max.x, &box.max.x + 3), (std::vector<float>{ 1, 5, 3 }));

    // The extremes come from different segments: the lowest x, -4, from the second, the lowest y
    // and z from the first.
    const SegmentRecord two[] = { { 0u, { 0, 0, 0 }, { 1, 1, 1 } }, { 0u, { -4, 0.5f, 9 }, { 2, 0.5f, 9 } } };
    box = BoundsOfSegments(two, 2);
    EXPECT_EQ(std::vector<float>(&box.min.x, &box.min.x + 3), (std::vector<float>{ -4, 0, 0 }));
    EXPECT_EQ(std::vector<float>(&box.max.x, &box.max.x + 3), (std::vector<float>{ 2, 1, 9 }));

    // Without segments the box stays inverted, from plus to minus infinity, so the first point
    // merged into it would set both ends.
    box = BoundsOfSegments(nullptr, 0);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_TRUE(std::isinf(box.min[axis]) && box.min[axis] > 0);
        EXPECT_TRUE(std::isinf(box.max[axis]) && box.max[axis] < 0);
    }
}

TEST(ModuleTest, BoxIntersectsAny)
{
    const MinMaxAABB box = { { 0, 0, 0 }, { 2, 2, 2 } };
    struct Case
    {
        AABB other;
        bool expected;
    };
    // The box has its centre at 1 and a half size of 1 on each axis; the others are given as
    // centre and half size. They meet when the centre distance is at most the sum of the half
    // sizes on all three axes. The touching face has 3 - 1 = 2 against 1 + 1 and counts, 2.5 does
    // not. On z, 3 against 1 + 2.5 overlaps.
    const Case cases[] = {
        { { { 1, 1, 1 }, { 0.1f, 0.1f, 0.1f } }, true },   // inside
        { { { 3, 1, 1 }, { 1, 1, 1 } }, true },            // touching face
        { { { 3.5f, 1, 1 }, { 1, 1, 1 } }, false },        // apart on x
        { { { 1, 1, -2 }, { 1, 1, 2.5f } }, true },        // overlapping on z
        { { { 1, -5, 1 }, { 1, 1, 1 } }, false },          // apart on y
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxIntersectsAny(box, &c.other, 1), c.expected) << c.other.m_Center[0] << "," << c.other.m_Center[1];
    // An empty list meets nothing, and its pointer may be null.
    EXPECT_FALSE(BoxIntersectsAny(box, nullptr, 0));

    // A box given with min above max still has a non-negative half size.
    const MinMaxAABB flipped = { { 2, 2, 2 }, { 0, 0, 0 } };
    // The second entry is a point at the centre of the flipped box. With a half size of -1 it
    // would be missed, because the distance 0 is greater than -1 + 0. Passing a count of 1 below
    // hides that entry and leaves the distant box.
    const AABB far[] = { { { 10, 10, 10 }, { 1, 1, 1 } }, { { 1, 1, 1 }, { 0, 0, 0 } } };
    EXPECT_TRUE(BoxIntersectsAny(flipped, far, 2));
    EXPECT_FALSE(BoxIntersectsAny(flipped, far, 1));
}
