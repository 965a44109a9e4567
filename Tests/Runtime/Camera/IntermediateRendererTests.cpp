// Queued mesh draws on the ES 2 and ES 3 devices: the submesh they draw after clamping, and nothing once
// their mesh is gone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

using namespace Nerra;

namespace
{
    const uint32_t kPositionColour = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);

    struct Vertex
    {
        float x, y, z;
        uint8_t rgba[4];
    };

    // Two quads of half-extent 0.25, one submesh each: submesh 0 around (-0.5, 0), red; submesh 1 around
    // (0.5, 0), green.
    void MakeTwoQuads(Mesh& mesh)
    {
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        for (int quad = 0; quad < 2; ++quad)
        {
            const float cx = quad == 0 ? -0.5f : 0.5f;
            const uint8_t r = quad == 0 ? 255 : 0, g = quad == 0 ? 0 : 255;
            for (int corner = 0; corner < 4; ++corner)
                vertices.push_back({ cx + (corner & 1 ? 0.25f : -0.25f), corner & 2 ? 0.25f : -0.25f, 0.0f,
                    { r, g, 0, 255 } });
            const uint16_t base = uint16_t(quad * 4);
            for (int i : { 0, 1, 3, 0, 3, 2 })
                indices.push_back(uint16_t(base + i));
        }
        NerraTest::SetMeshVertices(mesh, kPositionColour, int(vertices.size()), vertices.data());
        NerraTest::SetMeshIndices(mesh, indices.data(), indices.size());
        NerraTest::AddMeshSubMesh(mesh, 0, 6, kPrimitiveTriangles, 0, 4);
        NerraTest::AddMeshSubMesh(mesh, 6, 6, kPrimitiveTriangles, 4, 4);
        mesh.RecalculateBounds();
    }

    class QueuedDrawTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ES2ProgramTest::SetUp();
            if (HasFatalFailure())
                return;
            channels.Bind(kShaderChannelVertex, 1);
            channels.Bind(kShaderChannelColor, 2);
            mesh = NerraTest::MakeObject<Mesh>().release();
            MakeTwoQuads(*mesh);
        }
        void TearDown() override
        {
            CullingSceneFrameEnd();
            if (mesh != nullptr)
                DeleteObject(mesh);
            ES2ProgramTest::TearDown();
        }
        // Drawn as the render loop draws a visible renderer: its world matrix and type, then Render.
        void Draw(IntermediateRenderer& renderer)
        {
            const TransformInfo& info = renderer.GetTransformInfo();
            DrawBatchItem({ info.worldMatrix, &renderer, 0, info.transformType }, channels);
        }
        std::vector<uint8_t> Row(int x) { return Pixel(x, 8); }

        ChannelBindings channels;
        Mesh* mesh = nullptr;
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, QueuedDrawTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(QueuedDrawTest, TheClampedSubmeshIsDrawnAtTheQueuedMatrix)
{
    const std::vector<uint8_t> red{ 255, 0, 0, 255 }, green{ 0, 255, 0, 255 }, none{ 0, 0, 0, 0 };
    struct Case
    {
        int submesh;
        std::vector<uint8_t> left, right;
    };
    const Case cases[] = { { 0, red, none }, { 1, none, green }, { 5, red, none }, { -1, red, none } };
    for (const Case& c : cases)
    {
        IntermediateRenderer* renderer = DrawMeshIntermediate(Matrix4x4f::Identity(), mesh, PPtr<Material>(), 0,
            true, true, c.submesh, nullptr);
        ASSERT_NE(renderer, nullptr);
        StartPlainFrame();
        Draw(*renderer);
        EXPECT_EQ(Row(4), c.left) << c.submesh << " " << NerraTest::RGBAText(Row(4));
        EXPECT_EQ(Row(12), c.right) << c.submesh << " " << NerraTest::RGBAText(Row(12));
    }
    // Moved by its matrix: submesh 1 shifted left by 1 lands on the left quad's place.
    Matrix4x4f shifted = Matrix4x4f::Identity();
    shifted.Get(0, 3) = -1.0f;
    IntermediateRenderer* moved = DrawMeshIntermediate(shifted, mesh, PPtr<Material>(), 0, true, true, 1, nullptr);
    StartPlainFrame();
    Draw(*moved);
    EXPECT_EQ(Row(4), green) << NerraTest::RGBAText(Row(4));
    EXPECT_EQ(Row(12), none) << NerraTest::RGBAText(Row(12));
}

TEST_P(QueuedDrawTest, ADrawWhoseMeshIsDestroyedDrawsNothing)
{
    IntermediateRenderer* renderer =
        DrawMeshIntermediate(Matrix4x4f::Identity(), mesh, PPtr<Material>(), 0, true, true, 0, nullptr);
    ASSERT_NE(renderer, nullptr);
    DeleteObject(mesh);
    mesh = nullptr;
    EXPECT_EQ(static_cast<MeshIntermediateRenderer*>(renderer)->GetMesh(), nullptr);
    StartPlainFrame();
    Draw(*renderer);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{ 0, 0, 0, 0 })) << NerraTest::RGBAText(Row(4));
    // A draw without a mesh at all draws nothing either.
    IntermediateRenderer* empty =
        DrawMeshIntermediate(Matrix4x4f::Identity(), nullptr, PPtr<Material>(), 0, true, true, 0, nullptr);
    Draw(*empty);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{ 0, 0, 0, 0 })) << NerraTest::RGBAText(Row(4));
}
