/*
 * Tests what one turn of the run loop does: it delivers waiting URL connection callbacks, fires
 * display links and runs delayed calls. The first test loads a local file through a connection and
 * a recording delegate. The second lets a display link and a call that schedules itself again run
 * until the loop is steady, and then counts allocations.
 */
#include "Classes/RunLoop.h"
#include "Kits/Foundation/URLConnection.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace
{
    class CountingDelegate : public Kit::NSURLConnectionDelegate
    {
    public:
        std::string data;
        bool finished = false;
        void didReceiveResponse(Kit::NSURLConnection&, const Kit::NSURLResponse&) override {}
        void didReceiveData(Kit::NSURLConnection&, const uint8_t* bytes, size_t length) override
        {
            // Appending keeps the text right if the body arrives in several pieces.
            data.append(reinterpret_cast<const char*>(bytes), length);
        }
        void didFailWithError(Kit::NSURLConnection&, const std::string&) override {}
        void didFinishLoading(Kit::NSURLConnection&) override { finished = true; }
        void didSendBodyData(Kit::NSURLConnection&, int64_t, int64_t, int64_t) override {}
        void didReceiveAuthenticationChallenge(Kit::NSURLConnection&, Kit::NSURLAuthenticationChallenge&) override {}
    };
}

TEST(NSRunLoop, TurnDeliversTheUrlConnectionsCallbacks)
{
    NerraTest::TemporaryFolder folder;
    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before the connection reads it.
    std::ofstream(folder.Join("file")) << "run loop";
    CountingDelegate delegate;
    Kit::NSURLRequest request;
    request.URL = Kit::NSURL::URLWithString("file://" + folder.Join("file"));
    Kit::NSURLConnectionRef connection = Kit::NSURLConnection::connectionWithRequest(request, &delegate);
    EXPECT_FALSE(delegate.finished);
    Nerra::NSRunLoop::currentRunLoop().runOnce();
    EXPECT_TRUE(delegate.finished);
    EXPECT_EQ("run loop", delegate.data);
}

// A steady turn (a display link refreshed, a call scheduled again by the one before) reuses the lists of the
// turn before: the frames' run loop allocates nothing.
TEST(NSRunLoop, SteadyTurnsAllocateNothing)
{
    Nerra::NSRunLoop& loop = Nerra::NSRunLoop::currentRunLoop();
    int fired = 0, called = 0;
    Nerra::CADisplayLink link([&] { ++fired; });
    loop.addDisplayLink(&link);
    // Declared before it is assigned so that the lambda can capture it by reference and schedule
    // itself again.
    std::function<void()> again;
    again = [&] {
        ++called;
        loop.performAfterDelay([&] { again(); });
    };
    loop.performAfterDelay([&] { again(); });
    // The first turns may allocate while the loop's lists grow, so they run before the counting
    // starts.
    for (int turn = 0; turn < 3; ++turn)
        loop.runOnce();
    size_t requests = 0;
    {
        AllocatorTest::RecordingAllocator recording(GetMemoryManager().GetAllocator(kMemNewDelete), SIZE_MAX);
        AllocatorTest::LabelRoute route({ kMemNewDelete, kMemDefault }, &recording);
        const size_t before = recording.Requests();
        for (int turn = 0; turn < 10; ++turn)
            loop.runOnce();
        requests = recording.Requests() - before;
    }
    loop.removeDisplayLink(&link);
    loop.runOnce();
    // Drops the call that is still scheduled, since it refers to locals of this test.
    loop.reset();
    // The link fired in 3 + 10 turns. The delayed call also ran in the turn after the link was
    // removed, which makes 14.
    EXPECT_EQ(fired, 13);
    EXPECT_EQ(called, 14);
    EXPECT_EQ(requests, 0u);
}
