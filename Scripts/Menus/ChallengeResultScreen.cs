using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Flurry;

// The outcome of a challenge fight against another player: both players with their pictures, names, rank
// titles and characters, the numbers of both sides and the score widget revealing the new score. A first-time
// player, or an opponent side without a third number, gets the short layout of one number a side; otherwise
// the detailed layout pops its six numbers in after the reveal. The winning side's character shows its winner
// icon and effect. Main thread only.
public class ChallengeResultScreen : ShowHideBehaviour
{
    // The screen's prefab among the popups made afresh by name.
    public const string ScreenName = "ChallengeResultScreen";
    public const string ScoreWidgetName = "ChallengeScoreWidget";
    // The popup spawned under spawnRoot while a bonus is pending.
    public const string ExtraItemName = "ChallengeBonusBadge";
    public const string NoFightLog = "ChallengeResultScreen: the challenge has no fight: ";
    public const string ShownEvent = "challenge_result_shown";
    public const string SameCharacterParameter = "same_character";
    public const string LayoutParameter = "layout";
    public const string ShortLayoutValue = "short";
    public const string DetailedLayoutValue = "detailed";
    public const string Yes = "yes";
    public const string No = "no";
    public const int ScoreWidth = 374;
    public const int NormalIcon = 1;
    public const int WinnerIcon = 2;
    public static readonly Vector3 DetailedLayoutPosition = new Vector3(0.0f, -630.0f, 0.0f);
    public static readonly Vector3 ShortLayoutPosition = new Vector3(0.0f, -740.0f, 0.0f);

    public UITextureWidget opponentPicture, playerPicture;
    public UITextWidget opponentNameLabel;
    public UITextWidget versusLabel;
    public UITextWidget opponentRankLabel, playerRankLabel;
    public UITextWidget opponentBonusLabel, playerBonusLabel;
    public AudioClip revealSound;
    public Transform spawnRoot;
    [NonSerialized]
    public Component extraObjectA, extraObjectB;
    [NonSerialized]
    public Action onDone;
    [NonSerialized]
    public ChallengeScoreWidget scoreWidget;
    public GameObject detailGroupA, detailGroupB, shortGroup;
    public Tweener tweener;
    public UITextWidget playerWinsLabel, opponentWinsLabel, playerScoreLabel, opponentScoreLabel, playerThirdLabel,
        opponentThirdLabel;
    public UITextWidget playerShortScoreLabel, opponentShortScoreLabel;
    public UISpriteWidget playerCharacterIcon, opponentCharacterIcon;
    public ParticleSystem playerWinEffect, opponentWinEffect;
    public UITextWidget winsCaptionLabel, scoreCaptionLabel, shortScoreCaptionLabel, thirdCaptionLabel;
    public Transform statsPanel;
    [NonSerialized]
    public CoverFitPanel extraItem;

    public override void Initialize()
    {
        winsCaptionLabel.SetText(LocalizedText.Get(TextId.ResultWinsCaption));
        scoreCaptionLabel.SetText(LocalizedText.Get(TextId.ResultScoreCaption));
        shortScoreCaptionLabel.SetText(LocalizedText.Get(TextId.ResultScoreCaption));
        thirdCaptionLabel.SetText(LocalizedText.Get(TextId.ResultThirdCaption));
        versusLabel.SetText(LocalizedText.Get(TextId.ResultVersus));
        Transform found = spawnRoot.Find(ScoreWidgetName);
        scoreWidget = found != null ? found.GetComponent<ChallengeScoreWidget>() : null;
    }

    // The pending bonus the extra item stands for; none while no reward is pending.
    public static int PendingBonusCount
    {
        get { return ProgressNotices.PendingReward != null ? ProgressNotices.PendingReward.thirdValue : 0; }
    }

