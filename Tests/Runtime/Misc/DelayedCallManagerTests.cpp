#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/DelayedCallManager.h"
#include "Tests/Common/BehaviourTestSupport.h"

namespace
{
    struct Record
    {
        int frame;
        int pass;
        std::string tag;
    };
    std::vector<Record> s_Runs;
    std::vector<std::string> s_Cleanups;

    DelayedCallManager* s_Manager = nullptr;

    // userData is a heap string with the call's tag.
    void RecordCall(Object*, void* userData)
    {
        s_Runs.push_back({ GetTimeManager().GetFrameCount(), s_Manager->GetPassCount(),
            *static_cast<std::string*>(userData) });
    }
    void OtherCall(Object* object, void* userData) { RecordCall(object, userData); }
    void Cleanup(void* userData)
    {
        std::string* tag = static_cast<std::string*>(userData);
        s_Cleanups.push_back(*tag);
        delete tag;
    }
    bool MatchTag(void* callUserData, void* cancelUserData)
    {
        return *static_cast<std::string*>(callUserData) == static_cast<const char*>(cancelUserData);
    }

    class DelayedCallManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Runs.clear();
            s_Cleanups.clear();
            s_Manager = &loop.Calls();
            target = owned.Add(NerraTest::NewGameObject("target"));
            // Past the reset frame and the bridging frame, so real time counts from here.
            loop.Frame(0.0);
            loop.Frame(0.0);
        }
        void TearDown() override { s_Manager = nullptr; }

        void Queue(const char* tag, float delay, float repeat, int mode, Object* object = nullptr,
            DelayedCallManager::DelayedCall* call = &RecordCall)
        {
            loop.Calls().CallDelayed(call, object ? object : target, delay, new std::string(tag), repeat, &Cleanup,
                mode);
        }
        // Frames are clamped to a third of a second: advance in steps.
        void Advance(double seconds)
        {
            for (; seconds > 0.0; seconds -= 0.25)
                loop.Frame(seconds < 0.25 ? seconds : 0.25);
        }
        int Runs(const std::string& tag) const
        {
            int count = 0;
            for (const Record& r : s_Runs)
                count += r.tag == tag ? 1 : 0;
            return count;
        }

        NerraTest::DrivenFrameLoop loop;
        NerraTest::OwnedGameObjects owned;
        Nerra::GameObject* target = nullptr;
    };
}

TEST_F(DelayedCallManagerTest, ADelayOfZeroFromUpdateRunsAfterAllUpdatesOfTheSameFrame)
{
    NerraTest::TestBehaviour* first = NerraTest::AddTestBehaviour(*target);
    NerraTest::TestBehaviour* second = NerraTest::AddTestBehaviour(*target);
    loop.Frame(0.02);
    int updatesBeforeCall = -1;
    first->onUpdate = [&](NerraTest::TestBehaviour&) {
        first->onUpdate = nullptr;
        loop.Calls().CallDelayed(
            [](Object*, void* data) { *static_cast<int*>(data) = int(NerraTest::BehaviourCalls().size()); }, target,
            0.0f, &updatesBeforeCall, 0.0f, nullptr, 3);
    };
    NerraTest::BehaviourCalls().clear();
    const int frame = loop.Time().GetFrameCount() + 1;
    loop.Frame(0.02);
    EXPECT_EQ(updatesBeforeCall, 2);  // both Update calls, then the call
    EXPECT_EQ(loop.Time().GetFrameCount(), frame);
    EXPECT_EQ(second->CountCalls("Update"), 1);
}

TEST_F(DelayedCallManagerTest, PassMasksAndTheFrameGateSelectWhatRuns)
{
    struct Case
    {
        int mode;
        const char* tag;
        int expectedRunsInFirstFrame;
    };
    // A due call with delay -10, queued between frames, over one frame: mask 4 once, mask 1 per fixed
    // step, mask 2 twice, mask 32 once; with bit 8 nothing before the next frame.
    const Case cases[] = {
        { 4, "early", 1 }, { 1, "fixed", 1 }, { 2, "update", 1 }, { 32, "end", 1 }, { 16, "level", 0 },
        { 8 + 2, "next-frame", 1 }, { 7, "start", 1 },
    };
    for (const Case& c : cases)
        Queue(c.tag, -10.0f, 0.0f, c.mode);
    loop.Frame(0.02);
    for (const Case& c : cases)
        EXPECT_EQ(Runs(c.tag), c.expectedRunsInFirstFrame) << c.tag;
    // The next-frame call was queued during frame 2 and ran in frame 3, not earlier.
    for (const Record& r : s_Runs)
    {
        if (r.tag == "next-frame")
        {
            EXPECT_EQ(r.frame, 3);
        }
    }
    EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 1u);
    loop.Calls().Update(16);
    EXPECT_EQ(Runs("level"), 1);
    EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 0u);
    EXPECT_EQ(s_Cleanups.size(), 7u);
}

