#include "Classes/WWW/iPhoneWWW.h"
#include "Kits/Foundation/DispatchQueue.h"
#include "Runtime/Cache/CachingManager.h"
#include "Runtime/Files/File.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/WebArchive/WebArchiveLoader.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/LoopbackHttpServer.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/WebArchiveWriter/WebArchiveWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

using namespace Nerra;
using NerraTest::HttpRequest;
using NerraTest::HttpResponder;
using NerraTest::LoopbackHttpServer;

namespace
{
    // Releases the request at the end of the scope.
    struct Request
    {
        WWW* www;
        explicit Request(WWW* created) : www(created) {}
        ~Request() { www->Release(); }
        WWW* operator->() const { return www; }
        iPhoneWWW* Platform() const { return static_cast<iPhoneWWW*>(www); }
        std::string Data() const { return std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()); }
        std::string Error() const { return www->GetError() ? www->GetError() : "(none)"; }
        bool Wait() const { return NerraTest::PumpURLConnectionsUntil([this] { return www->IsDone(); }); }
    };

    WWW* Get(const std::string& url, const WWWHeaders& headers = {})
    {
        return WWW::Create(url.c_str(), nullptr, -1, headers, false, 0, 0);
    }

    void Echo(const HttpRequest& request, HttpResponder& out)
    {
        out.Respond(200, "OK", request.method + " " + request.body, {{"X-Echo", "yes"}});
    }
}

