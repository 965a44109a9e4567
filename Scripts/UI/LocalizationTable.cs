using System;
using System.Collections.Generic;
using NerraEngine;

// The toolkit's user-visible texts in several languages: one comma-separated table of all languages
// (a header row of the key column and one column per language, then one row per key), or a table of
// key = value lines for a single language. The chosen language is kept in the player preferences and
// every change is broadcast to the UI so that localized labels refresh.
public static class LocalizationTable
{
    public const string LanguagePreferenceKey = "Language";
    public const string DefaultLanguage = "English";
    public const string CombinedTableResource = "UILocalization";
    public const string KeyColumnText = "KEY";
    public const string MobileSuffix = " Mobile";
    public const string LanguageChangedMessage = "NotifyLanguageChanged";

    private const string DuplicateKeyPrefix = "The localization table holds the key \"";
    private const string DuplicateKeySuffix = "\" more than once; its first row is kept";

    public delegate byte[] ResourceLoader(string name);

    // Used instead of the engine's resources when set.
    public static ResourceLoader resourceLoader;

    private static bool localizationSet;
    private static string[] languageList;
    private static Dictionary<string, string> singleTable = new Dictionary<string, string>();
    private static Dictionary<string, string[]> multiTable = new Dictionary<string, string[]>();
    private static int languageIndex = -1;
    private static string language;

    // Always true; kept for older callers.
    public static bool isActive
    {
        get { return true; }
    }

    public static Dictionary<string, string[]> combinedTable
    {
        get
        {
            if (!localizationSet)
                currentLanguage = PlayerPrefs.GetString(LanguagePreferenceKey, DefaultLanguage);
            return multiTable;
        }
        set
        {
            localizationSet = value != null;
            multiTable = value ?? new Dictionary<string, string[]>();
        }
    }

    public static string[] languageNames
    {
        get
        {
            if (!localizationSet)
                LoadTables(PlayerPrefs.GetString(LanguagePreferenceKey, DefaultLanguage));
            return languageList;
        }
    }

    public static string currentLanguage
    {
        get
        {
            if (string.IsNullOrEmpty(language))
            {
                string[] names = languageNames;
                string fallback = names != null && names.Length > 0 ? names[0] : DefaultLanguage;
                language = PlayerPrefs.GetString(LanguagePreferenceKey, fallback);
                LoadAndUse(language);
            }
            return language;
        }
        set
        {
            if (string.Equals(language, value, StringComparison.Ordinal))
                return;
            language = value;
            LoadAndUse(value);
        }
    }

    // Forgets every table and the language, as on a fresh start (the preference stays).
    public static void Reset()
    {
        localizationSet = false;
        languageList = null;
        singleTable = new Dictionary<string, string>();
        multiTable = new Dictionary<string, string[]>();
        languageIndex = -1;
        language = null;
    }

    private static byte[] FetchResource(string name)
    {
        if (resourceLoader != null)
            return resourceLoader(name);
        TextAsset asset = Resources.Load(name, typeof(TextAsset)) as TextAsset;
        return asset != null ? asset.bytes : null;
    }

    private static bool LoadTables(string languageName)
    {
        byte[] bytes = null;
        if (!localizationSet)
        {
            bytes = FetchResource(CombinedTableResource);
            localizationSet = true;
        }
        if (LoadCombined(bytes))
            return true;
        if (string.IsNullOrEmpty(languageName))
            return false;
        bytes = FetchResource(languageName);
        if (bytes == null)
            return false;
        LoadText(languageName, bytes);
        return true;
    }

    private static bool LoadAndUse(string languageName)
    {
        if (!string.IsNullOrEmpty(languageName))
        {
            if (multiTable.Count == 0 && !LoadTables(languageName))
                return false;
            if (UseLanguage(languageName))
                return true;
        }
        if (singleTable.Count > 0)
            return true;
        singleTable.Clear();
        multiTable.Clear();
        if (string.IsNullOrEmpty(languageName))
            PlayerPrefs.DeleteKey(LanguagePreferenceKey);
        return false;
    }

    public static void LoadText(TextAsset asset)
    {
        if (asset == null)
            return;
        TextDataReader reader = new TextDataReader(asset);
        SetLanguageTable(asset.name, reader.ReadKeyValueTable());
    }

