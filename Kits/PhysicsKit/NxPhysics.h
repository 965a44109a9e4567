#pragma once
// The 3D physics kit: SDK, scenes, actors, shapes, materials, reports and queries. Objects are made by
// their owner (SDK -> scene -> actor -> shape) from descriptors that start at the kit's defaults; a
// descriptor that fails its check is refused with a report to the output stream and a null answer.
// Every kit object carries a user-data pointer that the kit never reads.

#include <vector>

#include "Kits/PhysicsKit/NxFoundation.h"
#include "Kits/PhysicsKit/NxJoints.h"

class NxPhysicsSDK;
class NxScene;
class NxActor;
class NxShape;
class NxBoxShape;
class NxSphereShape;
class NxCapsuleShape;
class NxWheelShape;
class NxMaterial;
class NxCCDSkeleton;
class NxConvexShape;
class NxTriangleMeshShape;
class NxHeightFieldShape;
class NxConvexMesh;
class NxTriangleMesh;
class NxHeightField;
struct NxHeightFieldDesc;
class NxStream;

typedef NxU16 NxMaterialIndex;
typedef NxU16 NxCollisionGroup;  // 0..31
typedef NxU16 NxActorGroup;

inline constexpr int NX_NUM_COLLISION_GROUPS = 32;
inline constexpr int NX_NUM_ACTOR_GROUPS = 3;  // groups with pair flags; others behave as group 0

// Global parameters (NxPhysicsSDK::setParameter).
enum NxParameter
{
    NX_SKIN_WIDTH = 1,                        // contact slop of shapes whose skin width is -1
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,     // of bodies whose sleep velocity is -1
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
    NX_BOUNCE_THRESHOLD = 4,                  // negative: closing speeds below -value do not bounce
    NX_MAX_ANGULAR_VELOCITY = 7,              // of bodies whose cap is -1
    NX_CONTINUOUS_CD = 8,                     // non-zero: continuous collision of fast bodies
    NX_CCD_EPSILON = 73,                      // motion per step above which continuous collision runs
    NX_IMPROVED_SPRING_SOLVER = 98,           // non-zero: joint springs solved implicitly
    NX_PARAMS_NUM_VALUES = 100,
};

enum NxSceneFlags
{
    NX_SF_SIMULATE_SEPARATE_THREAD = 4,  // not supported: simulate always runs on the caller's thread
    NX_SF_DISABLE_SCENE_MUTEX = 64,
};

enum NxTimeStepMethod
{
    NX_TIMESTEP_FIXED = 0,     // steps of the maximum time step, at most the maximum iterations
    NX_TIMESTEP_VARIABLE = 1,  // one step of the elapsed time
};

enum NxSimulationStatus
{
    NX_RIGID_BODY_FINISHED = 1,
    NX_ALL_FINISHED = 1,
};

enum NxBodyFlag
{
    NX_BF_DISABLE_GRAVITY = 1,
    NX_BF_FROZEN_POS_X = 2,
    NX_BF_FROZEN_POS_Y = 4,
    NX_BF_FROZEN_POS_Z = 8,
    NX_BF_FROZEN_ROT_X = 16,
    NX_BF_FROZEN_ROT_Y = 32,
    NX_BF_FROZEN_ROT_Z = 64,
    NX_BF_FROZEN = 126,
    NX_BF_KINEMATIC = 128,
    NX_BF_VISUALIZATION = 0x100,
    NX_BF_ENERGY_SLEEP_TEST = 0x800,
};

enum NxShapeFlag
{
    NX_TRIGGER_ON_ENTER = 1,
    NX_TRIGGER_ON_LEAVE = 2,
    NX_TRIGGER_ON_STAY = 4,
    NX_TRIGGER_ENABLE = 7,
    NX_SF_VISUALIZATION = 8,
    NX_SF_DISABLE_RAYCASTING = 0x40,
    NX_SF_DYNAMIC_DYNAMIC_CCD = 0x2000,
    NX_SF_DEFAULT = 0x120008,  // visualisation and two bits the kit keeps for itself
};

enum NxShapeType
{
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6,
    NX_SHAPE_HEIGHTFIELD = 7,
};

enum NxShapesType
{
    NX_STATIC_SHAPES = 1,
    NX_DYNAMIC_SHAPES = 2,
    NX_ALL_SHAPES = 3,
};

