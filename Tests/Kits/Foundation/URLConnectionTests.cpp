#include "Kits/Foundation/URLConnection.h"
#include "Tests/Common/LoopbackHttpServer.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Kit;

namespace
{
    // Records every callback as a line; answers challenges as told.
    class RecordingDelegate : public NSURLConnectionDelegate
    {
    public:
        std::vector<std::string> calls;
        std::string data;
        NSURLResponse response;
        std::vector<NSURLProtectionSpace> challenges;
        std::string user, password;
        bool ended = false;

        void didReceiveResponse(NSURLConnection&, const NSURLResponse& r) override
        {
            response = r;
            calls.push_back("response " + std::to_string(r.statusCode));
        }
        void didReceiveData(NSURLConnection&, const uint8_t* bytes, size_t length) override
        {
            data.append(reinterpret_cast<const char*>(bytes), length);
            if (calls.empty() || calls.back() != "data")
                calls.push_back("data");
        }
        void didFailWithError(NSURLConnection&, const std::string& text) override
        {
            calls.push_back("fail " + text);
            ended = true;
        }
        void didFinishLoading(NSURLConnection&) override
        {
            calls.push_back("finish");
            ended = true;
        }
        void didSendBodyData(NSURLConnection&, int64_t, int64_t, int64_t) override {}
        void didReceiveAuthenticationChallenge(NSURLConnection&, NSURLAuthenticationChallenge& challenge) override
        {
            challenges.push_back(challenge.protectionSpace);
            calls.push_back("challenge " + std::to_string(challenge.previousFailureCount));
            if (!user.empty() && challenge.previousFailureCount == 0)
                challenge.useCredential(user, password);
        }
    };

    NSURLRequest Request(const std::string& url)
    {
        NSURLRequest request;
        request.URL = NSURL::URLWithString(url);
        return request;
    }
}

TEST(NSURL, SplitsItsParts)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* scheme;
        const char* user;
        const char* password;
        const char* host;
        int port;
        const char* path;
        const char* query;
        const char* fragment;
    };
    const Case cases[] = {
        {"http://example.test/a/b?x=1#top", true, "http", "", "", "example.test", -1, "/a/b", "x=1", "top"},
        {"HTTPS://u%40x:p%3Aw@host:8080", true, "https", "u@x", "p:w", "host", 8080, "", "", ""},
        {"http://[::1]:81/v6", true, "http", "", "", "::1", 81, "/v6", "", ""},
        {"file:///tmp/some%20file", true, "file", "", "", "", -1, "/tmp/some%20file", "", ""},
        {"http://host:99999/", false, "", "", "", "", -1, "", "", ""},
        {"http://host:8a/", false, "", "", "", "", -1, "", "", ""},
        {"http://a b/", false, "", "", "", "", -1, "", "", ""},
        {"", false, "", "", "", "", -1, "", "", ""},
        {"http://h\xc3\xa9/", false, "", "", "", "", -1, "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        NSURLRef url = NSURL::URLWithString(c.text);
        ASSERT_EQ(c.valid, url != nullptr);
        if (!c.valid)
            continue;
        EXPECT_EQ(c.scheme, url->scheme);
        EXPECT_EQ(c.user, url->user);
        EXPECT_EQ(c.password, url->password);
        EXPECT_EQ(c.host, url->host);
        EXPECT_EQ(c.port, url->port);
        EXPECT_EQ(c.path, url->path);
        EXPECT_EQ(c.query, url->query);
        EXPECT_EQ(c.fragment, url->fragment);
        EXPECT_EQ(c.text, url->absoluteString);
    }
}

TEST(NSURLConnection, DeliversResponseDataAndFinishInOrderWithHeadersAsTheyCame)
{
    NerraTest::LoopbackHttpServer server([](const NerraTest::HttpRequest&, NerraTest::HttpResponder& out) {
        out.Send("HTTP/1.1 200 OK\r\nX-First: 1\r\nSet-Cookie: a=1\r\nX-Second: 2\r\nSet-Cookie: b=2\r\n"
                 "Content-Length: 5\r\nConnection: close\r\n\r\nhello");
    });
    RecordingDelegate delegate;
    NSURLConnectionRef connection = NSURLConnection::connectionWithRequest(Request(server.Url("/x")), &delegate);
    ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([&] { return delegate.ended; }));
    EXPECT_EQ((std::vector<std::string>{"response 200", "data", "finish"}), delegate.calls);
    EXPECT_EQ("hello", delegate.data);
    EXPECT_TRUE(delegate.response.isHTTP);
    EXPECT_EQ(5, delegate.response.expectedContentLength);
    const HeaderFields expected = {{"X-First", "1"}, {"Set-Cookie", "a=1, b=2"}, {"X-Second", "2"},
                                   {"Content-Length", "5"}, {"Connection", "close"}};
    EXPECT_EQ(expected, delegate.response.allHeaderFields);
    EXPECT_EQ(0, GetActiveURLConnectionCount());
}

