using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// Owns the menus: the UI rig with its five layers and cameras, every full-screen menu by name (made once,
// never destroyed), at most one of them open at a time, the preloading of screens and popups at start-up, and
// placement helpers relative to the UI. One exists, made and started by the main service object. Main thread
// only.
public class MenuScreenManager
{
    public const string RigPrefabName = "UIRig";
    public const string OverlayPrefabName = "MenuOverlay";
    // The rig's child whose show/hide behaviour is the debug screen.
    public const string DebugScreenName = "DebugScreen";
    public const string HintParentName = "HintParent";
    public const string FirstHintTargetName = "FirstHintTarget";
    public const string SecondHintTargetName = "SecondHintTarget";
    // Logged with the screen's name each time one opens.
    public const string OpenedLog = "MenuScreenManager: opened ";
    // The rig's child whose tweener is the screen transition (0 shown, 1 covered).
    public const string TransitionName = "Transition";
    // What instantiating adds to a screen object's name.
    public const string CloneSuffix = "(Clone)";
    public const float ReadyDelay = 0.01f;

    public ShowHideBehaviour namedChildComponent;
    public UIRig rig;
    public UIScaleRoot uiRoot;
    public PopupManager popupHolder;
    public GameObject layerA;
    public GameObject layerB;
    public GameObject layerC;
    public GameObject layerD;
    public GameObject layerE;
    public Camera cameraA;
    public Camera cameraB;
    public Camera cameraC;
    public Camera cameraD;
    public Camera cameraE;
    readonly Dictionary<string, MenuScreen> screens;
    // The open screen, when there is one.
    readonly LinkedList<MenuScreen> history;
    ShowHideClickItem overlay;
    bool ready;

    readonly GameObject hintParent;
    readonly GameObject firstHintTarget;
    readonly GameObject secondHintTarget;
    readonly Tweener transition;

    // Makes the rig under parent (the main service object) and configures it.
    public MenuScreenManager(GameObject parent)
    {
        screens = new Dictionary<string, MenuScreen>();
        history = new LinkedList<MenuScreen>();
        GameObject rigObject = UITools.AddChild(parent, PrefabLoader.LoadPrefab(RigPrefabName, 0));
        rig = rigObject.GetComponent<UIRig>();
        uiRoot = rigObject.GetComponent<UIScaleRoot>();
        rig.Configure();
        layerA = rig.layerA;
        layerB = rig.layerB;
        layerC = rig.layerC;
        layerD = rig.layerD;
        layerE = rig.layerE;
        cameraA = layerA.camera;
        cameraB = layerB.camera;
        cameraC = layerC.camera;
        cameraD = layerD.camera;
        cameraE = layerE.camera;
        popupHolder = new PopupManager(layerA);
        popupHolder.OverlaySource = GetOverlay;
        namedChildComponent = GameUtils.FindInChild<ShowHideBehaviour>(DebugScreenName, rigObject);
        hintParent = FindRigObject(rigObject, HintParentName);
        firstHintTarget = FindRigObject(rigObject, FirstHintTargetName);
        secondHintTarget = FindRigObject(rigObject, SecondHintTargetName);
        transition = GameUtils.FindInChild<Tweener>(TransitionName, rigObject);
    }

    static GameObject FindRigObject(GameObject rigObject, string name)
    {
        Transform found = GameUtils.FindInChild<Transform>(name, rigObject);
        return found != null ? found.gameObject : null;
    }

    // The screen transition's tweener; null when the rig has none.
    public Tweener TransitionTweener
    {
        get { return transition; }
    }

    public bool Ready
    {
        get { return ready; }
    }

    // The UI root's design height.
    public int ReferenceHeight
    {
        get { return uiRoot.manualHeight; }
    }

    // The camera of layer A, which draws the screens.
    public Camera Camera
    {
        get { return cameraA; }
    }

    public PopupManager Popups
    {
        get { return popupHolder; }
    }

    // Where hint pointers are made, and the two objects they point at; null when the rig has none.
    public GameObject HintParent
    {
        get { return hintParent; }
    }

    public GameObject FirstHintTarget
    {
        get { return firstHintTarget; }
    }

    public GameObject SecondHintTarget
    {
        get { return secondHintTarget; }
    }

    // The hints' pointer and tip panel under the hint parent, each made from its prefab on first use.
    public HintPointer HintPointer
    {
        get { return HintPointer.GetOrCreate(hintParent); }
    }

    public TipPanel TipPanel
    {
        get { return TipPanel.GetOrCreate(hintParent); }
    }

    // The screen open now, or null.
    public MenuScreen Current
    {
        get { return history.Count > 0 ? history.Last.Value : null; }
    }

    public int ScreenCount
    {
        get { return screens.Count; }
    }

    public bool HasScreen(string name)
    {
        return screens.ContainsKey(name);
    }

    public void SetDebugScreenShown(bool shown)
    {
        if (namedChildComponent == null)
            return;
        if (shown)
            namedChildComponent.Show();
        else
            namedChildComponent.Hide();
    }

    // The popups, the holder's popups and the screens are made; each is inactive from its second frame on.
    public void Start()
    {
        MenuScreen.PreloadPopups();
        popupHolder.Preload();
        PreloadScreens();
        GameUtils.InvokeAfterDelay(ServiceObjectStartup.Instance, ReadyDelay, MarkReady);
    }

