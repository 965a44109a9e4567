#pragma once
// Halos: soft glowing discs around points. The Halo component (and a light with its halo on) owns an entry
// of the level's halo manager, which draws every halo the current camera sees as camera-facing fans of
// eight triangles in one draw, from the render loop at queue 3000.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/LightHalos.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class MessageData;
struct CameraCullingResults;
namespace Nerra
{
    class Material;
}

// The 32-bit colour as a halo stores it: the "ColorRGBA" record of version 2 with its one "rgba" word.
struct StoredColorRGBA32 : ColorRGBA32
{
    using ColorRGBA32::ColorRGBA32;
    StoredColorRGBA32(const ColorRGBA32& color) : ColorRGBA32(color) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        ColorRGBA32::Transfer(transfer);
    }
};

class Halo : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::Halo;

    explicit Halo(MemoryLabel label);
    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class callbacks: the transform-changed handler.
    static void InitializeClass();
    static void CleanupClass() {}

    // Sends position, colour, size and layer to the manager entry.
    void UpdateHalo();
    int GetHandle() const { return m_Handle; }

    const ColorRGBA32& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBA32& color) { m_Color = color; UpdateHalo(); }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; UpdateHalo(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Color, "m_Color", 0x800);
            transfer.Transfer(m_Size, "m_Size", 0x800);
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void OnTransformChanged(MessageData& data);

    StoredColorRGBA32 m_Color = StoredColorRGBA32(128, 128, 128, 255);
    float m_Size = 5.0f;
    int m_Handle = 0;
};

struct HaloEntry
{
    Vector3f position = Vector3f(0, 0, 0);
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
    float size = 1.0f;
    int handle = 0;
    uint32_t layerMask = 1;
};

class HaloManager : public LevelGameManager, public CustomRenderObject
{
public:
    static constexpr int kClassID = ClassID::HaloManager;
    static constexpr int kRenderQueue = 3000;
    // One chunk holds this many halos of kVerticesPerHalo vertices.
    static constexpr int kMaxHalos = 3120;
    static constexpr int kVerticesPerHalo = 21;

    explicit HaloManager(MemoryLabel label);
    ~HaloManager() override;
    int GetClassID() const override { return kClassID; }
    // Registers the manager with the camera registry as the render object of queue 3000.
    void AwakeAfterLoad(int awakeMode) override;

    // 1 for the first, else the last entry's handle + 1.
    int AddHalo();
    // Unknown handles change nothing.
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerMask);
    // Later entries move down one place.
    void RemoveHalo(int handle);
    // Every halo the current camera sees, in one draw; nothing for results with a replacement shader.
    void Render(const CameraCullingResults& results);
    void RenderForCamera(Camera& camera) override;

    const std::vector<HaloEntry>& GetEntries() const { return m_Halos; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { LevelGameManager::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    std::vector<HaloEntry> m_Halos;
    bool m_Registered = false;
};

// The material of "Hidden/Internal-Halo", made on first need; null (and tried again next time) while the
// shader is missing.
Nerra::Material* GetHaloMaterial();
