using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // A preference that could not be written.
    public sealed class PreferencesException : Exception
    {
        public PreferencesException(string error) : base(error)
        {
        }
    }

    // The player's own integers, floats and strings by key, kept between runs.
    public sealed class PlayerPrefs
    {
        private const string WriteFailed = "Could not store preference value";

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TrySetInt(string key, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TrySetFloat(string key, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TrySetSetString(string key, string value);

        public static void SetInt(string key, int value)
        {
            if (!TrySetInt(key, value))
                throw new PreferencesException(WriteFailed);
        }

        public static void SetFloat(string key, float value)
        {
            if (!TrySetFloat(key, value))
                throw new PreferencesException(WriteFailed);
        }

        public static void SetString(string key, string value)
        {
            if (!TrySetSetString(key, value))
                throw new PreferencesException(WriteFailed);
        }

        // A key holding a value of another kind reads as the default.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetInt(string key, int defaultValue);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetFloat(string key, float defaultValue);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetString(string key, string defaultValue);

        public static string GetString(string key)
        {
            return GetString(key, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasKey(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteKey(string key);

        // Writes the store to its file now.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Save();
    }
}
