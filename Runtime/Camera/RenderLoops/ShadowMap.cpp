/*
 * Draws the shadow map of one light and hands back the texture with its world-to-shadow matrices.
 * RenderShadowMap drives the rest: it sets up the splits, sizes the map and shrinks it to a memory
 * budget, takes a pooled texture, gathers the casters, then draws six cube faces, one spot view or
 * the cascades of a directional light. The state shared along the way is ShadowMapCullData, filled
 * in step by step, and each caster's splitMask, whose bits say in which cascade it is drawn.
 * Splits come before the layout, and culling before drawing, because each step reads what the one
 * before it wrote.
 */
#include "Runtime/Camera/RenderLoops/ShadowMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    constexpr int kFormatDefaultColor = 0;
    constexpr int kFormatDepth = 1;
    constexpr int kFormatShadowMap = 3;
    constexpr int kDepthBuffer16 = 1;
    constexpr float kLargeVideoMemoryMB = 480.0f;
    // The share of the video memory still free that one shadow map may take.
    constexpr float kBudgetFraction = 0.3f;
    // Fourteen bits of depth, the low part of the sort key; the bits above it hold the transform
    // type and the mesh id.
    constexpr uint32_t kDepthMask = 0x3FFF;
    // Key arrays below this many bytes stay on the stack.
    constexpr size_t kStackKeyBytes = 2015;
    // Rounded down, so any count of keys whose size is under kStackKeyBytes fits in the array.
    constexpr int kStackKeyCount = int(kStackKeyBytes / sizeof(ShadowCasterSortKey));

    // Looked up at each use: a restart of the shader system gives names new ids.
    int ShadowProjectionParamsName() { return InternPropertyName("_ShadowProjectionParams"); }

    // Default settings stand in when there is no quality manager or it has no levels, so callers
    // need no null test.
    const QualitySetting& CurrentQuality()
    {
        static const QualitySetting defaults;
        const QualitySettings* quality = GetQualitySettings();
        return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? quality->GetCurrent() : defaults;
    }

    using Nerra::SetBuiltinVector;

    void SetShadowProjectionParams(float nearPlane, float farPlane)
    {
        Prismal::GetGlobalProperties()->SetVectorValues(ShadowProjectionParamsName(), 0.0f, nearPlane, farPlane, 0.0f);
    }

    // Copies the highest set bit of x - 1 into every lower bit, then adds one. 1000 gives 999,
    // then 1023, then 1024. Subtracting first keeps an exact power as it is: 1024 stays 1024. The
    // result must fit an int, so x may be at most 2^30.
    int NextPowerOfTwo(int x)
    {
        if (x <= 1)
            return 1;
        uint32_t v = uint32_t(x) - 1u;
        v |= v >> 1;
        v |= v >> 2;
        v |= v >> 4;
        v |= v >> 8;
        v |= v >> 16;
        return int(v + 1u);
    }

    // Maps clip coordinates from -1..1 to the 0..1 range of a texture lookup: -1 becomes 0, 0
    // becomes 0.5 and 1 becomes 1.
    Matrix4x4f BiasMatrix()
    {
        Matrix4x4f bias;
        bias.SetIdentity();
        bias.Get(0, 0) = bias.Get(1, 1) = bias.Get(2, 2) = 0.5f;
        bias.Get(0, 3) = bias.Get(1, 3) = bias.Get(2, 3) = 0.5f;
        return bias;
    }

    // Colour and depth both start at their largest value, so a texel that no caster covers reads
    // as farthest away. Acts on the active target, which must therefore be set first.
    void ClearShadowTarget(Nerra::GfxDevice& device)
    {
        const float white[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        device.Clear(Nerra::kGfxClearAll, white, 1.0f, 0);
    }

    // World-to-face view of cube face i: the rows are the face's axes.
    Matrix4x4f CubeFaceView(int face, const Vector3f& position)
    {
        // The third row is the face's direction negated, since a view looks down its negative z.
        // Face 0 has (-1, 0, 0) there and so looks along +x; the order is +x, -x, +y, -y, +z, -z.
        static const float kBases[6][3][3] = {
            { { 0, 0, -1 }, { 0, -1, 0 }, { -1, 0, 0 } },
            { { 0, 0, 1 }, { 0, -1, 0 }, { 1, 0, 0 } },
            { { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } },
            { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
            { { 1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } },
            { { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, 1 } },
        };
        Matrix4x4f basis;
        basis.SetIdentity();
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
                basis.Get(row, column) = kBases[face][row][column];
        }
        // Applied before the rotation, so the light's position lands on the origin of each face's
        // view.
        Matrix4x4f translate;
        translate.SetTranslate(-position);
        return basis * translate;
    }

    void SetMatrices(Nerra::GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
    {
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view.GetPtr());
        // Comes last, when the device already holds the projection and view of this pass.
        SetCameraWorldClipPlanes(device);
    }

    // Five index lists with room for every node of the matching renderer list.
    struct CasterIndexLists
    {
        explicit CasterIndexLists(const SceneCullingParameters& parameters)
        {
            // The lists borrow the memory of the storage arrays, so this object must outlive every
            // use of the lists and must not be copied. A negative node count is taken as zero.
            for (int l = 0; l < kCullingListCount; ++l)
            {
                storage[l].resize_uninitialized(size_t(std::max(parameters.renderers[l].count, 0)));
                lists[l].indices = storage[l].data();
                lists[l].capacity = int(storage[l].size());
                lists[l].count = 0;
            }
        }
        // Spelled out once per list so that each array gets the temporary allocator; the number of
        // entries has to follow kCullingListCount.
        dynamic_array<int> storage[kCullingListCount] = { dynamic_array<int>(kMemTempAlloc),
            dynamic_array<int>(kMemTempAlloc), dynamic_array<int>(kMemTempAlloc), dynamic_array<int>(kMemTempAlloc),
            dynamic_array<int>(kMemTempAlloc) };
        IndexList lists[kCullingListCount];
    };
}

