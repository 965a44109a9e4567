/*
 * Keeps a whole physics world in plain memory: the kit owns one foundation and one SDK, the SDK
 * owns scenes, meshes, height fields and skeletons, a scene owns its materials, actors, joints and
 * cloths, and an actor owns its shapes. Links back up this chain are plain references or pointers,
 * so an owner has to outlive what it made. Most getters answer straight from stored fields, which
 * the setters and creators are there to change. Tests steer the answers through public switches on
 * the kit and the scene, then read the call texts and the cook records.
 */
#pragma once
// A physics kit that records every call with its descriptor values, in order, and answers what the
// test scripts. While it lives it is the engine's kit (through the kit factory); the previous entry
// points come back when it goes. Objects it makes keep their values so that read-backs answer them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Tests/Kits/PhysicsKit/Fake/FakeJoints.h"
#include "Runtime/Physics/PhysicsKitFactory.h"

namespace NerraTest
{
    class RecordingPhysicsKit;
    class FakeScene;
    // Stays incomplete in this header, like FakeClothMesh, although FakeScene and FakeSDK hold
    // unique_ptrs to them. Code that destroys or erases such entries needs the full type.
    class FakeCloth;
    class FakeClothMesh;

    // The copied descriptor is the material's whole state: the getters and saveToDesc all read
    // desc, so a change made to desc shows in every read-back. The index is kept apart because it
    // names the slot in FakeScene::materials and is no part of the descriptor.
    class FakeMaterial final : public NxMaterial
    {
    public:
        FakeMaterial(FakeScene& scene, NxMaterialIndex index, const NxMaterialDesc& desc)
            : scene(scene), index(index), desc(desc) {}
        ~FakeMaterial() override = default;
        NxMaterialIndex getMaterialIndex() override { return index; }
        void loadFromDesc(const NxMaterialDesc& d) override;
        void saveToDesc(NxMaterialDesc& d) const override { d = desc; }
        // Not inline, because FakeScene is still incomplete here and its conversion to NxScene&
        // needs the class definition. FakeActor::getScene and FakeShapeOf::getActor are split off
        // for the same reason.
        NxScene& getScene() const override;
        void setDirOfAnisotropy(const NxVec3& direction) override;
        NxVec3 getDirOfAnisotropy() const override { return desc.dirOfAnisotropy; }
        void setFlags(NxU32 flags) override;
        NxU32 getFlags() const override { return desc.flags; }

        FakeScene& scene;
        NxMaterialIndex index;
        NxMaterialDesc desc;
    };

    class FakeActor;

    // What every fake shape holds; FakeShape<Interface> is the kit object of one kind.
    struct FakeShapeState
    {
        FakeShapeState(FakeActor& actor, const NxShapeDesc& desc);
        // Has to be virtual: actors own shapes as unique_ptr<FakeShapeState>, and the mesh shapes
        // lower their mesh's reference count in their destructors. Without it that count would not
        // be brought down.
        virtual ~FakeShapeState();
        // FakeShapeState is not itself an NxShape, so this gives the kit side of the same object.
        // The two base parts can lie at different addresses, so go through this call and do not
        // reinterpret the pointer.
        virtual NxShape* Interface() = 0;

        FakeActor& actor;
        NxShapeType type;
        NxMat34 localPose;
        NxU32 flags;
        NxCollisionGroup group;
        NxMaterialIndex material;
        NxReal skinWidth;
        NxVec3 dims;  // box: half extents; sphere: radius in x; capsule: radius in x, height in y; wheel: radius, travel
        // Not owned. Skeletons made by FakeSDK live in its skeletons list.
        NxCCDSkeleton* skeleton;
        // Convex, triangle-mesh and height-field shapes (RecordingPhysicsMeshes.cpp).
        void* mesh = nullptr;  // the FakeConvexMesh, FakeTriangleMesh or FakeHeightField
        // The FakeMeshShape constructors copy these from the descriptor and saveToDesc hands them
        // back. Convex and triangle shapes take the mesh and meshFlags alone, so their scales stay
        // 1.
        NxU32 meshFlags = 0;
        NxReal heightScale = 1, rowScale = 1, columnScale = 1;
        NxMaterialIndex highBits = 0, holeMaterial = 0;
    };

