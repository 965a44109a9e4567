// The notification bridge: registration through the user-notification settings where the system offers them.

#include "Kits/UIKit/UIKit.h"
#include "Libraries/Bridges/NativeEntryPoints.h"

// Badge, sound and alert, no categories; the application delegate asks for the remote registration once the
// settings are registered. 0, and nothing done, on a system without the settings (a 4-byte boolean).
extern "C" int _notificationsNewRegisterForRemoteNotifications()
{
    Kit::UIApplication& application = Kit::UIApplication::sharedApplication();
    if (!application.offersUserNotificationSettings)
        return 0;
    Kit::UIUserNotificationSettings settings;
    settings.types = 7;
    application.registerUserNotificationSettings(settings);
    return 1;
}

namespace Bridges
{
    const NativeEntryPointTable& NotificationBridgeEntryPoints()
    {
        static const NativeEntryPoint entries[] = {
            { "_notificationsNewRegisterForRemoteNotifications",
                reinterpret_cast<const void*>(&_notificationsNewRegisterForRemoteNotifications) },
        };
        static const NativeEntryPointTable table = { "NotificationBridgeIOS", entries, sizeof(entries) / sizeof(entries[0]) };
        return table;
    }
}
