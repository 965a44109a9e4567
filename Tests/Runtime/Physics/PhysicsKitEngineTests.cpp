// The engine's side of the physics kit: its allocator, its error stream and the kit factory.
#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Physics/ErrorStream.h"
#include "Runtime/Physics/NovodexAllocator.h"
#include "Runtime/Physics/PhysicsKitFactory.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

namespace
{
    // Counts what reaches the physics label, on top of the allocator that serves it.
    class CountingAllocator : public AllocatorTest::RecordingAllocator
    {
    public:
        explicit CountingAllocator(BaseAllocator* target) : RecordingAllocator(target, ~size_t(0)) {}
        // A failed allocation counts as an attempt but not as live memory, so live goes up only
        // for memory that will be freed later.
        void* Allocate(size_t size, int align) override
        {
            void* p = RecordingAllocator::Allocate(size, align);
            if (p)
                ++live;
            ++allocations;
            return p;
        }
        void Deallocate(void* ptr) override
        {
            // Freeing null hands back nothing, so it must not lower the count. Otherwise it could
            // hide a block that was never freed.
            if (ptr)
                --live;
            RecordingAllocator::Deallocate(ptr);
        }
        std::atomic<long> allocations{ 0 };
        std::atomic<long> live{ 0 };
    };

    // Asks whichever factory is current, so the same helper yields the engine's own kit or a
    // recording one. The allocator and the stream are passed by address and have to outlive the
    // SDK.
    NxPhysicsSDK* CreateKit(NovodexAllocator& allocator, ErrorStream& stream)
    {
        return GetPhysicsKitFactory().createSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream, NxPhysicsSDKDesc(), nullptr);
    }

    void ReleaseKit(NxPhysicsSDK* sdk)
    {
        // The foundation is fetched first because it can't be asked for once the SDK is released.
        // It is released last.
        NxFoundationSDK& foundation = sdk->getFoundationSDK();
        sdk->release();
        foundation.release();
    }
}

TEST(PhysicsKitEngine, EveryKitAllocationReachesThePhysicsLabelSixteenAlignedAndComesBack)
{
    CountingAllocator counter(GetMemoryManager().GetAllocator(kMemPhysics));
    // The route is declared after the counter and so ends before it. It has to cover the whole
    // life of the kit, or a block could be allocated through one allocator and freed through
    // another.
    AllocatorTest::LabelRoute route({ kMemPhysics }, &counter);
    NovodexAllocator allocator;
    ErrorStream stream;
    NxPhysicsSDK* sdk = CreateKit(allocator, stream);
    ASSERT_NE(sdk, nullptr);
    NxSceneDesc sceneDesc;
    sceneDesc.gravity = NxVec3(0, -9.81f, 0);
    NxScene* scene = sdk->createScene(sceneDesc);
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    NxBodyDesc body;
    NxActorDesc actor;
    actor.body = &body;
    actor.shapes.push_back(&box);
    ASSERT_NE(scene->createActor(actor), nullptr);
    NxActorDesc floor;
    NxBoxShapeDesc ground;
    ground.dimensions = NxVec3(5, 0.5f, 5);
    // The box's underside is at -0.5 and the floor's top at -1.2 + 0.5 = -0.7. The fall of 0.2
    // takes about 11 of the 30 steps, so the memory used for contacts is counted too.
    floor.globalPose.t = NxVec3(0, -1.2f, 0);
    floor.shapes.push_back(&ground);
    ASSERT_NE(scene->createActor(floor), nullptr);
    for (int i = 0; i < 30; ++i)
    {
        scene->simulate(0.02f);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    // Proves that the kit's memory passes through the counter at all. Without it the zero after
    // the release could also come from a route that never took effect.
    EXPECT_GT(counter.live.load(), 0);
    ReleaseKit(sdk);
    EXPECT_GT(counter.allocations.load(), 10);
    EXPECT_EQ(counter.live.load(), 0) << "kit memory left after the foundation's release";
    for (int align : counter.Alignments())
        ASSERT_EQ(align, 16);
}

TEST(PhysicsKitEngine, AKitErrorReachesTheLogWithTheKitsFileAndLine)
{
    NovodexAllocator allocator;
    ErrorStream stream;
    NxPhysicsSDK* sdk = CreateKit(allocator, stream);
    ASSERT_NE(sdk, nullptr);
    NxScene* scene = sdk->createScene(NxSceneDesc());
    {
        // The capture opens after the kit is made and closes before it is released, so the single
        // expected error can only come from the negative step.
        NerraTest::LogCapture log;
        scene->simulate(-0.5f);
        ASSERT_EQ(log.Count(LogType_Error), 1u);
        EXPECT_TRUE(log.HasError("simulate: the elapsed time must not be negative."));
        const std::string console = log.ConsoleText();
        EXPECT_NE(console.find("Filename: "), std::string::npos) << console;
        EXPECT_NE(console.find("BulletScene.cpp Line: "), std::string::npos) << console;
    }
    ReleaseKit(sdk);
}

TEST(PhysicsKitEngine, TheErrorStreamDropsDebugWarningsAndKeepsTheOtherKinds)
{
    ErrorStream stream;
    NerraTest::LogCapture log;
    // A debug warning is dropped before the log. The three reports that follow come out as an
    // error, an assert and a plain message, which makes the final count 3.
    stream.reportError(NXE_DB_WARNING, "debug warning", "kit.cpp", 12);
    EXPECT_EQ(log.Count(), 0u);
    stream.reportError(NXE_INVALID_PARAMETER, "bad parameter", "kit.cpp", 34);
    EXPECT_TRUE(log.HasError("bad parameter"));
    EXPECT_NE(log.ConsoleText().find("Filename: kit.cpp Line: 34"), std::string::npos) << log.ConsoleText();
    // The answer tells the kit to carry on after a failed assertion, so a broken invariant is
    // logged and does not stop the program.
    EXPECT_EQ(stream.reportAssertViolation("broken invariant", "kit.cpp", 56), NX_AR_CONTINUE);
    EXPECT_TRUE(log.Has(LogType_Assert, "broken invariant"));
    stream.print("hello from the kit");
    EXPECT_TRUE(log.Has(LogType_Log, "hello from the kit"));
    EXPECT_EQ(log.Count(), 3u);
}

TEST(PhysicsKitEngine, ARecordingKitTakesTheFactoryForItsLifetime)
{
    NovodexAllocator allocator;
    ErrorStream stream;
    {
        NerraTest::RecordingPhysicsKit kit;
        NxPhysicsSDK* sdk = CreateKit(allocator, stream);
        ASSERT_EQ(sdk, kit.sdk());
        ASSERT_EQ(kit.calls.size(), 1u);
        // rfind from position 0 is a prefix test, so the rest of the descriptor in the recorded
        // call may change without failing here.
        EXPECT_EQ(kit.calls[0].rfind("NxCreatePhysicsSDK version=0x2080300 allocator=set stream=set", 0), 0u)
            << kit.calls[0];
        EXPECT_TRUE(GetPhysicsKitFactory().initCooking(&allocator, &stream));
        kit.failInitCooking = true;
        EXPECT_FALSE(GetPhysicsKitFactory().initCooking(&allocator, &stream));
        // The refused start is recorded as well, so the count is 2.
        EXPECT_EQ(kit.Count("NxInitCooking"), 2u);
    }
    // The kit's own again.
    NxPhysicsSDK* sdk = CreateKit(allocator, stream);
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->getParameter(NX_MAX_ANGULAR_VELOCITY), 7);
    ReleaseKit(sdk);
}
