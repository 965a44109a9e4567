/*
 * Runs a crowd of agents over a Detour navigation mesh: each Update serves path requests, finds
 * neighbours, steers, avoids, integrates, separates overlaps and puts agents back on the mesh.
 * Handles index parallel tables of agents, filters and traversals, while neighbour ids index the
 * active lists that PrepareUpdate rebuilds, so an id holds for one update. Heavy steps are job
 * phases over disjoint slices of the active list, reading process-wide statics that Update fills
 * first. Steps that touch shared state, such as busy links or the grid, run between phases on the
 * calling thread. Init must come before SetNavMesh, because Init drops the mesh queries.
 */
#include "Runtime/Navigation/CrowdManager.h"

#include <cmath>

// Walks the path up to the horizon, the polygon of the next corner, and asks whether those
// polygons still exist and pass the filter. With path A, B, C and the first corner in C, all three
// are tested and then the link from B to C. Polygons past the horizon are not looked at, so a
// change far ahead does not invalidate the corridor yet. A horizon that is not on the path makes
// the loop test the whole path.
void CrowdManager::CheckPathValidity(CrowdAgent& agent, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    AgentCorridor& corridor = agent.corridor;
    // An invalid corridor returns before SetValid is reached, so this check can turn a corridor
    // invalid but never makes one valid again.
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
            // Both polygons can be valid and still no longer touch, for instance after a tile was
            // rebuilt between them. At index 0 there is no predecessor to test.
            if (i > 0)
                valid = query->getAttachedNavMesh()->arePolysLinked(path[i - 1], horizon);
            break;
        }
    }
    corridor.SetValid(valid);
}

