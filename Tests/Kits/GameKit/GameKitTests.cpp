#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Kits/GameKit/GameKit.h"

namespace
{
    int ThreadCount()
    {
        int count = 0;
        if (DIR* tasks = opendir("/proc/self/task"))
        {
            while (dirent* entry = readdir(tasks))
                count += entry->d_name[0] != '.';
            closedir(tasks);
        }
        return count;
    }

    // The thread count once it settles at the expected value (a joined thread's task entry can outlive the
    // join briefly), or what it is after two seconds.
    int ThreadCountSettledAt(int expected)
    {
        int count = ThreadCount();
        for (int i = 0; i < 200 && count != expected; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            count = ThreadCount();
        }
        return count;
    }

    class GameKitTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            kit.Shutdown();
            kit.Reset();
        }
        void TearDown() override
        {
            kit.Shutdown();
            kit.Reset();
        }
        Kit::GameKit& kit = Kit::GameKit::Get();
    };
}

TEST_F(GameKitTest, ManyOperationsShareOneWorkerAndCompleteInOrderOffTheCallersThread)
{
    const int before = ThreadCount();
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> onCaller{0};
    for (int i = 0; i < 200; ++i)
    {
        Kit::GKScore score;
        score.value = i;
        kit.reportScore(score, [&, i](Kit::MaybeError) {
            onCaller += std::this_thread::get_id() == caller;
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(i);
        });
    }
    EXPECT_LE(ThreadCount(), before + 1);
    kit.WaitForCompletions();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(onCaller.load(), 0);
    EXPECT_TRUE(kit.IsWorkerRunning());
    EXPECT_EQ(kit.Service().reportedScores.size(), 200u);
}

TEST_F(GameKitTest, ShutDownRunsWhatWasStartedJoinsTheWorkerAndALaterOperationStartsItAgain)
{
    const int before = ThreadCount();
    std::atomic<int> done{0};
    for (int i = 0; i < 20; ++i)
        kit.resetAchievements([&](Kit::MaybeError) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++done;
        });
    kit.Shutdown();
    EXPECT_EQ(done.load(), 20);
    EXPECT_FALSE(kit.IsWorkerRunning());
    EXPECT_EQ(ThreadCountSettledAt(before), before);
    kit.Shutdown();

    kit.authenticate([&](Kit::MaybeError error) { done += error ? 100 : 1; });
    kit.WaitForCompletions();
    EXPECT_EQ(done.load(), 21);
    EXPECT_TRUE(kit.IsWorkerRunning());
}

// The loading flag is set by the caller and cleared by the completion on the worker, before it answers.
TEST_F(GameKitTest, ALeaderboardLoadsUntilItsCompletionRuns)
{
    auto board = std::make_shared<Kit::GKLeaderboard>();
    std::atomic<bool> loadingInCompletion{true};
    std::mutex gate;
    gate.lock();
    kit.resetAchievements([&](Kit::MaybeError) { std::lock_guard<std::mutex> wait(gate); });
    kit.loadScores(board, [&](std::vector<Kit::GKScore>, Kit::MaybeError) { loadingInCompletion = bool(board->isLoading); });
    EXPECT_TRUE(board->isLoading);
    const Kit::GKLeaderboard copy = *board;
    EXPECT_TRUE(copy.isLoading);
    gate.unlock();
    kit.WaitForCompletions();
    EXPECT_FALSE(board->isLoading);
    EXPECT_FALSE(loadingInCompletion.load());
    ASSERT_EQ(kit.Service().loadedLeaderboards.size(), 1u);
    EXPECT_FALSE(kit.Service().loadedLeaderboards[0].isLoading);
}
