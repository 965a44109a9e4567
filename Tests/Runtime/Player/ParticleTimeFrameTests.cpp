// Particle systems that jump in time, in the player's frames: prewarm, catching up a culled system, the
// closed-form mode against a stepped twin, its estimated box, the sub-emitter lifetimes of prewarm, and
// systems culled and caught up as a camera rendering on the ES 2 and ES 3 devices turns from them and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/ParticleFrameTestSupport.h"

namespace
{
    using namespace ParticleFrame;

    class ParticleTimeFrameTest : public ParticleFrameTest
    {
    protected:
        // A stopped, empty looping system of duration 5 emitting 10 a second straight along z at speed 1, for
        // lifetime seconds, from its origin; stored and read back as a loaded system is.
        ParticleSystem& NewFountain(uint32_t seed, float lifetime, bool prewarm = false)
        {
            ParticleSystem& system = NewSystem(seed);
            system.Stop();
            system.Clear(true);
            ParticleSystemMainSettings& settings = system.GetMainSettings();
            settings.lengthInSec = 5.0f;
            settings.looping = true;
            settings.prewarm = prewarm;
            system.GetShapeModule().SetEnabled(false);
            SetScalar(system.GetEmissionModule().rate, 10.0f);
            SetScalar(system.GetInitialModule().startLifetime, lifetime);
            SetScalar(system.GetInitialModule().startSpeed, 1.0f);
            Reload(system);
            return system;
        }

        static void Reload(ParticleSystem& system)
        {
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            WriteObjectToBuffer(system, bytes);
            ReadObjectFromBuffer(system, bytes);
        }

        static std::vector<float> SortedAges(const ParticleSystem& system)
        {
            const ParticleBuffer& buffer = system.GetParticles();
            std::vector<float> ages;
            for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
                ages.push_back(buffer.startLifetime[i] - buffer.lifetime[i]);
            std::sort(ages.begin(), ages.end());
            return ages;
        }
    };
}

TEST_F(ParticleTimeFrameTest, APrewarmedFountainStartsWithParticlesOfEveryAgeOfItsLife)
{
    // The window: 2 s of life before the cycle starts, so from time 3 of the 5 s cycle.
    ParticleSystem& twin = NewFountain(7, 2.0f, true);
    float length = 0.0f;
    ASSERT_TRUE(twin.ComputePrewarmTime(length, 0.0f));
    EXPECT_EQ(length, 2.0f);
    EXPECT_EQ(twin.GetState().time, 3.0f);
    const float accumulator = twin.GetState().emissionAccumulator;

    ParticleSystem& system = NewFountain(7, 2.0f, true);
    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(Listed(system));
    // The phase over the window's 100 steps of 0.2 particles ends just below a whole particle: one is due
    // at once, and the window's last step emits with that accumulator left.
    EXPECT_NEAR(accumulator, 0.0001f, 0.0001f);
    const std::vector<float> ages = SortedAges(system);
    // One particle every fifth step of the 2 s, the youngest accumulator x 5 x 0.02 s into its step.
    ASSERT_EQ(ages.size(), 20u);
    for (size_t k = 0; k < ages.size(); ++k)
        EXPECT_NEAR(ages[k], 0.1f * float(k) + 0.1f * accumulator, 2e-6f) << k;
    const ParticleBuffer& buffer = system.GetParticles();
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        EXPECT_NEAR(buffer.position[i].z, buffer.startLifetime[i] - buffer.lifetime[i], 1e-5f) << "speed 1 along z";
    // It plays on from there: the oldest still lives after a frame and nothing is due yet.
    Frames(1);
    EXPECT_EQ(system.GetParticleCount(), 20u);
    EXPECT_TRUE(system.IsPlaying());

    // A fountain that does not loop is not prewarmed.
    ParticleSystem& once = NewFountain(7, 2.0f, true);
    once.GetMainSettings().looping = false;
    once.Play();
    EXPECT_EQ(once.GetParticleCount(), 0u);
    EXPECT_EQ(once.GetState().time, 0.0f);
}

