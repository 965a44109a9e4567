/*
 * Lets managed tests observe the audio runtime by routing the player's audio manager into an
 * in-memory capture device. StartCapture restarts the manager on that device; after it, Mix
 * advances the device on the calling thread, or a background thread does so until it is stopped,
 * and both work on the one shared device. A separate counter, fed by a Mono allocation callback,
 * reports managed arrays made off the main thread, and it works only when InstallHostArrayCounter
 * succeeded earlier. The remaining calls read channel, clip, volume and thread facts directly.
 */
#include "Tests/ScriptHost/HostCalls.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Threads/Thread.h"

// The sound as scripts cannot hear it: the player's audio manager mixing into a capture device when asked, the
// threads its callbacks run on, and the managed arrays made off the main thread.
namespace
{
    NERRA_BINDING_CONVERSIONS(AudioSource, AudioSource)
    NERRA_BINDING_CONVERSIONS(AudioClip, AudioClip)

    constexpr FMOD::CaptureDevice::Driver kDrivers[1] = { { "Host capture", FMOD::kSpeakerStereo } };
    // The one device that StartCapture installs and all mixing calls advance, read and clear. It
    // has static storage because the sound system goes on using it after StartCapture returns.
    FMOD::CaptureDevice s_Capture(kDrivers, 1);

    struct ArrayCounter
    {
        // Null means that allocations are not being reported, and the Begin and End calls test it
        // before anything else.
        MonoProfilerHandle handle = nullptr;
        // Atomic, like the counter below, because the callback runs on whichever thread allocates
        // while the test switches counting on and off from its own.
        std::atomic<bool> counting{ false };
        std::atomic<int> offMainThread{ 0 };
    };
    ArrayCounter s_Arrays;

    // Called for every managed allocation, so the cheap flag is tested first. Relaxed order is
    // enough, as no other data is published through the flag or the counter.
    void CountAllocation(MonoProfiler*, MonoObject* object)
    {
        if (!s_Arrays.counting.load(std::memory_order_relaxed) || Thread::CurrentThreadIsMainThread())
            return;
        // Only arrays have a rank above 0, so strings and plain objects are not counted.
        if (mono_class_get_rank(mono_object_get_class(object)) > 0)
            s_Arrays.offMainThread.fetch_add(1, std::memory_order_relaxed);
    }

    // Turns a thread id into a number scripts can compare. Clearing the top bit keeps it from
    // being negative: a hash of 0x8000000000000005 becomes 5.
    int64_t TokenOf(std::thread::id id)
    {
        return int64_t(std::hash<std::thread::id>()(id) & 0x7fffffffffffffffull);
    }

    // The names of the clips on the kit's busy channels, by channel: an audio source's clip, or a one-shot's.
    MonoArray* Audio_StartedClips()
    {
        std::vector<std::string> names;
        AudioManager* manager = GetAudioManagerPtr();
        FMOD::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
        FMOD::Channel channel;
        // The number of channels is not asked for: the loop runs until getChannel refuses an
        // index. With no system it makes no pass and the result is empty.
        for (int index = 0; system != nullptr && system->getChannel(index, &channel) == FMOD::kOk; ++index)
        {
            bool playing = false;
            void* data = nullptr;
            if (channel.isPlaying(&playing) != FMOD::kOk || !playing || channel.getUserData(&data) != FMOD::kOk)
                continue;
            // The user data is a tagged pointer. Bit 0 set means a OneShot, clear means an
            // AudioSource; alignment leaves that bit free. So 0x1001 is the OneShot at 0x1000, and
            // the bit must be masked off before use.
            const uintptr_t bits = reinterpret_cast<uintptr_t>(data);
            AudioClip* clip = nullptr;
            if ((bits & 1u) != 0)
                clip = reinterpret_cast<AudioSource::OneShot*>(bits & ~uintptr_t(1))->clip;
            else if (data != nullptr)
                clip = static_cast<AudioSource*>(data)->GetClip();
            // A busy channel without a clip still adds an empty name, so the length of the result
            // equals the number of busy channels found.
            names.push_back(clip != nullptr ? clip->GetName() : std::string());
        }
        return CreateStringArray(names);
    }

