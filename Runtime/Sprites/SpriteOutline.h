#pragma once
// Closed outlines around the opaque pixels of a texture region: a corner mask of the solid pixels
// (grown by an extrusion) is traced boundary by boundary, each outline is reduced to its corners and
// pushed outwards, then simplified conservatively (SpriteOutlineSimplification.h), so that the
// outlines still cover every solid pixel.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>
#include <vector>

class Texture2D;

// Paths of points in sprite units, one per outline.
typedef std::vector<dynamic_array<Vector2f>> SpriteOutlinePaths;

// Bits over the corners of a pixel grid, row-major (bit x + y * width).
struct SpriteOutlineMask
{
    int width = 0;
    int height = 0;
    dynamic_array<uint32_t> bits;
    // Every bit below this index is clear; tracing searches from here.
    size_t scanStart = 0;

    void Resize(int newWidth, int newHeight);
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool Get(int x, int y) const
    {
        const size_t i = size_t(x) + size_t(y) * size_t(width);
        return Inside(x, y) && (bits[i >> 5] >> (i & 31) & 1u) != 0;
    }
    void Set(int x, int y);
    void Clear(int x, int y);
    void Toggle(int x, int y);
    // The first set bit at or after scanStart, or false when there is none.
    bool FindFirstSet(int& x, int& y);
};

struct SpriteOutlinePoint
{
    float x, y;         // corner-grid coordinates
    float nx, ny;       // unit normal, (0, 0) where undefined
    int32_t convex;     // 1 convex, -1 reflex
    float accumulated;  // costs of the neighbours removed next to this point
    float cost;         // removal cost; -1 when the point may not be removed
    float move;         // how far the neighbours move when this reflex point goes
};
static_assert(sizeof(SpriteOutlinePoint) == 32);

struct SpriteOutline
{
    static constexpr char kOuter = '+';
    static constexpr char kHole = '-';

    dynamic_array<SpriteOutlinePoint> points;
    int width = 0;
    int height = 0;
    char kind = kOuter;
    float area = 0.0f;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    // The points as preparation left them; every simplification starts again from these.
    dynamic_array<SpriteOutlinePoint> prepared;
    // Indices of the points whose costs the next simplification pass recomputes.
    dynamic_array<int> recompute;
};

// Outlines of the texture's opaque pixels inside rect, appended to outlines in sprite units: (corner
// minus the pivot) / pixelsToUnits, the pivot being the rectangle's centre moved by offset. A negative
// detail picks the simplification tolerance from the outlines themselves; extrude 0 counts as 1 and
// values above 32 as 32. The rectangle is clamped to the texture. An unreadable texture is reported
// and changes nothing.
void GenerateSpriteShape(PPtr<Texture2D> texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                         float detail, unsigned alphaTolerance, bool holeDetection, unsigned extrude, int mode,
                         SpriteOutlinePaths& outlines);

// The accepted outlines of a w x h region of pixels (rows in the texture's order), prepared,
// simplified and rounded to whole corners. A negative tolerance is chosen automatically.
void GenerateSpriteOutlines(const ColorRGBA32* pixels, int width, int height, float tolerance,
                            unsigned alphaTolerance, bool holeDetection, int extrusion, float pushOut, int mode,
                            std::vector<SpriteOutline>& outlines);

// The corner mask of the pixels whose alpha exceeds alphaTolerance, grown by extrusion pixels of
// city-block distance.
void BuildSpriteOutlineMask(const ColorRGBA32* pixels, int width, int height, unsigned alphaTolerance,
                            int extrusion, SpriteOutlineMask& mask);

// Traces the next boundary of the working mask and removes it with its inside. The outline gets its
// points, its kind (outer when its first corner is set in the reference mask) and its area, oriented so
// that outer outlines have a positive signed area and holes a negative one. False when the working mask
// is empty.
bool TraceNextSpriteOutline(SpriteOutlineMask& working, const SpriteOutlineMask& reference, SpriteOutline& outline);

// Toggles every bit inside the traced points, row by row, then clears the points' own bits.
void FillTracedOutline(SpriteOutlineMask& mask, const SpriteOutlinePoint* points, size_t count);

// Keeps the outline's corners, moves them pushOut along their normals, sets the bounding box (clamped to
// the width x height region) and keeps the result as the prepared points.
void PrepareSpriteOutline(SpriteOutline& outline, int width, int height, float pushOut);

// The unit normal at point index of a closed outline, pointing away from the solid side.
Vector2f ComputeSpriteOutlineNormal(const SpriteOutlinePoint* points, size_t count, size_t index);

// Drops points within 0.0001 of the segment between their neighbours.
void RemoveNearCollinearPoints(dynamic_array<Vector2f>& path);