TEST_F(ParticleTimeFrameTest, CatchingUpSimulatesOnlyTheWindowWhoseParticlesCanLive)
{
    ParticleSystem& twin = NewFountain(8, 2.0f);
    float length = 0.0f;
    ASSERT_TRUE(twin.ComputePrewarmTime(length, 100.0f));
    const float remainder = std::fmod(100.0f, 0.02f);
    EXPECT_EQ(length, 2.0f + remainder);
    // The window starts at 98 - remainder, which is this far into the 5 s cycle.
    EXPECT_NEAR(twin.GetState().time, std::fmod(98.0f - remainder, 5.0f), 1e-5f);

    ParticleSystem& system = NewFountain(8, 2.0f);
    system.Simulate(100.0f, true);
    // Paused: neither playing nor stopped, out of the update list, with two seconds of particles.
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.IsStopped());
    EXPECT_FALSE(Listed(system));
    const std::vector<float> ages = SortedAges(system);
    ASSERT_EQ(ages.size(), 20u);
    EXPECT_LT(ages.back(), 2.0f);
    EXPECT_GT(ages.back(), 1.89f);
    // The steps: the window's length in steps of the fixed 0.02 s from its start time, round the cycle.
    const float start = std::fmod(98.0f - remainder, 5.0f);
    const float advanced = std::fmod(system.GetState().time - start + 5.0f, 5.0f);
    const float steps = std::round(advanced / 0.02f);
    EXPECT_EQ(steps, std::round(length / 0.02f));
    EXPECT_NEAR(std::fabs(advanced - steps * 0.02f), 0.0f, 1e-4f);

    // Without restart the time just goes on from where it is.
    system.Simulate(0.5f, false);
    EXPECT_EQ(system.GetParticleCount(), 20u);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(Listed(system));
}

TEST_F(ParticleTimeFrameTest, ASystemThatCannotLiveThatLongOrThatLosesPrecisionEndsStoppedAndEmpty)
{
    // Duration 1 and lifetime 1 without looping, culled for 5 s: found dead when seen again.
    ParticleSystem& brief = NewFountain(9, 1.0f);
    brief.GetMainSettings().lengthInSec = 1.0f;
    brief.GetMainSettings().looping = false;
    brief.Play();
    Frames(10);
    ASSERT_GT(brief.GetParticleCount(), 0u);
    ASSERT_TRUE(brief.IsProcedural());
    brief.Cull();
    EXPECT_EQ(brief.GetParticleCount(), 0u);
    EXPECT_FALSE(Listed(brief));
    Frames(250);
    brief.RendererBecameVisible();
    EXPECT_TRUE(brief.IsStopped());
    EXPECT_EQ(brief.GetParticleCount(), 0u);
    EXPECT_FALSE(Listed(brief));
    Frames(2);
    EXPECT_EQ(brief.GetParticleCount(), 0u);

    // A window beyond float precision.
    ParticleSystem& endless = NewFountain(10, 2.0f);
    NerraTest::LogCapture log;
    endless.Simulate(1e30f, true);
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_TRUE(log.HasError("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                             "likely a too large value."));
    EXPECT_TRUE(endless.IsStopped());
    EXPECT_EQ(endless.GetParticleCount(), 0u);
    EXPECT_FALSE(Listed(endless));
}

TEST_F(ParticleTimeFrameTest, TheClosedFormRecreatesTheLivingParticlesOfASteppedTwin)
{
    auto make = [this](bool procedural) -> ParticleSystem& {
        ParticleSystem& system = NewFountain(11, 2.0f);
        VelocityModule& velocity = system.GetVelocityModule();
        velocity.SetEnabled(true);
        SetScalar(velocity.x, 0.5f);
        SetScalar(velocity.y, -0.25f);
        RotationModule& rotation = system.GetRotationModule();
        rotation.SetEnabled(true);
        SetScalar(rotation.curve, 1.5f);
        Reload(system);
        if (!procedural)
            system.GetState().supportsProcedural = 0;
        return system;
    };
    ParticleSystem& closed = make(true);
    ParticleSystem& stepped = make(false);
    ASSERT_TRUE(closed.IsProcedural());
    ASSERT_FALSE(stepped.IsProcedural());
    for (float t : { 1.5f, 7.3f })
    {
        SCOPED_TRACE(t);
        closed.Simulate(t, true);
        stepped.Simulate(t, true);
        const ParticleBuffer& a = closed.GetParticles();
        const ParticleBuffer& b = stepped.GetParticles();
        ASSERT_EQ(a.GetParticleCount(), b.GetParticleCount());
        ASSERT_GE(a.GetParticleCount(), 15u);
        for (size_t i = 0; i < a.GetParticleCount(); ++i)
        {
            EXPECT_GE(a.lifetime[i], 0.0f);
            EXPECT_NEAR(a.lifetime[i], b.lifetime[i], 1e-3f) << i;
            EXPECT_NEAR(a.position[i].x, b.position[i].x, 1e-3f) << i;
            EXPECT_NEAR(a.position[i].y, b.position[i].y, 1e-3f) << i;
            EXPECT_NEAR(a.position[i].z, b.position[i].z, 1e-3f) << i;
            EXPECT_NEAR(a.rotation[i], b.rotation[i], 1e-3f) << i;
        }
    }

    // Simulation in world space never runs in closed form.
    ParticleSystem& world = NewFountain(12, 2.0f);
    world.GetMainSettings().moveWithTransform = false;
    Reload(world);
    EXPECT_FALSE(world.IsProcedural());
}

TEST_F(ParticleTimeFrameTest, TheEstimatedBoxOfAClosedFormSystemHoldsEveryParticleOfItsSteppedTwin)
{
    ParticleSystem& system = NewFountain(13, 2.0f);
    ShapeModule& shape = system.GetShapeModule();
    shape.SetEnabled(true);
    shape.type = kShapeCone;
    shape.angle = 25.0f;
    shape.radius = 0.5f;
    system.GetInitialModule().gravityModifier = 0.3f;
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    SetScalar(velocity.x, 0.75f);
    Reload(system);
    ASSERT_TRUE(system.IsProcedural());
    system.Play();
    // The box from the settings, the particles stepped: the box holds them all, every frame.
    for (int frame = 0; frame < 100; ++frame)
    {
        Frames(1);
        const ParticleSystemRuntimeState& state = system.GetState();
        const ParticleBuffer& buffer = system.GetParticles();
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_GE(buffer.position[i][axis], state.boundsMin[axis]) << frame << " " << i;
                EXPECT_LE(buffer.position[i][axis], state.boundsMax[axis]) << frame << " " << i;
            }
        }
    }
    EXPECT_GT(system.GetParticleCount(), 15u);
}

