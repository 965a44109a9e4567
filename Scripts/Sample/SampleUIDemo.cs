using NerraEngine;
using Vintar.Common;

// The start-up of the UI demo level: an orthographic camera of size 1 with a UI camera over a blue backdrop,
// a root scaled so that one of its units is one pixel, and under it a panel with a sliced sprite (200 x 100)
// and a radial fill of 0.6 (100 x 100), a yellow label "AB" of a font of 8 x 8 square glyphs advancing 14
// pixels, three labels "A" showing the shadow, ring outline and gradient effects, a panel clipping at 100 x 100
// without softness and one with a softness
// of 10, each over a red sprite reaching past its region. The atlas is made here: a 32 x 32 frame with
// 8-pixel borders (red corners, green edges, a white centre) beside a flat red square, point filtered.
// A scroll view, a 60 x 60 clip around y 50, holds eight rows 50 x 20 (flat red and sliced frames in turn,
// from y 20 down); its vertical indicator (a red bar 10 x 60 at x 50, y 50) starts at 0 and is set to 1 in
// the 3rd frame, which scrolls the view to its last three rows.
// The 10th frame is asked for as "uidemo.png" in the documents folder. The sliced frame takes input: a
// collider over its rectangle and a script that logs what it receives; its first click tints it yellow and asks
// the game server of the service settings for the game data, once.
public class SampleUIDemo : MonoBehaviour
{
    public const int ShotFrame = 10;
    public const string ShotFile = "uidemo.png";
    public const int ScrollFrame = 3;
    int frames;
    UISpriteAtlas atlas;
    UIScrollIndicator bar;
    bool requested;

    void Start()
    {
        // The main-thread queue the game server's answers come back through.
        gameObject.AddComponent<ThreadPooling>();
        GameObject eye = new GameObject("UI camera");
        eye.transform.position = new Vector3(0, 0, -10);
        Camera camera = eye.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = 1;
        camera.nearClipPlane = 1;
        camera.farClipPlane = 20;
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = new Color(0, 0, 1, 1);
        eye.AddComponent<UICamera>();

        Shader shader = Shader.Find("UI/Toolkit Tinted");
        if (shader == null)
        {
            Debug.LogError("SampleUIDemo: the toolkit's shader is missing");
            return;
        }
        Texture2D texture = new Texture2D(64, 32, TextureFormat.RGBA32, false);
        texture.filterMode = FilterMode.Point;
        texture.wrapMode = TextureWrapMode.Clamp;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
            {
                bool edgeX = x < 8 || x >= 24;
                bool edgeY = y < 8 || y >= 24;
                texture.SetPixel(x, y, x >= 32 || (edgeX && edgeY) ? Color.red : edgeX || edgeY ? Color.green : Color.white);
            }
        texture.Apply();
        Material material = new Material(shader);
        material.mainTexture = texture;
        atlas = new GameObject("UI atlas").AddComponent<UISpriteAtlas>();
        atlas.SetMaterial(material);
        atlas.GetSpriteList().Add(new UISpriteData
        {
            name = "frame", x = 0, y = 0, width = 32, height = 32, borderLeft = 8, borderRight = 8, borderTop = 8,
            borderBottom = 8,
        });
        atlas.GetSpriteList().Add(new UISpriteData { name = "red", x = 32, y = 0, width = 32, height = 32 });

        GameObject root = new GameObject("UI root");
        root.transform.localScale = Vector3.one * (2.0f / Screen.height);
        UIPanel panel = Panel("Panel", root.transform, 0, 0);

        UISpriteWidget frame = Sprite("frame", panel.transform, -150, 300, 200, 100);
        frame.drawMode = UIImageWidget.DrawMode.Sliced;
        frame.gameObject.AddComponent<BoxCollider>().size = new Vector3(200, 100, 1);
        frame.gameObject.AddComponent<SampleUIDemoButton>();
        UIInputHooks.FindOrAdd(frame.gameObject).onSignal2 = go => RequestOnce(frame);
        UISpriteWidget radial = Sprite("frame", panel.transform, 150, 300, 100, 100);
        radial.drawMode = UIImageWidget.DrawMode.Filled;
        radial.fillShape = UIImageWidget.FillShape.RadialFull;
        radial.fillFraction = 0.6f;

        UIFontAsset font = SampleDemoParts.SquareGlyphFont("UI font", shader, "AB", 14);
        GameObject labelObject = new GameObject("Label");
        labelObject.transform.parent = panel.transform;
        labelObject.transform.localScale = Vector3.one;
        UITextWidget label = labelObject.AddComponent<UITextWidget>();
        label.pivot = UIPivot.TopLeft;
        label.SetSize(40, 20);
        // Placed after the pivot, which keeps the rectangle where it was: A spans x -20..-12, B -6..2, both
        // y 142..150.
        labelObject.transform.localPosition = new Vector3(-20, 150, 0);
        label.bitmapFont = font;
        label.fontSize = 8;
        label.color = new Color(1, 1, 0, 1);
        label.text = "AB";

        // The label effects, each on a yellow "A" whose square spans x..x + 8, y -108..-100: a black shadow
        // 3 pixels right and down, a red ring outline of radius 3, and a vertical gradient from green at the
        // bottom to red at the top on a white label.
        UITextWidget shadowed = EffectLabel("Shadow label", panel.transform, font, -200, new Color(1, 1, 0, 1));
        shadowed.effectStyle = UITextWidget.EffectStyle.Shadow;
        shadowed.effectColor = Color.black;
        shadowed.effectDistance = new Vector2(3, 3);
        UITextWidget ringed = EffectLabel("Ring label", panel.transform, font, -100, new Color(1, 1, 0, 1));
        ringed.effectStyle = UITextWidget.EffectStyle.RingOutline;
        ringed.effectColor = Color.red;
        ringed.effectDistance = new Vector2(3, 0);
        UITextWidget graded = EffectLabel("Gradient label", panel.transform, font, 0, Color.white);
        graded.gradientEnabled = true;
        graded.gradientTop = Color.red;
        graded.gradientBottom = Color.green;

        UIPanel sharp = Panel("Sharp clip", root.transform, 0, -200);
        sharp.clipping = UIPanel.PanelClipping.SoftEdges;
        sharp.clipSoftness = Vector2.zero;
        sharp.clipRegion = new Vector4(0, 0, 100, 100);
        Sprite("red", sharp.transform, 50, 0, 100, 100);

        UIPanel soft = Panel("Soft clip", root.transform, 0, -400);
        soft.clipping = UIPanel.PanelClipping.SoftEdges;
        soft.clipSoftness = new Vector2(10, 10);
        soft.clipRegion = new Vector4(0, 0, 100, 100);
        Sprite("red", soft.transform, 0, 0, 200, 200);

        UIPanel list = Panel("Scroll view", root.transform, 0, 50);
        list.clipping = UIPanel.PanelClipping.SoftEdges;
        list.clipSoftness = Vector2.zero;
        list.clipRegion = new Vector4(0, 0, 60, 60);
        UIScrollArea view = list.gameObject.AddComponent<UIScrollArea>();
        view.axes = UIScrollArea.Movement.Vertical;
        view.barVisibility = UIScrollArea.ShowCondition.Always;
        for (int i = 0; i < 8; ++i)
        {
            UISpriteWidget row = Sprite(i % 2 == 0 ? "red" : "frame", list.transform, 0, 20 - 20 * i, 50, 20);
            row.drawMode = UIImageWidget.DrawMode.Sliced;
        }
        GameObject barObject = new GameObject("Scroll bar");
        barObject.transform.parent = panel.transform;
        barObject.transform.localScale = Vector3.one;
        bar = barObject.AddComponent<UIScrollIndicator>();
        bar.direction = UIProgressControl.Direction.TopToBottom;
        bar.foreground = Sprite("red", barObject.transform, 50, 50, 10, 60);
        bar.value = 0;
        view.verticalBar = bar;
        view.enabled = false;
        view.enabled = true;
        Debug.Log("SampleUIDemo: ready");
    }

