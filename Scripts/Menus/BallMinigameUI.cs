using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Flurry;
using Wrenloft.Effects.Trails;

// The flight patterns of the ball game's waves; the ball owns what each does.
public enum FlightPattern
{
    Held = -10,
    Thrown = 0,
    ThrownHigh = 1,
    ThrownLow = 2,
    Pendulum = 3,
    Standing = 4,
    Hover = 5,
    FastThrow = 6,
    Bounce = 7,
    HoverHigh = 8,
    Hop = 9,
    Placed = 10,
}

// The ball mini-game screen: the player's character in the scene, the tutor's demonstration, the start and
// result popups, the boosters, the finger trails and the touches the balls test. One screen is live at a time,
// reached through Instance (kept after Hide); balls call back through it.
public class BallMinigameUI : MenuScreen
{
    public enum BallType
    {
        Bomb = 0,
        BombLarge = 1,
        Regular = 10,
        FlyAway = 11,
        KnockAway = 12,
        Splitting = 13,
        Bonus14 = 14,
        Double = 15,
        DoubleLarge = 16,
        Special = 20,
        Plain = 21,
        SpecialOther = 22,
        Cloning = 23,
        PowerUp30 = 30,
        PowerUp31 = 31,
        PowerUp32 = 32,
        Finale = 33,
        PowerUp34 = 34,
        PowerUp35 = 35,
        PowerUp36 = 36,
        CloningSpecial = 37,
        PowerUp41 = 41,
    }

    // A touch as the screen reads it this frame.
    public class TouchSnapshot
    {
        public int phase;
        public Vector2 position;
        public int slot;
    }

    // How a ball enters the screen: 0 from below, 1 from a side.
    public class LaunchPattern
    {
        public int kind;
        public Vector2 position;
        public Vector2 velocity;
    }

    // A place where caught balls show their effect, and its sound.
    public class CatchSlot
    {
        public Transform place;
        public AudioClip sound;
    }

    public const string DefaultBallPrefabName = "MinigameBall";
    public const string Type20Text = "BallMinigameUI: a type-20 ball was hit";
    public const string SenseiObjectName = "Sensei";
    public const string TutorialFinishName = "SenseiPresenter";
    public const string PresenterStandName = "PresenterStand";
    public const string ResultScreenName = "ResultPanel";
    public const string ResultPopupName = "ResultPopup";
    public const string StartPopupName = "StartPopup";
    public const string TrailMaterialName = "Materials/FingerTrail";
    public const string HintMarkerName = "HintMarker";
    public const string HintMarkerSprite = "HintHand";
    public const string SpeechBubbleName = "SpeechBubble";
    public const string OpenedEvent = "minigame_opened";
    public const string StartedEvent = "minigame_started";
    public const string StartedParameter = "source";
    public const string StartedValue = "start_popup";
    public const string FinishedEvent = "minigame_finished";
    public const string ScoreParameter = "score";
    public const string ScoreCappedText = "BallMinigameUI: the round score is above the maximum and is capped: ";
    public const string IdleMusicRoutine = "PlayIdleMusicAfter";
    public const string RoundRoutineName = "RoundRoutine";
    public const string HintRoutineName = "TutorialHintRoutine";
    public const int IdleMusicId = 27;
    public const float IdleMusicDelay = 2.0f;
    public const int SlashLineCount = 30;
    public const int FingerCount = 3;
    public const float TrailDepth = 2.0f;
    // A sample within this many screen heights (times the scale) of a ball hits it.
    public const float HitRadius = 0.0365f;
    public const int UILayer = 9;
    public const string RoundStartedLog = "BallMinigameUI: round started";
    public const string PlanLog = "BallMinigameUI: {0} waves planned: {1}";
    public const string WaveLog = "BallMinigameUI: wave {0} thrown, {1} balls";
    public const string ResultLog = "BallMinigameUI: result {0} (hits {1}, combo {2}, waves {3})";
    public const string PointsLog = "BallMinigameUI: {0} points, total {1}";
    public const string EffectLog = "BallMinigameUI: effect {0} started";
    // nextWaveTime while an effect holds the waves.
    public const float HeldWaveTime = 2147483648.0f;
    public const string ComboRoutineName = "ComboCheckRoutine";
    public const string ShakeRoutineName = "ShakeRoutine";
    // The fighter's catch: its guard, hands together in front.
    public const int CatchAnimationId = (int)Animations.Type.Guard;
    public const float CatchFlightSeconds = 0.4f;
    public const string CatchEffectName = "fx_ball_catch";
    public const string DoublePointsRoutineName = "DoublePointsRoutine";

    public static BallMinigameUI Instance;

    // The screen's shared animation handlers (made on first use): finished and reaction.
    static Action sharedFinishedHandler;
    static Action sharedReactionHandler;
    static Action sharedEmptyCallback;

    public Tweener introTween;
    public Tweener outroTween;
    public UIWidget scoreBumpWidget;
    public GameObject exitButton;
    public GameObject trailPrefab;
    public GameObject effectsRoot;
    public GameObject boosterButtonA;
    public GameObject boosterButtonB;
    public ActionButtonBar resultPopup;
    public ActionButtonBar startPopup;
    public UITextWidget resultTitleLabel;
    public UITextWidget resultSubtitleLabel;
    public UITextWidget introLabel;
    public UITextWidget multiplierLabel;
    public UITextWidget comboLabel;
    public UITextWidget scoreLabel;
    public UITextWidget hintLabel;
    public UITextWidget extraLabelA;
    public UITextWidget extraLabelB;
    public List<UIWidget> introLabelParts = new List<UIWidget>();
    public List<UIWidget> resultTitleParts = new List<UIWidget>();
    public List<UIWidget> resultSubtitleParts = new List<UIWidget>();
    public GameObject characterAnchor;
    public GameObject senseiRoot;
    public Component hintMarkerParent;
    public UISpriteAtlas hintMarkerAtlas;
    public UIElement ballsRoot;
    public Component resultRoot;
    public MinigameResultPanel resultScreen;
    public Sensei sensei;
    public SplineTrail[] fingerTrails = new SplineTrail[FingerCount];
    public LineRenderer[] slashLines = new LineRenderer[0];
    public SenseiPresenter tutorialFinish;
    public int[] startMusicIds = new int[0];
    public AudioClip endSound;
    public AudioClip openSound;
    public AudioClip startSound;
    public AudioClip specialSound;
    public AudioClip bannerSound;
    public AudioClip specialEndSound;
    public string ballPrefabName = DefaultBallPrefabName;
    public GameObject hintBubbleParent;
    public ShowHideItem hintBubble;
    public UISpriteWidget flashWidget;
    public UISpriteWidget[] fadeWidgets = new UISpriteWidget[0];
    public AnimationCurve popInCurve = AnimationCurve.Linear(0.0f, 0.0f, 1.0f, 1.0f);
    public AnimationCurve popOutCurve = AnimationCurve.Linear(0.0f, 1.0f, 1.0f, 0.0f);

    // The current touches, one record per finger slot (null while a slot has no touch); the previous frame's
    // positions are indexed alike, (0, 0) for none.
    public TouchSwipe[] touches;
    public Vector2[] previousTouchPositions = new Vector2[1];
    public TouchSnapshot[] readTouches;
    // Released balls are parented to the play area; the marker and the anchor place the fly-away.
    public GameObject playArea;
    public GameObject marker;
    public GameObject anchor;
    public List<BallType> missedTypes = new List<BallType>();
    public int missCounter;
    public List<PooledEffect> activeEffects = new List<PooledEffect>();
    public int hits;
    // Where hit balls fly to (the anchor's position when unset) and how fast.
    public GameObject flyAwayTarget;
    public float flyAwaySpeed = 2.0f;
    // The depth before the balls' camera at which a caught ball meets the fighter: there a ball is drawn some
    // 40 pixels wide on a 640-pixel-high view, a ball's size in the fighter's hands.
    public float catchDepth = 8.0f;

    public Character character;
    public List<MinigameBall> activeBalls = new List<MinigameBall>();
    public List<List<BallType>> wavePlan = new List<List<BallType>>();
    public List<int> waveBallsLeft = new List<int>();
    public List<BallType> ballBag = new List<BallType>();
    public List<float> hitTimes = new List<float>();
    public GameObject tutorialHintMarker;
    public bool swipeTrackingEnabled;
    public bool shakeActive;
    public int hitCount;
    public int comboBonus;
    public int waveBonus;
    public int hitPoints;
    public int multiplierLevel;
    public int pointMultiplier = 1;
    public int plannedKind13Count = 3;
    public int plannedKind14Count = 1;
    public int plannedKind10ExtraCount = 3;
    public int boosterACount;
    public int plannedKind22Count = 3;
    public int boosterBCount;
    public int endSoundId;
    public float startMusicVolume = 0.7f;
    public float endMusicVolume = 0.7f;
    public float dropSpreadX = 1.0f;
    public float sideThrowSpeed = 2.5f;
    public float sideThrowMinFactor = 0.7f;
    public float gameTime;
    public float popInDuration = 1.0f;
    public float popOutDuration = 1.0f;
    public float doublePointsEndTime;
    public int reactionCounter;
    public float nextWaveTime;
    public int waveIndex;
    public bool hintDemonstrated;
    public float lastHitTime;
    public float specialStepInterval = 0.5f;
    public Color fadeColor = Color.white;
    public int specialRemaining;
    public bool allBallsDone = true;
    public float specialEndTime;
    public bool catchPointDirty = true;
    public float catchTime;
    public Vector3 catchPoint;
    // Where the catch effects show and the sounds they make: the fighter's hands in turn, from the spawn on.
    public List<CatchSlot> catchSlots = new List<CatchSlot>();
    public int nextCatchSlot;
    public AudioClip[] catchSounds = new AudioClip[0];
    // A ball reached the fighter since the round began.
    public bool ballCaught;
    // Game time until which the catch pose runs; a ball caught later plays it again.
    public float catchPoseEnd;
    // Taken anew by every catch point: a catch routine of an older one plays nothing.
    int catchSerial;
    public string lastReturnedUserId;
    // From the result popup's press until the score's chain (score, user data, challenge result) ends in a failure
    // or the next opening: a press meanwhile sends nothing.
    bool scoreSending;
    // The score the round sent last, which answers the tutorial's challenge.
    int sentScore;

    // The name the tutor's demonstration ball is taken from the ball pool under.
    public static string BallPrefabNameOfScreen()
    {
        return Instance != null ? Instance.ballPrefabName : DefaultBallPrefabName;
    }

    protected virtual void Awake()
    {
        Instance = this;
    }

    protected virtual void OnDestroy()
    {
        if (Instance == this)
            Instance = null;
    }

