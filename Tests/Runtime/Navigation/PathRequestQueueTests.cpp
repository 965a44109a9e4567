/*
 * Puts small baked meshes behind a PathRequestQueue and follows requests through their life. A
 * request gives a handle, Update advances searches under a budget, the status becomes final, and
 * GetPathResult copies the polygons out and frees the slot. Fixture owns the mesh and the queue,
 * while PathRequestQueueTestAccess reaches the handle counter, slot statuses and head index
 * directly. Order matters throughout: a result has to be collected before later updates drop it,
 * and a stale mark counts only while its search is in progress.
 */
#include "Runtime/Navigation/PathRequestQueue.h"
#include "Tests/Runtime/Navigation/Detour/BakedMesh.h"

#include <gtest/gtest.h>

#include <vector>

using NerraTest::BakedMesh;

struct PathRequestQueueTestAccess
{
    // The next accepted request returns this handle, so the wrap test can start beside the integer
    // limit instead of making billions of requests.
    static void SetNextHandle(PathRequestQueue& queue, int handle) { queue.m_NextHandle = handle; }
    // The slot index is not checked. A raw status of 0 is how the long search test recognises a
    // slot whose search has not begun.
    static dtStatus RawStatus(const PathRequestQueue& queue, int slot) { return queue.m_Queue[slot].status; }
    static int Head(const PathRequestQueue& queue) { return queue.m_QueueHead; }
};

namespace
{
    // Three 10 x 10 squares side by side, sharing whole edges at x = 10 and x = 20. A path from x
    // = 5 to x = 25 therefore has exactly three polygons.
    const char* const kRow =
        "grid 0 0 0 40 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
        "poly 0  10 0 0  10 0 10  20 0 10  20 0 0\n"
        "poly 0  20 0 0  20 0 10  30 0 10  30 0 0\n";

    // The mesh is declared before the queue, so it exists when Init receives it and is destroyed
    // after the queue.
    struct Fixture
    {
        explicit Fixture(const NavMeshBaker::Description& description) : baked(description)
        {
            // EXPECT, because the ASSERT macros return from the function and cannot be used in a
            // constructor.
            EXPECT_TRUE(queue.Init(256, 4096, baked.mesh));
        }
        explicit Fixture(const char* text) : baked(text) { EXPECT_TRUE(queue.Init(256, 4096, baked.mesh)); }

        // Looks up the polygon under both points at height 0 and passes polygons and points on.
        // The result is the queue's handle, or 0 when it refuses the request.
        int Request(float x0, float z0, float x1, float z1)
        {
            const float a[3] = {x0, 0, z0}, b[3] = {x1, 0, z1};
            return queue.Request(baked.PolyAt(x0, 0, z0), baked.PolyAt(x1, 0, z1), a, b, baked.filter);
        }

        BakedMesh baked;
        PathRequestQueue queue;
    };

    // Failure counts as finished too, so a loop waiting on this ends when a search fails or its
    // handle is unknown.
    bool Finished(dtStatus status) { return dtStatusSucceed(status) || dtStatusFailed(status); }
}

TEST(PathRequestQueue, AShortSearchStartsIteratesAndFinishesInOneUpdate)
{
    Fixture f(kRow);
    const int handle = f.Request(5, 5, 25, 5);
    ASSERT_EQ(handle, 1);
    const dtStatus queued = f.queue.GetRequestStatus(handle);
    EXPECT_TRUE(dtStatusInProgress(queued));
    EXPECT_FALSE(dtStatusSucceed(queued) || dtStatusFailed(queued));
    f.queue.Update(100);
    EXPECT_EQ(f.queue.GetRequestStatus(handle), DT_SUCCESS);
    dtPolyRef path[8];
    int count = 0;
    uint32_t counter = 0;
    EXPECT_EQ(f.queue.GetPathResult(handle, path, &count, &counter, 8), DT_SUCCESS);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(path[0], f.baked.PolyAt(5, 0, 5));
    EXPECT_EQ(path[2], f.baked.PolyAt(25, 0, 5));
    // The counter ties the result to the mesh's state; comparing it with the mesh's current
    // counter shows whether the mesh has changed since.
    EXPECT_EQ(counter, f.baked.mesh->getChangeCounter());
    // Collecting frees the slot: the handle is unknown now.
    EXPECT_TRUE(dtStatusFailed(f.queue.GetRequestStatus(handle)));
    EXPECT_TRUE(dtStatusFailed(f.queue.GetPathResult(handle, path, &count, &counter, 8)));
    // A capacity below the path's length copies what fits.
    const int again = f.Request(5, 5, 25, 5);
    f.queue.Update(100);
    EXPECT_EQ(f.queue.GetPathResult(again, path, &count, &counter, 2), DT_SUCCESS);
    EXPECT_EQ(count, 2);
}

