// The kit's outputs: no sound, the WAV sink, SDL2 audio and test capture.

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Kits/SoundKit/SoundKitState.h"

namespace FMOD
{
    namespace
    {
        // Open and Close also set and clear a capture device's m_Output under this mutex. Close
        // takes it before the output's wait mutex, so code that needs both has to keep that order
        // or it can deadlock.
        std::mutex s_Settings;
        CaptureDevice* s_Capture = nullptr;
        // A first byte of 0 means that no path is set, and opening a WAV output then fails with
        // kErrOutputInit.
        char s_WavPath[4096] = {};
        // Null selects the steady clock. Open copies the pointer, so a change reaches outputs
        // opened later, not one that is already running.
        double (*s_OutputClock)() = nullptr;

        constexpr size_t kWavBuffer = 1 << 16;

        // Writes the low byte first whatever the host's byte order, as RIFF needs: 0x0102 becomes
        // 02 01.
        void PutU16(unsigned char* at, unsigned int v)
        {
            at[0] = static_cast<unsigned char>(v);
            at[1] = static_cast<unsigned char>(v >> 8);
        }
        void PutU32(unsigned char* at, uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                at[i] = static_cast<unsigned char>(v >> (8 * i));
        }

        // A RIFF header for 32-bit float samples.
        void WavHeader(unsigned char header[44], int channels, uint64_t frames)
        {
            // The product is taken in 64 bits so that a long recording cannot wrap before the
            // clamp below sees it.
            const uint64_t dataBytes64 = frames * uint64_t(channels) * 4;
            // The limit leaves room for the 36 added to the RIFF size: 0xFFFFFFD0 + 36 is
            // 0xFFFFFFF4, which still fits 32 bits.
            const uint32_t dataBytes = dataBytes64 > 0xFFFFFFD0u ? 0xFFFFFFD0u : uint32_t(dataBytes64);
            std::memcpy(header, "RIFF", 4);
            // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
            PutU32(header + 4, 36 + dataBytes);
            std::memcpy(header + 8, "WAVEfmt ", 8);
            PutU32(header + 16, 16);
            // Tag 3 is WAV's IEEE float format. It has to agree with the 32 bits per sample below
            // and the raw floats that Deliver writes.
            PutU16(header + 20, 3);
            PutU16(header + 22, unsigned(channels));
            PutU32(header + 24, kOutputRate);
            PutU32(header + 28, uint32_t(kOutputRate * channels * 4));
            PutU16(header + 32, unsigned(channels * 4));
            PutU16(header + 34, 32);
            std::memcpy(header + 36, "data", 4);
            PutU32(header + 40, dataBytes);
        }

        // The reading end of the ring that Deliver fills; SDL calls it on its audio thread. Both
        // counters are running frame totals that do not wrap at the ring's end, so their
        // difference is the number of queued frames.
        void SdlPull(void* userData, Uint8* stream, int bytes)
        {
            Output& output = *static_cast<Output*>(userData);
            float* out = reinterpret_cast<float*>(stream);
            const size_t frames = size_t(bytes) / (sizeof(float) * size_t(output.channels));
            const uint64_t read = output.ringRead.load(std::memory_order_relaxed);
            // The acquire pairs with the release in Deliver, so frames counted here have their
            // samples in the ring already.
            const uint64_t write = output.ringWrite.load(std::memory_order_acquire);
            const size_t available = size_t(write - read);
            // With 300 frames queued and 512 wanted, 300 are copied and the other 212 become
            // silence.
            const size_t take = available < frames ? available : frames;
            for (size_t i = 0; i < take; ++i)
            {
                // Copying by frame lets the modulo handle the wrap: in a ring of 2048, position
                // 2047 uses the last slot and 2048 uses slot 0.
                const size_t at = size_t((read + i) % output.ringFrames);
                std::memcpy(out + i * size_t(output.channels), output.ring + at * size_t(output.channels),
                            sizeof(float) * size_t(output.channels));
            }
            // SDL2 does not clear the buffer beforehand, so the part without data must be written
            // too.
            std::memset(out + take * size_t(output.channels), 0, sizeof(float) * (frames - take) * size_t(output.channels));
            // Stored after the copy, since WaitForBlock treats everything before ringRead as free
            // for overwriting.
            output.ringRead.store(read + take, std::memory_order_release);
            output.wake.notify_one();
        }

