#pragma once
// What scripts ask of the device through the shell besides input: full-screen movies and the remote
// notifications the shell keeps. The shell installs its calls; without them there is no movie, no
// notification, no token and no error.

#include <cstddef>
#include <cstdint>

typedef struct _MonoObject MonoObject;

// A copy of one kept notification, owned by whoever asked for it; the shell knows its contents.
struct RemoteNotificationCopy;

struct DeviceShellCalls
{
    // The colour as bytes r, g, b, a. A path containing "://" plays as a URL, else from the raw data.
    bool (*launchFullScreenMovie)(const char* path, const uint8_t color[4], int controlMode, int scalingMode) = nullptr;

    int (*remoteNotificationCount)() = nullptr;
    // Null outside 0 .. count - 1.
    RemoteNotificationCopy* (*copyRemoteNotification)(int index) = nullptr;
    void (*destroyRemoteNotification)(RemoteNotificationCopy* copy) = nullptr;
    // Null when absent.
    const char* (*alertBody)(const RemoteNotificationCopy& copy) = nullptr;
    int (*badgeNumber)(const RemoteNotificationCopy& copy) = nullptr;
    const char* (*soundName)(const RemoteNotificationCopy& copy) = nullptr;
    // A new managed dictionary of the current domain.
    MonoObject* (*userInfo)(const RemoteNotificationCopy& copy) = nullptr;
    void (*clearRemoteNotifications)() = nullptr;
    // Both clear the kept token and error first.
    void (*registerForRemoteNotifications)(int types) = nullptr;
    void (*unregisterForRemoteNotifications)() = nullptr;
    // Null without a token.
    const uint8_t* (*deviceToken)(size_t& length) = nullptr;
    // Null without an error.
    const char* (*registrationError)() = nullptr;
};

void SetDeviceShellCalls(const DeviceShellCalls& calls);
const DeviceShellCalls& GetDeviceShellCalls();
