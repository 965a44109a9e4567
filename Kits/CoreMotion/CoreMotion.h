#pragma once
// Local stand-in for the motion kit: an operation queue with its own thread, and a motion manager whose
// accelerometer delivers the samples it is fed to its handler on that queue. The machine has no gyroscope
// and no device-motion sensor.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Kit
{
    class NSOperationQueue
    {
    public:
        NSOperationQueue();
        ~NSOperationQueue();   // runs what is queued, then ends the thread
        NSOperationQueue(const NSOperationQueue&) = delete;
        NSOperationQueue& operator=(const NSOperationQueue&) = delete;

        void addOperation(std::function<void()> operation);
        void waitUntilAllOperationsAreFinished();

    private:
        void Run();

        std::mutex m_Mutex;
        std::condition_variable m_Changed;
        std::deque<std::function<void()>> m_Operations;
        bool m_Running = false;
        bool m_Stopping = false;
        std::thread m_Thread;
    };

    struct CMAcceleration
    {
        double x = 0, y = 0, z = 0;
    };

    struct CMAccelerometerData
    {
        CMAcceleration acceleration;
        double timestamp = 0;   // seconds
    };

    typedef std::function<void(const CMAccelerometerData* data)> CMAccelerometerHandler;

    struct CMRotationRate
    {
        double x = 0, y = 0, z = 0;
    };
    struct CMGyroData
    {
        CMRotationRate rotationRate;
    };
    struct CMQuaternion
    {
        double x = 0, y = 0, z = 0, w = 1;
    };
    struct CMDeviceMotion
    {
        CMQuaternion attitude;
        CMRotationRate rotationRate;
        CMAcceleration userAcceleration;
        CMAcceleration gravity;
    };

    class CMMotionManager
    {
    public:
        ~CMMotionManager();

        bool isAccelerometerAvailable() const { return accelerometerAvailable; }
        bool isGyroAvailable() const { return false; }
        bool isDeviceMotionAvailable() const { return false; }
        bool isAccelerometerActive() const;
        double accelerometerUpdateInterval() const;

        void startAccelerometerUpdatesToQueue(NSOperationQueue* queue, CMAccelerometerHandler handler);
        void setAccelerometerUpdateInterval(double seconds);
        void stopAccelerometerUpdates();
        // Without the sensors these start nothing and the data stays null.
        void startGyroUpdates() {}
        void setGyroUpdateInterval(double) {}
        void startDeviceMotionUpdates() {}
        void setDeviceMotionUpdateInterval(double) {}
        const CMGyroData* gyroData() const { return nullptr; }
        const CMDeviceMotion* deviceMotion() const { return nullptr; }
        void stopGyroUpdates() {}
        void stopDeviceMotionUpdates() {}

        // The sensor: one sample, handed to the handler on its queue while updates run (else dropped).
        void feedAccelerometerSample(double x, double y, double z, double timestamp);

        // Whether this machine has the sensor; tests may take it away.
        bool accelerometerAvailable = true;

    private:
        mutable std::mutex m_Mutex;
        NSOperationQueue* m_Queue = nullptr;
        CMAccelerometerHandler m_Handler;
        double m_Interval = 0.01;
    };
}
