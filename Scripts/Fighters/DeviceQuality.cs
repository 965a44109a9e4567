using System;
using NerraEngine;

// The device's graphics level, classified once on first use from the device generation, the model text and
// the screen size: 0 low, 1 high (2 and 3 are accepted too). The level gives whether the high-quality
// features (the projected shadows among them) are on and the engine quality-settings index to use; it can
// be set later, and Changed is raised after every set. Main thread only.
public class DeviceQuality
{
    // Model families whose generation digit follows the prefix (at the fifth, seventh and fifth character).
    public const string PrefixA = "iPad";
    public const string PrefixB = "iPhone";
    public const string PrefixC = "iPod";
    public const int ScreenLimit = 1024;

    public Action Changed;
    public int Level = 1;
    public bool HighQuality;
    public int QualityIndex;

    static DeviceQuality instance;

    public static DeviceQuality Instance
    {
        get
        {
            if (instance == null)
            {
                instance = new DeviceQuality();
                instance.SetLevel(DetectLevel());
            }
            return instance;
        }
    }

    public void SetLevel(int level)
    {
        Level = level;
        HighQuality = level == 1 || level == 3;
        QualityIndex = HighQuality ? 1 : 0;
        if (Changed != null)
            Changed();
    }

    public static void SetLevelOf(int level)
    {
        Instance.SetLevel(level);
    }

    public static int GetLevel()
    {
        return Instance.Level;
    }

    public static bool IsHighQuality()
    {
        return Instance.HighQuality;
    }

    public static int GetQualityIndex()
    {
        return Instance.QualityIndex;
    }

    public static void AddChanged(Action handler)
    {
        Instance.Changed += handler;
    }

    public static void RemoveChanged(Action handler)
    {
        Instance.Changed -= handler;
    }

    public static int DetectLevel()
    {
        return LevelFor(iPhone.generation, SystemInfo.deviceModel, Screen.width, Screen.height);
    }

    // The classification itself, from the three values the engine gives.
    public static int LevelFor(int generation, string model, int screenWidth, int screenHeight)
    {
        if (generation >= 1 && generation <= 22)
            return generation <= 9 || generation == 15 ? 0 : 1;
        if (model != null)
        {
            if (HasPrefix(model, PrefixA, 5))
            {
                if (model[4] == '1')
                    return 0;
            }
            else if (HasPrefix(model, PrefixB, 7))
            {
                char digit = model[6];
                if (digit >= '1' && digit <= '3')
                    return 0;
            }
            else if (HasPrefix(model, PrefixC, 5))
            {
                char digit = model[4];
                if (digit >= '1' && digit <= '4')
                    return 0;
            }
        }
        return screenHeight > ScreenLimit && screenWidth > ScreenLimit ? 1 : 0;
    }

    static bool HasPrefix(string model, string prefix, int least)
    {
        return model.Length >= least && model.StartsWith(prefix, StringComparison.OrdinalIgnoreCase);
    }
}
