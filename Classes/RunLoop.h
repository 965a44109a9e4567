#pragma once
// The main thread's run loop: calls scheduled for its next turn.

#include <cstddef>
#include <functional>
#include <vector>

namespace Nerra
{
    class NSRunLoop
    {
    public:
        static NSRunLoop& currentRunLoop();
        // Runs on the next turn, not in the current one.
        void performAfterDelay(std::function<void()> call);
        // One turn: the calls scheduled before it began.
        void runOnce();
        size_t pendingCount() const { return m_Pending.size(); }
        void reset();

    private:
        std::vector<std::function<void()>> m_Pending;
    };
}
