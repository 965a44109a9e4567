#pragma once
// The script runtime for the benchmarks of this folder, started once per process over a copy of the
// build's Managed folder (NERRA_MANAGED_DIR), with the engine classes and the message tables.

#include <filesystem>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Runtime/Files/File.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingInvocation.h"

// Null when the runtime did not start. The test scripts are the game assembly (index 2).
inline MonoManager* StartBenchRuntime()
{
    static MonoManager* started = [] () -> MonoManager* {
        namespace fs = std::filesystem;
        const fs::path data = fs::temp_directory_path() / "nerra-mono-bench";
        fs::create_directories(data / "Managed");
        for (const char* name : { "NerraEngine.dll", "MonoTestScripts.dll" })
            fs::copy_file(fs::path(NERRA_MANAGED_DIR) / name, data / "Managed" / name,
                fs::copy_options::overwrite_existing);
        SetBaseFolder(data.string());
        EnsureBenchGameObjectModel();
        // As the player starts it.
        SetScriptingDirectCallsEnabled(true);
        if (!InitializeMonoRuntime({ (data / "Managed").string() }, (data / "Managed").string()))
            return nullptr;
        MonoManager* manager =
            static_cast<MonoManager*>(Object::Produce(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->GetAssemblyNames() = { "NerraEngine.dll", "", "MonoTestScripts.dll" };
        manager->AwakeAfterLoad(0);
        return manager;
    }();
    return started;
}

// A class of the test scripts (namespace Nerra.Tests).
inline MonoClass* BenchScriptClass(const char* name)
{
    MonoManager* manager = StartBenchRuntime();
    MonoImage* image = manager ? manager->GetAssemblyImage(MonoManager::kFirstGameAssembly) : nullptr;
    return image ? mono_class_from_name(image, "Nerra.Tests", name) : nullptr;
}
