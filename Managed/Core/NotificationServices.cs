using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // The remote notifications the device received, and the registration for them.
    public sealed class NotificationServices
    {
        public static extern int remoteNotificationCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Raises NerraException outside 0 .. remoteNotificationCount - 1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern RemoteNotification GetRemoteNotification(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearRemoteNotifications();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterForRemoteNotificationTypes(int notificationTypes);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnregisterForRemoteNotifications();

        // Null until the system answers a registration.
        public static extern byte[] deviceToken
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string registrationError
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }

    // One received remote notification: its own copy of what arrived.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RemoteNotification
    {
        internal IntPtr m_Ptr;

        public RemoteNotification()
        {
        }

        ~RemoteNotification()
        {
            Destroy();
        }

        public extern string alertBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int applicationIconBadgeNumber
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern string soundName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern IDictionary userInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }
}
