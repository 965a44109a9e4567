/*
 * Steps the crowd from a player-loop hook and keeps the agents, obstacles and links that take part
 * in three lists addressed by index. Loading a mesh creates or reuses the crowd and attaches what
 * is registered; unloading detaches it before the crowd is destroyed, without emptying the lists,
 * so a later load can attach it again. Each frame notes which agents are on off-mesh links,
 * updates carving and links, gives the agents their link references back, and only then moves the
 * crowd.
 */
#include "Runtime/Navigation/NavMeshManager.h"

#include <new>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"

namespace
{
    NavMeshManager* s_NavMeshManager = nullptr;

    // Constructs in memory from dtAlloc and returns null when that fails. The result must go back
    // through DeleteNavigationObject, since plain delete would not match the allocator.
    template<class T>
    T* NewNavigationObject()
    {
        // dtAlloc is told only a size, so a type that needs a stricter alignment is rejected at
        // compile time.
        static_assert(alignof(T) <= 16);
        void* memory = dtAlloc(sizeof(T));
        return memory != nullptr ? new (memory) T() : nullptr;
    }

    // Takes the pointer by reference and clears it, so a second call on the same pointer does
    // nothing.
    template<class T>
    void DeleteNavigationObject(T*& object)
    {
        if (object == nullptr)
            return;
        object->~T();
        dtFree(object);
        object = nullptr;
    }

}

NavMeshManager::NavMeshManager()
    : m_Agents(kMemDynamicArray)
    , m_Obstacles(kMemDynamicArray)
    , m_Links(kMemDynamicArray)
    , m_CarvingRegistry(nullptr)
    , m_Crowd(nullptr)
    , m_Profiler(NewNavigationObject<CrowdProfiler>())
{
}

// The lists hold borrowed pointers; the registered components are not deleted here.
NavMeshManager::~NavMeshManager()
{
    if (m_Crowd != nullptr)
        m_Crowd->Purge();
    DeleteNavigationObject(m_Crowd);
    DeleteNavigationObject(m_Profiler);
    DeleteNavigationObject(m_CarvingRegistry);
}

// The new handle is the old list size: with three agents registered, the next one gets 3. Any
// handle other than -1 counts as registered already, which keeps an agent from being listed twice.
void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& handle)
{
    if (handle != -1)
        return;
    handle = int(m_Agents.size());
    m_Agents.push_back(&agent);
}

// Removes in constant time by moving the last entry into the gap, so the order of the list is not
// kept. With A, B, C, D and handle 1, D moves to slot 1 and the list becomes A, D, C.
void NavMeshManager::UnregisterAgent(int& handle)
{
    if (handle < 0 || size_t(handle) >= m_Agents.size())
    {
        handle = -1;
        return;
    }
    const size_t last = m_Agents.size() - 1;
    if (size_t(handle) != last)
    {
        m_Agents[size_t(handle)] = m_Agents[last];
        // The moved agent has to learn its new index, or its own removal later would take out
        // another entry.
        m_Agents[size_t(handle)]->SetManagerHandle(handle);
    }
    m_Agents.pop_back();
    handle = -1;
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& handle)
{
    if (handle != -1)
        return;
    handle = int(m_Obstacles.size());
    m_Obstacles.push_back(&obstacle);
}

// The same swap removal as for agents; the moved obstacle gets the freed index.
void NavMeshManager::UnregisterObstacle(int& handle)
{
    if (handle < 0 || size_t(handle) >= m_Obstacles.size())
    {
        handle = -1;
        return;
    }
    const size_t last = m_Obstacles.size() - 1;
    if (size_t(handle) != last)
    {
        m_Obstacles[size_t(handle)] = m_Obstacles[last];
        m_Obstacles[size_t(handle)]->SetManagerHandle(handle);
    }
    m_Obstacles.pop_back();
    handle = -1;
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& handle)
{
    if (handle != -1)
        return;
    handle = int(m_Links.size());
    m_Links.push_back(&link);
}

// UpdateOffMeshLinks depends on the last link being the one that fills the gap.
void NavMeshManager::UnregisterOffMeshLink(int& handle)
{
    if (handle < 0 || size_t(handle) >= m_Links.size())
    {
        handle = -1;
        return;
    }
    const size_t last = m_Links.size() - 1;
    if (size_t(handle) != last)
    {
        m_Links[size_t(handle)] = m_Links[last];
        m_Links[size_t(handle)]->SetManagerHandle(handle);
    }
    m_Links.pop_back();
    handle = -1;
}

// Null when there is no crowd or no query.
const dtNavMesh* NavMeshManager::GetInternalNavMesh()
{
    dtNavMeshQuery* query = GetNavMeshQuery();
    return query != nullptr ? query->getAttachedNavMesh() : nullptr;
}

// Created once and kept over unloads; only the destructor deletes it.
void NavMeshManager::CreateCarvingRegistry()
{
    if (m_CarvingRegistry == nullptr)
        m_CarvingRegistry = NewNavigationObject<CarvingRegistry>();
}

