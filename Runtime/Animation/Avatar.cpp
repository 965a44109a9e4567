/*
 * Carries an avatar's record tree between file and memory and keeps it usable at runtime. One set
 * of visitor templates walks the tree, and Transfer runs it with a reader, a writer or a
 * describer, so the three share one field order. On reading, the root is made first, the tree
 * filled, then the path table read; a constant found damaged on the way is dropped and the load
 * goes on. The tree lives in the avatar's allocator, so m_Avatar is set to null before each reset
 * of that allocator.
 */
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/ConstantTransfer.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

using namespace kintra;
using ConstantTransfer::ScalarArray;
using ConstantTransfer::VisitXform;

namespace
{
    // Skeletons hang off the constant in three places (avatar, human and root motion), and this
    // one layout serves them all.
    template<class V>
    void VisitSkeleton(V& v, Skeleton& skeleton)
    {
        v.Array(skeleton.m_Count, skeleton.m_Node, "m_Node", 8, [&](Node& node) {
            v.Record("data", "Node", [&] {
                v.Value(node.m_ParentId, "m_ParentId");
                v.Value(node.m_AxesId, "m_AxesId");
            });
        });
        // The node count is stored again before the ids; both must agree.
        uint32_t idCount = skeleton.m_Count;
        ScalarArray(v, idCount, skeleton.m_ID, "m_ID");
        // Code that walks a skeleton indexes m_Node and m_ID with the same node number, bounded by
        // m_Count alone. With 60 nodes and 58 ids the last two lookups would run past the id
        // array, so a mismatch fails the visit. Reading the second count into a local keeps it
        // from overwriting the first.
        if (idCount != skeleton.m_Count)
            v.Fail();
        v.Array(skeleton.m_AxesCount, skeleton.m_AxesArray, "m_AxesArray", 88, [&](Axes& axes) {
            v.Record("data", "Axes", [&] {
                v.Record("m_PreQ", "float4", [&] { ConstantTransfer::VisitFloat4(v, axes.m_PreQ); });
                v.Record("m_PostQ", "float4", [&] { ConstantTransfer::VisitFloat4(v, axes.m_PostQ); });
                v.Record("m_Sgn", "float4", [&] { ConstantTransfer::VisitFloat4(v, axes.m_Sgn); });
                v.Record("m_Limit", "Limit", [&] {
                    v.Record("m_Min", "float4", [&] { ConstantTransfer::VisitFloat4(v, axes.m_Limit.m_Min); });
                    v.Record("m_Max", "float4", [&] { ConstantTransfer::VisitFloat4(v, axes.m_Limit.m_Max); });
                });
                v.Value(axes.m_Length, "m_Length");
                v.Value(axes.m_Type, "m_Type");
            });
        }, 16);
    }

    template<class V>
    void VisitPose(V& v, SkeletonPose& pose)
    {
        // The 48 matches one stored xform: three float4 of 16 bytes each.
        v.Array(pose.m_Count, pose.m_X, "m_X", 48, [&](xform& x) {
            v.Record("data", "xform", [&] { VisitXform(v, x); });
        }, 16);
    }

    template<class V>
    void SkeletonPointer(V& v, OffsetPtr<Skeleton>& pointer, const char* name)
    {
        v.Pointer(pointer, name, "Skeleton", [&](Skeleton& skeleton) { VisitSkeleton(v, skeleton); });
    }

    template<class V>
    void PosePointer(V& v, OffsetPtr<SkeletonPose>& pointer, const char* name)
    {
        v.Pointer(pointer, name, "SkeletonPose", [&](SkeletonPose& pose) { VisitPose(v, pose); });
    }

    template<class V>
    void HandPointer(V& v, OffsetPtr<hand::Hand>& pointer, const char* name)
    {
        v.Pointer(pointer, name, "Hand",
            [&](hand::Hand& hand) { v.Fixed(hand.m_HandBoneIndex, hand::kBoneCount, "m_HandBoneIndex"); });
    }

