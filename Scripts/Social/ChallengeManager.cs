using System;
using System.Collections.Generic;
using System.Globalization;
using Vintar.Common;
using Vintar.Plugins.Flurry;

// The player's challenges per category and the game server's requests about them: the server's list merged
// with the friends, the opponent search, the search for a random opponent with its polls, other players'
// statistics for a short time, the fight set-up of the challenge the player opens, and a local test challenge.
// All state is static and shared by the two instances; Current picks the one that serves (the tutorial's while
// the player is in the tutorial), whose virtual operations the tutorial replaces. Requests answer on the main
// thread; local state changes only on success. Main thread only.
public partial class ChallengeManager
{
    // The texts of the local test challenge.
    public const string TestChallengeId = "test-challenge";
    public const string TestOpponentId = "test-opponent";
    public const string TestOpponentName = "TEST";
    // The level records of the test challenge's two fighters.
    public const int TestPlayerLevel = 5;
    public const int TestOpponentLevel = 4;
    // The analytics event of a declined random challenge and its parameter: how many random challenges are left.
    public const string ChallengeRemovedEvent = "challenge_removed";
    public const string RandomCountParameter = "random_challenges";
    // The poll delay after a random-opponent request that failed (the answer then carries none).
    public const float FailedPollDelaySeconds = 20.0f;
    public const string NoCurrentChallengeText = "ChallengeManager: there is no current challenge to finish";

    // Raised by every ClearChallenges; a poll runs only while the value it captured is current.
    public static long Generation;
    // The statuses that count towards a category's active count.
    public static readonly List<int> CountedStatuses;
    public static readonly ChallengeManager DefaultManager;
    public static readonly TutorialChallengeManager TutorialManager;
    // One list per category, made here and never replaced: the operations clear and refill them.
    public static readonly Dictionary<ChallengeCategory, List<Challenge>> Challenges;
    // Per category, the challenges the player declined and those the server reports as declined.
    public static readonly Dictionary<ChallengeCategory, List<Challenge>> DeclinedChallenges;
    // Other players' statistics by user id; a null value marks a request under way. Never cleared.
    public static readonly Dictionary<string, GameStatsProfile> StatsCache;
    // True from the start of a list request until the loaded list expires; LoadChallenges then answers
    // from memory.
    public static bool ChallengesCached;
    // The challenge the player opened or is fighting.
    public static Challenge CurrentChallenge;

    // A category's list changed; the flag is IsFull of the category.
    public static event Action<ChallengeCategory, bool> CategoryChanged;
    // The random-opponent search delivered or failed.
    public static event Action<Challenge, DownloadResult> ChallengeUpdated;

    // The list-lifetime action is one delegate, so a second load within the lifetime does not queue it again.
    static readonly Action ExpireCachedList = () => ChallengesCached = false;

    static ChallengeManager()
    {
        Generation = 0;
        CountedStatuses = new List<int> { 5, 4, 2, -4, -2 };
        DefaultManager = new ChallengeManager();
        TutorialManager = new TutorialChallengeManager();
        Challenges = new Dictionary<ChallengeCategory, List<Challenge>>();
        DeclinedChallenges = new Dictionary<ChallengeCategory, List<Challenge>>();
        foreach (ChallengeCategory category in ChallengeCategory.All)
        {
            Challenges[category] = new List<Challenge>();
            DeclinedChallenges[category] = new List<Challenge>();
        }
        StatsCache = new Dictionary<string, GameStatsProfile>(10);
    }

    // A random-opponent search is under way.
    public static bool IsBusy { get; set; }

    // The tutorial's manager while a user is signed in whose step has not passed the step limit.
    public static ChallengeManager Current
    {
        get
        {
            UserInformation user = UserManager.CurrentUser;
            if (user == null || user.progressLevel >= UserManager.StepLimit + 1)
                return DefaultManager;
            return TutorialManager;
        }
    }

    // The operations the tutorial can replace, in this order.

    // The answer's challenges, each replaced by the player's own challenge against the same opponent, and the
    // friends' challenges whose friend's name starts with the query.
    public virtual void SearchOpponents(string query, Action<List<Challenge>, DownloadResult> callback)
    {
        DataParser.GetPlayerEntries(query, SearchAnswer(query ?? string.Empty, callback));
    }

