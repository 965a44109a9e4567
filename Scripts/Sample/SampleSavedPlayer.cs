using NerraEngine;

// The saved player of a game run (--script-class SampleSavedPlayer): stores "u-1" as the saved user id in the
// game's settings of this user's data folder, then quits, so that the game started next signs that player in.
public class SampleSavedPlayer : MonoBehaviour
{
    public const string LogPrefix = "SampleSavedPlayer: ";
    public const string UserId = "u-1";

    void Start()
    {
        GameSave.SetString((int)Data.UserId, UserId);
        GameSave.Save();
        Debug.Log(LogPrefix + "saved " + GameSave.GetString((int)Data.UserId));
        Application.Quit();
    }
}
