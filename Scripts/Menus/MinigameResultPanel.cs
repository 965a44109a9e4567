using System.Globalization;
using NerraEngine;

// The outcome of a ball round: score, power bonus and their sum pop in one after another once the panel has
// slid in, then a closing sound and a last pop-in. The best sum ever reached is kept on the device.
public class MinigameResultPanel : ShowHideBehaviour
{
    public const int BestTotalStat = 19;

    public Tweener tweener;
    public UITextWidget scoreCaption;
    public UITextWidget scoreLabel;
    public UITextWidget powerCaption;
    public UITextWidget powerLabel;
    public UITextWidget totalCaption;
    public UITextWidget totalLabel;
    public UITextWidget extraLabel;
    public AudioClip finishSound;

    public override void Initialize()
    {
        scoreCaption.SetText(LocalizedText.Get(TextId.MinigameScoreCaption));
        powerCaption.SetText(LocalizedText.Get(TextId.LevelCaption));
        totalCaption.SetText(LocalizedText.Get(TextId.MinigameTotalCaption));
    }

    public void Show(int score, int power, System.Action onDone)
    {
        base.Show();
        powerLabel.enabled = false;
        totalLabel.enabled = false;
        extraLabel.enabled = false;
        int total = score + power;
        scoreLabel.SetText(score.ToString(CultureInfo.InvariantCulture));
        powerLabel.SetText(power.ToString(CultureInfo.InvariantCulture));
        totalLabel.SetText(total.ToString(CultureInfo.InvariantCulture));
        extraLabel.SetText(string.Empty);
        if (total > LocalStats.Get(BestTotalStat))
        {
            LocalStats.Set(BestTotalStat, total);
            LocalStats.Save();
        }
        tweener.PlayForward(() =>
        {
            PopInItem item = SceneRig.Instance.PopIn;
            UIWidget[][] numbers = { new UIWidget[] { scoreLabel }, new UIWidget[] { powerLabel },
                new UIWidget[] { totalLabel } };
            StartCoroutine(PopInItem.PopIn(() =>
            {
                SoundsManager.PlayEffect(finishSound);
                StartCoroutine(PopInItem.PopIn(onDone, item.settings, new UIWidget[][] { new UIWidget[] { extraLabel } }));
            }, item.settings, numbers));
        });
    }

    public override void Hide()
    {
        base.Hide();
        tweener.SnapToStart();
    }
}
