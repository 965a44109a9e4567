#pragma once
// The callback lists that engine modules hook into the engine's global events.

#include "Runtime/BaseClasses/CallbackArray.h"

struct GlobalCallbacks
{
    CallbackArray initializedEngineGraphics;
    CallbackArray didLoadLevel;
    CallbackArray didUnloadLevel;
};

GlobalCallbacks& GetGlobalCallbacks();
