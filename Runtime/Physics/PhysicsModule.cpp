#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

void PhysicsModule::SetRigidbodyState(Rigidbody&, const RigidbodyState&) {}
void PhysicsModule::GetRigidbodyState(Rigidbody&, RigidbodyState&) {}
Vector3f PhysicsModule::GetRigidbodyVelocity(Rigidbody&) { return Vector3f(0, 0, 0); }

Vector3f PhysicsModule::GetGravity()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager ? manager->GetGravity() : Vector3f(0, 0, 0);
}

void* PhysicsModule::CreateNativeMesh(int, MemoryStream*) { return nullptr; }
void PhysicsModule::ReleaseNativeTriangleMesh(void*) {}
void PhysicsModule::ReleaseNativeConvexMesh(void*) {}
void PhysicsModule::SetCapsuleColliderHeight(CapsuleCollider& collider, float height)
{
    // Callers outside this module hold the collider as a component: only a real capsule collider is set.
    if (auto* capsule = dynamic_cast<CapsuleCollider*>(reinterpret_cast<Nerra::Component*>(&collider)))
        capsule->SetHeight(height);
}
MonoObject* PhysicsModule::CreateManagedCollision(const CollisionRecord&) { return nullptr; }
int PhysicsModule::GetColliderMaterial(Collider& collider) { return collider.GetMaterial().GetInstanceID(); }
int PhysicsModule::GetMeshColliderMesh(MeshCollider&) { return 0; }
bool PhysicsModule::CookMesh(Mesh&, int, const Matrix4x4f&, int, MemoryStream&) { return false; }
void* PhysicsModule::CreateNativeMeshFromMesh(Mesh&, int, const Matrix4x4f&, int) { return nullptr; }
MemoryStream* PhysicsModule::CookMeshToNewStream(Mesh&, int) { return nullptr; }
void PhysicsModule::DeleteStream(MemoryStream*) {}
void PhysicsModule::ReleaseHeightField(void*) {}
void* PhysicsModule::CreateHeightField(const HeightFieldDescription&) { return nullptr; }
void PhysicsModule::UpdateSkinnedCloth(SkinnedCloth&, void*, void*, void*, int) {}

int PhysXRaycast::BatchIntersect(const BatchedRaycast*, int, BatchedRaycastResult*, int, bool) { return 0; }
bool PhysXRaycast::Raycast(const Ray&, float, int, RaycastHit&) { return false; }