    // Answers at once from the cache or for no user id; a second call while a request for the id is under
    // way gets no answer.
    public virtual void GetStatsProfile(ChallengeOpponent opponent, Action<DownloadResult, GameStatsProfile> callback)
    {
        string userId = opponent != null ? opponent.UserId : null;
        if (string.IsNullOrEmpty(userId))
        {
            GameUtils.InvokeIfSet(callback, DownloadResult.Success, new GameStatsProfile(0, 0, 0, null));
            return;
        }
        GameStatsProfile cached;
        if (StatsCache.TryGetValue(userId, out cached))
        {
            if (cached == null)
                return;
            if (cached.Expiry >= DateTime.Now)
            {
                GameUtils.InvokeIfSet(callback, DownloadResult.Success, cached);
                return;
            }
        }
        StatsCache[userId] = null;
        DataParser.GetGameStatsProfile(userId, StatsAnswer(userId, callback));
    }

    // As LoadFightSetup, the match-up list first topped up to two flagged entries of the current character.
    public virtual void LoadPaddedFightSetup(Challenge challenge, Action<Challenge, RewardData, DownloadResult> callback)
    {
        DataParser.GetChallengeFight(challenge, 0, FightAnswer(challenge, true, callback));
    }

    public virtual void DeclineChallenge(Challenge challenge, Action<Challenge, DownloadResult> callback)
    {
        DataParser.DeleteChallenge(challenge.Id, CloseAnswer(challenge, true, callback));
    }

    public virtual void WithdrawChallenge(Challenge challenge, Action<Challenge, DownloadResult> callback)
    {
        DataParser.DeletePlayerEntry(challenge.Participant.UserId, CloseAnswer(challenge, false, callback));
    }

    public virtual void LoadFightSetup(Challenge challenge, Action<Challenge, RewardData, DownloadResult> callback)
    {
        DataParser.GetChallengeFight(challenge, 0, FightAnswer(challenge, false, callback));
    }

    // A friend without a challenge (status -4) gets a new one from the server; any other challenge becomes
    // the current one at once.
    public virtual void OpenChallenge(Challenge challenge, Action<Challenge, DownloadResult> callback)
    {
        if (challenge.Status == ChallengeStatus.Minus4)
        {
            DataParser.CreateChallenge(challenge.Participant.UserId, OpenAnswer(challenge, callback));
            return;
        }
        CurrentChallenge = challenge;
        GameUtils.InvokeIfSet(callback, challenge, DownloadResult.Success);
    }

    public virtual void RenewChallenge(Challenge challenge, Action<Challenge, DownloadResult> callback)
    {
        DataParser.UpdatePlayerRequest(challenge.Participant.UserId, RenewAnswer(challenge, callback));
    }

    public virtual void FinishCurrentChallenge(Action<DownloadResult> callback)
    {
        if (CurrentChallenge == null)
            throw new InvalidOperationException(NoCurrentChallengeText);
        DataParser.SendChallengeText(CurrentChallenge.Id, callback);
    }

    // A ball round's score, as the user's value; the challenge is the one the round was played for. Not one of
    // the operations the tutorial replaces.
    public void SubmitScore(Challenge challenge, int score, Action<DownloadResult> callback)
    {
        DataParser.SendUserValue(score, callback);
    }

    public virtual void SendChallenge(Challenge challenge, Action<Challenge, DownloadResult> callback)
    {
        DataParser.PostPlayerRequest(challenge.Participant.UserId, SendAnswer(challenge, callback));
    }

    // The server's answer goes to the callback as it comes.
    public virtual void AnswerChallenge(Challenge challenge, int value, Action<DownloadResult, Challenge> callback)
    {
        DataParser.AnswerChallenge(challenge, value, callback);
    }

    // Nothing while a search is under way; the results come through ChallengeUpdated and CategoryChanged.
    public virtual void FindRandomOpponent(bool option)
    {
        if (IsBusy)
            return;
        IsBusy = true;
        DataParser.RequestChallenge(option, RandomOpponentAnswer(option, Generation));
    }

    // Empties every list and ends a search and the cached list; polls queued before it do nothing. No event;
    // the current challenge and the statistics stay.
    public virtual void ClearChallenges()
    {
        IsBusy = false;
        ChallengesCached = false;
        Generation += 1;
        ClearLists();
    }

    // The callback gets a copy of the lists: from memory while the loaded list has not expired (then every
    // category is announced), else after the server's answer. A failed load empties every list.
    public virtual void LoadChallenges(Action<Dictionary<ChallengeCategory, List<Challenge>>, DownloadResult> callback)
    {
        if (ChallengesCached)
        {
            GameUtils.InvokeIfSet(callback, CopyChallenges(Challenges), DownloadResult.Success);
            foreach (ChallengeCategory category in ChallengeCategory.All)
                RaiseCategoryChanged(category);
            return;
        }
        ChallengesCached = true;
        DataParser.GetChallenges(LoadAnswer(callback));
    }

