using System;
using System.Collections;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Flurry;

// The selected character's name, level, experience bar, rating and two stats, collapsible to half its height,
// and the experience award played into the bar: each level the award completes flashes and pops the level
// and hands the owner a record of the level-up with a continuation for the rest. The animation runs on the
// global coroutine host, so hiding the panel does not stop it.
public class CharacterProfilePanel : ShowHideBehaviour
{
    public const string MaxLevelSuffix = ": ";
    public const string LevelUpEffectChildName = "LevelUpEffect";
    public const string NoRatingText = "-";
    public const string BadLevelMessage = "CharacterProfilePanel: the character's level is below 1";
    public const float LevelUpFlashSeconds = 0.5f;
    public const int StrengthCaptionStyle = 14;
    public const int SpeedCaptionStyle = 15;

    public UITextWidget nameLabel;
    public UITextWidget levelLabel;
    public UITextWidget levelCaption;
    public UITextWidget ratingLabel;
    public UITextWidget maxLevelLabel;
    public UITextWidget statCaption1;
    public UITextWidget statValue1;
    public UITextWidget statCaption2;
    public UITextWidget statValue2;
    public UIWidget experienceBar;
    public UIWidget experienceBarFrame;
    public UISpriteWidget statIcon1;
    public UISpriteWidget statIcon2;
    public UIWidget levelUpFlash;
    public UIWidget levelUpAnchor;
    public GameObject details;
    public Action<StatsForLevelUpAnimation, Action> onLevelStep;
    public ExperienceGain experienceGain;
    public UIWidget rootWidget;
    public WidgetFrame frame;
    public AudioClip experienceFillSound;
    // The two stats as the meter's two bars, each its share of the stats' scale; none on panels without one.
    public MeterPanel statMeter;
    // Expanded from the start: set before the base constructor runs.
    public int expandState = 1;
    public float fullBarWidth;
    public int fullHeight;

    public override void Initialize()
    {
        fullBarWidth = experienceBar.width;
        levelCaption.SetText(LocalizedText.Get(TextId.LevelCaption));
        maxLevelLabel.SetText(LocalizedText.Get(TextId.ProfileMaxLevel) + MaxLevelSuffix);
        statCaption1.SetText(LocalizedText.Get(TextId.ProfileStrengthCaption));
        statCaption2.SetText(LocalizedText.Get(TextId.ProfileSpeedCaption));
        GameUtils.ApplyLabelStyle(statCaption1, StrengthCaptionStyle);
        GameUtils.ApplyLabelStyle(statCaption2, SpeedCaptionStyle);
        rootWidget = GetComponent<UIWidget>();
        fullHeight = rootWidget.height;
        frame = GameUtils.FindInChild<WidgetFrame>(WidgetFrame.ChildName, GetCachedGameObject());
    }

    public override void Show()
    {
        base.Show();
        FlurryPlugin.LogEvent(AnalyticsEvents.ProfileShown);
        frame.FitTo(rootWidget);
        if (statMeter != null)
            statMeter.Show();
        Refresh();
    }

    public int GetExpandState()
    {
        return expandState;
    }

    // 0 collapses to half the height without the details, 1 expands; other values are only kept.
    public void SetExpandState(int state)
    {
        if (state == expandState)
            return;
        expandState = state;
        if (state == 0)
        {
            rootWidget.SetHeight(fullHeight / 2);
            frame.FitTo(rootWidget);
            details.SetActive(false);
        }
        else if (state == 1)
        {
            rootWidget.SetHeight(fullHeight);
            frame.FitTo(rootWidget);
            details.SetActive(true);
        }
    }

    public void Refresh()
    {
        RefreshLevel();
        RefreshStats();
        RefreshName();
    }

    // Empty without a selected character (or its level record, before the game data). A level below 1 is
    // repaired in the character's level record.
    public string FormatLevel()
    {
        CharacterInformation character = CharacterSelection.Current;
        if (character == null || character.levelEntry == null)
            return string.Empty;
        if (character.levelEntry.Level < 1)
        {
            Debug.LogError(BadLevelMessage);
            character.levelEntry.Level = 1;
        }
        return string.Format(CultureInfo.InvariantCulture, LocalizedText.Get(TextId.ProfileLevel),
            character.levelEntry.Level);
    }

    public void RefreshName()
    {
        CharacterInformation character = CharacterSelection.Current;
        if (character != null)
            nameLabel.SetText(character.characterData.DisplayName);
    }

    public void RefreshLevel()
    {
        CharacterInformation character = CharacterSelection.Current;
        if (character == null || character.levelEntry == null)
            return;
        levelLabel.SetText(FormatLevel());
        if (character.levelEntry.Level >= CharacterDatabase.CharacterLevels.Count - 1)
        {
            experienceBar.enabled = false;
            experienceBarFrame.enabled = false;
            maxLevelLabel.enabled = true;
            Transform level = levelLabel.transform;
            Vector3 at = level.localPosition;
            at.x = maxLevelLabel.transform.localPosition.x + maxLevelLabel.GetPrintedSize().x;
            level.localPosition = at;
            experienceBar.SetWidth((int)fullBarWidth);
        }
        else
        {
            experienceBar.enabled = true;
            experienceBarFrame.enabled = true;
            maxLevelLabel.enabled = false;
            experienceBar.SetWidth(BarWidth(character.secondValue, character.levelEntry.Threshold));
        }
    }

