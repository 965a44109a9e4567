// The kit's capsule controllers over Bullet: walls, sliding, steps, slopes, ground contact, group and
// trigger filtering, hit reports and the controller's own actor.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kits/PhysicsKit/NxController.h"
#include "Kits/PhysicsKit/NxPhysics.h"

namespace
{
    // The C library's heap, counted.
    class HeapAllocator : public NxUserAllocator
    {
    public:
        // The unqualified call resolves to the member below, not to std::malloc, so a debug
        // allocation is counted once, like a plain one.
        void* mallocDEBUG(size_t size, const char*, int) override { return malloc(size); }
        void* malloc(size_t size) override
        {
            ++live;
            return std::malloc(size);
        }
        void* realloc(void* memory, size_t size) override
        {
            // Growing an existing block leaves the count alone. A null pointer makes realloc act
            // as malloc, so that case counts as a new block.
            if (memory == nullptr)
                ++live;
            return std::realloc(memory, size);
        }
        void free(void* memory) override
        {
            // Freeing null is legal and must not lower the count, or it would hide a block that
            // was really left behind.
            if (memory == nullptr)
                return;
            --live;
            std::free(memory);
        }
        // Blocks handed out and not yet freed; TearDown expects zero for the controllers'
        // allocator.
        long live = 0;
    };

    class SilentStream : public NxUserOutputStream
    {
    public:
        void reportError(NxErrorCode, const char* message, const char*, int) override { reports.push_back(message); }
        NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
        void print(const char*) override {}
        std::vector<std::string> reports;
    };

    // A copy of one hit's fields, because the hit arrives by reference during the callback and the
    // tests look at it after the move. The shape stays a borrowed pointer, compared by identity.
    struct ShapeHitRecord
    {
        NxShape* shape;
        NxExtendedVec3 point;
        NxVec3 normal, dir;
        NxF32 length;
    };

    class RecordingHitReport : public NxUserControllerHitReport
    {
    public:
        NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override
        {
            // Aggregate initialisation follows the member order of ShapeHitRecord. The normal and
            // the direction have the same type, so swapping them there or here would still compile
            // and mix them up.
            shapes.push_back({ hit.shape, hit.worldPos, hit.worldNormal, hit.dir, hit.length });
            return NX_ACTION_NONE;
        }
        NxControllerAction onControllerHit(const NxControllersHit& hit) override
        {
            controllers.push_back(hit.other);
            return NX_ACTION_NONE;
        }
        std::vector<ShapeHitRecord> shapes;
        std::vector<NxController*> controllers;
    };

    // The height is the straight part between the cap centres, so the whole capsule measures 1.4 +
    // 2 * 0.3 = 2 and a resting centre lies at 0.08 + 0.3 + 0.7 = 1.08.
    constexpr float kRadius = 0.3f, kHeight = 1.4f, kSkin = 0.08f, kStep = 0.3f;
    // The centre of a capsule resting on the floor (top at y = 0) with its skin width between.
    constexpr float kRestY = kSkin + kRadius + kHeight / 2;

