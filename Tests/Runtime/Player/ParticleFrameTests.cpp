// Particle systems in the player's frames: one job per system on the engine's scheduler, the frame's end
// on the main thread, the ray-cast budget, sub-emitters fed from jobs, pruning and the legacy step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/ParticleSystem/LegacyParticleEmitters.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/ParticleFrameTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    using namespace ParticleFrame;

    // Counts its updates and notes whether the particle jobs were still pending when it ran.
    class CountingEmitter : public LegacyParticleEmitter
    {
    public:
        void UpdateParticleEmitter(float dt) override
        {
            ++updates;
            lastDelta = dt;
            // Read during the legacy walk, which a player frame makes between queuing the particle
            // jobs and waiting for them.
            sawJobsPending = ParticleSystem::JobsPending();
            if (leaveOnUpdate != nullptr)
                leaveOnUpdate->Unlink();
        }
        int updates = 0;
        float lastDelta = 0.0f;
        bool sawJobsPending = false;
        // Node to unlink from inside the update, or null for none. It is not owned and must still
        // exist when the update runs.
        LegacyEmitterNode* leaveOnUpdate = nullptr;
    };

    // Every array of a buffer as bytes, in a fixed order.
    void AppendBytes(const ParticleBuffer& buffer, std::vector<unsigned char>& out)
    {
        // The count is written ahead of the arrays, so that two buffers holding 3 and 5 particles
        // cannot pass for two holding 5 and 3.
        const size_t n = buffer.GetParticleCount();
        auto add = [&out](const void* data, size_t bytes) {
            const unsigned char* p = static_cast<const unsigned char*>(data);
            out.insert(out.end(), p, p + bytes);
        };
        add(&n, sizeof(n));
        add(buffer.position.data(), n * sizeof(Vector3f));
        add(buffer.velocity.data(), n * sizeof(Vector3f));
        add(buffer.animatedVelocity.data(), n * sizeof(Vector3f));
        add(buffer.rotation.data(), n * sizeof(float));
        add(buffer.size.data(), n * sizeof(float));
        add(buffer.color.data(), n * sizeof(ColorRGBA32));
        add(buffer.randomSeed.data(), n * sizeof(uint32_t));
        add(buffer.lifetime.data(), n * sizeof(float));
        add(buffer.startLifetime.data(), n * sizeof(float));
        // Only the accumulators in use are written.
        for (int k = 0; k < buffer.numEmitAccumulators; ++k)
            add(buffer.emitAccumulator[k].data(), n * sizeof(float));
    }
}

