/*
 * Checks the textures the engine makes for itself through the uploads that a test device records,
 * and the curve behind light attenuation by its values. The device tests call
 * InitializeBuiltinTextures, fetch a texture by its getter and look up the last upload under its
 * texture ID. What is expected depends on the device's capabilities: volume textures may be absent
 * and the attenuation format may be 8 or 16 bits. The textures are shared by the whole process, so
 * they have to be released after each test while its device still exists. The curve test needs no
 * device.
 */
#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// The built-in textures on the ES 2 (false) and ES 3 (true) devices, with and without 3D textures and the
// 16-bit attenuation format.
class BuiltinTexturesTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        device = std::make_unique<NerraTest::TextureDeviceFixture>(GetParam());
        ASSERT_TRUE(device->created);
    }
    void TearDown() override
    {
        // Has to come before the reset, since the textures still hold IDs on this device.
        CleanupBuiltinTextures();
        device.reset();
    }
    // Always returns a usable reference: a missing texture or upload records a failure and gives
    // an empty upload. Tests therefore assert the size before they read single pixels.
    const NerraTest::TextureUpload& UploadOf(Texture* texture)
    {
        static const NerraTest::TextureUpload none;
        const NerraTest::TextureUpload* upload = texture ? device->LastUploadOf(texture->GetTextureID()) : nullptr;
        EXPECT_NE(upload, nullptr);
        return upload ? *upload : none;
    }
    std::unique_ptr<NerraTest::TextureDeviceFixture> device;
};

INSTANTIATE_TEST_SUITE_P(Devices, BuiltinTexturesTest, ::testing::Bool());

TEST_P(BuiltinTexturesTest, TexturesHoldTheirContentSizesAndSettings)
{
    InitializeBuiltinTextures();
    Texture2D* ramp = GetBuiltinGrayscaleRampTexture();
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->GetHideFlags(), 13u);
    EXPECT_EQ(ramp->GetAnisoLevel(), 0);
    EXPECT_EQ(ramp->GetWrapMode(), 1);
    const NerraTest::TextureUpload& rampUpload = UploadOf(ramp);
    ASSERT_EQ(rampUpload.width, 256);
    ASSERT_EQ(rampUpload.height, 2);
    // The ramp's value is its column: the texel at x = 200 holds 200 in all four channels, in the
    // second row as in the first.
    EXPECT_EQ(std::vector<uint8_t>(rampUpload.Pixel(200, 1, 4), rampUpload.Pixel(200, 1, 4) + 4),
              std::vector<uint8_t>(4, 200));

    const NerraTest::TextureUpload& cookie = UploadOf(GetBuiltinSpotCookieTexture());
    ASSERT_EQ(cookie.width, 64);
    EXPECT_EQ(cookie.format, kTexFormatAlpha8);
    // The spot is fully lit at its centre and dark at the corner.
    EXPECT_EQ(*cookie.Pixel(32, 32, 1), 255);
    EXPECT_EQ(*cookie.Pixel(0, 0, 1), 0);

    const bool sixteen = Nerra::GetGraphicsCaps().supportsTextureFormat[kTexFormatLuminanceAlpha16];
    const NerraTest::TextureUpload& attenuation = UploadOf(GetBuiltinAttenuationTexture());
    ASSERT_EQ(attenuation.width, 1024);
    EXPECT_EQ(attenuation.format, sixteen ? kTexFormatLuminanceAlpha16 : kTexFormatAlpha8);
    if (sixteen)
    {
        // The upload is a plain byte array, so the 16-bit value is copied out instead of being
        // read through a cast pointer. 65535 is the full brightness that the curve has at distance
        // 0.
        uint16_t first;
        std::memcpy(&first, attenuation.data.data(), 2);
        EXPECT_EQ(first, 65535);
    }
    else
        EXPECT_EQ(attenuation.data[0], 255);

    const NerraTest::TextureUpload& white = UploadOf(GetBuiltinWhiteTexture());
    EXPECT_EQ(white.data, std::vector<uint8_t>(64, 255));
    EXPECT_EQ(UploadOf(GetBuiltinBlackTexture()).data, std::vector<uint8_t>(64, 0));
    // The rotation texture is the same on every run: its texels are unit rotations (c, -s, s, c).
    const NerraTest::TextureUpload& rotation = UploadOf(GetBuiltinRandomRotationTexture());
    ASSERT_EQ(rotation.width, 16);
    const uint8_t* first = rotation.Pixel(0, 0, 4);
    // The equal cosines sit in the first and last channel. The sines have opposite signs, and
    // stored as bytes they mirror each other about the middle, for example 100 and 155, so they
    // add up to 255.
    EXPECT_EQ(first[0], first[3]);
    EXPECT_EQ(int(first[1]) + int(first[2]), 255);
    // A copy, because the comparison at the end comes after the texture has been released and made
    // again.
    const std::vector<uint8_t> kept = rotation.data;

    Cubemap* cube = GetBuiltinDefaultCubemap();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetWrapMode(), 1);
    EXPECT_EQ(GetDefaultTextureIDForDimension(Nerra::kTexDimCUBE), cube->GetTextureID());
    EXPECT_NE(GetDefaultTextureIDForDimension(Nerra::kTexDim2D), Nerra::TextureID());
    // A request for any dimension gets the 2D default.
    EXPECT_EQ(GetDefaultTextureIDForDimension(Nerra::kTexDimAny), GetDefaultTextureIDForDimension(Nerra::kTexDim2D));
    EXPECT_EQ(GetBuiltinBlackTextureID(), GetBuiltinBlackTexture()->GetTextureID());

    // A second call makes nothing new.
    const size_t uploads = device->Uploads().size();
    InitializeBuiltinTextures();
    EXPECT_EQ(device->Uploads().size(), uploads);

    // Made again after a clean-up, the rotation texture has the same texels.
    CleanupBuiltinTextures();
    InitializeBuiltinTextures();
    EXPECT_EQ(UploadOf(GetBuiltinRandomRotationTexture()).data, kept);
}