TEST_F(ParticleTimeFrameTest, SubEmitterLifetimesAddUpAlongChainsAndStopAtACycle)
{
    ParticleSystem& a = NewFountain(14, 2.0f);
    ParticleSystem& b = NewFountain(15, 3.0f);
    ParticleSystem& c = NewFountain(16, 0.5f);
    a.GetSubModule().subEmitterDeath = &b;
    a.GetSubModule().subEmitterBirth = &a;
    b.GetSubModule().subEmitterCollision = &a;
    b.GetSubModule().subEmitterBirth1 = &c;
    // From a: a -> b (2 + 3), b -> c (5 + 0.5); b -> a closes a cycle and is skipped, as is a naming itself.
    EXPECT_FLOAT_EQ(a.GetMaxSubEmitterLifetime(2.0f), 5.5f);
    // From b: b -> a (3 + 2), a -> b is met again on the chain; b -> c (3 + 0.5).
    EXPECT_FLOAT_EQ(b.GetMaxSubEmitterLifetime(3.0f), 5.0f);
    EXPECT_FLOAT_EQ(c.GetMaxSubEmitterLifetime(0.5f), 0.0f);
}

TEST_F(ParticleTimeFrameTest, ACulledFountainSeenAgainHasTheParticlesOfOneThatNeverStopped)
{
    ParticleSystem& culled = NewFountain(17, 2.0f);
    ParticleSystem& twin = NewFountain(17, 2.0f);
    twin.GetState().supportsProcedural = 0;
    culled.Play();
    twin.Play();
    Frames(50);
    // Its renderer leaving every view culls a system that may run in closed form, and only such a one.
    culled.RendererBecameInvisible();
    twin.RendererBecameInvisible();
    EXPECT_TRUE(Listed(twin));
    EXPECT_EQ(culled.GetParticleCount(), 0u);
    EXPECT_FALSE(Listed(culled));
    // Playing a culled system that may run in closed form culls it again at once; a play restarts the cycle
    // time of both.
    culled.Play();
    twin.Play();
    EXPECT_FALSE(Listed(culled));
    EXPECT_EQ(culled.GetState().culled, 1);
    // 3.04 s later: off the instants a particle is born, where float sums of the two ways may fall either side.
    Frames(152);
    culled.RendererBecameVisible();
    EXPECT_TRUE(culled.IsPlaying());
    EXPECT_TRUE(Listed(culled));

    auto agesAndDepths = [](const ParticleSystem& system) {
        const ParticleBuffer& buffer = system.GetParticles();
        std::vector<std::pair<float, float>> out;
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
            out.emplace_back(buffer.startLifetime[i] - buffer.lifetime[i], buffer.position[i].z);
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::pair<float, float>> a = agesAndDepths(culled), b = agesAndDepths(twin);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 20u);
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_NEAR(a[i].first, b[i].first, 1e-3f) << i;
        EXPECT_NEAR(a[i].second, b[i].second, 1e-3f) << i;
    }
    // And both go on alike.
    Frames(10);
    EXPECT_EQ(culled.GetParticleCount(), twin.GetParticleCount());
}

