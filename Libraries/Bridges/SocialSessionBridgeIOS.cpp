// The native half of the scripts' social-network session: the client's active session behind plain entry
// points, its later answers sent to one script object as JSON texts. Texts handed back are malloc copies the
// scripts' marshalling frees. Main thread only.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kits/Foundation/Foundation.h"
#include "Kits/SocialNetwork/SocialClient.h"
#include "Libraries/Bridges/NativeEntryPoints.h"
#include "Libraries/Bridges/SocialSessionBridge.h"
#include "Runtime/Misc/SendMessageQueue.h"
#include "Runtime/Platform/Platform.h"

namespace
{
    using nlohmann::json;

    // Script methods that receive the answers: one for session state changes, one for dialogs, one
    // for graph requests and uploads. The names must match the receiver's methods exactly.
    const char* const kStateChangedMethod = "OnFacebookSessionStateChanged";
    const char* const kDialogCompleteMethod = "OnFacebookSessionDialogComplete";
    const char* const kRequestCompleteMethod = "OnFacebookSessionRequestComplete";
    const char* const kTokenCacheFile = "SocialSessionToken.json";
    // Open: use the system account when one is present.
    const int kLoginBehaviorUseSystemAccountIfPresent = 3;

    // Owned malloc copy of the receiver's name, replaced by each initialisation and released with
    // free. Null means that answers are dropped.
    char* sessionReceiverName = nullptr;
    // Returned with state changes only; dialogs and requests carry the cookie of their own call.
    int sessionCookie = 0;
    // Set by the initialisation and handed to the session when it is opened.
    Kit::SocialStateHandler sessionStateHandler;
    // Lower is more talkative: up to 2 the entry points trace their calls, up to 3 the client's
    // own logging is on, up to 6 the missing-session error of the open call is written. The
    // starting 5 leaves only that error.
    int sdkLoggingLevel = 5;
    int sessionDefaultAudience = 20;
    // Negative means not read yet; IsSocialSdkSupported fills it once.
    int osMajorVersion = -1;

    // Copies size() + 1 bytes, so the terminator comes along. It must stay malloc, because both
    // the scripts' marshalling and this bridge release such copies with free. Null when the
    // allocation fails.
    char* HeapCopy(const std::string& text)
    {
        char* copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (copy != nullptr)
            std::memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    }

    // Building a std::string from a null pointer is undefined, so texts coming from scripts pass
    // through here first.
    std::string Text(const char* text) { return text != nullptr ? text : ""; }

    // A dump that replaces invalid UTF-8 instead of throwing: nothing may throw through an entry point.
    std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

    // Takes the number before the first dot: "7.1.2" gives "7", and 7 > 4 is supported. A version
    // without a dot is used whole, because substr accepts npos as a length. An empty or
    // non-numeric version gives 0, which is cached as unsupported.
    bool IsSocialSdkSupported()
    {
        if (osMajorVersion < 0)
        {
            const std::string version = Text(GetDeviceSystemVersion());
            osMajorVersion = std::atoi(version.substr(0, version.find('.')).c_str());
        }
        return osMajorVersion > 4;
    }

    // Sends the stored level to the client as all or nothing: 4 and above clears its logging
    // behaviours, 3 and below turns on the full list. It must run again after a change of
    // sdkLoggingLevel.
    void ApplySdkLoggingBehavior()
    {
        if (sdkLoggingLevel > 3)
            Kit::SocialClient::Get().setLoggingBehaviors({});
        else
            Kit::SocialClient::Get().setLoggingBehaviors({ "include_access_tokens", "developer_errors", "fb_requests",
                "fburl_connections", "app_events", "perf_characteristics", "state_transitions" });
    }

