/*
 * Thins out a closed outline while it keeps covering the solid pixels. SimplifySpriteOutline
 * copies the prepared points and then repeats one pass: bring the normals and costs of the points
 * listed in recompute up to date, then remove the cheapest point that can go, which in turn lists
 * the points for the next pass. A cost of -1 takes a point out of the choice, whether the geometry
 * or a crossing test set it. Neighbour indices wrap round modulo the point count because the
 * outline is closed. Costs are twice an area throughout, so they can be compared without halving.
 */
#include "Runtime/Sprites/SpriteOutlineSimplification.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace
{
    // Below this, the coefficients of the quadratic in ReflexCost and the cross product of two
    // segments count as zero.
    constexpr float kEpsilon = 0.00001f;
    // With at least five points, a removed point, its two neighbours and the two beyond them are
    // all different, which the reflex case relies on.
    constexpr int kMinimumTarget = 5;

    // Floats as integers that keep their order, for distances in units in the last place.
    int64_t OrderedBits(float value)
    {
        const int32_t bits = std::bit_cast<int32_t>(value);
        // The bits of negative floats count up as the value goes down, so the subtraction turns
        // them round: -0.0 gives 0, the same as +0.0, and the negative float closest to zero gives
        // -1. The 64-bit result keeps differences between two values from overflowing.
        return bits < 0 ? int64_t(INT32_MIN) - int64_t(bits) : int64_t(bits);
    }

    bool WithinUlps(float a, float b, int64_t ulps) { return std::llabs(OrderedBits(a) - OrderedBits(b)) <= ulps; }

    Vector2f At(const SpriteOutlinePoint& point) { return Vector2f(point.x, point.y); }

    bool SegmentsCross(const Vector2f& u, const Vector2f& v, const Vector2f& s, const Vector2f& t);

    // The segment against every edge of the outline but the run of skipCount edges that ends at
    // points firstEnd, firstEnd + 1, ... (an edge ends at its second point).
    bool CrossesOtherEdges(const SpriteOutlinePoint* points, size_t count, const Vector2f& u, const Vector2f& v,
                           size_t firstEnd, size_t skipCount)
    {
        // Running to count with a modulo includes the closing edge from the last point back to the
        // first.
        for (size_t i = 1; i <= count; ++i)
        {
            const size_t end = i % count;
            // The distance from firstEnd is taken round the outline, so the skipped run may wrap:
            // with 10 points, firstEnd 9 and skipCount 4, the edges ending at 9, 0, 1 and 2 are
            // skipped.
            if ((end + count - firstEnd) % count < skipCount)
                continue;
            if (SegmentsCross(u, v, At(points[i - 1]), At(points[end])))
                return true;
        }
        return false;
    }

    // The cost of removing a reflex point p between a and b (a2 and b2 one further out): the area added
    // by moving a and b along their normals until p lies on the line between them. -1 when that cannot
    // be done.
    float ReflexCost(const SpriteOutlinePoint& a2, const SpriteOutlinePoint& a, const SpriteOutlinePoint& p,
                     const SpriteOutlinePoint& b, const SpriteOutlinePoint& b2, float& move)
    {
        move = 0.0f;
        const float dot = a.nx * b.nx + a.ny * b.ny;
        // Ten units in the last place are about a millionth near 1 but next to nothing near 0, so
        // parallel normals are rejected with a little slack and perpendicular ones practically
        // only when exact.
        if (dot < 0.0f || WithinUlps(dot, 0.0f, 10) || WithinUlps(dot, 1.0f, 10))
            return -1.0f;
        // p is on the line through the moved a and b when the cross product of that line with p
        // minus the moved a is zero. Multiplied out this is qa * m^2 - qb * m + qc = 0; the minus
        // is why the roots start with +qb.
        const float qa = a.ny * b.nx - a.nx * b.ny;
        const float qb = a.ny * (a.x - b.x) - a.nx * (a.y - b.y) + (b.nx - a.nx) * (p.y - a.y) -
            (b.ny - a.ny) * (p.x - a.x);
        const float qc = (a.x - b.x) * (p.y - a.y) - (a.y - b.y) * (p.x - a.x);
        float m;
        if (std::fabs(qa) >= kEpsilon)
        {
            // Example: a (-2, 0) with normal (-0.6, -0.8), b (2, 0) with normal (0.6, -0.8) and p
            // (0, -1) give qa -0.96, qb 2 and qc 4. The roots are 1.25 and -3.33, so both
            // neighbours move by 1.25 and end up at y = -1, level with p.
            const float discriminant = qb * qb - 4.0f * qa * qc;
            if (discriminant < 0.0f)
                return -1.0f;
            const float root = std::sqrt(discriminant);
            const float r1 = (qb - root) / (2.0f * qa), r2 = (qb + root) / (2.0f * qa);
            const float lower = std::min(r1, r2), upper = std::max(r1, r2);
            // Two positive roots give the shorter move; otherwise only the larger root can still
            // be positive.
            m = lower > 0.0f && upper > 0.0f ? lower : upper;
        }
        else
        {
            // Without the square term the equation is linear; if qb vanishes too, no single move
            // solves it.
            if (std::fabs(qb) <= kEpsilon)
                return -1.0f;
            m = qc / qb;
        }
        // Written as a negation so that NaN is rejected along with negative moves.
        if (!(m >= 0.0f))
            return -1.0f;
        move = m;
        const float ax = a.x + m * a.nx, ay = a.y + m * a.ny;
        const float bx = b.x + m * b.nx, by = b.y + m * b.ny;
        // The four triangles between the old and the new outline: a2, moved a, a; then moved a, p,
        // a; then p, moved b, b; then moved b, b2, b. Each term is a cross product, twice the
        // signed area, the same unit as the cost of a convex point.
        const float t1 = (ax - a2.x) * (a.y - a2.y) - (a2.x - a.x) * (a2.y - ay);
        const float t2 = (p.x - ax) * (a.y - ay) - (ax - a.x) * (ay - p.y);
        const float t3 = (b.y - p.y) * (bx - p.x) - (p.x - b.x) * (p.y - by);
        const float t4 = (b.y - by) * (b2.x - bx) - (bx - b.x) * (by - b2.y);
        return t1 + t2 + t3 + t4;
    }

    void UpdateNormal(dynamic_array<SpriteOutlinePoint>& points, size_t i)
    {
        const Vector2f normal = ComputeSpriteOutlineNormal(points.data(), points.size(), i);
        points[i].nx = normal.x;
        points[i].ny = normal.y;
    }

    // Recomputes the marked points: every normal first, as costs read the neighbours' normals, then
    // convexity and cost.
    void RecomputeCosts(SpriteOutline& outline, SpriteOutlineCostUpdate update)
    {
        dynamic_array<SpriteOutlinePoint>& points = outline.points;
        if (update == SpriteOutlineCostUpdate::kEveryPoint)
        {
            for (size_t i = 0; i < points.size(); ++i)
                UpdateNormal(points, i);
            for (size_t i = 0; i < points.size(); ++i)
                UpdateSpriteOutlinePointCost(points, i);
            return;
        }
        for (int i : outline.recompute)
            UpdateNormal(points, size_t(i));
        // A point may be listed twice. That does no harm, as the cost is set afresh and never
        // added to, and accumulated is left alone.
        for (int i : outline.recompute)
            UpdateSpriteOutlinePointCost(points, size_t(i));
    }

    // Removes the cheapest point that can go without the outline crossing itself; false when none can.
    bool RemoveCheapestPoint(SpriteOutline& outline)
    {
        dynamic_array<SpriteOutlinePoint>& points = outline.points;
        dynamic_array<int>& marked = outline.recompute;
        const size_t n = points.size();
        // Each failed attempt sets one more cost to -1, so n attempts are enough to run out of
        // candidates.
        for (size_t attempt = 0; attempt < n; ++attempt)
        {
            size_t candidate = n;
            float cheapest = 0.0f;
            for (size_t i = 0; i < n; ++i)
            {
                if (!(points[i].cost >= 0.0f))
                    continue;
                // The costs inherited from removed neighbours spread the removals round the
                // outline instead of wearing down one stretch: a point with cost 2 and accumulated
                // 3 ranks behind an untouched one with cost 4.
                const float value = points[i].cost + points[i].accumulated;
                // The strict comparison lets the lowest index win a tie, which keeps the result
                // repeatable.
                if (candidate == n || value < cheapest)
                {
                    candidate = i;
                    cheapest = value;
                }
            }
            if (candidate == n)
                return false;

            const size_t ia2 = (candidate + n - 2) % n, ia = (candidate + n - 1) % n;
            const size_t ib = (candidate + 1) % n, ib2 = (candidate + 2) % n;
            SpriteOutlinePoint& p = points[candidate];
            if (p.convex == 1)
            {
                if (SegmentCrossesSpriteOutline(points.data(), n, At(points[ia]), At(points[ib])))
                {
                    // With kMarkedPoints the point stays out of the choice until a later removal
                    // next to it lists it for recomputing.
                    p.cost = -1.0f;
                    continue;
                }
                // Only the point's own cost is passed on, not what it had accumulated itself.
                points[ia].accumulated += p.cost;
                points[ib].accumulated += p.cost;
                // Both neighbours have a new neighbour: their normals, convexity and costs change.
                marked.push_back(int(ia));
                marked.push_back(int(candidate));
                marked.push_back(int(ib));
            }
            else
            {
                const SpriteOutlinePoint& a = points[ia];
                const SpriteOutlinePoint& b = points[ib];
                // Both new positions are worked out before anything is written, so a rejected
                // removal leaves the outline's shape as it was.
                const Vector2f movedA(a.x + p.move * a.nx, a.y + p.move * a.ny);
                const Vector2f movedB(b.x + p.move * b.nx, b.y + p.move * b.ny);
                // The three new edges against the edges that stay: the four they replace run from A2 to
                // B2, and the new one through P touches two of them by construction.
                if (CrossesOtherEdges(points.data(), n, At(points[ia2]), movedA, ia, 4) ||
                    CrossesOtherEdges(points.data(), n, movedA, movedB, ia, 4) ||
                    CrossesOtherEdges(points.data(), n, movedB, At(points[ib2]), ia, 4))
                {
                    p.cost = -1.0f;
                    continue;
                }
                points[ia].x = movedA.x;
                points[ia].y = movedA.y;
                points[ib].x = movedB.x;
                points[ib].y = movedB.y;
                points[ia].accumulated += p.cost;
                points[ib].accumulated += p.cost;
                // The inner two have moved and the outer two have a moved neighbour, so the costs
                // of all four are out of date.
                for (size_t index : {ia2, ia, ib, ib2})
                    marked.push_back(int(index));
            }
            points.erase(points.begin() + candidate);
            const int removed = int(candidate), remaining = int(points.size());
            // The marks were made with the old indices. With 10 points and point 0 removed, the
            // marks 9, 0, 1 become 8, 0, 0; with point 9 removed, 8, 9, 0 become 8, 0, 0. The
            // removed index thus comes to mean the point that followed it.
            for (int& index : marked)
            {
                if (index > removed)
                    --index;
                if (index >= remaining)
                    index = 0;
            }
            return true;
        }
        return false;
    }

    // One clipping line of a convex box: keeps the side where inside() holds.
    template<class Inside, class Intersect>
    void ClipAgainst(dynamic_array<SpriteOutlinePoint>& points, dynamic_array<SpriteOutlinePoint>& scratch,
                     Inside inside, Intersect intersect)
    {
        scratch.clear();
        const size_t n = points.size();
        // One step of Sutherland-Hodgman clipping, starting with the closing edge. An edge that
        // enters adds the intersection and then t, one that leaves adds only the intersection, and
        // one wholly outside adds nothing.
        for (size_t i = 0; i < n; ++i)
        {
            const SpriteOutlinePoint& s = points[(i + n - 1) % n];
            const SpriteOutlinePoint& t = points[i];
            const bool sIn = inside(s), tIn = inside(t);
            if (tIn)
            {
                if (!sIn)
                    scratch.push_back(intersect(s, t));
                scratch.push_back(t);
            }
            else if (sIn)
                scratch.push_back(intersect(s, t));
        }
        points.swap(scratch);
    }

    // Used only for an edge with one end on each side of the line, so the x values differ and the
    // slope is finite. The new point has zero normal and cost, which nothing reads before the next
    // simplification starts again from the prepared points.
    SpriteOutlinePoint OnVertical(const SpriteOutlinePoint& s, const SpriteOutlinePoint& t, float x)
    {
        SpriteOutlinePoint point{};
        const float slope = (t.y - s.y) / (t.x - s.x);
        point.x = x;
        point.y = s.y + slope * (x - s.x);
        return point;
    }

    SpriteOutlinePoint OnHorizontal(const SpriteOutlinePoint& s, const SpriteOutlinePoint& t, float y)
    {
        SpriteOutlinePoint point{};
        point.x = t.x == s.x ? s.x : s.x + (t.x - s.x) / (t.y - s.y) * (y - s.y);
        point.y = y;
        return point;
    }
}

