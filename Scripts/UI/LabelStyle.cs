using System;
using System.Globalization;
using NerraEngine;

// One numbered look of the game's texts: colour, vertical gradient, depth copy and effect. The game's
// table of looks is GameUtils.GetLabelStyleTable.
public class LabelStyle
{
    public Color color = Color.white;
    public bool gradientEnabled;
    public Color gradientTop = Color.white;
    public Color gradientBottom = Color.white;
    public int depthOffset;
    public Color depthColor = Color.white;
    public UITextWidget.EffectStyle effectStyle = UITextWidget.EffectStyle.None;
    public Color effectColor = Color.white;
    public Vector2 effectDistance = new Vector2(1, 1);

    public static readonly string HexLengthWarning;
    public static readonly string HexParseWarning;
    public const string HexParseSeparator = ": ";

    static LabelStyle()
    {
        HexLengthWarning = "A label colour needs eight hexadecimal digits (RRGGBBAA); the colour is kept.";
        HexParseWarning = "A label colour could not be read as hexadecimal; the colour is kept";
    }

    // "RRGGBBAA": four hexadecimal bytes; anything else only logs a warning.
    public void SetColorFromHex(string text)
    {
        if (text == null || text.Length != 8)
        {
            Debug.LogWarning(HexLengthWarning);
            return;
        }
        try
        {
            int r = int.Parse(text.Substring(0, 2), NumberStyles.HexNumber, CultureInfo.InvariantCulture);
            int g = int.Parse(text.Substring(2, 2), NumberStyles.HexNumber, CultureInfo.InvariantCulture);
            int b = int.Parse(text.Substring(4, 2), NumberStyles.HexNumber, CultureInfo.InvariantCulture);
            int a = int.Parse(text.Substring(6, 2), NumberStyles.HexNumber, CultureInfo.InvariantCulture);
            color = new Color(r / 255f, g / 255f, b / 255f, a / 255f);
        }
        catch (Exception error)
        {
            Debug.LogWarning(HexParseWarning + HexParseSeparator + error.Message);
        }
    }

    // Gradients only when both have one, effects only when both have the same one; never a depth copy.
    public static LabelStyle Lerp(LabelStyle a, LabelStyle b, float t)
    {
        t = Mathf.Clamp(t, 0f, 1f);
        LabelStyle s = new LabelStyle();
        s.color = Color.Lerp(a.color, b.color, t);
        if (a.gradientEnabled && b.gradientEnabled)
        {
            s.gradientEnabled = true;
            s.gradientTop = Color.Lerp(a.gradientTop, b.gradientTop, t);
            s.gradientBottom = Color.Lerp(a.gradientBottom, b.gradientBottom, t);
        }
        if (a.effectStyle == b.effectStyle && a.effectStyle != UITextWidget.EffectStyle.None)
        {
            s.effectStyle = a.effectStyle;
            s.effectColor = Color.Lerp(a.effectColor, b.effectColor, t);
            s.effectDistance = Vector2.Lerp(a.effectDistance, b.effectDistance, t);
        }
        return s;
    }
}