// Builds the same scene twice from the same seeds, first without a scheduler and then with four
// workers, and compares the final particle arrays byte for byte. A result that depended on the
// order in which jobs finish would show up as a difference.
TEST_F(ParticleFrameTest, FiftySystemsOnFourWorkersEndAsOnTheMainThreadAlone)
{
    auto run = [this](int workers) {
        UseScheduler(workers);
        Now() = 0.0;
        // The time manager restarts after the clock is back at zero, so the second run sees the
        // same times as the first.
        time->ResetTime();
        time->SetCaptureFramerate(50);
        std::vector<ParticleSystem*> systems;
        for (uint32_t i = 0; i < 50; ++i)
        {
            // Seeds 100 to 149 here and 500 upwards for the children never meet, and the third
            // coordinate cycles through 0, 1 and 2.
            ParticleSystem& system = NewSystem(100 + i, Vector3f(float(i), 0.0f, float(i % 3)));
            system.GetShapeModule().type = int32_t(i % 6);
            SetScalar(system.GetEmissionModule().rate, 20.0f + float(i));
            // Lifetimes run from 0.3 to 0.6 s, well inside the 1.2 s simulated, so particles die
            // during the run and the death children are fed.
            SetScalar(system.GetInitialModule().startLifetime, 0.3f + 0.05f * float(i % 7));
            system.GetMainSettings().moveWithTransform = (i % 2) == 0;
            systems.push_back(&system);
        }
        // Every fifth system feeds a death child with a burst, every seventh a birth child with a rate.
        for (uint32_t i = 0; i < 50; ++i)
        {
            // Sixteen parents pass: ten multiples of 5, and six multiples of 7 that are not also
            // multiples of 5. Systems 0 and 35 are both and get a death child, because the test
            // for 5 comes first below.
            if (i % 5 != 0 && i % 7 != 0)
                continue;
            ParticleSystem& child = NewSystem(500 + i);
            // The child is stopped, so that its particles come from its parent and not from
            // playing by itself.
            child.Stop();
            SetScalar(child.GetInitialModule().startLifetime, 0.2f);
            EmissionModule& emission = child.GetEmissionModule();
            SubModule& sub = systems[i]->GetSubModule();
            sub.SetEnabled(true);
            if (i % 5 == 0)
            {
                // With a zero rate and one burst of 3, a parent's death is worth three child
                // particles.
                SetScalar(emission.rate, 0.0f);
                emission.burstCount = 1;
                emission.burstCounts[0] = 3;
                sub.subEmitterDeath = &child;
            }
            else
            {
                SetScalar(emission.rate, 30.0f);
                sub.subEmitterBirth = &child;
            }
            // Children go behind the 50 parents, so indices below 50 still mean parents in the
            // loops that follow.
            systems.push_back(&child);
        }
        for (size_t i = 0; i < 50; ++i)
            systems[i]->Play();
        Frames(60);
        // Buffers are joined in creation order, which is the same in both runs.
        std::vector<unsigned char> bytes;
        for (ParticleSystem* system : systems)
            AppendBytes(system->GetParticles(), bytes);
        const size_t total = bytes.size();
        // The scene is destroyed within the run, so the next one starts empty. Clearing the list
        // then keeps TearDown from destroying the objects again.
        for (Nerra::GameObject* gameObject : objects)
            DestroyObjectChecked(gameObject);
        objects.clear();
        return std::make_pair(bytes, total);
    };
    // With no scheduler the jobs run where they are added, which makes this the reference result.
    const auto alone = run(0);
    const auto threaded = run(4);
    // Sizes are compared first, so a differing particle count is reported as two numbers and not
    // just as unequal bytes.
    ASSERT_EQ(alone.second, threaded.second);
    EXPECT_TRUE(alone.first == threaded.first);
    // Something was simulated: far more than the counts' words.
    EXPECT_GT(alone.second, size_t(100000));
}

// Mixes playing and stopped systems in different list orders, since a stopped system that still
// holds particles remains listed among those that are simulated. Both kinds must come out the same
// with and without workers, and the stopped ones must keep their particles in place with correct
// bounds.
TEST_F(ParticleFrameTest, StoppedAndPlayingSystemsInAnyOrderEndAsOnTheMainThreadAlone)
{
    // Each case: the list's systems in order, 'p' playing, 's' stopped holding particles set while stopped,
    // 'c' playing and 'x' stopped with world collision.
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].particleRaycastBudget = 256;
    const char* const cases[] = { "ssss", "pppp", "spsp", "pssp", "sppppps", "s", "p", "xpp", "cxsp", "xxc" };
    for (const char* order : cases)
    {
        SCOPED_TRACE(order);
        auto run = [&](int workers) {
            UseScheduler(workers);
            Now() = 0.0;
            time->ResetTime();
            time->SetCaptureFramerate(50);
            std::vector<ParticleSystem*> systems;
            for (uint32_t i = 0; order[i] != 0; ++i)
            {
                ParticleSystem& system = NewSystem(40 + i, Vector3f(float(i), 0.0f, 0.0f));
                SetScalar(system.GetEmissionModule().rate, 30.0f);
                // Type 1 is the collision that draws on ray casts, and quality 0 casts every
                // frame, so these systems also take part in sharing out the budget.
                if (order[i] == 'c' || order[i] == 'x')
                {
                    CollisionModule& collision = system.GetCollisionModule();
                    collision.SetEnabled(true);
                    collision.type = 1;
                    collision.quality = 0;
                }
                // The systems that will be stopped play for three frames first, so they are
                // stopped from a live state and not from a fresh one.
                system.Play();
                systems.push_back(&system);
            }
            Frames(3);
            for (uint32_t i = 0; order[i] != 0; ++i)
            {
                if (order[i] != 's' && order[i] != 'x')
                    continue;
                // Stopping comes before the particles are set. Their 9 s lifetime far outlasts the
                // four frames of 0.02 s that follow, so both must still be there at the end.
                systems[i]->Stop();
                const float x = 10.0f + float(i);
                const ParticleSystemParticle records[2] = { Record(Vector3f(x, 1, 0), 9.0f),
                    Record(Vector3f(x, -2, 3), 9.0f) };
                systems[i]->SetParticles(records, 2);
                // Not playing, but listed because it holds particles.
                EXPECT_TRUE(Listed(*systems[i]));
            }
            Frames(4);
            std::vector<unsigned char> bytes;
            for (uint32_t i = 0; order[i] != 0; ++i)
            {
                const ParticleSystem& system = *systems[i];
                AppendBytes(system.GetParticles(), bytes);
                if (order[i] == 's' || order[i] == 'x')
                {
                    // Still, and measured from what it holds (each particle's size around it).
                    const float x = 10.0f + float(i);
                    EXPECT_EQ(system.GetParticleCount(), 2u);
                    EXPECT_EQ(system.GetParticles().position[0], Vector3f(x, 1, 0));
                    // The particles sit at (x, 1, 0) and (x, -2, 3) with size 1 taken to each
                    // side: the lowest y is -2 - 1 = -3 and the highest z is 3 + 1 = 4.
                    EXPECT_EQ(system.GetState().boundsMin, Vector3f(x - 1, -3, -1));
                    EXPECT_EQ(system.GetState().boundsMax, Vector3f(x + 1, 2, 4));
                }
                else
                    EXPECT_GT(system.GetParticleCount(), 0u);
            }
            for (Nerra::GameObject* gameObject : objects)
                DestroyObjectChecked(gameObject);
            objects.clear();
            return bytes;
        };
        const std::vector<unsigned char> alone = run(0);
        const std::vector<unsigned char> threaded = run(4);
        EXPECT_TRUE(alone == threaded);
    }
}

