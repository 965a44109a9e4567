/*
 * Turns the results of light selection into shader parameters, keywords and device state just
 * before drawing. SetupForwardBaseLights uploads the SH, vertex lights and main light of one
 * ForwardLightSet, and SetupForwardAddLight sets up one further light for its own pass. Both go
 * through the same pixel light setup, so each call replaces the light parameters of the one
 * before. SetupVertexLights feeds the device's own lights instead, and the scissor functions limit
 * drawing to a light's rectangle and put the earlier state back.
 */
#include "Runtime/Camera/Lighting/LightShaderSetup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightSelection.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

namespace
{
    const int kMaxDeviceLights = 8;
    const int kForwardVertexLights = 4;

    // The built-in indices of the names written here, looked up once.
    struct LightParamIndices
    {
        int shA[3] = {};
        int shB[3] = {};
        int shC = 0;
        int lightPosX = 0, lightPosY = 0, lightPosZ = 0, lightAtten = 0;
        int vertexLightColor[kForwardVertexLights] = {};
        int worldSpaceLightPos = 0;
        int lightColor = 0;
        int lightMatrix = 0;
        int vertexLightKeyword = 0;

        LightParamIndices()
        {
            const char* shANames[3] = { "nerra_SHAr", "nerra_SHAg", "nerra_SHAb" };
            const char* shBNames[3] = { "nerra_SHBr", "nerra_SHBg", "nerra_SHBb" };
            const char* colorNames[kForwardVertexLights] = { "nerra_LightColor0", "nerra_LightColor1",
                "nerra_LightColor2", "nerra_LightColor3" };
            for (int i = 0; i < 3; ++i)
            {
                Nerra::GetBuiltinVectorParamIndex(shANames[i], shA[i]);
                Nerra::GetBuiltinVectorParamIndex(shBNames[i], shB[i]);
            }
            Nerra::GetBuiltinVectorParamIndex("nerra_SHC", shC);
            Nerra::GetBuiltinVectorParamIndex("nerra_4LightPosX0", lightPosX);
            Nerra::GetBuiltinVectorParamIndex("nerra_4LightPosY0", lightPosY);
            Nerra::GetBuiltinVectorParamIndex("nerra_4LightPosZ0", lightPosZ);
            Nerra::GetBuiltinVectorParamIndex("nerra_4LightAtten0", lightAtten);
            for (int i = 0; i < kForwardVertexLights; ++i)
                Nerra::GetBuiltinVectorParamIndex(colorNames[i], vertexLightColor[i]);
            Nerra::GetBuiltinVectorParamIndex("_WorldSpaceLightPos0", worldSpaceLightPos);
            Nerra::GetBuiltinVectorParamIndex("_LightColor0", lightColor);
            Nerra::GetBuiltinMatrixParamIndex("_LightMatrix0", lightMatrix);
            vertexLightKeyword = GetShaderKeywordIndex("VERTEXLIGHT_ON");
        }
    };

    // The static is built on the first call, so the name lookups run once, when a light is first
    // set up rather than at program start.
    const LightParamIndices& Indices()
    {
        static const LightParamIndices indices;
        return indices;
    }

    // "_WorldSpaceLightPos0", "_LightMatrix0", the light keyword, "_LightColor0" and the light texture.
    void SetupPixelLight(const Light& light, float multiplier, const Vector4f& position)
    {
        Nerra::BuiltinShaderParamValues& params = Nerra::GetGfxDevice().GetBuiltinParamValues();
        const LightParamIndices& indices = Indices();
        params.SetVectorParam(indices.worldSpaceLightPos, position);
        // The matrix is computed straight into the parameter block, without a temporary.
        light.ComputeLightMatrix(light.GetWorldToLightMatrix(), params.GetWritableMatrixParam(indices.lightMatrix));
        light.SetLightKeyword();
        light.SetShaderLightColorAndTexture(multiplier);
    }

    Vector4f DirectionVector(const Light& light)
    {
        const Vector3f d = GetLightDirectionTowards(light);
        return Vector4f(d.x, d.y, d.z, 0.0f);
    }
}

// Repacks 27 floats, ordered by coefficient and then channel, into seven vectors: two per colour
// channel and one shared by all three. The normalisation factors are folded in here, so the shader
// is left with plain products of the normal's components.
void SetSHConstants(const float* sh, Nerra::BuiltinShaderParamValues& params)
{
    static const float s = std::sqrt(3.14159265f);
    static const float c0 = 1.0f / (2.0f * s);
    static const float c1 = 1.7320508f / (3.0f * s);
    static const float c2 = 2.236068f / (16.0f * s);
    static const float c3 = 3.8729835f / (8.0f * s);
    const LightParamIndices& indices = Indices();
    for (int ch = 0; ch < 3; ++ch)
    {
        const auto L = [&](int k) { return sh[3 * k + ch]; };
        // The minus signs cancel those in AddLightToSH's basis. Coefficient 6 stands for 3z² - 1:
        // its constant part, -c2 * L(6), joins the w component here, and its z² part goes into shB
        // with the factor 3 * c2.
        params.SetVectorParam(indices.shA[ch], Vector4f(-c1 * L(3), -c1 * L(1), c1 * L(2), c0 * L(0) - c2 * L(6)));
        params.SetVectorParam(indices.shB[ch], Vector4f(c3 * L(4), -c3 * L(5), 3.0f * c2 * L(6), -c3 * L(7)));
    }
    // Indices 24 to 26 are the three channels of coefficient 8, the x² - y² term.
    params.SetVectorParam(indices.shC, Vector4f(c3 * 0.5f * sh[24], c3 * 0.5f * sh[25], c3 * 0.5f * sh[26], 1.0f));
}

