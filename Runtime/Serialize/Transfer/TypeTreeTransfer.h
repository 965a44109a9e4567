/*
 * Walks a class's transfer routine to describe its fields instead of moving their values. Transfer
 * brackets the nested traits call between BeginField and EndField, so the nesting of calls gives
 * the nesting of nodes. Containers are described by one default-made element under an Array node.
 * Begin and End calls must pair up, because m_Current is the node that the size and version calls
 * write to. The free functions at the end forward to the same members.
 */
#pragma once
// Builds the TypeTree of a class routine.

#include "Runtime/Serialize/Transfer/TransferBase.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

class TypeTreeTransfer : public TransferBase
{
public:
    TypeTreeTransfer(TypeTree& root, uint32_t flags, void* objectBase, int32_t objectSize)
        : TransferBase(flags), m_Root(&root), m_ObjectBase(static_cast<char*>(objectBase)), m_ObjectSize(objectSize) {}

    static constexpr bool IsTypeTreeTransfer() { return true; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        const auto& typeName = SerializeTraits<T>::GetTypeString();
        BeginField(name, TypeNameCString(typeName), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }

    // A field must be open when this runs, since the size goes straight to m_Current. An int32_t
    // gives its node a byteSize of 4.
    template<class T>
    void TransferBasicData(T&) { m_Current->byteSize = int32_t(sizeof(T)); }

    // The container itself is not looked at, so an empty one and a full one give the same tree.
    template<class C>
    void TransferSTLStyleArray(C&, uint32_t metaFlags = 0)
    {
        int32_t size = 0;
        // Made fresh because the container may have no element to describe.
        auto element = typename C::value_type();
        BeginArray("Array", "Array", &size, metaFlags);
        Transfer(element, "data");
        EndArray();
    }

    template<class C>
    void TransferSTLStyleSet(C& data, uint32_t metaFlags = 0) { TransferSTLStyleArray(data, metaFlags); }

    template<class C>
    void TransferSTLStyleMap(C&, uint32_t metaFlags = 0)
    {
        int32_t size = 0;
        // Built from key_type and mapped_type because a standard map's value_type has a const key,
        // which could not be passed to Transfer as a writable field.
        std::pair<typename C::key_type, typename C::mapped_type> element{};
        BeginArray("Array", "Array", &size, metaFlags);
        Transfer(element, "data");
        EndArray();
    }

    void TransferPPtrInstanceID(int32_t& instanceID);
    // Applies to the node that is open at the time of the call; with none open the version is
    // dropped.
    void SetVersion(int version)
    {
        if (m_Current != nullptr)
            m_Current->version = version;
    }
    void Align();
    void TransferTypelessDataSize(int32_t&) {}
    // Describes a raw byte array.
    void TransferTypelessData(const char* name, uint32_t metaFlags = 0);
    // The binary kinds' call; the tree takes its node from the form above.
    void TransferTypelessData(uint32_t, const void*, uint32_t = 0) {}
    void ClearTypelessFlag() { m_TypelessFlag = false; }
    bool GetTypelessFlag() const { return m_TypelessFlag; }

    void BeginField(const char* name, const char* typeName, void* fieldAddress, uint32_t metaFlags);
    void EndField();
    void BeginArray(const char* name, const char* typeName, void* sizeAddress, uint32_t metaFlags);
    void EndArray();

    TypeTree* GetCurrent() const { return m_Current; }

private:
    TypeTree* m_Root;
    TypeTree* m_Current = nullptr;
    char* m_ObjectBase;
    int32_t m_ObjectSize;
    int32_t m_NextIndex = 0;
    bool m_TypelessFlag = false;
};

// The operations class routines call, in transfer order.
inline void TypeTreeBeginField(TypeTreeTransfer& t, const char* name, const char* type, void* address, uint32_t meta) { t.BeginField(name, type, address, meta); }
inline void TypeTreeEndField(TypeTreeTransfer& t) { t.EndField(); }
inline void TypeTreeBeginArray(TypeTreeTransfer& t, const char* name, const char* type, void* sizeAddress, uint32_t meta) { t.BeginArray(name, type, sizeAddress, meta); }
inline void TypeTreeEndArray(TypeTreeTransfer& t) { t.EndArray(); }
inline void TypeTreeSetVersion(TypeTreeTransfer& t, int version) { t.SetVersion(version); }
inline void TypeTreeAlign(TypeTreeTransfer& t) { t.Align(); }
inline void TypeTreeTypelessData(TypeTreeTransfer& t, const char* name, uint32_t meta) { t.TransferTypelessData(name, meta); }
inline void TypeTreeClearTypelessFlag(TypeTreeTransfer& t) { t.ClearTypelessFlag(); }
