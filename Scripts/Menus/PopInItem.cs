using System;
using System.Collections;
using NerraEngine;

// The tuning of a pop-in, edited in the scene, and the skip request of the pop-in that uses it.
[Serializable]
public class PopInSettings
{
    public AnimationCurve scaleCurve;
    public AnimationCurve alphaCurve;
    public AudioClip sound;
    // Seconds per group.
    public float duration = 0.5f;
    // The group's sound plays in its first frame whose normalised time is past this.
    public float soundAt = 0.5f;
    public bool running;
    public bool skipRequested;

    // A request made while nothing runs is not remembered.
    public void RequestSkip()
    {
        if (running)
            skipRequested = true;
    }
}

// Reveals widgets group after group, each growing from its centre along a scale curve while its alpha
// follows a second curve, and flashes single widgets. Both are coroutines the caller starts on its own
// behaviour; they animate only what they are given. Time is the game's scaled frame time.
public class PopInItem : ShowHideItem
{
    // The tuning of the pop-ins played with this item: set in the scene, and found with the item by the screens
    // that look it up by name.
    public PopInSettings settings = new PopInSettings();

    public static IEnumerator PopIn(Action onDone, PopInSettings settings, UIWidget[][] groups)
    {
        settings.running = true;
        for (int g = 0; g < groups.Length; ++g)
        {
            UIWidget[] group = groups[g];
            UIPivot[] pivots = new UIPivot[group.Length];
            for (int i = 0; i < group.Length; ++i)
            {
                group[i].enabled = true;
                pivots[i] = group[i].pivot;
                // Keeps the widget in place on screen, so that it scales about its centre.
                group[i].SetPivot(UIPivot.Center);
            }
            float elapsed = 0.0f;
            bool soundPlayed = false;
            while (elapsed < settings.duration)
            {
                float t = elapsed / settings.duration;
                if (!soundPlayed && t > settings.soundAt)
                {
                    soundPlayed = true;
                    SoundsManager.PlayEffect(settings.sound);
                }
                SetScale(group, Evaluate(settings.scaleCurve, t));
                SetAlpha(group, Evaluate(settings.alphaCurve, t));
                // Advanced before the wait: the first frame of a group shows t = 0.
                elapsed += GameSpeedManager.DeltaTime;
                if (settings.skipRequested)
                    break;
                yield return null;
            }
            for (int i = 0; i < group.Length; ++i)
                group[i].SetPivot(pivots[i]);
            if (settings.skipRequested)
                break;
        }
        if (settings.skipRequested)
        {
            foreach (UIWidget[] group in groups)
                foreach (UIWidget widget in group)
                    widget.enabled = true;
            settings.skipRequested = false;
        }
        float endScale = Evaluate(settings.scaleCurve, 1.0f);
        float endAlpha = Evaluate(settings.alphaCurve, 1.0f);
        foreach (UIWidget[] group in groups)
        {
            SetScale(group, endScale);
            SetAlpha(group, endAlpha);
        }
        settings.running = false;
        GameUtils.InvokeIfSet(onDone);
    }

    // Rises from 0 to 1 at half the duration and falls back; the widget ends disabled whatever its alpha.
    public static IEnumerator Flash(Action onDone, float duration, UIWidget widget)
    {
        widget.enabled = true;
        float t = 0.0f;
        while (t < duration)
        {
            widget.alpha = Mathf.Sin((float)Math.PI * t / duration);
            yield return null;
            t += GameSpeedManager.DeltaTime;
        }
        widget.enabled = false;
        GameUtils.InvokeIfSet(onDone);
    }

    internal static void SetScale(UIWidget[] group, float s)
    {
        Vector3 scale = new Vector3(s, s, 1.0f);
        for (int i = 0; i < group.Length; ++i)
            group[i].GetCachedTransform().localScale = scale;
    }

    internal static void SetAlpha(UIWidget[] group, float a)
    {
        for (int i = 0; i < group.Length; ++i)
            group[i].alpha = a;
    }

    // A curve the scene left out (none, or one without keys) holds the widgets at full size and alpha.
    static float Evaluate(AnimationCurve curve, float t)
    {
        return curve == null || curve.length == 0 ? 1.0f : curve.Evaluate(t);
    }
}