// Asks the grid for items near the agent's path over the next 2 seconds, then keeps the most
// urgent ones by time to contact. agentId is a position in the active list, not a handle. It runs
// inside jobs, so it writes nothing but this agent's own neighbour list; other agents and
// obstacles are only read.
void CrowdManager::FindNeighbours(int agentId, const CrowdUpdateContext& context)
{
    CrowdAgent& agent = context.agents[context.activeAgents[agentId]];
    const float* p = agent.position;
    const float* v = agent.velocity;
    const float r = agent.radius;
    // The box covers the position now and in 2 seconds, widened by the radius. With x = 0,
    // velocity 1.5 and radius 0.5 it runs from -0.5 to 3.5. BuildGrid inserts items with the same
    // swept box, so two paths that cross within that time have overlapping boxes.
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
        // Ids below the active agent count are agents, the rest are obstacles offset by that
        // count. This must match the ids that BuildGrid hands out.
        if (id < context.activeAgentCount)
        {
            if (id == agentId)
                continue;
            const CrowdAgent& other = context.agents[context.activeAgents[id]];
            // An agent pays no attention to neighbours of lower priority, so they never reach its
            // steering, avoidance or collision steps; they have to give way themselves.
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
        // Items whose height ranges do not overlap, such as agents on another floor, are no
        // neighbours.
        if (p[1] > op[1] + oheight || p[1] + agent.height < op[1])
            continue;
        const float dx = op[0] - p[0], dz = op[2] - p[2];
        const float distance = std::sqrt(dx * dx + dz * dz);
        const float gap = distance - r - oradius;
        // Items that already touch or overlap keep key 0 and sort to the front, whether or not
        // they are closing in.
        float key = 0;
        if (gap > 0.00001f)
        {
            // Time to contact: the gap over the closing speed along the line between the two.
            const float closing = (v[0] - ov[0]) * dx + (v[2] - ov[2]) * dz;
            // Written as a negated test so that a NaN is dropped too, as are items that stand
            // still relative to the agent or move apart.
            if (!(closing > 0))
                continue;
            // closing still carries the factor distance, which is why distance appears above the
            // line. At distance 5, gap 4 and approach speed 2, closing is 10 and the key is 5 * 4
            // / 10 = 2 seconds, just kept. At speed 1.9 the key is about 2.1 and the item is
            // dropped.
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
        // Shifts the later entries up by one to open slot at; in a full list the last entry falls
        // off. Inserting 0.7 into keys 0.5 and 1.0 gives at = 1, so 1.0 moves to slot 2. The test
        // above has already skipped a candidate that would land behind a full list.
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

#include <cfloat>
#include <cstring>
#include <new>

#include "Runtime/Threads/Jobs/JobScheduler.h"

namespace
{
    const float kInfinity = INFINITY;

    void Copy3(float* d, const float* s)
    {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }

    // Distance on the ground plane; y is the up axis and is left out here and in Dist2DSqr, while
    // Dist3 counts it.
    float Dist2D(const float* a, const float* b)
    {
        const float dx = b[0] - a[0], dz = b[2] - a[2];
        return std::sqrt(dx * dx + dz * dz);
    }

    float Dist2DSqr(const float* a, const float* b)
    {
        const float dx = b[0] - a[0], dz = b[2] - a[2];
        return dx * dx + dz * dz;
    }

    float Dist3(const float* a, const float* b)
    {
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    // Twice the signed area of the triangle on the xz plane; the sign tells which way a, b, c
    // turn. With a at the origin, b at x = 1 and c at z = 1 it gives -1, and with b and c swapped
    // +1.
    float TriArea2D(const float* a, const float* b, const float* c)
    {
        return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
    }

    // Priority factor of a neighbour: none from a lower one, as given for an equal one, twice from a higher one.
    float PriorityFactor(int own, int other, float equal, float higher)
    {
        return other == own ? equal : (other > own ? higher : 0.0f);
    }

    // One job's share of the active list. The table pointers reach the whole tables, so entries of
    // active index them directly. Slices do not overlap, which is what lets a job write to its own
    // agents without a lock.
    struct CrowdJobSlice
    {
        CrowdAgent* agents;
        OffMeshTraversal* traversals;
        const int* active;   // into the active list
        int count;
    };

    // One update at a time: the jobs read these process-wide statics.
    CrowdUpdateContext s_Context;
    CrowdJobSlice s_Slices[CrowdManager::kMaxJobSlices];
    int s_SliceCount = 0;
    float s_DeltaTime = 0;
    // One query per slice number. A Detour query keeps scratch state while it works, so two jobs
    // must not use the same one at once.
    dtNavMeshQuery* s_JobQueries[CrowdManager::kMaxJobSlices];

    // Turns a position inside a slice into a position in the whole active list, which is the id
    // the grid and the snapshot use. For a slice that starts at entry 16, i = 3 gives 19.
    int GridId(const CrowdJobSlice& slice, int i)
    {
        return int(slice.active - s_Context.activeAgents) + i;
    }

    // The path length from the position through the corners; infinity when the path goes on beyond them.
    float CrowdPathLength(const CrowdAgent& agent, const float* corners, const unsigned char* flags, int count)
    {
        if (count > 0)
        {
            if ((flags[count - 1] & DT_STRAIGHTPATH_END) == 0)
                return kInfinity;
            float length = Dist3(agent.position, corners);
            for (int i = 1; i < count; ++i)
                length += Dist3(&corners[(i - 1) * 3], &corners[i * 3]);
            return length;
        }
        // Without corners the length is known only when the corridor is a single polygon, where
        // the straight line to the target stays inside it.
        if (agent.corridor.GetPathCount() == 1)
            return Dist3(agent.position, agent.corridor.GetTarget());
        return kInfinity;
    }

    // Ground distance to the end of the path, never more than cap. Getting cap back means the end
    // is at least that far off or not yet among the corners, so callers test for a result strictly
    // below it.
    float CrowdDistanceToPathEnd(const CrowdAgent& agent, float cap)
    {
        float d = cap;
        if (agent.cornerCount > 0)
        {
            if (agent.cornerFlags[agent.cornerCount - 1] & DT_STRAIGHTPATH_END)
                d = Dist2D(agent.position, &agent.cornerVerts[(agent.cornerCount - 1) * 3]);
        }
        else
            d = Dist2D(agent.position, agent.corridor.GetTarget());
        return d < cap ? d : cap;
    }

    // Agents and filters share their index, so the pointer difference finds the filter. The
    // reference must point into the agent table itself; a local copy of an agent would give a
    // meaningless index.
    const dtQueryFilter& FilterOf(const CrowdAgent& agent)
    {
        return s_Context.filters[&agent - s_Context.agents];
    }

    // First phase: neighbours, walls, corners with shortcuts, then path validity. The user pointer
    // carries the slice number rather than an address. Nothing here writes a position, velocity,
    // radius or priority, so reading those of agents in other slices while their jobs run is
    // sound.
    intptr_t NeighboursAndBoundaries(void* user)
    {
        const int k = int(intptr_t(user));
        const CrowdJobSlice& slice = s_Slices[k];
        const dtNavMeshQuery* query = s_JobQueries[k];
        for (int i = 0; i < slice.count; ++i)
        {
            CrowdAgent& agent = slice.agents[slice.active[i]];
            // Agents that skip the search must have their count cleared, since ids left from the
            // last update would index active lists that have changed since.
            if (agent.state != kCrowdAgentOffMesh && (agent.updateFlags & kCrowdObstacleAvoidance))
                CrowdManager::FindNeighbours(GridId(slice, i), s_Context);
            else
                agent.neighbourCount = 0;
        }
        for (int i = 0; i < slice.count; ++i)
        {
            CrowdAgent& agent = slice.agents[slice.active[i]];
            if (agent.state == kCrowdAgentOffMesh || (agent.updateFlags & kCrowdObstacleAvoidance) == 0)
                continue;
            const AgentCorridor& corridor = agent.corridor;
            // When the path ends in the current polygon, or the next corner is the path's end or a
            // link, the stored walls are dropped and not gathered again.
            if (corridor.GetPathCount() == 0 || corridor.GetFirstPoly() == corridor.GetLastPoly() ||
                (agent.cornerCount > 0 &&
                 (agent.cornerFlags[0] & (DT_STRAIGHTPATH_END | DT_STRAIGHTPATH_OFFMESH_CONNECTION))))
            {
                agent.boundary.Reset();
                continue;
            }
            const float speed = std::sqrt(agent.velocity[0] * agent.velocity[0] +
                                          agent.velocity[1] * agent.velocity[1] +
                                          agent.velocity[2] * agent.velocity[2]);
            // Walls are gathered within the radius plus 2 seconds of travel, and again only after
            // the agent has moved a quarter of that range. With radius 0.5 and speed 3 the range
            // is 6.5 and a refresh comes after 1.625 units.
            const float range = agent.radius + 2 * speed;
            const float* centre = agent.boundary.GetCenter();
            const float dx = agent.position[0] - centre[0], dz = agent.position[2] - centre[2];
            if (std::sqrt(dx * dx + dz * dz) >= range * 0.25f)
                agent.boundary.Update(corridor.GetFirstPoly(), agent.position, range, query, &FilterOf(agent));
        }

        // Corners and shortcuts.
        for (int i = 0; i < slice.count; ++i)
        {
            CrowdAgent& agent = slice.agents[slice.active[i]];
            if (agent.state != kCrowdAgentMoving)
                continue;
            const dtQueryFilter* filter = &FilterOf(agent);
            const dtStatus status = agent.corridor.FindCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys,
                                                               &agent.cornerCount, 3, query);
            if (agent.cornerCount == 1)
            {
                // A lone corner with a partial status marks the corridor invalid. Otherwise the
                // corridor is straightened toward the corner, unless the agent is within 0.01 of
                // it and has no useful direction left.
                if (status & DT_PARTIAL_RESULT)
                    agent.corridor.SetValid(false);
                else if (Dist2DSqr(agent.position, agent.cornerVerts) >= 0.01f * 0.01f)
                    agent.corridor.OptimizePathVisibility(agent.cornerVerts, query, filter);
            }
            else if (agent.cornerCount >= 2)
            {
                const float* first = agent.cornerVerts;
                const float* second = agent.cornerVerts + 3;
                if (Dist2DSqr(agent.position, second) < 0.01f * 0.01f)
                    continue;
                float t = 0, direct = 0;
                dtPolyRef crossed[DT_MAX_RAYCAST_POLYS];
                int n = 0;
                // Tries to skip the first corner. The ray to the second corner has to arrive with
                // t exactly 1, and its total must be below the sum of the two legs measured by the
                // next two rays. The second leg starts in cornerPolys[0], so that entry must
                // belong to the first corner.
                query->raycast(agent.corridor.GetFirstPoly(), agent.position, second, filter, &t, nullptr, crossed, &n,
                               DT_MAX_RAYCAST_POLYS, &direct);
                if (t != 1.0f)
                    continue;
                float toFirst = 0, onward = 0;
                query->raycast(agent.corridor.GetFirstPoly(), agent.position, first, filter, &t, nullptr, crossed, &n,
                               DT_MAX_RAYCAST_POLYS, &toFirst);
                query->raycast(agent.cornerPolys[0], first, second, filter, &t, nullptr, crossed, &n,
                               DT_MAX_RAYCAST_POLYS, &onward);
                if (direct < toFirst + onward)
                    agent.corridor.OptimizePathVisibility(second, query, filter);
            }
        }
        // A loop of its own because the one above leaves early in several cases, while the
        // validity check is for every agent of the slice. It comes last because its horizon is
        // taken from the corners just found.
        for (int i = 0; i < slice.count; ++i)
        {
            CrowdAgent& agent = slice.agents[slice.active[i]];
            CrowdManager::CheckPathValidity(agent, query, &FilterOf(agent));
        }
        return 0;
    }

    // Second phase: sets each agent's desired velocity from the direction to its next corner,
    // braking near the path's end and separation from neighbours. It can move an agent onto its
    // target, so other agents' positions have to come from the snapshot.
    intptr_t Steering(void* user)
    {
        const int k = int(intptr_t(user));
        const CrowdJobSlice& slice = s_Slices[k];
        const float dt = s_DeltaTime;
        for (int i = 0; i < slice.count; ++i)
        {
            CrowdAgent& agent = slice.agents[slice.active[i]];
            agent.braking = 0;
            if (agent.state == kCrowdAgentIdle || agent.state == kCrowdAgentOffMesh)
            {
                agent.desiredSpeed = 0;
                agent.desiredVelocity[0] = agent.desiredVelocity[1] = agent.desiredVelocity[2] = 0;
                continue;
            }
            // Steering is flat: the direction keeps y at 0. It stays zero for a waiting agent,
            // without a corridor, or when the agent stands on its corner, where normalising would
            // divide by zero.
            float dir[3] = {0, 0, 0};
            if (agent.state == kCrowdAgentMoving)
            {
                const float* toward = nullptr;
                if (agent.cornerCount > 0)
                    toward = agent.cornerVerts;
                else if (agent.corridor.GetPathCount() > 0)
                    toward = agent.corridor.GetTarget();
                if (toward != nullptr)
                {
                    dir[0] = toward[0] - agent.position[0];
                    dir[2] = toward[2] - agent.position[2];
                    const float len = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
                    if (len > 0)
                    {
                        dir[0] /= len;
                        dir[2] /= len;
                    }
                }
            }
            agent.desiredSpeed = (agent.stopped || agent.state == kCrowdAgentWaitingForOffMesh) ? 0 : agent.maxSpeed;
            if (agent.updateFlags & kCrowdAutoBraking)
            {
                const float r2 = 2 * agent.radius;
                const float speed = std::sqrt(agent.velocity[0] * agent.velocity[0] +
                                              agent.velocity[1] * agent.velocity[1] +
                                              agent.velocity[2] * agent.velocity[2]);
                const float step = dt * speed;
                const float d = CrowdDistanceToPathEnd(agent, r2);
                // The agent would reach the end within this step, so it is put on the target and
                // its velocity cleared. The second half covers steps longer than the braking zone,
                // where the first query was capped too early to see the end. With radius 0.5,
                // speed 3 and dt 0.02 the step is 0.06, and the agent is placed from about 0.06
                // away.
                if ((d < step + 0.0001f && d < r2) || (r2 < step && CrowdDistanceToPathEnd(agent, step) < step))
                {
                    agent.desiredSpeed = 0;
                    agent.corridor.TrimToTarget();
                    Copy3(agent.position, agent.corridor.GetTarget());
                    agent.velocity[0] = agent.velocity[1] = agent.velocity[2] = 0;
                    agent.boundary.Reset();
                    agent.braking = 1;
                }
                else if (d < r2 && d * agent.maxSpeed < r2 * speed)
                {
                    // Slows by speed * speed / (2 * d), the constant deceleration that comes to
                    // rest after distance d. With speed 3, d = 0.5 and dt 0.02 the result is 2.82.
                    // The branch above took every d up to the step length, so d is positive here
                    // and the speed loses less than half in one step.
                    agent.desiredSpeed = speed - dt * speed * speed / (2 * d);
                    agent.boundary.Reset();
                    agent.braking = 1;
                }
            }
            agent.desiredVelocity[0] = dir[0] * agent.desiredSpeed;
            agent.desiredVelocity[1] = 0;
            agent.desiredVelocity[2] = dir[2] * agent.desiredSpeed;

            // Separation from agent neighbours, as they stood when the phase began.
            const float separation = 2.5f * agent.radius;
            float sx = 0, sz = 0, count = 0;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const int id = agent.neighbours[n].id;
                if (id >= s_Context.activeAgentCount)
                    continue;
                const CrowdAgent& other = s_Context.agents[s_Context.activeAgents[id]];
                // The position comes from the snapshot because the other agent's job may be
                // placing it on its target right now. Its priority is read directly, as no phase
                // writes it.
                const float* op = s_Context.snapshot[id].position;
                const float dx = agent.position[0] - op[0], dz = agent.position[2] - op[2];
                const float distSqr = dx * dx + dz * dz;
                if (distSqr < 0.00001f || distSqr > separation * separation)
                    continue;
                const float dist = std::sqrt(distSqr);
                const float ratio = dist / separation;
                // Falls from 0.7 at contact to 0 at the separation distance; the division by dist
                // turns dx and dz into a unit direction. With radius 0.5 the distance is 1.25, so
                // an equal neighbour at 0.625 pushes with (1 - 0.25) * 0.7 = 0.525 and one of
                // higher priority with 1.05.
                const float w = (1 - ratio * ratio) * 0.7f * PriorityFactor(agent.priority, other.priority, 1, 2) / dist;
                sx += dx * w;
                sz += dz * w;
                count += 1;
            }
            if (count > 0.0001f)
            {
                agent.desiredVelocity[0] += sx / count;
                agent.desiredVelocity[2] += sz / count;
                const float lenSqr = agent.desiredVelocity[0] * agent.desiredVelocity[0] +
                                     agent.desiredVelocity[2] * agent.desiredVelocity[2];
                const float desiredSqr = agent.desiredSpeed * agent.desiredSpeed;
                if (lenSqr > desiredSqr)
                {
                    agent.desiredVelocity[0] *= desiredSqr / lenSqr;
                    agent.desiredVelocity[2] *= desiredSqr / lenSqr;
                }
            }
        }
        return 0;
    }

    // Moves the velocity toward the target by at most maxDelta. Within reach it takes the target
    // exactly, which prevents jitter around it and a division by a zero length. From 0 toward 10
    // with maxDelta 0.16 it yields 0.16.
    void MoveToward(float* velocity, const float* target, float maxDelta)
    {
        const float dx = target[0] - velocity[0], dy = target[1] - velocity[1], dz = target[2] - velocity[2];
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (len <= maxDelta)
        {
            Copy3(velocity, target);
            return;
        }
        const float s = maxDelta / len;
        velocity[0] += dx * s;
        velocity[1] += dy * s;
        velocity[2] += dz * s;
    }

    // Third phase: first picks newVelocity for the whole slice, then moves the agents. Other
    // slices may already be moving theirs, so what avoidance needs of a neighbour's motion comes
    // from the snapshot taken after Steering.
    intptr_t AvoidanceAndIntegration(void* user)
    {
        const int k = int(intptr_t(user));
        const CrowdJobSlice& slice = s_Slices[k];
        const float dt = s_DeltaTime;
        AvoidanceQuery avoidance;
        for (int i = 0; i < slice.count; ++i)
        {
            CrowdAgent& agent = slice.agents[slice.active[i]];
            if (agent.state == kCrowdAgentOffMesh)
                continue;
            if ((agent.updateFlags & kCrowdObstacleAvoidance) == 0)
            {
                Copy3(agent.newVelocity, agent.desiredVelocity);
                continue;
            }
            avoidance.Reset();
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const int id = agent.neighbours[n].id;
                if (id < s_Context.activeAgentCount)
                {
                    const CrowdAgent& other = s_Context.agents[s_Context.activeAgents[id]];
                    const CrowdAgentSnapshot& seen = s_Context.snapshot[id];
                    // An equal neighbour counts half, because it makes the same correction from
                    // its side; one of higher priority counts in full, as it will not give way.
                    avoidance.AddCircle(seen.position, other.radius,
                                        PriorityFactor(agent.priority, other.priority, 0.5f, 1.0f), seen.velocity,
                                        seen.desiredVelocity);
                }
                else
                {
                    const CrowdObstacle& o =
                        s_Context.obstacles[s_Context.activeObstacles[id - s_Context.activeAgentCount]];
                    // Obstacles do not yield, hence the full factor. They have no desired
                    // velocity, so their velocity stands in for it.
                    avoidance.AddCircle(o.position, o.radius, 1.0f, o.velocity, o.velocity);
                }
            }
            for (int s = 0; s < agent.boundary.GetSegmentCount(); ++s)
            {
                const float* seg = agent.boundary.GetSegment(s);
                // Keeps a wall segment only when its two ends turn one way as seen from the agent,
                // so segments met from the other side do not block it.
                if (TriArea2D(agent.position, seg, seg + 3) >= 0)
                    avoidance.AddSegment(seg, seg + 3);
            }
            const int quality = agent.avoidanceQuality < CrowdManager::kNumAvoidanceParams ? agent.avoidanceQuality
                                                                                            : CrowdManager::kNumAvoidanceParams - 1;
            avoidance.SampleVelocityAdaptive(agent.position, agent.radius, agent.desiredSpeed, agent.velocity,
                                             agent.desiredVelocity, agent.newVelocity, s_Context.avoidanceParams[quality]);
        }
        for (int i = 0; i < slice.count; ++i)
        {
            CrowdAgent& agent = slice.agents[slice.active[i]];
            // Borrows actualVelocity to hold the old position until CorridorFollowing turns the
            // difference into a velocity. Nothing may read it as a velocity in between. It
            // precedes the state test because agents on links need it too; MoveOffMesh moves them
            // later in the update.
            Copy3(agent.actualVelocity, agent.position);
            if (agent.state == kCrowdAgentOffMesh)
                continue;
            // The position advances with the velocity from before this step, and the new velocity
            // takes effect in the next update. An agent that Steering put on its target has zero
            // velocity and stays there.
            agent.position[0] += dt * agent.velocity[0];
            agent.position[1] += dt * agent.velocity[1];
            agent.position[2] += dt * agent.velocity[2];
            const float maxDelta = agent.maxAcceleration * dt;
            if (agent.braking)
            {
                const float dSqr = agent.desiredVelocity[0] * agent.desiredVelocity[0] +
                                   agent.desiredVelocity[1] * agent.desiredVelocity[1] +
                                   agent.desiredVelocity[2] * agent.desiredVelocity[2];
                const float vSqr = agent.velocity[0] * agent.velocity[0] + agent.velocity[1] * agent.velocity[1] +
                                   agent.velocity[2] * agent.velocity[2];
                // A braking agent ignores the result of avoidance. Speeding up still obeys the
                // acceleration limit, but slowing down is taken at once, because a limited
                // deceleration could carry it past the end of its path.
                if (dSqr > vSqr)
                {
                    MoveToward(agent.velocity, agent.desiredVelocity, maxDelta);
                    Copy3(agent.desiredVelocity, agent.velocity);
                    Copy3(agent.newVelocity, agent.velocity);
                }
                else
                {
                    Copy3(agent.velocity, agent.desiredVelocity);
                    Copy3(agent.newVelocity, agent.desiredVelocity);
                }
            }
            else
                MoveToward(agent.velocity, agent.newVelocity, maxDelta);
        }
        return 0;
    }

    // Last phase: measures the velocity really achieved, then ties agents back to the mesh and
    // refreshes corners and remaining distance.
    intptr_t CorridorFollowing(void* user)
    {
        const int k = int(intptr_t(user));
        const CrowdJobSlice& slice = s_Slices[k];
        const dtNavMeshQuery* query = s_JobQueries[k];
        const float dt = s_DeltaTime;
        for (int i = 0; i < slice.count; ++i)
        {
            CrowdAgent& agent = slice.agents[slice.active[i]];
            // actualVelocity holds the position from before integration, so this yields distance
            // over time, pushes from ResolveCollisions and travel on links included. It is taken
            // before the corridor corrects the position.
            for (int c = 0; c < 3; ++c)
                agent.actualVelocity[c] = (agent.position[c] - agent.actualVelocity[c]) / dt;
        }
        for (int i = 0; i < slice.count; ++i)
        {
            CrowdAgent& agent = slice.agents[slice.active[i]];
            if (agent.state == kCrowdAgentOffMesh)
            {
                agent.remainingDistance = kInfinity;
                continue;
            }
            // The corridor follows the agent along the surface and its answer becomes the
            // position, so an agent pushed off the mesh by integration or collisions ends the
            // update where the corridor allows it.
            agent.corridor.MovePosition(agent.position, query, &FilterOf(agent));
            Copy3(agent.position, agent.corridor.GetPos());
            agent.corridor.FindCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount,
                                       CrowdAgent::kMaxCorners, query);
            agent.remainingDistance = CrowdPathLength(agent, agent.cornerVerts, agent.cornerFlags, agent.cornerCount);
        }
        return 0;
    }

    // Allocates a larger table and copies the first oldCount items bit for bit. The old table is
    // not freed and new items are left uninitialised, so a caller can allocate several tables,
    // give up if one fails, and still have its old ones. newCount must not be below oldCount.
    template <class T>
    T* GrowTable(T* old, int oldCount, int newCount)
    {
        T* table = static_cast<T*>(dtAlloc(sizeof(T) * size_t(newCount)));
        if (table == nullptr)
            return nullptr;
        if (old != nullptr && oldCount > 0)
            std::memcpy(static_cast<void*>(table), static_cast<const void*>(old), sizeof(T) * size_t(oldCount));
        return table;
    }

    // Frees queries that every crowd in the process shares. Clearing the entries makes
    // BindJobQueries allocate them again at a crowd's next Update.
    void FreeJobQueries()
    {
        for (dtNavMeshQuery*& query : s_JobQueries)
        {
            dtFreeNavMeshQuery(query);
            query = nullptr;
        }
    }
}

