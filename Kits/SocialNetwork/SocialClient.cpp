/*
 * Runs the social client: sessions, their cached token, dialogs and graph requests. Opening a
 * session takes the cached token or else the log-in outcome held by the client, which
 * loadAccountFile can fill; a granted token is written to the cache for later sessions. Session
 * openings, permission requests and dialogs answer from blocks on the main dispatch queue, after
 * the call that started them has returned. Graph requests go through NSURLConnection, and the
 * client's request list keeps each one alive until it has finished. reset() cuts off pending
 * dialogs and requests, so their callbacks do not run.
 */
#include "Kits/SocialNetwork/SocialClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/Foundation/Foundation.h"
#include "Kits/Foundation/URLConnection.h"

namespace Kit
{
    using nlohmann::json;

    namespace
    {
        const char* const kRequestsBehavior = "fb_requests";
        const char* const kConnectionsBehavior = "fburl_connections";
        const char* const kStateBehavior = "state_transitions";
        const char* const kDeveloperErrorsBehavior = "developer_errors";
        // The login type of a token from the account file, unless the file's logintype names
        // another.
        const int kWebViewLoginType = 4;

        // Letters, digits and - _ . ~ pass unchanged and each other byte becomes % and two hex
        // digits, so "a b&c" turns into "a%20b%26c". The loop takes bytes as unsigned char because
        // a negative char would index outside the hex table.
        std::string PercentEncode(const std::string& text)
        {
            static const char* const hex = "0123456789ABCDEF";
            std::string out;
            for (unsigned char c : text)
            {
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~')
                    out += char(c);
                else
                {
                    out += '%';
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            }
            return out;
        }

        // Builds both query strings and form bodies. Encoding the names and values keeps an & or =
        // inside them from being read as a separator: ("a", "1&2") and ("b", "") give
        // "a=1%262&b=".
        std::string Joined(const std::vector<std::pair<std::string, std::string>>& texts)
        {
            std::string out;
            for (const auto& [name, value] : texts)
            {
                if (!out.empty())
                    out += '&';
                out += PercentEncode(name) + "=" + PercentEncode(value);
            }
            return out;
        }

        // Empty parts are dropped, so "x,,y," gives x and y. Blanks around a part are kept: "x, y"
        // gives "x" and " y".
        std::vector<std::string> SplitList(const std::string& text)
        {
            std::vector<std::string> parts;
            std::string part;
            std::istringstream in(text);
            while (std::getline(in, part, ','))
            {
                if (!part.empty())
                    parts.push_back(part);
            }
            return parts;
        }

        std::string Trimmed(const std::string& text)
        {
            const size_t first = text.find_first_not_of(" \t\r\n");
            // Text of blanks alone must leave here, since substr throws when it is given npos as
            // its start.
            if (first == std::string::npos)
                return std::string();
            return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
        }

        // Takes the whole text or nothing: "12s" and a number beyond 64 bits are refused, and
        // value is then left as it was.
        bool ParseInteger(const std::string& text, int64_t& value)
        {
            if (text.empty())
                return false;
            // strtoll sets errno on overflow but does not clear it on success, so an older error
            // would otherwise look like a failed parse.
            errno = 0;
            char* end = nullptr;
            const long long parsed = std::strtoll(text.c_str(), &end, 10);
            if (errno != 0 || *end != '\0')
                return false;
            value = parsed;
            return true;
        }

        const char* StateName(int state)
        {
            switch (state)
            {
                case kSocialSessionCreatedTokenLoaded: return "CREATED_TOKEN_LOADED";
                case kSocialSessionOpening: return "OPENING";
                case kSocialSessionOpen: return "OPENED";
                case kSocialSessionOpenTokenExtended: return "OPENED_TOKEN_UPDATED";
                case kSocialSessionClosedLoginFailed: return "CLOSED_LOGIN_FAILED";
                case kSocialSessionClosed: return "CLOSED";
                default: return "CREATED";
            }
        }

        SocialError MakeError(int code, int category)
        {
            SocialError error;
            error.code = code;
            error.category = category;
            return error;
        }
    }

    // ---- sessions

    void SocialSession::moveTo(int state, const SocialError* error)
    {
        // Moving to the current state again is silent unless an error comes with it, so the
        // handler does not hear the same state twice in a row.
        if (m_State == state && error == nullptr)
            return;
        // Set before the handler runs, so a handler that queries or closes the session already
        // works with the new state.
        m_State = state;
        SocialClient::Get().log(kStateBehavior, std::string("session state ") + StateName(state));
        if (m_Handler)
        {
            // The handler may replace itself or the session; it runs on a copy.
            SocialStateHandler handler = m_Handler;
            handler(*this, state, error);
        }
    }

