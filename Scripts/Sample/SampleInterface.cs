using System.Globalization;
using NerraEngine;

// The sample's toolkit UI: an orthographic UI camera (size 1, clearing to blue) over a flexible root, so
// that one UI pixel is one screen pixel; a panel with two widgets anchored to the camera's view (a red one
// 20 pixels in from the bottom-left corner, a green one 20 pixels in from the top-right corner); above it a
// panel clipping a white 400 x 400 sprite to (0, 0, 300, 200) with soft edges of 4 pixels; a row of sprite
// kinds and a texture widget above it. It logs a call delayed by 0.1 s of game time, the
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

        BuildSpriteKinds();
        // A callback 0.1 s of game time later, through the game's delay runner on this behaviour.
        GameUtils.InvokeAfterDelay(this, 0.1f, () => Debug.Log("SampleInterface: delayed call after frame " + frames));

        clipped = Make("SampleUIClip", root.transform).AddComponent<UIPanel>();
        clipped.depth = 1;
        clipped.clipping = UIPanel.PanelClipping.SoftEdges;
        clipped.clipRegion = new Vector4(0, 0, 300, 200);
        clipped.clipSoftness = new Vector2(4, 4);
        Sprite(atlas, "white", clipped.transform, 0).SetSize(400, 400);
    }

    // Quarters of the "quads" sprite: red bottom left, green bottom right, blue top left, white top right.
    static Color Quarter(int x, int y)
    {
        if (y < 16)
            return x < 16 ? Color.red : Color.green;
        return x < 16 ? Color.blue : Color.white;
    }

    // Cell (i, j) of the "frame" sprite, from the left and the bottom: red i / 2, green j / 2, blue full in
    // the centre and a quarter elsewhere.
    static Color Cell(int i, int j)
    {
        return new Color(i * 0.5f, j * 0.5f, i == 1 && j == 1 ? 1 : 0.25f, 1);
    }

    static T Placed<T>(string name, Transform parent, float x, float y, int width, int height) where T : UIWidget
    {
        T w = Make(name, parent).AddComponent<T>();
        w.pivot = UIPivot.BottomLeft;
        w.transform.localPosition = new Vector3(x, y, 0);
        w.SetSize(width, height);
        return w;
    }

    // A 64 x 64 atlas of four 32 x 32 sprites ("red" and "green" flat, "frame" with borders of 8, "quads"
    // in quarters) drawn stretched, turned by 180 degrees, sliced without its centre and tiled, and a
    // texture widget showing the right half of a red and green texture, all with their bottom-left corners
    // on y 250: x -300, -240, -180 (100 x 40), -60 (96 x 32) and 60.
    void BuildSpriteKinds()
    {
        Texture2D texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
        texture.filterMode = FilterMode.Point;
        texture.wrapMode = TextureWrapMode.Clamp;
        for (int y = 0; y < 64; ++y)
        {
            for (int x = 0; x < 64; ++x)
            {
                Color c;
                if (x < 32)
                    c = y >= 32 ? Color.red : Color.green;
                else if (y >= 32)
                    c = Cell(x - 32 < 8 ? 0 : x - 32 >= 24 ? 2 : 1, y - 32 < 8 ? 0 : y - 32 >= 24 ? 2 : 1);
                else
                    c = Quarter(x - 32, y);
                texture.SetPixel(x, y, c);
            }
        }
        texture.Apply();
        Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
        material.mainTexture = texture;
        UISpriteAtlas atlas = Make("SampleUISpriteAtlas", null).AddComponent<UISpriteAtlas>();
        atlas.SetMaterial(material);
        UISpriteData red = new UISpriteData { name = "red" };
        red.SetRect(0, 0, 32, 32);
        UISpriteData green = new UISpriteData { name = "green" };
        green.SetRect(0, 32, 32, 32);
        UISpriteData frame = new UISpriteData { name = "frame" };
        frame.SetRect(32, 0, 32, 32);
        frame.SetBorder(8, 8, 8, 8);
        UISpriteData quads = new UISpriteData { name = "quads" };
        quads.SetRect(32, 32, 32, 32);
        atlas.GetSpriteList().AddRange(new[] { red, green, frame, quads });

        Transform panel = Make("SampleUISprites", root.transform).AddComponent<UIPanel>().transform;
        UISpriteWidget stretched = Placed<UISpriteWidget>("SampleUIStretched", panel, -300, 250, 40, 40);
        stretched.atlas = atlas;
        stretched.spriteName = "quads";
        UISpriteWidget turned = Placed<UISpriteWidget>("SampleUITurned", panel, -240, 250, 40, 40);
        turned.atlas = atlas;
        turned.spriteName = "quads";
        turned.mirror = UIImageWidget.Mirror.MirrorBoth;
        UISpriteWidget sliced = Placed<UISpriteWidget>("SampleUISliced", panel, -180, 250, 100, 40);
        sliced.atlas = atlas;
        sliced.spriteName = "frame";
        sliced.drawMode = UIImageWidget.DrawMode.Sliced;
        sliced.fillCenter = false;
        UISpriteWidget tiled = Placed<UISpriteWidget>("SampleUITiled", panel, -60, 250, 96, 32);
        tiled.atlas = atlas;
        tiled.spriteName = "quads";
        tiled.drawMode = UIImageWidget.DrawMode.Tiled;

        Texture2D halves = new Texture2D(4, 2, TextureFormat.RGBA32, false);
        halves.filterMode = FilterMode.Point;
        halves.wrapMode = TextureWrapMode.Clamp;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                halves.SetPixel(x, y, x < 2 ? Color.red : Color.green);
        halves.Apply();
        UITextureWidget half = Placed<UITextureWidget>("SampleUIHalfTexture", panel, 60, 250, 40, 40);
        half.mainTexture = halves;
        half.uvRect = new Rect(0.5f, 0, 0.5f, 1);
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
