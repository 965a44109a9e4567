#pragma once
// The crowd's agents and what the steering of one update reads: agent records, obstacles and the context
// the update's jobs share.

#include <cstdint>

#include "Runtime/Navigation/AgentBoundary.h"
#include "Runtime/Navigation/AgentCorridor.h"
#include "Runtime/Navigation/CrowdProximityGrid.h"
#include "Runtime/Navigation/ObstacleAvoidance.h"
#include "Runtime/Navigation/PathRequestQueue.h"

enum CrowdAgentState
{
    kCrowdAgentIdle = 0,
    kCrowdAgentMoving = 1,
    kCrowdAgentOffMesh = 2,
    kCrowdAgentWaitingForOffMesh = 3,
};

enum CrowdUpdateFlags
{
    kCrowdObstacleAvoidance = 1,
    kCrowdAutoTraverseOffMeshLink = 2,
    kCrowdAutoBraking = 4,
};

struct CrowdNeighbour
{
    int id;      // grid id: an active-list position, or the active agent count plus an obstacle position
    float key;   // time to contact in seconds, 0 when touching
};

struct CrowdAgent
{
    static const int kMaxNeighbours = 8;
    static const int kMaxCorners = 4;

    AgentCorridor corridor;
    AgentBoundary boundary;
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    int priority;
    unsigned char updateFlags;
    unsigned char avoidanceQuality;
    uint32_t layerMask;
    CrowdNeighbour neighbours[kMaxNeighbours];
    int neighbourCount;   // the next free slot while the slot is free
    dtPolyRef cornerPolys[kMaxCorners];
    float cornerVerts[kMaxCorners * 3];
    unsigned char cornerFlags[kMaxCorners];
    int cornerCount;
    float position[3];
    float displacement[3];
    float desiredVelocity[3];
    float velocity[3];
    float newVelocity[3];
    float actualVelocity[3];
    float remainingDistance;
    float topologyTimer;
    float desiredSpeed;
    unsigned char state;
    unsigned char active;
    unsigned char stopped;
    unsigned char braking;
    unsigned char hasMoveRequest;
};

struct CrowdObstacle
{
    float position[3];
    float velocity[3];
    float radius;
    float height;
};

// Position, velocity and desired velocity of an agent as a phase began.
struct CrowdAgentSnapshot
{
    float position[3];
    float velocity[3];
    float desiredVelocity[3];
};

// What every job of one update reads.
struct CrowdUpdateContext
{
    const AvoidanceParams* avoidanceParams;
    const CrowdProximityGrid* grid;
    const dtQueryFilter* filters;
    CrowdAgent* agents;
    const CrowdObstacle* obstacles;
    const int* activeAgents;
    const int* activeObstacles;
    int activeAgentCount;
    int activeObstacleCount;
    const CrowdAgentSnapshot* snapshot;
};

struct CrowdAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    int priority;
    unsigned char updateFlags;
    unsigned char avoidanceQuality;
    uint32_t layerMask;
};

enum CrowdMoveRequestState
{
    kCrowdRequestFailed = 0,
    kCrowdRequestValid = 1,
    kCrowdRequestRequesting = 2,
    kCrowdRequestWaitingForQueue = 3,
    kCrowdRequestAdjust = 4,
};

struct CrowdMoveRequest
{
    static const int kMaxTemporaryPath = 32;

    unsigned char state;
    int agent;
    dtPolyRef targetRef;
    float targetPos[3];
    int pathRequestHandle;
    dtPolyRef adjustedTargetRef;
    float adjustedTargetPos[3];
    dtPolyRef temporaryPath[kMaxTemporaryPath];
    int temporaryPathCount;
};

struct OffMeshTraversal
{
    float agentStart[3];
    float linkStart[3];
    float linkEnd[3];
    dtPolyRef linkRef;   // 0 when not traversing
    float travelled;
    float length;
};

// The crowd's Detour context: the timer switch enables the two timers the update brackets (6 round the move
// requests and topology, 4 round the grid build).
class CrowdProfiler : public dtContext
{
public:
    CrowdProfiler() : dtContext(true) {}
};

class CrowdManager
{
public:
    static const int kNumAvoidanceParams = 5;
    static const int kMaxPathResult = 256;
    static const int kMaxJobSlices = 16;
    static const int kMinAgentsPerJob = 50;

    CrowdManager();
    ~CrowdManager();
    CrowdManager(const CrowdManager&) = delete;
    CrowdManager& operator=(const CrowdManager&) = delete;

    bool Init(int capacity, int pathIterationBudget);
    void Purge();
    bool SetNavMesh(const dtNavMesh* mesh, float radius);
    void SetHeightQuery(const dtHeightQuery* heightQuery);
    void SetAvoidanceParams(int index, const AvoidanceParams& params);
    const AvoidanceParams* GetAvoidanceParams(int index) const;

