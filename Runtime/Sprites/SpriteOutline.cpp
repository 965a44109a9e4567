#include "Runtime/Sprites/SpriteOutline.h"

#include "Runtime/Sprites/SpriteOutlineSimplification.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
    // Neighbour offsets in walking order.
    const int kNeighbourX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int kNeighbourY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

    // The neighbour index of a step, by the signs of its components; -1 for no step.
    int StepDirection(float dx, float dy)
    {
        const int sx = dx > 0.0f ? 1 : (dx < 0.0f ? -1 : 0);
        const int sy = dy > 0.0f ? 1 : (dy < 0.0f ? -1 : 0);
        for (int i = 0; i < 8; ++i)
            if (kNeighbourX[i] == sx && kNeighbourY[i] == sy)
                return i;
        return -1;
    }

    SpriteOutlinePoint MakePoint(float x, float y)
    {
        SpriteOutlinePoint point{};
        point.x = x;
        point.y = y;
        return point;
    }

    // The kept corner indices between corners a and b (cyclic), splitting where a point lies too far
    // from the line between them; b is appended last.
    void SplitBetweenCorners(const dynamic_array<SpriteOutlinePoint>& points, int a, int b,
                             dynamic_array<std::pair<int, int>>& stack, dynamic_array<int>& kept)
    {
        const int n = int(points.size());
        stack.clear();
        stack.push_back({a, b});
        while (!stack.empty())
        {
            const std::pair<int, int> range = stack.back();
            stack.pop_back();
            const int from = range.first, to = range.second;
            if (to != from && to != (from + 1) % n)
            {
                const SpriteOutlinePoint& pa = points[from];
                const float dx = points[to].x - pa.x, dy = points[to].y - pa.y;
                float best = -1.0f;
                int split = -1;
                for (int i = (from + 1) % n; i != to; i = (i + 1) % n)
                {
                    const float value = std::fabs(-dy * (points[i].x - pa.x) + dx * (points[i].y - pa.y));
                    if (value > best)
                    {
                        best = value;
                        split = i;
                    }
                }
                if (split >= 0 && best > std::max(std::fabs(dx), std::fabs(dy)) * 0.5f)
                {
                    stack.push_back({split, to});
                    stack.push_back({from, split});
                    continue;
                }
            }
            kept.push_back(to);
        }
    }

    float PointSegmentDistance(const Vector2f& p, const Vector2f& a, const Vector2f& b)
    {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float lengthSquared = dx * dx + dy * dy;
        float t = 0.0f;
        if (lengthSquared > 0.0f)
            t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0f, 1.0f);
        const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
        return std::sqrt(ex * ex + ey * ey);
    }

    constexpr float kCollinearDistance = 0.0001f;
    constexpr int kMaxExtrusion = 32;

    const char* const kUnreadableTexture = "Sprite outline generation failed - could not read texture pixel data. "
                                           "Did you forget to make the texture readable?";
}

void SpriteOutlineMask::Resize(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    bits.clear();
    bits.resize_initialized((size_t(width) * size_t(height) + 31) / 32, 0u);
    scanStart = 0;
}

void SpriteOutlineMask::Set(int x, int y)
{
    if (!Inside(x, y))
        return;
    const size_t i = size_t(x) + size_t(y) * size_t(width);
    bits[i >> 5] |= 1u << (i & 31);
}

void SpriteOutlineMask::Clear(int x, int y)
{
    if (!Inside(x, y))
        return;
    const size_t i = size_t(x) + size_t(y) * size_t(width);
    bits[i >> 5] &= ~(1u << (i & 31));
}

void SpriteOutlineMask::Toggle(int x, int y)
{
    if (!Inside(x, y))
        return;
    const size_t i = size_t(x) + size_t(y) * size_t(width);
    bits[i >> 5] ^= 1u << (i & 31);
}

bool SpriteOutlineMask::FindFirstSet(int& x, int& y)
{
    for (size_t word = scanStart >> 5; word < bits.size(); ++word)
    {
        uint32_t value = bits[word];
        if (word == scanStart >> 5)
            value &= ~0u << (scanStart & 31);
        if (value == 0)
            continue;
        const size_t index = word * 32 + size_t(std::countr_zero(value));
        scanStart = index;
        x = int(index % size_t(width));
        y = int(index / size_t(width));
        return true;
    }
    scanStart = bits.size() * 32;
    return false;
}

