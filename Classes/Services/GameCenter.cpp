/*
 * Carries the scripts' requests for players, achievements and scores to Kit::GameKit and brings
 * the answers back. Completions pass through OnMainRunLoop, which moves them to the main run loop
 * and drops those older than the last reset. Loaded data goes to scripts directly through
 * CallScripts, while most closing callbacks wait in g_Queue, from which DeliverGameCenterCallback
 * hands out one a call. The achievement cache decides whether a progress report is worth sending,
 * and g_StateMutex guards it together with the counters.
 */
#include "Classes/Services/GameCenter.h"

#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/UIKit/UIKit.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>

namespace Nerra
{
    // This is what a script leaderboard's native handle points to. The leaderboard is shared with
    // a load under way, so releasing the record does not take it from the completion.
    struct GcLeaderboardRecord
    {
        std::shared_ptr<Kit::GKLeaderboard> leaderboard;
        // The script object's handle, shared with the load's completion; 0 once the record is released.
        std::shared_ptr<std::atomic<int>> object;
    };

    namespace
    {
        struct GameCenterCallback
        {
            // Kept as a bare pointer until delivery, so the text must live that long, as the
            // string literals passed here do.
            const char* method = nullptr;
            int argument = 0;
        };

        // Not owned. While it is null, CallScripts drops its calls.
        GameCenterScripting* g_Scripting = nullptr;
        // Guards g_Queue alone. The code here never holds it together with g_StateMutex, so the
        // two need no locking order.
        Mutex g_QueueMutex;
        std::deque<GameCenterCallback> g_Queue;

        // The counters, the achievement cache and the local player image are shared with completions that
        // run on other threads.
        Mutex g_StateMutex;
        int g_PhotoCounter = 0;
        int g_ImageCounter = 0;
        // Set by a successful load even when the list is empty, so a player without achievements
        // does not cause a new load for each report.
        bool g_HasCache = false;
        std::map<std::string, Kit::GKAchievementRef> g_AchievementCache;
        bool g_DefaultBanner = false;
        std::unique_ptr<GameCenterState> g_State;

        // Completions started before the last reset are dropped.
        std::atomic<uint64_t> g_Generation{0};

        // The function shares its name with the namespace: before "::" only the namespace is
        // found, and "Kit()" calls the function.
        Kit::GameKit& Kit() { return Kit::GameKit::Get(); }

        // The service answers on its worker thread; each answer runs whole on the main run loop, beside the
        // scripts that share the platform's state.
        template <typename Completion>
        auto OnMainRunLoop(Completion completion)
        {
            // Taken when the request starts and compared when its answer runs. A request made at
            // generation 3 with one reset in between compares 3 with 4, and its completion is
            // never called.
            const uint64_t generation = g_Generation.load();
            return [completion, generation](auto... results) {
                // The results are copied into the block because it runs later, when the worker's
                // arguments are gone.
                Kit::DispatchQueue::Main()->async([completion, generation, results...]() mutable {
                    if (g_Generation.load() == generation)
                        completion(results...);
                });
            };
        }

