#pragma once
// The script runtime for the benchmarks of this folder, started once per process over a copy of the
// build's Managed folder (the build paths file's "managed"), with the engine classes and the message tables.

#include <filesystem>
#include <string>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Runtime/Files/File.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/ScriptRuntimeStart.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Tools/BuildPaths/BuildPaths.h"

// Null when the runtime did not start. The game assemblies follow the engine's from index 2; the
// runtime starts once per process, with the assemblies of the first call.
inline MonoManager* StartBenchRuntimeWith(const std::vector<std::string>& gameAssemblies)
{
    static MonoManager* started = [&gameAssemblies] () -> MonoManager* {
        namespace fs = std::filesystem;
        const fs::path data = fs::temp_directory_path() / "nerra-mono-bench";
        fs::create_directories(data / "Managed");
        std::vector<std::string> names = { "NerraEngine.dll", "" };
        names.insert(names.end(), gameAssemblies.begin(), gameAssemblies.end());
        for (const std::string& name : names)
            if (!name.empty())
                fs::copy_file(fs::path(NerraBuild::Path("managed")) / name, data / "Managed" / name,
                    fs::copy_options::overwrite_existing);
        SetBaseFolder(data.string());
        EnsureBenchGameObjectModel();
        // As the player starts it.
        SetScriptingDirectCallsEnabled(true);
        if (!InitializeScriptRuntime({ (data / "Managed").string() }, (data / "Managed").string()))
            return nullptr;
        MonoManager* manager =
            static_cast<MonoManager*>(Object::Produce(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->GetAssemblyNames() = names;
        manager->AwakeAfterLoad(0);
        return manager;
    }();
    return started;
}

// The runtime with the test scripts as the game assembly.
inline MonoManager* StartBenchRuntime()
{
    return StartBenchRuntimeWith({ "MonoTestScripts.dll" });
}

// A class of the test scripts (namespace Nerra.Tests).
inline MonoClass* BenchScriptClass(const char* name)
{
    MonoManager* manager = StartBenchRuntime();
    MonoImage* image = manager ? manager->GetAssemblyImage(MonoManager::kFirstGameAssembly) : nullptr;
    return image ? mono_class_from_name(image, "Nerra.Tests", name) : nullptr;
}
