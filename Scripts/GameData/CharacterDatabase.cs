using System.Collections.Generic;
using NerraEngine;

// The game's balance for the process: the built-in tables and what the server's game data sends. The values
// here are those before the game data arrives; the parse writes the server's, on the main thread.
public static partial class CharacterDatabase
{
    public static int InitialEntryValue = 1;
    public static int LowestGearPrice = int.MaxValue;
    public static float ReservedFloat = 6.0f;
    public static int ServerSwitch;
    public static float DelaySecondsA;
    public static float DelaySecondsB;
    public static float BackgroundTimeoutSeconds = 3600.0f;
    public static float ExpirySeconds = 10.0f;
    public static ServerPair ServerPairValue;
    public static int MaxMovesPerSide;
    public static int MinMovesPerSide;
    public static int MaxHitsPerSide;
    public static int MinHitsPerSide;
    public static int MaxHitsPerMove;
    public static int MinHitsPerMove;
    public static int ReservedInt = 3;
    public static ReservedRecord ReservedRecord = new ReservedRecord();
    public static List<object> ReservedList = new List<object>();
    public static List<CharacterLevel> CharacterLevels = new List<CharacterLevel>();
    public static List<RankBracket> RankBrackets;
    public static List<int> RankValues;
    public static Dictionary<SpecificMission.MissionDificulty, int> MissionValuesA;
    public static Dictionary<SpecificMission.MissionDificulty, int> MissionValuesB;
    public static BeltRank[] Belts;
    public static int PointsPerStep = 1337;
    public static int StepsPerTier;
    public static int TiersPerCycle;
    public static List<SpecificMission> SpecificMissions = new List<SpecificMission>();
    public static int BallGameValue;
    public static Dictionary<int, RewardData> Rewards;
    public static Dictionary<CharacterType, CharacterData> Characters;
    public static Dictionary<RockPaperScissors, RockPaperScissorsData> Styles;

    public static int GetMaxLevel()
    {
        return CharacterLevels.Count - 1;
    }

    // Needs the game data's rewards.
    public static int GetNextRewardKey()
    {
        return Rewards.Count + 1;
    }

    public static GearOffer NewGearOffer()
    {
        return new GearOffer(0, GearType.Outfit, 0, 0, 0);
    }

    // The bonus of the gear's offer; 0 for no gear, and for gear without data or offer (an id the character
    // lacks, or an item before the server's offers).
    public static int GetGearBonus(Gear gear)
    {
        if (gear == null || gear.Data == null || gear.Data.Offer == null)
            return 0;
        return gear.Data.Offer.Bonus;
    }

    // The six characters, built on the first call (materials loaded then), the same table afterwards.
    public static Dictionary<CharacterType, CharacterData> Get()
    {
        if (Characters == null)
        {
            Dictionary<CharacterType, CharacterData> table = new Dictionary<CharacterType, CharacterData>();
            foreach (CharacterRow row in Rows)
            {
                CharacterData data = row.Build();
                table.Add(data.Type, data);
            }
            Characters = table;
        }
        return Characters;
    }

    // The fighter prefab name of a character type (the character pool's names), without building the table;
    // null for a type without a row.
    public static string PrefabNameOf(CharacterType type)
    {
        foreach (CharacterRow row in Rows)
        {
            if (row.Type == type)
                return row.Prefab;
        }
        return null;
    }

    // The resource names of the body materials (group 1) that characters share: 1 and 3, 2 and 4, 5 and 6.
    public const string BodyMaterialA = "BodyWarm";
    public const string BodyMaterialB = "BodyCool";
    public const string BodyMaterialC = "BodyStone";

    // Gear ids in display order; the first is the default outfit.
    static readonly int[] GearOrder = { 0, 1, 4, 7, 2, 5, 8, 3, 6, 9 };

