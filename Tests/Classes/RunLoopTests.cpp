#include "Classes/RunLoop.h"
#include "Kits/Foundation/URLConnection.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
    class CountingDelegate : public Kit::NSURLConnectionDelegate
    {
    public:
        std::string data;
        bool finished = false;
        void didReceiveResponse(Kit::NSURLConnection&, const Kit::NSURLResponse&) override {}
        void didReceiveData(Kit::NSURLConnection&, const uint8_t* bytes, size_t length) override
        {
            data.append(reinterpret_cast<const char*>(bytes), length);
        }
        void didFailWithError(Kit::NSURLConnection&, const std::string&) override {}
        void didFinishLoading(Kit::NSURLConnection&) override { finished = true; }
        void didSendBodyData(Kit::NSURLConnection&, int64_t, int64_t, int64_t) override {}
        void didReceiveAuthenticationChallenge(Kit::NSURLConnection&, Kit::NSURLAuthenticationChallenge&) override {}
    };
}

TEST(NSRunLoop, TurnDeliversTheUrlConnectionsCallbacks)
{
    NerraTest::TemporaryFolder folder;
    std::ofstream(folder.Join("file")) << "run loop";
    CountingDelegate delegate;
    Kit::NSURLRequest request;
    request.URL = Kit::NSURL::URLWithString("file://" + folder.Join("file"));
    Kit::NSURLConnectionRef connection = Kit::NSURLConnection::connectionWithRequest(request, &delegate);
    EXPECT_FALSE(delegate.finished);
    Nerra::NSRunLoop::currentRunLoop().runOnce();
    EXPECT_TRUE(delegate.finished);
    EXPECT_EQ("run loop", delegate.data);
}
