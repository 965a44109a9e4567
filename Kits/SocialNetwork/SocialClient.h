#pragma once
// The social network's client, standing in locally: one active session with the network's state codes, a
// token cache file, log-ins whose outcome is scripted (a test, or the player's account file), web dialogs
// that answer a scripted result address, and graph requests and photo uploads sent over URL connections to
// a configured graph address. Main thread only; answers arrive on the main dispatch queue or from the run
// loop's URL pump, never inside the call that starts them (but for a state report of the open itself).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Kit
{
    enum SocialSessionState
    {
        kSocialSessionCreated = 0,
        kSocialSessionCreatedTokenLoaded = 1,
        kSocialSessionOpening = 2,
        kSocialSessionOpen = 513,
        kSocialSessionOpenTokenExtended = 514,
        kSocialSessionClosedLoginFailed = 257,
        kSocialSessionClosed = 258,
    };

    enum SocialErrorCategory
    {
        kSocialErrorCategoryInvalid = 0,
        kSocialErrorCategoryRetry = 1,
        kSocialErrorCategoryAuthenticationReopenSession = 2,
        kSocialErrorCategoryPermissions = 3,
        kSocialErrorCategoryServer = 4,
        kSocialErrorCategoryThrottling = 5,
        kSocialErrorCategoryUserCancelled = 6,
        kSocialErrorCategoryFacebookOther = -1,
        kSocialErrorCategoryBadRequest = -2,
    };

    // The client's own error codes; an HTTP failure carries its status code instead.
    enum SocialErrorCode
    {
        kSocialErrorLoginFailed = 2,
        kSocialErrorHTTPTransport = 5,
        kSocialErrorNoGraphAddress = 6,
        kSocialErrorMalformedAnswer = 7,
    };

    struct SocialError
    {
        int code = 0;
        std::optional<int> category;
        std::optional<bool> shouldNotifyUser;
        std::optional<std::string> userMessage;
    };

    struct SocialTokenData
    {
        std::string accessToken;
        int64_t expirationDate = 0;   // seconds since 1970-01-01 UTC
        std::vector<std::string> permissions;
        int loginType = 0;
    };

    // How the next log-ins end; kHang: the network never answers, opens stay OPENING.
    struct SocialLogInOutcome
    {
        enum Kind { kNone, kGrant, kCancel, kFail, kHang };
        Kind kind = kNone;
        SocialTokenData token;   // kGrant: no permissions granted means those the session asked for
        int category = 0;        // kFail
    };

    class SocialSession;
    typedef std::shared_ptr<SocialSession> SocialSessionRef;
    typedef std::function<void(SocialSession& session, int state, const SocialError* error)> SocialStateHandler;

    class SocialSession : public std::enable_shared_from_this<SocialSession>
    {
    public:
        int state() const { return m_State; }
        const std::vector<std::string>& requestedPermissions() const { return m_Permissions; }
        int defaultAudience() const { return m_DefaultAudience; }
        // Absent until a token is loaded or granted, and after it is cleared.
        const std::optional<SocialTokenData>& tokenData() const { return m_Token; }
        bool isOpen() const { return m_State == kSocialSessionOpen || m_State == kSocialSessionOpenTokenExtended; }

        // Created (with or without a loaded token) sessions only: reports OPENING now, the outcome later.
        void openWithBehavior(int behavior, SocialStateHandler handler);
        void close();
        // Also forgets the token, in memory and in the cache file.
        void closeAndClearTokenInformation();
        // Granted at once on an open session (reported as a token update), else refused with an error.
        void requestNewReadPermissions(const std::vector<std::string>& permissions,
                                       std::function<void(const SocialError*)> done);
        void requestNewPublishPermissions(const std::vector<std::string>& permissions, int audience,
                                          std::function<void(const SocialError*)> done);

    private:
        friend class SocialClient;
        SocialSession() = default;
        void moveTo(int state, const SocialError* error);
        void addPermissions(const std::vector<std::string>& permissions, std::function<void(const SocialError*)> done);

        int m_State = kSocialSessionCreated;
        std::vector<std::string> m_Permissions;
        int m_DefaultAudience = 0;
        std::optional<SocialTokenData> m_Token;
        SocialStateHandler m_Handler;
    };

    // A request's parameters: texts, and for uploads one binary part.
    struct SocialGraphParameters
    {
        std::vector<std::pair<std::string, std::string>> texts;
        std::string dataName;
        std::vector<uint8_t> data;
    };

    class SocialClient
    {
    public:
        static SocialClient& Get();

        // Reads the token cache; makes the session the active one only when asked.
        SocialSessionRef createSession(const std::vector<std::string>& permissions, int defaultAudience);
        const SocialSessionRef& activeSession() const { return m_Active; }
        void setActiveSession(SocialSessionRef session) { m_Active = std::move(session); }

        // Where granted tokens are kept (empty: nowhere); the file holds only the owner's rights.
        void setTokenCachePath(const std::string& path) { m_TokenCachePath = path; }
        const std::string& tokenCachePath() const { return m_TokenCachePath; }
        // The base of graph addresses ("http://host:port/"); empty: every request fails.
        void setGraphAddress(const std::string& address) { m_GraphAddress = address; }
        const std::string& graphAddress() const { return m_GraphAddress; }

        void setLogInOutcome(const SocialLogInOutcome& outcome) { m_Outcome = outcome; }
        const SocialLogInOutcome& logInOutcome() const { return m_Outcome; }
        // Reads "token=", "expiry=" (seconds since 1970), "permissions=" (comma-separated) and "logintype="
        // lines into a grant; false with the reason for a missing file or a missing or bad token or expiry.
        bool loadAccountFile(const std::string& path, std::string& error);

        // The result address the next dialogs close with; none: they close without one.
        void setDialogResult(std::optional<std::string> resultURL) { m_DialogResult = std::move(resultURL); }
        void presentDialog(const SocialSessionRef& session, const std::string& dialog, const nlohmann::json& parameters,
                           std::function<void(const std::string* resultURL, const SocialError* error)> done);
        // Each dialog shown: "name" then its parameters as JSON.
        const std::vector<std::string>& dialogsShown() const { return m_Dialogs; }

        // GET and DELETE send the texts in the query, POST as a form (multipart with a binary part). The
        // session's token goes in the Authorization header. done gets the parsed answer or an error.
        void startGraphRequest(const SocialSessionRef& session, const std::string& path,
                               const SocialGraphParameters& parameters, const std::string& method,
                               std::function<void(const nlohmann::json* result, const SocialError* error)> done);
        int pendingRequestCount() const;

        void setLoggingBehaviors(const std::set<std::string>& behaviors) { m_LoggingBehaviors = behaviors; }
        const std::set<std::string>& loggingBehaviors() const { return m_LoggingBehaviors; }
        // To the system log when the behaviour is on. No token is ever written.
        void log(const char* behavior, const std::string& text) const;

        // No active session, no outcome, no dialog result, no logging; requests on their way are dropped.
        void reset();

        struct GraphRequest;

    private:
        SocialClient() = default;
        friend class SocialSession;
        void storeToken(const SocialTokenData& token) const;
        void clearTokenCache() const;
        std::optional<SocialTokenData> loadToken() const;

        SocialSessionRef m_Active;
        std::string m_TokenCachePath;
        std::string m_GraphAddress;
        SocialLogInOutcome m_Outcome;
        std::optional<std::string> m_DialogResult;
        std::vector<std::string> m_Dialogs;
        std::set<std::string> m_LoggingBehaviors;
        std::vector<std::shared_ptr<GraphRequest>> m_Requests;
        uint64_t m_Generation = 0;
    };

    // Containers nested deeper than this make an answer unreadable (the scripts' JSON reader stops there too).
    constexpr int kMaxSocialGraphAnswerDepth = 512;
    // Reads a graph answer as the client does: any JSON value up to that depth, else absent.
    std::optional<nlohmann::json> ParseSocialGraphAnswer(const std::string& body);
}
