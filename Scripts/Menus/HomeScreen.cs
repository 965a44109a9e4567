using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Plugins.Flurry;

// The home menu's character stage: the selected fighter on a stage the player turns with a finger (the drag
// area or the model), easing back to rest within a second of the release; type 2 tilts while its named clip
// plays, type 3 stands with a fixed bone offset. Escape asks whether to quit. Main thread only.
public class HomeScreen : MenuScreen
{
    public const string ReturnToRestName = "ReturnToRest";
    public const float ReturnSeconds = 1.0f;
    public const float DragDegreesPerUnit = 0.3f;
    public const int StageLayer = 9;
    // The clip that tilts a type-2 fighter, and the tilt at full weight (degrees about the bone's z).
    public const string TiltClipName = "idle_lean";
    public const float TiltDegrees = 15.0f;
    public const float TiltSmoothing = 0.05f;
    public const int QuitTextFlag = 0;
    public const string QuitPrefix = "";
    public const string QuitSuffix = "";
    public const string QuitConfirmCaption = "OK";
    public const string QuitCancelCaption = "Cancel";
    // The drag area spans the screen less the side columns and the bars.
    public const int LeftColumn = 440;
    public const int RightColumn = 94;
    public const int TopBar = 80;
    public const int BottomBar = 100;

    static readonly WeightedMove[] IdleMoves =
    {
        new WeightedMove(1, 92), new WeightedMove(30, 2), new WeightedMove(31, 2), new WeightedMove(40, 2),
        new WeightedMove(41, 2),
    };

    public const string ChallengeButtonName = "ChallengeButton";
    public const string TipPanelName = "TipPanel";
    public const string ProfileOverlayName = "ProfileOverlay";
    public const string HintPointerName = "HintPointer";
    public const string CharacterListName = "CharacterIconList";
    public const string OfferPanelName = "OfferPanel";
    public const string ProfilePanelName = "ProfilePanel";
    public const string SecondPanelName = "SecondPanel";
    // The main menu's hub, made from its panel prefab under hubParent.
    public const string HubPrefabName = "MenuHubPanel";
    public const int HubPrefabCategory = 3;
    // The pointer's look while it points at the first hint target.
    public const int HintMode = 1;
    public const string MissingChildPrefix = "HomeScreen: the content has no ";
    public const string MissingChildMiddle = " on the child \"";
    public const string MissingChildSuffix = "\"";
    public const string NoFighterToConfirm = "HomeScreen: no selected fighter to confirm";
    // The celebrations: the banner's child, the effect (under the model's effect anchor, on the stage layer),
    // the model's animation and the waits.
    public const string BannerName = "CharacterBanner";
    public const string CelebrationEffectName = "fx_open_celebrate";
    public const int EffectAnchorIndex = 1;
    public static readonly Vector3 EffectEuler = new Vector3(-90.0f, 0.0f, 0.0f);
    public const int CelebrationAnimationId = 29;
    public const float CelebrationSeconds = 7.0f;
    public const float OverlaySeconds = 1.0f;
    public const float TweenSeconds = 1.0f;
    public const float ObtainVolume = 0.8f;
    // The fanfare: the music fades out over 0.1 s and comes back as the pair of loop 27 after 8 s.
    public const float FanfareSeconds = 8.0f;
    public const float MusicFadeSeconds = 0.1f;
    public const int MenuMusicId = 27;
    // The fade widget goes out and back over 2 s of game time each way.
    public const float FadeRate = 0.5f;
    public const float AwardGroupDelay = 1.5f;

    // In the order of the screen's table; the parts not built yet are left out.
    public GameObject tabPanelsRoot;
    [NonSerialized]
    public TipPanel tipPanel;
    public GameObject modelStage;
    [NonSerialized]
    public Transform modelStageTransform;
    public TabButton firstTab;
    public TabButton secondTab;
    [NonSerialized]
    public TabButton activeTab;
    [NonSerialized]
    public IShowHide activePanel;
    public Tweener groupTweenA;
    public Tweener groupTweenB;
    public Tweener transitionTween;
    [NonSerialized]
    public CharacterOfferPanel characterOfferPanel;
    // Opened by the first character's hint.
    [NonSerialized]
    public Popup popup;
    [NonSerialized]
    public CharacterProfilePanel profilePanel;
    [NonSerialized]
    public ShowHideBehaviour secondPanel;
    [NonSerialized]
    public CalloutOverlay profileOverlay;
    public UIWidget levelUpFadeWidget;
    public AudioClip fanfareSound;
    public AudioClip obtainSound;
    // The player's balance in the top bar: shown with the screen, it floats and counts each change.
    public CoinCounter coinCounter;
    public GameObject adOverlay;
    public GameObject dragArea;
    public GameObject challengeButtonParent;
    public GameObject tipPanelParent;
    public GameObject characterListParent;
    [NonSerialized]
    public CharacterIconList characterList;
    [NonSerialized]
    public ActionButtonBar challengeButton;
    [NonSerialized]
    public HintPointer hintPointer;
    // The pointer's last hint, put back when the first tab returns: over the second tab's panel the pointer
    // would lie on the panel's own tabs and take their taps.
    GameObject hintTarget;
    Func<Popup> hintCallback;
    bool hintAnimated;
    public GameObject hubParent;
    [NonSerialized]
    public MenuHubPanel hub;
    [NonSerialized]
    public Character model;
    [NonSerialized]
    public Quaternion restRotation;
    [NonSerialized]
    public float tiltWeight;
    [NonSerialized]
    public float tiltTarget;
    // Handed to the tip panel by Show from progress level 3; false after every Show.
    public bool tipPending;
    // The tutor's side panel; the notification question is asked on it once a run.
    [NonSerialized]
    public SenseiPresenter sidePanel;
    static bool notificationPromptShown;
    // The tutor stays a moment after the question was answered (or after his wave when there was none).
    public const float TutorLeaveSeconds = 0.5f;

