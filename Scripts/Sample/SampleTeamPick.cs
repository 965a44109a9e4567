using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The team pick demo (--script-class SampleTeamPick): the menus and the game flow over the game server of the
// service settings; the game data, then the player "u-1" signs in, the first challenge waiting for a pick
// becomes the current one and the flow opens the team pick (state 5), or the home screen (state 4) for
// SampleHome. The steps and the picked fighters are logged. Frames are 0.05 s.
public class SampleTeamPick : MonoBehaviour
{
    public const string LogPrefix = "SampleTeamPick: ";
    public const string UserId = "u-1";

    protected virtual int FirstState
    {
        get { return 5; }
    }

    void Awake()
    {
        Time.captureFramerate = 20;
        SampleDemoParts.UseSettingsServer();
        ServiceObjectStartup.Initialize();
        GameFlow.Install();
        CharacterSelection.CurrentChanged += c =>
            Debug.Log(LogPrefix + "selected " + (c != null && c.characterData != null ? c.characterData.Type.ToString() : "none"));
    }

    void Start()
    {
        DataParser.RequestGameData(result =>
        {
            Debug.Log(LogPrefix + "game data " + result);
            if (result == DownloadResult.Success)
                UserManager.LogIn(UserId, SignedIn);
        });
    }

    void SignedIn(DownloadResult result, List<Challenge> challenges, UserInformation user)
    {
        Debug.Log(LogPrefix + "signed in " + result);
        if (result != DownloadResult.Success)
            return;
        Challenge waiting = challenges.Find(c => (int)c.Status == 2);
        if (waiting == null)
        {
            Debug.LogError(LogPrefix + "no challenge waits for a pick");
            return;
        }
        ChallengeManager.CurrentChallenge = waiting;
        Debug.Log(LogPrefix + "the match against " + waiting.Participant.GetDisplayName() + " after " +
            waiting.Entries.Count + " rounds");
        GameFlow.SetState(FirstState);
    }
}
