using System;
using System.Collections.Generic;
using System.Globalization;

// The game data: the server's balance values, written into CharacterDatabase and the built-in character
// records. Main thread only. A failure abandons the parse where it happens; what was written before stays.
public static partial class DataParser
{
    public const string PlaceholderOpening = SpecificMission.OpeningMarker;
    public const string PlaceholderClosing = SpecificMission.ClosingMarker;
    public const string MissingGearText = "DataParser: a gear offer names an id that a character lacks: ";
    public const string BadRoundParametersText = "DataParser: the round parameters have a minimum above its maximum";
    public const string BadRankTableText =
        "DataParser: the rank table needs positive step, tier and cycle sizes and at least two thresholds";

    public static void ParseGameData(IDictionary<string, object> d)
    {
        ValidateKeys(GameDataKeys, d);
        CharacterDatabase.ServerSwitch = ReadInt(d, VersionKey);
        ChallengeCategory.First.Limit = ReadInt(d, FirstCategoryLimitKey);
        ChallengeCategory.Second.Limit = ReadInt(d, SecondCategoryLimitKey);

        Dictionary<string, object> pair = ReadObject(d, ValuePairKey);
        ValidateKeys(ValuePairKeys, pair);
        CharacterDatabase.ServerPairValue = new ServerPair(ReadInt(pair, FirstValueKey), ReadInt(pair, SecondValueOfPairKey));

        CharacterDatabase.DelaySecondsA = ReadInt(d, FirstDelayKey);
        CharacterDatabase.DelaySecondsB = ReadInt(d, SecondDelayKey);

        ParseLevels(ReadIntList(d, LevelThresholdListKey), ReadIntList(d, LevelAmountListKey));
        ParseStyles(ReadList(d, StyleListKey));
        ParseGearOffers(ReadList(d, GearOfferListKey));
        ParseRoundParameters(ReadObject(d, RoundParametersKey));

        CharacterDatabase.MissionValuesA = ParseDifficultyTable(ReadObject(d, FirstDifficultyTableKey));
        CharacterDatabase.MissionValuesB = ParseDifficultyTable(ReadObject(d, SecondDifficultyTableKey));

        // Replaced, not appended to: a second parse would hold every mission twice.
        CharacterDatabase.SpecificMissions.Clear();
        foreach (object entry in ReadList(d, MissionListKey))
        {
            Dictionary<string, object> mission = ToObject(entry);
            ValidateKeys(SpecificMissionKeys, mission);
            CharacterDatabase.SpecificMissions.Add(new SpecificMission(ReadInt(mission, IdKey),
                ReadString(mission, PlayerTextKey), ParseDifficultyTable(ReadObject(mission, DifficultyTableKey))));
        }

        CharacterDatabase.BallGameValue = ReadInt(d, BallGameValueKey);
        ParseRankTable(ReadObject(d, RankTableKey));
        ParseRewards(ReadObject(d, RewardsKey));
    }

    public static bool IsGameDataLoaded()
    {
        return CharacterDatabase.ServerSwitch != 0;
    }

    // Every placeholder of character n, for each character of the table, becomes that character's name.
    public static string ReplaceCharacterPlaceholders(string text)
    {
        Dictionary<CharacterType, CharacterData> characters = CharacterDatabase.Get();
        for (int n = 1; n <= characters.Count; ++n)
        {
            string placeholder = PlaceholderOpening + n.ToString(CultureInfo.InvariantCulture) + PlaceholderClosing;
            text = text.Replace(placeholder, characters[(CharacterType)n].DisplayName);
        }
        return text;
    }

    static List<int> ReadIntList(IDictionary<string, object> d, string key)
    {
        List<int> numbers = new List<int>();
        foreach (object value in ReadList(d, key))
            numbers.Add(ToInt(value));
        return numbers;
    }

    // Level i has threshold T[i] and amount A[i - 1] (level 0 amount 0); the last level is open.
    static void ParseLevels(List<int> thresholds, List<int> amounts)
    {
        amounts.Insert(0, 0);
        List<CharacterLevel> levels = CharacterDatabase.CharacterLevels;
        levels.Clear();
        for (int i = 0; i < thresholds.Count; ++i)
            levels.Add(new CharacterLevel(i, thresholds[i], amounts[i]));
        levels.Add(new CharacterLevel(thresholds.Count, int.MaxValue, amounts[thresholds.Count]));
    }

    // Style entries are not key-checked; a character type or style without an entry fails.
    static void ParseStyles(List<object> entries)
    {
        Dictionary<CharacterType, CharacterData> characters = CharacterDatabase.Get();
        Dictionary<RockPaperScissors, RockPaperScissorsData> styles = CharacterDatabase.GetStyles();
        foreach (object entry in entries)
        {
            Dictionary<string, object> style = ToObject(entry);
            characters[(CharacterType)ReadInt(style, StyleCharacterKey)].Style =
                styles[(RockPaperScissors)ReadInt(style, StyleKey)];
        }
    }

