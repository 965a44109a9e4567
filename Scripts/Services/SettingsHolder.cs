using System;

namespace Vintar.Common
{
    // The settings of the common library, read by key.
    public static class SettingsHolder
    {
        // Null until the remote-settings loader fills it; only that loader replaces it.
        public static TypedDictionary settings;

        // The default while there are no settings, or when the key is absent or its value does not convert.
        public static T Get<T>(string key, T defaultValue, IFormatProvider provider)
        {
            TypedDictionary current = settings;
            if (current == null)
                return defaultValue;
            return current.GetOrDefault<T>(key, defaultValue, provider);
        }
    }
}
