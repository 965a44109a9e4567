#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    class ParticleSimulationTest : public ParticleTest::SystemTest
    {
    protected:
        void Frame(ParticleSystem& system, float dt) { system.Update(system.GetParticles(), dt, false); }
    };

    void SetScalar(MinMaxCurve& curve, float value)
    {
        curve.scalar = value;
        curve.BuildPolynomials();
    }

    ParticleSystemParticle Record(float lifetime, float startLifetime = 10.0f)
    {
        ParticleSystemParticle p = {};
        p.size = 1.0f;
        p.lifetime = lifetime;
        p.startLifetime = startLifetime;
        return p;
    }

    // The shape module alone on n particles started at the origin along +z with speed 1.
    ParticleBuffer& Placed(ParticleBuffer& buffer, ShapeModule& shape, size_t n)
    {
        buffer.Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            buffer.position[i] = Vector3f(0, 0, 0);
            buffer.velocity[i] = Vector3f(0, 0, 1);
            buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
        }
        ParticleSystemRuntimeState state;
        shape.Start(state, buffer, Matrix4x4f::Identity(), 0);
        return buffer;
    }

    void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }
}

TEST_F(ParticleSimulationTest, ABoxSystemEmitsAtItsRateWhereItsShapeDrewIt)
{
    // Frames of 3/32 s cut into four steps of 3/128 s, so that times and emitted amounts are exact floats:
    // 0.234375 particles a step at rate 10 (frames of 0.1 s would cut into steps of 0.025, whose float
    // sums land a step early or late).
    ParticleSystem& system = NewSystem(3);
    SetScalar(system.GetEmissionModule().rate, 10.0f);
    SetScalar(system.GetInitialModule().startLifetime, 2.0f);
    SetScalar(system.GetInitialModule().startSpeed, 1.0f);
    ShapeModule& shape = system.GetShapeModule();
    shape.type = kShapeBox;
    shape.boxX = 2.0f;
    shape.boxY = 0.0f;
    shape.boxZ = 2.0f;
    system.AwakeAfterLoad(4);
    ASSERT_TRUE(system.IsPlaying());
    // The box of the positions: a system the closed form could run gets an estimate instead.
    system.GetState().supportsProcedural = 0;
    // The shape generator's first three box draws of seed 3: x = 1 - 2a, z = 1 - 2c.
    const float drawnX[3] = { -0.657234f, -0.025849f, 0.640809f };
    const float drawnZ[3] = { 0.085618f, -0.525471f, 0.464579f };
    const float frameTime = 3.0f / 32.0f;
    const float step = 3.0f / 128.0f;
    // Particle k (from 1) is emitted in the step s_k where the amount reaches k, at the end of that step
    // less its share f = accumulator x interval of the step.
    auto ageOf = [&](int k, float now) {
        const int stepIndex = int(std::ceil(float(k) / 0.234375f));  // 5, 9, 13
        const float accumulator = float(stepIndex) * 0.234375f - float(k);
        const float f = accumulator / 0.234375f;
        return now - float(stepIndex) * step + f * step;
    };
    const ParticleBuffer& buffer = system.GetParticles();
    for (int frame = 1; frame <= 16; ++frame)
    {
        SCOPED_TRACE(frame);
        Frame(system, frameTime);
        const float now = frameTime * float(frame);
        EXPECT_EQ(system.GetState().time, now);
        ASSERT_EQ(buffer.GetParticleCount(), size_t(std::floor(float(frame) * 0.9375f)));
        if (buffer.GetParticleCount() == 0)
            continue;
        Vector3f boxMin = buffer.position[0], boxMax = buffer.position[0];
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        {
            EXPECT_EQ(buffer.position[i].y, 0.0f);
            for (int axis = 0; axis < 3; ++axis)
            {
                boxMin[axis] = std::min(boxMin[axis], buffer.position[i][axis]);
                boxMax[axis] = std::max(boxMax[axis], buffer.position[i][axis]);
            }
        }
        // No particle has died yet: the first three are where they were drawn, moved along +z by their age.
        for (int i = 0; i < std::min<int>(int(buffer.GetParticleCount()), 3); ++i)
        {
            const float age = ageOf(i + 1, now);
            EXPECT_EQ(buffer.startLifetime[i], 2.0f);
            EXPECT_NEAR(buffer.lifetime[i], 2.0f - age, 1e-5f) << i;
            ExpectNear(buffer.position[i], Vector3f(drawnX[i], 0.0f, drawnZ[i] + age), 1e-5f, "position");
            EXPECT_EQ(buffer.velocity[i], Vector3f(0, 0, 1));
        }
        ExpectNear(system.GetState().boundsMin, boxMin - Vector3f(0.71f, 0.71f, 0.71f), 1e-6f, "bounds min");
        ExpectNear(system.GetState().boundsMax, boxMax + Vector3f(0.71f, 0.71f, 0.71f), 1e-6f, "bounds max");
    }
    // Lifetime 2 s: twenty particles at most once the first die.
    for (int frame = 17; frame <= 40; ++frame)
        Frame(system, frameTime);
    EXPECT_EQ(buffer.GetParticleCount(), 20u);
}

