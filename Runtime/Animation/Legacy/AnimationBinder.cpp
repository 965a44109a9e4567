/*
 * Resolves a curve's path, class, attribute and script to an object, a pointer and a packed kind,
 * then writes sampled floats through that record. Binding runs from BindCurves through BindCurve
 * and FindTarget to CalculateTargetPtr, which tries fixed attribute names first and falls back to
 * a type tree lookup. SetFloatValue unpacks what binding packed into the kind, so the bit layout
 * must agree on both sides. The global binder is made and deleted by run-time callbacks and owns
 * the cached type trees.
 */
#include "Runtime/Animation/Legacy/AnimationBinder.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/BlendShapeLookups.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    AnimationBinder* s_Binder = nullptr;

    // A second initialisation (a player started again in one process) keeps the binder it has.
    void CreateAnimationBinder()
    {
        if (s_Binder == nullptr)
            s_Binder = new AnimationBinder();
    }
    void DestroyAnimationBinder()
    {
        delete s_Binder;
        // Reset so that Get returns null after clean-up and a later initialisation builds a fresh
        // binder.
        s_Binder = nullptr;
    }

    const RuntimeInitCleanupRegistration s_BinderRegistration =
        AddRuntimeInitCleanupCallback({0}, &CreateAnimationBinder, &DestroyAnimationBinder, 0);

    // Each byte shifts the hash up four bits; whatever reaches the top four bits is folded into
    // bits 4 to 7 and cleared, so the result stays below 2^28. "ab" gives 0x61, then 0x610 + 0x62
    // = 0x672.
    uint32_t ElfHash(const char* text)
    {
        uint32_t h = 0;
        // Read as signed on every platform, so a byte above 127 is sign-extended before it is
        // added. Changing this would change the hash of non-ASCII paths.
        for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
        {
            h = (h << 4) + uint32_t(int32_t(*c));
            const uint32_t g = h & 0xF0000000u;
            h ^= g ^ (g >> 24);
        }
        return h;
    }

    bool SamePointerText(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }

    // The first component of classID (or a subclass); with a script, the first script behaviour whose
    // managed instance is of the script's class or a subclass of it.
    Nerra::Component* FindBehaviourByScript(Nerra::GameObject& gameObject, int classID, Object* script)
    {
        if (script == nullptr)
            return gameObject.GetComponentDerived(classID);
        // Scripts exist only under a script host.
        return static_cast<Nerra::Component*>(GetScriptingHost()->findBehaviourByScript(gameObject, *script));
    }

    // "[N]." before a material property: N, and the rest of the attribute.
    bool ParseMaterialPrefix(const char*& attribute, int& index)
    {
        index = 0;
        // Without a prefix the attribute is left as it is and the index is 0.
        if (attribute[0] != '[')
            return true;
        const char* close = std::strchr(attribute, ']');
        // At most nine digits pass, so the value below cannot overflow an int. "[]" and a bracket
        // not followed by a dot are refused.
        if (close == nullptr || close == attribute + 1 || close[1] != '.' || close - attribute > 10)
            return false;
        int value = 0;
        for (const char* c = attribute + 1; c != close; ++c)
        {
            if (*c < '0' || *c > '9')
                return false;
            value = value * 10 + (*c - '0');
        }
        // The outputs move only once the whole prefix is valid: "[12]._Color.r" gives 12 and
        // leaves "_Color.r".
        index = value;
        attribute = close + 2;
        return true;
    }

    // Packs a material property into the kind: base kind in bits 0 to 3, property in bits 4 to 27,
    // component from bit 28. Property 5, blue, becomes 12 + (5 << 4) + (2 << 28) = 0x2000005C. The
    // pointer carries the material index, not an address, and must not be dereferenced.
    bool MaterialTarget(const char* attribute, void*& pointer, int& kind)
    {
        int index = 0;
        if (!ParseMaterialPrefix(attribute, index))
            return false;
        const char* dot = std::strchr(attribute, '.');
        const std::string name = dot != nullptr ? std::string(attribute, size_t(dot - attribute)) : std::string(attribute);
        if (name.empty())
            return false;
        // Masked to the 24 bits between the base kind and the component, which PropertyOfKind
        // reads back.
        const uint32_t property = uint32_t(InternPropertyName(name.c_str())) & 0xFFFFFFu;
        pointer = reinterpret_cast<void*>(intptr_t(index));
        if (dot == nullptr)
        {
            kind = int(AnimationBinder::kBindMaterialFloat + (property << 4));
            return true;
        }
        // The length includes the dot, so ".r" has length 2.
        const size_t length = std::strlen(dot);
        const char first = dot[1];
        const char lastChar = dot[length - 1];
        int component = -1;
        int base = AnimationBinder::kBindMaterialColor;
        switch (first)
        {
            case 'r': component = length == 2 ? 0 : -1; break;
            case 'x': component = 0; break;
            case 'g': case 'y': component = 1; break;
            case 'b': case 'z': component = 2; break;
            case 'a': case 'w': component = 3; break;
            // Scale and offset share one four-part value: scale x and y are components 0 and 1,
            // offset x and y are 2 and 3. "_MainTex.offset.x" splits at its first dot, so 'o'
            // picks the offset and the final 'x' picks component 2.
            case 'o': base = AnimationBinder::kBindMaterialScaleOffset; component = lastChar == 'x' ? 2 : 3; break;
            case 's': base = AnimationBinder::kBindMaterialScaleOffset; component = lastChar == 'x' ? 0 : 1; break;
            default: break;
        }
        // Reached with -1 when the suffix starts with an unknown letter or is a bare dot.
        if (component < 0)
            return false;
        kind = int(uint32_t(base) + (property << 4) + (uint32_t(component) << 28));
        return true;
    }
}

