/*
 * Construction puts the recorder in the slot behind GetIRaycast and destruction restores what was
 * there, so nested recorders must end in reverse order. Both query methods log their arguments
 * before they decide on an answer, so misses are logged too. A test steers the answers through the
 * public hit and batchPlane members and may change them between queries.
 */
#pragma once
// A ray-cast module that records every query and answers with a hit while told to, installed for a test's
// scope (the previous module back afterwards). Batches of segments are recorded too, and hit batchPlane
// where a segment crosses it from its front, with collider words 1 and 2.

#include <cmath>
#include <optional>
#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"

namespace NerraTest
{
    struct RaycastQuery
    {
        Ray ray;
        float length;
        int layerMask;
    };

    struct RaycastBatch
    {
        std::vector<BatchedRaycast> segments;
        int layerMask;
        bool staticOnly;
    };

    class RecordingRaycast : public IRaycast
    {
    public:
        RecordingRaycast() : m_Previous(GetIRaycast()) { SetIRaycast(this); }
        ~RecordingRaycast() override { SetIRaycast(m_Previous); }
        RecordingRaycast(const RecordingRaycast&) = delete;
        RecordingRaycast& operator=(const RecordingRaycast&) = delete;

        int BatchIntersect(const BatchedRaycast* segments, int segmentCount, BatchedRaycastResult* outResults,
            int layerMask, bool staticOnly) override
        {
            // Copies the segments, so the log stays readable after the caller's array is gone.
            batches.push_back({ std::vector<BatchedRaycast>(segments, segments + segmentCount), layerMask, staticOnly });
            if (!batchPlane)
                return 0;
            int count = 0;
            for (int i = 0; i < segmentCount; ++i)
            {
                const Vector3f start(segments[i].start[0], segments[i].start[1], segments[i].start[2]);
                const Vector3f end(segments[i].end[0], segments[i].end[1], segments[i].end[2]);
                const float a = batchPlane->GetDistanceToPoint(start), b = batchPlane->GetDistanceToPoint(end);
                // A start on the plane counts, an end on it does not. Passing this test makes a -
                // b greater than zero, so the division below is defined: a = 2 and b = -1 put the
                // point 2/3 along the segment.
                if (!(a >= 0.0f && b < 0.0f))
                    continue;
                // Hits are packed without gaps, so index ties each to its segment: if segments 0
                // and 2 hit, outResults[1].index is 2.
                BatchedRaycastResult& result = outResults[count++];
                result.index = i;
                result.hit.point = start + (end - start) * (a / (a - b));
                result.hit.normal = batchPlane->normal;
                result.hit.colliderInstanceID = 1;
                result.hit.bodyInstanceID = 2;
            }
            return count;
        }
        bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& outHit) override
        {
            queries.push_back({ ray, maxDistance, layerMask });
            // Only the point is written; a miss leaves outHit untouched.
            if (hit)
                outHit.point = ray.origin + ray.direction * (maxDistance * 0.5f);
            return hit;
        }

        std::vector<RaycastQuery> queries;
        bool hit = false;
        std::vector<RaycastBatch> batches;
        std::optional<Plane> batchPlane;

    private:
        IRaycast* m_Previous;
    };
}
