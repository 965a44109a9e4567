using System;
using System.Collections;
using NerraEngine;
using Vintar.Common;

// What a callout shows: three texts, a title, an optional end callback and where each element goes, as
// world positions.
public class CalloutDescription
{
    public string firstText;
    public string secondText;
    public string thirdText;
    public string titleText;
    public Action onFinished;
    public Vector3 firstTextPosition;
    public Vector3 hintPosition;
    public Vector3 thirdTextPosition;
    public Vector3 firstMarkerPosition;
    public Vector3 secondTextPosition;
    public Vector3 secondMarkerPosition;

    // A level-up's callout over its profile panel: the new level where the level stood, the panel's caption,
    // the old rating turning into the new one as the title, and the markers on the level-up anchor and the
    // bar's frame; it brings the panel up to date as it leaves. None for none.
    public static CalloutDescription ForLevelUp(StatsForLevelUpAnimation record)
    {
        if (record == null)
            return null;
        return new CalloutDescription
        {
            firstText = record.newLevelText,
            secondText = record.reserved as string,
            thirdText = record.oldRatingText,
            titleText = record.newRatingText,
            onFinished = record.refreshPanel,
            firstTextPosition = record.levelLabelPosition,
            hintPosition = record.captionPosition,
            thirdTextPosition = record.ratingPosition,
            firstMarkerPosition = record.anchorPosition,
            secondTextPosition = record.namePosition,
            secondMarkerPosition = record.barFramePosition,
        };
    }
}

// Darkens the screen, places three texts and two markers over the scene, pops the title in and, once the
// confirm callback lets it go (or at once without one), fades away. The fades run on the shared coroutine
// host in the game's scaled time and end quietly when the overlay is destroyed.
public class CalloutOverlay : ShowHideBehaviour
{
    public const string TitlePopInName = "TitlePopIn";
    public const float BackdropAlpha = 0.8f;

    public UIWidget backdrop;
    public UITextWidget firstLabel;
    public UITextWidget thirdLabel;
    public UITextWidget hintLabel;
    public UITextWidget secondLabel;
    public UIElement firstMarker;
    public UIElement secondMarker;
    public CalloutDescription callout;
    public Action<Action> confirm;
    // Counts the showings: the fades and steps of an older one stop once a newer one began, so that its late
    // fade-out neither hides nor clears the new callout.
    int showing;

    public override void Initialize()
    {
        hintLabel.SetText(LocalizedText.Get(TextId.LevelCaption));
    }

    public override void Show()
    {
        bool shown = callout != null;
        Component[] elements = { firstLabel, thirdLabel, hintLabel, secondLabel, firstMarker, secondMarker };
        foreach (Component element in elements)
            element.gameObject.SetActive(shown);
        if (shown)
        {
            firstLabel.SetText(callout.firstText);
            secondLabel.SetText(callout.secondText);
            thirdLabel.SetText(callout.thirdText);
            firstLabel.transform.position = callout.firstTextPosition;
            hintLabel.transform.position = callout.hintPosition;
            thirdLabel.transform.position = callout.thirdTextPosition;
            firstMarker.transform.position = callout.firstMarkerPosition;
            secondLabel.transform.position = callout.secondTextPosition;
            secondMarker.transform.position = callout.secondMarkerPosition;
        }
        base.Show();
    }

    public override void Hide()
    {
        base.Hide();
        callout = null;
        confirm = null;
    }

    // A negative duration counts as its absolute value; 0 sets each fade's end value at once.
    public void ShowFor(CalloutDescription description, float seconds, Action<Action> confirmation)
    {
        callout = description;
        confirm = confirmation;
        Show();
        float d = Mathf.Abs(seconds);
        int run = ++showing;
        CoroutineHost.Start(FadeIn(run, d, () => PopInTitle(run, d)));
    }

    IEnumerator FadeIn(int run, float d, Action done)
    {
        float t = 0.0f;
        while (t < d)
        {
            SetBackdropAlpha(BackdropAlpha * t / d);
            yield return null;
            if (this == null || run != showing)
                yield break;
            t += GameSpeedManager.DeltaTime;
        }
        SetBackdropAlpha(BackdropAlpha);
        done();
    }

    void PopInTitle(int run, float d)
    {
        CalloutDescription shown = callout;
        thirdLabel.SetText(shown != null ? shown.titleText : null);
        Transform found = transform.Find(TitlePopInName);
        PopInItem item = found != null ? found.GetComponent<PopInItem>() : null;
        PopInSettings settings = item != null ? item.settings : new PopInSettings();
        UIWidget[][] groups = { new UIWidget[] { thirdLabel } };
        CoroutineHost.Start(PopInItem.PopIn(() => AfterTitle(run, shown, d), settings, groups));
    }

    void AfterTitle(int run, CalloutDescription shown, float d)
    {
        // Destroyed while the title popped in, or shown anew: nothing of this showing left to fade.
        if (this == null || run != showing)
            return;
        Action<Action> ask = confirm;
        if (ask != null)
            ask(() => Finish(run, shown, d));
        else
            Finish(run, shown, d);
    }

    // The callout's own end runs once asked; the fade-out only while no newer showing began.
    void Finish(int run, CalloutDescription shown, float d)
    {
        if (shown != null)
            GameUtils.InvokeIfSet(shown.onFinished);
        if (this != null && run == showing)
            CoroutineHost.Start(FadeOut(run, d));
    }

    IEnumerator FadeOut(int run, float d)
    {
        float remaining = d;
        while (remaining > 0.0f)
        {
            SetBackdropAlpha(BackdropAlpha * remaining / d);
            yield return null;
            if (this == null || run != showing)
                yield break;
            remaining -= GameSpeedManager.DeltaTime;
        }
        SetBackdropAlpha(0.0f);
        Hide();
    }

    // The widget whose texts a callout shows in their places fades out under it (or back in) at the rate, in
    // steps run by the host; none fades nothing.
    public static void FadeUnder(MonoBehaviour host, UIWidget widget, float rate, bool outwards)
    {
        if (widget == null)
            return;
        GameUtils.InvokeOverTime(host, rate, t =>
        {
            float clamped = Mathf.Clamp01(t);
            widget.alpha = outwards ? 1.0f - clamped : clamped;
        }, null);
    }

    void SetBackdropAlpha(float a)
    {
        Color c = backdrop.color;
        c.a = a;
        backdrop.color = c;
    }
}
