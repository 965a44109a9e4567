#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Filters/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/CombineMeshes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismal/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Nerra;
using Nerra::Material;

namespace
{
    const int kSize = 32;

    // Combined meshes drawn with back faces culled on the ES 2 (false) and ES 3 (true) devices: a triangle
    // of the wrong winding leaves the red background.
    class CombineMeshesRenderingTest : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(CreateHeadlessGLContext(context, kSize, kSize, GetParam(), error)) << error;
            if (GetParam())
            {
                ASSERT_EQ(context.majorVersion, 3);
            }
            else
            {
                ASSERT_EQ(context.majorVersion, 2);
            }
            device.reset(context.majorVersion == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
            SetGfxDevice(device.get());
            Prismal::InitializeGlobals();
            device->BeginFrame();
            files = std::make_unique<NerraTest::PersistentManagerFixture>();
            Material::InitializeClass();
            shader = NerraTest::MakeObject<Shader>();
            ASSERT_TRUE(shader->SetScriptText("Shader \"Test/CulledGreen\" { SubShader { Pass { Cull Back ZTest Always "
                                              "ZWrite Off Color (0,1,0,1) } } Fallback Off }"));
            material = Material::CreateMaterial(shader.get(), 13);
            mesh = NerraTest::MakeMesh();
            combined = NerraTest::MakeMesh();
        }
        void TearDown() override
        {
            combined.reset();
            mesh.reset();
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
            device->SetWorldMatrix(identity.GetPtr());
            device->SetViewMatrix(identity.GetPtr());
            device->SetProjectionMatrix(identity);
            const ChannelBindings* bindings = material->SetPass(0);
            EXPECT_NE(bindings, nullptr);
            if (bindings != nullptr)
                DrawMesh(*bindings, drawn, 0);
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
        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
        NerraTest::ObjectPtr<Shader> shader;
        Material* material = nullptr;
        NerraTest::ObjectPtr<Mesh> mesh;
        NerraTest::ObjectPtr<Mesh> combined;
    };
}

TEST_P(CombineMeshesRenderingTest, AMirroredInstanceStillFacesTheViewer)
{
    // Clockwise on the screen is the front.
    const Vector3f quad[] = {{-0.9f, -0.9f, 0}, {0.5f, -0.9f, 0}, {0.5f, 0.9f, 0}, {-0.9f, 0.9f, 0}};
    const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
    mesh->SetVertices(quad, 4);
    ASSERT_TRUE(mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, 0));
    const size_t front = GreenPixels(Draw(*mesh));
    ASSERT_GT(front, size_t(kSize * kSize / 2));

    CombineInstance mirrored;
    mirrored.mesh = mesh.get();
    mirrored.transform.SetScale(Vector3f(-1, 1, 1));
    CombineMeshes(&mirrored, 1, *combined, true, true);
    const std::vector<uint8_t> pixels = Draw(*combined);
    EXPECT_EQ(GreenPixels(pixels), front);
    // The mirror image: green where the source was not.
    const size_t row = size_t(kSize / 2) * kSize;
    EXPECT_GT(pixels[(row + 1) * 4], 245);                          // red: the source's side only
    EXPECT_GT(pixels[(row + size_t(kSize) - 4) * 4 + 1], 245);      // green: the mirrored side

    // The same vertices with the triangles as they were face away.
    NerraTest::ObjectPtr<Mesh> plain = NerraTest::MakeMesh();
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    combined->GetVertices(positions);
    plain->SetVertices(positions.data(), positions.size());
    ASSERT_TRUE(plain->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, 0));
    EXPECT_EQ(GreenPixels(Draw(*plain)), 0u);

    // Without matrices the vertices stay, and the reversed winding turns them away.
    CombineMeshes(&mirrored, 1, *combined, true, false);
    EXPECT_EQ(GreenPixels(Draw(*combined)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, CombineMeshesRenderingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
