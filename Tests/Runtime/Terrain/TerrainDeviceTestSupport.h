/*
 * Brings up a GL context, a GLES device and the settings managers in StartDevice, and takes them
 * down again in StopDevice. A derived fixture calls the two from its own SetUp and TearDown and
 * destroys its objects in between, while the device can still release their buffers. The camera
 * registry and the shader keywords are global, so StopDevice resets them for the next test.
 */
#pragma once
// The device half of the terrain drawing tests: a headless ES 2 (parameter false) or ES 3 (true) context
// and device in a frame, the material resources, and scoped render, quality and time settings, with the
// camera registry over the frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Camera/CameraFrameTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

namespace NerraTest
{
    class TerrainDeviceTest : public ::testing::TestWithParam<bool>
    {
    protected:
        using ScopedRenderSettings = ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;
        using ScopedTimeManager = ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager>;

        // A failed assertion leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE. The device is made global before the Prismal globals and the
        // material resources are set up.
        void StartDevice(int size)
        {
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, size, size, GetParam(), error)) << error;
            device.reset(GetParam() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            Nerra::SetGfxDevice(device.get());
            Prismal::InitializeGlobals();
            device->BeginFrame();
            ASSERT_NO_FATAL_FAILURE(InitializeMaterialResources(files));
            settings = std::make_unique<ScopedRenderSettings>();
            quality = std::make_unique<ScopedQualitySettings>();
            (*quality)->Reset();
            time = std::make_unique<ScopedTimeManager>();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, float(size), float(size)));
            GetCameraRegistry().SetCurrentCamera(nullptr);
        }
        // After the test's objects went, while the device is there.
        void StopDevice()
        {
            time.reset();
            settings.reset();
            quality.reset();
            ReleaseMaterialResources(files);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            g_ShaderKeywords.Clear();
            Prismal::CleanupGlobals();
            // The global pointer is cleared before the device it refers to is destroyed. The
            // context goes last, because the device's GL objects live in it.
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            Nerra::DestroyHeadlessGLContext(context);
        }

        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDeviceGLES> device;
        std::unique_ptr<PersistentManagerFixture> files;
        std::unique_ptr<ScopedRenderSettings> settings;
        std::unique_ptr<ScopedQualitySettings> quality;
        std::unique_ptr<ScopedTimeManager> time;
    };
}
