using NerraEngine;

// Integers by number kept on the device, over the player's preferences.
public static class LocalStats
{
    public const string KeyPrefix = "stat.";

    static string Key(int key)
    {
        return KeyPrefix + key;
    }

    // 0 when the number was never set.
    public static int Get(int key)
    {
        return PlayerPrefs.GetInt(Key(key), 0);
    }

    public static void Set(int key, int value)
    {
        PlayerPrefs.SetInt(Key(key), value);
    }

    public static void Save()
    {
        PlayerPrefs.Save();
    }
}
