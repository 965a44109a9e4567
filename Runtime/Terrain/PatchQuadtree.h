#pragma once
// One terrain's patch quadtree for one camera. Patch geometry reads only its links to the quadtrees of the
// neighbour terrains (set by the terrain pass's link phase) and its terrain data.

#include "Runtime/BaseClasses/PPtr.h"

class TerrainData;

class PatchQuadtree
{
public:
    explicit PatchQuadtree(PPtr<TerrainData> terrainData) : m_TerrainData(terrainData) {}

    void SetNeighbours(PatchQuadtree* top, PatchQuadtree* right, PatchQuadtree* bottom, PatchQuadtree* left)
    {
        m_Top = top;
        m_Right = right;
        m_Bottom = bottom;
        m_Left = left;
    }
    // The x - 1, x + 1, z - 1 and z + 1 sides.
    PatchQuadtree* GetLeft() const { return m_Left; }
    PatchQuadtree* GetRight() const { return m_Right; }
    PatchQuadtree* GetBottom() const { return m_Bottom; }
    PatchQuadtree* GetTop() const { return m_Top; }
    const PPtr<TerrainData>& GetTerrainData() const { return m_TerrainData; }

private:
    PatchQuadtree* m_Top = nullptr;
    PatchQuadtree* m_Right = nullptr;
    PatchQuadtree* m_Bottom = nullptr;
    PatchQuadtree* m_Left = nullptr;
    PPtr<TerrainData> m_TerrainData;
};
