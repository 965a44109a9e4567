using System.Runtime.InteropServices;
using NerraEngine;

namespace Vintar.Plugins.Flurry.Internal
{
    // The iOS implementation: each call one native entry point.
    public class FlurryIOS : IFlurryPlugin
    {
        [DllImport("__Internal")] private static extern void _flurryplugin_setAppVersion(string version);
        [DllImport("__Internal")] private static extern void _flurryplugin_startSession(string apiKey, bool crashReportingEnabled,
            bool debugLogEnabled);
        [DllImport("__Internal")] private static extern void _flurryplugin_logEvent(string name);
        [DllImport("__Internal")] private static extern void _flurryplugin_logEventTimed(string name, bool timed);
        [DllImport("__Internal")] private static extern void _flurryplugin_logEventWithParameters(string name, int count,
            string[] keys, string[] values);
        [DllImport("__Internal")] private static extern void _flurryplugin_logEventTimedWithParameters(string name, int count,
            string[] keys, string[] values, bool timed);
        [DllImport("__Internal")] private static extern void _flurryplugin_endTimedEventWithParameters(string name, int count,
            string[] keys, string[] values);
        [DllImport("__Internal")] private static extern void _flurryplugin_logError(string errorId, string message);
        [DllImport("__Internal")] private static extern void _flurryplugin_setUserID(string id);
        [DllImport("__Internal")] private static extern void _flurryplugin_setAge(int age);
        [DllImport("__Internal")] private static extern void _flurryplugin_setGender(string gender);
        [DllImport("__Internal")] private static extern void _flurryplugin_setLocation(double latitude, double longitude,
            float horizontalAccuracy, float verticalAccuracy);

        // The entries both arrays have: 0 when either is missing. The native side reads that many of each.
        private static int Count(string[] keys, string[] values)
        {
            if (keys == null || values == null)
                return 0;
            return Mathf.Min(keys.Length, values.Length);
        }

        public void SetAppVersion(string version) { _flurryplugin_setAppVersion(version); }

        // The client's own debug log stays off.
        public void StartSession(string apiKey, bool crashReportingEnabled)
        {
            _flurryplugin_startSession(apiKey, crashReportingEnabled, false);
        }

        public void LogEvent(string name) { _flurryplugin_logEvent(name); }
        public void LogEventTimed(string name, bool timed) { _flurryplugin_logEventTimed(name, timed); }

        public void LogEventWithParameters(string name, string[] keys, string[] values)
        {
            _flurryplugin_logEventWithParameters(name, Count(keys, values), keys, values);
        }

        public void LogEventTimedWithParameters(string name, string[] keys, string[] values, bool timed)
        {
            _flurryplugin_logEventTimedWithParameters(name, Count(keys, values), keys, values, timed);
        }

        public void EndTimedEventWithParameters(string name, string[] keys, string[] values)
        {
            _flurryplugin_endTimedEventWithParameters(name, Count(keys, values), keys, values);
        }

        public void LogError(string errorId, string message) { _flurryplugin_logError(errorId, message); }
        public void SetUserID(string id) { _flurryplugin_setUserID(id); }
        public void SetAge(int age) { _flurryplugin_setAge(age); }
        public void SetGender(string gender) { _flurryplugin_setGender(gender); }

        public void SetLocation(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy)
        {
            _flurryplugin_setLocation(latitude, longitude, horizontalAccuracy, verticalAccuracy);
        }
    }

    // The editors' implementation: nothing is sent.
    public class FlurryEditor : IFlurryPlugin
    {
        public void SetAppVersion(string version) { }
        public void StartSession(string apiKey, bool crashReportingEnabled) { }
        public void LogEvent(string name) { }
        public void LogEventTimed(string name, bool timed) { }
        public void LogEventWithParameters(string name, string[] keys, string[] values) { }
        public void LogEventTimedWithParameters(string name, string[] keys, string[] values, bool timed) { }
        public void EndTimedEventWithParameters(string name, string[] keys, string[] values) { }
        public void LogError(string errorId, string message) { }
        public void SetUserID(string id) { }
        public void SetAge(int age) { }
        public void SetGender(string gender) { }
        public void SetLocation(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy) { }
    }

    // The Android placeholder: keeps what the session started with, sends nothing.
    public class FlurryAndroid : MonoBehaviour, IFlurryPlugin
    {
        public const string ObjectName = "FlurryAndroid";

        public string ApiKey { get; private set; }
        public bool CrashReportingEnabled { get; private set; }

        public static FlurryAndroid Create()
        {
            return PluginPlatform.CreateReceiver<FlurryAndroid>(ObjectName);
        }

        public void SetAppVersion(string version) { }

        public void StartSession(string apiKey, bool crashReportingEnabled)
        {
            ApiKey = apiKey;
            CrashReportingEnabled = crashReportingEnabled;
        }

        public void LogEvent(string name) { }
        public void LogEventTimed(string name, bool timed) { }
        public void LogEventWithParameters(string name, string[] keys, string[] values) { }
        public void LogEventTimedWithParameters(string name, string[] keys, string[] values, bool timed) { }
        public void EndTimedEventWithParameters(string name, string[] keys, string[] values) { }
        public void LogError(string errorId, string message) { }
        public void SetUserID(string id) { }
        public void SetAge(int age) { }
        public void SetGender(string gender) { }
        public void SetLocation(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy) { }
    }
}
