#pragma once
// A camera's render loop: the visible renderers of its culling results turned into render objects (one per
// material slot) in an opaque and a transparent list, and the fixed order in which a camera draws them
// (its path's loop, the skybox, the opaque-only image filters, the transparent objects). Also the drawing
// of visible renderers with a replacement shader chosen by tag, and the render-queue callbacks that the
// loops run between objects.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class RenderLoopCamera;
class RenderTexture;
class Shader;
struct CameraCullingResults;
struct VisibleNode;
namespace Nerra
{
    class Material;
}

// Objects at or below this queue draw in the opaque phase.
constexpr int kQueueIndexMin = 0;
constexpr int kGeometryQueueIndexMax = 2500;
constexpr int kQueueIndexMax = 5000;

struct RenderObjectData
{
    Nerra::Material* material = nullptr;
    int16_t queue = 0;
    uint16_t subsetIndex = 0;
    int16_t subShaderIndex = -1;   // -1: the shader's own choice
    uint16_t materialIndex = 0;
    uint16_t lightmapIndex = 255;
    int32_t staticBatchKey = 0;
    float sortDistance = 0.0f;
    float viewDepth = 0.0f;   // positive in front of the camera
    const VisibleNode* visibleNode = nullptr;
    Shader* shader = nullptr;
    int16_t sortingLayerValue = 0;
    int16_t sortingOrder = 0;
};
typedef dynamic_array<RenderObjectData> RenderObjectDataContainer;

struct RenderLoop
{
    static constexpr int kMaxTempBuffers = 8;

    explicit RenderLoop(RenderLoopCamera& owner);
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    RenderLoopCamera* camera;
    CameraCullingResults* cullingResults = nullptr;
    void* shadowCullData = nullptr;
    Matrix4x4f worldToCamera;
    Rectf cameraRenderRect;
    Vector3f cameraPosition;
    bool sortOrthographic = false;
    int queueStart = 0;
    int queueEnd = 0;
    void* prePassScratch = nullptr;
    RenderObjectDataContainer objects[2] = { RenderObjectDataContainer(kMemRenderer), RenderObjectDataContainer(kMemRenderer) };
    ImageFilters imageFilters;
    RenderTexture* tempBuffers[kMaxTempBuffers] = {};
    int tempBufferCount = 0;
};

RenderLoop* CreateRenderLoop(RenderLoopCamera& camera);
void DeleteRenderLoop(RenderLoop* loop);
// The camera data cached, both lists emptied (capacity kept), no temporary buffers.
void PrepareRenderLoop(RenderLoop& loop);
// Builds the render objects of the results and draws them in the path's order.
void DoRenderLoop(RenderLoop& loop, int renderPath, CameraCullingResults& results);
// Appends the render objects of the results to the loop's two lists (the first step of DoRenderLoop).
void BuildRenderObjects(RenderLoop& loop, CameraCullingResults& results);
void AddRenderLoopTempBuffer(RenderLoop& loop, RenderTexture* texture);
// Every recorded temporary back to the pool, then the grab-pass textures of the render.
void ReleaseRenderLoopTempBuffers(RenderLoop& loop);
ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop);

// Adds the objects drawn after the pre-pass loop to its depth textures; nothing without a depth texture.
void AddObjectsToDepthTextures(RenderLoopCamera& camera, RenderTexture* depthTexture,
    RenderTexture* depthNormalsTexture, const RenderObjectDataContainer& objects, bool depthIsOwnSurface, bool skipDepth,
    bool afterOpaque);
// Draws every visible renderer with the shader: per material the sub-shader whose tag value matches the
// material shader's (every material with sub-shader 0 for an empty tag).
void RenderVisibleWithReplacementShader(CameraCullingResults& results, Shader& shader, const std::string& tagName);
void RenderObjectsWithReplacementShader(const RenderObjectDataContainer& objects, Shader& shader,
    const std::string& tagName);

// The render-queue callbacks of one phase [start, end): each registered render object whose queue lies in
// the phase runs once, before the first object of a greater queue; none at or above 5000.
class RenderQueueCallbacks
{
public:
    RenderQueueCallbacks(RenderLoopCamera& camera, int start, int end);
    // Runs the callbacks due before an object of the queue.
    void RunUpTo(int queue);
    // Runs the rest of the phase's callbacks.
    void RunRemaining() { RunUpTo(m_End - 1); }

private:
    RenderLoopCamera& m_Camera;
    int m_End;
    int m_LastRun;   // callbacks up to this queue have run
};
