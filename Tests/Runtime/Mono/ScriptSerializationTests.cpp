/*
 * Tests how the fields of a script object become serialization commands, and how those commands
 * write, read, describe and remap the object. One group of tests builds command queues for a
 * transfer key and compares names, order and nesting. A second runs transfers on live managed
 * objects and checks bytes, values, callbacks and references. The last stores a behaviour in a
 * file and reads it back on the main thread or on a loading thread. The helpers for the four kinds
 * of transfer all end in TransferScriptInstance and differ in the transfer object they hand it.
 */
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <mono/metadata/threads.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    using NerraTest::TestScriptClass;

    // Starts the runtime itself, so a test can begin with this call. Mono's allocation leaves the
    // object zeroed, and only the explicit constructor call runs the field initialisers. The
    // checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    MonoObject* NewScript(const char* className)
    {
        EXPECT_TRUE(NerraTest::StartScriptingRuntime().started);
        MonoClass* klass = TestScriptClass(className);
        EXPECT_NE(klass, nullptr) << className;
        MonoObject* object = mono_object_new(mono_domain_get(), klass);
        CallDefaultConstructorLogged(object);
        return object;
    }

    MonoClassField* FieldOf(MonoObject* object, const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }

    // T has to be as wide as the managed field, because Mono copies the field's full size into the
    // value. Reference fields are read with a pointer type.
    template<class T>
    T GetField(MonoObject* object, const char* name)
    {
        T value{};
        mono_field_get_value(object, FieldOf(object, name), &value);
        return value;
    }

    template<class T>
    void SetField(MonoObject* object, const char* name, T value)
    {
        // Reference fields take the object itself, value fields a pointer to the value.
        if constexpr (std::is_pointer_v<T>)
            mono_field_set_value(object, FieldOf(object, name), value);
        else
            mono_field_set_value(object, FieldOf(object, name), &value);
    }

    // Answers the native record behind a field whose class wraps one. A write through the pointer
    // changes the script's value directly, without a managed call.
    template<class T>
    T* NativeOfField(MonoObject* object, const char* name)
    {
        return ScriptValueClassNative<T>(GetField<MonoObject*>(object, name));
    }

    // Finds the method by name and argument count, so overloads with the same count are not told
    // apart. Each entry of the array is one argument, with objects passed as themselves. A managed
    // exception comes back through the out pointer and fails the test with the method's name.
    MonoObject* Call(MonoObject* object, const char* method, void** arguments = nullptr, int count = 0)
    {
        MonoMethod* found = mono_class_get_method_from_name(mono_object_get_class(object), method, count);
        EXPECT_NE(found, nullptr) << method;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(found, object, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << method;
        return result;
    }

    std::string Describe(MonoObject* object)
    {
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(Call(object, "Describe")));
    }

    // A script class's cache slot, freed with the test.
    struct CacheSlot
    {
        std::atomic<SerializationCache*> slot{ nullptr };
        // Queues handed out through the slot live inside the cache, so they must not be used once
        // this has run.
        ~CacheSlot() { FreeSerializationCache(slot.load()); }
    };

    // Without a slot there is no cache to take a queue from, so the same object can be written
    // both ways and the bytes compared. Writing is not free of effects on the object: it runs
    // callbacks and puts instances into null class fields.
    dynamic_array<uint8_t> WriteScript(MonoObject* object, std::atomic<SerializationCache*>* slot = nullptr)
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteToBufferWith(buffer, 0, [&](BinaryWriteTransfer& transfer) {
            TransferScriptInstance(transfer, object, mono_object_get_class(object), slot);
        });
        return buffer;
    }

    // Reads into the object as it stands, so arrays and values already there take part. Answers
    // false when the body is cut short or holds an impossible count.
    bool ReadScript(MonoObject* object, const dynamic_array<uint8_t>& buffer, uint32_t flags = 0)
    {
        return ReadFromBufferWith(buffer, flags, [&](BinaryReadTransfer& transfer) {
            TransferScriptInstance(transfer, object, mono_object_get_class(object), nullptr);
        });
    }

    // The root is opened and closed by hand because the script transfer adds only the fields.
    // Paths used in lookups begin below it, such as "deep.next" and not "Base.deep.next".
    void ScriptTypeTree(MonoObject* object, TypeTree& tree)
    {
        tree.Reset();
        TypeTreeTransfer transfer(tree, 0, nullptr, 0);
        transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
        TransferScriptInstance(transfer, object, mono_object_get_class(object), nullptr);
        transfer.EndField();
    }

    // Records every id it is given and answers a mapped one.
    class RecordingFunctor : public GenerateIDFunctor
    {
    public:
        // An id without a mapping is answered unchanged, so an empty map changes nothing. With
        // 7770 mapped to 8880, the id 7770 gives 8880 while 5550 stays 5550.
        int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            ids.push_back(instanceID);
            flags.push_back(metaFlags);
            auto found = mapping.find(instanceID);
            return found != mapping.end() ? found->second : instanceID;
        }
        std::vector<int32_t> ids;
        // Filled in step with the ids: the entry at one index belongs to the id at the same index.
        std::vector<uint32_t> flags;
        std::map<int32_t, int32_t> mapping;
    };

    // Without write-back the functor is asked about each id but its answers are not stored in the
    // fields. The transfer keeps a pointer to the functor, which has to live until the call is
    // over.
    void RemapScript(MonoObject* object, GenerateIDFunctor& functor, bool writeBack)
    {
        PPtrRemapTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        TransferScriptInstance(transfer, object, mono_object_get_class(object), nullptr);
    }

    // Names of the top-level commands of a queue (sub-commands of nested classes skipped).
    std::vector<std::string> TopLevelNames(const SerializationCommandQueue& queue, std::map<std::string, std::string>* types = nullptr)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < queue.size(); ++i)
        {
            const SerializationCommand& command = queue[i];
            // Callback commands have no name, so they get a marker that no C# field name can
            // equal.
            names.push_back(command.name ? command.name : (command.isBefore ? "<before>" : "<after>"));
            if (types && command.name)
                (*types)[command.name] = command.typeName ? command.typeName : "";
            // Nested commands follow their parent in the same flat queue, so the index jumps over
            // them. In the read queue of Receiver, "inner" stands at 2 with 3 sub-commands; the
            // index becomes 5, and the loop's step moves it to 6, the closing callback.
            i += size_t(command.subCommandCount);
        }
        return names;
    }

    // Builds the commands directly, without a cache, so a test sees the queue of exactly the key
    // it asked for.
    SerializationCommandQueue BuildQueue(const char* className, TransferKey key)
    {
        EXPECT_TRUE(NerraTest::StartScriptingRuntime().started);
        SerializationCommandQueue queue;
        SerializationBuildContext context;
        context.klass = TestScriptClass(className);
        context.common = &GetScriptingManager().GetCommonClasses();
        context.key = key;
        BuildSerializationCommands(context, queue, false);
        return queue;
    }

    // The caller has to delete the asset; no fixture does it.
    TextAsset* NewTextAsset()
    {
        EXPECT_TRUE(NerraTest::StartScriptingRuntime().started);
        return static_cast<TextAsset*>(Object::Produce(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    }

    int32_t ReadInt32(const dynamic_array<uint8_t>& buffer, size_t offset)
    {
        // Copied instead of cast, because the bytes are no int object and the buffer is untyped.
        // The value comes in the machine's own byte order.
        int32_t value;
        std::memcpy(&value, buffer.data() + offset, 4);
        return value;
    }

    float ReadFloat(const dynamic_array<uint8_t>& buffer, size_t offset)
    {
        float value;
        std::memcpy(&value, buffer.data() + offset, 4);
        return value;
    }

    // What EveryFamily::Describe gives after a read of what it gave before the write: null strings come
    // back empty, the null leaf element as a new leaf, the private field without the attribute unset.
    std::string DescriptionAfterRead(std::string text)
    {
        // The pairs are applied one after the other, each to the first match. That is why "5:null"
        // is listed three times: each pass shortens one match, so the next pass finds the one
        // after it.
        for (const auto& [from, to] : { std::pair<std::string, std::string>{ "|null\n", "|\n" }, { "a,null,ccc", "a,,ccc" },
                 { "5:null", "5:" }, { "5:null", "5:" }, { "5:null", "5:" }, { " 13 14", " 13 0" } })
        {
            const size_t at = text.find(from);
            // A text that is not found fails the test, so a change in what the script describes
            // cannot quietly turn a replacement into nothing.
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        return text;
    }
}

TEST(ScriptFieldCommands, SerializedFieldsComeInDeclarationOrderWithTheirTypeNames)
{
    std::map<std::string, std::string> types;
    const std::vector<std::string> names = TopLevelNames(BuildQueue("EveryFamily", kReadTransferKey), &types);
    const std::vector<std::string> expected = { "baseValue", "flag", "small", "count", "ratio", "precise", "title",
        "missing", "v2", "v3", "v4", "rect", "rotation", "matrix", "bounds", "color", "color32", "mask", "plain",
        "tiny", "curve", "gradient", "offset", "style", "asset", "pair", "leaf", "numbers", "list", "names", "assets",
        "leaves", "pairs", "leafList", "bytes", "flags", "points", "styles", "absentNumbers", "deep", "tracked", "kept", "self" };
    EXPECT_EQ(names, expected);

    // An array or list of a serializable class carries the name of its element class, as leaves
    // and leafList do with "Leaf", while numbers and list are plain "vector".
    const std::pair<const char*, const char*> typeNames[] = { { "flag", "UInt8" }, { "small", "UInt8" },
        { "count", "int" }, { "ratio", "float" }, { "precise", "double" }, { "title", "string" }, { "v2", "Vector2f" },
        { "v3", "Vector3f" }, { "v4", "Vector4f" }, { "rect", "Rectf" }, { "rotation", "Quaternionf" },
        { "matrix", "Matrix4x4f" }, { "bounds", "AABB" }, { "color", "ColorRGBA" }, { "color32", "ColorRGBA" },
        { "mask", "BitField" }, { "plain", "int" }, { "tiny", "UInt8" }, { "curve", "AnimationCurve" },
        { "gradient", "GradientNEW" }, { "offset", "RectOffset" }, { "style", "GUIStyle" }, { "pair", "Pair" },
        { "leaf", "Leaf" }, { "numbers", "vector" }, { "list", "vector" }, { "leaves", "Leaf" }, { "leafList", "Leaf" },
        { "deep", "Level1" } };
    // A field missing from the map gives an empty string here and so fails with its name.
    for (const auto& [field, typeName] : typeNames)
        EXPECT_EQ(types[field], typeName) << field;
}

TEST(ScriptFieldCommands, PrivateFieldsNeedAnAttribute)
{
    // The whole list is compared, so a private field that slips in fails just like an expected one
    // that is lost.
    EXPECT_EQ(TopLevelNames(BuildQueue("PrivateFields", kWriteTransferKey)), std::vector<std::string>{ "secret" });
    EXPECT_EQ(TopLevelNames(BuildQueue("SelfReference", kWriteTransferKey)), std::vector<std::string>{ "other" });
}

TEST(ScriptFieldCommands, UnsupportedEnumIsLoggedAndSkipped)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    // Opened after the runtime has started, so messages from the start are not captured.
    NerraTest::LogCapture capture;
    // The field after the unsupported one still gets its command: one bad field is left out
    // without ending the class.
    EXPECT_EQ(TopLevelNames(BuildQueue("BadEnum", kReadTransferKey)), std::vector<std::string>{ "after" });
    EXPECT_TRUE(capture.HasError("Unsupported enum type 'Nerra.Tests.LongEnum' used for field 'wide' in class 'BadEnum'"));
}

TEST(ScriptFieldCommands, RemapQueueKeepsOnlyWhatCanHoldReferences)
{
    // Six of the 43 fields in the read queue remain. The style is among them because its font and
    // backgrounds are references, though it is not itself an asset.
    EXPECT_EQ(TopLevelNames(BuildQueue("EveryFamily", kRemapTransferKey)),
        (std::vector<std::string>{ "style", "asset", "assets", "styles", "tracked", "self" }));
    EXPECT_TRUE(BuildQueue("OnlyValues", kRemapTransferKey).empty());
    // The value field of Receiver is dropped, but its callbacks stay in the queue, since a remap
    // has to run them as well.
    EXPECT_EQ(TopLevelNames(BuildQueue("Receiver", kRemapTransferKey)),
        (std::vector<std::string>{ "<before>", "inner", "<after>" }));
}

TEST(ScriptFieldCommands, CallbackCommandsOpenAndCloseEveryLevel)
{
    // The seven commands lie flat: the outer before callback, value, inner, then the three
    // commands of inner at 3 to 5, and the outer after callback at 6. The count of 3 on inner is
    // the only mark of where the nested level ends.
    const SerializationCommandQueue queue = BuildQueue("Receiver", kReadTransferKey);
    ASSERT_EQ(queue.size(), 7u);
    EXPECT_TRUE(queue[0].isBefore);
    EXPECT_STREQ(queue[1].name, "value");
    EXPECT_STREQ(queue[2].name, "inner");
    EXPECT_EQ(queue[2].subCommandCount, 3);
    EXPECT_TRUE(queue[3].isBefore);
    EXPECT_STREQ(queue[4].name, "value");
    EXPECT_TRUE(queue[5].isAfter);
    EXPECT_TRUE(queue[6].isAfter);
}

TEST(ScriptFieldCommands, ClassesNestedEightDeepKeepOnlyTheirValueFields)
{
    TypeTree tree;
    ScriptTypeTree(NewScript("EveryFamily"), tree);
    std::string path = "deep";
    // Walks levels 1 to 7, each with five children, and adds ".next" after each. The path then
    // holds seven of them and names level 8.
    for (int depth = 1; depth < 8; ++depth)
    {
        const TypeTree* level = FindFieldByPath(tree, path);
        ASSERT_NE(level, nullptr) << path;
        EXPECT_EQ(level->children.size(), 5u) << path;
        path += ".next";
    }
    const TypeTree* eighth = FindFieldByPath(tree, path);
    ASSERT_NE(eighth, nullptr);
    EXPECT_EQ(eighth->typeName, "Level8");
    // At the depth limit the fields that would lead further down are dropped, and two children are
    // left: the depth and the vector.
    ASSERT_EQ(eighth->children.size(), 2u);
    EXPECT_EQ(eighth->children.front().fieldName, "depth");
    EXPECT_EQ(eighth->children.back().typeName, "Vector3f");
}

TEST(ScriptFieldCommands, TwoThreadsPublishOneCache)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    MonoClass* klass = TestScriptClass("EveryFamily");
    // Repeated because the two threads do not meet in the same way each time. Each round has a new
    // empty slot, so both threads start with nothing published.
    for (int round = 0; round < 3; ++round)
    {
        CacheSlot cache;
        const SerializationCommandQueue* seen[2] = {};
        auto build = [&](int index) {
            // A thread has to be attached to Mono before it touches classes or fields, and
            // detached before it ends.
            MonoThread* thread = mono_thread_attach(mono_get_root_domain());
            seen[index] = GetSerializationCommands(&cache.slot, klass, kWriteTransferKey);
            mono_thread_detach(thread);
        };
        std::thread first(build, 0);
        std::thread second(build, 1);
        first.join();
        second.join();
        SerializationCache* published = cache.slot.load();
        ASSERT_NE(published, nullptr);
        // Both threads have to come back with the same queue, so one that finds the cache already
        // published must use that and not a copy of its own.
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(seen[0], FindSerializationCommands(published, kWriteTransferKey));
        // Asking for one key fills the cache for four, stored with ascending key values.
        ASSERT_EQ(published->count, 4u);
        EXPECT_EQ(published->entries[0].key.Value(), 1);
        EXPECT_EQ(published->entries[1].key.Value(), 3);
        EXPECT_EQ(published->entries[2].key.Value(), 6);
        EXPECT_EQ(published->entries[3].key.Value(), 263);
        // A key that is not in the cache gives null and not the queue of a neighbouring key.
        EXPECT_EQ(FindSerializationCommands(published, TransferKey(7)), nullptr);
    }
    // Without a slot the answer is null, so a caller has to be ready to do without a cached queue.
    EXPECT_EQ(GetSerializationCommands(nullptr, klass, kReadTransferKey), nullptr);
}