    // Each offer goes, as an object of its own, to the first item of that id of every character.
    static void ParseGearOffers(List<object> entries)
    {
        Dictionary<CharacterType, CharacterData> characters = CharacterDatabase.Get();
        foreach (object entry in entries)
        {
            Dictionary<string, object> offer = ToObject(entry);
            ValidateKeys(GearOfferKeys, offer);
            int id = ReadInt(offer, IdKey);
            int slot = ReadInt(offer, GearSlotKey);
            int price = ReadInt(offer, GearPriceKey);
            int model = ReadInt(offer, GearModelKey);
            if (price < CharacterDatabase.LowestGearPrice)
                CharacterDatabase.LowestGearPrice = price;
            int bonus = ReadInt(offer, GearBonusKey);
            foreach (CharacterData character in characters.Values)
            {
                GearData gear = character.FindGear(id);
                if (gear == null)
                    throw new KeyNotFoundException(MissingGearText + id.ToString(CultureInfo.InvariantCulture));
                gear.Offer = new GearOffer(id, (GearType)slot, price, bonus, model);
            }
        }
    }

    // Checked whole before anything is written: a minimum above its maximum would leave the round
    // simulation no count to draw.
    static void ParseRoundParameters(Dictionary<string, object> round)
    {
        ValidateKeys(RoundParameterKeys, round);
        int maxHitsPerSide = ReadInt(round, TotalMaximumKey);
        int minHitsPerSide = ReadInt(round, TotalMinimumKey);
        int maxHitsPerMove = ReadInt(round, PerSlotMaximumKey);
        int minHitsPerMove = ReadInt(round, PerSlotMinimumKey);
        int maxMovesPerSide = ReadInt(round, RoundRandomMaximumKey);
        int minMovesPerSide = ReadInt(round, RoundRandomMinimumKey);
        if (minMovesPerSide > maxMovesPerSide || minHitsPerMove > maxHitsPerMove)
            throw new FormatException(BadRoundParametersText);
        CharacterDatabase.MaxHitsPerSide = maxHitsPerSide;
        CharacterDatabase.MinHitsPerSide = minHitsPerSide;
        CharacterDatabase.MaxHitsPerMove = maxHitsPerMove;
        CharacterDatabase.MinHitsPerMove = minHitsPerMove;
        CharacterDatabase.MaxMovesPerSide = maxMovesPerSide;
        CharacterDatabase.MinMovesPerSide = minMovesPerSide;
    }

    // Difficulty number (strict parse) to value; two names of one number fail.
    static Dictionary<SpecificMission.MissionDificulty, int> ParseDifficultyTable(Dictionary<string, object> table)
    {
        Dictionary<SpecificMission.MissionDificulty, int> values = new Dictionary<SpecificMission.MissionDificulty, int>();
        foreach (KeyValuePair<string, object> entry in table)
            values.Add((SpecificMission.MissionDificulty)ParseKeyStrict(entry.Key), ToInt(entry.Value));
        return values;
    }

    // The sizes and the threshold count are checked before the step writes: the bracket walk needs
    // positive sizes and two thresholds.
    static void ParseRankTable(Dictionary<string, object> rank)
    {
        ValidateKeys(RankTableKeys, rank);
        List<object> thresholds = ReadList(rank, BracketThresholdListKey);
        int pointsPerStep = ReadInt(rank, PointsPerStepKey);
        int stepsPerTier = ReadInt(rank, StepsPerTierKey);
        int tiersPerCycle = ReadInt(rank, TiersPerCycleKey);
        if (pointsPerStep <= 0 || stepsPerTier <= 0 || tiersPerCycle <= 0 || thresholds == null || thresholds.Count < 2)
            throw new FormatException(BadRankTableText);
        CharacterDatabase.RankBrackets = new List<RankBracket>();
        for (int i = 0; i < thresholds.Count; ++i)
            CharacterDatabase.RankBrackets.Add(new RankBracket(ToInt(thresholds[i]), i, 0));
        CharacterDatabase.RankValues = ReadIntList(rank, RankValueListKey);
        CharacterDatabase.StepsPerTier = stepsPerTier;
        CharacterDatabase.PointsPerStep = pointsPerStep;
        CharacterDatabase.TiersPerCycle = tiersPerCycle;
    }

    // Names read tolerantly (text that is no number gives 0); a name already present fails.
    static void ParseRewards(Dictionary<string, object> rewards)
    {
        CharacterDatabase.Rewards = new Dictionary<int, RewardData>();
        ValidateKeys(RewardsWrapperKeys, rewards);
        foreach (KeyValuePair<string, object> entry in ReadObject(rewards, RewardTableKey))
        {
            Dictionary<string, object> reward = ToObject(entry.Value);
            ValidateKeys(RewardEntryKeys, reward);
            CharacterDatabase.Rewards.Add(ParseKeyTolerant(entry.Key), new RewardData(ReadInt(reward, RewardFirstValueKey),
                ReadInt(reward, SecondValueKey), ReadInt(reward, ThirdValueKey)));
        }
    }
}
