using System.Collections.Generic;

// Game data entries found by their 32-bit number.
public interface INumberedGameData
{
    int Number { get; }
}

// The by-number lookup's predicate: the entry's number equals the captured one.
public sealed class GameDataNumberMatch
{
    readonly int number;

    public GameDataNumberMatch(int number)
    {
        this.number = number;
    }

    public bool Matches(INumberedGameData entry)
    {
        return entry != null && entry.Number == number;
    }

    // The first entry of the list with the number, or null.
    public static T Find<T>(List<T> entries, int number) where T : class, INumberedGameData
    {
        return entries.Find(new GameDataNumberMatch(number).Matches);
    }
}
