#pragma once
// The default notification center: named notifications with a sender and user information, posted
// synchronously to the observers of that name in the order they were added.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Nerra
{
    struct Notification
    {
        std::string name;
        const void* object = nullptr;                   // the sender
        std::map<std::string, std::string> userInfo;    // string values by key
        const void* payload = nullptr;                  // a non-string user-info object, when there is one
    };

    class NotificationCenter
    {
    public:
        typedef std::function<void(const Notification&)> Handler;

        static NotificationCenter& defaultCenter();

        // Answers a token for removeObserver. An empty name observes every notification.
        int addObserver(const std::string& name, Handler handler, const void* owner = nullptr);
        void removeObserver(int token);
        void removeObserversOwnedBy(const void* owner);
        void post(const Notification& notification);
        void post(const std::string& name, const void* object);
        int observerCount(const std::string& name) const;

    private:
        struct Observer
        {
            int token;
            std::string name;
            Handler handler;
            const void* owner;
        };
        std::vector<Observer> m_Observers;
        int m_NextToken = 1;
    };

    extern const char* const UIScreenDidConnectNotification;
    extern const char* const UIScreenDidDisconnectNotification;
    extern const char* const UIApplicationDidFinishLaunchingNotification;
    extern const char* const UIApplicationDidBecomeActiveNotification;
    extern const char* const UIApplicationWillResignActiveNotification;
    extern const char* const UIApplicationDidEnterBackgroundNotification;
    extern const char* const UIApplicationWillEnterForegroundNotification;
    extern const char* const UIApplicationWillTerminateNotification;
}
