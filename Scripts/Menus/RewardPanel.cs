using System;
using System.Collections;
using NerraEngine;

// The match result's reward panel. Shown with the finished challenge, it plays the fight's award one part
// after another: the coins into the balance through its coin counter, the experience into the selected
// character's bar through its profile panel (each level-up with the overlay and the celebration burst), then
// the player's pending rank gain through its rank progress. A challenge against another player then shows its
// summary, the challenge result screen, for a while; then the panel reports done. Its next step reads the
// user's data again (the match changed it), covers the screen and leaves the match through the game flow.
// Main thread only.
public class RewardPanel : ShowHideItem
{
    public const string RefreshFailedLog = "RewardPanel: the user's data could not be read: ";
    // Logged as each part of the award starts playing, and once the panel is done.
    public const string CoinsLog = "RewardPanel: the coins ";
    public const string ExperienceLog = "RewardPanel: the experience ";
    public const string LevelUpLog = "RewardPanel: a level-up to ";
    public const string RankLog = "RewardPanel: the rank gain ";
    public const string SummaryLog = "RewardPanel: the challenge's summary";
    public const string DoneLog = "RewardPanel: done";
    public const string CelebrationEffectName = "fx_open_celebrate";
    public const int StageLayer = 9;
    // The panels' batches take the render queues from 3000 up, one each: the burst draws after them all.
    public const int BurstRenderQueue = 3900;

    public CoinCounter coinCounter;
    public CharacterProfilePanel profilePanel;
    public RankProgressPanel rankProgress;
    public CalloutOverlay levelUpOverlay;
    // The profile's own widget, faded out under the level-up's callout, which shows its texts in their places.
    public UIWidget levelUpFadeWidget;
    public float fadeRate = 2.0f;
    // Where a level-up's celebration burst is spawned.
    public Transform burstAnchor;
    // The panel's own parts, out of the way while the challenge's summary covers the view.
    public GameObject body;
    // How long the summary stays once it has shown everything.
    public float summarySeconds = 3.0f;
    public float overlaySeconds = 0.5f;
    public float celebrationSeconds = 2.0f;
    // The pause between two parts of the award.
    public float stepPause = 0.3f;

    // Invoked when the panel is done with the challenge it was shown with.
    [NonSerialized]
    public Action completed;
    [NonSerialized]
    public Challenge challenge;
    // The award being played: the pending reward as the fight's answer announced it, copied.
    [NonSerialized]
    public RewardData award;
    // The showing the callbacks belong to; a hide or a new show leaves the older callbacks without effect.
    [NonSerialized]
    public int showing;
    [NonSerialized]
    public PooledEffect burst;
    [NonSerialized]
    public ChallengeResultScreen summary;

    public override void Initialize()
    {
        if (coinCounter != null)
            coinCounter.Initialize();
        if (profilePanel != null)
            profilePanel.Initialize();
        if (rankProgress != null)
            rankProgress.Initialize();
        if (levelUpOverlay != null)
            levelUpOverlay.Initialize();
    }

    // A reward already taken (or none announced) leaves nothing to play but the summary.
    public void Show(Challenge shown)
    {
        challenge = shown;
        ++showing;
        Show();
        award = !ProgressNotices.RewardTaken && ProgressNotices.PendingReward != null
            ? ProgressNotices.PendingReward.Clone() : null;
        if (coinCounter != null)
            coinCounter.Show();
        if (profilePanel != null)
            profilePanel.Show();
        if (rankProgress != null)
            rankProgress.Show();
        if (levelUpOverlay != null)
            levelUpOverlay.Hide();
        // A hide during a level-up left the profile faded.
        if (levelUpFadeWidget != null)
            levelUpFadeWidget.alpha = 1.0f;
        if (body != null)
            body.SetActive(true);
        int run = showing;
        if (award == null)
        {
            ShowSummary(run);
            return;
        }
        PlayCoins(run);
    }

    public override void Hide()
    {
        ++showing;
        StopAllCoroutines();
        DespawnBurst();
        CloseSummary();
        if (coinCounter != null)
            coinCounter.Hide();
        if (rankProgress != null)
            rankProgress.Hide();
        if (levelUpOverlay != null)
            levelUpOverlay.Hide();
        base.Hide();
    }

    bool Current(int run)
    {
        return run == showing && GetCachedGameObject().activeInHierarchy;
    }

    void PlayCoins(int run)
    {
        int coins = award.secondValue;
        if (coins <= 0 || coinCounter == null || UserManager.CurrentUser == null)
        {
            PlayExperience(run);
            return;
        }
        Debug.Log(CoinsLog + coins + " to " + (UserManager.CurrentUser.coins + coins));
        UserManager.ChangeBalance(coins);
        ProgressNotices.MarkCoinsCounted();
        StartCoroutine(AfterCount(run));
    }

    // The counter's queue empties once its count has reached the balance.
    IEnumerator AfterCount(int run)
    {
        while (coinCounter.queue.Count > 0)
            yield return null;
        yield return Pause();
        PlayExperience(run);
    }

    IEnumerator Pause()
    {
        float t = 0.0f;
        while (t < stepPause)
        {
            yield return null;
            t += GameSpeedManager.DeltaTime;
        }
    }

    void PlayExperience(int run)
    {
        if (!Current(run))
            return;
        if (profilePanel == null || award.firstValue <= 0)
        {
            PlayRank(run);
            return;
        }
        Debug.Log(ExperienceLog + award.firstValue);
        profilePanel.PlayExperienceGain(award, (record, next) => OnLevelStep(run, record, next));
    }

