// The kit's Bullet backend on its own: falling, rolling, resting, triggers, contact events, group
// filtering, combine modes and anisotropic friction, queries, allocation and reports.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Kits/PhysicsKit/NxPhysics.h"

namespace
{
    // Counts every allocation; 16-byte aligned like the engine's.
    class CountingAllocator : public NxUserAllocator
    {
    public:
        // Drops the file and line and goes through malloc, so both ways of allocating are counted
        // once.
        void* mallocDEBUG(size_t size, const char*, int) override { return malloc(size); }
        void* malloc(size_t size) override
        {
            // Rounded up because aligned_alloc expects a multiple of the alignment: 33 bytes
            // become 48.
            void* p = std::aligned_alloc(16, (size + 15) & ~size_t(15));
            ++allocations;
            ++live;
            return p;
        }
        void* realloc(void*, size_t) override { return nullptr; }
        void free(void* p) override
        {
            if (!p)
                return;
            --live;
            std::free(p);
        }
        // The first counter only grows and shows that the kit allocates here at all; the second
        // also falls and shows what is outstanding. Both are atomic because one test steps scenes
        // on several threads.
        std::atomic<long> allocations{ 0 };
        std::atomic<long> live{ 0 };
    };

    // One reported error. The texts are copied into strings, so a report stays readable after the
    // callback has returned.
    struct Report
    {
        NxErrorCode code;
        std::string message;
        std::string file;
        int line;
    };

    class RecordingStream : public NxUserOutputStream
    {
    public:
        void reportError(NxErrorCode code, const char* message, const char* file, int line) override
        {
            // Scenes stepped on worker threads share this stream. The tests read the reports
            // without the lock, so they must do so while no step is running.
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back({ code, message, file, line });
        }
        NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
        void print(const char*) override {}
        std::mutex mutex;
        std::vector<Report> reports;
    };

    NxMat34 At(NxReal x, NxReal y, NxReal z)
    {
        NxMat34 pose;
        pose.t = NxVec3(x, y, z);
        return pose;
    }

    NxMat34 RotatedZ(NxReal degrees, const NxVec3& position)
    {
        const NxReal a = degrees * 3.14159265f / 180;
        NxMat34 pose;
        // A turn about z by half the angle in quaternion form: 30 degrees gives sin 15 = 0.259 and
        // cos 15 = 0.966. Positive degrees turn x towards y.
        pose.M.fromQuat(NxQuat(0, 0, std::sin(a / 2), std::cos(a / 2)));
        pose.t = position;
        return pose;
    }

    class BulletKitTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream, NxPhysicsSDKDesc());
            ASSERT_NE(sdk, nullptr);
            scene = NewScene(NX_TIMESTEP_VARIABLE);
        }
        void TearDown() override
        {
            // Creation may have failed in SetUp; the allocation check below still applies then.
            if (sdk)
            {
                // Fetched before the SDK goes, because the foundation is a separate object that
                // outlives it and needs its own release.
                NxFoundationSDK& foundation = sdk->getFoundationSDK();
                sdk->release();
                foundation.release();
            }
            EXPECT_EQ(allocator.live.load(), 0) << "kit allocations left after release";
        }

        NxScene* NewScene(NxTimeStepMethod method)
        {
            NxSceneDesc desc;
            desc.flags = NX_SF_DISABLE_SCENE_MUTEX;
            desc.gravity = NxVec3(0, -9.81f, 0);
            NxScene* s = sdk->createScene(desc);
            // With variable timing the first value is a ceiling of 1 s, so the time passed to
            // simulate is taken as one step. With fixed timing it is the substep, and a call runs
            // 8 of them at most.
            s->setTiming(method == NX_TIMESTEP_VARIABLE ? 1.0f : 0.02f, 8, method);
            NxMaterialDesc floor;
            floor.dynamicFriction = floor.staticFriction = 0.6f;
            // Material 0 exists from the start. It is the one used by shapes that name no other,
            // so this sets the friction of the plain boxes in these tests.
            s->getMaterialFromIndex(0)->loadFromDesc(floor);
            return s;
        }

        // An actor without a body descriptor is static. The half sizes, group and material go
        // straight to the shape, and the kit's answer is returned unchecked for the test to judge.
        NxActor* StaticBox(NxScene* s, const NxMat34& pose, const NxVec3& half, NxCollisionGroup group = 0,
            NxMaterialIndex material = 0)
        {
            NxBoxShapeDesc box;
            box.dimensions = half;
            box.group = group;
            box.materialIndex = material;
            NxActorDesc actor;
            actor.globalPose = pose;
            actor.shapes.push_back(&box);
            return s->createActor(actor);
        }

        // Makes a dynamic actor from a single shape and then sets its total mass. All descriptors
        // are passed by address and have to last through createActor.
        NxActor* DynamicShape(NxScene* s, const NxMat34& pose, const NxShapeDesc& shape, NxReal mass = 1)
        {
            NxBodyDesc body;
            body.solverIterationCount = 8;
            NxActorDesc actor;
            actor.globalPose = pose;
            actor.body = &body;
            actor.shapes.push_back(&shape);
            NxActor* a = s->createActor(actor);
            // A refused descriptor gives null, which is passed on to the caller.
            if (a)
                a->updateMassFromShapes(0, mass);
            return a;
        }

        NxActor* DynamicBox(NxScene* s, const NxMat34& pose, NxReal half = 0.5f, NxCollisionGroup group = 0)
        {
            NxBoxShapeDesc box;
            box.dimensions = NxVec3(half, half, half);
            box.group = group;
            return DynamicShape(s, pose, box);
        }

        void Step(NxScene* s, NxReal dt, int count = 1)
        {
            for (int i = 0; i < count; ++i)
            {
                // The order is fixed: start the step, flush, then fetch with blocking on. When the
                // fetch returns, the poses are final and the reports have been delivered.
                s->simulate(dt);
                s->flushStream();
                s->fetchResults(NX_RIGID_BODY_FINISHED, true);
            }
        }

        CountingAllocator allocator;
        RecordingStream stream;
        NxPhysicsSDK* sdk = nullptr;
        NxScene* scene = nullptr;
    };

    // The poses of one run in step order. They are kept in contiguous vectors so that two runs can
    // be compared byte by byte.
    struct PoseLog
    {
        std::vector<NxVec3> positions;
        std::vector<NxQuat> rotations;
    };
}

TEST_F(BulletKitTest, ADroppedBoxFallsStepByStepThenRestsOnTheFloorAndSleeps)
{
    StaticBox(scene, At(0, -0.5f, 0), NxVec3(5, 0.5f, 5));
    NxActor* box = DynamicBox(scene, At(0, 5, 0));
    const NxReal dt = 0.02f, g = 9.81f;
    for (int n = 1; n <= 40; ++n)
    {
        Step(scene, dt);
        // The velocity is updated before the position, so after n steps the fall is g * dt^2 * n(n
        // + 1) / 2. For n = 1 that is 0.0039, twice what the continuous formula g * t^2 / 2 gives.
        const NxReal expected = 5 - g * dt * dt * n * (n + 1) / 2;
        // Compares free fall only: the box rests with its centre at 0.5, so below 0.6 the floor
        // would interfere. The 40 steps end at 1.78, so the guard matters if the loop is made
        // longer.
        if (expected < 0.6f)
            break;
        ASSERT_NEAR(box->getGlobalPosition().y, expected, 1e-4f) << "step " << n;
    }
    // Another 6 s, enough to land, come to rest and then fall asleep.
    Step(scene, dt, 300);
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.01f);
    EXPECT_TRUE(box->isSleeping());
}

