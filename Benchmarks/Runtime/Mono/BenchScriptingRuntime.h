#pragma once
// The script runtime started once per benchmark process over a data folder holding the engine
// assembly and the test scripts (NERRA_MANAGED_DIR).

#include <filesystem>

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Files/File.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"

// Null when the runtime did not start.
inline MonoManager* StartBenchScriptingRuntime()
{
    static MonoManager* manager = []() -> MonoManager* {
        namespace fs = std::filesystem;
        const fs::path data = fs::temp_directory_path() / "nerra-scripting-bench";
        fs::create_directories(data / "Managed");
        for (const char* name : { "NerraEngine.dll", "MonoTestScripts.dll" })
            fs::copy_file(fs::path(NERRA_MANAGED_DIR) / name, data / "Managed" / name,
                fs::copy_options::overwrite_existing);
        SetBaseFolder(data.string());
        InitializeObjectModelRuntime();
        RegisterAllClasses();
        if (!InitializeMonoRuntime({ (data / "Managed").string() }, (data / "Managed").string()))
            return nullptr;
        MonoManager* made =
            static_cast<MonoManager*>(Object::Produce(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
        made->GetAssemblyNames() = { "NerraEngine.dll", "", "MonoTestScripts.dll" };
        made->AwakeAfterLoad(0);
        return made;
    }();
    return manager;
}

// A class of the test scripts (namespace Nerra.Tests).
inline MonoClass* BenchScriptClass(const char* name)
{
    MonoManager* manager = StartBenchScriptingRuntime();
    MonoImage* image = manager ? manager->GetAssemblyImage(MonoManager::kFirstGameAssembly) : nullptr;
    return image ? mono_class_from_name(image, "Nerra.Tests", name) : nullptr;
}