TEST(WWW, VersionHeaderGoesOnlyToUrlsStartingWithHttp)
{
    LoopbackHttpServer server(Echo);
    const std::string hostPart = server.Url("").substr(4);   // "://127.0.0.1:port"
    struct Case
    {
        std::string url;
        bool versioned;
    };
    const Case cases[] = {{"http" + hostPart + "/a", true}, {"HTTP" + hostPart + "/b", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        Request request(Get(c.url, {{"X-Nerra-Version", "1.0"}, {"X-Other", "kept"}}));
        ASSERT_TRUE(request.Wait());
        EXPECT_EQ("(none)", request.Error());
    }
    const std::vector<HttpRequest> received = server.Requests();
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ("4.5.5z1", received[0].Header("X-Nerra-Version"));
    EXPECT_EQ("kept", received[0].Header("X-Other"));
    // Upper case is not "http": the caller's value goes out unchanged.
    EXPECT_EQ("1.0", received[1].Header("X-Nerra-Version"));
}

TEST(WWW, GetAnswersDataHeadersAndProgress)
{
    LoopbackHttpServer server(Echo);
    Request request(Get(server.Url("/echo?q=1")));
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(0.0f, request->GetProgress());
    ASSERT_TRUE(request.Wait());
    EXPECT_EQ("GET ", request.Data());
    EXPECT_EQ("(none)", request.Error());
    EXPECT_EQ(1.0f, request->GetProgress());
    EXPECT_EQ(1.0f, request->GetUploadProgress());
    EXPECT_EQ(0.0, request->GetETA());
    EXPECT_EQ(server.Url("/echo?q=1"), request->GetUrl());
    EXPECT_EQ("X-Echo: yes\nContent-Length: 4\nConnection: close\n", request->GetResponseHeaders());
    EXPECT_EQ(4u, request.Platform()->GetExpectedLength());
    EXPECT_EQ(1, request->GetType());
    EXPECT_TRUE(request->IsDoneLoading());
    EXPECT_EQ(nullptr, request->GetWebArchiveLoader());
}

TEST(WWW, PostSendsTheBodyWithItsLengthAndEmptyBodyGoesAsGet)
{
    LoopbackHttpServer server(Echo);
    const std::string form = "name=value&x=1";
    Request post(WWW::Create(server.Url("/form").c_str(), form.data(), static_cast<int>(form.size()),
                             {{"Content-Type", "application/x-www-form-urlencoded"}}, false, 0, 0));
    ASSERT_TRUE(post.Wait());
    EXPECT_EQ("POST " + form, post.Data());
    EXPECT_EQ(1.0f, post->GetUploadProgress());

    std::string raw(70000, '\0');
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char>(i * 7);
    Request big(WWW::Create(server.Url("/raw").c_str(), raw.data(), static_cast<int>(raw.size()), {}, false, 0, 0));
    ASSERT_TRUE(big.Wait());
    EXPECT_EQ("POST " + raw, big.Data());

    Request empty(WWW::Create(server.Url("/empty").c_str(), form.data(), 0, {}, false, 0, 0));
    ASSERT_TRUE(empty.Wait());
    EXPECT_EQ("GET ", empty.Data());

    const std::vector<HttpRequest> received = server.Requests();
    ASSERT_EQ(3u, received.size());
    EXPECT_EQ(std::to_string(form.size()), received[0].Header("Content-Length"));
    EXPECT_EQ("application/x-www-form-urlencoded", received[0].Header("Content-Type"));
    EXPECT_EQ("4.5.5z1", received[0].Header("X-Nerra-Version"));
    EXPECT_EQ(std::to_string(raw.size()), received[1].Header("Content-Length"));
    EXPECT_FALSE(received[1].HasHeader("Expect"));
    EXPECT_FALSE(received[2].HasHeader("Content-Length"));
}

TEST(WWW, StatusOutsideTheSuccessRangeIsAnErrorWithItsText)
{
    LoopbackHttpServer server([](const HttpRequest& request, HttpResponder& out) {
        const int status = std::stoi(request.target.substr(1));
        out.Respond(status, "Whatever", status == 204 ? "" : "body");
    });
    struct Case
    {
        int status;
        const char* error;
    };
    const Case cases[] = {{200, "(none)"}, {204, "(none)"}, {299, "(none)"}, {300, "300: Multiple Choices"},
                          {404, "404: Not Found"}, {500, "500: Internal Server Error"}, {599, "599: Server Error"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        Request request(Get(server.Url("/" + std::to_string(c.status))));
        ASSERT_TRUE(request.Wait());
        EXPECT_EQ(c.error, request.Error());
        // Nothing more arrives once a status is refused.
        NerraTest::PumpURLConnectionsUntil([] { return false; }, 30);
        EXPECT_EQ(c.status >= 300 ? "" : (c.status == 204 ? "" : "body"), request.Data());
        EXPECT_EQ(1.0f, request->GetProgress());
    }
}

TEST(WWW, RepliesThatAreNotHttpNameTheServerNotTheUrl)
{
    LoopbackHttpServer server([](const HttpRequest& request, HttpResponder& out) {
        if (request.target == "/garbage")
            out.Send("garbage\r\n\r\nabc");
        else
            out.Send("HTTP/1.1 99999 Odd\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");
    });
    for (const char* path : {"/garbage", "/status"})
    {
        SCOPED_TRACE(path);
        Request request(Get(server.Url(path)));
        ASSERT_TRUE(request.Wait());
        EXPECT_EQ("The server's reply could not be understood.", request.Error());
    }
    Request unsupported(Get("gopher://127.0.0.1/"));
    ASSERT_TRUE(unsupported.Wait());
    EXPECT_EQ("The URL is not supported.", unsupported.Error());
}

TEST(WWW, AnAnnouncedLengthReservesAtMostOneMegabyte)
{
    LoopbackHttpServer server([](const HttpRequest&, HttpResponder& out) {
        out.Send("HTTP/1.1 200 OK\r\nContent-Length: 4294967295\r\nConnection: close\r\n\r\nabc");
    });
    Request request(Get(server.Url("/huge")));
    ASSERT_TRUE(request.Wait());
    EXPECT_NE("(none)", request.Error());
    const std::vector<uint8_t>& data = request.Platform()->GetDelegate()->data();
    EXPECT_EQ(3u, data.size());
    EXPECT_LE(data.capacity(), NerraWWWConnectionDelegate::kMaxInitialReserve);
}

TEST(WWW, StatusTextKeepsAtMostEightCharactersBeforeTheText)
{
    Request request(Get("file:///nonexistent/for-status"));
    request.Platform()->OnStatusError(123456789, "Text");
    EXPECT_EQ("12345678Text", request.Error());
    request.Platform()->OnStatusError(404, "Not Found");
    EXPECT_EQ("404: Not Found", request.Error());
    EXPECT_TRUE(request->IsDone());
}

TEST(WWW, UrlCredentialsAnswerOneChallengeAndAreNotPartOfTheUrl)
{
    LoopbackHttpServer server([](const HttpRequest& request, HttpResponder& out) {
        if (request.Header("Authorization") == "Basic dXNlcjpwYXNz")
            out.Respond(200, "OK", "welcome " + request.target);
        else
            out.Respond(401, "Unauthorized", "denied", {{"WWW-Authenticate", "Basic realm=\"game\""}});
    });
    const std::string base = server.Url("");
    const std::string withCredentials = "http://user:pass@" + base.substr(7) + "/private?level=2#part";
    Request good(Get(withCredentials));
    ASSERT_TRUE(good.Wait());
    EXPECT_EQ("(none)", good.Error());
    EXPECT_EQ("welcome /private?level=2", good.Data());
    EXPECT_EQ(base + "/private?level=2#part", good->GetUrl());

    const std::string wrong = "http://user:wrong@" + base.substr(7) + "/private";
    Request bad(Get(wrong));
    ASSERT_TRUE(bad.Wait());
    EXPECT_NE("(none)", bad.Error());
    EXPECT_EQ("", bad.Data());

    Request none(Get(base + "/private"));
    ASSERT_TRUE(none.Wait());
    EXPECT_NE("(none)", none.Error());

    const std::vector<HttpRequest> received = server.Requests();
    // Good: challenge, answer. Wrong: challenge, one answer, then the second challenge is cancelled.
    // Without credentials: the first challenge is cancelled.
    ASSERT_EQ(5u, received.size());
    EXPECT_FALSE(received[0].HasHeader("Authorization"));
    EXPECT_TRUE(received[1].HasHeader("Authorization"));
    EXPECT_FALSE(received[2].HasHeader("Authorization"));
    EXPECT_TRUE(received[3].HasHeader("Authorization"));
    EXPECT_FALSE(received[4].HasHeader("Authorization"));
}

TEST(WWW, RedirectToAnotherHostDoesNotCarryTheCredentials)
{
    int port = 0;
    LoopbackHttpServer server([&](const HttpRequest& request, HttpResponder& out) {
        if (request.target == "/moved")
            out.Respond(302, "Found", "", {{"Location", "http://localhost:" + std::to_string(port) + "/private"}});
        else if (request.HasHeader("Authorization"))
            out.Respond(200, "OK", "leaked");
        else
            out.Respond(401, "Unauthorized", "denied", {{"WWW-Authenticate", "Basic realm=\"other\""}});
    });
    port = server.Port();
    NerraTest::LogCapture log;
    Request request(Get("http://user:secret@127.0.0.1:" + std::to_string(port) + "/moved"));
    ASSERT_TRUE(request.Wait());
    EXPECT_NE("(none)", request.Error());
    EXPECT_EQ("", request.Data());
    const std::vector<HttpRequest> received = server.Requests();
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ("/private", received[1].target);
    for (const HttpRequest& r : received)
        EXPECT_FALSE(r.HasHeader("Authorization")) << r.target;
    for (const auto& message : log.Messages())
        EXPECT_EQ(std::string::npos, message.text.find("secret"));
    EXPECT_EQ(std::string::npos, log.ConsoleText().find("secret"));
}

TEST(WWW, HeaderWithLineBreakFailsTheRequestAndSendsNothing)
{
    LoopbackHttpServer server(Echo);
    Request request(Get(server.Url("/"), {{"X-Bad", "1\r\nX-Injected: 2"}}));
    ASSERT_TRUE(request.Wait());
    EXPECT_EQ("A request header name or value contains a line break.", request.Error());
    EXPECT_TRUE(server.Requests().empty());
}

TEST(WWW, SlowChunkedBodyShowsItsProgress)
{
    LoopbackHttpServer server([](const HttpRequest& request, HttpResponder& out) {
        if (request.target == "/chunked")
        {
            out.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
            for (int i = 0; i < 5; ++i)
            {
                out.Send("4\r\npart\r\n");
                out.Sleep(40);
            }
            out.Send("0\r\n\r\n");
        }
        else
        {
            out.Send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\nfour");
            out.Sleep(150);
            out.Send("more");
        }
    });
    {
        Request request(Get(server.Url("/chunked")));
        std::vector<size_t> sizes;
        ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([&] {
            if (!request->IsDone() && (sizes.empty() || sizes.back() != request->GetSize()))
            {
                sizes.push_back(request->GetSize());
                EXPECT_EQ(0.0f, request->GetProgress());
            }
            return request->IsDone();
        }));
        EXPECT_GE(sizes.size(), 3u);
        EXPECT_EQ("partpartpartpartpart", request.Data());
        EXPECT_EQ(1.0f, request->GetProgress());
        EXPECT_EQ(0u, request.Platform()->GetExpectedLength());
    }
    {
        Request request(Get(server.Url("/sized")));
        ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([&] { return request->GetSize() >= 4; }));
        if (!request->IsDone())
        {
            EXPECT_EQ(0.5f, request->GetProgress());
            EXPECT_GT(request->GetETA(), 0.0);
        }
        ASSERT_TRUE(request.Wait());
        EXPECT_EQ("fourmore", request.Data());
    }
}

