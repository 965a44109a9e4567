using System;
using System.Globalization;
using System.Linq;
using NerraEngine;

namespace Vintar.Plugins
{
    // What the device services of the players other than the iPhone's share: the locale of the current
    // culture, the system version and the answers only those players give (true, "", -1, -1, 0, 0).
    public static class OtherPlatformFacts
    {
        public const string DefaultLocale = "en-US";

        public static string CultureLocale(CultureInfo culture)
        {
            if (culture == null || culture.Equals(CultureInfo.InvariantCulture))
                return DefaultLocale;
            string name = culture.Name;
            if (name.Length == 5 && name[2] == '-')
                return name;
            string language = culture.TwoLetterISOLanguageName;
            if (language != null && language.Length == 2)
                return language;
            return DefaultLocale;
        }

        public static string CurrentLocale
        {
            get { return CultureLocale(CultureInfo.CurrentCulture); }
        }

        // Always four numbers: a component the runtime leaves undefined counts as 0.
        public static string VersionText(Version version)
        {
            if (version == null)
                return "0.0.0.0";
            return string.Join(".", new[] { version.Major, version.Minor, version.Build, version.Revision }
                .Select(n => Math.Max(n, 0).ToString(CultureInfo.InvariantCulture)).ToArray());
        }

        public static string OSVersion
        {
            get { return VersionText(Environment.OSVersion.Version); }
        }

        public const bool PlatformFlag = true;
        public const string PlatformText = "";
        public const int PlatformNumberA = -1;
        public const int PlatformNumberB = -1;
        public const int PlatformNumberC = 0;
        public const int PlatformNumberD = 0;

        // A new object named as the iPhone player's receiver, kept across level loads, with the component.
        public static T CreateBehaviour<T>() where T : MonoBehaviour
        {
            GameObject host = new GameObject(DeviceUtilityIOS.ReceiverName);
            NerraEngine.Object.DontDestroyOnLoad(host);
            return host.AddComponent<T>();
        }
    }

    // The device services on Android: no bridge on this build, so the facts are empty and the folders refused.
    public class DeviceUtilityAndroid : MonoBehaviour, IDeviceUtility
    {
        public const string Name = "Android";
        public const string LogPrefix = "DeviceUtilityAndroid: ";
        public const string NoUserDataPathText = "the user data folder is not known on Android";
        public const string NoCachePathText = "the cache folder is not known on Android";
        public const string NoOtherAudioText = "IsOtherAudioPlaying is not supported on Android";

        public static DeviceUtilityAndroid Create()
        {
            return OtherPlatformFacts.CreateBehaviour<DeviceUtilityAndroid>();
        }

        // Nothing to prepare on this platform.
        public void Prepare()
        {
        }

        public void SetDebugEnabled(bool enabled)
        {
        }

        public string UserDataPath
        {
            get { throw new NotSupportedException(NoUserDataPathText); }
        }

        public string CachePath
        {
            get { throw new NotSupportedException(NoCachePathText); }
        }

        public string DeviceIdentifier
        {
            get { return string.Empty; }
        }

        public string BundleVersion
        {
            get { return string.Empty; }
        }

        public string Locale
        {
            get { return string.Empty; }
        }

        public string OSVersion
        {
            get { return string.Empty; }
        }

        public string PlatformName
        {
            get { return Name; }
        }

        public string ReportedPlatformName
        {
            get { return PlatformName; }
        }

        public void SetKeyboardReturnType(int type)
        {
        }

        public void ShowNativePopup(string title, string message, string cancelButton, string button1, string button2,
                                    Action<string> onClosed)
        {
        }

        public bool PlatformFlag
        {
            get { return OtherPlatformFacts.PlatformFlag; }
        }

        public string PlatformText
        {
            get { return OtherPlatformFacts.PlatformText; }
        }

        public int PlatformNumberA
        {
            get { return OtherPlatformFacts.PlatformNumberA; }
        }

        public int PlatformNumberB
        {
            get { return OtherPlatformFacts.PlatformNumberB; }
        }

        public int PlatformNumberC
        {
            get { return OtherPlatformFacts.PlatformNumberC; }
        }

        public int PlatformNumberD
        {
            get { return OtherPlatformFacts.PlatformNumberD; }
        }

