using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NerraEngine;
using Vintar.Common;
using Vintar.HTTP;

// The game's server calls. Each builds its address on the game server's address, sets its JSON body, sends
// it through DownloadResultHandler.Send and answers its callback once, on the main thread. Text from outside
// (ids, names, search texts) goes into the address as one percent-encoded path segment each; "." and ".."
// are refused unsent.
public static partial class DataParser
{
    // The game server's base address, a setting of the build (empty: no call is sent).
    public static string ServerUrl = string.Empty;

    // Address pieces; each carries its own separators.
    public const string UsersSegment = "users/";
    public const string SecondUsersSegment = "accounts/";
    public const string CharactersSegment = "/characters/";
    public const string ChallengesSegment = "/challenges/";
    public const string UserValueSuffix = "/value";
    public const string CharacterGearSuffix = "/gear";
    public const string SelectedCharacterSuffix = "/selected-character";
    public const string EquippedGearSuffix = "/equipped-gear";
    public const string AccountValueSuffix = "/coins";
    public const string AccountValueEchoSuffix = "/coins-echo";
    public const string CharacterValueSuffix = "/value";
    public const string TextsSuffix = "texts";
    public const string NewChallengeSuffix = "/challenge";
    public const string NextChallengeSuffix = "/challenge/next";
    public const string ChallengeStateSuffix = "/state";
    public const string ChallengeAnswerSuffix = "/answer";
    public const string ChallengeTextSuffix = "/text";
    public const string ChallengeMissionsSuffix = "/missions";
    public const string MissionsSuffix = "/missions/";
    public const string ChallengeFightSuffix = "/fight";
    public const string LogInSuffix = "login";
    public const string CounterSuffix = "/progress";
    public const string PlayerEntriesSuffix = "/entries/";
    public const string UserSearchSegment = "user-search/";
    public static readonly string[] UserSearchKeys = { PlayerReferenceKey, PlayerTextKey, ThirdValueKey };
    public const string PlayerRequestsSuffix = "/requests";
    public const string CreatedChallengesSuffix = "/created-challenges";
    public const string GameDataSuffix = "gamedata/";
    public const string SocialLogInSuffix = "social/login";
    public const string SocialLogInSecondSuffix = "social/login-second";
    public const string UserNameSuffix = "username";
    public const string MessagesSuffix = "/messages";
    public const string FriendsSuffix = "/friends";
    public const string GameStatsSuffix = "stats/";
    public const string AccountSuffix = "account";
    public const string AccountTextPostSuffix = "account/";
    public const string AccountCodeSuffix = "account/code";
    public const string AccountTextSuffix = "account/text";
    public const string AccountGetSuffix = "profile/";
    public const string AccountGetSecondLiteral = "/full";
    public const string ReceiptsSuffix = "/receipts";
    public const string UserDataSuffix = "/push-token";
    public const string JourneyRewardSuffix = "/journey-reward";

    // Body keys.
    public const string CharacterBodyKey = "character";
    public const string AmountBodyKey = "amount";
    public const string SecondTextKey = "text";
    public const string AccountTextKey = "accountText";
    public const string AccountCodeKey = "accountCode";
    public const string FirstReceiptKey = "rewardKey";
    public const string SecondReceiptKey = "receiptPayload";

    public const string NoServerText = "DataParser: the game server's address is not set or not accepted: ";
    public const string RefusedSegmentText = "DataParser: a path segment of \".\" or \"..\" is refused: ";
    public const string TextsNotStringsText = "DataParser: the texts answer holds a value that is no text";

    // The client text the request layer names itself with.
    public const string ClientText = "NerraFight";
    public const float CacheMaxAgeSeconds = 518400.0f;
    public const float ServerTimeoutSeconds = 10.0f;

    // The log-in answer of GetUser.
    public class UserInformationContainer
    {
        public UserInformation User;
        public List<Challenge> Challenges;
        public CharacterInformation SelectedCharacter;
        public List<ActiveMission> Missions;

        public UserInformationContainer()
        {
        }
    }

    // The fight of GetChallengeFight when the server gave none in mode 1.
    public static string BuiltInFightText
    {
        get { return PracticeFightText(1, 2, 1, 1, false); }
    }

