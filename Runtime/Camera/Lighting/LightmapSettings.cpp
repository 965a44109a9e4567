/*
 * Keeps a flat table of texture ids in step with the lightmap list, and binds one entry's
 * textures, scale-offset and keywords for drawing. Loading, SetLightmaps and AppendLightmaps
 * change the list and then rebuild the table, so SetupLightmaps reads plain integers instead of
 * resolving texture references. The table is a snapshot: it shows what the references resolved to
 * at the last rebuild.
 */
#include "Runtime/Camera/Lighting/LightmapSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(LightmapSettings, "LightmapSettings")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(LightProbeGroup, "LightProbeGroup")

namespace
{
    struct LightmapKeywords
    {
        int off, on, dirOff, dirOn;
    };

    const LightmapKeywords& Keywords()
    {
        // Looked up on the first call, not during static initialization, and reused afterwards.
        static const LightmapKeywords keywords = {GetShaderKeywordIndex("LIGHTMAP_OFF"),
            GetShaderKeywordIndex("LIGHTMAP_ON"), GetShaderKeywordIndex("DIRLIGHTMAP_OFF"),
            GetShaderKeywordIndex("DIRLIGHTMAP_ON")};
        return keywords;
    }

    // A reference that resolves to nothing gives 0, the value SetupLightmaps tests for as "no
    // texture".
    uint32_t TextureIDOf(const PPtr<Texture2D>& reference)
    {
        Texture2D* texture = reference;
        return texture != nullptr ? texture->GetTextureID().m_ID : 0u;
    }

    // Needs a device, so SetupLightmaps calls it only after IsGfxDevice. A name that is not a
    // built-in texture is skipped.
    void SetBuiltinTexture(const char* name, uint32_t id)
    {
        int index = 0;
        if (Nerra::GetBuiltinTexEnvParamIndex(name, index))
            Nerra::GetGfxDevice().GetBuiltinParamValues().GetWritableTexEnvParam(index).SetTexture(
                Nerra::TextureID(id), Nerra::kTexDim2D, nullptr, nullptr);
    }
}

LightmapSettings::LightmapSettings(MemoryLabel label) : LevelGameManager(label) {}

LightmapSettings::~LightmapSettings()
{
    delete[] m_TextureIDs;
}

// Restores the settings only; the lightmap list and its id table stay as they are.
void LightmapSettings::Reset()
{
    LevelGameManager::Reset();
    m_LightmapsMode = kDualLightmaps;
    m_BakedColorSpace = 0;
    m_UseDualLightmapsInForward = false;
}

void LightmapSettings::AwakeAfterLoad(int awakeMode)
{
    LevelGameManager::AwakeAfterLoad(awakeMode);
    // The table is not serialized, so it has to be built from the list that loading filled in.
    RebuildTextureIDs();
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildTextureIDs();
}

void LightmapSettings::RebuildTextureIDs()
{
    delete[] m_TextureIDs;
    // Cleared before the early return, so an empty list leaves a null table with count 0 and not a
    // dangling pointer.
    m_TextureIDs = nullptr;
    m_TextureIDCount = int(m_Lightmaps.size());
    if (m_TextureIDCount == 0)
        return;
    // Entry i starts at i * 3: entry 2 owns slots 6, 7 and 8.
    m_TextureIDs = new uint32_t[size_t(m_TextureIDCount) * 3];
    for (int i = 0; i < m_TextureIDCount; ++i)
    {
        const LightmapData& data = m_Lightmaps[size_t(i)];
        m_TextureIDs[i * 3 + 0] = TextureIDOf(data.m_Lightmap);
        m_TextureIDs[i * 3 + 1] = TextureIDOf(data.m_IndirectLightmap);
        m_TextureIDs[i * 3 + 2] = TextureIDOf(data.m_ThirdLightmap);
    }
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int current = int(m_Lightmaps.size());
    int count = int(lightmaps.size());
    if (current + count > kMaxLightmaps)
    {
        // With 250 lightmaps present and 10 more arriving, room is 4 and the first four are added.
        // SetLightmaps applies no limit, so the list may already be longer than the maximum; room
        // is then 0.
        const int room = std::max(kMaxLightmaps - current, 0);
        ErrorStringMsg("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                       "Appending only %i lightmaps. Objects that use lightmaps past that limit won't get "
                       "proper lightmaps.",
            count, kMaxLightmaps, room);
        count = room;
    }
    if (count <= 0)
        return;
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + count);
    RebuildTextureIDs();
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerFromContext(ManagerContext::kLightmapSettings));
}

