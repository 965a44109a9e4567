// InstanceIDToObject (hit and miss) against std::unordered_map and a plain array index of the same
// size, and IsDerivedFrom against walking the base records; each measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;

    // Entry i of the object list and of the id list belong to the same object, so one index serves
    // all lookup methods. The map holds plain pointers; the destructor deletes the objects through
    // the list.
    struct Population
    {
        explicit Population(int count)
        {
            // The object model has to be in place before the first object is produced.
            EnsureBenchGameObjectModel();
            for (int i = 0; i < count; ++i)
            {
                Object* object = Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
                objects.push_back(object);
                // The id is read back from the finished object, since 0 was passed in when
                // producing it.
                ids.push_back(object->GetInstanceID());
                unordered.emplace(object->GetInstanceID(), object);
            }
        }
        ~Population()
        {
            for (Object* object : objects)
                DeleteObject(object);
        }
        std::vector<Object*> objects;
        std::vector<int> ids;
        std::unordered_map<int, Object*> unordered;
    };

    // Lookups in a scattered order so that neither side walks memory linearly.
    std::vector<int> ScatteredOrder(int count)
    {
        std::vector<int> order(static_cast<size_t>(count));
        // Multiplying by a constant that shares no factor with the count visits every index
        // exactly once. For 1,000 the order starts 0, 761, 522. Another count needs that same
        // property, or some indices repeat and others are left out. The product is taken in 64
        // bits so that it can't wrap.
        for (int i = 0; i < count; ++i)
            order[size_t(i)] = int((uint64_t(i) * 2654435761u) % uint64_t(count));
        return order;
    }

    void BM_InstanceIDToObjectHit(benchmark::State& state)
    {
        const int count = int(state.range(0));
        Population population(count);
        const std::vector<int> order = ScatteredOrder(count);

        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            // One iteration looks up every object once. DoNotOptimize keeps each result alive, as
            // otherwise the compiler could remove lookups whose answer nobody uses.
            for (int index : order)
                benchmark::DoNotOptimize(InstanceIDToObject(population.ids[size_t(index)]));
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());

        start = std::chrono::steady_clock::now();
        // Runs outside the library's timed loop but for the same number of rounds, so the two
        // totals can be divided directly.
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int index : order)
            {
                auto it = population.unordered.find(population.ids[size_t(index)]);
                // The end test is part of the cost, as a caller who doesn't know whether the id
                // exists needs it too.
                benchmark::DoNotOptimize(it == population.unordered.end() ? nullptr : it->second);
            }
        }
        const double unordered = Seconds(start, std::chrono::steady_clock::now());

        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            // The index is already known here, so this is the floor: one read with no search at
            // all.
            for (int index : order)
                benchmark::DoNotOptimize(population.objects[size_t(index)]);
        }
        const double array = Seconds(start, std::chrono::steady_clock::now());

        // Both ratios are the other method's time over ours, so above 1 means InstanceIDToObject
        // is faster.
        state.counters["unordered_map_over_ours"] = ours > 0 ? unordered / ours : 0;
        state.counters["array_over_ours"] = ours > 0 ? array / ours : 0;
        state.SetItemsProcessed(state.iterations() * count);
    }
    // The two sizes show how the lookups behave as the tables grow.
    BENCHMARK(BM_InstanceIDToObjectHit)->Arg(1000)->Arg(50000);

    void BM_InstanceIDToObjectMiss(benchmark::State& state)
    {
        const int count = int(state.range(0));
        Population population(count);
        // Run-time ids that no object has: the lookup answers null without asking for a load.
        std::vector<int> missing;
        // Gives -4000002, -4000004 and so on, all even and negative; with 50,000 ids the last is
        // -4100000.
        for (int i = 0; i < count; ++i)
            missing.push_back(-4000002 - 2 * i);

        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            for (int id : missing)
                benchmark::DoNotOptimize(InstanceIDToObject(id));
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());

        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int id : missing)
            {
                // The objects are still in the map, so this is a miss in a filled table and not in
                // an empty one.
                auto it = population.unordered.find(id);
                benchmark::DoNotOptimize(it == population.unordered.end() ? nullptr : it->second);
            }
        }
        const double unordered = Seconds(start, std::chrono::steady_clock::now());

        // The array's miss is a bounds test.
        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int id : missing)
            {
                // Negating the id gives at least 4000002, far beyond the 50,000 objects of the
                // largest run, so the test fails and null is the answer.
                const size_t index = size_t(-id);
                benchmark::DoNotOptimize(index < population.objects.size() ? population.objects[index] : nullptr);
            }
        }
        const double array = Seconds(start, std::chrono::steady_clock::now());

        state.counters["unordered_map_over_ours"] = ours > 0 ? unordered / ours : 0;
        state.counters["array_over_ours"] = ours > 0 ? array / ours : 0;
        state.SetItemsProcessed(state.iterations() * count);
    }
    BENCHMARK(BM_InstanceIDToObjectMiss)->Arg(1000)->Arg(50000);

    // Starts at the class itself, so a class counts as derived from itself. An unknown class has
    // no record and gives false. The cost grows with the distance to the base, and a failed search
    // walks all the way to the root.
    bool DerivesByWalkingRecords(int derived, int base)
    {
        for (const ClassRecord* record = Object::FindClassRecord(derived); record != nullptr; record = record->base)
        {
            if (record->classID == base)
                return true;
        }
        return false;
    }

    void BM_IsDerivedFrom(benchmark::State& state)
    {
        EnsureBenchGameObjectModel();
        std::vector<int> classes;
        Object::FindAllDerivedClasses(ClassID::Object, classes, false);
        // The bases sit at different depths and on different branches, so there are both hits and
        // misses. The item count below multiplies by 6 and has to follow the length of this list.
        const int bases[] = { ClassID::Component, ClassID::Behaviour, ClassID::Renderer, ClassID::NamedObject,
            ClassID::MonoBehaviour, ClassID::Collider2D };

        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            // Summing the answers makes every test count towards a value that is kept, with a
            // single DoNotOptimize per round instead of one per pair.
            int hits = 0;
            for (int derived : classes)
                for (int base : bases)
                    hits += IsDerivedFrom(derived, base);
            benchmark::DoNotOptimize(hits);
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());

        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            int hits = 0;
            // The same pairs in the same order as above, so only the test itself differs.
            for (int derived : classes)
                for (int base : bases)
                    hits += DerivesByWalkingRecords(derived, base);
            benchmark::DoNotOptimize(hits);
        }
        const double walking = Seconds(start, std::chrono::steady_clock::now());

        // Above 1 means that IsDerivedFrom beats the walk up the records.
        state.counters["record_walk_over_matrix"] = ours > 0 ? walking / ours : 0;
        state.SetItemsProcessed(state.iterations() * int64_t(classes.size() * 6));
    }
    BENCHMARK(BM_IsDerivedFrom);
}
