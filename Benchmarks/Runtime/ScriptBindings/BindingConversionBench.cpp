// The conversions on the path of every internal call: a managed engine object to its engine object
// (cached pointer, and through the instance id) against a plain pointer load, and a managed string to
// an engine string against the runtime's own UTF-8 conversion; each ratio measured in the same run.
// Needs the build's Managed folder (the build paths file's "managed").

#include <benchmark/benchmark.h>

#include <string>

#include <mono/metadata/object.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Runtime/Mono/BenchRuntime.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Passed to the baseline's timing alone: 1 << 16 is 65,536 calls. The conversion under test
    // runs in the benchmark library's own loop instead.
    constexpr int kBatch = 1 << 16;

    TextAsset* s_Asset = nullptr;
    MonoObject* s_Bound = nullptr;     // cached pointer set
    MonoObject* s_ByID = nullptr;      // instance id only
    uint32_t s_Handles[2] = {};
    // The pointer itself is volatile, so every PlainLoad must really read it; otherwise the
    // compiler could fold the baseline away.
    void* volatile s_PlainPointer = nullptr;

    bool Prepare()
    {
        // The initializer runs once per process and its result is kept, so a failed start is not
        // retried and each benchmark here then skips with an error.
        static bool prepared = [] {
            if (StartBenchRuntime() == nullptr)
                return false;
            s_Asset = static_cast<TextAsset*>(
                Object::Produce(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
            s_Asset->Reset();
            s_Bound = GetOrCreateManagedWrapper(s_Asset);
            if (s_Bound == nullptr)
                return false;
            // Same class as s_Bound, but mono_object_new runs no constructor and leaves the fields
            // zero. With just the id set, the conversion has no cached pointer to use.
            s_ByID = mono_object_new(mono_domain_get(), mono_object_get_class(s_Bound));
            ManagedWrapperSetInstanceID(s_ByID, s_Asset->GetInstanceID());
            // The 1 asks for pinned handles: the collector may neither free nor move the two
            // objects, so the raw pointers in s_Bound and s_ByID stay valid across benchmarks.
            s_Handles[0] = mono_gchandle_new(s_Bound, 1);
            s_Handles[1] = mono_gchandle_new(s_ByID, 1);
            s_PlainPointer = s_Asset;
            return true;
        }();
        return prepared;
    }

    template<class Ours, class Baseline>
    void MeasureAgainst(benchmark::State& state, Ours ours, Baseline baseline)
    {
        const auto start = NerraBench::Clock::now();
        for (auto _ : state)
            ours();
        // A mean over all iterations, loop overhead included: 0.004 s over 2,000,000 iterations
        // gives 2 ns.
        const double oursNs = NerraBench::Seconds(start) * 1e9 / double(state.iterations());
        const double baselineNs = NerraBench::BestBatchNanoseconds(kBatch, baseline);
        state.counters["ns_ours"] = oursNs;
        state.counters["ns_baseline"] = baselineNs;
        state.counters["ratio"] = baselineNs > 0 ? oursNs / baselineNs : 0;
    }

    // The baseline of the object conversions: one pointer load.
    void* PlainLoad()
    {
        return s_PlainPointer;
    }

    void RequiredConversionCachedPointer(benchmark::State& state)
    {
        if (!Prepare())
            return state.SkipWithError("runtime not started");
        MeasureAgainst(
            state, [] { benchmark::DoNotOptimize(ManagedWrapperToOrRaise<TextAsset>(s_Bound)); },
            [] { benchmark::DoNotOptimize(PlainLoad()); });
    }

    void RequiredConversionThroughID(benchmark::State& state)
    {
        if (!Prepare())
            return state.SkipWithError("runtime not started");
        MeasureAgainst(
            state, [] { benchmark::DoNotOptimize(ManagedWrapperToOrRaise<TextAsset>(s_ByID)); },
            [] { benchmark::DoNotOptimize(PlainLoad()); });
    }

    MonoString* NewString(const char* utf8)
    {
        return mono_string_new(mono_domain_get(), utf8);
    }

    void StringAgainstRuntime(benchmark::State& state, const char* utf8)
    {
        if (!Prepare())
            return state.SkipWithError("runtime not started");
        // Static so that the captureless lambdas below can name it. It is assigned on a line of
        // its own because an initializer would run on the first call only and keep that text for
        // later benchmarks.
        static MonoString* s_String = nullptr;
        s_String = NewString(utf8);
        const uint32_t handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(s_String), 1);
        MeasureAgainst(
            state, [] { benchmark::DoNotOptimize(ScriptingStringToCpp(s_String)); },
            [] {
                // The runtime returns a buffer the caller owns, so the baseline's time includes
                // one allocation and one mono_free per call.
                char* converted = mono_string_to_utf8(s_String);
                benchmark::DoNotOptimize(converted);
                mono_free(converted);
            });
        // Unpin only after both sides are measured; from here s_String must not be read until the
        // next call assigns it.
        mono_gchandle_free(handle);
    }

    void StringToCppASCII16(benchmark::State& state)
    {
        StringAgainstRuntime(state, "sixteen chars ok");
    }

    void StringToCppNonASCII16(benchmark::State& state)
    {
        // Also 16 characters, but 21 bytes of UTF-8: one two-byte and two three-byte sequences
        // among 13 ASCII ones. The spaces also end the hex escapes, which would swallow a
        // following hex digit.
        StringAgainstRuntime(state, "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac sixteen!");
    }
}

// Registration happens during static initialization, before any runtime exists, which is why each
// benchmark calls Prepare itself.
BENCHMARK(RequiredConversionCachedPointer);
BENCHMARK(RequiredConversionThroughID);
BENCHMARK(StringToCppASCII16);
BENCHMARK(StringToCppNonASCII16);
