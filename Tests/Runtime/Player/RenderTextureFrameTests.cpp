/*
 * Drives the temporary render-texture pool and the shader grab passes on an ES 2 device, judging
 * them by texture identity, pool counts and pixels read back. The base fixture builds a context
 * and device for each test and records what the test borrows, so that teardown can return whatever
 * is still out before the device goes. The grab fixture adds a parsed shader with an unnamed and a
 * named grab pass. Its scenes are plain functions hung on the player loop's overlay hook; they
 * reach the test's data through one global pointer and record each grab for the test to check
 * after the frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Files/File.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/GrabPasses.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Prismal/ShaderBuilder.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    // Looks the object up by ID, so a test can ask about a texture that may already be destroyed
    // without touching its pointer.
    bool Alive(int instanceID) { return Object::FindLoadedObject(instanceID) != nullptr; }

    // The ES 2 device over a 16x16 headless context, with the player's pool, running real player-loop frames.
    class RenderTextureFrameTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            m_Overlay = GetPlayerLoopHooks().canvasOverlay;
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(m_Context, 16, 16, false, error)) << error;
            {
                NerraTest::LogCapture quiet;
                m_Device.reset(static_cast<Nerra::GfxDeviceGLES20*>(Nerra::CreateGfxDeviceGLES20()));
            }
            // The global gets a raw pointer while m_Device keeps ownership, so teardown clears the
            // global before destroying the device.
            Nerra::SetGfxDevice(m_Device.get());
            pool = GetTempRenderTexturePool();
            ASSERT_NE(pool, nullptr);
            // The tests compare absolute free counts, such as 1 after a single return, so the pool
            // must hold no free texture from an earlier test.
            UpdateTempRenderTextures(0);
        }
        void TearDown() override
        {
            // Only the hook these tests set goes back; the engine's own stay.
            GetPlayerLoopHooks().canvasOverlay = m_Overlay;
            // The registry must let go of the camera before it is deleted below.
            GetCameraRegistry().SetCurrentCamera(nullptr);
            // Grab textures come from the same pool but are not in m_Borrowed, so they need a
            // return of their own.
            Prismal::ReleaseGrabTextures();
            RenderTexture::SetActive(nullptr);
            for (RenderTexture* texture : m_Borrowed)
                pool->ReleaseTemporary(texture);
            // Comes after the returns, so that it covers what the test borrowed, and before the
            // device that made those textures is destroyed.
            UpdateTempRenderTextures(0);
            if (m_Camera)
                DeleteObject(m_Camera);
            Nerra::SetGfxDevice(nullptr);
            m_Device.reset();
            Nerra::DestroyHeadlessGLContext(m_Context);
        }

        // Returns null when the pool refuses, and then records nothing. The read-write argument is
        // fixed at 1, so the colour-space test calls the pool directly.
        RenderTexture* Borrow(int width, int height, int depth = 2, int format = 0, int flags = 0, int samples = 1)
        {
            RenderTexture* texture = pool->GetTemporary(width, height, depth, format, flags, 1, samples);
            if (texture)
                m_Borrowed.push_back(texture);
            return texture;
        }
        void GiveBack(RenderTexture* texture)
        {
            // Without this, teardown would release the texture a second time, which the pool
            // reports as an error.
            std::erase(m_Borrowed, texture);
            pool->ReleaseTemporary(texture);
        }
        static void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
                PlayerLoop();
        }
        // The name of the count-th texture the pool has made: if 7 exist, the next is "TempBuffer
        // 8". Tests add to a count read beforehand and do not assume it starts at 0.
        std::string NameFor(int count) const { return "TempBuffer " + std::to_string(count); }

        Camera& CurrentCamera()
        {
            // The camera is made on the first call and kept until teardown; the window rectangle
            // and the current camera are set again on every call.
            if (m_Camera == nullptr)
            {
                m_Camera = static_cast<Camera*>(Object::Produce(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
                m_Camera->Reset();
            }
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 16, 16));
            GetCameraRegistry().SetCurrentCamera(m_Camera);
            return *m_Camera;
        }

        TempRenderTexturePool* pool = nullptr;
        Nerra::HeadlessGLContext m_Context;
        std::unique_ptr<Nerra::GfxDeviceGLES20> m_Device;
        decltype(PlayerLoopHooks::canvasOverlay) m_Overlay = nullptr;
        std::vector<RenderTexture*> m_Borrowed;
        Camera* m_Camera = nullptr;
    };

    // One free 256 x 256 texture is offered to each case. After the identical request, each case
    // changes one argument, which shows whether that argument takes part in the match.
    TEST_F(RenderTextureFrameTest, MatchingRequestsReuseTexturesAndNewOnesAreNamedByCount)
    {
        const int base = pool->GetCreatedCount();
        RenderTexture* first = Borrow(256, 256);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(std::string(first->GetName()), NameFor(base + 1));
        EXPECT_EQ(first->GetHideFlags(), 4u);
        EXPECT_FALSE(first->IsCreated());   // made on first use
        GiveBack(first);
        // Borrowed and recorded again, so that each case can begin by giving it back.
        EXPECT_EQ(Borrow(256, 256), first);

        struct Case
        {
            const char* name;
            int width, height, depth, format, flags, samples;
            bool reused;   // the free 256 x 256 texture of format 0 and depth 2 is handed out
        };
        const Case cases[] = {
            {"same", 256, 256, 2, 0, 0, 1, true},
            {"default format code", 256, 256, 2, 7, 0, 1, true},
            {"script request", 256, 256, 2, 0, 2, 1, true},
            {"samples", 256, 256, 2, 0, 0, 2, false},
            {"depth", 256, 256, 0, 0, 0, 1, false},
            {"height", 256, 128, 2, 0, 0, 1, false},
            {"extra depth flag", 256, 256, 2, 0, 4, 1, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Textures made for earlier cases stay borrowed, so this one is the only free
            // candidate in every case.
            GiveBack(first);
            const int made = pool->GetCreatedCount();
            RenderTexture* texture = Borrow(c.width, c.height, c.depth, c.format, c.flags, c.samples);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture == first, c.reused);
            // With 4 made so far, a reuse leaves the count at 4 and a new texture raises it to 5.
            EXPECT_EQ(pool->GetCreatedCount(), made + (c.reused ? 0 : 1));
            if (!c.reused)
            {
                EXPECT_EQ(std::string(texture->GetName()), NameFor(made + 1));
                // The other one stays free; take it back for the next case.
                EXPECT_EQ(Borrow(256, 256), first);
            }
        }
    }

    TEST_F(RenderTextureFrameTest, AnSRGBRequestIsReusedInGammaAndLinearColourSpace)
    {
        NerraTest::ScopedPlayerSettings settings;
        PlayerSettings::InitializeClass();
        bool& linearCaps = Nerra::GetGraphicsCaps().hasLinearColor;
        const bool savedCaps = linearCaps;
        linearCaps = true;
        // A format other than the default HDR one, which never keeps the flag.
        const int format = m_Device->GetDefaultHDRRTFormat() == 0 ? 4 : 0;
        struct Case
        {
            const char* name;
            int colorSpace;
            int readWrite;
            bool sRGB;   // the flag the texture keeps
        };
        const Case cases[] = {
            {"gamma, sRGB request", 0, TempRenderTexturePool::kReadWriteSRGB, false},
            {"gamma, default request", 0, TempRenderTexturePool::kReadWriteDefault, false},
            {"linear, sRGB request", 1, TempRenderTexturePool::kReadWriteSRGB, true},
            {"linear, default request", 1, TempRenderTexturePool::kReadWriteDefault, true},
            {"linear, linear request", 1, TempRenderTexturePool::kReadWriteLinear, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            settings->m_ActiveColorSpace = c.colorSpace;
            // Confirms that the setting reached the active colour space; otherwise the sRGB
            // results below would say nothing about the case.
            ASSERT_EQ(GetActiveColorSpace(), c.colorSpace);
            RenderTexture* texture = pool->GetTemporary(48, 48, 2, format, 0, c.readWrite, 1);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->GetSRGBReadWrite(), c.sRGB);
            pool->ReleaseTemporary(texture);
            const int made = pool->GetCreatedCount();
            RenderTexture* again = pool->GetTemporary(48, 48, 2, format, 0, c.readWrite, 1);
            // In gamma space an sRGB request yields a texture without the flag. The same request
            // must still find it, so a match on the raw request against the texture's flag would
            // fail here and make a new texture each time.
            EXPECT_EQ(again, texture);
            EXPECT_EQ(pool->GetCreatedCount(), made);
            pool->ReleaseTemporary(again);
            // Keeps the cases apart, so that a texture from one colour space is not handed out in
            // the next.
            UpdateTempRenderTextures(0);
        }
        linearCaps = savedCaps;
    }

    TEST_F(RenderTextureFrameTest, AReusedTextureGetsFreshSamplingAndScriptsGetItsContentsDiscarded)
    {
        RenderTexture* texture = Borrow(64, 64);
        // Wrap mode 0 and aniso level 8 differ from the 1 and 0 expected after reuse, so a skipped
        // reset would show.
        texture->SetWrapMode(0);
        texture->SetAnisoLevel(8);
        GiveBack(texture);
        // The checks below mean something only if the same texture comes back, and the script flag
        // must not prevent that match.
        ASSERT_EQ(Borrow(64, 64, 2, 0, TempRenderTexturePool::kFromScript), texture);
        EXPECT_EQ(texture->GetWrapMode(), 1);
        EXPECT_EQ(texture->GetAnisoLevel(), 0);
        EXPECT_TRUE(texture->GetFromScript());
    }

    TEST_F(RenderTextureFrameTest, RequestsThatCannotBeMetAnswerNone)
    {
        NerraTest::LogCapture log;
        // The faces of a cube map are square, so 128 x 64 cannot be met.
        EXPECT_EQ(Borrow(128, 64, 2, 0, TempRenderTexturePool::kCubeMap), nullptr);
        EXPECT_EQ(Borrow(64, 64, 2, 0, 0, 3), nullptr);
        EXPECT_EQ(Borrow(64, 64, 2, 0, 0, 16), nullptr);
        EXPECT_EQ(Borrow(0, 64), nullptr);   // no current camera
        // Refusals log nothing; the null result is the only sign the caller gets.
        EXPECT_EQ(log.Count(), 0u);

        // With a camera, sizes of 0 or less are relative to its viewport.
        CurrentCamera();
        RenderTexture* full = Borrow(0, 0);
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(full->GetWidth(), 16);
        // A negative size divides the viewport: -2 gives 16 / 2 = 8 across and -4 gives 16 / 4 = 4
        // down.
        RenderTexture* half = Borrow(-2, -4);
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(half->GetWidth(), 8);
        EXPECT_EQ(half->GetHeight(), 4);
    }

    TEST_F(RenderTextureFrameTest, GivingBackWhatWasNotBorrowedIsReported)
    {
        RenderTexture* own =
            static_cast<RenderTexture*>(Object::Produce(ClassID::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
        own->Reset();
        NerraTest::LogCapture log;
        pool->ReleaseTemporary(own);
        EXPECT_TRUE(log.HasError("Attempting to release RenderTexture that were not gotten as a temp buffer"));
        RenderTexture* texture = Borrow(32, 32);
        GiveBack(texture);
        // Cleared so that the next check cannot be met by the message from the first release.
        log.Clear();
        // The texture is already free here. The repeated release must be reported and must not
        // list it twice, hence a free count of 1 and not 2.
        pool->ReleaseTemporary(texture);
        EXPECT_TRUE(log.HasError("Attempting to release RenderTexture that were not gotten as a temp buffer"));
        EXPECT_EQ(pool->GetFreeCount(), 1u);
        // This one was never in m_Borrowed, so the test destroys it itself.
        DeleteObject(own);
    }

    TEST_F(RenderTextureFrameTest, FreeTexturesAgeOutOverPlayerLoopFrames)
    {
        RenderTexture* kept = Borrow(32, 32);
        RenderTexture* left = Borrow(16, 16);
        const int keptID = kept->GetInstanceID();
        const int leftID = left->GetInstanceID();
        GiveBack(kept);
        GiveBack(left);
        // 15 frames is the longest a free texture lasts; the 16th destroys it.
        Frames(15);
        ASSERT_TRUE(Alive(keptID));
        ASSERT_TRUE(Alive(leftID));
        // Borrowed in frame n + 15, it survives; the other is destroyed by the update of frame n + 16.
        ASSERT_EQ(Borrow(32, 32), kept);
        Frames(1);
        EXPECT_TRUE(Alive(keptID));
        EXPECT_FALSE(Alive(leftID));
        EXPECT_EQ(pool->GetFreeCount(), 0u);

        // Given back again, it ages from then on.
        GiveBack(kept);
        // The 15 frames it spent free before being borrowed do not count: it lasts another 15 and
        // goes on the 16th.
        Frames(15);
        EXPECT_TRUE(Alive(keptID));
        Frames(1);
        EXPECT_FALSE(Alive(keptID));
    }

    TEST_F(RenderTextureFrameTest, ALevelLoadLeavesNoFreeTextureAndKeepsBorrowedOnes)
    {
        NerraTest::TemporaryFolder folder;
        SetBaseFolder(folder.Path());
        {
            // The builder's objects hold the IDs that the loaded ones take, so the builder has to
            // be gone before the level loads.
            SampleData::FileBuilder level(GetPersistentManager(), "level1");
            level.MakeGameObject("RenderTextureLevelRoot", nullptr);
            std::string error;
            ASSERT_TRUE(level.Write(folder.Join("level1"), error)) << error;
        }
        RenderTexture* borrowed = Borrow(32, 32);
        RenderTexture* free = Borrow(16, 16);
        const int borrowedID = borrowed->GetInstanceID();
        const int freeID = free->GetInstanceID();
        GiveBack(free);
        {
            NerraTest::LogCapture quiet;
            ASSERT_TRUE(LoadLevelFilesNow("level1", "", 1, kLevelLoadSingle));
        }
        // No player-loop frame has run since the texture was given back, so the load destroyed it
        // and not its age.
        EXPECT_FALSE(Alive(freeID));
        EXPECT_EQ(pool->GetFreeCount(), 0u);
        EXPECT_TRUE(Alive(borrowedID));
        ResetLevelState(-1);
        ClearBaseFolder();
    }

    // Grab passes applied while the frame renders, as objects drawn in that frame apply them.
    struct GrabRun
    {
        // Both passes belong to the fixture's shader and are valid only while it lives.
        Prismal::Pass* unnamed = nullptr;
        Prismal::Pass* named = nullptr;
        Nerra::GfxDeviceGLES20* device = nullptr;
        std::vector<RenderTexture*> seen;          // the texture under the property after each grab
        std::vector<std::vector<uint8_t>> texels;  // its pixel (4, 4) after each grab
        int grabTextureName = -1;
        int namedName = -1;
        // Counts calls of the named-grab scene, which runs once per player loop, to pick that
        // frame's colour.
        int frame = 0;
    };
    // The overlay functions take no arguments, so they find the running test's data here. It is
    // null outside a grab test.
    GrabRun* g_Run = nullptr;

    // An object that covers the screen in one colour.
    void DrawQuadColour(Nerra::GfxDevice& device, float r, float g, float b)
    {
        const float color[4] = {r, g, b, 1};
        // A clear fills the whole target, so the sampled pixel has this colour without any mesh or
        // material.
        device.Clear(Nerra::kGfxClearColor, color, 1.0f, 0);
    }

    std::vector<uint8_t> TexelOf(Nerra::GfxDeviceGLES20& device, RenderTexture& texture)
    {
        RenderTexture* previous = RenderTexture::GetActive();
        RenderTexture::SetActive(&texture);
        std::vector<uint8_t> rgba(4);
        device.CaptureScreenshot(4, 4, 1, 1, rgba.data());
        // The readback needs the texture as the active target. If it stayed active, the next
        // object would draw into the grab and not onto the screen.
        RenderTexture::SetActive(previous);
        return rgba;
    }

    void RecordGrab(int name)
    {
        // Reads the grab from the global properties, where a later pass looks it up, so publishing
        // is tested along with the copy.
        Prismal::TexEnv* env = Prismal::GetGlobalProperties()->FindTextureEnv(name);
        RenderTexture* texture = env ? static_cast<RenderTexture*>(env->GetTexture()) : nullptr;
        g_Run->seen.push_back(texture);
        // The pixel is read at once because a second unnamed grab reuses the same texture; read
        // after the frame, both entries would be green. A missing grab adds an empty entry, which
        // keeps the two lists in step.
        g_Run->texels.push_back(texture ? TexelOf(*g_Run->device, *texture) : std::vector<uint8_t>());
    }

    // The first object grabs the red screen and draws green; the second grabs what the first drew.
    void TwoObjectsWithUnnamedGrabs()
    {
        Nerra::GfxDevice& device = *g_Run->device;
        DrawQuadColour(device, 1, 0, 0);
        g_Run->unnamed->Apply(0, nullptr);
        RecordGrab(g_Run->grabTextureName);
        DrawQuadColour(device, 0, 1, 0);
        g_Run->unnamed->Apply(0, nullptr);
        RecordGrab(g_Run->grabTextureName);
    }

    // Both objects use the same named grab: the second sees the first one's grab, not its own screen.
    void TwoObjectsWithANamedGrab()
    {
        Nerra::GfxDevice& device = *g_Run->device;
        // Blue in the first frame, red in the next.
        const bool first = g_Run->frame++ == 0;
        DrawQuadColour(device, first ? 0.0f : 1.0f, 0, first ? 1.0f : 0.0f);
        g_Run->named->Apply(0, nullptr);
        RecordGrab(g_Run->namedName);
        // If the named pass grabbed again, this yellow would appear in the second record.
        DrawQuadColour(device, 1, 1, 0);
        g_Run->named->Apply(0, nullptr);
        RecordGrab(g_Run->namedName);
    }

    class GrabPassFrameTest : public RenderTextureFrameTest
    {
    protected:
        void SetUp() override
        {
            RenderTextureFrameTest::SetUp();
            // The order matters: pass 0 is taken below as the unnamed grab and pass 1 as the named
            // one.
            const char* text = "Shader \"G\" { SubShader { GrabPass { } GrabPass { \"_SceneBehind\" } } }";
            ShaderErrors errors;
            Prismal::ShaderList none;
            Prismal::ParserShader* tree = nullptr;
            m_Shader = Prismal::ParseAndBuildShader(text, std::strlen(text), none, true, tree, errors, 8, nullptr);
            // Deleted before the check, so that a failed build frees it too; deleting null does
            // nothing.
            delete tree;
            ASSERT_NE(m_Shader, nullptr);
            m_Shader->PostLoad();
            Prismal::SubShader& sub = m_Shader->GetSubShader(0);
            ASSERT_EQ(sub.GetPassCount(), 2);
            run.unnamed = sub.GetPass(0);
            run.named = sub.GetPass(1);
            run.device = m_Device.get();
            run.grabTextureName = InternPropertyName("_GrabTexture");
            run.namedName = InternPropertyName("_SceneBehind");
            g_Run = &run;
            // A grab needs a current camera; without one the pass takes no texture, as the last
            // test shows.
            CurrentCamera();
        }
        void TearDown() override
        {
            g_Run = nullptr;
            RenderTextureFrameTest::TearDown();
            delete m_Shader;
        }

        GrabRun run;
        Prismal::RuntimeShader* m_Shader = nullptr;
    };

    TEST_F(GrabPassFrameTest, TheSecondUnnamedGrabSeesTheFirstObjectAndTheFirstTextureGoesBack)
    {
        GetPlayerLoopHooks().canvasOverlay = &TwoObjectsWithUnnamedGrabs;
        PlayerLoop();
        // One loop calls the overlay once, and each call records two grabs.
        ASSERT_EQ(run.seen.size(), 2u);
        ASSERT_NE(run.seen[0], nullptr);
        ASSERT_NE(run.seen[1], nullptr);
        // The first grab's texture went back to the pool before the second grab, which took it again.
        EXPECT_EQ(run.seen[0], run.seen[1]);
        EXPECT_EQ(run.texels[0], (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(run.texels[1], (std::vector<uint8_t>{0, 255, 0, 255}));
        EXPECT_EQ(run.seen[0]->GetWidth(), 16);
        EXPECT_EQ(run.seen[1]->GetFilterMode(), 1);
        // The frame's release gave it back.
        EXPECT_EQ(pool->GetFreeCount(), 1u);
        // The texture is back in the pool although its property stays published, as the lookup
        // below relies on.
        EXPECT_EQ(pool->GetTakenCount(), 0u);
        // Published with eye-linear generation through the camera projection.
        Prismal::TexEnv* env = Prismal::GetGlobalProperties()->FindTextureEnv(run.grabTextureName);
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->m_TexGen, 3);
        EXPECT_FALSE(env->IsIdentity());
    }

    TEST_F(GrabPassFrameTest, ANamedGrabHappensOncePerFrame)
    {
        GetPlayerLoopHooks().canvasOverlay = &TwoObjectsWithANamedGrab;
        PlayerLoop();
        ASSERT_EQ(run.seen.size(), 2u);
        ASSERT_NE(run.seen[0], nullptr);
        EXPECT_EQ(run.seen[0], run.seen[1]);
        // Blue is what the first grab saw; the screen was already yellow when the second pass was
        // applied.
        EXPECT_EQ(run.texels[1], (std::vector<uint8_t>{0, 0, 255, 255}));
        // The next frame grabs again.
        PlayerLoop();
        // Entries 2 and 3 belong to the second frame. Its screen starts red, so a grab kept from
        // the first frame would show as blue.
        ASSERT_EQ(run.seen.size(), 4u);
        EXPECT_EQ(run.texels[2], (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(run.texels[3], (std::vector<uint8_t>{255, 0, 0, 255}));
    }

    // A restart of the shader system gives names new ids: a grab after it publishes "_GrabTexture" under the
    // id the next pass looks up, and that pass samples the grab.
    TEST_F(GrabPassFrameTest, AGrabAfterARestartOfTheShaderSystemIsSampledByTheNextPass)
    {
        // Uses the property once under its old ID, so a grab that held on to that ID would publish
        // in the wrong place after the restart.
        run.unnamed->Apply(0, nullptr);
        Prismal::ReleaseGrabTextures();
        Prismal::CleanupGlobals();
        Prismal::InitializeGlobals();

        // Parsed after the restart, so its texture name is resolved with the new IDs.
        const char* text =
            "Shader \"R\" { SubShader { GrabPass { } Pass { SetTexture [_GrabTexture] { combine texture } } } }";
        ShaderErrors errors;
        Prismal::ShaderList none;
        Prismal::ParserShader* tree = nullptr;
        std::unique_ptr<Prismal::RuntimeShader> shader(
            Prismal::ParseAndBuildShader(text, std::strlen(text), none, true, tree, errors, 8, nullptr));
        delete tree;
        ASSERT_NE(shader, nullptr);
        shader->PostLoad();
        Prismal::SubShader& sub = shader->GetSubShader(0);
        ASSERT_EQ(sub.GetPassCount(), 2);

        DrawQuadColour(*m_Device, 0, 0, 1);
        sub.GetPass(0)->Apply(0, nullptr);
        // Interned anew, since run.grabTextureName still holds the ID from before the restart.
        Prismal::TexEnv* env = Prismal::GetGlobalProperties()->FindTextureEnv(InternPropertyName("_GrabTexture"));
        ASSERT_NE(env, nullptr);
        RenderTexture* grabbed = static_cast<RenderTexture*>(env->GetTexture());
        ASSERT_NE(grabbed, nullptr);
        EXPECT_EQ(TexelOf(*m_Device, *grabbed), (std::vector<uint8_t>{0, 0, 255, 255}));
        sub.GetPass(1)->Apply(0, nullptr);
        // The device's unit record holds the native texture name, so the engine's texture ID is
        // translated before the two are compared.
        EXPECT_EQ(m_Device->GetTextureUnit(0).texture,
                  int(Nerra::TextureIdMap::QueryNativeTexture(grabbed->GetTextureID())));
        // No player loop runs in this test to release the grab at a frame's end.
        Prismal::ReleaseGrabTextures();
    }

    TEST_F(GrabPassFrameTest, AGrabWhileDrawingIntoARenderTextureTakesItsSize)
    {
        // Both sides differ from the 16 x 16 window, so a grab sized by the window would fail the
        // checks.
        RenderTexture* target = Borrow(256, 128);
        ASSERT_TRUE(RenderTexture::SetActive(target));
        run.unnamed->Apply(0, nullptr);
        Prismal::TexEnv* env = Prismal::GetGlobalProperties()->FindTextureEnv(run.grabTextureName);
        ASSERT_NE(env, nullptr);
        RenderTexture* grabbed = static_cast<RenderTexture*>(env->GetTexture());
        ASSERT_NE(grabbed, nullptr);
        EXPECT_EQ(grabbed->GetWidth(), 256);
        EXPECT_EQ(grabbed->GetHeight(), 128);
        RenderTexture::SetActive(nullptr);
    }

    TEST_F(GrabPassFrameTest, AnHDRCameraGrabsIntoTheHDRFormatAndNoCameraGrabsNothing)
    {
        CurrentCamera().SetHDR(true);
        run.unnamed->Apply(0, nullptr);
        Prismal::TexEnv* env = Prismal::GetGlobalProperties()->FindTextureEnv(run.grabTextureName);
        ASSERT_NE(env, nullptr);
        RenderTexture* grabbed = static_cast<RenderTexture*>(env->GetTexture());
        ASSERT_NE(grabbed, nullptr);
        EXPECT_EQ(grabbed->GetColorFormat(), m_Device->GetDefaultHDRRTFormat());
        m_Camera->SetHDR(false);

        // The earlier grab goes back before the counts are read, so that its return cannot pass
        // for an effect of the next grab.
        Prismal::ReleaseGrabTextures();
        GetCameraRegistry().SetCurrentCamera(nullptr);
        const int made = pool->GetCreatedCount();
        const size_t free = pool->GetFreeCount();
        // Without a camera both counts must stay as they were: no texture is made and none is
        // taken from the free ones.
        run.named->Apply(0, nullptr);
        EXPECT_EQ(pool->GetCreatedCount(), made);
        EXPECT_EQ(pool->GetFreeCount(), free);
    }
}
