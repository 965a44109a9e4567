#pragma once
// The crowd's agents and what the steering of one update reads: agent records, obstacles and the context
// the update's jobs share.

#include <cstdint>

#include "Runtime/Navigation/AgentBoundary.h"
#include "Runtime/Navigation/AgentCorridor.h"
#include "Runtime/Navigation/CrowdProximityGrid.h"
#include "Runtime/Navigation/ObstacleAvoidance.h"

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
};

class CrowdManager
{
public:
    // Clears the agent's valid bit when its path up to the horizon polygon (the first corner's polygon, else the
    // second path polygon, else the first) no longer exists, no longer passes the filter, or the mesh no longer
    // links the step onto the horizon.
    static void CheckPathValidity(CrowdAgent& agent, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    // The agent's 8 soonest neighbours from the grid: agents of no lower priority and obstacles, overlapping in
    // height, touching (key 0) or approaching within 2 s. agentId is the agent's grid id.
    static void FindNeighbours(int agentId, const CrowdUpdateContext& context);
};
