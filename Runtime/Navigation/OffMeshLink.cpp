/*
 * Keeps a link between two transforms present in the level's Detour mesh. A dynamic link owns a
 * connection in m_ConnectionRef, and most changes only raise m_NeedsUpdate, after which AutoUpdate
 * removes the connection and adds it afresh. Other links never add one from AutoUpdate's flag in
 * their setters for activation and cost; those write straight to the connection named by
 * m_DtPolyRef. A manager handle of -1 means not registered, and a connection reference of 0 means
 * none.
 */
#include "Runtime/Navigation/OffMeshLink.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // The level's current Detour mesh, or null.
    dtNavMesh* CurrentMesh()
    {
        const NavMeshSettings* settings = GetNavMeshSettings();
        // The settings expose the mesh as const, while adding and removing connections changes it.
        return settings != nullptr ? const_cast<dtNavMesh*>(settings->GetInternalNavMesh()) : nullptr;
    }
}

OffMeshLink::OffMeshLink(MemoryLabel label)
    : Behaviour(label)
    , m_NavMeshLayer(0)
    , m_AutoUpdatePositions(false)
    , m_NeedsUpdate(0)
    , m_DtPolyRef(0)
    , m_ConnectionRef(0)
    , m_ManagerHandle(-1)
    , m_CostOverride(-1.0f)
    , m_BiDirectional(true)
    , m_Activated(true)
{
}

OffMeshLink::~OffMeshLink()
{
    // Leaves neither a registration nor a connection behind that refers to a destroyed link.
    ClearConnection(true);
}

void OffMeshLink::Register()
{
    // Makes repeated calls harmless; CreateConnection calls this on every rebuild.
    if (m_ManagerHandle != -1)
        return;
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->RegisterOffMeshLink(*this, m_ManagerHandle);
}

void OffMeshLink::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    if (IsDynamic())
    {
        // The connection itself is not built here but by AddToManager or the next AutoUpdate.
        m_NeedsUpdate = 1;
        Register();
        return;
    }
    ClearConnection(true);
    NavMeshSettings* settings = GetNavMeshSettings();
    // Claiming ownership comes first and doubles as the check that the mesh knows this reference;
    // cost and state are written only if it succeeds.
    if (settings != nullptr && settings->SetConnectionOwner(m_DtPolyRef, GetInstanceID()))
    {
        settings->SetConnectionCost(m_DtPolyRef, m_CostOverride);
        settings->SetConnectionActive(m_DtPolyRef, m_Activated);
    }
}

void OffMeshLink::AddToManager()
{
    if (!IsDynamic())
    {
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetConnectionActive(m_DtPolyRef, m_Activated);
        return;
    }
    UpdateConnection();
}

void OffMeshLink::RemoveFromManager()
{
    if (!IsDynamic())
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetConnectionActive(m_DtPolyRef, m_Activated);
    ClearConnection(true);
}

void OffMeshLink::ClearConnection(bool unregister)
{
    // UpdateConnection passes false, so a rebuild replaces the connection but keeps the link
    // registered.
    if (unregister && m_ManagerHandle != -1)
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->UnregisterOffMeshLink(m_ManagerHandle);
    if (m_ConnectionRef != 0)
    {
        if (dtNavMesh* mesh = CurrentMesh())
            mesh->removeOffMeshConnection(m_ConnectionRef);
        m_ConnectionRef = 0;
    }
}

void OffMeshLink::UpdateConnection()
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    // Returning here leaves m_NeedsUpdate as it was, so a pending update is tried again later.
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // The connection named by m_DtPolyRef is switched off first, so that it does not stay usable
    // beside the new one.
    if (m_DtPolyRef != 0)
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetConnectionActive(m_DtPolyRef, false);
    ClearConnection(false);
    CreateConnection();
    m_NeedsUpdate = 0;
}

