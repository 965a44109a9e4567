using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Flurry;
using Vintar.Plugins.Notifications;

// The signed-in player's profile on the game server: the events of the profile, the balance and the
// journey, the requests that read or change the profile (the state changes only on success; every callback
// is called, result first), the journey rewards and the registration for remote notifications. Main thread.
public static class UserManager
{
    // Save-store slots: the last user's id and whether notifications are on.
    public const int StoredUserIdSlot = 0;
    public const int NotificationsSlot = 11;

    public const string EmptyIdText = "UserManager: no user id to sign in with";
    public const string PushTokenFailedText = "UserManager: the server did not take the device token of length ";
    public const string RegistrationIdFailedText = "UserManager: the server did not take the registration id of length ";
    public const string NoUserForTokenText = "UserManager: the device token came before a sign-in; the game server does not get it";
    public const string NoTokenText = "UserManager: the notification registration gave no device token: ";
    public const string TokenWaitEndedText = "the wait for it ran out";
    public const string LogInEvent = "user_logged_in";
    public const string BalanceParameter = "balance";
    public const string JourneyRewardEvent = "journey_reward";
    public const string JourneyRewardParameter = "reward";
    public const string JourneyRewardPrefix = "coins_";
    // Below the count of a first journey step of kind 0 a local reward is granted.
    public const int LocalRewardCountLimit = 5;

    static UserInformation currentUser;
    static event Action<UserInformation> UserChanged;
    static event Action<int> BalanceChanged;
    static event Action<RankData> JourneyProgressed;
    static event Action<RankData> JourneyCompleted;
    static event Action<bool> JourneyRewardTaken;

    // Raised with whether one more character may be unlocked whenever a new profile arrives.
    public static event Action<bool> UnlockAvailabilityChanged;

    // The manager's own handlers come first, so every later handler sees the new profile.
    static UserManager()
    {
        UserChanged += OnUserChanged;
        BalanceChanged += OnBalanceChanged;
    }

    // The current user's profile; null before sign-in.
    public static UserInformation CurrentUser
    {
        get { return currentUser; }
        set { currentUser = value; }
    }

    // The opponent shown for the next fight; null until one is set.
    public static UserInformation Opponent { get; set; }

    public static void AddUserChanged(Action<UserInformation> handler) { UserChanged += handler; }
    public static void RemoveUserChanged(Action<UserInformation> handler) { UserChanged -= handler; }
    public static void AddBalanceChanged(Action<int> handler) { BalanceChanged += handler; }
    public static void RemoveBalanceChanged(Action<int> handler) { BalanceChanged -= handler; }
    public static void AddJourneyProgressed(Action<RankData> handler) { JourneyProgressed += handler; }
    public static void RemoveJourneyProgressed(Action<RankData> handler) { JourneyProgressed -= handler; }
    public static void AddJourneyCompleted(Action<RankData> handler) { JourneyCompleted += handler; }
    public static void RemoveJourneyCompleted(Action<RankData> handler) { JourneyCompleted -= handler; }
    public static void AddJourneyRewardTaken(Action<bool> handler) { JourneyRewardTaken += handler; }
    public static void RemoveJourneyRewardTaken(Action<bool> handler) { JourneyRewardTaken -= handler; }

    public static void RaiseUserChanged(UserInformation user)
    {
        GameUtils.InvokeIfSet(UserChanged, user);
    }

    public static void RaiseBalanceChanged(int balance)
    {
        GameUtils.InvokeIfSet(BalanceChanged, balance);
    }

    static void OnUserChanged(UserInformation user)
    {
        currentUser = user;
        FlurryPlugin.SetUserID(user.Id);
        RegisterForNotifications();
        StoredUserId = user.Id;
        ChangeBalance(0);
        GameUtils.InvokeIfSet(UnlockAvailabilityChanged, user.CanUnlockMoreCharacters());
    }

    static void OnBalanceChanged(int balance)
    {
        if (currentUser != null)
            currentUser.coins = balance;
    }

    // Announces the balance plus the delta; 0 announces it again.
    public static void ChangeBalance(int delta)
    {
        RaiseBalanceChanged(currentUser.coins + delta);
    }

    public static int BalanceAfter(int cost)
    {
        return currentUser.coins - cost;
    }

