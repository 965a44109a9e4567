/*
 * Exercises cube maps and volume textures on both devices: which sizes and formats they accept,
 * how their mip levels are rebuilt, what reaches the device and what survives serialization. The
 * fixture is itself the recording device, so tests can ask it directly for uploads, texture
 * parameters and texels read back through GL. Textures come from New, which hands them to the
 * fixture to delete. Refused calls are checked by their logged message together with the state
 * they leave behind.
 */
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture3D.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Nerra;
using NerraTest::LogCapture;

namespace
{
    class CubeAndVolumeTest : public ::testing::TestWithParam<bool>, public NerraTest::TextureDeviceFixture
    {
    protected:
        CubeAndVolumeTest() : TextureDeviceFixture(GetParam()) {}
        // Runs before the device base class is destroyed, so the textures are deleted while their
        // device is still there. The texture limit is global and has to go back to 0 for the tests
        // that follow.
        ~CubeAndVolumeTest() override
        {
            for (Object* o : made)
                DeleteObject(o);
            Texture::SetMasterTextureLimit(0, false);
        }
        // Resets the new object before use and records it in made, which owns it. Tests must not
        // delete what they get from here.
        template<class T>
        T* New()
        {
            T* t = NerraTest::NewObject<T>();
            t->Reset();
            made.push_back(t);
            return t;
        }
        std::vector<Object*> made;
    };

    // Writes the source, reads that into the copy and writes the copy again; both buffers have to
    // be equal byte for byte. A field left out of reading and writing alike would go unnoticed, so
    // callers also compare single fields.
    template<class T>
    void ExpectStableRoundTrip(T& source, T& copy)
    {
        dynamic_array<uint8_t> first(kMemTempAlloc), second(kMemTempAlloc);
        WriteObjectToBuffer(source, first);
        ReadObjectFromBuffer(copy, first);
        WriteObjectToBuffer(copy, second);
        // Stops before memcmp could read past the shorter buffer. It leaves only this helper, and
        // the calling test goes on.
        ASSERT_EQ(first.size(), second.size());
        EXPECT_EQ(memcmp(first.data(), second.data(), first.size()), 0);
    }
}

TEST_P(CubeAndVolumeTest, CubemapInitNeedsSquarePowerOfTwoFaces)
{
    struct Case { int w, h; const char* message; };
    // Each case breaks one rule only: 64 x 32 has power of two sides but is not square, and 48 x
    // 48 is square but no power of two.
    const Case cases[] = { { 64, 32, "Cubemap faces must be square" }, { 48, 48, "Texture has non-power of two size" } };
    for (const Case& c : cases)
    {
        Cubemap* cube = New<Cubemap>();
        LogCapture log;
        EXPECT_FALSE(cube->InitTexture(c.w, c.h, kTexFormatRGBA32, 0, 1, 0));
        EXPECT_TRUE(log.HasError(c.message));
        EXPECT_EQ(cube->GetRawImageData(), nullptr);
    }
    Cubemap* cube = New<Cubemap>();
    // The image count passed is 1, yet the cube map ends up with 6.
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 0));
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
    EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
}

TEST_P(CubeAndVolumeTest, CubemapUploadsSixFacesUnskippedAndClamped)
{
    Cubemap* cube = New<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask, 6, 0));
    // Fills only level 0 of each face, 4 x 4 x 4 = 64 bytes, with 10, 20 and so on up to 60. The
    // faces lie one complete mip chain apart: 64 + 16 + 4 = 84 bytes.
    for (int face = 0; face < 6; ++face)
        memset(cube->GetRawImageData() + face * cube->GetCompleteImageSize(), 10 * (face + 1), 64);
    // Sets the wrap mode behind the setter's back; the checks after the upload find it at 1 again.
    cube->GetSettings().m_WrapMode = 0;
    // A limit of 2 would leave out the two largest levels if it applied. The upload below still
    // has width 4 and all three levels.
    Texture::SetMasterTextureLimit(2, false);
    cube->Apply(true, false);
    const NerraTest::TextureUpload* upload = LastUploadOf(cube->GetTextureID());
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->kind, NerraTest::TextureUpload::kCube);
    EXPECT_EQ(upload->faceDataSize, cube->GetCompleteImageSize());
    EXPECT_EQ(upload->dataSize, 6 * cube->GetCompleteImageSize());
    EXPECT_EQ(upload->mipCount, 3);
    EXPECT_EQ(upload->width, 4);
    EXPECT_EQ(upload->flags & 1u, 1u);
    // Each face's levels were rebuilt from its own level 0.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(upload->data[size_t(face * upload->faceDataSize + 64)], 10 * (face + 1)) << face;
    // On the device each face target holds its own colour, the whole chain.
    for (int face = 0; face < 6; ++face)
        for (int level = 0, size = 4; level < 3; ++level, size /= 2)
        {
            // Averaging a face of one colour gives that colour again, so one value serves for
            // every level. A mix-up between faces would show up as another multiple of 10.
            const uint8_t value = uint8_t(10 * (face + 1));
            EXPECT_EQ(ReadBack(cube->GetTextureID(), size, size, level, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face)),
                      std::vector<uint8_t>(size_t(size * size * 4), value))
                << "face " << face << " level " << level;
        }
    EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(cube->GetWrapMode(), 1);
    EXPECT_EQ(Params().back().wrap, 1);
    EXPECT_EQ(Params().back().dimension, kTexDimCUBE);

    // A cube map with a face missing is refused.
    Cubemap* broken = New<Cubemap>();
    ASSERT_TRUE(broken->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 0));
    // Calls the base class directly to get five images, which the cube map's own InitTexture would
    // not produce.
    broken->Texture2D::InitTexture(4, 4, kTexFormatRGBA32, 0, 5, 0);
    LogCapture log;
    broken->UploadTexture(false);
    EXPECT_TRUE(log.HasError("GetGLWidth() != GetGLHeight() || m_ImageCount != 6"));
    broken->RebuildMipMap();   // no mip chain: nothing
    Cubemap* compressed = New<Cubemap>();
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatDXT1, Texture2D::kMipmapMask, 6, 0));
    compressed->RebuildMipMap();
    EXPECT_TRUE(log.HasError("Rebuilding mipmaps of compressed textures is not supported"));
}

