#pragma once
// Serialization without a file: values and objects to and from a byte buffer.

#include <set>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

bool CheckWrittenBuffer(bool completed, size_t position, size_t size);
bool CheckReadBuffer(size_t end, size_t size);

// Runs a write transfer over a MemoryCacheWriter on buffer, leaving exactly the written bytes.
// Logs "Error while writing serialized data." when the final position and the buffer disagree.
template<class WriteFields>
bool WriteToBufferWith(dynamic_array<uint8_t>& buffer, uint32_t flags, WriteFields&& writeFields)
{
    dynamic_array<uint8_t> empty(buffer.get_label());
    buffer.swap(empty);
    MemoryCacheWriter provider(buffer);
    BinaryWriteTransfer transfer(flags, kNoBuildTarget);
    transfer.GetCachedWriter().InitWrite(provider);
    writeFields(transfer);
    const size_t position = transfer.GetCachedWriter().GetPosition();
    const bool completed = transfer.GetCachedWriter().CompleteWriting();
    return CheckWrittenBuffer(completed, position, buffer.size());
}

// Runs a read transfer over a MemoryCacheReader on the whole buffer. Logs "Error while reading
// serialized data." when the read went past the buffer; answers false then or when the reader hit its bounds.
template<class ReadFields>
bool ReadFromBufferWith(const dynamic_array<uint8_t>& buffer, uint32_t flags, ReadFields&& readFields)
{
    MemoryCacheReader provider(buffer);
    BinaryReadTransfer transfer(flags);
    transfer.GetCachedReader().InitRead(provider, 0, buffer.size());
    readFields(transfer);
    const bool outOfBounds = transfer.GetCachedReader().IsOutOfBounds();
    const size_t end = transfer.GetCachedReader().End();
    return CheckReadBuffer(end, buffer.size()) && !outOfBounds;
}

// A value with a transfer routine (not an Object) to and from a buffer.
template<class T>
bool WriteDataToBuffer(T& data, dynamic_array<uint8_t>& buffer, uint32_t flags = 0)
{
    return WriteToBufferWith(buffer, flags, [&](BinaryWriteTransfer& transfer) { data.Transfer(transfer); });
}

template<class T>
bool ReadDataFromBuffer(T& data, const dynamic_array<uint8_t>& buffer, uint32_t flags = 0)
{
    return ReadFromBufferWith(buffer, flags, [&](BinaryReadTransfer& transfer) { data.Transfer(transfer); });
}

// The type tree of a value with a transfer routine, rooted at "Base".
template<class T>
void GenerateTypeTreeOfData(T& data, TypeTree& tree, uint32_t flags = 0)
{
    tree.Reset();
    TypeTreeTransfer transfer(tree, flags, &data, int32_t(sizeof(T)));
    transfer.Transfer(data, "Base");
}

class Object;

// Resets tree and fills it with the object's type tree; nodes of fields inside the object get their offsets.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags = 0);
// Empties buffer and writes the object into it (target platform -2).
void WriteObjectToBuffer(Object& object, dynamic_array<uint8_t>& buffer, uint32_t flags = 0);
// Reads the object's fields from buffer; does not call the object's post-load operation.
void ReadObjectFromBuffer(Object& object, const dynamic_array<uint8_t>& buffer, uint32_t flags = 0);
// Copies every serialized field of source onto destination (same class, same type tree when it varies),
// then awakens destination with mode 4. References are carried as instance ids; hierarchy links are not copied.
void CopySerializedObject(Object& source, Object& destination);

// Follows strong references (meta flag 0x40) and collects every object reached.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>* ids) : m_IDs(ids) {}
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    // Objects whose references are still to be visited. The outermost call visits them one after the
    // other, so a long chain of references does not nest one call per link.
    dynamic_array<int32_t> m_Pending{kMemTempAlloc};
    bool m_Visiting = false;
    std::set<int32_t>* m_IDs;
};

// Adds the object's instance id and those of every object it reaches through strong references,
// loading objects that are not in memory.
void CollectStrongReferences(Object& object, std::set<int32_t>& ids);
