using System;
using NerraEngine;

// The overlay that puts one fighter of the fight's intro in the spotlight: game time stops, the menu rig's
// perspective camera zooms onto the fighter, that side's highlight pulses under its name and level, a marker
// in the fighter's material and an effect of its style appear, and after a hold a second shot ends it and
// everything is undone. The skip button fades the screen out and ends the spotlight at once. Timed steps run
// on the screen's own frame timer and the tweens' and camera moves' completions. Main thread only.
public class FighterSpotlightScreen : MenuScreen
{
    // The effects of styles 1, 2 and 3 from the effect prefabs, when the screen's prefab names none.
    public static readonly string[] DefaultEffectNames = { "fx_glow_a", "fx_glow_b", "fx_flash" };
    public const string DefaultRightSound = "Sounds/CheerA";
    public const string DefaultLeftSound = "Sounds/CheerB";
    public const int EffectLayer = 10;
    // The layer the spotlight camera draws alone: the fighter leaves the game camera's view for the zoom.
    public const int FighterLayer = EffectLayer;
    public const float FramingFieldOfView = 15.0f;
    public const float ShotSeconds = 0.07f;
    public const float PulseScale = 1.3f;
    public const float LeftSecondShotFieldOfView = 30.0f;
    public const int SkipStage = 3;
    // The game flow's state of a running fight.
    public const int FightState = 7;
    public const string RightStartLog = "FighterSpotlightScreen: the right fighter is in the spotlight";
    public const string LeftStartLog = "FighterSpotlightScreen: the left fighter is in the spotlight";

    public UITextWidget[] nameLabels;
    public UITextWidget[] levelLabels;
    public Transform leftAnchor;
    public Transform rightAnchor;
    public Transform marker;
    public ScaleTweener leftHighlight;
    public ScaleTweener rightHighlight;
    public AudioClip rightSound;
    public AudioClip leftSound;
    public PooledEffect[] effectPrefabs;
    public Transform rightEffectParent;
    public Transform leftEffectParent;
    public GameObject skipButton;
    [NonSerialized]
    public Camera spotlightCamera;
    [NonSerialized]
    public Renderer markerRenderer;
    [NonSerialized]
    public Action tickAction;
    [NonSerialized]
    public ObjectPool<PooledEffect> effectPool;
    [NonSerialized]
    public PooledEffect currentEffect;
    [NonSerialized]
    public Action cleanupActions;
    [NonSerialized]
    public Action skipActions;
    public float holdSeconds = 1.0f;
    public Vector2 rightViewportPoint = new Vector2(0.8f, 0.5f);
    public Vector2 leftViewportPoint = new Vector2(0.18f, 0.5f);
    [NonSerialized]
    public float savedFrom;
    [NonSerialized]
    public float savedTo;
    [NonSerialized]
    public float savedDuration;

    Action skipRequested;
    Action<Action> finishSkip;

    public override void Initialize()
    {
        BattleReplay.LeftIntroReached += OnLeftFighterSpotlight;
        BattleReplay.RightIntroReached += OnRightFighterSpotlight;
        spotlightCamera = ServiceObjectStartup.ScreenManager.cameraB;
        markerRenderer = marker.GetComponent<Renderer>();
        enabled = false;
        float width = UILayoutMetrics.GetScaledScreenWidth();
        Vector3 left = leftAnchor.localPosition;
        leftAnchor.localPosition = new Vector3(width * leftViewportPoint.x, left.y, left.z);
        Vector3 right = rightAnchor.localPosition;
        rightAnchor.localPosition = new Vector3(width * rightViewportPoint.x, right.y, right.z);
        leftHighlight.gameObject.SetActive(false);
        marker.gameObject.SetActive(false);
        ShowLabels(false);
        savedTo = leftHighlight.toScale;
        savedFrom = leftHighlight.fromScale;
        savedDuration = leftHighlight.duration;
        FillDefaults();
        effectPool = new ObjectPool<PooledEffect>(gameObject, new PooledEffect[][] { effectPrefabs });
        skipRequested = OnSkipRequested;
        finishSkip = FinishSkip;
        UIInputHooks.FindOrAdd(skipButton).onSignal2 = OnSkipClicked;
    }

