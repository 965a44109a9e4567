#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

namespace
{
    struct Inner
    {
        float weight = 0;
        uint8_t tag = 0;
        static const char* GetTypeString() { return "Inner"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(weight, "weight");
            transfer.Transfer(tag, "tag");
            transfer.Align();
        }
        bool operator==(const Inner& o) const { return weight == o.weight && tag == o.tag; }
    };

    struct Sample
    {
        int32_t m_Int = 0;
        float m_Float = 0;
        std::string m_Name;
        std::vector<float> m_Values;
        std::vector<Inner> m_Inners;
        std::map<std::string, int32_t> m_Table;
        uint16_t m_Short = 0;
        bool m_Enabled = false;
        double m_Double = 0;
        dynamic_array<int32_t> m_Ids;
        Inner m_Inner;
        uint64_t m_Big = 0;

        static const char* GetTypeString() { return "Sample"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Int, "m_Int");
            transfer.Transfer(m_Float, "m_Float");
            transfer.Transfer(m_Name, "m_Name");
            transfer.Transfer(m_Values, "m_Values");
            transfer.Transfer(m_Inners, "m_Inners");
            transfer.Transfer(m_Table, "m_Table");
            transfer.Transfer(m_Short, "m_Short");
            transfer.Transfer(m_Enabled, "m_Enabled");
            transfer.Align();
            transfer.Transfer(m_Double, "m_Double");
            transfer.Transfer(m_Ids, "m_Ids");
            transfer.Transfer(m_Inner, "m_Inner");
            transfer.Transfer(m_Big, "m_Big");
        }
    };

    Sample MakeSample()
    {
        Sample s;
        s.m_Int = -123456;
        s.m_Float = 3.5f;
        s.m_Name = "hello";
        s.m_Values = {1.0f, -2.5f, 1e10f};
        s.m_Inners = {{0.25f, 7}, {-1.0f, 255}};
        s.m_Table = {{"a", 1}, {"bcd", -2}};
        s.m_Short = 0xBEEF;
        s.m_Enabled = true;
        s.m_Double = 1.0 / 3.0;
        s.m_Ids = {10, 20, 30, 40};
        s.m_Inner = {9.0f, 3};
        s.m_Big = 0x0102030405060708ull;
        return s;
    }

    std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& buffer)
    {
        return std::vector<uint8_t>(buffer.begin(), buffer.end());
    }

    // Little helpers to build expected streams by hand.
    struct ByteBuilder
    {
        std::vector<uint8_t> bytes;
        template<class T>
        ByteBuilder& Put(T value)
        {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), p, p + sizeof(T));
            return *this;
        }
        ByteBuilder& PutString(const std::string& s)
        {
            Put(int32_t(s.size()));
            bytes.insert(bytes.end(), s.begin(), s.end());
            return Align();
        }
        ByteBuilder& Align()
        {
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
            return *this;
        }
    };
}

TEST(BinaryTransfer, WriteProducesTheDocumentedLayout)
{
    Sample s = MakeSample();
    dynamic_array<uint8_t> buffer;
    ASSERT_TRUE(WriteDataToBuffer(s, buffer));

    ByteBuilder expected;
    expected.Put(int32_t(-123456)).Put(3.5f).PutString("hello");
    expected.Put(int32_t(3)).Put(1.0f).Put(-2.5f).Put(1e10f);
    expected.Put(int32_t(2)).Put(0.25f).Put(uint8_t(7)).Align().Put(-1.0f).Put(uint8_t(255)).Align();
    expected.Put(int32_t(2)).PutString("a").Put(int32_t(1)).PutString("bcd").Put(int32_t(-2));
    expected.Put(uint16_t(0xBEEF)).Put(uint8_t(1)).Align();
    expected.Put(1.0 / 3.0);
    expected.Put(int32_t(4)).Put(int32_t(10)).Put(int32_t(20)).Put(int32_t(30)).Put(int32_t(40));
    expected.Put(9.0f).Put(uint8_t(3)).Align();
    expected.Put(uint64_t(0x0102030405060708ull));
    EXPECT_EQ(expected.bytes, Bytes(buffer));
}

