using System.Collections.Generic;
using NerraEngine;
using Vintar.Social;

// The four gear slots of a fighter. A member's name is the first part of a gear's reward key; slot 3 holds
// the default outfit, which does not count towards a fighter's power.
public enum GearType
{
    Head = 0,
    Hands = 1,
    Feet = 2,
    Outfit = 3,
}

// A reward's three values. The constructor takes them in another order than the fields: (a, b, c) stores
// secondValue = a, firstValue = b, thirdValue = c.
public class RewardData
{
    public int firstValue;
    public int secondValue;
    public int thirdValue;

    public RewardData(int a, int b, int c)
    {
        secondValue = a;
        firstValue = b;
        thirdValue = c;
    }

    public void ClearThirdValue()
    {
        thirdValue = 0;
    }

    // A copy with the same three fields.
    public RewardData Clone()
    {
        return new RewardData(secondValue, firstValue, thirdValue);
    }

    public void SetFirstValue(int value)
    {
        firstValue = value;
    }
}

// The signed-in player's profile (or an opponent's), as the server sends it.
public class UserInformation
{
    public string id;
    public string socialId;
    public string fallbackName;
    public List<CharacterInformation> characters;
    public GameStatsProfile stats;
    public RankData rank;
    public int coins;
    public int reserved;
    public bool flag;
    public int progressLevel;

    // The seen tutorial tips are not kept here: they replace the tutorial tips' own list.
    public UserInformation(string id, string socialId, string fallbackName, int coins, List<CharacterInformation> characters,
        GameStatsProfile stats, RankData rank, int progressLevel, List<ExtendedTutorialManager.Tips> shownTips, bool flag)
    {
        this.id = id;
        this.socialId = socialId;
        this.fallbackName = fallbackName;
        this.coins = coins;
        this.characters = characters;
        this.stats = stats;
        this.rank = rank;
        this.progressLevel = progressLevel;
        ExtendedTutorialManager.ShownTips = shownTips;
        this.flag = flag;
    }

    public string Id
    {
        get { return id; }
        set { id = value; }
    }

    public string SocialId
    {
        get { return socialId; }
        set { socialId = value; }
    }

    public string FallbackName
    {
        get { return fallbackName; }
        set { fallbackName = value; }
    }

    public List<CharacterInformation> Characters
    {
        get { return characters; }
        set { characters = value; }
    }

    public GameStatsProfile Stats
    {
        get { return stats; }
        set { stats = value; }
    }

    public RankData Rank
    {
        get { return rank; }
        set { rank = value; }
    }

    public int Coins
    {
        get { return coins; }
        set { coins = value; }
    }

    public bool Flag
    {
        get { return flag; }
        set { flag = value; }
    }

    public int ProgressLevel
    {
        get { return progressLevel; }
        set { progressLevel = value; }
    }

    public void SetSocialIdIfNotEmpty(string text)
    {
        if (!string.IsNullOrEmpty(text))
            socialId = text;
    }

    // The signed-in social user's name, else the fallback name.
    public string GetDisplayName()
    {
        IUser user = GetSocialUser();
        return user != null ? user.Name : fallbackName;
    }

    // The signed-in social user's picture, else the stock picture.
    public Texture2D GetAvatar()
    {
        IUser user = GetSocialUser();
        return user != null ? user.Picture : AbstractSocialManager.Instance.DefaultPicture;
    }

    public IUser GetSocialUser()
    {
        return AbstractSocialManager.Instance.LocalUser;
    }

    // The gear of every fighter, fighter by fighter in the order of its slots; an empty slot holding null
    // gives null.
    public List<Gear> GetAllEquippedGear()
    {
        List<Gear> all = new List<Gear>();
        foreach (CharacterInformation character in characters)
            all.AddRange(character.gear.Values);
        return all;
    }

    // True while the progress level has not passed the number of progress levels of the game data (the
    // rewards by tutorial step; none before the game data).
    public bool IsProgressBelowLimit()
    {
        Dictionary<int, RewardData> levels = CharacterDatabase.Rewards;
        return progressLevel < (levels != null ? levels.Count : 0) + 1;
    }

    // How many of the game data's rank point thresholds the rank's points have reached (none before the game
    // data).
    public int CountReachedThresholds()
    {
        int count = 0;
        if (CharacterDatabase.RankValues == null)
            return 0;
        foreach (int threshold in CharacterDatabase.RankValues)
        {
            if (threshold <= rank.points)
                ++count;
        }
        return count;
    }

    // True while the rank has reached more thresholds than the profile owns characters.
    public bool CanUnlockMoreCharacters()
    {
        return CountReachedThresholds() > (characters != null ? characters.Count : 0);
    }

