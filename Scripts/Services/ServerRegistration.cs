using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.HTTP;

namespace Vintar.Common
{
    // Keeps one value of this device (a notification token) registered with the server: registers it, sends it
    // again once a day, unregisters a replaced or withdrawn one. What it must remember lives in the player
    // preferences, so an unregistration that could not be sent is retried at the next synchronisation.
    public static class ServerRegistration
    {
        public const string ValueKey = "RegistrationValue";
        public const string PendingUnregisterKey = "RegistrationPendingUnregister";
        public const string LastRegistrationKey = "RegistrationLastTime";
        public const string EnabledKey = "RegistrationEnabled";
        public const string BodyValueKey = "token";
        public const string LogPrefix = "ServerRegistration: ";
        public const string BusyText = "A registration request is under way";
        public const string NoAddressText = "The register and unregister addresses are not set";
        public const string InsecureAddressText = "Registration only goes over https (or plain http to 127.0.0.1), not to ";
        public const string RegisterFailedText = "Cannot register the value: ";
        public const string UnregisterFailedText = "Cannot unregister the value: ";

        private static bool registering;
        private static bool unregistering;

        public static Uri RegisterUri { get; private set; }
        public static Uri UnregisterUri { get; private set; }
        public static int ResendInterval = 86400;
        public static float RequestTimeout;

        // Both addresses, or neither when one of them is not sent over TLS (the registration stays inactive).
        public static void Configure(Uri registerUri, Uri unregisterUri)
        {
            RegisterUri = null;
            UnregisterUri = null;
            foreach (Uri uri in new[] { registerUri, unregisterUri })
            {
                if (!ServiceAddresses.IsAccepted(uri))
                {
                    LogError(InsecureAddressText + (uri == null ? "(none)" : uri.ToString()));
                    return;
                }
            }
            RegisterUri = registerUri;
            UnregisterUri = unregisterUri;
        }

        public static bool IsBusy
        {
            get { return registering || unregistering; }
        }

        public static bool IsEnabled
        {
            get { return PlayerPrefs.GetInt(EnabledKey, 1) == 1; }
        }

        public static void SetEnabled(bool enable)
        {
            if (IsBusy)
                throw new InvalidOperationException(BusyText);
            if (enable == IsEnabled)
                return;
            if (enable)
            {
                PlayerPrefs.DeleteKey(EnabledKey);
            }
            else
            {
                PlayerPrefs.SetInt(EnabledKey, 0);
                string value = PlayerPrefs.GetString(ValueKey, string.Empty);
                if (value.Length > 0)
                {
                    PlayerPrefs.DeleteKey(LastRegistrationKey);
                    PlayerPrefs.SetString(PendingUnregisterKey, value);
                }
            }
            PlayerPrefs.Save();
        }

        public static void SetValue(string value)
        {
            if (IsBusy)
                throw new InvalidOperationException(BusyText);
            string old = PlayerPrefs.GetString(ValueKey, string.Empty);
            if ((value ?? string.Empty) == old)
                return;
            if (old.Length > 0 && PlayerPrefs.HasKey(LastRegistrationKey))
                PlayerPrefs.SetString(PendingUnregisterKey, old);
            if (string.IsNullOrEmpty(value))
                PlayerPrefs.DeleteKey(ValueKey);
            else
                PlayerPrefs.SetString(ValueKey, value);
            PlayerPrefs.DeleteKey(LastRegistrationKey);
            PlayerPrefs.Save();
        }

        public static bool NeedsSync
        {
            get
            {
                if (IsBusy)
                    return false;
                if (PlayerPrefs.GetString(PendingUnregisterKey, string.Empty).Length > 0)
                    return true;
                if (PlayerPrefs.GetString(ValueKey, string.Empty).Length > 0)
                    return IsDue;
                return false;
            }
        }

        // A stored time that does not read as a number counts as none: the value is registered again.
        public static bool IsDue
        {
            get
            {
                long last;
                if (!long.TryParse(PlayerPrefs.GetString(LastRegistrationKey, string.Empty), NumberStyles.Integer,
                                   CultureInfo.InvariantCulture, out last))
                    return true;
                return TimeUtil.ToUnixSeconds(DateTime.UtcNow) - last > ResendInterval;
            }
        }

        public static Coroutine Sync()
        {
            return CoroutineHost.Start(Synchronise());
        }

        public static Coroutine SetEnabledAndSync(bool enable, string value)
        {
            return CoroutineHost.Start(EnableAndSynchronise(enable, value));
        }

        private static IEnumerator EnableAndSynchronise(bool enable, string value)
        {
            if (RegisterUri == null || UnregisterUri == null)
                throw new InvalidOperationException(NoAddressText);
            while (IsBusy)
                yield return null;
            SetEnabled(enable);
            SetValue(value);
            yield return CoroutineHost.Start(Synchronise());
        }

        private static IEnumerator Synchronise()
        {
            if (RegisterUri == null || UnregisterUri == null)
                throw new InvalidOperationException(NoAddressText);
            if (IsBusy)
            {
                LogError(BusyText);
                yield break;
            }
            string current = IsEnabled ? PlayerPrefs.GetString(ValueKey, string.Empty) : string.Empty;
            string pending = PlayerPrefs.GetString(PendingUnregisterKey, string.Empty);
            if (pending == current)
            {
                PlayerPrefs.DeleteKey(PendingUnregisterKey);
                pending = string.Empty;
            }
            if (pending.Length > 0)
                yield return Send(false, pending);
            if (current.Length > 0 && IsDue)
                yield return Send(true, current);
        }

        private static Coroutine Send(bool register, string value)
        {
            if (register)
                registering = true;
            else
                unregistering = true;
            HttpRequest request = RequestFactory.Post(register ? RegisterUri : UnregisterUri);
            request.SetJson(new Dictionary<string, object> { { BodyValueKey, value } }).SetTimeout(RequestTimeout);
            return CoroutineJobs.Run(request, (finished, served) =>
            {
                if (register)
                    OnRegistered(finished);
                else
                    OnUnregistered(finished);
            }, true, false);
        }

        private static void OnRegistered(IRequest request)
        {
            try
            {
                if (request.IsSuccess)
                {
                    PlayerPrefs.SetString(LastRegistrationKey,
                                          TimeUtil.ToUnixSeconds(DateTime.UtcNow).ToString(CultureInfo.InvariantCulture));
                    PlayerPrefs.Save();
                }
                else
                {
                    LogWarning(RegisterFailedText + request.ErrorText);
                }
            }
            finally
            {
                registering = false;
            }
        }

        private static void OnUnregistered(IRequest request)
        {
            try
            {
                if (request.IsSuccess)
                {
                    PlayerPrefs.DeleteKey(PendingUnregisterKey);
                    PlayerPrefs.Save();
                }
                else
                {
                    LogWarning(UnregisterFailedText + request.ErrorText);
                }
            }
            finally
            {
                unregistering = false;
            }
        }

        public static void LogError(string text)
        {
            Debug.LogError(LogPrefix + text);
        }

        public static void LogWarning(string text)
        {
            Debug.LogWarning(LogPrefix + text);
        }

        public static void LogInfo(string text)
        {
            Debug.Log(LogPrefix + text);
        }
    }
}
