/*
 * Binds the level's mesh asset to the navigation manager: waking hands the asset's Detour mesh and
 * height query to the manager, and destruction unloads them. The reference is resolved anew on
 * each call, so the connection setters act on whichever asset is named at that moment. They fold a
 * missing mesh and a failed Detour status into the same false.
 */
#include "Runtime/Navigation/NavMeshSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshManager.h"

NavMeshSettings::NavMeshSettings(MemoryLabel label)
    : LevelGameManager(label)
{
}

NavMeshSettings::~NavMeshSettings()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UnloadNavMesh();
}

void NavMeshSettings::AwakeAfterLoad(int awakeMode)
{
    LevelGameManager::AwakeAfterLoad(awakeMode);
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    if (NavMesh* mesh = m_NavMesh)
    {
        mesh->Create();
        manager->LoadNavMesh(mesh->GetInternalNavMesh(), mesh->GetHeightMeshQuery());
        return;
    }
    // Without an asset the manager is still told, so a mesh loaded earlier does not stay in use.
    manager->UnloadNavMesh();
    manager->LoadNavMesh(nullptr, nullptr);
}

void NavMeshSettings::SetNavMesh(NavMesh* mesh)
{
    // Stores the reference only; the manager keeps what it has loaded until AwakeAfterLoad runs
    // again.
    m_NavMesh = mesh;
}

const dtNavMesh* NavMeshSettings::GetInternalNavMesh() const
{
    const NavMesh* mesh = m_NavMesh;
    return mesh != nullptr ? mesh->GetInternalNavMesh() : nullptr;
}

NavMesh* NavMeshSettings::GetNavMesh() const
{
    return m_NavMesh;
}

dtNavMesh* NavMeshSettings::CurrentMesh() const
{
    const NavMesh* mesh = m_NavMesh;
    return mesh != nullptr ? mesh->GetInternalNavMesh() : nullptr;
}

bool NavMeshSettings::SetConnectionOwner(uint32_t connection, int instanceID)
{
    dtNavMesh* mesh = CurrentMesh();
    // The null test must come first, as it guards the call. A negative instance ID wraps when
    // cast: -2 is passed as 4294967294.
    return mesh != nullptr && dtStatusSucceed(mesh->setConnectionOwner(connection, uint32_t(instanceID)));
}

bool NavMeshSettings::SetConnectionCost(uint32_t connection, float cost)
{
    dtNavMesh* mesh = CurrentMesh();
    return mesh != nullptr && dtStatusSucceed(mesh->setConnectionCost(connection, cost));
}

bool NavMeshSettings::SetConnectionActive(uint32_t connection, bool active)
{
    dtNavMesh* mesh = CurrentMesh();
    return mesh != nullptr && dtStatusSucceed(mesh->setConnectionActive(connection, active));
}

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(NavMeshSettings, "NavMeshSettings")

NavMeshSettings* GetNavMeshSettings()
{
    // The cast gives null both for an empty slot and for an object of another type.
    return dynamic_cast<NavMeshSettings*>(GetManagerFromContext(ManagerContext::kNavMeshSettings));
}
