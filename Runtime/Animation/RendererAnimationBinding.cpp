/*
 * Turns curve paths into packed 32-bit words, and those words into reads and writes on a Renderer.
 * MatchAttribute encodes a path into the attribute of a GenericBinding, Bind derives the
 * customIndex from it, and the getters and setters decode customIndex on each access. For material
 * slots the word is the plain slot number; for material properties it packs property, component
 * and kind. Property writes go to the renderer's own block and leave its materials untouched. The
 * register and unregister functions own the one static instance of each binding.
 */
#include "Runtime/Animation/RendererAnimationBinding.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <string_view>

namespace
{
    constexpr std::string_view kSlotPrefix = "m_Materials.Array.data[";
    constexpr std::string_view kPropertyPrefix = "material.";

    // The cast is unchecked: it relies on both bindings being registered under ClassID::Renderer.
    Renderer& TargetRenderer(const BoundProperty& bound) { return *static_cast<Renderer*>(bound.targetObject); }

    // The decimal slot between '[' and ']'; false for anything else (no digits, a sign, other characters,
    // a number past the int range).
    bool ParseSlot(std::string_view digits, int& slot)
    {
        // Nine digits reach at most 999,999,999, so the arithmetic below cannot overflow an int.
        // Longer text is refused even when it is only leading zeros.
        if (digits.empty() || digits.size() > 9)
            return false;
        int value = 0;
        for (const char c : digits)
        {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        slot = value;
        return true;
    }

    uint32_t PropertyOf(uint32_t index) { return index & RendererMaterialAnimationBinding::kPropertyMask; }
    int ComponentOf(uint32_t index) { return int((index >> 28) & 3u); }
    int KindOf(uint32_t index) { return int(index >> 30); }

    RendererAnimationBinding* s_SlotBinding = nullptr;
    RendererMaterialAnimationBinding* s_MaterialBinding = nullptr;
}

// Slot curves carry object references, so the float pair of this binding does nothing and reads as
// 0.
float RendererAnimationBinding::GetFloat(const BoundProperty&) const
{
    return 0.0f;
}

void RendererAnimationBinding::SetFloat(const BoundProperty&, float) const {}

void RendererAnimationBinding::SetReference(const BoundProperty& bound, int instanceID) const
{
    Renderer& renderer = TargetRenderer(bound);
    // The material count is read on each call because it can differ from the count at binding
    // time; a slot past the end is ignored here and reads as 0 in GetReference.
    if (bound.customIndex < uint32_t(renderer.GetMaterialCount()))
        renderer.SetMaterial(PPtr<Nerra::Material>(instanceID), int(bound.customIndex));
}

int RendererAnimationBinding::GetReference(const BoundProperty& bound) const
{
    const Renderer& renderer = TargetRenderer(bound);
    if (bound.customIndex >= uint32_t(renderer.GetMaterialCount()))
        return 0;
    return renderer.GetMaterial(int(bound.customIndex)).GetInstanceID();
}

bool RendererAnimationBinding::MatchAttribute(const std::string& attribute, bool isReferenceCurve,
                                              GenericBinding& binding) const
{
    const size_t open = attribute.find('[');
    const size_t close = attribute.find(']');
    if (open == std::string::npos || close == std::string::npos || !attribute.starts_with(kSlotPrefix) ||
        close < open)
        return false;
    int slot = 0;
    // For "m_Materials.Array.data[2]" open is 22 and close is 24, which leaves the one character
    // "2" and gives slot 2. Empty brackets fail in ParseSlot.
    if (!ParseSlot(std::string_view(attribute).substr(open + 1, close - open - 1), slot))
        return false;
    if (!isReferenceCurve)
        return false;
    binding.attribute = uint32_t(slot);
    return true;
}

int RendererAnimationBinding::Bind(Object&, const GenericBinding& binding, BoundProperty& bound) const
{
    bound.customIndex = binding.attribute;
    // The class of the referenced object is returned here, where the property binding returns
    // kBindFloatValue.
    return ClassID::Material;
}

float RendererMaterialAnimationBinding::GetFloat(const BoundProperty& bound) const
{
    Renderer& renderer = TargetRenderer(bound);
    const int id = int(PropertyOf(bound.customIndex));
    const int component = ComponentOf(bound.customIndex);
    const int kind = KindOf(bound.customIndex);
    // The block comes first because SetFloat writes there, so an animated value reads back as
    // written. Without a block entry the first material that has the property answers, and 0 is
    // returned when none has it.
    if (const MaterialPropertyBlock* block = renderer.GetCustomProperties())
    {
        if (kind == kVector)
        {
            if (const float* found = block->FindVector(id))
                return found[component];
        }
        else if (kind == kColor)
        {
            ColorRGBAf colour;
            // Indexing from r relies on the four channels of ColorRGBAf lying next to each other
            // as floats, in r, g, b, a order.
            if (block->GetColor(id, colour))
                return (&colour.r)[component];
        }
        else if (kind == kFloat)
        {
            if (const float* found = block->FindFloat(id))
                return *found;
        }
    }
    for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        Nerra::Material* material = renderer.GetMaterial(slot);
        if (material == nullptr || !material->HasProperty(id))
            continue;
        if (kind == kVector || kind == kColor)
        {
            // Vectors are read through GetColor too, so x, y, z and w come out of r, g, b and a.
            const ColorRGBAf colour = material->GetColor(id);
            return (&colour.r)[component];
        }
        if (kind == kFloat)
            return material->GetFloat(id);
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloat(const BoundProperty& bound, float value) const
{
    Renderer& renderer = TargetRenderer(bound);
    // Writing needs a block, so the first animated write creates one on a renderer that had none.
    MaterialPropertyBlock& block = renderer.GetOrCreateCustomProperties();
    const int id = int(PropertyOf(bound.customIndex));
    const int component = ComponentOf(bound.customIndex);
    switch (KindOf(bound.customIndex))
    {
        // One call replaces one of the four components, so the curves for r, g, b and a can each
        // write their own part of the same property.
        case kVector: block.ReplaceComponent(id, value, 4, component); break;
        case kColor: block.ReplaceColorComponent(id, value, 4, component); break;
        case kFloat: block.ReplaceFloat(id, value); break;
        default: break;
    }
    // The block's contents have just changed, so the hash has to be computed again after the
    // write.
    renderer.ComputeCustomPropertiesHash();
}

void RendererMaterialAnimationBinding::SetReference(const BoundProperty&, int) const {}

int RendererMaterialAnimationBinding::GetReference(const BoundProperty&) const
{
    return 0;
}

bool RendererMaterialAnimationBinding::MatchAttribute(const std::string& attribute, bool isReferenceCurve,
                                                      GenericBinding& binding) const
{
    if (isReferenceCurve || !attribute.starts_with(kPropertyPrefix))
        return false;
    const std::string rest = attribute.substr(kPropertyPrefix.size());
    const size_t dot = rest.find('.');
    if (dot == std::string::npos)
    {
        // A path without a dot is a whole float property: the kind bits add 0x80000000 and the
        // component stays 0.
        binding.attribute = uint32_t(PropertyNameHash(rest.c_str())) | (uint32_t(kFloat) << 30);
        return true;
    }
    // Exactly one character must follow the first dot. "_Color.r" has size 8 and its dot at 6,
    // which passes; "_Color." and "_Color.rg" do not.
    if (rest.size() != dot + 2)
        return false;
    int component = 0;
    Kind kind = kColor;
    switch (rest[dot + 1])
    {
        case 'r': component = 0; kind = kColor; break;
        case 'g': component = 1; kind = kColor; break;
        case 'b': component = 2; kind = kColor; break;
        case 'a': component = 3; kind = kColor; break;
        case 'x': component = 0; kind = kVector; break;
        case 'y': component = 1; kind = kVector; break;
        case 'z': component = 2; kind = kVector; break;
        case 'w': component = 3; kind = kVector; break;
        default: return false;
    }
    const std::string name = rest.substr(0, dot);
    // For "material._Color.g" component 1 adds 0x10000000 and kColor adds 0x40000000, so the top
    // four bits read 5. The hash must leave these bits clear, since the parts are simply joined
    // with OR.
    binding.attribute = uint32_t(PropertyNameHash(name.c_str())) | (uint32_t(component) << 28) | (uint32_t(kind) << 30);
    return true;
}

int RendererMaterialAnimationBinding::Bind(Object&, const GenericBinding& binding, BoundProperty& bound) const
{
    const int id = FindPropertyNameByHash(int(PropertyOf(binding.attribute)));
    // Only the low 28 bits change, from name hash to property id; component and kind are carried
    // over. Masking the id keeps it from spilling into those upper bits.
    bound.customIndex = (uint32_t(id) & kPropertyMask) | (binding.attribute & ~kPropertyMask);
    return kBindFloatValue;
}

void RegisterRendererAnimationBindings()
{
    // A repeated call reuses the existing instances but hands them to the cache again. Without a
    // cache they are created and stay unregistered.
    if (s_SlotBinding == nullptr)
        s_SlotBinding = new RendererAnimationBinding;
    if (s_MaterialBinding == nullptr)
        s_MaterialBinding = new RendererMaterialAnimationBinding;
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
    {
        cache->RegisterIAnimationBinding(ClassID::Renderer, RendererAnimationBinding::kCustomType, s_SlotBinding);
        cache->RegisterIAnimationBinding(ClassID::Renderer, RendererMaterialAnimationBinding::kCustomType,
            s_MaterialBinding);
    }
}

void UnregisterRendererAnimationBindings()
{
    // The cache was given raw pointers, so its entries are removed before the instances are
    // deleted.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
    {
        cache->UnregisterIAnimationBinding(ClassID::Renderer, RendererAnimationBinding::kCustomType);
        cache->UnregisterIAnimationBinding(ClassID::Renderer, RendererMaterialAnimationBinding::kCustomType);
    }
    delete s_SlotBinding;
    s_SlotBinding = nullptr;
    delete s_MaterialBinding;
    s_MaterialBinding = nullptr;
}