    public void RefreshStats()
    {
        CharacterInformation character = CharacterSelection.Current;
        if (character == null || character.levelEntry == null)
            return;
        ratingLabel.SetText(RatingText(character));
        ShowStat(character.characterData.FirstStat, statIcon1, statValue1);
        ShowStat(character.characterData.SecondStat, statIcon2, statValue2);
        if (statMeter != null)
        {
            statMeter.SetFirstBar(StatShare(character.characterData.FirstStat));
            statMeter.SetSecondBar(StatShare(character.characterData.SecondStat));
        }
    }

    static float StatShare(CharacterStat stat)
    {
        return stat != null ? stat.Value / (float)CharacterDatabase.StatScale : 0.0f;
    }

    static void ShowStat(CharacterStat stat, UISpriteWidget icon, UITextWidget value)
    {
        if (stat == null)
            return;
        icon.spriteName = stat.SpriteName;
        value.SetText(string.Format(CultureInfo.InvariantCulture, LocalizedText.Get(TextId.ProfileStatValue), stat.Value));
    }

    static string RatingText(CharacterInformation character)
    {
        return character.GetTotalPower().ToString(CultureInfo.InvariantCulture);
    }

    // The bar's width for that much of the level; a level without a total shows full.
    int BarWidth(float done, int total)
    {
        float part = total > 0 ? done / total : 1.0f;
        return (int)(part * fullBarWidth);
    }

    // Plays the award into the bar; the callback gets each level-up's record and continuation, and (null, null)
    // when the award is played. Without an award it gets (null, null) at once and onLevelStep stays as it was.
    public void PlayExperienceGain(RewardData award, Action<StatsForLevelUpAnimation, Action> callback)
    {
        experienceGain = ExperienceGain.Create(award);
        if (experienceGain == null)
        {
            GameUtils.InvokeIfSet(callback, (StatsForLevelUpAnimation)null, (Action)null);
            return;
        }
        onLevelStep = callback;
        StartExperienceAnimation();
    }

    void StartExperienceAnimation()
    {
        bool levelUp;
        if (experienceGain.HasExperienceToShow(CharacterSelection.Current, out levelUp))
            CoroutineHost.Start(FillBar(levelUp));
        else
            GameUtils.InvokeIfSet(onLevelStep, (StatsForLevelUpAnimation)null, (Action)null);
    }

    // The bar grows over the fill sound's length, in game time, then the level step runs.
    IEnumerator FillBar(bool levelUp)
    {
        int current, add, total;
        experienceGain.GetBarValues(CharacterSelection.Current, out current, out add, out total);
        float t = 0.0f;
        float duration = experienceFillSound != null ? experienceFillSound.length : 0.0f;
        SoundsManager.PlayEffect(experienceFillSound);
        while (t < duration)
        {
            experienceBar.SetWidth(BarWidth(current + add * t / duration, total));
            yield return null;
            t += GameSpeedManager.DeltaTime;
        }
        experienceBar.SetWidth(BarWidth(current + add, total));
        if (levelUp)
            LevelUp();
        else
            StayInLevel();
    }

    void StayInLevel()
    {
        experienceGain.Apply(CharacterSelection.Current);
        Refresh();
        GameUtils.InvokeIfSet(onLevelStep, (StatsForLevelUpAnimation)null, (Action)null);
    }

    void LevelUp()
    {
        StatsForLevelUpAnimation record = new StatsForLevelUpAnimation();
        record.oldRatingText = ratingLabel.text;
        record.levelLabelPosition = levelLabel.transform.position;
        record.captionPosition = levelCaption.transform.position;
        record.ratingPosition = ratingLabel.transform.position;
        record.anchorPosition = levelUpAnchor.transform.position;
        record.namePosition = nameLabel.transform.position;
        record.barFramePosition = experienceBarFrame.transform.position;
        experienceGain.Apply(CharacterSelection.Current);
        levelLabel.SetText(FormatLevel());
        record.newLevelText = levelLabel.text;

        PopInItem effect = GameUtils.FindInChild<PopInItem>(LevelUpEffectChildName, GetCachedGameObject());
        PopInSettings settings = effect != null && effect.settings != null ? effect.settings : new PopInSettings();
        CoroutineHost.Start(PopInItem.Flash(null, LevelUpFlashSeconds, levelUpFlash));
        CoroutineHost.Start(PopInItem.PopIn(() => AfterLevelUp(record), settings,
            new UIWidget[][] { new UIWidget[] { levelLabel } }));
    }

    void AfterLevelUp(StatsForLevelUpAnimation record)
    {
        CharacterInformation character = CharacterSelection.Current;
        record.newRatingText = character != null && character.levelEntry != null ? RatingText(character) : NoRatingText;
        record.refreshPanel = () =>
        {
            RefreshLevel();
            RefreshStats();
        };
        Action next = StartExperienceAnimation;
        if (onLevelStep != null)
            onLevelStep(record, next);
        else
            next();
    }
}
