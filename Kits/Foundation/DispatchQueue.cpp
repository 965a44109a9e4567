#include "Kits/Foundation/DispatchQueue.h"

#include <pthread.h>

#include <utility>

namespace Kit
{
    DispatchQueue::DispatchQueue(std::string label, bool isMain)
        : m_Label(std::move(label)), m_IsMain(isMain), m_State(std::make_shared<State>())
    {
        if (!m_IsMain)
            m_Thread = std::thread(&DispatchQueue::Run, m_State, m_Label);
    }

    DispatchQueue::~DispatchQueue()
    {
        {
            std::lock_guard<std::mutex> lock(m_State->lock);
            m_State->quit = true;
        }
        m_State->wake.notify_all();
        if (!m_Thread.joinable())
            return;
        // The queue's own thread releasing it finishes on its own.
        if (m_Thread.get_id() == std::this_thread::get_id())
            m_Thread.detach();
        else
            m_Thread.join();
    }

    std::shared_ptr<DispatchQueue> DispatchQueue::CreateSerial(const char* label)
    {
        return std::shared_ptr<DispatchQueue>(new DispatchQueue(label ? label : "", false));
    }

    std::shared_ptr<DispatchQueue> DispatchQueue::Main()
    {
        static std::shared_ptr<DispatchQueue> main(new DispatchQueue("com.apple.main-thread", true));
        return main;
    }

    void DispatchQueue::async(std::function<void()> block)
    {
        {
            std::lock_guard<std::mutex> lock(m_State->lock);
            m_State->blocks.push_back(std::move(block));
        }
        m_State->wake.notify_one();
    }

    size_t DispatchQueue::drain()
    {
        // An empty queue costs no list of its own (a list allocates even when empty).
        {
            std::lock_guard<std::mutex> lock(m_State->lock);
            if (m_State->blocks.empty())
                return 0;
        }
        std::deque<std::function<void()>> due;
        {
            std::lock_guard<std::mutex> lock(m_State->lock);
            due.swap(m_State->blocks);
        }
        for (auto& block : due)
            block();
        return due.size();
    }

    size_t DispatchQueue::pending() const
    {
        std::lock_guard<std::mutex> lock(m_State->lock);
        return m_State->blocks.size();
    }

    void DispatchQueue::Run(std::shared_ptr<State> state, std::string label)
    {
        // Thread names hold 15 characters.
        pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
        std::unique_lock<std::mutex> lock(state->lock);
        for (;;)
        {
            state->wake.wait(lock, [&] { return state->quit || !state->blocks.empty(); });
            // Blocks queued before the queue went away still run.
            if (state->blocks.empty())
                return;
            std::function<void()> block = std::move(state->blocks.front());
            state->blocks.pop_front();
            lock.unlock();
            block();
            block = nullptr;
            lock.lock();
        }
    }

    size_t PumpMainDispatchQueue() { return DispatchQueue::Main()->drain(); }
}
