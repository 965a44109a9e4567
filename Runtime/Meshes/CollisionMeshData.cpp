/*
 * Creates, caches and releases the physics meshes that colliders share. Each handle holds either a
 * cooked stream or a finished mesh, and m_HoldsStreams says which for both at once. PrepareStreams
 * fills empty handles with streams, AwakeFromLoad turns them into meshes, and GetShared builds a
 * mesh on demand when nothing was prepared.
 */
#include "Runtime/Meshes/CollisionMeshData.h"

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"

void CollisionMeshData::Cleanup()
{
    if (m_Triangle == nullptr && m_Convex == nullptr)
        return;
    // The flag picks the matching release call, as a void pointer does not tell a stream from a
    // mesh.
    if (IPhysics* physics = GetIPhysics())
    {
        if (m_HoldsStreams)
        {
            // Never woken: the handles are still cooked streams.
            physics->DeleteStream(static_cast<MemoryStream*>(m_Triangle));
            physics->DeleteStream(static_cast<MemoryStream*>(m_Convex));
        }
        else
        {
            if (m_Triangle != nullptr)
                physics->ReleaseNativeTriangleMesh(m_Triangle);
            if (m_Convex != nullptr)
                physics->ReleaseNativeConvexMesh(m_Convex);
        }
    }
    m_Triangle = nullptr;
    m_Convex = nullptr;
    m_HoldsStreams = false;
}

void* CollisionMeshData::GetShared(Mesh& mesh, int kind)
{
    // A reference, so the mesh created below is stored in the member and found by the next call.
    void*& handle = kind == kConvexMesh ? m_Convex : m_Triangle;
    // While streams are held the result is null, even for a kind that was not cooked, so no caller
    // takes a stream for a mesh.
    if (handle != nullptr || m_HoldsStreams)
        return m_HoldsStreams ? nullptr : handle;
    if (IPhysics* physics = GetIPhysics())
        handle = physics->CreateNativeMeshFromMesh(mesh, kind, Matrix4x4f::Identity(), 0);
    return handle;
}

void CollisionMeshData::PrepareStreams(Mesh& mesh, int usageFlags)
{
    IPhysics* physics = GetIPhysics();
    // Both handles must be empty, or a stream would overwrite an existing mesh.
    if (physics == nullptr || m_Triangle != nullptr || m_Convex != nullptr)
        return;
    if ((usageFlags & kPrecookTriangleUsage) != 0)
        m_Triangle = physics->CookMeshToNewStream(mesh, kTriangleMesh);
    if ((usageFlags & kPrecookConvexUsage) != 0)
        m_Convex = physics->CookMeshToNewStream(mesh, kConvexMesh);
    // Stays false when nothing was cooked, which leaves GetShared free to build meshes.
    m_HoldsStreams = m_Triangle != nullptr || m_Convex != nullptr;
}

void CollisionMeshData::AwakeFromLoad(int awakeMode)
{
    if ((m_Triangle != nullptr || m_Convex != nullptr) && (awakeMode & 1) == 0)
        m_Dirty = true;
    if ((awakeMode & 2) == 0 || !m_HoldsStreams)
        return;
    // After the loop each handle is a mesh or null, so the flag no longer applies.
    m_HoldsStreams = false;
    IPhysics* physics = GetIPhysics();
    for (int kind : { int(kTriangleMesh), int(kConvexMesh) })
    {
        void*& handle = kind == kConvexMesh ? m_Convex : m_Triangle;
        if (handle == nullptr)
            continue;
        // Keeps the stream pointer, since the handle is overwritten before the stream is deleted.
        MemoryStream* stream = static_cast<MemoryStream*>(handle);
        handle = physics != nullptr ? physics->CreateNativeMesh(kind, stream) : nullptr;
        if (physics != nullptr)
            physics->DeleteStream(stream);
    }
}
