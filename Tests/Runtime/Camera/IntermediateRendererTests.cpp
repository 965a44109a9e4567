// Queued mesh draws on the ES 2 and ES 3 devices: the submesh they draw after clamping, and nothing once
// their mesh is gone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

using namespace Nerra;

namespace
{
    // The bool parameter picks the device, true for ES 3 and false for ES 2, so each test runs
    // once on both.
    class QueuedDrawTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ES2ProgramTest::SetUp();
            // A fatal failure in the base SetUp only returns from that function, so it has to be
            // asked for here before going on without a working device.
            if (HasFatalFailure())
                return;
            channels.Bind(kShaderChannelVertex, 1);
            channels.Bind(kShaderChannelColor, 2);
            // The fixture takes over ownership with release. TearDown deletes the mesh unless a
            // test has done so and set the pointer to null.
            mesh = NerraTest::MakeObject<Mesh>().release();
            NerraTest::MakeTwoQuads(*mesh);
        }
        void TearDown() override
        {
            // The tests never delete the renderers they queue. The frame is ended first, while the
            // mesh and the device still exist.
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
        // Reads one pixel at height 8. The tests use x = 4 for the left quad and x = 12 for the
        // right one.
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
    // The mesh has two submeshes. An index out of range on either side falls back to submesh 0 and
    // not to the nearest one: 5 draws the red quad, not the green.
    const Case cases[] = { { 0, red, none }, { 1, none, green }, { 5, red, none }, { -1, red, none } };
    for (const Case& c : cases)
    {
        IntermediateRenderer* renderer = DrawMeshIntermediate(Matrix4x4f::Identity(), mesh, PPtr<Material>(), 0,
            true, true, c.submesh, nullptr);
        ASSERT_NE(renderer, nullptr);
        // Each case starts from a new frame, so the side expected to be empty cannot show the quad
        // of the case before.
        StartPlainFrame();
        Draw(*renderer);
        EXPECT_EQ(Row(4), c.left) << c.submesh << " " << NerraTest::RGBAText(Row(4));
        EXPECT_EQ(Row(12), c.right) << c.submesh << " " << NerraTest::RGBAText(Row(12));
    }
    // Moved by its matrix: submesh 1 shifted left by 1 lands on the left quad's place.
    Matrix4x4f shifted = Matrix4x4f::Identity();
    // Row 0, column 3 holds the translation along x, and Get returns a reference that can be
    // written to.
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
    // The mesh goes after the draw was queued, so the renderer has to notice the loss between
    // queueing and drawing.
    DeleteObject(mesh);
    // Keeps TearDown from deleting the mesh a second time.
    mesh = nullptr;
    EXPECT_EQ(static_cast<MeshIntermediateRenderer*>(renderer)->GetMesh(), nullptr);
    StartPlainFrame();
    Draw(*renderer);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{ 0, 0, 0, 0 })) << NerraTest::RGBAText(Row(4));
    // A draw without a mesh at all draws nothing either.
    IntermediateRenderer* empty =
        DrawMeshIntermediate(Matrix4x4f::Identity(), nullptr, PPtr<Material>(), 0, true, true, 0, nullptr);
    // Drawn into the same frame without a new start, so the pixel stays clear only if neither draw
    // wrote to it.
    Draw(*empty);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{ 0, 0, 0, 0 })) << NerraTest::RGBAText(Row(4));
}
