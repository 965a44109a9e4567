// A script reading mesh.vertices of a 10,000-vertex mesh against Array.Copy of a Vector3 array of that
// length, both invoked in the same runtime the same way; the ratio is measured in the same run. A second
// ratio is to a new array of that length plus the copy, the least the getter must do.
// Needs the build's Managed folder (the build paths file's "managed").

#include <benchmark/benchmark.h>

#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Runtime/Mono/BenchRuntime.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/MeshBindings.h"

namespace
{
    constexpr int kVertices = 10000;
    constexpr int kBatch = 256;

    MonoObject* s_MeshWrapper = nullptr;
    MonoMethod* s_GetVertices = nullptr;
    MonoMethod* s_ArrayCopy = nullptr;
    MonoArray* s_Source = nullptr;
    MonoArray* s_Destination = nullptr;

    bool Prepare()
    {
        static bool prepared = [] {
            MonoManager* manager = StartBenchRuntime();
            if (manager == nullptr)
                return false;
            MonoImage* engine = manager->GetAssemblyImage(0);
            MonoClass* meshClass = engine ? mono_class_from_name(engine, "NerraEngine", "Mesh") : nullptr;
            MonoClass* vector3 = engine ? mono_class_from_name(engine, "NerraEngine", "Vector3") : nullptr;
            MonoClass* array = mono_class_from_name(mono_get_corlib(), "System", "Array");
            if (meshClass == nullptr || vector3 == nullptr || array == nullptr)
                return false;
            s_GetVertices = mono_class_get_method_from_name(meshClass, "get_vertices", 0);
            s_ArrayCopy = mono_class_get_method_from_name(array, "Copy", 3);
            if (s_GetVertices == nullptr || s_ArrayCopy == nullptr)
                return false;

            Mesh* mesh = CreateMeshObject(kMemBaseObject, 4);
            std::vector<Vector3f> positions;
            for (int i = 0; i < kVertices; ++i)
                positions.emplace_back(float(i), float(i % 7), float(i % 13));
            mesh->SetVertices(positions.data(), positions.size());
            const Vector3f normals(0, 1, 0);
            std::vector<Vector3f> up(kVertices, normals);
            mesh->SetNormals(up.data(), up.size());   // positions lie one stream stride apart, not packed
            s_MeshWrapper = GetOrCreateManagedWrapper(mesh);
            s_Source = CreateScriptingArray(vector3, kVertices);
            s_Destination = CreateScriptingArray(vector3, kVertices);
            for (MonoObject* keep : {s_MeshWrapper, reinterpret_cast<MonoObject*>(s_Source),
                                     reinterpret_cast<MonoObject*>(s_Destination)})
                mono_gchandle_new(keep, 1);
            return s_MeshWrapper != nullptr;
        }();
        return prepared;
    }

    MonoObject* GetVertices()
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(s_GetVertices, s_MeshWrapper, nullptr, &exception);
        return exception == nullptr ? result : nullptr;
    }

    void CopyArray()
    {
        int length = kVertices;
        void* arguments[] = {s_Source, s_Destination, &length};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(s_ArrayCopy, nullptr, arguments, &exception);
    }

    // What the getter must do at least: a new array of the length, then the copy.
    void NewAndCopyArray()
    {
        MonoArray* fresh = CreateScriptingArray(GetMonoManager().GetCommonClasses().vector3, kVertices);
        int length = kVertices;
        void* arguments[] = {s_Source, fresh, &length};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(s_ArrayCopy, nullptr, arguments, &exception);
        benchmark::DoNotOptimize(fresh);
    }

    void MeshVerticesAgainstArrayCopy(benchmark::State& state)
    {
        if (!Prepare())
            return state.SkipWithError("runtime not started");
        const auto start = NerraBench::Clock::now();
        for (auto _ : state)
            benchmark::DoNotOptimize(GetVertices());
        const double oursNs = NerraBench::Seconds(start) * 1e9 / double(state.iterations());
        const double baselineNs = NerraBench::BestBatchNanoseconds(kBatch, CopyArray);
        const double newAndCopyNs = NerraBench::BestBatchNanoseconds(kBatch, NewAndCopyArray);
        state.counters["ns_ours"] = oursNs;
        state.counters["ns_baseline"] = baselineNs;
        state.counters["ratio"] = baselineNs > 0 ? oursNs / baselineNs : 0;
        // Against a new array and the copy: what allocating the result adds is left out of this one.
        state.counters["ratio_new_and_copy"] = newAndCopyNs > 0 ? oursNs / newAndCopyNs : 0;
    }
}

BENCHMARK(MeshVerticesAgainstArrayCopy);
