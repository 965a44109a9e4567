#pragma once
// The kit's backend over Bullet (single precision): one btSoftRigidDynamicsWorld per scene, stepped on
// the caller's thread. Every actor is one btRigidBody (mass 0 for static actors) with a compound shape;
// its children are the actor's shapes posed in the centre-of-mass frame. Bullet's process-wide hooks
// (allocation, contact-added and child-pair callbacks, the deactivation time) are set before the first
// world and read only, so scenes can be stepped on different threads at once.
// Internal to Kits/PhysicsKit.

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "Kits/PhysicsKit/NxPhysics.h"

namespace nxbullet
{
    // Kit objects and containers allocate through Bullet's hooks, which lead to the user allocator.
    struct KitObject
    {
        static void* operator new(size_t size) { return btAlignedAlloc(size, 16); }
        static void operator delete(void* p) { btAlignedFree(p); }
    };

    template<class T>
    struct KitAllocator
    {
        typedef T value_type;
        KitAllocator() = default;
        template<class U>
        KitAllocator(const KitAllocator<U>&) {}
        T* allocate(size_t n) { return static_cast<T*>(btAlignedAlloc(int(n * sizeof(T)), 16)); }
        void deallocate(T* p, size_t) { btAlignedFree(p); }
        template<class U>
        bool operator==(const KitAllocator<U>&) const { return true; }
        template<class U>
        bool operator!=(const KitAllocator<U>&) const { return false; }
    };

    template<class T>
    using KitVector = std::vector<T, KitAllocator<T>>;

