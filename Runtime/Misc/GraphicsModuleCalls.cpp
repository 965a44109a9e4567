/*
 * Holds one table of calls; setting it replaces every entry at once.
 */
#include "Runtime/Misc/GraphicsModuleCalls.h"

namespace
{
    GraphicsModuleCalls s_Calls;
}

void SetGraphicsModuleCalls(const GraphicsModuleCalls& calls)
{
    s_Calls = calls;
}

const GraphicsModuleCalls& GetGraphicsModuleCalls()
{
    return s_Calls;
}
