#include "Kits/Foundation/MainThreadQueue.h"

#include <mutex>
#include <vector>

namespace Kit
{
    namespace
    {
        std::mutex& QueueMutex()
        {
            static std::mutex mutex;
            return mutex;
        }

        std::vector<std::function<void()>>& Queue()
        {
            static std::vector<std::function<void()>> queue;
            return queue;
        }
    }

    void PerformOnMainThread(std::function<void()> call)
    {
        if (!call)
            return;
        std::lock_guard<std::mutex> lock(QueueMutex());
        Queue().push_back(std::move(call));
    }

    size_t RunMainThreadCalls()
    {
        std::vector<std::function<void()>> due;
        {
            std::lock_guard<std::mutex> lock(QueueMutex());
            due.swap(Queue());
        }
        // Calls posted by these run on the next turn.
        for (auto& call : due)
            call();
        return due.size();
    }

    size_t PendingMainThreadCalls()
    {
        std::lock_guard<std::mutex> lock(QueueMutex());
        return Queue().size();
    }
}
