#pragma once
// What the culling scene reads of the level's occlusion set-up when it installs it: the precomputed data,
// the renderers its objects stand for and the portals its gates stand for. The level's scene settings
// (the manager in the scene-settings slot) implement it.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/PPtr.h"

class Renderer;
// No portal component exists in the player; the references keep their class name.
class OcclusionPortal;
template<>
inline const char* PPtr<OcclusionPortal>::GetTypeString()
{
    return "PPtr<OcclusionPortal>";
}

namespace Occlusion
{
    struct Data;
}

class OcclusionSetup
{
public:
    static constexpr int kOcclusionPortalClassID = 41;

    // The loaded occlusion data; null when the level has none or it could not be used.
    virtual const Occlusion::Data* GetOcclusionData() const = 0;
    virtual const dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() const = 0;
    virtual const dynamic_array<PPtr<OcclusionPortal>>& GetPVSPortalsArray() const = 0;

protected:
    OcclusionSetup() = default;
    OcclusionSetup(const OcclusionSetup&) = default;
    OcclusionSetup& operator=(const OcclusionSetup&) = default;
    ~OcclusionSetup() = default;
};

// The level's occlusion set-up: the manager in the scene-settings slot, null when none is loaded.
const OcclusionSetup* GetLevelOcclusionSetup();
