/*
 * Opens media through MediaDecoder and plays, times or reads it. A player keeps no running
 * position: it works one out from a base, a rate and the media clock, so a change of rate, item or
 * place stores a new base and sets the end watch again. Sound passes from the decoder's queue to
 * the mixer through a DSP callback. The end is found by a thread for each player, or by
 * CheckMediaEnds when the application supplies the clock, and posted to the main queue. The
 * watches have their own locks; the rest of a player's state belongs to the main thread.
 */
#include "Kits/AVFoundation/AVFoundation.h"

#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/Foundation/URLConnection.h"
#include "Kits/SoundKit/SoundKit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Kit
{
    namespace
    {
        FMOD::System* g_AudioOutput = nullptr;
        std::atomic<double (*)()> g_MediaClock{ nullptr };

        std::unique_ptr<MediaDecoder> OpenAsset(const AVURLAsset& asset, std::string& error)
        {
            return asset.isFileURL() ? MediaDecoder::OpenFile(asset.path(), error) : MediaDecoder::OpenURL(asset.url, error);
        }

        // An unknown length, negative in MediaInfo, becomes an invalid time, which keeps a player
        // from capping its clock or arming its end watch. A known one is kept in 600ths: 2.5 s is
        // 1500/600.
        CMTime DurationOf(const MediaInfo& info)
        {
            if (info.durationSeconds < 0)
                return {0, 1, false};
            return CMTimeMakeWithSeconds(info.durationSeconds, 600);
        }
    }

    void SetMediaClock(double (*clock)()) { g_MediaClock.store(clock); }

    double MediaClockSeconds()
    {
        if (double (*clock)() = g_MediaClock.load())
            return clock();
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // ---- Assets ----

    std::string AVURLAsset::path() const
    {
        if (!isFileURL())
            return url;
        std::string rest = url.substr(7);
        // file://host/path: only the local host.
        if (rest.rfind("localhost/", 0) == 0)
            rest = rest.substr(9);
        return PercentDecode(rest);
    }

    void AVURLAsset::takeInfo(const MediaInfo& media)
    {
        info = media;
        hasVideoTrack = media.hasVideo;
        naturalWidth = float(media.width);
        naturalHeight = float(media.height);
        duration = DurationOf(media);
        audioTrackIDs = media.audioTrackIDs;
        playable = true;
    }

    AVURLAssetRef AVURLAsset::URLAssetWithURL(const std::string& url, std::string& error)
    {
        auto asset = std::make_shared<AVURLAsset>();
        asset->url = url;
        if (!asset->isFileURL())
        {
            if (url.find("://") == std::string::npos)
            {
                error = "not a URL: " + url;
                return nullptr;
            }
            return asset;
        }
        const std::unique_ptr<MediaDecoder> decoder = MediaDecoder::OpenFile(asset->path(), error);
        if (!decoder)
            return nullptr;
        asset->takeInfo(decoder->info());
        return asset;
    }

    // The completion is queued even for a file, so a caller meets the same order in both cases.
    // For other URLs a shared_ptr must own the asset, as the queued work keeps it alive through
    // shared_from_this.
    void AVURLAsset::loadValuesAsynchronously(std::function<void(const std::string& error)> completion)
    {
        if (isFileURL())
        {
            // A file's headers were read when the asset was made.
            DispatchQueue::Main()->async([completion] { completion(std::string()); });
            return;
        }
        // A remote URL is read off the main thread; the asset learns its tracks on the main queue.
        static const DispatchQueueRef s_Loading = DispatchQueue::CreateSerial("media.asset.loading");
        s_Loading->async([self = shared_from_this(), completion] {
            std::string error;
            MediaInfo media;
            if (std::unique_ptr<MediaDecoder> decoder = OpenAsset(*self, error))
                media = decoder->info();
            DispatchQueue::Main()->async([self, completion, media, error] {
                if (error.empty())
                    self->takeInfo(media);
                completion(error);
            });
        });
    }

    // ---- The player ----

    // The item's sound: decoded ahead on the decoder's thread and pulled by the mixer through a DSP played on
    // a channel of its own.
    struct AVPlayer::Sound
    {
        std::unique_ptr<MediaDecoder> decoder;
        FMOD::System* system = nullptr;
        FMOD::DSP* dsp = nullptr;
        FMOD::Channel channel;
        // Must equal the channel count given to openDecoder, since readAudio writes that many
        // floats for each frame into scratch.
        int channels = 2;
        std::atomic<float> volume{1.f};
        std::vector<float> scratch;   // mixer thread only

        // The sounds made and not yet destroyed (main thread).
        static std::vector<Sound*>& Live()
        {
            static std::vector<Sound*> live;
            return live;
        }
        Sound() { Live().push_back(this); }
        void detach()
        {
            if (!dsp)
                return;
            channel.stop();
            dsp->release();
            dsp = nullptr;
        }

        // Runs on the mixer's thread and finds its Sound through the DSP's user data. readAudio
        // fills what is not yet decoded with zeros, so a late decoder is heard as silence. Output
        // channels beyond the decoded ones repeat the last: with 2 decoded and 6 asked for,
        // channels 2 to 5 all take channel 1.
        static FMOD::Result Read(FMOD::DSPState* state, float*, float* out, unsigned int length, int, int outChannels)
        {
            void* data = nullptr;
            state->instance->getUserData(&data);
            Sound& sound = *static_cast<Sound*>(data);
            sound.scratch.resize(size_t(length) * sound.channels);
            sound.decoder->readAudio(sound.scratch.data(), length);
            const float volume = sound.volume.load();
            for (unsigned int i = 0; i < length; ++i)
                for (int c = 0; c < outChannels; ++c)
                    out[size_t(i) * outChannels + c] =
                        volume * sound.scratch[size_t(i) * sound.channels + std::min(c, sound.channels - 1)];
            return FMOD::kOk;
        }

        ~Sound()
        {
            detach();
            std::vector<Sound*>& live = Live();
            live.erase(std::remove(live.begin(), live.end(), this), live.end());
        }
    };

    void SetMovieAudioOutput(FMOD::System* system)
    {
        if (system == g_AudioOutput)
            return;
        // What plays on the old output stops there: that output may be about to go.
        for (AVPlayer::Sound* sound : AVPlayer::Sound::Live())
            sound->detach();
        // Detached sounds stay in their players, and restartSound makes a new one only when there
        // is none, so such a player stays silent until its item is replaced.
        g_AudioOutput = system;
    }
    // Waits on a thread of its own for the clock to reach the item's end, then tells the main queue once. On a
    // clock of the application's own the thread only sleeps: CheckMediaEnds tells the end, on the main thread
    // after the clock moved, so that it comes in the same frame however fast the frames run.
    struct AVPlayer::EndWatch
    {
        std::mutex lock;
        std::condition_variable wake;
        bool armed = false, quit = false;
        double deadline = 0;   // on the media clock
        uint64_t generation = 0;
        AVPlayer* owner = nullptr;   // main thread only
        std::thread thread;

        // Holds the lock except while waiting, so anything read before a wait may be stale after
        // it. Each wake goes back to the top or, after a timeout, tests everything again before
        // telling.
        static void Run(std::shared_ptr<EndWatch> watch)
        {
            std::unique_lock<std::mutex> hold(watch->lock);
            for (;;)
            {
                if (watch->quit)
                    return;
                if (g_MediaClock.load() != nullptr)
                {
                    // SetMediaClock wakes nobody, so the thread looks every 50 ms whether the
                    // steady clock is back.
                    watch->wake.wait_for(hold, std::chrono::milliseconds(50));
                    continue;
                }
                if (!watch->armed)
                {
                    watch->wake.wait(hold);
                    continue;
                }
                const double left = watch->deadline - MediaClockSeconds();
                if (left > 0 && watch->wake.wait_for(hold, std::chrono::duration<double>(left)) != std::cv_status::timeout)
                    continue;
                // The wait may have ended a little early or the clock been switched meanwhile;
                // then nothing is told and the loop goes round again.
                if (watch->armed && g_MediaClock.load() == nullptr && MediaClockSeconds() >= watch->deadline)
                    Tell(watch);
            }
        }

        // Held under the watch's lock: disarms it and tells the main queue.
        static void Tell(const std::shared_ptr<EndWatch>& watch)
        {
            watch->armed = false;
            const uint64_t generation = watch->generation;
            std::weak_ptr<EndWatch> weak = watch;
            // A notice made at generation 4 is dropped if a pause or seek has raised it to 5
            // before the main queue gets to it. The weak pointer and the null owner cover a player
            // destroyed in between.
            DispatchQueue::Main()->async([weak, generation] {
                std::shared_ptr<EndWatch> live = weak.lock();
                if (!live || !live->owner)
                    return;
                {
                    // The lock covers only this test. The callback runs without it, because it may
                    // call play or seekToTime, and watchEnd takes the same non-recursive mutex.
                    std::lock_guard<std::mutex> guard(live->lock);
                    if (live->generation != generation)
                        return;
                }
                if (live->owner->onDidPlayToEndTime)
                    live->owner->onDidPlayToEndTime();
            });
        }
    };

    namespace
    {
        std::mutex g_WatchesLock;
        std::vector<std::weak_ptr<AVPlayer::EndWatch>> g_Watches;
    }

    void CheckMediaEnds()
    {
        if (g_MediaClock.load() == nullptr)
            return;
        const double now = MediaClockSeconds();
        std::vector<std::shared_ptr<AVPlayer::EndWatch>> live;
        {
            std::lock_guard<std::mutex> hold(g_WatchesLock);
            for (auto it = g_Watches.begin(); it != g_Watches.end();)
            {
                // Strong pointers are collected under the list's lock and each watch is locked
                // later, so the two locks are not held together here. Entries of destroyed players
                // are dropped on the way.
                if (std::shared_ptr<AVPlayer::EndWatch> watch = it->lock())
                {
                    live.push_back(std::move(watch));
                    ++it;
                }
                else
                    it = g_Watches.erase(it);
            }
        }
        for (const std::shared_ptr<AVPlayer::EndWatch>& watch : live)
        {
            std::lock_guard<std::mutex> hold(watch->lock);
            if (watch->armed && now >= watch->deadline)
                AVPlayer::EndWatch::Tell(watch);
        }
    }

    AVPlayer::AVPlayer(std::shared_ptr<AVPlayerItem> item) : m_Item(std::move(item)), m_Since(MediaClockSeconds())
    {
        m_EndWatch = std::make_shared<EndWatch>();
        m_EndWatch->owner = this;
        m_EndWatch->thread = std::thread(EndWatch::Run, m_EndWatch);
        std::lock_guard<std::mutex> hold(g_WatchesLock);
        g_Watches.push_back(m_EndWatch);
    }

    AVPlayer::~AVPlayer()
    {
        m_Sound.reset();
        {
            std::lock_guard<std::mutex> hold(m_EndWatch->lock);
            m_EndWatch->quit = true;
            // Notices still in the main queue see the null owner and return. They read it without
            // the lock, so a player must be destroyed on the main thread.
            m_EndWatch->owner = nullptr;
        }
        m_EndWatch->wake.notify_all();
        m_EndWatch->thread.join();
    }

    // The rate is kept: a playing player goes on with the new item from 0. The old sound goes
    // first because restartSound only makes one when m_Sound is null.
    void AVPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item)
    {
        m_Sound.reset();
        m_Item = std::move(item);
        m_Base = 0;
        m_Since = MediaClockSeconds();
        restartSound();
        watchEnd();
    }

    // Base 2, rate 1.5 and 4 s since m_Since give 8; an item of 7 s caps that at 7. An invalid
    // duration sets no cap.
    double AVPlayer::clockSeconds() const
    {
        double t = m_Base;
        if (m_Rate != 0)
            t += m_Rate * (MediaClockSeconds() - m_Since);
        const CMTime duration = m_Item ? m_Item->duration() : CMTime{0, 1, false};
        if (duration.valid && t > duration.seconds())
            t = duration.seconds();
        return std::max(t, 0.0);
    }

    CMTime AVPlayer::currentTime() const { return CMTimeMakeWithSeconds(clockSeconds(), 600); }

    void AVPlayer::setRate(float rate)
    {
        // The position must be taken at the old rate, before m_Since and m_Rate change. Playing
        // from base 2 for 3 s and then pausing stores 5, where the clock stays.
        m_Base = clockSeconds();
        m_Since = MediaClockSeconds();
        m_Rate = rate;
        restartSound();
        watchEnd();
    }

    void AVPlayer::seekToTime(CMTime time)
    {
        m_Base = std::max(time.seconds(), 0.0);
        m_Since = MediaClockSeconds();
        if (m_Sound)
            m_Sound->decoder->seek(m_Base);
        watchEnd();
    }

    void AVPlayer::restartSound()
    {
        // Sound starts with the first play and pauses with the clock.
        if (!m_Sound && m_Rate != 0 && g_AudioOutput && m_Item && m_Item->asset && !m_Item->asset->audioTrackIDs.empty())
        {
            auto sound = std::make_unique<Sound>();
            sound->system = g_AudioOutput;
            int rate = 0, channels = 0;
            sound->system->getSoftwareFormat(&rate, &channels, nullptr);
            sound->channels = std::max(channels, 1);
            std::string error;
            sound->decoder = OpenAsset(*m_Item->asset, error);
            if (sound->decoder && sound->decoder->openDecoder(MediaDecoder::Kind::Audio, error, rate, sound->channels))
            {
                // No thread runs yet, so the seek is carried out here, before start lets the queue
                // fill from the player's position.
                sound->decoder->seek(clockSeconds());
                sound->decoder->start();
                FMOD::DSPDescription description;
                std::snprintf(description.name, sizeof(description.name), "movie sound");
                description.read = Sound::Read;
                // The raw pointer stays good when the unique_ptr moves into m_Sound, since the
                // Sound itself does not move.
                description.userData = sound.get();
                if (sound->system->createDSP(&description, &sound->dsp) == FMOD::kOk &&
                    sound->system->playDSP(sound->dsp, true, &sound->channel) == FMOD::kOk)
                    m_Sound = std::move(sound);
                else
                    error = "the movie's sound has no channel to play on";
            }
            if (!error.empty() && m_AudioError.empty())
                m_AudioError = error;
        }
        if (m_Sound)
        {
            m_Sound->volume = m_Item ? m_Item->volume() : 1.f;
            // playDSP began paused, so this is what starts the sound. A detached one has no
            // channel to touch.
            if (m_Sound->dsp)
                m_Sound->channel.setPaused(m_Rate == 0);
        }
    }

    // Works out when the end falls on the media clock: 6 s left at rate 2 put the deadline 3 s
    // ahead. A rate of 0 or below, or an unknown duration, leaves the watch unarmed. The new
    // generation also cancels a notice already queued.
    void AVPlayer::watchEnd()
    {
        const CMTime duration = m_Item ? m_Item->duration() : CMTime{0, 1, false};
        {
            std::lock_guard<std::mutex> hold(m_EndWatch->lock);
            ++m_EndWatch->generation;
            m_EndWatch->armed = m_Rate > 0 && duration.valid;
            if (m_EndWatch->armed)
            {
                const double left = std::max(duration.seconds() - clockSeconds(), 0.0) / m_Rate;
                m_EndWatch->deadline = MediaClockSeconds() + left;
            }
        }
        m_EndWatch->wake.notify_all();
        if (m_Sound)
            m_Sound->volume = m_Item ? m_Item->volume() : 1.f;
    }

    // Lasts until the next rate change, seek or item change, each of which takes the item's mix
    // volume again. Without a sound it does nothing.
    void AVPlayer::setVolume(float volume)
    {
        if (m_Sound)
            m_Sound->volume = volume;
    }

    std::string AVPlayer::takeAudioError()
    {
        std::string error;
        error.swap(m_AudioError);
        return error;
    }

    // ---- The reader ----

    std::unique_ptr<AVAssetReader> AVAssetReader::Create(AVURLAssetRef asset, std::string& error)
    {
        std::unique_ptr<AVAssetReader> reader(new AVAssetReader(asset));
        reader->m_Decoder = OpenAsset(*asset, error);
        if (!reader->m_Decoder || !reader->m_Decoder->openDecoder(MediaDecoder::Kind::Video, error))
            return nullptr;
        return reader;
    }

    AVAssetReader::~AVAssetReader() = default;

    // A second call while reading answers true and changes nothing. A completed or cancelled
    // reader answers false; seek brings a completed one back to reading.
    bool AVAssetReader::startReading()
    {
        if (status != 0)
            return status == 1;
        m_Decoder->start();
        status = 1;
        return true;
    }

    void AVAssetReader::cancelReading()
    {
        status = 4;
        m_Decoder.reset();
    }

    void AVAssetReader::seek(CMTime time)
    {
        if (!m_Decoder)
            return;
        m_Decoder->seek(time.seconds());
        if (status == 2)
            status = 1;
    }

    // Waits for the decoding thread when no frame is queued. The picture's buffer is swapped, not
    // copied, into the one m_Frame, which is why the next frame replaces what the last call
    // returned.
    const VideoFrame* AVAssetReader::copyNextSampleBuffer()
    {
        if (status != 1 || !m_Decoder)
            return nullptr;
        DecodedFrame frame;
        if (!m_Decoder->nextVideoFrame(frame))
        {
            status = 2;
            return nullptr;
        }
        m_Frame.presentationTime = {frame.ptsValue, frame.ptsTimescale, true};
        m_Frame.width = frame.width;
        m_Frame.height = frame.height;
        m_Frame.bgra.swap(frame.bgra);
        ++framesRead;
        return &m_Frame;
    }

    std::string AVAssetReader::takeError() { return m_Decoder ? m_Decoder->takeError() : std::string(); }
}
