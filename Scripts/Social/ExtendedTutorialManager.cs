using System.Collections.Generic;
using Vintar.Plugins.Flurry;

// When one of the game's contextual tips is due, and which ones the player has seen: the seen list comes
// with the player's profile from the game server and each newly shown tip is reported back. The screens ask
// ShouldShowTip, show the tip and call MarkTipShown. Main thread.
public static class ExtendedTutorialManager
{
    // The tips with a due rule; compared as plain integers.
    public enum Tips
    {
        GearShop = 1,
        Journey = 2,
        OtherCharacter = 3,
        Challenges = 4,
    }

    // The analytics event of a due tip and its parameter, the tip's name.
    public const string TipDueEvent = "tip_due";
    public const string TipParameter = "tip";
    // The journey's first entry of this kind with no count yet makes the journey tip due.
    public const int JourneyTipKind = 3;
    // The save-store counter that must reach this for the other-character tip.
    public const int OtherCharacterCounterMinimum = 4;
    // The tutorial step from which the challenges tip is due.
    public const int ChallengesTipStep = 3;

    static List<Tips> shownTips = new List<Tips>();

    // The seen tips in the order they were marked; replaced wholesale by each new profile (null: none), and
    // only grows while the game runs.
    public static List<Tips> ShownTips
    {
        get { return shownTips; }
        set { shownTips = value ?? new List<Tips>(); }
    }

    public static bool IsTipShown(Tips tip)
    {
        foreach (Tips shown in shownTips)
        {
            if ((int)shown == (int)tip)
                return true;
        }
        return false;
    }

    // A new tip is appended and reported to the game server once, without waiting for the answer: a failed
    // report is not sent again, and the tip stays marked here until the next profile.
    public static void MarkTipShown(Tips tip)
    {
        if (IsTipShown(tip))
            return;
        shownTips.Add(tip);
        DataParser.SendUserValue((int)tip, null);
    }

    // Never for a tip already seen, nor without a signed-in user, nor for a tip without a rule. A due tip is
    // logged to analytics with its name.
    public static bool ShouldShowTip(Tips tip)
    {
        UserInformation user = UserManager.CurrentUser;
        if (IsTipShown(tip) || user == null)
            return false;
        bool due;
        switch ((int)tip)
        {
            case 1:
                // An emptied slot stays an entry: only a player who never had gear gets this tip.
                due = user.coins >= CharacterDatabase.LowestGearPrice && user.GetAllEquippedGear().Count == 0;
                break;
            case 2:
                due = user.rank != null && user.rank.FirstEntry.Kind == JourneyTipKind && user.rank.FirstEntry.Count == 0;
                break;
            case 3:
                due = PlayerHasOtherCharacter() && GameSave.GetInt((int)Data.TipCounter) >= OtherCharacterCounterMinimum;
                break;
            case 4:
                due = user.progressLevel >= ChallengesTipStep;
                break;
            default:
                due = false;
                break;
        }
        if (due)
            FlurryPlugin.LogEvent(TipDueEvent, new Dictionary<string, string> { { TipParameter, tip.ToString() } });
        return due;
    }

    // Whether the player owns a character of another kind than the first fighter of the current challenge's
    // fight, when that fighter has no super move.
    public static bool PlayerHasOtherCharacter()
    {
        Challenge challenge = ChallengeManager.CurrentChallenge;
        if (challenge == null || challenge.Cinematic == null || challenge.Cinematic.SideA == null)
            return false;
        RoundSide fighter = challenge.Cinematic.SideA;
        if (fighter.SuperPoints != 0)
            return false;
        RockPaperScissors? kind = KindOf(fighter.Information);
        UserInformation user = UserManager.CurrentUser;
        if (kind == null || user == null || user.characters == null)
            return false;
        foreach (CharacterInformation character in user.characters)
        {
            RockPaperScissors? other = KindOf(character);
            if (other != null && other.Value != kind.Value)
                return true;
        }
        return false;
    }

    // Null for a character without data or without a kind.
    static RockPaperScissors? KindOf(CharacterInformation character)
    {
        if (character == null || character.characterData == null || character.characterData.Style == null)
            return null;
        return character.characterData.Style.Value;
    }
}
