/*
 * Turns motion and heading readings to match the orientation of the content and keeps the latest
 * values for the engine. Accelerometer samples are pushed: they arrive on an operation queue and
 * go straight on as input events. Gyroscope and device motion are pulled by PollMotionSensors,
 * which stores them in one shared set of values. Location and heading come in through the
 * delegate's callbacks and are kept separately. StartMotionSensors must run before polling has any
 * effect, and StopMotionSensors takes everything down so that it can be started again.
 */
#include "Classes/Nerra/MotionSensors.h"

#include "Kits/CoreMotion/CoreMotion.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <atomic>
#include <cmath>

namespace Nerra
{
    namespace
    {
        bool g_GyroscopeEnabled = false;
        float g_GyroUpdateInterval = 0.0f;
        Kit::CMMotionManager* g_MotionManager = nullptr;
        Kit::NSOperationQueue* g_Queue = nullptr;
        SensorValues g_Sensors;
        LocationState g_Location;
        // Written by the main view on the main thread, read by the accelerometer's queue.
        std::atomic<int> g_ContentOrientation{ 1 };

        // Takes x and y by value so they can be turned in place; z passes through, as the content
        // only turns about that axis.
        Vector3f Compensated(float x, float y, float z, int orientation)
        {
            CompensateForOrientation(x, y, orientation);
            return Vector3f(x, y, z);
        }
    }

    void SetSensorContentOrientation(int orientation) { g_ContentOrientation.store(orientation); }
    int GetSensorContentOrientation() { return g_ContentOrientation.load(); }

    // Only sets the flag. It is read by StartMotionSensors, so a change takes effect at the next
    // start and doesn't stop updates already running.
    void SetGyroscopeEnabled(bool enabled) { g_GyroscopeEnabled = enabled; }
    bool GetGyroscopeEnabled() { return g_GyroscopeEnabled; }

    void CompensateForOrientation(float& x, float& y, int orientation)
    {
        // Both inputs are copied first, because each result needs the other's old value. With
        // orientation 3, (0.2, 0.5) becomes (-0.5, 0.2); with 4 it becomes (0.5, -0.2). Other
        // values than 2, 3 and 4 leave the pair alone.
        const float inX = x, inY = y;
        switch (orientation)
        {
        case 2: x = -inX; y = -inY; break;
        case 3: x = -inY; y = inX; break;
        case 4: x = inY; y = -inX; break;
        default: break;
        }
    }

    // Multiplies on the right by a turn about z that is the inverse of the one
    // CompensateForOrientation gives vectors. Orientation 3 turns vectors by 90 degrees and the
    // attitude by -90, so a compensated vector taken through the compensated attitude still points
    // the same way. The two switches have to change together.
    Quaternionf CompensateAttitude(const Quaternionf& attitude, int orientation)
    {
        switch (orientation)
        {
        case 2: return attitude * Quaternionf(0.0f, 0.0f, 1.0f, 0.0f);
        case 3: return attitude * Quaternionf(0.0f, 0.0f, 0.70710677f, -0.70710677f);
        case 4: return attitude * Quaternionf(0.0f, 0.0f, -0.70710677f, -0.70710677f);
        default: return attitude;
        }
    }

    float CompensateHeading(float heading, int orientation)
    {
        float offset = 0.0f;
        if (orientation == 2)
            offset = -180.0f;
        else if (orientation == 3)
            offset = -270.0f;
        else if (orientation == 4)
            offset = -90.0f;
        // Adding 360 first keeps the sum positive for headings from 0 to 360, since fmod keeps the
        // sign of its input. A heading of 30 with orientation 3 gives 30 + 360 - 270 = 120; 100
        // with orientation 4 gives 370, which wraps to 10.
        return std::fmod(heading + 360.0f + offset, 360.0f);
    }

    // Called from the accelerometer's queue, not the main thread, so it reads the orientation
    // through the atomic and leaves the polled values untouched.
    void HandleAccelerometerSample(float x, float y, float z, double timestamp)
    {
        CompensateForOrientation(x, y, GetSensorContentOrientation());
        AppendAccelerationEvent(x, y, z, timestamp);
    }

    // Can be called again while running: the queue and manager are reused, and the gyroscope part
    // is applied anew if enabled.
    void StartMotionSensors()
    {
        // Remembers whether this call made the manager, so the accelerometer handler is installed
        // once per manager and not again on a repeated start.
        bool created = false;
        if (g_Queue == nullptr)
            g_Queue = new Kit::NSOperationQueue();
        if (g_MotionManager == nullptr)
        {
            g_MotionManager = new Kit::CMMotionManager();
            created = true;
        }
        if (g_GyroscopeEnabled)
        {
            if (g_MotionManager->isGyroAvailable())
            {
                g_MotionManager->startGyroUpdates();
                g_MotionManager->setGyroUpdateInterval(g_GyroUpdateInterval);
            }
            if (g_MotionManager->isDeviceMotionAvailable())
            {
                g_MotionManager->startDeviceMotionUpdates();
                g_MotionManager->setDeviceMotionUpdateInterval(g_GyroUpdateInterval);
            }
        }
        if (!created || !g_MotionManager->isAccelerometerAvailable())
            return;
        const ::PlayerSettings* settings = ::GetPlayerSettings();
        // Without settings, or with a frequency below 1, the accelerometer stays off; this also
        // keeps the division below away from zero.
        const int frequency = settings ? settings->accelerometerFrequency : 0;
        if (frequency < 1)
            return;
        g_MotionManager->startAccelerometerUpdatesToQueue(g_Queue, [](const Kit::CMAccelerometerData* data) {
            // A callback without data still passes on a sample, with zero acceleration and
            // timestamp 0.
            float x = 0.0f, y = 0.0f, z = 0.0f;
            double timestamp = 0.0;
            if (data)
            {
                x = float(data->acceleration.x);
                y = float(data->acceleration.y);
                z = float(data->acceleration.z);
                timestamp = data->timestamp;
            }
            HandleAccelerometerSample(x, y, z, timestamp);
        });
        // The setting is in samples per second and the manager takes seconds between them, so 50
        // becomes 0.02.
        g_MotionManager->setAccelerometerUpdateInterval(1.0f / float(frequency));
    }

