// The host calls of classes Nerra.Tests.Host.TestAds (the stand-in ad networks and analytics client, and the
// platform code scripts see) and Nerra.Tests.Host.TestSystemLog (the system log lines written meanwhile).

#include <mutex>
#include <string>
#include <vector>

#include <mono/metadata/object.h>

#include "Kits/AdNetworks/AdNetworks.h"
#include "Kits/Analytics/Analytics.h"
#include "Kits/Foundation/Foundation.h"
#include "Libraries/Bridges/AdBridges.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/ScriptBindings/ApplicationBindings.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    // Guards the lines below. The observer takes it for each line it is given, Begin while
    // clearing and End while copying.
    std::mutex s_LogLock;
    std::vector<std::string> s_LogLines;

    void SystemLog_Begin()
    {
        {
            // The inner scope releases the lock before the observer is set. The mutex is not
            // recursive, so a line logged on this thread during that call would otherwise block in
            // the observer. A second Begin drops the lines collected so far.
            std::lock_guard<std::mutex> lock(s_LogLock);
            s_LogLines.clear();
        }
        Kit::SetSystemLogObserver([](const std::string& line) {
            std::lock_guard<std::mutex> lock(s_LogLock);
            s_LogLines.push_back(line);
        });
    }

    MonoArray* SystemLog_End()
    {
        // The observer is removed first, so that collecting stops before the lines are copied.
        // They stay stored until the next Begin.
        Kit::SetSystemLogObserver(nullptr);
        std::lock_guard<std::mutex> lock(s_LogLock);
        return CreateStringArray(s_LogLines);
    }

    // The value stays in force for later tests until Ads_Reset puts the iPhone player back.
    void Ads_SetPlatform(int platform) { SetReportedRuntimePlatform(platform); }

    // The clients' calls on their way run first; then the bridges are as before their first start, the
    // clients forget what they were given and asked, and the platform is the iPhone player's again.
    void Ads_Reset()
    {
        // A call still waiting on a worker could otherwise write into a record or a bridge that
        // has just been cleared.
        Kit::Chartboost::Get().Worker().WaitUntilIdle();
        Kit::InMobi::Get().Worker().WaitUntilIdle();
        Bridges::ResetChartboostBridge();
        Bridges::ResetInmobiBridge();
        Bridges::ResetFlurryBridge();
        Kit::Chartboost::Get().Reset();
        Kit::InMobi::Get().Reset();
        Kit::Flurry::Get().Reset();
        SetReportedRuntimePlatform(kIPhonePlayerPlatform);
    }

    // Both networks' delegate calls so far have run (their messages are queued for the next frame).
    void Ads_Settle()
    {
        Kit::Chartboost::Get().Worker().WaitUntilIdle();
        Kit::InMobi::Get().Worker().WaitUntilIdle();
    }

    void Ads_ScriptChartboost(MonoBoolean loadSucceeds, MonoBoolean reportLocation)
    {
        // Both settings are replaced by each call, so a script that wants to change one has to
        // pass the other again.
        Kit::Chartboost::Get().Script().loadSucceeds = loadSucceeds != 0;
        Kit::Chartboost::Get().Script().reportLocation = reportLocation != 0;
    }

    MonoArray* Ads_ChartboostRecord() { return CreateStringArray(Kit::Chartboost::Get().Record()); }

    MonoString* Ads_ChartboostAppId() { return StdStringToScriptingString(Kit::Chartboost::Get().AppId()); }

    // "request", "display" or "firstSession", asked of the delegate on the network's thread.
    MonoBoolean Ads_ChartboostAsk(MonoString* question)
    {
        // The location is the home screen for each question, so scripts choose only the question.
        // The answer becomes 1 or 0 for the script side.
        return Kit::Chartboost::Get().ask(ScriptingStringToCpp(question), Kit::CBLocationHomeScreen) ? 1 : 0;
    }

    void Ads_ChartboostUserCloses() { Kit::Chartboost::Get().userCloses(); }
    void Ads_ChartboostUserClicks() { Kit::Chartboost::Get().userClicks(); }

    // 0 received, 1 failed, 2 never answered.
    void Ads_ScriptInmobiLoad(int outcome)
    {
        // Values other than 1 and 2 fall through to kReceive: 0 does, and so would 7 or -1.
        Kit::InMobi::Get().loadOutcome = outcome == 1 ? Kit::IMLoadOutcome::kFail
                                         : outcome == 2 ? Kit::IMLoadOutcome::kHang
                                                        : Kit::IMLoadOutcome::kReceive;
    }

    MonoArray* Ads_InmobiRecord() { return CreateStringArray(Kit::InMobi::Get().Record()); }

    // -1 without an interstitial.
    int Ads_InmobiState()
    {
        // The local shared_ptr keeps the interstitial alive while its state is read, even if the
        // client drops it meanwhile.
        std::shared_ptr<Kit::IMInterstitial> interstitial = Kit::InMobi::Get().Current();
        return interstitial ? interstitial->state() : -1;
    }

    void Ads_InmobiSetState(int state)
    {
        // Without an interstitial this does nothing and reports nothing. A script that has to know
        // asks Ads_InmobiState first.
        if (std::shared_ptr<Kit::IMInterstitial> interstitial = Kit::InMobi::Get().Current())
            interstitial->setState(state);
    }

    void Ads_InmobiUserCloses()
    {
        // Like the state setter, this is silent when there is no interstitial, so a test has to
        // look at the record to see whether the close had an effect.
        if (std::shared_ptr<Kit::IMInterstitial> interstitial = Kit::InMobi::Get().Current())
            interstitial->userCloses();
    }

    void Ads_InmobiUserLeaves()
    {
        // Works on whichever interstitial is current at the time of the call.
        if (std::shared_ptr<Kit::IMInterstitial> interstitial = Kit::InMobi::Get().Current())
            interstitial->userLeaves();
    }

    MonoArray* Ads_AnalyticsRecord() { return CreateStringArray(Kit::Flurry::Get().Record()); }

    MonoString* Ads_AnalyticsApiKey() { return StdStringToScriptingString(Kit::Flurry::Get().apiKey()); }

    // Debug logging, error display, crash reporting (0 or 1 each), and the sessions started.
    MonoArray* Ads_AnalyticsSettings()
    {
        const Kit::Flurry& client = Kit::Flurry::Get();
        // Scripts read the values by position, so the order must stay as it is. Debug logging on,
        // the other two off and two sessions give "1", "0", "0", "2".
        const std::vector<std::string> settings = { client.debugLogEnabled() ? "1" : "0",
            client.showErrorInLogEnabled() ? "1" : "0", client.crashReportingEnabled() ? "1" : "0",
            std::to_string(client.sessionCount()) };
        return CreateStringArray(settings);
    }

    // Each entry ties a script method, written as class and method, to the function that runs for
    // it. Mono finds internal calls by this name and does not compare signatures, so the script
    // declaration has to match the C++ parameters and return type. A new function can be reached
    // from scripts only once it is listed here.
    const InternalCallEntry kAdsHostCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSystemLog::Begin", SystemLog_Begin),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSystemLog::End", SystemLog_End),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::SetPlatform", Ads_SetPlatform),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::Reset", Ads_Reset),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::Settle", Ads_Settle),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::ScriptChartboost", Ads_ScriptChartboost),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::ChartboostRecord", Ads_ChartboostRecord),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::ChartboostAppId", Ads_ChartboostAppId),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::ChartboostAsk", Ads_ChartboostAsk),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::ChartboostUserCloses", Ads_ChartboostUserCloses),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::ChartboostUserClicks", Ads_ChartboostUserClicks),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::ScriptInmobiLoad", Ads_ScriptInmobiLoad),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::InmobiRecord", Ads_InmobiRecord),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::InmobiState", Ads_InmobiState),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::InmobiSetState", Ads_InmobiSetState),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::InmobiUserCloses", Ads_InmobiUserCloses),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::InmobiUserLeaves", Ads_InmobiUserLeaves),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::AnalyticsRecord", Ads_AnalyticsRecord),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::AnalyticsApiKey", Ads_AnalyticsApiKey),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAds::AnalyticsSettings", Ads_AnalyticsSettings),
    };
    NERRA_INTERNAL_CALL_TABLE(kAdsHostTable, kAdsHostCalls);
}

void RegisterAdsHostCalls()
{
    // Has to run before a script calls one of these methods, since Mono cannot resolve an internal
    // call that has not been registered.
    RegisterInternalCallTable(kAdsHostTable);
}