    static readonly CharacterRow[] Rows =
    {
        new CharacterRow(CharacterType.Fighter1, "FighterKenji", "icon_kenji", BodyMaterialA, "StageDojo", "OutfitKenji",
            new[] { "gear_kenji_head1", "gear_kenji_head2", "gear_kenji_head3", "gear_kenji_hands1", "gear_kenji_hands2",
                "gear_kenji_hands3", "gear_kenji_feet1", "gear_kenji_feet2", "gear_kenji_feet3" },
            -15.0f, new Vector3(0.3f, 0.0f, -0.3f), null),
        new CharacterRow(CharacterType.Fighter2, "FighterMira", "icon_mira", BodyMaterialB, "StageHarbor", "OutfitMira",
            new[] { "gear_mira_head1", "gear_mira_head2", "gear_mira_head3", "gear_mira_hands1", "gear_mira_hands2",
                "gear_mira_hands3", "gear_mira_feet1", "gear_mira_feet2", "gear_mira_feet3" },
            -10.0f, Vector3.zero, new[] { 6, 9 }),
        new CharacterRow(CharacterType.Fighter3, "FighterTomas", "icon_tomas", BodyMaterialA, "StageTemple", "OutfitTomas",
            new[] { "gear_tomas_head1", "gear_tomas_head2", "gear_tomas_head3", "gear_tomas_hands1", "gear_tomas_hands2",
                "gear_tomas_hands3", "gear_tomas_feet1", "gear_tomas_feet2", "gear_tomas_feet3" },
            0.0f, Vector3.zero, null),
        new CharacterRow(CharacterType.Fighter4, "FighterAiko", "icon_aiko", BodyMaterialB, "StageMarket", "OutfitAiko",
            new[] { "gear_aiko_head1", "gear_aiko_head2", "gear_aiko_head3", "gear_aiko_hands1", "gear_aiko_hands2",
                "gear_aiko_hands3", "gear_aiko_feet1", "gear_aiko_feet2", "gear_aiko_feet3" },
            0.0f, Vector3.zero, null),
        new CharacterRow(CharacterType.Fighter5, "FighterBruno", "icon_bruno", BodyMaterialC, "StageRooftop", "OutfitBruno",
            new[] { "gear_bruno_head1", "gear_bruno_head2", "gear_bruno_head3", "gear_bruno_hands1", "gear_bruno_hands2",
                "gear_bruno_hands3", "gear_bruno_feet1", "gear_bruno_feet2", "gear_bruno_feet3" },
            0.0f, Vector3.zero, null),
        new CharacterRow(CharacterType.Fighter6, "FighterSela", "icon_sela", BodyMaterialC, "StageForest", "OutfitSela",
            new[] { "gear_sela_head1", "gear_sela_head2", "gear_sela_head3", "gear_sela_hands1", "gear_sela_hands2",
                "gear_sela_hands3", "gear_sela_feet1", "gear_sela_feet2", "gear_sela_feet3" },
            -17.0f, Vector3.zero, null),
    };

    // One line of the character table: the literals of a character and the ids of its items that come with
    // a slot-2 offer.
    sealed class CharacterRow
    {
        readonly CharacterType type;
        readonly string prefab, icon, bodyMaterial, scene, gearMaterial;
        readonly string[] gearIcons;
        readonly float floatParameter;
        readonly Vector3 vectorParameter;
        readonly int[] slot2Offers;

        public CharacterType Type { get { return type; } }
        public string Prefab { get { return prefab; } }

        public CharacterRow(CharacterType type, string prefab, string icon, string bodyMaterial, string scene,
            string gearMaterial, string[] gearIcons, float floatParameter, Vector3 vectorParameter, int[] slot2Offers)
        {
            this.type = type;
            this.prefab = prefab;
            this.icon = icon;
            this.bodyMaterial = bodyMaterial;
            this.scene = scene;
            this.gearMaterial = gearMaterial;
            this.gearIcons = gearIcons;
            this.floatParameter = floatParameter;
            this.vectorParameter = vectorParameter;
            this.slot2Offers = slot2Offers;
        }

        // Texts from 39 + t (name), B - 1 (description), B .. B + 8 (items in list order after the default)
        // and B + 9 (the default), with B = 104 + 13 (t - 1).
        public CharacterData Build()
        {
            int t = (int)type;
            int b = 104 + 13 * (t - 1);
            CharacterData data = new CharacterData();
            data.Type = type;
            data.DisplayName = LocalizedText.Get((TextId)(39 + t));
            data.Description = LocalizedText.Get((TextId)(b - 1));
            data.PrefabName = prefab;
            data.IconSpriteName = icon;
            data.SceneName = scene;
            data.FloatParameter = floatParameter;
            data.VectorParameter = vectorParameter;
            data.BodyMaterial = (Material)PrefabLoader.LoadAsset(bodyMaterial, 1);

            List<GearData> gears = new List<GearData>();
            GearData outfit = new GearData(0, LocalizedText.Get((TextId)(b + 9)), icon);
            outfit.Offer = NewGearOffer();
            outfit.Material = (Material)PrefabLoader.LoadAsset(gearMaterial, 0);
            gears.Add(outfit);
            for (int i = 1; i < GearOrder.Length; ++i)
            {
                GearData gear = new GearData(GearOrder[i], LocalizedText.Get((TextId)(b + i - 1)), gearIcons[i - 1]);
                if (slot2Offers != null && System.Array.IndexOf(slot2Offers, gear.Id) >= 0)
                    gear.Offer = new GearOffer(0, GearType.Feet, 0, 0, 0);
                gears.Add(gear);
            }
            data.Gears = gears;
            return data;
        }
    }
}
