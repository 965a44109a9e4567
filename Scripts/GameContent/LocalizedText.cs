using System;
using NerraEngine;
using Vintar.Common;

// The ids of the game's user-facing texts: a value is the index of its text in the text table. Id 0 is
// reserved and has no text; the values need not be contiguous. Every defined id has a text in every
// language resource.
public enum TextId
{
    None = 0,
    HomeChallenges = 5,
    HomeGearTip = 37,
    HomeFirstCharacterHint = 183,
    HomeChallengeHint = 184,
    ChallengesTip = 191,
    GearBuyTitle = 7,
    GearBuyCancel = 9,
    ProfileLevel = 11,
    GearPriceCaption = 12,
    GearBonusCaption = 13,
    ProfileMaxLevel = 15,
    ChallengeWaiting = 20,
    ChallengeTitle = 21,
    ChallengeNoMessage = 22,
    ChallengeNotStarted = 23,
    ChallengeStatusOpen = 24,
    ChallengeStatusWaiting = 25,
    ChallengeStatusFinished = 26,
    ChallengeStatusWon = 27,
    ChallengeStatusLost = 28,
    ChallengeStatusExpired = 30,
    ChallengeStatusDeclined = 31,
    ErrorCode1Message = 34,
    TeamPickRound = 35,
    Fighter1Name = 40,
    Fighter2Name = 41,
    Fighter3Name = 42,
    Fighter4Name = 43,
    Fighter5Name = 44,
    Fighter6Name = 45,
    // The three clash texts of each character type, in type order.
    Fighter1ClashFirst = 51,
    Fighter1ClashSecond = 52,
    Fighter1ClashThird = 53,
    Fighter2ClashFirst = 54,
    Fighter2ClashSecond = 55,
    Fighter2ClashThird = 56,
    Fighter3ClashFirst = 57,
    Fighter3ClashSecond = 58,
    Fighter3ClashThird = 59,
    Fighter4ClashFirst = 60,
    Fighter4ClashSecond = 61,
    Fighter4ClashThird = 62,
    Fighter5ClashFirst = 63,
    Fighter5ClashSecond = 64,
    Fighter5ClashThird = 65,
    Fighter6ClashFirst = 66,
    Fighter6ClashSecond = 67,
    Fighter6ClashThird = 68,
    ShowdownValueFormat = 69,
    ResultVersus = 72,
    ChallengeRoundsDetail = 74,
    ChallengeRewardDetail = 75,
    ChallengeTimeDetail = 76,
    OfferDetail = 77,
    NoPackTitle = 78,
    OfferTitle = 80,
    NoPackMessage = 81,
    OfferBuy = 82,
    GearTabHead = 83,
    GearTabHands = 84,
    GearTabFeet = 85,
    GearEquip = 87,
    GearEquipped = 88,
    ResultSuccess = 92,
    ResultWon = 94,
    ResultLost = 95,
    ResultContinue = 96,
    ChallengeStatusNew = 97,
    UserSearchNoUsers = 98,
    UserSearchPrompt = 99,
    UserSearchInputPrompt = 100,
    Fighter1Description = 103,
    Fighter1Gear1 = 104,
    Fighter1Gear2 = 105,
    Fighter1Gear3 = 106,
    Fighter1Gear4 = 107,
    Fighter1Gear5 = 108,
    Fighter1Gear6 = 109,
    Fighter1Gear7 = 110,
    Fighter1Gear8 = 111,
    Fighter1Gear9 = 112,
    Fighter1Outfit = 113,
    Fighter2Description = 116,
    Fighter2Gear1 = 117,
    Fighter2Gear2 = 118,
    Fighter2Gear3 = 119,
    Fighter2Gear4 = 120,
    Fighter2Gear5 = 121,
    Fighter2Gear6 = 122,
    Fighter2Gear7 = 123,
    Fighter2Gear8 = 124,
    Fighter2Gear9 = 125,
    Fighter2Outfit = 126,
    Fighter3Description = 129,
    Fighter3Gear1 = 130,
    Fighter3Gear2 = 131,
    Fighter3Gear3 = 132,
    Fighter3Gear4 = 133,
    Fighter3Gear5 = 134,
    Fighter3Gear6 = 135,
    Fighter3Gear7 = 136,
    Fighter3Gear8 = 137,
    Fighter3Gear9 = 138,
    Fighter3Outfit = 139,
    Fighter4Description = 142,
    Fighter4Gear1 = 143,
    Fighter4Gear2 = 144,
    Fighter4Gear3 = 145,
    Fighter4Gear4 = 146,
    Fighter4Gear5 = 147,
    Fighter4Gear6 = 148,
    Fighter4Gear7 = 149,
    Fighter4Gear8 = 150,
    Fighter4Gear9 = 151,
    Fighter4Outfit = 152,
    Fighter5Description = 155,
    Fighter5Gear1 = 156,
    Fighter5Gear2 = 157,
    Fighter5Gear3 = 158,
    Fighter5Gear4 = 159,
    Fighter5Gear5 = 160,
    Fighter5Gear6 = 161,
    Fighter5Gear7 = 162,
    Fighter5Gear8 = 163,
    Fighter5Gear9 = 164,
    Fighter5Outfit = 165,
    Fighter6Description = 168,
    Fighter6Gear1 = 169,
    Fighter6Gear2 = 170,
    Fighter6Gear3 = 171,
    Fighter6Gear4 = 172,
    Fighter6Gear5 = 173,
    Fighter6Gear6 = 174,
    Fighter6Gear7 = 175,
    Fighter6Gear8 = 176,
    Fighter6Gear9 = 177,
    Fighter6Outfit = 178,
    FightTipStageTwo = 189,
    FightTipStyles = 190,
    ServerBusyTitle = 192,
    ServiceUnavailableMessage = 193,
    ButtonOk = 194,
    ServerOutdatedTitle = 195,
    ServerOutdatedMessage = 196,
    NoResponseMessage = 197,
    NoResponseTitle = 198,
    ServerFailedMessage = 199,
    ServerFailedTitle = 200,
    OfferCaption = 216,
    ChallengeTapToPlay = 223,
    ChallengeTapToSend = 224,
    ChallengeScoreTitle = 227,
    MissionHeader = 228,
    PauseTitle = 229,
    ButtonUpdate = 235,
    TeamPickMenu = 236,
    ResultWinsCaption = 239,
    ResultScoreCaption = 240,
    ResultThirdCaption = 241,
    MinigameScoreCaption = 242,
    MinigameTotalCaption = 245,
    QuitQuestion = 248,
    TeamPickWin = 249,
    LeagueWood = 251,
    LeagueBronze = 252,
    LeagueSilver = 253,
    LeagueGold = 254,
    LeaguePlatinum = 255,
    LeagueDiamond = 256,
    // The profile's level caption and the callout's hint share this text.
    LevelCaption = 260,
    TapToContinueHint = 262,
    JourneyPressToReveal = 263,
    JourneyCoinInfo = 264,
    JourneyCoinTitle = 265,
    JourneyPrizeInfo = 266,
    JourneySpecialPrizeInfo = 267,
    JourneyPrizeDetail = 268,
    JourneyPrizeTitle = 269,
    JourneyCaption = 270,
    ErrorCode3Message = 257,
    ErrorCode4Message = 258,
    ProfileStrengthCaption = 272,
    ProfileSpeedCaption = 273,
    StyleRock = 274,
    StylePaper = 275,
    StyleScissors = 276,
    ProfileStatValue = 277,
    OfferObtain = 280,
    OfferLockedTitle = 388,
    OfferLockedText = 389,
    MoveCardTitle = 281,
    ChallengeRankDetail = 282,
    SettingsInfoA = 283,
    SettingsInfoB = 284,
    SettingsInfoC = 285,
    SettingsInfoD = 286,
    VersionLine = 287,
    SettingsInfoE = 288,
    SettingsUserId = 289,
    SettingsLoggedIn = 290,
    SettingsLoggedOut = 291,
    SettingsNotifications = 474,
    SettingsNotificationsOn = 475,
    SettingsNotificationsOff = 476,
    SettingsPageSound = 477,
    // The reward popup of a finished mission: its message and its button.
    MissionRewardMessage = 478,
    MissionRewardCollect = 479,
    BeltWhite = 294,
    BeltYellow = 295,
    BeltOrange = 296,
    BeltBlue = 297,
    BeltGreen = 298,
    BeltPurple = 299,
    BeltRed = 300,
    BeltBrown = 301,
    BeltBlack = 302,
    ServerWaitMessage = 303,
    ResultBonusFormat = 307,
    TutorialOpponentName = 311,
    ClientOutdatedMessage = 314,
    ClientOutdatedTitle = 315,
    MinigameContinue = 39,
    MinigameFirstPlayBubble = 187,
    MinigameHint = 244,
    MinigameStart = 261,
    MinigameIntro = 271,
    MinigameExtraFirst = 278,
    MinigameExtraSecond = 279,
    MinigameResultTitle = 312,
    MinigameResultSubtitle = 313,
    MinigameCombo = 243,
    MinigameWaveBonus = 250,
    MinigameTutorialDone = 188,
    ErrorCode8Message = 316,
    ServerMessageTitle = 317,
    ErrorCode5Title = 318,
    ErrorCode5Message = 319,
    CoverPanelTitle = 320,
    CoverPanelMessage = 321,
    CoverPanelHint = 322,
    ErrorCode7Message = 323,
    ErrorCode6Message = 324,
    SocialLogInAuthenticationFailed = 326,
    SocialLogInFailed = 327,
    SocialAccountMismatch = 328,
    SocialLinkNoConnection = 329,
    SocialLinkUserNotFound = 330,
    SocialLogInNoConnection = 331,
    SocialLogInUserNotFound = 332,
    SocialCreateNoConnection = 333,
    SocialCreateFailed = 334,
    LogInPopupTitle = 335,
    LogInPopupButton = 336,
    SignInSocialCaption = 1,
    SignInAccountCaption = 2,
    IntroContinueCaption = 181,
    NotSignedInMessage = 346,
    NotSignedInTitle = 347,
    TitleGameName = 348,
    TitleTapToStart = 349,
    ShopCatalogueFailed = 310,
    ShopOfferTitle = 337,
    ShopPendingCount = 338,
    ShopOfferInfo = 339,
    MissionBuyTitle = 207,
    MissionBuyConfirm = 209,
    HubThirdTab = 217,
    HubMissionsTab = 218,
    HubJourneyTab = 219,
    PurchasePendingMessage = 340,
    PurchasePendingTitle = 341,
    PurchasePendingButton = 342,
    PurchaseFailedMessage = 343,
    PurchaseFailedTitle = 344,
    PurchaseFailedButton = 345,
    // The question before a chosen user is challenged, its title and its two answers.
    ChallengeUserQuestion = 470,
    ChallengeUserTitle = 471,
    ChallengeUserYes = 472,
    ChallengeUserNo = 473,
    // The challenges screen: its three captions, the empty and failed list rows, the confirmations of a
    // finish and of a withdrawal, and the notice of a failed social log-in.
    ChallengesCaptionA = 304,
    ChallengesCaptionB = 305,
    ChallengesCaptionC = 306,
    ChallengesEmpty = 32,
    ChallengesLoadFailed = 33,
    ChallengeFinishTitle = 210,
    ChallengeFinishQuestion = 211,
    ChallengeFinishCancel = 212,
    ChallengeWithdrawTitle = 213,
    ChallengeWithdrawQuestion = 214,
    ChallengeWithdrawCancel = 215,
    ChallengesLogInFailed = 259,
    // The game selection's challenge panel: its header, its two tabs and its title.
    ChallengesHeader = 19,
    ChallengesTabA = 16,
    ChallengesTabB = 17,
    ChallengesTitle = 29,
    // The game selection's tutorial: the two hints, the question, the later question, its two answers and the
    // tip popup.
    GameSelectionFirstHint = 185,
    GameSelectionSecondHint = 186,
    GameSelectionQuestion = 231,
    GameSelectionLaterQuestion = 232,
    GameSelectionAnswerSecond = 233,
    GameSelectionAnswerFirst = 234,
}

