using System;
using NerraEngine;

// The keeper of the stage in use, on the game's root object: the FightStage of a freshly loaded scene
// registers itself here; the game flow loads stage scenes by name through it, behind the screen transition
// or not, and its handler is called once the scene is there. Disabled as a behaviour (no per-frame work);
// the level-loaded message still reaches it. Main thread only.
public class StageHolder : MonoBehaviour
{
    public FightStage CurrentStage;
    // The handler of the load under way; cleared once it was called.
    public Action<Action> PendingLoaded;

    static StageHolder current;
    static Action<Action> runAtOnce;

    public static StageHolder Current
    {
        get { return current; }
    }

    // The handler of a load without one of its own: it fades back in at once.
    public static Action<Action> RunAtOnce
    {
        get { return runAtOnce ?? (runAtOnce = RunAction); }
    }

    static void RunAction(Action action)
    {
        action();
    }

    // The component of the root object, added there on first use when the start-up did not; without a root
    // object, on an object of its own kept across level loads.
    public static StageHolder Instance
    {
        get
        {
            if (current != null)
                return current;
            GameObject root = AppBootstrap.RootObject;
            if (root == null)
            {
                root = new GameObject(typeof(StageHolder).Name);
                DontDestroyOnLoad(root);
            }
            StageHolder holder = root.GetComponent<StageHolder>();
            if (holder == null)
                holder = root.AddComponent<StageHolder>();
            current = holder;
            holder.enabled = false;
            return holder;
        }
    }

    public void LoadStage(string sceneName, Action<Action> onLoaded, bool withTransition)
    {
        ShowStageView();
        PendingLoaded = onLoaded ?? RunAtOnce;
        if (withTransition)
            PlayTransition(new ArenaEntryStep(this, sceneName).Run);
        else
            LoadLevel(sceneName);
    }

    // Covers the screen with the transition, then calls then with FadeIn. Without a screen manager (no
    // menus), or with the transition already covering the screen, then is called at once.
    public void PlayTransition(Action<Action> then)
    {
        ArenaExitStep step = new ArenaExitStep(this, then);
        Tweener transition = TransitionTweener;
        if (transition == null || transition.GetState() == Tweener.InternalState.AtEnd)
        {
            step.OnReversed();
            return;
        }
        transition.PlayForward(step.OnReversed);
    }

    public void LoadLevel(string sceneName)
    {
        PoolRegistry.DespawnAll();
        if (!string.Equals(sceneName, Application.loadedLevelName, StringComparison.Ordinal))
            Application.LoadLevelAsync(sceneName);
        else
            OnLevelLoaded(Application.loadedLevel);
        if (CurrentStage != null)
        {
            CurrentStage.gameObject.SetActive(true);
            CurrentStage.StartAmbientLoop();
        }
        ShowStageView();
    }

    void OnLevelWasLoaded(int level)
    {
        OnLevelLoaded(level);
    }

    public void OnLevelLoaded(int level)
    {
        Action<Action> handler = PendingLoaded;
        PendingLoaded = null;
        if (handler != null)
            handler(FadeIn);
    }

    public void FadeIn()
    {
        Tweener transition = TransitionTweener;
        if (transition != null)
            transition.PlayBackward(null);
    }

    static Tweener TransitionTweener
    {
        get
        {
            MenuScreenManager screens = ServiceObjectStartup.ScreenManager;
            return screens != null ? screens.TransitionTweener : null;
        }
    }

    // Fog on, and the main camera clears to the sky box.
    static void ShowStageView()
    {
        RenderSettings.fog = true;
        if (MainCameraRig.Instance != null && MainCameraRig.Instance.MainCamera != null)
            MainCameraRig.Instance.MainCamera.clearFlags = CameraClearFlags.Skybox;
    }

    // The step after the transition has covered the screen: the level change (its FadeIn is not used).
    public class ArenaEntryStep
    {
        readonly StageHolder holder;
        readonly string sceneName;

        public ArenaEntryStep(StageHolder holder, string sceneName)
        {
            this.holder = holder;
            this.sceneName = sceneName;
        }

        public void Run(Action fadeIn)
        {
            holder.LoadLevel(sceneName);
        }
    }

    // The completion of the covering transition: hands FadeIn, which plays it back, to the caller's step.
    public class ArenaExitStep
    {
        readonly StageHolder holder;
        readonly Action<Action> then;

        public ArenaExitStep(StageHolder holder, Action<Action> then)
        {
            this.holder = holder;
            this.then = then;
        }

        public void OnReversed()
        {
            if (then != null)
                then(holder.FadeIn);
        }
    }
}
