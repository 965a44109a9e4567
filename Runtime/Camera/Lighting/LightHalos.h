#pragma once
// What a light with its halo on needs of the level's halos. The halo manager holds the entries and installs
// the calls when one is made; until then there are no halos.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class HaloManager;

struct LightHaloCalls
{
    HaloManager* (*manager)() = nullptr;
    int (*add)(HaloManager& halos) = nullptr;
    void (*update)(HaloManager& halos, int handle, const Vector3f& position, const ColorRGBA32& color, float size,
        uint32_t layerMask) = nullptr;
    void (*remove)(HaloManager& halos, int handle) = nullptr;
};

// The table is copied.
void SetLightHaloCalls(const LightHaloCalls& calls);

// The level's halo manager (manager slot 19); null when the level has none.
HaloManager* GetHaloManager();
// A new entry's handle (0 when none could be made).
int AddHaloEntry(HaloManager& halos);
// Unknown handles change nothing.
void UpdateHaloEntry(HaloManager& halos, int handle, const Vector3f& position, const ColorRGBA32& color, float size,
    uint32_t layerMask);
void RemoveHaloEntry(HaloManager& halos, int handle);
