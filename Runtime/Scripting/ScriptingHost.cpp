#include "Runtime/Scripting/ScriptingHost.h"

namespace ScriptingHostDetail
{
    // Constant-initialised: a host installed by another file's static initialiser is never overwritten.
    constinit const ScriptingHost* g_Host = nullptr;
}

void SetScriptingHost(const ScriptingHost* host)
{
    ScriptingHostDetail::g_Host = host;
}
