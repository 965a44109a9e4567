/*
 * Tests the three ways of handing bone matrices to a skinning shader: as a uniform array, in a
 * uniform buffer and as a float texture. Each method is driven in the order a draw needs:
 * GetBuffer returns memory for the bone floats, the test fills it, Upload finishes the write, Bind
 * attaches the data and AfterDraw ends the use. A call recorder set up around a step shows which
 * GL calls that step made. The graphics caps are global, and several tests change them to force a
 * path or a limit.
 */
#include "Runtime/GfxDevice/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/TFSkinningProgramGLES30.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES3DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;

namespace
{
    // Bone data of n bones: bone b's floats are b * 100 + i.
    void FillBones(float* data, int bones)
    {
        // A bone has 12 floats, so i stays far below 100 and no two floats of the data are equal.
        // Bone 1's float 1 is 101 at index 13, and 16 bones end with 1511 at index 191.
        for (int b = 0; b < bones; ++b)
            for (int i = 0; i < kTFFloatsPerBone; ++i)
                data[b * kTFFloatsPerBone + i] = float(b * 100 + i);
    }

    // Reads through the general uniform buffer binding, so the indexed binding points that shaders
    // use stay as they are.
    std::vector<float> ReadUniformBuffer(GLuint buffer, int floats)
    {
        // If mapping fails, the -1 values remain, and they match nothing that FillBones writes.
        std::vector<float> data(size_t(floats), -1.0f);
        ::glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        if (const void* mapped = ::glMapBufferRange(GL_UNIFORM_BUFFER, 0, GLsizeiptr(floats * 4), GL_MAP_READ_BIT))
        {
            std::memcpy(data.data(), mapped, data.size() * 4);
            ::glUnmapBuffer(GL_UNIFORM_BUFFER);
        }
        ::glBindBuffer(GL_UNIFORM_BUFFER, 0);
        return data;
    }

    using TFMethodES3Test = NerraTest::ES3DeviceTest;
}

// Counts go up to the next multiple of 8: 9 becomes 16, 8 stays 8, and a negative count gives 0
// just as an empty one does.
TEST(TFMethods, PaddedBoneCountRoundsUpToEight)
{
    const struct { int bones, padded; } cases[] = {{20, 24}, {8, 8}, {0, 0}, {1, 8}, {9, 16}, {-3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetTFPaddedBoneCount(c.bones), c.padded) << c.bones;
}

// The order of preference is uniform array, uniform buffer, texture. A bone takes 12 components or
// 48 bytes, so 80 bones need 960 of the 1024 components and fit, while 88 would need 1056. Those
// 88 bones fill a block of 4224 bytes exactly; with 4223 the choice falls to the texture.
TEST(TFMethods, CreateTakesTheFirstMethodThatFitsTheCapabilities)
{
    // A copy, because GetGraphicsCaps hands out the global object that the cases write to.
    const GraphicsCaps saved = GetGraphicsCaps();
    const struct
    {
        int padded;
        // When false, the uniform buffer is passed over even if the block size would be ample.
        bool bufferAllowed;
        int blockSize;
        int textureSize;
        int kind;
    } cases[] = {
        {80, true, 4224, 4096, kTFMethodUniform},
        {88, true, 4224, 4096, kTFMethodUniformBuffer},
        {88, true, 4223, 4096, kTFMethodTexture},
        {88, false, 65536, 4096, kTFMethodTexture},
        // Beyond every method the texture still takes it.
        {8192, true, 65536, 4096, kTFMethodTexture},
    };
    for (const auto& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxVertexUniformComponents = 1024;
        caps.tfBonesInUniformBuffer = c.bufferAllowed;
        caps.maxUniformBlockSize = c.blockSize;
        caps.maxTextureSize = c.textureSize;
        std::unique_ptr<TFMethod> method(CreateTFMethod(c.padded));
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(method->GetKind(), c.kind) << c.padded << " bones, block " << c.blockSize;
    }
    // Puts the real caps back, so the next part differs from them only in the four values it sets.
    GetGraphicsCaps() = saved;

    // What each method takes, at the edges of the same limits.
    GetGraphicsCaps().maxVertexUniformComponents = 1024;
    GetGraphicsCaps().tfBonesInUniformBuffer = true;
    GetGraphicsCaps().maxUniformBlockSize = 4224;
    GetGraphicsCaps().maxTextureSize = 64;
    UniformTFMethod uniform;
    UniformBufferTFMethod uniformBuffer;
    TextureTFMethod texture;
    // 81 bones take 972 components and 82 would take 984, so the method stops short of the 85
    // bones that 1024 / 12 would give.
    EXPECT_TRUE(uniform.SupportsBoneCount(81));
    EXPECT_FALSE(uniform.SupportsBoneCount(82));
    // 88 * 48 is exactly 4224 bytes; 96, the next padded count, needs 4608.
    EXPECT_TRUE(uniformBuffer.SupportsBoneCount(88));
    EXPECT_FALSE(uniformBuffer.SupportsBoneCount(96));
    // Each bone is one row of the texture, so the size limit of 64 is also the bone limit.
    EXPECT_TRUE(texture.SupportsBoneCount(64));
    EXPECT_FALSE(texture.SupportsBoneCount(72));
    GetGraphicsCaps() = saved;
}

// The count passed to glUniform4fv is in vectors, not floats: 8 bones of three vec4 each make 24.
// The recorder starts after Upload, which shows that the send happens in Bind, to the location
// given there.
TEST_F(TFMethodES3Test, UniformMethodSendsItsArrayAsVectors)
{
    UniformTFMethod method;
    float* data = method.GetBuffer(8 * kTFFloatsPerBone);
    FillBones(data, 8);
    // Another count resizes; the same count keeps the array.
    EXPECT_EQ(method.GetBuffer(8 * kTFFloatsPerBone), data);
    method.Upload();
    GLESCallRecorder recorder;
    method.Bind(5);
    const std::vector<GLCall> calls = recorder.CallsTo("glUniform4fv");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], "5");
    EXPECT_EQ(calls[0].args[1], "24");
}

