#pragma once
// The sound kit: our own software mixer behind a C++ interface shaped by the audio components' calls.
//
// Every call answers a result code, 0 for success (ResultText gives the text of any code). Channels are
// value handles holding a slot and a generation: once the channel's sound has ended, the channel was stopped
// or stolen, every call on the handle answers kErrInvalidHandle, also after the slot is reused.
//
// Threads. The interface may be called from any thread (the main and the loading thread); one kit lock
// guards the kit's state. One mixer thread mixes blocks of the DSP buffer length, the output clock
// advancing one block each; after `init` it allocates nothing. The system callback runs on a kit thread of
// its own (the device thread), outside the kit lock.
//
// Mixing laws (gains are exact products; nothing is normalised):
//   gain    = channel volume x the volume of its group and of every group above it (0 when muted)
//   mono    left = gain cos(pi (p + 1) / 4), right = gain sin(pi (p + 1) / 4) for pan p in -1..1
//   stereo  balance: left x (1 - p) when p > 0, right x (1 + p) when p < 0
//   rate    the sound is read at frequency / output rate frames per output sample, linearly interpolated
//           between neighbouring frames (past a non-looping end the neighbour is silence)
// Outputs with more than two channels carry the mix in their first two; a mono output takes
// (left + right) / 2.

#include <cstddef>
#include <cstdint>
#include <thread>

namespace FMOD
{
    using Result = int;

    enum : int
    {
        kOk = 0,
        kErrAlreadyInitialized = 1,
        kErrChannelAlloc = 2,
        kErrNotInitialized = 3,
        kErrOutputInit = 4,
        kErrOutputFormat = 5,
        kErrMemory = 6,
        kErrFileNotFound = 7,
        kErrFileBad = 8,
        kErrBusyThread = 9,
        kErrCouldNotSeek = 20,
        kErrEndOfFile = 22,
        kErrFormat = 25,
        kErrInvalidHandle = 36,
        kErrInvalidParam = 37,
        kErrNotReady = 54,
        kResultTextCount = 96,
    };

    // The text of a result code; codes outside 0..95 read "Unknown error.".
    const char* ResultText(Result code);

    // Mode bits.
    enum : unsigned int
    {
        FMOD_DEFAULT = 0,
        FMOD_LOOP_OFF = 0x1,
        FMOD_LOOP_NORMAL = 0x2,
        FMOD_2D = 0x8,
        FMOD_3D = 0x10,
        FMOD_SOFTWARE = 0x40,
        FMOD_CREATESTREAM = 0x80,
        FMOD_CREATESAMPLE = 0x100,
        FMOD_CREATECOMPRESSEDSAMPLE = 0x200,
        FMOD_OPENUSER = 0x400,
        FMOD_OPENMEMORY = 0x800,
        FMOD_OPENRAW = 0x1000,
        FMOD_ACCURATETIME = 0x4000,
        FMOD_MPEGSEARCH = 0x8000,
        FMOD_UNICODE = 0x1000000,
        FMOD_IGNORETAGS = 0x2000000,
        FMOD_3D_CUSTOMROLLOFF = 0x4000000,
        FMOD_OPENMEMORY_POINT = 0x10000000,
    };
    using Mode = unsigned int;

    // Sample formats and sound types.
    enum SoundFormat : int
    {
        kFormatNone = 0,
        kFormatPcm8 = 1,  // signed
        kFormatPcm16 = 2,
        kFormatPcm24 = 3,
        kFormatPcm32 = 4,
        kFormatPcmFloat = 5,
    };
    enum SoundType : int
    {
        kTypeUnknown = 0,
        kTypeRaw = 16,
    };

    // Units of getLength, getPosition and setPosition.
    enum TimeUnit : unsigned int
    {
        kTimeUnitMs = 1,
        kTimeUnitPcm = 2,
        kTimeUnitPcmBytes = 4,
    };

    // Output types: 2 is no sound, paced by real time; the others are ours.
    enum OutputType : int
    {
        kOutputAuto = 0,  // the WAV sink when a path is set (SetWavOutputPath), else SDL2 audio
        kOutputNoSound = 2,
        kOutputWav = 3,
        kOutputSdl = 4,
        kOutputCapture = 5,  // only through an installed capture device
    };

    // Speaker modes: 2 is stereo, the others ours (their channel counts in brackets).
    enum SpeakerMode : int
    {
        kSpeakerMono = 1,      // (1)
        kSpeakerStereo = 2,    // (2)
        kSpeakerQuad = 3,      // (4)
        kSpeakerSurround = 4,  // (5)
        kSpeaker5Point1 = 5,   // (6)
        kSpeaker7Point1 = 6,   // (8)
        kSpeakerPrologic = 7,  // (2) stereo carrying a matrix-encoded surround mix
    };
    int SpeakerModeChannels(int mode);  // 0 for a mode that is none of these

