/*
 * Draws meshes through material passes on ES 2 and ES 3 devices and compares pixels read back, and
 * checks when a mesh builds, refills, keeps or drops its vertex buffer. The fixture brings up the
 * device, the material class and a texture of two texels before it makes the mesh. Its Draw helper
 * applies the pass first, because the bindings that come back tell the mesh which channels to
 * supply. Tests about uploads ask the mesh for its shared buffer with a channel mask instead, and
 * look at the returned pointer or the recorded GL calls.
 */
#include "Runtime/Filters/Batching/MeshDrawing.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Nerra;
using Nerra::Material;

namespace
{
    const uint32_t kPosition = 1u << kVertexChannelPosition, kNormal = 1u << kVertexChannelNormal,
                   kColor = 1u << kVertexChannelColor, kUV0 = 1u << kVertexChannelTexCoord0,
                   kUV1 = 1u << kVertexChannelTexCoord1;

    // A fixed-function pass: the texture times the vertex colour, the texture read through the given UV
    // source ("texcoord" or "texcoord1").
    std::string TextureTimesColourShader(const char* uvSource)
    {
        // Whichever UV set is named, it feeds the stage's texcoord0, so the pixels show which set
        // was read. With culling off and the depth test passing everywhere, neither winding nor
        // depth can hide the quad.
        return std::string("Shader \"Test/TextureTimesColour\" {\n") +
               "Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
               "SubShader { Pass { Cull Off ZTest Always ZWrite Off\n"
               "BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"" + uvSource + "\", texcoord0 }\n"
               "SetTexture [_MainTex] { combine texture * primary } } }\nFallback Off\n}\n";
    }

    struct QuadVertex
    {
        float position[3];
        uint8_t color[4];
        float uv[2];
    };

    // Covers the 8 x 8 target; UVs 0 to 1 across it.
    void FillQuad(Mesh& mesh, bool withColours, const uint8_t color[4])
    {
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Built byte by byte so that the colour can be left out: 12 + 4 + 8 = 24 bytes a vertex
        // with it, 20 without. The colour pointer is not read in the second case and may be null.
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 4; ++i)
        {
            const float position[3] = {corners[i][0], corners[i][1], 0};
            const uint8_t* p = reinterpret_cast<const uint8_t*>(position);
            bytes.insert(bytes.end(), p, p + 12);
            if (withColours)
                bytes.insert(bytes.end(), color, color + 4);
            const uint8_t* uv = reinterpret_cast<const uint8_t*>(uvs[i]);
            bytes.insert(bytes.end(), uv, uv + 8);
        }
        // The mask has to name just the channels written above, which lie in the order position,
        // colour, UV. A colour bit without colour bytes would shift the layout.
        NerraTest::SetMeshVertices(mesh, kPosition | kUV0 | (withColours ? kColor : 0u), 4, bytes.data());
        const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
        NerraTest::SetMeshIndices(mesh, indices, 6);
        NerraTest::AddMeshSubMesh(mesh, 0, 6, kMeshTopologyTriangles, 0, 4);
    }

    int Name(const char* text) { return InternPropertyName(text); }

    // Meshes drawn through a material pass on the ES 2 (false) and ES 3 (true) devices.
    class MeshRenderingTest : public NerraTest::ShaderDeviceTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        // The test parameter picks the device: false holds it to ES 2.
        bool AllowES3() const override { return GetParam(); }
        void SetUp() override
        {
            NerraTest::ShaderDeviceTest::SetUp();
            if (GetParam())
            {
                // Keeps an ES 3 run from passing on a context that turned out to be older.
                ASSERT_EQ(context.majorVersion, 3);
            }
            device->BeginFrame();
            files = std::make_unique<NerraTest::PersistentManagerFixture>();
            Material::InitializeClass();
            texture = NerraTest::MakeObject<Texture2D>();
            texture->Reset();
            ASSERT_TRUE(texture->InitTexture(2, 1, kTexFormatRGBA32, 0, 1, 0));
            // Two opaque texels side by side: the left half of the quad takes the first, the right
            // half the second.
            const uint8_t texels[8] = {200, 100, 50, 255, 20, 240, 100, 255};
            std::memcpy(texture->GetRawImageData(), texels, 8);
            texture->SetFilterMode(0);
            texture->AwakeAfterLoad(4);
            // The texture has to reach the device before a test draws with it.
            Texture2D::UploadPendingTextures();
            mesh = NerraTest::MakeMesh();
        }
        void TearDown() override
        {
            mesh.reset();
            // Materials are held as raw pointers, so they are deleted by hand, and before the
            // shaders and the texture they refer to.
            for (Material* material : materials)
                DeleteObject(material);
            for (auto& shader : shaders)
                shader.reset();
            texture.reset();
            files.reset();
            Material::CleanupClass();
            GetGraphicsCaps() = GraphicsCaps();
            NerraTest::ShaderDeviceTest::TearDown();
        }

        Material& MakeMaterial(const char* uvSource)
        {
            // The fixture keeps the shader for the whole test, since the material is created from
            // it and goes on using it.
            shaders.push_back(NerraTest::MakeObject<Shader>());
            shaders.back()->SetScriptText(TextureTimesColourShader(uvSource));
            Material* material = Material::CreateMaterial(shaders.back().get(), 13);
            material->SetTexture(Name("_MainTex"), texture.get());
            materials.push_back(material);
            return *material;
        }

        // Clears, applies the pass and draws the mesh's submesh 0; the pixels at columns 1 and 6 of row 4.
        std::vector<std::vector<uint8_t>> Draw(Material& material)
        {
            NerraTest::PrepareTargetForQuad(*device);
            // A null result is reported but does not end the helper, so the draw is guarded and
            // the pixels are read either way.
            const ChannelBindings* bindings = material.SetPass(0);
            EXPECT_NE(bindings, nullptr);
            if (bindings)
                DrawMesh(*bindings, *mesh, 0);
            // On the 8 pixel wide target, column 1 has its centre at u = 1.5 / 8 = 0.19 and column
            // 6 at 6.5 / 8 = 0.81, well inside the first and the second texel.
            std::vector<std::vector<uint8_t>> pixels(2, std::vector<uint8_t>(4));
            device->CaptureScreenshot(1, 4, 1, 1, pixels[0].data());
            device->CaptureScreenshot(6, 4, 1, 1, pixels[1].data());
            return pixels;
        }

        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
        NerraTest::ObjectPtr<Texture2D> texture;
        std::vector<NerraTest::ObjectPtr<Shader>> shaders;
        // Owned by the fixture from MakeMaterial until TearDown deletes them.
        std::vector<Material*> materials;
        NerraTest::ObjectPtr<Mesh> mesh;
    };

    // texel x colour / 255, as the fixed-function combiner computes it.
    int Modulate(int texel, int color) { return (texel * color + 127) / 255; }
}