TEST_F(BulletKitTest, AScenesStepsWhileItHoldsNothingLeaveABoxDroppedLaterToFallAsInAFreshScene)
{
    struct Case
    {
        const char* name;
        NxTimeStepMethod method;
        int idleSteps;
        NxReal idleDt;
        bool actorBeforeIdling;
        NxReal firstDt;  // the first step of the box: a whole step with what the idle steps carried
    };
    // The last row carries time over: three calls of 0.05 are 0.15, seven substeps of 0.02 with
    // 0.01 left. The box's first step then needs just 0.01 to complete a whole substep.
    const Case cases[] = {
        { "fresh", NX_TIMESTEP_VARIABLE, 0, 0.02f, false, 0.02f },
        { "thirty empty steps", NX_TIMESTEP_VARIABLE, 30, 0.02f, false, 0.02f },
        { "an actor released, then empty steps", NX_TIMESTEP_VARIABLE, 30, 0.02f, true, 0.02f },
        { "a zero step", NX_TIMESTEP_VARIABLE, 1, 0.0f, false, 0.02f },
        { "fixed timing carrying 0.01 over empty steps", NX_TIMESTEP_FIXED, 3, 0.05f, false, 0.01f },
    };
    const NxReal dt = 0.02f, g = 9.81f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxScene* s = NewScene(c.method);
        if (c.actorBeforeIdling)
        {
            // An actor that moves and is then released, so the idle steps run in a scene which has
            // simulated something before.
            NxActor* gone = DynamicBox(s, At(3, 1, 0));
            Step(s, dt, 5);
            s->releaseActor(*gone);
        }
        Step(s, c.idleDt, c.idleSteps);
        StaticBox(s, At(0, -0.5f, 0), NxVec3(5, 0.5f, 5));
        NxActor* box = DynamicBox(s, At(0, 5, 0));
        for (int n = 1; n <= 40; ++n)
        {
            // Only the first step differs. Had idle time piled up in the scene, the box would fall
            // too far here and miss the height expected for n = 1.
            Step(s, n == 1 ? c.firstDt : dt);
            const NxReal expected = 5 - g * dt * dt * n * (n + 1) / 2;
            if (expected < 0.6f)
                break;
            ASSERT_NEAR(box->getGlobalPosition().y, expected, 1e-4f) << "step " << n;
        }
        Step(s, dt, 300);
        EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.01f);
        EXPECT_TRUE(box->isSleeping());
        // Each case builds its own scene, so nothing it carried can reach the next one.
        sdk->releaseScene(*s);
    }
}

TEST_F(BulletKitTest, TwoRunsOfTheSameSceneGiveBitIdenticalPoses)
{
    // Builds the scene from nothing in the same order each time, steps it and releases it, so the
    // second run starts from the same state as the first.
    auto run = [this]() {
        NxScene* s = NewScene(NX_TIMESTEP_VARIABLE);
        StaticBox(s, At(0, -0.5f, 0), NxVec3(5, 0.5f, 5));
        // A tilted box with a second one dropped slightly off centre above it. The contacts
        // amplify small differences, which makes any variation between runs show.
        NxActor* a = DynamicBox(s, RotatedZ(20, NxVec3(0, 3, 0)));
        NxActor* b = DynamicBox(s, At(0.3f, 5, 0.1f));
        PoseLog log;
        for (int i = 0; i < 150; ++i)
        {
            Step(s, 0.02f);
            for (NxActor* actor : { a, b })
            {
                log.positions.push_back(actor->getGlobalPosition());
                log.rotations.push_back(actor->getGlobalOrientationQuat());
            }
        }
        sdk->releaseScene(*s);
        return log;
    };
    const PoseLog first = run();
    const PoseLog second = run();
    // The byte count below is taken from the first run, so the sizes have to agree before the
    // memory is compared.
    ASSERT_EQ(first.positions.size(), second.positions.size());
    // Compares bits, not values with a tolerance: a difference in the last bit of one component at
    // one step is a failure.
    EXPECT_EQ(0, std::memcmp(first.positions.data(), second.positions.data(), first.positions.size() * sizeof(NxVec3)));
    EXPECT_EQ(0, std::memcmp(first.rotations.data(), second.rotations.data(), first.rotations.size() * sizeof(NxQuat)));
}

TEST_F(BulletKitTest, ASphereRollsDownAFrictionSlopeAtFiveSeventhsOfGSinTheta)
{
    NxMaterialDesc rough;
    rough.dynamicFriction = rough.staticFriction = 1;
    // The ball and the slope share this material, so the contact has enough friction for rolling
    // without slipping.
    NxMaterialIndex material = scene->createMaterial(rough)->getMaterialIndex();
    // A long 30 degree slope whose top face passes through the origin.
    StaticBox(scene, RotatedZ(-30, NxVec3(0, 0, 0)), NxVec3(20, 0.5f, 5), 0, material);
    NxSphereShapeDesc ball;
    ball.radius = 0.5f;
    ball.materialIndex = material;
    // Resting on the slope's surface: the surface normal is (sin 30, cos 30, 0) rotated into place.
    const NxReal s = 0.5f, c = std::sqrt(3.0f) / 2;
    const NxVec3 normal(s, c, 0);
    const NxVec3 surface = normal * 0.5f;  // the slope's top face lies 0.5 above its centre
    // Half the slope's thickness and then the radius along the normal: the centre starts 1.0 from
    // the slope's centre, at (0.5, 0.866), just touching.
    NxActor* sphere = DynamicShape(scene, At(surface.x + normal.x * 0.5f, surface.y + normal.y * 0.5f, 0), ball);
    // Without damping, and measured while the spin stays below the kit's cap of 7 rad/s.
    sphere->setAngularDamping(0);
    Step(scene, 0.01f, 10);  // let the contact settle
    const NxVec3 v0 = sphere->getLinearVelocity();
    Step(scene, 0.01f, 50);
    const NxVec3 v1 = sphere->getLinearVelocity();
    // Guards the measurement. By hand the ball has reached about 2.1 m/s after 0.6 s, which is 4.2
    // rad/s at a radius of 0.5; above 7 the cap would hold back the rolling.
    ASSERT_LT(sphere->getAngularVelocity().magnitude(), 7);
    // The change in speed over the 50 steps of 0.01, which are 0.5 s.
    const NxReal acceleration = (v1 - v0).magnitude() / 0.5f;
    // A solid sphere has an inertia of 2/5 m r^2, so rolling takes 2/7 of the pull: 5/7 * 9.81 *
    // sin 30 = 3.504, within 2 percent. Sliding without friction would give 4.905.
    EXPECT_NEAR(acceleration, 5.0f / 7.0f * 9.81f * 0.5f, 3.504f * 0.02f);
}