    // Files the server's list into the categories with the friends, updates the news badges, keeps the list
    // for its lifetime when asked to, resumes a search the list shows under way, then announces every
    // category and runs the completion.
    public virtual void ApplyServerChallenges(List<Challenge> serverChallenges, Action completion, bool keepCached)
    {
        Distribute(serverChallenges, AbstractSocialManager.Instance.Friends);
        ChallengeBadges.UpdateFromChallenges(Challenges);
        ChallengesCached = keepCached;
        if (keepCached)
            ThreadPooling.QueueOnMainThread(ExpireCachedList, CharacterDatabase.DelaySecondsA, true);
        if (Challenges[ChallengeCategory.Second].Exists(IsSearching))
            FindRandomOpponent(false);
        else
            IsBusy = false;
        foreach (ChallengeCategory category in ChallengeCategory.All)
        {
            Challenges[category].Sort();
            RaiseCategoryChanged(category);
        }
        GameUtils.InvokeIfSet(completion);
    }

    // Category lists.

    public static bool IsFull(ChallengeCategory category)
    {
        return category.Limit <= Challenges[category].Count;
    }

    public static void AddChallenge(ChallengeCategory category, Challenge challenge)
    {
        List<Challenge> list = Challenges[category];
        list.Add(challenge);
        list.Sort();
        if (IsCounted(challenge))
            category.ActiveCount += 1;
        RaiseCategoryChanged(category);
    }

    // A negative index (a challenge not in the list) changes nothing.
    public static void RemoveChallengeAt(ChallengeCategory category, int index)
    {
        if (index < 0)
            return;
        List<Challenge> list = Challenges[category];
        if (IsCounted(list[index]))
            category.ActiveCount -= 1;
        list.RemoveAt(index);
        RaiseCategoryChanged(category);
    }

    // New lists holding the same challenges.
    public static Dictionary<ChallengeCategory, List<Challenge>> CopyChallenges(Dictionary<ChallengeCategory, List<Challenge>> map)
    {
        Dictionary<ChallengeCategory, List<Challenge>> copy = new Dictionary<ChallengeCategory, List<Challenge>>();
        foreach (KeyValuePair<ChallengeCategory, List<Challenge>> entry in map)
            copy[entry.Key] = new List<Challenge>(entry.Value);
        return copy;
    }

    // The friends' challenges (a challenge that can be sent shown as -4, a declined one as -5) and a placeholder
    // for each friend without one go to the friends category; of the others the declined ones (6) to the random
    // category's declined list, once per opponent, the rest to the random category. The friend list is
    // consumed; the server list is read from a copy, so the caller's list stays whole.
    public static void Distribute(List<Challenge> serverChallenges, List<Friend> friends)
    {
        ClearLists();
        List<Challenge> remaining = serverChallenges != null ? new List<Challenge>(serverChallenges) : new List<Challenge>();
        friends = friends ?? new List<Friend>();
        List<Challenge> friendList = Challenges[ChallengeCategory.First];
        for (int i = friends.Count - 1; i >= 0; --i)
        {
            Friend friend = friends[i];
            bool had = false;
            int index;
            while ((index = remaining.FindIndex(c => c.Participant.UserId == friend.UserId)) >= 0)
            {
                Challenge challenge = remaining[index];
                if (challenge.Status == ChallengeStatus.Minus2 || challenge.Status == ChallengeStatus.Minus1)
                    challenge.Status = ChallengeStatus.Minus4;
                else if (challenge.Status == ChallengeStatus.Six)
                    challenge.Status = ChallengeStatus.Minus5;
                challenge.Category = ChallengeCategory.First;
                friendList.Add(challenge);
                remaining.RemoveAt(index);
                had = true;
            }
            if (had)
                friends.RemoveAt(i);
        }
        foreach (Friend friend in friends)
        {
            friendList.Add(new Challenge(string.Empty, ChallengeStatus.Minus4,
                new ChallengeOpponent(friend.UserId, friend.DisplayName, 0), new List<ChallengeEntry>(), ChallengeCategory.First));
        }
        List<Challenge> declined = DeclinedChallenges[ChallengeCategory.Second];
        foreach (Challenge challenge in remaining)
        {
            if (challenge.Status == ChallengeStatus.Six)
            {
                if (!declined.Exists(c => SameOpponent(c, challenge)))
                    declined.Add(challenge);
            }
            else
            {
                challenge.Category = ChallengeCategory.Second;
                Challenges[ChallengeCategory.Second].Add(challenge);
            }
        }
        foreach (ChallengeCategory category in ChallengeCategory.All)
            category.ActiveCount = Challenges[category].FindAll(IsCounted).Count;
    }

