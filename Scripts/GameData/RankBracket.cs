using System;
using System.Collections.Generic;
using System.Text;

// One rank bracket: the score it begins at, its place in the server's list (cycle 0) or its tier within a
// cycle beyond the list (cycles 1, 2, ...).
public class RankBracket
{
    public RankBracket(int threshold, int tier, int cycle)
    {
        Threshold = threshold;
        Tier = tier;
        Cycle = cycle;
    }

    public int Threshold { get; set; }
    public int Tier { get; set; }
    public int Cycle { get; set; }

    public void ClearCycle()
    {
        Cycle = 0;
    }

    public int GetStepValue()
    {
        return CharacterDatabase.PointsPerStep * (Tier + Cycle * CharacterDatabase.TiersPerCycle);
    }

    public static readonly TextId[] LeagueNameTextIds =
    {
        TextId.LeagueWood, TextId.LeagueBronze, TextId.LeagueSilver, TextId.LeagueGold, TextId.LeaguePlatinum,
        TextId.LeagueDiamond,
    };

    // The name of league x: the last league's name goes on with the numerals past it.
    public static string GetLeagueName(int x)
    {
        int index = x < 0 ? 0 : x > LeagueNameTextIds.Length - 1 ? LeagueNameTextIds.Length - 1 : x;
        return string.Format(System.Globalization.CultureInfo.InvariantCulture, LocalizedText.Get(LeagueNameTextIds[index]),
            GetNumeral(x));
    }

    static readonly int[] RomanValues = { 1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1 };
    static readonly string[] RomanDigits = { "M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I" };

    // The Roman numeral of n; empty for 0, the decimal text below 0 and above 399999.
    public static string ToRoman(int n)
    {
        if (n < 0 || n > 399999)
            return n.ToString(System.Globalization.CultureInfo.InvariantCulture);
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < RomanValues.Length; ++i)
        {
            while (n >= RomanValues[i])
            {
                text.Append(RomanDigits[i]);
                n -= RomanValues[i];
            }
        }
        return text.ToString();
    }

    // The numeral of league x: none up to the fourth league, I for the fifth and on from there.
    public static string GetNumeral(int x)
    {
        return x <= 3 ? string.Empty : ToRoman(x - 3);
    }

    // The bracket the score is in and the one after it, over the server's list (two entries at least).
    public static KeyValuePair<RankBracket, RankBracket> GetBrackets(int score)
    {
        List<RankBracket> list = CharacterDatabase.RankBrackets;
        if (score < list[1].Threshold)
            return new KeyValuePair<RankBracket, RankBracket>(list[0], list[1]);
        for (int i = 1; i < list.Count; ++i)
        {
            if (score < list[i].Threshold)
                return new KeyValuePair<RankBracket, RankBracket>(list[i - 1], list[i]);
        }
        return GetBracketsBeyondLast(score);
    }

    // The brackets past the server's list: in cycle c the first tier spans P * (S + c - 2) points and every
    // further tier P * (S + c - 1). Thresholds are counted in 64 bits; past the 32-bit range, and with
    // parameters that are not positive, the last bracket made is both current and next.
    public static KeyValuePair<RankBracket, RankBracket> GetBracketsBeyondLast(int score)
    {
        List<RankBracket> list = CharacterDatabase.RankBrackets;
        long points = CharacterDatabase.PointsPerStep;
        long steps = CharacterDatabase.StepsPerTier;
        int tiers = CharacterDatabase.TiersPerCycle;
        RankBracket current = list[list.Count - 1];
        long threshold = current.Threshold;
        if (tiers <= 0 || points <= 0 || steps <= 0)
            return new KeyValuePair<RankBracket, RankBracket>(current, current);
        int cycle = 0;
        while (true)
        {
            for (int j = 0; j < tiers; ++j)
            {
                long span;
                if (j == 0)
                {
                    ++cycle;
                    span = points * (steps + cycle - 2);
                }
                else
                {
                    span = points * (steps + cycle - 1);
                }
                threshold += span;
                if (threshold > int.MaxValue || threshold < int.MinValue || cycle == int.MaxValue)
                    return new KeyValuePair<RankBracket, RankBracket>(current, current);
                RankBracket next = new RankBracket((int)threshold, j, cycle);
                if (score < threshold)
                    return new KeyValuePair<RankBracket, RankBracket>(current, next);
                current = new RankBracket((int)threshold, j, cycle);
            }
        }
    }
}
