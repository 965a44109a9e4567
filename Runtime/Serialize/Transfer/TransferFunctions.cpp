#include <algorithm>

#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Serialize/Transfer/SerializedObjectID.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace
{
    SerializedReferenceMapping* s_ReferenceMapping = nullptr;
}

SerializedReferenceMapping* GetSerializedReferenceMapping()
{
    return s_ReferenceMapping;
}

void SetSerializedReferenceMapping(SerializedReferenceMapping* mapping)
{
    s_ReferenceMapping = mapping;
}

// Binary read

size_t BinaryReadTransfer::CheckCount(int32_t count, size_t elementSize)
{
    if (m_Cache.IsOutOfBounds())
        return 0;
    const size_t bytes = size_t(uint32_t(count)) * elementSize;
    if (count >= 0 && bytes <= m_Cache.GetBytesLeftInBlock())
        return size_t(count);
    if (count < 0 || bytes > m_Cache.GetRemaining())
    {
        m_Cache.CheckBounds(m_Cache.GetPosition(), bytes);
        return 0;
    }
    return size_t(count);
}

void BinaryReadTransfer::TransferPPtrInstanceID(int32_t& instanceID)
{
    int32_t fileID = 0;
    int32_t pathID = 0;
    m_Cache.Read(fileID);
    m_Cache.Read(pathID);
    if (AreReferencesInFileForm())
    {
        SerializedObjectID serializedID;
        serializedID.fileID = fileID;
        serializedID.pathID = pathID;
        if (SerializedReferenceMapping* mapping = GetSerializedReferenceMapping())
            mapping->LocalSerializedObjectIdentifierToInstanceID(serializedID, instanceID);
        else
            instanceID = 0;
    }
    else
        instanceID = fileID;
}

void BinaryReadTransfer::TransferTypelessDataSize(int32_t& size)
{
    m_Cache.Read(size);
    if (size < 0 || size_t(size) > m_Cache.GetRemaining())
    {
        m_Cache.CheckBounds(m_Cache.GetPosition(), size_t(uint32_t(size)));
        size = 0;
    }
}

void BinaryReadTransfer::TransferTypelessData(uint32_t size, void* buffer, uint32_t)
{
    if (size == 0)
        return;
    if (buffer != nullptr)
        m_Cache.Read(buffer, size);
    else
        m_Cache.Skip(size);
    m_Cache.Align();
}

// Binary write

void BinaryWriteTransfer::TransferPPtrInstanceID(int32_t& instanceID)
{
    SerializedObjectID serializedID;
    if (AreReferencesInFileForm())
    {
        if (SerializedReferenceMapping* mapping = GetSerializedReferenceMapping())
            mapping->InstanceIDToLocalSerializedObjectIdentifier(instanceID, serializedID);
    }
    else
        serializedID.fileID = instanceID;
    m_Cache.Write(int32_t(serializedID.fileID));
    m_Cache.Write(int32_t(serializedID.pathID));
}

void BinaryWriteTransfer::TransferTypelessData(uint32_t size, const void* data, uint32_t)
{
    m_Cache.Write(data, size);
    m_Cache.Align();
}

// Type tree

void TypeTreeTransfer::BeginField(const char* name, const char* typeName, void* fieldAddress, uint32_t metaFlags)
{
    TypeTree* node;
    if (m_Current == nullptr)
    {
        node = m_Root;
        node->father = nullptr;
        node->metaFlags = metaFlags;
    }
    else
    {
        node = &m_Current->AddChild();
        node->metaFlags = (metaFlags | m_Current->metaFlags) & ~uint32_t(kAnyChildUsesAlignBytesFlag);
    }
    node->typeName = typeName;
    node->fieldName = name;
    node->byteSize = 0;
    if ((node->metaFlags & kDebugPropertyMask) != 0 && (m_Flags & kIgnoreDebugPropertiesForIndex) != 0)
        node->index = -1;
    else
        node->index = m_NextIndex++;
    m_Current = node;
    if (fieldAddress != nullptr && m_ObjectBase != nullptr)
    {
        const ptrdiff_t offset = static_cast<char*>(fieldAddress) - m_ObjectBase;
        if (offset >= 0 && offset < m_ObjectSize)
            node->byteOffset = int32_t(offset);
    }
    node->fieldAddress = fieldAddress;
}

void TypeTreeTransfer::EndField()
{
    TypeTree* child = m_Current;
    m_Current = child->father;
    if (m_Current == nullptr)
        return;
    if (child->byteSize == -1 || m_Current->byteSize == -1)
        m_Current->byteSize = -1;
    else
        m_Current->byteSize += child->byteSize;
    if ((child->metaFlags & kAnyChildUsesAlignBytesFlag) != 0)
        m_Current->metaFlags |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::BeginArray(const char* name, const char* typeName, void* sizeAddress, uint32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    m_Current->isArray = 1;
    BeginField("size", "int", sizeAddress, 0);
    m_Current->byteSize = 4;
    EndField();
}

void TypeTreeTransfer::EndArray()
{
    m_Current->byteSize = -1;
    EndField();
}

void TypeTreeTransfer::Align()
{
    if (m_Current != nullptr && !m_Current->children.empty())
    {
        m_Current->children.back().metaFlags |= kAlignBytesFlag;
        m_Current->metaFlags |= kAnyChildUsesAlignBytesFlag;
    }
}

void TypeTreeTransfer::TransferTypelessData(const char* name, uint32_t metaFlags)
{
    int32_t count = 0;
    BeginArray(name, "TypelessData", &count, metaFlags);
    BeginField("data", "UInt8", nullptr, metaFlags);
    m_Current->byteSize = 1;
    EndField();
    m_TypelessFlag = true;
    EndArray();
    Align();
}

void TypeTreeTransfer::TransferPPtrInstanceID(int32_t& instanceID)
{
    int32_t pathID = 0;
    BeginField("m_FileID", "int", &instanceID, 0);
    m_Current->byteSize = 4;
    EndField();
    BeginField("m_PathID", "int", &pathID, 0);
    m_Current->byteSize = 4;
    EndField();
}
