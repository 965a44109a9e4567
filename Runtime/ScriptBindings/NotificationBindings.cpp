// NerraEngine.RemoteNotification and NerraEngine.NotificationServices: the remote notifications the shell
// keeps, its device token and registration error. A managed notification is a handle object of its
// own copy of one kept record.

#include "Runtime/Misc/DeviceServices.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    const DeviceShellCalls& Shell()
    {
        return GetDeviceShellCalls();
    }

    MonoString* NullableString(const char* text)
    {
        return text ? CStringToScriptingString(text) : nullptr;
    }

    MonoString* RemoteNotification_get_alertBody(MonoObject* self)
    {
        auto* copy = HandleObjectToNativeOrRaise<RemoteNotificationCopy>(self);
        return copy && Shell().alertBody ? NullableString(Shell().alertBody(*copy)) : nullptr;
    }

    int RemoteNotification_get_applicationIconBadgeNumber(MonoObject* self)
    {
        auto* copy = HandleObjectToNativeOrRaise<RemoteNotificationCopy>(self);
        return copy && Shell().badgeNumber ? Shell().badgeNumber(*copy) : 0;
    }

    MonoString* RemoteNotification_get_soundName(MonoObject* self)
    {
        auto* copy = HandleObjectToNativeOrRaise<RemoteNotificationCopy>(self);
        return copy && Shell().soundName ? NullableString(Shell().soundName(*copy)) : nullptr;
    }

    MonoObject* RemoteNotification_get_userInfo(MonoObject* self)
    {
        auto* copy = HandleObjectToNativeOrRaise<RemoteNotificationCopy>(self);
        return copy && Shell().userInfo ? Shell().userInfo(*copy) : nullptr;
    }

    // Also the finaliser's call: the copy is taken atomically and freed once.
    void RemoteNotification_Destroy(MonoObject* self)
    {
        auto* copy = static_cast<RemoteNotificationCopy*>(TakeHandleObjectAddress(self));
        if (copy != nullptr && Shell().destroyRemoteNotification)
            Shell().destroyRemoteNotification(copy);
    }

    int NotificationServices_get_remoteNotificationCount()
    {
        return Shell().remoteNotificationCount ? Shell().remoteNotificationCount() : 0;
    }

    MonoObject* NotificationServices_GetRemoteNotification(int index)
    {
        if (index < 0 || index >= NotificationServices_get_remoteNotificationCount() || !Shell().copyRemoteNotification)
        {
            RaiseNerraException("Index out of bounds.");
            return nullptr;
        }
        MonoObject* notification = InstantiateScriptingObject(GetMonoManager().GetEngineClass("RemoteNotification", false));
        RemoteNotificationCopy* copy = Shell().copyRemoteNotification(index);
        if (notification == nullptr)
        {
            if (copy != nullptr && Shell().destroyRemoteNotification)
                Shell().destroyRemoteNotification(copy);
            return nullptr;
        }
        SetHandleObjectAddress(notification, copy);
        return notification;
    }

    void NotificationServices_ClearRemoteNotifications()
    {
        if (Shell().clearRemoteNotifications)
            Shell().clearRemoteNotifications();
    }

    void NotificationServices_RegisterForRemoteNotificationTypes(int types)
    {
        if (Shell().registerForRemoteNotifications)
            Shell().registerForRemoteNotifications(types);
    }

    void NotificationServices_UnregisterForRemoteNotifications()
    {
        if (Shell().unregisterForRemoteNotifications)
            Shell().unregisterForRemoteNotifications();
    }

    MonoArray* NotificationServices_get_deviceToken()
    {
        size_t length = 0;
        const uint8_t* token = Shell().deviceToken ? Shell().deviceToken(length) : nullptr;
        return token ? CreateByteArray(token, length) : nullptr;
    }

    MonoString* NotificationServices_get_registrationError()
    {
        return NullableString(Shell().registrationError ? Shell().registrationError() : nullptr);
    }

    const InternalCallEntry kRemoteNotificationCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.RemoteNotification::get_alertBody", RemoteNotification_get_alertBody),
        NERRA_INTERNAL_CALL("NerraEngine.RemoteNotification::get_applicationIconBadgeNumber",
            RemoteNotification_get_applicationIconBadgeNumber),
        NERRA_INTERNAL_CALL("NerraEngine.RemoteNotification::get_soundName", RemoteNotification_get_soundName),
        NERRA_INTERNAL_CALL("NerraEngine.RemoteNotification::get_userInfo", RemoteNotification_get_userInfo),
        NERRA_INTERNAL_CALL("NerraEngine.RemoteNotification::Destroy", RemoteNotification_Destroy),
    };

    const InternalCallEntry kNotificationServicesCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.NotificationServices::get_remoteNotificationCount",
            NotificationServices_get_remoteNotificationCount),
        NERRA_INTERNAL_CALL("NerraEngine.NotificationServices::GetRemoteNotification",
            NotificationServices_GetRemoteNotification),
        NERRA_INTERNAL_CALL("NerraEngine.NotificationServices::ClearRemoteNotifications",
            NotificationServices_ClearRemoteNotifications),
        NERRA_INTERNAL_CALL("NerraEngine.NotificationServices::RegisterForRemoteNotificationTypes",
            NotificationServices_RegisterForRemoteNotificationTypes),
        NERRA_INTERNAL_CALL("NerraEngine.NotificationServices::UnregisterForRemoteNotifications",
            NotificationServices_UnregisterForRemoteNotifications),
        NERRA_INTERNAL_CALL("NerraEngine.NotificationServices::get_deviceToken", NotificationServices_get_deviceToken),
        NERRA_INTERNAL_CALL("NerraEngine.NotificationServices::get_registrationError",
            NotificationServices_get_registrationError),
    };
}

NERRA_INTERNAL_CALL_TABLE(kRemoteNotificationBindings, kRemoteNotificationCalls);
NERRA_INTERNAL_CALL_TABLE(kNotificationServicesBindings, kNotificationServicesCalls);
