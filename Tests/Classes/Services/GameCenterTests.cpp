#include "Classes/Services/GameCenter.h"

#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/UIKit/UIKit.h"

#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Nerra;

namespace
{
    // Records every call into scripts, from whichever thread it comes.
    class RecordingScripting : public GameCenterScripting
    {
    public:
        // One recorded call. Fields that a given call doesn't carry keep their defaults, and
        // kNoArgument marks a call made without an argument.
        struct Call
        {
            Call(std::string m, int a = kNoArgument) : method(std::move(m)), argument(a) {}
            std::string method;
            int argument = kNoArgument;
            int index = -1;
            bool mainThread = true;
            GcUserProfileData user;
            std::vector<GcAchievementData> achievements;
            std::vector<GcScoreData> scores;
            GameCenterTextureRef texture;
        };

        std::vector<Call> Calls()
        {
            // Returns a copy made under the lock, so a test can walk it while other threads still
            // add calls.
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Calls;
        }
        std::vector<std::string> Names()
        {
            std::vector<std::string> names;
            // A call with an argument reads "ScoreCallbackWrapper(1)" and one without it just
            // "TriggerUsersCallbackWrapper", which lets tests compare plain lists of strings.
            for (const Call& c : Calls())
                names.push_back(c.argument == kNoArgument ? c.method : c.method + "(" + std::to_string(c.argument) + ")");
            return names;
        }
        size_t CountOf(const std::string& method)
        {
            size_t n = 0;
            // The whole name has to match, so a call marked as unattached is not counted and shows
            // up as a wrong count.
            for (const Call& c : Calls())
                n += c.method == method;
            return n;
        }
        void Clear()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Calls.clear();
        }
        int attached = 0;

        void CallStatic(const char* method, int argument) override { Add({method, argument}); }
        void CallStaticUser(const char* method, const GcUserProfileData& data, int index) override
        {
            Call c{method};
            c.index = index;
            c.user = data;
            Add(c);
        }
        void CallStaticDescription(const char* method, const GcAchievementDescriptionData&, int index) override
        {
            Call c{method};
            c.index = index;
            Add(c);
        }
        void CallStaticTexture(const char* method, const GameCenterTextureRef& texture, int index) override
        {
            Call c{method};
            c.index = index;
            c.texture = texture;
            Add(c);
        }
        void CallStaticAchievements(const char* method, const std::vector<GcAchievementData>& array) override
        {
            Call c{method};
            c.achievements = array;
            Add(c);
        }
        void CallStaticScores(const char* method, const std::vector<GcScoreData>& array) override
        {
            Call c{method};
            c.scores = array;
            Add(c);
        }
        void InvokeSetScores(int, const std::vector<GcScoreData>& array) override
        {
            // The arrays and records are copied into the call, so tests can look at them after the
            // operation has let go of its own.
            Call c{"SetScores"};
            c.scores = array;
            Add(c);
        }
        void InvokeSetLocalScore(int, const GcScoreData&) override { Add({"SetLocalScore"}); }
        void InvokeSetMaxRange(int, uint32_t maxRange) override { Add({"SetMaxRange", int(maxRange)}); }
        // The title becomes part of the method name, so it shows up in Names().
        void InvokeSetTitle(int, const std::string& title) override { Add({"SetTitle:" + title}); }
        void AttachCurrentThread() override { m_Attached.fetch_add(1); }
        void DetachCurrentThread() override { m_Attached.fetch_sub(1); }
        void ReleaseObject(int object) override { Add({"ReleaseObject", object}); }
        int AttachedNow() const { return m_Attached.load(); }

