#pragma once
// The script runtime started once per test process over a generated player data folder
// (link nerra_runtime_mono and nerra_runtime_baseclasses_classlist).

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Files/File.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/ScriptRuntimeStart.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace NerraTest
{
    // The data folder's Managed/ holds the engine assembly, an editor-slot assembly the player must
    // not load, the test scripts, and a corrupt assembly; one listed assembly is absent.
    inline const std::vector<std::string>& TestAssemblyNames()
    {
        static const std::vector<std::string> names = { "NerraEngine.dll", "NerraEditor.dll", "MonoTestScripts.dll",
            "Absent.dll", "Corrupt.dll" };
        return names;
    }

    struct ScriptingRuntime
    {
        TemporaryFolder dataFolder;
        bool started = false;
        MonoManager* manager = nullptr;
        // What the assembly load logged and printed.
        std::vector<LogCapture::Message> loadMessages;
        std::string loadConsole;

        std::string ManagedFolder() const { return dataFolder.Join("Managed"); }
    };

    inline void CopyAssemblyInto(const std::string& name, const std::string& folder, const std::string& as)
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(ManagedDirectory()) / name;
        fs::copy_file(from, fs::path(folder) / as, fs::copy_options::overwrite_existing);
        const fs::path symbols = from.string() + ".mdb";
        if (fs::exists(symbols))
            fs::copy_file(symbols, fs::path(folder) / (as + ".mdb"), fs::copy_options::overwrite_existing);
    }

    // Starts the runtime and loads the assemblies through a MonoManager, once per process.
    inline ScriptingRuntime& StartScriptingRuntime()
    {
        static ScriptingRuntime runtime;
        static bool prepared = [](ScriptingRuntime* r) {
            const std::string managed = r->ManagedFolder();
            std::filesystem::create_directories(managed);
            CopyAssemblyInto("NerraEngine.dll", managed, "NerraEngine.dll");
            CopyAssemblyInto("MonoTestScripts.dll", managed, "NerraEditor.dll");
            CopyAssemblyInto("MonoTestScripts.dll", managed, "MonoTestScripts.dll");
            std::ofstream(managed + "/Corrupt.dll") << "MZ this is not an assembly";
            SetBaseFolder(r->dataFolder.Path());

            EnsureObjectModel();
            LogCapture capture;
            // As the player starts it: parameterless message methods through their compiled entries.
            SetScriptingDirectCallsEnabled(true);
            r->started = InitializeScriptRuntime({ managed }, managed);
            if (!r->started)
                return false;
            r->manager = static_cast<MonoManager*>(
                Object::Produce(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
            r->manager->GetAssemblyNames() = TestAssemblyNames();
            r->manager->AwakeAfterLoad(0);
            r->loadMessages = capture.Messages();
            r->loadConsole = capture.ConsoleText();
            return true;
        }(&runtime);
        (void)prepared;
        return runtime;
    }

    // A class of the test scripts (namespace Nerra.Tests).
    inline MonoClass* TestScriptClass(const char* name)
    {
        MonoImage* image = StartScriptingRuntime().manager->GetAssemblyImage(MonoManager::kFirstGameAssembly);
        return image ? mono_class_from_name(image, "Nerra.Tests", name) : nullptr;
    }

    inline ScriptingMethod* TestScriptMethod(const char* className, const char* methodName, int flags = 0)
    {
        return GetScriptingManager().GetScriptingMethodRegistry().GetMethod(TestScriptClass(className), methodName,
            flags);
    }
}
