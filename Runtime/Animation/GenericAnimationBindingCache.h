#pragma once
// Bindings through which animation curves read and write properties of engine objects: float and bool
// fields found in type trees, the active flag of game objects, and plug-in bindings that serve one custom
// binding type each for a class and its subclasses.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/PPtr.h"

class IAnimationBinding;
class Object;
class Transform;
typedef struct _MonoObject MonoObject;
typedef struct _MonoClass MonoClass;

namespace Nerra
{
    class GameObject;
}

// What a clip says about one curve. For a plug-in binding the attribute word holds the plug-in's own
// custom index (as its MatchAttribute wrote it) instead of the attribute's hash.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

// Bind kinds of a bound property (the customType word).
enum BoundPropertyKind
{
    kUnbound = 0,
    kBoundTransformPosition = 1,
    kBoundTransformRotation = 2,
    kBoundTransformScale = 3,
    kBoundFloatField = 5,
    kBoundBoolField = 6,
    kBoundGameObjectActive = 7,
};

// Where a bound curve writes: the raw field (float and bool fields), the plug-in's custom index word, the
// bind kind (0 not bound; a plug-in's custom type for plug-ins), the plug-in and the object that owns the value.
struct BoundProperty
{
    void* targetPtr = nullptr;
    uint32_t customIndex = 0;
    int customType = kUnbound;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};
// The earlier name of the record, kept for the plug-ins that use it.
typedef BoundProperty BoundCurve;

// Value classes a binding answers besides a class id; -1 is a failure.
constexpr int kBindBooleanValue = 100001;
constexpr int kBindFloatValue = 100002;
constexpr int kBindFailed = -1;

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloat(const BoundProperty& bound) const = 0;
    virtual void SetFloat(const BoundProperty& bound, float value) const = 0;
    virtual void SetReference(const BoundProperty& bound, int instanceID) const = 0;
    virtual int GetReference(const BoundProperty& bound) const = 0;
    // Fills the binding for the attribute; false when this binding does not bind it.
    virtual bool MatchAttribute(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const = 0;
    // Completes the bound record for the target; the value class (a class id, kBindFloatValue, ...) or -1.
    virtual int Bind(Object& target, const GenericBinding& binding, BoundProperty& bound) const = 0;
    // Names for tools; no binding of this engine names anything.
    virtual void PropertyPathToAttribute(Object& target, const std::string& path, std::string& attribute) const
    {
        (void)target;
        (void)path;
        attribute.clear();
    }
    virtual void AttributeToPropertyPath(const BoundProperty& bound, std::string& path) const
    {
        (void)bound;
        path.clear();
    }
};

// One animatable field of a class: the hash of its dotted path, its byte offset from the base, kind 5 or 6.
struct AnimatableField
{
    uint32_t attributeHash;
    int32_t offset;
    int32_t kind;
};

// Header of one heap block; the entries follow it, sorted by hash.
struct AnimatableFieldTable
{
    MonoClass* scriptClass;
    int32_t classID;
    int32_t count;
    AnimatableField* begin() { return reinterpret_cast<AnimatableField*>(this + 1); }
    AnimatableField* end() { return begin() + count; }
};

class GenericAnimationBindingCache
{
public:
    static constexpr int kCustomTypeCount = 25;
    static constexpr int kClassSlotCount = 236;

    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // Stores the binding in the slot of its custom type (a later one replaces it) and records the class.
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding);
    void UnregisterIAnimationBinding(int classID, int customType);
    // The binding of the custom type when it was registered for this class or one it derives from.
    IAnimationBinding* FindBinding(int classID, int customType) const;

    // Binds the curve on the transform's game object; the value class or -1. The caller clears the record's
    // kind and target first.
    int BindGenericBinding(const GenericBinding& binding, Transform& transform, BoundProperty& bound);
    // Plug-in bindings only (object-reference curves): -1 at once without a custom type.
    int BindCustomBinding(const GenericBinding& binding, Transform& transform, BoundProperty& bound);

    // Frees the tables of script classes; the next script binding builds them again.
    static void PurgeScriptTables();

    uint32_t GetIsActiveHash() const { return m_IsActiveHash; }
    int GetScriptTableCount() const { return int(m_ScriptTables.size()); }

private:
    struct Registration
    {
        int classID;
        int customType;
    };

    Object* FindCustomTarget(const GenericBinding& binding, Nerra::GameObject& gameObject) const;
    int BindScriptField(const GenericBinding& binding, Nerra::GameObject& gameObject, BoundProperty& bound);
    int BindNativeField(const GenericBinding& binding, Nerra::GameObject& gameObject, BoundProperty& bound);
    AnimatableFieldTable* NativeTable(Object& component);
    void FreeScriptTables();

    dynamic_array<Registration> m_Registrations;
    dynamic_array<IAnimationBinding*> m_CustomBindings;
    // Indexed by the exact class of the component the table was built from.
    dynamic_array<AnimatableFieldTable*> m_ClassTables;
    std::map<int, AnimatableFieldTable*> m_LargeClassTables;
    dynamic_array<AnimatableFieldTable*> m_ScriptTables;
    uint32_t m_IsActiveHash;
};

// The process's cache, made by the run-time start and destroyed by its clean-up; null outside that time.
GenericAnimationBindingCache* GetGenericAnimationBindingCache();

// Reads and writes through a bound record (kinds 5, 6, 7 and plug-ins).
void SetBoundFloat(const BoundProperty& bound, float value);
float GetBoundFloat(const BoundProperty& bound);
void SetBoundReference(const BoundProperty& bound, int instanceID);
int GetBoundReference(const BoundProperty& bound);
bool IsBoundField(const BoundProperty& bound);
// Tells the object one of its fields was written in place.
void NotifyBoundTarget(Object& object);

// Builds a table of the object's animatable fields (one block; free with FreeAnimatableFieldTable). For a
// script pass its managed instance, class and instance size: offsets are then from the instance.
AnimatableFieldTable* BuildAnimatableFieldTable(int classID, MonoObject* instance, MonoClass* scriptClass,
    size_t instanceSize, Object& object);
void FreeAnimatableFieldTable(AnimatableFieldTable* table);
// The lower-bound lookup: fills the record and answers the value class, or kind 0 and -1.
int LookupAnimatableField(AnimatableFieldTable& table, uint32_t attribute, void* base, Object& target,
    BoundProperty& bound);