    private:
        void Add(Call c)
        {
            // The thread is judged here, on the calling thread, for every kind of call.
            c.mainThread = std::this_thread::get_id() == m_Main;
            // A thread other than the main one must be attached before it calls scripts. The
            // counter covers all threads together, and a call made while it is zero gets a prefix
            // that breaks the name comparisons.
            if (!c.mainThread && m_Attached.load() <= 0)
                c.method = "UNATTACHED " + c.method;
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Calls.push_back(std::move(c));
        }
        // Taken when the recorder is constructed, so the recorder has to be created on the thread
        // that counts as the main one.
        std::thread::id m_Main = std::this_thread::get_id();
        std::mutex m_Mutex;
        std::vector<Call> m_Calls;
        std::atomic<int> m_Attached{0};
    };

    class GameCenterTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Both resets come before the recorder is installed, so nothing they do is recorded as
            // part of the test.
            ResetGameCenter();
            Kit::GameKit::Get().Reset();
            SetGameCenterScripting(&scripts);
        }
        void TearDown() override
        {
            ResetGameCenter();
            Kit::GameKit::Get().Reset();
            // The recorder is a member of the fixture and is destroyed after this, so the global
            // pointer must not keep it.
            SetGameCenterScripting(nullptr);
        }
        Kit::GameKitService& Service() { return Kit::GameKit::Get().Service(); }
        // The service's answers, and the answers they start, as the main run loop runs them.
        void Wait()
        {
            // Running a completion on the main queue can start further requests, such as photos
            // after a user list. The loop ends only when a pump finds nothing to run.
            do
                Kit::GameKit::Get().WaitForCompletions();
            while (Kit::PumpMainDispatchQueue() > 0);
        }
        // Runs frames until nothing is queued; answers what each frame delivered.
        std::vector<std::string> DeliverFrames(int frames)
        {
            std::vector<std::string> delivered;
            for (int i = 0; i < frames; ++i)
            {
                // Clears the calls of the frame before, and on the first frame also those made
                // directly by the operation. Check direct calls before using this.
                scripts.Clear();
                DeliverGameCenterCallback();
                std::vector<std::string> names = scripts.Names();
                // A frame that delivered nothing is written as "-", so gaps between answers can be
                // compared as well.
                delivered.push_back(names.empty() ? "-" : names[0]);
                // No frame may deliver more than one answer, however many are waiting.
                EXPECT_LE(names.size(), 1u);
            }
            return delivered;
        }
        Kit::GKPlayer Player(const std::string& id, bool withPhoto = true)
        {
            Kit::GKPlayer p;
            p.playerID = id;
            p.alias = "alias-" + id;
            if (withPhoto)
                p.photo = std::make_shared<Kit::UIImage>(Kit::UIImage{64, 64, {0x89, 'P', 'N', 'G'}});
            return p;
        }
        NerraTest::LogCapture log;
        RecordingScripting scripts;
    };
}

TEST_F(GameCenterTest, QueuedAnswersArriveOnePerFrameInOrder)
{
    QueueGameCenterCallback("ScoreCallbackWrapper", 1);
    QueueGameCenterCallback("TriggerUsersCallbackWrapper");
    QueueGameCenterCallback("ProgressCallbackWrapper", 0);
    // A null method still takes a place in the queue: the fourth frame delivers nothing and the
    // leaderboard answer comes in the fifth.
    QueueGameCenterCallback(nullptr, 5);
    QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
    EXPECT_EQ(DeliverFrames(6), (std::vector<std::string>{"ScoreCallbackWrapper(1)", "TriggerUsersCallbackWrapper",
                                                          "ProgressCallbackWrapper(0)", "-", "LeaderboardCallbackWrapper(1)", "-"}));
}

// Five operations whose completions queue their answers on other threads: one answer per frame, in order.
TEST_F(GameCenterTest, FiveAnswersFromCompletionsOverFiveFrames)
{
    Service().scoreReportError = Kit::GKError{"GKErrorDomain", 2, "offline"};
    GameCenter_ReportScore(10, "board");
    // The error is a setting of the service, not of the request, so the first report has to
    // complete before the error is removed for the second.
    Wait();
    Service().scoreReportError.reset();
    GameCenter_ReportScore(20, "board");
    Wait();
    GameCenter_ResetAllAchievements();
    Wait();
    GameCenter_LoadUsers({});
    Wait();
    GameCenter_Authenticate();
    Wait();
    // Clearing the users is the one direct call here, with the number of users as its argument.
    // The five answers are still queued.
    EXPECT_EQ(scripts.Names(), (std::vector<std::string>{"ClearUsers(0)"}));
    EXPECT_EQ(DeliverFrames(6), (std::vector<std::string>{"ScoreCallbackWrapper(0)", "ScoreCallbackWrapper(1)",
                                                          "TriggerResetAchievementCallback(1)", "TriggerUsersCallbackWrapper",
                                                          "AuthenticateCallbackWrapper(1)", "-"}));
    // The failed report is recorded by the service too, so the successful one is at index 1.
    ASSERT_EQ(Service().reportedScores.size(), 2u);
    EXPECT_EQ(Service().reportedScores[1].value, 20);
    EXPECT_EQ(Service().reportedScores[1].category, "board");
}

