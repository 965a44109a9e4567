#pragma once
// Drawing a mesh now with the current pass.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

class Mesh;

namespace Nerra
{
    class ChannelBindings;

    // Draws submesh min(index, count - 1) from the mesh's buffer for the bindings' source channels.
    void DrawMesh(const ChannelBindings& channels, Mesh& mesh, int subMeshIndex);
    // Draws the submesh (all of them in order for -1) at the matrix, seen from the current camera when one
    // renders; the device's view and world matrices are kept.
    void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex);
    void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                     const Quaternionf& rotation, int subMeshIndex);
}
