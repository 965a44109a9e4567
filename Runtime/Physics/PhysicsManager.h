#pragma once
// The 3D physics manager: starts and stops the physics kit, owns its scenes, and holds the project's physics
// settings (gravity, layer collision matrix, default material, solver iterations), which it applies to the kit.

#include <cmath>
#include <cstdint>
#include <vector>

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class Collider;
struct Ray;
class PhysicMaterial;

class PhysicsManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::PhysicsManager;
    static constexpr int kLayerCount = 32;
    static constexpr int kMinSolverIterations = 1;
    static constexpr int kMaxSolverIterations = 100;
    // Bodies are kept by hierarchy depth; the last list takes every deeper one.
    static constexpr int kDepthListCount = 64;

    explicit PhysicsManager(MemoryLabel label);
    ~PhysicsManager() override;

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // The class initialisation and clean-up: start and stop the kit.
    static void InitializeClass();
    static void CleanupClass();

    const Vector3f& GetGravity() const { return m_Gravity; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    // Read by colliders when they make or change a trigger shape.
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    bool GetTransformFeed() const { return m_TransformFeed; }
    // Turns the collider classes' handling of transform changes off or on, and the feed flag with it.
    void SetTransformMessagesEnabled(bool enabled);
    // The heads of the bodies' depth lists and of the interpolation list.
    ListElement& GetDepthList(int depth) { return m_DepthLists[depth]; }
    ListElement& GetInterpolationList() { return m_InterpolationList; }
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    // The layers that a layer collides with (bit n: layer n); a row the matrix lacks collides with all.
    uint32_t GetLayerCollisionMask(uint32_t layer) const
    {
        return layer < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[layer] : 0xFFFFFFFFu;
    }
    const PPtr<PhysicMaterial>& GetDefaultMaterialReference() const { return m_DefaultMaterial; }
    void SetDefaultMaterialReference(const PPtr<PhysicMaterial>& material) { m_DefaultMaterial = material; }
    // The resolved default material of the last SetupDefaultMaterial.
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }
    const std::vector<int>& GetColliderClasses() const { return m_ColliderClasses; }

    // Applies the upper triangle (j >= i) of the matrix to the main scene's shape groups; missing rows
    // count as all set.
    void SetupLayerCollisionMatrix();
    // Applies m_DefaultMaterial (or friction 0.6 without bounce) to the main scene's material 0.
    void SetupDefaultMaterial();

    // After a level load destroyed the previous level: a new main scene when nothing is left in it.
    static void RecreateSceneIfEmpty();

    // The hit record of the script queries, laid out like the managed record (the bindings copy it).
    struct RaycastHit
    {
        Vector3f point;
        Vector3f normal;
        uint32_t faceID;
        float distance;
        Vector2f uv;  // barycentric u, v inside the hit triangle
        Collider* collider;
    };
    // The closest shape on one of the mask's layers along the ray; an infinite distance is the largest float.
    static bool Raycast(const Ray& ray, float maxDistance, RaycastHit& outHit, int layerMask);
    // Every shape the kit reports along the ray, in its order, into one process-wide array (until the next call).
    static const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float maxDistance, int layerMask);
    // A record from the kit's hit; the collider from the shape's user data.
    static void FillRaycastHit(const NxRaycastHit& hit, RaycastHit& outHit);

    // The fixed step's write-back: every awake body of the depth lists that was not moved as a kinematic one
    // gets its actor's pose, parents first, and "OnDidVelocityChange" when its game object asks for it. The
    // fixed step runs it with the colliders' transform handling off.
    void WriteBackBodies();

    // The player loop's physics hooks.
    static void FixedUpdate();
    static void SimulateZeroTime();
    static void ResetInterpolatedPoses();
    static void Interpolate();
    // The cloth stage: StartClothScenes, then at once FinishClothScenes.
    static void UpdateCloth();
    // Smooths the frame time, starts the skinning for the skinned cloths, releases the cloth scenes left
    // without cloth and steps each other one in a job of the frame's group.
    static void StartClothScenes();
    // Waits for the cloth jobs and finishes the skinning they started.
    static void FinishClothScenes();
    float GetSmoothedFrameTime() const { return m_SmoothedFrameTime; }

private:
    Vector3f m_Gravity;
    bool m_RaycastsHitTriggers;
    bool m_TransformFeed;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial;
    int m_SolverIterationCount;
    std::vector<int> m_ColliderClasses;
    float m_SmoothedFrameTime;
    std::vector<uint32_t> m_LayerCollisionMatrix;
    ListElement m_DepthLists[kDepthListCount];
    ListElement m_InterpolationList;
};

// The kit handles; null before start-up, after a failed start-up and after clean-up.
NxPhysicsSDK* GetPhysicsSDK();
NxScene* GetDynamicsScene();
NxScene* GetInactiveScene();
// Start-up and shut-down of the kit (the class callbacks of PhysicsManager).
void InitializePhysics();
void CleanupPhysics();
// Creates the main scene, and the inactive scene when there is none yet.
void CreatePhysicsScene();
// A cloth scene for a new skinned cloth: an empty slot gets a new scene; else the least loaded.
NxScene* PickClothScene();
// Cloth scene slots for a processor count: 1 below 2 processors, else 4 per processor, at most 32.
int ClothSceneSlotCount(int processorCount);
const std::vector<NxScene*>& GetClothSceneSlots();

// The manager in its ManagerContext slot; null when the slot holds none.
PhysicsManager* GetPhysicsManagerPtr();
PhysicsManager& GetPhysicsManager();

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    constexpr uint32_t kVectorNodeFlag = 0x200000;
    transfer.Transfer(m_Gravity, "m_Gravity", 0x800 | kVectorNodeFlag);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 0x800);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Fields 3 to 7 live in the kit only.
        NxPhysicsSDK* sdk = GetPhysicsSDK();
        float bounceThreshold = 2, sleepVelocity = 0.15f, sleepAngularVelocity = 0.14f, maxAngularVelocity = 7;
        float minPenetration = 1.0f;
        int solverIterations = m_SolverIterationCount;
        if constexpr (TransferFunction::IsWriting())
        {
            if (sdk)
            {
                bounceThreshold = -sdk->getParameter(NX_BOUNCE_THRESHOLD);
                sleepVelocity = std::sqrt(sdk->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
                sleepAngularVelocity = std::sqrt(sdk->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED));
                maxAngularVelocity = sdk->getParameter(NX_MAX_ANGULAR_VELOCITY);
                minPenetration = sdk->getParameter(NX_SKIN_WIDTH);
            }
        }
        transfer.Transfer(bounceThreshold, "m_BounceThreshold");
        transfer.Transfer(sleepVelocity, "m_SleepVelocity");
        transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
        transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
        transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
        transfer.Transfer(solverIterations, "m_SolverIterationCount");
        if constexpr (TransferFunction::IsReading())
        {
            // Without the kit these are read and dropped.
            if (sdk)
            {
                sdk->setParameter(NX_BOUNCE_THRESHOLD, -bounceThreshold);
                sdk->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, sleepVelocity * sleepVelocity);
                sdk->setParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, sleepAngularVelocity * sleepAngularVelocity);
                sdk->setParameter(NX_MAX_ANGULAR_VELOCITY, maxAngularVelocity);
                sdk->setParameter(NX_SKIN_WIDTH, minPenetration);
                m_SolverIterationCount = solverIterations < kMinSolverIterations   ? kMinSolverIterations
                                         : solverIterations > kMaxSolverIterations ? kMaxSolverIterations
                                                                                   : solverIterations;
            }
        }
        transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
        transfer.Align();
        transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    }
}