void UpdateSpriteOutlinePointCost(dynamic_array<SpriteOutlinePoint>& points, size_t i)
{
    const size_t n = points.size();
    SpriteOutlinePoint& p = points[i];
    const SpriteOutlinePoint& a = points[(i + n - 1) % n];
    const SpriteOutlinePoint& b = points[(i + 1) % n];
    const float s = (a.y - b.y) * (p.x - a.x) + (b.x - a.x) * (p.y - a.y);
    bool convex = s > 0.0f;
    // A point exactly on the line through its neighbours has no side, so the direction from a to b
    // decides: convex when b.y is above a.y, or, at equal y, when b.x is below a.x.
    if (s == 0.0f)
        convex = (a.y - b.y != 0.0f ? a.y - b.y : b.x - a.x) < 0.0f;
    p.convex = convex ? 1 : -1;
    if (convex)
    {
        // Twice the area of the triangle a, p, b, the same cross product as s: a (0, 0), b (4, 0)
        // and p (2, 1) give 4 for a triangle of area 2.
        const float c = (p.y - a.y) * (b.x - a.x) - (a.x - p.x) * (a.y - b.y);
        p.cost = c >= 0.0f ? c : -1.0f;
        p.move = 0.0f;
        return;
    }
    p.cost = ReflexCost(points[(i + n - 2) % n], a, p, b, points[(i + 2) % n], p.move);
}