enum NxMaterialFlag
{
    NX_MF_ANISOTROPIC = 1,
    NX_MF_DISABLE_FRICTION = 16,
};

enum NxCombineMode
{
    NX_CM_AVERAGE = 0,
    NX_CM_MIN = 1,
    NX_CM_MULTIPLY = 2,
    NX_CM_MAX = 3,
};

// Contact events, asked for by actor-group pair flags.
enum NxContactPairFlag
{
    NX_NOTIFY_ON_START_TOUCH = 2,
    NX_NOTIFY_ON_END_TOUCH = 4,
    NX_NOTIFY_ON_TOUCH = 8,
};

enum NxForceMode
{
    NX_FORCE = 0,                   // over the next step
    NX_IMPULSE = 1,                 // at once
    NX_VELOCITY_CHANGE = 2,         // at once, mass ignored
    NX_SMOOTH_IMPULSE = 3,          // spread over the next step
    NX_SMOOTH_VELOCITY_CHANGE = 4,  // spread over the next step, mass ignored
    NX_ACCELERATION = 5,            // over the next step, mass ignored
};

// Hint flags of ray casts: which result fields are wanted.
enum NxRaycastBit
{
    NX_RAYCAST_SHAPE = 1,
    NX_RAYCAST_IMPACT = 2,
    NX_RAYCAST_NORMAL = 4,
    NX_RAYCAST_FACE_INDEX = 8,
    NX_RAYCAST_DISTANCE = 16,
    NX_RAYCAST_UV = 32,
};

// Flags of a shape pair in a contact stream.
enum NxContactShapeFlag
{
    NX_CONTACT_SHAPE0_DELETED = 1,
    NX_CONTACT_SHAPE1_DELETED = 2,
};

// ---- Descriptors -------------------------------------------------------------------------------

struct NxPhysicsSDKDesc
{
    NxU32 hwPageSize = 65536;
    NxU32 hwPageMax = 256;
    NxU32 hwConvexMax = 2048;
    NxU32 cookerThreadMask = 0;
    NxU32 flags = 0;
    NxU32 gpuHeapSize = 32;
    NxU32 meshCacheSize = 0;
};

class NxUserTriggerReport;
class NxUserContactReport;
class NxUserNotify;

struct NxSceneDesc
{
    NxVec3 gravity;
    NxUserNotify* userNotify = nullptr;
    NxUserTriggerReport* userTriggerReport = nullptr;
    NxUserContactReport* userContactReport = nullptr;
    NxReal maxTimestep = 1.0f / 60.0f;
    NxU32 maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
    NxU32 flags = NX_SF_SIMULATE_SEPARATE_THREAD | NX_SF_DISABLE_SCENE_MUTEX;
    void* userData = nullptr;

    bool isValid() const;
};

struct NxMaterialDesc
{
    NxReal dynamicFriction = 0;
    NxReal staticFriction = 0;
    NxReal restitution = 0;
    NxReal dynamicFrictionV = 0;  // along the anisotropy direction
    NxReal staticFrictionV = 0;
    NxVec3 dirOfAnisotropy{ 1, 0, 0 };
    NxU32 flags = 0;
    NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
    NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;

    bool isValid() const;
};

struct NxShapeDesc
{
    const NxShapeType type;
    NxMat34 localPose;
    NxU32 shapeFlags = NX_SF_DEFAULT;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    NxCCDSkeleton* ccdSkeleton = nullptr;  // swept collision of a moving body's shape
    NxReal density = 1;
    NxReal mass = -1;
    NxReal skinWidth = -1;
    void* userData = nullptr;
    const char* name = nullptr;

    virtual ~NxShapeDesc() {}
    virtual bool isValid() const;

protected:
    explicit NxShapeDesc(NxShapeType t) : type(t) {}
    NxShapeDesc(const NxShapeDesc&) = default;
};

struct NxBoxShapeDesc : NxShapeDesc
{
    NxVec3 dimensions;  // half extents

    NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
    bool isValid() const override;
};

struct NxSphereShapeDesc : NxShapeDesc
{
    NxReal radius = 1;

    NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
    bool isValid() const override;
};

// Capsule flags: a swept shape is a segment along the capsule's axis that holds its actor up like a ray: it
// touches nothing as a solid; each step a ray from its local -y end to its +y end finds what the segment
// reaches into, and a dynamic actor is pushed out along that surface's normal and loses its speed into it.
enum NxCapsuleShapeFlag
{
    NX_SWEPT_SHAPE = 1,
};