TEST_F(GameCenterTest, AuthenticationAnswers)
{
    // Not available: answered at once with 0.
    Service().systemVersion = "4.0";
    // There is no Wait here: on an unsupported system the answer comes from inside the call and
    // isn't queued.
    GameCenter_Authenticate();
    EXPECT_EQ(scripts.Names(), (std::vector<std::string>{"AuthenticateCallbackWrapper(0)"}));
    EXPECT_TRUE(log.ConsoleText().find("Warning, GameCenter is not supported on this device\n") != std::string::npos);
    EXPECT_EQ(GameCenter_UserName(), "");
    EXPECT_FALSE(GameCenter_Underage());

    ResetGameCenter();
    scripts.Clear();
    Service().systemVersion = "6.1";
    Service().authenticateError = Kit::GKError{"GKErrorDomain", 2, "cancelled"};
    GameCenter_Authenticate();
    Wait();
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"AuthenticateCallbackWrapper(0)"}));
    EXPECT_NE(log.ConsoleText().find("Failed to authenticate local user cancelled\n"), std::string::npos);

    // Authenticated on a system of 5.0 or later: the photo becomes the local player image; without a
    // photo set up the default image is used.
    Service().authenticateError.reset();
    Service().alias = "Ryo";
    // Only the photo fails. Authentication still answers 1, and the user gets the default image.
    Service().localPhotoError = Kit::GKError{"GKErrorDomain", 3, "no photo"};
    GameCenter_Authenticate();
    Wait();
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"AuthenticateCallbackWrapper(1)"}));
    EXPECT_NE(log.ConsoleText().find("The user probably does not have a profile photo set up\n"), std::string::npos);
    EXPECT_TRUE(GameCenter_Authenticated());
    EXPECT_EQ(GameCenter_UserName(), "Ryo");
    GameCenterTextureRef image = GameCenter_UserImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isDefault);
    EXPECT_EQ(image->width, 76);
    // Already authenticated: at once.
    scripts.Clear();
    // No request is needed any more, so the answer is again direct and not queued.
    GameCenter_Authenticate();
    EXPECT_EQ(scripts.Names(), (std::vector<std::string>{"AuthenticateCallbackWrapper(1)"}));
}

TEST_F(GameCenterTest, PlayersAndTheirPhotos)
{
    Service().players = {Player("a"), Player("b", false), Player("c")};
    // "b" has no photo and its photo request fails, which the checks below meet as index 1.
    Service().players[1].photoError = Kit::GKError{"GKErrorDomain", 3, "none"};
    GameCenter_LoadUsers({"a", "b", "c"});
    Wait();
    std::vector<RecordingScripting::Call> calls = scripts.Calls();
    ASSERT_EQ(scripts.CountOf("ClearUsers"), 1u);
    EXPECT_EQ(scripts.CountOf("SetUser"), 3u);
    EXPECT_EQ(scripts.CountOf("SetUserImage"), 3u);
    for (const auto& c : calls)
    {
        EXPECT_EQ(c.method.find("UNATTACHED"), std::string::npos) << c.method;
        if (c.method == "SetUser")
        {
            // The index is the place in the requested list: 0 is "a", 1 is "b" and 2 is "c".
            EXPECT_EQ(c.user.userID, std::string(1, char('a' + c.index)));
            // Records go out without an image, and each image follows in its own SetUserImage
            // call.
            EXPECT_EQ(c.user.image, nullptr);
        }
        if (c.method == "SetUserImage")
        {
            // A failed photo still sends an image, the default one, so no user is left without.
            EXPECT_EQ(c.texture->isDefault, c.index == 1) << c.index;
        }
    }
    // Three photo completions lead to one answer.
    EXPECT_EQ(DeliverFrames(2), (std::vector<std::string>{"TriggerUsersCallbackWrapper", "-"}));
    // Each attach was matched by a detach.
    EXPECT_EQ(scripts.AttachedNow(), 0);

    // Before 5.0: default images in the records, the answer queued at once.
    ResetGameCenter();
    scripts.Clear();
    Service().systemVersion = "4.3";
    GameCenter_LoadUsers({"a"});
    Wait();
    EXPECT_EQ(scripts.CountOf("SetUserImage"), 0u);
    ASSERT_EQ(scripts.CountOf("SetUser"), 1u);
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"TriggerUsersCallbackWrapper"}));

    // Friends need authentication.
    scripts.Clear();
    GameCenter_LoadFriends();
    // Refused directly with 0. No request is made, so there is nothing to wait for.
    EXPECT_EQ(scripts.Names(), (std::vector<std::string>{"FriendsCallbackWrapper(0)"}));
    EXPECT_NE(log.ConsoleText().find("Must authenticate first\n"), std::string::npos);
    // A failed list still answers.
    Service().authenticated = true;
    Service().playersError = Kit::GKError{"GKErrorDomain", 1, "x"};
    Service().friendIDs = {"a"};
    GameCenter_LoadFriends();
    Wait();
    // The answer carries 1 even though loading the list failed; the failure shows only in the log.
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"TriggerFriendsCallbackWrapper(1)"}));
    EXPECT_NE(log.ConsoleText().find("Error while loading user list\n"), std::string::npos);
}