        // Whether the service's system version is at least major.minor.
        bool SystemAtLeast(int major, int minor)
        {
            // Compares numbers, not text, so "10.0" ranks above "9.0". "5.1.1" gives 5 and 1, the
            // rest being ignored, and "4" without a dot counts as 4.0.
            const std::string& version = Kit().Service().systemVersion;
            char* end = nullptr;
            const long vMajor = std::strtol(version.c_str(), &end, 10);
            const long vMinor = (end && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
            return vMajor > major || (vMajor == major && vMinor >= minor);
        }

        template <typename Call>
        void CallScripts(Call call)
        {
            if (!g_Scripting)
                return;
            // A thread other than the main one is attached to the scripting runtime just for this
            // call. Attach and detach must stay paired around it, so the call should not leave by
            // an exception.
            const bool mainThread = Thread::CurrentThreadIsMainThread();
            if (!mainThread)
                g_Scripting->AttachCurrentThread();
            call(*g_Scripting);
            if (!mainThread)
                g_Scripting->DetachCurrentThread();
        }

        void CallGameCenterPlatform(const char* method, int argument)
        {
            CallScripts([&](GameCenterScripting& s) { s.CallStatic(method, argument); });
        }

        GameCenterTextureRef CreateTextureFromUIImage(const Kit::UIImageRef& image)
        {
            auto texture = std::make_shared<GameCenterTexture>();
            // No image still yields a texture object rather than null.
            if (image)
            {
                texture->width = image->width;
                texture->height = image->height;
                texture->png = image->png;
            }
            return texture;
        }

        GameCenterTextureRef TextureFromPhotoResult(const Kit::UIImageRef& image, const Kit::MaybeError& error)
        {
            if (!error)
                return CreateTextureFromUIImage(image);
            PrintConsole("Failed to download image: %s\n", error->localizedDescription.c_str());
            if (error->domain == "GKErrorDomain" && error->code == 3)
                PrintConsole("The user probably does not have a profile photo set up\n");
            // An error does not rule out a picture: one that comes along with it is used, and the
            // default image serves only when there is none.
            if (!image)
                return CreateDefaultPlayerImage();
            PrintConsole("Using cached image\n");
            return CreateTextureFromUIImage(image);
        }

        GcAchievementData AchievementRecord(const Kit::GKAchievement& a)
        {
            return {a.identifier, a.percentComplete, a.completed() ? 1 : 0, a.hidden ? 1 : 0, int(a.lastReportedDate)};
        }

        GcScoreData ScoreRecord(const Kit::GKScore& s)
        {
            return {s.category, s.value, int(s.date), s.formattedValue, s.playerID, s.rank};
        }

        // Condition 1 means the friends list here and in the two functions below; other values
        // mean a list of users. The callback is queued, so it reaches scripts after the data that
        // was set by direct calls.
        void TriggerPlayersCallback(int condition)
        {
            if (condition == 1)
                QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
            else
                QueueGameCenterCallback("TriggerUsersCallbackWrapper");
        }

        void ProcessUsers(const std::vector<Kit::GKPlayer>& players, int condition)
        {
            const int count = int(players.size());
            // The script's list is cleared with the new count before its entries are set by index.
            // Photos may arrive later in any order and find their entry by the same index.
            CallGameCenterPlatform(condition == 1 ? "ClearFriends" : "ClearUsers", count);
            const bool photos = SystemAtLeast(5, 0);
            for (int i = 0; i < count; ++i)
            {
                const Kit::GKPlayer& player = players[i];
                GcUserProfileData data{player.alias, player.playerID, player.isFriend ? 1 : 0, nullptr};
                // Below 5.0 no photo is requested, so the default image goes along with the
                // profile right away.
                if (!photos)
                    data.image = CreateDefaultPlayerImage();
                CallScripts([&](GameCenterScripting& s) { s.CallStaticUser(condition == 1 ? "SetFriends" : "SetUser", data, i); });
                if (!photos)
                    continue;
                Kit().loadPhoto(player, OnMainRunLoop([i, count, condition](Kit::UIImageRef image, Kit::MaybeError error) {
                    GameCenterTextureRef texture = TextureFromPhotoResult(image, error);
                    CallScripts([&](GameCenterScripting& s) {
                        s.CallStaticTexture(condition == 1 ? "SetFriendImage" : "SetUserImage", texture, i);
                    });
                    bool last = false;
                    {
                        MutexAutoLock lock(g_StateMutex);
                        // With three users the answers raise the counter to 1, 2 and 3. The third
                        // sets it back to 0 and triggers the callback, whichever user it belongs
                        // to. Failed photos count as well, because they arrive here with a
                        // substitute image.
                        if (++g_PhotoCounter == count)
                        {
                            g_PhotoCounter = 0;
                            last = true;
                        }
                    }
                    if (last)
                        TriggerPlayersCallback(condition);
                }));
            }
            // Without photo requests there is no last answer to trigger the callback, so it is
            // done here.
            if (count == 0 || !photos)
                TriggerPlayersCallback(condition);
        }

        void LoadUsers(const std::optional<std::vector<std::string>>& ids, int condition)
        {
            // A missing list still leads to the callback, as does a failed load below, so that
            // waiting scripts are not left without an answer.
            if (!ids)
            {
                TriggerPlayersCallback(condition);
                return;
            }
            Kit().loadPlayers(*ids, OnMainRunLoop([condition](std::optional<std::vector<Kit::GKPlayer>> players, Kit::MaybeError error) {
                if (error || !players)
                {
                    PrintConsole("Error while loading user list\n");
                    TriggerPlayersCallback(condition);
                    return;
                }
                ProcessUsers(*players, condition);
            }));
        }

        void ReportAchievement(const Kit::GKAchievement& achievement)
        {
            PrintConsole("Reporting achievement %s, with %f\n", achievement.identifier.c_str(), achievement.percentComplete);
            Kit().reportAchievement(achievement, OnMainRunLoop([](Kit::MaybeError error) {
                QueueGameCenterCallback("ProgressCallbackWrapper", error ? 0 : 1);
            }));
        }

        // Sends a report only when it raises the cached value. With 40 cached, a report of 60 is
        // stored and sent; a second 60, or a 50, is answered with 0 and no request. From 100 on
        // nothing more is sent for that achievement.
        void ReportProgressWithCache(const std::string& identifier, double progress)
        {
            Kit::GKAchievement toReport;
            bool report = false;
            {
                MutexAutoLock lock(g_StateMutex);
                PrintConsole("Looking for %s, cache count is %d\n", identifier.c_str(), int(g_AchievementCache.size()));
                auto found = g_AchievementCache.find(identifier);
                if (found != g_AchievementCache.end())
                {
                    Kit::GKAchievement& cached = *found->second;
                    // The negated comparison also turns away a progress that is not a number, for
                    // which every ordering test is false.
                    if (cached.percentComplete >= 100 || !(cached.percentComplete < progress))
                        PrintConsole("Already reported %s\n", identifier.c_str());
                    else
                    {
                        cached.percentComplete = progress;
                        // A copy is taken under the lock, so that the request can be made after
                        // the lock is released while the cached entry stays open to change.
                        toReport = cached;
                        report = true;
                    }
                }
                else
                {
                    auto created = std::make_shared<Kit::GKAchievement>();
                    created->identifier = identifier;
                    created->percentComplete = progress;
                    // The banner flag is decided when the entry is created; changing the setting
                    // later does not touch entries already cached.
                    if (SystemAtLeast(5, 0) && g_DefaultBanner)
                        created->showsCompletionBanner = true;
                    g_AchievementCache[identifier] = created;
                    toReport = *created;
                    report = true;
                }
            }
            if (report)
                ReportAchievement(toReport);
            else
                QueueGameCenterCallback("ProgressCallbackWrapper", 0);
        }

        // Serves two kinds of caller. With an object, the results are set on that script
        // leaderboard and a closing callback is queued. Without one, the scores go to a static
        // script method, and object may be null because it is not read.
        void LoadScores(std::shared_ptr<Kit::GKLeaderboard> leaderboard, bool withObject,
                        std::shared_ptr<std::atomic<int>> object)
        {
            Kit().loadScores(leaderboard, OnMainRunLoop([leaderboard, withObject, object](std::vector<Kit::GKScore> scores, Kit::MaybeError error) {
                std::vector<GcScoreData> array(scores.size());
                if (error)
                {
                    LogStringMsg("Failed to load scores %s", error->localizedDescription.c_str());
                    if (withObject)
                        QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
                }
                else
                {
                    for (size_t i = 0; i < scores.size(); ++i)
                    {
                        array[i] = ScoreRecord(scores[i]);
                        PrintConsole("Nr %d: %s - %s - %d\n", int(i), array[i].playerID.c_str(),
                                     array[i].formattedValue.c_str(), array[i].date);
                    }
                    if (withObject)
                    {
                        // A record released meanwhile has no object to answer.
                        if (const int target = object->load())
                            CallScripts([&](GameCenterScripting& s) {
                                // All the object's values are set before the closing callback is
                                // queued below, so scripts find the leaderboard filled when they
                                // hear of it.
                                s.InvokeSetScores(target, array);
                                if (leaderboard->localPlayerScore)
                                    s.InvokeSetLocalScore(target, ScoreRecord(*leaderboard->localPlayerScore));
                                else
                                    PrintConsole("No local player score found\n");
                                s.InvokeSetMaxRange(target, leaderboard->maxRange);
                                s.InvokeSetTitle(target, leaderboard->title);
                            });
                        QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
                    }
                }
                // Reached after success and failure alike, so a caller without an object gets its
                // answer even when the load failed.
                if (!withObject)
                    CallScripts([&](GameCenterScripting& s) { s.CallStaticScores("ScoreLoaderCallbackWrapper", array); });
            }));
        }

        void ReleaseLeaderboardRecord(GcLeaderboardRecord* record)
        {
            if (record == nullptr)
                return;
            // Taking the handle and leaving 0 is one atomic step: a completion that runs
            // afterwards sees 0 and leaves the object alone. The handle is kept in a local because
            // the record is deleted before the object is released.
            const int object = record->object->exchange(0);
            delete record;
            if (object != 0 && g_Scripting)
                g_Scripting->ReleaseObject(object);
        }

        void StartLeaderboardLoad(int object, void** nativeHandle, std::shared_ptr<Kit::GKLeaderboard> leaderboard)
        {
            // Called for its effect only: the first use creates the state and logs whether the
            // service is supported. Other requests below do the same.
            GetGameCenter();
            // Each load gets a shared handle of its own. Releasing the previous record sets only
            // the old handle to 0, so a late answer to the old load is ignored while the new one
            // can still reach its object.
            auto* record = new GcLeaderboardRecord{leaderboard, std::make_shared<std::atomic<int>>(object)};
            // A new load replaces the record of the last one.
            ReleaseLeaderboardRecord(static_cast<GcLeaderboardRecord*>(*nativeHandle));
            *nativeHandle = record;
            LoadScores(leaderboard, true, record->object);
        }

        // The service's screens sit on the root view controller until the user closes them.
        void PresentScreen(Kit::GKScreenController::Kind kind, std::string category, int timeScope)
        {
            GetGameCenter();
            auto* screen = new Kit::GKScreenController(kind, std::move(category), timeScope);
            // The screen is owned by nobody else and ends in this handler. Nothing may follow the
            // delete, since the handler goes with the screen that holds it.
            screen->didFinish = [](Kit::GKScreenController* finished) {
                Kit::UIViewController& root = Kit::UIApplication::sharedApplication().rootViewController();
                // The root is told to dismiss only while this screen is the topmost one; otherwise
                // another screen could be closed in its place.
                if (!root.presented.empty() && root.presented.back() == finished)
                    root.dismiss();
                delete finished;
            };
            Kit::UIApplication::sharedApplication().rootViewController().present(screen);
        }
    }

