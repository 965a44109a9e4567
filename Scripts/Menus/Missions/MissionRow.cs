using System;
using System.Collections;
using System.Globalization;
using NerraEngine;

// One active mission: its description with the target, how many are missing (or the completed look), its two
// rewards and a button that reports the mission. The missions panel stacks the rows and plays their stamp
// and reward fade.
public class MissionRow : ShowHideBehaviour
{
    public const string RemainingSuffix = " left";
    public const int RewardGap = 10;
    public const float SlideSeconds = 0.1f;
    public const float StampSeconds = 0.2f;
    public const float StampStartScale = 1.5f;
    public const int SlideLayout = 0;
    public const int JumpLayout = 1;

    public UIWidget rewardIcon;
    public UIWidget secondRewardIcon;
    public UITextWidget descriptionLabel;
    public UITextWidget remainingLabel;
    public UITextWidget rewardAmountLabel;
    public UITextWidget secondRewardAmountLabel;
    public UITextWidget headerLabel;
    public UIWidget rewardAmountIcon;
    public GameObject button;
    public GameObject completedStamp;
    public AnchorToParent anchorToParent;
    public UIElement rewardsGroup;
    public AudioClip completeSound;
    public UIWidget ownWidget;
    public Transform buttonTransform;
    public ActiveMission mission;
    public UIWidget rowWidget;
    public SpriteSwapButton buttonSprites;
    public string disabledSprite;
    public string normalSprite;
    public string pressedSprite;
    public event Action<ActiveMission> onMissionTapped;
    public int labelLayoutMode = JumpLayout;
    public float fadeDuration = 1.0f;
    public int labelSpacing;
    int fadeRun;

    public void Awake()
    {
        if (button != null)
        {
            buttonSprites = button.GetComponent<SpriteSwapButton>();
            buttonTransform = button.transform;
        }
        if (descriptionLabel != null && remainingLabel != null)
            labelSpacing = (int)(descriptionLabel.transform.localPosition.y - remainingLabel.transform.localPosition.y -
                descriptionLabel.height);
        ownWidget = GetComponent<UIWidget>();
    }

    public void Start()
    {
        if (buttonSprites != null)
        {
            normalSprite = buttonSprites.normalSprite;
            pressedSprite = buttonSprites.pressedSprite;
        }
    }

    public override void Initialize()
    {
        rowWidget = GetComponent<UIWidget>();
        if (anchorToParent != null)
            anchorToParent.Apply();
        if (button != null)
            UIInputHooks.FindOrAdd(button).onSignal2 = OnButtonClicked;
        if (headerLabel != null)
            headerLabel.SetText(LocalizedText.Get(TextId.MissionHeader));
    }

    public override void Show()
    {
        base.Show();
        SetRewardsVisible(true);
        if (completedStamp != null)
            completedStamp.SetActive(false);
    }

    int RowHeight
    {
        get { return rowWidget != null ? rowWidget.height : ownWidget != null ? ownWidget.height : 0; }
    }

    public int RowWidth
    {
        get { return rowWidget != null ? rowWidget.width : ownWidget != null ? ownWidget.width : 0; }
    }

    // The server's description fills only its "{0}" with the target; other braces show as they are.
    public void SetMission(ActiveMission shown)
    {
        mission = shown;
        if (completedStamp != null)
            completedStamp.SetActive(false);
        if (shown == null)
            return;
        string text = shown.Mission != null ? shown.Mission.Text : string.Empty;
        if (descriptionLabel != null)
            descriptionLabel.SetText(PlaceholderText.Fill(text, shown.Goal));
        int remaining = shown.Goal - shown.Progress;
        if (remaining == 0)
            LayoutLabels(true);
        else
        {
            if (remainingLabel != null)
                remainingLabel.SetText(remaining.ToString(CultureInfo.InvariantCulture) + RemainingSuffix);
            LayoutLabels(false);
        }
        LayoutRewards(shown.DifficultyValue1, shown.DifficultyValue2);
    }

    static void SetLocalY(Component c, float y)
    {
        Vector3 p = c.transform.localPosition;
        c.transform.localPosition = new Vector3(p.x, y, p.z);
    }

    public void LayoutLabels(bool completed)
    {
        if (descriptionLabel == null || remainingLabel == null)
            return;
        int descriptionHeight = descriptionLabel.height;
        int centred = (descriptionHeight + labelSpacing + remainingLabel.height - RowHeight) / 2;
        if (!completed)
        {
            remainingLabel.enabled = true;
            SetLocalY(descriptionLabel, centred);
            SetLocalY(remainingLabel, centred - descriptionHeight - labelSpacing);
            return;
        }
        remainingLabel.enabled = false;
        int alone = (descriptionHeight - RowHeight) / 2;
        if (labelLayoutMode == JumpLayout)
            SetLocalY(descriptionLabel, alone);
        else if (labelLayoutMode == SlideLayout)
        {
            SetLocalY(descriptionLabel, centred);
            StartCoroutine(SlideDescription(centred, alone));
        }
    }

