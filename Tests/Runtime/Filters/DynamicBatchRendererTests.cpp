#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    const uint32_t kPositionColour = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);

    // Twelve bytes of position and four of colour, 16 in all without padding. The mesh takes these
    // structs as raw bytes together with kPositionColour, so the members and that mask must change
    // together.
    struct Vertex
    {
        float x, y, z;
        uint8_t rgba[4];
    };

    // A cube of half-extent 0.125 (one pixel of the 16x16 target) with a colour per corner, its vertices
    // after `offset` unused ones, so that its submesh starts at vertex `offset`.
    void MakeCube(Mesh& mesh, int offset)
    {
        // The filler lies far from the cube, at 9 on each axis, so a draw that took its vertices
        // from the start of the buffer would not give the cube's pixels.
        std::vector<Vertex> vertices(size_t(offset), Vertex{9, 9, 9, {0, 0, 0, 0}});
        for (int corner = 0; corner < 8; ++corner)
        {
            const float h = 0.125f;
            // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z, and bright or
            // dark red, green and blue. Corner 5, binary 101, is (h, -h, h) with colour (255, 40,
            // 255, 255).
            vertices.push_back({corner & 1 ? h : -h, corner & 2 ? h : -h, corner & 4 ? h : -h,
                                {uint8_t(corner & 1 ? 255 : 40), uint8_t(corner & 2 ? 255 : 40),
                                 uint8_t(corner & 4 ? 255 : 40), 255}});
        }
        // The corners go round each face, so two triangles from its first corner cover it: {0, 1,
        // 3, 2} gives 0 1 3 and 0 3 2. Six faces make 12 triangles, or 36 indices.
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        std::vector<uint16_t> indices;
        for (const auto& f : faces)
            for (int i : {f[0], f[1], f[2], f[0], f[2], f[3]})
                indices.push_back(uint16_t(offset + i));
        NerraTest::SetMeshVertices(mesh, kPositionColour, int(vertices.size()), vertices.data());
        NerraTest::SetMeshIndices(mesh, indices.data(), indices.size());
        // The indices already include the offset, so they count from the start of the vertex
        // buffer. The submesh range names the same offset and the 8 corners, leaving the filler
        // out.
        NerraTest::AddMeshSubMesh(mesh, 0, int(indices.size()), kPrimitiveTriangles, offset, 8);
    }

    // count vertices of position, normal and colour (and tangent when asked), a small triangle of each
    // three whole ones, in one submesh over all the vertices.
    void MakeTriangles(Mesh& mesh, int count, bool tangents)
    {
        const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                              (1u << kVertexChannelColor) | (tangents ? 1u << kVertexChannelTangent : 0u);
        // Interleaved vertices in the order position, normal, colour, tangent: 28 bytes each, or
        // 44 with the tangent. The tangent must be written exactly when the mask has it, or each
        // later vertex is read from the wrong place.
        std::vector<uint8_t> bytes;
        auto put = [&bytes](const void* data, size_t size) {
            const uint8_t* at = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), at, at + size);
        };
        for (int i = 0; i < count; ++i)
        {
            // i % 3 picks the corner (0, 0), (0.1, 0) or (0, 0.1), so the triangles lie on top of
            // one another. That is enough for a test that counts indices and not pixels.
            const float position[3] = {i % 3 == 1 ? 0.1f : 0.0f, i % 3 == 2 ? 0.1f : 0.0f, 0.0f};
            const float normal[3] = {0, 0, 1};
            const uint8_t colour[4] = {255, 255, 255, 255};
            const float tangent[4] = {1, 0, 0, 1};
            put(position, sizeof(position));
            put(normal, sizeof(normal));
            put(colour, sizeof(colour));
            if (tangents)
                put(tangent, sizeof(tangent));
        }
        std::vector<uint16_t> indices;
        // The bound i + 2 < count leaves out vertices that do not fill a triangle. With 200
        // vertices the last triangle starts at 195; vertices 198 and 199 get no index but still
        // count in the submesh.
        for (int i = 0; i + 2 < count; i += 3)
            for (int corner = 0; corner < 3; ++corner)
                indices.push_back(uint16_t(i + corner));
        NerraTest::SetMeshVertices(mesh, mask, count, bytes.data());
        NerraTest::SetMeshIndices(mesh, indices.data(), indices.size());
        NerraTest::AddMeshSubMesh(mesh, 0, int(indices.size()), kPrimitiveTriangles, 0, count);
    }

    // The index counts of the indexed draws recorded.
    std::vector<int> IndexedDraws(const NerraTest::GLESCallRecorder& recorder)
    {
        std::vector<int> counts;
        // The second argument of glDrawElements is the index count. The recorder keeps arguments
        // as text, hence the conversion.
        for (const NerraTest::GLCall& call : recorder.CallsTo("glDrawElements"))
            counts.push_back(std::stoi(call.args[1]));
        return counts;
    }

    // Cell i of an 8x8 grid of two-pixel cells, corners on pixel edges.
    Matrix4x4f CellMatrix(int i)
    {
        Matrix4x4f matrix = Matrix4x4f::Identity();
        // Elements 12 and 13 are the x and y translation. Cell 10 is column 2 of row 1, so its
        // centre is at (-0.375, -0.625), and a cube of half-extent 0.125 fills the cell exactly.
        matrix.m_Data[12] = -1.0f + 0.125f + 0.25f * float(i % 8);
        matrix.m_Data[13] = -1.0f + 0.125f + 0.25f * float(i / 8);
        return matrix;
    }

    // Records the world translation it is drawn at.
    class FakeRenderer : public BaseRenderer
    {
    public:
        FakeRenderer(uint8_t kind, int mode) : BaseRenderer(kind), m_Mode(mode) {}
        void UpdateTransformInfo() override {}
        int GetLayer() const override { return 0; }
        int GetMaterialCount() const override { return 0; }
        PPtr<Nerra::Material> GetMaterial(int) const override { return PPtr<Nerra::Material>(); }
        // Only the x translation is kept, read from the device at the time of the draw. Cells of
        // one row differ in x, so it tells which item's matrix was set.
        void Render(int, const ChannelBindings&) override { drawnAt.push_back(GetGfxDevice().GetWorldMatrix()[12]); }
        int GetRenderMode() const override { return m_Mode; }
        std::vector<float> drawnAt;

    private:
        int m_Mode;
    };

    class DynamicBatchRendererTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        void SetUp() override
        {
            ES2ProgramTest::SetUp();
            // A fatal assertion in the base SetUp only leaves that function, so a failed set-up
            // has to be noticed here before going on.
            if (HasFatalFailure())
                return;
            channels.Bind(kShaderChannelVertex, 1);
            channels.Bind(kShaderChannelColor, 2);
        }
        void TearDown() override
        {
            // The renderers were given the addresses of the meshes, so they go first, and both
            // lists are emptied before the base class tears down.
            renderers.clear();
            meshes.clear();
            ES2ProgramTest::TearDown();
        }
        MeshRenderer& NewRenderer(Mesh& mesh)
        {
            renderers.emplace_back(NerraTest::NewObject<MeshRenderer>());
            renderers.back()->SetSharedMesh(&mesh);
            // The reference is to the renderer itself and not to its slot in the vector, so it
            // stays good when later renderers make the vector grow.
            return *renderers.back();
        }
        Mesh& NewCube(int offset)
        {
            meshes.push_back(NerraTest::MakeMesh());
            MakeCube(*meshes.back(), offset);
            return *meshes.back();
        }
        std::vector<uint8_t> Frame()
        {
            // Four bytes a pixel, row by row: channel c of pixel (x, y) is at (y * 16 + x) * 4 +
            // c.
            std::vector<uint8_t> rgba(16 * 16 * 4);
            device->CaptureScreenshot(0, 0, 16, 16, rgba.data());
            return rgba;
        }
        const GfxDeviceStats::DrawStats& Stats() { return device->GetFrameStats().GetDrawStats(); }
        // Frames of the renderers drawn one by one and through the queue; the queue's statistics are kept.
        void DrawBothWays(int count, std::vector<uint8_t>& single, std::vector<uint8_t>& queued)
        {
            StartPlainFrame();
            // The reference picture: one DrawBatchItem call for each renderer, without the queue,
            // using the same matrices as below.
            for (int i = 0; i < count; ++i)
                DrawBatchItem({CellMatrix(i), renderers[size_t(i)].get(), 0, 0}, channels);
            single = Frame();
            StartPlainFrame();
            // Dropping the counts of the single draws here leaves Stats() describing the queue's
            // work alone when the function returns.
            device->GetFrameStats().ResetFrame();
            for (int i = 0; i < count; ++i)
                queue.Add(*renderers[size_t(i)], 0, channels, CellMatrix(i), 0);
            // Items may still be waiting after the last Add, so the flush has to come before the
            // frame is captured.
            queue.Flush();
            queued = Frame();
        }

        ChannelBindings channels;
        DynamicBatchRenderer queue;
        std::vector<NerraTest::ObjectPtr<Mesh>> meshes;
        std::vector<NerraTest::ObjectPtr<MeshRenderer>> renderers;
    };
}

