using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The fight screens demo (--script-class SampleFightScreens): the game data from the service settings' game
// server, a signed-in player at tutorial stage 3 (the skip button shown) owning the first three characters (the first selected),
// then the game flow's practice fight of the first two characters on this level: the fight screen with both
// cards and the spotlight over each fighter's entrance, which the skip button ends, then the match result
// (state 8), whose continue button reports the match. It logs each spotlight, the fight's start and its end.
// Frames are 0.05 s.
public class SampleFightScreens : MonoBehaviour
{
    public const string LogPrefix = "SampleFightScreens: ";

    void Start()
    {
        Time.captureFramerate = 20;
        DontDestroyOnLoad(gameObject);
        SampleDemoParts.UseSettingsServer();
        ServiceObjectStartup.Initialize();
        GameFlow.Install();
        BattleReplay.LeftIntroReached += fighter => Debug.Log(LogPrefix + "the spotlight on the left fighter " + fighter.name);
        BattleReplay.RightIntroReached += fighter => Debug.Log(LogPrefix + "the spotlight on the right fighter " + fighter.name);
        BattleReplay.FightStarted += delegate { Debug.Log(LogPrefix + "the fight started"); };
        BattleReplay.FightEnded += delegate { Debug.Log(LogPrefix + "the fight ended"); };
        DataParser.RequestGameData(OnGameData);
    }

    void OnGameData(DownloadResult result)
    {
        if (result != DownloadResult.Success)
        {
            Debug.LogError(LogPrefix + "no game data: " + result);
            return;
        }
        List<CharacterInformation> owned = new List<CharacterInformation>();
        foreach (CharacterType type in new[] { CharacterType.Fighter1, CharacterType.Fighter2, CharacterType.Fighter3 })
        {
            CharacterInformation information = new CharacterInformation();
            information.characterData = CharacterDatabase.Get()[type];
            information.levelEntry = new CharacterLevel(1, 0, 0);
            owned.Add(information);
        }
        UserManager.CurrentUser = new UserInformation("demo", "", "Player", 0, owned, new GameStatsProfile(0, 0, 0, null),
            new RankData(0, 0), 3, new List<ExtendedTutorialManager.Tips>(), false);
        CharacterSelection.Current = owned[0];
        GameFlow.StartPracticeFight((int)CharacterType.Fighter1, 1, (int)CharacterType.Fighter2, 1, true);
    }
}