    // The handler hears of the opening state before this returns; the result follows from a block
    // on the main queue. The behavior number is logged and has no other effect here.
    void SocialSession::openWithBehavior(int behavior, SocialStateHandler handler)
    {
        // A session opens once. No move in this code leads back to a created state, so after a
        // close or a failed log-in a new session is needed.
        if (m_State != kSocialSessionCreated && m_State != kSocialSessionCreatedTokenLoaded)
        {
            SocialClient::Get().log(kDeveloperErrorsBehavior, "open of a session that is not newly created ignored");
            return;
        }
        m_Handler = std::move(handler);
        SocialClient::Get().log(kStateBehavior, "open with behavior " + std::to_string(behavior));
        moveTo(kSocialSessionOpening, nullptr);
        // A weak reference, so that the queued block does not keep alive a session its owner has
        // dropped; such a session simply gets no result.
        std::weak_ptr<SocialSession> weak = weak_from_this();
        DispatchQueue::Main()->async([weak]() {
            SocialSessionRef session = weak.lock();
            // The session may have been closed between queuing and running, and must not be opened
            // again then.
            if (!session || session->m_State != kSocialSessionOpening)
                return;
            SocialClient& client = SocialClient::Get();
            const SocialLogInOutcome& outcome = client.logInOutcome();
            // Leaves the session in the opening state with no further call to its handler. The
            // test comes before the token check, so a session with a cached token hangs as well.
            if (outcome.kind == SocialLogInOutcome::kHang)
                return;
            // A token loaded from the cache opens the session whatever the grant, failure or
            // cancel outcome says, and is not written again.
            if (session->m_Token)
            {
                session->moveTo(kSocialSessionOpen, nullptr);
                return;
            }
            if (outcome.kind == SocialLogInOutcome::kGrant)
            {
                // Works on a copy, so filling in the session's own permissions for a grant that
                // lists none leaves the client's outcome unchanged for the next log-in.
                SocialTokenData token = outcome.token;
                if (token.permissions.empty())
                    token.permissions = session->m_Permissions;
                session->m_Token = token;
                client.storeToken(token);
                session->moveTo(kSocialSessionOpen, nullptr);
                return;
            }
            // Reached by the kinds that are neither hang nor grant. A failure brings its own
            // category; the rest count as cancelled by the user.
            const int category = outcome.kind == SocialLogInOutcome::kFail ? outcome.category
                                                                            : int(kSocialErrorCategoryUserCancelled);
            const SocialError error = MakeError(kSocialErrorLoginFailed, category);
            session->moveTo(kSocialSessionClosedLoginFailed, &error);
        });
    }

    void SocialSession::close()
    {
        // A session that has already ended keeps its state, so a failed log-in still reads as
        // failed after close().
        if (m_State == kSocialSessionClosed || m_State == kSocialSessionClosedLoginFailed)
            return;
        moveTo(kSocialSessionClosed, nullptr);
    }

    void SocialSession::closeAndClearTokenInformation()
    {
        // The token goes first, so the handler that close() calls already sees a session without
        // one. The cache file is removed even when the session had ended before.
        m_Token.reset();
        SocialClient::Get().clearTokenCache();
        close();
    }

    // Adds the permissions to the session's token directly, without consulting the log-in outcome.
    // The session is checked when the block runs, not at the call, so one closed in between gets
    // the error.
    void SocialSession::addPermissions(const std::vector<std::string>& permissions,
                                       std::function<void(const SocialError*)> done)
    {
        std::weak_ptr<SocialSession> weak = weak_from_this();
        DispatchQueue::Main()->async([weak, permissions, done]() {
            SocialSessionRef session = weak.lock();
            if (!session || !session->isOpen() || !session->m_Token)
            {
                // A session that is gone, not open or without a token gets the same error. It goes
                // to done alone; the session's state and handler are not touched.
                const SocialError error = MakeError(kSocialErrorLoginFailed, kSocialErrorCategoryPermissions);
                if (done)
                    done(&error);
                return;
            }
            for (const std::string& permission : permissions)
            {
                std::vector<std::string>& granted = session->m_Token->permissions;
                // Permissions already held are skipped: a token with a and b, asked for b and c,
                // ends with a, b and c.
                if (std::find(granted.begin(), granted.end(), permission) == granted.end())
                    granted.push_back(permission);
            }
            // The cache is written before anyone is told, then the state handler hears of the
            // change, and done comes last.
            SocialClient::Get().storeToken(*session->m_Token);
            session->moveTo(kSocialSessionOpenTokenExtended, nullptr);
            if (done)
                done(nullptr);
        });
    }

