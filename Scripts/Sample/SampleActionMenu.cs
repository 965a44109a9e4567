using System.Globalization;
using NerraEngine;

// The action menu demo: a UI camera over layer 25, a root where one unit is one pixel with the screen's
// centre at 0, and the "Panels/SampleActionMenu" prefab under it. Its fading panel (designed at alpha 0.5)
// flies in over 0.15 s, each step logged with the eased value; a tap on the action button (pixel 320, 868 of
// a 640 x 1136 view) logs its click and shows the result panel with score 12 and power 30, whose numbers are
// drawn in a font of solid blocks (digit d 2 + d wide, advancing 6 + d; score red, power green, total blue).
// Once its last pop-in ends the best total is logged and the frame after is saved as "SampleActionMenu.png".
// Frames are 0.05 s.
public class SampleActionMenu : MonoBehaviour
{
    public const int PanelLayer = 25;
    public const string PrefabPath = "Panels/SampleActionMenu";
    public const string ShotFile = "SampleActionMenu.png";
    const string Log = "SampleActionMenu: ";

    MinigameResultPanel result;
    int shotCountdown = -1;

    void Start()
    {
        Time.captureFramerate = 20;
        GameObject eye = new GameObject("SampleActionMenu camera");
        eye.transform.position = new Vector3(0, 0, -10);
        Camera camera = eye.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = 1;
        camera.nearClipPlane = 1;
        camera.farClipPlane = 20;
        camera.depth = 60;
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = Color.black;
        camera.cullingMask = 1 << PanelLayer;
        eye.AddComponent<UICamera>();

        GameObject root = new GameObject("SampleActionMenu root");
        root.layer = PanelLayer;
        root.transform.localScale = Vector3.one * (2.0f / Screen.height);
        root.AddComponent<UIPanel>();
        GameObject prefab = Resources.Load(PrefabPath) as GameObject;
        if (prefab == null)
        {
            Debug.LogError(Log + "no prefab " + PrefabPath);
            return;
        }
        GameObject menu = UITools.AddChild(root, prefab);

        // Designed at alpha 0.5 before its tweener wakes and reads it.
        GameObject fadePanel = menu.transform.Find("FadeHome/FadePanel").gameObject;
        SlideFadeTweener fade = fadePanel.GetComponent<SlideFadeTweener>();
        fade.fadeWidget.alpha = 0.5f;
        fadePanel.SetActive(true);
        fade.progressChanged += (state, value) =>
            Debug.Log(Log + "fade alpha " + F(fade.fadeWidget.alpha) + " at " + F(value) + " " + state);
        fade.PlayForward(null);

        UIFontAsset font = BlockFont();
        result = menu.GetComponentInChildren<MinigameResultPanel>();
        Number(result.scoreLabel, font, Color.red);
        Number(result.powerLabel, font, Color.green);
        Number(result.totalLabel, font, Color.blue);
        result.Initialize();
        result.Hide();
        SceneRig.Instance.PopInSettings.duration = 0.1f;

        ActionButtonBar bar = menu.GetComponentInChildren<ActionButtonBar>();
        bar.Initialize();
        bar.Show(Clicked, (int)TextId.ChallengeStatusWon);
    }

    static string F(float v)
    {
        return v.ToString("0.######", CultureInfo.InvariantCulture);
    }

    void Clicked(GameObject button)
    {
        Debug.Log(Log + "clicked " + button.name);
        result.Show(12, 30, () =>
        {
            Debug.Log(Log + "result " + result.scoreLabel.text + " " + result.powerLabel.text + " " +
                result.totalLabel.text + ", best total " + LocalStats.Get(MinigameResultPanel.BestTotalStat));
            shotCountdown = 1;
        });
    }

    void Update()
    {
        if (shotCountdown < 0)
            return;
        if (shotCountdown-- == 0)
        {
            Application.CaptureScreenshot(ShotFile);
            Debug.Log(Log + "shot");
        }
    }

    static void Number(UITextWidget label, UIFontAsset font, Color color)
    {
        label.bitmapFont = font;
        label.fontSize = 16;
        label.color = color;
    }

    // Solid white glyphs 16 high for the digits.
    static UIFontAsset BlockFont()
    {
        Texture2D texture = new Texture2D(16, 16, TextureFormat.RGBA32, false);
        texture.filterMode = FilterMode.Point;
        texture.wrapMode = TextureWrapMode.Clamp;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                texture.SetPixel(x, y, Color.white);
        texture.Apply();
        Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
        material.mainTexture = texture;
        GameObject fontObject = new GameObject("SampleActionMenu font");
        UISpriteAtlas atlas = fontObject.AddComponent<UISpriteAtlas>();
        atlas.SetMaterial(material);
        UIFontAsset font = fontObject.AddComponent<UIFontAsset>();
        font.atlas = atlas;
        font.glyphSet.texWidth = 16;
        font.glyphSet.texHeight = 16;
        font.glyphSet.charSize = 16;
        for (int d = 0; d <= 9; ++d)
        {
            BMGlyph glyph = font.glyphSet.FindGlyph('0' + d, true);
            glyph.width = 2 + d;
            glyph.height = 16;
            glyph.penAdvance = 6 + d;
        }
        return font;
    }
}
