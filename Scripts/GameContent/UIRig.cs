using NerraEngine;

// The root of the menus' UI rig: the five layer objects, each with its camera, under which every screen,
// popup and overlay lives. The menu screen manager configures it once after making it. Main thread only.
public class UIRig : MonoBehaviour
{
    // Set by no code of the game; animation, effect and input code skip part of their work while it is true.
    public static bool staticFlag;

    public GameObject layerA;
    public GameObject layerB;
    public GameObject layerC;
    public GameObject layerD;
    public GameObject layerE;

    [System.NonSerialized]
    public Transform cachedTransform;

    // The UI root on the rig's object spans the metrics' virtual height on every screen: neither bound of
    // the heights can clamp it.
    public void Configure()
    {
        cachedTransform = transform;
        UIScaleRoot root = GetComponent<UIScaleRoot>();
        root.scalingStyle = UIScaleRoot.ScalingStyle.Constrained;
        root.maximumHeight = 2147483647;
        root.minimumHeight = 0;
        root.manualHeight = UILayoutMetrics.GetActiveHeight();
    }

    // (width, height, aspect) of the UI as the camera drawing the object's layer sees it, the width
    // truncated; the screen's size in pixels when no camera draws the layer. Needs the menu manager.
    public static Vector3 GetUISize(GameObject obj)
    {
        UIScaleRoot root = ServiceObjectStartup.ScreenManager.uiRoot;
        Camera cam = UITools.CameraForLayer(obj.layer);
        if (root != null && cam != null)
        {
            int h = root.activeHeight;
            float a = cam.camera.aspect;
            float width = (float)(h * a);
            return new Vector3((float)(int)width, h, a);
        }
        float w = Screen.width;
        float sh = Screen.height;
        return new Vector3(w, sh, w / sh);
    }
}
