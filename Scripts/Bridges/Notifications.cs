using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using NerraEngine;
using Vintar.Common;

namespace Vintar.Plugins.Notifications
{
    // One received notification.
    public interface INotification
    {
        string AlertBody { get; }
        int Badge { get; }
        string Sound { get; }
        // The user-info value under the key; null without user info.
        object GetValue(object key);
    }

    // The game's remote-notification service; enumerates the received notifications (the count read again
    // before each) and is disposable.
    public interface INotificationService : IEnumerable<INotification>, IDisposable
    {
        // New notifications arrived.
        event Action NotificationsReceived;
        int Count { get; }
        // Not range-checked here.
        INotification Get(int index);
        string DeviceToken { get; }
        // Always empty on this platform.
        string RegistrationId { get; }
        string RegistrationError { get; }
        bool IsRegistrationIdSupported { get; }
        // Registers for alert, badge and sound notifications; the callback (may be null) gets the device
        // token once, or the empty text after an error or 10 s of real time.
        bool Register(Action<string> callback);
        bool Unregister(Action<bool> callback);
        void ClearRegistrationId();
        void Clear();
    }

    // The one notification service of the run.
    public static class Notifications
    {
        static INotificationService instance;

        public static INotificationService Instance
        {
            get { return instance; }
            set { instance = value; }
        }

        // A second call is refused and changes nothing; callers test Instance first.
        public static INotificationService Initialize(bool enabled)
        {
            if (instance != null)
                throw new InvalidOperationException();
            instance = Internal.IOSNotifications.Create(enabled);
            return instance;
        }
    }
}

namespace Vintar.Plugins.Notifications.Internal
{
    // The hidden host of the notification service: its frames, the application's pause, focus and quit
    // (inherited), and three string messages relayed as events.
    public class NotificationHost : DualStateBehaviour
    {
        public event Action<string> RemoteNotificationMessage;
        public event Action<string> LocalNotificationMessage;
        public event Action<string> RegistrationMessage;

        public void OnRemoteNotificationMessage(string text)
        {
            Raise(RemoteNotificationMessage, text);
        }

        public void OnLocalNotificationMessage(string text)
        {
            Raise(LocalNotificationMessage, text);
        }

        public void OnRegistrationMessage(string text)
        {
            Raise(RegistrationMessage, text);
        }

        static void Raise(Action<string> handlers, string text)
        {
            if (handlers != null)
                handlers(text);
        }
    }

    public sealed class IOSRemoteNotification : INotification
    {
        readonly RemoteNotification notification;

        public IOSRemoteNotification(RemoteNotification notification)
        {
            this.notification = notification;
        }

        public string AlertBody
        {
            get { return notification.alertBody; }
        }

        public int Badge
        {
            get { return notification.applicationIconBadgeNumber; }
        }

        public string Sound
        {
            get { return notification.soundName; }
        }

        public object GetValue(object key)
        {
            IDictionary info = notification.userInfo;
            return info == null ? null : info[key];
        }
    }

    // Over the engine's notification services. With a host it checks the count once more than 10 s of real
    // time passed since the last check and on every resume, and announces a count that grew.
    public sealed class IOSNotifications : INotificationService
    {
        public const int AlertBadgeSound = 7;
        public const float TokenWaitSeconds = 10.0f;
        public const float CheckSeconds = 10.0f;
        public const string HostName = "NotificationHost";

        NotificationHost host;
        float lastCheckTime;
        int lastCount;

        [DllImport("__Internal")]
        static extern bool _notificationsNewRegisterForRemoteNotifications();

        IOSNotifications(bool enabled)
        {
            if (!enabled)
                return;
            host = PluginUtil.CreateReceiver<NotificationHost>(HostName, true);
            host.StateAChanged += OnPauseChanged;
            host.StartCoroutine(PollRoutine());
        }

        public static IOSNotifications Create(bool enabled)
        {
            return new IOSNotifications(enabled);
        }

        public event Action NotificationsReceived;

        public int Count
        {
            get { return NotificationServices.remoteNotificationCount; }
        }

        public INotification Get(int index)
        {
            return new IOSRemoteNotification(NotificationServices.GetRemoteNotification(index));
        }

        // Two upper-case hexadecimal digits per byte; empty without a token.
        public string DeviceToken
        {
            get
            {
                byte[] token = NotificationServices.deviceToken;
                return token == null ? string.Empty : TextUtil.ToHex(token, false);
            }
        }

        public string RegistrationId
        {
            get { return string.Empty; }
        }

        public string RegistrationError
        {
            get { return NotificationServices.registrationError; }
        }

        public bool IsRegistrationIdSupported
        {
            get { return false; }
        }

        // The user-notification settings where the system has them, else the engine's registration.
        public bool Register(Action<string> callback)
        {
            if (!_notificationsNewRegisterForRemoteNotifications())
                NotificationServices.RegisterForRemoteNotificationTypes(AlertBadgeSound);
            if (callback != null)
                CoroutineHost.Start(WaitForDeviceToken(callback));
            return true;
        }

        public bool Unregister(Action<bool> callback)
        {
            NotificationServices.UnregisterForRemoteNotifications();
            if (callback != null)
                callback(true);
            return true;
        }

        public void ClearRegistrationId()
        {
        }

        public void Clear()
        {
            NotificationServices.ClearRemoteNotifications();
            lastCount = 0;
        }

        // Ends the polling; the service stays usable.
        public void Dispose()
        {
            if (host != null)
                NerraEngine.Object.Destroy(host.gameObject);
            host = null;
        }

        public IEnumerator<INotification> GetEnumerator()
        {
            for (int i = 0; i < Count; ++i)
                yield return Get(i);
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            return GetEnumerator();
        }

        // A count that went down (cleared elsewhere) is not recorded.
        void CheckForNotifications()
        {
            lastCheckTime = Time.realtimeSinceStartup;
            if (Count > lastCount)
            {
                lastCount = Count;
                Action handlers = NotificationsReceived;
                if (handlers != null)
                    handlers();
            }
        }

        void OnPauseChanged(bool paused)
        {
            if (!paused)
                CheckForNotifications();
        }

        IEnumerator PollRoutine()
        {
            while (true)
            {
                yield return null;
                if (Time.realtimeSinceStartup - lastCheckTime > CheckSeconds)
                    CheckForNotifications();
            }
        }

        IEnumerator WaitForDeviceToken(Action<string> callback)
        {
            float start = Time.realtimeSinceStartup;
            string token = string.Empty;
            while (Time.realtimeSinceStartup - start < TokenWaitSeconds)
            {
                token = DeviceToken;
                if (token.Length > 0)
                    break;
                if (!string.IsNullOrEmpty(NotificationServices.registrationError))
                    break;
                yield return null;
            }
            callback(token);
        }
    }
}