    class BulletControllerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &kitAllocator, &stream, NxPhysicsSDKDesc());
            ASSERT_NE(sdk, nullptr);
            NxSceneDesc desc;
            desc.flags = NX_SF_DISABLE_SCENE_MUTEX;
            desc.gravity = NxVec3(0, -9.81f, 0);
            scene = sdk->createScene(desc);
            ASSERT_NE(scene, nullptr);
            manager = NxCreateControllerManager(&controllerAllocator);
            ASSERT_NE(manager, nullptr);
            // The centre is half a unit down with a half height of 0.5, which puts the top face at
            // y = 0, the level kRestY is measured from.
            floor = Box(At(0, -0.5f, 0), NxVec3(50, 0.5f, 50));
        }
        // The manager goes first, while the scene its controllers' actors live in still exists.
        // Controllers a test did not release are left to that call, and the count is checked
        // straight after it.
        void TearDown() override
        {
            NxReleaseControllerManager(manager);
            EXPECT_EQ(controllerAllocator.live, 0) << "controller memory left after the manager's release";
            // Fetched before the SDK is released, since it can't be asked for afterwards; the
            // foundation itself goes last.
            NxFoundationSDK& foundation = sdk->getFoundationSDK();
            sdk->release();
            foundation.release();
        }

        static NxMat34 At(NxReal x, NxReal y, NxReal z)
        {
            NxMat34 pose;
            pose.t = NxVec3(x, y, z);
            return pose;
        }

        // Takes half extents and makes a static actor, as no body is given. The shape is returned
        // so that tests can compare it with reported hits; it is null when the actor was refused.
        NxShape* Box(const NxMat34& pose, const NxVec3& half, NxCollisionGroup group = 0, bool trigger = false)
        {
            NxBoxShapeDesc box;
            box.dimensions = half;
            box.group = group;
            if (trigger)
                box.shapeFlags |= NX_TRIGGER_ENABLE;
            NxActorDesc actor;
            actor.globalPose = pose;
            // The descriptor holds a pointer to the local box, so the box must live until
            // createActor returns.
            actor.shapes.push_back(&box);
            NxActor* made = scene->createActor(actor);
            return made ? made->getShapes()[0] : nullptr;
        }

        // A box whose top face rises at the angle from the floor line x = footX towards +x.
        void Ramp(float degrees, float footX, float z)
        {
            // The sloping face is 2 * 3 units long. Its middle lies half of that up the slope from
            // the foot: at 40 degrees and footX = 2 that is x = 4.30, y = 1.93.
            const float a = degrees * 3.14159265f / 180, half = 3, thickness = 0.5f;
            const float faceX = footX + half * std::cos(a), faceY = half * std::sin(a);
            NxMat34 pose;
            pose.M.fromQuat(NxQuat(0, 0, std::sin(a / 2), std::cos(a / 2)));
            // The box centre lies one thickness behind the face, against its normal (-sin a, cos
            // a). Without this shift the foot of the face would not meet the floor at footX.
            pose.t = NxVec3(faceX + thickness * std::sin(a), faceY - thickness * std::cos(a), z);
            Box(pose, NxVec3(half, thickness, 2));
        }

        // The position is the capsule's centre, not its feet. The manager owns the result, and a
        // refused descriptor gives null.
        NxCapsuleController* Controller(float x, float y, float z, NxUserControllerHitReport* report = nullptr)
        {
            NxCapsuleControllerDesc desc;
            desc.position = NxExtendedVec3(x, y, z);
            desc.upDirection = NX_Y;
            // The limit is passed as a cosine, about 0.707 for 45 degrees. A 40 degree face has
            // 0.766 and is walkable; a 50 degree one has 0.643 and is not.
            desc.slopeLimit = std::cos(45.0f / 360 * 2 * 3.14159265f);
            desc.skinWidth = kSkin;
            desc.stepOffset = kStep;
            desc.callback = report;
            desc.interactionFlag = NXIF_INTERACTION_USE_FILTER;
            desc.radius = kRadius;
            desc.height = kHeight;
            desc.climbingMode = CLIMB_CONSTRAINED;
            return static_cast<NxCapsuleController*>(manager->createController(scene, desc));
        }

        // Walks with the displacement count times; answers the last move's flags.
        NxU32 Walk(NxController* controller, const NxVec3& displacement, int count, NxU32 groups = 0xFFFFFFFFu)
        {
            // Stays zero when count is zero; otherwise the moves write it and the last one's value
            // is returned.
            NxU32 flags = 0;
            for (int i = 0; i < count; ++i)
                controller->move(displacement, groups, 0, flags);
            return flags;
        }

        // Two separate heaps, so that the leak check on controllers is not disturbed by what the
        // SDK itself holds.
        HeapAllocator kitAllocator, controllerAllocator;
        SilentStream stream;
        NxPhysicsSDK* sdk = nullptr;
        NxScene* scene = nullptr;
        NxControllerManager* manager = nullptr;
        NxShape* floor = nullptr;
    };

    TEST_F(BulletControllerTest, AMoveIntoAWallStopsItsRadiusAndSkinShortAndADiagonalOneSlidesAlongIt)
    {
        Box(At(2.5f, 2, 0), NxVec3(0.5f, 2, 10));
        NxController* straight = Controller(1, kRestY, 0);
        ASSERT_NE(straight, nullptr);
        NxU32 flags = 0;
        straight->move(NxVec3(1, 0, 0), 0xFFFFFFFFu, 0, flags);
        // The wall's near face is at x = 2, so a move that would end at 2 ends at 2 - 0.3 - 0.08 =
        // 1.62.
        EXPECT_NEAR(straight->getPosition().x, 2 - kRadius - kSkin, 0.01);
        EXPECT_NEAR(straight->getPosition().y, kRestY, 0.01);
        EXPECT_NEAR(straight->getPosition().z, 0, 1e-4);
        EXPECT_TRUE(flags & NXCC_COLLISION_SIDES);
        // The displacement has no downward part; the floor is reported because it lies within the
        // skin width.
        EXPECT_TRUE(flags & NXCC_COLLISION_DOWN);
        EXPECT_FALSE(flags & NXCC_COLLISION_UP);
        EXPECT_EQ(straight->getFilteredPosition(), straight->getPosition());
        manager->releaseController(*straight);

        NxController* diagonal = Controller(1, kRestY, -5);
        // The wall reaches from z = -10 to 10, so the slide from -5 to -4 stays beside it
        // throughout. The blocked x part must not shorten the z part.
        diagonal->move(NxVec3(1, 0, 1), 0xFFFFFFFFu, 0, flags);
        EXPECT_NEAR(diagonal->getPosition().x, 2 - kRadius - kSkin, 0.01);
        EXPECT_NEAR(diagonal->getPosition().z, -4, 0.01) << "the motion along the wall is kept";
        EXPECT_TRUE(flags & NXCC_COLLISION_SIDES);
    }

    TEST_F(BulletControllerTest, ItClimbsAStepBelowItsStepOffsetAndNotOneAbove)
    {
        struct Case
        {
            float stepHeight;
            bool climbs;
        };
        // The two heights lie on either side of kStep, 0.3.
        const Case cases[] = { { 0.25f, true }, { 0.4f, false } };
        float z = -20;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.stepHeight);
            // The step spans x = 2 to 6 and stands on the floor with its top at stepHeight.
            Box(At(4, c.stepHeight / 2, z), NxVec3(2, c.stepHeight / 2, 1.5f));
            NxController* controller = Controller(1, kRestY, z);
            // Thirty moves of 0.1 would carry it from x = 1 to 4 when nothing blocks it, well onto
            // the step. The small downward part keeps it pressed to whatever surface it is on.
            Walk(controller, NxVec3(0.1f, -0.05f, 0), 30);
            if (c.climbs)
            {
                EXPECT_GT(controller->getPosition().x, 3.0);
                // On the 0.25 step the centre rests at 0.25 + 1.08 = 1.33.
                EXPECT_NEAR(controller->getPosition().y, c.stepHeight + kRestY, 0.02);
            }
            else
            {
                EXPECT_NEAR(controller->getPosition().x, 2 - kRadius - kSkin, 0.01);
                EXPECT_NEAR(controller->getPosition().y, kRestY, 0.01);
            }
            // Nothing from the first case is released, so the second gets its own lane. The steps
            // are 3 deep and 10 apart and can't touch.
            z += 10;
        }
    }

    TEST_F(BulletControllerTest, ItWalksUpARampWithinTheSlopeLimitAndNotASteeperOne)
    {
        Ramp(40, 2, 0);
        NxController* controller = Controller(1, kRestY, 0);
        Walk(controller, NxVec3(0.1f, -0.1f, 0), 40);
        // Four units along the ramp at tan 40 a unit: well above the floor.
        EXPECT_GT(controller->getPosition().y, kRestY + 1.5);
        EXPECT_GT(controller->getPosition().x, 3.5);
        manager->releaseController(*controller);

        // Placed 20 units along z, clear of the first ramp, which is still in the scene and 4
        // units wide.
        Ramp(50, 2, 20);
        NxController* refused = Controller(1, kRestY, 20);
        Walk(refused, NxVec3(0.1f, -0.1f, 0), 40);
        EXPECT_NEAR(refused->getPosition().y, kRestY, 0.05);
        // The foot of the ramp is at x = 2; a centre that never gets past it has not been carried
        // onto the face.
        EXPECT_LT(refused->getPosition().x, 2.0);
    }

    TEST_F(BulletControllerTest, StandingOnTheFloorReportsBelowAndInTheAirNothing)
    {
        NxController* standing = Controller(0, kRestY, 0);
        NxU32 flags = 0;
        standing->move(NxVec3(0, -0.1f, 0), 0xFFFFFFFFu, 0, flags);
        // Compared for equality, not masked, so a stray side or up flag fails as well.
        EXPECT_EQ(flags, NxU32(NXCC_COLLISION_DOWN));
        EXPECT_NEAR(standing->getPosition().y, kRestY, 0.01);
        standing->move(NxVec3(0, 0, 0), 0xFFFFFFFFu, 0, flags);
        EXPECT_EQ(flags, NxU32(NXCC_COLLISION_DOWN)) << "a standing still controller touches the floor within its skin";

        NxController* flying = Controller(5, 3, 0);
        // The capsule's lowest point is at 3 - 1 = 2, far out of the skin's reach of the floor, so
        // the full 0.1 is travelled and no flag is set.
        flying->move(NxVec3(0, -0.1f, 0), 0xFFFFFFFFu, 0, flags);
        EXPECT_EQ(flags, 0u);
        EXPECT_NEAR(flying->getPosition().y, 2.9, 1e-5);

        // Under a ceiling a jump stops below it.
        Box(At(10, kRestY + kHeight / 2 + kRadius + 0.5f + 0.5f, 0), NxVec3(1, 0.5f, 1));
        NxController* jumping = Controller(10, kRestY, 0);
        jumping->move(NxVec3(0, 2, 0), 0xFFFFFFFFu, 0, flags);
        EXPECT_TRUE(flags & NXCC_COLLISION_UP);
        // The ceiling's underside is 0.5 above the capsule's top, 2.58 against 2.08. The skin
        // takes 0.08 of that gap, so a jump of 2 rises 0.42.
        EXPECT_NEAR(jumping->getPosition().y, kRestY + 0.5 - kSkin, 0.01);
    }

    TEST_F(BulletControllerTest, OnlyShapesOfTheActiveGroupsAndNoTriggersStopIt)
    {
        Box(At(2.5f, 2, 0), NxVec3(0.5f, 2, 2), 5);
        Box(At(2.5f, 2, 10), NxVec3(0.5f, 2, 2), 0, true);
        NxController* filtered = Controller(1, kRestY, 0);
        NxU32 flags = 0;
        // The mask has one bit per group. Clearing bit 5 drops the wall but keeps bit 0, the
        // floor's.
        filtered->move(NxVec3(2, 0, 0), ~(1u << 5), 0, flags);
        EXPECT_NEAR(filtered->getPosition().x, 3, 1e-4) << "a group left out of the active groups is walked through";
        EXPECT_FALSE(flags & NXCC_COLLISION_SIDES);
        // The floor's group 0 must be active too for the floor to hold it.
        NxController* sinking = Controller(-5, kRestY, 0);
        sinking->move(NxVec3(0, -0.5f, 0), 1u << 5, 0, flags);
        EXPECT_NEAR(sinking->getPosition().y, kRestY - 0.5, 1e-4);

        NxController* throughTrigger = Controller(1, kRestY, 10);
        throughTrigger->move(NxVec3(2, 0, 0), 0xFFFFFFFFu, 0, flags);
        EXPECT_NEAR(throughTrigger->getPosition().x, 3, 1e-4);
    }

    TEST_F(BulletControllerTest, AMoveShorterThanTheMinimumDistanceDoesNothing)
    {
        NxController* controller = Controller(0, kRestY + 1, 0);
        // Starts non-zero to show that a skipped move still overwrites the flags.
        NxU32 flags = 7;
        // 0.01 is below the minimum of 0.05, so the position must stay exactly equal. The later
        // move of 0.1 exceeds it and is carried out in full.
        controller->move(NxVec3(0.01f, 0, 0), 0xFFFFFFFFu, 0.05f, flags);
        EXPECT_EQ(flags, 0u);
        EXPECT_EQ(controller->getPosition(), NxExtendedVec3(0, kRestY + 1, 0));
        controller->move(NxVec3(0.1f, 0, 0), 0xFFFFFFFFu, 0.05f, flags);
        EXPECT_NEAR(controller->getPosition().x, 0.1, 1e-5);
    }

    TEST_F(BulletControllerTest, EachTouchedShapeIsReportedOnceWithTheContactAndTheMoveAndControllersApart)
    {
        RecordingHitReport report;
        NxShape* wall = Box(At(2.5f, 2, 0), NxVec3(0.5f, 2, 2));
        NxController* controller = Controller(1, kRestY, 0, &report);
        NxU32 flags = 0;
        // The sideways and downward parts are reported as separate motions, the wall first. Each
        // hit carries its own part's direction and length, 1 and 0.1, not the length of the
        // combined vector, about 1.005.
        controller->move(NxVec3(1, -0.1f, 0), 0xFFFFFFFFu, 0, flags);
        ASSERT_EQ(report.shapes.size(), 2u);
        EXPECT_EQ(report.shapes[0].shape, wall);
        EXPECT_NEAR(report.shapes[0].point.x, 2, 0.01);
        EXPECT_NEAR(report.shapes[0].normal.x, -1, 1e-3);
        EXPECT_NEAR(report.shapes[0].dir.x, 1, 1e-5);
        EXPECT_NEAR(report.shapes[0].length, 1, 1e-5);
        EXPECT_EQ(report.shapes[1].shape, floor);
        EXPECT_NEAR(report.shapes[1].normal.y, 1, 1e-3);
        EXPECT_NEAR(report.shapes[1].point.y, 0, 0.01);
        EXPECT_NEAR(report.shapes[1].dir.y, -1, 1e-5);
        EXPECT_NEAR(report.shapes[1].length, 0.1, 1e-5);

        // Cleared so that the count below covers the next move alone. The controller list needs no
        // clearing, as the size check on it also shows that the first move added nothing.
        report.shapes.clear();
        NxController* other = Controller(-3, kRestY, 0);
        controller->setPosition(NxExtendedVec3(-1, kRestY, 0));
        controller->move(NxVec3(-2, 0, 0), 0xFFFFFFFFu, 0, flags);
        ASSERT_EQ(report.controllers.size(), 1u);
        EXPECT_EQ(report.controllers[0], other);
        // Two radii and a single skin width separate the centres: 0.6 + 0.08 = 0.68, so it stops
        // at x = -2.32.
        EXPECT_NEAR(controller->getPosition().x, -3 + 2 * kRadius + kSkin, 0.01);
        ASSERT_EQ(report.shapes.size(), 1u) << "the floor only; the other controller went to the controller hit";
        EXPECT_EQ(report.shapes[0].shape, floor);
    }

    TEST_F(BulletControllerTest, TheControllersActorIsAKinematicCapsuleThatFollowsItAndGoesWithIt)
    {
        const NxU32 before = scene->getNbActors();
        NxCapsuleController* controller = Controller(0, kRestY, 0);
        ASSERT_EQ(scene->getNbActors(), before + 1);
        NxActor* actor = controller->getActor();
        ASSERT_NE(actor, nullptr);
        EXPECT_TRUE(actor->readBodyFlag(NX_BF_KINEMATIC));
        ASSERT_EQ(actor->getNbShapes(), 1u);
        NxCapsuleShape* capsule = actor->getShapes()[0]->isCapsule();
        ASSERT_NE(capsule, nullptr);
        EXPECT_FLOAT_EQ(capsule->getRadius(), kRadius);
        EXPECT_FLOAT_EQ(capsule->getHeight(), kHeight);

        NxU32 flags = 0;
        controller->move(NxVec3(3, 0, 0), 0xFFFFFFFFu, 0, flags);
        NxRay ray;
        ray.orig = NxVec3(3, 5, 0);
        ray.dir = NxVec3(0, -1, 0);
        NxRaycastHit hit;
        // No simulation step runs between the move and the ray, so the actor's shape must already
        // be at the new place when move returns. The ray meets its top at 1.08 + 0.7 + 0.3 = 2.08.
        EXPECT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit), actor->getShapes()[0]);
        EXPECT_NEAR(hit.worldImpact.y, kRestY + kHeight / 2 + kRadius, 0.01);

        EXPECT_TRUE(controller->setRadius(0.5f));
        EXPECT_TRUE(controller->setHeight(0.4f));
        // Read through the shape pointer fetched before the resize, so the existing shape has to
        // change, not a replacement.
        EXPECT_FLOAT_EQ(capsule->getRadius(), 0.5f);
        EXPECT_FLOAT_EQ(capsule->getHeight(), 0.4f);
        // A refused value must leave the previous radius of 0.5 in place.
        EXPECT_FALSE(controller->setRadius(-1));
        EXPECT_FLOAT_EQ(controller->getRadius(), 0.5f);

        EXPECT_TRUE(controller->setPosition(NxExtendedVec3(7, 4, 1)));
        EXPECT_NEAR(actor->getGlobalPosition().x, 7, 1e-5);
        EXPECT_FALSE(controller->setPosition(NxExtendedVec3(NAN, 0, 0)));

        controller->setCollision(false);
        controller->move(NxVec3(0, -10, 0), 0xFFFFFFFFu, 0, flags);
        EXPECT_EQ(flags, 0u);
        // It was placed at y = 4, and the whole drop of 10 is taken, through the floor at 0.
        EXPECT_NEAR(controller->getPosition().y, -6, 1e-5) << "without collision the floor does not hold it";

        manager->releaseController(*controller);
        EXPECT_EQ(scene->getNbActors(), before);
        EXPECT_EQ(manager->getNbControllers(), 0u);
    }

    TEST_F(BulletControllerTest, InvalidDescriptorsAreRefused)
    {
        // Fills in the two sizes and leaves the rest at its defaults, so each bad descriptor below
        // differs from a good one in a single field.
        auto valid = [](NxCapsuleControllerDesc& d) {
            d.radius = 0.3f;
            d.height = 1;
        };
        NxCapsuleControllerDesc desc;
        valid(desc);
        EXPECT_TRUE(desc.isValid());
        NxCapsuleControllerDesc noRadius, steep, far, sideways;
        for (NxCapsuleControllerDesc* d : { &noRadius, &steep, &far, &sideways })
            valid(*d);
        noRadius.radius = 0;
        // The limit is a cosine, and no angle has a cosine of 1.5.
        steep.slopeLimit = 1.5f;
        far.position = NxExtendedVec3(0, INFINITY, 0);
        sideways.upDirection = NX_Z;
        for (NxCapsuleControllerDesc* d : { &noRadius, &steep, &far, &sideways })
            EXPECT_EQ(manager->createController(scene, *d), nullptr);
        EXPECT_EQ(manager->createController(nullptr, desc), nullptr);
        EXPECT_EQ(manager->getNbControllers(), 0u);
        // The same manager and scene accept the unchanged descriptor, which ties the refusals
        // above to the altered fields.
        EXPECT_NE(manager->createController(scene, desc), nullptr);
    }
}

