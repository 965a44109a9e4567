using System;
using System.Collections.Generic;
using NerraEngine;

// The game's top-level state machine: twelve states from the title through the sign-in, the menus and the
// fight to the server-error screen. Entering a state shows its screen through the menu screen manager, places
// one of the two pooled menu backdrops, starts the menu music, or loads a fight stage and starts the battle
// replay. Main thread only.
public static partial class GameFlow
{
    public const string TitleScreen = "TitleMenu";
    public const string WelcomeScreen = "IntroScreen";
    public const string ScreenC = "GameSelectionUI";
    public const string ScreenB = "HomeScreen";
    public const string ScreenD = "CharacterTeamPickUI";
    public const string ScreenE = "BallMinigameUI";
    public const string FightScreen = "FightHudScreen";
    // Shown beside the fight screen for the whole of state 7.
    public const string SpotlightScreen = "FighterSpotlightScreen";
    public const string ScreenF = "MatchResultScreen";
    public const string ScreenG = "ServerWaitScreen";
    public const string ScreenH = "SignInScreen";
    public const string ErrorScreen = "ServerErrorScreen";
    public const string FirstBackdrop = "MenuBackdrop";
    public const string SecondBackdrop = "MenuBackdropNight";
    public const string IntroMovie = "intro.mp4";
    public const float IntroMovieDelay = 0.23f;
    public const string StateLog = "GameFlow: state ";
    public const string NoStateLog = "GameFlow: state 0 entered; nothing is shown";
    public const string UnknownStateLog = "GameFlow: there is no state ";
    public const string NoBackLog = "GameFlow: there is no way back from state ";
    public const string UnexpectedStatusLog = "GameFlow: the current challenge cannot be played in its status ";
    public const string PracticeChallengeId = "practice";
    public const string PracticeParticipantId = "practice-opponent";
    public const string PracticeParticipantName = "Sparring partner";
    public const string SignInKey = "source";
    public const string SignInValue = "saved_player";

    static readonly Vector3 FirstBackdropPosition = new Vector3(0.4516971f, -0.5208334f, 0.625f);
    static readonly Vector3 SecondBackdropPosition = new Vector3(-2.930037f, -1.65f, -0.15f);
    static readonly Vector3 SecondBackdropAngles = new Vector3(0.0f, 41.59013f, 0.0f);
    const float SecondBackdropScale = 2.662163f;
    const float ResumeLoopLevel = 0.7f;

    public static int State;
    public static MenuBackdrop BackdropA;
    public static MenuBackdrop BackdropB;
    public static Action<bool> BackdropShown;

    static bool started;
    static bool installed;
    static Action<Action> titleStageLoaded;
    static Action<Action> fightStageLoaded;
    static Action<Action> errorStageLoaded;
    static Action<DownloadResult, List<Challenge>, UserInformation> signedIn;
    static Action<float> resumed;
    static Action movieDone;
    static Action<Character, Character, bool> fightShown;

    // Raised whenever Started changes.
    public static event Action<bool> VisibilityChanged;

    public static void RaiseVisibilityChanged(bool shown)
    {
        GameUtils.InvokeIfSet(VisibilityChanged, shown);
    }

    // Set by every Advance and by the test fight launcher.
    public static bool Started
    {
        get { return started; }
        set
        {
            if (started == value)
                return;
            started = value;
            RaiseVisibilityChanged(value);
        }
    }

    static MenuScreenManager Screens
    {
        get { return ServiceObjectStartup.ScreenManager; }
    }

    static void Show(string screen)
    {
        Screens.Open(screen);
    }

    static int PlayerCounter
    {
        get
        {
            UserInformation user = UserManager.CurrentUser;
            return user != null ? user.progressLevel : 0;
        }
    }

    static Challenge CurrentChallenge
    {
        get { return ChallengeManager.CurrentChallenge; }
    }

    static string TitleStageName
    {
        get { return CharacterDatabase.Get()[CharacterType.Fighter3].SceneName; }
    }

