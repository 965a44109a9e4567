using System;
using System.Collections;
using NerraEngine;

// Reveals groups of widgets one after another: a group's widgets grow along one scale curve while their
// alpha rises with time, with one sound per group. A skip shows everything at once.
public class GroupPopIn : ShowHideBehaviour
{
    public AnimationCurve scaleCurve;
    public AudioClip groupSound;
    public float groupDuration = 0.5f;
    // The normalised time from which the group's sound plays.
    public float soundAt = 0.5f;
    [NonSerialized]
    public bool animating;
    [NonSerialized]
    public bool skipRequested;

    // Only while a reveal runs.
    public void Skip()
    {
        if (animating)
            skipRequested = true;
    }

    // The caller starts the returned coroutine.
    public IEnumerator PopIn(UIWidget[][] groups, Action onDone)
    {
        animating = true;
        foreach (UIWidget[] group in groups)
        {
            foreach (UIWidget widget in group)
                widget.enabled = true;
            float t = 0.0f;
            bool soundPlayed = false;
            while (t < groupDuration)
            {
                float p = t / groupDuration;
                if (!soundPlayed && p >= soundAt)
                {
                    SoundsManager.PlayEffect(groupSound);
                    soundPlayed = true;
                }
                PopInItem.SetScale(group, scaleCurve == null ? 1.0f : scaleCurve.Evaluate(p));
                PopInItem.SetAlpha(group, p);
                yield return null;
                t += GameSpeedManager.DeltaTime;
                if (skipRequested)
                    break;
            }
            if (skipRequested)
                break;
        }
        if (skipRequested)
        {
            foreach (UIWidget[] group in groups)
                foreach (UIWidget widget in group)
                    widget.enabled = true;
            skipRequested = false;
        }
        foreach (UIWidget[] group in groups)
        {
            PopInItem.SetScale(group, 1.0f);
            PopInItem.SetAlpha(group, 1.0f);
        }
        animating = false;
        GameUtils.InvokeIfSet(onDone);
    }
}