// Swept capsules (segments) on Bullet: they hold a body up like a ray and never collide as solids.
namespace
{
    using BulletSweptSegmentTest = BulletControllerTest;

    // The body starts at y = 2 with the segment running down from its origin. With length 1 the
    // tip starts at y = 1, below the box's underside at 1.75, so the tip reaches the floor first.
    NxActor* BodyOnSegment(NxScene* scene, float x, float length, NxU32 capsuleFlags)
    {
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(0.25f, 0.25f, 0.25f);
        NxCapsuleShapeDesc segment;
        segment.radius = 1e-5f;
        segment.height = length;
        segment.flags = capsuleFlags;
        // From the body's origin down: the axis turned to point down, the centre half a length below.
        segment.localPose.M.fromQuat(NxQuat(1, 0, 0, -4.371139e-08f));
        segment.localPose.t = NxVec3(0, -length / 2, 0);
        NxBodyDesc body;
        // The body balances on a single point, so its rotation is locked; otherwise it could
        // topple.
        body.flags |= NX_BF_FROZEN_ROT_X | NX_BF_FROZEN_ROT_Y | NX_BF_FROZEN_ROT_Z;
        body.mass = 1;
        body.massSpaceInertia = NxVec3(1, 1, 1);
        NxActorDesc actor;
        actor.globalPose.t = NxVec3(x, 2, 0);
        actor.body = &body;
        actor.shapes.push_back(&box);
        actor.shapes.push_back(&segment);
        return scene->createActor(actor);
    }
}