// Each test runs twice, with UsesES3 false and true.
INSTANTIATE_TEST_SUITE_P(Devices, DynamicBatchRendererTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(DynamicBatchRendererTest, FiftyCubesOfOnePassAreOneDrawWithTheSamePixels)
{
    Mesh& cube = NewCube(0);
    for (int i = 0; i < 50; ++i)
        NewRenderer(cube);
    std::vector<uint8_t> single, queued;
    DrawBothWays(50, single, queued);
    EXPECT_EQ(Stats().calls, 1);
    EXPECT_EQ(Stats().batches, 1);
    // All 50 items count as batched though one call drew them; the vertices and triangles are sums
    // over the items, 400 and 600.
    EXPECT_EQ(Stats().batchedCalls, 50);
    EXPECT_EQ(Stats().batchedVerts, 50 * 8);
    EXPECT_EQ(Stats().batchedTris, 50 * 12);
    EXPECT_EQ(queued, single);
    // Cell 49 holds a cube, cell 50 none.
    EXPECT_NE(queued[size_t((13 * 16 + 3) * 4 + 3)], 0);
    // Cell 49 is column 1 of row 6, pixels 2 to 3 by 12 to 13, and the check above reads the alpha
    // of pixel (3, 13). Cell 50 begins at column 4, so pixel (5, 13) must be empty. Without these
    // two checks a pair of equally wrong frames could pass the comparison.
    EXPECT_EQ(queued[size_t((13 * 16 + 5) * 4 + 3)], 0);
}

TEST_P(DynamicBatchRendererTest, MeshesStartingAboveVertexZeroDrawTheSamePixels)
{
    // The mesh holds 108 vertices and its indices run from 100 to 107, so a batch has to allow for
    // the first vertex when it copies and renumbers.
    Mesh& cube = NewCube(100);
    for (int i = 0; i < 3; ++i)
        NewRenderer(cube);
    std::vector<uint8_t> single, queued;
    DrawBothWays(3, single, queued);
    EXPECT_EQ(Stats().batches, 1);
    EXPECT_EQ(Stats().calls, 1);
    EXPECT_EQ(queued, single);
    EXPECT_NE(queued[size_t((1 * 16 + 1) * 4 + 3)], 0);
}

TEST_P(DynamicBatchRendererTest, WithCoordinateGenerationEveryRendererIsDrawnAtOnce)
{
    Mesh& cube = NewCube(0);
    for (int i = 0; i < 4; ++i)
        NewRenderer(cube);
    for (int texGen : {2, 1})   // one reading positions, one reading normals
    {
        SCOPED_TRACE(texGen);
        StartPlainFrame();
        device->SetTextureTransform(3, 2, texGen, true, nullptr);
        device->GetFrameStats().ResetFrame();
        for (int i = 0; i < 4; ++i)
        {
            queue.Add(*renderers[size_t(i)], 0, channels, CellMatrix(i), 0);
            // A count of zero straight after Add shows that the item was drawn there and did not
            // wait for Flush.
            EXPECT_EQ(queue.GetQueuedCount(), 0u);
        }
        // Nothing is left to draw, so the calls stay at the four made by Add.
        queue.Flush();
        EXPECT_EQ(Stats().calls, 4);
        EXPECT_EQ(Stats().batches, 0);
        // Generation is switched off again so that it does not reach the next round.
        device->SetTextureTransform(3, 2, 0, true, nullptr);
    }
}

TEST_P(DynamicBatchRendererTest, DifferentBindingsNeverShareABatch)
{
    Mesh& cube = NewCube(0);
    for (int i = 0; i < 4; ++i)
        NewRenderer(cube);
    // Bindings are told apart by object and not by content. Item 1 ends the run of item 0, and
    // item 2 ends that of item 1, while item 3 joins item 2: two lone draws and one batch of two,
    // three calls in all. A comparison by content would put all four together.
    ChannelBindings same = channels;   // equal, but another object
    StartPlainFrame();
    device->GetFrameStats().ResetFrame();
    queue.Add(*renderers[0], 0, channels, CellMatrix(0), 0);
    queue.Add(*renderers[1], 0, same, CellMatrix(1), 0);
    queue.Add(*renderers[2], 0, channels, CellMatrix(2), 0);
    queue.Add(*renderers[3], 0, channels, CellMatrix(3), 0);
    queue.Flush();
    EXPECT_EQ(Stats().batches, 1);        // only the last two
    EXPECT_EQ(Stats().batchedCalls, 2);
    EXPECT_EQ(Stats().calls, 3);
}

TEST_P(DynamicBatchRendererTest, RenderersAreQueuedByKindAndALoneItemIsDrawnAtItsOwnMatrix)
{
    struct Case
    {
        const char* name;
        uint8_t kind;
        int mode;
        bool queued;
    } cases[] = {
        {"mesh", kRendererMesh, 0, true},
        {"sprite", kRendererSprite, 0, true},
        {"particles", kRendererParticleSystem, 0, true},
        {"particles drawn alone", kRendererParticleSystem, 4, false},
        {"another kind", 2, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The queue refers to the renderers it holds until it is flushed, so each round must flush
        // before these locals go out of scope.
        FakeRenderer a(c.kind, c.mode), b(c.kind, c.mode);
        queue.Add(a, 0, channels, CellMatrix(1), 0);
        EXPECT_EQ(queue.GetQueuedCount(), c.queued ? 1u : 0u);
        queue.Flush();
        // Exactly one entry, whichever way the item went: a queued one is drawn by Flush, another
        // by Add, and Flush must not draw that one again. The expected x is -0.625.
        EXPECT_EQ(a.drawnAt, std::vector<float>{CellMatrix(1).m_Data[12]});
        // A run of the particle kind goes to the particle renderer's batch, which draws particle renderers
        // only: these stand-ins are not drawn (sprite and particle runs are tested with their renderers).
        if (c.kind == kRendererParticleSystem && c.queued)
        {
            queue.Add(a, 0, channels, CellMatrix(2), 0);
            queue.Add(b, 0, channels, CellMatrix(3), 0);
            EXPECT_EQ(queue.GetQueuedCount(), 2u);
            queue.Flush();
            // The single entry is the lone draw from above; the run of two has not reached Render.
            EXPECT_EQ(a.drawnAt.size(), 1u);
            EXPECT_TRUE(b.drawnAt.empty());
        }
        // Mesh particles are never queued: each is drawn at once at its own matrix.
        if (c.kind == kRendererParticleSystem && !c.queued)
        {
            queue.Add(a, 0, channels, CellMatrix(2), 0);
            queue.Add(b, 0, channels, CellMatrix(3), 0);
            queue.Flush();
            // This renderer has its first draw on record already, so only the last entry is
            // compared, while b has been drawn just once.
            EXPECT_EQ(a.drawnAt.back(), CellMatrix(2).m_Data[12]);
            EXPECT_EQ(b.drawnAt, std::vector<float>{CellMatrix(3).m_Data[12]});
        }
    }
    // Without positions bound nothing is queued.
    ChannelBindings colourOnly;
    colourOnly.Bind(kShaderChannelColor, 2);
    FakeRenderer mesh(kRendererMesh, 0);
    queue.Add(mesh, 0, colourOnly, CellMatrix(0), 0);
    EXPECT_EQ(queue.GetQueuedCount(), 0u);
    EXPECT_EQ(mesh.drawnAt.size(), 1u);
}

TEST_P(DynamicBatchRendererTest, RenderersOfOneCombinedMeshAreOneStaticBatch)
{
    // One buffer with three submeshes of 6 + 12 + 12 indices over the cube's corners.
    Mesh& combined = NewCube(0);
    // The same two triangles five times over, 30 indices on corners 0 to 3.
    std::vector<uint16_t> indices;
    for (int copy = 0; copy < 5; ++copy)
        for (int i : {0, 1, 3, 0, 3, 2})
            indices.push_back(uint16_t(i));
    NerraTest::SetMeshIndices(combined, indices.data(), indices.size());
    // The three ranges adjoin, indices 0 to 5, 6 to 17 and 18 to 29, so a single draw of 30
    // indices can cover them.
    NerraTest::AddMeshSubMesh(combined, 0, 6, kPrimitiveTriangles, 0, 4);
    NerraTest::AddMeshSubMesh(combined, 6, 12, kPrimitiveTriangles, 0, 4);
    NerraTest::AddMeshSubMesh(combined, 18, 12, kPrimitiveTriangles, 0, 4);
    StartPlainFrame();
    device->GetFrameStats().ResetFrame();
    for (int subMesh = 0; subMesh < 3; ++subMesh)
    {
        MeshRenderer& renderer = NewRenderer(combined);
        renderer.SetMaterialCount(1);
        renderer.SetSubsetIndex(0, subMesh);
        // All three items use one matrix, since a single draw of unmoved vertices has only one
        // world matrix.
        queue.Add(renderer, subMesh, channels, CellMatrix(0), 0);
    }
    queue.Flush();
    EXPECT_EQ(Stats().calls, 1);
    EXPECT_EQ(Stats().batches, 1);
    EXPECT_EQ(Stats().batchedCalls, 3);
    // Two, four and four triangles from the 6, 12 and 12 indices.
    EXPECT_EQ(Stats().batchedTris, 10);
    EXPECT_NE(Pixel(1, 1)[3], 0);
}

TEST_P(DynamicBatchRendererTest, RunsBreakAtAnotherTransformTypeAndAtLargeMeshes)
{
    Mesh& cube = NewCube(0);
    for (int i = 0; i < 4; ++i)
        NewRenderer(cube);
    StartPlainFrame();
    device->GetFrameStats().ResetFrame();
    queue.Add(*renderers[0], 0, channels, CellMatrix(0), 0);
    queue.Add(*renderers[1], 0, channels, CellMatrix(1), 0);
    queue.Add(*renderers[2], 0, channels, CellMatrix(2), 4);   // another transform type starts a run
    queue.Add(*renderers[3], 0, channels, CellMatrix(3), 4);
    queue.Flush();
    EXPECT_EQ(Stats().batches, 2);
    EXPECT_EQ(Stats().calls, 2);

    // A submesh reaching past its mesh's indices or vertices is drawn alone (the buffer refuses it) and
    // splits the run; nothing reads past the mesh's data.
    for (bool pastIndices : {true, false})
    {
        SCOPED_TRACE(pastIndices);
        Mesh& damaged = NewCube(0);
        // The cube has 36 indices and 8 vertices. The first range runs from index 30 to 66, the
        // second from vertex 4 to 12, so each breaks one limit only.
        if (pastIndices)
            NerraTest::AddMeshSubMesh(damaged, 30, 36, kPrimitiveTriangles, 0, 8);
        else
            NerraTest::AddMeshSubMesh(damaged, 0, 36, kPrimitiveTriangles, 4, 8);
        MeshRenderer& bad = NewRenderer(damaged);
        device->GetFrameStats().ResetFrame();
        queue.Add(*renderers[0], 0, channels, CellMatrix(0), 0);
        queue.Add(*renderers[1], 0, channels, CellMatrix(1), 0);
        // The damaged range is submesh 1, after the cube's own. Items 0 and 1 form a batch before
        // it and items 2 and 3 another after it, which gives two batches holding four items.
        queue.Add(bad, 1, channels, CellMatrix(2), 0);
        queue.Add(*renderers[2], 0, channels, CellMatrix(3), 0);
        queue.Add(*renderers[3], 0, channels, CellMatrix(4), 0);
        queue.Flush();
        EXPECT_EQ(Stats().batches, 2);
        EXPECT_EQ(Stats().batchedCalls, 4);
    }

    // A mesh of more than 300 vertices is never moved on the CPU.
    EXPECT_TRUE(CanDynamicBatch(cube, kPositionColour, 300));
    EXPECT_FALSE(CanDynamicBatch(cube, kPositionColour, 301));
    EXPECT_TRUE(CanDynamicBatch(cube, kPositionColour | 1u << kVertexChannelNormal, 300));
    // 3u shifted sets two texture coordinate channels, four channels in all. The same 300 vertices
    // pass with three channels above, so the limit on vertices tightens as channels are added. It
    // goes by the mask asked for: this cube has neither normals nor texture coordinates.
    EXPECT_FALSE(CanDynamicBatch(cube, kPositionColour | 3u << kVertexChannelTexCoord0, 300));
    NerraTest::ObjectPtr<Mesh> empty = NerraTest::MakeMesh();
    // A mesh without data is refused even though the vertex count passed in is small.
    EXPECT_FALSE(CanDynamicBatch(*empty, kPositionColour, 8));
}

TEST_P(DynamicBatchRendererTest, ItemsDrawnAfterADynamicBatchGetTheInverseScaleBack)
{
    Mesh& cube = NewCube(0);
    for (int i = 0; i < 3; ++i)
        NewRenderer(cube);
    StartPlainFrame();
    device->SetInverseScale(0.5f);
    device->GetFrameStats().ResetFrame();
    queue.Add(*renderers[0], 0, channels, CellMatrix(0), 0);
    queue.Add(*renderers[1], 0, channels, CellMatrix(1), 0);
    // The other transform type ends the batch of the first two, so this item is drawn alone after
    // it and needs the value set before the batch.
    queue.Add(*renderers[2], 0, channels, CellMatrix(2), 4);
    queue.Flush();
    EXPECT_EQ(Stats().batches, 1);
    EXPECT_EQ(Stats().calls, 2);
    EXPECT_EQ(device->GetBuiltinParamValues().GetInstanceVectorParam().w, 0.5f);
}

TEST_P(DynamicBatchRendererTest, SmallMeshesShareOneDynamicBatchUntilTheirRunEnds)
{
    struct Case
    {
        const char* name;
        int vertices;
        std::vector<int> transformTypes;
        bool meshTangents;
        bool bindTangents;
        bool forbidTangentBatching;
        // One entry for each expected draw, in order: two meshes of 198 indices in one batch are
        // {396}, drawn apart {198, 198}. The last case shows that the ban looks at the channels
        // bound and not at those the mesh has.
        std::vector<int> draws;   // index counts of the draws made
    };
    // 200 vertices hold 66 triangles (198 indices), 301 hold 100 (300 indices).
    const Case cases[] = {
        {"two of 200 vertices and three channels", 200, {0, 0}, false, false, false, {396}},
        {"two of 301 vertices", 301, {0, 0}, false, false, false, {300, 300}},
        {"another transform type", 200, {0, 0, 4}, false, false, false, {396, 198}},
        {"tangents bound, batching allowed", 200, {0, 0}, true, true, false, {396}},
        {"tangents bound, batching forbidden", 200, {0, 0}, true, true, true, {198, 198}},
        {"tangents not bound, batching forbidden", 200, {0, 0}, true, false, true, {396}},
    };
    // The loop sets this flag for each case and puts it back to false, which is only right if it
    // was false at the start.
    EXPECT_FALSE(GetGraphicsCaps().noTangentBatching);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = *meshes.emplace_back(NerraTest::MakeMesh());
        MakeTriangles(mesh, c.vertices, c.meshTangents);
        ChannelBindings bound;
        for (int channel : {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelColor})
            bound.Bind(channel, ChannelBindings::GetDefaultTarget(channel));
        if (c.bindTangents)
            bound.Bind(kShaderChannelTangent, ChannelBindings::GetDefaultTarget(kShaderChannelTangent));
        GetGraphicsCaps().noTangentBatching = c.forbidTangentBatching;
        StartPlainFrame();
        device->GetFrameStats().ResetFrame();
        std::vector<int> draws;
        {
            // The recorder lives in this block alone, around the adds and the flush, and the
            // counts are copied out before it goes.
            NerraTest::GLESCallRecorder recorder;
            for (size_t i = 0; i < c.transformTypes.size(); ++i)
                queue.Add(NewRenderer(mesh), 0, bound, CellMatrix(int(i)), c.transformTypes[i]);
            queue.Flush();
            draws = IndexedDraws(recorder);
        }
        // The capabilities are shared state, so the flag is cleared before anything else reads it.
        GetGraphicsCaps().noTangentBatching = false;
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(Stats().calls, int(c.draws.size()));
    }
}