    enum : unsigned int
    {
        kInitProfile = 0x20,  // accepted; there is no profiler here
    };
    enum : int
    {
        kOutputRate = 44100,
        kMaxInputChannels = 8,
        kDefaultDspBufferLength = 1024,
        kDefaultDspBufferCount = 4,
        kDefaultPriority = 128,
    };

    // Memory types given with every kit allocation.
    enum MemoryType : unsigned int
    {
        kMemoryGeneral = 0x1,
        kMemoryStreamFile = 0x2,
        kMemoryStreamDecode = 0x4,
        kMemorySampleData = 0x8,
        kMemoryOther = 0x10,
    };
    using AllocCallback = void* (*)(unsigned int size, MemoryType type);
    using ReallocCallback = void* (*)(void* ptr, unsigned int size, MemoryType type);
    using FreeCallback = void (*)(void* ptr, MemoryType type);

    // Every allocation of the kit goes through these from now on (by default malloc, realloc and free).
    // Call before System_Create; all three are required.
    Result Memory_Initialize(AllocCallback alloc, ReallocCallback realloc, FreeCallback free);
    Result Debug_SetLevel(int level);
    int Debug_GetLevel();

    class System;
    class Sound;
    class ChannelGroup;
    class DSP;
    struct ChannelSlot;

    Result System_Create(System** system);

    // The system callback's type 0: the output devices changed.
    enum : int
    {
        kCallbackDeviceListChanged = 0,
    };
    using SystemCallback = Result (*)(System* system, int type, void* data1, void* data2);

    // The creation record of createSound. `size` must be sizeof(CreateSoundInfo).
    struct CreateSoundInfo
    {
        int size = sizeof(CreateSoundInfo);
        unsigned int length = 0;      // bytes of raw data (memory), or of the file from fileOffset
        unsigned int fileOffset = 0;
        int channels = 0;
        int defaultFrequency = 0;
        SoundFormat format = kFormatNone;
        unsigned int decodeBufferSize = 0;
        int initialSubsound = 0;
        int subsoundCount = 0;
        int* inclusionList = nullptr;
        int inclusionListCount = 0;
        void* pcmReadCallback = nullptr;
        void* pcmSetPosCallback = nullptr;
        void* nonBlockCallback = nullptr;
        const char* dlsName = nullptr;
        const char* encryptionKey = nullptr;
        int maxPolyphony = 0;
        void* userData = nullptr;
        SoundType suggestedType = kTypeUnknown;
        void* fileOpen = nullptr;
        void* fileClose = nullptr;
        void* fileRead = nullptr;
        void* fileSeek = nullptr;
        unsigned int decoderPolicy = 0;
    };

    // A channel handle. A default handle is invalid.
    class Channel
    {
    public:
        Channel() = default;

        Result stop();
        Result setPaused(bool paused);
        Result getPaused(bool* paused);
        Result setVolume(float volume);
        Result getVolume(float* volume);
        Result setFrequency(float frequency);
        Result getFrequency(float* frequency);
        Result setPan(float pan);  // -1 .. 1
        // Start (type 0) or end (type 1) of the channel as an output clock value in two halves; 0 is none.
        Result setDelay(int type, unsigned int clockHigh, unsigned int clockLow);
        Result getDelay(int type, unsigned int* clockHigh, unsigned int* clockLow);
        Result setMute(bool mute);
        Result setPriority(int priority);  // 0 .. 256, lower is more important
        Result setPosition(unsigned int position, TimeUnit unit);
        Result getPosition(unsigned int* position, TimeUnit unit);
        Result setChannelGroup(ChannelGroup* group);
        Result getChannelGroup(ChannelGroup** group);
        Result isPlaying(bool* playing);
        Result getCurrentSound(Sound** sound);
        Result setMode(Mode mode);  // loop off/normal, 2D/3D
        Result getMode(Mode* mode);
        Result setUserData(void* data);
        Result getUserData(void** data);

        bool operator==(const Channel& other) const { return m_System == other.m_System && m_Handle == other.m_Handle; }

    private:
        friend class System;
        Channel(System* system, uint64_t handle) : m_System(system), m_Handle(handle) {}
        template<class Call> Result With(Call call);
        System* m_System = nullptr;
        uint64_t m_Handle = 0;  // slot + 1 in the low 32 bits, the slot's generation above
    };

    class ChannelGroup
    {
    public:
        Result setVolume(float volume);
        Result getVolume(float* volume);
        Result addGroup(ChannelGroup* group);  // moves `group` (and what it holds) under this one
        Result getParentGroup(ChannelGroup** parent);
        Result getDSPHead(DSP** dsp);
        Result getName(char* name, int length);
        // Releases the group; its channels and child groups move to the master group.
        Result release();

    // Kit internals (SoundKit.cpp, SoundOutputs.cpp); not part of the interface.
    public:
        ChannelGroup() = default;
        System* m_System = nullptr;
        ChannelGroup* m_Parent = nullptr;
        ChannelGroup* m_Next = nullptr;  // every group of the system
        DSP* m_Head = nullptr;
        float m_Volume = 1.0f;
        char m_Name[64] = {};
    };