    public static void InitializeServerClient()
    {
        ServerRequests.Initialize(ClientText);
        CoroutineJobs.CleanCache(CacheCleanFlags.Expired | CacheCleanFlags.OlderThan, CacheMaxAgeSeconds);
        CoroutineJobs.DefaultTimeout = ServerTimeoutSeconds;
    }

    // Nothing in the game calls it: with the raised version the server answers with a version mismatch.
    public static void TestProtocolVersion(Action<DownloadResult> callback)
    {
        ++ServerProtocol.Version;
        RequestGameData(callback);
    }

    public static void SendUserValue(int value, Action<DownloadResult> callback)
    {
        Send("POST", Path(UserPath(), UserValueSuffix), value, Plain(callback));
    }

    public static void SendCharacterGear(Gear gear, CharacterInformation character, Action<DownloadResult> callback)
    {
        Send("POST", Path(UserPath(), CharactersSegment, Segment(character.id), CharacterGearSuffix), gear.Data.Id,
            Plain(callback));
    }

    public static void AddCharacter(int characterType, Action<DownloadResult, CharacterInformation> callback)
    {
        CharacterInformation[] character = new CharacterInformation[1];
        Send("POST", Path(UserPath(), CharactersSegment), characterType, InBackground(
            tree => character[0] = ParseCharacterInformation(RequireObject(tree)),
            result => GameUtils.InvokeIfSet(callback, result, character[0])));
    }

    public static void SendSelectedCharacter(string characterId, Action<DownloadResult> callback)
    {
        Send("PUT", Path(UserPath(), SelectedCharacterSuffix), characterId, Plain(callback));
    }

    // Nothing is sent for no characters: the answer is success at once. Slot 3's default gear (id 0) is
    // not sent.
    public static void SaveEquippedGear(List<CharacterInformation> characters, Action<DownloadResult> callback)
    {
        if (characters == null || characters.Count == 0)
        {
            GameUtils.InvokeIfSet(callback, DownloadResult.Success);
            return;
        }
        Dictionary<string, object> body = new Dictionary<string, object>();
        foreach (CharacterInformation character in characters)
        {
            Dictionary<string, object> equipped = new Dictionary<string, object>();
            Gear[] slots = { character.GetGearSlot0(), character.GetGearSlot1(), character.GetGearSlot2() };
            for (int slot = 0; slot < slots.Length; ++slot)
            {
                if (slots[slot] != null)
                    equipped[GearSlotKeys[slot]] = slots[slot].Id;
            }
            Gear third = character.GetGearSlot3();
            if (third != null && third.Data != null && third.Data.Id != 0)
                equipped[GearSlotKeys[3]] = third.Id;
            body[character.id] = equipped;
        }
        Send("PUT", Path(UserPath(), EquippedGearSuffix), body, Plain(callback));
    }

    public static void SendAccountValue(int value, Action<DownloadResult> callback)
    {
        Send("POST", Path(SecondUserPath(), AccountValueSuffix), value, Plain(callback));
    }

    public static void SendAccountValueEcho(int value, Action<DownloadResult, int> callback)
    {
        Send("POST", Path(SecondUserPath(), AccountValueEchoSuffix), value,
            (text, result) => GameUtils.InvokeIfSet(callback, result, value));
    }

    public static void SendCharacterValue(int value, string characterId, Action<DownloadResult, int> callback)
    {
        Send("POST", Path(SecondUserPath(), CharactersSegment, Segment(characterId), CharacterValueSuffix), value,
            (text, result) => GameUtils.InvokeIfSet(callback, result, value));
    }

    // A value that is no text makes the answer a failure with an empty dictionary.
    public static void GetTexts(string[] names, Action<DownloadResult, Dictionary<string, string>> callback)
    {
        Dictionary<string, string> texts = new Dictionary<string, string>();
        Send("POST", Path(TextsSuffix), new List<string>(names ?? new string[0]), InBackground(tree =>
        {
            Dictionary<string, string> read = new Dictionary<string, string>();
            foreach (KeyValuePair<string, object> entry in RequireObject(tree))
            {
                string value = entry.Value as string;
                if (value == null)
                    throw new FormatException(TextsNotStringsText);
                read[entry.Key] = value;
            }
            foreach (KeyValuePair<string, string> entry in read)
                texts[entry.Key] = entry.Value;
        }, result => GameUtils.InvokeIfSet(callback, result, texts)));
    }