TEST_P(MeshRenderingTest, ATexturedVertexColouredQuadDrawsTextureTimesColour)
{
    const uint8_t color[4] = {255, 128, 64, 255};
    FillQuad(*mesh, true, color);
    const auto pixels = Draw(MakeMaterial("texcoord"));
    // Red and alpha are multiplied by 255 / 255 and stay. Green is 100 x 128 / 255, which gives
    // 50, and blue 50 x 64 / 255 = 12.5, which rounds to 13.
    EXPECT_TRUE(NerraTest::NearRGBA(pixels[0], 200, Modulate(100, 128), Modulate(50, 64), 255))
        << NerraTest::RGBAText(pixels[0]);
    EXPECT_TRUE(NerraTest::NearRGBA(pixels[1], 20, Modulate(240, 128), Modulate(100, 64), 255))
        << NerraTest::RGBAText(pixels[1]);
    EXPECT_NE(mesh->GetVBO(), nullptr);
    // The mask is applied first because the buffer may hold more channels than the pass reads.
    EXPECT_EQ(mesh->GetChannelsInVBO() & (kPosition | kColor | kUV0), kPosition | kColor | kUV0);
    // The draw uploaded the data, and that clears the flag.
    EXPECT_FALSE(mesh->AreVerticesDirty());
}

