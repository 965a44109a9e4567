// The host calls of class Nerra.Tests.Host.TestSkinning: blend shapes added to a mesh as a loaded mesh
// holds them, a skinned renderer made visible as culling makes it, and the names the animation bindings
// give for property paths.

#include <string>
#include <vector>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    // A one-frame channel: a position delta per vertex; the channel's index, -1 for a mesh that is gone.
    int Skinning_AddBlendShape(MonoObject* managed, MonoString* name, float fullWeight, MonoArray* deltas)
    {
        Mesh* mesh = ManagedWrapperToOrRaise<Mesh>(managed);
        if (mesh == nullptr)
            return -1;
        NerraTest::BlendShapeFrame frame{fullWeight, {}};
        for (int i = 0; i < GetScriptingArrayLengthChecked(deltas); ++i)
            frame.deltas.push_back(GetScriptingArrayElement<Vector3f>(deltas, i));
        return NerraTest::AddBlendShapeChannel(*mesh, ScriptingStringToStdString(name).c_str(), {frame});
    }

    // As culling tells a renderer a camera sees it.
    void Skinning_MakeVisible(MonoObject* managed)
    {
        if (SkinnedMeshRenderer* renderer = ManagedWrapperToOrRaise<SkinnedMeshRenderer>(managed))
            renderer->RendererBecameVisible();
    }

    // Whether the renderer has a skin buffer and no skinning pending: a pass has deformed it.
    MonoBoolean Skinning_IsSkinned(MonoObject* managed)
    {
        SkinnedMeshRenderer* renderer = ManagedWrapperToOrRaise<SkinnedMeshRenderer>(managed);
        return renderer && renderer->GetSkinBuffer() != nullptr && !renderer->NeedsSkinning() ? 1 : 0;
    }

    IAnimationBinding* Binding(Object& target, int customType)
    {
        return GetGenericAnimationBindingCache()->FindBinding(target.GetClassID(), customType);
    }

    // The attribute the binding of the target's class and custom type names for a property path; null
    // without such a binding.
    MonoString* Skinning_PropertyPathToAttribute(MonoObject* managed, int customType, MonoString* path)
    {
        Object* target = ManagedWrapperToOrRaise<Object>(managed);
        IAnimationBinding* binding = target ? Binding(*target, customType) : nullptr;
        if (binding == nullptr)
            return nullptr;
        std::string attribute = "unchanged";
        binding->PropertyPathToAttribute(*target, ScriptingStringToStdString(path), attribute);
        return StdStringToScriptingString(attribute);
    }

    // The property path the binding names for a bound record of the target with the custom index.
    MonoString* Skinning_AttributeToPropertyPath(MonoObject* managed, int customType, int customIndex)
    {
        Object* target = ManagedWrapperToOrRaise<Object>(managed);
        IAnimationBinding* binding = target ? Binding(*target, customType) : nullptr;
        if (binding == nullptr)
            return nullptr;
        BoundCurve bound;
        bound.customIndex = uint32_t(customIndex);
        bound.customType = customType;
        bound.customBinding = binding;
        bound.targetObject = target;
        std::string path = "unchanged";
        binding->AttributeToPropertyPath(bound, path);
        return StdStringToScriptingString(path);
    }

    const InternalCallEntry kSkinningCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSkinning::AddBlendShape", Skinning_AddBlendShape),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSkinning::MakeVisible", Skinning_MakeVisible),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSkinning::IsSkinned", Skinning_IsSkinned),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSkinning::PropertyPathToAttribute", Skinning_PropertyPathToAttribute),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSkinning::AttributeToPropertyPath", Skinning_AttributeToPropertyPath),
    };
    NERRA_INTERNAL_CALL_TABLE(kSkinningTable, kSkinningCalls);
}

void RegisterSkinningHostCalls()
{
    RegisterInternalCallTable(kSkinningTable);
}
