using System.Collections.Generic;
using NerraEngine;

// The challenge result demo: the menus started as the game starts them, a UI camera whose one unit is one pixel
// (screen centre at 0) over layer 25, and the game's challenge result screen made by name. It shows a challenge
// the player won (3 to 1 in rounds won, a pending bonus, so the bonus badge comes), then, once the screen has
// run its show sequence, leaves it (the badge's exit first) and shows it again for a first-time player, whose
// short layout pops nothing in. The layout, the icons, each pop-in group as it shows, the badge and the ends
// of the sequences are logged.
public class SampleChallengeResult : MonoBehaviour
{
    public const int Layer = 25;
    ChallengeResultScreen screen;
    int frames;
    int round;
    int groupsShown;
    string lastState = string.Empty;

    static RoundSide Side(CharacterType type, int winsCode, int score, int third, int bonus)
    {
        CharacterInformation information = new CharacterInformation();
        information.characterData = CharacterDatabase.Get()[type];
        information.levelEntry = new CharacterLevel(1, 0, 0);
        RoundSide side = new RoundSide(information, third, bonus, score);
        side.TotalPoints = winsCode;
        return side;
    }

    static Challenge Fought(int playerWins)
    {
        List<ChallengeEntry> rounds = new List<ChallengeEntry>();
        for (int i = 0; i < playerWins; ++i)
            rounds.Add(new ChallengeEntry(1, 0, true));
        rounds.Add(new ChallengeEntry(0, 1, false));
        Challenge challenge = new Challenge("demo", ChallengeStatus.Two, new ChallengeOpponent("u-2", "Rin", 0), rounds, null);
        Cinematic fight = new Cinematic(new MatchSetup(Side(CharacterType.Fighter1, 10, 10, 10, 10),
            Side(CharacterType.Fighter2, 10, 10, 10, 10), true, true));
        fight.SideA = Side(CharacterType.Fighter1, 0, 1200, 4, 2);
        fight.SideB = Side(CharacterType.Fighter2, 1, 850, 3, 0);
        challenge.Cinematic = fight;
        return challenge;
    }

    static void UseUser(int stage)
    {
        UserManager.CurrentUser = new UserInformation("u-1", "", "Player", 0, new List<CharacterInformation>(),
            new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), stage, new List<ExtendedTutorialManager.Tips>(), false);
    }

    void Start()
    {
        if (ServiceObjectStartup.Instance == null)
            ServiceObjectStartup.Initialize();

        SampleDemoParts.MakePixelCamera("SampleChallengeResult camera", Layer, new Color(0.1f, 0.1f, 0.2f, 1), 60);

        GameObject root = new GameObject("SampleChallengeResult root");
        root.layer = Layer;
        root.AddComponent<UIPanel>();
        screen = MenuScreen.CreatePopup<ChallengeResultScreen>(ChallengeResultScreen.ScreenName, root);
        GameUtils.SetLayerRecursively(screen.gameObject, Layer);
        screen.onDone = OnDone;

        UseUser(3);
        ProgressNotices.PendingReward = new RewardData(0, 0, 1);
        screen.Show(Fought(3));
        Debug.Log("SampleChallengeResult: ready");
    }

    void OnDone()
    {
        Debug.Log("SampleChallengeResult: frame " + frames + " done " + round + " badge "
            + (screen.extraItem != null ? "shown" : "none"));
        if (round > 0)
            return;
        screen.Leave(() =>
        {
            Debug.Log("SampleChallengeResult: frame " + frames + " left");
            screen.Hide();
            round = 1;
            groupsShown = 0;
            UseUser(1);
            ProgressNotices.PendingReward = null;
            screen.Show(Fought(1));
        });
    }

    void Update()
    {
        ++frames;
        if (screen == null)
            return;
        UIWidget[][] groups = screen.PopInGroups();
        while (groupsShown < groups.Length && screen.detailGroupA.activeInHierarchy && AllEnabled(groups[groupsShown]))
        {
            Debug.Log("SampleChallengeResult: frame " + frames + " group " + (groupsShown + 1) + " shown");
            ++groupsShown;
        }
        string now = "round " + round + " layout " + (screen.shortGroup.activeSelf ? "short" : "detailed") + " at "
                     + screen.statsPanel.localPosition.y + " icons " + screen.playerCharacterIcon.spriteName + " "
                     + screen.opponentCharacterIcon.spriteName + " numbers "
                     + (screen.shortGroup.activeSelf
                         ? screen.playerShortScoreLabel.text + " " + screen.opponentShortScoreLabel.text
                         : screen.playerWinsLabel.text + " " + screen.playerScoreLabel.text + " " + screen.playerThirdLabel.text
                           + " " + screen.opponentWinsLabel.text + " " + screen.opponentScoreLabel.text + " "
                           + screen.opponentThirdLabel.text + " bonus '" + screen.playerBonusLabel.text + "'");
        if (now != lastState)
        {
            lastState = now;
            Debug.Log("SampleChallengeResult: frame " + frames + " " + now);
        }
    }

    static bool AllEnabled(UIWidget[] group)
    {
        foreach (UIWidget widget in group)
        {
            if (!widget.enabled)
                return false;
        }
        return true;
    }
}