TEST_F(BulletKitTest, ABoxReleasedOnAnEdgeSettlesOnAFace)
{
    StaticBox(scene, At(0, -0.5f, 0), NxVec3(5, 0.5f, 5));
    // Turned by 30 degrees, the lowest edge is 0.5 * (cos 30 + sin 30) = 0.683 below the centre,
    // so the box starts 0.067 above the floor.
    NxActor* box = DynamicBox(scene, RotatedZ(30, NxVec3(0, 0.75f, 0)));
    Step(scene, 0.02f, 250);
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.01f);
    // Some face points straight up.
    const NxMat33 m = box->getGlobalOrientation();
    NxReal up = 0;
    // Row 1 holds the y components of the box's three axes. The largest magnitude is 1 when one of
    // them is vertical, and the absolute value lets either end of it point up.
    for (int c = 0; c < 3; ++c)
        up = std::max(up, std::fabs(m.m[1][c]));
    EXPECT_NEAR(up, 1, 1e-3f);
}

TEST_F(BulletKitTest, ThreeStackedBoxesStayAtRestForTwoSeconds)
{
    StaticBox(scene, At(0, -0.5f, 0), NxVec3(5, 0.5f, 5));
    NxActor* boxes[3];
    // Centres at 0.5, 1.5 and 2.5: the boxes start exactly in contact, with no gap to fall and no
    // overlap to push apart.
    for (int i = 0; i < 3; ++i)
        boxes[i] = DynamicBox(scene, At(0, 0.5f + i, 0));
    Step(scene, 0.02f, 100);
    for (int i = 0; i < 3; ++i)
    {
        const NxVec3 p = boxes[i]->getGlobalPosition();
        EXPECT_NEAR(p.y, 0.5f + i, 0.01f) << i;
        EXPECT_NEAR(p.x, 0, 0.01f) << i;
        EXPECT_NEAR(p.z, 0, 0.01f) << i;
    }
}

namespace
{
    // One trigger callback, stamped with the number of the step it came in.
    struct TriggerEvent
    {
        int step;
        NxShapeFlag status;
        NxShape* trigger;
        NxShape* other;
    };

    class TriggerLog : public NxUserTriggerReport
    {
    public:
        void onTrigger(NxShape& trigger, NxShape& other, NxShapeFlag status) override
        {
            events.push_back({ step, status, &trigger, &other });
        }
        // Set by the test before each step, since the callback itself does not know which step is
        // running.
        int step = 0;
        std::vector<TriggerEvent> events;
    };

    // One contact callback reduced to what the tests check. The points are summed over all
    // patches, while the normal is that of the last patch.
    struct ContactEvent
    {
        int step;
        NxU32 events;
        NxActor* actors[2];
        int points;
        NxVec3 normal;
    };

    class ContactLog : public NxUserContactReport
    {
    public:
        // Reads the contact stream in its nested order, pairs, then patches, then points; the
        // inner loops must be run for the iterator to reach the points. An event without contacts
        // leaves points at 0 and the normal at its initial value.
        void onContactNotify(NxContactPair& pair, NxU32 events) override
        {
            ContactEvent e{ step, events, { pair.actors[0], pair.actors[1] }, 0, NxVec3() };
            NxContactStreamIterator it(pair.stream);
            while (it.goNextPair())
                while (it.goNextPatch())
                {
                    e.normal = it.getPatchNormal();
                    while (it.goNextPoint())
                        ++e.points;
                }
            log.push_back(e);
        }
        int step = 0;
        std::vector<ContactEvent> log;
    };
}

TEST_F(BulletKitTest, ASphereThroughATriggerEntersStaysEachStepThenLeaves)
{
    TriggerLog log;
    scene->setUserTriggerReport(&log);
    NxBoxShapeDesc zone;
    zone.dimensions = NxVec3(1, 1, 1);
    // Added to the default flags instead of replacing them.
    zone.shapeFlags |= NX_TRIGGER_ENABLE;
    NxActorDesc zoneActor;
    zoneActor.shapes.push_back(&zone);
    NxActor* trigger = scene->createActor(zoneActor);
    ASSERT_NE(trigger, nullptr);

    // Neither a static box inside it nor a body whose group does not collide with the trigger's reports.
    StaticBox(scene, At(0, 0, 1.5f), NxVec3(0.75f, 0.75f, 0.75f));
    // Clears the pair of group 0, where the zone and the sphere are, and group 7, where the ghost
    // is.
    scene->setGroupCollisionFlag(0, 7, false);
    // Rests inside the zone with gravity off, so it would add events from the first step if the
    // group pair were not respected. The cleared pair also lets the sphere pass its face at z =
    // -0.25 without a contact.
    NxActor* ghost = DynamicBox(scene, At(0, 0, -0.5f), 0.25f, 7);
    ghost->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);

    NxSphereShapeDesc ball;
    ball.radius = 0.25f;
    NxActor* sphere = DynamicShape(scene, At(-2, 0, 0), ball);
    sphere->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    sphere->setLinearVelocity(NxVec3(5, 0, 0));  // 0.1 per step of 0.02
    // Touching from x > -1.25 (after step 8: -1.2), inside until x < 1.25 (step 32: 1.2; step 33: 1.3).
    for (int step = 1; step <= 40; ++step)
    {
        log.step = step;
        Step(scene, 0.02f);
    }
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front().status, NX_TRIGGER_ON_ENTER);
    EXPECT_EQ(log.events.front().step, 8);
    EXPECT_EQ(log.events.front().trigger, trigger->getShapes()[0]);
    EXPECT_EQ(log.events.front().other, sphere->getShapes()[0]);
    EXPECT_EQ(log.events.back().status, NX_TRIGGER_ON_LEAVE);
    EXPECT_EQ(log.events.back().step, 33);
    // 26 events: the entry in step 8, a stay in each of the 24 steps from 9 to 32, and the exit in
    // step 33. Any event from the static box or the ghost would break the count.
    ASSERT_EQ(log.events.size(), size_t(33 - 8 + 1));
    // Skips the first and last events, which are checked above. Event i belongs to step 8 + i, so
    // no step may be missing or doubled.
    for (size_t i = 1; i + 1 < log.events.size(); ++i)
    {
        EXPECT_EQ(log.events[i].other, sphere->getShapes()[0]) << i;
        EXPECT_EQ(log.events[i].status, NX_TRIGGER_ON_STAY) << i;
        EXPECT_EQ(log.events[i].step, int(8 + i)) << i;
    }
    // The trigger never pushed it.
    EXPECT_NEAR(sphere->getLinearVelocity().x, 5, 1e-4f);
    EXPECT_NEAR(sphere->getGlobalPosition().y, 0, 1e-5f);
}