    // Reports through the live foundation's output stream.
    void Report(NxErrorCode code, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
#define NX_KIT_REPORT(code, ...) ::nxbullet::Report((code), __FILE__, __LINE__, __VA_ARGS__)

    class Scene;
    class Actor;
    class SDK;
    class JointCore;
    class ConvexMesh;
    class TriangleMesh;
    class HeightField;
    class TriangleGeometry;
    class Cloth;
    class ClothMesh;

    inline btVector3 ToBt(const NxVec3& v) { return btVector3(v.x, v.y, v.z); }
    inline NxVec3 ToNx(const btVector3& v) { return NxVec3(v.x(), v.y(), v.z()); }
    btMatrix3x3 ToBt(const NxMat33& m);
    NxMat33 ToNx(const btMatrix3x3& m);
    inline btTransform ToBt(const NxMat34& p) { return btTransform(ToBt(p.M), ToBt(p.t)); }
    NxMat34 ToNx(const btTransform& t);
    inline btQuaternion ToBt(const NxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

    inline bool IsAnisotropic(const NxMaterialDesc& m)
    {
        return (m.flags & NX_MF_ANISOTROPIC) && ToBt(m.dirOfAnisotropy).length2() > 0;
    }

    // The friction a contact combines for a material: an anisotropic one's larger friction, which the body's
    // anisotropic friction then scales along and across the direction.
    inline NxReal AnisotropicBase(const NxMaterialDesc& m)
    {
        return IsAnisotropic(m) ? btMax(m.dynamicFriction, m.dynamicFrictionV) : m.dynamicFriction;
    }
    inline NxQuat ToNx(const btQuaternion& q) { return NxQuat(q.x(), q.y(), q.z(), q.w()); }

    // A skeleton: its mesh in the shape's frame and the radius of the sphere Bullet sweeps for it.
    class CCDSkeleton final : public NxCCDSkeleton, public KitObject
    {
    public:
        explicit CCDSkeleton(const NxSimpleTriangleMesh& mesh);
        ~CCDSkeleton() override = default;
        NxU32 getNbVertices() const override { return NxU32(m_Vertices.size()); }
        const NxVec3* getVertices() const override { return m_Vertices.data(); }
        NxU32 getNbTriangles() const override { return NxU32(m_Triangles.size() / 3); }
        const NxU32* getTriangles() const override { return m_Triangles.data(); }
        NxU32 getReferenceCount() const override { return m_References; }

        // The smallest half extent of the mesh's bounds.
        NxReal SweptRadius() const { return m_SweptRadius; }
        void AddReference() { ++m_References; }
        void RemoveReference() { --m_References; }

    private:
        KitVector<NxVec3> m_Vertices;
        KitVector<NxU32> m_Triangles;
        NxReal m_SweptRadius = 0;
        NxU32 m_References = 0;
    };

    // What every shape kind shares; the shape's Bullet child is rebuilt when its dimensions change.
    struct ShapeCore
    {
        Actor* actor = nullptr;
        NxShape* shape = nullptr;  // the interface object this core belongs to
        NxShapeType type = NX_SHAPE_BOX;
        btTransform localPose = btTransform::getIdentity();
        NxU32 flags = NX_SF_DEFAULT;
        NxCollisionGroup group = 0;
        NxMaterialIndex material = 0;
        NxReal density = 1;
        NxReal mass = -1;
        NxReal skinWidth = -1;
        NxVec3 dims;  // box: half extents; sphere: radius in x; capsule: radius in x, height in y
        NxU32 capsuleFlags = 0;
        btCollisionShape* bulletShape = nullptr;
        int childIndex = -1;
        CCDSkeleton* skeleton = nullptr;
        // Convex, triangle-mesh and height-field shapes: what they were made from, referenced while they live.
        NxU32 meshFlags = 0;
        ConvexMesh* convex = nullptr;
        TriangleMesh* triangles = nullptr;
        HeightField* field = nullptr;
        NxReal heightScale = 1, rowScale = 1, columnScale = 1;
        NxMaterialIndex highBits = 0, holeMaterial = 0;
        TriangleGeometry* fieldGeometry = nullptr;  // the field's triangles under this shape's scales
        // Wheel shapes: radius in dims.x, suspension travel in dims.y, the rest here; the contact of the last step.
        NxSpringDesc suspension;
        NxTireFunctionDesc longitudinal, lateral;
        NxReal inverseWheelMass = 1, motorTorque = 0, brakeTorque = 0, steerAngle = 0, axleSpeed = 0;
        NxU32 wheelFlags = 0;
        bool wheelTouching = false;
        NxWheelContactData wheelContact;

        void SetSkeleton(CCDSkeleton* newSkeleton);
        // Copies the descriptor's values (of any kind) and takes references on what it names.
        void FillFrom(const NxShapeDesc& desc);
        // Lets go of the mesh or field and of the Bullet shape.
        void ReleaseGeometry();

        bool IsTrigger() const { return (flags & NX_TRIGGER_ENABLE) != 0; }
        // A solid segment that holds its actor up by a ray (NX_SWEPT_SHAPE) instead of by contacts.
        bool IsSweptSegment() const
        {
            return type == NX_SHAPE_CAPSULE && (capsuleFlags & NX_SWEPT_SHAPE) != 0 && !IsTrigger();
        }
        // A suspension ray with a tire (NX_SHAPE_WHEEL): never a solid, never hit by rays.
        bool IsWheel() const { return type == NX_SHAPE_WHEEL; }
        void MakeBulletShape();
        // Gives a box, sphere or capsule its dimensions in place, as a new Bullet shape of them would have
        // them; false for the other kinds, which are made again.
        bool FitBulletShape();
        // The exact faces of a convex, triangle-mesh or height-field shape; null for the primitives.
        const TriangleGeometry* Faces() const;
        NxReal Volume() const;
        btTransform WorldTransform() const;
    };

    class Material final : public NxMaterial, public KitObject
    {
    public:
        Material(Scene& scene, NxMaterialIndex index, const NxMaterialDesc& desc)
            : m_Scene(scene), m_Index(index), m_Desc(desc) {}
        NxMaterialIndex getMaterialIndex() override { return m_Index; }
        void loadFromDesc(const NxMaterialDesc& desc) override;
        void saveToDesc(NxMaterialDesc& desc) const override { desc = m_Desc; }
        NxScene& getScene() const override;
        void setDirOfAnisotropy(const NxVec3& direction) override { m_Desc.dirOfAnisotropy = direction; }
        NxVec3 getDirOfAnisotropy() const override { return m_Desc.dirOfAnisotropy; }
        void setFlags(NxU32 flags) override { m_Desc.flags = flags; }
        NxU32 getFlags() const override { return m_Desc.flags; }

        const NxMaterialDesc& Desc() const { return m_Desc; }
        ~Material() override = default;

    private:
        Scene& m_Scene;
        NxMaterialIndex m_Index;
        NxMaterialDesc m_Desc;
    };

    class Actor final : public NxActor, public KitObject
    {
    public:
        Actor(Scene& scene, const NxActorDesc& desc, NxU32 serial);
        ~Actor() override;

        NxScene& getScene() const override;
        void setGlobalPose(const NxMat34& pose) override;
        void setGlobalPosition(const NxVec3& position) override;
        void setGlobalOrientation(const NxMat33& orientation) override;
        void setGlobalOrientationQuat(const NxQuat& orientation) override;
        NxMat34 getGlobalPose() const override { return ToNx(ActorPose()); }
        NxVec3 getGlobalPosition() const override { return ToNx(ActorPose().getOrigin()); }
        NxMat33 getGlobalOrientation() const override { return ToNx(ActorPose().getBasis()); }
        NxQuat getGlobalOrientationQuat() const override { return ToNx(ActorPose().getRotation()); }
        void moveGlobalPose(const NxMat34& pose) override;
        void moveGlobalPosition(const NxVec3& position) override;
        void moveGlobalOrientation(const NxMat33& orientation) override;
        void moveGlobalOrientationQuat(const NxQuat& orientation) override;

        NxShape* createShape(const NxShapeDesc& desc) override;
        void releaseShape(NxShape& shape) override;
        NxU32 getNbShapes() const override { return NxU32(m_Shapes.size()); }
        NxShape* const* getShapes() const override { return m_ShapeList.data(); }

        void setGroup(NxActorGroup group) override { m_Group = group; }
        NxActorGroup getGroup() const override { return m_Group; }

        bool isDynamic() const override { return m_Dynamic; }
        void raiseBodyFlag(NxBodyFlag flag) override;
        void clearBodyFlag(NxBodyFlag flag) override;
        bool readBodyFlag(NxBodyFlag flag) const override { return m_Dynamic && (m_BodyFlags & flag) != 0; }

        void setMass(NxReal mass) override;
        NxReal getMass() const override { return m_Dynamic ? m_Mass : 0; }
        void setCMassOffsetLocalPosition(const NxVec3& position) override;
        NxVec3 getCMassLocalPosition() const override { return ToNx(m_CMassLocal.getOrigin()); }
        NxVec3 getCMassGlobalPosition() const override { return ToNx(m_Body->getWorldTransform().getOrigin()); }
        void setMassSpaceInertiaTensor(const NxVec3& inertia) override;
        NxVec3 getMassSpaceInertiaTensor() const override { return m_Dynamic ? ToNx(m_Inertia) : NxVec3(); }
        bool updateMassFromShapes(NxReal density, NxReal totalMass) override;

        void setLinearDamping(NxReal damping) override;
        NxReal getLinearDamping() const override { return m_LinearDamping; }
        void setAngularDamping(NxReal damping) override;
        NxReal getAngularDamping() const override { return m_AngularDamping; }
        void setLinearVelocity(const NxVec3& velocity) override;
        NxVec3 getLinearVelocity() const override;
        void setAngularVelocity(const NxVec3& velocity) override;
        NxVec3 getAngularVelocity() const override { return ToNx(m_Body->getAngularVelocity()); }
        void setMaxAngularVelocity(NxReal maximum) override;
        NxReal getMaxAngularVelocity() const override { return m_MaxAngularVelocity; }
        void setSolverIterationCount(NxU32 count) override;
        NxU32 getSolverIterationCount() const override { return m_SolverIterations; }

        void addForce(const NxVec3& force, NxForceMode mode, bool wakeup) override;
        void addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup) override;
        void addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup) override;
        void addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wakeup) override;