TEST(PathRequestQueue, ALongSearchRunsOverSeveralUpdatesAndIsServedFirstUntilDone)
{
    Fixture f(NerraTest::ThreeTileMaze());
    const int longSearch = f.Request(1.5f, 0.5f, 28.5f, 0.5f);
    const int shortSearch = f.Request(2.5f, 2.5f, 4.5f, 2.5f);
    ASSERT_NE(longSearch, 0);
    ASSERT_NE(shortSearch, 0);
    int updates = 0;
    // The limit of 100 updates keeps a search that never ends from hanging the test; the status
    // check after the loop then fails.
    while (!Finished(f.queue.GetRequestStatus(longSearch)) && updates < 100)
    {
        // Until the long search is done the second slot is not even started.
        EXPECT_EQ(PathRequestQueueTestAccess::RawStatus(f.queue, 1), 0u);
        // The head stays on the slot being searched. It is taken modulo 8, the number of slots.
        EXPECT_EQ(PathRequestQueueTestAccess::Head(f.queue) % 8, 0);
        f.queue.Update(100);
        ++updates;
    }
    EXPECT_GT(updates, 1);
    EXPECT_EQ(f.queue.GetRequestStatus(longSearch), DT_SUCCESS);
    dtPolyRef path[256];
    int count = 0;
    uint32_t counter = 0;
    EXPECT_EQ(f.queue.GetPathResult(longSearch, path, &count, &counter, 256), DT_SUCCESS);
    EXPECT_GE(count, 44);
    // Ending in the goal's polygon shows that the path is whole and not cut short.
    EXPECT_EQ(path[count - 1], f.baked.PolyAt(28.5f, 0, 0.5f));
    // The short search ran with what the long one left of its last budget, or runs in the next update.
    if (!Finished(f.queue.GetRequestStatus(shortSearch)))
        f.queue.Update(100);
    EXPECT_EQ(f.queue.GetRequestStatus(shortSearch), DT_SUCCESS);
}

TEST(PathRequestQueue, NineRequestsUncollectedResultsAndStaleMarks)
{
    Fixture f(kRow);
    std::vector<int> handles;
    for (int i = 0; i < 8; ++i)
        handles.push_back(f.Request(5, 5, 25, 5));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(handles[i], i + 1);
    // All eight slots are taken, so the ninth request is refused with 0.
    EXPECT_EQ(f.Request(5, 5, 25, 5), 0);

    // Stale only while in progress: slot 1 is marked before it starts (no effect), none finishes stale.
    f.queue.MarkStale(handles[1]);
    // A budget large enough for all eight searches in a single update.
    f.queue.Update(100000);
    for (int h : handles)
        EXPECT_EQ(f.queue.GetRequestStatus(h), DT_SUCCESS);
    f.queue.MarkStale(handles[0]);
    dtPolyRef path[8];
    int count = 0;
    uint32_t counter = 0;
    EXPECT_EQ(f.queue.GetPathResult(handles[0], path, &count, &counter, 8), DT_SUCCESS);
    // 1 is the mesh's own change counter. A mark set after the search finished leaves it alone,
    // where a stale result would give 0.
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(f.queue.GetPathResult(handles[1], path, &count, &counter, 8), DT_SUCCESS);
    EXPECT_EQ(counter, 1u);

    // Uncollected results live through three more updates and are gone after the third.
    for (int update = 1; update <= 3; ++update)
    {
        // The update that finished the search does not count: the result survives updates 1 and 2
        // and is dropped by update 3.
        f.queue.Update(100);
        const dtStatus status = f.queue.GetRequestStatus(handles[2]);
        if (update < 3)
            EXPECT_EQ(status, DT_SUCCESS) << update;
        else
            EXPECT_TRUE(dtStatusFailed(status)) << update;
    }
    EXPECT_TRUE(dtStatusFailed(f.queue.GetPathResult(handles[2], path, &count, &counter, 8)));

    // A search marked while in progress reports counter 0.
    Fixture maze(NerraTest::ThreeTileMaze());
    const int h = maze.Request(1.5f, 0.5f, 28.5f, 0.5f);
    // Ten iterations are too few for the maze, which leaves the search in progress for the mark to
    // take effect.
    maze.queue.Update(10);
    ASSERT_TRUE(dtStatusInProgress(maze.queue.GetRequestStatus(h)));
    maze.queue.MarkStale(h);
    maze.queue.Update(100000);
    ASSERT_EQ(maze.queue.GetRequestStatus(h), DT_SUCCESS);
    EXPECT_EQ(maze.queue.GetPathResult(h, path, &count, &counter, 8), DT_SUCCESS);
    EXPECT_EQ(counter, 0u);
}

