using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NerraEngine.SocialPlatforms.GameCenter
{
    // The social platform over the device's game centre. Operations remember the script's callback and start a
    // native call; the native side answers later by calling the members below by name.
    public class GameCenterPlatform : ISocialPlatform
    {
        private static Action<bool> authenticateCallback;
        private static Action<bool> friendsCallback;
        private static Action<IAchievementDescription[]> achievementDescriptionLoaderCallback;
        private static Action<IAchievement[]> achievementLoaderCallback;
        private static Action<bool> progressCallback;
        private static Action<bool> scoreCallback;
        private static Action<IScore[]> scoreLoaderCallback;
        private static Action<bool> leaderboardCallback;
        private static Action<IUserProfile[]> usersCallback;
        private static AchievementDescription[] achievementDescriptionCache;
        private static UserProfile[] friends;
        private static UserProfile[] users;
        private static Action<bool> resetAchievementsCallback;
        private static LocalUserProfile localUser;
        private static List<GcLeaderboard> gcLeaderboards;

        internal const string NotAuthenticatedMessage = "Not authenticated to the game centre";

        static GameCenterPlatform()
        {
            achievementDescriptionCache = new AchievementDescription[0];
            friends = new UserProfile[0];
            users = new UserProfile[0];
            gcLeaderboards = new List<GcLeaderboard>();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Authenticate();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Authenticated();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserName();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserID();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Underage();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Texture2D Internal_UserImage();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadFriends();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievementDescriptions();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievements();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportProgress(string id, double progress);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportScore(long score, string category);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadScores(string category);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowAchievementsUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowLeaderboardUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadUsers(string[] userIds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ResetAllAchievements();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowDefaultAchievementBanner(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);

        ILocalUserProfile ISocialPlatform.localUser
        {
            get
            {
                EnsureLocalUser();
                if (Internal_Authenticated() && localUser.id == UserProfile.DefaultId)
                    PopulateLocalUser();
                return localUser;
            }
        }

        public void LoadUsers(string[] userIds, Action<IUserProfile[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new UserProfile[0]);
                return;
            }
            usersCallback = callback;
            Internal_LoadUsers(userIds);
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            progressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new AchievementDescription[0]);
                return;
            }
            achievementDescriptionLoaderCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new Achievement[0]);
                return;
            }
            achievementLoaderCallback = callback;
            Internal_LoadAchievements();
        }

        public IAchievement CreateAchievement()
        {
            return new Achievement();
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            scoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string category, Action<IScore[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new Score[0]);
                return;
            }
            scoreLoaderCallback = callback;
            Internal_LoadScores(category);
        }

        public ILeaderboard CreateLeaderboard()
        {
            return new Leaderboard();
        }

        public void ShowAchievementsUI()
        {
            Internal_ShowAchievementsUI();
        }

        public void ShowLeaderboardUI()
        {
            Internal_ShowLeaderboardUI();
        }

        public void Authenticate(ILocalUserProfile user, Action<bool> callback)
        {
            authenticateCallback = callback;
            Internal_Authenticate();
        }

        public void LoadFriends(ILocalUserProfile user, Action<bool> callback)
        {
            friendsCallback = callback;
            Internal_LoadFriends();
        }

        public void LoadScores(ILeaderboard board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            leaderboardCallback = callback;
            Leaderboard leaderboard = (Leaderboard)board;
            GcLeaderboard request = new GcLeaderboard(leaderboard);
            gcLeaderboards.Add(request);
            string[] userIds = leaderboard.GetUserFilter();
            if (userIds != null && userIds.Length > 0)
                request.Internal_LoadScoresWithUsers(board.id, (int)board.timeScope, userIds);
            else
                request.Internal_LoadScores(board.id, board.range.from, board.range.count, (int)board.userScope,
                                            (int)board.timeScope);
        }

        public bool GetLoading(ILeaderboard board)
        {
            if (!VerifyAuthentication())
                return false;
            Leaderboard leaderboard = (Leaderboard)board;
            foreach (GcLeaderboard request in gcLeaderboards)
                if (request.Contains(leaderboard))
                    return request.Loading();
            return false;
        }

        public static void ResetAllAchievements(Action<bool> callback)
        {
            resetAchievementsCallback = callback;
            Internal_ResetAllAchievements();
        }

        public static void ShowDefaultAchievementBanner(bool value)
        {
            Internal_ShowDefaultAchievementBanner(value);
        }

        public static void ShowLeaderboardUI(string leaderboardID, LeaderboardTimeScope timeScope)
        {
            Internal_ShowSpecificLeaderboardUI(leaderboardID, (int)timeScope);
        }

        // Answers of the native side, called by name.

        private static void AuthenticateCallbackWrapper(int result)
        {
            if (authenticateCallback == null)
                return;
            PopulateLocalUser();
            authenticateCallback(result == 1);
        }

        private static void ClearFriends(int size)
        {
            SafeClearArray(ref friends, size);
        }

        private static void SetFriends(GcUserProfileData data, int number)
        {
            data.AddToArray(friends, number);
        }

        private static void SetFriendImage(Texture2D texture, int number)
        {
            SafeSetUserImage(friends, texture, number);
        }

        private static void TriggerFriendsCallbackWrapper(int result)
        {
            if (friends != null)
            {
                EnsureLocalUser();
                localUser.SetFriends(friends);
            }
            if (friendsCallback != null)
                friendsCallback(result == 1);
        }

        // The name under which friends asked for before authentication are answered.
        private static void FriendsCallbackWrapper(int result)
        {
            TriggerFriendsCallbackWrapper(result);
        }

        private static void ClearUsers(int size)
        {
            SafeClearArray(ref users, size);
        }

        private static void SetUser(GcUserProfileData data, int number)
        {
            data.AddToArray(users, number);
        }

        private static void SetUserImage(Texture2D texture, int number)
        {
            SafeSetUserImage(users, texture, number);
        }

        private static void TriggerUsersCallbackWrapper()
        {
            if (usersCallback != null)
                usersCallback(users);
        }

        private static void ClearAchievementDescriptions(int size)
        {
            if (achievementDescriptionCache == null || achievementDescriptionCache.Length != size)
                achievementDescriptionCache = new AchievementDescription[size];
        }

        private static void SetAchievementDescription(GcAchievementDescriptionData data, int number)
        {
            achievementDescriptionCache[number] = data.ToAchievementDescription();
        }

        private static void SetAchievementDescriptionImage(Texture2D texture, int number)
        {
            if (achievementDescriptionCache == null || number < 0 || number >= achievementDescriptionCache.Length)
            {
                Debug.Log("Achievement description image index " + number + " is outside the description list");
                return;
            }
            achievementDescriptionCache[number].SetImage(texture);
        }

        private static void TriggerAchievementDescriptionCallback()
        {
            if (achievementDescriptionLoaderCallback == null || achievementDescriptionCache == null)
                return;
            if (achievementDescriptionCache.Length == 0)
                Debug.Log("No achievement descriptions returned");
            achievementDescriptionLoaderCallback(achievementDescriptionCache);
        }

        private static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (achievementLoaderCallback == null)
                return;
            if (result.Length == 0)
                Debug.Log("No achievements returned");
            Achievement[] achievements = new Achievement[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].ToAchievement();
            achievementLoaderCallback(achievements);
        }

        private static void ProgressCallbackWrapper(bool success)
        {
            if (progressCallback != null)
                progressCallback(success);
        }

        private static void ScoreCallbackWrapper(bool success)
        {
            if (scoreCallback != null)
                scoreCallback(success);
        }

        private static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (scoreLoaderCallback != null)
                scoreLoaderCallback(GcLeaderboard.ToScores(result));
        }

        private static void LeaderboardCallbackWrapper(bool success)
        {
            if (leaderboardCallback != null)
                leaderboardCallback(success);
        }

        private static void TriggerResetAchievementCallback(bool result)
        {
            if (resetAchievementsCallback != null)
                resetAchievementsCallback(result);
        }

        // Helpers of the operations.

        // The getter's creation step alone: populating from here would recurse through the getter.
        private static void EnsureLocalUser()
        {
            if (localUser == null)
                localUser = new LocalUserProfile();
        }

        private static void PopulateLocalUser()
        {
            EnsureLocalUser();
            localUser.SetAuthenticated(Internal_Authenticated());
            localUser.SetUserName(Internal_UserName());
            localUser.SetUserID(Internal_UserID());
            localUser.SetUnderage(Internal_Underage());
            localUser.SetImage(Internal_UserImage());
        }

        private bool VerifyAuthentication()
        {
            if (!((ISocialPlatform)this).localUser.authenticated)
            {
                Debug.Log(NotAuthenticatedMessage);
                return false;
            }
            return true;
        }

        private static void SafeClearArray(ref UserProfile[] array, int size)
        {
            if (array == null || array.Length != size)
                array = new UserProfile[size];
        }

        private static void SafeSetUserImage(UserProfile[] array, Texture2D texture, int number)
        {
            if (array == null || number < 0 || number >= array.Length)
            {
                Debug.Log("Failed to set a user image: index " + number + " is outside the user list");
                Debug.Log("The user list holds " + (array == null ? 0 : array.Length) + " profiles");
                return;
            }
            array[number].SetImage(texture);
        }
    }

    // One leaderboard load: the native request and the leaderboard that receives its answers.
    public class GcLeaderboard
    {
        internal IntPtr m_InternalLeaderboard;
        private Leaderboard m_GenericLeaderboard;

        internal GcLeaderboard(Leaderboard board)
        {
            m_GenericLeaderboard = board;
        }

        ~GcLeaderboard()
        {
            Dispose();
        }

        internal bool Contains(Leaderboard board)
        {
            return ReferenceEquals(m_GenericLeaderboard, board);
        }

        internal static Score[] ToScores(GcScoreData[] records)
        {
            Score[] scores = new Score[records.Length];
            for (int i = 0; i < records.Length; ++i)
                scores[i] = records[i].ToScore();
            return scores;
        }

        internal void SetScores(GcScoreData[] scoreDatas)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetScores(ToScores(scoreDatas));
        }

        internal void SetLocalScore(GcScoreData scoreData)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetLocalUserScore(scoreData.ToScore());
        }

        internal void SetMaxRange(uint maxRange)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetMaxRange(maxRange);
        }

        internal void SetTitle(string title)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetTitle(title);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool Loading();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Dispose();
    }
}
