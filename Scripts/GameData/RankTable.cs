using System;
using NerraEngine;

// One rank of the rank table: its colour (0xRRGGBBAA) and its name.
public class RankTableEntry
{
    public uint color;
    public string name;

    public RankTableEntry(uint color, string name)
    {
        this.color = color;
        this.name = name;
    }

    public Color GetColor()
    {
        return UIMath.UnpackColorUnsigned(color);
    }
}

// The ranks' colours and names, one entry per league, and the ranks' titles.
public static class RankTable
{
    public static RankTableEntry[] Entries =
    {
        new RankTableEntry(0x8B5A2BFF, "Wood"),
        new RankTableEntry(0xCD7F32FF, "Bronze"),
        new RankTableEntry(0xC0C0C0FF, "Silver"),
        new RankTableEntry(0xFFD700FF, "Gold"),
        new RankTableEntry(0x7FFFD4FF, "Platinum"),
        new RankTableEntry(0x00BFFFFF, "Diamond"),
    };

    // The entry of the index, clamped to the table; null for an empty table.
    public static RankTableEntry Get(int index)
    {
        RankTableEntry[] entries = Entries;
        if (entries == null || entries.Length == 0)
            return null;
        return entries[Math.Max(0, Math.Min(entries.Length - 1, index))];
    }

    // White for an empty table.
    public static Color GetColor(int index)
    {
        RankTableEntry entry = Get(index);
        return entry != null ? entry.GetColor() : Color.white;
    }

    // Empty for an empty table.
    public static string GetName(int index)
    {
        RankTableEntry entry = Get(index);
        return entry != null && entry.name != null ? entry.name : string.Empty;
    }

    // The localised name of the rank, its numeral after it.
    public static string GetRankTitle(int rank)
    {
        return RankBracket.GetLeagueName(rank);
    }
}