    public override void Initialize()
    {
        if (coinCounter != null)
            coinCounter.Initialize();
        profileOverlay = Required<CalloutOverlay>(ProfileOverlayName, gameObject);
        if (profileOverlay != null)
        {
            profileOverlay.Initialize();
            profileOverlay.Hide();
        }
        adOverlay.SetActive(false);
        ScreenAdManager ads = ScreenAdManager.Instance;
        ads.AdOpened += OnAdNotificationA;
        ads.AdClosed += OnAdNotificationB;
        challengeButton = Required<ActionButtonBar>(ChallengeButtonName, challengeButtonParent);
        if (challengeButton != null)
        {
            challengeButton.Show(OnChallengeButtonClicked, (int)TextId.HomeChallenges);
            challengeButton.tweener.SnapToStart();
        }
        // Off until a change runs.
        SetGroupCollidersEnabled(false);
        FindPanels();
        LayOutStage();
        if (firstTab != null)
            firstTab.AddClickHandler(OnTabClicked);
        if (secondTab != null)
            secondTab.AddClickHandler(OnTabClicked);
        LayOutDragArea();
        UIInputHooks hooks = UIInputHooks.FindOrAdd(dragArea);
        hooks.onDragDelta = OnStageDrag;
        hooks.onPressed = OnStagePress;
        ads.AdOpened += OnAdNotificationAStatic;
        ads.AdClosed += OnAdNotificationBStatic;
        MakeHub();
    }

    void MakeHub()
    {
        if (hubParent == null)
            return;
        GameObject prefab = PrefabLoader.LoadPrefab(HubPrefabName, HubPrefabCategory);
        GameObject made = prefab != null ? UITools.AddChild(hubParent, prefab) : null;
        hub = made != null ? made.GetComponent<MenuHubPanel>() : null;
        if (hub == null)
        {
            Debug.LogError(MissingChildPrefix + HubPrefabName + MissingChildMiddle + hubParent.name + MissingChildSuffix);
            return;
        }
        hub.Initialize();
        hub.ClosedByButton += AskForNotifications;
    }

    // Back from the hub the tutor comes in and asks for notifications (once a run, while they are off); he
    // leaves half a second after the answer, or after his wave when he had nothing to ask.
    public void AskForNotifications()
    {
        if (!gameObject.activeInHierarchy)
            return;
        sidePanel = NotificationPrompt.Run(this, ServiceObjectStartup.ScreenManager.Camera, 1,
            ref notificationPromptShown, () => GameUtils.InvokeAfterDelay(this, TutorLeaveSeconds, HideSidePanel));
    }

    void HideSidePanel()
    {
        if (sidePanel != null)
            sidePanel.Hide();
    }

    // The panels are children of the screen's content, set up here as their factory would.
    void FindPanels()
    {
        characterOfferPanel = Required<CharacterOfferPanel>(OfferPanelName, tabPanelsRoot);
        profilePanel = Required<CharacterProfilePanel>(ProfilePanelName, tabPanelsRoot);
        secondPanel = Required<ShowHideBehaviour>(SecondPanelName, tabPanelsRoot);
        if (characterOfferPanel != null)
        {
            characterOfferPanel.Initialize();
            characterOfferPanel.gameObject.SetActive(false);
        }
        if (profilePanel != null)
            profilePanel.Initialize();
        if (secondPanel != null)
        {
            secondPanel.Initialize();
            secondPanel.gameObject.SetActive(false);
        }
    }

    // The tapped tab's panel replaces the shown one under the transition; leaving the second tab puts the
    // fighter's whole gear back on.
    public void OnTabClicked(GameObject clicked)
    {
        ShowAllGearLeavingSecondTab();
        if (clicked == firstTab.buttonObject)
            SwitchTab(firstTab, profilePanel);
        else if (clicked == secondTab.buttonObject)
            SwitchTab(secondTab, secondPanel);
    }

    static readonly GearType[] NoGearLeftOut = new GearType[0];

    void ShowAllGearLeavingSecondTab()
    {
        if (activeTab == secondTab && model != null && CharacterSelection.Current != null)
            model.ShowAllEquippedGear(CharacterSelection.Current, NoGearLeftOut);
    }

    public void SelectTabButton(TabButton tab)
    {
        ShowAllGearLeavingSecondTab();
        bool changed = tab != activeTab;
        if (activeTab != null)
            activeTab.SetSelected(false);
        tab.SetSelected(true);
        activeTab = tab;
        if (changed)
            ShowHintForTab();
    }

    // Hidden while the second tab shows; the first tab points at the last hint again.
    void ShowHintForTab()
    {
        if (hintPointer == null)
            return;
        if (activeTab == secondTab)
            hintPointer.Hide();
        else if (hintTarget != null)
            hintPointer.PointAt(hintTarget, hintCallback, HintMode, hintAnimated);
    }

