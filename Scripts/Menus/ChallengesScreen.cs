using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Plugins.Flurry;
using Entry = GameSelectionChallenges.ChallengeObject;

// The player's challenges of one category in a pull-to-refresh list. The rows' buttons act on a challenge
// through the challenge manager; the answers update the list. The friends category asks for a social log-in
// first. An empty or failed load leaves one placeholder row (status -6) that names why.
public class ChallengesScreen : ShowHideBehaviour
{
    public const int PlaceholderStatus = -6;
    // The shipped row, the template when the screen has none of its own.
    public const string RowPrefabName = "ChallengeRow";
    public const int RowPrefabCategory = 3;
    public const float HeaderParkX = 10000;
    public const float ArrowTurnSeconds = 0.1f;
    public const string LogInEvent = "challenges_social_log_in";
    public const string LogInKey = "source";
    public const string LogInValue = "challenges_screen";
    public const string ClosedKey = "screen";
    public const string ClosedValue = "challenges";
    // Timed from a refresh of the player's challenge data to the start of a fight from the list.
    public const string ListEvent = "challenge_list";
    public const string ContextKey = "context";
    public const string ContextValue = "challenge_list";

    public RecyclingList listView;
    public UIWidget sizeSource;
    [NonSerialized]
    public ChallengeListAdapter adapter;
    public GameObject logInButton;
    public UITextWidget captionA;
    public UITextWidget captionB;
    public UITextWidget captionC;
    [NonSerialized]
    public ChallengeListHeader refreshHeader;
    [NonSerialized]
    public ChallengeCategory category = ChallengeCategory.Second;
    [NonSerialized]
    public Action onListLoaded;
    // The header's prefab and the rows' template.
    public GameObject headerPrefab;
    public GameObject rowTemplate;

