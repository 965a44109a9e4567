#pragma once
// The owner of the run-time navigation state: the crowd on the current mesh, its profiler, the carving
// registry and the registries of enabled agents. Runs the crowd once per frame from the player loop.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Navigation/CrowdManager.h"

#include "Runtime/Navigation/CarvingRegistry.h"

class NavMeshAgent;
class NavMeshObstacle;
class OffMeshLink;
struct dtMeshHeader;

class NavMeshManager
{
public:
    NavMeshManager();
    virtual ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // One frame: carving, the traversals carried over it, the crowd and the agents' write-back.
    virtual void Update();

    // The agent's stored index is the handle; -1 means not registered.
    void RegisterAgent(NavMeshAgent& agent, int& handle);
    void UnregisterAgent(int& handle);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& handle);
    void UnregisterObstacle(int& handle);
    void RegisterOffMeshLink(OffMeshLink& link, int& handle);
    void UnregisterOffMeshLink(int& handle);

    // The Detour mesh of an asset and its height hook; both may be null (which unloads).
    void LoadNavMesh(const dtNavMesh* mesh, const dtHeightQuery* heightQuery);
    void UnloadNavMesh();
    // A mesh about to be freed: unloads when the crowd runs on it.
    void OnNavMeshDestroyed(const dtNavMesh* mesh);

    CrowdManager* GetCrowdSystem() { return m_Crowd; }
    dtNavMeshQuery* GetNavMeshQuery() { return m_Crowd ? m_Crowd->GetNavMeshQuery() : nullptr; }
    const dtNavMesh* GetInternalNavMesh();
    CarvingRegistry* GetCarvingRegistry() { return m_CarvingRegistry; }
    CrowdProfiler* GetProfiler() { return m_Profiler; }

    int GetAgentCount() const { return int(m_Agents.size()); }
    NavMeshAgent* GetAgent(int index) const { return m_Agents[size_t(index)]; }
    int GetObstacleCount() const { return int(m_Obstacles.size()); }
    NavMeshObstacle* GetObstacle(int index) const { return m_Obstacles[size_t(index)]; }
    int GetOffMeshLinkCount() const { return int(m_Links.size()); }
    OffMeshLink* GetOffMeshLink(int index) const { return m_Links[size_t(index)]; }

private:
    struct TraversalRecord
    {
        int agentIndex;
        int tileIndex;
        int staticIndex;   // the connection's index in its tile, -1 for none
        int ownerID;       // the owner of a dynamic connection, 0 for none
    };

    void CreateCarvingRegistry();
    bool InitCrowd(const dtNavMesh* mesh, const dtHeightQuery* heightQuery, const dtMeshHeader& header);
    void SetAvoidanceQualities();
    void AttachAll();
    void DetachAll();
    void UpdateCarving();
    void InvalidateDynamicLinks();
    void UpdateOffMeshLinks();
    void CollectTraversals(dynamic_array<TraversalRecord>& records);
    void RestoreTraversals(const dynamic_array<TraversalRecord>& records);

    dynamic_array<NavMeshAgent*> m_Agents;
    dynamic_array<NavMeshObstacle*> m_Obstacles;
    dynamic_array<OffMeshLink*> m_Links;
    CarvingRegistry* m_CarvingRegistry;
    CrowdManager* m_Crowd;
    CrowdProfiler* m_Profiler;
};

// The class initialisation and clean-up of the level's navigation settings: the singleton and its
// player-loop hook.
void InitializeNavMeshManager();
void CleanupNavMeshManager();
// Null outside the settings' class initialisation and clean-up.
NavMeshManager* GetNavMeshManagerPtr();
void NavMeshManagerPlayerLoopHook();
