/*
 * Assembles an avatar's constant, derives the index maps between its skeletons and checks a
 * finished constant for consistency. CreateAvatarConstant builds either the human maps or the root
 * motion map, depending on which inputs are present. IsAvatarConstantIntact tests counts, array
 * pointers and indices, so that code walking the constant can index without range checks. The
 * skeletons, poses and human are only referenced: destroying the constant frees its maps and the
 * record itself.
 */
#include "Runtime/Animation/kintra/AvatarConstant.h"

#include <initializer_list>

namespace kintra
{
namespace
{
    // An empty skeleton yields null without counting as a failure. The flag is only ever raised,
    // so several allocations can share it and be checked once.
    int32_t* AllocateIndices(memory::Allocator& allocator, uint32_t count, bool& failed)
    {
        if (count == 0)
            return nullptr;
        int32_t* indices = AllocateArray<int32_t>(allocator, count, 4);
        failed = failed || indices == nullptr;
        return indices;
    }

    // An absent skeleton passes, since callers treat it as one with no nodes.
    bool SkeletonIntact(const Skeleton* skeleton)
    {
        if (skeleton == nullptr)
            return true;
        if (skeleton->m_Count != 0 && (skeleton->m_Node.IsNull() || skeleton->m_ID.IsNull()))
            return false;
        if (skeleton->m_AxesCount != 0 && skeleton->m_AxesArray.IsNull())
            return false;
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        {
            const Node& node = skeleton->m_Node[i];
            // Node 0 must be the root, and each later node needs a parent with a smaller index:
            // node 3 may name 0, 1 or 2, but not itself or node 5. This rules out cycles and lets
            // one forward pass meet parents before their children.
            if (i == 0 ? node.m_ParentId != -1 : (node.m_ParentId < 0 || uint32_t(node.m_ParentId) >= i))
                return false;
            // -1 means the node has no axes; other values must lie inside the axes array.
            if (node.m_AxesId != -1 && (node.m_AxesId < 0 || uint32_t(node.m_AxesId) >= skeleton->m_AxesCount))
                return false;
        }
        return true;
    }

    uint32_t NodeCount(const Skeleton* skeleton) { return skeleton != nullptr ? skeleton->m_Count : 0; }

    // A pose as long as its skeleton (absent with an absent skeleton).
    bool PoseFits(const SkeletonPose* pose, const Skeleton* skeleton)
    {
        if (pose == nullptr)
            return true;
        // With no skeleton the expected length is 0, so a pose that has entries is then refused.
        return pose->m_Count == NodeCount(skeleton) && (pose->m_Count == 0 || !pose->m_X.IsNull());
    }

    // Every entry -1 or below limit.
    bool IndicesInside(const int32_t* indices, uint32_t count, uint32_t limit)
    {
        if (count != 0 && indices == nullptr)
            return false;
        // With a limit of 0, only -1 passes.
        for (uint32_t i = 0; i < count; ++i)
        {
            if (indices[i] != -1 && (indices[i] < 0 || uint32_t(indices[i]) >= limit))
                return false;
        }
        return true;
    }

