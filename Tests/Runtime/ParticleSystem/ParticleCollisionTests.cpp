// The collision pass driven as a frame drives it, without the player loop: planes from transforms, the
// response against them, collision children, and the world mode's ray batch against a recording module.
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/CollisionPlaneCache.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/RecordingRaycast.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    // The records below stand where a step has ended, so a path starts at position - velocity *
    // 0.02. At y = 0.005 with velocity -2 that is 0.005 + 0.04 = 0.045.
    const float kStep = 0.02f;
    const float kPi = 3.14159265f;

    // Builds a particle with every field that is not passed left at zero, the animated velocity
    // among them, so a test that needs one sets it on the result.
    ParticleSystemParticle Record(const Vector3f& position, const Vector3f& velocity, float lifetime,
        float startLifetime)
    {
        ParticleSystemParticle p = {};
        p.position = position;
        p.velocity = velocity;
        p.size = 1.0f;
        p.lifetime = lifetime;
        p.startLifetime = startLifetime;
        return p;
    }

    // Compares by component with an absolute tolerance of 1e-5. A miss does not end the test, so
    // the other components are still reported.
    void ExpectNear(const Vector3f& actual, const Vector3f& expected, const std::string& what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    }

    // NewHolder gives a system whose particles are exactly the ones passed in, NewPlane a
    // transform to put in a plane slot, and Pass runs the collision module on them once. The
    // particles are not moved by Pass, so expected positions follow from the record alone.
    class ParticleCollisionTest : public ParticleTest::SystemTest
    {
    protected:
        // A system at position holding the given particles, emitting nothing by itself.
        ParticleSystem& NewHolder(const std::vector<ParticleSystemParticle>& particles,
            const Vector3f& position = Vector3f(0, 0, 0))
        {
            ParticleSystem& system = NewSystem(3, position);
            // With emission off, a change in the particle count can only come from the collision
            // response.
            system.GetEmissionModule().SetEnabled(false);
            system.SetParticles(particles.data(), particles.size());
            system.GetCollisionModule().SetEnabled(true);
            return system;
        }

        // A plane transform at position turned by degrees about x.
        Transform* NewPlane(const Vector3f& position, float degrees = 0.0f)
        {
            // The object goes into the fixture's owned set and the caller gets a plain pointer to
            // its transform, which is valid only as long as the object lives.
            Nerra::GameObject* gameObject = owned.Add(NerraTest::NewGameObject("plane"));
            Transform* transform = gameObject->GetTransformPtr();
            transform->SetPosition(position);
            // The quaternion takes radians. At 90 degrees about x the plane's up axis turns from
            // +y to +z, which makes a floor into a wall.
            transform->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), degrees * kPi / 180.0f));
            return transform;
        }

        // One pass after a step, between the frame's preparation and end as the job runs it.
        static void Pass(ParticleSystem& system, bool raysAllowed = true)
        {
            // This has to come first: it builds the planes from the transforms into the runtime
            // state, where the module reads them.
            system.PreUpdate(kStep, false);
            system.GetCollisionModule().Update(system, system.GetMainSettings(), system.GetState(),
                system.GetParticles(), 0, kStep, raysAllowed);
            // Drops the frame's planes again, so a test that wants to look at them calls PreUpdate
            // itself and checks before this point.
            system.EndUpdate();
        }
    };
}

