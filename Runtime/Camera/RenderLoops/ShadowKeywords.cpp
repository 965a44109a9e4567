/*
 * Switches the global shader keywords that select a shadow variant, and answers whether the device
 * and quality level allow shadows. Keyword indices are looked up once and kept in one table,
 * through which each switch goes. The two setters leave a complete state, writing all seven
 * keywords, so they can be called in any order and nothing lingers from the light before.
 */
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

namespace
{
    // The order must follow the ShadowKeyword values, because the enum indexes the table built
    // from these names.
    const char* const kShadowKeywordNames[kShadowKeywordCount] = { "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN",
        "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE" };

    struct ShadowNames
    {
        // Built-in keywords keep their indices across restarts of the shader system.
        int keywords[kShadowKeywordCount];
        ShadowNames()
        {
            for (int i = 0; i < kShadowKeywordCount; ++i)
                keywords[i] = GetShaderKeywordIndex(kShadowKeywordNames[i]);
        }
    };

    const ShadowNames& Names()
    {
        // A function-local static is built on first use, so a call from another file's static
        // initialiser still finds the table filled.
        static const ShadowNames names;
        return names;
    }
    // Made at start-up, in their order.
    const ShadowNames& s_StartupNames = Names();

    void Set(ShadowKeyword keyword, bool on)
    {
        const int index = Names().keywords[keyword];
        if (on)
            g_ShaderKeywords.Enable(index);
        else
            g_ShaderKeywords.Disable(index);
    }

    const QualitySetting* CurrentQuality()
    {
        const QualitySettings* quality = GetQualitySettings();
        return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? &quality->GetCurrent() : nullptr;
    }
}

int GetShadowKeywordIndex(ShadowKeyword keyword)
{
    return Names().keywords[keyword];
}

int GetShadowProjectionParamsName()
{
    // Looked up at each call: a restart of the shader system gives property names new ids.
    return InternPropertyName("_ShadowProjectionParams");
}

void SetNoShadowKeywords()
{
    for (int i = 0; i < kShadowKeywordCount; ++i)
        Set(ShadowKeyword(i), i == kShadowKeywordOff);
}

void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softShadowsEnabled)
{
    const bool native = Nerra::GetGraphicsCaps().hasNativeShadowMap;
    const QualitySetting* quality = CurrentQuality();
    // Off and native are cleared up front. The cube branch never touches native again, so it stays
    // off there even where the device supports native shadow maps.
    Set(kShadowKeywordOff, false);
    Set(kShadowKeywordNative, false);
    Set(kShadowKeywordSoft, shadowType == 2 && softShadowsEnabled);
    // Split spheres need a shadowed light of type 1 and the quality level's projection set to 1;
    // without a quality level the keyword is off.
    Set(kShadowKeywordSplitSpheres,
        shadowType != 0 && lightType == 1 && quality != nullptr && quality->shadowProjection == 1);
    // Screen space is tested first and so wins over the light type. For light type 1, shadow type
    // 2 and soft shadows enabled, the screen and soft keywords are on, depth and cube are off, and
    // native follows the device.
    if (screenSpace)
    {
        Set(kShadowKeywordScreen, true);
        Set(kShadowKeywordDepth, false);
        Set(kShadowKeywordCube, false);
        Set(kShadowKeywordNative, native);
    }
    else if (lightType == 2)
    {
        Set(kShadowKeywordCube, true);
        Set(kShadowKeywordDepth, false);
        Set(kShadowKeywordScreen, false);
    }
    else
    {
        Set(kShadowKeywordDepth, true);
        Set(kShadowKeywordCube, false);
        Set(kShadowKeywordScreen, false);
        Set(kShadowKeywordNative, native);
    }
}

bool AreSoftShadowsEnabled()
{
    const QualitySetting* quality = CurrentQuality();
    // Without a quality level the answer is no, and a shadow distance of 0 turns soft shadows off
    // whatever the shadow setting.
    return Nerra::GetGraphicsCaps().hasSoftShadows && quality != nullptr && quality->shadows >= 2 &&
           quality->shadowDistance > 0.0f;
}

bool DeviceSupportsShadows()
{
    const Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
    // Every capability is required, cube map targets included, so a device lacking only those
    // reports no shadows for any light type.
    return caps.shaderCaps >= 20 && caps.hasRenderToTexture && caps.hasRenderToCubemap &&
           caps.supportsRenderTextureFormat[1] && caps.npotRenderTextureSupport > 0;
}