// The game's texts in one language, by id. The table is loaded from the language's text resource on the
// first use (in DefaultLanguage) and again for each other language set. Main thread only.
//
// A resource is a sequence of "[Member] text" entries (TextUtil.ReadEntry): the member name of a TextId,
// in any letter case, then its text; a later entry of the same id wins. An underscore in a text is shown
// as a space.
public class LocalizedText
{
    // The resource of a language: FolderText + Separator + language + SuffixText.
    public const string FolderText = "Localization";
    public const string Separator = "/";
    public const string SuffixText = "Texts";
    public const string DefaultLanguage = "English";

    public const string ReservedIdMessage = "The text table has a text for the reserved id ";
    public const string MissingTextMessage = "The text table has no text for ";
    public const string UnknownKeyMessage = "No text id is named ";

    static string currentLanguage;
    static string[] texts;

    public LocalizedText()
    {
    }

    public static string CurrentLanguage
    {
        get { return currentLanguage; }
    }

    // The language's resource path.
    public static string ResourcePath(string language)
    {
        return FolderText + Separator + language + SuffixText;
    }

    // Loads the table of the language; nothing when it is the current one, also after a load that failed
    // half-way (the language is set before loading).
    public static void SetLanguage(string language)
    {
        if (string.Equals(language, currentLanguage, StringComparison.Ordinal))
            return;
        currentLanguage = language;
        if (texts == null)
        {
            Array values = Enum.GetValues(typeof(TextId));
            texts = new string[(int)values.GetValue(values.Length - 1) + 1];
        }
        for (int i = 0; i < texts.Length; ++i)
            texts[i] = null;

        TextAsset asset = (TextAsset)Resources.Load(ResourcePath(language), typeof(TextAsset));
        string text = asset.text;
        int position = 0;
        while (position != text.Length)
        {
            string key;
            string value;
            int next = TextUtil.ReadEntry(text, position, out key, out value);
            if (next < 0)
                break;
            texts[(int)ParseId(key)] = value;
            position = next;
        }

        if (texts[0] != null)
            throw new Exception(ReservedIdMessage + Enum.GetName(typeof(TextId), 0));
        for (int i = 1; i < texts.Length; ++i)
        {
            if (texts[i] == null && Enum.IsDefined(typeof(TextId), i))
                throw new Exception(MissingTextMessage + Enum.GetName(typeof(TextId), i));
        }
    }