TEST_F(ParticleSimulationTest, StepsDelaysAndTheEndOfANonLoopingCycle)
{
    // Step sizes.
    EXPECT_NEAR(ParticleSystem::GetStepSize(false, 0.07f), 0.0233333f, 1e-6f);
    EXPECT_EQ(ParticleSystem::GetStepSize(false, 0.03f), 0.03f);
    EXPECT_EQ(ParticleSystem::GetStepSize(false, 0.02f), 0.02f);
    EXPECT_NEAR(ParticleSystem::GetStepSize(false, 0.031f), 0.0155f, 1e-7f);

    // 0.07 s of scaled time: three steps, the time advances by the whole.
    ParticleSystem& system = NewSystem(1);
    SetScalar(system.GetEmissionModule().rate, 0.0f);
    system.GetMainSettings().speed = 0.5f;
    Frame(system, 0.14f);
    EXPECT_NEAR(system.GetState().time, 0.07f, 1e-6f);
    EXPECT_LT(system.GetState().accumulatedTime, 1e-6f);

    // Speed 0: nothing moves and the bounds stay.
    system.GetMainSettings().speed = 0.0f;
    system.GetState().boundsMin = Vector3f(-4, -5, -6);
    system.GetState().boundsMax = Vector3f(4, 5, 6);
    Frame(system, 0.5f);
    EXPECT_NEAR(system.GetState().time, 0.07f, 1e-6f);
    EXPECT_EQ(system.GetState().boundsMax, Vector3f(4, 5, 6));

    // A playback speed from data that scales a frame beyond 10000 steps runs those and drops the rest.
    ParticleSystem& fast = NewSystem(1);
    SetScalar(fast.GetEmissionModule().rate, 0.0f);
    fast.GetMainSettings().speed = 1e6f;
    Frame(fast, 0.1f);
    const float fastStep = ParticleSystem::GetStepSize(false, 1e5f);
    EXPECT_NEAR(float(fast.GetState().loopCount) * 5.0f + fast.GetState().time, 10000.0f * fastStep, 0.05f);
    EXPECT_LT(fast.GetState().accumulatedTime, fastStep);

    // A 1 s delay with 0.4 s frames: the third frame advances 0.2 s.
    ParticleSystem& delayed = NewSystem(1);
    delayed.GetMainSettings().startDelay = 1.0f;
    delayed.Stop();
    delayed.Play();
    // Steps of 0.4 / 14: a float remainder just short of the last step is left for the next frame.
    const float expected[3] = { 0.0f, 0.0f, 0.2f };
    for (float time : expected)
    {
        Frame(delayed, 0.4f);
        EXPECT_NEAR(delayed.GetState().time, time, 0.4f / 14.0f + 1e-5f);
        if (time == 0.0f)
        {
            EXPECT_EQ(delayed.GetState().time, 0.0f);
        }
    }

    // A non-looping cycle of 1 s at rate 10: nothing is emitted in the step that reaches time 1.
    ParticleSystem& once = NewSystem(1);
    once.GetMainSettings().looping = false;
    once.GetMainSettings().lengthInSec = 1.0f;
    SetScalar(once.GetEmissionModule().rate, 10.0f);
    SetScalar(once.GetInitialModule().startLifetime, 100.0f);
    for (int frame = 0; frame < 20; ++frame)
        Frame(once, 0.1f);
    EXPECT_EQ(once.GetState().time, 1.0f);
    EXPECT_EQ(once.GetState().stopEmitting, 1);
    EXPECT_TRUE(once.IsStopped() || once.IsPlaying());
    EXPECT_EQ(once.GetParticleCount(), 9u);
}

