using NerraEngine;

// Gives an object a small camera of its own whose viewport is ViewWidth x ViewHeight UI pixels, centred each
// frame on the point where the UI camera of the object's layer sees Target, so that a 3D model sits inside a
// UI layout. With HideWhenOffScreen the camera is off while its viewport is not wholly on screen.
public class ViewportCamera : MonoBehaviour
{
    public Transform Target;
    public Camera ViewCamera;
    public Camera UiCamera;
    public float ViewWidth = 100.0f;
    public float ViewHeight = 100.0f;
    public bool HideWhenOffScreen;

    void Awake()
    {
        ViewCamera = camera;
        if (ViewCamera == null)
            ViewCamera = gameObject.AddComponent<Camera>();
        UiCamera = UITools.CameraForLayer(gameObject.layer);
        if (Target == null)
            Target = transform;
    }

    void Start()
    {
        FitViewport();
    }

    // Placed again whenever the object is switched on, before its first frame shows.
    void OnEnable()
    {
        PlaceViewport();
    }

    void Update()
    {
        PlaceViewport();
        if (HideWhenOffScreen)
            UpdateVisibility();
    }

    public void FitViewport()
    {
        ViewCamera.aspect = ViewWidth / ViewHeight;
        float s = UiPixelScale();
        Rect rect = ViewCamera.rect;
        rect.width = ViewWidth / Screen.width / s;
        rect.height = ViewHeight / Screen.height / s;
        ViewCamera.rect = rect;
    }

    public void PlaceViewport()
    {
        if (UiCamera == null || Target == null)
            return;
        Vector3 p = UiCamera.WorldToViewportPoint(Target.position);
        Rect rect = ViewCamera.rect;
        rect.x = p.x - rect.width / 2.0f;
        rect.y = p.y - rect.height / 2.0f;
        ViewCamera.rect = rect;
    }

    // Touching an edge exactly still counts as on screen.
    public void UpdateVisibility()
    {
        Rect rect = ViewCamera.rect;
        bool offScreen = rect.x + rect.width > 1.0f || rect.y + rect.height > 1.0f || rect.x < 0.0f ||
                         rect.y < 0.0f;
        if (ViewCamera.enabled == offScreen)
            ViewCamera.enabled = !offScreen;
    }

    // UI units per screen pixel, from the screen height the first time it is asked.
    static float UiPixelScale()
    {
        UILayoutMetrics.GetActiveHeight();
        return UILayoutMetrics.Scale;
    }
}
