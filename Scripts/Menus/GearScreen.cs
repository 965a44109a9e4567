using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Plugins.Flurry;

// The gear of the selected fighter in three tabs (head, hands, feet gear), listed by GearItem rows: a row
// tries gear on the model, equips and unequips it, or buys it behind a confirmation (or the coin offer when
// the coins are short). The fourth tab takes no clicks here. Follows the selected fighter while shown, with its
// rating, to which an equipped gear's bonus flies.
public class GearScreen : ShowHideBehaviour
{
    // Names the screen in the purchase event's context parameter.
    public const string PurchaseContext = "gear_screen";
    // How much taller the screen's widget is on a tall screen.
    public const int TallScreenExtra = 120;
    public const float TabRefreshDelay = 0.001f;

    public RecyclingList gearListView;
    public GameObject gearItemTemplate;
    public TabButton[] tabs = new TabButton[4];
    public AudioClip purchaseSound;
    public AudioClip previewSound;
    public Character characterModel;
    // The fighter's rating on the panel, and the bonus that flies to it from the row of gear just equipped.
    public UITextWidget ratingLabel;
    public FlyingValueLabel bonusFlight;
    [NonSerialized]
    public List<GearData>[] gearTypeLists;
    [NonSerialized]
    public GearListAdapter gearListAdapter;
    [NonSerialized]
    public TabButton currentTab;
    [NonSerialized]
    public GearScreenState previewState;
    [NonSerialized]
    public WidgetFrame frame;
    [NonSerialized]
    public UIWidget rootWidget;
    [NonSerialized]
    public bool needsDelayedTabRefresh;

    public override void Initialize()
    {
        frame = GameUtils.FindInChild<WidgetFrame>(WidgetFrame.ChildName, gameObject);
        rootWidget = GetComponent<UIWidget>();
        if (UILayoutMetrics.IsTallScreen)
        {
            rootWidget.SetHeight(rootWidget.height + TallScreenExtra);
            needsDelayedTabRefresh = true;
        }
        tabs[0].GetLabel().SetText(LocalizedText.Get(TextId.GearTabHead));
        tabs[1].GetLabel().SetText(LocalizedText.Get(TextId.GearTabHands));
        tabs[2].GetLabel().SetText(LocalizedText.Get(TextId.GearTabFeet));
        previewState = new GearScreenState(gearListView);
        gearTypeLists = new[] { new List<GearData>(), new List<GearData>(), new List<GearData>() };
        gearListAdapter = new GearListAdapter(new List<GearData>(), gearItemTemplate, previewState, OnGearButton);
        gearListView.SetSource(gearListAdapter);
        for (int i = 0; i < 3; ++i)
            tabs[i].AddClickHandler(OnTabClicked);
    }

    public override void Show()
    {
        base.Show();
        FlurryPlugin.StartTimedEvent(AnalyticsEvents.GearScreenShown);
        previewState.selectedGear = null;
        ResetTabs();
        if (frame != null)
            frame.FitTo(rootWidget);
        CharacterSelection.CurrentChanged += OnSelectedCharacterChanged;
        OnSelectedCharacterChanged(CharacterSelection.Current);
        if (needsDelayedTabRefresh)
            GameUtils.InvokeAfterDelay(this, TabRefreshDelay, SelectFirstTab);
    }

    public override void Hide()
    {
        base.Hide();
        FlurryPlugin.EndTimedEvent(AnalyticsEvents.GearScreenShown);
        previewState.selectedGear = null;
        CharacterSelection.CurrentChanged -= OnSelectedCharacterChanged;
    }

    public void SetCharacterModel(Character model)
    {
        characterModel = model;
    }

    void ResetTabs()
    {
        if (currentTab == null)
            currentTab = tabs[0];
        foreach (TabButton tab in tabs)
            tab.SetSelected(false);
        currentTab.SetSelected(true);
    }

