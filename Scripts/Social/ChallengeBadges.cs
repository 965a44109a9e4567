using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// One remembered challenge: the opponent's user id, the player's user id when it was remembered and the
// challenge's status then.
public class SeenChallenge
{
    public string ChallengeKey;
    public string UserId;
    public int Status;

    public SeenChallenge(string userId, string challengeKey, int status)
    {
        UserId = userId;
        ChallengeKey = challengeKey;
        Status = status;
    }
}

// Per challenge category the count of challenges the player has not looked at: new ones and ones whose status
// changed since. The baselines of the friends and random categories persist in the save store, tagged with the
// player's user id. Main thread.
public static class ChallengeBadges
{
    public const int RandomSlot = 7;
    public const int FriendsSlot = 8;
    public const string UserIdKey = "userId";
    public const string ChallengeKeyKey = "challengeKey";
    public const string StatusKey = "status";
    public const string InvalidSlotText = "ChallengeBadges: the remembered challenges of slot {0} do not read; they start empty";

    public static readonly Dictionary<ChallengeCategory, Dictionary<string, SeenChallenge>> Seen =
        new Dictionary<ChallengeCategory, Dictionary<string, SeenChallenge>>();
    public static readonly Dictionary<ChallengeCategory, Dictionary<string, SeenChallenge>> Known =
        new Dictionary<ChallengeCategory, Dictionary<string, SeenChallenge>>();
    public static readonly Dictionary<ChallengeCategory, int> NewCounts = new Dictionary<ChallengeCategory, int>();

    public static event Action<ChallengeCategory, int> NewCountChanged;

    static ChallengeBadges()
    {
        foreach (ChallengeCategory category in ChallengeCategory.All)
        {
            Seen[category] = new Dictionary<string, SeenChallenge>();
            Known[category] = new Dictionary<string, SeenChallenge>();
            NewCounts[category] = 0;
        }
    }

    static string CurrentUserId
    {
        get { return UserManager.CurrentUser != null ? UserManager.CurrentUser.Id : string.Empty; }
    }

    static string KeyOf(Challenge challenge)
    {
        return challenge.Participant != null && challenge.Participant.userId != null ? challenge.Participant.userId : string.Empty;
    }

    // The save slot of a persisted category; -1 for the others.
    static int SlotOf(ChallengeCategory category)
    {
        if (category == ChallengeCategory.Second)
            return RandomSlot;
        if (category == ChallengeCategory.First)
            return FriendsSlot;
        return -1;
    }

    static Dictionary<string, SeenChallenge> Table(Dictionary<ChallengeCategory, Dictionary<string, SeenChallenge>> tables,
        ChallengeCategory category)
    {
        Dictionary<string, SeenChallenge> table;
        if (!tables.TryGetValue(category, out table))
        {
            table = new Dictionary<string, SeenChallenge>();
            tables[category] = table;
        }
        return table;
    }

    public static int GetNewCount(ChallengeCategory category)
    {
        int count;
        return NewCounts.TryGetValue(category, out count) ? count : 0;
    }

    static void RaiseNewCountChanged(ChallengeCategory category, int count)
    {
        GameUtils.InvokeIfSet(NewCountChanged, category, count);
    }

    static bool IsSettled(ChallengeStatus status)
    {
        return status == ChallengeStatus.Three || status == ChallengeStatus.One || status == ChallengeStatus.Minus1;
    }

    // Recounts each category of the map in the map's order; the save store is saved once when anything changed.
    public static void UpdateFromChallenges(Dictionary<ChallengeCategory, List<Challenge>> challenges)
    {
        bool changed = false;
        string user = CurrentUserId;
        foreach (KeyValuePair<ChallengeCategory, List<Challenge>> entry in challenges)
        {
            ChallengeCategory category = entry.Key;
            List<Challenge> list = entry.Value ?? new List<Challenge>();
            Dictionary<string, SeenChallenge> baseline = Table(Known, category);
            if (baseline.Count == 0)
                baseline = Load(category);
            if (baseline.Count > 0)
            {
                IEnumerator<SeenChallenge> first = baseline.Values.GetEnumerator();
                first.MoveNext();
                if (first.Current.UserId != user)
                {
                    baseline.Clear();
                    changed = true;
                }
            }
            Dictionary<string, SeenChallenge> fresh = new Dictionary<string, SeenChallenge>();
            foreach (Challenge challenge in list)
            {
                string key = KeyOf(challenge);
                SeenChallenge known;
                if (IsSettled(challenge.Status) || (baseline.TryGetValue(key, out known) && known.Status == (int)challenge.Status))
                {
                    fresh[key] = new SeenChallenge(user, key, (int)challenge.Status);
                    changed = true;
                }
            }
            int count = list.Count - fresh.Count;
            NewCounts[category] = count;
            Known[category] = fresh;
            Seen[category] = new Dictionary<string, SeenChallenge>(fresh);
            RaiseNewCountChanged(category, count);
            Write(category, fresh);
        }
        if (changed)
            GameSave.Save();
    }

