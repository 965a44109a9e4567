using System;
using NerraEngine;

// The end of a match: behind the fader a won or lost caption, the fighter posed before a fixed camera, an
// intro and an outro tween a tap cuts short, the reward panel, then the continue button, which reports the
// match to the game server behind the busy overlay and leads on. Main thread only.
public class MatchResultScreen : MenuScreen
{
    public const string ContinueButtonName = "ResultContinueButton";
    public const string RewardPanelName = "ResultRewardPanel";
    public const int WonPose = 29;
    public const int LostFirstPose = 33;
    public const int LostSecondPose = 32;
    public const int LostThirdPose = 34;
    public const int TapStage = 3;
    public static readonly Vector3 CameraPosition = new Vector3(0.0f, 1.3f, -7.0f);
    public static readonly Vector3 CameraLookAt = new Vector3(0.0f, 1.3f, 8.0f);

    [NonSerialized]
    public ActionButtonBar continueButton;
    public UITextWidget captionLabel;
    public Tweener introTween;
    public Tweener outroTween;
    public GameObject rewardParent;
    public GameObject tapTarget;
    [NonSerialized]
    public RewardPanel rewardPanel;
    [NonSerialized]
    public Character fighter;
    [NonSerialized]
    public object matchValue;
    [NonSerialized]
    public Action pendingAction;
    [NonSerialized]
    public bool won;
    [NonSerialized]
    public bool debugPanelOpen;
    [NonSerialized]
    public bool debugFlagA, debugFlagB, debugFlagC;

    public const float DebugButtonWidth = 200.0f;
    public const float DebugButtonHeight = 40.0f;

    Action<Action> afterFade;

    public override void Initialize()
    {
        UIInputHooks.FindOrAdd(tapTarget).onSignal2 = OnTapped;
        continueButton = CreatePopup<ActionButtonBar>(ContinueButtonName, gameObject);
        continueButton.Show(OnContinueClicked, (int)TextId.ResultContinue);
        continueButton.tweener.SnapToStart();
        rewardPanel = CreatePopup<RewardPanel>(RewardPanelName, rewardParent);
        rewardPanel.completed = OnRewardPanelDone;
        introTween.stateChanged += OnIntroTweenState;
        introTween.progressChanged += OnIntroTweenUpdate;
        introTween.SnapToStart();
        afterFade = AfterFade;
        BattleReplay.FightResult += OnMatchEnded;
    }

    public override void Show()
    {
        captionLabel.alpha = 0.0f;
        UserInformation user = UserManager.CurrentUser;
        tapTarget.SetActive(user == null || user.progressLevel >= TapStage);
        continueButton.SetBadgeCount(0);
        continueButton.tweener.SnapToStart();
    }

    public override void Hide()
    {
        pendingAction = null;
        introTween.SnapToStart();
        outroTween.SnapToStart();
        continueButton.tweener.SnapToStart();
        rewardPanel.Hide();
        MatchValueService service = MatchValueService.Find();
        if (service != null)
            service.ScreenClosed();
    }

    // The replay's result: the left fighter (the player's), the right one, whether the left won.
    public void OnMatchEnded(Character left, Character right, bool leftWon)
    {
        fighter = left;
        matchValue = right;
        won = leftWon;
        captionLabel.text = LocalizedText.Get(won ? TextId.ResultWon : TextId.ResultLost);
        ScreenFader fader = ScreenFader.Instance;
        if (fader != null)
            fader.FadeOutThen(afterFade);
        else
            AfterFade(null);
    }

    public void AfterFade(Action continuation)
    {
        ShowResult();
        GameUtils.InvokeIfSet(continuation);
    }

    public void ShowResult()
    {
        if (won)
        {
            fighter.PlayAnim(fighter.GetAnimationForId(WonPose));
        }
        else
        {
            IAnim first = Anim.Create((Animations.Type)LostFirstPose, 0);
            IAnim second = fighter.GetAnimationForId(LostSecondPose);
            IAnim third = fighter.GetAnimationForId(LostThirdPose);
            second.SetFollowUps(new IAnim[] { third });
            first.SetFollowUps(new IAnim[] { second });
            fighter.PlayAnim(first);
        }
        MatchValueService service = MatchValueService.Find();
        if (service != null)
            service.Hand(matchValue);
        fighter.transform.rotation = Quaternion.Euler(0.0f, 180.0f, 0.0f);
        // The result presents the player's fighter alone: the opponent leaves the stage (the pool takes it back
        // when the fight is left).
        Character opponent = matchValue as Character;
        if (opponent != null && opponent != fighter)
            opponent.gameObject.SetActive(false);
        Camera main = MainCameraRig.Instance != null ? MainCameraRig.Instance.MainCamera : null;
        if (main != null)
        {
            Transform eye = main.transform;
            eye.position = CameraPosition;
            eye.rotation = Quaternion.identity;
            Vector3 at = main.ScreenToWorldPoint(new Vector3(Screen.width / 2, Screen.height / 2, eye.position.magnitude));
            fighter.transform.position = new Vector3(at.x, 0.0f, at.z);
            CameraMoveRunner.Play(main, new CameraMoveTo(eye.position, CameraLookAt, 0.0f));
        }
        introTween.PlayForward(OutroStep);
        pendingAction = SkipIntro;
    }

