using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;

// Turns the server's JSON answers (trees of JsonCodec.Deserialize) into the game's records. Every object is
// first checked against its key set: it must hold every key of the set and no other. Values are then read
// strictly by type; any failure raises and abandons the whole parse. Safe on any thread (the key sets never
// change; a failed check writes to the engine log).
public static partial class DataParser
{
    // Keys that several objects share: one text each, as the server sends them.
    public const string IdKey = "id";
    public const string PlayerReferenceKey = "player";
    public const string PlayerTextKey = "text";
    public const string ThirdValueKey = "value3";
    public const string SecondValueKey = "value2";
    public const string CharacterTypeKey = "type";
    public const string LevelNumberKey = "level";
    public const string MissionListKey = "missions";
    public const string UserNameKey = "name";
    public const string PlayerIdKey = "userId";
    public static readonly string[] GearSlotKeys = { "slot0", "slot1", "slot2", "slot3" };

    // The game data.
    public const string VersionKey = "version";
    public const string FirstCategoryLimitKey = "limit1";
    public const string SecondCategoryLimitKey = "limit2";
    public const string ValuePairKey = "pair";
    public const string StyleListKey = "styles";
    public const string GearOfferListKey = "gear";
    public const string LevelThresholdListKey = "levelThresholds";
    public const string LevelAmountListKey = "levelAmounts";
    public const string FirstDelayKey = "delay1";
    public const string SecondDelayKey = "delay2";
    public const string FirstDifficultyTableKey = "difficulty1";
    public const string SecondDifficultyTableKey = "difficulty2";
    public const string RoundParametersKey = "round";
    public const string GameDataUnreadKey = "reserved";
    public const string RankTableKey = "rank";
    public const string BallGameValueKey = "ballGame";
    public const string RewardsKey = "rewards";

    public static readonly string[] GameDataKeys =
    {
        VersionKey, FirstCategoryLimitKey, SecondCategoryLimitKey, ValuePairKey, StyleListKey, GearOfferListKey,
        LevelThresholdListKey, LevelAmountListKey, FirstDelayKey, SecondDelayKey, FirstDifficultyTableKey,
        MissionListKey, SecondDifficultyTableKey, RoundParametersKey, GameDataUnreadKey, RankTableKey,
        BallGameValueKey, RewardsKey,
    };

    public const string FirstValueKey = "first";
    public const string SecondValueOfPairKey = "second";
    public static readonly string[] ValuePairKeys = { FirstValueKey, SecondValueOfPairKey };

    public const string StyleCharacterKey = "character";
    public const string StyleKey = "style";
    // Built for completeness: style entries are read without a check.
    public static readonly string[] CharacterStyleKeys = { StyleCharacterKey, StyleKey };

    public const string GearSlotKey = "slot";
    public const string GearBonusKey = "bonus";
    public const string GearPriceKey = "price";
    public const string GearModelKey = "model";
    public static readonly string[] GearOfferKeys = { IdKey, GearSlotKey, GearBonusKey, GearPriceKey, GearModelKey };

    public const string TotalMaximumKey = "totalMax";
    public const string TotalMinimumKey = "totalMin";
    public const string RoundRandomMinimumKey = "roundMin";
    public const string RoundRandomMaximumKey = "roundMax";
    public const string PerSlotMaximumKey = "slotMax";
    public const string PerSlotMinimumKey = "slotMin";
    public static readonly string[] RoundParameterKeys =
    {
        TotalMaximumKey, TotalMinimumKey, RoundRandomMinimumKey, RoundRandomMaximumKey, PerSlotMaximumKey,
        PerSlotMinimumKey,
    };

    public const string DifficultyTableKey = "difficulty";
    public static readonly string[] SpecificMissionKeys = { IdKey, PlayerTextKey, DifficultyTableKey };

    public const string BracketThresholdListKey = "thresholds";
    public const string PointsPerStepKey = "pointsPerStep";
    public const string StepsPerTierKey = "stepsPerTier";
    public const string TiersPerCycleKey = "tiersPerCycle";
    public const string RankValueListKey = "values";
    public static readonly string[] RankTableKeys =
    {
        BracketThresholdListKey, PointsPerStepKey, StepsPerTierKey, TiersPerCycleKey, RankValueListKey,
    };

    public const string RewardTableKey = "table";
    public static readonly string[] RewardsWrapperKeys = { RewardTableKey };

    public const string RewardFirstValueKey = "value1";
    public static readonly string[] RewardEntryKeys = { RewardFirstValueKey, SecondValueKey, ThirdValueKey };

    // Profiles.
    public const string FirstCountKey = "count1";
    public const string SecondCountKey = "count2";
    public const string ThirdCountKey = "count3";
    public const string StyleCountTableKey = "styleCounts";
    public static readonly string[] GameStatisticsKeys =
    {
        FirstCountKey, PlayerReferenceKey, SecondCountKey, ThirdCountKey, PlayerTextKey, StyleCountTableKey,
    };

    public const string UserFirstValueKey = "coins";
    public const string SelectedCharacterKey = "selected";
    public const string CharacterListKey = "characters";
    public const string CounterKey = "counter";
    public const string IdListKey = "ids";
    public const string RankSecondValueKey = "rankValue";
    public const string FlagKey = "flag";
    public static readonly string[] UserKeys =
    {
        PlayerIdKey, UserNameKey, PlayerTextKey, UserFirstValueKey, SelectedCharacterKey, CharacterListKey,
        ThirdValueKey, MissionListKey, CounterKey, PlayerReferenceKey, IdListKey, RankSecondValueKey, FlagKey,
    };