TEST_F(BulletSweptSegmentTest, ABodyStandsOnItsSegmentAndTheSegmentStopsNoOtherBody)
{
    NxActor* standing = BodyOnSegment(scene, 0, 1, NX_SWEPT_SHAPE);
    ASSERT_NE(standing, nullptr);
    // 150 steps of 0.02 make 3 seconds. Falling one unit takes about 0.45, and the rest is time to
    // settle.
    for (int i = 0; i < 150; ++i)
    {
        scene->simulate(0.02f);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    // Held by the segment, the origin rests one length above the floor. Resting on its box it
    // would be at 0.25.
    EXPECT_NEAR(standing->getGlobalPosition().y, 1, 0.01f);
    EXPECT_NEAR(standing->getLinearVelocity().y, 0, 0.05f);

    // Another body's segment is not a solid either: a box dropped onto it passes.
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.1f, 0.1f, 0.1f);
    NxBodyDesc body;
    NxActorDesc falling;
    // Centred on the segment, which now spans y = 0 to 1. The box's top at 0.5 stays clear of the
    // standing body's underside at 0.75, so the segment is the one thing in its way.
    falling.globalPose.t = NxVec3(0, 0.4f, 0);
    falling.body = &body;
    falling.shapes.push_back(&box);
    NxActor* dropped = scene->createActor(falling);
    ASSERT_NE(dropped, nullptr);
    // Density zero with a total mass of 1 scales the mass properties from the shape to that mass.
    dropped->updateMassFromShapes(0, 1);
    // 0.4 seconds, while the fall of 0.3 to the floor takes about 0.25.
    for (int i = 0; i < 20; ++i)
    {
        scene->simulate(0.02f);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    EXPECT_NEAR(dropped->getGlobalPosition().y, 0.1f, 0.03f) << "it lands on the floor, through the segment";
}
