/*
 * Tests an animator controller from its serialized bytes to its links with clips and users, along
 * with its type tree and class registration. Most tests start from the same sample controller;
 * several write it to a byte vector and read that into a fresh controller, whose records they then
 * inspect. The damage tests find a known run of 32-bit words in the bytes and change a word at a
 * fixed distance from it, so they depend on the sample's values and on the field order spelled out
 * by the golden type tree. Tests that need clip links call AwakeAfterLoad themselves, because the
 * helpers stop at filling or reading.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Animation/AssetTestSupport.h"
#include "Tools/SampleAnimators/SampleAnimators.h"

using namespace kintra;
using namespace kintra::animation;
using namespace kintra::statemachine;
using namespace AssetTest;

namespace
{
    class AnimatorControllerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureGameObjectModel(); }
    };

    // Reads into a new controller without waking it, so no clip is linked through this helper. A
    // failed read is not reported here: callers look at GetControllerConstant, which is null after
    // damaged data.
    NerraTest::ObjectPtr<AnimatorController> ReadBack(const std::vector<uint8_t>& bytes)
    {
        auto read = NerraTest::MakeObject<AnimatorController>();
        ReadObjectFromBuffer(*read, Buffer(bytes));
        return read;
    }

    // The name matters only where the log is searched for it. The fill is checked with EXPECT
    // because a gtest ASSERT needs a function returning void; on failure the test runs on with
    // whatever was filled.
    NerraTest::ObjectPtr<AnimatorController> Sample(const char* name = "Locomotion")
    {
        auto controller = NerraTest::MakeObject<AnimatorController>();
        controller->SetName(name);
        EXPECT_TRUE(SampleAnimators::FillSampleController(*controller));
        return controller;
    }

    // Indexes without a bounds or null check, so the caller asserts the constant first. The
    // reference points into the controller's own records and must not outlive that controller.
    const StateConstant& State(const ControllerConstant& constant, uint32_t machine, uint32_t state)
    {
        return *constant.m_StateMachineArray[machine]->m_StateConstantArray[state];
    }

    // Looks only at the state's first blend tree. In the sample's trees node 0 is the root and the
    // leaves follow it.
    const BlendTreeNodeConstant& TreeNode(const StateConstant& state, uint32_t node)
    {
        return *state.m_BlendTreeConstantArray[0]->m_NodeArray[node];
    }
}

// Comparing the bytes of a second write covers every serialized field at once, including those no
// other test names. The default controller goes through the same loop to cover empty arrays and
// missing records.
TEST_F(AnimatorControllerTest, WriteReadWriteGivesTheSameBytes)
{
    for (bool sample : {true, false})
    {
        SCOPED_TRACE(sample ? "sample" : "default");
        auto controller = sample ? Sample() : NerraTest::MakeObject<AnimatorController>();
        const std::vector<uint8_t> first = Written(*controller);
        // Starts after the first write, so the error count below is about the read and the second
        // write's input, not about building the sample.
        NerraTest::LogCapture log;
        auto read = ReadBack(first);
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        // This holds for the default controller too: an empty controller still reads back with a
        // constant, unlike damaged data, which leaves null.
        ASSERT_NE(read->GetControllerConstant(), nullptr);
        EXPECT_EQ(Written(*read), first);
        EXPECT_EQ(read->GetControllerSize(), controller->GetControllerSize());
        EXPECT_EQ(read->GetTOS(), controller->GetTOS());
        EXPECT_EQ(read->GetAnimationClips().size(), controller->GetAnimationClips().size());
        // The binding set is derived data that is not part of the stream, so a controller that was
        // only read has none.
        EXPECT_EQ(read->GetControllerBindingSet(), nullptr);
    }
}

// Complements the byte comparison: a field swapped on both write and read would give equal bytes,
// but would show here as a wrong value in a named field.
TEST_F(AnimatorControllerTest, ReadRecordsMatchTheBuiltOnes)
{
    auto read = ReadBack(Written(*Sample()));
    const ControllerConstant* constant = read->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    // The counts are asserted before the arrays are indexed, since the records are raw arrays
    // without bounds checks.
    ASSERT_EQ(constant->m_LayerCount, 2u);
    const LayerConstant& arms = *constant->m_LayerArray[1];
    EXPECT_EQ(arms.m_StateMachineIndex, 1u);
    EXPECT_EQ(arms.m_LayerBlendingMode, kLayerBlendingAdditive);
    EXPECT_EQ(arms.m_DefaultWeight, 0.5f);
    EXPECT_EQ(arms.m_Binding, 1u);
    ASSERT_EQ(arms.m_SkeletonMask->m_Count, 2u);
    EXPECT_EQ(arms.m_SkeletonMask->m_Data[1].m_Weight, 0.5f);
    EXPECT_EQ(constant->m_LayerArray[0]->m_BodyMask.word1, human::kMaskFullWord1);
    // A null skeleton mask went out as an empty record.
    EXPECT_EQ(constant->m_LayerArray[0]->m_SkeletonMask->m_Count, 0u);

    ASSERT_EQ(constant->m_StateMachineCount, 2u);
    const StateMachineConstant& base = *constant->m_StateMachineArray[0];
    ASSERT_EQ(base.m_StateConstantCount, 3u);
    ASSERT_EQ(base.m_AnyStateTransitionConstantCount, 1u);
    const TransitionConstant& jump = *base.m_AnyStateTransitionConstantArray[0];
    // IDs of any-state transitions count up from a base of their own; the first one has exactly
    // the base value.
    EXPECT_EQ(jump.m_ID, kAnyStateTransitionIdBase);
    // Conditions refer to their parameter by the CRC32 of its name, so the name itself is found
    // only through the controller's hash-to-name table.
    EXPECT_EQ(jump.m_ConditionConstantArray[0]->m_EventID, ComputeCRC32("Jump"));
    const StateConstant& move = State(*constant, 0, 1);
    EXPECT_EQ(move.m_Speed, 1.5f);
    EXPECT_EQ(move.m_TagID, ComputeCRC32("Moving"));
    EXPECT_EQ(move.m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_ConditionMode,
        uint32_t(kConditionModeExitTime));
    // Each offset is the sum of the clip counts of the states before it: state 0 has one clip,
    // state 1 has two, so they start at 0, 1 and 1 + 2 = 3.
    const uint32_t offsets[3] = {0, 1, 3};
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(State(*constant, 0, s).m_LeafInfoArray[0].m_IndexOffset, offsets[s]) << s;
    EXPECT_EQ(TreeNode(move, 0).m_Blend1dData->m_ChildThresholdArray[1], 1.0f);
    // Leaves had no blend data: each got an empty record, written and read back.
    EXPECT_FALSE(TreeNode(move, 1).m_Blend1dData.IsNull());
    EXPECT_EQ(TreeNode(move, 1).m_Blend1dData->m_ChildCount, 0u);
    EXPECT_EQ(TreeNode(move, 1).m_Blend2dData->m_ChildCount, 0u);
    // Node 2 is Move's second leaf: the state's clips start at 1, so this leaf holds 1 + 1 = 2.
    // The root blends its children and has no clip of its own, hence the -1 below.
    EXPECT_EQ(TreeNode(move, 2).m_ClipID, 2);
    EXPECT_EQ(TreeNode(move, 0).m_ClipID, -1);
    const Blend2dDataConstant& strafe = *TreeNode(State(*constant, 0, 2), 0).m_Blend2dData;
    EXPECT_EQ(strafe.m_ChildPositionArray[1].x, -1.0f);
    // One vector for each ordered pair of the three children, 3 * 3 = 9, which includes a child
    // paired with itself.
    EXPECT_EQ(strafe.m_ChildPairVectorCount, 9u);
    // The third child's neighbours are children 0 and 1, so its second entry is 1.
    EXPECT_EQ(strafe.m_ChildNeighborListArray[2].m_NeighborArray[1], 1u);

    ASSERT_EQ(constant->m_Values->m_Count, SampleAnimators::kControllerValueCount);
    EXPECT_EQ(constant->m_Values->m_ValueArray[3].m_Type, uint32_t(kTriggerType));
    // Defaults are stored by type, not by parameter. Of the five parameters three are floats and
    // one is an int, and the trigger takes the single bool slot, as there is no array for
    // triggers.
    const ValueArray& defaults = *constant->m_DefaultValues;
    EXPECT_EQ(defaults.m_FloatCount, 3u);
    EXPECT_EQ(defaults.m_FloatValues[0], 0.5f);
    EXPECT_EQ(defaults.m_IntValues[0], 2);
    EXPECT_EQ(defaults.m_BoolCount, 1u);
    // The table of names is keyed by full state path. A hash it does not hold gives an empty
    // string and no error.
    EXPECT_EQ(read->GetNameForHash(ComputeCRC32("Base.Strafe")), "Base.Strafe");
    EXPECT_EQ(read->GetNameForHash(7), "");
}

// The stream stores a count for the tree indices and another for the leaf infos, but the record
// has one motion-set count for both. The two counts are made to disagree here, and the leaf count,
// read second, must win without an error.
TEST_F(AnimatorControllerTest, TheSharedCountOfIndicesAndLeavesKeepsTheLeafCount)
{
    auto controller = Sample();
    const std::vector<uint8_t> bytes = Written(*controller);
    // Strafe: no transitions, one index (tree 0), one leaf info of three clips from offset 3.
    const std::vector<uint32_t> strafe = {0, 1, 0, 1, 3, 3, 4, 5, 3};
    // Gives the byte offset of the first word, or a negative number when the run is absent. The
    // assertion below guards the iterator arithmetic that uses it.
    const long at = FindWords(bytes, strafe);
    ASSERT_GE(at, 0);
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        bool kept;
    };
    // Each list begins with its own count, as in the stream: {2, 0, 0xFFFFFFFF} is two indices,
    // and {0} is an empty array.
    const Case cases[] = {
        {"two indices, one leaf info", {2, 0, 0xFFFFFFFFu}, true},
        {"no index, one leaf info", {0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Splices the new index array in. The first 4 bytes at the match are the transition count
        // and stay; the next 8 are the old index count and its one index and are replaced; from
        // byte 12 on, the leaf infos follow unchanged. The total length may change, which is fine
        // as nothing in the stream is addressed by position.
        std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + at + 4);
        const uint8_t* words = reinterpret_cast<const uint8_t*>(c.indices.data());
        damaged.insert(damaged.end(), words, words + c.indices.size() * 4);
        damaged.insert(damaged.end(), bytes.begin() + at + 12, bytes.end());
        NerraTest::LogCapture log;
        auto read = ReadBack(damaged);
        ASSERT_NE(read->GetControllerConstant(), nullptr);
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        const StateConstant& state = State(*read->GetControllerConstant(), 0, 2);
        EXPECT_EQ(state.m_MotionSetCount, 1u);
        // With two indices the first one is kept and the surplus dropped. With none, the slot that
        // the one leaf info calls for is filled with -1, meaning no tree.
        EXPECT_EQ(state.m_BlendTreeConstantIndexArray[0], c.indices.size() > 1 ? 0 : -1);
    }
}

// Every case breaks one rule that the controller checks on load. The whole constant is then
// dropped rather than partly used, and the error must name the controller so that a user can find
// the asset.
TEST_F(AnimatorControllerTest, DamagedFilesLoadWithoutConstantAndNameTheController)
{
    auto controller = Sample("Hero");
    const std::vector<uint8_t> bytes = Written(*controller);
    const uint32_t speed = ComputeCRC32("Speed");
    // Idle -> Move: one condition (greater, Speed, 0.1, 0), destination 1.
    const long toMove = FindWords(bytes, {1, kConditionModeGreater, speed, Word(0.1f), 0, 1});
    // Strafe's index and leaves, as above.
    const long strafe = FindWords(bytes, {0, 1, 0, 1, 3, 3, 4, 5, 3});
    // Machine 1 (default 0, one motion set), then the parameters: five, Speed first.
    const long values = FindWords(bytes, {0, 1, 5, speed, 0, kFloatType, 0});
    // Move's root: children 1 and 2, then two thresholds.
    const long children = FindWords(bytes, {2, 1, 2, 2, Word(0.0f), Word(1.0f)});
    // The 2D node's neighbour lists: three of two each.
    const long neighbours = FindWords(bytes, {3, 2, 1, 2, 2, 0, 2, 2, 0, 1});
    // A pattern that is not found would turn the offsets below into writes at the wrong place, so
    // the test stops here if the sample's values have changed.
    for (long found : {toMove, strafe, values, children, neighbours})
        ASSERT_GE(found, 0);
    // The fields are the name, the byte offset, the word written there and, when not zero, the
    // length to cut the data to. The last case ends 10 bytes into Strafe's run, in the middle of
    // its tree index.
    const DamageCase cases[] = {
        {"destination state 99", toMove + 20, 99, 0},
        {"a blend tree index past its array", strafe + 8, 1, 0},
        {"a state with another motion-set count", values + 4, 2, 0},
        {"a count beyond the data", values + 8, 0x7FFFFFFFu, 0},
        {"a parameter slot past its storage", values + 24, 3, 0},
        {"a child before its parent", children + 4, 0, 0},
        {"a neighbour past the children", neighbours + 8, 3, 0},
        {"a leaf range past the clips", strafe + 32, 5, 0},
        {"the data cut short", 0, 0, size_t(strafe) + 10},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NerraTest::LogCapture log;
        auto read = ReadBack(Damaged(bytes, c));
        EXPECT_EQ(read->GetControllerConstant(), nullptr);
        // The name is the first field in the stream, ahead of all the damage, so it is already
        // read when the error is logged.
        EXPECT_TRUE(log.HasError("'Hero'"));
        // Waking a controller that has no constant must do no harm, because loading goes on to
        // this step even after a failed read.
        read->AwakeAfterLoad(0);
        EXPECT_EQ(read->GetClipList().size(), 0u);
    }
}

// The sample has seven clip slots; three are filled here, two of them with the same clip, to tell
// counting by reference from counting by clip. The other four stay null and must be skipped.
TEST_F(AnimatorControllerTest, AwakeAfterLoadLinksTheClipsOnce)
{
    auto walk = NerraTest::MakeObject<AnimationClip>();
    auto run = NerraTest::MakeObject<AnimationClip>();
    auto controller = Sample();
    RuntimeAnimatorController::Clips& clips = controller->GetAnimationClips();
    clips[0] = walk.get();
    clips[1] = run.get();
    clips[2] = walk.get();
    controller->AwakeAfterLoad(0);
    // The second call must rebuild the links instead of adding to them, otherwise the list would
    // hold six entries.
    controller->AwakeAfterLoad(0);
    // One entry per resolving clip reference, and the clips hold the controller's list once each.
    EXPECT_EQ(controller->GetClipList().size(), 3u);
    EXPECT_EQ(walk->GetUserList().size(), 2u);
    EXPECT_EQ(run->GetUserList().size(), 1u);
    // Compared with the sample's own clip count rather than with the three references that
    // resolved above.
    EXPECT_EQ(controller->GetControllerClips().size(), SampleAnimators::kControllerClipCount);
    // A controller without constant links nothing.
    auto empty = NerraTest::MakeObject<AnimatorController>();
    // The clip reference is valid, so an empty list afterwards can only come from the missing
    // constant.
    empty->GetAnimationClips().push_back(walk.get());
    empty->AwakeAfterLoad(0);
    EXPECT_EQ(empty->GetClipList().size(), 0u);
}

// Follows one notification along the chain: the clip tells the controller that a motion changed,
// and the controller passes it on to its users as a change of the controller. Exactly one message
// at each step shows that nothing is sent twice.
TEST_F(AnimatorControllerTest, AClipChangeReachesTheUsersAsAControllerChange)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    auto controller = Sample();
    controller->GetAnimationClips()[4] = clip.get();
    controller->AwakeAfterLoad(0);
    User user;
    controller->AddUser(user.node);
    // Created after the linking, so that messages sent while waking are not counted.
    MessageRecorder recorder;
    clip->ClipWasModified(false);

    EXPECT_EQ(recorder.Count(controller.get(), "OnDidModifyMotion"), 1u);
    EXPECT_EQ(recorder.Count(user.object, "OnDidModifyAnimatorController"), 1u);
}

// The clip, the user and the recorder are declared outside the inner scope, so they outlive the
// controller and can be examined after it is gone.
TEST_F(AnimatorControllerTest, DestructionTellsTheUsersAndUnlinksTheClips)
{
    auto clip = NerraTest::MakeObject<AnimationClip>();
    User user;
    MessageRecorder recorder;
    {
        auto controller = Sample();
        controller->GetAnimationClips()[0] = clip.get();
        controller->AwakeAfterLoad(0);
        controller->AddUser(user.node);
        ASSERT_EQ(clip->GetUserList().size(), 1u);
    }
    // At least one message is required, not an exact number. What matters more is that both lists
    // are unlinked below: a node left in them would point into the destroyed controller.
    EXPECT_GE(recorder.Count(user.object, "OnDidModifyAnimatorController"), 1u);
    EXPECT_FALSE(user.node.IsInList());
    EXPECT_EQ(clip->GetUserList().size(), 0u);
}

// The functor notes the IDs in the order of the visit and shifts them by 1000, so one run shows
// both which references were offered and that the result was stored.
TEST_F(AnimatorControllerTest, RemappingVisitsOnlyTheClips)
{
    class Shifting : public GenerateIDFunctor
    {
    public:
        int32_t MapInstanceID(int32_t instanceID, uint32_t) override
        {
            seen.push_back(instanceID);
            return instanceID + 1000;
        }
        std::vector<int32_t> seen;
    };
    auto controller = Sample();
    controller->GetAnimationClips()[1] = PPtr<AnimationClip>(5);
    Shifting functor;
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    controller->VirtualTransferRemap(transfer);
    // There is one entry per clip slot, null ones included, and the 5 stands at index 1 where it
    // was set. A reference held anywhere else in the controller would appear as an extra entry.
    // The stored result is 5 + 1000 = 1005.
    EXPECT_EQ(functor.seen, std::vector<int32_t>({0, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(controller->GetAnimationClips()[1].GetInstanceID(), 1005);
}

namespace
{
    // Two spaces per level: type, then field name.
    const char* const kGoldenTree = R"(string m_Name
  Array Array
    int size
    char data
unsigned int m_ControllerSize
ControllerConstant m_Controller
  vector m_LayerArray
    Array Array
      int size
      OffsetPtr data
        LayerConstant data
          unsigned int m_StateMachineIndex
          unsigned int m_StateMachineMotionSetIndex
          HumanPoseMask m_BodyMask
            unsigned int word0
            unsigned int word1
          OffsetPtr m_SkeletonMask
            SkeletonMask data
              vector m_Data
                Array Array
                  int size
                  SkeletonMaskElement data
                    unsigned int m_PathHash
                    float m_Weight
          unsigned int m_Binding
          int (int&)m_LayerBlendingMode
          float m_DefaultWeight
          bool m_IKPass
          bool m_SyncedLayerAffectsTiming
  vector m_StateMachineArray
    Array Array
      int size
      OffsetPtr data
        StateMachineConstant data
          vector m_StateConstantArray
            Array Array
              int size
              OffsetPtr data
                StateConstant data
                  vector m_TransitionConstantArray
                    Array Array
                      int size
                      OffsetPtr data
                        TransitionConstant data
                          vector m_ConditionConstantArray
                            Array Array
                              int size
                              OffsetPtr data
                                ConditionConstant data
                                  unsigned int m_ConditionMode
                                  unsigned int m_EventID
                                  float m_EventThreshold
                                  float m_ExitTime
                          unsigned int m_DestinationState
                          unsigned int m_ID
                          unsigned int m_UserID
                          float m_TransitionDuration
                          float m_TransitionOffset
                          bool m_Atomic
                          bool m_CanTransitionToSelf
                  vector m_BlendTreeConstantIndexArray
                    Array Array
                      int size
                      int data
                  vector m_LeafInfoArray
                    Array Array
                      int size
                      LeafInfoConstant data
                        vector m_IDArray
                          Array Array
                            int size
                            unsigned int data
                        unsigned int m_IndexOffset
                  vector m_BlendTreeConstantArray
                    Array Array
                      int size
                      OffsetPtr data
                        BlendTreeConstant data
                          vector m_NodeArray
                            Array Array
                              int size
                              OffsetPtr data
                                BlendTreeNodeConstant data
                                  unsigned int m_BlendType
                                  unsigned int m_BlendEventID
                                  unsigned int m_BlendEventYID
                                  vector m_ChildIndices
                                    Array Array
                                      int size
                                      unsigned int data
                                  OffsetPtr m_Blend1dData
                                    Blend2dDataConstant data
                                      vector m_ChildThresholdArray
                                        Array Array
                                          int size
                                          float data
                                  OffsetPtr m_Blend2dData
                                    Blend2dDataConstant data
                                      vector m_ChildPositionArray
                                        Array Array
                                          int size
                                          Vector2f data
                                            float x
                                            float y
                                      vector m_ChildMagnitudeArray
                                        Array Array
                                          int size
                                          float data
                                      vector m_ChildPairVectorArray
                                        Array Array
                                          int size
                                          Vector2f data
                                            float x
                                            float y
                                      vector m_ChildPairAvgMagInvArray
                                        Array Array
                                          int size
                                          float data
                                      vector m_ChildNeighborListArray
                                        Array Array
                                          int size
                                          MotionNeighborList data
                                            vector m_NeighborArray
                                              Array Array
                                                int size
                                                unsigned int data
                                  unsigned int m_ClipID
                                  unsigned int m_ClipIndex
                                  float m_Duration
                                  float m_CycleOffset
                                  bool m_Mirror
                  unsigned int m_NameID
                  unsigned int m_PathID
                  unsigned int m_TagID
                  float m_Speed
                  float m_CycleOffset
                  bool m_IKOnFeet
                  bool m_Loop
                  bool m_Mirror
          vector m_AnyStateTransitionConstantArray
            Array Array
              int size
              OffsetPtr data
                TransitionConstant data
                  vector m_ConditionConstantArray
                    Array Array
                      int size
                      OffsetPtr data
                        ConditionConstant data
                          unsigned int m_ConditionMode
                          unsigned int m_EventID
                          float m_EventThreshold
                          float m_ExitTime
                  unsigned int m_DestinationState
                  unsigned int m_ID
                  unsigned int m_UserID
                  float m_TransitionDuration
                  float m_TransitionOffset
                  bool m_Atomic
                  bool m_CanTransitionToSelf
          unsigned int m_DefaultState
          unsigned int m_MotionSetCount
  OffsetPtr m_Values
    ValueArrayConstant data
      vector m_ValueArray
        Array Array
          int size
          ValueConstant data
            unsigned int m_ID
            unsigned int m_TypeID
            unsigned int m_Type
            unsigned int m_Index
  OffsetPtr m_DefaultValues
    ValueArray data
      vector m_BoolValues
        Array Array
          int size
          bool data
      vector m_IntValues
        Array Array
          int size
          int data
      vector m_FloatValues
        Array Array
          int size
          float data
      vector m_PositionValues
        Array Array
          int size
          float4 data
            float x
            float y
            float z
            float w
      vector m_QuaternionValues
        Array Array
          int size
          float4 data
            float x
            float y
            float z
            float w
      vector m_ScaleValues
        Array Array
          int size
          float4 data
            float x
            float y
            float z
            float w
map m_TOS
  Array Array
    int size
    pair data
      unsigned int first
      string second
        Array Array
          int size
          char data
vector m_AnimationClips
  Array Array
    int size
    PPtr<AnimationClip> data
      int m_FileID
      int m_PathID
)";

    // The first node of the name at any depth.
    const TypeTree* FindDeep(const TypeTree& node, const char* name)
    {
        // Looks at a node's direct children before going deeper, so a field of a record wins over
        // a field of the same name nested inside it. "m_Mirror" therefore finds the flag of the
        // state, not that of the blend tree nodes, although the trees come earlier in the record.
        // The starting node itself is not compared.
        if (const TypeTree* child = FindChild(node, name))
            return child;
        for (const TypeTree& child : node.children)
        {
            if (const TypeTree* found = FindDeep(child, name))
                return found;
        }
        return nullptr;
    }
}

// The names and their nesting are compared as one text. Versions and flags are not part of that
// text, so they are checked one by one afterwards. Any change to the serialized layout has to be
// made in the golden tree as well.
TEST_F(AnimatorControllerTest, TheTypeTreeMatchesItsGoldenForm)
{
    auto controller = NerraTest::MakeObject<AnimatorController>();
    TypeTree tree;
    GenerateTypeTree(*controller, tree);
    std::string actual;
    DescribeNames(tree, 0, actual);
    EXPECT_EQ(actual, kGoldenTree);
    EXPECT_EQ(tree.version, 2);
    EXPECT_STREQ(tree.typeName.c_str(), "AnimatorController");
    const TypeTree* node = FindDeep(tree, "m_NodeArray");
    ASSERT_NE(node, nullptr);
    // A vector holds one Array node, whose "data" is the element. Here the element is an
    // OffsetPtr, and its own "data" is the record, so two steps are needed.
    const TypeTree* record = FindChild(*FindChild(node->children.front(), "data"), "data");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->typeName.c_str(), "BlendTreeNodeConstant");
    EXPECT_EQ(record->version, 2);
    // Both vector element records carry the vector flag.
    for (const char* name : {"m_ChildPositionArray", "m_ChildPairVectorArray"})
    {
        const TypeTree* array = FindDeep(tree, name);
        ASSERT_NE(array, nullptr) << name;
        const TypeTree* element = FindChild(array->children.front(), "data");
        ASSERT_NE(element, nullptr) << name;
        EXPECT_EQ(element->metaFlags & 0x200000u, 0x200000u) << name;
    }
    // Bools are padded: the bool vector, the records ending in flags and the whole controller.
    for (const char* name : {"m_BoolValues", "m_SyncedLayerAffectsTiming", "m_CanTransitionToSelf", "m_Mirror",
             "m_AnimationClips"})
    {
        // Apart from the bool vector, each name is the last field of its record, where the padding
        // belongs: the layer, the transition, the state and finally the controller.
        const TypeTree* field = FindDeep(tree, name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_NE(field->metaFlags & 0x4000u, 0u) << name;
    }
}

// The IDs are written as numbers on purpose: they are stored in files, so a renumbered constant
// must fail here instead of being followed silently.
TEST_F(AnimatorControllerTest, TheClassesAreRegisteredWithTheirBases)
{
    struct Case
    {
        int classID;
        const char* name;
        int baseClassID;
        bool produced;
    };
    const Case cases[] = {
        {93, "RuntimeAnimatorController", 130, false},
        {91, "AnimatorController", 93, true},
        {90, "Avatar", 130, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(Object::ClassIDToName(c.classID), c.name);
        EXPECT_EQ(Object::GetSuperClassID(c.classID), c.baseClassID);
        Object* made = Object::Produce(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
        // The common base of controllers is abstract: it is registered by name and base class, but
        // producing it gives null.
        EXPECT_EQ(made != nullptr, c.produced);
        if (made != nullptr)
        {
            EXPECT_EQ(made->GetClassID(), c.classID);
            DeleteObject(made);
        }
    }
}

// Writing needs a record behind each pointer, so the transfer creates missing ones in place. The
// test builds sparse constants, writes them, and looks at the same constants again rather than at
// the bytes.
TEST_F(AnimatorControllerTest, NullPointersAreGivenTheirDefaultRecordsBeforeWriting)
{
    auto controller = NerraTest::MakeObject<AnimatorController>();
    memory::ChainedAllocator& allocator = controller->GetAllocator();
    // One layer, one machine of one state with one transition and one tree, every record behind
    // them missing.
    ControllerConstant* constant = AllocateRecord<ControllerConstant>(allocator);
    constant->m_LayerCount = 1;
    constant->m_LayerArray = AllocateArray<OffsetPtr<LayerConstant>>(allocator, 1);
    constant->m_StateMachineCount = 1;
    constant->m_StateMachineArray = AllocateArray<OffsetPtr<StateMachineConstant>>(allocator, 1);
    StateMachineConstant* machine = AllocateRecord<StateMachineConstant>(allocator);
    constant->m_StateMachineArray[0] = machine;
    machine->m_StateConstantCount = 1;
    machine->m_StateConstantArray = AllocateArray<OffsetPtr<StateConstant>>(allocator, 1);
    machine->m_AnyStateTransitionConstantCount = 1;
    machine->m_AnyStateTransitionConstantArray = AllocateArray<OffsetPtr<TransitionConstant>>(allocator, 1);
    controller->SetControllerConstant(constant, 0);
    // Called for its effect on the constant; the bytes are not used. The machine pointer stays
    // valid, since filling in its children does not move it.
    Written(*controller);

    const LayerConstant& layer = *constant->m_LayerArray[0];
    EXPECT_EQ(layer.m_StateMachineIndex, 0u);
    EXPECT_TRUE(layer.m_IKPass);
    EXPECT_FALSE(layer.m_SyncedLayerAffectsTiming);
    EXPECT_EQ(layer.m_DefaultWeight, 1.0f);
    EXPECT_EQ(layer.m_SkeletonMask->m_Count, 0u);
    const StateConstant& state = *machine->m_StateConstantArray[0];
    EXPECT_EQ(state.m_Speed, 1.0f);
    EXPECT_TRUE(state.m_IKOnFeet);
    EXPECT_FALSE(state.m_Loop);
    EXPECT_TRUE(machine->m_AnyStateTransitionConstantArray[0]->m_Atomic);
    EXPECT_EQ(constant->m_Values->m_Count, 0u);
    EXPECT_EQ(constant->m_DefaultValues->m_BoolCount, 0u);

    // The records further down: a transition's condition and a tree's node.
    StateConstant& edited = *machine->m_StateConstantArray[0];
    edited.m_TransitionConstantCount = 1;
    edited.m_TransitionConstantArray = AllocateArray<OffsetPtr<TransitionConstant>>(allocator, 1);
    edited.m_BlendTreeCount = 1;
    edited.m_BlendTreeConstantArray = AllocateArray<OffsetPtr<BlendTreeConstant>>(allocator, 1);
    BlendTreeConstant* tree = AllocateRecord<BlendTreeConstant>(allocator);
    tree->m_NodeCount = 1;
    tree->m_NodeArray = AllocateArray<OffsetPtr<BlendTreeNodeConstant>>(allocator, 1);
    edited.m_BlendTreeConstantArray[0] = tree;
    TransitionConstant* transition = AllocateRecord<TransitionConstant>(allocator);
    transition->m_ConditionConstantCount = 1;
    transition->m_ConditionConstantArray = AllocateArray<OffsetPtr<ConditionConstant>>(allocator, 1);
    edited.m_TransitionConstantArray[0] = transition;
    Written(*controller);
    EXPECT_EQ(transition->m_ConditionConstantArray[0]->m_ConditionMode, uint32_t(kConditionModeIf));
    const BlendTreeNodeConstant& node = *tree->m_NodeArray[0];
    // A default node must not look like a leaf of clip 0 or be driven by a parameter with hash 0,
    // so these fields start at -1 or all ones instead of zero.
    EXPECT_EQ(node.m_ClipID, -1);
    EXPECT_EQ(node.m_ClipIndex, -1);
    EXPECT_EQ(node.m_BlendEventID, 0xFFFFFFFFu);
    EXPECT_EQ(node.m_Blend1dData->m_ChildCount, 0u);
    EXPECT_EQ(node.m_Blend2dData->m_ChildNeighborListCount, 0u);
}
