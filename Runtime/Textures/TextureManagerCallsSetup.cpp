/*
 * Reads the current table of texture calls, replaces two entries and writes it back, so the other
 * entries keep their values; a quality level sets anisotropic filtering and then the master
 * texture limit.
 */
#include "Runtime/Textures/TextureManagerCallsSetup.h"

#include "Runtime/Misc/TextureManagerCalls.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    void ApplyQualityLevel(int anisotropicTextures, int textureQuality)
    {
        Texture::SetAnisotropicFiltering(anisotropicTextures);
        Texture::SetMasterTextureLimit(textureQuality, true);
    }
}

void InstallTextureManagerCalls()
{
    TextureManagerCalls calls = GetTextureManagerCalls();
    calls.applyQualityLevel = &ApplyQualityLevel;
    calls.uploadPendingTextures = &Texture2D::UploadPendingTextures;
    SetTextureManagerCalls(calls);
}
