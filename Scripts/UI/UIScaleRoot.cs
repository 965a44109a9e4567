using System.Collections.Generic;
using NerraEngine;

// The component at the top of a UI hierarchy. It decides how many UI pixels the screen height spans and
// scales its transform so that one UI pixel is 2 / that height world units: under an orthographic camera
// of size 1 the hierarchy is laid out in UI pixels.
public class UIScaleRoot : MonoBehaviour
{
    public enum ScalingStyle
    {
        // UI pixels are screen pixels while the screen height lies between the minimum and maximum.
        Flexible = 0,
        // A design resolution fitted to the screen.
        Constrained = 1,
        // Treated as Constrained everywhere.
        ConstrainedOnMobiles = 2,
    }

    public enum RootConstraint
    {
        Fit = 0,
        Fill = 1,
        FitWidth = 2,
        FitHeight = 3,
    }

    private const string NullBroadcastParameter = "A broadcast needs a parameter; nothing was sent";
    private const string FitterBelowRoot =
        "UIOrthoSizeFitter sizes its camera by itself and cannot work below a scaling root: it was disabled and its camera's orthographic size set to 1";

    // The enabled roots, in the order they were enabled.
    public static readonly List<UIScaleRoot> roots;

    static UIScaleRoot()
    {
        roots = new List<UIScaleRoot>();
    }

    [System.NonSerialized]
    public Transform cachedTransform;

    public ScalingStyle scalingStyle = ScalingStyle.Flexible;

    // The design size in UI pixels of the constrained style.
    public int manualWidth = 1280;
    public int manualHeight = 720;

    // The flexible style scales screens lower than the minimum up and higher than the maximum down.
    public int minimumHeight = 320;
    public int maximumHeight = 1536;

    // The constrained style fits the design width, height, both (Fit) or neither (Fill).
    public bool fitWidth;
    public bool fitHeight = true;

    // The flexible style takes the height a 96 dots-per-inch screen would show.
    public bool adjustByDPI;

    // The flexible style draws a portrait screen's UI smaller.
    public bool shrinkPortraitUI;

    public RootConstraint constraint
    {
        get
        {
            if (fitWidth)
                return fitHeight ? RootConstraint.Fit : RootConstraint.FitWidth;
            return fitHeight ? RootConstraint.FitHeight : RootConstraint.Fill;
        }
    }

    public ScalingStyle activeScaling
    {
        get { return scalingStyle == ScalingStyle.ConstrainedOnMobiles ? ScalingStyle.Constrained : scalingStyle; }
    }

    // How many UI pixels the screen height spans.
    public int activeHeight
    {
        get
        {
            Vector2 screen = UITools.screenPixelSize;
            float aspect = screen.x / screen.y;
            if (activeScaling == ScalingStyle.Flexible)
            {
                float x = screen.x;
                float y = screen.y;
                if (y < minimumHeight)
                {
                    y = minimumHeight;
                    x = y * aspect;
                }
                else if (y > maximumHeight)
                {
                    y = maximumHeight;
                    x = y * aspect;
                }
                int h = shrinkPortraitUI && x < y ? Mathf.RoundToInt(y / aspect) : Mathf.RoundToInt(y);
                return adjustByDPI ? UIMath.ScaleForDpi(h) : h;
            }
            RootConstraint fit = constraint;
            if (fit == RootConstraint.FitHeight)
                return manualHeight;
            float initial = (float)manualWidth / manualHeight;
            int wide = Mathf.RoundToInt(manualWidth / aspect);
            if (fit == RootConstraint.FitWidth)
                return wide;
            if (fit == RootConstraint.Fit)
                return initial > aspect ? wide : manualHeight;
            return initial < aspect ? wide : manualHeight;
        }
    }

    // UI pixels per screen pixel for the current screen.
    public float pixelSizeAdjustment
    {
        get
        {
            int height = Mathf.RoundToInt(UITools.screenPixelSize.y);
            return height == -1 ? 1 : GetPixelSizeAdjustment(height);
        }
    }

    // UI pixels per screen pixel on a screen of that height (heights below 2 count as 2).
    public float GetPixelSizeAdjustment(int height)
    {
        height = Mathf.Max(2, height);
        if (activeScaling == ScalingStyle.Constrained)
            return (float)activeHeight / height;
        if (height < minimumHeight)
            return (float)minimumHeight / height;
        if (height > maximumHeight)
            return (float)maximumHeight / height;
        return 1;
    }

    // The adjustment of the root at or above the object; 1 without one.
    public static float GetPixelSizeAdjustment(GameObject gameObject)
    {
        UIScaleRoot root = UITools.FindUpwards<UIScaleRoot>(gameObject);
        return root != null ? root.pixelSizeAdjustment : 1;
    }

    // The scale 2 / active height, written only when some component differs.
    public void UpdateScale()
    {
        if (cachedTransform == null)
            return;
        int height = activeHeight;
        if (height <= 0)
            return;
        float scale = 2.0f / height;
        Vector3 current = cachedTransform.localScale;
        if (Mathf.Abs(current.x - scale) > float.Epsilon || Mathf.Abs(current.y - scale) > float.Epsilon ||
            Mathf.Abs(current.z - scale) > float.Epsilon)
            cachedTransform.localScale = new Vector3(scale, scale, scale);
    }

    // Sends the message to every live root's hierarchy; objects without a receiver are no error.
    public static void Broadcast(string message)
    {
        int count = roots.Count;
        for (int i = 0; i < count && i < roots.Count; ++i)
        {
            UIScaleRoot root = roots[i];
            if (root != null)
                root.BroadcastMessage(message, SendMessageOptions.DontRequireReceiver);
        }
    }

    public static void Broadcast(string message, object parameter)
    {
        if (parameter == null)
        {
            Debug.LogError(NullBroadcastParameter);
            return;
        }
        int count = roots.Count;
        for (int i = 0; i < count && i < roots.Count; ++i)
        {
            UIScaleRoot root = roots[i];
            if (root != null)
                root.BroadcastMessage(message, parameter, SendMessageOptions.DontRequireReceiver);
        }
    }

    // The scale is applied once; a size fitter below the root would fight it and is switched off.
    public void Start()
    {
        UIOrthoSizeFitter fitter = GetComponentInChildren<UIOrthoSizeFitter>();
        if (fitter != null)
        {
            Debug.LogWarning(FitterBelowRoot, fitter);
            fitter.enabled = false;
            Camera camera = fitter.GetComponent<Camera>();
            if (camera != null)
                camera.orthographicSize = 1;
            return;
        }
        UpdateScale();
    }

    public void OnDisable()
    {
        roots.Remove(this);
    }

    public void OnEnable()
    {
        roots.Add(this);
    }

    public void Awake()
    {
        cachedTransform = transform;
    }
}