void InitShadowMapCullData(const ShadowCullData& camera, ShadowMapCullData& out)
{
    // Zeroing has to come before the copy, as it would otherwise wipe the camera's data. The
    // fields that the base type lacks stay zero apart from splitCount, until SetupShadowSplits
    // fills the split fields.
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    static_cast<ShadowCullData&>(out) = camera;
    out.splitCount = 1;
}

ShadowMapLayout CalculateShadowMapLayout(int lightType, float viewWidth, float viewHeight, const Rectf& screenRect,
    int resolutionShift, int splitCount, const Nerra::GraphicsCaps& caps)
{
    ShadowMapLayout layout;
    // Picks the higher of two size caps for each light type.
    const bool large = caps.videoMemoryMB >= kLargeVideoMemoryMB;
    int base = 128;
    int cap = std::numeric_limits<int>::max();
    int minimum = 16;
    bool sized = true;
    switch (lightType)
    {
        case kLightTypeDirectional:
            // A directional map is sized by the larger side of the view alone, since its light
            // reaches the whole screen. A 1920 x 1080 view gives about 7296, rounded up to 8192; a
            // shift of 2 makes that 2048.
            base = int(float(int(std::max(viewWidth, viewHeight))) * 3.8f);
            cap = std::min(large ? 4096 : 2048, caps.maxRenderTextureSize);
            minimum = 32;
            break;
        case kLightTypeSpot:
            // Spot and point maps follow the part of the screen the light covers. A spot light
            // gets twice the larger covered side, because one map holds its whole view; a point
            // light gets that side once for each of its six faces.
            base = int(2.0f * std::max(viewWidth * screenRect.width, viewHeight * screenRect.height));
            cap = std::min(large ? 2048 : 1024, caps.maxRenderTextureSize);
            break;
        case kLightTypePoint:
            base = int(std::max(viewWidth * screenRect.width, viewHeight * screenRect.height));
            cap = std::min(large ? 1024 : 512, caps.maxCubeMapSize);
            break;
        default:
            // Any other light type keeps the plain 128, untouched by the shift, the minimum and
            // the cap.
            sized = false;
            break;
    }
    int size = 128;
    if (sized)
    {
        // Rounding up before the shift keeps the size a power of two.
        size = NextPowerOfTwo(base) >> resolutionShift;
        // The minimum is tested first and wins over the cap: a spot size shifted down to 8 becomes
        // 16.
        size = size < minimum ? minimum : std::min(size, cap);
    }

    layout.width = layout.height = size;
    if (lightType == kLightTypePoint)
    {
        // A cube map uses the colour format and ignores splitCount. It is usable just where the
        // device can render to cube maps, and the caller must test that before asking for a
        // texture.
        layout.format = kFormatDefaultColor;
        layout.cube = true;
        layout.usable = caps.hasRenderToCubemap;
        return layout;
    }
    layout.format = caps.hasNativeShadowMap ? kFormatShadowMap : kFormatDepth;
    // Two cascades lie side by side, so half the height makes their tiles square: 2048 x 1024
    // holds two of 1024 x 1024.
    if (splitCount == 2)
        layout.height = size / 2;
    layout.usable = true;
    return layout;
}

bool FitShadowMapInBudget(ShadowMapLayout& layout, float videoMemoryMB, int64_t textureBytes, int64_t renderTextureBytes)
{
    // Kilobytes, from megabytes of video memory and bytes in use. With 1024 MB and 256 MB in use,
    // 0.3 * (1048576 - 262144) gives 235929. When more is in use than the device has, the budget
    // is negative and no size can meet it.
    const int budgetKB = int(kBudgetFraction * (double(videoMemoryMB) * 1024.0 - double(textureBytes + renderTextureBytes) / 1024.0));
    for (;;)
    {
        const int bytes = RenderTexture::GetRenderTextureMemorySize(layout.width, layout.height, 1, layout.format,
            kDepthBuffer16, layout.cube ? Nerra::kTexDimCUBE : Nerra::kTexDim2D, false);
        if (bytes / 1024 < budgetKB)
            break;
        // Decided before the halving, so the loop ends after one more cut. A 16 x 16 map that is
        // too big is tried again at 8 x 8; if that is too big as well it drops to 4 x 4 and the
        // function returns false. The layout is changed even then.
        const bool last = layout.width < 10 || layout.height <= 9;
        layout.width /= 2;
        layout.height /= 2;
        if (last)
            break;
    }
    return layout.width >= 5 && layout.height >= 5;
}

uint32_t QuantizeShadowCasterDepth(float clipZ, float clipW)
{
    // Written as a negated test so that NaN is caught along with zero and negative w; those
    // casters get the nearest depth.
    if (!(clipW > 0.0f))
        return 0;
    const float depth = std::max(clipZ / clipW, 0.0f);
    if (depth > 1.0f)
        return kDepthMask;
    // A depth of 0.5 gives 8191 and a depth of 1 gives 16383. Anything beyond 1 has already
    // returned the same top value, so it cannot spill into the transform type bits.
    return uint32_t(depth * float(kDepthMask)) & kDepthMask;
}

