// Sound files as they arrive from data: the sound kit's WAV and AIFF readers, and its type probe.
#include "Kits/SoundKit/SoundKit.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FMOD::System* system = [] {
        FMOD::System* made = nullptr;
        FMOD::System_Create(&made);
        return made;
    }();
    if (size == 0 || size > 0x7FFFFFFF)
        return 0;
    for (FMOD::SoundType type : { FMOD::kTypeWav, FMOD::kTypeAiff })
    {
        FMOD::CreateSoundInfo info;
        info.length = static_cast<unsigned int>(size);
        info.suggestedType = type;
        FMOD::Sound* sound = nullptr;
        if (system->createSound(data, FMOD::FMOD_OPENMEMORY | FMOD::FMOD_CREATESAMPLE, &info, &sound) == FMOD::kOk)
        {
            unsigned int bytes = 0;
            void* first = nullptr;
            void* second = nullptr;
            unsigned int firstLength = 0;
            unsigned int secondLength = 0;
            sound->getLength(&bytes, FMOD::kTimeUnitPcmBytes);
            if (bytes == 0 || sound->lock(0, bytes, &first, &second, &firstLength, &secondLength) != FMOD::kOk ||
                firstLength != bytes)
                __builtin_trap();
            volatile unsigned char last = static_cast<unsigned char*>(first)[bytes - 1];
            (void)last;
            sound->unlock(first, second, firstLength, secondLength);
            sound->release();
        }
    }
    return 0;
}
