/*
 * Sets the default layers, answers cost look-ups and transfers the table, in which the built-in
 * layers come first and the user layers follow.
 */
#include "Runtime/Navigation/NavMeshLayers.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

NavMeshLayers::NavMeshLayers(MemoryLabel label)
    : GlobalGameManager(label)
{
}

void NavMeshLayers::Reset()
{
    GlobalGameManager::Reset();
    m_Layers[0].name = "Default";
    m_Layers[0].cost = 1.0f;
    // 2 sets only the cost bit: the cost can be edited, the name cannot.
    m_Layers[0].editType = 2;
    m_Layers[1].name = "Not Walkable";
    m_Layers[1].cost = 1.0f;
    // 0 locks both the name and the cost.
    m_Layers[1].editType = 0;
    m_Layers[2].name = "Jump";
    m_Layers[2].cost = 2.0f;
    m_Layers[2].editType = 2;
    // User layers keep their names.
    for (int i = kBuiltinLayerCount; i < kLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0f;
        m_Layers[i].editType = 3;
    }
}

float NavMeshLayers::GetLayerCost(int index) const
{
    // Negative indices are refused as well, so the array is read only for 0 to 31.
    if (index < 0 || index >= kLayerCount)
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Layers[index].cost;
}

template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    for (int i = 0; i < kLayerCount; ++i)
    {
        // User labels count from zero again: index 3 becomes "User Layer 0" and index 31 "User
        // Layer 28". The labels name the transferred fields, so changing the format or the
        // built-in count changes those names.
        const std::string label = i < kBuiltinLayerCount ? FormatString("Built-in Layer %d", i)
                                                        : FormatString("User Layer %d", i - kBuiltinLayerCount);
        transfer.Transfer(m_Layers[i], label.c_str());
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(NavMeshLayers, "NavMeshLayers")

NavMeshLayers* GetNavMeshLayers()
{
    return static_cast<NavMeshLayers*>(GetManagerFromContext(ManagerContext::kNavMeshLayers));
}