TEST_F(DelayedCallManagerTest, ANextFrameCallQueuedInAFrameWaitsForTheFollowingOne)
{
    target->GetTransformPtr();  // keep the fixture's object
    NerraTest::TestBehaviour* b = NerraTest::AddTestBehaviour(*target);
    loop.Frame(0.02);
    int frameQueued = -1;
    b->onUpdate = [&](NerraTest::TestBehaviour&) {
        b->onUpdate = nullptr;
        frameQueued = loop.Time().GetFrameCount();
        Queue("coroutine", 0.0f, 0.0f, 10);
    };
    loop.Frame(0.02);
    EXPECT_EQ(Runs("coroutine"), 0);
    loop.Frame(0.02);
    ASSERT_EQ(Runs("coroutine"), 1);
    EXPECT_EQ(s_Runs[0].frame, frameQueued + 1);
}

TEST_F(DelayedCallManagerTest, EqualTimesRunInQueueOrderAndCallsQueuedInAPassWait)
{
    Queue("a", -1.0f, 0.0f, 2);
    Queue("b", -1.0f, 0.0f, 2);
    loop.Calls().CallDelayed(
        [](Object* object, void* data) {
            RecordCall(object, data);
            // Due at once, but created during this pass.
            s_Manager->CallDelayed(&RecordCall, object, -5.0f, new std::string("inner"), 0.0f, &Cleanup, 2);
        },
        target, -1.0f, new std::string("c"), 0.0f, &Cleanup, 2);
    loop.Calls().Update(2);
    ASSERT_EQ(s_Runs.size(), 3u);
    EXPECT_EQ(s_Runs[0].tag, "a");
    EXPECT_EQ(s_Runs[1].tag, "b");
    EXPECT_EQ(s_Runs[2].tag, "c");
    loop.Calls().Update(2);
    ASSERT_EQ(s_Runs.size(), 4u);
    EXPECT_EQ(s_Runs[3].tag, "inner");
}

TEST_F(DelayedCallManagerTest, RepeatsCatchUpUnlessHeldToTheNextFrame)
{
    Queue("repeat", 0.1f, 0.1f, 3);
    Queue("per-frame", 0.1f, 0.1f, 3 + 8);
    loop.Frame(0.05);
    EXPECT_EQ(Runs("repeat"), 0);
    loop.Frame(0.35);  // now 0.4 s after queueing: due at 0.1, 0.2, 0.3 and 0.4 minus float rounding
    const int caughtUp = Runs("repeat");
    EXPECT_GE(caughtUp, 3);
    EXPECT_LE(caughtUp, 4);
    EXPECT_EQ(Runs("per-frame"), 1);
    loop.Frame(0.001);
    EXPECT_EQ(Runs("per-frame"), 2);
    EXPECT_TRUE(s_Cleanups.empty());
    loop.Calls().CancelCallDelayed(target, &RecordCall, nullptr, nullptr);
    EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 0u);
    EXPECT_EQ(s_Cleanups.size(), 2u);
}

TEST_F(DelayedCallManagerTest, ThreeRepeatsWhenThreeIntervalsHavePassed)
{
    Queue("repeat", 0.1f, 0.1f, 3);
    loop.Calls().Update(3);
    loop.Frame(0.35);
    // The frame is clamped to a third of a second: due at 0.1, 0.2 and 0.3.
    EXPECT_EQ(Runs("repeat"), 3);
}

