using NerraEngine;

// A check run of the game's settings and texts: logs one text of the default language and the settings
// file, saves a changed setting, then the player quits.
public class SampleGameContent : MonoBehaviour
{
    void Start()
    {
        Debug.Log("SampleGameContent: text '" + LocalizedText.Get(TextId.ChallengeWaiting) + "'");
        int runs = GameSettings.Instance.Get<int>(Data.FourthCount) + 1;
        GameSettings.Instance.Set(Data.FourthCount, runs);
        GameSettings.SaveIfChanged();
        Debug.Log("SampleGameContent: settings saved, run " + runs);
        Application.Quit();
    }
}