    public static void GetChallenges(Action<DownloadResult, List<Challenge>> callback)
    {
        List<Challenge>[] challenges = { new List<Challenge>() };
        Send("GET", Path(UserPath(), ChallengesSegment), null, InBackground(
            tree => challenges[0] = ParseChallengeLists(RequireObject(tree), new[] { ChallengeListsKeys }, ChallengeKeys)
                                    ?? new List<Challenge>(),
            result => GameUtils.InvokeIfSet(callback, result, challenges[0])));
    }

    // POST makes a new challenge, PUT takes the next one.
    public static void RequestChallenge(bool create, Action<DownloadResult, Challenge, float> callback)
    {
        Send(create ? "POST" : "PUT", Path(UserPath(), create ? NewChallengeSuffix : NextChallengeSuffix), null,
            ChallengeWithNumber(null, callback));
    }

    public static void DeleteChallenge(string challengeId, Action<DownloadResult> callback)
    {
        Send("DELETE", Path(UserPath(), ChallengesSegment, Segment(challengeId)), null, Plain(callback));
    }

    // On failure the given challenge and 0.
    public static void RefreshChallenge(Challenge challenge, Action<DownloadResult, Challenge, float> callback)
    {
        Send("GET", Path(UserPath(), ChallengesSegment, Segment(challenge.Id), ChallengeStateSuffix), null,
            ChallengeWithNumber(challenge, callback));
    }

    static DownloadResultCallback ChallengeWithNumber(Challenge given, Action<DownloadResult, Challenge, float> callback)
    {
        Challenge[] challenge = { given };
        float[] number = { 0f };
        return InBackground(tree =>
        {
            Dictionary<string, object> d = RequireObject(tree);
            challenge[0] = ParseChallenge(d, ChallengeWithNumberKeys);
            number[0] = ParseChallengeNumber(d, challenge[0]);
        }, result =>
        {
            if (result != DownloadResult.Success && given != null)
            {
                challenge[0] = given;
                number[0] = 0f;
            }
            GameUtils.InvokeIfSet(callback, result, challenge[0], number[0]);
        });
    }

    // The current character's id; the amount only when above 0. The given challenge on failure.
    public static void AnswerChallenge(Challenge challenge, int amount, Action<DownloadResult, Challenge> callback)
    {
        Dictionary<string, object> body = new Dictionary<string, object>();
        CharacterInformation current = CharacterSelection.Current;
        body[CharacterBodyKey] = current != null ? current.id : null;
        if (amount > 0)
            body[AmountBodyKey] = amount;
        Challenge[] answer = { challenge };
        Send("POST", Path(UserPath(), ChallengesSegment, Segment(challenge.Id), ChallengeAnswerSuffix), body,
            InBackground(tree => answer[0] = ParseChallenge(RequireObject(tree), ChallengeKeys), result =>
                GameUtils.InvokeIfSet(callback, result, result == DownloadResult.Success ? answer[0] : challenge)));
    }

    public static void SendChallengeText(string text, Action<DownloadResult> callback)
    {
        Send("PUT", Path(UserPath(), ChallengesSegment, Segment(text), ChallengeTextSuffix), null, Plain(callback));
    }

    // An empty list when the request failed; null when the answer lacks the list or its parse failed.
    public static void GetChallengeMissions(Challenge challenge, Action<DownloadResult, List<ActiveMission>> callback)
    {
        Send("GET", Path(UserPath(), ChallengesSegment, Segment(challenge.Id), ChallengeMissionsSuffix), null,
            Missions(tree =>
            {
                Dictionary<string, object> d = RequireObject(tree);
                return d.ContainsKey(MissionListKey) ? ParseActiveMissions(ReadList(d, MissionListKey)) : null;
            }, callback));
    }

    public static void RemoveMission(int missionId, Action<DownloadResult, List<ActiveMission>> callback)
    {
        Send("DELETE", Path(UserPath(), MissionsSuffix + missionId.ToString(CultureInfo.InvariantCulture)), null,
            Missions(tree => ParseActiveMissions(RequireList(tree)), callback));
    }

