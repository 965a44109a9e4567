#pragma once
// Local and remote notifications: registration state, the records kept for received notifications and
// the conversion of payload values to script objects.

#include "Kits/UIKit/Foundation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _MonoObject MonoObject;

namespace Nerra
{
    struct RemoteNotificationRecord
    {
        std::string alertBody;
        bool showView = true;
        int badge = 0;
        std::string soundName;
        Kit::NSObjectRef userInfo;   // every top-level key other than "aps", or null
    };

    struct LocalNotificationRecord
    {
        Kit::NSObjectRef notification;
    };

    // Fills the record from the payload; entries of unexpected types keep the defaults.
    void MakeRemoteNotificationRecord(RemoteNotificationRecord& record, const Kit::NSObjectRef& payload);
    void CopyRemoteNotificationRecord(RemoteNotificationRecord& copy, const RemoteNotificationRecord& record);
    void DestroyRemoteNotificationRecord(RemoteNotificationRecord& record);
    void MakeLocalNotificationRecord(LocalNotificationRecord& record, const Kit::NSObjectRef& notification);

    const char* GetRemoteNotificationAlertBody(const RemoteNotificationRecord& record);
    int GetRemoteNotificationBadge(const RemoteNotificationRecord& record);
    const char* GetRemoteNotificationSoundName(const RemoteNotificationRecord& record);
    // The user info as a script Hashtable (empty without one); invalid is set when a value or key has a
    // type scripts cannot receive.
    MonoObject* GetRemoteNotificationUserInfo(const RemoteNotificationRecord& record, bool& invalid);

    void RegisterForRemoteNotifications(int typeMask);
    void UnregisterForRemoteNotifications();
    void SetRemoteNotificationDeviceToken(const std::vector<uint8_t>& token);
    // Null without a token.
    const uint8_t* GetRemoteNotificationDeviceToken(size_t& length);
    // An empty description counts as "unknown error".
    void SetRemoteNotificationRegistrationError(const std::string& localizedDescription);
    // Null when there is no error.
    const char* GetRemoteNotificationRegistrationError();

    // The script object for a payload value, in the current domain: Hashtable, ArrayList, string, an
    // ArrayList of boxed bytes, DateTime or a boxed number; null for a number of another type. invalid is
    // set (and null answered) for other objects and for dictionary keys that are not strings.
    MonoObject* ConvertObjectToScripting(const Kit::NSObjectRef& object, bool& invalid);

    // The lists of received notifications (main thread). Each keeps its own copy of what arrived.
    void AppendLocalNotification(const Kit::NSObjectRef& notification);
    void AppendRemoteNotification(const Kit::NSObjectRef& payload);
    int GetLocalNotificationCount();
    int GetRemoteNotificationCount();
    // A new copy of the index-th record, owned by the caller (who checks the index); null outside the list.
    RemoteNotificationRecord* CopyRemoteNotification(int index);
    void ClearRemoteNotifications();

    // Ticks of 2001-01-01 00:00:00 UTC in the script runtime's dates.
    constexpr int64_t kReferenceDateTicks = 631139040000000000LL;
}
