// The two stats of each character type: strength, then speed.
public static partial class CharacterDatabase
{
    public const string StrengthSprite = "stat_strength";
    public const string SpeedSprite = "stat_speed";
    // The most a stat can be (the profile shows "value/10").
    public const int StatScale = 10;

    static readonly CharacterStat[][] Stats =
    {
        new[] { new CharacterStat(StrengthSprite, 7), new CharacterStat(SpeedSprite, 6) },
        new[] { new CharacterStat(StrengthSprite, 5), new CharacterStat(SpeedSprite, 9) },
        new[] { new CharacterStat(StrengthSprite, 9), new CharacterStat(SpeedSprite, 4) },
        new[] { new CharacterStat(StrengthSprite, 6), new CharacterStat(SpeedSprite, 8) },
        new[] { new CharacterStat(StrengthSprite, 10), new CharacterStat(SpeedSprite, 3) },
        new[] { new CharacterStat(StrengthSprite, 4), new CharacterStat(SpeedSprite, 10) },
    };

    // Stat 0 or 1 of the type; null for None and for types past the table.
    public static CharacterStat StatOf(CharacterType type, int index)
    {
        int row = (int)type - 1;
        if (row < 0 || row >= Stats.Length)
            return null;
        return Stats[row][index];
    }
}