    void SetGameCenterScripting(GameCenterScripting* scripting) { g_Scripting = scripting; }

    GameCenterState& GetGameCenter()
    {
        if (!g_State)
        {
            g_State = std::make_unique<GameCenterState>();
            // Decided once and kept until the next reset. With the framework present, version
            // "4.1" is enough and "4.0" is not.
            g_State->available = Kit().Service().frameworkPresent && SystemAtLeast(4, 1);
            if (!g_State->available)
                PrintConsole("Warning, GameCenter is not supported on this device\n");
        }
        return *g_State;
    }

    void ResetGameCenter()
    {
        // The order matters: after the wait, answers may already sit on the main run loop. Raising
        // the generation makes those stale, and only then are the queue and the state they would
        // have used cleared.
        Kit().WaitForCompletions();
        g_Generation.fetch_add(1);
        {
            MutexAutoLock lock(g_QueueMutex);
            g_Queue.clear();
        }
        MutexAutoLock lock(g_StateMutex);
        g_PhotoCounter = g_ImageCounter = 0;
        g_HasCache = false;
        g_AchievementCache.clear();
        g_DefaultBanner = false;
        // References obtained from GetGameCenter() are invalid from here on; the next call builds
        // a new state and checks availability again.
        g_State.reset();
    }

    void ShutdownGameCenter()
    {
        Kit().Shutdown();
        ResetGameCenter();
    }