    static DownloadResultCallback Missions(Func<object, List<ActiveMission>> parse,
        Action<DownloadResult, List<ActiveMission>> callback)
    {
        List<ActiveMission>[] missions = { null };
        return (text, result) =>
        {
            if (result != DownloadResult.Success)
            {
                GameUtils.InvokeIfSet(callback, result, new List<ActiveMission>());
                return;
            }
            InBackground(tree => missions[0] = parse(tree), outcome =>
                GameUtils.InvokeIfSet(callback, outcome, missions[0]))(text, result);
        };
    }

    // Mode 1 without success: the built-in fight, with the result as it came.
    public static void GetChallengeFight(Challenge challenge, int mode, Action<DownloadResult, Cinematic, RewardData> callback)
    {
        Cinematic[] cinematic = new Cinematic[1];
        RewardData[] reward = new RewardData[1];
        Send("GET", Path(UserPath(), ChallengesSegment, Segment(challenge.Id), ChallengeFightSuffix), null,
            InBackgroundAlways((text, result) =>
            {
                if (result == DownloadResult.Success)
                    ReadFight(JsonCodec.Deserialize(text), challenge, true, cinematic, reward);
                else if (mode == 1)
                    ReadFight(JsonCodec.Deserialize(BuiltInFightText), challenge, false, cinematic, reward);
            }, outcome => GameUtils.InvokeIfSet(callback, outcome, cinematic[0], reward[0])));
    }

    static void ReadFight(object tree, Challenge challenge, bool statusCounts, Cinematic[] cinematic, RewardData[] reward)
    {
        Dictionary<string, object> d = RequireObject(tree);
        cinematic[0] = ParseCinematic(d);
        bool flag = (challenge.CountMarked() == 2 || (statusCounts && (int)challenge.Status == 5)) && cinematic[0].AWins;
        reward[0] = ParseReward(ReadObject(d, RewardObjectKey), flag);
    }

    public static void LogIn(Action<DownloadResult, UserInformation, CharacterInformation, List<ActiveMission>> callback)
    {
        Send("POST", Path(LogInSuffix), null, UserAnswerWithMissions(callback));
    }

    // On success the callback gets counter + 1, else the counter.
    public static void SendUserCounter(int counter, Action<DownloadResult, int> callback)
    {
        Send("POST", Path(UserPath(), CounterSuffix), null, (text, result) =>
            GameUtils.InvokeIfSet(callback, result, result == DownloadResult.Success ? counter + 1 : counter));
    }

    // The container comes also on failure, with what was read.
    public static void GetUser(string playerId, Action<DownloadResult, UserInformationContainer> callback)
    {
        UserInformationContainer answer = new UserInformationContainer();
        answer.Challenges = new List<Challenge>();
        answer.Missions = new List<ActiveMission>();
        Send("GET", Path(UsersSegment, Segment(playerId)), null, InBackground(tree =>
        {
            Dictionary<string, object> d = RequireObject(tree);
            answer.User = ParseUserInformation(d, UserAnswerKeySets);
            answer.SelectedCharacter = FindSelectedCharacter(d, answer.User);
            answer.Challenges = ParseChallengeLists(d, new[] { ChallengeListsKeys, UserKeys }, ChallengeKeys);
            if (d.ContainsKey(MissionListKey))
                answer.Missions = ParseActiveMissions(ReadList(d, MissionListKey));
        }, result => GameUtils.InvokeIfSet(callback, result, answer)));
    }

    public static void GetPlayerEntries(string text, Action<List<Challenge>, DownloadResult> callback)
    {
        List<Challenge>[] entries = { new List<Challenge>() };
        Send("GET", Path(UserPath(), PlayerEntriesSuffix, Segment(text)), null, InBackground(
            tree => entries[0] = ParsePlayerEntries(RequireList(tree)) ?? new List<Challenge>(),
            result => GameUtils.InvokeIfSet(callback, entries[0], result)));
    }

