using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Flurry;

// One tab of the hub: its button, label and background, and the panel it shows.
[Serializable]
public class HubTab
{
    public GameObject button;
    public UITextWidget label;
    public UISpriteWidget background;
    [NonSerialized]
    public IShowHide panel;
}

// The main menu's hub: three tabs over the journey, the missions and a third panel that slide in together,
// the coin offer screen that slides in on its own, the player's rank badge and progress, a dimmer behind
// whatever is open, and the presentations that follow a round (a rank gain, then the missions that changed).
// Main thread only.
public class MenuHubPanel : ShowHideItem
{
    public const string OfferTriggerName = "OfferTrigger";
    public const string ThirdPanelName = "ThirdPanel";
    public const string MissionsName = "Missions";
    public const string JourneyName = "Journey";
    public const string OfferScreenName = "ShopOfferScreen";
    public const int OfferScreenCategory = 3;
    public const string GainItemName = "RankGainItem";
    public const string MissionsTabEvent = "hub_missions_tab";
    public const string ThirdTabEvent = "hub_third_tab";
    public const string MissionParameter = "mission";
    public const string ContextValue = "mission_panel";
    public const float DimmerAlpha = 0.6f;
    public const int FrameStep = 15;
    public const float GainEndSoundDelay = 0.5f;
    public const float MissionUpdateDelay = 1.0f;
    public const string CoinSprite = "coin";
    public const string LogPrefix = "MenuHubPanel: ";

    public ShowHideBehaviour offerTrigger;
    public string selectedTabSprite = string.Empty;
    public string normalTabSprite = string.Empty;
    public Tweener mainTween;
    public GameObject panelButton;
    public UIWidget gainArea;
    public UIWidget nameFrame;
    public HubTab journeyTab = new HubTab();
    public HubTab missionsTab = new HubTab();
    public HubTab thirdTab = new HubTab();
    public Tweener attentionTween;
    public ShowHideBehaviour thirdPanel;
    public MissionsProgress missions;
    public JourneyScreen journey;
    public GameObject panelsRoot;
    public GameObject offerRoot;
    public GameObject offerScreenRoot;
    public Tweener barTween;
    public GameObject dimmer;
    public UIWidget dimmerWidget;
    public Tweener offerTween;
    public ShopOfferScreen offerScreen;
    public RankProgressPanel rankProgress;
    public RankBadge rankBadge;
    public Collider inputBlocker;
    public AudioClip gainSound;
    public AudioClip gainEndSound;
    [NonSerialized]
    public HubTab currentTab;
    [NonSerialized]
    public List<Tweener> panelTweens = new List<Tweener>();
    public int selectedStyle;
    public int normalStyle;
    public int baseFrameWidth;
    public int busy;

    event Action<Tweener.InternalState> panelStateChanged;
    // The menu button has closed the hub's panels back to the screen under it.
    public event Action ClosedByButton;
    ResourcePool<ShopOfferScreen> offerPool;

    public int Busy
    {
        get { return busy; }
        set { busy = value; }
    }

    public void AddPanelStateChanged(Action<Tweener.InternalState> handler)
    {
        panelStateChanged += handler;
    }