int CrowdManager::GetLastSliceCount()
{
    return s_SliceCount;
}

CrowdManager::CrowdManager()
    : m_AgentCapacity(0), m_FreeListHead(0), m_PathIterationBudget(0), m_Agents(nullptr), m_Traversals(nullptr),
      m_Filters(nullptr), m_Grid(nullptr), m_PathBuffer(nullptr), m_BusyLinks{nullptr, 0, 0},
      m_ActiveAgents(nullptr), m_ActiveAgentCount(0), m_ActiveObstacles(nullptr), m_ActiveObstacleCount(0),
      m_ObstacleCapacity(0), m_ObstacleCount(0), m_ObstacleInUse(nullptr), m_Obstacles(nullptr),
      m_QueryExtents{0, 0, 0}, m_MoveRequests(nullptr), m_MoveRequestCount(0), m_NavQuery(nullptr),
      m_Snapshot(nullptr), m_ForceSingleSlice(false)
{
}

// Purge leaves the busy link list and the path queue alone, because Init calls it too, so both are
// released here.
CrowdManager::~CrowdManager()
{
    Purge();
    dtFree(m_BusyLinks.links);
    m_BusyLinks = {nullptr, 0, 0};
    m_PathQueue.Purge();
}

void CrowdManager::Purge()
{
    // Runs over the full capacity, not just active agents, since GrowAgents constructs every slot.
    // The memory comes from dtAlloc, so destructors must be called by hand.
    for (int i = 0; i < m_AgentCapacity; ++i)
        m_Agents[i].~CrowdAgent();
    dtFree(m_Agents);
    dtFree(m_Traversals);
    dtFree(m_Filters);
    dtFree(m_ActiveAgents);
    dtFree(m_MoveRequests);
    dtFree(m_Snapshot);
    dtFree(m_PathBuffer);
    dtFree(m_ActiveObstacles);
    dtFree(m_ObstacleInUse);
    dtFree(m_Obstacles);
    CrowdProximityGrid::Destroy(m_Grid);
    dtFreeNavMeshQuery(m_NavQuery);
    FreeJobQueries();
    m_Agents = nullptr;
    m_Traversals = nullptr;
    m_Filters = nullptr;
    m_ActiveAgents = nullptr;
    m_MoveRequests = nullptr;
    m_Snapshot = nullptr;
    m_PathBuffer = nullptr;
    m_ActiveObstacles = nullptr;
    m_ObstacleInUse = nullptr;
    m_Obstacles = nullptr;
    m_Grid = nullptr;
    m_NavQuery = nullptr;
    m_AgentCapacity = m_FreeListHead = m_ActiveAgentCount = m_MoveRequestCount = 0;
    m_ObstacleCapacity = m_ObstacleCount = m_ActiveObstacleCount = 0;
}