    // The users whose name matches the text; an answer entry lacking a field gives a failed read.
    public static void SearchUsers(string name, Action<List<ChallengeOpponent>, DownloadResult> callback)
    {
        List<ChallengeOpponent>[] users = { new List<ChallengeOpponent>() };
        Send("GET", Path(UserSearchSegment, Segment(name)), null, InBackground(tree =>
        {
            List<ChallengeOpponent> read = new List<ChallengeOpponent>();
            foreach (object entry in RequireList(tree))
            {
                Dictionary<string, object> d = RequireObject(entry);
                ValidateKeys(UserSearchKeys, d);
                read.Add(new ChallengeOpponent(ReadString(d, PlayerReferenceKey), ReadString(d, PlayerTextKey),
                    ReadInt(d, ThirdValueKey)));
            }
            users[0] = read;
        }, result => GameUtils.InvokeIfSet(callback, users[0], result)));
    }

    public static void PostPlayerRequest(object value, Action<DownloadResult> callback)
    {
        Send("POST", Path(UserPath(), PlayerRequestsSuffix), value, Plain(callback));
    }

    public static void CreateChallenge(object value, Action<Challenge, DownloadResult> callback)
    {
        Send("POST", Path(UserPath(), CreatedChallengesSuffix), value, ChallengeFirst(callback));
    }

    public static void DeletePlayerEntry(string text, Action<DownloadResult> callback)
    {
        Send("DELETE", Path(UserPath(), PlayerEntriesSuffix, Segment(text)), null, Plain(callback));
    }

    public static void UpdatePlayerRequest(object value, Action<Challenge, DownloadResult> callback)
    {
        Send("PUT", Path(UserPath(), PlayerRequestsSuffix), value, ChallengeFirst(callback));
    }

    static DownloadResultCallback ChallengeFirst(Action<Challenge, DownloadResult> callback)
    {
        Challenge[] challenge = new Challenge[1];
        return InBackground(tree => challenge[0] = ParseChallenge(RequireObject(tree), ChallengeKeys),
            result => GameUtils.InvokeIfSet(callback, challenge[0], result));
    }

    // The address carries the stored data's version. An empty answer parses the stored text only while no
    // game data of a version other than 0 was parsed in this run; a parsed answer is stored with its
    // version. Parsed on the main thread: it writes the static tables.
    public static void RequestGameData(Action<DownloadResult> callback)
    {
        int version = GameSave.GetInt((int)Data.CharacterDatabaseVersion);
        ++openGameDataRequests;
        Send("GET", Path(GameDataSuffix + version.ToString(CultureInfo.InvariantCulture)), null, (text, result) =>
        {
            DownloadResult outcome = result;
            if (result == DownloadResult.Success)
            {
                try
                {
                    if (string.IsNullOrEmpty(text))
                    {
                        if (CharacterDatabase.ServerSwitch == 0)
                        {
                            string stored = GameSave.GetString((int)Data.CharacterDatabase);
                            if (!string.IsNullOrEmpty(stored))
                                ParseGameData(RequireObject(JsonCodec.Deserialize(stored)));
                        }
                    }
                    else
                    {
                        Dictionary<string, object> d = RequireObject(JsonCodec.Deserialize(text));
                        ParseGameData(d);
                        GameSave.SetInt((int)Data.CharacterDatabaseVersion, (int)ToLong(d[VersionKey]));
                        GameSave.SetString((int)Data.CharacterDatabase, text);
                        GameSave.Save();
                    }
                }
                catch (Exception e)
                {
                    Debug.LogError(ParseFailedText + e.Message);
                    outcome = new DownloadResult(DownloadResult.Failed);
                }
            }
            --openGameDataRequests;
            try
            {
                GameUtils.InvokeIfSet(callback, outcome);
            }
            finally
            {
                RunAfterGameData();
            }
        });
    }

    // Game-data requests sent and not yet answered, and what waits for their answers.
    static int openGameDataRequests;
    static readonly List<Action> afterGameData = new List<Action>();

    // Runs action at once while no game-data request is open, else once the open ones are answered (parsed or
    // failed): answers that are read against the game data's tables (a player's levels) wait for them.
    public static void AfterGameData(Action action)
    {
        if (openGameDataRequests <= 0)
        {
            action();
            return;
        }
        afterGameData.Add(action);
    }

    static void RunAfterGameData()
    {
        if (openGameDataRequests > 0 || afterGameData.Count == 0)
            return;
        Action[] waiting = afterGameData.ToArray();
        afterGameData.Clear();
        foreach (Action action in waiting)
            action();
    }

