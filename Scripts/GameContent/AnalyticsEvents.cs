using System.Globalization;

// The names of the game's analytics events, and the bucket label of a count for event parameters.
public static class AnalyticsEvents
{
    public const string ScreenTitleShown = "title_shown";
    public const string NotificationPrompt = "notification_prompt";
    public const string ScreenTeamShown = "team_shown";
    public const string CharacterOfferShown = "character_offer_shown";
    public const string ScreenShopShown = "shop_shown";
    public const string ScreenJourneyShown = "journey_shown";
    public const string JourneyMissionStarted = "journey_mission_started";
    public const string PurchaseCompleted = "purchase_completed";
    public const string PurchaseCancelled = "purchase_cancelled";
    public const string PurchaseRestored = "purchase_restored";
    public const string PurchaseFailed = "purchase_failed";
    public const string ProductsLoaded = "products_loaded";
    public const string ChallengeListOpened = "challenge_list_opened";
    public const string ChallengeListClosed = "challenge_list_closed";
    public const string ProfileShown = "profile_shown";
    public const string GearScreenShown = "gear_screen_shown";
    public const string TeamPicked = "team_picked";
    public const string BallGameStarted = "ball_game_started";
    public const string BallGameEnded = "ball_game_ended";
    public const string SettingsShown = "settings_shown";
    public const string BallGamePowerUp = "ball_game_power_up";
    public const string GameDataText = "game_data_text";
    public const string FriendsShown = "friends_shown";
    public const string RewardClaimed = "reward_claimed";
    public const string NewsShown = "news_shown";
    public const string HelpShown = "help_shown";
    public const string CreditsShown = "credits_shown";
    public const string RankShown = "rank_shown";
    public const string MissionShown = "mission_shown";
    public const string AdStatus = "ad_status";
    public const string AdClicked = "ad_clicked";
    public const string ChallengeSent = "challenge_sent";
    public const string ChallengeAccepted = "challenge_accepted";
    public const string FightsPlayed = "fights_played";
    public const string TutorialStep = "tutorial_step";
    public const string BattleIntro = "battle_intro";
    public const string BattleWon = "battle_won";
    public const string BattleLost = "battle_lost";
    public const string SuperMoveShown = "super_move_shown";
    public const string ReservedFirst = "reserved_first";
    public const string ReservedSecond = "reserved_second";
    public const string GearBought = "gear_bought";
    public const string GearEquipped = "gear_equipped";
    public const string ServerError = "server_error";
    public const string SignIn = "sign_in";
    public const string SignOut = "sign_out";
    public const string FriendInvited = "friend_invited";
    public const string ShopPurchase = "shop_purchase";
    public const string ShopRestore = "shop_restore";
    public const string LevelUp = "level_up";
    // Timed from the home screen's first showing to the first fighter obtained.
    public const string FirstRun = "first_run";
    // A fighter obtained from the home screen's offer; its parameter: the type's name, the owned count.
    public const string CharacterObtained = "character_obtained";

    // The events of the popups' gear offer and their parameter keys.
    public static class Offer
    {
        // No pack covers the shortfall.
        public const string ProductMissing = "gear_offer_no_pack";
        // Timed from the offer's opening to its end.
        public const string Shown = "gear_offer";
        public const string Purchased = "gear_offer_purchased";
        public const string ResultKey = "result";
        public const string ContextKey = "context";
        public const string ContextValue = "offer_popup";
    }

    // The two timed events of a mission item's purchase, each from the purchase's start to its end.
    public static class MissionItem
    {
        public const string Purchased = "mission_item_purchased";
        public const string PurchaseFailed = "mission_item_purchase_failed";
    }

    // Bucket bounds, largest first: a count above entry i and at most entry i - 1 is labelled
    // "entry i" + BucketSeparator + "entry i - 1"; above the first, "entry 0" + BucketSuffix.
    public static readonly int[] bucketThresholds = { 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1 };
    public const string BucketSeparator = "-";
    public const string BucketSuffix = "+";

    // Empty for a count at or below the last bound.
    public static string BucketLabel(int value)
    {
        for (int i = 0; i < bucketThresholds.Length; ++i)
        {
            if (value > bucketThresholds[i])
            {
                string bound = bucketThresholds[i].ToString(CultureInfo.InvariantCulture);
                if (i == 0)
                    return bound + BucketSuffix;
                return bound + BucketSeparator + bucketThresholds[i - 1].ToString(CultureInfo.InvariantCulture);
            }
        }
        return string.Empty;
    }
}