TEST_F(BulletKitTest, ContactEventsFollowTheActorGroupPairFlags)
{
    struct Case
    {
        NxU32 flags;
        bool expectEvents;
    };
    // With 14 the start, each further step and the end of the touch are expected; with 0 the same
    // scene has to stay silent.
    for (const Case& c : { Case{ 14, true }, Case{ 0, false } })
    {
        NxScene* s = NewScene(NX_TIMESTEP_VARIABLE);
        ContactLog log;
        s->setUserContactReport(&log);
        // The flags belong to a pair of actor groups: the floor stays in group 0 and the box is
        // put into group 1 below.
        s->setActorGroupPairFlags(0, 1, c.flags);
        NxActor* floor = StaticBox(s, At(0, -0.5f, 0), NxVec3(5, 0.5f, 5));
        NxActor* box = DynamicBox(s, At(0, 0.6f, 0));
        box->setGroup(1);
        for (int step = 1; step <= 30; ++step)
        {
            log.step = step;
            Step(s, 0.02f);
        }
        // Lifted away: the touch ends.
        box->setGlobalPosition(NxVec3(0, 3, 0));
        // The box is stopped as well as lifted, so that in step 31 it hangs well clear of the
        // floor and the end of the touch falls in exactly that step.
        box->setLinearVelocity(NxVec3(0, 0, 0));
        log.step = 31;
        Step(s, 0.02f);
        if (!c.expectEvents)
        {
            EXPECT_TRUE(log.log.empty()) << c.flags;
            sdk->releaseScene(*s);
            continue;
        }
        // The least that makes sense: a start, one step of touching and an end. It also keeps the
        // indexing below valid.
        ASSERT_GE(log.log.size(), size_t(3));
        const ContactEvent& start = log.log.front();
        EXPECT_EQ(start.events, NxU32(NX_NOTIFY_ON_START_TOUCH));
        // 0.1 above the floor: it reaches the floor in step 7 (a fall of 0.11), and the touch is found by the
        // collision pass at the start of step 8.
        EXPECT_EQ(start.step, 8);
        EXPECT_GT(start.points, 0);
        // Either order of the two actors is accepted, and the expected sign of the normal follows
        // from the order found.
        const bool floorFirst = start.actors[0] == floor;
        EXPECT_EQ(start.actors[floorFirst ? 1 : 0], box);
        // The patch normal points from the second actor to the first.
        EXPECT_NEAR(start.normal.y, floorFirst ? -1 : 1, 1e-3f);
        // Between start and end the steps must follow one another without a gap, so a touch that
        // was lost and found again while the box settles would fail here.
        for (size_t i = 1; i + 1 < log.log.size(); ++i)
        {
            EXPECT_EQ(log.log[i].events, NxU32(NX_NOTIFY_ON_TOUCH)) << i;
            EXPECT_EQ(log.log[i].step, log.log[i - 1].step + 1) << i;
        }
        EXPECT_EQ(log.log.back().events, NxU32(NX_NOTIFY_ON_END_TOUCH));
        EXPECT_EQ(log.log.back().step, 31);
        sdk->releaseScene(*s);
    }
}

TEST_F(BulletKitTest, ClearedGroupPairLetsABodyFallThroughAndRayMasksSkipGroups)
{
    // Set as (5, 3) and queried as (3, 5) on the next line: the flag belongs to the pair, not to
    // an order.
    scene->setGroupCollisionFlag(5, 3, false);
    EXPECT_FALSE(scene->getGroupCollisionFlag(3, 5));
    EXPECT_TRUE(scene->getGroupCollisionFlag(3, 4));
    NxActor* floor = StaticBox(scene, At(0, -0.5f, 0), NxVec3(5, 0.5f, 5), 5);
    NxActor* through = DynamicBox(scene, At(-2, 1, 0), 0.5f, 3);
    NxActor* held = DynamicBox(scene, At(2, 1, 0), 0.5f, 4);
    // 2 s. The unfiltered box has 0.5 to fall; the filtered one drops through the floor and ends
    // nearly 20 m down.
    Step(scene, 0.02f, 100);
    EXPECT_LT(through->getGlobalPosition().y, -2);
    EXPECT_NEAR(held->getGlobalPosition().y, 0.5f, 0.01f);

    NxRay down{ NxVec3(0, 10, 0), NxVec3(0, -1, 0) };
    NxRaycastHit hit;
    // The mask has one bit per group, here all but the floor's. The ray falls at x = 0, between
    // the boxes at -2 and 2, so nothing else is in its way.
    EXPECT_EQ(scene->raycastClosestShape(down, NX_ALL_SHAPES, hit, ~(1u << 5)), nullptr);
    ASSERT_EQ(scene->raycastClosestShape(down, NX_ALL_SHAPES, hit, 1u << 5), floor->getShapes()[0]);
    // From y = 10 to the floor's top face at 0.
    EXPECT_NEAR(hit.distance, 10, 1e-4f);
    EXPECT_NEAR(hit.worldImpact.y, 0, 1e-4f);
    EXPECT_NEAR(hit.worldNormal.y, 1, 1e-4f);
    // The floor is static, so a query for dynamic shapes passes it by.
    EXPECT_EQ(scene->raycastClosestShape(down, NX_DYNAMIC_SHAPES, hit), nullptr);
}

TEST_F(BulletKitTest, RayCastsReportEveryShapeAlongTheRayAndSkipNoRaycastShapes)
{
    NxActor* near = StaticBox(scene, At(0, 0, 2), NxVec3(0.5f, 0.5f, 0.5f));
    NxActor* far = StaticBox(scene, At(0, 0, 6), NxVec3(0.5f, 0.5f, 0.5f));
    struct Collect : NxUserRaycastReport
    {
        // Returning true asks for the next hit, so all the shapes along the ray are collected.
        bool onHit(const NxRaycastHit& hit) override
        {
            hits.push_back(hit);
            return true;
        }
        std::vector<NxRaycastHit> hits;
    } collect;
    NxRay ray{ NxVec3(0, 0, 0), NxVec3(0, 0, 1) };
    EXPECT_EQ(scene->raycastAllShapes(ray, collect, NX_ALL_SHAPES), 2u);
    ASSERT_EQ(collect.hits.size(), 2u);
    // Also fixes the order: the nearer shape is reported first. The distances go to the front
    // faces, 2 - 0.5 and 6 - 0.5.
    EXPECT_EQ(collect.hits[0].shape, near->getShapes()[0]);
    EXPECT_NEAR(collect.hits[0].distance, 1.5f, 1e-4f);
    EXPECT_EQ(collect.hits[1].shape, far->getShapes()[0]);
    EXPECT_NEAR(collect.hits[1].distance, 5.5f, 1e-4f);
    NxRaycastHit hit;
    // All groups are allowed, but the nearest face is 1.5 away and the ray ends at 1.0.
    EXPECT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0xFFFFFFFF, 1.0f), nullptr) << "beyond the limit";

    // Hides the near box from the scene's ray casts, so the closest hit becomes the one behind it.
    near->getShapes()[0]->setFlag(NX_SF_DISABLE_RAYCASTING, true);
    EXPECT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit), far->getShapes()[0]);
    // The shape's own ray test still sees it.
    EXPECT_TRUE(near->getShapes()[0]->raycast(ray, NX_MAX_REAL, 0xFFFFFFFF, hit, false));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);

    NxShape* found[4];
    NxBounds3 box;
    // Spans z from 5 to 7. That holds the far box (5.5 to 6.5) and leaves out the near one (1.5 to
    // 2.5). The 4 in the call is the room in found.
    box.include(NxVec3(-1, -1, 5));
    box.include(NxVec3(1, 1, 7));
    EXPECT_EQ(scene->overlapAABBShapes(box, NX_STATIC_SHAPES, 4, found), 1u);
    EXPECT_EQ(found[0], far->getShapes()[0]);
    NxBounds3 bounds;
    far->getShapes()[0]->getWorldBounds(bounds);
    EXPECT_NEAR(bounds.min.z, 5.5f, 1e-5f);
    EXPECT_NEAR(bounds.max.z, 6.5f, 1e-5f);
}

