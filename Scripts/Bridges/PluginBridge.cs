using NerraEngine;

namespace Vintar.Plugins
{
    // What a platform's plug-in bridge answers.
    public interface IPluginBridge
    {
        void Start(string identifier, bool flag, string userId);
        void Pause();
    }

    // The plug-in bridge: Start picks the implementation for the running platform and starts it; Pause tells
    // it the application was paused (ignored before a start). Main thread only.
    public static class PluginBridge
    {
        public static IPluginBridge Implementation { get; private set; }

        // No platform here has a native bridge: every code gets the local one.
        public static IPluginBridge For(int platform)
        {
            return new LocalPluginBridge();
        }

        public static void Start(string identifier, bool flag, string userId)
        {
            if (Implementation == null)
                Implementation = For(Application.platform);
            Implementation.Start(identifier, flag, userId);
        }

        public static void Pause()
        {
            if (Implementation != null)
                Implementation.Pause();
        }
    }

    // The bridge of a platform without a native one: it keeps what it was given and logs its start and its
    // pauses. The user id is kept but never logged.
    public class LocalPluginBridge : IPluginBridge
    {
        public const string LogPrefix = "PluginBridge: ";
        public const string StartedText = "started ";
        public const string PausedText = "paused";

        public string Identifier { get; private set; }
        public bool Flag { get; private set; }
        public string UserId { get; private set; }
        public int StartCount { get; private set; }
        public int PauseCount { get; private set; }

        public void Start(string identifier, bool flag, string userId)
        {
            Identifier = identifier;
            Flag = flag;
            UserId = userId;
            ++StartCount;
            Debug.Log(LogPrefix + StartedText + identifier);
        }

        public void Pause()
        {
            if (StartCount == 0)
                return;
            ++PauseCount;
            Debug.Log(LogPrefix + PausedText);
        }
    }
}