TEST_P(CubeAndVolumeTest, CubemapRoundTripKeepsItsSourceTextures)
{
    Cubemap* cube = New<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGB24, 0, 6, 0));
    Texture2D* source = New<Texture2D>();
    // Setting a slot in the middle shows that its position is kept as well as the reference.
    cube->GetSourceTextures()[2] = source;
    Cubemap* copy = New<Cubemap>();
    ExpectStableRoundTrip(*cube, *copy);
    EXPECT_EQ(copy->GetSourceTextures()[2].GetInstanceID(), source->GetInstanceID());
    EXPECT_EQ(copy->GetImageCount(), 6);
}

TEST_P(CubeAndVolumeTest, VolumeInitChecksInOrder)
{
    struct Case { int w, h, d, format; const char* message; };
    // The first case shows the order: 1025 lies above 1024, the largest depth accepted here, yet
    // the power of two message is the one logged. 2048 passes that check and fails on the range.
    const Case cases[] = {
        { 16, 16, 1025, kTexFormatRGBA32, "Texture3D has non-power of two size" },
        { 16, 16, 2048, kTexFormatRGBA32, "Texture3D has out of range width / height / depth" },
        { 4, 4, 4, kTexFormatDXT1, "Invalid texture format for Texture3D" },
        { 4, 4, 4, 0, "Invalid texture format for Texture3D" },
        { -4, 4, 4, kTexFormatRGBA32, "Texture3D has non-power of two size" },
    };
    for (const Case& c : cases)
    {
        Texture3D* t = New<Texture3D>();
        LogCapture log;
        EXPECT_FALSE(t->InitTexture(c.w, c.h, c.d, c.format, false));
        EXPECT_TRUE(log.HasError(c.message)) << c.message;
        // A refused call leaves the texture without data.
        EXPECT_EQ(t->GetData(), nullptr);
    }
    Texture3D* limit = New<Texture3D>();
    EXPECT_TRUE(limit->InitTexture(16, 16, 1024, kTexFormatAlpha8, false));
    Texture3D* t = New<Texture3D>();
    ASSERT_TRUE(t->InitTexture(4, 4, 4, kTexFormatRGBA32, true));
    EXPECT_EQ(t->CountMipmaps(), 3);
    // Three levels of four bytes per texel: 4 x 4 x 4 gives 256, 2 x 2 x 2 gives 32 and the last
    // texel 4. The last level therefore starts at 256 + 32 = 288.
    EXPECT_EQ(t->GetDataSize(), 292u);
    EXPECT_EQ(t->GetRuntimeMemorySize(), 292);
    // Reads one byte past the counted data: the allocation goes on beyond the 292 bytes, and that
    // part keeps its fill value.
    EXPECT_EQ(t->GetData()[292], 0xCD);
    EXPECT_EQ(t->LevelOffset(2), 288u);
    EXPECT_FLOAT_EQ(t->GetTexelSizeX(), 0.25f);
}

