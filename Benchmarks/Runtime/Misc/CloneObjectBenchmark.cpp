// Cloning a 1,000-object tree (game objects with transforms) against copying the same objects one by
// one through a byte buffer without the remapping and the awake step, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;

    // Makes one game object with a transform. A null parent leaves it as a root, which is how the
    // tree's top is built; otherwise its transform is attached under the parent.
    Nerra::GameObject* NewNode(Transform* parent)
    {
        Nerra::GameObject* gameObject = CreateGameObjectWithComponents("Node", "Transform", nullptr);
        if (parent != nullptr)
            gameObject->GetTransformPtr()->SetParent(parent, 0);
        return gameObject;
    }

    void BM_CloneTree(benchmark::State& state)
    {
        // The object model has to be ready before the first NewNode call below produces an object.
        EnsureBenchGameObjectModel();
        const int count = int(state.range(0));
        // Holds two entries per node: game object i sits at index 2 * i and its transform at 2 * i
        // + 1. The parent lookup below depends on this layout. For i = 25 the parent is node (25 -
        // 1) / 10 = 2, read from sources[4].
        std::vector<Object*> sources;
        Nerra::GameObject* root = NewNode(nullptr);
        sources.push_back(root);
        sources.push_back(root->GetTransformPtr());
        for (int i = 1; i < count; ++i)
        {
            // A tree of branching 10.
            Nerra::GameObject* parent = static_cast<Nerra::GameObject*>(sources[size_t(((i - 1) / 10) * 2)]);
            Nerra::GameObject* node = NewNode(parent->GetTransformPtr());
            sources.push_back(node);
            sources.push_back(node->GetTransformPtr());
        }

        double ours = 0.0;
        double baseline = 0.0;
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        std::vector<Object*> copies;
        for (auto _ : state)
        {
            const auto a = std::chrono::steady_clock::now();
            // Only the root is passed, and the rest of the tree is reached from it, while the
            // baseline below has to walk the flat list of sources.
            Object* clone = CloneObject(*root);
            const auto b = std::chrono::steady_clock::now();
            for (Object* source : sources)
            {
                Object* copy = Object::Produce(source->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
                WriteObjectToBuffer(*source, buffer, kInMemoryCopy);
                ReadObjectFromBuffer(*copy, buffer, kInMemoryCopy);
                // The append falls inside the timed span, but clear() keeps the vector's capacity,
                // so later passes do not pay for growing it.
                copies.push_back(copy);
            }
            const auto c = std::chrono::steady_clock::now();
            // The library's own time covers both halves of the pass, so the two are summed apart
            // here from the three clock readings.
            ours += Seconds(a, b);
            baseline += Seconds(b, c);

            state.PauseTiming();
            DestroyObjectChecked(clone);
            // The plain copies are kept in a flat list and deleted one by one, whereas the clone
            // goes as a whole through its root.
            for (Object* copy : copies)
                DeleteObject(copy);
            copies.clear();
            state.ResumeTiming();
        }
        state.counters["ours_us_per_clone"] = 1e6 * ours / double(state.iterations());
        state.counters["plain_copy_us"] = 1e6 * baseline / double(state.iterations());
        state.counters["ours_over_plain_copy"] = baseline > 0 ? ours / baseline : 0;
        // The root has to outlive the loop, since each pass clones from it.
        DestroyObjectChecked(root);
    }
    BENCHMARK(BM_CloneTree)->Arg(1000)->Unit(benchmark::kMicrosecond);
}