    // Joins one kit interface to the shared state, so a single body of code serves each shape
    // kind. The dimension, radius and height members carry no override mark because an interface
    // may lack them: where Kind declares a matching virtual they override it, elsewhere they are
    // simply extra members.
    template<class Kind>
    class FakeShapeOf : public Kind, public FakeShapeState
    {
    public:
        FakeShapeOf(FakeActor& actor, const NxShapeDesc& desc);
        ~FakeShapeOf() override = default;
        NxShape* Interface() override { return this; }
        NxActor& getActor() const override;
        NxShapeType getType() const override { return type; }
        void setFlag(NxShapeFlag flag, bool value) override;
        // Compares with the flag itself, not with zero, so a value of several bits counts as set
        // only when all of them are. With flags 0x1, asking for 0x3 compares 0x1 with 0x3 and
        // gives false.
        bool getFlag(NxShapeFlag flag) const override { return (flags & flag) == NxU32(flag); }
        void setGroup(NxCollisionGroup g) override;
        NxCollisionGroup getGroup() const override { return group; }
        void setMaterial(NxMaterialIndex index) override;
        NxMaterialIndex getMaterial() const override { return material; }
        void setSkinWidth(NxReal w) override;
        NxReal getSkinWidth() const override { return skinWidth; }
        void setLocalPose(const NxMat34& pose) override;
        NxMat34 getLocalPose() const override { return localPose; }
        void setLocalPosition(const NxVec3& position) override;
        NxMat34 getGlobalPose() const override;
        NxVec3 getGlobalPosition() const override { return getGlobalPose().t; }
        void setGlobalPose(const NxMat34& pose) override;
        void setCCDSkeleton(NxCCDSkeleton* s) override;
        NxCCDSkeleton* getCCDSkeleton() const override { return skeleton; }
        void getWorldBounds(NxBounds3& bounds) const override;
        bool raycast(const NxRay& ray, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const override;

        // Box.
        NxBoxShape* isBox() override;
        void setDimensions(const NxVec3& halfExtents);
        NxVec3 getDimensions() const { return dims; }
        // Sphere and capsule.
        NxSphereShape* isSphere() override;
        NxCapsuleShape* isCapsule() override;
        void setRadius(NxReal radius);
        // Reads dims without looking at the type, so the meaning depends on the shape: the radius
        // of a sphere, capsule or wheel, but the x half extent of a box.
        NxReal getRadius() const { return dims.x; }
        void setHeight(NxReal height);
        NxReal getHeight() const { return dims.y; }
    };

    using FakeShape = FakeShapeState;
    std::unique_ptr<FakeShapeState> MakeFakeShape(FakeActor& actor, const NxShapeDesc& desc);
    // The mesh and height-field shapes (RecordingPhysicsMeshes.cpp); null for the other kinds.
    std::unique_ptr<FakeShapeState> MakeFakeMeshShape(FakeActor& actor, const NxShapeDesc& desc);
    // Wheel shapes (RecordingWheelShapes.cpp); null for the other kinds.
    std::unique_ptr<FakeShapeState> MakeFakeWheelShape(FakeActor& actor, const NxShapeDesc& desc);

    // A cooked or created mesh keeps its points and triangles (three indices each, 32-bit).
    struct FakeMeshData
    {
        // Comes from FakeSDK::nextMeshId, which convex meshes, triangle meshes and height fields
        // share. A convex mesh followed by a triangle mesh gets 1 and then 2, so an id in a
        // recorded call is unique across the three kinds. 0 means that no id was given yet.
        int id = 0;  // the order of creation, from 1
        std::vector<NxVec3> vertices;
        // A flat list: triangle t uses entries 3t to 3t + 2, so the triangle count is size() / 3.
        // It is empty for a mesh made from CookConvexMesh's stream, which carries no indices.
        std::vector<NxU32> triangles;
        // The number of living mesh shapes that hold this mesh. FakeMeshShape raises it when built
        // and lowers it when destroyed, and a release drops the mesh only when it is 0.
        NxU32 references = 0;
    };