uint32_t MakeShadowCasterSortKey(int meshID, int transformType, uint32_t quantizedDepth)
{
    // Mesh id in bits 16 to 31, transform type in 14 and 15, depth below. Mesh 5, type 1 and depth
    // 8191 give 327680 + 16384 + 8191 = 352255. Only the low 16 bits of the mesh id are kept.
    return (uint32_t(meshID) << 16) | ((uint32_t(transformType) & 3u) << 14) | (quantizedDepth & kDepthMask);
}

void SortShadowCasterKeys(ShadowCasterSortKey* keys, int count)
{
    // The material key fills the high half, so casters group by material, then mesh, then
    // transform type, and run near to far within a group. RenderShadowCasters relies on this to
    // find runs it can batch by comparing neighbours. Equal keys may come out in any order.
    std::sort(keys, keys + count, [](const ShadowCasterSortKey& a, const ShadowCasterSortKey& b) {
        const uint64_t left = (uint64_t(a.materialKey) << 32) | a.sortKey;
        const uint64_t right = (uint64_t(b.materialKey) << 32) | b.sortKey;
        return left < right;
    });
}

void RenderShadowCasters(int cascade, const dynamic_array<ShadowCaster>& casters,
    const dynamic_array<ShadowCasterPart>& parts, const ShadowCullData& data)
{
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    Matrix4x4f savedView, savedWorld;
    // Copied by value so that both matrices can be put back at the end, whatever the draws set on
    // the device.
    std::memcpy(savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(savedWorld.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
    device.SetInverseScale(1.0f);

    int count = 0;
    const uint32_t bit = 1u << cascade;
    // Counts the parts first, so the key buffer is chosen before it is filled. The mask test must
    // stay the same as in the filling loop below, or the keys would overrun the buffer.
    for (const ShadowCaster& caster : casters)
    {
        if ((caster.splitMask & bit) != 0)
            count += caster.partsEnd - caster.partsStart;
    }

    ShadowCasterSortKey stackKeys[kStackKeyCount];
    dynamic_array<ShadowCasterSortKey> heapKeys(kMemTempAlloc);
    ShadowCasterSortKey* keys = stackKeys;
    if (size_t(count) * sizeof(ShadowCasterSortKey) >= kStackKeyBytes)
    {
        // May stay uninitialized, as the filling loop writes exactly count keys.
        heapKeys.resize_uninitialized(size_t(count));
        keys = heapKeys.data();
    }

    int written = 0;
    // Depth for sorting comes from the matrix in data, not from the matrices set on the device for
    // a face or cascade. It affects the order of the draws, not where they land. The array is
    // column-major, so elements 2, 6, 10 and 14 form the z row and 3, 7, 11 and 15 the w row.
    const float* m = data.worldToClip.GetPtr();
    for (size_t c = 0; c < casters.size(); ++c)
    {
        const ShadowCaster& caster = casters[c];
        if ((caster.splitMask & bit) == 0)
            continue;
        BaseRenderer& renderer = *caster.node->renderer;
        // Called for its effect, as the result is dropped; it must run before the bounds and the
        // transform info are read below.
        if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
            renderer.GetWorldAABB();
        const Vector3f& p = caster.worldAABB->m_Center;
        const float clipZ = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float clipW = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        const uint32_t depth = QuantizeShadowCasterDepth(clipZ, clipW);
        // One key serves every part of the caster; parts are told apart by the material key.
        const uint32_t sortKey =
            MakeShadowCasterSortKey(renderer.GetMeshID(), renderer.GetTransformInfo().transformType, depth);
        for (int part = caster.partsStart; part < caster.partsEnd; ++part)
        {
            Nerra::Material& material = *parts[size_t(part)].material;
            // The properties must exist before the state key is asked for.
            if (material.GetProperties() == nullptr)
                material.BuildProperties();
            ShadowCasterSortKey& key = keys[written++];
            key.sortKey = sortKey;
            key.materialKey = material.GetStateKey();
            key.casterIndex = int(c);
            key.partIndex = part;
        }
    }
    SortShadowCasterKeys(keys, written);
    // Counts parts, not renderers, and counts them even when their shader has no shadow pass.
    device.GetFrameStats().AddShadowCasters(written);

    Nerra::DynamicBatchRenderer batcher;
    const Nerra::ChannelBindings* channels = nullptr;
    for (int i = 0; i < written; ++i)
    {
        const ShadowCasterSortKey& key = keys[i];
        const ShadowCaster& caster = casters[size_t(key.casterIndex)];
        const ShadowCasterPart& part = parts[size_t(key.partIndex)];
        BaseRenderer& renderer = *caster.node->renderer;
        renderer.ApplyCustomProperties(*part.material, *part.shader, part.subShaderIndex);
        // Depth bits are masked out, so casters of one mesh, transform type, material key and
        // property hash stay in one run. Keys 352255 and 344065 differ in depth alone and both
        // mask to 344064. The test for i == 0 comes first because there is no earlier key to read.
        const bool changed = i == 0 || (key.sortKey & ~kDepthMask) != (keys[i - 1].sortKey & ~kDepthMask) ||
                             key.materialKey != keys[i - 1].materialKey ||
                             renderer.GetCustomPropertiesHash() !=
                                 casters[size_t(keys[i - 1].casterIndex)].node->renderer->GetCustomPropertiesHash();
        if (changed)
        {
            // Queued draws belong to the pass set before, so they have to go out before the next
            // pass is set.
            batcher.Flush();
            const Prismal::RuntimeShader* runtime = part.shader->GetRuntimeShader();
            // Without a runtime shader or a shadow pass, channels becomes null and the whole run
            // is skipped, up to the next change.
            const int pass = runtime != nullptr ? runtime->GetSubShader(part.subShaderIndex).m_ShadowCasterPass : -1;
            channels = pass >= 0 ? part.material->SetPassWithShader(pass, part.shader, part.subShaderIndex) : nullptr;
        }
        if (channels != nullptr)
        {
            const TransformInfo& info = renderer.GetTransformInfo();
            batcher.Add(renderer, part.subMeshIndex, *channels, info.worldMatrix, info.transformType);
        }
    }
    // The last run is still queued here and must be drawn before the saved matrices return.
    batcher.Flush();
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

bool CalculateShadowFadeParams(const RenderLoopCamera& camera, float strength, Vector4f& outLightShadowData,
    Vector4f& outFadeCenterAndType)
{
    // Shadows cannot reach past the camera's far plane, whatever the quality level asks for.
    const float distance = std::min(CurrentQuality().shadowDistance, camera.GetFar());
    float radius = distance;
    Vector3f centre = camera.GetPosition();
    Vector3f sphereCentre;
    float sphereRadius = 0.0f;
    const bool sphere = CalculateShadowSphere(camera, sphereCentre, sphereRadius);
    // Without a sphere the fade is centred on the camera, with the shadow distance as its radius.
    if (sphere)
    {
        centre = sphereCentre;
        radius = sphereRadius;
    }
    // The z and w values make a ramp over the last fifth of the distance: d * z + w. For a
    // distance and radius of 100, z is 0.05 and w is -4, which gives 0 at 80 and 1 at 100. With a
    // radius of zero, z is 0 and w is 1, so everything counts as fully faded and no division by
    // zero takes place.
    if (radius > 0.0f)
    {
        const float fadeRange = 0.2f * distance;
        outLightShadowData = Vector4f(1.0f - strength, camera.GetFar() / distance, 1.0f / fadeRange,
            -(radius - fadeRange) / fadeRange);
    }
    else
        outLightShadowData = Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    outFadeCenterAndType = Vector4f(centre.x, centre.y, centre.z, sphere ? 1.0f : 0.0f);
    return sphere;
}

RenderTexture* RenderShadowMap(ShadowMapCullData& data, const VisibleLight& visible, const MinMaxAABB& receiverBounds,
    Matrix4x4f outShadowMatrices[kMaxShadowCascades])
{
    // Returns null when there is nothing to draw or the map cannot be made. On success the caller
    // gets a texture from the temporary pool, which is not released here.
    if (!receiverBounds.IsValid() || visible.light == nullptr || data.sceneCullParameters == nullptr)
        return nullptr;
    const Light& light = *visible.light;
    const int type = light.GetType();
    // Resolution setting 3 keeps the full size; setting 0 shifts by 3 and makes each side an
    // eighth.
    data.resolutionShift = 3 - light.GetShadowResolution();
    // Has to run before the layout, which halves the height for two splits, and before the loop
    // below, which zeroes the matrices of the unused cascades.
    SetupShadowSplits(data, type);
    for (int i = data.splitCount; i < kMaxShadowCascades; ++i)
        outShadowMatrices[i].SetZero();

    const Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    ShadowMapLayout layout = CalculateShadowMapLayout(type, data.viewWidth, data.viewHeight, visible.screenRect,
        data.resolutionShift, data.splitCount, caps);
    if (!layout.usable)
        return nullptr;
    // The device keeps no texture-memory counter apart from its render textures.
    if (!FitShadowMapInBudget(layout, caps.videoMemoryMB, 0, device.GetFrameStats().GetRenderTextureBytes()))
        return nullptr;

    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* map = pool->GetTemporary(layout.width, layout.height, kDepthBuffer16, layout.format,
        layout.cube ? TempRenderTexturePool::kCubeMap : 0, TempRenderTexturePool::kReadWriteLinear, 1);
    if (map == nullptr)
        return nullptr;
    // Filtering is turned on for soft shadows in the native shadow format alone; the mode is set
    // both ways because the texture comes from a pool.
    const bool soft = layout.format == kFormatShadowMap && light.GetShadowType() > 1;
    map->SetFilterMode(soft ? 1 : 0);
    map->ApplySettings();
    // From here on, each failure has to give the texture back to the pool.
    if (!map->IsCreated() && !map->Create())
    {
        pool->ReleaseTemporary(map);
        return nullptr;
    }

    // The light's casters, marked visible for this frame.
    MinMaxAABB casterBounds;
    dynamic_array<ShadowCaster> casters(kMemTempAlloc);
    dynamic_array<ShadowCasterPart> parts(kMemTempAlloc);
    casters.reserve(64);
    parts.reserve(64);
    {
        // The lists live in this block alone, so their temporary memory is freed before the
        // drawing starts.
        CasterIndexLists lists(*data.sceneCullParameters);
        CullShadowCasters(light, data, data.sceneCullParameters->useSingleLightmapsInForward, lists.lists);
        if (CullingScene* scene = GetCullingScene())
            scene->SetVisible(lists.lists);
        CollectShadowCasters(light, data, lists.lists, casterBounds, casters, parts);
    }
    // A light with no casters needs no map, so the caller gets null rather than an empty texture.
    if (casters.empty())
    {
        pool->ReleaseTemporary(map);
        return nullptr;
    }

    // Taken after the last early return, so every path that changes the matrices reaches Restore.
    DeviceMatrixState matrices(device);
    // Gives the cascade fit a box to work with when the casters bring no valid bounds.
    if (!casterBounds.IsValid())
        casterBounds = receiverBounds;
    const Transform* transform = light.GetGameObjectPtr() != nullptr ? light.GetGameObject().GetTransformPtr() : nullptr;
    Matrix4x4f lightToWorld;
    // A light without a transform is treated as sitting at the origin and facing along +z.
    lightToWorld.SetIdentity();
    if (transform != nullptr)
        transform->GetLocalToWorldMatrixNoScale(lightToWorld);
    const Vector3f position = lightToWorld.GetPosition();

    if (type == kLightTypePoint)
    {
        const float range = light.GetRange();
        SetBuiltinVector("_LightPositionRange", Vector4f(position.x, position.y, position.z, 1.0f / range));
        // A range of 10 gives a near plane of 0.01, and a range of 0.5 gives 0.005. The far plane
        // lies one percent past the range, so casters right at its edge are not clipped.
        const float nearPlane = std::min(0.01f, 0.01f * range);
        const float farPlane = 1.01f * range;
        Matrix4x4f projection;
        // Ninety degrees with square faces: the six views meet edge to edge and cover every
        // direction.
        projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(map, 0, face);
            ClearShadowTarget(device);
            const Matrix4x4f view = CubeFaceView(face, position);
            SetMatrices(device, projection, view);
            SetShadowProjectionParams(nearPlane, farPlane);
            Plane planes[6];
            ExtractProjectionPlanes(projection * view, planes);
            // Mask 15 tests the first four of the six planes. The result replaces the caster's
            // splitMask for each face, and the draw below reads it as cascade 0.
            for (ShadowCaster& caster : casters)
                caster.splitMask = IntersectAABBPlaneBoundsMasked(*caster.worldAABB, planes, 15) ? 1u : 0u;
            RenderShadowCasters(0, casters, parts, data);
        }
        outShadowMatrices[0].SetIdentity();
    }
    else if (type == kLightTypeSpot)
    {
        RenderTexture::SetActive(map);
        ClearShadowTarget(device);
        const float range = light.GetRange();
        const float nearPlane = 0.04f * range;
        // The light looks along its +z axis while the projection expects a view down -z, so z is
        // mirrored.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Matrix4x4f view = flip * light.GetWorldToLightMatrix();
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetSpotCotangent(), nearPlane, range);
        SetMatrices(device, projection, view);
        SetBuiltinVector("nerra_LightShadowBias", Vector4f(light.GetShadowSettings().m_Bias, 0.0f, 0.0f, 0.0f));
        // Read from right to left: world to light view, to clip space, to 0..1 texture
        // coordinates.
        outShadowMatrices[0] = BiasMatrix() * projection * view;
        SetShadowProjectionParams(nearPlane, range);
        // Draws the casters whose splitMask has bit 0, as CollectShadowCasters left it; this
        // branch does not cull again.
        RenderShadowCasters(0, casters, parts, data);
    }
    else
    {
        RenderTexture::SetActive(map);
        // Cleared once for the whole map, because the cascades share it as tiles.
        ClearShadowTarget(device);
        RenderShadowCascades(data, light, receiverBounds, casterBounds, casters, parts, layout.width, layout.height,
            outShadowMatrices);
    }
    matrices.Restore();
    return map;
}

// Cascades.

void CalculateShadowSplitDistances(float nearDistance, float farDistance, int count, float outDistances[5],
    float outFractions[5])
{
    if (count < 1)
        count = 1;
    // There is one more boundary than there are splits, so index count holds the far end.
    outDistances[0] = nearDistance;
    outFractions[0] = 0.0f;
    outDistances[count] = farDistance;
    outFractions[count] = 1.0f;
    // Four splits cover 1, 2, 4 and 8 fifteenths, each twice as deep as the last: from 0 to 150
    // the boundaries are 10, 30, 70 and 150. Two splits meet at a third, here 50. For other counts
    // the inner boundaries are not written, which is why SetupShadowSplits passes 1, 2 or 4.
    if (count == 4)
    {
        outFractions[1] = 1.0f / 15.0f;
        outFractions[2] = 3.0f / 15.0f;
        outFractions[3] = 7.0f / 15.0f;
    }
    else if (count == 2)
        outFractions[1] = 1.0f / 3.0f;
    else
        return;
    for (int i = 1; i < count; ++i)
        outDistances[i] = nearDistance + (farDistance - nearDistance) * outFractions[i];
}

void SetupShadowSplits(ShadowMapCullData& data, int lightType)
{
    const RenderLoopCamera* camera = data.camera;
    const bool perspective = camera != nullptr && !camera->GetOrthographic();
    int count = 1;
    // Several cascades need a directional light, a perspective camera and a renderer outside the
    // three numbers tested below; otherwise one split spans the whole shadow distance.
    if (lightType == kLightTypeDirectional && perspective)
    {
        const int renderer = Nerra::IsGfxDevice() ? int(Nerra::GetGfxDevice().GetRenderer()) : 0;
        if (renderer != 8 && renderer != 11 && renderer != 12)
        {
            // Only 1, 2 and 4 have cascade boundaries: another count takes the next smaller of them.
            const int asked = CurrentQuality().shadowCascades;
            count = asked >= 4 ? 4 : asked >= 2 ? 2 : 1;
        }
        CalculateShadowSplitDistances(data.projectionNear, data.shadowDistance, count, data.splitDistances,
            data.splitFractions);
    }
    else
    {
        data.splitDistances[0] = camera != nullptr ? camera->GetNear() : data.projectionNear;
        data.splitDistances[1] = data.shadowDistance;
        data.splitFractions[0] = 0.0f;
        data.splitFractions[1] = 1.0f;
    }
    data.splitCount = count;
    // Boundaries past the last split are filled by growing the one before by a tenth, so they keep
    // rising: 150 is followed by 165 and 181.5.
    for (int i = count + 1; i <= kMaxShadowCascades; ++i)
    {
        data.splitDistances[i] = data.splitDistances[i - 1] * 1.1f;
        data.splitFractions[i] = data.splitFractions[i - 1] * 1.1f;
    }
    // The w value is a squared radius, and minus infinity is below any squared distance, so no
    // point lies inside an unused sphere.
    for (Vector4f& sphere : data.splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
}

ShadowCascadeTile CalculateShadowCascadeTile(int cascade, int count, int mapWidth, int mapHeight)
{
    ShadowCascadeTile tile;
    tile.columns = count == 2 || count == 4 ? 2 : 1;
    tile.rows = count == 4 ? 2 : 1;
    // Tiles fill row by row. Cascade 3 of 4 in a 2048 map gets column 1, row 1 and starts at
    // (1024, 1024).
    const int column = cascade % tile.columns;
    const int row = cascade / tile.columns;
    const int width = mapWidth / tile.columns;
    const int height = mapHeight / tile.rows;
    tile.x = column * width;
    tile.y = row * height;
    tile.width = width;
    tile.height = height;
    // A lone cascade leaves a border of one texel undrawn, which keeps the cleared farthest value.
    // A width of 1024 becomes 1022, starting at 1.
    if (count == 1)
    {
        tile.x += 1;
        tile.y += 1;
        tile.width -= 2;
        tile.height -= 2;
    }
    // Takes 0..1 coordinates into the tile's part of the map: in column 1 of 2, an x of 0.5
    // becomes 0.75.
    tile.matrix.SetIdentity();
    tile.matrix.Get(0, 0) = 1.0f / float(tile.columns);
    tile.matrix.Get(1, 1) = 1.0f / float(tile.rows);
    tile.matrix.Get(0, 3) = float(column) / float(tile.columns);
    tile.matrix.Get(1, 3) = float(row) / float(tile.rows);
    return tile;
}

namespace
{
    constexpr float kNoSphereRadius = -1e9f;

    // The slice of the view between two depths, clipped to the receivers' box: the corners of the clipped
    // faces and the box corners inside the slice. Moving the points along the light would not change their
    // extents across it, which is all the fit reads.
    int ClipFrustumToBounds(const Vector3f slice[8], const MinMaxAABB& bounds, Vector3f* out, int capacity)
    {
        // Corners 0 to 3 are one end of the slice and 4 to 7 the other, in matching order. The
        // winding does not matter, as normals are turned towards the centre below.
        static const int kFaces[6][4] = { { 0, 1, 2, 3 }, { 4, 5, 6, 7 }, { 0, 1, 5, 4 }, { 1, 2, 6, 5 },
            { 2, 3, 7, 6 }, { 3, 0, 4, 7 } };
        int count = 0;
        Vector3f centre(0, 0, 0);
        for (int i = 0; i < 8; ++i)
            centre += slice[i];
        centre = centre / 8.0f;
        for (const auto& face : kFaces)
        {
            // A quad gains at most one point at each of the six box planes, so 10 is the most it
            // can reach. Six faces and eight box corners make at most 68 points, within the 128
            // the caller gives.
            Vector3f polygon[16];
            int n = 4;
            for (int i = 0; i < 4; ++i)
                polygon[i] = slice[face[i]];
            for (int axis = 0; axis < 3 && n > 0; ++axis)
            {
                for (int side = 0; side < 2 && n > 0; ++side)
                {
                    const float limit = side == 0 ? bounds.min[axis] : bounds.max[axis];
                    // Makes the distance positive inside the box for both the lower and the upper
                    // limit.
                    const float sign = side == 0 ? 1.0f : -1.0f;
                    Vector3f clipped[16];
                    int m = 0;
                    for (int i = 0; i < n; ++i)
                    {
                        const Vector3f& a = polygon[i];
                        const Vector3f& b = polygon[(i + 1) % n];
                        const float da = sign * (a[axis] - limit);
                        const float db = sign * (b[axis] - limit);
                        if (da >= 0.0f && m < 16)
                            clipped[m++] = a;
                        // The edge crosses the limit, so da and db differ and the division is
                        // defined. With da = 3 and db = -1 the new point lies three quarters of
                        // the way from a to b.
                        if ((da >= 0.0f) != (db >= 0.0f) && m < 16)
                            clipped[m++] = a + (b - a) * (da / (da - db));
                    }
                    n = m;
                    for (int i = 0; i < n; ++i)
                        polygon[i] = clipped[i];
                }
            }
            // Neighbouring faces yield the same points twice, which does no harm since the caller
            // takes just their minimum and maximum.
            for (int i = 0; i < n && count < capacity; ++i)
                out[count++] = polygon[i];
        }
        Vector3f corners[8];
        bounds.GetVertices(corners);
        // Needed when the box pokes into the slice or lies wholly inside it, where clipping the
        // faces alone would miss its corners.
        for (const Vector3f& corner : corners)
        {
            bool inside = true;
            for (const auto& face : kFaces)
            {
                Vector3f normal = Cross(slice[face[1]] - slice[face[0]], slice[face[2]] - slice[face[0]]);
                if (Dot(normal, centre - slice[face[0]]) < 0.0f)
                    normal = -normal;
                if (Dot(normal, corner - slice[face[0]]) < 0.0f)
                {
                    inside = false;
                    break;
                }
            }
            if (inside && count < capacity)
                out[count++] = corner;
        }
        // Zero means that the slice and the box do not meet.
        return count;
    }
}

void FitShadowCascade(int cascade, ShadowMapCullData& data, const Matrix4x4f& lightToWorld,
    const MinMaxAABB& receiverBounds, const MinMaxAABB& casterBounds, int tileWidth, int tileHeight,
    ShadowCascadeInfo& out)
{
    // Everything gets a neutral value first, so the early returns below leave a disabled cascade
    // with defined matrices.
    out.enabled = false;
    out.lightMatrix.SetIdentity();
    out.viewMatrix.SetIdentity();
    out.projMatrix.SetIdentity();
    out.worldToClip.SetIdentity();
    out.shadowMatrix.SetIdentity();
    out.sphereCenter = Vector3f(0, 0, 0);
    out.sphereRadius = kNoSphereRadius;
    out.minViewDistance = out.maxViewDistance = 0.0f;
    out.nearPlane = out.farPlane = 0.0f;
    // Squaring drops the sign and leaves 1e18 in w, a sphere about the origin that takes in any
    // point of an ordinary scene.
    data.splitSpheres[cascade] = Vector4f(0, 0, 0, kNoSphereRadius * kNoSphereRadius);

    const RenderLoopCamera& camera = *data.camera;
    const bool stableFit = CurrentQuality().shadowProjection != 0;
    const float nearDistance = data.projectionNear;
    const float farDistance = data.projectionFar;
    float shadowDistance = data.shadowDistance;
    Vector3f corners[8];
    // The stable fit works on view-space corners, and its sphere is moved to world space later.
    // The other fit takes world-space corners, as it clips them against the receivers' world box.
    if (stableFit)
    {
        Matrix4x4f projection, inverse;
        camera.CalculateProjection(nearDistance, farDistance, projection);
        if (!projection.Invert(inverse))
            inverse.SetIdentity();
        GetFrustumPoints(inverse, corners);
        // The length of a far corner's ray per unit of view depth.
        const float k = Magnitude(corners[6]) / farDistance;
        const float f = CalculateShadowSphereOffset(camera);
        // Shortens the distance D to the depth where the frustum's corner rays leave a sphere
        // centred at f * D on the view axis with radius (1 - f) * D. With D = 90, f = 0.5 and k *
        // k = 3 the factor is 1/3: the corners at depth 30 lie exactly 45 from the centre at 45.
        shadowDistance *= (f + std::sqrt(f * f + k * k * (1.0f - 2.0f * f))) / (k * k);
    }
    else
        GetFrustumPoints(data.clipToWorld, corners);
    // The part of the near-to-far range that has shadows: near 1, far 1001 and a shadow distance
    // of 101 give 0.1. The split fractions are scaled by it before the slice is cut.
    const float t = (shadowDistance - nearDistance) / (farDistance - nearDistance);
    if (t <= 1e-5f)
        return;

    const float range = farDistance - nearDistance;
    out.minViewDistance = nearDistance + range * t * data.splitFractions[cascade];
    out.maxViewDistance = nearDistance + range * t * data.splitFractions[cascade + 1];
    Vector3f slice[8];
    GetFrustumSlice(corners, t * data.splitFractions[cascade], t * data.splitFractions[cascade + 1], slice);

    Vector3f clipped[128];
    int clippedCount = 0;
    if (!stableFit)
    {
        // A slice that misses the receivers has nothing to shade, so the cascade stays disabled
        // and is not drawn.
        clippedCount = ClipFrustumToBounds(slice, receiverBounds, clipped, 128);
        if (clippedCount == 0)
        {
            out.projMatrix.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            return;
        }
    }

    const Vector3f axisX = Normalize(lightToWorld.GetAxis(0));
    const Vector3f axisY = Normalize(lightToWorld.GetAxis(1));
    const Vector3f axisZ = Normalize(lightToWorld.GetAxis(2));
    const Vector3f casterCentre = (casterBounds.min + casterBounds.max) * 0.5f;
    const float halfDiagonal = Magnitude(casterBounds.max - casterBounds.min) * 0.5f;
    // A reference point ahead of the casters on the light's side; a half diagonal of 10 puts it 12
    // units back from their centre. The extents below are measured from it.
    const Vector3f provisional = casterCentre - axisZ * (1.2f * halfDiagonal);

    MinMaxAABB all;
    // The depth range spans casters and receivers together, so a caster outside the slice can
    // still throw its shadow into it.
    MinMaxAABB::Combine(all, casterBounds, receiverBounds);
    Vector3f boxCorners[8];
    all.GetVertices(boxCorners);
    float zMin = std::numeric_limits<float>::infinity(), zMax = -zMin;
    for (const Vector3f& corner : boxCorners)
    {
        const float z = Dot(corner - provisional, axisZ);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    const float depthCentre = 0.5f * (zMin + zMax);
    const float halfDepth = 0.5f * (zMax - zMin);

    float centreX, centreY, halfX, halfY;
    if (stableFit)
    {
        // A sphere keeps its size as the camera turns, so the texel size stays the same. The
        // extents are square for the same reason.
        Sphere sphere = CalculateFrustumSliceSphere(slice);
        // The farthest depth the sphere reaches, capped at the shadow distance. View-space z is
        // negative in front of the camera, hence the absolute value: a centre at -20 with radius
        // 15 reaches 35.
        out.maxViewDistance = std::min(data.shadowDistance, std::fabs(sphere.center.z) + sphere.radius);
        const Vector3f worldCentre = camera.GetCameraToWorldMatrix().MultiplyPoint3(sphere.center);
        out.sphereCenter = worldCentre;
        out.sphereRadius = sphere.radius;
        halfX = halfY = sphere.radius;
        centreX = Dot(worldCentre - provisional, axisX);
        centreY = Dot(worldCentre - provisional, axisY);
    }
    else
    {
        float xMin = std::numeric_limits<float>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
        for (int i = 0; i < clippedCount; ++i)
        {
            const float x = Dot(clipped[i] - provisional, axisX);
            const float y = Dot(clipped[i] - provisional, axisY);
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            yMin = std::min(yMin, y);
            yMax = std::max(yMax, y);
        }
        centreX = 0.5f * (xMin + xMax);
        centreY = 0.5f * (yMin + yMax);
        halfX = 0.5f * (xMax - xMin);
        halfY = 0.5f * (yMax - yMin);
    }

    const Vector3f boxCentre = provisional + axisX * centreX + axisY * centreY + axisZ * depthCentre;
    // Leaves a margin at both ends of the depth range. With halfDepth 50 the origin lies 55 before
    // the middle, the contents run from 5 to 105 and the far plane is at 110.
    Vector3f origin = boxCentre - axisZ * (1.1f * halfDepth);
    // Whole texels across the light, so the map does not crawl as the camera moves.
    const double texelX = double(2.0f * halfX) / double(std::max(tileWidth, 1));
    // Done in double, since a remainder by a tiny texel loses precision in float. With a texel of
    // 0.5, an origin at 7.3 moves to 7.0. An extent of zero skips the step, as a remainder by zero
    // is NaN.
    const double texelY = double(2.0f * halfY) / double(std::max(tileHeight, 1));
    if (texelX > 0.0)
        origin -= axisX * float(std::fmod(double(Dot(origin, axisX)), texelX));
    if (texelY > 0.0)
        origin -= axisY * float(std::fmod(double(Dot(origin, axisY)), texelY));

    out.lightMatrix.SetPositionAndBasis(origin, axisX, axisY, axisZ);
    Matrix4x4f inverse;
    if (!out.lightMatrix.Invert(inverse))
        inverse.SetIdentity();
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // The same mirroring of z as for the spot light, from the light's +z to a view down -z.
    out.viewMatrix = flip * inverse;
    out.nearPlane = 0.1f;
    out.farPlane = 2.2f * halfDepth;
    out.projMatrix.SetOrtho(-halfX, halfX, -halfY, halfY, out.nearPlane, out.farPlane);
    out.worldToClip = out.projMatrix * out.viewMatrix;
    out.shadowMatrix = BiasMatrix() * out.worldToClip;
    out.enabled = true;
    // Without the stable fit the sphere still has its starting values, so w is again 1e18.
    data.splitSpheres[cascade] = Vector4f(out.sphereCenter.x, out.sphereCenter.y, out.sphereCenter.z,
        out.sphereRadius * out.sphereRadius);
}

void RenderShadowCascades(ShadowMapCullData& data, const Light& light, const MinMaxAABB& receiverBounds,
    const MinMaxAABB& casterBounds, dynamic_array<ShadowCaster>& casters, const dynamic_array<ShadowCasterPart>& parts,
    int mapWidth, int mapHeight, Matrix4x4f outShadowMatrices[kMaxShadowCascades])
{
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    const int count = std::clamp(data.splitCount, 1, kMaxShadowCascades);
    const Transform* transform = light.GetGameObjectPtr() != nullptr ? light.GetGameObject().GetTransformPtr() : nullptr;
    Matrix4x4f lightToWorld;
    lightToWorld.SetIdentity();
    if (transform != nullptr)
        transform->GetLocalToWorldMatrixNoScale(lightToWorld);
    const Vector3f lightDirection = Normalize(lightToWorld.GetAxis(2));

    ShadowCascadeInfo cascades[kMaxShadowCascades];
    ShadowCascadeTile tiles[kMaxShadowCascades];
    // All cascades are fitted before the culling, which takes the whole array and decides the
    // splitMask bits that the draws below read.
    for (int i = 0; i < count; ++i)
    {
        tiles[i] = CalculateShadowCascadeTile(i, count, mapWidth, mapHeight);
        FitShadowCascade(i, data, lightToWorld, receiverBounds, casterBounds, mapWidth / tiles[i].columns,
            mapHeight / tiles[i].rows, cascades[i]);
    }
    CullCastersPerSplit(casters, cascades, count, lightToWorld, lightDirection, data);

    for (int i = 0; i < count; ++i)
    {
        const ShadowCascadeInfo& cascade = cascades[i];
        // A disabled cascade draws nothing and its tile keeps the cleared value; the identity
        // still gives its matrix slot a defined content.
        if (!cascade.enabled)
        {
            outShadowMatrices[i].SetIdentity();
            continue;
        }
        SetMatrices(device, cascade.projMatrix, cascade.viewMatrix);
        // Read back after SetMatrices, so it is the depth scale the device really uses for this
        // cascade. Scaling the bias by it turns it into projected depth: -0.02 and a bias of 0.05
        // give 0.001.
        const float deviceZ = device.GetDeviceProjectionMatrix()[10];
        SetBuiltinVector("nerra_LightShadowBias", Vector4f(-(deviceZ * light.GetShadowSettings().m_Bias), 1.0f, 0.0f, 0.0f));
        SetShadowProjectionParams(cascade.nearPlane, cascade.farPlane);
        // The tile step comes last, because it expects coordinates already in 0..1.
        outShadowMatrices[i] = tiles[i].matrix * cascade.shadowMatrix;
        device.SetViewport(tiles[i].x, tiles[i].y, tiles[i].width, tiles[i].height);
        RenderShadowCasters(i, casters, parts, data);
    }
}
