// QueueSendMessage from four threads, against appending three std::string copies under a std::mutex.
#include "Runtime/Misc/SendMessageQueue.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
    // Owns its three strings, so a queued message does not depend on the caller's memory.
    struct PlainMessage
    {
        std::string objectName, methodName, argument;
    };
    // Shared by the four baseline threads; s_Plain is touched only while this is held.
    std::mutex s_PlainMutex;
    std::vector<PlainMessage> s_Plain;

    // Counted in thread 0's own iterations. With four threads running at a similar pace, about 4 *
    // 4096 = 16,384 messages pile up between drains, which bounds the memory used.
    const int kDrainEvery = 4096;

    // The body runs on each thread at once, all of them feeding the one queue.
    void BM_QueueSendMessage(benchmark::State& state)
    {
        SendMessageQueue& queue = GetSendMessageQueue();
        int n = 0;
        for (auto _ : state)
        {
            QueueSendMessage("StoreKitBridge", "OnProductPurchased", "com.example.product.coins_500");
            // The thread test comes first, so n grows on thread 0 alone. The drain is part of the
            // timed loop here and in the baseline, which keeps the two comparable.
            if (state.thread_index() == 0 && ++n % kDrainEvery == 0)
            {
                MutexAutoLock lock(queue.lock);
                queue.messages.clear();
            }
        }
        // The library lets no thread leave the loop before all have finished it, so this clears
        // the leftovers and the next run starts with an empty queue.
        if (state.thread_index() == 0)
        {
            MutexAutoLock lock(queue.lock);
            queue.messages.clear();
        }
        state.SetItemsProcessed(state.iterations());
    }
    BENCHMARK(BM_QueueSendMessage)->Threads(4)->UseRealTime();

    void BM_BaselineMutexVectorOfStrings(benchmark::State& state)
    {
        int n = 0;
        for (auto _ : state)
        {
            // The strings are built before the lock is taken; the push below then copies them
            // while it is held.
            PlainMessage message{ "StoreKitBridge", "OnProductPurchased", "com.example.product.coins_500" };
            {
                std::lock_guard<std::mutex> lock(s_PlainMutex);
                s_Plain.push_back(message);
            }
            if (state.thread_index() == 0 && ++n % kDrainEvery == 0)
            {
                std::lock_guard<std::mutex> lock(s_PlainMutex);
                s_Plain.clear();
            }
        }
        if (state.thread_index() == 0)
        {
            std::lock_guard<std::mutex> lock(s_PlainMutex);
            s_Plain.clear();
        }
        // Each thread reports its own iterations and the library adds them up.
        state.SetItemsProcessed(state.iterations());
    }
    BENCHMARK(BM_BaselineMutexVectorOfStrings)->Threads(4)->UseRealTime();
}

// Prints our figure beside the baseline's after the run.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Passes the results on to the console as usual and keeps the two figures for the closing
    // line.
    struct Collect : benchmark::ConsoleReporter
    {
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs)
            {
                // Nanoseconds of real time per iteration.
                const double perItem = run.GetAdjustedRealTime();
                // The reported name carries suffixes such as the thread count, so only its start
                // is compared. Any other run counts as the baseline.
                if (run.benchmark_name().find("BM_QueueSendMessage") == 0)
                    ours = perItem;
                else
                    baseline = perItem;
            }
            ConsoleReporter::ReportRuns(runs);
        }
        // Zero means that a side was not run, for example because a filter left it out; the
        // closing line is then not printed.
        double ours = 0, baseline = 0;
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.ours > 0 && reporter.baseline > 0)
        printf("QueueSendMessage from 4 threads: %.1f ns per message, baseline %.1f ns, ratio %.2f\n",
            reporter.ours, reporter.baseline, reporter.ours / reporter.baseline);
    benchmark::Shutdown();
    return 0;
}
