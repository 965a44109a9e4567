using System;
using System.IO;
using System.Text;
using NerraEngine;
using Vintar.Common;

// The player's persistent settings: one typed value per member of Data, loaded from the settings file in
// the persistent data folder when the class is first touched, changed through Instance and written back
// by Save or SaveIfChanged. Main thread only.
//
// The file is one checked record of the file store holding a block of (little-endian, strings as the
// binary writer writes them):
//
//   [header text][section count: int32] then per section [name][payload length: int32][payload]
//
// The settings are the payload of the section named SectionName, the store's own serialization; other
// sections are skipped.
public static class GameSettings
{
    // Begins with the separator: the persistent folder's text is joined to it as it is.
    public const string FileName = "/GameSettings.dat";
    public const string HeaderText = "NerraGameSettings";
    public const string SectionName = "Settings";

    // The file store's digest key: an integrity salt that tells our files from damaged or foreign ones,
    // not a secret (it ships inside the program).
    public const string FileKey = "GameSettings.v1";

    // A file that was there but could not be read is kept under this suffix before the defaults replace it.
    public const string KeptSuffix = ".unreadable";

    public const string LoadFailedText = "GameSettings: the settings could not be loaded, the defaults are used: ";
    public const string SaveFailedText = "GameSettings: the defaults could not be saved, they stay in memory: ";
    public const string BadHeaderMessage = "The file is no settings file.";
    public const string BadSectionCountMessage = "The settings file holds a bad section count.";
    public const string BadSectionLengthMessage = "A section of the settings file has a bad length.";
    public const string NoFolderMessage = "There is no persistent data folder.";

    // A section takes at least an empty name (one byte) and its length.
    const int SmallestSection = 1 + 4;

    static readonly DataEntry<Data>[] entries;
    static readonly string filePath;
    static readonly Func<Data, int> identity = IdentityMapping;
    static DataStore<Data> current;

