// The cached local-to-world matrices after one change, on a deep chain and a wide tree, and the change
// notification of a 1000-node subtree, each against recomputing every matrix from scratch in the same run.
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
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;

    // Makes a game object with a transform on it, and hangs it under parent, or leaves it a root
    // when parent is null. The index varies the local values, so the matrices are not all alike:
    // index 8 gets x = 0.1 and an angle of 0.08, without a scale.
    Transform* NewTransform(Transform* parent, int index)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(
            Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName("Node");
        Transform* transform =
            static_cast<Transform*>(AddComponentUnchecked(*gameObject, ClassID::Transform, nullptr, nullptr));
        gameObject->AwakeAfterLoad(4);
        gameObject->Activate();
        if (parent)
            transform->SetParent(parent, 0);
        transform->SetLocalPosition(Vector3f(0.1f * float(index % 7), 0.2f, -0.1f));
        transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.01f * float(index % 11)));
        // Every fifth node is scaled unevenly, so scale takes part in the matrix products too.
        if (index % 5 == 0)
            transform->SetLocalScale(Vector3f(1.01f, 1.0f, 0.99f));
        return transform;
    }

    // The baseline: a transform's matrix as the product of the local matrices up its chain, no cache.
    Matrix4x4f MatrixFromScratch(const Transform& transform)
    {
        Matrix4x4f m;
        transform.GetLocalMatrix(m);
        // Ancestors multiply from the left, nearest first: for a leaf L under P under root R, m
        // goes from L to P * L to R * P * L. The order can't be swapped, as matrix products don't
        // commute. A node with n ancestors costs n products.
        for (const Transform* p = transform.GetParent(); p != nullptr; p = p->GetParent())
        {
            Matrix4x4f local;
            p->GetLocalMatrix(local);
            m = local * m;
        }
        return m;
    }

    // Builds a chain of depth nodes and hangs width - 1 more under its last one, and destroys them
    // all at the end. Tree(10, 991) has 10 + 990 = 1000 nodes.
    struct Tree
    {
        Tree(int depth, int width)
        {
            EnsureBenchGameObjectModel();
            root = NewTransform(nullptr, 0);
            // Nodes are recorded as they are made, so a parent stands before its children. The
            // destructor relies on that order.
            all.push_back(root);
            Transform* node = root;
            for (int i = 1; i < depth; ++i)
            {
                node = NewTransform(node, i);
                all.push_back(node);
            }
            // The chain's last node counts as the first leaf, so leaves has width entries and is
            // never empty, even at width 1.
            leaves.push_back(node);
            for (int i = 1; i < width; ++i)
            {
                // These are children of the chain's last node, one level below it.
                Transform* leaf = NewTransform(node, i);
                all.push_back(leaf);
                leaves.push_back(leaf);
            }
        }
        ~Tree()
        {
            // Backwards, so that children are gone before their parent is deleted.
            for (auto it = all.rbegin(); it != all.rend(); ++it)
            {
                // Fetched first, since the transform can't be asked for its game object once it is
                // deleted.
                Nerra::GameObject* gameObject = (*it)->GetGameObjectPtr();
                (*it)->RemoveFromParentList();
                // The transform is the one component NewTransform adds, hence index 0. It is
                // detached before being deleted, so the game object isn't left holding a pointer
                // to it.
                gameObject->DetachComponentAt(0);
                DeleteObject(*it);
                DeleteObject(gameObject);
            }
        }
        Transform* root;
        std::vector<Transform*> all;
        std::vector<Transform*> leaves;  // the deepest node and its siblings
    };

    // One leaf moves; every leaf's matrix is read.
    void RunMatrixAfterOneChange(benchmark::State& state, int depth, int width)
    {
        Tree tree(depth, width);
        // The last leaf has no children, so moving it changes no other node's world matrix. At
        // width 1 it is the end of the chain itself.
        Transform* moving = tree.leaves.back();
        Matrix4x4f m;
        float x = 0.0f;

        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            // x keeps growing through both loops, so each pass sets a new position.
            x += 0.001f;
            moving->SetLocalPosition(Vector3f(x, 0, 0));
            for (Transform* leaf : tree.leaves)
            {
                leaf->GetLocalToWorldMatrix(m);
                benchmark::DoNotOptimize(m);
            }
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());

        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            x += 0.001f;
            // This side moves the leaf through the silent setter and reads none of the cached
            // matrices, so it carries no cache upkeep in its time.
            moving->SetPositionSilently(Vector3f(x, 0, 0));
            for (Transform* leaf : tree.leaves)
            {
                m = MatrixFromScratch(*leaf);
                benchmark::DoNotOptimize(m);
            }
        }
        const double scratch = Seconds(start, std::chrono::steady_clock::now());

        state.counters["scratch_over_ours"] = ours > 0 ? scratch / ours : 0;
        state.SetItemsProcessed(state.iterations() * int64_t(tree.leaves.size()));
    }

    // With width 1 a single matrix is read. At depth 30 the baseline multiplies 29 times for it,
    // at depth 100, 99 times.
    void BM_LocalToWorldDeep(benchmark::State& state) { RunMatrixAfterOneChange(state, int(state.range(0)), 1); }
    BENCHMARK(BM_LocalToWorldDeep)->Arg(30)->Arg(100);

    // The tree is a root, one node under it and that node's children: for 1000, leaves holds the
    // node and 999 children, 1001 nodes with the root. The baseline does 1 + 999 * 2 = 1999
    // products a pass.
    void BM_LocalToWorldWide(benchmark::State& state) { RunMatrixAfterOneChange(state, 2, int(state.range(0))); }
    BENCHMARK(BM_LocalToWorldWide)->Arg(1000);

    // A change at the top of a 1000-node subtree (a chain of 10 above 990 leaves): the notification walk
    // against recomputing all 1000 matrices from scratch.
    void BM_SendTransformChanged(benchmark::State& state)
    {
        Tree tree(10, 991);

        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            tree.root->SendTransformChanged(kTransformChangePosition);
            benchmark::DoNotOptimize(tree.root->IsCachedMatrixValid());
        }
        // Divided down to one notification, because the baseline below may run a different number
        // of passes.
        const double ours = Seconds(start, std::chrono::steady_clock::now()) / double(state.iterations());

        // Per pass, over at most as many passes or half a second: a pass from scratch is far slower.
        Matrix4x4f m;
        start = std::chrono::steady_clock::now();
        benchmark::IterationCount passes = 0;
        // The clock is read only when passes is a multiple of 16, to keep its cost out of the
        // result. The loop can therefore run up to 16 passes beyond the half second. At 0 passes
        // the time check succeeds, so the first group gets to run.
        while (passes < state.iterations() && (passes % 16 != 0 || Seconds(start, std::chrono::steady_clock::now()) < 0.5))
        {
            for (Transform* t : tree.all)
            {
                m = MatrixFromScratch(*t);
                benchmark::DoNotOptimize(m);
            }
            ++passes;
        }
        const double scratch = passes > 0 ? Seconds(start, std::chrono::steady_clock::now()) / double(passes) : 0;

        state.counters["scratch_over_ours"] = ours > 0 ? scratch / ours : 0;
        state.SetItemsProcessed(state.iterations() * int64_t(tree.all.size()));
    }
    BENCHMARK(BM_SendTransformChanged);
}
