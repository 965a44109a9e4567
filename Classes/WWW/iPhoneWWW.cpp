#include "Classes/WWW/iPhoneWWW.h"

#include <algorithm>

#include "Classes/Nerra/ShellAssert.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Platform/PlayerClock.h"
#include "Runtime/Platform/WebRequests.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/WebArchive/WebArchiveLoader.h"

#include <cstdio>
#include <cstring>

namespace Nerra
{
    std::string g_NerraWWWDelegateClassName = "NerraWWWConnectionDelegate";
    std::string g_NerraWWWRequestProviderClassName = "NerraWWWRequestDefaultProvider";

    // ---- Request provider and delegate ------------------------------------------------------------

    Kit::NSURLRequest NerraWWWRequestDefaultProvider::allocRequestForHTTPMethod(const std::string& method,
                                                                               const Kit::NSURLRef& url,
                                                                               const Kit::HeaderFields& headers)
    {
        Kit::NSURLRequest request;
        request.URL = url;
        request.HTTPMethod = method;
        request.allHTTPHeaderFields = headers;
        return request;
    }

    std::unique_ptr<NerraWWWConnectionDelegate> NerraWWWConnectionDelegate::newDelegateWithCStringURL(const char* url,
                                                                                                     iPhoneWWW* udata)
    {
        return newDelegateWithURL(Kit::NSURL::URLWithString(url ? url : ""), udata);
    }

    std::unique_ptr<NerraWWWConnectionDelegate> NerraWWWConnectionDelegate::newDelegateWithURL(const Kit::NSURLRef& url,
                                                                                              iPhoneWWW* udata)
    {
        ShellAssert(g_NerraWWWDelegateClassName == "NerraWWWConnectionDelegate",
                    "You MUST subclass NerraWWWConnectionDelegate");
        std::unique_ptr<NerraWWWConnectionDelegate> delegate(new NerraWWWConnectionDelegate());
        delegate->initWithURL(url, udata);
        return delegate;
    }

    Kit::NSURLRequest NerraWWWConnectionDelegate::newRequestForHTTPMethod(const std::string& method,
                                                                         const Kit::NSURLRef& url,
                                                                         const Kit::HeaderFields& headers)
    {
        ShellAssert(g_NerraWWWRequestProviderClassName == "NerraWWWRequestDefaultProvider",
                    "You MUST implement NerraWWWRequestProvider protocol");
        NerraWWWRequestDefaultProvider provider;
        return provider.allocRequestForHTTPMethod(method, url, headers);
    }

    NerraWWWConnectionDelegate::~NerraWWWConnectionDelegate() { cleanup(); }

    void NerraWWWConnectionDelegate::initWithURL(const Kit::NSURLRef& url, iPhoneWWW* udata)
    {
        _retryCount = 0;
        Kit::NSURLRef requested = url;
        if (url && url->hasUser)
            requested = extractUserPassFromUrl(url);
        _url = requested;
        _udata = udata;
    }

    Kit::NSURLRef NerraWWWConnectionDelegate::extractUserPassFromUrl(const Kit::NSURLRef& url)
    {
        _user = url->user;
        _password = url->password;
        std::string text = url->scheme + "://";
        text += url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host;
        if (url->port >= 0)
            text += ":" + IntToString(url->port);
        text += url->path;
        if (url->hasQuery)
            text += "?" + url->query;
        if (url->hasFragment)
            text += "#" + url->fragment;
        return Kit::NSURL::URLWithString(text);
    }

    void NerraWWWConnectionDelegate::cleanup()
    {
        if (_connection)
        {
            _connection->cancel();
            _connection.reset();
        }
        std::lock_guard<std::mutex> hold(_dataLock);
        _data.clear();
        _data.shrink_to_fit();
        _hasData = false;
    }

