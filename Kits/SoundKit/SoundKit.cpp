/*
 * Runs the kit's systems, sounds, groups and channels, and the thread that mixes them. init()
 * starts that thread, which mixes block after block into state.block and hands each to the output.
 * Callers and mixer meet in System::State under its lock, which mixing drops just around user
 * callbacks. A channel handle holds a slot index and a generation, so it stops matching once its
 * channel ends. Calls that free something a callback may be using wait for it first, and answer
 * busy when they cannot.
 */
#include "Kits/SoundKit/SoundKit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Kits/SoundKit/SoundKitState.h"

namespace FMOD
{
    namespace
    {
        // The three callbacks are null together or set together by Memory_Initialize. They are
        // plain pointers shared by all systems, which works because they may change only while no
        // system exists.
        AllocCallback s_Alloc = nullptr;
        ReallocCallback s_Realloc = nullptr;
        FreeCallback s_Free = nullptr;
        std::atomic<int> s_DebugLevel{ 0 };
        // Raised at the end of System_Create and lowered as the last step of System::release,
        // after its final KitDelete, so the allocator is not exchanged while a system still holds
        // blocks.
        std::atomic<int> s_LiveSystems{ 0 };

        // Indexed by the value of Result, so the order here must follow the enum: a text put in
        // the wrong place shifts the ones after it. The array has a fixed size, and a text left
        // out would leave a null at the end instead of stopping the build.
        const char* const kTexts[kResultTextCount] = {
            "No errors.",
            "The system is already initialized.",
            "No channel could be allocated: every channel is busy with a more important sound.",
            "The system is not initialized.",
            "The output could not be started.",
            "The output cannot play this format or speaker mode.",
            "Not enough memory.",
            "The file was not found.",
            "The file could not be read.",
            "The call would have to wait for the kit thread it was made on.",
            "A channel group cannot be moved under itself or one of its children.",
            "The master channel group cannot be moved or released.",
            "The DSP is not connected.",
            "The DSP connection is invalid.",
            "The DSP type is not known.",
            "The DSP parameter index is out of range.",
            "The sound is locked.",
            "The sound has not been locked.",
            "The region given to unlock is not the one locked.",
            "The file is busy.",
            "The file could not be seeked.",
            "The file ended before its data did.",
            "End of file: there is no more data.",
            "The file name is too long.",
            "The data is damaged.",
            "Unsupported or unrecognised format.",
            "The HTTP request failed.",
            "The HTTP server refused access.",
            "The HTTP proxy needs authentication.",
            "The HTTP server answered with an error.",
            "The HTTP request timed out.",
            "The output device is busy.",
            "The output device could not be found.",
            "The output device has no driver.",
            "The output driver reported an error.",
            "The output could not allocate its buffer.",
            "Invalid handle: the channel has ended or was stolen.",
            "An invalid parameter was passed.",
            "The speaker mode is not valid.",
            "The sound cannot be played: it is a stream already playing elsewhere.",
            "The position is past the end of the sound.",
            "The sound is not ready to play.",
            "A subsound is not allowed here.",
            "The sound has no subsounds.",
            "The number of channels is out of range.",
            "The sample format is not valid.",
            "The frequency is out of range.",
            "The volume is out of range.",
            "The pan is out of range.",
            "The priority is out of range.",
            "The delay is not valid.",
            "The loop points are not valid.",
            "The mode is not valid for this object.",
            "The reverb instance is out of range.",
            "Not ready yet: try again later.",
            "The record device is busy.",
            "The record device could not be found.",
            "Recording is not supported here.",
            "The stream buffer is too small.",
            "The stream thread could not be started.",
            "The mixer thread could not be started.",
            "The device thread could not be started.",
            "The decode buffer is too small.",
            "The decoder could not be opened.",
            "The decoder reported an error.",
            "The tag could not be read.",
            "The file offset is past the end of the file.",
            "The callback answered an error.",
            "The callback is not set.",
            "The object has been released.",
            "The channel group is not empty.",
            "The channel group is not part of this system.",
            "The sound is not part of this system.",
            "The DSP is not part of this system.",
            "The reverb is not part of this system.",
            "The listener index is out of range.",
            "The 3D settings are not valid.",
            "The rolloff callback answered an invalid gain.",
            "The cone angles are not valid.",
            "The spread angle is out of range.",
            "The distance range is not valid.",
            "The reverb properties are out of range.",
            "The preset is not known.",
            "The output has no clock yet.",
            "The buffer size is not supported.",
            "The operation is not supported by this output.",
            "The memory callbacks cannot be changed while a system exists.",
            "The memory callbacks are incomplete.",
            "Too many channel groups.",
            "Too many DSPs.",
            "The user data could not be set.",
            "The name is too long.",
            "The system object is busy.",
            "An internal error occurred.",
            "The capture device is not installed.",
            "The operation was cancelled.",
        };
    }

    // Answers null when there is no memory, as malloc does; callers test for it. The type goes
    // through to the user's callback, and a block is given back with the type it was allocated
    // with.
    void* KitAlloc(size_t size, MemoryType type)
    {
        if (s_Alloc != nullptr)
            return s_Alloc(static_cast<unsigned int>(size), type);
        return std::malloc(size);
    }

    // Returning early on null lets cleanup code pass pointers that were never allocated, and keeps
    // null away from the user's callback.
    void KitFree(void* ptr, MemoryType type)
    {
        if (ptr == nullptr)
            return;
        if (s_Free != nullptr)
            s_Free(ptr, type);
        else
            std::free(ptr);
    }

    // Never answers null for a code outside the table; negative codes get the fixed text as well.
    const char* ResultText(Result code)
    {
        if (code < 0 || code >= kResultTextCount)
            return "Unknown error.";
        return kTexts[code];
    }

    // 0 stands for an unknown mode, which setSpeakerMode uses as its test. Prologic is carried on
    // two channels, so it counts like stereo.
    int SpeakerModeChannels(int mode)
    {
        switch (mode)
        {
            case kSpeakerMono: return 1;
            case kSpeakerStereo: return 2;
            case kSpeakerQuad: return 4;
            case kSpeakerSurround: return 5;
            case kSpeaker5Point1: return 6;
            case kSpeaker7Point1: return 8;
            case kSpeakerPrologic: return 2;
            default: return 0;
        }
    }

    Result Memory_Initialize(AllocCallback alloc, ReallocCallback realloc, FreeCallback free)
    {
        if (alloc == nullptr || realloc == nullptr || free == nullptr)
            return kErrInvalidParam;
        // A block from the old allocator would later go to the new free function, so the change is
        // refused while a system is alive.
        if (s_LiveSystems.load() != 0)
            return kErrAlreadyInitialized;
        s_Alloc = alloc;
        s_Realloc = realloc;
        s_Free = free;
        return kOk;
    }

    Result Debug_SetLevel(int level)
    {
        s_DebugLevel = level;
        return kOk;
    }

    int Debug_GetLevel() { return s_DebugLevel.load(); }

    float SampleOf(const unsigned char* data, SoundFormat format, int channels, unsigned int frame, int channel)
    {
        // Samples are interleaved and neither frame nor channel is checked here. For 16-bit
        // stereo, frame 3 and channel 1 lie at byte (3 * 2 + 1) * 2 = 14.
        const unsigned char* at = data + (size_t(frame) * size_t(channels) + size_t(channel)) * size_t(BytesPerSampleOf(format));
        switch (format)
        {
            // 8-bit samples are signed: -128 gives -1.0 and 127 gives about 0.992. The other
            // integer formats are scaled in the same way, so full negative is -1.0 and full
            // positive stays just below 1.0.
            case kFormatPcm8: return float(int8_t(at[0])) / 128.0f;
            case kFormatPcm16:
            {
                int16_t v;
                // Copied byte by byte because sample data may start at an odd address, for
                // instance in memory that is played in place.
                std::memcpy(&v, at, 2);
                return float(v) / 32768.0f;
            }
            case kFormatPcm24:
            {
                // The three bytes go into the upper part of the word so that the shift back down
                // carries the sign along. Bytes 00 00 80 give 0x80000000, then -8388608, which is
                // -1.0.
                const int32_t v = int32_t(uint32_t(at[0]) << 8 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 24) >> 8;
                return float(v) / 8388608.0f;
            }
            case kFormatPcm32:
            {
                int32_t v;
                std::memcpy(&v, at, 4);
                // Divided as double because a float cannot hold every 32-bit integer; this way the
                // value is rounded once, at the end.
                return float(double(v) / 2147483648.0);
            }
            case kFormatPcmFloat:
            {
                float v;
                std::memcpy(&v, at, 4);
                return v;
            }
            default: return 0.0f;
        }
    }

    // ---- mixing ----------------------------------------------------------------------------------------

    struct Mixer
    {
        static float SampleAt(const Sound& sound, unsigned int frame, int channel)
        {
            return FMOD::SampleOf(sound.m_Data, sound.m_Format, sound.m_Channels, frame, channel);
        }

        // Linear interpolation between two frames: position 10.25 gives a quarter of the way from
        // frame 10 to frame 11. The position must be below the sound's frame count, since the
        // first frame is read without a check.
        static float Read(const Sound& sound, double position, int channel, bool loop)
        {
            const unsigned int i0 = unsigned(position);
            const float frac = float(position - double(i0));
            const float s0 = SampleAt(sound, i0, channel);
            if (frac == 0.0f)
                return s0;
            // The frame after the last one is silence, or frame 0 for a loop. In a sound of 100
            // frames, position 99.5 gives half of the last sample without a loop and the mean of
            // last and first with one.
            float s1 = 0.0f;
            if (i0 + 1 < sound.m_Frames)
                s1 = SampleAt(sound, i0 + 1, channel);
            else if (loop)
                s1 = SampleAt(sound, 0, channel);
            return s0 + (s1 - s0) * frac;
        }

        // Frames [from, from + count) of the sound at unit rate into mix, without conversion per call.
        template<SoundFormat F, bool Stereo>
        static void MixRun(const Sound& sound, unsigned int from, unsigned int count, float left, float right, float* mix)
        {
            for (unsigned int k = 0; k < count; ++k)
            {
                const unsigned int frame = from + k;
                // Stereo is a template parameter, so it is settled per run and not per frame. Of a
                // sound with more than two channels, the first two are heard; a mono sample is
                // read once and feeds both sides.
                if (Stereo)
                {
                    mix[2 * k] += SampleOf<F>(sound, frame, 0) * left;
                    mix[2 * k + 1] += SampleOf<F>(sound, frame, 1) * right;
                }
                else
                {
                    const float v = SampleOf<F>(sound, frame, 0);
                    mix[2 * k] += v * left;
                    mix[2 * k + 1] += v * right;
                }
            }
        }

        // Float and 16-bit samples are read directly here; any other F, such as the kFormatNone
        // that MixUnitRate passes, goes through SampleAt, which looks at the sound's real format
        // for each sample.
        template<SoundFormat F> static float SampleOf(const Sound& sound, unsigned int frame, int channel)
        {
            if constexpr (F == kFormatPcmFloat)
            {
                float v;
                std::memcpy(&v, sound.m_Data + (size_t(frame) * sound.m_Channels + channel) * 4, 4);
                return v;
            }
            else if constexpr (F == kFormatPcm16)
            {
                int16_t v;
                std::memcpy(&v, sound.m_Data + (size_t(frame) * sound.m_Channels + channel) * 2, 2);
                return float(v) / 32768.0f;
            }
            else
                return SampleAt(sound, frame, channel);
        }

        template<SoundFormat F>
        static void MixRunOf(const Sound& sound, unsigned int from, unsigned int count, float left, float right, float* mix)
        {
            if (sound.m_Channels >= 2)
                MixRun<F, true>(sound, from, count, left, right, mix);
            else
                MixRun<F, false>(sound, from, count, left, right, mix);
        }

        // The common case: the sound read at the output rate from a whole frame. Mixes the block's frames in
        // runs between its delays and the sound's end; *next is where the general path goes on (the block's
        // end when done). Answers whether the channel ended.
        static bool MixUnitRate(System::State& state, ChannelSlot& slot, const Sound& sound, float left, float right,
                                bool loop, unsigned int* next, float* target)
        {
            const unsigned int length = state.dspLength;
            unsigned int i = 0;
            // Delays are values of the system clock. With a clock of 1000 and a block of 512, a
            // start at 1100 gives i = 100 and a start at 2000 gives 512, a silent block. The
            // difference is compared in 64 bits before it is narrowed, so a start far ahead cannot
            // wrap into this block.
            if (slot.delayStart > state.clock)
                i = slot.delayStart - state.clock >= length ? length : unsigned(slot.delayStart - state.clock);
            unsigned int stop = length;
            bool ended = false;
            // An end of 0 means no end. With a clock of 1000 and a block of 512, an end at 1200
            // stops after 200 frames, and one already past stops at 0. An end at exactly 1512 is
            // left to the next block, which then mixes nothing and ends the channel.
            if (slot.delayEnd != 0 && slot.delayEnd < state.clock + length)
            {
                stop = slot.delayEnd > state.clock ? unsigned(slot.delayEnd - state.clock) : 0;
                ended = true;
            }
            if (i > stop)
                i = stop;
            unsigned int position = unsigned(slot.position);
            while (i < stop)
            {
                // A run stops at the sound's end or the block's end, whichever is nearer. A loop
                // of 100 frames read from frame 90 into a block of 512 gives runs of 10, then five
                // of 100, then 2, and leaves the position at 2.
                unsigned int count = sound.m_Frames - position;
                if (count > stop - i)
                    count = stop - i;
                float* mix = target + 2 * size_t(i);
                // The format is chosen once per run, so the inner loop has no switch for the two
                // formats read directly.
                switch (sound.m_Format)
                {
                    case kFormatPcmFloat: MixRunOf<kFormatPcmFloat>(sound, position, count, left, right, mix); break;
                    case kFormatPcm16: MixRunOf<kFormatPcm16>(sound, position, count, left, right, mix); break;
                    default: MixRunOf<kFormatNone>(sound, position, count, left, right, mix); break;  // converts per sample
                }
                i += count;
                position += count;
                if (position >= sound.m_Frames)
                {
                    // A sound without a loop ends as soon as its last frame is mixed, even when
                    // that is also the last frame of the block. Setting *next to the length tells
                    // MixSound that no frames are left for its own loop.
                    if (!loop)
                    {
                        slot.position = double(position);
                        *next = length;
                        return true;
                    }
                    position = 0;
                }
            }
            // The position stays a whole number, so the next block can take this path again if the
            // rate is unchanged.
            slot.position = double(position);
            *next = length;
            return ended;
        }