    public static void SocialLogIn(object value,
        Action<DownloadResult, UserInformation, CharacterInformation, List<ActiveMission>> callback)
    {
        Send("POST", Path(SocialLogInSuffix), value, UserAnswerWithMissions(callback));
    }

    public static void SocialLogInSecond(object value,
        Action<DownloadResult, UserInformation, CharacterInformation, List<ActiveMission>> callback)
    {
        Send("POST", Path(SocialLogInSecondSuffix), value, UserAnswerWithMissions(callback));
    }

    // The body is one JSON string holding the object's JSON text.
    public static void PutUserName(string name, string text, Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        Dictionary<string, object> body = new Dictionary<string, object>
        {
            { UserNameKey, name }, { SecondTextKey, text }, { PlayerIdKey, CurrentUserId() },
        };
        Send("PUT", Path(UserNameSuffix), JsonCodec.Serialize(body), UserAnswer(callback));
    }

    public static void PostForUser(object value, string playerId, Action<DownloadResult> callback)
    {
        Send("POST", Path(UsersSegment, Segment(playerId), MessagesSuffix), value, Plain(callback));
    }

    public static void GetFriends(IEnumerable<Friend> friends, Action<List<Friend>, DownloadResult> callback)
    {
        List<string> ids = new List<string>();
        if (friends != null)
        {
            foreach (Friend friend in friends)
                ids.Add(friend.UserId);
        }
        List<Friend>[] parsed = { new List<Friend>() };
        Send("POST", Path(UserPath(), FriendsSuffix), ids, InBackground(
            tree => parsed[0] = ParseFriends(RequireList(tree)) ?? new List<Friend>(),
            result => GameUtils.InvokeIfSet(callback, parsed[0], result)));
    }

    public static void GetGameStatsProfile(string playerId, Action<DownloadResult, GameStatsProfile> callback)
    {
        GameStatsProfile[] profile = new GameStatsProfile[1];
        Send("GET", Path(GameStatsSuffix, Segment(playerId)), null, OnMainThread(
            tree => profile[0] = ParseGameStatsProfile(RequireObject(tree)),
            result => GameUtils.InvokeIfSet(callback, result, profile[0])));
    }

    public static void PostAccount(object value, Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        Send("POST", Path(AccountSuffix), JsonCodec.Serialize(value), UserAnswer(callback));
    }

    public static void PostAccountText(string text, Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        Dictionary<string, object> body = new Dictionary<string, object> { { PlayerIdKey, CurrentUserId() }, { AccountTextKey, text } };
        Send("POST", Path(AccountTextPostSuffix, Segment(CurrentUserId())), JsonCodec.Serialize(body),
            UserAnswer(callback));
    }

    public static void PutAccountCode(string text, Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        Dictionary<string, object> body = new Dictionary<string, object> { { PlayerIdKey, CurrentUserId() }, { AccountCodeKey, text } };
        Send("PUT", Path(AccountCodeSuffix), JsonCodec.Serialize(body), UserAnswer(callback));
    }

    public static void PutAccountText(string text, Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        Dictionary<string, object> body = new Dictionary<string, object> { { PlayerIdKey, CurrentUserId() }, { AccountTextKey, text } };
        Send("PUT", Path(AccountTextSuffix), JsonCodec.Serialize(body), UserAnswer(callback));
    }

    public static void GetAccount(Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        Send("GET", Path(AccountGetSuffix, Segment(CurrentUserId()), AccountGetSecondLiteral), null,
            UserAnswer(callback));
    }

    // The receipt's texts are never written to the log.
    public static void PostReceipt(string first, string second, DownloadResultCallback callback)
    {
        Dictionary<string, object> body = new Dictionary<string, object> { { FirstReceiptKey, first }, { SecondReceiptKey, second } };
        Send("POST", Path(UserPath(), ReceiptsSuffix), body, callback, true);
    }

    public static void PostUserData(object value, DownloadResultCallback callback)
    {
        Send("POST", Path(UserPath(), UserDataSuffix), value, callback);
    }

    public static void PutUserData(object value, DownloadResultCallback callback)
    {
        Send("PUT", Path(UserPath(), UserDataSuffix), value, callback);
    }

