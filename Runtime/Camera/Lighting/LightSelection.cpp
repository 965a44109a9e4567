/*
 * Ranks the lights that reach one object and packs the chosen ones into a byte buffer as a header
 * followed by VisibleLight pointers. Both selection functions sort by importance, append their set
 * and return its offset rather than a pointer, since later appends may move the storage. The full
 * forward path splits the ranked lights between a main light, pixel lights, up to four vertex
 * lights and an SH sum, with weights that soften the cut between groups. The VisibleLightList must
 * stay alive and unmoved while the sets are read.
 */
#include "Runtime/Camera/Lighting/LightSelection.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    const int kMaxVertexLitLights = 8;
    const int kForwardVertexLights = 4;
    // Objects with more lights than this sort them in temporary memory.
    const int kStackImportances = 32;
    // Puts important lights ahead of automatic ones and unimportant ones behind, as long as the
    // plain importances stay well below 1000.
    const float kImportantBias = 1000.0f;
    const float kBlendSpan = 1000.0f;
    const float kSqrtPiTimesTwo = 3.5449078f;
    const float kSHLightScale = 2.9567930f;
    const float kDirectionEpsilon = 1e-5f;

    float Luminance(const ColorRGBAf& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

    float RenderModeBias(int renderMode)
    {
        if (renderMode == kLightRenderImportant)
            return kImportantBias;
        if (renderMode == kLightRenderNotImportant)
            return -kImportantBias;
        return 0.0f;
    }

    int DeviceLightLimit()
    {
        return std::min(Nerra::GetGraphicsCaps().maxLights, kMaxVertexLitLights);
    }

    // Grows the buffer by bytes (doubling its storage when full) and returns the offset of the new bytes.
    size_t Grow(dynamic_array<uint8_t>& buffer, size_t bytes)
    {
        const size_t offset = buffer.size();
        const size_t needed = offset + bytes;
        // Doubling keeps repeated small appends cheap, and needed wins when twice the capacity is
        // still too little: at capacity 100, a need of 120 reserves 200 and a need of 300 reserves
        // 300. Growth can move the storage, so earlier pointers into the buffer must not be used
        // afterwards.
        if (needed > buffer.capacity())
            buffer.reserve(std::max(needed, buffer.capacity() * 2));
        buffer.resize_uninitialized(needed);
        return offset;
    }

    // Pads the buffer so that a set starts aligned for its light references.
    void AlignForSet(dynamic_array<uint8_t>& buffer)
    {
        const size_t misaligned = buffer.size() % alignof(const VisibleLight*);
        if (misaligned != 0)
            std::memset(buffer.data() + Grow(buffer, alignof(const VisibleLight*) - misaligned), 0,
                alignof(const VisibleLight*) - misaligned);
    }

    // Stores the pointer itself, not a copy of the light. The pointers of one set must be appended
    // back to back right after its header, because GetLights reads them from there.
    void AppendLight(dynamic_array<uint8_t>& buffer, const VisibleLight* light)
    {
        const size_t offset = Grow(buffer, sizeof(light));
        std::memcpy(buffer.data() + offset, &light, sizeof(light));
    }

    // The reference holds only until the next append; keep the offset and call this again after
    // one.
    ForwardLightSet& SetAt(dynamic_array<uint8_t>& buffer, size_t offset)
    {
        return *reinterpret_cast<ForwardLightSet*>(buffer.data() + offset);
    }

    // Grow leaves the new bytes uninitialised, so each field gets a value here. The
    // vertex-lights-only path changes nothing but the vertex count, and so hands out these
    // defaults: no SH, no main light and both weights at 1.
    size_t AppendForwardHeader(dynamic_array<uint8_t>& buffer)
    {
        AlignForSet(buffer);
        const size_t offset = Grow(buffer, sizeof(ForwardLightSet));
        ForwardLightSet& set = SetAt(buffer, offset);
        std::fill(set.sh, set.sh + ForwardLightSet::kSHFloatCount, 0.0f);
        set.mainLight = nullptr;
        set.pixelLightCount = 0;
        set.vertexLightCount = 0;
        set.lastPixelLightWeight = 1.0f;
        set.lastVertexLightWeight = 1.0f;
        return offset;
    }

    // Tells how far the light at a sorted position stands above its lower neighbour, relative to
    // the gap between both neighbours. With importances 5, 4 and 1 around the position, the weight
    // is (4 - 1) / (5 - 1 + 0.001), about 0.75. A light just above the next one gets a weight near
    // 0, so it fades out before the two swap places. The first and last candidates lack a
    // neighbour and keep weight 1.
    float BlendWeight(const dynamic_array<LightImportance>& sorted, int position, int candidates, bool& blended)
    {
        blended = false;
        if (position < 1 || position >= candidates - 1)
            return 1.0f;
        const float above = sorted[size_t(position - 1)].importance;
        const float below = sorted[size_t(position + 1)].importance;
        // A gap this wide, such as the render mode bias can open, means the order is not about to
        // change, so no blending is needed.
        if (above - below >= kBlendSpan)
            return 1.0f;
        blended = true;
        // The 0.001 keeps the division defined when both neighbours are equally important.
        const float w = (sorted[size_t(position)].importance - below) / (above - below + 0.001f);
        return std::clamp(w, 0.0f, 1.0f);
    }
}