TEST(WWW, CancelLetsTheNextDataInThenNothingMore)
{
    LoopbackHttpServer server([](const HttpRequest&, HttpResponder& out) {
        out.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 20; ++i)
        {
            out.Send("1\r\nx\r\n");
            out.Sleep(20);
        }
        out.Send("0\r\n\r\n");
    });
    Request request(Get(server.Url("/")));
    ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([&] { return request->GetSize() > 0; }));
    request->Cancel();
    const size_t before = request->GetSize();
    ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([&] { return request->GetSize() > before; }));
    const size_t after = request->GetSize();
    NerraTest::PumpURLConnectionsUntil([] { return false; }, 200);
    EXPECT_EQ(after, request->GetSize());
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(0, Kit::GetActiveURLConnectionCount());
}

TEST(WWW, LocalFileUrlReadsTheFile)
{
    NerraTest::TemporaryFolder folder;
    std::ofstream(folder.Join("bundled.txt"), std::ios::binary) << "bundled data";
    Request request(Get("file://" + folder.Join("bundled.txt")));
    ASSERT_TRUE(request.Wait());
    EXPECT_EQ("(none)", request.Error());
    EXPECT_EQ("bundled data", request.Data());
    EXPECT_EQ("", request->GetResponseHeaders());
    // Only an HTTP response gives a length.
    EXPECT_EQ(0u, request.Platform()->GetExpectedLength());

    Request missing(Get("file://" + folder.Join("missing.txt")));
    ASSERT_TRUE(missing.Wait());
    EXPECT_NE("(none)", missing.Error());
    Request unparsable(Get("no url at all"));
    ASSERT_TRUE(unparsable.Wait());
    EXPECT_NE("(none)", unparsable.Error());
    EXPECT_STREQ("", unparsable->GetUrl());
}

