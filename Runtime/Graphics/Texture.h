#pragma once
// The base of every texture; for now the settings shared by all textures: the master mip limit and the
// anisotropic filtering mode.

#include "Runtime/BaseClasses/NamedObject.h"

class Texture : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::Texture;

    explicit Texture(MemoryLabel label) : NamedObject(label) {}
    int GetClassID() const override { return kClassID; }

    // Mip levels every texture skips; textures are reloaded when it changes and reload is set.
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    // The global anisotropic filtering mode: 0 off, 1 per texture, 2 forced on.
    static void SetAnisoLimit(int mode);
    static int GetAnisoLimit();
    // How many times a changed limit reloaded the textures.
    static int GetTextureReloadCount();
};

// A two-dimensional texture; its pixel data come with the texture code.
class Texture2D : public Texture
{
public:
    static constexpr int kClassID = ClassID::Texture2D;

    explicit Texture2D(MemoryLabel label) : Texture(label) {}
    int GetClassID() const override { return kClassID; }
};
