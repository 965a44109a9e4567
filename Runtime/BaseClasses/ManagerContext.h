#pragma once
// The process-wide table of game managers, one slot per manager class.

class GameManager;

struct ManagerContext
{
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager,
        kTagManager,
        kAudioManager,
        kScriptMapper,
        kMonoManager,
        kGraphicsSettings,
        kTimeManager,
        kDelayedCallManager,
        kPhysicsManager,
        kBuildSettings,
        kQualitySettings,
        kResourceManager,
        kNetworkManager,
        kMasterServerInterface,
        kNavMeshLayers,
        kPhysics2DSettings,
        kSceneSettings,
        kRenderSettings,
        kHaloManager,
        kLightmapSettings,
        kNavMeshSettings,
        kManagerCount
    };
    // Slots up to this one hold global managers, the rest level managers.
    static constexpr int kLastGlobalManagerSlot = kPhysics2DSettings;

    GameManager* managers[kManagerCount];
    int classIDs[kManagerCount];
};

ManagerContext& GetManagerContext();
// Resolves each slot's class name to its class id (-1 when the class is not registered).
void InitializeManagerContextClassIDs();
// The class name that belongs in a slot.
const char* GetManagerContextSlotClassName(int slot);
GameManager* GetManagerFromContext(int slot);
void SetManagerInContext(int slot, GameManager* manager);
// True from the start of the process; nothing clears it.
bool IsWorldPlaying();
