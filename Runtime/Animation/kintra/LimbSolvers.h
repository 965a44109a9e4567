#pragma once
// Solvers on one node or a two-bone chain A (root, e.g. the upper arm), B (middle) and C (end), with
// B a child of A and C a child of B: aligning a joint's X axis to a reference, stretching a chain
// whose target is almost out of reach, and bending and aiming a chain at a target. They write local
// rotations and translations and allocate nothing.

#include <cstdint>

#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
    // The shortest rotation taking from onto to, normalise(from x to, from.to + scale), with scale
    // the product of the two lengths as the caller computes it. Degenerate inputs give a defined
    // result instead of non-numbers: a zero vector gives the identity, opposite vectors a half turn
    // about an axis perpendicular to from.
    float4 ShortestArc(const float4& from, const float4& to, float dotProduct, float scale);

namespace skeleton
{
    // The rotation takes the reference's direction of the node's joint X axis (through the axes'
    // m_PostQ) and keeps its own twist about it; nothing happens when the node has no axes.
    void SkeletonAlign(const Skeleton* skeleton, const float4& reference, float4& rotation, int32_t index);

    // Lengthens the chain by up to 1 + p (p the amount, in every lane) when the target lies beyond
    // 1 - p times its length: B's and C's local translations are scaled; the global pose is not
    // updated. A's global xform and the chain's global positions must be up to date.
    void Skeleton2BoneStretch(int32_t a, int32_t b, int32_t c, const float4& target, const float4& stretch,
        SkeletonPose* local, const SkeletonPose* global);

    // Bends B and aims A so that C reaches the target, B following the solution with the weight and A
    // with 1 - (1 - weight)^4. Only local rotations change; the global pose is left partly stale for
    // the caller to recompute. A's global xform must be up to date.
    void Skeleton2BoneIK(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const float4& target, float weight,
        SkeletonPose* local, SkeletonPose* global);
}
}
