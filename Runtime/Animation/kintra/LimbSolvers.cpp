/*
 * Aligns joint axes and solves two-bone chains, working from global positions and writing the
 * results back as local rotations or translations. The chain solver bends the middle joint by the
 * law of cosines, blends that bend by the weight, and only then aims the root at the target, so
 * the aim starts from where the end really lies. Both alignment and aiming rest on the same
 * shortest-arc rotation.
 */
#include "Runtime/Animation/kintra/LimbSolvers.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/kintra/SkeletonDoF.h"

namespace kintra
{
    namespace
    {
        // Clears the w lane so that it cannot leak into four-lane operations such as normalize.
        float4 Vector3(const float4& v) { return float4(v.x, v.y, v.z, 0.0f); }

        float Length3(const float4& v)
        {
            const float square = dot3(v, v);
            return square == 0.0f ? 0.0f : std::sqrt(square);
        }

        // +1, or -1 when the four-lane dot product of a and b is negative.
        float HemisphereSign(const float4& a, const float4& b) { return dot(a, b) < 0.0f ? -1.0f : 1.0f; }

        float4 Lerp(const float4& a, const float4& b, float t) { return a + t * (b - a); }
    }

    // The sum in w gives a multiple of the half-angle quaternion, so no trigonometry is needed.
    // From (1,0,0) to (0,1,0) with scale 1 it is (0,0,1,1), which normalises to a quarter turn
    // about z.
    float4 ShortestArc(const float4& from, const float4& to, float dotProduct, float scale)
    {
        const float4 axis = cross(from, to);
        const float4 q(axis.x, axis.y, axis.z, dotProduct + scale);
        if (dot(q, q) > 0.0f)
            return normalize(q);
        if (dot3(from, from) == 0.0f || dot3(to, to) == 0.0f)
            return quatIdentity();
        // Opposite directions: any perpendicular axis turns one onto the other.
        float4 perpendicular = cross(from, float4(1.0f, 0.0f, 0.0f, 0.0f));
        // When from lies along x the first cross product vanishes, so y is used instead. Comparing
        // with from's own squared length makes the test independent of scale.
        if (dot3(perpendicular, perpendicular) < 1e-12f * dot3(from, from))
            perpendicular = cross(from, float4(0.0f, 1.0f, 0.0f, 0.0f));
        // With w at zero, a unit axis is itself the quaternion of a half turn.
        return normalize(perpendicular);
    }

namespace skeleton
{
    void SkeletonAlign(const Skeleton* skeleton, const float4& reference, float4& rotation, int32_t index)
    {
        const int32_t axesId = skeleton->m_Node[index].m_AxesId;
        if (axesId == -1)
            return;
        const float4 post = skeleton->m_AxesArray[axesId].m_PostQ;
        const float4 xAxis(1.0f, 0.0f, 0.0f, 0.0f);
        const float4 u = quatRotate(quatMul(rotation, post), xAxis);
        const float4 v = quatRotate(quatMul(reference, post), xAxis);
        // The arc is applied on the left, in the frame both rotations share, so rotation and
        // reference must be relative to the same parent.
        const float4 f = ShortestArc(u, v, dot3(u, v), Length3(u) * Length3(v));
        rotation = normalize(quatMul(f, rotation));
    }

    void Skeleton2BoneStretch(int32_t a, int32_t b, int32_t c, const float4& target, const float4& stretch,
        SkeletonPose* local, const SkeletonPose* global)
    {
        const float4 pa = global->m_X[a].t;
        const float4 pb = global->m_X[b].t;
        const float4 pc = global->m_X[c].t;
        const float upper = Length3(pb - pa);
        const float lower = Length3(pc - pb);
        const float distance = Length3(target - pa);
        const float ratio = distance * recip(upper + lower);
        const float p = stretch.x;
        const float start = 1.0f - p;
        // Written as a negation so that a ratio that is not a number also returns.
        if (!(ratio > start))
            return;
        // For p = 0.1 stretching starts at ratio 0.9. Ratio 1 gives x = 0.5 and a factor of 1.025;
        // from ratio 1.1 on, x stays at 1 and the factor at 1.1. Squaring x lets the stretch set
        // in without a jump in speed.
        const float x = std::clamp((ratio - start) / (2.0f * p), 0.0f, 1.0f);
        const float factor = 1.0f + p * (x * x);
        local->m_X[b].t = local->m_X[b].t * factor;
        local->m_X[c].t = local->m_X[c].t * factor;
    }

