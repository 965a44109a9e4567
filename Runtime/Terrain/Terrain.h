#pragma once
// The component that draws a terrain: its serialized settings fill the terrain manager's entry, which is
// registered while the component is enabled on an active game object. Its neighbours, other terrain
// components, are linked while both are registered. The game object hears the terrain data's changes: new
// tree prototypes reload the trees; the data's destruction unregisters the terrain.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Terrain/TerrainManager.h"

struct MessageData;

class Terrain : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::Terrain;

    explicit Terrain(MemoryLabel label);
    ~Terrain() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The "OnTerrainChanged" handler of the class.
    static void InitializeClass();
    static void CleanupClass() {}
    void OnTerrainChanged(MessageData& data);

    TerrainEntry& GetEntry() { return m_Entry; }
    bool IsRegistered() const { return m_Registered; }
    void SetTerrainData(PPtr<TerrainData> data);
    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    void SetNeighbours(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    // The settings, applied to the entry at once.
    void SetPixelError(float value);
    void SetMaximumLOD(int value);
    void SetBaseMapDistance(float value);
    void SetDrawFlags(int value);
    void SetMaterialOverride(PPtr<Nerra::Material> material);
    void SetLightmapIndex(int value);
    void SetCastShadows(bool value);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    // The entry's settings from the fields.
    void ApplySettings();
    // The neighbour links of every registered terrain from its component's references; a terrain whose links
    // change fills its patches again.
    static void RelinkTerrains();

    TerrainEntry m_Entry;
    bool m_Registered = false;
    PPtr<TerrainData> m_TerrainData;
    float m_PixelError;
    int m_MaximumLOD;
    float m_BaseMapDistance;
    int m_LightmapIndex;
    float m_TreeDistance;
    float m_TreeBillboardDistance;
    float m_TreeCrossFadeLength;
    float m_DetailDistance;
    float m_DetailDensity;
    bool m_CastShadows;
    bool m_DrawTreesAndDetails;
    bool m_DetailFlag;
    int m_DrawFlags;
    PPtr<Nerra::Material> m_MaterialOverride;
    PPtr<Terrain> m_Left;
    PPtr<Terrain> m_Right;
    PPtr<Terrain> m_Bottom;
    PPtr<Terrain> m_Top;
};

template<class TransferFunction>
void Terrain::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_TerrainData, "m_TerrainData");
        transfer.Transfer(m_MaterialOverride, "m_MaterialOverride");
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Bottom, "m_Bottom");
        transfer.Transfer(m_Top, "m_Top");
    }
    else
    {
        transfer.Transfer(m_TerrainData, "m_TerrainData");
        transfer.Transfer(m_PixelError, "m_PixelError");
        transfer.Transfer(m_MaximumLOD, "m_MaximumLOD");
        transfer.Transfer(m_BaseMapDistance, "m_BaseMapDistance");
        transfer.Transfer(m_LightmapIndex, "m_LightmapIndex");
        transfer.Transfer(m_TreeDistance, "m_TreeDistance");
        transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
        transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
        transfer.Transfer(m_DetailDistance, "m_DetailDistance");
        transfer.Transfer(m_DetailDensity, "m_DetailDensity");
        transfer.Transfer(m_CastShadows, "m_CastShadows");
        transfer.Transfer(m_DrawTreesAndDetails, "m_DrawTreesAndDetails");
        transfer.Transfer(m_DetailFlag, "m_DetailFlag");
        transfer.Align();
        transfer.Transfer(m_DrawFlags, "m_DrawFlags");
        transfer.Transfer(m_MaterialOverride, "m_MaterialOverride");
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Bottom, "m_Bottom");
        transfer.Transfer(m_Top, "m_Top");
    }
}
