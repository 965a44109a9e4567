/*
 * Checks the helpers that sit between the GLES devices and raw GL: the cached program binding,
 * names made on demand, the vertex colour flag and the pool of constant buffers. Each
 * parameterized test makes a context and a device, then counts the calls seen by GLESCallRecorder,
 * so a call saved by a cache shows up as a missing entry. The device state comes from
 * GetDeviceStateGLES20() in the ES 3 test too.
 */
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Nerra;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;

namespace
{
    // The parameter picks both the context and the device: true for ES 3, false for ES 2. The two
    // must match, so both are chosen from the same value.
    class SharedGLTest : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(CreateHeadlessGLContext(context, 8, 8, GetParam(), error)) << error;
            LogCapture quiet;
            device.reset(GetParam() ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
        }
        void TearDown() override
        {
            device.reset();
            DestroyHeadlessGLContext(context);
            GetGraphicsCaps() = GraphicsCaps();
        }

        HeadlessGLContext context;
        std::unique_ptr<GfxDeviceGLES> device;
    };

    // Two empty classes give two suites, so each can be instantiated with its own single parameter
    // value.
    class ES2Test : public SharedGLTest {};
    class ES3Test : public SharedGLTest {};
}

TEST_P(ES2Test, UseProgramCachedSkipsTheCurrentProgram)
{
    DeviceStateGLES20& state = GetDeviceStateGLES20();
    const GLuint program = glCreateProgram();
    GLESCallRecorder recorder;
    UseProgramCached(state, program);
    UseProgramCached(state, program);
    EXPECT_EQ(recorder.CallsTo("glUseProgram").size(), 1u);
    device->InvalidateState();
    // No program has the name -1, so after an invalidation the next use is sent even for the
    // program that was current before.
    EXPECT_EQ(state.activeProgram, -1);
    UseProgramCached(state, program);
    // Program 0 is a real change and is sent too: one call before the invalidation and two after
    // it make three.
    UseProgramCached(state, 0);
    ASSERT_EQ(recorder.CallsTo("glUseProgram").size(), 3u);
    EXPECT_EQ(recorder.CallsTo("glUseProgram")[2].args[0], "0");
    glDeleteProgram(program);

    SetTopologyForKey(state, kPrimitivePoints);
    EXPECT_EQ(state.topology, int(kPrimitivePoints));
}

TEST_P(ES2Test, TextureAndFramebufferNamesAreMadeOnce)
{
    const TextureID id = device->CreateTextureID();
    GLESCallRecorder recorder;
    const GLuint name = GetOrCreateGLTextureName(id);
    EXPECT_NE(name, 0u);
    EXPECT_EQ(GetOrCreateGLTextureName(id), name);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(id), name);
    EXPECT_EQ(recorder.CallsTo("glGenTextures").size(), 1u);
    device->DeleteTexture(id);

    // Zero means that no name exists yet. The helper writes the new name back through the
    // reference, and that is what keeps the second call from generating another.
    GLuint framebuffer = 0;
    const GLuint made = EnsureFramebufferName(framebuffer);
    EXPECT_NE(made, 0u);
    EXPECT_EQ(framebuffer, made);
    EXPECT_EQ(EnsureFramebufferName(framebuffer), made);
    EXPECT_EQ(recorder.CallsTo("glGenFramebuffers").size(), 1u);
    glDeleteFramebuffers(1, &framebuffer);

    // Without render-to-texture support the helper returns 0. TearDown resets the record, so the
    // changed flag does not reach other tests.
    GetGraphicsCaps().hasRenderToTexture = false;
    GLuint none = 0;
    EXPECT_EQ(EnsureFramebufferName(none), 0u);
}

TEST_P(ES2Test, VertexColourFlagReachesTheActiveDevice)
{
    // The fixture keeps ownership. The global pointer is set back to null below, before TearDown
    // deletes the device it points to.
    SetGfxDevice(device.get());
    SetVertexColorPresent(true);
    EXPECT_TRUE(device->IsVertexColorPresent());
    SetVertexColorPresent(false);
    EXPECT_FALSE(device->IsVertexColorPresent());
    SetGfxDevice(nullptr);
    // Without a device nothing happens.
    SetVertexColorPresent(true);
}

