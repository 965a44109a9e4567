#include "Kits/Foundation/URLConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <sys/stat.h>

namespace Kit
{
    const char* const NSURLAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
    const char* const NSURLAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";
    const char* const NSURLAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";

    namespace
    {
        bool EqualsNoCase(const std::string& a, const std::string& b)
        {
            return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
        }

        int HexDigit(char c)
        {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        }

        std::string Trim(const std::string& text)
        {
            size_t begin = 0, end = text.size();
            while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
                ++begin;
            while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                                   text[end - 1] == '\n'))
                --end;
            return text.substr(begin, end - begin);
        }

        bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }
    }

    std::string PercentDecode(const std::string& text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0)
            {
                out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
                i += 2;
            }
            else
                out += text[i];
        }
        return out;
    }

    NSURLRef NSURL::URLWithString(const std::string& text)
    {
        if (text.empty())
            return nullptr;
        for (unsigned char c : text)
            if (c <= 0x20 || c >= 0x7F)
                return nullptr;
        auto url = std::make_shared<NSURL>();
        url->absoluteString = text;
        std::string rest = text;

        // The fragment and the query come off first.
        size_t hash = rest.find('#');
        if (hash != std::string::npos)
        {
            url->hasFragment = true;
            url->fragment = rest.substr(hash + 1);
            rest.resize(hash);
        }
        size_t colon = rest.find(':');
        bool hasScheme = colon != std::string::npos && colon > 0 && isalpha(static_cast<unsigned char>(rest[0]));
        for (size_t i = 0; hasScheme && i < colon; ++i)
        {
            const char c = rest[i];
            hasScheme = isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }
        if (hasScheme)
        {
            for (size_t i = 0; i < colon; ++i)
                url->scheme += static_cast<char>(tolower(static_cast<unsigned char>(rest[i])));
            rest = rest.substr(colon + 1);
        }
        size_t question = rest.find('?');
        if (question != std::string::npos)
        {
            url->hasQuery = true;
            url->query = rest.substr(question + 1);
            rest.resize(question);
        }
        if (rest.compare(0, 2, "//") == 0)
        {
            rest = rest.substr(2);
            size_t slash = rest.find('/');
            std::string authority = rest.substr(0, slash);
            url->path = slash == std::string::npos ? std::string() : rest.substr(slash);
            size_t at = authority.rfind('@');
            if (at != std::string::npos)
            {
                std::string info = authority.substr(0, at);
                authority = authority.substr(at + 1);
                url->hasUser = true;
                size_t split = info.find(':');
                url->user = PercentDecode(info.substr(0, split));
                if (split != std::string::npos)
                    url->password = PercentDecode(info.substr(split + 1));
            }
            std::string portText;
            if (!authority.empty() && authority[0] == '[')
            {
                size_t close = authority.find(']');
                if (close == std::string::npos)
                    return nullptr;
                url->host = authority.substr(1, close - 1);
                std::string after = authority.substr(close + 1);
                if (!after.empty())
                {
                    if (after[0] != ':')
                        return nullptr;
                    portText = after.substr(1);
                }
            }
            else
            {
                size_t portColon = authority.rfind(':');
                url->host = authority.substr(0, portColon);
                if (portColon != std::string::npos)
                    portText = authority.substr(portColon + 1);
            }
            if (!portText.empty())
            {
                if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
                    return nullptr;
                url->port = atoi(portText.c_str());
                if (url->port > 65535)
                    return nullptr;
            }
        }
        else
            url->path = rest;
        return url;
    }

    void NSURLRequest::setValueForHTTPHeaderField(const std::string& value, const std::string& field)
    {
        for (auto& entry : allHTTPHeaderFields)
            if (EqualsNoCase(entry.first, field))
            {
                entry.second = value;
                return;
            }
        allHTTPHeaderFields.emplace_back(field, value);
    }

    std::string LocalizedStringForStatusCode(int statusCode)
    {
        switch (statusCode)
        {
            case 100: return "Continue";
            case 101: return "Switching Protocols";
            case 200: return "OK";
            case 201: return "Created";
            case 202: return "Accepted";
            case 203: return "Non-Authoritative Information";
            case 204: return "No Content";
            case 205: return "Reset Content";
            case 206: return "Partial Content";
            case 300: return "Multiple Choices";
            case 301: return "Moved Permanently";
            case 302: return "Found";
            case 303: return "See Other";
            case 304: return "Not Modified";
            case 305: return "Use Proxy";
            case 307: return "Temporary Redirect";
            case 308: return "Permanent Redirect";
            case 400: return "Bad Request";
            case 401: return "Unauthorized";
            case 402: return "Payment Required";
            case 403: return "Forbidden";
            case 404: return "Not Found";
            case 405: return "Method Not Allowed";
            case 406: return "Not Acceptable";
            case 407: return "Proxy Authentication Required";
            case 408: return "Request Timeout";
            case 409: return "Conflict";
            case 410: return "Gone";
            case 411: return "Length Required";
            case 412: return "Precondition Failed";
            case 413: return "Payload Too Large";
            case 414: return "URI Too Long";
            case 415: return "Unsupported Media Type";
            case 416: return "Range Not Satisfiable";
            case 417: return "Expectation Failed";
            case 429: return "Too Many Requests";
            case 500: return "Internal Server Error";
            case 501: return "Not Implemented";
            case 502: return "Bad Gateway";
            case 503: return "Service Unavailable";
            case 504: return "Gateway Timeout";
            case 505: return "HTTP Version Not Supported";
        }
        if (statusCode >= 100 && statusCode < 200) return "Informational";
        if (statusCode >= 200 && statusCode < 300) return "Success";
        if (statusCode >= 300 && statusCode < 400) return "Redirection";
        if (statusCode >= 400 && statusCode < 500) return "Client Error";
        if (statusCode >= 500 && statusCode < 600) return "Server Error";
        return "Unknown Status";
    }

    void NSURLAuthenticationChallenge::useCredential(const std::string& user, const std::string& password)
    {
        m_Answer = kCredential;
        m_User = user;
        m_Password = password;
    }

    // ------------------------------------------------------------------------------------------------

    namespace
    {
        const char* kUnsupportedURL = "The URL is not supported.";
        const char* kBadHeader = "A request header name or value contains a line break.";
        const char* kCancelledAuthentication = "The server asked for a login that was not given.";
        const char* kBadServerReply = "The server's reply could not be understood.";
        const size_t kFileReadPerStep = 1 << 20;

        struct Event
        {
            enum Kind { kResponse, kData, kUpload, kChallenge, kFinish, kFail } kind;
            explicit Event(Kind k) : kind(k) {}
            NSURLResponse response;
            std::vector<uint8_t> bytes;
            int64_t written = 0, totalWritten = 0, totalExpected = 0;
            std::string text;
        };

        CURLM* g_Multi = nullptr;
        std::vector<std::weak_ptr<NSURLConnection>> g_Connections;

        const char* DescribeCurlError(CURLcode code)
        {
            switch (code)
            {
                case CURLE_UNSUPPORTED_PROTOCOL:
                case CURLE_URL_MALFORMAT: return kUnsupportedURL;
                case CURLE_COULDNT_RESOLVE_HOST: return "The host name could not be found.";
                case CURLE_COULDNT_CONNECT: return "Could not connect to the server.";
                case CURLE_OPERATION_TIMEDOUT: return "The request timed out.";
                case CURLE_TOO_MANY_REDIRECTS: return "Too many redirects.";
                case CURLE_PEER_FAILED_VERIFICATION:
                case CURLE_SSL_CONNECT_ERROR:
                case CURLE_SSL_CERTPROBLEM:
                case CURLE_SSL_CIPHER:
                case CURLE_SSL_CACERT_BADFILE: return "The server's certificate could not be trusted.";
                case CURLE_GOT_NOTHING:
                case CURLE_RECV_ERROR:
                case CURLE_SEND_ERROR:
                case CURLE_PARTIAL_FILE: return "The network connection was lost.";
                default: return "The request could not be completed.";
            }
        }

        CURLM* Multi()
        {
            static std::once_flag once;
            std::call_once(once, [] {
                curl_global_init(CURL_GLOBAL_DEFAULT);
                g_Multi = curl_multi_init();
            });
            return g_Multi;
        }
    }

    struct NSURLConnection::Transfer
    {
        NSURLConnectionDelegate* delegate = nullptr;
        NSURLRequest request;
        std::deque<Event> events;
        bool finished = false;   // finish, failure or cancel happened: nothing more is delivered

        // HTTP through curl.
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        bool inMulti = false;
        NSURLResponse current;   // the response whose headers are arriving
        bool currentDelivered = false;
        bool hasLocation = false;
        std::string wwwAuthenticate;
        bool challengePending = false;
        int answeredChallenges = 0;
        bool digestRoundAllowed = false;
        int64_t lastUploaded = -1;

        // Files and failures decided before any transfer.
        bool local = false;
        FILE* file = nullptr;
        bool started = false;
        std::string earlyFailure;

        ~Transfer() { Stop(); }

        void Stop()
        {
            if (easy)
            {
                if (inMulti)
                    curl_multi_remove_handle(Multi(), easy);
                curl_easy_cleanup(easy);
                easy = nullptr;
                inMulti = false;
            }
            if (headerList)
            {
                curl_slist_free_all(headerList);
                headerList = nullptr;
            }
            if (file)
            {
                fclose(file);
                file = nullptr;
            }
        }

        void Queue(Event event) { events.push_back(std::move(event)); }

        void QueueData(const uint8_t* bytes, size_t length)
        {
            if (!events.empty() && events.back().kind == Event::kData)
                events.back().bytes.insert(events.back().bytes.end(), bytes, bytes + length);
            else
            {
                Event event(Event::kData);
                event.bytes.assign(bytes, bytes + length);
                Queue(std::move(event));
            }
        }

        void QueueFailure(const std::string& text)
        {
            Event event(Event::kFail);
            event.text = text;
            Queue(std::move(event));
        }

        static size_t OnHeader(char* buffer, size_t size, size_t count, void* user)
        {
            Transfer& self = *static_cast<Transfer*>(user);
            const size_t length = size * count;
            std::string line(buffer, length);
            if (line.compare(0, 5, "HTTP/") == 0)
            {
                self.current = NSURLResponse();
                self.current.isHTTP = true;
                self.currentDelivered = false;
                self.hasLocation = false;
                self.wwwAuthenticate.clear();
                size_t space = line.find(' ');
                self.current.statusCode = space == std::string::npos ? 0 : atoi(line.c_str() + space + 1);
                return length;
            }
            if (line == "\r\n" || line == "\n")
                return self.EndOfHeaders() ? length : 0;
            if ((line[0] == ' ' || line[0] == '\t') && !self.current.allHeaderFields.empty())
            {
                self.current.allHeaderFields.back().second += " " + Trim(line);
                return length;
            }
            size_t colon = line.find(':');
            if (colon == std::string::npos)
                return length;
            const std::string name = Trim(line.substr(0, colon));
            const std::string value = Trim(line.substr(colon + 1));
            if (EqualsNoCase(name, "Location"))
                self.hasLocation = true;
            if (EqualsNoCase(name, "WWW-Authenticate") && self.wwwAuthenticate.empty())
                self.wwwAuthenticate = value;
            if (EqualsNoCase(name, "Content-Length"))
                self.current.expectedContentLength = strtoll(value.c_str(), nullptr, 10);
            for (auto& field : self.current.allHeaderFields)
                if (EqualsNoCase(field.first, name))
                {
                    field.second += ", " + value;
                    return length;
                }
            self.current.allHeaderFields.emplace_back(name, value);
            return length;
        }

        // False stops the transfer (a challenge to put to the delegate).
        bool EndOfHeaders()
        {
            const int status = current.statusCode;
            if (status >= 100 && status < 200)
                return true;
            if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && hasLocation)
                return true;   // curl follows it
            if (status == 401 && !wwwAuthenticate.empty())
            {
                if (digestRoundAllowed)
                {
                    // curl's own round that fetches the digest's nonce with the credential already given.
                    digestRoundAllowed = false;
                    return true;
                }
                challengePending = true;
                return false;
            }
            char* effective = nullptr;
            curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
            current.URL = NSURL::URLWithString(effective ? effective : "");
            Event event(Event::kResponse);
            event.response = current;
            Queue(std::move(event));
            currentDelivered = true;
            return true;
        }

        static size_t OnWrite(char* buffer, size_t size, size_t count, void* user)
        {
            Transfer& self = *static_cast<Transfer*>(user);
            if (self.currentDelivered)
                self.QueueData(reinterpret_cast<const uint8_t*>(buffer), size * count);
            return size * count;
        }

        static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
        {
            Transfer& self = *static_cast<Transfer*>(user);
            if (uploadTotal > 0 && uploaded != self.lastUploaded && uploaded > 0)
            {
                Event event(Event::kUpload);
                event.written = uploaded - std::max<int64_t>(self.lastUploaded, 0);
                event.totalWritten = uploaded;
                event.totalExpected = uploadTotal;
                self.lastUploaded = uploaded;
                self.Queue(std::move(event));
            }
            return 0;
        }

        void StartHTTP(const std::string& url, const NSURLAuthenticationChallenge* credential)
        {
            Stop();
            current = NSURLResponse();
            currentDelivered = false;
            challengePending = false;
            lastUploaded = -1;
            easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
            // Credentials and Authorization headers stay with the host that asked for them.
            curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 60L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
            curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
            curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            for (const auto& field : request.allHTTPHeaderFields)
                headerList = curl_slist_append(headerList, (field.first + ": " + field.second).c_str());
            headerList = curl_slist_append(headerList, "Expect:");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
            if (request.HTTPMethod == "POST")
            {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.HTTPBody.size()));
                curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS,
                                 request.HTTPBody.empty() ? "" : reinterpret_cast<const char*>(request.HTTPBody.data()));
            }
            else if (request.HTTPMethod != "GET")
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.HTTPMethod.c_str());
            if (credential)
            {
                const bool digest = strncasecmp(wwwAuthenticate.c_str(), "Digest", 6) == 0;
                curl_easy_setopt(easy, CURLOPT_HTTPAUTH, digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
                curl_easy_setopt(easy, CURLOPT_USERNAME, credential->user().c_str());
                curl_easy_setopt(easy, CURLOPT_PASSWORD, credential->password().c_str());
                digestRoundAllowed = digest;
            }
            curl_multi_add_handle(Multi(), easy);
            inMulti = true;
        }

        void Start()
        {
            for (const auto& field : request.allHTTPHeaderFields)
                if (HasLineBreak(field.first) || HasLineBreak(field.second))
                {
                    earlyFailure = kBadHeader;
                    return;
                }
            const NSURL* url = request.URL.get();
            if (!url || (url->scheme != "http" && url->scheme != "https" && url->scheme != "file") ||
                (url->scheme != "file" && url->host.empty()))
            {
                earlyFailure = kUnsupportedURL;
                return;
            }
            if (url->scheme == "file")
            {
                local = true;
                return;
            }
            StartHTTP(url->absoluteString, nullptr);
        }

        // Files are read a piece per step; the response is not HTTP, as for any local URL.
        void StepFile()
        {
            if (!started)
            {
                started = true;
                const std::string path = PercentDecode(request.URL->path);
                struct stat info;
                if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !(file = fopen(path.c_str(), "rb")))
                {
                    QueueFailure("The file could not be read.");
                    return;
                }
                Event event(Event::kResponse);
                event.response.isHTTP = false;
                event.response.expectedContentLength = info.st_size;
                event.response.URL = request.URL;
                Queue(std::move(event));
            }
            if (!file)
                return;
            std::vector<uint8_t> buffer(kFileReadPerStep);
            const size_t read = fread(buffer.data(), 1, buffer.size(), file);
            if (read > 0)
                QueueData(buffer.data(), read);
            if (read < buffer.size())
            {
                const bool failed = ferror(file) != 0;
                fclose(file);
                file = nullptr;
                if (failed)
                    QueueFailure("The file could not be read.");
                else
                    Queue(Event(Event::kFinish));
            }
        }

        void Done(CURLcode result)
        {
            curl_multi_remove_handle(Multi(), easy);
            inMulti = false;
            if (challengePending)
            {
                Event event(Event::kChallenge);
                Queue(std::move(event));
            }
            else if (result == CURLE_OK)
                Queue(Event(Event::kFinish));
            else
                QueueFailure(DescribeFailure(result));
        }

        // A reply that is not HTTP makes curl answer as for a scheme it does not speak: once a
        // connection was made, the server is at fault, not the URL.
        const char* DescribeFailure(CURLcode result) const
        {
            long connects = 0;
            curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
            if (result == CURLE_WEIRD_SERVER_REPLY || (result == CURLE_UNSUPPORTED_PROTOCOL && connects > 0))
                return kBadServerReply;
            return DescribeCurlError(result);
        }

        NSURLProtectionSpace ProtectionSpace() const
        {
            NSURLProtectionSpace space;
            char* effective = nullptr;
            curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
            if (NSURLRef url = NSURL::URLWithString(effective ? effective : ""))
            {
                space.host = url->host;
                space.port = url->port;
                space.protocol = url->scheme;
            }
            const bool digest = strncasecmp(wwwAuthenticate.c_str(), "Digest", 6) == 0;
            space.authenticationMethod = digest ? NSURLAuthenticationMethodHTTPDigest : NSURLAuthenticationMethodHTTPBasic;
            size_t realm = wwwAuthenticate.find("realm=\"");
            if (realm != std::string::npos)
            {
                size_t end = wwwAuthenticate.find('"', realm + 7);
                space.realm = wwwAuthenticate.substr(realm + 7, end == std::string::npos ? end : end - realm - 7);
            }
            return space;
        }

        std::string EffectiveURL() const
        {
            char* effective = nullptr;
            curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
            return effective ? effective : request.URL->absoluteString;
        }
    };

    NSURLConnectionRef NSURLConnection::connectionWithRequest(const NSURLRequest& request,
                                                              NSURLConnectionDelegate* delegate)
    {
        NSURLConnectionRef connection(new NSURLConnection());
        connection->m_Transfer = std::make_unique<Transfer>();
        connection->m_Transfer->delegate = delegate;
        connection->m_Transfer->request = request;
        connection->m_Transfer->Start();
        g_Connections.push_back(connection);
        return connection;
    }

    NSURLConnection::~NSURLConnection() { cancel(); }

    void NSURLConnection::cancel()
    {
        if (!m_Transfer)
            return;
        m_Transfer->finished = true;
        m_Transfer->events.clear();
        m_Transfer->Stop();
    }

    bool NSURLConnection::isFinished() const { return !m_Transfer || m_Transfer->finished; }

    int GetActiveURLConnectionCount()
    {
        int count = 0;
        for (auto& weak : g_Connections)
            if (NSURLConnectionRef connection = weak.lock())
                count += connection->isFinished() ? 0 : 1;
        return count;
    }

    void PumpURLConnections()
    {
        // A callback that runs the step again is not served a second time meanwhile.
        static bool pumping = false;
        if (g_Connections.empty() || pumping)
            return;
        pumping = true;
        struct Done
        {
            ~Done() { pumping = false; }
        } done;
        int running = 0;
        curl_multi_perform(Multi(), &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(), &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            for (auto& weak : g_Connections)
                if (NSURLConnectionRef connection = weak.lock())
                    if (connection->m_Transfer->easy == message->easy_handle)
                    {
                        connection->m_Transfer->Done(message->data.result);
                        break;
                    }
        }

        // The list may grow while callbacks run: go by index over the connections present at the start.
        const size_t count = g_Connections.size();
        for (size_t i = 0; i < count && i < g_Connections.size(); ++i)
        {
            NSURLConnectionRef connection = g_Connections[i].lock();
            if (!connection || connection->isFinished())
                continue;
            NSURLConnection::Transfer& transfer = *connection->m_Transfer;
            if (!transfer.earlyFailure.empty())
            {
                transfer.QueueFailure(transfer.earlyFailure);
                transfer.earlyFailure.clear();
            }
            else if (transfer.local)
                transfer.StepFile();
            while (!transfer.finished && !transfer.events.empty())
            {
                Event event = std::move(transfer.events.front());
                transfer.events.pop_front();
                NSURLConnectionDelegate* delegate = transfer.delegate;
                switch (event.kind)
                {
                    case Event::kResponse: delegate->didReceiveResponse(*connection, event.response); break;
                    case Event::kData: delegate->didReceiveData(*connection, event.bytes.data(), event.bytes.size()); break;
                    case Event::kUpload:
                        delegate->didSendBodyData(*connection, event.written, event.totalWritten, event.totalExpected);
                        break;
                    case Event::kFinish:
                        transfer.finished = true;
                        transfer.Stop();
                        delegate->didFinishLoading(*connection);
                        break;
                    case Event::kFail:
                        transfer.finished = true;
                        transfer.Stop();
                        delegate->didFailWithError(*connection, event.text);
                        break;
                    case Event::kChallenge:
                    {
                        NSURLAuthenticationChallenge challenge;
                        challenge.protectionSpace = transfer.ProtectionSpace();
                        challenge.previousFailureCount = transfer.answeredChallenges;
                        delegate->didReceiveAuthenticationChallenge(*connection, challenge);
                        if (transfer.finished)
                            break;
                        if (challenge.answer() == NSURLAuthenticationChallenge::kCredential)
                        {
                            ++transfer.answeredChallenges;
                            transfer.StartHTTP(transfer.EffectiveURL(), &challenge);
                        }
                        else
                        {
                            transfer.finished = true;
                            transfer.Stop();
                            delegate->didFailWithError(*connection, kCancelledAuthentication);
                        }
                        break;
                    }
                }
            }
        }
        g_Connections.erase(std::remove_if(g_Connections.begin(), g_Connections.end(),
                                           [](const std::weak_ptr<NSURLConnection>& weak) {
                                               NSURLConnectionRef c = weak.lock();
                                               return !c || c->isFinished();
                                           }),
                            g_Connections.end());
    }
}