float ComputeAutomaticOutlineTolerance(const std::vector<SpriteOutline>& outlines, float totalSignedArea)
{
    const float kAreaScale = std::bit_cast<float>(0x39D55555u);
    int64_t points = 0;
    // An outer outline of n points counts as n - 2, the number of triangles it splits into; a hole
    // counts as 2 whatever its number of points.
    for (const SpriteOutline& outline : outlines)
        points += outline.kind == SpriteOutline::kOuter ? int64_t(outline.points.size()) - 2 : 2;
    if (points <= 0)
        return 1.0f;
    // The more area per counted point, the lower the tolerance: an area of 10000 with one outer
    // outline of 12 points gives 1 - 4.069 / 10, about 0.593.
    const float tolerance = 1.0f - (kAreaScale * totalSignedArea) / float(points);
    return tolerance > 0.0f ? std::min(tolerance, 1.0f) : 0.0f;
}

namespace
{
    // Segment u-v against the edge s-t; edges sharing an end point or (nearly) parallel do not cross.
    bool SegmentsCross(const Vector2f& u, const Vector2f& v, const Vector2f& s, const Vector2f& t)
    {
        // Neighbouring edges meet at a common point, which must not count as a crossing. The
        // comparison is of exact coordinates, so end points have to be copied, not recomputed.
        if (s == u || t == v || s == v || t == u)
            return false;
        const double den = (double(v.x) - u.x) * (double(t.y) - s.y) - (double(v.y) - u.y) * (double(t.x) - s.x);
        if (std::fabs(den) < double(kEpsilon))
            return false;
        // The positions of the intersection along u-v and along s-t, 0 to 1 within each segment.
        // Both ends are included, so merely touching an edge counts as crossing it. (0, 0)-(2, 2)
        // against (0, 2)-(2, 0) gives den -8 and 0.5 for both.
        const double along = ((double(u.y) - s.y) * (double(t.x) - s.x) - (double(u.x) - s.x) * (double(t.y) - s.y)) / den;
        const double edge = ((double(v.x) - u.x) * (double(u.y) - s.y) - (double(v.y) - u.y) * (double(u.x) - s.x)) / den;
        return along >= 0.0 && along <= 1.0 && edge >= 0.0 && edge <= 1.0;
    }
}

