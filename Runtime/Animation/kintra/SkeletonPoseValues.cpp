/*
 * Scatters the xforms of a skeleton pose into the value slots named by a per-node index table;
 * slots that no index names keep their contents.
 */
#include "Runtime/Animation/kintra/SkeletonPoseValues.h"

namespace kintra
{
    void CopySkeletonPoseToValues(const Skeleton* skeleton, const SkeletonPose* pose,
        const SkeletonNodeValueIndices* indices, ValueArray* values)
    {
        if (skeleton == nullptr || pose == nullptr || indices == nullptr || values == nullptr)
            return;
        // The smaller count bounds the reads from the pose, and the index table needs an entry for
        // each node below it.
        const uint32_t count = skeleton->m_Count < pose->m_Count ? skeleton->m_Count : pose->m_Count;
        for (uint32_t n = 0; n < count; ++n)
        {
            const xform& x = pose->m_X[n];
            const SkeletonNodeValueIndices& index = indices[n];
            if (index.m_PositionIndex != -1)
                values->m_PositionValues[index.m_PositionIndex] = x.t;
            if (index.m_RotationIndex != -1)
                values->m_QuaternionValues[index.m_RotationIndex] = x.q;
            if (index.m_ScaleIndex != -1)
                values->m_ScaleValues[index.m_ScaleIndex] = x.s;
        }
    }
}