TEST_P(BuiltinTexturesTest, TheDitherVolumeAndTheDefaultVolumeNeedThreeDimensionalTextures)
{
    // Without volume textures the getter answers null, and the default ID and slot 12 stay at the
    // empty ID.
    const bool volumes = Nerra::GetGraphicsCaps().has3DTexture;
    InitializeBuiltinTextures();
    Texture3D* dither = GetBuiltinDitherMaskTexture();
    if (!volumes)
    {
        EXPECT_EQ(dither, nullptr);
        EXPECT_EQ(GetDefaultTextureIDForDimension(Nerra::kTexDim3D), Nerra::TextureID());
        EXPECT_EQ(Nerra::GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam(12).GetTextureID(), Nerra::TextureID());
        return;
    }
    ASSERT_NE(dither, nullptr);
    EXPECT_NE(GetDefaultTextureIDForDimension(Nerra::kTexDim3D), Nerra::TextureID());
    EXPECT_EQ(dither->GetAnisoLevel(), 0);
    const uint8_t* data = dither->GetData();
    // The order in which the cells of a 4 x 4 slice light up. In slice 8 the cells marked 9, a
    // checkerboard of eight, and the one marked 7 are lit, which makes nine of sixteen.
    const int kOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int j = 0; j < 16; ++j)
    {
        // One byte per texel and 16 per slice: the first slice is all dark and the last all lit.
        EXPECT_EQ(data[0 * 16 + j], 0) << j;
        EXPECT_EQ(data[15 * 16 + j], 255) << j;
        EXPECT_EQ(data[8 * 16 + j], (kOrder[j] == 7 || kOrder[j] == 9) ? 255 : 0) << j;
    }
}

TEST_P(BuiltinTexturesTest, SlotsBindTheTexturesAndTheirTexelSizes)
{
    InitializeBuiltinTextures();
    const Nerra::BuiltinShaderParamValues& values = Nerra::GetGfxDevice().GetBuiltinParamValues();
    struct Slot
    {
        int index;
        Texture* texture;
        // The vector that holds the texture's size. It is 85 plus the slot for the first slots
        // listed, but slot 13 uses 100, so it cannot be computed from the index.
        int vector;
    } const slots[] = {
        {0, GetBuiltinWhiteTexture(), 85}, {1, GetBuiltinBlackTexture(), 86}, {5, GetBuiltinGrayscaleRampTexture(), 90},
        {6, GetBuiltinGrayscaleRampTexture(), 91}, {11, GetBuiltinBlackTexture(), 96},
        {13, GetBuiltinRandomRotationTexture(), 100},
    };
    for (const Slot& slot : slots)
    {
        EXPECT_EQ(values.GetTexEnvParam(slot.index).GetTextureID(), slot.texture->GetTextureID()) << slot.index;
        const Vector4f& texel = values.GetVectorParam(slot.vector);
        // z is the width and x its reciprocal: 256 and 1/256 for the ramp.
        EXPECT_EQ(texel.z, float(slot.texture->GetGLWidth())) << slot.index;
        EXPECT_FLOAT_EQ(texel.x, 1.0f / float(slot.texture->GetGLWidth())) << slot.index;
    }
}

TEST(LightAttenuationTest, FadesToZeroFromTheKnee)
{
    EXPECT_EQ(LightAttenuationCurve(0.0f), 1.0f);
    // The fade starts at the knee itself: just above it the value is already below 1/17.
    EXPECT_LT(LightAttenuationCurve(0.641f), 1.0f / (25.0f * 0.641f + 1.0f));
    // Above the knee, 1 / (25x + 1) is multiplied by a fade that agrees with (1 - x) / 0.36: 0.27
    // / 0.36 = 0.75 here, and 0.18 / 0.36 = 0.5 at 0.82.
    EXPECT_FLOAT_EQ(LightAttenuationCurve(0.73f), 1.0f / (25.0f * 0.73f + 1.0f) * 0.75f);
    EXPECT_FLOAT_EQ(LightAttenuationCurve(0.5f), 1.0f / 13.5f);
    EXPECT_FLOAT_EQ(LightAttenuationCurve(0.64f), 1.0f / 17.0f);
    EXPECT_NEAR(LightAttenuationCurve(0.82f), 1.0f / 21.5f * 0.5f, 1e-4f);
    EXPECT_EQ(LightAttenuationCurve(1.0f), 0.0f);
    // Past 1 the fade alone would turn negative, so the result has to be held at 0.
    EXPECT_EQ(LightAttenuationCurve(1.5f), 0.0f);
}
