// Sub-emitters without the frame's jobs: the lookups by kind, the per-frame copies and the pending
// capacity, the death and birth triggers and the orientation of a child's particles.
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    class ParticleSubEmitterTest : public ParticleTest::SystemTest
    {
    protected:
        // A child that emits only its one burst of count at time 0, straight along its frame at speed 1.
        ParticleSystem& NewBurstChild(uint16_t count)
        {
            ParticleSystem& child = NewSystem(11);
            child.Stop();
            child.GetShapeModule().SetEnabled(false);
            EmissionModule& emission = child.GetEmissionModule();
            SetScalar(emission.rate, 0.0f);
            emission.burstCount = 1;
            emission.burstTimes[0] = 0.0f;
            emission.burstCounts[0] = count;
            return child;
        }

        static void SetScalar(MinMaxCurve& curve, float value)
        {
            curve.scalar = value;
            curve.BuildPolynomials();
        }
    };

    ParticleSystemParticle Record(const Vector3f& position, const Vector3f& velocity, float lifetime)
    {
        ParticleSystemParticle p = {};
        p.position = position;
        p.velocity = velocity;
        p.size = 1.0f;
        p.lifetime = lifetime;
        p.startLifetime = lifetime;
        return p;
    }
}

TEST_F(ParticleSubEmitterTest, LookupsByKindSkipUnresolvedReferencesInFieldOrder)
{
    ParticleSystem& parent = NewSystem(1);
    SubModule& sub = parent.GetSubModule();
    ParticleSystem* all[6];
    std::fill(all, all + 6, &parent);
    EXPECT_EQ(sub.GetAllSubEmitters(all), 0);
    for (ParticleSystem* entry : all)
        EXPECT_EQ(entry, nullptr);

    ParticleSystem& second = NewSystem(2);
    sub.subEmitterBirth1 = &second;
    for (int kind : { -1, 0, 1, 2, 3 })
        EXPECT_EQ(sub.GetSubEmitterCount(kind), kind == 0 ? 1 : 0) << kind;
    ParticleSystem* births[2] = { nullptr, nullptr };
    ASSERT_EQ(sub.GetBirthSubEmitters(births), 1);
    EXPECT_EQ(births[0], &second);

    // Each of the six fields resolves to its own system; a destroyed one drops out of every lookup.
    std::vector<ParticleSystem*> systems;
    for (uint32_t i = 0; i < 6; ++i)
        systems.push_back(&NewSystem(10 + i));
    PPtr<ParticleSystem>* fields[6] = { &sub.subEmitterBirth, &sub.subEmitterBirth1, &sub.subEmitterCollision,
        &sub.subEmitterCollision1, &sub.subEmitterDeath, &sub.subEmitterDeath1 };
    for (int i = 0; i < 6; ++i)
        *fields[i] = systems[size_t(i)];
    ASSERT_EQ(sub.GetAllSubEmitters(all), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(all[i], systems[size_t(i)]) << i;
    DestroyObjectChecked(systems[2]);
    ParticleSystem* collisions[2] = { nullptr, nullptr };
    ASSERT_EQ(sub.GetCollisionSubEmitters(collisions), 1);
    EXPECT_EQ(collisions[0], systems[3]);
    EXPECT_EQ(sub.GetAllSubEmitters(all), 5);
    EXPECT_EQ(all[2], systems[3]);
    EXPECT_EQ(all[5], nullptr);
}

TEST_F(ParticleSubEmitterTest, ThePreUpdateCopiesTheChildrenAndSizesThePendingBuffer)
{
    ParticleSystem& parent = NewSystem(1);
    ParticleSystem& first = NewBurstChild(5);
    ParticleSystem& second = NewBurstChild(5);
    SubModule& sub = parent.GetSubModule();
    sub.SetEnabled(true);
    sub.subEmitterBirth1 = &first;
    parent.GetEmissionModule().SetEnabled(false);
    parent.Emit(300);
    ASSERT_EQ(parent.GetParticleCount(), 300u);

    parent.PreUpdate(0.02f, false);
    const ParticleSystemRuntimeState& state = parent.GetState();
    ASSERT_EQ(state.birthSubEmitterCount, 1);
    EXPECT_EQ(state.birthSubEmitters[0].system, &first);
    EXPECT_EQ(state.birthSubEmitters[0].emission.burstCounts[0], 5);
    EXPECT_EQ(parent.GetParticles().numEmitAccumulators, 1);
    EXPECT_EQ(parent.GetSecondaryParticles().numEmitAccumulators, 1);
    // Not a job: nothing is recorded, so there is no pending buffer.
    EXPECT_EQ(state.pendingSubEmissionCapacity, 0);
    for (ParticleSystem* child : { &first })
    {
        EXPECT_EQ(child->GetState().stopEmitting, 1);
        EXPECT_EQ(child->GetState().proceduralInvalid, 1);
        EXPECT_EQ(child->GetState().isSubEmitter, 1);
    }
    EXPECT_EQ(second.GetState().isSubEmitter, 0);

    // One step of 0.02 s over 300 particles without emission: 300 + 300 + 5; with a rate of 100 and two
    // steps of 0.025 s: 302 then 307 particles, the second interval walked from 0.025 to 0.075.
    EXPECT_EQ(parent.EstimateSubEmitterEvents(0.02f, false), 605u);
    parent.GetEmissionModule().SetEnabled(true);
    SetScalar(parent.GetEmissionModule().rate, 100.0f);
    EXPECT_EQ(parent.EstimateSubEmitterEvents(0.05f, false), 302u + 307u + 5u + 307u);
    parent.GetEmissionModule().SetEnabled(false);

    struct Case
    {
        bool twoChildren;
        int capacity;
    };
    for (const Case& c : { Case{ false, 605 }, Case{ true, 1024 } })
    {
        sub.subEmitterDeath = c.twoChildren ? &second : nullptr;
        parent.GetState().threaded = 1;
        parent.PreUpdate(0.02f, false);
        EXPECT_EQ(parent.GetState().pendingSubEmissionCapacity, c.capacity);
        EXPECT_EQ(parent.GetState().pendingSubEmissionCount, 0);
        parent.EndUpdate();
        EXPECT_EQ(parent.GetState().pendingSubEmissions, nullptr);
        EXPECT_EQ(parent.GetState().birthSubEmitters, nullptr);
        EXPECT_EQ(parent.GetState().threaded, 0);
    }
}

TEST_F(ParticleSubEmitterTest, ADyingParticleGivesItsDeathChildTheBurstAlongItsVelocity)
{
    // The parent's particles are simulated in its local space, ten units along x.
    ParticleSystem& parent = NewSystem(1, Vector3f(10, 0, 0));
    ParticleSystem& child = NewBurstChild(5);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath = &child;
    parent.GetEmissionModule().SetEnabled(false);
    parent.Play();

    struct Case
    {
        Vector3f velocity;
        Vector3f childDirection;
    };
    // Zero velocity: the identity frame, whose forward is +z.
    const Case cases[] = { { Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, { Vector3f(2, 0, 0), Vector3f(1, 0, 0) },
        { Vector3f(0, -3, 0), Vector3f(0, -1, 0) }, { Vector3f(0, 0, 4), Vector3f(0, 0, 1) } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.velocity.x + 10 * c.velocity.y + 100 * c.velocity.z);
        child.Clear(false);
        child.GetSecondaryParticles().Resize(0);
        const ParticleSystemParticle records[2] = { Record(Vector3f(1, 2, 3), c.velocity, 0.01f),
            Record(Vector3f(-1, 0, 0), c.velocity, 4.0f) };
        parent.SetParticles(records, 2);
        parent.PreUpdate(0.02f, false);
        parent.Update(parent.GetParticles(), 0.02f, false);
        // Not a job: straight into the child's secondary buffer, one burst for the one that died.
        ParticleBuffer& born = child.GetSecondaryParticles();
        ASSERT_EQ(born.GetParticleCount(), 5u);
        EXPECT_EQ(parent.GetParticleCount(), 1u);
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(born.position[i], Vector3f(11, 2, 3));
            EXPECT_NEAR(born.velocity[i].x, c.childDirection.x, 1e-6f);
            EXPECT_NEAR(born.velocity[i].y, c.childDirection.y, 1e-6f);
            EXPECT_NEAR(born.velocity[i].z, c.childDirection.z, 1e-6f);
        }
        // They join the child's particles at the child's next merge.
        parent.EndUpdate();
        EXPECT_EQ(child.GetParticleCount(), 0u);
        child.EndUpdate();
        EXPECT_EQ(child.GetParticleCount(), 5u);
    }

    // As a job: recorded, and emitted into the child's main buffer when the parent's frame ends.
    child.Clear(false);
    const ParticleSystemParticle dying[3] = { Record(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.01f),
        Record(Vector3f(1, 0, 0), Vector3f(0, 0, 0), 0.015f), Record(Vector3f(2, 0, 0), Vector3f(0, 0, 0), 3.0f) };
    parent.SetParticles(dying, 3);
    parent.GetState().threaded = 1;
    parent.PreUpdate(0.02f, false);
    parent.Update(parent.GetParticles(), 0.02f, false);
    EXPECT_EQ(parent.GetState().pendingSubEmissionCount, 2);
    EXPECT_EQ(child.GetParticleCount(), 0u);
    EXPECT_EQ(child.GetSecondaryParticles().GetParticleCount(), 0u);
    parent.EndUpdate();
    EXPECT_EQ(child.GetParticleCount(), 10u);
    EXPECT_TRUE(child.IsPlaying());
    EXPECT_GE(child.GetUpdateListIndex(), 0);
}