// Many photo completions: every image arrives, the answer is queued once, and the counter is back at zero
// for the next load.
TEST_F(GameCenterTest, RacingPhotoCompletionsKeepTheCounterExact)
{
    std::vector<std::string> ids;
    for (int i = 0; i < 32; ++i)
    {
        ids.push_back("p" + std::to_string(i));
        Service().players.push_back(Player(ids.back()));
    }
    // The second round shows whether the first left the counter at zero. Anything else would bring
    // the answer too early, or not at all.
    for (int round = 0; round < 2; ++round)
    {
        scripts.Clear();
        GameCenter_LoadUsers(ids);
        Wait();
        EXPECT_EQ(scripts.CountOf("SetUserImage"), 32u);
        EXPECT_EQ(DeliverFrames(2), (std::vector<std::string>{"TriggerUsersCallbackWrapper", "-"})) << round;
    }
    // The same for achievement images.
    for (int i = 0; i < 24; ++i)
    {
        Kit::GKAchievementDescription d;
        d.identifier = "d" + std::to_string(i);
        // Fails the images of 0, 7, 14 and 21. The other 20 arrive, and the single answer still
        // comes.
        if (i % 7 == 0)
            d.imageError = Kit::GKError{"GKErrorDomain", 1, "x"};
        Service().descriptions.push_back(d);
    }
    for (int round = 0; round < 2; ++round)
    {
        scripts.Clear();
        GameCenter_LoadAchievementDescriptions();
        Wait();
        EXPECT_EQ(scripts.CountOf("SetAchievementDescription"), 24u);
        EXPECT_EQ(scripts.CountOf("SetAchievementDescriptionImage"), 20u);
        EXPECT_EQ(DeliverFrames(2), (std::vector<std::string>{"TriggerAchievementDescriptionCallback", "-"}));
    }
}

// The application's shut-down stops the service's worker; answers still on their way reach no script.
TEST_F(GameCenterTest, ShutDownStopsTheServiceWorkerAndDropsTheAnswersOnTheirWay)
{
    // Ten requests are started and not waited for, so the shut-down meets a busy worker.
    for (int i = 0; i < 10; ++i)
        GameCenter_ReportScore(i, "board");
    EXPECT_TRUE(Kit::GameKit::Get().IsWorkerRunning());
    ShutdownGameCenter();
    EXPECT_FALSE(Kit::GameKit::Get().IsWorkerRunning());
    // The shut-down let the worker finish: all ten requests reached the service, and only their
    // answers are dropped.
    EXPECT_EQ(Service().reportedScores.size(), 10u);
    // Completions still waiting on the main queue run now, after the shut-down, and must not queue
    // an answer.
    Kit::PumpMainDispatchQueue();
    EXPECT_EQ(DeliverFrames(2), (std::vector<std::string>{"-", "-"}));

    // A later operation starts the worker again.
    GameCenter_ReportScore(11, "board");
    Wait();
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"ScoreCallbackWrapper(1)"}));
}

TEST_F(GameCenterTest, AchievementDescriptionsEmptyAndFailed)
{
    GameCenter_LoadAchievementDescriptions();
    Wait();
    // With no descriptions there are no images to wait for, so the answer is queued straight away.
    EXPECT_EQ(scripts.Names(), (std::vector<std::string>{"ClearAchievementDescriptions(0)"}));
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"TriggerAchievementDescriptionCallback"}));
    Service().descriptionsError = Kit::GKError{"GKErrorDomain", 1, "down"};
    GameCenter_LoadAchievementDescriptions();
    Wait();
    // After a failure the clearing call is queued as well, not made directly, so it takes the
    // first frame and the answer the second.
    EXPECT_EQ(DeliverFrames(3), (std::vector<std::string>{"ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback", "-"}));
}

