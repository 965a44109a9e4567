#pragma once
// The materials that draw a terrain's surface: the base-map material, and one pass material per four splat
// layers blending them through one alpha (control) texture; the first pass uses the first-pass shader, every
// later one the add-pass shader. Made for a template material (the terrain's material override, or none) and
// made anew when the template changes.

#include "Runtime/BaseClasses/PPtr.h"

class Shader;
class TerrainData;
namespace Nerra
{
    class Material;
}

class SplatMaterialSet
{
public:
    // Pass materials beyond this many are not made: later layers are not drawn.
    static constexpr int kMaxSplatPasses = 32;

    explicit SplatMaterialSet(PPtr<TerrainData> terrainData);
    ~SplatMaterialSet();
    SplatMaterialSet(const SplatMaterialSet&) = delete;
    SplatMaterialSet& operator=(const SplatMaterialSet&) = delete;

    // Forgets the shaders and deletes every material made here.
    void Release();
    // Chooses the three shaders: the template's shader and its "AddPassShader" and "BaseMapShader"
    // dependencies, else the built-in ones by name, else "Diffuse".
    void LoadShaders(Nerra::Material* templateMaterial);
    Nerra::Material* GetBaseMapMaterial(Nerra::Material* templateMaterial);
    // The pass materials; outCount of them are drawn.
    Nerra::Material** GetPassMaterials(Nerra::Material* templateMaterial, int& outCount);
    // Layer l's texture, tiling and offset (and with normals its normal map) into slot s; none past the layers.
    void SetupSplatLayer(Nerra::Material& material, int slot, int layer, bool withNormals);

    Shader* GetBaseMapShader() const { return m_BaseMapShader; }
    Shader* GetFirstPassShader() const { return m_FirstPassShader; }
    Shader* GetAddPassShader() const { return m_AddPassShader; }

private:
    PPtr<TerrainData> m_TerrainData;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    Nerra::Material* m_PassMaterials[kMaxSplatPasses] = {};
    Nerra::Material* m_BaseMapMaterial = nullptr;
    Nerra::Material* m_TemplateMaterial = nullptr;
};