TEST_F(ParticleSimulationTest, RateParticlesShareTheStepAndTheCapHolds)
{
    // 640 per second over a step of 1/64 s: ten particles spaced a tenth of the step apart.
    ParticleSystem& system = NewSystem(2);
    SetScalar(system.GetEmissionModule().rate, 640.0f);
    SetScalar(system.GetInitialModule().startLifetime, 1.0f);
    SetScalar(system.GetInitialModule().startSpeed, 2.0f);
    system.GetShapeModule().SetEnabled(false);
    const float step = 1.0f / 64.0f;
    Frame(system, step);
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_EQ(buffer.GetParticleCount(), 10u);
    for (size_t k = 0; k < 10; ++k)
    {
        const float age = 0.1f * float(k) * step;
        EXPECT_NEAR(buffer.startLifetime[k] - buffer.lifetime[k], age, 1e-6f) << k;
        ExpectNear(buffer.position[k], Vector3f(0, 0, 2.0f * age), 1e-6f, "moved by its age");
    }

    // A start lifetime shorter than the particles' share of the step: only the first survives.
    ParticleSystem& brief = NewSystem(2);
    SetScalar(brief.GetEmissionModule().rate, 640.0f);
    brief.GetInitialModule().startLifetime.scalar = 0.001f;  // below what a stored system may hold
    brief.GetInitialModule().startLifetime.BuildPolynomials();
    Frame(brief, step);
    EXPECT_EQ(brief.GetParticleCount(), 1u);

    // At most maxNumParticles: 3 present and 10 asked for give 5.
    ParticleSystem& capped = NewSystem(2);
    capped.GetInitialModule().maxNumParticles = 5;
    std::vector<ParticleSystemParticle> three(3, Record(5.0f));
    capped.SetParticles(three.data(), three.size());
    capped.Emit(10);
    EXPECT_EQ(capped.GetParticleCount(), 5u);
    capped.Emit(0);
    capped.Emit(-3);
    EXPECT_EQ(capped.GetParticleCount(), 5u);

    // Script particles beyond the cap stay: the cap bounds only what the system emits itself.
    std::vector<ParticleSystemParticle> eight(8, Record(5.0f));
    capped.SetParticles(eight.data(), eight.size());
    Frame(capped, 0.02f);
    EXPECT_EQ(capped.GetParticleCount(), 8u);
    capped.Emit(4);
    EXPECT_EQ(capped.GetParticleCount(), 8u);
}

