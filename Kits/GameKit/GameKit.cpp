#include "Kits/GameKit/GameKit.h"

namespace Kit
{
    GameKit& GameKit::Get()
    {
        static GameKit kit;
        return kit;
    }

    GameKit::~GameKit() { Shutdown(); }

    void GameKit::WaitForCompletions()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Idle.wait(lock, [this] { return m_Queue.empty() && !m_Running; });
    }

    void GameKit::Shutdown()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Not from a completion: the worker cannot wait for itself.
            if (!m_Worker.joinable() || m_Worker.get_id() == std::this_thread::get_id())
                return;
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Worker.join();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Worker = std::thread();
        m_Stop = false;
    }

    bool GameKit::IsWorkerRunning() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Worker.joinable();
    }

    void GameKit::Reset()
    {
        WaitForCompletions();
        m_Service = GameKitService();
    }

    void GameKit::Complete(std::function<void()> completion)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Queue.push_back(std::move(completion));
            if (!m_Worker.joinable())
                m_Worker = std::thread(&GameKit::RunWorker, this);
        }
        m_Wake.notify_one();
    }

    // Completions in the order they were started; on a stop, those still queued run first.
    void GameKit::RunWorker()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
            if (m_Queue.empty())
                break;
            std::function<void()> completion = std::move(m_Queue.front());
            m_Queue.pop_front();
            m_Running = true;
            lock.unlock();
            completion();
            completion = nullptr;
            lock.lock();
            m_Running = false;
            if (m_Queue.empty())
                m_Idle.notify_all();
        }
        m_Idle.notify_all();
    }

    void GameKit::authenticate(std::function<void(MaybeError)> done)
    {
        MaybeError error = m_Service.authenticateError;
        if (!error)
            m_Service.authenticated = true;
        Complete([done, error] { done(error); });
    }

    void GameKit::loadLocalPhoto(std::function<void(UIImageRef, MaybeError)> done)
    {
        UIImageRef photo = m_Service.localPhoto;
        MaybeError error = m_Service.localPhotoError;
        Complete([done, photo, error] { done(photo, error); });
    }

    void GameKit::loadFriends(std::function<void(std::optional<std::vector<std::string>>, MaybeError)> done)
    {
        MaybeError error = m_Service.friendsError;
        std::optional<std::vector<std::string>> ids;
        if (!error)
            ids = m_Service.friendIDs;
        Complete([done, ids, error] { done(ids, error); });
    }

    void GameKit::loadPlayers(std::vector<std::string> ids,
                              std::function<void(std::optional<std::vector<GKPlayer>>, MaybeError)> done)
    {
        MaybeError error = m_Service.playersError;
        std::optional<std::vector<GKPlayer>> found;
        if (!error)
        {
            found.emplace();
            for (const std::string& id : ids)
                for (const GKPlayer& player : m_Service.players)
                    if (player.playerID == id)
                        found->push_back(player);
        }
        Complete([done, found, error] { done(found, error); });
    }

    void GameKit::loadPhoto(const GKPlayer& player, std::function<void(UIImageRef, MaybeError)> done)
    {
        UIImageRef photo = player.photo;
        MaybeError error = player.photoError;
        Complete([done, photo, error] { done(photo, error); });
    }

    void GameKit::loadAchievementDescriptions(
        std::function<void(std::optional<std::vector<GKAchievementDescription>>, MaybeError)> done)
    {
        MaybeError error = m_Service.descriptionsError;
        std::optional<std::vector<GKAchievementDescription>> list;
        if (!error)
            list = m_Service.descriptions;
        Complete([done, list, error] { done(list, error); });
    }

    void GameKit::loadImage(const GKAchievementDescription& description, std::function<void(UIImageRef, MaybeError)> done)
    {
        UIImageRef image = description.image;
        MaybeError error = description.imageError;
        Complete([done, image, error] { done(image, error); });
    }

    void GameKit::loadAchievements(std::function<void(std::optional<std::vector<GKAchievement>>, MaybeError)> done)
    {
        MaybeError error = m_Service.achievementsError;
        std::optional<std::vector<GKAchievement>> list;
        if (!error)
            list = m_Service.achievements;
        Complete([done, list, error] { done(list, error); });
    }

    void GameKit::reportAchievement(const GKAchievement& achievement, std::function<void(MaybeError)> done)
    {
        MaybeError error = m_Service.reportError;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Service.reported.push_back(achievement);
        }
        Complete([done, error] { done(error); });
    }

    void GameKit::resetAchievements(std::function<void(MaybeError)> done)
    {
        MaybeError error = m_Service.resetError;
        ++m_Service.resetCount;
        Complete([done, error] { done(error); });
    }

    void GameKit::reportScore(const GKScore& score, std::function<void(MaybeError)> done)
    {
        MaybeError error = m_Service.scoreReportError;
        m_Service.reportedScores.push_back(score);
        Complete([done, error] { done(error); });
    }

    void GameKit::loadScores(std::shared_ptr<GKLeaderboard> leaderboard,
                             std::function<void(std::vector<GKScore>, MaybeError)> done)
    {
        m_Service.loadedLeaderboards.push_back(*leaderboard);
        MaybeError error = m_Service.scoresError;
        std::vector<GKScore> scores = m_Service.scores;
        leaderboard->isLoading = true;
        leaderboard->title = m_Service.leaderboardTitle;
        leaderboard->maxRange = m_Service.leaderboardMaxRange;
        leaderboard->localPlayerScore = m_Service.localPlayerScore;
        Complete([done, scores, error, leaderboard] {
            leaderboard->isLoading = false;
            done(scores, error);
        });
    }
}
