using System;

namespace Vintar.Plugins
{
    // One platform's device services, in slot order.
    public interface IDeviceUtility
    {
        void SetDebugEnabled(bool enabled);
        string UserDataPath { get; }
        string CachePath { get; }
        string DeviceIdentifier { get; }
        string BundleVersion { get; }
        string Locale { get; }
        string OSVersion { get; }
        string PlatformName { get; }
        string ReportedPlatformName { get; }
        void SetKeyboardReturnType(int type);
        void ShowNativePopup(string title, string message, string cancelButton, string button1, string button2,
                             Action<string> onClosed);
        bool PlatformFlag { get; }
        string PlatformText { get; }
        int PlatformNumberA { get; }
        int PlatformNumberB { get; }
        int PlatformNumberC { get; }
        int PlatformNumberD { get; }
        bool IsOtherAudioPlaying { get; }
    }
}
