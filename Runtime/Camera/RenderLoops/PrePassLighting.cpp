/*
 * Accumulates the light of a camera's visible lights into one light buffer, reading the depth,
 * normals and stencil that the camera has already produced. RenderPrePassLights sets up the state
 * shared through LightPassContext, then calls RenderPrePassLight for the on-screen lights and
 * finally for the main light. Each light renders its shadow map if it has one, sets its shader
 * inputs and has DrawPrePassLightVolume cover its pixels with a mesh or quad, while stencil tests
 * choose which pixels count. The first light creates the buffer that later ones draw into. Shadow
 * work replaces targets and matrices, so these are put back before the light is drawn.
 */
#include "Runtime/Camera/RenderLoops/PrePassLighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Filters/Batching/MeshDrawing.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // Added on each side of the receivers' box, so a flat floor from 0 to 0 in height becomes
    // -0.01 to 0.01 and has some thickness for the shadow map to enclose.
    constexpr float kReceiverBoundsGrowth = 0.01f;
    // In viewport units, where 1 is the full height: a point light whose screen rectangle is 0.3
    // high gets the finer sphere, one 0.2 high the coarser.
    constexpr float kSmallLightScreenHeight = 0.25f;

    // Kept for the program's lifetime; each is looked up again while it does not resolve.
    struct PrePassResources
    {
        PPtr<Nerra::Material> lighting;
        PPtr<Nerra::Material> collector;
        PPtr<Mesh> icosahedron;
        PPtr<Mesh> icosphere;
        PPtr<Mesh> pyramid;
    };
    PrePassResources s_Resources;

    // Returns the cached material while its shader still resolves, otherwise makes a new one. Null
    // when the shader cannot be found; the slot then stays empty, so the next call tries again.
    Nerra::Material* HiddenMaterial(PPtr<Nerra::Material>& slot, const char* shaderName)
    {
        if (Nerra::Material* made = slot)
        {
            if (Shader* shader = made->GetShaderPPtr(); shader != nullptr)
                return made;
            // Its shader went away (a restart of the shader system): made again from the current one.
            DestroyObjectChecked(made);
            // Emptied before the lookup below, which may fail and return early; the slot would
            // otherwise go on referring to the destroyed material.
            slot = PPtr<Nerra::Material>();
        }
        const ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
        if (shader == nullptr)
            return nullptr;
        Nerra::Material* made = Nerra::Material::CreateMaterial(shader, 13);
        slot = made;
        return made;
    }

    // The class is checked before the cast, so a resource of another type under that name counts
    // as missing. A failed lookup stores null, which makes the next call search again.
    Mesh* BuiltinMesh(PPtr<Mesh>& slot, const char* name)
    {
        if (Mesh* mesh = slot)
            return mesh;
        Object* found = GetBuiltinResources().GetResource(ClassID::Mesh, name);
        Mesh* mesh = found != nullptr && found->IsDerivedFromClassID(ClassID::Mesh) ? static_cast<Mesh*>(found) : nullptr;
        slot = mesh;
        return mesh;
    }

    // Looked up at each use: a restart of the shader system gives names new ids.
    struct Names
    {
        int lightPos = InternPropertyName("_LightPos");
        int lightDir = InternPropertyName("_LightDir");
        int lightColor = InternPropertyName("_LightColor");
        int lightTexture = InternPropertyName("_LightTexture0");
        int lightTextureB = InternPropertyName("_LightTextureB0");
        int lightAsQuad = InternPropertyName("_LightAsQuad");
        int shadowMap = InternPropertyName("_ShadowMapTexture");
        int depthTexture = InternPropertyName("_CameraDepthTexture");
        int normalsTexture = InternPropertyName("_CameraNormalsTexture");
    };

    using Nerra::SetBuiltinVector;
    using Nerra::SetBuiltinMatrix;

    void SetGlobalVector(int name, const Vector4f& value)
    {
        const float values[4] = { value.x, value.y, value.z, value.w };
        Prismal::GetGlobalProperties()->SetVector(name, values);
    }

    // Null when there are no settings or no quality levels; RenderPrePassLights then takes the
    // shadow quality as 0, which turns shadows off.
    const QualitySetting* CurrentQuality()
    {
        const QualitySettings* quality = GetQualitySettings();
        return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? &quality->GetCurrent() : nullptr;
    }

    // Inverted on one axis is enough. A box with min equal to max is flat but not empty, so it
    // still receives shadows.
    bool IsEmpty(const MinMaxAABB& box)
    {
        return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z;
    }

    // What every light of one camera's light pass shares.
    struct LightPassContext
    {
        RenderLoop& loop;
        ShadowMapCullData shadowData;
        bool hasShadowData = false;
        int qualityShadows = 0;
        int lightmapsMode = 0;
        // Null until the first light that gets a texture stores it here; it also tells
        // RenderPrePassLights at the end whether anything was drawn.
        RenderTexture* lightBuffer = nullptr;
        RenderTexture* cameraTarget = nullptr;
        // Made once per pass and set again after each light, so that no stencil test carries over
        // into shadow maps or later drawing.
        const Nerra::DeviceStencilState* stencilOff = nullptr;
        MinMaxAABB receiverBounds;
        // The matrices in force when the pass began. Shadow maps and full-screen quads replace the
        // device's own, and lights are drawn with these put back.
        Matrix4x4f savedView;
        Matrix4x4f savedProjection;
        Vector4f fadeTerms;
        const LayerStencilTable* layers = nullptr;
        Nerra::Material* lighting = nullptr;
        Nerra::Material* collector = nullptr;
        bool hdr = false;
        Names names;

        explicit LightPassContext(RenderLoop& owner) : loop(owner) {}
    };

    // The light buffer is bound together with the camera's own depth surface because the light
    // volumes are tested against the scene's depth and stencil.
    Nerra::RenderSurfaceBase* CameraDepthSurface(const LightPassContext& context)
    {
        if (context.cameraTarget != nullptr)
            return context.cameraTarget->GetDepthSurfaceHandle();
        return context.loop.camera->GetTargetDepthSurface();
    }

    // The light buffer (or, without one, the camera target's colour) with the camera target's depth.
    void ActivateLightBuffer(const LightPassContext& context, uint32_t flags)
    {
        Nerra::RenderSurfaceBase* color = nullptr;
        RenderTexture* texture = context.lightBuffer != nullptr ? context.lightBuffer : context.cameraTarget;
        if (context.lightBuffer != nullptr)
            color = context.lightBuffer->GetColorSurfaceHandle();
        else if (context.cameraTarget != nullptr)
            color = context.cameraTarget->GetColorSurfaceHandle();
        else
            color = Nerra::GetGfxDevice().GetBackBufferColorSurface();
        RenderTexture::SetActiveTargets(1, &color, CameraDepthSurface(context), texture, 0, -1, int(flags));
    }

    // The light's world matrix without scale.
    Matrix4x4f LightToWorld(const Light& light)
    {
        // A light matrix that cannot be inverted gives identity, which puts the light's forward
        // direction on the world z axis instead of leaving undefined values.
        Matrix4x4f out;
        if (!light.GetWorldToLightMatrix().InvertAffine(out))
            out.SetIdentity();
        return out;
    }

    // World space to the light's cookie or falloff space. For types other than point, directional
    // and spot, set comes back false and the caller leaves the shader's matrix alone.
    Matrix4x4f LightMatrix(const Light& light, int type, bool& set)
    {
        Matrix4x4f out;
        out.SetIdentity();
        set = true;
        const Matrix4x4f& worldToLight = light.GetWorldToLightMatrix();
        if (type == kLightTypePoint)
            return worldToLight;
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        if (type == kLightTypeDirectional)
        {
            // Maps one cookie width to 0..1 around the light's axis: with a size of 10, a
            // light-space x of -5 gives 0 and an x of 5 gives 1. A size of 0 counts as 1, avoiding
            // the division by zero.
            const float size = light.GetCookieSize() != 0.0f ? 1.0f / light.GetCookieSize() : 1.0f;
            Matrix4x4f scale;
            scale.SetScale(Vector3f(size, size, 0.0f));
            return translate * scale * worldToLight;
        }
        if (type == kLightTypeSpot)
        {
            Matrix4x4f perspective;
            perspective.SetPerspectiveCotan(light.GetSpotCotangent(), 0.0f, light.GetRange());
            Matrix4x4f scale;
            scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
            // The half-unit shift stands left of the projection, so it is multiplied by w and
            // comes out as exactly 0.5 after the divide. Applied before the projection, it would
            // move the cookie by an amount that varies with distance.
            return translate * perspective * scale * worldToLight;
        }
        set = false;
        return out;
    }

    // Depth writes stay off for all drawing done through here: the volumes are tested against the
    // scene's depth, and writing their own would spoil the test for the next light.
    void SetDepthAndCull(Nerra::GfxDevice& device, int depthFunc, int cullMode)
    {
        Nerra::GfxDepthState depth;
        depth.depthWrite = false;
        depth.depthFunc = depthFunc;
        device.SetDepthState(device.CreateDepthState(depth));
        Nerra::GfxRasterState raster;
        raster.cullMode = cullMode;
        device.SetRasterState(device.CreateRasterState(raster));
    }

    // A full-screen quad whose normals carry the view-space corner on the far plane (the collector's rays).
    void DrawCollectorQuad(const RenderLoopCamera& camera, const Matrix4x4f& worldToView)
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        device.ImmediateBegin(Nerra::kPrimitiveQuads);
        for (const auto& corner : corners)
        {
            // The corner is taken on the far plane and moved into view space, so the interpolated
            // normal is a ray that reaches the far plane; scaled by a pixel's linear depth from 0
            // to 1 it gives the view-space position.
            const Vector3f world = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], camera.GetFar()));
            const Vector3f view = worldToView.MultiplyPoint3(world);
            device.ImmediateNormal(view.x, view.y, view.z);
            device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }

    RenderTexture* RenderPrePassLight(LightPassContext& context, const VisibleLight& visible, bool isMainLight);
}