TEST(WWW, ReferencesKeepTheRequestAlive)
{
    WWW* request = Get("file:///nonexistent/refs");
    EXPECT_EQ(1, request->GetReferenceCount());
    request->Retain();
    request->Release();
    EXPECT_EQ(1, request->GetReferenceCount());
    request->Release();   // deletes it; ASan reports any use after this
}

TEST(WWW, RemainingTimeEstimate)
{
    EXPECT_DOUBLE_EQ(3.0, EstimateSecondsRemaining(100, 400, 10.0, 11.0));
    // The elapsed time counts as at least 0.1 s.
    EXPECT_DOUBLE_EQ(0.1, EstimateSecondsRemaining(100, 200, 10.0, 10.0));
    EXPECT_DOUBLE_EQ(0.0, EstimateSecondsRemaining(500, 200, 10.0, 12.0));
    EXPECT_TRUE(std::isinf(EstimateSecondsRemaining(0, 200, 10.0, 12.0)));
    EXPECT_TRUE(std::isnan(EstimateSecondsRemaining(0, 0, 10.0, 12.0)));
}

namespace
{
    // A download cache in a temporary home, and a server that hands out one web archive.
    class WWWWebArchive : public testing::Test
    {
    protected:
        NerraTest::TemporaryFolder home;
        NerraTest::ScopedEnvironment environment{"XDG_DATA_HOME", home.Path()};
        NerraTools::WebArchive archive;
        LoopbackHttpServer server{[this](const HttpRequest& request, HttpResponder& out) { Serve(request, out); }};

        void SetUp() override
        {
            GetCachingManager().OpenCache("Shared", kUnlimitedCacheBytes);
            GetCachingManager().GetCurrentCache().WaitForScan();
            NerraTools::WebArchiveOptions options;
            options.levelFileCounts = {1, 2};
            options.requiredLevelCount = 2;
            archive = NerraTools::WriteWebArchive(
                {{"mainData", NerraTools::MakeTestData(200000, 3)}, {"level1", NerraTools::MakeTestData(90000, 4)}},
                options);
        }