    // The player's manager restarted on the capture device with blocks of the given length.
    MonoBoolean Audio_StartCapture(int blockFrames)
    {
        AudioManager* manager = GetAudioManagerPtr();
        if (manager == nullptr || blockFrames <= 0)
            return 0;
        // The device and block size are in place before the kit is shut down and reloaded, so that
        // the restart picks them up.
        FMOD::InstallCaptureDevice(&s_Capture);
        manager->SetDSPBufferSize(blockFrames);
        // A system started without drivers keeps the no-sound output it was set to: set it to the capture.
        manager->ShutdownKit();
        if (FMOD::System* system = manager->GetSystem())
            system->setOutput(FMOD::kOutputCapture);
        manager->ReloadKit();
        // A system alone is not enough: m_Output shows that the restart really attached to the
        // capture device.
        return manager->GetSystem() != nullptr && s_Capture.m_Output != nullptr ? 1 : 0;
    }

    // Mixes the blocks; answers their left channel.
    MonoArray* Audio_Mix(int blocks)
    {
        // Cleared first, so that the frames read below come from this call alone.
        s_Capture.Clear();
        if (s_Capture.Advance(blocks) != FMOD::kOk)
        {
            RaiseSystemException("InvalidOperationException", "nothing mixes into the capture device");
            return nullptr;
        }
        const size_t frames = s_Capture.Frames();
        MonoArray* left = CreateScriptingArray(mono_get_single_class(), int(frames));
        // Samples are interleaved by channel, so frame n starts at n times the channel count: in
        // stereo, frame 3's left sample is at index 6.
        for (size_t n = 0; n < frames; ++n)
            mono_array_set(left, float, n, s_Capture.Samples()[n * size_t(s_Capture.Channels())]);
        return left;
    }

    int64_t Audio_ThreadToken()
    {
        return TokenOf(std::this_thread::get_id());
    }

    int64_t Audio_MixerThreadToken()
    {
        return TokenOf(s_Capture.MixerThread());
    }

    // Mixing on a thread of the host's own while the main thread goes on.
    struct BackgroundMixing
    {
        std::thread thread;
        // Serves both as the stop request for the loop and as the guard against a second start.
        std::atomic<bool> running{ false };
        std::atomic<int> blocks{ 0 };
    };
    BackgroundMixing s_Background;

    void Audio_StartBackgroundMixing()
    {
        // exchange sets the flag and returns its old value in one step. If the loop ended by
        // itself after a failed Advance, the flag stays set and Stop must be called before a new
        // start; assigning over a thread not yet joined would end the process.
        if (s_Background.running.exchange(true))
            return;
        s_Background.blocks = 0;
        s_Background.thread = std::thread([] {
            while (s_Background.running.load())
            {
                if (s_Capture.Advance(2) != FMOD::kOk)
                    break;
                // Counted only after Advance succeeded. The capture is then cleared, so a long run
                // does not pile up samples.
                s_Background.blocks += 2;
                s_Capture.Clear();
            }
        });
    }

    int Audio_StopBackgroundMixing()
    {
        // The order matters: ask the loop to stop, wait for it, and only then touch the capture
        // and read the final count. Without a running thread the join is skipped and the last
        // run's count comes back, 0 if there was none.
        s_Background.running = false;
        if (s_Background.thread.joinable())
            s_Background.thread.join();
        s_Capture.Clear();
        return s_Background.blocks.load();
    }

    void Audio_SetBypassListenerEffects(MonoObject* source, MonoBoolean bypass)
    {
        if (AudioSource* native = ManagedWrapperToAudioSourceOrRaise(source))
            native->SetBypassListenerEffects(bypass != 0);
    }

