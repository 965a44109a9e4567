using System.Collections.Generic;
using System.Globalization;
using System.Text;

// Challenges, the fight that decides one, its reward and the active missions.
public static partial class DataParser
{
    // A round entry of a challenge (no key check): two integers and a mark.
    public const string RoundFirstKey = FirstValueKey;
    public const string RoundSecondKey = SecondValueOfPairKey;
    public const string RoundMarkKey = "mark";

    public static Challenge ParseChallenge(IDictionary<string, object> d, string[] keySet)
    {
        ValidateKeys(keySet, d);
        string id = ReadString(d, ChallengeIdKey);
        string reference = ReadString(d, PlayerReferenceKey) ?? string.Empty;
        int status = ReadInt(d, StatusKey);
        string text = ReadString(d, PlayerTextKey) ?? string.Empty;
        List<ChallengeEntry> entries = new List<ChallengeEntry>();
        List<object> rounds = ReadList(d, RoundsListKey);
        if (rounds != null)
        {
            foreach (object entry in rounds)
            {
                Dictionary<string, object> round = ToObject(entry);
                entries.Add(new ChallengeEntry(ReadInt(round, RoundFirstKey), ReadInt(round, RoundSecondKey),
                    ReadBool(round, RoundMarkKey)));
            }
        }
        ChallengeOpponent participant = new ChallengeOpponent(reference, text, ReadInt(d, ThirdValueKey));
        return new Challenge(id, (ChallengeStatus)status, participant, entries, null);
    }

    // The challenge is not used.
    public static float ParseChallengeNumber(IDictionary<string, object> d, Challenge challenge)
    {
        ValidateKeys(ChallengeWithNumberKeys, d);
        return ToLong(d[NumberKey]);
    }

    // The challenges, then the entries of the two extra lists (status -1 and -2, id ""); a null list is
    // skipped.
    public static List<Challenge> ParseChallengeLists(IDictionary<string, object> d, string[][] keySets, string[] challengeKeys)
    {
        ValidateKeySets(keySets, d);
        List<Challenge> challenges = new List<Challenge>();
        List<object> list = ReadList(d, ChallengeListKey);
        if (list != null)
        {
            foreach (object entry in list)
                challenges.Add(ParseChallenge(ToObject(entry), challengeKeys));
        }
        AddExtraEntries(challenges, ReadList(d, FirstExtraListKey), ChallengeStatus.Minus1);
        AddExtraEntries(challenges, ReadList(d, SecondExtraListKey), ChallengeStatus.Minus2);
        return challenges;
    }

    static void AddExtraEntries(List<Challenge> challenges, List<object> list, ChallengeStatus status)
    {
        if (list == null)
            return;
        foreach (object entry in list)
        {
            Dictionary<string, object> extra = ToObject(entry);
            ValidateKeys(ExtraChallengeKeys, extra);
            challenges.Add(PlayerEntry(extra, status));
        }
    }

    static Challenge PlayerEntry(Dictionary<string, object> entry, ChallengeStatus status)
    {
        ChallengeOpponent participant = new ChallengeOpponent(ReadString(entry, PlayerReferenceKey),
            ReadString(entry, PlayerTextKey), 0);
        return new Challenge(string.Empty, status, participant, null, null);
    }

    // No key check; an entry without one of its two keys fails.
    public static List<Challenge> ParsePlayerEntries(List<object> list)
    {
        List<Challenge> challenges = new List<Challenge>(list.Count);
        foreach (object entry in list)
            challenges.Add(PlayerEntry(ToObject(entry), ChallengeStatus.Minus3));
        return challenges;
    }

    // Sorted by the missions' own order once there are two.
    public static List<ActiveMission> ParseActiveMissions(List<object> list)
    {
        List<ActiveMission> missions = new List<ActiveMission>(list.Count);
        foreach (object entry in list)
        {
            Dictionary<string, object> mission = ToObject(entry);
            ValidateKeys(ActiveMissionKeys, mission);
            missions.Add(new ActiveMission(ReadInt(mission, IdKey),
                (SpecificMission.MissionDificulty)ReadInt(mission, MissionValueKey), ReadInt(mission, MissionFirstCountKey),
                ReadInt(mission, MissionSecondCountKey)));
        }
        if (missions.Count > 1)
            missions.Sort();
        return missions;
    }

    public static RoundSide ParseRoundSide(IDictionary<string, object> d)
    {
        ValidateKeys(FighterKeys, d);
        Dictionary<string, object> character = ReadObject(d, FighterCharacterKey);
        ValidateKeys(FighterCharacterKeys, character);
        Dictionary<string, object> gear = ReadObject(character, GearBySlotKey);
        CharacterInformation info = new CharacterInformation();
        info.characterData = CharacterDatabase.Get()[(CharacterType)ReadInt(character, CharacterTypeKey)];
        info.levelEntry = FindLevel(ReadInt(character, LevelNumberKey));
        int basePoints = ReadInt(d, BasePointsKey);
        for (int slot = 0; slot < GearSlotKeys.Length; ++slot)
        {
            object id;
            if (gear.TryGetValue(GearSlotKeys[slot], out id))
                info.gear[(GearType)slot] = new Gear(ToInt(id), info.characterData);
        }
        int superPoints = ReadInt(d, SuperPointsKey);
        int movePoints = ReadInt(d, MovePointsKey);
        return new RoundSide(info, superPoints, basePoints, movePoints);
    }