    // The group colliders take touches while the transition covers the change.
    public void SwitchTab(TabButton tab, IShowHide panel)
    {
        SelectTabButton(tab);
        SetGroupCollidersEnabled(true);
        PlayThen(transitionTween, true, delegate
        {
            SetGroupCollidersEnabled(false);
            transitionTween.PlayBackward(null);
            if (activePanel != null)
                activePanel.Hide();
            activePanel = panel;
            activePanel.Show();
        });
    }

    void SetGroupCollidersEnabled(bool enabled)
    {
        SetColliderEnabled(groupTweenA, enabled);
        SetColliderEnabled(groupTweenB, enabled);
    }

    // A tween resting where it would go plays nothing and would never call its completion: it runs at once.
    public static void PlayThen(Tweener tween, bool forward, Action completion)
    {
        if (tween.GetState() == (forward ? Tweener.InternalState.AtEnd : Tweener.InternalState.AtStart))
        {
            GameUtils.InvokeIfSet(completion);
            return;
        }
        if (forward)
            tween.PlayForward(completion);
        else
            tween.PlayBackward(completion);
    }

    static void SetColliderEnabled(Tweener group, bool enabled)
    {
        if (group != null && group.collider != null)
            group.collider.enabled = enabled;
    }

    public void OnAdNotificationA()
    {
        adOverlay.SetActive(true);
    }

    public void OnAdNotificationB()
    {
        adOverlay.SetActive(false);
    }

    // An advertisement covers the menus: the input blocker without its marker.
    public static void OnAdNotificationAStatic()
    {
        ServiceObjectStartup.ScreenManager.Popups.ShowBlocker(true, false, true, null);
    }

    public static void OnAdNotificationBStatic()
    {
        ServiceObjectStartup.ScreenManager.Popups.ShowBlocker(false, false, true, null);
    }

