using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The score of a challenge as two rows of three pips, one filled per round a side won, a middle sprite that
// tells whether the first side won all its pips and, in state 5, a marker in place of the second row. The
// widget stretches to a width and can be mirrored for the other side's view; a revealed result pops the
// viewing side's next pip in from double size in the game's scaled time.
public class ChallengeScoreWidget : ShowHideBehaviour
{
    public const int BaseWidth = 250;
    public const string WonSprite = "ScoreWon";
    public const string NotWonSprite = "ScoreNotWon";
    public const string FilledPipSprite = "PipFilled";
    public const string EmptyPipSprite = "PipEmpty";
    public const string NarrowWidthWarning = "ChallengeScoreWidget: laid out narrower than 250: ";

    public UISpriteWidget resultSprite;
    public List<UISpriteWidget> firstRowPips;
    public List<UISpriteWidget> secondRowPips;
    public UITextWidget titleLabel;
    public UIElement marker;
    [NonSerialized]
    public UIWidget highlight;
    public float highlightDuration = 1.0f;
    public float highlightStartScale = 2.0f;

    public override void Initialize()
    {
        titleLabel.SetText(LocalizedText.Get(TextId.ChallengeScoreTitle));
    }

    public void Layout(Challenge challenge, int width, bool mirrored, bool compact)
    {
        Show();
        if (width < BaseWidth)
            Debug.LogWarning(NarrowWidthWarning + width, gameObject);
        int extra = width - BaseWidth;
        UIWidget own = GetComponent<UIWidget>();
        if (own != null)
            own.SetWidth(width);
        int outer = extra / 6 + 30;
        for (int i = 0; i < 3; ++i)
        {
            firstRowPips[i].anchorLeft.pixelOffset = -outer;
            firstRowPips[i].anchorRight.pixelOffset = 0;
            secondRowPips[i].anchorLeft.pixelOffset = 0;
            secondRowPips[i].anchorRight.pixelOffset = outer;
        }
        Vector3 scale = mirrored ? new Vector3(-1.0f, 1.0f, 1.0f) : Vector3.one;
        GetCachedTransform().localScale = scale;
        titleLabel.transform.localScale = scale;

        resultSprite.enabled = true;
        marker.gameObject.SetActive(false);
        foreach (UISpriteWidget pip in secondRowPips)
            pip.gameObject.SetActive(true);

        int firstWins = challenge.CountMarked();
        if (firstWins >= firstRowPips.Count)
        {
            resultSprite.spriteName = WonSprite;
            foreach (UISpriteWidget pip in firstRowPips)
                pip.spriteName = FilledPipSprite;
        }
        else
        {
            resultSprite.spriteName = NotWonSprite;
            ShowWins(firstRowPips, firstWins);
        }

        if ((int)challenge.Status == 5)
        {
            marker.gameObject.SetActive(true);
            marker.anchorLeft.pixelOffset = -100 - extra / 2;
            marker.anchorBottom.pixelOffset = compact ? -18 : -15;
            marker.anchorTop.pixelOffset = compact ? 12 : 15;
            foreach (UISpriteWidget pip in secondRowPips)
                pip.gameObject.SetActive(false);
        }
        else
        {
            ShowWins(secondRowPips, challenge.CountUnmarked());
        }

        PlaceRow(firstRowPips, compact);
        PlaceRow(secondRowPips, compact);
    }

    static void ShowWins(List<UISpriteWidget> pips, int wins)
    {
        for (int i = 0; i < pips.Count; ++i)
            pips[i].spriteName = i < wins ? FilledPipSprite : EmptyPipSprite;
    }

    // Compact rows lower their first empty pip.
    static void PlaceRow(List<UISpriteWidget> pips, bool compact)
    {
        bool lowered = false;
        foreach (UISpriteWidget pip in pips)
        {
            bool lower = compact && !lowered && pip.spriteName == EmptyPipSprite;
            lowered |= lower;
            pip.anchorBottom.pixelOffset = lower ? -18 : -15;
            pip.anchorTop.pixelOffset = lower ? 12 : 15;
        }
    }

    // Lays the challenge out mirrored and pops in the viewing side's next pip; onDone follows the pop-in. A
    // full row has no next pip: onDone follows at once.
    public void ShowChallenge(Challenge challenge, int width, Action onDone)
    {
        Layout(challenge, width, true, false);
        DropHighlight();
        List<UISpriteWidget> row = challenge.ViewerIsFirstSide ? firstRowPips : secondRowPips;
        int index = challenge.ViewerIsFirstSide ? challenge.CountMarked() : challenge.CountUnmarked();
        if (index >= row.Count)
        {
            GameUtils.InvokeIfSet(onDone);
            return;
        }
        GameObject pip = row[index].gameObject;
        GameObject copy = UITools.AddChild(pip, pip);
        UISpriteWidget sprite = copy.GetComponent<UISpriteWidget>();
        highlight = sprite;
        sprite.AnchorTo((Transform)null);
        copy.transform.localPosition = Vector3.zero;
        sprite.spriteName = FilledPipSprite;
        sprite.depth = 2;
        sprite.alpha = 0.0f;
        CoroutineHost.Start(PopIn(onDone));
    }

    // The revealed pip shrinks from the start scale to 1 while it fades in; a pip removed meanwhile ends the
    // reveal without onDone.
    IEnumerator PopIn(Action onDone)
    {
        UIWidget shown = highlight;
        float t = 0.0f;
        while (t < highlightDuration)
        {
            if (shown == null)
                yield break;
            float p = t / highlightDuration;
            float s = highlightStartScale + (1.0f - highlightStartScale) * p;
            shown.transform.localScale = new Vector3(s, s, 1.0f);
            shown.alpha = p;
            yield return null;
            t += GameSpeedManager.DeltaTime;
        }
        if (shown == null)
            yield break;
        shown.transform.localScale = Vector3.one;
        shown.alpha = 1.0f;
        GameUtils.InvokeIfSet(onDone);
    }

    public override void Hide()
    {
        base.Hide();
        DropHighlight();
    }

    void DropHighlight()
    {
        if (highlight != null)
            NerraEngine.Object.Destroy(highlight.gameObject);
        highlight = null;
    }
}
