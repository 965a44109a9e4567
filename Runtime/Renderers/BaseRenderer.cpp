#include "Runtime/Renderers/BaseRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    const uint32_t kCustomPropertiesHashSeed = 0x9747b28c;
    const float kNoLODFade = 0.999f;
}

const AABB& BaseRenderer::GetWorldAABB()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index == -1)
        m_LightmapIndex = kNoLightmap;
    else if (uint32_t(index) >= 256u)
    {
        m_LightmapIndex = kNoLightmap;
        ErrorString("Lightmap index must be less than 256");
    }
    else
        m_LightmapIndex = uint8_t(index);
}

uint32_t BaseRenderer::ComputeCustomPropertiesHash()
{
    if (m_CustomProperties == nullptr)
        m_CustomPropertiesHash = 0;
    else
    {
        const dynamic_array<float>& words = m_CustomProperties->GetBuffer();
        m_CustomPropertiesHash = GetStringHash(words.data(), words.size() * sizeof(float), kCustomPropertiesHashSeed);
    }
    return m_CustomPropertiesHash;
}

void SetLODFadeAndInverseScale(Nerra::GfxDevice& device, float lodFade, float inverseScale)
{
    static const int lodFadeKeyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    device.SetInverseScale(inverseScale);
    device.GetBuiltinParamValues().SetInstanceVectorParam(Vector4f(0.0f, 0.0f, lodFade, inverseScale));
    if (lodFade != kNoLODFade)
        g_ShaderKeywords.Enable(lodFadeKeyword);
    else
        g_ShaderKeywords.Disable(lodFadeKeyword);
}
