using System;
using System.Collections.Generic;
using NerraEngine;

// The challenge block of the game selection screen. Here: the model of one entry of the challenge list.
public partial class GameSelectionChallenges : MonoBehaviour
{
    // One entry of the challenge list: the wrapped challenge, its list's adapter, the selected and loading
    // flags and the loading of the opponent's game statistics. Owner and challenge are taken as set.
    public class ChallengeObject : IComparable<ChallengeObject>
    {
        Action<bool> selectedChanged;
        Action<ChallengeObject> challengeReplaced;
        Action<ChallengeObject, Action> removalRequested;
        Action<bool> loadingChanged;
        Action<DownloadResult, GameStatsProfile> opponentProfileLoaded;
        ChallengeListAdapter owner;
        Challenge challenge;
        bool selected;
        bool loading;

        public ChallengeObject(Challenge challenge, ChallengeListAdapter owner)
        {
            this.challenge = challenge;
            this.owner = owner;
        }

        // Raised by SetSelected with the new value.
        public event Action<bool> SelectedChanged
        {
            add { selectedChanged += value; }
            remove { selectedChanged -= value; }
        }

        // Raised by ReplaceChallenge with a copy of the entry as it was (old challenge, owner, selected).
        public event Action<ChallengeObject> ChallengeReplaced
        {
            add { challengeReplaced += value; }
            remove { challengeReplaced -= value; }
        }

        // Raised by RequestRemoval with the entry and the action that removes it.
        public event Action<ChallengeObject, Action> RemovalRequested
        {
            add { removalRequested += value; }
            remove { removalRequested -= value; }
        }

        public event Action<bool> LoadingChanged
        {
            add { loadingChanged += value; }
            remove { loadingChanged -= value; }
        }

        // Raised when the opponent's statistics arrive, loading already false.
        public event Action<DownloadResult, GameStatsProfile> OpponentProfileLoaded
        {
            add { opponentProfileLoaded += value; }
            remove { opponentProfileLoaded -= value; }
        }

        public Challenge GetChallenge()
        {
            return challenge;
        }

        public void SetChallenge(Challenge value)
        {
            challenge = value;
        }

        public ChallengeListAdapter GetOwner()
        {
            return owner;
        }

        public void SetOwner(ChallengeListAdapter value)
        {
            owner = value;
        }

        public bool IsSelected()
        {
            return selected;
        }

        public void SetSelected(bool value)
        {
            selected = value;
            GameUtils.InvokeIfSet(selectedChanged, value);
        }

        public bool IsLoading()
        {
            return loading;
        }

        public void SetLoading(bool value)
        {
            loading = value;
            GameUtils.InvokeIfSet(loadingChanged, value);
        }

        // The copy of the old state is made only when someone listens.
        public void ReplaceChallenge(Challenge replacement)
        {
            Action<ChallengeObject> handler = challengeReplaced;
            if (handler == null)
            {
                challenge = replacement;
                return;
            }
            ChallengeObject before = new ChallengeObject(challenge, owner);
            before.selected = selected;
            challenge = replacement;
            handler(before);
        }

        // The listeners decide when the entry goes (they get the removal to run); with none it goes now.
        public void RequestRemoval()
        {
            Action<ChallengeObject, Action> handler = removalRequested;
            if (handler != null)
                handler(this, RemoveNow);
            else
                RemoveNow();
        }

        public void RemoveNow()
        {
            owner.GetItems().Remove(this);
            owner.Refresh();
        }

        // Through the challenge manager in use (the tutorial's while the player is in the tutorial).
        public void LoadOpponentProfile()
        {
            SetLoading(true);
            ChallengeManager.Current.GetStatsProfile(challenge.Participant, OnOpponentProfile);
        }

        void OnOpponentProfile(DownloadResult result, GameStatsProfile profile)
        {
            SetLoading(false);
            GameUtils.InvokeIfSet(opponentProfileLoaded, result, profile);
        }

        // One entry per challenge, in their order, all with the owner.
        public static List<ChallengeObject> CreateList(List<Challenge> challenges, ChallengeListAdapter owner)
        {
            List<ChallengeObject> list = new List<ChallengeObject>(challenges.Count);
            foreach (Challenge c in challenges)
                list.Add(new ChallengeObject(c, owner));
            return list;
        }

        // By the challenges' own order; an entry without a challenge raises NullReferenceException.
        public int CompareTo(ChallengeObject other)
        {
            return challenge.CompareTo(other.challenge);
        }

        public override string ToString()
        {
            return challenge.ToString();
        }
    }
}