TEST_F(ParticleCollisionTest, APlaneAtTheGroundAnswersEachSettingAsWorkedByHand)
{
    // One row of settings with its outcome. The last two fields are not read when the particle
    // dies, so such rows leave them empty.
    struct Case
    {
        const char* name;
        float bounce, dampen, energyLoss, minKillSpeed;
        Vector3f velocity;
        float lifetime, startLifetime;
        bool survives;
        Vector3f position, finalVelocity;  // when it survives
    };
    // The path runs from y = 0.045 to 0.005 at velocity -2 and meets 0.01 with 0.005 left, which
    // bounce 1 turns into 0.01 + 0.005 = 0.015. The loss row takes 0.5 * 4 = 2 from a lifetime of
    // 1. The kill row is tested on the dampened speed, 1 * 0.5 = 0.5, below 1. The last row lies
    // closer than the radius but does not approach, so it is not pushed out.
    const Case cases[] = {
        // Contact at 0.01 (the radius), reflected beyond it.
        { "bounce 1", 1, 0, 0, 0, { 0, -2, 0 }, 1, 1, true, { 0, 0.015f, 0 }, { 0, 2, 0 } },
        // Contact at (-0.0025, 0.01, 0): the normal part is taken out of both.
        { "bounce 0", 0, 0, 0, 0, { 1, -2, 0 }, 1, 1, true, { 0, 0.01f, 0 }, { 1, 0, 0 } },
        { "dampen 1", 1, 1, 0, 0, { 0, -2, 0 }, 1, 1, true, { 0, 0.01f, 0 }, { 0, 0, 0 } },
        { "half the start lifetime lost", 1, 0, 0.5f, 0, { 0, -2, 0 }, 1, 4, false, {}, {} },
        { "slower than the kill speed", 1, 0.5f, 0, 1, { 0, -1, 0 }, 1, 1, false, {}, {} },
        { "moving along the plane", 1, 0, 0, 0, { 1, 0, 0 }, 1, 1, true, { 0, 0.005f, 0 }, { 1, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new system for each row, since a pass changes or removes the particle.
        ParticleSystem& system = NewHolder({ Record({ 0, 0.005f, 0 }, c.velocity, c.lifetime, c.startLifetime) });
        CollisionModule& collision = system.GetCollisionModule();
        collision.planes[0] = NewPlane({ 0, 0, 0 });
        collision.bounce = c.bounce;
        collision.dampen = c.dampen;
        collision.energyLossOnCollision = c.energyLoss;
        collision.minKillSpeed = c.minKillSpeed;
        Pass(system);
        const ParticleBuffer& buffer = system.GetParticles();
        // Fatal on a mismatch, because the checks below read index 0.
        ASSERT_EQ(buffer.GetParticleCount(), c.survives ? 1u : 0u);
        if (!c.survives)
            continue;
        ExpectNear(buffer.position[0], c.position, "position");
        ExpectNear(buffer.velocity[0], c.finalVelocity, "velocity");
        // Exact, since the surviving rows lose no energy and the collision pass does not age
        // particles.
        EXPECT_EQ(buffer.lifetime[0], c.lifetime);
        EXPECT_EQ(system.GetState().collisionPlanes, nullptr) << "the planes live for one frame";
    }
}

TEST_F(ParticleCollisionTest, TheAnimatedVelocityStaysAndTheFirstPlaneInReachWins)
{
    ParticleSystemParticle record = Record({ 0, 0.005f, 0 }, { 0, -1, 0 }, 1, 1);
    // Half of the motion comes from here: the response has to work on the sum (0, -2, 0), not on
    // the own velocity alone.
    record.animatedVelocity = Vector3f(0, -1, 0);
    ParticleSystem& system = NewHolder({ record });
    CollisionModule& collision = system.GetCollisionModule();
    // Out of reach, then the floor, then a higher plane also in reach: the floor decides.
    collision.planes[0] = NewPlane({ 0, -0.5f, 0 });
    // The slot order decides, not the height: this plane comes before the one at 0.5, so it is the
    // one that answers.
    collision.planes[1] = NewPlane({ 0, 0, 0 });
    collision.planes[2] = NewPlane({ 0, 0.5f, 0 });
    Pass(system);
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_EQ(buffer.GetParticleCount(), 1u);
    // The total (0, -2, 0) is reflected to (0, 2, 0); the own velocity takes what the animated one does not give.
    ExpectNear(buffer.position[0], { 0, 0.015f, 0 }, "reflected beyond the floor's contact");
    // The own velocity becomes 2 - (-1) = 3. This is the telling check: the own velocity alone
    // would also end at y = 0.015, but with a result of 1.
    ExpectNear(buffer.velocity[0], { 0, 3, 0 }, "own velocity");
    ExpectNear(buffer.animatedVelocity[0], { 0, -1, 0 }, "animated velocity");
}

TEST_F(ParticleCollisionTest, MissingPlaneTransformsAreSkippedAndTheOthersKeepTheirOrderInLocalSpace)
{
    // The emitter stands at height 1, so world and local plane distances differ and a missing
    // conversion shows.
    ParticleSystem& system = NewHolder({ Record({ 0, 3, 0 }, { 0, 0, 0 }, 1, 1) }, Vector3f(0, 1, 0));
    CollisionModule& collision = system.GetCollisionModule();
    Transform* gone = NewPlane({ 0, 9, 0 });
    collision.planes[0] = gone;
    // Slot 0 now refers to a destroyed transform, while slots 1 and 3 were never filled. Both
    // kinds of gap have to be passed over.
    DestroyObjectChecked(gone->GetGameObjectPtr());
    collision.planes[2] = NewPlane({ 0, 0, 0 });
    collision.planes[4] = NewPlane({ 0, 3, 0 }, 90.0f);
    // The expected numbers are local ones, which holds only while the system simulates in its
    // transform's space.
    ASSERT_TRUE(system.GetMainSettings().moveWithTransform);
    // Called directly instead of through Pass, which would have dropped the planes before they
    // could be read.
    system.PreUpdate(kStep, false);
    // A reference, so the last check sees what EndUpdate did to the same state.
    const ParticleSystemRuntimeState& state = system.GetState();
    // Slots 2 and 4 are packed into entries 0 and 1 in that order.
    ASSERT_EQ(state.collisionPlaneCount, 2);
    // The floor seen from the emitter at height 1: y = -1; the turned plane faces +z through local (0, 2, 0).
    ExpectNear(state.collisionPlanes[0].normal, { 0, 1, 0 }, "floor normal");
    // The distance is minus the dot product of normal and point: -(1 * -1) = 1 for the floor at
    // local y = -1.
    EXPECT_NEAR(state.collisionPlanes[0].distance, 1.0f, 1e-5f);
    ExpectNear(state.collisionPlanes[1].normal, { 0, 0, 1 }, "wall normal");
    EXPECT_NEAR(state.collisionPlanes[1].distance, 0.0f, 1e-5f);
    system.EndUpdate();
    EXPECT_EQ(state.collisionPlaneCount, 0);
}

TEST_F(ParticleCollisionTest, APlaneHitFiresTheCollisionChildButRecordsNoEvent)
{
    ParticleSystem& child = NewSystem(11);
    // The child is stopped and its rate set to zero, so the three particles counted later can only
    // come from the burst that the hit sets off.
    child.Stop();
    child.GetShapeModule().SetEnabled(false);
    EmissionModule& emission = child.GetEmissionModule();
    emission.rate.scalar = 0.0f;
    emission.rate.BuildPolynomials();
    emission.burstCount = 1;
    emission.burstTimes[0] = 0.0f;
    emission.burstCounts[0] = 3;

    ParticleSystem& system = NewHolder({ Record({ 0, 0.005f, 0 }, { 0, -2, 0 }, 1, 1) });
    system.GetSubModule().SetEnabled(true);
    system.GetSubModule().subEmitterCollision = &child;
    CollisionModule& collision = system.GetCollisionModule();
    collision.planes[0] = NewPlane({ 0, 0, 0 });
    // Messages are on, so the empty event lists below are the result of a plane hit and not of
    // recording being off.
    collision.collisionMessages = true;
    Pass(system);
    // Particles emitted through a parent are looked for in the child's secondary buffer, not in
    // its main one.
    EXPECT_EQ(child.GetSecondaryParticles().GetParticleCount(), 3u) << "the burst at time 0";
    const ParticleBuffer& buffer = system.GetParticles();
    EXPECT_TRUE(buffer.usesCollisionEvents);
    // The buffer keeps two event lists and picks one as current, so both are checked.
    EXPECT_TRUE(buffer.collisionEvents[0].empty());
    EXPECT_TRUE(buffer.collisionEvents[1].empty());
}

TEST_F(ParticleCollisionTest, WorldModeCastsNothingWithoutARaycastModuleOrABudget)
{
    ParticleSystem& system = NewHolder({ Record({ 0, 1, 0 }, { 0, -2, 0 }, 1, 1) });
    CollisionModule& collision = system.GetCollisionModule();
    collision.type = 1;
    {
        // The recording module installs itself when constructed, as the later tests rely on. It is
        // taken out for the pass and put back before its scope ends.
        NerraTest::RecordingRaycast none;
        SetIRaycast(nullptr);
        Pass(system);
        SetIRaycast(&none);
    }
    EXPECT_EQ(collision.GetCounters().raysCast, 0u);
    ExpectNear(system.GetParticles().position[0], { 0, 1, 0 }, "untouched");

    NerraTest::RecordingRaycast raycast;
    // The last argument refuses rays, so no batch may reach the module even though one is
    // installed.
    Pass(system, false);
    EXPECT_TRUE(raycast.batches.empty()) << "a job without a budget runs beside the scripts";
    Pass(system, true);
    ASSERT_EQ(raycast.batches.size(), 1u);
    ASSERT_EQ(raycast.batches[0].segments.size(), 1u);
    const BatchedRaycast& ray = raycast.batches[0].segments[0];
    // Quality 0: the whole step, from where the particle was to where it is.
    EXPECT_EQ(ray.userWord, 0u);
    // The pass does not move the particle, so it still ends at 1, and the start is 1 + 2 * 0.02 =
    // 1.04.
    EXPECT_NEAR(ray.start[1], 1.04f, 1e-6f);
    EXPECT_NEAR(ray.end[1], 1.0f, 1e-6f);
    // All bits set, so every layer is included.
    EXPECT_EQ(raycast.batches[0].layerMask, -1);
    EXPECT_FALSE(raycast.batches[0].staticOnly);
}

TEST_F(ParticleCollisionTest, ProbesWithoutFiniteEndsAreNotCastAndAStoredVoxelSizeOfZeroStaysSafe)
{
    // Two sizes that are not finite and one that cannot be divided by: each could turn a ray end
    // or a contact into NaN or infinity.
    for (float voxelSize : { std::nanf(""), INFINITY, 0.0f })
    {
        SCOPED_TRACE(voxelSize);
        NerraTest::RecordingRaycast raycast;
        // The module answers with hits on the floor at y = 0, so the response runs as well as the
        // casting.
        raycast.batchPlane = Plane{ Vector3f(0, 1, 0), 0.0f };
        ParticleSystem& system = NewHolder({ Record({ 0, 0.01f, 0 }, { 0, -2, 0 }, 1, 1),
            Record({ 1, 0.01f, 0 }, { 0, -2, 0 }, 1, 1) });
        CollisionModule& collision = system.GetCollisionModule();
        collision.type = 1;
        collision.quality = 1;
        collision.voxelSize = voxelSize;
        // One ray for two particles, so the budget cannot serve both in full.
        system.GetState().raycastBudget = 1;
        Pass(system);
        // The second pass starts from what the first left behind, so a bad value kept between
        // passes would show too.
        Pass(system);
        const ParticleBuffer& buffer = system.GetParticles();
        ASSERT_EQ(buffer.GetParticleCount(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_TRUE(std::isfinite(buffer.position[i].y));
            EXPECT_TRUE(std::isfinite(buffer.velocity[i].y));
        }
        // A size may lead to no rays at all. The claim is only that the ones handed over have
        // finite ends.
        for (const NerraTest::RaycastBatch& batch : raycast.batches)
        {
            for (const BatchedRaycast& ray : batch.segments)
            {
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_TRUE(std::isfinite(ray.start[axis]) && std::isfinite(ray.end[axis]));
            }
        }
        DestroyObjectChecked(system.GetGameObjectPtr());
    }
}

TEST_F(ParticleCollisionTest, ALocalSystemsRayHitAndEventAreInWorldSpace)
{
    NerraTest::RecordingRaycast raycast;
    raycast.batchPlane = Plane{ Vector3f(0, 1, 0), 0.0f };
    // The emitter at (0, 1, 0) turned a quarter about z: local x is world y.
    ParticleSystem& system = NewHolder({}, Vector3f(0, 1, 0));
    // The turn is followed by one frame without particles, so it is already behind when the
    // measured pass starts.
    system.GetGameObjectPtr()->GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2));
    system.PreUpdate(kStep, false);
    system.EndUpdate();
    // At world (0, -0.01, 0) after a step at world velocity (0, -2, 0).
    const ParticleSystemParticle record = Record({ -1.01f, 0, 0 }, { -2, 0, 0 }, 1, 1);
    // Local x is world y, so -1.01 becomes 1 - 1.01 = -0.01 in the world and the local velocity
    // (-2, 0, 0) becomes (0, -2, 0).
    system.SetParticles(&record, 1);
    CollisionModule& collision = system.GetCollisionModule();
    collision.type = 1;
    collision.collisionMessages = true;
    Pass(system);

    ASSERT_EQ(raycast.batches.size(), 1u);
    const BatchedRaycast& ray = raycast.batches[0].segments[0];
    // The start is -0.01 + 2 * 0.02 = 0.03 on world y. Ends left in local space would lie along x.
    ExpectNear(Vector3f(ray.start[0], ray.start[1], ray.start[2]), { 0, 0.03f, 0 }, "ray start in world space");
    ExpectNear(Vector3f(ray.end[0], ray.end[1], ray.end[2]), { 0, -0.01f, 0 }, "ray end in world space");
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_EQ(buffer.GetParticleCount(), 1u);
    // The ray and the event are in world space, but the buffer stays local, so its values are
    // converted before they are compared.
    const Matrix4x4f& toWorld = system.GetState().localToWorld;
    // Contact 0.00001 above the floor, the 0.01 beyond it reflected up.
    ExpectNear(toWorld.MultiplyPoint3(buffer.position[0]), { 0, 0.01002f, 0 }, "position");
    // A velocity is a direction, so it is turned without adding the emitter's position.
    ExpectNear(toWorld.MultiplyVector3(buffer.velocity[0]), { 0, 2, 0 }, "velocity");
    const dynamic_array<ParticleCollisionEvent>& events = buffer.collisionEvents[buffer.currentCollisionEventList];
    ASSERT_EQ(events.size(), 1u);
    ExpectNear(events[0].intersection, { 0, 0.00001f, 0 }, "event contact");
    ExpectNear(events[0].normal, { 0, 1, 0 }, "event normal");
    ExpectNear(events[0].velocity, { 0, -2, 0 }, "event velocity before the hit");
    // The two ids differ, so mixing them up would fail.
    EXPECT_EQ(events[0].collider, 1);
    EXPECT_EQ(events[0].colliderInstanceID, 2);
}
