/*
 * Provides an operation queue with its own thread and a motion manager whose accelerometer samples
 * are fed in by hand. A fed sample is packed with a copy of the handler into an operation, which
 * the queue's thread runs later, in the order added. Each class guards its state with its own
 * mutex.
 */
#include "Kits/CoreMotion/CoreMotion.h"

#include <memory>

namespace Kit
{
    // Run starts using the members at once, so the mutex, condition, list and flags must be
    // declared ahead of m_Thread.
    NSOperationQueue::NSOperationQueue() : m_Thread([this] { Run(); }) {}

    NSOperationQueue::~NSOperationQueue()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        // Operations still waiting are run before the thread ends, so destruction can block on
        // them. It must not happen on the queue's own thread, which cannot join itself.
        m_Changed.notify_all();
        m_Thread.join();
    }

    void NSOperationQueue::addOperation(std::function<void()> operation)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Operations.push_back(std::move(operation));
        }
        m_Changed.notify_all();
    }

    void NSOperationQueue::waitUntilAllOperationsAreFinished()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // An empty list is not enough, since Run removes an operation before running it; m_Running
        // covers that gap. An operation must not call this, as it would wait for its own end.
        m_Changed.wait(lock, [this] { return m_Operations.empty() && !m_Running; });
    }

    void NSOperationQueue::Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Changed.wait(lock, [this] { return m_Stopping || !m_Operations.empty(); });
            // Waking with an empty list can only mean stopping, so the thread leaves only once
            // everything is done.
            if (m_Operations.empty())
                return;
            std::function<void()> operation = std::move(m_Operations.front());
            m_Operations.pop_front();
            m_Running = true;
            // Run unlocked, so an operation may add further ones to this queue.
            lock.unlock();
            operation();
            lock.lock();
            m_Running = false;
            m_Changed.notify_all();
        }
    }

    CMMotionManager::~CMMotionManager()
    {
        stopAccelerometerUpdates();
    }

    bool CMMotionManager::isAccelerometerActive() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Queue != nullptr;
    }

    double CMMotionManager::accelerometerUpdateInterval() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Interval;
    }

    void CMMotionManager::startAccelerometerUpdatesToQueue(NSOperationQueue* queue, CMAccelerometerHandler handler)
    {
        if (!accelerometerAvailable)
            return;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Only the pointer is kept, so the queue must outlive the updates. A second start replaces
        // both queue and handler.
        m_Queue = queue;
        m_Handler = std::move(handler);
    }

    void CMMotionManager::setAccelerometerUpdateInterval(double seconds)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Stored for reading back; feeding does not throttle by it.
        m_Interval = seconds;
    }

    void CMMotionManager::stopAccelerometerUpdates()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue = nullptr;
        m_Handler = nullptr;
    }

    void CMMotionManager::feedAccelerometerSample(double x, double y, double z, double timestamp)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Queue == nullptr || !m_Handler)
            return;
        // On the heap and shared with the operation, because the handler runs after this method
        // may have returned.
        auto data = std::make_shared<CMAccelerometerData>();
        data->acceleration.x = x;
        data->acceleration.y = y;
        data->acceleration.z = z;
        data->timestamp = timestamp;
        // Copied, so stopping or replacing the handler does not cancel samples already queued.
        CMAccelerometerHandler handler = m_Handler;
        m_Queue->addOperation([handler, data] { handler(data.get()); });
    }
}
