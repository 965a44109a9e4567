#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Common/SerializedFileTestSupport.h"

namespace
{
    using NerraTest::LogCapture;
    using NerraTest::StoredAsset;

    // A file image in the 102400-byte blocks of an in-memory stream.
    struct MemoryFile
    {
        explicit MemoryFile(const dynamic_array<uint8_t>& source) : bytes(source.begin(), source.end())
        {
            for (size_t at = 0; at < bytes.size() || at == 0; at += 102400)
                blocks.push_back(bytes.data() + at);
        }
        bool Open(AssetFileReader& reader, uint32_t options = 0)
        {
            return reader.InitializeFromMemory("memory", blocks.data(), bytes.size(), 0, options);
        }
        std::vector<uint8_t> bytes;
        std::vector<uint8_t*> blocks;
    };

    void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    }

    dynamic_array<uint8_t> WriteSample(const SerializedFileWriter::Settings& settings, bool withObjects = true)
    {
        SerializedFileWriter writer(settings);
        if (withObjects)
        {
            const uint8_t body[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
            writer.AddObjectData(7, NerraTest::kStoredAssetClassID, body, sizeof(body));
            writer.AddObjectData(3, NerraTest::kStoredAssetClassID, body, 4);
            writer.AddObjectData(-2, 1012, body, 8, 1012, true);
        }
        FileIdentifier external;
        external.pathName = "sharedassets1.assets";
        external.type = 3;
        external.guid[0] = 0x11223344;
        external.guid[3] = 0xA0B0C0D0;
        writer.AddExternal(external);
        external.pathName = "library/nerra default resources";
        writer.AddExternal(external);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        writer.WriteToBuffer(bytes);
        return bytes;
    }

    class SerializedFileTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureStoredClasses(); }
    };
}

// Every version the reader accepts, in both byte orders of the metadata, with short and long identifiers.
TEST_F(SerializedFileTest, EveryVersionAndByteOrderReadsTheTableAndExternals)
{
    const uint32_t versions[] = { 0, 2, 3, 4, 5, 6, 7, 8, 9 };
    for (uint32_t version : versions)
        for (int bigEndian = 0; bigEndian < 2; ++bigEndian)
            for (int longIDs = 0; longIDs < (version >= 7 ? 2 : 1); ++longIDs)
            {
                SCOPED_TRACE(testing::Message() << "version " << version << " big " << bigEndian << " long " << longIDs);
                SerializedFileWriter::Settings settings;
                settings.version = version;
                settings.bigEndianMetadata = bigEndian != 0;
                settings.longIdentifiers = longIDs != 0;
                MemoryFile file(WriteSample(settings));
                AssetFileReader reader;
                LogCapture log;
                // Below version 7 there is no engine version: only a built-in resource file skips its check.
                ASSERT_TRUE(file.Open(reader, version < 7 ? kSerializedFileIsBuiltinResources : 0));
                EXPECT_EQ(log.Count(), 0u);
                EXPECT_EQ(reader.GetEndianess(), bigEndian);

                const AssetFileReader::ObjectMap& table = reader.GetObjectTable();
                ASSERT_EQ(table.size(), 3u);
                EXPECT_EQ(table[0].first, -2);
                EXPECT_EQ(table[1].first, 3);
                EXPECT_EQ(table[2].first, 7);
                EXPECT_EQ(table[0].second.classID, 1011);
                EXPECT_EQ(table[0].second.typeID, 1011);
                EXPECT_TRUE(table[0].second.isDestroyed != 0);
                EXPECT_EQ(table[2].second.byteSize, 12u);
                EXPECT_EQ(std::memcmp(file.bytes.data() + table[2].second.byteStart, "\x01\x02\x03\x04", 4), 0);
                EXPECT_EQ(reader.GetClassID(3), NerraTest::kStoredAssetClassID);
                EXPECT_FALSE(reader.IsAvailable(-2));
                EXPECT_TRUE(reader.IsAvailable(7));
                EXPECT_FALSE(reader.IsAvailable(8));

                ASSERT_EQ(reader.GetExternals().size(), 2u);
                EXPECT_EQ(reader.GetExternals()[0].pathName, "sharedassets1.assets");
                EXPECT_EQ(reader.GetExternals()[1].pathName, "library/nerra default resources");
                EXPECT_EQ(reader.GetExternals()[0].guid[0], version >= 5 ? 0x11223344u : 0u);
                EXPECT_EQ(reader.GetExternals()[0].guid[3], version >= 5 ? 0xA0B0C0D0u : 0u);
                EXPECT_EQ(reader.GetExternals()[0].type, version >= 5 ? 3 : 0);

                std::vector<int32_t> ids;
                reader.GetAllObjectIDs(ids);
                EXPECT_EQ(ids, (std::vector<int32_t>{ 3, 7 }));
            }
}

