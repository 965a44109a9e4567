using System;
using System.Collections.Generic;
using Vintar.Common;

// The answers of the challenge manager's requests: they file the answered challenges into the category
// lists, raise the manager's events, drive the random-opponent polls and report to the caller. Main thread.
public partial class ChallengeManager
{
    // A list answer: on success the list is filed and kept for its lifetime, on failure every list empties;
    // the caller gets a copy of the lists either way.
    Action<DownloadResult, List<Challenge>> LoadAnswer(Action<Dictionary<ChallengeCategory, List<Challenge>>, DownloadResult> callback)
    {
        return (result, challenges) =>
        {
            if (result == DownloadResult.Success)
            {
                ApplyServerChallenges(challenges,
                    () => GameUtils.InvokeIfSet(callback, CopyChallenges(Challenges), result), true);
                return;
            }
            ChallengesCached = false;
            ClearLists();
            GameUtils.InvokeIfSet(callback, CopyChallenges(Challenges), result);
        };
    }

    // The answer of one random-opponent search, also of its re-requests and polls: each poll checks that no
    // ClearChallenges came since the search started and that the search still runs. A failed request (the
    // client-outdated result or any other) polls again after its delay with the search's first option.
    Action<DownloadResult, Challenge, float> RandomOpponentAnswer(bool firstOption, long generation)
    {
        Action<DownloadResult, Challenge, float> handler = null;
        handler = (result, challenge, delay) =>
        {
            float pollDelay = result == DownloadResult.Success ? delay : FailedPollDelaySeconds;
            DispatchQuietly(result, () =>
            {
                if (challenge.Status == ChallengeStatus.Two)
                    OnOpponentFound(challenge, result, handler);
                else if (challenge.Status == ChallengeStatus.One)
                    OnStillSearching(challenge, result, pollDelay, generation, handler);
            }, () =>
            {
                SchedulePoll(firstOption, pollDelay, generation, handler);
                RaiseChallengeUpdated(challenge, result);
            });
        };
        return handler;
    }

    // A friend's challenge takes that friend's entry and the search asks again at once; any other takes the
    // place of the random list's search under way, or joins the list.
    static void OnOpponentFound(Challenge challenge, DownloadResult result, Action<DownloadResult, Challenge, float> handler)
    {
        IsBusy = false;
        List<Challenge> friends = Challenges[ChallengeCategory.First];
        int friendIndex = friends.FindIndex(c => SameOpponent(c, challenge));
        if (friendIndex >= 0)
        {
            challenge.Category = ChallengeCategory.First;
            friends[friendIndex] = challenge;
            ChallengeCategory.Second.ActiveCount += 1;
            RaiseChallengeUpdated(challenge, result);
            DataParser.RequestChallenge(false, handler);
            return;
        }
        List<Challenge> random = Challenges[ChallengeCategory.Second];
        int searchIndex = random.FindIndex(IsSearching);
        if (searchIndex >= 0)
        {
            random[searchIndex] = challenge;
            ChallengeCategory.Second.ActiveCount += 1;
            random.Sort();
            RaiseCategoryChanged(ChallengeCategory.Second);
        }
        else
        {
            AddChallenge(ChallengeCategory.Second, challenge);
        }
        ChallengeBadges.Remember(challenge);
        RaiseChallengeUpdated(challenge, result);
    }

    static void OnStillSearching(Challenge challenge, DownloadResult result, float delay, long generation,
        Action<DownloadResult, Challenge, float> handler)
    {
        if (!Challenges[ChallengeCategory.Second].Exists(IsSearching))
        {
            AddChallenge(ChallengeCategory.Second, challenge);
            ChallengeBadges.MarkSeen(challenge);
            RaiseChallengeUpdated(challenge, result);
        }
        SchedulePoll(false, delay, generation, handler);
    }

    static void SchedulePoll(bool option, float delay, long generation, Action<DownloadResult, Challenge, float> handler)
    {
        ThreadPooling.QueueOnMainThread(() =>
        {
            if (Generation == generation && IsBusy)
                DataParser.RequestChallenge(option, handler);
        }, delay, true);
    }

