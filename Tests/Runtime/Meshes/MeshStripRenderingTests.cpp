#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Filters/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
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

    // Strips and triangle lists drawn with back faces culled on the ES 2 (false) and ES 3 (true) devices:
    // a triangle of the wrong winding leaves the red background.
    class MeshStripRenderingTest : public ::testing::TestWithParam<bool>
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
        }
        void TearDown() override
        {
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

        // Positions of a (columns + 1) x (rows + 1) lattice over the target.
        void SetLattice(int columns, int rows)
        {
            std::vector<Vector3f> positions;
            for (int y = 0; y <= rows; ++y)
                for (int x = 0; x <= columns; ++x)
                    positions.emplace_back(-0.9f + 1.8f * float(x) / float(columns),
                                           -0.9f + 1.8f * float(y) / float(rows), 0.0f);
            mesh->SetVertices(positions.data(), positions.size());
        }

        // Clears to red, draws submesh 0 and answers every pixel.
        std::vector<uint8_t> Draw()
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
                DrawMesh(*bindings, *mesh, 0);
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

        // The pixels of the triangle list, and none with the windings turned.
        void ExpectListDrawsAsTheStrip(const std::vector<uint32_t>& triangles, const std::vector<uint8_t>& stripPixels)
        {
            ASSERT_TRUE(mesh->SetIndices(triangles.data(), triangles.size(), 0, kMeshTopologyTriangles, 4));
            const std::vector<uint8_t> listPixels = Draw();
            EXPECT_EQ(listPixels, stripPixels);
            std::vector<uint32_t> turned = triangles;
            for (size_t i = 0; i + 2 < turned.size(); i += 3)
                std::swap(turned[i + 1], turned[i + 2]);
            ASSERT_TRUE(mesh->SetIndices(turned.data(), turned.size(), 0, kMeshTopologyTriangles, 4));
            EXPECT_EQ(GreenPixels(Draw()), 0u);
        }

        HeadlessGLContext context;
        std::unique_ptr<GfxDeviceGLES> device;
        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
        NerraTest::ObjectPtr<Shader> shader;
        Material* material = nullptr;
        NerraTest::ObjectPtr<Mesh> mesh;
    };
}

TEST_P(MeshStripRenderingTest, AStripSubMeshAndItsTrianglesDrawTheSamePixels)
{
    // A band of four quads as one strip, then a degenerate joint to a second band above it; clockwise on
    // the screen is the front.
    SetLattice(4, 2);
    const std::vector<uint32_t> strip = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9, 9, 5, 5, 10, 6, 11, 7, 12};
    ASSERT_TRUE(mesh->SetIndices(strip.data(), strip.size(), 0, kMeshTopologyTriangleStrip, 4));
    const std::vector<uint8_t> stripPixels = Draw();
    EXPECT_GT(GreenPixels(stripPixels), size_t(kSize * kSize / 4));
    EXPECT_LT(GreenPixels(stripPixels), size_t(kSize * kSize));

    dynamic_array<uint32_t> triangles;
    ASSERT_TRUE(mesh->GetTriangles(triangles, 0));
    EXPECT_EQ(triangles.size(), 3 * CountTrianglesInStrip(strip.data(), strip.size()));
    ExpectListDrawsAsTheStrip({triangles.begin(), triangles.end()}, stripPixels);
}

TEST_P(MeshStripRenderingTest, TheStripOfAGridDrawsAsTheGrid)
{
    SetLattice(10, 10);
    std::vector<uint32_t> grid;
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 10; ++x)
        {
            const uint32_t a = y * 11 + x, b = a + 1, c = a + 11, d = c + 1;
            grid.insert(grid.end(), {a, d, b, a, c, d});   // clockwise on the screen
        }
    dynamic_array<uint32_t> strip;
    ASSERT_TRUE(Stripify(grid.data(), grid.size(), strip));
    ASSERT_TRUE(mesh->SetIndices(strip.data(), strip.size(), 0, kMeshTopologyTriangleStrip, 4));
    const std::vector<uint8_t> stripPixels = Draw();
    EXPECT_GT(GreenPixels(stripPixels), size_t(kSize * kSize / 2));
    ExpectListDrawsAsTheStrip(grid, stripPixels);
}

INSTANTIATE_TEST_SUITE_P(Devices, MeshStripRenderingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
