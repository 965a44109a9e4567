using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Plugins.Flurry;

// The team pick before a round: the player and the opponent side by side, one tab per round of the match, the
// two fighters of a finished round (the winner's side marked and tinted, the loser's model in its alternate
// look) or the selected fighter alone for the round being picked, and the icon list that picks it. The models
// stay between Hide and Show; only the two buttons release them. Main thread only.
public class CharacterTeamPickUI : MenuScreen
{
    // The shared parts this screen places under its own objects.
    public const string BackButtonName = "BackButton";
    public const string MenuButtonName = "MenuButton";
    public const string FramePanelName = "FramePanel";
    public const string IconListName = "CharacterIconList";
    public const int FramePanelWidth = 400;
    // Taken out of both rank titles before they show.
    public const string RankMarker = "*";

    [NonSerialized]
    public CaptionButton backButton;
    [NonSerialized]
    public ActionButtonBar menuButton;
    public GameObject framePanelParent;
    public Tweener pickerPanelTweener;
    public Tweener versusPanelTweener;
    public UITextWidget playerNameLabel;
    public UITextWidget opponentNameLabel;
    public UITextWidget playerRankLabel;
    public UITextWidget opponentRankLabel;
    public UITextureWidget playerAvatar;
    public UITextureWidget opponentAvatar;
    public UIWidget playerColorWidget;
    public UIWidget opponentColorWidget;
    public UITextWidget playerWinLabel;
    public UITextWidget opponentWinLabel;
    public ClippedCharacterContent playerCharacter;
    public ClippedCharacterContent opponentCharacter;
    public TabButtons[] tabs;
    [NonSerialized]
    public CharacterIconList characterPicker;
    [NonSerialized]
    public FramePanel framePanel;
    [NonSerialized]
    public TabButtons selectedTab;
    // The pick callback of the last Show, with the match read then.
    [NonSerialized]
    public TeamPickChoice choice;

    static readonly Color White = new Color(1.0f, 1.0f, 1.0f, 1.0f);

    public override void Initialize()
    {
        string win = LocalizedText.Get(TextId.TeamPickWin);
        playerWinLabel.SetText(win);
        opponentWinLabel.SetText(win);
        backButton = GetOrCreatePopup<CaptionButton>(BackButtonName, gameObject);
        menuButton = GetOrCreatePopup<ActionButtonBar>(MenuButtonName, gameObject);
        framePanel = GetOrCreatePopup<FramePanel>(FramePanelName, framePanelParent);
        framePanel.Show();
        for (int i = 0; i < tabs.Length; ++i)
        {
            tabs[i].Initialize(i);
            tabs[i].clicked += OnTabClicked;
        }
        menuButton.Show(OnMenuButton, (int)TextId.TeamPickMenu);
        menuButton.tweener.SnapToStart();
        backButton.Show(OnBackButton, (int)TextId.None);
        backButton.tweener.SnapToStart();
    }

    public override void Show()
    {
        Challenge match = ChallengeManager.CurrentChallenge;
        choice = new TeamPickChoice(match, this);
        FlurryPlugin.LogEvent(AnalyticsEvents.ScreenTeamShown);
        UserInformation user = UserManager.CurrentUser;
        // The back button is shared with the game selection, which takes it and sets its own handler: take it back.
        backButton = GetOrCreatePopup<CaptionButton>(BackButtonName, gameObject);
        backButton.Show(OnBackButton, (int)TextId.None);
        characterPicker = GetOrCreatePopup<CharacterIconList>(IconListName, pickerPanelTweener.gameObject);
        characterPicker.allowAnyPick = false;
        characterPicker.showInfoBubble = true;
        characterPicker.Build(user != null ? user.characters : null, CharacterSelection.Current, false,
            choice.OnCharacterPicked);
        characterPicker.Show();
        framePanel.Setup(match, FramePanelWidth, true, null);
        ShowSides(user, match);
        ShowTabs(match);
        Rect uv = AbstractSocialManager.PictureCropRect;
        if (user != null)
            playerAvatar.mainTexture = user.GetAvatar();
        playerAvatar.uvRect = uv;
        if (match != null)
            opponentAvatar.mainTexture = match.Participant.GetAvatar();
        opponentAvatar.uvRect = uv;
        pickerPanelTweener.PlayForward(null);
        versusPanelTweener.PlayForward(RefreshCharacters);
        backButton.tweener.PlayForward(null);
        menuButton.tweener.PlayForward(null);
        menuButton.SetBadgeCount(0);
    }

