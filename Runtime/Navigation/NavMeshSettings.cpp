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
    manager->UnloadNavMesh();
    manager->LoadNavMesh(nullptr, nullptr);
}

const dtNavMesh* NavMeshSettings::GetInternalNavMesh() const
{
    const NavMesh* mesh = m_NavMesh;
    return mesh != nullptr ? mesh->GetInternalNavMesh() : nullptr;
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
    return dynamic_cast<NavMeshSettings*>(GetManagerFromContext(ManagerContext::kNavMeshSettings));
}