    public void OnSelectedCharacterChanged(CharacterInformation info)
    {
        previewState.character = info;
        previewState.selectedGear = null;
        foreach (List<GearData> list in gearTypeLists)
            list.Clear();
        if (info != null && info.characterData != null && info.characterData.Gears != null)
        {
            foreach (GearData gear in info.characterData.Gears)
            {
                int type = gear.Offer != null ? (int)gear.Offer.Slot : -1;
                if (type >= 0 && type <= 2)
                    gearTypeLists[type].Add(gear);
            }
        }
        if (gearListAdapter != null)
            ShowList(ListOfTab(currentTab));
        ShowRating();
    }

    void ShowRating()
    {
        CharacterInformation character = CharacterSelection.Current;
        if (ratingLabel != null && character != null)
            ratingLabel.SetText(character.GetTotalPower().ToString(CultureInfo.InvariantCulture));
    }

    // The equipped gear's bonus flies from its row to the rating, which then shows the new rating.
    void FlyBonus(Gear gear)
    {
        if (bonusFlight == null || ratingLabel == null)
        {
            ShowRating();
            return;
        }
        List<Container> rows = gearListView.VisibleSlots();
        if (rows != null)
        {
            foreach (Container row in rows)
            {
                GearItem item = row.View as GearItem;
                if (item != null && item.gear == gear)
                {
                    bonusFlight.Play(item.bonusLabel.transform, ratingLabel, ratingLabel, gear.Data.Offer.Bonus, 0,
                        ShowRating);
                    return;
                }
            }
        }
        ShowRating();
    }

    List<GearData> ListOfTab(TabButton tab)
    {
        if (tab == tabs[0])
            return gearTypeLists[0];
        if (tab == tabs[1])
            return gearTypeLists[1];
        return gearTypeLists[2];
    }

    void ShowList(List<GearData> list)
    {
        gearListAdapter.Clear();
        gearListAdapter.AddRange(list);
        gearListAdapter.NotifyChanged();
    }

    void SelectTab(TabButton tab, List<GearData> list)
    {
        if (currentTab != null)
            currentTab.SetSelected(false);
        tab.SetSelected(true);
        currentTab = tab;
        ShowList(list);
    }