// Starts from nothing: Purge drops agents, obstacles and mesh queries, so handles from before are
// void and SetNavMesh has to be called again. On failure the tables already built stay until the
// next Purge.
bool CrowdManager::Init(int capacity, int pathIterationBudget)
{
    Purge();
    m_PathIterationBudget = pathIterationBudget;
    for (AvoidanceParams& params : m_AvoidanceParams)
        params = AvoidanceParams();
    if (!GrowAgents(capacity) || !GrowObstacles(capacity))
        return false;
    m_PathBuffer = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * kMaxPathResult));
    return m_PathBuffer != nullptr;
}

bool CrowdManager::RecreateGrid()
{
    // The grid is asked for four entries per agent and obstacle slot. BuildGrid makes cells at
    // least as wide as the largest swept box, and such a box overlaps at most two cells per axis.
    // With 16 slots of each kind that is 128. The old grid is replaced only once the new one is
    // ready.
    CrowdProximityGrid* grid = CrowdProximityGrid::Create();
    if (grid == nullptr || !grid->Init((m_AgentCapacity + m_ObstacleCapacity) * 4))
    {
        CrowdProximityGrid::Destroy(grid);
        return false;
    }
    CrowdProximityGrid::Destroy(m_Grid);
    m_Grid = grid;
    return true;
}

// Enlarges the agent tables together: if one allocation fails, the new ones are freed and the old
// ones remain. It may be called only when the free list is empty, because the list head is set to
// the first new slot and free slots still chained would be lost. Growth moves the table, so
// pointers from GetAgent go stale.
bool CrowdManager::GrowAgents(int capacity)
{
    if (capacity <= m_AgentCapacity)
        return true;
    const int old = m_AgentCapacity;
    CrowdAgent* agents = GrowTable(m_Agents, old, capacity);
    OffMeshTraversal* traversals = GrowTable(m_Traversals, old, capacity);
    dtQueryFilter* filters = GrowTable(m_Filters, old, capacity);
    // The active list and the snapshot are rebuilt in each update, so nothing is copied for them.
    // Pending move requests do carry over.
    int* active = GrowTable(m_ActiveAgents, 0, capacity);
    CrowdMoveRequest* requests = GrowTable(m_MoveRequests, m_MoveRequestCount, capacity);
    CrowdAgentSnapshot* snapshot = GrowTable(m_Snapshot, 0, capacity);
    if (agents == nullptr || traversals == nullptr || filters == nullptr || active == nullptr ||
        requests == nullptr || snapshot == nullptr)
    {
        dtFree(agents);
        dtFree(traversals);
        dtFree(filters);
        dtFree(active);
        dtFree(requests);
        dtFree(snapshot);
        return false;
    }
    for (int i = old; i < capacity; ++i)
    {
        new (&filters[i]) dtQueryFilter();
        std::memset(static_cast<void*>(&agents[i]), 0, sizeof(CrowdAgent));
        new (&agents[i]) CrowdAgent();
        agents[i].boundary.Reset();
        agents[i].active = 0;
        // In a free slot neighbourCount is the index of the next free slot. Growing from 4 to 8
        // chains 4, 5, 6, 7 and then 8, and an index equal to the capacity means the list is
        // empty.
        agents[i].neighbourCount = i + 1;
        std::memset(&traversals[i], 0, sizeof(OffMeshTraversal));
    }
    // The old tables moved bit for bit: nothing to destroy in them.
    dtFree(m_Agents);
    dtFree(m_Traversals);
    dtFree(m_Filters);
    dtFree(m_ActiveAgents);
    dtFree(m_MoveRequests);
    dtFree(m_Snapshot);
    m_Agents = agents;
    m_Traversals = traversals;
    m_Filters = filters;
    m_ActiveAgents = active;
    m_MoveRequests = requests;
    m_Snapshot = snapshot;
    m_FreeListHead = old;
    m_AgentCapacity = capacity;
    return RecreateGrid();
}

// The same all-or-nothing growth as for agents, but without a free list: zeroed use marks make the
// new slots free and AddObstacle searches for them.
bool CrowdManager::GrowObstacles(int capacity)
{
    if (capacity <= m_ObstacleCapacity)
        return true;
    const int old = m_ObstacleCapacity;
    CrowdObstacle* obstacles = GrowTable(m_Obstacles, old, capacity);
    unsigned char* inUse = GrowTable(m_ObstacleInUse, old, capacity);
    int* active = GrowTable(m_ActiveObstacles, 0, capacity);
    if (obstacles == nullptr || inUse == nullptr || active == nullptr)
    {
        dtFree(obstacles);
        dtFree(inUse);
        dtFree(active);
        return false;
    }
    std::memset(inUse + old, 0, size_t(capacity - old));
    std::memset(obstacles + old, 0, sizeof(CrowdObstacle) * size_t(capacity - old));
    dtFree(m_Obstacles);
    dtFree(m_ObstacleInUse);
    dtFree(m_ActiveObstacles);
    m_Obstacles = obstacles;
    m_ObstacleInUse = inUse;
    m_ActiveObstacles = active;
    m_ObstacleCapacity = capacity;
    return RecreateGrid();
}

// Builds the queries for a mesh; AddAgent fails and Update does nothing until this has succeeded.
// An existing m_NavQuery is replaced only after the new one is ready.
bool CrowdManager::SetNavMesh(const dtNavMesh* mesh, float radius)
{
    if (mesh == nullptr || !m_PathQueue.Init(kMaxPathResult, 4096, mesh))
        return false;
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (query == nullptr || dtStatusFailed(query->init(mesh, 512)))
    {
        dtFreeNavMeshQuery(query);
        return false;
    }
    dtFreeNavMeshQuery(m_NavQuery);
    m_NavQuery = query;
    FreeJobQueries();
    for (dtNavMeshQuery*& jobQuery : s_JobQueries)
    {
        jobQuery = dtAllocNavMeshQuery();
        // Job queries get a node limit of 0, against 512 for the manager's own. Topology work
        // therefore stays on m_NavQuery, outside the jobs.
        if (jobQuery == nullptr || dtStatusFailed(jobQuery->init(mesh, 0)))
        {
            FreeJobQueries();
            return false;
        }
    }
    // Half sizes of the box in which AddAgent and ResyncAgent look for a polygon. A radius of 0.5
    // gives 1, 0.75 and 1.
    m_QueryExtents[0] = 2 * radius;
    m_QueryExtents[1] = 1.5f * radius;
    m_QueryExtents[2] = 2 * radius;
    return true;
}

// Reaches only queries that exist at the time of the call, so it belongs after SetNavMesh.
// BindJobQueries repeats it for the job queries in each update, but the path queue's query is set
// nowhere else.
void CrowdManager::SetHeightQuery(const dtHeightQuery* heightQuery)
{
    if (m_NavQuery)
        m_NavQuery->setHeightQuery(heightQuery);
    if (m_PathQueue.GetQuery())
        m_PathQueue.GetQuery()->setHeightQuery(heightQuery);
    for (dtNavMeshQuery* query : s_JobQueries)
        if (query)
            query->setHeightQuery(heightQuery);
}

void CrowdManager::SetAvoidanceParams(int index, const AvoidanceParams& params)
{
    if (index >= 0 && index < kNumAvoidanceParams)
        m_AvoidanceParams[index] = params;
}

const AvoidanceParams* CrowdManager::GetAvoidanceParams(int index) const
{
    return index >= 0 && index < kNumAvoidanceParams ? &m_AvoidanceParams[index] : nullptr;
}

// Places an agent on the nearest polygon its layer mask allows and takes a slot for it. handle
// stays -1 on every failure, and no slot is taken until the mesh lookup has succeeded.
bool CrowdManager::AddAgent(int& handle, const float* position, const CrowdAgentParams& params)
{
    handle = -1;
    if (m_FreeListHead >= m_AgentCapacity && !GrowAgents(m_AgentCapacity > 0 ? m_AgentCapacity * 2 : 1))
        return false;
    if (m_NavQuery == nullptr || m_NavQuery->getAttachedNavMesh() == nullptr)
        return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(params.layerMask);
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(m_NavQuery->findNearestPoly(position, m_QueryExtents, &filter, &ref, nearest)) || ref == 0)
        return false;
    const int index = m_FreeListHead;
    CrowdAgent& agent = m_Agents[index];
    // The link to the next free slot must be read before neighbourCount goes back to being a
    // count. If the corridor cannot be set up, the same two values are swapped back and the slot
    // is free again.
    m_FreeListHead = agent.neighbourCount;
    if (!agent.corridor.Init(m_NavQuery->getAttachedNavMesh(), kMaxPathResult))
    {
        agent.neighbourCount = m_FreeListHead;
        m_FreeListHead = index;
        return false;
    }
    agent.corridor.Reset(ref, nearest);
    agent.boundary.Reset();
    UpdateAgentParameters(index, params);
    agent.cornerCount = 0;
    agent.neighbourCount = 0;
    for (int c = 0; c < 3; ++c)
        agent.displacement[c] = agent.desiredVelocity[c] = agent.velocity[c] = agent.newVelocity[c] =
            agent.actualVelocity[c] = 0;
    Copy3(agent.position, nearest);
    // A negative distance means unknown, and GetRemainingDistance then works it out on demand.
    agent.remainingDistance = -1;
    agent.topologyTimer = 0;
    agent.desiredSpeed = 0;
    agent.state = kCrowdAgentIdle;
    agent.active = 1;
    agent.stopped = 0;
    agent.braking = 0;
    agent.hasMoveRequest = 0;
    handle = index;
    return true;
}