    // The name and level lines show only while a spotlight is up.
    public void ShowLabels(bool shown)
    {
        foreach (UITextWidget label in nameLabels)
            label.enabled = shown;
        foreach (UITextWidget label in levelLabels)
            label.enabled = shown;
    }

    // The prefab text names no other prefab or clip: those the screen's prefab left empty come by name.
    void FillDefaults()
    {
        if (effectPrefabs == null || effectPrefabs.Length == 0)
        {
            effectPrefabs = new PooledEffect[DefaultEffectNames.Length];
            for (int i = 0; i < DefaultEffectNames.Length; ++i)
                effectPrefabs[i] = PrefabLoader.LoadPrefab(DefaultEffectNames[i], 4).GetComponent<PooledEffect>();
        }
        if (rightSound == null)
            rightSound = SoundsManager.GetClip(DefaultRightSound);
        if (leftSound == null)
            leftSound = SoundsManager.GetClip(DefaultLeftSound);
    }

    public override void Show()
    {
        UserInformation user = UserManager.CurrentUser;
        skipButton.SetActive(user == null || user.progressLevel >= SkipStage);
        // Once, however often the screen is shown before a skip.
        skipActions -= skipRequested;
        skipActions += skipRequested;
    }

    public void OnLeftFighterSpotlight(Character fighter)
    {
        new SpotlightRun(fighter, this, false).Start();
    }

    public void OnRightFighterSpotlight(Character fighter)
    {
        new SpotlightRun(fighter, this, true).Start();
    }

    public void OnSkipClicked(GameObject clicked)
    {
        GameUtils.InvokeIfSet(skipActions);
    }

    public void OnSkipRequested()
    {
        ScreenFader fader = ScreenFader.Instance;
        if (fader != null)
            fader.FadeOutThen(finishSkip);
        else
            FinishSkip(null);
    }

    // Moves the flow on once a spotlight is over. A fight's state has no state before it to go back to, so
    // there the fight simply plays on, without the flow's complaint.
    public static void Continue()
    {
        if (GameFlow.State != FightState)
            GameFlow.Back();
    }

    public void FinishSkip(Action continuation)
    {
        Action pending = cleanupActions;
        cleanupActions = null;
        GameUtils.InvokeIfSet(pending);
        BattleReplay.Skip();
        Continue();
        skipActions -= skipRequested;
        GameUtils.InvokeIfSet(continuation);
    }

    // The pooled effect of style 1, 2 or 3 under the parent; none for any other style.
    public PooledEffect GetEffectForKind(RockPaperScissorsData kind, Transform parent)
    {
        int number = kind != null ? (int)kind.Value : 0;
        if (number < 1 || number > 3 || number > effectPrefabs.Length)
            return null;
        return effectPool.Spawn(effectPrefabs[number - 1].name, parent != null ? parent.gameObject : null);
    }

    // One pending timer: a second call replaces the first, whose callback then never runs.
    public void RunAfter(float seconds, Action callback)
    {
        SpotlightWait wait = new SpotlightWait(this, seconds, callback);
        enabled = true;
        tickAction = wait.Tick;
    }

    void Update()
    {
        GameUtils.InvokeIfSet(tickAction);
    }

    public override void Hide()
    {
        leftHighlight.fromScale = savedFrom;
        leftHighlight.toScale = savedTo;
        leftHighlight.duration = savedDuration;
        leftHighlight.SnapToStart();
        leftHighlight.gameObject.SetActive(false);
        marker.gameObject.SetActive(false);
        Camera main = MainCamera;
        if (main != null)
        {
            Transform pose = main.transform;
            CameraMoveRunner.Play(spotlightCamera, new CameraMoveTo(pose.position, pose.position + pose.forward, 0.0f));
        }
        // Each unfinished spotlight is undone: dropped, it would leave game time stopped for good.
        Action pending = cleanupActions;
        cleanupActions = null;
        GameUtils.InvokeIfSet(pending);
        base.Hide();
    }