    // An element the content must have; a missing one is logged as a content error naming the child.
    static T Required<T>(string child, GameObject parent) where T : Component
    {
        T found = parent != null ? GameUtils.FindInChild<T>(child, parent) : null;
        if (found == null)
            Debug.LogError(MissingChildPrefix + typeof(T).Name + MissingChildMiddle + child + MissingChildSuffix);
        return found;
    }

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager.Popups; }
    }

    static int ProgressLevel()
    {
        UserInformation user = UserManager.CurrentUser;
        return user != null ? user.ProgressLevel : 0;
    }

    // Saves the fighter's gear changes behind the blocker, then confirms the fighter and leaves for the next
    // flow; a retryable failure offers the save again from its popup.
    public void OnChallengeButtonClicked(GameObject clicked)
    {
        Popups.ShowBlocker(true, true, true, null);
        CharacterSelection.SaveGear(OnChangesSaved);
    }

    void OnChangesSaved(DownloadResult result, CharacterInformation saved)
    {
        Popups.ShowBlocker(false, true, true, null);
        DownloadResultHandler.Dispatch(result, SelectAndLeave, () => Popups.ShowServerError(result, SaveAgain), null, false);
    }

    // Without the blocker; the popup closes before the answer is dispatched again.
    void SaveAgain(Action close)
    {
        CharacterSelection.SaveGear((result, saved) =>
        {
            GameUtils.InvokeIfSet(close);
            OnChangesSaved(result, saved);
        });
    }

    // Whatever the answer, the flow goes on; without a selected fighter there is nothing to confirm.
    void SelectAndLeave()
    {
        CharacterInformation current = CharacterSelection.Current;
        if (current == null)
        {
            Debug.LogError(NoFighterToConfirm);
            return;
        }
        Popups.ShowBlocker(true, true, true, null);
        CharacterSelection.SelectCharacter(current, (result, selected) =>
        {
            Popups.ShowBlocker(false, true, true, null);
            GameFlow.Advance();
        });
    }

    // A release or a tap on the screen's own object saves the gear changes, without an answer to wait for.
    public void OnScreenPress(bool pressed)
    {
        if (!pressed)
            CharacterSelection.SaveGear(null);
    }

    public void OnScreenClick()
    {
        CharacterSelection.SaveGear(null);
    }

    void NotifyPress(bool pressed)
    {
        OnScreenPress(pressed);
    }

    void NotifyClick()
    {
        OnScreenClick();
    }

    // The new challenges of every category.
    public static int CountNewChallenges()
    {
        int total = 0;
        foreach (ChallengeCategory category in ChallengeCategory.All)
            total += ChallengeBadges.GetNewCount(category);
        return total;
    }

    void LayOutStage()
    {
        modelStageTransform = modelStage.transform;
        modelStageTransform.localScale = modelStageTransform.localScale * (UILayoutMetrics.GetActiveHeight() / 768.0f);
        modelStageTransform.localPosition = UILayoutMetrics.ModelStagePosition;
        restRotation = modelStageTransform.localRotation;
    }

    void LayOutDragArea()
    {
        Vector3 size = UIRig.GetUISize(dragArea);
        int w = (int)size.x - (LeftColumn + RightColumn);
        dragArea.transform.localPosition = new Vector3(-w / 2.0f, (BottomBar - TopBar) / 2.0f, 0.0f);
        BoxCollider box = dragArea.GetComponent<BoxCollider>();
        if (box != null)
            box.size = new Vector3(w, (int)size.y - (TopBar + BottomBar), box.size.z);
    }

    public override void Show()
    {
        challengeButton.Show();
        if (coinCounter != null)
            coinCounter.Show();
        hintPointer = Required<HintPointer>(HintPointerName, gameObject);
        if (hintPointer != null)
            hintPointer.Initialize();
        CharacterIconList list = Required<CharacterIconList>(CharacterListName, characterListParent);
        // Set up once: its icons are made on the first Build.
        if (list != null && list != characterList)
            list.Initialize();
        characterList = list;
        characterList.allowAnyPick = true;
        challengeButton.SetBadgeCount(CountNewChallenges());
        tipPanel = Required<TipPanel>(TipPanelName, tipPanelParent);
        RunGroupTweens(false, 0.0f);
        CharacterSelection.CurrentChanged += OnSelectedCharacterChanged;
        activeTab = firstTab;
        profilePanel.SetExpandState(1);
        activePanel = profilePanel;
        profilePanel.Show();
        firstTab.SetSelected(true);
        secondTab.SetSelected(false);
        SyncSelectedCharacter();
        OnSelectedCharacterChanged(CharacterSelection.Current);
        UserInformation user = UserManager.CurrentUser;
        characterList.Build(user != null ? user.characters : null, CharacterSelection.Current,
            user != null && user.CanUnlockMoreCharacters(), OnCharacterIconSelected);
        characterList.Show();
        UserManager.UnlockAvailabilityChanged += characterList.SetHighlight;
        transitionTween.SnapToStart();
        groupTweenB.gameObject.SetActive(true);
        List<Tweener> first = new List<Tweener> { groupTweenB, groupTweenA, challengeButton.tweener };
        List<Tweener> played = new List<Tweener>();
        foreach (Tweener tween in first)
        {
            tween.SnapToStart();
            played.Add(tween);
        }
        int level = user != null ? user.ProgressLevel : 0;
        GameObject hintTarget = ServiceObjectStartup.ScreenManager.FirstHintTarget;
        if (level <= 0)
        {
            FlurryPlugin.StartTimedEvent(AnalyticsEvents.FirstRun);
            PointAtHint(hintTarget, ShowFirstCharacterHint);
            characterList.ShowMarkers();
            played.Remove(challengeButton.tweener);
            played.Remove(groupTweenA);
            StopTipTween();
            tipPending = false;
        }
        else if (level == 1)
        {
            characterList.showInfoBubble = false;
            PointAtHint(hintTarget, null);
            played.Remove(groupTweenA);
            played.Remove(groupTweenB);
            StopTipTween();
            tipPending = false;
        }
        else if (level == 2)
        {
            characterList.showInfoBubble = false;
            played.Clear();
            profilePanel.SetExpandState(0);
            PointAtHint(hintTarget, null);
            if (!HoldsAward())
            {
                challengeButton.tweener.PlayForward(null);
                groupTweenB.gameObject.SetActive(true);
            }
            else
            {
                challengeButton.tweener.SnapToStart();
                groupTweenB.gameObject.SetActive(false);
            }
            StopTipTween();
            tipPending = false;
        }
        else
        {
            played.Clear();
            if (tipPanel != null && tipPanel.tweener != null)
                tipPanel.tweener.gameObject.SetActive(true);
            characterList.showInfoBubble = true;
            PointAtHint(hintTarget, null);
        }
        if (tipPanel != null)
            tipPanel.ShowTip(tipPending, OnShowFinished);
        foreach (Tweener tween in played)
            tween.PlayForward(null);
        tipPending = false;
        // The main menu's show runs the hub: what a round gained plays out on it.
        if (hub != null)
            hub.ShowRankGain(null, false);
    }

    void PointAtHint(GameObject target, Func<Popup> callback)
    {
        PointAtHint(target, callback, true);
    }

    void PointAtHint(GameObject target, Func<Popup> callback, bool animate)
    {
        if (hintPointer == null || target == null)
            return;
        hintTarget = target;
        hintCallback = callback;
        hintAnimated = animate;
        ShowHintForTab();
    }

    // An owned fighter becomes the selected one (from the offer panel back under the active tab's panel); one
    // not owned is offered, under the transition unless the offer panel already shows. The offer puts group A
    // and the challenge button out (towards their start); the way back plays them in again.
    public void OnCharacterIconSelected(CharacterData picked)
    {
        if (popup != null)
        {
            popup.Hide();
            popup = null;
        }
        characterList.HideMarkers();
        UserInformation user = UserManager.CurrentUser;
        int level = user != null ? user.ProgressLevel : 0;
        if (level <= 0)
            transitionTween.PlayBackward(null);
        CharacterInformation owned = user != null ? UserManager.FindCharacter(picked.Type) : null;
        bool offerShown = activePanel != null && ReferenceEquals(activePanel, characterOfferPanel);
        if (owned != null && offerShown)
        {
            groupTweenA.PlayForward(null);
            SetColliderEnabled(groupTweenB, true);
            PlayThen(transitionTween, true, delegate
            {
                activePanel.Hide();
                challengeButton.tweener.PlayForward(null);
                activePanel = activeTab == secondTab ? (IShowHide)secondPanel : profilePanel;
                SetColliderEnabled(groupTweenB, false);
                transitionTween.PlayBackward(null);
                activePanel.Show();
                SelectOwned(owned);
            });
        }
        else if (owned != null)
            SelectOwned(owned);
        else if (offerShown)
        {
            ShowCharacter(picked, modelStage, null);
            characterOfferPanel.SetOffer(picked, OnCharacterObtained);
        }
        else
        {
            groupTweenA.PlayBackward(null);
            SetColliderEnabled(groupTweenB, true);
            PlayThen(transitionTween, true, delegate
            {
                ShowCharacter(picked, modelStage, null);
                SetColliderEnabled(groupTweenB, false);
                transitionTween.PlayBackward(null);
                if (activePanel != null)
                    activePanel.Hide();
                activePanel = characterOfferPanel;
                characterOfferPanel.SetOffer(picked, OnCharacterObtained);
                if (level > 0 && challengeButton.tweener.GetState() != Tweener.InternalState.AtStart)
                    challengeButton.tweener.PlayBackward(null);
                activePanel.Show();
            });
        }
    }

    void SelectOwned(CharacterInformation owned)
    {
        CharacterSelection.RaiseCurrentChanged(owned);
        UserInformation user = UserManager.CurrentUser;
        characterList.Refresh(user.characters, owned, user.CanUnlockMoreCharacters());
    }

    // The celebration of an obtained fighter: fanfare, the overlay, the banner with its name, the model's
    // animation and the effect, 7 s of game time; from level 2 the screen comes back, and at every level the
    // challenge button's flow saves and leaves.
    public void OnCharacterObtained(CharacterInformation info)
    {
        if (info == null || info.characterData == null)
            throw new ArgumentNullException("info");
        int level = ProgressLevel();
        if (level == 1)
            FlurryPlugin.EndTimedEvent(AnalyticsEvents.FirstRun);
        UserInformation user = UserManager.CurrentUser;
        int owned = user != null ? user.characters.Count : 0;
        Dictionary<string, string> parameters = new Dictionary<string, string>
        {
            { info.characterData.Type.ToString(), owned.ToString(CultureInfo.InvariantCulture) },
        };
        FlurryPlugin.LogEvent(AnalyticsEvents.CharacterObtained, parameters);
        StartCoroutine(PlayFanfare());
        SetColliderEnabled(groupTweenB, true);
        Popups.ShowBlocker(true, false, false, null);
        SoundsManager.PlayEffect(obtainSound, ObtainVolume);
        PlayThen(transitionTween, true, delegate
        {
            if (activePanel != null)
                activePanel.Hide();
            StartCoroutine(PlayScreenTweensThen(TweenSeconds, null));
            profileOverlay.ShowFor(null, OverlaySeconds, k => CelebrateObtained(info, k));
        });
        if (user != null)
            characterList.Refresh(user.characters, info, user.CanUnlockMoreCharacters());
    }

    void CelebrateObtained(CharacterInformation info, Action k)
    {
        CharacterBanner banner = Required<CharacterBanner>(BannerName, gameObject);
        if (banner != null)
            banner.SetUp(info.characterData, false);
        PlayModelAnimation(CelebrationAnimationId);
        SpawnCelebrationEffect();
        StartCoroutine(WaitThen(CelebrationSeconds, delegate
        {
            Action afterBanner = delegate
            {
                if (banner != null)
                    banner.Hide();
                GameUtils.InvokeIfSet(k);
                StartCoroutine(RevealTipTweensThen(TweenSeconds, FinishObtaining));
            };
            if (banner != null)
                banner.PlayOut(afterBanner);
            else
                afterBanner();
        }));
    }

    void FinishObtaining()
    {
        if (ProgressLevel() > 1)
        {
            activePanel = activeTab == secondTab ? (IShowHide)secondPanel : profilePanel;
            Popups.ShowBlocker(false, true, true, null);
            transitionTween.PlayBackward(null);
            activePanel.Show();
            challengeButton.tweener.PlayForward(null);
            groupTweenB.PlayForward(null);
            groupTweenA.PlayForward(null);
        }
        OnChallengeButtonClicked(null);
        SetColliderEnabled(groupTweenB, false);
    }

    // Under the model's effect anchor (the model itself without one), on the stage layer.
    public PooledEffect SpawnCelebrationEffect()
    {
        if (model == null)
            return null;
        Transform anchor = model.Anchors != null && model.Anchors.Length > EffectAnchorIndex &&
            model.Anchors[EffectAnchorIndex] != null ? model.Anchors[EffectAnchorIndex] : model.transform;
        PooledEffect effect = PoolRegistry.EffectPool.Spawn(CelebrationEffectName, anchor.gameObject);
        GameUtils.SetLayerRecursively(effect.gameObject, StageLayer);
        effect.transform.localEulerAngles = EffectEuler;
        return effect;
    }

    // The tip panel's buttons: the panel closes; 2 points at the second target, 1 also offers the tip's popup.
    public void OnTipPanelEvent(int mode)
    {
        if (tipPanel != null)
            tipPanel.SetOpen(false);
        GameObject second = ServiceObjectStartup.ScreenManager.SecondHintTarget;
        if (mode == 2)
            PointAtHint(second, NoPopup, false);
        else if (mode == 1)
            PointAtHint(second, ShowTipPopup, false);
    }

    static Popup NoPopup()
    {
        return null;
    }

    public Popup ShowTipPopup()
    {
        return Popups.ShowMessage(LocalizedText.Get(TextId.ChallengesTip), string.Empty,
            LocalizedText.Get(TextId.ButtonOk), OnTipPopupAnswered);
    }

    public void OnTipPopupAnswered(Action continuation)
    {
        ExtendedTutorialManager.MarkTipShown(ExtendedTutorialManager.Tips.Challenges);
        PointAtHint(ServiceObjectStartup.ScreenManager.FirstHintTarget, NoPopup, false);
        if (tipPanel != null)
            tipPanel.Event -= OnTipPanelEvent;
        GameUtils.InvokeIfSet(continuation);
    }

    // The first run's hint: kept in popup until a pick closes it.
    public Popup ShowFirstCharacterHint()
    {
        popup = Popups.ShowMessage(LocalizedText.Get(TextId.HomeFirstCharacterHint), string.Empty,
            LocalizedText.Get(TextId.ButtonOk), null);
        return popup;
    }

    Popup ShowChallengeHint()
    {
        return Popups.ShowMessage(LocalizedText.Get(TextId.HomeChallengeHint), string.Empty,
            LocalizedText.Get(TextId.ButtonOk), null);
    }

    Popup ShowGearTipPopup()
    {
        return Popups.ShowMessage(LocalizedText.Get(TextId.HomeGearTip), string.Empty, LocalizedText.Get(TextId.ButtonOk),
            close =>
            {
                ExtendedTutorialManager.MarkTipShown(ExtendedTutorialManager.Tips.GearShop);
                GameUtils.InvokeIfSet(close);
            });
    }

    // An experience award waits to be shown.
    static bool HoldsAward()
    {
        return !ProgressNotices.RewardTaken && ProgressNotices.PendingReward != null;
    }

    void StopTipTween()
    {
        if (tipPanel != null && tipPanel.tweener != null)
            tipPanel.tweener.SnapToStart();
    }

    // From level 1 the last fight's award plays once the transition has uncovered the screen.
    public void OnShowFinished()
    {
        if (ProgressLevel() < 1)
            return;
        RewardData award = ProgressNotices.TakePendingReward();
        PlayThen(transitionTween, false, () => PlayExperienceAward(award, () => AfterAward(award)));
    }

    // The profile plays the award behind the blocker; each level-up gets its celebration before the rest.
    public void PlayExperienceAward(RewardData award, Action done)
    {
        Popups.ShowBlocker(true, false, true, null);
        profilePanel.PlayExperienceGain(award, (record, next) => OnLevelStep(record, next, done));
    }

    void OnLevelStep(StatsForLevelUpAnimation record, Action next, Action done)
    {
        if (record == null)
        {
            GameUtils.InvokeIfSet(next);
            GameUtils.InvokeIfSet(done);
            Popups.ShowBlocker(false, true, true, null);
            return;
        }
        StartCoroutine(PlayScreenTweensThen(TweenSeconds, null));
        FadeLevelUpWidget(true);
        profileOverlay.ShowFor(CalloutDescription.ForLevelUp(record), OverlaySeconds, k2 =>
        {
            PlayModelAnimation(CelebrationAnimationId);
            SpawnCelebrationEffect();
            StartCoroutine(WaitThen(CelebrationSeconds, delegate
            {
                GameUtils.InvokeIfSet(k2);
                StartCoroutine(RevealTipTweensThen(TweenSeconds, next));
                FadeLevelUpWidget(false);
            }));
        });
    }

    void FadeLevelUpWidget(bool outwards)
    {
        CalloutOverlay.FadeUnder(this, levelUpFadeWidget, FadeRate, outwards);
    }

    // After the award, by level: 2 points at the challenge button; from 3 the tips that are due, the balance
    // with the award and the group back in; at every level the advertisement's placement.
    void AfterAward(RewardData award)
    {
        int level = ProgressLevel();
        GameObject first = ServiceObjectStartup.ScreenManager.FirstHintTarget;
        if (level == 2)
        {
            PointAtHint(first, ShowChallengeHint, false);
            challengeButton.ShowAttentionMarker();
            challengeButton.tweener.PlayForward(null);
        }
        else if (level >= 3)
        {
            if (ExtendedTutorialManager.ShouldShowTip(ExtendedTutorialManager.Tips.GearShop))
            {
                characterList.showInfoBubble = true;
                PointAtHint(first, ShowGearTipPopup, true);
                secondTab.RefreshIndicator();
            }
            if (award != null)
            {
                UserManager.ChangeBalance(award.secondValue);
                RunGroupTweens(true, award.secondValue > 0 ? AwardGroupDelay : 0.0f);
            }
            else
            {
                RunGroupTweens(true, 0.0f);
            }
            if (tipPanel != null && ExtendedTutorialManager.ShouldShowTip(ExtendedTutorialManager.Tips.Challenges))
            {
                tipPanel.SetOpen(true);
                tipPanel.Event -= OnTipPanelEvent;
                tipPanel.Event += OnTipPanelEvent;
            }
        }
        ScheduleAdPlacement();
    }

    // From level 3 placement 1 becomes current a frame's time later.
    public void ScheduleAdPlacement()
    {
        if (ProgressLevel() >= 3)
            GameUtils.InvokeAfterDelay(this, Time.deltaTime, SelectInterstitialPlacement);
    }

    public void SelectInterstitialPlacement()
    {
        ScreenAdManager.Instance.SetPlacement(ScreenAdPlacements.Get(ScreenAdPlacementKind.Interstitial), true);
    }

    // Each in order, without completion: reversed (towards its end) or played (towards its start).
    public static void PlayTweens(bool reverse, params Tweener[] tweens)
    {
        foreach (Tweener tween in tweens)
        {
            if (tween == null)
                continue;
            if (reverse)
                tween.PlayForward(null);
            else
                tween.PlayBackward(null);
        }
    }

    // Counts game time: a paused game holds the wait.
    public IEnumerator WaitThen(float seconds, Action action)
    {
        float elapsed = 0.0f;
        while (elapsed < seconds)
        {
            elapsed += GameSpeedManager.DeltaTime;
            yield return null;
        }
        GameUtils.InvokeIfSet(action);
    }

    Tweener TipTween
    {
        get { return tipPanel != null ? tipPanel.tweener : null; }
    }

    // From level 3 the tip panel plays in; then the engine's frame time counts.
    public IEnumerator RevealTipTweensThen(float seconds, Action action)
    {
        if (ProgressLevel() >= 3)
            PlayTweens(true, TipTween);
        float elapsed = 0.0f;
        while (elapsed < seconds)
        {
            elapsed += Time.deltaTime;
            yield return null;
        }
        GameUtils.InvokeIfSet(action);
    }

    // The tip panel, the group and the challenge button play out; then the engine's frame time counts.
    public IEnumerator PlayScreenTweensThen(float seconds, Action action)
    {
        PlayTweens(false, TipTween, groupTweenB, groupTweenA, challengeButton.tweener);
        float remaining = seconds;
        while (remaining > 0.0f)
        {
            remaining -= Time.deltaTime;
            yield return null;
        }
        GameUtils.InvokeIfSet(action);
    }

    public IEnumerator PlayFanfare()
    {
        SoundsManager.StopLoop(SoundsManager.LoopSoundChannel.MusicLoop, MusicFadeSeconds, null);
        SoundsManager.PlayEffect(fanfareSound);
        yield return new WaitForSeconds(FanfareSeconds);
        SoundsManager.PlayLoopPair(SoundsManager.LoopSoundChannel.MusicLoop, MenuMusicId, MenuMusicId);
    }

    // Start: the group plays in after the delay; otherwise it stops at once.
    public void RunGroupTweens(bool start, float delay)
    {
        if (start)
        {
            GameUtils.InvokeAfterDelay(this, delay, ReverseGroupTweens);
            return;
        }
        groupTweenB.SnapToStart();
        groupTweenA.SnapToStart();
        challengeButton.tweener.SnapToStart();
    }

    public void ReverseGroupTweens()
    {
        groupTweenB.PlayForward(null);
        groupTweenA.PlayForward(null);
        challengeButton.tweener.PlayForward(null);
    }

    // The current match's first round decides the fighter: every owned one of its type is selected in turn.
    public static void SyncSelectedCharacter()
    {
        CharacterInformation selected = CharacterSelection.Current;
        if (selected == null || selected.characterData == null)
            return;
        CharacterType wanted = selected.characterData.Type;
        Challenge match = ChallengeManager.CurrentChallenge;
        if (match != null && match.Entries.Count > 0 && match.Entries[0] != null)
            wanted = (CharacterType)match.Entries[0].FirstValue;
        UserInformation user = UserManager.CurrentUser;
        if (wanted == selected.characterData.Type || user == null)
            return;
        foreach (CharacterInformation owned in user.characters.ToArray())
        {
            if (owned.characterData != null && owned.characterData.Type == wanted)
                CharacterSelection.RaiseCurrentChanged(owned);
        }
    }

    public override void Hide()
    {
        base.Hide();
        if (coinCounter != null)
            coinCounter.Hide();
        ScreenAdManager.Instance.SetPlacement(ScreenAdPlacements.Get(ScreenAdPlacementKind.Interstitial), false);
        if (hintPointer != null)
        {
            hintPointer.Hide();
            hintPointer = null;
        }
        hintTarget = null;
        hintCallback = null;
        if (characterList != null)
        {
            characterList.Hide();
            UserManager.UnlockAvailabilityChanged -= characterList.SetHighlight;
        }
        CharacterSelection.CurrentChanged -= OnSelectedCharacterChanged;
        if (activePanel != null)
        {
            activePanel.Hide();
            activePanel = null;
        }
        if (tipPanel != null)
        {
            tipPanel.Event -= OnTipPanelEvent;
            tipPanel.Hide();
        }
        StopCoroutine(ReturnToRestName);
        modelStageTransform.localRotation = restRotation;
        // Released once: a later Show must not release it again while another owner may hold it.
        if (model != null)
            ReleaseModel();
        model = null;
        groupTweenA.SnapToStart();
        transitionTween.SnapToStart();
        groupTweenB.SnapToStart();
        SetGroupCollidersEnabled(false);
        challengeButton.tweener.SnapToStart();
        challengeButton.Hide();
        if (hub != null)
            hub.Hide();
        HideSidePanel();
    }

    void Update()
    {
        if (Input.GetKeyDown((KeyCode)27))
            AskToQuit();
        TiltStep();
    }

    // After Update's tilt target.
    void LateUpdate()
    {
        SmoothTilt();
    }

    public void AskToQuit()
    {
        ServiceObjectStartup.ScreenManager.Popups.ShowChoice(QuitPrefix + LocalizedText.Get(TextId.QuitQuestion) + QuitSuffix,
            string.Empty, QuitConfirmCaption, QuitCancelCaption, QuitApplication, null);
    }

    public static void QuitApplication(Action close)
    {
        Application.Quit();
        GameUtils.InvokeIfSet(close);
    }

    // The fighter goes back to the pool without the stage's drag and press handlers: its next owner (the ball
    // game, a fight) takes the same object, and a drag on it there must not turn this stage.
    void ReleaseModel()
    {
        UIInputHooks hooks = model.GetComponent<UIInputHooks>();
        if (hooks != null)
        {
            hooks.onDragDelta = null;
            hooks.onPressed = null;
        }
        PoolRegistry.CharacterPool.Despawn(model);
    }

    public void OnStageDrag(GameObject dragged, Vector2 delta)
    {
        modelStageTransform.Rotate(0.0f, -delta.x * DragDegreesPerUnit, 0.0f);
    }

    public void OnStagePress(GameObject pressed, bool down)
    {
        if (down)
            StopCoroutine(ReturnToRestName);
        else
            StartCoroutine(ReturnToRestName, ReturnSeconds);
    }

    // Eases from where the stage stands to rest over d seconds of game time; d <= 0 snaps.
    public IEnumerator ReturnToRest(float d)
    {
        Quaternion start = modelStageTransform.localRotation;
        float remaining = d;
        while (remaining > 0.0f)
        {
            remaining -= GameSpeedManager.DeltaTime;
            float t = Mathf.Pow(remaining / d, 2.0f);
            modelStageTransform.localRotation = Quaternion.Lerp(restRotation, start, t);
            yield return null;
        }
        modelStageTransform.localRotation = restRotation;
    }

    // The stage's fighter plays its animation of the id; nothing without a fighter. A clip the fighter lacks
    // raises the player's error.
    public void PlayModelAnimation(int id)
    {
        if (model != null)
            model.PlayAnim(model.GetAnimationForId(id));
    }

    public void SetDragAreaActive(bool active)
    {
        dragArea.SetActive(active);
    }

    public void OnSelectedCharacterChanged(CharacterInformation info)
    {
        if (info == null)
            return;
        ShowCharacter(info.characterData, modelStage, info);
        if (profilePanel != null)
            profilePanel.Refresh();
        GearScreen gear = secondPanel as GearScreen;
        if (gear != null)
            gear.SetCharacterModel(model);
        if (challengeButton != null)
            challengeButton.button.SetActive(true);
    }

    public void ShowCharacter(CharacterData data, GameObject parent, CharacterInformation owner)
    {
        if (model != null)
        {
            model.InvokePendingCallback();
            ReleaseModel();
        }
        model = owner == null ? Character.Create(data, parent.transform, StageLayer) :
            Character.CreateForOwner(owner, parent.transform, StageLayer);
        // The stage has no ground: its front camera would see the contact shadow edge-on.
        model.SetContactShadowShown(false);
        model.SetMoves(IdleMoves);
        UIInputHooks hooks = UIInputHooks.FindOrAdd(model.gameObject);
        hooks.onDragDelta = OnStageDrag;
        hooks.onPressed = OnStagePress;
        model.PlayRandomWeightedMove();
        Transform root = model.transform;
        root.localPosition = data.VectorParameter;
        root.localEulerAngles = new Vector3(0.0f, -data.FloatParameter, 0.0f);
        if (data.Type == CharacterType.Fighter3)
        {
            BoneOffset offset = model.GetOrAddBoneOffset(model.GetBodyTransform(5).parent);
            offset.SetOffsets(Vector3.zero, new Vector3(0.0f, -10.0f, 0.0f), Vector3.zero);
            offset.Weight = 0.0f;
        }
        CharacterSelection.RaiseCharacterNotice(data);
    }

    // Type 2 only: the target is 1 while a state of the clip has weight; the bone three above bone 0 leans.
    void TiltStep()
    {
        if (model == null || model.Definition == null || model.Definition.Type != CharacterType.Fighter2)
            return;
        tiltTarget = 0.0f;
        // A state by its name (names are unique), rather than walking them all: this runs every frame.
        Animation animation = model.CachedAnimation;
        AnimationState tilt = animation != null ? animation[TiltClipName] : null;
        if (tilt != null && tilt.weight != 0.0f)
            tiltTarget = 1.0f;
        Transform bone = model.GetBodyTransform(0);
        Transform lean = bone.parent != null && bone.parent.parent != null ? bone.parent.parent.parent : null;
        // The offset adds to the pose every frame: outside the animated bones (a shallow skeleton reaches the
        // model's root, the stage or the screen) it would turn that object further each frame.
        if (lean == null || !IsBelow(lean, model.transform))
            return;
        BoneOffset offset = model.GetOrAddBoneOffset(lean);
        offset.SetOffsets(Vector3.zero, new Vector3(0.0f, 0.0f, TiltDegrees * tiltWeight), Vector3.zero);
        offset.Weight = 0.0f;
    }

    static bool IsBelow(Transform t, Transform root)
    {
        for (Transform up = t.parent; up != null; up = up.parent)
        {
            if (up == root)
                return true;
        }
        return false;
    }

    public void SmoothTilt()
    {
        tiltWeight = Mathf.Lerp(tiltWeight, tiltTarget, TiltSmoothing);
    }

    // Ordinal: the same length and the same characters; allocates nothing.
    public static bool TextEquals(string a, string b)
    {
        if (a == null || b == null)
            return (object)a == (object)b;
        if (a.Length != b.Length)
            return false;
        for (int i = 0; i < a.Length; ++i)
        {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
}