bool SegmentCrossesSpriteOutline(const SpriteOutlinePoint* points, size_t count, const Vector2f& u, const Vector2f& v)
{
    for (size_t i = 1; i <= count; ++i)
        if (SegmentsCross(u, v, At(points[i - 1]), At(points[i % count])))
            return true;
    return false;
}

void ClipSpriteOutlineToBox(SpriteOutline& outline)
{
    dynamic_array<SpriteOutlinePoint> scratch(kMemTempAlloc);
    const float minX = outline.minX, maxX = outline.maxX, minY = outline.minY, maxY = outline.maxY;
    dynamic_array<SpriteOutlinePoint>& points = outline.points;
    ClipAgainst(points, scratch, [minX](const SpriteOutlinePoint& p) { return p.x >= minX; },
                [minX](const SpriteOutlinePoint& s, const SpriteOutlinePoint& t) { return OnVertical(s, t, minX); });
    ClipAgainst(points, scratch, [maxX](const SpriteOutlinePoint& p) { return p.x <= maxX; },
                [maxX](const SpriteOutlinePoint& s, const SpriteOutlinePoint& t) { return OnVertical(s, t, maxX); });
    ClipAgainst(points, scratch, [minY](const SpriteOutlinePoint& p) { return p.y >= minY; },
                [minY](const SpriteOutlinePoint& s, const SpriteOutlinePoint& t) { return OnHorizontal(s, t, minY); });
    ClipAgainst(points, scratch, [maxY](const SpriteOutlinePoint& p) { return p.y <= maxY; },
                [maxY](const SpriteOutlinePoint& s, const SpriteOutlinePoint& t) { return OnHorizontal(s, t, maxY); });
}

