// The cameras' answers to the drawing code below them.

#include "Runtime/Graphics/CameraQueries.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/Camera/RenderSettings.h"

namespace Nerra
{
    // On false the rectangle is left untouched, so the caller must test the result before reading
    // it.
    bool GetCurrentCameraScreenRect(bool zeroOrigin, Rectf& rect)
    {
        const Camera* camera = GetCurrentCamera();
        if (camera == nullptr)
            return false;
        rect = camera->GetScreenViewportRect(zeroOrigin);
        return true;
    }

    bool GetCurrentCameraHDR()
    {
        const Camera* camera = GetCurrentCamera();
        // Having no current camera counts as not using HDR.
        return camera != nullptr && camera->GetHDR();
    }

    bool GetCurrentCameraProjection(Matrix4x4f& projection)
    {
        const Camera* camera = GetCurrentCamera();
        if (camera == nullptr)
            return false;
        projection = camera->GetProjectionMatrix();
        return true;
    }

    // Needs only the registry, not a current camera, so it also answers between renders.
    bool GetCameraWindowRect(Rectf& rect)
    {
        const CameraRegistry* registry = GetCameraRegistryPtr();
        if (registry == nullptr)
            return false;
        rect = registry->GetWindowRect();
        return true;
    }

    // Without a registry the rectangle is dropped, not kept for later. With one, the registry also
    // resets the aspect of onscreen cameras that derive it.
    void SetCameraWindowRect(const Rectf& rect)
    {
        if (CameraRegistry* registry = GetCameraRegistryPtr())
            registry->SetWindowRect(rect);
    }

    RectInt CameraRectToPixels(const Rectf& rect) { return RectfToRectInt(rect); }

    float GetLightAttenuation(float x) { return LightAttenuationCurve(x); }

    // The leading colons select the global function instead of one in this namespace.
    bool GetRenderSoftVegetation() { return ::GetSoftVegetation(); }
}
