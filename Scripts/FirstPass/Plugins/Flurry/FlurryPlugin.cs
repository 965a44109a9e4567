using System.Collections.Generic;
using Vintar.Plugins.Flurry.Internal;

namespace Vintar.Plugins.Flurry
{
    public interface IFlurryPlugin
    {
        void SetAppVersion(string version);
        void StartSession(string apiKey, bool crashReportingEnabled);
        void LogEvent(string name);
        void LogEventTimed(string name, bool timed);
        void LogEventWithParameters(string name, string[] keys, string[] values);
        void LogEventTimedWithParameters(string name, string[] keys, string[] values, bool timed);
        void EndTimedEventWithParameters(string name, string[] keys, string[] values);
        void LogError(string errorId, string message);
        void SetUserID(string id);
        void SetAge(int age);
        void SetGender(string gender);
        void SetLocation(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy);
    }

    // The game's analytics. Calls before Init, or on a platform without an implementation, are ignored. A timed
    // event is started once and ended only while started.
    public static class FlurryPlugin
    {
        private static IFlurryPlugin implementation;
        private static readonly List<string> timedEvents = new List<string>();
        private static readonly char[] parameterSeparators = { ';' };

        private delegate void TimedAction();

        public static bool IsSupported { get { return PluginPlatform.IsSupported; } }

        public static bool IsInitialized { get { return implementation != null; } }

        public static void Init(string apiKey, bool crashReportingEnabled, string appVersion)
        {
            if (implementation != null)
                return;
            switch (NerraEngine.Application.platform)
            {
                case PluginPlatform.MacEditor:
                case PluginPlatform.WindowsEditor:
                    implementation = new FlurryEditor();
                    break;
                case PluginPlatform.IPhonePlayer:
                    implementation = new FlurryIOS();
                    break;
                case PluginPlatform.AndroidPlayer:
                    implementation = FlurryAndroid.Create();
                    break;
                default:
                    return;
            }
            if (!string.IsNullOrEmpty(appVersion))
                implementation.SetAppVersion(appVersion);
            implementation.StartSession(apiKey, crashReportingEnabled);
        }

        public static void LogEvent(string name)
        {
            if (implementation != null)
                implementation.LogEvent(name);
        }

        public static void LogEvent(string name, Dictionary<string, string> parameters)
        {
            if (implementation == null)
                return;
            string[] keys, values;
            SplitParameters(parameters, out keys, out values);
            implementation.LogEventWithParameters(name, keys, values);
        }

        // One key and its value, or several joined by ';' (the keys text holds a ';'): both texts are then split at
        // every ';' (empty parts kept), fewer values than keys throw an index-out-of-range error before anything is
        // sent, extra values are ignored and a repeated key keeps its last value. The two forms share one
        // signature; a single key always keeps its whole value.
        public static void LogEvent(string name, string keys, string values)
        {
            if (keys == null || keys.IndexOf(';') < 0)
            {
                if (implementation == null)
                    return;
                Dictionary<string, string> single = new Dictionary<string, string>(1);
                single[keys] = values;
                LogEvent(name, single);
                return;
            }
            string[] keyParts = keys.Split(parameterSeparators);
            string[] valueParts = values.Split(parameterSeparators);
            Dictionary<string, string> parameters = new Dictionary<string, string>(keyParts.Length);
            for (int i = 0; i < keyParts.Length; ++i)
                parameters[keyParts[i]] = valueParts[i];
            LogEvent(name, parameters);
        }

        public static void StartTimedEvent(string name)
        {
            if (implementation != null)
                UpdateTimedEvent(name, true, () => implementation.LogEventTimed(name, true));
        }

        public static void StartTimedEvent(string name, Dictionary<string, string> parameters)
        {
            if (implementation == null)
                return;
            UpdateTimedEvent(name, true, () =>
            {
                string[] keys, values;
                SplitParameters(parameters, out keys, out values);
                implementation.LogEventTimedWithParameters(name, keys, values, true);
            });
        }

        public static void EndTimedEvent(string name)
        {
            if (implementation != null)
                UpdateTimedEvent(name, false, () => implementation.EndTimedEventWithParameters(name, null, null));
        }

        public static void EndTimedEvent(string name, Dictionary<string, string> parameters)
        {
            if (implementation == null)
                return;
            UpdateTimedEvent(name, false, () =>
            {
                string[] keys, values;
                SplitParameters(parameters, out keys, out values);
                implementation.EndTimedEventWithParameters(name, keys, values);
            });
        }

        public static void ClearTimedEvents()
        {
            timedEvents.Clear();
        }

        public static void LogError(string errorId, string message)
        {
            if (implementation != null)
                implementation.LogError(errorId, message);
        }

        public static void SetUserID(string id)
        {
            if (implementation != null)
                implementation.SetUserID(id);
        }

        public static void SetAge(int age)
        {
            if (implementation != null)
                implementation.SetAge(age);
        }

        public static void SetGender(string gender)
        {
            if (implementation != null)
                implementation.SetGender(gender);
        }

        public static void SetLocation(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy)
        {
            if (implementation != null)
                implementation.SetLocation(latitude, longitude, horizontalAccuracy, verticalAccuracy);
        }

        // A start of a name not open opens it and runs the action; an end of an open name closes it and runs
        // the action; anything else does nothing. Names compare ordinally.
        private static void UpdateTimedEvent(string name, bool start, TimedAction action)
        {
            int index = -1;
            for (int i = 0; i < timedEvents.Count; ++i)
                if (string.Equals(timedEvents[i], name, System.StringComparison.Ordinal))
                {
                    index = i;
                    break;
                }
            if (index < 0 && start)
            {
                timedEvents.Add(name);
                action();
            }
            else if (index >= 0 && !start)
            {
                timedEvents.RemoveAt(index);
                action();
            }
        }

        // Null gives two null arrays; otherwise the keys and the values in the dictionary's enumeration order.
        private static void SplitParameters(Dictionary<string, string> parameters, out string[] keys, out string[] values)
        {
            if (parameters == null)
            {
                keys = null;
                values = null;
                return;
            }
            keys = new string[parameters.Count];
            values = new string[parameters.Count];
            int i = 0;
            foreach (KeyValuePair<string, string> pair in parameters)
            {
                keys[i] = pair.Key;
                values[i] = pair.Value;
                ++i;
            }
        }
    }
}
