using System.Collections.Generic;
using System.IO;
using NerraEngine;

namespace Vintar.Common
{
    // The game's outside services' ids, keys and addresses: the settings file of the data folder, never code.
    // An empty value leaves that service off.
    public static class ServiceSettings
    {
        public const string FileName = "ServiceSettings.txt";

        // "key=value" lines; blank lines, "#" comments and lines without "=" are skipped, values are trimmed. A
        // missing file gives no settings.
        public static Dictionary<string, string> Read(string path)
        {
            Dictionary<string, string> settings = new Dictionary<string, string>();
            if (!File.Exists(path))
                return settings;
            foreach (string line in File.ReadAllLines(path))
            {
                string text = line.Trim();
                int separator = text.IndexOf('=');
                if (text.Length == 0 || text[0] == '#' || separator <= 0)
                    continue;
                settings[text.Substring(0, separator).Trim()] = text.Substring(separator + 1).Trim();
            }
            return settings;
        }

        // The data folder's settings.
        public static Dictionary<string, string> Load()
        {
            return Read(Path.Combine(Application.dataPath, FileName));
        }

        // The value of the key; empty when absent.
        public static string Value(Dictionary<string, string> settings, string key)
        {
            string value;
            return settings != null && settings.TryGetValue(key, out value) ? value : "";
        }
    }
}
