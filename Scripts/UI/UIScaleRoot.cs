using System.Collections.Generic;
using NerraEngine;

// The component at the top of a UI hierarchy. It scales its transform so that one UI pixel is 2 / the
// active height world units: under an orthographic camera of size 1 the hierarchy is laid out in pixels.
public class UIScaleRoot : MonoBehaviour
{
    public enum ScalingStyle
    {
        // UI pixels are screen pixels while the screen height lies between the minimum and maximum.
        Flexible = 0,
        // The UI is laid out for manualHeight pixels whatever the screen.
        Constrained = 1,
        ConstrainedOnMobiles = 2,
    }

    private const string NullBroadcastParameter = "A broadcast needs a parameter; nothing was sent";

    // The enabled roots, in the order they were enabled.
    public static readonly List<UIScaleRoot> roots = new List<UIScaleRoot>();

    [System.NonSerialized]
    public Transform cachedTransform;

    public ScalingStyle scalingStyle = ScalingStyle.Flexible;
    public int manualHeight = 720;
    public int minimumHeight = 320;
    public int maximumHeight = 1536;

    public ScalingStyle activeScaling
    {
        get { return scalingStyle == ScalingStyle.ConstrainedOnMobiles ? ScalingStyle.Constrained : scalingStyle; }
    }

    // How many UI pixels the screen height spans.
    public int activeHeight
    {
        get
        {
            if (activeScaling != ScalingStyle.Flexible)
                return manualHeight;
            float height = UITools.screenPixelSize.y;
            if (height < minimumHeight)
                height = minimumHeight;
            else if (height > maximumHeight)
                height = maximumHeight;
            return Mathf.RoundToInt(height);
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
        if (activeScaling != ScalingStyle.Flexible)
            return (float)manualHeight / height;
        if (height < minimumHeight)
            return (float)minimumHeight / height;
        if (height > maximumHeight)
            return (float)maximumHeight / height;
        return 1;
    }

    // The adjustment of the root above the object; 1 without one.
    public static float GetPixelSizeAdjustment(GameObject gameObject)
    {
        UIScaleRoot root = UITools.FindUpwards<UIScaleRoot>(gameObject);
        return root != null ? root.pixelSizeAdjustment : 1;
    }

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

    // Sends the message to every root's hierarchy; objects without a receiver are no error.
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

    void Awake()
    {
        cachedTransform = transform;
    }

    void OnEnable()
    {
        roots.Add(this);
    }

    void OnDisable()
    {
        roots.Remove(this);
    }

    void Start()
    {
        UpdateScale();
    }
}