TEST_F(GameCenterTest, ProgressAgainstTheCache)
{
    Kit::GKAchievement sixty{"sixty", 60}, done{"done", 100};
    Service().achievements = {sixty, done};
    GameCenter_LoadAchievements();
    Wait();
    std::vector<RecordingScripting::Call> calls = scripts.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "AchievementCallbackWrapper");
    ASSERT_EQ(calls[0].achievements.size(), 2u);
    // A progress of 100 is passed to scripts as completed.
    EXPECT_EQ(calls[0].achievements[1].completed, 1);

    // Progress goes to the service only when it is above the cached value. With 60 cached, 50 and
    // 60 answer 0 and send nothing, while 70 is sent and cached. An achievement at 100 takes no
    // more, not even 150. An unknown one is sent and added to the cache. The reports column is a
    // running total.
    struct Case
    {
        const char* id;
        double progress;
        const char* answer;
        size_t reports;   // total reports after this step
        double cached;
    } cases[] = {
        {"sixty", 50, "ProgressCallbackWrapper(0)", 0, 60},
        {"sixty", 60, "ProgressCallbackWrapper(0)", 0, 60},
        {"sixty", 70, "ProgressCallbackWrapper(1)", 1, 70},
        {"done", 100, "ProgressCallbackWrapper(0)", 1, 100},
        {"done", 150, "ProgressCallbackWrapper(0)", 1, 100},
        {"fresh", 10, "ProgressCallbackWrapper(1)", 2, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.id << " " << c.progress);
        GameCenter_ReportProgress(c.id, c.progress);
        Wait();
        EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{c.answer}));
        EXPECT_EQ(Service().reported.size(), c.reports);
        EXPECT_EQ(GameCenter_CachedProgress(c.id), c.cached);
    }
    // Resetting does not clear the cache.
    GameCenter_ResetAllAchievements();
    Wait();
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"TriggerResetAchievementCallback(1)"}));
    // The 70 cached by the table above is still there after the reset.
    EXPECT_EQ(GameCenter_CachedProgress("sixty"), 70);
}

TEST_F(GameCenterTest, ProgressFillsAnEmptyCacheFirst)
{
    Service().achievements = {Kit::GKAchievement{"a", 30}};
    GameCenter_ShowDefaultAchievementBanner(true);
    // Nothing is cached yet, so the achievements are loaded first and the 20 is then compared with
    // the loaded 30. It is lower, so the answer is 0.
    GameCenter_ReportProgress("a", 20);
    Wait();
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"ProgressCallbackWrapper(0)"}));
    EXPECT_NE(log.ConsoleText().find("Adding to cache a - 30.000000\n"), std::string::npos);
    // "b" isn't in the cache, so it is reported, with the banner setting made above.
    GameCenter_ReportProgress("b", 20);
    Wait();
    ASSERT_EQ(Service().reported.size(), 1u);
    EXPECT_TRUE(Service().reported[0].showsCompletionBanner);

    // A failed population answers nothing.
    ResetGameCenter();
    Service().achievementsError = Kit::GKError{"GKErrorDomain", 1, "x"};
    GameCenter_ReportProgress("a", 50);
    Wait();
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"-"}));
    EXPECT_NE(log.ConsoleText().find("Failed to populate achievement cache\n"), std::string::npos);
}