    // The fight follows from the two sides' base points: the reseed, the coin, the clash and the round
    // simulation run under the shared generator's lock as one unit, so a draw on another thread cannot
    // come between them.
    public static Cinematic ParseCinematic(IDictionary<string, object> d)
    {
        ValidateKeys(FightSetupKeys, d);
        RoundSide a = ParseRoundSide(ReadObject(d, FirstFighterKey));
        RoundSide b = ParseRoundSide(ReadObject(d, SecondFighterKey));
        lock (SafeRandom.lockObject)
        {
            SafeRandom.Seed(unchecked(a.BasePoints + b.BasePoints));
            bool coin = SafeRandom.Range(0, 2) == 0;
            bool aAhead = a.TotalPoints >= b.TotalPoints;
            if (aAhead)
                coin = !coin;
            for (int i = 0; i < a.SuperMoves.Count; ++i)
            {
                CharacterRoundLogic.SuperMoveShowOff superA = a.SuperMoves[i];
                CharacterRoundLogic.SuperMoveShowOff superB = b.SuperMoves[i];
                bool bWins = b.TotalPoints > 0 && (superA.Points < superB.Points || (superA.Points == superB.Points && coin));
                if (bWins)
                {
                    superB.CounterPoints = superA.Points;
                    a.SuperMoves.RemoveAt(i);
                }
                else
                {
                    superA.CounterPoints = superB.Points;
                    b.SuperMoves.RemoveAt(i);
                }
            }
            return new Cinematic(new MatchSetup(a, b, aAhead, coin));
        }
    }

    public static RewardData ParseReward(IDictionary<string, object> d, bool flag)
    {
        ValidateKeys(RewardObjectKeys, d);
        return new RewardData(ReadInt(d, FirstValueKey), ReadInt(d, SecondValueOfPairKey), flag ? 1 : 0);
    }

    // The practice fight's template: eleven texts around ten values (see BuildPracticeCinematic). The
    // floats sit in the gear-by-slot object, whose other keys nothing reads.
    public const string PracticeRatingKey = "rating";
    public const int PracticeBasePoints = 100;
    public const int PracticeMovePoints = 20;
    public const int PracticeSuperPoints = 30;

    // Built per call: the gear-slot keys are a static of another file, whose initialisation order is open.
    static string[] PracticeTemplate()
    {
        string sideEnd = "}},\"" + BasePointsKey + "\":" + PracticeBasePoints + ",\"" + MovePointsKey + "\":" +
            PracticeMovePoints + ",\"" + SuperPointsKey + "\":" + PracticeSuperPoints + "}";
        string characterStart = ",\"" + LevelNumberKey + "\":0,\"" + GearBySlotKey + "\":{\"" + GearSlotKeys[0] + "\":";
        string fighterStart = "\":{\"" + FighterCharacterKey + "\":{\"" + CharacterTypeKey + "\":";
        return new[]
        {
            "{\"" + FirstFighterKey + fighterStart,
            characterStart,
            ",\"" + GearSlotKeys[1] + "\":",
            ",\"" + GearSlotKeys[2] + "\":",
            ",\"" + PracticeRatingKey + "\":",
            sideEnd + ",\"" + SecondFighterKey + fighterStart,
            characterStart,
            ",\"" + GearSlotKeys[1] + "\":",
            ",\"" + GearSlotKeys[2] + "\":",
            ",\"" + PracticeRatingKey + "\":",
            sideEnd + ",\"" + RewardObjectKey + "\":{\"" + FirstValueKey + "\":0,\"" + SecondValueOfPairKey + "\":0}}",
        };
    }

    // A local fight between two characters at two levels; the challenge id is not used. Main thread.
    public static Cinematic BuildPracticeCinematic(int typeA, int typeB, string challengeId, int levelA, int levelB, bool flag)
    {
        Cinematic cinematic = ParseCinematic((Dictionary<string, object>)JsonCodec.Deserialize(
            PracticeFightText(typeA, typeB, levelA, levelB, flag)));
        // The text's level number is one for both sides: each fighter is at its own level of the set-up.
        cinematic.SideA.Information.levelEntry = FindLevel(levelA);
        cinematic.SideB.Information.levelEntry = FindLevel(levelB);
        return cinematic;
    }

    // The fight-setup text of a practice fight: side A's gear ids from 3 (level - 1) + 1001 in slot order,
    // side B's with the last two swapped; the flag gives side A the higher rating.
    public static string PracticeFightText(int typeA, int typeB, int levelA, int levelB, bool flag)
    {
        float fA = 100.1f;
        float fB = 100.1f;
        if (flag)
            fA = (float)(fA + 30.0);
        else
            fB = (float)(fB + 30.0);
        int baseA = 3 * (levelA - 1);
        int baseB = 3 * (levelB - 1);
        object[] values =
        {
            typeA, baseA + 1001, baseA + 1002, baseA + 1003, fA, typeB, baseB + 1001, baseB + 1003, baseB + 1002, fB,
        };
        string[] template = PracticeTemplate();
        StringBuilder text = new StringBuilder(512);
        for (int i = 0; i < values.Length; ++i)
            text.Append(template[i]).Append(ValueText(values[i]));
        text.Append(template[values.Length]);
        return text.ToString();
    }

    // Integers in decimal; floats in the invariant culture, always with a decimal point.
    static string ValueText(object value)
    {
        if (value is float)
        {
            string text = ((float)value).ToString(CultureInfo.InvariantCulture);
            return text.IndexOf('.') >= 0 || text.IndexOf('E') >= 0 ? text : text + ".0";
        }
        return ((int)value).ToString(CultureInfo.InvariantCulture);
    }
}