TEST(ScriptFieldExecution, EveryFamilyRoundTrips)
{
    TextAsset* first = NewTextAsset();
    TextAsset* second = NewTextAsset();
    MonoObject* source = NewScript("EveryFamily");
    void* arguments[] = { GetOrCreateManagedWrapper(first), GetOrCreateManagedWrapper(second) };
    Call(source, "Fill", arguments, 2);
    // Offset, style and gradient are changed through their native records, so the round trip has
    // to carry the native state and not only the managed fields.
    NativeOfField<RectOffset>(source, "offset")->top = 21;
    GUIStyle* style = NativeOfField<GUIStyle>(source, "style");
    style->m_Name = "panel";
    style->m_FontSize = 13;
    style->m_States[2].textColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    style->m_Font.instanceID = first->GetInstanceID();
    // Three colour keys against two alpha keys, so a mix-up of the two counts would show.
    GradientColorKey colorKeys[] = { { ColorRGBAf(1, 0, 0, 1), 0.0f }, { ColorRGBAf(0, 0, 1, 1), 0.5f },
        { ColorRGBAf(0, 1, 0, 1), 1.0f } };
    GradientAlphaKey alphaKeys[] = { { 1.0f, 0.0f }, { 0.5f, 1.0f } };
    NativeOfField<Gradient>(source, "gradient")->SetKeys(colorKeys, 3, alphaKeys, 2);

    CacheSlot cache;
    const dynamic_array<uint8_t> written = WriteScript(source, &cache.slot);
    MonoObject* copy = NewScript("EveryFamily");
    ASSERT_TRUE(ReadScript(copy, written));

    // The source is described and then adjusted, because a read does not bring back everything:
    // null strings, for example, return as empty ones.
    EXPECT_EQ(Describe(copy), DescriptionAfterRead(Describe(source)));
    EXPECT_EQ(NativeOfField<RectOffset>(copy, "offset")->top, 21);
    GUIStyle* copiedStyle = NativeOfField<GUIStyle>(copy, "style");
    ASSERT_NE(copiedStyle, nullptr);
    EXPECT_EQ(copiedStyle->m_Name, "panel");
    EXPECT_EQ(copiedStyle->m_FontSize, 13);
    EXPECT_EQ(copiedStyle->m_States[2].textColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(copiedStyle->m_Font.instanceID, first->GetInstanceID());
    Gradient* gradient = NativeOfField<Gradient>(copy, "gradient");
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetNumColorKeys(), 3);
    EXPECT_EQ(gradient->GetKey(1), NativeOfField<Gradient>(source, "gradient")->GetKey(1));
    EXPECT_EQ(NativeOfField<AnimationCurveTpl<float>>(copy, "curve")->GetKeyCount(), 2);
    // Compares the wrapper object itself, so the reference has to resolve to the asset's existing
    // wrapper and not to a second one.
    EXPECT_EQ(GetField<MonoObject*>(copy, "asset"), GetOrCreateManagedWrapper(first));

    // Writing the copy gives the same bytes, through the cached queues as without them.
    const dynamic_array<uint8_t> rewritten = WriteScript(copy);
    // Files in the source tree are written only when this variable is set; the cut seed is the
    // first third of the body.
    if (std::getenv("NERRA_UPDATE_GOLDEN") != nullptr)
    {
        // Seeds of the script body fuzzer: the whole body and a cut one.
        const std::string corpus = NerraBuild::SourcePath("Fuzz/Mono/ScriptBodyCorpus/");
        std::ofstream(corpus + "every-family.bin", std::ios::binary).write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
        std::ofstream(corpus + "cut.bin", std::ios::binary).write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size() / 3));
    }
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), std::vector<uint8_t>(rewritten.begin(), rewritten.end()));
    // Deleted only at the end, because the reads and comparisons above need both assets to be
    // loaded for the references to resolve.
    DeleteObject(first);
    DeleteObject(second);
}

