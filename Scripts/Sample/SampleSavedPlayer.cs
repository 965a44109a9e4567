using System;
using NerraEngine;

// The saved player of a game run (--script-class SampleSavedPlayer): stores "u-1" as the saved user id in the
// game's settings of this user's data folder, then quits, so that the game started next signs that player in.
// NERRA_SAVED_PLAYER_ENTRIES may name more whole-number save entries to store with it: "<entry>=<value>" words.
public class SampleSavedPlayer : MonoBehaviour
{
    public const string LogPrefix = "SampleSavedPlayer: ";
    public const string UserId = "u-1";
    public const string EntriesVariable = "NERRA_SAVED_PLAYER_ENTRIES";

    void Start()
    {
        GameSave.SetString((int)Data.UserId, UserId);
        string entries = Environment.GetEnvironmentVariable(EntriesVariable);
        foreach (string word in (entries ?? string.Empty).Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries))
        {
            string fault = StoreEntry(word);
            if (fault != null)
            {
                // Nothing is saved: the run that wanted the entries stops at the missing saved player.
                Debug.LogError(LogPrefix + "the save entry \"" + word + "\" " + fault);
                Application.Quit();
                return;
            }
        }
        GameSave.Save();
        Debug.Log(LogPrefix + "saved " + GameSave.GetString((int)Data.UserId));
        Application.Quit();
    }

    // Stores one "<entry>=<value>" word; null, or what is wrong with it.
    static string StoreEntry(string word)
    {
        string[] parts = word.Split('=');
        int slot, value;
        if (parts.Length != 2 || !int.TryParse(parts[0], out slot) || !int.TryParse(parts[1], out value))
            return "is no <entry>=<whole number>";
        if (slot == (int)Data.UserId)
            return "would replace the saved user id";
        try
        {
            GameSave.SetInt(slot, value);
        }
        catch (SystemException)
        {
            // An entry the save does not have, or one that holds no whole number.
            return "names no whole-number entry of the game's save";
        }
        Debug.Log(LogPrefix + "saved entry " + slot + " = " + GameSave.GetInt(slot));
        return null;
    }
}