void CrowdManager::UpdateAgentParameters(int handle, const CrowdAgentParams& params)
{
    if (handle < 0 || handle >= m_AgentCapacity)
        return;
    CrowdAgent& agent = m_Agents[handle];
    agent.radius = params.radius;
    agent.height = params.height;
    agent.maxAcceleration = params.maxAcceleration;
    agent.maxSpeed = params.maxSpeed;
    agent.priority = params.priority;
    agent.updateFlags = params.updateFlags;
    agent.avoidanceQuality = params.avoidanceQuality;
    agent.layerMask = params.layerMask;
    // A different layer mask can forbid polygons the current path uses, so the path is marked
    // stale. The other parameters take effect without a new path.
    if (m_Filters[handle].getIncludeFlags() != params.layerMask)
    {
        m_Filters[handle].setIncludeFlags(params.layerMask);
        MarkPathStale(handle);
    }
}

// An agent with no corners and a complete corridor of one polygon has no route that could be
// outdated and is left alone. A search still pending for the agent ran with the old filter, so it
// is marked as well.
void CrowdManager::MarkPathStale(int handle)
{
    CrowdAgent& agent = m_Agents[handle];
    if (agent.cornerCount > 0 || agent.corridor.GetPathCount() > 1 || agent.corridor.IsPartial())
        agent.corridor.SetChangeCounter(0);
    if (agent.hasMoveRequest)
        if (CrowdMoveRequest* request = FindMoveRequest(handle))
            m_PathQueue.MarkStale(request->pathRequestHandle);
}

void CrowdManager::RemoveAgent(int& handle)
{
    if (!ValidHandle(handle))
        return;
    // Ends a link crossing first: a linkRef left in the slot would pass to its next owner, and
    // PrepareUpdate would keep that link busy for an agent that is not on it.
    CompleteOffMeshLink(handle);
    CrowdAgent& agent = m_Agents[handle];
    agent.active = 0;
    // The move request stays in its table; the next UpdateMoveRequests finds its agent inactive
    // and removes it.
    agent.hasMoveRequest = 0;
    agent.corridor.Destroy();
    agent.neighbourCount = m_FreeListHead;
    m_FreeListHead = handle;
    handle = -1;
}

// For a moving agent only the position changes here, and CorridorFollowing brings its corridor
// along in the next update. An idle agent is settled at once: the corridor moves, is cut to its
// first polygon, and its point on the mesh becomes the position.
void CrowdManager::SetAgentPosition(int handle, const float* position)
{
    if (!ValidHandle(handle))
        return;
    CrowdAgent& agent = m_Agents[handle];
    Copy3(agent.position, position);
    agent.remainingDistance = -1;
    if (agent.state == kCrowdAgentIdle && m_NavQuery != nullptr)
    {
        agent.corridor.MovePosition(position, m_NavQuery, &m_Filters[handle]);
        float at[3];
        Copy3(at, agent.corridor.GetPos());
        agent.corridor.Reset(agent.corridor.GetFirstPoly(), at);
        Copy3(agent.position, at);
        agent.cornerCount = 0;
    }
}

CrowdMoveRequest* CrowdManager::FindMoveRequest(int handle)
{
    for (int i = 0; i < m_MoveRequestCount; ++i)
        if (m_MoveRequests[i].agent == handle)
            return &m_MoveRequests[i];
    return nullptr;
}

// Keeps at most one request per agent, which is why a table as long as the agent table suffices.
// The pointer is good until the agent table grows or UpdateMoveRequests closes the gaps.
CrowdMoveRequest* CrowdManager::FindOrAddMoveRequest(int handle)
{
    if (CrowdMoveRequest* request = FindMoveRequest(handle))
        return request;
    if (m_MoveRequestCount >= m_AgentCapacity)
        return nullptr;
    CrowdMoveRequest* request = &m_MoveRequests[m_MoveRequestCount++];
    std::memset(request, 0, sizeof(*request));
    request->agent = handle;
    return request;
}

// Starts a new search, taking over any request the agent already has. The temporary path begins as
// the target polygon alone and records how the target moves while the search runs. An agent on a
// link keeps its state, so it finishes crossing first.
bool CrowdManager::RequestMoveTarget(int handle, dtPolyRef polygon, const float* position)
{
    if (!ValidHandle(handle))
        return false;
    CrowdMoveRequest* request = FindOrAddMoveRequest(handle);
    if (request == nullptr)
        return false;
    request->targetRef = polygon;
    Copy3(request->targetPos, position);
    request->pathRequestHandle = 0;
    request->state = kCrowdRequestRequesting;
    request->temporaryPath[0] = polygon;
    request->temporaryPathCount = 1;
    CrowdAgent& agent = m_Agents[handle];
    if (agent.state != kCrowdAgentOffMesh)
        agent.state = kCrowdAgentMoving;
    agent.hasMoveRequest = 1;
    return true;
}

bool CrowdManager::AdjustMoveTarget(int handle, dtPolyRef polygon, const float* position)
{
    if (!ValidHandle(handle))
        return false;
    const bool existed = FindMoveRequest(handle) != nullptr;
    CrowdMoveRequest* request = FindOrAddMoveRequest(handle);
    if (request == nullptr)
        return false;
    // Without an earlier request the current corridor is kept and just its target end is moved,
    // with no search. With one, the state stays as it is and UpdateMoveRequests drags that
    // request's target to the new place.
    if (!existed)
        request->state = kCrowdRequestAdjust;
    request->adjustedTargetRef = polygon;
    Copy3(request->adjustedTargetPos, position);
    CrowdAgent& agent = m_Agents[handle];
    if (agent.state != kCrowdAgentOffMesh)
        agent.state = kCrowdAgentMoving;
    agent.hasMoveRequest = 1;
    return true;
}

void CrowdManager::ResetMoveTarget(int handle)
{
    if (!ValidHandle(handle))
        return;
    // Must precede the state change below, because finishing a link sets the agent to moving and
    // places it at the link's end. Clearing hasMoveRequest makes the next update discard the
    // request.
    CompleteOffMeshLink(handle);
    CrowdAgent& agent = m_Agents[handle];
    agent.cornerCount = 0;
    agent.hasMoveRequest = 0;
    agent.corridor.Reset(agent.corridor.GetFirstPoly(), agent.position);
    agent.state = kCrowdAgentIdle;
    agent.remainingDistance = -1;
    agent.desiredVelocity[0] = agent.desiredVelocity[1] = agent.desiredVelocity[2] = 0;
}

// Rebuilds an agent's corridor from its last position, for polygon references that may no longer
// hold. The corridor shrinks to the nearest polygon, marked stale and partial, and is then
// extended by a ray toward the old first corner so that the agent can keep walking meanwhile.
// Returns false if no polygon is in range; the agent is then idle with an invalid corridor.
bool CrowdManager::ResyncAgent(int handle)
{
    if (!ValidHandle(handle) || m_NavQuery == nullptr)
        return false;
    CrowdAgent& agent = m_Agents[handle];
    const dtQueryFilter* filter = &m_Filters[handle];
    dtPolyRef ref = 0;
    float nearest[3];
    m_NavQuery->findNearestPoly(agent.corridor.GetPos(), m_QueryExtents, filter, &ref, nearest);
    if (ref == 0)
    {
        ResetMoveTarget(handle);
        agent.corridor.SetValid(false);
        agent.cornerCount = 0;
        return false;
    }
    Copy3(agent.position, nearest);
    agent.corridor.Reset(ref, nearest);
    agent.corridor.SetStale(true);
    agent.corridor.SetPartial(true);
    if (agent.cornerCount == 0)
        return true;
    float corner[3];
    Copy3(corner, agent.cornerVerts);
    float t = 0;
    dtPolyRef crossed[DT_MAX_RAYCAST_POLYS];
    int n = 0;
    m_NavQuery->raycast(ref, nearest, corner, filter, &t, nullptr, crossed, &n, DT_MAX_RAYCAST_POLYS);
    if (n > 0)
    {
        // The parameter can exceed 1 when nothing is hit, so it is limited to the corner itself.
        // With the corner 4 units away and t = 0.5, the reached point lies 2 units along.
        const float f = t < 1.0f ? t : 1.0f;
        float reached[3];
        for (int c = 0; c < 3; ++c)
            reached[c] = nearest[c] + f * (corner[c] - nearest[c]);
        agent.corridor.SetCorridor(reached, m_NavQuery, crossed, n, true);
        agent.cornerCount = 1;
        Copy3(agent.cornerVerts, reached);
        // Marking the corner as the path's end gives the agent a finite remaining distance and
        // makes this point its stop for now.
        agent.cornerFlags[0] = DT_STRAIGHTPATH_END;
        agent.cornerPolys[0] = crossed[n - 1];
    }
    else
    {
        agent.cornerCount = 1;
        Copy3(agent.cornerVerts, nearest);
        agent.cornerFlags[0] = DT_STRAIGHTPATH_END;
        agent.cornerPolys[0] = ref;
    }
    return true;
}

void CrowdManager::StopAgent(int handle)
{
    if (ValidHandle(handle))
        m_Agents[handle].stopped = 1;
}

void CrowdManager::ResumeAgent(int handle)
{
    if (ValidHandle(handle))
        m_Agents[handle].stopped = 0;
}