    void NerraWWWConnectionDelegate::didReceiveResponse(Kit::NSURLConnection& connection,
                                                        const Kit::NSURLResponse& response)
    {
        _status = 200;
        if (response.isHTTP)
        {
            _responseHeader.clear();
            _responseHeader.reserve(1024);
            for (const auto& field : response.allHeaderFields)
                _responseHeader += field.first + ": " + field.second + "\n";
            _hasResponseHeader = true;
            _status = response.statusCode;
            _estimatedLength = response.expectedContentLength > 0
                                   ? static_cast<uint32_t>(response.expectedContentLength & 0xFFFFFFFFu)
                                   : 0;
            if (static_cast<unsigned>(_status - 200) > 99)
            {
                WWWOnStatusError(_udata, _status, Kit::LocalizedStringForStatusCode(_status).c_str());
                connection.cancel();
            }
        }
        WWWOnResponse(_udata, _status, static_cast<uint32_t>(_estimatedLength),
                      _hasResponseHeader ? _responseHeader.c_str() : nullptr);
    }

    void NerraWWWConnectionDelegate::didReceiveData(Kit::NSURLConnection& connection, const uint8_t* bytes,
                                                    size_t length)
    {
        size_t received = 0;
        {
            std::lock_guard<std::mutex> hold(_dataLock);
            if (!_hasData)
            {
                // The announced length is the server's word: reserve at most kMaxInitialReserve and grow with the data.
                _data.reserve(_estimatedLength ? std::min<size_t>(_estimatedLength, kMaxInitialReserve) : 1024);
                _hasData = true;
            }
            _data.insert(_data.end(), bytes, bytes + length);
            received = _data.size();
        }
        WWWOnDataProgress(_udata, received, _estimatedLength);
        if (shouldAbort)
            connection.cancel();
    }

    void NerraWWWConnectionDelegate::didFailWithError(Kit::NSURLConnection&, const std::string& localizedDescription)
    {
        WWWOnFailure(_udata, localizedDescription.c_str());
    }

    void NerraWWWConnectionDelegate::didFinishLoading(Kit::NSURLConnection&)
    {
        _connection.reset();
        WWWOnFinished(_udata);
    }

    void NerraWWWConnectionDelegate::didSendBodyData(Kit::NSURLConnection&, int64_t, int64_t totalBytesWritten,
                                                     int64_t totalBytesExpectedToWrite)
    {
        WWWOnUploadProgress(_udata, totalBytesWritten, totalBytesExpectedToWrite);
    }

    void NerraWWWConnectionDelegate::didReceiveAuthenticationChallenge(Kit::NSURLConnection& connection,
                                                                       Kit::NSURLAuthenticationChallenge& challenge)
    {
        if (handleAuthenticationChallenge(connection, challenge))
            return;
        // The URL's credentials answer only a challenge of the URL's own host and port, never one of
        // a host that a redirect led to.
        const bool sameHost = _url && strcasecmp(challenge.protectionSpace.host.c_str(), _url->host.c_str()) == 0 &&
                              challenge.protectionSpace.port == _url->port;
        if (_retryCount++ == 0 && !_user.empty() && !_password.empty() && sameHost)
        {
            challenge.useCredential(_user, _password);
            return;
        }
        challenge.cancel();
    }

    // ---- The request --------------------------------------------------------------------------------