TEST_F(DelayedCallManagerTest, ARepeatThatCannotMoveItsTimeRunsOncePerPass)
{
    struct Case
    {
        const char* tag;
        double gameTime;
        float rate;
    };
    // 0.00002 is lost in rounding at 600 s; a negative rate without the next-frame bit goes backwards.
    for (const Case& c : { Case{ "rounded away", 600.0, 0.00002f }, Case{ "negative", 10.0, -1.0f } })
    {
        s_Runs.clear();
        loop.Time().SetTime(c.gameTime);
        Queue(c.tag, 0.0f, c.rate, 3);
        loop.Calls().Update(2);
        EXPECT_EQ(Runs(c.tag), 1) << c.tag;
        // Not due again at the same time.
        loop.Calls().Update(2);
        EXPECT_EQ(Runs(c.tag), 1) << c.tag;
        loop.Time().SetTime(c.gameTime + 0.02);
        loop.Calls().Update(2);
        EXPECT_EQ(Runs(c.tag), 2) << c.tag;
        EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 1u) << c.tag;
        loop.Calls().CancelCallDelayed(target, &RecordCall, nullptr, nullptr);
    }
}

TEST_F(DelayedCallManagerTest, AGoneObjectRunsOnlyTheCleanup)
{
    Nerra::GameObject* doomed = NerraTest::NewGameObject("doomed");
    Queue("doomed", 0.5f, 0.0f, 3, doomed);
    NerraTest::DeleteHierarchy(doomed);
    Advance(1.0);
    EXPECT_TRUE(s_Runs.empty());
    EXPECT_EQ(s_Cleanups, std::vector<std::string>{ "doomed" });
}

TEST_F(DelayedCallManagerTest, CancellingMatchesObjectCallbackAndTheMatchFunction)
{
    Nerra::GameObject* other = owned.Add(NerraTest::NewGameObject("other"));
    Queue("keep", 1.0f, 0.0f, 3);
    Queue("drop", 1.0f, 0.0f, 3);
    Queue("drop", 1.0f, 0.0f, 3, other);
    Queue("other-callback", 1.0f, 0.0f, 3, nullptr, &OtherCall);
    loop.Calls().CancelCallDelayed(target, &RecordCall, &MatchTag, const_cast<char*>("drop"));
    EXPECT_EQ(s_Cleanups, std::vector<std::string>{ "drop" });
    EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 3u);

    loop.Calls().CancelCallDelayedEither(target, &OtherCall, &RecordCall);
    EXPECT_EQ(s_Cleanups.size(), 3u);
    EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 1u);
    Advance(2.0);
    EXPECT_EQ(Runs("drop"), 1);  // the other object's call
}

TEST_F(DelayedCallManagerTest, ACallbackMayCancelTheNextEntry)
{
    Queue("second", -1.0f, 0.0f, 2, nullptr, &OtherCall);
    loop.Calls().CallDelayed(
        [](Object* object, void* data) {
            RecordCall(object, data);
            s_Manager->CancelCallDelayed(object, &OtherCall, nullptr, nullptr);
        },
        target, -2.0f, new std::string("first"), 0.0f, &Cleanup, 2);
    loop.Calls().Update(2);
    EXPECT_EQ(Runs("first"), 1);
    EXPECT_EQ(Runs("second"), 0);
    EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 0u);
}

TEST_F(DelayedCallManagerTest, DestroyingTheManagerRunsCleanupsNotCallbacks)
{
    DelayedCallManager* manager = static_cast<DelayedCallManager*>(
        Object::Produce(ClassID::DelayedCallManager, 0, kMemManager, kCreateObjectDefault));
    manager->CallDelayed(&RecordCall, target, -1.0f, new std::string("x"), 0.0f, &Cleanup, 2);
    manager->CallDelayed(&RecordCall, target, 5.0f, new std::string("y"), 1.0f, &Cleanup, 2);
    manager->CallDelayed(&RecordCall, target, 5.0f, nullptr, 1.0f, &Cleanup, 2);
    DeleteObject(manager);
    EXPECT_TRUE(s_Runs.empty());
    EXPECT_EQ(s_Cleanups, (std::vector<std::string>{ "x", "y" }));
}

TEST_F(DelayedCallManagerTest, EntriesComeFromTheSharedPool)
{
    const size_t poolsBefore = GetStaticMemoryPoolCount();
    Queue("a", 1.0f, 0.0f, 3);
    Queue("b", 1.0f, 0.0f, 3);
    EXPECT_LE(GetStaticMemoryPoolCount(), poolsBefore + 1);
    EXPECT_GE(GetStaticMemoryPoolCount(), 1u);
}