// Covers the light's pixels with the pass the caller has already set; channels must come from that
// SetPass. Directional lights and asQuad draw the screen rectangle, spot lights a pyramid and
// point lights a sphere. The quad path saves and restores view and projection, since the caller
// may draw the same light again.
void DrawPrePassLightVolume(RenderLoop& loop, const VisibleLight& visible, const Vector3f& position,
    const Matrix4x4f& lightToWorld, bool asQuad, const Nerra::ChannelBindings& channels)
{
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    const Light& light = *visible.light;
    if (asQuad || visible.type == kLightTypeDirectional)
    {
        const RenderLoopCamera& camera = *loop.camera;
        Matrix4x4f view, projection;
        std::memcpy(view.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
        std::memcpy(projection.GetPtr(), device.GetProjectionMatrix(), sizeof(float) * 16);
        const Rectf& r = visible.screenRect;
        // Slightly beyond the near plane, so rounding does not clip the quad: a near distance of
        // 0.3 gives 0.3003.
        const float depth = camera.GetNear() * 1.001f;
        const float corners[4][2] = { { r.x, r.y }, { r.x, r.y + r.height }, { r.x + r.width, r.y + r.height },
            { r.x + r.width, r.y } };
        Vector3f world[4];
        for (int i = 0; i < 4; ++i)
            world[i] = camera.ViewportToWorldPoint(Vector3f(corners[i][0], corners[i][1], depth));
        LoadFullScreenOrthoMatrix(0.0f, camera.GetFar(), true, device);
        device.ImmediateBegin(Nerra::kPrimitiveQuads);
        for (int i = 0; i < 4; ++i)
        {
            // The normal holds the corner's world position just past the near plane, from which
            // the shader can build the ray through each pixel. The vertex itself is in viewport
            // units for the orthographic matrix loaded above.
            device.ImmediateNormal(world[i].x, world[i].y, world[i].z);
            device.ImmediateVertex(corners[i][0], corners[i][1], -depth);
        }
        device.ImmediateEnd();
        device.SetViewMatrix(view.GetPtr());
        device.SetProjectionMatrix(projection);
        return;
    }
    Matrix4x4f matrix;
    Mesh* mesh = nullptr;
    if (visible.type == kLightTypeSpot)
    {
        const float range = light.GetRange();
        // Range divided by the cotangent gives the width at the far end: range 10 with cotangent 1
        // gives 10, with 0.5 it gives 20. The lower limit keeps a zero cotangent from dividing by
        // zero.
        const float side = range / std::max(light.GetSpotCotangent(), 1e-6f);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(side, side, range));
        matrix = lightToWorld * scale;
        mesh = BuiltinMesh(s_Resources.pyramid, "pyramid.fbx");
    }
    else if (visible.type == kLightTypePoint)
    {
        const float range = light.GetRange();
        matrix.SetTranslate(position);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(range, range, range));
        matrix = matrix * scale;
        const bool large = visible.screenRect.height > kSmallLightScreenHeight;
        mesh = large ? BuiltinMesh(s_Resources.icosphere, "icosphere.fbx")
                     : BuiltinMesh(s_Resources.icosahedron, "icosahedron.fbx");
    }
    // Reached with no mesh when the builtin resource is missing, or for an area light that is not
    // drawn as a quad; nothing is drawn then.
    if (mesh == nullptr)
        return;
    Nerra::DrawMeshNow(channels, *mesh, matrix, -1);
}

