// Sound files as they arrive from data: the sound kit's WAV and AIFF readers and its type probe, and MPEG,
// Vorbis and tracker bytes through sound creation as samples, compressed samples and streams, each played
// and looped for a few blocks. The kit's memory is held to a limit: a file that asks for more is refused, it
// never takes the process down.
#include "Kits/SoundKit/SoundKit.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
    constexpr size_t kMemoryLimit = size_t(96) << 20;

    // The kit's allocations, each with its size in front, refused past the limit.
    struct LimitedMemory
    {
        static inline std::atomic<size_t> live{ 0 };

        static void* Allocate(unsigned int size, FMOD::MemoryType)
        {
            if (live.load() + size > kMemoryLimit)
                return nullptr;
            auto* block = static_cast<size_t*>(std::malloc(size_t(size) + 16));
            if (block == nullptr)
                return nullptr;
            block[0] = size;
            live += size;
            return reinterpret_cast<unsigned char*>(block) + 16;
        }
        static void* Reallocate(void* ptr, unsigned int size, FMOD::MemoryType type)
        {
            if (ptr == nullptr)
                return Allocate(size, type);
            auto* block = reinterpret_cast<size_t*>(static_cast<unsigned char*>(ptr) - 16);
            const size_t old = block[0];
            if (size > old && live.load() + (size - old) > kMemoryLimit)
                return nullptr;
            auto* grown = static_cast<size_t*>(std::realloc(block, size_t(size) + 16));
            if (grown == nullptr)
                return nullptr;
            grown[0] = size;
            live += size;
            live -= old;
            return reinterpret_cast<unsigned char*>(grown) + 16;
        }
        static void Free(void* ptr, FMOD::MemoryType)
        {
            if (ptr == nullptr)
                return;
            auto* block = reinterpret_cast<size_t*>(static_cast<unsigned char*>(ptr) - 16);
            live -= block[0];
            std::free(block);
        }
    };

    const FMOD::CaptureDevice::Driver kDrivers[1] = { { "Fuzz", FMOD::kSpeakerStereo } };

    struct Kit
    {
        FMOD::CaptureDevice capture{ kDrivers, 1 };
        FMOD::System* system = nullptr;

        Kit()
        {
            FMOD::InstallCaptureDevice(&capture);
            FMOD::Memory_Initialize(&LimitedMemory::Allocate, &LimitedMemory::Reallocate, &LimitedMemory::Free);
            FMOD::System_Create(&system);
            system->setDSPBufferSize(256, 4);
            system->init(8, 0, nullptr);
        }
    };

    // A sample's bytes must all be readable through a lock.
    void CheckSample(FMOD::Sound* sound)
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
    }

    // Plays the sound looping for a few blocks, then once more from a seek near its end.
    void Play(Kit& kit, FMOD::Sound* sound)
    {
        FMOD::Channel channel;
        if (kit.system->playSound(sound, true, &channel) != FMOD::kOk)
            return;
        channel.setMode(FMOD::FMOD_LOOP_NORMAL);
        channel.setPaused(false);
        kit.capture.Advance(3);
        unsigned int length = 0;
        if (sound->getLength(&length, FMOD::kTimeUnitPcm) == FMOD::kOk && length > 16)
            channel.setPosition(length - 16, FMOD::kTimeUnitPcm);
        channel.setMode(FMOD::FMOD_LOOP_OFF);
        kit.capture.Advance(2);
        channel.stop();
        kit.capture.Clear();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Kit kit;
    if (size == 0 || size > 0x7FFFFFFF)
        return 0;
    for (FMOD::SoundType type : { FMOD::kTypeWav, FMOD::kTypeAiff })
    {
        FMOD::CreateSoundInfo info;
        info.length = static_cast<unsigned int>(size);
        info.suggestedType = type;
        FMOD::Sound* sound = nullptr;
        if (kit.system->createSound(data, FMOD::FMOD_OPENMEMORY | FMOD::FMOD_CREATESAMPLE, &info, &sound) == FMOD::kOk)
        {
            CheckSample(sound);
            sound->release();
        }
    }
    // Whatever the bytes are taken for, as each load type makes it.
    for (FMOD::Mode mode : { FMOD::Mode(FMOD::FMOD_CREATESAMPLE), FMOD::Mode(FMOD::FMOD_CREATECOMPRESSEDSAMPLE),
                             FMOD::Mode(FMOD::FMOD_CREATESTREAM) })
    {
        FMOD::CreateSoundInfo info;
        info.length = static_cast<unsigned int>(size);
        FMOD::Sound* sound = nullptr;
        if (kit.system->createSound(data, FMOD::FMOD_OPENMEMORY | FMOD::FMOD_ACCURATETIME | mode, &info, &sound) !=
            FMOD::kOk)
            continue;
        sound->setMode(FMOD::FMOD_LOOP_OFF);
        Play(kit, sound);
        sound->release();
    }
    return 0;
}