    internal static Camera MainCamera
    {
        get { return MainCameraRig.Instance != null ? MainCameraRig.Instance.MainCamera : null; }
    }
}

// One spotlight on one fighter, from the first shot to its cleanup. The cleanup runs once, whoever asks for it
// first: the second shot's end, a skip or the screen's Hide.
public class SpotlightRun
{
    public readonly Character fighter;
    public readonly FighterSpotlightScreen screen;
    public readonly bool right;
    public float savedFieldOfView;
    public float savedDepth;
    // The run's own effect: a later run's takes the screen's current one.
    public PooledEffect effect;
    public Action cleanup;
    public bool cleanedUp;

    public SpotlightRun(Character fighter, FighterSpotlightScreen screen, bool right)
    {
        this.fighter = fighter;
        this.screen = screen;
        this.right = right;
    }

    ScaleTweener Highlight
    {
        get { return right ? screen.rightHighlight : screen.leftHighlight; }
    }

    public void Start()
    {
        if (!screen.gameObject.activeInHierarchy)
            return;
        if (VolumeSettings.SoundVolume > 0.0f)
            SoundsManager.PlayEffect(right ? screen.rightSound : screen.leftSound);
        CharacterData data = fighter.GetData();
        screen.currentEffect = screen.GetEffectForKind(data != null ? data.Style : null,
            right ? screen.rightEffectParent : screen.leftEffectParent);
        effect = screen.currentEffect;
        if (effect != null)
            GameUtils.SetLayerRecursively(effect.gameObject, FighterSpotlightScreen.EffectLayer);
        (right ? screen.leftHighlight : screen.rightHighlight).gameObject.SetActive(false);
        Highlight.gameObject.SetActive(true);
        screen.marker.gameObject.SetActive(true);
        screen.marker.position = (right ? screen.rightAnchor : screen.leftAnchor).position;
        if (screen.markerRenderer != null && data != null)
            screen.markerRenderer.material = data.BodyMaterial;
        CharacterInformation information = fighter.GetInformation();
        int level = information != null && information.levelEntry != null ? information.levelEntry.Level : 0;
        string levelText = string.Format(LocalizedText.Get(TextId.ProfileLevel), level);
        foreach (UITextWidget label in screen.levelLabels)
            label.text = levelText;
        string name = data != null ? data.DisplayName : string.Empty;
        foreach (UITextWidget label in screen.nameLabels)
            label.text = name;
        screen.ShowLabels(true);
        fighter.SetLayers(FighterSpotlightScreen.FighterLayer);
        GameSpeedManager.SetPaused(true);
        Camera spotlight = screen.spotlightCamera;
        savedFieldOfView = spotlight.fieldOfView;
        Camera main = FighterSpotlightScreen.MainCamera;
        if (main != null)
        {
            // The shots start from the game camera's view of the stage.
            Transform pose = main.transform;
            spotlight.transform.position = pose.position;
            spotlight.transform.rotation = pose.rotation;
            spotlight.fieldOfView = main.fieldOfView;
        }
        // The zoomed fighter goes under the menus' camera, so that the highlight and the labels show over it.
        savedDepth = spotlight.depth;
        Camera menus = ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.cameraA : null;
        if (menus != null && menus != spotlight && spotlight.depth > menus.depth)
            spotlight.depth = menus.depth - 0.5f;
        Vector2 point = right ? screen.rightViewportPoint : screen.leftViewportPoint;
        CameraZoomTurn shot = new CameraZoomTurn(FighterSpotlightScreen.FramingFieldOfView, FighterSpotlightScreen.ShotSeconds);
        shot.SetScreenOffset(point.x, point.y);
        cleanup = RunCleanup;
        screen.cleanupActions += cleanup;
        shot.SetOnComplete(AfterFirstShot);
        CameraMoveRunner.Play(spotlight, shot);
        Debug.Log(right ? FighterSpotlightScreen.RightStartLog : FighterSpotlightScreen.LeftStartLog);
    }