    public static void SetState(int state)
    {
        if (State == 7)
            HideSpotlight();
        State = state;
        Debug.Log(StateLog + state);
        switch (state)
        {
        case 0:
            Debug.LogWarning(NoStateLog);
            break;
        case 1:
            SoundsManager.PlayLoopById(13, SoundsManager.LoopSoundChannel.EffectLoop, 1.0f, 0.0f);
            Show(TitleScreen);
            if (HasSavedPlayer())
                ShowBackdrop(true, false);
            else
                StageHolder.Instance.LoadStage(TitleStageName, TitleStageLoaded, false);
            break;
        case 2:
            if (HasSavedPlayer())
            {
                // The player's answer is read against the game data's tables: a sign-in tapped before the
                // start-up's game data has been answered waits for that answer.
                DataParser.AfterGameData(SignInSavedPlayer);
                break;
            }
            AbstractSocialManager.Instance.Reset();
            BattleReplay.Stop();
            ProgressNotices.ResetMissionLists();
            ProgressNotices.Reset();
            ChallengeManager.Current.ClearChallenges();
            if (MainCameraRig.Instance != null)
            {
                CameraMoveRunner.Play(MainCameraRig.Instance.MainCamera, null);
                Screens.Attach();
                MainCameraRig.Instance.SetCloseView();
            }
            Show(WelcomeScreen);
            break;
        case 3:
            ShowBackdrop(true, false);
            PlayMenuMusic(0.0f);
            Show(ScreenC);
            break;
        case 4:
            ShowBackdrop(true, true);
            PlayMenuMusic(0.0f);
            Show(ScreenB);
            break;
        case 5:
            ShowBackdrop(true, false);
            PlayMenuMusic(0.0f);
            Show(ScreenD);
            break;
        case 6:
            ShowBackdrop(false, false);
            Show(ScreenE);
            break;
        case 7:
            StageHolder.Instance.LoadStage(CurrentChallenge.Cinematic.SceneName, FightStageLoaded, true);
            break;
        case 8:
            Show(ScreenF);
            Screen.sleepTimeout = -1;
            break;
        case 9:
            Show(ScreenG);
            break;
        case 10:
            Show(ScreenH);
            ShowBackdrop(true, false);
            break;
        case 11:
            StageHolder.Instance.LoadStage(TitleStageName, ErrorStageLoaded, true);
            break;
        default:
            Debug.LogError(UnknownStateLog + state);
            break;
        }
    }

    public static void Advance()
    {
        Screen.sleepTimeout = -2;
        Started = true;
        switch (State)
        {
        case 0:
            SetState(1);
            break;
        case 1:
            TitleScreen flagged = Screens.GetScreen<TitleScreen>(ScreenB);
            if (flagged != null)
                flagged.LeftTitle = true;
            SetState(2);
            break;
        case 2:
            int counter = PlayerCounter;
            if (counter == 1)
                SetState(3);
            else if (counter > 1)
                SetState(4);
            else
            {
                Handheld.PlayFullScreenMovie(IntroMovie, Color.black, 3);
                GameUtils.InvokeAfterDelay(MovieHost, IntroMovieDelay, MovieDone);
            }
            break;
        case 3:
            ChallengeStatus status = CurrentChallenge.Status;
            if ((int)status == 4 || (int)status == 5)
                SetState(7);
            else if ((int)status == 2)
                SetState(PlayerCounter <= 2 ? 6 : 5);
            else
                Debug.LogError(UnexpectedStatusLog + status);
            break;
        case 6:
            SetState((int)CurrentChallenge.Status == 4 ? 7 : 3);
            break;
        case 4: SetState(3); break;
        case 5: SetState(6); break;
        case 7: SetState(8); break;
        case 8: SetState(9); break;
        case 9: SetState(4); break;
        case 10: SetState(4); break;
        case 11: SetState(1); break;
        }
    }

    public static void Back()
    {
        switch (State)
        {
        case 0: break;
        case 3: SetState(4); break;
        case 4: SetState(2); break;
        case 5: SetState(3); break;
        // The ball game leads back to the game selection it is opened from.
        case 6: SetState(3); break;
        case 10: SetState(2); break;
        default:
            Debug.LogError(NoBackLog + State);
            break;
        }
    }

    public static void RefreshState()
    {
        SetState(State);
    }

    public static void EnterFight()
    {
        SetState(7);
    }