    public static bool IsSeen(Challenge challenge)
    {
        if (challenge.Id == TutorialChallengeManager.TutorialChallengeId)
            return true;
        SeenChallenge seen;
        return Table(Seen, challenge.Category).TryGetValue(KeyOf(challenge), out seen) && seen.Status == (int)challenge.Status;
    }

    public static void MarkSeen(Challenge challenge)
    {
        Dictionary<string, SeenChallenge> seen = Table(Seen, challenge.Category);
        string key = KeyOf(challenge);
        SeenChallenge entry;
        if (!seen.TryGetValue(key, out entry))
        {
            int count = GetNewCount(challenge.Category) - 1;
            NewCounts[challenge.Category] = count;
            seen[key] = new SeenChallenge(CurrentUserId, key, (int)challenge.Status);
            RaiseNewCountChanged(challenge.Category, count);
        }
        else if (entry.Status != (int)challenge.Status)
        {
            seen[key] = new SeenChallenge(CurrentUserId, key, (int)challenge.Status);
            RaiseNewCountChanged(challenge.Category, GetNewCount(challenge.Category));
        }
    }

    public static void Remember(Challenge challenge)
    {
        Table(Known, challenge.Category)[KeyOf(challenge)] = new SeenChallenge(CurrentUserId, KeyOf(challenge), (int)challenge.Status);
    }

    public static void Forget(Challenge challenge)
    {
        Table(Known, challenge.Category).Remove(KeyOf(challenge));
    }

    // No text or text of no value loads empty; a slot of another shape loads empty with one error and is
    // rewritten by the next update.
    static Dictionary<string, SeenChallenge> Load(ChallengeCategory category)
    {
        Dictionary<string, SeenChallenge> table = new Dictionary<string, SeenChallenge>();
        int slot = SlotOf(category);
        if (slot < 0)
            return table;
        string text = GameSave.GetString(slot);
        if (string.IsNullOrEmpty(text))
            return table;
        object value;
        try
        {
            value = JsonCodec.Deserialize(text);
        }
        catch (Exception)
        {
            value = InvalidMarker;
        }
        if (value == null)
            return table;
        List<object> list = value as List<object>;
        if (list == null)
            return Invalid(slot);
        foreach (object item in list)
        {
            Dictionary<string, object> entry = item as Dictionary<string, object>;
            object user, key, status;
            if (entry == null || !entry.TryGetValue(UserIdKey, out user) || !entry.TryGetValue(ChallengeKeyKey, out key)
                || !entry.TryGetValue(StatusKey, out status) || !(user is string) || !(key is string) || !(status is long)
                || (long)status < int.MinValue || (long)status > int.MaxValue)
                return Invalid(slot);
            table[(string)key] = new SeenChallenge((string)user, (string)key, (int)(long)status);
        }
        return table;
    }

    static readonly object InvalidMarker = new object();

    static Dictionary<string, SeenChallenge> Invalid(int slot)
    {
        Debug.LogError(string.Format(InvalidSlotText, slot));
        return new Dictionary<string, SeenChallenge>();
    }

    static void Write(ChallengeCategory category, Dictionary<string, SeenChallenge> table)
    {
        int slot = SlotOf(category);
        if (slot < 0)
            return;
        List<object> list = new List<object>(table.Count);
        foreach (SeenChallenge entry in table.Values)
        {
            list.Add(new Dictionary<string, object>
            {
                { UserIdKey, entry.UserId }, { ChallengeKeyKey, entry.ChallengeKey }, { StatusKey, (long)entry.Status },
            });
        }
        GameSave.SetString(slot, JsonCodec.Serialize(list));
    }
}