TEST_P(MeshRenderingTest, AMeshWithoutColoursUnderAPassReadingColourGainsWhite)
{
    FillQuad(*mesh, false, nullptr);
    ASSERT_EQ(mesh->GetAvailableChannels() & kColor, 0u);
    const auto pixels = Draw(MakeMaterial("texcoord"));
    // White multiplies by 1, so the texels come through unchanged.
    EXPECT_TRUE(NerraTest::NearRGBA(pixels[0], 200, 100, 50, 255)) << NerraTest::RGBAText(pixels[0]);
    EXPECT_TRUE(NerraTest::NearRGBA(pixels[1], 20, 240, 100, 255)) << NerraTest::RGBAText(pixels[1]);
    // The colour channel was added to the mesh itself.
    ASSERT_NE(mesh->GetAvailableChannels() & kColor, 0u);
    uint32_t white;
    // Looks at vertex 3, the last one, to see that the fill covered the whole mesh.
    std::memcpy(&white, mesh->GetVertexData().GetChannelBegin(kVertexChannelColor) +
                            3 * mesh->GetVertexData().GetChannelStride(kVertexChannelColor), 4);
    // With all four bytes at 255, the byte order of the integer does not matter.
    EXPECT_EQ(white, 0xFFFFFFFFu);
}

TEST_P(MeshRenderingTest, TexCoord0AloneFeedsAPassReadingTexCoord1)
{
    const uint8_t color[4] = {255, 255, 255, 255};
    FillQuad(*mesh, true, color);
    ASSERT_EQ(mesh->GetAvailableChannels() & kUV1, 0u);
    // The pass asks for a UV set that the mesh does not have.
    const auto pixels = Draw(MakeMaterial("texcoord1"));
    // The left texel on the left, the right one on the right: the first UV set was read.
    EXPECT_TRUE(NerraTest::NearRGBA(pixels[0], 200, 100, 50, 255)) << NerraTest::RGBAText(pixels[0]);
    EXPECT_TRUE(NerraTest::NearRGBA(pixels[1], 20, 240, 100, 255)) << NerraTest::RGBAText(pixels[1]);
    // Unlike a missing colour, a missing second UV set is not added to the mesh; the request is
    // met from the first set.
    EXPECT_EQ(mesh->GetAvailableChannels() & kUV1, 0u);
    VertexBufferData data;
    mesh->GetVertexBufferData(data, kUV1);
    // Both channels point at the same bytes, so nothing is copied for the second set.
    EXPECT_EQ(data.channels[kVertexChannelTexCoord1].offset, data.channels[kVertexChannelTexCoord0].offset);
    // The stream also has to list the borrowed channel, or it would seem to be missing from the
    // layout.
    EXPECT_NE(data.streams[0].channelMask & kUV1, 0u);
}

TEST_P(MeshRenderingTest, UVsMarkedDirtyUploadVerticesButNotIndices)
{
    const uint8_t color[4] = {255, 255, 255, 255};
    FillQuad(*mesh, true, color);
    Draw(MakeMaterial("texcoord"));
    ASSERT_NE(mesh->GetVBO(), nullptr);
    // Asking with the mask already uploaded keeps new channels out of it, so an upload below can
    // come just from the dirty flags.
    const uint32_t uploaded = mesh->GetChannelsInVBO();

    // Picks the buffer uploads out of the recorded calls and keeps their first argument, the
    // target. Arguments are recorded as text, so the GL constants are turned into text for the
    // comparison.
    auto targets = [](const NerraTest::GLESCallRecorder& recorder) {
        std::vector<std::string> out;
        for (const NerraTest::GLCall& call : recorder.Calls())
            if ((call.name == "glBufferData" || call.name == "glBufferSubData") && !call.args.empty())
                out.push_back(call.args[0]);
        return out;
    };
    const std::string arrayBuffer = std::to_string(GL_ARRAY_BUFFER);
    const std::string elementBuffer = std::to_string(GL_ELEMENT_ARRAY_BUFFER);
    {
        // Each block has a recorder of its own, so the uploads of one step do not show up in the
        // next.
        NerraTest::GLESCallRecorder recorder;
        mesh->SetChannelsDirty(kUV0, false);
        EXPECT_TRUE(mesh->AreVerticesDirty());
        EXPECT_FALSE(mesh->AreIndicesDirty());
        // The existing buffer is refilled, not replaced, so the pointer stays the same.
        EXPECT_EQ(mesh->GetSharedVBO(uploaded), mesh->GetVBO());
        const std::vector<std::string> uploads = targets(recorder);
        EXPECT_NE(std::find(uploads.begin(), uploads.end(), arrayBuffer), uploads.end());
        EXPECT_EQ(std::find(uploads.begin(), uploads.end(), elementBuffer), uploads.end());
    }
    {
        // Nothing changed: nothing is uploaded.
        NerraTest::GLESCallRecorder recorder;
        mesh->GetSharedVBO(uploaded);
        EXPECT_TRUE(targets(recorder).empty());
    }
    // Without an index buffer on the GL side there is no element upload to look for.
    if (!mesh->GetVBO()->HasNoIndexBuffer())
    {
        NerraTest::GLESCallRecorder recorder;
        // The reverse case: no channel changed, just the indices.
        mesh->SetChannelsDirty(0, true);
        mesh->GetSharedVBO(uploaded);
        const std::vector<std::string> uploads = targets(recorder);
        EXPECT_EQ(std::find(uploads.begin(), uploads.end(), arrayBuffer), uploads.end());
        EXPECT_NE(std::find(uploads.begin(), uploads.end(), elementBuffer), uploads.end());
    }
}