// Drives the two halves of the particle update by hand to look at the state between them. Deaths
// found inside the parent's job are only recorded there; the child receives its bursts on the
// thread that waits for the jobs.
TEST_F(ParticleFrameTest, ADeathChildFedFromAJobGetsItsBurstsWhenTheJobsAreWaitedFor)
{
    UseScheduler(4);
    ParticleSystem& parent = NewSystem(1);
    ParticleSystem& child = NewSystem(2);
    child.Stop();
    // Without a shape, the child's particles start exactly where the parent's died, so positions
    // can be compared for equality.
    child.GetShapeModule().SetEnabled(false);
    SetScalar(child.GetEmissionModule().rate, 0.0f);
    child.GetEmissionModule().burstCount = 1;
    child.GetEmissionModule().burstCounts[0] = 5;
    // The parent emits nothing itself, leaving just the four records below.
    parent.GetEmissionModule().SetEnabled(false);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath = &child;
    // Three lifetimes are shorter than the 0.02 s step and end in it; the fourth particle
    // survives.
    const ParticleSystemParticle records[4] = { Record(Vector3f(1, 0, 0), 0.01f), Record(Vector3f(2, 0, 0), 0.01f),
        Record(Vector3f(3, 0, 0), 0.015f), Record(Vector3f(4, 0, 0), 9.0f) };
    parent.SetParticles(records, 4);
    // Setting particles is enough to list the parent; Play is never called on it.
    ASSERT_TRUE(Listed(parent));

    // The clock has not moved here: the delta comes from the capture rate of 50.
    time->Update();
    ParticleSystem::BeginUpdateAll();
    EXPECT_TRUE(ParticleSystem::JobsPending());
    // What a script call between the halves does first.
    ParticleSystem::SyncJobs();
    EXPECT_FALSE(ParticleSystem::JobsPending());
    EXPECT_EQ(parent.GetParticleCount(), 1u);
    // Three deaths with a burst of 5 give 15.
    ASSERT_EQ(child.GetParticleCount(), 15u);
    EXPECT_TRUE(Listed(child));
    // Integer division groups the particles by death: indices 0 to 4 lie at x = 1, 5 to 9 at x = 2
    // and 10 to 14 at x = 3.
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(child.GetParticles().position[i], Vector3f(float(1 + i / 5), 0, 0)) << i;
    // The second wait finds nothing pending and ends nothing twice.
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(child.GetParticleCount(), 15u);
    // The queued emissions were consumed by the first wait, so none can be replayed.
    EXPECT_EQ(parent.GetState().pendingSubEmissions, nullptr);

    // Through the whole frame the child ages with the parent's frame.
    parent.SetParticles(records, 2);
    Frames(1);
    // Two more deaths add 10 to the 15 that are still alive.
    EXPECT_EQ(child.GetParticleCount(), 25u);
}

