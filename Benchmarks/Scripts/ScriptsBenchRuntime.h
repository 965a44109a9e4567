#pragma once
// The bench runtime with the game's scripts (Assembly-CSharp) and the managed probes of this folder
// (ScriptBenchProbes, Benchmarks/Scripts/Managed).

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchShader.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Runtime/Mono/BenchRuntime.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Tools/BuildPaths/BuildPaths.h"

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

// A method of a probe class; null when the runtime or the probe is missing.
inline ScriptingMethod* ScriptProbeMethod(const char* probeClass, const char* name)
{
    MonoClass* probe = ScriptProbeClass(probeClass);
    return probe ? StartScriptsBenchRuntime()->GetScriptingMethodRegistry().GetMethod(probe, name) : nullptr;
}

// Calls a probe loop that takes its count.
inline MonoObject* InvokeWithCount(ScriptingMethod* loop, int count)
{
    ScriptingInvocation invocation(loop);
    invocation.AddInt(count);
    return invocation.Invoke();
}

// Two probe loops that take their count, count units each: both run once before timing, so that neither pays for
// compiling its methods, then timed in alternating blocks (ratio: the baseline's time over ours).
template<class State>
void CompareProbeLoops(State& state, ScriptingMethod* ours, ScriptingMethod* baseline, int count, const char* unit,
    const char* ratio)
{
    InvokeWithCount(ours, count);
    InvokeWithCount(baseline, count);
    NerraBench::CompareInBlocks(state, 1, count, unit, ratio,
        [ours, count] { benchmark::DoNotOptimize(InvokeWithCount(ours, count)); },
        [baseline, count] { benchmark::DoNotOptimize(InvokeWithCount(baseline, count)); });
}

// The int a probe answered; -1 when it answered nothing.
inline int AnsweredInt(MonoObject* answer)
{
    return answer ? *static_cast<int*>(mono_object_unbox(answer)) : -1;
}

inline int InvokeIntWithCount(ScriptingMethod* loop, int count)
{
    return AnsweredInt(InvokeWithCount(loop, count));
}

// Whether a probe answered a boxed true.
inline bool AnsweredTrue(MonoObject* answer)
{
    return answer != nullptr && *static_cast<bool*>(mono_object_unbox(answer));
}

// A count a probe answered as a boxed long (heap growth in bytes); -1 when it answered nothing.
inline double AnsweredLong(MonoObject* answer)
{
    return answer ? double(*static_cast<int64_t*>(mono_object_unbox(answer))) : -1.0;
}

// A time manager in the context for probes that read the frame clock; false when none can be made.
inline bool EnsureBenchTimeManager()
{
    if (GetManagerFromContext(ManagerContext::kTimeManager) != nullptr)
        return true;
    TimeManager* time = static_cast<TimeManager*>(ProduceObjectOfClass<TimeManager>(kMemManager, 0));
    if (time == nullptr)
        return false;
    time->AssignNewInstanceID();
    SetManagerInContext(ManagerContext::kTimeManager, time);
    return true;
}

// The game's shaders of the given source files, found by `Shader.Find` through a script mapper in the context
// (made when none is there); false when a file cannot be read.
inline bool EnsureBenchShaders(std::initializer_list<const char*> sourceFiles)
{
    auto* mapper = static_cast<ScriptMapper*>(GetManagerFromContext(ManagerContext::kScriptMapper));
    if (mapper == nullptr)
    {
        mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, 0));
        if (mapper == nullptr)
            return false;
        SetManagerInContext(ManagerContext::kScriptMapper, mapper);
    }
    static std::set<std::string> loaded;
    for (const char* file : sourceFiles)
    {
        std::string text;
        if (loaded.count(file) != 0)
            continue;
        if (!ReadStringFromFile(&text, NerraBuild::SourcePath(file)))
            return false;
        loaded.insert(file);
        Shader* shader = NewBenchShader(text.c_str());
        mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), shader->GetShaderName());
        mapper->GetShaders().RebuildNameIndex();
    }
    return true;
}
