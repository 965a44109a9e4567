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
//
// The graph. The mix is stereo inside. A channel mixes into its group; a group's signal runs through the
// DSPs added to it in the order they were added, is scaled by the group's volume and goes into its parent;
// the master group's goes to the output. Every channel also sends into one reverb (see Reverb), whose output
// joins the master group's signal before the master's DSPs.
//
// 3D (channels with FMOD_3D; the listener's space is left-handed: right = up x forward):
//   d        source position - listener position; distance = |d|
//   rolloff  with FMOD_3D_CUSTOMROLLOFF and a rolloff callback, the callback's answer (asked on the mixer
//            thread once per channel and block; a negative or non-finite answer counts as 0) is the whole
//            distance gain; otherwise min / (min + rolloffScale (clamp(distance, min, max) - min))
//   pan3D    (d . right) / sqrt((d . right)^2 + (d . forward)^2), 0 when both are 0
//   spread   pan3D x (1 - spread / 180) for a spread angle of 0..360 degrees (180 centres, 360 mirrors)
//   pan      (1 - panLevel) x the channel's 2D pan + panLevel x the spread pan3D, then the 2D laws above
//   cone     with a non-zero orientation o: a = the angle in degrees between o and the direction from the
//            source to the listener; gain 1 for a <= inside / 2, outsideVolume for a >= outside / 2,
//            linear between
//   doppler  c = kSpeedOfSound x distanceFactor, n = d / distance, k = dopplerScale x dopplerLevel;
//            the read rate is multiplied by (c + k (vListener . n)) / (c + k (vSource . n)), clamped to
//            0.1 .. 10 (1 when distance is 0)
//   gain     channel volume x rolloff x cone (then the groups as above)
//
// Built-in DSPs (x input, y output, per stereo channel, fs = kOutputRate):
//   low-pass   w = 2 pi fc / fs, a = sin w / (2 Q): b0 = b2 = (1 - cos w) / 2, b1 = 1 - cos w,
//              a0 = 1 + a, a1 = -2 cos w, a2 = 1 - a;
//              y[n] = (b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]) / a0
//   high-pass  the same with b0 = b2 = (1 + cos w) / 2, b1 = -(1 + cos w)
//   echo       D = round(delay ms x fs / 1000); e[n] = x[n] + decay e[n-D]; y[n] = dry x[n] + wet e[n-D]
//   distortion k = 2 L / (1 - L) for level L (at most 0.999): y = (1 + k) x / (1 + k |x|)
//   chorus     D0 = delay ms x fs / 1000; tap i (0..2) reads x at the fractional delay
//              D0 (1 + depth sin(2 pi rate n / fs + 2 pi i / 3)), linearly interpolated, n counting the
//              DSP's processed frames; y = dry x + sum wet_i tap_i
//   SFX reverb the reverb below on the input, plus dry x
// A bypassed or inactive DSP passes its input unchanged and stays where it is connected.
//
// Reverb: levels are in millibels (gain 10^(mB / 2000); -10000 and below is silence). The input (the mean of
// left and right) is scaled by room, shaped by room HF (a one-pole low-pass with that gain at the HF
// reference) and room LF (that gain below the LF reference); early reflections are taps after the
// reflections delay at the reflections level; the late tail is a four-line feedback delay network after
// reflections delay + reverb delay, fed through two all-pass diffusers (coefficient 0.6 x diffusion / 100),
// line lengths scaled by 0.5 + 0.5 x density / 100, each line's loop gain 10^(-3 L / (decay time x fs)) so that
// the tail falls 60 dB in the decay time, damped above the HF reference to decay time x HF ratio (for a
// ratio below 1), at the reverb level.
// The system's reverb: every active Reverb weighs w = 1 within its min distance of the listener, 0 beyond its
// max, linear between; the reverb runs on the weighted mean of their properties, its input scaled by
// min(1, sum of w). A channel sends into it at its reverb properties' room level (-10000 takes it out).
//
// Kit threads: the mixer runs the rolloff and DSP read callbacks, and no other thread runs a DSP read callback;
// the stream thread runs every PCM callback (a user sample is filled there once while createSound waits, a
// user stream is read and positioned there) and every user-file callback of a stream, so no PCM callback ever
// runs on two threads; the device thread runs the system callback. A sample's user-file callbacks run on the
// thread calling createSound.
// Callbacks (the system callback, the rolloff callback and DSP read callbacks) run outside the kit lock.
// Channel::stop, Sound::release, DSP::release, DSP::setBypass, DSP::setActive and ChannelGroup::release wait
// for an in-flight callback of that channel or DSP (of the group's DSPs), so once they return no such
// callback runs again; made from a kit thread where they would have to wait, they answer kErrBusyThread.

