#pragma once
// Skeletons (parent links, node ids, joint axes) and their poses, one xform per node, either local
// (relative to the parent) or global (relative to the skeleton's root space).

#include <cstdint>

#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace skeleton
{
    struct Node
    {
        int32_t m_ParentId = -1;
        int32_t m_AxesId = -1;
    };

    struct Limit
    {
        float4 m_Min = float4(1.0f);
        float4 m_Max = float4(-1.0f);
    };

    // The joint frame and range of one node.
    struct Axes
    {
        float4 m_PreQ = quatIdentity();
        float4 m_PostQ = quatIdentity();
        float4 m_Sgn = float4(1.0f);
        Limit m_Limit;
        float m_Length = 1.0f;
        uint32_t m_Type = 3;
    };

    // Nodes in parent-before-child order: node 0 is the only root and every other node's parent has
    // a smaller index. m_ID (a path hash per node) shares the node count.
    struct Skeleton
    {
        uint32_t m_Count = 0;
        OffsetPtr<Node> m_Node;
        OffsetPtr<uint32_t> m_ID;
        uint32_t m_AxesCount = 0;
        OffsetPtr<Axes> m_AxesArray;
    };

    struct SkeletonPose
    {
        uint32_t m_Count = 0;
        OffsetPtr<xform> m_X;
    };

    // One identity xform per node of the skeleton, header and array 16-byte aligned; null when the
    // allocator has no memory.
    SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator);
    // Null is ignored.
    void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);

    // The first min(source count, destination count) xforms.
    void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination);
    // destination[index[i]] = source[i] for i below count; every index is a node of the destination.
    void SkeletonPoseCopyToIndices(const SkeletonPose* source, SkeletonPose* destination, uint32_t count,
        const int32_t* index);

    // For each node of a, the index of the first node of b with the same id, or -1.
    int32_t* SkeletonBuildIndexArray(int32_t* output, const Skeleton* a, const Skeleton* b);
    // -1 for every node of b, then output[index[i]] = i for each node i of a mapped to b.
    int32_t* SkeletonBuildReverseIndexArray(int32_t* output, const int32_t* index, const Skeleton* a,
        const Skeleton* b);

    // Every node, parents before children; the output may be the input.
    void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
    // The node and its ancestors up to and including stop, from stop's parent's global xform as the
    // output holds it. A stop off the chain (-1) recomputes the chain up to the root.
    void SkeletonPoseComputeGlobalNode(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
        int32_t index, int32_t stop);
    // As above for the rotations alone.
    void SkeletonPoseComputeGlobalQNode(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
        int32_t index, int32_t stop);
    // The node's local xform and its ancestors' up to and including stop; input and output may be
    // the same pose.
    void SkeletonPoseComputeLocalNode(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
        int32_t index, int32_t stop);
    void SkeletonPoseComputeLocalQNode(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
        int32_t index, int32_t stop);
}

    using skeleton::Axes;
    using skeleton::Limit;
    using skeleton::Node;
    using skeleton::Skeleton;
    using skeleton::SkeletonPose;

    // The first node whose id equals id, or -1.
    int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id);
}