    void ShowSides(UserInformation user, Challenge match)
    {
        // Names come from the server or the social network: their markup is printed as typed.
        playerNameLabel.encodingEnabled = false;
        opponentNameLabel.encodingEnabled = false;
        playerNameLabel.SetText(user != null ? user.GetDisplayName() : string.Empty);
        opponentNameLabel.SetText(match != null ? match.Participant.GetDisplayName() : string.Empty);
        // Titles need the server's rank brackets.
        bool brackets = CharacterDatabase.RankBrackets != null && CharacterDatabase.RankBrackets.Count >= 2;
        string playerTitle = string.Empty;
        if (user != null && user.rank != null && brackets)
            playerTitle = RankTable.GetRankTitle(user.rank.GetCurrentRank().Cycle);
        string opponentTitle = string.Empty;
        if (match != null && brackets)
            opponentTitle = RankTable.GetRankTitle(RankBracket.GetBrackets(match.Participant.Value).Value.Cycle);
        playerRankLabel.SetText(WithoutMarker(playerTitle));
        opponentRankLabel.SetText(WithoutMarker(opponentTitle));
    }

    public static string WithoutMarker(string title)
    {
        return title.Replace(RankMarker, string.Empty);
    }

    // Finished rounds first, then the round being picked, then the hidden later ones.
    void ShowTabs(Challenge match)
    {
        int finished = FinishedRounds(match);
        for (int i = 0; i < tabs.Length; ++i)
        {
            TabButtons tab = tabs[i];
            if (i < finished)
            {
                tab.selectedFrameState = 0;
                tab.unselectedFrameState = 2;
                tab.selectedIconState = 3;
                tab.unselectedIconState = 3;
                tab.round = match.Entries[i];
                tab.SetFrameState(2);
                tab.SetIconState(3);
            }
            else if (i == finished)
            {
                tab.selectedFrameState = 1;
                tab.unselectedFrameState = 2;
                tab.selectedIconState = 2;
                tab.unselectedIconState = 1;
                tab.SetFrameState(1);
                tab.round = null;
                if (SelectTab(tab))
                    RefreshColors();
                tab.SetIconState(2);
            }
            else
            {
                tab.round = null;
                tab.SetFrameState(3);
                tab.SetIconState(0);
            }
        }
    }

    public static int FinishedRounds(Challenge match)
    {
        return match != null ? match.Entries.Count : 0;
    }

    public override void Hide()
    {
        selectedTab = null;
        if (characterPicker != null)
            characterPicker.Hide();
        pickerPanelTweener.SnapToStart();
        versusPanelTweener.SnapToStart();
        backButton.tweener.SnapToStart();
        menuButton.tweener.SnapToStart();
    }

    public bool SelectTab(TabButtons tab)
    {
        if (tab == selectedTab)
            return false;
        if (selectedTab != null && selectedTab.frameState != 3)
        {
            selectedTab.SetFrameState(selectedTab.unselectedFrameState);
            selectedTab.SetIconState(selectedTab.unselectedIconState);
        }
        selectedTab = tab;
        tab.SetIconState(tab.selectedIconState);
        tab.SetFrameState(tab.selectedFrameState);
        return true;
    }

    public void OnTabClicked(TabButtons tab)
    {
        if (SelectTab(tab))
        {
            RefreshColors();
            RefreshCharacters();
        }
    }