TEST(ScriptFieldExecution, StreamLayoutOfValuesStringsAndArrays)
{
    MonoObject* source = NewScript("Layouts");
    SetField<uint8_t>(source, "flag", 1);
    SetField<int32_t>(source, "after", 0x01020304);
    // Managed fields are column by column: m00, m10, m20, m30, m01 ...; element (row r, column c) = r * 4 + c.
    float matrix[16];
    // The field is filled column by column so that the stream comes out as 0, 1, 2 and so on.
    // Column 1, row 0 sits at index 4 of the field with the value 1, and has to be element 1 in
    // the stream.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            matrix[column * 4 + row] = float(row * 4 + column);
    mono_field_set_value(source, FieldOf(source, "matrix"), matrix);
    const uint8_t color32[4] = { 1, 2, 3, 4 };
    mono_field_set_value(source, FieldOf(source, "color32"), const_cast<uint8_t*>(color32));
    const float color[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
    mono_field_set_value(source, FieldOf(source, "color"), const_cast<float*>(color));
    // Three bytes, one short of a multiple of four, so one byte of padding has to follow them.
    MonoArray* three = CreateScriptingArray(mono_get_byte_class(), 3);
    for (int i = 0; i < 3; ++i)
        GetScriptingArrayElement<uint8_t>(three, i) = uint8_t(7 + i);
    SetField<MonoArray*>(source, "three", three);
    SetField<int32_t>(source, "last", 99);

    const dynamic_array<uint8_t> bytes = WriteScript(source);
    // The running offset follows the whole layout: flag at 0, after at 4, matrix at 8, color32 at
    // 72, color at 76, the null string at 92, the null array at 96, the count of three at 100 with
    // its bytes from 104, numbers at 108 and last at 112, which makes 116 bytes.
    size_t at = 0;
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    // The offset moves inside the macro, which is fine because gtest evaluates each argument once.
    EXPECT_EQ(ReadInt32(bytes, at += 4), 0x01020304);
    at += 4;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ReadFloat(bytes, at + 4 * i), float(i)) << "matrix element " << i;
    at += 64;
    // The bytes 1, 2, 3, 4 stay in that order in the stream; read as one little-endian number they
    // give 0x04030201.
    EXPECT_EQ(uint32_t(ReadInt32(bytes, at)), 0x04030201u);
    at += 4;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadFloat(bytes, at + 4 * i), color[i]);
    at += 16;
    EXPECT_EQ(ReadInt32(bytes, at), 0) << "null string";
    EXPECT_EQ(ReadInt32(bytes, at += 4), 0) << "null array";
    // The count is 3 and the elements start four bytes on. The next field lies 8 bytes after the
    // count: 4 for the count, 3 for the elements and 1 for the padding.
    EXPECT_EQ(ReadInt32(bytes, at += 4), 3);
    EXPECT_EQ(bytes[at + 4], 7);
    EXPECT_EQ(bytes[at + 6], 9);
    EXPECT_EQ(bytes[at + 7], 0) << "padding";
    EXPECT_EQ(ReadInt32(bytes, at += 8), 0) << "null numbers";
    EXPECT_EQ(ReadInt32(bytes, at += 4), 99);
    EXPECT_EQ(bytes.size(), at + 4);
    EXPECT_EQ(GetField<MonoArray*>(source, "none"), nullptr) << "writing leaves a null array null";

    MonoObject* copy = NewScript("Layouts");
    ASSERT_TRUE(ReadScript(copy, bytes));
    // The stream stores only a length of 0 for null, the same as for an empty value, so the copy
    // gets an empty string and an empty array.
    MonoString* missing = GetField<MonoString*>(copy, "missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(ScriptingStringToStdString(missing), "");
    MonoArray* none = GetField<MonoArray*>(copy, "none");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetScriptingArrayLength(none), 0);
    EXPECT_EQ(GetField<int32_t>(copy, "last"), 99);
    float copied[16];
    mono_field_get_value(copy, FieldOf(copy, "matrix"), copied);
    // The read has to turn the rows of the stream back into the column order of the managed field.
    EXPECT_EQ(std::memcmp(copied, matrix, sizeof(matrix)), 0);
}