    MonoBoolean Audio_PlaysIn3D(MonoObject* source)
    {
        AudioSource* native = ManagedWrapperToAudioSourceOrRaise(source);
        if (native == nullptr)
            return 0;
        FMOD::Channel channel = native->GetMainChannel();
        FMOD::Mode mode = 0;
        // A channel whose mode cannot be read also answers 0, so 0 does not prove that a 2D sound
        // is playing.
        return channel.getMode(&mode) == FMOD::kOk && (mode & FMOD::FMOD_3D) != 0 ? 1 : 0;
    }

    // The clip's PCM read callback called as a kit thread calls it, for `floats` floats; answers them.
    MonoArray* Audio_KitRead(MonoObject* clip, int floats)
    {
        AudioClip* native = ManagedWrapperToAudioClipOrRaise(clip);
        if (native == nullptr || floats < 0)
            return nullptr;
        // The buffer is filled with 9 beforehand, so samples the callback leaves unwritten show up
        // as 9 in the result.
        std::vector<float> read(size_t(floats), 9.0f);
        std::thread([&] {
            // The callback takes its length in bytes: 256 floats are passed as 1024. The thread is
            // joined at once, so the captured references outlive it and the buffer is complete
            // when copied.
            AudioClip::PCMReadCallback(native->GetSound(), read.data(), unsigned(read.size() * sizeof(float)));
        }).join();
        MonoArray* result = CreateScriptingArray(mono_get_single_class(), floats);
        for (size_t n = 0; n < read.size(); ++n)
            mono_array_set(result, float, n, read[n]);
        return result;
    }

    int Audio_TakeAttachedThreadPeak()
    {
        return int(TakeAttachedThreadPeak());
    }

    MonoBoolean Audio_BeginArrayCount()
    {
        if (s_Arrays.handle == nullptr)
            return 0;
        // Zeroed before counting is switched on, so no allocation counted for this run is wiped
        // out.
        s_Arrays.offMainThread = 0;
        s_Arrays.counting = true;
        return 1;
    }

    // The managed arrays made off the main thread since BeginArrayCount; -1 when the host does not count them.
    int Audio_EndArrayCount()
    {
        if (s_Arrays.handle == nullptr)
            return -1;
        s_Arrays.counting = false;
        return s_Arrays.offMainThread.load();
    }

    // The listener volume the audio manager keeps; -1 without a manager.
    float Audio_ListenerVolume()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetListenerVolume() : -1.0f;
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::ListenerVolume", Audio_ListenerVolume),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::StartCapture", Audio_StartCapture),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::Mix", Audio_Mix),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::StartedClips", Audio_StartedClips),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::ThreadToken", Audio_ThreadToken),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::MixerThreadToken", Audio_MixerThreadToken),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::StartBackgroundMixing", Audio_StartBackgroundMixing),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::StopBackgroundMixing", Audio_StopBackgroundMixing),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::SetBypassListenerEffects", Audio_SetBypassListenerEffects),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::PlaysIn3D", Audio_PlaysIn3D),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::KitRead", Audio_KitRead),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::TakeAttachedThreadPeak", Audio_TakeAttachedThreadPeak),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::BeginArrayCount", Audio_BeginArrayCount),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAudio::EndArrayCount", Audio_EndArrayCount),
    };
}

NERRA_INTERNAL_CALL_TABLE(kAudioHostCalls, kCalls);

// Mono grants allocation events only during startup, so this has to run before managed code does.
void InstallHostArrayCounter()
{
    s_Arrays.handle = mono_profiler_create(nullptr);
    if (!mono_profiler_enable_allocations())
    {
        // Dropping the handle on refusal is what makes BeginArrayCount answer 0 and EndArrayCount
        // -1.
        s_Arrays.handle = nullptr;
        return;
    }
    mono_profiler_set_gc_allocation_callback(s_Arrays.handle, &CountAllocation);
}

void RegisterAudioHostCalls()
{
    RegisterInternalCallTable(kAudioHostCalls);
}

// Lets the host end background mixing before it exits. Destroying a std::thread that is still
// joinable, as the static one here would be, calls std::terminate.
void StopAudioHostMixing()
{
    Audio_StopBackgroundMixing();
}
