/*
 * Lets animation curves drive the blend-shape weights of a skinned mesh renderer. MatchAttribute
 * turns the curve's attribute into a name hash, Bind resolves that hash to a channel index on the
 * target's mesh, and GetFloat and SetFloat then use the index with no further lookup. Two more
 * methods translate between attributes and serialized property paths, and the register functions
 * own the single instance the cache works with.
 */
#include "Runtime/Animation/BlendshapePropertyBinding.h"

#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/BlendShapeLookups.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <string_view>

namespace
{
    constexpr std::string_view kAttributePrefix = "blendShape.";
    constexpr std::string_view kPathPrefix = "m_BlendShapeWeights.Array.data[";

    // The cast is unchecked; it relies on Bind having refused targets of other classes.
    SkinnedMeshRenderer& TargetRenderer(const BoundCurve& bound)
    {
        return *static_cast<SkinnedMeshRenderer*>(bound.targetObject);
    }

    BlendshapePropertyBinding* s_Binding = nullptr;
}

float BlendshapePropertyBinding::GetFloat(const BoundCurve& bound) const
{
    return TargetRenderer(bound).GetBlendShapeWeight(int(bound.customIndex));
}

// The index dates from Bind. It is not looked up again if the renderer gets another mesh, so the
// curve then has to be bound anew.
void BlendshapePropertyBinding::SetFloat(const BoundCurve& bound, float value) const
{
    TargetRenderer(bound).SetBlendShapeWeight(int(bound.customIndex), value);
}

// Weights are plain floats and MatchAttribute turns reference curves away, so the reference
// accessors do nothing.
void BlendshapePropertyBinding::SetReference(const BoundCurve&, int) const {}

int BlendshapePropertyBinding::GetReference(const BoundCurve&) const
{
    return 0;
}

bool BlendshapePropertyBinding::MatchAttribute(const std::string& attribute, bool isReferenceCurve,
                                               GenericBinding& binding) const
{
    if (isReferenceCurve || !attribute.starts_with(kAttributePrefix))
        return false;
    // For "blendShape.Smile" the 11 characters of the prefix are skipped and the 5 of "Smile" are
    // hashed.
    binding.attribute = ComputeCRC32(attribute.data() + kAttributePrefix.size(), attribute.size() - kAttributePrefix.size());
    return true;
}

// The class test has to precede the cast. The bound record is written only on success, once the
// mesh is known to have a channel with that hash.
int BlendshapePropertyBinding::Bind(Object& target, const GenericBinding& binding, BoundCurve& bound) const
{
    if (!target.IsDerivedFromClassID(ClassID::SkinnedMeshRenderer))
        return kBindFailed;
    Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
    if (mesh == nullptr)
        return kBindFailed;
    const int index = GetBlendShapeIndexByHash(mesh->GetShapes(), binding.attribute);
    if (index < 0)
        return kBindFailed;
    bound.customIndex = uint32_t(index);
    return kBindFloatValue;
}

void BlendshapePropertyBinding::PropertyPathToAttribute(Object& target, const std::string& path,
                                                        std::string& attribute) const
{
    // Cleared first, so each early return reports an empty attribute.
    attribute.clear();
    if (!path.starts_with(kPathPrefix) || !target.IsDerivedFromClassID(ClassID::SkinnedMeshRenderer))
        return;
    Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
    if (mesh == nullptr)
        return;
    // Parsing starts right behind the bracket: for "m_BlendShapeWeights.Array.data[3]" at the 3.
    const long index = StringToInt(path.c_str() + kPathPrefix.size());
    const BlendShapeData& shapes = mesh->GetShapes();
    if (index < 0 || size_t(index) >= shapes.channels.size())
        return;
    attribute.assign(kAttributePrefix);
    attribute += GetBlendShapeChannelName(shapes, int(index));
}

void BlendshapePropertyBinding::AttributeToPropertyPath(const BoundCurve& bound, std::string& path) const
{
    path.assign(kPathPrefix);
    path += std::to_string(bound.customIndex);
    path += ']';
}

void RegisterBlendshapePropertyBinding()
{
    // A repeated call reuses the instance. Without a cache the instance is still made, and a later
    // call can register it.
    if (s_Binding == nullptr)
        s_Binding = new BlendshapePropertyBinding;
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->RegisterIAnimationBinding(ClassID::SkinnedMeshRenderer, BlendshapePropertyBinding::kCustomType, s_Binding);
}

void UnregisterBlendshapePropertyBinding()
{
    // The cache lets go of the binding before it is deleted; clearing the pointer allows a new
    // registration later.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->UnregisterIAnimationBinding(ClassID::SkinnedMeshRenderer, BlendshapePropertyBinding::kCustomType);
    delete s_Binding;
    s_Binding = nullptr;
}
