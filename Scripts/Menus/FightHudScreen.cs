using System;
using System.Collections;
using NerraEngine;
using Vintar.Common;

// The screen over a running fight: the player's and the opponent's cards, drained by the replay's damage, the
// showdown of the rounds' super moves, and at the super-move pause, while the tutorial asks for it, a tip on
// the selected character's style that holds the fight until it is dismissed. Returning from the background mid-fight opens the pause box. Main thread
// only.
public class FightHudScreen : MenuScreen
{
    public const string SharedElementName = "FightTipFrame";
    public const string PlayerCardName = "PlayerCard";
    public const string TipBubbleName = "FightTipBubble";
    public const string ShowdownName = "MoveShowdown";
    public const string MoveCardName = "MoveCard";
    public const string MoveCardLog = "FightHudScreen: a move card shows";
    // How long a move card stays in after it has played in, in seconds of the engine's time.
    public const float MoveCardSeconds = 1.2f;
    public const string TipLog = "FightHudScreen: a tip shows";
    public const string NoCharacterLog = "FightHudScreen: no character is selected; the tip is left out";
    // The tutorial stage whose players always get the tip.
    public const int TipStage = 2;

    static Action quit;
    static Func<Popup> noPopup;

    public GameObject tipParent;
    public GameObject fightContent;
    public GameObject playerCardParent;
    public GameObject opponentCardParent;
    public GameObject playerMoveParent;
    public GameObject opponentMoveParent;
    [NonSerialized]
    public HealthBar playerCard;
    [NonSerialized]
    public HealthBar opponentCard;
    // Shows the rounds' super moves over the fight.
    [NonSerialized]
    public MoveShowdownOverlay showdown;
    // Each side's move, shown under its card when its fighter shows a move off.
    [NonSerialized]
    public MoveCardPanel playerMoveCard;
    [NonSerialized]
    public MoveCardPanel opponentMoveCard;

    Action<bool> pauseChanged;

    public override void Initialize()
    {
        GetOrCreatePopup<ShowHideItem>(SharedElementName, tipParent);
        opponentCard = CreatePopup<HealthBar>(PlayerCardName, opponentCardParent);
        playerCard = CreatePopup<HealthBar>(PlayerCardName, playerCardParent);
        playerCard.Show();
        opponentCard.Show();
        showdown = CreatePopup<MoveShowdownOverlay>(ShowdownName, fightContent);
        showdown.Show();
        playerMoveCard = CreatePopup<MoveCardPanel>(MoveCardName, playerMoveParent);
        opponentMoveCard = CreatePopup<MoveCardPanel>(MoveCardName, opponentMoveParent);
        playerMoveCard.Hide();
        opponentMoveCard.Hide();
        BattleReplay.LeftShowOff += OnLeftShowOff;
        BattleReplay.RightShowOff += OnRightShowOff;
        pauseChanged = OnPauseChanged;
        BattleReplay.FightStarted += OnFightStarted;
        BattleReplay.FightQuit += QuitHandler;
        BattleReplay.LeftValueChanged += playerCard.Damage;
        BattleReplay.RightValueChanged += opponentCard.Damage;
        BattleReplay.SuperMovePause += OnTipCheckpoint;
    }

    public override void Show()
    {
        fightContent.SetActive(false);
        ServiceObjectStartup.ScreenManager.SetAttached(false);
    }

    public override void Hide()
    {
        GameSpeedManager.PausedChanged -= pauseChanged;
        ServiceObjectStartup.ScreenManager.SetAttached(true);
    }

    public void OnFightStarted()
    {
        // One subscription however many fights start before the next Hide.
        GameSpeedManager.PausedChanged -= pauseChanged;
        GameSpeedManager.PausedChanged += pauseChanged;
        fightContent.SetActive(true);
        playerCard.ShowFighter(true);
        opponentCard.ShowFighter(false);
    }

    public void OnLeftShowOff(CharacterRoundLogic.MoveShowOff show)
    {
        ShowMoveCard(playerMoveCard, BattleReplay.LeftFighter);
    }

    public void OnRightShowOff(CharacterRoundLogic.MoveShowOff show)
    {
        ShowMoveCard(opponentMoveCard, BattleReplay.RightFighter);
    }