    void SocialSession::requestNewReadPermissions(const std::vector<std::string>& permissions,
                                                  std::function<void(const SocialError*)> done)
    {
        addPermissions(permissions, std::move(done));
    }

    // The audience argument is ignored, so publish permissions are added just as read permissions
    // are.
    void SocialSession::requestNewPublishPermissions(const std::vector<std::string>& permissions, int,
                                                     std::function<void(const SocialError*)> done)
    {
        addPermissions(permissions, std::move(done));
    }

    // ---- the client

    SocialClient& SocialClient::Get()
    {
        // Built at the first call and kept until the program exits, which lets queued blocks refer
        // to the client without owning it.
        static SocialClient client;
        return client;
    }

    void SocialClient::log(const char* behavior, const std::string& text) const
    {
        // Text for a behavior that is not switched on is dropped. After reset() that is the case
        // for all of them.
        if (m_LoggingBehaviors.count(behavior) != 0)
            NSLog("SocialClient %s: %s", behavior, text.c_str());
    }

    SocialSessionRef SocialClient::createSession(const std::vector<std::string>& permissions, int defaultAudience)
    {
        SocialSessionRef session(new SocialSession());
        session->m_Permissions = permissions;
        session->m_DefaultAudience = defaultAudience;
        // The cache file is read anew for each session, and whether it yields a token decides the
        // starting state. The state is set directly, not through moveTo, as there is no handler to
        // tell yet.
        session->m_Token = loadToken();
        session->m_State = session->m_Token ? kSocialSessionCreatedTokenLoaded : kSocialSessionCreated;
        log(kStateBehavior, std::string("session created ") + StateName(session->m_State));
        return session;
    }

    // Each defect of the cache, from a missing file to a wrong type, gives no token and no error,
    // so the session just starts as one without a token.
    std::optional<SocialTokenData> SocialClient::loadToken() const
    {
        if (m_TokenCachePath.empty())
            return std::nullopt;
        std::ifstream in(m_TokenCachePath, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        // The last argument turns off exceptions; broken text comes back as a discarded value
        // instead.
        const json cache = json::parse(text.str(), nullptr, false);
        if (cache.is_discarded() || !cache.is_object())
            return std::nullopt;
        const auto token = cache.find("token");
        const auto expiry = cache.find("expiry");
        // Each find result is compared with end() before it is read, so the order of these tests
        // matters. An expiry written as a string or a fraction is refused.
        if (token == cache.end() || !token->is_string() || token->get<std::string>().empty() || expiry == cache.end() ||
            !expiry->is_number_integer())
            return std::nullopt;
        SocialTokenData data;
        data.accessToken = token->get<std::string>();
        data.expirationDate = expiry->get<int64_t>();
        // An expired token is not loaded.
        if (data.expirationDate <= int64_t(std::time(nullptr)))
            return std::nullopt;
        // Permissions and login type are optional: a missing or mistyped list leaves the
        // permissions empty, entries that are not strings are skipped, and the login type falls
        // back to 0.
        const auto permissions = cache.find("permissions");
        if (permissions != cache.end() && permissions->is_array())
        {
            for (const json& permission : *permissions)
            {
                if (permission.is_string())
                    data.permissions.push_back(permission.get<std::string>());
            }
        }
        const auto loginType = cache.find("logintype");
        data.loginType = loginType != cache.end() && loginType->is_number_integer() ? loginType->get<int>() : 0;
        return data;
    }

    void SocialClient::storeToken(const SocialTokenData& token) const
    {
        if (m_TokenCachePath.empty())
            return;
        json cache = json::object();
        cache["token"] = token.accessToken;
        cache["expiry"] = token.expirationDate;
        cache["permissions"] = token.permissions;
        cache["logintype"] = token.loginType;
        // The replace handler swaps invalid UTF-8 for the replacement character, where the default
        // handler would throw.
        const std::string text = cache.dump(-1, ' ', false, json::error_handler_t::replace);
        // Written beside and moved over the cache, readable by the owner only.
        const std::string temporary = m_TokenCachePath + ".new";
        // The mode given to open counts only when the file is created, so the fchmod below also
        // narrows the rights of a leftover temporary file. Staying in the same directory lets
        // rename swap the file in one step.
        const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0)
        {
            log(kDeveloperErrorsBehavior, "cannot write the token cache");
            return;
        }
        ::fchmod(file, 0600);
        // A short write counts as a failure, so a truncated token does not replace a good cache.
        const bool written = ::write(file, text.data(), text.size()) == ssize_t(text.size());
        ::close(file);
        // On failure the temporary file is removed and the previous cache stays in place.
        if (!written || std::rename(temporary.c_str(), m_TokenCachePath.c_str()) != 0)
        {
            std::remove(temporary.c_str());
            log(kDeveloperErrorsBehavior, "cannot write the token cache");
        }
    }

