/*
 * Checks how an Avatar survives being written to bytes and read back, and how loading reacts when
 * those bytes have been altered. The usual path is to fill an avatar, turn it into bytes with
 * Written, patch them where the test needs it with FindWords and Poke, and load them into a fresh
 * object through ReadBack. The assertions then look at the AvatarConstant tree, the path table,
 * the log or the bytes of a second write. Other tests cover messages to users, reference remapping
 * and the generated type tree. The fixture sets up the object model before any avatar is made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Animation/AssetTestSupport.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleHumanoid/SampleHumanoid.h"

using namespace kintra;
using namespace AssetTest;

namespace
{
    class AvatarTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureGameObjectModel(); }
    };

    // A human over a chain of n nodes (ids 100 + i) that is also the avatar skeleton, with a human
    // index array of stored entries, each deliberately 7.
    void FillChainAvatar(Avatar& avatar, uint32_t n, uint32_t stored)
    {
        // Every record and array below comes from the avatar's own allocator, and nothing is freed
        // here.
        memory::Allocator& allocator = avatar.GetAllocator();
        Skeleton* skeleton = AllocateRecord<Skeleton>(allocator);
        skeleton->m_Count = n;
        skeleton->m_Node = AllocateArray<Node>(allocator, n);
        skeleton->m_ID = AllocateArray<uint32_t>(allocator, n);
        for (uint32_t i = 0; i < n; ++i)
        {
            // Node 0 gets parent -1 and is the root; each later node hangs from the one before it.
            // With n = 30 the parents run from -1 to 28, so a parent comes before its child, an
            // order that loading insists on.
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            skeleton->m_ID[i] = 100 + i;
        }
        human::Human* human = AllocateRecord<human::Human>(allocator);
        human->m_Skeleton = skeleton;
        human->m_SkeletonPose = skeleton::CreateSkeletonPose(skeleton, allocator);
        AvatarConstant* constant = AllocateRecord<AvatarConstant>(allocator, 16);
        // The human and the avatar point at the same skeleton record, so node i of one is node i
        // of the other. That is why a rebuilt human index array must come out as 0, 1, 2 and so
        // on.
        constant->m_AvatarSkeleton = skeleton;
        constant->m_AvatarSkeletonPose = human->m_SkeletonPose.Get();
        constant->m_DefaultPose = human->m_SkeletonPose.Get();
        constant->m_Human = human;
        // The count matches the array that is stored, not the skeleton. Passing stored = 29 with n
        // = 30 gives data that is well formed but one entry short of the node count.
        constant->m_HumanSkeletonIndexCount = stored;
        constant->m_HumanSkeletonIndexArray = AllocateArray<int32_t>(allocator, stored);
        for (uint32_t i = 0; i < stored; ++i)
            constant->m_HumanSkeletonIndexArray[i] = 7;
        avatar.SetAvatarConstant(constant, 0);
    }

    // Loads the bytes into a newly made avatar, so whatever the checks find must have come from
    // the bytes and not from the object that was written. The caller owns the result.
    NerraTest::ObjectPtr<Avatar> ReadBack(const std::vector<uint8_t>& bytes)
    {
        auto read = NerraTest::MakeObject<Avatar>();
        ReadObjectFromBuffer(*read, Buffer(bytes));
        return read;
    }
}

TEST_F(AvatarTest, WriteReadWriteGivesTheSameBytes)
{
    struct Case
    {
        const char* name;
        // A null function leaves the avatar as MakeObject made it, which covers writing one that
        // was given no constant.
        bool (*fill)(Avatar&);
    };
    const Case cases[] = {
        {"default", nullptr},
        {"generic", &SampleAnimators::FillGenericAvatar},
        {"humanoid", &SampleAnimators::FillHumanoidAvatar},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto avatar = NerraTest::MakeObject<Avatar>();
        avatar->SetName(c.name);
        if (c.fill != nullptr)
        {
            ASSERT_TRUE(c.fill(*avatar));
        }
        const std::vector<uint8_t> first = Written(*avatar);
        // Capturing starts after the first write, so the error count below is about reading.
        NerraTest::LogCapture log;
        auto read = ReadBack(first);
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        ASSERT_NE(read->GetAvatarConstant(), nullptr);
        // Comparing the second write with the first covers the serialized fields that have no
        // check of their own. A field that was read but lost, or changed on the way, would show up
        // here.
        EXPECT_EQ(Written(*read), first);
        EXPECT_STREQ(read->GetName(), c.name);
        EXPECT_EQ(read->GetAvatarSize(), avatar->GetAvatarSize());
        EXPECT_EQ(read->GetTOS(), avatar->GetTOS());
    }
}

TEST_F(AvatarTest, ADefaultAvatarCarriesEveryRecordWithItsDefaults)
{
    auto avatar = NerraTest::MakeObject<Avatar>();
    // No constant was set on this avatar, yet its bytes read back as a full tree. Writing
    // therefore has to supply default records where there are none.
    auto read = ReadBack(Written(*avatar));
    const AvatarConstant* constant = read->GetAvatarConstant();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(constant->m_RootMotionBoneX.q.w, 1.0f);
    EXPECT_EQ(constant->m_RootMotionBoneX.s.y, 1.0f);
    for (const OffsetPtr<Skeleton>* skeleton : {&constant->m_AvatarSkeleton, &constant->m_RootMotionSkeleton})
    {
        // The pointer must be set even though the skeleton has no nodes: an empty skeleton is a
        // record with count 0, not a null pointer.
        ASSERT_FALSE(skeleton->IsNull());
        EXPECT_EQ((*skeleton)->m_Count, 0u);
    }
    EXPECT_FALSE(constant->m_DefaultPose.IsNull());
    EXPECT_FALSE(constant->m_RootMotionSkeletonPose.IsNull());
    const human::Human* human = constant->m_Human.Get();
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->m_Scale, 1.0f);
    EXPECT_EQ(human->m_ArmTwist, 0.5f);
    EXPECT_EQ(human->m_LegStretch, 0.05f);
    // The stored mass is a fraction of a total: 24 / 82.5 is about 0.291. The value is computed,
    // hence the comparison that allows for rounding.
    EXPECT_FLOAT_EQ(human->m_HumanBoneMass[human::kChest], 24.0f / 82.5f);
    EXPECT_EQ(human->m_HumanBoneIndex[human::kJaw], -1);
    ASSERT_FALSE(human->m_LeftHand.IsNull());
    // Index 14 is the last of the hand's fifteen entries, so the -1 default has to reach the end
    // of the array.
    EXPECT_EQ(human->m_LeftHand->m_HandBoneIndex[14], -1);
    ASSERT_FALSE(human->m_Skeleton.IsNull());
    // A human without skeleton nodes is no humanoid.
    EXPECT_FALSE(read->IsHuman());
    auto humanoid = NerraTest::MakeObject<Avatar>();
    ASSERT_TRUE(SampleAnimators::FillHumanoidAvatar(*humanoid));
    EXPECT_TRUE(ReadBack(Written(*humanoid))->IsHuman());
    // An avatar never loaded has nothing.
    EXPECT_FALSE(NerraTest::MakeObject<Avatar>()->IsHuman());
}

TEST_F(AvatarTest, ReadRecordsMatchTheBuiltOnes)
{
    auto avatar = NerraTest::MakeObject<Avatar>();
    ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
    auto read = ReadBack(Written(*avatar));
    const AvatarConstant* constant = read->GetAvatarConstant();
    ASSERT_NE(constant, nullptr);
    const Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    ASSERT_EQ(skeleton->m_Count, uint32_t(SampleAnimators::kGenericNodeCount));
    EXPECT_EQ(skeleton->m_Node[4].m_ParentId, 1);
    EXPECT_EQ(skeleton->m_Node[2].m_AxesId, 0);
    ASSERT_EQ(skeleton->m_AxesCount, 1u);
    EXPECT_EQ(skeleton->m_AxesArray[0].m_Length, 0.4f);
    EXPECT_EQ(skeleton->m_AxesArray[0].m_Limit.m_Max.y, 0.5f);
    // The array must start on a 16-byte boundary in the reader's memory, whatever its position in
    // the byte stream was.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(skeleton->m_AxesArray.Get()) % 16, 0u);
    EXPECT_EQ(constant->m_DefaultPose->m_X[3].t.y, 0.75f);
    EXPECT_EQ(constant->m_RootMotionBoneIndex, SampleAnimators::kGenericRootMotionBone);
    EXPECT_EQ(constant->m_RootMotionBoneX.t.y, 0.5f);
    ASSERT_EQ(constant->m_RootMotionSkeletonIndexCount, 2u);
    EXPECT_EQ(constant->m_RootMotionSkeletonIndexArray[1], 1);
    // The ids of the skeleton nodes are also the keys of the path table, so a node's full path can
    // be found from its id.
    EXPECT_EQ(read->GetPathForHash(skeleton->m_ID[3]), "Body/Arm/Hand");
    EXPECT_EQ(read->GetPathForHash(12345), "");
}

TEST_F(AvatarTest, TheFirstOfTwoEqualPathKeysStays)
{
    auto avatar = NerraTest::MakeObject<Avatar>();
    avatar->GetTOS().emplace(0x11111111u, "first");
    avatar->GetTOS().emplace(0x22222222u, "second");
    std::vector<uint8_t> bytes = Written(*avatar);
    // Entries are written in ascending key order: the second key follows the first string.
    const long at = FindWords(bytes, {0x22222222u});
    ASSERT_GE(at, 0);
    Poke(bytes, at, 0x11111111u);
    auto read = ReadBack(bytes);
    // The later entry is dropped and does not replace the earlier string. The rest of the avatar
    // still loads, so a repeated key does not count as damage.
    ASSERT_EQ(read->GetTOS().size(), 1u);
    EXPECT_EQ(read->GetTOS().at(0x11111111u), "first");
    ASSERT_NE(read->GetAvatarConstant(), nullptr);
}

TEST_F(AvatarTest, CheckConsistencyRebuildsAHumanIndexArrayOfTheWrongCount)
{
    struct Case
    {
        uint32_t stored;
        bool rebuilt;
    };
    // Both cases store the value 7 throughout; what differs is the count. With 29 entries for 30
    // nodes the array is rebuilt, while with 30 it is kept although its values are no proper
    // mapping. The decision rests on the count and not on the contents.
    for (const Case& c : {Case{29, true}, Case{30, false}})
    {
        SCOPED_TRACE(c.stored);
        auto avatar = NerraTest::MakeObject<Avatar>();
        FillChainAvatar(*avatar, 30, c.stored);
        NerraTest::LogCapture log;
        auto read = ReadBack(Written(*avatar));
        ASSERT_NE(read->GetAvatarConstant(), nullptr);
        // Reading accepts the short array without an error; the repair is left to
        // CheckConsistency.
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        read->CheckConsistency();
        const AvatarConstant* constant = read->GetAvatarConstant();
        ASSERT_EQ(constant->m_HumanSkeletonIndexCount, 30u);
        // A rebuilt array maps each human node to the avatar node with the same id, which is the
        // identity here because both use one skeleton.
        for (uint32_t i = 0; i < 30; ++i)
            EXPECT_EQ(constant->m_HumanSkeletonIndexArray[i], c.rebuilt ? int32_t(i) : 7) << i;
        // The reverse array is left as it is.
        EXPECT_EQ(constant->m_HumanSkeletonReverseIndexCount, 0u);
    }
}

TEST_F(AvatarTest, AByteCopyOfTheConstantsBlockResolvesInsideTheCopy)
{
    auto avatar = NerraTest::MakeObject<Avatar>();
    ASSERT_TRUE(SampleAnimators::FillHumanoidAvatar(*avatar));
    // Room for the whole tree in the first block.
    avatar->SetAvatarConstant(avatar->GetAvatarConstant(), 96 * 1024);
    auto read = ReadBack(Written(*avatar));
    const memory::ChainedAllocatorBlock* block = read->GetAllocator().GetHead();
    ASSERT_NE(block, nullptr);
    // No second block may exist, or some pointers would lead outside the bytes that get copied.
    ASSERT_EQ(block->next, nullptr);
    const size_t used = size_t(read->GetAllocator().GetPosition() - block->start);
    // Using float4 elements gives the copy the alignment of float4, which plain bytes would not
    // promise. The + 1 rounds up: 100 used bytes with 16-byte elements give 100 / 16 + 1 = 7
    // elements, or 112 bytes.
    std::vector<float4> storage(used / sizeof(float4) + 1);
    char* copy = reinterpret_cast<char*>(storage.data());
    std::memcpy(copy, block->start, used);
    const char* original = reinterpret_cast<const char*>(read->GetAvatarConstant());
    // The root sits at the same distance from the start of the copy as from the start of the
    // block. No pointer is patched: each OffsetPtr has to find its target relative to its own
    // position.
    const AvatarConstant* copied = reinterpret_cast<const AvatarConstant*>(copy + (original - block->start));
    auto inside = [&](const void* p) { return p >= copy && p < copy + used; };
    const human::Human* human = copied->m_Human.Get();
    // Each pointer is asserted before the next line follows it, so a pointer that leaves the copy
    // stops the test instead of being read through.
    ASSERT_TRUE(inside(human));
    ASSERT_TRUE(inside(human->m_Skeleton.Get()));
    ASSERT_TRUE(inside(human->m_Skeleton->m_Node.Get()));
    EXPECT_TRUE(inside(human->m_LeftHand.Get()));
    EXPECT_TRUE(inside(copied->m_HumanSkeletonIndexArray.Get()));
    EXPECT_EQ(human->m_Skeleton->m_Count, uint32_t(SampleHumanoid::kNodeCount));
    EXPECT_EQ(human->m_Skeleton->m_Node[2].m_ParentId,
        read->GetAvatarConstant()->m_Human->m_Skeleton->m_Node[2].m_ParentId);
    EXPECT_TRUE(AvatarConstantIsHuman(copied));
}

TEST_F(AvatarTest, UsersHearOfLoadingAndDestruction)
{
    // The users and the recorder are declared outside the inner scope so that they outlive the
    // avatar and can still receive what it sends while being destroyed.
    User first, second;
    MessageRecorder recorder;
    {
        auto avatar = NerraTest::MakeObject<Avatar>();
        avatar->AddUser(first.node);
        avatar->AddUser(second.node);
        avatar->AwakeAfterLoad(0);
        ASSERT_EQ(recorder.received.size(), 2u);
        // Last user first.
        EXPECT_EQ(recorder.received[0].first, second.object);
        EXPECT_EQ(recorder.received[1].first, first.object);
        EXPECT_EQ(recorder.received[0].second, "OnDidModifyAvatar");
        // Emptied so that the counts after the scope cover just the messages sent by the
        // destruction.
        recorder.received.clear();
    }
    EXPECT_EQ(recorder.Count(first.object, "OnDidModifyAvatar"), 1u);
    EXPECT_EQ(recorder.Count(second.object, "OnDidModifyAvatar"), 1u);
    // Destruction also unlinks the user's node, so a user that outlives its avatar is not left in
    // a dead list.
    EXPECT_FALSE(first.node.IsInList());
}

TEST_F(AvatarTest, DamagedFilesLoadWithoutConstantAndNameTheAvatar)
{
    auto avatar = NerraTest::MakeObject<Avatar>();
    avatar->SetName("Crate");
    ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
    const std::vector<uint8_t> bytes = Written(*avatar);
    // The avatar skeleton: five nodes (parent, axes), then the five ids.
    const long nodes = FindWords(bytes, {5, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 1, 0});
    ASSERT_GE(nodes, 0);
    // The offsets follow that layout. Byte 12 is the parent of node 1, byte 20 the parent of node
    // 2 and byte 24 its axes index, where 1 is out of range because the skeleton has a single axes
    // entry. Byte 44 is the id count, 4 against five nodes. The last case cuts at byte 30, in the
    // middle of node 3's parent.
    const DamageCase cases[] = {
        {"a parent after its child", nodes + 12, 3, 0},
        {"a second root", nodes + 20, 0xFFFFFFFFu, 0},
        {"axes outside the axes array", nodes + 24, 1, 0},
        {"node counts differing", nodes + 44, 4, 0},
        {"a count beyond the data", nodes, 0x7FFFFFFFu, 0},
        {"the data cut short", 0, 0, size_t(nodes) + 30},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NerraTest::LogCapture log;
        auto read = ReadBack(Damaged(bytes, c));
        EXPECT_EQ(read->GetAvatarConstant(), nullptr);
        EXPECT_FALSE(read->IsHuman());
        // The name is stored ahead of the constant, so it has been read by the time the damage is
        // met and can be quoted in the message.
        EXPECT_TRUE(log.HasError("'Crate'"));
        // Has to cope with an avatar whose constant is null.
        read->CheckConsistency();
    }
}

TEST_F(AvatarTest, ExcessFixedArrayEntriesAreDropped)
{
    auto avatar = NerraTest::MakeObject<Avatar>();
    ASSERT_TRUE(SampleAnimators::FillHumanoidAvatar(*avatar));
    std::vector<uint8_t> bytes = Written(*avatar);
    // The left hand's fifteen bone indices, count first: grow the count to 16 and add an entry.
    const human::Human* human = avatar->GetAvatarConstant()->m_Human.Get();
    // Searching for the count together with all fifteen indices picks out the hand; the word 15
    // alone could match elsewhere.
    std::vector<uint32_t> hand = {15};
    for (int32_t index : human->m_LeftHand->m_HandBoneIndex)
        hand.push_back(uint32_t(index));
    const long at = FindWords(bytes, hand);
    ASSERT_GE(at, 0);
    Poke(bytes, at, 16);
    const uint32_t extra = 0x7777u;
    // The count takes 4 bytes and the fifteen entries 60, so offset 64 is just behind the last
    // entry. The new word becomes the sixteenth.
    bytes.insert(bytes.begin() + at + 64, reinterpret_cast<const uint8_t*>(&extra),
        reinterpret_cast<const uint8_t*>(&extra) + 4);
    NerraTest::LogCapture log;
    auto read = ReadBack(bytes);
    ASSERT_NE(read->GetAvatarConstant(), nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    const human::Human* readHuman = read->GetAvatarConstant()->m_Human.Get();
    // The last entry that fits must be kept. The right hand comes next in the stream, so its first
    // index shows that the extra word was consumed and not merely left unread.
    EXPECT_EQ(readHuman->m_LeftHand->m_HandBoneIndex[14], human->m_LeftHand->m_HandBoneIndex[14]);
    EXPECT_EQ(readHuman->m_RightHand->m_HandBoneIndex[0], human->m_RightHand->m_HandBoneIndex[0]);
    // The dropped entry leaves no trace: writing again gives the bytes of the unpatched avatar.
    EXPECT_EQ(Written(*read), Written(*avatar));
}

TEST_F(AvatarTest, RemappingVisitsNoReferences)
{
    auto avatar = NerraTest::MakeObject<Avatar>();
    ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
    const std::vector<uint8_t> before = Written(*avatar);
    PPtrRemapTransfer transfer(0, true);
    avatar->VirtualTransferRemap(transfer);
    // Equal bytes before and after show that the remap pass changes no stored field.
    EXPECT_EQ(Written(*avatar), before);
}

TEST_F(AvatarTest, TheTypeTreeMatchesItsGoldenForm)
{
    auto avatar = NerraTest::MakeObject<Avatar>();
    TypeTree tree;
    GenerateTypeTree(*avatar, tree);
    const TypeTree* constant = FindChild(tree, "m_Avatar");
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->version, 3);
    std::string actual;
    // Flattens the tree to one line per node, type then name, indented by two spaces for each
    // level. The expected text is built below in the same form, so order and depth count as much
    // as the names.
    DescribeNames(tree, 0, actual);

    auto pad = [](int depth) { return std::string(size_t(depth) * 2, ' '); };
    auto line = [&](int d, const char* type, const char* name) { return pad(d) + type + " " + name + "\n"; };
    auto float4 = [&](int d, const char* name) {
        return line(d, "float4", name) + line(d + 1, "float", "x") + line(d + 1, "float", "y") +
            line(d + 1, "float", "z") + line(d + 1, "float", "w");
    };
    auto xform = [&](int d, const char* name) {
        return line(d, "xform", name) + float4(d + 1, "t") + float4(d + 1, "q") + float4(d + 1, "s");
    };
    // The element text is inserted as given, so the caller must indent it two levels deeper than
    // the array: for an array at depth 3 the element starts at depth 5.
    auto array = [&](int d, const char* kind, const char* name, const std::string& element) {
        return line(d, kind, name) + line(d + 1, "Array", "Array") + line(d + 2, "int", "size") + element;
    };
    // A pointer adds two levels: its own name at d and the record, called data, at d + 1. Members
    // of the record therefore start at d + 2.
    auto pointer = [&](int d, const char* name, const char* type, const std::string& body) {
        return line(d, "OffsetPtr", name) + line(d + 1, type, "data") + body;
    };
    // For skeleton(1, ...) the m_Node array is at depth 3, its element at 5 and m_ParentId at 6.
    auto skeleton = [&](int d, const char* name) {
        return pointer(d, name, "Skeleton",
            array(d + 2, "vector", "m_Node", line(d + 4, "Node", "data") + line(d + 5, "int", "m_ParentId") +
                line(d + 5, "int", "m_AxesId")) +
            array(d + 2, "vector", "m_ID", line(d + 4, "unsigned int", "data")) +
            array(d + 2, "vector", "m_AxesArray", line(d + 4, "Axes", "data") + float4(d + 5, "m_PreQ") +
                float4(d + 5, "m_PostQ") + float4(d + 5, "m_Sgn") + line(d + 5, "Limit", "m_Limit") +
                float4(d + 6, "m_Min") + float4(d + 6, "m_Max") + line(d + 5, "float", "m_Length") +
                line(d + 5, "unsigned int", "m_Type")));
    };
    auto pose = [&](int d, const char* name) {
        return pointer(d, name, "SkeletonPose", array(d + 2, "vector", "m_X", xform(d + 4, "data")));
    };
    auto ints = [&](int d, const char* kind, const char* name, const char* type) {
        return array(d, kind, name, line(d + 2, type, "data"));
    };
    auto hand = [&](int d, const char* name) {
        return pointer(d, name, "Hand", ints(d + 2, "staticvector", "m_HandBoneIndex", "int"));
    };
    // Starts at depth 3 because m_Human is at 1 and its data at 2. The order of the terms is the
    // order in which the fields are transferred.
    std::string human = xform(3, "m_RootX") + skeleton(3, "m_Skeleton") + pose(3, "m_SkeletonPose") +
        hand(3, "m_LeftHand") + hand(3, "m_RightHand") +
        array(3, "vector", "m_Handles", line(5, "Handle", "data") + xform(6, "m_X") +
            line(6, "unsigned int", "m_ParentHumanIndex") + line(6, "unsigned int", "m_ID")) +
        array(3, "vector", "m_ColliderArray", line(5, "Collider", "data") + xform(6, "m_X") +
            line(6, "unsigned int", "m_Type") + line(6, "unsigned int", "m_XMotionType") +
            line(6, "unsigned int", "m_YMotionType") + line(6, "unsigned int", "m_ZMotionType") +
            line(6, "float", "m_MinLimitX") + line(6, "float", "m_MaxLimitX") + line(6, "float", "m_MaxLimitY") +
            line(6, "float", "m_MaxLimitZ")) +
        ints(3, "staticvector", "m_HumanBoneIndex", "int") + ints(3, "staticvector", "m_HumanBoneMass", "float") +
        ints(3, "staticvector", "m_ColliderIndex", "int");
    for (const char* name : {"m_Scale", "m_ArmTwist", "m_ForeArmTwist", "m_UpperLegTwist", "m_LegTwist", "m_ArmStretch",
             "m_LegStretch", "m_FeetSpacing"})
        human += line(3, "float", name);
    human += line(3, "bool", "m_HasLeftHand") + line(3, "bool", "m_HasRightHand");

    // The name, size, constant and path table sit side by side at depth 0. A change to any
    // transferred field, its type or its place has to be matched here.
    const std::string expected = array(0, "string", "m_Name", line(2, "char", "data")) +
        line(0, "unsigned int", "m_AvatarSize") + line(0, "AvatarConstant", "m_Avatar") +
        skeleton(1, "m_AvatarSkeleton") + pose(1, "m_AvatarSkeletonPose") + pose(1, "m_DefaultPose") +
        ints(1, "vector", "m_SkeletonNameIDArray", "unsigned int") + pointer(1, "m_Human", "Human", human) +
        ints(1, "vector", "m_HumanSkeletonIndexArray", "int") +
        ints(1, "vector", "m_HumanSkeletonReverseIndexArray", "int") + line(1, "int", "m_RootMotionBoneIndex") +
        xform(1, "m_RootMotionBoneX") + skeleton(1, "m_RootMotionSkeleton") + pose(1, "m_RootMotionSkeletonPose") +
        ints(1, "vector", "m_RootMotionSkeletonIndexArray", "int") +
        line(0, "map", "m_TOS") + line(1, "Array", "Array") + line(2, "int", "size") + line(2, "pair", "data") +
        line(3, "unsigned int", "first") + array(3, "string", "second", line(5, "char", "data"));
    EXPECT_EQ(actual, expected);
    // The constant aligns after its last array, the human after its flags.
    EXPECT_NE(constant->children.back().metaFlags & 0x4000u, 0u);
    const TypeTree* humanNode = FindChild(*FindChild(*constant, "m_Human"), "data");
    ASSERT_NE(humanNode, nullptr);
    EXPECT_NE(humanNode->children.back().metaFlags & 0x4000u, 0u);
}

TEST_F(AvatarTest, AReadIntoALoadedAvatarKeepsItsRecordsAndRepointsItsArrays)
{
    auto avatar = NerraTest::MakeObject<Avatar>();
    ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
    const std::vector<uint8_t> bytes = Written(*avatar);
    auto read = ReadBack(bytes);
    const AvatarConstant* constant = read->GetAvatarConstant();
    ASSERT_NE(constant, nullptr);
    const Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    // Keeps the address of the first node array so that the second read can be seen to replace it.
    const Node* nodes = skeleton->m_Node.Get();
    ReadObjectFromBuffer(*read, Buffer(bytes));
    // The second read fills the existing records in place, so pointers to the constant and the
    // skeleton stay good. Arrays are allocated anew, so a pointer to an array has to be fetched
    // again after a read.
    ASSERT_EQ(read->GetAvatarConstant(), constant);
    EXPECT_EQ(constant->m_AvatarSkeleton.Get(), skeleton);
    EXPECT_NE(skeleton->m_Node.Get(), nodes);
    EXPECT_EQ(skeleton->m_Node[4].m_ParentId, 1);
    EXPECT_EQ(Written(*read), bytes);
}

TEST_F(AvatarTest, AnImplausibleStoredSizeIsIgnored)
{
    auto avatar = NerraTest::MakeObject<Avatar>();
    ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
    // The size serves as a marker here: a distinctive word that FindWords can locate in the bytes,
    // to be overwritten with each size under test.
    avatar->SetAvatarConstant(avatar->GetAvatarConstant(), 0x5EED1234u);
    std::vector<uint8_t> bytes = Written(*avatar);
    const long at = FindWords(bytes, {0x5EED1234u});
    ASSERT_GE(at, 0);
    // The first size is so close to the 32-bit limit that adding 16 would wrap to 0; the second is
    // a plain 1 GiB request.
    for (uint32_t size : {0xFFFFFFF0u, 0x40000000u})
    {
        SCOPED_TRACE(size);
        Poke(bytes, at, size);
        NerraTest::LogCapture log;
        auto read = ReadBack(bytes);
        ASSERT_NE(read->GetAvatarConstant(), nullptr);
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        // The stored number is still reported unchanged, although it has no say in how memory is
        // allocated.
        EXPECT_EQ(read->GetAvatarSize(), size);
        // The blocks are the allocator's own size, not the stored one.
        EXPECT_EQ(read->GetAllocator().GetHead()->size, Avatar::kBlockSize);
    }
}