    // Code that holds an NxConvexMesh* gets back to the id and the counter by a static_cast to
    // this class. That is unchecked, so it is valid only for meshes made by this kit.
    class FakeConvexMesh final : public NxConvexMesh, public FakeMeshData
    {
    public:
        ~FakeConvexMesh() override = default;
        // The first argument is ignored. For what, 0 asks for the points and any other value for
        // the triangles: with 8 points and 36 indices the answers are 8 and 12.
        NxU32 getCount(NxU32, int what) const override { return NxU32(what == 0 ? vertices.size() : triangles.size() / 3); }
        // Points into the vector, so it lasts as long as the mesh does and the vector is not
        // resized. The same goes for getTriangles.
        const NxVec3* getVertices() const override { return vertices.data(); }
        const NxU32* getTriangles() const override { return triangles.data(); }
        NxU32 getReferenceCount() const override { return references; }
    };

    // A class of its own because the kit has a separate interface for it; the state it shares with
    // convex meshes sits in FakeMeshData.
    class FakeTriangleMesh final : public NxTriangleMesh, public FakeMeshData
    {
    public:
        ~FakeTriangleMesh() override = default;
        NxU32 getCount(NxU32, int what) const override { return NxU32(what == 0 ? vertices.size() : triangles.size() / 3); }
        const NxVec3* getVertices() const override { return vertices.data(); }
        const NxU32* getTriangles() const override { return triangles.data(); }
        NxU32 getReferenceCount() const override { return references; }
    };

    // A grid of 32-bit samples and not points and triangles, so it does not build on FakeMeshData.
    // Its id and references keep the same names all the same, because the Release template in
    // RecordingPhysicsMeshes.cpp works on those names for all three kinds. It holds the kit so
    // that a reload can be recorded.
    class FakeHeightField final : public NxHeightField
    {
    public:
        explicit FakeHeightField(RecordingPhysicsKit& kit) : kit(kit) {}
        ~FakeHeightField() override = default;
        bool loadFromDesc(const NxHeightFieldDesc& desc) override;
        NxU32 getNbRows() const override { return rows; }
        NxU32 getNbColumns() const override { return columns; }
        // Samples lie row by row: with 4 columns, row 2 and column 3 is entry 2 * 4 + 3 = 11. The
        // row is widened before the product, so a 64-bit build cannot wrap at 32 bits. Outside the
        // grid the answer is 0, which looks the same as a stored sample of 0.
        NxU32 getSample(NxU32 row, NxU32 column) const override
        {
            return row < rows && column < columns ? samples[size_t(row) * columns + column] : 0;
        }
        NxU32 getReferenceCount() const override { return references; }
        // Neither checks nor records anything. Callers must have seen desc.isValid() answer true
        // first, as createHeightField and loadFromDesc do.
        void Load(const NxHeightFieldDesc& desc);

        RecordingPhysicsKit& kit;
        int id = 0;
        NxU32 rows = 0, columns = 0;
        NxReal convexEdgeThreshold = 0;
        std::vector<NxU32> samples;
        NxU32 references = 0;
        // Counts every fill, the one at creation included: a field that was created and reloaded
        // once has 2. A reload refused for an invalid descriptor does not count.
        int loads = 0;
    };

    // What one cooker call was given.
    struct FakeCookCall
    {
        // Tells the entries of cookCalls apart: CookConvexMesh sets it and CookTriangleMesh leaves
        // it false.
        bool convex = false;
        // Taken from the descriptor as given, even when the cook fails. They can differ from the
        // copied data: 8 vertices with a null points pointer give numVertices 8 and an empty
        // points list.
        NxU32 numVertices = 0, numTriangles = 0, pointStrideBytes = 0, triangleStrideBytes = 0, flags = 0;
        NxU32 materialIndexStride = 0;
        // Tells whether the descriptor's pointers were set; the data behind them is not copied.
        bool materialIndices = false, pmap = false;
        int heightFieldVerticalAxis = 0;
        NxReal heightFieldVerticalExtent = 0, convexEdgeThreshold = 0;
        // Copies packed without gaps whatever the source stride was, so a test can still read them
        // after the cooker's caller has freed its buffers.
        std::vector<NxVec3> points;
        // CookTriangleMesh fills this. CookConvexMesh leaves it empty even when numTriangles is
        // not 0.
        std::vector<NxU32> indices;  // widened to 32 bits
        // What the thread check answered inside the cooker, so a test can tell whether a cook ran
        // on a worker thread.
        bool mainThread = false;
    };