    public void OnTabClicked(GameObject button)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (button == tabs[i].GetButtonObject())
            {
                SelectTab(tabs[i], gearTypeLists[i]);
                break;
            }
        }
        if (previewState.selectedGear != null)
        {
            previewState.selectedGear = null;
            ShowEquipped(new GearType[0]);
        }
        CharacterInformation character = CharacterSelection.Current;
        if (character == null)
            return;
        if (!IsOwned(character.GetGearSlot0()))
            character.SetGearSlot0(null);
        if (!IsOwned(character.GetGearSlot1()))
            character.SetGearSlot1(null);
        if (!IsOwned(character.GetGearSlot2()))
            character.SetGearSlot2(null);
        if (!IsOwned(character.GetGearSlot3()))
            character.SetGearSlot3(null);
    }

    // Owned gear is kept on the selected fighter's record.
    public static bool IsOwned(Gear gear)
    {
        if (gear == null)
            return false;
        CharacterInformation character = CharacterSelection.Current;
        if (UserManager.CurrentUser == null || character == null || character.ownedGear == null)
            return false;
        if (gear.Id == 0)
            return false;
        foreach (Gear owned in character.ownedGear)
        {
            if (owned != null && owned.Id == gear.Id)
                return true;
        }
        return false;
    }

    void SelectFirstTab()
    {
        OnTabClicked(tabs[0].GetButtonObject());
    }

    public void OnGearButton(Gear gear, GearItem.ButtonType kind)
    {
        switch (kind)
        {
        case GearItem.ButtonType.Select:
            previewState.selectedGear = gear;
            if (characterModel != null)
                characterModel.ShowEquippedGear(gear, true);
            SoundsManager.PlayEffect(previewSound);
            RestoreScroll();
            break;
        case GearItem.ButtonType.Selected:
            previewState.selectedGear = null;
            ShowEquipped(new GearType[0]);
            SoundsManager.PlayEffect(previewSound);
            RestoreScroll();
            break;
        case GearItem.ButtonType.Equip:
            SoundsManager.PlayEffect(previewSound);
            UISounds.PlayButtonSound();
            previewState.selectedGear = null;
            CharacterSelection.EquipGear(gear);
            ShowEquipped(new[] { TypeOf(gear) });
            RestoreScroll();
            FlyBonus(gear);
            break;
        case GearItem.ButtonType.Equipped:
            UISounds.PlayButtonSound();
            previewState.selectedGear = null;
            CharacterSelection.UnequipGear((int)TypeOf(gear));
            ShowEquipped(new[] { TypeOf(gear) });
            RestoreScroll();
            ShowRating();
            break;
        case GearItem.ButtonType.Buy:
            new GearBuying(this, gear).Start();
            break;
        }
    }

    static GearType TypeOf(Gear gear)
    {
        return gear.Data.Offer.Slot;
    }

    void ShowEquipped(GearType[] changed)
    {
        if (characterModel != null)
            characterModel.ShowAllEquippedGear(CharacterSelection.Current, changed);
    }

    public void ShowGearChange(CharacterInformation info, GearType type)
    {
        if (characterModel != null)
            characterModel.ShowAllEquippedGear(info, new[] { type });
        RestoreScroll();
    }

    // Lays the list out again from its first visible row, where that row stands now: the row's place along
    // the list less how far the list has been scrolled.
    void RestoreScroll()
    {
        Container first = gearListView.GetFirstEntry();
        if (first == null)
            return;
        gearListView.ScrollToOffset(first.DataIndex, first.StartY - gearListView.transform.localPosition.y);
    }

    // One purchase of one gear from its row: confirmation or coin offer, the request, its answer and retries.
    sealed class GearBuying
    {
        readonly GearScreen screen;
        readonly Gear gear;

        public GearBuying(GearScreen screen, Gear gear)
        {
            this.screen = screen;
            this.gear = gear;
        }

        static PopupManager Popups
        {
            get { return ServiceObjectStartup.ScreenManager.Popups; }
        }

        public void Start()
        {
            int remaining;
            int price = gear.Data.Offer.Price;
            if (!UserManager.CanAfford(price, out remaining))
            {
                Popups.ShowGearOffer(gear.Data.Name, remaining, Send, null, gear);
                return;
            }
            Popups.ShowChoice(gear.Data.Name, LocalizedText.Get(TextId.GearBuyTitle),
                price.ToString(CultureInfo.InvariantCulture), LocalizedText.Get(TextId.GearBuyCancel), Confirmed,
                CloseChoice);
        }

        static void CloseChoice(Action close)
        {
            GameUtils.InvokeIfSet(close);
        }

        void Send()
        {
            CharacterSelection.BuyGear(gear, CharacterSelection.Current, OnAnswer);
        }

        void Confirmed(Action close)
        {
            Popups.ShowBlocker(true, true, true, null);
            CharacterSelection.BuyGear(gear, CharacterSelection.Current, (result, bought, character) =>
            {
                Popups.ShowBlocker(false, true, true, null);
                GameUtils.InvokeIfSet(close);
                OnAnswer(result, bought, character);
            });
        }

        void OnAnswer(DownloadResult result, Gear bought, CharacterInformation character)
        {
            Dictionary<string, string> parameters = new Dictionary<string, string>
            {
                { Gear.AnalyticsKey, gear.AnalyticsValue() },
                { AnalyticsEvents.Offer.ResultKey, result.ToString() },
                { AnalyticsEvents.Offer.ContextKey, PurchaseContext },
            };
            FlurryPlugin.LogEvent(AnalyticsEvents.GearBought, parameters);
            DownloadResultHandler.Dispatch(result, () => Succeeded(character), () => Popups.ShowServerError(result, Resend),
                null, false);
        }

        void Succeeded(CharacterInformation character)
        {
            GearType type = TypeOf(gear);
            if (type != GearType.Outfit && VolumeSettings.SoundVolume > 0.0f)
                SoundsManager.PlayEffect(screen.purchaseSound);
            screen.previewState.character = character;
            screen.ShowGearChange(character, type);
            screen.ShowRating();
        }

        // The error popup stays until the repeated request is answered.
        void Resend(Action close)
        {
            CharacterSelection.BuyGear(gear, CharacterSelection.Current, (result, bought, character) =>
            {
                GameUtils.InvokeIfSet(close);
                OnAnswer(result, bought, character);
            });
        }
    }
}