// Ends a crossing: the link becomes free for others and the agent stands at its far end, in the
// moving state. A linkRef of 0 means no crossing is under way. Callers that want another state
// must set it afterwards.
void CrowdManager::CompleteOffMeshLink(int handle)
{
    if (handle < 0 || handle >= m_AgentCapacity)
        return;
    OffMeshTraversal& traversal = m_Traversals[handle];
    if (traversal.linkRef == 0)
        return;
    RemoveBusyLink(traversal.linkRef);
    traversal.linkRef = 0;
    CrowdAgent& agent = m_Agents[handle];
    agent.state = kCrowdAgentMoving;
    Copy3(agent.position, traversal.linkEnd);
}

void CrowdManager::SetAgentLayerCosts(int handle, const float* costs, int count)
{
    if (handle < 0 || handle >= m_AgentCapacity || costs == nullptr || count < 1)
        return;
    const int n = count < DT_MAX_AREAS ? count : DT_MAX_AREAS;
    for (int i = 0; i < n; ++i)
        m_Filters[handle].setAreaCost(i, costs[i]);
}

const CrowdAgent* CrowdManager::GetAgent(int handle) const
{
    return handle >= 0 && handle < m_AgentCapacity ? &m_Agents[handle] : nullptr;
}

CrowdAgent* CrowdManager::GetAgent(int handle)
{
    return handle >= 0 && handle < m_AgentCapacity ? &m_Agents[handle] : nullptr;
}

const dtQueryFilter* CrowdManager::GetAgentFilter(int handle) const
{
    return handle >= 0 && handle < m_AgentCapacity ? &m_Filters[handle] : nullptr;
}

const OffMeshTraversal* CrowdManager::GetAgentTraversal(int handle) const
{
    return handle >= 0 && handle < m_AgentCapacity ? &m_Traversals[handle] : nullptr;
}

void CrowdManager::SetTraversalLinkRef(int handle, dtPolyRef linkRef)
{
    if (handle >= 0 && handle < m_AgentCapacity)
        m_Traversals[handle].linkRef = linkRef;
}

// Returns the value stored by the last update, or computes it from the corridor when it is
// negative, without storing it. Infinity stands for a bad handle, an agent on a link, or a path
// whose end is not among the corners.
float CrowdManager::GetRemainingDistance(int handle) const
{
    if (!ValidHandle(handle))
        return kInfinity;
    const CrowdAgent& agent = m_Agents[handle];
    if (agent.remainingDistance >= 0)
        return agent.remainingDistance;
    if (agent.state == kCrowdAgentOffMesh)
        return kInfinity;
    float corners[CrowdAgent::kMaxCorners * 3];
    unsigned char flags[CrowdAgent::kMaxCorners];
    dtPolyRef polys[CrowdAgent::kMaxCorners];
    int n = 0;
    agent.corridor.FindCorners(corners, flags, polys, &n, CrowdAgent::kMaxCorners, m_NavQuery);
    return CrowdPathLength(agent, corners, flags, n);
}

bool CrowdManager::AddObstacle(int& handle)
{
    handle = -1;
    int slot = -1;
    if (m_ObstacleCount < m_ObstacleCapacity)
    {
        for (int i = 0; i < m_ObstacleCapacity && slot < 0; ++i)
            if (!m_ObstacleInUse[i])
                slot = i;
    }
    else
    {
        const int old = m_ObstacleCapacity;
        if (!GrowObstacles(old > 0 ? old * 2 : 1))
            return false;
        // The table was full, so the first new slot is free without a search: growing from 4 to 8
        // gives slot 4.
        slot = old;
    }
    if (slot < 0)
        return false;
    std::memset(&m_Obstacles[slot], 0, sizeof(CrowdObstacle));
    m_ObstacleInUse[slot] = 1;
    ++m_ObstacleCount;
    handle = slot;
    return true;
}

// The slot is only marked free; nothing moves, so the handles of other obstacles stay good.
void CrowdManager::RemoveObstacle(int& handle)
{
    if (handle < 0 || handle >= m_ObstacleCapacity || !m_ObstacleInUse[handle])
        return;
    m_ObstacleInUse[handle] = 0;
    --m_ObstacleCount;
    handle = -1;
}

void CrowdManager::SetObstaclePosition(int handle, const float* position)
{
    if (handle >= 0 && handle < m_ObstacleCapacity)
        Copy3(m_Obstacles[handle].position, position);
}

void CrowdManager::SetObstacleVelocity(int handle, const float* velocity)
{
    if (handle >= 0 && handle < m_ObstacleCapacity)
        Copy3(m_Obstacles[handle].velocity, velocity);
}

void CrowdManager::SetObstacleShape(int handle, float radius, float height)
{
    if (handle >= 0 && handle < m_ObstacleCapacity)
    {
        m_Obstacles[handle].radius = radius;
        m_Obstacles[handle].height = height;
    }
}

bool CrowdManager::IsLinkBusy(dtPolyRef linkRef) const
{
    for (int i = 0; i < m_BusyLinks.count; ++i)
        if (m_BusyLinks.links[i] == linkRef)
            return true;
    return false;
}

// Adding a link twice has no effect. ResetBusyLinks makes room for one link per active agent, and
// an agent crosses one link at a time, so the list fills up only if that allocation failed.
void CrowdManager::MarkLinkBusy(dtPolyRef linkRef)
{
    if (IsLinkBusy(linkRef) || m_BusyLinks.count >= m_BusyLinks.capacity)
        return;
    m_BusyLinks.links[m_BusyLinks.count++] = linkRef;
}

void CrowdManager::RemoveBusyLink(dtPolyRef linkRef)
{
    for (int i = 0; i < m_BusyLinks.count; ++i)
        if (m_BusyLinks.links[i] == linkRef)
        {
            // The last entry fills the gap; the order of the list carries no meaning.
            m_BusyLinks.links[i] = m_BusyLinks.links[--m_BusyLinks.count];
            return;
        }
}

void CrowdManager::ResetBusyLinks()
{
    // Emptying the list first means nothing has to be copied when it grows. If memory runs out,
    // the old, smaller array stays in use.
    m_BusyLinks.count = 0;
    if (m_BusyLinks.capacity < m_ActiveAgentCount)
    {
        dtPolyRef* links = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * size_t(m_ActiveAgentCount)));
        if (links == nullptr)
            return;
        dtFree(m_BusyLinks.links);
        m_BusyLinks.links = links;
        m_BusyLinks.capacity = m_ActiveAgentCount;
    }
}

// Fixes the active lists for this update, then handles paths and builds the grid from them.
// Everything after it indexes these lists. Returns false without active agents, and the rest of
// the update is skipped.
bool CrowdManager::PrepareUpdate(float deltaTime, CrowdProfiler* profiler)
{
    m_ActiveAgentCount = 0;
    for (int i = 0; i < m_AgentCapacity; ++i)
        if (m_Agents[i].active)
            m_ActiveAgents[m_ActiveAgentCount++] = i;
    if (m_ActiveAgentCount == 0)
        return false;
    m_ActiveObstacleCount = 0;
    for (int i = 0; i < m_ObstacleCapacity; ++i)
        if (m_ObstacleInUse[i])
            m_ActiveObstacles[m_ActiveObstacleCount++] = i;
    // Busy links are derived afresh from the crossings under way, so a link whose agent has gone
    // is released without further bookkeeping.
    ResetBusyLinks();
    for (int i = 0; i < m_ActiveAgentCount; ++i)
        if (m_Traversals[m_ActiveAgents[i]].linkRef != 0)
            MarkLinkBusy(m_Traversals[m_ActiveAgents[i]].linkRef);
    if (profiler)
        profiler->startTimer(6);
    UpdateMoveRequests();
    OptimizeTopology(deltaTime);
    if (profiler)
    {
        profiler->stopTimer(6);
        profiler->startTimer(4);
    }
    BuildGrid();
    if (profiler)
        profiler->stopTimer(4);
    return true;
}

