// How a user row shows the state of its challenge: the row's status sprite, the action button's two
// sprites, the status line with its label style, and whether the button takes touches.
public class ChallengeStatusStyle
{
    public string rowSprite;
    public string buttonNormalSprite;
    public string buttonPressedSprite;
    public string message;
    public int labelStyle;
    public bool secondFlag;
    public bool buttonEnabled;
}

// The style of each challenge status code.
public static class ChallengeStatusStyles
{
    // The four sprite sets of the challenge atlas: (row, button normal, button pressed).
    public const string SpriteA1 = "ChallengeGreen";
    public const string SpriteA2 = "ChallengeGreenPressed";
    public const string SpriteB1 = "ChallengeGrey";
    public const string SpriteC1 = "ChallengeBlue";
    public const string SpriteC2 = "ChallengeBluePressed";
    public const string SpriteD1 = "ChallengeRed";

    // A new record for the code; text is the status line of code 0, its own text used when empty or null.
    // An unlisted code gives an empty record.
    public static ChallengeStatusStyle GetStyle(int code, string text)
    {
        ChallengeStatusStyle style = new ChallengeStatusStyle();
        switch (code)
        {
        case -5:
            Fill(style, SpriteD1, SpriteD1, SpriteD1, LocalizedText.Get(TextId.ChallengeStatusDeclined), 1, false, false);
            break;
        case -4:
        case 2:
            Fill(style, SpriteC1, SpriteC1, SpriteC2, LocalizedText.Get(TextId.ChallengeStatusFinished), 1, true, true);
            break;
        case -3:
            Fill(style, SpriteA1, SpriteA1, SpriteA2, LocalizedText.Get(TextId.ChallengeStatusNew), 1, false, true);
            break;
        case -2:
            Fill(style, SpriteC1, SpriteC1, SpriteC2, LocalizedText.Get(TextId.ChallengeNoMessage), 1, true, true);
            break;
        case -1:
        case 3:
            Fill(style, SpriteB1, SpriteB1, SpriteB1, LocalizedText.Get(TextId.ChallengeStatusWaiting), 13, false, false);
            break;
        case 0:
            string message = string.IsNullOrEmpty(text) ? LocalizedText.Get(TextId.ChallengeStatusOpen) : text;
            Fill(style, SpriteC1, SpriteC1, SpriteC2, message, 1, true, true);
            break;
        case 4:
            Fill(style, SpriteA1, SpriteA1, SpriteA2, LocalizedText.Get(TextId.ChallengeStatusWon), 1, false, true);
            break;
        case 5:
            Fill(style, SpriteA1, SpriteA1, SpriteA2, LocalizedText.Get(TextId.ChallengeStatusLost), 1, false, true);
            break;
        case 6:
            Fill(style, SpriteD1, SpriteD1, SpriteD1, LocalizedText.Get(TextId.ChallengeStatusExpired), 1, false, false);
            break;
        }
        return style;
    }

    static void Fill(ChallengeStatusStyle style, string row, string normal, string pressed, string message,
        int labelStyle, bool secondFlag, bool buttonEnabled)
    {
        style.rowSprite = row;
        style.buttonNormalSprite = normal;
        style.buttonPressedSprite = pressed;
        style.message = message;
        style.labelStyle = labelStyle;
        style.secondFlag = secondFlag;
        style.buttonEnabled = buttonEnabled;
    }
}
