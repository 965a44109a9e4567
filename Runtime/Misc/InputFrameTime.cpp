/*
 * Gives input code the frame's delta time, or 0 without a TimeManager.
 */
#include "Runtime/Input/InputFrameTime.h"

#include "Runtime/Misc/TimeManager.h"

float GetInputFrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetDeltaTime() : 0.0f;
}
