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
            string[] parts = word.Split('=');
            int slot, value;
            if (parts.Length != 2 || !int.TryParse(parts[0], out slot) || !int.TryParse(parts[1], out value) ||
                slot == (int)Data.UserId)
            {
                Debug.LogError(LogPrefix + "the save entry \"" + word + "\" is no <entry>=<whole number>");
                Application.Quit();
                return;
            }
            GameSave.SetInt(slot, value);
            Debug.Log(LogPrefix + "saved entry " + slot + " = " + GameSave.GetInt(slot));
        }
        GameSave.Save();
        Debug.Log(LogPrefix + "saved " + GameSave.GetString((int)Data.UserId));
        Application.Quit();
    }
}