    void RequestOnce(UISpriteWidget frame)
    {
        if (requested)
            return;
        requested = true;
        frame.color = new Color(1, 1, 0, 1);
        string server;
        if (!ServiceSettings.Load().TryGetValue("GameServerAddress", out server) || string.IsNullOrEmpty(server))
        {
            Debug.Log("SampleUIDemo: no game server to ask");
            return;
        }
        DataParser.ServerUrl = server;
        DataParser.RequestGameData(result => Debug.Log("SampleUIDemo: game data " + result));
    }

    static UITextWidget EffectLabel(string name, Transform parent, UIFontAsset font, float x, Color colour)
    {
        GameObject labelObject = new GameObject(name);
        labelObject.transform.parent = parent;
        labelObject.transform.localScale = Vector3.one;
        UITextWidget label = labelObject.AddComponent<UITextWidget>();
        label.pivot = UIPivot.TopLeft;
        label.SetSize(20, 20);
        labelObject.transform.localPosition = new Vector3(x, -100, 0);
        label.bitmapFont = font;
        label.fontSize = 8;
        label.color = colour;
        label.text = "A";
        return label;
    }

    static UIPanel Panel(string name, Transform parent, float x, float y)
    {
        GameObject go = new GameObject(name);
        go.transform.parent = parent;
        go.transform.localPosition = new Vector3(x, y, 0);
        go.transform.localScale = Vector3.one;
        return go.AddComponent<UIPanel>();
    }

    UISpriteWidget Sprite(string spriteName, Transform parent, float x, float y, int width, int height)
    {
        GameObject go = new GameObject(spriteName);
        go.transform.parent = parent;
        go.transform.localPosition = new Vector3(x, y, 0);
        go.transform.localScale = Vector3.one;
        UISpriteWidget sprite = go.AddComponent<UISpriteWidget>();
        sprite.atlas = atlas;
        sprite.spriteName = spriteName;
        sprite.SetSize(width, height);
        return sprite;
    }

    void Update()
    {
        ++frames;
        if (frames == ScrollFrame && bar != null)
            bar.value = 1;
        if (frames == ShotFrame)
            Application.CaptureScreenshot(ShotFile);
    }
}
