/*
 * Drives the motion sensor code from both ends: samples are fed into the motion manager or the
 * location delegate, and the results are read back from the input state. In between, values are
 * turned to the content orientation, which the tests set by rotating the controller's view.
 * Accelerometer samples arrive asynchronously and are waited for, while polling and the delegate
 * calls show their result at once. The manager exists only between StartMotionSensors and
 * StopMotionSensors.
 */
#include "Classes/Nerra/MotionSensors.h"
#include "Kits/CoreMotion/CoreMotion.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Classes/ShellTestController.h"
#include "Tests/Common/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Nerra;

namespace
{
    // The sensor state is global, so each test starts with empty touch slots and orientation 1,
    // portrait, and ends with the manager gone and the gyroscope switched off.
    class MotionSensorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            settings = std::make_unique<NerraTest::ScopedPlayerSettings>();
            controller = std::make_unique<NerraTest::ViewOnlyAppController>();
            ResetTouchSlots();
            SetSensorContentOrientation(1);
        }
        void TearDown() override
        {
            // The sensors stop while the controller and the settings still exist. A manager left
            // running would also keep the next test's start from reading its own frequency.
            StopMotionSensors();
            SetGyroscopeEnabled(false);
            controller.reset();
            settings.reset();
        }
        // Samples as the device delivers them; waits (bounded) until the frame's list holds `expected`
        // samples, the last of them `last`.
        std::vector<AccelerationEvent> Deliver(const std::vector<Vector3f>& samples, double start, double interval,
            size_t expected, Vector3f last)
        {
            // ASSERT macros need a function that returns void, so a missing manager is reported
            // with EXPECT and an empty list is returned.
            Kit::CMMotionManager* manager = GetMotionManager();
            EXPECT_NE(manager, nullptr);
            if (manager == nullptr)
                return {};
            double time = start;
            for (const Vector3f& sample : samples)
            {
                manager->feedAccelerometerSample(sample.x, sample.y, sample.z, time);
                time += interval;
            }
            std::vector<AccelerationEvent> events;
            // Waits about two seconds at the least before giving up, then returns whatever has
            // arrived, so that the caller's checks fail and the test does not hang. `expected`
            // must be at least 1, because back() needs a non-empty list.
            for (int i = 0; i < 2000; ++i)
            {
                events = GetAccelerationEvents();
                if (events.size() == expected && events.back().acceleration == last)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return events;
        }

        std::unique_ptr<NerraTest::ScopedPlayerSettings> settings;
        std::unique_ptr<NerraTest::ViewOnlyAppController> controller;
    };
}

TEST(MotionCompensation, TurnsVectorsAttitudeAndHeadingToTheContentOrientation)
{
    // Orientation 2 negates x and y and adds 180 to the heading; 3 gives (-y, x) and adds 90; 4
    // gives (y, -x) and adds 270. So (1, 2) becomes (-2, 1) under 3 and (2, -1) under 4. 0, 1 and
    // the out-of-range 5 change nothing.
    struct Case
    {
        int orientation;
        float x, y;
        float heading;
    } cases[] = { { 0, 1, 2, 10 }, { 1, 1, 2, 10 }, { 2, -1, -2, 190 }, { 3, -2, 1, 100 }, { 4, 2, -1, 280 },
        { 5, 1, 2, 10 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        float x = 1, y = 2;
        CompensateForOrientation(x, y, c.orientation);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_FLOAT_EQ(CompensateHeading(10.0f, c.orientation), c.heading);
    }
    EXPECT_EQ(CompensateAttitude(Quaternionf::identity(), 1), Quaternionf::identity());
    // In x, y, z, w order this is a half turn about z. The next two are quarter turns about z in
    // opposite directions, 0.7071 being the sine and cosine of 45 degrees.
    EXPECT_EQ(CompensateAttitude(Quaternionf::identity(), 2), Quaternionf(0, 0, 1, 0));
    EXPECT_EQ(CompensateAttitude(Quaternionf::identity(), 3), Quaternionf(0, 0, 0.70710677f, -0.70710677f));
    EXPECT_EQ(CompensateAttitude(Quaternionf::identity(), 4), Quaternionf(0, 0, -0.70710677f, -0.70710677f));
    // 350 + 270 = 620, which wraps to 260.
    EXPECT_FLOAT_EQ(CompensateHeading(350.0f, 4), 260.0f);
}

TEST_F(MotionSensorTest, TheAccelerometerRunsAtThePlayerSettingsFrequency)
{
    // The expected interval is divided in float and then widened, as 1.0 / 60.0 in double would
    // differ in the last digits and fail the exact comparison. Zero and negative frequencies leave
    // the accelerometer off, yet the manager is still created.
    struct Case
    {
        int frequency;
        bool active;
        double interval;
    } cases[] = { { 60, true, double(1.0f / 60.0f) }, { 1, true, 1.0 }, { 0, false, 0 }, { -5, false, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "frequency " << c.frequency);
        (*settings)->accelerometerFrequency = c.frequency;
        StartMotionSensors();
        ASSERT_NE(GetMotionManager(), nullptr);
        EXPECT_EQ(GetMotionManager()->isAccelerometerActive(), c.active);
        if (c.active)
        {
            EXPECT_EQ(GetMotionManager()->accelerometerUpdateInterval(), c.interval);
        }
        // Without this stop the next case would find the manager in place and keep the earlier
        // interval.
        StopMotionSensors();
        EXPECT_EQ(GetMotionManager(), nullptr);
    }

    // Only the call that creates the manager starts the accelerometer.
    (*settings)->accelerometerFrequency = 0;
    StartMotionSensors();
    (*settings)->accelerometerFrequency = 30;
    // This start finds the manager made at frequency 0, so the new 30 has no effect yet.
    StartMotionSensors();
    EXPECT_FALSE(GetMotionManager()->isAccelerometerActive());
    StopMotionSensors();

    // After a stop the next start creates the manager again and starts the accelerometer.
    StartMotionSensors();
    // The frequency is still the 30 set above, and this time it is read.
    EXPECT_TRUE(GetMotionManager()->isAccelerometerActive());
}

TEST_F(MotionSensorTest, SamplesAreTurnedToTheContentOrientationOnTheQueue)
{
    (*settings)->accelerometerFrequency = 60;
    StartMotionSensors();
    controller->nerraView()->willRotateTo(3);
    // Orientation 3 maps (x, y) to (-y, x) and leaves z alone, so (0.5, 0.25, 0) arrives as
    // (-0.25, 0.5, 0).
    std::vector<AccelerationEvent> events = Deliver({ Vector3f(1, 0, -1), Vector3f(0.5f, 0.25f, 0) }, 100.0, 0.016, 2,
        Vector3f(-0.25f, 0.5f, 0));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].acceleration, Vector3f(0, 1, -1));
    // The first sample has no earlier one to measure from. The second gets the difference of the
    // timestamps, 100.016 - 100.0, compared with a tolerance for rounding.
    EXPECT_EQ(events[0].deltaTime, 0.0f);
    EXPECT_EQ(events[1].acceleration, Vector3f(-0.25f, 0.5f, 0));
    EXPECT_NEAR(events[1].deltaTime, 0.016f, 1e-6f);

    // A new frame starts a new list; the view turned back to portrait leaves the samples as they are.
    UpdateTouchSlots();
    controller->nerraView()->willRotateTo(1);
    // A count of 1 also proves that the two samples of the previous frame are gone.
    events = Deliver({ Vector3f(1, 0, -1) }, 100.05, 0.016, 1, Vector3f(1, 0, -1));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].acceleration, Vector3f(1, 0, -1));

    // Once stopped, the device's samples go nowhere.
    StopMotionSensors();
    EXPECT_EQ(GetMotionManager(), nullptr);
}

