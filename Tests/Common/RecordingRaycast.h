#pragma once
// A ray-cast module that records every query and answers with a hit while told to, installed for a test's
// scope (the previous module back afterwards).

#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"

namespace NerraTest
{
    struct RaycastQuery
    {
        Ray ray;
        float length;
        int layerMask;
    };

    class RecordingRaycast : public IRaycast
    {
    public:
        RecordingRaycast() : m_Previous(GetIRaycast()) { SetIRaycast(this); }
        ~RecordingRaycast() override { SetIRaycast(m_Previous); }
        RecordingRaycast(const RecordingRaycast&) = delete;
        RecordingRaycast& operator=(const RecordingRaycast&) = delete;

        int BatchIntersect(const BatchedRaycast*, int, BatchedRaycastResult*, int, bool) override { return 0; }
        bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& outHit) override
        {
            queries.push_back({ ray, maxDistance, layerMask });
            if (hit)
                outHit.point = ray.origin + ray.direction * (maxDistance * 0.5f);
            return hit;
        }

        std::vector<RaycastQuery> queries;
        bool hit = false;

    private:
        IRaycast* m_Previous;
    };
}