        // The product of the volumes of the group and every group above it.
        static float TreeGain(const ChannelGroup* group)
        {
            float gain = 1.0f;
            for (; group != nullptr; group = group->m_Parent)
                gain *= group->m_Volume;
            return gain;
        }

        // The group whose buffer a signal entering `group` mixes into this block, and the gain on the way:
        // the volumes of the groups without a buffer of their own.
        static ChannelGroup* SinkOf(ChannelGroup* group, float* gain)
        {
            float g = 1.0f;
            // The sink's own volume is left out, because it is applied when the sink's buffer is
            // passed on. A group at 0.5 without a buffer, directly below a buffered group, answers
            // that parent and 0.5. The walk ends at the latest at the master, which has no parent.
            while (!group->m_Buffered && group->m_Parent != nullptr)
            {
                g *= group->m_Volume;
                group = group->m_Parent;
            }
            *gain = g;
            return group;
        }

        // Decides whether a group needs a buffer of its own in this block. A group whose DSPs are
        // all inactive or bypassed is mixed straight into a group above it, which saves a pass
        // over a buffer.
        static bool HasLiveDsp(const ChannelGroup& group)
        {
            for (const DSP* dsp = group.m_Chain; dsp != nullptr; dsp = dsp->m_ChainNext)
                if (dsp->m_Active && !dsp->m_Bypass)
                    return true;
            return false;
        }

        // The master has depth 0 and its direct children 1. MixBlock uses this to finish children
        // before their parents.
        static int Depth(const ChannelGroup* group)
        {
            int depth = 0;
            for (group = group->m_Parent; group != nullptr; group = group->m_Parent)
                ++depth;
            return depth;
        }

        // Ends a channel; the caller holds the kit lock. inFlight is left as it is, so TakeSlot
        // does not hand the slot out again while a callback is still using it.
        static void Free(ChannelSlot& slot)
        {
            slot.inUse = false;
            slot.sound = nullptr;
            slot.dsp = nullptr;
            // This is the channel's own decoder for a sound that is kept encoded. It is handed on
            // here rather than destroyed; the stream of a streamed sound belongs to the sound and
            // is not touched.
            if (slot.stream != nullptr)
                OrphanChannelDecoder(slot.stream);
            slot.stream = nullptr;
            // Handles carry the generation they were made with, so this step turns every handle to
            // the ended channel invalid at once.
            ++slot.generation;
        }

        // Takes the lock back and wakes the waiting calls. The callers clear their inFlight flags
        // only after this returns, which is early enough: a waiter needs the lock to test its
        // condition, and the mixer still holds it.
        static void CallbackEnded(System::State& state, std::unique_lock<std::mutex>& hold)
        {
            hold.lock();
            state.callbackDone.notify_all();
        }

        // The 3D gain, pan and rate of a channel for this block; the rolloff callback runs outside the lock.
        static void Spatialise(System::State& state, int index, std::unique_lock<std::mutex>& hold)
        {
            ChannelSlot& slot = state.channels[index];
            // Worked out before the lock is dropped. If the callback moves the channel or the
            // listener, this channel's distance, pan and doppler follow in the next block.
            const Spatial spatial = ComputeSpatial(slot, state.listener, state.dopplerScale, state.distanceFactor);
            float rolloff;
            if ((slot.mode & FMOD_3D_CUSTOMROLLOFF) != 0 && state.rolloff != nullptr)
            {
                // Copied while the lock is held, because set3DRolloffCallback may change the
                // stored pointer as soon as it is released.
                const RolloffCallback callback = state.rolloff;
                // The low half of a handle is the index plus 1 and the high half the generation,
                // so index 0 with generation 3 gives 0x0000000300000001. A low half of 0 therefore
                // names no slot.
                Channel handle(state.self, uint64_t(index + 1) | uint64_t(slot.generation) << 32);
                // While this is set, stop() and the like wait, and TakeSlot neither hands the slot
                // out nor steals it.
                slot.inFlight = true;
                hold.unlock();
                rolloff = callback(&handle, spatial.distance);
                CallbackEnded(state, hold);
                slot.inFlight = false;
                // A NaN, infinite or negative answer becomes silence; passed on, it would reach
                // the sums of the group buffers and be heard through every other channel there.
                if (!std::isfinite(rolloff) || rolloff < 0.0f)
                    rolloff = 0.0f;
            }
            else
                rolloff = DefaultRolloff(slot, spatial.distance, state.rolloffScale);
            slot.spatialGain = rolloff * spatial.cone;
            slot.spatialPan = spatial.pan;
            slot.doppler = spatial.doppler;
            // Marks the values as belonging to this block. The mixing pass leaves out a 3D channel
            // without the mark, since its gain and pan would be old or unset.
            slot.spatialBlock = state.blockIndex;
        }

        // A played DSP's signal for this block into state.dspOut (its callback outside the lock, with
        // silent input). Answers false when the channel is gone afterwards.
        static bool RenderDsp(System::State& state, int index, std::unique_lock<std::mutex>& hold)
        {
            ChannelSlot& slot = state.channels[index];
            DSP* dsp = slot.dsp;
            const size_t floats = size_t(state.dspLength) * 2;
            // Cleared first, so a DSP that is inactive, bypassed or has nothing to run plays
            // silence while its channel stays alive.
            std::memset(state.dspOut, 0, sizeof(float) * floats);
            if (!dsp->m_Active || dsp->m_Bypass)
                return true;
            if (dsp->m_Effect != nullptr)
            {
                // Built-in effects work in place on the silent buffer and run with the lock held,
                // so they need no flags and no second look at the slot.
                dsp->m_Effect->Process(state.dspOut, state.dspLength);
                return true;
            }
            if (dsp->m_Read == nullptr)
                return true;
            // Remembered so that, after the callback, a channel that was ended and perhaps started
            // again in the same slot can be told from the one that was rendered.
            const uint32_t generation = slot.generation;
            const DSPReadCallback read = dsp->m_Read;
            std::memset(state.scratch, 0, sizeof(float) * floats);
            // Both flags are needed: the slot's holds back calls on the channel, and the DSP's
            // holds back remove, release, setActive and setBypass.
            slot.inFlight = true;
            dsp->m_InFlight = true;
            hold.unlock();
            read(&dsp->m_State, state.scratch, state.dspOut, state.dspLength, 2, 2);
            CallbackEnded(state, hold);
            slot.inFlight = false;
            dsp->m_InFlight = false;
            // All three are compared because the callback ran without the lock: the channel may
            // have ended, the slot may hold a new one, or the DSP may have been moved away.
            return slot.inUse && slot.generation == generation && slot.dsp == dsp;
        }

        // The frames [from, to) of the block a channel sounds in, by its delays; *ends when its end delay
        // falls inside the block.
        static void DelayWindow(const System::State& state, const ChannelSlot& slot, unsigned int* from, unsigned int* to,
                                bool* ends)
        {
            // The same arithmetic as in MixUnitRate, for channels that play a DSP; a change to the
            // delay rules has to be made in both places and in the per-frame loop of MixSound.
            const unsigned int length = state.dspLength;
            unsigned int i = 0;
            if (slot.delayStart > state.clock)
                i = slot.delayStart - state.clock >= length ? length : unsigned(slot.delayStart - state.clock);
            unsigned int stop = length;
            *ends = false;
            if (slot.delayEnd != 0 && slot.delayEnd < state.clock + length)
            {
                stop = slot.delayEnd > state.clock ? unsigned(slot.delayEnd - state.clock) : 0;
                *ends = true;
            }
            *from = i > stop ? stop : i;
            *to = stop;
        }

        // Mixes the channel's sound into target; answers whether it ended.
        static bool MixSound(System::State& state, ChannelSlot& slot, float left, float right, double rateFactor,
                             float* target)
        {
            const Sound& sound = *slot.sound;
            // A streamed sound has its stream on the sound, a sound kept encoded has a decoder on
            // the channel. Both are fed as blocks and do not use the sample data read below.
            if (sound.m_Stream != nullptr || slot.stream != nullptr)
                return MixStream(state, slot, left, right, rateFactor, target);
            // Without data the channel is silent but not ended.
            if (sound.m_Data == nullptr)
                return false;
            const unsigned int length = state.dspLength;
            const bool stereo = sound.m_Channels >= 2;
            // The number of the sound's frames to move per output frame: a sound at half the
            // output rate gives 0.5, and with a rate factor of 2 it gives 1.0.
            const double step = double(slot.frequency) / double(kOutputRate) * rateFactor;
            const bool loop = (slot.mode & FMOD_LOOP_NORMAL) != 0;
            bool ended = false;
            unsigned int i = 0;
            // The fast path needs a step of exactly 1 and a position on a whole frame, since it
            // does not interpolate. It sets i to the block's end, so the loop below then has
            // nothing to do.
            if (step == 1.0 && slot.position == std::floor(slot.position))
                ended = MixUnitRate(state, slot, sound, left, right, loop, &i, target);
            for (; i < length && !ended; ++i)
            {
                // This path tests the delays for each frame. The end is tested first, so a channel
                // whose end lies before its start ends without a sound. Frames before the start
                // are skipped without moving the position.
                const uint64_t now = state.clock + i;
                if (slot.delayEnd != 0 && now >= slot.delayEnd)
                {
                    ended = true;
                    break;
                }
                if (slot.delayStart != 0 && now < slot.delayStart)
                    continue;
                if (stereo)
                {
                    target[2 * i] += Read(sound, slot.position, 0, loop) * left;
                    target[2 * i + 1] += Read(sound, slot.position, 1, loop) * right;
                }
                else
                {
                    const float s = Read(sound, slot.position, 0, loop);
                    target[2 * i] += s * left;
                    target[2 * i + 1] += s * right;
                }
                slot.position += step;
                if (slot.position >= double(sound.m_Frames))
                {
                    if (!loop)
                    {
                        ended = true;
                        break;
                    }
                    // Keeps the fraction, so a loop does not drift: with 100 frames, 99.75 plus a
                    // step of 1.5 gives 101.25 and goes on at 1.25. It also holds for a step
                    // longer than the whole sound, where one subtraction would not be enough.
                    slot.position = std::fmod(slot.position, double(sound.m_Frames));
                }
            }
            return ended;
        }

        // The system's reverb for this block: weighs the active reverbs at the listener and configures the
        // unit when their mix changed. Answers whether the reverb runs.
        static bool PrepareReverb(System::State& state)
        {
            if (state.reverbs == nullptr)
                return false;
            double total = 0;
            // One sum per property. The order is set by fields[] below and used again by index
            // when the mean is written, so the three places must be changed together.
            double sums[17] = {};
            const Reverb* heaviest = nullptr;
            double heaviestWeight = 0;
            for (const Reverb* reverb = state.reverbs; reverb != nullptr; reverb = reverb->m_Next)
            {
                if (!reverb->m_Active)
                    continue;
                const float dx = reverb->m_Position.x - state.listener.position.x;
                const float dy = reverb->m_Position.y - state.listener.position.y;
                const float dz = reverb->m_Position.z - state.listener.position.z;
                const double distance = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
                double w;
                // Full weight up to the near distance, then falling in a straight line to 0 at the
                // far one: with 10 and 20, a listener at 15 gives 0.5. The division is reached
                // only when the distance lies strictly between the two, so equal distances never
                // divide by zero.
                if (distance <= reverb->m_Min)
                    w = 1.0;
                else if (distance >= reverb->m_Max)
                    w = 0.0;
                else
                    w = (double(reverb->m_Max) - distance) / (double(reverb->m_Max) - double(reverb->m_Min));
                if (w <= 0.0)
                    continue;
                const ReverbProperties& p = reverb->m_Properties;
                const double fields[17] = { double(p.environmentDiffusion), double(p.room), double(p.roomHF),
                                            double(p.roomLF), p.decayTime, p.decayHFRatio, p.decayLFRatio,
                                            double(p.reflections), p.reflectionsDelay, double(p.reverb),
                                            p.reverbDelay, p.modulationTime, p.modulationDepth, p.hfReference,
                                            p.lfReference, p.diffusion, p.density };
                for (int k = 0; k < 17; ++k)
                    sums[k] += w * fields[k];
                total += w;
                // On equal weights the first in the list wins. New reverbs are put at the front,
                // so that is the one made last.
                if (w > heaviestWeight)
                {
                    heaviestWeight = w;
                    heaviest = reverb;
                }
            }
            // The mean below no longer shows how near the listener is, so the total keeps it: one
            // reverb at 0.25 runs at a quarter, while two at 0.75 overlap to 1.5 and are held to
            // 1.
            state.reverbScale = float(total < 1.0 ? total : 1.0);
            // With a total of 0 there is no heaviest reverb and no mean. The unit then keeps its
            // last settings and is still run, at a scale of 0. Otherwise a room of -1000 at weight
            // 1 and one of -3000 at weight 0.5 give -2500 / 1.5, rounded to -1667.
            if (total > 0.0)
            {
                // The weighted mean; instance, environment and flags of the heaviest.
                ReverbProperties mixed = heaviest->m_Properties;
                mixed.environmentDiffusion = float(sums[0] / total);
                mixed.room = int(std::lround(sums[1] / total));
                mixed.roomHF = int(std::lround(sums[2] / total));
                mixed.roomLF = int(std::lround(sums[3] / total));
                mixed.decayTime = float(sums[4] / total);
                mixed.decayHFRatio = float(sums[5] / total);
                mixed.decayLFRatio = float(sums[6] / total);
                mixed.reflections = int(std::lround(sums[7] / total));
                mixed.reflectionsDelay = float(sums[8] / total);
                mixed.reverb = int(std::lround(sums[9] / total));
                mixed.reverbDelay = float(sums[10] / total);
                mixed.modulationTime = float(sums[11] / total);
                mixed.modulationDepth = float(sums[12] / total);
                mixed.hfReference = float(sums[13] / total);
                mixed.lfReference = float(sums[14] / total);
                mixed.diffusion = float(sums[15] / total);
                mixed.density = float(sums[16] / total);
                // Configures the unit only when the mix differs from the last one applied, so a
                // listener at rest costs nothing here. init() clears reverbConfigured, which makes
                // the first mix count as new even if the bytes happen to match.
                if (!state.reverbConfigured || std::memcmp(&mixed, &state.reverbApplied, sizeof(mixed)) != 0)
                {
                    state.reverbUnit.Configure(mixed);
                    state.reverbApplied = mixed;
                    state.reverbConfigured = true;
                }
            }
            // The channels add their sends to this buffer during the block, so it has to be empty
            // before the first one is mixed.
            std::memset(state.reverbIn, 0, sizeof(float) * state.dspLength * 2);
            return true;
        }