    void SocialClient::clearTokenCache() const
    {
        if (!m_TokenCachePath.empty())
            std::remove(m_TokenCachePath.c_str());
    }

    // Reads key = value lines into a granting outcome. Lines that are blank, start with # or have
    // no = are skipped, as are unknown keys, and a repeated key takes its last value. On failure
    // error is filled and the client keeps its earlier outcome.
    bool SocialClient::loadAccountFile(const std::string& path, std::string& error)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            error = "cannot read the social account file " + path;
            return false;
        }
        SocialLogInOutcome outcome;
        outcome.kind = SocialLogInOutcome::kGrant;
        outcome.token.loginType = kWebViewLoginType;
        bool hasExpiry = false;
        std::string line;
        while (std::getline(in, line))
        {
            const std::string text = Trimmed(line);
            // The first = separates, so a value may hold more of them: "token=ab==" gives the
            // token "ab==".
            const size_t separator = text.find('=');
            if (text.empty() || text[0] == '#' || separator == std::string::npos)
                continue;
            const std::string key = Trimmed(text.substr(0, separator));
            const std::string value = Trimmed(text.substr(separator + 1));
            int64_t number = 0;
            if (key == "token")
                outcome.token.accessToken = value;
            else if (key == "expiry")
            {
                // A malformed expiry fails the whole file, while a malformed logintype is passed
                // over and the default stays.
                if (!ParseInteger(value, number))
                {
                    error = "the social account file's expiry is not a whole number of seconds";
                    return false;
                }
                outcome.token.expirationDate = number;
                hasExpiry = true;
            }
            else if (key == "permissions")
                outcome.token.permissions = SplitList(value);
            else if (key == "logintype" && ParseInteger(value, number))
                outcome.token.loginType = int(number);
        }
        // A separate flag tells a missing expiry from one of 0. The expiry is not compared with
        // the clock here; loadToken does that when it reads the cache.
        if (outcome.token.accessToken.empty() || !hasExpiry)
        {
            error = "the social account file needs a token and an expiry";
            return false;
        }
        m_Outcome = outcome;
        return true;
    }

    void SocialClient::presentDialog(const SocialSessionRef&, const std::string& dialog, const json& parameters,
                                     std::function<void(const std::string* resultURL, const SocialError* error)> done)
    {
        // Records the dialog's name and parameters as one line of text; nothing is shown, and the
        // session is not used.
        m_Dialogs.push_back(dialog + " " + parameters.dump(-1, ' ', false, json::error_handler_t::replace));
        log(kRequestsBehavior, "dialog " + dialog);
        // Both are copied now: a result set after this call does not change this dialog's answer,
        // and the generation marks which reset() period it belongs to.
        const std::optional<std::string> result = m_DialogResult;
        const uint64_t generation = m_Generation;
        DispatchQueue::Main()->async([this, result, done, generation]() {
            // A reset() since the call has raised the generation, and the answer is then dropped.
            if (generation != m_Generation || !done)
                return;
            // Without a preset result both pointers are null. The URL pointer refers to the
            // block's own copy, so done must copy the string if it needs it later.
            done(result ? &*result : nullptr, nullptr);
        });
    }

    // ---- graph requests

    struct SocialClient::GraphRequest : public NSURLConnectionDelegate, public std::enable_shared_from_this<GraphRequest>
    {
        // finish() moves this out and reset() empties it, so it runs at most once.
        std::function<void(const json* result, const SocialError* error)> done;
        // The connection is given a plain pointer to this request as its delegate, so the request
        // has to stay alive while the connection can still call it.
        NSURLConnectionRef connection;
        int status = 0;
        std::string body;
        bool finished = false;

        void finish(const json* result, const SocialError* error)
        {
            if (finished)
                return;
            // Set before the callback, so pendingRequestCount() called from inside it no longer
            // counts this request, and a second finish() returns early.
            finished = true;
            // Held by the queued block, which keeps the request alive after it has left the
            // client's list.
            std::shared_ptr<GraphRequest> self = shared_from_this();
            std::function<void(const json*, const SocialError*)> callback = std::move(done);
            // The connection is released once its own callback has returned.
            DispatchQueue::Main()->async([self]() {
                std::vector<std::shared_ptr<GraphRequest>>& requests = SocialClient::Get().m_Requests;
                requests.erase(std::remove(requests.begin(), requests.end(), self), requests.end());
                self->connection.reset();
            });
            // The pointers refer to locals of the caller of finish(), so the callback must copy
            // what it wants to keep.
            if (callback)
                callback(result, error);
        }

        void didReceiveResponse(NSURLConnection&, const NSURLResponse& response) override { status = response.statusCode; }
        void didReceiveData(NSURLConnection&, const uint8_t* bytes, size_t length) override
        {
            // Data may arrive in several pieces; the body is parsed once loading has finished.
            body.append(reinterpret_cast<const char*>(bytes), length);
        }
        void didFailWithError(NSURLConnection&, const std::string& description) override
        {
            SocialClient::Get().log(kConnectionsBehavior, "request failed: " + description);
            const SocialError error = MakeError(kSocialErrorHTTPTransport, kSocialErrorCategoryFacebookOther);
            finish(nullptr, &error);
        }
        void didFinishLoading(NSURLConnection&) override
        {
            SocialClient::Get().log(kConnectionsBehavior, "answer " + std::to_string(status) + ", " +
                                                              std::to_string(body.size()) + " bytes");
            // Parsed before the status is looked at, since an error answer may carry a message in
            // its body too.
            const std::optional<json> result = ParseSocialGraphAnswer(body);
            if (status < 200 || status > 299)
            {
                // The HTTP status becomes the error code: 503 falls in the server category, 404
                // and also 302 in the bad request one.
                SocialError error = MakeError(status, status >= 500 ? kSocialErrorCategoryServer : kSocialErrorCategoryBadRequest);
                // A graph error answer's user message travels with the error.
                if (result && result->is_object())
                {
                    // The types are checked at each level because an answer may be any JSON;
                    // without a text message the error goes out with its code and category alone.
                    const auto failure = result->find("error");
                    if (failure != result->end() && failure->is_object())
                    {
                        const auto message = failure->find("message");
                        if (message != failure->end() && message->is_string())
                            error.userMessage = message->get<std::string>();
                    }
                }
                finish(nullptr, &error);
                return;
            }
            // A success status does not help a body that cannot be parsed, such as an empty one.
            if (!result)
            {
                const SocialError error = MakeError(kSocialErrorMalformedAnswer, kSocialErrorCategoryFacebookOther);
                finish(nullptr, &error);
                return;
            }
            finish(&*result, nullptr);
        }
        void didSendBodyData(NSURLConnection&, int64_t, int64_t, int64_t) override {}
        void didReceiveAuthenticationChallenge(NSURLConnection&, NSURLAuthenticationChallenge& challenge) override
        {
            // No credentials are offered for a challenge; the session's token travels in the
            // Authorization header instead.
            challenge.cancel();
        }
    };

    void SocialClient::startGraphRequest(const SocialSessionRef& session, const std::string& path,
                                         const SocialGraphParameters& parameters, const std::string& method,
                                         std::function<void(const json* result, const SocialError* error)> done)
    {
        std::shared_ptr<GraphRequest> request = std::make_shared<GraphRequest>();
        request->done = std::move(done);
        // The list holds the owning reference once this function returns; without it the request
        // would be destroyed while its connection still points to it.
        m_Requests.push_back(request);
        log(kRequestsBehavior, method + " " + path);

        // Slashes are stripped from the end of the base and the start of the path so that exactly
        // one joins them: "host/" and "//me" give "host/me".
        std::string base = m_GraphAddress;
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        size_t start = 0;
        while (start < path.size() && path[start] == '/')
            ++start;
        std::string address = base + "/" + path.substr(start);
        // Every method but POST carries the texts in the address; only POST gets a body.
        const bool inQuery = method != "POST";
        // A path that already has a query, such as "me?a=1", is continued with & rather than a
        // second question mark.
        if (inQuery && !parameters.texts.empty())
            address += (address.find('?') == std::string::npos ? "?" : "&") + Joined(parameters.texts);
        // An empty base is caught here, as the address would otherwise be just a path.
        NSURLRef url = base.empty() ? nullptr : NSURL::URLWithString(address);
        if (!url)
        {
            // The error is deferred so that done does not run inside this call. After reset() has
            // emptied the list, the weak reference finds nothing and no error is delivered.
            std::weak_ptr<GraphRequest> weak = request;
            DispatchQueue::Main()->async([weak]() {
                if (std::shared_ptr<GraphRequest> pending = weak.lock())
                {
                    const SocialError error = MakeError(kSocialErrorNoGraphAddress, kSocialErrorCategoryFacebookOther);
                    pending->finish(nullptr, &error);
                }
            });
            return;
        }
        NSURLRequest http;
        http.URL = url;
        http.HTTPMethod = method;
        // Without a session or a token the request still goes out, just without this header.
        if (session && session->tokenData() && !session->tokenData()->accessToken.empty())
            http.setValueForHTTPHeaderField("Bearer " + session->tokenData()->accessToken, "Authorization");
        if (!inQuery)
        {
            // With no data part the texts go as a URL-encoded form; otherwise each text and the
            // data become parts of a multipart body.
            if (parameters.dataName.empty())
            {
                http.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
                const std::string form = Joined(parameters.texts);
                http.HTTPBody.assign(form.begin(), form.end());
            }
            else
            {
                const std::string boundary = "nerra-social-part-boundary";
                http.setValueForHTTPHeaderField("multipart/form-data; boundary=" + boundary, "Content-Type");
                std::string head;
                // Encoding the names keeps quotes and line breaks out of the part's header line.
                // The values follow the blank line as they are.
                for (const auto& [name, value] : parameters.texts)
                    head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + PercentEncode(name) +
                            "\"\r\n\r\n" + value + "\r\n";
                head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + PercentEncode(parameters.dataName) +
                        "\"; filename=\"" + PercentEncode(parameters.dataName) +
                        "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
                // The leading line break ends the data, and the two dashes after the boundary mark
                // the end of the whole body.
                const std::string tail = "\r\n--" + boundary + "--\r\n";
                http.HTTPBody.assign(head.begin(), head.end());
                http.HTTPBody.insert(http.HTTPBody.end(), parameters.data.begin(), parameters.data.end());
                http.HTTPBody.insert(http.HTTPBody.end(), tail.begin(), tail.end());
            }
        }
        request->connection = NSURLConnection::connectionWithRequest(http, request.get());
    }

    int SocialClient::pendingRequestCount() const
    {
        // Finished requests stay in the list until their clean-up block runs, so the size of the
        // list would count too many.
        int count = 0;
        for (const std::shared_ptr<GraphRequest>& request : m_Requests)
            count += request->finished ? 0 : 1;
        return count;
    }

    void SocialClient::reset()
    {
        // Makes the dialog answers that are already queued drop themselves. The token cache path
        // and its file are left alone, so a later session can still load the token.
        ++m_Generation;
        for (const std::shared_ptr<GraphRequest>& request : m_Requests)
        {
            // The callback and flag are dealt with before cancel(), so anything the connection
            // reports during it ends in finish() without reaching the caller.
            request->done = nullptr;
            request->finished = true;
            if (request->connection)
                request->connection->cancel();
        }
        m_Requests.clear();
        m_Active.reset();
        m_Outcome = SocialLogInOutcome();
        m_DialogResult.reset();
        m_Dialogs.clear();
        m_LoggingBehaviors.clear();
        m_GraphAddress.clear();
    }

    std::optional<json> ParseSocialGraphAnswer(const std::string& body)
    {
        // Deeper containers are dropped unbuilt, and the answer with them: writing or copying a tree that
        // deep would run out of stack.
        bool tooDeep = false;
        // The depth is 0 for the outermost container, so a limit of 2 would accept [[1]] and
        // refuse [[[1]]]. Returning false makes the parser discard that container.
        json value = json::parse(body, [&tooDeep](int depth, json::parse_event_t event, json&) {
            if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
                depth >= kMaxSocialGraphAnswerDepth)
            {
                // The flag is needed because a discarded inner container is merely left out, and
                // the rest would pass for a complete answer.
                tooDeep = true;
                return false;
            }
            return true;
        }, false);
        if (value.is_discarded() || tooDeep)
            return std::nullopt;
        return value;
    }
}