    public static void ReloadPlayer()
    {
        SetState(2);
    }

    public static void RestartFromTitle()
    {
        ProgressNotices.ResetMissionLists();
        ProgressNotices.Reset();
        SetState(1);
    }

    public static bool HasSavedPlayer()
    {
        return !string.IsNullOrEmpty(GameSave.GetString((int)Data.UserId));
    }

    // The error screen filled for the result, shown once the title stage has loaded behind it.
    public static void ShowServerError(DownloadResult result)
    {
        ServerErrorScreen popup = Screens.GetScreen<ServerErrorScreen>(ErrorScreen);
        if (result.HasServerError)
            popup.ShowErrorCode(result.ServerError);
        else
            popup.ShowResult(result);
        SetState(11);
    }

    public static void StartPracticeFight(int typeA, int levelA, int typeB, int levelB, bool flag)
    {
        ChallengeOpponent participant = new ChallengeOpponent(PracticeParticipantId, PracticeParticipantName, 0);
        Challenge challenge = new Challenge(PracticeChallengeId, (ChallengeStatus)4, participant, null, null);
        ChallengeManager.CurrentChallenge = challenge;
        // The opponent's id list would replace the tutorial's shown tips: it gets the list as it is.
        UserManager.Opponent = new UserInformation(string.Empty, string.Empty, PracticeParticipantName, 0,
            new List<CharacterInformation>(), new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 8,
            ExtendedTutorialManager.ShownTips, false);
        challenge.Cinematic = DataParser.BuildPracticeCinematic(typeA, typeB, PracticeChallengeId, levelA, levelB, flag);
        challenge.Cinematic.SceneName = Application.loadedLevelName;
        SetState(7);
    }

    public static void ShowBackdrop(bool first, bool flag)
    {
        // Every pool but the backdrops' own: an active backdrop stays where it is.
        PoolRegistry.EffectPool.DespawnAll();
        PoolRegistry.CharacterPool.DespawnAll();
        PoolRegistry.PoolKind6.DespawnAll();
        PoolRegistry.PoolKind7.DespawnAll();
        SoundsManager.StopLoop(SoundsManager.LoopSoundChannel.EffectLoop, 0.0f, null);
        FightStage stage = StageHolder.Instance.CurrentStage;
        if (stage != null)
            stage.gameObject.SetActive(false);
        if (first)
        {
            if (BackdropA == null || !BackdropA.gameObject.activeSelf)
            {
                if (MainCameraRig.Instance != null)
                    MainCameraRig.Instance.ResetView(false);
                BackdropA = PoolRegistry.PoolKind9.Spawn(FirstBackdrop, (GameObject)null);
                BackdropA.transform.position = FirstBackdropPosition;
                if (BackdropB != null)
                    PoolRegistry.PoolKind9.Despawn(BackdropB);
            }
            GameUtils.InvokeIfSet(BackdropShown, flag);
        }
        else if (BackdropB == null || !BackdropB.gameObject.activeSelf)
        {
            if (MainCameraRig.Instance != null)
                MainCameraRig.Instance.SetWideView(true);
            BackdropB = PoolRegistry.PoolKind9.Spawn(SecondBackdrop, (GameObject)null);
            BackdropB.transform.position = SecondBackdropPosition;
            BackdropB.transform.eulerAngles = SecondBackdropAngles;
            BackdropB.transform.localScale = new Vector3(SecondBackdropScale, SecondBackdropScale, SecondBackdropScale);
            if (BackdropA != null)
                PoolRegistry.PoolKind9.Despawn(BackdropA);
        }
        RenderSettings.fog = false;
    }

    public static void PlayMenuMusic(float fade)
    {
        if (PlayerCounter == 1)
        {
            SoundsManager.PlayLoopPair(SoundsManager.LoopSoundChannel.MusicLoop, 27, 27);
            return;
        }
        MenuBackdrop backdrop = BackdropB != null ? BackdropB : BackdropA;
        if (backdrop != null)
            backdrop.PlayMenuMusic(fade);
    }

    // The game's start-up: a failed server call opens the error screen, and a long absence signs the player in
    // again. Once per process.
    public static void Install()
    {
        if (installed)
            return;
        installed = true;
        DownloadResultHandler.ShowServerError = ShowServerError;
        WatchResume();
    }

