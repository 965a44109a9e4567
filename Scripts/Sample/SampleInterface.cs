using System.Globalization;
using NerraEngine;

// The sample's toolkit UI: an orthographic UI camera (size 1, clearing to blue) over a flexible root, so
// that one UI pixel is one screen pixel; a panel with two widgets anchored to the camera's view (a red one
// 20 pixels in from the bottom-left corner, a green one 20 pixels in from the top-right corner); above it a
// panel clipping a white 400 x 400 sprite to (0, 0, 300, 200) with soft edges of 4 pixels. It logs the
// root's scale, its height by dpi and the widgets' world corners, captures "interface.png" in frame 10, moves the clip region
// up by 50 pixels in frame 11 and captures "interface-scrolled.png" in frame 13.
public class SampleInterface : MonoBehaviour
{
    public const int Layer = 8;

    UIScaleRoot root;
    UIPanel clipped;
    UIWidget lowLeft;
    UIWidget highRight;
    int frames;

    static GameObject Make(string name, Transform parent)
    {
        GameObject go = new GameObject(name);
        go.layer = Layer;
        if (parent != null)
            go.transform.parent = parent;
        return go;
    }

    static UISpriteWidget Sprite(UISpriteAtlas atlas, string sprite, Transform parent, int depth)
    {
        UISpriteWidget w = Make(sprite, parent).AddComponent<UISpriteWidget>();
        w.atlas = atlas;
        w.spriteName = sprite;
        w.depth = depth;
        return w;
    }

    void Start()
    {
        foreach (Camera other in UITools.FindAllOfType<Camera>())
            other.cullingMask &= ~(1 << Layer);
        GameObject eye = Make("SampleUICamera", null);
        eye.transform.position = new Vector3(0, 0, -10);
        Camera camera = eye.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = 1;
        camera.nearClipPlane = 1;
        camera.farClipPlane = 21;
        camera.depth = 10;
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = new Color(0, 0, 1, 1);
        camera.cullingMask = 1 << Layer;
        eye.AddComponent<UICamera>();

        // Red, green and white columns of 4 x 4 texels.
        Texture2D texture = new Texture2D(12, 4, TextureFormat.RGBA32, false);
        texture.filterMode = FilterMode.Point;
        texture.wrapMode = TextureWrapMode.Clamp;
        Color[] colours = { Color.red, Color.green, Color.white };
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x)
                texture.SetPixel(x, y, colours[x / 4]);
        texture.Apply();
        Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
        material.mainTexture = texture;
        UISpriteAtlas atlas = Make("SampleUIAtlas", null).AddComponent<UISpriteAtlas>();
        atlas.SetMaterial(material);
        string[] names = { "red", "green", "white" };
        for (int i = 0; i < 3; ++i)
            atlas.GetSpriteList().Add(new UISpriteData { name = names[i], x = 4 * i, y = 0, width = 4, height = 4 });

        root = Make("SampleUIRoot", null).AddComponent<UIScaleRoot>();
        UIPanel anchored = Make("SampleUIPanel", root.transform).AddComponent<UIPanel>();
        Transform view = eye.transform;
        lowLeft = Sprite(atlas, "red", anchored.transform, 0);
        lowLeft.anchorLeft.Set(view, 0, 20);
        lowLeft.anchorRight.Set(view, 0, 120);
        lowLeft.anchorBottom.Set(view, 0, 20);
        lowLeft.anchorTop.Set(view, 0, 80);
        highRight = Sprite(atlas, "green", anchored.transform, 1);
        highRight.anchorLeft.Set(view, 1, -100);
        highRight.anchorRight.Set(view, 1, -20);
        highRight.anchorBottom.Set(view, 1, -100);
        highRight.anchorTop.Set(view, 1, -20);

        clipped = Make("SampleUIClip", root.transform).AddComponent<UIPanel>();
        clipped.depth = 1;
        clipped.clipping = UIPanel.PanelClipping.SoftEdges;
        clipped.clipRegion = new Vector4(0, 0, 300, 200);
        clipped.clipSoftness = new Vector2(4, 4);
        Sprite(atlas, "white", clipped.transform, 0).SetSize(400, 400);
    }

    static string Text(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }

    static void LogCorners(string name, UIWidget w)
    {
        Vector3[] c = w.worldCornerPoints;
        Debug.Log("SampleInterface: " + name + " corners " + Text(c[0].x) + " " + Text(c[0].y) + " " + Text(c[2].x) +
            " " + Text(c[2].y));
    }

    void Update()
    {
        ++frames;
        if (frames == 5)
        {
            Vector3 s = root.transform.localScale;
            Debug.Log("SampleInterface: root scale " + Text(s.x) + " " + Text(s.y) + " " + Text(s.z) + " height " +
                root.activeHeight);
            // The height a 96 dots-per-inch screen would show at this screen's dpi.
            root.adjustByDPI = true;
            Debug.Log("SampleInterface: dpi " + Text(Screen.dpi) + " height " + root.activeHeight);
            root.adjustByDPI = false;
            LogCorners("red", lowLeft);
            LogCorners("green", highRight);
        }
        else if (frames == 10)
        {
            Application.CaptureScreenshot("interface.png");
        }
        else if (frames == 11)
        {
            clipped.SetOffset(0, 50);
        }
        else if (frames == 13)
        {
            Application.CaptureScreenshot("interface-scrolled.png");
        }
    }
}