    // A statistics answer: cached for its lifetime on success; a failure drops the pending entry and answers
    // a profile of zeros.
    static Action<DownloadResult, GameStatsProfile> StatsAnswer(string userId, Action<DownloadResult, GameStatsProfile> callback)
    {
        return (result, profile) =>
        {
            GameStatsProfile answered = profile;
            DispatchQuietly(result, () =>
            {
                answered.Expiry = DateTime.Now.AddSeconds(CharacterDatabase.ExpirySeconds);
                StatsCache[userId] = answered;
            }, () =>
            {
                StatsCache.Remove(userId);
                answered = new GameStatsProfile(0, 0, 0, null);
            });
            GameUtils.InvokeIfSet(callback, result, answered);
        };
    }

    // A search answer through the common error handling: on success merged with the player's own challenges
    // against the same opponents and sorted; otherwise passed on as delivered.
    static Action<List<Challenge>, DownloadResult> SearchAnswer(string query, Action<List<Challenge>, DownloadResult> callback)
    {
        return (challenges, result) =>
        {
            Action report = () => GameUtils.InvokeIfSet(callback, challenges, result);
            DownloadResultHandler.Dispatch(result, () =>
            {
                MergeSearch(query, challenges);
                challenges.Sort();
                report();
            }, report, report, false);
        };
    }

    // First the friends' challenges whose friend's name starts with the query (culture-sensitive), then each
    // entry replaced by the first challenge against its opponent in the declined and shown lists, random
    // category first.
    static void MergeSearch(string query, List<Challenge> challenges)
    {
        foreach (Challenge friendChallenge in Challenges[ChallengeCategory.First])
        {
            Friend friend = AbstractSocialManager.Instance.GetFriend(friendChallenge.Participant.UserId);
            if (friend == null || !(friend.DisplayName ?? string.Empty).StartsWith(query, StringComparison.CurrentCulture))
                continue;
            int index = challenges.FindIndex(c => SameOpponent(c, friendChallenge));
            if (index >= 0)
                challenges[index] = friendChallenge;
            else
                challenges.Add(friendChallenge);
        }
        List<Challenge>[] lists =
        {
            DeclinedChallenges[ChallengeCategory.Second], Challenges[ChallengeCategory.Second],
            DeclinedChallenges[ChallengeCategory.First], Challenges[ChallengeCategory.First],
        };
        for (int i = 0; i < challenges.Count; ++i)
        {
            Challenge entry = challenges[i];
            foreach (List<Challenge> list in lists)
            {
                Challenge own = list.Find(c => SameOpponent(c, entry));
                if (own != null)
                {
                    challenges[i] = own;
                    break;
                }
            }
        }
    }

    // A fight set-up: the challenge becomes the current one with its fight and the reward is announced.
    static Action<DownloadResult, Cinematic, RewardData> FightAnswer(Challenge challenge, bool padded,
        Action<Challenge, RewardData, DownloadResult> callback)
    {
        return (result, cinematic, reward) =>
        {
            if (result == DownloadResult.Success)
            {
                if (padded)
                {
                    while (challenge.CountMarked() < 2)
                        challenge.Entries.Add(new ChallengeEntry(CurrentCharacterType(), 1, true));
                }
                CurrentChallenge = challenge;
                challenge.Cinematic = cinematic;
                ProgressNotices.RaiseRewardReceived(reward);
            }
            GameUtils.InvokeIfSet(callback, challenge, reward, result);
        };
    }

