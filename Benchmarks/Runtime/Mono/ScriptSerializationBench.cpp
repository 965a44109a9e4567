// Reading and writing a script with fifty fields of mixed families through its cached command list,
// against a hand-written loop over the same stream and the same managed fields, timed in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Benchmarks/Runtime/Mono/BenchRuntime.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace
{
    // The position of a field in the class, modulo five, picks its kind, so the enumerators must
    // stay in the order in which the managed class repeats its field types. Field 7, for example,
    // gives 7 % 5 = 2 and is handled as a bool.
    enum FieldKind { kInt, kFloat, kBool, kVector3, kString };

    // One pinned script object with everything both sides of the comparison share: the command
    // list cache, the field table for the hand-written loop and the stream to read from.
    struct Subject
    {
        MonoObject* instance = nullptr;
        // Every TransferScriptInstance call in this benchmark gets the address of this one
        // pointer, so a cache stored here by the first transfer is there for the timed ones.
        std::atomic<SerializationCache*> cache{ nullptr };
        std::vector<std::pair<int, FieldKind>> fields; // offset and kind, in stream order
        // Filled once by GetSubject through the command list path. Both readers consume these same
        // bytes, so HandTransfer has to match that layout exactly, alignment after bools included.
        dynamic_array<uint8_t> bytes{ kMemTempAlloc };
        uint32_t handle = 0;
    };

    // Builds the subject on the first call and hands the same pointer to later callers. A null
    // result is kept as well: if the class was not found the first time, later calls do not look
    // again.
    Subject* GetSubject()
    {
        static Subject* subject = []() -> Subject* {
            MonoClass* klass = BenchScriptClass("Fifty");
            if (klass == nullptr)
                return nullptr;
            Subject* s = new Subject();
            s->instance = mono_object_new(mono_domain_get(), klass);
            // The second argument pins the object. The offsets are added to its raw address here
            // and in HandTransfer, which works only as long as the collector does not move it.
            s->handle = mono_gchandle_new(s->instance, 1);
            void* iterator = nullptr;
            int index = 0;
            while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
            {
                // The kind is taken from the position alone and the field's real type is not
                // looked at. The class must therefore declare int, float, bool, vector and string
                // in turn; a field added elsewhere would make the casts below write the wrong
                // type.
                const FieldKind kind = FieldKind(index % 5);
                // For a field of a reference type Mono counts this offset from the start of the
                // object, header included, so it is added to the MonoObject pointer as it stands.
                const int offset = int(mono_field_get_offset(field));
                char* address = reinterpret_cast<char*>(s->instance) + offset;
                switch (kind)
                {
                case kInt: *reinterpret_cast<int32_t*>(address) = index; break;
                case kFloat: *reinterpret_cast<float*>(address) = float(index) * 0.5f; break;
                case kBool: *reinterpret_cast<uint8_t*>(address) = uint8_t(index & 1); break;
                case kVector3: *reinterpret_cast<Vector3f*>(address) = Vector3f(1, 2, float(index)); break;
                case kString:
                    // A reference stored into a managed object has to go through the write
                    // barrier, or a generational collector may miss the new string. The plain
                    // values above need no barrier.
                    mono_gc_wbarrier_generic_store(address, reinterpret_cast<MonoObject*>(ScriptingStringNew("field value")));
                    break;
                }
                s->fields.emplace_back(offset, kind);
                ++index;
            }
            // This untimed write produces the stream for the read benchmark and passes through the
            // shared cache before anything is measured. It comes after the loop because it
            // serializes the values set there.
            WriteToBufferWith(s->bytes, 0, [&](BinaryWriteTransfer& transfer) {
                TransferScriptInstance(transfer, s->instance, klass, &s->cache);
            });
            return s;
        }();
        return subject;
    }

    // The same fields in stream order, transferred one by one without the command list.
    template<class TransferFunction>
    void HandTransfer(Subject& s, TransferFunction& transfer)
    {
        char* base = reinterpret_cast<char*>(s.instance);
        // Kept outside the loop so that its capacity is reused from one string field to the next.
        std::string text;
        for (const auto& [offset, kind] : s.fields)
        {
            char* address = base + offset;
            switch (kind)
            {
            case kInt: transfer.Transfer(*reinterpret_cast<int32_t*>(address), "i"); break;
            case kFloat: transfer.Transfer(*reinterpret_cast<float*>(address), "f"); break;
            case kBool:
                transfer.Transfer(*reinterpret_cast<uint8_t*>(address), "b");
                // A bool takes one byte in the stream, and the padding after it must be written
                // and skipped alike, or every later field would be read from the wrong place.
                transfer.Align();
                break;
            case kVector3: transfer.Transfer(*reinterpret_cast<Vector3f*>(address), "v"); break;
            case kString:
                // Decided at compile time for each transfer type. Reading fills the native string
                // first and then allocates a managed one, so the baseline pays for managed
                // allocation too; writing converts the other way round.
                if constexpr (TransferFunction::IsReading())
                {
                    transfer.Transfer(text, "s");
                    mono_gc_wbarrier_generic_store(address,
                        reinterpret_cast<MonoObject*>(ScriptingStringNewLength(text.data(), text.size())));
                }
                else
                {
                    text = ScriptingStringToStdString(*reinterpret_cast<MonoString**>(address));
                    transfer.Transfer(text, "s");
                }
                break;
            }
        }
    }

    // Times five rounds of the given number of runs and returns the fastest round divided by that
    // number, which keeps a round disturbed by other work out of the result. The number of runs
    // must be above zero.
    template<class Body>
    double NanosecondsPerRun(int runs, Body body)
    {
        double best = 0;
        for (int round = 0; round < 5; ++round)
        {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < runs; ++i)
                body();
            const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            if (round == 0 || ns < best)
                best = ns;
        }
        return best / runs;
    }

    // Our figure beside the hand-written loop's, as a ratio.
    template<class Ours, class Baseline>
    void MeasureAgainstHandLoop(benchmark::State& state, Ours ours, Baseline baseline)
    {
        // Our side is averaged over all iterations the library asks for, while the baseline is the
        // best of five rounds of 2000 runs, started after the loop has ended. With 5000 ns against
        // 4000 ns the ratio is 1.25, so a value below 1 means the command list is faster.
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            ours();
        const double oursNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                              double(state.iterations());
        const double baselineNs = NanosecondsPerRun(2000, baseline);
        state.counters["ns_per_script"] = oursNs;
        state.counters["ns_per_hand_loop"] = baselineNs;
        state.counters["ratio"] = baselineNs > 0 ? oursNs / baselineNs : 0;
    }

    // Reading stores the same values back into the shared object, so the benchmarks can run in
    // either order and still meet the same field contents.
    void ReadFiftyFields(benchmark::State& state)
    {
        Subject* s = GetSubject();
        if (s == nullptr)
            return state.SkipWithError("runtime not started");
        MonoClass* klass = mono_object_get_class(s->instance);
        MeasureAgainstHandLoop(state,
            [&] {
                ReadFromBufferWith(s->bytes, 0, [&](BinaryReadTransfer& transfer) {
                    TransferScriptInstance(transfer, s->instance, klass, &s->cache);
                });
            },
            [&] { ReadFromBufferWith(s->bytes, 0, [&](BinaryReadTransfer& transfer) { HandTransfer(*s, transfer); }); });
    }

    void WriteFiftyFields(benchmark::State& state)
    {
        Subject* s = GetSubject();
        if (s == nullptr)
            return state.SkipWithError("runtime not started");
        MonoClass* klass = mono_object_get_class(s->instance);
        // Declared outside the lambdas so that both writers use the same output buffer from run to
        // run.
        dynamic_array<uint8_t> out(kMemTempAlloc);
        MeasureAgainstHandLoop(state,
            [&] {
                WriteToBufferWith(out, 0, [&](BinaryWriteTransfer& transfer) {
                    TransferScriptInstance(transfer, s->instance, klass, &s->cache);
                });
            },
            [&] { WriteToBufferWith(out, 0, [&](BinaryWriteTransfer& transfer) { HandTransfer(*s, transfer); }); });
    }
}

BENCHMARK(ReadFiftyFields);
BENCHMARK(WriteFiftyFields);
