using System.Collections.Generic;

// Player accounts: the profile with its fighters, statistics, friends and the journey reward. Run on the
// answer handlers' worker; they read CharacterDatabase's tables, which the game data filled before.
public static partial class DataParser
{
    public static UserInformation ParseUserInformation(IDictionary<string, object> d, string[][] keySets)
    {
        ValidateKeySets(keySets, d);
        string id = ReadString(d, PlayerIdKey);
        string name = ReadString(d, UserNameKey);
        string text = ReadString(d, PlayerTextKey);
        int firstValue = ReadInt(d, UserFirstValueKey);
        int thirdValue = ReadInt(d, ThirdValueKey);
        int rankSecondValue = ReadInt(d, RankSecondValueKey);
        bool flag = ReadBool(d, FlagKey);
        RankData rank = new RankData(thirdValue, rankSecondValue);
        List<CharacterInformation> characters = new List<CharacterInformation>();
        foreach (object entry in ReadList(d, CharacterListKey))
            characters.Add(ParseCharacterInformation(ToObject(entry)));
        List<ExtendedTutorialManager.Tips> tips = ReadIntList(d, IdListKey).ConvertAll(n => (ExtendedTutorialManager.Tips)n);
        int counter = ReadInt(d, CounterKey);
        // The constructor replaces the seen tips: the last step, so a failed parse leaves them alone.
        return new UserInformation(id, name, text, firstValue, characters, new GameStatsProfile(0, 0, 0, null), rank,
            counter, tips, flag);
    }

    public static CharacterInformation ParseCharacterInformation(IDictionary<string, object> d)
    {
        ValidateKeys(CharacterEntryKeys, d);
        CharacterInformation info = new CharacterInformation();
        info.id = ReadString(d, IdKey);
        info.characterData = CharacterDatabase.Get()[(CharacterType)ReadInt(d, CharacterTypeKey)];
        info.secondValue = ReadInt(d, SecondValueKey);
        info.levelEntry = FindLevel(ReadInt(d, LevelNumberKey));
        info.extraValue = ReadInt(d, CharacterExtraValueKey);
        info.gear = new Dictionary<GearType, Gear>();
        foreach (object entry in ReadList(d, OwnedGearListKey))
        {
            Dictionary<string, object> owned = ToObject(entry);
            ValidateKeys(OwnedGearKeys, owned);
            info.ownedGear.Add(new Gear(ReadInt(owned, IdKey), info.characterData));
        }
        foreach (KeyValuePair<string, object> entry in ReadObject(d, EquippedGearTableKey))
        {
            int gearId = ToInt(entry.Value);
            info.gear.Add((GearType)ParseKeyOrZero(entry.Key), info.ownedGear.Find(g => g.Id == gearId));
        }
        // Without an outfit, the last owned item of id 0 is worn.
        if (info.GetGearSlot3() == null)
        {
            foreach (Gear owned in info.ownedGear)
            {
                if (owned.Id == 0)
                    info.SetGearSlot3(owned);
            }
        }
        return info;
    }

    // The first level of that number, or null (before the game data, for example).
    static CharacterLevel FindLevel(int level)
    {
        return CharacterDatabase.CharacterLevels.Find(l => l.Level == level);
    }

    // The character the answer names, else the first one; null without characters.
    public static CharacterInformation FindSelectedCharacter(IDictionary<string, object> d, UserInformation user)
    {
        string selected = ReadString(d, SelectedCharacterKey);
        List<CharacterInformation> characters = user.characters;
        CharacterInformation found = characters.Find(c => c.id == selected);
        if (found != null)
            return found;
        return characters.Count > 0 ? characters[0] : null;
    }

    public static GameStatsProfile ParseGameStatsProfile(IDictionary<string, object> d)
    {
        ValidateKeys(GameStatisticsKeys, d);
        int first = ReadInt(d, FirstCountKey);
        int second = ReadIntFromFloat(d, SecondCountKey);
        int third = ReadIntFromFloat(d, ThirdCountKey);
        Dictionary<RockPaperScissors, int> counts = new Dictionary<RockPaperScissors, int>();
        counts.Add(RockPaperScissors.Style1, 0);
        counts.Add(RockPaperScissors.Style2, 0);
        counts.Add(RockPaperScissors.Style3, 0);
        foreach (KeyValuePair<string, object> entry in ReadObject(d, StyleCountTableKey))
            counts[(RockPaperScissors)ParseKeyStrict(entry.Key)] = ToInt(entry.Value);
        return new GameStatsProfile(first, second, third, counts);
    }

    // No key check; an entry without one of the two keys fails the whole list.
    public static List<Friend> ParseFriends(List<object> list)
    {
        List<Friend> friends = new List<Friend>(list.Count);
        foreach (object entry in list)
        {
            Dictionary<string, object> friend = ToObject(entry);
            friends.Add(new Friend(ReadString(friend, PlayerReferenceKey), ReadString(friend, UserNameKey)));
        }
        return friends;
    }

    // Kind 1 is an amount of coins; any other kind is no reward the client knows.
    public static UserManager.IJourneyReward ParseJourneyReward(IDictionary<string, object> d)
    {
        ValidateKeys(JourneyRewardKeys, d);
        if (ReadInt(d, JourneyKindKey) != 1)
            return null;
        return new UserManager.JourneyAmountReward(ReadInt(d, JourneyAmountKey));
    }
}
