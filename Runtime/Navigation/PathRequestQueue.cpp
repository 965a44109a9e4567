/*
 * Runs path searches in slices across updates. Request copies its arguments into a free slot of a
 * fixed array, Update walks the slots with a running head and moves their searches along, and
 * GetPathResult copies the polygons out and frees the slot. A handle of 0 marks a free slot, and a
 * status of 0 in a taken slot marks a search not started yet. The slots share one mesh query,
 * which holds the state of a single sliced search, so a search must end before the next slot's
 * begins.
 */
#include "Runtime/Navigation/PathRequestQueue.h"

#include <cstring>

PathRequestQueue::PathRequestQueue()
    : m_NextHandle(1), m_PathCapacity(0), m_QueueHead(0), m_Query(nullptr)
{
    // Null paths matter here: Purge passes them to dtFree, and Init calls Purge before it has
    // allocated any.
    for (PathRequest& request : m_Queue)
    {
        request.handle = 0;
        request.path = nullptr;
        request.pathCount = 0;
        request.status = 0;
        request.keepAlive = 0;
        request.changeCounter = 0;
        request.startRef = request.endRef = 0;
    }
}

PathRequestQueue::~PathRequestQueue()
{
    Purge();
}

// m_NextHandle is left alone, so handles given out before a purge do not come back with the first
// requests after it.
void PathRequestQueue::Purge()
{
    dtFreeNavMeshQuery(m_Query);
    m_Query = nullptr;
    for (PathRequest& request : m_Queue)
    {
        dtFree(request.path);
        request.path = nullptr;
        request.handle = 0;
        request.status = 0;
        request.pathCount = 0;
    }
    m_PathCapacity = 0;
}

bool PathRequestQueue::Init(int pathCapacity, int searchNodes, const dtNavMesh* mesh)
{
    // Starting from a purged state lets Init be called again. The allocation failures below purge
    // too, so a half-allocated set of paths is not kept.
    Purge();
    if (pathCapacity <= 0 || searchNodes <= 0 || mesh == nullptr)
        return false;
    m_Query = dtAllocNavMeshQuery();
    if (m_Query == nullptr || dtStatusFailed(m_Query->init(mesh, searchNodes)))
    {
        Purge();
        return false;
    }
    for (PathRequest& request : m_Queue)
    {
        request.path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * size_t(pathCapacity)));
        if (request.path == nullptr)
        {
            Purge();
            return false;
        }
    }
    m_PathCapacity = pathCapacity;
    m_QueueHead = 0;
    return true;
}

int PathRequestQueue::Request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                              const dtQueryFilter& filter)
{
    if (m_Query == nullptr || startPos == nullptr || endPos == nullptr)
        return 0;
    for (PathRequest& request : m_Queue)
    {
        if (request.handle != 0)
            continue;
        request.handle = m_NextHandle;
        // Unsigned arithmetic: the numbering wraps without overflow and skips 0.
        uint32_t next = uint32_t(m_NextHandle) + 1u;
        if (next == 0)
            next = 1;
        m_NextHandle = int(next);
        // The slot holds copies because the search runs in later Update calls, when the caller's
        // arguments may be gone.
        std::memcpy(request.startPos, startPos, sizeof(request.startPos));
        std::memcpy(request.endPos, endPos, sizeof(request.endPos));
        request.startRef = startRef;
        request.endRef = endRef;
        request.filter = filter;
        request.status = 0;
        request.pathCount = 0;
        request.keepAlive = 0;
        request.changeCounter = 0;
        return request.handle;
    }
    return 0;
}

void PathRequestQueue::Update(int iterationBudget)
{
    if (m_Query == nullptr)
        return;
    int budget = iterationBudget;
    for (int turn = 0; turn < kMaxQueue; ++turn)
    {
        PathRequest& request = m_Queue[uint32_t(m_QueueHead) % kMaxQueue];
        if (request.handle == 0)
        {
            AdvanceHead();
            continue;
        }
        if (dtStatusSucceed(request.status) || dtStatusFailed(request.status))
        {
            // A finished result waits for pickup: visits one and two leave it, the third raises
            // keepAlive to 3 and frees the slot. Eight turns over eight slots visit a slot at most
            // once per Update.
            if (++request.keepAlive > 2)
            {
                request.handle = 0;
                request.status = 0;
            }
            AdvanceHead();
            continue;
        }
        // One turn starts, iterates and finalises in sequence, as far as the budget goes.
        if (request.status == 0)
        {
            request.status = m_Query->initSlicedFindPath(request.startRef, request.endRef, request.startPos,
                                                         request.endPos, &request.filter);
            const dtNavMesh* mesh = m_Query->getAttachedNavMesh();
            request.changeCounter = mesh ? mesh->getChangeCounter() : 0;
        }
        if (dtStatusInProgress(request.status))
        {
            int done = 0;
            // A search still in progress after this has used up the budget, so Update returns
            // below without moving the head. The next call resumes the same slot, and the shared
            // query is not restarted for another one in between.
            request.status = m_Query->updateSlicedFindPath(budget, &done);
            budget -= done;
        }
        if (dtStatusSucceed(request.status))
            request.status = m_Query->finalizeSlicedFindPath(request.path, &request.pathCount, m_PathCapacity);
        if (budget <= 0)
            return;
        AdvanceHead();
    }
}

void PathRequestQueue::AdvanceHead()
{
    // Counts up for ever; unsigned arithmetic wraps it without overflow (8 divides 2^32).
    m_QueueHead = int(uint32_t(m_QueueHead) + 1u);
}

PathRequestQueue::PathRequest* PathRequestQueue::FindRequest(int handle)
{
    // Free slots hold handle 0, so searching for 0 would return one of them.
    if (handle == 0)
        return nullptr;
    for (PathRequest& request : m_Queue)
        if (request.handle == handle)
            return &request;
    return nullptr;
}

const PathRequestQueue::PathRequest* PathRequestQueue::FindRequest(int handle) const
{
    return const_cast<PathRequestQueue*>(this)->FindRequest(handle);
}

dtStatus PathRequestQueue::GetRequestStatus(int handle) const
{
    const PathRequest* request = FindRequest(handle);
    if (request == nullptr)
        return DT_FAILURE;
    // A queued search that has not started yet is in progress too.
    return request->status == 0 ? DT_IN_PROGRESS : request->status;
}

dtStatus PathRequestQueue::GetPathResult(int handle, dtPolyRef* path, int* pathCount, uint32_t* changeCounter,
                                         int capacity)
{
    PathRequest* request = FindRequest(handle);
    if (request == nullptr)
        return DT_FAILURE;
    request->handle = 0;
    request->status = 0;
    // With 10 polygons found and room for 4, the first 4 are copied; a null path gives a count of
    // 0.
    int count = request->pathCount < capacity ? request->pathCount : capacity;
    if (count < 0 || path == nullptr)
        count = 0;
    if (count > 0)
        std::memcpy(path, request->path, sizeof(dtPolyRef) * size_t(count));
    if (pathCount)
        *pathCount = count;
    if (changeCounter)
        *changeCounter = request->changeCounter;
    return DT_SUCCESS;
}

void PathRequestQueue::MarkStale(int handle)
{
    PathRequest* request = FindRequest(handle);
    // A queued search needs no mark: its status is 0, and Update records the change counter when
    // it starts.
    if (request != nullptr && dtStatusInProgress(request->status))
        request->changeCounter = 0;
}
