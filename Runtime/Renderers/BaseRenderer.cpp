/*
 * Keeps a renderer's cached state current and passes it on to materials and the device. The world
 * box is recomputed on demand through the derived class's UpdateTransformInfo. A property block
 * reaches a material by name index, limited to what the chosen subshader reads. The two free
 * functions set state on the device for the draws that follow.
 */
#include "Runtime/Renderers/BaseRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>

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
        // Cleared after the virtual call, so a flag raised during the update is cleared too.
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    // 255 passes the range check but equals kNoLightmap, so it reads back as -1; 254 is stored yet
    // does not count as lightmapped. Other negatives wrap to huge unsigned values, so -2 takes the
    // error branch.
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
        // The length is in bytes. Names and shapes of the properties are not part of the hash,
        // only their values.
        m_CustomPropertiesHash = GetStringHash(words.data(), words.size() * sizeof(float), kCustomPropertiesHashSeed);
    }
    return m_CustomPropertiesHash;
}

void BaseRenderer::ApplyCustomProperties(Nerra::Material& material, const Shader& shader, int passListIndex) const
{
    if (m_CustomProperties == nullptr)
        return;
    const Prismal::RuntimeShader* runtime = shader.GetRuntimeShader();
    if (runtime == nullptr || passListIndex < 0 || passListIndex >= runtime->GetSubShaderCount())
        return;
    const dynamic_array<int>& referenced = runtime->GetSubShader(passListIndex).m_ReferencedProperties;
    if (referenced.empty())
        return;
    const dynamic_array<float>& values = m_CustomProperties->GetBuffer();
    for (const MaterialPropertyBlock::Property& property : m_CustomProperties->GetProperties())
    {
        if (std::find(referenced.begin(), referenced.end(), property.nameIndex) == referenced.end())
            continue;
        const size_t words = size_t(property.rows) * property.cols;
        // Offsets count floats: a 4x4 matrix at offset 8 needs a buffer of at least 24.
        if (property.offset < 0 || size_t(property.offset) + words > values.size())
            continue;
        const float* value = &values[size_t(property.offset)];
        // The shape alone picks the setter; a shape such as 3x4 matches no branch and is skipped.
        if (property.rows == 1 && property.cols == 4)
            material.SetColor(property.nameIndex, ColorRGBAf(value[0], value[1], value[2], value[3]));
        else if (property.rows == 1 && property.cols == 1)
            material.SetFloat(property.nameIndex, value[0]);
        else if (property.rows == 4 && property.cols == 4)
        {
            Matrix4x4f matrix;
            std::copy(value, value + 16, matrix.m_Data);
            material.SetMatrix(property.nameIndex, matrix);
        }
    }
}

void SetLODFadeAndInverseScale(Nerra::GfxDevice& device, float lodFade, float inverseScale)
{
    static const int lodFadeKeyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    device.SetInverseScale(inverseScale);
    device.GetBuiltinParamValues().SetInstanceVectorParam(Vector4f(0.0f, 0.0f, lodFade, inverseScale));
    // The comparison is exact, so a fade of 1.0 still enables the keyword.
    if (lodFade != kNoLODFade)
        g_ShaderKeywords.Enable(lodFadeKeyword);
    else
        g_ShaderKeywords.Disable(lodFadeKeyword);
}

void SetDrawSourceOf(const BaseRenderer& renderer, int subsetIndex, const Nerra::Material* material)
{
    if (!Nerra::IsGfxDevice())
        return;
    int materialID = material != nullptr ? material->GetInstanceID() : 0;
    // With two materials, subset 5 uses material 1. The count check also keeps clamp from getting
    // an upper bound of -1.
    if (material == nullptr && renderer.GetMaterialCount() > 0)
        materialID = renderer.GetMaterial(std::clamp(subsetIndex, 0, renderer.GetMaterialCount() - 1)).GetInstanceID();
    Nerra::GetGfxDevice().SetDrawSource(renderer.GetOwnerInstanceID(), materialID, renderer.GetMeshInstanceID());
}
