#pragma once
// Starting the script runtime with the engine's bindings: what the player, the tools and the test hosts call.

#include <string>
#include <vector>

// Registers every internal call of the managed engine API (the binding files' tables).
void RegisterAllInternalCalls();

// Installs the bindings into the runtime (their internal calls, the release of live records at its stop),
// then starts it as InitializeMonoRuntime does; false when it did not start.
bool InitializeScriptRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder);