// A capsule along its local y axis; height is the distance between the centres of its end spheres.
struct NxCapsuleShapeDesc : NxShapeDesc
{
    NxReal radius = 1;
    NxReal height = 1;
    NxU32 flags = 0;

    NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
    bool isValid() const override;
};

struct NxBodyDesc
{
    NxMat34 massLocalPose;         // the centre of mass and principal axes in the actor's frame
    NxVec3 massSpaceInertia;       // 0: computed from the shapes
    NxReal mass = 0;               // 0: computed from the shapes
    NxVec3 linearVelocity;
    NxVec3 angularVelocity;
    NxReal wakeUpCounter = NX_DEFAULT_WAKE_COUNTER;
    NxReal linearDamping = 0;
    NxReal angularDamping = 0.05f;
    NxReal maxAngularVelocity = -1;  // -1: the global value (parameter 7)
    NxReal CCDMotionThreshold = 0;
    NxU32 flags = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;
    NxReal sleepLinearVelocity = -1;   // -1: the global values (parameters 2, 3)
    NxReal sleepAngularVelocity = -1;
    NxU32 solverIterationCount = 4;
    NxReal sleepEnergyThreshold = -1;
    NxReal sleepDamping = 0;
    NxReal contactReportThreshold = NX_MAX_REAL;

    bool isValid() const;
};

struct NxActorDesc
{
    NxMat34 globalPose;
    const NxBodyDesc* body = nullptr;  // null: a static actor
    NxReal density = 0;
    NxU32 flags = 0;
    NxActorGroup group = 0;
    NxU16 dominanceGroup = 0;
    NxU32 contactReportFlags = 0;
    std::vector<const NxShapeDesc*> shapes;
    void* userData = nullptr;
    const char* name = nullptr;
    void* compartment = nullptr;

    bool isValid() const;
};

// A closed triangle mesh handed to the SDK: points of three floats, triangles of three 32-bit indices.
struct NxSimpleTriangleMesh
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;

    // Strides of at least 12 bytes, points and triangles present, indices below the vertex count.
    bool isValid() const;
};

// ---- Query results -----------------------------------------------------------------------------

struct NxRaycastHit
{
    NxShape* shape = nullptr;
    NxVec3 worldImpact;
    NxVec3 worldNormal;
    NxU32 faceID = 0;
    NxU32 internalFaceID = 0;
    NxReal distance = 0;
    NxReal u = 0;
    NxReal v = 0;
    NxMaterialIndex materialIndex = 0;
    NxU32 flags = 0;  // the NxRaycastBit fields filled
};

// ---- Reports -----------------------------------------------------------------------------------

class NxUserTriggerReport
{
public:
    virtual ~NxUserTriggerReport() {}
    // status: NX_TRIGGER_ON_ENTER, NX_TRIGGER_ON_LEAVE or NX_TRIGGER_ON_STAY.
    virtual void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxShapeFlag status) = 0;
};

// A touching actor pair. The stream lists its shape pairs, each with patches of points; read it with
// NxContactStreamIterator. An actor released since the last step is null with its deleted flag set.
struct NxContactPair
{
    NxActor* actors[2] = { nullptr, nullptr };
    const NxU32* stream = nullptr;
    NxVec3 sumNormalForce;
    NxVec3 sumFrictionForce;
    bool isDeletedActor[2] = { false, false };
};

class NxUserContactReport
{
public:
    virtual ~NxUserContactReport() {}
    virtual void onContactNotify(NxContactPair& pair, NxU32 events) = 0;
};

class NxUserNotify
{
public:
    virtual ~NxUserNotify() {}
    // true lets the kit release the joint.
    virtual bool onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint) = 0;
};

class NxUserRaycastReport
{
public:
    virtual ~NxUserRaycastReport() {}
    // true goes on to the next hit.
    virtual bool onHit(const NxRaycastHit& hit) = 0;
};

// Walks a contact stream: pairs of shapes, their patches (a normal each) and the patches' points.
class NxContactStreamIterator
{
public:
    explicit NxContactStreamIterator(const NxU32* stream);

