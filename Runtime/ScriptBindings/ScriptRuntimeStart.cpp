/*
 * Hands the runtime its two binding hooks, internal-call registration and live-record release, and
 * then starts it; the hooks go in first so that start-up can already use them.
 */
#include "Runtime/ScriptBindings/ScriptRuntimeStart.h"

#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

bool InitializeScriptRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder)
{
    ScriptBindingCalls calls;
    calls.registerInternalCalls = &RegisterAllInternalCalls;
    calls.releaseLiveRecords = &ReleaseLiveRecordsAtShutdown;
    SetScriptBindingCalls(calls);
    return InitializeMonoRuntime(assemblyFolders, configFolder);
}
