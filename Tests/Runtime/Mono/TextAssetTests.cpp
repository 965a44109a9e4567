/*
 * Exercises the text asset in three ways: storing text or raw bytes, writing and reading it
 * through the binary transfer, and reading it from scripts through a managed wrapper. The contents
 * include zero bytes and broken UTF-8, so cutting, filtering or re-encoding at the wrong stage
 * shows up as a difference.
 */
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/ScriptingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    TextAsset* NewTextAsset()
    {
        // The object model has to be set up before an object can be produced by its class ID.
        NerraTest::EnsureObjectModel();
        return static_cast<TextAsset*>(Object::Produce(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    }
}

TEST(TextAsset, SetScriptKeepsUTF8AndBinaryDataAndFiltersTheRest)
{
    struct Case
    {
        std::string text;
        bool binary;
        std::string stored;
    };
    // In text mode bytes that do not form UTF-8 are dropped: \xe9 opens a three-byte sequence that
    // "!" cannot continue, so "caf\xe9!" becomes "caf!". Binary mode keeps it. \x7f is dropped
    // too, while \x01 stays.
    const Case cases[] = {
        { "plain text", false, "plain text" },
        { "caf\xc3\xa9 \xe6\x97\xa5", false, "caf\xc3\xa9 \xe6\x97\xa5" },
        { "caf\xe9!", false, "caf!" },
        { "caf\xe9!", true, "caf\xe9!" },
        { std::string("a\x7f\xff\x01z", 5), false, std::string("a\x01z", 3) },
        // Only the text up to the first zero byte is checked.
        { std::string("ok\0\xe9", 4), false, std::string("ok\0\xe9", 4) },
    };
    TextAsset* asset = NewTextAsset();
    for (const Case& c : cases)
    {
        // The result is true even when bytes were filtered out, so it does not tell the caller
        // that the text changed.
        EXPECT_TRUE(asset->SetScript(c.text, c.binary));
        EXPECT_EQ(asset->GetScript(), c.stored);
    }
    // Without the second argument the text is filtered, here down to nothing.
    EXPECT_TRUE(asset->SetScript("\xe9"));
    EXPECT_EQ(asset->GetScript(), "");
    EXPECT_EQ(asset->GetScriptClassName(), "");
    EXPECT_EQ(asset->GetClassID(), 49);
    DeleteObject(asset);
}

TEST(TextAsset, TransfersKeepEveryByte)
{
    TextAsset* written = NewTextAsset();
    // The explicit length is needed: without it the string would end at the zero byte after \xe9.
    const std::string bytes("\xe9\x00\xff binary", 10);
    written->SetScript(bytes, true);
    written->SetPathName("Assets/Text.bytes");
    written->SetName("notes");
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    ASSERT_TRUE(WriteToBufferWith(buffer, 0, [&](BinaryWriteTransfer& t) { written->VirtualTransferWrite(t); }));
    // The name, then two counted strings, each aligned to 4 bytes.
    EXPECT_EQ(buffer.size(), 4u + 8u + 4u + 12u + 4u + 20u);

    TextAsset* read = NewTextAsset();
    ASSERT_TRUE(ReadFromBufferWith(buffer, 0, [&](BinaryReadTransfer& t) { read->VirtualTransferRead(t); }));
    EXPECT_EQ(read->GetScript(), bytes);
    EXPECT_EQ(read->GetPathName(), "Assets/Text.bytes");
    EXPECT_STREQ(read->GetName(), "notes");

    TypeTree tree;
    GenerateTypeTree(*read, tree);
    ASSERT_EQ(tree.children.size(), 3u);
    auto field = tree.children.begin();
    EXPECT_EQ(field->fieldName, "m_Name");
    // The increment moves the iterator, so the next two checks also look at m_Script.
    EXPECT_EQ((++field)->fieldName, "m_Script");
    EXPECT_EQ(field->typeName, "string");
    EXPECT_EQ(field->metaFlags & 1u, 1u);
    EXPECT_EQ((++field)->fieldName, "m_PathName");
    DeleteObject(read);
    DeleteObject(written);
}

TEST(TextAsset, ScriptsReadTheTextAndTheBytes)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    TextAsset* asset = NewTextAsset();
    // 12 bytes: 4 letters, 2 for the accented one, a zero byte and 5 more letters. The text view
    // ends at the zero, the byte view returns all of them.
    const std::string content("line\xc3\xa9\0after", 12);
    asset->SetScript(content, true);
    MonoObject* wrapper = GetOrCreateManagedWrapper(asset);
    ASSERT_NE(wrapper, nullptr);

    ScriptingInvocation text(NerraTest::TestScriptMethod("ScriptProbe", "Text"));
    text.AddObject(wrapper);
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(text.Invoke())), "line\xc3\xa9");

    ScriptingInvocation bytes(NerraTest::TestScriptMethod("ScriptProbe", "Bytes"));
    bytes.AddObject(wrapper);
    MonoArray* array = reinterpret_cast<MonoArray*>(bytes.Invoke());
    ASSERT_NE(array, nullptr);
    // Fatal, because the next line reads content.size() bytes straight from the array's memory.
    ASSERT_EQ(GetScriptingArrayLength(array), int(content.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(ScriptingArrayElementPtr(array, 1, 0)), content.size()), content);

    // A destroyed asset: the script gets a null-reference exception, the engine a logged failure.
    DeleteObject(asset);
    // Created after the deletion, so the count below covers the script call alone.
    NerraTest::LogCapture capture;
    ScriptingInvocation again(NerraTest::TestScriptMethod("ScriptProbe", "Text"));
    // The managed wrapper is still a valid object here; only the native asset behind it is gone.
    again.AddObject(wrapper);
    EXPECT_EQ(again.Invoke(), nullptr);
    ASSERT_NE(again.exception, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(again.exception)), "NullReferenceException");
    EXPECT_EQ(capture.Count(LogType_Exception), 1u);
}