void OffMeshLink::CreateConnection()
{
    Register();
    // Adding again would overwrite the only reference to the existing connection, which could then
    // no longer be removed.
    if (m_ConnectionRef != 0)
        return;
    Transform* start = m_Start;
    Transform* end = m_End;
    dtNavMesh* mesh = CurrentMesh();
    // A link that is switched off, lacks an end or is on layer 1 gets no connection, so a rebuild
    // after such a change amounts to a removal.
    if (!m_Activated || start == nullptr || end == nullptr || m_NavMeshLayer == 1 || mesh == nullptr)
        return;
    const Vector3f from = start->GetPosition();
    const Vector3f to = end->GetPosition();
    // The mesh gets the low byte of the layer: 300 would arrive as 44.
    m_ConnectionRef = mesh->addOffMeshConnection(&from.x, &to.x, uint32_t(GetInstanceID()), m_BiDirectional,
                                                 (unsigned char)(m_NavMeshLayer & 0xff));
    if (m_ConnectionRef != 0)
        mesh->setConnectionCost(m_ConnectionRef, m_CostOverride);
}

// A raised flag forces the rebuild; otherwise the ends are compared only when automatic position
// updates are on.
void OffMeshLink::AutoUpdate()
{
    if (m_NeedsUpdate == 0)
    {
        if (!m_AutoUpdatePositions)
            return;
        m_NeedsUpdate = HasMoved() ? 1 : 0;
        if (m_NeedsUpdate == 0)
            return;
    }
    UpdateConnection();
}

bool OffMeshLink::HasMoved() const
{
    const Transform* start = m_Start;
    const Transform* end = m_End;
    if (start == nullptr || end == nullptr)
        return false;
    const dtNavMesh* mesh = CurrentMesh();
    const dtOffMeshConnection* con =
        mesh != nullptr && m_ConnectionRef != 0 ? mesh->getOffMeshConnectionByRef(m_ConnectionRef) : nullptr;
    // With both ends set but no connection found, the link counts as moved, so automatic updating
    // keeps trying to create it.
    if (con == nullptr)
        return true;
    // The connection's own radius is the tolerance: at 0.5, an end that is 0.5 or more from its
    // stored position triggers a rebuild.
    const float r2 = con->rad * con->rad;
    const Vector3f from = start->GetPosition();
    const Vector3f to = end->GetPosition();
    const Vector3f conStart(con->pos[0], con->pos[1], con->pos[2]);
    const Vector3f conEnd(con->pos[3], con->pos[4], con->pos[5]);
    return SqrMagnitude(from - conStart) >= r2 || SqrMagnitude(to - conEnd) >= r2;
}

void OffMeshLink::ResetConnection()
{
    // Drops the reference without removing the connection, so call it only once the mesh that held
    // it is gone.
    m_ConnectionRef = 0;
    m_NeedsUpdate = 1;
}

void OffMeshLink::SetStart(Transform* start)
{
    m_Start = start;
    m_NeedsUpdate = 1;
}

void OffMeshLink::SetEnd(Transform* end)
{
    m_End = end;
    m_NeedsUpdate = 1;
}

void OffMeshLink::SetActivated(bool on)
{
    // Other links switch at once; a dynamic one waits for the rebuild, which adds nothing while
    // m_Activated is false.
    m_Activated = on;
    if (!IsDynamic())
    {
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetConnectionActive(m_DtPolyRef, on);
    }
    else
        m_NeedsUpdate = 1;
}

void OffMeshLink::SetCostOverride(float cost)
{
    // Stored before the early return, so a connection created later still gets the cost. An
    // existing one is changed in place, without a rebuild.
    m_CostOverride = cost;
    NavMeshSettings* settings = GetNavMeshSettings();
    if (settings == nullptr)
        return;
    if (!IsDynamic())
        settings->SetConnectionCost(m_DtPolyRef, cost);
    else if (m_ConnectionRef != 0)
        settings->SetConnectionCost(m_ConnectionRef, cost);
}

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    // A remapping pass concerns object references only, so it visits just the two ends.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
    }
    else
    {
        transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", 1);
        transfer.Transfer(m_CostOverride, "m_CostOverride");
        transfer.Align();
        transfer.Transfer(m_BiDirectional, "m_BiDirectional");
        transfer.Transfer(m_Activated, "m_Activated");
        transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(OffMeshLink, "OffMeshLink")
