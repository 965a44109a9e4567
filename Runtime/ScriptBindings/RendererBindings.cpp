// NerraEngine.Renderer: the enabled flag, material slots, bounds, visibility and sorting order.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <vector>

using Nerra::Material;

namespace
{
    // Connects script renderers to the native Renderer, unwrapping the managed object first in
    // each call and giving 0, null or no effect when that fails. Materials can be read in two
    // ways: material and materials ask the renderer for instanced ones, while sharedMaterial
    // returns what the slot holds. Both single-material setters run through SetFirstMaterial, and
    // sharedMaterials replaces the whole slot list.
    NERRA_BINDING_CONVERSIONS(Renderer, Renderer)
    NERRA_BINDING_CONVERSIONS(Material, Material)

    MonoBoolean Renderer_get_enabled(MonoObject* self)
    {
        Renderer* renderer = ManagedWrapperToRendererOrRaise(self);
        // && binds tighter than ?:, so a failed conversion gives 0 without touching the renderer.
        return renderer && renderer->GetEnabled() ? 1 : 0;
    }

    void Renderer_set_enabled(MonoObject* self, MonoBoolean enabled)
    {
        if (Renderer* renderer = ManagedWrapperToRendererOrRaise(self))
            renderer->SetEnabled(enabled != 0);
    }

    // Asks for the instanced material of slot 0, so this read can change which material the
    // renderer uses. Code that only wants to look should go through get_sharedMaterial.
    MonoObject* Renderer_get_material(MonoObject* self)
    {
        Renderer* renderer = ManagedWrapperToRendererOrRaise(self);
        return renderer ? GetOrCreateManagedWrapper(renderer->GetInstancedMaterial(0, false)) : nullptr;
    }

    // At least one slot; slot 0 takes the material (none for null).
    void SetFirstMaterial(MonoObject* self, MonoObject* material)
    {
        Renderer* renderer = ManagedWrapperToRendererOrRaise(self);
        if (renderer == nullptr)
            return;
        // The slot must exist before it is written. A count of 0 becomes 1, while a count of 3
        // stays 3, so slots 1 and 2 keep their materials.
        renderer->SetMaterialCount(std::max(renderer->GetMaterialCount(), 1));
        renderer->SetMaterial(ManagedWrapperToPPtr<Material>(material), 0);
    }

    // Does the same as set_sharedMaterial: the given material is stored as it is, and an instance
    // is only asked for by a later get_material.
    void Renderer_set_material(MonoObject* self, MonoObject* material)
    {
        SetFirstMaterial(self, material);
    }

    MonoObject* Renderer_get_sharedMaterial(MonoObject* self)
    {
        Renderer* renderer = ManagedWrapperToRendererOrRaise(self);
        // A renderer without slots gives null; the count is checked first because GetMaterial(0)
        // needs a slot 0.
        if (renderer == nullptr || renderer->GetMaterialCount() == 0)
            return nullptr;
        return GetOrCreateManagedWrapper(renderer->GetMaterial(0));
    }

    void Renderer_set_sharedMaterial(MonoObject* self, MonoObject* material)
    {
        SetFirstMaterial(self, material);
    }

    // Makes the slots match the array, in both length and order.
    void Renderer_set_sharedMaterials(MonoObject* self, MonoArray* materials)
    {
        Renderer* renderer = ManagedWrapperToRendererOrRaise(self);
        if (renderer == nullptr)
            return;
        // Checked before the slot count changes, so a null array leaves the renderer as it was.
        if (materials == nullptr)
        {
            RaiseNullException("material array is null");
            return;
        }
        const int count = GetScriptingArrayLength(materials);
        // Sizing first makes every index in the loop valid. An array of one cuts a renderer with
        // three slots down to one, and an empty array leaves none, after which get_sharedMaterial
        // returns null.
        renderer->SetMaterialCount(count);
        for (int i = 0; i < count; ++i)
            renderer->SetMaterial(PPtr<Material>(ManagedWrapperToMaterial(GetScriptingArrayElementObject(materials, i))), i);
    }

    // Asks for an instanced material for every slot, so reading the array has the same effect as
    // get_material, on all slots at once. The result keeps slot order, and a renderer without
    // slots gives an empty array.
    MonoArray* Renderer_get_materials(MonoObject* self)
    {
        Renderer* renderer = ManagedWrapperToRendererOrRaise(self);
        if (renderer == nullptr)
            return nullptr;
        const int count = renderer->GetMaterialCount();
        std::vector<Object*> instances(size_t(count), nullptr);
        for (int i = 0; i < count; ++i)
            instances[size_t(i)] = renderer->GetInstancedMaterial(i, false);
        return CreateEngineObjectArray(instances, ClassID::Material);
    }

    void Renderer_get_bounds(MonoObject* self, AABB* bounds)
    {
        Renderer* renderer = ManagedWrapperToRendererOrRaise(self);
        // The caller's bounds are left unwritten here, so they keep whatever they held before.
        if (renderer == nullptr)
            return;
        // The box is worked out from the renderer's game object, in world space, at each call.
        CalculateWorldBounds(renderer->GetGameObject(), *bounds);
    }

    MonoBoolean Renderer_get_isVisible(MonoObject* self)
    {
        Renderer* renderer = ManagedWrapperToRendererOrRaise(self);
        return renderer && renderer->IsVisible() ? 1 : 0;
    }

    int Renderer_get_sortingOrder(MonoObject* self)
    {
        Renderer* renderer = ManagedWrapperToRendererOrRaise(self);
        return renderer ? int(renderer->GetSortingOrder()) : 0;
    }

    void Renderer_set_sortingOrder(MonoObject* self, int order)
    {
        // The order is kept in 16 bits, so scripts should stay within -32768 to 32767. Values
        // outside wrap: 40000 is stored as -25536, and get_sortingOrder then returns that.
        if (Renderer* renderer = ManagedWrapperToRendererOrRaise(self))
            renderer->SetSortingOrder(int16_t(order));
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::get_enabled", Renderer_get_enabled),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::set_enabled", Renderer_set_enabled),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::get_material", Renderer_get_material),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::set_material", Renderer_set_material),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::get_sharedMaterial", Renderer_get_sharedMaterial),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::set_sharedMaterial", Renderer_set_sharedMaterial),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::set_sharedMaterials", Renderer_set_sharedMaterials),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::get_materials", Renderer_get_materials),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::get_bounds", Renderer_get_bounds),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::get_isVisible", Renderer_get_isVisible),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::get_sortingOrder", Renderer_get_sortingOrder),
        NERRA_INTERNAL_CALL("NerraEngine.Renderer::set_sortingOrder", Renderer_set_sortingOrder),
    };
}

// The extern declaration and the kTables entry in RegisterAllInternalCalls.cpp depend on this
// name.
NERRA_INTERNAL_CALL_TABLE(kRendererBindings, kCalls);
