using NerraEngine;

// The cover-fit panel's demo level, time moving 1/10 s a frame: the main service object brings up the menus'
// rig; a panel on its popup layer (13) holds a red 2 x 1 quad, framed at 200 x 100 UI units. It opens covering
// the view and its way back is prepared; frame 8 is asked for as "coverpanel-1.png" (red all over, on the rig's
// grey background), frame 9 clicks its close target and frame 24, after the one-second way back, is asked for
// as "coverpanel-2.png" (the quad hidden in the framed view). The modes and the finished way back are logged.
public class SampleCoverPanelDemo : MonoBehaviour
{
    public const string FirstShot = "coverpanel-1.png";
    public const string SecondShot = "coverpanel-2.png";
    int frames;
    CoverFitPanel panel;

    void Start()
    {
        Time.captureFramerate = 10;
        SampleDemoParts.MakeCamera("Backdrop", 2, 0, new Color(0.25f, 0.25f, 0.25f, 1), 0);
        ServiceObjectStartup.Initialize();
        MenuScreenManager manager = ServiceObjectStartup.ScreenManager;

        GameObject frame = new GameObject("Panel frame");
        frame.layer = CoverFitPanel.PanelLayer;
        frame.transform.parent = manager.layerE.transform;
        frame.transform.localPosition = new Vector3(-100, 150, 0);
        frame.transform.localScale = Vector3.one;
        frame.AddComponent<UIPanel>();
        GameObject go = Child("Cover panel", frame.transform);
        go.SetActive(false);
        panel = go.AddComponent<CoverFitPanel>();
        panel.Overlay = Child("Overlay", go.transform);
        panel.CloseTarget = Child("Close", go.transform);
        panel.CoverRoot = Child("Cover root", go.transform).transform;
        panel.Label1 = Child("Title", go.transform).AddComponent<UITextWidget>();
        panel.Label2 = Child("Message", go.transform).AddComponent<UITextWidget>();
        panel.Label3 = Child("Hint", go.transform).AddComponent<UITextWidget>();
        panel.FramedView = Child("Framed view", go.transform).AddComponent<EmptyBehaviour>();
        panel.CoverRenderer = Child("Cover backing", go.transform).AddComponent<MeshRenderer>();
        GameObject quad = Child("Quad", go.transform);
        panel.Quad = quad;
        quad.AddComponent<MeshFilter>().mesh = SampleDemoParts.QuadMesh(2, 1);
        quad.AddComponent<MeshRenderer>().sharedMaterial = SampleDemoParts.FlatMaterial(SampleDemoParts.Flat(Color.red));
        go.SetActive(true);
        panel.Initialize();
        panel.SetScale(200, 100);
        panel.SetMode(1);
        panel.SetModeAnimated(Closed);
        Debug.Log("SampleCoverPanelDemo: covering mode " + panel.Mode + " scale " + panel.CoverScale);
    }

    static GameObject Child(string name, Transform parent)
    {
        GameObject go = new GameObject(name);
        go.layer = CoverFitPanel.PanelLayer;
        go.transform.parent = parent;
        go.transform.localPosition = Vector3.zero;
        go.transform.localScale = Vector3.one;
        return go;
    }

    void Closed()
    {
        Debug.Log("SampleCoverPanelDemo: closed mode " + panel.Mode + " at frame " + frames);
    }

    void Update()
    {
        ++frames;
        if (frames == 8)
            Application.CaptureScreenshot(FirstShot);
        if (frames == 9)
            panel.CloseTarget.GetComponent<UIInputHooks>().NotifyClick();
        if (frames == 24)
            Application.CaptureScreenshot(SecondShot);
    }
}
