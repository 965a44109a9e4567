/*
 * Tests texture uploads, partial updates and image readback of the GLES2 device. Most tests upload
 * small images through the device and then either read the pixels back through GL or inspect the
 * recorded GL calls. Formats the driver lacks are switched off in the graphics caps, which sends
 * the upload through conversion or decompression. The fixture keeps a list of the textures it
 * created and deletes them at the end of each test.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLCopyProgram.h"
#include "Runtime/GfxDevice/RenderSurfacesGLES2.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/TexturesGLES2.h"
#include "Runtime/Textures/Image/DecompressTexture.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <cstring>

using namespace Nerra;
using NerraTest::ES2ProgramTest;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;

namespace
{
    // Adds texture bookkeeping and pixel readback to the program test fixture.
    class TextureUploadTest : public ES2ProgramTest
    {
    protected:
        void TearDown() override
        {
            // Textures go first, while the device that deletes them still exists; the base class
            // takes down the rest afterwards.
            for (TextureID id : ids)
                device->DeleteTexture(id);
            ES2ProgramTest::TearDown();
        }
        TextureID NewTexture()
        {
            ids.push_back(device->CreateTextureID());
            return ids.back();
        }
        // The RGBA pixels of one level (or cube face) of a texture, read through a framebuffer.
        std::vector<uint8_t> ReadLevel(TextureID texture, int width, int height, int level = 0,
                                       GLenum target = GL_TEXTURE_2D)
        {
            std::vector<uint8_t> rgba = NerraTest::ReadTextureLevelRGBA(TextureIdMap::QueryNativeTexture(texture), width,
                                                                        height, level, target);
            // The read binds textures and framebuffers by raw GL calls, so the device must forget
            // its cached state and framebuffers before it draws or uploads again.
            device->InvalidateState();
            ClearFramebufferCacheGLES2();
            return rgba;
        }
        static std::vector<uint8_t> Bytes(std::initializer_list<int> values)
        {
            std::vector<uint8_t> bytes;
            for (int v : values)
                bytes.push_back(uint8_t(v));
            return bytes;
        }

        std::vector<TextureID> ids;
    };

    std::vector<GLCall> Uploads(const GLESCallRecorder& recorder)
    {
        return recorder.CallsTo("glTexImage2D");
    }
}

// Every case holds the same kind of 2 x 2 image in its own byte order, and the expected RGBA shows
// the conversion. The ARGB bytes 128, 0, 255, 0 become 0, 255, 0, 128, and the BGR bytes 30, 20,
// 10 become 10, 20, 30 with an alpha of 255.
TEST_F(TextureUploadTest, PlainLevelsUploadExactlyOrConverted)
{
    struct Case
    {
        const char* what;
        int format;
        // For RGB565 the low byte comes first: 0x00, 0xF8 is 0xF800, which is full red.
        std::vector<uint8_t> level0;   // 2 x 2
        std::vector<uint8_t> expected; // RGBA of level 0
    };
    const Case cases[] = {
        {"RGBA32", kTexFormatRGBA32, Bytes({255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 10, 20, 30, 40}),
         Bytes({255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 10, 20, 30, 40})},
        {"ARGB32", kTexFormatARGB32, Bytes({255, 255, 0, 0, 128, 0, 255, 0, 64, 0, 0, 255, 40, 10, 20, 30}),
         Bytes({255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 10, 20, 30, 40})},
        {"BGR24", kTexFormatBGR24, Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 30, 20, 10}),
         Bytes({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255})},
        {"RGB565", kTexFormatRGB565, Bytes({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}),
         // uploaded as it is: full channels read back full
         Bytes({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Level 1 (1 x 1) is the first pixel of level 0.
        std::vector<uint8_t> data = c.level0;
        const int pixelBytes = GetBytesPerPixel(c.format);
        // The levels lie one after the other in the data, so level 1 starts right after the four
        // pixels of level 0.
        data.insert(data.end(), c.level0.begin(), c.level0.begin() + pixelBytes);
        const TextureID texture = NewTexture();
        LogCapture log;
        device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 2, 2, c.format, 2, 0, 0, 0, 0);
        EXPECT_EQ(log.Count(LogType_Error), 0u) << log.ConsoleText();
        EXPECT_EQ(ReadLevel(texture, 2, 2), c.expected);
        EXPECT_EQ(ReadLevel(texture, 1, 1, 1), std::vector<uint8_t>(c.expected.begin(), c.expected.begin() + 4));
        size_t size = 0;
        void* owner = nullptr;
        // The texture's memory is registered under its ID, cast to a pointer. The size is that of
        // the source data and not of the converted pixels: for BGR24 it is 12 + 3 = 15 bytes.
        ASSERT_TRUE(GetExternalAllocation(reinterpret_cast<void*>(uintptr_t(texture.m_ID)), size, owner));
        EXPECT_EQ(size, data.size());
    }
}

// The result is compared with a direct call to the decompressor for each level. Since the bytes
// are arbitrary, any mistake in the offset of a level or in the length of a row changes the
// pixels.
TEST_F(TextureUploadTest, PVRTCDecompressesDownToItsSmallestLevels)
{
    // 8 x 8 PVRTC 4 bits a pixel with its 4 x 4, 2 x 2 and 1 x 1 levels, of arbitrary bytes.
    const std::vector<uint8_t> data = NerraTest::ArbitraryMipChain(8, kTexFormatPVRTC_RGBA4, 12345u);
    const TextureID texture = NewTexture();
    LogCapture log;
    GLESCallRecorder recorder;
    device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 8, 8, kTexFormatPVRTC_RGBA4, 4, 0,
                            0, 0, 0);
    EXPECT_NE(log.ConsoleText().find("WARNING: PVRTC texture format is not supported, decompressing texture\n"),
              std::string::npos);
    EXPECT_TRUE(recorder.CallsTo("glCompressedTexImage2D").empty());
    ASSERT_EQ(Uploads(recorder).size(), 4u);
    const uint8_t* level = data.data();
    for (int i = 0, w = 8; i < 4; ++i, w /= 2)
    {
        SCOPED_TRACE(w);
        // The decompressor writes at least 4 x 4 pixels, so the 2 x 2 and 1 x 1 levels need a
        // buffer larger than themselves.
        std::vector<uint8_t> expected(size_t(std::max(w, 4)) * size_t(std::max(w, 4)) * 4, 0);
        ASSERT_TRUE(DecompressPVRTC(level, w, w, false, std::max(w, 4), expected.data()));
        // Cuts the level out of the padded buffer. For w = 2 a row is 4 pixels or 16 bytes long,
        // and only its first 8 bytes belong to the level.
        std::vector<uint8_t> rows;
        for (int y = 0; y < w; ++y)
            rows.insert(rows.end(), expected.begin() + y * std::max(w, 4) * 4,
                        expected.begin() + (y * std::max(w, 4) + w) * 4);
        EXPECT_EQ(ReadLevel(texture, w, w, i), rows);
        // Moves on by the compressed size of the level, which is not in proportion to w * w once
        // the levels get small.
        level += CalculateImageSize(w, w, kTexFormatPVRTC_RGBA4);
    }
}

// GL needs its levels to start at 0, so when the largest ones are left out, the rest must be
// numbered anew.
TEST_F(TextureUploadTest, OversizedAndSkippedLevelsRenumberTheGLLevels)
{
    GetGraphicsCaps().maxTextureSize = 512;
    std::vector<uint8_t> data(size_t(CalculateMipChainSize(1024, 1024, kTexFormatAlpha8)), 7);
    const TextureID big = NewTexture();
    GLESCallRecorder recorder;
    device->UploadTexture2D(big, kTexDim2D, data.data(), int(data.size()), 1024, 1024, kTexFormatAlpha8, 11, 0, 0,
                            0, 0);
    auto uploads = Uploads(recorder);
    // Of the 11 levels from 1024 down to 1, the first is over the limit of 512. Ten remain, with
    // 512 as GL level 0 and 1 as GL level 9.
    ASSERT_EQ(uploads.size(), 10u);
    EXPECT_EQ(uploads[0].args[1], "0");
    EXPECT_EQ(uploads[0].args[3], "512");
    EXPECT_EQ(uploads[9].args[1], "9");
    EXPECT_EQ(uploads[9].args[3], "1");
    size_t size = 0;
    void* owner = nullptr;
    ASSERT_TRUE(GetExternalAllocation(reinterpret_cast<void*>(uintptr_t(big.m_ID)), size, owner));
    // The registered size still counts the whole chain, including the level that was not uploaded.
    EXPECT_EQ(size, data.size());

    recorder.Clear();
    const TextureID skipped = NewTexture();
    // Skips two levels of an 8 x 8 image, so 8 and 4 are dropped, and 2 and 1 become GL levels 0
    // and 1.
    device->UploadTexture2D(skipped, kTexDim2D, data.data(), int(data.size()), 8, 8, kTexFormatAlpha8, 4, 0, 2, 0, 0);
    uploads = Uploads(recorder);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].args[1], "0");
    EXPECT_EQ(uploads[0].args[3], "2");
    EXPECT_EQ(uploads[1].args[1], "1");
    EXPECT_EQ(uploads[1].args[3], "1");
}

// The warning about the missing format comes once per upload, but the channel swap is reported for
// each of the four levels. DXT1 gets the warning without a swap. Only messages and the number of
// uploads are checked, so the content of the blocks does not matter.
TEST_F(TextureUploadTest, DXTWithoutSupportDecompressesAndSwapsPerLevel)
{
    GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5] = false;
    GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT1] = false;
    std::vector<uint8_t> data(size_t(CalculateMipChainSize(8, 8, kTexFormatDXT5)), 0x33);
    const TextureID texture = NewTexture();
    LogCapture log;
    GLESCallRecorder recorder;
    device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 8, 8, kTexFormatDXT5, 4, 0, 0, 0, 0);
    const std::string console = log.ConsoleText();
    const std::string warning = "WARNING: DXT texture format is not supported, decompressing texture\n";
    ASSERT_NE(console.find(warning), std::string::npos);
    // Searching again from just behind the first match shows that there is no second one.
    EXPECT_EQ(console.find(warning, console.find(warning) + 1), std::string::npos);
    size_t swaps = 0;
    for (size_t at = console.find("swapping DXT channels\n"); at != std::string::npos;
         at = console.find("swapping DXT channels\n", at + 1))
        ++swaps;
    EXPECT_EQ(swaps, 4u);
    EXPECT_EQ(Uploads(recorder).size(), 4u);

    log.Clear();
    const TextureID other = NewTexture();
    device->UploadTexture2D(other, kTexDim2D, data.data(), int(data.size()), 8, 8, kTexFormatDXT1, 1, 0, 0, 0, 0);
    EXPECT_EQ(log.ConsoleText().find("swapping"), std::string::npos);
    EXPECT_NE(log.ConsoleText().find(warning), std::string::npos);
}

TEST_F(TextureUploadTest, WrongDimensionAndCompressedSizes)
{
    LogCapture log;
    const uint8_t pixel[4] = {};
    // The 2D upload accepts no 3D dimension and reports it by its number.
    device->UploadTexture2D(NewTexture(), kTexDim3D, pixel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_TRUE(log.HasError("Incorrect texture dimension! (dimension = 3)"));
    struct Case
    {
        int format, width, height, size;
    };
    // Sizes are counted in whole blocks. A 5 x 5 image in format 12 covers 2 x 2 blocks of 4 x 4
    // pixels, and at 16 bytes each that is 64. Small images still pay for a minimum: 2 x 2 takes 8
    // bytes in format 10 and 32 bytes in format 31.
    const Case cases[] = {{11, 8, 8, 64}, {10, 8, 8, 32}, {10, 2, 2, 8}, {12, 5, 5, 64}, {34, 4, 4, 8},
                          {30, 8, 8, 32}, {32, 4, 4, 32}, {33, 16, 16, 128}, {34, 6, 6, 32}, {35, 2, 2, 8},
                          {36, 5, 5, 64}, {31, 2, 2, 32}};
    for (const Case& c : cases)
    {
        GLint glFormat = 0;
        int size = 0;
        GetCompressedFormatAndSizeGLES2(c.format, false, c.width, c.height, glFormat, size);
        EXPECT_EQ(size, c.size) << c.format;
        EXPECT_GT(glFormat, 0);
    }
    GLint srgb = 0;
    int size = 0;
    // The second argument asks for sRGB, which changes the GL format that is returned for the same
    // texture format.
    GetCompressedFormatAndSizeGLES2(10, true, 4, 4, srgb, size);
    EXPECT_EQ(srgb, GLint(GL_COMPRESSED_SRGB_S3TC_DXT1_EXT));
}

// Red and green depend on the face and blue on the pixel, so a swapped face or a wrong offset
// shows up in the comparison.
TEST_F(TextureUploadTest, CubeFacesUploadTheirOwnData)
{
    std::vector<uint8_t> data;
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 4; ++i)
        {
            const uint8_t rgba[4] = {uint8_t(face * 40), uint8_t(255 - face * 40), uint8_t(i * 60), 255};
            data.insert(data.end(), rgba, rgba + 4);
        }
    const TextureID texture = NewTexture();
    // 16 is the size of one face: 2 x 2 pixels of 4 bytes. Face 3, for example, starts at byte 48,
    // and GL numbers the six face targets consecutively from positive X.
    device->UploadTextureCube(texture, data.data(), int(data.size()), 16, 2, kTexFormatRGBA32, 1, 0, 0);
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(ReadLevel(texture, 2, 2, 0, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face)),
                  std::vector<uint8_t>(data.begin() + face * 16, data.begin() + face * 16 + 16))
            << face;
}

TEST_F(TextureUploadTest, SubImageReplacesARectangle)
{
    std::vector<uint8_t> data(16, 0);
    const TextureID texture = NewTexture();
    device->UploadTexture2D(texture, kTexDim2D, data.data(), 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    const uint8_t argb[4] = {255, 9, 8, 7};
    // Writes one pixel at (1, 1), which is the last of the four and so lies at bytes 12 to 15. The
    // source is ARGB and must arrive as RGBA, like the texture itself.
    device->UploadTextureSubData2D(texture, argb, 4, 0, 1, 1, 1, 1, kTexFormatARGB32, 0);
    const std::vector<uint8_t> read = ReadLevel(texture, 2, 2);
    EXPECT_EQ(std::vector<uint8_t>(read.begin() + 12, read.end()), Bytes({9, 8, 7, 255}));
    // An id without a GL texture: nothing happens.
    GLESCallRecorder recorder;
    device->UploadTextureSubData2D(device->CreateTextureID(), argb, 4, 0, 0, 0, 1, 1, kTexFormatRGBA32, 0);
    EXPECT_TRUE(recorder.CallsTo("glTexSubImage2D").empty());
}

// Float ARGB data becomes half floats where the format is supported and bytes where it is not.
// Both paths must look the same when sampled, so the texture is drawn to the screen instead of
// being read back directly.
TEST_F(TextureUploadTest, ARGBFloatTexturesSampleTheirColours)
{
    const float argb[4][4] = {{1, 1, 0, 0}, {0.5f, 0, 1, 0}, {1, 0, 0, 1}, {0.25f, 0.5f, 0.5f, 0.5f}};
    const GLuint program = CreateTextureCopyProgram();
    const GLuint quad = CreateFullScreenQuadBuffer();
    ASSERT_NE(program, 0u);
    for (bool halfFloats : {true, false})
    {
        SCOPED_TRACE(halfFloats);
        GetGraphicsCaps().supportsTextureFormat[kTexFormatARGBFloat] = halfFloats;
        const TextureID texture = NewTexture();
        LogCapture log;
        GLESCallRecorder recorder;
        device->UploadTexture2D(texture, kTexDim2D, reinterpret_cast<const uint8_t*>(argb), 64, 2, 2,
                                kTexFormatARGBFloat, 1, 0, 0, 0, 0);
        EXPECT_EQ(log.Count(LogType_Error), 0u) << log.ConsoleText();
        ASSERT_EQ(recorder.CallsTo("glTexImage2D").size(), 1u);
        // Argument 7 of glTexImage2D is the component type, which tells the two paths apart.
        EXPECT_EQ(recorder.CallsTo("glTexImage2D")[0].args[7],
                  std::to_string(halfFloats ? GL_HALF_FLOAT_OES : GL_UNSIGNED_BYTE));
        const GLuint name = TextureIdMap::QueryNativeTexture(texture);
        ::glBindTexture(GL_TEXTURE_2D, name);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const float black[4] = {0, 0, 0, 0};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        // The 2 x 2 texture is stretched over 16 x 16 pixels, so each texel covers 8 x 8. The
        // points (2, 2), (13, 2) and (13, 13) fall well inside the first, second and fourth texel,
        // and nearest filtering keeps their neighbours out.
        device->SetViewport(0, 0, 16, 16);
        ::glDisable(GL_BLEND);
        DrawTextureCopy(program, ::glGetUniformLocation(program, "u_tex"), quad, name);
        // Needed after raw GL drawing, since the device did not see the changes to bindings and
        // state.
        device->AfterDirectGLDraw();
        EXPECT_TRUE(NerraTest::NearRGBA(Pixel(2, 2), 255, 0, 0, 255));
        EXPECT_TRUE(NerraTest::NearRGBA(Pixel(13, 2), 0, 255, 0, 128));
        // 0.5 becomes about 128 and 0.25 about 64. Blending is off, so the alpha arrives as it was
        // sampled.
        EXPECT_TRUE(NerraTest::NearRGBA(Pixel(13, 13), 128, 128, 128, 64));
    }
    ::glDeleteProgram(program);
    ::glDeleteBuffers(1, &quad);
}

// The clear colour is known, so the expected bytes are too: 0.5 gives about 128 and 0.75 about
// 191.
TEST_F(TextureUploadTest, ReadbackIntoImagesOfAClearedTarget)
{
    const float teal[4] = {0.0f, 0.5f, 0.75f, 1.0f};
    device->Clear(kGfxClearAll, teal, 1.0f, 0);
    std::vector<uint8_t> rgb(4 * 4 * 3, 0);
    ImageReference rgbImage(4, 4, 12, kTexFormatRGB24, rgb.data());
    // Places a 2 x 2 rectangle at (1, 1) of the 4 x 4 image. With rows of 12 bytes and 3 bytes per
    // pixel, the first pixel written starts at 12 + 3 = 15, and its green and blue follow at 16
    // and 17.
    ASSERT_TRUE(device->ReadbackImage(rgbImage, 0, 0, 2, 2, 1, 1));
    EXPECT_EQ(rgb[0], 0);   // outside the rectangle
    EXPECT_NEAR(rgb[12 + 3 + 1], 128, 1);
    EXPECT_NEAR(rgb[12 + 3 + 2], 191, 1);

    std::vector<uint8_t> argb(2 * 2 * 4, 0);
    ImageReference argbImage(2, 2, 8, kTexFormatARGB32, argb.data());
    GLESCallRecorder recorder;
    ASSERT_TRUE(device->ReadbackImage(argbImage, 0, 0, 2, 2, 0, 0));
    // In ARGB order alpha comes first and green is at index 2.
    EXPECT_EQ(argb[0], 255);
    EXPECT_NEAR(argb[2], 128, 1);
    ASSERT_EQ(recorder.CallsTo("glReadPixels").size(), 1u);
    // GL is asked for RGBA even though the image is ARGB, so the channels are reordered after the
    // read.
    EXPECT_EQ(recorder.CallsTo("glReadPixels")[0].args[4], std::to_string(GL_RGBA));

    std::vector<uint8_t> floats(64, 0);
    ImageReference floatImage(2, 2, 32, kTexFormatARGBFloat, floats.data());
    // Float images cannot be filled by readback, and the call says so by returning false.
    EXPECT_FALSE(device->ReadbackImage(floatImage, 0, 0, 2, 2, 0, 0));
}
