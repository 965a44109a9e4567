using System;
using System.Runtime.InteropServices;
using NerraEngine;
using Vintar.Common;

namespace Vintar.Plugins
{
    // The device services on the iPhone player: folders from the engine; device facts, the keyboard's return
    // key, native popups and the other-audio query through the native bridge. A popup's answer comes back as a
    // message to this component's object, one frame or more after the tap.
    public class DeviceUtilityIOS : MonoBehaviour, IDeviceUtility
    {
        public const string ReceiverName = "DeviceUtility Receiver";
        public const string Name = "iOS";
        public const string LogPrefix = "DeviceUtilityIOS: ";
        public const string TextNotSupported = "PlatformText is not supported on iOS";
        public const string NumberANotSupported = "PlatformNumberA is not supported on iOS";
        public const string NumberBNotSupported = "PlatformNumberB is not supported on iOS";

        // Texts come back as pointers the native side keeps: copied at once, never freed here.
        [DllImport("__Internal")]
        private static extern void _deviceutility_setDebugEnabled(bool enabled);

        [DllImport("__Internal")]
        private static extern IntPtr _deviceutility_getDeviceIdentifier();

        [DllImport("__Internal")]
        private static extern IntPtr _deviceutility_getBundleVersion();

        [DllImport("__Internal")]
        private static extern IntPtr _deviceutility_getLocale();

        [DllImport("__Internal")]
        private static extern IntPtr _deviceutility_getOSVersion();

        [DllImport("__Internal")]
        private static extern void utilityChangeKeyboardReturnType(int type);

        [DllImport("__Internal")]
        private static extern void _deviceutility_showNativePopup(int tag, string title, string message, string cancel,
                                                                  string button1, string button2);

        [DllImport("__Internal")]
        private static extern int _deviceutility_getIOSOtherAudioPlaying();

        public static DeviceUtilityIOS Create()
        {
            GameObject receiver = new GameObject(ReceiverName);
            DontDestroyOnLoad(receiver);
            return receiver.AddComponent<DeviceUtilityIOS>();
        }

        private static string Copy(IntPtr text)
        {
            return text == IntPtr.Zero ? string.Empty : Marshal.PtrToStringAnsi(text);
        }

        public void SetDebugEnabled(bool enabled)
        {
            _deviceutility_setDebugEnabled(enabled);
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
            get { return Copy(_deviceutility_getDeviceIdentifier()); }
        }

        public string BundleVersion
        {
            get { return Copy(_deviceutility_getBundleVersion()); }
        }

        public string Locale
        {
            get { return Copy(_deviceutility_getLocale()); }
        }

        public string OSVersion
        {
            get { return Copy(_deviceutility_getOSVersion()); }
        }

        public string PlatformName
        {
            get { return Name; }
        }

        public string ReportedPlatformName
        {
            get { return Name; }
        }

        public void SetKeyboardReturnType(int type)
        {
            utilityChangeKeyboardReturnType(type);
        }

        // Without a callback the tag is 0 and the answer is dropped.
        public void ShowNativePopup(string title, string message, string cancelButton, string button1, string button2,
                                    Action<string> onClosed)
        {
            int tag = 0;
            if (onClosed != null)
                tag = Depository.Store(new NativePopupAnswer(onClosed, button1, button2, cancelButton), this);
            _deviceutility_showNativePopup(tag, title, message, cancelButton, button1, button2);
        }

        // "tag;index" from the native popup.
        public void _callback_alertViewDidDismissWithButtonIndex(string payload)
        {
            NativePopupAnswer.Deliver(payload, LogError);
        }

        public bool PlatformFlag
        {
            get { return false; }
        }

        public string PlatformText
        {
            get
            {
                LogWarning(TextNotSupported);
                return string.Empty;
            }
        }

        public int PlatformNumberA
        {
            get
            {
                LogWarning(NumberANotSupported);
                return -1;
            }
        }

        public int PlatformNumberB
        {
            get
            {
                LogWarning(NumberBNotSupported);
                return -1;
            }
        }

        public int PlatformNumberC
        {
            get { return 0; }
        }

        public int PlatformNumberD
        {
            get { return 0; }
        }

        public bool IsOtherAudioPlaying
        {
            get { return _deviceutility_getIOSOtherAudioPlaying() != 0; }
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
