namespace NerraEngine.SocialPlatforms
{
    // A range of leaderboard ranks.
    public struct Range
    {
        public int from;
        public int count;

        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }
}

namespace NerraEngine.SocialPlatforms.GameCenter
{
    // The score is valueHigh * 2^32 + valueLow, valueLow read as unsigned.
    public struct GcScoreData
    {
        public string category;
        public int valueLow;
        public int valueHigh;
        public int date;          // seconds since 1970-01-01 00:00:00
        public string formattedValue;
        public string playerId;
        public int rank;
    }

    public struct GcUserProfileData
    {
        public string userName;
        public string userId;
        public int isFriend;      // 1: a friend
        public NerraEngine.Texture2D image;
    }

    public struct GcAchievementData
    {
        public string identifier;
        public double percentCompleted;
        public int completed;
        public int hidden;
        public int lastReportedDate;   // whole seconds since 1970-01-01 00:00:00
    }

    public struct GcAchievementDescriptionData
    {
        public string identifier;
        public string title;
        public NerraEngine.Texture2D image;
        public string achievedDescription;
        public string unachievedDescription;
        public int hidden;
        public int points;
    }
}
