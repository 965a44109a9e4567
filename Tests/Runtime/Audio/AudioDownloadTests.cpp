/*
 * Checks audio clips that are fed by web downloads, from the read callbacks up to the mixed
 * signal. One test drives the open, seek, read and close callbacks by hand on a scripted download
 * whose byte count and progress are set freely. The fixture's tests fetch encoded tones from a
 * loopback server, make clips through the audio interface, play them on a source and measure the
 * captured mixer output. A download advances only while a test pumps the connections, so each test
 * picks the moment between "nothing received" and "done" at which it looks at the clip. The
 * fixture swaps the global audio interface and world-playing flag for its own and puts them back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDownload.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Web/WWW.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"
#include "Tests/Common/LoopbackHttpServer.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

using namespace AudioTesting;

namespace
{
    // A download whose bytes and progress a test sets; counts its partial-data locks.
    class ScriptedDownload : public Nerra::WWW
    {
    public:
        ScriptedDownload() : WWW(false, 0, 0) {}
        std::vector<uint8_t> bytes;
        float progress = 0;
        bool done = false;
        std::string url = "http://127.0.0.1/tone.mp3";
        int locks = 0;
        int unlocks = 0;

        // Both data getters return the same buffer, and resizing `bytes` may move it, so a pointer
        // from here is good only until the test next changes the vector.
        const uint8_t* GetData() override { return bytes.data(); }
        const uint8_t* GetPartialData() override { return bytes.data(); }
        size_t GetSize() override { return bytes.size(); }
        // The partial size is the full size whatever `done` says; how much is still to come is
        // expressed by `progress` alone.
        size_t GetPartialSize() override { return bytes.size(); }
        double GetETA() override { return 0; }
        void LockPartialData() override { ++locks; }
        void UnlockPartialData() override { ++unlocks; }
        void Cancel() override {}
        float GetProgress() override { return progress; }
        float GetUploadProgress() override { return 1; }
        const char* GetUrl() override { return url.c_str(); }
        bool IsDone() override { return done; }
        void BlockUntilWebArchiveLoaded() override {}
        int GetType() override { return 1; }
        bool IsDownloadFinished() override { return done; }
    };

    // Level of a centred mono source in one channel under equal-power panning, about 0.7071. A
    // tone of amplitude 0.5 is therefore expected at about 0.354 on the left.
    const float kCentre = float(std::cos(kPi / 4));

    // `tool` ("mp3" or "ogg") encoding of a second of a 441 Hz sine of amplitude 0.5, small enough to arrive at
    // once: 64 kbit/s mono MPEG at 44.1 kHz, or Vorbis at quality 0.
    Bytes EncodedTone(const std::string& tool)
    {
        const std::string source = TempPath("tone.wav");
        const std::string target = TempPath("tone." + tool);
        WriteBytes(source, SineWav16(44100, 441, 0.5));
        const std::string command = tool == "ogg" ? "oggenc -Q -q 0 -o " + target + " " + source
                                                  : "lame --quiet -m m -b 64 --resample 44.1 " + source + " " + target;
        // Stays empty when the encoder is absent or fails, which SetUp turns into a fatal failure
        // instead of serving an empty body.
        Bytes encoded;
        if (std::system(command.c_str()) == 0)
            encoded = ReadBytes(target);
        std::remove(source.c_str());
        std::remove(target.c_str());
        return encoded;
    }

    // A two-channel XM module: one instrument of one 32-byte looping 8-bit sine, one note on row 0.
    Bytes XmModule()
    {
        // Sizes in the XM format count their own field, so each one written below must be changed
        // together with the fields it covers.
        Bytes out;
        const auto text = [&out](const std::string& value, size_t width) {
            for (size_t i = 0; i < width; ++i)
                out.push_back(i < value.size() ? static_cast<unsigned char>(value[i]) : 0);
        };
        text("Extended Module: ", 17);
        text("test tone", 20);
        out.push_back(0x1A);
        text("tests", 20);
        PutLe(out, 0x0104, 2);
        // Header size from this field on: 4 for itself, eight 2-byte values and 256 order bytes, 4
        // + 16 + 256 = 276.
        PutLe(out, 276, 4);
        // Six ticks a row at 125 BPM make a row 0.12 s, so the 64 rows last 7.68 s and the looping
        // note has time to be measured.
        for (unsigned v : { 1u, 0u, 2u, 1u, 1u, 1u, 6u, 125u })  // length, restart, channels, patterns, instruments,
            PutLe(out, v, 2);                                       // linear slides, tempo, BPM
        out.insert(out.end(), 256, 0);                              // orders
        // Packed cells: the high bit marks packing and the low bits say which fields follow, so
        // 0x83 brings a note and an instrument, and a bare 0x80 is an empty cell for the second
        // channel.
        Bytes rows = { 0x83, 49, 1, 0x80 };                         // C-4 of instrument 1 on channel 0
        // Every remaining row needs one empty cell per channel. The pattern data comes to 4 + 63 *
        // 2 = 130 bytes.
        for (int row = 1; row < 64; ++row)
            rows.insert(rows.end(), { 0x80, 0x80 });
        // Pattern header length: 4 for itself, 1 for the packing type, 2 for the row count and 2
        // for the packed size.
        PutLe(out, 9, 4);
        out.push_back(0);
        PutLe(out, 64, 2);
        PutLe(out, rows.size(), 2);
        out.insert(out.end(), rows.begin(), rows.end());
        // Instrument header size: 4 + 22 + 1 + 2 for size, name, type and sample count, 4 for the
        // sample header size and the 230 zero bytes below, 263 in all.
        PutLe(out, 263, 4);
        text("sine", 22);
        out.push_back(0);
        PutLe(out, 1, 2);
        // Sample header size: three 4-byte lengths, six single bytes and a 22-byte name, 12 + 6 +
        // 22 = 40.
        PutLe(out, 40, 4);
        // An all-zero key map sends every key to the first and only sample, and zero envelope
        // flags leave the envelopes off.
        out.insert(out.end(), 96 + 48 + 48 + 14 + 2 + 22, 0);  // key map, envelopes, their points, fade-out
        PutLe(out, 32, 4);                                      // length, loop start, loop length in bytes
        PutLe(out, 0, 4);
        PutLe(out, 32, 4);
        out.insert(out.end(), { 64, 0, 1, 128, 0, 0 });        // volume, fine tune, forward loop, pan
        text("sine", 22);
        int previous = 0;
        for (int i = 0; i < 32; ++i)
        {
            // XM stores samples as differences from the one before. The sine starts 0, 20, 38, so
            // the bytes are 0, 20, 18. Subtracting the rounded previous value keeps rounding
            // errors from adding up, and no step exceeds 20, so each fits in a signed byte.
            const int v = int(std::lround(100.0 * std::sin(2.0 * kPi * i / 32.0)));
            out.push_back(static_cast<unsigned char>(int8_t(v - previous)));
            previous = v;
        }
        return out;
    }

    // The 441 Hz amplitude of 4410 frames from `first` on.
    double Amplitude441(const std::vector<float>& left, size_t first)
    {
        // Correlates with a cosine and a sine, so the result does not depend on the phase at which
        // the window starts. The caller must supply at least `first` + 4410 frames, as nothing is
        // checked here; the tests first assert 5000 frames and start at 200.
        double re = 0, im = 0;
        for (size_t n = 0; n < 4410; ++n)
        {
            re += left[first + n] * std::cos(2 * kPi * 441 * double(n) / 44100.0);
            im += left[first + n] * std::sin(2 * kPi * 441 * double(n) / 44100.0);
        }
        // A sine of amplitude A correlates to about A * 4410 / 2, hence the factor of 2 / 4410.
        // The window holds 44.1 periods of 100 frames, and the odd tenth matters little against
        // the tolerance of 0.05.
        return 2 * std::sqrt(re * re + im * im) / 4410.0;
    }

    // Tests compare this count before and after a call, so clips that are already loaded do not
    // disturb the result.
    size_t CountClips()
    {
        std::vector<Object*> clips;
        Object::FindAllDerivedObjectPointers(ClassID::AudioClip, &clips, false);
        return clips.size();
    }

    // Downloads of encoded tones from a loopback server: the headers at once, the body after a pause.
    class AudioDownloadTest : public ::testing::Test, public AudioFixture
    {
    protected:
        void SetUp() override
        {
            // The present interface is kept for TearDown and cleared before the module is
            // initialised, so the tests work on the module made here.
            saved = GetIAudio();
            SetIAudio(nullptr);
            InitializeAudioModule();
            StartAudio();
            wasPlaying = IsWorldPlaying();
            SetIsWorldPlaying(true);
            mp3 = EncodedTone("mp3");
            ogg = EncodedTone("ogg");
            ASSERT_FALSE(mp3.empty());
            ASSERT_FALSE(ogg.empty());
            xm = XmModule();
            // The handler reads the bodies through `this`, so they are filled before the server
            // exists, and TearDown resets the server while they are still alive.
            server = std::make_unique<NerraTest::LoopbackHttpServer>(
                [this](const NerraTest::HttpRequest& request, NerraTest::HttpResponder& out) {
                    // The match is case-sensitive and looks anywhere in the target, so
                    // "/movies/intro.ogg?take=2" gets the Vorbis body, while a target matching
                    // neither test gets the MP3 one.
                    const bool isOgg = request.target.find(".ogg") != std::string::npos;
                    const bool isXm = request.target.find(".xm") != std::string::npos;
                    if (request.target.find("/hostile/") == 0)
                    {
                        // Noise, a body cut short of its announced length, or a server error page.
                        if (request.target.find("cut") != std::string::npos)
                        {
                            // Announces twice the tone's size and then sends a third of it: for a
                            // 9000-byte tone, 18000 announced and 3000 sent before the connection
                            // closes.
                            out.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(mp3.size() * 2) +
                                     "\r\nConnection: close\r\n\r\n");
                            out.Send(std::string(mp3.begin(), mp3.begin() + long(mp3.size() / 3)));
                        }
                        else if (request.target.find("missing") != std::string::npos)
                            out.Respond(404, "Not Found", "no such song");
                        else
                            out.Respond(200, "OK", std::string(3000, '\x5a'));
                        return;
                    }
                    const Bytes& body = isOgg ? ogg : isXm ? xm : mp3;
                    out.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n\r\n");
                    // The pause separates headers from body, so a client can know the length
                    // before it has any audio bytes.
                    out.Sleep(50);
                    out.Send(std::string(body.begin(), body.end()));
                });
        }
        void TearDown() override
        {
            // Teardown goes from user to used: the sources go with their game object, then the
            // clips they play, then the requests the clips read from, and the server and audio
            // last.
            if (gameObject != nullptr)
                NerraTest::DestroyGameObjectNow(*gameObject);
            // Looked up by instance ID because a test may have deleted its clip already; such an
            // ID finds no object and is skipped.
            for (int id : clips)
                if (Object* clip = Object::FindLoadedObject(id))
                    DeleteObject(clip);
            for (Nerra::WWW* www : requests)
                www->Release();
            // Also reached when SetUp stopped at a failed assertion, since the framework still
            // runs TearDown; resetting an empty pointer does nothing.
            server.reset();
            StopAudio();
            SetIsWorldPlaying(wasPlaying);
            SetIAudio(saved);
        }

        // The fixture owns the creator's reference and releases it in TearDown, so a test must not
        // release the request itself.
        Nerra::WWW* Get(const std::string& path)
        {
            Nerra::WWW* www = Nerra::WWW::Create(server->Url(path).c_str(), nullptr, -1, {}, false, 0, 0);
            requests.push_back(www);
            return www;
        }

        // Null passes through unrecorded, so a creation call can be wrapped directly and its
        // result asserted afterwards.
        AudioClip* Keep(AudioClip* clip)
        {
            if (clip != nullptr)
                clips.push_back(clip->GetInstanceID());
            return clip;
        }

        // Tests that need the whole body assert the result; the hostile downloads ignore it, as
        // they may end in any state.
        bool Finish(Nerra::WWW* www)
        {
            return NerraTest::PumpURLConnectionsUntil([www] { return www->IsDone(); });
        }

        // Each call adds a further source to the one shared speaker object. The source comes back
        // even when no playback started, so callers check IsPlaying where it matters.
        AudioSource* Play(AudioClip* clip)
        {
            if (gameObject == nullptr)
            {
                gameObject = NerraTest::NewGameObject("speaker", false);
                gameObject->Activate();
            }
            AudioSource* source =
                static_cast<AudioSource*>(AddComponentUnchecked(*gameObject, ClassID::AudioSource, nullptr, nullptr));
            // With play on awake off, the explicit Play below is what starts the clip.
            source->SetPlayOnAwake(false);
            source->SetClip(clip);
            source->Play();
            audio->Update();
            // Drops what was captured so far, so later measurements hold only output mixed after
            // this play.
            capture->Clear();
            return source;
        }

        std::vector<float> Mix(int blocks)
        {
            capture->Clear();
            // A non-fatal check, because fatal assertions can only be used in functions returning
            // void.
            EXPECT_EQ(FMOD::kOk, capture->Advance(blocks));
            std::vector<float> left;
            for (size_t n = 0; n < capture->Frames(); ++n)
                left.push_back(Left(n));
            return left;
        }

        // Mixes until a block is not silent (at most `blocks`); answers the left channel from there, 4410 frames
        // and more, or nothing when it stayed silent.
        std::vector<float> MixUntilHeard(int blocks)
        {
            for (int block = 0; block < blocks; ++block)
            {
                const std::vector<float> left = Mix(1);
                if (std::any_of(left.begin(), left.end(), [](float v) { return v != 0.0f; }))
                {
                    // The block in which sound was first found is dropped and the 80 after it are
                    // returned, which keeps the onset out of the measurement.
                    std::vector<float> rest = Mix(80);
                    return rest;
                }
            }
            // An empty result fails the callers' size assertion before Amplitude441 could index
            // into it.
            return {};
        }

        IAudio* saved = nullptr;
        bool wasPlaying = false;
        Bytes mp3;
        Bytes ogg;
        Bytes xm;
        std::unique_ptr<NerraTest::LoopbackHttpServer> server;
        std::vector<Nerra::WWW*> requests;
        // Instance IDs rather than pointers, so that an entry may outlive its clip.
        std::vector<int> clips;
        Nerra::GameObject* gameObject = nullptr;
    };
}

// The type comes from the extension in any letter case, with a URL's query ignored:
// "a.b/music.mp3?v=2" counts as mp3 despite the earlier dot. A name without an extension is not
// supported.
TEST(AudioModuleFiles, SupportedAudioFilesAreTheKnownTypesButOggVorbis)
{
    AudioModule module;
    const std::pair<const char*, bool> cases[] = {
        { "music.wav", true }, { "music.MP3", true }, { "song.xm", true }, { "music.ogg", false },
        { "music.flac", false }, { "music", false }, { "http://host/a.b/music.mp3?v=2", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, module.IsSupportedAudioFile(c.first)) << c.first;
}

// Calls the callbacks directly, with no sound system between. The download travels as the file
// name argument, cast to a character pointer, and comes back as the handle.
TEST(AudioDownloadCallbacks, OpenReadSeekAndCloseFollowTheBytesReceived)
{
    ScriptedDownload* stream = new ScriptedDownload;
    stream->bytes.assign(1000, 7);
    stream->progress = 0.25f;
    unsigned int size = 0;
    void* handle = nullptr;
    void* user = nullptr;
    ASSERT_EQ(FMOD::kOk, DownloadOpen(reinterpret_cast<const char*>(stream), 0, &size, &handle, &user));
    // The size is estimated from what is there and how far along it is: 1000 bytes at 0.25 make
    // 4000.
    EXPECT_EQ(4000u, size);
    EXPECT_EQ(stream, handle);
    ASSERT_NE(nullptr, user);

    // A read of 400 at 800 gets the 200 there are and the end of the file.
    ASSERT_EQ(FMOD::kOk, DownloadSeek(handle, 800, user));
    std::vector<uint8_t> buffer(400, 0);
    unsigned int read = 0;
    EXPECT_EQ(FMOD::kErrEndOfFile, DownloadRead(handle, buffer.data(), 400, &read, user));
    EXPECT_EQ(200u, read);
    EXPECT_EQ(7, buffer[199]);
    // The buffer began as zeros, so an untouched byte at index 200 shows that the short read wrote
    // nothing past its 200 bytes.
    EXPECT_EQ(0, buffer[200]);
    EXPECT_EQ(1000u, static_cast<DownloadReadState*>(user)->position);

    // A seek to 3000 fails until 3000 bytes are there; beyond the estimate it always fails.
    EXPECT_EQ(FMOD::kErrCouldNotSeek, DownloadSeek(handle, 3000, user));
    // One byte short of the target, the nearest case that must still fail.
    stream->bytes.resize(2999, 8);
    EXPECT_EQ(FMOD::kErrCouldNotSeek, DownloadSeek(handle, 3000, user));
    stream->bytes.resize(5000, 8);
    EXPECT_EQ(FMOD::kOk, DownloadSeek(handle, 3000, user));
    // Fails although 5000 bytes are there, because the limit is the 4000 estimated when the stream
    // was opened.
    EXPECT_EQ(FMOD::kErrCouldNotSeek, DownloadSeek(handle, 4001, user));
    EXPECT_EQ(FMOD::kOk, DownloadRead(handle, buffer.data(), 400, &read, user));
    EXPECT_EQ(400u, read);

    // Behind the bytes received: not ready.
    static_cast<DownloadReadState*>(user)->position = 6000;
    EXPECT_EQ(FMOD::kErrNotReady, DownloadRead(handle, buffer.data(), 400, &read, user));
    EXPECT_EQ(0u, read);

    EXPECT_EQ(FMOD::kErrInvalidParam, DownloadRead(nullptr, buffer.data(), 400, &read, user));
    EXPECT_EQ(FMOD::kErrInvalidParam, DownloadSeek(nullptr, 0, user));
    EXPECT_EQ(FMOD::kOk, DownloadClose(handle, user));
    EXPECT_EQ(FMOD::kErrInvalidParam, DownloadClose(nullptr, nullptr));
    // Every lock must be matched by an unlock on the failing paths too; asking for more than zero
    // locks keeps the equality from holding trivially.
    EXPECT_GT(stream->locks, 0);
    EXPECT_EQ(stream->locks, stream->unlocks);

    // What cannot be opened yet, or at all; a tiny progress saturates the estimate.
    struct Case
    {
        size_t bytes;
        float progress;
        FMOD::Result result;
        unsigned int size;
    };
    // The estimate needs bytes and a usable progress, so zero bytes, zero progress and NaN all
    // answer "not ready". With 1e-9 the 1000 bytes would give 10^12, which does not fit in 32 bits
    // and is held at 0xFFFFFFFF.
    const Case cases[] = {
        { 1000, 0.0f, FMOD::kErrNotReady, 0 },
        { 0, 0.5f, FMOD::kErrNotReady, 0 },
        { 1000, std::nanf(""), FMOD::kErrNotReady, 0 },
        { 1000, 1e-9f, FMOD::kOk, 0xFFFFFFFFu },
        { 1000, 1.0f, FMOD::kOk, 1000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.progress);
        stream->bytes.assign(c.bytes, 1);
        stream->progress = c.progress;
        // Cleared for each case, so a failed open is seen to leave the size at 0 and no state to
        // close.
        size = 0;
        user = nullptr;
        EXPECT_EQ(c.result, DownloadOpen(reinterpret_cast<const char*>(stream), 0, &size, &handle, &user));
        EXPECT_EQ(c.size, size);
        if (user != nullptr)
        {
            EXPECT_EQ(FMOD::kOk, DownloadClose(handle, user));
        }
    }
    EXPECT_EQ(FMOD::kErrInvalidParam, DownloadOpen(nullptr, 0, &size, &handle, &user));
    stream->Release();
}

TEST_F(AudioDownloadTest, ARealtimeClipIsSilentUntilBytesArriveThenPlaysTheSignal)
{
    Nerra::WWW* www = Get("/music/tone.mp3");
    AudioClip* clip = Keep(GetIAudio()->CreateAudioClipFromStream(www, false, true, 0));
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(clip, www->streamingAudioClip);
    // One reference is the fixture's and the other the clip's, which keeps the download alive
    // while the clip can still read from it.
    EXPECT_EQ(2, www->GetReferenceCount());
    EXPECT_EQ(FMOD::kTypeMpeg, clip->GetType());
    // Nothing received (the run loop has not run): the kit's open answers not ready, so the clip has no sound
    // and a play makes no channel.
    EXPECT_EQ(0u, www->GetSize());
    EXPECT_FALSE(clip->IsReadyToPlay());
    EXPECT_EQ(FMOD::kErrNotReady, audio->GetLastErrorCode());
    AudioSource* source = Play(clip);
    EXPECT_FALSE(source->IsPlaying());
    for (float v : Mix(20))
        ASSERT_EQ(0.0f, v);

    // The first bytes make it ready: a realtime clip need not wait for the end.
    ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([www] { return www->GetSize() > 0; }));
    ASSERT_TRUE(Finish(www));
    ASSERT_TRUE(clip->IsReadyToPlay());
    EXPECT_TRUE(clip->IsStream());
    // The earlier play made no channel and is not resumed when data arrives, so the source is
    // started again here.
    source->Play();
    audio->Update();
    ASSERT_TRUE(source->IsPlaying());
    const std::vector<float> heard = MixUntilHeard(100);
    ASSERT_GE(heard.size(), 5000u) << "the signal came";
    // Expects about 0.354, give or take 0.05, measured from frame 200 on.
    EXPECT_NEAR(0.5 * kCentre, Amplitude441(heard, 200), 0.05);

    // The clip goes first: the request forgets it and keeps only its creator's reference.
    source->Stop(true);
    DeleteObject(clip);
    EXPECT_EQ(nullptr, www->streamingAudioClip);
    EXPECT_EQ(1, www->GetReferenceCount());
}

// The same file without realtime: the clip has no sound at all until the last byte is in, where
// the realtime one may start earlier.
TEST_F(AudioDownloadTest, AClipDecodedWholeIsReadyOnlyOnceTheDownloadIsDone)
{
    Nerra::WWW* www = Get("/music/tone.mp3");
    AudioClip* clip = Keep(GetIAudio()->CreateAudioClipFromStream(www, false, false, 0));
    ASSERT_NE(nullptr, clip);
    EXPECT_FALSE(clip->IsReadyToPlay());
    EXPECT_EQ(nullptr, clip->GetSound());
    ASSERT_TRUE(Finish(www));
    ASSERT_TRUE(clip->IsReadyToPlay());
    ASSERT_NE(nullptr, clip->GetSound());
    // The tolerance leaves room for the padding that MP3 encoding adds to the one-second tone.
    EXPECT_NEAR(1.0f, clip->GetLength(), 0.1f);
    Play(clip);
    const std::vector<float> heard = MixUntilHeard(100);
    ASSERT_GE(heard.size(), 5000u);
    EXPECT_NEAR(0.5 * kCentre, Amplitude441(heard, 200), 0.05);
}

TEST_F(AudioDownloadTest, ATrackerModuleNotPlayedInRealtimePlaysOnceComplete)
{
    Nerra::WWW* www = Get("/music/song.xm");
    AudioClip* clip = Keep(GetIAudio()->CreateAudioClipFromStream(www, false, false, 0));
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(FMOD::kTypeXm, clip->GetType());
    EXPECT_FALSE(clip->IsReadyToPlay());
    ASSERT_TRUE(Finish(www));
    ASSERT_TRUE(clip->IsReadyToPlay());
    AudioSource* source = Play(clip);
    ASSERT_TRUE(source->IsPlaying());
    const std::vector<float> heard = MixUntilHeard(100);
    ASSERT_GE(heard.size(), 5000u) << "the note sounds";
    // The module's level depends on the player's own mixing, so the test asks only for an RMS
    // above 0.01, not for a set amplitude.
    double energy = 0;
    for (float v : heard)
        energy += double(v) * v;
    EXPECT_GT(std::sqrt(energy / double(heard.size())), 0.01);
}

// Whether such a clip reports ready is left open. What must hold is that every mixed sample is
// finite and that a clip that is not ready never plays.
TEST_F(AudioDownloadTest, HostileDownloadsMakeClipsThatStaySilentWithoutHarm)
{
    for (const char* path : { "/hostile/noise.mp3", "/hostile/cut.mp3", "/hostile/missing.mp3" })
        for (bool realtime : { false, true })
        {
            SCOPED_TRACE(std::string(path) + (realtime ? " realtime" : " whole"));
            Nerra::WWW* www = Get(path);
            AudioClip* clip = Keep(GetIAudio()->CreateAudioClipFromStream(www, false, realtime, 0));
            ASSERT_NE(nullptr, clip);
            Finish(www);
            const bool ready = clip->IsReadyToPlay();
            AudioSource* source = Play(clip);
            for (float v : Mix(40))
                ASSERT_TRUE(std::isfinite(v));
            if (!ready)
            {
                EXPECT_FALSE(source->IsPlaying());
            }
            source->Stop(true);
            // Play adds a source each round, so this one is removed before the next; clips and
            // requests stay until TearDown.
            NerraTest::DestroyComponentNow(*source);
        }
}

// The connections are never pumped here, so each refusal rests on the URL and the realtime flag
// alone, before any body arrives. A refused request must be left as it was: one reference and no
// clip linked to it.
TEST_F(AudioDownloadTest, DownloadsThatCannotMakeAClipLogTheReasonAndLeaveNoClip)
{
    struct Case
    {
        const char* path;
        bool realtime;
        const char* error;
    };
    const Case cases[] = {
        { "/song", false, "Unable to determine the audio type from the URL (" },
        { "/music/song.xm", true, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                                  "downloaded before they can play." },
        { "/music/song.OGG", false, "Streaming of 'ogg' on this platform is not supported" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Nerra::WWW* www = Get(c.path);
        // Counted before the call, so an object created and then abandoned on the failing path
        // would show up as a difference.
        const size_t before = CountClips();
        NerraTest::LogCapture log;
        EXPECT_EQ(nullptr, GetIAudio()->CreateAudioClipFromStream(www, false, c.realtime, 0));
        EXPECT_TRUE(log.HasError(c.error));
        EXPECT_EQ(1u, log.Count());
        EXPECT_EQ(before, CountClips()) << "no clip object remains";
        EXPECT_EQ(1, www->GetReferenceCount());
        EXPECT_EQ(nullptr, www->streamingAudioClip);
    }
    // The URL itself is in the first message.
    Nerra::WWW* www = Get("/song");
    NerraTest::LogCapture log;
    GetIAudio()->CreateAudioClipFromStream(www, false, false, 0);
    // Matches the message to the letter, including the space before the full stop.
    EXPECT_TRUE(log.HasError("(" + server->Url("/song") + ") . Please specify the type."));
}

// The download is complete before the clip is made, and the clip keeps the compressed bytes, as
// the equal data size shows. Its name is the last part of the path without the query.
TEST_F(AudioDownloadTest, AMovieClipIsAnOggStreamFromMemoryNamedByTheURL)
{
    Nerra::WWW* www = Get("/movies/intro.ogg?take=2");
    ASSERT_TRUE(Finish(www));
    AudioClip* clip = Keep(GetIAudio()->CreateAudioClipForMovie(www));
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(std::string("intro.ogg"), clip->GetName());
    EXPECT_EQ(AudioClip::kCompressedInMemory, clip->GetLoadType());
    EXPECT_EQ(FMOD::kTypeOggVorbis, clip->GetType());
    EXPECT_FALSE(clip->Is3D());
    EXPECT_TRUE(clip->IsStream());
    EXPECT_EQ(ogg.size(), clip->GetAudioData().size());
    Play(clip);
    const std::vector<float> heard = MixUntilHeard(100);
    ASSERT_GE(heard.size(), 5000u);
    EXPECT_NEAR(0.5 * kCentre, Amplitude441(heard, 200), 0.05);

    // Bytes that are no movie sound make no clip.
    ScriptedDownload* broken = new ScriptedDownload;
    broken->bytes.assign(500, 3);
    // Marked as finished with full progress, so the refusal can only come from the bytes and not
    // from missing data.
    broken->done = true;
    broken->progress = 1;
    const size_t before = CountClips();
    NerraTest::LogCapture log;
    EXPECT_EQ(nullptr, GetIAudio()->CreateAudioClipForMovie(broken));
    EXPECT_EQ(before, CountClips());
    broken->Release();
}