TEST(NSURLConnection, HeaderWithLineBreakFailsWithoutSendingAnything)
{
    NerraTest::LoopbackHttpServer server([](const NerraTest::HttpRequest&, NerraTest::HttpResponder& out) {
        out.Respond(200, "OK", "x");
    });
    for (const auto& field : HeaderFields{{"X-Bad", "a\r\nInjected: 1"}, {"X-Bad\nInjected", "1"}, {"X", "a\rb"}})
    {
        RecordingDelegate delegate;
        NSURLRequest request = Request(server.Url("/x"));
        request.allHTTPHeaderFields.push_back(field);
        NSURLConnectionRef connection = NSURLConnection::connectionWithRequest(request, &delegate);
        ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([&] { return delegate.ended; }));
        ASSERT_EQ(1u, delegate.calls.size());
        EXPECT_EQ(0u, delegate.calls[0].find("fail "));
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST(NSURLConnection, LocalFilesAndUnsupportedSchemes)
{
    NerraTest::TemporaryFolder folder;
    const std::string path = folder.Join("data.bin");
    std::ofstream(path, std::ios::binary) << "local bytes";

    RecordingDelegate file;
    NSURLConnectionRef a = NSURLConnection::connectionWithRequest(Request("file://" + path), &file);
    RecordingDelegate missing;
    NSURLConnectionRef b = NSURLConnection::connectionWithRequest(Request("file://" + folder.Join("none")), &missing);
    RecordingDelegate other;
    NSURLConnectionRef c = NSURLConnection::connectionWithRequest(Request("ftp://127.0.0.1/x"), &other);
    RecordingDelegate unparsed;
    NSURLConnectionRef d = NSURLConnection::connectionWithRequest(Request("not a url"), &unparsed);
    ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil(
        [&] { return file.ended && missing.ended && other.ended && unparsed.ended; }));

    EXPECT_EQ((std::vector<std::string>{"response 0", "data", "finish"}), file.calls);
    EXPECT_FALSE(file.response.isHTTP);
    EXPECT_EQ(11, file.response.expectedContentLength);
    EXPECT_EQ("local bytes", file.data);
    for (RecordingDelegate* failed : {&missing, &other, &unparsed})
    {
        ASSERT_EQ(1u, failed->calls.size());
        EXPECT_EQ(0u, failed->calls[0].find("fail "));
    }
}

TEST(NSURLConnection, ChallengeCarriesTheAskingHostAndCredentialIsSentOnlyThere)
{
    int port = 0;
    NerraTest::LoopbackHttpServer server([&](const NerraTest::HttpRequest& r, NerraTest::HttpResponder& out) {
        if (r.target == "/redirect")
            out.Respond(302, "Found", "", {{"Location", "http://localhost:" + std::to_string(port) + "/secret"}});
        else if (r.Header("Authorization") == "Basic dTpw")
            out.Respond(200, "OK", "secret");
        else
            out.Respond(401, "Unauthorized", "no", {{"WWW-Authenticate", "Basic realm=\"area\""}});
    });
    port = server.Port();

    RecordingDelegate delegate;
    delegate.user = "u";
    delegate.password = "p";
    NSURLConnectionRef connection =
        NSURLConnection::connectionWithRequest(Request(server.Url("/redirect")), &delegate);
    ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([&] { return delegate.ended; }));
    EXPECT_EQ((std::vector<std::string>{"challenge 0", "response 200", "data", "finish"}), delegate.calls);
    ASSERT_EQ(1u, delegate.challenges.size());
    EXPECT_EQ("localhost", delegate.challenges[0].host);
    EXPECT_EQ(port, delegate.challenges[0].port);
    EXPECT_EQ("area", delegate.challenges[0].realm);
    EXPECT_EQ(NSURLAuthenticationMethodHTTPBasic, delegate.challenges[0].authenticationMethod);
    EXPECT_EQ("secret", delegate.data);
    // The 401 body never reached the delegate; the credential went to the asking host only.
    const std::vector<NerraTest::HttpRequest> requests = server.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_FALSE(requests[1].HasHeader("Authorization"));
    EXPECT_EQ("localhost:" + std::to_string(port), requests[2].Header("Host"));
    EXPECT_EQ("Basic dTpw", requests[2].Header("Authorization"));
}

TEST(NSURLConnection, CancelStopsEveryCallback)
{
    NerraTest::LoopbackHttpServer server([](const NerraTest::HttpRequest&, NerraTest::HttpResponder& out) {
        out.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        for (int i = 0; i < 10; ++i)
        {
            out.Send("3\r\nabc\r\n");
            out.Sleep(30);
        }
        out.Send("0\r\n\r\n");
    });
    RecordingDelegate delegate;
    NSURLConnectionRef connection = NSURLConnection::connectionWithRequest(Request(server.Url("/")), &delegate);
    ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([&] { return !delegate.data.empty(); }));
    connection->cancel();
    const size_t calls = delegate.calls.size();
    NerraTest::PumpURLConnectionsUntil([] { return false; }, 400);
    EXPECT_EQ(calls, delegate.calls.size());
    EXPECT_TRUE(connection->isFinished());
    EXPECT_EQ(0, GetActiveURLConnectionCount());
}

TEST(NSURLConnection, ServerWithAnUntrustedCertificateGetsNoRequest)
{
    NerraTest::LoopbackSelfSignedTlsServer server;
    RecordingDelegate delegate;
    NSURLRequest request = Request("https://127.0.0.1:" + std::to_string(server.Port()) + "/secret?token=1");
    request.allHTTPHeaderFields.emplace_back("Authorization", "Basic c2VjcmV0");
    NSURLConnectionRef connection = NSURLConnection::connectionWithRequest(request, &delegate);
    ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([&] { return delegate.ended; }));
    EXPECT_EQ((std::vector<std::string>{"fail The server's certificate could not be trusted."}), delegate.calls);
    EXPECT_EQ(0u, server.ApplicationBytes());
}