    public static bool CanAfford(int cost, out int remaining)
    {
        remaining = BalanceAfter(cost);
        return remaining >= 0;
    }

    public static bool CanAfford(int cost)
    {
        return BalanceAfter(cost) >= 0;
    }

    // The first of the player's characters whose data is of that character.
    public static CharacterInformation FindCharacter(CharacterType id)
    {
        return currentUser.characters.Find(c => c.characterData != null && c.characterData.Type == id);
    }

    // Written and saved at once.
    public static string StoredUserId
    {
        get { return GameSave.GetString(StoredUserIdSlot); }
        set
        {
            GameSave.SetString(StoredUserIdSlot, value ?? string.Empty);
            GameSave.Save();
        }
    }

    public static bool NotificationsEnabled
    {
        get { return GameSave.GetBool(NotificationsSlot); }
    }

    public static void EnableNotifications()
    {
        // A service that was switched off registers again.
        bool again = Notifications.Instance != null && !NotificationsEnabled;
        GameSave.SetBool(NotificationsSlot, true);
        GameSave.Save();
        RegisterForNotifications();
        if (again)
            Notifications.Instance.Register(OnDeviceToken);
    }

    // Saved off; a service made already stops its registration.
    public static void DisableNotifications()
    {
        GameSave.SetBool(NotificationsSlot, false);
        GameSave.Save();
        if (Notifications.Instance != null)
            Notifications.Instance.Unregister(null);
    }

    // An empty id answers at once (in this call) with the failure of code 199, without a request.
    public static void LogIn(string userId, Action<DownloadResult, List<Challenge>, UserInformation> callback)
    {
        if (string.IsNullOrEmpty(userId))
        {
            Debug.LogError(EmptyIdText);
            GameUtils.InvokeIfSet(callback, new DownloadResult(DownloadResult.Failed), new List<Challenge>(), (UserInformation)null);
            return;
        }
        DataParser.GetUser(userId, (result, answer) =>
        {
            if (result == DownloadResult.Success)
            {
                RaiseUserChanged(answer.User);
                CharacterSelection.RaiseSelectionConfirmed(answer.SelectedCharacter);
                ChallengeManager.Current.ApplyServerChallenges(answer.Challenges, null, false);
                ActiveMissions.RaiseMissionsChanged(answer.Missions);
                FlurryPlugin.LogEvent(LogInEvent, new Dictionary<string, string>
                {
                    { BalanceParameter, AnalyticsEvents.BucketLabel(currentUser.coins) },
                });
            }
            GameUtils.InvokeIfSet(callback, result, answer.Challenges, answer.User);
        });
    }

    // Asks the server for a new account; the answer's profile becomes the current user on success.
    public static void RequestAccount(Action<DownloadResult> callback)
    {
        Action<DownloadResult, UserInformation, CharacterInformation> answer =
            ProfileAnswer((result, user) => GameUtils.InvokeIfSet(callback, result), false);
        DataParser.PostAccount(new Dictionary<string, object>(), answer);
    }

    public static void RefreshUser(Action<DownloadResult, UserInformation> callback)
    {
        DataParser.GetAccount(ProfileAnswer(callback, true));
    }

    public static void SendProfileValues(int first, int second, Action<DownloadResult, UserInformation> callback)
    {
        DataParser.PutUserName(first.ToString(CultureInfo.InvariantCulture), second.ToString(CultureInfo.InvariantCulture),
            ProfileAnswer(callback, false));
    }

    public static void SendProfileMap(Dictionary<string, object> map, Action<DownloadResult, UserInformation> callback)
    {
        DataParser.PostAccount(map ?? new Dictionary<string, object>(), ProfileAnswer(callback, true));
    }

    public static void SendProfileValue(object value, Action<DownloadResult, UserInformation> callback)
    {
        DataParser.PostAccountText(ValueText(value), ProfileAnswer(callback, true));
    }

    public static void SendProfileOption(object value, Action<DownloadResult, UserInformation> callback)
    {
        DataParser.PutAccountCode(ValueText(value), ProfileAnswer(callback, true));
    }

    public static void SendProfileSetting(object value, Action<DownloadResult, UserInformation> callback)
    {
        DataParser.PutAccountText(ValueText(value), ProfileAnswer(callback, true));
    }

