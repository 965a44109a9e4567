#pragma once
// The web request over the platform URL connection, and the connection delegate that gathers the
// response and reports to the request through six plain functions.

#include "Kits/Foundation/URLConnection.h"
#include "Runtime/Web/WWW.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Nerra
{
    class iPhoneWWW;

    // Class names looked up at the start of every request.
    extern std::string g_NerraWWWDelegateClassName;          // "NerraWWWConnectionDelegate"
    extern std::string g_NerraWWWRequestProviderClassName;   // "NerraWWWRequestDefaultProvider"

    class NerraWWWRequestProvider
    {
    public:
        virtual ~NerraWWWRequestProvider() = default;
        virtual Kit::NSURLRequest allocRequestForHTTPMethod(const std::string& method, const Kit::NSURLRef& url,
                                                            const Kit::HeaderFields& headers) = 0;
    };

    class NerraWWWRequestDefaultProvider : public NerraWWWRequestProvider
    {
    public:
        Kit::NSURLRequest allocRequestForHTTPMethod(const std::string& method, const Kit::NSURLRef& url,
                                                    const Kit::HeaderFields& headers) override;
    };

    class NerraWWWConnectionDelegate : public Kit::NSURLConnectionDelegate
    {
    public:
        // Null URL when the platform's parser rejects the text.
        static std::unique_ptr<NerraWWWConnectionDelegate> newDelegateWithCStringURL(const char* url, iPhoneWWW* udata);
        static std::unique_ptr<NerraWWWConnectionDelegate> newDelegateWithURL(const Kit::NSURLRef& url, iPhoneWWW* udata);
        static Kit::NSURLRequest newRequestForHTTPMethod(const std::string& method, const Kit::NSURLRef& url,
                                                         const Kit::HeaderFields& headers);

        NerraWWWConnectionDelegate() = default;
        ~NerraWWWConnectionDelegate() override;
        virtual void initWithURL(const Kit::NSURLRef& url, iPhoneWWW* udata);
        // Keeps user and password and answers the URL without them.
        Kit::NSURLRef extractUserPassFromUrl(const Kit::NSURLRef& url);
        void cleanup();

        // Optional hook of subclasses: true when it answered the challenge itself.
        virtual bool handleAuthenticationChallenge(Kit::NSURLConnection&, Kit::NSURLAuthenticationChallenge&)
        {
            return false;
        }

        void didReceiveResponse(Kit::NSURLConnection& connection, const Kit::NSURLResponse& response) override;
        void didReceiveData(Kit::NSURLConnection& connection, const uint8_t* bytes, size_t length) override;
        void didFailWithError(Kit::NSURLConnection& connection, const std::string& localizedDescription) override;
        void didFinishLoading(Kit::NSURLConnection& connection) override;
        void didSendBodyData(Kit::NSURLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                             int64_t totalBytesExpectedToWrite) override;
        void didReceiveAuthenticationChallenge(Kit::NSURLConnection& connection,
                                               Kit::NSURLAuthenticationChallenge& challenge) override;

        const Kit::NSURLRef& url() const { return _url; }
        const std::string& user() const { return _user; }
        const std::string& password() const { return _password; }
        const std::vector<uint8_t>& data() const { return _data; }
        // Held while the data grows or is cleared, and by readers on other threads (the sound kit's).
        void lockData() { _dataLock.lock(); }
        void unlockData() { _dataLock.unlock(); }
        // The most the data buffer reserves before the data itself arrives.
        static constexpr size_t kMaxInitialReserve = 1 << 20;
        const Kit::NSURLConnectionRef& connection() const { return _connection; }
        void setConnection(Kit::NSURLConnectionRef connection) { _connection = std::move(connection); }
        iPhoneWWW* udata() const { return _udata; }
        bool shouldAbort = false;

    protected:
        iPhoneWWW* _udata = nullptr;
        Kit::NSURLConnectionRef _connection;
        Kit::NSURLRef _url;
        std::string _user;
        std::string _password;
        std::string _responseHeader;
        bool _hasResponseHeader = false;
        int _status = 0;
        unsigned long _estimatedLength = 0;
        int _retryCount = 0;
        std::vector<uint8_t> _data;
        std::mutex _dataLock;
        bool _hasData = false;
    };

    class iPhoneWWW : public WWW
    {
    public:
        iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
                  int cacheVersion, uint32_t crc);
        ~iPhoneWWW() override;

        const uint8_t* GetData() override;
        const uint8_t* GetPartialData() override { return GetData(); }
        size_t GetSize() override;
        size_t GetPartialSize() override { return GetSize(); }
        double GetETA() override { return done ? 0.0 : eta; }
        // The received bytes stay where they are while locked: other threads read them between the two.
        void LockPartialData() override { delegate->lockData(); }
        void UnlockPartialData() override { delegate->unlockData(); }
        void Cancel() override;
        float GetProgress() override;
        float GetUploadProgress() override { return responseReceived ? 1.0f : static_cast<float>(uploadProgress); }
        // The transfer's error, else that of a failed web archive (the base's text).
        const char* GetError() override { return errorText.empty() ? WWW::GetError() : errorText.c_str(); }
        const char* GetUrl() override;
        std::string GetResponseHeaders() override { return responseHeaders; }
        bool IsDone() override { return done; }
        void BlockUntilWebArchiveLoaded() override;
        int GetType() override { return 1; }
        bool IsDownloadFinished() override { return done; }
        virtual uint32_t GetExpectedLength();

        // The delegate's reports (main thread).
        void OnStatusError(int status, const char* statusText);
        void OnResponse(int status, uint32_t expectedLength, const char* headerText);
        void OnDataProgress(size_t bytesReceived, size_t bytesExpected);
        void OnUploadProgress(int64_t bytesWritten, int64_t bytesExpected);
        void OnFailure(const char* text);
        void OnFinished();

        NerraWWWConnectionDelegate* GetDelegate() const { return delegate.get(); }

    private:
        std::unique_ptr<NerraWWWConnectionDelegate> delegate;
        std::string responseHeaders;
        std::string errorText;
        std::string urlText;
        double startTime = 0;
        double eta = 0;
        double uploadProgress = 0;
        uint32_t expectedLength = 0;
        std::atomic<bool> done{ false };
        bool responseReceived = false;
    };

    void WWWOnStatusError(iPhoneWWW* request, int status, const char* statusText);
    void WWWOnResponse(iPhoneWWW* request, int status, uint32_t expectedLength, const char* headerText);
    void WWWOnDataProgress(iPhoneWWW* request, size_t bytesReceived, size_t bytesExpected);
    void WWWOnUploadProgress(iPhoneWWW* request, int64_t bytesWritten, int64_t bytesExpected);
    void WWWOnFailure(iPhoneWWW* request, const char* text);
    void WWWOnFinished(iPhoneWWW* request);
}
