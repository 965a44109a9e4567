using System;
using System.Collections.Generic;
using NerraEngine;

// One row of the game selection's challenge list: the opponent, the status look and buttons of its challenge,
// a score display and a details area that a tap opens and closes with an accordion move of the rows below.
// When its entry asks to be removed the row slides sideways with a temporary copy before the entry goes.
// Presses and drags on the row and its buttons scroll the list. Main thread only.
public class GameSelectionChallengeRow : MonoBehaviour
{
    public const string DetailsPanelChildName = "DetailsPanel";
    public const string ProgressChildName = "Progress";
    public const string WaitingSuffix = ".";
    public const string StatsSuffix = "%";
    public static readonly string[] StyleIconSprites = { "StyleIcon1", "StyleIcon2", "StyleIcon3" };

    public static string[] backgroundSprites;
    // Set by the screen that lists the rows; temporary rows of a removal are made from it.
    public static GameObject rowPrefab;
    static Action noAction1;
    static Action noAction2;

    public GameObject statusGroup;
    public UITextWidget waitingLabel;
    public UITextWidget messageLabel;
    public UITextureWidget avatarTexture;
    public UITextWidget nameLabel;
    public UITextWidget titleLabel;
    public UISpriteWidget actionButton;
    public GameObject secondButton;
    public UITextWidget statusLabel;
    public UITextWidget hintLabel;
    public UISpriteWidget background;
    public Behaviour lastRowBehaviour;
    public GameObject progressRoot;
    public GameObject expandButton;
    public GameObject marker;
    public GameObject tutorialMarkerPrefab;
    public UIWidget detailsAnchor;
    public UIWidget details;
    public GameObject detailsHint;
    public UITextWidget detailLabel1;
    public UITextWidget detailLabel2;
    public UITextWidget detailLabel3;
    public UITextWidget detailLabel4;
    // The opponent's statistics, filled when they arrive.
    public GameObject detailsRoot;
    public UITextWidget statLabel1;
    public UITextWidget statLabel2;
    public UITextWidget statLabel3;
    public UISpriteWidget favouriteIcon;
    public UITextWidget favouriteLabel;
    public AudioClip[] replaceSounds;

    [NonSerialized]
    public Transform cachedTransform;
    [NonSerialized]
    public SpriteSwapButton actionButtonSwap;
    [NonSerialized]
    public Collider actionButtonCollider;
    [NonSerialized]
    public ShowHideBehaviour detailsPanel;
    [NonSerialized]
    public ChallengeScoreWidget progressView;
    [NonSerialized]
    public UIScrollArea scrollPanel;
    [NonSerialized]
    public RecyclingList list;
    [NonSerialized]
    public Tweener expandTween;
    [NonSerialized]
    public Tweener slideTween;
    [NonSerialized]
    public Action<Challenge, int> onAction;
    [NonSerialized]
    public List<Container> cellsFromHere = new List<Container>();
    [NonSerialized]
    public GameObject tutorialMarker;
    // The running waiting text; a newer one or another status ends it.
    WaitingDots waiting;
    [NonSerialized]
    public GameSelectionChallenges.ChallengeObject challengeObject;
    [NonSerialized]
    public int tweenMethod = 3;
    [NonSerialized]
    public float animationTime = 0.2f;
    [NonSerialized]
    public bool expanded;
    [NonSerialized]
    public int collapsedHeight;
    [NonSerialized]
    public int rowIndex;
    [NonSerialized]
    public int slideOffset;
    [NonSerialized]
    public int detailsHeight;

    static GameSelectionChallengeRow()
    {
        backgroundSprites = new[] { "RowEven", "RowOdd" };
    }

    static Action NoAction1
    {
        get { return noAction1 ?? (noAction1 = () => { }); }
    }

