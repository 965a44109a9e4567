/*
 * Draws a camera's visible objects in two halves, opaque then transparent, with the skybox and the
 * opaque image filters between them. DoRenderLoop resets the loop's state from the camera, turns
 * the culling results into records split by queue into two lists, and hands each list to the
 * pre-pass, forward or vertex-lit loop. On the pre-pass path, objects that loop did not draw
 * itself are added to its depth textures through a replacement shader. Replacement draws share one
 * route: gather items, sort them, draw their passes. Records point into the culling results, so
 * those must stay alive and unchanged meanwhile.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismal/GrabPasses.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Prismal/ShaderTag.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
    const char* const kDepthShaderName = "Hidden/Camera-DepthTexture";
    const char* const kDepthNormalsShaderName = "Hidden/Camera-DepthNormalTexture";

    // Tests the exponent bits instead of calling a library function: all eight set means infinity
    // or NaN. 1.0f is 0x3F800000, whose masked part is 0x3F800000, so it passes; infinity is
    // 0x7F800000 and fails.
    bool IsFiniteFloat(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return (bits & 0x7F800000u) != 0x7F800000u;
    }

    // Only the third row of the matrix is needed, so the other two coordinates are not worked out.
    // Points in front of the camera have a negative result, which is why BuildRenderObjects
    // negates it for viewDepth.
    float ViewSpaceZ(const Matrix4x4f& worldToCamera, const Vector3f& p)
    {
        return worldToCamera.Get(2, 0) * p.x + worldToCamera.Get(2, 1) * p.y + worldToCamera.Get(2, 2) * p.z +
               worldToCamera.Get(2, 3);
    }

    // The sub-shader of the replacement shader for a material shader, -1 to leave the slot out.
    int ReplacementSubShader(const Shader& materialShader, const Shader& replacement, bool hasTag, int tag)
    {
        // Without a tag every material is drawn with sub-shader 0. The replacement is not looked
        // at here, so DrawReplacementItems has to check that this index exists.
        if (!hasTag)
            return 0;
        const Prismal::RuntimeShader* runtime = materialShader.GetRuntimeShader();
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            return -1;
        // The tag's value comes from the material's own shader and then picks the sub-shader of
        // the replacement that carries the same value. With "RenderType", a shader marked Opaque
        // gets the replacement's Opaque sub-shader; a shader without the tag is not drawn at all.
        const int value = runtime->GetTag(tag, true);
        if (value < 0)
            return -1;
        return replacement.FindSubShaderWithTag(tag, value);
    }

    // One material slot of one renderer, waiting to be drawn with the replacement shader. The
    // pointers are borrowed: the node has to outlive the item list, which lasts for one call.
    struct ReplacementItem
    {
        float viewZ;
        int subShaderIndex;
        // Supplies the property values; the passes come from the replacement in the shader field.
        Nerra::Material* material;
        const VisibleNode* node;
        Shader* shader;
        // The slot in the renderer's material list. It is turned into a subset index only when
        // drawn.
        int materialIndex;
        int32_t sortingKey;
    };

    // The key packs two signed 16-bit numbers, layer in the low half and order in the high half.
    // 0xFFFF0002 gives layer 2 and order -1, so negative orders sort before zero.
    int16_t SortingLayerOf(int32_t key) { return int16_t(key & 0xFFFF); }
    int16_t SortingOrderOf(int32_t key) { return int16_t(uint32_t(key) >> 16); }

    // Layer and order decide first, then equal sub-shaders are kept together, and within those the
    // larger view-space z, the nearer object, comes first. For z of -3 and -10 the object at -3 is
    // drawn first, so it can hide pixels of the farther one. Full ties come out in no fixed order,
    // as std::sort is not stable.
    bool ReplacementLess(const ReplacementItem& a, const ReplacementItem& b)
    {
        if (SortingLayerOf(a.sortingKey) != SortingLayerOf(b.sortingKey))
            return SortingLayerOf(a.sortingKey) < SortingLayerOf(b.sortingKey);
        if (SortingOrderOf(a.sortingKey) != SortingOrderOf(b.sortingKey))
            return SortingOrderOf(a.sortingKey) < SortingOrderOf(b.sortingKey);
        if (a.subShaderIndex != b.subShaderIndex)
            return a.subShaderIndex < b.subShaderIndex;
        return a.viewZ > b.viewZ;
    }

    void AppendReplacementItem(dynamic_array<ReplacementItem>& items, const Matrix4x4f& worldToCamera,
        const VisibleNode& node, Nerra::Material* material, int materialIndex, Shader& shader, bool hasTag, int tag)
    {
        // An empty slot is drawn with the default material. The slot is dropped only when there is
        // no default either, when the material has no shader, or when no sub-shader matches.
        if (material == nullptr)
            material = Nerra::Material::GetDefaultMaterial();
        if (material == nullptr)
            return;
        const Shader* own = material->GetShader();
        if (own == nullptr)
            return;
        const int subShader = ReplacementSubShader(*own, shader, hasTag, tag);
        if (subShader < 0)
            return;
        ReplacementItem item;
        item.viewZ = ViewSpaceZ(worldToCamera, node.transformInfo.worldAABB.m_Center);
        item.subShaderIndex = subShader;
        item.material = material;
        item.node = &node;
        item.shader = &shader;
        item.materialIndex = materialIndex;
        item.sortingKey = node.renderer->GetSortingKey();
        items.push_back(item);
    }

    // Sorts the caller's list in place, then draws every pass of each item's chosen sub-shader. It
    // leaves the view matrix, material pass and world matrix changed on the device, and sets no
    // render target: the caller must have bound one.
    void DrawReplacementItems(dynamic_array<ReplacementItem>& items, const Matrix4x4f& worldToCamera)
    {
        if (!Nerra::IsGfxDevice())
            return;
        std::sort(items.begin(), items.end(), ReplacementLess);
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        device.SetViewMatrix(worldToCamera.GetPtr());
        for (const ReplacementItem& item : items)
        {
            BaseRenderer* renderer = item.node->renderer;
            const Prismal::RuntimeShader* runtime = item.shader->GetRuntimeShader();
            // The index is checked here because an untagged item carries 0 even when the
            // replacement has no sub-shaders.
            if (renderer == nullptr || runtime == nullptr || item.subShaderIndex >= runtime->GetSubShaderCount())
                continue;
            device.SetInverseScale(1.0f);
            // The renderer's own properties go onto the material before its passes are set, so
            // that the passes can pick them up.
            renderer->ApplyCustomProperties(*item.material, *item.shader, item.subShaderIndex);
            const int passes = runtime->GetSubShader(item.subShaderIndex).GetPassCount();
            for (int pass = 0; pass < passes; ++pass)
            {
                const Nerra::ChannelBindings* channels =
                    item.material->SetPassWithShader(pass, item.shader, item.subShaderIndex);
                // No channel bindings means the pass could not be set up, so there is nothing to
                // feed the mesh with; the remaining passes are still tried.
                if (channels == nullptr)
                    continue;
                SetWorldMatrixAndType(item.node->transformInfo.worldMatrix.GetPtr(),
                    item.node->transformInfo.transformType);
                SetDrawSourceOf(*renderer, renderer->GetSubsetIndex(item.materialIndex), item.material);
                renderer->Render(renderer->GetSubsetIndex(item.materialIndex), *channels);
            }
        }
    }

    // Falls back to identity when no camera is rendering, in which case items are ordered by their
    // world z.
    Matrix4x4f CurrentCameraWorldToCamera()
    {
        if (RenderLoopCamera* camera = GetCurrentRenderLoopCamera())
            return camera->GetWorldToCameraMatrix();
        return Matrix4x4f::Identity();
    }

    // A missing mapper, an unknown name and an unsupported shader all give null, so callers need
    // one test and simply leave out that depth draw.
    Shader* FindSupportedShader(const char* name)
    {
        const ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
        return shader != nullptr && shader->IsSupported() ? shader : nullptr;
    }
}

RenderLoop::RenderLoop(RenderLoopCamera& owner) : camera(&owner)
{
    worldToCamera.SetIdentity();
}

// The caller owns the result and gives it back through DeleteRenderLoop. The loop keeps a plain
// pointer to the camera, which must outlive it.
RenderLoop* CreateRenderLoop(RenderLoopCamera& camera)
{
    return new RenderLoop(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    delete loop;
}

// Copies what the loop needs from the camera and empties both lists. It must run before
// BuildRenderObjects, which reads worldToCamera, cameraPosition and sortOrthographic.
void PrepareRenderLoop(RenderLoop& loop)
{
    RenderLoopCamera& camera = *loop.camera;
    loop.worldToCamera = camera.GetWorldToCameraMatrix();
    const RenderTexture* current = camera.GetCurrentTargetTexture();
    // When the camera is drawing into an intermediate texture instead of its own target, the
    // picture fills that texture from its corner. Otherwise the camera's viewport on the target
    // applies.
    if (current != nullptr && current != camera.GetTargetTexture())
        loop.cameraRenderRect = Rectf(0.0f, 0.0f, float(current->GetWidth()), float(current->GetHeight()));
    else
        loop.cameraRenderRect = camera.GetScreenViewportRect(false);
    loop.cameraPosition = camera.GetPosition();
    // Modes 1 and 2 force distance or depth sorting; any other value follows the camera's
    // projection.
    switch (camera.GetTransparencySortMode())
    {
        case 1: loop.sortOrthographic = false; break;
        case 2: loop.sortOrthographic = true; break;
        default: loop.sortOrthographic = camera.GetOrthographic(); break;
    }
    loop.objects[0].clear();
    loop.objects[1].clear();
    // Only forgets the entries and hands nothing back to the pool, so ReleaseRenderLoopTempBuffers
    // belongs before the next run.
    loop.tempBufferCount = 0;
}

// Makes one record per renderer and material slot, so a renderer with three usable materials can
// land in both lists. The lists are appended to, not cleared, which is PrepareRenderLoop's work.
void BuildRenderObjects(RenderLoop& loop, CameraCullingResults& results)
{
    Shader* replacement = results.replacementShader;
    const bool hasTag = results.hasReplacementTag;
    const int tag = results.replacementTagID;
    const Prismal::RuntimeShader* replacementRuntime = replacement ? replacement->GetRuntimeShader() : nullptr;
    for (const VisibleNode& node : results.visibleNodes)
    {
        BaseRenderer* renderer = node.renderer;
        // An infinite or NaN inverse scale comes from a transform that cannot be drawn sensibly,
        // so the whole renderer is left out.
        if (renderer == nullptr || !IsFiniteFloat(node.transformInfo.invScale))
            continue;
        const Vector3f center = node.transformInfo.worldAABB.m_Center;
        const float z = ViewSpaceZ(loop.worldToCamera, center);
        // Both forms grow towards the camera, so one comparison serves both modes. Without
        // orthographic sorting, a centre 3 units away gives -9 and one 5 units away gives -25; a
        // fudge of 2 turns the -9 into -11, which sorts as farther. The fudge therefore acts on
        // squared units there and on plain units in the orthographic case.
        float distance = loop.sortOrthographic ? z : -SqrMagnitude(loop.cameraPosition - center);
        distance -= renderer->GetSortingFudge();
        const int staticBatchKey = renderer->GetStaticBatchKey();
        const int materialCount = renderer->GetMaterialCount();
        const int32_t sortingKey = renderer->GetSortingKey();
        for (int i = 0; i < materialCount; ++i)
        {
            Nerra::Material* material = renderer->GetMaterial(i);
            if (material == nullptr)
                material = Nerra::Material::GetDefaultMaterial();
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            if (shader == nullptr)
                continue;
            // Stays -1 when there is no replacement shader. The queue choice below uses it as an
            // index only when the replacement's runtime shader exists.
            int subShader = -1;
            if (replacement != nullptr)
            {
                subShader = ReplacementSubShader(*shader, *replacement, hasTag, tag);
                if (subShader < 0)
                    continue;
            }
            int queue;
            // The first source that has an answer wins: the material's custom queue, the
            // replacement's sub-shader, the material's own shader, then 2000. A custom queue
            // therefore holds even under a replacement shader.
            if (material->GetCustomRenderQueue() >= 0)
                queue = material->GetCustomRenderQueue();
            else if (replacementRuntime != nullptr && subShader < replacementRuntime->GetSubShaderCount())
                queue = replacementRuntime->GetSubShaderQueue(subShader);
            else if (const Prismal::RuntimeShader* runtime = shader->GetRuntimeShader())
                queue = runtime->m_Queue;
            else
                queue = 2000;
            RenderObjectData object;
            object.material = material;
            object.queue = int16_t(queue);
            object.subsetIndex = uint16_t(renderer->GetSubsetIndex(i));
            object.subShaderIndex = int16_t(subShader);
            object.materialIndex = uint16_t(i);
            // 255 stands for no lightmap, since the field is unsigned and cannot hold the negative
            // index.
            object.lightmapIndex = uint16_t(renderer->GetLightmapIndex() < 0 ? 255 : renderer->GetLightmapIndex());
            object.staticBatchKey = staticBatchKey;
            object.sortDistance = distance;
            object.viewDepth = -z;
            object.visibleNode = &node;
            object.shader = replacement != nullptr ? replacement : shader;
            object.sortingLayerValue = SortingLayerOf(sortingKey);
            object.sortingOrder = SortingOrderOf(sortingKey);
            // A queue equal to kGeometryQueueIndexMax still counts as opaque; the first one above
            // it is transparent.
            loop.objects[queue > kGeometryQueueIndexMax ? 1 : 0].push_back(object);
        }
    }
}

// Runs one camera's whole sequence. The order matters: the skybox follows the opaque objects and
// precedes the transparent ones, which blend over it, and the opaque image filters see the picture
// before any transparent object is in it.
void DoRenderLoop(RenderLoop& loop, int renderPath, CameraCullingResults& results)
{
    loop.cullingResults = &results;
    loop.shadowCullData = results.shadowCullData;
    PrepareRenderLoop(loop);
    BuildRenderObjects(loop, results);

    const bool linear = IsLinear();
    RenderLoopCamera& camera = *loop.camera;
    // The end is exclusive, hence the + 1. The second half starts at this same value, so no queue
    // falls in both ranges.
    loop.queueStart = kQueueIndexMin;
    loop.queueEnd = kGeometryQueueIndexMax + 1;
    const bool vertexLit = renderPath == kRenderPathVertexLit;
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthIsOwnSurface = false;
    if (renderPath == kRenderPathPrePass)
    {
        RenderObjectDataContainer leftovers(kMemTempAlloc);
        RenderTexture* screenShadow = nullptr;
        RenderPrePass(loop, loop.objects[0], leftovers, depthTexture, depthNormalsTexture, screenShadow,
            results.visibleLights, linear, depthIsOwnSurface);
        // These objects are missing from what the pre-pass drew, so they are drawn forward with
        // its screen-space shadow. The first true passed to AddObjectsToDepthTextures is
        // skipDepth: only the depth-normals texture can gain them here.
        if (!leftovers.empty())
        {
            RenderForward(loop, leftovers, true, true, screenShadow, &results.visibleLights, linear, false);
            AddObjectsToDepthTextures(camera, depthTexture, depthNormalsTexture, leftovers, depthIsOwnSurface, true,
                true);
        }
    }
    else if (vertexLit)
        RenderVertexLit(loop, loop.objects[0], true, &results.visibleLights, linear, true);
    else
        RenderForward(loop, loop.objects[0], true, false, nullptr, &results.visibleLights, linear, true);

    // In linear mode the skybox is written with sRGB conversion on. It is switched off again
    // straight after, so the image filters do not inherit it.
    if (Nerra::IsGfxDevice() && linear)
        Nerra::GetGfxDevice().SetSRGBWrite(true);
    camera.RenderSkyboxIfNeeded();
    if (Nerra::IsGfxDevice() && linear)
        Nerra::GetGfxDevice().SetSRGBWrite(false);
    DoRenderImageFilters(loop, camera.GetTargetTexture(), true);

    loop.queueStart = kGeometryQueueIndexMax + 1;
    loop.queueEnd = kQueueIndexMax;
    // The pre-pass takes only the opaque list, so its transparent objects go through the forward
    // loop as well.
    if (vertexLit)
        RenderVertexLit(loop, loop.objects[1], false, &results.visibleLights, linear, false);
    else
        RenderForward(loop, loop.objects[1], false, false, nullptr, &results.visibleLights, linear, false);
    // Outside the pre-pass path no depth texture was made and nothing is added.
    AddObjectsToDepthTextures(camera, depthTexture, depthNormalsTexture, loop.objects[1], depthIsOwnSurface, false,
        false);

    // Both pointers were borrowed from the caller's results and would dangle once those are gone.
    loop.cullingResults = nullptr;
    loop.shadowCullData = nullptr;
}

// Recording a texture marks it to be handed back by ReleaseRenderLoopTempBuffers. The bound keeps
// the write inside the fixed array.
void AddRenderLoopTempBuffer(RenderLoop& loop, RenderTexture* texture)
{
    if (loop.tempBufferCount < RenderLoop::kMaxTempBuffers)
        loop.tempBuffers[loop.tempBufferCount++] = texture;
}

// Clears each slot and the count, so a second call releases no texture twice. Grab textures are
// released even when nothing was recorded.
void ReleaseRenderLoopTempBuffers(RenderLoop& loop)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    for (int i = 0; i < loop.tempBufferCount; ++i)
    {
        if (pool != nullptr && loop.tempBuffers[i] != nullptr)
            pool->ReleaseTemporary(loop.tempBuffers[i]);
        loop.tempBuffers[i] = nullptr;
    }
    loop.tempBufferCount = 0;
    Prismal::ReleaseGrabTextures();
}

ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop)
{
    return loop.imageFilters;
}

// Draws the objects into textures the pre-pass already made, then points the camera back at its
// picture. A null depth texture ends the call even if a depth-normals texture is given.
void AddObjectsToDepthTextures(RenderLoopCamera& camera, RenderTexture* depthTexture,
    RenderTexture* depthNormalsTexture, const RenderObjectDataContainer& objects, bool depthIsOwnSurface, bool skipDepth,
    bool afterOpaque)
{
    if (depthTexture == nullptr || objects.empty() || !Nerra::IsGfxDevice())
        return;
    // Afterwards the camera draws on into the texture it drew into before: after the transparent list that
    // is the second intermediate only when the opaque chain moved the camera there, for the regular chain
    // reads the camera's picture from the texture the camera last drew into.
    uint32_t setupFlags = RenderLoopCamera::kRenderFlagSetRenderTarget;
    RenderTexture* drawnInto = camera.GetCurrentTargetTexture();
    if (!afterOpaque && drawnInto != nullptr && drawnInto == GetRenderLoopImageFilters(camera.GetRenderLoop()).second)
        setupFlags |= RenderLoopCamera::kRenderFlagSetRenderTargetFinal;
    const uint32_t mode = camera.GetDepthTextureMode();
    // Picked before any target changes: the depth surface of the texture the camera is drawing
    // into, or of its target when there is none. Sharing it lets the new draws be tested against
    // depth already laid down.
    Nerra::RenderSurfaceBase* cameraDepth = camera.GetTargetDepthSurface();
    if (RenderTexture* current = camera.GetCurrentTargetTexture())
        cameraDepth = current->GetDepthSurfaceHandle();
    if (Nerra::GetGraphicsCaps().hasNativeDepthTexture && !skipDepth &&
        (mode & RenderLoopCamera::kDepthTexDepthBit) != 0)
    {
        if (Shader* shader = FindSupportedShader(kDepthShaderName))
        {
            // A texture that is its own depth surface is bound whole. Otherwise its colour surface
            // takes the depth values while the camera's depth surface does the testing.
            if (depthIsOwnSurface)
                RenderTexture::SetActive(depthTexture);
            else
            {
                Nerra::RenderSurfaceBase* color = depthTexture->GetColorSurfaceHandle();
                RenderTexture::SetActiveTargets(1, &color, cameraDepth, depthTexture, 0, -1, 0);
            }
            RenderObjectsWithReplacementShader(objects, *shader, "RenderType");
            // Each draw is followed by its own restore, so the camera's target is right even when
            // only one of the two textures is wanted.
            camera.SetupRender(setupFlags);
        }
    }
    if (depthNormalsTexture != nullptr && (mode & RenderLoopCamera::kDepthTexDepthNormalsBit) != 0)
    {
        if (Shader* shader = FindSupportedShader(kDepthNormalsShaderName))
        {
            Nerra::RenderSurfaceBase* color = depthNormalsTexture->GetColorSurfaceHandle();
            RenderTexture::SetActiveTargets(1, &color, cameraDepth, depthNormalsTexture, 0, -1, 0);
            RenderObjectsWithReplacementShader(objects, *shader, "RenderType");
            camera.SetupRender(setupFlags);
        }
    }
}

// Starts from the culling results and visits every material slot of every visible renderer,
// whatever its queue. An empty tag name means no matching, and sub-shader 0 is used throughout.
void RenderVisibleWithReplacementShader(CameraCullingResults& results, Shader& shader, const std::string& tagName)
{
    const Matrix4x4f worldToCamera = CurrentCameraWorldToCamera();
    const bool hasTag = !tagName.empty();
    const int tag = hasTag ? Prismal::GetShaderTag(tagName.c_str()) : 0;
    dynamic_array<ReplacementItem> items(kMemTempAlloc);
    // Only a starting size; the list grows if more items match.
    items.reserve(results.visibleNodes.size() / 4);
    for (const VisibleNode& node : results.visibleNodes)
    {
        if (node.renderer == nullptr)
            continue;
        const int count = node.renderer->GetMaterialCount();
        for (int i = 0; i < count; ++i)
            AppendReplacementItem(items, worldToCamera, node, node.renderer->GetMaterial(i), i, shader, hasTag, tag);
    }
    DrawReplacementItems(items, worldToCamera);
}

// Takes records that BuildRenderObjects already made, so just the listed material slots are drawn
// and not the rest of their renderers. The record's own shader field is ignored in favour of the
// one passed in.
void RenderObjectsWithReplacementShader(const RenderObjectDataContainer& objects, Shader& shader,
    const std::string& tagName)
{
    const Matrix4x4f worldToCamera = CurrentCameraWorldToCamera();
    const bool hasTag = !tagName.empty();
    const int tag = hasTag ? Prismal::GetShaderTag(tagName.c_str()) : 0;
    dynamic_array<ReplacementItem> items(kMemTempAlloc);
    items.reserve(objects.size() / 4);
    for (const RenderObjectData& object : objects)
    {
        if (object.visibleNode == nullptr || object.visibleNode->renderer == nullptr)
            continue;
        AppendReplacementItem(items, worldToCamera, *object.visibleNode, object.material, object.materialIndex,
            shader, hasTag, tag);
    }
    DrawReplacementItems(items, worldToCamera);
}

// The end is exclusive and capped at kQueueIndexMax. Setting m_LastRun to start - 1 means that
// nothing has run yet.
RenderQueueCallbacks::RenderQueueCallbacks(RenderLoopCamera& camera, int start, int end)
    : m_Camera(camera), m_End(std::min(end, kQueueIndexMax)), m_LastRun(start - 1)
{
}

// Hands the camera each stretch of queues once, in rising order, however often it is called. With
// start 10 and end 20, RunUpTo(12) passes 9 and 12, RunUpTo(11) then does nothing, and RunUpTo(50)
// passes 12 and 19. The first number is the last queue already done.
void RenderQueueCallbacks::RunUpTo(int queue)
{
    queue = std::min(queue, m_End - 1);
    if (queue <= m_LastRun)
        return;
    m_Camera.RenderQueueObjects(m_LastRun, queue);
    m_LastRun = queue;
}
