#pragma once
// The per-level manager of baked lighting: the lightmap list, the lightmap mode and the level's light-probe
// reference; the binding of a renderer's lightmaps and keywords; and the light-probe group component,
// which has no data of its own in the player.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"

class Texture2D;

// A reference to the level's baked light-probe data. No class of that kind exists in the player, so it
// never resolves.
struct LightProbesPPtr
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<LightProbes>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtrInstanceID(instanceID); }
};

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    // Not serialized: null after loading.
    PPtr<Texture2D> m_ThirdLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

class LightmapSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = ClassID::LightmapSettings;
    static constexpr int kMaxLightmaps = 254;

    enum
    {
        kSingleLightmaps = 0,
        kDualLightmaps = 1,
        kDirectionalLightmaps = 2,
    };

    explicit LightmapSettings(MemoryLabel label);
    ~LightmapSettings() override;
    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;

    // Adds the lightmaps of an additively loaded level, up to the limit.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);
    // The level's light-probe data: never any in the player.
    Object* GetLightProbes() const { return nullptr; }
    bool UseDualLightmapsInForward() const
    {
        return m_LightmapsMode == kDualLightmaps && m_UseDualLightmapsInForward;
    }

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }
    // The texture-id table: three ids per entry, 0 for none.
    const uint32_t* GetTextureIDs() const { return m_TextureIDs; }
    int GetTextureIDCount() const { return m_TextureIDCount; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        LevelGameManager::Transfer(transfer);
        transfer.Transfer(m_LightProbes, "m_LightProbes");
        transfer.Transfer(m_Lightmaps, "m_Lightmaps");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
            transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
            transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
            transfer.Align();
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void RebuildTextureIDs();

    uint32_t* m_TextureIDs = nullptr;
    int m_TextureIDCount = 0;
    LightProbesPPtr m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode = kDualLightmaps;
    int32_t m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
};

// The level's lightmap settings (manager slot 20); null when none is loaded.
LightmapSettings* GetLightmapSettingsPtr();
LightmapSettings& GetLightmapSettings();
// The level's light-probe data: never any in the player.
Object* GetLightProbes();

// Binds the lightmaps of entry index with its scale-offset (x, y scale, z, w offset) and sets the lightmap
// keywords; true when lightmaps were bound.
bool SetupLightmaps(const LightmapSettings& settings, int index, const float scaleOffset[4], bool setMatrix);

class LightProbeGroup : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::LightProbeGroup;
    explicit LightProbeGroup(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Behaviour::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS
};
