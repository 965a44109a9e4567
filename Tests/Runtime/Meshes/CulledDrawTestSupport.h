/*
 * Builds a context, device, object storage, shader and material for each test, draws one mesh at a
 * time and reads the pixels back for counting. Each step of the set-up rests on earlier ones, and
 * the tear-down removes the material and shader first and the context last. A derived fixture that
 * overrides these steps has to call the base set-up before its own and the base tear-down after
 * it. A fatal failure returns only from the base set-up, so the derived one must check for it
 * before going on.
 */
#pragma once
// A headless device drawing meshes flat green with back faces culled over a red background, on the
// ES 2 (parameter false) and ES 3 (true) devices: a triangle of the wrong winding leaves the red.

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Filters/Batching/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace NerraTest
{
    using namespace Nerra;

    class CulledDrawTest : public ::testing::TestWithParam<bool>
    {
    protected:
        static constexpr int kSize = 32;

        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(CreateHeadlessGLContext(context, kSize, kSize, GetParam(), error)) << error;
            ASSERT_EQ(context.majorVersion, GetParam() ? 3 : 2);
            device.reset(context.majorVersion == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
            // The global gets a plain pointer while the fixture keeps ownership, so TearDown
            // clears the global before it destroys the device.
            SetGfxDevice(device.get());
            Prismal::InitializeGlobals();
            device->BeginFrame();
            files = std::make_unique<PersistentManagerFixture>();
            Material::InitializeClass();
            shader = MakeObject<Shader>();
            ASSERT_TRUE(shader->SetScriptText("Shader \"Test/CulledGreen\" { SubShader { Pass { Cull Back ZTest Always "
                                              "ZWrite Off Color (0,1,0,1) } } Fallback Off }"));
            material = Material::CreateMaterial(shader.get(), 13);
        }
        void TearDown() override
        {
            // GoogleTest runs TearDown even when SetUp failed, so the material may never have been
            // created.
            if (material != nullptr)
                DeleteObject(material);
            shader.reset();
            files.reset();
            Material::CleanupClass();
            GetGraphicsCaps() = GraphicsCaps();
            Prismal::CleanupGlobals();
            SetGfxDevice(nullptr);
            device.reset();
            DestroyHeadlessGLContext(context);
        }

        // Clears to red, draws the mesh's submesh 0 and answers every pixel.
        std::vector<uint8_t> Draw(Mesh& drawn)
        {
            const float red[4] = {1, 0, 0, 1};
            device->SetViewport(0, 0, kSize, kSize);
            device->Clear(kGfxClearColor, red, 1.0f, 0);
            Matrix4x4f identity;
            identity.SetIdentity();
            // With identity matrices the vertex positions are clip coordinates: x and y from -1 to
            // 1 fill the viewport.
            device->SetWorldMatrix(identity.GetPtr());
            device->SetViewMatrix(identity.GetPtr());
            device->SetProjectionMatrix(identity);
            const ChannelBindings* bindings = material->SetPass(0);
            // An ASSERT needs a function that returns void, so the null case is reported here and
            // then skipped by hand.
            EXPECT_NE(bindings, nullptr);
            if (bindings != nullptr)
                DrawMesh(*bindings, drawn, 0);
            // Four bytes per pixel: column x of row y starts at (y * 32 + x) * 4.
            std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
            device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
            return pixels;
        }

        static size_t GreenPixels(const std::vector<uint8_t>& pixels)
        {
            size_t green = 0;
            for (size_t i = 0; i < pixels.size(); i += 4)
                if (pixels[i] < 10 && pixels[i + 1] > 245)
                    ++green;
            return green;
        }

        HeadlessGLContext context;
        std::unique_ptr<GfxDeviceGLES> device;
        std::unique_ptr<PersistentManagerFixture> files;
        ObjectPtr<Shader> shader;
        Material* material = nullptr;
    };
}