TEST_F(ParticleSubEmitterTest, ALoopingChildWrapsTheEventTimeIntoItsCycle)
{
    ParticleSystem& child = NewBurstChild(5);
    child.GetMainSettings().lengthInSec = 2.0f;
    // The start size reads the child time: 0 at the start of the cycle, 1 at its end, flat at both ends
    // (3u^2 - 2u^3).
    MinMaxCurve& size = child.GetInitialModule().startSize;
    size.minMaxState = kMMCCurve;
    size.scalar = 1.0f;
    AnimationCurve keys;
    keys.AddKey(Keyframe(0.0f, 0.0f));
    keys.AddKey(Keyframe(1.0f, 1.0f));
    size.maxCurve = keys;
    size.BuildPolynomials();

    struct Case
    {
        bool looping;
        float fromTime;
        float size;
    };
    for (const Case& c : { Case{ true, 5.0f, 0.5f }, Case{ true, 1.5f, 0.84375f }, Case{ false, 1.5f, 0.84375f },
             Case{ true, 7.5f, 0.84375f } })
    {
        child.GetMainSettings().looping = c.looping;
        child.Clear(false);
        PendingSubEmission record = {};
        record.count = 1;
        record.step = 0.0001f;
        record.fromTime = c.fromTime;
        ParticleSystem::EmitSubEmitterParticles(child, record, false);
        ASSERT_EQ(child.GetParticleCount(), 1u);
        EXPECT_NEAR(child.GetParticles().size[0], c.size, 1e-4f) << c.fromTime;
    }
    // A record without particles, and a child at its cap, add none.
    child.Clear(false);
    PendingSubEmission none = {};
    ParticleSystem::EmitSubEmitterParticles(child, none, false);
    EXPECT_EQ(child.GetParticleCount(), 0u);
    child.GetInitialModule().maxNumParticles = 3;
    PendingSubEmission many = {};
    many.count = 10;
    ParticleSystem::EmitSubEmitterParticles(child, many, false);
    ParticleSystem::EmitSubEmitterParticles(child, many, false);
    EXPECT_EQ(child.GetParticleCount(), 3u);
}

