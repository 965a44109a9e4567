#pragma once
// The level's navigation settings: names the level's navigation mesh and binds it to the navigation
// manager when the level wakes up.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"

class NavMesh;
class dtNavMesh;

class NavMeshSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = ClassID::NavMeshSettings;

    explicit NavMeshSettings(MemoryLabel label);
    ~NavMeshSettings() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override {}

    void SetNavMesh(NavMesh* mesh);
    int GetNavMeshInstanceID() const { return m_NavMesh.GetInstanceID(); }
    // The named asset, or null.
    NavMesh* GetNavMesh() const;
    // The Detour mesh of the named asset, or null.
    const dtNavMesh* GetInternalNavMesh() const;
    // Operations on a connection of the current mesh; false without a mesh or for a reference it does not
    // know.
    bool SetConnectionOwner(uint32_t connection, int instanceID);
    bool SetConnectionCost(uint32_t connection, float cost);
    bool SetConnectionActive(uint32_t connection, bool active);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    dtNavMesh* CurrentMesh() const;

    PPtr<NavMesh> m_NavMesh;
};

// The level's settings in their context slot, or null.
NavMeshSettings* GetNavMeshSettings();
