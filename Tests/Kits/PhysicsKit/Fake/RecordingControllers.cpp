/*
 * Plays the part of a character-controller library whose moves follow a script instead of
 * colliding with anything. The manager turns a capsule descriptor into a controller backed by a
 * kinematic actor in the recording scene, owns the controller, and releases the two together. A
 * move logs itself, settles position and flags, then replays the scripted hits to the descriptor's
 * callback. File-level variables remember the current manager, the last allocator and the creation
 * and release counts, so tests can reach what the engine made.
 */
#include "Tests/Kits/PhysicsKit/Fake/RecordingControllers.h"

#include <cstdio>

#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"

namespace NerraTest
{
    namespace
    {
        // Does not own the manager, which deletes itself in release().
        FakeControllerManager* gManager = nullptr;
        NxUserAllocator* gAllocator = nullptr;
        int gMade = 0;
        int gReleased = 0;

        std::string FormatExtended(const NxExtendedVec3& v)
        {
            // %g prints six significant digits, so a coordinate of 1234567 appears as 1.23457e+06
            // and nearby positions can look equal in the log.
            char text[96];
            std::snprintf(text, sizeof text, "(%g,%g,%g)", v.x, v.y, v.z);
            return text;
        }
    }

    std::string Describe(const NxCapsuleControllerDesc& d)
    {
        return "pos=" + FormatExtended(d.position) + " up=" + std::to_string(int(d.upDirection)) +
               " slopeLimit=" + FormatReal(d.slopeLimit) + " skinWidth=" + FormatReal(d.skinWidth) +
               " stepOffset=" + FormatReal(d.stepOffset) + " callback=" + (d.callback ? "set" : "none") +
               " interaction=" + std::to_string(d.interactionFlag) + " radius=" + FormatReal(d.radius) +
               " height=" + FormatReal(d.height) + " climbing=" + std::to_string(int(d.climbingMode));
    }

    FakeCapsuleController::FakeCapsuleController(FakeControllerManager& manager, FakeScene& scene, NxActor& actor,
        const NxCapsuleControllerDesc& d)
        : manager(manager), scene(scene), actor(&actor), desc(d), position(d.position)
    {
        userData = d.userData;
    }

    void FakeCapsuleController::move(const NxVec3& displacement, NxU32 activeGroups, NxF32 minDist, NxU32& flags,
        NxF32 sharpness, const void* groupsMask)
    {
        char groups[16];
        std::snprintf(groups, sizeof groups, "0x%X", activeGroups);
        scene.Record("controller.move " + FormatVec(displacement) + " groups=" + groups + " minDist=" +
                     FormatReal(minDist) + " sharpness=" + FormatReal(sharpness) +
                     (groupsMask ? " mask" : " nomask"));
        // A scripted end applies to later moves too, until hasScriptedEnd is cleared. The position
        // is settled before the callbacks run, so a handler that asks for it sees the end of the
        // move.
        position = hasScriptedEnd ? scriptedEnd
                                  : NxExtendedVec3(position.x + displacement.x, position.y + displacement.y,
                                        position.z + displacement.z);
        flags = 0;
        // One entry is used up per move, even without a callback. With 1 and 4 queued, three moves
        // give 1, 4 and 0.
        if (!scriptedFlags.empty())
        {
            flags = scriptedFlags.front();
            scriptedFlags.erase(scriptedFlags.begin());
        }
        // The hits are copied first: a handler may move this controller again or release it.
        const std::vector<ScriptedHit> hits = scriptedHits;
        const std::vector<NxController*> others = scriptedControllerHits;
        // Read ahead of the loops for the same reason as the copies: the loops then need no member
        // of this controller.
        NxUserControllerHitReport* report = desc.callback;
        if (report == nullptr)
            return;
        for (const ScriptedHit& hit : hits)
        {
            NxControllerShapeHit shapeHit;
            shapeHit.controller = this;
            shapeHit.shape = hit.shape;
            shapeHit.worldPos = hit.point;
            shapeHit.worldNormal = hit.normal;
            shapeHit.dir = hit.dir;
            shapeHit.length = hit.length;
            report->onShapeHit(shapeHit);
        }
        for (NxController* other : others)
        {
            NxControllersHit controllersHit;
            controllersHit.controller = this;
            controllersHit.other = other;
            report->onControllerHit(controllersHit);
        }
    }

    bool FakeCapsuleController::setPosition(const NxExtendedVec3& p)
    {
        scene.Record("controller.setPosition " + FormatExtended(p));
        position = p;
        return true;
    }

    void FakeCapsuleController::setStepOffset(NxF32 offset)
    {
        scene.Record("controller.setStepOffset " + FormatReal(offset));
        desc.stepOffset = offset;
    }

