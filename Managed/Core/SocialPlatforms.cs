using System;

namespace NerraEngine.SocialPlatforms
{
    public interface ISocialPlatform
    {
        ILocalUserProfile localUser { get; }
        void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback);
        void ReportProgress(string achievementID, double progress, Action<bool> callback);
        void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback);
        void LoadAchievements(Action<IAchievement[]> callback);
        IAchievement CreateAchievement();
        void ReportScore(long score, string board, Action<bool> callback);
        void LoadScores(string leaderboardID, Action<IScore[]> callback);
        ILeaderboard CreateLeaderboard();
        void ShowAchievementsUI();
        void ShowLeaderboardUI();
        void Authenticate(ILocalUserProfile user, Action<bool> callback);
        void LoadFriends(ILocalUserProfile user, Action<bool> callback);
        void LoadScores(ILeaderboard board, Action<bool> callback);
        bool GetLoading(ILeaderboard board);
    }

    public interface IUserProfile
    {
        string userName { get; }
        string id { get; }
        bool isFriend { get; }
        UserProfileState state { get; }
    }

    public interface ILocalUserProfile : IUserProfile
    {
        bool authenticated { get; }
    }

    public interface IAchievement
    {
        string id { get; set; }
        double percentCompleted { get; set; }
        bool completed { get; }
        bool hidden { get; }
        DateTime lastReportedDate { get; }
    }

    public interface IAchievementDescription
    {
        string id { get; set; }
        string title { get; }
        string achievedDescription { get; }
        string unachievedDescription { get; }
        bool hidden { get; }
        int points { get; }
    }

    public interface IScore
    {
        string leaderboardID { get; set; }
        long value { get; set; }
    }

    public interface ILeaderboard
    {
        string id { get; set; }
        LeaderboardUserScope userScope { get; set; }
        Range range { get; set; }
        LeaderboardTimeScope timeScope { get; set; }
    }

    public enum UserProfileState
    {
        Online = 0,
        OnlineAndAway = 1,
        OnlineAndBusy = 2,
        Offline = 3,
        Playing = 4,
    }

    public enum LeaderboardUserScope
    {
        Global = 0,
        FriendsOnly = 1,
    }

    public enum LeaderboardTimeScope
    {
        Today = 0,
        Week = 1,
        AllTime = 2,
    }

    // Texts shared by the data classes: defaults of new objects and the pieces of their text forms.
    internal static class SocialTexts
    {
        internal const string Separator = " - ";
        internal const string DefaultUserName = "Uninitialized";
        internal const string DefaultUserId = "0";
        internal const string DefaultAchievementId = "unknown";
        internal const string DefaultLeaderboardId = "unknown";
    }

    public class UserProfile : IUserProfile
    {
        protected string m_UserName;
        protected string m_ID;
        protected Texture2D m_Image;
        protected bool m_IsFriend;
        protected UserProfileState m_State;

        public UserProfile()
        {
            m_UserName = SocialTexts.DefaultUserName;
            m_ID = SocialTexts.DefaultUserId;
            m_IsFriend = false;
            m_State = UserProfileState.Offline;
            m_Image = new Texture2D(32, 32);
        }

        public UserProfile(string name, string id, bool friend, UserProfileState state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        // The id every profile starts with; a local user still holding it has not been filled in.
        internal static string DefaultId
        {
            get { return SocialTexts.DefaultUserId; }
        }

        public string userName { get { return m_UserName; } }
        public string id { get { return m_ID; } }
        public bool isFriend { get { return m_IsFriend; } }
        public UserProfileState state { get { return m_State; } }
        public Texture2D image { get { return m_Image; } }

        public void SetUserName(string name) { m_UserName = name; }
        public void SetUserID(string id) { m_ID = id; }
        public void SetImage(Texture2D image) { m_Image = image; }

        public override string ToString()
        {
            string s = SocialTexts.Separator;
            return id + s + userName + s + isFriend + s + state;
        }
    }

    public class LocalUserProfile : UserProfile, ILocalUserProfile
    {
        private IUserProfile[] m_Friends;
        private bool m_Authenticated;
        private bool m_Underage;

        public LocalUserProfile()
        {
            m_Friends = new IUserProfile[0];
            m_Authenticated = false;
            m_Underage = false;
        }

        public IUserProfile[] friends { get { return m_Friends; } }
        public bool authenticated { get { return m_Authenticated; } }
        public bool underage { get { return m_Underage; } }

        public void SetFriends(IUserProfile[] friends) { m_Friends = friends; }
        public void SetAuthenticated(bool value) { m_Authenticated = value; }
        public void SetUnderage(bool value) { m_Underage = value; }
    }

    public class Achievement : IAchievement
    {
        private string m_Id;
        private bool m_Completed;
        private bool m_Hidden;
        private DateTime m_LastReportedDate;
        private double m_PercentCompleted;

        public Achievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            m_Id = id;
            m_PercentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public Achievement(string id, double percent)
            : this(id, percent, false, false, DateTime.MinValue)
        {
        }

        public Achievement()
            : this(SocialTexts.DefaultAchievementId, 0.0)
        {
        }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public double percentCompleted { get { return m_PercentCompleted; } set { m_PercentCompleted = value; } }
        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }

        public override string ToString()
        {
            string s = SocialTexts.Separator;
            return id + s + percentCompleted + s + completed + s + hidden + s + lastReportedDate;
        }
    }

    public class AchievementDescription : IAchievementDescription
    {
        private string m_Title;
        private Texture2D m_Image;
        private string m_AchievedDescription;
        private string m_UnachievedDescription;
        private string m_Id;
        private bool m_Hidden;
        private int m_Points;

        public AchievementDescription(string id, string title, Texture2D image, string achievedDescription,
                                      string unachievedDescription, bool hidden, int points)
        {
            m_Id = id;
            m_Title = title;
            m_Image = image;
            m_AchievedDescription = achievedDescription;
            m_UnachievedDescription = unachievedDescription;
            m_Hidden = hidden;
            m_Points = points;
        }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public string title { get { return m_Title; } }
        public Texture2D image { get { return m_Image; } }
        public string achievedDescription { get { return m_AchievedDescription; } }
        public string unachievedDescription { get { return m_UnachievedDescription; } }
        public bool hidden { get { return m_Hidden; } }
        public int points { get { return m_Points; } }

        public void SetImage(Texture2D image) { m_Image = image; }

        public override string ToString()
        {
            string s = SocialTexts.Separator;
            return id + s + title + s + achievedDescription + s + unachievedDescription + s + points + s + hidden;
        }
    }

    public class Score : IScore
    {
        private string m_FormattedValue;
        private string m_UserID;
        private string m_LeaderboardID;
        private DateTime m_Date;
        private int m_Rank;
        private long m_Value;

        public Score(string leaderboardID, long value, string userID, DateTime date, string formattedValue, int rank)
        {
            m_LeaderboardID = leaderboardID;
            m_Value = value;
            m_UserID = userID;
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_Rank = rank;
        }

        public Score(string leaderboardID, long value)
            : this(leaderboardID, value, UserProfile.DefaultId, DateTime.Now, "", -1)
        {
        }

        public string leaderboardID { get { return m_LeaderboardID; } set { m_LeaderboardID = value; } }
        public long value { get { return m_Value; } set { m_Value = value; } }
        public string userID { get { return m_UserID; } }
        public DateTime date { get { return m_Date; } }
        public string formattedValue { get { return m_FormattedValue; } }
        public int rank { get { return m_Rank; } }

        public override string ToString()
        {
            return "Rank: " + rank + ", Value: " + value + ", Category: " + leaderboardID + ", PlayerID: " + userID +
                   ", Date: " + date;
        }
    }

    public class Leaderboard : ILeaderboard
    {
        private IScore m_LocalUserScore;
        private IScore[] m_Scores;
        private string m_Title;
        private string[] m_UserIDs;
        private string m_Id;
        private bool m_Loading;
        private uint m_MaxRange;
        private LeaderboardUserScope m_UserScope;
        private Range m_Range;
        private LeaderboardTimeScope m_TimeScope;

        public Leaderboard()
        {
            m_Id = SocialTexts.DefaultLeaderboardId;
            m_Range = new Range(1, 10);
            m_UserScope = LeaderboardUserScope.Global;
            m_TimeScope = LeaderboardTimeScope.AllTime;
            m_Loading = false;
            m_LocalUserScore = new Score(SocialTexts.DefaultLeaderboardId, 0);
            m_MaxRange = 0;
            m_Scores = new IScore[0];
            m_Title = SocialTexts.DefaultLeaderboardId;
            m_UserIDs = new string[0];
        }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public LeaderboardUserScope userScope { get { return m_UserScope; } set { m_UserScope = value; } }
        public Range range { get { return m_Range; } set { m_Range = value; } }
        public LeaderboardTimeScope timeScope { get { return m_TimeScope; } set { m_TimeScope = value; } }
        public IScore localUserScore { get { return m_LocalUserScore; } }
        public uint maxRange { get { return m_MaxRange; } }
        public IScore[] scores { get { return m_Scores; } }
        public string title { get { return m_Title; } }
        public bool loading { get { return m_Loading; } }

        public string[] GetUserFilter() { return m_UserIDs; }
        // Restricts a load to these users; empty asks by range.
        public void SetUserFilter(string[] userIDs) { m_UserIDs = userIDs; }
        public void SetLocalUserScore(IScore score) { m_LocalUserScore = score; }
        public void SetMaxRange(uint maxRange) { m_MaxRange = maxRange; }
        public void SetScores(IScore[] scores) { m_Scores = scores; }
        public void SetTitle(string title) { m_Title = title; }

        public override string ToString()
        {
            return "ID: " + id + ", Title: " + title + ", Loading: " + loading + ", Range: " + range.from + ", Count: " +
                   range.count + ", MaxRange: " + maxRange + ", Scores: " + scores.Length + ", UserScope: " + userScope +
                   ", TimeScope: " + timeScope + ", UserFilter: " + m_UserIDs.Length;
        }
    }
}
