// Tweens the height of the object's widget.
public class UIHeightTween : UIWidgetSizeTween
{
    public int height
    {
        get { return value; }
        set { this.value = value; }
    }

    protected override int ReadSize(UIWidget w)
    {
        return w.height;
    }

    protected override void WriteSize(UIWidget w, int size)
    {
        w.SetHeight(size);
    }

    // On the widget's object, from its height to the given one; no positive duration applies it at once.
    public static UIHeightTween Begin(UIWidget widget, float duration, int height)
    {
        return BeginSize<UIHeightTween>(widget, duration, height);
    }
}
