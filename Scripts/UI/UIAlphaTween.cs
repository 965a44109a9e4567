using System;
using NerraEngine;

// Fades the alpha of the object's element (widget or panel), else of its sprite renderer, else of its
// renderer's material, else of an element below it. What it drives is looked up once.
public class UIAlphaTween : UITweenBase
{
    public float from = 1;
    public float to = 1;

    [NonSerialized]
    private bool resolved;

    [NonSerialized]
    private UIElement element;

    [NonSerialized]
    private SpriteRenderer spriteRenderer;

    [NonSerialized]
    private Material material;

    private void Resolve()
    {
        resolved = true;
        element = GetComponent<UIElement>();
        spriteRenderer = GetComponent<SpriteRenderer>();
        if (element != null || spriteRenderer != null)
            return;
        Renderer drawn = renderer;
        if (drawn != null)
            material = drawn.material;
        if (material == null)
            element = GetComponentInChildren<UIElement>();
    }

    // 1 when there is nothing to fade.
    public float value
    {
        get
        {
            if (!resolved)
                Resolve();
            if (element != null)
                return element.alpha;
            if (spriteRenderer != null)
                return spriteRenderer.color.a;
            if (material != null)
                return material.color.a;
            return 1;
        }
        set
        {
            if (!resolved)
                Resolve();
            if (element != null)
                element.alpha = value;
            else if (spriteRenderer != null)
            {
                Color c = spriteRenderer.color;
                c.a = value;
                spriteRenderer.color = c;
            }
            else if (material != null)
            {
                Color c = material.color;
                c.a = value;
                material.color = c;
            }
        }
    }

    public float alpha
    {
        get { return value; }
        set { this.value = value; }
    }

    protected override void ApplyValue(float v, bool finished)
    {
        value = Mathf.Lerp(from, to, v);
    }

    public override void CaptureFrom()
    {
        from = value;
    }

    public override void CaptureTo()
    {
        to = value;
    }

    // From the current alpha to the given one; no positive duration applies it at once.
    public static UIAlphaTween Begin(GameObject go, float duration, float alpha)
    {
        UIAlphaTween tween = Begin<UIAlphaTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = alpha;
        tween.EndNowIfInstant(duration);
        return tween;
    }
}
