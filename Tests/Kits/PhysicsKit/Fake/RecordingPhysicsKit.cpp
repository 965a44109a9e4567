/*
 * Takes the place of the PhysX SDK for tests: instead of simulating, it writes the calls it logs
 * as lines of text into one shared list, kit.calls, and keeps what setters store so that it can be
 * read back. Constructing the kit installs its own functions in the physics kit factory; from
 * there a FakeSDK creates scenes, and scenes create materials, actors with their shapes, and
 * joints. Results a solver would work out, such as raycast hits and joint breaks, come from values
 * scripted on the kit or the scene. The factory functions are static and reach the kit through
 * gKit, so a single kit may be alive at a time, and what it created must not be used after it is
 * destroyed.
 */
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"

#include "Tests/Kits/PhysicsKit/Fake/RecordingCloth.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingControllers.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace NerraTest
{
    namespace
    {
        // Set by the kit's constructor and cleared at the end of its destructor. The factory
        // functions dereference it without a check, so they may run only while a kit is alive.
        RecordingPhysicsKit* gKit = nullptr;
        // Released scenes stay readable until the kit goes.
        std::vector<std::unique_ptr<FakeScene>> gReleasedScenes;
    }

    // %g keeps six significant digits and drops trailing zeros, so 0.0025f is logged as 0.0025 and
    // 1000000 as 1e+06. Values that differ only beyond the sixth digit look the same in the log.
    std::string FormatReal(NxReal v)
    {
        // The longest results, such as -1.17549e-38, take 12 characters, so the buffer has ample
        // room for sign and exponent.
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(v));
        return text;
    }

    // Written without spaces, as in (1,0,-2.5), so a vector stays one token within a logged line.
    std::string FormatVec(const NxVec3& v)
    {
        return "(" + FormatReal(v.x) + "," + FormatReal(v.y) + "," + FormatReal(v.z) + ")";
    }

    // Digits are upper case and not padded: 26 becomes 0x1A and 0 becomes 0x0. The prefix, eight
    // digits and the terminator need 11 of the 16 bytes.
    static std::string Hex(NxU32 v)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", v);
        return text;
    }

    // Shared by the createMaterial and loadFromDesc lines, so a changed label or order changes
    // both. The two combine modes appear as the integers behind their enum values.
    static std::string Describe(const NxMaterialDesc& d)
    {
        return "dynamicFriction=" + FormatReal(d.dynamicFriction) + " staticFriction=" + FormatReal(d.staticFriction) +
               " restitution=" + FormatReal(d.restitution) + " dynamicFrictionV=" + FormatReal(d.dynamicFrictionV) +
               " staticFrictionV=" + FormatReal(d.staticFrictionV) + " dir=" + FormatVec(d.dirOfAnisotropy) +
               " flags=" + std::to_string(d.flags) + " frictionCombine=" + std::to_string(int(d.frictionCombineMode)) +
               " restitutionCombine=" + std::to_string(int(d.restitutionCombineMode));
    }

    // Not static, unlike the Describe overloads around them, so they have external linkage.
    // Describe falls back on both for a shape that is not a box, sphere or capsule.
    std::string DescribeMeshShape(const NxShapeDesc& d);
    std::string DescribeWheelShape(const NxShapeDesc& d);

    // Builds the common fields first and appends the size fields of the particular kind. The
    // result ends up inside createActor and actor.createShape lines.
    static std::string Describe(const NxShapeDesc& d)
    {
        std::string text = "type=" + std::to_string(int(d.type)) + " flags=" + Hex(d.shapeFlags) +
                           " group=" + std::to_string(d.group) + " material=" + std::to_string(d.materialIndex) +
                           " pos=" + FormatVec(d.localPose.t) + " density=" + FormatReal(d.density) +
                           " mass=" + FormatReal(d.mass) + " skinWidth=" + FormatReal(d.skinWidth);
        // The choice follows the real class of the descriptor, not its type field. A cast that
        // does not fit gives null and passes on to the next test.
        if (auto* box = dynamic_cast<const NxBoxShapeDesc*>(&d))
            text += " dimensions=" + FormatVec(box->dimensions);
        else if (auto* sphere = dynamic_cast<const NxSphereShapeDesc*>(&d))
            text += " radius=" + FormatReal(sphere->radius);
        else if (auto* capsule = dynamic_cast<const NxCapsuleShapeDesc*>(&d))
            text += " radius=" + FormatReal(capsule->radius) + " height=" + FormatReal(capsule->height);
        else
            text += DescribeMeshShape(d) + DescribeWheelShape(d);
        return text;
    }

    // createActor places this text right after the word dynamic. The labels mass= and flags= occur
    // in the shape text as well, so a search for them in a createActor line can hit the body or
    // one of its shapes.
    static std::string Describe(const NxBodyDesc& b)
    {
        return "mass=" + FormatReal(b.mass) + " inertia=" + FormatVec(b.massSpaceInertia) + " flags=" + Hex(b.flags) +
               " linearDamping=" + FormatReal(b.linearDamping) + " angularDamping=" + FormatReal(b.angularDamping) +
               " wakeUpCounter=" + FormatReal(b.wakeUpCounter) + " solverIterations=" +
               std::to_string(b.solverIterationCount);
    }

    // ---- Kit ------------------------------------------------------------------------------------------

    RecordingPhysicsKit::RecordingPhysicsKit()
    {
        // The check comes before anything is changed. When it throws, the destructor of the
        // half-built kit does not run, so the kit already active keeps both gKit and the factory.
        if (gKit)
            throw std::logic_error("only one RecordingPhysicsKit may be active");
        gKit = this;
        // CreateSDK copies these into the new SDK. A change made here before that call is seen by
        // getParameter; a later change is not.
        startingParameters = { { NX_SKIN_WIDTH, 0.0025f }, { NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 0.0225f },
            { NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, 0.0196f }, { NX_BOUNCE_THRESHOLD, -2 }, { NX_MAX_ANGULAR_VELOCITY, 7 },
            { NX_CONTINUOUS_CD, 0 }, { NX_CCD_EPSILON, 0.01f }, { NX_IMPROVED_SPRING_SOLVER, 1 } };
        // The entries are matched to the members of PhysicsKitFactory by position, so their order
        // has to follow that struct.
        const PhysicsKitFactory mine = { &CreateSDK, &InitCooking, &CloseCooking, &CreateFakeControllerManager,
            &ReleaseFakeControllerManager, &CookConvexMesh, &CookTriangleMesh, &CookClothMesh };
        // The factory that was in place is kept so that the destructor can put it back.
        m_Previous = SetPhysicsKitFactory(&mine);
    }

    // The order matters. Released scenes go before the SDK because destroying a shape lowers the
    // reference count of its skeleton, and the SDK owns the skeletons. The SDK goes before the
    // foundation because it was built with a reference to it. Clearing gKit comes last and lets
    // the next kit be constructed.
    RecordingPhysicsKit::~RecordingPhysicsKit()
    {
        SetPhysicsKitFactory(&m_Previous);
        gReleasedScenes.clear();
        m_SDK.reset();
        m_Foundation.reset();
        gKit = nullptr;
    }

    // Matches plain text from the start of each line, in call order. The prefix "setParameter 1"
    // therefore also finds "setParameter 10 0.5"; ending it with a space narrows it to the one
    // parameter. An empty prefix returns the whole log.
    std::vector<std::string> RecordingPhysicsKit::CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                found.push_back(call);
        return found;
    }

    // Returns a position in calls, or -1 when nothing matches. The search includes the position
    // from, so to find the next match pass the last result plus one: after a hit at 4, continue
    // with 5. A negative from starts at the beginning, and one past the end gives -1.
    int RecordingPhysicsKit::Find(const std::string& prefix, int from) const
    {
        for (size_t i = size_t(std::max(0, from)); i < calls.size(); ++i)
            if (calls[i].compare(0, prefix.size(), prefix) == 0)
                return int(i);
        return -1;
    }

    // Finds released scenes as well, since m_AllScenes keeps their pointers and releaseScene keeps
    // the objects alive. Null means that no scene ever got this id.
    FakeScene* RecordingPhysicsKit::Scene(int id) const
    {
        for (FakeScene* scene : m_AllScenes)
            if (scene->id == id)
                return scene;
        return nullptr;
    }

    // The call is logged before its outcome is decided, so a refused attempt leaves the same line
    // as a successful one. Pointers are logged only as set or null, because addresses differ
    // between runs.
    NxPhysicsSDK* RecordingPhysicsKit::CreateSDK(NxU32 version, NxUserAllocator* allocator, NxUserOutputStream* stream,
        const NxPhysicsSDKDesc& d, NxSDKCreateError* error)
    {
        RecordingPhysicsKit& kit = *gKit;
        kit.calls.push_back("NxCreatePhysicsSDK version=" + Hex(version) + " allocator=" +
                            (allocator ? "set" : "null") + " stream=" + (stream ? "set" : "null") +
                            " errorCode=" + (error ? "set" : "null") + " hwPageSize=" + std::to_string(d.hwPageSize) +
                            " hwPageMax=" + std::to_string(d.hwPageMax) + " hwConvexMax=" +
                            std::to_string(d.hwConvexMax) + " cookerThreadMask=" + std::to_string(d.cookerThreadMask) +
                            " flags=" + Hex(d.flags) + " gpuHeapSize=" + std::to_string(d.gpuHeapSize) +
                            " meshCacheSize=" + Hex(d.meshCacheSize));
        // FakeSDK::release leaves m_SDK in place, so a second creation on the same kit is refused
        // even after the first SDK was released.
        if (kit.failCreateSDK || kit.m_SDK)
        {
            if (error)
                *error = NXCE_BAD_ARGUMENT;
            return nullptr;
        }
        // The foundation comes first because the SDK takes a reference to it. Its stream is also
        // where createJoint later reports a refused descriptor.
        kit.m_Foundation = std::make_unique<FakeFoundation>(kit);
        kit.m_Foundation->allocator = allocator;
        kit.m_Foundation->stream = stream;
        kit.m_SDK = std::make_unique<FakeSDK>(kit, *kit.m_Foundation);
        for (const auto& [p, v] : kit.startingParameters)
            kit.m_SDK->parameters[p] = v;
        kit.foundationReleased = kit.sdkReleased = false;
        return kit.m_SDK.get();
    }

    // Cooking keeps no state here. The result depends on failInitCooking alone, and the call is
    // logged either way.
    bool RecordingPhysicsKit::InitCooking(NxUserAllocator* allocator, NxUserOutputStream* stream)
    {
        gKit->calls.push_back(std::string("NxInitCooking allocator=") + (allocator ? "set" : "null") +
                              " stream=" + (stream ? "set" : "null"));
        return !gKit->failInitCooking;
    }

    void RecordingPhysicsKit::CloseCooking() { gKit->calls.push_back("NxCloseCooking"); }

    RecordingPhysicsKit* RecordingPhysicsKit::Active() { return gKit; }

    // Only logs and raises a flag. The object itself lives until the kit is destroyed, so a test
    // can still inspect it after the release.
    void FakeFoundation::release()
    {
        kit.calls.push_back("foundation.release");
        kit.foundationReleased = true;
    }

    // ---- SDK ------------------------------------------------------------------------------------------

    void FakeSDK::release()
    {
        kit.calls.push_back("sdk.release");
        kit.sdkReleased = true;
    }

    // Accepts any value for any parameter and reports success; no range is checked.
    bool FakeSDK::setParameter(NxParameter parameter, NxReal value)
    {
        kit.calls.push_back("setParameter " + std::to_string(int(parameter)) + " " + FormatReal(value));
        parameters[parameter] = value;
        return true;
    }

    // The query is logged too, although the method is const. A parameter that is neither in
    // startingParameters nor set since reads as 0.
    NxReal FakeSDK::getParameter(NxParameter parameter) const
    {
        kit.calls.push_back("getParameter " + std::to_string(int(parameter)));
        auto found = parameters.find(parameter);
        return found == parameters.end() ? 0 : found->second;
    }

    // The scene is built before the line is written because its constructor hands out the id that
    // the line contains. reports=set means that at least one of the three report objects was
    // given, not that all were.
    NxScene* FakeSDK::createScene(const NxSceneDesc& d)
    {
        scenes.push_back(std::make_unique<FakeScene>(*this, d));
        FakeScene* scene = scenes.back().get();
        kit.calls.push_back("createScene id=" + std::to_string(scene->id) + " flags=" + std::to_string(d.flags) +
                            " maxTimestep=" + FormatReal(d.maxTimestep) + " maxIter=" + std::to_string(d.maxIter) +
                            " method=" + std::to_string(int(d.timeStepMethod)) + " gravity=" + FormatVec(d.gravity) +
                            " reports=" + (d.userTriggerReport || d.userContactReport || d.userNotify ? "set" : "none"));
        return scene;
    }

    // Moves the scene to gReleasedScenes instead of deleting it, so that pointers from Scene()
    // stay valid. A second release of the same scene no longer finds it in scenes and is logged as
    // unknown.
    void FakeSDK::releaseScene(NxScene& scene)
    {
        for (size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i].get() == &scene)
            {
                // The id has to be read before the move, which leaves this slot holding null.
                kit.calls.push_back("releaseScene id=" + std::to_string(scenes[i]->id));
                gReleasedScenes.push_back(std::move(scenes[i]));
                scenes.erase(scenes.begin() + i);
                return;
            }
        kit.calls.push_back("releaseScene unknown");
    }

    // ---- Scene ----------------------------------------------------------------------------------------

    FakeScene::FakeScene(FakeSDK& sdk, const NxSceneDesc& d)
        : sdk(sdk), id(sdk.kit.m_NextSceneId++), desc(d), gravity(d.gravity), maxTimestep(d.maxTimestep),
          maxIter(d.maxIter), method(d.timeStepMethod)
    {
        // The scene works with these members rather than with desc, so the setters further down
        // can replace a report object while desc keeps the original one.
        triggerReport = d.userTriggerReport;
        contactReport = d.userContactReport;
        notify = d.userNotify;
        // At the start every pair of collision groups collides; setGroupCollisionFlag switches
        // single pairs off.
        for (auto& row : groupCollision)
            for (bool& cell : row)
                cell = true;
        // Slot 0 holds a default material from the start. createMaterial searches from 1 and
        // releaseMaterial ignores 0, so this slot stays filled.
        materials.push_back(std::make_unique<FakeMaterial>(*this, 0, NxMaterialDesc()));
        sdk.kit.m_AllScenes.push_back(this);
    }

    // Puts the scene's id in front, so simulate on scene 2 with 0.02 gives "scene2.simulate 0.02".
    // The dot after the number keeps the prefix "scene1." from matching scene 10. Being const, it
    // can also be used by const queries.
    void FakeScene::Record(const std::string& call) const { sdk.kit.calls.push_back("scene" + std::to_string(id) + "." + call); }

    NxPhysicsSDK& FakeScene::getPhysicsSDK() { return sdk; }

    void FakeScene::setGravity(const NxVec3& g)
    {
        Record("setGravity " + FormatVec(g));
        gravity = g;
    }

    void FakeScene::setTiming(NxReal t, NxU32 i, NxTimeStepMethod m)
    {
        Record("setTiming " + FormatReal(t) + " " + std::to_string(i) + " " + std::to_string(int(m)));
        maxTimestep = t;
        maxIter = i;
        method = m;
    }

    void FakeScene::getTiming(NxReal& t, NxU32& i, NxTimeStepMethod& m) const
    {
        t = maxTimestep;
        i = maxIter;
        m = method;
    }

    // The value is stored in both orders, so a lookup gives the same answer whichever group is
    // named first. A group outside the table is logged but changes nothing, and reads back as 0.
    void FakeScene::setActorGroupPairFlags(NxActorGroup g1, NxActorGroup g2, NxU32 flags)
    {
        Record("setActorGroupPairFlags " + std::to_string(g1) + " " + std::to_string(g2) + " " + std::to_string(flags));
        if (g1 < NX_NUM_ACTOR_GROUPS && g2 < NX_NUM_ACTOR_GROUPS)
            pairFlags[g1][g2] = pairFlags[g2][g1] = flags;
    }

    NxU32 FakeScene::getActorGroupPairFlags(NxActorGroup g1, NxActorGroup g2) const
    {
        return g1 < NX_NUM_ACTOR_GROUPS && g2 < NX_NUM_ACTOR_GROUPS ? pairFlags[g1][g2] : 0;
    }

    // Works like the actor group table: both orders are written and groups out of range are only
    // logged. Reading a pair out of range gives false, even though pairs inside the table start
    // out as true.
    void FakeScene::setGroupCollisionFlag(NxCollisionGroup g1, NxCollisionGroup g2, bool enable)
    {
        Record("setGroupCollisionFlag " + std::to_string(g1) + " " + std::to_string(g2) + " " +
               std::to_string(int(enable)));
        if (g1 < NX_NUM_COLLISION_GROUPS && g2 < NX_NUM_COLLISION_GROUPS)
            groupCollision[g1][g2] = groupCollision[g2][g1] = enable;
    }

    bool FakeScene::getGroupCollisionFlag(NxCollisionGroup g1, NxCollisionGroup g2) const
    {
        return g1 < NX_NUM_COLLISION_GROUPS && g2 < NX_NUM_COLLISION_GROUPS && groupCollision[g1][g2];
    }

    // Gives the material the lowest free index from 1 upwards. With slots 0, 1 and 2 filled,
    // releasing 1 makes the next material take 1 again, and the one after it 3. An index kept
    // after its material was released can therefore come to mean another material.
    NxMaterial* FakeScene::createMaterial(const NxMaterialDesc& d)
    {
        // A test can refuse all materials, or just those whose dynamicFriction exactly equals
        // refuseMaterialFriction. The comparison has no tolerance, so both sides need the same
        // float value.
        if (sdk.kit.refuseMaterials || d.dynamicFriction == sdk.kit.refuseMaterialFriction || !d.isValid())
        {
            Record("createMaterial " + Describe(d) + " -> null");
            return nullptr;
        }
        size_t index = 1;
        while (index < materials.size() && materials[index])
            ++index;
        auto material = std::make_unique<FakeMaterial>(*this, NxMaterialIndex(index), d);
        Record("createMaterial " + Describe(d) + " -> " + std::to_string(index));
        if (index == materials.size())
            materials.push_back(std::move(material));
        else
            materials[index] = std::move(material);
        return materials[index].get();
    }

    // Empties the slot without shortening the list, so the indices of the other materials stay as
    // they are. The address check keeps a material of another scene from clearing the slot with
    // the same number here.
    void FakeScene::releaseMaterial(NxMaterial& material)
    {
        const NxMaterialIndex index = material.getMaterialIndex();
        Record("releaseMaterial " + std::to_string(index));
        if (index > 0 && index < materials.size() && materials[index].get() == &material)
            materials[index].reset();
    }

    // Gives null for a released slot as well as for an index past the end.
    NxMaterial* FakeScene::getMaterialFromIndex(NxMaterialIndex index)
    {
        Record("getMaterialFromIndex " + std::to_string(index));
        return index < materials.size() ? materials[index].get() : nullptr;
    }

    // Empty slots are skipped and the default material counts, so a new scene answers 1.
    NxU32 FakeScene::getNbMaterials() const
    {
        NxU32 count = 0;
        for (const auto& m : materials)
            count += m != nullptr;
        return count;
    }

    // Logs one line with the body, if there is one, and each shape in brackets. A refused actor
    // leaves the same line with "-> null" at its end, so the prefix createActor finds both
    // outcomes.
    NxActor* FakeScene::createActor(const NxActorDesc& d)
    {
        std::string text = std::string("createActor ") + (d.body ? "dynamic " + Describe(*d.body) : "static") +
                           " group=" + std::to_string(d.group) + " density=" + FormatReal(d.density) +
                           " shapes=" + std::to_string(d.shapes.size());
        for (const NxShapeDesc* shape : d.shapes)
            text += " [" + Describe(*shape) + "]";
        if (sdk.kit.refuseActors || !d.isValid())
        {
            Record(text + " -> null");
            return nullptr;
        }
        Record(text);
        // actors owns the objects, while actorList holds plain pointers in the same order.
        // releaseActor erases by one shared index, so the two must grow and shrink together.
        actors.push_back(std::make_unique<FakeActor>(*this, d));
        actorList.push_back(actors.back().get());
        return actors.back().get();
    }

    // Unlike a released scene, the actor is destroyed at once together with its shapes, which
    // gives up their hold on any skeletons. Pointers to it must not be used afterwards. An actor
    // that is not in this scene is logged and otherwise left alone.
    void FakeScene::releaseActor(NxActor& actor)
    {
        Record("releaseActor");
        // Its joints hold nothing from now on.
        for (const auto& joint : joints)
        {
            NxActor *a0 = nullptr, *a1 = nullptr;
            joint->Interface().getActors(&a0, &a1);
            // The joint is only marked as unbound. It stays in joints, and is still counted by
            // getNbJoints, until releaseJoint removes it.
            if (a0 == &actor || a1 == &actor)
                joint->state = NX_JS_UNBOUND;
        }
        for (size_t i = 0; i < actors.size(); ++i)
            if (actors[i].get() == &actor)
            {
                actors.erase(actors.begin() + i);
                actorList.erase(actorList.begin() + i);
                return;
            }
    }

    // A scripted count of 0 or more replaces the real one, so a test can claim actors that do not
    // exist, or none at all. A negative value means that the real list is counted.
    NxU32 FakeScene::getNbActors() const
    {
        Record("getNbActors");
        return scriptedActorCount >= 0 ? NxU32(scriptedActorCount) : NxU32(actors.size());
    }

    NxU32 FakeScene::getNbStaticShapes() const
    {
        Record("getNbStaticShapes");
        if (scriptedStaticShapeCount >= 0)
            return NxU32(scriptedStaticShapeCount);
        NxU32 count = 0;
        for (const auto& a : actors)
            if (!a->dynamic)
                count += a->getNbShapes();
        return count;
    }

    // Has no scripted override and writes no line of its own, in contrast to getNbStaticShapes.
    NxU32 FakeScene::getNbDynamicShapes() const
    {
        NxU32 count = 0;
        for (const auto& a : actors)
            if (a->dynamic)
                count += a->getNbShapes();
        return count;
    }

    NxU32 FakeScene::getNbJoints() const
    {
        Record("getNbJoints");
        return scriptedJointCount >= 0 ? NxU32(scriptedJointCount) : NxU32(joints.size());
    }

    // Returns null when the test refuses joints, when the descriptor is not valid, or when an
    // actor belongs to another scene. A null actor is not counted as foreign. Ids are taken only
    // on success, so a refused joint leaves no gap: joint 3, a refusal, then joint 4.
    NxJoint* FakeScene::createJoint(const NxJointDesc& d)
    {
        const std::string text = "createJoint " + DescribeJoint(d);
        bool foreign = false;
        for (NxActor* a : d.actor)
            foreign = foreign || (a && &a->getScene() != this);
        if (refuseJoints || foreign || !d.isValid())
        {
            Record(text + " -> null");
            // The stream is the one passed to CreateSDK. It may be null, and then the log line is
            // the only trace of the refusal.
            if (NxUserOutputStream* stream = sdk.foundation.stream)
                stream->reportError(NXE_INVALID_PARAMETER, "createJoint: the joint descriptor is invalid.", __FILE__,
                    __LINE__);
            return nullptr;
        }
        const int jointId = nextJointId++;
        Record(text + " -> " + std::to_string(jointId));
        switch (d.type)
        {
            case NX_JOINT_REVOLUTE:
                joints.push_back(std::make_unique<FakeRevoluteJoint>(*this, jointId, static_cast<const NxRevoluteJointDesc&>(d)));
                break;
            case NX_JOINT_DISTANCE:
                joints.push_back(std::make_unique<FakeDistanceJoint>(*this, jointId, static_cast<const NxDistanceJointDesc&>(d)));
                break;
            // Whatever is neither revolute nor distance is cast to a D6 descriptor without a
            // check. A further joint type needs its own case before it may be passed in.
            default:
                joints.push_back(std::make_unique<FakeD6Joint>(*this, jointId, static_cast<const NxD6JointDesc&>(d)));
                break;
        }
        // Callers get the joint's public interface, not the FakeJointState that owns it. This is
        // why releaseJoint and fetchResults compare Interface() addresses.
        return &joints.back()->Interface();
    }

    // The id is logged before the erase, which destroys the joint. A joint released twice, or one
    // of another scene, is logged as unknown.
    void FakeScene::releaseJoint(NxJoint& joint)
    {
        for (size_t i = 0; i < joints.size(); ++i)
            if (&joints[i]->Interface() == &joint)
            {
                Record("releaseJoint " + std::to_string(joints[i]->id));
                joints.erase(joints.begin() + long(i));
                return;
            }
        Record("releaseJoint unknown");
    }

    // Looks up the id given by createJoint, not a position in the list. With joints 0, 1 and 2 and
    // 1 released, Joint(2) still finds the same joint, and Joint(1) gives null.
    FakeJointState* FakeScene::Joint(int n) const
    {
        for (const auto& joint : joints)
            if (joint->id == n)
                return joint.get();
        return nullptr;
    }

    void FakeScene::setUserTriggerReport(NxUserTriggerReport* report)
    {
        Record(std::string("setUserTriggerReport ") + (report ? "set" : "null"));
        triggerReport = report;
    }

    void FakeScene::setUserContactReport(NxUserContactReport* report)
    {
        Record(std::string("setUserContactReport ") + (report ? "set" : "null"));
        contactReport = report;
    }

    void FakeScene::setUserNotify(NxUserNotify* n)
    {
        Record(std::string("setUserNotify ") + (n ? "set" : "null"));
        notify = n;
    }

    // No geometry is tested. The ray, type, groups and distance go into the log, and the answer is
    // the shape scripted on the kit, or null. On null, hit is left as the caller passed it.
    NxShape* FakeScene::raycastClosestShape(const NxRay& ray, NxShapesType type, NxRaycastHit& hit, NxU32 groups,
        NxReal maxDist, NxU32 hintFlags) const
    {
        Record("raycastClosestShape orig=" + FormatVec(ray.orig) + " dir=" + FormatVec(ray.dir) + " type=" +
               std::to_string(int(type)) + " groups=" + Hex(groups) + " maxDist=" + FormatReal(maxDist) +
               " hints=" + Hex(hintFlags));
        if (!sdk.kit.raycastAnswer)
            return nullptr;
        hit = sdk.kit.raycastHit;
        hit.shape = sdk.kit.raycastAnswer;
        return sdk.kit.raycastAnswer;
    }

    // A filled raycastAllAnswers takes precedence over the single raycastAnswer. The result counts
    // the hits handed to the report, including the one at which it asked to stop: if onHit returns
    // false on the second of three, the result is 2.
    NxU32 FakeScene::raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType type, NxU32 groups,
        NxReal maxDist, NxU32 hintFlags) const
    {
        Record("raycastAllShapes orig=" + FormatVec(ray.orig) + " dir=" + FormatVec(ray.dir) + " type=" +
               std::to_string(int(type)) + " groups=" + Hex(groups) + " maxDist=" + FormatReal(maxDist) +
               " hints=" + Hex(hintFlags));
        if (!sdk.kit.raycastAllAnswers.empty())
        {
            NxU32 reported = 0;
            for (NxShape* shape : sdk.kit.raycastAllAnswers)
            {
                // A fresh copy for each shape keeps the distance offsets from adding up. With a
                // scripted distance of 5, three shapes are reported at 5, 6 and 7.
                NxRaycastHit hit = sdk.kit.raycastHit;
                hit.shape = shape;
                hit.distance += NxReal(reported);
                ++reported;
                if (!report.onHit(hit))
                    break;
            }
            return reported;
        }
        if (!sdk.kit.raycastAnswer)
            return 0;
        NxRaycastHit hit = sdk.kit.raycastHit;
        hit.shape = sdk.kit.raycastAnswer;
        // The return value of onHit does not matter here, as there is no further hit to stop.
        report.onHit(hit);
        return 1;
    }

    // Finds nothing, whatever the bounds are; the array for the results is not written to.
    NxU32 FakeScene::overlapAABBShapes(const NxBounds3& bounds, NxShapesType type, NxU32 nbShapes, NxShape**,
        NxU32 groups) const
    {
        Record("overlapAABBShapes min=" + FormatVec(bounds.min) + " max=" + FormatVec(bounds.max) + " type=" +
               std::to_string(int(type)) + " nbShapes=" + std::to_string(nbShapes) + " groups=" + Hex(groups));
        return 0;
    }

    // Time does not advance and nothing moves. The effects of a step, cloth results and scripted
    // joint breaks, happen in fetchResults.
    void FakeScene::simulate(NxReal elapsedTime) { Record("simulate " + FormatReal(elapsedTime)); }
    void FakeScene::flushCaches() { Record("flushCaches"); }
    void FakeScene::flushStream() { Record("flushStream"); }

    // Logs the call, lets the cloth write its results, then plays out the scripted joint breaks.
    // It succeeds at once whatever block says, and the last argument is not written to.
    bool FakeScene::fetchResults(NxSimulationStatus status, bool block, NxU32*)
    {
        Record("fetchResults " + std::to_string(int(status)) + " " + std::to_string(int(block)));
        WriteClothResults();
        std::vector<std::pair<NxJoint*, NxReal>> breaks;
        // Emptying the member first makes each break happen once. A break added to breakOnFetch
        // from inside onJointBreak waits for the next fetch and does not disturb the vector this
        // loop is walking.
        breaks.swap(breakOnFetch);
        for (auto& [joint, impulse] : breaks)
        {
            // The state changes before the callback, so onJointBreak already sees a broken joint.
            // When the callback returns true, the joint is released here and logged like any other
            // release.
            for (const auto& j : joints)
                if (&j->Interface() == joint)
                    j->state = NX_JS_BROKEN;
            if (notify && notify->onJointBreak(impulse, *joint))
                releaseJoint(*joint);
        }
        return true;
    }

    // ---- Material -------------------------------------------------------------------------------------

    NxScene& FakeMaterial::getScene() const { return scene; }

    // Logs under the material's index, as in "scene0.material1.loadFromDesc", and replaces the
    // whole descriptor. Unlike createMaterial, it does not check d for validity.
    void FakeMaterial::loadFromDesc(const NxMaterialDesc& d)
    {
        scene.Record("material" + std::to_string(index) + ".loadFromDesc " + Describe(d));
        desc = d;
    }

    void FakeMaterial::setDirOfAnisotropy(const NxVec3& direction)
    {
        scene.Record("material" + std::to_string(index) + ".setDirOfAnisotropy " + FormatVec(direction));
        desc.dirOfAnisotropy = direction;
    }

    void FakeMaterial::setFlags(NxU32 flags)
    {
        scene.Record("material" + std::to_string(index) + ".setFlags " + std::to_string(flags));
        desc.flags = flags;
    }

    // ---- Actor and shape ------------------------------------------------------------------------------

    FakeActor::FakeActor(FakeScene& scene, const NxActorDesc& d)
        : scene(scene), dynamic(d.body != nullptr), pose(d.globalPose), group(d.group)
    {
        userData = d.userData;
        name = d.name;
        // The body is copied by value, and the setters further down work on this copy, not on the
        // caller's descriptor. Whether the actor counts as dynamic was settled by d.body being
        // set; a static actor keeps a default body.
        if (d.body)
            body = *d.body;
        // shapes owns the objects and shapeList holds their public pointers at the same positions,
        // which releaseShape relies on. These shapes are logged as part of createActor and get no
        // createShape line.
        for (const NxShapeDesc* shape : d.shapes)
        {
            shapes.push_back(MakeFakeShape(*this, *shape));
            shapeList.push_back(shapes.back()->Interface());
        }
    }

    NxScene& FakeActor::getScene() const { return scene; }
    void FakeActor::setGlobalPose(const NxMat34& p) { scene.Record("actor.setGlobalPose " + FormatVec(p.t)); pose = p; }
    void FakeActor::setGlobalPosition(const NxVec3& p) { scene.Record("actor.setGlobalPosition " + FormatVec(p)); pose.t = p; }
    // The orientation setters log just their name, without values, so a test has to check the
    // rotation through the pose.
    void FakeActor::setGlobalOrientation(const NxMat33& m) { scene.Record("actor.setGlobalOrientation"); pose.M = m; }
    void FakeActor::setGlobalOrientationQuat(const NxQuat& q) { scene.Record("actor.setGlobalOrientationQuat"); pose.M.fromQuat(q); }
    NxQuat FakeActor::getGlobalOrientationQuat() const { NxQuat q; pose.M.toQuat(q); return q; }
    // The move calls act at once, just like their set counterparts, without waiting for simulate.
    // Only the name in the log tells them apart.
    void FakeActor::moveGlobalPose(const NxMat34& p) { scene.Record("actor.moveGlobalPose " + FormatVec(p.t)); pose = p; }
    void FakeActor::moveGlobalPosition(const NxVec3& p) { scene.Record("actor.moveGlobalPosition " + FormatVec(p)); pose.t = p; }
    void FakeActor::moveGlobalOrientation(const NxMat33& m) { scene.Record("actor.moveGlobalOrientation"); pose.M = m; }
    void FakeActor::moveGlobalOrientationQuat(const NxQuat& q) { scene.Record("actor.moveGlobalOrientationQuat"); pose.M.fromQuat(q); }

    // Returns null for an invalid descriptor and adds nothing. Otherwise the shape is appended to
    // both lists, as in the constructor.
    NxShape* FakeActor::createShape(const NxShapeDesc& d)
    {
        if (!d.isValid())
        {
            scene.Record("actor.createShape " + Describe(d) + " -> null");
            return nullptr;
        }
        scene.Record("actor.createShape " + Describe(d));
        shapes.push_back(MakeFakeShape(*this, d));
        shapeList.push_back(shapes.back()->Interface());
        return shapes.back()->Interface();
    }

    // Destroys the shape, so its pointer is dead afterwards. A shape of another actor is logged
    // without naming it and removes nothing.
    void FakeActor::releaseShape(NxShape& shape)
    {
        scene.Record("actor.releaseShape");
        for (size_t i = 0; i < shapes.size(); ++i)
            if (shapes[i]->Interface() == &shape)
            {
                shapes.erase(shapes.begin() + i);
                shapeList.erase(shapeList.begin() + i);
                return;
            }
    }

    void FakeActor::setGroup(NxActorGroup g) { scene.Record("actor.setGroup " + std::to_string(g)); group = g; }
    void FakeActor::raiseBodyFlag(NxBodyFlag f) { scene.Record("actor.raiseBodyFlag " + std::to_string(int(f))); body.flags |= f; }
    // The conversion to NxU32 makes the complement an unsigned mask, so only the named bit is
    // dropped: flags 0x5 without 0x4 leaves 0x1.
    void FakeActor::clearBodyFlag(NxBodyFlag f) { scene.Record("actor.clearBodyFlag " + std::to_string(int(f))); body.flags &= ~NxU32(f); }
    void FakeActor::setMass(NxReal m) { scene.Record("actor.setMass " + FormatReal(m)); body.mass = m; }
    void FakeActor::setCMassOffsetLocalPosition(const NxVec3& p)
    {
        scene.Record("actor.setCMassOffsetLocalPosition " + FormatVec(p));
        body.massLocalPose.t = p;
    }
    void FakeActor::setMassSpaceInertiaTensor(const NxVec3& i)
    {
        scene.Record("actor.setMassSpaceInertiaTensor " + FormatVec(i));
        body.massSpaceInertia = i;
    }
    // Takes totalMass as the new mass and merely logs the density; nothing is derived from shape
    // volumes. A call with density 10 and total mass 0 therefore sets the mass to 0. The result is
    // false for an actor without shapes, though the mass is stored even then.
    bool FakeActor::updateMassFromShapes(NxReal density, NxReal totalMass)
    {
        scene.Record("actor.updateMassFromShapes " + FormatReal(density) + " " + FormatReal(totalMass));
        body.mass = totalMass;
        return !shapes.empty();
    }
    void FakeActor::setLinearDamping(NxReal d) { scene.Record("actor.setLinearDamping " + FormatReal(d)); body.linearDamping = d; }
    void FakeActor::setAngularDamping(NxReal d) { scene.Record("actor.setAngularDamping " + FormatReal(d)); body.angularDamping = d; }
    void FakeActor::setLinearVelocity(const NxVec3& v) { scene.Record("actor.setLinearVelocity " + FormatVec(v)); body.linearVelocity = v; }
    void FakeActor::setAngularVelocity(const NxVec3& v) { scene.Record("actor.setAngularVelocity " + FormatVec(v)); body.angularVelocity = v; }
    void FakeActor::setMaxAngularVelocity(NxReal m) { scene.Record("actor.setMaxAngularVelocity " + FormatReal(m)); body.maxAngularVelocity = m; }
    void FakeActor::setSolverIterationCount(NxU32 c) { scene.Record("actor.setSolverIterationCount " + std::to_string(c)); body.solverIterationCount = c; }
    // Forces and torques are logged and have no effect: velocities stay as they were, and the wake
    // flag does not change sleeping. The log line ends with the force mode and the flag as
    // integers.
    void FakeActor::addForce(const NxVec3& f, NxForceMode m, bool w) { scene.Record("actor.addForce " + FormatVec(f) + " " + std::to_string(int(m)) + " " + std::to_string(int(w))); }
    void FakeActor::addLocalForce(const NxVec3& f, NxForceMode m, bool w) { scene.Record("actor.addLocalForce " + FormatVec(f) + " " + std::to_string(int(m)) + " " + std::to_string(int(w))); }
    void FakeActor::addTorque(const NxVec3& t, NxForceMode m, bool w) { scene.Record("actor.addTorque " + FormatVec(t) + " " + std::to_string(int(m)) + " " + std::to_string(int(w))); }
    void FakeActor::addLocalTorque(const NxVec3& t, NxForceMode m, bool w) { scene.Record("actor.addLocalTorque " + FormatVec(t) + " " + std::to_string(int(m)) + " " + std::to_string(int(w))); }
    // The counter appears only in the log. The actor stays awake until putToSleep is called, as no
    // time passes here.
    void FakeActor::wakeUp(NxReal c) { scene.Record("actor.wakeUp " + FormatReal(c)); sleeping = false; }
    void FakeActor::putToSleep() { scene.Record("actor.putToSleep"); sleeping = true; }
    void FakeActor::setSleepLinearVelocity(NxReal t) { scene.Record("actor.setSleepLinearVelocity " + FormatReal(t)); body.sleepLinearVelocity = t; }
    void FakeActor::setSleepAngularVelocity(NxReal t) { scene.Record("actor.setSleepAngularVelocity " + FormatReal(t)); body.sleepAngularVelocity = t; }
    // For a static actor d is left untouched and the result is false. For a dynamic one the copy
    // includes what the setters changed since creation.
    bool FakeActor::saveBodyToDesc(NxBodyDesc& d) const
    {
        scene.Record("actor.saveBodyToDesc");
        if (!dynamic)
            return false;
        d = body;
        return true;
    }

    // Packs the sizes of the different kinds into one vector: a box stores its dimensions, a
    // sphere (radius,0,0), a capsule (radius,height,0) and a wheel (radius,suspensionTravel,0).
    // setRadius, setHeight and getWorldBounds depend on this layout. Other kinds leave dims as it
    // was initialised.
    FakeShapeState::FakeShapeState(FakeActor& actor, const NxShapeDesc& d)
        : actor(actor), type(d.type), localPose(d.localPose), flags(d.shapeFlags), group(d.group),
          material(d.materialIndex), skinWidth(d.skinWidth), skeleton(d.ccdSkeleton)
    {
        if (auto* box = dynamic_cast<const NxBoxShapeDesc*>(&d))
            dims = box->dimensions;
        else if (auto* sphere = dynamic_cast<const NxSphereShapeDesc*>(&d))
            dims = NxVec3(sphere->radius, 0, 0);
        else if (auto* capsule = dynamic_cast<const NxCapsuleShapeDesc*>(&d))
            dims = NxVec3(capsule->radius, capsule->height, 0);
        else if (auto* wheel = dynamic_cast<const NxWheelShapeDesc*>(&d))
            dims = NxVec3(wheel->radius, wheel->suspensionTravel, 0);
        // The shape counts as a holder of the skeleton from here until its destructor or until
        // setCCDSkeleton swaps it. While the count is above zero, releaseCCDSkeleton refuses to
        // delete the skeleton.
        if (auto* held = static_cast<FakeCCDSkeleton*>(skeleton))
            ++held->references;
    }

    // Writes to the skeleton, so the skeleton has to outlive the shapes that hold it.
    FakeShapeState::~FakeShapeState()
    {
        if (auto* held = static_cast<FakeCCDSkeleton*>(skeleton))
            --held->references;
    }

    // The mesh and wheel makers are asked first, and a null from them means the next one gets its
    // turn. Any type left over that is not a sphere or capsule becomes a box, so a new kind must
    // be handled before the default.
    std::unique_ptr<FakeShapeState> MakeFakeShape(FakeActor& actor, const NxShapeDesc& d)
    {
        if (std::unique_ptr<FakeShapeState> mesh = MakeFakeMeshShape(actor, d))
            return mesh;
        if (std::unique_ptr<FakeShapeState> wheel = MakeFakeWheelShape(actor, d))
            return wheel;
        switch (d.type)
        {
            case NX_SHAPE_SPHERE: return std::make_unique<FakeShapeOf<NxSphereShape>>(actor, d);
            case NX_SHAPE_CAPSULE: return std::make_unique<FakeShapeOf<NxCapsuleShape>>(actor, d);
            default: return std::make_unique<FakeShapeOf<NxBoxShape>>(actor, d);
        }
    }

    template<class Kind>
    FakeShapeOf<Kind>::FakeShapeOf(FakeActor& actor, const NxShapeDesc& d) : FakeShapeState(actor, d)
    {
        // userData and name come from a base that depends on Kind, and this-> delays their lookup
        // until Kind is known. The members of FakeShapeState need no such help, as that base is
        // not a template.
        this->userData = d.userData;
        this->name = d.name;
    }

    template<class Kind>
    NxActor& FakeShapeOf<Kind>::getActor() const { return actor; }
    template<class Kind>
    void FakeShapeOf<Kind>::setFlag(NxShapeFlag f, bool v)
    {
        actor.scene.Record("shape.setFlag " + Hex(f) + " " + std::to_string(int(v)));
        flags = v ? (flags | f) : (flags & ~NxU32(f));
    }
    template<class Kind>
    void FakeShapeOf<Kind>::setGroup(NxCollisionGroup g) { actor.scene.Record("shape.setGroup " + std::to_string(g)); group = g; }
    template<class Kind>
    void FakeShapeOf<Kind>::setMaterial(NxMaterialIndex i) { actor.scene.Record("shape.setMaterial " + std::to_string(i)); material = i; }
    template<class Kind>
    void FakeShapeOf<Kind>::setSkinWidth(NxReal w) { actor.scene.Record("shape.setSkinWidth " + FormatReal(w)); skinWidth = w; }
    template<class Kind>
    void FakeShapeOf<Kind>::setLocalPose(const NxMat34& p) { actor.scene.Record("shape.setLocalPose " + FormatVec(p.t)); localPose = p; }
    template<class Kind>
    void FakeShapeOf<Kind>::setLocalPosition(const NxVec3& p) { actor.scene.Record("shape.setLocalPosition " + FormatVec(p)); localPose.t = p; }
    // Combines the actor's pose with the local one: the rotations are multiplied with the actor's
    // on the left, and the local offset is rotated before the actor's position is added. An actor
    // at (10,0,0) turned 90 degrees about z, with a shape at local (1,0,0), puts the shape at
    // (10,1,0).
    template<class Kind>
    NxMat34 FakeShapeOf<Kind>::getGlobalPose() const
    {
        NxMat34 world;
        const NxMat34& a = actor.pose;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                world.M.m[r][c] = a.M.m[r][0] * localPose.M.m[0][c] + a.M.m[r][1] * localPose.M.m[1][c] +
                                  a.M.m[r][2] * localPose.M.m[2][c];
        world.t = a * localPose.t;
        return world;
    }
    template<class Kind>
    void FakeShapeOf<Kind>::setGlobalPose(const NxMat34& p)
    {
        // The fake moves the actor so that the shape lands on the pose when its local pose is the identity.
        actor.scene.Record("shape.setGlobalPose " + FormatVec(p.t));
        actor.pose = p;
    }
    // The new skeleton is counted before the old one is let go. Setting the same one again takes
    // its count from 1 to 2 and back to 1, without passing zero. Null just drops the current one.
    template<class Kind>
    void FakeShapeOf<Kind>::setCCDSkeleton(NxCCDSkeleton* s)
    {
        auto* newSkeleton = static_cast<FakeCCDSkeleton*>(s);
        actor.scene.Record("shape.setCCDSkeleton " + (newSkeleton ? std::to_string(newSkeleton->id) : std::string("null")));
        if (newSkeleton)
            ++newSkeleton->references;
        if (auto* old = static_cast<FakeCCDSkeleton*>(skeleton))
            --old->references;
        skeleton = s;
    }
    // Builds an axis-aligned box around the shape's position and ignores rotation. For kinds other
    // than box and sphere the y axis is the long one: radius 0.5 and height 2 give half sizes
    // (0.5,1.5,0.5).
    template<class Kind>
    void FakeShapeOf<Kind>::getWorldBounds(NxBounds3& bounds) const
    {
        const NxVec3 c = getGlobalPosition();
        const NxVec3 half = type == NX_SHAPE_BOX      ? dims
                            : type == NX_SHAPE_SPHERE ? NxVec3(dims.x, dims.x, dims.x)
                                                      : NxVec3(dims.x, dims.x + dims.y / 2, dims.x);
        // include only enlarges, so whatever the caller's bounds already covered remains covered.
        bounds.include(c - half);
        bounds.include(c + half);
    }
    // Hits only when this very shape is the kit's raycastAnswer, whatever the ray and distance
    // are. Otherwise hit is left unchanged.
    template<class Kind>
    bool FakeShapeOf<Kind>::raycast(const NxRay& ray, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit, bool firstHit) const
    {
        actor.scene.Record("shape.raycast orig=" + FormatVec(ray.orig) + " dir=" + FormatVec(ray.dir) + " maxDist=" +
                           FormatReal(maxDist) + " hints=" + Hex(hintFlags) + " firstHit=" + std::to_string(int(firstHit)));
        if (actor.scene.sdk.kit.raycastAnswer != this)
            return false;
        hit = actor.scene.sdk.kit.raycastHit;
        // The method is const but hit.shape is a pointer to a changeable shape, hence the cast.
        hit.shape = const_cast<FakeShapeOf*>(this);
        return true;
    }
    template<class Kind>
    NxBoxShape* FakeShapeOf<Kind>::isBox()
    {
        // if constexpr is required: for other kinds this does not convert to NxBoxShape*, and an
        // ordinary if would still have to compile the return. isSphere and isCapsule work the same
        // way.
        if constexpr (std::is_same_v<Kind, NxBoxShape>)
            return this;
        return nullptr;
    }
    template<class Kind>
    NxSphereShape* FakeShapeOf<Kind>::isSphere()
    {
        if constexpr (std::is_same_v<Kind, NxSphereShape>)
            return this;
        return nullptr;
    }
    template<class Kind>
    NxCapsuleShape* FakeShapeOf<Kind>::isCapsule()
    {
        if constexpr (std::is_same_v<Kind, NxCapsuleShape>)
            return this;
        return nullptr;
    }
    template<class Kind>
    void FakeShapeOf<Kind>::setDimensions(const NxVec3& d) { actor.scene.Record("shape.setDimensions " + FormatVec(d)); dims = d; }
    // Writes the slot of dims where the constructor keeps the radius, so the next getWorldBounds
    // uses the new value.
    template<class Kind>
    void FakeShapeOf<Kind>::setRadius(NxReal r) { actor.scene.Record("shape.setRadius " + FormatReal(r)); dims.x = r; }
    template<class Kind>
    void FakeShapeOf<Kind>::setHeight(NxReal h) { actor.scene.Record("shape.setHeight " + FormatReal(h)); dims.y = h; }

    // The members are defined in this source file, so the compiler creates them only for the kinds
    // listed here. A new kind without its own line would fail at link time.
    template class FakeShapeOf<NxBoxShape>;
    template class FakeShapeOf<NxSphereShape>;
    template class FakeShapeOf<NxCapsuleShape>;
    template class FakeShapeOf<NxConvexShape>;
    template class FakeShapeOf<NxTriangleMeshShape>;
    template class FakeShapeOf<NxHeightFieldShape>;
    template class FakeShapeOf<NxWheelShape>;

    // Copies the mesh data, so the caller's arrays may go once this returns. The id stays 0 until
    // createCCDSkeleton sets it.
    FakeCCDSkeleton::FakeCCDSkeleton(const NxSimpleTriangleMesh& mesh) : id(0), meshFlags(mesh.flags)
    {
        const unsigned char* points = static_cast<const unsigned char*>(mesh.points);
        const unsigned char* tris = static_cast<const unsigned char*>(mesh.triangles);
        for (NxU32 v = 0; v < mesh.numVertices; ++v)
        {
            NxVec3 point;
            // Elements are found by byte stride, so the points may sit inside larger records: with
            // a stride of 16, vertex 2 starts at byte 32. memcpy avoids any demand on alignment,
            // and size_t keeps the product from wrapping at 32 bits.
            std::memcpy(&point, points + size_t(v) * mesh.pointStrideBytes, sizeof point);
            vertices.push_back(point);
        }
        for (NxU32 t = 0; t < mesh.numTriangles; ++t)
            for (int k = 0; k < 3; ++k)
            {
                NxU32 index;
                // Reads three 32-bit indices in a row from each triangle record and stores them in
                // one flat list. With a stride of 12, triangle 1 is read from bytes 12, 16 and 20
                // and lands in entries 3 to 5.
                std::memcpy(&index, tris + size_t(t) * mesh.triangleStrideBytes + k * sizeof(NxU32), sizeof index);
                triangles.push_back(index);
            }
    }

    NxCCDSkeleton* FakeSDK::createCCDSkeleton(const NxSimpleTriangleMesh& mesh)
    {
        const std::string text = "createCCDSkeleton vertices=" + std::to_string(mesh.numVertices) +
                                 " triangles=" + std::to_string(mesh.numTriangles) + " pointStride=" +
                                 std::to_string(mesh.pointStrideBytes) + " triangleStride=" +
                                 std::to_string(mesh.triangleStrideBytes) + " flags=" + std::to_string(mesh.flags);
        // Has to come before the constructor, which walks the arrays without checks of its own. A
        // rejected mesh uses up no id.
        if (!mesh.isValid())
        {
            kit.calls.push_back(text + " -> null");
            return nullptr;
        }
        skeletons.push_back(std::make_unique<FakeCCDSkeleton>(mesh));
        skeletons.back()->id = nextSkeletonId++;
        kit.calls.push_back(text + " -> " + std::to_string(skeletons.back()->id));
        return skeletons.back().get();
    }

    // Deletes the skeleton only when no shape holds it. A held one is logged with "held" at the
    // end and stays in the list; it is not deleted when the last shape lets go, so it takes
    // another release call to remove it.
    void FakeSDK::releaseCCDSkeleton(NxCCDSkeleton& skeleton)
    {
        for (size_t i = 0; i < skeletons.size(); ++i)
            if (skeletons[i].get() == &skeleton)
            {
                // Like the kit, a skeleton a shape holds stays.
                kit.calls.push_back("releaseCCDSkeleton " + std::to_string(skeletons[i]->id) +
                                    (skeletons[i]->references ? " held" : ""));
                if (skeletons[i]->references)
                    return;
                skeletons.erase(skeletons.begin() + long(i));
                return;
            }
        kit.calls.push_back("releaseCCDSkeleton unknown");
    }
}
