using System;
using System.Collections.Generic;
using NerraEngine;

public enum RoundHitKind
{
    Normal = 0,
    Special = 1,
    SuperMove = 2,
    Countered = 3,
    ShowOff = 4,
}

// One hit of a move: its kind, the share of a bar it fills and the show-off shown with it (or null).
public class RoundHit
{
    public object ShowOff;
    public RoundHitKind Kind;
    public float Value;

    public RoundHit(RoundHitKind kind)
    {
        Kind = kind;
    }
}

// One side of a fight: the fighter, its points and, after the simulation, its moves.
public class RoundSide
{
    List<int> counteredMoves;
    List<List<RoundHit>> moveHits;
    int specialHits;
    int totalHits;

    public CharacterInformation Information { get; set; }
    public List<CharacterRoundLogic.SuperMoveShowOff> SuperMoves { get; set; }
    public List<CharacterRoundLogic.MoveShowOff> MoveShowOffs { get; set; }
    public int TotalPoints { get; set; }
    public int MovePoints { get; set; }
    public int SuperPoints { get; set; }
    public int BasePoints { get; set; }

    public RoundSide(CharacterInformation information, int superPoints, int basePoints, int movePoints)
    {
        moveHits = new List<List<RoundHit>>();
        Information = information;
        SuperPoints = superPoints;
        BasePoints = basePoints;
        MovePoints = movePoints;
        SuperMoves = new List<CharacterRoundLogic.SuperMoveShowOff>();
        SuperMoves.Add(new CharacterRoundLogic.SuperMoveShowOff(superPoints));
        MoveShowOffs = new List<CharacterRoundLogic.MoveShowOff>();
        if (movePoints > 0)
            MoveShowOffs.Add(new CharacterRoundLogic.MoveShowOff(movePoints));
        counteredMoves = new List<int>();
        TotalPoints = basePoints + movePoints + superPoints;
        totalHits = 0;
        specialHits = 0;
    }

    // Indexes of this side's moves whose last hit is Countered.
    public List<int> CounteredMoves
    {
        get { return counteredMoves; }
        internal set { counteredMoves = value; }
    }

    public List<List<RoundHit>> MoveHits
    {
        get { return moveHits; }
        internal set { moveHits = value; }
    }

    public int SpecialHits
    {
        get { return specialHits; }
        internal set { specialHits = value; }
    }

    public int TotalHits
    {
        get { return totalHits; }
        internal set { totalHits = value; }
    }

    // One Special hit when the opponent has at least 80 % of this side's points, else two. A side of 0
    // points divides by zero in float: an infinity gives one, 0 / 0 two.
    public void SetSpecialHitCount(int opponentTotalPoints)
    {
        float ratio = 1.0f - (float)opponentTotalPoints / (float)TotalPoints;
        specialHits = ratio < 0.2f ? 1 : 2;
    }
}

// Turns two sides' points into the moves of a fight. Every random number is drawn through Range, in a
// fixed order: the same seed and sides give the same fight.
public static class CharacterRoundLogic
{
    public const string SuperMovesDroppedLog = "CharacterRoundLogic: more super moves than countered moves; the surplus is dropped";
    public const string SpecialHitsDroppedLog = "CharacterRoundLogic: no plain hit left for a special hit; it is dropped";
    public const string HitBoundsLog = "CharacterRoundLogic: the hit bounds leave no count for the moves; the largest that fits is used";

    // The draw of every random number of a fight: [min, max), SafeRandom's by default.
    internal static Func<int, int, int> Range = SafeRandom.Range;

    public class MoveShowOff
    {
        float points;

        public MoveShowOff(float points)
        {
            this.points = points;
        }

        public float Points
        {
            get { return points; }
        }
    }

    public class SuperMoveShowOff
    {
        public float Points;
        // The clash texts shown for each fighter; the battle replay writes them.
        public string AttackerText;
        public string DefenderText;
        public float CounterValue;
        // What the other side earns from this super move when two clash; 0 otherwise.
        public float CounterPoints;

        public SuperMoveShowOff(float points)
        {
            Points = points;
        }
    }

