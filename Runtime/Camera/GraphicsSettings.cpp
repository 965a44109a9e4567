#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Shaders/Shader.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(GraphicsSettings, "GraphicsSettings")

void GraphicsSettings::InitializeClass()
{
    CreateCameraRegistry();
}

void GraphicsSettings::CleanupClass()
{
    DestroyCameraRegistry();
}
