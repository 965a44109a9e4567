#pragma once
// Local stand-in for the system's audio session properties: what the session answers about the device's
// audio, set by the host (tests script it; nothing else plays on this platform, so every value starts at 0).

#include <cstdint>

namespace Kit
{
    // Four-character property ids.
    constexpr uint32_t kAudioSessionProperty_OtherAudioIsPlaying = 0x6F746872;   // 'othr', a UInt32

    constexpr int32_t kAudioSessionNoError = 0;
    constexpr int32_t kAudioSessionNotInitialized = 0x21696E69;                 // '!ini'
    constexpr int32_t kAudioSessionUnsupportedPropertyError = 0x7074793F;       // 'pty?'
    constexpr int32_t kAudioSessionBadPropertySizeError = 0x2173697A;           // '!siz'

    // Copies the property's value into data when *dataSize is large enough and sets *dataSize to the bytes
    // written; answers an error code and writes nothing otherwise. Any thread.
    int32_t AudioSessionGetProperty(uint32_t property, uint32_t* dataSize, void* data);

    // The host's side: whether another application plays audio, and whether the session answers at all
    // (a session that does not answers kAudioSessionNotInitialized to every query).
    void SetAudioSessionOtherAudioIsPlaying(uint32_t value);
    void SetAudioSessionAnswers(bool answers);
}