    // Without a selected tab (every round finished) nothing changes.
    public void RefreshCharacters()
    {
        if (selectedTab == null)
            return;
        ChallengeEntry round = selectedTab.round;
        if (round == null)
        {
            playerWinLabel.gameObject.SetActive(false);
            opponentWinLabel.gameObject.SetActive(false);
            playerCharacter.SetDefeatedLook(false);
            playerCharacter.ShowCharacterInformation(CharacterSelection.Current);
            opponentCharacter.Clear();
            opponentCharacter.SetVisible(false);
            return;
        }
        bool won = round.Flag;
        playerWinLabel.gameObject.SetActive(won);
        opponentWinLabel.gameObject.SetActive(!won);
        CharacterType playerType = (CharacterType)round.FirstValue;
        CharacterInformation owned = UserManager.CurrentUser != null ? UserManager.FindCharacter(playerType) : null;
        if (owned != null)
            playerCharacter.ShowCharacterInformation(owned);
        else
            playerCharacter.ShowCharacter(playerType);
        opponentCharacter.SetVisible(true);
        opponentCharacter.ShowCharacter((CharacterType)round.SecondValue);
        playerCharacter.SetDefeatedLook(!won);
        opponentCharacter.SetDefeatedLook(won);
    }

    public void RefreshColors()
    {
        if (selectedTab == null)
            return;
        ChallengeEntry round = selectedTab.round;
        if (round == null)
        {
            CharacterInformation current = CharacterSelection.Current;
            playerColorWidget.SetColor(current != null ? ColorOf(current.characterData) : White);
            opponentColorWidget.SetColor(White);
            return;
        }
        bool won = round.Flag;
        playerColorWidget.SetColor(won ? ColorOf(DataOf((CharacterType)round.FirstValue)) : White);
        opponentColorWidget.SetColor(won ? White : ColorOf(DataOf((CharacterType)round.SecondValue)));
    }

    static CharacterData DataOf(CharacterType type)
    {
        CharacterData data;
        return CharacterDatabase.Get().TryGetValue(type, out data) ? data : null;
    }

    // The colour of the character's style; white without one.
    public static Color ColorOf(CharacterData data)
    {
        if (data == null || data.Style == null)
            return White;
        Color32 c = data.Style.Color;
        return new Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }

    public void ClearCharacters()
    {
        playerCharacter.Clear();
        opponentCharacter.Clear();
    }

    public void OnBackButton(GameObject clicked)
    {
        ClearCharacters();
        GameFlow.Back();
    }

    public void OnMenuButton(GameObject clicked)
    {
        ClearCharacters();
        GameFlow.Advance();
    }

    // One round tab: its caption, its frame (which takes the clicks) and its status icon.
    [Serializable]
    public class TabButtons
    {
        public const string Separator = " ";
        public const string FrameSprite0 = "tab_frame_done_selected";
        public const string FrameSprite1 = "tab_frame_open";
        public const string FrameSprite2 = "tab_frame_done";
        public const string IconSprite0 = "tab_icon_none";
        public const string IconSprite1 = "tab_icon_open";
        public const string IconSprite2 = "tab_icon_picking";
        public const string IconSprite3 = "tab_icon_done";

        static readonly string[] FrameSprites = { FrameSprite0, FrameSprite1, FrameSprite2 };
        static readonly string[] IconSprites = { IconSprite0, IconSprite1, IconSprite2, IconSprite3 };

        public UITextWidget caption;
        public UISpriteWidget frameSprite;
        public UISpriteWidget iconSprite;
        [field: NonSerialized]
        public event Action<TabButtons> clicked;
        [NonSerialized]
        public ChallengeEntry round;
        [NonSerialized]
        public int selectedIconState;
        [NonSerialized]
        public int unselectedIconState;
        [NonSerialized]
        public int selectedFrameState;
        [NonSerialized]
        public int unselectedFrameState;
        [NonSerialized]
        public int frameState;

        public void Initialize(int index)
        {
            UIInputHooks.FindOrAdd(frameSprite.gameObject).onSignal2 = OnFrameClicked;
            caption.SetText(LocalizedText.Get(TextId.TeamPickRound) + Separator +
                (index + 1).ToString(System.Globalization.CultureInfo.InvariantCulture));
        }

        // 0 to 2 show the frame with their sprite (and caption style 1, 1, 2), 3 hides it; any other value is
        // only stored.
        public void SetFrameState(int state)
        {
            if (state >= 0 && state <= 2)
            {
                frameSprite.gameObject.SetActive(true);
                caption.SetStyleId(state == 2 ? 2 : 1);
                frameSprite.spriteName = FrameSprites[state];
            }
            else if (state == 3)
            {
                frameSprite.gameObject.SetActive(false);
            }
            frameState = state;
        }