    // The text of the id with every underscore shown as a space. An id beyond the table is an index error,
    // one without a text a null reference.
    public static string Get(TextId id)
    {
        if (currentLanguage == null)
            SetLanguage(DefaultLanguage);
        return texts[(int)id].Replace('_', ' ');
    }

    // The text of the id of that member name (letter case ignored); null for no key, an argument error for
    // a name that is no member.
    public static string Get(string key)
    {
        if (string.IsNullOrEmpty(key))
            return null;
        return Get(ParseId(key));
    }

    // A member name in any letter case; numbers and lists, which the runtime's parse would also take, are
    // no names.
    public static TextId ParseId(string key)
    {
        foreach (string name in Enum.GetNames(typeof(TextId)))
        {
            if (string.Equals(name, key, StringComparison.OrdinalIgnoreCase))
                return (TextId)Enum.Parse(typeof(TextId), name);
        }
        throw new ArgumentException(UnknownKeyMessage + key, "key");
    }

    public static bool HasText(string key)
    {
        try
        {
            Get(key);
            return true;
        }
        catch
        {
            return false;
        }
    }

    public static void LogError(object message, NerraEngine.Object context)
    {
        Debug.LogError(message, context);
    }

    public static void LogWarning(object message, NerraEngine.Object context)
    {
        Debug.LogWarning(message, context);
    }

    public static void Log(object message, NerraEngine.Object context)
    {
        Debug.Log(message);
    }
}
