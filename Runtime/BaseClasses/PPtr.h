#pragma once
// Typed references held as instance ids.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/Transfer/SerializedObjectID.h"

// The type name of a PPtr in a type tree: "PPtr<" + class name + ">".
inline std::string PPtrTypeString(const char* className)
{
    return std::string("PPtr<") + className + ">";
}

// The object of a reference, or null when it is missing or of a class that is not T (a corrupt file
// can name any object).
template<class T>
T* ResolveReference(int instanceID)
{
    Object* object = InstanceIDToObject(instanceID);
    if constexpr (requires { T::kClassID; })
    {
        if (object != nullptr && !object->IsDerivedFromClassID(T::kClassID))
            return nullptr;
    }
    return static_cast<T*>(object);
}

// The class id a PPtr<T> names in its type string: T's kClassID, or for a class below only declared (a
// lower unit's field referring to a class of a higher one) the id given here.
template<class T>
struct PPtrClassID
{
    static constexpr int value = T::kClassID;
};

class Texture2D;
template<>
struct PPtrClassID<Texture2D>
{
    static constexpr int value = ClassID::Texture2D;
};

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    // Main-thread resolution; loads through the persistent manager for ids above 0.
    T* operator->() const { return ResolveReference<T>(m_InstanceID); }
    T& operator*() const { return *ResolveReference<T>(m_InstanceID); }
    operator T*() const { return ResolveReference<T>(m_InstanceID); }

    bool IsNull() const { return ResolveReference<T>(m_InstanceID) == nullptr; }

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object ? object->GetInstanceID() : 0;
        return *this;
    }

    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }
    friend bool operator<(const PPtr& a, const PPtr& b) { return a.m_InstanceID < b.m_InstanceID; }

    // Field access for the transfers.
    int& InstanceIDRef() { return m_InstanceID; }

    // "PPtr<" + class name + ">"; the class id from PPtrClassID. Asked after class registration.
    static const char* GetTypeString()
    {
        static const std::string name = PPtrTypeString(Object::ClassIDToName(PPtrClassID<T>::value));
        return name.c_str();
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtrInstanceID(m_InstanceID); }

private:
    int m_InstanceID;
};

// A one-word reference that caches the resolved object: (instance id | 1) until first use, the
// object pointer afterwards. Instance ids are even, so bit 0 tells the two states apart.
template<class T>
class LazyPPtr
{
public:
    LazyPPtr() : m_Word(0) {}
    LazyPPtr(T* object) : m_Word(reinterpret_cast<uintptr_t>(object)) {}

    // Stores an unresolved id (as reading from a file does).
    void SetInstanceID(int instanceID)
    {
        m_Word = instanceID == 0 ? 0 : (static_cast<uintptr_t>(static_cast<uint32_t>(instanceID)) | 1u);
    }

    LazyPPtr& operator=(T* object)
    {
        m_Word = reinterpret_cast<uintptr_t>(object);
        return *this;
    }

    bool IsResolved() const { return (m_Word & 1u) == 0; }

    int GetInstanceID() const
    {
        if (!IsResolved())
            return static_cast<int>(static_cast<uint32_t>(m_Word & ~uintptr_t(1)));
        T* object = reinterpret_cast<T*>(m_Word);
        return object ? object->GetInstanceID() : 0;
    }

    T* Get() const
    {
        if (!IsResolved())
            m_Word = reinterpret_cast<uintptr_t>(ResolveReference<T>(GetInstanceID()));
        return reinterpret_cast<T*>(m_Word);
    }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }

    uintptr_t GetRawWord() const { return m_Word; }

    // Stored like a PPtr; reading (or a remap that changes the id) leaves the id unresolved.
    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        int32_t instanceID = GetInstanceID();
        const int32_t before = instanceID;
        transfer.TransferPPtrInstanceID(instanceID);
        if (TransferFunction::IsReading() || instanceID != before)
            SetInstanceID(instanceID);
    }

private:
    mutable uintptr_t m_Word;
};
