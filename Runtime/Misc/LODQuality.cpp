/*
 * Forwards LOD settings to one installed function; with none installed, values are dropped, not
 * remembered.
 */
#include "Runtime/Misc/LODQuality.h"

namespace
{
    void (*g_Apply)(float, int) = nullptr;
}

void ApplyLODQuality(float bias, int maximumLevel)
{
    if (g_Apply != nullptr)
        g_Apply(bias, maximumLevel);
}

void SetLODQualityCall(void (*apply)(float bias, int maximumLevel))
{
    g_Apply = apply;
}
