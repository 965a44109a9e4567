#pragma once
// Bindings through which animation curves read and write properties of engine objects, by class id
// and custom binding type.

#include <map>
#include <string>
#include <utility>

class Object;

struct BoundCurve
{
    Object* targetObject = nullptr;
    int customType = 0;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& bind) const = 0;
    virtual void SetFloatValue(const BoundCurve& bind, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bind, int instanceID) const = 0;
    virtual int GetPPtrValue(const BoundCurve& bind) const = 0;
    // Fills the binding for the attribute; false when this binding does not bind it.
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, BoundCurve& outBinding) const = 0;
    virtual int GetValueTypeTag(const BoundCurve& bind) const = 0;
};

class GenericAnimationBindingCache
{
public:
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding);
    void UnregisterIAnimationBinding(int classID, int customType);
    IAnimationBinding* FindBinding(int classID, int customType) const;

private:
    std::map<std::pair<int, int>, IAnimationBinding*> m_Bindings;
};

GenericAnimationBindingCache& GetGenericAnimationBindingCache();
