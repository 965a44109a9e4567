/*
 * Collects object bodies in memory and lays them out as one serialized file. AddObject and
 * AddObjectData fill records kept in path id order; WriteToBuffer gives each body an aligned
 * offset, writes the metadata with those offsets and copies the parts into place. Version 9 puts
 * the metadata before the bodies, older versions after them. BeginReferences has to come before
 * the AddObject calls whose references go through this file's externals, and externals must be
 * complete before writing, as the metadata lists them.
 */
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Files/File.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace
{
    // Object bodies start on this boundary.
    enum { kObjectAlignment = 8, kDataAlignment = 16 };

    // The alignment need not be a power of two but must not be zero. With 8, a value of 13 gives
    // 20 / 8 * 8 = 16, and 16 gives 23 / 8 * 8 = 16.
    inline size_t AlignUp(size_t value, size_t alignment)
    {
        return (value + alignment - 1) / alignment * alignment;
    }

    // Holds the output array by reference, so it must not outlive it.
    class MetadataBuffer
    {
    public:
        MetadataBuffer(dynamic_array<uint8_t>& out, bool swap) : m_Out(out), m_Swap(swap) {}

        // Callers name T explicitly, which fixes the width in the file whatever the argument's
        // type. On a little-endian host an int32_t 1 becomes 01 00 00 00, or 00 00 00 01 with
        // swapping on.
        template<class T>
        void Write(T value)
        {
            uint8_t bytes[sizeof(T)];
            std::memcpy(bytes, &value, sizeof(T));
            if (m_Swap)
                std::reverse(bytes, bytes + sizeof(T));
            Append(bytes, sizeof(T));
        }
        void WriteString(const std::string& text)
        {
            // The extra byte is the terminating zero, which marks the end because no length is
            // stored.
            Append(text.c_str(), text.size() + 1);
        }
        // Grows geometrically: the table is written a few bytes at a time.
        void Append(const void* data, size_t size)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            m_Out.insert(m_Out.end(), bytes, bytes + size);
        }

    private:
        dynamic_array<uint8_t>& m_Out;
        bool m_Swap;
    };

    // Used for the header words, which are big-endian whatever order the metadata has: 0x00000109
    // is stored as 00 00 01 09.
    void PutBigEndian(uint8_t* p, uint32_t value)
    {
        p[0] = uint8_t(value >> 24);
        p[1] = uint8_t(value >> 16);
        p[2] = uint8_t(value >> 8);
        p[3] = uint8_t(value);
    }
}

// The manager was given a pointer to m_Externals, which must be withdrawn before that vector is
// destroyed. A manager with references still open therefore has to outlive the writer.
SerializedFileWriter::~SerializedFileWriter()
{
    EndReferences();
}

void SerializedFileWriter::BeginReferences(PersistentManager& manager, const std::string& path)
{
    // A session still open is closed first, otherwise its file index would keep pointing at
    // m_Externals.
    EndReferences();
    m_Manager = &manager;
    m_FileIndex = manager.InsertPathName(path, true);
    manager.SetFileBeingWritten(m_FileIndex, &m_Externals);
}

void SerializedFileWriter::EndReferences()
{
    // Makes a second call, or a call without BeginReferences, do nothing.
    if (m_Manager == nullptr)
        return;
    m_Manager->SetFileBeingWritten(m_FileIndex, nullptr);
    m_Manager = nullptr;
    m_FileIndex = -1;
}

// A repeated path id is not rejected: upper_bound places the new record after the earlier ones and
// all of them are written.
void SerializedFileWriter::Insert(ObjectRecord&& record)
{
    // Kept in ascending path id order, as the table is stored.
    auto position = std::upper_bound(m_Objects.begin(), m_Objects.end(), record.pathID,
        [](int32_t id, const ObjectRecord& entry) { return id < entry.pathID; });
    m_Objects.insert(position, std::move(record));
}

void SerializedFileWriter::AddObject(int32_t pathID, Object& object, uint32_t flags)
{
    AddObject(pathID, object, nullptr, flags);
}

void SerializedFileWriter::AddObject(int32_t pathID, Object& object,
    const std::function<void(BinaryWriteTransfer&)>& after, uint32_t flags)
{
    ObjectRecord record;
    record.pathID = pathID;
    record.classID = int16_t(object.GetClassID());
    record.typeID = object.GetClassID();
    // The name space is active just while the body is written, so that references are taken
    // relative to m_FileIndex. The lock is taken before the push and released after the pop.
    if (m_Manager != nullptr)
    {
        m_Manager->Lock();
        m_Manager->PushActiveNameSpace(m_FileIndex);
    }
    WriteToBufferWith(record.data, flags | kReferencesInFileForm,
        [&](BinaryWriteTransfer& transfer) {
            object.VirtualTransferWrite(transfer);
            // Uses the same transfer, so these bytes continue the object's own body and do not
            // form a second one.
            if (after)
                after(transfer);
        });
    if (m_Manager != nullptr)
    {
        m_Manager->PopActiveNameSpace();
        m_Manager->Unlock();
    }
    Insert(std::move(record));
}

// The bytes are copied, so the caller may free them afterwards. A typeID of -1 means the class id
// is used, and data is not read when size is 0.
void SerializedFileWriter::AddObjectData(int32_t pathID, int classID, const void* data, size_t size, int typeID,
    bool destroyed)
{
    ObjectRecord record;
    record.pathID = pathID;
    record.classID = int16_t(classID);
    record.typeID = typeID == -1 ? classID : typeID;
    record.destroyed = destroyed ? 1 : 0;
    record.data.resize_initialized(size);
    if (size != 0)
        std::memcpy(record.data.data(), data, size);
    Insert(std::move(record));
}

