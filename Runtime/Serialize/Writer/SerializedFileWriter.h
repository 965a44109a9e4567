#pragma once
// Writes serialized asset files that AssetFileReader loads: for tests and tools, never used by the player.
// Object bodies are little-endian, from BinaryWriteTransfer with references in file form; the metadata may
// be written in either byte order, in any format version the reader accepts.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/SerializedFile.h"

class BinaryWriteTransfer;
class Object;
class PersistentManager;

class SerializedFileWriter
{
public:
    struct Settings
    {
        uint32_t version = kCurrentSerializedFileVersion;
        bool bigEndianMetadata = false;
        bool longIdentifiers = false;
        std::string engineVersion = NERRA_SERIALIZED_ENGINE_VERSION;
        int32_t targetPlatform = kSerializedFileTargetPlatform;
        int32_t typeTreeCount = 0;
        std::string userInformation;
    };

    struct ObjectRecord
    {
        int32_t pathID = 0;
        int32_t typeID = 0;
        int16_t classID = 0;
        uint16_t destroyed = 0;
        dynamic_array<uint8_t> data{ kMemSerialization };
    };

    SerializedFileWriter() = default;
    explicit SerializedFileWriter(const Settings& settings) : m_Settings(settings) {}
    ~SerializedFileWriter();
    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // References of the objects added until EndReferences are written relative to path's file in the
    // manager's name spaces; files not yet listed become externals of this file.
    void BeginReferences(PersistentManager& manager, const std::string& path);
    void EndReferences();

    // Writes the object's fields (flags | references in file form) as the body of pathID.
    void AddObject(int32_t pathID, Object& object, uint32_t flags = 0);
    // The same, with more fields written after the object's own (a script object's fields, written without
    // a script runtime).
    void AddObject(int32_t pathID, Object& object, const std::function<void(BinaryWriteTransfer&)>& after,
        uint32_t flags = 0);
    // A body given as bytes.
    void AddObjectData(int32_t pathID, int classID, const void* data, size_t size, int typeID = -1,
        bool destroyed = false);
    void AddExternal(const FileIdentifier& external) { m_Externals.push_back(external); }
    const std::vector<FileIdentifier>& GetExternals() const { return m_Externals; }
    Settings& GetSettings() { return m_Settings; }

    // The whole file; false when the settings cannot be written (a version the reader rejects).
    bool WriteToBuffer(dynamic_array<uint8_t>& out) const;
    bool WriteToFile(const std::string& path) const;

private:
    void Insert(ObjectRecord&& record);
    void WriteMetadata(dynamic_array<uint8_t>& out, const std::vector<uint32_t>& starts) const;

    Settings m_Settings;
    std::vector<ObjectRecord> m_Objects;
    std::vector<FileIdentifier> m_Externals;
    PersistentManager* m_Manager = nullptr;
    int m_FileIndex = -1;
};
