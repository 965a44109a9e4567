#pragma once
// Conservative simplification of traced sprite outlines: points go cheapest first; a point sticking out
// of the shape goes by moving its neighbours outwards, so the outline keeps covering what it covered,
// and no removal lets the outline cross itself.

#include "Runtime/Sprites/SpriteOutline.h"

#include <vector>

// The tolerance the outlines' own size asks for: 1 - 0.00040690103 * area / (points), clamped to 0 ... 1.
float ComputeAutomaticOutlineTolerance(const std::vector<SpriteOutline>& outlines, float totalSignedArea);

// How a simplification pass chooses the points whose costs it recomputes.
enum class SpriteOutlineCostUpdate
{
    kMarkedPoints,  // the points next to the last removal
    kEveryPoint,    // all of them (the slow reference for measurements)
};

// Restarts from the prepared points and removes points down to the budget the tolerance leaves (mode 1;
// other modes only restart). Outer outlines are clipped to their bounding box afterwards.
void SimplifySpriteOutline(SpriteOutline& outline, float tolerance, int mode,
                           SpriteOutlineCostUpdate update = SpriteOutlineCostUpdate::kMarkedPoints);

// Convexity, removal cost and move of point index from the positions and the neighbours' normals. A
// convex point costs the area its removal adds; a reflex one the area added by moving its neighbours out
// along their normals until the point lies between them, or -1 where that is undefined (neighbour
// normals opposed, perpendicular or parallel, no outward move).
void UpdateSpriteOutlinePointCost(dynamic_array<SpriteOutlinePoint>& points, size_t index);

// True when the segment u-v crosses an edge of the closed outline that shares no end point with it.
bool SegmentCrossesSpriteOutline(const SpriteOutlinePoint* points, size_t count, const Vector2f& u, const Vector2f& v);

// Clips the points to minX <= x <= maxX, minY <= y <= maxY.
void ClipSpriteOutlineToBox(SpriteOutline& outline);
