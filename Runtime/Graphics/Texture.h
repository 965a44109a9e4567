#pragma once
// The base of every texture: its mip-map bias, whether it has mip maps, applying its settings to the
// device, and the settings shared by all textures (the master mip limit, the anisotropic filtering mode
// and limits).

#include "Runtime/BaseClasses/NamedObject.h"

class Texture : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::Texture;

    explicit Texture(MemoryLabel label) : NamedObject(label), m_MipMapBias(0.0f) {}
    int GetClassID() const override { return kClassID; }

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

private:
    float m_MipMapBias;
};

// A two-dimensional texture; its pixel data come with the texture code.
class Texture2D : public Texture
{
public:
    static constexpr int kClassID = ClassID::Texture2D;

    explicit Texture2D(MemoryLabel label) : Texture(label) {}
    int GetClassID() const override { return kClassID; }
};
