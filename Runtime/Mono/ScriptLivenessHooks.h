#pragma once
// The script host's side of unloading unused assets: the liveness walk over the managed objects of
// the script classes' statics and of each traced behaviour, and the behaviours' pre-unload step.

// Set when the runtime starts, cleared when it stops.
void InstallScriptLivenessHooks();
void RemoveScriptLivenessHooks();
