// The prefab names of the screens and popups that the menus create ahead of time, and the keys of the
// game settings.

// The screens the menu manager creates at its start; the server-error flow opens them by these names.
public static class ScreenPreloadNames
{
    public static readonly string[] Names;

    static ScreenPreloadNames()
    {
        Names = new string[]
        {
            "MainMenuScreen",
            "FighterSelectScreen",
            "ShopScreen",
            "ChallengesScreen",
            "LeaderboardScreen",
            "ProfileScreen",
            "MissionsScreen",
            "GearScreen",
            "FriendsScreen",
            "OptionsScreen",
        };
    }
}

// The popups every menu screen creates at its start.
public static class PopupPreloadNames
{
    public static readonly string[] Names;

    static PopupPreloadNames()
    {
        Names = new string[]
        {
            "MessagePopup",
            "ConfirmPopup",
            "RewardPopup",
            "PurchasePopup",
            "RankUpPopup",
            "WaitingPopup",
            "ServerErrorPopup",
        };
    }
}

// The popups of the secondary popup holder. The gear details popup is named twice: the second entry finds
// the popup the first made and only hides it again.
public static class PopupHolderPreloadNames
{
    public static readonly string[] Names;

    static PopupHolderPreloadNames()
    {
        Names = new string[]
        {
            "TutorialTipPopup",
            "GearDetailsPopup",
            "ChallengeDetailsPopup",
            "GearDetailsPopup",
            "MissionDetailsPopup",
            "RankDetailsPopup",
            "CoinOfferPopup",
            "FriendInvitePopup",
            "RatingPromptPopup",
            "NotificationsPromptPopup",
            "NewsPopup",
        };
    }
}

// The keys of the game settings (GameSettings), one per stored value. The member names are written into
// the settings file: renaming one drops its stored value.
public enum Data
{
    UserId = 0,
    FirstFlag = 1,
    SecondFlag = 2,
    CharacterDatabase = 3,
    CharacterDatabaseVersion = 4,
    MusicVolume = 5,
    EffectsVolume = 6,
    SeenChallenges = 7,
    SeenFriendChallenges = 8,
    FriendCache = 9,
    PendingReceipts = 10,
    NotificationsEnabled = 11,
    FirstTime = 12,
    DailyTime = 13,
    HourlyTime = 14,
    FirstCount = 15,
    SecondCount = 16,
    ThirdCount = 17,
    SecondTime = 18,
    FourthCount = 19,
    ThirdFlag = 20,
    TipCounter = 21,
    FirstPurchaseReported = 22,
}