TEST_F(ParticleSimulationTest, ScriptParticlesAreCutToTheirStartLifetimeAndNegativeOnesDie)
{
    ParticleSystem& system = NewSystem(4);
    system.Stop();
    system.Clear(true);
    system.EmitParticle(Record(0.0f));
    EXPECT_EQ(system.GetParticleCount(), 0u);
    ParticleSystemParticle bigger = Record(5.0f, 2.0f);
    bigger.size = 3.0f;
    bigger.position = Vector3f(1, 2, 3);
    system.EmitParticle(bigger);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    EXPECT_EQ(system.GetParticles().lifetime[0], 2.0f);
    EXPECT_EQ(system.GetState().maxScriptParticleSize, 3.0f);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GE(system.GetUpdateListIndex(), 0);

    std::vector<ParticleSystemParticle> records = { Record(1.0f), Record(-1.0f), Record(2.0f), Record(-0.5f) };
    records[2].position = Vector3f(7, 0, 0);
    records[2].axisOfRotation = Vector3f(0, 0, 1);
    system.SetParticles(records.data(), records.size());
    ASSERT_EQ(system.GetParticleCount(), 2u);
    EXPECT_TRUE(system.GetParticles().usesAxisOfRotation);
    EXPECT_EQ(system.GetParticles().numEmitAccumulators, 2);
    // The survivors, the second filling the first killed slot.
    EXPECT_EQ(system.GetParticles().lifetime[0], 1.0f);
    EXPECT_EQ(system.GetParticles().lifetime[1], 2.0f);
    EXPECT_EQ(system.GetParticles().position[1], Vector3f(7, 0, 0));

    ParticleSystemParticle out[5] = {};
    EXPECT_EQ(system.GetParticles(out, 1), 1u);
    EXPECT_EQ(system.GetParticles(out, 5), 2u);
    EXPECT_EQ(out[1].position, Vector3f(7, 0, 0));
    EXPECT_EQ(out[1].axisOfRotation, Vector3f(0, 0, 1));
}

