using System;
using NerraEngine;

namespace Vintar.Plugins
{
    // The game's one way to the device's services: the platform's implementation, chosen on first use, or
    // fixed fallbacks where there is none. Main thread only.
    public static class DeviceUtility
    {
        public const string LogPrefix = "DeviceUtility: ";
        public const string UnsupportedPlatformText = "no device services for the platform ";
        public const string NotInitializedText = "device services not initialised; initialising";
        public const string NoDeviceServiceText = "no device services on this platform";

        public static IDeviceUtility Implementation { get; private set; }

        public static void Initialize()
        {
            int platform = Application.platform;
            IDeviceUtility chosen = null;
            switch (platform)
            {
                case 8:
                    chosen = DeviceUtilityIOS.Create();
                    break;
                case 11:
                    chosen = DeviceUtilityAndroid.Create();
                    break;
                case 21:
                    chosen = DeviceUtilityWP8.Create();
                    break;
                case 0:
                case 1:
                case 2:
                case 7:
                    chosen = DeviceUtilityDesktop.Create();
                    break;
                default:
                    LogError(UnsupportedPlatformText + platform);
                    return;
            }
            Implementation = chosen;
            chosen.SetDebugEnabled(false);
        }

        public static bool IsSupportedPlatform(int platform)
        {
            return platform == 0 || platform == 1 || platform == 2 || platform == 7 || platform == 8 || platform == 11 ||
                   platform == 21;
        }

        public static bool IsAvailable()
        {
            if (Implementation == null)
            {
                LogError(NotInitializedText);
                Initialize();
            }
            return Implementation != null;
        }

        public static string GetUserDataPath()
        {
            if (!IsAvailable())
                throw new InvalidOperationException(NoDeviceServiceText);
            return Implementation.UserDataPath;
        }

        public static string GetCachePath()
        {
            if (!IsAvailable())
                throw new InvalidOperationException(NoDeviceServiceText);
            return Implementation.CachePath;
        }

        public static string GetDeviceIdentifier()
        {
            return IsAvailable() ? Implementation.DeviceIdentifier : string.Empty;
        }

        public static string GetBundleVersion()
        {
            return IsAvailable() ? Implementation.BundleVersion : string.Empty;
        }

        public static string GetLocale()
        {
            return IsAvailable() ? Implementation.Locale : string.Empty;
        }

        public static string GetOSVersion()
        {
            return IsAvailable() ? Implementation.OSVersion : string.Empty;
        }

        public static string GetPlatformName()
        {
            return IsAvailable() ? Implementation.PlatformName : string.Empty;
        }

        public static string GetReportedPlatformName()
        {
            return IsAvailable() ? Implementation.ReportedPlatformName : string.Empty;
        }

        public static void ChangeKeyboardReturnType(int type)
        {
            if (IsAvailable())
                Implementation.SetKeyboardReturnType(type);
        }

        public static void ShowNativePopup(string title, string message, string button, Action<string> onClosed)
        {
            ShowNativePopup(title, message, button, null, null, onClosed);
        }

        public static void ShowNativePopup(string title, string message, string first, string second,
                                           Action<string> onClosed)
        {
            ShowNativePopup(title, message, first, second, null, onClosed);
        }

        public static void ShowNativePopup(string title, string message, string cancelButton, string button1,
                                           string button2, Action<string> onClosed)
        {
            if (IsAvailable())
                Implementation.ShowNativePopup(title, message, cancelButton, button1, button2, onClosed);
        }

        public static bool GetPlatformFlag()
        {
            return IsAvailable() && Implementation.PlatformFlag;
        }

        public static string GetPlatformText()
        {
            return IsAvailable() ? Implementation.PlatformText : string.Empty;
        }

        public static int GetPlatformNumberA()
        {
            return IsAvailable() ? Implementation.PlatformNumberA : -1;
        }

        public static int GetPlatformNumberB()
        {
            return IsAvailable() ? Implementation.PlatformNumberB : -1;
        }

        public static int GetPlatformNumberC()
        {
            return IsAvailable() ? Implementation.PlatformNumberC : 0;
        }

        public static int GetPlatformNumberD()
        {
            return IsAvailable() ? Implementation.PlatformNumberD : 0;
        }

        public static bool IsOtherAudioPlaying()
        {
            return IsAvailable() && Implementation.IsOtherAudioPlaying;
        }

        public static void LogError(string text)
        {
            Debug.LogError(LogPrefix + text);
        }

        public static void LogInfo(string text)
        {
            Debug.Log(LogPrefix + text);
        }
    }
}
