/*
 * Runs RenderTexture against a graphics device, once with ES 2 and once with ES 3. The fixture's
 * Make only describes a texture; a test then creates it through Create or SetActive, or passes it
 * through AwakeAfterLoad, and checks logged messages, surface handles, memory figures or pixels.
 * The drawing tests paint two coloured halves into one target and sample them over another, so two
 * pixel reads show whether the contents arrived. The device capabilities and the active texture
 * are global state that tests change, so the order of setting capabilities, creating and releasing
 * matters.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Nerra;
using NerraTest::LogCapture;
using NerraTest::NearRGBA;

namespace
{
    // Render textures over the player's ES 2 device (parameter false) or ES 3 device on its 16x16 back buffer.
    class RenderTextureTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        // The base fixture asks this to choose the device, so the suite parameter alone decides
        // which one a test gets.
        bool UsesES3() const override { return GetParam(); }
        // The object model is ensured first because Make produces its textures through it, and the
        // device comes up before a test can create any surface.
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            ES2ProgramTest::SetUp();
        }
        void TearDown() override
        {
            // The back buffer becomes the target before anything is deleted, because releasing the
            // active texture is reported as an error. The device is torn down last, so it still
            // exists while the textures are deleted.
            RenderTexture::SetActive(nullptr);
            for (RenderTexture* texture : made)
                DeleteObject(texture);
            made.clear();
            ES2ProgramTest::TearDown();
        }
        // Returns a texture that has a description but no surfaces yet. Nothing is checked here: a
        // width or height of 0 is stored as given and only matters in Create or AwakeAfterLoad.
        // The fixture keeps ownership, so tests must not delete the result.
        RenderTexture* Make(int width, int height, int dimension = kTexDim2D, int format = 0, int depth = 2)
        {
            RenderTexture* texture =
                static_cast<RenderTexture*>(ProduceObjectOfClass<RenderTexture>(kMemTexture, kCreateObjectDefault));
            texture->AssignNewInstanceID();
            // Reset comes before the setters so that the arguments replace its defaults. All
            // setters run before creation because most of them refuse changes on a created
            // texture.
            texture->Reset();
            texture->SetWidth(width);
            texture->SetHeight(height);
            texture->SetDimension(dimension);
            texture->SetFormat(format);
            texture->SetDepthFormat(depth);
            made.push_back(texture);
            return texture;
        }
        // One immediate quad of a colour, texture coordinates 0 to 1 across it.
        void Quad(float x0, float x1, float z, const float color[4])
        {
            // Colour and texture coordinate are given before the position of each corner, since
            // the position completes the vertex with the values current at that moment.
            device->ImmediateBegin(kPrimitiveQuads);
            const float corners[4][2] = {{x0, -1}, {x0, 1}, {x1, 1}, {x1, -1}};
            for (const float* corner : corners)
            {
                device->ImmediateColor(color[0], color[1], color[2], color[3]);
                // The coordinates follow from which corner this is, not from its position in the
                // target. For a quad from x 0 to 1, the corner at 0 gets 0 and the corner at 1
                // gets 1, although the quad covers only the right half. The exact float comparison
                // works because corner[0] is a copy of x0 or x1.
                device->ImmediateTexCoordAll(corner[0] == x0 ? 0.0f : 1.0f, corner[1] < 0 ? 0.0f : 1.0f, 0.0f);
                device->ImmediateVertex(corner[0], corner[1], z);
            }
            device->ImmediateEnd();
        }
        // A cleared frame of the active target, red on its left half and blue on its right.
        void DrawRedAndBlueHalves()
        {
            StartPlainFrame(true);
            const float red[4] = {1, 0, 0, 1};
            const float blue[4] = {0, 0, 1, 1};
            // Clip space -1 to 0 covers columns 0 to 7 of a 16 pixel wide target, and 0 to 1
            // covers columns 8 to 15. This is why the tests expect red at Pixel(3, 8) and blue at
            // Pixel(12, 8).
            Quad(-1, 0, 0.5f, red);
            Quad(0, 1, 0.5f, blue);
        }
        // The texture over the whole active target through a pass that samples it as "_MainTex".
        void SampleOverTarget(RenderTexture* texture)
        {
            // The stage below knows the texture only by name, and this sheet ties that name to the
            // object. Both must intern the same string, and the sheet has to live until the quad
            // is drawn.
            Prismal::PropertySheet sheet;
            sheet.SetTexture(InternPropertyName("_MainTex"), texture);
            ShaderTextureStage stage;
            stage.texture = InternPropertyName("_MainTex");
            stage.colorCombiner = stage.alphaCombiner = 0x01010103u;   // texture x primary colour
            TextureCombinersHandle* combiners = device->CreateTextureCombiners(1, &stage);
            device->SetTextureCombiners(combiners, &sheet);
            // White leaves the product of texture and primary colour equal to the texture, so the
            // pixels read back are the sampled ones.
            const float white[4] = {1, 1, 1, 1};
            Quad(-1, 1, 0, white);
            // Deleted only after the quad, which is drawn with these combiners set.
            device->DeleteTextureCombiners(combiners);
        }
        // Holds each texture from Make until TearDown deletes it, including those whose creation
        // was refused.
        std::vector<RenderTexture*> made;
    };
}

// Bool() yields false and true, and the names turn these into the suffixes ES2 and ES3 in the test
// output.
INSTANTIATE_TEST_SUITE_P(Devices, RenderTextureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });

// The secondary ID is already valid while IsCreated is still false, so it does not depend on the
// surfaces. It must differ from the main ID because the two name separate textures.
TEST_P(RenderTextureTest, ANewTextureHasItsDefaultsAndASecondaryTextureID)
{
    RenderTexture* texture = Make(256, 256);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    EXPECT_EQ(texture->GetDimension(), kTexDim2D);
    EXPECT_TRUE(texture->GetGenerateMips());
    EXPECT_TRUE(texture->GetSecondaryTextureID().IsValid());
    EXPECT_NE(texture->GetSecondaryTextureID(), texture->GetTextureID());
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(texture->GetClassID(), 84);
}

// Every row describes one texture, optionally changes the capabilities, and states the outcome of
// Create. A power of two request above the limit is reduced, 4096 becoming 2048, while 3000 is
// refused and keeps its size. With a limit of 2, the 64 wide texture is not reduced to fit: Create
// reports the limit itself as too small.
TEST_P(RenderTextureTest, CreateChecksInOrderAndShrinksOversizedPowerOfTwoRequests)
{
    struct Case
    {
        const char* name;
        int width, height, dimension, format;
        // Applied on top of the saved capabilities just before the texture is made; null leaves
        // them unchanged.
        std::function<void(GraphicsCaps&)> caps;
        bool created;
        const char* message;   // null: no error
        // The width after Create. It differs from the requested width only in the row that
        // shrinks, since a refusal leaves the description alone.
        int finalWidth;
    };
    const Case cases[] = {
        {"empty", 0, 64, kTexDim2D, 0, nullptr, false, "RenderTexture.Create failed: width & height must be larger than 0", 0},
        {"cube not square", 256, 128, kTexDimCUBE, 0, nullptr, false,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height", 256},
        {"shrinks", 4096, 4096, kTexDim2D, 0, [](GraphicsCaps& c) { c.maxRenderTextureSize = 2048; }, true, nullptr, 2048},
        {"too large", 3000, 3000, kTexDim2D, 0, [](GraphicsCaps& c) { c.maxRenderTextureSize = 2048; }, false,
         "RenderTexture.Create failed: requested size is too large.", 3000},
        {"tiny maximum", 64, 64, kTexDim2D, 0, [](GraphicsCaps& c) { c.maxRenderTextureSize = 2; }, false,
         "RenderTexture.Create failed: maxRenderTextureSize is too small", 64},
        {"format", 64, 64, kTexDim2D, 11, [](GraphicsCaps& c) { c.supportsRenderTextureFormat[11] = false; }, false,
         "RenderTexture.Create failed: format unsupported.", 64},
        {"npot", 100, 60, kTexDim2D, 0, [](GraphicsCaps& c) { c.npotRenderTextureSupport = 0; }, false,
         "RenderTexture.Create failed: non-power-of-two sizes not supported.", 100},
        {"cube", 64, 64, kTexDimCUBE, 0, [](GraphicsCaps& c) { c.hasRenderToCubemap = false; }, false,
         "RenderTexture.Create failed: cubemap not supported.", 64},
        {"volume", 64, 64, kTexDim3D, 0, nullptr, false, "RenderTexture.Create failed: volume texture not supported.", 64},
        {"plain", 64, 32, kTexDim2D, 0, nullptr, true, nullptr, 64},
    };
    // A copy by value, because the rows modify the global object that GetGraphicsCaps refers to.
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row starts from the saved capabilities; otherwise a limit of 2048 or 2 set by one
        // row would decide the result of the next.
        GetGraphicsCaps() = saved;
        if (c.caps)
            c.caps(GetGraphicsCaps());
        RenderTexture* texture = Make(c.width, c.height, c.dimension, c.format);
        // Capturing starts after Make, so only messages logged from Create onwards count.
        LogCapture log;
        EXPECT_EQ(texture->Create(), c.created);
        EXPECT_EQ(texture->IsCreated(), c.created);
        if (c.message)
            EXPECT_TRUE(log.HasError(c.message)) << log.Count();
        else
            EXPECT_EQ(log.Count(LogType_Error), 0u);
        EXPECT_EQ(texture->GetWidth(), c.finalWidth);
        texture->Release();
    }
    // The last row may have left changes too, and the capabilities are global, so they are put
    // back after the loop.
    GetGraphicsCaps() = saved;
}

TEST_P(RenderTextureTest, ACubeMapLoadedFromAFileTakesItsWidthAsHeightAndIsCreated)
{
    // A 256x128 cube map is what Create refuses as not square in the test above. AwakeAfterLoad
    // raises the height to 256 first, so here the same description can be created.
    RenderTexture* texture = Make(256, 128, kTexDimCUBE);
    texture->AwakeAfterLoad(0);
    EXPECT_EQ(texture->GetHeight(), 256);
    LogCapture log;
    EXPECT_TRUE(texture->Create());
    EXPECT_EQ(log.Count(LogType_Error), 0u);
}

// Once the surfaces exist, the description must keep matching them. Each setter is called on a
// created 64x64 texture and has to leave it as it was.
TEST_P(RenderTextureTest, SettersRefuseChangesWhileCreated)
{
    RenderTexture* texture = Make(64, 64);
    ASSERT_TRUE(texture->Create());
    struct Case
    {
        const char* name;
        std::function<void()> set;
        const char* message;   // null: accepted silently
    };
    // An equal value is not treated alike everywhere: SetWidth(64) is refused although the width
    // is 64 already, while SetDimension and SetAntiAliasing accept their current value silently. A
    // sample count of 3 gets the message about invalid values, not the one about an already
    // created texture.
    const Case cases[] = {
        {"equal width", [&] { texture->SetWidth(64); }, "Resizing of render texture that is loaded not supported!"},
        {"height", [&] { texture->SetHeight(32); }, "Resizing of render texture that is loaded not supported!"},
        {"depth", [&] { texture->SetDepthFormat(0); }, "Setting depth of render texture that is loaded not supported!"},
        {"format", [&] { texture->SetFormat(4); }, "Changing format of render texture that is loaded not supported!"},
        {"srgb", [&] { texture->SetSRGBReadWrite(true); }, "Changing srgb mode of render texture that is loaded not supported!"},
        {"equal dimension", [&] { texture->SetDimension(kTexDim2D); }, nullptr},
        {"dimension", [&] { texture->SetDimension(kTexDimCUBE); },
         "Setting dimension of already created render texture is not supported!"},
        {"equal samples", [&] { texture->SetAntiAliasing(1); }, nullptr},
        {"invalid samples", [&] { texture->SetAntiAliasing(3); }, "Invalid antiAliasing value (must be 1, 2, 4 or 8)"},
        {"samples", [&] { texture->SetAntiAliasing(4); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {"generate mips", [&] { texture->SetGenerateMips(false); },
         "Can't change mipmap generation of already created RenderTexture"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        c.set();
        if (c.message)
        {
            EXPECT_TRUE(log.HasError(c.message));
            // Exactly one error, so a refused call stops at its first failed check.
            EXPECT_EQ(log.Count(LogType_Error), 1u);
        }
        else
            EXPECT_EQ(log.Count(), 0u);
    }
    // Read after all rows have run, so a value stored by any refused setter would show here.
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetHeight(), 64);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(texture->GetColorFormat(), 0);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    EXPECT_EQ(texture->GetDimension(), kTexDim2D);
}

TEST_P(RenderTextureTest, SettersNormaliseWhatTheyStore)
{
    RenderTexture* texture = Make(64, 64);
    // Format 7 is replaced when it is set: the getter answers the device's default format.
    texture->SetFormat(7);
    EXPECT_EQ(texture->GetColorFormat(), device->GetDefaultRTFormat());
    texture->SetFormat(1);
    EXPECT_EQ(texture->GetAnisoLevel(), 0);
    texture->SetFormat(0);
    {
        LogCapture log;
        // The texture has not been created, so the refusal comes from the value alone, and the
        // sample count stays at 1.
        texture->SetAntiAliasing(3);
        EXPECT_TRUE(log.HasError("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
        EXPECT_EQ(texture->GetAntiAliasing(), 1);
    }
    // A mip-mapped texture with depth keeps automatic generation.
    texture->SetMipMap(true);
    ASSERT_TRUE(texture->HasMipMap());
    LogCapture log;
    // The depth comes from Make's default depth argument. The refusal is a warning, not an error,
    // and the setting stays on.
    texture->SetGenerateMips(false);
    EXPECT_TRUE(log.Has(LogType_Warning, "Mipmapped RenderTextures with manual mip generation can't have depth buffer"));
    EXPECT_TRUE(texture->GetGenerateMips());
}

TEST_P(RenderTextureTest, AwakeAfterLoadClampsAndFixesSamplingForTheSize)
{
    RenderTexture* texture = Make(100, 0);
    // Set to 0 because a new texture already has wrap mode 1; the 1 expected below can then only
    // come from AwakeAfterLoad.
    texture->GetSettings().m_WrapMode = 0;
    texture->AwakeAfterLoad(0);
    // The height of 0 given to Make is raised to 1.
    EXPECT_EQ(texture->GetHeight(), 1);
    EXPECT_EQ(texture->GetWrapMode(), 1);   // not a power of two
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 100.0f);

    // 64x64 is a power of two, so the size gives no reason for a change here. With the capability
    // off, format 2 falls back to filter mode 0.
    RenderTexture* half = Make(64, 64, kTexDim2D, 2);
    GetGraphicsCaps().hasLinearFilterForRestrictedRT = false;
    half->AwakeAfterLoad(0);
    EXPECT_EQ(half->GetFilterMode(), 0);
    // A lower bound, as render textures other than these two may be counted as well.
    EXPECT_GE(RenderTexture::GetRenderTextureCount(), 2u);
}

TEST_P(RenderTextureTest, MemoryIsEstimatedPerSampleAndRegisteredWhileCreated)
{
    // 256 x 256 is 65536 pixels, and 524288 bytes makes 8 bytes per pixel for colour and depth
    // together. Four samples multiply this by four, giving the 2097152 expected below.
    EXPECT_EQ(RenderTexture::GetRenderTextureMemorySize(256, 256, 1, 0, 2, kTexDim2D, false), 524288);
    // A size no device takes saturates instead of wrapping.
    EXPECT_EQ(RenderTexture::GetRenderTextureMemorySize(65536, 65536, 1, 11, 2, kTexDim2D, false), INT32_MAX);
    RenderTexture* texture = Make(256, 256);
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 524288);
    texture->SetAntiAliasing(4);
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 2097152);
    // Back to one sample before creation, both to match the 524288 expected from the device and
    // because a created texture refuses the change.
    texture->SetAntiAliasing(1);

    // The device may already count other render textures, so the test compares differences.
    // Release must bring the count back to exactly this value.
    const int64_t before = device->GetFrameStats().GetRenderTextureBytes();
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(device->GetFrameStats().GetRenderTextureBytes() - before, 524288);
    texture->Release();
    EXPECT_EQ(device->GetFrameStats().GetRenderTextureBytes(), before);
    EXPECT_EQ(texture->GetRegisteredMemorySize(), 0);
}

TEST_P(RenderTextureTest, ANativeDepthFormatPutsTheTextureOnTheDepthSurface)
{
    // Both capabilities are set before Create, which refuses a format the device does not support.
    GetGraphicsCaps().hasNativeDepthTexture = true;
    GetGraphicsCaps().supportsRenderTextureFormat[1] = true;
    RenderTexture* texture = Make(64, 64, kTexDim2D, 1);
    // Written straight into the settings after Make has set the format, because SetFormat(1)
    // itself leaves the level at 0. The 0 expected at the end is therefore the work of Create.
    texture->GetSettings().m_Aniso = 4;
    ASSERT_TRUE(texture->Create());
    RenderSurfaceBase* color = texture->GetColorSurfaceHandle();
    RenderSurfaceBase* depth = texture->GetDepthSurfaceHandle();
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    // The colour surface still exists as an object but has no texture and is flagged as never
    // used. The texture's own ID sits on the depth surface, so sampling the texture reads depth.
    EXPECT_FALSE(color->textureID.IsValid());
    EXPECT_NE(color->flags & kSurfaceCreateNeverUsed, 0u);
    EXPECT_EQ(depth->textureID, texture->GetTextureID());
    EXPECT_EQ(texture->GetAnisoLevel(), 0);
}

TEST_P(RenderTextureTest, SetActiveAnswersWhetherTheTargetChanged)
{
    RenderTexture* texture = Make(8, 4);
    // The texture was only described, so SetActive has to create it first. Unequal sides of 8 and
    // 4 would reveal a viewport with width and height swapped.
    EXPECT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    int viewport[4];
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 8);
    EXPECT_EQ(viewport[3], 4);
    // The OpenGL conventions never invert the projection.
    EXPECT_FALSE(device->GetInvertProjectionMatrix());
    // Setting the same texture again answers false, but setting the back buffer answers true even
    // when it is already the target.
    EXPECT_FALSE(RenderTexture::SetActive(texture));
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    // Releasing the active texture reports it and leaves the back buffer as the target.
    RenderTexture::SetActive(texture);
    LogCapture log;
    texture->Release();
    EXPECT_TRUE(log.HasError("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST_P(RenderTextureTest, GrabPixelsClipsToTheTexture)
{
    RenderTexture* texture = Make(8, 8);
    texture->Create();
    // Read after Create, so only the two grabs below add to the count.
    const int switches = device->GetFrameStats().GetDrawStats().renderTargetChanges;
    // Whatever the rectangle, the copy stays inside the texture and is counted as one target switch.
    texture->GrabPixels(-10, 0, 100, 100);
    // The first rectangle runs from x -10 to 90 and up to y 100, past both sides and the top of
    // the 8x8 texture. This one runs from y -3 to 1, so only its top row lies inside.
    texture->GrabPixels(2, -3, 4, 4);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().renderTargetChanges, switches + 2);
    EXPECT_TRUE(texture->CorrectVerticalTexelSize(false));   // OpenGL conventions: nothing to correct
    EXPECT_GT(texture->GetTexelSizeY(), 0.0f);
}

TEST_P(RenderTextureTest, WhatIsDrawnIntoATextureIsSampledIntoTheBackBuffer)
{
    RenderTexture* texture = Make(16, 16);
    texture->SetFilterMode(0);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    DrawRedAndBlueHalves();
    // Read while the texture is still the target, which separates a failed draw from a failed
    // sampling step later.
    EXPECT_TRUE(NearRGBA(Pixel(3, 8), 255, 0, 0, 255));

    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    StartPlainFrame();
    // The back buffer is empty at this point, so the red and blue found after sampling must come
    // from the texture.
    EXPECT_TRUE(NearRGBA(Pixel(3, 8), 0, 0, 0, 0));
    SampleOverTarget(texture);
    EXPECT_TRUE(NearRGBA(Pixel(3, 8), 255, 0, 0, 255));
    EXPECT_TRUE(NearRGBA(Pixel(12, 8), 0, 0, 255, 255));
}

TEST_P(RenderTextureTest, AMultisampledTextureIsResolvedWhenAnotherTargetBecomesActive)
{
    RenderTexture* texture = Make(16, 16);
    texture->SetFilterMode(0);
    texture->SetAntiAliasing(4);
    ASSERT_TRUE(texture->Create());
    if (!GetGraphicsCaps().hasMultisampleRenderbuffers)
    {
        // Without multisampling the texture is drawn into directly.
        EXPECT_EQ(texture->GetResolvedColorSurfaceHandle(), nullptr);
        // The skip comes after the check of the fallback, so that path is still tested on devices
        // without multisampling.
        GTEST_SKIP() << "the context has no multisampled render buffers";
    }
    // The samples go to a buffer of their own; the texture is the single-sample copy.
    ASSERT_NE(texture->GetResolvedColorSurfaceHandle(), nullptr);
    // Only more than one sample is required, so the test does not depend on the device giving
    // exactly the 4 asked for.
    EXPECT_GT(texture->GetColorSurfaceHandle()->samples, 1);
    EXPECT_EQ(texture->GetResolvedColorSurfaceHandle()->textureID, texture->GetTextureID());
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    DrawRedAndBlueHalves();
    EXPECT_TRUE(NearRGBA(Pixel(3, 8), 255, 0, 0, 255));

    // Another render texture becomes active: the samples are resolved into the texture, which then shows
    // in that target.
    RenderTexture* other = Make(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(other));
    StartPlainFrame();
    SampleOverTarget(texture);
    EXPECT_TRUE(NearRGBA(Pixel(3, 8), 255, 0, 0, 255));
    EXPECT_TRUE(NearRGBA(Pixel(12, 8), 0, 0, 255, 255));

    // And the back buffer after it.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    StartPlainFrame();
    // This samples the second texture, not the first: the halves must have been stored in it by
    // the previous step to reach the back buffer.
    SampleOverTarget(other);
    EXPECT_TRUE(NearRGBA(Pixel(3, 8), 255, 0, 0, 255));
    EXPECT_TRUE(NearRGBA(Pixel(12, 8), 0, 0, 255, 255));
}

TEST_P(RenderTextureTest, GrabbedPixelsReachTheTextureWhateverItsSampleCount)
{
    // Where the device cannot multisample, a texture asking for samples is drawn into directly and grabs
    // land there too.
    for (int samples : {1, 4, 8})
    {
        SCOPED_TRACE(samples);
        RenderTexture* texture = Make(16, 16);
        texture->SetFilterMode(0);
        texture->SetAntiAliasing(samples);
        ASSERT_TRUE(texture->Create());
        // No texture has been made active, so the halves go to the back buffer, which is the
        // source of the grab.
        DrawRedAndBlueHalves();
        texture->GrabPixels(0, 0, 16, 16);
        // A new frame begins before sampling, so the colours read below come from the texture and
        // not from the halves drawn earlier.
        StartPlainFrame();
        SampleOverTarget(texture);
        EXPECT_TRUE(NearRGBA(Pixel(3, 8), 255, 0, 0, 255));
        EXPECT_TRUE(NearRGBA(Pixel(12, 8), 0, 0, 255, 255));
    }
}

TEST_P(RenderTextureTest, TheDeviceReloadReleasesEveryRenderTexture)
{
    RenderTexture::InitializeClass();
    RenderTexture* a = Make(16, 16);
    RenderTexture* b = Make(8, 8);
    a->AwakeAfterLoad(0);
    b->AwakeAfterLoad(0);
    // One texture is created by becoming active and the other by Create, so the reload has to
    // release both the current target and an idle texture.
    RenderTexture::SetActive(a);
    b->Create();
    RecreateGfxResources(kRecreateRenderTextures);
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // Their next use makes them again.
    EXPECT_TRUE(RenderTexture::SetActive(a));
    EXPECT_TRUE(a->IsCreated());
}
