/*
 * Turns objects into bytes and back in memory, and builds copying and reference collection on the
 * virtual transfers. A copy writes the source to a temporary buffer and reads that into the
 * destination, both with the same flags so that the two layouts agree. Collection runs a remap
 * transfer whose functor records ids and queues the objects still to visit.
 */
#include "Runtime/Serialize/SerializeUtility.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/Log.h"

bool CheckWrittenBuffer(bool completed, size_t position, size_t size)
{
    if (!completed || position != size)
    {
        ErrorString("Error while writing serialized data.");
        return false;
    }
    return true;
}

bool CheckReadBuffer(size_t end, size_t size)
{
    // Reading less than the buffer holds passes: with size 12, an end of 8 is accepted and 16 is
    // logged.
    if (end > size)
    {
        ErrorString("Error while reading serialized data.");
        return false;
    }
    return true;
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    const ClassRecord* record = Object::FindClassRecord(object.GetClassID());
    TypeTreeTransfer transfer(tree, flags, &object, record != nullptr ? record->size : 0);
    object.VirtualTransferTypeTree(transfer);
}

void WriteObjectToBuffer(Object& object, dynamic_array<uint8_t>& buffer, uint32_t flags)
{
    WriteToBufferWith(buffer, flags, [&](BinaryWriteTransfer& transfer) { object.VirtualTransferWrite(transfer); });
}

void ReadObjectFromBuffer(Object& object, const dynamic_array<uint8_t>& buffer, uint32_t flags)
{
    ReadFromBufferWith(buffer, flags, [&](BinaryReadTransfer& transfer) { object.VirtualTransferRead(transfer); });
}

void CopySerializedObject(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // Equal class ids do not prove equal layouts here; a mismatch returns before destination is
    // touched.
    if (source.HasVariableTypeTree())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        GenerateTypeTree(source, sourceTree, kInMemoryCopy);
        GenerateTypeTree(destination, destinationTree, kInMemoryCopy);
        if (!IsSameTypeTree(sourceTree, destinationTree))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(source, buffer, kInMemoryCopy);
    ReadObjectFromBuffer(destination, buffer, kInMemoryCopy);
    destination.AwakeAfterLoad(4);
}

int32_t IDCollectorFunctor::MapInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) == 0)
        return instanceID;
    if (InstanceIDToObject(instanceID) == nullptr)
        return instanceID;
    // The set also marks visited objects, which ends cycles: for A to B to A, the second A is not
    // queued.
    if (!m_IDs->insert(instanceID).second)
        return instanceID;
    m_Pending.push_back(instanceID);
    // Reached from within the loop below: that loop will take the queued id.
    if (m_Visiting)
        return instanceID;
    m_Visiting = true;
    while (!m_Pending.empty())
    {
        const int32_t next = m_Pending.back();
        // Popped before the visit, which may push more ids.
        m_Pending.pop_back();
        if (Object* reached = InstanceIDToObject(next))
        {
            PPtrRemapTransfer transfer(0, false);
            transfer.SetGenerateIDFunctor(this);
            reached->VirtualTransferRemap(transfer);
        }
    }
    m_Visiting = false;
    return instanceID;
}

void CollectStrongReferences(Object& object, std::set<int32_t>& ids)
{
    IDCollectorFunctor collector(&ids);
    // The strong mask lets the starting object pass the filter, so its own id is collected too.
    collector.MapInstanceID(object.GetInstanceID(), kStrongPPtrMask);
}