TEST(ScriptFieldExecution, ArraysAreReplacedOnlyWhenTheCountDiffers)
{
    // Fills the array with 1 up to the count, so the last element tells which array was read.
    auto numbers = [](int count) {
        MonoArray* array = CreateScriptingArray(mono_get_int32_class(), count);
        for (int i = 0; i < count; ++i)
            GetScriptingArrayElement<int32_t>(array, i) = i + 1;
        return array;
    };
    MonoObject* three = NewScript("Layouts");
    SetField(three, "numbers", numbers(3));
    MonoObject* five = NewScript("Layouts");
    SetField(five, "numbers", numbers(5));
    const dynamic_array<uint8_t> threeBytes = WriteScript(three);
    const dynamic_array<uint8_t> fiveBytes = WriteScript(five);

    MonoObject* target = NewScript("Layouts");
    MonoArray* original = numbers(5);
    SetField(target, "numbers", original);
    ASSERT_TRUE(ReadScript(target, fiveBytes));
    // With equal counts the elements are read into the array already there, so other holders of
    // that array see the new values.
    EXPECT_EQ(GetField<MonoArray*>(target, "numbers"), original);
    ASSERT_TRUE(ReadScript(target, threeBytes));
    MonoArray* replaced = GetField<MonoArray*>(target, "numbers");
    // Going from five elements to three needs a new array, because a managed array cannot change
    // its length.
    EXPECT_NE(replaced, original);
    ASSERT_EQ(GetScriptingArrayLength(replaced), 3);
    EXPECT_EQ(GetScriptingArrayElement<int32_t>(replaced, 2), 3);
}