    bool AddAgent(int& handle, const float* position, const CrowdAgentParams& params);
    void RemoveAgent(int& handle);
    void UpdateAgentParameters(int handle, const CrowdAgentParams& params);
    void SetAgentPosition(int handle, const float* position);
    bool RequestMoveTarget(int handle, dtPolyRef polygon, const float* position);
    bool AdjustMoveTarget(int handle, dtPolyRef polygon, const float* position);
    void ResetMoveTarget(int handle);
    bool ResyncAgent(int handle);
    void StopAgent(int handle);
    void ResumeAgent(int handle);
    void CompleteOffMeshLink(int handle);
    void SetAgentLayerCosts(int handle, const float* costs, int count);

    const CrowdAgent* GetAgent(int handle) const;
    CrowdAgent* GetAgent(int handle);
    const dtQueryFilter* GetAgentFilter(int handle) const;
    const OffMeshTraversal* GetAgentTraversal(int handle) const;
    void SetTraversalLinkRef(int handle, dtPolyRef linkRef);
    float GetRemainingDistance(int handle) const;

    bool AddObstacle(int& handle);
    void RemoveObstacle(int& handle);
    void SetObstaclePosition(int handle, const float* position);
    void SetObstacleVelocity(int handle, const float* velocity);
    void SetObstacleShape(int handle, float radius, float height);

    bool IsLinkBusy(dtPolyRef linkRef) const;
    void MarkLinkBusy(dtPolyRef linkRef);

    // One frame of the crowd; delta time not zero.
    void Update(float deltaTime, CrowdProfiler* profiler);

    int GetAgentCapacity() const { return m_AgentCapacity; }
    int GetObstacleCapacity() const { return m_ObstacleCapacity; }
    const CrowdObstacle* GetObstacles() const { return m_Obstacles; }
    int GetActiveAgentCount() const { return m_ActiveAgentCount; }
    int GetMoveRequestCount() const { return m_MoveRequestCount; }
    const CrowdMoveRequest* GetMoveRequest(int i) const { return &m_MoveRequests[i]; }
    const float* GetQueryExtents() const { return m_QueryExtents; }
    dtNavMeshQuery* GetNavMeshQuery() { return m_NavQuery; }
    PathRequestQueue& GetPathQueue() { return m_PathQueue; }
    // The slices the last update ran in.
    static int GetLastSliceCount();
    // Forces one slice whatever the workers (a comparison run).
    void SetForceSingleSlice(bool force) { m_ForceSingleSlice = force; }

    // Clears the agent's valid bit when its path up to the horizon polygon (the first corner's polygon, else the
    // second path polygon, else the first) no longer exists, no longer passes the filter, or the mesh no longer
    // links the step onto the horizon.
    static void CheckPathValidity(CrowdAgent& agent, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    // The agent's 8 soonest neighbours from the grid: agents of no lower priority and obstacles, overlapping in
    // height, touching (key 0) or approaching within 2 s. agentId is the agent's grid id.
    static void FindNeighbours(int agentId, const CrowdUpdateContext& context);

private:
    struct BusyLinkSet
    {
        dtPolyRef* links;
        int capacity;
        int count;
    };

    bool GrowAgents(int capacity);
    bool GrowObstacles(int capacity);
    bool RecreateGrid();
    void MarkPathStale(int handle);
    CrowdMoveRequest* FindMoveRequest(int handle);
    CrowdMoveRequest* FindOrAddMoveRequest(int handle);
    bool ValidHandle(int handle) const { return handle >= 0 && handle < m_AgentCapacity && m_Agents[handle].active; }

    bool BindJobQueries();
    bool PrepareUpdate(float deltaTime, CrowdProfiler* profiler);
    void UpdateMoveRequests();
    void OptimizeTopology(float deltaTime);
    void BuildGrid();
    void ResetBusyLinks();
    void RemoveBusyLink(dtPolyRef linkRef);
    void Snapshot();
    void TriggerOffMeshLinks();
    void ResolveCollisions();
    void MoveOffMesh(float deltaTime);

    int m_AgentCapacity;
    int m_FreeListHead;
    int m_PathIterationBudget;
    CrowdAgent* m_Agents;
    OffMeshTraversal* m_Traversals;
    dtQueryFilter* m_Filters;
    PathRequestQueue m_PathQueue;
    AvoidanceParams m_AvoidanceParams[kNumAvoidanceParams];
    CrowdProximityGrid* m_Grid;
    dtPolyRef* m_PathBuffer;
    BusyLinkSet m_BusyLinks;
    int* m_ActiveAgents;
    int m_ActiveAgentCount;
    int* m_ActiveObstacles;
    int m_ActiveObstacleCount;
    int m_ObstacleCapacity;
    int m_ObstacleCount;
    unsigned char* m_ObstacleInUse;
    CrowdObstacle* m_Obstacles;
    float m_QueryExtents[3];
    CrowdMoveRequest* m_MoveRequests;
    int m_MoveRequestCount;
    dtNavMeshQuery* m_NavQuery;
    // Other agents' kinematics as they stood when a parallel phase began, by active-list position.
    CrowdAgentSnapshot* m_Snapshot;
    bool m_ForceSingleSlice;
};
