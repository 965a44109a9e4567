#pragma once
// The physics kit's character controllers: upright capsules moved by displacement through a scene. A
// controller owns a kinematic actor with one capsule shape (along the up axis) and moves by sweeping that
// capsule: it slides along what it meets, keeps its skin width away from it, climbs steps up to its step
// offset, refuses ground steeper than its slope limit, and reports every shape it touched to its hit
// report during the move. The manager's memory comes from the allocator it was made with.
//
// Collision flags of a move (NxControllerFlag): 1 touched something at its sides, 2 above, 4 below.
// A move has three passes: up (the upward part of the motion plus the step offset when it goes sideways),
// sideways, then down (the downward part plus whatever the up pass climbed). A step is taken back when the
// ground it lands on is steeper than the slope limit. Touches within the skin width count as contacts.
// Positions are the capsule's centre, in double precision.

#include "Kits/PhysicsKit/NxPhysics.h"

class NxController;
class NxCapsuleController;

struct NxExtendedVec3
{
    NxF64 x = 0, y = 0, z = 0;

    constexpr NxExtendedVec3() = default;
    constexpr NxExtendedVec3(NxF64 ax, NxF64 ay, NxF64 az) : x(ax), y(ay), z(az) {}
    bool operator==(const NxExtendedVec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

enum NxControllerType
{
    NX_CONTROLLER_BOX = 0,  // not provided: creating one answers null
    NX_CONTROLLER_CAPSULE = 1,
};

enum NxControllerFlag
{
    NXCC_COLLISION_SIDES = 1,
    NXCC_COLLISION_UP = 2,
    NXCC_COLLISION_DOWN = 4,
};

// Whether other controllers' moves see this controller: always, never, or when the shape groups collide
// (the moving controller's active groups hold this one's group).
enum NxCCTInteractionFlag
{
    NXIF_INTERACTION_INCLUDE = 0,
    NXIF_INTERACTION_EXCLUDE = 1,
    NXIF_INTERACTION_USE_FILTER = 2,
};

// A step lands on a face within the slope limit or on the edge of one; constrained climbing also refuses a
// step whose landing point lies higher than the step offset above the capsule's bottom before the move.
enum NxCapsuleClimbingMode
{
    CLIMB_EASY = 0,
    CLIMB_CONSTRAINED = 1,
};

// What a hit report asks of the controller; pushing is not provided (answers are ignored).
enum NxControllerAction
{
    NX_ACTION_NONE = 0,
    NX_ACTION_PUSH = 1,
};

struct NxControllerShapeHit
{
    NxController* controller = nullptr;
    NxShape* shape = nullptr;
    NxExtendedVec3 worldPos;  // the contact point
    NxVec3 worldNormal;       // from the shape towards the capsule
    NxU32 id = 0;
    NxVec3 dir;               // the direction of the pass that touched the shape (unit length)
    NxF32 length = 0;         // that pass's motion length
};

struct NxControllersHit
{
    NxController* controller = nullptr;
    NxController* other = nullptr;
};

// Called during NxController::move, once per touched shape or controller and move.
class NxUserControllerHitReport
{
public:
    virtual ~NxUserControllerHitReport() {}
    virtual NxControllerAction onShapeHit(const NxControllerShapeHit& hit) = 0;
    virtual NxControllerAction onControllerHit(const NxControllersHit& hit) = 0;
};

struct NxControllerDesc
{
    const NxControllerType type;
    NxExtendedVec3 position;
    NxHeightFieldAxis upDirection = NX_Y;  // only Y is supported
    NxF32 slopeLimit = 0.707f;  // the cosine of the steepest walkable slope; 0: any
    NxF32 skinWidth = 0.1f;
    NxF32 stepOffset = 0.5f;
    NxUserControllerHitReport* callback = nullptr;
    NxU32 interactionFlag = NXIF_INTERACTION_INCLUDE;
    void* userData = nullptr;

    virtual ~NxControllerDesc() {}
    virtual bool isValid() const;

protected:
    explicit NxControllerDesc(NxControllerType t) : type(t) {}
    NxControllerDesc(const NxControllerDesc&) = default;
};

struct NxCapsuleControllerDesc : NxControllerDesc
{
    NxF32 radius = 0;
    NxF32 height = 0;  // between the centres of the end spheres
    NxCapsuleClimbingMode climbingMode = CLIMB_EASY;

    NxCapsuleControllerDesc() : NxControllerDesc(NX_CONTROLLER_CAPSULE) {}
    bool isValid() const override;
};

class NxController
{
public:
    // Moves by the displacement. Only shapes whose group is in activeGroups (bit n: group n) and that are
    // not triggers stop it; a move shorter than minDist does nothing. sharpness in (0, 1] smooths the
    // filtered position's height (1: none). The groups mask is not used.
    virtual void move(const NxVec3& displacement, NxU32 activeGroups, NxF32 minDist, NxU32& collisionFlags,
        NxF32 sharpness = 1.0f, const void* groupsMask = nullptr) = 0;
    // Places the capsule without sweeping; false for a non-finite position.
    virtual bool setPosition(const NxExtendedVec3& position) = 0;
    virtual const NxExtendedVec3& getPosition() const = 0;
    // The position after the last move, its height smoothed by that move's sharpness.
    virtual const NxExtendedVec3& getFilteredPosition() const = 0;
    // The capsule's position as it stands (before a move that has not run yet).
    virtual const NxExtendedVec3& getDebugPosition() const = 0;
    virtual NxActor* getActor() const = 0;
    virtual void setStepOffset(NxF32 offset) = 0;
    virtual NxF32 getStepOffset() const = 0;
    // Off: moves go through everything and report nothing, and other moves pass through this one.
    virtual void setCollision(bool enabled) = 0;
    virtual bool getCollision() const = 0;
    virtual void setInteraction(NxCCTInteractionFlag flag) = 0;
    virtual NxCCTInteractionFlag getInteraction() const = 0;
    // The scene's shapes moved or changed outside of moves: nothing is cached across moves, so this only
    // counts the notices.
    virtual void reportSceneChanged() = 0;
    virtual NxControllerType getType() const = 0;

    void* userData = nullptr;

protected:
    virtual ~NxController() {}
};

class NxCapsuleController : public NxController
{
public:
    virtual bool setRadius(NxF32 radius) = 0;
    virtual NxF32 getRadius() const = 0;
    virtual bool setHeight(NxF32 height) = 0;
    virtual NxF32 getHeight() const = 0;
    virtual NxCapsuleClimbingMode getClimbingMode() const = 0;
    virtual bool setClimbingMode(NxCapsuleClimbingMode mode) = 0;
};

class NxControllerManager
{
public:
    // Null for an invalid descriptor or a scene of another kit; the controller's actor lives in the scene.
    virtual NxController* createController(NxScene* scene, const NxControllerDesc& desc) = 0;
    // Releases the controller and its actor.
    virtual void releaseController(NxController& controller) = 0;
    virtual NxU32 getNbControllers() const = 0;
    virtual NxController* getController(NxU32 index) = 0;
    virtual void purgeControllers() = 0;
    // Releases every controller left, then the manager.
    virtual void release() = 0;

protected:
    virtual ~NxControllerManager() {}
};

// The kit's controller library: one manager per allocator, which must outlive it.
NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator);
void NxReleaseControllerManager(NxControllerManager* manager);
