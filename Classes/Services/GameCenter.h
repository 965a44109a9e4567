#pragma once
// The native side of the game-centre social platform: operations behind the script calls of
// GameCenterPlatform and GcLeaderboard, their answers to scripts and the queue of final answers that the
// player loop delivers one a frame.

#include "Kits/GameKit/GameKit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Nerra
{
    // Stands for a script Texture2D made from a player photo, an achievement image or the default image.
    struct GameCenterTexture
    {
        int width = 0, height = 0;
        bool isDefault = false;
        std::vector<uint8_t> png;
        // The instance id of the script texture made from it, 0 until made (on the main thread).
        mutable int scriptTexture = 0;
    };
    typedef std::shared_ptr<const GameCenterTexture> GameCenterTextureRef;

    struct GcUserProfileData
    {
        std::string userName, userID;
        int isFriend = 0;
        GameCenterTextureRef image;   // only before system 5.0
    };
    struct GcAchievementDescriptionData
    {
        std::string identifier, title;
        GameCenterTextureRef image;   // always null: images come through "SetAchievementDescriptionImage"
        std::string achievedDescription, unachievedDescription;
        int hidden = 0, points = 0;
    };
    struct GcAchievementData
    {
        std::string identifier;
        double percentCompleted = 0;
        int completed = 0, hidden = 0, lastReportedDate = 0;
    };
    struct GcScoreData
    {
        std::string category;
        int64_t value = 0;
        int date = 0;
        std::string formattedValue, playerID;
        int rank = 0;
    };

    struct GcLeaderboardRecord;

    // How the bridge reaches scripts: static methods of GameCenterPlatform by name in the three argument
    // forms, and methods of a GcLeaderboard object. The service's answers are posted to the main run loop,
    // so calls come on the main thread.
    class GameCenterScripting
    {
    public:
        virtual ~GameCenterScripting() = default;
        static constexpr int kNoArgument = -1000;
        virtual void CallStatic(const char* method, int argument) = 0;
        virtual void CallStaticUser(const char* method, const GcUserProfileData& data, int index) = 0;
        virtual void CallStaticDescription(const char* method, const GcAchievementDescriptionData& data, int index) = 0;
        virtual void CallStaticTexture(const char* method, const GameCenterTextureRef& texture, int index) = 0;
        virtual void CallStaticAchievements(const char* method, const std::vector<GcAchievementData>& array) = 0;
        virtual void CallStaticScores(const char* method, const std::vector<GcScoreData>& array) = 0;
        virtual void InvokeSetScores(int leaderboard, const std::vector<GcScoreData>& array) = 0;
        virtual void InvokeSetLocalScore(int leaderboard, const GcScoreData& data) = 0;
        virtual void InvokeSetMaxRange(int leaderboard, uint32_t maxRange) = 0;
        virtual void InvokeSetTitle(int leaderboard, const std::string& title) = 0;
        // A thread other than the main thread is attached around each call into scripts.
        virtual void AttachCurrentThread() {}
        virtual void DetachCurrentThread() {}
        // A leaderboard record that named the object is released; the object is not named again.
        virtual void ReleaseObject(int) {}
    };
    void SetGameCenterScripting(GameCenterScripting* scripting);

    struct GameCenterState
    {
        bool available = false;
        GameCenterTextureRef localPlayerImage;
    };
    GameCenterState& GetGameCenter();
    // Forgets the state, the queue, the cache and the counters (between tests and on shut-down).
    void ResetGameCenter();
    // The application's shut-down: the service's worker finishes and stops, then the state is forgotten.
    void ShutdownGameCenter();

    void QueueGameCenterCallback(const char* method, int argument = GameCenterScripting::kNoArgument);
    // Once a frame from the player loop, at its end: the oldest queued answer, if any.
    void DeliverGameCenterCallback();

    GameCenterTextureRef CreateDefaultPlayerImage();

    // GameCenterPlatform.
    void GameCenter_Authenticate();
    bool GameCenter_Authenticated();
    std::string GameCenter_UserName();
    std::string GameCenter_UserID();
    bool GameCenter_Underage();
    GameCenterTextureRef GameCenter_UserImage();
    void GameCenter_LoadFriends();
    void GameCenter_LoadUsers(const std::vector<std::string>& ids);
    void GameCenter_LoadAchievementDescriptions();
    void GameCenter_LoadAchievements();
    void GameCenter_ReportProgress(const std::string& identifier, double progress);
    void GameCenter_ReportScore(int64_t value, const std::string& category);
    void GameCenter_LoadScores(const std::string& category);
    void GameCenter_ResetAllAchievements();
    void GameCenter_ShowDefaultAchievementBanner(bool show);
    // The service's screens, presented on the root view controller; achievements, and the leaderboard
    // of every category (time scope 2) or of one.
    void GameCenter_ShowAchievementsUI();
    void GameCenter_ShowLeaderboardUI();
    void GameCenter_ShowSpecificLeaderboardUI(const std::string& category, int timeScope);
    // The achievement cache's progress for an identifier; -1 when it is not cached.
    double GameCenter_CachedProgress(const std::string& identifier);

    // GcLeaderboard: the managed object is named by a handle of the script side; the native record's
    // address is kept in *nativeHandle.
    void GcLeaderboard_LoadScores(int leaderboard, void** nativeHandle, const std::string& category, int rangeStart,
                                  int rangeLength, int playerScope, int timeScope);
    void GcLeaderboard_LoadScoresWithUsers(int leaderboard, void** nativeHandle, const std::string& category,
                                           int timeScope, const std::vector<std::string>& ids);
    bool GcLeaderboard_Loading(void* nativeHandle);
    int GcLeaderboard_Dispose(void** nativeHandle);
}