    // A skeleton keeps the mesh it was made from.
    class FakeCCDSkeleton final : public NxCCDSkeleton
    {
    public:
        explicit FakeCCDSkeleton(const NxSimpleTriangleMesh& mesh);
        ~FakeCCDSkeleton() override = default;
        NxU32 getNbVertices() const override { return NxU32(vertices.size()); }
        const NxVec3* getVertices() const override { return vertices.data(); }
        NxU32 getNbTriangles() const override { return NxU32(triangles.size() / 3); }
        const NxU32* getTriangles() const override { return triangles.data(); }
        NxU32 getReferenceCount() const override { return references; }

        int id;  // the order of creation, from 1
        std::vector<NxVec3> vertices;
        std::vector<NxU32> triangles;
        NxU32 meshFlags = 0;
        NxU32 references = 0;
    };

    // Nothing is simulated inside the getters: pose and body are the live state. An NxBodyDesc
    // serves for the mass, damping, velocities and sleep thresholds, so they are read back from
    // one struct. The body getters do not look at dynamic, so a static actor answers from its body
    // field too.
    class FakeActor final : public NxActor
    {
    public:
        FakeActor(FakeScene& scene, const NxActorDesc& desc);
        ~FakeActor() override = default;
        NxScene& getScene() const override;
        void setGlobalPose(const NxMat34& p) override;
        void setGlobalPosition(const NxVec3& p) override;
        void setGlobalOrientation(const NxMat33& m) override;
        void setGlobalOrientationQuat(const NxQuat& q) override;
        NxMat34 getGlobalPose() const override { return pose; }
        NxVec3 getGlobalPosition() const override { return pose.t; }
        NxMat33 getGlobalOrientation() const override { return pose.M; }
        NxQuat getGlobalOrientationQuat() const override;
        void moveGlobalPose(const NxMat34& p) override;
        void moveGlobalPosition(const NxVec3& p) override;
        void moveGlobalOrientation(const NxMat33& m) override;
        void moveGlobalOrientationQuat(const NxQuat& q) override;
        NxShape* createShape(const NxShapeDesc& desc) override;
        void releaseShape(NxShape& shape) override;
        NxU32 getNbShapes() const override { return NxU32(shapeList.size()); }
        // Points into shapeList, whose storage can move when a shape is added. Fetch the array
        // again after creating or releasing a shape.
        NxShape* const* getShapes() const override { return shapeList.data(); }
        void setGroup(NxActorGroup g) override;
        NxActorGroup getGroup() const override { return group; }
        bool isDynamic() const override { return dynamic; }
        void raiseBodyFlag(NxBodyFlag flag) override;
        void clearBodyFlag(NxBodyFlag flag) override;
        // True when any bit of the flag is set, unlike FakeShapeOf::getFlag, which wants all of
        // them. With body.flags 0x1, asking for 0x3 gives true here.
        bool readBodyFlag(NxBodyFlag flag) const override { return (body.flags & flag) != 0; }
        void setMass(NxReal mass) override;
        NxReal getMass() const override { return body.mass; }
        void setCMassOffsetLocalPosition(const NxVec3& p) override;
        NxVec3 getCMassLocalPosition() const override { return body.massLocalPose.t; }
        // The matrix product turns the local offset by pose.M and then adds pose.t. With no
        // rotation, a pose at (10, 0, 0) and an offset of (0, 1, 0) give (10, 1, 0).
        NxVec3 getCMassGlobalPosition() const override { return pose * body.massLocalPose.t; }
        void setMassSpaceInertiaTensor(const NxVec3& inertia) override;
        NxVec3 getMassSpaceInertiaTensor() const override { return body.massSpaceInertia; }
        bool updateMassFromShapes(NxReal density, NxReal totalMass) override;
        void setLinearDamping(NxReal d) override;
        NxReal getLinearDamping() const override { return body.linearDamping; }
        void setAngularDamping(NxReal d) override;
        NxReal getAngularDamping() const override { return body.angularDamping; }
        void setLinearVelocity(const NxVec3& v) override;
        NxVec3 getLinearVelocity() const override { return body.linearVelocity; }
        void setAngularVelocity(const NxVec3& v) override;
        NxVec3 getAngularVelocity() const override { return body.angularVelocity; }
        void setMaxAngularVelocity(NxReal m) override;
        NxReal getMaxAngularVelocity() const override { return body.maxAngularVelocity; }
        void setSolverIterationCount(NxU32 c) override;
        NxU32 getSolverIterationCount() const override { return body.solverIterationCount; }
        void addForce(const NxVec3& f, NxForceMode mode, bool wakeup) override;
        void addLocalForce(const NxVec3& f, NxForceMode mode, bool wakeup) override;
        void addTorque(const NxVec3& t, NxForceMode mode, bool wakeup) override;
        void addLocalTorque(const NxVec3& t, NxForceMode mode, bool wakeup) override;
        // The stored flag as it stands; velocities and sleep thresholds play no part in the
        // answer.
        bool isSleeping() const override { return sleeping; }
        void wakeUp(NxReal counter) override;
        void putToSleep() override;
        void setSleepLinearVelocity(NxReal t) override;
        NxReal getSleepLinearVelocity() const override { return body.sleepLinearVelocity; }
        void setSleepAngularVelocity(NxReal t) override;
        NxReal getSleepAngularVelocity() const override { return body.sleepAngularVelocity; }
        bool saveBodyToDesc(NxBodyDesc& desc) const override;