    void Skeleton2BoneIK(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const float4& target, float weight,
        SkeletonPose* local, SkeletonPose* global)
    {
        xform* l = local->m_X.Get();
        xform* g = global->m_X.Get();
        const float4 qa0 = l[a].q;
        const float4 qb0 = l[b].q;
        // The chain updates below write whole local xforms; the translations and scales must stay.
        const xform keptA = l[a];
        const xform keptB = l[b];

        float4 dof;
        SkeletonGetDoF(dof, skeleton, local, b);
        // B keeps no twist or y rotation, and its z value is cut to nine tenths; the bend is then
        // solved from this pose, so the globals of B and C must be recomputed first.
        SkeletonSetDoF(skeleton, local, dof * float4(1.0f, 0.0f, 0.9f, 0.0f), b);
        SkeletonPoseComputeGlobalNode(skeleton, local, global, c, b);

        const float4 pa = g[a].t;
        const float4 pb = g[b].t;
        const float4 pc = g[c].t;
        const float upper = Length3(pb - pa);
        const float lower = Length3(pc - pb);
        const float reach = Length3(pc - pa);
        const float wanted = Length3(target - pa);
        const float half = 0.5f * recip(upper * lower);
        const float sides = upper * upper + lower * lower;
        // Cosine of the inner angle at B. With both segments 1 long, a straight chain gives -1 and
        // a wanted distance of 1.414 gives about 0, so delta is a quarter turn.
        const float currentCos = std::clamp((sides - reach * reach) * half, -1.0f, 1.0f);
        // The clamp turns a target out of reach into a straight chain rather than an invalid arc
        // cosine.
        const float wantedCos = std::clamp((sides - wanted * wanted) * half, -1.0f, 1.0f);
        float delta = std::acos(currentCos) - std::acos(wantedCos);

        float4 normal = cross(pb - pa, pc - pb);
        if (dot3(normal, normal) == 0.0f)
        {
            // A straight chain has no bend plane: B bends about its joint's z axis, the axis its
            // DoF bend, or not at all without axes. Its angle is exactly a half turn (or none when
            // folded), which the cosine from the lengths only approximates.
            delta = (dot3(pb - pa, pc - pb) > 0.0f ? 3.14159265f : 0.0f) - std::acos(wantedCos);
            const int32_t axesId = skeleton->m_Node[b].m_AxesId;
            if (axesId != -1)
                normal = quatRotate(quatMul(g[b].q, skeleton->m_AxesArray[axesId].m_PostQ),
                    float4(0.0f, 0.0f, 1.0f, 0.0f));
        }
        if (dot3(normal, normal) > 0.0f)
        {
            normal = normalize(Vector3(normal));
            const float s = std::sin(0.5f * delta);
            const float4 bend(normal.x * s, normal.y * s, normal.z * s, std::cos(0.5f * delta));
            g[b].q = normalize(quatMul(bend, g[b].q));
            SkeletonPoseComputeLocalNode(skeleton, global, local, b, b);
        }
        const float4 qb = l[b].q;
        l[b] = keptB;
        // q and -q are the same rotation, so the sign is matched first to make the blend take the
        // short way. Weight 0 gives back the original rotation.
        l[b].q = normalize(Lerp(qb0, HemisphereSign(qb0, qb) * qb, weight));
        SkeletonPoseComputeGlobalNode(skeleton, local, global, c, b);

        const float4 u = Vector3(g[c].t - pa);
        const float4 v = Vector3(target - pa);
        const float4 aim = ShortestArc(u, v, dot3(u, v), std::sqrt(dot3(u, u) * dot3(v, v)));
        g[a].q = normalize(quatMul(aim, g[a].q));
        SkeletonPoseComputeLocalNode(skeleton, global, local, a, a);
        const float4 qa = l[a].q;
        l[a] = keptA;
        const float rest = 1.0f - weight;
        // A weight of 0.5 leaves 0.0625 of A's original rotation. A's global rotation keeps the
        // full aim whatever the weight.
        const float k = (rest * rest) * (rest * rest);
        l[a].q = normalize(Lerp(qa, HemisphereSign(qa0, qa) * qa0, k));
    }
}
}