TEST_F(SerializedFileTest, HeaderRejectionsAreSilent)
{
    typedef void (*Edit)(std::vector<uint8_t>&);
    struct Case
    {
        const char* name;
        uint32_t version;
        bool objects;
        Edit edit;
        bool accepted;
    };
    const Case cases[] = {
        { "intact", 9, true, [](std::vector<uint8_t>&) {}, true },
        { "intact old version", 8, true, [](std::vector<uint8_t>&) {}, true },
        { "shorter than a header", 9, true, [](std::vector<uint8_t>& b) { b.resize(19); }, false },
        { "metadata size all ones", 9, true, [](std::vector<uint8_t>& b) { PutBigEndian(b, 0, 0xFFFFFFFFu); }, false },
        { "version 1", 9, true, [](std::vector<uint8_t>& b) { PutBigEndian(b, 8, 1); }, false },
        { "version 10", 9, true, [](std::vector<uint8_t>& b) { PutBigEndian(b, 8, 10); }, false },
        { "file size beyond the stream", 9, true,
            [](std::vector<uint8_t>& b) { PutBigEndian(b, 4, uint32_t(b.size() + 1)); }, false },
        { "cut stream", 9, true, [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, false },
        { "data offset at the file size", 9, false,
            [](std::vector<uint8_t>& b) { PutBigEndian(b, 12, uint32_t(b.size())); }, true },
        { "data offset past the file size", 9, false,
            [](std::vector<uint8_t>& b) { PutBigEndian(b, 12, uint32_t(b.size() + 1)); }, false },
        { "endianness 2", 9, true, [](std::vector<uint8_t>& b) { b[16] = 2; }, false },
        { "old version without metadata", 8, true, [](std::vector<uint8_t>& b) { PutBigEndian(b, 0, 0); }, false },
        { "old version metadata larger than the file", 8, true,
            [](std::vector<uint8_t>& b) { PutBigEndian(b, 0, uint32_t(b.size() + 1)); }, false },
        { "old version endianness 2", 8, true,
            [](std::vector<uint8_t>& b)
            {
                const uint32_t size = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
                b[b.size() - size] = 2;
            }, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriter::Settings settings;
        settings.version = c.version;
        MemoryFile file(WriteSample(settings, c.objects));
        c.edit(file.bytes);
        file.blocks.assign(1, file.bytes.data());
        AssetFileReader reader;
        LogCapture log;
        EXPECT_EQ(file.Open(reader), c.accepted);
        EXPECT_EQ(log.Count(), 0u);
    }
}

TEST_F(SerializedFileTest, MetadataRejectionsLogTheirMessages)
{
    const std::string corrupted = "Failed to read file 'none' because it is corrupted.";
    struct Case
    {
        const char* name;
        void (*edit)(SerializedFileWriter::Settings&);
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        { "target platform 8", [](SerializedFileWriter::Settings& s) { s.targetPlatform = 8; }, false,
            "The file can not be loaded because it was created for another build target that is not compatible with "
            "this platform.\nPlease make sure to build asset bundles using the build target platform that it is used "
            "by.\nFile's Build target is: 8\n" },
        { "other engine version", [](SerializedFileWriter::Settings& s) { s.engineVersion = "4.5.5z2"; }, false,
            "Invalid serialized file version. File: \"none\". Expected version: 4.5.5z1. Actual version: 4.5.5z2." },
        { "version with a line feed and 1", [](SerializedFileWriter::Settings& s) { s.engineVersion = "3.0.0\n1"; },
            true, nullptr },
        { "version with a line feed and 2", [](SerializedFileWriter::Settings& s) { s.engineVersion = "4.5.5z1\n2"; },
            false, "Expected version: 4.5.5z1. Actual version: 4.5.5z1\n2." },
        { "no engine version below 7", [](SerializedFileWriter::Settings& s) { s.version = 5; }, false,
            "Actual version: ." },
        { "type trees", [](SerializedFileWriter::Settings& s) { s.typeTreeCount = 1; s.engineVersion = "x"; }, true,
            "Serialized file contains typetrees but the target can't use them. Will ignore typetrees." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriter::Settings settings;
        c.edit(settings);
        MemoryFile file(WriteSample(settings));
        AssetFileReader reader;
        LogCapture log;
        EXPECT_EQ(file.Open(reader), c.accepted);
        if (c.message)
        {
            EXPECT_TRUE(log.HasError(c.message));
        }
        EXPECT_EQ(log.HasError(corrupted), !c.accepted);
    }

    // An empty table skips the version check.
    SerializedFileWriter::Settings settings;
    settings.engineVersion = "1.0";
    MemoryFile empty(WriteSample(settings, false));
    AssetFileReader reader;
    EXPECT_TRUE(empty.Open(reader));
}

TEST_F(SerializedFileTest, CorruptTablesRejectTheWholeFile)
{
    struct Case
    {
        const char* name;
        int field;    // 0 byte start, 1 byte size, 2 object count, 3 external count
        int32_t delta;
        bool accepted;
    };
    const Case cases[] = {
        { "object ends at the file end", 1, 0, true },
        { "object one byte past the file end", 1, 1, false },
        { "negative byte start", 0, INT32_MIN, false },
        { "object count beyond the block", 2, 1000000, false },
        { "negative object count", 2, INT32_MIN, false },
        { "external count beyond the block", 3, 1000000, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriter writer;
        const uint8_t body[8] = {};
        writer.AddObjectData(1, NerraTest::kStoredAssetClassID, body, sizeof(body));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        writer.WriteToBuffer(bytes);
        MemoryFile file(bytes);
        // Version 9 layout: header, "4.5.5z1\0", platform, type trees, long ids, count, then the record.
        const size_t count = 20 + 8 + 12;
        const size_t record = count + 4;
        int32_t value;
        const size_t at = c.field == 0 ? record + 4 : c.field == 1 ? record + 8 : c.field == 2 ? count : record + 20;
        std::memcpy(&value, file.bytes.data() + at, 4);
        if (c.field == 1)
        {
            // The object is the last thing in the file: size = file size - its start (+ delta).
            uint32_t start;
            std::memcpy(&start, file.bytes.data() + record + 4, 4);
            uint32_t dataOffset = (uint32_t(file.bytes[12]) << 24) | (uint32_t(file.bytes[13]) << 16) |
                (uint32_t(file.bytes[14]) << 8) | file.bytes[15];
            value = int32_t(file.bytes.size() - dataOffset - start) + c.delta;
        }
        else
            value = c.delta == INT32_MIN ? -8 : value + c.delta;
        std::memcpy(file.bytes.data() + at, &value, 4);
        AssetFileReader reader;
        LogCapture log;
        EXPECT_EQ(file.Open(reader), c.accepted);
        EXPECT_EQ(log.HasError("because it is corrupted."), !c.accepted);
    }
}

TEST_F(SerializedFileTest, EmptyMetadataBlockIsCorrupt)
{
    // Version 9 keeps the metadata after the header; a size of 0 leaves nothing to read, not even the
    // engine version.
    MemoryFile file(WriteSample(SerializedFileWriter::Settings()));
    PutBigEndian(file.bytes, 0, 0);
    AssetFileReader reader;
    LogCapture log;
    EXPECT_FALSE(file.Open(reader));
    EXPECT_TRUE(log.HasError("Failed to read file 'none' because it is corrupted."));
}

TEST_F(SerializedFileTest, LongIdentifiersKeepTheirLowHalf)
{
    for (int bigEndian = 0; bigEndian < 2; ++bigEndian)
    {
        SerializedFileWriter::Settings settings;
        settings.longIdentifiers = true;
        settings.bigEndianMetadata = bigEndian != 0;
        SerializedFileWriter writer(settings);
        writer.AddObjectData(5, NerraTest::kStoredAssetClassID, nullptr, 0);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        writer.WriteToBuffer(bytes);
        MemoryFile file(bytes);
        // Put 0x12345678 into the high half of the 8-byte identifier (it follows the object count).
        const size_t id = 20 + 8 + 12 + 4;
        const uint8_t high[4] = { 0x12, 0x34, 0x56, 0x78 };
        std::memcpy(file.bytes.data() + id + (bigEndian ? 0 : 4), high, 4);
        AssetFileReader reader;
        ASSERT_TRUE(file.Open(reader));
        ASSERT_EQ(reader.GetObjectTable().size(), 1u);
        EXPECT_EQ(reader.GetObjectTable()[0].first, 5);
    }
}

// Ids at their own slot (1 ... n) are found without a search; every other id still by one.
TEST_F(SerializedFileTest, ObjectsAreFoundByIdWhereverTheyStand)
{
    struct Case
    {
        std::vector<int32_t> ids;
        std::vector<int32_t> absent;
    };
    const Case cases[] = {
        { { 1, 2, 3, 4 }, { 0, 5, -1 } },
        { { 1, 2, 3, 5, 9 }, { 4, 6, 8, 10 } },
        { { 2, 3, 4 }, { 1, 5 } },
        { { -7, -1, 2, 3, 40 }, { 1, 4, 39 } },
    };
    for (const Case& c : cases)
    {
        SerializedFileWriter writer;
        const uint8_t body[4] = { 1, 2, 3, 4 };
        for (size_t i = 0; i < c.ids.size(); ++i)
            writer.AddObjectData(c.ids[i], i % 2 == 0 ? NerraTest::kStoredAssetClassID : NerraTest::kImageAssetClassID, body, sizeof(body));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        writer.WriteToBuffer(bytes);
        MemoryFile file(bytes);
        AssetFileReader reader;
        ASSERT_TRUE(file.Open(reader));
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(reader.GetClassID(c.ids[i]), i % 2 == 0 ? NerraTest::kStoredAssetClassID : NerraTest::kImageAssetClassID) << c.ids[i];
        for (int32_t id : c.absent)
        {
            EXPECT_EQ(reader.GetClassID(id), -1) << id;
            EXPECT_FALSE(reader.IsAvailable(id)) << id;
        }
        // An entry added later (it moves the ones after it) leaves every other one found.
        const int32_t added = c.absent.front();
        EXPECT_FALSE(reader.MarkObjectDestroyed(added));
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_TRUE(reader.IsAvailable(c.ids[i])) << c.ids[i];
        EXPECT_FALSE(reader.IsAvailable(added));
    }
}

// Runs of one class and changes between classes: only objects of classes that can be made are listed.
TEST_F(SerializedFileTest, AllObjectIDsListOnlyProducibleClasses)
{
    const int unknown = 4242;
    const int classes[] = { NerraTest::kStoredAssetClassID, NerraTest::kStoredAssetClassID, unknown, unknown,
        NerraTest::kStoredAssetClassID, unknown, NerraTest::kStoredAssetClassID };
    SerializedFileWriter writer;
    const uint8_t body[4] = { 1, 2, 3, 4 };
    for (int i = 0; i < 7; ++i)
        writer.AddObjectData(i + 1, classes[i], body, sizeof(body));
    writer.AddObjectData(8, NerraTest::kStoredAssetClassID, body, sizeof(body), -1, true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    writer.WriteToBuffer(bytes);
    MemoryFile file(bytes);
    AssetFileReader reader;
    ASSERT_TRUE(file.Open(reader));
    std::vector<int32_t> ids;
    reader.GetAllObjectIDs(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{ 1, 2, 5, 7 }));
}

TEST_F(SerializedFileTest, MarkObjectDestroyedAddsUnknownEntries)
{
    MemoryFile file(WriteSample(SerializedFileWriter::Settings()));
    AssetFileReader reader;
    ASSERT_TRUE(file.Open(reader));
    EXPECT_TRUE(reader.MarkObjectDestroyed(7));
    EXPECT_FALSE(reader.IsAvailable(7));
    EXPECT_FALSE(reader.MarkObjectDestroyed(5));
    EXPECT_FALSE(reader.IsAvailable(5));
    EXPECT_EQ(reader.GetObjectTable().size(), 4u);
    EXPECT_TRUE(std::is_sorted(reader.GetObjectTable().begin(), reader.GetObjectTable().end(),
        [](const auto& a, const auto& b) { return a.first < b.first; }));
}

TEST_F(SerializedFileTest, ReadingObjectsChecksLayoutClassAndByteOrder)
{
    NerraTest::PersistentManagerFixture fixture;
    StoredAsset source(kMemBaseObject);
    source.m_Value = 41;
    source.m_Label = "box";
    SerializedFileWriter writer;
    writer.AddObject(1, source);
    dynamic_array<uint8_t> body(kMemTempAlloc);
    WriteToBufferWith(body, kReferencesInFileForm, [&](BinaryWriteTransfer& t) { source.VirtualTransferWrite(t); });
    body.push_back(0);
    body.push_back(0);
    body.push_back(0);
    body.push_back(0);
    writer.AddObjectData(2, NerraTest::kStoredAssetClassID, body.data(), body.size());
    // A class id that no class has.
    writer.AddObjectData(3, 228, body.data(), body.size());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    writer.WriteToBuffer(bytes);

    MemoryFile file(bytes);
    AssetFileReader reader;
    ASSERT_TRUE(file.Open(reader, kSerializedFileIsBuiltinResources));
    LogCapture log;
    Object* object = nullptr;
    reader.ReadObject(1, 1000002, false, true, object);
    fixture.Track(object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<StoredAsset*>(object)->m_Value, 41);
    EXPECT_EQ(static_cast<StoredAsset*>(object)->m_Label, "box");
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetHideFlags(), 0xFu);
    EXPECT_EQ(Object::FindLoadedObject(1000002), object);
    EXPECT_EQ(log.Count(), 0u);

    Object* longer = nullptr;
    reader.ReadObject(2, 1000004, false, false, longer);
    fixture.Track(longer);
    ASSERT_NE(longer, nullptr);
    EXPECT_FALSE(longer->IsPersistent());
    EXPECT_TRUE(log.HasError(FormatString("Mismatched serialization in the builtin class 'StoredAsset'. (Read %d bytes "
        "but expected %d bytes)", int(body.size() - 4), int(body.size()))));

    Object* script = nullptr;
    reader.ReadObject(3, 1000006, false, true, script);
    EXPECT_EQ(script, nullptr);
    EXPECT_TRUE(log.HasError("Could not produce class with ID 228"));

    Object* missing = nullptr;
    reader.ReadObject(9, 1000008, false, true, missing);
    EXPECT_EQ(missing, nullptr);

    // Objects of a big-endian file are refused, not handed out unread.
    SerializedFileWriter::Settings big;
    big.bigEndianMetadata = true;
    SerializedFileWriter bigWriter(big);
    bigWriter.AddObject(1, source);
    bigWriter.WriteToBuffer(bytes);
    MemoryFile bigFile(bytes);
    AssetFileReader bigReader;
    ASSERT_TRUE(bigFile.Open(bigReader));
    log.Clear();
    Object* refused = nullptr;
    bigReader.ReadObject(1, 1000010, false, true, refused);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(Object::FindLoadedObject(1000010), nullptr);
    EXPECT_TRUE(log.HasError("Can not read object 1 of file 'none' because the file is big-endian."));
}
