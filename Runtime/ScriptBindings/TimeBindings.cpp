// NerraEngine.Time: the clocks of the time manager, as scripts read them.

#include "Runtime/Misc/TimeManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // The active clock: the fixed clock while a fixed step runs, the frame clock otherwise.
    float Time_get_time()
    {
        return float(GetTimeManager().GetCurTime());
    }

    float Time_get_deltaTime()
    {
        return GetTimeManager().GetDeltaTime();
    }

    // Real time, taken when the frame began.
    float Time_get_unscaledTime()
    {
        return float(GetTimeManager().GetRealtime());
    }

    float Time_get_unscaledDeltaTime()
    {
        return float(GetTimeManager().GetUnscaledDeltaTime());
    }

    float Time_get_fixedDeltaTime()
    {
        return GetTimeManager().GetFixedDeltaTime();
    }

    float Time_get_smoothDeltaTime()
    {
        return GetTimeManager().GetSmoothDeltaTime();
    }

    float Time_get_timeScale()
    {
        return GetTimeManager().GetTimeScale();
    }

    // Values outside 0..100 are logged and the old scale stays.
    void Time_set_timeScale(float scale)
    {
        GetTimeManager().SetTimeScale(scale);
    }

    int Time_get_frameCount()
    {
        return GetTimeManager().GetFrameCount();
    }

    // Real time now, not at the start of the frame.
    float Time_get_realtimeSinceStartup()
    {
        return float(GetTimeManager().GetRealtimeSinceStartup());
    }

    void Time_set_captureFramerate(int rate)
    {
        GetTimeManager().SetCaptureFramerate(rate);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Time::get_time", Time_get_time),
        NERRA_INTERNAL_CALL("NerraEngine.Time::get_deltaTime", Time_get_deltaTime),
        NERRA_INTERNAL_CALL("NerraEngine.Time::get_unscaledTime", Time_get_unscaledTime),
        NERRA_INTERNAL_CALL("NerraEngine.Time::get_unscaledDeltaTime", Time_get_unscaledDeltaTime),
        NERRA_INTERNAL_CALL("NerraEngine.Time::get_fixedDeltaTime", Time_get_fixedDeltaTime),
        NERRA_INTERNAL_CALL("NerraEngine.Time::get_smoothDeltaTime", Time_get_smoothDeltaTime),
        NERRA_INTERNAL_CALL("NerraEngine.Time::get_timeScale", Time_get_timeScale),
        NERRA_INTERNAL_CALL("NerraEngine.Time::set_timeScale", Time_set_timeScale),
        NERRA_INTERNAL_CALL("NerraEngine.Time::get_frameCount", Time_get_frameCount),
        NERRA_INTERNAL_CALL("NerraEngine.Time::get_realtimeSinceStartup", Time_get_realtimeSinceStartup),
        NERRA_INTERNAL_CALL("NerraEngine.Time::set_captureFramerate", Time_set_captureFramerate),
    };
}

NERRA_INTERNAL_CALL_TABLE(kTimeBindings, kCalls);