    // Each call adds the handler once more.
    public static void WatchResume()
    {
        if (resumed == null)
            resumed = OnResumed;
        GameSpeedManager.AddResumedAfter(resumed);
        SoundsManager.SetLoopVolume(SoundsManager.LoopSoundChannel.MusicLoop, ResumeLoopLevel);
    }

    static void OnResumed(float seconds)
    {
        if (seconds < CharacterDatabase.BackgroundTimeoutSeconds || State == 2)
            return;
        if (State == 4)
            PendingResults.Send(null);
        GameSpeedManager.SetPaused(false);
        ReloadPlayer();
    }

    static MonoBehaviour MovieHost
    {
        get { return ServiceObjectStartup.Instance; }
    }

    static Action MovieDone
    {
        get { return movieDone ?? (movieDone = delegate { SetState(10); }); }
    }

    static Action<Action> TitleStageLoaded
    {
        get
        {
            return titleStageLoaded ?? (titleStageLoaded = delegate(Action done)
            {
                if (MainCameraRig.Instance != null)
                    MainCameraRig.Instance.SetCloseView();
                done();
            });
        }
    }

    static Action<Action> FightStageLoaded
    {
        get
        {
            return fightStageLoaded ?? (fightStageLoaded = delegate(Action done)
            {
                Screens.Attach();
                Show(FightScreen);
                ShowSpotlight();
                // The result screen follows the replay's result from before the fight on.
                Screens.GetScreen<MatchResultScreen>(ScreenF);
                Cinematic cinematic = CurrentChallenge.Cinematic;
                BattleReplay.FightResult -= FightShown;
                BattleReplay.FightResult += FightShown;
                BattleReplay.Build(cinematic);
                BattleReplay.Play();
                done();
            });
        }
    }

    static Action<Action> ErrorStageLoaded
    {
        get
        {
            return errorStageLoaded ?? (errorStageLoaded = delegate(Action done)
            {
                if (MainCameraRig.Instance != null)
                    MainCameraRig.Instance.SetCloseView();
                Show(State == 11 ? ErrorScreen : TitleScreen);
                done();
            });
        }
    }

    static void ShowSpotlight()
    {
        FighterSpotlightScreen spotlight = Screens.GetScreen<FighterSpotlightScreen>(SpotlightScreen);
        if (spotlight.gameObject.activeSelf)
            return;
        spotlight.gameObject.SetActive(true);
        spotlight.Show();
    }

    static void HideSpotlight()
    {
        MenuScreenManager screens = Screens;
        if (screens == null || !screens.HasScreen(SpotlightScreen))
            return;
        FighterSpotlightScreen spotlight = screens.GetScreen<FighterSpotlightScreen>(SpotlightScreen);
        if (!spotlight.gameObject.activeSelf)
            return;
        spotlight.gameObject.SetActive(false);
        spotlight.Hide();
    }

    // Once per fight: the fight's result leads on to the result screen.
    static Action<Character, Character, bool> FightShown
    {
        get { return fightShown ?? (fightShown = OnFightShown); }
    }

    static void OnFightShown(Character left, Character right, bool leftWon)
    {
        BattleReplay.FightResult -= FightShown;
        if (State == 7)
            Advance();
    }

    static void SignInSavedPlayer()
    {
        if (State == 2 && HasSavedPlayer())
            UserManager.LogIn(GameSave.GetString((int)Data.UserId), SignedIn);
    }

    static Action<DownloadResult, List<Challenge>, UserInformation> SignedIn
    {
        get { return signedIn ?? (signedIn = OnSignedIn); }
    }

    static void OnSignedIn(DownloadResult result, List<Challenge> challenges, UserInformation user)
    {
        if (result == DownloadResult.Success)
        {
            try
            {
                ((FacebookSocialManager)AbstractSocialManager.Instance).AfterSignIn();
                Vintar.Plugins.Flurry.FlurryPlugin.LogEvent(AnalyticsEvents.SignIn, SignInKey, SignInValue);
            }
            catch (Exception)
            {
            }
            Advance();
            return;
        }
        ShowServerError(result);
    }
}