// Dereferences without a check, so call it only while settings are loaded.
LightmapSettings& GetLightmapSettings() { return *GetLightmapSettingsPtr(); }

Object* GetLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

bool SetupLightmaps(const LightmapSettings& settings, int index, const float scaleOffset[4], bool setMatrix)
{
    const LightmapKeywords& keywords = Keywords();
    const uint32_t* ids = settings.GetTextureIDs();
    // The range test must come before the table read. An entry without its first lightmap counts
    // as not lightmapped, even if it has the others.
    if (index >= 0 && index < settings.GetTextureIDCount() && ids[index * 3] != 0)
    {
        g_ShaderKeywords.Enable(keywords.on);
        g_ShaderKeywords.Disable(keywords.off);
        const bool directional = settings.GetLightmapsMode() == LightmapSettings::kDirectionalLightmaps;
        // One keyword of each pair is enabled and its opposite disabled, so nothing lingers from
        // the previous object.
        g_ShaderKeywords.Enable(directional ? keywords.dirOn : keywords.dirOff);
        g_ShaderKeywords.Disable(directional ? keywords.dirOff : keywords.dirOn);
        if (Nerra::IsGfxDevice())
        {
            const uint32_t black = GetBuiltinBlackTextureID().m_ID;
            const uint32_t first = ids[index * 3];
            // Black stands in for a missing texture; otherwise the one bound for an earlier object
            // would still be sampled.
            const uint32_t second = ids[index * 3 + 1] != 0 ? ids[index * 3 + 1] : black;
            const uint32_t third = ids[index * 3 + 2] != 0 ? ids[index * 3 + 2] : black;
            SetBuiltinTexture("nerra_Lightmap", first);
            SetBuiltinTexture("nerra_LightmapInd", second);
            SetBuiltinTexture("nerra_LightmapThird", third);
            Nerra::BuiltinShaderParamValues& values = Nerra::GetGfxDevice().GetBuiltinParamValues();
            int vector = 0;
            if (Nerra::GetBuiltinVectorParamIndex("nerra_LightmapST", vector))
                values.SetVectorParam(vector, Vector4f(scaleOffset[0], scaleOffset[1], scaleOffset[2], scaleOffset[3]));
            int matrix = 0;
            if (setMatrix && Nerra::GetBuiltinMatrixParamIndex("nerra_LightmapMatrix", matrix))
            {
                // The same scale-offset as a matrix: scale on the diagonal, offset in the last
                // column. Scale 0.5 with offset 0.25 takes coordinate 1 to 0.75.
                Matrix4x4f& m = values.GetWritableMatrixParam(matrix);
                m.SetIdentity();
                m.Get(0, 0) = scaleOffset[0];
                m.Get(1, 1) = scaleOffset[1];
                m.Get(0, 3) = scaleOffset[2];
                m.Get(1, 3) = scaleOffset[3];
            }
        }
        return true;
    }
    // Only the keywords change here; textures bound earlier stay bound.
    g_ShaderKeywords.Enable(keywords.off);
    g_ShaderKeywords.Enable(keywords.dirOff);
    g_ShaderKeywords.Disable(keywords.on);
    g_ShaderKeywords.Disable(keywords.dirOn);
    return false;
}
