using System;
using NerraEngine;

namespace Vintar.Common
{
    // The engine's application messages as static events, and the last pause and focus they told. The hub
    // is a behaviour on a game object of its own, made on first use and kept across level loads; after the
    // quit message none is made again.
    public class ApplicationEvents : MonoBehaviour
    {
        Action paused;
        Action resumed;
        Action focusGained;
        Action focusLost;
        Action quitting;
        bool isPaused;
        bool focused = true;

        static ApplicationEvents instance;
        static bool s_Quitting;

        const string LogPrefix = "ApplicationEvents: ";

        public static ApplicationEvents Instance
        {
            get
            {
                if (!Application.isPlaying)
                    throw new Exception("Application events are only available in play mode");
                if (instance != null)
                    return instance;
                if (s_Quitting)
                {
                    LogWarning("the application is quitting; no event hub is made any more");
                    return null;
                }
                GameObject hub = new GameObject(typeof(ApplicationEvents).Name);
                instance = hub.AddComponent<ApplicationEvents>();
                NerraEngine.Object.DontDestroyOnLoad(hub);
                hub.hideFlags = HideFlags.DontSave;
                return instance;
            }
        }

        public static event Action Paused
        {
            add { ApplicationEvents hub = Instance; if (hub != null) hub.paused += value; }
            remove { ApplicationEvents hub = Instance; if (hub != null) hub.paused -= value; }
        }

        public static event Action Resumed
        {
            add { ApplicationEvents hub = Instance; if (hub != null) hub.resumed += value; }
            remove { ApplicationEvents hub = Instance; if (hub != null) hub.resumed -= value; }
        }

        public static event Action FocusGained
        {
            add { ApplicationEvents hub = Instance; if (hub != null) hub.focusGained += value; }
            remove { ApplicationEvents hub = Instance; if (hub != null) hub.focusGained -= value; }
        }

        public static event Action FocusLost
        {
            add { ApplicationEvents hub = Instance; if (hub != null) hub.focusLost += value; }
            remove { ApplicationEvents hub = Instance; if (hub != null) hub.focusLost -= value; }
        }

        public static event Action Quitting
        {
            add { ApplicationEvents hub = Instance; if (hub != null) hub.quitting += value; }
            remove { ApplicationEvents hub = Instance; if (hub != null) hub.quitting -= value; }
        }

        public static bool IsPaused
        {
            get { ApplicationEvents hub = Instance; return hub != null && hub.isPaused; }
        }

        public static bool HasFocus
        {
            get { ApplicationEvents hub = Instance; return hub != null && hub.focused; }
        }

        // Set by the quit message; never cleared.
        public static bool IsQuitting
        {
            get { return s_Quitting; }
        }

        public static bool IsUnavailable
        {
            get { return Instance == null; }
        }

        void OnApplicationPause(bool pause)
        {
            isPaused = pause;
            Raise(pause ? paused : resumed);
        }

        void OnApplicationFocus(bool focus)
        {
            focused = focus;
            Raise(focus ? focusGained : focusLost);
        }

        void OnApplicationQuit()
        {
            s_Quitting = true;
            Raise(quitting);
        }

        static void Raise(Action handlers)
        {
            if (handlers != null)
                handlers();
        }

        static void LogWarning(string text)
        {
            Debug.LogWarning(LogPrefix + text);
        }
    }
}