        // SDL may run an event watch on whichever thread adds the event, so this does no device
        // work: it counts the change under deviceWait and wakes the waiters. Recording devices are
        // ignored.
        int SdlWatch(void* userData, SDL_Event* event)
        {
            if ((event->type == SDL_AUDIODEVICEADDED || event->type == SDL_AUDIODEVICEREMOVED) && event->adevice.iscapture == 0)
            {
                System::State& state = *static_cast<System::State*>(userData);
                {
                    std::lock_guard<std::mutex> hold(state.deviceWait);
                    ++state.deviceEvents;
                }
                state.deviceWake.notify_all();
            }
            return 1;
        }

        // Returns 0 on failure. The output's ring must exist before the call, because SdlPull can
        // run as soon as the device is unpaused.
        uint32_t OpenSdlDevice(Output& output, int driver)
        {
            SDL_AudioSpec want{};
            want.freq = kOutputRate;
            want.format = AUDIO_F32SYS;
            want.channels = static_cast<Uint8>(output.channels);
            want.samples = static_cast<Uint16>(output.length);
            want.callback = SdlPull;
            want.userdata = &output;
            SDL_AudioSpec have{};
            // A null name asks SDL for the default device, so index 2 with two devices listed
            // opens the default instead of failing.
            const char* name = SDL_GetNumAudioDevices(0) > driver ? SDL_GetAudioDeviceName(driver, 0) : nullptr;
            // The last 0 forbids changes to the wanted format; SDL converts for the hardware, and
            // SdlPull can count on floats and output.channels.
            const SDL_AudioDeviceID device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
            // SDL opens a device paused, so a successful open still has to be unpaused before any
            // sound is pulled.
            if (device == 0)
                SDL_ClearError();
            else
                SDL_PauseAudioDevice(device, 0);
            return device;
        }
    }

    CaptureDevice* InstalledCapture()
    {
        std::lock_guard<std::mutex> hold(s_Settings);
        return s_Capture;
    }

    // Takes effect at the next Open; an open output keeps the device it linked to until Close.
    void InstallCaptureDevice(CaptureDevice* device)
    {
        std::lock_guard<std::mutex> hold(s_Settings);
        s_Capture = device;
    }

    void SetWavOutputPath(const char* path)
    {
        std::lock_guard<std::mutex> hold(s_Settings);
        // Clearing first means that a null or overlong path leaves no path at all, not the
        // previous one. The longest that fits is 4095 characters plus the terminator.
        s_WavPath[0] = 0;
        if (path != nullptr && std::strlen(path) < sizeof(s_WavPath))
            std::strcpy(s_WavPath, path);
    }

    void SetOutputClock(double (*clock)())
    {
        std::lock_guard<std::mutex> hold(s_Settings);
        s_OutputClock = clock;
    }

    // The pointer leads into the static buffer, so a later SetWavOutputPath changes the text
    // behind it.
    const char* WavOutputPath()
    {
        std::lock_guard<std::mutex> hold(s_Settings);
        return s_WavPath;
    }

