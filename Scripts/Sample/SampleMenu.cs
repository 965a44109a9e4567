using NerraEngine;

// The menu demo: a UI camera over layers 13 and 25 in front of the sample scene, a root scaled so that one of
// its units is one pixel with the screen's centre at 0, the "Panels/SampleMenu" prefab under it, whose panel
// a tweener slides in from x -300 over 0.5 s (quadratic, easing in), and the popup service's message box over
// its dimmer. Frames are 0.05 s. The box's button (at y -200) runs a close handler that logs and hides the box
// through its continuation; the first frame whose effect sounds include a close sound logs it.
public class SampleMenu : MonoBehaviour
{
    public const int PanelLayer = 25;
    public const string PrefabPath = "Panels/SampleMenu";
    MessagePopup popup;
    bool closed;
    bool heard;

    void Start()
    {
        Time.captureFramerate = 20;
        GameObject eye = new GameObject("SampleMenu camera");
        eye.transform.position = new Vector3(0, 0, -10);
        Camera camera = eye.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = 1;
        camera.nearClipPlane = 1;
        camera.farClipPlane = 20;
        camera.depth = 60;
        camera.clearFlags = CameraClearFlags.Depth;
        camera.cullingMask = (1 << PanelLayer) | (1 << PopupManager.RootLayer);
        eye.AddComponent<UICamera>();

        GameObject root = new GameObject("SampleMenu root");
        root.layer = PanelLayer;
        root.transform.localScale = Vector3.one * (2.0f / Screen.height);
        root.AddComponent<UIPanel>();
        GameObject prefab = Resources.Load(PrefabPath) as GameObject;
        if (prefab == null)
        {
            Debug.LogError("SampleMenu: no prefab " + PrefabPath);
            return;
        }
        GameObject menu = (GameObject)Instantiate(prefab);
        menu.transform.parent = root.transform;
        menu.transform.localPosition = Vector3.zero;
        menu.transform.localScale = Vector3.one;
        SamplePanelTweener panel = menu.GetComponentInChildren<SamplePanelTweener>();
        panel.PlayForward(() => Debug.Log("SampleMenu: panel in"));

        PopupManager popups = new PopupManager(root);
        popup = popups.ShowMessage("A message", "Sample", "OK", next =>
        {
            Debug.Log("SampleMenu: close handler");
            closed = true;
            next();
        });
        popup.GetCachedGameObject().layer = PopupManager.RootLayer;
    }

    void Update()
    {
        if (popup == null || !closed || heard)
            return;
        foreach (AudioSource source in SoundsManager.EffectSources)
        {
            if (source.isPlaying && source.clip != null && System.Array.IndexOf(Popup.closeSounds, "Audio/" + source.clip.name) >= 0)
            {
                heard = true;
                Debug.Log("SampleMenu: popup hidden " + !popup.gameObject.activeSelf + ", close sound " + source.clip.name);
            }
        }
    }
}