// Both outputs are cleared first, so an early return leaves them null. The light buffer is a pool
// temporary that passes to the caller, while the main light's shadow texture is also listed among
// the loop's temporary buffers.
void RenderPrePassLights(RenderLoop& loop, const VisibleLightList& visibleLights, RenderTexture* cameraTarget,
    Nerra::TextureID depthTextureId, RenderTexture* normalsBuffer, RenderTexture*& outLightBuffer,
    const Vector4f& fadeTerms, const LayerStencilTable& layerTable, const MinMaxAABB& receiverBounds,
    RenderTexture*& outScreenShadow)
{
    outLightBuffer = nullptr;
    outScreenShadow = nullptr;
    if (!Nerra::IsGfxDevice())
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    LightPassContext context(loop);
    context.hdr = loop.camera->GetUsingHDR();
    context.cameraTarget = cameraTarget;
    context.fadeTerms = fadeTerms;
    context.layers = &layerTable;

    // 1. Settings, the shadow record and the receivers.
    const QualitySetting* quality = CurrentQuality();
    context.qualityShadows = quality != nullptr ? quality->shadows : 0;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    context.lightmapsMode = lightmaps != nullptr ? lightmaps->GetLightmapsMode() : 0;
    if (const ShadowCullData* shadows = static_cast<const ShadowCullData*>(loop.shadowCullData))
    {
        InitShadowMapCullData(*shadows, context.shadowData);
        context.hasShadowData = true;
    }
    context.receiverBounds = receiverBounds;
    // An empty box is left alone: growing one that is inverted by a hair, such as min 0.01 and max
    // 0, would turn it into a valid box. RenderPrePassLight relies on the empty state to skip
    // shadows.
    if (!IsEmpty(context.receiverBounds))
    {
        const Vector3f growth(kReceiverBoundsGrowth, kReceiverBoundsGrowth, kReceiverBoundsGrowth);
        context.receiverBounds = MinMaxAABB(receiverBounds.min - growth, receiverBounds.max + growth);
    }

    // 2. Resources.
    context.lighting = HiddenMaterial(s_Resources.lighting, "Hidden/Internal-PrePassLighting");
    // Without this material directional lights are drawn unshadowed, whereas without the lighting
    // material no light is drawn at all and step 7 supplies the buffer.
    context.collector = HiddenMaterial(s_Resources.collector, "Hidden/Internal-PrePassCollectShadows");
    // The results are not used here; the calls fill the cached slots before the first volume is
    // drawn, and DrawPrePassLightVolume fetches the meshes from them.
    BuiltinMesh(s_Resources.icosahedron, "icosahedron.fbx");
    BuiltinMesh(s_Resources.icosphere, "icosphere.fbx");
    BuiltinMesh(s_Resources.pyramid, "pyramid.fbx");

    // 3. Depth and normals for the light shaders.
    Prismal::PropertySheet* globals = Prismal::GetGlobalProperties();
    if (Nerra::GetGraphicsCaps().hasNativeDepthTexture && normalsBuffer != nullptr)
    {
        const int width = normalsBuffer->GetWidth();
        const int height = normalsBuffer->GetHeight();
        const Vector2f scale = cameraTarget != nullptr ? Vector2f(cameraTarget->GetUVScaleX(), cameraTarget->GetUVScaleY())
                                                       : Vector2f(1.0f, 1.0f);
        // The depth is known only by its texture id, so its size is taken from the normals buffer.
        // The texel size is the inverse: a width of 1000 gives 0.001, and a width of 0 counts as
        // 1.
        globals->SetTextureByID(context.names.depthTexture, depthTextureId, width, height,
            1.0f / float(std::max(width, 1)), 1.0f / float(std::max(height, 1)), scale.x, scale.y);
    }
    if (normalsBuffer != nullptr)
        globals->SetTexture(context.names.normalsTexture, normalsBuffer);

    // 4. Front faces, the stencil-off state, the matrices.
    device.SetNormalizationBackface(0, false);
    Nerra::GfxStencilState off;
    off.stencilEnable = false;
    context.stencilOff = device.CreateStencilState(off);
    // Must be read before any light is drawn, because the first shadow map or quad replaces them.
    std::memcpy(context.savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(context.savedProjection.GetPtr(), device.GetProjectionMatrix(), sizeof(float) * 16);
    device.SetWorldMatrix(Matrix4x4f::Identity().GetPtr());

    // 5. The lights on screen, the main light last.
    if (context.lighting != nullptr)
    {
        // With a main light, index 0 is reserved for it and the loop starts at 1. The main light
        // is drawn afterwards without the on-screen test.
        const size_t first = visibleLights.hasMainLight ? 1 : 0;
        for (size_t i = first; i < visibleLights.size(); ++i)
        {
            if (visibleLights[i].onScreen)
                RenderPrePassLight(context, visibleLights[i], false);
        }
        if (visibleLights.hasMainLight)
        {
            if (RenderTexture* shadow = RenderPrePassLight(context, visibleLights[0], true))
            {
                // The texture stays in use after this pass, so the loop's list of temporary
                // buffers takes it over. Shadow textures of other lights went back to the pool
                // inside RenderPrePassLight.
                AddRenderLoopTempBuffer(loop, shadow);
                outScreenShadow = shadow;
            }
        }
    }

    // 6. Keywords, fade and stencil back to rest.
    SetNoShadowKeywords();
    const bool dual = context.lightmapsMode == 1;
    Vector4f fade = fadeTerms;
    // Mode 1 passes the fade terms through unchanged. Other modes set the last two to 1, so (a, b,
    // c, d) becomes (a, b, 1, 1).
    if (!dual)
        fade.z = fade.w = 1.0f;
    SetBuiltinVector("nerra_LightmapFade", fade);
    device.SetStencilState(context.stencilOff, 0);

    // 7. No light drew: a small buffer that lights nothing and darkens nothing.
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    // Also reached when the lighting material is missing or no full buffer could be made. If the
    // small one fails as well, the output stays null.
    if (context.lightBuffer == nullptr && pool != nullptr)
    {
        RenderTexture* buffer = pool->GetTemporary(16, 16, 0, 0, 0, 0, 1);
        if (buffer != nullptr && RenderTexture::EnsureCreated(buffer) != nullptr)
        {
            RenderTexture::SetActive(buffer);
            // The same start values as the full buffer: black is no light in HDR, white is no
            // light otherwise.
            const float value = context.hdr ? 0.0f : 1.0f;
            const float color[4] = { value, value, value, value };
            device.Clear(Nerra::kGfxClearColor, color, 1.0f, 0);
            context.lightBuffer = buffer;
        }
        else if (buffer != nullptr)
            pool->ReleaseTemporary(buffer);
    }
    outLightBuffer = context.lightBuffer;

    // 8. The camera's matrices again.
    device.SetViewMatrix(context.savedView.GetPtr());
    device.SetProjectionMatrix(context.savedProjection);
}

namespace
{
    // Draws one light and returns its shadow texture if it is the main light, otherwise null. The
    // result is also null when the light has no shadows or a temporary could not be made. The view
    // and projection saved in the context must be in force on entry, since an unshadowed light
    // does not set them again.
    RenderTexture* RenderPrePassLight(LightPassContext& context, const VisibleLight& visible, bool isMainLight)
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        RenderLoopCamera& camera = *context.loop.camera;
        const Light& light = *visible.light;
        Nerra::Material& material = *context.lighting;
        const Names& names = context.names;
        TempRenderTexturePool* pool = GetTempRenderTexturePool();
        if (pool == nullptr)
            return nullptr;

        // 1. Lightmapping mode, pose and shadow type.
        const int type = visible.type;
        // 0 stands for a light that is not lightmapped, whatever mode is set on it; area lights
        // count as 2. The value decides the number of passes and the stencil bits below.
        const int m = type == kLightTypeArea ? 2 : (light.GetActuallyLightmapped() ? light.GetLightmappingMode() : 0);
        const Vector3f position = light.GetWorldPosition();
        const Matrix4x4f lightToWorld = LightToWorld(light);
        const Vector3f forward = Normalize(lightToWorld.GetAxis(2));

        // 2. The light buffer, made by the first light drawn.
        if (context.lightBuffer == nullptr)
        {
            const int format = context.hdr ? device.GetDefaultHDRRTFormat() : 0;
            RenderTexture* buffer = RenderTexture::EnsureCreated(pool->GetTemporary(-1, -1, 0, format, 0, 0, 1));
            // The context keeps its null buffer, so this light is skipped and the next one tries
            // again.
            if (buffer == nullptr)
                return nullptr;
            buffer->SetFilterMode(0);
            // Stored before the activation, which reads the target from the context; the other way
            // round it would bind the camera's own colour, and the clear below would wipe the
            // picture.
            context.lightBuffer = buffer;
            ActivateLightBuffer(context, 4);
            const float value = context.hdr ? 0.0f : 1.0f;
            const float color[4] = { value, value, value, value };
            // Clears colour alone: the depth and stencil bound with it belong to the camera, and
            // the tests of all lights depend on them.
            device.Clear(Nerra::kGfxClearColor, color, 1.0f, 0);
        }
        else
            ActivateLightBuffer(context, 0);

        // 3. The light's shader inputs.
        light.SetLightKeyword();
        ColorRGBAf color = light.GetColor();
        // Converted before the intensity is applied, so that intensity stays a plain multiplier of
        // linear light. With the factor of 2, an intensity of 0.5 leaves the colour as it is.
        if (IsLinear())
            color = GammaToLinearSpace(color);
        const float scale = light.GetIntensity() * 2.0f;
        SetGlobalVector(names.lightColor, Vector4f(color.r * scale, color.g * scale, color.b * scale, color.a * scale));
        bool matrixSet = false;
        const Matrix4x4f lightMatrix = LightMatrix(light, type, matrixSet);
        if (matrixSet)
            SetBuiltinMatrix("_LightMatrix0", lightMatrix);
        Texture* cookie = light.GetCookie();
        // A spot light without its own cookie takes the one from the render settings, if there is
        // one.
        if (cookie == nullptr && type == kLightTypeSpot)
        {
            if (RenderSettings* settings = GetRenderSettingsPtr())
                cookie = settings->GetSpotCookie();
        }
        if (cookie != nullptr)
            material.SetTexture(names.lightTexture, cookie);
        // A volume cut by both the near and the far plane has lost parts of its front and its back
        // faces, so neither set covers all its pixels; the screen rectangle does.
        const bool asQuad = type == kLightTypeDirectional || (visible.crossesNearPlane && visible.crossesFarPlane);
        Prismal::GetGlobalProperties()->SetFloat(names.lightAsQuad, asQuad ? 1.0f : 0.0f);
        const float range = light.GetRange();
        // w is one over the squared range, so squared distance times w runs from 0 to 1: with
        // range 10, w is 0.01 and a point 5 away gives 0.25. The lower limit covers a range of 0.
        SetGlobalVector(names.lightPos, Vector4f(position.x, position.y, position.z, 1.0f / std::max(range * range, 1e-12f)));
        SetGlobalVector(names.lightDir, Vector4f(forward.x, forward.y, forward.z, 0.0f));
        material.SetTexture(names.lightTextureB, GetBuiltinAttenuationTexture());

        // 4. Shadows.
        RenderTexture* shadowTexture = nullptr;
        int effectiveType = 0;
        const float strength = light.GetShadowSettings().m_Strength;
        // All four are needed: a shadow slot from culling, receivers, shadows enabled in the
        // quality settings and a shadow record for this camera.
        if (visible.shadowSlot != nullptr && !IsEmpty(context.receiverBounds) && context.qualityShadows != 0 &&
            context.hasShadowData)
        {
            // Quality 1 brings every shadow type down to 1, so a light of type 2 becomes 1. At
            // higher quality the light keeps its own type, and type 0 stays 0 in both cases.
            effectiveType = context.qualityShadows == 1 && light.GetShadowType() != 0 ? 1 : light.GetShadowType();
            const bool soft = AreSoftShadowsEnabled();
            const int keywordType = type;
            SetShadowKeywords(keywordType, effectiveType, false, soft);
            device.SetViewMatrix(context.loop.worldToCamera.GetPtr());
            device.SetStencilState(context.stencilOff, 0);
            Matrix4x4f matrices[kMaxShadowCascades];
            shadowTexture = RenderShadowMap(context.shadowData, visible, context.receiverBounds, matrices);
            if (shadowTexture != nullptr)
            {
                SetBuiltinVector("_LightShadowData", Vector4f(1.0f - strength, 0.0f, 0.0f, 0.0f));
                if (type == kLightTypeSpot || type == kLightTypeDirectional)
                    SetBuiltinMatrix("_World2Shadow", matrices[0]);
                // The inverse range turns a distance into 0..1: with range 10, a point 5 away
                // gives 0.5.
                if (type == kLightTypePoint)
                    SetBuiltinVector("_LightPositionRange", Vector4f(position.x, position.y, position.z, 1.0f / range));
                if (type == kLightTypeDirectional && context.collector == nullptr)
                {
                    // Without the collector the map cannot reach the light shader: drawn without shadows.
                    pool->ReleaseTemporary(shadowTexture);
                    // Null sends the light through the unshadowed branch below, which also turns
                    // the keywords off again.
                    shadowTexture = nullptr;
                }
                else if (type == kLightTypeDirectional)
                {
                    SetShadowCascadeParams(matrices, context.shadowData.splitDistances, context.shadowData.splitSpheres);
                    // The third argument is false while the collector reads the shadow map itself,
                    // and true further down, once the light reads the collected screen-space
                    // texture.
                    SetShadowKeywords(keywordType, effectiveType, false, soft);
                    RenderTexture* collected = RenderTexture::EnsureCreated(pool->GetTemporary(-1, -1, 0, 0, 0, 0, 1));
                    if (collected != nullptr)
                    {
                        RenderTexture::SetActive(collected);
                        const float clear[4] = { 1, 0, 1, 0 };
                        device.Clear(Nerra::kGfxClearColor, clear, 1.0f, 0);
                        // Replaces the camera's projection for the quad, whose depth of 0.1 lies
                        // inside this range; the saved matrices come back once the shadow texture
                        // is ready.
                        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
                        context.collector->SetTexture(names.shadowMap, shadowTexture);
                        if (context.collector->SetPass(0) != nullptr)
                        {
                            SetDepthAndCull(device, Nerra::kFuncAlways, Nerra::kCullOff);
                            DrawCollectorQuad(camera, context.loop.worldToCamera);
                        }
                    }
                    // The map has been resolved into screen space and can be reused by the next
                    // light. From here shadowTexture is the collected texture, or null if none
                    // could be made, which draws the light unshadowed.
                    pool->ReleaseTemporary(shadowTexture);
                    shadowTexture = collected;
                    SetShadowKeywords(keywordType, effectiveType, true, soft);
                    // Needs both type 2 and soft shadows enabled. The blurred result replaces the
                    // collected texture for the light, the half-texel offsets and the final
                    // release.
                    if (collected != nullptr && effectiveType == 2 && soft)
                        shadowTexture = BlurScreenSpaceShadows(collected, camera.GetFar(),
                            light.GetShadowSettings().m_Softness, light.GetShadowSettings().m_SoftnessFade);
                }
            }
            if (shadowTexture != nullptr)
            {
                // Half a texel, so the four offsets are the corners of one texel: a width of 1000
                // gives 0.0005 to either side.
                const float u = 0.5f / float(std::max(1, shadowTexture->GetWidth()));
                const float v = 0.5f / float(std::max(1, shadowTexture->GetHeight()));
                SetBuiltinVector("_ShadowOffsets0", Vector4f(-u, -v, 0.0f, 0.0f));
                SetBuiltinVector("_ShadowOffsets1", Vector4f(u, -v, 0.0f, 0.0f));
                SetBuiltinVector("_ShadowOffsets2", Vector4f(-u, v, 0.0f, 0.0f));
                SetBuiltinVector("_ShadowOffsets3", Vector4f(u, v, 0.0f, 0.0f));
                material.SetTexture(names.shadowMap, shadowTexture);
                // Shadow drawing left its own target and matrices bound. The light must be drawn
                // into the light buffer with the camera's matrices, or its volume would land
                // elsewhere and miss the scene's depth.
                ActivateLightBuffer(context, 0);
                device.SetViewMatrix(context.savedView.GetPtr());
                device.SetProjectionMatrix(context.savedProjection);
                camera.SetCameraShaderProps();
                device.SetNormalizationBackface(0, false);
            }
            else
            {
                // Set to 0 although the light asked for shadows, so that step 6 treats it like any
                // unshadowed light and may mark its volume.
                effectiveType = 0;
                SetNoShadowKeywords();
                ActivateLightBuffer(context, 0);
                device.SetViewMatrix(context.savedView.GetPtr());
                device.SetProjectionMatrix(context.savedProjection);
            }
        }
        else
            SetNoShadowKeywords();

        // 5. Passes and their stencil references by lightmapping mode.
        const bool dual = context.lightmapsMode == 1;
        // Two passes for mode 2, and for mode 1 when the lightmaps mode is 1; a single pass
        // otherwise.
        const int passCount = m == 2 || (m == 1 && dual) ? 2 : 1;
        // The bits of the layers this light does not affect. The light passes read them but leave
        // them out of the reference, so a pixel with one of them set fails the equal test.
        const int layerBits = context.layers->StencilBits(~visible.cullingMask);
        const bool local = type == kLightTypeSpot || type == kLightTypePoint;

        // 6. The volume of an unshadowed light inside the view marked in the stencil.
        const bool marked = local && effectiveType == 0 && !visible.crossesNearPlane && !visible.crossesFarPlane;
        if (marked)
        {
            Nerra::Material* plain = Nerra::Material::GetDefaultMaterial();
            const Nerra::ChannelBindings* plainChannels = plain != nullptr ? plain->SetPass(0) : nullptr;
            Nerra::GfxBlendState noColor;
            // The light buffer is bound as colour target, so colour writes are switched off while
            // the stencil is marked.
            noColor.renderTargetWriteMask = 0;
            device.SetBlendState(device.CreateBlendState(noColor), 0.0f);
            SetDepthAndCull(device, Nerra::kFuncLEqual, Nerra::kCullOff);
            Nerra::GfxStencilState mark;
            mark.stencilEnable = true;
            mark.readMask = 0xFF;
            mark.writeMask = kPrePassStencilLightVolume;
            mark.stencilFuncFront = mark.stencilFuncBack = layerBits != 0 ? Nerra::kFuncNotEqual : Nerra::kFuncAlways;
            // Both faces are drawn, and each one hidden behind the scene flips the bit. A surface
            // inside the volume hides just the back face and ends up set; one in front hides both
            // and flips twice, back to 0; one behind hides neither. This needs the bit to be 0
            // beforehand.
            mark.stencilZFailOpFront = mark.stencilZFailOpBack = Nerra::kStencilOpInvert;
            device.SetStencilState(device.CreateStencilState(mark), layerBits | 0xC0);
            if (plainChannels != nullptr)
                DrawPrePassLightVolume(context.loop, visible, position, lightToWorld, asQuad, *plainChannels);
            // Restores colour writes, which the light itself needs.
            device.SetBlendState(device.CreateBlendState(Nerra::GfxBlendState()), 0.0f);
        }

        // 7. The light itself, once per pass. Without lightmaps a shadowed light leaves out the pixels of objects
        // that take no shadows, and lights them unshadowed after.
        const bool unshadowedAfter = m == 0 && shadowTexture != nullptr;
        const Vector4f& f = context.fadeTerms;
        for (int i = 0; i < passCount; ++i)
        {
            const bool firstOrPlain = i == 0 || m == 0;
            // The two fade vectors mirror each other. The first pass, or a light with m 0, gets
            // the last two terms in the shadow data and zeros here; the second pass of a
            // lightmapped light gets them here and zeros in the shadow data.
            SetBuiltinVector("nerra_LightmapFade", firstOrPlain ? Vector4f(f.x, f.y, 0.0f, 0.0f) : f);
            SetBuiltinVector("_LightShadowData", firstOrPlain ? Vector4f(1.0f - strength, f.y, f.z, f.w)
                                                              : Vector4f(1.0f - strength, f.y, 0.0f, 0.0f));
            // The sheet is read directly below, before SetPass, so it has to exist by now.
            if (material.GetProperties() == nullptr)
                material.BuildProperties();
            // Shifts the cookie lookup towards larger mip levels. Neighbouring pixels can belong
            // to surfaces far apart, and the jump in coordinates would otherwise select a tiny,
            // blurred level along object edges.
            if (Prismal::TexEnv* env = material.GetProperties()->FindTextureEnv(names.lightTexture))
                env->SetMipBias(-8.0f);
            // HDR takes the second pass if the shader has one, otherwise the first.
            const int pass = context.hdr && material.GetPassCount() >= 2 ? 1 : 0;
            const Nerra::ChannelBindings* channels = material.SetPass(pass);
            if (channels == nullptr)
                continue;
            Nerra::GfxStencilState stencil;
            stencil.stencilEnable = true;
            stencil.stencilFuncFront = stencil.stencilFuncBack = Nerra::kFuncEqual;
            stencil.writeMask = 0xFF;
            // With no layer bits, a light with m 0 reads 0x80 and wants 0x80. In two passes, the
            // first reads 0xC0 and wants 0xC0, the second reads 0xE0 and wants 0x80, meaning 0x40
            // and 0x20 clear. The passes therefore cover separate pixels and none is lit twice.
            int readMask = layerBits | (m != 0 ? 0xC0 : 0x80) | ((i == 1 && m != 0) || unshadowedAfter ? 0x20 : 0);
            int reference = 0x80 + (i == 0 && m != 0 ? 0x40 : 0);
            // Limits the light to the marked pixels and zeroes the mark on every outcome of the
            // test, so the next light's flips start from 0. The write mask protects the other
            // stencil bits.
            if (marked)
            {
                readMask |= kPrePassStencilLightVolume;
                reference |= kPrePassStencilLightVolume;
                stencil.writeMask = kPrePassStencilLightVolume;
                stencil.stencilPassOpFront = stencil.stencilPassOpBack = Nerra::kStencilOpZero;
                stencil.stencilFailOpFront = stencil.stencilFailOpBack = Nerra::kStencilOpZero;
                stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = Nerra::kStencilOpZero;
            }
            stencil.readMask = uint8_t(readMask);
            device.SetStencilState(device.CreateStencilState(stencil), reference);
            // With the camera's near plane inside the volume, the front faces are clipped. The
            // back faces are drawn instead, passing where they lie behind the scene's surface; in
            // the usual case front faces pass where they lie in front of it.
            const bool inside = local && visible.crossesNearPlane && !visible.crossesFarPlane;
            SetDepthAndCull(device, inside ? Nerra::kFuncGreater : Nerra::kFuncLEqual,
                inside ? Nerra::kCullFront : Nerra::kCullBack);
            DrawPrePassLightVolume(context.loop, visible, position, lightToWorld, asQuad, *channels);
        }
        if (unshadowedAfter)
        {
            // Must come before SetPass, so that the pass is chosen without shadows.
            SetNoShadowKeywords();
            const int pass = context.hdr && material.GetPassCount() >= 2 ? 1 : 0;
            if (const Nerra::ChannelBindings* channels = material.SetPass(pass))
            {
                Nerra::GfxStencilState stencil;
                stencil.stencilEnable = true;
                stencil.stencilFuncFront = stencil.stencilFuncBack = Nerra::kFuncEqual;
                stencil.readMask = uint8_t(layerBits | 0x80 | kPrePassStencilBeyondShadows);
                // Wants the bit set, which confines this draw to the marked pixels; the layer bits
                // still have to be clear. It writes the same light with the same volume, just
                // without the shadow texture.
                device.SetStencilState(device.CreateStencilState(stencil), 0x80 | kPrePassStencilBeyondShadows);
                const bool inside = local && visible.crossesNearPlane && !visible.crossesFarPlane;
                SetDepthAndCull(device, inside ? Nerra::kFuncGreater : Nerra::kFuncLEqual,
                    inside ? Nerra::kCullFront : Nerra::kCullBack);
                DrawPrePassLightVolume(context.loop, visible, position, lightToWorld, asQuad, *channels);
            }
        }
        // The next light may begin with a shadow map, and the caller goes on drawing after the
        // last one; neither should inherit this light's test.
        device.SetStencilState(context.stencilOff, 0);

        // 8. Only the main light hands its texture on.
        if (!isMainLight && shadowTexture != nullptr)
        {
            // Released after the last draw that samples it. The main light's texture is kept and
            // belongs to the caller from the return on.
            pool->ReleaseTemporary(shadowTexture);
            shadowTexture = nullptr;
        }
        return isMainLight ? shadowTexture : nullptr;
    }
}
