/*
 * Resolves shader names to loaded shaders. Only the shader-to-name map is serialized; its reverse
 * is rebuilt whenever that map is read or its pointers are remapped, and the lookups search only
 * the reverse. FindShader tries the name as given and, on a miss, once more with the replacement
 * from the rename table.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    // Old names that begin with a space keep it.
    const char* const kRenamedShaders[][2] = {
        { " VertexLit", "VertexLit" },
        { " Diffuse", "Diffuse" },
        { " Glossy", "Specular" },
        { " Bumped", "Bumped Diffuse" },
        { " BumpedSpecular", "Bumped Specular" },
        { "ParallaxBump/Diffuse", "Parallax Diffuse" },
        { "ParallaxBump/Specular", "Parallax Specular" },
        { "Alpha/VertexLit", "Transparent/VertexLit" },
        { "Alpha/Diffuse", "Transparent/Diffuse" },
        { "Alpha/Glossy", "Transparent/Specular" },
        { "Alpha/Bumped", "Transparent/Bumped Diffuse" },
        { "Alpha/BumpedSpecular", "Transparent/Bumped Specular" },
        { "ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse" },
        { "ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular" },
        { "Reflective/Glossy", "Reflective/Specular" },
        { "Reflective/Bumped", "Reflective/Bumped Diffuse" },
        { "Reflective/BumpedSpecular", "Reflective/Bumped Specular" },
        { "ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse" },
        { "ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular" },
        { "Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular" },
        { "Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse" },
        { "Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular" },
        { "Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit" },
        { "Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse" },
        { "Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular" },
        { "Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse" },
        { "Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular" },
        { "Diffuse Fast", "Legacy Shaders/Diffuse Fast" },
        { "Self-Illumin/Glossy", "Self-Illumin/Specular" },
        { "Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse" },
        { "Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular" },
        { "ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse" },
        { "ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular" },
        { " DiffuseDetail", "Diffuse Detail" },
        { " Diffuse (fast)", "Legacy Shaders/Diffuse Fast" },
        { " Decal", "Decal" },
        { "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse" },
    };
    // Pins the row count: adding or dropping a row fails the build until this number follows.
    static_assert(sizeof(kRenamedShaders) / sizeof(kRenamedShaders[0]) == 37);

    // Bits 1, 4 and 8 together. A shader counts as hidden only with all three set, so flags of 5
    // or 12 leave it visible.
    const uint32_t kHiddenShaderFlags = 13;
}

void NameToObjectMap::RebuildNameIndex()
{
    // Without the clear, a second rebuild would list every shader twice. Equal names keep the
    // order of m_ObjectToName, which FindShaderInMap depends on when it chooses among them.
    m_NameToObject.clear();
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // On a read or remap this nested transfer also rebuilds the name index, so no separate step is
    // needed here.
    transfer.Transfer(m_Shaders, "m_Shaders");
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(ScriptMapper, "ScriptMapper")

Shader* ScriptMapper::FindShaderInMap(const std::string& name) const
{
    Shader* result = nullptr;
    const auto range = m_Shaders.m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second;
        // An entry whose pointer resolves to no shader is passed over, so it cannot hide a usable
        // one of the same name.
        if (shader == nullptr)
            continue;
        const bool hidden = (shader->GetHideFlags() & kHiddenShaderFlags) == kHiddenShaderFlags;
        // For visible A, hidden B, visible C the result goes A, A, C. For two hidden shaders the
        // first stays.
        if (result == nullptr || !hidden)
            result = shader;
    }
    return result;
}

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    if (Shader* shader = FindShaderInMap(name))
        return shader;
    // A shader really stored under an old name wins over the rename. Otherwise "Alpha/Glossy", for
    // example, is searched again as "Transparent/Specular"; the new name is not renamed further.
    if (const char* newName = GetNewShaderName(name))
        return FindShaderInMap(newName);
    return nullptr;
}

ScriptMapper* GetScriptMapper()
{
    return static_cast<ScriptMapper*>(GetManagerFromContext(ManagerContext::kScriptMapper));
}

const char* GetNewShaderName(const std::string& name)
{
    for (const auto& row : kRenamedShaders)
    {
        // The match is exact, leading space included: " Glossy" is renamed, "Glossy" is not. The
        // returned text is a literal, so it stays valid.
        if (name == row[0])
            return row[1];
    }
    return nullptr;
}