void BuildSpriteOutlineMask(const ColorRGBA32* pixels, int width, int height, unsigned alphaTolerance,
                            int extrusion, SpriteOutlineMask& mask)
{
    mask.Resize(width + 1, height + 1);
    if (width <= 0 || height <= 0)
        return;
    // City-block distance of every pixel to the nearest solid one, in two passes.
    const int far = width + height;
    dynamic_array<int> distance(kMemTempAlloc);
    distance.resize_uninitialized(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = size_t(x) + size_t(y) * size_t(width);
            int d = unsigned(pixels[i].a) > alphaTolerance ? 0 : far;
            if (d != 0)
            {
                if (y > 0)
                    d = std::min(d, distance[i - size_t(width)] + 1);
                if (x > 0)
                    d = std::min(d, distance[i - 1] + 1);
            }
            distance[i] = d;
        }
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x)
        {
            const size_t i = size_t(x) + size_t(y) * size_t(width);
            int d = distance[i];
            if (y < height - 1)
                d = std::min(d, distance[i + size_t(width)] + 1);
            if (x < width - 1)
                d = std::min(d, distance[i + 1] + 1);
            distance[i] = d;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (distance[size_t(x) + size_t(y) * size_t(width)] <= extrusion)
            {
                mask.Set(x, y);
                mask.Set(x + 1, y + 1);
                mask.Set(x, y + 1);
                mask.Set(x + 1, y);
            }
}

void FillTracedOutline(SpriteOutlineMask& mask, const SpriteOutlinePoint* points, size_t count)
{
    if (count == 0)
        return;
    const int x0 = int(points[0].x);
    int previousRow = int(points[count - 1].y);
    auto toggleSpan = [&mask, x0](int row, int c) {
        for (int x = std::min(c, x0); x < std::max(c, x0); ++x)
            mask.Toggle(x, row);
    };
    size_t i = 0;
    while (i < count)
    {
        const int row = int(points[i].y);
        int crossing = int(points[i].x);
        size_t next = i + 1;
        for (; next < count && int(points[next].y) == row; ++next)
        {
            const int step = int(points[next].x) - int(points[next - 1].x);
            if ((step > 0 && previousRow < row) || (step < 0 && previousRow > row))
                crossing = int(points[next].x);
        }
        toggleSpan(row, crossing);
        // A tip that touches the row and goes back is no crossing.
        if (next < count && previousRow != row && int(points[next].y) == previousRow)
            toggleSpan(row, crossing);
        previousRow = row;
        i = next;
    }
    for (size_t p = 0; p < count; ++p)
        mask.Clear(int(points[p].x), int(points[p].y));
}

bool TraceNextSpriteOutline(SpriteOutlineMask& working, const SpriteOutlineMask& reference, SpriteOutline& outline)
{
    int startX = 0, startY = 0;
    if (!working.FindFirstSet(startX, startY))
        return false;
    outline.kind = reference.Get(startX, startY) ? SpriteOutline::kOuter : SpriteOutline::kHole;
    outline.points.clear();

    // Every (point, previous point) pair can come up once; a longer walk is going round without
    // meeting the start again.
    const size_t maxSteps = 8 * size_t(working.width) * size_t(working.height) + 8;
    int x = startX, y = startY, previousX = startX - 1, previousY = startY;
    int64_t twiceArea = 0;
    for (size_t step = 0;; ++step)
    {
        outline.points.push_back(MakePoint(float(x), float(y)));
        const int back = StepDirection(float(previousX - x), float(previousY - y));
        int nextX = 0, nextY = 0;
        bool found = false;
        for (int turn = 1; turn <= 8 && !found; ++turn)
        {
            const int direction = (back + turn) & 7;
            nextX = x + kNeighbourX[direction];
            nextY = y + kNeighbourY[direction];
            found = working.Get(nextX, nextY);
        }
        if (!found)
            break;
        twiceArea += int64_t(x) * nextY - int64_t(y) * nextX;
        if ((nextX == startX && nextY == startY) || step >= maxSteps)
            break;
        previousX = x;
        previousY = y;
        x = nextX;
        y = nextY;
    }
    FillTracedOutline(working, outline.points.data(), outline.points.size());

    if ((outline.kind == SpriteOutline::kOuter && twiceArea < 0) || (outline.kind == SpriteOutline::kHole && twiceArea > 0))
        std::reverse(outline.points.begin(), outline.points.end());
    outline.area = float(std::llabs(twiceArea)) * 0.5f;
    return true;
}