        bool isSleeping() const override;
        void wakeUp(NxReal wakeCounterValue) override;
        void putToSleep() override;
        void setSleepLinearVelocity(NxReal threshold) override { m_SleepLinear = threshold; }
        NxReal getSleepLinearVelocity() const override { return m_SleepLinear; }
        void setSleepAngularVelocity(NxReal threshold) override { m_SleepAngular = threshold; }
        NxReal getSleepAngularVelocity() const override { return m_SleepAngular; }
        bool saveBodyToDesc(NxBodyDesc& desc) const override;

        // Backend side.
        Scene& GetScene() const { return m_Scene; }
        btRigidBody* Body() const { return m_Body.get(); }
        btTransform ActorPose() const { return m_Body->getWorldTransform() * m_CMassLocal.inverse(); }
        ShapeCore* ShapeAtChild(int index) const;
        const KitVector<ShapeCore*>& Shapes() const { return m_Shapes; }
        bool IsKinematic() const { return m_Dynamic && (m_BodyFlags & NX_BF_KINEMATIC); }
        NxU32 Serial() const { return m_Serial; }
        // Rebuilds the compound after a shape change (and takes the body out of the world meanwhile).
        void RebuildCollision();
        // Brings the compound and the body's bounds up to a shape's new size or local pose in place.
        void RefitShape(const ShapeCore& core);
        // The same for every shape after the centre of mass moved.
        void RefitShapes();
        // Forgets the body's cached pairs so that filters are applied to them again.
        void RefilterPairs();
        // Wakes the actor (when it moves) and every moving actor whose bounds overlap it: what rested on it or
        // leaned on it must not stay asleep once it loses a shape or goes.
        void WakeTouching();
        void BeforeSubstep(NxReal dt, int substep, int substepCount);
        // Swept collision of a fast body whose shapes hold skeletons (Bullet sweeps only convex bodies):
        // the radius of its sweep, 0 when it has none; and the cut of a step's motion at the first hit.
        NxReal SweptRadius() const;
        void SweepFrom(const btVector3& start);
        void AfterSubstep();
        // Pushes the actor out of what its swept segments reach into.
        void ResolveSweptSegments();
        // The suspension and tire forces of the actor's wheel shapes over the coming step.
        void StepWheels(NxReal dt);
        void AfterSimulate();
        void ApplyGravity(const btVector3& gravity);
        // Before each simulate: sleep thresholds, swept collision and the body's anisotropic friction.
        void ApplySettings();
        void DestroyShape(ShapeCore* core);
        // Moves the actor there at once, its velocities kept.
        void SetActorPose(const btTransform& pose);