    // Splits at commas without trimming and keeps empty parts: "email,,likes" gives "email", ""
    // and "likes", and "email," ends with an empty entry. Null or empty text gives an empty list,
    // not a list with one empty name.
    std::vector<std::string> SplitPermissions(const char* text)
    {
        std::vector<std::string> permissions;
        if (text == nullptr || *text == '\0')
            return permissions;
        const std::string list = text;
        size_t start = 0;
        while (true)
        {
            const size_t comma = list.find(',', start);
            // The last part has no comma after it, so it runs to the end of the text.
            permissions.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return permissions;
    }

    // The match is exact and case-sensitive. 0 stands for a null or unknown text; the publish
    // request uses it to skip the request, while the initialisation stores it as it is.
    int AudienceCode(const char* text)
    {
        const std::string audience = Text(text);
        if (audience == "ONLY_ME")
            return 10;
        if (audience == "FRIENDS")
            return 20;
        if (audience == "EVERYONE")
            return 30;
        return 0;
    }

    const char* LoginTypeName(int code)
    {
        switch (code)
        {
            case 1: return "SYSTEM_ACCOUNT";
            case 2: return "NATIVE_APP";
            case 3: return "SAFARI";
            case 4: return "WEB_VIEW";
            case 5: return "TEST_USER";
            default: return "NONE";
        }
    }

    // The optional fields are left out when the client did not set them, so scripts must test for
    // their presence; only "errorcode" is always there.
    json ErrorObject(const Kit::SocialError& error)
    {
        json object = json::object();
        if (error.category)
            object["category"] = Bridges::SocialErrorCategoryName(*error.category);
        if (error.shouldNotifyUser)
            object["fbshouldnotifyuser"] = *error.shouldNotifyUser;
        if (error.userMessage)
            object["useractionmessage"] = *error.userMessage;
        object["errorcode"] = error.code;
        return object;
    }

    // Without a receiver nothing is sent.
    void Send(const char* method, const json& message)
    {
        if (sessionReceiverName == nullptr)
            return;
        // Invalid UTF-8 can get this far, for example from a percent-decoded dialog value, which
        // is why the text goes through Dump and not a plain dump.
        const std::string text = Dump(message);
        QueueSendMessage(sessionReceiverName, method, text.c_str());
    }

    // Reads sessionCookie when the state changes, not when the session was opened, so after a
    // second initialisation the messages carry the new cookie.
    void OnStatusCallback(Kit::SocialSession&, int state, const Kit::SocialError* error)
    {
        Kit::NSLog("%s", "FacebookNerraPlugin onStatusCallback");
        json message = json::object();
        message["cookie"] = sessionCookie;
        message["state"] = Bridges::SocialSessionStateName(state);
        if (error != nullptr)
            message["error"] = ErrorObject(*error);
        Send(kStateChangedMethod, message);
    }

    // A parameter text that is a JSON object; logs a parse error with the entry point's line.
    bool ParseParameters(const char* text, const char* errorLine, json& parameters)
    {
        // The false argument makes the parser return a discarded value instead of throwing. Null
        // text becomes "", which is not valid JSON either, so it is logged and refused.
        parameters = json::parse(Text(text), nullptr, false);
        if (parameters.is_discarded())
        {
            Kit::NSLog("%s", errorLine);
            return false;
        }
        // Valid JSON of another kind, such as "[1]", is refused without a log line.
        return parameters.is_object();
    }

    // Needs an object, since key() throws on an array's iterator; ParseParameters ensures that.
    // Strings go in without quotes and other values as JSON text: {"limit":5,"name":"x"} gives
    // limit = 5 and name = x.
    Kit::SocialGraphParameters TextParameters(const json& parameters)
    {
        Kit::SocialGraphParameters texts;
        for (auto item = parameters.begin(); item != parameters.end(); ++item)
            texts.texts.emplace_back(item.key(), item->is_string() ? item->get<std::string>() : Dump(*item));
        return texts;
    }

    // Shared by graph requests and uploads. Result and error are tested separately, so a message
    // may hold either, both or just the cookie.
    void SendRequestComplete(int cookie, const json* result, const Kit::SocialError* error)
    {
        json message = json::object();
        message["cookie"] = cookie;
        if (result != nullptr)
            message["result"] = *result;
        if (error != nullptr)
            message["error"] = ErrorObject(*error);
        Send(kRequestCompleteMethod, message);
    }

    // Takes the bytes by value so that callers can move them in and no second copy is made. False
    // means there was no active session and nothing was started.
    bool StartUpload(std::vector<uint8_t> bytes, const char* graphPath, const char* caption, int cookie)
    {
        const Kit::SocialSessionRef& session = Kit::SocialClient::Get().activeSession();
        if (!session)
            return false;
        Kit::SocialGraphParameters parameters;
        parameters.dataName = "picture";
        parameters.data = std::move(bytes);
        // An empty caption is left out rather than sent as an empty field.
        if (caption != nullptr && *caption != '\0')
            parameters.texts.emplace_back("caption", caption);
        // The cookie is captured by value, because the answer may come after this function has
        // returned.
        Kit::SocialClient::Get().startGraphRequest(session, Text(graphPath), parameters, "POST",
            [cookie](const json* result, const Kit::SocialError* error) { SendRequestComplete(cookie, result, error); });
        return true;
    }
}

namespace Bridges
{
    // The opened codes are 512 plus 1 or 2, the closed ones 256 plus 1 or 2. The strings are part
    // of the protocol with the scripts, so a rename here must be made there too.
    const char* SocialSessionStateName(int state)
    {
        switch (state)
        {
            case 1: return "CREATED_TOKEN_LOADED";
            case 2: return "OPENING";
            case 513: return "OPENED";
            case 514: return "OPENED_TOKEN_UPDATED";
            case 257: return "CLOSED_LOGIN_FAILED";
            case 258: return "CLOSED";
            default: return "CREATED";
        }
    }