    public const string ChallengeListKey = "challenges";
    public const string FirstExtraListKey = "extra1";
    public const string SecondExtraListKey = "extra2";
    public static readonly string[] ChallengeListsKeys = { ChallengeListKey, FirstExtraListKey, SecondExtraListKey };

    public static readonly string[] OwnedGearKeys = { IdKey };

    public const string CharacterExtraValueKey = "extra";
    public const string EquippedGearTableKey = "equipped";
    public const string OwnedGearListKey = "owned";
    public static readonly string[] CharacterEntryKeys =
    {
        IdKey, CharacterTypeKey, SecondValueKey, LevelNumberKey, CharacterExtraValueKey, EquippedGearTableKey,
        OwnedGearListKey,
    };

    // Challenges, fights and missions.
    public const string ChallengeIdKey = "challengeId";
    public const string RoundsListKey = "rounds";
    public const string StatusKey = "status";
    public static readonly string[] ChallengeKeys =
    {
        ChallengeIdKey, PlayerReferenceKey, PlayerTextKey, RoundsListKey, StatusKey, ThirdValueKey,
    };

    public const string NumberKey = "number";
    public static readonly string[] ChallengeWithNumberKeys =
    {
        ChallengeIdKey, PlayerReferenceKey, PlayerTextKey, RoundsListKey, StatusKey, ThirdValueKey, NumberKey,
    };

    public static readonly string[] ExtraChallengeKeys = { PlayerReferenceKey, PlayerTextKey };

    public const string MissionValueKey = "missionValue";
    public const string MissionFirstCountKey = "firstCount";
    public const string MissionSecondCountKey = "secondCount";
    public static readonly string[] ActiveMissionKeys = { IdKey, MissionValueKey, MissionFirstCountKey, MissionSecondCountKey };

    public const string FirstFighterKey = "fighter1";
    public const string SecondFighterKey = "fighter2";
    public const string RewardObjectKey = "reward";
    public static readonly string[] FightSetupKeys = { FirstFighterKey, SecondFighterKey, RewardObjectKey };

    public static readonly string[] RewardObjectKeys = { FirstValueKey, SecondValueOfPairKey };

    public const string FighterCharacterKey = "character";
    public const string BasePointsKey = "basePoints";
    public const string MovePointsKey = "movePoints";
    public const string SuperPointsKey = "superPoints";
    public static readonly string[] FighterKeys = { FighterCharacterKey, BasePointsKey, MovePointsKey, SuperPointsKey };

    public const string GearBySlotKey = "gearSlots";
    public static readonly string[] FighterCharacterKeys = { GearBySlotKey, CharacterTypeKey, LevelNumberKey };

    public const string JourneyKindKey = "kind";
    public const string JourneyAmountKey = "amount";
    public const string JourneyUnreadKey = "unused";
    public static readonly string[] JourneyRewardKeys = { JourneyKindKey, JourneyAmountKey, JourneyUnreadKey };

    public const string IdentityOtherKey = "key";
    public static readonly string[] IdentityKeys = { IdKey, IdentityOtherKey };

    // The log and exception texts of a failed check.
    public const string MissingKeyLog = "DataParser: the object has no key \"";
    public const string MissingKeyLogEnd = "\"";
    public const string MissingKeyMessage = "DataParser: a key of the object's set is missing";
    public const string ExtraKeyLog = "DataParser: the object has a key outside its set: ";
    public const string ExtraKeyMessage = "DataParser: the object has a key outside its set";

    // A failed key-set check.
    public class KeySetException : Exception
    {
        public KeySetException(string message)
            : base(message)
        {
        }
    }

    // The object must hold every key of the set and no other; the first missing key in set order, or the
    // first extra key in object order, is logged and raises. A set that lists a key twice accepts an object
    // holding it once.
    public static void ValidateKeys(string[] keySet, IDictionary<string, object> value)
    {
        foreach (string key in keySet)
        {
            if (!value.ContainsKey(key))
            {
                Debug.LogError(MissingKeyLog + key + MissingKeyLogEnd);
                throw new KeySetException(MissingKeyMessage);
            }
        }
        List<string> left = new List<string>(value.Keys);
        foreach (string key in keySet)
            left.Remove(key);
        if (left.Count > 0)
        {
            Debug.LogError(ExtraKeyLog + left[0]);
            throw new KeySetException(ExtraKeyMessage);
        }
    }

    // The check against the sets one after the other as one set.
    public static void ValidateKeySets(string[][] keySets, IDictionary<string, object> value)
    {
        List<string> all = new List<string>();
        foreach (string[] keySet in keySets)
            all.AddRange(keySet);
        ValidateKeys(all.ToArray(), value);
    }

    public static void ValidateIdObject(IDictionary<string, object> value)
    {
        ValidateKeys(IdentityKeys, value);
    }

    // A user answer: the user and the challenge lists in one object.
    public static readonly string[][] UserAnswerKeySets = { UserKeys, ChallengeListsKeys };
}
