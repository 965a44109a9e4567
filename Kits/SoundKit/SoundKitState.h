#pragma once
// The kit's inner state, shared by the system, the mixer and the outputs.

#include <atomic>
#include <cmath>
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
        DSP* dsp = nullptr;  // played by playDSP instead of a sound
        struct Stream* stream = nullptr;  // a compressed sample's decoder of this channel
        bool inFlight = false;  // its rolloff or DSP callback is running

        // 3D inputs
        Vector location;
        Vector velocity;
        float minDistance = 1.0f;
        float maxDistance = 10000.0f;
        float coneInside = 360.0f;
        float coneOutside = 360.0f;
        float coneOutsideVolume = 1.0f;
        Vector coneOrientation;
        float spread = 0.0f;
        float panLevel = 1.0f;
        float dopplerLevel = 1.0f;
        ReverbChannelProperties reverb;
        // 3D results of the block `spatialBlock`
        uint64_t spatialBlock = 0;
        float spatialGain = 1.0f;
        float spatialPan = 0.0f;
        float doppler = 1.0f;
    };

    // A sample as the mix takes it: not-a-number and the infinities are silence.
    inline float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
    inline double Finite(double v) { return std::isfinite(v) ? v : 0.0; }
    // Float samples of a block of PCM (of `format`) that are not finite become 0; other formats hold none.
    void ZeroNonFinite(unsigned char* data, size_t bytes, SoundFormat format);

    // Millibels to a gain; -10000 and below is silence.
    inline float MillibelGain(float mB) { return mB <= -10000.0f ? 0.0f : std::pow(10.0f, mB / 2000.0f); }

    // The reverb processor of the SFX reverb DSP and of the system's reverb (the laws in SoundKit.h).
    struct ReverbUnit
    {
        enum : unsigned int
        {
            kLines = 4,
            kLineCapacity = 4096,
            kPreCapacity = 32768,
            kDiffuserCapacity = 1024,
        };
        float* memory = nullptr;  // every line below, one block
        float* pre = nullptr;
        float* lines[kLines] = {};
        float* diffusers[2] = {};
        unsigned int prePos = 0;
        unsigned int linePos[kLines] = {};
        unsigned int lineLength[kLines] = {};
        unsigned int diffuserPos[2] = {};
        unsigned int diffuserLength[2] = {};
        float lineState[kLines] = {};  // damping filters
        float roomHFState = 0;
        float roomLFState = 0;

        // coefficients
        float roomGain = 0;
        float roomHFCoefficient = 0;
        float roomLFCoefficient = 0;
        float roomLFGain = 1;
        float reflectionsGain = 0;
        unsigned int reflectionsDelay = 0;
        unsigned int lateDelay = 0;
        float reverbGain = 0;
        float diffusion = 0;
        float loopGain[kLines] = {};
        float damping[kLines] = {};

        bool Allocate();
        void Free();
        void Clear();
        void Configure(const ReverbProperties& properties);
        // Adds the wet signal of `in` (stereo interleaved) into `out` (stereo interleaved), scaled by `scale`.
        void Process(const float* in, float* out, unsigned int frames, float scale);
    };

    // A built-in DSP's state.
    struct Effect
    {
        int type = 0;
        float parameters[kMaxDspParameters] = {};
        // biquad
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
        // echo and chorus: a stereo ring of frames
        float* line = nullptr;
        unsigned int lineFrames = 0;
        unsigned int linePos = 0;
        uint64_t frames = 0;
        // SFX reverb
        ReverbUnit reverb;
        float* wet = nullptr;  // dspLength x 2 scratch, allocated with the effect

        static int ParameterCount(int type);
        static void ParameterRange(int type, int index, float* low, float* high);
        // Creates a built-in DSP's state with its default parameters; null for an unknown type or no memory.
        static Effect* Create(int type);
        static void Destroy(Effect* effect);
        void Configure();
        // Processes stereo interleaved frames in place. Frames per call are at most kMaxBlock.
        void Process(float* buffer, unsigned int frames);
    };
    enum : unsigned int
    {
        kMaxBlock = 8192,
    };

    // The listener-relative gain, pan and read-rate factor of a 3D channel (no callback asked).
    struct Listener
    {
        Vector position;
        Vector velocity;
        Vector forward{ 0, 0, 1 };
        Vector up{ 0, 1, 0 };
    };
    struct Spatial
    {
        float distance = 0;
        float pan = 0;  // the final pan, 2D and 3D blended
        float cone = 1;
        float doppler = 1;
    };
    Spatial ComputeSpatial(const ChannelSlot& slot, const Listener& listener, float dopplerScale, float distanceFactor);
    float DefaultRolloff(const ChannelSlot& slot, float distance, float rolloffScale);

    // One output: no sound and WAV paced by real time (the output clock's, when one is set), SDL2 through a
    // ring the device pulls from, capture when a test asks.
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
        // The output clock taken at the start, and its reading then (SetOutputClock).
        double (*clock)() = nullptr;
        double clockStart = 0;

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
        DSP* dsps = nullptr;
        Reverb* reverbs = nullptr;
        uint64_t clock = 0;
        uint64_t blockIndex = 0;
        float* mix = nullptr;  // dspLength x 2 accumulators: the master group's buffer
        float* scratch = nullptr;   // dspLength x 2: a DSP callback's input
        float* dspOut = nullptr;    // dspLength x 2: a played DSP's signal
        float* channelMix = nullptr;  // dspLength x 2: a channel that sends into the reverb
        float* reverbIn = nullptr;  // dspLength x 2
        ReverbUnit reverbUnit;
        ReverbProperties reverbApplied{};
        bool reverbConfigured = false;
        float reverbScale = 0;
        System* self = nullptr;
        std::condition_variable callbackDone;  // an in-flight callback ended

        Listener listener;
        float dopplerScale = 1.0f;
        float distanceFactor = 1.0f;
        float rolloffScale = 1.0f;
        RolloffCallback rolloff = nullptr;
        float* block = nullptr;  // dspLength x output channels
        int outputChannels = 2;
        Output* output = nullptr;
        std::thread mixer;
        std::thread::id mixerId;

        bool sdlAudio = false;
        bool sdlWatch = false;
        std::thread device;
        std::thread::id deviceId;

        // The stream thread: opens, refills and seeks every stream; started with the first stream.
        unsigned int streamBufferSize = 16384;
        struct Stream* streams = nullptr;
        std::thread streamer;
        std::thread::id streamerId;
        std::condition_variable streamWake;
        bool streamerStopping = false;
        uint64_t streamPasses = 0;  // the stream thread's passes over every stream, done
        uint64_t streamPassStarts = 0;
        std::mutex deviceWait;
        std::condition_variable deviceWake;
        int deviceEvents = 0;
        bool deviceStopping = false;
    };

    // A sound's PCM as the mixer reads it, in kit sample memory.
    struct DecodedPcm
    {
        unsigned char* data = nullptr;
        unsigned int bytes = 0;
        unsigned int frames = 0;
        int channels = 0;
        int rate = 0;
        SoundFormat format = kFormatNone;
        SoundType type = kTypeUnknown;
    };
    // Where a WAV or AIFF file keeps its samples, and how.
    struct PcmLayout
    {
        size_t offset = 0;  // of the first sample in the file
        size_t bytes = 0;   // of samples, at most what the file's `total` bytes hold
        int channels = 0;
        int rate = 0;
        SoundFormat format = kFormatNone;
        bool bigEndian = false;
        bool unsigned8 = false;
        SoundType type = kTypeUnknown;
    };
    // Reads the chunks of a WAV or AIFF file's first `size` bytes (of `total`); kErrFormat when they are not
    // a file of that type.
    Result ParsePcm(const unsigned char* bytes, size_t size, size_t total, SoundType type, PcmLayout* out);

    // A tracker module's length as played once, in seconds, at most kMaxTrackerSeconds (a module that never
    // ends plays that long); -1 when the bytes are not a module.
    constexpr double kMaxTrackerSeconds = 600.0;
    double TrackerSeconds(const unsigned char* bytes, size_t size);
    bool IsTrackerType(SoundType type);
    // The most a module decoded whole may take (16-bit stereo); a longer one is kept encoded and decoded
    // in blocks as it plays, as a compressed sample is.
    constexpr size_t kMaxTrackerSampleBytes = size_t(16) << 20;

    // The type the content's first bytes show, kTypeUnknown when none.
    SoundType ProbeSoundType(const unsigned char* bytes, size_t size);
    // Decodes encoded bytes of `type` (kTypeUnknown probes) into PCM: WAV and AIFF keep their stored format,
    // MPEG, Vorbis and tracker modules decode to 16-bit. kErrFormat when the content is not of the type or
    // holds no sound; a file cut inside its data ends cleanly where the data ends.
    Result DecodeSound(const unsigned char* bytes, size_t size, SoundType type, Mode mode, DecodedPcm* out);
    int BytesPerSampleOf(SoundFormat format);

    // The stream thread's side of a stream sound (SoundStreams.cpp).
    // Creates a stream for the sound from its source (memory, a path or user files): the stream thread opens
    // it and fills its ring while this waits (without the kit lock). Fills the sound's format and length.
    Result OpenStream(System* system, Sound* sound, const void* nameOrData, Mode mode, const CreateSoundInfo* info,
                      std::unique_lock<std::mutex>& hold);
    // Has the stream thread fill a user sample's zeroed data once through its PCM read callback, in chunks of
    // the record's decode buffer size (frames); waits without the kit lock.
    Result FillUserSample(System* system, Sound* sound, const CreateSoundInfo& info);
    // Stops the stream thread's use of the stream and frees it. Called with the kit lock held by `hold`.
    void CloseStream(System::State& state, Sound* sound, std::unique_lock<std::mutex>& hold);
    void StopStreamThread(System::State& state);
    // Capture mixes only when asked, so a test's blocks never outrun the stream thread: waits (with the kit
    // lock held by `hold`) for a whole pass of the stream thread when a stream is playing.
    void WaitForStreamPass(System::State& state, std::unique_lock<std::mutex>& hold);
    // Mixer side, with the kit lock held: mixes a stream channel's frames; answers whether it ended.
    bool MixStream(System::State& state, ChannelSlot& slot, float left, float right, double rateFactor, float* target);
    // Channel side, with the kit lock held: the stream a channel reads (its own decoder of a compressed
    // sample, else the sound's stream; null for neither).
    struct Stream* StreamOf(const ChannelSlot& slot);
    void RestartStream(System::State& state, Stream& stream);
    void SeekStream(System::State& state, Stream& stream, uint64_t frame);
    // The loop setting of the channel reading the stream: on after the end was decoded, the stream goes on
    // from its start; off while further loops are decoded, the channel ends at the next loop's start.
    void SetStreamLoop(System::State& state, Stream& stream, bool loop);
    uint64_t StreamPosition(const Stream& stream, double position);
    // A compressed sample: its format and length by a decoder opened over its bytes (calling thread).
    Result ProbeCompressed(Sound* sound);
    // A channel's own decoder of a compressed sample, opened on the calling thread; null when it cannot be.
    Stream* OpenChannelDecoder(System::State& state, Sound* sound);
    // Hands a channel's decoder to the stream thread (kit lock held), or gives one that was not used back.
    void StartChannelDecoder(System::State& state, Stream* stream);
    void DiscardChannelDecoder(Stream* stream);
    // An ended channel's decoder, freed by the stream thread. Kit lock held.
    void OrphanChannelDecoder(Stream* stream);
    // Waits until the stream thread has freed every channel decoder of the sound. Kit lock held.
    bool WaitForChannelDecoders(System::State& state, const Sound* sound, std::unique_lock<std::mutex>& hold);
    void FreeOrphanedDecoders(System::State& state);

    // A path given to createSound (UTF-16 with FMOD_UNICODE, else UTF-8) as UTF-8; kErrInvalidParam when it
    // does not fit.
    Result PathOf(const void* name, Mode mode, char* path, size_t capacity);
    // A sample of a sound's data as a float.
    float SampleAt(const Sound& sound, unsigned int frame, int channel);
    float SampleOf(const unsigned char* data, SoundFormat format, int channels, unsigned int frame, int channel);

    // Whether the calling thread is one of the system's kit threads (mixer, device, stream).
    bool OnKitThread(const System::State& state);

    // Waits with the kit lock (held by `hold`) until `idle` holds: an in-flight callback ended. False when
    // the caller is a kit thread and would have to wait (it answers kErrBusyThread).
    template<class Idle> bool WaitForCallbacks(System::State& state, std::unique_lock<std::mutex>& hold, Idle idle)
    {
        if (idle())
            return true;
        if (OnKitThread(state))
            return false;
        state.callbackDone.wait(hold, idle);
        return true;
    }

    // The channel slot a handle names, or null when it is stale. Called with the kit lock held.
    ChannelSlot* FindSlot(System::State& state, uint64_t handle);
    // Ends a channel (its handle answers kErrInvalidHandle from now on). Called with the kit lock held.
    void FreeSlot(ChannelSlot& slot);
    // Takes a DSP out of its group's chain and ends a channel playing it. Called with the kit lock held,
    // the DSP not in flight.
    void DetachDsp(System::State& state, DSP& dsp);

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

    template<class Call> Result Channel::With(Call call)
    {
        if (m_System == nullptr)
            return kErrInvalidHandle;
        System::State& state = *m_System->m_State;
        std::lock_guard<std::mutex> hold(state.lock);
        ChannelSlot* slot = FindSlot(state, m_Handle);
        if (slot == nullptr)
            return kErrInvalidHandle;
        return call(*slot, state);
    }
}