uint32_t CurveID::CalculateHash(const char* path, const char* attribute)
{
    // Class and script are not mixed in, so curves that differ just in those share a hash and are
    // told apart by operator==.
    const uint32_t hash = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    return hash < 2 ? 2 : hash;
}

bool CurveID::operator==(const CurveID& other) const
{
    // The integers come first, so most unequal curves never reach the string comparison. Both
    // hashes must have been calculated beforehand, or equal curves compare as different.
    return hash == other.hash && classID == other.classID && SamePointerText(path, other.path) &&
           SamePointerText(attribute, other.attribute) && script == other.script;
}

AnimationBinder::~AnimationBinder()
{
    for (auto& entry : m_TypeTrees)
        delete entry.second;
}

AnimationBinder* AnimationBinder::Get()
{
    return s_Binder;
}

// The result belongs to the cache, except for script behaviours, where it is also stored in
// temporary and the caller must delete it.
const TypeTree* AnimationBinder::GetTypeTree(Object& target, TypeTree*& temporary)
{
    const int classID = target.GetClassID();
    // Script behaviours share one class ID while their fields depend on the script, and their
    // nodes are used for addresses inside one instance, so their trees are not cached.
    if (classID == ClassID::MonoBehaviour)
    {
        temporary = new TypeTree();
        GenerateTypeTree(target, *temporary);
        return temporary;
    }
    // By the object's own class: a tree of one class never serves the offsets of another.
    auto found = m_TypeTrees.find(classID);
    if (found != m_TypeTrees.end())
        return found->second;
    TypeTree* tree = new TypeTree();
    GenerateTypeTree(target, *tree);
    m_TypeTrees.emplace(classID, tree);
    return tree;
}

