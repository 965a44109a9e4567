using System;
using System.Collections.Generic;

// The server's status codes of a challenge; what each means is the server's.
public enum ChallengeStatus
{
    Minus5 = -5,
    Minus4 = -4,
    Minus3 = -3,
    Minus2 = -2,
    Minus1 = -1,
    Zero = 0,
    One = 1,
    Two = 2,
    Three = 3,
    Four = 4,
    Five = 5,
    Six = 6,
}

// One fight offer between the player and another player, as the server lists it.
public class Challenge : IComparable<Challenge>
{
    public const string Separator = " | ";

    public Cinematic Cinematic;
    public string Id;
    public ChallengeCategory Category;
    ChallengeOpponent participant;
    List<ChallengeEntry> entries;
    public ChallengeStatus Status;
    public int SortRank;
    // Whether the viewing player is the first side, the one whose rounds are the marked entries.
    public bool ViewerIsFirstSide = true;

    // A missing participant, entry list or category gets the empty one or the second built-in category.
    public Challenge(string id, ChallengeStatus status, ChallengeOpponent participant, List<ChallengeEntry> entries,
        ChallengeCategory category)
    {
        Id = id;
        Status = status;
        this.participant = participant ?? new ChallengeOpponent(string.Empty, string.Empty, 0);
        this.entries = entries ?? new List<ChallengeEntry>();
        Category = category ?? ChallengeCategory.Second;
        SortRank = RankOf(id, status);
    }

    public ChallengeOpponent Participant
    {
        get { return participant; }
        set { participant = value; }
    }

    public List<ChallengeEntry> Entries
    {
        get { return entries; }
        set { entries = value; }
    }

    // The tutorial's challenge first, then by status; set once, at construction.
    static int RankOf(string id, ChallengeStatus status)
    {
        if (id == TutorialChallengeManager.TutorialChallengeId)
            return 0;
        switch ((int)status)
        {
            case -4:
                return 4;
            case -3:
                return 8;
            case -2:
                return 8;
            case -1:
                return 7;
            case 0:
                return 5;
            case 1:
                return 1;
            case 2:
                return 4;
            case 3:
                return 6;
            case 4:
                return 2;
            case 5:
                return 3;
            default:
                return 8;
        }
    }

    // By the category's order, then by rank.
    public int CompareTo(Challenge other)
    {
        if (other == null)
            return 1;
        int byCategory = Category.Order.CompareTo(other.Category.Order);
        if (byCategory != 0)
            return byCategory;
        return SortRank.CompareTo(other.SortRank);
    }

    public override string ToString()
    {
        return Id + Separator + Status + Separator + participant.GetDisplayName() + Separator + participant.Value;
    }

    public int CountMarked()
    {
        return Count(true);
    }

    public int CountUnmarked()
    {
        return Count(false);
    }

    int Count(bool flag)
    {
        if (entries == null)
            return 0;
        int count = 0;
        foreach (ChallengeEntry entry in entries)
        {
            if (entry.flag == flag)
                count += 1;
        }
        return count;
    }
}