    public void RemovePanelStateChanged(Action<Tweener.InternalState> handler)
    {
        panelStateChanged -= handler;
    }

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.Popups : null; }
    }

    static bool At(Tweener tween, Tweener.InternalState state)
    {
        return tween != null && tween.GetState() == state;
    }

    static bool Resting(Tweener tween)
    {
        return tween == null || At(tween, Tweener.InternalState.AtStart) || At(tween, Tweener.InternalState.AtEnd);
    }

    public override void Initialize()
    {
        SetLabel(journeyTab, TextId.HubJourneyTab);
        SetLabel(missionsTab, TextId.HubMissionsTab);
        SetLabel(thirdTab, TextId.HubThirdTab);
        if (nameFrame != null)
            baseFrameWidth = nameFrame.width;
        if (dimmer != null)
        {
            dimmerWidget = dimmer.GetComponent<UIWidget>();
            if (dimmerWidget != null)
                dimmerWidget.color = new Color(0, 0, 0, 0);
        }

        if (panelsRoot != null)
        {
            journey = GameUtils.FindInChild<JourneyScreen>(JourneyName, panelsRoot);
            missions = GameUtils.FindInChild<MissionsProgress>(MissionsName, panelsRoot);
            thirdPanel = GameUtils.FindInChild<ShowHideBehaviour>(ThirdPanelName, panelsRoot);
        }
        journeyTab.panel = journey;
        missionsTab.panel = missions;
        thirdTab.panel = thirdPanel;
        // The pages are the hub's own: made with it, set up once with it.
        foreach (IShowHide page in new IShowHide[] { journey, missions, thirdPanel })
        {
            if ((page as Component) != null)
                page.Initialize();
        }
        // So is a rank gain's item saved under the gain area: it is sized before it is first shown.
        CoverFitPanel gainItem = gainArea != null ? GameUtils.FindInChild<CoverFitPanel>(GainItemName, gainArea.gameObject) : null;
        if (gainItem != null)
            gainItem.Initialize();
        if (missions != null)
            missions.onMissionTapped += OnMissionAction;

        foreach (HubTab tab in new[] { journeyTab, missionsTab, thirdTab })
        {
            if (tab.button != null)
                UIInputHooks.FindOrAdd(tab.button).onSignal2 += OnTabClicked;
        }
        if (missionsTab.button != null)
            UIInputHooks.FindOrAdd(missionsTab.button).onSignal2 += b => FlurryPlugin.LogEvent(MissionsTabEvent);
        if (thirdTab.button != null)
            UIInputHooks.FindOrAdd(thirdTab.button).onSignal2 += b => FlurryPlugin.LogEvent(ThirdTabEvent);
        if (panelButton != null)
            UIInputHooks.FindOrAdd(panelButton).onSignal2 += b => OnPanelButton();
        if (dimmer != null)
            UIInputHooks.FindOrAdd(dimmer).onSignal2 += b => OnDimmerClicked();

        if (offerRoot != null)
            offerTrigger = GameUtils.FindInChild<ShowHideBehaviour>(OfferTriggerName, offerRoot);
        if (offerTrigger != null)
            UIInputHooks.FindOrAdd(offerTrigger.gameObject).onSignal2 += OnOfferRequested;

        if (mainTween != null)
        {
            mainTween.stateChanged += s => GameUtils.InvokeIfSet(panelStateChanged, s);
            mainTween.progressChanged += OnPanelTweenProgress;
        }
        if (offerTween != null)
            offerTween.progressChanged += OnPanelTweenProgress;
        panelTweens = new List<Tweener> { mainTween, offerTween };
        // Off until a presentation needs it: a hub not shown yet takes no touches from the screen it is on.
        if (inputBlocker != null)
            inputBlocker.enabled = false;
    }

    static void SetLabel(HubTab tab, TextId id)
    {
        if (tab.label != null)
            tab.label.SetText(LocalizedText.Get(id));
    }

    public override void Show()
    {
        base.Show();
        UserInformation user = UserManager.CurrentUser;
        if (nameFrame != null)
        {
            string title = user != null && user.rank != null ? RankTable.GetRankTitle(user.rank.GetCurrentRank().Cycle) : string.Empty;
            int n = Mathf.Clamp(title.Length, 1, int.MaxValue);
            nameFrame.SetWidth(baseFrameWidth + (n - 2) * FrameStep);
        }
        ResetTabs();
        if (offerTrigger != null)
            offerTrigger.Show();
        if (rankProgress != null)
            rankProgress.Show();
        if (rankBadge != null)
            rankBadge.Show();
        if (inputBlocker != null)
            inputBlocker.enabled = false;
        // The button bar slides in (its tween's state becomes 2, playing forward) each time the hub shows.
        if (barTween != null)
            barTween.PlayForward(null);
        if (attentionTween != null)
        {
            if (user == null || user.progressLevel < 3)
                attentionTween.SnapToStart();
            else
                attentionTween.SnapToEnd();
        }
    }

    public override void Hide()
    {
        base.Hide();
        if (offerTrigger != null)
            offerTrigger.Hide();
        if (rankProgress != null)
            rankProgress.Hide();
        if (rankBadge != null)
            rankBadge.Hide();
    }

    public void SetRankBadgeHighlight(bool on)
    {
        if (rankBadge != null)
            rankBadge.SetHighlight(on);
    }

    // The dimmer darkens to 60 % as a panel opens.
    public void OnPanelTweenProgress(Tweener.InternalState state, float value)
    {
        if (dimmerWidget != null)
            dimmerWidget.color = new Color(0, 0, 0, value * DimmerAlpha);
    }

    public void ResetTabs()
    {
        if (currentTab != null)
            SetTabSelected(currentTab, false);
        currentTab = journeyTab;
        SetTabSelected(journeyTab, true);
        if (missions != null)
            missions.Hide();
        if (thirdPanel != null)
            thirdPanel.Hide();
        if (journey != null)
            journey.Hide();
        if (mainTween != null)
            mainTween.SnapToStart();
        if (dimmer != null)
            dimmer.SetActive(false);
    }

    public void SetTabSelected(HubTab tab, bool selected)
    {
        if (tab.background != null)
            tab.background.spriteName = selected ? selectedTabSprite : normalTabSprite;
        if (tab.label != null)
            GameUtils.ApplyLabelStyle(tab.label, selected ? selectedStyle : normalStyle);
    }

    public void SelectTab(HubTab tab)
    {
        if (currentTab != null && currentTab != tab)
            SetTabSelected(currentTab, false);
        currentTab = tab;
        SetTabSelected(tab, true);
    }

    HubTab TabOf(GameObject button)
    {
        foreach (HubTab tab in new[] { journeyTab, missionsTab, thirdTab })
        {
            if (tab.button == button)
                return tab;
        }
        return null;
    }

    public void OnTabClicked(GameObject button)
    {
        UISounds.PlayButtonSound();
        HubTab tab = TabOf(button);
        if (tab == null || tab == currentTab)
            return;
        if (currentTab != null)
        {
            SetTabSelected(currentTab, false);
            if (currentTab.panel != null)
                currentTab.panel.Hide();
        }
        if (tab == missionsTab && missions != null)
        {
            missions.SetMissions(ActiveMissions.Missions, 1);
            missions.SetButtonsHidden(false);
        }
        else if (tab == journeyTab && journey != null)
            ShowJourney();
        else if (tab == thirdTab && thirdPanel != null)
            thirdPanel.Show();
        currentTab = tab;
        SetTabSelected(tab, true);
    }

    void ShowJourney()
    {
        RankData rank = UserManager.CurrentUser != null ? UserManager.CurrentUser.rank : null;
        if (journey != null && rank != null)
            journey.ShowJourney(rank.PendingSteps, rank.GetStepNumber(), null, JourneyRoadAdapter.TapFirst);
    }

    void ReleaseSceneCamera()
    {
        if (journey != null)
            journey.DisableSceneCamera();
    }

    public void OpenPanels(Action onDone)
    {
        if (At(mainTween, Tweener.InternalState.AtStart))
            TogglePanels(onDone);
    }

    public void ClosePanels(Action onDone)
    {
        if (At(mainTween, Tweener.InternalState.AtEnd))
            TogglePanels(onDone);
    }

    public void TogglePanels(Action onDone)
    {
        ReleaseSceneCamera();
        if (At(mainTween, Tweener.InternalState.AtStart) && Resting(offerTween))
        {
            ClosePanelsThen(() =>
            {
                ResetTabs();
                if (offerScreen != null)
                    offerScreen.Hide();
                if (dimmer != null)
                    dimmer.SetActive(true);
                mainTween.PlayForward(onDone);
            });
        }
        else if (At(mainTween, Tweener.InternalState.AtEnd))
        {
            ClosePanelsThen(() =>
            {
                ResetTabs();
                if (dimmer != null)
                    dimmer.SetActive(false);
                GameUtils.InvokeIfSet(onDone);
            });
        }
    }

    // The first open or opening panel tween closes, then onDone; with none open onDone runs at once.
    public void ClosePanelsThen(Action onDone)
    {
        foreach (Tweener tween in panelTweens)
        {
            if (At(tween, Tweener.InternalState.AtEnd) || At(tween, Tweener.InternalState.PlayingForward))
            {
                tween.PlayBackward(onDone);
                return;
            }
        }
        GameUtils.InvokeIfSet(onDone);
    }

    public void OnPanelButton()
    {
        if (barTween != null)
            barTween.SnapToEnd();
        TogglePanels(() =>
        {
            if (At(mainTween, Tweener.InternalState.AtStart))
            {
                if (journey != null)
                    journey.Hide();
                GameUtils.InvokeIfSet(ClosedByButton);
            }
            else if (At(mainTween, Tweener.InternalState.AtEnd))
                GameUtils.InvokeAfterDelay(this, 0, ShowJourney);
        });
    }

    public void OnDimmerClicked()
    {
        if (At(mainTween, Tweener.InternalState.AtEnd))
            TogglePanels(null);
        else if (At(offerTween, Tweener.InternalState.AtEnd))
            ToggleOffer();
    }

    public void OnOfferRequested(GameObject trigger)
    {
        if (offerScreen == null && offerScreenRoot != null)
        {
            if (offerPool == null)
                offerPool = new ResourcePool<ShopOfferScreen>(offerScreenRoot, new PoolObject[0], OfferScreenCategory, 1);
            offerScreen = offerPool.Spawn(OfferScreenName, offerScreenRoot);
            offerScreen.Initialize();
            offerScreen.Hide();
            offerScreen.AddClosedHandler(() =>
            {
                if (offerTween != null)
                    offerTween.SnapToStart();
            });
        }
        ToggleOffer();
    }

    public void ToggleOffer()
    {
        if (offerTween == null)
            return;
        if (At(offerTween, Tweener.InternalState.AtStart) && Resting(mainTween))
        {
            if (currentTab == journeyTab)
                ReleaseSceneCamera();
            ClosePanelsThen(() =>
            {
                offerTween.PlayForward(null);
                if (offerScreen != null)
                    offerScreen.Show();
            });
            if (dimmer != null)
                dimmer.SetActive(true);
        }
        else if (At(offerTween, Tweener.InternalState.AtEnd))
        {
            offerTween.PlayBackward(() =>
            {
                if (dimmer != null)
                    dimmer.SetActive(false);
                if (offerScreen != null)
                    offerScreen.Hide();
            });
        }
    }

    public void ShowRankGain(Action onDone, bool snapAttention)
    {
        Show();
        if (snapAttention && attentionTween != null)
        {
            attentionTween.SnapToStart();
            attentionTween.PlayForward(null);
        }
        RankData rank = UserManager.CurrentUser != null ? UserManager.CurrentUser.rank : null;
        if (rank == null || rank.PendingGain < 1)
        {
            busy = 0;
            ShowMissionUpdate(onDone, 1);
            return;
        }
        busy = 1;
        // The steps stay pending until the journey's claims take them.
        int steps = rank.PendingGain;
        rank.PendingGain = 0;
        if (inputBlocker != null)
            inputBlocker.enabled = true;
        CoverFitPanel item = gainArea != null ? GameUtils.FindInChild<CoverFitPanel>(GainItemName, gainArea.gameObject) : null;
        int amount = steps * rank.GetPointsPerStep();
        if (item == null)
        {
            AnimateGain(amount, onDone);
            return;
        }
        item.SetScale(gainArea.width, gainArea.height);
        item.Show();
        item.SetMode(1);
        GameUtils.InvokeAfterDelay(this, GainEndSoundDelay, () => SoundsManager.PlayEffect(gainEndSound));
        item.SetModeAnimated(() =>
        {
            SoundsManager.PlayEffect(gainSound);
            Destroy(item.gameObject);
            AnimateGain(amount, onDone);
        });
    }

    // The points of the gain are in the record already: once the bar has shown them the hub presents what follows.
    void AnimateGain(int amount, Action onDone)
    {
        if (rankProgress == null)
        {
            AfterGain(false, onDone);
            return;
        }
        rankProgress.AnimateGain(amount, (consumed, stepDone) => AfterGain(stepDone, onDone));
    }

    void AfterGain(bool stepDone, Action onDone)
    {
        RankData rank = UserManager.CurrentUser != null ? UserManager.CurrentUser.rank : null;
        if (!stepDone)
        {
            if (rankProgress != null)
                rankProgress.Refresh(rank);
            GameUtils.InvokeAfterDelay(this, MissionUpdateDelay, () => ShowMissionUpdate(onDone, 1));
            return;
        }
        if (rankProgress != null)
            rankProgress.RefreshAnimated(rank);
        SelectTab(journeyTab);
        if (barTween != null)
            barTween.SnapToStart();
        // The presentation ends once the journey shows the new step: input and the caller's turn come back.
        Action opened = () => GameUtils.InvokeAfterDelay(this, 0, () =>
        {
            ShowJourney();
            busy = 0;
            if (inputBlocker != null)
                inputBlocker.enabled = false;
            GameUtils.InvokeIfSet(onDone);
        });
        if (At(mainTween, Tweener.InternalState.AtStart))
            OpenPanels(opened);
        else
            opened();
    }

    public void ShowMissionUpdate(Action onDone, int mode)
    {
        MissionChanges update = ProgressNotices.TakeMissionChanges();
        if (update == null)
        {
            busy = 0;
            if (inputBlocker != null)
                inputBlocker.enabled = false;
            if (mode == 1)
            {
                if (At(mainTween, Tweener.InternalState.AtEnd))
                    ClosePanels(onDone);
                else
                    GameUtils.InvokeIfSet(onDone);
            }
            else
            {
                if (barTween != null)
                    barTween.PlayForward(null);
                GameUtils.InvokeIfSet(onDone);
            }
            return;
        }
        busy = 1;
        if (attentionTween != null && !At(attentionTween, Tweener.InternalState.AtEnd))
            attentionTween.PlayForward(null);
        if (inputBlocker != null)
            inputBlocker.enabled = true;
        SelectTab(missionsTab);
        if (journey != null)
            journey.Hide();
        if (missions != null)
        {
            missions.SetButtonsEnabled(false);
            missions.SetMissions(update.Known, mode);
            missions.SetButtonsHidden(mode == 1);
        }
        Action present = () => GameUtils.InvokeAfterDelay(this, MissionUpdateDelay, () => PresentMissions(update, onDone, mode));
        if (At(mainTween, Tweener.InternalState.AtEnd))
        {
            if (barTween != null)
            {
                if (mode == 0)
                    barTween.PlayBackward(null);
                else if (mode == 1)
                    barTween.SnapToStart();
            }
            present();
        }
        else
        {
            if (barTween != null)
                barTween.SnapToStart();
            if (dimmer != null)
                dimmer.SetActive(true);
            if (mainTween != null)
                mainTween.PlayForward(present);
            else
                present();
        }
    }

    // Each finished mission hides its rewards and slides its replacement in; the last one ends the update.
    void PresentMissions(MissionChanges update, Action onDone, int mode)
    {
        if (missions == null || !missions.gameObject.activeInHierarchy)
        {
            EndMissionUpdate(onDone, mode);
            return;
        }
        // A replacement takes the row of the known mission of its difficulty; nothing else names its row.
        foreach (ActiveMission replacement in update.Replacements)
        {
            int row = update.Known.FindIndex(known => known.difficulty == replacement.difficulty);
            if (replacement.slot == 0 && row >= 0)
                replacement.slot = row + 1;
        }
        missions.AnimateCompleted(new List<ActiveMission>(update.Replacements), (data, continueWith, next) =>
        {
            if (data == null)
            {
                EndMissionUpdate(onDone, mode);
                return;
            }
            ShowMissionReward(data, continueWith, next);
        });
    }

    // A finished mission's reward (our choice of opener for the reward popup): the popup pops its parts in
    // group after group, and its button counts the amount into the balance; then the row's rewards fade and
    // its replacement slides in. A reward of nothing, or no popups, goes straight on.
    void ShowMissionReward(MissionsProgress.MissionsDataForAnimation data, Action<Action> continueWith, Action next)
    {
        PopupManager popups = Popups;
        if (popups == null || data.rewardAmount <= 0)
        {
            GameUtils.InvokeIfSet(data.hideRewards);
            GameUtils.InvokeIfSet(continueWith, next);
            return;
        }
        Debug.Log(MissionRewardText + data.rewardAmount);
        RewardCountPopup popup = popups.ShowRewardCount(LocalizedText.Get(TextId.MissionRewardMessage), data.rewardAmount,
            LocalizedText.Get(TextId.MissionRewardCollect), close =>
            {
                Debug.Log(MissionRewardCollectedText);
                GameUtils.InvokeIfSet(close);
                GameUtils.InvokeIfSet(data.hideRewards);
                GameUtils.InvokeIfSet(continueWith, next);
            });
        // Each group waits unseen for its turn. The reveal runs on the shared host: the popup's tweener
        // re-enables the popup's object at the end of its fade, which would stop it there.
        GroupPopIn reveal = popup.GetComponent<GroupPopIn>();
        if (reveal == null)
            return;
        UIWidget[][] groups = RewardGroups(popup);
        foreach (UIWidget[] group in groups)
            foreach (UIWidget widget in group)
                widget.enabled = false;
        CoroutineHost.Start(reveal.PopIn(groups, null));
    }

    public const string MissionRewardText = "MenuHubPanel: a finished mission rewards ";
    public const string MissionRewardCollectedText = "MenuHubPanel: the mission's reward is collected";

    // The coin with the amount, then the message, then the button.
    static UIWidget[][] RewardGroups(RewardCountPopup popup)
    {
        UIWidget coin = popup.coinIcon != null ? popup.coinIcon.GetComponent<UIWidget>() : null;
        UIWidget button = popup.button != null ? popup.button.GetComponent<UIWidget>() : null;
        UIWidget[][] groups =
        {
            Present(coin, popup.textLabel),
            Present(popup.messageLabel),
            Present(button, popup.buttonLabel),
        };
        return groups;
    }

    static UIWidget[] Present(params UIWidget[] widgets)
    {
        return Array.FindAll(widgets, widget => widget != null);
    }

    void EndMissionUpdate(Action onDone, int mode)
    {
        busy = 0;
        if (inputBlocker != null)
            inputBlocker.enabled = false;
        if (missions != null)
        {
            missions.SetButtonsEnabled(true);
            missions.SetButtonsHidden(false);
        }
        if (mode == 1)
            ClosePanels(onDone);
        else
            GameUtils.InvokeIfSet(onDone);
    }

    public void OnMissionAction(ActiveMission mission)
    {
        if (mission == null)
            return;
        new MissionPurchase(this, mission).Start();
    }

    // One purchase of a mission's item: the coin offer when the coins do not cover the price, else the price
    // confirmation; the request with the busy overlay, its answer and retries from the error box.
    sealed class MissionPurchase
    {
        readonly MenuHubPanel hub;
        readonly ActiveMission mission;

        public MissionPurchase(MenuHubPanel hub, ActiveMission mission)
        {
            this.hub = hub;
            this.mission = mission;
        }

        int Price
        {
            get { return mission.DifficultyValue1; }
        }

        Dictionary<string, string> Parameters(string result)
        {
            Dictionary<string, string> parameters = new Dictionary<string, string>();
            parameters[mission.GetKindText()] = mission.GetIdText();
            if (result != null)
                parameters[AnalyticsEvents.Offer.ResultKey] = result;
            parameters[AnalyticsEvents.Offer.ContextKey] = ContextValue;
            return parameters;
        }

        public void Start()
        {
            PopupManager popups = Popups;
            if (popups == null)
                return;
            int shortfall;
            if (!UserManager.CanAfford(Price, out shortfall))
            {
                FlurryPlugin.StartTimedEvent(AnalyticsEvents.MissionItem.PurchaseFailed, Parameters(null));
                popups.ShowGearOffer(LocalizedText.Get(TextId.MissionBuyTitle), shortfall, ToppedUp, null, null);
                return;
            }
            FlurryPlugin.StartTimedEvent(AnalyticsEvents.MissionItem.Purchased, Parameters(null));
            FlurryPlugin.StartTimedEvent(AnalyticsEvents.MissionItem.PurchaseFailed, Parameters(null));
            string text = mission.Mission != null ? PlaceholderText.Fill(mission.Mission.Text, mission.Goal) : string.Empty;
            popups.ShowPriceChoice(text, LocalizedText.Get(TextId.MissionBuyTitle), CoinSprite, Price,
                LocalizedText.Get(TextId.GearBuyCancel), LocalizedText.Get(TextId.MissionBuyConfirm), Close, Confirmed);
        }

        static void Close(Action close)
        {
            GameUtils.InvokeIfSet(close);
        }

        // After a store purchase covered the shortfall.
        void ToppedUp()
        {
            FlurryPlugin.EndTimedEvent(AnalyticsEvents.MissionItem.PurchaseFailed, Parameters(null));
            Popups.ShowBlocker(true, true, true, null);
            ActiveMissions.ReplaceMission(mission, Result);
        }

        void Result(DownloadResult result)
        {
            Popups.ShowBlocker(false, true, true, null);
            DownloadResultHandler.Dispatch(result, Succeeded, () => Popups.ShowServerError(result, RetryAll), null, false);
        }

        void RetryAll(Action close)
        {
            Start();
            GameUtils.InvokeIfSet(close);
        }

        void Confirmed(Action close)
        {
            Popups.ShowBlocker(true, true, true, null);
            ActiveMissions.ReplaceMission(mission, result => ConfirmedResult(result, close));
        }

        void ConfirmedResult(DownloadResult result, Action close)
        {
            Debug.Log("MenuHubPanel: the mission item's purchase ended " + result, hub);
            GameUtils.InvokeIfSet(close);
            Popups.ShowBlocker(false, true, true, null);
            DownloadResultHandler.Dispatch(result, () =>
            {
                Succeeded();
                FlurryPlugin.EndTimedEvent(AnalyticsEvents.MissionItem.Purchased, Parameters(DownloadResult.Success.ToString()));
            }, () =>
            {
                Popups.ShowServerError(result, Resend);
                FlurryPlugin.EndTimedEvent(AnalyticsEvents.MissionItem.PurchaseFailed, Parameters(DownloadResult.Failed.ToString()));
            }, null, false);
        }

        // The confirmed purchase sent again without asking; the error box closes, the busy overlay shows.
        void Resend(Action close)
        {
            FlurryPlugin.EndTimedEvent(AnalyticsEvents.MissionItem.PurchaseFailed, Parameters(null));
            ActiveMissions.ReplaceMission(mission, result => ConfirmedResult(result, null));
            GameUtils.InvokeIfSet(close);
            Popups.ShowBlocker(true, true, true, null);
        }

        // A bought item may finish a mission: its update is presented at once.
        void Succeeded()
        {
            hub.ShowMissionUpdate(null, 0);
        }
    }
}