TEST(ScriptFieldExecution, NullClassFieldsGetInstancesUnderEveryKind)
{
    // The write, the type tree and the remap without write-back also fill the null field, so even
    // the kinds that seem only to look at a script do change it.
    const dynamic_array<uint8_t> bytes = WriteScript(NewScript("EveryFamily"));
    for (int kind = 0; kind < 4; ++kind)
    {
        // Each kind gets a script of its own; on a shared one, the first kind would already have
        // filled the field.
        MonoObject* script = NewScript("EveryFamily");
        ASSERT_EQ(GetField<MonoObject*>(script, "tracked"), nullptr);
        RecordingFunctor functor;
        TypeTree tree;
        switch (kind)
        {
        case 0: ReadScript(script, bytes); break;
        case 1: WriteScript(script); break;
        case 2: ScriptTypeTree(script, tree); break;
        case 3: RemapScript(script, functor, false); break;
        }
        MonoObject* tracked = GetField<MonoObject*>(script, "tracked");
        ASSERT_NE(tracked, nullptr) << "kind " << kind;
        EXPECT_EQ(GetField<int32_t>(tracked, "value"), 0);
        // The remap queue has no command for leaf, so a remap does not touch that field.
        if (kind != 3)
        {
            MonoObject* leaf = GetField<MonoObject*>(script, "leaf");
            ASSERT_NE(leaf, nullptr) << "kind " << kind;
            // The value 5 comes from the constructor of the leaf; an instance that was only
            // allocated would hold 0.
            EXPECT_EQ(GetField<int32_t>(leaf, "value"), 5) << "constructor ran";
        }
    }
}

TEST(ScriptFieldExecution, CallbacksRunPerKind)
{
    struct Case
    {
        int kind;
        int before;
        int after;
    };
    // A read runs only the after callback, a write only the before callback and the type tree
    // neither. A remap runs the before callback, and with write-back also the after callback,
    // since only then does it change the object.
    const Case cases[] = { { 0, 0, 1 }, { 1, 1, 0 }, { 2, 0, 0 }, { 3, 1, 0 }, { 4, 1, 1 } };
    // Made from a separate object, because writing runs the before callback and would already
    // count on the script under test.
    const dynamic_array<uint8_t> bytes = WriteScript(NewScript("Receiver"));
    for (const Case& c : cases)
    {
        MonoObject* script = NewScript("Receiver");
        RecordingFunctor functor;
        TypeTree tree;
        switch (c.kind)
        {
        case 0: ReadScript(script, bytes); break;
        case 1: WriteScript(script); break;
        case 2: ScriptTypeTree(script, tree); break;
        case 3: RemapScript(script, functor, false); break;
        case 4: RemapScript(script, functor, true); break;
        }
        EXPECT_EQ(GetField<int32_t>(script, "before"), c.before) << "kind " << c.kind;
        EXPECT_EQ(GetField<int32_t>(script, "after"), c.after) << "kind " << c.kind;
        // The nested receiver has to show the same counts, so its callbacks run once per transfer
        // like those of the outer one.
        MonoObject* inner = GetField<MonoObject*>(script, "inner");
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(GetField<int32_t>(inner, "before"), c.before) << "kind " << c.kind;
        EXPECT_EQ(GetField<int32_t>(inner, "after"), c.after) << "kind " << c.kind;
    }
}

