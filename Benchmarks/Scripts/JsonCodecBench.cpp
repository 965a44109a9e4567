// The scripts' JSON codec over a server-result text of about 1 MB: reading it into a tree and writing
// the tree back, each against one pass that only peeks and reads every character through the reader's
// cursor, alternated in the same run. Needs the build's Managed folder (the build paths file's "managed").

#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    constexpr int kTextLength = 1 << 20;

    struct Subject
    {
        ScriptingMethod* deserialize = nullptr;
        ScriptingMethod* serialize = nullptr;
        ScriptingMethod* scan = nullptr;
        MonoObject* text = nullptr;
        MonoObject* tree = nullptr;
        int length = 0;
    };

    MonoObject* CallOne(ScriptingMethod* method, MonoObject* argument)
    {
        ScriptingInvocation invocation(method);
        invocation.AddObject(argument);
        MonoObject* exception = nullptr;
        MonoObject* result = invocation.Invoke(&exception);
        return exception ? nullptr : result;
    }

    const Subject* GetSubject()
    {
        static const Subject* subject = []() -> const Subject* {
            MonoClass* codec = GameScriptClass("", "JsonCodec");
            MonoClass* probe = ScriptProbeClass("JsonProbe");
            if (codec == nullptr || probe == nullptr)
                return nullptr;
            ScriptingMethodRegistry& methods = StartScriptsBenchRuntime()->GetScriptingMethodRegistry();
            Subject* s = new Subject();
            s->deserialize = methods.GetMethod(codec, "Deserialize");
            s->serialize = methods.GetMethod(codec, "Serialize");
            s->scan = methods.GetMethod(probe, "Scan");
            ScriptingMethod* make = methods.GetMethod(probe, "ServerResult");
            if (!s->deserialize || !s->serialize || !s->scan || !make)
                return nullptr;
            ScriptingInvocation invocation(make);
            invocation.AddInt(kTextLength);
            s->text = invocation.Invoke();
            if (s->text == nullptr)
                return nullptr;
            // Held for the process: the collector does not move objects.
            mono_gchandle_new(s->text, 1);
            s->length = mono_string_length(reinterpret_cast<MonoString*>(s->text));
            s->tree = CallOne(s->deserialize, s->text);
            if (s->tree == nullptr)
                return nullptr;
            mono_gchandle_new(s->tree, 1);
            return s;
        }();
        return subject;
    }

    template<class Ours>
    void AgainstScan(benchmark::State& state, Ours ours)
    {
        const Subject* s = GetSubject();
        if (s == nullptr)
            return state.SkipWithError("runtime, codec or server-result text not ready");
        // Both sides once before timing, so that neither pays for compiling its methods.
        ours(*s);
        CallOne(s->scan, s->text);
        NerraBench::CompareInBlocks(state, 1, double(s->length), "char", "scan_over_ours",
            [s, &ours] { ours(*s); },
            [s] { benchmark::DoNotOptimize(CallOne(s->scan, s->text)); });
    }

    void DeserializeServerResult(benchmark::State& state)
    {
        AgainstScan(state, [](const Subject& s) { benchmark::DoNotOptimize(CallOne(s.deserialize, s.text)); });
    }

    void SerializeServerResult(benchmark::State& state)
    {
        AgainstScan(state, [](const Subject& s) { benchmark::DoNotOptimize(CallOne(s.serialize, s.tree)); });
    }
}

BENCHMARK(DeserializeServerResult)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializeServerResult)->Unit(benchmark::kMillisecond);
