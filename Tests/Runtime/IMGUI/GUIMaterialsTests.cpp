/*
 * Checks that the GUI materials and their shared clip texture are made on first request, are
 * handed out again afterwards, and hold the expected texels on both devices. Asking for the blit
 * material also creates the clip texture and enters it in the global properties, where the tests
 * look it up by name. These objects outlive a single test, so the fixture deletes them while its
 * device still exists.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
    // The clip texture and the GUI materials on the ES 2 (false) and ES 3 (true) devices.
    class GUIMaterialsTest : public ::testing::TestWithParam<bool>
    {
    protected:
        // The globals come before the device. The assertion is fatal, so a device that could not
        // be made skips the test body.
        void SetUp() override
        {
            Prismal::InitializeGlobals();
            device = std::make_unique<NerraTest::TextureDeviceFixture>(GetParam());
            ASSERT_TRUE(device->created);
        }
        void TearDown() override
        {
            // The next fixture's device gets textures of its own.
            for (Nerra::Material* material : { GetGUIBlitMaterial(), GetGUIClipMaterial(), GetGUIClipTextMaterial() })
                DeleteObject(material);
            // The initializer returns the texture that already exists, so this deletes the one the
            // materials used. It goes after them.
            DeleteObject(InitializeGUIClipTexture());
            // The global sheet points into the device's built-in values.
            Prismal::CleanupGlobals();
            device.reset();
        }
        // Null when the name has no entry in the global sheet.
        const Prismal::TexEnv* GlobalClipTexture()
        {
            return Prismal::GetGlobalProperties()->FindTextureEnv(InternPropertyName("_GUIClipTexture"));
        }
        std::unique_ptr<NerraTest::TextureDeviceFixture> device;
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, GUIMaterialsTest, ::testing::Bool());

TEST_P(GUIMaterialsTest, TheBlitMaterialFirstAlsoMakesTheClipTexture)
{
    const Prismal::TexEnv* before = GlobalClipTexture();
    // An entry without a texture is accepted as well, since what counts is that no clip texture is
    // set before the first material.
    EXPECT_TRUE(before == nullptr || before->GetTexture() == nullptr);
    Nerra::Material* blit = GetGUIBlitMaterial();
    ASSERT_NE(blit, nullptr);
    // A second request returns the same object, so callers share it and must not delete it.
    EXPECT_EQ(blit, GetGUIBlitMaterial());
    EXPECT_EQ(blit->GetHideFlags(), 13u);
    const Prismal::TexEnv* env = GlobalClipTexture();
    ASSERT_NE(env, nullptr);
    // This must not make a second texture: the next check expects the one the blit material
    // registered.
    Texture2D* texture = InitializeGUIClipTexture();
    EXPECT_EQ(env->GetTexture(), texture);
    // The matrix name ties the texture to its transform, so the entry needs both.
    EXPECT_EQ(env->m_MatrixName, InternPropertyName("_GUIClipTextureMatrix"));
    EXPECT_NE(GetGUIClipMaterial(), blit);
    EXPECT_NE(GetGUIClipTextMaterial(), GetGUIClipMaterial());
}

TEST_P(GUIMaterialsTest, TheClipTextureIsOpaqueInsideItsBorder)
{
    Texture2D* texture = InitializeGUIClipTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetHideFlags(), 13u);
    EXPECT_EQ(texture->GetFilterMode(), 0);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    // The texels are checked as the device received them, not as the texture object holds them.
    const NerraTest::TextureUpload* upload = device->LastUploadOf(texture->GetTextureID());
    ASSERT_NE(upload, nullptr);
    ASSERT_EQ(upload->width, 16);
    ASSERT_EQ(upload->height, 16);
    EXPECT_EQ(upload->format, kTexFormatAlpha8);
    struct Texel
    {
        int x, y, value;
    };
    // One texel on each side is 0, and (1, 1) and (14, 14) are the outermost opaque ones. This
    // one-texel border is what the clip texture matrix counts on when it maps a rectangle to 1/16
    // up to 15/16.
    for (const Texel& t : { Texel{ 0, 5, 0 }, Texel{ 15, 5, 0 }, Texel{ 5, 0, 0 }, Texel{ 5, 15, 0 },
                            Texel{ 1, 1, 255 }, Texel{ 14, 14, 255 }, Texel{ 7, 8, 255 } })
        EXPECT_EQ(*upload->Pixel(t.x, t.y, 1), t.value) << t.x << ", " << t.y;
}
