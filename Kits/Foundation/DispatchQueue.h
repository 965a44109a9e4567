#pragma once
// Serial dispatch queues, the main thread's among them.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Kit
{
    // A serial queue: blocks run one after another in queue order, on a thread of the queue's own
    // named after its label, or, for the main queue, whenever the main thread pumps it.
    class DispatchQueue
    {
    public:
        ~DispatchQueue();
        DispatchQueue(const DispatchQueue&) = delete;
        DispatchQueue& operator=(const DispatchQueue&) = delete;

        static std::shared_ptr<DispatchQueue> CreateSerial(const char* label);
        static std::shared_ptr<DispatchQueue> Main();
        void async(std::function<void()> block);
        const std::string& label() const { return m_Label; }
        bool isMain() const { return m_IsMain; }
        // Runs what is queued now (the main queue's pump); blocks these queue run on the next drain.
        // Answers how many ran.
        size_t drain();
        // Blocks queued and not yet taken to run.
        size_t pending() const;

    private:
        // Shared with the queue's thread, which can outlive the queue when its last block releases it.
        struct State
        {
            mutable std::mutex lock;
            std::condition_variable wake;
            std::deque<std::function<void()>> blocks;
            bool quit = false;
        };
        DispatchQueue(std::string label, bool isMain);
        static void Run(std::shared_ptr<State> state, std::string label);

        std::string m_Label;
        bool m_IsMain;
        std::shared_ptr<State> m_State;
        std::thread m_Thread;
    };
    typedef std::shared_ptr<DispatchQueue> DispatchQueueRef;
    // The main thread's run loop pumps the main queue once per turn: what other threads hand to the main
    // thread goes there (DispatchQueue::Main()->async, safe on any thread). Answers how many blocks ran.
    size_t PumpMainDispatchQueue();
}