TEST_F(BulletKitTest, FixedTimingStepsWholeStepsAndCarriesTheRemainder)
{
    NxScene* fixed = NewScene(NX_TIMESTEP_FIXED);
    NxActor* box = DynamicBox(fixed, At(0, 100, 0));
    // The height after n substeps of 0.02, by the same velocity-first sum as in the drop test. It
    // shows how many substeps have really run.
    auto height = [](int n) { return 100 - 9.81f * 0.02f * 0.02f * n * (n + 1) / 2; };
    Step(fixed, 0.05f);  // two steps, 0.01 carried
    EXPECT_NEAR(box->getGlobalPosition().y, height(2), 1e-4f);
    Step(fixed, 0.01f);  // with the carried 0.01: one step
    EXPECT_NEAR(box->getGlobalPosition().y, height(3), 1e-4f);
    // A full second would need 50 substeps. With the cap of 8 the total goes from 3 to 11.
    Step(fixed, 1.0f);  // at most 8
    EXPECT_NEAR(box->getGlobalPosition().y, height(11), 1e-3f);
}

TEST_F(BulletKitTest, KinematicMovesReachTheTargetWithTheImpliedVelocityAndRefuseVelocities)
{
    NxActor* mover = DynamicBox(scene, At(0, 10, 0));
    mover->raiseBodyFlag(NX_BF_KINEMATIC);
    // Sets a target for the next step. The actor covers the whole metre within that step, so the
    // velocity it reports is 1 / 0.02 = 50.
    mover->moveGlobalPosition(NxVec3(1, 10, 0));
    EXPECT_EQ(mover->getGlobalPosition(), NxVec3(0, 10, 0)) << "not before the step";
    Step(scene, 0.02f);
    EXPECT_NEAR(mover->getGlobalPosition().x, 1, 1e-5f);
    EXPECT_NEAR(mover->getGlobalPosition().y, 10, 1e-5f) << "no gravity on kinematic actors";
    EXPECT_NEAR(mover->getLinearVelocity().x, 50, 1e-2f);
    // Cleared so that the one report counted below is the refused velocity.
    stream.reports.clear();
    mover->setLinearVelocity(NxVec3(3, 0, 0));
    ASSERT_EQ(stream.reports.size(), 1u);
    EXPECT_EQ(stream.reports[0].code, NXE_INVALID_OPERATION);
    // Without the flag it is an ordinary body again, and one step of gravity has to lower it.
    mover->clearBodyFlag(NX_BF_KINEMATIC);
    Step(scene, 0.02f);
    EXPECT_LT(mover->getGlobalPosition().y, 10);
}

TEST_F(BulletKitTest, ForcesActOverTheNextStepAndFrozenAxesHold)
{
    NxActor* box = DynamicBox(scene, At(0, 10, 0));
    box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    box->addForce(NxVec3(10, 0, 0));  // mass 1: 10 m/s^2 for 0.02 s
    Step(scene, 0.02f);
    EXPECT_NEAR(box->getLinearVelocity().x, 0.2f, 1e-5f);
    // The force is used up by the step before, so without gravity the speed must stay at 0.2.
    Step(scene, 0.02f);
    EXPECT_NEAR(box->getLinearVelocity().x, 0.2f, 1e-5f) << "the force lasted one step";
    // A velocity change acts at once, without a step, and does not depend on the mass.
    box->addForce(NxVec3(0, 2, 0), NX_VELOCITY_CHANGE);
    EXPECT_NEAR(box->getLinearVelocity().y, 2, 1e-6f);
    // Freezing the axis also removes the velocity along it immediately.
    box->raiseBodyFlag(NX_BF_FROZEN_POS_Y);
    EXPECT_NEAR(box->getLinearVelocity().y, 0, 1e-6f);
    // Gravity is turned back on to give the frozen axis something to resist; otherwise the height
    // would hold anyway.
    box->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
    const NxReal y = box->getGlobalPosition().y;
    Step(scene, 0.02f, 10);
    // Exact equality on purpose: a frozen axis may not creep even by rounding.
    EXPECT_EQ(box->getGlobalPosition().y, y);
}

