/*
 * Forwards the engine's physics requests to bodies, colliders, the mesh cooker and the physics
 * kit, and answers ray queries in terms of instance IDs. Functions that need the kit fetch its
 * handle on every call and return null or do nothing while there is none. A mesh passes from
 * cooking into a memory stream, and from that stream into a native mesh that the caller must
 * release. The batched query gathers candidate shapes once for the whole batch, then narrows them
 * segment by segment.
 */
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/PhysicsModule.h"

#include <cmath>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/BaseClasses/RigidbodyState.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/HeightFieldDescription.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"

void PhysicsModule::SetRigidbodyState(Rigidbody& body, const RigidbodyState& state)
{
    body.SetPosition(state.position);
    body.SetRotation(state.rotation);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidbodyState(Rigidbody& body, RigidbodyState& outState)
{
    outState.position = body.GetPosition();
    outState.rotation = body.GetRotation();
    outState.velocity = body.GetVelocity();
    outState.angularVelocity = body.GetAngularVelocity();
}

namespace
{
    // Any other kind value is treated as a triangle mesh.
    constexpr int kConvexKind = 1;
}

Vector3f PhysicsModule::GetRigidbodyVelocity(Rigidbody& body) { return body.GetVelocity(); }

Vector3f PhysicsModule::GetGravity()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager ? manager->GetGravity() : Vector3f(0, 0, 0);
}

// The kind must match the one the stream was cooked with. The result loses its type, so the caller
// has to remember the kind and pick the matching release function; the casts there check nothing.
void* PhysicsModule::CreateNativeMesh(int kind, MemoryStream* cookedStream)
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr || cookedStream == nullptr)
        return nullptr;
    if (kind == kConvexKind)
        return sdk->createConvexMesh(*cookedStream);
    return sdk->createTriangleMesh(*cookedStream);
}

void PhysicsModule::ReleaseNativeTriangleMesh(void* mesh)
{
    if (NxPhysicsSDK* sdk = GetPhysicsSDK(); sdk != nullptr && mesh != nullptr)
        sdk->releaseTriangleMesh(*static_cast<NxTriangleMesh*>(mesh));
}

void PhysicsModule::ReleaseNativeConvexMesh(void* mesh)
{
    if (NxPhysicsSDK* sdk = GetPhysicsSDK(); sdk != nullptr && mesh != nullptr)
        sdk->releaseConvexMesh(*static_cast<NxConvexMesh*>(mesh));
}

void PhysicsModule::SetCapsuleColliderHeight(CapsuleCollider& collider, float height)
{
    // Callers outside this module hold the collider as a component: only a real capsule collider is set.
    if (auto* capsule = dynamic_cast<CapsuleCollider*>(reinterpret_cast<Nerra::Component*>(&collider)))
        capsule->SetHeight(height);
}
// Gives null as long as no factory is registered.
MonoObject* PhysicsModule::CreateManagedCollision(const CollisionRecord& record)
{
    ManagedCollisionFactory factory = GetManagedCollisionFactory();
    return factory != nullptr ? factory(record) : nullptr;
}
int PhysicsModule::GetColliderMaterial(Collider& collider) { return collider.GetMaterial().GetInstanceID(); }
int PhysicsModule::GetMeshColliderMesh(MeshCollider& collider) { return collider.GetSharedMesh().GetInstanceID(); }

bool PhysicsModule::CookMesh(Mesh& mesh, int kind, const Matrix4x4f& matrix, int transformType, MemoryStream& stream)
{
    // The leading :: selects the free function. Without it the name would resolve to this member,
    // which would call itself without end.
    return ::CookMesh(mesh, kind, matrix, transformType, stream);
}

// The cooked bytes live in a stream local to this call, so only the native mesh outlives it. Null
// means that cooking failed or that the kit is not running.
void* PhysicsModule::CreateNativeMeshFromMesh(Mesh& mesh, int kind, const Matrix4x4f& matrix, int transformType)
{
    MemoryStream stream;
    if (!::CookMesh(mesh, kind, matrix, transformType, stream))
        return nullptr;
    return CreateNativeMesh(kind, &stream);
}

