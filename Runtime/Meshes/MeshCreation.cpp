/*
 * Builds an empty mesh ready for use, assigning its instance id before resetting and waking it.
 */
#include "Runtime/Meshes/MeshCreation.h"

#include "Runtime/Meshes/Mesh.h"

Mesh* CreateMeshObject(MemoryLabel label, int awakeMode)
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(label, kCreateObjectDefault));
    mesh->AssignNewInstanceID();
    mesh->Reset();
    mesh->AwakeAfterLoad(awakeMode);
    return mesh;
}
