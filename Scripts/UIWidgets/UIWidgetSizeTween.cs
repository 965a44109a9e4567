using System;
using NerraEngine;

// Tweens one side of the object's widget in whole pixels (halves to even), optionally asking the column layout
// above it to lay out again after every step. Without a widget it reads 0 and writes nothing.
public abstract class UIWidgetSizeTween : UITweenBase
{
    public int from = 100;
    public int to = 100;
    public bool updateLayout;

    [NonSerialized]
    private UIWidget widget;

    [NonSerialized]
    private UIColumnLayout layoutTable;

    protected abstract int ReadSize(UIWidget w);

    protected abstract void WriteSize(UIWidget w, int size);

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
            return w != null ? ReadSize(w) : 0;
        }
        set
        {
            UIWidget w = GetWidget();
            if (w != null)
                WriteSize(w, value);
        }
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

    // On the widget's object, from its current size to the given one; no positive duration applies it at once.
    protected static T BeginSize<T>(UIWidget widget, float duration, int size) where T : UIWidgetSizeTween
    {
        T tween = Begin<T>(widget != null ? widget.gameObject : null, duration);
        if (tween == null)
            return null;
        tween.from = tween.ReadSize(widget);
        tween.to = size;
        tween.EndNowIfInstant(duration);
        return tween;
    }
}