TEST(PathRequestQueue, FailedSearchesAndFilterCopies)
{
    Fixture f(kRow);
    const float a[3] = {5, 0, 5}, b[3] = {25, 0, 5};
    const dtPolyRef start = f.baked.PolyAt(5, 0, 5), end = f.baked.PolyAt(25, 0, 5);
    const int invalid = f.queue.Request(start, 0, a, b, f.baked.filter);
    dtQueryFilter blocking;
    // A polygon passes the filter only if it shares a flag bit with the include flags, so 0 blocks
    // every polygon.
    blocking.setIncludeFlags(0);
    const int filtered = f.queue.Request(start, end, a, b, blocking);
    // The queue keeps its own copy: changing the caller's filter after the request changes nothing.
    dtQueryFilter changing;
    const int copied = f.queue.Request(start, end, a, b, changing);
    // Must come before Update: a queue that only pointed at the caller's filter would now search
    // with flags 0 and fail.
    changing.setIncludeFlags(0);
    f.queue.Update(100);
    EXPECT_TRUE(dtStatusFailed(f.queue.GetRequestStatus(invalid)));
    EXPECT_FALSE(dtStatusSucceed(f.queue.GetRequestStatus(invalid)));
    EXPECT_TRUE(dtStatusFailed(f.queue.GetRequestStatus(filtered)));
    EXPECT_EQ(f.queue.GetRequestStatus(copied), DT_SUCCESS);
    EXPECT_TRUE(dtStatusFailed(f.queue.GetRequestStatus(12345)));
    EXPECT_TRUE(dtStatusFailed(f.queue.GetRequestStatus(0)));

    // Without Init the queue hands out nothing.
    PathRequestQueue bare;
    EXPECT_EQ(bare.Request(start, end, a, b, f.baked.filter), 0);
    bare.Update(100);
    EXPECT_FALSE(bare.Init(256, 4096, nullptr));
}

TEST(PathRequestQueue, HandlesWrapWithoutEverGivingZero)
{
    Fixture f(kRow);
    // After 2147483647 the handle goes on at the smallest int, written as a subtraction because
    // 2147483648 does not fit an int. Counting up from -2 gives -2, -1, 1, 2: zero is skipped,
    // since it means a refused request.
    struct Case
    {
        int first;
        std::vector<int> expected;
    } cases[] = {
        {2147483646, {2147483646, 2147483647, -2147483647 - 1, -2147483647}},
        {-2, {-2, -1, 1, 2}},
        {-1, {-1, 1, 2, 3}},
    };
    for (const Case& k : cases)
    {
        PathRequestQueueTestAccess::SetNextHandle(f.queue, k.first);
        for (int expected : k.expected)
        {
            const int handle = f.Request(5, 5, 25, 5);
            EXPECT_EQ(handle, expected);
            dtPolyRef path[4];
            int count = 0;
            uint32_t counter = 0;
            // Collected without any Update, so DT_SUCCESS here does not prove that a search ran;
            // callers need the status for that. Collecting also frees the slot, which lets twelve
            // requests pass through eight slots.
            EXPECT_EQ(f.queue.GetPathResult(handle, path, &count, &counter, 4), DT_SUCCESS);
        }
    }
}