Vector2f ComputeSpriteOutlineNormal(const SpriteOutlinePoint* points, size_t count, size_t index)
{
    const SpriteOutlinePoint& a = points[(index + count - 1) % count];
    const SpriteOutlinePoint& p = points[index];
    const SpriteOutlinePoint& b = points[(index + 1) % count];
    constexpr float kEpsilon = 0.00001f;
    float sumX = 0.0f, sumY = 0.0f;
    // r(v) / |v| with r(x, y) = (-y, x), for A - P and P - B.
    const float terms[2][2] = {{a.x - p.x, a.y - p.y}, {p.x - b.x, p.y - b.y}};
    for (const auto& v : terms)
    {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        if (length <= kEpsilon)
            continue;
        sumX += -v[1] / length;
        sumY += v[0] / length;
    }
    const float length = std::sqrt(sumX * sumX + sumY * sumY);
    if (length <= kEpsilon)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(sumX / length, sumY / length);
}

void PrepareSpriteOutline(SpriteOutline& outline, int width, int height, float pushOut)
{
    outline.width = width;
    outline.height = height;
    dynamic_array<SpriteOutlinePoint>& points = outline.points;
    const int n = int(points.size());
    if (n >= 3)
    {
        // Corners: where a run of steps turns off its main direction or sees a third direction.
        dynamic_array<int> corners(kMemTempAlloc);
        corners.push_back(0);
        int mainDirection = -1;
        unsigned seen = 0;
        for (int i = 0; i < n; ++i)
        {
            const SpriteOutlinePoint& from = points[i];
            const SpriteOutlinePoint& to = points[(i + 1) % n];
            const int direction = StepDirection(to.x - from.x, to.y - from.y);
            if (direction < 0)
                continue;
            if (mainDirection < 0)
            {
                mainDirection = direction;
                seen = 1u << direction;
                continue;
            }
            seen |= 1u << direction;
            const bool offMain = direction != mainDirection && direction != ((mainDirection + 1) & 7) &&
                direction != ((mainDirection + 7) & 7);
            if (offMain || std::popcount(seen) >= 3)
            {
                corners.push_back(i);
                mainDirection = -1;
                seen = 0;
            }
        }

        dynamic_array<int> kept(kMemTempAlloc);
        dynamic_array<std::pair<int, int>> stack(kMemTempAlloc);
        for (size_t c = 0; c < corners.size(); ++c)
            SplitBetweenCorners(points, corners[c], corners[(c + 1) % corners.size()], stack, kept);
        dynamic_array<SpriteOutlinePoint> reduced(points.get_label());
        reduced.reserve(kept.size());
        for (int index : kept)
            reduced.push_back(MakePoint(points[index].x, points[index].y));
        points.swap(reduced);

        // Every normal before any point moves.
        for (size_t i = 0; i < points.size(); ++i)
        {
            const Vector2f normal = ComputeSpriteOutlineNormal(points.data(), points.size(), i);
            points[i].nx = normal.x;
            points[i].ny = normal.y;
        }
        for (SpriteOutlinePoint& point : points)
        {
            point.x += pushOut * point.nx;
            point.y += pushOut * point.ny;
        }
    }

    if (!points.empty())
    {
        float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
        for (const SpriteOutlinePoint& point : points)
        {
            minX = std::min(minX, point.x);
            maxX = std::max(maxX, point.x);
            minY = std::min(minY, point.y);
            maxY = std::max(maxY, point.y);
        }
        outline.minX = std::clamp(minX, 0.0f, float(width));
        outline.maxX = std::clamp(maxX, 0.0f, float(width));
        outline.minY = std::clamp(minY, 0.0f, float(height));
        outline.maxY = std::clamp(maxY, 0.0f, float(height));
    }
    outline.prepared.assign(points.begin(), points.end());
}