MemoryStream* PhysicsModule::CookMeshToNewStream(Mesh& mesh, int kind)
{
    // May run on the loading thread: it touches only the mesh and the new stream.
    MemoryStream* stream =
        new (AllocateMemory(sizeof(MemoryStream), kMemPhysics, 16, __FILE__, __LINE__)) MemoryStream();
    ::CookMesh(mesh, kind, Matrix4x4f::Identity(), 0, *stream);
    // The caller owns the stream and must hand it to DeleteStream, since it was built by placement
    // new in labelled memory and a plain delete would not match.
    return stream;
}

void PhysicsModule::DeleteStream(MemoryStream* stream)
{
    if (stream == nullptr)
        return;
    // Placement new needs an explicit destructor call before the memory goes back, and the label
    // must be the one used in CookMeshToNewStream.
    stream->~MemoryStream();
    FreeMemory(stream, kMemPhysics);
}

void PhysicsModule::ReleaseHeightField(void* heightField)
{
    if (NxPhysicsSDK* sdk = GetPhysicsSDK(); sdk != nullptr && heightField != nullptr)
        sdk->releaseHeightField(*static_cast<NxHeightField*>(heightField));
}

void* PhysicsModule::CreateHeightField(const HeightFieldDescription& description)
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    return sdk != nullptr ? sdk->createHeightField(description) : nullptr;
}

void PhysicsModule::UpdateSkinnedCloth(SkinnedCloth& cloth, void* vertices, void* normals, void* tangents, int stride)
{
    cloth.SetSkinnedVertices(vertices, normals, tangents, stride);
}

namespace
{
    void FillModuleHit(const Collider& collider, const Vector3f& point, const Vector3f& normal, RaycastHit& outHit)
    {
        outHit.point = point;
        outHit.normal = normal;
        outHit.colliderInstanceID = collider.GetInstanceID();
        const Rigidbody* body = collider.GetAttachedRigidbody();
        // A collider without a body reports its own ID here: collider 40 alone gives 40 in both
        // fields.
        outHit.bodyInstanceID = body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
    }

    // Temporary arrays of the frame's allocator, freed at scope end.
    template<class T>
    struct TemporaryArray
    {
        // This is raw memory: no element constructor or destructor runs, so an entry may be read
        // only after it has been written. Alignment is at least 16, so an array of 8-aligned
        // pointers still gets 16.
        explicit TemporaryArray(int count)
            : data(static_cast<T*>(AllocateMemory(sizeof(T) * size_t(count), kMemTempAlloc, alignof(T) < 16 ? 16 : int(alignof(T)))))
        {
        }
        ~TemporaryArray() { FreeMemory(data, kMemTempAlloc); }
        // A copy would free the same block twice.
        TemporaryArray(const TemporaryArray&) = delete;
        TemporaryArray& operator=(const TemporaryArray&) = delete;
        T* data;
    };

    // Gives flat boxes some thickness. A segment along x has no extent in y or z, and neither has
    // a flat shape along its normal.
    constexpr float kBoundsGrowth = 1e-5f;
    constexpr float kShortestSegment = 1e-6f;
}

bool PhysXRaycast::Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& outHit)
{
    // Two records share this name: the manager's holds a collider pointer, the module's holds
    // instance IDs. outHit stays untouched when the result is false.
    PhysicsManager::RaycastHit hit;
    if (!PhysicsManager::Raycast(ray, maxDistance, hit, layerMask) || hit.collider == nullptr)
        return false;
    FillModuleHit(*hit.collider, hit.point, hit.normal, outHit);
    return true;
}

