using System.Globalization;
using NerraEngine;

// The bar with a screen's main action button: a caption, a count badge and an attention marker. The owner
// slides the bar with its tweener; the bar never touches it.
public class ActionButtonBar : ShowHideBehaviour
{
    // Narrow screens (in UI units) move the button in and mirror the badge.
    public const float NarrowWidth = 980.0f;
    public const float NarrowShift = 15.0f;
    // Captions longer than this wrap at their blank.
    public const int LongCaption = 7;
    public const string CaptionBreak = " ";
    public const string CaptionBreakReplacement = "\n";
    public const string MarkerPrefabName = "AttentionMarker";
    public const int MarkerPrefabCategory = 4;

    public GameObject button;
    public GameObject badge;
    public Tweener tweener;
    public UITextWidget captionLabel;
    public UITextWidget badgeLabel;
    public UIElement markerAnchor;
    public AttentionMarker attentionMarker;

    public override void Initialize()
    {
        if (UILayoutMetrics.GetScaledScreenWidth() < NarrowWidth)
        {
            Vector3 b = button.transform.localPosition;
            button.transform.localPosition = new Vector3(b.x + NarrowShift, b.y, 0.0f);
            Vector3 d = badge.transform.localPosition;
            badge.transform.localPosition = new Vector3(-d.x, d.y, 0.0f);
        }
    }

    public void Show(UIInputHooks.VoidHandler onClick, int textId)
    {
        base.Show();
        UIInputHooks.FindOrAdd(button).onSignal2 = onClick;
        string caption = LocalizedText.Get((TextId)textId);
        if (caption.Length > LongCaption)
            caption = caption.Replace(CaptionBreak, CaptionBreakReplacement);
        captionLabel.SetText(caption);
    }

    public override void Hide()
    {
        base.Hide();
        if (attentionMarker != null)
            attentionMarker.Hide();
    }

    public void ShowAttentionMarker()
    {
        if (attentionMarker == null)
        {
            GameObject made = UITools.AddChild(markerAnchor.gameObject,
                PrefabLoader.LoadPrefab(MarkerPrefabName, MarkerPrefabCategory));
            attentionMarker = made.GetComponent<AttentionMarker>();
        }
        attentionMarker.Show();
    }

    public void ClearAttentionMarker()
    {
        if (attentionMarker != null)
            attentionMarker.ClearHighlight();
    }

    public void SetBadgeCount(int count)
    {
        UserInformation user = UserManager.CurrentUser;
        if (count > 0 && user != null && user.ProgressLevel > 2)
        {
            badge.SetActive(true);
            badgeLabel.SetText(count.ToString(CultureInfo.InvariantCulture));
        }
        else
        {
            badge.SetActive(false);
        }
    }
}