namespace
{
    // The fountains' frames on a real device, drawn by one camera at the origin looking along z.
    class ParticleCullingFrameTest : public ParticleTimeFrameTest
    {
    public:
        void ACulledFountainSeenAgainMatchesAStretchedTwinThatIsNeverCulled();

    protected:
        virtual bool UsesES3() const = 0;

        void SetUp() override
        {
            ParticleTimeFrameTest::SetUp();
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, kSize, kSize, UsesES3(), error)) << error;
            {
                NerraTest::LogCapture quiet;
                device.reset(UsesES3() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            }
            Nerra::SetGfxDevice(device.get());
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kSize, kSize));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            Nerra::GameObject* gameObject = PlayerTest::NewRecordedGameObject("camera");
            objects.push_back(gameObject);
            camera = static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
            camera->SetOrthographic(false);
            camera->SetFov(60.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            shader = NerraTest::NewObject<Shader>();
            ASSERT_TRUE(shader->SetScriptText(WhiteShader()));
            material = Nerra::Material::CreateMaterial(shader, 0);
        }
        void TearDown() override
        {
            ParticleTimeFrameTest::TearDown();
            PrepareRenderersForRender();
            if (material != nullptr)
                DeleteObject(material);
            if (shader != nullptr)
                DeleteObject(shader);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            Nerra::DestroyHeadlessGLContext(context);
            Nerra::GetGraphicsCaps() = Nerra::GraphicsCaps();
        }

        void Face(bool towards)
        {
            camera->GetGameObject().GetTransformPtr()->SetRotation(
                towards ? Quaternionf(0, 0, 0, 1) : Quaternionf(0, 1, 0, 0));
        }

        // Draws its quads white where the camera sees them.
        static std::string WhiteShader()
        {
            auto stage = [](const char* attribute, const char* colour) {
                return std::string("#ifdef VERTEX\n") + attribute + " vec4 _glesVertex;\n" +
                       "uniform highp mat4 glstate_matrix_mvp;\n" +
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
                       "#ifdef FRAGMENT\n" + colour + "#endif\n";
            };
            return "Shader \"Test/WhiteParticles\" {\nSubShader { Pass { Cull Off ZWrite Off Program \"vp\" {\n"
                   "SubProgram \"gles \" { \"!!GLES\n" +
                   stage("attribute", "void main() { gl_FragColor = vec4(1.0); }\n") +
                   "\" }\nSubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" +
                   stage("in", "out lowp vec4 color;\nvoid main() { color = vec4(1.0); }\n") +
                   "\" }\n} } }\nFallback Off\n}\n";
        }

        ParticleSystemRenderer& RendererOf(ParticleSystem& system)
        {
            auto* renderer = static_cast<ParticleSystemRenderer*>(
                system.GetGameObject().GetComponentDerived(ClassID::ParticleSystemRenderer));
            EXPECT_NE(renderer, nullptr);
            renderer->SetMaterial(PPtr<Nerra::Material>(material), 0);
            return *renderer;
        }

        // The pixels the last frame's camera lit.
        int LitPixels()
        {
            std::vector<uint8_t> rgba(size_t(kSize * kSize * 4));
            device->CaptureScreenshot(0, 0, kSize, kSize, rgba.data());
            int lit = 0;
            for (size_t i = 0; i < rgba.size(); i += 4)
                lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
            return lit;
        }

        static std::vector<std::pair<float, Vector3f>> AgesAndPlaces(const ParticleSystem& system)
        {
            const ParticleBuffer& buffer = system.GetParticles();
            std::vector<std::pair<float, Vector3f>> out;
            for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
                out.emplace_back(buffer.startLifetime[i] - buffer.lifetime[i], buffer.position[i]);
            std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            return out;
        }

        static constexpr int kSize = 32;
        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDeviceGLES> device;
        Camera* camera = nullptr;
        Shader* shader = nullptr;
        Nerra::Material* material = nullptr;
    };

    template<bool ES3>
    class ParticleCullingFrameCase : public ParticleCullingFrameTest
    {
    protected:
        bool UsesES3() const override { return ES3; }
    };
    using ParticleCullingFrameOnES2 = ParticleCullingFrameCase<false>;
    using ParticleCullingFrameOnES3 = ParticleCullingFrameCase<true>;
}

