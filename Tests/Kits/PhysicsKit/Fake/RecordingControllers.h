#pragma once
// The recording kit's character-controller library: controllers that record their calls through their scene,
// move by exactly the displacement (or to a scripted end), and report the scripted hits and flags.

#include <memory>
#include <string>
#include <vector>

#include "Kits/PhysicsKit/NxController.h"

namespace NerraTest
{
    class FakeScene;
    class FakeControllerManager;

    class FakeCapsuleController final : public NxCapsuleController
    {
    public:
        FakeCapsuleController(FakeControllerManager& manager, FakeScene& scene, NxActor& actor,
            const NxCapsuleControllerDesc& desc);
        ~FakeCapsuleController() override = default;

        void move(const NxVec3& displacement, NxU32 activeGroups, NxF32 minDist, NxU32& collisionFlags,
            NxF32 sharpness, const void* groupsMask) override;
        bool setPosition(const NxExtendedVec3& p) override;
        const NxExtendedVec3& getPosition() const override { return position; }
        const NxExtendedVec3& getFilteredPosition() const override { return position; }
        const NxExtendedVec3& getDebugPosition() const override { return position; }
        NxActor* getActor() const override { return actor; }
        void setStepOffset(NxF32 offset) override;
        NxF32 getStepOffset() const override { return desc.stepOffset; }
        void setCollision(bool enabled) override;
        bool getCollision() const override { return collision; }
        void setInteraction(NxCCTInteractionFlag flag) override { desc.interactionFlag = flag; }
        NxCCTInteractionFlag getInteraction() const override { return NxCCTInteractionFlag(desc.interactionFlag); }
        void reportSceneChanged() override;
        NxControllerType getType() const override { return NX_CONTROLLER_CAPSULE; }
        bool setRadius(NxF32 radius) override;
        NxF32 getRadius() const override { return desc.radius; }
        bool setHeight(NxF32 height) override;
        NxF32 getHeight() const override { return desc.height; }
        NxCapsuleClimbingMode getClimbingMode() const override { return desc.climbingMode; }
        bool setClimbingMode(NxCapsuleClimbingMode mode) override;

        struct ScriptedHit
        {
            NxShape* shape;
            NxExtendedVec3 point;
            NxVec3 normal;
            NxVec3 dir;
            NxF32 length;
        };

        FakeControllerManager& manager;
        FakeScene& scene;
        NxActor* actor;
        NxCapsuleControllerDesc desc;
        NxExtendedVec3 position;
        bool collision = true;
        // Scripted answers of the next moves: flags in order (0 when none are left), the hits every move
        // reports, and an end position instead of start plus displacement.
        std::vector<NxU32> scriptedFlags;
        std::vector<ScriptedHit> scriptedHits;
        std::vector<NxController*> scriptedControllerHits;
        bool hasScriptedEnd = false;
        NxExtendedVec3 scriptedEnd;
    };

    class FakeControllerManager final : public NxControllerManager
    {
    public:
        explicit FakeControllerManager(NxUserAllocator& allocator) : allocator(allocator) {}
        ~FakeControllerManager() override;
        NxController* createController(NxScene* scene, const NxControllerDesc& desc) override;
        void releaseController(NxController& controller) override;
        NxU32 getNbControllers() const override { return NxU32(controllers.size()); }
        NxController* getController(NxU32 index) override
        {
            return index < controllers.size() ? controllers[index].get() : nullptr;
        }
        void purgeControllers() override;
        void release() override;

        // The newest live controller; null when none lives.
        FakeCapsuleController* Last() const { return controllers.empty() ? nullptr : controllers.back().get(); }

        NxUserAllocator& allocator;
        std::vector<std::unique_ptr<FakeCapsuleController>> controllers;
        bool refuseControllers = false;
    };

    // The kit factory's entries of the recording kit.
    NxControllerManager* CreateFakeControllerManager(NxUserAllocator* allocator);
    void ReleaseFakeControllerManager(NxControllerManager* manager);
    // The manager the engine made from the recording kit; null when none lives.
    FakeControllerManager* CurrentFakeControllerManager();
    // The allocator the last manager was made with, and how many managers were made and released.
    NxUserAllocator* LastControllerAllocator();
    int FakeControllerManagersMade();
    int FakeControllerManagersReleased();
    std::string Describe(const NxCapsuleControllerDesc& desc);
}