    bool goNextPair();
    NxShape* getShape(int index) const;
    NxU16 getShapeFlags() const { return NxU16(m_PairFlags); }
    NxU32 getNumPairs() const { return m_NumPairs; }
    NxU32 getNumPatches() const { return m_NumPatches; }
    bool goNextPatch();
    const NxVec3& getPatchNormal() const { return m_PatchNormal; }
    NxU32 getNumPoints() const { return m_NumPoints; }
    bool goNextPoint();
    const NxVec3& getPoint() const { return m_Point; }
    NxReal getSeparation() const { return m_Separation; }

private:
    const NxU32* m_Cursor;
    NxU32 m_NumPairs = 0, m_PairsLeft = 0, m_NumPatches = 0, m_PatchesLeft = 0, m_NumPoints = 0, m_PointsLeft = 0;
    NxShape* m_Shapes[2] = { nullptr, nullptr };
    NxU32 m_PairFlags = 0;
    NxVec3 m_PatchNormal, m_Point;
    NxReal m_Separation = 0;
};

// Builds a contact stream in the layout NxContactStreamIterator reads, into any vector of NxU32.
template<class Words>
class NxContactStreamWriter
{
public:
    explicit NxContactStreamWriter(Words& words) : m_Words(words)
    {
        m_Words.clear();
        m_Words.push_back(0);
    }
    void beginPair(NxShape* shape0, NxShape* shape1, NxU32 flags)
    {
        ++m_Words[0];
        putPointer(shape0);
        putPointer(shape1);
        m_Words.push_back(flags);
        m_PairPatchCount = m_Words.size();
        m_Words.push_back(0);
        m_InPair = true;
        m_InPatch = false;
    }
    void beginPatch(const NxVec3& normal)
    {
        if (!m_InPair)
            return;
        ++m_Words[m_PairPatchCount];
        putVec(normal);
        m_PatchPointCount = m_Words.size();
        m_Words.push_back(0);
        m_InPatch = true;
    }
    void addPoint(const NxVec3& point, NxReal separation)
    {
        if (!m_InPatch)
            return;
        ++m_Words[m_PatchPointCount];
        putVec(point);
        putFloat(separation);
    }

private:
    void putFloat(NxReal value)
    {
        NxU32 w;
        static_assert(sizeof w == sizeof value);
        __builtin_memcpy(&w, &value, sizeof w);
        m_Words.push_back(w);
    }
    void putVec(const NxVec3& v)
    {
        putFloat(v.x);
        putFloat(v.y);
        putFloat(v.z);
    }
    void putPointer(const void* p)
    {
        uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
        m_Words.push_back(NxU32(bits));
        m_Words.push_back(NxU32(bits >> 32));
    }
    Words& m_Words;
    size_t m_PairPatchCount = 0, m_PatchPointCount = 0;
    bool m_InPair = false, m_InPatch = false;
};

// ---- Objects -----------------------------------------------------------------------------------

class NxMaterial
{
public:
    virtual NxMaterialIndex getMaterialIndex() = 0;
    virtual void loadFromDesc(const NxMaterialDesc& desc) = 0;
    virtual void saveToDesc(NxMaterialDesc& desc) const = 0;
    virtual NxScene& getScene() const = 0;
    virtual void setDirOfAnisotropy(const NxVec3& direction) = 0;
    virtual NxVec3 getDirOfAnisotropy() const = 0;
    virtual void setFlags(NxU32 flags) = 0;
    virtual NxU32 getFlags() const = 0;

    void* userData = nullptr;

protected:
    virtual ~NxMaterial() {}
};

class NxShape
{
public:
    virtual NxActor& getActor() const = 0;
    virtual NxShapeType getType() const = 0;
    virtual NxBoxShape* isBox() { return nullptr; }
    virtual NxSphereShape* isSphere() { return nullptr; }
    virtual NxCapsuleShape* isCapsule() { return nullptr; }
    virtual NxWheelShape* isWheel() { return nullptr; }
    virtual NxConvexShape* isConvexMesh() { return nullptr; }
    virtual NxTriangleMeshShape* isTriangleMesh() { return nullptr; }
    virtual NxHeightFieldShape* isHeightField() { return nullptr; }

