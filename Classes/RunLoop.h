#pragma once
// The main thread's run loop: calls scheduled for its next turn and the display links that pace frames
// at the screen's refresh of 60 Hz.

#include <functional>
#include <vector>

namespace Nerra
{
    class CADisplayLink
    {
    public:
        explicit CADisplayLink(std::function<void()> target) : m_Target(std::move(target)) {}
        void setFrameInterval(int interval) { m_Interval = interval < 1 ? 1 : interval; }
        int frameInterval() const { return m_Interval; }
        // One screen refresh: the target runs on every frameInterval-th.
        void refresh();
        int fireCount() const { return m_FireCount; }

    private:
        std::function<void()> m_Target;
        int m_Interval = 1;
        int m_Refreshes = 0;
        int m_FireCount = 0;
    };

    class NSRunLoop
    {
    public:
        static NSRunLoop& currentRunLoop();
        // Runs on the next turn, not in the current one.
        void performAfterDelay(std::function<void()> call);
        void addDisplayLink(CADisplayLink* link);
        void removeDisplayLink(CADisplayLink* link);
        // One turn: the URL connections' callbacks, the blocks other threads queued on the main dispatch queue,
        // the calls scheduled before it began, then one screen refresh.
        void runOnce();
        size_t pendingCount() const { return m_Pending.size(); }
        void reset();

    private:
        std::vector<std::function<void()>> m_Pending;
        std::vector<CADisplayLink*> m_Links;
        // Spare storage of the turn's copies.
        std::vector<std::function<void()>> m_Running;
        std::vector<CADisplayLink*> m_RefreshingLinks;
    };
}