// The set must still be in place in its buffer, because the light pointers are read from right
// behind the header.
void SetupForwardBaseLights(const ForwardLightSet& set)
{
    if (!Nerra::IsGfxDevice())
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    Nerra::BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    const LightParamIndices& indices = Indices();
    SetSHConstants(set.sh, params);

    float x[kForwardVertexLights] = {}, y[kForwardVertexLights] = {}, z[kForwardVertexLights] = {};
    // Unused slots keep position 0 and attenuation 1.
    float atten[kForwardVertexLights] = { 1.0f, 1.0f, 1.0f, 1.0f };
    Vector4f colors[kForwardVertexLights];
    // A set made for vertex lights only can list up to 8 lights, but the shader parameters have
    // four slots, so the least important ones are left out.
    const int vertexCount = std::min(set.vertexLightCount, kForwardVertexLights);
    const VisibleLight* const* vertexLights = set.GetLights() + set.pixelLightCount;
    for (int i = 0; i < vertexCount; ++i)
    {
        const Light& light = *vertexLights[i]->light;
        float k = 2.0f * light.GetIntensity();
        // If the last pixel light was blended, vertex light 0 is that same light and gets the
        // remaining share: a pixel weight of 0.75 leaves 0.25 here. Otherwise the last vertex
        // light takes its own fade weight.
        if (i == 0 && set.lastPixelLightWeight != 1.0f)
            k *= 1.0f - set.lastPixelLightWeight;
        else if (i == set.vertexLightCount - 1)
            k *= set.lastVertexLightWeight;
        ColorRGBAf c = light.GetColor();
        // Converted before k is applied, so intensity and blend weights scale the linear colour.
        if (IsLinear())
            c = GammaToLinearSpace(c);
        colors[i] = Vector4f(c.r * k, c.g * k, c.b * k, c.a * k);
        const Vector3f& p = light.GetWorldPosition();
        x[i] = p.x;
        y[i] = p.y;
        z[i] = p.z;
        atten[i] = CalculateLightQuadAttenuation(light.GetRange());
    }

    if (set.vertexLightCount != 0)
    {
        // Each vector holds one coordinate of all four lights, so a shader can work on the four at
        // once.
        params.SetVectorParam(indices.lightPosX, Vector4f(x[0], x[1], x[2], x[3]));
        params.SetVectorParam(indices.lightPosY, Vector4f(y[0], y[1], y[2], y[3]));
        params.SetVectorParam(indices.lightPosZ, Vector4f(z[0], z[1], z[2], z[3]));
        params.SetVectorParam(indices.lightAtten, Vector4f(atten[0], atten[1], atten[2], atten[3]));
        for (int i = 0; i < kForwardVertexLights; ++i)
            params.SetVectorParam(indices.vertexLightColor[i], colors[i]);
        g_ShaderKeywords.Enable(indices.vertexLightKeyword);
    }
    else
        g_ShaderKeywords.Disable(indices.vertexLightKeyword);

    if (set.mainLight != nullptr)
    {
        const Light& main = *set.mainLight->light;
        SetupPixelLight(main, 1.0f, DirectionVector(main));
    }
    else
        params.SetVectorParam(indices.lightColor, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void SetupForwardAddLight(const Light& light, float fade)
{
    if (!Nerra::IsGfxDevice())
        return;
    // The w component tells the two kinds apart: 0 marks a direction, 1 a position.
    Vector4f position;
    if (light.GetType() == kLightTypeDirectional)
        position = DirectionVector(light);
    else
    {
        const Vector3f& p = light.GetWorldPosition();
        position = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    SetupPixelLight(light, fade, position);
}

// Takes lights in the order given, so with more than the limit the later ones are skipped;
// SelectVertexLitObjectLights puts the most important first.
void SetupVertexLights(int count, const VisibleLight* const* lights)
{
    if (!Nerra::IsGfxDevice())
        return;
    const int limit = std::min(Nerra::GetGraphicsCaps().maxLights, kMaxDeviceLights);
    const int n = std::max(0, std::min(limit, count));
    for (int i = 0; i < n; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->fade);
    // Also called when n is 0, so an object without lights does not skip this step.
    Nerra::GetGfxDevice().DisableLights(n);
}

// Scales a normalised rectangle to pixels. For (0.25, 0.5, 0.5, 0.25) in an 800 by 600 viewport at
// (100, 0), the result is x 200, y 300, width 400 and height 150, and x becomes 300 once the
// viewport origin is added.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool skipOrigin, Nerra::GfxDevice& device)
{
    Rectf pixels(lightRect.x * viewport.width, lightRect.y * viewport.height, lightRect.width * viewport.width,
        lightRect.height * viewport.height);
    if (!skipOrigin)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    RectInt rect = RectfToRectInt(pixels);
    // The flip works on whole pixels, so it has to follow the rounding.
    FlipRectForDevice(device, rect);
    device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
}

// savedRect holds x, y, width and height, and is read only if the scissor was enabled. The caller
// must record both before SetLightScissorRect changes them.
void RestoreScissor(bool scissorWasEnabled, const int savedRect[4], Nerra::GfxDevice& device)
{
    if (scissorWasEnabled)
        device.SetScissorRect(savedRect[0], savedRect[1], savedRect[2], savedRect[3]);
    else
        device.DisableScissor();
}