    virtual void setFlag(NxShapeFlag flag, bool value) = 0;
    virtual bool getFlag(NxShapeFlag flag) const = 0;
    virtual void setGroup(NxCollisionGroup group) = 0;
    virtual NxCollisionGroup getGroup() const = 0;
    virtual void setMaterial(NxMaterialIndex index) = 0;
    virtual NxMaterialIndex getMaterial() const = 0;
    virtual void setSkinWidth(NxReal skinWidth) = 0;
    virtual NxReal getSkinWidth() const = 0;

    // The pose in the actor's frame, and in the world.
    virtual void setLocalPose(const NxMat34& pose) = 0;
    virtual NxMat34 getLocalPose() const = 0;
    virtual void setLocalPosition(const NxVec3& position) = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual NxVec3 getGlobalPosition() const = 0;
    // Moves the shape to the world pose by moving its actor (for an actor of one shape).
    virtual void setGlobalPose(const NxMat34& pose) = 0;

    // The swept-collision skeleton (null: none); the shape does not own it.
    virtual void setCCDSkeleton(NxCCDSkeleton* skeleton) = 0;
    virtual NxCCDSkeleton* getCCDSkeleton() const = 0;

    virtual void getWorldBounds(NxBounds3& bounds) const = 0;
    // This shape alone against the ray; true with a hit.
    virtual bool raycast(const NxRay& worldRay, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit,
        bool firstHit) const = 0;

    void* userData = nullptr;
    const char* name = nullptr;

protected:
    virtual ~NxShape() {}
};

class NxBoxShape : public NxShape
{
public:
    virtual void setDimensions(const NxVec3& halfExtents) = 0;
    virtual NxVec3 getDimensions() const = 0;
};

class NxSphereShape : public NxShape
{
public:
    virtual void setRadius(NxReal radius) = 0;
    virtual NxReal getRadius() const = 0;
};

class NxCapsuleShape : public NxShape
{
public:
    virtual void setRadius(NxReal radius) = 0;
    virtual NxReal getRadius() const = 0;
    virtual void setHeight(NxReal height) = 0;
    virtual NxReal getHeight() const = 0;
};

#include "Kits/PhysicsKit/NxMeshes.h"
#include "Kits/PhysicsKit/NxWheelShape.h"
#include "Kits/PhysicsKit/NxCloth.h"

class NxActor
{
public:
    virtual NxScene& getScene() const = 0;

    // The actor's frame (not the centre of mass).
    virtual void setGlobalPose(const NxMat34& pose) = 0;
    virtual void setGlobalPosition(const NxVec3& position) = 0;
    virtual void setGlobalOrientation(const NxMat33& orientation) = 0;
    virtual void setGlobalOrientationQuat(const NxQuat& orientation) = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual NxVec3 getGlobalPosition() const = 0;
    virtual NxMat33 getGlobalOrientation() const = 0;
    virtual NxQuat getGlobalOrientationQuat() const = 0;
    // Kinematic moves: the actor reaches the target at the end of the next step.
    virtual void moveGlobalPose(const NxMat34& pose) = 0;
    virtual void moveGlobalPosition(const NxVec3& position) = 0;
    virtual void moveGlobalOrientation(const NxMat33& orientation) = 0;
    virtual void moveGlobalOrientationQuat(const NxQuat& orientation) = 0;

    virtual NxShape* createShape(const NxShapeDesc& desc) = 0;
    virtual void releaseShape(NxShape& shape) = 0;
    virtual NxU32 getNbShapes() const = 0;
    virtual NxShape* const* getShapes() const = 0;

    virtual void setGroup(NxActorGroup group) = 0;
    virtual NxActorGroup getGroup() const = 0;

    virtual bool isDynamic() const = 0;
    virtual void raiseBodyFlag(NxBodyFlag flag) = 0;
    virtual void clearBodyFlag(NxBodyFlag flag) = 0;
    virtual bool readBodyFlag(NxBodyFlag flag) const = 0;

    virtual void setMass(NxReal mass) = 0;
    virtual NxReal getMass() const = 0;
    virtual void setCMassOffsetLocalPosition(const NxVec3& position) = 0;
    virtual NxVec3 getCMassLocalPosition() const = 0;
    virtual NxVec3 getCMassGlobalPosition() const = 0;
    virtual void setMassSpaceInertiaTensor(const NxVec3& inertia) = 0;
    virtual NxVec3 getMassSpaceInertiaTensor() const = 0;
    // From the shapes that are not triggers: density 0 with a total mass spreads it by volume.
    virtual bool updateMassFromShapes(NxReal density, NxReal totalMass) = 0;

