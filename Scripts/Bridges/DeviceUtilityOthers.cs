using System;
using NerraEngine;

namespace Vintar.Plugins
{
    // The device services of the players this build does not run on, in their least form: the engine's folders,
    // a fixed platform name, empty facts and the other platforms' answers (true, "", -1, -1, 0, 0).
    public abstract class OtherPlatformDeviceUtility : IDeviceUtility
    {
        public abstract string PlatformName { get; }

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
            get { return true; }
        }

        public string PlatformText
        {
            get { return string.Empty; }
        }

        public int PlatformNumberA
        {
            get { return -1; }
        }

        public int PlatformNumberB
        {
            get { return -1; }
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
            get { return false; }
        }
    }

    public class DeviceUtilityAndroid : OtherPlatformDeviceUtility
    {
        public override string PlatformName
        {
            get { return "Android"; }
        }

        public static DeviceUtilityAndroid Create()
        {
            return new DeviceUtilityAndroid();
        }
    }

    public class DeviceUtilityDesktop : OtherPlatformDeviceUtility
    {
        public override string PlatformName
        {
            get { return "Desktop"; }
        }

        public static DeviceUtilityDesktop Create()
        {
            return new DeviceUtilityDesktop();
        }
    }

    public class DeviceUtilityWP8 : OtherPlatformDeviceUtility
    {
        public override string PlatformName
        {
            get { return "WP8"; }
        }
    }
}
