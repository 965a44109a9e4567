#pragma once
// Local stand-in for the game-centre service. A test sets what the service answers; completions run in
// order on the kit's one worker thread, off the caller's thread, as the service's completions do.

#include "Kits/UIKit/UIImage.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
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

    // Written by a completion on the worker and read on the main thread; a copy takes the current value.
    class AtomicFlag
    {
    public:
        AtomicFlag() = default;
        AtomicFlag(const AtomicFlag& other) : m_Value(other.m_Value.load()) {}
        AtomicFlag& operator=(const AtomicFlag& other)
        {
            m_Value.store(other.m_Value.load());
            return *this;
        }
        AtomicFlag& operator=(bool value)
        {
            m_Value.store(value);
            return *this;
        }
        operator bool() const { return m_Value.load(); }

    private:
        std::atomic<bool> m_Value{false};
    };

    struct GKLeaderboard
    {
        std::string category;
        std::vector<std::string> playerIDs;
        int timeScope = 0, playerScope = 0;
        int rangeLocation = 1, rangeLength = 25;
        AtomicFlag isLoading;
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
        GameKit() = default;
        ~GameKit();
        GameKit(const GameKit&) = delete;
        GameKit& operator=(const GameKit&) = delete;

        static GameKit& Get();
        // Waits for every completion, then sets the service back to its defaults.
        void Reset();
        GameKitService& Service() { return m_Service; }
        // Waits until every completion started so far has finished.
        void WaitForCompletions();
        // Runs the completions already started, then stops the worker (the application's shut-down). A later
        // operation starts it again.
        void Shutdown();
        // Whether the worker thread is running (0 or 1 threads, whatever the number of operations).
        bool IsWorkerRunning() const;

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
        void RunWorker();
        GameKitService m_Service;
        mutable std::mutex m_Mutex;
        std::condition_variable m_Wake;   // the worker: work arrived or stop asked
        std::condition_variable m_Idle;   // waiters: the queue ran empty
        std::deque<std::function<void()>> m_Queue;
        bool m_Running = false;           // a completion is running now
        bool m_Stop = false;
        std::thread m_Worker;
    };
}