    // Stores the callback for later delivery in the order of arrival. The mutex allows this from
    // any thread.
    void QueueGameCenterCallback(const char* method, int argument)
    {
        MutexAutoLock lock(g_QueueMutex);
        g_Queue.push_back({method, argument});
    }

    // Delivers at most one callback a call, oldest first. Three queued answers therefore need
    // three calls, and an empty queue does nothing.
    void DeliverGameCenterCallback()
    {
        GameCenterCallback callback;
        {
            MutexAutoLock lock(g_QueueMutex);
            if (g_Queue.empty())
                return;
            callback = g_Queue.front();
            g_Queue.pop_front();
        }
        // Outside the lock: the script's callback may start another operation that queues its answer.
        if (callback.method)
            CallGameCenterPlatform(callback.method, callback.argument);
    }

    GameCenterTextureRef CreateDefaultPlayerImage()
    {
        auto texture = std::make_shared<GameCenterTexture>();
        // Only the size and the isDefault mark are filled in; no picture data is set, so a
        // receiver has to look at the mark.
        texture->width = texture->height = 76;
        texture->isDefault = true;
        return texture;
    }

    void GameCenter_Authenticate()
    {
        GameCenterState& state = GetGameCenter();
        // The two cases that need no request are answered by a direct call, before this function
        // returns. The outcome of a real request is queued instead.
        if (!state.available)
        {
            CallGameCenterPlatform("AuthenticateCallbackWrapper", 0);
            return;
        }
        if (Kit().Service().authenticated)
        {
            CallGameCenterPlatform("AuthenticateCallbackWrapper", 1);
            return;
        }
        Kit().authenticate(OnMainRunLoop([](Kit::MaybeError error) {
            // The service's state decides, not the error: an error reported beside an
            // authenticated player still counts as success.
            if (!Kit().Service().authenticated)
            {
                PrintConsole("Failed to authenticate local user %s\n", error ? error->localizedDescription.c_str() : "");
                QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
                return;
            }
            if (SystemAtLeast(5, 0))
            {
                PrintConsole("User authenticated (>iOS5)\n");
                // From 5.0 on success is announced only after the photo has arrived, so
                // GameCenter_UserImage has a picture by then. A failed photo becomes a substitute
                // image and does not turn the answer into a failure.
                Kit().loadLocalPhoto(OnMainRunLoop([](Kit::UIImageRef image, Kit::MaybeError photoError) {
                    GameCenterTextureRef texture = TextureFromPhotoResult(image, photoError);
                    {
                        MutexAutoLock lock(g_StateMutex);
                        // Using g_State without a check rests on the generation test in
                        // OnMainRunLoop: the reset that clears it also makes this completion
                        // stale.
                        g_State->localPlayerImage = texture;
                    }
                    QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
                }));
                return;
            }
            PrintConsole("User authenticated\n");
            {
                MutexAutoLock lock(g_StateMutex);
                g_State->localPlayerImage = CreateDefaultPlayerImage();
            }
            QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
        }));
    }