        // Runs a group's DSPs over its buffer in order; a custom DSP's callback runs outside the lock.
        static void RunChain(System::State& state, ChannelGroup& group, std::unique_lock<std::mutex>& hold)
        {
            float* buffer = group.m_Buffer;
            const unsigned int length = state.dspLength;
            DSP* dsp = group.m_Chain;
            while (dsp != nullptr)
            {
                if (dsp->m_Active && !dsp->m_Bypass)
                {
                    if (dsp->m_Read != nullptr)
                    {
                        // The callback reads from the copy and writes to the group's buffer, so
                        // input and output never overlap. The buffer still holds the signal when
                        // the callback starts, so one that writes nothing lets it pass unchanged.
                        std::memcpy(state.scratch, buffer, sizeof(float) * length * 2);
                        const DSPReadCallback read = dsp->m_Read;
                        dsp->m_InFlight = true;
                        // Counted on the group as well, because ChannelGroup::release waits for
                        // the group's count while the calls on the DSP wait for the DSP's flag.
                        ++group.m_InFlight;
                        hold.unlock();
                        read(&dsp->m_State, state.scratch, buffer, length, 2, 2);
                        CallbackEnded(state, hold);
                        dsp->m_InFlight = false;
                        --group.m_InFlight;
                        // A moved DSP's m_ChainNext belongs to its new group or is null, so
                        // following it would run the wrong DSPs over this buffer.
                        if (dsp->m_Group != &group)
                            break;  // moved while it ran: the rest of this chain waits for the next block
                    }
                    else if (dsp->m_Effect != nullptr)
                        dsp->m_Effect->Process(buffer, length);
                }
                // Read after the callback, so a DSP that was added behind this one while it ran is
                // still run in this block.
                dsp = dsp->m_ChainNext;
            }
        }

        // Mixes one block into state.block and advances the clock. Called with the kit lock held; it is
        // released only while a callback runs.
        static void MixBlock(System::State& state, std::unique_lock<std::mutex>& hold)
        {
            const unsigned int length = state.dspLength;
            const size_t floats = size_t(length) * 2;
            // Raised before anything else: spatialBlock and m_Done are compared with it to tell
            // this block's work from older work.
            ++state.blockIndex;
            for (ChannelGroup* group = state.groups; group != nullptr; group = group->m_Next)
            {
                // Settled once, before the first callback can run, so that the channels and the
                // groups agree on where signals go for the block. The master counts as buffered
                // even without DSPs, which gives every path up the tree a place to end.
                group->m_Buffered = group == state.master || HasLiveDsp(*group);
                if (group->m_Buffered)
                    std::memset(group->m_Buffer, 0, sizeof(float) * floats);
            }
            const bool reverb = PrepareReverb(state);

            // A pass of its own, so the rolloff callbacks are over before the next pass reads
            // volumes, pans and groups. Since such a callback may pause or end any channel, the
            // next loop tests each slot again.
            for (int c = 0; c < state.maxChannels; ++c)
            {
                const ChannelSlot& slot = state.channels[c];
                if (slot.inUse && !slot.paused && (slot.mode & FMOD_3D) != 0 && (slot.sound != nullptr || slot.dsp != nullptr))
                    Spatialise(state, c, hold);
            }

            for (int c = 0; c < state.maxChannels; ++c)
            {
                ChannelSlot& slot = state.channels[c];
                if (!slot.inUse || slot.paused || (slot.sound == nullptr && slot.dsp == nullptr))
                    continue;
                const bool spatial = (slot.mode & FMOD_3D) != 0;
                if (spatial && slot.spatialBlock != state.blockIndex)
                    continue;  // became 3D while a callback of this block ran
                // Comes before the slot's volume, pan and group are read. The DSP's callback runs
                // without the lock and may change them, and even the channel itself may be gone
                // afterwards.
                if (slot.dsp != nullptr && !RenderDsp(state, c, hold))
                    continue;
                float sinkGain;
                ChannelGroup* sink = SinkOf(slot.group, &sinkGain);
                // Mute sets the gain to 0 and lets the rest run, so a muted channel still moves
                // through its sound and ends on time.
                const float gain = slot.mute ? 0.0f : slot.volume * sinkGain * (spatial ? slot.spatialGain : 1.0f);
                const float pan = spatial ? slot.spatialPan : slot.pan;
                const bool stereo = slot.dsp != nullptr || slot.sound->m_Channels >= 2;
                float left;
                float right;
                if (stereo)
                {
                    // A stereo signal is balanced: panning turns down the far side and leaves the
                    // near one alone. At pan 0.5 the left gain is halved and the right stays full.
                    left = gain * (pan > 0 ? 1.0f - pan : 1.0f);
                    right = gain * (pan < 0 ? 1.0f + pan : 1.0f);
                }
                else
                {
                    // A mono signal is spread with equal power, so loudness holds while it moves:
                    // pan -1 gives angle 0, left 1 and right 0; pan 0 gives a quarter of pi and
                    // about 0.707 on both sides.
                    const double angle = M_PI * (double(pan) + 1.0) / 4.0;
                    left = float(double(gain) * std::cos(angle));
                    right = float(double(gain) * std::sin(angle));
                }
                const float direct = slot.reverb.direct == 0 ? 1.0f : MillibelGain(float(slot.reverb.direct));
                const float send = reverb ? MillibelGain(float(slot.reverb.room)) * TreeGain(sink) : 0.0f;
                float* target = sink->m_Buffer;
                // A channel that feeds the reverb needs two different gains on one signal, so it
                // is mixed once into channelMix and added to both places below. Without a send,
                // the direct gain is folded into left and right and the channel goes straight into
                // its sink.
                if (send > 0.0f)
                {
                    target = state.channelMix;
                    std::memset(target, 0, sizeof(float) * floats);
                }
                else
                {
                    left *= direct;
                    right *= direct;
                }
                bool ended;
                if (slot.dsp != nullptr)
                {
                    unsigned int from;
                    unsigned int to;
                    // The DSP was rendered for the whole block; the delays only choose which of
                    // its frames are heard.
                    DelayWindow(state, slot, &from, &to, &ended);
                    for (unsigned int i = from; i < to; ++i)
                    {
                        target[2 * i] += state.dspOut[2 * i] * left;
                        target[2 * i + 1] += state.dspOut[2 * i + 1] * right;
                    }
                }
                else
                    ended = MixSound(state, slot, left, right, spatial ? double(slot.doppler) : 1.0, target);
                if (send > 0.0f)
                    for (size_t i = 0; i < floats; ++i)
                    {
                        sink->m_Buffer[i] += target[i] * direct;
                        state.reverbIn[i] += target[i] * send;
                    }
                // Done last, since freeing clears the sound and DSP that the mixing above uses.
                if (ended)
                    Free(slot);
            }
            // Added to the master's buffer before the group chains run, so the DSPs on the master
            // work on the reverb as well.
            if (reverb)
                state.reverbUnit.Process(state.reverbIn, state.master->m_Buffer, length, state.reverbScale);

            int deepest = 0;
            for (const ChannelGroup* group = state.groups; group != nullptr; group = group->m_Next)
                if (group->m_Buffered)
                    deepest = std::max(deepest, Depth(group));
            // Goes from the deepest groups to the master, because a group's chain may run only
            // when its children have been added to its buffer. With B below A below the master,
            // all buffered, the order is B, A, master.
            for (int depth = deepest; depth >= 0; --depth)
                for (ChannelGroup* group = state.groups; group != nullptr; group = group->m_Next)
                {
                    // A callback in RunChain can let another thread move a group and so change its
                    // depth. The m_Done mark keeps such a group from being run and added a second
                    // time.
                    if (!group->m_Buffered || group->m_Done == state.blockIndex || Depth(group) != depth)
                        continue;
                    group->m_Done = state.blockIndex;
                    if (group->m_Chain != nullptr)
                        RunChain(state, *group, hold);
                    // The master has nowhere further to go; its volume is applied when the output
                    // is written below.
                    if (group->m_Parent == nullptr)
                        continue;
                    float gain;
                    ChannelGroup* sink = SinkOf(group->m_Parent, &gain);
                    // The group's own volume comes after its chain, so its DSPs hear the signal at
                    // full level. A group at 0.5 below an unbuffered parent at 0.8 reaches the
                    // next buffer at 0.4.
                    gain *= group->m_Volume;
                    for (size_t i = 0; i < floats; ++i)
                        sink->m_Buffer[i] += group->m_Buffer[i] * gain;
                }

            const float* mix = state.master->m_Buffer;
            const float volume = state.master->m_Volume;
            const int channels = state.outputChannels;
            float* out = state.block;
            for (unsigned int i = 0; i < length; ++i)
            {
                float* frame = out + size_t(i) * channels;
                if (channels == 1)
                {
                    // One output channel gets the mean of both sides, so 0.6 and 0.2 give 0.4 and
                    // two full sides do not exceed full level.
                    frame[0] = (mix[2 * i] * volume + mix[2 * i + 1] * volume) * 0.5f;
                    continue;
                }
                frame[0] = mix[2 * i] * volume;
                frame[1] = mix[2 * i + 1] * volume;
                // The mix has two sides, so further speakers are written as silence; without this
                // they would repeat what an earlier block left there.
                for (int k = 2; k < channels; ++k)
                    frame[k] = 0.0f;
            }
            // The clock counts output frames and moves after the block is complete, so all
            // channels compare their delays with the same value.
            state.clock += length;
        }

        // The body of the mixer thread. It runs until WaitForBlock answers false, which is how
        // close() gets it to finish before joining it.
        static void Run(System::State* state)
        {
            Output& output = *state->output;
            while (output.WaitForBlock())
            {
                {
                    // Held for one block at a time and released before Deliver, so calls from
                    // other threads can get in while the output takes the block. The block can be
                    // read without the lock because only this thread writes it.
                    std::unique_lock<std::mutex> hold(state->lock);
                    // With the capture output, a block is mixed only after waiting for a pass of
                    // the streams.
                    if (output.type == kOutputCapture)
                        WaitForStreamPass(*state, hold);
                    MixBlock(*state, hold);
                }
                output.Deliver(state->block);
            }
        }
    };

    // ---- system ----------------------------------------------------------------------------------------

    Result System_Create(System** system)
    {
        if (system == nullptr)
            return kErrInvalidParam;
        *system = nullptr;
        System* created = KitNew<System>();
        if (created == nullptr)
            return kErrMemory;
        created->m_State = KitNew<System::State>();
        ChannelGroup* master = KitNew<ChannelGroup>();
        DSP* head = KitNew<DSP>();
        // The results are tested together, so a failure of any one of the three undoes the whole
        // system before the caller has seen it.
        if (created->m_State == nullptr || master == nullptr || head == nullptr)
        {
            KitDelete(head);
            KitDelete(master);
            KitDelete(created->m_State);
            KitDelete(created);
            return kErrMemory;
        }
        master->m_System = created;
        std::strcpy(master->m_Name, "master");
        head->m_System = created;
        head->m_Group = master;
        // The head belongs to its group: it is not put on the dsps list, it is freed with the
        // group, and the flag makes addDSP, playDSP, remove and release refuse it.
        head->m_IsHead = true;
        master->m_Head = head;
        created->m_State->master = master;
        // The master is the first group in the list and the only one made without a parent. Later
        // groups are put in front of it.
        created->m_State->groups = master;
        created->m_State->self = created;
        ++s_LiveSystems;
        *system = created;
        return kOk;
    }

