#pragma once
// Culling with the level's occlusion data: one camera's visibility workspace over the culling scene's
// query, the node culling that asks it which static objects are visible and tests every other box
// against its answer, and the box and light questions light culling asks.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Vector3.h"

struct IndexList;
struct SceneCullingParameters;
namespace Occlusion
{
    struct Data;
    struct Query;
    struct Visibility;
}

// The runtime's lists and scratch block for one camera, owned by its culling results.
struct OcclusionVisibility;

// Null when the blocks cannot be made or the runtime refuses them.
OcclusionVisibility* CreateOcclusionVisibility(const Occlusion::Query* query, const Occlusion::Data* data);
void DestroyOcclusionVisibility(OcclusionVisibility* visibility);

// Asks the query for the visible static objects (the parameter planes past the first six go as extra clip
// planes); the other lists are tested box by box against that answer, then every list is filtered as
// plane culling filters. When the query answers that the data cannot be used, occlusion is switched off
// in the parameters and the lists are culled by planes.
void CullNodesWithOcclusion(SceneCullingParameters& parameters, IndexList* visible);

// A directional light's casters: the static objects and the boxes of the other lists that the runtime
// says can cast into the camera's visible space along lightDirection (towards the light), kept where they
// meet the parameter planes (the light's caster volume), then filtered as plane culling filters. False,
// with the lists untouched, when the camera has no answered query or the runtime refuses the question.
bool CullShadowCastersWithOcclusion(const SceneCullingParameters& parameters, const Vector3f& lightDirection,
    IndexList* casters);

// Light culling: whether a box is visible to the camera's last occlusion query (true without one).
bool IsOcclusionBoxVisible(const SceneCullingParameters& parameters, const AABB& box);
// Keeps, in place and in order, the candidate lights whose spheres the occlusion query keeps.
void CullLightsWithOcclusion(const SceneCullingParameters& parameters, const Sphere* spheres, int sphereCount,
    dynamic_array<int>& candidates);

