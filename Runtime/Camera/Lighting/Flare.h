#pragma once
// Lens flares: the Flare asset (textured elements cut from an atlas), the LensFlare component that puts one
// on a game object, and the flare manager that keeps every live flare with a visibility fade per camera,
// tests the flares against the screen and the ray-cast module, and draws the visible ones after a camera's
// scene. Lights with a flare asset own an entry too; a camera draws flares when it has an enabled FlareLayer.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/BitField.h"

class MessageData;
class Object;
class Texture;
namespace Nerra
{
    class ChannelBindings;
    class Material;
}

// One quad of a flare, placed along the line from the source through the screen centre.
struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f;   // 0 at the source, 1 at the screen centre
    float m_Size = 0.5f;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ImageIndex, "m_ImageIndex", 0x800);
        transfer.Transfer(m_Position, "m_Position", 0x800);
        transfer.Transfer(m_Size, "m_Size", 0x800);
        transfer.Transfer(m_Color, "m_Color", 0x800);
        transfer.Transfer(m_UseLightColor, "m_UseLightColor");
        transfer.Transfer(m_Rotate, "m_Rotate");
        transfer.Transfer(m_Zoom, "m_Zoom");
        transfer.Transfer(m_Fade, "m_Fade");
    }
};

class Flare : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::Flare;

    explicit Flare(MemoryLabel label);
    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;

    // Draws the elements for a source at the view-space position (camera at the origin looking down -z)
    // with the pass whose vertex channels are given; nothing when no dynamic-buffer chunk can be had.
    void Draw(const Vector3f& viewPosition, float brightness, const ColorRGBAf& lightColor,
        const Nerra::ChannelBindings& channels);

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    const std::vector<FlareElement>& GetElements() const { return m_Elements; }
    void SetElements(const std::vector<FlareElement>& elements) { m_Elements = elements; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool fog) { m_UseFog = fog; }
    const Vector2f& GetHalfTexelSize() const { return m_HalfTexelSize; }

    // The atlas cell (u0, u1, t0, t1) of an image index, t measured from the top of the texture, inset by
    // the half texel (hx, hy).
    static void GetAtlasCell(int layout, uint32_t imageIndex, float hx, float hy, float cell[4]);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_FlareTexture, "m_FlareTexture", 0x800);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_TextureLayout, "m_TextureLayout", 0x800);
            transfer.Transfer(m_Elements, "m_Elements", 0x800);
            transfer.Transfer(m_UseFog, "m_UseFog");
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    std::vector<FlareElement> m_Elements;
    bool m_UseFog = true;
    Vector2f m_HalfTexelSize = Vector2f(-1.0f, -1.0f);
};

// Puts a flare on its game object: at its position, or along its forward axis when directional.
class LensFlare : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::LensFlare;

    explicit LensFlare(MemoryLabel label);
    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class callbacks: the transform-changed handler; the clean-up frees the flare manager.
    static void InitializeClass();
    static void CleanupClass();

    // Sends the component's settings to its manager entry.
    void UpdateFlare();
    int GetHandle() const { return m_Handle; }

    Flare* GetFlare() const { return m_Flare; }
    void SetFlare(Flare* flare) { m_Flare = flare; Changed(); }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; Changed(); }
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float brightness) { m_Brightness = brightness; Changed(); }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetFadeSpeed(float speed) { m_FadeSpeed = speed; Changed(); }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers.m_Bits = layers; Changed(); }
    bool GetDirectional() const { return m_Directional; }
    void SetDirectional(bool directional) { m_Directional = directional; Changed(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_Flare, "m_Flare", 0x800);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Color, "m_Color", 0x800);
            transfer.Transfer(m_Brightness, "m_Brightness");
            transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
            transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
            transfer.Transfer(m_Directional, "m_Directional");
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void OnTransformChanged(MessageData& data);
    void Changed()
    {
        if (m_Handle != -1)
            UpdateFlare();
    }

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    BitField m_IgnoreLayers;
    bool m_Directional = false;
    int m_Handle = -1;
};

struct FlareEntry
{
    ColorRGBAf color;
    Vector3f position = Vector3f(0, 0, 0);   // a direction for a directional entry
    PPtr<Flare> flare;
    uint32_t layerMask = ~0u;
    uint32_t ignoreLayers = ~0u;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = true;
};

class FlareManager
{
public:
    // A freed entry is reused (every camera's fade for it back to 0) before the list grows.
    int AddFlare();
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
        const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreLayers);
    // The entry keeps its slot.
    void RemoveFlare(int handle);
    // A fade of 0 for every entry.
    void AddCamera(const Object& camera);
    void RemoveCamera(const Object& camera);
    // The current camera's fades by the screen and occlusion tests.
    void Update();
    // Update, then the visible flares of the current camera with its projection and an identity view.
    void RenderFlares();

    int GetEntryCount() const { return int(m_Flares.size()); }
    const FlareEntry& GetEntry(int handle) const { return m_Flares[size_t(handle)]; }
    bool HasCamera(const Object& camera) const;
    // The camera's fade for the entry; 0 for an unknown camera or handle.
    float GetFade(const Object& camera, int handle) const;
    Nerra::Material* GetMaterial() const;

private:
    friend FlareManager& GetFlareManager();
    friend void CleanupFlareManager();
    std::vector<FlareEntry> m_Flares;
    std::map<int, std::vector<float>> m_CameraFades;   // by camera instance id
    int m_Material = 0;
};

// The manager, made on first use together with its material of "Hidden/Internal-Flare".
FlareManager& GetFlareManager();
// The manager when made, else null.
FlareManager* GetFlareManagerPtr();
// Frees the manager and its material (the engine's clean-up).
void CleanupFlareManager();
// The camera's render step: its flares, when its game object has an enabled FlareLayer.
void RenderCameraFlares(const Nerra::Component& camera);