    // Can be called repeatedly: after the first success it returns at once, which keeps one SDL
    // init to match the one quit in ShutdownSdlAudio.
    bool EnsureSdlAudio(System*, System::State& state)
    {
        if (state.sdlAudio)
            return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            SDL_ClearError();
            return false;
        }
        state.sdlAudio = true;
        SDL_AddEventWatch(SdlWatch, &state);
        state.sdlWatch = true;
        return true;
    }

    void ShutdownSdlAudio(System::State& state)
    {
        // The watch goes first, so no device event reaches the state while audio shuts down. SDL
        // finds it by function and pointer together, so both must match EnsureSdlAudio.
        if (state.sdlWatch)
            SDL_DelEventWatch(SdlWatch, &state);
        state.sdlWatch = false;
        if (state.sdlAudio)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state.sdlAudio = false;
    }

    int SdlDriverCount()
    {
        // A driver without devices (ALSA on a machine with no sound card) lists none.
        const int count = SDL_GetNumAudioDevices(0);
        // SDL can answer -1 when it cannot list the devices; callers get 0.
        return count > 0 ? count : 0;
    }

    bool SdlDriverName(int index, char* name, int length)
    {
        const char* device = SDL_GetNumAudioDevices(0) > index ? SDL_GetAudioDeviceName(index, 0) : nullptr;
        if (device == nullptr)
            return false;
        // strncpy adds no terminator when the name fills the space, hence the next line. The
        // length must be at least 1; a length of 8 keeps 7 characters.
        std::strncpy(name, device, size_t(length) - 1);
        name[length - 1] = 0;
        return true;
    }

    int SdlDriverSpeakerMode(int index)
    {
        SDL_AudioSpec spec{};
        if (SDL_GetNumAudioDevices(0) <= index || SDL_GetAudioDeviceSpec(index, 0, &spec) != 0 || spec.channels == 0)
        {
            SDL_ClearError();
            return kSpeakerStereo;
        }
        // The tests run from large to small and round down to a layout that fits: 7 channels give
        // 5.1, and 3 give stereo.
        if (spec.channels >= 8)
            return kSpeaker7Point1;
        if (spec.channels >= 6)
            return kSpeaker5Point1;
        if (spec.channels >= 5)
            return kSpeakerSurround;
        if (spec.channels >= 4)
            return kSpeakerQuad;
        return spec.channels >= 2 ? kSpeakerStereo : kSpeakerMono;
    }

    // ---- output ----------------------------------------------------------------------------------------

    Result Output::Open(System::State&, int driver)
    {
        start = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> hold(s_Settings);
            clock = s_OutputClock;
        }
        // WaitForBlock subtracts this reading, so the installed clock need not start at zero.
        clockStart = clock != nullptr ? clock() : 0;
        // A branch that fails midway leaves what it has opened in the members, and Close releases
        // it.
        switch (type)
        {
            case kOutputNoSound: return kOk;
            case kOutputWav:
            {
                const char* path = WavOutputPath();
                if (path[0] == 0)
                    return kErrOutputInit;
                wav = std::fopen(path, "wb");
                if (wav == nullptr)
                    return kErrOutputInit;
                // stdio uses this buffer until fclose, so Close frees it after closing the file.
                wavBuffer = static_cast<char*>(KitAlloc(kWavBuffer, kMemoryOther));
                if (wavBuffer == nullptr)
                    return kErrMemory;
                std::setvbuf(wav, wavBuffer, _IOFBF, kWavBuffer);
                unsigned char header[44];
                // A header for zero frames holds the first 44 bytes until Close knows the length
                // and writes over it.
                WavHeader(header, channels, 0);
                return std::fwrite(header, 1, sizeof(header), wav) == sizeof(header) ? kOk : kErrOutputInit;
            }
            case kOutputSdl:
            {
                // The ring holds count blocks: a length of 512 and a count of 4 make 2048 frames.
                ringFrames = size_t(length) * size_t(count);
                ring = static_cast<float*>(KitAlloc(sizeof(float) * ringFrames * size_t(channels), kMemoryOther));
                if (ring == nullptr)
                    return kErrMemory;
                sdlDevice = OpenSdlDevice(*this, driver);
                return sdlDevice != 0 ? kOk : kErrOutputInit;
            }
            case kOutputCapture:
            {
                CaptureDevice* device = InstalledCapture();
                if (device == nullptr || device->m_Output != nullptr)
                    return kErrOutputInit;  // one system at a time
                // Taken after InstalledCapture has returned, because that function locks the same
                // non-recursive mutex.
                std::lock_guard<std::mutex> hold(s_Settings);
                capture = device;
                device->m_Output = this;
                device->m_Channels = channels;
                return kOk;
            }
            default: return kErrOutputInit;
        }
    }

    // The ring and its counters stay as they are, so a new device goes on with the queued frames.
    // After a failure sdlDevice is 0 and another Reopen can be tried.
    Result Output::Reopen(int driver)
    {
        if (sdlDevice != 0)
            SDL_CloseAudioDevice(sdlDevice);
        sdlDevice = OpenSdlDevice(*this, driver);
        return sdlDevice != 0 ? kOk : kErrOutputInit;
    }

    // Blocks until one more block may be delivered. False means that Stop was called and the
    // mixing should end.
    bool Output::WaitForBlock()
    {
        std::unique_lock<std::mutex> hold(wait);
        switch (type)
        {
            case kOutputCapture:
                wake.wait(hold, [&] { return stopping || pending > 0; });
                return !stopping;
            case kOutputSdl:
                // Waits until a whole block fits: with 2048 ring frames and blocks of 512, 1536
                // queued frames pass and 1537 wait. SdlPull notifies without the mutex, so a wake
                // can be missed; the 2 ms limit covers that.
                while (!stopping && size_t(ringWrite.load() - ringRead.load()) + length > ringFrames)
                    wake.wait_for(hold, std::chrono::milliseconds(2));
                return !stopping;
            default:
            {
                if (clock != nullptr)
                {
                    // A clock of its own is read in short waits: it may stand still between frames.
                    const double due = double(blocksDelivered) * double(length) / double(kOutputRate);
                    // Block n is due at n * length / kOutputRate seconds, so the first one is due
                    // at once.
                    while (!stopping && clock() - clockStart < due)
                        wake.wait_for(hold, std::chrono::milliseconds(1));
                    return !stopping;
                }
                // Counted from start and not from the last wake, so delays do not add up: with 10
                // ms blocks, block 3 is due at 30 ms even if block 2 was late.
                const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(double(blocksDelivered) * double(length) / double(kOutputRate)));
                wake.wait_until(hold, due, [&] { return stopping; });
                return !stopping;
            }
        }
    }

    // Relies on WaitForBlock having just returned true: that is what guarantees free ring space
    // for SDL and a pending count above zero for capture.
    void Output::Deliver(const float* block)
    {
        const size_t floats = size_t(length) * size_t(channels);
        switch (type)
        {
            case kOutputCapture:
            {
                std::lock_guard<std::mutex> hold(wait);
                capture->m_MixerThread = std::this_thread::get_id();
                // Advance has reserved the space beforehand. A block that does not fit is dropped
                // but still counted below, so Advance does not wait forever.
                if (capture->m_Count + floats <= capture->m_Capacity)
                {
                    std::memcpy(capture->m_Samples + capture->m_Count, block, sizeof(float) * floats);
                    capture->m_Count += floats;
                }
                --pending;
                if (pending == 0)
                    wake.notify_all();
                break;
            }
            case kOutputWav:
                std::fwrite(block, sizeof(float), floats, wav);
                wavFrames += length;
                break;
            case kOutputSdl:
            {
                const uint64_t write = ringWrite.load(std::memory_order_relaxed);
                for (unsigned int i = 0; i < length; ++i)
                {
                    const size_t at = size_t((write + i) % ringFrames);
                    std::memcpy(ring + at * size_t(channels), block + size_t(i) * size_t(channels),
                                sizeof(float) * size_t(channels));
                }
                // The release publishes the samples copied above; storing the count earlier would
                // let SdlPull play slots not yet written.
                ringWrite.store(write + length, std::memory_order_release);
                break;
            }
            default: break;
        }
        // Each output type counts its blocks here, as the clock-paced waits derive their due time
        // from the count.
        std::lock_guard<std::mutex> hold(wait);
        ++blocksDelivered;
    }

    void Output::Stop()
    {
        {
            // Setting the flag under the mutex keeps a waiter from checking it, missing the
            // notification and then sleeping on.
            std::lock_guard<std::mutex> hold(wait);
            stopping = true;
        }
        wake.notify_all();
    }

    void Output::Close()
    {
        // The device closes before the ring is freed, because SdlPull reads the ring until then.
        if (sdlDevice != 0)
            SDL_CloseAudioDevice(sdlDevice);
        sdlDevice = 0;
        KitFree(ring, kMemoryOther);
        ring = nullptr;
        if (wav != nullptr)
        {
            unsigned char header[44];
            // The real header: 100 stereo frames give 800 data bytes and a RIFF size of 836.
            WavHeader(header, channels, wavFrames);
            std::fflush(wav);
            if (std::fseek(wav, 0, SEEK_SET) == 0)
                std::fwrite(header, 1, sizeof(header), wav);
            std::fclose(wav);
            wav = nullptr;
        }
        KitFree(wavBuffer, kMemoryOther);
        wavBuffer = nullptr;
        if (capture != nullptr)
        {
            std::lock_guard<std::mutex> settings(s_Settings);
            std::lock_guard<std::mutex> hold(wait);
            capture->m_Output = nullptr;
            // With the notification at the end, this releases an Advance that is still waiting for
            // blocks.
            pending = 0;
            capture = nullptr;
        }
        wake.notify_all();
    }

    // ---- capture ---------------------------------------------------------------------------------------

    CaptureDevice::CaptureDevice(const Driver* drivers, int count) : m_Drivers(drivers), m_DriverCount(count) {}

    CaptureDevice::~CaptureDevice()
    {
        // Plain free, because Advance grows the samples with realloc and not with KitAlloc.
        std::free(m_Samples);
    }

    size_t CaptureDevice::Frames() const
    {
        // m_Count is in floats: 1024 of them in stereo are 512 frames. Before the first Open there
        // are no channels, and the answer is 0.
        return m_Channels > 0 ? m_Count / size_t(m_Channels) : 0;
    }

    void CaptureDevice::Clear()
    {
        // The memory and its capacity stay for the next Advance.
        m_Count = 0;
    }

    // Imitates a device change with the same count and wake as SdlWatch. Holding s_Settings
    // throughout keeps Close from unlinking the output meanwhile.
    Result CaptureDevice::ChangeDevices()
    {
        std::lock_guard<std::mutex> hold(s_Settings);
        if (m_Output == nullptr || m_Output->system == nullptr)
            return kErrNotInitialized;
        System::State& state = *m_Output->system->m_State;
        {
            std::lock_guard<std::mutex> wait(state.deviceWait);
            ++state.deviceEvents;
        }
        state.deviceWake.notify_all();
        return kOk;
    }

    // Lets the mixer produce exactly this many blocks and returns when they have been delivered or
    // the output stops. Both cases give kOk, so Frames tells how much arrived.
    Result CaptureDevice::Advance(int blocks)
    {
        if (blocks < 0)
            return kErrInvalidParam;
        Output* output;
        {
            std::lock_guard<std::mutex> hold(s_Settings);
            output = m_Output;
        }
        if (output == nullptr)
            return kErrNotInitialized;
        std::unique_lock<std::mutex> hold(output->wait);
        // Space is reserved before the mixer may run: 1024 floats held plus 3 stereo blocks of 512
        // frames need 4096.
        const size_t needed = m_Count + size_t(blocks) * output->length * size_t(m_Channels);
        if (needed > m_Capacity)
        {
            // The result goes to a separate pointer, so a failed realloc keeps the earlier samples
            // and requests no blocks.
            float* grown = static_cast<float*>(std::realloc(m_Samples, sizeof(float) * needed));
            if (grown == nullptr)
                return kErrMemory;
            m_Samples = grown;
            m_Capacity = needed;
        }
        output->pending = blocks;
        output->wake.notify_all();
        // The wait gives up the mutex, which Deliver needs for each block. With 0 blocks it
        // returns at once.
        output->wake.wait(hold, [&] { return output->pending == 0 || output->stopping; });
        return kOk;
    }
}
