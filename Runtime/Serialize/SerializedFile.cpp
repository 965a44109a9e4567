/*
 * Opens a serialized file from disk or from memory blocks, keeps a table of its objects, and fills
 * objects from it on request. Both initializers set up the provider and options and then run
 * ReadHeader, which locates the metadata block and hands it to ReadMetadata; one of them must
 * succeed before objects are read. The object table stays sorted by path id, because the lookups,
 * the destroyed marks and ReadObject depend on binary search. Offsets in the table count from the
 * start of the serialized file, and m_ReadOffset is added when bytes are fetched from the
 * provider.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/FileCache.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    inline uint32_t FromBigEndian(const uint8_t* p)
    {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }

    // Reads fields of the metadata block in the file's byte order; any read past the block's end fails.
    class MetadataCursor
    {
    public:
        MetadataCursor(const uint8_t* data, size_t size, bool swap) : m_Data(data), m_Size(size), m_Swap(swap) {}

        template<class T>
        bool Read(T& value)
        {
            if (m_Size - m_Position < sizeof(T))
                return false;
            uint8_t bytes[sizeof(T)];
            std::memcpy(bytes, m_Data + m_Position, sizeof(T));
            if (m_Swap)
                std::reverse(bytes, bytes + sizeof(T));
            std::memcpy(&value, bytes, sizeof(T));
            m_Position += sizeof(T);
            return true;
        }
        // The bytes up to the next zero byte or the end of the block; moves past the zero byte.
        void ReadString(std::string& out)
        {
            if (m_Position >= m_Size)
            {
                out.clear();
                return;
            }
            const uint8_t* begin = m_Data + m_Position;
            const void* zero = std::memchr(begin, 0, m_Size - m_Position);
            const size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - begin) : m_Size - m_Position;
            out.assign(reinterpret_cast<const char*>(begin), length);
            // The terminator is counted only if found: "abc" plus a zero byte moves four bytes, an
            // unterminated "abc" at the block's end three.
            m_Position += length + (zero ? 1 : 0);
        }
        bool Skip(size_t count)
        {
            if (m_Size - m_Position < count)
                return false;
            m_Position += count;
            return true;
        }
        // The next count bytes, the cursor moved past them; null (the cursor unmoved) when fewer remain.
        const uint8_t* Take(size_t count)
        {
            if (m_Size - m_Position < count)
                return nullptr;
            const uint8_t* bytes = m_Data + m_Position;
            m_Position += count;
            return bytes;
        }
        size_t Remaining() const { return m_Size - m_Position; }
        bool IsSwapped() const { return m_Swap; }

    private:
        const uint8_t* m_Data;
        size_t m_Size;
        // Never exceeds m_Size, so m_Size - m_Position cannot wrap; the checks compare that
        // remainder instead of adding a count that might overflow.
        size_t m_Position = 0;
        bool m_Swap;
    };

    // With a line feed, only the text after the first one counts and must be exactly 1; without
    // one, the whole string must match.
    bool IsExpectedEngineVersion(const std::string& version)
    {
        const size_t lineFeed = version.find('\n');
        if (lineFeed != std::string::npos)
            return version.compare(lineFeed + 1, std::string::npos, "1") == 0;
        return version == NERRA_SERIALIZED_ENGINE_VERSION;
    }

    // A field of a record already known to lie inside the block.
    template<class T>
    inline T Decode(const uint8_t* p, bool swap)
    {
        // Copied through a local byte array, as a record may be unaligned for T.
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, p, sizeof(T));
        if (swap)
            std::reverse(bytes, bytes + sizeof(T));
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    inline int32_t MapClassID(int32_t id)
    {
        return id == 1012 ? 1011 : id;
    }
}

AssetFileReader::~AssetFileReader()
{
    m_Provider.reset();
    ReleaseImages();
}

// Entries become null after deletion, so calling this again, as the destructor does, deletes
// nothing twice.
void AssetFileReader::ReleaseImages()
{
    for (ResourceImage*& image : m_ResourceImages.images)
    {
        delete image;
        image = nullptr;
    }
}

std::string AssetFileReader::GetPathName() const
{
    return m_Provider ? m_Provider->GetPathName() : std::string();
}

bool AssetFileReader::InitializeFromFile(const std::string& path, const ResourceImageGroup& images, size_t cacheSize,
    size_t cacheCount, uint32_t options, uint32_t readOffset)
{
    ReleaseImages();
    // The reader takes over the images: a later initialization from file or the destructor deletes
    // them, even when ReadHeader fails.
    m_ResourceImages = images;
    m_Provider.reset(new FileCacherRead(path, cacheSize, cacheCount));
    m_Options = options | kSerializedFileAlwaysSet;
    m_ReadOffset = readOffset;
    m_MemoryBacked = false;
    return ReadHeader();
}

bool AssetFileReader::InitializeFromMemory(const std::string&, uint8_t** blockTable, size_t length,
    uint32_t readOffset, uint32_t options)
{
    m_MemoryBacked = true;
    m_Provider.reset(new MemoryCacherReadBlocks(blockTable, length, 102400));
    m_Options = options | kSerializedFileAlwaysSet;
    m_ReadOffset = readOffset;
    return ReadHeader();
}

bool AssetFileReader::ReadHeader()
{
    const uint64_t streamLength = m_Provider->GetFileLength();
    // Summed in 64 bits, so a large read offset cannot wrap past the check.
    if (streamLength < uint64_t(m_ReadOffset) + kSerializedFileHeaderSize)
        return false;

    uint8_t bytes[kSerializedFileHeaderSize];
    ReadFileCache(*m_Provider, bytes, m_ReadOffset, kSerializedFileHeaderSize);
    SerializedFileHeader header;
    // The header fields are decoded as big-endian regardless of the endianess byte, which governs
    // the metadata.
    header.metadataSize = FromBigEndian(bytes);
    header.fileSize = FromBigEndian(bytes + 4);
    header.version = FromBigEndian(bytes + 8);
    header.dataOffset = FromBigEndian(bytes + 12);

    if (header.metadataSize == 0xFFFFFFFFu || header.version == 1 || header.version > 9)
        return false;
    // The file may be embedded in a longer stream: at read offset 100, a 500-byte file needs a
    // stream of at least 600.
    if (uint64_t(m_ReadOffset) + header.fileSize > streamLength)
        return false;

    uint64_t metadataStart;
    uint64_t metadataSize;
    if (header.version == 9)
    {
        if (header.dataOffset > header.fileSize)
            return false;
        header.endianess = bytes[16];
        metadataStart = kSerializedFileHeaderSize;
        metadataSize = header.metadataSize;
        // The block must lie inside the file.
        if (metadataStart + metadataSize > header.fileSize)
            return false;
    }
    else
    {
        // Older versions keep the metadata at the end, led by the endianess byte, which
        // metadataSize includes. With fileSize 1000 and metadataSize 200, the byte is at 800 and
        // the block covers 801 to 999. A size of 0 would make the subtraction of that byte wrap.
        if (header.metadataSize == 0 || header.metadataSize > header.fileSize)
            return false;
        const uint64_t endianessPosition = uint64_t(header.fileSize) - header.metadataSize;
        ReadFileCache(*m_Provider, &header.endianess, m_ReadOffset + endianessPosition, 1);
        metadataStart = endianessPosition + 1;
        metadataSize = header.metadataSize - 1;
        // Object offsets in these versions count from the file's start.
        header.dataOffset = 0;
    }
    if (header.endianess >= 2)
        return false;
    // ReadMetadata takes version, dataOffset and fileSize from m_Header, so it is stored first.
    m_Header = header;
    m_Endianess = header.endianess;

    dynamic_array<uint8_t> metadata(kMemSerialization);
    // Every byte is read below: the block lies inside the file (checked above).
    metadata.resize_uninitialized(size_t(metadataSize));
    if (metadataSize != 0)
        ReadFileCache(*m_Provider, metadata.data(), size_t(m_ReadOffset + metadataStart), size_t(metadataSize));
    if (!ReadMetadata(metadata.data(), metadata.size(), m_Endianess == 1))
    {
        ErrorString(FormatString("Failed to read file '%s' because it is corrupted.", GetPathName().c_str()));
        return false;
    }
    return true;
}

// Parses the block strictly in order, since each field starts where the previous one ended: the
// version tests must match what the file holds, or everything after a wrong one is misread. A
// false result can leave the tables partly filled.
bool AssetFileReader::ReadMetadata(const uint8_t* data, size_t size, bool swap)
{
    MetadataCursor cursor(data, size, swap);
    const uint32_t version = m_Header.version;
    m_Objects.clear();
    m_Externals.clear();
    m_EngineVersion.clear();

    if (version >= 7)
        cursor.ReadString(m_EngineVersion);
    if (version >= 8)
    {
        int32_t platform = 0;
        if (!cursor.Read(platform))
            return false;
        if (platform != kSerializedFileTargetPlatform)
        {
            ErrorString(FormatString("The file can not be loaded because it was created for another build target that "
                "is not compatible with this platform.\nPlease make sure to build asset bundles using the build "
                "target platform that it is used by.\nFile's Build target is: %d\n", platform));
            return false;
        }
    }

    int32_t typeTreeCount = 0;
    if (!cursor.Read(typeTreeCount))
        return false;
    if (typeTreeCount != 0)
        ErrorString("Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");

    int32_t longIdentifiers = 0;
    if (version >= 7 && !cursor.Read(longIdentifiers))
        return false;
    // The fields after the path id take 16 bytes; the id takes 8 or 4.
    const size_t recordSize = longIdentifiers != 0 ? 24 : 20;

    int32_t objectCount = 0;
    // Dividing keeps the bound free of overflow and stops a corrupt count before the reservation:
    // with 100 bytes left and 20-byte records, at most 5 pass.
    if (!cursor.Read(objectCount) || objectCount < 0 || size_t(objectCount) > cursor.Remaining() / recordSize)
        return false;
    m_Objects.reserve(size_t(objectCount));
    // The count was checked against what remains: the whole table is taken at once.
    const uint8_t* record = cursor.Take(size_t(objectCount) * recordSize);
    for (int32_t i = 0; i < objectCount; ++i, record += recordSize)
    {
        int32_t pathID;
        const uint8_t* fields = record;
        if (longIdentifiers != 0)
        {
            // The low half: stored first little-endian, last big-endian.
            pathID = int32_t(Decode<uint32_t>(swap ? record + 4 : record, swap));
            fields += 8;
        }
        else
        {
            pathID = Decode<int32_t>(record, swap);
            fields += 4;
        }
        const int32_t byteStart = Decode<int32_t>(fields, swap);
        const int32_t byteSize = Decode<int32_t>(fields + 4, swap);
        const int32_t typeID = Decode<int32_t>(fields + 8, swap);
        const int16_t classID = Decode<int16_t>(fields + 12, swap);
        const uint16_t destroyed = Decode<uint16_t>(fields + 14, swap);
        if (byteStart < 0 || byteSize < 0)
            return false;
        // Added in 64 bits, so the sum cannot wrap. With dataOffset 4096, a byteStart of 16 gives
        // 4112. The object's end must stay within fileSize, which was read as 32 bits, so the
        // narrowing below loses nothing.
        const uint64_t start = uint64_t(uint32_t(byteStart)) + m_Header.dataOffset;
        if (start + uint32_t(byteSize) > m_Header.fileSize)
            return false;
        ObjectInfo info;
        info.byteStart = uint32_t(start);
        info.byteSize = uint32_t(byteSize);
        info.typeID = MapClassID(typeID);
        info.classID = int16_t(MapClassID(classID));
        info.isDestroyed = destroyed;
        m_Objects.emplace_back(pathID, info);
    }
    // Lookups are binary searches; a table stored out of order is put in order.
    if (!std::is_sorted(m_Objects.begin(), m_Objects.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; }))
        std::stable_sort(m_Objects.begin(), m_Objects.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

    // An empty table, a nonzero type tree count or the built-in resources option each waives the
    // version match.
    if (!m_Objects.empty() && typeTreeCount == 0 && (m_Options & kSerializedFileIsBuiltinResources) == 0 &&
        !IsExpectedEngineVersion(m_EngineVersion))
    {
        ErrorString(FormatString("Invalid serialized file version. File: \"%s\". Expected version: "
            NERRA_SERIALIZED_ENGINE_VERSION ". Actual version: %s.", GetPathName().c_str(), m_EngineVersion.c_str()));
        return false;
    }

    int32_t externalCount = 0;
    // Every external takes at least its path's zero byte... or the end of the block: bound by what remains.
    if (!cursor.Read(externalCount) || externalCount < 0 || size_t(externalCount) > cursor.Remaining() + 1)
        return false;
    m_Externals.resize(size_t(externalCount));
    for (int32_t i = 0; i < externalCount; ++i)
    {
        FileIdentifier& external = m_Externals[size_t(i)];
        if (version >= 6)
        {
            // Read just to move the cursor on to the guid.
            std::string discarded;
            cursor.ReadString(discarded);
        }
        if (version >= 5)
        {
            for (uint32_t& word : external.guid)
                if (!cursor.Read(word))
                    return false;
            if (!cursor.Read(external.type))
                return false;
        }
        // This read cannot fail: at the end of the block it yields an empty path.
        cursor.ReadString(external.pathName);
    }

    if (version >= 5)
    {
        std::string userInformation;
        cursor.ReadString(userInformation);
    }
    return true;
}

// Returns destroyed entries as well, so callers test isDestroyed themselves. The pointer leads
// into m_Objects and can become invalid when MarkObjectDestroyed inserts an entry or the metadata
// is read again.
const AssetFileReader::ObjectInfo* AssetFileReader::Find(int32_t pathID) const
{
    // Files numbered 1 ... n (the common case) hold each id at its own slot: no search. The slot
    // before it must hold another id, so a repeated id is still found at its first entry.
    const size_t slot = size_t(pathID) - 1;
    // For a table with ids 2, 2, a search for 2 finds slot 1 matching, but slot 0 holds 2 as well,
    // so the binary search runs and returns slot 0. An id of 0 or less never indexes the table,
    // since its sign is tested first.
    if (pathID >= 1 && slot < m_Objects.size() && m_Objects[slot].first == pathID &&
        (slot == 0 || m_Objects[slot - 1].first != pathID))
        return &m_Objects[slot].second;
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
        [](const std::pair<int32_t, ObjectInfo>& entry, int32_t id) { return entry.first < id; });
    return found != m_Objects.end() && found->first == pathID ? &found->second : nullptr;
}

AssetFileReader::ObjectInfo* AssetFileReader::Find(int32_t pathID)
{
    // Dropping const is allowed because this call starts from a non-const reader.
    return const_cast<ObjectInfo*>(static_cast<const AssetFileReader*>(this)->Find(pathID));
}

bool AssetFileReader::IsAvailable(int32_t pathID) const
{
    const ObjectInfo* info = Find(pathID);
    return info != nullptr && info->isDestroyed == 0;
}

int AssetFileReader::GetClassID(int32_t pathID) const
{
    const ObjectInfo* info = Find(pathID);
    // Answers for destroyed entries too; -1 means the id is not in the table.
    return info ? info->classID : -1;
}

// Appends to out without clearing it, in ascending id order, leaving out destroyed objects and
// those whose class has no record or no factory.
void AssetFileReader::GetAllObjectIDs(std::vector<int32_t>& out) const
{
    out.reserve(out.size() + m_Objects.size());
    // Objects of one class tend to follow each other: the class is looked up when it changes.
    int lastClassID = 0;
    bool lastProducible = false;
    // Without this flag, a first object of class 0 would match the initial lastClassID and be left
    // out without a lookup.
    bool looked = false;
    for (const auto& entry : m_Objects)
    {
        if (entry.second.isDestroyed != 0)
            continue;
        if (!looked || entry.second.classID != lastClassID)
        {
            const ClassRecord* record = Object::FindClassRecord(entry.second.classID);
            lastClassID = entry.second.classID;
            lastProducible = record != nullptr && record->factory != nullptr;
            looked = true;
        }
        if (lastProducible)
            out.push_back(entry.first);
    }
}

// Returns whether the id was already in the table.
bool AssetFileReader::MarkObjectDestroyed(int32_t pathID)
{
    if (ObjectInfo* info = Find(pathID))
    {
        info->isDestroyed = 1;
        return true;
    }
    // An unknown id gets an entry too, placed in sorted order because Find relies on it;
    // IsAvailable then answers false for the id and ReadObject skips it.
    ObjectInfo info;
    info.isDestroyed = 1;
    auto position = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
        [](const std::pair<int32_t, ObjectInfo>& entry, int32_t id) { return entry.first < id; });
    m_Objects.insert(position, std::make_pair(pathID, info));
    return false;
}

// Fills object from the stored bytes. A null object is produced first with the given instance id;
// a non-null one is overwritten in place. For an unknown or destroyed id, or a big-endian file,
// object is left as passed in.
void AssetFileReader::ReadObject(int32_t pathID, int instanceID, bool loadingThread, bool persistent, Object*& object)
{
    const ObjectInfo* info = Find(pathID);
    if (info == nullptr || info->isDestroyed != 0)
        return;

    // Objects of a big-endian file cannot be read by this player; refusing beats handing out unread objects.
    if (m_Endianess != 0)
    {
        ErrorString(FormatString("Can not read object %d of file '%s' because the file is big-endian.", pathID,
            GetPathName().c_str()));
        return;
    }

    if (object == nullptr)
    {
        object = Object::Produce(info->classID, instanceID, kMemBaseObject,
            loadingThread ? kCreateObjectFromNonMainThread : kCreateObjectDefault);
        if (object == nullptr)
        {
            ErrorString("Could not produce class with ID " + IntToString(info->classID));
            return;
        }
    }
    object->SetIsPersistent(persistent);

    uint32_t flags = m_Options | kReferencesInFileForm;
    if (loadingThread)
        flags |= kSerializedFileLoadingThread;
    BinaryReadTransfer transfer(flags);
    StreamCacheReader& reader = transfer.GetCachedReader();
    // byteStart already includes dataOffset, so only the read offset is added: 100 plus 4112
    // starts at 4212.
    const size_t start = size_t(m_ReadOffset) + info->byteStart;
    reader.InitRead(*m_Provider, start, info->byteSize);
    reader.SetResourceImageGroup(m_ResourceImages);
    object->VirtualTransferRead(transfer);
    const size_t read = reader.End() - start;
    // The transfer routine decides how much it consumes; comparing with the table's size reveals a
    // layout that differs from the stored one. The mismatch is logged and the object is kept.
    if (read != info->byteSize)
    {
        if (info->classID == ClassID::MonoBehaviour)
            ErrorString(FormatString("A script behaviour has a different serialization layout when loading. (Read %d "
                "bytes but expected %d bytes)\nDid you #ifdef NERRA_EDITOR a section of your serialized properties in "
                "any of your scripts?", int(read), int(info->byteSize)));
        else
            ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected "
                "%d bytes)", Object::ClassIDToName(info->classID), int(read), int(info->byteSize)));
    }

    // Or-ing sets the low four bits and keeps flags that are already present.
    if ((m_Options & kSerializedFileIsBuiltinResources) != 0)
        object->SetHideFlags(object->GetHideFlags() | 0xF);
}
