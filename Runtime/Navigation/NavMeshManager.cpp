#include "Runtime/Navigation/NavMeshManager.h"

#include <new>

#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"

namespace
{
    NavMeshManager* s_NavMeshManager = nullptr;

    template<class T>
    T* NewNavigationObject()
    {
        static_assert(alignof(T) <= 16);
        void* memory = dtAlloc(sizeof(T));
        return memory != nullptr ? new (memory) T() : nullptr;
    }

    template<class T>
    void DeleteNavigationObject(T*& object)
    {
        if (object == nullptr)
            return;
        object->~T();
        dtFree(object);
        object = nullptr;
    }

    // The index of a static off-mesh connection polygon among its tile's connections; -1 for anything else.
    int StaticConnectionIndex(const dtNavMesh& mesh, dtPolyRef ref, int& tileIndex)
    {
        uint32_t salt, tile, poly;
        mesh.decodePolyId(ref, salt, tile, poly);
        tileIndex = int(tile);
        const dtMeshTile* meshTile = nullptr;
        const dtPoly* polygon = nullptr;
        if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &meshTile, &polygon)))
            return -1;
        if (polygon->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
            return -1;
        const int index = int(poly) - meshTile->header->offMeshBase;
        return index >= 0 && index < meshTile->header->offMeshConCount ? index : -1;
    }
}

NavMeshManager::NavMeshManager()
    : m_Agents(kMemDynamicArray)
    , m_CarvingRegistry(nullptr)
    , m_Crowd(nullptr)
    , m_Profiler(NewNavigationObject<CrowdProfiler>())
{
}

NavMeshManager::~NavMeshManager()
{
    if (m_Crowd != nullptr)
        m_Crowd->Purge();
    DeleteNavigationObject(m_Crowd);
    DeleteNavigationObject(m_Profiler);
    DeleteNavigationObject(m_CarvingRegistry);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& handle)
{
    if (handle != -1)
        return;
    handle = int(m_Agents.size());
    m_Agents.push_back(&agent);
}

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
        m_Agents[size_t(handle)]->SetManagerHandle(handle);
    }
    m_Agents.pop_back();
    handle = -1;
}

const dtNavMesh* NavMeshManager::GetInternalNavMesh()
{
    dtNavMeshQuery* query = GetNavMeshQuery();
    return query != nullptr ? query->getAttachedNavMesh() : nullptr;
}

void NavMeshManager::CreateCarvingRegistry()
{
    if (m_CarvingRegistry == nullptr)
        m_CarvingRegistry = NewNavigationObject<CarvingRegistry>();
}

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
}

void NavMeshManager::DetachAll()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveAgent();
}

void NavMeshManager::UnloadNavMesh()
{
    DetachAll();
    if (m_Crowd != nullptr)
        m_Crowd->Purge();
    DeleteNavigationObject(m_Crowd);
}

void NavMeshManager::OnNavMeshDestroyed(const dtNavMesh* mesh)
{
    if (mesh != nullptr && mesh == GetInternalNavMesh())
        UnloadNavMesh();
}

void NavMeshManager::UpdateCarving()
{
    if (m_CarvingRegistry == nullptr || !m_CarvingRegistry->Update())
        return;
    AttachAll();
}

void NavMeshManager::CollectTraversals(dynamic_array<TraversalRecord>& records)
{
    const dtNavMesh* mesh = GetInternalNavMesh();
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        const dtPolyRef ref = m_Agents[i]->GetTraversalLinkRef();
        if (ref == 0)
            continue;
        int tileIndex = 0;
        const int staticIndex = StaticConnectionIndex(*mesh, ref, tileIndex);
        if (staticIndex != -1)
            records.push_back({ int(i), tileIndex, staticIndex, 0 });
    }
}

void NavMeshManager::RestoreTraversals(const dynamic_array<TraversalRecord>& records)
{
    const dtNavMesh* mesh = GetInternalNavMesh();
    if (mesh == nullptr)
        return;
    for (const TraversalRecord& record : records)
    {
        const dtMeshTile* tile = mesh->getTile(record.tileIndex);
        if (tile == nullptr || tile->header == nullptr || record.staticIndex >= tile->header->offMeshConCount)
            continue;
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
    RestoreTraversals(records);

    const float deltaTime = GetTimeManager().GetDeltaTime();
    if (deltaTime == 0.0f || m_Crowd == nullptr)
        return;
    m_Crowd->Update(deltaTime, m_Profiler);
    // Every agent decides before any writes its transform back.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->PostCrowdUpdate();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateTransform(deltaTime);
}

void InitializeNavMeshManager()
{
    if (s_NavMeshManager == nullptr)
        s_NavMeshManager = NewNavigationObject<NavMeshManager>();
    GetPlayerLoopHooks().crowdUpdate = &NavMeshManagerPlayerLoopHook;
}

void CleanupNavMeshManager()
{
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