TEST_F(ParticleCullingFrameOnES2, ACulledFountainSeenAgainMatchesAStretchedTwinThatIsNeverCulled)
{
    ACulledFountainSeenAgainMatchesAStretchedTwinThatIsNeverCulled();
}
TEST_F(ParticleCullingFrameOnES3, ACulledFountainSeenAgainMatchesAStretchedTwinThatIsNeverCulled)
{
    ACulledFountainSeenAgainMatchesAStretchedTwinThatIsNeverCulled();
}

// Two fountains 5 m ahead of the camera, one drawn as billboards (it may run in closed form), the other
// stretched (it may not): the camera turns away for 3 s of frames and back.
void ParticleCullingFrameTest::ACulledFountainSeenAgainMatchesAStretchedTwinThatIsNeverCulled()
{
    ParticleSystem& culled = NewFountain(17, 2.0f);
    ParticleSystem& twin = NewFountain(17, 2.0f);
    // Culled like the first, then drawn stretched while out of view.
    ParticleSystem& switched = NewFountain(18, 2.0f);
    switched.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 1, 5));
    RendererOf(switched);
    switched.Play();
    culled.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(-0.5f, 0, 5));
    twin.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0.5f, 0, 5));
    RendererOf(culled);
    RendererOf(twin).SetRenderMode(kParticleStretch);
    ASSERT_TRUE(culled.IsProcedural());
    ASSERT_FALSE(twin.IsProcedural());
    Face(true);
    culled.Play();
    twin.Play();
    Frames(50);
    ASSERT_GT(culled.GetParticleCount(), 0u);
    EXPECT_EQ(culled.GetState().culled, 0);
    EXPECT_TRUE(Listed(culled));
    EXPECT_GT(LitPixels(), 0);

    // Out of every view: the billboards are culled, emptied and out of the list; the stretched ones play on.
    Face(false);
    Frames(3);
    EXPECT_EQ(culled.GetState().culled, 1);
    EXPECT_EQ(culled.GetParticleCount(), 0u);
    EXPECT_FALSE(Listed(culled));
    EXPECT_EQ(twin.GetState().culled, 0);
    EXPECT_TRUE(Listed(twin));
    EXPECT_EQ(switched.GetState().culled, 1);
    RendererOf(switched).SetRenderMode(kParticleStretch);
    ASSERT_FALSE(switched.IsProcedural());
    // 3 s away, off the instants a particle is born, where float sums of the two ways may fall either side.
    Frames(149);
    EXPECT_EQ(culled.GetParticleCount(), 0u);
    EXPECT_FALSE(Listed(culled));
    EXPECT_EQ(twin.GetState().culled, 0);
    EXPECT_EQ(twin.GetParticleCount(), 20u);
    EXPECT_EQ(LitPixels(), 0);

    // Seen again: caught up to the particles the twin has in the same frame.
    Face(true);
    Frames(1);
    EXPECT_EQ(culled.GetState().culled, 0);
    EXPECT_TRUE(culled.IsPlaying());
    EXPECT_TRUE(Listed(culled));
    // One that can no longer be caught up in closed form plays on from empty.
    EXPECT_EQ(switched.GetState().culled, 0);
    EXPECT_TRUE(switched.IsPlaying());
    EXPECT_TRUE(Listed(switched));
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        const auto a = AgesAndPlaces(culled), b = AgesAndPlaces(twin);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(a.size(), 20u);
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_NEAR(a[i].first, b[i].first, 1e-3f) << i;
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(a[i].second[axis], b[i].second[axis], 1e-3f) << i << " " << axis;
        }
        // And both go on alike.
        Frames(10);
    }
    EXPECT_GT(switched.GetParticleCount(), 0u);
}