    // Availability is asked first, here and in the getters below; an unsupported service reads as
    // not authenticated, without a name, and not underage.
    bool GameCenter_Authenticated() { return GetGameCenter().available && Kit().Service().authenticated; }

    std::string GameCenter_UserName() { return GetGameCenter().available ? Kit().Service().alias : std::string(); }
    std::string GameCenter_UserID() { return GetGameCenter().available ? Kit().Service().playerID : std::string(); }
    bool GameCenter_Underage() { return GetGameCenter().available && Kit().Service().underage; }

    GameCenterTextureRef GameCenter_UserImage()
    {
        GameCenterState& state = GetGameCenter();
        const bool authenticated = GameCenter_Authenticated();
        MutexAutoLock lock(g_StateMutex);
        if (authenticated && state.localPlayerImage)
            return state.localPlayerImage;
        // Storing the default image, not just returning it, also replaces the photo of a player
        // who is no longer signed in. Later calls without a player store a new one each time.
        state.localPlayerImage = CreateDefaultPlayerImage();
        return state.localPlayerImage;
    }

    void GameCenter_LoadFriends()
    {
        if (!GameCenter_Authenticated())
        {
            PrintConsole("Must authenticate first\n");
            CallGameCenterPlatform("FriendsCallbackWrapper", 0);
            return;
        }
        // The error is not looked at here: what counts is the missing list, for which LoadUsers
        // still triggers the friends callback.
        Kit().loadFriends(OnMainRunLoop([](std::optional<std::vector<std::string>> ids, Kit::MaybeError) { LoadUsers(ids, 1); }));
    }

    void GameCenter_LoadUsers(const std::vector<std::string>& ids)
    {
        GetGameCenter();
        LoadUsers(ids, 0);
    }

