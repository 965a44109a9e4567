/*
 * Builds and keeps the materials that draw one terrain: a base map material, and one pass material
 * for each group of four splat layers. Both getters first go through LoadShaders, which takes
 * shaders from the template material or falls back to built-in names, and drops the existing
 * materials when the template changes. They then refresh textures and template properties on the
 * kept materials. The set owns these materials, so pointers it hands out die when it is released
 * or asked with another template.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"

using Nerra::Material;

namespace
{
    constexpr uint32_t kHideAndDontSave = 13;
    const char* const kFirstPassShaderName = "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass";
    const char* const kAddPassShaderName = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass";

    // Interned when a set is made: the names table outlives every set, but a clean-up of it (at shut-down)
    // gives the names new ids when it is made again.
    struct SplatPropertyNames
    {
        int mainTex = -1;
        int control = -1;
        int splat[4] = { -1, -1, -1, -1 };
        int normal[4] = { -1, -1, -1, -1 };

        void Intern()
        {
            mainTex = InternPropertyName("_MainTex");
            control = InternPropertyName("_Control");
            const char* const splats[4] = { "_Splat0", "_Splat1", "_Splat2", "_Splat3" };
            const char* const normals[4] = { "_Normal0", "_Normal1", "_Normal2", "_Normal3" };
            for (int s = 0; s < 4; ++s)
            {
                splat[s] = InternPropertyName(splats[s]);
                normal[s] = InternPropertyName(normals[s]);
            }
        }
    };

    SplatPropertyNames s_Names;

    const SplatPropertyNames& Names() { return s_Names; }

    Shader* FindShader(const char* name)
    {
        ScriptMapper* mapper = GetScriptMapper();
        // Null when there is no mapper or no such shader, which LoadShaders takes as the cue for
        // its next fallback.
        return mapper != nullptr ? mapper->FindShader(name) : nullptr;
    }
}

SplatMaterialSet::SplatMaterialSet(PPtr<TerrainData> terrainData) : m_TerrainData(terrainData)
{
    s_Names.Intern();
}

SplatMaterialSet::~SplatMaterialSet()
{
    Release();
}

void SplatMaterialSet::Release()
{
    // Shaders are only forgotten, since the set does not own them; the materials are deleted.
    m_BaseMapShader = m_FirstPassShader = m_AddPassShader = nullptr;
    for (Material*& material : m_PassMaterials)
    {
        if (material != nullptr)
            DeleteObject(material);
        material = nullptr;
    }
    if (m_BaseMapMaterial != nullptr)
        DeleteObject(m_BaseMapMaterial);
    m_BaseMapMaterial = nullptr;
    m_TemplateMaterial = nullptr;
}

void SplatMaterialSet::LoadShaders(Material* templateMaterial)
{
    // The lookup runs once per template, so a new shader on the same template is not picked up
    // until Release clears the pointers.
    if (m_BaseMapShader != nullptr && templateMaterial == m_TemplateMaterial)
        return;
    if (templateMaterial != m_TemplateMaterial)
    {
        Release();
        // Must follow Release, which resets this field to null.
        m_TemplateMaterial = templateMaterial;
    }
    if (templateMaterial != nullptr)
    {
        if (Shader* shader = templateMaterial->GetShader())
        {
            m_FirstPassShader = shader;
            // Either dependency may be missing; the lookups by name below fill just the pointers
            // still null.
            m_AddPassShader = shader->GetDependency("AddPassShader");
            m_BaseMapShader = shader->GetDependency("BaseMapShader");
        }
    }
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindShader("Diffuse");
    if (m_FirstPassShader == nullptr)
        m_FirstPassShader = FindShader(kFirstPassShaderName);
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindShader(kAddPassShaderName);
    bool failed = false;
    // Both passes end up with Diffuse rather than null, and one error covers either or both. The
    // base map shader is not part of this check.
    for (Shader** shader : { &m_FirstPassShader, &m_AddPassShader })
    {
        if (*shader == nullptr)
        {
            *shader = FindShader("Diffuse");
            failed = true;
        }
    }
    if (failed)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                    "shader in Graphics settings.");
}

Material* SplatMaterialSet::GetBaseMapMaterial(Material* templateMaterial)
{
    LoadShaders(templateMaterial);
    const SplatPropertyNames& names = Names();
    TerrainData* terrain = m_TerrainData;
    Texture2D* baseMap = terrain != nullptr ? terrain->GetSplatDatabase().GetBaseMap() : nullptr;
    // Also remade when its main texture is null, for instance because the base map did not exist
    // at the previous call.
    if (m_BaseMapMaterial == nullptr || m_BaseMapMaterial->GetTexture(names.mainTex) == nullptr)
    {
        if (m_BaseMapMaterial != nullptr)
            DeleteObject(m_BaseMapMaterial);
        m_BaseMapMaterial = Material::CreateMaterial(m_BaseMapShader, kHideAndDontSave);
        m_BaseMapMaterial->SetTexture(names.mainTex, baseMap);
    }
    if (templateMaterial != nullptr)
    {
        m_BaseMapMaterial->CopyPropertiesFromMaterial(*templateMaterial);
        m_BaseMapMaterial->SetShaderKeywords(templateMaterial->GetShaderKeywords());
        // Set again because copying the template's properties can replace the main texture.
        m_BaseMapMaterial->SetTexture(names.mainTex, baseMap);
    }
    return m_BaseMapMaterial;
}

// Walks the layers in order and sets up a material whenever a new group of four begins. Six layers
// give pass 0 with layers 0 to 3 and pass 1 with layers 4 and 5, so outCount is 2. Without terrain
// data outCount is 0, and the array must not be drawn from.
Material** SplatMaterialSet::GetPassMaterials(Material* templateMaterial, int& outCount)
{
    TerrainData* terrain = m_TerrainData;
    LoadShaders(templateMaterial);
    outCount = 0;
    if (terrain == nullptr)
        return m_PassMaterials;
    const SplatPropertyNames& names = Names();
    SplatDatabase& splats = terrain->GetSplatDatabase();
    const int layers = int(splats.m_Splats.size());
    // At least one round, so a terrain without layers still gets its first pass, with the control
    // and splat textures cleared.
    const int n = std::max(layers, 1);
    int previous = -1;
    int pass = 0;
    for (int i = 0; i < n; ++i)
    {
        pass = i / 4;
        if (pass >= kMaxSplatPasses)
        {
            // The index is already one past the last pass here; stepping back makes outCount equal
            // kMaxSplatPasses. Further layers are left out.
            pass = kMaxSplatPasses - 1;
            break;
        }
        Material* material = nullptr;
        if (pass != previous)
        {
            previous = pass;
            if (m_PassMaterials[pass] == nullptr)
            {
                Material* made = Material::CreateMaterial(i <= 3 ? m_FirstPassShader : m_AddPassShader, kHideAndDontSave);
                // Each pass is queued later than its shader asks by its own index, which keeps add
                // passes in order after the first.
                const int queue = made->GetRenderQueue() + pass;
                if (made->GetCustomRenderQueue() != queue)
                    made->SetCustomRenderQueue(queue);
                m_PassMaterials[pass] = made;
            }
            material = m_PassMaterials[pass];
            if (templateMaterial != nullptr)
            {
                material->CopyPropertiesFromMaterial(*templateMaterial);
                material->SetShaderKeywords(templateMaterial->GetShaderKeywords());
            }
            if (material->HasProperty(names.mainTex))
                material->SetTexture(names.mainTex, splats.GetBaseMap());
            // A shader without this tag takes no splat layers: the loop ends, and the current pass
            // counts as the last. If that is pass 0, the terrain is drawn in one pass with the
            // base map as main texture.
            if (material->GetTag("SplatCount", false, "") != "4")
                break;
            // The test fails only for a terrain without layers, where pass 0 gets no control
            // texture.
            material->SetTexture(names.control, pass < layers ? splats.GetAlphaTexture(pass) : nullptr);
        }
        SetupSplatLayer(*m_PassMaterials[pass], i % 4, i, true);
    }
    outCount = pass + 1;
    return m_PassMaterials;
}

// Binds one layer to one of the material's four slots, touching only properties the shader has. A
// layer index outside the list clears the slot.
void SplatMaterialSet::SetupSplatLayer(Material& material, int slot, int layer, bool withNormals)
{
    const SplatPropertyNames& names = Names();
    const int splatName = names.splat[slot & 3], normalName = names.normal[slot & 3];
    const bool hasSplat = material.HasProperty(splatName);
    const bool hasNormal = withNormals && material.HasProperty(normalName);
    TerrainData* terrain = m_TerrainData;
    SplatDatabase* splats = terrain != nullptr ? &terrain->GetSplatDatabase() : nullptr;
    if (splats != nullptr && layer >= 0 && size_t(layer) < splats->m_Splats.size())
    {
        const SplatPrototype& prototype = splats->m_Splats[size_t(layer)];
        const Vector3f size = terrain->GetHeightmap().GetSize();
        Vector2f scale;
        scale.x = size.x / prototype.tileSize.x;
        scale.y = size.z / prototype.tileSize.y;
        Vector2f offset;
        // Works out as tile offset over tile size: with size 1000, tile 10 and offset 5, scale is
        // 100 and offset 0.5. RebuildBaseMap starts its walk at the same half tile; change both
        // together, or the base map shifts against the splat passes.
        offset.x = prototype.tileOffset.x / size.x * scale.x;
        offset.y = prototype.tileOffset.y / size.z * scale.y;
        if (hasSplat)
        {
            material.SetTexture(splatName, prototype.texture);
            material.SetTextureScale(splatName, scale);
            material.SetTextureOffset(splatName, offset);
        }
        if (hasNormal)
            material.SetTexture(normalName, prototype.normalMap);
        return;
    }
    // Reached when there is no such layer; clearing keeps a texture bound earlier from being
    // drawn.
    if (hasSplat)
        material.SetTexture(splatName, nullptr);
    if (hasNormal)
        material.SetTexture(normalName, nullptr);
}