    const char* SocialErrorCategoryName(int category)
    {
        switch (category)
        {
            case 1: return "AUTHENTICATION_RETRY";
            case 2: return "AUTHENTICATION_REOPEN_SESSION";
            case 3: return "PERMISSION";
            case 4: return "SERVER";
            case 5: return "THROTTLING";
            case 6: return "CANCELED";
            case -2: return "BAD_REQUEST";
            case -1: return "OTHER";
            default: return "INVALID";
        }
    }

    // Example: "x?a=1%202&b&c=3#d" loses "#d", skips "b" and gives {"a":"1 2","c":"3"}. Names are
    // kept undecoded, a repeated name keeps its last value, and an address without "?" gives an
    // empty object.
    json DialogResultObject(const std::string& resultURL)
    {
        json result = json::object();
        const size_t mark = resultURL.find('?');
        if (mark == std::string::npos)
            return result;
        std::string query = resultURL.substr(mark + 1);
        // The fragment is cut before the split; otherwise it would stick to the last value.
        const size_t fragment = query.find('#');
        if (fragment != std::string::npos)
            query.resize(fragment);
        size_t start = 0;
        // With a trailing "&", start equals the size; find and substr both accept that, and the
        // empty part is skipped because it has no "=".
        while (start <= query.size())
        {
            const size_t amp = query.find('&', start);
            const std::string part = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            // Only the first "=" divides, so "a=b=c" gives the name "a" and the value "b=c".
            const size_t equals = part.find('=');
            // A part without "=" has no value to keep.
            if (equals != std::string::npos)
                result[part.substr(0, equals)] = PercentDecoded(part.substr(equals + 1));
            if (amp == std::string::npos)
                break;
            start = amp + 1;
        }
        return result;
    }

    // Works in a single pass, so decoded text is not decoded again: "%2541" becomes "%41", not
    // "A". A "+" stays a plus sign.
    std::string PercentDecoded(const std::string& text)
    {
        // The value of a hex digit in either case, or -1 for any other character.
        auto digit = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
        {
            // The second digit sits at i + 2, so that index must lie inside the text; "100%" and
            // "%4" therefore stay unchanged.
            if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0)
            {
                out += char(digit(text[i + 1]) * 16 + digit(text[i + 2]));
                // Skips the two digits; the loop's own step moves past the "%".
                i += 2;
            }
            else
                out += text[i];
        }
        return out;
    }

    // Clears only this bridge's state; the client's active session is not touched. An answer that
    // arrives afterwards finds no receiver and is dropped by Send.
    void ResetSocialSessionBridge()
    {
        std::free(sessionReceiverName);
        // Nulled right after the free, so that neither Send nor the next initialisation uses the
        // released name.
        sessionReceiverName = nullptr;
        sessionCookie = 0;
        sessionStateHandler = nullptr;
        sdkLoggingLevel = 5;
        sessionDefaultAudience = 20;
        osMajorVersion = -1;
    }

    // After an initialisation this is AudienceCode's result, so 0 when the audience text was
    // unknown.
    int SocialSessionDefaultAudience() { return sessionDefaultAudience; }
    int SocialSdkLoggingLevel() { return sdkLoggingLevel; }
}

extern "C" int _FacebookNerraPluginIsSupported() { return IsSocialSdkSupported() ? 1 : 0; }