    // The profile's animation runs on the global host: after a hide its steps go on without the panel.
    void OnLevelStep(int run, StatsForLevelUpAnimation record, Action next)
    {
        if (!Current(run))
        {
            GameUtils.InvokeIfSet(next);
            return;
        }
        if (record == null)
        {
            GameUtils.InvokeIfSet(next);
            StartCoroutine(Then(Pause(), () => PlayRank(run)));
            return;
        }
        Debug.Log(LevelUpLog + record.newLevelText);
        // Leaving, the callout brings the panel to the new level's state (at the last level its caption instead
        // of the bar) before the rest.
        CalloutOverlay.FadeUnder(this, levelUpFadeWidget, fadeRate, true);
        levelUpOverlay.ShowFor(CalloutDescription.ForLevelUp(record), overlaySeconds, hide =>
        {
            if (!Current(run))
            {
                GameUtils.InvokeIfSet(hide);
                GameUtils.InvokeIfSet(next);
                return;
            }
            SpawnBurst();
            GameUtils.InvokeAfterDelay(this, celebrationSeconds, () =>
            {
                GameUtils.InvokeIfSet(hide);
                CalloutOverlay.FadeUnder(this, levelUpFadeWidget, fadeRate, false);
                GameUtils.InvokeIfSet(next);
            });
        });
    }

    static IEnumerator Then(IEnumerator first, Action then)
    {
        while (first.MoveNext())
            yield return first.Current;
        then();
    }

    // The celebration prefab through the effect pool, under the anchor on the stage layer.
    public PooledEffect SpawnBurst()
    {
        DespawnBurst();
        GameObject parent = burstAnchor != null ? burstAnchor.gameObject : GetCachedGameObject();
        burst = PoolRegistry.EffectPool.Spawn(CelebrationEffectName, parent);
        GameUtils.SetLayerRecursively(burst.gameObject, StageLayer);
        Renderer drawn = burst.GetComponent<Renderer>();
        if (drawn != null)
            drawn.material.renderQueue = BurstRenderQueue;
        return burst;
    }

    void DespawnBurst()
    {
        if (burst != null && burst.gameObject.activeSelf)
            burst.Stop(true);
        burst = null;
    }

    // The points of the player's rank steps not presented yet, as the rank progress fills them.
    public static int PendingRankGain()
    {
        RankData rank = UserManager.CurrentUser != null ? UserManager.CurrentUser.rank : null;
        return rank != null && rank.PendingGain > 0 ? rank.PendingGain * rank.GetPointsPerStep() : 0;
    }

    void PlayRank(int run)
    {
        if (!Current(run))
            return;
        int gain = PendingRankGain();
        if (rankProgress == null || gain <= 0)
        {
            ShowSummary(run);
            return;
        }
        Debug.Log(RankLog + gain);
        // The bar stays where the gain took it (a completed step full); the hub moves the record on.
        rankProgress.AnimateGain(gain, (consumed, stepDone) => StartCoroutine(Then(Pause(), () => ShowSummary(run))));
    }

    // A challenge another player fought with its record of both sides: neither the tutorial's nor the practice
    // fight's.
    public static bool HasSummary(Challenge shown)
    {
        return shown != null && shown.Cinematic != null && shown.Participant != null &&
               !string.IsNullOrEmpty(shown.Participant.UserId) && shown.Id != TutorialChallengeManager.TutorialChallengeId &&
               shown.Id != ChallengeManager.TestChallengeId;
    }

    void ShowSummary(int run)
    {
        if (!Current(run))
            return;
        if (!HasSummary(challenge))
        {
            Finish(run);
            return;
        }
        CloseSummary();
        Transform parent = GetCachedTransform().parent;
        summary = MenuScreen.CreatePopup<ChallengeResultScreen>(ChallengeResultScreen.ScreenName,
            parent != null ? parent.gameObject : GetCachedGameObject());
        if (body != null)
            body.SetActive(false);
        summary.onDone = () => GameUtils.InvokeAfterDelay(this, summarySeconds, () =>
        {
            if (!Current(run) || summary == null)
                return;
            summary.Leave(() =>
            {
                CloseSummary();
                if (body != null)
                    body.SetActive(true);
                Finish(run);
            });
        });
        Debug.Log(SummaryLog);
        summary.Show(challenge);
    }

    void CloseSummary()
    {
        if (summary == null)
            return;
        summary.Hide();
        NerraEngine.Object.Destroy(summary.gameObject);
        summary = null;
    }

    void Finish(int run)
    {
        if (run != showing)
            return;
        Debug.Log(DoneLog);
        GameUtils.InvokeIfSet(completed);
    }

    // The callback, when set, runs once the flow has moved on, before the screen is uncovered. A failed read
    // is logged and the match is left all the same: the user's data is read again later.
    public void NextStep(Action callback)
    {
        if (challenge == null)
        {
            Leave(callback);
            return;
        }
        UserManager.RefreshUser(delegate(DownloadResult result, UserInformation user)
        {
            if (result != DownloadResult.Success)
                Debug.LogWarning(RefreshFailedLog + result);
            Leave(callback);
        });
    }

    void Leave(Action callback)
    {
        ScreenFader fader = ScreenFader.Instance;
        Action<Action> leave = delegate(Action uncover)
        {
            GameFlow.Advance();
            GameUtils.InvokeIfSet(callback);
            GameUtils.InvokeIfSet(uncover);
        };
        if (fader != null)
            fader.FadeOutThen(leave);
        else
            leave(null);
    }
}