    public static void SendProfileCommand(Action<DownloadResult, UserInformation> callback)
    {
        Action<DownloadResult, UserInformation, CharacterInformation> answer = ProfileAnswer(callback, true);
        DataParser.LogIn((result, user, character, missions) => answer(result, user, character));
    }

    // A profile value as the text its call sends (invariant numbers).
    static string ValueText(object value)
    {
        return value as string ?? Convert.ToString(value, CultureInfo.InvariantCulture);
    }

    // On success: the new profile, the balance announced again (unless skipped), the selected character.
    static Action<DownloadResult, UserInformation, CharacterInformation> ProfileAnswer(
        Action<DownloadResult, UserInformation> callback, bool announceBalance)
    {
        return (result, user, character) =>
        {
            if (result == DownloadResult.Success)
            {
                RaiseUserChanged(user);
                if (announceBalance)
                    ChangeBalance(0);
                CharacterSelection.RaiseSelectionConfirmed(character);
            }
            GameUtils.InvokeIfSet(callback, result, user);
        };
    }

    public static void AddToBalance(int amount, Action<DownloadResult> callback)
    {
        DataParser.SendAccountValue(amount, result =>
        {
            if (result == DownloadResult.Success)
                ChangeBalance(amount);
            GameUtils.InvokeIfSet(callback, result);
        });
    }

    public static void IncrementStep(Action<DownloadResult> callback)
    {
        IncrementStep((result, raised) => GameUtils.InvokeIfSet(callback, result));
    }

    // raised: the answer put the step above where it stood when the answer came (another request for the same
    // counter, answered first, may have put it there already).
    static void IncrementStep(Action<DownloadResult, bool> callback)
    {
        DataParser.SendUserCounter(currentUser.progressLevel, (result, counter) =>
        {
            bool raised = false;
            if (result == DownloadResult.Success)
            {
                raised = counter > currentUser.progressLevel;
                currentUser.progressLevel = counter;
            }
            callback(result, raised);
        });
    }

    // A flag of the game's settings by its key (a Data slot holding a bool).
    public static bool IsSettingSet(int key)
    {
        return GameSave.GetBool(key);
    }

    // Sets the flag and saves the settings.
    public static void SetSetting(int key)
    {
        GameSave.SetBool(key, true);
        GameSave.Save();
    }

    // The step limit: the game data's rewards by step (none before the game data).
    public static int StepLimit
    {
        get { return CharacterDatabase.Rewards != null ? CharacterDatabase.Rewards.Count : 0; }
    }

    // One request after another while the counter is below the limit + 1; the callback once, with the last
    // result. A success that does not raise the step (a concurrent increment already did) ends the requests
    // with an error instead of sending the same counter again.
    public static void IncrementStepUntilDone(Action<DownloadResult> callback)
    {
        IncrementStep((result, raised) =>
        {
            if (result == DownloadResult.Success && !raised)
            {
                Debug.LogError("UserManager: the step increment left the step at " + currentUser.progressLevel +
                               "; no further increments are sent");
                GameUtils.InvokeIfSet(callback, result);
            }
            else if (result == DownloadResult.Success && currentUser.progressLevel < StepLimit + 1)
                IncrementStepUntilDone(callback);
            else
                GameUtils.InvokeIfSet(callback, result);
        });
    }

    public const int LocalRewardSource = 1;
    public const int ServerRewardSource = 2;

    // Source 1 answers from the journey at once; source 2 asks the server; other sources do nothing.
    public static void GetJourneyReward(int source, Action<DownloadResult, IJourneyReward> callback)
    {
        if (source == LocalRewardSource)
        {
            RankData journey = currentUser.rank;
            journey.ConsumePendingStep();
            RankData.Entry first = journey.FirstEntry;
            bool granted = (first.Kind == 0 && first.Count < LocalRewardCountLimit) || (first.Kind == 1 && first.Count == 0);
            StepJourneyReward reward = new StepJourneyReward(journey.RewardAmount, granted, first.Kind == 0);
            if (granted)
            {
                UserInformation user = currentUser;
                reward.Completion = () => GameUtils.InvokeIfSet(JourneyRewardTaken, user.IsProgressBelowLimit());
            }
            GameUtils.InvokeIfSet(callback, new DownloadResult(DownloadResult.Success), (IJourneyReward)reward);
        }
        else if (source == ServerRewardSource)
        {
            DataParser.GetJourneyReward((result, reward) =>
            {
                if (result == DownloadResult.Success)
                {
                    JourneyAmountReward amount = reward as JourneyAmountReward;
                    if (amount != null)
                    {
                        amount.Completion = () => ChangeBalance(amount.Amount);
                        FlurryPlugin.LogEvent(JourneyRewardEvent, new Dictionary<string, string>
                        {
                            { JourneyRewardParameter, JourneyRewardPrefix + amount.Amount.ToString(CultureInfo.InvariantCulture) },
                        });
                    }
                    currentUser.rank.ConsumePendingStep();
                }
                GameUtils.InvokeIfSet(callback, result, reward);
            });
        }
    }