    virtual void setLinearDamping(NxReal damping) = 0;
    virtual NxReal getLinearDamping() const = 0;
    virtual void setAngularDamping(NxReal damping) = 0;
    virtual NxReal getAngularDamping() const = 0;
    virtual void setLinearVelocity(const NxVec3& velocity) = 0;
    virtual NxVec3 getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const NxVec3& velocity) = 0;
    virtual NxVec3 getAngularVelocity() const = 0;
    virtual void setMaxAngularVelocity(NxReal maximum) = 0;
    virtual NxReal getMaxAngularVelocity() const = 0;
    virtual void setSolverIterationCount(NxU32 count) = 0;
    virtual NxU32 getSolverIterationCount() const = 0;

    virtual void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addLocalForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addLocalTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;

    virtual bool isSleeping() const = 0;
    virtual void wakeUp(NxReal wakeCounterValue = NX_DEFAULT_WAKE_COUNTER) = 0;
    virtual void putToSleep() = 0;
    virtual void setSleepLinearVelocity(NxReal threshold) = 0;
    virtual NxReal getSleepLinearVelocity() const = 0;
    virtual void setSleepAngularVelocity(NxReal threshold) = 0;
    virtual NxReal getSleepAngularVelocity() const = 0;

    // The body's current values; false for a static actor.
    virtual bool saveBodyToDesc(NxBodyDesc& desc) const = 0;

    void* userData = nullptr;
    const char* name = nullptr;

protected:
    virtual ~NxActor() {}
};

// The reduced copy of a shape that swept continuous collision tests against; made and released by the SDK,
// shared by the shapes that hold it.
class NxCCDSkeleton
{
public:
    virtual NxU32 getNbVertices() const = 0;
    virtual const NxVec3* getVertices() const = 0;
    virtual NxU32 getNbTriangles() const = 0;
    virtual const NxU32* getTriangles() const = 0;  // three indices per triangle
    // How many shapes hold it.
    virtual NxU32 getReferenceCount() const = 0;

    void* userData = nullptr;

protected:
    virtual ~NxCCDSkeleton() {}
};

class NxScene
{
public:
    virtual NxPhysicsSDK& getPhysicsSDK() = 0;

    virtual void setGravity(const NxVec3& gravity) = 0;
    virtual void getGravity(NxVec3& gravity) const = 0;
    virtual void setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method) = 0;
    virtual void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const = 0;

    // Actor groups 0..2: which contact events a touching pair reports (NxContactPairFlag bits).
    virtual void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags) = 0;
    virtual NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const = 0;
    // Shape groups 0..31: whether shapes of the two groups collide; (i, j) and (j, i) are one entry.
    virtual void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable) = 0;
    virtual bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const = 0;

    // Material 0 always exists; indices stay as long as their material lives.
    virtual NxMaterial* createMaterial(const NxMaterialDesc& desc) = 0;
    virtual void releaseMaterial(NxMaterial& material) = 0;
    virtual NxMaterial* getMaterialFromIndex(NxMaterialIndex index) = 0;
    virtual NxU32 getNbMaterials() const = 0;

    virtual NxActor* createActor(const NxActorDesc& desc) = 0;
    virtual void releaseActor(NxActor& actor) = 0;
    virtual NxU32 getNbActors() const = 0;
    virtual NxActor** getActors() = 0;
    virtual NxU32 getNbStaticShapes() const = 0;
    virtual NxU32 getNbDynamicShapes() const = 0;
    virtual NxU32 getNbJoints() const = 0;
    virtual NxU32 getNbCloths() const = 0;

    // A joint from a valid descriptor whose actors are this scene's; null, with a report, otherwise.
    virtual NxJoint* createJoint(const NxJointDesc& desc) = 0;
    virtual void releaseJoint(NxJoint& joint) = 0;

    virtual void setUserTriggerReport(NxUserTriggerReport* report) = 0;
    virtual NxUserTriggerReport* getUserTriggerReport() const = 0;
    virtual void setUserContactReport(NxUserContactReport* report) = 0;
    virtual NxUserContactReport* getUserContactReport() const = 0;
    virtual void setUserNotify(NxUserNotify* notify) = 0;
    virtual NxUserNotify* getUserNotify() const = 0;

    // groups: a mask of shape groups (bit n: group n is tested).
    virtual NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxRaycastHit& hit,
        NxU32 groups = 0xFFFFFFFF, NxReal maxDist = NX_MAX_REAL, NxU32 hintFlags = 0xFFFFFFFF) const = 0;
    virtual NxU32 raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapeType,
        NxU32 groups = 0xFFFFFFFF, NxReal maxDist = NX_MAX_REAL, NxU32 hintFlags = 0xFFFFFFFF) const = 0;
    // The shapes whose world bounds overlap the box, at most nbShapes of them; answers how many were written.
    virtual NxU32 overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType shapeType, NxU32 nbShapes,
        NxShape** shapes, NxU32 activeGroups = 0xFFFFFFFF) const = 0;

    // One step on the calling thread; the reports run in fetchResults.
    virtual void simulate(NxReal elapsedTime) = 0;
    virtual void flushCaches() = 0;
    virtual void flushStream() = 0;
    virtual bool fetchResults(NxSimulationStatus status, bool block = false, NxU32* errorState = nullptr) = 0;

    // Cloths over a cloth mesh of this scene's SDK; null, with a report, for an invalid descriptor.
    virtual NxCloth* createCloth(const NxClothDesc& desc) = 0;
    virtual void releaseCloth(NxCloth& cloth) = 0;
    virtual NxCloth** getCloths() = 0;

    void* userData = nullptr;