        void Serve(const HttpRequest& request, HttpResponder& out)
        {
            const std::string bytes(archive.bytes.begin(), archive.bytes.end());
            if (request.target.find("broken") != std::string::npos)
            {
                // A whole header, then data that does not decode.
                std::string broken = bytes.substr(0, archive.headerSize) + std::string(4000, '\xff');
                out.Respond(200, "OK", broken);
                return;
            }
            if (request.target.find("short") != std::string::npos)
            {
                // Its one level ends a byte after the archive's data.
                const std::vector<uint8_t> data =
                    NerraTools::BuildWebArchiveData({{"mainData", NerraTools::MakeTestData(5000, 5)}});
                std::vector<uint8_t> shortArchive = NerraTools::BuildWebArchiveHeader(
                    false, 3, 1, {{uint32_t(data.size()), uint32_t(data.size()) + 1}}, uint32_t(data.size()));
                shortArchive.insert(shortArchive.end(), data.begin(), data.end());
                out.Respond(200, "OK", std::string(shortArchive.begin(), shortArchive.end()));
                return;
            }
            // Chunked, in slices: no length in the response.
            out.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
            for (size_t at = 0; at < bytes.size(); at += 65536)
            {
                const std::string slice = bytes.substr(at, 65536);
                char size[32];
                snprintf(size, sizeof(size), "%zx\r\n", slice.size());
                out.Send(size + slice + "\r\n");
                out.Sleep(5);
            }
            out.Send("0\r\n\r\n");
        }

        // Pumps the connections and runs the loaders' frame step until the request has loaded.
        static bool LoadFully(WWW* request)
        {
            return NerraTest::PumpURLConnectionsUntil([request] {
                UpdateWebArchiveLoaders();
                return request->IsDoneLoading();
            });
        }
    };
}

TEST_F(WWWWebArchive, CachedArchiveDownloadLandsInTheCache)
{
    const std::string url = server.Url("/bundles/game.unity3d");
    Request request(WWW::Create(url.c_str(), nullptr, -1, {}, true, 7, archive.crc));
    uint32_t expectedSeen = 0;
    ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([&] {
        UpdateWebArchiveLoaders();
        if (request->GetWebArchiveLoader() && !expectedSeen)
            expectedSeen = request.Platform()->GetExpectedLength();
        return request->IsDoneLoading();
    }));
    EXPECT_EQ("(none)", request.Error());
    ASSERT_NE(nullptr, request->GetWebArchiveLoader());
    EXPECT_TRUE(request->IsCached());
    // No length in the response: the archive's own size stands in.
    EXPECT_EQ(archive.bytes.size(), expectedSeen);
    EXPECT_EQ(archive.bytes.size(), request.Platform()->GetExpectedLength());
    const std::string folder = GetCacheRoot() + "/Shared/" + ComputeSHA1Hex("game.unity3d@7", 14);
    std::string stored;
    ASSERT_TRUE(ReadStringFromFile(&stored, folder + "/level1"));
    EXPECT_EQ(NerraTools::MakeTestData(90000, 4), std::vector<uint8_t>(stored.begin(), stored.end()));
}

TEST_F(WWWWebArchive, FailedArchiveGivesTheLoaderErrorWithTheUrl)
{
    const std::string url = server.Url("/broken.unity3d");
    Request request(Get(url));
    ASSERT_TRUE(LoadFully(request.www));
    ASSERT_NE(nullptr, request->GetWebArchiveLoader());
    ASSERT_TRUE(request->GetWebArchiveLoader()->HasFailed());
    // The base composes the text once and keeps it.
    const std::string expected = request->GetWebArchiveLoader()->GetError() + " URL: " + url;
    EXPECT_EQ(expected, request->WWW::GetError());
    EXPECT_EQ(request->WWW::GetError(), request->WWW::GetError());
    // The download itself went well: the request answers the archive's failure.
    EXPECT_EQ(expected, request.Error());
    EXPECT_FALSE(request->IsCached());
}

namespace
{
    struct WaitRecord
    {
        std::vector<int> continuedInFrames;
        int continuedObject = 0;
        int cleanups = 0;
    };

    void Continue(Object* behaviour, void* userData)
    {
        WaitRecord& record = *static_cast<WaitRecord*>(userData);
        record.continuedInFrames.push_back(GetTimeManager().GetFrameCount());
        record.continuedObject = behaviour ? behaviour->GetInstanceID() : 0;
    }

    void CleanupWaitRecord(void* userData) { ++static_cast<WaitRecord*>(userData)->cleanups; }