// Each failure, a null or empty mesh included, ends in UnloadNavMesh, so the crowd does not keep
// running on the mesh it had before.
void NavMeshManager::LoadNavMesh(const dtNavMesh* mesh, const dtHeightQuery* heightQuery)
{
    CreateCarvingRegistry();
    if (mesh != nullptr && mesh->getTileCount() > 0)
    {
        const dtMeshTile* first = mesh->getTile(0);
        if (first != nullptr && first->header != nullptr && InitCrowd(mesh, heightQuery, *first->header))
        {
            SetAvoidanceQualities();
            AttachAll();
            return;
        }
    }
    UnloadNavMesh();
}

// An existing crowd is reused and only given the new mesh. If SetNavMesh fails, the crowd is left
// standing here and the caller's unload destroys it.
bool NavMeshManager::InitCrowd(const dtNavMesh* mesh, const dtHeightQuery* heightQuery, const dtMeshHeader& header)
{
    if (m_Crowd == nullptr)
    {
        m_Crowd = NewNavigationObject<CrowdManager>();
        if (m_Crowd == nullptr)
            return false;
        // Without its tables and path buffer the crowd cannot take move requests: no crowd then.
        if (!m_Crowd->Init(4, 100))
        {
            DeleteNavigationObject(m_Crowd);
            return false;
        }
    }
    // The second argument scales with the agent radius of the first tile: a radius of 0.5 passes
    // 5.0.
    if (!m_Crowd->SetNavMesh(mesh, header.walkableRadius * 10.0f))
        return false;
    m_Crowd->SetHeightQuery(heightQuery);
    return true;
}

void NavMeshManager::SetAvoidanceQualities()
{
    struct Sampling
    {
        unsigned char divisions, rings, depth;
    };
    const Sampling kQualities[4] = { { 5, 2, 1 }, { 5, 2, 2 }, { 7, 2, 3 }, { 7, 3, 3 } };
    // Copied from slot 0, which is not written, so the four qualities differ only in their
    // sampling. They go to slots 1 to 4: i = 2 gives slot 3 the values 7, 2 and 3.
    const AvoidanceParams base = *m_Crowd->GetAvoidanceParams(0);
    for (int i = 0; i < 4; ++i)
    {
        AvoidanceParams params = base;
        params.adaptiveDivisions = kQualities[i].divisions;
        params.adaptiveRings = kQualities[i].rings;
        params.adaptiveDepth = kQualities[i].depth;
        m_Crowd->SetAvoidanceParams(i + 1, params);
    }
}

void NavMeshManager::AttachAll()
{
    // Attaching can fail and leave the list as it is; it never changes the list.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->AttachToCrowd();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
    {
        NavMeshObstacle& obstacle = *m_Obstacles[i];
        // An obstacle that is already in the crowd is skipped altogether and is not marked dirty
        // either.
        if (obstacle.GetCrowdHandle() != -1)
            continue;
        // A carving obstacle stays out of the crowd.
        if (obstacle.GetCarvingHandle() == -1)
            obstacle.AddToCrowd();
        obstacle.SetDirty();
    }
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->ResetConnection();
}

void NavMeshManager::DetachAll()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveAgent();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->RemoveFromCrowd();
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->ClearConnectionRef();
}

void NavMeshManager::UnloadNavMesh()
{
    // Detaching comes first, while the crowd still exists to take back the obstacles' handles.
    DetachAll();
    if (m_Crowd != nullptr)
        m_Crowd->Purge();
    DeleteNavigationObject(m_Crowd);
}

void NavMeshManager::OnNavMeshDestroyed(const dtNavMesh* mesh)
{
    // Without a crowd the internal mesh is null too; the null test keeps a null argument from
    // matching it.
    if (mesh != nullptr && mesh == GetInternalNavMesh())
        UnloadNavMesh();
}

void NavMeshManager::UpdateCarving()
{
    // When the registry's Update returns false, links and agents stay as they are.
    if (m_CarvingRegistry == nullptr || !m_CarvingRegistry->Update())
        return;
    InvalidateDynamicLinks();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->AttachToCrowd();
}

// Clears the connections from the mesh first and then resets each link; UpdateOffMeshLinks follows
// in the same frame.
void NavMeshManager::InvalidateDynamicLinks()
{
    if (dtNavMesh* mesh = const_cast<dtNavMesh*>(GetInternalNavMesh()))
        mesh->removeAllOffMeshConnections();
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->ResetConnection();
}