// Must come before the other session calls, as it creates the active session they work on. On an
// unsupported system it returns 0 and leaves the earlier state as it was. The result tells whether
// the client has an active session afterwards.
extern "C" int _FacebookNerraPluginInit(const char* permissions, const char* defaultAudience, const char* gameObjectName,
    int cookie)
{
    if (!IsSocialSdkSupported())
        return 0;
    // A level set before the initialisation is applied again here.
    ApplySdkLoggingBehavior();
    if (sdkLoggingLevel <= 2)
        Kit::NSLog("FacebookNerraPluginInit(permissions = \"%s\", gameObjectName = \"%s\", cookie = \"%d\")",
            Text(permissions).c_str(), Text(gameObjectName).c_str(), cookie);
    // Frees the name of an earlier initialisation; free accepts the null of the first one. A null
    // object name leaves the bridge without a receiver, so later answers are dropped.
    std::free(sessionReceiverName);
    sessionReceiverName = gameObjectName != nullptr ? HeapCopy(gameObjectName) : nullptr;
    sessionCookie = cookie;
    sessionStateHandler = &OnStatusCallback;
    const std::vector<std::string> list = SplitPermissions(permissions);
    sessionDefaultAudience = AudienceCode(defaultAudience);
    Kit::SocialClient& client = Kit::SocialClient::Get();
    const std::string library = GetLibraryPath();
    // The error_code overload reports a failed directory creation here instead of throwing through
    // the entry point; the initialisation then carries on.
    std::error_code ignored;
    if (!library.empty())
        std::filesystem::create_directories(library, ignored);
    // Given before createSession, so the cache path is already in place when the session is made.
    // Without a library directory the path is empty.
    client.setTokenCachePath(library.empty() ? std::string() : library + "/" + kTokenCacheFile);
    client.setActiveSession(client.createSession(list, sessionDefaultAudience));
    return client.activeSession() ? 1 : 0;
}

// May be called before the initialisation, which keeps the stored level.
extern "C" void _FacebookNerraPluginSetLoggingLevel(int level)
{
    if (!IsSocialSdkSupported())
        return;
    sdkLoggingLevel = level;
    ApplySdkLoggingBehavior();
}

// 1 says only that the opening was started; its outcome reaches scripts through the state handler
// as a state-change message.
extern "C" int _FacebookNerraPluginOpenForRead()
{
    if (!IsSocialSdkSupported())
        return 0;
    if (sdkLoggingLevel <= 2)
        Kit::NSLog("%s", "FacebookNerraPluginOpenForRead()");
    // A copy of the reference, so this call keeps working on the same session even if the active
    // one is replaced meanwhile.
    const Kit::SocialSessionRef session = Kit::SocialClient::Get().activeSession();
    if (!session)
    {
        if (sdkLoggingLevel <= 6)
            Kit::NSLog("%s", "_FacebookNerraPluginOpenForRead error: No session, init must be called first");
        return 0;
    }
    session->openWithBehavior(kLoginBehaviorUseSystemAccountIfPresent, sessionStateHandler);
    return 1;
}

extern "C" void _FacebookNerraPluginClose(int clearToken)
{
    if (!IsSocialSdkSupported())
        return;
    if (sdkLoggingLevel <= 2)
        Kit::NSLog("FacebookNerraPluginClose(clearToken = %s)", clearToken ? "true" : "false");
    const Kit::SocialSessionRef session = Kit::SocialClient::Get().activeSession();
    if (!session)
        return;
    // Nonzero also drops the token information; zero closes the session and leaves that
    // information alone.
    if (clearToken)
        session->closeAndClearTokenInformation();
    else
        session->close();
}

// Null means an unsupported system, no session or a failed allocation; a non-null text belongs to
// the caller, who must free it.
extern "C" char* _FacebookNerraPluginGetState()
{
    if (!IsSocialSdkSupported())
        return nullptr;
    const Kit::SocialSessionRef& session = Kit::SocialClient::Get().activeSession();
    return session ? HeapCopy(Bridges::SocialSessionStateName(session->state())) : nullptr;
}

extern "C" char* _FacebookNerraPluginGetAccessToken()
{
    if (!IsSocialSdkSupported())
        return nullptr;
    const Kit::SocialSessionRef& session = Kit::SocialClient::Get().activeSession();
    // A session may exist without token data, for instance before a login, so both are tested
    // before the token is read.
    if (!session || !session->tokenData())
        return nullptr;
    return HeapCopy(session->tokenData()->accessToken);
}

