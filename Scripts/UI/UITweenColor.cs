using System;
using NerraEngine;

// Tweens the colour of the object's widget, else of its sprite renderer, else of its renderer's material,
// else of its light (lit only while the colour is not black), else of a widget below it. What it drives is
// looked up once.
public class UITweenColor : UITweenBase
{
    private const float LightOffSum = 0.01f;

    public Color from = Color.white;
    public Color to = Color.white;

    [NonSerialized]
    private bool resolved;

    [NonSerialized]
    private UIWidget widget;

    [NonSerialized]
    private SpriteRenderer spriteRenderer;

    [NonSerialized]
    private Material material;

    [NonSerialized]
    private Light lightSource;

    private void Resolve()
    {
        resolved = true;
        widget = GetComponent<UIWidget>();
        if (widget != null)
            return;
        spriteRenderer = GetComponent<SpriteRenderer>();
        if (spriteRenderer != null)
            return;
        Renderer drawn = renderer;
        if (drawn != null)
        {
            material = drawn.material;
            return;
        }
        lightSource = light;
        if (lightSource == null)
            widget = GetComponentInChildren<UIWidget>();
    }

    // Opaque black when there is nothing to tint.
    public Color value
    {
        get
        {
            if (!resolved)
                Resolve();
            if (widget != null)
                return widget.color;
            if (material != null)
                return material.color;
            if (spriteRenderer != null)
                return spriteRenderer.color;
            if (lightSource != null)
                return lightSource.color;
            return Color.black;
        }
        set
        {
            if (!resolved)
                Resolve();
            if (widget != null)
                widget.SetColor(value);
            else if (material != null)
                material.color = value;
            else if (spriteRenderer != null)
                spriteRenderer.color = value;
            else if (lightSource != null)
            {
                lightSource.color = value;
                lightSource.enabled = value.r + value.g + value.b > LightOffSum;
            }
        }
    }

    public Color color
    {
        get { return value; }
        set { this.value = value; }
    }

    protected override void ApplyValue(float v, bool finished)
    {
        value = Color.Lerp(from, to, v);
    }

    public override void CaptureFrom()
    {
        from = value;
    }

    public override void CaptureTo()
    {
        to = value;
    }

    public void ApplyFrom()
    {
        value = from;
    }

    public void ApplyTo()
    {
        value = to;
    }

    // From the current colour to the given one; no positive duration applies it at once.
    public static UITweenColor Begin(GameObject go, float duration, Color color)
    {
        UITweenColor tween = Begin<UITweenColor>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = color;
        tween.EndNowIfInstant(duration);
        return tween;
    }
}