TEST(BinaryTransfer, WriteThenReadRoundTripsByteForByte)
{
    Sample s = MakeSample();
    // Long enough that the stream spans many 256-byte blocks.
    for (int i = 0; i < 300; ++i)
        s.m_Values.push_back(float(i) * 0.5f);
    s.m_Name.assign(1000, 'x');
    for (int i = 0; i < 100; ++i)
        s.m_Inners.push_back({float(i), uint8_t(i)});

    dynamic_array<uint8_t> first;
    ASSERT_TRUE(WriteDataToBuffer(s, first));
    Sample copy;
    ASSERT_TRUE(ReadDataFromBuffer(copy, first));
    EXPECT_EQ(s.m_Int, copy.m_Int);
    EXPECT_EQ(s.m_Name, copy.m_Name);
    EXPECT_EQ(s.m_Values, copy.m_Values);
    EXPECT_EQ(s.m_Inners, copy.m_Inners);
    EXPECT_EQ(s.m_Table, copy.m_Table);
    EXPECT_EQ(s.m_Short, copy.m_Short);
    EXPECT_TRUE(copy.m_Enabled);
    EXPECT_EQ(s.m_Double, copy.m_Double);
    EXPECT_EQ(std::vector<int32_t>(s.m_Ids.begin(), s.m_Ids.end()), std::vector<int32_t>(copy.m_Ids.begin(), copy.m_Ids.end()));
    EXPECT_EQ(s.m_Big, copy.m_Big);

    dynamic_array<uint8_t> second;
    ASSERT_TRUE(WriteDataToBuffer(copy, second));
    EXPECT_EQ(Bytes(first), Bytes(second));
}

TEST(BinaryTransfer, CorruptCountsAreRefusedBeforeAllocating)
{
    // m_Int, m_Float, then a string length (or array count) that no stream could hold.
    struct Case { const char* name; int32_t stringLength; int32_t valueCount; };
    const Case cases[] = {
        {"length near 2^32", int32_t(0xFFFFFFF0), 0},
        {"negative count", 0, -1},
        {"count past the end", 0, 1000},
        {"count wrapping times 4", 0, 0x40000001},
    };
    for (const Case& c : cases)
    {
        ByteBuilder stream;
        stream.Put(int32_t(5)).Put(2.0f).Put(c.stringLength);
        if (c.stringLength == 0)
            stream.Put(c.valueCount).Put(1.0f);
        dynamic_array<uint8_t> buffer;
        buffer.assign(stream.bytes.begin(), stream.bytes.end());

        NerraTest::LogCapture log;
        Sample s;
        EXPECT_FALSE(ReadDataFromBuffer(s, buffer)) << c.name;
        EXPECT_EQ(5, s.m_Int) << c.name;
        EXPECT_TRUE(s.m_Name.empty()) << c.name;
        EXPECT_TRUE(s.m_Values.empty()) << c.name;
        EXPECT_TRUE(log.HasError("The file 'MemoryStream' is corrupted!")) << c.name;
        // Everything after the refusal reads as zeros.
        EXPECT_EQ(0, s.m_Short) << c.name;
        EXPECT_EQ(0u, s.m_Big) << c.name;
    }
}

TEST(BinaryTransfer, TypelessDataSizeZeroAndSkipping)
{
    dynamic_array<uint8_t> buffer;
    const uint8_t raw[5] = {1, 2, 3, 4, 5};
    WriteToBufferWith(buffer, 0, [&](BinaryWriteTransfer& t) {
        int32_t size = 0;
        t.TransferTypelessDataSize(size);
        t.TransferTypelessData(0, nullptr); // aligns: nothing to pad here
        size = 5;
        t.TransferTypelessDataSize(size);
        t.TransferTypelessData(5, raw);
        int32_t tail = 77;
        t.Transfer(tail, "tail");
    });
    ByteBuilder expected;
    expected.Put(int32_t(0)).Put(int32_t(5));
    expected.bytes.insert(expected.bytes.end(), raw, raw + 5);
    expected.Align().Put(int32_t(77));
    ASSERT_EQ(expected.bytes, Bytes(buffer));

    int32_t tail = 0;
    EXPECT_TRUE(ReadFromBufferWith(buffer, 0, [&](BinaryReadTransfer& t) {
        int32_t size = -1;
        t.TransferTypelessDataSize(size);
        EXPECT_EQ(0, size);
        t.TransferTypelessData(0, nullptr);
        t.TransferTypelessDataSize(size);
        EXPECT_EQ(5, size);
        t.TransferTypelessData(uint32_t(size), nullptr); // skipped, then aligned
        t.Transfer(tail, "tail");
    }));
    EXPECT_EQ(77, tail);
}

