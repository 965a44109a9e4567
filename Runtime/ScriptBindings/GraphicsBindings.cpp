// NerraEngine.Graphics: meshes queued for the coming camera renders.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
    // A destroyed mesh, material or camera counts as none; the block is the property block object's
    // native block (none for a null object or a released block).
    void Graphics_Internal_DrawMeshMatrix(ScriptRecords::Internal_DrawMeshMatrixArguments* arguments,
        MonoObject* properties, MonoObject* material, MonoObject* mesh, MonoObject* camera)
    {
        if (arguments == nullptr)
            return;
        Mesh* nativeMesh = mesh != nullptr ? ManagedWrapperTo<Mesh>(mesh) : nullptr;
        Nerra::Material* nativeMaterial = material != nullptr ? ManagedWrapperTo<Nerra::Material>(material) : nullptr;
        Camera* nativeCamera = camera != nullptr ? ManagedWrapperTo<Camera>(camera) : nullptr;
        IntermediateRenderer* renderer = DrawMeshIntermediate(arguments->matrix, nativeMesh,
            PPtr<Nerra::Material>(nativeMaterial), arguments->layer, arguments->castShadows != 0,
            arguments->receiveShadows != 0, arguments->submeshIndex, nativeCamera);
        if (renderer == nullptr || properties == nullptr)
            return;
        if (const MaterialPropertyBlock* block = static_cast<const MaterialPropertyBlock*>(GetHandleObjectAddress(properties)))
            renderer->SetPropertyBlock(*block);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::Internal_DrawMeshMatrix", Graphics_Internal_DrawMeshMatrix),
    };
}

NERRA_INTERNAL_CALL_TABLE(kGraphicsBindings, kCalls);
