/*
 * Forwards questions about the camera being rendered to the functions registered through
 * SetRenderLoopCameraCalls; where a function is null, the answer is null, 0 or a
 * default-constructed rectangle.
 */
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"

namespace
{
    RenderLoopCameraCalls g_Calls;
}

void SetRenderLoopCameraCalls(const RenderLoopCameraCalls& calls)
{
    g_Calls = calls;
}

RenderLoopCamera* GetCurrentRenderLoopCamera()
{
    return g_Calls.current != nullptr ? g_Calls.current() : nullptr;
}

int GetCurrentRenderCameraInstanceID()
{
    return g_Calls.currentInstanceID != nullptr ? g_Calls.currentInstanceID() : 0;
}

RectInt GetCurrentRenderPixelRect()
{
    return g_Calls.currentPixelRect != nullptr ? g_Calls.currentPixelRect() : RectInt();
}

Rectf GetCurrentRenderWindowRect()
{
    return g_Calls.windowRect != nullptr ? g_Calls.windowRect() : Rectf();
}