    public static void LoadText(string languageName, byte[] bytes)
    {
        if (bytes == null)
            return;
        TextDataReader reader = new TextDataReader(bytes);
        SetLanguageTable(languageName, reader.ReadKeyValueTable());
    }

    public static bool LoadCombined(TextAsset asset)
    {
        return asset != null && LoadCombined(asset.bytes, asset);
    }

    public static bool LoadCombined(byte[] bytes)
    {
        return LoadCombined(bytes, null);
    }

    private static bool LoadCombined(byte[] bytes, NerraEngine.Object context)
    {
        if (bytes == null)
            return false;
        TextDataReader reader = new TextDataReader(bytes);
        BetterList<string> header = reader.ReadCommaSeparatedRow();
        if (header == null || header.size < 2)
            return false;
        // Whatever leads the file (a byte-order mark) does not matter.
        header[0] = KeyColumnText;
        string[] names = new string[header.size - 1];
        for (int i = 0; i < names.Length; ++i)
            names[i] = header[i + 1];
        languageList = names;
        multiTable.Clear();
        AddRow(header, context);
        for (BetterList<string> row = reader.ReadCommaSeparatedRow(); row != null; row = reader.ReadCommaSeparatedRow())
            AddRow(row, context);
        return true;
    }

    private static void AddRow(BetterList<string> cells, NerraEngine.Object context)
    {
        if (cells.size < 2)
            return;
        string key = cells[0];
        if (multiTable.ContainsKey(key))
        {
            Debug.LogError(DuplicateKeyPrefix + key + DuplicateKeySuffix, context);
            return;
        }
        string[] texts = new string[cells.size - 1];
        for (int i = 0; i < texts.Length; ++i)
            texts[i] = cells[i + 1];
        multiTable.Add(key, texts);
    }

    public static void SetLanguageTable(string languageName, Dictionary<string, string> table)
    {
        language = languageName;
        PlayerPrefs.SetString(LanguagePreferenceKey, languageName);
        singleTable = table ?? new Dictionary<string, string>();
        localizationSet = false;
        languageIndex = -1;
        languageList = new string[] { languageName };
        UIScaleRoot.Broadcast(LanguageChangedMessage);
    }

    private static bool UseLanguage(string languageName)
    {
        languageIndex = -1;
        string[] header;
        if (multiTable.Count == 0 || !multiTable.TryGetValue(KeyColumnText, out header))
            return false;
        for (int i = 0; i < header.Length; ++i)
        {
            if (header[i] != languageName)
                continue;
            singleTable.Clear();
            languageIndex = i;
            language = languageName;
            PlayerPrefs.SetString(LanguagePreferenceKey, languageName);
            UIScaleRoot.Broadcast(LanguageChangedMessage);
            return true;
        }
        return false;
    }

    public static string Lookup(string key)
    {
        if (!localizationSet)
            currentLanguage = PlayerPrefs.GetString(LanguagePreferenceKey, DefaultLanguage);
        if (key == null)
            return null;
        string text;
        if (TryLookup(key + MobileSuffix, out text) || TryLookup(key, out text))
            return text;
        return key;
    }

    private static bool TryLookup(string key, out string text)
    {
        string[] texts;
        if (languageIndex != -1 && multiTable.TryGetValue(key, out texts))
        {
            if (languageIndex < texts.Length)
            {
                text = texts[languageIndex];
                return true;
            }
            text = null;
            return false;
        }
        return singleTable.TryGetValue(key, out text);
    }

    public static string LookupFormatted(string key, params object[] arguments)
    {
        return string.Format(Lookup(key), arguments);
    }

    // Kept for older callers.
    public static string Get(string key)
    {
        return Lookup(key);
    }

    public static bool HasKey(string key)
    {
        if (!localizationSet)
            currentLanguage = PlayerPrefs.GetString(LanguagePreferenceKey, DefaultLanguage);
        if (key == null)
            return false;
        string mobile = key + MobileSuffix;
        return multiTable.ContainsKey(mobile) || multiTable.ContainsKey(key) || singleTable.ContainsKey(mobile)
            || singleTable.ContainsKey(key);
    }
}