    // 1: a milestone, 2: the journey's end (completed, then progressed), 0: nothing.
    public static void AdvanceJourney(int steps)
    {
        RankData journey = currentUser.rank;
        int reached = journey.AddPoints(steps);
        if (reached == 2)
            GameUtils.InvokeIfSet(JourneyCompleted, journey);
        if (reached == 1 || reached == 2)
            GameUtils.InvokeIfSet(JourneyProgressed, journey);
    }

    // Nothing on the desktop and editor platforms or while notifications are off; the service is made and
    // registered once.
    public static void RegisterForNotifications()
    {
        int platform = Application.platform;
        if (platform == 0 || platform == 1 || platform == 2 || platform == 7 || !NotificationsEnabled)
            return;
        if (!ServerRegistration.IsEnabled && !ServerRegistration.IsBusy)
            ServerRegistration.SetEnabled(true);
        if (Notifications.Instance == null)
            Notifications.Initialize(true).Register(OnDeviceToken);
    }

    // The token to the game server, then the registration id when the service has one; the token also goes
    // to the registration service, which waits for a request under way and then synchronises. The token is
    // an address for pushes: only its length is logged. An empty token goes nowhere.
    static void OnDeviceToken(string token)
    {
        // A registration that failed or ran out of time has no address to send.
        if (string.IsNullOrEmpty(token))
        {
            INotificationService service = Notifications.Instance;
            string error = service != null ? service.RegistrationError : null;
            Debug.LogWarning(NoTokenText + (string.IsNullOrEmpty(error) ? TokenWaitEndedText : error));
            return;
        }
        // The token may come before anyone signed in: the game server then has no user path for it.
        if (currentUser == null)
            Debug.LogWarning(NoUserForTokenText);
        else
            SendDeviceToken(token);
        if (ServerRegistration.RegisterUri != null && ServerRegistration.UnregisterUri != null)
            ServerRegistration.SetEnabledAndSync(ServerRegistration.IsEnabled, token);
    }

    static void SendDeviceToken(string token)
    {
        DataParser.PostUserData(token, (text, result) =>
        {
            if (result != DownloadResult.Success)
                Debug.LogError(PushTokenFailedText + (token ?? string.Empty).Length.ToString(CultureInfo.InvariantCulture));
            string id = Notifications.Instance.RegistrationId;
            if (!string.IsNullOrEmpty(id))
            {
                DataParser.PutUserData(id, (idText, idResult) =>
                {
                    if (idResult != DownloadResult.Success)
                        Debug.LogError(RegistrationIdFailedText + id.Length.ToString(CultureInfo.InvariantCulture));
                });
            }
        });
    }

    // A journey reward: an optional completion that Claim runs once.
    public class IJourneyReward
    {
        public Action Completion;

        public void Claim()
        {
            Action completion = Completion;
            Completion = null;
            GameUtils.InvokeIfSet(completion);
        }
    }

    // A reward of coins, as the server answers it.
    public class JourneyAmountReward : IJourneyReward
    {
        public int Amount;

        public JourneyAmountReward(int amount)
        {
            Amount = amount;
        }
    }

    // A reward of the local journey state.
    public class StepJourneyReward : IJourneyReward
    {
        public int Amount;
        public bool Granted;
        public bool FirstKind;
        // How the journey screen presents it: no local record carries a title or either flag yet.
        public string Title = string.Empty;
        public bool RevealOnPress;
        public bool Special;

        public StepJourneyReward(int amount, bool granted, bool firstKind)
        {
            Amount = amount;
            Granted = granted;
            FirstKind = firstKind;
        }
    }
}
