// The host calls of class Nerra.Tests.Host.TestSocial: how the stand-in social client's log-ins and dialogs
// end, where its graph requests go, what it was asked, and the system version the session bridge sees.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <mono/metadata/object.h>

#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/Foundation/URLConnection.h"
#include "Kits/SocialNetwork/SocialClient.h"
#include "Libraries/Bridges/SocialSessionBridge.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    Kit::SocialClient& Client() { return Kit::SocialClient::Get(); }

    // What the client has on its way is dropped; then the bridge and the client are as before their first
    // use, without a cached token, and the system version is the kernel's.
    void Social_Reset()
    {
        Kit::PumpMainDispatchQueue();
        const std::string cache = Client().tokenCachePath();
        if (!cache.empty())
            std::remove(cache.c_str());
        Client().reset();
        Bridges::ResetSocialSessionBridge();
        SetDeviceSystemVersionSetting(nullptr);
    }

    void Social_SetSystemVersion(MonoString* version)
    {
        if (version == nullptr)
            SetDeviceSystemVersionSetting(nullptr);
        else
            SetDeviceSystemVersionSetting(ScriptingStringToCpp(version).c_str());
    }

    // kind 0 none, 1 grant, 2 cancel, 3 fail with the category, 4 no answer.
    void Social_ScriptLogIn(int kind, MonoString* token, int64_t expiry, MonoString* permissions, int category)
    {
        Kit::SocialLogInOutcome outcome;
        outcome.kind = kind == 1 ? Kit::SocialLogInOutcome::kGrant
                       : kind == 2 ? Kit::SocialLogInOutcome::kCancel
                       : kind == 3 ? Kit::SocialLogInOutcome::kFail
                       : kind == 4 ? Kit::SocialLogInOutcome::kHang
                                   : Kit::SocialLogInOutcome::kNone;
        outcome.token.accessToken = token ? ScriptingStringToCpp(token) : "";
        outcome.token.expirationDate = expiry;
        outcome.token.loginType = 4;
        const std::string list = permissions ? ScriptingStringToCpp(permissions) : "";
        size_t start = 0;
        while (start < list.size())
        {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos)
                comma = list.size();
            if (comma > start)
                outcome.token.permissions.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
        outcome.category = category;
        Client().setLogInOutcome(outcome);
    }

    void Social_SetGraphAddress(MonoString* address) { Client().setGraphAddress(address ? ScriptingStringToCpp(address) : ""); }

    void Social_SetDialogResult(MonoString* resultURL)
    {
        if (resultURL == nullptr)
            Client().setDialogResult(std::nullopt);
        else
            Client().setDialogResult(ScriptingStringToCpp(resultURL));
    }

    MonoArray* Social_DialogsShown() { return CreateStringArray(Client().dialogsShown()); }

    MonoArray* Social_LoggingBehaviors()
    {
        const std::vector<std::string> behaviors(Client().loggingBehaviors().begin(), Client().loggingBehaviors().end());
        return CreateStringArray(behaviors);
    }

    // The active session's default audience code; -1 without a session.
    int Social_SessionAudience()
    {
        const Kit::SocialSessionRef& session = Client().activeSession();
        return session ? session->defaultAudience() : -1;
    }

    // The client forgets its active session (the scripts' session stays).
    void Social_DropSession() { Client().setActiveSession(nullptr); }

    int Social_BridgeAudience() { return Bridges::SocialSessionDefaultAudience(); }

    MonoString* Social_TokenCachePath() { return StdStringToScriptingString(Client().tokenCachePath()); }

    // Turns the main run loop (URL connections, then the main queue) until no graph request nor any other URL
    // connection is on its way; false after ten seconds.
    MonoBoolean Social_RunUntilIdle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (true)
        {
            Kit::PumpURLConnections();
            Kit::PumpMainDispatchQueue();
            if (Client().pendingRequestCount() == 0 && Kit::GetActiveURLConnectionCount() == 0)
                return 1;
            if (std::chrono::steady_clock::now() > deadline)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    const InternalCallEntry kSocialHostCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::Reset", Social_Reset),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::SetSystemVersion", Social_SetSystemVersion),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::ScriptLogIn", Social_ScriptLogIn),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::SetGraphAddress", Social_SetGraphAddress),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::SetDialogResult", Social_SetDialogResult),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::DialogsShown", Social_DialogsShown),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::LoggingBehaviors", Social_LoggingBehaviors),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::SessionAudience", Social_SessionAudience),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::BridgeAudience", Social_BridgeAudience),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::DropSession", Social_DropSession),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::TokenCachePath", Social_TokenCachePath),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSocial::RunUntilIdle", Social_RunUntilIdle),
    };
    NERRA_INTERNAL_CALL_TABLE(kSocialHostTable, kSocialHostCalls);
}

void RegisterSocialHostCalls()
{
    RegisterInternalCallTable(kSocialHostTable);
}