    public override void Initialize()
    {
        base.Initialize();
        introLabelParts = PartsOf(introLabel);
        resultTitleParts = PartsOf(resultTitleLabel);
        resultSubtitleParts = PartsOf(resultSubtitleLabel);

        Material trailMaterial = Resources.Load(TrailMaterialName) as Material;
        for (int i = 0; i < FingerCount; ++i)
        {
            GameObject made = UITools.AddChild(effectsRoot, trailPrefab);
            made.SetActive(true);
            Transform placed = made.transform;
            placed.localPosition = Vector3.zero;
            placed.localRotation = Quaternion.identity;
            fingerTrails[i] = made.GetComponent<SplineTrail>();
            Renderer renderer = made.GetComponent<Renderer>();
            if (renderer != null)
                renderer.material = trailMaterial;
        }

        // The tutor saves its pose once, before its first show.
        Sensei tutor = GameUtils.FindInChild<Sensei>(SenseiObjectName, senseiRoot);
        if (tutor != null && !tutor.initialized)
            tutor.Initialize();
        // The result panel sets its captions once.
        if (resultRoot != null && resultScreen == null)
        {
            resultScreen = GameUtils.FindInChild<MinigameResultPanel>(ResultScreenName, resultRoot.gameObject);
            if (resultScreen != null)
                resultScreen.Initialize();
        }
        if (AppBootstrap.RootObject == null)
            ServiceObjectStartup.Initialize();

        introLabel.SetText(LocalizedText.Get(TextId.MinigameIntro));
        resultTitleLabel.SetText(LocalizedText.Get(TextId.MinigameResultTitle));
        resultSubtitleLabel.SetText(LocalizedText.Get(TextId.MinigameResultSubtitle));
        hintLabel.SetText(LocalizedText.Get(TextId.MinigameHint));
        extraLabelA.SetText(LocalizedText.Get(TextId.MinigameExtraFirst));
        extraLabelB.SetText(LocalizedText.Get(TextId.MinigameExtraSecond));

        slashLines = new LineRenderer[SlashLineCount];
        for (int i = 0; i < SlashLineCount; ++i)
        {
            GameObject line = UITools.AddChild(effectsRoot);
            LineRenderer renderer = line.AddComponent<LineRenderer>();
            renderer.useWorldSpace = false;
            renderer.SetWidth(0.02f, 0.02f);
            line.SetActive(false);
            slashLines[i] = renderer;
        }

        resultPopup = GameUtils.FindInChild<ActionButtonBar>(ResultPopupName, gameObject);
        resultPopup.Show(SubmitScore, (int)TextId.MinigameContinue);
        resultPopup.tweener.SnapToStart();
        resultPopup.SetBadgeCount(0);
        Instance = this;

        UIInputHooks.FindOrAdd(boosterButtonA).onSignal2 = OnBoosterAClicked;
        UIInputHooks.FindOrAdd(boosterButtonB).onSignal2 = OnBoosterBClicked;

        startPopup = GameUtils.FindInChild<ActionButtonBar>(StartPopupName, gameObject);
        startPopup.Show(StartRound, (int)TextId.MinigameStart);
        startPopup.tweener.SnapToStart();
        startPopup.SetBadgeCount(0);
    }

    // Every widget in the label's object and below it, the label itself left out.
    static List<UIWidget> PartsOf(UITextWidget label)
    {
        List<UIWidget> parts = new List<UIWidget>(label.GetComponentsInChildren<UIWidget>(true));
        parts.Remove(label);
        return parts;
    }

    public override void Show()
    {
        base.Show();
        scoreSending = false;
        scoreBumpWidget.gameObject.SetActive(false);
        FlurryPlugin.LogEvent(OpenedEvent);
        catchPointDirty = true;

        introLabel.enabled = false;
        foreach (UIWidget part in introLabelParts)
            part.enabled = false;
        multiplierLabel.enabled = false;
        foreach (UISpriteWidget widget in fadeWidgets)
            widget.gameObject.SetActive(false);
        SetTrailsEnabled(false);
        if (flashWidget != null)
            flashWidget.gameObject.SetActive(false);

        FitToScene(senseiRoot.transform);
        sensei = GameUtils.FindInChild<Sensei>(SenseiObjectName, senseiRoot);
        sensei.Show(0, true, null);
        sensei.transform.localScale = new Vector3(0.5f, 0.5f, 0.5f);

        extraLabelA.gameObject.SetActive(false);
        extraLabelB.gameObject.SetActive(false);
        scoreLabel.gameObject.SetActive(false);
        boosterButtonA.SetActive(false);
        boosterButtonB.SetActive(false);
        hintLabel.transform.localPosition = Vector3.zero;
        comboLabel.enabled = false;

        FitBallsToCamera();

        foreach (UIWidget part in resultTitleParts)
            part.enabled = false;
        foreach (UIWidget part in resultSubtitleParts)
            part.enabled = false;
        introTween.SnapToStart();
        resultPopup.tweener.SnapToStart();

        if (exitButton != null)
            UIInputHooks.FindOrAdd(exitButton).onSignal2 = OnExitClicked;

        CharacterInformation current = CharacterSelection.Current;
        if (current != null)
        {
            SpawnCharacter(current, characterAnchor, false);
            character.AnimationStarted += OnCharacterAnimationStarted;
        }
        if (MainCameraRig.Instance != null)
            MainCameraRig.Instance.BlendView(0, 0.0f);

        if (sharedEmptyCallback == null)
            sharedEmptyCallback = () => { };
        // A screen closed without a round left both at their ends; the opening plays them from the start.
        outroTween.SnapToStart();
        startPopup.tweener.SnapToStart();
        outroTween.PlayForward(() => startPopup.tweener.PlayForward(sharedEmptyCallback));

        SoundsManager.StopLoop(SoundsManager.LoopSoundChannel.MusicLoop, 0.0f, null);
        StartCoroutine(IdleMusicRoutine, IdleMusicDelay);
        SoundsManager.PlayEffect(openSound);

        UserInformation user = UserManager.CurrentUser;
        if (user != null && user.ProgressLevel == 1)
        {
            hintLabel.gameObject.SetActive(false);
            hintBubble = ShowFirstPlayBubble();
        }
        else
        {
            hintLabel.gameObject.SetActive(true);
            StartCoroutine(PopIn(null, new UIWidget[][] { new UIWidget[] { hintLabel } }));
        }
    }

    // The tutorial's speech bubble with text 187, placed under hintBubbleParent.
    ShowHideItem ShowFirstPlayBubble()
    {
        SpeechBubblePopup bubble = GetOrCreatePopup<SpeechBubblePopup>(SpeechBubbleName, hintBubbleParent);
        bubble.Show(LocalizedText.Get(TextId.MinigameFirstPlayBubble), SpeechBubblePopup.Sides.Flipped, false, null, false);
        Transform placed = bubble.transform;
        placed.parent = hintBubbleParent.transform;
        placed.localPosition = Vector3.zero;
        return bubble;
    }

    // Leaving mid-round: the round and its hint stop, the game runs at speed again and the balls go back to
    // their pool before the flow leaves.
    void OnExitClicked(GameObject sender)
    {
        StopAllCoroutines();
        swipeTrackingEnabled = false;
        GameSpeedManager.SetSpeed(1.0f);
        foreach (MinigameBall ball in activeBalls)
        {
            if (ball != null && PoolRegistry.PoolKind6.IsActive(ball) && !ball.Finished)
                ball.Despawn();
        }
        activeBalls.Clear();
        if (tutorialHintMarker != null)
            Destroy(tutorialHintMarker);
        GameFlow.Back();
    }

    void OnCharacterAnimationStarted(IAnim animation)
    {
        catchPointDirty = true;
    }

