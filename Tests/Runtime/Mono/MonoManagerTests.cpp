/*
 * Checks the MonoManager against a real Mono runtime: which assemblies it loads, how it finds
 * classes, how engine class ids map to managed classes, and how it serializes. Most tests share
 * the process's started runtime and its manager through Manager(), and read the text and messages
 * recorded while that runtime loaded. Two tests produce extra managers, so they must hand the
 * manager context slot back to the shared one before they end. The test that breaks the engine
 * assembly must also restore the base folder and the class-id table, because later tests use both.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <mono/metadata/assembly.h>
#include <mono/metadata/image.h>

namespace
{
    // Starts the runtime if needed and returns its manager. The check is an EXPECT because gtest's
    // ASSERT macros return without a value and cannot be used in a function that returns a
    // reference.
    MonoManager& Manager()
    {
        NerraTest::ScriptingRuntime& runtime = NerraTest::StartScriptingRuntime();
        EXPECT_TRUE(runtime.started);
        return *runtime.manager;
    }

    // Counts messages, not occurrences: the bool from each comparison adds 0 or 1, so a message
    // that holds the text twice still counts once.
    size_t CountContaining(const std::vector<NerraTest::LogCapture::Message>& messages, const std::string& text)
    {
        size_t count = 0;
        for (const auto& message : messages)
            count += message.text.find(text) != std::string::npos;
        return count;
    }
}

TEST(MonoManager, LoadsTheEngineAndGameAssembliesFromTheDataFolder)
{
    MonoManager& manager = Manager();
    EXPECT_EQ(&GetMonoManager(), &manager);
    EXPECT_TRUE(IsMonoManagerAvailable());
    ASSERT_NE(manager.GetAssemblyImage(MonoManager::kEngineAssembly), nullptr);
    EXPECT_STREQ(mono_image_get_name(manager.GetAssemblyImage(0)), "NerraEngine");
    // The editor slot is never loaded, even though its file exists.
    EXPECT_EQ(manager.GetAssemblyImage(MonoManager::kEditorAssembly), nullptr);
    ASSERT_NE(manager.GetAssemblyImage(MonoManager::kFirstGameAssembly), nullptr);
    EXPECT_STREQ(mono_image_get_name(manager.GetAssemblyImage(2)), "MonoTestScripts");
    EXPECT_EQ(manager.GetAssemblyImage(3), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(4), nullptr);

    // Loading happened when the runtime started, so its output is read from the recorded text. A
    // LogCapture made here would come too late to see it.
    const std::string& console = NerraTest::StartScriptingRuntime().loadConsole;
    const std::string managed = NerraTest::StartScriptingRuntime().ManagedFolder();
    EXPECT_NE(console.find("Begin MonoManager ReloadAssembly\n"), std::string::npos);
    EXPECT_NE(console.find("Loading " + managed + "/NerraEngine.dll into Nerra Child Domain\n"), std::string::npos);
    EXPECT_NE(console.find("Loading " + managed + "/MonoTestScripts.dll into Nerra Child Domain\n"),
        std::string::npos);
    EXPECT_NE(console.find("- Completed reload, in "), std::string::npos);
}

TEST(MonoManager, AnAbsentGameAssemblyIsSkippedSilentlyAndACorruptOneIsLogged)
{
    Manager();
    const NerraTest::ScriptingRuntime& runtime = NerraTest::StartScriptingRuntime();
    // Both channels are checked, since a failed load writes one line to the console and a
    // different text as a logged message.
    EXPECT_EQ(runtime.loadConsole.find("Absent.dll"), std::string::npos);
    EXPECT_EQ(CountContaining(runtime.loadMessages, "Absent.dll"), 0u);

    EXPECT_NE(runtime.loadConsole.find("Failed loading assembly Managed/Corrupt.dll\n"), std::string::npos);
    ASSERT_EQ(CountContaining(runtime.loadMessages, "Loading script assembly \"Managed/Corrupt.dll\" failed!"), 1u);
    // Only the corrupt assembly failed; the common classes were all found.
    EXPECT_EQ(CountContaining(runtime.loadMessages, "failed!"), 1u);
    EXPECT_EQ(CountContaining(runtime.loadMessages, "Unable to find"), 0u);
    EXPECT_EQ(CountContaining(runtime.loadMessages, "couldn't be found"), 0u);
}

TEST(MonoManager, AFailedEngineAssemblyLeavesNoManagedClasses)
{
    MonoManager& loaded = Manager();
    NerraTest::TemporaryFolder data;
    std::filesystem::create_directories(data.Join("Managed"));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the manager tries to load the file.
    std::ofstream(data.Join("Managed/NerraEngine.dll")) << "not an assembly";
    // A real assembly is needed here: an absent one is skipped silently, and then the missing
    // console line below would prove nothing about loading having stopped.
    NerraTest::CopyAssemblyInto("MonoTestScripts.dll", data.Join("Managed"), "Game.dll");
    // The base folder is process-wide state. This test uses only EXPECT checks, so a failing one
    // still reaches the lines that put the folder and the manager back.
    const std::string previousBase = GetBaseFolder();
    SetBaseFolder(data.Path());

    MonoManager* broken = static_cast<MonoManager*>(
        Object::Produce(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    // Positions matter: slot 0 is the engine, slot 1 the editor and game assemblies start at slot
    // 2, which is why the checks below ask for images 0 and 2.
    broken->GetAssemblyNames() = { "NerraEngine.dll", "NerraEditor.dll", "Game.dll" };
    {
        NerraTest::LogCapture capture;
        broken->AwakeAfterLoad(0);
        EXPECT_TRUE(capture.Has(LogType_Error, "Loading script assembly \"Managed/NerraEngine.dll\" failed!"));
        // Once the engine assembly fails, the load goes no further, so the valid game assembly is
        // never mentioned and its slot stays null.
        EXPECT_EQ(capture.ConsoleText().find("Game.dll"), std::string::npos);
    }
    EXPECT_EQ(broken->GetAssemblyImage(0), nullptr);
    EXPECT_EQ(broken->GetAssemblyImage(2), nullptr);
    EXPECT_EQ(broken->ClassIDToScriptingClassCount(), 0);
    EXPECT_EQ(broken->GetCommonClasses().monoBehaviour, nullptr);
    // This free function takes no manager. It works from the class-id table currently in use,
    // which the broken manager has left without classes, so it gives null although the shared
    // manager still exists.
    EXPECT_EQ(NewManagedWrapperForClassID(ClassID::TextAsset), nullptr);

    DeleteObject(broken);
    SetBaseFolder(previousBase);
    // The slot is set only after the broken manager is deleted, so that nothing done by the second
    // manager can leave the context without the loaded one.
    SetManagerInContext(ManagerContext::kMonoManager, &loaded);
    // The loaded manager's class-id table is back in use.
    loaded.RebuildClassIDToScriptingClass();
    MonoObject* wrapper = NewManagedWrapperForClassID(ClassID::TextAsset);
    EXPECT_NE(wrapper, nullptr);
}

TEST(MonoManager, FindsClassesInTheCoreLibraryAndTheLoadedImages)
{
    MonoManager& manager = Manager();
    // System.String is found whatever the first argument says; the lookups below pass null for it
    // and still reach the engine and game images.
    EXPECT_NE(manager.FindClass("ignored", "System", "String"), nullptr);
    EXPECT_NE(manager.FindClass(nullptr, "NerraEngine", "TextAsset"), nullptr);
    EXPECT_NE(manager.FindClass(nullptr, "Nerra.Tests", "ScriptProbe"), nullptr);
    EXPECT_EQ(manager.FindClass(nullptr, "Nerra.Tests", "Missing"), nullptr);

    struct Case
    {
        const char* assembly;
        const char* namespaceName;
        const char* name;
        bool found;
    };
    // Unlike FindClass, this lookup is bound to one assembly: TextAsset exists in the engine but
    // is not found through the game assembly. The row with text after ".dll" is still found, so
    // the name counts only up to that point. A listed assembly without an image finds nothing.
    const Case cases[] = {
        { "MonoTestScripts.dll", "Nerra.Tests", "ScriptProbe", true },
        { "MonoTestScripts.dll", "NerraEngine", "TextAsset", false },
        // Not among the names: the already loaded assembly of the name without ".dll".
        { "mscorlib.dll", "System", "String", true },
        { "mscorlib.dll.extra", "System", "String", true },
        { "Absent.dll", "Nerra.Tests", "ScriptProbe", false },
        { "NerraEditor.dll", "Nerra.Tests", "ScriptProbe", false },
        { "Unknown.dll", "System", "String", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.FindClassInAssembly(c.assembly, c.namespaceName, c.name) != nullptr, c.found) << c.assembly;

    EXPECT_EQ(manager.GetAssemblyIndex("MonoTestScripts.dll"), 2);
    // Names are compared with case, and -1 means not found.
    EXPECT_EQ(manager.GetAssemblyIndex("monotestscripts.dll"), -1);
    EXPECT_EQ(manager.GetAssemblyIndexFromImage(manager.GetAssemblyImage(2)), 2);
    // The core library is searched by FindClass but is not one of the manager's assemblies, so its
    // image has no index.
    EXPECT_EQ(manager.GetAssemblyIndexFromImage(mono_get_corlib()), -1);

    NerraTest::LogCapture capture;
    // With true as the second argument a missing class is silent. This has to be checked before
    // the next call, because the capture keeps collecting and that call logs an error.
    EXPECT_EQ(manager.GetEngineClass("NoSuchClass", true), nullptr);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(manager.GetEngineClass("NoSuchClass", false), nullptr);
    EXPECT_TRUE(capture.HasError("Mono Class NoSuchClass couldn't be found! This might lead to random crashes later on!"));
    EXPECT_NE(manager.GetEngineClass("Object", false), nullptr);
}

TEST(MonoManager, MapsEngineClassIDsToTheNearestManagedClass)
{
    MonoManager& manager = Manager();
    MonoClass* textAsset = manager.GetEngineClass("TextAsset", false);
    MonoClass* object = manager.GetEngineClass("Object", false);
    ASSERT_NE(textAsset, nullptr);
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID::TextAsset), textAsset);
    EXPECT_EQ(manager.ScriptingClassToClassID(textAsset), ClassID::TextAsset);
    // MonoScript has no managed class of its own: it maps to its base's.
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID::MonoScript), textAsset);
    // The search climbs the native base classes until one has a managed counterpart. For
    // MonoManager that ends at Object.
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID::MonoManager), object);
    // Several ids can share one managed class, as TextAsset and MonoScript do, so the reverse
    // mapping gives the id that owns the class and not one that merely inherited it. A script
    // class has no such id and gives -1.
    EXPECT_EQ(manager.ScriptingClassToClassID(object), ClassID::Object);
    EXPECT_EQ(manager.ScriptingClassToClassID(NerraTest::TestScriptClass("ScriptProbe")), -1);

    // Both start at -1, a value no check expects, so a result that was never written cannot pass.
    int kind = -1, value = -1;
    ResolveScriptingClassForSearch(textAsset, kind, value);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(value, ClassID::TextAsset);
    // A class from a script assembly gives kind 1 instead of 0. The value then has another meaning
    // than a class id and is left unchecked.
    ResolveScriptingClassForSearch(NerraTest::TestScriptClass("ScriptableSettings"), kind, value);
    EXPECT_EQ(kind, 1);

    MonoObject* wrapper = NewManagedWrapperForClassID(ClassID::TextAsset);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(mono_object_get_class(wrapper), textAsset);
    // A wrapper made from a class id alone carries instance id 0.
    EXPECT_EQ(ManagedWrapperGetInstanceID(wrapper), 0);
    // A class id outside every table.
    EXPECT_EQ(NewManagedWrapperForClassID(4000), nullptr);
}

TEST(MonoManager, FillsTheCommonClassesTable)
{
    CommonScriptingClasses& common = Manager().GetCommonClasses();
    EXPECT_NE(common.monoBehaviour, nullptr);
    EXPECT_NE(common.systemByte, nullptr);
    // Mono keeps one MonoClass for a type, so pointers can be compared directly. The next check
    // asks for the array class of rank 1, float[].
    EXPECT_EQ(common.enumClass, mono_get_enum_class());
    EXPECT_EQ(common.floatSingleArray, mono_array_class_get(mono_get_single_class(), 1));
    EXPECT_NE(common.extractStringFromExceptionInternal, nullptr);
    EXPECT_NE(common.iEnumeratorMoveNext, nullptr);
    // Optional members that the engine assembly does not have stay null without a message.
    EXPECT_EQ(common.terrain, nullptr);
    EXPECT_NE(common.raycastHit, nullptr);
    EXPECT_EQ(common.adBannerViewFireBannerWasClicked, nullptr);
    EXPECT_STREQ(mono_class_get_name(common.systemString), "String");
    EXPECT_STREQ(GetScriptingMethodName(common.postprocessStacktrace), "PostprocessStacktrace");

    // The reference is to the shared manager's own table, so it must be filled again here or later
    // tests would run with null classes.
    ClearCommonScriptingClasses(common);
    EXPECT_EQ(common.monoBehaviour, nullptr);
    SetupCommonScriptingClasses(common);
    EXPECT_NE(common.monoBehaviour, nullptr);
}

TEST(MonoManager, FindsEngineStaticMethodsAndCallsThemByClassName)
{
    Manager();
    EXPECT_NE(FindEngineStaticMethod("StackTraceUtility", "ExtractStackTrace"), nullptr);
    EXPECT_EQ(FindEngineStaticMethod("StackTraceUtility", "NoSuchMethod"), nullptr);
    EXPECT_EQ(FindEngineStaticMethod("NoSuchClass", "ExtractStackTrace"), nullptr);

    MonoObject* trace = CallStaticMethodByClassName("StackTraceUtility", "ExtractStackTrace", nullptr);
    ASSERT_NE(trace, nullptr);
    NerraTest::LogCapture capture;
    // A missing class and a missing method share one message, and the call returns null instead of
    // stopping.
    EXPECT_EQ(CallStaticMethodByClassName("NoSuchClass", "Run", nullptr), nullptr);
    EXPECT_TRUE(capture.HasError("Couldn't call method Run because the class NoSuchClass or method couldn't be found."));
}

TEST(MonoManager, AScriptsConsoleOutputReachesTheEngineConsoleOnceTheEngineAssemblyIsLoaded)
{
    Manager();
    ScriptingMethod* write = NerraTest::TestScriptMethod("ScriptProbe", "WriteToConsole");
    ASSERT_NE(write, nullptr);
    NerraTest::LogCapture capture;
    // A string is a reference type, so the MonoString pointer itself goes into the argument array.
    // The method is static, hence the null instance in the call below.
    void* arguments[] = { mono_string_new(mono_get_root_domain(), "Shoryuken") };
    MonoObject* exception = nullptr;
    mono_runtime_invoke(write->method, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    // The exclamation mark is added by the script. Comparing the whole text also shows that
    // nothing else was written during the call.
    EXPECT_EQ(capture.ConsoleText(), "Shoryuken!\n");
}

TEST(MonoManager, TransfersItsScriptsAndAssemblyNames)
{
    Manager();
    MonoManager* written = static_cast<MonoManager*>(
        Object::Produce(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    // The empty name in the middle must survive the round trip, because an assembly's index is its
    // position in this list.
    written->GetAssemblyNames() = { "NerraEngine.dll", "", "Assembly-CSharp.dll" };
    // Inserted as 12 then 4, so that the check on the first element below can tell sorted order
    // from insertion order.
    written->GetScripts().insert(PPtr<MonoScript>(12));
    written->GetScripts().insert(PPtr<MonoScript>(4));

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    ASSERT_TRUE(WriteToBufferWith(buffer, 0, [&](BinaryWriteTransfer& t) { written->VirtualTransferWrite(t); }));
    MonoManager* read = static_cast<MonoManager*>(
        Object::Produce(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    // Reading uses the same flags value, 0, as writing, so both sides agree on the layout of the
    // buffer.
    ASSERT_TRUE(ReadFromBufferWith(buffer, 0, [&](BinaryReadTransfer& t) { read->VirtualTransferRead(t); }));
    EXPECT_EQ(read->GetAssemblyNames(), written->GetAssemblyNames());
    ASSERT_EQ(read->GetScripts().size(), 2u);
    EXPECT_EQ(read->GetScripts().begin()->GetInstanceID(), 4);

    TypeTree tree;
    GenerateTypeTree(*read, tree);
    EXPECT_EQ(tree.typeName, "MonoManager");
    const TypeTree* scripts = FindFieldByPath(tree, "m_Scripts");
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(scripts->typeName, "set");
    // An element of a container is reached through its Array node and that node's data child, not
    // directly below the field.
    const TypeTree* element = FindFieldByPath(tree, "m_Scripts.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->typeName, "PPtr<MonoScript>");
    const TypeTree* names = FindFieldByPath(tree, "m_AssemblyNames");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->typeName, "vector");
    EXPECT_EQ(tree.version, 2);

    DeleteObject(read);
    DeleteObject(written);
    // The process's manager takes its slot back.
    SetManagerInContext(ManagerContext::kMonoManager, NerraTest::StartScriptingRuntime().manager);
}