    private:
        void ApplyAnisotropy();
        bool RequireDynamic(const char* operation) const;
        void ApplyMassProperties();
        void ApplyBodyFlags(NxU32 old);
        void SetKinematicTarget(const btTransform& pose);
        void AddForceImpl(const btVector3& v, NxForceMode mode, bool wakeup, bool torque);
        void AddToWorld();
        void RemoveFromWorld();

        Scene& m_Scene;
        NxU32 m_Serial;
        bool m_Dynamic;
        bool m_InWorld = false;
        std::unique_ptr<btRigidBody> m_Body;
        std::unique_ptr<btCompoundShape> m_Compound;
        // The solid shapes a mass distribution is worked out from, and their masses: kept for the next one.
        std::unique_ptr<btCompoundShape> m_MassShapes;
        KitVector<btScalar> m_MassScratch;
        KitVector<ShapeCore*> m_Shapes;
        KitVector<NxShape*> m_ShapeList;
        btTransform m_CMassLocal = btTransform::getIdentity();
        NxActorGroup m_Group;
        NxReal m_Mass = 0;
        btVector3 m_Inertia{ 0, 0, 0 };
        NxU32 m_BodyFlags = 0;
        NxReal m_LinearDamping = 0, m_AngularDamping = 0;
        NxReal m_MaxAngularVelocity = -1;
        NxReal m_SleepLinear = -1, m_SleepAngular = -1, m_SleepEnergy = -1, m_SleepDamping = 0;
        NxReal m_CCDMotionThreshold = 0, m_ContactReportThreshold = NX_MAX_REAL;
        NxU32 m_SolverIterations = 4;
        btVector3 m_PendingForce{ 0, 0, 0 }, m_PendingTorque{ 0, 0, 0 };
        btVector3 m_PendingAcceleration{ 0, 0, 0 }, m_PendingAngularAcceleration{ 0, 0, 0 };
        btVector3 m_PendingSmoothImpulse{ 0, 0, 0 }, m_PendingSmoothAngularImpulse{ 0, 0, 0 };
        bool m_HasTarget = false;
        btTransform m_TargetPose, m_MoveStart;
    };

    // One tracked touching pair of actors (the lower serial first).
    struct TouchingPair
    {
        Actor* actors[2];
        NxU32 serials[2];
    };

    struct PendingContact : KitObject
    {
        NxContactPair pair;
        NxU32 events;
        KitVector<NxU32> stream;
    };

    struct TriggerOverlap
    {
        ShapeCore* trigger;
        ShapeCore* other;
    };

    struct PendingTrigger
    {
        ShapeCore* trigger;
        ShapeCore* other;
        NxShapeFlag status;
    };

    class Scene final : public NxScene, public KitObject
    {
    public:
        Scene(SDK& sdk, const NxSceneDesc& desc);
        ~Scene() override;

        NxPhysicsSDK& getPhysicsSDK() override;
        void setGravity(const NxVec3& gravity) override;
        void getGravity(NxVec3& gravity) const override { gravity = ToNx(m_Gravity); }
        void setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method) override;
        void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const override;
        void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags) override;
        NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const override;
        void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable) override;
        bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const override;
        NxMaterial* createMaterial(const NxMaterialDesc& desc) override;
        void releaseMaterial(NxMaterial& material) override;
        NxMaterial* getMaterialFromIndex(NxMaterialIndex index) override;
        NxU32 getNbMaterials() const override;
        NxActor* createActor(const NxActorDesc& desc) override;
        void releaseActor(NxActor& actor) override;
        NxU32 getNbActors() const override { return NxU32(m_Actors.size()); }
        NxActor** getActors() override { return m_ActorList.data(); }
        NxU32 getNbStaticShapes() const override;
        NxU32 getNbDynamicShapes() const override;
        NxU32 getNbJoints() const override { return NxU32(m_Joints.size()); }
        NxJoint* createJoint(const NxJointDesc& desc) override;
        void releaseJoint(NxJoint& joint) override;
        NxU32 getNbCloths() const override { return NxU32(m_Cloths.size()); }
        // Cloths (BulletCloth.cpp).
        NxCloth* createCloth(const NxClothDesc& desc) override;
        void releaseCloth(NxCloth& cloth) override;
        NxCloth** getCloths() override { return m_ClothList.data(); }
        void setUserTriggerReport(NxUserTriggerReport* report) override { m_TriggerReport = report; }
        NxUserTriggerReport* getUserTriggerReport() const override { return m_TriggerReport; }
        void setUserContactReport(NxUserContactReport* report) override { m_ContactReport = report; }
        NxUserContactReport* getUserContactReport() const override { return m_ContactReport; }
        void setUserNotify(NxUserNotify* notify) override { m_Notify = notify; }
        NxUserNotify* getUserNotify() const override { return m_Notify; }
        NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxRaycastHit& hit, NxU32 groups,
            NxReal maxDist, NxU32 hintFlags) const override;
        NxU32 raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapeType,
            NxU32 groups, NxReal maxDist, NxU32 hintFlags) const override;
        NxU32 overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType shapeType, NxU32 nbShapes,
            NxShape** shapes, NxU32 activeGroups) const override;
        void simulate(NxReal elapsedTime) override;
        void flushCaches() override {}
        void flushStream() override {}
        bool fetchResults(NxSimulationStatus status, bool block, NxU32* errorState) override;

        // Backend side.
        btSoftRigidDynamicsWorld& World() { return *m_World; }
        const btSoftRigidDynamicsWorld& World() const { return *m_World; }
        SDK& GetSDK() const { return m_SDK; }
        bool GroupsCollide(NxCollisionGroup a, NxCollisionGroup b) const
        {
            return (m_GroupCollision[a & 31] >> (b & 31)) & 1u;
        }
        const NxMaterialDesc& MaterialOrDefault(NxMaterialIndex index) const;
        btVector3 Gravity() const { return m_Gravity; }
        NxReal Parameter(NxParameter p) const;
        void ForgetShape(ShapeCore* core);
        void ForgetActor(Actor* actor);
        void RefilterAll();
        // The cloths before and after each substep, their receive buffers at a fetch, their pins on an actor
        // that goes, and all of them when the scene goes.
        void StepCloths(NxReal dt, bool after);
        void WriteClothResults();
        void DetachCloths(const Actor* actor);
        // The core of one of this scene's shapes; null for another scene's.
        ShapeCore* FindShapeCore(const NxShape* shape) const;
        void ReleaseCloths();

    private:
        void Step(NxReal dt, int substep, int substepCount);
        void CollisionOnlyPass();
        // The fixed timing: adds the elapsed time to the carried remainder and answers the whole steps due.
        NxU32 TakeFixedSteps(NxReal elapsedTime);
        void GatherContacts(NxReal dt);
        void GatherTriggers();
        void ApplySolverSettings();
        template<class Visit>
        void RayTest(const NxRay& ray, NxShapesType type, NxU32 groups, NxReal maxDist, Visit visit) const;

        SDK& m_SDK;
        std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> m_Configuration;
        std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
        std::unique_ptr<btDbvtBroadphase> m_Broadphase;
        std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
        std::unique_ptr<btSoftRigidDynamicsWorld> m_World;
        btVector3 m_Gravity;
        NxReal m_MaxTimestep;
        NxU32 m_MaxIter;
        NxTimeStepMethod m_Method;
        NxReal m_Remainder = 0;
        NxU32 m_Flags;
        NxU32 m_PairFlags[NX_NUM_ACTOR_GROUPS][NX_NUM_ACTOR_GROUPS] = {};
        NxU32 m_GroupCollision[NX_NUM_COLLISION_GROUPS];
        KitVector<Material*> m_Materials;  // by index; null where free
        KitVector<Actor*> m_Actors;
        KitVector<NxActor*> m_ActorList;
        NxU32 m_NextSerial = 1;
        NxUserTriggerReport* m_TriggerReport = nullptr;
        NxUserContactReport* m_ContactReport = nullptr;
        NxUserNotify* m_Notify = nullptr;
        KitVector<TouchingPair> m_Touching;
        KitVector<TriggerOverlap> m_Overlaps;
        KitVector<std::unique_ptr<PendingContact>> m_PendingContacts;
        KitVector<PendingTrigger> m_PendingTriggers;
        struct SweepStart
        {
            Actor* actor;
            btVector3 origin;
        };
        KitVector<SweepStart> m_SweepStarts;
        struct PendingBreak
        {
            JointCore* joint;
            NxReal value;
        };
        KitVector<JointCore*> m_Joints;
        KitVector<PendingBreak> m_PendingBreaks;
        void StepJoints(NxReal dt, bool after);
        void UnbindJoints(const Actor* actor);
        bool m_Simulated = false;
        KitVector<Cloth*> m_Cloths;
        KitVector<NxCloth*> m_ClothList;
    };

    class Foundation final : public NxFoundationSDK
    {
    public:
        Foundation(NxUserAllocator& allocator, NxUserOutputStream* stream) : m_Allocator(allocator), m_Stream(stream) {}
        void release() override;
        NxUserAllocator& getAllocator() override { return m_Allocator; }
        NxUserOutputStream* getErrorStream() override { return m_Stream; }
        SDK* sdk = nullptr;

    private:
        NxUserAllocator& m_Allocator;
        NxUserOutputStream* m_Stream;
    };

    class SDK final : public NxPhysicsSDK, public KitObject
    {
    public:
        explicit SDK(Foundation& foundation);
        void release() override;
        bool setParameter(NxParameter parameter, NxReal value) override;
        NxReal getParameter(NxParameter parameter) const override;
        NxScene* createScene(const NxSceneDesc& desc) override;
        void releaseScene(NxScene& scene) override;
        NxU32 getNbScenes() const override { return NxU32(m_Scenes.size()); }
        NxFoundationSDK& getFoundationSDK() const override { return m_Foundation; }
        NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh) override;
        void releaseCCDSkeleton(NxCCDSkeleton& skeleton) override;
        NxU32 getNbCCDSkeletons() const override { return NxU32(m_Skeletons.size()); }
        NxConvexMesh* createConvexMesh(const NxStream& stream) override;
        void releaseConvexMesh(NxConvexMesh& mesh) override;
        NxU32 getNbConvexMeshes() const override { return NxU32(m_ConvexMeshes.size()); }
        NxTriangleMesh* createTriangleMesh(const NxStream& stream) override;
        void releaseTriangleMesh(NxTriangleMesh& mesh) override;
        NxU32 getNbTriangleMeshes() const override { return NxU32(m_TriangleMeshes.size()); }
        NxHeightField* createHeightField(const NxHeightFieldDesc& desc) override;
        void releaseHeightField(NxHeightField& heightField) override;
        NxU32 getNbHeightFields() const override { return NxU32(m_HeightFields.size()); }
        // Cloth meshes (BulletCloth.cpp).
        NxClothMesh* createClothMesh(const NxStream& stream) override;
        void releaseClothMesh(NxClothMesh& mesh) override;
        NxU32 getNbClothMeshes() const override { return NxU32(m_ClothMeshes.size()); }
        bool OwnsClothMesh(const NxClothMesh* mesh) const;

    private:
        ~SDK() override = default;
        // Meshes and fields still held at release.
        void ReleaseMeshes();
        Foundation& m_Foundation;
        NxReal m_Parameters[NX_PARAMS_NUM_VALUES] = {};
        KitVector<Scene*> m_Scenes;
        KitVector<CCDSkeleton*> m_Skeletons;
        KitVector<ConvexMesh*> m_ConvexMeshes;
        KitVector<TriangleMesh*> m_TriangleMeshes;
        KitVector<HeightField*> m_HeightFields;
        KitVector<ClothMesh*> m_ClothMeshes;
        void ReleaseClothMeshes();
    };
}
