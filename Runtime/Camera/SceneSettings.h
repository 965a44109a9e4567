#pragma once
// The per-level manager of the level's scene data: its precomputed occlusion-culling data, the
// renderers the data's objects stand for and the portals its gates stand for. Its class callbacks own
// the culling scene and the pools of the meshes queued for drawing.

#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Renderers/OcclusionSetup.h"

// The portals' class id (kOcclusionPortalClassID) is the occlusion set-up's.
class SceneSettings : public LevelGameManager, public OcclusionSetup
{
public:
    static constexpr int kClassID = ClassID::SceneSettings;

    explicit SceneSettings(MemoryLabel label);
    ~SceneSettings() override;
    int GetClassID() const override { return kClassID; }
    void Reset() override {}
    // Schedules the culling scene's occlusion rebuild; damaged data is reported here with its level.
    void AwakeAfterLoad(int awakeMode) override;

    // Class callbacks: create and destroy the culling scene and the queued-mesh pools.
    static void InitializeClass();
    static void CleanupClass();

    // The loaded occlusion data; null when the level has none or it could not be used.
    const Occlusion::Data* GetOcclusionData() const final { return m_OcclusionData; }
    const dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() const final { return m_PVSObjectsArray; }
    dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() { return m_PVSObjectsArray; }
    const dynamic_array<PPtr<OcclusionPortal>>& GetPVSPortalsArray() const final { return m_PVSPortalsArray; }
    // Replaces the occlusion data by the bytes as loading does (empty: none); false when the bytes
    // could not be used (reported).
    bool SetOcclusionBytes(const uint8_t* bytes, size_t size);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void ReadOcclusionData(const dynamic_array<uint8_t>& bytes);
    void FreeOcclusionData();
    void ReportLoadError();

    Occlusion::Data* m_OcclusionData = nullptr;
    dynamic_array<PPtr<Renderer>> m_PVSObjectsArray;
    dynamic_array<PPtr<OcclusionPortal>> m_PVSPortalsArray;
    // Why the last read's occlusion bytes did not load (static text), reported once awake.
    const char* m_LoadError = nullptr;
    std::string m_LoadErrorLevel;
};

// The level's scene settings (manager slot 17), or null when none is loaded.
inline SceneSettings* GetSceneSettings()
{
    return static_cast<SceneSettings*>(GetManagerFromContext(ManagerContext::kSceneSettings));
}
