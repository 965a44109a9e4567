#pragma once
// Bindings through which animation curves read and write properties of engine objects. A plug-in
// binding serves one custom binding type and is registered for a class and its subclasses.

#include <cstdint>
#include <string>
#include <vector>

class IAnimationBinding;
class Object;

// What a clip says about one curve. For a plug-in binding the attribute word holds the plug-in's own
// custom index (as its MatchAttribute wrote it) instead of the attribute's hash.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t script = 0;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
};

// Where a bound curve writes: the value word (for a plug-in, its custom index word), the bind kind (0 not
// bound; a plug-in's custom type), the plug-in and the object that owns the value.
struct BoundCurve
{
    uint32_t customIndex = 0;
    int customType = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};

// Value classes a binding answers besides a class id; -1 is a failure.
constexpr int kBindBooleanValue = 100001;
constexpr int kBindFloatValue = 100002;
constexpr int kBindFailed = -1;

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloat(const BoundCurve& bound) const = 0;
    virtual void SetFloat(const BoundCurve& bound, float value) const = 0;
    virtual void SetReference(const BoundCurve& bound, int instanceID) const = 0;
    virtual int GetReference(const BoundCurve& bound) const = 0;
    // Fills the binding for the attribute; false when this binding does not bind it.
    virtual bool MatchAttribute(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const = 0;
    // Completes the bound record for the target; the value class (a class id, kBindFloatValue, ...) or -1.
    virtual int Bind(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    // Names for tools; no binding of this engine names anything.
    virtual void PropertyPathToAttribute(Object& target, const std::string& path, std::string& attribute) const
    {
        (void)target;
        (void)path;
        attribute.clear();
    }
    virtual void AttributeToPropertyPath(const BoundCurve& bound, std::string& path) const
    {
        (void)bound;
        path.clear();
    }
};

class GenericAnimationBindingCache
{
public:
    static constexpr int kCustomTypeCount = 25;

    // Stores the binding in the slot of its custom type (a later one replaces it) and records the class.
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding);
    void UnregisterIAnimationBinding(int classID, int customType);
    // The binding of the custom type when it was registered for this class or one it derives from.
    IAnimationBinding* FindBinding(int classID, int customType) const;

private:
    struct Registration
    {
        int classID;
        int customType;
    };
    std::vector<Registration> m_Registrations;
    IAnimationBinding* m_CustomBindings[kCustomTypeCount] = {};
};

GenericAnimationBindingCache& GetGenericAnimationBindingCache();