    public static void GetJourneyReward(Action<DownloadResult, UserManager.IJourneyReward> callback)
    {
        UserManager.IJourneyReward[] reward = new UserManager.IJourneyReward[1];
        Send("GET", Path(UserPath(), JourneyRewardSuffix), null, OnMainThread(
            tree => reward[0] = ParseJourneyReward(RequireObject(tree)), result => GameUtils.InvokeIfSet(callback, result, reward[0])));
    }

    // Answer handlers.

    static DownloadResultCallback Plain(Action<DownloadResult> callback)
    {
        return (text, result) => GameUtils.InvokeIfSet(callback, result);
    }

    // A user answer: the profile and its selected character.
    static DownloadResultCallback UserAnswer(Action<DownloadResult, UserInformation, CharacterInformation> callback)
    {
        UserInformation[] user = new UserInformation[1];
        CharacterInformation[] character = new CharacterInformation[1];
        return InBackground(tree =>
        {
            Dictionary<string, object> d = RequireObject(tree);
            user[0] = ParseUserInformation(d, UserAnswerKeySets);
            character[0] = FindSelectedCharacter(d, user[0]);
        }, result => GameUtils.InvokeIfSet(callback, result, user[0], character[0]));
    }

    static DownloadResultCallback UserAnswerWithMissions(
        Action<DownloadResult, UserInformation, CharacterInformation, List<ActiveMission>> callback)
    {
        UserInformation[] user = new UserInformation[1];
        CharacterInformation[] character = new CharacterInformation[1];
        List<ActiveMission>[] missions = { new List<ActiveMission>() };
        return InBackground(tree =>
        {
            Dictionary<string, object> d = RequireObject(tree);
            user[0] = ParseUserInformation(d, UserAnswerKeySets);
            character[0] = FindSelectedCharacter(d, user[0]);
            if (d.ContainsKey(MissionListKey))
                missions[0] = ParseActiveMissions(ReadList(d, MissionListKey));
        }, result => GameUtils.InvokeIfSet(callback, result, user[0], character[0], missions[0]));
    }

    static Dictionary<string, object> RequireObject(object tree)
    {
        Dictionary<string, object> d = tree as Dictionary<string, object>;
        if (d == null)
            throw new FormatException("the answer is not an object");
        return d;
    }

    static List<object> RequireList(object tree)
    {
        List<object> list = tree as List<object>;
        if (list == null)
            throw new FormatException("the answer is not a list");
        return list;
    }

    // Addresses.

    // A piece of outside text: one path segment, every byte but the unreserved ones percent-encoded; null
    // for "." and "..", which would climb the path. Null text is the empty segment.
    public static string Segment(string text)
    {
        if (text == "." || text == "..")
            return null;
        StringBuilder encoded = new StringBuilder();
        foreach (byte b in Encoding.UTF8.GetBytes(text ?? string.Empty))
        {
            char c = (char)b;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                c == '.' || c == '~')
                encoded.Append(c);
            else
                encoded.Append('%').Append(((int)b).ToString("X2", CultureInfo.InvariantCulture));
        }
        return encoded.ToString();
    }

    static string CurrentUserId()
    {
        return UserManager.CurrentUser.Id;
    }

    // Null pieces (refused segments) make the whole path null.
    static string Path(params string[] pieces)
    {
        StringBuilder path = new StringBuilder();
        foreach (string piece in pieces)
        {
            if (piece == null)
                return null;
            path.Append(piece);
        }
        return path.ToString();
    }

    // The current user's path; callers are signed in.
    static string UserPath()
    {
        return Path(UsersSegment, Segment(CurrentUserId()));
    }

    static string SecondUserPath()
    {
        return Path(SecondUsersSegment, Segment(CurrentUserId()));
    }

    // Without an accepted address (TLS, or plain HTTP to the loopback address) nothing is sent and the
    // answer is a fresh no-response result in a later frame; a refused segment gives a fresh failure.
    static void Send(string method, string path, object body, DownloadResultCallback handler, bool secretBody = false)
    {
        if (path == null)
        {
            Debug.LogError(RefusedSegmentText + method);
            DownloadResult refused = new DownloadResult(DownloadResult.Failed);
            ThreadPooling.Enqueue(() => handler(null, refused), 0.0f, true);
            return;
        }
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
        DownloadResultHandler.Send(request, handler, secretBody);
    }
}
