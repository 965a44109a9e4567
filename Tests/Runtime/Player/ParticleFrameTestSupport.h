/*
 * Runs particle systems through the real player loop on a clock moved by hand, so that a run can
 * be repeated exactly. SetUp puts a fresh time manager and a quality settings object in the
 * manager context; TearDown destroys the recorded objects first, while both are still there, then
 * restores the scheduler and the earlier settings. A test picks its workers with UseScheduler
 * before stepping, makes systems through NewSystem so that they are cleaned up for it, and
 * advances with Frames.
 */
#pragma once
// Particle systems in player-loop frames: a time manager on a fake clock at 50 frames a second, quality
// settings of the test's own, the engine's job scheduler swapped at will, and systems on recorded game
// objects that go with the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"

namespace ParticleFrame
{
    // The static sits in an inline function, so test files that include this header share one
    // clock. It outlives a test, which is why SetUp zeroes it.
    inline double& Now()
    {
        static double now = 0.0;
        return now;
    }
    inline double FakeNow() { return Now(); }

    // The polynomials are rebuilt after the write so that they match the new scalar.
    inline void SetScalar(MinMaxCurve& curve, float value)
    {
        curve.scalar = value;
        curve.BuildPolynomials();
    }

    // Fields not set here stay zero, velocity included. Equal lifetime and startLifetime make the
    // particle newly born.
    inline ParticleSystemParticle Record(const Vector3f& position, float lifetime)
    {
        ParticleSystemParticle p = {};
        p.position = position;
        p.size = 1.0f;
        p.lifetime = lifetime;
        p.startLifetime = lifetime;
        return p;
    }

    class ParticleFrameTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            hadScheduler = GetJobScheduler() != nullptr;
            Now() = 0.0;
            TimeManager::SetRealTimeFunction(&FakeNow);
            time = PlayerTest::ReplaceTimeManager();
            time->SetCaptureFramerate(50);
            savedQuality = GetQualitySettings();
            // The id is kept beside the pointer because a level load may free the object; TearDown
            // can then test for life without touching it.
            savedQualityID = savedQuality != nullptr ? savedQuality->GetInstanceID() : 0;
            quality = static_cast<QualitySettings*>(
                Object::Produce(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
            quality->Reset();
            qualityID = quality->GetInstanceID();
            SetManagerInContext(ManagerContext::kQualitySettings, quality);
        }
        void TearDown() override
        {
            for (Nerra::GameObject* gameObject : objects)
                DestroyObjectChecked(gameObject);
            objects.clear();
            UseScheduler(hadScheduler ? -1 : 0);
            // A level load may have unloaded managers it found unused: only live ones go back or go.
            const bool savedAlive = savedQuality != nullptr && Object::FindLoadedObject(savedQualityID) == savedQuality;
            SetManagerInContext(ManagerContext::kQualitySettings, savedAlive ? savedQuality : nullptr);
            if (Object::FindLoadedObject(qualityID) == quality)
                DeleteObject(quality);
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            // Deleted only after the context has let go of it.
            DeleteObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
        }

        // workers < 0: the processor count's; 0: no scheduler, every job runs where it is added.
        static void UseScheduler(int workers)
        {
            // The old scheduler goes first even when a new one follows, so a test may call this
            // repeatedly.
            DestroyJobScheduler();
            if (workers != 0)
                CreateJobScheduler(workers);
        }

        ParticleSystem& NewSystem(uint32_t seed, const Vector3f& position = Vector3f(0, 0, 0))
        {
            Nerra::GameObject* gameObject = PlayerTest::NewRecordedGameObject("particles");
            objects.push_back(gameObject);
            gameObject->GetTransformPtr()->SetPosition(position);
            return ParticleTest::AddSystem(*gameObject, seed);
        }

        void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                // 0.02 s is one frame at the capture rate of 50, so clock and delta agree.
                Now() += 0.02;
                PlayerLoop();
            }
        }

        // A negative index means the system is not in the update list.
        static bool Listed(const ParticleSystem& system) { return system.GetUpdateListIndex() >= 0; }

        TimeManager* time = nullptr;
        QualitySettings* quality = nullptr;
        QualitySettings* savedQuality = nullptr;
        int savedQualityID = 0;
        int qualityID = 0;
        std::vector<Nerra::GameObject*> objects;
        bool hadScheduler = false;
    };
}
