/*
 * Checks how DrawMesh, DrawMeshNow and MeshRenderer::RenderMultiple turn a mesh into draws. Most
 * of the tests run on a device whose vertex buffers draw nothing and instead append each draw,
 * with the matrices current at that moment, to a list the device holds; the tests clear that list,
 * make a call and read it back. The same device hands out numbered fences, which shows when a mesh
 * waits before it is written again. A last test draws coloured quads on the ES 2 and ES 3 devices
 * and reads pixels.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/Filters/Batching/MeshDrawing.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/GfxDevice/RecordingES2Device.h"

#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Nerra;

namespace
{
    // One call to DrawVBO. firstIndex is a byte offset into the index buffer, while indexCount
    // counts indices.
    struct DrawRecord
    {
        int firstIndex, indexCount, topology, firstVertex, vertexCount;
        int scaleKind;
        float worldX;   // the world translation at the draw
        float viewX;    // the view translation at the draw
    };

    // A buffer that records its draws with the device matrices they see.
    class RecordingVBO : public VBO
    {
    public:
        explicit RecordingVBO(std::vector<DrawRecord>& draws) : m_Draws(draws) {}
        void UpdateVertexData(const VertexBufferData& data) override { vertexCount = data.vertexCount; }
        void UpdateIndexData(const IndexBufferData& data) override { indexCount = data.count; }
        void DrawVBO(const ChannelBindings&, int firstIndex, int count, int topology, int firstVertex,
                     int vertices) override
        {
            // The matrices are read at the draw itself, because DrawMeshNow puts the old ones back
            // before it returns. Element 12 is the x translation of a column-major 4x4 matrix.
            const GfxDevice& device = GetGfxDevice();
            m_Draws.push_back({firstIndex, count, topology, firstVertex, vertices, 0, device.GetWorldMatrix()[12],
                               device.GetViewMatrix()[12]});
        }
        void DrawCustomIndexed(const ChannelBindings&, const uint16_t*, int, int, int, int, int) override {}
        bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
        void UnmapVertexStream(unsigned) override {}
        bool IsVertexBufferLost() const override { return false; }
        size_t GetRuntimeMemorySize() const override { return 0; }

        int vertexCount = 0;
        int indexCount = 0;

    private:
        // Refers to the list inside the MeshDevice that made the buffer, so the buffer must not
        // draw after that device is gone.
        std::vector<DrawRecord>& m_Draws;
    };

    // Stands in for the graphics device and keeps what the tests ask about: the draws of its
    // buffers, the transform types passed with world matrices, and the fences given out and waited
    // for.
    class MeshDevice : public NerraTest::RecordingES2Device
    {
    public:
        VBO* CreateVBO(uint8_t) override { return RegisterVBO(new RecordingVBO(draws)); }
        void SetWorldMatrixAndType(const float matrix[16], int type) override
        {
            // Only matrices set together with a type are noted here; the call is then passed on so
            // that GetWorldMatrix still answers it.
            transformTypes.push_back(type);
            RecordingES2Device::SetWorldMatrixAndType(matrix, type);
        }
        // The first fence is 1, so the counter is at once the latest fence and the number given
        // out.
        GPUFence NextFence() override { return ++fences; }
        void WaitForFence(GPUFence fence) override { waited.push_back(fence); }
        std::vector<DrawRecord> draws;
        std::vector<int> transformTypes;
        GPUFence fences = 0;
        std::vector<GPUFence> waited;
    };

    class MeshDrawingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(CreateHeadlessGLContext(context, 8, 8, false, error)) << error;
            // Captures the log while the GL functions are loaded and the capabilities are read,
            // until SetUp ends.
            NerraTest::LogCapture quiet;
            LoadGLESFunctions();
            InitGLES20Capabilities(GetGraphicsCaps());
            device.reset(new MeshDevice);
            SetGfxDevice(device.get());

            // Two triangles, one submesh each.
            const float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            NerraTest::SetMeshVertices(*mesh, 1u << kVertexChannelPosition, 4, positions);
            NerraTest::SetMeshIndices(*mesh, indices, 6);
            NerraTest::AddMeshSubMesh(*mesh, 0, 3, kPrimitiveTriangles, 0, 3);
            // Starts at index 3 and uses vertices 0, 2 and 3, so its vertex range is 0 to 3 and
            // the count 4, although it has three corners.
            NerraTest::AddMeshSubMesh(*mesh, 3, 3, kPrimitiveTriangles, 0, 4);
            channels.Bind(kShaderChannelVertex, 1);
        }
        void TearDown() override
        {
            // The mesh goes first, while the device is still the current one; the device goes
            // before the GL context it was made under.
            mesh.reset();
            SetGfxDevice(nullptr);
            device.reset();
            DestroyHeadlessGLContext(context);
            // The capabilities are global, so they are set back to defaults for the tests that
            // follow.
            GetGraphicsCaps() = GraphicsCaps();
        }
        static Matrix4x4f Translation(float x)
        {
            Matrix4x4f m;
            m.SetTranslate(Vector3f(x, 0, 0));
            return m;
        }

        HeadlessGLContext context;
        std::unique_ptr<MeshDevice> device;
        NerraTest::ObjectPtr<Mesh> mesh = NerraTest::MakeMesh();
        ChannelBindings channels;
    };
}

TEST_F(MeshDrawingTest, DrawMeshClampsTheSubMeshIndex)
{
    struct Case
    {
        int asked;
        int drawnFirstIndex;
    };
    // Submesh 5 of 2 draws the last; the second submesh starts at byte 6 of the indices.
    const Case cases[] = {{0, 0}, {1, 6}, {5, 6}};
    // Indices are 16 bits wide, so index 3 is byte 3 * 2 = 6. Asking for 5 gives the same offset
    // as asking for 1.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.asked);
        device->draws.clear();
        DrawMesh(channels, *mesh, c.asked);
        ASSERT_EQ(device->draws.size(), 1u);
        EXPECT_EQ(device->draws[0].firstIndex, c.drawnFirstIndex);
        EXPECT_EQ(device->draws[0].indexCount, 3);
    }
    // The buffer was made once and holds the mesh's data.
    ASSERT_TRUE(device->GetLiveVBOList().IsInList());
    // The list is circular and its head is a node of it: two steps from the head lead back to the
    // head when it holds one buffer.
    EXPECT_EQ(device->GetLiveVBOList().GetNext()->GetNext(), &device->GetLiveVBOList());

    // A mesh without any data must not reach the buffer at all, so no draw is noted.
    NerraTest::ObjectPtr<Mesh> empty = NerraTest::MakeMesh();
    device->draws.clear();
    DrawMesh(channels, *empty, 0);
    EXPECT_TRUE(device->draws.empty());
}

TEST_F(MeshDrawingTest, DrawMeshNowDrawsEverySubMeshForMinusOneAndRestoresTheMatrices)
{
    // View 2, world 3 and the mesh's own 7 all differ, so a recorded translation tells which
    // matrix a draw saw.
    const Matrix4x4f view = Translation(2), world = Translation(3);
    device->SetViewMatrix(view.GetPtr());
    device->SetWorldMatrix(world.GetPtr());
    // Setting up the world matrix must not count among the types that DrawMeshNow passes.
    device->transformTypes.clear();

    DrawMeshNow(channels, *mesh, Translation(7), -1);
    ASSERT_EQ(device->draws.size(), 2u);
    EXPECT_EQ(device->draws[0].firstIndex, 0);
    EXPECT_EQ(device->draws[1].firstIndex, 6);
    for (const DrawRecord& draw : device->draws)
    {
        EXPECT_EQ(draw.worldX, 7.0f);
        EXPECT_EQ(draw.viewX, 2.0f);   // no camera renders: the view stays
    }
    // Both submeshes share one typed matrix, and putting the old world matrix back adds no entry.
    // A matrix argument is taken as uniformly scaled even when it only translates.
    ASSERT_EQ(device->transformTypes.size(), 1u);
    EXPECT_EQ(device->transformTypes[0], int(UniformScale));
    EXPECT_EQ(device->GetViewMatrix()[12], 2.0f);
    EXPECT_EQ(device->GetWorldMatrix()[12], 3.0f);

    device->draws.clear();
    device->transformTypes.clear();
    DrawMeshNow(channels, *mesh, Vector3f(4, 0, 0), Quaternionf(), 5);
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].firstIndex, 6);
    EXPECT_EQ(device->draws[0].worldX, 4.0f);
    // The overload with a position and a rotation cannot carry a scale, so its type is NoScale.
    // Index 5 is clamped here as in DrawMesh; -1 is the value that means all submeshes.
    ASSERT_EQ(device->transformTypes.size(), 1u);
    EXPECT_EQ(device->transformTypes[0], int(NoScale));
}

TEST_F(MeshDrawingTest, AMeshMovedIntoADynamicBatchWaitsForThatDrawBeforeItsNextWrite)
{
    NerraTest::ObjectPtr<MeshRenderer> a(NerraTest::NewObject<MeshRenderer>());
    NerraTest::ObjectPtr<MeshRenderer> b(NerraTest::NewObject<MeshRenderer>());
    a->SetSharedMesh(mesh.get());
    b->SetSharedMesh(mesh.get());
    // Both renderers share the mesh but have matrices of their own, which makes them two items of
    // one batch.
    const BatchItem items[2] = {{Translation(0), a.get(), 0, 0}, {Translation(1), b.get(), 0, 0}};
    MeshRenderer::RenderMultiple(items, 2, channels);
    ASSERT_EQ(device->fences, 2u);   // one fence a batched mesh
    EXPECT_TRUE(device->waited.empty());
    mesh->ResizeVertices(5, 1u << kVertexChannelPosition);
    // The mesh keeps the later of the two fences, so the resize waits for 2 and not for 1 as well.
    EXPECT_EQ(device->waited, std::vector<GPUFence>{2});
    // The fence was waited for once.
    mesh->ResizeVertices(6, 1u << kVertexChannelPosition);
    EXPECT_EQ(device->waited.size(), 1u);
}

TEST_F(MeshDrawingTest, DrawMeshNowSeesFromTheCameraBeingRendered)
{
    NerraTest::EnsureGameObjectModel();
    NerraTest::OwnedGameObjects owned;
    GameObject* go = owned.Add(NerraTest::NewGameObject("eye"));
    std::string error;
    Camera* camera = static_cast<Camera*>(AddComponentByName(*go, "Camera", &error));
    ASSERT_NE(camera, nullptr) << error;
    // A camera at x = 5 moves the world by -5 in its view, which cannot be mistaken for the
    // device's own 2.
    NerraTest::TransformOf(*go).SetPosition(Vector3f(5, 0, 0));
    const Matrix4x4f view = Translation(2);
    device->SetViewMatrix(view.GetPtr());

    // As a script's draw in "OnPostRender" does: the camera being rendered is the registry's current one.
    GetCameraRegistry().SetCurrentCamera(camera);
    DrawMeshNow(channels, *mesh, Matrix4x4f::Identity(), 0);
    // Cleared ahead of the assertions, so a failing one cannot leave the registry with a camera
    // that owned is about to delete.
    GetCameraRegistry().SetCurrentCamera(nullptr);
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_FLOAT_EQ(device->draws[0].viewX, -5.0f);
    EXPECT_EQ(device->GetViewMatrix()[12], 2.0f);
}

namespace
{
    // The player's ES 2 device drawing meshes through its own vertex buffers.
    class MeshPixelTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
    };

    // Handed to the mesh as raw memory, so the order has to match the channel mask: three floats
    // of position, then four colour bytes, 16 bytes a vertex.
    struct ColoredVertex
    {
        float position[3];
        uint8_t color[4];
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, MeshPixelTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(MeshPixelTest, DrawMeshNowOfEverySubMeshDrawsBoth)
{
    // The left half in red as submesh 0, the right half in green as submesh 1.
    const ColoredVertex vertices[8] = {
        {{-1, -1, 0}, {255, 0, 0, 255}}, {{-1, 1, 0}, {255, 0, 0, 255}}, {{0, 1, 0}, {255, 0, 0, 255}},
        {{0, -1, 0}, {255, 0, 0, 255}},  {{0, -1, 0}, {0, 255, 0, 255}}, {{0, 1, 0}, {0, 255, 0, 255}},
        {{1, 1, 0}, {0, 255, 0, 255}},   {{1, -1, 0}, {0, 255, 0, 255}},
    };
    // The quads don't share the vertices at x = 0, since each corner has one colour and sharing
    // would blend red into green. The second quad's indices count from the start of the vertex
    // buffer, hence 4 to 7.
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    NerraTest::ObjectPtr<Mesh> meshObject = NerraTest::MakeMesh();
    Mesh& mesh = *meshObject;
    NerraTest::SetMeshVertices(mesh, (1u << kVertexChannelPosition) | (1u << kVertexChannelColor), 8, vertices);
    NerraTest::SetMeshIndices(mesh, indices, 12);
    NerraTest::AddMeshSubMesh(mesh, 0, 6, kPrimitiveTriangles, 0, 4);
    NerraTest::AddMeshSubMesh(mesh, 6, 6, kPrimitiveTriangles, 4, 4);
    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, 1);
    channels.Bind(kShaderChannelColor, 2);

    StartPlainFrame();
    DrawMeshNow(channels, mesh, Matrix4x4f::Identity(), 0);
    // The quads lie in clip space: column 3 has its centre at 3.5 / 8 - 1 = -0.56, in the left
    // quad, and column 12 at 0.56, in the right one.
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(3, 8), 255, 0, 0, 255));
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(12, 8), 0, 0, 0, 0));

    StartPlainFrame();
    // Reset after the frame has been started, so the count below holds the two submesh draws and
    // nothing from the clear.
    device->ResetFrameStats();
    DrawMeshNow(channels, mesh, Matrix4x4f::Identity(), -1);
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(3, 8), 255, 0, 0, 255));
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(12, 8), 0, 255, 0, 255));
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 2);
}