    public IEnumerator PlayIdleMusicAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        SoundsManager.PlayLoopById(IdleMusicId, SoundsManager.LoopSoundChannel.MusicLoop, 1.0f, 0.0f);
    }

    public void SetTrailsEnabled(bool enabled)
    {
        foreach (SplineTrail trail in fingerTrails)
        {
            if (trail != null)
                trail.enabled = enabled;
        }
    }

    public int GetTotalScore()
    {
        return comboBonus + waveBonus + hitPoints;
    }

    public void ResetScore(int ignored)
    {
        hitCount = 0;
        comboBonus = 0;
        waveBonus = 0;
        hitPoints = 0;
    }

    public void StartRound(GameObject sender)
    {
        Debug.Log(RoundStartedLog);
        FlurryPlugin.LogEvent(StartedEvent, new Dictionary<string, string> { { StartedParameter, StartedValue } });
        StopCoroutine(IdleMusicRoutine);
        SoundsManager.StopEffect(openSound, 0.0f, null);
        SoundsManager.StopLoop(SoundsManager.LoopSoundChannel.EffectLoop, 0.0f, null);
        if (startMusicIds != null && startMusicIds.Length > 0)
        {
            int id = startMusicIds[NerraEngine.Random.Range(0, startMusicIds.Length)];
            SoundsManager.PlayLoopById(id, SoundsManager.LoopSoundChannel.MusicLoop, startMusicVolume, 0.2f);
        }
        SoundsManager.PlayEffect(startSound);
        if (character != null)
            character.AnimationStarted -= OnCharacterAnimationStarted;
        startPopup.tweener.PlayBackward(null);
        StopCoroutine(RoundRoutineName);
        StartCoroutine(RoundRoutineName);
        if (hintBubble != null)
        {
            hintBubble.Hide();
            hintBubble = null;
        }
    }

    // One round: the tutor's introduction, the slide into play, the planned waves thrown one every 2 s of game
    // time, then the end of the round and the result.
    public IEnumerator RoundRoutine()
    {
        scoreLabel.gameObject.SetActive(true);
        scoreLabel.SetText(string.Empty);
        hintDemonstrated = false;
        ballCaught = false;
        hitTimes = new List<float>();
        touches = new TouchSwipe[FingerCount];
        waveBallsLeft = new List<int>();
        PlayCharacterAnimation(35, 1.0f);
        startPopup.tweener.PlayBackward(null);
        multiplierLabel.enabled = false;
        swipeTrackingEnabled = true;
        ResetScore(0);
        sensei.OnRoundStarted();
        if (sensei.demoBall != null)
            sensei.demoBall.hit = false;
        while (!sensei.introFinished)
        {
            CheckTutorialBallHit();
            yield return null;
        }

        float p = 0.0f;
        while (p < 1.0f)
        {
            p += 2.0f * GameSpeedManager.DeltaTime;
            PlaceForPlay(p);
            CheckTutorialBallHit();
            yield return null;
        }
        PlaceForPlay(1.0f);
        sensei.Hide();
        hintLabel.gameObject.SetActive(false);

        while (sensei.demoBall != null && sensei.demoBall.gameObject.activeInHierarchy && !sensei.demoBall.Finished)
        {
            CheckTutorialBallHit();
            yield return null;
        }

        if (character != null)
            character.SetLayers(UILayer);
        introTween.SnapToStart();
        outroTween.PlayBackward(null);
        ballBag = new List<BallType>();
        nextWaveTime = gameTime;
        UserInformation user = UserManager.CurrentUser;
        int stage = user != null ? user.ProgressLevel : 3;
        if (stage == 1)
            wavePlan = PlanTutorialWaves();
        else
            PlanRegularWaves(stage);
        waveBallsLeft = new List<int>();
        foreach (List<BallType> wave in wavePlan)
            waveBallsLeft.Add(CountNonBombs(wave));
        Debug.Log(string.Format(CultureInfo.InvariantCulture, PlanLog, wavePlan.Count, DescribePlan(wavePlan)));

        List<MinigameBall> tutorialBalls = new List<MinigameBall>();
        waveIndex = 0;
        while (waveIndex < wavePlan.Count)
        {
            SetTrailsEnabled(true);
            if (nextWaveTime < gameTime)
            {
                nextWaveTime += 2.0f;
                List<BallType> wave = wavePlan[waveIndex];
                for (int i = 0; i < wave.Count; ++i)
                {
                    int kind = (int)wave[i];
                    if (NerraEngine.Random.Range(0, 3) != 0)
                        yield return new WaitForSeconds(0.12f);
                    LaunchPattern pattern = MakeLaunchPattern(kind, i, stage == 1 && waveIndex >= 6);
                    MinigameBall ball = PoolRegistry.PoolKind6.Spawn(ballPrefabName, ballsRoot.gameObject);
                    ball.screenPosition = pattern.position;
                    ball.velocity = pattern.velocity;
                    activeBalls.Add(ball);
                    ball.Launch(kind, pattern.kind, i, waveIndex, 2.0f);
                    if (stage == 1 && waveIndex == 6)
                    {
                        ball.untouchable = true;
                        ball.moveWhilePaused = true;
                        tutorialBalls.Add(ball);
                        if (i == 2)
                            GameUtils.InvokeAfterDelay(this, 0.9f, () =>
                            {
                                StartCoroutine(HintRoutineName, tutorialBalls);
                                GameSpeedManager.SetSpeed(0.0f);
                            });
                    }
                }
                Debug.Log(string.Format(CultureInfo.InvariantCulture, WaveLog, waveIndex, wave.Count));
                ++waveIndex;
            }
            yield return null;
        }

        yield return new WaitForSeconds(1.5f);
        activeBalls.Clear();
        OnSpecialSliced(33);
        while (gameTime < nextWaveTime)
            yield return null;
        GameSpeedManager.SetSpeed(1.0f);
        PlayCharacterAnimation(29, 1.0f);
        SoundsManager.PlayLoopById(endSoundId, SoundsManager.LoopSoundChannel.MusicLoop, endMusicVolume, 0.0f);
        SoundsManager.PlayEffect(endSound);
        yield return new WaitForSeconds(1.0f);
        AwardComboBonus(0);
        StartCoroutine(PopOut(null, new UIWidget[][] { new UIWidget[] { comboLabel } }));
        resultTitleLabel.gameObject.SetActive(false);
        resultSubtitleLabel.gameObject.SetActive(false);
        swipeTrackingEnabled = false;
        introTween.SnapToStart();
        if (character != null)
            character.SetLayers(0);
        for (p = 0.0f; p < 1.0f; p += 3.0f * GameSpeedManager.DeltaTime)
        {
            if (MainCameraRig.Instance != null)
                MainCameraRig.Instance.BlendView(2, p);
            yield return null;
        }
        if (MainCameraRig.Instance != null)
            MainCameraRig.Instance.BlendView(2, 1.0f);
        yield return new WaitForSeconds(1.2f);
        scoreLabel.gameObject.SetActive(false);
        scoreBumpWidget.gameObject.SetActive(false);
        yield return StartCoroutine(FadeInLabel(resultTitleLabel, resultTitleParts));
        yield return StartCoroutine(FadeInLabel(resultSubtitleLabel, resultSubtitleParts));
        StartCoroutine(PopOut(null, new UIWidget[][] { new UIWidget[] { comboLabel } }));
        yield return new WaitForSeconds(0.5f * GameSpeedManager.Speed);
        yield return new WaitForSeconds(0.5f * GameSpeedManager.Speed);
        int total = ResultScore(GetTotalScore());
        Debug.Log(string.Format(CultureInfo.InvariantCulture, ResultLog, total, hitPoints, comboBonus, waveBonus));
        PresentResult(total, stage);
    }

    // The balls keep their size whatever the scales above them: under the balls' root a ball of scale s is drawn
    // by the camera that places it at s times its hit radius.
    public void FitBallsToCamera()
    {
        Camera camera = MinigameBall.PlacingCamera();
        Transform root = ballsRoot.transform;
        Transform parent = root.parent;
        float above = parent != null ? parent.lossyScale.x : 1.0f;
        if (camera == null || above == 0.0f)
            return;
        float local = MinigameBall.WorldScaleFor(camera, HitRadius) / above;
        root.localScale = new Vector3(local, local, local);
    }

    // The tutors are drawn by the scene's camera: under a holder of world scale one, whatever the scales above
    // it (the UI root's), their models keep the scene's size.
    public static void FitToScene(Transform holder)
    {
        Transform parent = holder.parent;
        float above = parent != null ? parent.lossyScale.x : 1.0f;
        if (above == 0.0f)
            return;
        float local = 1.0f / above;
        holder.localScale = new Vector3(local, local, local);
    }

    // The tutorial brings the tutor in with its closing bubble, whose confirmation shows the result; any other
    // round shows the result at once.
    public void PresentResult(int total, int stage)
    {
        Camera sceneCamera = SceneRig.Instance.SceneCamera;
        tutorialFinish = stage == 1 ? GameUtils.FindInChild<SenseiPresenter>(TutorialFinishName, gameObject) : null;
        if (tutorialFinish != null && sceneCamera != null)
        {
            Transform stand = GameUtils.FindInChild<Transform>(PresenterStandName, tutorialFinish.gameObject);
            if (stand != null)
                FitToScene(stand);
            sceneCamera.fieldOfView = 45.0f;
            tutorialFinish.ShowFrom(sceneCamera, side => ShowFinishBubble(side, total), 1, true);
        }
        else
        {
            ShowResult(total);
        }
    }

    void ShowResult(int total)
    {
        if (resultScreen != null)
            resultScreen.Show(total, CharacterPower(), () => resultPopup.tweener.PlayForward(null));
        else
            resultPopup.tweener.PlayForward(null);
    }

    // The tutorial's closing bubble next to the tutor: its confirmation shows the result, then closes it.
    ShowHideItem ShowFinishBubble(int side, int total)
    {
        SpeechBubblePopup bubble = GetOrCreatePopup<SpeechBubblePopup>(SpeechBubbleName, tutorialFinish.gameObject);
        bubble.Show(LocalizedText.Get(TextId.MinigameTutorialDone),
            side == 1 ? SpeechBubblePopup.Sides.Unflipped : SpeechBubblePopup.Sides.Flipped, true, close =>
            {
                ShowResult(total);
                close();
            }, true);
        return bubble;
    }

    // The round's result: the total, at least 1.
    public static int ResultScore(int total)
    {
        return Mathf.Clamp(total, 1, int.MaxValue);
    }

    int CharacterPower()
    {
        CharacterInformation info = character != null ? character.GetInformation() : CharacterSelection.Current;
        return info != null ? info.GetTotalPower() : 0;
    }

    void PlaceForPlay(float p)
    {
        if (MainCameraRig.Instance != null)
            MainCameraRig.Instance.BlendView(0, p);
        hintLabel.transform.localPosition = new Vector3(0.0f, p * 600.0f, 0.0f);
        sensei.transform.localPosition = new Vector3(0.0f, p * -0.1f, 0.0f);
        if (p > 0.8f)
            SetTrailsEnabled(true);
    }

    IEnumerator FadeInLabel(UITextWidget label, List<UIWidget> parts)
    {
        label.gameObject.SetActive(true);
        foreach (UIWidget part in parts)
            part.enabled = true;
        for (float p = 0.0f; p < 1.0f; p += 3.0f * GameSpeedManager.DeltaTime)
        {
            foreach (UIWidget part in parts)
                part.alpha = Mathf.Lerp(0.0f, 1.0f, p);
            yield return null;
        }
        foreach (UIWidget part in parts)
            part.alpha = 1.0f;
    }

    static int CountNonBombs(List<BallType> wave)
    {
        int n = 0;
        foreach (BallType kind in wave)
        {
            if (kind != BallType.Bomb)
                ++n;
        }
        return n;
    }

    static string DescribePlan(List<List<BallType>> plan)
    {
        List<string> waves = new List<string>();
        foreach (List<BallType> wave in plan)
        {
            List<string> kinds = new List<string>();
            foreach (BallType kind in wave)
                kinds.Add(((int)kind).ToString(CultureInfo.InvariantCulture));
            waves.Add(string.Join(" ", kinds.ToArray()));
        }
        return string.Join(" | ", waves.ToArray());
    }

    // How a ball of the kind enters: from below (kinds below 20), or from a side. From wave 6 of the tutorial the
    // three balls rise side by side.
    public LaunchPattern MakeLaunchPattern(int kind, int index, bool sideBySide)
    {
        LaunchPattern pattern = new LaunchPattern();
        pattern.kind = kind > 19 ? 1 : 0;
        float width = Screen.width;
        float height = Screen.height;
        if (pattern.kind == 0)
        {
            int side = NerraEngine.Random.Range(-1, 2);
            pattern.position = new Vector2((side * 0.25f + 0.5f) * width, -0.1f * height);
            float hi = side == 1 ? 0.0f : dropSpreadX;
            float lo = side == -1 ? 0.0f : -dropSpreadX;
            pattern.velocity = new Vector2(NerraEngine.Random.Range(lo, hi), NerraEngine.Random.Range(2.4f, 3.165f));
            if (sideBySide)
            {
                pattern.velocity = new Vector2(0.0f, 2.4f);
                pattern.position = new Vector2(((index - 1) * 0.15f + 0.5f) * width, -0.1f * height);
            }
        }
        else
        {
            int side = NerraEngine.Random.Range(0, 2) == 0 ? -2 : 2;
            pattern.position = new Vector2((side * 0.3f + 0.5f) * width, 0.3f * height);
            float vx = side < 0 ? NerraEngine.Random.Range(sideThrowSpeed * sideThrowMinFactor, sideThrowSpeed)
                : NerraEngine.Random.Range(-sideThrowSpeed, -sideThrowSpeed * sideThrowMinFactor);
            pattern.velocity = new Vector2(vx, NerraEngine.Random.Range(1.8f, 2.265f));
        }
        return pattern;
    }

    // The tutorial: six waves of one plain ball, then three of three.
    public static List<List<BallType>> PlanTutorialWaves()
    {
        List<List<BallType>> plan = new List<List<BallType>>();
        for (int w = 0; w < 9; ++w)
        {
            List<BallType> wave = new List<BallType>();
            for (int i = 0; i < (w < 6 ? 1 : 3); ++i)
                wave.Add(BallType.Regular);
            plan.Add(wave);
        }
        return plan;
    }

    // Sorts by a comparer answering -1 or 0 at random. The lists sorted here hold at most 16 entries, which
    // Mono sorts by insertion, so the broken comparer contract never raises (a host test sorts 100,000 times).
    public static void RandomOrderSort<T>(List<T> list)
    {
        list.Sort((a, b) => NerraEngine.Random.Range(-1, 1));
    }

    public static readonly int[] SpecialKinds = { 34, 35, 36, 41 };

    // A regular round's 15 waves: 57 plain balls, one special kind, the bonus and booster balls spread so that no
    // special ball comes first, in the last two waves or within 2 waves of another, the rest of the plain balls
    // towards the later waves, then the bombs from wave 1 on.
    public void PlanRegularWaves(int stage)
    {
        int keep = 1;
        ballBag = new List<BallType>();
        for (int i = 0; i < 57; ++i)
            ballBag.Add(BallType.Regular);
        wavePlan = new List<List<BallType>>();
        for (int w = 0; w < 15; ++w)
        {
            List<BallType> wave = new List<BallType>();
            for (int i = 0; i < 3; ++i)
            {
                wave.Add(ballBag[0]);
                ballBag.RemoveAt(0);
            }
            wavePlan.Add(wave);
        }
        pointMultiplier = 1;
        multiplierLevel = 0;
        GameSpeedManager.SetSpeed(1.0f);

        int[] special = new int[60];
        foreach (int kind in SpecialKinds)
            special[kind] = 1;
        while (Sum(special) > keep)
        {
            int k = NerraEngine.Random.Range(30, 60);
            special[k] = Math.Max(special[k] - 1, 0);
        }

        List<BallType> extras = new List<BallType>();
        for (int k = 0; k < special.Length; ++k)
        {
            for (int n = 0; n < special[k]; ++n)
                extras.Add((BallType)k);
        }
        AddTimes(extras, plannedKind13Count, BallType.Splitting);
        AddTimes(extras, plannedKind14Count, BallType.Bonus14);
        AddTimes(extras, plannedKind10ExtraCount, BallType.Regular);
        AddTimes(extras, boosterACount, BallType.Special);
        AddTimes(extras, plannedKind22Count, BallType.SpecialOther);
        AddTimes(extras, boosterBCount, BallType.Plain);
        RandomOrderSort(extras);
        for (int i = 0; i < extras.Count && i < wavePlan.Count; ++i)
            wavePlan[i].Add(extras[i]);

        while (SpacingBroken(wavePlan))
            RandomOrderSort(wavePlan);

        int count = wavePlan.Count;
        while (ballBag.Count > 0)
        {
            for (int j = 2; j < count; ++j)
            {
                if (ballBag.Count == 0)
                    break;
                int r = NerraEngine.Random.Range(0, count);
                if (count * r <= j * j && wavePlan[j].Count < 6)
                {
                    wavePlan[j].Add(ballBag[0]);
                    ballBag.RemoveAt(0);
                }
            }
        }

        waveBallsLeft = new List<int>();
        foreach (List<BallType> wave in wavePlan)
            waveBallsLeft.Add(wave.Count);

        for (int w = 1; w < count; ++w)
        {
            List<BallType> wave = wavePlan[w];
            float r = NerraEngine.Random.Range(0.0f, 1.0f);
            if (stage >= 2)
            {
                r = NerraEngine.Random.Range(0.0f, 0.5f);
                if (wave.Count == 1)
                    r = 0.0f;
            }
            int bombs = r < 0.2f ? 0 : r < 0.6f ? 1 : wave.Count < 6 ? 2 : 1;
            AddTimes(wave, bombs, BallType.Bomb);
        }

        if (stage == 2)
        {
            int rank = 0;
            for (int w = 0; w < count; ++w)
            {
                if (!HoldsSpecial(wavePlan[w]))
                    continue;
                wavePlan[w].Clear();
                wavePlan[w].Add(rank < extras.Count ? extras[rank] : BallType.Regular);
                ++rank;
            }
        }

        foreach (List<BallType> wave in wavePlan)
            RandomOrderSort(wave);
    }

    static int Sum(int[] values)
    {
        int sum = 0;
        foreach (int v in values)
            sum += v;
        return sum;
    }

    static void AddTimes(List<BallType> list, int times, BallType kind)
    {
        for (int i = 0; i < times; ++i)
            list.Add(kind);
    }

    static bool HoldsSpecial(List<BallType> wave)
    {
        foreach (BallType kind in wave)
        {
            if ((int)kind > 29)
                return true;
        }
        return false;
    }

    // A special ball in wave 0, in the last two waves or within 2 waves of the previous special ball.
    public static bool SpacingBroken(List<List<BallType>> plan)
    {
        List<int> at = new List<int>();
        for (int w = 0; w < plan.Count; ++w)
        {
            foreach (BallType kind in plan[w])
            {
                if ((int)kind > 29)
                    at.Add(w);
            }
        }
        for (int i = 0; i < at.Count; ++i)
        {
            if (at[i] == 0 || at[i] >= plan.Count - 2)
                return true;
            if (i > 0 && at[i] - at[i - 1] < 2)
                return true;
        }
        return false;
    }

    public void OnBoosterAClicked(GameObject sender)
    {
        boosterACount = 1;
        boosterButtonA.SetActive(false);
    }

    public void OnBoosterBClicked(GameObject sender)
    {
        boosterBCount = 1;
        boosterButtonB.SetActive(false);
    }

    public override void Hide()
    {
        base.Hide();
        if (sensei != null)
            sensei.Hide();
        boosterACount = 0;
        boosterBCount = 0;
        boosterButtonA.SetActive(true);
        boosterButtonB.SetActive(true);
        if (character != null)
        {
            character.AnimationStarted -= OnCharacterAnimationStarted;
            PoolRegistry.CharacterPool.Despawn(character);
        }
        if (resultScreen != null)
            resultScreen.Hide();
        character = null;
    }

    public static readonly WeightedMove[] IdleMoves =
    {
        new WeightedMove(1, 92), new WeightedMove(30, 2), new WeightedMove(31, 2), new WeightedMove(40, 2),
        new WeightedMove(41, 2),
    };

    public Character SpawnCharacter(CharacterInformation info, GameObject characterParent, bool flag)
    {
        if (character != null)
        {
            character.AnimationStarted -= OnCharacterAnimationStarted;
            PoolRegistry.CharacterPool.Despawn(character);
            character = null;
        }
        character = Character.CreateForOwner(info, characterParent.transform, characterParent.layer);
        character.SetMoves(IdleMoves);
        character.PlayRandomWeightedMove();
        Transform placed = character.transform;
        switch ((int)info.characterData.Type)
        {
        case 3:
            if (characterParent.transform.parent != null)
            {
                placed.parent = characterParent.transform.parent;
                placed.localPosition = new Vector3(0.0f, -10.0f, 0.0f);
            }
            placed.localEulerAngles = new Vector3(0.0f, 173.0f, 0.0f);
            break;
        case 2:
            Transform up = characterParent.transform.parent;
            if (up != null && up.parent != null)
            {
                placed.parent = up.parent;
                placed.localPosition = new Vector3(-18.0f, 0.0f, 0.0f);
            }
            placed.localEulerAngles = new Vector3(0.0f, 180.0f, 0.0f);
            break;
        case 5:
            placed.localEulerAngles = new Vector3(0.0f, 171.0f, 0.0f);
            break;
        case 4:
            placed.localEulerAngles = new Vector3(0.0f, 174.0f, 0.0f);
            break;
        case 1:
        case 6:
            placed.localEulerAngles = new Vector3(0.0f, -174.0f, 0.0f);
            break;
        }
        catchSlots = new List<CatchSlot>();
        nextCatchSlot = 0;
        for (int hand = 0; hand < 2; ++hand)
        {
            Transform place = character.GetBodyTransform(hand);
            AudioClip sound = catchSounds != null && catchSounds.Length > 0 ? catchSounds[hand % catchSounds.Length] : null;
            if (place != null)
                catchSlots.Add(new CatchSlot { place = place, sound = sound });
        }
        catchPointDirty = true;
        return character;
    }

    // Reactions 7 to 15 (not the quiet 34 and 35) get the reaction handler on every second call.
    public static bool TakesReactionHandler(int counter, int animationId)
    {
        return counter % 2 == 0 && animationId >= 7 && animationId <= 15 && animationId != 34 && animationId != 35;
    }

    public void PlayCharacterAnimation(int animationId, float speed)
    {
        if (character == null)
            return;
        if (sharedFinishedHandler == null)
        {
            sharedFinishedHandler = MarkCatchPointDirty;
            sharedReactionHandler = MarkCatchPointDirty;
        }
        IAnim entry = character.GetAnimationForId(animationId);
        entry.Finished += sharedFinishedHandler;
        entry.SetSpeedRange(speed, speed);
        if (TakesReactionHandler(reactionCounter, animationId))
            entry.Finished += sharedReactionHandler;
        ++reactionCounter;
        character.PlayAnim(entry);
    }

    // After an animation of the character the place a ball flies to is taken again.
    static void MarkCatchPointDirty()
    {
        if (Instance != null)
            Instance.catchPointDirty = true;
    }

    // Where a caught ball flies and how fast. A new point (after the fighter's last animation ended) is the
    // catch animation's offset from the fighter, scaled as the anchor scales the model and turned as the
    // fighter faces the camera; its catch ends 0.4 s on, when the catch routine has the catch frame play.
    public float GetCharacterCatchPoint(out Vector3 point)
    {
        if (!catchPointDirty)
        {
            point = catchPoint;
        }
        else
        {
            catchPointDirty = false;
            IAnim entry = character != null ? character.GetAnimationForId(CatchAnimationId) : null;
            Vector3 at = character != null ? character.transform.position : Vector3.zero;
            float scale = characterAnchor != null ? characterAnchor.transform.lossyScale.x : 1.0f;
            point = CatchPointOf(at, entry != null ? entry.CatchOffset : Vector3.zero, scale);
            catchPoint = point;
            catchTime = gameTime + CatchFlightSeconds;
            ++catchSerial;
            if (entry != null)
            {
                float f = CatchPlaySpeed(entry.LengthFrames);
                StartCoroutine(CatchRoutine(f, entry, entry.CatchFrameOrMiddle(), catchSerial));
            }
        }
        return CatchSpeed(catchTime - gameTime);
    }

    // The fighter's position plus the offset, its depth turned towards the camera, times the anchor's scale.
    public static Vector3 CatchPointOf(Vector3 position, Vector3 offset, float anchorScale)
    {
        return position + new Vector3(offset.x, offset.y, -offset.z) * anchorScale;
    }

    // The speed that plays an animation of this many frames (at 30 a second) in the catch's 0.4 s; never slower
    // than its own.
    public static float CatchPlaySpeed(float lengthFrames)
    {
        return Mathf.Max(lengthFrames * 2.5f / 30.0f, 1.0f);
    }

    // A ball's flight speed (flights a second) with this long left of the catch: arriving as the catch ends,
    // from 2.5 (0.4 s, also once the catch is over) to 10.
    public static float CatchSpeed(float secondsLeft)
    {
        return Mathf.Clamp(1.0f / secondsLeft, 2.5f, 10.0f);
    }

    // The catch pose: the animation at speed f, started so that its catch frame falls on the catch's end, when
    // the balls hit since the point was taken arrive; a newer catch point plays its own instead.
    public IEnumerator CatchRoutine(float f, IAnim entry, float catchFrame, int serial)
    {
        float start = catchTime - catchFrame / (30.0f * f);
        while (gameTime < start)
        {
            if (serial != catchSerial)
                yield break;
            yield return null;
        }
        if (serial != catchSerial || character == null)
            yield break;
        PlayCatchPose(CatchAnimationId, entry.LengthFrames, f);
    }

    void PlayCatchPose(int animationId, float lengthFrames, float speed)
    {
        PlayCharacterAnimation(animationId, speed);
        catchPoseEnd = gameTime + lengthFrames / (30.0f * speed);
    }

    // A hit ball has reached the fighter.
    public virtual void OnBallCaught(MinigameBall ball)
    {
        IAnim entry = character != null ? character.GetAnimationForId(CatchAnimationId) : null;
        StartCoroutine(CatchBall(ball, CatchAnimationId, entry != null ? CatchPlaySpeed(entry.LengthFrames) : 1.0f));
    }

    // The ball is caught; the fighter's catch pose plays unless it still runs; two frames on the catch effect
    // shows at the next of the fighter's hands, with its sound, on the fighter's layer.
    public IEnumerator CatchBall(MinigameBall ball, int animationId, float speed)
    {
        float t = 0.0f;
        if (ball != null)
            ball.Catch(true);
        if (character != null && gameTime >= catchPoseEnd)
            PlayCatchPose(animationId, character.GetAnimationForId(animationId).LengthFrames, speed);
        for (int frame = 0; frame < 2; ++frame)
        {
            t += 2.5f * GameSpeedManager.DeltaTime;
            yield return null;
        }
        if (catchSlots.Count > 0)
        {
            Transform parent = transform.parent;
            PooledEffect effect = PoolRegistry.EffectPool.Spawn(CatchEffectName, parent != null ? parent.gameObject : gameObject);
            CatchSlot slot = catchSlots[nextCatchSlot % catchSlots.Count];
            nextCatchSlot = (nextCatchSlot + 1) % catchSlots.Count;
            SoundsManager.PlayEffect(slot.sound);
            if (effect != null)
            {
                effect.transform.position = slot.place.position;
                GameUtils.SetLayerRecursively(effect.gameObject, UILayer);
            }
        }
        ballCaught = true;
    }

    // The score sent: the total, capped at the game data's maximum round score with a logged line.
    public static int CappedScore(int total)
    {
        int maximum = CharacterDatabase.BallGameValue;
        if (total > maximum)
        {
            Debug.LogError(ScoreCappedText + total.ToString(CultureInfo.InvariantCulture));
            return maximum;
        }
        return total;
    }

    public void SubmitScore(GameObject sender)
    {
        if (scoreSending)
            return;
        scoreSending = true;
        int total = GetTotalScore();
        FlurryPlugin.LogEvent(FinishedEvent, new Dictionary<string, string>
            { { ScoreParameter, total.ToString(CultureInfo.InvariantCulture) } });
        ShowWaiting(true);
        SendScore(CappedScore(total));
    }

    // The scene UI's input-blocking overlay: up while a request of the score's chain is out.
    static void ShowWaiting(bool shown)
    {
        PopupManager popups = SceneRig.Instance.Popups;
        if (popups != null)
            popups.ShowBlocker(shown, true, true, null);
    }

    // The chain failed for good: the player stays on the screen and may press again.
    void ScoreChainFailed()
    {
        ShowWaiting(false);
        scoreSending = false;
    }

    // A retryable failure sends the same score again at once, the overlay kept up; any other failure leaves the
    // player on the screen with the server's error.
    void SendScore(int score)
    {
        sentScore = score;
        ChallengeManager.Current.SubmitScore(ChallengeManager.CurrentChallenge, score, result =>
        {
            DownloadResultHandler.Dispatch(result, () =>
            {
                ShowWaiting(false);
                UserInformation user = UserManager.CurrentUser;
                lastReturnedUserId = user != null ? user.id : null;
                AfterScoreSubmitted();
            }, () => SendScore(score), ScoreChainFailed, false);
        });
    }

    // Logged in (social state 3): the user's data is asked for first; then the challenge's result.
    public void AfterScoreSubmitted()
    {
        AbstractSocialManager social = AbstractSocialManager.Instance;
        if (social != null && social.State == AbstractSocialManager.ServerLogInState.LoggedIn)
        {
            ShowWaiting(true);
            UserManager.RefreshUser(UserDataArrived);
            return;
        }
        ShowWaiting(false);
        SubmitChallengeResult();
    }

    // A retryable failure asks again behind the overlay, as the score's send does.
    void UserDataArrived(DownloadResult result, UserInformation user)
    {
        DownloadResultHandler.Dispatch(result, () =>
        {
            ShowWaiting(false);
            SubmitChallengeResult();
        }, () => UserManager.RefreshUser(UserDataArrived), ScoreChainFailed, false);
    }

    // A challenge waiting for its result (status 4) asks the server for its fight and reward before the screen
    // is left; the tutorial's challenge waiting for its round (status 2) is answered with the round's score
    // first, which puts it at its fight; any other challenge leaves at once.
    public void SubmitChallengeResult()
    {
        Challenge challenge = ChallengeManager.CurrentChallenge;
        if (challenge != null && (int)challenge.Status == 2 && challenge.Id == TutorialChallengeManager.TutorialChallengeId &&
            ChallengeManager.Current == ChallengeManager.TutorialManager)
        {
            // The tutorial answers at once; at a step it has no answer for, the screen is left as before.
            bool answered = false;
            ChallengeManager.Current.AnswerChallenge(challenge, sentScore, (result, next) =>
            {
                answered = true;
                TutorialChallengeAnswered(next);
            });
            if (!answered)
                GameFlow.Advance();
            return;
        }
        if (challenge == null || (int)challenge.Status != 4)
        {
            GameFlow.Advance();
            return;
        }
        ShowWaiting(true);
        ChallengeManager.Current.LoadFightSetup(challenge, ChallengeResultArrived);
    }

    // The answered challenge becomes the current one; at its fight (status 4) the fight is asked for, else the
    // screen is left.
    void TutorialChallengeAnswered(Challenge answered)
    {
        if (answered == null)
        {
            GameFlow.Advance();
            return;
        }
        ChallengeManager.CurrentChallenge = answered;
        SubmitChallengeResult();
    }

    // A retryable failure asks again from the error popup, which stays until the repeated request is answered;
    // any other failure leaves the player on the screen with the server's error.
    void ChallengeResultArrived(Challenge challenge, RewardData reward, DownloadResult result)
    {
        ShowWaiting(false);
        DownloadResultHandler.Dispatch(result, GameFlow.Advance, () => ShowChallengeResultError(result),
            () => scoreSending = false, false);
    }

    void ShowChallengeResultError(DownloadResult result)
    {
        PopupManager popups = SceneRig.Instance.Popups;
        if (popups == null)
        {
            GameFlow.Advance();
            return;
        }
        popups.ShowServerError(result, close => ChallengeManager.Current.LoadFightSetup(ChallengeManager.CurrentChallenge,
            (challenge, reward, again) =>
            {
                GameUtils.InvokeIfSet(close);
                ChallengeResultArrived(challenge, reward, again);
            }));
    }

    public IEnumerator PopIn(Action onDone, UIWidget[][] groups)
    {
        foreach (UIWidget[] group in groups)
        {
            foreach (UIWidget widget in group)
                widget.enabled = true;
            for (float t = 0.0f; t < popInDuration; t += GameSpeedManager.DeltaTime)
            {
                float s = popInCurve.Evaluate(t / popInDuration);
                foreach (UIWidget widget in group)
                    widget.transform.localScale = new Vector3(s, s, 1.0f);
                yield return null;
            }
        }
        foreach (UIWidget[] group in groups)
        {
            foreach (UIWidget widget in group)
            {
                widget.transform.localScale = Vector3.one;
                widget.alpha = 1.0f;
            }
        }
        GameUtils.InvokeIfSet(onDone);
    }

    public IEnumerator PopOut(Action onDone, UIWidget[][] groups)
    {
        foreach (UIWidget[] group in groups)
        {
            for (float t = 0.0f; t < popOutDuration; t += GameSpeedManager.DeltaTime)
            {
                float s = popOutCurve.Evaluate(t / popOutDuration);
                foreach (UIWidget widget in group)
                {
                    if (s < widget.transform.localScale.x)
                        widget.transform.localScale = new Vector3(s, s, 1.0f);
                }
                yield return null;
            }
        }
        foreach (UIWidget[] group in groups)
        {
            foreach (UIWidget widget in group)
            {
                widget.transform.localScale = new Vector3(0.0f, 0.0f, 1.0f);
                widget.alpha = 1.0f;
                widget.enabled = false;
            }
        }
        GameUtils.InvokeIfSet(onDone);
    }

    // Swipe input: the game clock, the shake and, while tracking, the touches and their trails.
    protected virtual void Update()
    {
        gameTime += GameSpeedManager.DeltaTime;
        if (shakeActive)
        {
            foreach (MinigameBall ball in activeBalls)
            {
                if (ball != null)
                    ball.screenPosition += new Vector2(NerraEngine.Random.Range(-2.0f, 2.0f), NerraEngine.Random.Range(-2.0f, 2.0f));
            }
        }
        if (!swipeTrackingEnabled)
            return;
        if (touches == null)
            touches = new TouchSwipe[FingerCount];
        previousTouchPositions = new Vector2[touches.Length];
        for (int i = 0; i < touches.Length; ++i)
        {
            if (touches[i] != null)
                previousTouchPositions[i] = touches[i].currentPosition;
        }
        readTouches = ReadTouches();
        for (int slot = 0; slot < FingerCount; ++slot)
        {
            UpdateSwipe(readTouches[slot], slot);
            if (readTouches[slot] != null)
                MoveTrailToTouch(readTouches[slot]);
        }
    }

    // At most three: touches past the third are ignored.
    public TouchSnapshot[] ReadTouches()
    {
        TouchSnapshot[] snapshots = new TouchSnapshot[FingerCount];
        int count = Input.touchCount;
        if (count == 0)
            return snapshots;
        for (int i = 0; i < FingerCount; ++i)
        {
            if (i >= count)
                continue;
            Touch touch = Input.GetTouch(i);
            snapshots[i] = new TouchSnapshot { phase = (int)touch.phase, position = touch.position, slot = i };
        }
        return snapshots;
    }

    public void UpdateSwipe(TouchSnapshot touch, int slot)
    {
        if (touch == null)
        {
            touches[slot] = null;
            return;
        }
        int s = touch.slot;
        if (touches[s] == null)
            touches[s] = new TouchSwipe();
        if (touch.phase == 0)
        {
            TouchSwipe record = new TouchSwipe();
            record.startPosition = touch.position;
            record.startTime = gameTime;
            record.trail = fingerTrails[s];
            touches[s] = record;
            if (record.trail != null)
            {
                record.trail.transform.position = TouchWorldPoint(touch.position);
                // The trail starts where the finger lands, not joined to where the slot's last finger left it.
                record.trail.ClearRibbons(true);
            }
        }
        TouchSwipe swipe = touches[s];
        swipe.currentPosition = touch.position;
        swipe.lastTime = gameTime;
        if (touch.phase == 3 && !swipe.IsSwipe())
            swipe.isTap = true;
    }

    public void MoveTrailToTouch(TouchSnapshot touch)
    {
        TouchSwipe swipe = touches[touch.slot];
        if (swipe == null)
            return;
        if (swipe.trail == null)
            swipe.trail = fingerTrails[touch.slot];
        if (swipe.trail != null)
            swipe.trail.transform.position = TouchWorldPoint(touch.position);
    }

    // The screen point at depth 2 in front of the scene's UI camera, in world space.
    public static Vector3 TouchWorldPoint(Vector2 screenPoint)
    {
        Camera camera = SceneRig.Instance.UICamera;
        Vector3 point = new Vector3(screenPoint.x, screenPoint.y, TrailDepth);
        return camera != null ? camera.ScreenToWorldPoint(point) : point;
    }

    // The points a slot's finger swept this frame: ten from the previous position to the current one, or the
    // current one alone on the slot's first frame.
    public Vector2[] SamplePoints(int slot)
    {
        TouchSwipe swipe = touches != null && slot < touches.Length ? touches[slot] : null;
        if (swipe == null)
            return new Vector2[0];
        Vector2 current = swipe.currentPosition;
        if (previousTouchPositions == null || slot >= previousTouchPositions.Length ||
            previousTouchPositions[slot] == Vector2.zero)
            return new Vector2[] { current };
        Vector2 previous = previousTouchPositions[slot];
        Vector2[] samples = new Vector2[10];
        for (int k = 1; k <= 10; ++k)
            samples[k - 1] = Vector2.Lerp(previous, current, k / 10.0f);
        return samples;
    }

    public void CheckTutorialBallHit()
    {
        MinigameBall ball = sensei != null ? sensei.demoBall : null;
        if (ball == null)
            return;
        UserInformation user = UserManager.CurrentUser;
        if (user != null && user.ProgressLevel == 1 && !hintDemonstrated && ball.DropVelocity.y < 0.2f &&
            GameSpeedManager.Speed != 0.0f)
            StartCoroutine(HintRoutineName, new List<MinigameBall> { ball });
        if (touches == null)
            return;
        Camera camera = SceneRig.Instance.SceneCamera;
        if (camera == null)
            return;
        for (int i = 0; i < touches.Length; ++i)
        {
            foreach (Vector2 sample in SamplePoints(i))
            {
                if (ball.hit || !ball.gameObject.activeInHierarchy)
                    break;
                Vector3 at = camera.WorldToScreenPoint(ball.transform.position);
                float reach = Screen.height * HitRadius * 2.0f * transform.localScale.x;
                if (Vector2.Distance(sample, new Vector2(at.x, at.y)) < reach)
                {
                    ball.hit = true;
                    EndTutorialHint(true);
                    if (!ball.Finished)
                    {
                        ball.SpawnEffect(MinigameBall.RegularEffect, 0.5f, 0.3f);
                        AddPoints(1);
                        ball.FlyToTarget();
                    }
                }
            }
        }
    }

    void ShowTotal()
    {
        if (scoreLabel != null)
            scoreLabel.SetText(GetTotalScore().ToString(CultureInfo.InvariantCulture));
    }

    // A scoring hit: its time, its points, the score's bump, the combo glow of recent hit effects, and the
    // combo check restarted.
    public virtual void AddPoints(int points)
    {
        float t = gameTime;
        hitTimes.Add(t);
        hitPoints += points;
        if (scoreBumpWidget != null)
        {
            StartCoroutine(PopInItem.PopIn(null, SceneRig.Instance.PopInSettings,
                new UIWidget[][] { new UIWidget[] { scoreBumpWidget } }));
            scoreBumpWidget.gameObject.SetActive(true);
        }
        ShowTotal();
        int streak;
        if (t - lastHitTime < 0.2f && IsComboStreak(out streak))
        {
            foreach (PooledEffect effect in activeEffects)
            {
                ParticleSystem particles = effect != null ? effect.particleSystem : null;
                if (particles == null)
                    continue;
                particles.startLifetime = 0.9f;
                particles.startSize = 0.5f;
                particles.startColor = GetComboColour(6);
                particles.Play();
            }
        }
        StopCoroutine(ComboRoutineName);
        StartCoroutine(ComboRoutineName);
        lastHitTime = t;
        Debug.Log(string.Format(CultureInfo.InvariantCulture, PointsLog, points, GetTotalScore()));
    }

    public static Color GetComboColour(int kind)
    {
        return kind == 6 ? (Color)new Color32(0, 244, 34, 255) : Color.white;
    }

    // At least three non-zero hit times whose sorted neighbours lie within 0.2 s; count is their number.
    public bool IsComboStreak(out int count)
    {
        return IsComboStreak(hitTimes, out count);
    }

    public static bool IsComboStreak(List<float> times, out int count)
    {
        count = 0;
        List<float> set = new List<float>();
        foreach (float t in times)
        {
            if (t != 0.0f)
                set.Add(t);
        }
        if (set.Count < 3)
            return false;
        set.Sort();
        count = set.Count;
        for (int i = 0; i + 1 < set.Count; ++i)
        {
            if (Math.Abs(set[i] - set[i + 1]) > 0.2f)
                return false;
        }
        return true;
    }

    public IEnumerator ComboCheckRoutine()
    {
        float t0 = gameTime;
        int n;
        bool streak = IsComboStreak(out n);
        if (streak)
        {
            comboLabel.SetText(string.Format(CultureInfo.InvariantCulture, LocalizedText.Get(TextId.MinigameCombo), n));
            GameUtils.ApplyLabelStyle(comboLabel, 6);
            StartCoroutine(PopIn(null, new UIWidget[][] { new UIWidget[] { comboLabel } }));
        }
        while (GameSpeedManager.Speed == 0.0f || gameTime < t0 + 0.2f / GameSpeedManager.Speed)
            yield return null;
        AwardComboBonus(streak ? n : 0);
        foreach (LineRenderer line in slashLines)
        {
            if (line != null)
                line.gameObject.SetActive(false);
        }
    }

    // Closes the combo; its points count up on the score half a second later.
    public void AwardComboBonus(int count)
    {
        lastHitTime = 0.0f;
        hitTimes.Clear();
        GameUtils.InvokeAfterDelay(this, 0.5f, () =>
        {
            StartCoroutine(PopOut(null, new UIWidget[][] { new UIWidget[] { comboLabel } }));
            StartCoroutine(ComboBonusCountUp(count));
        });
    }

    public IEnumerator ComboBonusCountUp(int count)
    {
        while (count > 0)
        {
            ++comboBonus;
            --count;
            ShowTotal();
            yield return new WaitForSeconds(0.4f * GameSpeedManager.DeltaTime);
        }
    }

    public IEnumerator WaveBonusCountUp(int count)
    {
        while (count > 0)
        {
            ++waveBonus;
            --count;
            ShowTotal();
            yield return new WaitForSeconds(0.4f * GameSpeedManager.DeltaTime);
        }
    }

    // A sliced ball of a planned wave counts the wave down; a cleared wave gives 2 points, then 4 until a bomb.
    public void OnBallSliced(int wave, int kind)
    {
        ++hitCount;
        if (wave >= 0 && wave < wavePlan.Count && wave < waveBallsLeft.Count)
        {
            waveBallsLeft[wave] -= 1;
            if (waveBallsLeft[wave] < 1)
            {
                int bonus = (multiplierLevel + 1) * 2;
                multiplierLabel.SetText(string.Format(CultureInfo.InvariantCulture,
                    LocalizedText.Get(TextId.MinigameWaveBonus), bonus));
                GameUtils.ApplyLabelStyle(multiplierLabel, multiplierLevel < 1 ? 8 : 9);
                StartCoroutine(PopIn(null, new UIWidget[][] { new UIWidget[] { multiplierLabel } }));
                multiplierLevel = Mathf.Clamp(multiplierLevel + 1, 0, 1);
                GameUtils.InvokeAfterDelay(this, 0.5f, () =>
                {
                    StartCoroutine(PopOut(null, new UIWidget[][] { new UIWidget[] { multiplierLabel } }));
                    StartCoroutine(WaveBonusCountUp(bonus));
                });
            }
        }
        ShowTotal();
    }

    // The wave bonus falls back, the combo closes with nothing, the balls below kind 20 are blown away.
    public void ExplodeBomb(MinigameBall bomb)
    {
        multiplierLevel = 0;
        AwardComboBonus(0);
        foreach (MinigameBall ball in activeBalls)
        {
            if (ball == null || ball == bomb || (int)ball.Type >= 20 || ball.hit)
                continue;
            ball.velocity = (ball.screenPosition - bomb.screenPosition) * 0.04f;
        }
        activeEffects.Clear();
    }

    public void OnBombSliced()
    {
        StopCoroutine(ShakeRoutineName);
        StartCoroutine(ShakeRoutineName);
        CoroutineHost.Start(BombReactionRoutine());
    }

    IEnumerator BombReactionRoutine()
    {
        yield return new WaitForSeconds(0.1f);
        StartCoroutine(PopOut(null, new UIWidget[][] { new UIWidget[] { comboLabel, multiplierLabel } }));
        PlayCharacterAnimation(34, 2.0f);
        yield return new WaitForSeconds(1.0f);
    }

    public IEnumerator ShakeRoutine()
    {
        shakeActive = true;
        float end = gameTime + 0.2f;
        Camera camera = SceneRig.Instance.SceneCamera;
        while (gameTime < end)
        {
            if (MainCameraRig.Instance != null)
                MainCameraRig.Instance.BlendView(0, 1.0f);
            float dx = NerraEngine.Random.Range(-0.3f, 0.3f);
            float dy = NerraEngine.Random.Range(-0.3f, 0.3f);
            if (character != null)
                character.transform.localPosition = new Vector3(-dx, -dy, 0.0f);
            if (camera != null)
                camera.transform.position = camera.transform.position + new Vector3(dx, dy, 0.0f);
            yield return null;
        }
        if (MainCameraRig.Instance != null)
            MainCameraRig.Instance.BlendView(0, 1.0f);
        if (character != null)
            character.transform.localPosition = Vector3.zero;
        shakeActive = false;
    }

    public void OnDoublePointsSliced()
    {
        StopCoroutine(DoublePointsRoutineName);
        StartCoroutine(DoublePointsRoutineName);
    }

    public IEnumerator DoublePointsRoutine()
    {
        doublePointsEndTime = gameTime + 5.0f;
        while (gameTime < doublePointsEndTime)
        {
            pointMultiplier = 2;
            yield return null;
        }
        pointMultiplier = 1;
    }

    public void EndTutorialHint(bool sliced)
    {
        if (!sliced)
        {
            GameSpeedManager.SetSpeed(0.0f);
            return;
        }
        StopCoroutine(HintRoutineName);
        if (fingerTrails[0] != null)
            fingerTrails[0].settings.lifeSpan = 0.2f;
        GameSpeedManager.SetSpeed(1.0f);
        if (tutorialHintMarker != null)
            NerraEngine.Object.Destroy(tutorialHintMarker);
        tutorialHintMarker = null;
    }

    // The direction of the hint's sweep for n balls: a = (0.5 - 0.1 / n^2) pi, scaled by 0.4 sqrt(n).
    public static Vector3 HintSweep(int n)
    {
        float a = (0.5f - 0.1f / (n * n)) * (float)Math.PI;
        float s = Mathf.Sqrt(n);
        return new Vector3(Mathf.Sin(a), Mathf.Cos(a), 0.0f) * 0.4f * s;
    }

    void PlaceMarker(UIWidget widget, Vector3 world)
    {
        Camera camera = SceneRig.Instance.SceneCamera;
        Vector3 screenPoint = camera != null ? camera.WorldToScreenPoint(world) : world;
        UILayoutMetrics.GetScaledScreenWidth();
        float scale = UILayoutMetrics.Scale;
        tutorialHintMarker.transform.localPosition = new Vector3(screenPoint.x * scale, screenPoint.y * scale, 0.0f);
        if (fingerTrails[1] != null)
            fingerTrails[1].transform.position = TouchWorldPoint(new Vector2(screenPoint.x, screenPoint.y));
    }

    // The hint's check of a step: the game stays frozen while a listed ball is left; once all are sliced the
    // hint ends (marker destroyed) and the routine must stop before it touches the marker again.
    bool HintEndedFor(List<MinigameBall> balls)
    {
        bool done = AreBallsDone(balls, true, false);
        EndTutorialHint(done);
        return done;
    }

    // Demonstrates the swipe across the listed balls on unscaled time while the game stands still, until every
    // listed ball is sliced.
    public IEnumerator TutorialHintRoutine(List<MinigameBall> balls)
    {
        int n = balls.Count;
        Vector3 c = balls[(n - 1) / 2].transform.position;
        GameObject parent = hintMarkerParent != null ? hintMarkerParent.gameObject : gameObject;
        tutorialHintMarker = UITools.AddChild(parent);
        tutorialHintMarker.name = HintMarkerName;
        UISpriteWidget widget = UITools.AddSprite(tutorialHintMarker, hintMarkerAtlas, HintMarkerSprite);
        tutorialHintMarker.SetActive(false);
        EndTutorialHint(AreBallsDone(balls, true, false));
        if (fingerTrails[0] != null)
            fingerTrails[0].settings.lifeSpan = 0.4f;
        Vector3 down = new Vector3(0.0f, -0.06f, 0.0f);
        while (!AreBallsDone(balls, true, false))
        {
            Vector3 v = HintSweep(n);
            Vector3 start = c - v;
            Vector3 end = c + 1.4f * v;
            Camera camera = SceneRig.Instance.SceneCamera;
            if (fingerTrails[1] != null)
            {
                Vector3 startScreen = camera != null ? camera.WorldToScreenPoint(start) : start;
                fingerTrails[1].transform.position = TouchWorldPoint(new Vector2(startScreen.x, startScreen.y));
                fingerTrails[1].enabled = false;
            }
            tutorialHintMarker.SetActive(true);
            widget.transform.localScale = Vector3.one;
            widget.alpha = 0.0f;
            for (float p = 0.0f; p < 1.0f; p += 2.0f * Time.deltaTime)
            {
                if (HintEndedFor(balls))
                    yield break;
                PlaceMarker(widget, start + down);
                widget.alpha = p;
                yield return null;
            }
            for (float p = 0.0f; p < 1.0f; p += 2.0f * Time.deltaTime)
            {
                if (HintEndedFor(balls))
                    yield break;
                PlaceMarker(widget, Vector3.Lerp(start + down, start, p));
                yield return null;
            }
            yield return new WaitForSeconds(0.3f);
            if (fingerTrails[1] != null)
                fingerTrails[1].enabled = true;
            for (float p = 0.0f; p < 1.0f; p += 3.0f * Time.deltaTime / Mathf.Sqrt(n))
            {
                if (HintEndedFor(balls))
                    yield break;
                PlaceMarker(widget, Vector3.Lerp(start, end, p));
                yield return null;
            }
            hintDemonstrated = true;
            foreach (MinigameBall ball in balls)
            {
                if (ball != null)
                    ball.untouchable = false;
            }
            for (float p = 0.0f; p < 1.0f; p += 2.0f * Time.deltaTime)
            {
                if (HintEndedFor(balls))
                    yield break;
                PlaceMarker(widget, Vector3.Lerp(end, end + down, p));
                widget.alpha = 1.0f - p;
                yield return null;
            }
            for (float p = 0.0f; p < 1.0f; p += Time.deltaTime)
            {
                if (HintEndedFor(balls))
                    yield break;
                yield return null;
            }
        }
        EndTutorialHint(true);
    }

    // Every listed ball that is no bomb is sliced (requireSliced) and out of play (requireHidden).
    public bool AreBallsDone(List<MinigameBall> balls, bool requireSliced, bool requireHidden)
    {
        allBallsDone = true;
        foreach (MinigameBall ball in balls)
        {
            if (ball == null || ball.Type == BallType.Bomb)
                continue;
            if (ball.gameObject.activeInHierarchy && requireHidden)
                allBallsDone = false;
            if (!ball.hit && requireSliced)
                allBallsDone = false;
        }
        return allBallsDone;
    }

    public bool HasLiveBall(List<MinigameBall> balls)
    {
        int done = 0;
        foreach (MinigameBall ball in balls)
        {
            if (ball == null || ball.hit || !ball.gameObject.activeInHierarchy)
                ++done;
        }
        return done < balls.Count;
    }

    // The ball's notices (its hit outcomes) as the screen's scoring: every kind from 10 up counts for its wave
    // first, then its points.
    public virtual void ShowHitLabel(int stage, int type)
    {
        OnBallSliced(stage, type);
    }

    public virtual void NoteRegularHit()
    {
    }

    public virtual void AddHits(int count)
    {
        hits += count;
        AddPoints(count);
    }

    // A bomb: the shake and reaction, then its blast.
    public virtual int OnBombHit(MinigameBall bomb)
    {
        missCounter = 0;
        OnBombSliced();
        ExplodeBomb(bomb);
        return bomb.Stage + 1;
    }

    // Holds the waves while a special ball's effect runs: the banner after d seconds, the effect 1.5 s later.
    public void OnSpecialSliced(int kind)
    {
        // Kinds without an effect would hold the waves for ever.
        if (kind != 33 && Array.IndexOf(SpecialKinds, kind) < 0)
            return;
        float d = nextWaveTime - gameTime;
        float delay = d + 1.5f;
        if (kind != 33)
        {
            SoundsManager.PlayEffectDelayed(specialSound, d, 1.0f);
            SoundsManager.PlayLoopById(26, SoundsManager.LoopSoundChannel.EffectLoop, 1.0f, 0.0f);
        }
        switch (kind)
        {
        case 34:
            CoroutineHost.Start(RowVolleyEffect(delay));
            break;
        case 35:
            CoroutineHost.Start(StackVolleyEffect(delay));
            break;
        case 36:
            CoroutineHost.Start(RingEffect(delay));
            break;
        case 41:
            CoroutineHost.Start(MarchEffect(delay));
            break;
        }
        if (kind == 34 || kind == 35 || kind == 36 || kind == 41)
            CoroutineHost.Start(FadeInWidgets(d, 0.5f, fadeWidgets, fadeColor, true));
        if (kind == 33)
        {
            CoroutineHost.Start(FinaleEffect(d));
            if (flashWidget != null)
                CoroutineHost.Start(FadeInWidgets(d, 0.5f, new[] { flashWidget }, new Color(0.0f, 0.0f, 0.0f, 0.6f), false));
        }
        nextWaveTime = HeldWaveTime;
        Debug.Log(string.Format(CultureInfo.InvariantCulture, EffectLog, kind));
    }

    public void EndSpecialEffect()
    {
        nextWaveTime = gameTime + 1.0f;
        specialEndTime = gameTime;
        specialRemaining = 0;
        if (fadeWidgets.Length > 0 && fadeWidgets[0] != null && fadeWidgets[0].gameObject.activeInHierarchy)
        {
            SoundsManager.PlayEffect(specialEndSound);
            SoundsManager.StopLoop(SoundsManager.LoopSoundChannel.EffectLoop, 0.0f, null);
            CoroutineHost.Start(FadeOutWidgets(0.5f, fadeWidgets));
        }
        else if (flashWidget != null && flashWidget.gameObject.activeInHierarchy)
        {
            CoroutineHost.Start(FadeOutWidgets(0.5f, new[] { flashWidget }));
        }
    }

    public IEnumerator FadeInWidgets(float delay, float duration, UISpriteWidget[] widgets, Color colour, bool animateBanner)
    {
        if (delay > 0.0f)
            yield return new WaitForSeconds(delay);
        float[] heights = new float[widgets.Length];
        for (int i = 0; i < widgets.Length; ++i)
            heights[i] = widgets[i].transform.position.y;
        float a = colour.a;
        if (!animateBanner)
        {
            foreach (UISpriteWidget widget in widgets)
                widget.gameObject.SetActive(true);
            for (float t = 0.0f; t < 1.0f; t += GameSpeedManager.DeltaTime / duration)
            {
                foreach (UISpriteWidget widget in widgets)
                    widget.color = new Color(colour.r, colour.g, colour.b, Mathf.Lerp(0.0f, a, t));
                yield return null;
            }
            foreach (UISpriteWidget widget in widgets)
                widget.color = new Color(colour.r, colour.g, colour.b, a);
            yield break;
        }
        introLabel.SetText(LocalizedText.Get(TextId.MinigameIntro));
        StartCoroutine(PopIn(null, new UIWidget[][] { introLabelParts.ToArray() }));
        if (character != null)
            character.SetLayers(0);
        Vector3 home = transform.position;
        foreach (UISpriteWidget widget in widgets)
        {
            Vector3 at = widget.transform.position;
            widget.transform.position = new Vector3(at.x, home.y, home.z);
            widget.gameObject.SetActive(true);
            widget.color = colour;
        }
        for (float t = 0.0f; t < 1.0f; )
        {
            t += GameSpeedManager.DeltaTime;
            foreach (UISpriteWidget widget in widgets)
            {
                widget.SetWidth((int)Mathf.Lerp(340.0f, 2900.0f, t));
                widget.SetHeight((int)Mathf.Lerp(160.0f, 190.0f, t));
            }
            yield return null;
        }
        SoundsManager.PlayEffect(bannerSound);
        StartCoroutine(PopOut(null, new UIWidget[][] { new UIWidget[] { introLabel } }));
        for (float t = 0.0f; ; t += GameSpeedManager.DeltaTime / duration)
        {
            float u = Mathf.Clamp01(t);
            for (int i = 0; i < widgets.Length; ++i)
            {
                Vector3 at = widgets[i].transform.position;
                widgets[i].transform.position = Vector3.Lerp(new Vector3(at.x, home.y, home.z),
                    new Vector3(at.x, heights[i], home.z), u);
            }
            if (t >= 1.0f)
                break;
            yield return null;
        }
        if (character != null)
            character.SetLayers(UILayer);
    }

    public IEnumerator FadeOutWidgets(float duration, UISpriteWidget[] widgets)
    {
        if (widgets.Length == 0)
            yield break;
        Color c = widgets[0].color;
        for (float t = 0.0f; t < 1.0f; t += GameSpeedManager.DeltaTime / duration)
        {
            foreach (UISpriteWidget widget in widgets)
                widget.color = new Color(c.r, c.g, c.b, Mathf.Lerp(c.a, 0.0f, t));
            yield return null;
        }
        foreach (UISpriteWidget widget in widgets)
        {
            widget.color = new Color(c.r, c.g, c.b, 0.0f);
            widget.gameObject.SetActive(false);
        }
    }

    // A ball of an effect: wave -1, scale 2.0.
    MinigameBall EffectBall(int kind, int motion, int index, Vector2 position, Vector2 velocity, bool active)
    {
        MinigameBall ball = PoolRegistry.PoolKind6.Spawn(ballPrefabName, ballsRoot.gameObject);
        ball.screenPosition = position;
        ball.velocity = velocity;
        if (active)
            activeBalls.Add(ball);
        ball.Launch(kind, motion, index, -1, 2.0f);
        if (motion == 10)
            ball.screenPosition = position;
        return ball;
    }

    public IEnumerator RowVolleyEffect(float delay)
    {
        yield return new WaitForSeconds(delay);
        specialRemaining = 3;
        do
        {
            float xo = NerraEngine.Random.Range(-0.2f, 0.2f);
            float vy = NerraEngine.Random.Range(2.6f, 3.2f);
            for (int i = -2; i <= 2; ++i)
            {
                EffectBall(16, 6, i, new Vector2((i * 0.12f + 0.5f + xo) * Screen.width, -0.1f * Screen.height),
                    new Vector2(0.0f, vy), true);
                yield return new WaitForSeconds(0.05f);
            }
            yield return new WaitForSeconds(1.1f);
            specialRemaining -= 1;
        } while (specialRemaining >= 1);
        yield return null;
        EndSpecialEffect();
    }

    public static readonly float[] StackOffsets = { -1.5f, -0.5f, 0.5f, 1.5f };

    public IEnumerator StackVolleyEffect(float delay)
    {
        yield return new WaitForSeconds(delay);
        specialRemaining = 3;
        do
        {
            float xo = NerraEngine.Random.Range(-0.2f, 0.2f);
            float vy = NerraEngine.Random.Range(2.6f, 3.2f);
            for (int r = 0; r < 2; ++r)
            {
                foreach (float o in StackOffsets)
                {
                    if (r == 1 || o == -1.5f)
                        EffectBall(16, 6, r, new Vector2((o * 0.12f + 0.5f + xo) * Screen.width, -0.1f * Screen.height),
                            new Vector2(0.0f, vy), true);
                    yield return new WaitForSeconds(0.05f);
                }
            }
            specialRemaining -= 1;
            yield return new WaitForSeconds(0.77f);
        } while (specialRemaining > 0);
        yield return null;
        EndSpecialEffect();
    }

    // The ring's radius at closing progress r: from a screen width to 0.4 of the height.
    public static float RingRadius(float r)
    {
        return Mathf.Lerp(Screen.width, 0.4f * Screen.height, Mathf.Pow(Mathf.Max(r, 0.0f), 0.3f));
    }

    public IEnumerator RingEffect(float delay)
    {
        yield return new WaitForSeconds(delay);
        specialEndTime = gameTime + 5.0f;
        Vector2 c = new Vector2(Screen.width / 2.0f, Screen.height / 2.0f);
        List<MinigameBall> ring = new List<MinigameBall>();
        for (int i = 0; i < 15; ++i)
            ring.Add(EffectBall(16, 10, 0, c, Vector2.zero, false));
        float r = 0.0f;
        while (r >= 0.0f)
        {
            for (int i = 0; i < ring.Count; ++i)
            {
                float angle = gameTime * 3.0f + (i / 15.0f) * 2.0f * (float)Math.PI;
                if (ring[i] == null || !ring[i].gameObject.activeInHierarchy)
                {
                    ring[i] = null;
                    continue;
                }
                ring[i].screenPosition = c + new Vector2(Mathf.Sin(angle), Mathf.Cos(angle)) * RingRadius(r);
            }
            if (gameTime >= specialEndTime - 1.0f || AreBallsDone(ring, false, true))
                r -= GameSpeedManager.DeltaTime * 2.0f;
            else
                r = Mathf.Clamp01(r + GameSpeedManager.DeltaTime * 2.0f);
            yield return null;
        }
        foreach (MinigameBall ball in ring)
        {
            if (ball != null && ball.gameObject.activeInHierarchy)
                ball.Despawn();
        }
        EndSpecialEffect();
    }

    // The march's two sign tables (ours): every lane from the right, or lanes alternating sides.
    public static readonly int[][] MarchSigns = { new[] { 1, 1, 1, 1 }, new[] { 1, -1, 1, -1 } };

    public IEnumerator MarchEffect(float delay)
    {
        yield return new WaitForSeconds(delay);
        float w = Screen.width;
        float h = Screen.height;
        int start = NerraEngine.Random.Range(0, 4);
        int[] signs = (int[])MarchSigns[NerraEngine.Random.Range(0, 2)].Clone();
        for (int k = 0; k < 3; ++k)
            signs[NerraEngine.Random.Range(0, 4)] = -signs[NerraEngine.Random.Range(0, 4)];
        List<MinigameBall> balls = new List<MinigameBall>();
        List<Vector3> bases = new List<Vector3>();
        for (int col = 0; col < 5; ++col)
        {
            int lane = (start + col) % 4;
            for (int row = 0; row < 3; ++row)
            {
                Vector2 at = new Vector2(w * (0.5f + (row * 0.12f + 0.8f + col * 0.3f) * signs[lane]), h * (0.2f + 0.2f * lane));
                balls.Add(EffectBall(16, 10, col, at, Vector2.zero, false));
                bases.Add(new Vector3(at.x, at.y, signs[lane]));
            }
        }
        for (float t = 0.0f; t <= 1.0f; t += GameSpeedManager.DeltaTime * 0.25f)
        {
            for (int i = 0; i < balls.Count; ++i)
            {
                if (balls[i] == null || !balls[i].gameObject.activeInHierarchy)
                    continue;
                float x = bases[i].x - w * t * 3.0f * bases[i].z;
                balls[i].screenPosition = new Vector2(x, bases[i].y + 0.1f * h * Mathf.Cos(8.0f * x / w));
            }
            yield return null;
        }
        foreach (MinigameBall ball in balls)
        {
            if (ball != null && ball.gameObject.activeInHierarchy)
                ball.Despawn();
        }
        EndSpecialEffect();
    }

    // The caption sweep's game speed at sweep time t: slowest (0.7^8.5) where the captions meet.
    public static float FinaleSweepSpeed(float t)
    {
        return Mathf.Clamp01(Mathf.Pow(Math.Abs(t) + 0.7f, 8.5f));
    }

    // The game speed while the finale's two groups close in, from their guide balls' distance in screen sizes.
    public static float FinaleMeetSpeed(float dx, float dy)
    {
        float k = 4.0f * Mathf.Pow(10.0f, 2.4f);
        return Mathf.Clamp(Mathf.Pow(dx * dx + dy * dy, 2.4f) * k, 0.08f, 1.0f);
    }

    public IEnumerator FinaleEffect(float delay)
    {
        if (delay > 0.0f)
            yield return new WaitForSeconds(delay);
        SoundsManager.PlayEffectDelayed(bannerSound, 0.25f, 1.0f);
        SoundsManager.PlayEffectDelayed(specialEndSound, 1.25f, 1.0f);
        extraLabelA.gameObject.SetActive(true);
        extraLabelB.gameObject.SetActive(true);
        GameSpeedManager.SetSpeed(1.0f);
        float t = -2.0f;
        while (t < 2.0f)
        {
            Vector3 a = extraLabelA.transform.localPosition;
            Vector3 b = extraLabelB.transform.localPosition;
            extraLabelA.transform.localPosition = new Vector3(t * 1200.0f, a.y, 0.0f);
            extraLabelB.transform.localPosition = new Vector3(t * -1200.0f, b.y, 0.0f);
            t += GameSpeedManager.DeltaTime * 4.0f;
            GameSpeedManager.SetSpeed(FinaleSweepSpeed(t));
            yield return null;
        }
        extraLabelA.transform.localPosition = new Vector3(2400.0f, extraLabelA.transform.localPosition.y, 0.0f);
        extraLabelB.transform.localPosition = new Vector3(-2400.0f, extraLabelB.transform.localPosition.y, 0.0f);
        extraLabelA.gameObject.SetActive(false);
        extraLabelB.gameObject.SetActive(false);

        Vector2 v = new Vector2(NerraEngine.Random.Range(-4, 4), 1.0f).normalized * 0.28f;
        float w = Screen.width;
        float h = Screen.height;
        List<MinigameBall> group = new List<MinigameBall>();
        List<MinigameBall> guides = new List<MinigameBall>();
        for (int side = 0; side < 2; ++side)
        {
            for (int n = 0; n < 4; ++n)
            {
                int i = n < 3 ? n - 1 : 80;
                Vector2 at = side == 0
                    ? new Vector2(w * (v.x * i + 0.5f - 0.7f), h * (v.y * i - 0.18f))
                    : new Vector2(w * (v.x * i + 0.5f + 0.7f), h * (v.y * i + 0.5f * v.y - 0.18f));
                Vector2 speed = new Vector2(side == 0 ? 3.1f : -3.1f, 2.75f);
                MinigameBall ball = EffectBall(15, 0, side == 0 ? i : i + 3, at, speed, true);
                if (n < 3)
                {
                    group.Add(ball);
                }
                else
                {
                    ball.untouchable = true;
                    guides.Add(ball);
                }
            }
        }
        while (HasLiveBall(group))
        {
            float dx = Math.Abs(guides[0].screenPosition.x - guides[1].screenPosition.x) / w;
            float dy = Math.Abs(guides[0].screenPosition.y - guides[1].screenPosition.y) / h;
            GameSpeedManager.SetSpeed(FinaleMeetSpeed(dx, dy));
            yield return null;
        }
        GameSpeedManager.SetSpeed(1.0f);
        EndSpecialEffect();
    }

    public virtual void OnType1Hit()
    {
    }

    public virtual void OnType20Hit()
    {
        Debug.LogError(Type20Text);
    }

    public virtual void OnType22Hit()
    {
        OnDoublePointsSliced();
    }

    // A special ball's effect (kinds 34, 35, 36 and 41).
    public virtual void ApplyPowerUp(int type)
    {
        OnSpecialSliced(type);
    }

    // The speed factor of a hit ball's fly-away; target gets its world end point.
    // Where a hit ball flies and how fast: with the fighter in play, to its catch point as the player sees it
    // (through the camera that draws the fighter, at the catch depth before the balls' camera); else to the
    // target (the anchor when unset) at its own speed.
    public virtual float GetFlyAwayTarget(out Vector3 target)
    {
        GameObject end = flyAwayTarget != null ? flyAwayTarget : anchor;
        target = end != null ? end.transform.position : Vector3.zero;
        Camera ballCamera = MinigameBall.PlacingCamera();
        Camera fighterCamera = FighterCamera();
        if (character == null || ballCamera == null || fighterCamera == null)
            return flyAwaySpeed;
        Vector3 point;
        float speed = GetCharacterCatchPoint(out point);
        Vector3 seen = fighterCamera.WorldToScreenPoint(point);
        float depth = catchDepth > 0.0f ? catchDepth : MinigameBall.FlightDepth;
        target = ballCamera.ScreenToWorldPoint(new Vector3(seen.x, seen.y, depth));
        return speed;
    }

    // The menus' camera that draws the fighter's layer (layer A's in the round); null without the menus.
    Camera FighterCamera()
    {
        MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
        if (menus == null || character == null)
            return null;
        int bit = 1 << character.gameObject.layer;
        foreach (GameObject layer in new[] { menus.layerA, menus.layerB })
        {
            Camera camera = layer != null ? layer.camera : null;
            if (camera != null && (camera.cullingMask & bit) != 0)
                return camera;
        }
        return null;
    }
}
