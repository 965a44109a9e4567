using System.Collections;
using NerraEngine;
using Vintar.Plugins.Flurry;

// The player's picture in a frame of the rank's colour, with a marker at the top rank. A new rank makes the
// badge glow once and is reported to the analytics.
public class RankBadge : ShowHideBehaviour
{
    // The parameter of the rank-change event: the rank's title, the milestone's name after it.
    public const string RankParameter = "rank";

    public UIWidget rankFrame;
    public UIWidget glow;
    public GameObject topRankMarker;
    public GameObject highlightMarker;
    public UITextureWidget picture;
    public float glowDuration = 1.0f;
    public int rank = -1;
    public bool highlight;
    public bool isTopRank;

    public override void Show()
    {
        base.Show();
        UserInformation user = UserManager.CurrentUser;
        if (user == null)
            return;
        if (user.rank != null)
            Refresh(user.rank);
        if (picture != null)
            picture.mainTexture = user.GetAvatar();
    }

    public override void Hide()
    {
        if (glow != null)
            glow.alpha = 0.0f;
        base.Hide();
    }

    public void SetHighlight(bool value)
    {
        highlight = value;
        UpdateHighlightMarker();
    }

    // A change while the badge is hidden waits for Show, which applies it without glow or report.
    public void UpdateRank(RankData record)
    {
        if (record == null || !GetCachedGameObject().activeInHierarchy)
            return;
        if (!Refresh(record))
            return;
        FlurryPlugin.LogEvent(AnalyticsEvents.RankShown, RankParameter, ReportText(record));
        StartCoroutine(Glow());
    }

    // The rank title of the record's rank number, the name of its journey step's milestone directly after it.
    public static string ReportText(RankData record)
    {
        return RankTable.GetRankTitle(record.GetCurrentRank().Cycle) + RankTable.GetName(record.GetStepNumber());
    }

    // Answers whether the record's rank index differs from the one shown, and then shows it.
    public bool Refresh(RankData record)
    {
        int r = record.GetCurrentRank().Tier;
        if (r == rank)
            return false;
        rank = r;
        if (rankFrame != null)
            rankFrame.SetColor(RankTable.GetColor(r));
        isTopRank = r + 1 == CharacterDatabase.StepsPerTier;
        if (topRankMarker != null)
            topRankMarker.SetActive(isTopRank);
        UpdateHighlightMarker();
        return true;
    }

    void UpdateHighlightMarker()
    {
        if (highlightMarker != null)
            highlightMarker.SetActive(isTopRank || highlight);
    }

    // The glow's alpha falls from 1 with the square of the time left, in the game's time, and ends at 0.
    public IEnumerator Glow()
    {
        float remaining = glowDuration;
        while (remaining > 0.0f)
        {
            if (glow != null)
            {
                float k = remaining / glowDuration;
                glow.alpha = k * k;
            }
            yield return null;
            remaining -= GameSpeedManager.DeltaTime;
        }
        if (glow != null)
            glow.alpha = 0.0f;
    }
}
