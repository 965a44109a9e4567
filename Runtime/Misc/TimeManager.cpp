/*
 * Turns a real-time source into the clocks the engine reads. Update moves the dynamic clock once a
 * frame; StepFixedTime moves the fixed clock in equal steps until it would overtake the dynamic
 * one. Both copy the clock they moved into the active one, which most getters read. SetTime ties
 * the dynamic clock to real time through m_ZeroTime, so the next elapsed time counts from there.
 * Resets, pauses and level loads set flags that keep the gap out of the next frames.
 */
#include "Runtime/Misc/TimeManager.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Platform/PlayerClock.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    TimeManager::RealTimeFunction s_RealTime = &Nerra::GetPlayerClockSeconds;

    const float kMinimumDeltaTime = 0.00001f;
    const float kSmoothingFactor = 0.2f;
    const float kBridgeStep = 0.02f;
}

void TimeManager::SetRealTimeFunction(RealTimeFunction function)
{
    s_RealTime = function ? function : &Nerra::GetPlayerClockSeconds;
}

float CalcInvDeltaTime(float dt)
{
    return dt > kMinimumDeltaTime ? 1.0f / dt : 1.0f;
}

TimeManager::TimeManager(MemoryLabel label)
    : GlobalGameManager(label)
    , m_FixedTime()
    , m_DynamicTime()
    , m_ActiveTime()
    , m_FirstFrameAfterReset(false)
    , m_FirstFrameAfterPause(false)
    , m_FirstFixedFrameAfterReset(false)
    , m_FrameCount(0)
    , m_RenderFrameCount(0)
    , m_CaptureFramerate(0)
    , m_ZeroTime(0)
    , m_RealZeroTime(0)
    , m_LevelLoadOffset(0)
    , m_Realtime(0)
    , m_UnscaledDeltaTime(0)
    , m_RealtimeShift(0)
    , m_InFixedTimeStep(false)
    , m_TimeScale(1.0f)
    , m_MaximumTimeStep(1.0f / 3.0f)
{
    m_FixedTime.deltaTime = 0.02f;
    ResetTime();
}

void TimeManager::ResetTime()
{
    m_DynamicTime.currentTime = 0;
    m_DynamicTime.lastTime = 0;
    m_DynamicTime.deltaTime = 0.02f;
    m_DynamicTime.inverseDeltaTime = 50.0f;
    m_DynamicTime.smoothDeltaTime = 0;
    m_DynamicTime.smoothingWeight = 0;

    m_FixedTime.currentTime = 0;
    m_FixedTime.lastTime = 0;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    m_ZeroTime = m_RealZeroTime = s_RealTime();
    m_CaptureFramerate = 0;
    m_LevelLoadOffset = 0;
    m_Realtime = 0;
    m_UnscaledDeltaTime = 0;
    m_RealtimeShift = 0;
}

void TimeManager::ApplyDelta(TimeHolder& time)
{
    time.inverseDeltaTime = CalcInvDeltaTime(time.deltaTime);
    // The weight climbs from 0 towards 1, so the first deltas count for more: from 0 it becomes
    // 0.2 and the share 1, taking the delta whole; then 0.36 and about 0.56; in the long run the
    // share settles at 0.2.
    time.smoothingWeight = time.smoothingWeight * (1.0f - kSmoothingFactor) + kSmoothingFactor;
    const float share = kSmoothingFactor / time.smoothingWeight;
    time.smoothDeltaTime = time.deltaTime * share + (1.0f - share) * time.smoothDeltaTime;
}

