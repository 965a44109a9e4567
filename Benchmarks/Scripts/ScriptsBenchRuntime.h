#pragma once
// The bench runtime with the game's scripts (Assembly-CSharp) and the managed probes of this folder
// (ScriptBenchProbes, Benchmarks/Scripts/Managed).

#include "Benchmarks/Runtime/Mono/BenchRuntime.h"

inline MonoManager* StartScriptsBenchRuntime()
{
    return StartBenchRuntimeWith({ "Assembly-CSharp-firstpass.dll", "Assembly-CSharp.dll", "ScriptBenchProbes.dll" });
}

// A class of the game's scripts (Assembly-CSharp, after the first-pass assembly).
inline MonoClass* GameScriptClass(const char* namespaceName, const char* name)
{
    MonoManager* manager = StartScriptsBenchRuntime();
    MonoImage* image = manager ? manager->GetAssemblyImage(MonoManager::kFirstGameAssembly + 1) : nullptr;
    return image ? mono_class_from_name(image, namespaceName, name) : nullptr;
}

// A class of the probes (namespace Nerra.Bench).
inline MonoClass* ScriptProbeClass(const char* name)
{
    MonoManager* manager = StartScriptsBenchRuntime();
    MonoImage* image = manager ? manager->GetAssemblyImage(MonoManager::kFirstGameAssembly + 2) : nullptr;
    return image ? mono_class_from_name(image, "Nerra.Bench", name) : nullptr;
}
