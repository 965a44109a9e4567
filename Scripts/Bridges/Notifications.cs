using System;
using System.Collections;
using System.Text;
using NerraEngine;
using Vintar.Common;

namespace Vintar.Plugins.Notifications
{
    // The game's remote-notification service, as far as the registration of this device needs it.
    public interface INotificationService
    {
        string DeviceToken { get; }
        // Always empty on this platform.
        string RegistrationId { get; }
        string RegistrationError { get; }
        // Registers for alert, badge and sound notifications; the callback gets the device token once, or
        // the empty text after an error or 10 s of real time.
        bool Register(Action<string> callback);
    }

    // The one notification service of the run.
    public static class Notifications
    {
        public static INotificationService Instance { get; set; }

        // A second call is refused and changes nothing; callers test Instance first.
        public static INotificationService Initialize(bool enabled)
        {
            if (Instance != null)
                throw new InvalidOperationException();
            Instance = Internal.IOSNotifications.Create(enabled);
            return Instance;
        }
    }
}

namespace Vintar.Plugins.Notifications.Internal
{
    // Over the engine's notification services.
    public sealed class IOSNotifications : INotificationService
    {
        public const int AlertBadgeSound = 7;
        public const float TokenWaitSeconds = 10.0f;
        static readonly char[] HexDigits = "0123456789ABCDEF".ToCharArray();

        IOSNotifications()
        {
        }

        public static IOSNotifications Create(bool enabled)
        {
            return new IOSNotifications();
        }

        // Two upper-case hexadecimal digits per byte; empty without a token.
        public string DeviceToken
        {
            get { return ToHex(NotificationServices.deviceToken); }
        }

        public static string ToHex(byte[] bytes)
        {
            if (bytes == null)
                return string.Empty;
            StringBuilder text = new StringBuilder(bytes.Length * 2);
            foreach (byte b in bytes)
                text.Append(HexDigits[b >> 4]).Append(HexDigits[b & 15]);
            return text.ToString();
        }

        public string RegistrationId
        {
            get { return string.Empty; }
        }

        public string RegistrationError
        {
            get { return NotificationServices.registrationError; }
        }

        public bool Register(Action<string> callback)
        {
            NotificationServices.RegisterForRemoteNotificationTypes(AlertBadgeSound);
            if (callback != null)
                CoroutineHost.Start(WaitForToken(callback));
            return true;
        }

        IEnumerator WaitForToken(Action<string> callback)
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
