#pragma once
// Asynchronous URL loading over libcurl's multi interface. Nothing here waits for the network: the
// main thread's run loop calls PumpURLConnections between frames, which moves every transfer on and
// delivers the delegates' callbacks on that thread (response before data, then finish or failure).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kit
{
    typedef std::vector<std::pair<std::string, std::string>> HeaderFields;

    // Text with each "%XX" (two hex digits) replaced by its byte; any other '%' stays as it is.
    std::string PercentDecode(const std::string& text);

    struct NSURL;
    typedef std::shared_ptr<const NSURL> NSURLRef;

    struct NSURL
    {
        std::string absoluteString;
        std::string scheme;      // lower case
        std::string user;        // percent-decoded
        std::string password;    // percent-decoded
        std::string host;        // without the brackets of an IPv6 literal
        std::string path;
        std::string query;
        std::string fragment;
        int port = -1;           // -1 when the URL gives none
        bool hasUser = false;
        bool hasQuery = false;
        bool hasFragment = false;

        // Null when the text is not a URL (empty, spaces, control or non-ASCII bytes, a bad port).
        static NSURLRef URLWithString(const std::string& text);
    };

    struct NSURLRequest
    {
        NSURLRef URL;
        std::string HTTPMethod = "GET";
        HeaderFields allHTTPHeaderFields;   // in the order they were set
        std::vector<uint8_t> HTTPBody;

        // Replaces a field of the same name (compared without regard to case) or appends one.
        void setValueForHTTPHeaderField(const std::string& value, const std::string& field);
    };

    struct NSURLResponse
    {
        bool isHTTP = false;                // an NSHTTPURLResponse
        int statusCode = 0;                 // HTTP only
        int64_t expectedContentLength = -1; // -1 when unknown
        HeaderFields allHeaderFields;       // HTTP only; repeated fields joined with ", "
        NSURLRef URL;                       // after redirects
    };

    // The fixed English text for an HTTP status code ("Not Found" for 404).
    std::string LocalizedStringForStatusCode(int statusCode);

    extern const char* const NSURLAuthenticationMethodHTTPBasic;
    extern const char* const NSURLAuthenticationMethodHTTPDigest;
    extern const char* const NSURLAuthenticationMethodServerTrust;

    struct NSURLProtectionSpace
    {
        std::string host;
        int port = -1;
        std::string protocol;
        std::string realm;
        std::string authenticationMethod;
    };

    class NSURLConnection;

    class NSURLAuthenticationChallenge
    {
    public:
        NSURLProtectionSpace protectionSpace;
        int previousFailureCount = 0;

        // The answer; without one the challenge counts as cancelled.
        void useCredential(const std::string& user, const std::string& password);
        void cancel() { m_Answer = kCancelled; }

        enum Answer { kCancelled, kCredential };
        Answer answer() const { return m_Answer; }
        const std::string& user() const { return m_User; }
        const std::string& password() const { return m_Password; }

    private:
        Answer m_Answer = kCancelled;
        std::string m_User;
        std::string m_Password;
    };

    class NSURLConnectionDelegate
    {
    public:
        virtual ~NSURLConnectionDelegate() = default;
        virtual void didReceiveResponse(NSURLConnection& connection, const NSURLResponse& response) = 0;
        virtual void didReceiveData(NSURLConnection& connection, const uint8_t* bytes, size_t length) = 0;
        virtual void didFailWithError(NSURLConnection& connection, const std::string& localizedDescription) = 0;
        virtual void didFinishLoading(NSURLConnection& connection) = 0;
        virtual void didSendBodyData(NSURLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                                     int64_t totalBytesExpectedToWrite) = 0;
        virtual void didReceiveAuthenticationChallenge(NSURLConnection& connection,
                                                       NSURLAuthenticationChallenge& challenge) = 0;
    };

    typedef std::shared_ptr<NSURLConnection> NSURLConnectionRef;

    class NSURLConnection : public std::enable_shared_from_this<NSURLConnection>
    {
    public:
        // Starts the transfer at once. The delegate is not owned and must outlive the connection or cancel it.
        static NSURLConnectionRef connectionWithRequest(const NSURLRequest& request, NSURLConnectionDelegate* delegate);
        ~NSURLConnection();
        NSURLConnection(const NSURLConnection&) = delete;
        NSURLConnection& operator=(const NSURLConnection&) = delete;

        // No callback arrives after this.
        void cancel();
        bool isFinished() const;

        struct Transfer;

    private:
        NSURLConnection() = default;
        friend void PumpURLConnections();
        std::unique_ptr<Transfer> m_Transfer;
    };

    // The run-loop step of URL loading: moves every transfer on without waiting and delivers the callbacks.
    void PumpURLConnections();
    // Connections started and not yet finished, failed or cancelled.
    int GetActiveURLConnectionCount();
}