TEST_F(GameCenterTest, ScoreLoads)
{
    // The value doesn't fit in 32 bits, which shows that it is carried whole. The fraction of the
    // date is cut off, since rounding would give 1700000001.
    Kit::GKScore s1{"board", 5000000000LL, 1700000000.9, "5,000,000,000", "p1", 1};
    Kit::GKScore s2{"board", 7, 1.5, "7", "p2", 2};
    Service().scores = {s1, s2};
    // GameCenterPlatform asks for one score from rank 1, time scope 2; the array comes at once.
    GameCenter_LoadScores("board");
    Wait();
    ASSERT_EQ(Service().loadedLeaderboards.size(), 1u);
    const Kit::GKLeaderboard& asked = Service().loadedLeaderboards[0];
    EXPECT_EQ(asked.category, "board");
    EXPECT_EQ(asked.rangeLocation, 1);
    EXPECT_EQ(asked.rangeLength, 1);
    EXPECT_EQ(asked.timeScope, 2);
    std::vector<RecordingScripting::Call> calls = scripts.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "ScoreLoaderCallbackWrapper");
    // The service returns all the scores set up for it, whatever range was asked for.
    ASSERT_EQ(calls[0].scores.size(), 2u);
    EXPECT_EQ(calls[0].scores[0].value, 5000000000LL);
    EXPECT_EQ(calls[0].scores[0].date, 1700000000);
    EXPECT_EQ(calls[0].scores[1].rank, 2);
    // The scores went to scripts directly, so no queued answer follows.
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"-"}));

    // A failed load still answers, with an array of the returned length.
    scripts.Clear();
    Service().scoresError = Kit::GKError{"GKErrorDomain", 1, "x"};
    GameCenter_LoadScores("board");
    Wait();
    calls = scripts.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "ScoreLoaderCallbackWrapper");
    EXPECT_EQ(calls[0].scores.size(), 2u);

    // Through a leaderboard object: its methods, then the queued answer.
    scripts.Clear();
    Service().scoresError.reset();
    Service().leaderboardTitle = "Best";
    Service().leaderboardMaxRange = 300;
    void* handle = nullptr;
    // Asks for 20 scores from rank 11 in player scope 1 on behalf of script object 7. The call
    // fills in the handle, which the caller has to dispose of.
    GcLeaderboard_LoadScores(7, &handle, "board", 11, 20, 1, 0);
    ASSERT_NE(handle, nullptr);
    Wait();
    EXPECT_FALSE(GcLeaderboard_Loading(handle));
    EXPECT_EQ(Service().loadedLeaderboards.back().rangeLocation, 11);
    EXPECT_EQ(Service().loadedLeaderboards.back().playerScope, 1);
    // The object's setters run directly, before the queued LeaderboardCallbackWrapper answer, so a
    // script that gets the answer finds the data in place.
    EXPECT_EQ(scripts.Names(), (std::vector<std::string>{"SetScores", "SetMaxRange(300)", "SetTitle:Best"}));
    EXPECT_NE(log.ConsoleText().find("No local player score found\n"), std::string::npos);
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"LeaderboardCallbackWrapper(1)"}));
    EXPECT_EQ(GcLeaderboard_Dispose(&handle), 0);
    EXPECT_EQ(handle, nullptr);

    scripts.Clear();
    Service().scoresError = Kit::GKError{"GKErrorDomain", 1, "x"};
    GcLeaderboard_LoadScoresWithUsers(8, &handle, "board", 1, {"p1", "p2"});
    Wait();
    // This call takes no range, and a length of 10 is used.
    EXPECT_EQ(Service().loadedLeaderboards.back().rangeLength, 10);
    EXPECT_EQ(Service().loadedLeaderboards.back().playerIDs.size(), 2u);
    // After a failure no setter is called on the object, and the queued answer carries 0.
    EXPECT_TRUE(scripts.Calls().empty());
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"LeaderboardCallbackWrapper(0)"}));
    GcLeaderboard_Dispose(&handle);
}

// The service answers on its own threads; the answers wait for the main run loop and run there whole.
TEST_F(GameCenterTest, AnswersRunOnTheMainRunLoopAndNotAfterAReset)
{
    Service().players = {Player("a")};
    GameCenter_LoadUsers({"a"});
    // Waits for the service without pumping the main queue, so the answer exists but hasn't run.
    Kit::GameKit::Get().WaitForCompletions();
    EXPECT_TRUE(scripts.Calls().empty());
    Wait();
    // The order matters to scripts: the list is sized first, then the record is set, then its
    // image.
    ASSERT_EQ(scripts.Names(), (std::vector<std::string>{"ClearUsers(1)", "SetUser", "SetUserImage"}));
    for (const RecordingScripting::Call& c : scripts.Calls())
        EXPECT_TRUE(c.mainThread) << c.method;

    // Answers of operations started before a reset are dropped.
    scripts.Clear();
    GameCenter_LoadUsers({"a"});
    Kit::GameKit::Get().WaitForCompletions();
    // The reset falls between the completion and the pump. The old answer still runs from the main
    // queue but no longer reaches scripts.
    ResetGameCenter();
    Wait();
    EXPECT_TRUE(scripts.Calls().empty());
    EXPECT_EQ(DeliverFrames(1), (std::vector<std::string>{"-"}));
}

