/*
 * Answers point, segment and 3D ray queries against the Box2D world. Box2D hands candidate
 * fixtures to a callback object, which filters them through Accept and folds several fixtures of
 * one collider into one result. The segment query first runs the point query for the colliders
 * holding its start. The 3D ray query runs the segment query on its XY projection, then tests each
 * hit again at the collider's own depth. Without a world, or with a non-finite position, nothing
 * is found.
 */
#include "Runtime/Physics2D/Physics2DQueries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Transform/Transform.h"
#include "box2d/b2_body.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_world.h"

namespace
{
    constexpr float kSegmentLengthSquared = 1.4210855e-14f;

    bool Finite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
    bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    float Depth(const Collider2D& collider) { return collider.GetGameObject().GetTransformPtr()->GetPosition().z; }

    struct DepthRange
    {
        float minimum;
        float maximum;
    };

    // Puts the bounds in order, since a 3D ray running towards smaller z passes them backwards: 5
    // and -3 become -3 and 5. Swapping equal bounds changes nothing, and they still match a
    // collider at exactly that depth.
    DepthRange NormalizeRange(float minimum, float maximum)
    {
        if (minimum == -INFINITY)
            minimum = -FLT_MAX;
        if (maximum == INFINITY)
            maximum = FLT_MAX;
        if (!(minimum < maximum))
            std::swap(minimum, maximum);
        return DepthRange{ minimum, maximum };
    }

    // The collider of an accepted fixture, else null.
    Collider2D* Accept(b2Fixture& fixture, int layerMask, const DepthRange& range)
    {
        // A sensor passes when there is no settings object; only an existing one with
        // m_RaycastsHitTriggers off hides it. Point queries obey the switch too, as both callbacks
        // filter here.
        if (fixture.IsSensor())
        {
            const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
            if (settings != nullptr && !settings->m_RaycastsHitTriggers)
                return nullptr;
        }
        Collider2D* collider = reinterpret_cast<Collider2D*>(fixture.GetUserData().pointer);
        if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
            return nullptr;
        const uint32_t layer = collider->GetGameObject().GetLayer();
        // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
        // Layer 8 needs bit 0x100 of the mask.
        if (layer >= 32 || (uint32_t(layerMask) & (1u << layer)) == 0)
            return nullptr;
        const float depth = Depth(*collider);
        if (depth < range.minimum || depth > range.maximum)
            return nullptr;
        return collider;
    }

    class Raycast2DQuery : public b2RayCastCallback
    {
    public:
        Raycast2DQuery(int layerMask, const DepthRange& range, const Vector2f& start,
            dynamic_array<RaycastHit2D>& results)
            : m_LayerMask(layerMask), m_Range(range), m_Start(start), m_Results(results)
        {
        }
        // Returning -1 tells Box2D to ignore the fixture, returning 1 to go on with the full
        // segment. Neither shortens the ray, so farther colliders are still reported.
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
        {
            Collider2D* collider = Accept(*fixture, m_LayerMask, m_Range);
            if (collider == nullptr)
                return -1;
            const float dx = point.x - m_Start.x, dy = point.y - m_Start.y;
            const Vector2f at(point.x, point.y);
            const RaycastHit2D hit{ at, at, Vector2f(normal.x, normal.y),
                fraction > 0 ? std::sqrt(dx * dx + dy * dy) : 0.0f, fraction, collider };
            // Box2D reports fixtures in no particular order, so a collider's far fixture may come
            // first: fractions 0.6 then 0.3 leave the hit at 0.3. Colliders entered beforehand at
            // fraction 0 are not replaced, as no hit has a smaller fraction.
            for (RaycastHit2D& known : m_Results)
                if (known.collider == collider)
                {
                    if (fraction < known.fraction)
                        known = hit;
                    return 1;
                }
            m_Results.push_back(hit);
            return 1;
        }

    private:
        int m_LayerMask;
        DepthRange m_Range;
        Vector2f m_Start;
        dynamic_array<RaycastHit2D>& m_Results;
    };

    class OverlapPointQuery2D : public b2QueryCallback
    {
    public:
        OverlapPointQuery2D(const Vector2f& point, int layerMask, const DepthRange& range,
            dynamic_array<Collider2D*>& results)
            : m_Point(point), m_LayerMask(layerMask), m_Range(range), m_Results(results)
        {
        }
        bool ReportFixture(b2Fixture* fixture) override
        {
            Collider2D* collider = Accept(*fixture, m_LayerMask, m_Range);
            if (collider == nullptr || std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
                return true;
            // The tree query matches bounding boxes, which Box2D keeps larger than the shapes, so
            // this exact test decides.
            if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(m_Point.x, m_Point.y)))
                m_Results.push_back(collider);
            return true;
        }

    private:
        Vector2f m_Point;
        int m_LayerMask;
        DepthRange m_Range;
        dynamic_array<Collider2D*>& m_Results;
    };
}

int Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minimumDepth, float maximumDepth,
    dynamic_array<Collider2D*>& results) const
{
    results.clear();
    b2World* world = GetPhysics2DWorld();
    // The shapes' point tests take a NaN point for inside.
    if (world == nullptr || !Finite(point))
        return 0;
    OverlapPointQuery2D query(point, layerMask, NormalizeRange(minimumDepth, maximumDepth), results);
    b2AABB box;
    box.lowerBound = box.upperBound = b2Vec2(point.x, point.y);
    world->QueryAABB(&query, box);
    std::sort(results.begin(), results.end(),
        [](const Collider2D* a, const Collider2D* b) { return Depth(*a) < Depth(*b); });
    return int(results.size());
}

