#include "Classes/RunLoop.h"

namespace Nerra
{
    NSRunLoop& NSRunLoop::currentRunLoop()
    {
        static NSRunLoop loop;
        return loop;
    }

    void NSRunLoop::performAfterDelay(std::function<void()> call) { m_Pending.push_back(std::move(call)); }

    void NSRunLoop::runOnce()
    {
        std::vector<std::function<void()>> calls;
        calls.swap(m_Pending);
        for (auto& call : calls)
            call();
    }

    void NSRunLoop::reset() { m_Pending.clear(); }
}
