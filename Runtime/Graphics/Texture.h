#pragma once
// The base of every texture: its mip-map bias, whether it has mip maps, applying its settings to the
// device, and the settings shared by all textures (the master mip limit, the anisotropic filtering mode
// and limits).

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Prismal
{
    class TexEnv;
}

class Texture : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::Texture;

    explicit Texture(MemoryLabel label) : NamedObject(label), m_MipMapBias(0.0f) {}
    // Detaches every texture environment that still shows the texture.
    ~Texture() override;
    int GetClassID() const override { return kClassID; }

    // The texture dimension code the device is given.
    virtual int GetDimension() const { return Nerra::kTexDimNone; }
    Nerra::TextureID GetTextureID() const { return m_TexID; }
    // The size of the texture as allocated on the device.
    virtual int GetGLWidth() const { return 0; }
    virtual int GetGLHeight() const { return 0; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }

    // The texture environments that show the texture; each holds its index in this list.
    void AddTexEnvUser(Prismal::TexEnv* env);
    // Moves the last user into the index and clears the removed environment's link.
    void RemoveTexEnvUser(Prismal::TexEnv* env, int index);
    const dynamic_array<Prismal::TexEnv*>& GetTexEnvUsers() const { return m_TexEnvs; }
    // Clears the link of every user and empties the list.
    void DetachTexEnvUsers();

    float GetMipMapBias() const { return m_MipMapBias; }
    void SetMipMapBias(float bias) { m_MipMapBias = bias; }
    virtual bool HasMipMap() const { return false; }
    // Applies filtering, wrap mode and bias to the device texture; nothing without one.
    virtual void ApplySettings() {}

    // Mip levels every texture skips; textures are reloaded when it changes and reload is set.
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    // The global anisotropic filtering mode: 0 off, 1 per texture, 2 forced on.
    static void SetAnisoLimit(int mode);
    static int GetAnisoLimit();
    // How many times a changed limit reloaded the textures.
    static int GetTextureReloadCount();
    // The global anisotropic filtering limits (min, max); "gUserMinAniso < 1" or "gUserMaxAniso > 16"
    // are reported for values out of range.
    static void SetGlobalAnisoLimits(int minimum, int maximum);
    static void GetGlobalAnisoLimits(int& minimum, int& maximum);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { NamedObject::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS

protected:
    Nerra::TextureID m_TexID;
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;

private:
    float m_MipMapBias;
    dynamic_array<Prismal::TexEnv*> m_TexEnvs;
};

// A two-dimensional texture; its pixel data come with the texture code.
class Texture2D : public Texture
{
public:
    static constexpr int kClassID = ClassID::Texture2D;

    explicit Texture2D(MemoryLabel label) : Texture(label) {}
    int GetClassID() const override { return kClassID; }
    int GetDimension() const override { return Nerra::kTexDim2D; }
};