        public bool IsOtherAudioPlaying
        {
            get
            {
                LogWarning(NoOtherAudioText);
                return false;
            }
        }

        // "tag;index" from a native popup, as on the iPhone player.
        public void _callback_alertViewDidDismissWithButtonIndex(string payload)
        {
            NativePopupAnswer.Deliver(payload, LogError);
        }

        public static void Log(string text)
        {
            Debug.Log(LogPrefix + text);
        }

        public static void LogWarning(string text)
        {
            Debug.LogWarning(LogPrefix + text);
        }

        public static void LogError(string text)
        {
            Debug.LogError(LogPrefix + text);
        }
    }

    // The device services on the desktop players and editors: the engine's folders and identifier, the
    // culture's locale, and a popup drawn by the immediate-mode GUI over the whole screen.
    public class DeviceUtilityDesktop : MonoBehaviour, IDeviceUtility
    {
        public const string LogPrefix = "DeviceUtilityDesktop: ";
        public const string FixedBundleVersion = "1.0";
        public const string PopupCaption = "Message";
        public const string PopupShowingText = "a popup is showing already; the new one is ignored";
        public const float ButtonHeight = 100f;
        public const string DefaultPlatformName = "Desktop";

        public Action<string> pendingCallback;
        public string pendingTitle;
        public string pendingMessage;
        public string pendingCancel;
        public string pendingButton1;
        public string pendingButton2;
        public bool popupShowing;

        public static DeviceUtilityDesktop Create()
        {
            return OtherPlatformFacts.CreateBehaviour<DeviceUtilityDesktop>();
        }

        // The name of the family of a runtime platform code.
        public static string PlatformNameOf(int platform)
        {
            switch (platform)
            {
                case 0:   // editor
                case 1:   // player
                case 3:   // web player
                case 4:   // dashboard widget
                    return "OSX";
                case 2:   // player
                case 5:   // web player
                case 7:   // editor
                    return "Windows";
                case 8:
                    return "iPhone";
                case 11:
                    return "Android";
                case 13:
                    return "Linux";
                case 15:
                    return "Flash";
                case 18:
                case 19:
                case 20:
                    return "WindowsStore";
                case 21:
                    return "WP8";
                default:
                    return DefaultPlatformName;
            }
        }

        public void SetDebugEnabled(bool enabled)
        {
        }

        public string UserDataPath
        {
            get { return Application.persistentDataPath; }
        }

        public string CachePath
        {
            get { return Application.temporaryCachePath; }
        }

        public string DeviceIdentifier
        {
            get { return SystemInfo.deviceUniqueIdentifier; }
        }

        public string BundleVersion
        {
            get { return FixedBundleVersion; }
        }

        public string Locale
        {
            get { return OtherPlatformFacts.CurrentLocale; }
        }

        public string OSVersion
        {
            get { return OtherPlatformFacts.OSVersion; }
        }

        public string PlatformName
        {
            get { return PlatformNameOf(Application.platform); }
        }

        public string ReportedPlatformName
        {
            get { return PlatformName; }
        }

        public void SetKeyboardReturnType(int type)
        {
        }

        public void ShowNativePopup(string title, string message, string cancelButton, string button1, string button2,
                                    Action<string> onClosed)
        {
            if (popupShowing)
            {
                LogError(PopupShowingText);
                return;
            }
            pendingTitle = title;
            pendingMessage = message;
            pendingCancel = cancelButton;
            pendingButton1 = button1;
            pendingButton2 = button2;
            pendingCallback = onClosed;
            popupShowing = true;
        }

        void OnGUI()
        {
            if (!popupShowing)
                return;
            GUI.Box(new Rect(0, 0, Screen.width, Screen.height), PopupCaption);
            GUILayout.Label(pendingTitle);
            GUILayout.Label(pendingMessage);
            // Every button is drawn in every event, so the layout's items stay the same through the pass.
            string clicked = null;
            if (GUILayout.Button(pendingCancel, GUILayout.Height(ButtonHeight)))
                clicked = pendingCancel;
            if (pendingButton2 != null && GUILayout.Button(pendingButton2, GUILayout.Height(ButtonHeight)))
                clicked = pendingButton2;
            if (pendingButton1 != null && GUILayout.Button(pendingButton1, GUILayout.Height(ButtonHeight)))
                clicked = pendingButton1;
            if (clicked != null)
                Close(clicked);
        }