    WWW* CreatePlatformWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                           bool cached, int cacheVersion, uint32_t crc)
    {
        WWWHeaders copy = headers;
        if (strlen(url) > 3 && strncmp(url, "http", 4) == 0)
            copy[kWWWVersionHeader] = kNerraVersion;
        return new iPhoneWWW(url, postData, postLength, copy, cached, cacheVersion, crc);
    }

    iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                         bool cached_, int cacheVersion_, uint32_t crc_)
        : WWW(cached_, cacheVersion_, crc_)
    {
        startTime = GetPlayerClockSeconds();
        Kit::HeaderFields dictionary;
        dictionary.reserve(headers.size());
        for (const auto& entry : headers)
            dictionary.emplace_back(entry.first, entry.second);

        const bool post = postData != nullptr && postLength >= 1;
        delegate = NerraWWWConnectionDelegate::newDelegateWithCStringURL(url, this);
        Kit::NSURLRequest request =
            NerraWWWConnectionDelegate::newRequestForHTTPMethod(post ? "POST" : "GET", delegate->url(), dictionary);
        if (post)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(postData);
            request.HTTPBody.assign(bytes, bytes + postLength);
            request.setValueForHTTPHeaderField(FormatString("%d", postLength), "Content-Length");
        }
        delegate->setConnection(Kit::NSURLConnection::connectionWithRequest(request, delegate.get()));
    }

    iPhoneWWW::~iPhoneWWW()
    {
        delegate->cleanup();
        delegate.reset();
    }

    const uint8_t* iPhoneWWW::GetData() { return delegate->data().data(); }
    size_t iPhoneWWW::GetSize() { return delegate->data().size(); }

    void iPhoneWWW::Cancel()
    {
        if (!done)
            delegate->shouldAbort = true;
    }

    float iPhoneWWW::GetProgress()
    {
        if (done)
            return 1.0f;
        if (expectedLength == 0)
            return 0.0f;
        return static_cast<float>(delegate->data().size()) / static_cast<float>(expectedLength);
    }

    const char* iPhoneWWW::GetUrl()
    {
        urlText = delegate->url() ? delegate->url()->absoluteString : std::string();
        return urlText.c_str();
    }

    void iPhoneWWW::BlockUntilWebArchiveLoaded()
    {
        if (webArchiveLoader)
            webArchiveLoader->BlockUntilLoaded();
    }

    uint32_t iPhoneWWW::GetExpectedLength()
    {
        if (expectedLength != 0)
            return expectedLength;
        if (webArchiveLoader && webArchiveLoader->IsHeaderParsed())
            return webArchiveLoader->GetHeader().completeFileSize;
        return 0;
    }

    void iPhoneWWW::OnStatusError(int status, const char* statusText)
    {
        done = true;
        char buffer[9];
        snprintf(buffer, sizeof(buffer), "%d: ", status);
        errorText = std::string(buffer) + (statusText ? statusText : "");
    }

    void iPhoneWWW::OnResponse(int, uint32_t expected, const char* headerText)
    {
        responseReceived = true;
        expectedLength = expected;
        if (headerText)
            responseHeaders = headerText;
    }

    void iPhoneWWW::OnDataProgress(size_t bytesReceived, size_t bytesExpected)
    {
        eta = EstimateSecondsRemaining(bytesReceived, bytesExpected, startTime);
        FeedWebArchive(false);
    }

    void iPhoneWWW::OnUploadProgress(int64_t bytesWritten, int64_t bytesExpected)
    {
        uploadProgress = static_cast<double>(static_cast<float>(bytesWritten) / static_cast<float>(bytesExpected));
    }

    void iPhoneWWW::OnFailure(const char* text)
    {
        done = true;
        errorText = text ? text : "";
        FeedWebArchive(true);
    }

    void iPhoneWWW::OnFinished()
    {
        done = true;
        FeedWebArchive(true);
    }

    void WWWOnStatusError(iPhoneWWW* request, int status, const char* statusText) { request->OnStatusError(status, statusText); }
    void WWWOnResponse(iPhoneWWW* request, int status, uint32_t expectedLength, const char* headerText)
    {
        request->OnResponse(status, expectedLength, headerText);
    }
    void WWWOnDataProgress(iPhoneWWW* request, size_t bytesReceived, size_t bytesExpected)
    {
        request->OnDataProgress(bytesReceived, bytesExpected);
    }
    void WWWOnUploadProgress(iPhoneWWW* request, int64_t bytesWritten, int64_t bytesExpected)
    {
        request->OnUploadProgress(bytesWritten, bytesExpected);
    }
    void WWWOnFailure(iPhoneWWW* request, const char* text) { request->OnFailure(text); }
    void WWWOnFinished(iPhoneWWW* request) { request->OnFinished(); }
}
