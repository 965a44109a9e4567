/*
 * Owns the kit's SDK and scenes in one process-wide state and drives them from the player loop
 * through hooks set by InitializePhysics. In a fixed step, bodies are simulated, their poses are
 * written back to the transforms and the collected reports are sent; Interpolate later places the
 * listed bodies between or beyond steps. Cloths live in scenes of their own, stepped as jobs once
 * per cloth update. After a level unload an empty main scene is replaced, and the materials and
 * manager settings are applied again to the new one. Ray queries read the main scene only.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/ControllerManagerHolder.h"
#include "Runtime/Physics/ErrorStream.h"
#include "Runtime/Physics/NovodexAllocator.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsKitFactory.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(PhysicsManager, "PhysicsManager")

namespace
{
    // What one cloth job steps: its scene by the smoothed frame time s, with gravity scaled by k.
    struct ClothJob
    {
        NxScene* scene;
        float s;
        // The fixed step divided by the smoothed frame time, as worked out in StartClothScenes.
        float k;
        Vector3f gravity;
    };

    // The process-wide physics state.
    struct PhysicsState
    {
        NxPhysicsSDK* sdk = nullptr;
        NxScene* mainScene = nullptr;
        NxScene* inactiveScene = nullptr;
        // One entry per slot, null while the slot has no scene. PickClothScene fills slots on
        // demand and StartClothScenes empties those without cloths.
        std::vector<NxScene*> clothScenes;
        PhysicsReports* reports = nullptr;
        ControllerManagerHolder* controllers = nullptr;
        PhysicsModule* module = nullptr;
        PhysXRaycast* raycast = nullptr;
        // The cloth stage of the frame: one job entry per slot, the group, the skinning started for it.
        std::vector<ClothJob> clothJobs;
        // -1 means that no group is waiting to be finished.
        JobGroupID clothGroup = -1;
        dynamic_array<SkinnedMeshRenderer*> skinning;
    };

    PhysicsState s_Physics;
    NovodexAllocator s_Allocator;
    ErrorStream s_ErrorStream;

    const Vector3f kDefaultGravity(0, -9.81f, 0);
    const int kDefaultSolverIterations = 6;
    const NxU32 kActorGroupFlags[NX_NUM_ACTOR_GROUPS] = { 0, 6, 14 };

    template<class T>
    T* NewPhysicsObject()
    {
        // Kit-side objects get at least 16-byte alignment, more if the type asks for it. They must
        // be destroyed with DeletePhysicsObject, which pairs the destructor with FreeMemory.
        return new (AllocateMemory(sizeof(T), kMemPhysics, alignof(T) > 16 ? int(alignof(T)) : 16, __FILE__, __LINE__))
            T();
    }

    template<class T>
    void DeletePhysicsObject(T*& object)
    {
        if (object == nullptr)
            return;
        object->~T();
        FreeMemory(object, kMemPhysics);
        object = nullptr;
    }

    // Main scene, inactive scene and cloth scenes share this descriptor: the kit's defaults, flags 64 only
    // (no simulation thread).
    NxSceneDesc PhysicsSceneDesc()
    {
        NxSceneDesc desc;
        desc.flags = NX_SF_DISABLE_SCENE_MUTEX;
        return desc;
    }

    void ApplyMainTiming(NxScene& scene)
    {
        // This gravity is only a starting value: AwakeAfterLoad sets the manager's gravity on the
        // main scene, and each cloth job sets its own before stepping.
        scene.setGravity(NxVec3(0, -9.81f, 0));
        scene.setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
    }

    // The cloths' particle count of a cloth scene.
    NxU32 ClothSceneLoad(NxScene& scene)
    {
        NxU32 load = 0;
        NxCloth** cloths = scene.getCloths();
        // A scene without a cloth list has load 0, and null entries are skipped.
        for (NxU32 i = 0; cloths != nullptr && i < scene.getNbCloths(); ++i)
            if (cloths[i] != nullptr)
                load += cloths[i]->getNumberOfParticles();
        return load;
    }

    // Step 1 of a scene replacement (and of clean-up): each live material's kit material is released,
    // its description kept when asked. Taken in the order of their kit indices, so a new scene makes them
    // again in the order the old one had them.
    struct SavedMaterial
    {
        PhysicMaterial* material;
        bool hadKitMaterial;
        NxMaterialDesc desc;
    };

    std::vector<SavedMaterial> ReleaseMaterials()
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(ClassID::PhysicMaterial, &objects, true);
        std::stable_sort(objects.begin(), objects.end(), [](Object* a, Object* b) {
            return static_cast<PhysicMaterial*>(a)->GetMaterialIndex() < static_cast<PhysicMaterial*>(b)->GetMaterialIndex();
        });
        std::vector<SavedMaterial> saved;
        for (Object* object : objects)
        {
            PhysicMaterial* material = static_cast<PhysicMaterial*>(object);
            // Materials without a kit material are recorded too, because RecreateSceneIfEmpty
            // awakes every entry and can then create one for them.
            SavedMaterial entry{ material, material->GetKitMaterial() != nullptr, NxMaterialDesc() };
            if (NxMaterial* kit = material->GetKitMaterial())
            {
                // The description has to be saved before the release, which ends the kit
                // material's life.
                kit->saveToDesc(entry.desc);
                if (s_Physics.mainScene)
                    s_Physics.mainScene->releaseMaterial(*kit);
                // Clearing the pointer keeps ReleaseNativeResources from releasing the same kit
                // material again later. The old index is left in place until a new one is known.
                material->SetKitMaterial(nullptr, material->GetMaterialIndex());
            }
            saved.push_back(entry);
        }
        return saved;
    }

    void ReleaseClothScenes()
    {
        for (NxScene*& scene : s_Physics.clothScenes)
            if (scene)
            {
                s_Physics.sdk->releaseScene(*scene);
                // The slot itself stays and only its pointer is cleared, so the vector keeps its
                // size.
                scene = nullptr;
            }
    }
}

// ---- Kit state -----------------------------------------------------------------------------------------

NxPhysicsSDK* GetPhysicsSDK() { return s_Physics.sdk; }
NxScene* GetDynamicsScene() { return s_Physics.mainScene; }
NxScene* GetInactiveScene() { return s_Physics.inactiveScene; }
const std::vector<NxScene*>& GetClothSceneSlots() { return s_Physics.clothScenes; }

PhysicsManager* GetPhysicsManagerPtr()
{
    // Gives null when the context has no physics manager, which the static hooks below check for.
    return dynamic_cast<PhysicsManager*>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}

// Dereferences without a check, so call it only where the manager is known to exist.
PhysicsManager& GetPhysicsManager() { return *GetPhysicsManagerPtr(); }

// Four slots per processor between the two limits: 1 processor gives 1 slot, 4 give 16, 7 give 28,
// and 8 or more give 32.
int ClothSceneSlotCount(int processorCount)
{
    if (processorCount < 2)
        return 1;
    return processorCount >= 8 ? 32 : 4 * processorCount;
}

PhysicsReports* GetPhysicsReports() { return s_Physics.reports; }

void AttachPhysicsReports()
{
    // Dropping earlier reports first means a second attach replaces them instead of leaking them.
    DetachPhysicsReports();
    if (s_Physics.mainScene == nullptr)
        return;
    s_Physics.reports = NewPhysicsObject<PhysicsReports>();
    s_Physics.mainScene->setUserTriggerReport(&s_Physics.reports->trigger);
    s_Physics.mainScene->setUserContactReport(&s_Physics.reports->contact);
    s_Physics.mainScene->setUserNotify(&s_Physics.reports->brokenJoint);
}

void DetachPhysicsReports()
{
    if (s_Physics.reports == nullptr)
        return;
    if (s_Physics.mainScene)
    {
        // The scene must let go of the report objects before they are deleted, or it would keep
        // pointers to freed memory.
        s_Physics.mainScene->setUserTriggerReport(nullptr);
        s_Physics.mainScene->setUserContactReport(nullptr);
        s_Physics.mainScene->setUserNotify(nullptr);
    }
    DeletePhysicsObject(s_Physics.reports);
}

// Builds the main scene with its starting rules and empty cloth slots. It is used at start-up and
// again by RecreateSceneIfEmpty, which must have released the old main scene and cloth scenes,
// since their pointers are overwritten here.
void CreatePhysicsScene()
{
    NxPhysicsSDK* sdk = s_Physics.sdk;
    if (sdk == nullptr)
        return;
    const NxSceneDesc desc = PhysicsSceneDesc();
    // The inactive scene is made once and survives a replacement of the main scene.
    if (s_Physics.inactiveScene == nullptr)
        s_Physics.inactiveScene = sdk->createScene(desc);
    s_Physics.mainScene = sdk->createScene(desc);
    NxScene* scene = s_Physics.mainScene;
    if (scene == nullptr)
        return;
    ApplyMainTiming(*scene);
    s_Physics.clothScenes.assign(size_t(ClothSceneSlotCount(GetProcessorCount())), nullptr);
    // The job list has the same length as the slot list, so one index serves both.
    s_Physics.clothJobs.assign(s_Physics.clothScenes.size(), ClothJob{});
    // A pair's flags are the union of both groups' flags: groups 0 and 1 give 0 | 6 = 6, groups 1
    // and 2 give 6 | 14 = 14. The order of the two groups makes no difference.
    for (NxActorGroup i = 0; i < NX_NUM_ACTOR_GROUPS; ++i)
        for (NxActorGroup j = 0; j < NX_NUM_ACTOR_GROUPS; ++j)
            scene->setActorGroupPairFlags(i, j, kActorGroupFlags[i] | kActorGroupFlags[j]);
    // A starting value only: SetupLayerCollisionMatrix later writes the collision flags from the
    // layer rows.
    scene->setGroupCollisionFlag(3, 3, false);
    // These two materials are created before those of any PhysicMaterial, in the first scene and
    // in a replacement alike. The second one reuses the descriptor with friction disabled.
    NxMaterialDesc material;
    scene->createMaterial(material);
    material.flags = NX_MF_DISABLE_FRICTION;
    scene->createMaterial(material);
}

// Chooses the scene for a new cloth. The first slot that has no scene, or whose scene carries no
// load, wins at once; otherwise the scene with the fewest particles does. Loads of 500, 300 and
// 300 pick the second slot, as an equal load does not displace an earlier one. The answer is null
// without an SDK, without slots or when the kit refuses a new scene.
NxScene* PickClothScene()
{
    if (s_Physics.sdk == nullptr)
        return nullptr;
    NxScene* best = nullptr;
    NxU32 bestLoad = 0;
    for (NxScene*& slot : s_Physics.clothScenes)
    {
        if (slot == nullptr)
        {
            // The slot is a reference, so the new scene is stored in the list and shared with
            // later callers.
            slot = s_Physics.sdk->createScene(PhysicsSceneDesc());
            if (slot)
                ApplyMainTiming(*slot);
            return slot;
        }
        if (slot->getNbCloths() == 0)
            return slot;
        const NxU32 load = ClothSceneLoad(*slot);
        if (load == 0)
            return slot;
        if (best == nullptr || load < bestLoad)
        {
            best = slot;
            bestLoad = load;
        }
    }
    return best;
}

// Starts the kit, registers the engine-facing interfaces and sets the player loop hooks. The
// module pointer marks the start as done and is set before the SDK is created, so after a failed
// creation further calls return at once until CleanupPhysics has run.
void InitializePhysics()
{
    // A started kit stays as it is: a second class start-up (a tool preparing the classes again) keeps it.
    if (s_Physics.module != nullptr)
        return;
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    s_Physics.raycast = NewPhysicsObject<PhysXRaycast>();
    // The interfaces are registered before the SDK exists and stay registered if it cannot be
    // created. Raycasts then find no main scene and report no hit.
    SetIRaycast(s_Physics.raycast);
    s_Physics.module = NewPhysicsObject<PhysicsModule>();
    SetIPhysics(s_Physics.module);

    NxPhysicsSDKDesc desc;
    desc.hwPageSize = 65536;
    desc.hwPageMax = 256;
    desc.hwConvexMax = 2048;
    desc.cookerThreadMask = 0;
    desc.flags = 0x80000000u;
    desc.gpuHeapSize = 128;
    desc.meshCacheSize = 0xFFFFFFFFu;
    const PhysicsKitFactory& kit = GetPhysicsKitFactory();
    // The allocator and the error stream are objects with static storage, so the pointers given to
    // the kit remain valid as long as it runs.
    s_Physics.sdk = kit.createSDK(NX_PHYSICS_SDK_VERSION, &s_Allocator, &s_ErrorStream, desc, nullptr);
    if (s_Physics.sdk == nullptr)
    {
        ErrorString("Couldn't load physics");
        return;
    }
    // A cooking library that fails to start is only logged; the scenes and hooks are still set up.
    if (!kit.initCooking(&s_Physics.sdk->getFoundationSDK().getAllocator(), &s_ErrorStream))
        ErrorString("Couldn't load physics ");
    s_Physics.sdk->setParameter(NX_IMPROVED_SPRING_SOLVER, 0);
    CreatePhysicsScene();
    s_Physics.controllers = NewPhysicsObject<ControllerManagerHolder>();

    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physicsPreStep = &PhysicsManager::ResetInterpolatedPoses;
    hooks.physicsSimulate = &PhysicsManager::FixedUpdate;
    hooks.physicsZeroStep = &PhysicsManager::SimulateZeroTime;
    hooks.physicsInterpolate = &PhysicsManager::Interpolate;
    hooks.clothUpdate = &PhysicsManager::UpdateCloth;
    // Unregistering first keeps the callback from being registered twice when physics is started
    // again.
    GetGlobalCallbacks().didUnloadLevel.Unregister(&PhysicsManager::RecreateSceneIfEmpty);
    GetGlobalCallbacks().didUnloadLevel.Register(&PhysicsManager::RecreateSceneIfEmpty);
}

// Tears down in dependency order: objects that use a scene go first, then the scenes, then the SDK
// that made them. Clearing the module pointer lets InitializePhysics start the kit again.
void CleanupPhysics()
{
    // A stopped kit has no scene to replace after a level load.
    GetGlobalCallbacks().didUnloadLevel.Unregister(&PhysicsManager::RecreateSceneIfEmpty);
    // The interface is withdrawn before its object is deleted, so nobody can fetch a dangling
    // pointer; the module below is handled the same way.
    SetIRaycast(nullptr);
    DeletePhysicsObject(s_Physics.raycast);
    SetIPhysics(nullptr);
    DeletePhysicsObject(s_Physics.module);
    // The two interfaces above exist even if the SDK could not be created, so they are removed
    // before this test.
    if (s_Physics.sdk == nullptr)
        return;
    DeletePhysicsObject(s_Physics.controllers);
    // Needs the main scene to be alive, since the kit materials are released through it. The
    // returned descriptions are not needed here.
    ReleaseMaterials();
    DetachPhysicsReports();
    if (s_Physics.mainScene)
        s_Physics.sdk->releaseScene(*s_Physics.mainScene);
    s_Physics.mainScene = nullptr;
    if (s_Physics.inactiveScene)
        s_Physics.sdk->releaseScene(*s_Physics.inactiveScene);
    s_Physics.inactiveScene = nullptr;
    ReleaseClothScenes();
    s_Physics.clothScenes.clear();
    // The foundation is reached through the SDK, so the reference is fetched before the SDK is
    // released.
    NxFoundationSDK& foundation = s_Physics.sdk->getFoundationSDK();
    s_Physics.sdk->release();
    foundation.release();
    s_Physics.sdk = nullptr;
}

NxControllerManager* GetControllerManager()
{
    return s_Physics.controllers != nullptr ? s_Physics.controllers->GetManager() : nullptr;
}

// ---- PhysicsManager ------------------------------------------------------------------------------------

PhysicsManager::PhysicsManager(MemoryLabel label)
    : GlobalGameManager(label), m_Gravity(kDefaultGravity), m_RaycastsHitTriggers(true), m_TransformFeed(true),
      m_CachedDefaultMaterial(nullptr), m_SolverIterationCount(kDefaultSolverIterations), m_SmoothedFrameTime(0),
      m_LayerCollisionMatrix(kLayerCount, 0xFFFFFFFFu)
{
    // A manager can exist without a running kit; it then just holds its settings.
    if (NxPhysicsSDK* sdk = s_Physics.sdk)
    {
        sdk->setParameter(NX_SKIN_WIDTH, 0.01f);
        sdk->setParameter(NX_CONTINUOUS_CD, 1.0f);
        sdk->setParameter(NX_CCD_EPSILON, 0.01f);
        SetupDefaultMaterial();
        AttachPhysicsReports();
        // Cached for SetTransformMessagesEnabled, which goes through these classes twice in each
        // fixed step.
        Object::FindAllDerivedClasses(ClassID::Collider, m_ColliderClasses, true);
    }
}

PhysicsManager::~PhysicsManager()
{
    DetachPhysicsReports();
}

void PhysicsManager::InitializeClass() { InitializePhysics(); }
void PhysicsManager::CleanupClass() { CleanupPhysics(); }

void PhysicsManager::Reset()
{
    GlobalGameManager::Reset();
    // Resets the stored value only. The scene receives it at the next AwakeAfterLoad, whereas the
    // skin width below goes to the kit at once.
    m_Gravity = kDefaultGravity;
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
    m_SolverIterationCount = kDefaultSolverIterations;
    if (s_Physics.sdk)
        s_Physics.sdk->setParameter(NX_SKIN_WIDTH, 0.01f);
}

void PhysicsManager::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    if (s_Physics.sdk == nullptr || s_Physics.mainScene == nullptr)
        return;
    s_Physics.mainScene->setGravity(NxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
    SetupLayerCollisionMatrix();
    if (GetManagerFromContext(ManagerContext::kPhysicsManager) != nullptr)
        SetupDefaultMaterial();
}

// Each pair is set once, from the row of the lower layer. If bit 5 of row 2 is clear, layers 2 and
// 5 do not collide, whatever bit 2 of row 5 says.
void PhysicsManager::SetupLayerCollisionMatrix()
{
    NxScene* scene = s_Physics.mainScene;
    if (scene == nullptr)
        return;
    // A file may hold fewer rows than layers: the missing ones collide with everything.
    for (int i = 0; i < kLayerCount; ++i)
    {
        const uint32_t row = size_t(i) < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[i] : 0xFFFFFFFFu;
        for (int j = i; j < kLayerCount; ++j)
            scene->setGroupCollisionFlag(NxCollisionGroup(i), NxCollisionGroup(j), ((row >> j) & 1u) != 0);
    }
}

void PhysicsManager::SetupDefaultMaterial()
{
    m_CachedDefaultMaterial = m_DefaultMaterial;
    NxScene* scene = s_Physics.mainScene;
    if (scene == nullptr)
        return;
    if (m_CachedDefaultMaterial)
    {
        // Does nothing while that asset has no kit material yet. Its own AwakeAfterLoad copies the
        // values once it has one, provided the manager's reference names it.
        m_CachedDefaultMaterial->ApplyToDefaultMaterial();
        return;
    }
    // Without an asset, material 0 gets fixed values: friction 0.6 and no bounce.
    NxMaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    desc.restitution = 0;
    desc.dirOfAnisotropy = NxVec3(1, 0, 0);
    if (NxMaterial* material = scene->getMaterialFromIndex(0))
        material->loadFromDesc(desc);
}

// Replaces the main scene after a level unload, but only if no actor, static shape, joint or cloth
// would lose its kit object. Saving and releasing come first, while the old scene still exists;
// creating and restoring follow on the new one.
void PhysicsManager::RecreateSceneIfEmpty()
{
    NxScene* scene = s_Physics.mainScene;
    if (s_Physics.sdk == nullptr || scene == nullptr)
        return;
    if (scene->getNbActors() != 0 || scene->getNbStaticShapes() != 0 || scene->getNbJoints() != 0)
        return;
    // Cloth components hold their kit cloths: a scene that still has one is kept, and so are the cloth scenes.
    if (scene->getNbCloths() != 0)
        return;
    for (NxScene* clothScene : s_Physics.clothScenes)
        if (clothScene != nullptr && clothScene->getNbCloths() != 0)
            return;

    const std::vector<SavedMaterial> saved = ReleaseMaterials();
    DetachPhysicsReports();
    ReleaseClothScenes();
    s_Physics.sdk->releaseScene(*scene);
    // Cleared at once so that GetDynamicsScene cannot hand out the released scene if no new one
    // can be made.
    s_Physics.mainScene = nullptr;

    CreatePhysicsScene();
    AttachPhysicsReports();

    for (const SavedMaterial& entry : saved)
    {
        if (entry.hadKitMaterial && s_Physics.mainScene)
        {
            NxMaterial* material = s_Physics.mainScene->createMaterial(entry.desc);
            // The new scene may assign another index, so the pointer and the index are updated
            // together.
            if (material)
                entry.material->SetKitMaterial(material, material->getMaterialIndex());
            else
            {
                ErrorString(std::string("Invalid physics material ") + entry.material->GetName());
                entry.material->SetKitMaterial(nullptr, 0);
            }
        }
        // Run for every entry: a recreated kit material is reloaded from the asset's fields, and a
        // missing one gets another attempt at creation.
        entry.material->AwakeAfterLoad(0);
    }
    // The new scene starts with default gravity and collision flags, so the manager applies its
    // gravity, layer matrix and default material again.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AwakeAfterLoad(0);
}

// Switches whether collider classes receive transform-change messages. It is turned off while
// physics itself writes poses, so colliders do not react to poses that came from the kit, and it
// must be turned on again afterwards.
void PhysicsManager::SetTransformMessagesEnabled(bool enabled)
{
    if (HasMessageRegistry())
        for (int classID : m_ColliderClasses)
            GetMessageHandler().SetMessageSupported(classID, Messages::kOnTransformChanged.messageID, enabled);
    m_TransformFeed = enabled;
}

namespace
{
    Vector3f FromKit(const NxVec3& v) { return Vector3f(v.x, v.y, v.z); }
    Quaternionf FromKit(const NxQuat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

    Transform* BodyTransform(const Rigidbody& body)
    {
        Nerra::GameObject* gameObject = body.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    }

    template<class Visit>
    void ForEachInterpolated(PhysicsManager& manager, Visit visit)
    {
        ListElement& head = manager.GetInterpolationList();
        for (ListElement* e = head.GetNext(); e != &head;)
        {
            // The successor is read before the visit, so the visitor may unlink the current node.
            ListElement* next = e->GetNext();
            visit(*static_cast<RigidbodyInterpolationNode*>(e));
            e = next;
        }
    }
}

// One fixed step. The pose before the step is recorded first, as Interpolate blends from it to the
// pose after the step. Reports are processed last, so their receivers already see the moved
// transforms.
void PhysicsManager::FixedUpdate()
{
    if (s_Physics.sdk == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr)
        ForEachInterpolated(*manager, [](RigidbodyInterpolationNode& node) {
            // A teleport suppresses interpolation only until the next fixed step clears the mark
            // here.
            node.teleported = 0;
            NxActor* actor = node.body->GetActor();
            if (node.body->GetInterpolation() == Rigidbody::kInterpolate && actor != nullptr)
            {
                node.position = FromKit(actor->getGlobalPosition());
                node.rotation = FromKit(actor->getGlobalOrientationQuat());
            }
        });
    if (s_Physics.inactiveScene)
        s_Physics.inactiveScene->flushCaches();
    NxScene* scene = s_Physics.mainScene;
    if (scene == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    scene->simulate(time->GetFixedDeltaTime());
    scene->flushStream();
    // The second argument makes the call wait for the step to finish; poses may be read only after
    // that.
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    if (manager == nullptr)
        return;

    manager->SetTransformMessagesEnabled(false);
    manager->WriteBackBodies();
    manager->SetTransformMessagesEnabled(true);
    ProcessPhysicsReports();
}

void PhysicsManager::WriteBackBodies()
{
    // Parents before children, so a child body's own pose is written last.
    for (int depth = 0; depth < kDepthListCount; ++depth)
    {
        ListElement& head = GetDepthList(depth);
        for (ListElement* e = head.GetNext(); e != &head;)
        {
            ListElement* next = e->GetNext();
            Rigidbody& body = *static_cast<ListNode<Rigidbody>*>(e)->GetData();
            NxActor* actor = body.GetActor();
            Transform* transform = BodyTransform(body);
            // Sleeping bodies have not moved, so their transforms are left alone, as are those of
            // bodies flagged as moved kinematically.
            if (actor != nullptr && transform != nullptr && !actor->isSleeping() && !body.GetKinematicMoved())
            {
                transform->SetPositionAndRotation(FromKit(actor->getGlobalPosition()),
                    FromKit(actor->getGlobalOrientationQuat()));
                Nerra::GameObject& gameObject = body.GetGameObject();
                // The velocity is fetched only if some component listens for the message.
                if ((gameObject.GetMessageMask() & Nerra::kHasDidVelocityChange) != 0)
                {
                    Vector3f velocity = FromKit(actor->getLinearVelocity());
                    // The message carries the address of a local variable, so a receiver must copy
                    // the velocity during the call and not keep the pointer.
                    MessageData data(Messages::kOnDidVelocityChange.parameterClassID, reinterpret_cast<intptr_t>(&velocity));
                    gameObject.SendMessage(Messages::kOnDidVelocityChange, data);
                }
            }
            e = next;
        }
    }
}

// Runs a step of zero length to obtain and send reports without advancing time. Unlike FixedUpdate
// it writes no poses back to the transforms.
void PhysicsManager::SimulateZeroTime()
{
    NxScene* scene = s_Physics.mainScene;
    if (scene == nullptr)
        return;
    scene->simulate(0);
    scene->flushCaches();
    scene->flushStream();
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    ProcessPhysicsReports();
}

// Puts the listed bodies' transforms back on their true kit poses, undoing the displayed pose that
// Interpolate left there.
void PhysicsManager::ResetInterpolatedPoses()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    ForEachInterpolated(*manager, [](RigidbodyInterpolationNode& node) {
        NxActor* actor = node.body->GetActor();
        Transform* transform = BodyTransform(*node.body);
        if (actor != nullptr && transform != nullptr && !actor->isSleeping())
            transform->SetPositionAndRotation(FromKit(actor->getGlobalPosition()), FromKit(actor->getGlobalOrientationQuat()));
    });
}

void PhysicsManager::Interpolate()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    TimeManager* time = GetTimeManagerPtr();
    // A list whose head points to itself is empty, and then the message switching is skipped as
    // well.
    if (manager == nullptr || time == nullptr || manager->GetInterpolationList().GetNext() == &manager->GetInterpolationList())
        return;
    manager->SetTransformMessagesEnabled(false);
    const bool registry = HasMessageRegistry();
    // Rigidbodies are silenced along with the colliders, so an interpolated pose is not taken for
    // a move made by the user.
    if (registry)
        GetMessageHandler().SetMessageSupported(ClassID::Rigidbody, Messages::kOnTransformChanged.messageID, false);
    // The time shown on screen beyond the last fixed step. With a fixed time of 1.00, a dynamic
    // time of 1.015 and a step of 0.02, elapsed is 0.015 and t is 0.75.
    const float elapsed = float(time->GetDynamicTime().currentTime) - float(time->GetFixedTime());
    const float step = time->GetFixedDeltaTime();
    float t = step > 0 ? elapsed / step : 0.0f;
    // Only t is limited to 0..1. Extrapolation uses elapsed unlimited.
    t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
    ForEachInterpolated(*manager, [elapsed, t](RigidbodyInterpolationNode& node) {
        NxActor* actor = node.body->GetActor();
        Transform* transform = BodyTransform(*node.body);
        if (node.teleported != 0 || actor == nullptr || transform == nullptr || actor->isSleeping())
            return;
        const Vector3f current = FromKit(actor->getGlobalPosition());
        const Quaternionf currentRotation = FromKit(actor->getGlobalOrientationQuat());
        Vector3f position;
        Quaternionf rotation;
        if (node.body->GetInterpolation() == Rigidbody::kInterpolate)
        {
            // Blends from the pose before the step to the current one: from x = 1 to x = 2 with t
            // = 0.75 gives 1.75. The display therefore trails the simulation by up to one step.
            position = current * t + node.position * (1 - t);
            rotation = QuaternionSlerp(node.rotation, currentRotation, t);
        }
        else if (node.body->GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // Continues at the current velocity: 10 units per second for 0.015 seconds puts the
            // body 0.15 ahead.
            position = current + FromKit(actor->getLinearVelocity()) * elapsed;
            const Vector3f omega = FromKit(actor->getAngularVelocity());
            const float w = Magnitude(omega);
            Quaternionf delta(0, 0, 0, 1);
            // Below this speed the rotation stays the identity, which also avoids dividing by a
            // value near zero.
            if (w > 1e-5f)
            {
                // A quaternion takes half the angle: 2 radians per second for 0.015 seconds turn
                // 0.03, so h is 0.015. Dividing omega by w in the next line gives the unit axis,
                // scaled by sin(h).
                const float h = elapsed * w * 0.5f;
                const Vector3f axis = omega * (std::sin(h) / w);
                delta = Quaternionf(axis.x, axis.y, axis.z, std::cos(h));
                const float length = Magnitude(delta);
                delta = length >= 1e-5f ? delta / length : Quaternionf(0, 0, 0, 1);
            }
            // The angular velocity is in world space, so the extra turn is applied on the left of
            // the current rotation.
            rotation = delta * currentRotation;
        }
        else
            return;
        transform->SetPositionAndRotation(position, rotation);
    });
    manager->SetTransformMessagesEnabled(true);
    if (registry)
        GetMessageHandler().SetMessageSupported(ClassID::Rigidbody, Messages::kOnTransformChanged.messageID, true);
}

void PhysicsManager::UpdateCloth()
{
    // Starting and finishing are separate steps because the jobs run in between; the finishing
    // call must follow before the skinned output is used.
    StartClothScenes();
    FinishClothScenes();
}

namespace
{
    // One cloth scene on a worker: gravity and the cloths' external accelerations scaled to the ratio of the
    // fixed step to the smoothed frame time, a step of that time, then each skinned cloth writes its results
    // over its renderer's skinned output.
    intptr_t StepClothScene(void* userData)
    {
        const ClothJob& job = *static_cast<const ClothJob*>(userData);
        const Vector3f gravity = job.gravity * job.k;
        job.scene->setGravity(NxVec3(gravity.x, gravity.y, gravity.z));
        NxCloth** cloths = job.scene->getCloths();
        // The count is taken once and used again after the step, so no cloth may be added to or
        // removed from the scene while its job runs.
        const NxU32 count = cloths != nullptr ? job.scene->getNbCloths() : 0;
        for (NxU32 i = 0; i < count; ++i)
            if (cloths[i] != nullptr)
                cloths[i]->setExternalAcceleration(cloths[i]->getExternalAcceleration() * job.k);
        job.scene->simulate(job.s);
        job.scene->flushStream();
        job.scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        for (NxU32 i = 0; i < count; ++i)
            if (cloths[i] != nullptr)
                if (auto* cloth = dynamic_cast<SkinnedCloth*>(static_cast<Nerra::Cloth*>(cloths[i]->userData)))
                    cloth->WriteBackSkinnedVertices();
        return 0;
    }
}

// Prepares and launches one job per scene that has cloths. FinishClothScenes must follow, as the
// jobs use scene pointers and job entries that have to stay in place until the group is done.
void PhysicsManager::StartClothScenes()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    TimeManager* time = GetTimeManagerPtr();
    if (manager == nullptr || time == nullptr)
        return;
    const float delta = time->GetDeltaTime();
    float& smoothed = manager->m_SmoothedFrameTime;
    // The first frame sets the average directly; afterwards each frame counts for 1 percent. An
    // average of 0.020 and a frame of 0.030 give 0.0201, so a single slow frame hardly changes the
    // cloth step.
    smoothed = smoothed == 0 ? delta : 0.01f * delta + 0.99f * smoothed;
    if (s_Physics.sdk == nullptr || s_Physics.clothScenes.empty())
        return;

    // Fresh skinned vertices for the skinned cloths before their scenes step.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &s_Physics.skinning);

    JobScheduler* scheduler = GetJobScheduler();
    s_Physics.clothGroup = scheduler != nullptr ? scheduler->CreateGroup(int(s_Physics.clothScenes.size())) : -1;
    // With a fixed step of 0.02 and a smoothed time of 0.01, k is 2 and a gravity of -9.81 becomes
    // -19.62. A smoothed time of 0 gives 0 instead of a division by zero.
    const float k = smoothed > 0 ? time->GetFixedDeltaTime() / smoothed : 0.0f;
    for (size_t slot = 0; slot < s_Physics.clothScenes.size(); ++slot)
    {
        NxScene*& scene = s_Physics.clothScenes[slot];
        if (scene == nullptr)
            continue;
        if (scene->getNbCloths() == 0)
        {
            // A scene whose last cloth is gone is released here, and the empty slot can get a new
            // scene from PickClothScene later.
            s_Physics.sdk->releaseScene(*scene);
            scene = nullptr;
            continue;
        }
        // The job gets the address of this entry, so the list must not be resized before the group
        // has finished.
        ClothJob& job = s_Physics.clothJobs[slot];
        job = ClothJob{ scene, smoothed, k, manager->GetGravity() };
        // Without a scheduler or a free group the scene steps here and now.
        if (s_Physics.clothGroup < 0 || !scheduler->AddJob(s_Physics.clothGroup, &StepClothScene, &job))
            StepClothScene(&job);
    }
}

// Waits for the jobs before copying the skinned vertices, because skinned cloths write into that
// output. If every scene was stepped directly there is no group, and only the copying remains.
void PhysicsManager::FinishClothScenes()
{
    if (s_Physics.clothGroup >= 0)
    {
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitGroup(s_Physics.clothGroup);
        s_Physics.clothGroup = -1;
    }
    if (!s_Physics.skinning.empty())
        SkinnedMeshRenderer::CopyCPUSkinToBuffers(s_Physics.skinning);
    // Emptied so that the next frame starts a new list and no renderer pointer is kept between
    // frames.
    s_Physics.skinning.clear();
}

namespace
{
    // The kit expects a finite distance, so infinity becomes its largest number.
    float KitDistance(float distance) { return std::isinf(distance) ? NX_MAX_REAL : distance; }

    NxRay KitRay(const Ray& ray)
    {
        NxRay kitRay;
        kitRay.orig = NxVec3(ray.origin.x, ray.origin.y, ray.origin.z);
        kitRay.dir = NxVec3(ray.direction.x, ray.direction.y, ray.direction.z);
        return kitRay;
    }

    // Appends every hit the kit reports and lets it go on.
    class RaycastCollector : public NxUserRaycastReport
    {
    public:
        explicit RaycastCollector(std::vector<PhysicsManager::RaycastHit>& hits) : m_Hits(&hits) {}
        bool onHit(const NxRaycastHit& hit) override
        {
            PhysicsManager::RaycastHit record;
            PhysicsManager::FillRaycastHit(hit, record);
            m_Hits->push_back(record);
            // Returning true asks the kit for further hits; false would end the query at this one.
            return true;
        }

    private:
        std::vector<PhysicsManager::RaycastHit>* m_Hits;
    };
}

void PhysicsManager::FillRaycastHit(const NxRaycastHit& hit, RaycastHit& outHit)
{
    outHit.point = Vector3f(hit.worldImpact.x, hit.worldImpact.y, hit.worldImpact.z);
    outHit.normal = Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z);
    outHit.faceID = hit.faceID;
    outHit.distance = hit.distance;
    outHit.uv = Vector2f(hit.u, hit.v);
    // The shape's user data is read as its Collider, so whatever creates shapes in the main scene
    // must store that pointer there. A hit without a shape gives null.
    outHit.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
}

// Finds the nearest hit only. On a miss, or without a scene, outHit keeps its old contents. The
// mask selects collision groups by bit, so 1 << 5 tests group 5 alone.
bool PhysicsManager::Raycast(const Ray& ray, float maxDistance, RaycastHit& outHit, int layerMask)
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    NxRaycastHit hit;
    if (scene->raycastClosestShape(KitRay(ray), NX_ALL_SHAPES, hit, NxU32(layerMask), KitDistance(maxDistance),
            0xFFFFFFFFu) == nullptr)
        return false;
    FillRaycastHit(hit, outHit);
    return true;
}

// The result is a reference to one shared list that the next call overwrites, so copy the hits to
// keep them. They stand in the order the kit reports them, with no sorting by distance, and the
// list is empty without a scene.
const std::vector<PhysicsManager::RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float maxDistance,
    int layerMask)
{
    // Made on first use and reused by every call: the queries run on the main thread only.
    static std::vector<RaycastHit> s_Hits;
    s_Hits.clear();
    if (NxScene* scene = GetDynamicsScene())
    {
        RaycastCollector collector(s_Hits);
        scene->raycastAllShapes(KitRay(ray), collector, NX_ALL_SHAPES, NxU32(layerMask), KitDistance(maxDistance),
            0xFFFFFFFFu);
    }
    return s_Hits;
}