// classID is the curve's class, not always the target's: for a Material curve the target is a
// renderer. When this returns false, pointer may already have been written, so callers must use
// neither output.
bool AnimationBinder::CalculateTargetPtr(AnimationBinder& binder, int classID, Object& target, const char* attribute,
    void*& pointer, int& kind)
{
    if (classID == ClassID::GameObject && std::strcmp(attribute, "m_IsActive") == 0)
    {
        kind = kBindGameObjectActive;
        pointer = &target;
        return true;
    }
    // The pointers aim at the transform's own vectors and quaternion. Any other attribute falls
    // through to the type tree.
    if (classID == ClassID::Transform)
    {
        Transform& transform = static_cast<Transform&>(target);
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
        {
            kind = kBindTransformPosition;
            pointer = const_cast<Vector3f*>(&transform.GetLocalPosition());
            return true;
        }
        if (std::strcmp(attribute, "m_LocalScale") == 0)
        {
            kind = kBindTransformScale;
            pointer = const_cast<Vector3f*>(&transform.GetLocalScale());
            return true;
        }
        if (std::strcmp(attribute, "m_LocalRotation") == 0)
        {
            kind = kBindTransformRotation;
            pointer = const_cast<Quaternionf*>(&transform.GetLocalRotation());
            return true;
        }
    }
    if (classID == ClassID::Material)
        return MaterialTarget(attribute, pointer, kind);
    // The shape index sits above the base kind: index 3 gives 7 + (3 << 4) = 55, and 55 >> 4 is 3
    // again when the weight is set. Without a mesh or a matching shape, the type tree is tried
    // instead.
    if (classID == ClassID::SkinnedMeshRenderer && BeginsWith(attribute, "blendShape."))
    {
        if (Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh())
        {
            const int index = GetBlendShapeIndex(mesh->GetShapes(), attribute + std::strlen("blendShape."));
            if (index >= 0)
            {
                kind = int(uint32_t(kBindBlendShape) + (uint32_t(index) << 4));
                pointer = &target;
                return true;
            }
        }
    }

    TypeTree* temporary = nullptr;
    const TypeTree* tree = binder.GetTypeTree(target, temporary);
    const TypeTree* node = FindFieldByPath(*tree, attribute);
    // A negative offset means that the field cannot be reached from the start of the target; for a
    // script behaviour its field address is tested next.
    bool qualifies = node != nullptr && node->byteOffset >= 0;
    if (node != nullptr && !qualifies && target.GetClassID() == ClassID::MonoBehaviour)
    {
        // Script behaviours exist only under a script host.
        const ScriptingHost* host = GetScriptingHost();
        if (MonoObject* instance = host->behaviourInstance(target))
        {
            const char* begin = reinterpret_cast<const char*>(instance);
            // Only an address within the managed instance itself qualifies, its end excluded. A
            // field stored in another object lies outside and is not bound.
            const char* end = begin + host->instanceSize(host->classOfObject(instance));
            const char* address = static_cast<const char*>(node->fieldAddress);
            qualifies = address >= begin && address < end;
        }
    }
    bool bound = false;
    if (qualifies)
    {
        const int metaFlags = int(node->metaFlags);
        int found = kUnbound;
        if (node->typeName == "float")
            found = kBindFloat;
        else if (node->typeName == "bool" || (node->typeName == "UInt8" && (metaFlags & 0x100) != 0))
            found = kBindBool;
        else if (node->typeName == "PPtr<Material>")
            found = kBindMaterialReference;
        else if (node->typeName == "PPtr<Sprite>")
            found = kBindSpriteReference;
        // A field that exists but has none of the types above stays unbound, and the call returns
        // false.
        if (found != kUnbound)
        {
            kind = found;
            pointer = node->byteOffset >= 0 ? reinterpret_cast<char*>(&target) + node->byteOffset : node->fieldAddress;
            bound = true;
        }
    }
    // Null when the tree came from the cache. The node belongs to the tree, so it must not be used
    // after this.
    delete temporary;
    return bound;
}

// Material curves go to the renderer that holds the materials; SetFloatValue relies on this when
// it casts the target to Renderer.
Object* AnimationBinder::FindTarget(const CurveID& curve, Transform& transform)
{
    Nerra::GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    if (curve.classID == ClassID::GameObject)
        return gameObject;
    if (curve.classID == ClassID::Material)
        return FindBehaviourByScript(*gameObject, ClassID::Renderer, curve.script);
    return FindBehaviourByScript(*gameObject, curve.classID, curve.script);
}

bool AnimationBinder::BindCurve(AnimationBinder& binder, const CurveID& curve, Transform& root, BoundLegacyCurve& bound)
{
    // Reset first, so that a failed bind leaves an empty record rather than the previous target.
    bound = BoundLegacyCurve();
    // An empty path means the root itself.
    Transform* transform = curve.path[0] == 0 ? &root : root.Find(curve.path);
    if (transform == nullptr)
        return false;
    Object* target = FindTarget(curve, *transform);
    if (target == nullptr)
        return false;
    void* pointer = nullptr;
    int kind = kUnbound;
    if (!CalculateTargetPtr(binder, curve.classID, *target, curve.attribute, pointer, kind))
        return false;
    bound.targetInstanceID = target->GetInstanceID();
    bound.targetPtr = pointer;
    bound.kind = kind;
    bound.stateMask = 0;
    bound.targetObject = target;
    return true;
}