// Two passes with the path search between them. The first applies target changes and queues new
// searches, the second collects results, and finished or failed requests are removed while the
// rest close up.
void CrowdManager::UpdateMoveRequests()
{
    for (int r = 0; r < m_MoveRequestCount; ++r)
    {
        CrowdMoveRequest& request = m_MoveRequests[r];
        CrowdAgent& agent = m_Agents[request.agent];
        if (!agent.active || !agent.hasMoveRequest)
        {
            request.state = kCrowdRequestFailed;
            continue;
        }
        const dtQueryFilter* filter = &m_Filters[request.agent];
        if (request.adjustedTargetRef != 0)
        {
            if (request.state == kCrowdRequestAdjust)
            {
                agent.corridor.MoveTargetPosition(request.adjustedTargetPos, m_NavQuery, filter);
                request.state = kCrowdRequestValid;
            }
            else
            {
                float reached[3];
                dtPolyRef visited[DT_MAX_MOVE_POLYS];
                int n = 0;
                // The target moves while its search is still running, so it slides along the
                // surface from where the temporary path ended. The polygons crossed are added to
                // that path and joined to the search result later.
                const dtPolyRef from = request.temporaryPath[request.temporaryPathCount - 1];
                if (dtStatusSucceed(m_NavQuery->moveAlongSurface(from, request.targetPos, request.adjustedTargetPos,
                                                                 filter, reached, visited, &n, DT_MAX_MOVE_POLYS)))
                {
                    request.temporaryPathCount =
                        MergeCorridorEndMoved(request.temporaryPath, request.temporaryPathCount,
                                              CrowdMoveRequest::kMaxTemporaryPath, visited, n);
                    Copy3(request.targetPos, reached);
                }
            }
            request.adjustedTargetRef = 0;
            request.adjustedTargetPos[0] = request.adjustedTargetPos[1] = request.adjustedTargetPos[2] = 0;
        }
        if (request.state == kCrowdRequestRequesting)
        {
            const int handle = m_PathQueue.Request(agent.corridor.GetFirstPoly(), request.targetRef,
                                                   agent.corridor.GetPos(), request.targetPos, *filter);
            // A handle of 0 leaves the request in its state, so it is tried again in the next
            // update. Once queued, the corridor is cut to its first polygon, the one the search
            // starts from, so that the result can be joined to it.
            if (handle != 0)
            {
                float at[3];
                Copy3(at, agent.corridor.GetPos());
                agent.corridor.Reset(agent.corridor.GetFirstPoly(), at);
                agent.corridor.SetPartial(false);
                request.pathRequestHandle = handle;
                request.state = kCrowdRequestWaitingForQueue;
            }
        }
    }

    // One iteration budget is shared by all waiting searches, so a long one can take several
    // updates.
    m_PathQueue.Update(m_PathIterationBudget);

    int kept = 0;
    for (int r = 0; r < m_MoveRequestCount; ++r)
    {
        CrowdMoveRequest& request = m_MoveRequests[r];
        CrowdAgent& agent = m_Agents[request.agent];
        if (request.state == kCrowdRequestWaitingForQueue)
        {
            const dtStatus status = m_PathQueue.GetRequestStatus(request.pathRequestHandle);
            if (dtStatusFailed(status))
            {
                request.pathRequestHandle = 0;
                request.state = kCrowdRequestFailed;
                agent.corridor.SetValid(false);
            }
            else if (dtStatusSucceed(status))
            {
                int count = 0;
                uint32_t counter = 0;
                const dtStatus fetched = m_PathQueue.GetPathResult(request.pathRequestHandle, m_PathBuffer, &count,
                                                                   &counter, kMaxPathResult);
                agent.corridor.SetChangeCounter(counter);
                if (request.temporaryPathCount > 1)
                    count = MergeCorridorEndMoved(m_PathBuffer, count, kMaxPathResult, request.temporaryPath,
                                                  request.temporaryPathCount);
                const dtPolyRef* current = agent.corridor.GetPath();
                const int currentCount = agent.corridor.GetPathCount();
                // The agent may have walked on while the search ran. The result fits only if it
                // begins with the corridor's last polygon; otherwise the request fails.
                bool accepted = dtStatusSucceed(fetched) && count > 0 && currentCount > 0 &&
                                m_PathBuffer[0] == current[currentCount - 1];
                if (accepted && currentCount > 1)
                {
                    // The corridor's polygons before its last go in front, the result cut to fit.
                    const int front = currentCount - 1;
                    if (front + count > kMaxPathResult)
                        count = kMaxPathResult - front;
                    // With corridor A, B, C and result C, D, E, front is 2: the result moves up
                    // two places and A, B go before it, giving A, B, C, D, E. The move must come
                    // before the copy, which would overwrite the start of the result, and it must
                    // be a memmove because the ranges can overlap.
                    std::memmove(m_PathBuffer + front, m_PathBuffer, sizeof(dtPolyRef) * size_t(count));
                    std::memcpy(m_PathBuffer, current, sizeof(dtPolyRef) * size_t(front));
                    count += front;
                }
                float target[3];
                Copy3(target, request.targetPos);
                // The path can end short of the target polygon when the search was partial or the
                // path was cut to fit, and past it when the target moved. The target is then
                // pulled onto the last polygon, so that corridor and target agree.
                if (accepted && m_PathBuffer[count - 1] != request.targetRef)
                {
                    float clamped[3];
                    if (dtStatusSucceed(m_NavQuery->closestPointOnPoly(m_PathBuffer[count - 1], target, clamped,
                                                                        nullptr)))
                        Copy3(target, clamped);
                    else
                        accepted = false;
                }
                if (accepted)
                {
                    agent.corridor.SetCorridor(target, m_NavQuery, m_PathBuffer, count,
                                               (status & DT_PARTIAL_RESULT) != 0);
                    request.state = kCrowdRequestValid;
                }
                else
                    request.state = kCrowdRequestFailed;
            }
        }
        if (request.state == kCrowdRequestFailed || request.state == kCrowdRequestValid)
        {
            if (agent.active && FindMoveRequest(request.agent) == &request)
                agent.hasMoveRequest = 0;
            continue;
        }
        if (kept != r)
            m_MoveRequests[kept] = request;
        ++kept;
    }
    m_MoveRequestCount = kept;
}

// Improves one corridor per update, since the search is costly: the one that has waited longest,
// and more than 0.5 seconds. With timers of 0.6 and 0.9 the second is served, and the first keeps
// counting for its turn. Paths of up to two polygons are skipped.
void CrowdManager::OptimizeTopology(float deltaTime)
{
    int best = -1;
    float bestTime = 0.5f;
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        CrowdAgent& agent = m_Agents[m_ActiveAgents[i]];
        if (agent.state != kCrowdAgentMoving || agent.corridor.GetPathCount() <= 2)
            continue;
        agent.topologyTimer += deltaTime;
        if (agent.topologyTimer > bestTime)
        {
            bestTime = agent.topologyTimer;
            best = m_ActiveAgents[i];
        }
    }
    if (best < 0)
        return;
    m_Agents[best].corridor.OptimizePathTopology(m_NavQuery, &m_Filters[best]);
    m_Agents[best].topologyTimer = 0;
}

void CrowdManager::BuildGrid()
{
    // Grid ids are 16 bits wide, so at most 65535 items enter, agents before obstacles.
    const int agents = m_ActiveAgentCount < 65535 ? m_ActiveAgentCount : 65535;
    const int obstacles = m_ActiveObstacleCount < 65535 - agents ? m_ActiveObstacleCount : 65535 - agents;
    float cellX = 0, cellZ = 0;
    auto widen = [&](float radius, const float* v) {
        // Cells take the largest swept box on each axis: a radius of 0.5 with velocity 3 along x
        // needs 2 * 0.5 + 2 * 3 = 7.
        const float x = 2 * radius + 2 * std::fabs(v[0]), z = 2 * radius + 2 * std::fabs(v[2]);
        cellX = x > cellX ? x : cellX;
        cellZ = z > cellZ ? z : cellZ;
    };
    for (int i = 0; i < agents; ++i)
        widen(m_Agents[m_ActiveAgents[i]].radius, m_Agents[m_ActiveAgents[i]].velocity);
    for (int i = 0; i < obstacles; ++i)
        widen(m_Obstacles[m_ActiveObstacles[i]].radius, m_Obstacles[m_ActiveObstacles[i]].velocity);
    // Items without extent still need a cell size.
    m_Grid->Clear(cellX > 0 ? cellX : 1.0f, cellZ > 0 ? cellZ : 1.0f);
    auto insert = [&](int id, const float* p, const float* v, float r) {
        const float ex = p[0] + 2 * v[0], ez = p[2] + 2 * v[2];
        m_Grid->AddItem(uint16_t(id), (p[0] < ex ? p[0] : ex) - r, (p[2] < ez ? p[2] : ez) - r,
                        (p[0] < ex ? ex : p[0]) + r, (p[2] < ez ? ez : p[2]) + r);
    };
    for (int i = 0; i < agents; ++i)
    {
        const CrowdAgent& agent = m_Agents[m_ActiveAgents[i]];
        insert(i, agent.position, agent.velocity, agent.radius);
    }
    for (int i = 0; i < obstacles; ++i)
    {
        const CrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacles[i]];
        // The offset by the active agent count keeps obstacle ids apart from agent ids;
        // FindNeighbours, avoidance and ResolveCollisions subtract it again.
        insert(m_ActiveAgentCount + i, obstacle.position, obstacle.velocity, obstacle.radius);
    }
}

// Copies what neighbours read of each other, indexed by neighbour id, so that results do not
// depend on which job runs first. Update takes it twice: before Steering, and again before
// avoidance, which needs the desired velocities Steering has just set.
void CrowdManager::Snapshot()
{
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const CrowdAgent& agent = m_Agents[m_ActiveAgents[i]];
        CrowdAgentSnapshot& seen = m_Snapshot[i];
        Copy3(seen.position, agent.position);
        Copy3(seen.velocity, agent.velocity);
        Copy3(seen.desiredVelocity, agent.desiredVelocity);
    }
}

// Puts agents close to the start of a link onto it, one agent per link. It runs between phases
// because the busy list is shared, and agents earlier in the active list get a contested link
// first.
void CrowdManager::TriggerOffMeshLinks()
{
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int index = m_ActiveAgents[i];
        CrowdAgent& agent = m_Agents[index];
        if (agent.state == kCrowdAgentOffMesh)
            continue;
        const int last = agent.cornerCount - 1;
        if (last >= 0 && (agent.cornerFlags[last] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
            Dist2D(agent.position, &agent.cornerVerts[last * 3]) < 2.25f * agent.radius)
        {
            // Waiting is set before the link is tested, so if it is busy the agent stays in that
            // state and Steering holds it in place until a later update finds the link free.
            agent.state = kCrowdAgentWaitingForOffMesh;
            const dtPolyRef link = agent.cornerPolys[last];
            if (IsLinkBusy(link))
                continue;
            OffMeshTraversal& traversal = m_Traversals[index];
            if (agent.corridor.MoveOverOffMeshConnection(link, traversal.linkStart, traversal.linkEnd, m_NavQuery))
            {
                MarkLinkBusy(link);
                Copy3(traversal.agentStart, agent.position);
                traversal.linkRef = link;
                traversal.travelled = 0;
                traversal.length = Dist2D(traversal.linkStart, traversal.linkEnd);
                agent.state = kCrowdAgentOffMesh;
                agent.cornerCount = 0;
                agent.neighbourCount = 0;
            }
            else
                agent.corridor.SetValid(false);
        }
        else if (agent.state == kCrowdAgentWaitingForOffMesh)
            agent.state = kCrowdAgentMoving;
    }
}

