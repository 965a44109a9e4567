// The fighting styles around their circle 1, 2, 3: the one after a character's style and the one after that.
public static class CharacterTypeCycle
{
    // The style of type (t mod 3) + 1 for a character of style t.
    public static RockPaperScissorsData Next(CharacterData character)
    {
        return CharacterDatabase.GetStyles()[(RockPaperScissors)((int)character.Style.Value % 3 + 1)];
    }

    // The style of type ((t + 1) mod 3) + 1 for a character of style t.
    public static RockPaperScissorsData Previous(CharacterData character)
    {
        return CharacterDatabase.GetStyles()[(RockPaperScissors)(((int)character.Style.Value + 1) % 3 + 1)];
    }
}
