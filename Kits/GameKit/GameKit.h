#pragma once
// Local stand-in for the game-centre service. A test sets what the service answers; every completion runs
// on a thread of its own, as the service's completions do.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Kit
{
    struct GKError
    {
        std::string domain = "GKErrorDomain";
        int code = 0;
        std::string localizedDescription;
    };
    typedef std::optional<GKError> MaybeError;

    struct UIImage
    {
        int width = 0, height = 0;
        std::vector<uint8_t> png;
    };
    typedef std::shared_ptr<const UIImage> UIImageRef;

    struct GKPlayer
    {
        std::string playerID;
        std::string alias;
        bool isFriend = false;
        UIImageRef photo;          // null: no photo
        MaybeError photoError;
    };

    struct GKAchievementDescription
    {
        std::string identifier, title, achievedDescription, unachievedDescription;
        bool hidden = false;
        int maximumPoints = 0;
        UIImageRef image;
        MaybeError imageError;
    };

    struct GKAchievement
    {
        std::string identifier;
        double percentComplete = 0;
        bool hidden = false;
        double lastReportedDate = 0;   // seconds since 1970
        bool showsCompletionBanner = false;
        bool completed() const { return percentComplete >= 100; }
    };
    typedef std::shared_ptr<GKAchievement> GKAchievementRef;

    struct GKScore
    {
        std::string category;
        int64_t value = 0;
        double date = 0;   // seconds since 1970
        std::string formattedValue, playerID;
        int rank = 0;
    };

    struct GKLeaderboard
    {
        std::string category;
        std::vector<std::string> playerIDs;
        int timeScope = 0, playerScope = 0;
        int rangeLocation = 1, rangeLength = 25;
        bool isLoading = false;
        // Filled by a load.
        std::string title;
        unsigned maxRange = 0;
        std::optional<GKScore> localPlayerScore;
    };

    // The service's achievements and leaderboard screens, presented modally; finish() stands for the user
    // closing the screen and tells the delegate.
    class GKScreenController
    {
    public:
        enum Kind
        {
            kAchievements,
            kLeaderboard,
        };
        GKScreenController(Kind kind, std::string category, int timeScope)
            : kind(kind), category(std::move(category)), timeScope(timeScope) {}
        const Kind kind;
        const std::string category;   // leaderboard: empty for every category
        const int timeScope;
        std::function<void(GKScreenController*)> didFinish;
        void finish()
        {
            if (didFinish)
                didFinish(this);
        }
    };

    // What the service answers, and what it was asked.
    struct GameKitService
    {
        bool frameworkPresent = true;
        std::string systemVersion = "7.0";

        bool authenticated = false;
        std::string alias, playerID;
        bool underage = false;
        MaybeError authenticateError;   // set: authentication fails
        UIImageRef localPhoto;
        MaybeError localPhotoError;

        std::vector<std::string> friendIDs;
        MaybeError friendsError;
        std::vector<GKPlayer> players;   // the players the service knows
        MaybeError playersError;

        std::vector<GKAchievementDescription> descriptions;
        MaybeError descriptionsError;
        std::vector<GKAchievement> achievements;
        MaybeError achievementsError;
        MaybeError reportError;
        std::vector<GKAchievement> reported;
        int resetCount = 0;
        MaybeError resetError;

        std::vector<GKScore> scores;   // answered by every score load
        MaybeError scoresError;
        std::string leaderboardTitle;
        unsigned leaderboardMaxRange = 0;
        std::optional<GKScore> localPlayerScore;
        std::vector<GKLeaderboard> loadedLeaderboards;   // the requests, as made
        std::vector<GKScore> reportedScores;
        MaybeError scoreReportError;
    };

    class GameKit
    {
    public:
        static GameKit& Get();
        // Waits for every completion, then sets the service back to its defaults.
        void Reset();
        GameKitService& Service() { return m_Service; }
        // Waits until every completion started so far has finished.
        void WaitForCompletions();

        void authenticate(std::function<void(MaybeError)> done);
        void loadLocalPhoto(std::function<void(UIImageRef, MaybeError)> done);
        void loadFriends(std::function<void(std::optional<std::vector<std::string>>, MaybeError)> done);
        void loadPlayers(std::vector<std::string> ids,
                         std::function<void(std::optional<std::vector<GKPlayer>>, MaybeError)> done);
        void loadPhoto(const GKPlayer& player, std::function<void(UIImageRef, MaybeError)> done);
        void loadAchievementDescriptions(
            std::function<void(std::optional<std::vector<GKAchievementDescription>>, MaybeError)> done);
        void loadImage(const GKAchievementDescription& description, std::function<void(UIImageRef, MaybeError)> done);
        void loadAchievements(std::function<void(std::optional<std::vector<GKAchievement>>, MaybeError)> done);
        void reportAchievement(const GKAchievement& achievement, std::function<void(MaybeError)> done);
        void resetAchievements(std::function<void(MaybeError)> done);
        void reportScore(const GKScore& score, std::function<void(MaybeError)> done);
        void loadScores(std::shared_ptr<GKLeaderboard> leaderboard,
                        std::function<void(std::vector<GKScore>, MaybeError)> done);

    private:
        void Complete(std::function<void()> completion);
        GameKitService m_Service;
        std::mutex m_Mutex;
        std::vector<std::thread> m_Threads;
    };
}
