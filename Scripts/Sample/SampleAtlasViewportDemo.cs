using NerraEngine;

// The atlas and viewport demo level on a camera of half height 2 clearing grey: a 1 x 1 quad at (0, 1) shows
// the "green" sprite of a four-colour atlas (red, green over blue, yellow, 4 x 2 texels each); a UI camera on
// layer 14 sees an object at (0, -1) whose own camera clears magenta in a viewport of 200 x 100 UI pixels
// around it, switched off while off screen. Frame 10 is asked for as "atlasviewport-1.png"; then the quad
// shows "blue" and the object moves to x = 1.0, which puts its viewport past the right edge, and frame 14 is
// asked for as "atlasviewport-2.png".
public class SampleAtlasViewportDemo : MonoBehaviour
{
    public const string FirstShot = "atlasviewport-1.png";
    public const string SecondShot = "atlasviewport-2.png";
    public const int UiLayer = 14;
    int frames;
    AtlasSpriteMaterial shown;
    ViewportCamera viewport;

    void Start()
    {
        SampleDemoParts.MakeCamera("Demo view", 2, 1, new Color(0.25f, 0.25f, 0.25f, 1), 0);
        Camera ui = SampleDemoParts.MakeCamera("UI view", 2, 1 << UiLayer, Color.black, 1);
        ui.gameObject.layer = UiLayer;
        ui.clearFlags = CameraClearFlags.Depth;

        Texture2D texture = new Texture2D(8, 4, TextureFormat.RGBA32, false);
        texture.filterMode = FilterMode.Point;
        for (int x = 0; x < 8; ++x)
        {
            for (int y = 0; y < 4; ++y)
            {
                bool top = y >= 2;
                bool left = x < 4;
                texture.SetPixel(x, y, top ? (left ? Color.red : Color.green) : (left ? Color.blue : Color.yellow));
            }
        }
        texture.Apply();
        UISpriteAtlas atlas = new GameObject("Demo atlas").AddComponent<UISpriteAtlas>();
        atlas.SetMaterial(SampleDemoParts.FlatMaterial(texture));
        atlas.GetSpriteList().Add(new UISpriteData { name = "red", x = 0, y = 0, width = 4, height = 2 });
        atlas.GetSpriteList().Add(new UISpriteData { name = "green", x = 4, y = 0, width = 4, height = 2 });
        atlas.GetSpriteList().Add(new UISpriteData { name = "blue", x = 0, y = 2, width = 4, height = 2 });
        atlas.GetSpriteList().Add(new UISpriteData { name = "yellow", x = 4, y = 2, width = 4, height = 2 });

        GameObject quad = SampleDemoParts.Quad("Atlas quad", 0, 1, 1, new Vector3(0, 1, 0));
        quad.SetActive(false);
        shown = quad.AddComponent<AtlasSpriteMaterial>();
        shown.SpriteShader = Shader.Find(SampleDemoParts.FlatShader);
        shown.Atlas = atlas;
        shown.SpriteName = "green";
        quad.SetActive(true);

        GameObject target = new GameObject("Viewport target");
        target.layer = UiLayer;
        target.transform.position = new Vector3(0, -1, 0);
        Camera own = target.AddComponent<Camera>();
        own.clearFlags = CameraClearFlags.SolidColor;
        own.backgroundColor = new Color(1, 0, 1, 1);
        own.cullingMask = 0;
        own.depth = 2;
        target.SetActive(false);
        viewport = target.AddComponent<ViewportCamera>();
        viewport.ViewWidth = 200;
        viewport.ViewHeight = 100;
        viewport.HideWhenOffScreen = true;
        target.SetActive(true);
    }

    void Update()
    {
        ++frames;
        if (frames == 10)
        {
            Rect rect = viewport.ViewCamera.rect;
            Debug.Log("SampleAtlasViewportDemo: viewport " + rect.x.ToString("0.###") + " " +
                      rect.y.ToString("0.###") + " " + rect.width.ToString("0.###") + " " +
                      rect.height.ToString("0.###") + " on " + viewport.ViewCamera.enabled);
            Application.CaptureScreenshot(FirstShot);
        }
        if (frames == 11)
        {
            shown.SetSprite("blue");
            viewport.transform.position = new Vector3(1.0f, -1, 0);
        }
        if (frames == 14)
        {
            Debug.Log("SampleAtlasViewportDemo: sprite " + shown.SpriteName + ", viewport on " +
                      viewport.ViewCamera.enabled);
            Application.CaptureScreenshot(SecondShot);
        }
    }
}
