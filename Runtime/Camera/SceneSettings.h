#pragma once
// The per-level manager of the level's scene data. Its class callbacks own the culling scene and the
// pools of the meshes queued for drawing.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

class SceneSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = ClassID::SceneSettings;
    explicit SceneSettings(MemoryLabel label) : LevelGameManager(label) {}
    int GetClassID() const override { return kClassID; }
    void Reset() override {}

    // Class callbacks: create and destroy the culling scene and the queued-mesh pools.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { LevelGameManager::Transfer(transfer); }
    NERRA_DECLARE_OBJECT_TRANSFERS
};
