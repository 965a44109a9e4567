#pragma once
// The callback lists that engine modules hook into the engine's global events.

#include "Runtime/BaseClasses/CallbackArray.h"

struct GlobalCallbacks
{
    CallbackArray initializedEngineGraphics;
    CallbackArray didLoadLevel;
    CallbackArray didUnloadLevel;

    // Drops the animation binding tables of script classes; no engine event invokes it yet.
    CallbackArray purgeScriptTables;
};

GlobalCallbacks& GetGlobalCallbacks();