    public void MarkReady()
    {
        ready = true;
    }

    public void Attach()
    {
        SetAttached(true);
    }

    public void Detach()
    {
        SetAttached(false);
    }

    // Attached, the rig rides under the main service object at its origin, its cameras facing along it (the
    // fifth keeps its pose) and the panels of layers A, C and D rebuilt; detached, it goes under the root
    // object, or to the top of the scene without one.
    public void SetAttached(bool attach)
    {
        if (attach)
        {
            rig.transform.parent = ServiceObjectStartup.Instance.transform;
            rig.cachedTransform.localPosition = Vector3.zero;
            rig.cachedTransform.localEulerAngles = Vector3.zero;
            cameraB.transform.localPosition = Vector3.zero;
            cameraA.transform.localEulerAngles = Vector3.zero;
            cameraB.transform.localEulerAngles = Vector3.zero;
            cameraC.transform.localEulerAngles = Vector3.zero;
            cameraD.transform.localEulerAngles = Vector3.zero;
            cameraA.gameObject.GetComponent<UIPanel>().rebuildAll = true;
            cameraC.gameObject.GetComponent<UIPanel>().rebuildAll = true;
            cameraD.gameObject.GetComponent<UIPanel>().rebuildAll = true;
            return;
        }
        GameObject root = AppBootstrap.RootObject;
        rig.transform.parent = root == null ? null : root.transform;
    }

    // The input-blocking overlay under layer D, made and initialized on the first request.
    public ShowHideClickItem GetOverlay()
    {
        if (overlay == null)
        {
            GameObject made = UITools.AddChild(layerD, PrefabLoader.LoadPrefab(OverlayPrefabName, 4));
            overlay = made.GetComponent<ShowHideClickItem>();
            overlay.Initialize();
        }
        return overlay;
    }

    // Each screen of the preload list not made yet is made, inactive from its second frame on, and kept.
    public void PreloadScreens()
    {
        foreach (string name in ScreenPreloadNames.Names)
        {
            if (screens.ContainsKey(name))
                continue;
            MenuScreen screen = CreateScreen(name);
            CoroutineHost.Start(MenuScreen.DeactivateNextFrame(screen.gameObject));
            screens[name] = screen;
        }
    }

    // UI units per world unit: 1 / the rig's x scale.
    public float GetScale()
    {
        return 1.0f / rig.cachedTransform.localScale.x;
    }

    // The point of the target camera that appears where layer A's camera shows the world point, at depth.
    public Vector3 MapPoint(Camera target, Vector3 worldPoint, float depth)
    {
        Vector3 p = cameraA.WorldToScreenPoint(worldPoint);
        p.z = depth;
        return target.ScreenToWorldPoint(p);
    }

    // A new screen from the screens' folder under layer A, initialized, as its prefab was saved; not kept.
    // A prefab without a screen raises, naming it, and leaves no copy behind.
    public MenuScreen CreateScreen(string name)
    {
        GameObject made = UITools.AddChild(layerA, PrefabLoader.LoadPrefab(name, 1));
        made.name = made.name.Replace(CloneSuffix, "");
        MenuScreen screen = made.GetComponent<MenuScreen>();
        if (screen == null)
        {
            NerraEngine.Object.DestroyImmediate(made);
            throw new System.InvalidOperationException(MenuScreen.MissingComponentPrefix + name +
                MenuScreen.MissingComponentMiddle + typeof(MenuScreen).Name);
        }
        screen.Initialize();
        return screen;
    }

    // The T on the named screen, made and kept on first use without opening it: inactive until it is opened.
    public T GetScreen<T>(string name) where T : Component
    {
        MenuScreen screen;
        if (!screens.TryGetValue(name, out screen))
        {
            screen = CreateScreen(name);
            screen.gameObject.SetActive(false);
            screens[name] = screen;
        }
        return screen.GetComponent<T>();
    }

    MenuScreen FindOrCreateScreen(string name)
    {
        MenuScreen screen;
        if (!screens.TryGetValue(name, out screen))
        {
            screen = CreateScreen(name);
            screens[name] = screen;
        }
        return screen;
    }

    // Closes the open screen (even when it is the named one) and opens the named one; a name that is no
    // screen raises before anything is closed.
    public MenuScreen Open(string name)
    {
        MenuScreen screen = FindOrCreateScreen(name);
        CloseOpenScreen();
        history.AddLast(screen);
        screen.gameObject.SetActive(true);
        ScreenAdManager.Instance.SetEnabled(true);
        Debug.Log(OpenedLog + name);
        screen.Show();
        return screen;
    }

    // Closes the open screen; the history holds one screen, so nothing is reopened after it.
    public void CloseCurrent(bool reopenPrevious)
    {
        CloseOpenScreen();
        if (reopenPrevious && history.Count > 0)
            Open(history.Last.Value.name);
    }

    void CloseOpenScreen()
    {
        if (history.Count == 0)
            return;
        MenuScreen open = history.Last.Value;
        open.gameObject.SetActive(false);
        open.Hide();
        history.RemoveLast();
    }
}
