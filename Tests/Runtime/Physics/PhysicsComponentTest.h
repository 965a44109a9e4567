#pragma once
// The fixture of the 3D physics component tests: the game-object model and the physics module over the
// recording kit (parameter true) or Bullet (false), a physics manager, and the objects a test makes, deleted
// before the module is cleaned up.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"

namespace NerraTest
{
    using ScopedPhysicsManager = ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;

    // The game-object model, and the physics module on the recording kit when one is given (else on the
    // current kit). The model's first start, in whichever test comes first, starts the module on the kit
    // current then: a module left running on another kit is started again.
    inline void StartPhysicsOnKit(const RecordingPhysicsKit* kit)
    {
        EnsureGameObjectModel();
        NxPhysicsSDK* running = GetPhysicsSDK();
        if (running != nullptr && kit != nullptr && running != kit->sdk())
            CleanupPhysics();
        if (GetPhysicsSDK() == nullptr)
            InitializePhysics();
    }

    class PhysicsComponentTest : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            if (GetParam())
                kit = std::make_unique<RecordingPhysicsKit>();
            StartPhysicsOnKit(kit.get());
            manager = std::make_unique<ScopedPhysicsManager>();
            (*manager)->Reset();
            (*manager)->AwakeAfterLoad(0);
        }
        void TearDown() override
        {
            objects.DeleteAll();
            ReleaseBeforeCleanup();
            manager.reset();
            CleanupPhysics();
            kit.reset();
        }
        // What a fixture lets go of after its objects and before the manager and the module.
        virtual void ReleaseBeforeCleanup() {}

        bool Fake() const { return kit != nullptr; }
        template<class T>
        T* Add(Nerra::GameObject& gameObject)
        {
            return static_cast<T*>(ProduceAndAttachComponent(gameObject, T::kClassID, nullptr, nullptr, nullptr));
        }
        // The recording kit's calls from index `from` on that contain the text.
        size_t CountCalls(const std::string& text, size_t from) const
        {
            size_t count = 0;
            for (size_t i = from; i < kit->calls.size(); ++i)
                count += kit->calls[i].find(text) != std::string::npos;
            return count;
        }

        std::unique_ptr<RecordingPhysicsKit> kit;
        std::unique_ptr<ScopedPhysicsManager> manager;
        OwnedGameObjects objects;
    };
}
