/*
 * Answers property queries from two atomics that the host sets, so setters and queries may run on
 * different threads without a lock; whether the session answers at all is tested before the
 * property and the buffer.
 */
#include "Kits/AVFoundation/AudioSession.h"

#include <atomic>
#include <cstring>

namespace Kit
{
    namespace
    {
        std::atomic<uint32_t> s_OtherAudioIsPlaying{ 0 };
        std::atomic<bool> s_Answers{ true };
    }

    int32_t AudioSessionGetProperty(uint32_t property, uint32_t* dataSize, void* data)
    {
        if (!s_Answers.load())
            return kAudioSessionNotInitialized;
        if (property != kAudioSessionProperty_OtherAudioIsPlaying)
            return kAudioSessionUnsupportedPropertyError;
        const uint32_t value = s_OtherAudioIsPlaying.load();
        // The size passed in is the buffer's capacity: 2 is refused, 4 passes, 8 passes and comes
        // back as 4.
        if (dataSize == nullptr || data == nullptr || *dataSize < sizeof(value))
            return kAudioSessionBadPropertySizeError;
        std::memcpy(data, &value, sizeof(value));
        *dataSize = sizeof(value);
        return kAudioSessionNoError;
    }

    void SetAudioSessionOtherAudioIsPlaying(uint32_t value)
    {
        s_OtherAudioIsPlaying.store(value);
    }

    void SetAudioSessionAnswers(bool answers)
    {
        s_Answers.store(answers);
    }
}
