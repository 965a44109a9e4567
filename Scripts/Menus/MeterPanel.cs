using System.Collections;
using System.Collections.Generic;
using NerraEngine;

// Two vertical bars of two values in 0..1, a countdown ring, and a row of markers of which one shows red.
// Either the bar group or the countdown group shows; each group is the parent of its anchor widget.
public class MeterPanel : ShowHideBehaviour
{
    public const int FullBarHeight = 286;

    public static readonly Color HighlightColor = new Color(1, 0, 0, 1);
    public static readonly Color MarkerColor = new Color(0, 0, 0, 1);

    public UIWidget countdownAnchor;
    public UIImageWidget countdownFill;
    public UIWidget barsAnchor;
    public UIWidget firstBar;
    public UIWidget secondBar;
    public List<GameObject> markers = new List<GameObject>();

    public override void Show()
    {
        base.Show();
        SetFirstBar(0.0f);
        ShowBars();
        ResetBars();
    }

    public override void Hide()
    {
        base.Hide();
        foreach (GameObject marker in markers)
        {
            if (marker != null)
                Object.Destroy(marker);
        }
        markers.Clear();
    }

    public void SetFirstBar(float value)
    {
        secondBar.enabled = false;
        firstBar.enabled = true;
        firstBar.SetHeight(BarHeight(value));
    }

    public void SetSecondBar(float value)
    {
        secondBar.enabled = true;
        secondBar.SetHeight(BarHeight(value));
    }

    // A value that is no finite number (a failed division upstream) shows an empty bar.
    public static int BarHeight(float value)
    {
        if (float.IsNaN(value) || float.IsInfinity(value))
            return 0;
        return (int)(FullBarHeight * Mathf.Clamp01(value));
    }

    public void ResetBars()
    {
        SetFirstBar(0.0f);
        SetSecondBar(0.0f);
        ShowBars();
    }

    // Red for the marker at index, black for the others (all of them for an index outside the list).
    public void HighlightMarker(int index)
    {
        for (int i = 0; i < markers.Count; ++i)
        {
            GameObject marker = markers[i];
            UIWidget widget = marker != null ? marker.GetComponent<UIWidget>() : null;
            if (widget != null)
                widget.SetColor(i == index ? HighlightColor : MarkerColor);
        }
    }

    // The ring empties over duration seconds of the game's time; the countdown group stays shown at the end.
    public IEnumerator RunCountdown(float duration)
    {
        float remaining = duration;
        SetGroupActive(countdownAnchor, true);
        while (remaining > 0.0f)
        {
            remaining -= GameSpeedManager.DeltaTime;
            countdownFill.fillFraction = remaining / duration;
            yield return null;
        }
        countdownFill.fillFraction = 0.0f;
    }

    void ShowBars()
    {
        SetGroupActive(barsAnchor, true);
        SetGroupActive(countdownAnchor, false);
    }

    static void SetGroupActive(UIWidget anchor, bool active)
    {
        Transform group = anchor.GetCachedTransform().parent;
        if (group != null)
            group.gameObject.SetActive(active);
    }
}
