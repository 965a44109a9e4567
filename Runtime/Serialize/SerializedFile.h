#pragma once
// Serialized asset files: a 20-byte big-endian header, a metadata block (object table, externals) and the
// objects' data. AssetFileReader validates a file and reads any one object on request.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/Transfer/ResourceImage.h"

class CacheReaderBase;
class Object;

// The engine version files must carry.
#define NERRA_SERIALIZED_ENGINE_VERSION "4.5.5z1"

enum
{
    kSerializedFileHeaderSize = 20,
    kCurrentSerializedFileVersion = 9,
    // The only build target whose files this player reads.
    kSerializedFileTargetPlatform = 9,
    // Options of AssetFileReader.
    kSerializedFileIsBuiltinResources = 0x1000000,
    kSerializedFileAlwaysSet = 0x100,
    // Added to the transfer flags of objects read on the loading thread.
    kSerializedFileLoadingThread = 0x800000,
};

struct SerializedFileHeader
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t version = 0;
    uint32_t dataOffset = 0;
    uint8_t endianess = 0;
};

// A file that objects of a serialized file refer to.
struct FileIdentifier
{
    std::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = { 0, 0, 0, 0 };
};

// Records that never move once created: blocks of 1024.
template<class T, size_t BlockCount = 1024>
class BlockArray
{
public:
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T& operator[](size_t i) { return m_Blocks[i / BlockCount][i % BlockCount]; }
    const T& operator[](size_t i) const { return m_Blocks[i / BlockCount][i % BlockCount]; }
    T& push_back(const T& value)
    {
        if (m_Size == m_Blocks.size() * BlockCount)
            m_Blocks.emplace_back(new T[BlockCount]);
        T& slot = (*this)[m_Size++];
        slot = value;
        return slot;
    }
    void resize(size_t n)
    {
        while (m_Blocks.size() * BlockCount < n)
            m_Blocks.emplace_back(new T[BlockCount]);
        for (size_t i = n; i < m_Size; ++i)
            (*this)[i] = T();
        m_Size = n;
    }
    void clear()
    {
        m_Blocks.clear();
        m_Size = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_Blocks;
    size_t m_Size = 0;
};

class AssetFileReader
{
public:
    struct ObjectInfo
    {
        uint32_t byteStart = 0; // within the file, data offset added
        uint32_t byteSize = 0;
        int32_t typeID = 0;
        int16_t classID = 0;
        uint16_t isDestroyed = 0;
    };
    typedef std::vector<std::pair<int32_t, ObjectInfo>> ObjectMap;
    typedef BlockArray<FileIdentifier> Externals;

    AssetFileReader() = default;
    ~AssetFileReader();
    AssetFileReader(const AssetFileReader&) = delete;
    AssetFileReader& operator=(const AssetFileReader&) = delete;

    // Takes ownership of the images. False when the header or metadata is rejected.
    bool InitializeFromFile(const std::string& path, const ResourceImageGroup& images, size_t cacheSize,
        size_t cacheCount, uint32_t options, uint32_t readOffset = 0);
    // The blocks are not owned and must outlive the reader.
    bool InitializeFromMemory(const std::string& path, uint8_t** blockTable, size_t length, uint32_t readOffset,
        uint32_t options);

    // Reads one object; produces it when object is null. The object stays null when nothing was produced.
    void ReadObject(int32_t pathID, int instanceID, bool loadingThread, bool persistent, Object*& object);

    bool IsAvailable(int32_t pathID) const;
    // The stored class id; -1 for an unknown path id.
    int GetClassID(int32_t pathID) const;
    void GetAllObjectIDs(std::vector<int32_t>& out) const;
    bool MarkObjectDestroyed(int32_t pathID);
    void AddExternal(const FileIdentifier& external) { m_Externals.push_back(external); }
    const Externals& GetExternals() const { return m_Externals; }

    const ObjectMap& GetObjectTable() const { return m_Objects; }
    const SerializedFileHeader& GetHeader() const { return m_Header; }
    uint8_t GetEndianess() const { return m_Endianess; }
    uint32_t GetOptions() const { return m_Options; }
    bool IsMemoryBacked() const { return m_MemoryBacked; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }
    std::string GetPathName() const;

private:
    bool ReadHeader();
    bool ReadMetadata(const uint8_t* data, size_t size, bool swap);
    const ObjectInfo* Find(int32_t pathID) const;
    ObjectInfo* Find(int32_t pathID);
    void ReleaseImages();

    uint32_t m_ReadOffset = 0;
    ObjectMap m_Objects;
    uint8_t m_Endianess = 0;
    bool m_MemoryBacked = false;
    uint32_t m_Options = kSerializedFileAlwaysSet;
    Externals m_Externals;
    std::unique_ptr<CacheReaderBase> m_Provider;
    ResourceImageGroup m_ResourceImages;
    SerializedFileHeader m_Header;
    std::string m_EngineVersion;
};
