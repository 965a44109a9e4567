#pragma once
// One frame of every camera as the player loop renders it, and the pixels it leaves, for the device tests
// of the render loops.

#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/RenderTexture.h"

namespace NerraTest
{
    inline void RenderCamerasFrame(Nerra::GfxDevice& device)
    {
        device.BeginFrame();
        CullingSceneFrameStart();
        PrepareRenderersForRender();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        GetCameraRegistry().RenderOffscreenCameras();
        GetCameraRegistry().RenderCameras();
        CullingSceneFrameEnd();
        RenderTexture::SetActive(nullptr);
    }

    // The pixel a world point lands on.
    inline std::vector<int> ScreenPixelOf(Camera& camera, const Vector3f& world)
    {
        const Vector3f screen = camera.WorldToScreenPoint(world);
        return { int(screen.x), int(screen.y) };
    }

    inline std::vector<uint8_t> ReadPixelAt(Nerra::GfxDevice& device, Camera& camera, const Vector3f& world)
    {
        const std::vector<int> at = ScreenPixelOf(camera, world);
        std::vector<uint8_t> rgba(4);
        device.CaptureScreenshot(at[0], at[1], 1, 1, rgba.data());
        return rgba;
    }

    // Each of red, green and blue within the tolerance of the expected value.
    inline void ExpectPixelNear(const std::vector<uint8_t>& rgba, const std::vector<int>& rgb, const char* what,
        int tolerance)
    {
        EXPECT_TRUE(std::abs(rgba[0] - rgb[0]) <= tolerance && std::abs(rgba[1] - rgb[1]) <= tolerance &&
                    std::abs(rgba[2] - rgb[2]) <= tolerance)
            << what << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]) << ", expected " << rgb[0]
            << " " << rgb[1] << " " << rgb[2];
    }
}