// The challenge block of the game selection screen: two category tabs with badges of new challenges, a header
// button, a title, the new-challenge button, the overlay for picking an opponent and a loading overlay that
// stays until the challenge list has loaded. The list itself is the challenges screen's; this panel tells it
// which category to show and which requests to start. Tab A shows the second category (the rivals), tab B the
// first (the friends).
public partial class GameSelectionChallenges
{
    public const string OverlayScreenName = "ChallengeOverlayScreen";
    public const string ListScreenName = "ChallengesScreen";
    public const string SelectedTabSprite = "TabSelected";
    public const string NormalTabSprite = "TabNormal";
    public const string BusyHeaderSprite = "ChallengeHeaderBusy";
    public const string BusyHeaderPressedSprite = "ChallengeHeaderBusyPressed";
    public const string IdleHeaderSprite = "ChallengeHeaderIdle";
    public const string IdleHeaderPressedSprite = "ChallengeHeaderIdlePressed";
    public const int BusyHeaderStyle = 2;
    public const int IdleHeaderStyle = 1;
    public const int ShownFromLevel = 3;
    public const string TabAEvent = "challenges_tab_rivals";
    public const string TabBEvent = "challenges_tab_friends";
    // Timed from a loading overlay's showing to the end of the next list load.
    public const string ListLoadEvent = "challenge_list_loading";

    public static readonly ChallengeCategory Primary = ChallengeCategory.Second;
    public static readonly ChallengeCategory Secondary = ChallengeCategory.First;

    public GameObject rootObject;
    public UITextWidget titleLabel;
    public Component newChallengeButton;
    public Tweener attentionTween;
    public UITextWidget headerLabel;
    public UISpriteWidget tabASprite;
    public UISpriteWidget tabBSprite;
    [NonSerialized]
    public Collider tabACollider;
    [NonSerialized]
    public Collider tabBCollider;
    public UITextWidget tabBLabel;
    public UITextWidget tabALabel;
    public UITextWidget tabBSelectedLabel;
    public UITextWidget tabASelectedLabel;
    public Tweener overlayTween;
    public GameObject overlayParent;
    public GameObject listScreenParent;
    public GameObject tabABadge;
    public GameObject tabBBadge;
    public GameObject overlayCloseButton;
    public UITextWidget tabABadgeLabel;
    public UITextWidget tabBBadgeLabel;
    public SpriteSwapButton headerButton;
    [NonSerialized]
    public ChallengeOverlayScreen overlayScreen;
    [NonSerialized]
    public ChallengesScreen challengeListScreen;
    [NonSerialized]
    public ChallengeCategory selectedCategory;
    public GameObject loadingOverlayParent;
    public GameObject loadingOverlayPrefab;

    Action<Challenge, DownloadResult> requestFinished;
    Action<ChallengeCategory, bool> categoryChanged;
    Action<ChallengeCategory, int> badgeChanged;
    Action<bool> pauseChanged;

    public void Initialize()
    {
        tabACollider = tabASprite.GetComponent<Collider>();
        tabBCollider = tabBSprite.GetComponent<Collider>();
        overlayScreen = MenuScreen.GetOrCreatePopup<ChallengeOverlayScreen>(OverlayScreenName, overlayParent);
        overlayScreen.Confirmed += OnOverlayConfirmed;
        headerLabel.SetText(LocalizedText.Get(TextId.ChallengesHeader));
        tabASelectedLabel.SetText(LocalizedText.Get(TextId.ChallengesTabA));
        tabALabel.SetText(LocalizedText.Get(TextId.ChallengesTabA));
        titleLabel.SetText(LocalizedText.Get(TextId.ChallengesTitle));
        tabBSelectedLabel.SetText(LocalizedText.Get(TextId.ChallengesTabB));
        tabBLabel.SetText(LocalizedText.Get(TextId.ChallengesTabB));
        UIInputHooks.FindOrAdd(rootObject).onSignal2 = OnRootClicked;
        UIInputHooks.FindOrAdd(tabBSprite.gameObject).onSignal2 = OnTabClicked;
        UIInputHooks.FindOrAdd(tabASprite.gameObject).onSignal2 = OnTabClicked;
        challengeListScreen = MenuScreen.GetOrCreatePopup<ChallengesScreen>(ListScreenName, listScreenParent);
        selectedCategory = Primary;
        UIInputHooks.FindOrAdd(newChallengeButton.gameObject).onSignal2 = OnNewChallengeClicked;
        UIInputHooks.FindOrAdd(overlayCloseButton).onSignal2 = OnOverlayCloseClicked;
        requestFinished = OnChallengeRequestFinished;
        categoryChanged = OnCategoryChanged;
        badgeChanged = UpdateBadge;
        pauseChanged = OnPauseChanged;
    }

    public void Activate()
    {
        UserInformation user = UserManager.CurrentUser;
        if (user == null || user.progressLevel < ShownFromLevel)
            rootObject.SetActive(false);
        else
        {
            ChallengeManager.ChallengeUpdated += requestFinished;
            ChallengeManager.CategoryChanged += categoryChanged;
            ChallengeBadges.NewCountChanged += badgeChanged;
            GameSpeedManager.AddPausedChanged(pauseChanged);
            foreach (ChallengeCategory category in ChallengeCategory.All)
                UpdateBadge(category, ChallengeBadges.GetNewCount(category));
            rootObject.SetActive(true);
        }
        attentionTween.SnapToStart();
        SelectCategory(selectedCategory);
    }

