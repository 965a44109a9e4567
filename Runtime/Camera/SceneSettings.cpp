#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Renderers/CullingScene.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(SceneSettings, "SceneSettings")

void SceneSettings::InitializeClass()
{
    CreateIntermediateRendererPools();
    CreateCullingScene();
}

void SceneSettings::CleanupClass()
{
    // The scene's queued meshes go back to their pool before it goes.
    DestroyCullingScene();
    DestroyIntermediateRendererPools();
}
