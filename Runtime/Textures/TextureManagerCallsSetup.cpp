#include "Runtime/Textures/TextureManagerCallsSetup.h"

#include "Runtime/Misc/TextureManagerCalls.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    void ApplyQualityLevel(int anisotropicTextures, int textureQuality)
    {
        Texture::SetAnisotropicFiltering(anisotropicTextures);
        Texture::SetMasterTextureLimit(textureQuality, true);
    }

    void IntegrateProceduralTextures(bool force)
    {
        if (SubstanceSystem* substance = GetSubstanceSystem())
            if (!substance->IsBatchDone())
                substance->Integrate(force);
    }

    bool BeginProceduralTextureBatch()
    {
        SubstanceSystem* substance = GetSubstanceSystem();
        if (substance == nullptr)
            return false;
        substance->IncrementBatchNumber();
        return true;
    }

    void WaitForProceduralTextureBatch(LoadProgress* progress)
    {
        if (SubstanceSystem* substance = GetSubstanceSystem())
            substance->WaitForBatch(progress);
    }
}

void InstallTextureManagerCalls()
{
    TextureManagerCalls calls;
    calls.applyQualityLevel = &ApplyQualityLevel;
    calls.uploadPendingTextures = &Texture2D::UploadPendingTextures;
    calls.integrateProceduralTextures = &IntegrateProceduralTextures;
    calls.beginProceduralTextureBatch = &BeginProceduralTextureBatch;
    calls.waitForProceduralTextureBatch = &WaitForProceduralTextureBatch;
    SetTextureManagerCalls(calls);
}
