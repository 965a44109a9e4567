using NerraEngine;

namespace Vintar.Plugins
{
    // The platform codes the plug-in facades choose their implementation by.
    public static class PluginPlatform
    {
        public const int MacEditor = 0;
        public const int WindowsEditor = 7;
        public const int IPhonePlayer = 8;
        public const int AndroidPlayer = 11;

        // The editors and the two device players.
        public static bool IsSupported
        {
            get
            {
                int code = Application.platform;
                return code == MacEditor || code == WindowsEditor || code == IPhonePlayer || code == AndroidPlayer;
            }
        }

        // A new object of that name that survives level loads, with the receiver component on it.
        public static T CreateReceiver<T>(string name) where T : Component
        {
            GameObject receiver = new GameObject(name);
            Object.DontDestroyOnLoad(receiver);
            return receiver.AddComponent<T>();
        }
    }
}
