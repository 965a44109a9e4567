#include "Runtime/Meshes/CollisionMeshData.h"

#include "Runtime/BaseClasses/ModuleInterfaces.h"

void CollisionMeshData::Cleanup()
{
    if (m_Triangle == nullptr && m_Convex == nullptr)
        return;
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr)
    {
        if (m_Triangle != nullptr)
            physics->ReleaseNativeTriangleMesh(m_Triangle);
        if (m_Convex != nullptr)
            physics->ReleaseNativeConvexMesh(m_Convex);
    }
    m_Triangle = nullptr;
    m_Convex = nullptr;
}