    static Action NoAction2
    {
        get { return noAction2 ?? (noAction2 = () => { }); }
    }

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.Popups : null; }
    }

    Challenge CurrentChallenge
    {
        get { return challengeObject != null ? challengeObject.GetChallenge() : null; }
    }

    int Status
    {
        get { return CurrentChallenge != null ? (int)CurrentChallenge.Status : 0; }
    }

    static bool IsReservedOpponent(Challenge challenge)
    {
        return challenge != null && challenge.Id == TutorialChallengeManager.TutorialChallengeId;
    }

    public void Init()
    {
        cachedTransform = transform;
        detailsHeight = details.height;
        background.SetHeight(background.height - detailsHeight);
        detailsPanel = GameUtils.FindInChild<ShowHideBehaviour>(DetailsPanelChildName, detailsAnchor.gameObject);
        progressView = GameUtils.FindInChild<ChallengeScoreWidget>(ProgressChildName, progressRoot);
        titleLabel.SetText(LocalizedText.Get(TextId.ChallengeTitle));
        // The opponent's name comes from the server or the social network: shown as typed, never as markup.
        nameLabel.encodingEnabled = false;
        actionButtonSwap = actionButton.GetComponent<SpriteSwapButton>();
        actionButtonCollider = actionButton.collider;
        collapsedHeight = background.height;
        Transform anchor = detailsAnchor.transform;
        anchor.localPosition = anchor.localPosition + new Vector3(0, -(detailsHeight / 2), 0);
        OnOpenChanged(false);
        detailLabel1.SetText(LocalizedText.Get(TextId.ChallengeRoundsDetail));
        detailLabel2.SetText(LocalizedText.Get(TextId.ChallengeRewardDetail));
        detailLabel3.SetText(LocalizedText.Get(TextId.ChallengeTimeDetail));
        detailLabel4.SetText(LocalizedText.Get(TextId.ChallengeRankDetail));
        expandTween = gameObject.AddComponent<Tweener>();
        expandTween.duration = 0.2f;
        expandTween.SetStateChangedHandler(OnExpandTweenState);
        slideTween = gameObject.AddComponent<Tweener>();
        slideTween.easeType = 1;
        slideTween.easeMode = -1;
        slideTween.duration = 1.0f;
        slideTween.progressChanged += OnSlideTweenUpdate;
    }

    public void Bind(RecyclingList list, UIScrollArea scrollPanel)
    {
        this.list = list;
        this.scrollPanel = scrollPanel;
        UIInputHooks own = UIInputHooks.FindOrAdd(gameObject);
        own.onSignal2 = OnRowClicked;
        own.onPressed += OnPressed;
        own.onDragDelta = OnDragged;
        foreach (GameObject button in new[] { actionButton.gameObject, secondButton })
        {
            UIInputHooks hooks = UIInputHooks.FindOrAdd(button);
            hooks.onDragDelta = OnDragged;
            hooks.onPressed += OnPressed;
            hooks.onSignal2 += OnButtonClicked;
        }
        UIInputHooks expand = UIInputHooks.FindOrAdd(expandButton);
        expand.onSignal2 = OnRowClicked;
        expand.onDragDelta = OnDragged;
        expand.onPressed += OnPressed;
    }

    public void OnPressed(GameObject go, bool pressed)
    {
        if (scrollPanel != null)
            scrollPanel.NotifyPress(pressed);
    }

    public void OnDragged(GameObject go, Vector2 delta)
    {
        if (scrollPanel != null)
            scrollPanel.NotifyDrag(delta);
    }

    void Subscribe(GameSelectionChallenges.ChallengeObject shown)
    {
        shown.SelectedChanged += OnOpenChanged;
        shown.LoadingChanged += OnDetailsShown;
        shown.OpponentProfileLoaded += OnServerResult;
        shown.RemovalRequested += OnReplaced;
    }

    void Unsubscribe(GameSelectionChallenges.ChallengeObject shown)
    {
        shown.SelectedChanged -= OnOpenChanged;
        shown.LoadingChanged -= OnDetailsShown;
        shown.OpponentProfileLoaded -= OnServerResult;
        shown.RemovalRequested -= OnReplaced;
    }

    // True when the row's open state already matched the entry's, so the row kept its size.
    public bool Show(GameSelectionChallenges.ChallengeObject shown)
    {
        if (challengeObject != null)
            Unsubscribe(challengeObject);
        challengeObject = shown;
        Subscribe(shown);
        Challenge challenge = shown.GetChallenge();

        UserInformation user = UserManager.CurrentUser;
        int level = user != null ? user.progressLevel : 0;
        int step = TutorialChallengeManager.StepTwoProgress;
        if (IsReservedOpponent(challenge) && (level == 1 || (level == 2 && (step == 0 || step == 3))))
        {
            if (tutorialMarker == null)
            {
                tutorialMarker = UITools.AddChild(actionButton.gameObject, tutorialMarkerPrefab);
                tutorialMarker.SetActive(true);
            }
            else
                tutorialMarker.SetActive(true);
        }
        else if (tutorialMarker != null)
            tutorialMarker.SetActive(false);

        bool agreed = false;
        if (expanded && !shown.IsSelected())
            expandTween.SetState(Tweener.InternalState.AtStart);
        else if (!expanded && shown.IsSelected())
            expandTween.SetState(Tweener.InternalState.AtEnd);
        else
            agreed = true;

        avatarTexture.mainTexture = challenge.Participant.GetAvatar();
        avatarTexture.uvRect = AbstractSocialManager.PictureCropRect;
        nameLabel.SetText(challenge.Participant.GetDisplayName());
        if (progressView != null)
            progressView.Layout(challenge, 356, false, true);

        int status = (int)challenge.Status;
        if (status == -6)
        {
            waiting = null;
            messageLabel.SetText(challenge.Id);
            messageLabel.gameObject.SetActive(true);
            statusGroup.SetActive(false);
            waitingLabel.gameObject.SetActive(false);
            return agreed;
        }
        if (status == 1)
        {
            statusGroup.SetActive(false);
            messageLabel.gameObject.SetActive(false);
            waitingLabel.gameObject.SetActive(true);
            waiting = new WaitingDots(this);
            waiting.Run();
            return agreed;
        }
        waiting = null;
        messageLabel.gameObject.SetActive(false);
        waitingLabel.gameObject.SetActive(false);
        statusGroup.SetActive(true);
        bool noId = string.IsNullOrEmpty(challenge.Id);
        string text;
        if (noId)
            text = LocalizedText.Get(TextId.ChallengeNoMessage);
        else if (challenge.Cinematic == null || challenge.Cinematic.SceneName == null)
            text = LocalizedText.Get(TextId.ChallengeNotStarted);
        else
            text = string.Empty;
        ChallengeStatusStyle style = ChallengeStatusStyles.GetStyle(status, text);
        hintLabel.SetText(LocalizedText.Get(noId ? TextId.ChallengeTapToSend : TextId.ChallengeTapToPlay));
        // Neither the tutorial's opponent nor a finished challenge of the friends' list offers the second button.
        if (IsReservedOpponent(challenge) || (challenge.Category == ChallengeCategory.First && status == -4))
            style.secondFlag = false;
        statusLabel.SetText(style.message);
        statusLabel.SetStyleId(style.labelStyle);
        actionButton.spriteName = style.rowSprite;
        actionButtonSwap.SetNormalSprite(style.buttonNormalSprite);
        actionButtonSwap.SetPressedSprite(style.buttonPressedSprite);
        actionButtonCollider.enabled = style.buttonEnabled;
        secondButton.SetActive(style.secondFlag);
        return agreed;
    }

    public void SetMarkerHidden(bool hidden)
    {
        marker.SetActive(!hidden);
    }

    public void SetRowIndex(int index, bool isLast)
    {
        background.spriteName = backgroundSprites[((index % 2) + 2) % 2];
        rowIndex = index;
        lastRowBehaviour.enabled = index % 2 != 0 && isLast;
    }

    public Bounds GetBounds()
    {
        Vector2 size = background.localSize;
        Vector3 centre = background.transform.localPosition + background.localCenter;
        return new Bounds(new Vector3(centre.x, centre.y, 0), new Vector3(size.x, size.y, 0));
    }

    public GameSelectionChallenges.ChallengeObject GetChallengeObject()
    {
        return challengeObject;
    }

    public void SetChallengeObject(GameSelectionChallenges.ChallengeObject value)
    {
        challengeObject = value;
    }

    public override string ToString()
    {
        return challengeObject != null ? challengeObject.ToString() : base.ToString();
    }

    void OnDestroy()
    {
        if (challengeObject != null)
            Unsubscribe(challengeObject);
    }

    public void OnButtonClicked(GameObject clicked)
    {
        Challenge challenge = CurrentChallenge;
        if (onAction == null || challenge == null)
            return;
        int status = (int)challenge.Status;
        if (clicked == actionButton.gameObject)
        {
            switch (status)
            {
            case -2:
                onAction(challenge, 1);
                break;
            case 5:
                onAction(challenge, 4);
                break;
            case 4:
                onAction(challenge, 5);
                break;
            case 2:
            case -4:
                onAction(challenge, 0);
                break;
            }
        }
        else if (clicked == secondButton)
            onAction(challenge, status == -2 ? 2 : 3);
    }

    public void OnOpenChanged(bool open)
    {
        expanded = open;
        details.transform.localScale = open ? Vector3.one : new Vector3(9.9999997e-10f, 9.9999997e-10f, 9.9999997e-10f);
        details.gameObject.SetActive(open);
        if (!open || challengeObject == null)
            return;
        int status = Status;
        if (status == 1)
        {
            if (detailsPanel != null)
                detailsPanel.Hide();
            detailsHint.SetActive(false);
            return;
        }
        if (status == 2 || status == -4)
            actionButtonCollider.enabled = false;
        challengeObject.LoadOpponentProfile();
    }

    public void OnDetailsShown(bool shown)
    {
        if (shown)
        {
            detailsHint.SetActive(false);
            if (detailsPanel != null)
                detailsPanel.Show();
        }
        else if (detailsPanel != null)
            detailsPanel.Hide();
    }

    public void OnServerResult(DownloadResult result, GameStatsProfile payload)
    {
        int status = Status;
        if (status == 2 || status == -4)
            actionButtonCollider.enabled = true;
        StatsLoaded loaded = new StatsLoaded(this, payload);
        DownloadResultHandler.Dispatch(result, loaded.OnSuccess, NoAction1, NoAction2, true);
    }

    public void OnReplaced(GameSelectionChallenges.ChallengeObject newObject, Action onDone)
    {
        slideOffset = background.width;
        GameObject made = UITools.AddChild(gameObject, rowPrefab);
        // A template kept inactive in the scene makes an inactive copy.
        made.SetActive(true);
        GameSelectionChallengeRow clone = made.GetComponent<GameSelectionChallengeRow>();
        clone.Init();
        clone.Show(newObject);
        clone.SetRowIndex(rowIndex, lastRowBehaviour.enabled);
        made.transform.localPosition = new Vector3(-slideOffset, 0, 0);
        clone.SetMarkerHidden(true);
        Replacement replacement = new Replacement(this, clone, onDone);
        GameUtils.InvokeAfterDelay(this, Time.deltaTime, replacement.Run);
    }

    public void OnSlideTweenUpdate(Tweener.InternalState state, float t)
    {
        Vector3 p = cachedTransform.localPosition;
        cachedTransform.localPosition = new Vector3(Mathf.Lerp(slideOffset, 0, Mathf.Clamp01(t)), p.y, p.z);
    }

    public void OnExpandTweenState(Tweener.InternalState state)
    {
        if (challengeObject == null)
            return;
        if (state == Tweener.InternalState.AtStart)
        {
            background.SetHeight(collapsedHeight);
            challengeObject.SetSelected(false);
        }
        else if (state == Tweener.InternalState.AtEnd)
        {
            background.SetHeight(collapsedHeight + detailsHeight);
            challengeObject.SetSelected(true);
        }
    }

    static GameSelectionChallengeRow RowOf(Container cell)
    {
        if (cell == null)
            return null;
        GameSelectionChallengeRow row = cell.View as GameSelectionChallengeRow;
        if (row == null && cell.Item != null)
            row = cell.Item.GetComponent<GameSelectionChallengeRow>();
        return row;
    }

    // This row's cell and the cells after it; empty when no cell holds the row.
    public List<Container> GetCellsFromHere(List<Container> cells)
    {
        int at = cells != null ? cells.FindIndex(new OwnRowMatch(this).IsOwn) : -1;
        if (at < 0)
            return new List<Container>();
        List<Container> from = new List<Container>(cells.Count - at);
        for (int i = at; i < cells.Count; ++i)
            from.Add(cells[i]);
        return from;
    }

    static void SetBlocker(bool show)
    {
        PopupManager popups = Popups;
        if (popups == null)
            return;
        if (show)
            popups.ShowBlocker(true, false, false, null);
        else
            popups.ShowBlocker(false, true, true, null);
    }

    float ScrollY
    {
        get { return list.transform.localPosition.y; }
    }

    // The accordion: opens or closes the details, moving the cells below.
    public void OnRowClicked(GameObject clicked)
    {
        Challenge challenge = CurrentChallenge;
        if (challenge == null || list == null)
            return;
        int status = (int)challenge.Status;
        if (status == 1 || status == -6 || IsReservedOpponent(challenge))
            return;
        List<Container> visible = list.VisibleSlots();
        Container own = visible != null ? visible.Find(new OwnRowMatch(this).IsOwn) : null;
        if (own == null)
            return;
        SetBlocker(true);
        UITweenBase.TweenMethod method = (UITweenBase.TweenMethod)tweenMethod;
        if (expanded)
        {
            background.SetHeight(collapsedHeight);
            challengeObject.SetSelected(false);
            int index = own.DataIndex;
            list.ScrollToOffset(index, own.StartY - ScrollY);
            List<Container> laidOut = list.VisibleSlots();
            Container cell = laidOut.Find(new RowItemMatch(challengeObject).IsBound);
            GameSelectionChallengeRow row = RowOf(cell);
            if (row == null)
            {
                SetBlocker(false);
                return;
            }
            row.cellsFromHere = row.GetCellsFromHere(laidOut);
            row.background.SetHeight(row.collapsedHeight + row.detailsHeight);
            UIHeightTween shrink = UIHeightTween.Begin(row.background, animationTime, row.collapsedHeight);
            shrink.method = method;
            shrink.AddFinishedCallback(new ExpandTweenFinished(shrink).Run);
            for (int i = 1; i < row.cellsFromHere.Count; ++i)
            {
                Transform t = row.cellsFromHere[i].ItemTransform;
                Vector3 former = t.localPosition;
                t.localPosition = former + new Vector3(0, -row.detailsHeight, 0);
                UITweenPosition.Begin(t.gameObject, animationTime, former).method = method;
            }
            return;
        }

        cellsFromHere = GetCellsFromHere(visible);
        float d = own.StartY - ScrollY;
        List<UITweenBase> moves = new List<UITweenBase>();
        UIHeightTween grow;
        float offset;
        if (d < 0)
        {
            moves.Add(MoveBy(own, d, method));
            grow = Grow(method);
            for (int i = 1; i < cellsFromHere.Count; ++i)
                moves.Add(MoveBy(cellsFromHere[i], d - detailsHeight, method));
            // This row ends at the top of the view.
            offset = 0;
        }
        else
        {
            int i = visible.IndexOf(own);
            float e = own.EndY + detailsHeight - (ScrollY + list.Panel.baseClipRegion.w);
            if (e > 0)
            {
                // The opened row ends at the bottom of the view, or starts at its top when it is taller than
                // the view: never moved above the clip's top.
                float shift = Mathf.Min(e, d);
                grow = Grow(method);
                for (int k = i + 1; k < visible.Count; ++k)
                    moves.Add(MoveBy(visible[k], shift - detailsHeight, method));
                for (int k = 0; k <= i; ++k)
                    moves.Add(MoveBy(visible[k], shift, method));
                offset = d - shift;
            }
            else
            {
                cellsFromHere = GetCellsFromHere(visible);
                grow = Grow(method);
                for (int k = 1; k < cellsFromHere.Count; ++k)
                    moves.Add(MoveBy(cellsFromHere[k], -detailsHeight, method));
                // This row stays where it is.
                offset = d;
            }
        }
        UITweenBase last = moves.Count > 0 ? moves[moves.Count - 1] : grow;
        last.AddFinishedCallback(new OpenTweenFinished(this, last, own.DataIndex, offset).Run);
    }

    UIHeightTween Grow(UITweenBase.TweenMethod method)
    {
        background.SetHeight(collapsedHeight);
        UIHeightTween grow = UIHeightTween.Begin(background, animationTime, collapsedHeight + detailsHeight);
        grow.method = method;
        return grow;
    }

    UITweenBase MoveBy(Container cell, float dy, UITweenBase.TweenMethod method)
    {
        Transform t = cell.ItemTransform;
        UITweenPosition move = UITweenPosition.Begin(t.gameObject, animationTime, t.localPosition + new Vector3(0, dy, 0));
        move.method = method;
        return move;
    }

    // The statistics of the opponent, shown once they arrive.
    sealed class StatsLoaded
    {
        readonly GameSelectionChallengeRow row;
        readonly GameStatsProfile stats;

        public StatsLoaded(GameSelectionChallengeRow row, GameStatsProfile stats)
        {
            this.row = row;
            this.stats = stats;
        }

        public void OnSuccess()
        {
            if (row == null || stats == null)
                return;
            row.detailsRoot.SetActive(true);
            row.statLabel1.SetText(stats.value1 + string.Empty);
            row.statLabel2.SetText(stats.value2 + StatsSuffix);
            row.statLabel3.SetText(stats.value3 + string.Empty);
            int sum = 0, best = 0, bestKey = 1;
            if (stats.countsByKind != null)
            {
                foreach (KeyValuePair<RockPaperScissors, int> entry in stats.countsByKind)
                {
                    sum += entry.Value;
                    if (entry.Value > best)
                    {
                        best = entry.Value;
                        bestKey = (int)entry.Key;
                    }
                }
            }
            if (sum > 0)
            {
                row.favouriteLabel.gameObject.SetActive(true);
                row.favouriteIcon.gameObject.SetActive(true);
                int count;
                stats.countsByKind.TryGetValue((RockPaperScissors)bestKey, out count);
                float share = (float)Math.Round((double)((float)count / sum * 100.0f), MidpointRounding.ToEven);
                row.favouriteLabel.SetText(share + StatsSuffix);
                if (bestKey >= 1 && bestKey <= 3)
                    row.favouriteIcon.spriteName = StyleIconSprites[bestKey - 1];
            }
            else
            {
                row.favouriteLabel.gameObject.SetActive(false);
                row.favouriteIcon.gameObject.SetActive(false);
            }
        }
    }

    // The slide that carries the temporary row out while the row's own entry goes.
    sealed class Replacement
    {
        readonly GameSelectionChallengeRow row;
        readonly GameSelectionChallengeRow clone;
        readonly Action onDone;

        public Replacement(GameSelectionChallengeRow row, GameSelectionChallengeRow clone, Action onDone)
        {
            this.row = row;
            this.clone = clone;
            this.onDone = onDone;
        }

        public void Run()
        {
            if (row.CurrentChallenge != null)
                ChallengeBadges.MarkSeen(row.CurrentChallenge);
            row.SetMarkerHidden(true);
            row.Show(row.challengeObject);
            clone.transform.localPosition = new Vector3(-row.slideOffset, 0, 0);
            row.cachedTransform.localPosition = row.cachedTransform.localPosition + new Vector3(row.slideOffset, 0, 0);
            SetBlocker(true);
            row.slideTween.SnapToStart();
            AudioClip[] clips = row.replaceSounds;
            // Without clips the slide runs silent.
            if (clips != null && clips.Length > 0)
                SoundsManager.PlayEffect(clips[UITools.RandomInclusive(0, clips.Length - 1)]);
            row.slideTween.PlayForward(Finished);
        }

        void Finished()
        {
            SetBlocker(false);
            if (clone != null)
                NerraEngine.Object.Destroy(clone.gameObject);
            GameUtils.InvokeIfSet(onDone);
        }
    }

    // Whether a cell holds the row.
    sealed class OwnRowMatch
    {
        readonly GameSelectionChallengeRow row;

        public OwnRowMatch(GameSelectionChallengeRow row)
        {
            this.row = row;
        }

        public bool IsOwn(Container cell)
        {
            return RowOf(cell) == row;
        }
    }

    // Whether a cell's row shows the entry.
    sealed class RowItemMatch
    {
        readonly GameSelectionChallenges.ChallengeObject item;

        public RowItemMatch(GameSelectionChallenges.ChallengeObject item)
        {
            this.item = item;
        }

        public bool IsBound(Container cell)
        {
            GameSelectionChallengeRow row = RowOf(cell);
            return row != null && row.challengeObject == item;
        }
    }

    // Ends the closing: unblocks once.
    sealed class ExpandTweenFinished
    {
        readonly UITweenBase tween;

        public ExpandTweenFinished(UITweenBase tween)
        {
            this.tween = tween;
        }

        public void Run()
        {
            SetBlocker(false);
            tween.onFinished.Clear();
        }
    }

    // Ends the opening: the entry open, the list laid out again from the row's cell with the row where the
    // move left it, then unblocks once.
    sealed class OpenTweenFinished
    {
        readonly GameSelectionChallengeRow row;
        readonly UITweenBase tween;
        readonly int index;
        readonly float offset;

        public OpenTweenFinished(GameSelectionChallengeRow row, UITweenBase tween, int index, float offset)
        {
            this.row = row;
            this.tween = tween;
            this.index = index;
            this.offset = offset;
        }

        public void Run()
        {
            if (row.challengeObject != null)
                row.challengeObject.SetSelected(true);
            if (row.list != null)
                row.list.ScrollToOffset(index, offset);
            SetBlocker(false);
            tween.onFinished.Clear();
        }
    }

    // The waiting text: the words and 0 to 3 dots, again every half second while the row runs.
    sealed class WaitingDots
    {
        readonly GameSelectionChallengeRow row;
        readonly Action self;
        int dots;

        public WaitingDots(GameSelectionChallengeRow row)
        {
            this.row = row;
            self = Run;
        }

        public void Run()
        {
            if (row == null || row.waiting != this)
                return;
            string text = LocalizedText.Get(TextId.ChallengeWaiting);
            dots = dots % 4;
            for (int i = 0; i < dots; ++i)
                text += WaitingSuffix;
            row.waitingLabel.SetText(text);
            GameUtils.InvokeAfterDelay(row, 0.5f, self);
            dots += 1;
        }
    }
}
