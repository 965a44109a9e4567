#pragma once
// The life cycle the device fixtures share: a 16x16 headless context (ES 3 when asked), the device made on it
// as the player makes it and installed as the current one, and the program binary cache (and the driver's
// own shader cache) in a folder of the test's own.

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Files/File.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace NerraTest
{
    template <class Device>
    class HeadlessDeviceTest : public ::testing::Test
    {
    protected:
        // Call from SetUp (a failed assertion there skips the test).
        void OpenContextAndDevice(bool es3)
        {
            OpenContext(es3);
            if (!HasFatalFailure())
                CreateDevice(es3);
        }
        void OpenContext(bool es3)
        {
            CreateDirectory(home.Join("cache"));
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, 16, 16, es3, error)) << error;
            if (es3)
            {
                ASSERT_EQ(context.majorVersion, 3);
            }
        }
        // A new device on the same context (the capability record is filled again), in its frame.
        void CreateDevice(bool es3)
        {
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            LogCapture quiet;
            InstallDevice(static_cast<Device*>(es3 ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20()));
        }
        // Makes the device the current one and starts its frame.
        void InstallDevice(Device* made)
        {
            device.reset(made);
            Nerra::SetGfxDevice(device.get());
            device->BeginFrame();
        }
        // Call from TearDown, after the fixture's own objects are released through the device.
        void CloseDeviceAndContext()
        {
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            Nerra::DestroyHeadlessGLContext(context);
            Nerra::GetGraphicsCaps() = Nerra::GraphicsCaps();
        }

        TemporaryFolder home;
        ScopedEnvironment cacheHome{"XDG_CACHE_HOME", home.Join("cache")};
        Nerra::HeadlessGLContext context;
        std::unique_ptr<Device> device;
    };

    // Names the instances of fixtures run on the ES 2 (false) and ES 3 (true) devices.
    inline std::string DeviceName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; }
}