    template<class V>
    void VisitHuman(V& v, human::Human& human)
    {
        v.Record("m_RootX", "xform", [&] { VisitXform(v, human.m_RootX); });
        SkeletonPointer(v, human.m_Skeleton, "m_Skeleton");
        PosePointer(v, human.m_SkeletonPose, "m_SkeletonPose");
        HandPointer(v, human.m_LeftHand, "m_LeftHand");
        HandPointer(v, human.m_RightHand, "m_RightHand");
        v.Array(human.m_HandlesCount, human.m_Handles, "m_Handles", 56, [&](human::Handle& handle) {
            v.Record("data", "Handle", [&] {
                v.Record("m_X", "xform", [&] { VisitXform(v, handle.m_X); });
                v.Value(handle.m_ParentHumanIndex, "m_ParentHumanIndex");
                v.Value(handle.m_ID, "m_ID");
            });
        }, 16);
        v.Array(human.m_ColliderCount, human.m_ColliderArray, "m_ColliderArray", 80, [&](human::Collider& collider) {
            v.Record("data", "Collider", [&] {
                v.Record("m_X", "xform", [&] { VisitXform(v, collider.m_X); });
                v.Value(collider.m_Type, "m_Type");
                v.Value(collider.m_XMotionType, "m_XMotionType");
                v.Value(collider.m_YMotionType, "m_YMotionType");
                v.Value(collider.m_ZMotionType, "m_ZMotionType");
                v.Value(collider.m_MinLimitX, "m_MinLimitX");
                v.Value(collider.m_MaxLimitX, "m_MaxLimitX");
                v.Value(collider.m_MaxLimitY, "m_MaxLimitY");
                v.Value(collider.m_MaxLimitZ, "m_MaxLimitZ");
            });
        }, 16);
        // These three arrays are sized by human::kBoneCount and not by the skeleton's node count.
        v.Fixed(human.m_HumanBoneIndex, human::kBoneCount, "m_HumanBoneIndex");
        v.Fixed(human.m_HumanBoneMass, human::kBoneCount, "m_HumanBoneMass");
        v.Fixed(human.m_ColliderIndex, human::kBoneCount, "m_ColliderIndex");
        v.Value(human.m_Scale, "m_Scale");
        v.Value(human.m_ArmTwist, "m_ArmTwist");
        v.Value(human.m_ForeArmTwist, "m_ForeArmTwist");
        v.Value(human.m_UpperLegTwist, "m_UpperLegTwist");
        v.Value(human.m_LegTwist, "m_LegTwist");
        v.Value(human.m_ArmStretch, "m_ArmStretch");
        v.Value(human.m_LegStretch, "m_LegStretch");
        v.Value(human.m_FeetSpacing, "m_FeetSpacing");
        v.Value(human.m_HasLeftHand, "m_HasLeftHand");
        v.Value(human.m_HasRightHand, "m_HasRightHand");
        v.Align();
    }

