#pragma once
// Calls handed to the main thread from any thread. The main run loop runs them on its next turn, after
// the URL connections' callbacks, so a call never runs beside the connection pump.

#include <cstddef>
#include <functional>

namespace Kit
{
    // Safe on any thread; the call runs on the main thread's next run-loop turn.
    void PerformOnMainThread(std::function<void()> call);
    // Main thread: runs the calls posted before this began; answers how many ran.
    size_t RunMainThreadCalls();
    size_t PendingMainThreadCalls();
}
