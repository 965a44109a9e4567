#pragma once
// The engine's way into 3D physics (IPhysics) and the ray-cast module (IRaycast). Made by the kit's
// start-up and destroyed by its clean-up; without the kit's SDK the mesh and height-field operations answer
// null. The cooking operations may run on the loading thread; the others belong to the main thread.

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Threads/Mutex.h"

class PhysicsModule : public IPhysics
{
public:
    virtual ~PhysicsModule() {}
    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override;
    void GetRigidbodyState(Rigidbody& body, RigidbodyState& outState) override;
    Vector3f GetRigidbodyVelocity(Rigidbody& body) override;
    // The manager's gravity; zero without a manager.
    Vector3f GetGravity() override;
    void* CreateNativeMesh(int kind, MemoryStream* cookedStream) override;
    void ReleaseNativeTriangleMesh(void* mesh) override;
    void ReleaseNativeConvexMesh(void* mesh) override;
    void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) override;
    MonoObject* CreateManagedCollision(const CollisionRecord& record) override;
    int GetColliderMaterial(Collider& collider) override;
    int GetMeshColliderMesh(MeshCollider& collider) override;
    bool CookMesh(Mesh& mesh, int kind, const Matrix4x4f& matrix, int transformType, MemoryStream& stream) override;
    void* CreateNativeMeshFromMesh(Mesh& mesh, int kind, const Matrix4x4f& matrix, int transformType) override;
    MemoryStream* CookMeshToNewStream(Mesh& mesh, int kind) override;
    void DeleteStream(MemoryStream* stream) override;
    void ReleaseHeightField(void* heightField) override;
    void* CreateHeightField(const HeightFieldDescription& description) override;
    void UpdateSkinnedCloth(SkinnedCloth& cloth, void* vertices, void* normals, void* tangents, int stride) override;
};

// Ray casts against the main scene for the engine's own callers: single rays with instance ids, and batches of
// short segments (particle moves) that worker threads may ask at once.
class PhysXRaycast : public IRaycast
{
public:
    // At most this many shapes take part in one batch.
    static constexpr int kMaxBatchShapes = 256;

    ~PhysXRaycast() override {}
    // Writes the nearest solid hit of each segment from the start of outResults (sized for one per segment).
    int BatchIntersect(const BatchedRaycast* segments, int segmentCount, BatchedRaycastResult* outResults,
        int layerMask, bool staticOnly) override;
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& outHit) override;

private:
    // Held around each shape's own ray test.
    FastMutex m_Lock;
};