    public void Deactivate()
    {
        ChallengeManager.ChallengeUpdated -= requestFinished;
        ChallengeManager.CategoryChanged -= categoryChanged;
        GameSpeedManager.RemovePausedChanged(pauseChanged);
        ChallengeBadges.NewCountChanged -= badgeChanged;
        attentionTween.SnapToStart();
        overlayScreen.Hide();
    }

    public void UpdateBadge(ChallengeCategory category, int count)
    {
        GameObject badge;
        UITextWidget label;
        if (ReferenceEquals(category, Primary))
        {
            badge = tabABadge;
            label = tabABadgeLabel;
        }
        else if (ReferenceEquals(category, Secondary))
        {
            badge = tabBBadge;
            label = tabBBadgeLabel;
        }
        else
            return;
        if (count > 0)
        {
            label.SetText(count.ToString(System.Globalization.CultureInfo.InvariantCulture));
            badge.SetActive(true);
        }
        else
            badge.SetActive(false);
    }

    public void SelectCategory(ChallengeCategory category)
    {
        if (ReferenceEquals(category, Primary))
        {
            Vintar.Plugins.Flurry.FlurryPlugin.LogEvent(TabAEvent);
            SetTabs(true);
        }
        else if (ReferenceEquals(category, Secondary))
        {
            Vintar.Plugins.Flurry.FlurryPlugin.LogEvent(TabBEvent);
            attentionTween.PlayBackward(null);
            SetTabs(false);
        }
        challengeListScreen.ShowCategory(category);
    }

    void SetTabs(bool aSelected)
    {
        tabALabel.gameObject.SetActive(!aSelected);
        tabASelectedLabel.gameObject.SetActive(aSelected);
        tabBLabel.gameObject.SetActive(aSelected);
        tabBSelectedLabel.gameObject.SetActive(!aSelected);
        tabASprite.spriteName = aSelected ? SelectedTabSprite : NormalTabSprite;
        tabBSprite.spriteName = aSelected ? NormalTabSprite : SelectedTabSprite;
        tabACollider.enabled = !aSelected;
        tabBCollider.enabled = aSelected;
    }

    public void OnTabClicked(GameObject clicked)
    {
        UISounds.PlayButtonSound();
        if (clicked == tabASprite.gameObject)
            selectedCategory = Primary;
        else if (clicked == tabBSprite.gameObject)
            selectedCategory = Secondary;
        SelectCategory(selectedCategory);
    }

    public void OnCategoryChanged(ChallengeCategory category, bool busy)
    {
        if (!ReferenceEquals(category, Primary) || !ReferenceEquals(selectedCategory, Primary))
            return;
        if (Primary.ActiveCount > 0)
        {
            headerButton.SetNormalSprite(BusyHeaderSprite);
            headerButton.SetPressedSprite(BusyHeaderPressedSprite);
            headerLabel.SetStyleId(BusyHeaderStyle);
        }
        else
        {
            headerButton.SetNormalSprite(IdleHeaderSprite);
            headerButton.SetPressedSprite(IdleHeaderPressedSprite);
            headerLabel.SetStyleId(IdleHeaderStyle);
        }
        if (busy || ChallengeManager.IsBusy)
            attentionTween.PlayBackward(null);
        else
            attentionTween.PlayForward(null);
    }

    public void OnRootClicked(GameObject clicked)
    {
        overlayTween.PlayForward(overlayScreen.OnTweenFinished);
        overlayScreen.Show();
    }

    public void OnOverlayCloseClicked(GameObject clicked)
    {
        overlayScreen.Hide();
        overlayTween.PlayBackward(null);
    }

    public void OnOverlayConfirmed(ChallengeOpponent opponent, int kind)
    {
        overlayTween.PlayBackward(HideOverlay);
        challengeListScreen.RequestChallenge(opponent, kind);
    }

    public void HideOverlay()
    {
        overlayScreen.Hide();
    }

    public void OnNewChallengeClicked(GameObject clicked)
    {
        challengeListScreen.RequestChallenge(null, 7);
    }

    public void OnChallengeRequestFinished(Challenge challenge, DownloadResult result)
    {
        challengeListScreen.HandleRequestFinished(challenge, result, 7);
    }

    public void OnPauseChanged(bool paused)
    {
        if (!paused)
            challengeListScreen.ReloadList(false);
    }

    // Each call its own overlay, gone with the next list load.
    public void ShowLoadingOverlay()
    {
        LoadingOverlay holder = new LoadingOverlay();
        holder.spawned = UITools.AddChild(loadingOverlayParent, loadingOverlayPrefab);
        // The template is saved inactive; its copy shows.
        holder.spawned.SetActive(true);
        Vintar.Plugins.Flurry.FlurryPlugin.StartTimedEvent(ListLoadEvent);
        holder.screen = challengeListScreen;
        holder.remove = holder.Remove;
        challengeListScreen.onListLoaded += holder.remove;
    }

    sealed class LoadingOverlay
    {
        public GameObject spawned;
        public ChallengesScreen screen;
        public Action remove;

        public void Remove()
        {
            Vintar.Plugins.Flurry.FlurryPlugin.EndTimedEvent(ListLoadEvent);
            NerraEngine.Object.Destroy(spawned);
            screen.onListLoaded -= remove;
        }
    }
}
