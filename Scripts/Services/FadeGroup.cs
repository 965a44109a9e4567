using System;
using System.Collections.Generic;
using NerraEngine;

// Fades every widget of its object and of the objects below it out together: at wake each widget gets an
// alpha tween of its own (opaque to transparent in 0.2 s, group 1), kept stopped until FadeOut. The first
// tween reports the end of the whole fade, as all of them start together and last as long.
public class FadeGroup : MonoBehaviour
{
    private const float FadeSeconds = 0.2f;
    private const int TweenGroup = 1;

    // One tween per widget, in the order of widgets.
    [NonSerialized]
    public List<UIAlphaTween> tweens = new List<UIAlphaTween>();

    [NonSerialized]
    public List<UIWidget> widgets = new List<UIWidget>();

    // Raised when the fade has finished.
    [NonSerialized]
    public Action Finished;

    // A group without any widget has no first tween: the wake fails on it with a range error and the group
    // then does nothing.
    void Awake()
    {
        widgets.AddRange(GetComponentsInChildren<UIWidget>(true));
        for (int i = 0; i < widgets.Count; ++i)
        {
            UIAlphaTween tween = widgets[i].gameObject.AddComponent<UIAlphaTween>();
            tween.from = 1;
            tween.to = 0;
            tween.duration = FadeSeconds;
            tween.group = TweenGroup;
            tweens.Add(tween);
            tween.enabled = false;
        }
        UIEventCallback.Add(tweens[0].onFinished, RaiseFinished);
    }

    private void RaiseFinished()
    {
        if (Finished != null)
            Finished();
    }

    public void FadeOut()
    {
        for (int i = 0; i < tweens.Count; ++i)
            tweens[i].PlayForward();
    }

    // Stops the fade with every widget at the alpha, which becomes the tweens' start.
    public void SetAlpha(int value)
    {
        for (int i = 0; i < tweens.Count; ++i)
            tweens[i].enabled = false;
        for (int i = 0; i < widgets.Count; ++i)
            widgets[i].alpha = value;
        for (int i = 0; i < tweens.Count; ++i)
            tweens[i].CaptureFrom();
    }
}
