/*
 * Connects the texture manager to the procedural system through function pointers, so the manager
 * needs no direct link to it. Each batch function looks the system up when called and copes with
 * there being none.
 */
#include "Runtime/Textures/Procedural/ProceduralTextureManagerCalls.h"

#include "Runtime/Misc/TextureManagerCalls.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/TextureUsers.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

namespace
{
    void IntegrateProceduralTextures(bool force)
    {
        // A batch that is already done is skipped, even when force is set.
        if (SubstanceSystem* substance = GetSubstanceSystem())
            if (!substance->IsBatchDone())
                substance->Integrate(force);
    }

    bool BeginProceduralTextureBatch()
    {
        SubstanceSystem* substance = GetSubstanceSystem();
        // False tells the caller that no batch was started.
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

void InstallProceduralTextureManagerCalls()
{
    // The current table is read first and written back whole, so entries set by others are kept.
    TextureManagerCalls calls = GetTextureManagerCalls();
    calls.integrateProceduralTextures = &IntegrateProceduralTextures;
    calls.beginProceduralTextureBatch = &BeginProceduralTextureBatch;
    calls.waitForProceduralTextureBatch = &WaitForProceduralTextureBatch;
    SetTextureManagerCalls(calls);
    ProceduralMaterialCalls materials;
    materials.initializeClass = &ProceduralMaterial::InitializeClass;
    materials.reload = &ReloadProceduralMaterials;
    SetProceduralMaterialCalls(materials);
}