#include <atomic>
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
    // Sound types: 0 in a creation record probes the content.
    enum SoundType : int
    {
        kTypeUnknown = 0,
        kTypeAiff = 2,
        kTypeIt = 10,
        kTypeMod = 12,
        kTypeMpeg = 13,
        kTypeOggVorbis = 14,
        kTypeRaw = 16,
        kTypeS3m = 17,
        kTypeUser = 19,
        kTypeWav = 20,
        kTypeXm = 21,
        kTypeXma = 22,       // not decoded here
        kTypeHardware = 24,  // the platform's hardware decoder: there is none here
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
    class Reverb;
    class Channel;
    struct ChannelSlot;
    struct Effect;

    struct Vector
    {
        float x = 0;
        float y = 0;
        float z = 0;
    };

    enum : int
    {
        kSpeedOfSound = 340,  // units per second at distance factor 1
    };

    // The distance gain of a 3D channel with FMOD_3D_CUSTOMROLLOFF (mixer thread).
    using RolloffCallback = float (*)(Channel* channel, float distance);

    // DSP types of createDSPByType.
    enum DSPType : int
    {
        kDspLowPass = 3,
        kDspHighPass = 5,
        kDspEcho = 6,
        kDspDistortion = 8,
        kDspChorus = 12,
        kDspSfxReverb = 17,
    };
    // Parameter indices of the built-in DSPs.
    enum : int
    {
        kLowPassCutoff = 0,
        kLowPassResonance = 1,
        kHighPassCutoff = 0,
        kHighPassResonance = 1,
        kEchoDelay = 0,
        kEchoDecayRatio = 1,
        kEchoMaxChannels = 2,
        kEchoDryMix = 3,
        kEchoWetMix = 4,
        kDistortionLevel = 0,
        kChorusDryMix = 0,
        kChorusWetMix1 = 1,
        kChorusWetMix2 = 2,
        kChorusWetMix3 = 3,
        kChorusDelay = 4,
        kChorusRate = 5,
        kChorusDepth = 6,
        kReverbDryLevel = 0,
        kReverbRoom = 1,
        kReverbRoomHF = 2,
        kReverbDecayTime = 3,
        kReverbDecayHFRatio = 4,
        kReverbReflectionsLevel = 5,
        kReverbReflectionsDelay = 6,
        kReverbReverbLevel = 7,
        kReverbReverbDelay = 8,
        kReverbDiffusion = 9,
        kReverbDensity = 10,
        kReverbHFReference = 11,
        kReverbRoomLF = 12,
        kReverbLFReference = 13,
        kMaxDspParameters = 14,
    };

    struct DSPState
    {
        DSP* instance = nullptr;
        void* pluginData = nullptr;
    };
    // A custom DSP's read callback (mixer thread only): `out` holds a copy of `in` when it is called, so a
    // callback that writes nothing passes the signal. Samples are interleaved, length frames.
    using DSPReadCallback = Result (*)(DSPState* state, float* in, float* out, unsigned int length, int inChannels,
                                       int outChannels);
    // The description of createDSP; only the read callback and the user data are used.
    struct DSPDescription
    {
        char name[32] = {};
        unsigned int version = 0;
        int channels = 0;
        void* create = nullptr;
        void* release = nullptr;
        void* reset = nullptr;
        DSPReadCallback read = nullptr;
        void* setPosition = nullptr;
        int numParameters = 0;
        void* parameterDescriptions = nullptr;
        void* setParameter = nullptr;
        void* getParameter = nullptr;
        void* config = nullptr;
        int configWidth = 0;
        int configHeight = 0;
        void* userData = nullptr;
    };

    // The reverb property record, in the kit's field order.
    struct ReverbProperties
    {
        int instance;
        int environment;
        float environmentDiffusion;
        int room;
        int roomHF;
        int roomLF;
        float decayTime;
        float decayHFRatio;
        float decayLFRatio;
        int reflections;
        float reflectionsDelay;
        int reverb;
        float reverbDelay;
        float modulationTime;
        float modulationDepth;
        float hfReference;
        float lfReference;
        float diffusion;
        float density;
        unsigned int flags;
    };
    // The presets 0 (off) .. 26 (psychotic); ReverbPreset answers null outside them.
    enum : int
    {
        kReverbPresetCount = 27,
    };
    const ReverbProperties* ReverbPreset(int index);
    const char* ReverbPresetName(int index);

    // A channel's send: `direct` scales its dry signal, `room` its send into the reverb (millibels,
    // -10000..1000; -10000 takes the channel out of the reverb).
    struct ReverbChannelProperties
    {
        int direct = 0;
        int room = 0;
        unsigned int flags = 0;
        DSP* connectionPoint = nullptr;
    };

    Result System_Create(System** system);

    // The system callback's type 0: the output devices changed.
    enum : int
    {
        kCallbackDeviceListChanged = 0,
    };
    using SystemCallback = Result (*)(System* system, int type, void* data1, void* data2);

    // A user sound's PCM: fill `length` bytes of the sound's format (read), or go to a position.
    using PcmReadCallback = Result (*)(Sound* sound, void* data, unsigned int length);
    using PcmSetPositionCallback = Result (*)(Sound* sound, int subsound, unsigned int position, TimeUnit unit);
    // User files: a name (the path, or the record's data pointer), then reads and seeks of its bytes.
    using FileOpenCallback = Result (*)(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
    using FileCloseCallback = Result (*)(void* handle, void* userData);
    using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData);
    using FileSeekCallback = Result (*)(void* handle, unsigned int position, void* userData);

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
        PcmReadCallback pcmReadCallback = nullptr;
        PcmSetPositionCallback pcmSetPosCallback = nullptr;
        void* nonBlockCallback = nullptr;
        const char* dlsName = nullptr;
        const char* encryptionKey = nullptr;
        int maxPolyphony = 0;
        void* userData = nullptr;
        SoundType suggestedType = kTypeUnknown;
        FileOpenCallback fileOpen = nullptr;
        FileCloseCallback fileClose = nullptr;
        FileReadCallback fileRead = nullptr;
        FileSeekCallback fileSeek = nullptr;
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
        Result setReverbProperties(const ReverbChannelProperties* properties);
        Result getReverbProperties(ReverbChannelProperties* properties);
        // 3D (the laws in the header comment); they are kept on 2D channels too and act once 3D.
        Result set3DAttributes(const Vector* position, const Vector* velocity);
        Result get3DAttributes(Vector* position, Vector* velocity);
        Result set3DMinMaxDistance(float minDistance, float maxDistance);  // 0 <= min <= max
        Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
        Result set3DConeOrientation(const Vector* orientation);
        Result set3DSpread(float angle);         // 0 .. 360
        Result set3DPanLevel(float level);       // 0 .. 1
        Result set3DDopplerLevel(float level);   // 0 .. 5
        // The DSP the channel plays (playDSP), else null.
        Result getCurrentDSP(DSP** dsp);

        bool operator==(const Channel& other) const { return m_System == other.m_System && m_Handle == other.m_Handle; }

    private:
        friend class System;
        friend struct Mixer;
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
        // Puts `dsp` at the group's output end (moving it from wherever it was connected).
        Result addDSP(DSP* dsp);
        // Releases the group; its channels and child groups move to the master group, its DSPs are
        // disconnected (they stay the caller's).
        Result release();

    // Kit internals (SoundKit.cpp, SoundOutputs.cpp); not part of the interface.
    public:
        ChannelGroup() = default;
        System* m_System = nullptr;
        ChannelGroup* m_Parent = nullptr;
        ChannelGroup* m_Next = nullptr;  // every group of the system
        DSP* m_Head = nullptr;
        DSP* m_Chain = nullptr;  // the DSPs added, first processed first
        float m_Volume = 1.0f;
        char m_Name[64] = {};
        float* m_Buffer = nullptr;  // dspLength x 2 while initialised
        bool m_Buffered = false;    // mixed into its own buffer this block
        uint64_t m_Done = 0;        // the block it was processed in
        int m_InFlight = 0;         // callbacks of its DSPs running
    };

    // A unit of the mixing graph; every group has one at its head (it passes the signal and cannot be moved
    // or released).
    class DSP
    {
    public:
        Result getUserData(void** data);
        Result setUserData(void* data);
        Result getType(int* type);  // a DSPType, 0 for a custom DSP or a head
        // Detaches it from its group or the channel playing it (that channel ends).
        Result remove();
        Result setActive(bool active);
        Result getActive(bool* active);
        Result setBypass(bool bypass);
        Result getBypass(bool* bypass);
        // Clamped to the parameter's range; an index the type does not have answers kErrInvalidParam.
        Result setParameter(int index, float value);
        Result getParameter(int index, float* value);
        // Disconnects and frees it.
        Result release();

    // Kit internals (SoundKit.cpp, SoundOutputs.cpp); not part of the interface.
    public:
        DSP() = default;
        System* m_System = nullptr;
        DSP* m_Next = nullptr;          // every created DSP of the system
        ChannelGroup* m_Group = nullptr;  // the group it heads or is connected to
        DSP* m_ChainNext = nullptr;
        bool m_IsHead = false;
        bool m_Active = true;
        bool m_Bypass = false;
        bool m_InFlight = false;
        int m_Type = 0;
        DSPReadCallback m_Read = nullptr;
        DSPState m_State;
        Effect* m_Effect = nullptr;
        void* m_UserData = nullptr;
    };

    // A 3D reverb (see the header comment); created active, with the off preset, min 1 and max 10.
    class Reverb
    {
    public:
        Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
        Result get3DAttributes(Vector* position, float* minDistance, float* maxDistance);
        // Fields are clamped to their ranges.
        Result setProperties(const ReverbProperties* properties);
        Result getProperties(ReverbProperties* properties);
        Result setActive(bool active);
        Result getActive(bool* active);
        Result release();

    // Kit internals (SoundKit.cpp, SoundOutputs.cpp); not part of the interface.
    public:
        Reverb() = default;
        System* m_System = nullptr;
        Reverb* m_Next = nullptr;
        Vector m_Position;
        float m_Min = 1.0f;
        float m_Max = 10.0f;
        ReverbProperties m_Properties{};
        bool m_Active = true;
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
        unsigned int m_EncodedBytes = 0;  // of the file or memory it was made from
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
        struct Stream* m_Stream = nullptr;  // a stream's decoder and ring (m_Data is the ring)
        unsigned char* m_Encoded = nullptr;  // a compressed sample's bytes; each channel decodes them
        unsigned char* m_Locked16 = nullptr;  // a compressed sample's range decoded for lock
        unsigned int m_StreamFrames = 0;    // a stream's length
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
        // From memory (the record's length in bytes: FMOD_OPENMEMORY copies or decodes it, FMOD_OPENMEMORY_POINT
        // plays raw PCM in place, so the memory must outlive the sound) or a path (UTF-16 with FMOD_UNICODE,
        // else UTF-8; from the record's file offset, its length taken as the file's size). FMOD_OPENRAW takes
        // the record's format, channels and frequency; FMOD_OPENUSER makes a sound of the record's format and
        // byte length, zeroed and filled once by its PCM read callback. Otherwise the content is of the
        // record's suggested type or the type its bytes show: WAV and AIFF keep their stored format, MPEG, Ogg
        // Vorbis and tracker modules decode to 16-bit. A sample is decoded at creation; a compressed sample
        // (MPEG, Vorbis) keeps its bytes and each channel decodes them on a decoder of its own, opened by
        // playSound and run by the stream thread; a stream is read and decoded by the stream thread into a
        // ring, through a file buffer of setStreamBufferSize bytes, and plays on one channel at a time.
        Result createSound(const void* nameOrData, Mode mode, CreateSoundInfo* info, Sound** sound);
        // The raw bytes a stream reads from its file at a time (unit kTimeUnitPcmBytes); 16384 by default.
        Result setStreamBufferSize(unsigned int size, TimeUnit unit);
        Result createChannelGroup(const char* name, ChannelGroup** group);
        Result getMasterChannelGroup(ChannelGroup** group);
        Result createDSP(const DSPDescription* description, DSP** dsp);
        Result createDSPByType(int type, DSP** dsp);
        Result createReverb(Reverb** reverb);
        // dopplerScale >= 0, distanceFactor > 0 (units per metre), rolloffScale >= 0.
        Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
        Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
        // Listener 0 only; null vectors keep their values. Forward and up are normalised.
        Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up);
        Result set3DRolloffCallback(RolloffCallback callback);
        // Plays the DSP as the channel's signal (its read callback with silent input), moving it from a group
        // or an older channel; otherwise like playSound.
        Result playDSP(DSP* dsp, bool paused, Channel* channel);
        // On a free channel, else stealing the busy channel with the largest priority number not below the
        // new one's, the earliest started among equals; without one answers kErrChannelAlloc.
        Result playSound(Sound* sound, bool paused, Channel* channel);
        Result getDSPClock(unsigned int* high, unsigned int* low);
        // What plays on the channel of that index (0 .. init's maxChannels - 1): its handle, or with nothing on
        // it one that answers kErrInvalidHandle; kErrInvalidParam outside the range.
        Result getChannel(int index, Channel* channel);

    // Kit internals (SoundKit.cpp, SoundOutputs.cpp); not part of the interface.
    public:
        System() = default;
        ~System() = default;
        struct State;
        State* m_State = nullptr;
    };

    // Capture for tests: installed, every system created afterwards outputs into it, reporting its drivers
    // and speaker modes, and the mixer mixes only when asked; a system set to the no-sound output by hand
    // (as one without drivers is) takes that output instead.
    class CaptureDevice
    {
    public:
        struct Driver
        {
            const char* name;
            int speakerMode;
            int refusedSpeakerMode = 0;  // a mode this driver refuses although it has the channels for it
        };
        CaptureDevice(const Driver* drivers, int count);
        ~CaptureDevice();

        // Has the mixer thread mix exactly `blocks` blocks, keeping their floats; returns when they are mixed.
        // Answers kErrNotInitialized when no system mixes into this device.
        Result Advance(int blocks);
        // Reports a change of the output devices to the system mixing into this device, as a device plugged in
        // or out would: its system callback runs on the device thread. kErrNotInitialized without one.
        Result ChangeDevices();
        // The setDriver calls a system made on this device: how many, the last index and its thread.
        int DriverSelections() const { return m_DriverSelections.load(std::memory_order_acquire); }
        int SelectedDriver() const { return m_SelectedDriver; }
        std::thread::id SelectingThread() const { return m_SelectingThread; }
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
        int m_SelectedDriver = -1;
        std::thread::id m_SelectingThread;
        std::atomic<int> m_DriverSelections{ 0 };
    };
    void InstallCaptureDevice(CaptureDevice* device);  // null removes it

    // The file the WAV output writes (32-bit float); null or empty clears it.
    void SetWavOutputPath(const char* path);
    // The clock, in seconds, that outputs opened from now on deliver their no-sound and WAV blocks by; null
    // returns to the steady clock. A clock that stands still holds the mixer until it moves on.
    void SetOutputClock(double (*clock)());
}
