using System.Collections.Generic;
using System.Globalization;
using NerraEngine;

// The ball mini-game on level 0 (nerra-sampledata --script-class SampleBallGame): the sample's services and the
// menus, a first-time player (ProgressLevel) with the first character, the main camera rig, then the game flow's
// mini-game state once the menus are ready. It logs the sounds that play, the start button's place, the bubble and
// the result panel's numbers; every tenth frame while swipes are tracked the finger trails' world positions
// are logged, with the touches they follow.
public class SampleBallGame : SampleGameStart
{
    public const int SamplePower = 12;
    public const int MaximumScore = 80;
    public const string TrailLog = "SampleBallGame: trail {0} at {1} for touch {2}";
    public const string OpenedLog = "SampleBallGame: the ball game is open";
    public const string RoundLog = "SampleBallGame: the round started";
    public const string ButtonLog = "SampleBallGame: the start button is at {0} {1} (pixels from the top left)";
    public const string LoopsLog = "SampleBallGame: sounds playing now: {0}";
    public const string ResultPanelLog = "SampleBallGame: the result panel shows score {0}, power {1}, total {2}";
    public const string BubbleLog = "SampleBallGame: the speech bubble shows \"{0}\"";

    bool opened;
    bool resultLogged;
    bool buttonLogged;
    string loops = string.Empty;
    bool roundLogged;
    int frames;

    // 1: the first play, with the tutorial round.
    protected virtual int ProgressLevel
    {
        get { return 1; }
    }

    // On the round's first frame.
    protected virtual void RoundStarted()
    {
    }

    void Awake()
    {
        Begin();
        DontDestroyOnLoad(gameObject);
        CharacterInformation fighter = new CharacterInformation();
        fighter.id = "sample-fighter";
        fighter.characterData = CharacterDatabase.Get()[CharacterType.Fighter1];
        fighter.levelEntry = new CharacterLevel(1, 0, SamplePower);
        UserManager.CurrentUser = new UserInformation("sample-player", null, "Player", 0,
            new List<CharacterInformation> { fighter }, null, null, 0, null, false);
        UserManager.CurrentUser.ProgressLevel = ProgressLevel;
        CharacterSelection.Current = fighter;
        // The game data the sample has no server for: the round's maximum, and the challenge the round is for.
        CharacterDatabase.BallGameValue = MaximumScore;
        ChallengeManager.CurrentChallenge = new Challenge("sample-challenge", (ChallengeStatus)2,
            new ChallengeOpponent("sample-opponent", "Opponent", 0), null, null);
    }

    void Update()
    {
        MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
        if (!opened)
        {
            if (menus == null || !menus.Ready)
                return;
            opened = true;
            GameFlow.SetState(6);
            Debug.Log(OpenedLog);
            return;
        }
        BallMinigameUI screen = BallMinigameUI.Instance;
        if (screen == null)
            return;
        LogLoops();
        MinigameResultPanel panel = screen.resultScreen;
        if (!resultLogged && panel != null && panel.gameObject.activeInHierarchy)
        {
            resultLogged = true;
            Debug.Log(string.Format(CultureInfo.InvariantCulture, ResultPanelLog, panel.scoreLabel.text,
                panel.powerLabel.text, panel.totalLabel.text));
        }
        if (!buttonLogged && screen.startPopup.tweener.GetState() == Tweener.InternalState.AtEnd)
        {
            buttonLogged = true;
            Vector3 at = menus.cameraA.WorldToScreenPoint(screen.startPopup.button.transform.position);
            Debug.Log(string.Format(CultureInfo.InvariantCulture, ButtonLog, Mathf.RoundToInt(at.x),
                Mathf.RoundToInt(Screen.height - at.y)));
            SpeechBubblePopup bubble = screen.hintBubble as SpeechBubblePopup;
            if (bubble != null)
                Debug.Log(string.Format(CultureInfo.InvariantCulture, BubbleLog, bubble.textLabel.text));
        }
        if (!screen.swipeTrackingEnabled || screen.touches == null)
            return;
        if (!roundLogged)
        {
            roundLogged = true;
            Debug.Log(RoundLog);
            RoundStarted();
        }
        if (++frames % 10 != 0)
            return;
        for (int i = 0; i < screen.touches.Length; ++i)
        {
            TouchSwipe swipe = screen.touches[i];
            if (swipe == null || swipe.trail == null)
                continue;
            Vector3 at = swipe.trail.transform.position;
            Debug.Log(string.Format(CultureInfo.InvariantCulture, TrailLog, i,
                at.x.ToString("F3", CultureInfo.InvariantCulture) + " " + at.y.ToString("F3", CultureInfo.InvariantCulture) + " " +
                at.z.ToString("F3", CultureInfo.InvariantCulture),
                swipe.currentPosition.x.ToString("F0", CultureInfo.InvariantCulture) + " " +
                swipe.currentPosition.y.ToString("F0", CultureInfo.InvariantCulture)));
        }
    }

    // The clips of the sources that play, logged when they change.
    void LogLoops()
    {
        List<string> names = new List<string>();
        foreach (NerraEngine.Object found in NerraEngine.Object.FindObjectsOfType(typeof(AudioSource)))
        {
            AudioSource source = (AudioSource)found;
            if (source.isPlaying && source.clip != null)
                names.Add(source.clip.name);
        }
        names.Sort(string.CompareOrdinal);
        string now = string.Join(",", names.ToArray());
        if (now == loops)
            return;
        loops = now;
        Debug.Log(string.Format(CultureInfo.InvariantCulture, LoopsLog, now.Length > 0 ? now : "none"));
    }
}
