using NerraEngine;

// The toolkit's input in the player: a UI camera whose one unit is one pixel (screen centre at 0) over layer
// 24, its mouse turned on after it woke (the player's input camera has it off) and a tooltip delay of 0.2 s;
// a one-line text field (400 x 60 at y 300) in a font of square glyphs, whose value and submits are logged, as
// is the keyboard showing for it; and a red 100 x 100 square at (0, -200) with a tooltip. Hovered for the
// delay, the square shows the scene's tooltip box: an orange background around the text "Hint", hanging right
// and down from the pointer.
public class SampleToolkitInput : MonoBehaviour
{
    public const int Layer = 24;
    public const string TooltipText = "Hint";
    public static readonly Color TooltipFill = new Color(1, 0.5f, 0, 1);

    UITextInput field;
    string lastValue = string.Empty;
    bool keyboardShown;

    static UISpriteWidget Flat(UISpriteAtlas atlas, GameObject parent, string name, Vector3 at, Color colour)
    {
        UISpriteWidget sprite = SampleDemoParts.Child(parent, name, at).AddComponent<UISpriteWidget>();
        sprite.atlas = atlas;
        sprite.spriteName = "white";
        sprite.color = colour;
        return sprite;
    }

    void Start()
    {
        Camera camera = SampleDemoParts.MakePixelCamera("SampleToolkitInput camera", Layer, new Color(0, 0, 0.4f, 1), 60);
        // The tooltip box stands where the pointer's viewport point is, at the camera's own depth: the clip range
        // reaches behind the camera to take it in.
        camera.nearClipPlane = -10;
        UICamera input = camera.GetComponent<UICamera>();
        input.enableMouse = true;
        input.tooltipDelay = 0.2f;

        Shader shader = Shader.Find("UI/Toolkit Tinted");
        Texture2D white = new Texture2D(4, 4, TextureFormat.RGBA32, false);
        white.filterMode = FilterMode.Point;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                white.SetPixel(x, y, Color.white);
        white.Apply();
        Material material = new Material(shader);
        material.mainTexture = white;
        UISpriteAtlas atlas = new GameObject("SampleToolkitInput atlas").AddComponent<UISpriteAtlas>();
        atlas.SetMaterial(material);
        atlas.GetSpriteList().Add(new UISpriteData { name = "white", x = 0, y = 0, width = 4, height = 4 });
        UIFontAsset font = SampleDemoParts.SquareGlyphFont("SampleToolkitInput font", shader, "abcdHint", 10);

        GameObject root = new GameObject("SampleToolkitInput root");
        root.layer = Layer;
        root.AddComponent<UIPanel>();

        GameObject fieldObject = SampleDemoParts.Child(root, "Field", new Vector3(0, 300, 0));
        fieldObject.AddComponent<BoxCollider>().size = new Vector3(400, 60, 1);
        UITextWidget fieldLabel = SampleDemoParts.Child(fieldObject, "FieldLabel", new Vector3(-200, 0, 0))
            .AddComponent<UITextWidget>();
        fieldLabel.bitmapFont = font;
        fieldLabel.fontSize = 8;
        fieldLabel.SetSize(400, 40);
        fieldLabel.maxLineCount = 1;
        field = fieldObject.AddComponent<UITextInput>();
        field.label = fieldLabel;
        UIEventCallback.Add(field.onSubmit, () => Debug.Log("SampleToolkitInput: submitted '" + field.value + "'"));

        UISpriteWidget square = Flat(atlas, root, "Square", new Vector3(0, -200, 0), Color.red);
        square.SetSize(100, 100);
        square.gameObject.AddComponent<BoxCollider>().size = new Vector3(100, 100, 1);
        square.gameObject.AddComponent<SampleTooltipSource>().text = TooltipText;

        GameObject tip = SampleDemoParts.Child(root, "Tooltip", Vector3.zero);
        UISpriteWidget background = Flat(atlas, tip, "TooltipBackground", Vector3.zero, TooltipFill);
        // Placed after the pivot, which keeps the rectangle where it was.
        background.pivot = UIPivot.TopLeft;
        background.transform.localPosition = Vector3.zero;
        background.depth = 10;
        UITextWidget tipLabel = SampleDemoParts.Child(tip, "TooltipLabel", Vector3.zero).AddComponent<UITextWidget>();
        tipLabel.pivot = UIPivot.TopLeft;
        tipLabel.transform.localPosition = new Vector3(8, -6, 0);
        tipLabel.bitmapFont = font;
        tipLabel.fontSize = 8;
        tipLabel.color = Color.black;
        tipLabel.depth = 11;
        tipLabel.overflowMode = UITextWidget.OverflowMode.ResizeFreely;
        UITooltipBox box = tip.AddComponent<UITooltipBox>();
        box.textLabel = tipLabel;
        box.background = background;
        box.uiCamera = camera;
        Debug.Log("SampleToolkitInput: ready");
    }

    void Update()
    {
        if (field == null)
            return;
        if (!keyboardShown && TouchScreenKeyboard.visible)
        {
            keyboardShown = true;
            Debug.Log("SampleToolkitInput: keyboard shown");
        }
        string value = field.value ?? string.Empty;
        if (value != lastValue)
        {
            lastValue = value;
            Debug.Log("SampleToolkitInput: value '" + value + "'");
        }
    }
}