    // The moves of both sides in fight order (they alternate, the winner's last).
    public static List<List<RoundHit>> SimulateRound(RoundSide a, RoundSide b, bool aStarts, bool aWins)
    {
        int aMoves;
        int bMoves;
        if (b.TotalPoints == 0)
        {
            a.MoveHits = BuildMoves(new[] { 1 }, true, true, false, a);
            b.MoveHits = new List<List<RoundHit>>();
            aStarts = true;
            aMoves = 1;
            bMoves = 0;
        }
        else
        {
            int n = Range(CharacterDatabase.MinMovesPerSide, CharacterDatabase.MaxMovesPerSide + 1);
            aMoves = n;
            bMoves = n;
            if (aWins && aStarts)
                aMoves = n + 1;
            else if (!aWins && !aStarts)
                bMoves = n + 1;
            bool sameStyle = SameStyle(a, b);
            if (aStarts)
            {
                a.MoveHits = BuildMoves(DistributeHits(aMoves), aStarts, aWins, sameStyle, a);
                b.MoveHits = BuildMoves(DistributeHits(bMoves), !aStarts, !aWins, sameStyle, b);
            }
            else
            {
                b.MoveHits = BuildMoves(DistributeHits(bMoves), !aStarts, !aWins, sameStyle, b);
                a.MoveHits = BuildMoves(DistributeHits(aMoves), aStarts, aWins, sameStyle, a);
            }
        }
        AssignHitValues(a, b);
        List<List<RoundHit>> order = new List<List<RoundHit>>(aMoves + bMoves);
        for (int i = 0; i < aMoves + bMoves; ++i)
        {
            if ((i % 2 == 0) == aStarts)
                order.Add(a.MoveHits[i / 2]);
            else
                order.Add(b.MoveHits[i / 2]);
        }
        return order;
    }

    // The same style record on both characters; a side without character data shares none.
    static bool SameStyle(RoundSide a, RoundSide b)
    {
        RockPaperScissorsData styleA = StyleOf(a);
        RockPaperScissorsData styleB = StyleOf(b);
        return styleA != null && styleA == styleB;
    }

    static RockPaperScissorsData StyleOf(RoundSide side)
    {
        if (side.Information == null || side.Information.characterData == null)
            return null;
        return side.Information.characterData.Style;
    }

    // Each move's number of hits. Bounds that leave no count (the lower above the upper) would hang the
    // loop or make the draw raise: they are logged once and the upper bound is used.
    public static int[] DistributeHits(int moveCount)
    {
        int minPerMove = CharacterDatabase.MinHitsPerMove;
        int maxPerMove = CharacterDatabase.MaxHitsPerMove;
        int low = Math.Max(CharacterDatabase.MinHitsPerSide, moveCount * minPerMove);
        int high = Math.Min(CharacterDatabase.MaxHitsPerSide, moveCount * maxPerMove);
        if (low > high + 1 || (low == high + 1 && low > moveCount * maxPerMove))
        {
            Debug.LogWarning(HitBoundsLog);
            low = high;
        }
        int total = Range(low, high + 1);
        int[] hits = new int[moveCount];
        for (int i = 0; i < moveCount; ++i)
            hits[i] = minPerMove;
        int left = total - moveCount * minPerMove;
        while (left > 0)
        {
            int i = Range(0, moveCount);
            if (hits[i] < maxPerMove)
            {
                hits[i] += 1;
                left -= 1;
            }
        }
        return hits;
    }

