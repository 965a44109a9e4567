#pragma once
// The engine's clocks: the frame clock, the fixed-step clock and the active clock that readers see.

#include "Runtime/BaseClasses/GameManager.h"

class TimeManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::TimeManager;

    struct TimeHolder
    {
        double currentTime;
        double lastTime;
        float deltaTime;
        float smoothDeltaTime;
        float smoothingWeight;
        float inverseDeltaTime;
    };

    // The real-time source; the player clock (Runtime/Platform/PlayerClock.h) unless replaced.
    typedef double (*RealTimeFunction)();
    static void SetRealTimeFunction(RealTimeFunction function);

    explicit TimeManager(MemoryLabel label);

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    // Once per frame.
    void Update();

    void ResetTime();
    void SetTime(double newTime);
    // The test and step of the fixed-step loop: true while another fixed step is due.
    bool StepFixedTime();
    void SetPause();
    void DidFinishLoadingLevel();
    void SetTimeScale(float scale);
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }
    // Only meaningful before CheckConsistency; the serialized value.
    void SetFixedDeltaTime(float step) { m_FixedTime.deltaTime = step; }
    void SetMaximumDeltaTime(float step) { m_MaximumTimeStep = step; }

    double GetCurTime() const { return m_ActiveTime.currentTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    double GetFixedTime() const { return m_FixedTime.currentTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimeStep; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    double GetRealtime() const { return m_Realtime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.currentTime + m_LevelLoadOffset; }
    bool IsUsingFixedTimeStep() const { return m_InFixedTimeStep; }
    double GetRealtimeSinceStartup() const;
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    static void ApplyDelta(TimeHolder& time);

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;
    int m_FrameCount;
    int m_RenderFrameCount;
    int m_CaptureFramerate;
    double m_ZeroTime;
    double m_RealZeroTime;
    double m_LevelLoadOffset;
    double m_Realtime;
    double m_UnscaledDeltaTime;
    // What the unscaled clock gained on real time while a capture rate stepped it.
    double m_RealtimeShift;
    bool m_InFixedTimeStep;
    float m_TimeScale;
    float m_MaximumTimeStep;
};

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", 0x800);
        transfer.Transfer(m_MaximumTimeStep, "Maximum Allowed Timestep", 0x800);
        transfer.Transfer(m_TimeScale, "m_TimeScale", 0x800);
    }
}

// The manager of its ManagerContext slot.
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();
// 1 / dt when dt > 0.00001, else 1.
float CalcInvDeltaTime(float dt);
