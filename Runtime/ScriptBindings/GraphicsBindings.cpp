// NerraEngine.Graphics: meshes queued for the coming camera renders, meshes and procedural batches drawn
// at once, and random-write targets.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Batching/MeshDrawing.h"
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/DirectDrawing.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/MaterialBindings.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // A destroyed mesh, material or camera counts as none; the block is the property block object's
    // native block (none for a null object or a released block).
    void Graphics_Internal_DrawMeshMatrix(ScriptRecords::Internal_DrawMeshMatrixArguments* arguments,
        MonoObject* properties, MonoObject* material, MonoObject* mesh, MonoObject* camera)
    {
        if (arguments == nullptr)
            return;
        // Null references are answered here without calling ManagedWrapperTo. A missing mesh or
        // material is handed on as null with no exception, whereas Internal_DrawMeshNow2 uses the
        // raising lookup for its mesh.
        Mesh* nativeMesh = mesh != nullptr ? ManagedWrapperTo<Mesh>(mesh) : nullptr;
        Nerra::Material* nativeMaterial = material != nullptr ? ManagedWrapperTo<Nerra::Material>(material) : nullptr;
        Camera* nativeCamera = camera != nullptr ? ManagedWrapperTo<Camera>(camera) : nullptr;
        // The shadow flags arrive as numbers, and any nonzero value counts as true. The submesh
        // index and layer are passed on unchanged, with no range check here.
        IntermediateRenderer* renderer = DrawMeshIntermediate(arguments->matrix, nativeMesh,
            PPtr<Nerra::Material>(nativeMaterial), arguments->layer, arguments->castShadows != 0,
            arguments->receiveShadows != 0, arguments->submeshIndex, nativeCamera);
        // The properties belong to the queued renderer, so they can be applied only after it
        // exists. Without a renderer there is nothing to attach them to, and without properties
        // the mesh stays queued as it is.
        if (renderer == nullptr || properties == nullptr)
            return;
        // GetHandleObjectAddress gives the native address and the cast checks no type, so
        // properties must be an object that wraps a MaterialPropertyBlock. With no native block
        // the mesh is still queued, just without per-object properties.
        if (const MaterialPropertyBlock* block = static_cast<const MaterialPropertyBlock*>(GetHandleObjectAddress(properties)))
            renderer->SetPropertyBlock(*block);
    }

    // With the current material pass; submesh -1 draws every submesh.
    void Graphics_INTERNAL_CALL_Internal_DrawMeshNow2(MonoObject* mesh, const Matrix4x4f* matrix, int submeshIndex)
    {
        // The mesh is looked up before the device is tested, so a bad mesh raises even when there
        // is no device. A good mesh without a device ends the call quietly.
        Mesh* nativeMesh = ManagedWrapperToOrRaise<Mesh>(mesh);
        if (nativeMesh == nullptr || !Nerra::IsGfxDevice())
            return;
        // The channel bindings come from the material pass that is current at this moment, so a
        // script has to call SetPass first. If there is none, the call logs an error and draws
        // nothing; it does not raise.
        const Nerra::ChannelBindings* channels = GetCurrentMaterialPassChannels();
        if (channels == nullptr)
        {
            ErrorString("DrawMesh requires material.SetPass before!");
            return;
        }
        Nerra::DrawMeshNow(*channels, *nativeMesh, *matrix, submeshIndex);
    }

    // A null buffer or one without a native buffer reaches the device check as none.
    void Graphics_DrawProceduralIndirect(int topology, MonoObject* buffer, int argumentOffset)
    {
        // GetGfxDevice is reached only once a device is known to exist; without one the draw is
        // dropped silently.
        if (!Nerra::IsGfxDevice())
            return;
        Nerra::DrawProceduralIndirectWithBuffer(Nerra::GetGfxDevice(), topology,
            static_cast<const Nerra::ComputeBuffer*>(GetHandleObjectAddress(buffer)), uint32_t(argumentOffset));
    }

    // A destroyed texture or material counts as none.
    void Graphics_DrawTexture(const ScriptRecords::InternalDrawTextureArguments* arguments)
    {
        if (arguments == nullptr)
            return;
        // The record holds script references, not native pointers, so both go through the wrapper
        // lookup. Either may reach DrawGUITexture as null; this function neither raises nor
        // returns early for that.
        Texture* texture = arguments->texture != nullptr ? ManagedWrapperTo<Texture>(arguments->texture) : nullptr;
        Nerra::Material* material =
            arguments->material != nullptr ? ManagedWrapperTo<Nerra::Material>(arguments->material) : nullptr;
        DrawGUITexture(arguments->screenRect, texture, arguments->sourceRect, arguments->leftBorder,
            arguments->rightBorder, arguments->topBorder, arguments->bottomBorder, arguments->color, material);
    }

    void Graphics_ClearRandomWriteTargets()
    {
        // Without a device the call does nothing and reports nothing.
        if (Nerra::IsGfxDevice())
            Nerra::GetGfxDevice().ClearRandomWriteTargets();
    }

    void Graphics_Internal_SetRandomWriteTargetBuffer(int index, MonoObject* buffer)
    {
        // Unlike DrawProceduralIndirect, which passes a missing buffer on, this uses the raising
        // lookup, and does so before the device test. A null buffer is therefore reported even
        // when no device exists.
        const Nerra::ComputeBuffer* native = HandleObjectToNativeOrRaise<Nerra::ComputeBuffer>(buffer);
        // The device receives the buffer's handle, not the ComputeBuffer itself. The index goes
        // through unchanged, with no range check here.
        if (native != nullptr && Nerra::IsGfxDevice())
            Nerra::GetGfxDevice().SetRandomWriteTargetBuffer(index, native->GetBufferHandle());
    }

    // Names starting with INTERNAL_CALL_ are part of the registered string, so renaming a function
    // here leaves the script name as it is, while editing the string breaks the match.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::Internal_DrawMeshMatrix", Graphics_Internal_DrawMeshMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
                            Graphics_INTERNAL_CALL_Internal_DrawMeshNow2),
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::DrawProceduralIndirect", Graphics_DrawProceduralIndirect),
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::DrawTexture", Graphics_DrawTexture),
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::ClearRandomWriteTargets", Graphics_ClearRandomWriteTargets),
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::Internal_SetRandomWriteTargetBuffer",
                            Graphics_Internal_SetRandomWriteTargetBuffer),
    };
}

NERRA_INTERNAL_CALL_TABLE(kGraphicsBindings, kCalls);
