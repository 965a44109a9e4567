#pragma once
// The kit's inner state, shared by the system, the mixer and the outputs.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Kits/SoundKit/SoundKit.h"

namespace FMOD
{
    void* KitAlloc(size_t size, MemoryType type);
    void KitFree(void* ptr, MemoryType type);

    template<class T> T* KitNew(MemoryType type = kMemoryGeneral)
    {
        void* raw = KitAlloc(sizeof(T), type);
        return raw ? new (raw) T() : nullptr;
    }
    template<class T> void KitDelete(T* object, MemoryType type = kMemoryGeneral)
    {
        if (object == nullptr)
            return;
        object->~T();
        KitFree(object, type);
    }

    struct ChannelSlot
    {
        uint32_t generation = 0;
        bool inUse = false;
        Sound* sound = nullptr;
        ChannelGroup* group = nullptr;
        double position = 0;  // frames of the sound
        float frequency = 0;
        float volume = 1;
        float pan = 0;
        bool paused = false;
        bool mute = false;
        int priority = kDefaultPriority;
        Mode mode = 0;
        uint64_t delayStart = 0;
        uint64_t delayEnd = 0;
        uint64_t order = 0;
        void* userData = nullptr;
    };

    // One output: no sound and WAV paced by real time, SDL2 through a ring the device pulls from, capture
    // when a test asks.
    struct Output
    {
        int type = kOutputNoSound;
        System* system = nullptr;
        int channels = 2;
        unsigned int length = 0;  // frames per block
        int count = 0;            // blocks of the ring

        std::mutex wait;
        std::condition_variable wake;
        bool stopping = false;
        uint64_t blocksDelivered = 0;
        std::chrono::steady_clock::time_point start;

        FILE* wav = nullptr;
        char* wavBuffer = nullptr;
        uint64_t wavFrames = 0;

        uint32_t sdlDevice = 0;
        float* ring = nullptr;
        size_t ringFrames = 0;
        std::atomic<uint64_t> ringRead{ 0 };
        std::atomic<uint64_t> ringWrite{ 0 };

        CaptureDevice* capture = nullptr;
        int pending = 0;

        // Opens the output for the system's format; kErrOutputInit when it cannot.
        Result Open(System::State& state, int driver);
        // Blocks until the next block may be mixed; false once stopping.
        bool WaitForBlock();
        // Hands over one mixed block of length x channels floats.
        void Deliver(const float* block);
        void Stop();
        void Close();
        // Reopens the SDL2 device on another driver (a device change).
        Result Reopen(int driver);
    };

    struct System::State
    {
        std::mutex lock;
        int outputType = kOutputAuto;
        int driver = 0;
        unsigned int dspLength = kDefaultDspBufferLength;
        int dspCount = kDefaultDspBufferCount;
        int speakerMode = kSpeakerStereo;
        SystemCallback callback = nullptr;
        bool initialized = false;
        int maxChannels = 0;
        ChannelSlot* channels = nullptr;
        uint32_t generationBase = 1;
        uint64_t playOrder = 0;
        Sound* sounds = nullptr;
        ChannelGroup* groups = nullptr;
        ChannelGroup* master = nullptr;
        uint64_t clock = 0;
        float* mix = nullptr;  // dspLength x 2 accumulators
        float* block = nullptr;  // dspLength x output channels
        int outputChannels = 2;
        Output* output = nullptr;
        std::thread mixer;
        std::thread::id mixerId;

        bool sdlAudio = false;
        bool sdlWatch = false;
        std::thread device;
        std::thread::id deviceId;
        std::mutex deviceWait;
        std::condition_variable deviceWake;
        int deviceEvents = 0;
        bool deviceStopping = false;
    };

    // The output the system mixes into, by its type and the installed capture device.
    int EffectiveOutput(const System::State& state);
    CaptureDevice* InstalledCapture();
    const char* WavOutputPath();

    // SDL2 audio for the system: started once, with an event watch for device changes.
    bool EnsureSdlAudio(System* system, System::State& state);
    void ShutdownSdlAudio(System::State& state);
    int SdlDriverCount();
    bool SdlDriverName(int index, char* name, int length);
    int SdlDriverSpeakerMode(int index);
}
