using System;
using NerraEngine;

// The welcome screen as a staged reveal: a sound, the hint pointer on the overlay's first target, then the
// three panels one after the other and the continue button, each started when the one before has ended. The
// button moves the flow on. A development build also draws a button that plays the intro movie.
public class IntroScreen : MenuScreen
{
    public const string ContinueButtonName = "ContinueButton";
    public const float RevealDelay = 0.3f;
    public const float DebugButtonShare = 0.1f;
    public const float MusicFadeSeconds = 2.0f;
    public const string DebugButtonCaption = "Movie";
    // The clips a screen made without its own takes.
    public const string DefaultClickSound = UISounds.ButtonSound;
    public const string DefaultPanelSound = "Sounds/ItemAppearA";
    public const string DefaultOpenSound = "Audio/PopupOpen1";

    public ActionButtonBar continueButton;
    public Tweener firstPanelTweener;
    public Tweener secondPanelTweener;
    public Tweener thirdPanelTweener;
    public AudioClip clickSound;
    public AudioClip panelSound;
    public AudioClip openSound;
    public HintPointer hintPointer;

    static Func<Popup> noPopup;

    public override void Initialize()
    {
        base.Initialize();
        if (clickSound == null)
            clickSound = SoundsManager.GetClip(DefaultClickSound);
        if (panelSound == null)
            panelSound = SoundsManager.GetClip(DefaultPanelSound);
        if (openSound == null)
            openSound = SoundsManager.GetClip(DefaultOpenSound);
        continueButton = GameUtils.FindInChild<ActionButtonBar>(ContinueButtonName, gameObject);
        continueButton.Initialize();
        continueButton.Show(OnContinue, (int)TextId.IntroContinueCaption);
        continueButton.SetBadgeCount(0);
        Rest(continueButton.tweener);
    }

    // A tweener not awake yet (its screen still inactive) takes the state it is given when it wakes.
    static void Rest(Tweener tweener)
    {
        if (tweener.cachedTransform == null)
            tweener.state = Tweener.InternalState.AtStart;
        else
            tweener.SnapToStart();
    }

    // Every Show plays the reveal in full: a second one would otherwise stop at the first panel, which is
    // already in, and the button would never come.
    public override void Show()
    {
        base.Show();
        Rest(firstPanelTweener);
        Rest(secondPanelTweener);
        Rest(thirdPanelTweener);
        Rest(continueButton.tweener);
        if (openSound != null)
            SoundsManager.PlayEffect(openSound);
        hintPointer = HintPointer.GetOrCreate(gameObject);
        if (noPopup == null)
            noPopup = () => null;
        hintPointer.PointAt(ServiceObjectStartup.ScreenManager.FirstHintTarget, noPopup, 1, true);
        GameUtils.InvokeAfterDelay(this, RevealDelay, RevealFirstPanel);
    }

    public void RevealFirstPanel()
    {
        firstPanelTweener.PlayForward(RevealSecondPanel);
        if (panelSound != null)
            SoundsManager.PlayEffect(panelSound);
    }

    public void RevealSecondPanel()
    {
        secondPanelTweener.PlayForward(RevealThirdPanel);
    }

    public void RevealThirdPanel()
    {
        thirdPanelTweener.PlayForward(RevealButton);
    }

    public void RevealButton()
    {
        continueButton.tweener.PlayForward(null);
    }

    public void OnContinue(GameObject clicked)
    {
        if (SoundSettings.EffectsVolume > 0.0f)
        {
            if (clickSound != null)
                SoundsManager.PlayEffect(clickSound);
            SoundsManager.PauseLoop(SoundsManager.LoopSoundChannel.MusicLoop, MusicFadeSeconds, 0.0f, 0.0f);
            GameFlow.Advance();
            continueButton.tweener.PlayBackward(null);
        }
        else
        {
            GameFlow.Advance();
        }
    }

    void OnGUI()
    {
        DrawDebugButton();
    }

    public void DrawDebugButton()
    {
        if (!Debug.isDebugBuild)
            return;
        float w = Screen.width * DebugButtonShare;
        if (GUI.Button(new Rect(w, w, w, w), DebugButtonCaption))
            Handheld.PlayFullScreenMovie(GameFlow.IntroMovie, Color.black, 0);
    }
}