// Pushes overlapping agents apart in four rounds. Each round first computes every displacement
// from the same positions and then applies them all, so the order of agents does not matter.
// Neighbours are those of the first phase, but positions are the live ones after integration.
void CrowdManager::ResolveCollisions()
{
    for (int iteration = 0; iteration < 4; ++iteration)
    {
        for (int i = 0; i < m_ActiveAgentCount; ++i)
        {
            const int index = m_ActiveAgents[i];
            CrowdAgent& agent = m_Agents[index];
            agent.displacement[0] = agent.displacement[1] = agent.displacement[2] = 0;
            if (agent.state == kCrowdAgentOffMesh)
                continue;
            float count = 0;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const int id = agent.neighbours[n].id;
                const float* op;
                float oradius;
                int opriority, okey;
                if (id < m_ActiveAgentCount)
                {
                    const CrowdAgent& other = m_Agents[m_ActiveAgents[id]];
                    op = other.position;
                    oradius = other.radius;
                    opriority = other.priority;
                    okey = m_ActiveAgents[id];
                }
                else
                {
                    const CrowdObstacle& o = m_Obstacles[m_ActiveObstacles[id - m_ActiveAgentCount]];
                    op = o.position;
                    oradius = o.radius;
                    // Stands above any lower agent priority, so such an agent takes the whole push
                    // and the obstacle none.
                    opriority = 255;
                    okey = m_ActiveAgentCount;
                }
                const float dx = agent.position[0] - op[0], dz = agent.position[2] - op[2];
                const float dist = std::sqrt(dx * dx + dz * dz);
                const float sum = agent.radius + oradius;
                if (dist >= sum)
                    continue;
                // With no distance between the centres there is no direction to push along and the
                // division below would fail. Each agent of the pair sees the handle comparison
                // reversed, so two with like desired velocities go to opposite sides.
                if (dist < 0.0001f)
                {
                    // On one spot: apart along a perpendicular of the own desired velocity, sides by key.
                    const float* dv = agent.desiredVelocity;
                    if (index > okey)
                    {
                        agent.displacement[0] += -dv[2] * 0.01f;
                        agent.displacement[2] += dv[0] * 0.01f;
                    }
                    else
                    {
                        agent.displacement[0] += dv[2] * 0.01f;
                        agent.displacement[2] += -dv[0] * 0.01f;
                    }
                }
                else
                {
                    // Two equal agents of radius 0.5 at distance 0.8 overlap by 0.2. Each gets 0.2
                    // * 0.5 * 0.7 = 0.07, so one round closes 0.14 and the next rounds work on the
                    // rest.
                    const float push = (sum - dist) * PriorityFactor(agent.priority, opriority, 0.5f, 1.0f) * 0.7f / dist;
                    agent.displacement[0] += dx * push;
                    agent.displacement[2] += dz * push;
                }
                count += 1;
            }
            if (count > 0.0001f)
            {
                agent.displacement[0] /= count;
                agent.displacement[2] /= count;
            }
        }
        for (int i = 0; i < m_ActiveAgentCount; ++i)
        {
            CrowdAgent& agent = m_Agents[m_ActiveAgents[i]];
            if (agent.state == kCrowdAgentOffMesh)
                continue;
            agent.position[0] += agent.displacement[0];
            agent.position[2] += agent.displacement[2];
        }
    }
}

// Moves agents along links, which the job phases leave out. Without the automatic flag, or while
// stopped, an agent stays where it is on the link until CompleteOffMeshLink is called.
void CrowdManager::MoveOffMesh(float deltaTime)
{
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int index = m_ActiveAgents[i];
        CrowdAgent& agent = m_Agents[index];
        const OffMeshTraversal traversal = m_Traversals[index];
        if (agent.stopped || traversal.linkRef == 0 || (agent.updateFlags & kCrowdAutoTraverseOffMeshLink) == 0)
            continue;
        const float travelled = traversal.travelled + deltaTime * 2 * agent.maxSpeed;
        m_Traversals[index].travelled = travelled;
        if (travelled > traversal.length)
            CompleteOffMeshLink(index);
        // The crossing begins with a short stretch from where the agent stood to the link's start.
        // With radius 0.5 and length 4 it is min(1.125, 0.6) = 0.6: at 0.3 travelled the agent is
        // halfway to the start, at 2.3 it is (2.3 - 0.6) / 3.4 = half way over the link.
        const float ta = std::fmin(2.25f * agent.radius, 0.15f * traversal.length);
        float dir[3];
        if (travelled < ta)
        {
            const float u = travelled / ta;
            for (int c = 0; c < 3; ++c)
            {
                agent.position[c] = traversal.agentStart[c] + (traversal.linkStart[c] - traversal.agentStart[c]) * u;
                dir[c] = traversal.linkStart[c] - traversal.agentStart[c];
            }
        }
        else
        {
            const float span = traversal.length - ta;
            // A link of no length on the ground leaves no span to divide by, and the agent goes
            // straight to its end.
            const float u = span > 0 ? (travelled - ta) / span : 1.0f;
            for (int c = 0; c < 3; ++c)
            {
                agent.position[c] = traversal.linkStart[c] + (traversal.linkEnd[c] - traversal.linkStart[c]) * u;
                dir[c] = traversal.linkEnd[c] - traversal.linkStart[c];
            }
        }
        const float len = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
        agent.velocity[0] = len > 0 ? dir[0] / len * agent.maxSpeed : 0;
        agent.velocity[1] = 0;
        agent.velocity[2] = len > 0 ? dir[2] / len * agent.maxSpeed : 0;
    }
}

bool CrowdManager::BindJobQueries()
{
    // The per-job queries are shared by every crowd: another crowd may have bound them to its mesh or freed them.
    const dtNavMesh* mesh = m_NavQuery->getAttachedNavMesh();
    for (dtNavMeshQuery*& query : s_JobQueries)
    {
        if (query == nullptr)
            query = dtAllocNavMeshQuery();
        if (query == nullptr)
            return false;
        // A query already on this mesh is kept, so initialisation costs nothing in most updates.
        // The height query is copied each time regardless, since another crowd may have set its
        // own.
        if (query->getAttachedNavMesh() != mesh && dtStatusFailed(query->init(mesh, 0)))
            return false;
        query->setHeightQuery(m_NavQuery->getHeightQuery());
    }
    return true;
}

// The order of steps is a contract: corners before links, steering before avoidance, collisions
// and links before the corridor pulls agents back. Two crowds must not update at the same time,
// because the statics and job queries are shared.
void CrowdManager::Update(float deltaTime, CrowdProfiler* profiler)
{
    if (m_NavQuery == nullptr || !BindJobQueries() || !PrepareUpdate(deltaTime, profiler))
        return;

    // Filled after PrepareUpdate, which sets the counts and rebuilds the grid contents these
    // fields refer to.
    s_Context = {m_AvoidanceParams, m_Grid, m_Filters, m_Agents, m_Obstacles, m_ActiveAgents, m_ActiveObstacles,
                 m_ActiveAgentCount, m_ActiveObstacleCount, m_Snapshot};
    s_DeltaTime = deltaTime;

    JobScheduler* scheduler = GetJobScheduler();
    const int workers = scheduler ? scheduler->GetWorkerCount() : 0;
    int slices = 1;
    if (!m_ForceSingleSlice && workers > 0 && m_ActiveAgentCount >= kMinAgentsPerJob)
    {
        // Several slices per worker even out uneven work: 3 workers give 16, lowered to
        // kMaxJobSlices and to one per kMinAgentsPerJob agents. The condition above ensures that
        // last limit is at least 1.
        slices = workers * 4 + 4;
        slices = slices < kMaxJobSlices ? slices : kMaxJobSlices;
        const int byAgents = m_ActiveAgentCount / kMinAgentsPerJob;
        slices = slices < byAgents ? slices : byAgents;
    }
    int taken = 0;
    for (int k = 0; k < slices; ++k)
    {
        // Dividing what remains by the slices left spreads the rounding: 10 agents in 4 slices
        // give 2, 2, 3 and 3, and the last slice always takes the rest.
        const int count = (m_ActiveAgentCount - taken) / (slices - k);
        s_Slices[k] = {m_Agents, m_Traversals, m_ActiveAgents + taken, count};
        taken += count;
    }
    s_SliceCount = slices;

    // Runs a phase over all slices and returns when the last is done, so phases never overlap.
    // With a single slice, or when no job group can be had, the slices run one after another on
    // the calling thread with the same outcome.
    auto runPhase = [&](JobFunction phase) {
        if (slices == 1 || scheduler == nullptr)
        {
            for (int k = 0; k < slices; ++k)
                phase(reinterpret_cast<void*>(intptr_t(k)));
            return;
        }
        const JobGroupID group = scheduler->CreateGroup(slices);
        if (group < 0)
        {
            for (int k = 0; k < slices; ++k)
                phase(reinterpret_cast<void*>(intptr_t(k)));
            return;
        }
        for (int k = 0; k < slices; ++k)
            scheduler->AddJob(group, phase, reinterpret_cast<void*>(intptr_t(k)));
        scheduler->WaitGroup(group);
    };

    runPhase(NeighboursAndBoundaries);
    TriggerOffMeshLinks();
    Snapshot();
    runPhase(Steering);
    Snapshot();
    runPhase(AvoidanceAndIntegration);
    ResolveCollisions();
    MoveOffMesh(deltaTime);
    runPhase(CorridorFollowing);
}