TEST_F(BulletKitTest, MassFromShapesSpreadsByVolumeAndThePoseStaysTheActorsFrame)
{
    NxBoxShapeDesc big, small;
    big.dimensions = NxVec3(1, 1, 1);       // volume 8
    small.dimensions = NxVec3(0.5f, 0.5f, 0.5f);  // volume 1
    small.localPose.t = NxVec3(3, 0, 0);
    NxBodyDesc body;
    NxActorDesc desc;
    desc.globalPose = At(0, 5, 0);
    desc.body = &body;
    desc.shapes = { &big, &small };
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    // A total of 9 is shared by volume, 8 to the big box and 1 to the small one, which puts the
    // centre of mass at (8 * 0 + 1 * 3) / 9 = 0.333.
    ASSERT_TRUE(actor->updateMassFromShapes(0, 9));
    EXPECT_NEAR(actor->getMass(), 9, 1e-5f);
    EXPECT_NEAR(actor->getCMassLocalPosition().x, 3.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(actor->getGlobalPosition().x, 0, 1e-6f) << "the actor's frame, not the centre of mass";
    EXPECT_NEAR(actor->getShapes()[1]->getGlobalPosition().x, 3, 1e-5f);
    // A trigger shape takes no part.
    actor->getShapes()[1]->setFlag(NX_TRIGGER_ON_ENTER, true);
    // Now all of the 9 belongs to the big box, and the centre of mass returns to its centre.
    ASSERT_TRUE(actor->updateMassFromShapes(0, 9));
    EXPECT_NEAR(actor->getCMassLocalPosition().x, 0, 1e-5f);

    NxBodyDesc back;
    ASSERT_TRUE(actor->saveBodyToDesc(back));
    EXPECT_NEAR(back.mass, 9, 1e-5f);
    // The same flags and angular damping as a fresh body descriptor has, so saving returns what
    // the body was created with.
    EXPECT_EQ(back.flags, NxU32(0x900));
    EXPECT_EQ(back.angularDamping, 0.05f);
}

TEST_F(BulletKitTest, CombineModesDecideWhetherABoxSlidesDownASlope)
{
    struct Case
    {
        NxCombineMode mode;
        bool slides;
    };
    for (const Case& c : { Case{ NX_CM_MIN, true }, Case{ NX_CM_MAX, false }, Case{ NX_CM_AVERAGE, true } })
    {
        NxScene* s = NewScene(NX_TIMESTEP_VARIABLE);
        NxMaterialDesc slope, ice;
        slope.dynamicFriction = slope.staticFriction = 1;
        // The friction stays at the descriptor's default, and only the mode changes. The slope
        // keeps its default mode in all three cases, so the outcome turns on the ice's mode.
        ice.frictionCombineMode = c.mode;
        const NxMaterialIndex slopeIndex = s->createMaterial(slope)->getMaterialIndex();
        const NxMaterialIndex iceIndex = s->createMaterial(ice)->getMaterialIndex();
        StaticBox(s, RotatedZ(30, NxVec3(0, 0, 0)), NxVec3(20, 0.5f, 5), 0, slopeIndex);
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
        box.materialIndex = iceIndex;
        const NxReal a = 30 * 3.14159265f / 180;
        // The normal of a face turned by +30 degrees leans towards -x.
        const NxVec3 normal(-std::sin(a), std::cos(a), 0);
        // 0.5 for the slope's half thickness and 0.5 for the box, turned with the slope so that it
        // starts flat on its surface.
        NxActor* block = DynamicShape(s, RotatedZ(30, normal * 1.0f), box);
        // One second. With the average friction of 0.5 the box gains 9.81 * (0.5 - 0.5 * 0.866) =
        // 0.66 m/s^2 and moves about 0.33, not far above the bound of 0.3, so a shorter run would
        // fail.
        Step(s, 0.02f, 50);
        const NxReal moved = (block->getGlobalPosition() - normal * 1.0f).magnitude();
        // Average: 0.5 < tan 30 = 0.577, so it slides too.
        if (c.slides)
            EXPECT_GT(moved, 0.3f) << c.mode;
        else
            EXPECT_LT(moved, 0.02f) << c.mode;
        sdk->releaseScene(*s);
    }
}

TEST_F(BulletKitTest, AnisotropicFrictionLetsABoxSlideFartherAlongItsDirection)
{
    // A flat box sent at 2 along x or along z over a floor, friction 1 across the material's direction x and 0.1 along
    // it, multiplied with the floor's 1. By hand a slide of v^2 / (2 mu g): 2.04 along x, 0.204 across.
    struct Case
    {
        const char* name;
        bool onBox;         // the anisotropic material on the box, else on the floor
        bool anisotropic;   // its flag
        NxReal alongX, alongZ;
    };
    const Case cases[] = {
        { "on the box", true, true, 2.04f, 0.204f },
        { "on the floor", false, true, 2.04f, 0.204f },
        { "flag cleared", true, false, 0.204f, 0.204f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Distances by starting direction: index 0 along x, index 1 along z.
        NxReal slid[2];
        for (int axis = 0; axis < 2; ++axis)
        {
            NxScene* s = NewScene(NX_TIMESTEP_FIXED);
            NxMaterialDesc plain, grooved;
            plain.dynamicFriction = plain.staticFriction = 1;
            plain.frictionCombineMode = NX_CM_MULTIPLY;
            // Copied from the plain material, so the two differ only in the second pair of
            // friction values, the direction and the flag.
            grooved = plain;
            // The friction along the direction of anisotropy, a tenth of that across it. With the
            // flag cleared these values must have no effect.
            grooved.dynamicFrictionV = grooved.staticFrictionV = 0.1f;
            grooved.dirOfAnisotropy = NxVec3(1, 0, 0);
            grooved.flags = c.anisotropic ? NX_MF_ANISOTROPIC : 0;
            const NxMaterialIndex plainIndex = s->createMaterial(plain)->getMaterialIndex();
            const NxMaterialIndex groovedIndex = s->createMaterial(grooved)->getMaterialIndex();
            // Exactly one side of the contact gets the grooved material, which shows that it works
            // from either side.
            StaticBox(s, At(0, -0.5f, 0), NxVec3(20, 0.5f, 20), 0, c.onBox ? plainIndex : groovedIndex);
            NxBoxShapeDesc box;
            box.dimensions = NxVec3(0.5f, 0.1f, 0.5f);  // flat, so that friction cannot tip it
            box.materialIndex = c.onBox ? groovedIndex : plainIndex;
            NxActor* block = DynamicShape(s, At(0, 0.1f, 0), box);
            block->setLinearVelocity(axis == 0 ? NxVec3(2, 0, 0) : NxVec3(0, 0, 2));
            // 3 s. The long slide needs 2 / (0.1 * 9.81) = 2.04 s to stop, so the box is at rest
            // when the distance is read.
            Step(s, 0.02f, 150);
            slid[axis] = NxVec3(block->getGlobalPosition().x, 0, block->getGlobalPosition().z).magnitude();
            EXPECT_LT(block->getLinearVelocity().magnitude(), 1e-2f) << "it stopped";
            sdk->releaseScene(*s);
        }
        EXPECT_NEAR(slid[0], c.alongX, 0.15f * c.alongX);
        EXPECT_NEAR(slid[1], c.alongZ, 0.15f * c.alongZ);
        if (c.anisotropic)
        {
            // By hand the ratio is 10. Half of that is asked for, so the order of the two
            // distances holds even at the edges of the tolerances.
            EXPECT_GE(slid[0], 5 * slid[1]);
        }
    }
}

TEST_F(BulletKitTest, RefusedDescriptorsAnswerNullWithAReport)
{
    // Each descriptor below has a single bad field and is otherwise at its defaults, so the
    // refusal can have one cause.
    NxBoxShapeDesc negative;
    negative.dimensions = NxVec3(-1, 1, 1);
    NxBoxShapeDesc badGroup;
    // One past the last group: group masks have 32 bits, so the groups run from 0 to 31.
    badGroup.group = 32;
    NxBoxShapeDesc badMaterial;
    // An index at which the scene holds no material.
    badMaterial.materialIndex = 0xFFFF;
    NxBoxShapeDesc badSkin;
    badSkin.skinWidth = -0.5f;
    NxBoxShapeDesc badPose;
    badPose.localPose.t.x = NAN;
    NxSphereShapeDesc zeroSphere;
    zeroSphere.radius = 0;
    for (const NxShapeDesc* shape :
        std::initializer_list<const NxShapeDesc*>{ &negative, &badGroup, &badMaterial, &badSkin, &badPose, &zeroSphere })
    {
        // A static actor with this shape alone, so nothing but the shape can be refused.
        NxActorDesc desc;
        desc.shapes.push_back(shape);
        stream.reports.clear();
        EXPECT_EQ(scene->createActor(desc), nullptr);
        ASSERT_EQ(stream.reports.size(), 1u);
        EXPECT_EQ(stream.reports[0].code, NXE_INVALID_PARAMETER);
    }
    // A valid shape, so that it is the body's negative mass which is refused.
    NxBoxShapeDesc ok;
    NxBodyDesc heavy;
    heavy.mass = -1;
    NxActorDesc desc;
    desc.body = &heavy;
    desc.shapes.push_back(&ok);
    EXPECT_EQ(scene->createActor(desc), nullptr) << "negative body mass";

    NxMaterialDesc material;
    material.restitution = 2;
    EXPECT_EQ(scene->createMaterial(material), nullptr);
    // Put back in range so that the next refusal comes from the friction alone.
    material.restitution = 0;
    material.dynamicFriction = -1;
    EXPECT_EQ(scene->createMaterial(material), nullptr);
    NxSceneDesc sceneDesc;
    sceneDesc.maxTimestep = 0;
    EXPECT_EQ(sdk->createScene(sceneDesc), nullptr);

    stream.reports.clear();
    // The negative time is refused with a report, and no fetch follows because there is no step to
    // collect.
    scene->simulate(-0.02f);
    ASSERT_EQ(stream.reports.size(), 1u);
    EXPECT_NE(stream.reports[0].message.find("negative"), std::string::npos);
    // The report has to name a source file of the kit and a line in it, not just carry a message.
    EXPECT_NE(stream.reports[0].file.find("PhysicsKit"), std::string::npos);
    EXPECT_GT(stream.reports[0].line, 0);
}

TEST_F(BulletKitTest, DescriptorsStartAtTheKitsDefaults)
{
    // This local descriptor hides the fixture's scene of the same name for the rest of the test;
    // the SDK used at the end is still the fixture's.
    NxSceneDesc scene;
    EXPECT_EQ(scene.flags, 68u);
    EXPECT_EQ(scene.maxTimestep, 1.0f / 60.0f);
    EXPECT_EQ(scene.maxIter, 8u);
    EXPECT_EQ(scene.timeStepMethod, NX_TIMESTEP_FIXED);
    EXPECT_EQ(scene.gravity, NxVec3(0, 0, 0));
    NxBodyDesc body;
    NxU32 bits;
    // Compared as bits because the default is one step below the float nearest to 0.4
    // (0x3ECCCCCD), a difference that a printed value or a tolerance would hide.
    std::memcpy(&bits, &body.wakeUpCounter, 4);
    EXPECT_EQ(bits, 0x3ECCCCCCu);
    EXPECT_EQ(body.angularDamping, 0.05f);
    EXPECT_EQ(body.maxAngularVelocity, -1);
    EXPECT_EQ(body.flags, 0x900u);
    EXPECT_EQ(body.sleepLinearVelocity, -1);
    EXPECT_EQ(body.sleepAngularVelocity, -1);
    EXPECT_EQ(body.sleepEnergyThreshold, -1);
    NxCapsuleShapeDesc shape;
    EXPECT_EQ(shape.shapeFlags, 0x120008u);
    EXPECT_EQ(shape.density, 1);
    EXPECT_EQ(shape.mass, -1);
    EXPECT_EQ(shape.skinWidth, -1);
    NxMaterialDesc material;
    EXPECT_EQ(material.dirOfAnisotropy, NxVec3(1, 0, 0));
    // The kit's starting parameters.
    EXPECT_EQ(sdk->getParameter(NX_BOUNCE_THRESHOLD), -2);
    // The sleep thresholds are stored squared: 0.15^2 = 0.0225 and 0.14^2 = 0.0196.
    EXPECT_EQ(sdk->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED), 0.0225f);
    EXPECT_EQ(sdk->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED), 0.0196f);
    EXPECT_EQ(sdk->getParameter(NX_MAX_ANGULAR_VELOCITY), 7);
    EXPECT_EQ(sdk->getParameter(NX_IMPROVED_SPRING_SOLVER), 1);
    // A parameter number the kit does not have is answered with false.
    EXPECT_FALSE(sdk->setParameter(NxParameter(50), 1));
}

