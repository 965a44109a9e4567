/*
 * Allocates and frees skeleton poses, copies and remaps them, and converts their xforms between
 * local and global space. The whole-skeleton pass walks the node array forwards, while the
 * per-node functions follow the parent links from one node towards the root and end at stop. Both
 * rely on a parent having a smaller index than its child. The Q variants touch only q, so t and s
 * of the output stay as they were. SkeletonBuildIndexArray maps nodes by id, and its result is the
 * input of SkeletonBuildReverseIndexArray.
 */
#include "Runtime/Animation/kintra/Skeleton.h"

namespace kintra
{
namespace skeleton
{
    namespace
    {
        uint32_t Smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }
    }

    SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator)
    {
        SkeletonPose* pose = AllocateRecord<SkeletonPose>(allocator, 16);
        if (pose == nullptr)
            return nullptr;
        // A null skeleton counts as an empty one: the caller gets a valid pose with count 0 and no
        // array, not a null pointer.
        const uint32_t count = skeleton != nullptr ? skeleton->m_Count : 0;
        if (count != 0)
        {
            xform* elements = CreateXformArray(allocator, count, 16);
            if (elements == nullptr)
            {
                // The header is given back when the array cannot be had, so a failed call leaves
                // nothing allocated.
                allocator.Deallocate(pose);
                return nullptr;
            }
            pose->m_X = elements;
            pose->m_Count = count;
        }
        return pose;
    }

    void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
    {
        if (pose == nullptr)
            return;
        // The array goes first because its address is known only through the header. An empty pose
        // has no array to free.
        if (!pose->m_X.IsNull())
            allocator.Deallocate(pose->m_X.Get());
        allocator.Deallocate(pose);
    }

    void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination)
    {
        const uint32_t count = Smaller(source->m_Count, destination->m_Count);
        const xform* from = source->m_X.Get();
        xform* to = destination->m_X.Get();
        for (uint32_t i = 0; i < count; ++i)
            to[i] = from[i];
    }

    void SkeletonPoseCopyToIndices(const SkeletonPose* source, SkeletonPose* destination, uint32_t count,
        const int32_t* index)
    {
        const xform* from = source->m_X.Get();
        xform* to = destination->m_X.Get();
        for (uint32_t i = 0; i < count; ++i)
            to[index[i]] = from[i];
    }

    int32_t* SkeletonBuildIndexArray(int32_t* output, const Skeleton* a, const Skeleton* b)
    {
        // Each lookup scans b from its start, so the cost grows with the product of the two node
        // counts.
        for (uint32_t i = 0; i < a->m_Count; ++i)
            output[i] = SkeletonFindNode(b, a->m_ID[i]);
        return output;
    }

    int32_t* SkeletonBuildReverseIndexArray(int32_t* output, const int32_t* index, const Skeleton* a,
        const Skeleton* b)
    {
        // Nodes of b that no node of a maps to are not visited by the second loop, so the -1 must
        // be in place beforehand.
        for (uint32_t j = 0; j < b->m_Count; ++j)
            output[j] = -1;
        // When several nodes of a map to one node of b, the highest i wins: index {0, 2, 2} with
        // three nodes in b gives output {0, -1, 2}.
        for (uint32_t i = 0; i < a->m_Count; ++i)
            if (index[i] != -1)
                output[index[i]] = int32_t(i);
        return output;
    }

    void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
    {
        const uint32_t count = skeleton->m_Count;
        if (count == 0)
            return;
        const Node* nodes = skeleton->m_Node.Get();
        const xform* in = local->m_X.Get();
        xform* out = global->m_X.Get();
        out[0] = in[0];
        // The parent's global xform is already final when its child is reached. In place this
        // still works, since in[i] is read before out[i] replaces it.
        for (uint32_t i = 1; i < count; ++i)
            out[i] = xformMul(out[nodes[i].m_ParentId], in[i]);
    }

    void SkeletonPoseComputeGlobalNode(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
        int32_t index, int32_t stop)
    {
        const int32_t parent = skeleton->m_Node[index].m_ParentId;
        if (parent == -1)
        {
            global->m_X[index] = local->m_X[index];
            return;
        }
        // The recursion finishes the parent before the product below uses it. For a chain 0-1-2-3
        // with index 3 and stop 2, node 2 is built from the global xform already held for node 1,
        // then node 3 from node 2.
        if (index != stop)
            SkeletonPoseComputeGlobalNode(skeleton, local, global, parent, stop);
        global->m_X[index] = xformMul(global->m_X[parent], local->m_X[index]);
    }

    void SkeletonPoseComputeGlobalQNode(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
        int32_t index, int32_t stop)
    {
        const int32_t parent = skeleton->m_Node[index].m_ParentId;
        if (parent == -1)
        {
            global->m_X[index].q = local->m_X[index].q;
            return;
        }
        if (index != stop)
            SkeletonPoseComputeGlobalQNode(skeleton, local, global, parent, stop);
        // Normalising at every step keeps rounding errors from growing along a long chain.
        global->m_X[index].q = normalize(quatMul(global->m_X[parent].q, local->m_X[index].q));
    }

    void SkeletonPoseComputeLocalNode(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
        int32_t index, int32_t stop)
    {
        for (;;)
        {
            const int32_t parent = skeleton->m_Node[index].m_ParentId;
            if (parent == -1)
            {
                local->m_X[index] = global->m_X[index];
                return;
            }
            // The climb goes from child to parent, so with one pose for input and output the
            // parent still holds its global xform here and is overwritten only in the next round.
            local->m_X[index] = xformInvMul(global->m_X[parent], global->m_X[index]);
            if (index == stop)
                return;
            index = parent;
        }
    }

    void SkeletonPoseComputeLocalQNode(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
        int32_t index, int32_t stop)
    {
        for (;;)
        {
            const int32_t parent = skeleton->m_Node[index].m_ParentId;
            if (parent == -1)
            {
                local->m_X[index].q = global->m_X[index].q;
                return;
            }
            // The conjugate stands in for the inverse, which holds for unit quaternions only.
            local->m_X[index].q = normalize(quatMul(quatConj(global->m_X[parent].q), global->m_X[index].q));
            if (index == stop)
                return;
            index = parent;
        }
    }
}

    int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id)
    {
        const uint32_t* ids = skeleton->m_ID.Get();
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
            if (ids[i] == id)
                return int32_t(i);
        return -1;
    }
}
