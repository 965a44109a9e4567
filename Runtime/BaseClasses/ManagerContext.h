#pragma once
// The process-wide table of game managers, one slot per manager class.

#include <string>

#include "Runtime/Allocator/dynamic_array.h"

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
// The network managers of slots 13 and 14, when present: their per-frame update, and the notice that the
// application quits.
void UpdateNetworkManagers();
void ShutdownNetworkManagers();
// True from the start of the process; the player never leaves play. Code that behaves otherwise outside
// play is run that way by clearing it.
bool IsWorldPlaying();
void SetIsWorldPlaying(bool playing);

// Loads the five settings managers of the player data at path; an error text when one is missing.
std::string PreloadSettingsManagers(const char* path);
// Loads every global manager of path or creates it from code, validates the context and moves the
// instance-id counters apart; an error text on failure.
std::string PlayerLoadGlobalManagers(const char* path);
// Recomputes every slot from the managers in memory; the problems found with the global slots.
std::string ValidateManagerContext();
// Refills every slot from the managers in memory, creating missing managers (after a load:
// RebuildManagerContextAfterLoad, Runtime/BaseClasses/AwakeQueue.h, awakes the loaded ones first).
void RebuildManagerContext();
void CollectLevelManagerIDs(dynamic_array<int>& instanceIDs);
void DestroyLevelManagers();
