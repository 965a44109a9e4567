using System;
using NerraEngine;

// Tweens the width of the object's widget in whole pixels (halves to even), optionally asking the column
// layout above it to lay out again after every step. Without a widget it reads 0 and writes nothing.
public class UIWidthTween : UITweenBase
{
    public int from = 100;
    public int to = 100;
    public bool updateLayout;

    [NonSerialized]
    private UIWidget widget;

    [NonSerialized]
    private UIColumnLayout layoutTable;

    private UIWidget GetWidget()
    {
        if (widget == null)
            widget = GetComponent<UIWidget>();
        return widget;
    }

    public int value
    {
        get
        {
            UIWidget w = GetWidget();
            return w != null ? w.width : 0;
        }
        set
        {
            UIWidget w = GetWidget();
            if (w != null)
                w.SetWidth(value);
        }
    }

    public int width
    {
        get { return value; }
        set { this.value = value; }
    }

    protected override void ApplyValue(float v, bool finished)
    {
        value = Mathf.RoundToInt(from * (1 - v) + to * v);
        RefreshLayout(gameObject, ref layoutTable, ref updateLayout);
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

    // On the widget's object, from its width to the given one; no positive duration applies it at once.
    public static UIWidthTween Begin(UIWidget widget, float duration, int width)
    {
        UIWidthTween tween = Begin<UIWidthTween>(widget != null ? widget.gameObject : null, duration);
        if (tween == null)
            return null;
        tween.from = widget.width;
        tween.to = width;
        tween.EndNowIfInstant(duration);
        return tween;
    }
}