// A frame with almost no time must neither simulate nor walk the legacy emitters, yet must still
// drop systems that are done. One stopped system is empty and leaves; the other holds a particle
// and stays unchanged.
TEST_F(ParticleFrameTest, ATinyDeltaQueuesNothingButStillPrunes)
{
    ParticleSystem& finished = NewSystem(1);
    finished.Play();
    ParticleSystem& running = NewSystem(2);
    running.Play();
    const ParticleSystemParticle one = Record(Vector3f(0, 0, 0), 5.0f);
    running.SetParticles(&one, 1);
    Frames(1);
    ASSERT_TRUE(Listed(finished));
    finished.Stop();
    running.Stop();
    const size_t before = running.GetParticleCount();
    const float lifetime = running.GetParticles().lifetime[0];

    // A rate of 20000 makes the delta 1 / 20000 = 0.00005 s, although Frames still moves the clock
    // by 0.02 s.
    time->SetCaptureFramerate(20000);
    CountingEmitter emitter;
    // Declared after the emitter, so the node is destroyed first and has unlinked itself before
    // the emitter it points to goes.
    LegacyEmitterNode node;
    node.emitter = &emitter;
    GetLegacyEmitterList().PushBack(node);
    Frames(1);
    EXPECT_NEAR(time->GetDeltaTime(), 0.00005f, 1e-7f);
    EXPECT_FALSE(ParticleSystem::JobsPending());
    EXPECT_EQ(emitter.updates, 0);
    EXPECT_FALSE(Listed(finished));
    EXPECT_FALSE(finished.IsPlaying());
    ASSERT_TRUE(Listed(running));
    // Count and lifetime are compared exactly, since even a tiny simulation step would have
    // shortened the lifetime.
    EXPECT_EQ(running.GetParticleCount(), before);
    EXPECT_EQ(running.GetParticles().lifetime[0], lifetime);

    // A real delta walks the legacy list once, before the particle frame ends.
    time->SetCaptureFramerate(50);
    Frames(1);
    EXPECT_EQ(emitter.updates, 1);
    EXPECT_NEAR(emitter.lastDelta, 0.02f, 1e-6f);
    // Without a scheduler the jobs have already run when they are added, so there is nothing to be
    // pending.
    EXPECT_TRUE(emitter.sawJobsPending || GetJobScheduler() == nullptr);
}

// Covers both ways out of the list for an inactive object: at deactivation, and at the next frame
// if it is listed all the same.
TEST_F(ParticleFrameTest, AnInactiveSystemLeavesTheListWithoutSimulating)
{
    ParticleSystem& system = NewSystem(1);
    SetScalar(system.GetEmissionModule().rate, 100.0f);
    system.Play();
    Frames(2);
    ASSERT_TRUE(Listed(system));
    const size_t count = system.GetParticleCount();
    ASSERT_GT(count, 0u);

    // Deactivating leaves at once; a listed system whose object went inactive leaves at the next frame.
    system.GetGameObject().Deactivate(Nerra::kNormalDeactivate);
    EXPECT_FALSE(Listed(system));
    // Deactivation has just removed the system, so it is put back by hand to reach the second
    // case.
    system.AddToUpdateList();
    // A second, active system shows that the frame did its work and dropped only the inactive one.
    ParticleSystem& other = NewSystem(2);
    other.Play();
    const float time0 = system.GetState().time;
    Frames(1);
    EXPECT_FALSE(Listed(system));
    // An unchanged system time shows that no step ran before the removal.
    EXPECT_EQ(system.GetState().time, time0);
    EXPECT_TRUE(Listed(other));
}