        public int GetFrameState()
        {
            return frameState;
        }

        public void SetIconState(int state)
        {
            if (state >= 0 && state < IconSprites.Length)
                iconSprite.spriteName = IconSprites[state];
        }

        public void OnFrameClicked(GameObject clickedObject)
        {
            Action<TabButtons> handlers = clicked;
            if (handlers != null)
                handlers(this);
        }
    }

    // One side's model slot: a clipped container the model stands in, by a placement per character type.
    [Serializable]
    public class ClippedCharacterContent
    {
        public GameObject root;
        public GameObject modelParent;
        public CharacterPositionData[] placements;
        [NonSerialized]
        public Character model;

        static readonly WeightedMove[] IdleMove = { new WeightedMove(1, 100) };
        static readonly GearType[] NoGearLeftOut = new GearType[0];

        public bool IsShowing(CharacterType type)
        {
            return model != null && model.Definition != null && model.Definition.Type == type;
        }

        // The same type again keeps the model and its running move.
        public void ShowCharacter(CharacterType type)
        {
            if (IsShowing(type))
                return;
            Clear();
            CharacterData data = DataOf(type);
            if (data == null)
                return;
            model = Character.Create(data, modelParent.transform, modelParent.layer);
            CharacterPositionData place = placements != null ?
                Array.Find(placements, new CharacterPositionMatch((int)type).Matches) : null;
            if (place != null)
            {
                Transform t = model.transform;
                t.localPosition = place.localPosition;
                t.localRotation = Quaternion.Euler(place.localEulerAngles);
            }
            model.SetAttachmentsActive(false);
            model.SetMoves(IdleMove);
            model.PlayRandomWeightedMove();
        }

        public void ShowCharacterInformation(CharacterInformation info)
        {
            if (info == null || info.characterData == null)
                return;
            CharacterType type = info.characterData.Type;
            ShowCharacter(type);
            if (IsShowing(type))
                model.ShowAllEquippedGear(info, NoGearLeftOut);
        }

        public void Clear()
        {
            if (model == null)
                return;
            model.InvokePendingCallback();
            PoolRegistry.CharacterPool.Despawn(model);
            model = null;
        }

        public void SetVisible(bool visible)
        {
            root.SetActive(visible);
        }

        // The alternate look is the body's highlight copy.
        public void SetDefeatedLook(bool defeated)
        {
            if (model != null)
                model.SetMaterialMode(defeated ? 1 : 0);
        }

        // Where a model of one character type stands in its slot.
        [Serializable]
        public class CharacterPositionData
        {
            public CharacterType characterType;
            public Vector3 localPosition;
            public Vector3 localEulerAngles;
        }
    }
}

// The team pick's pick callback: the match of the Show that made it and the screen.
public class TeamPickChoice
{
    readonly Challenge challenge;
    readonly CharacterTeamPickUI screen;

    public TeamPickChoice(Challenge challenge, CharacterTeamPickUI screen)
    {
        this.challenge = challenge;
        this.screen = screen;
    }

    // An unowned character, or a match without a round left to pick, changes nothing.
    public void OnCharacterPicked(CharacterData picked)
    {
        if (picked == null)
            return;
        int index = CharacterTeamPickUI.FinishedRounds(challenge);
        if (index >= screen.tabs.Length)
            return;
        if (!CharacterSelection.SelectOwnedCharacter(picked.Type))
            return;
        screen.SelectTab(screen.tabs[index]);
        screen.RefreshColors();
        screen.RefreshCharacters();
    }
}

// Finds the placement of one character type.
public class CharacterPositionMatch
{
    readonly int characterId;

    public CharacterPositionMatch(int characterId)
    {
        this.characterId = characterId;
    }

    public bool Matches(CharacterTeamPickUI.ClippedCharacterContent.CharacterPositionData data)
    {
        return data != null && (int)data.characterType == characterId;
    }
}