    // A step of a run already undone (by a skip or Hide; a replaced camera move still reports its end) does
    // nothing.
    public void AfterFirstShot()
    {
        if (cleanedUp)
            return;
        ScaleTweener highlight = Highlight;
        if (right)
        {
            highlight.toScale = FighterSpotlightScreen.PulseScale;
            highlight.SnapToStart();
        }
        else
        {
            highlight.SnapToStart();
            highlight.toScale = FighterSpotlightScreen.PulseScale;
        }
        highlight.PlayForward(AfterPulse);
        screen.RunAfter(screen.holdSeconds, SecondShot);
    }

    public void AfterPulse()
    {
        if (cleanedUp)
            return;
        ScaleTweener highlight = Highlight;
        highlight.duration = screen.savedDuration / 2.0f;
        highlight.fromScale = screen.savedTo;
        highlight.PlayBackward(RestoreHighlight);
    }

    public void RestoreHighlight()
    {
        ScaleTweener highlight = Highlight;
        highlight.duration = screen.savedDuration;
        highlight.fromScale = screen.savedFrom;
        highlight.toScale = screen.savedTo;
    }

    public void SecondShot()
    {
        if (cleanedUp)
            return;
        CameraMoveTo shot;
        if (right)
        {
            shot = new CameraMoveTo(fighter.MirrorToFacing(2), fighter.MirrorToFacing(3), FighterSpotlightScreen.ShotSeconds);
            Camera main = FighterSpotlightScreen.MainCamera;
            if (main != null)
                shot.SetFieldOfView(main.fieldOfView);
        }
        else
        {
            shot = new CameraMoveTo(fighter.MirrorToFacing(1).position, fighter.MirrorToFacing(9).position,
                FighterSpotlightScreen.ShotSeconds);
            shot.SetFieldOfView(FighterSpotlightScreen.LeftSecondShotFieldOfView);
        }
        shot.SetOnComplete(EndSecondShot);
        CameraMoveRunner.Play(screen.spotlightCamera, shot);
    }

    public void EndSecondShot()
    {
        if (cleanedUp)
            return;
        RunCleanup();
        if (right)
            FighterSpotlightScreen.Continue();
    }

    public void RunCleanup()
    {
        if (cleanedUp)
            return;
        cleanedUp = true;
        GameSpeedManager.SetPaused(false);
        // A pulse cut short leaves the highlight's own values behind.
        RestoreHighlight();
        Highlight.gameObject.SetActive(false);
        screen.marker.gameObject.SetActive(false);
        screen.ShowLabels(false);
        if (fighter != null)
            fighter.SetLayers(0);
        screen.spotlightCamera.fieldOfView = savedFieldOfView;
        screen.spotlightCamera.depth = savedDepth;
        screen.effectPool.Despawn(effect);
        screen.cleanupActions -= cleanup;
    }
}

// The screen's one pending timer.
public class SpotlightWait
{
    public readonly FighterSpotlightScreen screen;
    public readonly float seconds;
    public readonly Action callback;
    public float elapsed;

    public SpotlightWait(FighterSpotlightScreen screen, float seconds, Action callback)
    {
        this.screen = screen;
        this.seconds = seconds;
        this.callback = callback;
    }

    public void Tick()
    {
        elapsed += Time.deltaTime;
        if (elapsed < seconds)
            return;
        screen.tickAction = null;
        screen.enabled = false;
        GameUtils.InvokeIfSet(callback);
    }
}
