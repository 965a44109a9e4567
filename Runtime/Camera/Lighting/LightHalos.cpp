/*
 * Forwards halo requests through a table of function pointers that starts out empty. Until
 * SetLightHaloCalls fills it, or where a single pointer is null, lookups give null, adds give 0,
 * and updates and removals do nothing.
 */
#include "Runtime/Camera/Lighting/LightHalos.h"

namespace
{
    LightHaloCalls g_Calls;
}

void SetLightHaloCalls(const LightHaloCalls& calls)
{
    g_Calls = calls;
}

HaloManager* GetHaloManager()
{
    return g_Calls.manager != nullptr ? g_Calls.manager() : nullptr;
}

int AddHaloEntry(HaloManager& halos)
{
    return g_Calls.add != nullptr ? g_Calls.add(halos) : 0;
}

void UpdateHaloEntry(HaloManager& halos, int handle, const Vector3f& position, const ColorRGBA32& color, float size,
    uint32_t layerMask)
{
    if (g_Calls.update != nullptr)
        g_Calls.update(halos, handle, position, color, size, layerMask);
}

void RemoveHaloEntry(HaloManager& halos, int handle)
{
    if (g_Calls.remove != nullptr)
        g_Calls.remove(halos, handle);
}