TEST_P(CubeAndVolumeTest, VolumeSetPixelsMipsAndUploadFollowTheDevice)
{
    Texture3D* t = New<Texture3D>();
    ASSERT_TRUE(t->InitTexture(2, 2, 2, kTexFormatRGBA32, true));
    // Slice 0 black, slice 1 white: the 1 x 1 x 1 level averages the pair.
    std::vector<ColorRGBAf> colours(8, ColorRGBAf(0, 0, 0, 1));
    for (int i = 4; i < 8; ++i)
        colours[size_t(i)] = ColorRGBAf(1, 1, 1, 1);
    LogCapture log;
    t->SetPixels(int(colours.size()), colours.data(), 0);
    // The texture has two levels, so level 5 is refused with an error and the pixels set before
    // stay.
    t->SetPixels(1, colours.data(), 5);
    EXPECT_TRUE(log.HasError("Invalid mip level"));
    t->SetPixels(0, colours.data(), 0);   // nothing
    log.Clear();
    // Forgets the uploads recorded so far, as the line above does for the log, so that the checks
    // for the ES 2 device see only what Apply causes.
    Clear();
    t->Apply(true);
    const uint8_t* last = t->GetData() + t->LevelOffset(1);
    // Four texels of 0 and four of 255 average to 127.5, so 127 and 128 are both accepted.
    EXPECT_NEAR(last[0], 128, 1);
    // Slice 1 begins after 2 x 2 texels of four bytes, at byte 16.
    EXPECT_EQ(t->GetData()[16], 255);
    if (GetParam())
    {
        EXPECT_TRUE(t->IsUploaded());
        const NerraTest::TextureUpload* upload = LastUploadOf(t->GetTextureID());
        ASSERT_NE(upload, nullptr);
        EXPECT_EQ(upload->kind, NerraTest::TextureUpload::k3D);
        EXPECT_EQ(upload->depth, 2);
        EXPECT_EQ(upload->mipCount, 2);
        // 32 bytes for level 0 and 4 for the single texel of level 1.
        EXPECT_EQ(upload->dataSize, 36);
        EXPECT_EQ(Params().back().dimension, kTexDim3D);
        // On the device: slice 0 black, slice 1 white, and the averaged last level.
        const std::vector<uint8_t> black = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
        EXPECT_EQ(ReadBack(t->GetTextureID(), 2, 2, 0, GL_TEXTURE_3D, 0), black);
        EXPECT_EQ(ReadBack(t->GetTextureID(), 2, 2, 0, GL_TEXTURE_3D, 1), std::vector<uint8_t>(16, 255));
        const std::vector<uint8_t> averaged = ReadBack(t->GetTextureID(), 1, 1, 1, GL_TEXTURE_3D, 0);
        EXPECT_NEAR(averaged[0], 128, 1);
        EXPECT_EQ(averaged[3], 255);
        EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
        // Drops only the device's texture; the check after the branches finds the pixel data still
        // in memory.
        t->UnloadFromGfxDevice(false);
        EXPECT_FALSE(t->IsUploaded());
    }
    else
    {
        // The OpenGL ES 2.0 device has no volume textures: nothing is uploaded and nothing is said.
        EXPECT_FALSE(t->IsUploaded());
        EXPECT_TRUE(Uploads().empty());
        EXPECT_EQ(log.Count(), 0u);
    }
    EXPECT_NE(t->GetData(), nullptr);

    // Never initialised, so there is nothing to write the pixels into.
    Texture3D* empty = New<Texture3D>();
    empty->SetPixels(1, colours.data(), 0);
    EXPECT_TRUE(log.HasError("Texture has no data"));
}

TEST_P(CubeAndVolumeTest, VolumeRoundTripAndShortData)
{
    Texture3D* t = New<Texture3D>();
    ASSERT_TRUE(t->InitTexture(4, 2, 2, kTexFormatRGB24, true));
    Texture3D* copy = New<Texture3D>();
    ExpectStableRoundTrip(*t, *copy);
    EXPECT_EQ(copy->GetDataSize(), t->GetDataSize());
    EXPECT_EQ(copy->GetDepth(), 2);

    // Claims depth 8 with the data of depth 2.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*t, bytes);
    // The depth is the third 32-bit value after the first four bytes, at byte 12. Only this number
    // changes, so the data that follows is too short for the size claimed.
    reinterpret_cast<int32_t*>(bytes.data() + 4)[2] = 8;
    Texture3D* shorter = New<Texture3D>();
    LogCapture log;
    ReadObjectFromBuffer(*shorter, bytes);
    // The mismatch is found while reading: one error is logged and no data is kept, and the later
    // calls on the texture then just return false.
    EXPECT_EQ(shorter->GetData(), nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    uint8_t out[16];
    // Two rows of 8 bytes fill the 16-byte buffer exactly.
    ImageReference destination(2, 2, 8, kTexFormatRGBA32, out);
    EXPECT_FALSE(shorter->ExtractImage(destination, 0));
    EXPECT_FALSE(shorter->UploadTexture(false));
}

INSTANTIATE_TEST_SUITE_P(Devices, CubeAndVolumeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