TEST_F(ParticleSimulationTest, EachShapesFirstTwoPlacementsAreItsDraws)
{
    struct Placement
    {
        Vector3f position, direction;
    };
    struct Case
    {
        int type;
        Placement placements[2];
    };
    // Seed 11, radius 2, angle 30, length 3, box 2 x 3 x 4, worked from the shape draws.
    const Case cases[] = {
        { 0, {{ Vector3f(-0.90178f, 0.47798f, 1.02566f), Vector3f(-0.62323f, 0.33034f, 0.70884f) }, { Vector3f(1.02916f, 0.45641f, -0.82013f), Vector3f(0.73888f, 0.32767f, -0.58880f) }} },
        { 3, {{ Vector3f(-1.24646f, 0.66067f, 1.41769f), Vector3f(-0.62323f, 0.33034f, 0.70884f) }, { Vector3f(0.53430f, 1.86521f, 0.48529f), Vector3f(0.26715f, 0.93261f, 0.24265f) }} },
        { 4, {{ Vector3f(-1.63343f, 0.86578f, 0.00000f), Vector3f(-0.41600f, 0.22050f, 0.88223f) }, { Vector3f(0.43413f, 1.51553f, 0.00000f), Vector3f(0.11407f, 0.39820f, 0.91018f) }} },
        { 5, {{ Vector3f(0.70884f, -0.23271f, 0.48529f), Vector3f(0.00000f, 0.00000f, 1.00000f) }, { Vector3f(-0.58880f, -1.30070f, 0.64885f), Vector3f(0.00000f, 0.00000f, 1.00000f) }} },
        { 7, {{ Vector3f(1.22006f, -1.58475f, 0.00000f), Vector3f(0.30502f, -0.39619f, 0.86603f) }, { Vector3f(-1.76712f, 0.93664f, 0.00000f), Vector3f(-0.44178f, 0.23416f, 0.86603f) }} },
        { 8, {{ Vector3f(-2.10602f, 1.11627f, 1.00224f), Vector3f(-0.41600f, 0.22050f, 0.88223f) }, { Vector3f(1.06360f, 0.47168f, 0.98033f), Vector3f(0.23151f, 0.10267f, 0.96740f) }} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        ShapeModule shape;
        shape.type = c.type;
        shape.radius = 2.0f;
        shape.angle = 30.0f;
        shape.length = 3.0f;
        shape.boxX = 2.0f;
        shape.boxY = 3.0f;
        shape.boxZ = 4.0f;
        shape.random.Seed(11);
        ParticleBuffer buffer;
        Placed(buffer, shape, 2);
        for (int i = 0; i < 2; ++i)
        {
            ExpectNear(buffer.position[i], c.placements[i].position, 2e-5f, "position");
            ExpectNear(buffer.velocity[i], c.placements[i].direction, 2e-5f, "direction");
        }
    }
}

TEST_F(ParticleSimulationTest, ShapesOverManyDrawsStayWhereTheyBelong)
{
    const size_t n = 20000;
    auto make = [](int type, float angle = 25.0f) {
        auto shape = std::make_unique<ShapeModule>();
        shape->type = type;
        shape->angle = angle;
        shape->random.Seed(99);
        return shape;
    };
    {
        // The default cone: on the unit disc, within 25 degrees of +z; half the points within 1 / sqrt 2.
        auto shape = make(kShapeCone);
        ParticleBuffer buffer;
        Placed(buffer, *shape, n);
        size_t inner = 0;
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(buffer.position[i].z, 0.0f);
            ASSERT_LE(Magnitude(buffer.position[i]), 1.0f + 1e-5f);
            ASSERT_GE(buffer.velocity[i].z, std::cos(25.0f * 0.0174532925f) - 1e-5f);
            inner += Magnitude(buffer.position[i]) <= 1.0f / std::sqrt(2.0f);
        }
        EXPECT_NEAR(double(inner) / n, 0.5, 0.01);
    }
    {
        auto shape = make(kShapeCone, 0.0f);
        ParticleBuffer buffer;
        Placed(buffer, *shape, 1000);
        for (size_t i = 0; i < 1000; ++i)
            ASSERT_EQ(buffer.velocity[i], Vector3f(0, 0, 1));
    }
    {
        // The ball: within R, an eighth within R / 2.
        auto shape = make(kShapeSphere);
        shape->radius = 3.0f;
        ParticleBuffer buffer;
        Placed(buffer, *shape, n);
        size_t inner = 0;
        for (size_t i = 0; i < n; ++i)
        {
            ASSERT_LE(Magnitude(buffer.position[i]), 3.0f + 1e-5f);
            inner += Magnitude(buffer.position[i]) <= 1.5f;
        }
        EXPECT_NEAR(double(inner) / n, 0.125, 0.01);
    }
    for (int type : { int(kShapeHemiSphere), int(kShapeHemiSphereShell) })
    {
        auto shape = make(type);
        ParticleBuffer buffer;
        Placed(buffer, *shape, 2000);
        for (size_t i = 0; i < 2000; ++i)
            ASSERT_GE(buffer.position[i].z, 0.0f) << type;
    }
}