    // The order of the calls is the stored layout. Adding, removing or moving a line changes what
    // is read, written and described all at once, so data stored before the change no longer lines
    // up unless the version is handled too.
    template<class V>
    void VisitAvatarConstant(V& v, AvatarConstant& constant)
    {
        v.Version(3);
        SkeletonPointer(v, constant.m_AvatarSkeleton, "m_AvatarSkeleton");
        PosePointer(v, constant.m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        PosePointer(v, constant.m_DefaultPose, "m_DefaultPose");
        ScalarArray(v, constant.m_SkeletonNameIDCount, constant.m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
        v.Pointer(constant.m_Human, "m_Human", "Human", [&](human::Human& human) { VisitHuman(v, human); });
        ScalarArray(v, constant.m_HumanSkeletonIndexCount, constant.m_HumanSkeletonIndexArray,
            "m_HumanSkeletonIndexArray");
        ScalarArray(v, constant.m_HumanSkeletonReverseIndexCount, constant.m_HumanSkeletonReverseIndexArray,
            "m_HumanSkeletonReverseIndexArray");
        v.Value(constant.m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        v.Record("m_RootMotionBoneX", "xform", [&] { VisitXform(v, constant.m_RootMotionBoneX); });
        SkeletonPointer(v, constant.m_RootMotionSkeleton, "m_RootMotionSkeleton");
        PosePointer(v, constant.m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        ScalarArray(v, constant.m_RootMotionSkeletonIndexCount, constant.m_RootMotionSkeletonIndexArray,
            "m_RootMotionSkeletonIndexArray");
        v.Align();
    }
}

// A new avatar has no constant. The root appears through SetAvatarConstant, through
// PrepareConstant on reading, or as an empty record on writing.
Avatar::Avatar(MemoryLabel label)
    : NamedObject(label), m_Allocator(kBlockSize), m_UserList(this, kMemDynamicArray)
{
}

// The users hear of the change first, while the constant and the path table still exist for them
// to look at. The pointer is cleared before the allocator releases the memory behind it.
Avatar::~Avatar()
{
    m_UserList.SendMessage(Messages::kOnDidModifyAvatar);
    m_UserList.Clear();
    TOSMap().swap(m_TOS);
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

void Avatar::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    m_UserList.SendMessage(Messages::kOnDidModifyAvatar);
}

// IsHuman has to be false whenever the constant, its human or the human skeleton is absent,
// because all three are followed here without another test.
void Avatar::CheckConsistency()
{
    NamedObject::CheckConsistency();
    if (!IsHuman())
        return;
    const Skeleton* humanSkeleton = m_Avatar->m_Human->m_Skeleton.Get();
    const uint32_t count = humanSkeleton->m_Count;
    // Only the length is compared. With 25 human nodes a stored count of 0 leads to a new array of
    // 25, while a stored array of 25 is kept whatever its values are.
    if (m_Avatar->m_HumanSkeletonIndexCount == count)
        return;
    int32_t* indices = AllocateArray<int32_t>(m_Allocator, count, 4);
    // Without memory the old count and array stay as they were, still belonging together.
    if (indices == nullptr)
        return;
    const Skeleton* avatarSkeleton = m_Avatar->m_AvatarSkeleton.Get();
    // With no avatar skeleton there is nothing to map to, so every human node gets -1.
    if (avatarSkeleton != nullptr)
        skeleton::SkeletonBuildIndexArray(indices, humanSkeleton, avatarSkeleton);
    else
        for (uint32_t i = 0; i < count; ++i)
            indices[i] = -1;
    // Count and array change together, after the entries are filled. The replaced array is not
    // freed here; its memory stays with the allocator.
    m_Avatar->m_HumanSkeletonIndexCount = count;
    m_Avatar->m_HumanSkeletonIndexArray = indices;
}

// The previous constant is not freed. The size is stored with the avatar and comes back on the
// next read as the hint for PrepareConstant.
void Avatar::SetAvatarConstant(AvatarConstant* constant, uint32_t size)
{
    m_Avatar = constant;
    m_AvatarSize = size;
}

// A hash stored with an empty path gives the same result as an unknown hash, so a caller cannot
// tell the two apart.
std::string Avatar::GetPathForHash(uint32_t hash) const
{
    const auto found = m_TOS.find(hash);
    return found != m_TOS.end() ? found->second : std::string();
}

// Needs m_AvatarSize to have been read already. An existing root is kept and read into again.
void Avatar::PrepareConstant(size_t remainingBytes)
{
    if (m_Avatar != nullptr)
        return;
    // The tree in memory is at most a few times the bytes it takes in the file; a larger stored size
    // is a damaged hint, not a request.
    const size_t plausible = 4 * remainingBytes + kBlockSize;
    // With 10000 bytes left the limit is 4 * 10000 + 4096 = 44096. A stored size of 40000 is
    // reserved, one of 50000 is ignored; neither makes the load fail.
    if (m_AvatarSize != 0 && m_AvatarSize <= plausible)
        m_Allocator.Reserve(m_AvatarSize);
    // The result may be null, which Transfer turns into a failed read.
    m_Avatar = AllocateRecord<AvatarConstant>(m_Allocator, 16);
}

// Leaves m_AvatarSize and m_TOS alone; Transfer empties the table itself where that is needed.
void Avatar::DropDamagedConstant()
{
    ErrorStringObject(FormatString("The avatar '%s' holds damaged data; it is loaded without its skeleton.", GetName()),
        GetInstanceID());
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The fields below hold no object references, so a pass that remaps references has nothing to
    // do here.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Comes before the constant because PrepareConstant sizes its first block from it.
        transfer.Transfer(m_AvatarSize, "m_AvatarSize");
        bool damaged = false;
        if constexpr (TransferFunction::IsReading())
        {
            PrepareConstant(transfer.GetCachedReader().GetRemaining());
            ConstantTransfer::Reader reader(transfer, m_Allocator);
            if (m_Avatar == nullptr)
                reader.Fail();
            else
                VisitAvatarConstant(reader, *m_Avatar);
            damaged = reader.Failed();
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            // Writing an avatar without a constant gives it an empty one that stays afterwards. If
            // even that cannot be allocated, the local fallback is written, so the stored layout
            // is complete in either case.
            if (m_Avatar == nullptr)
                m_Avatar = AllocateRecord<AvatarConstant>(m_Allocator, 16);
            AvatarConstant fallback;
            ConstantTransfer::Writer writer(transfer, m_Allocator);
            VisitAvatarConstant(writer, m_Avatar != nullptr ? *m_Avatar : fallback);
        }
        else
        {
            // A describing pass needs only the shape of the tree, so a default constant on the
            // stack is enough and m_Avatar is not touched.
            AvatarConstant defaults;
            ConstantTransfer::Describer describer(transfer);
            describer.Record("m_Avatar", "AvatarConstant", [&] { VisitAvatarConstant(describer, defaults); });
        }
        if constexpr (TransferFunction::IsReading())
        {
            if (damaged)
            {
                // The rest of the data is not where the table would be read from.
                TOSMap().swap(m_TOS);
                DropDamagedConstant();
                return;
            }
        }
        transfer.Transfer(m_TOS, "m_TOS");
        if constexpr (TransferFunction::IsReading())
        {
            // m_Avatar cannot be null here, since a missing root counted as damage and returned
            // above. Running out of bounds inside the path table also costs the avatar its
            // constant, though the entries read so far remain.
            if (transfer.GetCachedReader().IsOutOfBounds() || !IsAvatarConstantIntact(*m_Avatar))
                DropDamagedConstant();
        }
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Avatar, "Avatar")