// A script answering a queued answer by starting another operation queues the next answer itself.
TEST_F(GameCenterTest, AQueuedAnswerMayQueueAnother)
{
    class Reentrant : public RecordingScripting
    {
    public:
        void CallStatic(const char* method, int argument) override
        {
            RecordingScripting::CallStatic(method, argument);
            // Queues from inside a delivery, and only for this one method, so the second answer
            // doesn't queue a third.
            if (std::string(method) == "ProgressCallbackWrapper")
                QueueGameCenterCallback("ScoreCallbackWrapper", 1);
        }
    } reentrant;
    SetGameCenterScripting(&reentrant);
    QueueGameCenterCallback("ProgressCallbackWrapper", 0);
    DeliverGameCenterCallback();
    DeliverGameCenterCallback();
    EXPECT_EQ(reentrant.Names(), (std::vector<std::string>{"ProgressCallbackWrapper(0)", "ScoreCallbackWrapper(1)"}));
    // The local recorder is about to go out of scope, so the pointer goes back to the fixture's
    // one.
    SetGameCenterScripting(&scripts);
}

// A new load replaces the record and lets its object go; a record released before its answer answers nothing.
TEST_F(GameCenterTest, LeaderboardRecordsAreReplacedAndReleased)
{
    void* handle = nullptr;
    GcLeaderboard_LoadScores(11, &handle, "board", 1, 5, 0, 2);
    Wait();
    // Loading again through the same handle replaces the record and releases script object 11 at
    // once, before the new load has answered.
    GcLeaderboard_LoadScores(12, &handle, "board", 1, 5, 0, 2);
    EXPECT_EQ(scripts.CountOf("ReleaseObject"), 1u);
    EXPECT_EQ(scripts.Calls().back().argument, 11);
    scripts.Clear();
    // Disposed before the second load completes, so its setters have no record left to work for
    // and scripts only see object 12 released.
    GcLeaderboard_Dispose(&handle);
    Wait();
    EXPECT_EQ(scripts.Names(), (std::vector<std::string>{"ReleaseObject(12)"}));
    // Releasing the record stops the setters, not the queue: both loads still deliver their
    // LeaderboardCallbackWrapper answer.
    EXPECT_EQ(DeliverFrames(3), (std::vector<std::string>{"LeaderboardCallbackWrapper(1)", "LeaderboardCallbackWrapper(1)", "-"}));
    // The handle is already null here, and disposing of it again gives 0.
    EXPECT_EQ(GcLeaderboard_Dispose(&handle), 0);
}

TEST_F(GameCenterTest, ScreensArePresentedUntilTheUserClosesThem)
{
    Kit::UIViewController& root = Kit::UIApplication::sharedApplication().rootViewController();
    // The root controller belongs to the application and outlives each test, so its list is
    // emptied here and the dismissals are counted from a starting value.
    root.presented.clear();
    GameCenter_ShowAchievementsUI();
    GameCenter_ShowLeaderboardUI();
    GameCenter_ShowSpecificLeaderboardUI("board", 1);
    ASSERT_EQ(root.presented.size(), 3u);
    struct Expected
    {
        Kit::GKScreenController::Kind kind;
        std::string category;
        int timeScope;
    };
    // Screens opened without a category or time scope get an empty category and time scope 2.
    const Expected expected[] = {{Kit::GKScreenController::kAchievements, "", 2},
                                 {Kit::GKScreenController::kLeaderboard, "", 2},
                                 {Kit::GKScreenController::kLeaderboard, "board", 1}};
    for (size_t i = 0; i < 3; ++i)
    {
        const auto* screen = static_cast<const Kit::GKScreenController*>(root.presented[i]);
        EXPECT_EQ(screen->kind, expected[i].kind) << i;
        EXPECT_EQ(screen->category, expected[i].category) << i;
        EXPECT_EQ(screen->timeScope, expected[i].timeScope) << i;
    }
    const int dismissed = root.dismissCount;
    // finish() takes the screen off the list, which is what ends this loop, so back() is read
    // again on each pass.
    while (!root.presented.empty())
        static_cast<Kit::GKScreenController*>(root.presented.back())->finish();
    EXPECT_EQ(root.dismissCount, dismissed + 3);
}
