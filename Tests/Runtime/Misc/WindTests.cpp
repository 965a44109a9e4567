/*
 * Checks that the wind sum called without a time uses the time since level load, by comparing it
 * with the overload that takes a time. That time comes from the TimeManager set in the manager
 * context, which a fake clock drives here.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/Wind.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    double s_Now = 0.0;
    double FakeClock() { return s_Now; }

    class PulsingSource : public WindSource
    {
    public:
        Vector3f GetWorldPosition() const override { return Vector3f(0, 0, 0); }
        Vector3f GetWorldForward() const override { return Vector3f(1, 0, 0); }
    };
}

TEST(Wind, TheSumReadsTheTimeSinceTheLevelWasLoaded)
{
    NerraTest::EnsureObjectModel();
    s_Now = 100.0;
    TimeManager::SetRealTimeFunction(&FakeClock);
    TimeManager* time = NerraTest::NewObject<TimeManager>(kMemManager);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    PulsingSource source;
    source.GetValues().m_Strength = 2.0f;
    source.GetValues().m_PulseAmplitude = 0.9f;
    source.GetValues().m_PulseRate = 0.7f;
    WindSourceList list;
    list.PushBack(source.GetListNode());
    const AABB box(Vector3f(3, 0, 1), Vector3f(1, 1, 1));

    // Time has to build up before the load; otherwise the time since load and the current time
    // could not be told apart.
    for (double frame : { 0.5, 1.25, 3.0 })
    {
        s_Now += frame;
        time->Update();
    }
    time->DidFinishLoadingLevel();
    s_Now += 2.0;
    time->Update();
    s_Now += 0.75;
    time->Update();
    const float sinceLoad = float(time->GetTimeSinceLevelLoad());
    EXPECT_GT(sinceLoad, 0.0f);
    EXPECT_LT(sinceLoad, float(time->GetCurTime()));
    EXPECT_EQ(ComputeWindForceSum(list, box), ComputeWindForceSum(list, box, sinceLoad));
    // Shows that the pulse makes the sum vary with time, without which the equality above would
    // prove nothing.
    EXPECT_NE(ComputeWindForceSum(list, box), ComputeWindForceSum(list, box, float(time->GetCurTime())));

    // The source is unlinked and the context cleared before either object goes away.
    WindSourceList::Remove(source.GetListNode());
    SetManagerInContext(ManagerContext::kTimeManager, nullptr);
    DeleteObject(time);
    TimeManager::SetRealTimeFunction(nullptr);
}