TEST(ScriptFieldExecution, RemapVisitsExactlyTheReferences)
{
    TextAsset* first = NewTextAsset();
    TextAsset* second = NewTextAsset();
    MonoObject* script = NewScript("EveryFamily");
    void* arguments[] = { GetOrCreateManagedWrapper(first), GetOrCreateManagedWrapper(second) };
    Call(script, "Fill", arguments, 2);
    GUIStyle* style = NativeOfField<GUIStyle>(script, "style");
    // These ids belong to no object; the remap hands ids to the functor without needing what they
    // name to be loaded.
    style->m_States[3].background.instanceID = 5550;
    style->m_Font.instanceID = 7770;

    RecordingFunctor keep;
    RemapScript(script, keep, false);
    // A multiset, because the order of visits is not part of the check but repeats are: the first
    // asset is named by the single reference and by the array.
    std::multiset<int32_t> ids(keep.ids.begin(), keep.ids.end());
    // Empty references are handed over as 0. Erasing by value removes every one of them, however
    // many there are.
    ids.erase(0);
    const int firstID = first->GetInstanceID();
    const int secondID = second->GetInstanceID();
    EXPECT_EQ(ids, (std::multiset<int32_t>{ 5550, 7770, firstID, secondID, firstID }));
    for (uint32_t flags : keep.flags)
        EXPECT_EQ(flags & 0x800, 0x800u);
    EXPECT_EQ(style->m_Font.instanceID, 7770) << "no write-back";

    RecordingFunctor swap;
    // Ids without an entry stay as they are. The array of second, null and first therefore becomes
    // second, null and second, and the background keeps 5550.
    swap.mapping = { { firstID, secondID }, { 7770, 8880 } };
    RemapScript(script, swap, true);
    EXPECT_EQ(GetField<MonoObject*>(script, "asset"), GetOrCreateManagedWrapper(second));
    EXPECT_EQ(NativeOfField<GUIStyle>(script, "style")->m_Font.instanceID, 8880);
    MonoArray* assets = GetField<MonoArray*>(script, "assets");
    EXPECT_EQ(GetScriptingArrayElementObject(assets, 2), GetOrCreateManagedWrapper(second));
    // The empty element stays empty: the functor maps 0 to 0.
    EXPECT_EQ(GetScriptingArrayElementObject(assets, 1), nullptr);

    // Without write-back a null reference array stays null; with it, it becomes empty.
    MonoObject* empty = NewScript("EveryFamily");
    RecordingFunctor none;
    RemapScript(empty, none, false);
    EXPECT_EQ(GetField<MonoArray*>(empty, "assets"), nullptr);
    // Runs on the same object as the call before, so the only difference between the two results
    // is write-back.
    RemapScript(empty, none, true);
    ASSERT_NE(GetField<MonoArray*>(empty, "assets"), nullptr);
    EXPECT_EQ(GetScriptingArrayLength(GetField<MonoArray*>(empty, "assets")), 0);
    DeleteObject(first);
    DeleteObject(second);
}

TEST(ScriptFieldExecution, TruncatedOrCorruptedBodiesReadZeros)
{
    MonoObject* source = NewScript("Layouts");
    SetField<int32_t>(source, "after", 1234);
    SetField<int32_t>(source, "last", 99);
    const dynamic_array<uint8_t> bytes = WriteScript(source);
    {
        dynamic_array<uint8_t> cut(kMemTempAlloc);
        // Forty bytes hold flag and after, which end at 8, and the first eight floats of the
        // matrix. The fields behind that point have no data.
        cut.assign(bytes.begin(), bytes.begin() + 40);
        MonoObject* copy = NewScript("Layouts");
        // Set to something other than 0, so the check below shows that a field behind the cut is
        // cleared and does not keep its old value.
        SetField<int32_t>(copy, "last", 5);
        NerraTest::LogCapture capture;
        EXPECT_FALSE(ReadScript(copy, cut));
        EXPECT_TRUE(capture.Has("corrupted"));
        EXPECT_EQ(GetField<int32_t>(copy, "after"), 1234);
        EXPECT_EQ(GetField<int32_t>(copy, "last"), 0);
    }
    // A negative or oversized count is refused before any array is made.
    for (int32_t count : { -1, 0x7fffffff, 1000 })
    {
        dynamic_array<uint8_t> corrupt(kMemTempAlloc);
        corrupt.assign(bytes.begin(), bytes.end());
        // The body ends with the count of the null numbers array and the four bytes of last, so
        // that count begins 8 bytes before the end, at 108 of 116.
        const size_t numbersAt = bytes.size() - 8;
        std::memcpy(corrupt.data() + numbersAt, &count, 4);
        MonoObject* copy = NewScript("Layouts");
        NerraTest::LogCapture capture;
        EXPECT_FALSE(ReadScript(copy, corrupt));
        EXPECT_TRUE(capture.Has("corrupted")) << count;
        MonoArray* numbers = GetField<MonoArray*>(copy, "numbers");
        // A refused count still leaves an empty array in the field and not null.
        ASSERT_NE(numbers, nullptr);
        EXPECT_EQ(GetScriptingArrayLength(numbers), 0) << count;
    }
}

TEST(ScriptFieldExecution, TypeTreeMatchesTheGoldenDump)
{
    TypeTree tree;
    ScriptTypeTree(NewScript("EveryFamily"), tree);
    const std::string dump = TypeTreeToString(tree);
    const std::string path = NerraBuild::SourcePath("Tests/Runtime/Mono/Golden/EveryFamily.typetree.txt");
    std::ifstream file(path);
    std::stringstream golden;
    // The old text is read before the update below rewrites the file, so a run that changes the
    // golden file still compares with the old one, and the next run sees the new text.
    golden << file.rdbuf();
    if (std::getenv("NERRA_UPDATE_GOLDEN") != nullptr)
        std::ofstream(path) << dump;
    EXPECT_EQ(dump, golden.str());

    // The bit field and the 32-bit colour, as the edge cases name them.
    const TypeTree* mask = FindFieldByPath(tree, "mask");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->version, 2);
    ASSERT_EQ(mask->children.size(), 1u);
    EXPECT_EQ(mask->children.front().fieldName, "m_Bits");
    // Both colours have the type name ColorRGBA, but the 32-bit one is a single packed value where
    // the other has four children. Telling them apart needs the children, not the name.
    EXPECT_EQ(FindFieldByPath(tree, "color32")->children.size(), 1u);
    EXPECT_EQ(FindFieldByPath(tree, "color")->children.size(), 4u);
    const TypeTree* leaves = FindFieldByPath(tree, "leaves");
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(leaves->typeName, "Leaf");
    // The field itself is named after the element class, while the element inside the array
    // carries the general name.
    EXPECT_EQ(leaves->children.front().children.back().typeName, "Generic Mono");
}

