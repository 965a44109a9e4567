#include "Classes/RunLoop.h"

#include "Kits/AVFoundation/AVFoundation.h"
#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/Foundation/URLConnection.h"

#include <algorithm>

namespace Nerra
{
    void CADisplayLink::refresh()
    {
        if (++m_Refreshes < m_Interval)
            return;
        m_Refreshes = 0;
        ++m_FireCount;
        // The movies the player clock took past their ends by the last frame say so before this one.
        Kit::CheckMediaEnds();
        if (m_Target)
            m_Target();
    }

    NSRunLoop& NSRunLoop::currentRunLoop()
    {
        static NSRunLoop loop;
        return loop;
    }

    void NSRunLoop::performAfterDelay(std::function<void()> call) { m_Pending.push_back(std::move(call)); }

    void NSRunLoop::addDisplayLink(CADisplayLink* link)
    {
        if (link && std::find(m_Links.begin(), m_Links.end(), link) == m_Links.end())
            m_Links.push_back(link);
    }

    void NSRunLoop::removeDisplayLink(CADisplayLink* link)
    {
        m_Links.erase(std::remove(m_Links.begin(), m_Links.end(), link), m_Links.end());
    }

    void NSRunLoop::runOnce()
    {
        // URL connections deliver their callbacks here, between frames.
        Kit::PumpURLConnections();
        // Then what other threads queued on the main dispatch queue (camera frames without a CPU copy, the
        // releases of web requests).
        Kit::PumpMainDispatchQueue();
        // A link added by one of this turn's calls waits for the next refresh. The turn's lists keep their
        // storage for the next turn (a turn run inside a call makes lists of its own).
        std::vector<CADisplayLink*> links;
        links.swap(m_RefreshingLinks);
        links.assign(m_Links.begin(), m_Links.end());
        std::vector<std::function<void()>> due;
        due.swap(m_Running);
        due.swap(m_Pending);
        for (auto& call : due)
            call();
        for (CADisplayLink* link : links)
            if (std::find(m_Links.begin(), m_Links.end(), link) != m_Links.end())
                link->refresh();
        due.clear();
        links.clear();
        m_RefreshingLinks.swap(links);
        m_Running.swap(due);
    }

    void NSRunLoop::reset()
    {
        m_Pending.clear();
        m_Links.clear();
    }
}