// -1 stands for no date: unsupported system, no session or no token data.
extern "C" int64_t _FacebookNerraPluginGetExpirationDate()
{
    if (!IsSocialSdkSupported())
        return -1;
    const Kit::SocialSessionRef& session = Kit::SocialClient::Get().activeSession();
    if (!session || !session->tokenData())
        return -1;
    return session->tokenData()->expirationDate;
}

extern "C" char* _FacebookNerraPluginGetLoginType()
{
    if (!IsSocialSdkSupported())
        return nullptr;
    const Kit::SocialSessionRef& session = Kit::SocialClient::Get().activeSession();
    if (!session)
        return nullptr;
    // Without token data the code 0 is used, which gives "NONE"; null is kept for a missing
    // session.
    return HeapCopy(LoginTypeName(session->tokenData() ? session->tokenData()->loginType : 0));
}

// Lists the token's permissions when there is token data, otherwise those the session was asked
// for, so a non-null answer alone does not prove that they were granted.
extern "C" char* _FacebookNerraPluginGetPermissions()
{
    if (!IsSocialSdkSupported())
        return nullptr;
    const Kit::SocialSessionRef& session = Kit::SocialClient::Get().activeSession();
    if (!session)
        return nullptr;
    std::string joined;
    const std::vector<std::string>& granted = session->tokenData() ? session->tokenData()->permissions
                                                                   : session->requestedPermissions();
    // The comma goes in front of every name after the first: "email" and "likes" give
    // "email,likes". An empty list gives an empty text, not null.
    for (const std::string& permission : granted)
        joined += (joined.empty() ? "" : ",") + permission;
    return HeapCopy(joined);
}

extern "C" int _FacebookNerraPluginRequestNewReadPermissions(const char* permissions)
{
    if (!IsSocialSdkSupported())
        return 0;
    const Kit::SocialSessionRef session = Kit::SocialClient::Get().activeSession();
    if (!session)
        return 0;
    // The completion handler is empty, so the outcome is not sent to scripts from here; 1 means
    // only that the request was handed to the session.
    session->requestNewReadPermissions(SplitPermissions(permissions), [](const Kit::SocialError*) {});
    return 1;
}

extern "C" int _FacebookNerraPluginRequestNewPublishPermissions(const char* permissions, const char* audience)
{
    if (!IsSocialSdkSupported())
        return 0;
    const Kit::SocialSessionRef session = Kit::SocialClient::Get().activeSession();
    if (!session)
        return 0;
    const int code = AudienceCode(audience);
    // With an audience text that AudienceCode does not know, no request is made; the 1 below then
    // only says that a session was there.
    if (code != 0)
        session->requestNewPublishPermissions(SplitPermissions(permissions), code, [](const Kit::SocialError*) {});
    return 1;
}

// Returns 0 without showing anything when there is no session or the parameters are not a JSON
// object; "{}" is the text for no parameters. The outcome follows later as a dialog message with
// this call's cookie.
extern "C" int _FacebookNerraPluginShowDialog(const char* dialog, const char* parameters, int cookie)
{
    if (!IsSocialSdkSupported())
        return 0;
    const Kit::SocialSessionRef session = Kit::SocialClient::Get().activeSession();
    if (!session)
        return 0;
    json values;
    if (!ParseParameters(parameters, "_FacebookNerraPluginShowDialog: error in params JSON", values))
        return 0;
    // Captures only the cookie. The receiver is looked up when the answer comes, so it goes to the
    // object named by the latest initialisation.
    Kit::SocialClient::Get().presentDialog(session, Text(dialog), values,
        [cookie](const std::string* resultURL, const Kit::SocialError* error) {
            json message = json::object();
            message["cookie"] = cookie;
            // A null address leaves "result" out, while an address without a query gives an empty
            // object, so scripts can tell the two apart.
            if (resultURL != nullptr)
                message["result"] = Bridges::DialogResultObject(*resultURL);
            if (error != nullptr)
                message["error"] = ErrorObject(*error);
            Send(kDialogCompleteMethod, message);
        });
    return 1;
}

