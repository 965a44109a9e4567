/*
 * Tests how animation curves are bound to the transforms, fields and references of a live object
 * hierarchy, and how evaluated values are written back through those bindings. Clips are packed
 * into a binding set, and the set, the hierarchy, the avatar and a controller constant give a
 * property binding whose default values are read from the scene. Value arrays are then written to
 * transforms, generic fields or references, and the objects are inspected. Records come from one
 * counting allocator, so whatever a test creates it must also destroy before TearDown checks for
 * live blocks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorTransformBinding.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRecord.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleClips/SampleClips.h"
#include "Tools/SampleHumanoid/SampleHumanoid.h"

using namespace kintra;
using namespace kintra::animation;

namespace
{
    uint32_t Hash(const char* text) { return ComputeCRC32(text); }

    // The attribute is the curve kind itself (1 position, 2 rotation, 3 scale), while the path is
    // stored as its CRC32. An empty path means the root the curves are bound to.
    GenericBinding TransformCurve(uint32_t attribute, const char* path)
    {
        GenericBinding binding;
        binding.classID = ClassID::Transform;
        binding.attribute = attribute;
        binding.path = Hash(path);
        return binding;
    }

    // Unlike a transform curve, the attribute here is the hash of a field name. A custom type
    // other than 0 sends the binding to the plug-in registered under that number, and the
    // reference flag marks a curve of object references.
    GenericBinding Curve(int classID, const char* attribute, const char* path, uint8_t customType = 0, bool reference = false)
    {
        GenericBinding binding;
        binding.classID = uint16_t(classID);
        binding.attribute = Hash(attribute);
        binding.path = Hash(path);
        binding.customType = customType;
        binding.isPPtrCurve = reference ? 1 : 0;
        return binding;
    }

    // The number of floats a binding takes: a rotation is a quaternion and takes 4, a position or
    // scale 3, and everything else 1.
    uint32_t Width(const GenericBinding& binding)
    {
        return binding.classID == ClassID::Transform ? (binding.attribute == kTransformRotationCurve ? 4 : 3) : 1;
    }

    // A clip made by the clip tool: every animated binding gets dense curves over two frames (0.5 then
    // 1.5 per curve), every constant binding its constant values.
    void FillClip(AnimationClip& clip, const std::vector<GenericBinding>& animated,
        const std::vector<std::pair<GenericBinding, std::vector<float>>>& constants)
    {
        SampleClips::ClipCurves curves;
        for (const GenericBinding& binding : animated)
        {
            curves.bindings.push_back(binding);
            // Curves are counted per float. A position and a rotation together give 3 + 4 = 7
            // curves and thus 14 samples over the two frames.
            curves.dense.curveCount += Width(binding);
        }
        for (int frame = 0; frame < 2; ++frame)
            curves.dense.samples.insert(curves.dense.samples.end(), curves.dense.curveCount, 0.5f + float(frame));
        // Constants must follow the animated bindings, and their values are appended in the same
        // order without separators. A binding's list must therefore be exactly as long as its
        // width, or all later ones shift.
        for (const auto& [binding, values] : constants)
        {
            curves.bindings.push_back(binding);
            curves.constants.insert(curves.constants.end(), values.begin(), values.end());
        }
        // A failed assertion leaves only this helper; the calling test goes on and is marked as
        // failed.
        ASSERT_TRUE(SampleClips::BuildClipBlob(clip, curves));
    }

    // A controller constant without state machines: one layer per skeleton mask given (null: no
    // mask), the float parameter "Speed" with default 0.7 and the int "Stance".
    struct TestController
    {
        TestController(memory::Allocator& allocator, const std::vector<std::vector<SkeletonMaskElement>>& masks)
            : allocator(allocator)
        {
            for (const std::vector<SkeletonMaskElement>& elements : masks)
            {
                // The layer refers to no state machine, since these tests need its mask only. An
                // empty element list leaves the mask pointer null.
                LayerConstant* layer = CreateLayerConstant(kNoStateMachine, 0, allocator);
                if (!elements.empty())
                {
                    SkeletonMask* mask = AllocateRecord<SkeletonMask>(allocator, 4);
                    SkeletonMaskElement* data = AllocateArray<SkeletonMaskElement>(allocator, uint32_t(elements.size()), 4);
                    std::copy(elements.begin(), elements.end(), data);
                    mask->m_Count = uint32_t(elements.size());
                    mask->m_Data = data;
                    layer->m_SkeletonMask = mask;
                    // The blocks are remembered here because the layer sees them only through its
                    // mask pointer, which the destructor clears before it destroys the layer.
                    maskRecords.push_back(mask);
                    maskData.push_back(data);
                }
                layers.push_back(layer);
            }
            // One float and one int, so each parameter is slot 0 of its own type's array.
            const uint32_t types[] = { kFloatType, kIntType };
            values = CreateValueArrayConstantFromTypes(types, 2, allocator);
            values->m_ValueArray[0].m_ID = Hash("Speed");
            values->m_ValueArray[1].m_ID = Hash("Stance");
            defaults = CreateValueArray(values, allocator);
            // A value that none of the scene's objects has, so that a default taken from the
            // controller can be told from one read off a target.
            defaults->m_FloatValues[0] = 0.7f;
            defaults->m_IntValues[0] = 3;
            constant = CreateControllerConstant(uint32_t(layers.size()), layers.data(), 0, nullptr, values, defaults,
                allocator);
        }
        ~TestController()
        {
            // The controller goes first, as it was built from the layers, the values and the
            // defaults. The masks are detached before their layers are destroyed and are freed by
            // the two loops below.
            DestroyControllerConstant(constant, allocator);
            for (LayerConstant* layer : layers)
            {
                layer->m_SkeletonMask = nullptr;
                DestroyLayerConstant(layer, allocator);
            }
            for (void* block : maskRecords)
                allocator.Deallocate(block);
            for (void* block : maskData)
                allocator.Deallocate(block);
            DestroyValueArray(defaults, allocator);
            DestroyValueArrayConstant(values, allocator);
        }

        // Kept by reference and used again in the destructor, so the allocator has to outlive this
        // object. The fixture's member does.
        memory::Allocator& allocator;
        std::vector<LayerConstant*> layers;
        std::vector<void*> maskRecords, maskData;
        ValueArrayConstant* values = nullptr;
        ValueArray* defaults = nullptr;
        ControllerConstant* constant = nullptr;
    };

    // A component with two animatable floats, counting the notifications of animated writes.
    class FieldProbe : public Nerra::Component
    {
    public:
        NERRA_TEST_INLINE_TRANSFERS("FieldProbe")
        static constexpr int kClassID = ClassID::MeshCollider;
        explicit FieldProbe(MemoryLabel label) : Nerra::Component(label) {}
        int GetClassID() const override { return kClassID; }
        void AwakeAfterLoad(int mode) override
        {
            Nerra::Component::AwakeAfterLoad(mode);
            // Mode 16 is the one passed after an animated write. Other modes, such as those of an
            // ordinary load, are not counted.
            notified += mode == 16 ? 1 : 0;
        }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Nerra::Component::Transfer(transfer);
            transfer.Transfer(m_Bend, "m_Bend");
            transfer.Transfer(m_Twist, "m_Twist");
        }
        // Starts away from zero so that a default read from the field is recognisable.
        float m_Bend = 0.25f;
        float m_Twist = 0.0f;
        int notified = 0;
    };

    // A plug-in serving floats and object references on the probe's class.
    class ProbePlugIn : public IAnimationBinding
    {
    public:
        static constexpr int kCustomType = 19;
        float GetFloat(const BoundProperty&) const override { return storedFloat; }
        void SetFloat(const BoundProperty&, float value) const override { storedFloat = value; }
        void SetReference(const BoundProperty&, int instanceID) const override { storedReference = instanceID; }
        int GetReference(const BoundProperty&) const override { return storedReference; }
        // Matching by attribute text is not needed, as the tests fill in the custom type of their
        // bindings directly.
        bool MatchAttribute(const std::string&, bool, GenericBinding&) const override { return false; }
        int Bind(Object&, const GenericBinding& binding, BoundProperty& bound) const override
        {
            bound.customIndex = binding.attribute;
            // The return value tells the caller what kind of value was bound: for a reference
            // curve the class of the objects it refers to, otherwise a float.
            return binding.isPPtrCurve ? ClassID::Mesh : kBindFloatValue;
        }
        mutable float storedFloat = 0.0f;
        mutable int storedReference = 0;
    };

    struct MessageCount
    {
        // A count of 0 goes with a mask of -1, which no message carries here, so silence differs
        // from a message with an empty mask.
        int count;
        int lastMask;
    };

    // The transform-changed messages one recording component heard since the mark.
    MessageCount ChangesSince(size_t mark, const Nerra::Component& recorder)
    {
        // The mark is the length of the event log before the step under test. The log is shared by
        // all recorders, so events are filtered by instance ID as well as by message.
        MessageCount result{ 0, -1 };
        const std::vector<NerraTest::ComponentEvent>& events = NerraTest::ComponentEvents();
        for (size_t i = mark; i < events.size(); ++i)
        {
            if (events[i].kind == NerraTest::ComponentEvent::kMessage && events[i].instanceID == recorder.GetInstanceID() &&
                events[i].what == "OnTransformChanged")
            {
                ++result.count;
                result.lastMask = events[i].value;
            }
        }
        return result;
    }

    bool Near(const Vector3f& a, float x, float y, float z)
    {
        // An absolute tolerance on each axis, meant for the small coordinates used in these tests.
        return std::fabs(a.x - x) < 1e-6f && std::fabs(a.y - y) < 1e-6f && std::fabs(a.z - z) < 1e-6f;
    }

    // Builds a hierarchy that matches the generic avatar's nodes: the owner is node 0, Body 1,
    // Body/Arm 2, Body/Arm/Hand 3 and Body/Head 4. A second "Body" with its own "Head" comes after
    // the first, so two transforms share each of those paths and the tests can tell which one is
    // bound.
    class AnimatorBindingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // Class records are shared, global data that is normally read-only. Swapping the
            // factory and the size makes adding a component of this class produce a probe.
            ClassRecord* record = const_cast<ClassRecord*>(Object::FindClassRecord(FieldProbe::kClassID));
            ASSERT_NE(record, nullptr);
            record->factory = &ProduceObjectOfClass<FieldProbe>;
            record->size = int(sizeof(FieldProbe));
            // The cache is given the address of a fixture member, so TearDown has to unregister it
            // before the fixture is destroyed.
            GetGenericAnimationBindingCache()->RegisterIAnimationBinding(FieldProbe::kClassID, ProbePlugIn::kCustomType,
                &plugIn);

            avatar = NerraTest::MakeObject<Avatar>();
            ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
            owner = NerraTest::NewGameObject("Character");
            body = &Add("Body", Owner());
            arm = &Add("Arm", *body);
            hand = &Add("Hand", *arm);
            head = &Add("Head", *body);
            // Added last on purpose: lookups by path must settle on the earlier sibling.
            twin = &Add("Body", Owner());
            Add("Head", *twin);
        }
        void TearDown() override
        {
            GetGenericAnimationBindingCache()->UnregisterIAnimationBinding(FieldProbe::kClassID, ProbePlugIn::kCustomType);
            // Objects destroyed within a test are already out of the hierarchy, so deleting the
            // owner covers what is left.
            NerraTest::DeleteHierarchy(owner);
            // Every record of the test (the controllers included) went back to the allocator.
            EXPECT_EQ(allocator.LiveBlocks(), 0u);
        }

        Transform& Owner() { return NerraTest::TransformOf(*owner); }
        Transform& Add(const char* name, Transform& parent)
        {
            Transform& transform = NerraTest::TransformOf(*NerraTest::NewGameObject(name));
            transform.SetParent(&parent, 0);
            return transform;
        }
        const AvatarConstant* Constant() const { return avatar->GetAvatarConstant(); }

        // Turns the raw pointers into references for the set. The result comes from the fixture's
        // allocator and belongs to the test, which has to destroy it.
        ControllerBindingSet* MakeSet(const std::vector<AnimationClip*>& clips, const ControllerConstant* controller)
        {
            std::vector<PPtr<AnimationClip>> list;
            for (AnimationClip* clip : clips)
                list.push_back(clip);
            return CreateControllerBindingSet(controller, list, allocator);
        }

        // The set's transform binding index of (attribute, path), -1 when absent.
        static int FindTransformBinding(const ControllerBindingSet& set, uint32_t attribute, const char* path)
        {
            // The set sorts its bindings by itself, so tests search for an index instead of
            // relying on the order in which curves were added to the clip.
            for (uint32_t b = 0; b < set.m_TransformBindingCount; ++b)
                if (set.m_TransformBindings[b].attribute == attribute && set.m_TransformBindings[b].path == Hash(path))
                    return int(b);
            return -1;
        }

        // Counts the blocks handed out and not yet returned. TearDown expects zero, which makes
        // each test a leak check as well.
        KintraTest::CountingAllocator allocator;
        ProbePlugIn plugIn;
        NerraTest::ObjectPtr<Avatar> avatar;
        Nerra::GameObject* owner = nullptr;
        Transform* body = nullptr;
        Transform* arm = nullptr;
        Transform* hand = nullptr;
        Transform* head = nullptr;
        Transform* twin = nullptr;
    };
}

// Collects the same hierarchy twice, looking up avatar nodes by the full path once and by the name
// table once. The result lists parents before children and siblings in order, and transforms with
// equal paths all appear.
TEST_F(AnimatorBindingTest, PathsAreCollectedWithTheirNodes)
{
    dynamic_array<TransformPathEntry> bySkeleton(kMemTempAlloc), byName(kMemTempAlloc);
    CollectTransformPaths(Owner(), kCRC32Start, bySkeleton, Constant(), kPathBySkeleton);
    CollectTransformPaths(Owner(), kCRC32Start, byName, Constant(), kPathByNameTable);
    // The two node columns differ below the first level. "Body" is both a path and a last name, so
    // both lookups give 1. "Body/Arm" hashes differently from "Arm", so the name table does not
    // know it and gives -1.
    struct Row
    {
        Transform* transform;
        const char* path;
        int32_t skeletonNode;
        int32_t nameNode;
    };
    // The name table holds the last name of each node's path: "Body" is node 1, "Head" node 4.
    const Row rows[] = {
        { &Owner(), "", 0, 0 },
        { body, "Body", 1, 1 },
        { arm, "Body/Arm", 2, -1 },
        { hand, "Body/Arm/Hand", 3, -1 },
        { head, "Body/Head", 4, -1 },
        { twin, "Body", 1, 1 },
        { twin->GetChild(0), "Body/Head", 4, -1 },
    };
    ASSERT_EQ(bySkeleton.size(), std::size(rows));
    ASSERT_EQ(byName.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].path);
        EXPECT_EQ(bySkeleton[i].transform, rows[i].transform);
        EXPECT_EQ(bySkeleton[i].pathHash, Hash(rows[i].path));
        EXPECT_EQ(bySkeleton[i].nodeIndex, rows[i].skeletonNode);
        EXPECT_EQ(byName[i].nodeIndex, rows[i].nameNode);
    }
    dynamic_array<TransformPathEntry> none(kMemTempAlloc);
    // Paths are relative to the starting transform: from the arm, the arm itself has the empty
    // path and its child is just "Hand". Without an avatar no node can be found, so the index is
    // -1.
    CollectTransformPaths(*arm, kCRC32Start, none, nullptr, kPathBySkeleton);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[1].pathHash, Hash("Hand"));
    EXPECT_EQ(none[1].nodeIndex, -1);
}

// Checks which skeleton nodes an avatar binding takes, first for a generic avatar and then with
// human bones patched into the same avatar.
TEST_F(AnimatorBindingTest, AvatarBindingTakesHumanBonesAndTheFirstOnesAncestors)
{
    // A generic avatar binds no node.
    AvatarTransformBinding* generic = CreateAvatarTransformBinding(Owner(), Constant(), allocator);
    ASSERT_NE(generic, nullptr);
    ASSERT_EQ(generic->m_NodeCount, uint32_t(SampleAnimators::kGenericNodeCount));
    for (uint32_t n = 0; n < generic->m_NodeCount; ++n)
        EXPECT_EQ(generic->m_Transforms[n], nullptr) << n;
    EXPECT_EQ(generic->m_TransformChangedMask, 0);
    DestroyAvatarTransformBinding(generic, allocator);

    // Human bones on the arm and the head: the arm's ancestors come with it, the hand does not.
    AvatarConstant* constant = avatar->GetAvatarConstant();
    // Node 2 is the arm and node 4 the head. The -1 stands for a human bone that the avatar does
    // not map and must be skipped.
    int32_t humanBones[] = { 2, -1, 4 };
    constant->m_HumanSkeletonIndexArray = humanBones;
    constant->m_HumanSkeletonIndexCount = 3;
    AvatarTransformBinding* binding = CreateAvatarTransformBinding(Owner(), constant, allocator);
    // The avatar points at an array on the stack, so the pointer is cleared as soon as the binding
    // exists. The binding keeps what it needs and does not look at the array again.
    constant->m_HumanSkeletonIndexArray = nullptr;
    constant->m_HumanSkeletonIndexCount = 0;
    ASSERT_NE(binding, nullptr);
    // Nodes 0 and 1 are bound only because they are above the first human bone. Node 3 is below
    // it, is not a human bone, and stays null.
    const Transform* expected[] = { &Owner(), body, arm, nullptr, head };
    for (uint32_t n = 0; n < binding->m_NodeCount; ++n)
        EXPECT_EQ(binding->m_Transforms[n], expected[n]) << n;
    EXPECT_EQ(binding->m_TransformChangedMask, 3);

    // The local pose goes to nodes 1 and up, rotations normalised, scales and node 0 untouched.
    kintra::SkeletonPose* pose = skeleton::CreateSkeletonPose(constant->m_AvatarSkeleton.Get(), allocator);
    // Every node gets a position that contains its own index, so a value written to the wrong node
    // is visible. The rotation has length 4 and the scale is 5, to show that the first is
    // normalised and the second ignored.
    for (uint32_t n = 0; n < pose->m_Count; ++n)
    {
        pose->m_X[n].t = float4(float(n), 2.0f, 3.0f, 0.0f);
        pose->m_X[n].q = float4(0.0f, 0.0f, 0.0f, 4.0f);
        pose->m_X[n].s = float4(5.0f);
    }
    // The root is moved away from its pose value first, since a write to node 0 would otherwise be
    // hard to tell from no write.
    Owner().SetLocalPosition(Vector3f(-1.0f, -1.0f, -1.0f));
    WriteSkeletonLocalPose(*binding, *pose);
    EXPECT_TRUE(Near(Owner().GetLocalPosition(), -1.0f, -1.0f, -1.0f));
    EXPECT_TRUE(Near(arm->GetLocalPosition(), 2.0f, 2.0f, 3.0f));
    EXPECT_TRUE(Near(head->GetLocalPosition(), 4.0f, 2.0f, 3.0f));
    // The hand has a pose value but no bound transform, so it keeps its place.
    EXPECT_TRUE(Near(hand->GetLocalPosition(), 0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(arm->GetLocalRotation().w, 1.0f, 1e-6f);
    EXPECT_TRUE(Near(arm->GetLocalScale(), 1.0f, 1.0f, 1.0f));
    skeleton::DestroySkeletonPose(pose, allocator);
    DestroyAvatarTransformBinding(binding, allocator);
}

// Runs the binding on a full humanoid, where the hierarchy is made from the avatar's paths, and
// then on damaged indices in the generic avatar.
TEST_F(AnimatorBindingTest, AHumanoidBindsEveryBoneOfItsSkeleton)
{
    auto humanoid = NerraTest::MakeObject<Avatar>();
    ASSERT_TRUE(SampleAnimators::FillHumanoidAvatar(*humanoid));
    // The humanoid's hierarchy from its node paths, with a prop below the hips and a second "Hips"
    // after the first.
    Nerra::GameObject* character = NerraTest::NewGameObject("Humanoid");
    // Indexed by skeleton node, so that the binding's transforms can be compared position by
    // position.
    std::vector<Transform*> made(SampleHumanoid::kNodeCount, nullptr);
    made[0] = &NerraTest::TransformOf(*character);
    for (int node = 1; node < SampleHumanoid::kNodeCount; ++node)
    {
        const std::string path = SampleHumanoid::NodePath(node);
        const size_t slash = path.rfind('/');
        Transform* parent = made[0];
        // Finds the parent as the earlier node whose whole path equals the part before the last
        // slash. For a path "A/B/C" that is "A/B", which must have a smaller index because only
        // nodes already made are searched. A path without a slash goes straight below the root.
        for (int other = 1; other < node && slash != std::string::npos; ++other)
            if (path.compare(0, slash, SampleHumanoid::NodePath(other)) == 0 &&
                std::string(SampleHumanoid::NodePath(other)).size() == slash)
                parent = made[size_t(other)];
        made[size_t(node)] = &Add(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), *parent);
    }
    Transform& prop = Add("Prop", *made[1]);
    // The second "Hips" comes after the real one and must not replace it; the extra prop matches
    // no node and must not disturb its siblings.
    Add("Hips", *made[0]);

    AvatarTransformBinding* binding = CreateAvatarTransformBinding(*made[0], humanoid->GetAvatarConstant(), allocator);
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->m_NodeCount, uint32_t(SampleHumanoid::kNodeCount));
    for (int node = 0; node < SampleHumanoid::kNodeCount; ++node)
        EXPECT_EQ(binding->m_Transforms[node], made[size_t(node)]) << SampleHumanoid::NodePath(node);
    EXPECT_EQ(binding->m_TransformChangedMask, 3);
    (void)prop;
    DestroyAvatarTransformBinding(binding, allocator);

    // Damaged human indices (outside the skeleton, a parent loop on the first one) bind what they can.
    AvatarConstant* constant = avatar->GetAvatarConstant();
    // Node 3 is the hand. The avatar has five nodes, so 99 and -7 are outside it and have to be
    // passed over without being used as an index.
    int32_t humanBones[] = { 3, 99, -7 };
    constant->m_HumanSkeletonIndexArray = humanBones;
    constant->m_HumanSkeletonIndexCount = 3;
    Node* nodes = constant->m_AvatarSkeleton->m_Node.Get();
    const int32_t parentOfBody = nodes[1].m_ParentId;
    // Makes the hand the parent of the body, which closes the loop 3, 2, 1, 3. The walk up from
    // the first human bone has to end although it never meets the root; that is why node 0 stays
    // null below.
    nodes[1].m_ParentId = 3;
    binding = CreateAvatarTransformBinding(Owner(), constant, allocator);
    // The skeleton is put back before anything is asserted, so a failing assertion cannot leave
    // the loop in the avatar.
    nodes[1].m_ParentId = parentOfBody;
    constant->m_HumanSkeletonIndexArray = nullptr;
    constant->m_HumanSkeletonIndexCount = 0;
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->m_Transforms[3], hand);
    EXPECT_EQ(binding->m_Transforms[1], body);
    EXPECT_EQ(binding->m_Transforms[0], nullptr);
    EXPECT_EQ(binding->m_Transforms[4], nullptr);
    DestroyAvatarTransformBinding(binding, allocator);
    NerraTest::DeleteHierarchy(character);
}

// Follows six curves into a property binding: four for transforms, one for an active flag and one
// for a controller parameter. One transform path does not exist in the hierarchy and must still
// get a record.
TEST_F(AnimatorBindingTest, CurvesBindTheFirstChildOfAName)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip,
        { TransformCurve(kTransformPositionCurve, ""), TransformCurve(kTransformRotationCurve, "Body"),
            TransformCurve(kTransformScaleCurve, "Body/Arm"), Curve(ClassID::GameObject, "m_IsActive", "Body/Head"),
            Curve(ClassID::Animator, "Speed", ""), TransformCurve(kTransformPositionCurve, "Missing") },
        {});
    TestController controller(allocator, { {} });
    ControllerBindingSet* set = MakeSet({ clip.get() }, controller.constant);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_TransformBindingCount, 4u);

    // These values differ from those of a new transform and are set before the binding is created,
    // because creation reads the defaults from the transforms at that moment.
    body->SetLocalRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    arm->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Owner().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    AnimatorPropertyBinding* binding =
        CreateAnimatorPropertyBinding(*set, Owner(), Constant(), controller.constant, false, allocator);
    ASSERT_NE(binding, nullptr);

    // Transform records in the set's order, the first "Body" as the target, none for "Missing".
    ASSERT_EQ(binding->m_TransformCount, 4u);
    const Transform* targets[] = { &Owner(), nullptr, body, arm };
    // The missing path keeps its kind and loses only its target. Dropping the record would shift
    // the value slots of all later positions.
    const int kinds[] = { 1, 1, 2, 3 };
    const int order[] = { FindTransformBinding(*set, 1, ""), FindTransformBinding(*set, 1, "Missing"),
        FindTransformBinding(*set, 2, "Body"), FindTransformBinding(*set, 3, "Body/Arm") };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_GE(order[i], 0);
        EXPECT_EQ(binding->m_TransformBindings[order[i]].customType, kinds[i]);
        EXPECT_EQ(binding->m_TransformBindings[order[i]].targetObject, targets[i]);
    }
    EXPECT_EQ(binding->m_TransformChangedMask, 11);
    // Root indices are slots among the values of one type, not indices into the set. The set has
    // two position curves, so the root's slot is 0 or 1 depending on which path hash sorts first.
    EXPECT_EQ(binding->m_RootPositionIndex, order[0] < order[1] ? 0 : 1);
    EXPECT_EQ(binding->m_RootRotationIndex, -1);
    EXPECT_EQ(binding->m_RootScaleIndex, -1);
    EXPECT_TRUE(AnimatesRootTransform(*binding));
    EXPECT_FALSE(binding->m_ConstantTransformsSkipped);

    // The controller binding: every value evaluated, per-node value indices, defaults from the
    // transforms, the bound active flag and the parameter's default.
    const ControllerAvatarBinding& controllerBinding = *binding->m_ControllerAvatarBinding;
    // With the optimisation off, no value is left out, so the counts agree.
    EXPECT_EQ(controllerBinding.m_DynamicValuesConstant->m_Count, set->m_AnimationSet->m_DynamicFullValuesConstant->m_Count);
    ASSERT_EQ(controllerBinding.m_SkeletonNodeCount, 5u);
    const SkeletonNodeValueIndices* nodes = controllerBinding.m_SkeletonNodeIndexArray;
    // Each skeleton node stores where its position, rotation and scale lie in the value arrays,
    // with -1 for what is not animated. The body has the only rotation and the arm the only scale,
    // so both are slot 0 of their type.
    EXPECT_EQ(nodes[0].m_PositionIndex, binding->m_RootPositionIndex);
    EXPECT_EQ(nodes[1].m_RotationIndex, 0);
    EXPECT_EQ(nodes[1].m_PositionIndex, -1);
    EXPECT_EQ(nodes[2].m_ScaleIndex, 0);
    EXPECT_EQ(nodes[3].m_PositionIndex, -1);
    const ValueArray& defaults = *controllerBinding.m_DynamicValuesDefault;
    const float4 rootDefault = defaults.m_PositionValues[binding->m_RootPositionIndex];
    EXPECT_EQ(rootDefault.x, 1.0f);
    EXPECT_EQ(rootDefault.z, 3.0f);
    EXPECT_FLOAT_EQ(defaults.m_QuaternionValues[0].y, 0.6f);
    EXPECT_EQ(defaults.m_ScaleValues[0].x, 2.0f);
    ASSERT_EQ(binding->m_GenericCount, 2u);
    EXPECT_EQ(binding->m_GenericBindings[0].customType, kBoundGameObjectActive);
    EXPECT_EQ(binding->m_GenericBindings[0].targetObject, head->GetGameObjectPtr());
    // The active flag is evaluated as a float, and the head's object is active, which gives 1.
    EXPECT_EQ(defaults.m_FloatValues[0], 1.0f);
    // A parameter curve has no object to write to, so its record is unbound. It still holds a
    // float slot, and its default comes from the controller.
    EXPECT_EQ(binding->m_GenericBindings[1].customType, kUnbound);
    EXPECT_FLOAT_EQ(defaults.m_FloatValues[1], 0.7f);

    DestroyAnimatorPropertyBinding(binding, allocator);
    DestroyControllerBindingSet(set, allocator);
}

// Splits writing into three steps that must not overlap: the ordinary transforms silently, the
// root with its own message, and the message for everything else.
TEST_F(AnimatorBindingTest, TheRootIsWrittenOnlyByItsOwnWriteWithItsMessage)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip,
        { TransformCurve(kTransformPositionCurve, ""), TransformCurve(kTransformRotationCurve, "Body"),
            TransformCurve(kTransformScaleCurve, "Body/Arm"), TransformCurve(kTransformPositionCurve, "Body/Arm") },
        {});
    TestController controller(allocator, { {} });
    ControllerBindingSet* set = MakeSet({ clip.get() }, controller.constant);
    ASSERT_NE(set, nullptr);
    AnimatorPropertyBinding* binding =
        CreateAnimatorPropertyBinding(*set, Owner(), Constant(), controller.constant, false, allocator);
    ASSERT_NE(binding, nullptr);
    Nerra::Component* ownerRecorder = NerraTest::AddRecorder(*owner);
    Nerra::Component* bodyRecorder = NerraTest::AddRecorder(*body->GetGameObjectPtr());

    ValueArray* values = CreateValueArray(binding->m_ControllerAvatarBinding->m_DynamicValuesConstant, allocator);
    ASSERT_EQ(values->m_PositionCount, 2u);
    // There are two positions, the root's and the arm's, so the arm's slot is one minus the
    // root's.
    const int rootSlot = binding->m_RootPositionIndex;
    ASSERT_GE(rootSlot, 0);
    values->m_PositionValues[rootSlot] = float4(7.0f, 8.0f, 9.0f, 0.0f);
    values->m_PositionValues[1 - rootSlot] = float4(0.5f, 0.25f, 0.125f, 0.0f);
    // Length 5 on purpose: dividing by it gives z = 3 / 5 = 0.6 and w = 4 / 5 = 0.8, the values
    // expected below.
    values->m_QuaternionValues[0] = float4(0.0f, 0.0f, 3.0f, 4.0f);
    values->m_ScaleValues[0] = float4(2.0f, 1.0f, 1.0f, 0.0f);

    const size_t mark = NerraTest::ComponentEvents().size();
    // The owner is passed as the transform to leave out. It stays at the origin although its slot
    // holds (7, 8, 9), and neither recorder hears a message.
    WriteTransformValues(*binding, *values, &Owner());
    EXPECT_TRUE(Near(Owner().GetLocalPosition(), 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Near(arm->GetLocalPosition(), 0.5f, 0.25f, 0.125f));
    EXPECT_NEAR(body->GetLocalRotation().z, 0.6f, 1e-6f);
    EXPECT_NEAR(body->GetLocalRotation().w, 0.8f, 1e-6f);
    EXPECT_TRUE(Near(arm->GetLocalScale(), 2.0f, 1.0f, 1.0f));
    EXPECT_EQ(arm->GetTransformType(), NonUniformScale);
    EXPECT_EQ(ChangesSince(mark, *ownerRecorder).count, 0);
    EXPECT_EQ(ChangesSince(mark, *bodyRecorder).count, 0);

    WriteRootTransformValues(*binding, *values, Owner());
    EXPECT_TRUE(Near(Owner().GetLocalPosition(), 7.0f, 8.0f, 9.0f));
    const MessageCount root = ChangesSince(mark, *ownerRecorder);
    // One message, and its mask covers the root's position alone, not the mask of the whole
    // binding.
    EXPECT_EQ(root.count, 1);
    EXPECT_EQ(root.lastMask, 1);

    // The change messages: the binding's mask to the children, then nothing more without avatar nodes.
    const size_t second = NerraTest::ComponentEvents().size();
    AvatarTransformBinding* avatarBinding = CreateAvatarTransformBinding(Owner(), Constant(), allocator);
    // The avatar here is generic and binds no node, so its mask is 0 and it adds no message of its
    // own. With the last argument true the owner is left out and its children are told.
    SendAnimatorTransformChanged(Owner(), *binding, avatarBinding, true);
    EXPECT_EQ(ChangesSince(second, *bodyRecorder).count, 1);
    EXPECT_EQ(ChangesSince(second, *bodyRecorder).lastMask, 11);
    EXPECT_EQ(ChangesSince(second, *ownerRecorder).count, 0);
    SendAnimatorTransformChanged(Owner(), *binding, avatarBinding, false);
    // With false the message goes to the owner itself.
    EXPECT_EQ(ChangesSince(second, *ownerRecorder).lastMask, 11);
    DestroyAvatarTransformBinding(avatarBinding, allocator);

    DestroyValueArray(values, allocator);
    DestroyAnimatorPropertyBinding(binding, allocator);
    DestroyControllerBindingSet(set, allocator);

    // No root curve: nothing written, the message still goes out with an empty mask.
    auto other = NerraTest::MakeObject<AnimationClip>();
    FillClip(*other, { TransformCurve(kTransformRotationCurve, "Body") }, {});
    set = MakeSet({ other.get() }, controller.constant);
    binding = CreateAnimatorPropertyBinding(*set, Owner(), Constant(), controller.constant, false, allocator);
    ASSERT_NE(binding, nullptr);
    EXPECT_FALSE(AnimatesRootTransform(*binding));
    // The mask depends on the kinds of curves in the set: 3 for a rotation alone, against 11 for
    // the clip above with its position, rotation and scale.
    EXPECT_EQ(binding->m_TransformChangedMask, 3);
    values = CreateValueArray(binding->m_ControllerAvatarBinding->m_DynamicValuesConstant, allocator);
    const size_t third = NerraTest::ComponentEvents().size();
    WriteRootTransformValues(*binding, *values, Owner());
    EXPECT_EQ(ChangesSince(third, *ownerRecorder).count, 1);
    EXPECT_EQ(ChangesSince(third, *ownerRecorder).lastMask, 0);
    // The position is the one written by the earlier root write; a set without root curves must
    // not reset it.
    EXPECT_TRUE(Near(Owner().GetLocalPosition(), 7.0f, 8.0f, 9.0f));
    DestroyValueArray(values, allocator);
    DestroyAnimatorPropertyBinding(binding, allocator);
    DestroyControllerBindingSet(set, allocator);
}

// Constant curves that already equal the scene can be left out of evaluation, but only from the
// end of the set: bindings are addressed by index, so the first ones kept must stay in place. The
// cases move one transform at a time off its constant and count what remains.
TEST_F(AnimatorBindingTest, ConstantCurvesAreDroppedOnlyWhenEveryLaterOneMatches)
{
    // One animated rotation; constant positions on the arm, the hand and the head, and a constant
    // rotation on the body. Their order in the set is the set's own (by attribute, then path hash).
    const std::vector<std::pair<GenericBinding, std::vector<float>>> constants = {
        { TransformCurve(kTransformPositionCurve, "Body/Arm"), { 1.0f, 2.0f, 3.0f } },
        { TransformCurve(kTransformPositionCurve, "Body/Arm/Hand"), { 4.0f, 5.0f, 6.0f } },
        { TransformCurve(kTransformPositionCurve, "Body/Head"), { 7.0f, 8.0f, 9.0f } },
        { TransformCurve(kTransformRotationCurve, "Body"), { 0.0f, 0.6f, 0.0f, 0.8f } },
    };
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip, { TransformCurve(kTransformRotationCurve, "Body/Arm") }, constants);
    TestController controller(allocator, { {} });
    ControllerBindingSet* set = MakeSet({ clip.get() }, controller.constant);
    ASSERT_NE(set, nullptr);
    // Animated bindings come first in the set. Binding 0 is the arm's rotation, and the four
    // constants are bindings 1 to 4.
    ASSERT_EQ(set->m_AnimatedTransformCount, 1u);
    ASSERT_EQ(set->m_TransformBindingCount, 5u);

    // The transform of each constant binding, in set order.
    std::vector<Transform*> byBinding;
    std::vector<const float*> constantOf;
    uint32_t cursor = 0;
    for (uint32_t b = 1; b < 5; ++b)
    {
        const uint32_t path = set->m_TransformBindings[b].path;
        byBinding.push_back(path == Hash("Body") ? body : path == Hash("Body/Arm") ? arm
                : path == Hash("Body/Arm/Hand")                                   ? hand
                                                                                  : head);
        // The constants lie packed one after the other, 3 floats for a position and 4 for a
        // rotation, so their start can only be found by adding up the widths before them.
        constantOf.push_back(set->m_ConstantValues + cursor);
        cursor += set->m_TransformBindings[b].attribute == kTransformRotationCurve ? 4 : 3;
    }
    // Sets the transform of constant binding i to its constant, off by the given amount.
    auto place = [&](uint32_t i, float off) {
        const float* c = constantOf[i];
        // Constant i is binding i + 1, as the animated one comes first. A rotation is moved in x
        // and a position in y; one component out of tolerance is enough to count as different.
        if (set->m_TransformBindings[i + 1].attribute == kTransformRotationCurve)
            byBinding[i]->SetLocalRotationSilently(Quaternionf(c[0] + off, c[1], c[2], c[3]));
        else
            byBinding[i]->SetLocalPosition(Vector3f(c[0], c[1] + off, c[2]));
    };

    struct Case
    {
        const char* name;
        float offsets[4];
        uint32_t kept;
    };
    // Offsets are in set order: three positions, then the rotation. Kept is one more than the
    // index of the last constant that differs, with the animated one counted: if only the first
    // differs, 1 + 1 = 2 stay; if the third does, 1 + 3 = 4 stay and the matching fourth goes.
    // Offsets up to 9e-6 still match and 2e-5 does not.
    const Case cases[] = {
        { "every constant matches", { 0, 0, 0, 0 }, 1 },
        { "within the tolerance", { 5e-6f, -5e-6f, 9e-6f, 0 }, 1 },
        { "the last differs", { 0, 0, 0, 2e-5f }, 5 },
        { "the first differs", { 1e-3f, 0, 0, 0 }, 2 },
        { "the third differs, a later one matches", { 0, 0, -1.0f, 0 }, 4 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Has to happen before the binding is created, because the comparison uses the transforms
        // as they are at that moment.
        for (uint32_t i = 0; i < 4; ++i)
            place(i, c.offsets[i]);
        AnimatorPropertyBinding* binding =
            CreateAnimatorPropertyBinding(*set, Owner(), Constant(), controller.constant, true, allocator);
        ASSERT_NE(binding, nullptr);
        EXPECT_EQ(binding->m_TransformCount, c.kept);
        // The flag means that all constants were dropped, so it stays 0 when only some of them
        // were.
        EXPECT_EQ(binding->m_ConstantTransformsSkipped, c.kept == 1 ? 1 : 0);
        // The evaluated values shrink by the number of dropped bindings: with 2 of 5 kept, three
        // fewer than the full set.
        EXPECT_EQ(binding->m_ControllerAvatarBinding->m_DynamicValuesConstant->m_Count,
            set->m_AnimationSet->m_DynamicFullValuesConstant->m_Count - (5 - c.kept));
        DestroyAnimatorPropertyBinding(binding, allocator);

        // Without the optimisation every binding is kept.
        binding = CreateAnimatorPropertyBinding(*set, Owner(), Constant(), controller.constant, false, allocator);
        EXPECT_EQ(binding->m_TransformCount, 5u);
        EXPECT_EQ(binding->m_ConstantTransformsSkipped, 0);
        DestroyAnimatorPropertyBinding(binding, allocator);
    }

    // A binding without a transform is never compared.
    std::vector<int32_t> entries(5, -1);
    dynamic_array<TransformPathEntry> none(kMemTempAlloc);
    // With -1 for every binding there is nothing to compare, and none counts as different, so only
    // the one animated binding is left.
    EXPECT_EQ(CountEvaluatedTransformBindings(*set, entries.data(), &none, Constant()), 1u);
    DestroyControllerBindingSet(set, allocator);
}

// A layer carries root motion when its mask lets the avatar's root-motion bone through, here the
// body. The search stops at the first element with that bone's ID, and a layer without a mask does
// not qualify.
TEST_F(AnimatorBindingTest, LayersCarryRootMotionByTheirFirstMatchingMaskElement)
{
    const uint32_t bodyID = Hash("Body");
    TestController controller(allocator, {
        {},                                                  // no mask
        { { Hash("Leg"), 1.0f }, { bodyID, 0.5f } },         // the bone let through
        { { bodyID, 0.0f }, { bodyID, 1.0f } },              // the first match weighs 0
        { { Hash("Leg"), 1.0f } },                           // no match
        { { 0u, 1.0f } },                                    // matches only an avatar without root-motion bone
    });
    const uint8_t expected[] = { 0, 1, 0, 0, 0 };
    // The value count of 1 takes only the first of the controller's two parameters, the float,
    // which is why one float and no int are expected. Without a binding set no node can have a
    // value index.
    ControllerAvatarBinding* binding =
        CreateControllerAvatarBinding(controller.constant, nullptr, controller.values, 1, Constant(), allocator);
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->m_LayerCount, 5u);
    for (int l = 0; l < 5; ++l)
        EXPECT_EQ(binding->m_RootMotionLayerMask[l], expected[l]) << l;
    EXPECT_EQ(binding->m_DynamicValuesConstant->m_Count, 1u);
    EXPECT_EQ(binding->m_DynamicValuesDefault->m_FloatCount, 1u);
    EXPECT_EQ(binding->m_DynamicValuesDefault->m_IntCount, 0u);
    for (uint32_t n = 0; n < binding->m_SkeletonNodeCount; ++n)
    {
        EXPECT_EQ(binding->m_SkeletonNodeIndexArray[n].m_PositionIndex, -1);
        EXPECT_EQ(binding->m_SkeletonNodeIndexArray[n].m_ScaleIndex, -1);
    }
    EXPECT_EQ(binding->m_AvatarConstant, Constant());
    EXPECT_EQ(binding->m_ControllerConstant, controller.constant);
    DestroyControllerAvatarBinding(binding, allocator);

    // Without a root-motion bone the id looked for is 0.
    avatar->GetAvatarConstant()->m_RootMotionBoneIndex = -1;
    binding = CreateControllerAvatarBinding(controller.constant, nullptr, controller.values, 2, Constant(), allocator);
    const uint8_t withoutBone[] = { 0, 0, 0, 0, 1 };
    for (int l = 0; l < 5; ++l)
        EXPECT_EQ(binding->m_RootMotionLayerMask[l], withoutBone[l]) << l;
    DestroyControllerAvatarBinding(binding, allocator);

    // No avatar: no node indices.
    binding = CreateControllerAvatarBinding(controller.constant, nullptr, controller.values, 0, nullptr, allocator);
    // An avatar is optional: creation still succeeds, with no nodes to index.
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->m_SkeletonNodeCount, 0u);
    EXPECT_EQ(binding->m_DynamicValuesConstant->m_Count, 0u);
    DestroyControllerAvatarBinding(binding, allocator);
}

// Bindings hold raw pointers to scene objects, so they have to learn when one is destroyed. The
// arm is destroyed between two rounds of writes, and the second round must reach the head only.
TEST_F(AnimatorBindingTest, DestroyedTargetsStopBeingWritten)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip,
        { TransformCurve(kTransformPositionCurve, "Body/Arm"), TransformCurve(kTransformPositionCurve, "Body/Head"),
            Curve(ClassID::GameObject, "m_IsActive", "Body/Arm") },
        {});
    TestController controller(allocator, { {} });
    ControllerBindingSet* set = MakeSet({ clip.get() }, controller.constant);
    ASSERT_NE(set, nullptr);
    AnimatorPropertyBinding* binding =
        CreateAnimatorPropertyBinding(*set, Owner(), Constant(), controller.constant, false, allocator);
    AvatarConstant* constant = avatar->GetAvatarConstant();
    int32_t humanBones[] = { 2, 4 };
    constant->m_HumanSkeletonIndexArray = humanBones;
    constant->m_HumanSkeletonIndexCount = 2;
    AvatarTransformBinding* avatarBinding = CreateAvatarTransformBinding(Owner(), constant, allocator);
    constant->m_HumanSkeletonIndexArray = nullptr;
    constant->m_HumanSkeletonIndexCount = 0;
    ASSERT_NE(binding, nullptr);
    ASSERT_NE(avatarBinding, nullptr);
    EXPECT_EQ(avatarBinding->m_Transforms[2], arm);

    ValueArray* values = CreateValueArray(binding->m_ControllerAvatarBinding->m_DynamicValuesConstant, allocator);
    for (uint32_t i = 0; i < values->m_PositionCount; ++i)
        values->m_PositionValues[i] = float4(1.0f, 1.0f, 1.0f, 0.0f);
    values->m_FloatValues[0] = 1.0f;
    kintra::SkeletonPose* pose = skeleton::CreateSkeletonPose(constant->m_AvatarSkeleton.Get(), allocator);
    // The first round runs with all targets alive, so that what changes in the second is due to
    // the destruction.
    WriteTransformValues(*binding, *values, &Owner());
    WriteGenericValues(*binding, *values);
    WriteSkeletonLocalPose(*avatarBinding, *pose);

    // The arm (a child of the body) goes with its game object; the head stays.
    DestroyObjectChecked(arm->GetGameObjectPtr());
    // The hand is a child of the arm and is destroyed with it, so both fixture pointers are
    // cleared.
    arm = nullptr;
    hand = nullptr;
    // The arm's transform record loses its target but keeps its kind, so the head's value keeps its slot.
    int armRecords = 0;
    // Which of the two records is the arm's depends on the order of the path hashes, so the test
    // counts records without a target instead of naming one.
    for (uint32_t i = 0; i < binding->m_TransformCount; ++i)
    {
        EXPECT_EQ(binding->m_TransformBindings[i].customType, kBoundTransformPosition);
        armRecords += binding->m_TransformBindings[i].targetObject == nullptr ? 1 : 0;
    }
    EXPECT_EQ(armRecords, 1);
    // A generic record is reset completely, kind included, whereas a transform record keeps its
    // kind.
    EXPECT_EQ(binding->m_GenericBindings[0].customType, kUnbound);
    EXPECT_EQ(binding->m_GenericBindings[0].targetObject, nullptr);
    EXPECT_EQ(avatarBinding->m_Transforms[2], nullptr);
    EXPECT_EQ(avatarBinding->m_Transforms[4], head);

    // All transform curves of this set are positions, so the binding index is also the position
    // slot.
    const int headSlot = FindTransformBinding(*set, kTransformPositionCurve, "Body/Head");
    ASSERT_GE(headSlot, 0);
    values->m_PositionValues[headSlot] = float4(2.0f, 2.0f, 2.0f, 0.0f);
    // The destroyed arm still has a slot. Its odd value would show up on the head if the slots had
    // moved.
    values->m_PositionValues[1 - headSlot] = float4(-5.0f, -5.0f, -5.0f, 0.0f);
    WriteTransformValues(*binding, *values, &Owner());
    EXPECT_TRUE(Near(head->GetLocalPosition(), 2.0f, 2.0f, 2.0f));
    WriteGenericValues(*binding, *values);
    pose->m_X[4].t = float4(3.0f, 3.0f, 3.0f, 0.0f);
    WriteSkeletonLocalPose(*avatarBinding, *pose);
    // The pose is written after the curve values and replaces them on the head.
    EXPECT_TRUE(Near(head->GetLocalPosition(), 3.0f, 3.0f, 3.0f));
    // Nothing is checked afterwards; the call has to get through while one target is gone.
    SendAnimatorTransformChanged(Owner(), *binding, avatarBinding, true);

    skeleton::DestroySkeletonPose(pose, allocator);
    DestroyValueArray(values, allocator);
    // Destroying a binding unsubscribes it from what is left: a later destruction reaches nothing freed.
    DestroyAnimatorPropertyBinding(binding, allocator);
    DestroyAvatarTransformBinding(avatarBinding, allocator);
    DestroyObjectChecked(head->GetGameObjectPtr());
    head = nullptr;
    DestroyControllerBindingSet(set, allocator);
}

// Telling a component about animated writes is needed once per group of neighbouring records with
// the same target, not once per field. The records are bound by hand to fix their order.
TEST_F(AnimatorBindingTest, FieldWritesNotifyOncePerRunOfOneTarget)
{
    FieldProbe* first = static_cast<FieldProbe*>(AddComponentUnchecked(*body->GetGameObjectPtr(), FieldProbe::kClassID,
        nullptr, nullptr));
    FieldProbe* second = static_cast<FieldProbe*>(AddComponentUnchecked(*head->GetGameObjectPtr(), FieldProbe::kClassID,
        nullptr, nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    GenericAnimationBindingCache& cache = *GetGenericAnimationBindingCache();
    // The path is empty and plays no part, since the transform to bind on is passed to the cache
    // directly.
    const GenericBinding bend = Curve(FieldProbe::kClassID, "m_Bend", "");
    const GenericBinding twist = Curve(FieldProbe::kClassID, "m_Twist", "");
    const GenericBinding plug = Curve(FieldProbe::kClassID, "weight", "", ProbePlugIn::kCustomType);

    // first: a field, its plug-in value, another field; then second's field: one notification each.
    BoundProperty records[4];
    ASSERT_EQ(cache.BindGenericBinding(bend, *body, records[0]), kBindFloatValue);
    ASSERT_EQ(cache.BindGenericBinding(plug, *body, records[1]), kBindFloatValue);
    ASSERT_EQ(cache.BindGenericBinding(twist, *body, records[2]), kBindFloatValue);
    ASSERT_EQ(cache.BindGenericBinding(bend, *head, records[3]), kBindFloatValue);
    // Only the generic part is filled in. The records live on the stack, so this binding must not
    // go to the destroy function, which would free them.
    AnimatorPropertyBinding binding{};
    binding.m_GenericCount = 4;
    binding.m_GenericBindings = records;
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 4, allocator);
    ValueArray* values = CreateValueArray(constant, allocator);
    // Record i gets the value i + 1, so each target shows which slot it was written from.
    for (int i = 0; i < 4; ++i)
        values->m_FloatValues[i] = float(i + 1);
    WriteGenericValues(binding, *values);
    EXPECT_EQ(first->m_Bend, 1.0f);
    EXPECT_EQ(plugIn.storedFloat, 2.0f);
    EXPECT_EQ(first->m_Twist, 3.0f);
    EXPECT_EQ(second->m_Bend, 4.0f);
    // The plug-in record between the two fields has the same target and does not split the run, so
    // there is one notification, not two.
    EXPECT_EQ(first->notified, 1);
    EXPECT_EQ(second->notified, 1);

    // Unbound records are skipped; a plug-in alone notifies nothing.
    records[0] = BoundProperty();
    records[2] = BoundProperty();
    records[3] = BoundProperty();
    WriteGenericValues(binding, *values);
    EXPECT_EQ(first->notified, 1);
    EXPECT_EQ(first->m_Bend, 1.0f);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

// Object references are animated as instance IDs in int slots. Two curves ask for the probe's
// class, but only the head has a probe.
TEST_F(AnimatorBindingTest, ReferenceCurvesWriteInstanceIDsThroughTheirPlugIn)
{
    AddComponentUnchecked(*head->GetGameObjectPtr(), FieldProbe::kClassID, nullptr, nullptr);
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip,
        { Curve(FieldProbe::kClassID, "m_Mesh", "Body/Head", ProbePlugIn::kCustomType, true),
            Curve(FieldProbe::kClassID, "m_Mesh", "Body/Arm", ProbePlugIn::kCustomType, true),
            Curve(FieldProbe::kClassID, "m_Bend", "Body/Head") },
        {});
    TestController controller(allocator, { {} });
    ControllerBindingSet* set = MakeSet({ clip.get() }, controller.constant);
    ASSERT_NE(set, nullptr);
    // Set before creation, because the default of a reference is read through the plug-in at that
    // time.
    plugIn.storedReference = 41;
    AnimatorPropertyBinding* binding =
        CreateAnimatorPropertyBinding(*set, Owner(), Constant(), controller.constant, false, allocator);
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->m_ReferenceCount, 2u);
    // The arm has no probe: its record stays unbound.
    int bound = 0;
    for (uint32_t i = 0; i < 2; ++i)
        bound += binding->m_ReferenceBindings[i].customType == ProbePlugIn::kCustomType ? 1 : 0;
    EXPECT_EQ(bound, 1);
    const ValueArray& defaults = *binding->m_ControllerAvatarBinding->m_DynamicValuesDefault;
    ASSERT_EQ(defaults.m_IntCount, 2u);
    // The order of the two curves depends on their path hashes, so the 41 may be in either slot.
    EXPECT_TRUE(defaults.m_IntValues[0] == 41 || defaults.m_IntValues[1] == 41);
    EXPECT_EQ(defaults.m_FloatValues[0], 0.25f);

    auto mesh = NerraTest::MakeObject<Mesh>();
    ValueArray* values = CreateValueArray(binding->m_ControllerAvatarBinding->m_DynamicValuesConstant, allocator);
    // Both slots get the same ID, so the result does not depend on which one is the bound curve's.
    values->m_IntValues[0] = values->m_IntValues[1] = mesh->GetInstanceID();
    WriteReferenceValues(*binding, *values);
    EXPECT_EQ(plugIn.storedReference, mesh->GetInstanceID());
    DestroyValueArray(values, allocator);
    DestroyAnimatorPropertyBinding(binding, allocator);
    DestroyControllerBindingSet(set, allocator);
}

// In a flattened hierarchy the bones are not nested; some transforms directly below the root stand
// for skeleton nodes. The test checks how they are matched, where a global pose puts them, and how
// curves are bound without a transform hierarchy.
TEST_F(AnimatorBindingTest, FlattenedHierarchiesBindExposedTransformsByName)
{
    // Exposed transforms straight below the root, named after bones; a skinned mesh child whose mesh's
    // root bone is the hand.
    Nerra::GameObject* flat = NerraTest::NewGameObject("Flat");
    Transform& root = NerraTest::TransformOf(*flat);
    Transform& exposedHead = Add("Head", root);
    Transform& exposedBody = Add("Body", root);
    Transform& skinned = Add("Skin", root);
    Transform& unnamed = Add("Prop", root);
    Add("Body", exposedBody); // not straight below the root
    auto mesh = NerraTest::MakeObject<Mesh>();
    // A skinned mesh is matched by its mesh's root bone, not by its own name. The hash is of the
    // full path, which leads to node 3.
    mesh->SetRootBoneNameHash(Hash("Body/Arm/Hand"));
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(
        AddComponentUnchecked(*skinned.GetGameObjectPtr(), ClassID::SkinnedMeshRenderer, nullptr, nullptr));
    ASSERT_NE(renderer, nullptr);
    renderer->SetMesh(mesh.get());

    AvatarTransformBinding* binding = CreateExposedAvatarTransformBinding(root, Constant(), allocator);
    ASSERT_NE(binding, nullptr);
    // Head and Body match by name and Skin by its mesh, in child order. Prop matches nothing, and
    // the nested Body is too deep.
    ASSERT_EQ(binding->m_ExposedCount, 3u);
    EXPECT_EQ(binding->m_Exposed[0].transform, &exposedHead);
    EXPECT_EQ(binding->m_Exposed[0].skeletonIndex, 4);
    EXPECT_EQ(binding->m_Exposed[0].nameIndex, 4);
    EXPECT_EQ(binding->m_Exposed[1].transform, &exposedBody);
    EXPECT_EQ(binding->m_Exposed[1].skeletonIndex, 1);
    EXPECT_EQ(binding->m_Exposed[2].transform, &skinned);
    EXPECT_EQ(binding->m_Exposed[2].skeletonIndex, 3);
    EXPECT_EQ(binding->m_Exposed[2].nameIndex, -1);

    // The global pose places each exposed transform in the world.
    root.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    kintra::SkeletonPose* pose = skeleton::CreateSkeletonPose(Constant()->m_AvatarSkeleton.Get(), allocator);
    pose->m_X[4].t = float4(1.0f, 2.0f, 3.0f, 0.0f);
    pose->m_X[4].q = float4(0.0f, 0.0f, 0.0f, 2.0f);
    pose->m_X[3].t = float4(4.0f, 5.0f, 6.0f, 0.0f);
    WriteExposedTransforms(*binding, *pose);
    EXPECT_TRUE(Near(exposedHead.GetPosition(), 1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(Near(exposedHead.GetLocalPosition(), -9.0f, 2.0f, 3.0f));
    EXPECT_NEAR(exposedHead.GetLocalRotation().w, 1.0f, 1e-6f);
    EXPECT_TRUE(Near(skinned.GetPosition(), 4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(Near(unnamed.GetLocalPosition(), 0.0f, 0.0f, 0.0f));
    skeleton::DestroySkeletonPose(pose, allocator);

    // Curves of the flattened variant: no transform records; defaults from the avatar's pose; a
    // generic curve binds to the exposed transform of its path's node.
    FieldProbe* probe = static_cast<FieldProbe*>(
        AddComponentUnchecked(*exposedHead.GetGameObjectPtr(), FieldProbe::kClassID, nullptr, nullptr));
    // Different from the probe's initial value, so the default checked below must have been read
    // from this object.
    probe->m_Bend = 0.5f;
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip,
        { TransformCurve(kTransformPositionCurve, "Body/Head"), TransformCurve(kTransformRotationCurve, "Body"),
            Curve(FieldProbe::kClassID, "m_Bend", "Body/Head") },
        { { TransformCurve(kTransformPositionCurve, "Body/Arm"), { 0.0f, 1.0f, 0.2f } },
            { TransformCurve(kTransformPositionCurve, "Body/Arm/Hand"), { 0.0f, 1.5f, 0.3f } } });
    TestController controller(allocator, { {} });
    ControllerBindingSet* set = MakeSet({ clip.get() }, controller.constant);
    ASSERT_NE(set, nullptr);
    for (bool optimise : { false, true })
    {
        SCOPED_TRACE(optimise);
        AnimatorPropertyBinding* properties =
            CreateExposedAnimatorPropertyBinding(*set, root, Constant(), controller.constant, optimise, allocator);
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(properties->m_TransformCount, 0u);
        EXPECT_EQ(properties->m_TransformChangedMask, 0);
        EXPECT_FALSE(AnimatesRootTransform(*properties));
        ASSERT_EQ(properties->m_GenericCount, 1u);
        // The curve's path "Body/Head" does not exist under this root. It is resolved to node 4
        // and from there to the exposed transform of that node.
        EXPECT_EQ(properties->m_GenericBindings[0].targetObject, probe);
        const ControllerAvatarBinding& controllerBinding = *properties->m_ControllerAvatarBinding;
        // The avatar's pose holds the arm at (0, 1, 0.2) and the hand at (0, 1.5, 0.3): both constants
        // match it and are dropped.
        const uint32_t kept = optimise ? 2u : 4u;
        // One float from the probe plus the transform values: four without the optimisation, two
        // once both constants are dropped.
        EXPECT_EQ(controllerBinding.m_DynamicValuesConstant->m_Count, 1u + kept);
        const SkeletonNodeValueIndices* nodes = controllerBinding.m_SkeletonNodeIndexArray;
        const ValueArray& defaults = *controllerBinding.m_DynamicValuesDefault;
        ASSERT_GE(nodes[4].m_PositionIndex, 0);
        ASSERT_GE(nodes[1].m_RotationIndex, 0);
        const float4 headDefault = defaults.m_PositionValues[nodes[4].m_PositionIndex];
        // The default comes from the avatar's pose at node 4. The exposed head itself was moved to
        // z = 3 above, so reading the scene would not give 0.4.
        EXPECT_EQ(headDefault.y, 2.0f);
        EXPECT_FLOAT_EQ(headDefault.z, 0.4f);
        EXPECT_EQ(defaults.m_QuaternionValues[nodes[1].m_RotationIndex].w, 1.0f);
        EXPECT_EQ(defaults.m_FloatValues[0], 0.5f);
        EXPECT_EQ(properties->m_ConstantTransformsSkipped, optimise ? 1 : 0);
        DestroyAnimatorPropertyBinding(properties, allocator);
    }
    DestroyControllerBindingSet(set, allocator);
    DestroyAvatarTransformBinding(binding, allocator);
    NerraTest::DeleteHierarchy(flat);
}

// Copies a pose into value arrays through a table of slots per node, the same table a controller
// binding holds.
TEST_F(AnimatorBindingTest, SkeletonPosesCopyIntoTheirValueSlots)
{
    const Skeleton* skeleton = Constant()->m_AvatarSkeleton.Get();
    const kintra::SkeletonPose* pose = Constant()->m_AvatarSkeletonPose.Get();
    const uint32_t types[] = { kPositionType, kPositionType, kQuaternionType, kScaleType };
    ValueArrayConstant* constant = CreateValueArrayConstantFromTypes(types, 4, allocator);
    ValueArray* values = CreateValueArray(constant, allocator);
    SkeletonNodeValueIndices indices[SampleAnimators::kGenericNodeCount];
    // The slots are crossed, node 2 to slot 1 and node 3 to slot 0, so a copy in plain node order
    // would fail. Entries not set here stay at their default and must be skipped.
    indices[2].m_PositionIndex = 1;
    indices[3].m_PositionIndex = 0;
    indices[3].m_RotationIndex = 0;
    indices[4].m_ScaleIndex = 0;
    // A marker value that the copy has to replace.
    values->m_ScaleValues[0] = float4(9.0f);
    CopySkeletonPoseToValues(skeleton, pose, indices, values);
    EXPECT_EQ(values->m_PositionValues[0].y, pose->m_X[3].t.y);
    EXPECT_EQ(values->m_PositionValues[1].y, pose->m_X[2].t.y);
    EXPECT_EQ(values->m_QuaternionValues[0].w, pose->m_X[3].q.w);
    EXPECT_EQ(values->m_ScaleValues[0].x, pose->m_X[4].s.x);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

// Lets creation fail at each of its first allocations in turn by raising the number of blocks
// allowed from 0 to 11. A failure must give null and return all blocks taken so far.
TEST_F(AnimatorBindingTest, CreationWithoutMemoryLeavesNothingBehind)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip,
        { TransformCurve(kTransformPositionCurve, "Body/Arm"), Curve(ClassID::GameObject, "m_IsActive", "Body/Arm") },
        {});
    TestController controller(allocator, { {} });
    ControllerBindingSet* set = MakeSet({ clip.get() }, controller.constant);
    ASSERT_NE(set, nullptr);
    for (int budget = 0; budget < 12; ++budget)
    {
        SCOPED_TRACE(budget);
        // Only the creations under test use this allocator; the set comes from the fixture's, so
        // the budget is not spent on it.
        KintraTest::CountingAllocator tight(budget);
        AnimatorPropertyBinding* binding =
            CreateAnimatorPropertyBinding(*set, Owner(), Constant(), controller.constant, false, tight);
        if (binding == nullptr)
        {
            EXPECT_EQ(tight.LiveBlocks(), 0u);
        }
        // Also called after a failed creation, so destroying null has to be harmless.
        DestroyAnimatorPropertyBinding(binding, tight);
        EXPECT_EQ(tight.LiveBlocks(), 0u);
        AvatarTransformBinding* avatarBinding = CreateAvatarTransformBinding(Owner(), Constant(), tight);
        DestroyAvatarTransformBinding(avatarBinding, tight);
        EXPECT_EQ(tight.LiveBlocks(), 0u);
    }
    // A failed creation left no subscription behind: destroying the bound arm reaches nothing freed.
    DestroyObjectChecked(arm->GetGameObjectPtr());
    arm = hand = nullptr;
    DestroyControllerBindingSet(set, allocator);
}