void TimeManager::SetTime(double newTime)
{
    m_DynamicTime.lastTime = m_DynamicTime.currentTime;
    m_DynamicTime.currentTime = newTime;
    m_DynamicTime.deltaTime = float(newTime - m_DynamicTime.lastTime);
    ApplyDelta(m_DynamicTime);
    m_ActiveTime = m_DynamicTime;
    // From here real time minus m_ZeroTime equals the new time, so real time a frame did not use
    // is dropped, not caught up later.
    m_ZeroTime = s_RealTime() - m_DynamicTime.currentTime;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    if (m_CaptureFramerate >= 1)
    {
        // The unscaled clock steps by the frame too, whatever the time scale, and goes on from there once
        // the rate is cleared.
        const double step = 1.0f / float(m_CaptureFramerate);
        // What the unscaled clock would show by real time; the shift takes up the difference. At
        // 2.0, with 2.5 measured and a rate of 25, the clock goes to 2.04 and the shift falls by
        // 0.46.
        const double measured = s_RealTime() - m_RealZeroTime + m_RealtimeShift;
        m_UnscaledDeltaTime = step;
        m_Realtime += step;
        m_RealtimeShift += m_Realtime - measured;
        SetTime(m_DynamicTime.currentTime + float(step) * m_TimeScale);
        return;
    }
    // This frame leaves the clocks alone; as a reset sets both flags, the next one takes the
    // bridge step below.
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        SetTime(m_DynamicTime.currentTime + kBridgeStep * m_TimeScale);
        // With no weight, the next delta replaces the average instead of blending with the made-up
        // step.
        m_DynamicTime.smoothingWeight = 0;
        m_ActiveTime.smoothingWeight = 0;
        return;
    }

    const double now = s_RealTime();
    const double realtime = now - m_RealZeroTime + m_RealtimeShift;
    m_UnscaledDeltaTime = realtime - m_Realtime;
    m_Realtime = realtime;

    // Real time since the last tie, before scaling. A stall of 2 seconds with a limit of 1/3 and a
    // scale of 1 moves the clock by 1/3.
    const double elapsed = (now - m_ZeroTime) - m_DynamicTime.currentTime;
    if (elapsed > double(m_MaximumTimeStep))
        SetTime(m_DynamicTime.currentTime + m_MaximumTimeStep * m_TimeScale);
    else if (elapsed < double(kMinimumDeltaTime))
        SetTime(m_DynamicTime.currentTime + m_TimeScale * kMinimumDeltaTime);
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        // Not through SetTime: that reads the source again and would lose the time since now was
        // taken.
        m_DynamicTime.lastTime = m_DynamicTime.currentTime;
        m_DynamicTime.currentTime = now - m_ZeroTime;
        m_DynamicTime.deltaTime = float(elapsed);
        ApplyDelta(m_DynamicTime);
        m_ActiveTime = m_DynamicTime;
    }
    else
        SetTime(m_DynamicTime.currentTime + float(elapsed) * m_TimeScale);
}

bool TimeManager::StepFixedTime()
{
    // With a step of 0.02 and the dynamic clock at 0.05, calls step to 0.02 and 0.04, then return
    // false as 0.06 is past it. The first step after a reset runs at time 0 without moving.
    const double next = m_FixedTime.currentTime + m_FixedTime.deltaTime;
    if (next > m_DynamicTime.currentTime && !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedTimeStep = false;
        return false;
    }
    m_FixedTime.lastTime = m_FixedTime.currentTime;
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.currentTime = next;
    m_ActiveTime = m_FixedTime;
    m_InFixedTimeStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::SetPause()
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    // At 12.5 the offset is -12.5, so the time since the level load starts again from 0.
    m_LevelLoadOffset = -m_DynamicTime.currentTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale >= 0.0f && scale <= 100.0f)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return s_RealTime() - m_RealZeroTime;
}

void TimeManager::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // Negated so that a NaN also ends up at the minimum.
    if (!(m_FixedTime.deltaTime >= 0.0001f))
        m_FixedTime.deltaTime = 0.0001f;
    if (m_FixedTime.deltaTime > 10.0f)
        m_FixedTime.deltaTime = 10.0f;
    // A frame must be able to cover one fixed step: a step of 0.5 raises a limit of 1/3 to 0.5.
    if (m_MaximumTimeStep < m_FixedTime.deltaTime)
        m_MaximumTimeStep = m_FixedTime.deltaTime;
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager));
}

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(TimeManager, "TimeManager")