TEST(ScriptFieldExecution, ReadsOnTheLoadingThreadResolveLoadedReferences)
{
    TextAsset* first = NewTextAsset();
    TextAsset* second = NewTextAsset();
    MonoObject* source = NewScript("EveryFamily");
    void* arguments[] = { GetOrCreateManagedWrapper(first), GetOrCreateManagedWrapper(second) };
    Call(source, "Fill", arguments, 2);
    const dynamic_array<uint8_t> bytes = WriteScript(source);
    MonoObject* copy = NewScript("EveryFamily");
    // A plain bool is enough, because it is looked at only after the join.
    bool read = false;
    std::thread loader([&] {
        MonoThread* thread = mono_thread_attach(mono_get_root_domain());
        // The flag marks the read as one on the loading thread; the references still have to
        // resolve to the two assets that are already loaded.
        read = ReadScript(copy, bytes, kSerializedFileLoadingThread);
        mono_thread_detach(thread);
    });
    loader.join();
    EXPECT_TRUE(read);
    EXPECT_EQ(GetField<MonoObject*>(copy, "asset"), GetOrCreateManagedWrapper(first));
    MonoArray* assets = GetField<MonoArray*>(copy, "assets");
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(GetScriptingArrayElementObject(assets, 0), GetOrCreateManagedWrapper(second));
    // Only the first 20 characters are compared, because the full descriptions differ where a read
    // turns null into empty.
    EXPECT_EQ(Describe(copy).substr(0, 20), Describe(source).substr(0, 20));
    DeleteObject(first);
    DeleteObject(second);
}

namespace
{
    // A missing result gives -1, which cannot pass for one of the expected counts of 0 or 1.
    int IntResult(MonoObject* boxed)
    {
        return boxed ? *static_cast<int*>(mono_object_unbox(boxed)) : -1;
    }

    // EveryFamily::DescribeDeep of the chain FillDeep makes: one line per level, "null" where it ends; read
    // back, level 8 keeps only its value fields and level 9 is not stored.
    std::string DeepDescription(bool readBack)
    {
        std::string text;
        for (int level = 1; level <= 9; ++level)
        {
            if (readBack && level == 9)
            {
                text += "null";
                break;
            }
            text += FormatString("%d %d,%d.5,-%d ", level * 11, level, level, level);
            text += readBack && level == 8 ? std::string("nullnull")
                                           : FormatString("[%d,%d][%d]", level, level * 10, level * 100);
            if (level < 9)
                text += "\n";
        }
        return text;
    }

    // A serialized file of the EveryFamily script, two text assets that its references name and a behaviour
    // of the script with a value in every family, arrays, lists, the nested chain nine deep and a callback
    // receiver.
    class ScriptFile : public NerraTest::PersistentManagerFixture
    {
    public:
        // The local ids run from 1 without gaps, because IDOf takes one less than the id as the
        // index into the ids from a level load.
        enum { kScript = 1, kFirst = 2, kSecond = 3, kBehaviour = 4, kObjectCount = 4 };

        explicit ScriptFile(const char* name) : path(folder.Join(name)) {}

        // Builds the four objects, writes them, records what a read has to bring back and then
        // drops them from memory. An ASSERT leaves only this method, so callers have to check for
        // a fatal failure themselves.
        void Write()
        {
            MonoScript* script = MakeStored<MonoScript>(path, kScript);
            script->Reset();
            script->Init("", "EveryFamily", "Nerra.Tests", "MonoTestScripts.dll", false);
            script->AwakeAfterLoad(4);
            // The script has to have found its class before the behaviour takes it, since the
            // behaviour's instance is made from that class.
            ASSERT_EQ(script->GetClass(), TestScriptClass("EveryFamily"));
            TextAsset* first = MakeStored<TextAsset>(path, kFirst);
            first->Reset();
            first->SetScript("first");
            TextAsset* second = MakeStored<TextAsset>(path, kSecond);
            second->Reset();
            second->SetScript("second");
            MonoBehaviour* behaviour = MakeStored<MonoBehaviour>(path, kBehaviour);
            behaviour->Reset();
            behaviour->SetScript(PPtr<MonoScript>(script));
            MonoObject* instance = behaviour->GetInstance();
            ASSERT_NE(instance, nullptr);
            void* arguments[] = { GetOrCreateManagedWrapper(first), GetOrCreateManagedWrapper(second) };
            Call(instance, "Fill", arguments, 2);
            Call(instance, "FillDeep");
            NativeOfField<RectOffset>(instance, "offset")->top = 21;
            GUIStyle* style = NativeOfField<GUIStyle>(instance, "style");
            style->m_Name = "panel";
            style->m_Font.instanceID = second->GetInstanceID();
            // Checks all nine levels before the write, so a chain that was never filled is not
            // mistaken for one lost in the file.
            ASSERT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(Call(instance, "DescribeDeep"))),
                DeepDescription(false));