// Writes at most one result per segment, so outResults needs room for segmentCount entries.
// Results are packed: if the second of three segments misses, the indices are 0 and 2 and the
// return value is 2.
int PhysXRaycast::BatchIntersect(const BatchedRaycast* segments, int segmentCount, BatchedRaycastResult* outResults,
    int layerMask, bool staticOnly)
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr || segmentCount <= 0)
        return 0;
    // 1. The bounds of every segment, grown a little.
    MinMaxAABB all = BoundsOfSegments(segments, segmentCount);
    const Vector3f growth(kBoundsGrowth, kBoundsGrowth, kBoundsGrowth);
    all.min = all.min - growth;
    all.max = all.max + growth;

    // 2, 3. The shapes in those bounds (at most 256) and their grown world boxes.
    TemporaryArray<NxShape*> shapes(kMaxBatchShapes);
    TemporaryArray<AABB> boxes(kMaxBatchShapes);
    NxBounds3 query;
    query.min = NxVec3(all.min.x, all.min.y, all.min.z);
    query.max = NxVec3(all.max.x, all.max.y, all.max.z);
    // The shape limit applies to the whole batch, because all segments share this one candidate
    // list.
    const int shapeCount = int(scene->overlapAABBShapes(query, staticOnly ? NX_STATIC_SHAPES : NX_ALL_SHAPES,
        NxU32(kMaxBatchShapes), shapes.data, NxU32(layerMask)));
    for (int s = 0; s < shapeCount; ++s)
    {
        NxBounds3 bounds;
        shapes.data[s]->getWorldBounds(bounds);
        const Vector3f lo(bounds.min.x, bounds.min.y, bounds.min.z), hi(bounds.max.x, bounds.max.y, bounds.max.z);
        // Stored as centre and half size: 2 to 6 on an axis becomes centre 4 and half size 2 plus
        // the growth.
        boxes.data[s] = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f + growth);
    }
    // 4.
    if (shapeCount <= 0)
        return 0;

    // 5, 6. Per segment: box rejection, then each overlapping shape's own ray test under the lock.
    int resultCount = 0;
    for (int i = 0; i < segmentCount; ++i)
    {
        const SegmentRecord& segment = segments[i];
        const Vector3f start(segment.start[0], segment.start[1], segment.start[2]);
        const Vector3f end(segment.end[0], segment.end[1], segment.end[2]);
        MinMaxAABB own;
        // A segment may run backwards on an axis: start 5 and end 2 must give the range 2 to 5.
        own.min = Vector3f(std::fmin(start.x, end.x), std::fmin(start.y, end.y), std::fmin(start.z, end.z));
        own.max = Vector3f(std::fmax(start.x, end.x), std::fmax(start.y, end.y), std::fmax(start.z, end.z));
        if (!BoxIntersectsAny(own, boxes.data, shapeCount))
            continue;
        const Vector3f along = end - start;
        const float length = Magnitude(along);
        // Written as a negated comparison so that a NaN length is skipped too. It also keeps the
        // division below away from zero.
        if (!(length > kShortestSegment))
            continue;
        NxRay ray;
        ray.orig = NxVec3(start.x, start.y, start.z);
        // With a unit direction, the length passed to the shape test is a world distance and the
        // ray stops at the segment's end.
        const Vector3f direction = along / length;
        ray.dir = NxVec3(direction.x, direction.y, direction.z);
        const Vector3f halfSpan(std::fabs(along.x) * 0.5f + kBoundsGrowth, std::fabs(along.y) * 0.5f + kBoundsGrowth,
            std::fabs(along.z) * 0.5f + kBoundsGrowth);
        const MinMaxAABB rayBox((start + end) * 0.5f - halfSpan, (start + end) * 0.5f + halfSpan);

        const Collider* nearest = nullptr;
        float nearestSquared = 0;
        Vector3f nearestPoint, nearestNormal;
        for (int s = 0; s < shapeCount; ++s)
        {
            if (!BoxIntersectsAny(rayBox, &boxes.data[s], 1))
                continue;
            NxRaycastHit hit;
            m_Lock.Lock();
            // The final false asks for the closest contact on the shape rather than any contact.
            // Only the impact point and normal are requested, so only those are read from the hit.
            const bool hitShape = shapes.data[s]->raycast(ray, length, NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL, hit, false);
            m_Lock.Unlock();
            if (!hitShape)
                continue;
            const Collider* collider = static_cast<const Collider*>(shapes.data[s]->userData);
            // Triggers are dropped here whatever the manager's raycast setting says.
            if (collider == nullptr || collider->GetIsTrigger())
                continue;
            const Vector3f point(hit.worldImpact.x, hit.worldImpact.y, hit.worldImpact.z);
            const float squared = SqrMagnitude(point - start);
            // Squared distances order the same way without a root: a hit at 3 stores 9, then one
            // at 2 replaces it with 4. The null test lets the first hit in despite the initial 0,
            // and on a tie the earlier shape stays.
            if (nearest == nullptr || squared < nearestSquared)
            {
                nearest = collider;
                nearestSquared = squared;
                nearestPoint = point;
                nearestNormal = Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z);
            }
        }
        if (nearest == nullptr)
            continue;
        BatchedRaycastResult& result = outResults[resultCount++];
        // Links the packed result back to its segment in the caller's array.
        result.index = i;
        FillModuleHit(*nearest, nearestPoint, nearestNormal, result.hit);
    }
    return resultCount;
}
