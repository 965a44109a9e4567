using NerraEngine;

// Tweens the colour of the object's widget, else of its renderer's material, else of its light.
public class UITweenColor : UITweenBase
{
    public Color from = Color.white;
    public Color to = Color.white;

    private bool found;
    private UIWidget widget;
    private Material material;
    private Light lightSource;

    private void Find()
    {
        found = true;
        widget = GetComponent<UIWidget>();
        if (widget != null)
            return;
        Renderer drawn = GetComponent<Renderer>();
        if (drawn != null)
            material = drawn.material;
        if (material == null)
            lightSource = GetComponent<Light>();
    }

    // The colour shown now; white when the object has nothing to tint.
    public Color value
    {
        get
        {
            if (!found)
                Find();
            if (widget != null)
                return widget.color;
            if (material != null)
                return material.color;
            if (lightSource != null)
                return lightSource.color;
            return Color.white;
        }
        set
        {
            if (!found)
                Find();
            if (widget != null)
                widget.color = value;
            else if (material != null)
                material.color = value;
            else if (lightSource != null)
                lightSource.color = value;
        }
    }

    protected override void OnUpdate(float factor, bool finished)
    {
        value = Color.Lerp(from, to, factor);
    }

    // Runs from the current colour to the given one.
    public static UITweenColor Begin(GameObject go, float duration, Color color)
    {
        UITweenColor tween = Begin<UITweenColor>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = color;
        if (duration <= 0)
        {
            tween.Sample(1, true);
            tween.enabled = false;
        }
        return tween;
    }
}
