/*
 * Keeps one private copy of the call table, empty until set.
 */
#include "Runtime/Misc/EngineModuleCalls.h"

namespace
{
    EngineModuleCalls s_Calls;
}

void SetEngineModuleCalls(const EngineModuleCalls& calls)
{
    s_Calls = calls;
}

const EngineModuleCalls& GetEngineModuleCalls()
{
    return s_Calls;
}