    ChallengeListHeader pulledHeader;
    bool headerAnchored;
    // The opponents listed when the player pulled for a refresh; null when no pull waits for its list.
    HashSet<string> pulledOpponents;
    // A refresh waits for the friends state or the list.
    bool loading;

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.Popups : null; }
    }

    static void ShowIndicator(bool blocking)
    {
        PopupManager popups = Popups;
        if (popups == null)
            return;
        if (blocking)
            popups.ShowBlocker(true, true, true, null);
        else
            popups.ShowBlocker(true, false, false, null);
    }

    static void HideIndicator()
    {
        PopupManager popups = Popups;
        if (popups != null)
            popups.ShowBlocker(false, true, true, null);
    }

    static Dictionary<string, string> Context()
    {
        return new Dictionary<string, string> { { ContextKey, ContextValue } };
    }

    public List<Entry> Items
    {
        get { return adapter.GetItems(); }
    }

    public override void Initialize()
    {
        captionA.SetText(LocalizedText.Get(TextId.ChallengesCaptionA));
        captionB.SetText(LocalizedText.Get(TextId.ChallengesCaptionB));
        captionC.SetText(LocalizedText.Get(TextId.ChallengesCaptionC));
        logInButton.SetActive(false);

        // The parked copy is the template the list clones when the player pulls (the prefab's own is saved
        // inactive).
        GameObject header = UITools.AddChild(listView.gameObject, headerPrefab);
        header.transform.localPosition = new Vector3(HeaderParkX, 0, 0);
        header.SetActive(true);
        refreshHeader = header.GetComponent<ChallengeListHeader>();
        listView.HeaderTemplate = header;

        if (rowTemplate == null)
        {
            rowTemplate = UITools.AddChild(gameObject, PrefabLoader.LoadPrefab(RowPrefabName, RowPrefabCategory));
            rowTemplate.SetActive(false);
            GameUtils.SetLayerRecursively(rowTemplate, gameObject.layer);
        }
        adapter = new ChallengeListAdapter(new List<Entry>(), rowTemplate, listView, (Action<Challenge, int>)OnRowAction);
        listView.SetSource(adapter);

        listView.OnRefreshRequested = OnPullReleased;
        listView.OnHeaderSettled = OnPullRefreshing;
        listView.OnPullDistance = OnPullProgress;

        UIInputHooks.FindOrAdd(logInButton).onSignal2 = OnLogInClicked;
        HideIndicator();
    }

    // The header the player sees: the list's copy while it has one, else the parked one.
    ChallengeListHeader PulledHeader()
    {
        if (pulledHeader == null)
        {
            Container slot = listView.HeaderSlot;
            pulledHeader = slot != null && slot.Item != null ? slot.Item.GetComponent<ChallengeListHeader>() : null;
        }
        return pulledHeader != null ? pulledHeader : refreshHeader;
    }

    public void OnPullReleased()
    {
        ChallengeListHeader header = PulledHeader();
        header.arrow.SetActive(false);
        header.spinner.SetActive(true);
        // The player asked for the server's list: the one kept from the last load is not it.
        ChallengeManager.ChallengesCached = false;
        pulledOpponents = new HashSet<string>();
        foreach (Entry entry in Items)
        {
            if (!IsPlaceholder(entry) && entry.GetChallenge() != null)
                pulledOpponents.Add(entry.GetChallenge().Participant.UserId);
        }
        Refresh(false);
    }

    public void OnPullRefreshing()
    {
        ChallengeListHeader header = PulledHeader();
        header.arrow.SetActive(false);
        header.arrow.transform.localEulerAngles = new Vector3(0, 0, -180);
        header.spinner.SetActive(true);
        // A load that already ended would leave the indicator up for good.
        if (loading)
            ShowIndicator(false);
    }

    public void OnPullProgress(int progress)
    {
        ChallengeListHeader header = PulledHeader();
        if (!headerAnchored)
        {
            headerAnchored = true;
            if (header.anchor != null)
                header.anchor.Apply();
        }
        header.arrow.SetActive(true);
        header.spinner.SetActive(false);
        Quaternion turn = progress < 1 ? Quaternion.identity : Quaternion.Euler(0, 0, -180);
        UITweenRotation tween = UITweenRotation.Begin(header.arrow, ArrowTurnSeconds, turn);
        if (tween != null)
            tween.method = UITweenBase.TweenMethod.Linear;
    }

    public void OnLogInClicked(GameObject clicked)
    {
        FlurryPlugin.LogEvent(LogInEvent, new Dictionary<string, string> { { LogInKey, LogInValue } });
        ShowIndicator(true);
        AbstractSocialManager.Instance.LogIn(OnLoggedIn);
    }

    public void OnLoggedIn(AbstractSocialManager.ServerLogInStatus status, string message)
    {
        if (this == null)
            return;
        PopupManager popups = Popups;
        switch (status)
        {
        case AbstractSocialManager.ServerLogInStatus.Failed:
            HideIndicator();
            if (!string.IsNullOrEmpty(message) && popups != null)
                popups.ShowMessage(message, LocalizedText.Get(TextId.ServerFailedTitle), LocalizedText.Get(TextId.ButtonOk), null);
            break;
        case AbstractSocialManager.ServerLogInStatus.FailedRetryable:
            HideIndicator();
            if (popups != null)
                popups.ShowMessage(message, LocalizedText.Get(TextId.ServerFailedTitle), LocalizedText.Get(TextId.ButtonOk), CloseNotice);
            break;
        default:
            ChallengeManager.Current.ClearChallenges();
            Refresh(true);
            break;
        }
    }

    static void CloseNotice(Action close)
    {
        GameUtils.InvokeIfSet(close);
    }

    public override void Show()
    {
        Show(category);
    }

    public void Show(ChallengeCategory shown)
    {
        base.Show();
        sizeSource.ResolveAnchors();
        sizeSource.ApplyAnchorsNow();
        if (refreshHeader.widget != null)
            refreshHeader.widget.SetWidth((int)sizeSource.width);
        category = shown;
        Refresh(true);
    }

    public override void Hide()
    {
        base.Hide();
        FlurryPlugin.LogEvent(AnalyticsEvents.ChallengeListClosed, new Dictionary<string, string> { { ClosedKey, ClosedValue } });
    }

    // Shown with the category's challenges.
    public void ShowCategory(ChallengeCategory shown)
    {
        Show(shown);
    }

    // A request for the opponent (none: a refresh of the player's challenge data, kind 7): the listed
    // challenge against that opponent, else a new one of the shown category.
    public void RequestChallenge(ChallengeOpponent opponent, int kind)
    {
        if (opponent == null)
        {
            OnRowAction(null, kind);
            return;
        }
        Challenge challenge = new Challenge(string.Empty, ChallengeStatus.Minus4, opponent, null, category);
        int at = FindSameOpponent(challenge);
        OnRowAction(at >= 0 ? Items[at].GetChallenge() : challenge, kind);
    }

    public void HandleRequestFinished(Challenge challenge, DownloadResult result, int source)
    {
        OnActionResult(challenge, result, source);
    }

    public void ReloadList(bool clear)
    {
        Refresh(clear);
    }

    // Loads the category's challenges again; a clearing refresh empties the list first and blocks input.
    public void Refresh(bool clear)
    {
        if (clear)
        {
            Items.Clear();
            adapter.NotifyChanged();
            ShowIndicator(true);
        }
        else
            ShowIndicator(false);
        logInButton.SetActive(false);
        loading = true;
        AbstractSocialManager.Instance.GetFriends((state, friends) => OnFriendsState(state, clear));
    }

    void OnFriendsState(AbstractSocialManager.ServerLogInState state, bool clear)
    {
        if (this == null)
            return;
        bool loggedOut = state == AbstractSocialManager.ServerLogInState.LoggedOut ||
                         state == AbstractSocialManager.ServerLogInState.LogInError;
        if (ReferenceEquals(category, ChallengeCategory.First) && loggedOut)
        {
            logInButton.SetActive(true);
            if (clear)
            {
                Items.Clear();
                adapter.Refresh();
            }
            loading = false;
            HideIndicator();
        }
        else
            ChallengeManager.Current.LoadChallenges(OnListLoaded);
        if (state == AbstractSocialManager.ServerLogInState.LogInError && Popups != null)
        {
            Popups.ShowMessage(LocalizedText.Get(TextId.ChallengesLogInFailed), LocalizedText.Get(TextId.ServerFailedTitle),
                LocalizedText.Get(TextId.ButtonOk), null);
        }
    }

    public void OnListLoaded(Dictionary<ChallengeCategory, List<Challenge>> lists, DownloadResult result)
    {
        if (this == null)
            return;
        loading = false;
        HideIndicator();
        List<Entry> items = Items;
        if (items.Count > 0)
            items.Clear();
        List<Challenge> listed;
        if (lists != null && lists.TryGetValue(category, out listed) && listed != null)
            items.AddRange(Entry.CreateList(listed, adapter));
        if (items.Count == 0)
        {
            DownloadResultHandler.Dispatch(result, () => items.Add(Placeholder(TextId.ChallengesEmpty)),
                () => items.Add(Placeholder(TextId.ChallengesLoadFailed)), null, false);
        }
        adapter.Refresh();
        ScrollToNewRow();
        GameUtils.InvokeIfSet(onListLoaded);
    }

    // After a pull's refresh the list scrolls until the first row it did not hold before stands at its top
    // (the rows above it scroll out) when that row is not wholly in the clip.
    void ScrollToNewRow()
    {
        HashSet<string> before = pulledOpponents;
        pulledOpponents = null;
        if (before == null)
            return;
        List<Entry> items = Items;
        for (int i = 0; i < items.Count; ++i)
        {
            Challenge challenge = items[i].GetChallenge();
            if (IsPlaceholder(items[i]) || challenge == null || before.Contains(challenge.Participant.UserId))
                continue;
            // Rows 0..i fit the clip from its top: the new row is in view already.
            float clipHeight = listView.Panel != null ? listView.Panel.baseClipRegion.w : 0;
            if (i > 0 && listView.MeasureRange(0, i) > clipHeight)
            {
                Debug.Log("ChallengesScreen: scrolling to the new row " + i);
                listView.AnimateToIndex(i - 1);
            }
            return;
        }
    }

    Entry Placeholder(TextId text)
    {
        return new Entry(new Challenge(LocalizedText.Get(text), (ChallengeStatus)PlaceholderStatus, null, null, category), adapter);
    }

    static bool IsPlaceholder(Entry entry)
    {
        Challenge challenge = entry.GetChallenge();
        return challenge != null && (int)challenge.Status == PlaceholderStatus;
    }

    // One placeholder row exactly while the list is otherwise empty: a list holding only the placeholder
    // keeps it.
    public void UpdatePlaceholder()
    {
        List<Entry> items = Items;
        if (items.Count == 0)
        {
            items.Add(Placeholder(TextId.ChallengesEmpty));
            adapter.Refresh();
            return;
        }
        int at = items.FindIndex(IsPlaceholder);
        if (at >= 0 && items.Count > 1)
        {
            items.RemoveAt(at);
            adapter.Refresh();
        }
    }

    public void OnRowAction(Challenge challenge, int action)
    {
        ChallengeManager manager = ChallengeManager.Current;
        switch (action)
        {
        case 6:
            ShowIndicator(true);
            manager.SendChallenge(challenge, (answered, result) => OnActionResult(answered, result, 6));
            break;
        case 0:
            ShowIndicator(true);
            manager.OpenChallenge(challenge, (answered, result) => OnActionResult(answered, result, 0));
            break;
        case 5:
            ShowIndicator(true);
            manager.LoadFightSetup(challenge, (answered, reward, result) => OnActionResult(answered, result, 5));
            break;
        case 4:
            ShowIndicator(true);
            manager.LoadPaddedFightSetup(challenge, (answered, reward, result) => OnActionResult(answered, result, 4));
            break;
        case 1:
            ShowIndicator(true);
            manager.RenewChallenge(challenge, (answered, result) => OnActionResult(answered, result, 1));
            break;
        case 3:
            Confirm(challenge, 3, TextId.ChallengeFinishTitle, TextId.ChallengeFinishQuestion, TextId.ChallengeTapToPlay,
                TextId.ChallengeFinishCancel);
            break;
        case 2:
            Confirm(challenge, 2, TextId.ChallengeWithdrawTitle, TextId.ChallengeWithdrawQuestion, TextId.ChallengeTapToSend,
                TextId.ChallengeWithdrawCancel);
            break;
        case 7:
            manager.FindRandomOpponent(true);
            FlurryPlugin.StartTimedEvent(ListEvent, Context());
            break;
        }
    }

    // Confirm sends the action and closes the dialog with the answer; cancel only closes it.
    void Confirm(Challenge challenge, int action, TextId title, TextId question, TextId confirm, TextId cancel)
    {
        PopupManager popups = Popups;
        if (popups == null)
            return;
        popups.ShowChoice(LocalizedText.Get(question), LocalizedText.Get(title), LocalizedText.Get(confirm),
            LocalizedText.Get(cancel), close =>
            {
                ShowIndicator(true);
                Action<Challenge, DownloadResult> answer = (answered, result) =>
                {
                    OnActionResult(answered, result, action);
                    GameUtils.InvokeIfSet(close);
                };
                if (action == 3)
                    ChallengeManager.Current.DeclineChallenge(challenge, answer);
                else
                    ChallengeManager.Current.WithdrawChallenge(challenge, answer);
            }, CloseNotice);
    }

    int FindSameOpponent(Challenge challenge)
    {
        string opponent = challenge.Participant.UserId;
        return Items.FindIndex(e => e.GetChallenge() != null && !IsPlaceholder(e) && e.GetChallenge().Participant.UserId == opponent);
    }

    public void OnActionResult(Challenge challenge, DownloadResult result, int action)
    {
        if (this == null)
            return;
        HideIndicator();
        if (action == 7)
        {
            DownloadResultHandler.Dispatch(result, () => OnPolled(challenge), null, null, true);
            return;
        }
        if (challenge == null)
            return;
        if (action == 5 || action == 4 || action == 0)
        {
            FlurryPlugin.EndTimedEvent(ListEvent, Context());
            DownloadResultHandler.Dispatch(result, GameFlow.Advance, () => ShowError(result), null, false);
            return;
        }
        if (!ReferenceEquals(challenge.Category, category))
            return;
        DownloadResultHandler.Dispatch(result, () => OnUpdated(challenge, action), () => ShowError(result), null, false);
    }

    // A retryable failure: the server's message; the list stays as it was.
    static void ShowError(DownloadResult result)
    {
        PopupManager popups = Popups;
        if (popups != null)
            popups.ShowServerError(result, null);
    }

    // The polled challenge joins the list or takes its listed entry's place; the placeholder follows.
    void OnPolled(Challenge challenge)
    {
        if (challenge != null && ReferenceEquals(challenge.Category, category))
        {
            int at = FindSameOpponent(challenge);
            if (at >= 0)
                Items[at].ReplaceChallenge(challenge);
            else
            {
                Items.Add(new Entry(challenge, adapter));
                Items.Sort();
            }
            adapter.Refresh();
        }
        UpdatePlaceholder();
    }

    void OnUpdated(Challenge challenge, int action)
    {
        int at;
        switch (action)
        {
        case 6:
            Items.Add(new Entry(challenge, adapter));
            UpdatePlaceholder();
            Items.Sort();
            adapter.Refresh();
            break;
        case 1:
            at = FindSameOpponent(challenge);
            if (at >= 0)
            {
                Items[at].ReplaceChallenge(challenge);
                adapter.Refresh();
            }
            break;
        case 2:
        case 3:
            at = FindSameOpponent(challenge);
            if (at >= 0)
                Items[at].RemoveNow();
            UpdatePlaceholder();
            break;
        }
    }
}
