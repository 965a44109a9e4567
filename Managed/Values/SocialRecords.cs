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
    using System;

    internal static class RecordTime
    {
        // Whole seconds since 1970-01-01 00:00:00 as a date and time.
        internal static DateTime FromSeconds(int seconds)
        {
            return new DateTime(1970, 1, 1, 0, 0, 0, 0).AddSeconds(seconds);
        }
    }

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

        public Score ToScore()
        {
            long value = ((long)valueHigh << 32) + (uint)valueLow;
            return new Score(category, value, playerId, RecordTime.FromSeconds(date), formattedValue, rank);
        }
    }

    public struct GcUserProfileData
    {
        public string userName;
        public string userId;
        public int isFriend;      // 1: a friend
        public NerraEngine.Texture2D image;

        public UserProfile ToUserProfile()
        {
            return new UserProfile(userName, userId, isFriend == 1, UserProfileState.Offline, image);
        }

        // Stores the profile at index, or logs and stores nothing when the index is outside the array.
        public void AddToArray(UserProfile[] array, int number)
        {
            if (array != null && number >= 0 && number < array.Length)
                array[number] = ToUserProfile();
            else
                Debug.Log("Failed to add a user profile: index " + number + " is outside the user list");
        }
    }

    public struct GcAchievementData
    {
        public string identifier;
        public double percentCompleted;
        public int completed;
        public int hidden;
        public int lastReportedDate;   // whole seconds since 1970-01-01 00:00:00

        public Achievement ToAchievement()
        {
            return new Achievement(identifier, percentCompleted, completed != 0, hidden != 0,
                                   RecordTime.FromSeconds(lastReportedDate));
        }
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

        public AchievementDescription ToAchievementDescription()
        {
            return new AchievementDescription(identifier, title, image, achievedDescription, unachievedDescription,
                                              hidden != 0, points);
        }
    }
}
