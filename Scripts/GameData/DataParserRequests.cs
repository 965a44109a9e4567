using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;
using Vintar.HTTP;

// The server calls of the user manager. Each builds its request on the game server's address, sends it
// through DownloadResultHandler.Send and answers its callback once, on the main thread, result first.
public static partial class DataParser
{
    // The game server's base address, a setting of the build (empty: no call is sent).
    public static string ServerUrl = string.Empty;

    public const string UsersSegment = "users/";
    public const string LogInSuffix = "login";
    public const string BalanceSuffix = "/coins";
    public const string StepSuffix = "/progress";
    public const string JourneyRewardSuffix = "/journey-reward";
    public const string ProfileSuffix = "/profile";
    public const string ProfileValueSuffix = "/profile/value";
    public const string ProfileOptionSuffix = "/profile/option";
    public const string ProfileSettingSuffix = "/profile/setting";
    public const string ProfileCommandSuffix = "/profile/command";
    public const string PushTokenSuffix = "/push-token";
    public const string ProfileFirstKey = "first";
    public const string ProfileSecondKey = "second";
    public const string NoServerText = "DataParser: the game server's address is not set or not accepted: ";

    // The log-in answer.
    public class UserInformationContainer
    {
        public UserInformation User;
        public List<Challenge> Challenges;
        public CharacterInformation Character;
        public List<ActiveMission> Missions;

        public UserInformationContainer(UserInformation user, List<Challenge> challenges, CharacterInformation character,
            List<ActiveMission> missions)
        {
            User = user;
            Challenges = challenges;
            Character = character;
            Missions = missions;
        }
    }

    public static void RequestLogIn(string userId, Action<DownloadResult, UserInformationContainer> callback)
    {
        UserInformationContainer answer = new UserInformationContainer(null, new List<Challenge>(), null,
            new List<ActiveMission>());
        Dictionary<string, object> body = new Dictionary<string, object> { { PlayerIdKey, userId } };
        Send("POST", LogInSuffix, body, InBackground(tree =>
        {
            Dictionary<string, object> d = ToObject(tree);
            UserInformation user = ParseUserInformation(d, UserAnswerKeySets);
            answer.User = user;
            answer.Character = FindSelectedCharacter(d, user);
            answer.Challenges = ParseChallengeLists(d, new[] { ChallengeListsKeys, UserKeys }, ChallengeKeys);
            if (d.ContainsKey(MissionListKey))
                answer.Missions = ParseActiveMissions(ReadList(d, MissionListKey));
        }, result => GameUtils.InvokeIfSet(callback, result, answer)));
    }

    public static void RequestUser(Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        SendForUser("GET", string.Empty, null, callback);
    }

    public static void RequestProfileValues(int first, int second, Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        Dictionary<string, object> body = new Dictionary<string, object> { { ProfileFirstKey, first }, { ProfileSecondKey, second } };
        SendForUser("PUT", ProfileSuffix, body, callback);
    }

    public static void RequestProfileMap(Dictionary<string, object> map, Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        SendForUser("PUT", ProfileSuffix, map ?? new Dictionary<string, object>(), callback);
    }

    public static void RequestProfileValue(object value, Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        SendForUser("PUT", ProfileValueSuffix, value, callback);
    }

    public static void RequestProfileOption(object value, Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        SendForUser("PUT", ProfileOptionSuffix, value, callback);
    }

    public static void RequestProfileSetting(object value, Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        SendForUser("PUT", ProfileSettingSuffix, value, callback);
    }

    public static void RequestProfileCommand(Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        SendForUser("POST", ProfileCommandSuffix, null, callback);
    }

    public static void RequestBalanceChange(int amount, Action<DownloadResult> callback)
    {
        Send("POST", UserPath() + BalanceSuffix, amount, (text, result) => GameUtils.InvokeIfSet(callback, result));
    }

    // On success the callback gets counter + 1, else the counter.
    public static void RequestStepIncrement(int counter, Action<DownloadResult, int> callback)
    {
        Send("POST", UserPath() + StepSuffix, null, (text, result) =>
            GameUtils.InvokeIfSet(callback, result, result == DownloadResult.Success ? counter + 1 : counter));
    }

    public static void RequestJourneyReward(Action<DownloadResult, UserManager.IJourneyReward> callback)
    {
        UserManager.IJourneyReward[] reward = new UserManager.IJourneyReward[1];
        Send("GET", UserPath() + JourneyRewardSuffix, null, OnMainThread(
            tree => reward[0] = ParseJourneyReward(ToObject(tree)), result => GameUtils.InvokeIfSet(callback, result, reward[0])));
    }

    public static void RequestRegisterPushToken(string token, Action<DownloadResult> callback)
    {
        Send("POST", UserPath() + PushTokenSuffix, token, (text, result) => GameUtils.InvokeIfSet(callback, result));
    }

    // The token's address with the other method.
    public static void RequestRegisterRegistrationId(string id, Action<DownloadResult> callback)
    {
        Send("PUT", UserPath() + PushTokenSuffix, id, (text, result) => GameUtils.InvokeIfSet(callback, result));
    }

    // The current user's path; callers are signed in.
    static string UserPath()
    {
        return UsersSegment + UserManager.CurrentUser.Id;
    }

    // A user answer: the profile and its selected character.
    static void SendForUser(string method, string suffix, object body,
        Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        UserInformation[] user = new UserInformation[1];
        CharacterInformation[] character = new CharacterInformation[1];
        Send(method, UserPath() + suffix, body, InBackground(tree =>
        {
            Dictionary<string, object> d = ToObject(tree);
            user[0] = ParseUserInformation(d, UserAnswerKeySets);
            character[0] = FindSelectedCharacter(d, user[0]);
        }, result => GameUtils.InvokeIfSet(callback, result, user[0], character[0])));
    }

    // Without an accepted address (TLS, or plain HTTP to the loopback address) nothing is sent and the
    // answer is a fresh no-response result in a later frame.
    static void Send(string method, string path, object body, DownloadResultCallback handler)
    {
        Uri uri;
        if (!Uri.TryCreate(ServerUrl + path, UriKind.Absolute, out uri) || !ServiceAddresses.IsAccepted(uri))
        {
            Debug.LogError(NoServerText + (string.IsNullOrEmpty(ServerUrl) ? "(none)" : ServerUrl));
            DownloadResult result = new DownloadResult(DownloadResult.NoResponse);
            ThreadPooling.Enqueue(() => handler(null, result), 0.0f, true);
            return;
        }
        IRequest request = ServerRequests.Create(method, uri);
        if (body != null)
            request.SetJson(body);
        DownloadResultHandler.Send(request, handler);
    }
}