        FakeScene& scene;
        bool dynamic;
        NxMat34 pose;
        NxBodyDesc body;
        NxActorGroup group;
        bool sleeping = false;
        // Owns the shapes, while shapeList holds the NxShape side of the same objects as the flat
        // array that getShapes must return. Both lists have to change together: an entry left in
        // shapeList after its owner is erased would hand callers a dangling pointer, and
        // getNbShapes would still count it.
        std::vector<std::unique_ptr<FakeShapeState>> shapes;
        std::vector<NxShape*> shapeList;
    };

    class FakeSDK;

    // Settings, contents and scripted answers of one scene. As with the actor's shapes, objects
    // sit in lists of unique_ptr, and where the kit's interface returns an array there is a second
    // list of interface pointers beside them, such as actorList for actors.
    class FakeScene final : public NxScene
    {
    public:
        FakeScene(FakeSDK& sdk, const NxSceneDesc& desc);
        // Declared here and defined elsewhere because destroying cloths needs the full FakeCloth
        // type.
        ~FakeScene() override;
        NxPhysicsSDK& getPhysicsSDK() override;
        void setGravity(const NxVec3& g) override;
        void getGravity(NxVec3& g) const override { g = gravity; }
        void setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method) override;
        void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const override;
        void setActorGroupPairFlags(NxActorGroup g1, NxActorGroup g2, NxU32 flags) override;
        NxU32 getActorGroupPairFlags(NxActorGroup g1, NxActorGroup g2) const override;
        void setGroupCollisionFlag(NxCollisionGroup g1, NxCollisionGroup g2, bool enable) override;
        bool getGroupCollisionFlag(NxCollisionGroup g1, NxCollisionGroup g2) const override;
        NxMaterial* createMaterial(const NxMaterialDesc& desc) override;
        void releaseMaterial(NxMaterial& material) override;
        NxMaterial* getMaterialFromIndex(NxMaterialIndex index) override;
        NxU32 getNbMaterials() const override;
        NxActor* createActor(const NxActorDesc& desc) override;
        void releaseActor(NxActor& actor) override;
        NxU32 getNbActors() const override;
        // Points into actorList, so adding an actor can make an earlier answer stale.
        NxActor** getActors() override { return actorList.data(); }
        NxU32 getNbStaticShapes() const override;
        NxU32 getNbDynamicShapes() const override;
        NxU32 getNbJoints() const override;
        NxJoint* createJoint(const NxJointDesc& desc) override;
        void releaseJoint(NxJoint& joint) override;
        // The joint made n-th (from 1) that still lives; null when none.
        FakeJointState* Joint(int n) const;
        // The empty case is tested first because back() on an empty vector is undefined.
        FakeJointState* LastJoint() const { return joints.empty() ? nullptr : joints.back().get(); }
        // Scripted cloths and real ones add up: with clothCount 2 and one created cloth the answer
        // is 3. It has to agree with the length of the array from getCloths, which is padded for
        // the scripted ones.
        NxU32 getNbCloths() const override { return clothCount + NxU32(cloths.size()); }
        // Cloths (RecordingCloth.cpp).
        NxCloth* createCloth(const NxClothDesc& desc) override;
        void releaseCloth(NxCloth& cloth) override;
        // The cloths, then a null entry for each scripted one.
        NxCloth** getCloths() override;
        void setUserTriggerReport(NxUserTriggerReport* report) override;
        NxUserTriggerReport* getUserTriggerReport() const override { return triggerReport; }
        void setUserContactReport(NxUserContactReport* report) override;
        NxUserContactReport* getUserContactReport() const override { return contactReport; }
        void setUserNotify(NxUserNotify* n) override;
        NxUserNotify* getUserNotify() const override { return notify; }
        NxShape* raycastClosestShape(const NxRay& ray, NxShapesType type, NxRaycastHit& hit, NxU32 groups,
            NxReal maxDist, NxU32 hintFlags) const override;
        NxU32 raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType type, NxU32 groups,
            NxReal maxDist, NxU32 hintFlags) const override;
        NxU32 overlapAABBShapes(const NxBounds3& bounds, NxShapesType type, NxU32 nbShapes, NxShape** shapes,
            NxU32 activeGroups) const override;
        void simulate(NxReal elapsedTime) override;
        void flushCaches() override;
        void flushStream() override;
        bool fetchResults(NxSimulationStatus status, bool block, NxU32* errorState) override;

