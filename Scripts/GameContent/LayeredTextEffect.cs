using System.Collections.Generic;
using NerraEngine;

// Gives a label an extruded look: 40 copies under it, each a little smaller and lower than the one before,
// two depth steps below it, in a dark purple to black gradient. The copies are built while not playing and
// stored with the prefab; in play only their text follows the label's.
public class LayeredTextEffect : MonoBehaviour
{
    public const int LayerCount = 40;
    const int DepthBelow = 2;
    const string LayerName = "Layer ";
    static readonly Color TopColor = new Color(49 / 255.0f, 0, 49 / 255.0f, 1);

    public UITextWidget template;

    public List<UITextWidget> layers;

    // The last layer's scale against the label's.
    public float endScale;

    // The last layer's drop, as a fraction of the font size.
    public float endOffset;

    public LayeredTextEffect()
    {
        endScale = 0.8f;
        endOffset = 0.2f;
        layers = new List<UITextWidget>();
    }

    void Start()
    {
        Initialize();
    }

    public void Initialize()
    {
        if (template == null)
            template = GetComponent<UITextWidget>();
        if (Application.isPlaying)
            template.onChange = ApplyText;
    }

    public void ApplyText()
    {
        foreach (UITextWidget layer in layers)
            layer.SetText(template.text);
    }

    public void Rebuild()
    {
        if (Application.isPlaying)
            return;
        if (template == null)
            template = GetComponent<UITextWidget>();
        foreach (UITextWidget layer in layers)
        {
            if (layer != null)
                layer.SetText(template.text);
        }
        if (layers.Count > 0 && layers[0] != null)
            return;

        Transform own = transform;
        int n = own.childCount;
        for (int i = 0; i < n; ++i)
        {
            if (own.childCount > 0 && own.GetChild(0) != null)
                NerraEngine.Object.DestroyImmediate(own.GetChild(0).gameObject);
        }
        layers = new List<UITextWidget>();
        for (int i = 0; i < LayerCount; ++i)
        {
            UITextWidget made = UITools.AddChild(gameObject).AddComponent<UITextWidget>();
            if (made == null)
                made = own.GetChild(i).GetComponent<UITextWidget>();
            layers.Add(made);
        }

        float fontSize = template.fontSize;
        for (int i = 0; i < LayerCount; ++i)
        {
            float t = (i + 1) / (float)LayerCount;
            UITextWidget layer = layers[i];
            layer.overflowMode = template.overflowMode;
            layer.alignment = template.alignment;
            layer.pivot = template.pivot;
            layer.spacingX = template.spacingX;
            layer.spacingY = template.spacingY;
            if (template.bitmapFont != null)
                layer.SetFontAsset(template.bitmapFont);
            else
                layer.SetFont(template.engineFont);
            layer.SetFontSize(template.fontSize);
            layer.GetCachedTransform().localScale = Vector3.one * Mathf.Lerp(1, endScale, t);
            layer.SetDepth(template.depth - DepthBelow);
            layer.SetWidth(template.width);
            layer.SetHeight(template.height);
            layer.SetText(template.text);
            layer.gradientEnabled = true;
            layer.gradientBottom = Color.black;
            layer.gradientTop = TopColor;
            layer.GetCachedTransform().localPosition = new Vector3(0, -1, 0) * (fontSize * Mathf.Lerp(0, endOffset, t));
            layer.name = LayerName + i;
        }
    }
}
