/*
 * Holds the process's one list of observers and delivers notifications to it synchronously, on the
 * thread that posts. Adding appends an entry under a fresh token, posting picks entries by name
 * and calls them in that order, and both removal calls edit the same list. An exception thrown by
 * a handler leaves the post at once, so the observers after it are not called.
 */
#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/Nerra/ShellAssert.h"

#include <algorithm>

namespace Nerra
{
    const char* const UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
    const char* const UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";
    const char* const UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
    const char* const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    const char* const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    const char* const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    const char* const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
    const char* const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

    // Throws rather than returns, so code after a ShellAssert can rely on its condition.
    void HandleShellAssertionFailure(const char* description)
    {
        throw ShellAssertionFailure(description);
    }

    NotificationCenter& NotificationCenter::defaultCenter()
    {
        // Built on the first call, so static initialisers elsewhere can use it too.
        static NotificationCenter center;
        return center;
    }

    int NotificationCenter::addObserver(const std::string& name, Handler handler, const void* owner)
    {
        // Tokens count up from 1 and are not handed out again after a removal, so an old token
        // cannot remove a later observer.
        const int token = m_NextToken++;
        m_Observers.push_back(Observer{token, name, std::move(handler), owner});
        return token;
    }

    void NotificationCenter::removeObserver(int token)
    {
        m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                         [token](const Observer& o) { return o.token == token; }),
                          m_Observers.end());
    }

    void NotificationCenter::removeObserversOwnedBy(const void* owner)
    {
        // Null is addObserver's default owner: without this return, a null argument would remove
        // every observer added without an owner.
        if (owner == nullptr)
            return;
        m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                         [owner](const Observer& o) { return o.owner == owner; }),
                          m_Observers.end());
    }

    void NotificationCenter::post(const Notification& notification)
    {
        // Handlers may add or remove observers: deliver to a snapshot of the tokens.
        std::vector<int> tokens;
        for (const Observer& o : m_Observers)
            if (o.name.empty() || o.name == notification.name)
                tokens.push_back(o.token);
        for (int token : tokens)
        {
            // Looked up again because an earlier handler may have removed it. With tokens 1, 2, 3,
            // if 1 removes 2 and adds 4, then 3 still runs and 4 waits for the next post.
            auto found = std::find_if(m_Observers.begin(), m_Observers.end(),
                                      [token](const Observer& o) { return o.token == token; });
            if (found != m_Observers.end())
            {
                // Called through a copy: a handler that removes itself or adds observers would
                // otherwise destroy or move the function while it runs.
                Handler handler = found->handler;
                handler(notification);
            }
        }
    }

    void NotificationCenter::post(const std::string& name, const void* object)
    {
        Notification n;
        n.name = name;
        n.object = object;
        post(n);
    }

    int NotificationCenter::observerCount(const std::string& name) const
    {
        // Compares names exactly, so observers with an empty name are not counted for a named
        // notification, though they receive it.
        return static_cast<int>(std::count_if(m_Observers.begin(), m_Observers.end(),
                                              [&name](const Observer& o) { return o.name == name; }));
    }
}
