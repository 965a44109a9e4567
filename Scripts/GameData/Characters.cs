using System.Collections.Generic;
using NerraEngine;

// The six playable characters; 0 is no character.
public enum CharacterType
{
    None = 0,
    Fighter1 = 1,
    Fighter2 = 2,
    Fighter3 = 3,
    Fighter4 = 4,
    Fighter5 = 5,
    Fighter6 = 6,
}

// One playable character as the program describes it; the server data adds its style and gear offers.
public class CharacterData
{
    public RockPaperScissorsData Style { get; set; }
    public string DisplayName { get; set; }
    public string PrefabName { get; set; }
    public string IconSpriteName { get; set; }
    public Material BodyMaterial { get; set; }
    public string SceneName { get; set; }
    public List<GearData> Gears { get; set; }
    public string Description { get; set; }
    public CharacterType Type { get; set; }
    public float FloatParameter { get; set; }
    public Vector3 VectorParameter { get; set; }

    public const string WinnerIconSuffix = "Won";

    // The icon's sprite name for variant 1 (normal) or 2 (winner); any other variant is the normal one.
    public string GetIconName(int variant)
    {
        string name = IconSpriteName ?? string.Empty;
        return variant == 2 ? name + WinnerIconSuffix : name;
    }

    // The two stats the profile shows, from the character table; null for a type without a row.
    public CharacterStat FirstStat
    {
        get { return CharacterDatabase.StatOf(Type, 0); }
    }

    public CharacterStat SecondStat
    {
        get { return CharacterDatabase.StatOf(Type, 1); }
    }

    // The style this one beats and the one that beats it, around the circle 1, 2, 3. Style must be set.
    public RockPaperScissorsData StyleAfter
    {
        get { return CharacterDatabase.GetStyles()[(RockPaperScissors)((int)Style.Value % 3 + 1)]; }
    }

    public RockPaperScissorsData StyleBefore
    {
        get { return CharacterDatabase.GetStyles()[(RockPaperScissors)(((int)Style.Value + 1) % 3 + 1)]; }
    }

    // The first item of id 0, or null.
    public GearData GetDefaultGear()
    {
        return FindGear(0);
    }

    // The items whose offer is for slot 3, in list order; items without an offer are left out.
    public List<GearData> GetGearsInSlot3()
    {
        List<GearData> found = new List<GearData>();
        foreach (GearData gear in Gears)
        {
            if (gear.Offer != null && gear.Offer.Slot == GearType.Outfit)
                found.Add(gear);
        }
        return found;
    }

    // The first item of that id, or null.
    public GearData FindGear(int id)
    {
        return GameDataNumberMatch.Find(Gears, id);
    }
}

// A stat of a character as the profile shows it: the icon's sprite and its number.
public class CharacterStat
{
    public CharacterStat(string spriteName, int value)
    {
        SpriteName = spriteName;
        Value = value;
    }

    public string SpriteName { get; private set; }
    public int Value { get; private set; }
}

// The shop data of one gear item; the server replaces the whole object.
public class GearOffer
{
    public GearOffer(int gearId, GearType slot, int price, int bonus, int modelNumber)
    {
        GearId = gearId;
        Slot = slot;
        Price = price;
        Bonus = bonus;
        ModelNumber = modelNumber;
    }

    public int GearId { get; set; }
    public GearType Slot { get; set; }
    public int Price { get; set; }
    public int Bonus { get; set; }
    // 1-based index into the item objects of the slot on the character model.
    public int ModelNumber { get; set; }
}

// One of a character's ten gear items.
public class GearData : INumberedGameData
{
    public GearData(int id, string name, string iconSpriteName)
    {
        Id = id;
        Name = name;
        IconSpriteName = iconSpriteName;
    }

    public GearOffer Offer { get; set; }
    public string Name { get; set; }
    public string IconSpriteName { get; set; }
    // Set on the default item only: the body's material while it is worn.
    public Material Material { get; set; }
    public int Id { get; set; }

    int INumberedGameData.Number
    {
        get { return Id; }
    }
}

// Something that can be handed out as a reward.
public abstract class RewardItem
{
    public abstract string RewardKey();
    public abstract string RewardCategory();
    // The reward screen's analytics event: one for kind 0, another for kind 1.
    public abstract int RewardKind();
}

// A gear item as a player owns it.
public class Gear : RewardItem
{
    public const string Category = "gear";

    GearData data;
    int id;

    public Gear(int id, CharacterData character)
    {
        this.id = id;
        data = character.FindGear(id);
    }

    public GearData Data
    {
        get { return data; }
        set { data = value; }
    }

    public int Id
    {
        get { return id; }
        set { id = value; }
    }

    // The offer's slot name followed by the item's id; empty without data or offer.
    public override string RewardKey()
    {
        if (data == null || data.Offer == null)
            return string.Empty;
        return data.Offer.Slot.ToString() + data.Id.ToString(System.Globalization.CultureInfo.InvariantCulture);
    }

    public override string RewardCategory()
    {
        return Category;
    }

    // The analytics parameter naming the item: AnalyticsKey with the slot name and the id (empty without data).
    public const string AnalyticsKey = "gear";

    public string AnalyticsValue()
    {
        return RewardKey();
    }

    public override int RewardKind()
    {
        return 0;
    }
}
