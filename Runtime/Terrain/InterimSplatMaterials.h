#pragma once
// Stand-in for the splat material set until it lands: the template material draws both ways.

#include "Runtime/BaseClasses/PPtr.h"

class TerrainData;
namespace Nerra
{
    class Material;
}

class SplatMaterialSet
{
public:
    explicit SplatMaterialSet(PPtr<TerrainData> terrainData) : m_TerrainData(terrainData) {}
    void Release() {}
    Nerra::Material* GetBaseMapMaterial(Nerra::Material* templateMaterial) { return templateMaterial; }
    Nerra::Material** GetPassMaterials(Nerra::Material* templateMaterial, int& outCount)
    {
        m_Pass = templateMaterial;
        outCount = 1;
        return &m_Pass;
    }

private:
    PPtr<TerrainData> m_TerrainData;
    Nerra::Material* m_Pass = nullptr;
};