        // Calls back with the clicked title and forgets the popup.
        void Close(string title)
        {
            Action<string> callback = pendingCallback;
            ResetPopup();
            if (callback != null)
                callback(title);
        }

        public void ResetPopup()
        {
            pendingCallback = null;
            pendingTitle = null;
            pendingMessage = null;
            pendingCancel = null;
            pendingButton1 = null;
            pendingButton2 = null;
            popupShowing = false;
        }

        public bool PlatformFlag
        {
            get { return OtherPlatformFacts.PlatformFlag; }
        }

        public string PlatformText
        {
            get { return OtherPlatformFacts.PlatformText; }
        }

        public int PlatformNumberA
        {
            get { return OtherPlatformFacts.PlatformNumberA; }
        }

        public int PlatformNumberB
        {
            get { return OtherPlatformFacts.PlatformNumberB; }
        }

        public int PlatformNumberC
        {
            get { return OtherPlatformFacts.PlatformNumberC; }
        }

        public int PlatformNumberD
        {
            get { return OtherPlatformFacts.PlatformNumberD; }
        }

        public bool IsOtherAudioPlaying
        {
            get { return false; }
        }

        public static void Log(string text)
        {
            Debug.Log(LogPrefix + text);
        }

        public static void LogWarning(string text)
        {
            Debug.LogWarning(LogPrefix + text);
        }

        public static void LogError(string text)
        {
            Debug.LogError(LogPrefix + text);
        }
    }

    // The device services on Windows Phone 8: the engine's folders and identifier, the culture's locale; it
    // has no popup with more than one further button.
    public class DeviceUtilityWP8 : IDeviceUtility
    {
        public const string Name = "WP8";
        public const string LogPrefix = "DeviceUtilityWP8: ";
        public const string NoSecondButtonText = "a popup with a second further button cannot be shown";

        public static DeviceUtilityWP8 Create()
        {
            return new DeviceUtilityWP8();
        }

        public void SetDebugEnabled(bool enabled)
        {
        }

        public string UserDataPath
        {
            get { return Application.persistentDataPath; }
        }

        public string CachePath
        {
            get { return Application.temporaryCachePath; }
        }

        public string DeviceIdentifier
        {
            get { return SystemInfo.deviceUniqueIdentifier; }
        }

        public string BundleVersion
        {
            get { return string.Empty; }
        }

        public string Locale
        {
            get { return OtherPlatformFacts.CurrentLocale; }
        }

        public string OSVersion
        {
            get { return OtherPlatformFacts.OSVersion; }
        }

        public string PlatformName
        {
            get { return Name; }
        }

        public string ReportedPlatformName
        {
            get { return PlatformName; }
        }

        public void SetKeyboardReturnType(int type)
        {
        }

        public void ShowNativePopup(string title, string message, string cancelButton, string button1, string button2,
                                    Action<string> onClosed)
        {
            if (button2 != null)
                LogError(NoSecondButtonText);
        }

        public bool PlatformFlag
        {
            get { return OtherPlatformFacts.PlatformFlag; }
        }

        public string PlatformText
        {
            get { return OtherPlatformFacts.PlatformText; }
        }

        public int PlatformNumberA
        {
            get { return OtherPlatformFacts.PlatformNumberA; }
        }

        public int PlatformNumberB
        {
            get { return OtherPlatformFacts.PlatformNumberB; }
        }

        public int PlatformNumberC
        {
            get { return OtherPlatformFacts.PlatformNumberC; }
        }

        public int PlatformNumberD
        {
            get { return OtherPlatformFacts.PlatformNumberD; }
        }

        public bool IsOtherAudioPlaying
        {
            get { return false; }
        }

        public static void Log(string text)
        {
            Debug.Log(LogPrefix + text);
        }

        public static void LogWarning(string text)
        {
            Debug.LogWarning(LogPrefix + text);
        }

        public static void LogError(string text)
        {
            Debug.LogError(LogPrefix + text);
        }
    }
}
