#include "Runtime/Navigation/CrowdManager.h"

#include <cmath>

void CrowdManager::CheckPathValidity(CrowdAgent& agent, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    AgentCorridor& corridor = agent.corridor;
    if (!corridor.IsValid())
        return;
    const dtPolyRef* path = corridor.GetPath();
    const int count = corridor.GetPathCount();
    dtPolyRef horizon = 0;
    if (agent.cornerCount > 0 && agent.cornerPolys[0] != 0)
        horizon = agent.cornerPolys[0];
    else if (count > 1)
        horizon = path[1];
    else if (count == 1)
        horizon = path[0];
    if (horizon == 0)
        return;
    bool valid = true;
    for (int i = 0; i < count && valid; ++i)
    {
        if (!query->isValidPolyRef(path[i], filter))
        {
            valid = false;
            break;
        }
        if (path[i] == horizon)
        {
            if (i > 0)
                valid = query->getAttachedNavMesh()->arePolysLinked(path[i - 1], horizon);
            break;
        }
    }
    corridor.SetValid(valid);
}

void CrowdManager::FindNeighbours(int agentId, const CrowdUpdateContext& context)
{
    CrowdAgent& agent = context.agents[context.activeAgents[agentId]];
    const float* p = agent.position;
    const float* v = agent.velocity;
    const float r = agent.radius;
    const float ex = p[0] + 2 * v[0], ez = p[2] + 2 * v[2];
    const float minX = (p[0] < ex ? p[0] : ex) - r, maxX = (p[0] < ex ? ex : p[0]) + r;
    const float minZ = (p[2] < ez ? p[2] : ez) - r, maxZ = (p[2] < ez ? ez : p[2]) + r;
    const int flags = (v[0] < 0 ? 1 : 0) | (v[2] < 0 ? 2 : 0);
    uint16_t ids[64];
    const int found = context.grid->QueryItems(minX, minZ, maxX, maxZ, ids, 64, flags);

    CrowdNeighbour result[CrowdAgent::kMaxNeighbours];
    int count = 0;
    for (int k = 0; k < found; ++k)
    {
        const int id = ids[k];
        const float* op;
        const float* ov;
        float oradius, oheight;
        if (id < context.activeAgentCount)
        {
            if (id == agentId)
                continue;
            const CrowdAgent& other = context.agents[context.activeAgents[id]];
            if (other.priority < agent.priority)
                continue;
            op = other.position;
            ov = other.velocity;
            oradius = other.radius;
            oheight = other.height;
        }
        else
        {
            const int index = id - context.activeAgentCount;
            if (index >= context.activeObstacleCount)
                continue;
            const CrowdObstacle& obstacle = context.obstacles[context.activeObstacles[index]];
            op = obstacle.position;
            ov = obstacle.velocity;
            oradius = obstacle.radius;
            oheight = obstacle.height;
        }
        if (p[1] > op[1] + oheight || p[1] + agent.height < op[1])
            continue;
        const float dx = op[0] - p[0], dz = op[2] - p[2];
        const float distance = std::sqrt(dx * dx + dz * dz);
        const float gap = distance - r - oradius;
        float key = 0;
        if (gap > 0.00001f)
        {
            // Time to contact: the gap over the closing speed along the line between the two.
            const float closing = (v[0] - ov[0]) * dx + (v[2] - ov[2]) * dz;
            if (!(closing > 0))
                continue;
            key = (distance * gap) / closing;
            if (!(key >= 0 && key <= 2))
                continue;
        }
        // Sorted by key; an equal key goes after the earlier candidates.
        int at = count;
        while (at > 0 && result[at - 1].key > key)
            --at;
        if (at >= CrowdAgent::kMaxNeighbours)
            continue;
        const int last = count < CrowdAgent::kMaxNeighbours ? count : CrowdAgent::kMaxNeighbours - 1;
        for (int m = last; m > at; --m)
            result[m] = result[m - 1];
        result[at] = {id, key};
        if (count < CrowdAgent::kMaxNeighbours)
            ++count;
    }
    for (int i = 0; i < count; ++i)
        agent.neighbours[i] = result[i];
    agent.neighbourCount = count;
}
