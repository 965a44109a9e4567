#pragma once
// The device's motion sensors and location for the engine: the accelerometer feeds the touch store's
// acceleration list from its queue; gyroscope and device motion are polled once per frame (they stay off
// unless the gyroscope flag is set); every vector is turned to the main view's content orientation.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace Kit
{
    class CMMotionManager;
}

namespace Nerra
{
    struct SensorValues
    {
        Vector3f rotationRate;        // gyroscope
        Vector3f gravity;
        Vector3f deviceRotationRate;  // device motion
        Vector3f userAcceleration;
        Quaternionf attitude;
    };

    // The main view's content orientation as the sensors turn their vectors (the view tells it on rotation).
    void SetSensorContentOrientation(int orientation);
    int GetSensorContentOrientation();

    // Gyroscope and device motion start only with this flag; registration clears it.
    void SetGyroscopeEnabled(bool enabled);
    bool GetGyroscopeEnabled();

    // Graphics start-up: creates the queue and the motion manager when missing; the call that creates them
    // starts the accelerometer at the player settings' frequency F (from 1 per second; below that it stays off).
    void StartMotionSensors();
    // Every frame from the shell's input update.
    void PollMotionSensors();
    void StopMotionSensors();
    // The motion manager while the sensors live, else null.
    Kit::CMMotionManager* GetMotionManager();
    // The accelerometer handler's work for one sample (on the queue's thread).
    void HandleAccelerometerSample(float x, float y, float z, double timestamp);

    // Orientation compensation for content orientation O (2, 3, 4 turn; others leave the values).
    void CompensateForOrientation(float& x, float& y, int orientation);
    Quaternionf CompensateAttitude(const Quaternionf& attitude, int orientation);
    float CompensateHeading(float heading, int orientation);

    const SensorValues& GetSensorValues();
    void SetRotationRate(float x, float y, float z);
    void SetDeviceRotationRate(float x, float y, float z);
    void SetGravity(float x, float y, float z);
    void SetUserAcceleration(float x, float y, float z);
    void SetAttitude(float x, float y, float z, float w);

    struct LocationInfo
    {
        double timestamp = 0;   // seconds since 1970
        float latitude = 0, longitude = 0, altitude = 0;
        float horizontalAccuracy = 0, verticalAccuracy = 0;
    };
    struct HeadingInfo
    {
        float magneticHeading = 0, trueHeading = 0;
        float x = 0, y = 0, z = 0;
        double timestamp = 0;   // seconds since 1970
    };
    struct LocationState
    {
        int locationStatus = 0;   // 2 after an update, 3 after a failure
        int headingStatus = 0;
        float desiredAccuracy = 3000.0f;   // a kilometre
        float distanceFilter = 500.0f;
        LocationInfo location;
        HeadingInfo heading;
    };
    const LocationState& GetLocationState();

    // What a location manager tells its delegate; nothing in the player starts one.
    class LocationServiceDelegate
    {
    public:
        void didUpdateToLocation(const LocationInfo& location);
        void didUpdateHeading(const HeadingInfo& heading);
        bool shouldDisplayHeadingCalibration() const { return false; }
        void didFailWithError();
    };
}