    // The local test challenge of the debug menu, without the server: a challenge against a fixed opponent
    // with three flagged match-up entries and its fight; the tutorial missions; a pending reward.
    public static void SetupTestChallenge(bool buildFight, bool dealTutorialMissions, bool grantReward)
    {
        if (buildFight)
        {
            ChallengeOpponent opponent = new ChallengeOpponent(TestOpponentId, TestOpponentName, 0);
            if (CurrentChallenge == null)
                CurrentChallenge = new Challenge(TestChallengeId, ChallengeStatus.Four, opponent, null, null);
            else if (CurrentChallenge.Participant == null || string.IsNullOrEmpty(CurrentChallenge.Participant.UserId))
                CurrentChallenge = new Challenge(CurrentChallenge.Id, CurrentChallenge.Status, opponent, null, null);
            while (CurrentChallenge.CountMarked() <= 2)
                CurrentChallenge.Entries.Add(new ChallengeEntry(CurrentCharacterType(), 1, true));
            RoundSide player = new RoundSide(TestFighter(CurrentCharacterData(), TestPlayerLevel), 0, 0, 0);
            RoundSide other = new RoundSide(TestFighter(FirstCharacterData(), TestOpponentLevel), 0, 0, 0);
            CurrentChallenge.Cinematic = new Cinematic(new MatchSetup(player, other, true, true));
        }
        if (dealTutorialMissions)
            ProgressNotices.DealTutorialMissions();
        if (grantReward)
            ProgressNotices.SetPendingReward(new RewardData(200, 10000, 0));
    }

    // A fighter of the test fight: the arena is drawn from its fighters' characters, so each has one.
    static CharacterInformation TestFighter(CharacterData data, int level)
    {
        CharacterInformation information = new CharacterInformation();
        information.characterData = data;
        information.levelEntry = LevelRecord(level);
        return information;
    }

    // Helpers.

    // The game data's level record of that number; the last level is open, so a number beyond the table is
    // in it. Null before the game data.
    public static CharacterLevel LevelRecord(int number)
    {
        List<CharacterLevel> levels = CharacterDatabase.CharacterLevels;
        CharacterLevel found = levels.Find(l => l.Level == number);
        if (found != null || levels.Count == 0)
            return found;
        CharacterLevel last = levels[levels.Count - 1];
        return last.Level < number ? last : null;
    }

    // The character type of the character in use; 0 without one.
    protected static int CurrentCharacterType()
    {
        CharacterData data = CurrentCharacterData();
        return data != null ? (int)data.Type : 0;
    }

    protected static CharacterData CurrentCharacterData()
    {
        CharacterInformation current = CharacterSelection.Current;
        return current != null ? current.characterData : null;
    }

    static CharacterData FirstCharacterData()
    {
        foreach (CharacterData data in CharacterDatabase.Get().Values)
            return data;
        return null;
    }

    protected static bool SameOpponent(Challenge a, Challenge b)
    {
        return a.Participant.UserId == b.Participant.UserId;
    }

    static bool IsSearching(Challenge challenge)
    {
        return challenge.Status == ChallengeStatus.One;
    }

    static bool IsCounted(Challenge challenge)
    {
        return CountedStatuses.Contains((int)challenge.Status);
    }

    static void ClearLists()
    {
        foreach (ChallengeCategory category in ChallengeCategory.All)
        {
            Challenges[category].Clear();
            DeclinedChallenges[category].Clear();
        }
    }

    protected static void RaiseCategoryChanged(ChallengeCategory category)
    {
        GameUtils.InvokeIfSet(CategoryChanged, category, IsFull(category));
    }

    static void RaiseChallengeUpdated(Challenge challenge, DownloadResult result)
    {
        GameUtils.InvokeIfSet(ChallengeUpdated, challenge, result);
    }

    // The analytics event of a declined random challenge, with the count of random challenges left.
    static void LogRandomChallengeRemoved()
    {
        FlurryPlugin.LogEvent(ChallengeRemovedEvent, new Dictionary<string, string>
        {
            { RandomCountParameter, Challenges[ChallengeCategory.Second].Count.ToString(CultureInfo.InvariantCulture) },
        });
    }
}
