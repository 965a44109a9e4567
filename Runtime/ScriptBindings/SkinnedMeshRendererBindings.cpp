// NerraEngine.SkinnedMeshRenderer: bones, root bone, mesh, quality, local bounds, baking and blend-shape
// weights.

#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace
{
    // Supplies the self conversion used throughout these bindings. It can raise and still return
    // null to native code, so each binding tests the pointer and falls back to a neutral result
    // such as null, 0 or no action.
    NERRA_BINDING_CONVERSIONS(SkinnedMeshRenderer, SkinnedMeshRenderer)

    MonoArray* SkinnedMeshRenderer_get_bones(MonoObject* self)
    {
        SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self);
        if (renderer == nullptr)
            return nullptr;
        const dynamic_array<PPtr<Transform>>& bones = renderer->GetBones();
        // The list starts at full length and filled with nulls, so slot i stays bone i. With three
        // bones of which the second resolves to null, the script gets three elements with null in
        // the middle; dropping it would shift the third bone to the wrong index.
        std::vector<Object*> transforms(bones.size(), nullptr);
        // The cast resolves the stored PPtr to a live Transform, which then converts to the base
        // pointer the array builder takes.
        for (size_t i = 0; i < bones.size(); ++i)
            transforms[i] = static_cast<Transform*>(bones[i]);
        // The element class is passed explicitly because an empty list, or one holding nulls,
        // offers no object to take it from.
        return CreateEngineObjectArray(transforms, ClassID::Transform);
    }

    void SkinnedMeshRenderer_set_bones(MonoObject* self, MonoArray* bones)
    {
        SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self);
        if (renderer == nullptr)
            return;
        // Scratch list in temporary memory, destroyed when this call returns.
        dynamic_array<PPtr<Transform>> ids(kMemTempAlloc);
        // A null array counts as length 0, so assigning null from script reaches SetBones as an
        // empty list and not as an error.
        const int count = bones != nullptr ? GetScriptingArrayLength(bones) : 0;
        ids.reserve(size_t(count));
        // Each array element adds exactly one entry, in order, so an array of five gives five ids.
        // Skipping an element would renumber the bones after it.
        for (int i = 0; i < count; ++i)
            ids.push_back(ManagedWrapperToPPtr<Transform>(GetScriptingArrayElementObject(bones, i)));
        renderer->SetBones(ids);
    }

    MonoObject* SkinnedMeshRenderer_get_rootBone(MonoObject* self)
    {
        SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self);
        // The root bone is stored as a PPtr, so the cast resolves it before the wrapper is looked
        // up or made.
        return renderer ? GetOrCreateManagedWrapper(static_cast<Transform*>(renderer->GetRootBone())) : nullptr;
    }

    void SkinnedMeshRenderer_set_rootBone(MonoObject* self, MonoObject* root)
    {
        // Self goes through the raising conversion, while root goes through the plain PPtr one.
        // The renderer stores a reference to the Transform, not the script object.
        if (SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self))
            renderer->SetRootBone(ManagedWrapperToPPtr<Transform>(root));
    }

    int SkinnedMeshRenderer_get_quality(MonoObject* self)
    {
        SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self);
        // The 0 returned for a failed conversion accompanies the raised exception, so it should
        // not be read as a quality setting.
        return renderer ? renderer->GetQuality() : 0;
    }

    void SkinnedMeshRenderer_set_quality(MonoObject* self, int quality)
    {
        // The number is forwarded as it came, so any limit on its range is up to SetQuality.
        if (SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self))
            renderer->SetQuality(quality);
    }

    MonoObject* SkinnedMeshRenderer_get_sharedMesh(MonoObject* self)
    {
        SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self);
        // The wrapper refers to the renderer's own mesh. No copy is made here, so a script that
        // edits the result edits what the renderer uses.
        return renderer ? GetOrCreateManagedWrapper(renderer->GetMesh()) : nullptr;
    }

    void SkinnedMeshRenderer_set_sharedMesh(MonoObject* self, MonoObject* mesh)
    {
        // Null is tested separately so that assigning null from script passes a null mesh on to
        // the renderer. BakeMesh below differs: there the mesh goes through the raising
        // conversion.
        if (SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self))
            renderer->SetMesh(mesh != nullptr ? ManagedWrapperTo<Mesh>(mesh) : nullptr);
    }

    MonoBoolean SkinnedMeshRenderer_get_updateWhenOffscreen(MonoObject* self)
    {
        SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self);
        // && binds tighter than ?:, so this reads as (renderer && flag) ? 1 : 0, and a null
        // renderer is never dereferenced.
        return renderer && renderer->GetUpdateWhenOffscreen() ? 1 : 0;
    }

    void SkinnedMeshRenderer_set_updateWhenOffscreen(MonoObject* self, MonoBoolean update)
    {
        // A MonoBoolean is an integer type, so the comparison turns any nonzero value into true.
        if (SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self))
            renderer->SetUpdateWhenOffscreen(update != 0);
    }

    void SkinnedMeshRenderer_INTERNAL_get_localBounds(MonoObject* self, AABB* bounds)
    {
        // The result travels through the caller's pointer. If self does not convert, *bounds is
        // left untouched and keeps whatever the caller had in it.
        if (SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self))
            *bounds = renderer->GetLocalBounds();
    }

    void SkinnedMeshRenderer_INTERNAL_set_localBounds(MonoObject* self, const AABB* bounds)
    {
        // The bounds are read straight through the pointer without a null test, so the managed
        // side has to pass the address of a real record.
        if (SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self))
            renderer->SetLocalBounds(*bounds);
    }

    void SkinnedMeshRenderer_BakeMesh(MonoObject* self, MonoObject* mesh)
    {
        // Self is converted first and a failure returns at once, so the mesh is not examined and a
        // second exception is not raised on top of the first.
        SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self);
        if (renderer == nullptr)
            return;
        // The script supplies the mesh to be filled, and it is passed by reference, so it must
        // exist before the call. A mesh that does not convert ends the call without baking.
        if (Mesh* target = ManagedWrapperToOrRaise<Mesh>(mesh))
            renderer->BakeMesh(*target);
    }

    float SkinnedMeshRenderer_GetBlendShapeWeight(MonoObject* self, int index)
    {
        SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self);
        // The index is not checked against the mesh here; it goes to the renderer as given.
        return renderer ? renderer->GetBlendShapeWeight(index) : 0.0f;
    }

    void SkinnedMeshRenderer_SetBlendShapeWeight(MonoObject* self, int index, float weight)
    {
        if (SkinnedMeshRenderer* renderer = ManagedWrapperToSkinnedMeshRendererOrRaise(self))
            renderer->SetBlendShapeWeight(index, weight);
    }

    // Mono matches these calls by their name strings and does not compare argument types. A
    // renamed method or a changed parameter therefore has to be changed on the managed side as
    // well, or the call fails to resolve or reads its arguments wrongly.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::get_bones", SkinnedMeshRenderer_get_bones),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::set_bones", SkinnedMeshRenderer_set_bones),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::get_rootBone", SkinnedMeshRenderer_get_rootBone),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::set_rootBone", SkinnedMeshRenderer_set_rootBone),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::get_quality", SkinnedMeshRenderer_get_quality),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::set_quality", SkinnedMeshRenderer_set_quality),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::get_sharedMesh", SkinnedMeshRenderer_get_sharedMesh),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::set_sharedMesh", SkinnedMeshRenderer_set_sharedMesh),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::get_updateWhenOffscreen",
                            SkinnedMeshRenderer_get_updateWhenOffscreen),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::set_updateWhenOffscreen",
                            SkinnedMeshRenderer_set_updateWhenOffscreen),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds",
                            SkinnedMeshRenderer_INTERNAL_get_localBounds),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds",
                            SkinnedMeshRenderer_INTERNAL_set_localBounds),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::BakeMesh", SkinnedMeshRenderer_BakeMesh),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::GetBlendShapeWeight",
                            SkinnedMeshRenderer_GetBlendShapeWeight),
        NERRA_INTERNAL_CALL("NerraEngine.SkinnedMeshRenderer::SetBlendShapeWeight",
                            SkinnedMeshRenderer_SetBlendShapeWeight),
    };
}

// Gives the table the name under which it can be registered from outside the anonymous namespace.
NERRA_INTERNAL_CALL_TABLE(kSkinnedMeshRendererBindings, kCalls);