    static GameSettings()
    {
        DateTime now = DateTime.UtcNow;
        entries = new DataEntry<Data>[]
        {
            Entry(Data.UserId, ""),
            Entry(Data.FirstFlag, false),
            Entry(Data.SecondFlag, false),
            Entry(Data.CharacterDatabase, ""),
            Entry(Data.CharacterDatabaseVersion, 0),
            Entry(Data.MusicVolume, 1.0f),
            Entry(Data.EffectsVolume, 1.0f),
            Entry(Data.SeenChallenges, ""),
            Entry(Data.SeenFriendChallenges, ""),
            Entry(Data.FriendCache, ""),
            Entry(Data.PendingReceipts, ""),
            Entry(Data.NotificationsEnabled, false),
            Entry(Data.FirstTime, DateTime.MinValue),
            Entry(Data.DailyTime, now.AddMilliseconds(86400000.0)),
            Entry(Data.HourlyTime, now.AddMilliseconds(3600000.0)),
            Entry(Data.FirstCount, 0),
            Entry(Data.SecondCount, 0),
            Entry(Data.ThirdCount, 0),
            Entry(Data.SecondTime, DateTime.MinValue),
            Entry(Data.FourthCount, 0),
            Entry(Data.ThirdFlag, false),
            Entry(Data.TipCounter, 0),
            Entry(Data.FirstPurchaseReported, false),
        };
        // Without a folder the name alone would be a path at the top of the file system.
        string folder = Application.persistentDataPath;
        filePath = string.IsNullOrEmpty(folder) ? null : folder + FileName;

        Exception failure;
        try
        {
            current = Load();
            return;
        }
        catch (Exception e)
        {
            failure = e;
        }
        // The reset runs at most twice; when its save fails again the defaults stay in memory, so the class
        // stays usable for the run.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            try
            {
                Recover(failure);
                return;
            }
            catch (Exception e)
            {
                failure = e;
            }
        }
        Debug.LogError(SaveFailedText + failure.Message);
        current = NewCollection();
    }

    static TypedDataEntry<Data, T> Entry<T>(Data key, T value)
    {
        return new TypedDataEntry<Data, T>(key, value);
    }

    static int IdentityMapping(Data key)
    {
        return (int)key;
    }

    static DataStore<Data> NewCollection()
    {
        return new DataStore<Data>(entries, identity);
    }

    // Never null once the class is initialized.
    public static DataStore<Data> Instance
    {
        get { return current; }
    }

    // The settings file: the persistent folder's text followed by FileName; null without a folder.
    public static string FilePath
    {
        get { return filePath; }
    }

    static void Recover(Exception failure)
    {
        Debug.LogError(LoadFailedText + failure.Message);
        KeepUnreadableFile();
        ResetToDefaults();
    }

    // A copy of a file that exists but did not read, so that overwriting it loses nothing; a copy that
    // cannot be made stops the reset from overwriting it.
    static void KeepUnreadableFile()
    {
        if (filePath != null && File.Exists(filePath))
            File.Copy(filePath, filePath + KeptSuffix, true);
    }

    static DataStore<Data> Load()
    {
        if (filePath == null)
            throw new IOException(NoFolderMessage);
        byte[] block = FileStore.Load(filePath, FileKey, null, false);
        DataStore<Data> loaded = null;
        using (MemoryStream stream = new MemoryStream(block, false))
        {
            BinaryReader reader = new BinaryReader(stream, new UTF8Encoding(false));
            if (reader.ReadString() != HeaderText)
                throw new IOException(BadHeaderMessage);
            int count = reader.ReadInt32();
            if (count < 0 || count > (stream.Length - stream.Position) / SmallestSection)
                throw new IOException(BadSectionCountMessage);
            for (int i = 0; i < count; ++i)
            {
                string name = reader.ReadString();
                int length = reader.ReadInt32();
                if (length < 0 || length > stream.Length - stream.Position)
                    throw new IOException(BadSectionLengthMessage);
                if (name == SectionName)
                {
                    // The store reads its section only, never into the next one.
                    using (MemoryStream section = new MemoryStream(block, (int)stream.Position, length, false))
                        loaded = DataStore<Data>.Create(section, entries, identity);
                }
                stream.Position += length;
            }
        }
        // No settings section: the defaults, and the file stays as it is until the next save.
        return loaded ?? NewCollection();
    }

    // The file's block for the collection.
    public static byte[] Encode(DataStore<Data> collection)
    {
        using (MemoryStream outer = new MemoryStream())
        {
            BinaryWriter writer = new BinaryWriter(outer, new UTF8Encoding(false));
            writer.Write(HeaderText);
            writer.Write(1);
            byte[] payload;
            using (MemoryStream section = new MemoryStream())
            {
                collection.Save(section);
                payload = section.ToArray();
            }
            writer.Write(SectionName);
            writer.Write(payload.Length);
            writer.Write(payload);
            writer.Flush();
            return outer.ToArray();
        }
    }

    // Writes the whole file, then clears the changed mark; failures reach the caller.
    public static void Save()
    {
        if (filePath == null)
            throw new IOException(NoFolderMessage);
        FileStore.Save(filePath, Encode(current), FileKey, 0, -1, 0, 0, null, 0, 0);
        current.ClearDirty();
    }

    public static void SaveIfChanged()
    {
        if (current.IsDirty())
            Save();
    }

    public static void ResetToDefaults()
    {
        current = NewCollection();
        Save();
    }
}

// The save store under its slot numbers: slot n is the setting (Data)n.
public static class GameSave
{
    public static DataStore<Data> Instance
    {
        get { return GameSettings.Instance; }
    }

    public static string GetString(int slot)
    {
        return GameSettings.Instance.Get<string>((Data)slot);
    }

    public static void SetString(int slot, string value)
    {
        GameSettings.Instance.Set((Data)slot, value);
    }

    public static int GetInt(int slot)
    {
        return GameSettings.Instance.Get<int>((Data)slot);
    }

    public static void SetInt(int slot, int value)
    {
        GameSettings.Instance.Set((Data)slot, value);
    }

    public static float GetFloat(int slot)
    {
        return GameSettings.Instance.Get<float>((Data)slot);
    }

    public static void SetFloat(int slot, float value)
    {
        GameSettings.Instance.Set((Data)slot, value);
    }

    public static bool GetBool(int slot)
    {
        return GameSettings.Instance.Get<bool>((Data)slot);
    }

    public static void SetBool(int slot, bool value)
    {
        GameSettings.Instance.Set((Data)slot, value);
    }

    public static DateTime GetDateTime(int slot)
    {
        return GameSettings.Instance.Get<DateTime>((Data)slot);
    }

    public static void SetDateTime(int slot, DateTime value)
    {
        GameSettings.Instance.Set((Data)slot, value);
    }

    public static void Save()
    {
        GameSettings.Save();
    }
}