protected:
    virtual ~NxScene() {}
};

class NxPhysicsSDK
{
public:
    // Releases the SDK and every scene it still holds; the foundation object stays until released.
    virtual void release() = 0;
    virtual bool setParameter(NxParameter parameter, NxReal value) = 0;
    virtual NxReal getParameter(NxParameter parameter) const = 0;
    virtual NxScene* createScene(const NxSceneDesc& desc) = 0;
    virtual void releaseScene(NxScene& scene) = 0;
    virtual NxU32 getNbScenes() const = 0;
    virtual NxFoundationSDK& getFoundationSDK() const = 0;
    // A skeleton from a closed mesh; null for an invalid mesh. A skeleton a shape still holds is not released.
    virtual NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh) = 0;
    virtual void releaseCCDSkeleton(NxCCDSkeleton& skeleton) = 0;
    virtual NxU32 getNbCCDSkeletons() const = 0;
    // Meshes from cooked streams (null with an output-stream error when the stream is not a sound cooked
    // mesh of that kind) and height fields from samples; a mesh or field a shape still holds is not released.
    virtual NxConvexMesh* createConvexMesh(const NxStream& stream) = 0;
    virtual void releaseConvexMesh(NxConvexMesh& mesh) = 0;
    virtual NxU32 getNbConvexMeshes() const = 0;
    virtual NxTriangleMesh* createTriangleMesh(const NxStream& stream) = 0;
    virtual void releaseTriangleMesh(NxTriangleMesh& mesh) = 0;
    virtual NxU32 getNbTriangleMeshes() const = 0;
    virtual NxHeightField* createHeightField(const NxHeightFieldDesc& desc) = 0;
    virtual void releaseHeightField(NxHeightField& heightField) = 0;
    virtual NxU32 getNbHeightFields() const = 0;
    // Cloth meshes from cooked cloth streams; a mesh a cloth still uses is not released.
    virtual NxClothMesh* createClothMesh(const NxStream& stream) = 0;
    virtual void releaseClothMesh(NxClothMesh& mesh) = 0;
    virtual NxU32 getNbClothMeshes() const = 0;

protected:
    virtual ~NxPhysicsSDK() {}
};

enum NxSDKCreateError
{
    NXCE_NO_ERROR = 0,
    NXCE_WRONG_VERSION = 1,
    NXCE_IN_USE = 2,  // one SDK at a time
    NXCE_BAD_ARGUMENT = 3,
};

// The kit's entry points. The SDK is made for interface version NX_PHYSICS_SDK_VERSION only, with an
// allocator and an output stream that outlive it; null on failure (with the reason in errorCode).
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
    const NxPhysicsSDKDesc& desc, NxSDKCreateError* errorCode = nullptr);
// Starts the cooking library; false when it cannot start.
bool NxInitCooking(NxUserAllocator* allocator, NxUserOutputStream* outputStream);
void NxCloseCooking();