TEST_F(BulletKitTest, MaterialZeroStaysAndIndicesAreStable)
{
    NxMaterialDesc desc;
    NxMaterial* a = scene->createMaterial(desc);
    NxMaterial* b = scene->createMaterial(desc);
    ASSERT_TRUE(a && b);
    // Index 0 is taken by the scene's own material, so created ones start at 1.
    EXPECT_EQ(a->getMaterialIndex(), 1);
    EXPECT_EQ(b->getMaterialIndex(), 2);
    // Leaves a hole: index 1 answers null and b keeps its 2, since shapes refer to materials by
    // index. The next material created fills the hole.
    scene->releaseMaterial(*a);
    EXPECT_EQ(b->getMaterialIndex(), 2);
    EXPECT_EQ(scene->getMaterialFromIndex(1), nullptr);
    EXPECT_EQ(scene->createMaterial(desc)->getMaterialIndex(), 1);
    stream.reports.clear();
    // Material 0 cannot be released; the attempt is reported and the material stays.
    scene->releaseMaterial(*scene->getMaterialFromIndex(0));
    EXPECT_EQ(stream.reports.size(), 1u);
    EXPECT_NE(scene->getMaterialFromIndex(0), nullptr);
}

TEST_F(BulletKitTest, CountsOfActorsAndStaticShapes)
{
    EXPECT_EQ(scene->getNbActors(), 0u);
    NxActor* floor = StaticBox(scene, At(0, 0, 0), NxVec3(1, 1, 1));
    DynamicBox(scene, At(0, 5, 0));
    EXPECT_EQ(scene->getNbActors(), 2u);
    // Static and dynamic shapes are counted apart, one of each here, and the static count has to
    // follow the release below.
    EXPECT_EQ(scene->getNbStaticShapes(), 1u);
    EXPECT_EQ(scene->getNbDynamicShapes(), 1u);
    EXPECT_EQ(scene->getNbJoints(), 0u);
    scene->releaseActor(*floor);
    EXPECT_EQ(scene->getNbStaticShapes(), 0u);
}

// Stands outside the fixture because one SDK can exist at a time, and the fixture's own would
// already occupy the place.
TEST(BulletKit, TheFactoryTakesOnlyItsInterfaceVersionAndOneSDKAtATime)
{
    CountingAllocator allocator;
    RecordingStream stream;
    NxSDKCreateError error = NXCE_NO_ERROR;
    // The wrong version gives null, an error code through the last argument and one report.
    EXPECT_EQ(NxCreatePhysicsSDK(0x02070000, &allocator, &stream, NxPhysicsSDKDesc(), &error), nullptr);
    EXPECT_EQ(error, NXCE_WRONG_VERSION);
    EXPECT_EQ(stream.reports.size(), 1u);
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream, NxPhysicsSDKDesc(), &error);
    ASSERT_NE(sdk, nullptr);
    // Refused because the first SDK still lives; that one must go on working, as the scene created
    // next shows.
    EXPECT_EQ(NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream, NxPhysicsSDKDesc(), &error), nullptr);
    EXPECT_EQ(error, NXCE_IN_USE);
    NxScene* scene = sdk->createScene(NxSceneDesc());
    ASSERT_NE(scene, nullptr);
    EXPECT_GT(allocator.allocations.load(), 0);
    // Taken before the SDK is released. The foundation has its own lifetime, and its memory comes
    // back only with its own release.
    NxFoundationSDK& foundation = sdk->getFoundationSDK();
    sdk->release();  // the scene goes with it
    EXPECT_GT(allocator.live.load(), 0) << "the foundation object lives until released";
    foundation.release();
    EXPECT_EQ(allocator.live.load(), 0);
    // Cooking can be opened and closed with no SDK in existence.
    EXPECT_TRUE(NxInitCooking(&allocator, &stream));
    NxCloseCooking();
}