    // A unit of the mixing graph; every group has one at its head.
    class DSP
    {
    public:
        Result getUserData(void** data);
        Result setUserData(void* data);

    // Kit internals (SoundKit.cpp, SoundOutputs.cpp); not part of the interface.
    public:
        DSP() = default;
        System* m_System = nullptr;
        ChannelGroup* m_Group = nullptr;
        void* m_UserData = nullptr;
    };

    class Sound
    {
    public:
        // Up to two regions of the data's bytes: one from offset, and when the range runs past the end a
        // second from the start (never overlapping the first).
        Result lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* length1,
                    unsigned int* length2);
        Result unlock(void* ptr1, void* ptr2, unsigned int length1, unsigned int length2);
        Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
        Result getLength(unsigned int* length, TimeUnit unit);
        Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
        Result setMode(Mode mode);
        Result getMode(Mode* mode);
        Result getUserData(void** data);
        Result setUserData(void* data);
        // Stops the sound's channels, then frees it.
        Result release();

    // Kit internals (SoundKit.cpp, SoundOutputs.cpp); not part of the interface.
    public:
        Sound() = default;
        System* m_System = nullptr;
        Sound* m_Next = nullptr;
        unsigned char* m_Data = nullptr;
        unsigned int m_Bytes = 0;
        unsigned int m_Frames = 0;
        int m_Channels = 0;
        int m_BytesPerSample = 0;
        SoundFormat m_Format = kFormatNone;
        SoundType m_Type = kTypeUnknown;
        float m_Frequency = 0;
        int m_Priority = kDefaultPriority;
        Mode m_Mode = 0;
        void* m_UserData = nullptr;
        bool m_Locked = false;
        bool m_OwnsData = true;
    };

    struct Output;

    class System
    {
    public:
        Result release();
        Result setOutput(int type);
        Result getOutput(int* type);
        Result getNumDrivers(int* count);
        Result getDriver(int index, char* name, int nameLength);
        Result getDriverCaps(int index, unsigned int* caps, int* outputRate, int* speakerMode);
        Result setDriver(int index);
        Result getSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels);
        Result setDSPBufferSize(unsigned int length, int count);  // length 64..8192, a multiple of 16
        Result getDSPBufferSize(unsigned int* length, int* count);
        Result setSpeakerMode(int mode);
        Result getSpeakerMode(int* mode);
        Result setCallback(SystemCallback callback);
        Result init(int maxChannels, unsigned int flags, void* driverData);
        Result close();
        Result update();
        // Raw PCM here: FMOD_OPENRAW with the record's format, channels and frequency, from memory
        // (FMOD_OPENMEMORY copies the record's length in bytes, FMOD_OPENMEMORY_POINT plays the caller's
        // memory, which must outlive the sound) or a path (UTF-16 with FMOD_UNICODE, else UTF-8).
        Result createSound(const void* nameOrData, Mode mode, CreateSoundInfo* info, Sound** sound);
        Result createChannelGroup(const char* name, ChannelGroup** group);
        Result getMasterChannelGroup(ChannelGroup** group);
        // On a free channel, else stealing the busy channel with the largest priority number not below the
        // new one's, the earliest started among equals; without one answers kErrChannelAlloc.
        Result playSound(Sound* sound, bool paused, Channel* channel);
        Result getDSPClock(unsigned int* high, unsigned int* low);

    // Kit internals (SoundKit.cpp, SoundOutputs.cpp); not part of the interface.
    public:
        System() = default;
        ~System() = default;
        struct State;
        State* m_State = nullptr;
    };

    // Capture for tests: installed, every system created afterwards outputs into it, reporting its drivers
    // and speaker modes, and the mixer mixes only when asked.
    class CaptureDevice
    {
    public:
        struct Driver
        {
            const char* name;
            int speakerMode;
        };
        CaptureDevice(const Driver* drivers, int count);
        ~CaptureDevice();

        // Has the mixer thread mix exactly `blocks` blocks, keeping their floats; returns when they are mixed.
        // Answers kErrNotInitialized when no system mixes into this device.
        Result Advance(int blocks);
        // Interleaved samples kept since the last Clear; Channels() per frame.
        const float* Samples() const { return m_Samples; }
        size_t Frames() const;
        int Channels() const { return m_Channels; }
        void Clear();
        std::thread::id MixerThread() const { return m_MixerThread; }

    // Kit internals (SoundKit.cpp, SoundOutputs.cpp); not part of the interface.
    public:
        const Driver* m_Drivers;
        int m_DriverCount;
        float* m_Samples = nullptr;
        size_t m_Count = 0;     // floats kept
        size_t m_Capacity = 0;  // floats
        int m_Channels = 0;
        std::thread::id m_MixerThread;
        Output* m_Output = nullptr;
    };
    void InstallCaptureDevice(CaptureDevice* device);  // null removes it

    // The file the WAV output writes (32-bit float); null or empty clears it.
    void SetWavOutputPath(const char* path);
}