void GenerateSpriteOutlines(const ColorRGBA32* pixels, int width, int height, float tolerance,
                            unsigned alphaTolerance, bool holeDetection, int extrusion, float pushOut, int mode,
                            std::vector<SpriteOutline>& outlines)
{
    outlines.clear();
    SpriteOutlineMask reference;
    BuildSpriteOutlineMask(pixels, width, height, alphaTolerance, extrusion, reference);
    SpriteOutlineMask working = reference;

    const bool automatic = tolerance < 0.0f;
    const float quarterRegion = float(width) * float(height) / 4.0f;
    float totalSignedArea = 0.0f;
    SpriteOutline traced;
    while (TraceNextSpriteOutline(working, reference, traced))
    {
        if (traced.area < 4.0f)
            continue;
        const bool hole = traced.kind == SpriteOutline::kHole;
        if (hole && (!holeDetection || (automatic && traced.area < quarterRegion)))
            continue;
        totalSignedArea += hole ? -traced.area : traced.area;
        PrepareSpriteOutline(traced, width, height, pushOut);
        outlines.push_back(std::move(traced));
        traced = SpriteOutline();
    }

    if (automatic)
        tolerance = ComputeAutomaticOutlineTolerance(outlines, totalSignedArea);
    for (SpriteOutline& outline : outlines)
        SimplifySpriteOutline(outline, tolerance, mode);
    for (SpriteOutline& outline : outlines)
        for (SpriteOutlinePoint& point : outline.points)
        {
            point.x = std::floor(point.x + 0.5f);
            point.y = std::floor(point.y + 0.5f);
        }
}

void RemoveNearCollinearPoints(dynamic_array<Vector2f>& path)
{
    for (size_t i = 1; i + 1 < path.size();)
    {
        if (PointSegmentDistance(path[i], path[i - 1], path[i + 1]) <= kCollinearDistance)
            path.erase(path.begin() + i);
        else
            ++i;
    }
    if (path.size() >= 3 && PointSegmentDistance(path[0], path.back(), path[1]) <= kCollinearDistance)
        path.erase(path.begin());
    if (path.size() >= 3 && PointSegmentDistance(path.back(), path[path.size() - 2], path[0]) <= kCollinearDistance)
        path.pop_back();
}

void GenerateSpriteShape(PPtr<Texture2D> texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                         float detail, unsigned alphaTolerance, bool holeDetection, unsigned extrude, int mode,
                         SpriteOutlinePaths& outlines)
{
    Texture2D* image = texture;
    if (image == nullptr)
        return;
    const int textureWidth = std::max(image->GetDataWidth(), 0);
    const int textureHeight = std::max(image->GetDataHeight(), 0);

    // The rectangle's pixels, clamped to the texture; the outlines stay where the whole rectangle
    // would put them.
    const float rectX0 = std::floor(rect.x), rectY0 = std::floor(rect.y);
    const float rectX1 = std::ceil(rect.x + rect.width), rectY1 = std::ceil(rect.y + rect.height);
    auto clampTo = [](float value, int limit) {
        return value > 0.0f ? (value < float(limit) ? int(value) : limit) : 0;
    };
    const int x0 = clampTo(rectX0, textureWidth), y0 = clampTo(rectY0, textureHeight);
    const int x1 = clampTo(rectX1, textureWidth), y1 = clampTo(rectY1, textureHeight);

    dynamic_array<ColorRGBA32> whole(kMemTempAlloc);
    whole.resize_uninitialized(size_t(textureWidth) * size_t(textureHeight));
    if (!image->GetPixels32(0, whole.data()))
    {
        ErrorString(kUnreadableTexture);
        return;
    }
    const int width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0)
        return;
    dynamic_array<ColorRGBA32> region(kMemTempAlloc);
    region.resize_uninitialized(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(whole.data() + size_t(y0 + y) * size_t(textureWidth) + size_t(x0), size_t(width),
                    region.data() + size_t(y) * size_t(width));
    whole = dynamic_array<ColorRGBA32>(kMemTempAlloc);

    const float tolerance = detail < 0.0f ? detail : 1.0f - std::min(detail, 1.0f);
    const int extrusion = extrude == 0 ? 1 : int(std::min(extrude, unsigned(kMaxExtrusion)));
    std::vector<SpriteOutline> traced;
    GenerateSpriteOutlines(region.data(), width, height, tolerance, alphaTolerance, holeDetection, extrusion, 1.0f,
                           mode, traced);

    const float pivotX = offset.x + (rectX1 - rectX0) / 2.0f - (rect.x - rectX0) - (float(x0) - rectX0);
    const float pivotY = offset.y + (rectY1 - rectY0) / 2.0f - (rect.y - rectY0) - (float(y0) - rectY0);
    for (const SpriteOutline& outline : traced)
    {
        dynamic_array<Vector2f> path(kMemSprites);
        path.reserve(outline.points.size());
        for (const SpriteOutlinePoint& point : outline.points)
            path.push_back(Vector2f(point.x, point.y));
        RemoveNearCollinearPoints(path);
        for (Vector2f& point : path)
            point = Vector2f((point.x - pivotX) / pixelsToUnits, (point.y - pivotY) / pixelsToUnits);
        outlines.push_back(std::move(path));
    }
}
