using System;
using System.Collections.Generic;
using System.Globalization;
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
//
// Each save writes the file and one of two numbered copies beside it ("<file>.0", "<file>.1", the older one),
// each through a new temporary file renamed into place, so the copies hold the last save and the one before.
// A load takes the newest of the file and its copies that reads; every newer one that does not read is moved
// aside under a number of its own ("<file>.unreadable.<n>") and never overwritten. All of them are readable
// by their owner only: they hold purchase receipts.
public static class GameSettings
{
    // Begins with the separator: the persistent folder's text is joined to it as it is.
    public const string FileName = "/GameSettings.dat";
    public const string HeaderText = "NerraGameSettings";
    public const string SectionName = "Settings";

    // The file store's digest key: an integrity salt that tells our files from damaged or foreign ones,
    // not a secret (it ships inside the program).
    public const string FileKey = "GameSettings.v1";

    // The numbered copies of the last two saves.
    public const int CopyCount = 2;

    // A file that was there but could not be read is kept under this suffix and a number of its own.
    public const string KeptSuffix = ".unreadable";

    public const string LoadFailedText = "GameSettings: the settings could not be loaded, the defaults are used: ";
    public const string SaveFailedText = "GameSettings: the defaults could not be saved, they stay in memory: ";
    public const string CopyFailedText = "GameSettings: the copy of the save could not be written: ";
    public const string FellBackText = "GameSettings: the newest settings file did not read, an older save is used: ";
    public const string KeepFailedText = "GameSettings: an unreadable settings file could not be moved aside: ";
    public const string BadHeaderMessage = "The file is no settings file.";
    public const string BadSectionCountMessage = "The settings file holds a bad section count.";
    public const string BadSectionLengthMessage = "A section of the settings file has a bad length.";
    public const string NoFolderMessage = "There is no persistent data folder.";
    public const string NothingReadMessage = "Neither the settings file nor a copy of it reads.";

    static readonly DataEntry<Data>[] entries;
    static readonly string filePath;
    static DataStore<Data> current;
    // The files of the set the last load found unreadable, newest first.
    static readonly List<string> unreadable = new List<string>();