    // Copies the manager's latest readings into the shared values; does nothing before a start or
    // after a stop.
    void PollMotionSensors()
    {
        if (g_MotionManager == nullptr)
            return;
        // Read once, so all vectors and the attitude of one poll use the same orientation even if
        // it changes meanwhile.
        const int orientation = GetSensorContentOrientation();
        const auto vector = [orientation](double x, double y, double z) {
            return Compensated(float(x), float(y), float(z), orientation);
        };
        // The gyroscope and device motion may each have no reading yet. The default-constructed
        // value then stands in, and the setters below run all the same.
        Kit::CMRotationRate rotation;
        if (const Kit::CMGyroData* gyro = g_MotionManager->gyroData())
            rotation = gyro->rotationRate;
        Kit::CMDeviceMotion motion;
        if (const Kit::CMDeviceMotion* device = g_MotionManager->deviceMotion())
            motion = *device;
        const Vector3f rate = vector(rotation.x, rotation.y, rotation.z);
        const Vector3f deviceRate = vector(motion.rotationRate.x, motion.rotationRate.y, motion.rotationRate.z);
        const Vector3f user = vector(motion.userAcceleration.x, motion.userAcceleration.y, motion.userAcceleration.z);
        const Vector3f gravity = vector(motion.gravity.x, motion.gravity.y, motion.gravity.z);
        const Quaternionf attitude = CompensateAttitude(Quaternionf(float(motion.attitude.x), float(motion.attitude.y),
            float(motion.attitude.z), float(motion.attitude.w)), orientation);
        SetRotationRate(rate.x, rate.y, rate.z);
        SetDeviceRotationRate(deviceRate.x, deviceRate.y, deviceRate.z);
        SetUserAcceleration(user.x, user.y, user.z);
        SetGravity(gravity.x, gravity.y, gravity.z);
        SetAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
    }

    // Harmless when nothing was started. Updates are stopped before the queue and manager go, so
    // no new samples are sent to a queue being deleted. The last polled values remain readable.
    void StopMotionSensors()
    {
        if (g_MotionManager)
        {
            g_MotionManager->stopGyroUpdates();
            g_MotionManager->stopDeviceMotionUpdates();
            g_MotionManager->stopAccelerometerUpdates();
        }
        // The queue finishes the samples it holds before it goes.
        delete g_Queue;
        g_Queue = nullptr;
        delete g_MotionManager;
        // With the pointer cleared, the next start creates a new manager and so installs the
        // accelerometer handler again.
        g_MotionManager = nullptr;
    }

    Kit::CMMotionManager* GetMotionManager() { return g_MotionManager; }

    // Answers a reference to the live values, so a caller that keeps it sees them change with the
    // next poll.
    const SensorValues& GetSensorValues() { return g_Sensors; }
    void SetRotationRate(float x, float y, float z) { g_Sensors.rotationRate = Vector3f(x, y, z); }
    void SetDeviceRotationRate(float x, float y, float z) { g_Sensors.deviceRotationRate = Vector3f(x, y, z); }
    void SetGravity(float x, float y, float z) { g_Sensors.gravity = Vector3f(x, y, z); }
    void SetUserAcceleration(float x, float y, float z) { g_Sensors.userAcceleration = Vector3f(x, y, z); }
    void SetAttitude(float x, float y, float z, float w) { g_Sensors.attitude = Quaternionf(x, y, z, w); }

    const LocationState& GetLocationState() { return g_Location; }

    void LocationServiceDelegate::didUpdateToLocation(const LocationInfo& location)
    {
        g_Location.locationStatus = 2;
        g_Location.location = location;
    }

    void LocationServiceDelegate::didUpdateHeading(const HeadingInfo& heading)
    {
        const int orientation = GetSensorContentOrientation();
        g_Location.headingStatus = 2;
        // Works on a copy because the incoming heading is const. Both angles and the x and y
        // components are turned by the same orientation, so they keep agreeing with each other.
        HeadingInfo stored = heading;
        stored.magneticHeading = CompensateHeading(heading.magneticHeading, orientation);
        stored.trueHeading = CompensateHeading(heading.trueHeading, orientation);
        CompensateForOrientation(stored.x, stored.y, orientation);
        g_Location.heading = stored;
    }

    // One failure marks both location and heading as 3, but the last stored readings stay. The
    // next update of either kind sets only its own status back to 2.
    void LocationServiceDelegate::didFailWithError()
    {
        g_Location.locationStatus = 3;
        g_Location.headingStatus = 3;
    }
}