void NavMeshManager::UpdateOffMeshLinks()
{
    // A link may unregister itself on the way (its game object gone inactive): walk from the end.
    const bool playing = IsWorldPlaying();
    // Removal fills the gap with the last link, which this order has already visited. With five
    // links, if link 2 removes itself, link 4 lands in slot 2 and the walk goes on at 1 without
    // missing one.
    for (size_t i = m_Links.size(); i-- > 0;)
    {
        // One update may shorten the list by more than one entry, so the index is tested again.
        if (i >= m_Links.size())
            continue;
        if (playing)
            m_Links[i]->AutoUpdate();
        else
            m_Links[i]->UpdateConnection();
    }
}

// Needs a crowd with a query, which Update checks beforehand. Connections are noted by tile and
// index or by owner, not by reference, because the steps that follow can make a reference stale.
void NavMeshManager::CollectTraversals(dynamic_array<TraversalRecord>& records)
{
    const dtNavMesh* mesh = GetInternalNavMesh();
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        const dtPolyRef ref = m_Agents[i]->GetTraversalLinkRef();
        if (ref == 0)
            continue;
        uint32_t salt, tile, poly;
        mesh->decodePolyId(ref, salt, tile, poly);
        const int staticIndex = mesh->getStaticOffMeshConnectionIndex(ref);
        const int ownerID = staticIndex == -1 ? int(mesh->getDynamicConnectionOwner(ref)) : 0;
        // A reference with neither a static index nor an owner cannot be found again, so it is not
        // recorded.
        if (staticIndex != -1 || ownerID != 0)
            records.push_back({ int(i), dtNavMesh::isDynamicConnectionRef(ref) ? -1 : int(tile), staticIndex, ownerID });
    }
}

void NavMeshManager::RestoreTraversals(const dynamic_array<TraversalRecord>& records)
{
    const dtNavMesh* mesh = GetInternalNavMesh();
    if (mesh == nullptr)
        return;
    for (const TraversalRecord& record : records)
    {
        // Link updates run between collecting and restoring, so the list may have become shorter.
        if (size_t(record.agentIndex) >= m_Agents.size())
            continue;
        // Looked up by ID, not held as a pointer, since the owner may be gone by now.
        Object* owner = record.ownerID != 0 ? InstanceIDToObject(record.ownerID) : nullptr;
        if (owner != nullptr && owner->IsDerivedFromClassID(ClassID::OffMeshLink))
        {
            // A link that has no connection yet returns 0, and the agent's reference is then left
            // alone.
            if (const dtPolyRef ref = static_cast<OffMeshLink*>(owner)->GetConnectionRef())
                m_Agents[size_t(record.agentIndex)]->SetTraversalLinkRef(ref);
            continue;
        }
        if (record.staticIndex == -1)
            continue;
        const dtMeshTile* tile = mesh->getTile(record.tileIndex);
        if (tile == nullptr || tile->header == nullptr || record.staticIndex >= tile->header->offMeshConCount)
            continue;
        // Built with the tile's current salt, so it is valid even if the tile was replaced.
        // Off-mesh polygons start at offMeshBase: base 40 and index 2 give polygon 42.
        const dtPolyRef ref =
            mesh->encodePolyId(tile->salt, uint32_t(record.tileIndex), uint32_t(tile->header->offMeshBase + record.staticIndex));
        if (ref != 0 && size_t(record.agentIndex) < m_Agents.size())
            m_Agents[size_t(record.agentIndex)]->SetTraversalLinkRef(ref);
    }
}

void NavMeshManager::Update()
{
    if (m_Crowd == nullptr || m_Crowd->GetNavMeshQuery() == nullptr)
        return;
    dynamic_array<TraversalRecord> records(kMemTempAlloc);
    CollectTraversals(records);
    UpdateCarving();
    UpdateOffMeshLinks();
    RestoreTraversals(records);

    const float deltaTime = GetTimeManager().GetDeltaTime();
    // With zero delta time carving and links are still up to date, but no agent moves. The crowd
    // is tested again because the calls above run code outside this class.
    if (deltaTime == 0.0f || m_Crowd == nullptr)
        return;
    m_Crowd->Update(deltaTime, m_Profiler);
    // Every agent decides before any writes its transform back.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->PostCrowdUpdate();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateTransform(deltaTime);
}

// A second call keeps the existing manager and only sets the hook again.
void InitializeNavMeshManager()
{
    if (s_NavMeshManager == nullptr)
        s_NavMeshManager = NewNavigationObject<NavMeshManager>();
    GetPlayerLoopHooks().crowdUpdate = &NavMeshManagerPlayerLoopHook;
}

void CleanupNavMeshManager()
{
    // Clears the hook only if it is still this one, so another function installed there stays.
    if (GetPlayerLoopHooks().crowdUpdate == &NavMeshManagerPlayerLoopHook)
        GetPlayerLoopHooks().crowdUpdate = nullptr;
    DeleteNavigationObject(s_NavMeshManager);
}

NavMeshManager* GetNavMeshManagerPtr()
{
    return s_NavMeshManager;
}

void NavMeshManagerPlayerLoopHook()
{
    if (s_NavMeshManager != nullptr)
        s_NavMeshManager->Update();
}