void AnimationBinder::BindCurves(AnimationBinder& binder, const CurveIDLookup& lookup, Transform& root,
    Animation& component)
{
    // The old roots go first, since CollectAffectedRoots only appends.
    component.GetAffectedRoots().clear();
    int changeMask = 0;
    std::vector<Transform*> marked;
    Animation::BoundCurves& slots = component.GetBoundCurves();
    for (const auto& entry : lookup)
    {
        const CurveID& curve = entry.first;
        // The lookup's values index the slots, so the component's bound curves must already be
        // large enough for all of them.
        BoundLegacyCurve& slot = slots[size_t(entry.second)];
        if (!BindCurve(binder, curve, root, slot) || curve.classID != ClassID::Transform)
            continue;
        // A transform with several curves is added once for each; the duplicates do no harm to the
        // binary search.
        marked.push_back(static_cast<Transform*>(slot.targetObject));
        // The bits add up over all transforms: position 1, rotation 2, scale 8, so position and
        // scale curves together give 9.
        if (BeginsWith(curve.attribute, "m_LocalRotation"))
            changeMask |= 2;
        else if (BeginsWith(curve.attribute, "m_LocalPosition"))
            changeMask |= 1;
        else if (BeginsWith(curve.attribute, "m_LocalScale"))
            changeMask |= 8;
    }
    component.SetTransformChangeMask(changeMask);
    // CollectAffectedRoots searches this list by bisection and needs it sorted.
    std::sort(marked.begin(), marked.end());
    CollectAffectedRoots(root, marked, component.GetAffectedRoots());
}

// Walks down from the root and stops at the first marked transform on each branch, so the list
// holds just the topmost ones. If a hip and its child spine are both animated, only the hip is
// added.
void AnimationBinder::CollectAffectedRoots(Transform& transform, const std::vector<Transform*>& marked,
    Animation::AffectedRoots& roots)
{
    if (std::binary_search(marked.begin(), marked.end(), &transform))
    {
        roots.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectAffectedRoots(*child, marked, roots);
}

// Returns true when the value was handed on. Transform and reference kinds are not written here
// and return false.
bool AnimationBinder::SetFloatValue(const BoundLegacyCurve& bound, float value)
{
    // Switches turn on outside a small band around zero: 0.5 and -1 are on, 0.0005 is off.
    const bool on = value > 0.001f || value < -0.001f;
    switch (BaseKind(bound.kind))
    {
        case kBindFloat:
            *static_cast<float*>(bound.targetPtr) = value;
            return true;
        case kBindBool:
            *static_cast<uint8_t*>(bound.targetPtr) = on ? 1 : 0;
            return true;
        case kBindBlendShape:
            static_cast<SkinnedMeshRenderer*>(bound.targetObject)->SetBlendShapeWeight(bound.kind >> 4, value);
            return true;
        case kBindGameObjectActive:
            static_cast<Nerra::GameObject*>(bound.targetObject)->SetActive(on);
            return true;
        case kBindMaterialFloat:
        case kBindMaterialColor:
        case kBindMaterialScaleOffset:
        {
            Renderer& renderer = *static_cast<Renderer*>(bound.targetObject);
            const int index = int(reinterpret_cast<intptr_t>(bound.targetPtr));
            // Binding only parses the index, so it is checked against the renderer's current
            // material count on each write.
            if (index < 0 || index >= renderer.GetMaterialCount())
                return false;
            Nerra::Material* material = renderer.GetInstancedMaterial(index, true);
            if (material == nullptr)
                return false;
            const int property = PropertyOfKind(bound.kind);
            const int component = ComponentOfKind(bound.kind);
            if (BaseKind(bound.kind) == kBindMaterialFloat)
                material->SetFloat(property, value);
            else if (BaseKind(bound.kind) == kBindMaterialColor)
                material->SetColorComponent(property, component, value);
            else
                material->SetTextureScaleOffsetComponent(property, component, value);
            return true;
        }
        default:
            return false;
    }
}

void AnimationBinder::NotifyTarget(const BoundLegacyCurve& bound)
{
    const int kind = BaseKind(bound.kind);
    // These two kinds are written straight into the object's memory, so the object has to be told
    // afterwards; the other kinds that SetFloatValue writes go through setters.
    if ((kind == kBindFloat || kind == kBindBool) && bound.targetObject != nullptr)
        bound.targetObject->AwakeAfterLoad(16);
}
