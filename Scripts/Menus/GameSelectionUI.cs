using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Plugins.Flurry;

// The game selection: its body is the challenge panel, activated when the screen's slide-in ends. Around it the
// first tutorial steps by the player's progress level: before level 3 the hint pointer and, at level 2, a
// two-button question once per run; from level 3 the tip panel and the objects kept for later levels. A corner
// back button leaves through the game flow.
public class GameSelectionUI : MenuScreen
{
    public const string BackButtonName = "BackButton";
    public const int LaterLevel = 3;
    public const int QuestionSetting = 11;
    public const int NoQuestionPlatform = 11;
    public const float ActionDelay = 0.3f;
    // Timed from the first level's showing of the screen to its hiding.
    public const string TutorialEvent = "game_selection_tutorial";
    // Started by an answer of the question at level 2, its parameter naming the button.
    public const string QuestionEvent = "game_selection_question";
    public const string AnswerKey = "answer";
    public const string FirstAnswer = "first";
    public const string SecondAnswer = "second";

    public Tweener panelTweener;
    public GameSelectionChallenges challenges;
    public GameObject tipPanelParent;
    public GameObject[] laterStageObjects = new GameObject[0];
    [NonSerialized]
    public TipPanel tipPanel;
    public GameObject backButtonParent;
    [NonSerialized]
    public CaptionButton backButton;
    [NonSerialized]
    public HintPointer hintPointer;

    // Whether the question was asked in this run of the program.
    public static bool questionShown;

    static Func<Popup> noPopup;
    Action<int> tipEvent;

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager.Popups; }
    }

    static GameObject FirstTarget
    {
        get { return ServiceObjectStartup.ScreenManager.FirstHintTarget; }
    }

    static int Level
    {
        get { return UserManager.CurrentUser != null ? UserManager.CurrentUser.progressLevel : 0; }
    }

    static Func<Popup> NoPopup
    {
        get { return noPopup ?? (noPopup = () => null); }
    }

    public override void Initialize()
    {
        base.Initialize();
        challenges.Initialize();
        backButton = GetOrCreatePopup<CaptionButton>(BackButtonName, backButtonParent);
        tipEvent = OnTipPanelEvent;
    }

    public override void Show()
    {
        base.Show();
        // Shared with the team pick, which may have taken it since.
        backButton = GetOrCreatePopup<CaptionButton>(BackButtonName, backButtonParent);
        backButton.Show(go => GameFlow.Back(), (int)TextId.None);
        panelTweener.PlayForward(OnPanelShown);
        int level = Level;
        foreach (GameObject later in laterStageObjects)
        {
            if (later != null)
                later.SetActive(level >= LaterLevel);
        }
        if (level < LaterLevel)
        {
            if (level == 1)
            {
                FlurryPlugin.StartTimedEvent(TutorialEvent);
                PointWithMessage(TextId.GameSelectionFirstHint);
            }
            else if (level == 2 && TutorialChallengeManager.StepTwoProgress == 0)
                PointWithMessage(TextId.GameSelectionSecondHint);
            else if (level == 2 && TutorialChallengeManager.StepTwoProgress == 1)
                ShowTutorialStep(LocalizedText.Get(TextId.GameSelectionQuestion), 1, challenges.ShowLoadingOverlay);
            backButton.tweener.SnapToStart();
            return;
        }
        tipPanel = TipPanel.GetOrCreate(tipPanelParent);
        tipPanel.Show();
        if (ExtendedTutorialManager.ShouldShowTip(ExtendedTutorialManager.Tips.Challenges))
        {
            tipPanel.SetOpen(true);
            tipPanel.Event += tipEvent;
        }
        if (level > LaterLevel)
            ShowTutorialStep(LocalizedText.Get(TextId.GameSelectionLaterQuestion), 2, null);
        else
        {
            hintPointer = HintPointer.GetOrCreate(gameObject);
            hintPointer.PointAt(FirstTarget, NoPopup, 2, true);
        }
        backButton.tweener.SnapToEnd();
    }

    void PointWithMessage(TextId text)
    {
        hintPointer = HintPointer.GetOrCreate(gameObject);
        string message = LocalizedText.Get(text);
        hintPointer.PointAt(FirstTarget, () => Popups.ShowMessage(message, string.Empty, LocalizedText.Get(TextId.ButtonOk), null), 1, true);
    }

    // The pointer with the question once per run (unless setting 11 is set or on platform 11); otherwise the
    // action 0.3 s later and the pointer alone.
    public void ShowTutorialStep(string message, int mode, Action action)
    {
        hintPointer = HintPointer.GetOrCreate(gameObject);
        if (!UserManager.IsSettingSet(QuestionSetting) && !questionShown && Application.platform != NoQuestionPlatform)
        {
            questionShown = true;
            hintPointer.PointAt(FirstTarget, () => Popups.ShowChoice(message, string.Empty,
                LocalizedText.Get(TextId.GameSelectionAnswerFirst), LocalizedText.Get(TextId.GameSelectionAnswerSecond),
                close => Answer(true, action, close), close => Answer(false, action, close)), mode, true);
            return;
        }
        if (action != null)
            GameUtils.InvokeAfterDelay(this, ActionDelay, action);
        hintPointer.PointAt(FirstTarget, NoPopup, mode, true);
    }

    static void Answer(bool first, Action action, Action close)
    {
        if (Level == 2)
        {
            FlurryPlugin.StartTimedEvent(QuestionEvent,
                new Dictionary<string, string> { { AnswerKey, first ? FirstAnswer : SecondAnswer } });
        }
        if (first)
            UserManager.SetSetting(QuestionSetting);
        GameUtils.InvokeIfSet(action);
        GameUtils.InvokeIfSet(close);
    }

    public void OnPanelShown()
    {
        challenges.Activate();
    }

    public void OnTipPanelEvent(int kind)
    {
        tipPanel.SetOpen(false);
        if (hintPointer == null)
            return;
        GameObject second = ServiceObjectStartup.ScreenManager.SecondHintTarget;
        if (kind == 2)
            hintPointer.PointAt(second, NoPopup, 2, false);
        else if (kind == 1)
            hintPointer.PointAt(second, ShowTipPopup, 2, false);
    }

    public Popup ShowTipPopup()
    {
        return Popups.ShowMessage(LocalizedText.Get(TextId.ChallengesTip), string.Empty, LocalizedText.Get(TextId.ButtonOk),
            OnTipPopupAnswered);
    }

    public void OnTipPopupAnswered(Action close)
    {
        ExtendedTutorialManager.MarkTipShown(ExtendedTutorialManager.Tips.Challenges);
        if (hintPointer != null)
            hintPointer.PointAt(FirstTarget, NoPopup, 2, false);
        if (tipPanel != null)
            tipPanel.Event -= tipEvent;
        GameUtils.InvokeIfSet(close);
    }

    public override void Hide()
    {
        base.Hide();
        if (Level == 1)
            FlurryPlugin.EndTimedEvent(TutorialEvent);
        challenges.Deactivate();
        if (tipPanel != null)
        {
            tipPanel.Event -= tipEvent;
            tipPanel.Hide();
        }
        if (hintPointer != null)
        {
            hintPointer.Hide();
            hintPointer = null;
        }
        panelTweener.SnapToStart();
        backButton.tweener.SnapToStart();
    }
}
