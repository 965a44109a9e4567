using NerraEngine;

// The start-up of the list demo level: an orthographic UI camera whose one unit is one pixel over a dark
// backdrop and, under a root at the origin, two recycling lists over a counting source of 200 items of two
// kinds: a vertical one (clip 300 x 400 centred at (-150, 150), rows 280 x 100 and 280 x 60, spacing 10)
// and a horizontal one (clip 600 x 120 centred at (0, -250), cells 100 x 100 and 60 x 100, spacing 10).
// A collider behind each list hands touches to its scroller. In the 3rd frame the vertical list scrolls on by
// its first two rows (row 2 then at its top); the 10th frame is asked for as "listdemo.png" in the documents
// folder.
public class SampleListDemo : MonoBehaviour
{
    public const int ItemCount = 200;
    public const int ScrollFrame = 3;
    public const float ScrollAmount = 180;
    public const int ShotFrame = 10;
    public const string ShotFile = "listdemo.png";
    int frames;

    public RecyclingList vertical;
    public RecyclingList horizontal;

    void Start()
    {
        GameObject eye = new GameObject("UI camera");
        eye.transform.position = new Vector3(0, 0, -10);
        Camera camera = eye.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = Screen.height / 2f;
        camera.nearClipPlane = 1;
        camera.farClipPlane = 20;
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = new Color(0.1f, 0.1f, 0.1f, 1);
        eye.AddComponent<UICamera>();
        Build(new GameObject("UI root").transform);
        Debug.Log("SampleListDemo: ready");
    }

    void Update()
    {
        ++frames;
        if (frames == ScrollFrame && vertical != null && vertical.Scroller != null)
            vertical.Scroller.MoveByLocalOffset(new Vector3(0, ScrollAmount, 0));
        if (frames == ShotFrame)
        {
            Debug.Log("SampleListDemo: vertical " + Shown(vertical) + " horizontal " + Shown(horizontal));
            Application.CaptureScreenshot(ShotFile);
        }
    }

    static string Shown(RecyclingList list)
    {
        System.Text.StringBuilder text = new System.Text.StringBuilder();
        foreach (Container slot in list.VisibleSlots())
            text.Append(text.Length > 0 ? "," : "").Append(slot.DataIndex);
        return text.ToString();
    }

    // Builds both lists under the root (one unit a pixel, its layer for every object made) and gives each
    // its source.
    public void Build(Transform root)
    {
        UISpriteAtlas atlas = MakeAtlas(root);
        vertical = MakeList("Vertical list", root, new Vector3(-150, 150, 0), new Vector4(0, 0, 300, 400), 0);
        vertical.SetSource(new SampleListSource(ItemCount, Row(atlas, root, 280, 100), Row(atlas, root, 280, 60)));
        horizontal = MakeList("Horizontal list", root, new Vector3(0, -250, 0), new Vector4(0, 0, 600, 120), 1);
        horizontal.SetSource(new SampleListSource(ItemCount, Row(atlas, root, 100, 100), Row(atlas, root, 60, 100)));
    }

    static GameObject Child(string name, Transform root)
    {
        GameObject go = new GameObject(name);
        go.layer = root.gameObject.layer;
        go.transform.parent = root;
        go.transform.localPosition = Vector3.zero;
        go.transform.localScale = Vector3.one;
        return go;
    }

    public static RecyclingList MakeList(string name, Transform root, Vector3 at, Vector4 clip, int axis)
    {
        // A layout puts the list's own transform at its parent's origin: the holder places it.
        Transform holder = Child(name + " holder", root).transform;
        holder.localPosition = at;
        GameObject go = Child(name, holder);
        UIPanel panel = go.AddComponent<UIPanel>();
        panel.clipping = UIPanel.PanelClipping.SoftEdges;
        panel.clipSoftness = Vector2.zero;
        panel.clipRegion = clip;
        RecyclingListScroller scroller = go.AddComponent<RecyclingListScroller>();
        scroller.axes = axis == 1 ? UIScrollArea.Movement.Horizontal : UIScrollArea.Movement.Vertical;
        RecyclingList list = go.AddComponent<RecyclingList>();
        list.Axis = axis;
        list.SpacingX = 10;
        list.SpacingY = 10;

        // The touch area stays in place behind the moving content.
        GameObject area = Child(name + " touch area", holder);
        area.transform.localPosition = new Vector3(clip.x, clip.y, 1);
        area.AddComponent<BoxCollider>().size = new Vector3(clip.z, clip.w, 1);
        area.AddComponent<UIScrollAreaForwarder>().scrollView = scroller;
        return list;
    }

    // An inactive row template, outside every panel; its clones are switched on by the source.
    public static GameObject Row(UISpriteAtlas atlas, Transform root, int width, int height)
    {
        GameObject go = Child("row template", root);
        go.SetActive(false);
        UIWidget widget;
        if (atlas != null)
        {
            UISpriteWidget sprite = go.AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = "white";
            widget = sprite;
        }
        else
        {
            widget = go.AddComponent<UIWidget>();
        }
        widget.SetSize(width, height);
        return go;
    }

    // A white sprite to tint; none without the toolkit's shader (the rows then measure but draw nothing).
    public static UISpriteAtlas MakeAtlas(Transform root)
    {
        Shader shader = Shader.Find("UI/Toolkit Tinted");
        if (shader == null)
            return null;
        Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
        texture.filterMode = FilterMode.Point;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                texture.SetPixel(x, y, Color.white);
        texture.Apply();
        Material material = new Material(shader);
        material.mainTexture = texture;
        UISpriteAtlas atlas = Child("List atlas", root).AddComponent<UISpriteAtlas>();
        atlas.SetMaterial(material);
        atlas.GetSpriteList().Add(new UISpriteData { name = "white", x = 0, y = 0, width = 4, height = 4 });
        return atlas;
    }
}