    static GameSettings()
    {
        entries = SettingsFile.CreateEntries(DateTime.UtcNow);
        // Without a folder the name alone would be a path at the top of the file system.
        string folder = null;
        try
        {
            folder = Application.persistentDataPath;
        }
        catch (Exception)
        {
        }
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

    static DataStore<Data> NewCollection()
    {
        return new DataStore<Data>(entries, SettingsFile.Identity);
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

    // The numbered copy n of the settings file.
    public static string CopyPath(int number)
    {
        return filePath + FileStore.CopySeparator + number.ToString(CultureInfo.InvariantCulture);
    }

    // The unreadable files kept so far, in the order of their numbers.
    public static List<string> KeptFiles()
    {
        List<string> kept = new List<string>();
        if (filePath == null)
            return kept;
        List<KeyValuePair<int, string>> numbered = new List<KeyValuePair<int, string>>();
        foreach (FileInfo file in FileStore.GetNumberedFiles(filePath + KeptSuffix, true))
            numbered.Add(new KeyValuePair<int, string>(FileStore.NumberOf(file.Name), file.FullName));
        numbered.Sort((a, b) => a.Key.CompareTo(b.Key));
        foreach (KeyValuePair<int, string> entry in numbered)
            kept.Add(entry.Value);
        return kept;
    }

    static void Recover(Exception failure)
    {
        Debug.LogError(LoadFailedText + failure.Message);
        KeepUnreadableFiles();
        ResetToDefaults();
    }

    // Moves each unreadable file aside under the next free number, so that no save overwrites it; a file that
    // cannot be moved stops the reset from overwriting it.
    static void KeepUnreadableFiles()
    {
        while (unreadable.Count > 0)
        {
            string file = unreadable[0];
            if (File.Exists(file))
            {
                int number = 0;
                foreach (string kept in KeptFiles())
                    number = Math.Max(number, FileStore.NumberOf(kept) + 1);
                string target = filePath + KeptSuffix + FileStore.CopySeparator + number.ToString(CultureInfo.InvariantCulture);
                File.Move(file, target);
                FileStore.RestrictToOwner(target);
            }
            unreadable.RemoveAt(0);
        }
    }

    // The newest of the file and its copies that reads. Those newer that do not are noted as unreadable and,
    // when an older one reads, moved aside at once.
    static DataStore<Data> Load()
    {
        if (filePath == null)
            throw new IOException(NoFolderMessage);
        unreadable.Clear();
        byte[] keyBytes = Encoding.UTF8.GetBytes(FileKey);
        List<FileInfo> candidates = FileStore.GetNumberedFiles(filePath, false);
        string reasons = string.Empty;
        foreach (FileInfo candidate in candidates)
        {
            DataStore<Data> loaded = null;
            byte[] block = FileStore.ReadRecord(candidate.FullName, keyBytes);
            if (block == null)
            {
                reasons += " " + candidate.Name + ": " + FileStore.NothingLoadedMessage;
            }
            else
            {
                try
                {
                    // No settings section: the defaults, and the file stays as it is until the next save.
                    loaded = SettingsFile.Decode(block, entries) ?? NewCollection();
                }
                catch (Exception e)
                {
                    reasons += " " + candidate.Name + ": " + e.Message;
                }
            }
            if (loaded == null)
            {
                unreadable.Add(candidate.FullName);
                continue;
            }
            if (unreadable.Count > 0)
            {
                Debug.LogError(FellBackText + candidate.FullName);
                try
                {
                    KeepUnreadableFiles();
                }
                catch (Exception e)
                {
                    Debug.LogError(KeepFailedText + e.Message);
                }
            }
            return loaded;
        }
        if (candidates.Count > 0)
            throw new IOException(NothingReadMessage + reasons);
        throw new FileNotFoundException(FileStore.NothingLoadedMessage, filePath);
    }

    // Writes the file, then the older of its copies, then clears the changed mark. A failure of the file
    // reaches the caller; one of the copy is logged (the file holds the save).
    public static void Save()
    {
        if (filePath == null)
            throw new IOException(NoFolderMessage);
        byte[] block = SettingsFile.Encode(current);
        FileStore.Save(filePath, block, FileKey, 0, -1, 0, 0, null, 0, 0, true);
        try
        {
            FileStore.Save(OlderCopy(), block, FileKey, 0, -1, 0, 0, null, 0, 0, true);
        }
        catch (Exception e)
        {
            Debug.LogError(CopyFailedText + e.Message);
        }
        current.ClearDirty();
    }

    // The copy to overwrite: a missing one first, else the one written longest ago.
    static string OlderCopy()
    {
        string older = null;
        DateTime olderTime = DateTime.MaxValue;
        for (int number = 0; number < CopyCount; ++number)
        {
            string copy = CopyPath(number);
            if (!File.Exists(copy))
                return copy;
            DateTime written = File.GetLastWriteTimeUtc(copy);
            if (written < olderTime)
            {
                older = copy;
                olderTime = written;
            }
        }
        return older;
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

// The settings file's block, apart from the file: the entry table, and the block written from a collection
// and read into one. Touches no engine state, so that any block can be read on its own.
public static class SettingsFile
{
    // A section takes at least an empty name (one byte) and its length.
    const int SmallestSection = 1 + 4;

    // The entry mapping of the collections: each key maps to its own value.
    public static readonly Func<Data, int> Identity = key => (int)key;

    static TypedDataEntry<Data, T> Entry<T>(Data key, T value)
    {
        return new TypedDataEntry<Data, T>(key, value);
    }

    // The defaults in key order; keys 13 and 14 are a day and an hour after now.
    public static DataEntry<Data>[] CreateEntries(DateTime now)
    {
        return new DataEntry<Data>[]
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
    }

    // The collection of the block's settings section over the entries; null when it has none. A bad
    // header, a section count or length that the block cannot hold, or a bad section is an error (an I/O
    // error, or the store's own).
    public static DataStore<Data> Decode(byte[] block, DataEntry<Data>[] entries)
    {
        DataStore<Data> loaded = null;
        using (MemoryStream stream = new MemoryStream(block, false))
        {
            BinaryReader reader = new BinaryReader(stream, new UTF8Encoding(false));
            if (reader.ReadString() != GameSettings.HeaderText)
                throw new IOException(GameSettings.BadHeaderMessage);
            int count = reader.ReadInt32();
            if (count < 0 || count > (stream.Length - stream.Position) / SmallestSection)
                throw new IOException(GameSettings.BadSectionCountMessage);
            for (int i = 0; i < count; ++i)
            {
                string name = reader.ReadString();
                int length = reader.ReadInt32();
                if (length < 0 || length > stream.Length - stream.Position)
                    throw new IOException(GameSettings.BadSectionLengthMessage);
                if (name == GameSettings.SectionName)
                {
                    // The store reads its section only, never into the next one.
                    using (MemoryStream section = new MemoryStream(block, (int)stream.Position, length, false))
                        loaded = DataStore<Data>.Create(section, entries, Identity);
                }
                stream.Position += length;
            }
        }
        return loaded;
    }

    // The file's block for the collection.
    public static byte[] Encode(DataStore<Data> collection)
    {
        using (MemoryStream outer = new MemoryStream())
        {
            BinaryWriter writer = new BinaryWriter(outer, new UTF8Encoding(false));
            writer.Write(GameSettings.HeaderText);
            writer.Write(1);
            byte[] payload;
            using (MemoryStream section = new MemoryStream())
            {
                collection.Save(section);
                payload = section.ToArray();
            }
            writer.Write(GameSettings.SectionName);
            writer.Write(payload.Length);
            writer.Write(payload);
            writer.Flush();
            return outer.ToArray();
        }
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