    void SkipIntro()
    {
        introTween.SnapToEnd();
        OutroStep();
    }

    void OutroStep()
    {
        outroTween.PlayForward(RewardStep);
        pendingAction = SkipOutro;
    }

    void SkipOutro()
    {
        outroTween.SnapToEnd();
        RewardStep();
    }

    void RewardStep()
    {
        Tweener transition = ServiceObjectStartup.ScreenManager.TransitionTweener;
        pendingAction = transition != null ? (Action)transition.SnapToStart : null;
        rewardPanel.Show(ChallengeManager.CurrentChallenge);
    }

    public void OnTapped(GameObject tapped)
    {
        GameUtils.InvokeIfSet(pendingAction);
    }

    public void OnRewardPanelDone()
    {
        pendingAction = null;
        continueButton.tweener.PlayForward(null);
    }

    public void OnContinueClicked(GameObject clicked)
    {
        CharacterData data = fighter != null ? fighter.GetData() : null;
        if (data != null)
            CharacterSelection.SelectOwnedCharacter(data.Type);
        ServiceObjectStartup.ScreenManager.Popups.ShowBlocker(true, true, true, null);
        continueButton.tweener.PlayBackward(null);
        Report();
    }

    void Report()
    {
        ProgressNotices.ReportChallengeFinished(ChallengeManager.CurrentChallenge, OnReported);
    }

    void OnReported(DownloadResult result)
    {
        PopupManager popups = ServiceObjectStartup.ScreenManager.Popups;
        popups.ShowBlocker(false, true, true, null);
        DownloadResultHandler.Dispatch(result, () => rewardPanel.NextStep(null),
            () => popups.ShowServerError(result, Retry), null, false);
    }

    // The retry popup's button: the popup closes, the button goes out again and the match is reported again.
    void Retry(Action close)
    {
        GameUtils.InvokeIfSet(close);
        continueButton.tweener.PlayBackward(null);
        ServiceObjectStartup.ScreenManager.Popups.ShowBlocker(true, true, true, null);
        Report();
    }

    void OnGUI()
    {
        if (!Debug.isDebugBuild)
            return;
        float w = Screen.width;
        if (GUI.Button(new Rect(w - DebugButtonWidth, 0.0f, DebugButtonWidth, DebugButtonHeight), "Force result"))
        {
            if (debugPanelOpen)
                DebugResultService.Force(debugFlagA, debugFlagB, debugFlagC);
            else
                DebugResultService.Force(false, false, false);
            rewardPanel.NextStep(null);
            GameFlow.Back();
        }
        float x = w - 2.0f * DebugButtonWidth;
        if (GUI.Button(new Rect(x, 0.0f, DebugButtonWidth, DebugButtonHeight), "Flags: " + debugPanelOpen))
            debugPanelOpen = !debugPanelOpen;
        if (!debugPanelOpen)
            return;
        if (GUI.Button(new Rect(x, 40.0f, DebugButtonWidth, DebugButtonHeight), "A: " + debugFlagA))
            debugFlagA = !debugFlagA;
        if (GUI.Button(new Rect(x, 80.0f, DebugButtonWidth, DebugButtonHeight), "B: " + debugFlagB))
            debugFlagB = !debugFlagB;
        if (GUI.Button(new Rect(x, 120.0f, DebugButtonWidth, DebugButtonHeight), "C: " + debugFlagC))
            debugFlagC = !debugFlagC;
    }

    public void OnIntroTweenState(Tweener.InternalState state)
    {
        if (state == Tweener.InternalState.AtStart)
            captionLabel.alpha = 0.0f;
        else if (state == Tweener.InternalState.AtEnd)
            captionLabel.alpha = 1.0f;
    }

    public void OnIntroTweenUpdate(Tweener.InternalState state, float value)
    {
        captionLabel.alpha = value;
    }
}
