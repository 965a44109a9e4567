/*
 * Checks how UserAuthorizationManager answers requests: modes already granted finish at once,
 * others wait for ReplyToUserAuthorizationRequest. A Waiter travels as user data through the
 * coroutine callback, where Completed and CleanedUp record what was run. The caller holds its own
 * reference to each returned operation and has to release it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    struct Waiter
    {
        std::vector<Object*> completions;
        int cleanups = 0;
    };
    void Completed(Object* object, void* userData) { static_cast<Waiter*>(userData)->completions.push_back(object); }
    void CleanedUp(void* userData) { ++static_cast<Waiter*>(userData)->cleanups; }

    class UserAuthorizationTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureObjectModel(); }
    };
}

TEST_F(UserAuthorizationTest, CameraAndMicrophoneAreGrantedFromTheStart)
{
    UserAuthorizationManager manager;
    // Modes combine as bits: 3 asks for 1 and 2 together.
    for (int mode : { 1, 2, 3 })
        EXPECT_TRUE(manager.HasUserAuthorization(mode));
    EXPECT_FALSE(manager.HasUserAuthorization(4));
    AsyncOperation* operation = manager.RequestUserAuthorization(3);
    EXPECT_TRUE(operation->IsDone());
    // The operation is done although its progress is 0, so progress does not tell whether it has
    // finished.
    EXPECT_EQ(operation->GetProgress(), 0.0f);
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0);
    // Nothing is pending, so the manager keeps no reference and the caller's is the only one.
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
}

TEST_F(UserAuthorizationTest, AnUngrantedModeIsPendingUntilTheReplyWhichRunsTheWaiter)
{
    for (bool granted : { true, false })
    {
        SCOPED_TRACE(granted);
        UserAuthorizationManager manager;
        // The callback is registered by instance ID, so a live object is needed for the ID to
        // resolve to.
        Object* behaviour = Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
        AsyncOperation* operation = manager.RequestUserAuthorization(4);
        EXPECT_FALSE(operation->IsDone());
        EXPECT_EQ(operation->GetRefCount(), 2); // the caller's and the manager's
        EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 4);
        Waiter waiter;
        operation->SetCoroutineCallback(&Completed, behaviour->GetInstanceID(), &waiter, &CleanedUp);

        manager.ReplyToUserAuthorizationRequest(granted, true);
        // A refusal completes the operation too. Done means that an answer came;
        // HasUserAuthorization tells which.
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(manager.HasUserAuthorization(4), granted);
        EXPECT_TRUE(manager.HasUserAuthorization(3));
        EXPECT_EQ(waiter.completions, std::vector<Object*>{ behaviour });
        EXPECT_EQ(waiter.cleanups, 1);
        EXPECT_FALSE(operation->HasCoroutineCallback());
        EXPECT_EQ(operation->GetRefCount(), 1);
        operation->Release();
        DeleteObject(behaviour);
    }
}

TEST_F(UserAuthorizationTest, ASecondRequestWhilePendingIsRefusedAndLeavesTheFirst)
{
    NerraTest::LogCapture log;
    UserAuthorizationManager manager;
    AsyncOperation* first = manager.RequestUserAuthorization(8);
    // The refused request still returns an operation, already finished, which has to be released
    // like the first.
    AsyncOperation* second = manager.RequestUserAuthorization(16);
    EXPECT_TRUE(log.HasError("A RequestUserAuthorization is already pending."));
    EXPECT_TRUE(second->IsDone());
    EXPECT_FALSE(first->IsDone());
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 8);
    second->Release();

    // The reply applies to the pending mode 8 alone; 16 was never recorded.
    manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_TRUE(manager.HasUserAuthorization(8));
    EXPECT_FALSE(manager.HasUserAuthorization(16));
    first->Release();
}

TEST_F(UserAuthorizationTest, AWaiterWhoseObjectIsGoneOnlyCleansUp)
{
    UserAuthorizationManager manager;
    AsyncOperation* operation = manager.RequestUserAuthorization(4);
    Waiter waiter;
    // No object is found for this ID, so the callback is skipped, but the cleanup still runs once
    // for the user data.
    operation->SetCoroutineCallback(&Completed, -123456, &waiter, &CleanedUp);
    manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_TRUE(waiter.completions.empty());
    EXPECT_EQ(waiter.cleanups, 1);

    // Cancelling runs the cleanup but not the callback.
    Waiter cancelled;
    operation->SetCoroutineCallback(&Completed, 0, &cancelled, &CleanedUp);
    operation->CancelCoroutineCallback();
    // The first call removed the callback, so the second finds nothing and the cleanup count stays
    // at 1.
    operation->CancelCoroutineCallback();
    EXPECT_TRUE(cancelled.completions.empty());
    EXPECT_EQ(cancelled.cleanups, 1);
    operation->Release();
}