TEST(TypeTreeTransfer, GoldenDumpMatchesTheFieldList)
{
    Sample s;
    TypeTree tree;
    GenerateTypeTreeOfData(s, tree);
    const char* expected =
        "Sample Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "  int m_Int // ByteSize{4}, Index{1}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_Float // ByteSize{4}, Index{2}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  string m_Name // ByteSize{-1}, Index{3}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "    Array Array // ByteSize{-1}, Index{4}, IsArray{1}, Version{1}, MetaFlag{4001}\n"
        "      int size // ByteSize{4}, Index{5}, IsArray{0}, Version{1}, MetaFlag{1}\n"
        "      char data // ByteSize{1}, Index{6}, IsArray{0}, Version{1}, MetaFlag{1}\n"
        "  vector m_Values // ByteSize{-1}, Index{7}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "    Array Array // ByteSize{-1}, Index{8}, IsArray{1}, Version{1}, MetaFlag{0}\n"
        "      int size // ByteSize{4}, Index{9}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "      float data // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  vector m_Inners // ByteSize{-1}, Index{11}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "    Array Array // ByteSize{-1}, Index{12}, IsArray{1}, Version{1}, MetaFlag{8000}\n"
        "      int size // ByteSize{4}, Index{13}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "      Inner data // ByteSize{5}, Index{14}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "        float weight // ByteSize{4}, Index{15}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "        UInt8 tag // ByteSize{1}, Index{16}, IsArray{0}, Version{1}, MetaFlag{4000}\n"
        "  map m_Table // ByteSize{-1}, Index{17}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "    Array Array // ByteSize{-1}, Index{18}, IsArray{1}, Version{1}, MetaFlag{8000}\n"
        "      int size // ByteSize{4}, Index{19}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "      pair data // ByteSize{-1}, Index{20}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "        string first // ByteSize{-1}, Index{21}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "          Array Array // ByteSize{-1}, Index{22}, IsArray{1}, Version{1}, MetaFlag{4001}\n"
        "            int size // ByteSize{4}, Index{23}, IsArray{0}, Version{1}, MetaFlag{1}\n"
        "            char data // ByteSize{1}, Index{24}, IsArray{0}, Version{1}, MetaFlag{1}\n"
        "        int second // ByteSize{4}, Index{25}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  UInt16 m_Short // ByteSize{2}, Index{26}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  bool m_Enabled // ByteSize{1}, Index{27}, IsArray{0}, Version{1}, MetaFlag{4000}\n"
        "  double m_Double // ByteSize{8}, Index{28}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  vector m_Ids // ByteSize{-1}, Index{29}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "    Array Array // ByteSize{-1}, Index{30}, IsArray{1}, Version{1}, MetaFlag{0}\n"
        "      int size // ByteSize{4}, Index{31}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "      int data // ByteSize{4}, Index{32}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  Inner m_Inner // ByteSize{5}, Index{33}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "    float weight // ByteSize{4}, Index{34}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "    UInt8 tag // ByteSize{1}, Index{35}, IsArray{0}, Version{1}, MetaFlag{4000}\n"
        "  UInt64 m_Big // ByteSize{8}, Index{36}, IsArray{0}, Version{1}, MetaFlag{0}\n";
    EXPECT_EQ(expected, TypeTreeToString(tree));

    // Offsets of fields inside the object; nodes of locals (array elements) keep -1.
    auto offsetOf = [&](const void* field) { return int32_t(static_cast<const char*>(field) - reinterpret_cast<const char*>(&s)); };
    EXPECT_EQ(offsetOf(&s.m_Float), FindFieldByPath(tree, "m_Float")->byteOffset);
    EXPECT_EQ(offsetOf(&s.m_Inner.tag), FindFieldByPath(tree, "m_Inner.tag")->byteOffset);
    const TypeTree* element = FindFieldByPath(tree, "m_Inners.Array.data.weight");
    ASSERT_NE(nullptr, element);
    EXPECT_EQ(-1, element->byteOffset);
    EXPECT_NE(nullptr, element->fieldAddress);
    EXPECT_EQ(nullptr, FindFieldByPath(tree, "m_Inner.nothing"));
    EXPECT_EQ(nullptr, FindFieldByPath(tree, "m_In"));
}