    // Tells whether the caller runs on one of the system's own threads. Joining a thread from
    // itself would never return, so close and release refuse there. An id counts only while its
    // thread is joinable, since the stored value outlives the thread.
    bool OnKitThread(const System::State& state)
    {
        const std::thread::id self = std::this_thread::get_id();
        return (state.mixer.joinable() && self == state.mixerId) || (state.device.joinable() && self == state.deviceId) ||
               (state.streamer.joinable() && self == state.streamerId);
    }

    namespace
    {
        void RunDeviceThread(System* system, System::State* state)
        {
            std::unique_lock<std::mutex> hold(state->deviceWait);
            for (;;)
            {
                state->deviceWake.wait(hold, [&] { return state->deviceStopping || state->deviceEvents > 0; });
                if (state->deviceStopping)
                    return;
                // Set back to 0 in one go, so several device changes that arrive close together
                // lead to a single callback.
                state->deviceEvents = 0;
                SystemCallback callback;
                {
                    // The order of locks here is deviceWait first, then the kit lock. The callback
                    // is copied under the kit lock because setCallback may replace it at any time.
                    std::lock_guard<std::mutex> kit(state->lock);
                    callback = state->callback;
                }
                // Released during the callback so that new events can be counted meanwhile. The
                // wait tests deviceEvents before it sleeps, so an event that came in during the
                // callback is not missed.
                hold.unlock();
                if (callback != nullptr)
                    callback(system, kCallbackDeviceListChanged, nullptr, nullptr);
                hold.lock();
            }
        }
    }

    // The output that will really be used: an installed capture device replaces every setting
    // except no sound. Otherwise auto means the WAV file if a path for it is set and not empty,
    // else SDL, and an explicit choice stands.
    int EffectiveOutput(const System::State& state)
    {
        if (InstalledCapture() != nullptr && state.outputType != kOutputNoSound)
            return kOutputCapture;
        if (state.outputType == kOutputAuto)
        {
            const char* wav = WavOutputPath();
            return wav != nullptr && wav[0] != 0 ? kOutputWav : kOutputSdl;
        }
        return state.outputType;
    }

    Result System::release()
    {
        State& state = *m_State;
        if (OnKitThread(state))
            return kErrBusyThread;
        // Comes first because it joins the mixer thread; after that no block can be using the
        // sounds, groups and DSPs freed below.
        close();
        {
            std::lock_guard<std::mutex> hold(state.deviceWait);
            // Set under deviceWait, so the device thread cannot test the flag, find it false and
            // go to sleep after the notify has passed.
            state.deviceStopping = true;
        }
        state.deviceWake.notify_all();
        if (state.device.joinable())
            state.device.join();
        ShutdownSdlAudio(state);
        StopStreamThread(state);
        FreeOrphanedDecoders(state);
        while (state.sounds != nullptr)
        {
            Sound* sound = state.sounds;
            // Each list is advanced before its first object is freed, because the link to the next
            // one is part of that object.
            state.sounds = sound->m_Next;
            {
                std::unique_lock<std::mutex> hold(state.lock);
                CloseStream(state, sound, hold);
            }
            KitFree(sound->m_Encoded, kMemorySampleData);
            KitFree(sound->m_Locked16, kMemorySampleData);
            // Sample data of a sound played in place is the caller's memory and is left alone.
            if (sound->m_OwnsData)
                KitFree(sound->m_Data, kMemorySampleData);
            KitDelete(sound);
        }
        while (state.groups != nullptr)
        {
            ChannelGroup* group = state.groups;
            state.groups = group->m_Next;
            // Heads are not on the dsps list, so they are freed here with their groups. The
            // groups' buffers were already given back by close().
            KitDelete(group->m_Head);
            KitDelete(group);
        }
        while (state.dsps != nullptr)
        {
            DSP* dsp = state.dsps;
            state.dsps = dsp->m_Next;
            Effect::Destroy(dsp->m_Effect);
            KitDelete(dsp);
        }
        while (state.reverbs != nullptr)
        {
            Reverb* reverb = state.reverbs;
            state.reverbs = reverb->m_Next;
            KitDelete(reverb);
        }
        KitDelete(m_State);
        m_State = nullptr;
        KitDelete(this);
        // The very last step, so Memory_Initialize keeps refusing until all of this system's
        // memory is back.
        --s_LiveSystems;
        return kOk;
    }