    void GameCenter_LoadAchievementDescriptions()
    {
        GetGameCenter();
        Kit().loadAchievementDescriptions(OnMainRunLoop([](std::optional<std::vector<Kit::GKAchievementDescription>> list, Kit::MaybeError error) {
            if (error || !list)
            {
                LogStringMsg("Failed to load achievement descriptions %s", error ? error->localizedDescription.c_str() : "");
                // Both calls are queued, so the clearing is delivered before the trigger, each by
                // its own DeliverGameCenterCallback.
                QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                return;
            }
            const int count = int(list->size());
            CallGameCenterPlatform("ClearAchievementDescriptions", count);
            // An empty list leads to no image requests, so no last image answer would come to
            // trigger the callback.
            if (count == 0)
            {
                PrintConsole("Achievement description loading was successful but none were returned\n");
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                return;
            }
            for (int i = 0; i < count; ++i)
            {
                const Kit::GKAchievementDescription& d = (*list)[i];
                GcAchievementDescriptionData data{d.identifier, d.title, nullptr, d.achievedDescription,
                                                  d.unachievedDescription, d.hidden ? 1 : 0, d.maximumPoints};
                // The text goes over at once without an image; the image follows under the same
                // index when its own request is answered.
                CallScripts([&](GameCenterScripting& s) { s.CallStaticDescription("SetAchievementDescription", data, i); });
                Kit().loadImage(d, OnMainRunLoop([i, count](Kit::UIImageRef image, Kit::MaybeError imageError) {
                    if (imageError)
                        PrintConsole("Failed to load achievement image nr %d\n", i);
                    else
                    {
                        GameCenterTextureRef texture = CreateTextureFromUIImage(image);
                        CallScripts([&](GameCenterScripting& s) { s.CallStaticTexture("SetAchievementDescriptionImage", texture, i); });
                    }
                    bool last = false;
                    {
                        MutexAutoLock lock(g_StateMutex);
                        // A failed image is counted too. Otherwise the counter would stop short of
                        // count, the callback would not come, and the leftover would upset the
                        // next load.
                        if (++g_ImageCounter == count)
                        {
                            g_ImageCounter = 0;
                            last = true;
                        }
                    }
                    if (last)
                        QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                }));
            }
        }));
    }

    void GameCenter_LoadAchievements()
    {
        GetGameCenter();
        Kit().loadAchievements(OnMainRunLoop([](std::optional<std::vector<Kit::GKAchievement>> list, Kit::MaybeError error) {
            if (error || !list)
            {
                LogStringMsg("Failed to load achievements %s", error ? error->localizedDescription.c_str() : "");
                // A failed load is answered with an empty list, so scripts get their callback in
                // either case.
                CallScripts([](GameCenterScripting& s) { s.CallStaticAchievements("AchievementCallbackWrapper", {}); });
                return;
            }
            std::vector<GcAchievementData> array(list->size());
            PrintConsole("Achievements loaded %d\n", int(list->size()));
            {
                MutexAutoLock lock(g_StateMutex);
                // The loaded list replaces the cache as a whole; entries that are not in it are
                // forgotten.
                g_AchievementCache.clear();
                g_HasCache = true;
                for (size_t i = 0; i < list->size(); ++i)
                {
                    const Kit::GKAchievement& a = (*list)[i];
                    PrintConsole("Nr %d: %s - %d - %d\n", int(i), a.identifier.c_str(), a.completed() ? 1 : 0,
                                 int(a.lastReportedDate));
                    g_AchievementCache[a.identifier] = std::make_shared<Kit::GKAchievement>(a);
                    array[i] = AchievementRecord(a);
                }
            }
            // Made after the lock is released, because a script may report progress from this
            // callback and so need g_StateMutex.
            CallScripts([&](GameCenterScripting& s) { s.CallStaticAchievements("AchievementCallbackWrapper", array); });
        }));
    }

    void GameCenter_ReportProgress(const std::string& identifier, double progress)
    {
        GetGameCenter();
        bool hasCache;
        {
            MutexAutoLock lock(g_StateMutex);
            // Copied to a local so that the lock is not held across the report or the load, both
            // of which take it again.
            hasCache = g_HasCache;
        }
        if (hasCache)
        {
            ReportProgressWithCache(identifier, progress);
            return;
        }
        // Without a cache there is nothing to compare the progress with, so the first report loads
        // the achievements and then goes the same way as later ones.
        Kit().loadAchievements(OnMainRunLoop([identifier, progress](std::optional<std::vector<Kit::GKAchievement>> list, Kit::MaybeError error) {
            if (error || !list)
            {
                PrintConsole("Failed to populate achievement cache\n");
                return;
            }
            {
                MutexAutoLock lock(g_StateMutex);
                g_AchievementCache.clear();
                g_HasCache = true;
                for (const Kit::GKAchievement& a : *list)
                {
                    PrintConsole("Adding to cache %s - %f\n", a.identifier.c_str(), a.percentComplete);
                    g_AchievementCache[a.identifier] = std::make_shared<Kit::GKAchievement>(a);
                }
            }
            // By now the block above has given up the lock, which this call takes itself.
            ReportProgressWithCache(identifier, progress);
        }));
    }