TEST_F(BulletKitTest, ScenesSteppedOnParallelWorkersGiveTheSameResultAsOneAfterAnother)
{
    constexpr int kScenes = 4;
    NxScene* scenes[kScenes];
    NxActor* boxes[kScenes];
    for (int i = 0; i < kScenes; ++i)
    {
        scenes[i] = NewScene(NX_TIMESTEP_VARIABLE);
        StaticBox(scenes[i], At(0, -0.5f, 0), NxVec3(5, 0.5f, 5));
        // Tilts of 0, 10, 20 and 30 degrees, so each scene has its own motion. Everything is
        // created on this thread; only the stepping runs in parallel.
        boxes[i] = DynamicBox(scenes[i], RotatedZ(10.0f * i, NxVec3(0, 2, 0)));
    }
    std::vector<std::thread> workers;
    for (int i = 0; i < kScenes; ++i)
        workers.emplace_back([&, i] {
            for (int s = 0; s < 60; ++s)
            {
                scenes[i]->simulate(0.02f);
                scenes[i]->flushStream();
                scenes[i]->fetchResults(NX_RIGID_BODY_FINISHED, true);
            }
        });
    // Joined before anything is read or created again, so no step is still running when the poses
    // are compared.
    for (std::thread& t : workers)
        t.join();
    // The same scene stepped alone lands on the same pose.
    NxScene* alone = NewScene(NX_TIMESTEP_VARIABLE);
    StaticBox(alone, At(0, -0.5f, 0), NxVec3(5, 0.5f, 5));
    // The 20 degrees of scene number 2, whose box it is compared with below.
    NxActor* box = DynamicBox(alone, RotatedZ(20, NxVec3(0, 2, 0)));
    Step(alone, 0.02f, 60);
    const NxVec3 a = box->getGlobalPosition(), b = boxes[2]->getGlobalPosition();
    // Bit for bit: neighbours running on other threads may not change even the rounding.
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
}

TEST_F(BulletKitTest, ASkeletonSweepsAFastSmallBodyOntoAThinWallInsteadOfThroughIt)
{
    // A ball of radius 0.1 at 200 m/s moves 2 m in a 0.01 s step; the wall is 0.1 thick at x = 5.
    const NxVec3 octahedron[6] = { { 0, -0.05f, 0 }, { -0.05f, 0, 0 }, { 0, 0, -0.05f }, { 0.05f, 0, 0 }, { 0, 0, 0.05f },
        { 0, 0.05f, 0 } };
    // Eight triangles over the six points, four around the bottom point 0 and four around the top
    // point 5. The skeleton reaches 0.05 from the centre, half the ball's radius.
    const NxU32 faces[24] = { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4 };
    for (bool swept : { false, true })
    {
        NxScene* s = NewScene(NX_TIMESTEP_VARIABLE);
        // No gravity, so the ball flies straight along x at the wall's centre.
        s->setGravity(NxVec3(0, 0, 0));
        NxActor* wall = StaticBox(s, At(5, 0, 0), NxVec3(0.05f, 5, 5));
        NxSimpleTriangleMesh mesh;
        mesh.numVertices = 6;
        mesh.numTriangles = 8;
        mesh.pointStrideBytes = sizeof(NxVec3);
        mesh.triangleStrideBytes = 3 * sizeof(NxU32);
        mesh.points = octahedron;
        mesh.triangles = faces;
        NxCCDSkeleton* skeleton = swept ? sdk->createCCDSkeleton(mesh) : nullptr;
        if (swept)
        {
            ASSERT_NE(skeleton, nullptr);
        }
        NxSphereShapeDesc ball;
        ball.radius = 0.1f;
        // Null in the first pass, which leaves the shape without a sweep as the control case.
        ball.ccdSkeleton = skeleton;
        NxActor* body = DynamicShape(s, At(0, 0, 0), ball);
        ASSERT_NE(body, nullptr);
        body->setLinearVelocity(NxVec3(200, 0, 0));
        // Without the wall the ball would stand at x = 2, 4, 6, 8 and 10. It jumps from 4 to 6
        // over a wall between 4.95 and 5.05, so a test at the end positions alone does not see it.
        Step(s, 0.01f, 5);
        if (swept)
            EXPECT_LT(body->getGlobalPosition().x, 5.0f) << "stopped at the wall";
        else
            EXPECT_GT(body->getGlobalPosition().x, 5.0f) << "passed through without a skeleton";
        if (swept)
        {
            // The shape's hold is the one counted; creating the skeleton does not add one.
            EXPECT_EQ(skeleton->getReferenceCount(), 1u);
            // Refused and reported while the shape still refers to it, so the pointer remains
            // valid for the lines below.
            sdk->releaseCCDSkeleton(*skeleton);
            EXPECT_EQ(sdk->getNbCCDSkeletons(), 1u) << "a held skeleton stays";
            EXPECT_FALSE(stream.reports.empty());
            // Taking it off the shape drops the last reference, after which the same release
            // succeeds.
            body->getShapes()[0]->setCCDSkeleton(nullptr);
            EXPECT_EQ(skeleton->getReferenceCount(), 0u);
            sdk->releaseCCDSkeleton(*skeleton);
            EXPECT_EQ(sdk->getNbCCDSkeletons(), 0u);
        }
        s->releaseActor(*body);
        s->releaseActor(*wall);
        sdk->releaseScene(*s);
    }
    // An invalid mesh gives none: an index beyond the points.
    NxSimpleTriangleMesh bad;
    // Six points have the indices 0 to 5, so 6 is the first one out of range.
    const NxU32 beyond[3] = { 0, 1, 6 };
    bad.numVertices = 6;
    bad.numTriangles = 1;
    bad.pointStrideBytes = 12;
    bad.triangleStrideBytes = 12;
    bad.points = octahedron;
    bad.triangles = beyond;
    EXPECT_EQ(sdk->createCCDSkeleton(bad), nullptr);
    // A skeleton left at release is freed with the SDK (the allocator check in TearDown).
    bad.triangles = faces;
    // The count of triangles is still 1, so just the first face (0, 1, 2) is read, which is enough
    // for a valid skeleton.
    EXPECT_NE(sdk->createCCDSkeleton(bad), nullptr);
}

TEST_F(BulletKitTest, AShapesWorldPoseMovesItsActor)
{
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    // The shape sits one unit along the actor's x, so the poses of the shape and the actor differ
    // and a mix-up would show.
    box.localPose.t = NxVec3(1, 0, 0);
    NxActorDesc desc;
    desc.shapes.push_back(&box);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    NxShape* shape = actor->getShapes()[0];
    NxMat34 target = RotatedZ(90, NxVec3(3, 4, 5));
    // The local pose is kept and the actor moves instead. Turned by 90 degrees, the offset (1, 0,
    // 0) becomes (0, 1, 0), so the actor goes to (3, 4, 5) - (0, 1, 0) = (3, 3, 5).
    shape->setGlobalPose(target);
    const NxMat34 world = shape->getGlobalPose();
    EXPECT_NEAR(world.t.x, 3, 1e-5f);
    EXPECT_NEAR(world.t.y, 4, 1e-5f);
    EXPECT_NEAR(world.t.z, 5, 1e-5f);
    // The actor sits one local unit back along the shape's turned x axis.
    EXPECT_NEAR(actor->getGlobalPosition().x, 3, 1e-5f);
    EXPECT_NEAR(actor->getGlobalPosition().y, 3, 1e-5f);
    NxRaycastHit hit;
    // Cast with no step in between: the scene's queries must already know the new place.
    EXPECT_EQ(scene->raycastClosestShape({ NxVec3(3, 4, -10), NxVec3(0, 0, 1) }, NX_ALL_SHAPES, hit), shape);
    NxMat34 bad = target;
    // One component that is not a number spoils the whole pose; the shape has to keep the last
    // good one.
    bad.t.x = NAN;
    shape->setGlobalPose(bad);
    EXPECT_NEAR(shape->getGlobalPose().t.x, 3, 1e-5f) << "a pose that is not finite is refused";
    scene->releaseActor(*actor);
}