    // The player's frames with the URL connections pumped between them.
    class WWWCoroutineWait : public WWWWebArchive
    {
    protected:
        NerraTest::DrivenFrameLoop loop;
        NerraTest::OwnedGameObjects owned;
        Nerra::GameObject* behaviour = nullptr;

        void SetUp() override
        {
            WWWWebArchive::SetUp();
            behaviour = owned.Add(NerraTest::NewGameObject("waiting"));
            loop.Frame(0.0);
        }
        void Frame()
        {
            Kit::PumpURLConnections();
            loop.Frame(0.02);
            UpdateWebArchiveLoaders();
        }
    };
}

TEST_F(WWWCoroutineWait, ArchiveDownloadWakesTheWaitingCoroutineOnce)
{
    const std::string url = server.Url("/bundles/level.unity3d");
    WWW* request = WWW::Create(url.c_str(), nullptr, -1, {}, true, 1, archive.crc);
    WaitRecord record;
    request->CallWhenDone(&Continue, behaviour, &record, &CleanupWaitRecord);
    EXPECT_EQ(2, request->GetReferenceCount());
    // The script lets go of its request; the wait keeps it alive.
    request->Release();

    int loadedInFrame = -1;
    for (int frame = 0; frame < 2000 && record.continuedInFrames.empty(); ++frame)
    {
        Frame();
        if (loadedInFrame < 0 && request->IsDoneLoading())
            loadedInFrame = GetTimeManager().GetFrameCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(1u, record.continuedInFrames.size());
    // Checked once per frame in the pass after Update: the frame after the one that saw it loaded.
    EXPECT_EQ(loadedInFrame + 1, record.continuedInFrames[0]);
    EXPECT_EQ(behaviour->GetInstanceID(), record.continuedObject);
    EXPECT_EQ(1, record.cleanups);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(1u, record.continuedInFrames.size());
    EXPECT_EQ(0u, loop.Calls().GetQueuedCallCount());
    const std::string folder = GetCacheRoot() + "/Shared/" + ComputeSHA1Hex("level.unity3d@1", 15);
    std::string stored;
    EXPECT_TRUE(ReadStringFromFile(&stored, folder + "/mainData"));
    EXPECT_EQ(200000u, stored.size());
}

TEST_F(WWWCoroutineWait, AnArchiveShortOfItsLevelFailsAndWakesTheWaitingCoroutine)
{
    const std::string url = server.Url("/short.unity3d");
    Request request(Get(url));
    WaitRecord record;
    request->CallWhenDone(&Continue, behaviour, &record, &CleanupWaitRecord);
    for (int frame = 0; frame < 2000 && record.continuedInFrames.empty(); ++frame)
    {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(1u, record.continuedInFrames.size());
    EXPECT_EQ(1, record.cleanups);
    ASSERT_NE(nullptr, request->GetWebArchiveLoader());
    EXPECT_TRUE(request->GetWebArchiveLoader()->IsFinished());
    EXPECT_EQ("Bad file length. URL: " + url, request.Error());
}

TEST_F(WWWCoroutineWait, DoneRequestContinuesInTheNextFrame)
{
    NerraTest::TemporaryFolder folder;
    std::ofstream(folder.Join("ready.txt")) << "ready";
    Request request(Get("file://" + folder.Join("ready.txt")));
    ASSERT_TRUE(request.Wait());
    WaitRecord record;
    const int frame = GetTimeManager().GetFrameCount();
    request->CallWhenDone(&Continue, behaviour, &record, &CleanupWaitRecord);
    loop.Frame(0.02);
    EXPECT_EQ((std::vector<int>{frame + 1}), record.continuedInFrames);
    EXPECT_EQ(1, record.cleanups);
    EXPECT_EQ(1, request->GetReferenceCount());

    // A wait whose behaviour is gone only cleans up.
    Nerra::GameObject* gone = NerraTest::NewGameObject("gone");
    WaitRecord dropped;
    request->CallWhenDone(&Continue, gone, &dropped, &CleanupWaitRecord);
    NerraTest::DeleteHierarchy(gone);
    loop.Frame(0.02);
    EXPECT_TRUE(dropped.continuedInFrames.empty());
    EXPECT_EQ(1, dropped.cleanups);
    EXPECT_EQ(1, request->GetReferenceCount());
}

TEST(WWW, AReleaseOffTheMainThreadLeavesTheLastReferenceToTheMainRunLoop)
{
    LoopbackHttpServer server([](const HttpRequest&, HttpResponder& out) {
        out.Sleep(200);
        out.Respond(200, "OK", "late");
    });
    const int connections = Kit::GetActiveURLConnectionCount();
    WWW* request = Get(server.Url("/slow"));
    request->Retain();
    NerraTest::PumpURLConnectionsUntil([] { return false; }, 20);
    ASSERT_EQ(Kit::GetActiveURLConnectionCount(), connections + 1);

    // Not the last reference: released at once, on the releasing thread.
    std::thread([request] { request->ReleaseFromAnyThread(); }).join();
    EXPECT_EQ(request->GetReferenceCount(), 1);
    EXPECT_EQ(Kit::DispatchQueue::Main()->pending(), 0u);

    // The last one: the request, and its connection, stay until the main thread runs the hand-over.
    std::thread([request] { request->ReleaseFromAnyThread(); }).join();
    EXPECT_EQ(request->GetReferenceCount(), 1);
    EXPECT_EQ(Kit::DispatchQueue::Main()->pending(), 1u);
    EXPECT_EQ(Kit::GetActiveURLConnectionCount(), connections + 1);
    EXPECT_EQ(Kit::PumpMainDispatchQueue(), 1u);
    EXPECT_EQ(Kit::GetActiveURLConnectionCount(), connections);

    // On the main thread the release is immediate.
    WWW* other = Get(server.Url("/other"));
    other->ReleaseFromAnyThread();
    EXPECT_EQ(Kit::DispatchQueue::Main()->pending(), 0u);
}

// Broken answers a hostile server can give: each request ends, with its error or with the bytes that came.
TEST(WWW, BrokenAnswersEndTheRequestWithoutHarm)
{
    struct Case
    {
        const char* path;
        std::string answer;
        bool failed;
    };
    std::string manyHeaders = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 2000; ++i)
        manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    manyHeaders += "Connection: close\r\n\r\nok";
    const std::vector<Case> cases = {
        {"/negative-length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\nConnection: close\r\n\r\nabc", true},
        {"/no-status", "HTTP/1.1\r\nConnection: close\r\n\r\nabc", true},
        {"/folded-first", "HTTP/1.1 200 OK\r\n continued\r\nX: 1\r\nConnection: close\r\n\r\nabc", true},
        {"/no-colon", "HTTP/1.1 200 OK\r\nnocolon\r\nConnection: close\r\n\r\nabc", true},
        {"/closed-early", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", true},
        {"/nothing", "", true},
        {"/many-headers", manyHeaders, false},
    };
    LoopbackHttpServer server([&](const HttpRequest& request, HttpResponder& out) {
        for (const Case& c : cases)
            if (request.target == c.path)
                out.Send(c.answer);
    });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Request request(Get(server.Url(c.path)));
        ASSERT_TRUE(request.Wait());
        EXPECT_EQ(c.failed, request.Error() != "(none)") << request.Error();
    }
}

TEST(WWW, PartialDataReadOnAnotherThreadStaysWholeWhileTheBodyGrows)
{
    // 64 chunks of 4 KB without a length (so the buffer grows and moves), each byte seven times its offset: every
    // copy a reader takes must be a prefix of that.
    LoopbackHttpServer server([](const HttpRequest&, HttpResponder& out) {
        out.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        std::string slice(4096, 0);
        for (int part = 0; part < 64; ++part)
        {
            for (size_t i = 0; i < slice.size(); ++i)
                slice[i] = char((size_t(part) * 4096 + i) * 7);
            out.Send("1000\r\n" + slice + "\r\n");
            out.Sleep(1);
        }
        out.Send("0\r\n\r\n");
    });
    Request request(Get(server.Url("/grow")));
    std::atomic<bool> reading{ true };
    std::atomic<int> bad{ 0 };
    std::atomic<int> reads{ 0 };
    std::thread reader([&] {
        std::vector<uint8_t> copy;
        while (reading.load())
        {
            request->LockPartialData();
            const uint8_t* data = request->GetPartialData();
            const size_t size = request->GetPartialSize();
            copy.assign(data, data + size);
            request->UnlockPartialData();
            for (size_t i = 0; i < copy.size(); ++i)
                if (copy[i] != uint8_t(i * 7))
                {
                    ++bad;
                    break;
                }
            ++reads;
        }
    });
    const bool done = request.Wait();
    reading = false;
    reader.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(262144u, request->GetSize());
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(0, bad.load());
}