    // A declined or withdrawn challenge leaves its list (a declined one is kept among the declined) and takes
    // the declined status of its category.
    static Action<DownloadResult> CloseAnswer(Challenge challenge, bool decline, Action<Challenge, DownloadResult> callback)
    {
        return result =>
        {
            if (result == DownloadResult.Success)
            {
                ChallengeCategory category = challenge.Category;
                ChallengeBadges.Forget(challenge);
                if (decline)
                    DeclinedChallenges[category].Add(challenge);
                RemoveChallengeAt(category, Challenges[category].IndexOf(challenge));
                if (category == ChallengeCategory.Second)
                    LogRandomChallengeRemoved();
                challenge.Status = category == ChallengeCategory.Second ? ChallengeStatus.Six : ChallengeStatus.Minus5;
            }
            GameUtils.InvokeIfSet(callback, challenge, result);
        };
    }

    // The new challenge against a friend takes the friend's entry and becomes the current one.
    static Action<Challenge, DownloadResult> OpenAnswer(Challenge challenge, Action<Challenge, DownloadResult> callback)
    {
        return (created, result) =>
        {
            if (result != DownloadResult.Success)
            {
                GameUtils.InvokeIfSet(callback, challenge, result);
                return;
            }
            created.Category = ChallengeCategory.First;
            List<Challenge> friends = Challenges[ChallengeCategory.First];
            int index = friends.FindIndex(c => SameOpponent(c, created));
            if (index >= 0)
                friends[index] = created;
            CurrentChallenge = created;
            GameUtils.InvokeIfSet(callback, created, result);
        };
    }

    // The renewed challenge takes the old one's category and place.
    static Action<Challenge, DownloadResult> RenewAnswer(Challenge old, Action<Challenge, DownloadResult> callback)
    {
        return (renewed, result) =>
        {
            if (result != DownloadResult.Success)
            {
                GameUtils.InvokeIfSet(callback, old, result);
                return;
            }
            renewed.Category = old.Category;
            ChallengeBadges.Remember(renewed);
            List<Challenge> list = Challenges[old.Category];
            int index = list.IndexOf(old);
            if (index >= 0)
                list[index] = renewed;
            list.Sort();
            GameUtils.InvokeIfSet(callback, renewed, result);
        };
    }

    // A sent challenge is shown as sent (-1) in its category; one already listed there (a friend who could
    // be challenged) is filed again rather than listed twice.
    static Action<DownloadResult> SendAnswer(Challenge challenge, Action<Challenge, DownloadResult> callback)
    {
        return result =>
        {
            if (result == DownloadResult.Success)
            {
                ChallengeCategory category = challenge.Category;
                List<Challenge> list = Challenges[category];
                int index = list.IndexOf(challenge);
                if (index >= 0)
                {
                    if (IsCounted(challenge))
                        category.ActiveCount -= 1;
                    list.RemoveAt(index);
                }
                challenge.Status = ChallengeStatus.Minus1;
                AddChallenge(category, challenge);
            }
            GameUtils.InvokeIfSet(callback, challenge, result);
        };
    }

    // The quiet dispatch of the common error handling, with every failure, not only the client-outdated
    // result, taking the failure path (whose popup only that result shows).
    static void DispatchQuietly(DownloadResult result, Action onSuccess, Action onFailure)
    {
        DownloadResultHandler.Dispatch(result, onSuccess, null, onFailure, true);
        if (result != DownloadResult.Success && result != DownloadResult.ClientOutdated)
            onFailure();
    }
}

public partial class TutorialChallengeManager
{
    // The list of the server at step 3 leads with the scripted fifth challenge, fought twice by the current
    // character against the kind it beats.
    Action<Dictionary<ChallengeCategory, List<Challenge>>, DownloadResult> StepThreeLoadAnswer(
        Action<Dictionary<ChallengeCategory, List<Challenge>>, DownloadResult> callback)
    {
        return (challenges, result) =>
        {
            if (Step == 3)
            {
                Challenge template = Scripted[4];
                List<ChallengeEntry> entries = new List<ChallengeEntry> { TutorialEntry(), TutorialEntry() };
                Challenge scripted = new Challenge(template.Id, template.Status, template.Participant, entries, null);
                challenges[ChallengeCategory.Second].Insert(0, scripted);
            }
            GameUtils.InvokeIfSet(callback, challenges, result);
        };
    }
}