Collider2D* Physics2DManager::OverlapPoint(const Vector2f& point, int layerMask, float minimumDepth,
    float maximumDepth) const
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    OverlapPointAll(point, layerMask, minimumDepth, maximumDepth, colliders);
    return colliders.empty() ? nullptr : colliders[0];
}

// Hits already in the list take part in the matching by collider and in the sort, so a caller
// wanting this segment's hits alone passes an empty list, as GetRayIntersection does.
int Physics2DManager::Raycast(const Vector2f& start, const Vector2f& end, int layerMask, float minimumDepth,
    float maximumDepth, dynamic_array<RaycastHit2D>& results) const
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || !Finite(start) || !Finite(end))
        return 0;
    // The start needs its own test because a Box2D ray cast does not report a circle or polygon
    // that the ray begins in.
    dynamic_array<Collider2D*> atStart(kMemTempAlloc);
    OverlapPointAll(start, layerMask, minimumDepth, maximumDepth, atStart);
    // Taken from end to start, so the normal given to a collider holding the start faces back
    // along the segment: from (0, 0) to (10, 0) it is (-1, 0).
    const float dx = start.x - end.x, dy = start.y - end.y;
    const float lengthSquared = dx * dx + dy * dy;
    Vector2f normal(0, 0);
    if (lengthSquared > kSegmentLengthSquared)
    {
        const float length = std::sqrt(lengthSquared);
        normal = Vector2f(dx / length, dy / length);
    }
    for (Collider2D* collider : atStart)
        results.push_back(RaycastHit2D{ start, start, normal, 0, 0, collider });
    if (lengthSquared > kSegmentLengthSquared)
    {
        Raycast2DQuery query(layerMask, NormalizeRange(minimumDepth, maximumDepth), start, results);
        world->RayCast(&query, b2Vec2(start.x, start.y), b2Vec2(end.x, end.y));
    }
    std::sort(results.begin(), results.end(),
        [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    return int(results.size());
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
    int layerMask, dynamic_array<RaycastHit2D>& results) const
{
    results.clear();
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance))
        return 0;
    const float magnitude = Magnitude(direction);
    const Vector3f d = magnitude > 0 ? direction / magnitude : Vector3f(0, 0, 0);
    const bool infinite = distance == INFINITY;
    const float length = infinite ? 100000.0f : distance;
    // Turns a distance along the ray into a fraction of a finite length: distance 20 makes 0.05,
    // so a plane met at 10 gets 0.5. An infinite ray, cut at 100000 units, keeps the plain
    // distance. Distance 0 gives infinity, but the call then returns before scale is used.
    const float scale = infinite ? 1.0f : 1.0f / distance;
    const Vector3f end = origin + d * length;
    // Without a change in z the ray runs parallel to the colliders' planes and crosses none. A
    // zero direction ends here too, as end then equals origin.
    if (std::fabs(origin.z - end.z) < 1e-6f)
        return 0;

    dynamic_array<RaycastHit2D> segment(kMemTempAlloc);
    // Finds the candidates in XY, with the z travelled as depth range, so colliders behind the
    // origin or past the end drop out. A ray straight along z shrinks to a point and leaves just
    // the colliders holding the start.
    Raycast(Vector2f(origin.x, origin.y), Vector2f(end.x, end.y), layerMask, origin.z, end.z, segment);
    const bool forward = end.z > origin.z;
    // Raycast ordered the hits by XY fraction; depth in the direction of travel is the order in
    // which the ray meets the planes.
    std::sort(segment.begin(), segment.end(), [forward](const RaycastHit2D& a, const RaycastHit2D& b) {
        return forward ? Depth(*a.collider) < Depth(*b.collider) : Depth(*a.collider) > Depth(*b.collider);
    });
    const Ray ray{ origin, d };
    for (RaycastHit2D hit : segment)
    {
        // The plane z = depth.
        const Plane plane{ Vector3f(0, 0, -1), Depth(*hit.collider) };
        float entry = 0;
        if (!IntersectRayPlane(ray, plane, entry))
            continue;
        // The XY path may cross the outline while the ray is at another depth, so the point where
        // it meets the collider's plane must itself lie inside.
        const Vector2f p(origin.x + d.x * entry, origin.y + d.y * entry);
        if (!hit.collider->OverlapPoint(p))
            continue;
        hit.point = p;
        hit.distance = hit.fraction = entry * scale;
        results.push_back(hit);
    }
    return int(results.size());
}

int Physics2DManager::GetRayIntersectionNonAlloc(const Vector3f& origin, const Vector3f& direction,
    float distance, int layerMask, RaycastHit2D* hits, int length) const
{
    if (length <= 0 || hits == nullptr)
        return 0;
    dynamic_array<RaycastHit2D> results(kMemTempAlloc);
    const int count = std::min(GetRayIntersection(origin, direction, distance, layerMask, results), length);
    std::copy(results.begin(), results.begin() + count, hits);
    return count;
}