    Result System::setOutput(int type)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        if (m_State->initialized)
            return kErrAlreadyInitialized;
        if (type != kOutputAuto && type != kOutputNoSound && type != kOutputWav && type != kOutputSdl &&
            type != kOutputCapture)
            return kErrInvalidParam;
        if (type == kOutputCapture && InstalledCapture() == nullptr)
            return kErrInvalidParam;
        m_State->outputType = type;
        // A driver index is a place in the old output's list and means nothing for the new one.
        m_State->driver = 0;
        return kOk;
    }

    // Answers the setting and not the output in use: auto stays auto, even while a capture device
    // takes its place.
    Result System::getOutput(int* type)
    {
        if (type == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_State->lock);
        *type = m_State->outputType;
        return kOk;
    }

    namespace
    {
        // Drivers of the output; called with the kit lock held.
        int DriverCount(System* system, System::State& state)
        {
            // SDL counts 0 drivers when its audio cannot be started. The WAV and silent outputs
            // have one driver each, so index 0 is valid for them.
            switch (EffectiveOutput(state))
            {
                case kOutputCapture: return InstalledCapture()->m_DriverCount;
                case kOutputSdl: return EnsureSdlAudio(system, state) ? SdlDriverCount() : 0;
                default: return 1;
            }
        }

        // The index must already have been compared with DriverCount; the capture device's table
        // is read without a check.
        int DriverSpeakerMode(System::State& state, int index)
        {
            switch (EffectiveOutput(state))
            {
                case kOutputCapture: return InstalledCapture()->m_Drivers[index].speakerMode;
                case kOutputSdl: return SdlDriverSpeakerMode(index);
                default: return kSpeaker7Point1;
            }
        }
    }

    Result System::getNumDrivers(int* count)
    {
        if (count == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_State->lock);
        *count = DriverCount(this, *m_State);
        return kOk;
    }

    Result System::getDriver(int index, char* name, int nameLength)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        State& state = *m_State;
        if (index < 0 || index >= DriverCount(this, state) || (name != nullptr && nameLength <= 0))
            return kErrInvalidParam;
        // A caller can pass a null name to learn whether an index is valid.
        if (name == nullptr)
            return kOk;
        const char* fixed = nullptr;
        switch (EffectiveOutput(state))
        {
            case kOutputCapture: fixed = InstalledCapture()->m_Drivers[index].name; break;
            // SDL writes the name into the caller's buffer itself, and fixed stays null; the
            // general text is used only when it has no name to give.
            case kOutputSdl:
                if (!SdlDriverName(index, name, nameLength))
                    fixed = "Audio output";
                break;
            case kOutputWav: fixed = "WAV file"; break;
            default: fixed = "No sound"; break;
        }
        if (fixed != nullptr)
        {
            // strncpy writes no terminator when the text is too long, so the last byte is set by
            // hand: a length of 5 turns the WAV text into its first four characters and a zero.
            std::strncpy(name, fixed, size_t(nameLength) - 1);
            name[nameLength - 1] = 0;
        }
        return kOk;
    }

    Result System::getDriverCaps(int index, unsigned int* caps, int* outputRate, int* speakerMode)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        State& state = *m_State;
        if (index < 0 || index >= DriverCount(this, state))
            return kErrInvalidParam;
        if (caps != nullptr)
            *caps = 0;
        if (outputRate != nullptr)
            *outputRate = kOutputRate;
        if (speakerMode != nullptr)
            *speakerMode = DriverSpeakerMode(state, index);
        return kOk;
    }

    Result System::setDriver(int index)
    {
        std::unique_lock<std::mutex> hold(m_State->lock);
        State& state = *m_State;
        if (index < 0 || index >= DriverCount(this, state))
            return kErrInvalidParam;
        // A running SDL output is switched at once, and if that fails the old index is kept.
        // Before init the index is just stored, and init passes it to Open.
        if (state.initialized && state.output->type == kOutputSdl && index != state.driver)
        {
            const Result result = state.output->Reopen(index);
            if (result != kOk)
                return result;
        }
        state.driver = index;
        if (EffectiveOutput(state) == kOutputCapture)
        {
            CaptureDevice* device = InstalledCapture();
            device->m_SelectedDriver = index;
            device->m_SelectingThread = std::this_thread::get_id();
            // The release order makes the two writes above visible to a thread that reads this
            // counter with acquire order and sees the new value.
            device->m_DriverSelections.fetch_add(1, std::memory_order_release);
        }
        return kOk;
    }

    Result System::getSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        if (sampleRate != nullptr)
            *sampleRate = kOutputRate;
        if (outputChannels != nullptr)
            *outputChannels = SpeakerModeChannels(m_State->speakerMode);
        if (maxInputChannels != nullptr)
            *maxInputChannels = kMaxInputChannels;
        return kOk;
    }

    Result System::setDSPBufferSize(unsigned int length, int count)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        if (m_State->initialized)
            return kErrAlreadyInitialized;
        // At least 64 and at most 8192 frames in steps of 16: 1024 is taken, while 1000 leaves a
        // remainder of 8 and is refused. The size is fixed once the system runs, because init
        // sizes all mixing buffers from it.
        if (length < 64 || length > 8192 || length % 16 != 0 || count < 2 || count > 16)
            return kErrInvalidParam;
        m_State->dspLength = length;
        m_State->dspCount = count;
        return kOk;
    }

    Result System::getDSPBufferSize(unsigned int* length, int* count)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        if (length != nullptr)
            *length = m_State->dspLength;
        if (count != nullptr)
            *count = m_State->dspCount;
        return kOk;
    }

    Result System::setSpeakerMode(int mode)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        State& state = *m_State;
        if (state.initialized)
            return kErrAlreadyInitialized;
        const int channels = SpeakerModeChannels(mode);
        if (channels == 0)
            return kErrInvalidParam;
        // A mode is refused when it needs more channels than the chosen driver has: a stereo
        // driver has 2 and 5.1 needs 6. With no drivers, or a stored index beyond their number,
        // there is nothing to compare and the mode is accepted.
        const int drivers = DriverCount(this, state);
        if (drivers > 0 && state.driver < drivers && channels > SpeakerModeChannels(DriverSpeakerMode(state, state.driver)))
            return kErrOutputFormat;
        // A capture driver can also name a single mode that it refuses, whatever its number of
        // channels.
        if (drivers > 0 && state.driver < drivers && EffectiveOutput(state) == kOutputCapture &&
            InstalledCapture()->m_Drivers[state.driver].refusedSpeakerMode == mode)
            return kErrOutputFormat;
        state.speakerMode = mode;
        return kOk;
    }

    Result System::getSpeakerMode(int* mode)
    {
        if (mode == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_State->lock);
        *mode = m_State->speakerMode;
        return kOk;
    }

    Result System::setCallback(SystemCallback callback)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        State& state = *m_State;
        state.callback = callback;
        // The thread is started by the first callback that is not null and then runs until
        // release. Setting null later leaves it running; it wakes for events and calls nothing.
        if (callback != nullptr && !state.device.joinable())
        {
            state.deviceStopping = false;
            state.device = std::thread(RunDeviceThread, this, &state);
            state.deviceId = state.device.get_id();
        }
        return kOk;
    }

    Result System::init(int maxChannels, unsigned int, void*)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        State& state = *m_State;
        if (state.initialized)
            return kErrAlreadyInitialized;
        if (maxChannels < 1 || maxChannels > 4093)
            return kErrInvalidParam;
        int type = EffectiveOutput(state);
        // Auto falls back to silence on a machine without audio drivers, so the system still
        // starts and its clock still runs. An explicit choice of SDL goes on to the next test and
        // can fail.
        if (type == kOutputSdl && state.outputType == kOutputAuto && DriverCount(this, state) == 0)
            type = kOutputNoSound;
        if (type == kOutputSdl && !EnsureSdlAudio(this, state))
            return kErrOutputInit;
        state.outputChannels = SpeakerModeChannels(state.speakerMode);
        // Mixing is done in two channels whatever the output has, so a buffer holds two floats per
        // frame; only state.block below is sized by the output's channels.
        const size_t floats = size_t(state.dspLength) * 2;
        auto buffer = [&] { return static_cast<float*>(KitAlloc(sizeof(float) * floats, kMemoryGeneral)); };
        state.channels = static_cast<ChannelSlot*>(KitAlloc(sizeof(ChannelSlot) * size_t(maxChannels), kMemoryGeneral));
        state.mix = buffer();
        state.scratch = buffer();
        state.dspOut = buffer();
        state.channelMix = buffer();
        state.reverbIn = buffer();
        state.block =
            static_cast<float*>(KitAlloc(sizeof(float) * state.dspLength * size_t(state.outputChannels), kMemoryGeneral));
        state.output = KitNew<Output>();
        bool buffers = state.reverbUnit.Allocate();
        // Groups made before init have no buffer yet and get one here. The master uses state.mix,
        // so its buffer is not allocated twice.
        for (ChannelGroup* group = state.groups; group != nullptr; group = group->m_Next)
        {
            group->m_Buffer = group == state.master ? state.mix : buffer();
            buffers = buffers && group->m_Buffer != nullptr;
        }
        // Puts everything back to the state before the call, so init can be tried again. The
        // master's buffer is state.mix and is freed with the list of buffers; freeing it with the
        // groups too would free it twice.
        auto undo = [&] {
            for (ChannelGroup* group = state.groups; group != nullptr; group = group->m_Next)
            {
                if (group != state.master)
                    KitFree(group->m_Buffer, kMemoryGeneral);
                group->m_Buffer = nullptr;
            }
            state.reverbUnit.Free();
            KitFree(state.channels, kMemoryGeneral);
            for (float** one : { &state.mix, &state.scratch, &state.dspOut, &state.channelMix, &state.reverbIn, &state.block })
            {
                KitFree(*one, kMemoryGeneral);
                *one = nullptr;
            }
            KitDelete(state.output);
            state.channels = nullptr;
            state.output = nullptr;
        };
        // All allocations are made before any is tested, so one check and one undo serve them all.
        if (state.channels == nullptr || state.mix == nullptr || state.scratch == nullptr || state.dspOut == nullptr ||
            state.channelMix == nullptr || state.reverbIn == nullptr || state.block == nullptr || state.output == nullptr ||
            !buffers)
        {
            undo();
            return kErrMemory;
        }
        state.reverbConfigured = false;
        // Past every generation the last init gave out, so no handle from before a close matches again.
        ++state.generationBase;
        for (int i = 0; i < maxChannels; ++i)
        {
            // KitAlloc gives raw memory, so each slot is constructed in place before its
            // generation is set. The base rises with every init: if the last run ended at 9, the
            // new slots start at 10.
            new (&state.channels[i]) ChannelSlot();
            state.channels[i].generation = state.generationBase;
        }
        state.maxChannels = maxChannels;
        Output& output = *state.output;
        output.type = type;
        output.system = this;
        output.channels = state.outputChannels;
        output.length = state.dspLength;
        output.count = state.dspCount;
        // The output learns its type, channels and block size before it is opened. If opening
        // fails, it is closed before undo frees it.
        const Result opened = output.Open(state, state.driver);
        if (opened != kOk)
        {
            output.Close();
            undo();
            return opened;
        }
        // The clock starts again from 0, so delay values worked out before a close do not carry
        // over to the new run.
        state.clock = 0;
        state.initialized = true;
        // The new thread needs the kit lock for its first block and this call still holds it, so
        // mixing starts only when mixerId is stored and init is done.
        state.mixer = std::thread(Mixer::Run, &state);
        state.mixerId = state.mixer.get_id();
        return kOk;
    }

    Result System::close()
    {
        State& state = *m_State;
        if (OnKitThread(state))
            return kErrBusyThread;
        {
            // Held for the test alone. The mixer needs the lock to finish its block, so joining it
            // with the lock held would hang both threads. Closing a system that is not running is
            // no error.
            std::lock_guard<std::mutex> hold(state.lock);
            if (!state.initialized)
                return kOk;
        }
        // Stop makes WaitForBlock answer false, the thread leaves its loop, and the join below can
        // return. The output itself is freed only after that.
        state.output->Stop();
        if (state.mixer.joinable())
            state.mixer.join();
        std::lock_guard<std::mutex> hold(state.lock);
        state.output->Close();
        KitDelete(state.output);
        state.output = nullptr;
        for (int i = 0; i < state.maxChannels; ++i)
        {
            // Freed one by one so that the channels' decoders are handed on before the array goes.
            if (state.channels[i].inUse)
                Mixer::Free(state.channels[i]);
            // Keeps the highest generation any slot reached: with a base of 3 and slots at 5 and 9
            // the base becomes 9, and the next init begins at 10.
            if (state.channels[i].generation > state.generationBase)
                state.generationBase = state.channels[i].generation;
        }
        KitFree(state.channels, kMemoryGeneral);
        state.channels = nullptr;
        for (ChannelGroup* group = state.groups; group != nullptr; group = group->m_Next)
        {
            if (group != state.master)
                KitFree(group->m_Buffer, kMemoryGeneral);
            group->m_Buffer = nullptr;
        }
        state.reverbUnit.Free();
        for (float** one : { &state.mix, &state.scratch, &state.dspOut, &state.channelMix, &state.reverbIn, &state.block })
        {
            KitFree(*one, kMemoryGeneral);
            *one = nullptr;
        }
        // Loops over the channels now make no pass, which matters because the array they would
        // read is gone.
        state.maxChannels = 0;
        state.initialized = false;
        return kOk;
    }

    // Does no work of its own, since mixing runs on its own thread; it reports whether the system
    // is running.
    Result System::update()
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        return m_State->initialized ? kOk : kErrNotInitialized;
    }

    namespace
    {
        // UTF-16 to UTF-8 for a path; false when it does not fit.
        bool Utf16ToUtf8(const char16_t* text, char* out, size_t capacity)
        {
            size_t n = 0;
            for (size_t i = 0; text[i] != 0; ++i)
            {
                uint32_t code = text[i];
                // A high surrogate joins with the low one after it. Looking one unit ahead stays
                // inside the text, because the terminator is not a low surrogate and ends the
                // test. A surrogate without its partner is written as three bytes like any other
                // unit.
                if (code >= 0xD800 && code < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
                {
                    // Example: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
                    // extra step of i skips the second half.
                    code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
                    ++i;
                }
                unsigned char bytes[4];
                size_t count;
                if (code < 0x80)
                {
                    bytes[0] = static_cast<unsigned char>(code);
                    count = 1;
                }
                else if (code < 0x800)
                {
                    // The first byte carries the top bits and each further byte six more: E9 gives
                    // C3 A9.
                    bytes[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
                    bytes[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
                    count = 2;
                }
                else if (code < 0x10000)
                {
                    bytes[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
                    bytes[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
                    bytes[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
                    count = 3;
                }
                else
                {
                    bytes[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
                    bytes[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
                    bytes[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
                    bytes[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
                    count = 4;
                }
                // The >= keeps a byte for the terminator: with a capacity of 4, three bytes fit
                // and four do not.
                if (n + count >= capacity)
                    return false;
                std::memcpy(out + n, bytes, count);
                n += count;
            }
            out[n] = 0;
            return true;
        }

        // Reads a path's bytes from offset (length bytes, or to the end when 0) into kit sample memory.
        Result ReadFileBytes(const char* path, unsigned int offset, unsigned int length, unsigned char** data,
                             unsigned int* bytes)
        {
            FILE* file = std::fopen(path, "rb");
            if (file == nullptr)
                return kErrFileNotFound;
            Result result = kOk;
            long size = -1;
            if (std::fseek(file, 0, SEEK_END) == 0)
                size = std::ftell(file);
            // An offset past the end is refused here. One exactly at the end passes and is caught
            // below, because no bytes are left.
            if (size < 0 || static_cast<unsigned long>(size) < offset || std::fseek(file, long(offset), SEEK_SET) != 0)
                result = kErrFileBad;
            else
            {
                unsigned long available = static_cast<unsigned long>(size) - offset;
                // A length of 0 takes all that is left. Asking for more than there is counts as an
                // error and is not shortened: 1000 bytes with an offset of 200 and a length of 900
                // leave 800 and fail.
                if (length != 0 && length < available)
                    available = length;
                else if (length != 0 && length > available)
                    result = kErrFileBad;
                if (result == kOk && (available == 0 || available > 0x7FFFFFFF))
                    result = kErrFileBad;
                if (result == kOk)
                {
                    *data = static_cast<unsigned char*>(KitAlloc(available, kMemorySampleData));
                    // The buffer belongs to the caller only on success. A short read frees it and
                    // sets the pointer back to null, and the size is written only when all bytes
                    // arrived.
                    if (*data == nullptr)
                        result = kErrMemory;
                    else if (std::fread(*data, 1, available, file) != available)
                    {
                        KitFree(*data, kMemorySampleData);
                        *data = nullptr;
                        result = kErrFileBad;
                    }
                    else
                        *bytes = static_cast<unsigned int>(available);
                }
            }
            std::fclose(file);
            return result;
        }
    }

    namespace
    {
        // A user file's bytes through its callbacks, from the record's file offset (the record's length, else
        // the size its open reports, else to its end). Open or read answering not-ready makes the sound not
        // ready; end of file with bytes ends the data.
        Result ReadUserFile(const void* name, Mode mode, const CreateSoundInfo& info, unsigned char** data, unsigned int* bytes)
        {
            unsigned int fileSize = 0;
            void* handle = nullptr;
            void* userData = nullptr;
            Result result = info.fileOpen(static_cast<const char*>(name), (mode & FMOD_UNICODE) != 0 ? 1 : 0, &fileSize, &handle,
                                          &userData);
            // Nothing was opened, so nothing is closed. From here on the function runs down to the
            // fileClose call whatever happens, which is why errors are stored in result and not
            // returned at once.
            if (result != kOk)
                return result;
            if (info.fileOffset != 0)
            {
                if (info.fileSeek == nullptr || info.fileSeek(handle, info.fileOffset, userData) != kOk)
                    result = kErrCouldNotSeek;
            }
            // 0 means that the size is not known and the file is read until it ends. A reported
            // size of 1000 with an offset of 200 gives 800; a reported size at or below the offset
            // counts as unknown, so the subtraction cannot wrap.
            size_t want = info.length != 0 ? info.length : (fileSize > info.fileOffset ? fileSize - info.fileOffset : 0);
            size_t capacity = want != 0 ? want : 65536;
            unsigned char* buffer = nullptr;
            size_t size = 0;
            while (result == kOk)
            {
                // True on the first pass and whenever the buffer is full. A full buffer ends the
                // reading if the size was known; otherwise the capacity doubles, from 65536 until
                // it has reached 0x40000000.
                if (buffer == nullptr || size == capacity)
                {
                    if (buffer != nullptr)
                    {
                        if (want != 0 || capacity >= 0x40000000)
                            break;  // all asked for is read
                        capacity *= 2;
                    }
                    unsigned char* grown = static_cast<unsigned char*>(KitAlloc(capacity, kMemorySampleData));
                    if (grown == nullptr)
                    {
                        result = kErrMemory;
                        break;
                    }
                    // The bytes read so far are carried over before the old buffer is freed. If
                    // the larger one cannot be had, the old one is still held and is freed with
                    // the error below.
                    if (size > 0)
                        std::memcpy(grown, buffer, size);
                    KitFree(buffer, kMemorySampleData);
                    buffer = grown;
                }
                const unsigned int ask = unsigned(capacity - size < 65536 ? capacity - size : 65536);
                unsigned int got = 0;
                const Result read = info.fileRead(handle, buffer + size, ask, &got, userData);
                // A callback that reports more than it was asked for is held to the request;
                // otherwise size would pass capacity and the next pass would write behind the
                // buffer.
                if (got > ask)
                    got = ask;
                size += got;
                // Bytes that come together with the end of the file were already counted above, so
                // they are kept. A good answer with no bytes also means the end, which keeps the
                // loop from turning forever.
                if (read == kErrEndOfFile || (read == kOk && got == 0))
                    break;
                if (read != kOk)
                    result = read;
            }
            if (info.fileClose != nullptr)
                info.fileClose(handle, userData);
            // A file without a single byte is treated as damaged, so on success the buffer is
            // never null.
            if (result == kOk && size == 0)
                result = kErrFileBad;
            if (result != kOk)
            {
                KitFree(buffer, kMemorySampleData);
                return result;
            }
            *data = buffer;
            *bytes = unsigned(size);
            return kOk;
        }

        // Links a made sound into the system; its mode gets a loop and a 2D/3D bit.
        void AddSound(System* system, Sound* created, Mode mode, void* userData)
        {
            created->m_System = system;
            created->m_Mode = mode;
            // A mode that names neither kind of loop gets loop off, and one that names neither 2D
            // nor 3D gets 2D, so later code finds a bit of each pair set.
            if ((created->m_Mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) == 0)
                created->m_Mode |= FMOD_LOOP_OFF;
            if ((created->m_Mode & (FMOD_2D | FMOD_3D)) == 0)
                created->m_Mode |= FMOD_2D;
            created->m_UserData = userData;
            System::State& state = *system->m_State;
            // Linking is the last step, so other threads find the sound in the list only when its
            // fields are filled in.
            std::lock_guard<std::mutex> hold(state.lock);
            created->m_Next = state.sounds;
            state.sounds = created;
        }

        // PCM of the record's format, channels and frequency.
        void SetRecordPcm(Sound* sound, const CreateSoundInfo& info, unsigned char* data, unsigned int bytes, SoundType type)
        {
            // The record's format and channels must have been checked before, since either at 0
            // would make this a division by zero. Frames are rounded down: 10 bytes of 16-bit
            // stereo give 2 frames.
            const unsigned int frameBytes = unsigned(BytesPerSampleOf(info.format) * info.channels);
            sound->m_Data = data;
            sound->m_Bytes = bytes;
            sound->m_Frames = bytes / frameBytes;
            sound->m_Channels = info.channels;
            sound->m_BytesPerSample = BytesPerSampleOf(info.format);
            sound->m_Format = info.format;
            sound->m_Type = type;
            sound->m_Frequency = float(info.defaultFrequency);
        }

        // A user sound: the record's format, channels and frequency; its bytes zeroed, then filled once by the
        // PCM read callback.
        Result CreateUserSound(System* system, Mode mode, CreateSoundInfo* info, Sound** sound)
        {
            if (info == nullptr || info->channels < 1 || info->channels > kMaxInputChannels || info->defaultFrequency <= 0 ||
                BytesPerSampleOf(info->format) == 0 || info->length == 0)
                return kErrInvalidParam;
            const unsigned int frameBytes = unsigned(BytesPerSampleOf(info->format) * info->channels);
            // Cut to whole frames: 1003 bytes of 16-bit stereo become 1000. A length shorter than
            // one frame becomes 0 and is refused as a bad format.
            const unsigned int bytes = info->length / frameBytes * frameBytes;
            if (bytes == 0)
                return kErrFormat;
            unsigned char* data = static_cast<unsigned char*>(KitAlloc(bytes, kMemorySampleData));
            Sound* created = data != nullptr ? KitNew<Sound>() : nullptr;
            if (created == nullptr)
            {
                KitFree(data, kMemorySampleData);
                return kErrMemory;
            }
            // What the callback leaves unwritten is heard as silence, as is the whole sound when
            // there is no callback.
            std::memset(data, 0, bytes);
            SetRecordPcm(created, *info, data, bytes, kTypeUser);
            created->m_UserData = info->userData;
            created->m_System = system;
            if (info->pcmReadCallback != nullptr)
            {
                // Filled before the sound is linked into the system, so a failing callback needs
                // no unlinking; the data and the sound are freed and the callback's result is
                // passed on.
                const Result filled = FillUserSample(system, created, *info);
                if (filled != kOk)
                {
                    KitFree(data, kMemorySampleData);
                    KitDelete(created);
                    return filled;
                }
            }
            AddSound(system, created, mode, info->userData);
            *sound = created;
            return kOk;
        }
    }

    Result System::createSound(const void* nameOrData, Mode mode, CreateSoundInfo* info, Sound** sound)
    {
        if (sound == nullptr)
            return kErrInvalidParam;
        *sound = nullptr;
        // The size shows which layout the caller was built with. It is tested before the other
        // fields are used, because with another layout they would lie elsewhere.
        if (info != nullptr && info->size != int(sizeof(CreateSoundInfo)))
            return kErrInvalidParam;
        // A user sound that is also a stream takes the stream path below and may come without a
        // name; any other user sound is made in full by CreateUserSound.
        const bool userStream = (mode & (FMOD_OPENUSER | FMOD_CREATESTREAM)) == (FMOD_OPENUSER | FMOD_CREATESTREAM);
        if ((mode & FMOD_OPENUSER) != 0 && !userStream)
            return CreateUserSound(this, mode, info, sound);
        if (nameOrData == nullptr && !userStream)
            return kErrInvalidParam;
        const bool raw = (mode & FMOD_OPENRAW) != 0;
        // Raw data has no header, so the record has to give channels, frequency and format. Later
        // code divides by the frame size, and these tests keep it from being 0.
        if (raw && (info == nullptr || info->channels < 1 || info->channels > kMaxInputChannels ||
                    info->defaultFrequency <= 0 || BytesPerSampleOf(info->format) == 0))
            return kErrInvalidParam;
        const SoundType suggested = info != nullptr ? info->suggestedType : kTypeUnknown;
        if (!raw && !userStream && (suggested == kTypeHardware || suggested == kTypeXma || suggested == kTypeRaw))
            return kErrFormat;
        // Streams are opened here and read as they play. A raw sound does not come this way, even
        // with the stream flag: it is read whole below.
        if (!raw && (mode & FMOD_CREATESTREAM) != 0)
        {
            Sound* created = KitNew<Sound>();
            if (created == nullptr)
                return kErrMemory;
            created->m_System = this;
            created->m_OwnsData = false;
            Result opened;
            {
                std::unique_lock<std::mutex> hold(m_State->lock);
                opened = OpenStream(this, created, nameOrData, mode, info, hold);
            }
            // The sound is not in the system's list yet, so a failed open only has to delete it.
            if (opened != kOk)
            {
                KitDelete(created);
                return opened;
            }
            AddSound(this, created, mode, info != nullptr ? info->userData : nullptr);
            *sound = created;
            return kOk;
        }
        unsigned char* data = nullptr;
        unsigned int bytes = 0;
        const bool pointed = (mode & FMOD_OPENMEMORY_POINT) != 0;
        const bool memory = pointed || (mode & FMOD_OPENMEMORY) != 0;
        if (memory)
        {
            if (info == nullptr || info->length == 0)
                return kErrInvalidParam;
            bytes = info->length;
            // Raw data that is not to be played in place is copied, so the caller may free the
            // memory after the call. Encoded data is not copied here: the decoder reads it during
            // this call, and a sound kept encoded makes its own copy below.
            if (pointed || !raw)
            {
                // Played in place (the caller keeps the memory alive), or only read by the decoder.
                data = static_cast<unsigned char*>(const_cast<void*>(nameOrData));
            }
            else
            {
                data = static_cast<unsigned char*>(KitAlloc(info->length, kMemorySampleData));
                if (data == nullptr)
                    return kErrMemory;
                std::memcpy(data, nameOrData, info->length);
            }
        }
        else if (info != nullptr && info->fileOpen != nullptr && info->fileRead != nullptr)
        {
            const Result read = ReadUserFile(nameOrData, mode, *info, &data, &bytes);
            if (read != kOk)
                return read;
        }
        else
        {
            char path[4096];
            const Result named = PathOf(nameOrData, mode, path, sizeof(path));
            if (named != kOk)
                return named;
            const Result read =
                ReadFileBytes(path, info != nullptr ? info->fileOffset : 0, info != nullptr ? info->length : 0, &data, &bytes);
            if (read != kOk)
                return read;
        }
        // Tells every exit below whether data has to be freed. It is false for memory played in
        // place and for encoded memory, which are the caller's, and true for raw memory that was
        // copied and for bytes read from a file.
        const bool ownsRead = !memory || (raw && !pointed);  // read from a path or user file, or copied

        if (!raw)
        {
            const SoundType found = ProbeSoundType(data, bytes);
            // A suggested type wins over what the bytes look like; without a suggestion the probe
            // decides.
            const SoundType type = suggested == kTypeUnknown ? found : suggested;
            const bool compressed = (mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0;
            // Staying encoded takes the caller's flag, a type of MPEG or Ogg Vorbis, and bytes
            // that bear the type out. MPEG is also accepted when the probe finds nothing.
            // Otherwise the sound is decoded whole below.
            bool keep = compressed && (type == kTypeMpeg || type == kTypeOggVorbis) &&
                        (type == found || (type == kTypeMpeg && found == kTypeUnknown));
            if (IsTrackerType(type) && type == found)
            {
                // A module decoded whole is held to a budget: a longer one decodes in blocks as it plays.
                const double seconds = TrackerSeconds(data, bytes);
                // The size is reckoned at four bytes per output frame and compared as double, so a
                // very long module cannot overflow it. A negative length means that the module
                // could not be read, and is refused just below before keep is used.
                keep = compressed || seconds * double(kOutputRate) * 4.0 > double(kMaxTrackerSampleBytes);
                if (seconds < 0.0)
                {
                    if (ownsRead)
                        KitFree(data, kMemorySampleData);
                    return kErrFormat;
                }
            }
            if (keep)
            {
                // Kept encoded: each channel decodes it on its own decoder.
                unsigned char* encoded = data;
                // The sound keeps these bytes for as long as it lives, so bytes in the caller's
                // memory are copied first. Bytes the call already owns are handed over without a
                // copy.
                if (!ownsRead)
                {
                    encoded = static_cast<unsigned char*>(KitAlloc(bytes, kMemorySampleData));
                    if (encoded == nullptr)
                        return kErrMemory;
                    std::memcpy(encoded, data, bytes);
                }
                Sound* created = KitNew<Sound>();
                if (created == nullptr)
                {
                    KitFree(encoded, kMemorySampleData);
                    return kErrMemory;
                }
                created->m_System = this;
                created->m_Encoded = encoded;
                created->m_EncodedBytes = bytes;
                created->m_Type = type;
                created->m_Mode = mode;
                // Runs on the finished sound before it is linked, so data that cannot be decoded
                // is reported here and not when the sound is first played.
                const Result probed = ProbeCompressed(created);
                if (probed != kOk)
                {
                    KitFree(encoded, kMemorySampleData);
                    KitDelete(created);
                    return probed;
                }
                AddSound(this, created, mode, info != nullptr ? info->userData : nullptr);
                *sound = created;
                return kOk;
            }
        }
        if (!raw)
        {
            DecodedPcm pcm;
            const Result decoded = DecodeSound(data, bytes, suggested, mode, &pcm);
            // The encoded bytes are no longer needed whether decoding worked or not, so they are
            // freed before the result is looked at.
            if (ownsRead)
                KitFree(data, kMemorySampleData);
            if (decoded != kOk)
                return decoded;
            Sound* created = KitNew<Sound>();
            if (created == nullptr)
            {
                KitFree(pcm.data, kMemorySampleData);
                return kErrMemory;
            }
            // The decoded buffer passes to the sound here; until now this function had to free it
            // if the sound could not be made.
            created->m_Data = pcm.data;
            created->m_Bytes = pcm.bytes;
            created->m_Frames = pcm.frames;
            created->m_Channels = pcm.channels;
            created->m_BytesPerSample = BytesPerSampleOf(pcm.format);
            created->m_Format = pcm.format;
            created->m_Type = pcm.type;
            created->m_Frequency = float(pcm.rate);
            created->m_EncodedBytes = bytes;
            AddSound(this, created, mode, info != nullptr ? info->userData : nullptr);
            *sound = created;
            return kOk;
        }

        const unsigned int frameBytes = unsigned(BytesPerSampleOf(info->format) * info->channels);
        Sound* created = nullptr;
        // The sound is allocated only if the data holds at least one frame. Both failures share
        // the cleanup, and the return below tells them apart by the same test on bytes.
        if (bytes < frameBytes || (created = KitNew<Sound>()) == nullptr)
        {
            if (ownsRead)
                KitFree(data, kMemorySampleData);
            return bytes < frameBytes ? kErrFormat : kErrMemory;
        }
        created->m_OwnsData = !pointed;
        // The mixer adds float samples as they are, so one NaN would spread through the sums of a
        // whole group. The copy is cleaned of such values once, here, and not at each read.
        if (!pointed)
            ZeroNonFinite(data, bytes, info->format);  // memory played in place stays the caller's
        SetRecordPcm(created, *info, data, bytes, kTypeRaw);
        created->m_EncodedBytes = bytes;
        AddSound(this, created, mode, info->userData);
        *sound = created;
        return kOk;
    }

    Result System::createChannelGroup(const char* name, ChannelGroup** group)
    {
        if (group == nullptr)
            return kErrInvalidParam;
        *group = nullptr;
        ChannelGroup* created = KitNew<ChannelGroup>();
        DSP* head = KitNew<DSP>();
        if (created == nullptr || head == nullptr)
        {
            KitDelete(head);
            KitDelete(created);
            return kErrMemory;
        }
        created->m_System = this;
        if (name != nullptr)
        {
            std::strncpy(created->m_Name, name, sizeof(created->m_Name) - 1);
        }
        // Built like the master's head in System_Create: marked as a head, kept off the dsps list
        // and freed with the group.
        head->m_System = this;
        head->m_Group = created;
        head->m_IsHead = true;
        created->m_Head = head;
        std::lock_guard<std::mutex> hold(m_State->lock);
        // While the system runs, a group needs its buffer at once, because the next block may mix
        // into it; before init it goes without, and init gives it one. The lock is held through to
        // the linking, so init or close cannot fall in between.
        if (m_State->initialized)
        {
            created->m_Buffer = static_cast<float*>(KitAlloc(sizeof(float) * m_State->dspLength * 2, kMemoryGeneral));
            if (created->m_Buffer == nullptr)
            {
                KitDelete(head);
                KitDelete(created);
                return kErrMemory;
            }
        }
        // New groups hang below the master until addGroup moves them.
        created->m_Parent = m_State->master;
        created->m_Next = m_State->groups;
        m_State->groups = created;
        *group = created;
        return kOk;
    }

    Result System::getMasterChannelGroup(ChannelGroup** group)
    {
        if (group == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_State->lock);
        *group = m_State->master;
        return kOk;
    }

    namespace
    {
        // A free channel, else the busy one to steal (its channel ended); -1 when none may be taken. A channel
        // whose callback is running is neither free nor stolen. Called with the kit lock held.
        int TakeSlot(System::State& state, int priority)
        {
            int chosen = -1;
            // Takes the first slot that is idle. A slot that was freed while its callback still
            // runs is passed over, since the mixer will touch it once more when the callback
            // returns.
            for (int i = 0; i < state.maxChannels && chosen < 0; ++i)
                if (!state.channels[i].inUse && !state.channels[i].inFlight)
                    chosen = i;
            if (chosen < 0)
            {
                for (int i = 0; i < state.maxChannels; ++i)
                {
                    const ChannelSlot& busy = state.channels[i];
                    // A larger number is less important, and only channels at the new sound's
                    // number or above may be stolen. For a new sound at 128, a channel at 100 is
                    // passed over, while ones at 128 and 200 could go.
                    if (busy.priority < priority || busy.inFlight)
                        continue;
                    // Picks the largest number, and among equals the one started first. Of
                    // channels at 128, 200 and 200, the older of the two at 200 ends.
                    if (chosen < 0 || busy.priority > state.channels[chosen].priority ||
                        (busy.priority == state.channels[chosen].priority && busy.order < state.channels[chosen].order))
                        chosen = i;
                }
                if (chosen < 0)
                    return -1;
                FreeSlot(state.channels[chosen]);
            }
            ChannelSlot& slot = state.channels[chosen];
            // Carried over the reset. A fresh slot would start with its default generation, and
            // old handles could then match the new channel.
            const uint32_t generation = slot.generation;
            slot = ChannelSlot();
            slot.generation = generation;
            slot.inUse = true;
            slot.group = state.master;
            slot.priority = priority;
            // A count that rises with every start, so comparing two slots tells which began first.
            slot.order = ++state.playOrder;
            return chosen;
        }
    }

    Result System::playSound(Sound* sound, bool paused, Channel* channel)
    {
        // Cleared before anything is tested, so after a failed call the caller holds an empty
        // handle and not the one from before.
        if (channel != nullptr)
            *channel = Channel();
        if (sound == nullptr || channel == nullptr || sound->m_System != this)
            return kErrInvalidParam;
        // A compressed sample decodes on each channel's own decoder, opened here.
        Stream* decoder = nullptr;
        // Opened before the lock is taken. From here on a failing path must go through refuse, or
        // the decoder would be left behind.
        if (sound->m_Encoded != nullptr && (decoder = OpenChannelDecoder(*m_State, sound)) == nullptr)
            return kErrMemory;
        std::unique_lock<std::mutex> hold(m_State->lock);
        State& state = *m_State;
        auto refuse = [&](Result result) {
            if (decoder != nullptr)
                DiscardChannelDecoder(decoder);
            return result;
        };
        if (!state.initialized)
            return refuse(kErrNotInitialized);
        if ((sound->m_Mode & FMOD_CREATESTREAM) != 0)
        {
            // A stream feeds one channel at a time: the older one ends.
            for (int i = 0; i < state.maxChannels; ++i)
            {
                ChannelSlot& older = state.channels[i];
                if (!older.inUse || older.sound != sound)
                    continue;
                // The wait gives up the lock, so the channel may end or its slot may be reused
                // meanwhile. That is why the same test is made again before it is freed.
                if (!WaitForCallbacks(state, hold, [&] { return !older.inFlight; }))
                    return refuse(kErrBusyThread);
                if (older.inUse && older.sound == sound)
                    Mixer::Free(older);
            }
        }
        const int chosen = TakeSlot(state, sound->m_Priority);
        if (chosen < 0)
            return refuse(kErrChannelAlloc);
        ChannelSlot& slot = state.channels[chosen];
        slot.sound = sound;
        // Frequency and mode are copied to the channel. Changing them on the channel leaves the
        // sound as it was, and changing the sound's mode counts for channels started later.
        slot.frequency = sound->m_Frequency;
        slot.mode = sound->m_Mode;
        slot.paused = paused;
        // The stream belongs to the sound and may stand where the last channel left it, so it is
        // started over for the new one.
        if (sound->m_Stream != nullptr)
            RestartStream(state, *sound->m_Stream);
        if (decoder != nullptr)
        {
            slot.stream = decoder;
            StartChannelDecoder(state, decoder);
        }
        // The stream or decoder does its own wrapping at the end, so it has to know whether the
        // channel loops.
        if (Stream* stream = StreamOf(slot))
            SetStreamLoop(state, *stream, (slot.mode & FMOD_LOOP_NORMAL) != 0);
        *channel = Channel(this, uint64_t(chosen + 1) | uint64_t(slot.generation) << 32);
        return kOk;
    }

    Result System::playDSP(DSP* dsp, bool paused, Channel* channel)
    {
        if (channel != nullptr)
            *channel = Channel();
        if (dsp == nullptr || channel == nullptr || dsp->m_System != this || dsp->m_IsHead)
            return kErrInvalidParam;
        std::unique_lock<std::mutex> hold(m_State->lock);
        State& state = *m_State;
        if (!state.initialized)
            return kErrNotInitialized;
        if (!WaitForCallbacks(state, hold, [&] { return !dsp->m_InFlight; }))
            return kErrBusyThread;
        // A DSP sounds in one place at a time: this takes it out of its group or ends the channel
        // that played it. It happens before a slot is taken, so the DSP stays detached even if no
        // channel can be had.
        DetachDsp(state, *dsp);
        const int chosen = TakeSlot(state, kDefaultPriority);
        if (chosen < 0)
            return kErrChannelAlloc;
        ChannelSlot& slot = state.channels[chosen];
        slot.dsp = dsp;
        // A DSP produces samples at the output rate, so that is the frequency the channel reports.
        slot.frequency = float(kOutputRate);
        slot.mode = FMOD_LOOP_OFF | FMOD_2D;
        slot.paused = paused;
        *channel = Channel(this, uint64_t(chosen + 1) | uint64_t(slot.generation) << 32);
        return kOk;
    }

    Result System::setStreamBufferSize(unsigned int size, TimeUnit unit)
    {
        // The size is accepted in bytes only, from 256 up to 16777216 (1 << 24).
        if (unit != kTimeUnitPcmBytes || size < 256 || size > (1u << 24))
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_State->lock);
        m_State->streamBufferSize = size;
        return kOk;
    }

    // The 64-bit clock is given in two halves under one lock, so they belong together: 0x100000200
    // comes out as high 1 and low 0x200. Channel::setDelay takes the same two halves.
    Result System::getDSPClock(unsigned int* high, unsigned int* low)
    {
        if (high == nullptr || low == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_State->lock);
        *high = unsigned(m_State->clock >> 32);
        *low = unsigned(m_State->clock & 0xFFFFFFFFu);
        return kOk;
    }

    Result System::getChannel(int index, Channel* channel)
    {
        if (channel == nullptr)
            return kErrInvalidParam;
        *channel = Channel();
        std::lock_guard<std::mutex> hold(m_State->lock);
        const State& state = *m_State;
        if (!state.initialized)
            return kErrNotInitialized;
        if (index < 0 || index >= state.maxChannels)
            return kErrInvalidParam;
        const ChannelSlot& slot = state.channels[index];
        // An index in range whose slot is idle answers kOk with an empty handle.
        if (slot.inUse)
            *channel = Channel(this, uint64_t(index + 1) | uint64_t(slot.generation) << 32);
        return kOk;
    }

    // ---- channel ---------------------------------------------------------------------------------------

    ChannelSlot* FindSlot(System::State& state, uint64_t handle)
    {
        // The kit lock must be held. For an empty handle, with a low half of 0, the subtraction
        // wraps to 0xFFFFFFFF, which is beyond any channel count, so it is refused by the range
        // test.
        const uint32_t index = uint32_t(handle & 0xFFFFFFFFu) - 1;
        if (!state.initialized || index >= uint32_t(state.maxChannels))
            return nullptr;
        ChannelSlot& slot = state.channels[index];
        // The index alone is not enough: the slot may have been given to another sound since. Each
        // ending raises the generation, so only the handle made for the present channel matches.
        if (!slot.inUse || slot.generation != uint32_t(handle >> 32))
            return nullptr;
        return &slot;
    }

    void FreeSlot(ChannelSlot& slot) { Mixer::Free(slot); }

    float SampleAt(const Sound& sound, unsigned int frame, int channel) { return Mixer::SampleAt(sound, frame, channel); }

    Result PathOf(const void* name, Mode mode, char* path, size_t capacity)
    {
        if ((mode & FMOD_UNICODE) != 0)
            return Utf16ToUtf8(static_cast<const char16_t*>(name), path, capacity) ? kOk : kErrInvalidParam;
        const char* text = static_cast<const char*>(name);
        // >= and not >, because the terminator needs a place as well: a text of 4095 characters is
        // the longest that fits the 4096 bytes createSound gives.
        if (std::strlen(text) >= capacity)
            return kErrInvalidParam;
        std::strcpy(path, text);
        return kOk;
    }

    Result Channel::stop()
    {
        if (m_System == nullptr)
            return kErrInvalidHandle;
        System::State& state = *m_System->m_State;
        std::unique_lock<std::mutex> hold(state.lock);
        ChannelSlot* slot = FindSlot(state, m_Handle);
        if (slot == nullptr)
            return kErrInvalidHandle;
        if (!WaitForCallbacks(state, hold, [&] { return !slot->inFlight; }))
            return kErrBusyThread;
        // Looked up again because the wait gave up the lock. The channel may have ended by itself
        // or been stolen meanwhile, and freeing the slot then could stop somebody else's sound.
        slot = FindSlot(state, m_Handle);
        if (slot == nullptr)
            return kErrInvalidHandle;
        Mixer::Free(*slot);
        return kOk;
    }

    Result Channel::setPaused(bool paused)
    {
        // The mixer leaves out a paused channel, so its position stands still. Its delays do not:
        // they are clock values, and the clock goes on, so an end delay can pass during the pause.
        return With([&](ChannelSlot& slot, System::State&) {
            slot.paused = paused;
            return kOk;
        });
    }

    Result Channel::getPaused(bool* paused)
    {
        if (paused == nullptr)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            *paused = slot.paused;
            return kOk;
        });
    }

    Result Channel::setVolume(float volume)
    {
        // Values above 1 are allowed and amplify. NaN fails the comparison, and infinity is
        // refused by itself.
        if (!(volume >= 0.0f) || !std::isfinite(volume))
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.volume = volume;
            return kOk;
        });
    }

    Result Channel::getVolume(float* volume)
    {
        if (volume == nullptr)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            *volume = slot.volume;
            return kOk;
        });
    }

    Result Channel::setFrequency(float frequency)
    {
        // The frequency must be above 0, so a sound can be neither frozen nor played backwards
        // this way; setPaused does the former.
        if (!(frequency > 0.0f) || frequency > 1.0e6f)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.frequency = frequency;
            return kOk;
        });
    }

    Result Channel::getFrequency(float* frequency)
    {
        if (frequency == nullptr)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            *frequency = slot.frequency;
            return kOk;
        });
    }

    Result Channel::setPan(float pan)
    {
        if (!(pan >= -1.0f && pan <= 1.0f))
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.pan = pan;
            return kOk;
        });
    }

    Result Channel::setDelay(int type, unsigned int clockHigh, unsigned int clockLow)
    {
        if (type != 0 && type != 1)
            return kErrInvalidParam;
        // Type 0 is the start and type 1 the end, both as system clock values. A clock of 0 takes
        // the delay away, since the mixer treats 0 as not set.
        const uint64_t clock = uint64_t(clockHigh) << 32 | clockLow;
        return With([&](ChannelSlot& slot, System::State&) {
            (type == 0 ? slot.delayStart : slot.delayEnd) = clock;
            return kOk;
        });
    }

    Result Channel::getDelay(int type, unsigned int* clockHigh, unsigned int* clockLow)
    {
        if ((type != 0 && type != 1) || clockHigh == nullptr || clockLow == nullptr)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            const uint64_t clock = type == 0 ? slot.delayStart : slot.delayEnd;
            *clockHigh = unsigned(clock >> 32);
            *clockLow = unsigned(clock & 0xFFFFFFFFu);
            return kOk;
        });
    }

    Result Channel::setMute(bool mute)
    {
        return With([&](ChannelSlot& slot, System::State&) {
            slot.mute = mute;
            return kOk;
        });
    }

    Result Channel::setPriority(int priority)
    {
        // 0 is the most important: such a channel can be stolen only by a sound that also has
        // priority 0.
        if (priority < 0 || priority > 256)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.priority = priority;
            return kOk;
        });
    }

    Result Channel::setPosition(unsigned int position, TimeUnit unit)
    {
        return With([&](ChannelSlot& slot, System::State& state) {
            if (slot.sound == nullptr)
                return kErrInvalidParam;  // a played DSP has no position
            Sound& sound = *slot.sound;
            uint64_t frame;
            switch (unit)
            {
                // The frame is held in 64 bits, so a large time in milliseconds becomes a large
                // frame that fails the range test and does not wrap into the sound. 500 ms at
                // 44100 gives frame 22050.
                case kTimeUnitMs: frame = uint64_t(double(position) * double(sound.m_Frequency) / 1000.0); break;
                case kTimeUnitPcm: frame = position; break;
                // Bytes are rounded down to a whole frame: 1003 bytes of 16-bit stereo give frame
                // 250.
                case kTimeUnitPcmBytes: frame = position / unsigned(sound.m_BytesPerSample * sound.m_Channels); break;
                default: return kErrInvalidParam;
            }
            if (Stream* stream = StreamOf(slot))
            {
                // Served by the stream thread; silent until it has moved.
                const unsigned int length = sound.m_Stream != nullptr ? sound.m_StreamFrames : sound.m_Frames;
                // A length of 0 means that it is not known, and the seek is then passed on without
                // a limit.
                if (length != 0 && frame >= length)
                    return kErrInvalidParam;
                SeekStream(state, *stream, frame);
                return kOk;
            }
            // Refusing the end itself keeps the position below the frame count, which the mixer
            // needs because it reads the frame at that position without a check.
            if (frame >= sound.m_Frames)
                return kErrInvalidParam;
            slot.position = double(frame);
            return kOk;
        });
    }

    Result Channel::getPosition(unsigned int* position, TimeUnit unit)
    {
        if (position == nullptr)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            if (slot.sound == nullptr)
            {
                *position = 0;
                return kOk;
            }
            const Sound& sound = *slot.sound;
            const Stream* stream = StreamOf(slot);
            // For a stream the place is asked of the stream; for plain data the fraction of the
            // position is dropped, so the answer is the frame being played.
            const uint64_t frame = stream != nullptr ? StreamPosition(*stream, slot.position) : uint64_t(slot.position);
            switch (unit)
            {
                case kTimeUnitMs: *position = unsigned(double(frame) * 1000.0 / double(sound.m_Frequency)); break;
                case kTimeUnitPcm: *position = unsigned(frame); break;
                case kTimeUnitPcmBytes: *position = unsigned(frame * unsigned(sound.m_BytesPerSample * sound.m_Channels)); break;
                default: return kErrInvalidParam;
            }
            return kOk;
        });
    }

    Result Channel::setChannelGroup(ChannelGroup* group)
    {
        if (group == nullptr || group->m_System != m_System)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            // The mixer looks the group up again in each block, so the channel moves over from one
            // block to the next.
            slot.group = group;
            return kOk;
        });
    }

    Result Channel::getChannelGroup(ChannelGroup** group)
    {
        if (group == nullptr)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            *group = slot.group;
            return kOk;
        });
    }

    Result Channel::isPlaying(bool* playing)
    {
        if (playing == nullptr)
            return kErrInvalidParam;
        *playing = false;
        // The lambda runs only if the handle still names a channel. Once the channel has ended,
        // playing keeps the false from above and the call answers an error as well. A paused
        // channel counts as playing.
        return With([&](ChannelSlot&, System::State&) {
            *playing = true;
            return kOk;
        });
    }

    Result Channel::getCurrentSound(Sound** sound)
    {
        if (sound == nullptr)
            return kErrInvalidParam;
        *sound = nullptr;
        return With([&](ChannelSlot& slot, System::State&) {
            *sound = slot.sound;
            return kOk;
        });
    }

    namespace
    {
        // Loop and 2D/3D bits of a mode given to setMode: one of each pair at most.
        bool ApplyMode(Mode* target, Mode mode)
        {
            if ((mode & FMOD_LOOP_OFF) && (mode & FMOD_LOOP_NORMAL))
                return false;
            if ((mode & FMOD_2D) && (mode & FMOD_3D))
                return false;
            // Only a pair that the new mode mentions is replaced; other bits are ignored. A target
            // with loop off and 2D that is given just 3D becomes loop off and 3D. Both conflicts
            // are tested first, so a refused mode changes nothing.
            if (mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL))
                *target = (*target & ~Mode(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) | (mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL));
            if (mode & (FMOD_2D | FMOD_3D))
                *target = (*target & ~Mode(FMOD_2D | FMOD_3D)) | (mode & (FMOD_2D | FMOD_3D));
            return true;
        }
    }

    Result Channel::setMode(Mode mode)
    {
        return With([&](ChannelSlot& slot, System::State& state) {
            if (!ApplyMode(&slot.mode, mode))
                return kErrInvalidParam;
            // A stream has been told about looping at the start and wraps by itself, so a change
            // has to be passed on to it; for plain data the mixer reads the slot's mode in each
            // block.
            if (Stream* stream = StreamOf(slot))
                SetStreamLoop(state, *stream, (slot.mode & FMOD_LOOP_NORMAL) != 0);
            return kOk;
        });
    }

    Result Channel::getMode(Mode* mode)
    {
        if (mode == nullptr)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            *mode = slot.mode;
            return kOk;
        });
    }

    Result Channel::setUserData(void* data)
    {
        return With([&](ChannelSlot& slot, System::State&) {
            slot.userData = data;
            return kOk;
        });
    }

    Result Channel::getUserData(void** data)
    {
        if (data == nullptr)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            *data = slot.userData;
            return kOk;
        });
    }

    // ---- channel group ---------------------------------------------------------------------------------

    Result ChannelGroup::setVolume(float volume)
    {
        if (!(volume >= 0.0f) || !std::isfinite(volume))
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        m_Volume = volume;
        return kOk;
    }

    Result ChannelGroup::getVolume(float* volume)
    {
        if (volume == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        *volume = m_Volume;
        return kOk;
    }

    Result ChannelGroup::addGroup(ChannelGroup* group)
    {
        if (group == nullptr || group->m_System != m_System)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        // The master is the root of the tree and has no parent, and the mixer relies on it being
        // there.
        if (group == m_System->m_State->master)
            return kErrInvalidParam;
        // Climbs from this group to the master. Meeting the group on the way means it would end up
        // below itself, and the walks along m_Parent would then never finish. The climb starts at
        // this group, so a group cannot be put under itself either.
        for (const ChannelGroup* above = this; above != nullptr; above = above->m_Parent)
            if (above == group)
                return kErrInvalidParam;
        // Nothing else has to move: the list of groups has no order that matters, since the mixer
        // works out each group's depth in every block.
        group->m_Parent = this;
        return kOk;
    }

    Result ChannelGroup::getParentGroup(ChannelGroup** parent)
    {
        if (parent == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        *parent = m_Parent;
        return kOk;
    }

    Result ChannelGroup::getDSPHead(DSP** dsp)
    {
        if (dsp == nullptr)
            return kErrInvalidParam;
        *dsp = m_Head;
        return kOk;
    }

    Result ChannelGroup::getName(char* name, int length)
    {
        if (name == nullptr || length <= 0)
            return kErrInvalidParam;
        // A name that is too long is cut, and the last byte is always set to 0: a length of 4
        // gives the first three characters.
        std::strncpy(name, m_Name, size_t(length) - 1);
        name[length - 1] = 0;
        return kOk;
    }

    Result ChannelGroup::release()
    {
        System::State& state = *m_System->m_State;
        {
            std::unique_lock<std::mutex> hold(state.lock);
            if (this == state.master)
                return kErrInvalidParam;
            // The mixer uses the group's buffer while one of its DSPs runs a callback, so the
            // group may not go before the count is back to 0.
            if (!WaitForCallbacks(state, hold, [&] { return m_InFlight == 0; }))
                return kErrBusyThread;
            // Channels play on in the master instead of ending; without this their slots would
            // point to freed memory.
            for (int i = 0; i < state.maxChannels; ++i)
                if (state.channels[i].inUse && state.channels[i].group == this)
                    state.channels[i].group = state.master;
            // One pass does two jobs: children move up to the master, and the group itself is
            // unlinked. After the unlinking the link is not advanced, because it already holds the
            // next group, which has to be tested too.
            for (ChannelGroup** link = &state.groups; *link != nullptr;)
            {
                if ((*link)->m_Parent == this)
                    (*link)->m_Parent = state.master;
                if (*link == this)
                    *link = m_Next;
                else
                    link = &(*link)->m_Next;
            }
            // The DSPs are let go but not freed. They stay on the system's list, and their owners
            // can add them to another group or release them.
            while (m_Chain != nullptr)
            {
                DSP* dsp = m_Chain;
                m_Chain = dsp->m_ChainNext;
                dsp->m_ChainNext = nullptr;
                dsp->m_Group = nullptr;
            }
        }
        // Once the lock is released, no list, slot or child points to this group any more, so its
        // memory can go without the lock.
        KitFree(m_Buffer, kMemoryGeneral);
        KitDelete(m_Head);
        KitDelete(this);
        return kOk;
    }

    // ---- sound -----------------------------------------------------------------------------------------

    Result Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* length1,
                       unsigned int* length2)
    {
        if (ptr1 == nullptr || ptr2 == nullptr || length1 == nullptr || length2 == nullptr)
            return kErrInvalidParam;
        *ptr1 = nullptr;
        *ptr2 = nullptr;
        *length1 = 0;
        *length2 = 0;
        if (offset >= m_Bytes || length == 0 || m_Stream != nullptr)
            return kErrInvalidParam;  // a stream's data is its decoder's
        if (m_Encoded != nullptr && IsTrackerType(m_Type) && m_Bytes > kMaxTrackerSampleBytes)
            return kErrMemory;  // kept encoded because it is too long to decode whole
        // Decoded at the first lock and kept until the sound is released, so later locks reuse the
        // same buffer.
        if (m_Encoded != nullptr && m_Locked16 == nullptr)
        {
            // A compressed sample's range is decoded to 16-bit for the lock.
            DecodedPcm pcm;
            const Result decoded = DecodeSound(m_Encoded, m_EncodedBytes, m_Type, m_Mode, &pcm);
            if (decoded != kOk)
                return decoded;
            // The ranges below are measured by m_Bytes, so a decoded buffer that is shorter would
            // let a lock reach past its end.
            if (pcm.bytes < m_Bytes)
            {
                KitFree(pcm.data, kMemorySampleData);
                return kErrFormat;
            }
            m_Locked16 = pcm.data;
        }
        unsigned char* const data = m_Encoded != nullptr ? m_Locked16 : m_Data;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        // The region wraps round like a ring. With 1000 bytes, offset 800 and length 500, the
        // first part has 200 bytes and the second, from the start of the data, 300. The second
        // part is never longer than the offset, so the two cannot overlap: a length of 1200 gives
        // 200 and 800.
        const unsigned int first = length < m_Bytes - offset ? length : m_Bytes - offset;
        const unsigned int rest = length - first;
        const unsigned int second = rest < offset ? rest : offset;
        *ptr1 = data + offset;
        *length1 = first;
        if (second > 0)
        {
            *ptr2 = data;
            *length2 = second;
        }
        m_Locked = true;
        return kOk;
    }

    Result Sound::unlock(void* ptr1, void* ptr2, unsigned int length1, unsigned int length2)
    {
        unsigned char* const data = m_Encoded != nullptr ? m_Locked16 : m_Data;
        if (data == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        const unsigned char* first = static_cast<const unsigned char*>(ptr1);
        // The first part must lie inside the data, and the second, if there is one, must start at
        // its beginning. The room left is compared as data + m_Bytes - first, so a huge length
        // cannot wrap past the test.
        if (!m_Locked || first < data || first >= data + m_Bytes || length1 > size_t(data + m_Bytes - first) ||
            (ptr2 != nullptr && (ptr2 != data || length2 > m_Bytes)))
            return kErrInvalidParam;
        // What was written through the lock is mixed from here on.
        if (m_Encoded == nullptr)
        {
            ZeroNonFinite(static_cast<unsigned char*>(ptr1), length1, m_Format);
            ZeroNonFinite(static_cast<unsigned char*>(ptr2), length2, m_Format);
        }
        m_Locked = false;
        return kOk;
    }

    // Volume 1 and pan 0 are the same for all sounds; only the frequency and the priority are kept
    // per sound.
    Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
    {
        if (frequency != nullptr)
            *frequency = m_Frequency;
        if (volume != nullptr)
            *volume = 1.0f;
        if (pan != nullptr)
            *pan = 0.0f;
        if (priority != nullptr)
            *priority = m_Priority;
        return kOk;
    }

    Result Sound::getLength(unsigned int* length, TimeUnit unit)
    {
        if (length == nullptr)
            return kErrInvalidParam;
        switch (unit)
        {
            // The product is formed in 64 bits: 10000000 frames times 1000 would not fit in 32. At
            // 44100 they come to 226757 ms.
            case kTimeUnitMs: *length = unsigned(uint64_t(m_Stream != nullptr ? m_StreamFrames : m_Frames) * 1000 / uint64_t(m_Frequency)); return kOk;
            case kTimeUnitPcm: *length = m_Stream != nullptr ? m_StreamFrames : m_Frames; return kOk;
            // For a stream the length in bytes is that of its encoded data; for other sounds it is
            // that of the samples.
            case kTimeUnitPcmBytes: *length = (m_Mode & FMOD_CREATESTREAM) != 0 ? m_EncodedBytes : m_Bytes; return kOk;
            default: return kErrInvalidParam;
        }
    }

    Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
    {
        if (type != nullptr)
            *type = m_Type;
        if (format != nullptr)
            *format = m_Format;
        if (channels != nullptr)
            *channels = m_Channels;
        if (bits != nullptr)
            *bits = m_BytesPerSample * 8;
        return kOk;
    }

    Result Sound::setMode(Mode mode)
    {
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        // Channels that are already playing keep the mode they copied in playSound; the new one
        // counts from the next play.
        return ApplyMode(&m_Mode, mode) ? kOk : kErrInvalidParam;
    }

    Result Sound::getMode(Mode* mode)
    {
        if (mode == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        *mode = m_Mode;
        return kOk;
    }

    Result Sound::getUserData(void** data)
    {
        if (data == nullptr)
            return kErrInvalidParam;
        *data = m_UserData;
        return kOk;
    }

    Result Sound::setUserData(void* data)
    {
        m_UserData = data;
        return kOk;
    }

    Result Sound::release()
    {
        System::State& state = *m_System->m_State;
        {
            std::unique_lock<std::mutex> hold(state.lock);
            // Covers every channel that plays this sound. The whole list is searched again at each
            // wake, because channels may start or end while the lock is released.
            const bool idle = WaitForCallbacks(state, hold, [&] {
                for (int i = 0; i < state.maxChannels; ++i)
                    if (state.channels[i].inUse && state.channels[i].sound == this && state.channels[i].inFlight)
                        return false;
                return true;
            });
            if (!idle)
                return kErrBusyThread;
            // The channels have to end before the data is freed, since the mixer reads it directly
            // through slot.sound.
            for (int i = 0; i < state.maxChannels; ++i)
                if (state.channels[i].inUse && state.channels[i].sound == this)
                    Mixer::Free(state.channels[i]);
            CloseStream(state, this, hold);
            // Ending the channels above only handed their decoders on, and these may still be
            // reading the encoded bytes. If they cannot be waited for, the call answers busy with
            // the sound still linked, so that it can be released again later.
            if (m_Encoded != nullptr && !WaitForChannelDecoders(state, this, hold))
                return kErrBusyThread;
            for (Sound** link = &state.sounds; *link != nullptr; link = &(*link)->m_Next)
                if (*link == this)
                {
                    *link = m_Next;
                    break;
                }
        }
        // Memory that is played in place stays with the caller. The encoded bytes and the buffer
        // decoded for lock() belong to the sound in any case.
        if (m_OwnsData)
            KitFree(m_Data, kMemorySampleData);
        KitFree(m_Encoded, kMemorySampleData);
        KitFree(m_Locked16, kMemorySampleData);
        KitDelete(this);
        return kOk;
    }
}
