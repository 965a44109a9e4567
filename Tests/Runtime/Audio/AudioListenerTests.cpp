/*
 * Measures how distance, direction and movement between a source and a listener change what is
 * heard. The fixture starts the audio system on a capture device, marks the world as playing and
 * loads a clip whose samples are all 0.5, so a captured level divided by 0.5 is the gain. One test
 * asks the source for its rolloff gain directly; the others place a listener, move the source, run
 * the manager's update and then read the captured mix or the channel's 3D attributes. The update
 * has to come between a move and a reading, since it carries transforms to the kit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

namespace
{
    using namespace AudioTesting;

    class AudioListenerTest : public ::testing::Test, public AudioFixture
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            StartAudio();
            SetIsWorldPlaying(true);
            // A constant signal: the captured level is the gain.
            Bytes data;
            for (int n = 0; n < 44100; ++n)
            {
                const float v = 0.5f;
                uint32_t raw;
                // Copies the bit pattern of the float into an integer, so that PutLe can write its
                // four bytes in little-endian order.
                std::memcpy(&raw, &v, 4);
                PutLe(data, raw, 4);
            }
            const Bytes wav = Wav(data, 32, true, 1);
            clip = NerraTest::NewObject<AudioClip>();
            // A failed load here skips the test body, but TearDown still runs and deletes the
            // clip.
            ASSERT_TRUE(clip->InitFromMemory(wav.data(), wav.size(), true, false, 0, false, 20, 0));
        }
        void TearDown() override
        {
            // The sources go before the clip they point at, and both go before the audio system
            // stops.
            objects.DeleteAll();
            DeleteObject(clip);
            StopAudio();
            SetIsWorldPlaying(false);
        }

        template<class T>
        T* Add(const char* name, const Vector3f& position, int classID)
        {
            Nerra::GameObject* object = objects.Add(NerraTest::NewGameObject(name));
            NerraTest::TransformOf(*object).SetPosition(position);
            // The cast is unchecked, so classID has to be the class ID of T.
            return static_cast<T*>(AddComponentUnchecked(*object, classID, nullptr, nullptr));
        }
        AudioSource* Source(const Vector3f& position)
        {
            AudioSource* source = Add<AudioSource>("source", position, ClassID::AudioSource);
            source->SetClip(clip);
            return source;
        }

        // The left and right level of the mix after one audio update and a few blocks.
        std::pair<float, float> Level()
        {
            audio->Update();
            // Clearing restarts the captured frames at 0, so 3 * kBlock below is the first frame
            // of the fourth block mixed after the update.
            capture->Clear();
            EXPECT_EQ(FMOD::kOk, capture->Advance(4));
            return { Left(3 * kBlock), Right(3 * kBlock) };
        }

        AudioClip* clip = nullptr;
        NerraTest::OwnedGameObjects objects;
    };

    // Level of the 0.5 signal on either side when the source is straight ahead: 0.5 * cos(pi / 4),
    // about 0.354.
    const float kCentre = float(0.5 * std::cos(kPi / 4));
}

TEST_F(AudioListenerTest, RolloffGainsByMode)
{
    AudioSource* source = Source(Vector3f(0, 0, 0));
    struct Case
    {
        const char* name;
        int mode;
        float minDistance;
        float maxDistance;
        float scale;
        float distance;
        float gain;
    };
    // The logarithmic rows follow min / (min + scale * (distance - min)): at 4 that is 1 / (1 + 3)
    // = 0.25, and with scale 2 it is 1 / (1 + 2 * 3) = 1/7. The linear row at 6 is (10 - 6) / (10
    // - 2) = 0.5. With min equal to max that division would be by zero, and the expected gain is 1
    // even at 20.
    const Case cases[] = {
        { "log inside min", 0, 1, 500, 1, 0.5f, 1.0f },
        { "log at 4", 0, 1, 500, 1, 4, 0.25f },
        { "log scale 2 at 4", 0, 1, 500, 2, 4, 1.0f / 7.0f },
        { "log scale 2 inside min", 0, 1, 500, 2, 0.5f, 1.0f },
        { "log at 0", 0, 1, 500, 1, 0, 1.0f },
        { "linear half way", 1, 2, 10, 1, 6, 0.5f },
        { "linear beyond max", 1, 2, 10, 1, 20, 0.0f },
        { "linear inside min", 1, 2, 10, 1, 1, 1.0f },
        { "linear min equal to max", 1, 5, 5, 1, 20, 1.0f },
        { "custom at half max", 2, 1, 10, 1, 5, 0.5f },
        { "unknown mode", 7, 1, 10, 1, 50, 1.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        source->SetRolloffMode(c.mode);
        source->SetMinDistance(c.minDistance);
        source->SetMaxDistance(c.maxDistance);
        audio->SetRolloffScale(c.scale);
        EXPECT_NEAR(c.gain, source->GetRolloffGain(c.distance), 1e-6f);
    }
    // A custom curve beyond its last key follows its wrap mode: repeating, 1.5 of max reads the curve at 0.5.
    source->SetRolloffMode(2);
    source->SetMinDistance(1);
    source->SetMaxDistance(10);
    source->GetRolloffCurve().SetPostInfinityInternal(kInternalRepeat);
    EXPECT_NEAR(0.5f, source->GetRolloffGain(15), 1e-6f);
    // Clamping holds the value of the last key, which is 0, for distances past the max.
    source->GetRolloffCurve().SetPostInfinityInternal(kInternalClamp);
    EXPECT_NEAR(0.0f, source->GetRolloffGain(15), 1e-6f);
    // Without a source a channel is silent.
    FMOD::Channel none;
    EXPECT_EQ(0.0f, AudioSource::RolloffCallback(&none, 1.0f));
    EXPECT_EQ(0.0f, AudioSource::RolloffCallback(nullptr, 1.0f));
}

TEST_F(AudioListenerTest, DistanceAndDirectionFromTheListenerReachTheMix)
{
    Add<AudioListener>("camera", Vector3f(0, 0, 0), ClassID::AudioListener);
    AudioSource* source = Source(Vector3f(0, 0, 0.5f));
    source->Play();
    std::pair<float, float> level = Level();
    EXPECT_NEAR(kCentre, level.first, 1e-5f) << "inside the min distance: x 1";
    EXPECT_NEAR(kCentre, level.second, 1e-5f);

    NerraTest::TransformOf(source->GetGameObject()).SetPosition(Vector3f(0, 0, 4));
    level = Level();
    EXPECT_NEAR(0.25f * kCentre, level.first, 1e-5f);
    EXPECT_NEAR(0.25f * kCentre, level.second, 1e-5f);

    audio->SetRolloffScale(2);
    level = Level();
    EXPECT_NEAR(kCentre / 7.0f, level.first, 1e-5f);
    audio->SetRolloffScale(1);

    source->SetRolloffMode(AudioSource::kRolloffLinear);
    // The source still stands at 4, so a max of 3 puts it out of range and the level is exactly 0.
    source->SetMaxDistance(3);
    level = Level();
    EXPECT_EQ(0.0f, level.first) << "linear beyond max";
    source->SetMaxDistance(1);
    level = Level();
    EXPECT_NEAR(kCentre, level.first, 1e-5f) << "min equal to max";

    // To the listener's right, at 2: the whole signal on the right, at half the gain.
    source->SetRolloffMode(AudioSource::kRolloffLogarithmic);
    source->SetMaxDistance(500);
    // At distance 2 the logarithmic gain is 1/2, and 0.5 * 0.5 = 0.25. No cos(pi / 4) factor
    // applies, because the signal is no longer shared between two sides.
    NerraTest::TransformOf(source->GetGameObject()).SetPosition(Vector3f(2, 0, 0));
    level = Level();
    EXPECT_NEAR(0.0f, level.first, 1e-5f);
    EXPECT_NEAR(0.25f, level.second, 1e-5f);
}

TEST_F(AudioListenerTest, VelocitiesAndTheListenerReachTheKit)
{
    NerraTest::DrivenFrameLoop loop;
    AudioListener* listener = Add<AudioListener>("camera", Vector3f(0, 0, 0), ClassID::AudioListener);
    EXPECT_EQ(listener, audio->GetFirstListener());
    AudioSource* source = Source(Vector3f(0, 0, 1));
    source->Play();
    Transform& moved = NerraTest::TransformOf(source->GetGameObject());
    for (int frame = 0; frame < 3; ++frame)
    {
        // Time steps first, then the object moves, then the manager updates, so the update sees a
        // move of 0.1 against a frame of 0.02 s.
        loop.Frame(0.02);
        moved.SetPosition(Vector3f(0.1f * float(frame + 1), 0, 1));
        audio->Update();
    }
    // The velocity expected below is 0.1 * 50 = 5, so it holds only if the frame loop really gave
    // this inverse delta time.
    ASSERT_NEAR(50.0f, loop.Time().GetActiveTime().inverseDeltaTime, 1e-3f);
    FMOD::Vector position;
    FMOD::Vector velocity;
    FMOD::Channel channel = source->GetMainChannel();
    ASSERT_EQ(FMOD::kOk, channel.get3DAttributes(&position, &velocity));
    EXPECT_NEAR(0.3f, position.x, 1e-6f);
    EXPECT_NEAR(5.0f, velocity.x, 1e-3f) << "0.1 per 0.02 s frame";
    EXPECT_NEAR(0.0f, velocity.z, 1e-6f);

    // The listener leaves the list when its object goes inactive, and joins again.
    listener->GetGameObject().SetActive(false);
    EXPECT_EQ(nullptr, audio->GetFirstListener());
    listener->GetGameObject().SetActive(true);
    EXPECT_EQ(listener, audio->GetFirstListener());
    EXPECT_EQ(2, listener->GetVelocityUpdateMode()) << "no rigid body: per frame";
}
