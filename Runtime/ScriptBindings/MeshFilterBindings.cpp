// NerraEngine.MeshFilter: the filter's own mesh, and setting its mesh.

#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    NERRA_BINDING_CONVERSIONS(MeshFilter, MeshFilter)

    MonoObject* MeshFilter_get_mesh(MonoObject* self)
    {
        MeshFilter* filter = ManagedWrapperToMeshFilterOrRaise(self);
        if (filter == nullptr)
            return nullptr;
        return GetOrCreateManagedWrapper(filter->GetInstantiatedMesh());
    }

    // A destroyed mesh counts as none.
    void MeshFilter_set_mesh(MonoObject* self, MonoObject* value)
    {
        MeshFilter* filter = ManagedWrapperToMeshFilterOrRaise(self);
        if (filter == nullptr)
            return;
        filter->SetSharedMesh(value != nullptr ? ManagedWrapperTo<Mesh>(value) : nullptr);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.MeshFilter::get_mesh", MeshFilter_get_mesh),
        NERRA_INTERNAL_CALL("NerraEngine.MeshFilter::set_mesh", MeshFilter_set_mesh),
    };
}

NERRA_INTERNAL_CALL_TABLE(kMeshFilterBindings, kCalls);