void SimplifySpriteOutline(SpriteOutline& outline, float tolerance, int mode, SpriteOutlineCostUpdate update)
{
    // Starting from the prepared points makes the result independent of earlier calls, so several
    // tolerances can be tried on one outline.
    outline.points.assign(outline.prepared.begin(), outline.prepared.end());
    outline.recompute.clear();
    const size_t n = outline.points.size();
    const float t = tolerance > 0.0f ? std::min(tolerance, 1.0f) : 0.0f;
    int target = int(float(n) * (1.0f - t));
    if (mode != 1)
        return;
    if (n >= size_t(kMinimumTarget))
    {
        target = std::max(target, kMinimumTarget);
        // The first pass has to cover the whole outline; later passes only follow up the last
        // removal.
        for (size_t i = 0; i < n; ++i)
            outline.recompute.push_back(int(i));
        for (;;)
        {
            // Taken before the removal, so a pass that starts at the target still removes a point:
            // 10 points with tolerance 0.5 have a target of 5 and end at 4, unless no point can go
            // earlier.
            const size_t countAtStart = outline.points.size();
            RecomputeCosts(outline, update);
            outline.recompute.clear();
            if (!RemoveCheapestPoint(outline))
                break;
            if (!(countAtStart > size_t(target)))
                break;
        }
        outline.recompute.clear();
    }
    // Neighbours moved outwards can leave the bounding box found during preparation. Outlines too
    // short to be simplified are clipped as well; holes are not.
    if (outline.kind == SpriteOutline::kOuter)
        ClipSpriteOutlineToBox(outline);
}
