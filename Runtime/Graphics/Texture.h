#pragma once
// The base of every texture: its mip-map bias, whether it has mip maps, applying its settings to the
// device, and the global anisotropic filtering limits.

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
