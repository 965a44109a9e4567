using System.Collections.Generic;

// The game's data from the server, held for the process; the values here are those before it arrives.
public static partial class CharacterDatabase
{
    public static List<RankBracket> RankBrackets;
    public static int PointsPerStep = 1337;
    public static int StepsPerTier;
    public static int TiersPerCycle;
}
