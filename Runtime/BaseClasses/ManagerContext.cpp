#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/Object.h"

namespace
{
    // Zero-initialised before any code runs.
    ManagerContext s_ManagerContext;
    bool s_IsWorldPlaying = true;

    const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
        "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
        "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
        "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface", "NavMeshLayers",
        "Physics2DSettings", "SceneSettings", "RenderSettings", "HaloManager", "LightmapSettings",
        "NavMeshSettings",
    };
}

ManagerContext& GetManagerContext()
{
    return s_ManagerContext;
}

void InitializeManagerContextClassIDs()
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        s_ManagerContext.classIDs[slot] = -1;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        s_ManagerContext.classIDs[slot] = Object::FindClassIDByName(kSlotClassNames[slot]);
}

const char* GetManagerContextSlotClassName(int slot)
{
    return kSlotClassNames[slot];
}

GameManager* GetManagerFromContext(int slot)
{
    return s_ManagerContext.managers[slot];
}

void SetManagerInContext(int slot, GameManager* manager)
{
    s_ManagerContext.managers[slot] = manager;
}

bool IsWorldPlaying()
{
    return s_IsWorldPlaying;
}