            WriteFile(path, { { kScript, script }, { kFirst, first }, { kSecond, second }, { kBehaviour, behaviour } });
            // After the write: writing fills null class elements of arrays with new instances.
            written = Describe(instance);
            writtenIDs[0] = first->GetInstanceID();
            writtenIDs[1] = second->GetInstanceID();
            // The one write ran the receiver's before callback once, and not its after callback.
            EXPECT_EQ(IntResult(Call(instance, "get_TrackedBefore")), 1);
            EXPECT_EQ(IntResult(Call(instance, "get_TrackedAfter")), 0);
            // Has to come after the two counter checks, because this is another write and runs the
            // before callback again.
            body = WriteScript(instance);
            Forget({ behaviour, second, first, script });
            // If the behaviour were still loaded, a later read could be answered with the old
            // object and prove nothing about the file.
            ASSERT_EQ(Object::FindLoadedObject(IDOf(kBehaviour)), nullptr);
        }

        // The id of a local: the file's own, or the one a level load gave it.
        int IDOf(int local)
        {
            return loaded.empty() ? manager->GetInstanceIDFromPathAndFileID(path, local) : loaded[size_t(local - 1)];
        }

        // Every field of the behaviour read back against what was written.
        void ExpectReadBack(Object* object)
        {
            // A null object also gives null here, so a failed load ends at the next check.
            MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(object);
            ASSERT_NE(behaviour, nullptr);
            EXPECT_EQ(behaviour->GetScript().GetInstanceID(), IDOf(kScript));
            MonoObject* instance = behaviour->GetInstance();
            ASSERT_NE(instance, nullptr);
            // Looks only among loaded objects and loads nothing itself, so the read of the
            // behaviour must already have brought both assets in.
            Object* first = Object::FindLoadedObject(IDOf(kFirst));
            Object* second = Object::FindLoadedObject(IDOf(kSecond));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            // The references name the text assets read from the same file (the description holds their ids).
            std::string expected = DescriptionAfterRead(written);
            // The recorded description holds the ids from the time of the write. They are replaced
            // by the current ones in the two places where they appear: the single reference, and
            // the array of second, null and first.
            for (const auto& [from, to] :
                { std::pair<std::string, std::string>{ FormatString("curve %d\n", writtenIDs[0]),
                      FormatString("curve %d\n", first->GetInstanceID()) },
                    { FormatString("[%d,null,%d]", writtenIDs[1], writtenIDs[0]),
                        FormatString("[%d,null,%d]", second->GetInstanceID(), first->GetInstanceID()) } })
            {
                const size_t at = expected.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                expected.replace(at, from.size(), to);
            }
            EXPECT_EQ(Describe(instance), expected);
            EXPECT_EQ(GetField<MonoObject*>(instance, "asset"), GetOrCreateManagedWrapper(first));
            MonoArray* assets = GetField<MonoArray*>(instance, "assets");
            ASSERT_NE(assets, nullptr);
            EXPECT_EQ(GetScriptingArrayElementObject(assets, 0), GetOrCreateManagedWrapper(second));
            EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(Call(instance, "DescribeDeep"))),
                DeepDescription(true));
            EXPECT_EQ(NativeOfField<RectOffset>(instance, "offset")->top, 21);
            GUIStyle* style = NativeOfField<GUIStyle>(instance, "style");
            ASSERT_NE(style, nullptr);
            EXPECT_EQ(style->m_Name, "panel");
            EXPECT_EQ(style->m_Font.instanceID, IDOf(kSecond));
            EXPECT_EQ(NativeOfField<AnimationCurveTpl<float>>(instance, "curve")->GetKeyCount(), 2);
            // The read ran the receiver's after callback once, and not its before callback.
            EXPECT_EQ(IntResult(Call(instance, "get_TrackedAfter")), 1);
            EXPECT_EQ(IntResult(Call(instance, "get_TrackedBefore")), 0);

            // Every serialized field: the body written again is the body written before, byte for byte when
            // the references kept their ids (a level load changes only the ids, not the size).
            const dynamic_array<uint8_t> again = WriteScript(instance);
            if (loaded.empty())
                EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(body.begin(), body.end()));
            else
                EXPECT_EQ(again.size(), body.size());
        }

        std::string path;
        std::string written;
        // The text assets' ids when written.
        int writtenIDs[2] = {};
        // The script body of the behaviour as written (references as instance ids).
        dynamic_array<uint8_t> body{ kMemTempAlloc };
        // Ids in order of local id, filled only by a level load. Empty means that the objects were
        // read through the manager.
        std::vector<int> loaded;
    };
}

TEST(ScriptFileRoundTrip, ABehaviourReadOnTheMainThreadHoldsWhatWasWritten)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    ScriptFile file("main.assets");
    file.Write();
    // The fatal failure ended Write but not this test, and without the file there is nothing to
    // read.
    if (testing::Test::HasFatalFailure())
        return;
    // The persistent manager's read also loads the script and the referenced assets.
    file.ExpectReadBack(file.manager->ReadObject(file.IDOf(ScriptFile::kBehaviour)));
}

TEST(ScriptFileRoundTrip, ABehaviourReadOnTheLoadingThreadHoldsWhatWasWritten)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    ScriptFile file("loading.assets");
    file.Write();
    if (testing::Test::HasFatalFailure())
        return;
    // Taken on the main thread, because a new thread has no domain of its own to ask for until it
    // is attached.
    MonoDomain* domain = mono_domain_get();
    bool attached = false;
    bool onMainThread = true;
    // Has to be stored before the check below, since IDOf then answers with the new ids instead of
    // those the manager knows for the file.
    file.loaded = file.LoadFileAndAwake(file.path, ScriptFile::kObjectCount,
        [&](const std::function<void()>& read) {
            // Attached as the engine's loading thread attaches itself.
            attached = AttachCurrentThreadToScripting(domain) != nullptr;
            onMainThread = Thread::CurrentThreadIsMainThread();
            read();
            if (attached)
                DetachCurrentThreadFromScripting();
        });
    // The loading thread only notes its state in these variables; the checks are made here once
    // the load has returned.
    ASSERT_TRUE(attached);
    EXPECT_FALSE(onMainThread);
    // A level load gives the objects ids of their own; the references follow them.
    file.ExpectReadBack(Object::FindLoadedObject(file.IDOf(ScriptFile::kBehaviour)));
}