TEST_F(TFMethodES3Test, UniformBufferMethodWritesAPooledBufferAndGivesItBack)
{
    for (bool mapping : {true, false})
    {
        SCOPED_TRACE(mapping ? "mapped" : "scratch");
        GetGraphicsCaps().hasMapBufferRange = mapping;
        DataBufferPoolGLES30& pool = GetDataBufferPoolGLES30();
        UniformBufferTFMethod method;
        {
            GLESCallRecorder recorder;
            FillBones(method.GetBuffer(16 * kTFFloatsPerBone), 16);
            method.Upload();
            // The data goes in either through a mapping or through one copy from scratch memory,
            // never both.
            EXPECT_EQ(recorder.CallsTo("glMapBufferRange").size(), mapping ? 1u : 0u);
            EXPECT_EQ(recorder.CallsTo("glBufferSubData").size(), mapping ? 0u : 1u);
        }
        DataBufferGLES30* buffer = method.GetDataBuffer();
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetUsage(), uint32_t(kDataBufferDynamicUniforms));
        EXPECT_GE(buffer->GetSize(), size_t(16 * kTFFloatsPerBone * 4));
        EXPECT_EQ(buffer->GetUpdatedFrame(), pool.GetFrame());
        // Kept because AfterDraw drops the method's pointer; the name later proves that the same
        // GL buffer came back.
        const GLuint name = buffer->GetName();
        const std::vector<float> stored = ReadUniformBuffer(name, 16 * kTFFloatsPerBone);
        EXPECT_EQ(stored[0], 0.0f);
        EXPECT_EQ(stored[13], 101.0f);
        EXPECT_EQ(stored[16 * kTFFloatsPerBone - 1], 1511.0f);

        {
            GLESCallRecorder recorder;
            // No uniform location is needed: the buffer goes to uniform buffer point 0, where the
            // program's block reads.
            method.Bind(-1);
            const std::vector<GLCall> binds = recorder.CallsTo("glBindBufferBase");
            ASSERT_EQ(binds.size(), 1u);
            EXPECT_EQ(binds[0].args, (std::vector<std::string>{std::to_string(GL_UNIFORM_BUFFER), "0",
                                                               std::to_string(name)}));
        }
        // Compared as a difference, since the pool is shared and may already hold waiting buffers.
        const size_t pending = pool.GetPendingCount();
        method.AfterDraw();
        EXPECT_EQ(method.GetDataBuffer(), nullptr);
        // Used this frame: it waits two frames, then the next request of that size takes it again.
        EXPECT_EQ(pool.GetPendingCount(), pending + 1);
        device->EndFrame();
        device->BeginFrame();
        device->EndFrame();
        device->BeginFrame();
        EXPECT_EQ(pool.GetPendingCount(), pending);
        method.GetBuffer(16 * kTFFloatsPerBone);
        ASSERT_NE(method.GetDataBuffer(), nullptr);
        EXPECT_EQ(method.GetDataBuffer()->GetName(), name);
        method.Upload();
    }
}