TEST(TypeTreeTransfer, ProtocolEdgeCases)
{
    TypeTree root;
    TypeTreeTransfer t(root, kIgnoreDebugPropertiesForIndex, nullptr, 0);
    TypeTreeAlign(t); // no current node: nothing
    TypeTreeBeginField(t, "Base", "Thing", nullptr, 0x10);
    TypeTreeAlign(t); // no children: nothing
    EXPECT_EQ(0x10u, root.metaFlags);
    TypeTreeSetVersion(t, 2);
    TypeTreeBeginField(t, "debug", "int", nullptr, kDebugPropertyMask);
    t.GetCurrent()->byteSize = 4;
    TypeTreeEndField(t);
    TypeTreeBeginField(t, "counted", "int", nullptr, 0);
    t.GetCurrent()->byteSize = 4;
    TypeTreeEndField(t);
    TypeTreeTypelessData(t, "raw", 0);
    EXPECT_TRUE(t.GetTypelessFlag());
    TypeTreeClearTypelessFlag(t);
    TypeTreeEndField(t);

    EXPECT_EQ(2, root.version);
    EXPECT_EQ(0, root.index);
    auto it = root.children.begin();
    EXPECT_EQ(-1, it->index);                 // debug-only, not counted
    EXPECT_EQ(0x10u | kDebugPropertyMask, it->metaFlags); // inherits the father's flags
    ++it;
    EXPECT_EQ(1, it->index);                  // takes the index the debug node would have had
    ++it;
    EXPECT_EQ("TypelessData", it->typeName);
    EXPECT_EQ(1, it->isArray);
    EXPECT_EQ(-1, it->byteSize);
    EXPECT_NE(0u, it->metaFlags & kAlignBytesFlag);
    EXPECT_EQ("UInt8", it->children.back().typeName);
    EXPECT_EQ(-1, root.byteSize);
    EXPECT_NE(0u, root.metaFlags & kAnyChildUsesAlignBytesFlag);
}

TEST(TypeTree, SameTreeComparesWhatCopiesNeed)
{
    Sample s;
    TypeTree a;
    GenerateTypeTreeOfData(s, a);
    TypeTree b = a;
    EXPECT_TRUE(IsSameTypeTree(a, b));
    EXPECT_EQ(&b, b.children.front().father);

    struct Change { const char* path; void (*apply)(TypeTree&); bool same; } changes[] = {
        {"m_Int", [](TypeTree& n) { n.fieldName = "m_Other"; }, false},
        {"m_Int", [](TypeTree& n) { n.typeName = "float"; }, false},
        {"m_Int", [](TypeTree& n) { n.byteSize = 8; }, false},
        {"m_Int", [](TypeTree& n) { n.version = 2; }, false},
        {"m_Int", [](TypeTree& n) { n.metaFlags |= kAlignBytesFlag; }, false},
        {"m_Int", [](TypeTree& n) { n.metaFlags |= kStrongPPtrMask; }, true},
        {"m_Int", [](TypeTree& n) { n.index = 99; n.byteOffset = 3; }, true},
        {"m_Inner", [](TypeTree& n) { n.AddChild(); }, false},
    };
    for (const Change& c : changes)
    {
        TypeTree changed = a;
        c.apply(const_cast<TypeTree&>(*FindFieldByPath(changed, c.path)));
        EXPECT_EQ(c.same, IsSameTypeTree(a, changed)) << c.path;
    }
}

TEST(TypeTree, NodesAndTheirNamesLiveUnderTheTypeTreeLabel)
{
    AllocatorTest::RecordingAllocator recorder(GetMemoryManager().GetAllocator(kMemTypeTree), size_t(-1));
    AllocatorTest::LabelRoute route({ kMemTypeTree }, &recorder);
    {
        TypeTree tree;
        TypeTree& child = tree.AddChild();
        // Longer than a string's inline buffer, so each name takes a block.
        child.fieldName = "m_AFieldNameLongerThanTheInlineBuffer";
        child.typeName = "ATypeNameLongerThanTheInlineBuffer";
        TypeTree copy = tree;
        EXPECT_EQ(copy.children.front().fieldName, child.fieldName);
    }
    // The child node and its two names, in the tree and in the copy.
    EXPECT_EQ(recorder.Alignments().size(), 6u);
}

TEST(SerializationRenames, DuplicatesOfTypeRenamesAreKeptAndFieldRenamesAreSets)
{
    ClearAllowNameConversions();
    RegisterAllowTypeNameConversion("OldType", "NewType");
    RegisterAllowTypeNameConversion("OldType", "NewType");
    RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
    RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
    SerializationRenames& renames = GetSerializationRenames();
    EXPECT_EQ(2u, renames.typeNames.count("OldType"));
    std::string type = "LineRenderer";
    std::string field = "m_UseWorldSpace";
    auto found = renames.fieldNames.find({type.c_str(), field.c_str()});
    ASSERT_NE(renames.fieldNames.end(), found);
    EXPECT_EQ(1u, found->second.size());
    ClearAllowNameConversions();
    EXPECT_TRUE(renames.typeNames.empty());
    EXPECT_TRUE(renames.fieldNames.empty());
}
