using System;
using System.Collections;
using System.Globalization;
using NerraEngine;

// One horizontal bar: the fill's width shows the value, the glow follows it and carries the bar's alpha.
[Serializable]
public class ProgressBarFill
{
    public UIWidget fill;
    public UIWidget glow;
    public float value = 1;
    public bool measurePending = true;
    public int fullWidth;
    public int glowExtra;

    // The fill's width at the first call, which also measures how far the glow reaches past it.
    public int FullWidth
    {
        get
        {
            if (measurePending)
            {
                measurePending = false;
                fullWidth = fill != null ? fill.width : 0;
                glowExtra = glow != null && fill != null ? glow.width - fill.width : 0;
            }
            return fullWidth;
        }
    }

    public void SetValue(float v)
    {
        value = Mathf.Clamp01(v);
        int width = (int)(FullWidth * value);
        if (fill != null)
            fill.SetWidth(width);
        if (glow != null)
            glow.SetWidth(width + glowExtra);
    }

    public float Value
    {
        get { return value; }
    }

    public float Alpha
    {
        get { return glow != null ? glow.alpha : 0; }
    }

    public void SetAlpha(float a)
    {
        if (glow != null)
            glow.alpha = Mathf.Clamp01(a);
    }
}

// The player's rank title and progress through the current journey step; animates gained points (fill,
// one glow pulse) and pops the title in when it changes.
public class RankProgressPanel : ShowHideBehaviour
{
    public const string Separator = " / ";
    // Removed from the shown title (the title table breaks long titles with it).
    public const string TitleBreak = "\n";
    public const float Pi = 3.1415927410125732f;

    public ProgressBarFill bar = new ProgressBarFill();
    public UITextWidget progressLabel;
    public UITextWidget rankTitleLabel;
    public AnimationCurve titlePopCurve;
    public AudioClip fillSound;
    public float fillDuration = 1.0f;
    public float glowDuration = 1.0f;
    public float titlePopDuration = 1.0f;

    static RankData CurrentRecord
    {
        get { return UserManager.CurrentUser != null ? UserManager.CurrentUser.rank : null; }
    }

    public override void Show()
    {
        base.Show();
        ResetTitle();
        RankData record = CurrentRecord;
        if (record == null)
            return;
        SetRankTitle(record, false);
        SetProgress(record);
    }

    public override void Hide()
    {
        bar.SetAlpha(0);
        base.Hide();
    }

    public void Refresh(RankData record)
    {
        SetRankTitle(record, false);
        SetProgress(record);
    }

    public void RefreshAnimated(RankData record)
    {
        SetRankTitle(record, true);
        SetProgress(record);
    }

    public void SetProgress(RankData record)
    {
        if (record == null)
            return;
        int remainder = record.GetPointsIntoStep();
        int step = record.GetPointsPerStep();
        bar.SetValue(step != 0 ? (float)remainder / step : 0);
        SetProgressText(remainder, step);
    }

    public void SetProgressText(int a, int b)
    {
        if (progressLabel != null)
            progressLabel.SetText(a.ToString(CultureInfo.InvariantCulture) + Separator + b.ToString(CultureInfo.InvariantCulture));
    }

    public void SetRankTitle(RankData record, bool animate)
    {
        if (record == null || rankTitleLabel == null)
            return;
        string title = RankTable.GetRankTitle(record.GetCurrentRank().Cycle);
        if (animate && rankTitleLabel.text != title && gameObject.activeInHierarchy)
            StartCoroutine(PopTitle());
        rankTitleLabel.SetText(title.Replace(TitleBreak, string.Empty));
    }

    public void ResetTitle()
    {
        if (rankTitleLabel == null)
            return;
        rankTitleLabel.transform.localScale = Vector3.one;
        rankTitleLabel.alpha = 1;
    }

    // Calls onDone with the points consumed and whether the step was completed.
    public void AnimateGain(int amount, Action<int, bool> onDone)
    {
        RankData record = CurrentRecord;
        if (record == null)
        {
            GameUtils.InvokeIfSet(onDone, 0, false);
            return;
        }
        amount = Math.Max(0, amount);
        int remainder = record.GetPointsIntoStep();
        int step = record.GetPointsPerStep();
        if (remainder + amount >= step)
        {
            StartCoroutine(Fill(remainder, step, step, () => StartCoroutine(Glow(() =>
            {
                RankData now = CurrentRecord;
                GameUtils.InvokeIfSet(onDone, now.GetPointsPerStep() - now.GetPointsIntoStep(), true);
            }))));
            return;
        }
        StartCoroutine(Fill(remainder, remainder + amount, step, () => StartCoroutine(Glow(() =>
            GameUtils.InvokeIfSet(onDone, amount, false)))));
    }

    IEnumerator Fill(int from, int to, int max, Action then)
    {
        SoundsManager.PlayEffect(fillSound);
        float start = max != 0 ? (float)from / max : 0;
        float end = max != 0 ? (float)to / max : 0;
        float t = 0;
        while (t < fillDuration)
        {
            bar.SetValue(Mathf.Lerp(start, end, t / fillDuration));
            SetProgressText((int)(max * bar.Value), max);
            yield return null;
            t += GameSpeedManager.DeltaTime;
        }
        bar.SetValue(end);
        bar.SetAlpha(1);
        SetProgressText(to, max);
        GameUtils.InvokeIfSet(then);
    }

    IEnumerator Glow(Action then)
    {
        float t = 0;
        while (t < glowDuration)
        {
            bar.SetAlpha(Mathf.Sin(t * Pi / glowDuration));
            yield return null;
            t += GameSpeedManager.DeltaTime;
        }
        bar.SetAlpha(0);
        GameUtils.InvokeIfSet(then);
    }

    IEnumerator PopTitle()
    {
        float t = 0;
        while (t < titlePopDuration)
        {
            float p = t / titlePopDuration;
            float s = titlePopCurve != null ? titlePopCurve.Evaluate(p) : 1;
            rankTitleLabel.transform.localScale = new Vector3(s, s, 1);
            rankTitleLabel.alpha = p;
            yield return null;
            t += GameSpeedManager.DeltaTime;
        }
        // Ends on the bar's final state, the title at rest.
        ResetTitle();
        Refresh(CurrentRecord);
    }
}
