using System;
using System.Collections;
using NerraEngine;

// A quad shown framed inside a menu element (mode 0) or enlarged over the whole view of the menu camera
// (mode 1). Both scales are uniform and take the larger ratio of the two axes, so the quad always covers its
// area. From mode 0 the animated change grows the quad into the cover view at once; from mode 1 it only
// prepares the way back, which a click on the close target runs. Main thread only.
public class CoverFitPanel : ShowHideBehaviour
{
    public const int PanelLayer = 13;
    public const float Pi = 3.1415927f;
    // Depth in front of the menu camera of the cover view's centre.
    public const float CentreDepth = 0.5f;
    // The quads draw after the menus' panels (from 3000 up), so that the cover view shows over the backdrop of
    // the screen it grows over; the overlay's labels draw after them (their own panel in the content).
    public const int QuadRenderQueue = 3900;

    public GameObject Overlay;
    public GameObject CloseTarget;
    public Transform CoverRoot;
    public UITextWidget Label1;
    public UITextWidget Label2;
    public UITextWidget Label3;
    public Behaviour FramedView;
    public Renderer CoverRenderer;
    public GameObject Quad;
    [NonSerialized] public Transform QuadTransform;
    [NonSerialized] public Renderer QuadRenderer;
    // The animated way back, kept for every later click once SetModeAnimated stored it.
    [NonSerialized] public Action CloseAction;
    public float CoverFactor = 1.0f;
    public float TransitionSeconds = 1.0f;
    [NonSerialized] public Vector2 QuadSize;
    [NonSerialized] public float CoverScale;
    [NonSerialized] public float FitScale;
    [NonSerialized] public int Mode;
    // True while the way back runs: the close target takes no click until it ended.
    [NonSerialized] public bool Closing;

    public override void Initialize()
    {
        Label1.SetText(LocalizedText.Get(TextId.CoverPanelTitle));
        Label2.SetText(LocalizedText.Get(TextId.CoverPanelMessage));
        Label3.SetText(LocalizedText.Get(TextId.CoverPanelHint));
        GetCachedGameObject().layer = PanelLayer;
        QuadRenderer = Quad.renderer;
        QuadTransform = Quad.transform;
        if (QuadRenderer != null)
            QuadRenderer.material.renderQueue = QuadRenderQueue;
        if (CoverRenderer != null)
            CoverRenderer.material.renderQueue = QuadRenderQueue;
        UIInputHooks.FindOrAdd(CloseTarget).onSignal2 += OnCloseClicked;
        MenuScreenManager manager = ServiceObjectStartup.ScreenManager;
        ComputeCoverScale(manager.ReferenceHeight, manager.Camera.aspect);
    }

    // The quad's size from its mesh; the view width is the reference height times the aspect, truncated.
    public void ComputeCoverScale(int referenceHeight, float aspect)
    {
        Vector3 size = Quad.GetComponent<MeshFilter>().mesh.bounds.size;
        QuadSize = new Vector2(size.x, size.y);
        float h = referenceHeight;
        float w = (int)(h * aspect);
        CoverScale = Mathf.Max(w / QuadSize.x, h / QuadSize.y) * CoverFactor;
    }

    public override void Show()
    {
        SetMode(Mode);
        base.Show();
    }

    public void SetScale(float width, float height)
    {
        ApplyFit(Mathf.Abs(width), Mathf.Abs(height));
    }

    public void ApplyFit(float width, float height)
    {
        FitScale = Mathf.Max(width / QuadSize.x, height / QuadSize.y);
        SetQuadScale(FitScale);
    }

    public void SetMode(int mode)
    {
        StopTransitions();
        Mode = mode;
        if (mode == 0)
        {
            Overlay.SetActive(false);
            ShowFramedView();
            SetQuadScale(FitScale);
            GetCachedTransform().localPosition = Vector3.zero;
        }
        else if (mode == 1)
        {
            Overlay.SetActive(true);
            CoverRoot.localScale = new Vector3(CoverScale, CoverScale, CoverScale);
            ShowCoverView();
            SetQuadScale(CoverScale);
            GetCachedTransform().position = CameraCentre();
        }
    }

    // Nothing on an inactive panel: done is not called then.
    public void SetModeAnimated(Action done)
    {
        if (!GetCachedGameObject().activeInHierarchy)
            return;
        StopTransitions();
        if (Mode == 0)
        {
            ShowCoverView();
            StartCoroutine(Transition(FitScale, CoverScale, CameraCentre(), delegate
            {
                Mode = 1;
                GameUtils.InvokeIfSet(done);
            }));
        }
        else if (Mode == 1)
        {
            CloseAction = delegate
            {
                Transform parent = GetCachedTransform().parent;
                Vector3 home = parent != null ? parent.position : Vector3.zero;
                Closing = true;
                StartCoroutine(Transition(CoverScale, FitScale, home, delegate
                {
                    Mode = 0;
                    ShowFramedView();
                    Closing = false;
                    GameUtils.InvokeIfSet(done);
                }));
            };
        }
    }

    public void OnCloseClicked(GameObject clicked)
    {
        if (Closing)
            return;
        Overlay.SetActive(false);
        GameUtils.InvokeIfSet(CloseAction);
    }

    // The world point at the middle of the menu camera's view.
    public Vector3 CameraCentre()
    {
        return ServiceObjectStartup.ScreenManager.Camera.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, CentreDepth));
    }

    // The eased progress of a transition after elapsed of its seconds.
    public static float EasedProgress(float elapsed, float seconds)
    {
        return Mathf.Sin(elapsed / seconds * Pi * 0.5f);
    }

    IEnumerator Transition(float from, float to, Vector3 target, Action finished)
    {
        Transform own = GetCachedTransform();
        Vector3 start = own.position;
        float elapsed = 0.0f;
        while (elapsed < TransitionSeconds)
        {
            elapsed += GameSpeedManager.DeltaTime;
            float p = EasedProgress(elapsed, TransitionSeconds);
            own.position = Vector3.Lerp(start, target, p);
            SetQuadScale(from + (to - from) * p);
            yield return null;
        }
        own.position = target;
        SetQuadScale(to);
        finished();
    }

    // A stopped way back lets the close target take clicks again.
    void StopTransitions()
    {
        if (!GetCachedGameObject().activeInHierarchy)
            return;
        StopAllCoroutines();
        Closing = false;
    }

    void SetQuadScale(float scale)
    {
        QuadTransform.localScale = new Vector3(scale, scale, scale);
    }

    void ShowFramedView()
    {
        FramedView.enabled = true;
        QuadRenderer.enabled = false;
        CoverRenderer.enabled = false;
    }

    void ShowCoverView()
    {
        FramedView.enabled = false;
        QuadRenderer.enabled = true;
        CoverRenderer.enabled = true;
    }
}