        // Const, so that queries which are const in the kit's interface can record themselves too.
        void Record(const std::string& call) const;
        // Each cloth writes its scripted results into its receive buffers, as the kit does at a fetch.
        void WriteClothResults();

        // Added to what getNbCloths answers; tests set it.
        NxU32 clothCount = 0;
        std::vector<std::unique_ptr<FakeCloth>> cloths;
        std::vector<NxCloth*> clothList, clothView;
        bool refuseCloths = false;  // createCloth answers null
        FakeSDK& sdk;
        int id;  // the order of creation, from 1
        NxSceneDesc desc;
        NxVec3 gravity;
        NxReal maxTimestep;
        NxU32 maxIter;
        NxTimeStepMethod method;
        NxU32 pairFlags[NX_NUM_ACTOR_GROUPS][NX_NUM_ACTOR_GROUPS] = {};
        // Has no initializer, unlike pairFlags, so the constructor has to fill it before
        // getGroupCollisionFlag can give a defined answer.
        bool groupCollision[NX_NUM_COLLISION_GROUPS][NX_NUM_COLLISION_GROUPS];
        // Free slots stay in the list so that the other materials keep their index. That means
        // size() is not the number of materials, and a loop over the list must test each entry for
        // null.
        std::vector<std::unique_ptr<FakeMaterial>> materials;  // by index; null where free
        std::vector<std::unique_ptr<FakeActor>> actors;
        std::vector<NxActor*> actorList;
        NxUserTriggerReport* triggerReport = nullptr;
        NxUserContactReport* contactReport = nullptr;
        NxUserNotify* notify = nullptr;
        // Scripted answers; -1: count what exists.
        int scriptedActorCount = -1;
        // 0 is a valid scripted answer, which is why a negative number marks the unscripted state.
        int scriptedStaticShapeCount = -1;
        int scriptedJointCount = -1;
        std::vector<std::unique_ptr<FakeJointState>> joints;
        int nextJointId = 1;
        // Joints the next fetchResults reports broken (with the impulse), as the kit would.
        std::vector<std::pair<NxJoint*, NxReal>> breakOnFetch;
        bool refuseJoints = false;  // createJoint answers null
    };

    class FakeFoundation final : public NxFoundationSDK
    {
    public:
        explicit FakeFoundation(RecordingPhysicsKit& kit) : kit(kit) {}
        ~FakeFoundation() override = default;
        void release() override;
        // Gives a reference, so allocator must be set before the first call. The stream goes out
        // as a pointer and may be null. The foundation owns neither.
        NxUserAllocator& getAllocator() override { return *allocator; }
        NxUserOutputStream* getErrorStream() override { return stream; }

        RecordingPhysicsKit& kit;
        NxUserAllocator* allocator = nullptr;
        NxUserOutputStream* stream = nullptr;
    };

    // Makes, numbers and owns the scenes, meshes, height fields and skeletons. Each object sits
    // behind its own unique_ptr, so pointers handed out earlier stay good when a list grows: the
    // smart pointers move and the objects do not.
    class FakeSDK final : public NxPhysicsSDK
    {
    public:
        FakeSDK(RecordingPhysicsKit& kit, FakeFoundation& foundation);
        // Defined elsewhere for the same reason as ~FakeScene: clothMeshes needs the full
        // FakeClothMesh type.
        ~FakeSDK() override;
        void release() override;
        bool setParameter(NxParameter parameter, NxReal value) override;
        NxReal getParameter(NxParameter parameter) const override;
        NxScene* createScene(const NxSceneDesc& desc) override;
        void releaseScene(NxScene& scene) override;
        NxU32 getNbScenes() const override { return NxU32(scenes.size()); }
        NxFoundationSDK& getFoundationSDK() const override { return foundation; }
        NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh) override;
        void releaseCCDSkeleton(NxCCDSkeleton& skeleton) override;
        NxU32 getNbCCDSkeletons() const override { return NxU32(skeletons.size()); }
        NxConvexMesh* createConvexMesh(const NxStream& stream) override;
        void releaseConvexMesh(NxConvexMesh& mesh) override;
        NxU32 getNbConvexMeshes() const override { return NxU32(convexMeshes.size()); }
        NxTriangleMesh* createTriangleMesh(const NxStream& stream) override;
        void releaseTriangleMesh(NxTriangleMesh& mesh) override;
        NxU32 getNbTriangleMeshes() const override { return NxU32(triangleMeshes.size()); }
        NxHeightField* createHeightField(const NxHeightFieldDesc& desc) override;
        void releaseHeightField(NxHeightField& heightField) override;
        NxU32 getNbHeightFields() const override { return NxU32(heightFields.size()); }
        // Cloth meshes (RecordingCloth.cpp).
        NxClothMesh* createClothMesh(const NxStream& stream) override;
        void releaseClothMesh(NxClothMesh& mesh) override;
        NxU32 getNbClothMeshes() const override { return NxU32(clothMeshes.size()); }
        std::vector<std::unique_ptr<FakeClothMesh>> clothMeshes;

        std::vector<std::unique_ptr<FakeConvexMesh>> convexMeshes;
        std::vector<std::unique_ptr<FakeTriangleMesh>> triangleMeshes;
        std::vector<std::unique_ptr<FakeHeightField>> heightFields;
        // Advanced when an object is really made. A refused height field or an unreadable mesh
        // stream uses up no number.
        int nextMeshId = 1;
        RecordingPhysicsKit& kit;
        std::vector<std::unique_ptr<FakeCCDSkeleton>> skeletons;
        // Counted apart from nextMeshId, so a skeleton and a mesh can bear the same number.
        int nextSkeletonId = 1;
        FakeFoundation& foundation;
        std::map<int, NxReal> parameters;
        // Keep this below the mesh and height-field lists. Members are destroyed in reverse order,
        // so the scenes, with their actors and shapes, go first; a mesh shape's destructor still
        // writes to its mesh's reference count and needs that mesh alive.
        std::vector<std::unique_ptr<FakeScene>> scenes;
    };

    // The hub of the fake: scripts go in through the public switches, and calls collects what the
    // SDK, the meshes and the cookers report. The kit's entry points are static functions without
    // an object argument, so they find this object through Active().
    class RecordingPhysicsKit
    {
    public:
        RecordingPhysicsKit();
        ~RecordingPhysicsKit();
        // The destructor puts the earlier entry points back, so a copy would do that a second time
        // when it went.
        RecordingPhysicsKit(const RecordingPhysicsKit&) = delete;
        RecordingPhysicsKit& operator=(const RecordingPhysicsKit&) = delete;

        // The calls so far, each "name key=value ..." in call order.
        std::vector<std::string> calls;
        // The calls that start with the text, in order.
        std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
        // Matches by prefix, so failures count too: "createConvexMesh" also finds
        // "createConvexMesh -> null", while "createConvexMesh vertices=" finds just the meshes
        // that were made.
        size_t Count(const std::string& prefix) const { return CallsStartingWith(prefix).size(); }
        // The position of the first call that starts with the text after position from; -1 when none.
        int Find(const std::string& prefix, int from = 0) const;

        // Scripted answers.
        bool failCreateSDK = false;
        bool failInitCooking = false;
        bool refuseMaterials = false;  // createMaterial answers null
        float refuseMaterialFriction = -1;  // createMaterial answers null for this dynamic friction
        bool refuseActors = false;     // createActor answers null
        NxShape* raycastAnswer = nullptr;  // raycastClosestShape answers it with raycastHit
        NxRaycastHit raycastHit;
        // raycastAllShapes reports these in order (the scripted hit, its distance plus the position).
        std::vector<NxShape*> raycastAllAnswers;
        // The kit's starting parameter values.
        std::map<int, NxReal> startingParameters;
        // The cooker calls in order (the cookers run on any thread: they only append here under a lock).
        std::vector<FakeCookCall> cookCalls;
        // A failed cook is still recorded in calls and cookCalls. Set this while no cook is
        // running: the cookers read it under their lock, which a plain write from a test does not
        // take.
        bool failCooking = false;  // the cookers answer false and write nothing
        // The cloth cooker's calls in order, and its own failure switch.
        std::vector<FakeCookCall> clothCookCalls;
        bool failClothCooking = false;
        // createHeightField then answers null and records "-> null" after its values. loadFromDesc
        // on a field that exists does not look at this switch.
        bool refuseHeightFields = false;

        FakeSDK* sdk() const { return m_SDK.get(); }
        // The scenes in creation order, the released ones included while the SDK lives.
        FakeScene* Scene(int id) const;
        int SceneCount() const { return int(m_AllScenes.size()); }
        bool foundationReleased = false;
        bool sdkReleased = false;

    private:
        friend class FakeSDK;
        friend class FakeFoundation;
        friend class FakeScene;
        static NxPhysicsSDK* CreateSDK(NxU32 version, NxUserAllocator* allocator, NxUserOutputStream* stream,
            const NxPhysicsSDKDesc& desc, NxSDKCreateError* error);
        static bool InitCooking(NxUserAllocator* allocator, NxUserOutputStream* stream);
        static void CloseCooking();
        static bool CookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);
        static bool CookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
        static bool CookClothMesh(const NxClothMeshDesc& desc, NxStream& stream);
        // The static entry points' way to the living kit. CookConvexMesh and CookTriangleMesh use
        // the answer without a null test, so the kit has to live until the last cook on any thread
        // is done.
        static RecordingPhysicsKit* Active();

        PhysicsKitFactory m_Previous;
        // Declared before m_SDK and so destroyed after it, because FakeSDK keeps a reference to
        // the foundation.
        std::unique_ptr<FakeFoundation> m_Foundation;
        std::unique_ptr<FakeSDK> m_SDK;
        // Plain pointers that own nothing, so a scene must stay allocated for as long as its entry
        // is here.
        std::vector<FakeScene*> m_AllScenes;
        int m_NextSceneId = 1;
    };

    // Formats used in the recorded calls.
    std::string FormatReal(NxReal v);
    std::string FormatVec(const NxVec3& v);
}
