// The patch strips on the devices: a flat patch drawn with each edge mask's strip, additively with back faces
// culled, covers every pixel of the patch exactly once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/PatchIndexStrips.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

using Nerra::Material;

namespace
{
    // Runs one rendering test on a GLES20 and a GLES30 device, each made over a headless context.
    // SetUp builds the context, device, material resources, shader, material and patch index cache
    // in that order, and TearDown ends with the context. The test writes the patch's vertices
    // once, then for each mask swaps the indices, draws and reads the target back, using
    // brightness as a count of how often a pixel was drawn.
    constexpr int kPixels = 64;

    // Terrain (x, z) in 0..16 across the target; a quarter of full intensity per draw.
    const char* const kAdditiveShader = R"(Shader "Hidden/PatchCoverage" {
SubShader { Pass { Cull Back ZTest Always ZWrite Off Blend One One
Program "vp" {
SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = vec4(_glesVertex.x / 8.0 - 1.0, _glesVertex.z / 8.0 - 1.0, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.25, 0.25, 0.25, 0.25); }
#endif
" }
SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
void main() { gl_Position = vec4(_glesVertex.x / 8.0 - 1.0, _glesVertex.z / 8.0 - 1.0, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(0.25, 0.25, 0.25, 0.25); }
#endif
" }
} } }
Fallback Off
})";

    // The bool parameter picks the device: false makes the GLES20 one, true the GLES30 one.
    class PatchStripDeviceTest : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, kPixels, kPixels, GetParam(), error)) << error;
            if (GetParam())
            {
                ASSERT_EQ(context.majorVersion, 3);
            }
            device.reset(GetParam() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            Nerra::SetGfxDevice(device.get());
            Prismal::InitializeGlobals();
            device->BeginFrame();
            ASSERT_NO_FATAL_FAILURE(NerraTest::InitializeMaterialResources(files));
            shader = NerraTest::MakeObject<Shader>();
            ASSERT_TRUE(shader->SetScriptText(kAdditiveShader));
            material = Material::CreateMaterial(shader.get(), 13);
            CreatePatchIndexCache();
        }
        void TearDown() override
        {
            DestroyPatchIndexCache();
            // A failed assertion can end SetUp before the material is made, and gtest still runs
            // TearDown, so the pointer may be null here.
            if (material != nullptr)
                DeleteObject(material);
            shader.reset();
            NerraTest::ReleaseMaterialResources(files);
            Prismal::CleanupGlobals();
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            // The context goes last, after the device that was created on it.
            Nerra::DestroyHeadlessGLContext(context);
        }

        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDeviceGLES> device;
        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
        NerraTest::ObjectPtr<Shader> shader;
        Material* material = nullptr;
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, PatchStripDeviceTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(PatchStripDeviceTest, EveryMasksStripCoversEachPixelOfAFlatPatchOnce)
{
    // A flat 17 x 17 map, one unit between samples.
    Heightmap map(nullptr);
    // 17 samples make 16 intervals, so the patch fills the shader's 0..16 range and each unit is 4
    // pixels wide.
    map.SetResolution(17, 17, 0);
    map.GetHeights().resize_initialized(17 * 17, 0);
    map.GetPrecomputedError().resize_initialized(1, 0);
    map.GetMinMaxPatchHeights().resize_initialized(2, 0);
    Nerra::VBO* vbo = device->CreateVBO();
    ASSERT_NE(vbo, nullptr);
    PatchDrawRecord record;
    // The vertices are written once. The loop below calls only UpdatePatchIndices with the same
    // buffer and record, so the sixteen draws differ in their strips alone.
    map.UpdatePatchMesh(*vbo, record, 0, 0, 0, 15, nullptr);
    device->SetViewport(0, 0, kPixels, kPixels);
    // Four bits, one per patch edge, give the sixteen masks 0 to 15.
    for (int mask = 0; mask < 16; ++mask)
    {
        const float black[4] = { 0, 0, 0, 0 };
        // The draws add to the target, so without a clear per mask the second one would already
        // read about 128 everywhere.
        device->Clear(Nerra::kGfxClearColor, black, 1.0f, 0);
        map.UpdatePatchIndices(*vbo, record, 0, 0, 0, mask);
        ASSERT_GT(record.indexCount, 0) << mask;
        const Nerra::ChannelBindings* bindings = material->SetPass(0);
        ASSERT_NE(bindings, nullptr);
        vbo->DrawVBO(*bindings, record.firstIndexByte, record.indexCount, record.topology, record.firstVertex,
            record.vertexCount);
        std::vector<uint8_t> rgba(size_t(kPixels) * kPixels * 4);
        device->CaptureScreenshot(0, 0, kPixels, kPixels, rgba.data());
        int once = 0, other = 0;
        // One draw leaves 0.25 x 255 = 63.75, stored near 64, and 60..68 leaves room for rounding.
        // A gap, or a triangle culled for its winding, reads 0 and an overlap about 128, so both
        // land in other. Red alone is enough because the shader writes the same value to each
        // channel.
        for (size_t i = 0; i < rgba.size(); i += 4)
            (rgba[i] >= 60 && rgba[i] <= 68 ? once : other) += 1;
        EXPECT_EQ(once, kPixels * kPixels) << "mask " << mask << ": " << other << " pixels covered 0 or 2+ times";
    }
    device->DeleteVBO(vbo);
}