TEST_P(ES3Test, ConstantBuffersOnePerKeyUploadOnlyChangesAndBindOnce)
{
    ASSERT_NE(gGLExt->BindBufferBase, nullptr);
    ConstantBufferPool& pool = GetDeviceStateGLES20().constantBuffers;
    GLESCallRecorder recorder;
    const uint32_t key = pool.Get(5, 64);
    // The key packs the id into the low 16 bits and the size above them, so the same id with
    // another size is another record.
    EXPECT_EQ(key, 5u | (64u << 16));
    EXPECT_EQ(pool.Get(5, 64), key);
    pool.Get(5, 128);
    EXPECT_EQ(recorder.CallsTo("glGenBuffers").size(), 2u);
    ASSERT_EQ(pool.GetCount(), 2u);
    size_t size = 0;
    void* owner = nullptr;
    // The pool registers each buffer's memory under a made-up address, the GL name with the top
    // two bits set, and the lookup has to form the same value.
    EXPECT_TRUE(GetExternalAllocation(reinterpret_cast<void*>(uintptr_t(pool.GetRecord(0).buffer | 0xC0000000u)),
                                      size, owner));
    EXPECT_EQ(size, 64u);

    // Find returns the record's position and also stores the binding index in it. An id that is
    // not in the pool gives -1.
    EXPECT_EQ(pool.Find(5, 2, 64), 0);
    EXPECT_EQ(pool.Find(6, -1, 64), -1);
    EXPECT_EQ(pool.GetRecord(0).bindIndex, 2);
    EXPECT_EQ(pool.GetRecord(1).bindIndex, -1);

    // New records are dirty: the first commit uploads both and binds the bound one.
    pool.Commit();
    EXPECT_EQ(recorder.CallsTo("glBufferData").size(), 4u);   // two at creation, two uploads
    ASSERT_EQ(recorder.CallsTo("glBindBufferBase").size(), 1u);
    EXPECT_EQ(recorder.CallsTo("glBindBufferBase")[0].args[1], "2");

    // Unchanged bytes leave the record clean; a second commit sends nothing.
    recorder.Clear();
    // A new record's contents are zero, so writing zeros changes nothing and must not mark it
    // dirty.
    const float zeros[4] = {};
    pool.SetData(0, 16, zeros, sizeof(zeros));
    EXPECT_FALSE(pool.GetRecord(0).dirty);
    pool.Commit();
    EXPECT_TRUE(recorder.Calls().empty());

    // A changed word uploads once; writes past the end are ignored.
    const uint32_t word = 0x3F800000u;
    // Offset 60 plus 4 bytes ends exactly at the size of 64 and is accepted. Offset 62 would end
    // at 66, and -4 starts before the buffer, so neither is written.
    pool.SetData(0, 60, &word, 4);
    EXPECT_TRUE(pool.GetRecord(0).dirty);
    pool.SetData(0, 62, &word, 4);
    pool.SetData(0, -4, &word, 4);
    pool.Commit();
    EXPECT_EQ(recorder.CallsTo("glBufferData").size(), 1u);
    EXPECT_TRUE(recorder.CallsTo("glBindBufferBase").empty());

    // After the bindings are reset and set again, the slot still holds the buffer: no new bind.
    pool.ResetBindings();
    EXPECT_EQ(pool.GetRecord(0).bindIndex, -1);
    pool.Find(5, 2, 64);
    pool.Commit();
    EXPECT_TRUE(recorder.CallsTo("glBindBufferBase").empty());

    recorder.Clear();
    // The name is kept because Clear removes the record, and the last check needs it to show that
    // the memory was unregistered.
    const GLuint first = pool.GetRecord(0).buffer;
    pool.Clear();
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_EQ(recorder.CallsTo("glDeleteBuffers").size(), 2u);
    EXPECT_FALSE(GetExternalAllocation(reinterpret_cast<void*>(uintptr_t(first | 0xC0000000u)), size, owner));
}

INSTANTIATE_TEST_SUITE_P(OpenGLES2, ES2Test, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(OpenGLES3, ES3Test, ::testing::Values(true));

// Runs without a device or context: the ids must already exist, and interning the same text again
// must return the same id.
TEST(FixedFunctionBlockNames, AreInternedAtStart)
{
    EXPECT_NE(GetFFTransformBlockNameID(), -1);
    EXPECT_NE(GetFFTransformBlockNameID(), GetFFUVTransformBlockNameID());
    EXPECT_EQ(InternPropertyName("_ffTransform"), GetFFTransformBlockNameID());
    EXPECT_EQ(InternPropertyName("_ffUVTransform"), GetFFUVTransformBlockNameID());
}