    bool HumanIntact(const human::Human& human)
    {
        const Skeleton* skeleton = human.m_Skeleton.Get();
        if (!SkeletonIntact(skeleton) || !PoseFits(human.m_SkeletonPose.Get(), skeleton))
            return false;
        const uint32_t nodes = NodeCount(skeleton);
        // The two tables have the same length but different targets: bone entries name nodes of
        // the human's skeleton, collider entries name items of the collider array.
        if (!IndicesInside(human.m_HumanBoneIndex, human::kBoneCount, nodes) ||
            !IndicesInside(human.m_ColliderIndex, human::kBoneCount, human.m_ColliderCount))
            return false;
        // Hand bones also index the human's skeleton, so both hands are held to its node count. A
        // missing hand is accepted.
        for (const hand::Hand* hand : {human.m_LeftHand.Get(), human.m_RightHand.Get()})
        {
            if (hand != nullptr && !IndicesInside(hand->m_HandBoneIndex, hand::kBoneCount, nodes))
                return false;
        }
        return (human.m_HandlesCount == 0 || !human.m_Handles.IsNull()) &&
            (human.m_ColliderCount == 0 || !human.m_ColliderArray.IsNull());
    }
}

bool AvatarConstantIsHuman(const AvatarConstant* constant)
{
    // A human record whose skeleton is missing or empty does not count as human.
    return constant != nullptr && !constant->m_Human.IsNull() && NodeCount(constant->m_Human->m_Skeleton.Get()) > 0;
}

AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
    SkeletonPose* defaultPose, human::Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
    const xform& rootMotionBoneX, memory::Allocator& allocator)
{
    // The pointers passed in stay the caller's, also when this function fails and returns null.
    AvatarConstant* constant = AllocateRecord<AvatarConstant>(allocator, 16);
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton = avatarSkeleton;
    constant->m_AvatarSkeletonPose = avatarSkeletonPose;
    constant->m_DefaultPose = defaultPose;
    constant->m_Human = human;
    constant->m_RootMotionSkeleton = rootMotionSkeleton;
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;

    bool failed = false;
    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    if (human != nullptr && humanSkeleton != nullptr && avatarSkeleton != nullptr)
    {
        // The first map has one entry per human node and names avatar nodes; the second has one
        // per avatar node and names human nodes. If human node 1 matches avatar node 4, the first
        // holds 4 at position 1 and the second holds 1 at position 4.
        int32_t* indices = AllocateIndices(allocator, humanSkeleton->m_Count, failed);
        int32_t* reverse = AllocateIndices(allocator, avatarSkeleton->m_Count, failed);
        // Both pointers are stored before the failure check, so that the cleanup below can free
        // one when only the other could not be allocated.
        constant->m_HumanSkeletonIndexArray = indices;
        constant->m_HumanSkeletonReverseIndexArray = reverse;
        if (!failed)
        {
            // Counts are set only once both allocations succeeded, so they never describe a
            // missing array.
            constant->m_HumanSkeletonIndexCount = humanSkeleton->m_Count;
            constant->m_HumanSkeletonReverseIndexCount = avatarSkeleton->m_Count;
            if (indices != nullptr)
                SkeletonBuildIndexArray(indices, humanSkeleton, avatarSkeleton);
            // The reverse map takes the forward map as input, so it has to be built second.
            if (reverse != nullptr)
                SkeletonBuildReverseIndexArray(reverse, indices, humanSkeleton, avatarSkeleton);
        }
    }
    else if (human == nullptr && rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr && avatarSkeleton != nullptr)
    {
        // This map is built only without a human and with a root motion bone chosen. It has one
        // entry per root motion node, naming an avatar node.
        int32_t* indices = AllocateIndices(allocator, rootMotionSkeleton->m_Count, failed);
        constant->m_RootMotionSkeletonIndexArray = indices;
        if (!failed)
        {
            constant->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
            if (indices != nullptr)
                SkeletonBuildIndexArray(indices, rootMotionSkeleton, avatarSkeleton);
        }
    }
    if (failed)
    {
        DestroyAvatarConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_HumanSkeletonIndexArray.Get());
    allocator.Deallocate(constant->m_HumanSkeletonReverseIndexArray.Get());
    allocator.Deallocate(constant->m_RootMotionSkeletonIndexArray.Get());
    allocator.Deallocate(constant);
}

bool IsAvatarConstantIntact(const AvatarConstant& constant)
{
    const Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    const Skeleton* rootMotion = constant.m_RootMotionSkeleton.Get();
    const uint32_t avatarNodes = NodeCount(avatar);
    // The skeletons are checked first because the pose and index checks below take their limits
    // from the node counts.
    if (!SkeletonIntact(avatar) || !SkeletonIntact(rootMotion))
        return false;
    if (!PoseFits(constant.m_AvatarSkeletonPose.Get(), avatar) || !PoseFits(constant.m_DefaultPose.Get(), avatar) ||
        !PoseFits(constant.m_RootMotionSkeletonPose.Get(), rootMotion))
        return false;
    // The name IDs are optional, but when present there must be one per avatar node.
    if (constant.m_SkeletonNameIDCount != 0 && constant.m_SkeletonNameIDCount != avatarNodes)
        return false;
    const human::Human* human = constant.m_Human.Get();
    const uint32_t humanNodes = human != nullptr ? NodeCount(human->m_Skeleton.Get()) : 0;
    // This also covers the human's skeleton, whose node count limits the reverse map below.
    if (human != nullptr && !HumanIntact(*human))
        return false;
    // The human index array may be rebuilt after loading; its entries must still name avatar nodes.
    if (!IndicesInside(constant.m_HumanSkeletonIndexArray.Get(), constant.m_HumanSkeletonIndexCount, avatarNodes))
        return false;
    const uint32_t reverseCount = constant.m_HumanSkeletonReverseIndexCount;
    // With 60 avatar nodes and 25 human nodes, the reverse map must hold 0 or 60 entries, each -1
    // or from 0 to 24.
    if ((reverseCount != 0 && reverseCount != avatarNodes) ||
        !IndicesInside(constant.m_HumanSkeletonReverseIndexArray.Get(), reverseCount, humanNodes))
        return false;
    if (constant.m_RootMotionBoneIndex != -1 &&
        (constant.m_RootMotionBoneIndex < 0 || uint32_t(constant.m_RootMotionBoneIndex) >= avatarNodes))
        return false;
    const uint32_t rootMotionCount = constant.m_RootMotionSkeletonIndexCount;
    // A root motion map may be absent; otherwise it must cover the whole root motion skeleton and
    // name avatar nodes or -1.
    return (rootMotionCount == 0 || rootMotionCount == NodeCount(rootMotion)) &&
        IndicesInside(constant.m_RootMotionSkeletonIndexArray.Get(), rootMotionCount, avatarNodes);
}
}
