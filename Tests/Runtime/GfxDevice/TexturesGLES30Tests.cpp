/*
 * Checks how a GLES 3.0 device turns engine textures into GL uploads: which GL formats it picks,
 * which source formats it converts or decompresses, and what it logs and registers as memory. One
 * test reads the format table directly; the others share a fixture that owns the device and follow
 * one path. They build source bytes, upload them under a call recorder and often a log capture,
 * then compare the recorded GL arguments, console text, pixels read back or sampled, and
 * registered byte count. The capability table steers the path between native upload and
 * decompression, so a test that depends on it checks or changes it before uploading.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/TexturesGLES30.h"
#include "Runtime/Textures/Image/DecompressTexture.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES3DeviceTestSupport.h"

#include <cstring>

using namespace Nerra;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;
using NerraTest::NearRGBA;

namespace
{
    // Adds a view of the memory bookkeeping to the device fixture, so a test can compare the bytes
    // registered for a texture with the bytes it handed over.
    class TextureUploadES3Test : public NerraTest::ES3DeviceTest
    {
    protected:
        // Looks the size up under the texture's allocation key, which must also be the recorded
        // owner. A missing entry fails the expectation, so a result of 0 in a passing test means
        // an entry of zero bytes, not an absent one.
        size_t RegisteredBytes(TextureID texture)
        {
            size_t size = 0;
            void* owner = nullptr;
            EXPECT_TRUE(GetExternalAllocation(GetTextureAllocationKey(texture), size, owner));
            EXPECT_EQ(owner, GetTextureAllocationKey(texture));
            return size;
        }
    };

    // The index is the zero-based position in the GL call: for glTexImage2D, 1 is the level, 2 the
    // internal format, 3 the width and 7 the type. A position past the recorded arguments throws
    // from at() instead of reading garbage.
    std::string Arg(const GLCall& call, size_t index) { return call.args.at(index); }
    // Recorded arguments are text, so an enum has to be turned into its decimal form before it can
    // be compared with one.
    std::string Enum(GLenum value) { return std::to_string(value); }

    // Count of non-overlapping occurrences of needle.
    size_t Occurrences(const std::string& text, const std::string& needle)
    {
        size_t count = 0;
        // The search resumes after the whole match, so "aa" is found once in "aaa". The needle
        // must not be empty, or the position would never advance.
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
            ++count;
        return count;
    }

    // A chain of levels, level l filled with the byte fill + l.
    std::vector<uint8_t> Chain(int width, int height, int format, int levels, int fill)
    {
        // Levels are packed back to back, largest first, with no padding between them. Sides are
        // clamped to 1, so a chain may go on after the shorter side has run out. The different
        // fill bytes tell the levels apart.
        std::vector<uint8_t> data;
        for (int l = 0; l < levels; ++l)
            data.insert(data.end(), size_t(CalculateImageSize(std::max(width >> l, 1), std::max(height >> l, 1), format)),
                        uint8_t(fill + l));
        return data;
    }
}

// Needs no device: the table lookup and the sRGB choice are plain functions of the format code.
TEST(TextureFormatTableGLES30Test, RowsByCode)
{
    struct Case
    {
        // The kind decides which other columns are filled. In the rows below, 0 leaves all of them
        // zero, 1 has an internal format, format and type, 2 has just a code to convert to, and 3
        // has compressed internal formats without format or type.
        int code, kind;
        GLenum internal, srgb, format, type;
        // A format code, not a GL enum: code 5 names 4, the RGBA8 row, and code 8 names 3, the
        // RGB8 row.
        int convertTo;
    };
    // Besides usable formats, the list covers codes with an empty row (0, 14, 29, 40) and codes
    // such as 60 and -1, which must also give an all-zero row. Codes 48 and 54 share one ASTC
    // enum, so the mapping is not one to one.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {1, 1, GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE, 0},
        {3, 1, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0},
        {4, 1, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0},
        {5, 2, 0, 0, 0, 0, 4},
        {6, 1, GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT, 0},
        {8, 2, 0, 0, 0, 0, 3},
        {9, 1, GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0},
        {12, 3, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, 0},
        {13, 1, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},
        {14, 0, 0, 0, 0, 0, 0},
        {29, 0, 0, 0, 0, 0, 0},
        {33, 3, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0, 0},
        {34, 3, GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, 0},
        {37, 2, 0, 0, 0, 0, 4},
        {40, 0, 0, 0, 0, 0, 0},
        {44, 3, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, 0, 0},
        {47, 3, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, 0, 0},
        {48, 3, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0, 0, 0, 0},
        {53, 3, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, 0, 0},
        {54, 3, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0, 0, 0, 0},
        {57, 3, GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0, 0, 0, 0},
        {60, 0, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        // The lookup returns a reference, so even -1 has to yield a real row that can be read.
        const TextureFormatGLES30& row = GetTextureFormatGLES30(c.code);
        EXPECT_EQ(row.kind, c.kind);
        EXPECT_EQ(row.internalFormat, c.internal);
        EXPECT_EQ(row.srgbInternalFormat, c.srgb);
        EXPECT_EQ(row.format, c.format);
        EXPECT_EQ(row.type, c.type);
        EXPECT_EQ(row.convertTo, c.convertTo);
    }
    // The sRGB form only where the row has one.
    EXPECT_EQ(ChooseInternalFormatGLES30(GetTextureFormatGLES30(3), true), GLenum(GL_SRGB8));
    // A zero in the sRGB column means there is no such form, and the choice falls back to the
    // plain internal format even when sRGB is asked for.
    EXPECT_EQ(ChooseInternalFormatGLES30(GetTextureFormatGLES30(1), true), GLenum(GL_ALPHA));
    EXPECT_EQ(ChooseInternalFormatGLES30(GetTextureFormatGLES30(34), true), GLenum(GL_COMPRESSED_RGB8_ETC2));
}

TEST_F(TextureUploadES3Test, PlainAndConvertedLevelsArriveWithTheirFormats)
{
    struct Case
    {
        int format;
        std::vector<uint8_t> texel;      // one source pixel, repeated over the 2 x 2 level and its 1 x 1 level
        GLenum internal;
        std::vector<uint8_t> expected;   // RGBA as read back
        const char* warning;             // console line, or nullptr for none
    };
    // The ARGB32 and BGR24 texels hold the same colour as the RGBA32 and RGB24 ones in another
    // byte order: {40, 10, 20, 30} has its alpha first and must come back as {10, 20, 30, 40}.
    // Formats without alpha read back with 255.
    const Case cases[] = {
        {kTexFormatRGBA32, {10, 20, 30, 40}, GL_RGBA8, {10, 20, 30, 40}, nullptr},
        {kTexFormatARGB32, {40, 10, 20, 30}, GL_RGBA8, {10, 20, 30, 40},
         "WARNING: no native support for texture format 5, converting to 4!\n"},
        {kTexFormatRGB24, {10, 20, 30}, GL_RGB8, {10, 20, 30, 255}, nullptr},
        {kTexFormatBGR24, {30, 20, 10}, GL_RGB8, {10, 20, 30, 255},
         "WARNING: no native support for texture format 8, converting to 3!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        std::vector<uint8_t> data;
        // Five texels make the whole chain: four for the 2 x 2 level and one for the 1 x 1 level.
        for (int i = 0; i < 5; ++i)
            data.insert(data.end(), c.texel.begin(), c.texel.end());
        const TextureID texture = NewTexture();
        LogCapture log;
        GLESCallRecorder recorder;
        device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 2, 2, c.format, 2, 0, 0, 0, 0);
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        // An exact comparison, so a warning repeated for the second level would fail: conversion
        // is announced once per upload. The null case is mapped to an empty string because a
        // string cannot be compared with a null pointer.
        EXPECT_EQ(log.ConsoleText(), c.warning ? c.warning : "");
        const auto uploads = recorder.CallsTo("glTexImage2D");
        // This is an assertion because the lines below index into the list and must not run on a
        // shorter one.
        ASSERT_EQ(uploads.size(), 2u);
        EXPECT_EQ(Arg(uploads[0], 2), Enum(c.internal));
        EXPECT_EQ(Arg(uploads[1], 1), "1");
        EXPECT_EQ(Arg(uploads[1], 3), "1");
        const auto alignment = recorder.CallsTo("glPixelStorei");
        ASSERT_FALSE(alignment.empty());
        EXPECT_EQ(Arg(alignment[0], 0), Enum(GL_UNPACK_ALIGNMENT));
        // Rows are tightly packed. A 2-texel RGB row is 6 bytes, and with GL's default alignment
        // of 4 the second row would be read from byte 8 instead of 6.
        EXPECT_EQ(Arg(alignment[0], 1), "1");
        const auto maxLevel = recorder.CallsTo("glTexParameteri");
        ASSERT_EQ(maxLevel.size(), 1u);
        EXPECT_EQ(Arg(maxLevel[0], 1), Enum(GL_TEXTURE_MAX_LEVEL));
        // The maximum level is an index, so two levels give 1.
        EXPECT_EQ(Arg(maxLevel[0], 2), "1");
        std::vector<uint8_t> expected;
        for (int i = 0; i < 4; ++i)
            expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(ReadLevel(texture, 2, 2), expected);
        EXPECT_EQ(ReadLevel(texture, 1, 1, 1), c.expected);
        // Five texels at 4 bytes give 20, and at 3 bytes give 15. Conversion leaves the pixel size
        // alone here, so source and uploaded sizes agree.
        EXPECT_EQ(RegisteredBytes(texture), size_t(5 * (c.format == kTexFormatRGBA32 || c.format == kTexFormatARGB32 ? 4 : 3)));
    }
}

TEST_F(TextureUploadES3Test, ColourSpaceChoosesTheSRGBFormatWhereTheRowHasOne)
{
    struct Case
    {
        int format, colorSpace;
        GLenum internal;
    };
    // Colour spaces 1 and 2 select the sRGB format, while 0 and 3 keep the linear one. Alpha8 has
    // no sRGB form and stays GL_ALPHA even in colour space 1.
    const Case cases[] = {{kTexFormatRGB24, 0, GL_RGB8},   {kTexFormatRGB24, 1, GL_SRGB8},
                          {kTexFormatRGB24, 2, GL_SRGB8},  {kTexFormatRGB24, 3, GL_RGB8},
                          {kTexFormatAlpha8, 1, GL_ALPHA}, {kTexFormatRGBA32, 1, GL_SRGB8_ALPHA8}};
    // Four bytes cover the widest case, one RGBA32 texel; the narrower formats use just the front
    // of the array.
    const uint8_t pixels[4] = {128, 128, 128, 255};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.format) + " in colour space " + std::to_string(c.colorSpace));
        GLESCallRecorder recorder;
        device->UploadTexture2D(NewTexture(), kTexDim2D, pixels, 4, 1, 1, c.format, 1, 0, 0, 0, c.colorSpace);
        ASSERT_EQ(recorder.CallsTo("glTexImage2D").size(), 1u);
        EXPECT_EQ(Arg(recorder.CallsTo("glTexImage2D")[0], 2), Enum(c.internal));
    }
    // The sRGB texel reaches the shader linearised: 128 is about 55 in linear space.
    const TextureID srgb = NewTexture();
    device->UploadTexture2D(srgb, kTexDim2D, pixels, 3, 1, 1, kTexFormatRGB24, 1, 0, 0, 0, 1);
    // Worked through: 128 / 255 is 0.502, ((0.502 + 0.055) / 1.055) ^ 2.4 is about 0.216, and
    // times 255 that is 55. The comparison allows a small difference for rounding in the sampler.
    EXPECT_TRUE(NearRGBA(SamplePixel(srgb, 8, 8), 55, 55, 55, 255)) << int(SamplePixel(srgb, 8, 8)[0]);
    const TextureID linear = NewTexture();
    device->UploadTexture2D(linear, kTexDim2D, pixels, 3, 1, 1, kTexFormatRGB24, 1, 0, 0, 0, 0);
    // The same bytes in colour space 0 arrive unchanged, which pins the darker result above on the
    // colour space argument alone.
    EXPECT_TRUE(NearRGBA(SamplePixel(linear, 8, 8), 128, 128, 128, 255));
}

TEST_F(TextureUploadES3Test, ETC1UploadsCompressedAsETC2WithoutAWarning)
{
    // The rest of the test holds only when the device reports ETC1 as supported, so it stops here
    // otherwise.
    ASSERT_TRUE(GetGraphicsCaps().supportsTextureFormat[kTexFormatETC1_RGB4]);
    // One 4 x 4 block: individual mode, base colours 0xF0 (red) and 0x00, all pixels on table entry 0.
    const uint8_t block[8] = {0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::vector<uint8_t> data(block, block + 8);
    // ETC1 stores whole 4 x 4 blocks, so the smaller levels still take 8 bytes each.
    data.insert(data.end(), block, block + 8);   // the 2 x 2 level
    data.insert(data.end(), block, block + 8);   // the 1 x 1 level
    const TextureID texture = NewTexture();
    LogCapture log;
    GLESCallRecorder recorder;
    device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 4, 4, kTexFormatETC1_RGB4, 3, 0, 0, 0,
                            1);
    EXPECT_EQ(log.ConsoleText(), "");
    // The recorder shows what was asked for; the error state shows that GL accepted the ETC2 enum
    // for ETC1 data.
    EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
    const auto uploads = recorder.CallsTo("glCompressedTexImage2D");
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_TRUE(recorder.CallsTo("glTexImage2D").empty());
    for (const GLCall& call : uploads)
    {
        EXPECT_EQ(Arg(call, 2), Enum(GL_COMPRESSED_RGB8_ETC2));   // no sRGB form, whatever the colour space
        // Argument 6 of glCompressedTexImage2D is the image size in bytes, one block at each of
        // the three levels.
        EXPECT_EQ(Arg(call, 6), "8");
    }
    // Three blocks of 8 bytes: the compressed size is registered, not that of the decoded pixels.
    EXPECT_EQ(RegisteredBytes(texture), 24u);
    // What GL samples is what the ETC2 decoder (ETC1 is a subset) makes of the block.
    uint8_t expected[4 * 4 * 4] = {};
    ASSERT_TRUE(DecompressCompressedTexture(kTexFormatETC2_RGB, 4, 4, block, 4, 4, expected));
    // The decoded bytes can be compared directly although colour space 1 was passed, because the
    // format has no sRGB form and the sampler does not linearise it.
    EXPECT_TRUE(NearRGBA(SamplePixel(texture, 1, 1), expected[0], expected[1], expected[2], 255));
}

TEST_F(TextureUploadES3Test, DXT5WithoutS3TCWarnsReportsEachFailedLevelAndUploadsZeros)
{
    // Has to happen before the upload, which consults this flag to choose between compressed
    // upload and decompression.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5] = false;
    // DXT5 takes 16 bytes per 4 x 4 block, so the chain is 64 + 16 + 16 + 16 = 112 bytes.
    const std::vector<uint8_t> data = Chain(8, 8, kTexFormatDXT5, 4, 0x33);
    for (int colorSpace : {0, 1})
    {
        SCOPED_TRACE(colorSpace);
        const TextureID texture = NewTexture();
        LogCapture log;
        GLESCallRecorder recorder;
        device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 8, 8, kTexFormatDXT5, 4, 0, 0, 0,
                                colorSpace);
        EXPECT_EQ(Occurrences(log.ConsoleText(), "WARNING: DXT compressed texture format not supported, decompressing!\n"),
                  1u);
        for (int level = 0; level < 4; ++level)
            EXPECT_TRUE(log.HasError("Decompressing level " + std::to_string(level) + " failed!")) << level;
        // Together with the loop above this leaves room for exactly one error per level and no
        // other.
        EXPECT_EQ(log.Count(LogType_Error), 4u);
        const auto uploads = recorder.CallsTo("glTexImage2D");
        ASSERT_EQ(uploads.size(), 4u);
        // After decompression the data counts as RGBA32, which does have an sRGB form, so the
        // colour space still matters.
        for (const GLCall& call : uploads)
            EXPECT_EQ(Arg(call, 2), Enum(colorSpace == 1 ? GL_SRGB8_ALPHA8 : GL_RGBA8));
        EXPECT_TRUE(recorder.CallsTo("glCompressedTexImage2D").empty());
        // Registered by the padded RGBA sizes: 8x8, then three 4x4 levels.
        EXPECT_EQ(RegisteredBytes(texture), size_t(256 + 3 * 64));
        if (colorSpace == 0)
        {
            // The source bytes are all non-zero, so zeros here show that a failed level uploads a
            // cleared buffer and not leftover or source data.
            EXPECT_EQ(ReadLevel(texture, 8, 8), std::vector<uint8_t>(256, 0));
            EXPECT_EQ(ReadLevel(texture, 1, 1, 3), std::vector<uint8_t>(4, 0));
        }
    }
}

TEST_F(TextureUploadES3Test, PVRTCDecodesExactlyDownToOnePixel)
{
    // The decompression path is the subject, so native PVRTC support would make the test
    // meaningless.
    ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatPVRTC_RGBA4]);
    const std::vector<uint8_t> data = NerraTest::ArbitraryMipChain(8, kTexFormatPVRTC_RGBA4, 777u);
    const TextureID texture = NewTexture();
    LogCapture log;
    device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 8, 8, kTexFormatPVRTC_RGBA4, 4, 0, 0,
                            0, 0);
    // One warning covers all four levels.
    EXPECT_EQ(log.ConsoleText(), "WARNING: PVRTC compressed texture format not supported, decompressing!\n");
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    const uint8_t* level = data.data();
    for (int i = 0, w = 8; i < 4; ++i, w /= 2)
    {
        SCOPED_TRACE(w);
        // Decoding works on at least 4 x 4 pixels, so the row widths for the four levels are 8, 4,
        // 4 and 4.
        const int padded = std::max(w, 4);
        std::vector<uint8_t> decoded(size_t(padded) * size_t(padded) * 4, 0);
        ASSERT_TRUE(DecompressPVRTC(level, w, w, false, padded, decoded.data()));
        // Cuts the visible pixels out of the padded rows. At w = 2 a decoded row is 16 bytes, of
        // which the first 8 are kept, for two rows.
        std::vector<uint8_t> rows;
        for (int y = 0; y < w; ++y)
            rows.insert(rows.end(), decoded.begin() + y * padded * 4, decoded.begin() + (y * padded + w) * 4);
        EXPECT_EQ(ReadLevel(texture, w, w, i), rows);
        // The compressed size, not the decoded one, leads to the next level, since the source
        // levels lie back to back.
        level += CalculateImageSize(w, w, kTexFormatPVRTC_RGBA4);
    }
    // The row length goes back to tight rows for the uploads after.
    GLint rowLength = -1;
    ::glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    // The variable starts at -1 so that a query that wrote nothing cannot pass for the expected 0.
    // A row length left set would skew the rows of later uploads.
    EXPECT_EQ(rowLength, 0);
}

TEST_F(TextureUploadES3Test, SkippedLevelsStartLowerAndSetTheMaximumLevel)
{
    const std::vector<uint8_t> data = Chain(256, 256, kTexFormatAlpha8, 9, 1);
    const TextureID texture = NewTexture();
    GLESCallRecorder recorder;
    // Nine levels run from 256 down to 1. Skipping two leaves 64 down to 1, which is seven.
    device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 256, 256, kTexFormatAlpha8, 9, 0, 2, 0,
                            0);
    const auto uploads = recorder.CallsTo("glTexImage2D");
    ASSERT_EQ(uploads.size(), 7u);
    EXPECT_EQ(Arg(uploads[0], 1), "0");
    EXPECT_EQ(Arg(uploads[0], 3), "64");
    EXPECT_EQ(Arg(uploads[0], 4), "64");
    // Levels are renumbered from 0 after the skip, so the source's level 8 becomes GL level 6.
    EXPECT_EQ(Arg(uploads[6], 1), "6");
    EXPECT_EQ(Arg(uploads[6], 3), "1");
    const auto params = recorder.CallsTo("glTexParameteri");
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(Arg(params[0], 2), "6");
    // Skipped levels do not count as texture memory; just the seven uploaded ones do.
    EXPECT_EQ(RegisteredBytes(texture), size_t(CalculateLevelsSize(64, 64, kTexFormatAlpha8, 7)));
    // GL level 0 holds the source's level 2 (its bytes are 3); Alpha8 reads back as (0, 0, 0, a).
    GLint maxLevel = 0;
    ::glBindTexture(GL_TEXTURE_2D, TextureIdMap::QueryNativeTexture(texture));
    ::glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 6);
    // The texture was bound above by a direct GL call that the device did not see, so its cached
    // state must be dropped before it is used again.
    device->InvalidateState();
    // Skipping more than the chain keeps its last level.
    recorder.Clear();
    // Three levels with a skip of 5: the skip stops at 2, leaving the 1 x 1 level as GL level 0
    // with a maximum level of 0.
    device->UploadTexture2D(NewTexture(), kTexDim2D, data.data(), int(data.size()), 4, 4, kTexFormatAlpha8, 3, 0, 5, 0,
                            0);
    ASSERT_EQ(recorder.CallsTo("glTexImage2D").size(), 1u);
    EXPECT_EQ(Arg(recorder.CallsTo("glTexImage2D")[0], 3), "1");
    EXPECT_EQ(Arg(recorder.CallsTo("glTexParameteri")[0], 2), "0");
}

TEST_F(TextureUploadES3Test, CubeFacesInOrderEachWithItsData)
{
    std::vector<uint8_t> data;
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 5; ++i)   // 2 x 2 and 1 x 1
        {
            // Red carries the face and green the texel index, so a swapped face or a wrong offset
            // shows up. The largest values, 5 * 40 and 4 * 50, are both 200 and fit a byte.
            const uint8_t argb[4] = {255, uint8_t(face * 40), uint8_t(i * 50), 7};
            data.insert(data.end(), argb, argb + 4);
        }
    const TextureID texture = NewTexture();
    LogCapture log;
    GLESCallRecorder recorder;
    // The 20 is the size of one face's chain, five texels of 4 bytes, and serves as the step from
    // face to face.
    device->UploadTextureCube(texture, data.data(), int(data.size()), 20, 2, kTexFormatARGB32, 2, 0, 0);
    // Twelve images are converted, yet the warning appears once.
    EXPECT_EQ(Occurrences(log.ConsoleText(), "converting to 4!"), 1u);
    const auto uploads = recorder.CallsTo("glTexImage2D");
    ASSERT_EQ(uploads.size(), 12u);
    for (int face = 0; face < 6; ++face)
    {
        // Calls come face by face with two levels each, so face f starts at index 2f.
        EXPECT_EQ(Arg(uploads[size_t(face) * 2], 0), Enum(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face)));
        const std::vector<uint8_t> read = ReadLevel(texture, 2, 2, 0, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face));
        // Looks at the second texel, i = 1. For face 3 it is {120, 50, 7, 255}, with alpha moved
        // from the front to the end.
        EXPECT_EQ(std::vector<uint8_t>(read.begin() + 4, read.begin() + 8),
                  (std::vector<uint8_t>{uint8_t(face * 40), 50, 7, 255}))
            << face;
    }
    const auto params = recorder.CallsTo("glTexParameteri");
    ASSERT_EQ(params.size(), 1u);
    // The maximum level is set once on the cube map target, not on the separate faces.
    EXPECT_EQ(Arg(params[0], 0), Enum(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(Arg(params[0], 2), "1");
    // The last face's bytes are what is registered.
    EXPECT_EQ(RegisteredBytes(texture), 20u);
}

TEST_F(TextureUploadES3Test, SubImagesPlainConvertedAndDecompressed)
{
    std::vector<uint8_t> zeros(64, 0);
    const TextureID texture = NewTexture();
    device->UploadTexture2D(texture, kTexDim2D, zeros.data(), 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    const size_t registered = RegisteredBytes(texture);
    const uint8_t argb[4] = {200, 1, 2, 3};
    {
        LogCapture conversion;
        // Writes a single texel at x = 1, y = 2 of level 0. The inner scope ends this log capture
        // before the later one begins.
        device->UploadTextureSubData2D(texture, argb, 4, 0, 1, 2, 1, 1, kTexFormatARGB32, 0);
        EXPECT_EQ(conversion.ConsoleText(), "WARNING: no native support for texture format 5, converting to 4!\n");
    }
    const uint8_t rgba[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    device->UploadTextureSubData2D(texture, rgba, 8, 0, 2, 0, 2, 1, kTexFormatRGBA32, 0);
    std::vector<uint8_t> read = ReadLevel(texture, 4, 4);
    // Texel (1, 2) is number 2 * 4 + 1 = 9 in the 4 x 4 level, so its bytes are 36 to 39.
    EXPECT_EQ(std::vector<uint8_t>(read.begin() + (2 * 4 + 1) * 4, read.begin() + (2 * 4 + 2) * 4),
              (std::vector<uint8_t>{1, 2, 3, 200}));
    // The second rectangle starts at x = 2 in row 0 and is two texels wide, hence bytes 8 to 15.
    EXPECT_EQ(std::vector<uint8_t>(read.begin() + 8, read.begin() + 16), std::vector<uint8_t>(rgba, rgba + 8));

    // DXT without a decoder: reported, the zero-filled rectangle uploaded anyway.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT1] = false;
    const uint8_t ones[4] = {255, 255, 255, 255};
    // The corner texel is still zero from the first upload. Setting it to 255 first makes the
    // zeros expected below proof of a write.
    device->UploadTextureSubData2D(texture, ones, 4, 0, 0, 0, 1, 1, kTexFormatRGBA32, 0);
    // One DXT1 block is 8 bytes, even for a 1 x 1 rectangle.
    const std::vector<uint8_t> dxt(8, 0xFF);
    LogCapture log;
    GLESCallRecorder recorder;
    device->UploadTextureSubData2D(texture, dxt.data(), 8, 0, 0, 0, 1, 1, kTexFormatDXT1, 0);
    EXPECT_TRUE(log.HasError("Decompressing texture data failed!"));
    EXPECT_NE(log.ConsoleText().find("WARNING: DXT compressed texture format not supported, decompressing!\n"),
              std::string::npos);
    ASSERT_EQ(recorder.CallsTo("glTexSubImage2D").size(), 1u);
    // For glTexSubImage2D argument 6 is the pixel format, so the block was sent as decompressed
    // RGBA.
    EXPECT_EQ(Arg(recorder.CallsTo("glTexSubImage2D")[0], 6), Enum(GL_RGBA));
    read = ReadLevel(texture, 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + 4), std::vector<uint8_t>(4, 0));
    // Sub-images register nothing.
    EXPECT_EQ(RegisteredBytes(texture), registered);
}

TEST_F(TextureUploadES3Test, VolumeTexturesPlainConvertedAndCompressed)
{
    // RGB24, 2 x 2 x 2 with its 1 x 1 x 1 level: GL_RGB8 whatever the colour space (3D takes none).
    std::vector<uint8_t> rgb;
    // Red marks the slice and green the texel within it, which exposes a wrong step between
    // slices.
    for (int slice = 0; slice < 2; ++slice)
        for (int i = 0; i < 4; ++i)
            rgb.insert(rgb.end(), {uint8_t(slice * 100), uint8_t(i * 10), 5});
    rgb.insert(rgb.end(), {1, 2, 3});
    const TextureID plain = NewTexture();
    GLESCallRecorder recorder;
    device->UploadTexture3D(plain, rgb.data(), int(rgb.size()), 2, 2, 2, kTexFormatRGB24, 2, 0);
    auto uploads = recorder.CallsTo("glTexImage3D");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(Arg(uploads[0], 0), Enum(GL_TEXTURE_3D));
    EXPECT_EQ(Arg(uploads[0], 2), Enum(GL_RGB8));
    EXPECT_EQ(Arg(uploads[1], 3), "1");
    EXPECT_EQ(Arg(uploads[1], 5), "1");
    // Reads slice 1, whose data starts 12 bytes in, after four 3-byte texels. The expected red of
    // 100 appears in that slice alone.
    EXPECT_EQ(ReadLevel(plain, 2, 2, 0, GL_TEXTURE_3D, 1),
              (std::vector<uint8_t>{100, 0, 5, 255, 100, 10, 5, 255, 100, 20, 5, 255, 100, 30, 5, 255}));
    EXPECT_EQ(ReadLevel(plain, 1, 1, 1, GL_TEXTURE_3D, 0), (std::vector<uint8_t>{1, 2, 3, 255}));
    // Both levels count: 8 texels plus 1, at 3 bytes each, make 27.
    EXPECT_EQ(RegisteredBytes(plain), rgb.size());

    // ARGB32 slices are converted one by one.
    std::vector<uint8_t> argb;
    for (int slice = 0; slice < 2; ++slice)
        for (int i = 0; i < 4; ++i)
            argb.insert(argb.end(), {255, uint8_t(slice * 100 + i), 9, 8});
    argb.insert(argb.end(), {255, 4, 5, 6});
    const TextureID converted = NewTexture();
    LogCapture log;
    recorder.Clear();
    device->UploadTexture3D(converted, argb.data(), int(argb.size()), 2, 2, 2, kTexFormatARGB32, 2, 0);
    // The exact match means one warning for the whole volume, not one per slice or level.
    EXPECT_EQ(log.ConsoleText(), "WARNING: no native support for texture format 5, converting to 4!\n");
    uploads = recorder.CallsTo("glTexImage3D");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(Arg(uploads[0], 2), Enum(GL_RGBA8));
    EXPECT_EQ(ReadLevel(converted, 2, 2, 0, GL_TEXTURE_3D, 1),
              (std::vector<uint8_t>{100, 9, 8, 255, 101, 9, 8, 255, 102, 9, 8, 255, 103, 9, 8, 255}));
    EXPECT_EQ(ReadLevel(converted, 1, 1, 1, GL_TEXTURE_3D, 0), (std::vector<uint8_t>{4, 5, 6, 255}));
    EXPECT_EQ(RegisteredBytes(converted), argb.size());

    // Compressed volume data is refused and registers nothing.
    log.Clear();
    recorder.Clear();
    const std::vector<uint8_t> etc(16, 0);
    const TextureID compressed = NewTexture();
    // Two slices of one 8-byte ETC1 block each, so the size is right and the refusal comes from
    // the format being compressed.
    device->UploadTexture3D(compressed, etc.data(), 16, 4, 4, 2, kTexFormatETC1_RGB4, 1, 0);
    EXPECT_TRUE(log.HasError("Compressed 3D textures are not supported!"));
    EXPECT_TRUE(recorder.CallsTo("glTexImage3D").empty());
    // The helper also requires an entry to exist, so the refused upload must leave one of zero
    // bytes.
    EXPECT_EQ(RegisteredBytes(compressed), 0u);
}

TEST_F(TextureUploadES3Test, ARGBFloatTexturesSampleTheirColours)
{
    // A, R, G, B floats of the four texels of a 2 x 2 texture.
    const float argb[4][4] = {{1, 1, 0, 0}, {0.5f, 0, 1, 0}, {1, 0, 0, 1}, {0.25f, 0.5f, 0.5f, 0.5f}};
    const TextureID texture = NewTexture();
    LogCapture log;
    GLESCallRecorder recorder;
    device->UploadTexture2D(texture, kTexDim2D, reinterpret_cast<const uint8_t*>(argb), 64, 2, 2, kTexFormatARGBFloat,
                            1, 0, 0, 0, 0);
    // Unlike ARGB32, this format is converted without a warning: no log entry of any type may
    // appear.
    EXPECT_EQ(log.Count(), 0u);
    ASSERT_EQ(recorder.CallsTo("glTexImage2D").size(), 1u);
    EXPECT_EQ(Arg(recorder.CallsTo("glTexImage2D")[0], 2), Enum(GL_RGBA16F));
    EXPECT_EQ(Arg(recorder.CallsTo("glTexImage2D")[0], 7), Enum(GL_HALF_FLOAT));
    EXPECT_TRUE(NearRGBA(SamplePixel(texture, 2, 2), 255, 0, 0, 255));
    EXPECT_TRUE(NearRGBA(SamplePixel(texture, 13, 2), 0, 255, 0, 128));
    EXPECT_TRUE(NearRGBA(SamplePixel(texture, 2, 13), 0, 0, 255, 255));
    // The fourth texel has alpha 0.25 and colours of 0.5: 0.25 * 255 is about 64 and 0.5 * 255
    // about 128. The four sample points fall in different texels, with the first source row at low
    // y.
    EXPECT_TRUE(NearRGBA(SamplePixel(texture, 13, 13), 128, 128, 128, 64));
    // This is the source size, 4 texels of 16 bytes. The half-float data passed to GL would be 32
    // bytes.
    EXPECT_EQ(RegisteredBytes(texture), 64u);
}

TEST_F(TextureUploadES3Test, MemoryIsReplacedOnReuploadAndForgottenOnDelete)
{
    const TextureID texture = NewTexture();
    const std::vector<uint8_t> big(64 * 4, 1);
    device->UploadTexture2D(texture, kTexDim2D, big.data(), int(big.size()), 8, 8, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_EQ(RegisteredBytes(texture), 256u);
    device->UploadTexture2D(texture, kTexDim2D, big.data(), 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // The new size replaces the old one under the same key; adding them up would give 260.
    EXPECT_EQ(RegisteredBytes(texture), 4u);
    device->DeleteTexture(texture);
    size_t size = 0;
    void* owner = nullptr;
    // Queried directly because RegisteredBytes expects an entry to be there, while deletion must
    // have removed it altogether.
    EXPECT_FALSE(GetExternalAllocation(GetTextureAllocationKey(texture), size, owner));
}