    // The rank points still missing for one more character: 0 when one may be unlocked now, -1 when no
    // threshold is left to reach.
    public int RankPointsToNextUnlock()
    {
        int owned = characters != null ? characters.Count : 0;
        if (CanUnlockMoreCharacters())
            return 0;
        if (CharacterDatabase.RankValues == null)
            return -1;
        List<int> thresholds = new List<int>(CharacterDatabase.RankValues);
        thresholds.Sort();
        if (owned >= thresholds.Count)
            return -1;
        return Mathf.Max(thresholds[owned] - rank.points, 0);
    }

    // Adds the fighter to the current user's, whoever this profile is.
    public void AddCharacter(CharacterInformation character)
    {
        UserInformation current = UserManager.CurrentUser;
        current.characters.Add(character);
        if (current.progressLevel == 0)
            current.progressLevel = 1;
    }

    // Whether the coins buy the cheapest next level of the fighter's gear in slots 0 to 2: per slot, the
    // level-1 item, or the item one level above the highest owned one.
    public bool CanAffordGearUpgrade(CharacterInformation character)
    {
        List<GearData> list = character.characterData.Gears;
        GearData[] next = new GearData[3];
        for (int t = 0; t < 3; ++t)
            next[t] = FindLevel(list, 1, (GearType)t);
        foreach (Gear owned in character.ownedGear)
        {
            // Gear without data or offer has no type or level.
            if (owned == null || owned.Data == null || owned.Data.Offer == null)
                continue;
            GearOffer offer = owned.Data.Offer;
            int t = (int)offer.Slot;
            if (t < 0 || t > 2)
                continue;
            if (next[t] != null && next[t].Offer.ModelNumber <= offer.ModelNumber)
                next[t] = FindLevel(list, offer.ModelNumber + 1, offer.Slot);
        }
        int cheapest = int.MaxValue;
        foreach (GearData gear in next)
        {
            if (gear != null && gear.Offer.Price < cheapest)
                cheapest = gear.Offer.Price;
        }
        return coins >= cheapest;
    }

    // The first item of that level (its offer's model number) and slot; items without an offer have neither.
    static GearData FindLevel(List<GearData> list, int level, GearType type)
    {
        foreach (GearData gear in list)
        {
            if (gear.Offer != null && gear.Offer.ModelNumber == level && gear.Offer.Slot == type)
                return gear;
        }
        return null;
    }
}

// One fighter of a player or an opponent.
public class CharacterInformation
{
    public string id;
    public CharacterLevel levelEntry;
    public CharacterData characterData;
    public Dictionary<GearType, Gear> gear;
    public List<Gear> ownedGear;
    public int secondValue;
    public int reserved;
    public int extraValue;

    public CharacterInformation()
    {
        gear = new Dictionary<GearType, Gear>();
        ownedGear = new List<Gear>();
    }

    public Gear GetGearSlot0()
    {
        return GetSlot(GearType.Head);
    }

    public Gear GetGearSlot1()
    {
        return GetSlot(GearType.Hands);
    }

    public Gear GetGearSlot2()
    {
        return GetSlot(GearType.Feet);
    }

    public Gear GetGearSlot3()
    {
        return GetSlot(GearType.Outfit);
    }

    public void SetGearSlot0(Gear value)
    {
        SetSlot(GearType.Head, value);
    }

    public void SetGearSlot1(Gear value)
    {
        SetSlot(GearType.Hands, value);
    }

    public void SetGearSlot2(Gear value)
    {
        SetSlot(GearType.Feet, value);
    }

    public void SetGearSlot3(Gear value)
    {
        SetSlot(GearType.Outfit, value);
    }

    Gear GetSlot(GearType slot)
    {
        if (!gear.ContainsKey(slot))
            return null;
        return gear[slot];
    }

    void SetSlot(GearType slot, Gear value)
    {
        if (gear.ContainsKey(slot))
            gear[slot] = value;
        else
            gear.Add(slot, value);
    }

    // The level's base power and the bonus of the equipped gear outside slot 3.
    public int GetTotalPower()
    {
        int power = levelEntry.Amount;
        foreach (KeyValuePair<GearType, Gear> entry in gear)
        {
            if (entry.Key != GearType.Outfit && entry.Value != null)
                power += CharacterDatabase.GetGearBonus(entry.Value);
        }
        return power;
    }
}

// A record the game keeps room for; nothing fills it.
public class EmptyRecord
{
    public object first;
    public object second;

    public EmptyRecord()
    {
    }
}

public class IntPair
{
    public int first;
    public int second;

    public IntPair(int first, int second)
    {
        this.first = first;
        this.second = second;
    }
}
