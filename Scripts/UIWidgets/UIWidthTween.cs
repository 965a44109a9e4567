// Tweens the width of the object's widget.
public class UIWidthTween : UIWidgetSizeTween
{
    public int width
    {
        get { return value; }
        set { this.value = value; }
    }

    protected override int ReadSize(UIWidget w)
    {
        return w.width;
    }

    protected override void WriteSize(UIWidget w, int size)
    {
        w.SetWidth(size);
    }

    // On the widget's object, from its width to the given one; no positive duration applies it at once.
    public static UIWidthTween Begin(UIWidget widget, float duration, int width)
    {
        return BeginSize<UIWidthTween>(widget, duration, width);
    }
}