// Checks how one frame's ray casts are shared between systems, reading each budget after the jobs
// are queued and before they are waited for.
TEST_F(ParticleFrameTest, CollidingSystemsShareTheQualityLevelsRaycastBudget)
{
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].particleRaycastBudget = 256;
    auto colliding = [this](uint32_t seed, int particles, int collisionQuality) -> ParticleSystem& {
        ParticleSystem& system = NewSystem(seed);
        // Emission is off and the particles are emitted directly, so the number of rays each
        // system could want is known.
        system.GetEmissionModule().SetEnabled(false);
        system.Emit(particles);
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = 1;
        collision.quality = collisionQuality;
        return system;
    };
    ParticleSystem& big = colliding(1, 300, 1);
    ParticleSystem& small = colliding(2, 50, 1);
    ParticleSystem& everyFrame = colliding(3, 70, 0);
    ParticleSystem& planes = colliding(4, 20, 1);
    // Type 0 collides without ray casts and should take no share.
    planes.GetCollisionModule().type = 0;
    time->Update();
    ParticleSystem::BeginUpdateAll();
    // The small system needs only 50 of the 256, and the rest, 256 - 50 = 206, goes to the big
    // one, which could use 300.
    EXPECT_EQ(big.GetJobRaycastBudget(), 206);
    EXPECT_EQ(small.GetJobRaycastBudget(), 50);
    // Quality 0 gets a ray for each of its 70 particles outside the shared budget; otherwise the
    // big system would have been left with less than 206.
    EXPECT_EQ(everyFrame.GetJobRaycastBudget(), 70);
    EXPECT_EQ(planes.GetJobRaycastBudget(), 0);
    ParticleSystem::EndUpdateAll();
    for (Nerra::GameObject* gameObject : objects)
        DestroyObjectChecked(gameObject);
    // The earlier systems are gone before the next part, so the low-quality system has no rival
    // for the budget.
    objects.clear();

    // Quality 2 casts in one frame out of five, also alone.
    ParticleSystem& low = colliding(5, 40, 2);
    std::vector<int> castingFrames;
    for (int frame = 1; frame <= 20; ++frame)
    {
        // The halves are called directly instead of through Frames, because the budget has to be
        // read between them.
        Now() += 0.02;
        time->Update();
        ParticleSystem::BeginUpdateAll();
        if (low.GetJobRaycastBudget() > 0)
        {
            // Its 40 particles fit in the 256, so a casting frame covers them in full.
            EXPECT_EQ(low.GetJobRaycastBudget(), 40);
            castingFrames.push_back(frame);
        }
        ParticleSystem::EndUpdateAll();
    }
    EXPECT_EQ(castingFrames, (std::vector<int>{ 5, 10, 15, 20 }));
}

// Runs the legacy walk by itself, without a player frame, while an emitter unlinks its own node in
// the middle of it.
TEST_F(ParticleFrameTest, TheLegacyListVisitsEveryEmitterAndLetsOneLeaveDuringItsUpdate)
{
    EXPECT_TRUE(GetLegacyEmitterList().IsEmpty());
    // The emitters live outside the inner scope, so they outlast the nodes that point to them.
    CountingEmitter emitters[3];
    {
        LegacyEmitterNode nodes[3];
        for (int i = 0; i < 3; ++i)
        {
            nodes[i].emitter = &emitters[i];
            GetLegacyEmitterList().PushBack(nodes[i]);
        }
        // The first takes itself out; the walk had read its successor already.
        emitters[0].leaveOnUpdate = &nodes[0];
        Now() += 0.02;
        time->Update();
        UpdateLegacyParticleEmitters();
        // The second walk no longer meets the first emitter, which leaves counts of 1, 2 and 2.
        UpdateLegacyParticleEmitters();
        EXPECT_EQ(emitters[0].updates, 1);
        EXPECT_EQ(emitters[1].updates, 2);
        EXPECT_EQ(emitters[2].updates, 2);
    }
    // Nodes unlink themselves when they go.
    EXPECT_TRUE(GetLegacyEmitterList().IsEmpty());
}

namespace
{
    // Adds a temporary base folder for level files, and cleans up objects that come from a load
    // and not from NewSystem.
    class ParticleLevelLoadTest : public ParticleFrameTest
    {
    protected:
        void SetUp() override
        {
            ParticleFrameTest::SetUp();
            SetBaseFolder(m_Folder.Path());
        }
        void TearDown() override
        {
            // Loaded objects are missing from the fixture's own list, so they are looked up by
            // name until none is left.
            while (Nerra::GameObject* object = PlayerTest::FindGameObject("Sparks"))
                DestroyObjectChecked(object);
            ResetLevelState(-1);
            ClearBaseFolder();
            // The base part runs last, so the loaded systems are destroyed while the time manager
            // and quality settings still exist.
            ParticleFrameTest::TearDown();
        }
        NerraTest::TemporaryFolder m_Folder;
    };
}