    // The fighter's move (its style's prop and name) plays in on the side's card, stays a moment and goes.
    public void ShowMoveCard(MoveCardPanel card, Character fighter)
    {
        CharacterData data = fighter != null ? fighter.GetData() : null;
        if (!gameObject.activeInHierarchy || data == null || data.Style == null)
            return;
        card.ShowMove(new MoveCard(data.Style, data.Style.Name));
        card.tweener.SnapToStart();
        card.PlayIn(null);
        CoroutineHost.Start(PlayMoveCardOut(card, ++card.shownCount));
        Debug.Log(MoveCardLog);
    }

    static IEnumerator PlayMoveCardOut(MoveCardPanel card, int shown)
    {
        yield return new WaitForSeconds(MoveCardSeconds);
        // A later show-off keeps the card in for its own time.
        if (card != null && card.shownCount == shown)
            card.PlayOut(card.Hide);
    }

    // Back from the background: the pause box while the screen is up (it keeps the game paused), else the
    // game's time runs again.
    public void OnPauseChanged(bool paused)
    {
        if (paused)
            return;
        if (gameObject.activeSelf)
            ServiceObjectStartup.ScreenManager.Popups.ShowPause(true);
        else
            GameSpeedManager.SetPaused(false);
    }

    static Action QuitHandler
    {
        get { return quit ?? (quit = OnFightQuit); }
    }

    public static void OnFightQuit()
    {
        FightObjects.ReleaseAll();
        GameFlow.Advance();
    }

    static Func<Popup> NoPopup
    {
        get { return noPopup ?? (noPopup = () => null); }
    }

    public void OnTipCheckpoint(Action proceed)
    {
        UserInformation user = UserManager.CurrentUser;
        bool stage2 = user != null && user.progressLevel == TipStage;
        bool tipDue = ExtendedTutorialManager.ShouldShowTip(ExtendedTutorialManager.Tips.OtherCharacter);
        if (!gameObject.activeInHierarchy || !(stage2 || tipDue))
        {
            proceed();
            return;
        }
        CharacterInformation selected = CharacterSelection.Current;
        CharacterData character = selected != null ? selected.characterData : null;
        if (character == null || character.Style == null)
        {
            // Without a style the tip cannot be written; holding the fight for it would stop it for good.
            Debug.LogWarning(NoCharacterLog);
            proceed();
            return;
        }
        string own = character.Style.Name;
        string next = CharacterTypeCycle.Next(character).Name;
        string previous = CharacterTypeCycle.Previous(character).Name;
        string message;
        if (stage2)
        {
            message = string.Format(LocalizedText.Get(TextId.FightTipStageTwo), own, next, previous);
        }
        else
        {
            message = string.Format(LocalizedText.Get(TextId.FightTipStyles), own, next, previous);
            ExtendedTutorialManager.MarkTipShown(ExtendedTutorialManager.Tips.OtherCharacter);
        }
        MenuScreenManager screens = ServiceObjectStartup.ScreenManager;
        HintPointer pointer = screens.HintPointer;
        pointer.PointAt(screens.FirstHintTarget, NoPopup, 1, true);
        SpeechBubblePopup bubble = CreatePopup<SpeechBubblePopup>(TipBubbleName, tipParent);
        bubble.Show(message, SpeechBubblePopup.Sides.None, true, new TipDismiss(proceed, pointer, bubble).Dismiss, true);
        Debug.Log(TipLog);
    }
}

// The dismiss action of one tip: the fight goes on, the pointer hides and the bubble goes. Once only: a
// second tap before the bubble is gone would let the fight run past its next pause.
public class TipDismiss
{
    public readonly Action proceed;
    public readonly HintPointer pointer;
    public readonly SpeechBubblePopup bubble;
    bool done;

    public TipDismiss(Action proceed, HintPointer pointer, SpeechBubblePopup bubble)
    {
        this.proceed = proceed;
        this.pointer = pointer;
        this.bubble = bubble;
    }

    public void Dismiss(Action hide)
    {
        if (done)
            return;
        done = true;
        proceed();
        pointer.Hide();
        NerraEngine.Object.Destroy(bubble.gameObject);
    }
}