// The method binds its buffer without going through the constant buffer pool. The test leaves the
// block alone between the two commits, so a bind in the second one shows the pool knows that its
// earlier binding no longer holds.
TEST_F(TFMethodES3Test, UniformBufferBindMakesTheDeviceBindItsBlockAgain)
{
    ConstantBufferPool& blocks = GetDeviceStateGLES20().constantBuffers;
    blocks.Get(7, 64);
    blocks.Find(7, 0, 64);
    blocks.Commit();
    UniformBufferTFMethod method;
    FillBones(method.GetBuffer(8 * kTFFloatsPerBone), 8);
    method.Upload();
    method.Bind(-1);
    method.AfterDraw();
    GLESCallRecorder recorder;
    blocks.Commit();
    EXPECT_EQ(recorder.CallsTo("glBindBufferBase").size(), 1u);
}

// Each texture remembers its own height, and storage is made again only when the bone count
// differs from it. Texture 1 goes from 8 to 16 rows at the fifth draw and is allocated anew, while
// texture 2 still has 8 rows at the sixth and only takes new contents.
TEST_F(TFMethodES3Test, TextureMethodTakesItsThreeTexturesInTurn)
{
    TextureTFMethod method;
    GLESCallRecorder recorder;
    // (bones, texture used, whether its storage is made again)
    const struct { int bones, index; bool allocates; } draws[] = {
        {8, 0, true}, {8, 1, true}, {8, 2, true}, {8, 0, false},
        {16, 1, true}, {8, 2, false}, {16, 0, true}, {16, 1, false},
    };
    std::vector<GLuint> names;
    for (const auto& d : draws)
    {
        SCOPED_TRACE(::testing::Message() << d.bones << " bones on texture " << d.index);
        recorder.Clear();
        EXPECT_EQ(method.GetCurrentIndex(), d.index);
        FillBones(method.GetBuffer(d.bones * kTFFloatsPerBone), d.bones);
        method.Upload();
        const std::vector<GLCall> images = recorder.CallsTo("glTexImage2D");
        EXPECT_EQ(images.size(), d.allocates ? 1u : 0u);
        EXPECT_EQ(recorder.CallsTo("glTexSubImage2D").size(), d.allocates ? 0u : 1u);
        if (d.allocates)
        {
            ASSERT_EQ(images.size(), 1u);
            EXPECT_EQ(images[0].args[2], std::to_string(GL_RGBA32F));
            // Three RGBA texels across hold the 12 floats of one bone.
            EXPECT_EQ(images[0].args[3], "3");
            EXPECT_EQ(images[0].args[4], std::to_string(d.bones));
            EXPECT_EQ(images[0].args[7], std::to_string(GL_FLOAT));
        }
        // Cleared so that only binds made by Bind are counted, not those of the upload.
        recorder.Clear();
        method.Bind(-1);
        const std::vector<GLCall> binds = recorder.CallsTo("glBindTexture");
        ASSERT_EQ(binds.size(), 1u);
        EXPECT_EQ(binds[0].args[1], std::to_string(method.GetTexture(d.index)));
        EXPECT_EQ(recorder.CallsTo("glActiveTexture").at(0).args[0], std::to_string(GL_TEXTURE0));
        method.AfterDraw();
        names.push_back(method.GetTexture(d.index));
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    EXPECT_NE(names[0], names[2]);
    EXPECT_EQ(names[3], names[0]);
    // Eight draws have moved the index on eight times, and 8 % 3 is 2.
    EXPECT_EQ(method.GetCurrentIndex(), 2);
    EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
}

// Both SetTexture calls have the same arguments. If the method did not tell the device that unit 0
// changed hands, the second call would look redundant and later draws would sample bone data.
TEST_F(TFMethodES3Test, TextureMethodLeavesTheDeviceTextureCacheTrue)
{
    const TextureID texture = NewTexture();
    const uint8_t white[4] = {255, 255, 255, 255};
    device->UploadTexture2D(texture, kTexDim2D, white, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    TextureTFMethod method;
    FillBones(method.GetBuffer(8 * kTFFloatsPerBone), 8);
    method.Upload();
    method.Bind(-1);
    method.AfterDraw();
    // The device must bind its texture again: unit 0 no longer holds it.
    GLESCallRecorder recorder;
    device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    EXPECT_EQ(recorder.CallsTo("glBindTexture").size(), 1u);
    GLint bound = 0;
    ::glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), TextureIdMap::QueryNativeTexture(texture));
}