TEST_F(MotionSensorTest, WithoutGyroscopeThePollStoresZeroAndTheTurnedIdentity)
{
    // Recognisable values, so that a poll that wrote anything would show.
    SetRotationRate(1, 2, 3);
    PollMotionSensors();
    EXPECT_EQ(GetSensorValues().rotationRate, Vector3f(1, 2, 3)); // no manager yet: nothing polled

    SetGyroscopeEnabled(true);
    StartMotionSensors();
    // Under orientation 2 the identity attitude turns into (0, 0, 1, 0), so the poll stores that
    // and not the plain identity.
    controller->nerraView()->willRotateTo(2);
    PollMotionSensors();
    const SensorValues& values = GetSensorValues();
    EXPECT_EQ(values.rotationRate, Vector3f(0, 0, 0));
    EXPECT_EQ(values.gravity, Vector3f(0, 0, 0));
    EXPECT_EQ(values.userAcceleration, Vector3f(0, 0, 0));
    EXPECT_EQ(values.deviceRotationRate, Vector3f(0, 0, 0));
    EXPECT_EQ(values.attitude, Quaternionf(0, 0, 1, 0));
}

TEST_F(MotionSensorTest, LocationDelegateStoresUpdatesAndFailures)
{
    LocationServiceDelegate delegate;
    LocationInfo location;
    location.timestamp = 1.7e9;
    location.latitude = 35.68f;
    location.longitude = 139.69f;
    delegate.didUpdateToLocation(location);
    EXPECT_EQ(GetLocationState().locationStatus, 2);
    EXPECT_EQ(GetLocationState().location.latitude, 35.68f);

    // Orientation 4 adds 270 to both headings: 100 gives 370, wrapped to 10, and 350 gives 260.
    // The vector (1, 2, 3) becomes (2, -1, 3).
    controller->nerraView()->willRotateTo(4);
    HeadingInfo heading;
    heading.magneticHeading = 100;
    heading.trueHeading = 350;
    heading.x = 1;
    heading.y = 2;
    heading.z = 3;
    delegate.didUpdateHeading(heading);
    EXPECT_EQ(GetLocationState().headingStatus, 2);
    EXPECT_FLOAT_EQ(GetLocationState().heading.magneticHeading, 10.0f);
    EXPECT_FLOAT_EQ(GetLocationState().heading.trueHeading, 260.0f);
    EXPECT_EQ(GetLocationState().heading.x, 2.0f);
    EXPECT_EQ(GetLocationState().heading.y, -1.0f);
    EXPECT_EQ(GetLocationState().heading.z, 3.0f);
    EXPECT_FALSE(delegate.shouldDisplayHeadingCalibration());

    // One failure marks both the location and the heading as failed.
    delegate.didFailWithError();
    EXPECT_EQ(GetLocationState().locationStatus, 3);
    EXPECT_EQ(GetLocationState().headingStatus, 3);
}