    public void Show(Challenge challenge)
    {
        SceneRig.Instance.PopInSettings.running = false;
        base.Show();
        if (challenge == null || challenge.Cinematic == null)
        {
            Debug.LogWarning(NoFightLog + challenge);
            return;
        }
        RoundSide player = challenge.Cinematic.SideA;
        RoundSide opponent = challenge.Cinematic.SideB;
        UserInformation user = UserManager.CurrentUser;
        playerPicture.mainTexture = user != null ? user.GetAvatar() : AbstractSocialManager.Instance.DefaultPicture;
        opponentPicture.mainTexture = challenge.Participant.GetAvatar();

        ShowSide(player, playerCharacterIcon, playerWinEffect, playerBonusLabel);
        ShowSide(opponent, opponentCharacterIcon, opponentWinEffect, opponentBonusLabel);

        bool firstTime = user != null && user.progressLevel == 1;
        bool shortLayout = firstTime || ThirdNumber(opponent) == 0;
        FlurryPlugin.LogEvent(ShownEvent, new Dictionary<string, string>
        {
            { SameCharacterParameter, TypeOf(player) == TypeOf(opponent) ? Yes : No },
            { LayoutParameter, shortLayout ? ShortLayoutValue : DetailedLayoutValue },
        });
        if (shortLayout)
        {
            statsPanel.localPosition = ShortLayoutPosition;
            detailGroupA.SetActive(false);
            detailGroupB.SetActive(false);
            shortGroup.SetActive(true);
            playerShortScoreLabel.SetText(Decimal(Score(player)));
            opponentShortScoreLabel.SetText(Decimal(Score(opponent)));
        }
        else
        {
            statsPanel.localPosition = DetailedLayoutPosition;
            detailGroupA.SetActive(true);
            detailGroupB.SetActive(true);
            shortGroup.SetActive(false);
            playerWinsLabel.SetText(Decimal(WinsCode(player)));
            opponentWinsLabel.SetText(Decimal(WinsCode(opponent)));
            playerScoreLabel.SetText(Decimal(Score(player)));
            opponentScoreLabel.SetText(Decimal(Score(opponent)));
            playerThirdLabel.SetText(Decimal(ThirdNumber(player)));
            opponentThirdLabel.SetText(Decimal(ThirdNumber(opponent)));
            SetDetailLabelsEnabled(false);
        }

        // Names and titles come from the server: printed as they are, markup included.
        opponentNameLabel.encodingEnabled = false;
        opponentNameLabel.SetText(challenge.Participant.GetDisplayName());
        ShowRankTitles(challenge, user);

        SummaryReveal reveal = new SummaryReveal(challenge, this, firstTime);
        tweener.PlayForward(reveal.Start);
    }

    // The wins-code, score, third number and bonus count of a side are its four point counters in order.
    public static int WinsCode(RoundSide side)
    {
        return side != null ? side.TotalPoints : 0;
    }

    public static int Score(RoundSide side)
    {
        return side != null ? side.MovePoints : 0;
    }

    public static int ThirdNumber(RoundSide side)
    {
        return side != null ? side.SuperPoints : 0;
    }

    public static int BonusCount(RoundSide side)
    {
        return side != null ? side.BasePoints : 0;
    }

    static CharacterData DataOf(RoundSide side)
    {
        return side != null && side.Information != null ? side.Information.characterData : null;
    }

    static CharacterType TypeOf(RoundSide side)
    {
        CharacterData data = DataOf(side);
        return data != null ? data.Type : CharacterType.None;
    }