    void FakeCapsuleController::setCollision(bool enabled)
    {
        scene.Record(std::string("controller.setCollision ") + (enabled ? "1" : "0"));
        collision = enabled;
    }

    void FakeCapsuleController::reportSceneChanged() { scene.Record("controller.reportSceneChanged"); }

    bool FakeCapsuleController::setRadius(NxF32 radius)
    {
        scene.Record("controller.setRadius " + FormatReal(radius));
        desc.radius = radius;
        return true;
    }

    bool FakeCapsuleController::setHeight(NxF32 height)
    {
        scene.Record("controller.setHeight " + FormatReal(height));
        desc.height = height;
        return true;
    }

    // Leaves no entry in the call log, unlike setRadius and setHeight, so a test has to check
    // getClimbingMode.
    bool FakeCapsuleController::setClimbingMode(NxCapsuleClimbingMode mode)
    {
        desc.climbingMode = mode;
        return true;
    }

    // Purging logs to the controllers' scenes and releases their actors, so those scenes must
    // still exist when the manager goes.
    FakeControllerManager::~FakeControllerManager() { purgeControllers(); }

    NxController* FakeControllerManager::createController(NxScene* scene, const NxControllerDesc& d)
    {
        // A null scene, a scene of another type or a descriptor that is not a capsule's gives null
        // without a log entry; the refusals further down are logged.
        FakeScene* fakeScene = dynamic_cast<FakeScene*>(scene);
        const auto* capsule = dynamic_cast<const NxCapsuleControllerDesc*>(&d);
        if (fakeScene == nullptr || capsule == nullptr)
            return nullptr;
        const std::string text = "createController " + Describe(*capsule);
        if (refuseControllers || !capsule->isValid())
        {
            fakeScene->Record(text + " -> null");
            return nullptr;
        }
        fakeScene->Record(text);
        // actorDesc points to shape and body rather than holding them, so both must stay alive
        // until createActor returns.
        NxCapsuleShapeDesc shape;
        shape.radius = capsule->radius;
        shape.height = capsule->height;
        NxBodyDesc body;
        body.flags |= NX_BF_KINEMATIC;
        body.mass = 1;
        body.massSpaceInertia = NxVec3(1, 1, 1);
        NxActorDesc actorDesc;
        // The actor's pose is reduced to NxReal, while the controller keeps the extended position.
        // Later moves update the controller's position only, so the actor stays where it was
        // created.
        actorDesc.globalPose.t = NxVec3(NxReal(d.position.x), NxReal(d.position.y), NxReal(d.position.z));
        actorDesc.body = &body;
        actorDesc.shapes.push_back(&shape);
        NxActor* actor = fakeScene->createActor(actorDesc);
        if (actor == nullptr)
            return nullptr;
        controllers.push_back(std::make_unique<FakeCapsuleController>(*this, *fakeScene, *actor, *capsule));
        return controllers.back().get();
    }

    // A controller this manager does not own is ignored without a log entry.
    void FakeControllerManager::releaseController(NxController& controller)
    {
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            if (controllers[i].get() != &controller)
                continue;
            FakeScene& scene = controllers[i]->scene;
            scene.Record("releaseController");
            // The actor goes first, because its pointer is read from the controller that the erase
            // destroys. After the erase the caller's reference is dangling.
            if (controllers[i]->actor != nullptr)
                scene.releaseActor(*controllers[i]->actor);
            controllers.erase(controllers.begin() + long(i));
            return;
        }
    }

    void FakeControllerManager::purgeControllers()
    {
        // Releases the newest first. Each call removes the last entry, which is what ends the
        // loop.
        while (!controllers.empty())
            releaseController(*controllers.back());
    }

    void FakeControllerManager::release()
    {
        ++gReleased;
        // With two managers alive, releasing the older one leaves the newer one current.
        if (gManager == this)
            gManager = nullptr;
        delete this;
    }

    NxControllerManager* CreateFakeControllerManager(NxUserAllocator* allocator)
    {
        // A null allocator makes no manager, and neither the count nor the remembered allocator
        // changes.
        if (allocator == nullptr)
            return nullptr;
        ++gMade;
        gAllocator = allocator;
        gManager = new FakeControllerManager(*allocator);
        return gManager;
    }

    void ReleaseFakeControllerManager(NxControllerManager* manager)
    {
        if (manager != nullptr)
            manager->release();
    }

    FakeControllerManager* CurrentFakeControllerManager() { return gManager; }
    // Still answers after the manager was released, since release() does not clear it.
    NxUserAllocator* LastControllerAllocator() { return gAllocator; }
    int FakeControllerManagersMade() { return gMade; }
    int FakeControllerManagersReleased() { return gReleased; }
}
