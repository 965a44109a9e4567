using System;
using System.Collections.Generic;
using System.Globalization;

// A character level: its number from 0, the score that ends it (int.MaxValue for the last, open level)
// and the server's amount for it.
public class CharacterLevel
{
    public CharacterLevel(int level, int threshold, int amount)
    {
        Level = level;
        Threshold = threshold;
        Amount = amount;
    }

    public int Level { get; set; }
    public int Threshold { get; set; }
    public int Amount { get; set; }
}

// A mission of the journey, with values per difficulty.
public class SpecificMission
{
    // A difficulty; the values are the server's keys of the difficulty tables.
    public enum MissionDificulty
    {
        Easy = 1,
        Normal = 2,
        Hard = 3,
    }

    // A character tag: OpeningMarker, the character's number, ClosingMarker.
    public const string OpeningMarker = "{character";
    public const string ClosingMarker = "}";
    // The character of a tag whose number does not read.
    public const int UnreadableCharacter = 5;

    public SpecificMission(int id, string text, Dictionary<MissionDificulty, int> difficulties)
    {
        Id = id;
        Difficulties = difficulties;
        Text = ReplaceCharacterTag(text);
    }

    public string Text { get; set; }
    public Dictionary<MissionDificulty, int> Difficulties { get; set; }
    public int Id { get; set; }

    // The text with every copy of its first character tag replaced by that character's name. Unchanged
    // without a tag, when the tag is not closed, and when the number names no character. Later tags with
    // another number stay. A null text (the server's null string) stays null.
    public static string ReplaceCharacterTag(string text)
    {
        if (text == null)
            return null;
        int start = text.IndexOf(OpeningMarker, StringComparison.Ordinal);
        if (start < 0)
            return text;
        int numberStart = start + OpeningMarker.Length;
        int end = text.IndexOf(ClosingMarker, numberStart, StringComparison.Ordinal);
        if (end < 0)
            return text;
        int number;
        if (!int.TryParse(text.Substring(numberStart, end - numberStart), NumberStyles.Integer, CultureInfo.InvariantCulture,
                out number))
            number = UnreadableCharacter;
        CharacterData character;
        if (!CharacterDatabase.Get().TryGetValue((CharacterType)number, out character))
            return text;
        string tag = text.Substring(start, end - start + 1);
        return text.Replace(tag, character.DisplayName);
    }
}

// A category of challenges with its limit from the server and the challenge manager's count of its active
// challenges; ordered by Order.
public class ChallengeCategory : IComparable<ChallengeCategory>
{
    // The friends' challenges.
    public static readonly ChallengeCategory First = new ChallengeCategory("Friends", 0);
    // The challenges against opponents the server picks; a challenge's default category.
    public static readonly ChallengeCategory Second = new ChallengeCategory("Rivals", 1);
    // In this order; sort it to have First first.
    public static readonly ChallengeCategory[] All = { Second, First };

    public ChallengeCategory(string name, int order)
    {
        Name = name;
        Order = order;
    }

    public string Name { get; set; }
    // The most challenges the category shows.
    public int Limit { get; set; }
    public int Order { get; set; }
    public int ActiveCount { get; set; }

    public int CompareTo(ChallengeCategory other)
    {
        return Order.CompareTo(other.Order);
    }

    public override string ToString()
    {
        return Name;
    }
}

// A pair of values of the game data that the game keeps but does not read.
public class ServerPair
{
    public ServerPair(int first, int second)
    {
        First = first;
        Second = second;
    }

    public int First { get; set; }
    public int Second { get; set; }
}

// Records the game keeps room for but does not use.
public class ReservedRecord
{
    public int Value1;
    public int Value2;
    public int Value3;
    public int Value4;
    public int Value5;
    public int Value6;
}

public class ReservedPair
{
    public int First;
    public int Second;
}

public class ReservedTriple
{
    public int First;
    public int Second;
    public int Third;
}

public class ReservedFive
{
    public int Value1;
    public int Value2;
    public int Value3;
    public int Value4;
    public int Value5;

    public ReservedFive()
    {
        Value1 = 3;
        Value2 = 5;
        Value3 = 1;
        Value4 = 6;
        Value5 = 16;
    }
}