    static string Decimal(int value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    static void ShowSide(RoundSide side, UISpriteWidget icon, ParticleSystem winEffect, UITextWidget bonusLabel)
    {
        // A missing side won nothing.
        bool won = side != null && WinsCode(side) == 0;
        CharacterData data = DataOf(side);
        icon.spriteName = data != null ? data.GetIconName(won ? WinnerIcon : NormalIcon) : string.Empty;
        if (winEffect != null)
            winEffect.enableEmission = won;
        UITools.SnapToPixels(icon.transform);
        int bonus = BonusCount(side);
        bonusLabel.enabled = false;
        bonusLabel.SetText(bonus != 0
            ? string.Format(CultureInfo.InvariantCulture, LocalizedText.Get(TextId.ResultBonusFormat), bonus)
            : string.Empty);
    }

    // Titles need the server's rank brackets; without them both stay empty.
    void ShowRankTitles(Challenge challenge, UserInformation user)
    {
        bool brackets = CharacterDatabase.RankBrackets != null && CharacterDatabase.RankBrackets.Count >= 2;
        string opponentTitle = string.Empty;
        string playerTitle = string.Empty;
        if (brackets)
        {
            opponentTitle = RankTable.GetRankTitle(RankBracket.GetBrackets(challenge.Participant.Value).Value.Cycle);
            if (user != null && user.rank != null)
                playerTitle = RankTable.GetRankTitle(user.rank.GetCurrentRank().Cycle);
        }
        opponentRankLabel.SetText(CharacterTeamPickUI.WithoutMarker(opponentTitle));
        playerRankLabel.SetText(CharacterTeamPickUI.WithoutMarker(playerTitle));
    }

    public void SetDetailLabelsEnabled(bool on)
    {
        playerWinsLabel.enabled = on;
        opponentWinsLabel.enabled = on;
        playerScoreLabel.enabled = on;
        opponentScoreLabel.enabled = on;
        playerThirdLabel.enabled = on;
        opponentThirdLabel.enabled = on;
    }

    // The six groups of the detailed layout's pop-in, in their order.
    public UIWidget[][] PopInGroups()
    {
        return new UIWidget[][]
        {
            new UIWidget[] { playerWinsLabel },
            new UIWidget[] { opponentWinsLabel },
            new UIWidget[] { playerScoreLabel },
            new UIWidget[] { opponentScoreLabel },
            new UIWidget[] { playerBonusLabel, playerThirdLabel },
            new UIWidget[] { opponentBonusLabel, opponentThirdLabel },
        };
    }

    // The extra item's exit first when there is one to play it; then runs at once otherwise.
    public void Leave(Action then)
    {
        if (extraItem != null && extraItem.gameObject.activeInHierarchy)
            extraItem.SetModeAnimated(then);
        else
            GameUtils.InvokeIfSet(then);
    }

    public override void Hide()
    {
        base.Hide();
        if (scoreWidget != null)
            scoreWidget.Hide();
        DestroyObjectOf(extraObjectA);
        DestroyObjectOf(extraObjectB);
        DestroyObjectOf(extraItem);
        extraObjectA = null;
        extraObjectB = null;
        extraItem = null;
        tweener.SnapToStart();
    }

    static void DestroyObjectOf(Component component)
    {
        if (component != null)
            NerraEngine.Object.Destroy(component.gameObject);
    }

    // The extra item over the score widget, sized as it is.
    void SpawnExtraItem()
    {
        DestroyObjectOf(extraItem);
        extraItem = MenuScreen.CreatePopup<CoverFitPanel>(ExtraItemName, spawnRoot.gameObject);
        UIWidget size = scoreWidget.GetComponent<UIWidget>();
        if (size != null)
            extraItem.SetScale(size.localSize.x, size.localSize.y);
        extraItem.Show();
    }

    // The steps after the slide-in: the score reveal, the extra item, the numbers' pop-in and onDone.
    public class SummaryReveal
    {
        public readonly Challenge value;
        public readonly ChallengeResultScreen panel;
        public readonly bool skipReveal;

        public SummaryReveal(Challenge value, ChallengeResultScreen panel, bool skipReveal)
        {
            this.value = value;
            this.panel = panel;
            this.skipReveal = skipReveal;
        }

        public void Start()
        {
            SoundsManager.PlayEffect(panel.revealSound);
            if (panel.scoreWidget != null)
                panel.scoreWidget.ShowChallenge(value, ScoreWidth, Shown);
            else
                Shown();
        }

        public void Shown()
        {
            if (PendingBonusCount > 0 && panel.scoreWidget != null)
                panel.SpawnExtraItem();
            if (skipReveal)
            {
                GameUtils.InvokeIfSet(panel.onDone);
                return;
            }
            CoroutineHost.Start(PopInItem.PopIn(Done, SceneRig.Instance.PopInSettings, panel.PopInGroups()));
        }

        public void Done()
        {
            GameUtils.InvokeIfSet(panel.onDone);
        }
    }
}
