/*
 * Checks texture settings, uploads and reloads through the recording device, once on ES 2 and once
 * on ES 3. A typical test creates textures with Make, calls Clear to drop the records of their
 * creation, triggers one change and asserts on the calls that reached the device. The anisotropy
 * mode, its limits and the master texture limit are static and outlive a test, so the fixture's
 * destructor sets them again once its textures are deleted.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Nerra;
using NerraTest::LogCapture;

namespace
{
    class TextureBaseTest : public ::testing::TestWithParam<bool>, public NerraTest::TextureDeviceFixture
    {
    protected:
        // The parameter is already set when gtest constructs the fixture, so it can choose the
        // device here: false for ES 2, true for ES 3.
        TextureBaseTest() : TextureDeviceFixture(GetParam()) {}
        ~TextureBaseTest() override
        {
            // The textures go while the device is still installed, since the base destructor
            // removes it later. It also means the resets below find none of this test's textures
            // to apply to.
            for (Texture2D* t : made)
                DeleteObject(t);
            Texture::SetAnisotropicFiltering(1);
            Texture::SetGlobalAnisoLimits(1, 16);
            Texture::SetMasterTextureLimit(0, false);
        }

        Texture2D* Make(int w, int h, int format, bool mips)
        {
            Texture2D* t = NerraTest::NewObject<Texture2D>();
            t->Reset();
            // Make returns a value, so the ASSERT macros cannot be used here; a failed InitTexture
            // is reported and the texture is still returned.
            EXPECT_TRUE(t->InitTexture(w, h, format, mips ? Texture2D::kMipmapMask : 0, 1, 0));
            made.push_back(t);
            return t;
        }

        std::vector<Texture2D*> made;
    };
}

TEST_P(TextureBaseTest, SettersApplyOnlyWhenTheValueChanges)
{
    Texture2D* t = Make(4, 4, kTexFormatRGBA32, false);
    Clear();
    t->SetFilterMode(2);
    t->SetFilterMode(2);
    t->SetWrapMode(0);   // unchanged from the default
    t->SetAnisoLevel(3);
    t->SetAnisoLevel(3);
    t->SetMipMapBias(0.5f);
    // The three calls are the first filter change, the first anisotropy change and the mip bias.
    // The repeated values and the unchanged wrap mode add none.
    ASSERT_EQ(Params().size(), 3u);
    EXPECT_EQ(Params()[0].filter, 2);
    EXPECT_EQ(Params()[1].aniso, 3);
}

TEST_P(TextureBaseTest, EffectiveAnisotropyFollowsTheModeAndTheClamp)
{
    struct Case { int aniso, filter, mode, expected; };
    // Mode 0 and filter 0 both give 1 whatever the level. In mode 1 the texture's own level
    // counts, cut to the limit, so 32 becomes 16. In mode 2 a low level is raised, 4 to 9, while
    // 20 is still cut to 16.
    const Case cases[] = {
        { 0, 1, 1, 1 }, { 4, 0, 2, 1 }, { 4, 1, 2, 9 }, { 32, 1, 1, 16 }, { 8, 2, 0, 1 }, { 20, 2, 2, 16 },
    };
    Texture2D* t = Make(4, 4, kTexFormatRGBA32, false);
    for (const Case& c : cases)
    {
        Texture::SetAnisotropicFiltering(c.mode == 1 ? 0 : 1);   // a change, so the mode below re-applies
        // Written straight into the settings, past the setters, so that the mode change below is
        // what sends the values to the device.
        t->GetSettings().m_Aniso = c.aniso;
        t->GetSettings().m_FilterMode = c.filter;
        Clear();
        Texture::SetAnisotropicFiltering(c.mode);
        ASSERT_FALSE(Params().empty());
        EXPECT_EQ(Params().back().aniso, c.expected) << c.aniso << " " << c.filter << " " << c.mode;
    }
    // The same mode again does nothing.
    Clear();
    // The last case left mode 2 in force.
    Texture::SetAnisotropicFiltering(2);
    EXPECT_TRUE(Params().empty());
}

TEST_P(TextureBaseTest, GlobalAnisoLimitsReportButKeepOutOfRangeValues)
{
    LogCapture log;
    // Each limit is one step outside its range, 0 below 1 and 17 above 16. Both errors are logged,
    // yet the getter returns the values unclamped.
    Texture::SetGlobalAnisoLimits(0, 17);
    EXPECT_TRUE(log.HasError("gUserMinAniso < 1"));
    EXPECT_TRUE(log.HasError("gUserMaxAniso > 16"));
    int minimum = 0, maximum = 0;
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 17);
}

TEST_P(TextureBaseTest, ConsistencyClampsFilterAndWrap)
{
    Texture2D* t = Make(4, 4, kTexFormatRGBA32, false);
    t->GetSettings().m_FilterMode = 5;
    t->GetSettings().m_WrapMode = -1;
    // Settings written directly can hold any number; here 5 is brought down to 2 and -1 up to 0.
    t->CheckConsistency();
    EXPECT_EQ(t->GetFilterMode(), 2);
    EXPECT_EQ(t->GetWrapMode(), 0);
}

TEST_P(TextureBaseTest, ColourSpaceReachesTheDeviceOnlyInLinearRendering)
{
    NerraTest::ScopedPlayerSettings settings;
    PlayerSettings::InitializeClass();
    Texture2D* t = Make(4, 4, kTexFormatRGBA32, false);
    t->SetStoredColorSpaceNoApply(1);
    const GraphicsCaps saved = GetGraphicsCaps();
    for (int linear = 0; linear < 2; ++linear)
    {
        settings->m_ActiveColorSpace = linear;
        // Forced on in both passes, so the active colour space is the only thing that differs. The
        // stored value 1 then reaches the device as 0 in the first pass and as 1 in the second.
        GetGraphicsCaps().hasLinearColor = true;
        Clear();
        t->ApplySettings();
        t->UploadTexture(false);
        ASSERT_FALSE(Params().empty());
        EXPECT_EQ(Params().front().colorSpace, linear);
        EXPECT_EQ(LastUploadOf(t->GetTextureID())->colorSpace, linear);
    }
    GetGraphicsCaps().hasLinearColor = saved.hasLinearColor;
}

TEST_P(TextureBaseTest, TexEnvUsersSwapRemoveAndAreDetachedOnRelease)
{
    Texture2D* t = Make(4, 4, kTexFormatRGBA32, false);
    Prismal::TexEnv a, b, c;
    t->AddTexEnvUser(&a);
    t->AddTexEnvUser(&b);
    t->AddTexEnvUser(&c);
    // The last user fills the gap: with a, b, c in slots 0, 1, 2, removing slot 1 moves c there,
    // so c's stored index must change from 2 to 1. A stale index would make c's own removal hit
    // the wrong slot.
    t->RemoveTexEnvUser(&b, b.m_TextureUserIndex);
    EXPECT_EQ(b.m_Texture, nullptr);
    EXPECT_EQ(b.m_TextureUserIndex, -1);
    EXPECT_EQ(c.m_TextureUserIndex, 1);
    ASSERT_EQ(t->GetTexEnvUsers().size(), 2u);
    EXPECT_EQ(t->GetTexEnvUsers()[1], &c);

    t->SetMipMapBias(-0.5f);
    EXPECT_EQ(a.m_MipBias, -0.5f);
    t->SetUVScale(0.5f, 0.25f);
    // The users are checked for the new scale only after this call has passed it on.
    t->NotifyTexEnvsUVScale();
    EXPECT_EQ(c.m_UVScaleY, 0.25f);

    // Only a and c are still attached. Release must clear their pointers as well as the list, or
    // they would keep referring to a texture that has no device resource.
    EXPECT_TRUE(t->ReleaseNativeResources());
    EXPECT_EQ(a.m_Texture, nullptr);
    EXPECT_EQ(c.m_Texture, nullptr);
    EXPECT_EQ(c.m_TextureUserIndex, -1);
    EXPECT_TRUE(t->GetTexEnvUsers().empty());
    EXPECT_FALSE(t->GetScaledTextureID().IsValid());
}

TEST_P(TextureBaseTest, MasterTextureLimitSkipsLevelsAndReloadsOncePerChange)
{
    Texture2D* mipped = Make(4, 4, kTexFormatRGBA32, true);   // 3 levels
    Texture2D* single = Make(4, 4, kTexFormatRGBA32, false);
    // Level 0 red, level 1 green, level 2 blue.
    uint8_t* levels = mipped->GetRawImageData();
    // The levels lie one after another: texels 0 to 15 are the 4 x 4 level, 16 to 19 the 2 x 2
    // level and 20 the 1 x 1 level.
    for (int i = 0; i < 16 + 4 + 1; ++i)
    {
        const uint8_t pixel[4] = {uint8_t(i < 16 ? 255 : 0), uint8_t(i >= 16 && i < 20 ? 255 : 0),
                                  uint8_t(i == 20 ? 255 : 0), 255};
        memcpy(levels + i * 4, pixel, 4);
    }
    Clear();
    Texture::SetMasterTextureLimit(2, true);
    // The limit is already 2, so this call must not reload; the upload counts of 1 below depend on
    // it.
    Texture::SetMasterTextureLimit(2, true);
    // The device's texture starts at level 2: one blue texel.
    EXPECT_EQ(ReadBack(mipped->GetTextureID(), 1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(UploadsOf(mipped->GetTextureID()), 1u);
    EXPECT_EQ(UploadsOf(single->GetTextureID()), 1u);
    EXPECT_EQ(LastUploadOf(mipped->GetTextureID())->skipLevels, 2);
    // The mip count still describes the whole chain of 3 levels; the skipped ones are reported
    // separately. The single-level texture has nothing to skip, so its count is 0 even with a
    // limit of 2.
    EXPECT_EQ(LastUploadOf(mipped->GetTextureID())->mipCount, 3);
    EXPECT_EQ(LastUploadOf(single->GetTextureID())->skipLevels, 0);
    // A reload creates the device texture anew.
    EXPECT_EQ(LastUploadOf(mipped->GetTextureID())->flags & Texture2D::kUploadCreateAnew, 1u);

    // Without reload the limit is only stored.
    Clear();
    Texture::SetMasterTextureLimit(5, false);
    EXPECT_TRUE(Uploads().empty());
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 5);
}

TEST_P(TextureBaseTest, TheDevicesReloadAfterAContextLossReuploadsTextures)
{
    // The class initialisation gives the device its texture reload.
    GetGfxResourceReloadHooks().reloadAllTextures = nullptr;
    // The hook was set to null just before, so a non-null value afterwards can only come from
    // these callbacks.
    CallInitClassCallbacks();
    ASSERT_NE(GetGfxResourceReloadHooks().reloadAllTextures, nullptr);
    Texture2D* t = Make(4, 4, kTexFormatRGBA32, false);
    t->UploadTexture(false);
    Clear();
    device->ReloadResources();
    EXPECT_EQ(UploadsOf(t->GetTextureID()), 1u);
    // The reload deletes the old device texture as well as uploading the new one.
    EXPECT_FALSE(Deleted().empty());
}

TEST_P(TextureBaseTest, NonPowerOfTwoSupportAndRenderTextureFormats)
{
    struct Case { int support; bool mips; bool expected; };
    // Restricted support covers such sizes only without mipmaps; full support covers them with
    // mipmaps too.
    const Case cases[] = { { kNPOTNone, false, false }, { kNPOTRestricted, false, true }, { kNPOTRestricted, true, false },
                           { kNPOTFull, true, true } };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.support;
        EXPECT_EQ(HasNonPowerOfTwoSupport(c.mips), c.expected) << c.support << c.mips;
    }
    for (int format = 0; format < 20; ++format)
    {
        // Formats 1 and 3 are in both groups, while 2, 13 and 15 are restricted in filtering
        // without being depth formats. Running through 0 to 19 also checks the formats that must
        // answer false.
        EXPECT_EQ(IsDepthRTFormat(format), format == 1 || format == 3) << format;
        EXPECT_EQ(IsFilterRestrictedRTFormat(format), format == 1 || format == 2 || format == 3 || format == 13 ||
                                                         format == 15) << format;
    }
}

TEST_P(TextureBaseTest, TheDeviceReportsItsTextureCapabilities)
{
    const bool es3 = GetParam();
    EXPECT_EQ(GetGraphicsCaps().has3DTexture, es3);
    // ES 3 guarantees full support for sizes that are not powers of two. On ES 2 the level can
    // vary, so the test asks only that there is some.
    if (es3)
        EXPECT_EQ(GetGraphicsCaps().npotSupport, kNPOTFull);
    else
        EXPECT_NE(GetGraphicsCaps().npotSupport, kNPOTNone);
}

// The name generator makes the two runs appear as ES2 and ES3 in the test names.
INSTANTIATE_TEST_SUITE_P(Devices, TextureBaseTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
