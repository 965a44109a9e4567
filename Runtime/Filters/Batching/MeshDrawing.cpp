/*
 * Draws meshes through their shared vertex buffer, either with the device's current matrices or
 * immediately at a given transform. The immediate variants choose a transform type, then save the
 * device's view and world matrices, draw through DrawMesh and put the matrices back.
 */
#include "Runtime/Filters/Batching/MeshDrawing.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CameraQueries.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Meshes/Mesh.h"

namespace Nerra
{
    namespace
    {
        void DrawMeshNowWithType(const ChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                                 int transformType, int subMeshIndex)
        {
            GfxDevice& device = GetGfxDevice();
            Matrix4x4f savedView, savedWorld;
            // Copied by value, because the setters below replace the device's matrices and the old
            // values are needed at the end.
            CopyMatrix(device.GetViewMatrix(), savedView.GetPtr());
            CopyMatrix(device.GetWorldMatrix(), savedWorld.GetPtr());
            Matrix4x4f cameraView;
            // Without a current camera the device's present view matrix stays in use.
            if (GetCurrentCameraWorldToCamera(cameraView))
                device.SetViewMatrix(cameraView.GetPtr());
            device.SetWorldMatrixAndType(matrix.GetPtr(), transformType);
            // Only here does -1 mean the whole mesh; DrawMesh draws one submesh per call.
            if (subMeshIndex == -1)
            {
                for (size_t i = 0; i < mesh.GetSubMeshCount(); ++i)
                    DrawMesh(channels, mesh, int(i));
            }
            else
                DrawMesh(channels, mesh, subMeshIndex);
            device.SetViewMatrix(savedView.GetPtr());
            device.SetWorldMatrix(savedWorld.GetPtr());
        }
    }

    void DrawMesh(const ChannelBindings& channels, Mesh& mesh, int subMeshIndex)
    {
        // A mesh without submeshes has nothing to draw.
        if (mesh.GetSubMeshCount() == 0)
            return;
        // The buffer is requested for the channels these bindings read; when none is available the
        // draw is silently skipped.
        VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMask());
        if (vbo == nullptr)
            return;
        const SubMesh& subMesh = mesh.GetSubMeshClamped(subMeshIndex);
        vbo->DrawVBO(channels, int(subMesh.firstByte), int(subMesh.indexCount), subMesh.topology,
                     int(subMesh.firstVertex), int(subMesh.vertexCount));
    }

    void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex)
    {
        DrawMeshNowWithType(channels, mesh, matrix, UniformScale, subMeshIndex);
    }

    void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                     const Quaternionf& rotation, int subMeshIndex)
    {
        Matrix4x4f matrix;
        matrix.SetTR(position, rotation);
        // The matrix holds only a translation and a rotation, so NoScale is accurate.
        DrawMeshNowWithType(channels, mesh, matrix, NoScale, subMeshIndex);
    }
}