    IEnumerator SlideDescription(float from, float to)
    {
        float t = 0;
        while (t < SlideSeconds)
        {
            SetLocalY(descriptionLabel, Mathf.Lerp(from, to, t / SlideSeconds));
            yield return null;
            t += GameSpeedManager.DeltaTime;
        }
        SetLocalY(descriptionLabel, to);
    }

    void LayoutRewards(int first, int second)
    {
        if (rewardAmountLabel != null)
        {
            rewardAmountLabel.SetText(first.ToString(CultureInfo.InvariantCulture));
            if (rewardAmountIcon != null)
            {
                float x = rewardAmountLabel.transform.localPosition.x - rewardAmountLabel.GetPrintedSize().x - RewardGap;
                rewardAmountIcon.transform.localPosition = new Vector3(x, 0, 0);
                if (rewardIcon != null)
                    rewardIcon.transform.localPosition =
                        new Vector3(x - rewardAmountIcon.width - RewardGap - rewardIcon.width / 2, 0, 0);
            }
        }
        if (secondRewardAmountLabel != null)
        {
            secondRewardAmountLabel.SetText(second.ToString(CultureInfo.InvariantCulture));
            int iconWidth = secondRewardIcon != null ? secondRewardIcon.width : 0;
            int half = (secondRewardAmountLabel.width + iconWidth) / 2;
            if (secondRewardIcon != null)
                secondRewardIcon.transform.localPosition = new Vector3(-half, 0, 0);
            secondRewardAmountLabel.transform.localPosition = new Vector3(half, 0, 0);
        }
    }

    public void SetButtonEnabled(bool on)
    {
        if (buttonSprites == null)
            return;
        buttonSprites.normalSprite = on ? normalSprite : disabledSprite;
        buttonSprites.pressedSprite = on ? pressedSprite : disabledSprite;
    }

    // Acts only on a change; the rewards then follow the row's right edge or the button.
    public void SetButtonHidden(bool hidden)
    {
        if (button == null || button.activeSelf != hidden)
            return;
        Transform target;
        float fraction;
        if (hidden)
        {
            button.SetActive(false);
            target = ownWidget != null ? ownWidget.transform : transform;
            fraction = 1;
        }
        else
        {
            button.SetActive(true);
            target = buttonTransform;
            fraction = 0;
        }
        if (rewardsGroup == null)
            return;
        rewardsGroup.anchorLeft.targetTransform = target;
        rewardsGroup.anchorLeft.Set(fraction, 0);
        rewardsGroup.anchorRight.targetTransform = target;
        rewardsGroup.anchorRight.Set(fraction, 0);
        rewardsGroup.ResolveAnchors();
        rewardsGroup.ApplyAnchorsNow();
    }

    public void SetRewardsVisible(bool visible)
    {
        // Rewards shown again end a fade still running from the row's last mission.
        ++fadeRun;
        if (rewardIcon != null)
            rewardIcon.enabled = visible;
        float alpha = visible ? 1 : 0;
        if (rewardAmountLabel != null)
            rewardAmountLabel.alpha = alpha;
        if (rewardAmountIcon != null)
            rewardAmountIcon.alpha = alpha;
    }

    public Transform RewardIconTransform
    {
        get { return rewardIcon != null ? rewardIcon.transform : transform; }
    }

    public void PlayCompleted(Action onDone)
    {
        if (completedStamp != null)
            completedStamp.SetActive(true);
        SoundsManager.PlayEffect(completeSound);
        StartCoroutine(Stamp(onDone));
    }

    IEnumerator Stamp(Action onDone)
    {
        float t = 0;
        while (t < StampSeconds)
        {
            if (completedStamp != null)
                completedStamp.transform.localScale = Vector3.one * Mathf.Lerp(StampStartScale, 1.0f, t / StampSeconds);
            yield return null;
            t += GameSpeedManager.DeltaTime;
        }
        if (completedStamp != null)
            completedStamp.transform.localScale = Vector3.one;
        GameUtils.InvokeIfSet(onDone);
    }

    public void StartRewardFade()
    {
        StartCoroutine(FadeRewards());
    }

    IEnumerator FadeRewards()
    {
        int run = ++fadeRun;
        if (rewardIcon != null)
            rewardIcon.enabled = false;
        float t = fadeDuration;
        while (t > 0)
        {
            SetRewardAlpha(t / fadeDuration);
            yield return null;
            if (run != fadeRun)
                yield break;
            t -= GameSpeedManager.DeltaTime;
        }
        SetRewardAlpha(0);
    }

    void SetRewardAlpha(float alpha)
    {
        if (rewardAmountIcon != null)
            rewardAmountIcon.alpha = alpha;
        if (rewardAmountLabel != null)
            rewardAmountLabel.alpha = alpha;
    }

    public void OnButtonClicked(GameObject clicked)
    {
        Action<ActiveMission> handler = onMissionTapped;
        if (handler != null)
            handler(mission);
    }
}
