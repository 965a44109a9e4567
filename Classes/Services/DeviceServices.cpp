/*
 * Adapts the shell's movie player and remote notification functions to the plain function pointers
 * of DeviceShellCalls, and hands the filled table to the engine. A notification crosses this
 * boundary as a heap copy: CopyNotification makes it, the text, badge and user info readers look
 * into it, and DestroyNotification ends it. Each copy therefore needs exactly one destroy, and no
 * reader may run after it.
 */
#include "Classes/Services/DeviceServices.h"

#include "Classes/Services/FullScreenMovie.h"
#include "Classes/Services/Notifications.h"
#include "Runtime/Misc/DeviceServices.h"

// The engine holds copies by this name only.
struct RemoteNotificationCopy
{
    Nerra::RemoteNotificationRecord record;
};

namespace Nerra
{
    namespace
    {
        bool LaunchMovie(const char* path, const uint8_t color[4], int controlMode, int scalingMode)
        {
            return PlayFullScreenMovie(path, ColorRGBA32{color[0], color[1], color[2], color[3]}, controlMode,
                scalingMode);
        }

        RemoteNotificationCopy* CopyNotification(int index)
        {
            // The unique_ptr frees the heap record on both paths. A failed lookup becomes a null
            // copy; otherwise only the contents move into the wrapper.
            std::unique_ptr<RemoteNotificationRecord> record(CopyRemoteNotification(index));
            if (!record)
                return nullptr;
            auto* copy = new RemoteNotificationCopy();
            copy->record = std::move(*record);
            return copy;
        }

        void DestroyNotification(RemoteNotificationCopy* copy)
        {
            // The record's contents are released first, while the wrapper that holds them still
            // exists; delete then frees the wrapper itself.
            DestroyRemoteNotificationRecord(copy->record);
            delete copy;
        }

        // The record keeps an absent text as the empty one.
        const char* TextOrNull(const char* text)
        {
            return text && text[0] != '\0' ? text : nullptr;
        }

        const char* AlertBody(const RemoteNotificationCopy& copy)
        {
            return TextOrNull(GetRemoteNotificationAlertBody(copy.record));
        }

        int Badge(const RemoteNotificationCopy& copy)
        {
            return GetRemoteNotificationBadge(copy.record);
        }

        const char* SoundName(const RemoteNotificationCopy& copy)
        {
            return TextOrNull(GetRemoteNotificationSoundName(copy.record));
        }

        MonoObject* UserInfo(const RemoteNotificationCopy& copy)
        {
            // The flag is needed for the call but goes no further: the engine receives only the
            // returned object.
            bool invalid = false;
            return GetRemoteNotificationUserInfo(copy.record, invalid);
        }
    }

    void InstallDeviceShellCalls()
    {
        DeviceShellCalls calls;
        calls.launchFullScreenMovie = &LaunchMovie;
        calls.remoteNotificationCount = &GetRemoteNotificationCount;
        calls.copyRemoteNotification = &CopyNotification;
        calls.destroyRemoteNotification = &DestroyNotification;
        calls.alertBody = &AlertBody;
        calls.badgeNumber = &Badge;
        calls.soundName = &SoundName;
        calls.userInfo = &UserInfo;
        calls.clearRemoteNotifications = &ClearRemoteNotifications;
        calls.registerForRemoteNotifications = &RegisterForRemoteNotifications;
        calls.unregisterForRemoteNotifications = &UnregisterForRemoteNotifications;
        calls.deviceToken = &GetRemoteNotificationDeviceToken;
        calls.registrationError = &GetRemoteNotificationRegistrationError;
        SetDeviceShellCalls(calls);
    }
}
