#pragma once
// The 32 navigation layers of the project: a name and a traversal cost each.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"

struct NavMeshLayerData
{
    std::string name;
    float cost = 1.0f;
    // Bit 0: the name may be edited; bit 1: the cost may be edited.
    int32_t editType = 0;

    static const char* GetTypeString() { return "NavMeshLayerData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Fields that may not be edited carry 0x10.
        transfer.Transfer(name, "name", (editType & 1) ? 0u : 0x10u);
        transfer.Transfer(cost, "cost", (editType & 2) ? 0u : 0x10u);
        transfer.Transfer(editType, "editType", 0x11u);
    }
};

class NavMeshLayers : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::NavMeshLayers;
    static constexpr int kLayerCount = 32;
    static constexpr int kBuiltinLayerCount = 3;

    explicit NavMeshLayers(MemoryLabel label);

    int GetClassID() const override { return kClassID; }
    void Reset() override;

    // The layer's cost; from index 32 on, the error "Index out of bounds" and 0.
    float GetLayerCost(int index) const;
    NavMeshLayerData& GetLayer(int index) { return m_Layers[index]; }
    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

// The manager in ManagerContext slot 15; null when it is not loaded.
NavMeshLayers* GetNavMeshLayers();
