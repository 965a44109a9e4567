#pragma once
// The frame time the input axes move by. Link-time function: the time manager's library defines it
// (Runtime/Misc/InputFrameTime.cpp), as input sits below the game managers.

// The delta time of the frame being processed; 0 without a time manager.
float GetInputFrameDeltaTime();
