using System.Collections.Generic;
using NerraEngine;

// The three fighting styles; each beats the next in a circle.
public enum RockPaperScissors
{
    Style1 = 1,
    Style2 = 2,
    Style3 = 3,
}

// A style's face: its localized name, number and colour.
public class RockPaperScissorsData
{
    const string FirstSuffix = "_icon";
    const string SecondSuffix = "_badge";
    const string OtherPrefix = "frame_";

    public RockPaperScissorsData(RockPaperScissors value, TextId name, int code, Color32 color)
    {
        Name = LocalizedText.Get(name);
        Value = value;
        Code = code;
        Color = color;
    }

    public string Name { get; set; }
    public RockPaperScissors Value { get; set; }
    public int Code { get; set; }
    public Color32 Color { get; set; }

    // The name of the style's sprite in the UI atlas for the variant.
    public string GetSpriteName(int variant)
    {
        string name = Value.ToString().ToLowerInvariant();
        if (variant == 1)
            return name + FirstSuffix;
        if (variant == 2)
            return name + SecondSuffix;
        return OtherPrefix + name;
    }
}

// A belt of the score display: its localized name and colour.
public class BeltRank
{
    public BeltRank(Color32 color, string name)
    {
        Color = color;
        Name = name;
    }

    public string Name { get; set; }
    public Color32 Color { get; set; }
}

public static partial class CharacterDatabase
{
    // Built on the first call, the same table afterwards.
    public static Dictionary<RockPaperScissors, RockPaperScissorsData> GetStyles()
    {
        if (Styles == null)
        {
            Dictionary<RockPaperScissors, RockPaperScissorsData> table = new Dictionary<RockPaperScissors, RockPaperScissorsData>();
            table.Add(RockPaperScissors.Style1, new RockPaperScissorsData(RockPaperScissors.Style1, TextId.StyleRock, 17,
                new Color32(6, 148, 212, 255)));
            table.Add(RockPaperScissors.Style2, new RockPaperScissorsData(RockPaperScissors.Style2, TextId.StylePaper, 18,
                new Color32(182, 52, 162, 255)));
            table.Add(RockPaperScissors.Style3, new RockPaperScissorsData(RockPaperScissors.Style3, TextId.StyleScissors, 19,
                new Color32(180, 29, 13, 255)));
            Styles = table;
        }
        return Styles;
    }

    // The nine belts in display order, built on the first call.
    public static BeltRank[] GetBelts()
    {
        if (Belts == null)
        {
            Belts = new BeltRank[]
            {
                Belt(255, 255, 255, TextId.BeltWhite),
                Belt(255, 237, 0, TextId.BeltYellow),
                Belt(255, 144, 24, TextId.BeltOrange),
                Belt(116, 214, 6, TextId.BeltGreen),
                Belt(0, 136, 232, TextId.BeltBlue),
                Belt(200, 0, 232, TextId.BeltPurple),
                Belt(221, 35, 31, TextId.BeltRed),
                Belt(129, 70, 31, TextId.BeltBrown),
                Belt(79, 75, 73, TextId.BeltBlack),
            };
        }
        return Belts;
    }

    // The index in GetBelts of the score's belt: one belt per PointsPerStep points, in a circle of nine.
    public static int GetBeltIndex(int score)
    {
        return score / PointsPerStep % 9;
    }

    static BeltRank Belt(byte r, byte g, byte b, TextId name)
    {
        return new BeltRank(new Color32(r, g, b, 255), LocalizedText.Get(name));
    }
}