    double GameCenter_CachedProgress(const std::string& identifier)
    {
        MutexAutoLock lock(g_StateMutex);
        auto found = g_AchievementCache.find(identifier);
        // -1 marks an achievement that is not cached and stays distinct from one cached at 0
        // percent.
        return found == g_AchievementCache.end() ? -1 : found->second->percentComplete;
    }

    void GameCenter_ReportScore(int64_t value, const std::string& category)
    {
        GetGameCenter();
        Kit::GKScore score;
        score.category = category;
        score.value = value;
        Kit().reportScore(score, OnMainRunLoop([](Kit::MaybeError error) { QueueGameCenterCallback("ScoreCallbackWrapper", error ? 0 : 1); }));
    }

    void GameCenter_LoadScores(const std::string& category)
    {
        GetGameCenter();
        auto leaderboard = std::make_shared<Kit::GKLeaderboard>();
        leaderboard->category = category;
        leaderboard->timeScope = 2;
        // Start 1 and length 1 ask for the first entry alone.
        leaderboard->rangeLocation = 1;
        leaderboard->rangeLength = 1;
        // The null object is allowed because withObject is false: the answer goes to the static
        // script method.
        LoadScores(leaderboard, false, nullptr);
    }

    void GameCenter_ResetAllAchievements()
    {
        GetGameCenter();
        Kit().resetAchievements(OnMainRunLoop([](Kit::MaybeError error) {
            QueueGameCenterCallback("TriggerResetAchievementCallback", error ? 0 : 1);
        }));
    }

    void GameCenter_ShowDefaultAchievementBanner(bool show)
    {
        MutexAutoLock lock(g_StateMutex);
        g_DefaultBanner = show;
    }

    // *nativeHandle must be null or hold the record of an earlier load. That record is released
    // together with its script object handle, and the new one takes its place.
    void GcLeaderboard_LoadScores(int leaderboard, void** nativeHandle, const std::string& category, int rangeStart,
                                  int rangeLength, int playerScope, int timeScope)
    {
        auto board = std::make_shared<Kit::GKLeaderboard>();
        board->category = category;
        board->timeScope = timeScope;
        board->playerScope = playerScope;
        board->rangeLocation = rangeStart;
        board->rangeLength = rangeLength;
        StartLeaderboardLoad(leaderboard, nativeHandle, board);
    }

    void GcLeaderboard_LoadScoresWithUsers(int leaderboard, void** nativeHandle, const std::string& category,
                                           int timeScope, const std::vector<std::string>& ids)
    {
        auto board = std::make_shared<Kit::GKLeaderboard>();
        board->playerIDs = ids;
        board->category = category;
        board->timeScope = timeScope;
        // The range is fixed here, unlike in GcLeaderboard_LoadScores: at most ten scores,
        // starting from the first.
        board->rangeLocation = 1;
        board->rangeLength = 10;
        board->playerScope = 0;
        StartLeaderboardLoad(leaderboard, nativeHandle, board);
    }

    bool GcLeaderboard_Loading(void* nativeHandle)
    {
        auto* record = static_cast<GcLeaderboardRecord*>(nativeHandle);
        // A null handle, before the first load or after disposal, reads as not loading.
        return record && record->leaderboard->isLoading;
    }

    int GcLeaderboard_Dispose(void** nativeHandle)
    {
        // A null handle is accepted. Setting it to null afterwards makes a second disposal do
        // nothing, and a load still running completes without touching the released object.
        ReleaseLeaderboardRecord(static_cast<GcLeaderboardRecord*>(*nativeHandle));
        *nativeHandle = nullptr;
        return 0;
    }

    void GameCenter_ShowAchievementsUI() { PresentScreen(Kit::GKScreenController::kAchievements, std::string(), 2); }

    void GameCenter_ShowLeaderboardUI() { PresentScreen(Kit::GKScreenController::kLeaderboard, std::string(), 2); }

    void GameCenter_ShowSpecificLeaderboardUI(const std::string& category, int timeScope)
    {
        PresentScreen(Kit::GKScreenController::kLeaderboard, category, timeScope);
    }
}