// Writes a level holding one particle system, loads it in single mode and checks that the load
// itself advances particles by exactly one frame; PlayerLoop is never called here.
TEST_F(ParticleLevelLoadTest, ASingleLoadRunsOneParticleFrameForTheLoadedSystems)
{
    {
        // The builder lives in its own scope and is gone before the level is loaded.
        SampleData::FileBuilder level(GetPersistentManager(), "sparks");
        Nerra::GameObject* gameObject = level.MakeGameObject("Sparks", nullptr);
        ParticleSystem* system = static_cast<ParticleSystem*>(level.Make(ClassID::ParticleSystem));
        system->GetMainSettings().randomSeed = 9;
        // Only the emission rate matters for the expected count, so the shape is switched off.
        system->GetShapeModule().SetEnabled(false);
        SetScalar(system->GetEmissionModule().rate, 1000.0f);
        gameObject->AttachComponentSilently(*system);
        std::string error;
        ASSERT_TRUE(level.Write(m_Folder.Join("sparks"), error)) << error;
    }
    CountingEmitter emitter;
    LegacyEmitterNode node;
    node.emitter = &emitter;
    GetLegacyEmitterList().PushBack(node);
    // Time is advanced before the load, which gives its particle frame a delta of 0.02 s.
    Now() += 0.02;
    time->Update();
    {
        NerraTest::LogCapture log;
        ASSERT_TRUE(LoadLevelFilesNow("sparks", "", 1, kLevelLoadSingle));
    }
    // The legacy emitter serves as a frame counter: a second particle frame during the load would
    // make this 2.
    EXPECT_EQ(emitter.updates, 1);
    Nerra::GameObject* sparks = PlayerTest::FindGameObject("Sparks");
    ASSERT_NE(sparks, nullptr);
    ParticleSystem* system = static_cast<ParticleSystem*>(sparks->GetComponentExact(ClassID::ParticleSystem));
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->IsPlaying());
    // One frame of 0.02 s at 1000 a second, finished: no job left pending.
    EXPECT_EQ(system->GetParticleCount(), 20u);
    EXPECT_FALSE(ParticleSystem::JobsPending());
}

// Stored data of a billion particles a second under a cap of 2^31 - 1, over ten player frames on the worker
// jobs, with particle arrays held to 4 MB: no exception leaves a job, the system emits what fits and logs it
// once.
TEST_F(ParticleFrameTest, ARateTheStoreCannotHoldRunsTenFramesOnTheJobsAndLogsOnce)
{
    UseScheduler(2);
    ParticleSystem& system = NewSystem(11);
    // At 0.02 s a frame this asks for 20 million particles at a time, whose positions alone would
    // take about 240 MB at 12 bytes each.
    SetScalar(system.GetEmissionModule().rate, 1e9f);
    // Five seconds outlast the 0.2 s simulated, so no particle dies and frees room in the store.
    SetScalar(system.GetInitialModule().startLifetime, 5.0f);
    system.GetInitialModule().maxNumParticles = 2147483647;
    system.Play();
    const size_t budget = size_t(4) << 20;
    AllocatorTest::RecordingAllocator limited(GetMemoryManager().GetAllocator(kMemDynamicArray), budget);
    size_t messages = 0;
    size_t count = 0;
    {
        // The limit applies only inside this scope, after the system has been set up. The limited
        // allocator is declared outside, so it outlives the route to it.
        AllocatorTest::LabelRoute route({ kMemDynamicArray }, &limited);
        NerraTest::LogCapture log;
        EXPECT_NO_THROW(Frames(10));
        // Read while the route still stands, before memory is plentiful again.
        count = system.GetParticleCount();
        for (const NerraTest::LogCapture::Message& message : log.Messages())
            messages += message.text.find("cannot hold more particles") != std::string::npos ? 1 : 0;
    }
    // Ten frames run into the limit, but the message must not come again with each of them.
    EXPECT_EQ(1u, messages);
    // 4 MB would hold 349525 positions of 12 bytes. A quarter of that, 87381, is the least
    // accepted, because the other particle arrays need room too.
    EXPECT_GT(count, budget / sizeof(Vector3f) / 4);
    EXPECT_LT(count * sizeof(Vector3f), budget);
}