TEST_F(ParticleSubEmitterTest, ABirthChildEmitsWhileTheParticleIsInsideItsWindow)
{
    struct Case
    {
        bool looping;
        int firstFrame;  // frames count from 1; frame k starts at particle age (k - 1) / 10
        int lastFrame;
    };
    // Delay 1 and length 2: ages [1, 3); looping: from age 1 until the lifetime of 5 ends. The frames
    // at the window's ends are not looked at (their ages sit on the boundary in floats).
    for (const Case& c : { Case{ false, 11, 30 }, Case{ true, 11, 49 } })
    {
        SCOPED_TRACE(c.looping ? "looping" : "once");
        ParticleSystem& parent = NewSystem(1);
        ParticleSystem& child = NewSystem(2);
        child.GetShapeModule().SetEnabled(false);
        child.GetMainSettings().startDelay = 1.0f;
        child.GetMainSettings().lengthInSec = 2.0f;
        child.GetMainSettings().looping = c.looping;
        // One and a half particles a step: at least one in every step of the window.
        SetScalar(child.GetEmissionModule().rate, 15.0f);
        parent.GetEmissionModule().SetEnabled(false);
        parent.GetSubModule().SetEnabled(true);
        parent.GetSubModule().subEmitterBirth = &child;
        const ParticleSystemParticle one = Record(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 5.0f);
        parent.SetParticles(&one, 1);
        parent.Play();
        parent.PreUpdate(0.1f, false);
        ASSERT_EQ(parent.GetState().birthSubEmitterCount, 1);

        size_t before = 0;
        for (int frame = 1; frame <= 52; ++frame)
        {
            parent.Update(parent.GetParticles(), 0.1f, false);
            const size_t now = child.GetSecondaryParticles().GetParticleCount();
            const bool emitted = now > before;
            before = now;
            if (frame == c.firstFrame || frame == c.lastFrame + 1)
                continue;
            const bool inside = frame > c.firstFrame && frame <= c.lastFrame && parent.GetParticleCount() == 1;
            EXPECT_EQ(emitted, inside) << "frame " << frame;
        }
        // Fifteen a second over the window.
        EXPECT_NEAR(double(before), c.looping ? 60.0 : 30.0, 3.0);
        parent.EndUpdate();
    }
}