// The SH sum and the shader constants both take a directional light's direction from here, so it
// agrees between them.
Vector3f GetLightDirectionTowards(const Light& light)
{
    const Nerra::GameObject* gameObject = light.GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
        return transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    // The world-to-light matrix's third row is the light's z axis.
    const Matrix4x4f& m = light.GetWorldToLightMatrix();
    return Vector3f(-m.Get(2, 0), -m.Get(2, 1), -m.Get(2, 2));
}

// Importance is intensity times luminance, weakened by distance for local lights, plus the render
// mode bias. The bias is added last, so neither distance nor the shadow factor scales it. A white
// automatic directional light of intensity 2 with shadows scores 2 * 1 * 16 = 32, yet an important
// one of intensity 0.5 without shadows scores 1000.5 and goes first.
void SortLightsByImportance(dynamic_array<LightImportance>& out, const int* lightIndices, int count,
    const VisibleLightList& lights, const Vector3f& objectCenter)
{
    out.resize_uninitialized(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        const VisibleLight& visible = lights[size_t(lightIndices[i])];
        const Light& light = *visible.light;
        float importance = light.GetIntensity() * Luminance(light.GetColor());
        if (light.GetType() == kLightTypeDirectional)
        {
            if (light.GetShadowType() != 0)
                importance *= 16.0f;
        }
        else
            importance *= light.CalculateAttenuation(SqrMagnitude(light.GetWorldPosition() - objectCenter));
        out[size_t(i)].index = lightIndices[i];
        out[size_t(i)].importance = importance + RenderModeBias(light.GetRenderMode());
    }
    std::sort(out.begin(), out.end(),
        [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
}

// Keeps the most important lights up to the device limit, which is at most 8, and drops the rest
// without folding them into SH. Off-screen lights compete here like the others.
size_t SelectVertexLitObjectLights(dynamic_array<uint8_t>& out, const int* lightIndices, int count,
    const VisibleLightList& lights, const TransformInfo& transformInfo)
{
    LightImportance stack[kStackImportances];
    dynamic_array<LightImportance> sorted(kMemTempAlloc);
    sorted.assign_external(stack, kStackImportances);
    SortLightsByImportance(sorted, lightIndices, count, lights, transformInfo.worldAABB.m_Center);
    const int n = std::max(0, std::min(DeviceLightLimit(), count));
    AlignForSet(out);
    const size_t offset = Grow(out, sizeof(VertexLitLightSet));
    VertexLitLightSet& set = *reinterpret_cast<VertexLitLightSet*>(out.data() + offset);
    // The header is complete before the first AppendLight, because that call can move the buffer
    // and leave set dangling.
    set.lightCount = n;
    set.padding = 0;
    for (int i = 0; i < n; ++i)
        AppendLight(out, &lights[size_t(sorted[size_t(i)].index)]);
    return offset;
}

// Works in steps that depend on their order: sort the candidates, append the header, append pixel
// lights while walking the sorted list, then append the vertex lights and fill in the header.
// Vertex lights wait in a local array because the set lists them after the pixel lights, while the
// walk may meet the two kinds interleaved.
size_t SelectForwardObjectLights(dynamic_array<uint8_t>& out, const int* lightIndices, int count,
    const VisibleLightList& lights, const TransformInfo& transformInfo, const BaseRenderer* renderer,
    bool lightmapped, bool dualLightmaps, bool vertexLightsOnly, int maxPixelLights, bool noAdditivePass,
    const ColorRGBAf& ambient)
{
    // Probes only for a scene renderer that asks for them in a level that has them (the player loads none).
    bool useProbes = false;
    // The type check has to come before the static_cast, which is valid only for an object that
    // really is a Renderer.
    if (renderer != nullptr && renderer->GetRendererType() != kRendererIntermediateMesh &&
        static_cast<const Renderer*>(renderer)->GetUseLightProbes())
    {
        const LightmapSettings* settings = GetLightmapSettingsPtr();
        useProbes = settings != nullptr && settings->GetLightProbes() != nullptr;
    }

    int candidates = count;
    if (!vertexLightsOnly)
    {
        // Stops at the first off-screen light. This relies on lightIndices being ascending, as
        // CullObjectLights delivers them, and on the list holding its off-screen groups last.
        candidates = 0;
        while (candidates < count && !lights[size_t(lightIndices[candidates])].offScreen)
            ++candidates;
    }
    LightImportance stack[kStackImportances];
    dynamic_array<LightImportance> sorted(kMemTempAlloc);
    sorted.assign_external(stack, kStackImportances);
    SortLightsByImportance(sorted, lightIndices, candidates, lights, transformInfo.worldAABB.m_Center);

    const size_t offset = AppendForwardHeader(out);
    if (vertexLightsOnly)
    {
        const int v = std::max(0, std::min(DeviceLightLimit(), candidates));
        SetAt(out, offset).vertexLightCount = v;
        for (int i = 0; i < v; ++i)
            AppendLight(out, &lights[size_t(sorted[size_t(i)].index)]);
        return offset;
    }

    {
        ForwardLightSet& set = SetAt(out, offset);
        // SetSHConstants multiplies coefficient 0 by about 0.2820948, and 3.5449078 * 0.2820948 is
        // 1, so the ambient colour comes out of the constant term unchanged.
        set.sh[0] = ambient.r * kSqrtPiTimesTwo;
        set.sh[1] = ambient.g * kSqrtPiTimesTwo;
        set.sh[2] = ambient.b * kSqrtPiTimesTwo;
    }

    // Without a renderer the layer counts as 0. A layer outside 0 to 31 gives an empty mask, which
    // avoids an undefined shift and matches no culling mask.
    const int layer = renderer != nullptr ? renderer->GetLayer() : 0;
    const uint32_t layerMask = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    const VisibleLight* main = nullptr;
    if (lights.hasMainLight)
    {
        const VisibleLight& first = lights[0];
        if ((first.cullingMask & layerMask) != 0 && !first.hasCookie &&
            !(useProbes && !dualLightmaps && first.lightmapping == kLightmappingAuto))
            main = &first;
    }

    int pixelCount = 0;
    int vertexCount = 0;
    const VisibleLight* vertexLights[kForwardVertexLights] = {};
    int lastPixel = -1;
    // Summed in a local copy, since the AppendLight calls in the loop can move the buffer and the
    // header with it.
    float sh[ForwardLightSet::kSHFloatCount];
    std::copy(SetAt(out, offset).sh, SetAt(out, offset).sh + ForwardLightSet::kSHFloatCount, sh);
    for (int i = 0; i < candidates; ++i)
    {
        const int index = sorted[size_t(i)].index;
        const VisibleLight& visible = lights[size_t(index)];
        const bool realtimeOnLightmapped = lightmapped && visible.lightmapping == kLightmappingRealtimeOnly;
        if (index == 0 && main != nullptr && !realtimeOnLightmapped)
            continue;
        // Candidates run from most to least important, so when no main light was preset, the first
        // directional light that qualifies takes the place.
        if (main == nullptr && visible.type == kLightTypeDirectional && visible.renderMode != kLightRenderNotImportant &&
            !visible.hasCookie && !realtimeOnLightmapped)
        {
            main = &visible;
            continue;
        }
        // Important lights ignore the budget but still use it up. With maxPixelLights at 2, one
        // important and two automatic lights, the important one and the first automatic one get
        // pixel passes and the second automatic one moves on.
        const bool wantsPixel = visible.renderMode == kLightRenderImportant ||
                                (visible.renderMode == kLightRenderAuto && pixelCount < maxPixelLights);
        if (wantsPixel && !noAdditivePass)
        {
            AppendLight(out, &visible);
            ++pixelCount;
            // Only an automatic light that takes the last slot can be blended; an important one
            // keeps full weight.
            if (pixelCount == maxPixelLights && visible.renderMode != kLightRenderImportant)
                lastPixel = i;
            continue;
        }
        // On a lightmapped object, lights that get no pixel pass are dropped, so it has neither
        // vertex lights nor lights in its SH.
        if (lightmapped)
            continue;
        // The literal 3 goes with kForwardVertexLights: once all four slots are taken, further
        // local lights join the SH sum.
        if (visible.type == kLightTypeDirectional || vertexCount > 3)
            AddLightToSH(transformInfo, *visible.light, sh, 1.0f);
        else
            vertexLights[vertexCount++] = &visible;
    }

    float lastPixelWeight = 1.0f;
    // Taken before the last pixel light may be added a second time below, since that duplicate has
    // no sorted position of its own.
    const int vertexBefore = vertexCount;
    bool cutBack = false;
    bool blended = false;
    if (lastPixel >= 0)
        lastPixelWeight = BlendWeight(sorted, lastPixel, candidates, blended);
    // The share the pixel pass gives up, 1 - lastPixelWeight, goes to a cheaper path. A
    // directional light adds it to the SH here; a local one becomes vertex light 0, which
    // SetupForwardBaseLights scales by the same share.
    if (blended && !lightmapped)
    {
        const VisibleLight& visible = lights[size_t(sorted[size_t(lastPixel)].index)];
        if (visible.type == kLightTypeDirectional)
            AddLightToSH(transformInfo, *visible.light, sh, 1.0f - lastPixelWeight);
        else
        {
            // Also the first vertex light: the vertex lights move up by one, the fifth falls off.
            cutBack = vertexCount == kForwardVertexLights;
            // Runs from the back so that no entry is overwritten before it has been moved: with
            // two vertex lights, slot 1 goes to 2, then slot 0 to 1.
            for (int k = std::min(vertexCount, kForwardVertexLights - 1); k > 0; --k)
                vertexLights[k] = vertexLights[k - 1];
            vertexLights[0] = &visible;
            vertexCount = std::min(vertexCount + 1, kForwardVertexLights);
        }
    }
    // The vertex lights after every pixel light, whatever order they were met in.
    for (int k = 0; k < vertexCount; ++k)
        AppendLight(out, vertexLights[k]);

    float lastVertexWeight = 1.0f;
    if (vertexCount >= 1)
    {
        const int q = pixelCount + vertexBefore - 1 - (cutBack ? 1 : 0);
        bool vertexBlended = false;
        lastVertexWeight = BlendWeight(sorted, q, candidates, vertexBlended);
    }

    // Looked up again because the appends above may have moved the header.
    ForwardLightSet& set = SetAt(out, offset);
    std::copy(sh, sh + ForwardLightSet::kSHFloatCount, set.sh);
    set.mainLight = main;
    set.pixelLightCount = pixelCount;
    set.vertexLightCount = vertexCount;
    set.lastPixelLightWeight = lastPixelWeight;
    set.lastVertexLightWeight = lastVertexWeight;
    return offset;
}

// Treats the light as one direction and one strength for the whole object, measured at the centre
// of its world bounds, and adds to sh without clearing it, so calls accumulate.
void AddLightToSH(const TransformInfo& transformInfo, const Light& light, float* sh, float weight)
{
    const Vector3f center = transformInfo.worldAABB.m_Center;
    Vector3f direction(0.0f, 0.0f, 0.0f);
    float intensity = light.GetIntensity();
    if (light.GetType() == kLightTypeDirectional)
        direction = GetLightDirectionTowards(light);
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - center;
        const float length = Magnitude(toLight);
        // A light at the object's centre has no usable direction. It stays zero, which avoids
        // dividing by almost nothing and leaves just coefficients 0 and 6 with a contribution.
        if (length > kDirectionEpsilon)
            direction = toLight / length;
        const float range = light.GetRange();
        const float rangeSquared = range * range;
        const float inverseScale = transformInfo.invScale != 0.0f ? transformInfo.invScale : 1.0f;
        // Dividing by the inverse scale brings the local extent to world size: extent (1, 1, 1)
        // with invScale 0.5 becomes (2, 2, 2), a squared radius of 12. A zero inverse scale counts
        // as 1.
        const float radiusSquared = SqrMagnitude(transformInfo.localAABB.m_Extent / inverseScale);
        // A light smaller than the object reaches just part of it, so its strength shrinks by the
        // ratio of the squares: range 10 against radius 20 leaves 100 / 400, a quarter.
        if (radiusSquared > rangeSquared)
            intensity *= rangeSquared / radiusSquared;
        // Distances below the object's radius count as the radius, so a light inside a large
        // object does not flare up. At a distance equal to the range, and with a smaller radius,
        // the factor is 1 / 26.
        intensity *= 1.0f / (1.0f + std::max(SqrMagnitude(toLight), radiusSquared) * 25.0f / rangeSquared);
    }

    ColorRGBAf color = light.GetColor();
    if (IsLinear())
        color = GammaToLinearSpace(color);
    const float c[3] = { color.r, color.g, color.b };
    const float k = 2.0f * weight * kSHLightScale * intensity;
    const float x = direction.x, y = direction.y, z = direction.z;
    // Coefficients 1, 3, 5 and 7 carry a minus sign that SetSHConstants undoes; change the two
    // together.
    const float basis[9] = { 0.2820948f, -0.4886025f * y, 0.4886025f * z, -0.4886025f * x, 1.0925485f * x * y,
        -1.0925485f * y * z, 0.9461747f * (z * z - 1.0f / 3.0f), -1.0925485f * x * z, 0.5462742f * (x * x - y * y) };
    for (int j = 0; j < 9; ++j)
        for (int ch = 0; ch < 3; ++ch)
            sh[3 * j + ch] += c[ch] * k * basis[j];
}