TEST_P(MeshRenderingTest, UploadingAsNoLongerReadableFreesTheCPUCopiesUnlessKeptAndStillDraws)
{
    const uint8_t color[4] = {255, 128, 64, 255};
    for (bool keep : {false, true})
    {
        SCOPED_TRACE(keep);
        mesh = NerraTest::MakeMesh();
        FillQuad(*mesh, true, color);
        mesh->SetKeepVertices(keep);
        mesh->SetKeepIndices(keep);
        // The argument gives up reading from the CPU, which is what allows the copies to be freed.
        mesh->UploadMeshData(true);
        EXPECT_FALSE(mesh->IsReadable());
        VBO* vbo = mesh->GetVBO();
        ASSERT_NE(vbo, nullptr);
        // The copy goes only if nobody asked to keep it and the vertices live in a GL buffer.
        // Where they do not, drawing still needs the memory. The next line applies the same rule
        // to the indices.
        EXPECT_EQ(mesh->GetVertexData().GetDataPtr() == nullptr, !keep && !vbo->HasNoVertexBuffer());
        EXPECT_EQ(mesh->GetTotalIndexCount() == 0, !keep && !vbo->HasNoIndexBuffer());
        EXPECT_EQ(mesh->GetVertexCount(), 4u);   // the layout stays
        EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
        const auto pixels = Draw(MakeMaterial("texcoord"));
        EXPECT_TRUE(NerraTest::NearRGBA(pixels[0], 200, Modulate(100, 128), Modulate(50, 64), 255))
            << NerraTest::RGBAText(pixels[0]);
        // The draw used the buffer it found. Building another one would need the data that may
        // just have been freed.
        EXPECT_EQ(mesh->GetVBO(), vbo);
    }
    // A skinned mesh keeps its CPU data and builds no buffer here.
    mesh = NerraTest::MakeMesh();
    FillQuad(*mesh, true, color);
    // Four bone entries for four vertices are what make this mesh a skinned one.
    mesh->GetSkin().resize_initialized(4);
    mesh->UploadMeshData(true);
    EXPECT_EQ(mesh->GetVBO(), nullptr);
    EXPECT_NE(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(mesh->GetTotalIndexCount(), 6u);
}

TEST_P(MeshRenderingTest, CopyToVBOFillsACallersBufferThatDrawsTheSame)
{
    const uint8_t color[4] = {255, 128, 64, 255};
    FillQuad(*mesh, true, color);
    Material& material = MakeMaterial("texcoord");
    // This buffer belongs to the test, which gives it back to the device at the end.
    VBO* own = device->CreateVBO();
    ASSERT_NE(own, nullptr);
    NerraTest::PrepareTargetForQuad(*device);
    const ChannelBindings* bindings = material.SetPass(0);
    ASSERT_NE(bindings, nullptr);
    // The pass's own mask decides what is copied, so the buffer holds what the draw below reads.
    EXPECT_TRUE(mesh->CopyToVBO(bindings->GetSourceMask(), *own));
    own->DrawVBO(*bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    std::vector<uint8_t> pixel(4);
    device->CaptureScreenshot(1, 4, 1, 1, pixel.data());
    EXPECT_TRUE(NerraTest::NearRGBA(pixel, 200, Modulate(100, 128), Modulate(50, 64), 255)) << NerraTest::RGBAText(pixel);
    EXPECT_EQ(mesh->GetVBO(), nullptr);   // the mesh's own buffer is not made
    mesh->GetIndexBuffer().clear();
    // With no indices there is nothing to draw, and the copy reports that through its result.
    EXPECT_FALSE(mesh->CopyToVBO(bindings->GetSourceMask(), *own));
    device->DeleteVBO(own);
}

TEST_P(MeshRenderingTest, AfterAnUnloadNothingUploadsUntilTheDataOrTheChannelsChange)
{
    const uint8_t color[4] = {255, 255, 255, 255};
    FillQuad(*mesh, true, color);
    // The wake uploads the mesh by itself, without a draw.
    mesh->AwakeAfterLoad(4);
    ASSERT_NE(mesh->GetVBO(), nullptr);
    const uint32_t uploaded = mesh->GetChannelsInVBO();
    mesh->ReleaseNativeResources();
    EXPECT_EQ(mesh->GetVBO(), nullptr);
    // The mesh remembers which channels it had uploaded. A request within them finds nothing
    // changed, so it gets null and no new buffer.
    EXPECT_EQ(mesh->GetSharedVBO(uploaded), nullptr);
    // A channel outside the uploaded ones, or a change, builds a new buffer.
    EXPECT_NE(mesh->GetSharedVBO(uploaded | kUV1), nullptr);
    mesh->ReleaseNativeResources();
    // The same mask as in the refused request; the dirty positions alone make the difference.
    mesh->SetChannelsDirty(kPosition, false);
    EXPECT_NE(mesh->GetSharedVBO(uploaded), nullptr);
    // An empty index buffer deletes the buffer.
    mesh->GetIndexBuffer().clear();
    // The array was emptied directly, so the change has to be reported by hand before the mesh
    // looks at its indices again.
    mesh->SetChannelsDirty(0, true);
    EXPECT_EQ(mesh->GetSharedVBO(uploaded), nullptr);
}

TEST_P(MeshRenderingTest, AFileOfFloatChannelsWithHalfCompressionIsReadAsZerosWhereItCannotNarrow)
{
    // As a file holds it: float positions and normals, the mesh asking for half-precision streams.
    VertexData written;
    written.Resize(3, kPosition | kNormal, kStreamsSingle, kChannelsFloat);
    // Both channels are floats, so writing 1.0 every four bytes sets each component of each vertex
    // to 1.
    for (uint32_t i = 0; i < written.GetDataSize(); i += 4)
    {
        const float one = 1.0f;
        std::memcpy(written.GetDataPtr() + i, &one, 4);
    }
    dynamic_array<uint8_t> file;
    // Goes through the serializer and back, so the mesh receives its layout the way a load would
    // give it.
    ASSERT_TRUE(WriteDataToBuffer(written, file));
    ASSERT_TRUE(ReadDataFromBuffer(mesh->GetVertexData(), file));
    // Set before the wake, because that is when the stored floats are converted.
    mesh->SetStreamCompression(1);
    NerraTest::LogCapture log;
    mesh->AwakeAfterLoad(1);
    const bool narrowed = GetGraphicsCaps().hasHalfFloatVertex;
    if (GetParam())
    {
        EXPECT_TRUE(narrowed);   // always on ES 3
    }
    if (!narrowed)
        GTEST_SKIP() << "this ES 2 driver has no half-float vertices";
    EXPECT_EQ(log.Count(LogType_Error), 1u);   // the normals; the positions stay floats
    EXPECT_TRUE(log.HasError("Unsupported conversion of vertex formats"));
    const VertexData& data = mesh->GetVertexData();
    // The channel takes its new format even though its values could not be converted, so the
    // layout is the half-float one.
    EXPECT_EQ(data.GetChannel(kVertexChannelNormal).format, kVertexChannelFormatFloat16);
    for (uint32_t v = 0; v < 3; ++v)
    {
        // Eight bytes are room for four 16-bit halves. All of them must be zero, not what is left
        // of the 1.0 floats.
        uint64_t normal;
        std::memcpy(&normal, data.GetChannelBegin(kVertexChannelNormal) + v * data.GetChannelStride(kVertexChannelNormal), 8);
        EXPECT_EQ(normal, 0u);
        float x;
        std::memcpy(&x, data.GetChannelBegin(kVertexChannelPosition) + v * data.GetChannelStride(kVertexChannelPosition), 4);
        // The positions were not narrowed, so a plain float read still finds the 1 that was
        // written.
        EXPECT_EQ(x, 1.0f);
    }
}

// Runs each test above on both devices and puts ES2 or ES3 at the end of its name, so a failure
// shows which one it was.
INSTANTIATE_TEST_SUITE_P(Devices, MeshRenderingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