TEST_F(ParticleSimulationTest, MeshPlacementPicksTrianglesAndVerticesAndStopsWithoutAMesh)
{
    ParticleSystem& system = NewSystem(5);
    Mesh* mesh = NerraTest::NewObject<Mesh>();
    const Vector3f positions[3] = { Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 2, 0) };
    const Vector3f normals[3] = { Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1) };
    const ColorRGBA32 colors[3] = { ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255) };
    mesh->SetVertices(positions, 3);
    mesh->SetNormals(normals, 3);
    mesh->SetColors32(colors, 3);
    const uint16_t triangle[3] = { 0, 1, 2 };
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit));
    ShapeModule& shape = system.GetShapeModule();
    shape.type = kShapeMesh;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    system.AwakeAfterLoad(4);

    shape.placementMode = kPlaceTriangle;
    ParticleBuffer buffer;
    Placed(buffer, shape, 2000);
    for (size_t i = 0; i < 2000; ++i)
    {
        const Vector3f& p = buffer.position[i];
        ASSERT_GE(p.x, -1e-5f);
        ASSERT_GE(p.y, -1e-5f);
        ASSERT_LE(p.x / 4.0f + p.y / 2.0f, 1.0f + 1e-5f);
        ASSERT_EQ(buffer.velocity[i], Vector3f(0, 0, 1));
        // White particles take the mesh colour there, multiplied as ((mesh + 1) x 255) / 256.
        ASSERT_EQ(buffer.color[i].a, 255);
    }

    shape.placementMode = kPlaceVertex;
    Placed(buffer, shape, 3000);
    int hits[3] = { 0, 0, 0 };
    for (size_t i = 0; i < 3000; ++i)
    {
        for (int v = 0; v < 3; ++v)
        {
            if (buffer.position[i] == positions[v])
            {
                ++hits[v];
                const uint8_t expected[3] = { uint8_t(v == 0 ? 255 : 0), uint8_t(v == 1 ? 255 : 0), uint8_t(v == 2 ? 255 : 0) };
                ASSERT_EQ(buffer.color[i], ColorRGBA32(expected[0], expected[1], expected[2], 255));
            }
        }
    }
    EXPECT_EQ(hits[0] + hits[1] + hits[2], 3000);
    for (int v = 0; v < 3; ++v)
        EXPECT_NEAR(hits[v] / 3000.0, 1.0 / 3.0, 0.03) << v;

    // Deleted: the particles stay where the initial module put them, until a new mesh is set.
    DeleteObject(mesh);
    Placed(buffer, shape, 10);
    for (size_t i = 0; i < 10; ++i)
        ASSERT_EQ(buffer.position[i], Vector3f(0, 0, 0));
    Mesh* other = NerraTest::NewObject<Mesh>();
    other->SetVertices(positions, 3);
    ASSERT_TRUE(other->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit));
    shape.m_Mesh = PPtr<Mesh>(other);
    shape.placementMode = kPlaceTriangle;
    system.AwakeAfterLoad(4);
    Placed(buffer, shape, 10);
    size_t moved = 0;
    for (size_t i = 0; i < 10; ++i)
        moved += buffer.position[i] != Vector3f(0, 0, 0);
    EXPECT_GE(moved, 9u);
    DeleteObject(other);
}

// A stored rate of a billion a second under a cap of 2^31 - 1 asks for twenty million particles a frame. When
// the store cannot grow that far the step emits what fits, logs once, and the following frames go on within
// it; in the step-by-step and in the closed-form simulation alike.
TEST_F(ParticleSimulationTest, AnEmissionTheStoreCannotHoldEmitsWhatFitsAndLogsOnce)
{
    const size_t budget = size_t(4) << 20;
    for (bool procedural : { false, true })
    {
        SCOPED_TRACE(procedural ? "closed form" : "step by step");
        ParticleSystem& system = NewSystem(7);
        SetScalar(system.GetEmissionModule().rate, 1e9f);
        SetScalar(system.GetInitialModule().startLifetime, 5.0f);
        system.GetInitialModule().maxNumParticles = INT_MAX;
        system.GetShapeModule().SetEnabled(false);
        // Particle arrays of more than the budget cannot be had.
        AllocatorTest::RecordingAllocator limited(GetMemoryManager().GetAllocator(kMemDynamicArray), budget);
        size_t counts[10] = {};
        size_t messages = 0;
        {
            AllocatorTest::LabelRoute route({ kMemDynamicArray }, &limited);
            NerraTest::LogCapture log;
            for (size_t& count : counts)
            {
                EXPECT_NO_THROW(system.Update(system.GetParticles(), 0.02f, false, procedural));
                count = system.GetParticleCount();
            }
            for (const NerraTest::LogCapture::Message& message : log.Messages())
                messages += message.text.find("cannot hold more particles") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(1u, messages);
        EXPECT_GT(counts[0], budget / sizeof(Vector3f) / 4) << "what fits is emitted";
        EXPECT_LT(counts[0] * sizeof(Vector3f), budget);
        for (size_t count : counts)
            EXPECT_EQ(counts[0], count) << "later frames stay within what the store holds";
    }
}