// The entries of starts run parallel to m_Objects. The caller decides whether they count from the
// data start or from the file start; they are written as given.
void SerializedFileWriter::WriteMetadata(dynamic_array<uint8_t>& out, const std::vector<uint32_t>& starts) const
{
    const uint32_t version = m_Settings.version;
    MetadataBuffer buffer(out, m_Settings.bigEndianMetadata);
    if (version >= 7)
        buffer.WriteString(m_Settings.engineVersion);
    if (version >= 8)
        buffer.Write<int32_t>(m_Settings.targetPlatform);
    buffer.Write<int32_t>(m_Settings.typeTreeCount);
    if (version >= 7)
        buffer.Write<int32_t>(m_Settings.longIdentifiers ? 1 : 0);
    buffer.Write<int32_t>(int32_t(m_Objects.size()));
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        const ObjectRecord& record = m_Objects[i];
        if (m_Settings.longIdentifiers)
            buffer.Write<int64_t>(record.pathID);
        else
            buffer.Write<int32_t>(record.pathID);
        buffer.Write<uint32_t>(starts[i]);
        buffer.Write<uint32_t>(uint32_t(record.data.size()));
        buffer.Write<int32_t>(record.typeID);
        buffer.Write<int16_t>(record.classID);
        buffer.Write<uint16_t>(record.destroyed);
    }
    buffer.Write<int32_t>(int32_t(m_Externals.size()));
    for (const FileIdentifier& external : m_Externals)
    {
        if (version >= 6)
            buffer.WriteString(std::string());
        if (version >= 5)
        {
            // Written word by word so that byte swapping stays within each 32-bit word.
            for (uint32_t word : external.guid)
                buffer.Write<uint32_t>(word);
            buffer.Write<int32_t>(external.type);
        }
        buffer.WriteString(external.pathName);
    }
    if (version >= 5)
        buffer.WriteString(m_Settings.userInformation);
}

bool SerializedFileWriter::WriteToBuffer(dynamic_array<uint8_t>& out) const
{
    const uint32_t version = m_Settings.version;
    // This path leaves out untouched, as it is cleared further down.
    if (version == 1 || version > 9)
        return false;

    // Layout of the bodies relative to the data start.
    std::vector<uint32_t> relative;
    // Bodies of 5 and 10 bytes start at 0 and 8 and give a dataSize of 18; nothing is padded after
    // the last one.
    size_t dataSize = 0;
    for (const ObjectRecord& record : m_Objects)
    {
        dataSize = AlignUp(dataSize, kObjectAlignment);
        relative.push_back(uint32_t(dataSize));
        dataSize += record.data.size();
    }

    dynamic_array<uint8_t> metadata(kMemSerialization);
    out.clear();
    if (version == 9)
    {
        // Written before the data offset is known, which works because the starts are relative to
        // it. If header and metadata take 100 bytes together, the data begins at 112.
        WriteMetadata(metadata, relative);
        const size_t dataOffset = AlignUp(kSerializedFileHeaderSize + metadata.size(), kDataAlignment);
        const size_t fileSize = dataOffset + dataSize;
        out.resize_initialized(fileSize, 0);
        PutBigEndian(out.data(), uint32_t(metadata.size()));
        PutBigEndian(out.data() + 4, uint32_t(fileSize));
        PutBigEndian(out.data() + 8, version);
        PutBigEndian(out.data() + 12, uint32_t(dataOffset));
        out[16] = m_Settings.bigEndianMetadata ? 1 : 0;
        std::memcpy(out.data() + kSerializedFileHeaderSize, metadata.data(), metadata.size());
        // Empty bodies have a start in the table but nothing to copy.
        for (size_t i = 0; i < m_Objects.size(); ++i)
            if (!m_Objects[i].data.empty())
                std::memcpy(out.data() + dataOffset + relative[i], m_Objects[i].data.data(), m_Objects[i].data.size());
        return true;
    }

    // Below version 9 the data follows the header (data offset 0: starts are absolute) and the metadata,
    // after its endianness byte, ends the file.
    std::vector<uint32_t> absolute(relative);
    for (uint32_t& start : absolute)
        start += kSerializedFileHeaderSize;
    WriteMetadata(metadata, absolute);
    const size_t metadataStart = kSerializedFileHeaderSize + dataSize;
    // The extra byte is the endianness flag, which is also counted in the metadata size below.
    // Version 9 keeps that flag in the header and does not count it.
    const size_t fileSize = metadataStart + 1 + metadata.size();
    out.resize_initialized(fileSize, 0);
    PutBigEndian(out.data(), uint32_t(metadata.size() + 1));
    PutBigEndian(out.data() + 4, uint32_t(fileSize));
    PutBigEndian(out.data() + 8, version);
    PutBigEndian(out.data() + 12, 0);
    for (size_t i = 0; i < m_Objects.size(); ++i)
        if (!m_Objects[i].data.empty())
            std::memcpy(out.data() + absolute[i], m_Objects[i].data.data(), m_Objects[i].data.size());
    out[metadataStart] = m_Settings.bigEndianMetadata ? 1 : 0;
    std::memcpy(out.data() + metadataStart + 1, metadata.data(), metadata.size());
    return true;
}

// When the buffer cannot be built, the file is not touched.
bool SerializedFileWriter::WriteToFile(const std::string& path) const
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    return WriteToBuffer(bytes) && WriteBytesToFile(bytes.data(), bytes.size(), path);
}
