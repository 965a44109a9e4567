/*
 * Stands in for the physics module with fixed answers: setters and releases do nothing, and
 * creators return null. It does not install itself, so a test has to hand it to the code that asks
 * for the module.
 */
#pragma once
// A physics module that does nothing but answer a gravity, for tests of code that asks the physics module
// interface; derive to record what else a test watches.

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Math/Vector3.h"

namespace NerraTest
{
    class StubPhysics : public IPhysics
    {
    public:
        explicit StubPhysics(const Vector3f& g = Vector3f(0.0f, 0.0f, 0.0f)) : gravity(g) {}
        virtual ~StubPhysics() = default;

        void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
        // Leaves the state argument as the caller passed it, so the caller's own initial values
        // are what it reads back.
        void GetRigidbodyState(Rigidbody&, RigidbodyState&) override {}
        Vector3f GetRigidbodyVelocity(Rigidbody&) override { return Vector3f(); }
        Vector3f GetGravity() override { return gravity; }
        void* CreateNativeMesh(int, MemoryStream*) override { return nullptr; }
        void ReleaseNativeTriangleMesh(void*) override {}
        void ReleaseNativeConvexMesh(void*) override {}
        void SetCapsuleColliderHeight(CapsuleCollider&, float) override {}
        MonoObject* CreateManagedCollision(const CollisionRecord&) override { return nullptr; }
        int GetColliderMaterial(Collider&) override { return 0; }
        int GetMeshColliderMesh(MeshCollider&) override { return 0; }
        // Reports failure and writes nothing to the stream.
        bool CookMesh(Mesh&, int, const Matrix4x4f&, int, MemoryStream&) override { return false; }
        void* CreateNativeMeshFromMesh(Mesh&, int, const Matrix4x4f&, int) override { return nullptr; }
        MemoryStream* CookMeshToNewStream(Mesh&, int) override { return nullptr; }
        void DeleteStream(MemoryStream*) override {}
        void ReleaseHeightField(void*) override {}
        void* CreateHeightField(const HeightFieldDescription&) override { return nullptr; }
        void UpdateSkinnedCloth(SkinnedCloth&, void*, void*, void*, int) override {}

        // Read anew on each GetGravity call, so a test can change it midway; zero unless the
        // constructor was given another vector.
        Vector3f gravity;
    };
}