extern "C" int _FacebookNerraPluginGraphRequest(const char* graphPath, const char* parameters, const char* httpMethod,
    int cookie)
{
    if (!IsSocialSdkSupported())
        return 0;
    const Kit::SocialSessionRef session = Kit::SocialClient::Get().activeSession();
    if (!session)
        return 0;
    json values;
    if (!ParseParameters(parameters, "_FacebookNerraPluginGraphRequest: error in params JSON", values))
        return 0;
    // A null or empty method means "GET"; other texts are passed on unchecked.
    const std::string method = httpMethod != nullptr && *httpMethod != '\0' ? httpMethod : "GET";
    Kit::SocialClient::Get().startGraphRequest(session, Text(graphPath), TextParameters(values), method,
        [cookie](const json* result, const Kit::SocialError* error) { SendRequestComplete(cookie, result, error); });
    return 1;
}

extern "C" int _FacebookNerraPluginUploadPhotoRequestWithImageData(const void* bytes, int length, const char* graphPath,
    const char* caption, int cookie)
{
    // The session is tested before the copy, so a call that cannot succeed does not duplicate the
    // image.
    if (!IsSocialSdkSupported() || !Kit::SocialClient::Get().activeSession())
        return 0;
    std::vector<uint8_t> data;
    // The bytes are copied, so the caller may release its buffer as soon as this returns. Null
    // bytes or a length of 0 or less give empty data, and the upload is still started.
    if (bytes != nullptr && length > 0)
        data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    return StartUpload(std::move(data), graphPath, caption, cookie) ? 1 : 0;
}

extern "C" int _FacebookNerraPluginUploadPhotoRequestWithFile(const char* file, const char* graphPath, const char* caption,
    int cookie)
{
    if (!IsSocialSdkSupported() || !Kit::SocialClient::Get().activeSession())
        return 0;
    std::vector<uint8_t> data;
    std::ifstream in;
    // A null name leaves the stream closed, so it ends in the same error line and 0 as a file that
    // cannot be opened. An empty file does open and is uploaded as empty data.
    if (file != nullptr)
        in.open(file, std::ios::binary);
    if (in.is_open())
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad())
    {
        Kit::NSLog("%s", "_FacebookNerraPluginUploadPhotoRequestWithFile: Could not read file");
        return 0;
    }
    return StartUpload(std::move(data), graphPath, caption, cookie) ? 1 : 0;
}

// Does nothing, but the table below lists it, so the function must exist.
extern "C" void _FacebookNerraPluginTest() {}

namespace Bridges
{
    const NativeEntryPointTable& SocialSessionBridgeEntryPoints()
    {
// Builds the import name and the address from one token, so the two cannot drift apart.
#define SOCIAL_ENTRY(name) { #name, reinterpret_cast<const void*>(&name) }
        static const NativeEntryPoint entries[] = {
            SOCIAL_ENTRY(_FacebookNerraPluginIsSupported),
            SOCIAL_ENTRY(_FacebookNerraPluginInit),
            SOCIAL_ENTRY(_FacebookNerraPluginSetLoggingLevel),
            SOCIAL_ENTRY(_FacebookNerraPluginOpenForRead),
            SOCIAL_ENTRY(_FacebookNerraPluginClose),
            SOCIAL_ENTRY(_FacebookNerraPluginGetState),
            SOCIAL_ENTRY(_FacebookNerraPluginGetAccessToken),
            SOCIAL_ENTRY(_FacebookNerraPluginGetExpirationDate),
            SOCIAL_ENTRY(_FacebookNerraPluginGetLoginType),
            SOCIAL_ENTRY(_FacebookNerraPluginGetPermissions),
            SOCIAL_ENTRY(_FacebookNerraPluginRequestNewReadPermissions),
            SOCIAL_ENTRY(_FacebookNerraPluginRequestNewPublishPermissions),
            SOCIAL_ENTRY(_FacebookNerraPluginShowDialog),
            SOCIAL_ENTRY(_FacebookNerraPluginGraphRequest),
            SOCIAL_ENTRY(_FacebookNerraPluginUploadPhotoRequestWithImageData),
            SOCIAL_ENTRY(_FacebookNerraPluginUploadPhotoRequestWithFile),
            SOCIAL_ENTRY(_FacebookNerraPluginTest),
        };
#undef SOCIAL_ENTRY
        // The count comes from the array's size, so a new entry needs only its line above. Both
        // objects are static, which keeps the returned reference and its pointer valid.
        static const NativeEntryPointTable table = { "SocialSessionBridgeIOS", entries, sizeof(entries) / sizeof(entries[0]) };
        return table;
    }
}