    // One side's moves from their hit counts: the finishers, the super moves on countered moves and the
    // special hits on plain ones.
    public static List<List<RoundHit>> BuildMoves(int[] hits, bool starts, bool wins, bool sameStyle, RoundSide side)
    {
        List<List<RoundHit>> result = new List<List<RoundHit>>(hits.Length);
        Dictionary<int, List<int>> plain = new Dictionary<int, List<int>>();
        List<int> plainMoves = new List<int>();
        List<int> counterMoves = new List<int>();
        for (int i = 0; i < hits.Length; ++i)
        {
            side.TotalHits += hits[i];
            List<RoundHit> move = new List<RoundHit>(Math.Max(0, hits[i]));
            List<int> candidates = new List<int>();
            for (int j = 0; j < hits[i] - 1; ++j)
            {
                candidates.Add(j);
                move.Add(new RoundHit(RoundHitKind.Normal));
            }
            if (wins && i == hits.Length - 1)
            {
                move.Add(new RoundHit(RoundHitKind.Normal));
            }
            else
            {
                move.Add(new RoundHit(RoundHitKind.Countered));
                counterMoves.Add(i);
            }
            if (candidates.Count > 0)
            {
                plainMoves.Add(i);
                plain[i] = candidates;
            }
            result.Add(move);
        }

        // A side without moves has no last hit to finish with.
        RoundHit lastHit = result.Count > 0 ? result[result.Count - 1][result[result.Count - 1].Count - 1] : null;
        int supersLeft;
        bool superFinisher = lastHit != null && side.SuperMoves.Count > 0 && wins && side.MoveShowOffs.Count == 0
            && (!sameStyle || hits.Length == 1);
        if (superFinisher)
        {
            lastHit.Kind = RoundHitKind.SuperMove;
            lastHit.ShowOff = side.SuperMoves[side.SuperMoves.Count - 1];
            supersLeft = side.SuperMoves.Count - 1;
        }
        else
        {
            supersLeft = side.SuperMoves.Count;
        }

        // The opening move of the side that starts takes no super move. The ones that find no move are
        // dropped from the list; a finisher's entry (the last) stays.
        int reserved = starts ? 1 : 0;
        int placeable = Math.Max(0, counterMoves.Count - reserved);
        if (placeable < supersLeft)
        {
            Debug.LogWarning(SuperMovesDroppedLog);
            side.SuperMoves.RemoveRange(placeable, supersLeft - placeable);
            supersLeft = placeable;
        }
        while (supersLeft > 0)
        {
            int k = Range(reserved, counterMoves.Count);
            int m = counterMoves[k];
            RoundHit hit = result[m][result[m].Count - 1];
            hit.Kind = RoundHitKind.SuperMove;
            hit.ShowOff = side.SuperMoves[supersLeft - 1];
            counterMoves.RemoveAt(k);
            supersLeft -= 1;
        }
        side.CounteredMoves = counterMoves;

        if (lastHit != null && side.MoveShowOffs.Count > 0 && wins)
        {
            lastHit.Kind = RoundHitKind.ShowOff;
            lastHit.ShowOff = side.MoveShowOffs[side.MoveShowOffs.Count - 1];
        }

        int r = side.SpecialHits;
        while (r > 0)
        {
            if (plain.Count == 0)
            {
                Debug.LogWarning(SpecialHitsDroppedLog);
                side.SpecialHits -= r;
                break;
            }
            int k = Range(0, plainMoves.Count);
            int m = plainMoves[k];
            List<int> candidates = plain[m];
            int j = Range(0, candidates.Count);
            result[m][candidates[j]].Kind = RoundHitKind.Special;
            candidates.RemoveAt(j);
            if (candidates.Count == 0)
            {
                plain.Remove(m);
                plainMoves.RemoveAt(k);
            }
            r -= 1;
        }
        return result;
    }

    // Every hit's share of its bar: the side with more points ends at 1.0, the other at its share and at
    // most 1 / 1.111. Fractions in double from float operands, stored as float.
    public static void AssignHitValues(RoundSide a, RoundSide b)
    {
        float unitA = Unit(a, b);
        float unitB = Unit(b, a);
        float scaleA = (float)(a.TotalPoints + 1);
        float scaleB = (float)(b.TotalPoints + 1);
        if (scaleB <= scaleA)
            scaleB = scaleB * ClampScale((float)((double)scaleA / scaleB));
        else
            scaleA = scaleA * ClampScale((float)((double)scaleB / scaleA));
        AssignSide(a, unitA, scaleA, unitB, scaleB);
        AssignSide(b, unitB, scaleB, unitA, scaleA);
    }

    const float LeastScale = 1.111f;

    static float ClampScale(float ratio)
    {
        if (ratio < LeastScale)
            return LeastScale;
        if (ratio > float.MaxValue)
            return float.MaxValue;
        return ratio;
    }

    // (X's base points + 1) over the hits that fill X's bar by one unit.
    static float Unit(RoundSide x, RoundSide y)
    {
        int counterSupers = 0;
        foreach (SuperMoveShowOff super in y.SuperMoves)
        {
            if (super.CounterPoints > 0)
                counterSupers += 1;
        }
        int own = x.TotalHits - x.CounteredMoves.Count - x.SpecialHits + y.CounteredMoves.Count + counterSupers;
        return (float)((double)(float)(x.BasePoints + 1) / (double)(float)own);
    }

    static void AssignSide(RoundSide x, float unitX, float scaleX, float unitY, float scaleY)
    {
        int m = 0;
        int s = 0;
        foreach (List<RoundHit> move in x.MoveHits)
        {
            foreach (RoundHit hit in move)
            {
                switch (hit.Kind)
                {
                    case RoundHitKind.Normal:
                        hit.Value = (float)((double)unitX / scaleX);
                        break;
                    case RoundHitKind.ShowOff:
                        hit.Value = (float)(((double)unitX + x.MoveShowOffs[m].Points) / scaleX);
                        m += 1;
                        break;
                    case RoundHitKind.Countered:
                        hit.Value = (float)((double)unitY / scaleY);
                        break;
                    case RoundHitKind.SuperMove:
                        hit.Value = (float)(((double)unitX + x.SuperMoves[s].Points) / scaleX);
                        SuperMoveShowOff own = (SuperMoveShowOff)hit.ShowOff;
                        own.CounterValue = own.CounterPoints <= 0
                            ? 0.0f
                            : (float)(((double)unitY + own.CounterPoints) / scaleY);
                        s += 1;
                        break;
                }
            }
        }
    }
}
