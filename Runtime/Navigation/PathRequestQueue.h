#pragma once
// Path searches spread over frames: up to 8 queued requests advanced round-robin by sliced A* within an
// iteration budget per update, their results collected by handle.

#include <cstdint>

#include "Runtime/Navigation/Detour/DetourNavMeshQuery.h"

class PathRequestQueue
{
public:
    static const int kMaxQueue = 8;

    PathRequestQueue();
    ~PathRequestQueue();
    PathRequestQueue(const PathRequestQueue&) = delete;
    PathRequestQueue& operator=(const PathRequestQueue&) = delete;

    // Makes the search query on the mesh with the node count and each slot's path; every slot free.
    bool Init(int pathCapacity, int searchNodes, const dtNavMesh* mesh);
    // Frees the query and the paths.
    void Purge();

    // A handle for the search, 0 when all slots are busy or the queue has no query.
    int Request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                const dtQueryFilter& filter);
    // Serves at most 8 slot turns, spending at most the budget's A* iterations; a slot that spends the last of
    // the budget is served first next time.
    void Update(int iterationBudget);
    // The search's status: in progress (also while queued), success (possibly partial) or failure; failure for
    // a handle no slot holds.
    dtStatus GetRequestStatus(int handle) const;
    // Copies at most capacity polygons of the result with the mesh's change counter at the search's start
    // (0 when marked stale) and frees the slot; failure for an unknown handle.
    dtStatus GetPathResult(int handle, dtPolyRef* path, int* pathCount, uint32_t* changeCounter, int capacity);
    // A search still in progress reports its result stale.
    void MarkStale(int handle);

    dtNavMeshQuery* GetQuery() { return m_Query; }
    int GetPathCapacity() const { return m_PathCapacity; }

private:
    friend struct PathRequestQueueTestAccess;

    struct PathRequest
    {
        int handle;
        float startPos[3];
        float endPos[3];
        dtPolyRef startRef;
        dtPolyRef endRef;
        dtPolyRef* path;
        int pathCount;
        dtStatus status;
        int keepAlive;
        uint32_t changeCounter;
        dtQueryFilter filter;
    };

    void AdvanceHead();
    PathRequest* FindRequest(int handle);
    const PathRequest* FindRequest(int handle) const;

    PathRequest m_Queue[kMaxQueue];
    int m_NextHandle;
    int m_PathCapacity;
    int m_QueueHead;
    dtNavMeshQuery* m_Query;
};
