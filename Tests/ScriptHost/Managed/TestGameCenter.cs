using System.Runtime.CompilerServices;

namespace Nerra.Tests.Host
{
    // The stand-in game-centre service: what it answers, what it was asked, and its screens.
    public static class TestGameCenter
    {
        // Forgets the bridge's and the service's state; the service runs on that system.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset(string systemVersion, bool frameworkPresent);

        // A photo of that size when both are positive, else no photo set up.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLocalPlayer(string alias, string playerID, int photoWidth, int photoHeight);

        // A player the service knows (a friend of the local player when isFriend); photoSize 0: no photo.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddPlayer(string playerID, string alias, bool isFriend, int photoSize);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddDescription(string identifier, string title, int points, bool imageFails);

        // A score every load answers.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddScore(string playerID, long value, int rank);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLeaderboard(string title, int maxRange, long localScore);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FailScores(string description);

        // "category from count playerScope timeScope ids" per load, ids joined by ','.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] LeaderboardRequests();

        // "identifier percent" per report.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] ReportedAchievements();

        // Runs the service's answers on the main run loop until none is left; queued answers wait for frames.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Settle();

        // "achievements" or "leaderboard <category> <time scope>", bottom first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] Screens();

        // The user closes the top screen.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CloseScreen();
    }
}
