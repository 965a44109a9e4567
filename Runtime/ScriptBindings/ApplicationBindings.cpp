// NerraEngine.Application: quitting, levels and their asynchronous loading, the player's folders and
// versions, platform facts, screenshots, the frame rate, background behaviour, the script log callback
// and user authorisation; NerraEngine.AsyncOperation: the release of an operation.

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Files/DataPaths.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Platform/ShellDelegate.h"
#include "Runtime/ShellCalls/ShellEngineCalls.h"
#include "Runtime/ScriptBindings/ApplicationBindings.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    // This player is the iPhone player.
    int s_RuntimePlatform = kIPhonePlayerPlatform;
    // What scripts read as the engine version. GetBuildNerraVersion answers from the build
    // settings instead, so the two values have separate sources.
    constexpr const char* kNerraVersion = "4.5.5z1";

    // Without build settings the count is 0, which also makes IsLevelIndex refuse every index.
    int LevelCount()
    {
        BuildSettings* settings = GetBuildSettings();
        return settings ? settings->GetLevelCount() : 0;
    }

    // With 3 levels, 0 to 2 are accepted, and -1 and 3 are not.
    bool IsLevelIndex(int index)
    {
        return index >= 0 && index < LevelCount();
    }

    // A new managed AsyncOperation, made without its constructor, owning the caller's reference; without
    // the managed class the reference is given back and the answer is null.
    // The registry kind of the operations the wrappers hold a reference to: one whose wrapper is never finalised
    // (the process ends without the runtime's clean-up) is released at shutdown.
    const char kWrappedOperation = 0;

    // The registry knows its records only as void pointers, so whatever is registered under this
    // kind must be an AsyncOperation. The one Release gives back the reference that the wrapper
    // held.
    void ReleaseWrappedOperation(void* record)
    {
        static_cast<AsyncOperation*>(record)->Release();
    }

    // Takes over the caller's reference on every path: it ends up with the wrapper or is released
    // here. A caller must therefore not release the operation after this call.
    MonoObject* WrapAsyncOperation(AsyncOperation* operation)
    {
        // A function-local static, so the deleter is set once, on the first call, and before any
        // operation is registered. The kind is identified by the address of kWrappedOperation; its
        // value doesn't matter.
        static const bool deleterSet = (SetLiveRecordDeleter(&kWrappedOperation, &ReleaseWrappedOperation), true);
        (void)deleterSet;
        // No operation means no reference to give back, so null simply passes through to the
        // script.
        if (operation == nullptr)
            return nullptr;
        ScriptingManager* scripting = GetScriptingManagerIfAvailable();
        // A missing scripting manager, a missing managed class and a failed instantiation all come
        // out as a null wrapper, so one branch handles the three.
        MonoClass* klass = scripting ? scripting->GetCommonClasses().asyncOperation : nullptr;
        MonoObject* wrapper = klass ? InstantiateScriptingObject(klass) : nullptr;
        if (wrapper == nullptr)
        {
            // With no wrapper there will be no finaliser to drop the reference, so it must go now
            // or the operation would never be freed.
            operation->Release();
            return nullptr;
        }
        // Registered before the wrapper learns the address, so a wrapper that holds an operation
        // always has a record to match. AsyncOperation_InternalDestroy releases only what it can
        // unregister.
        RegisterLiveRecord(operation, &kWrappedOperation);
        SetHandleObjectAddress(wrapper, operation);
        return wrapper;
    }

    // Every log message while a callback is defined, on the thread that logs it.
    void CallManagedLogCallback(const char* message, const char* stackTrace, LogType type)
    {
        ScriptingManager* scripting = GetScriptingManagerIfAvailable();
        ScriptingMethod* method = scripting ? scripting->GetCommonClasses().callLogCallback : nullptr;
        // Tested before the thread, so when scripts have no callback method nothing is reported
        // about unattached threads.
        if (method == nullptr)
            return;
        // The arguments are managed strings: nothing of them may be made on a thread the runtime does not know.
        if (!IsCurrentThreadAttachedToScripting())
        {
            // The message doesn't reach the script callback in this case; only the notice about
            // the thread is given.
            LogThreadNotAttached();
            return;
        }
        // The arguments are added in the order of the managed method's parameters: message, stack
        // trace, then the log type as an integer.
        ScriptingInvocation invocation(method);
        invocation.AddString(message);
        invocation.AddString(stackTrace);
        invocation.AddInt(int(type));
        invocation.Invoke();
    }

    // A path component ".." would leave the documents folder.
    bool LeavesFolder(const std::string& fileName)
    {
        // Walks the name one '/'-separated component at a time. "a/../b" is split into "a", ".."
        // and "b" and is caught at the second, while "a..b" and "..." pass because only a whole
        // component counts.
        size_t begin = 0;
        // The <= lets the empty component after a trailing slash be visited, and it keeps begin
        // within the range that find and compare accept: std::string::compare throws when its
        // position lies beyond the size.
        while (begin <= fileName.size())
        {
            size_t end = fileName.find('/', begin);
            // The last component has no slash after it and runs to the end of the name.
            if (end == std::string::npos)
                end = fileName.size();
            if (fileName.compare(begin, end - begin, "..") == 0 && end - begin == 2)
                return true;
            // Steps over the slash. After the last component begin becomes size + 1, which ends
            // the loop: for "ab", end is 2 and begin becomes 3.
            begin = end + 1;
        }
        return false;
    }

    // The player loop ends the program after the frame in which the flag was seen.
    void Application_Quit()
    {
        // Only a flag is set, so the script that called goes on running, and CancelQuit can still
        // clear the flag until the player loop has seen it. Without an input manager both calls do
        // nothing.
        if (InputManager* input = GetInputManagerPtr())
            input->SetShouldQuit(true);
    }

    void Application_CancelQuit()
    {
        if (InputManager* input = GetInputManagerPtr())
            input->SetShouldQuit(false);
    }

    int Application_get_loadedLevel()
    {
        return GetLoadedLevelIndex();
    }

    MonoString* Application_get_loadedLevelName()
    {
        return StdStringToScriptingString(GetLoadedLevelName());
    }

    MonoObject* Application_LoadLevelAsync(MonoString* levelName, int levelIndex, MonoBoolean additive,
        MonoBoolean mustCompleteNextFrame)
    {
        // The level may be given by name or by index; both go to GetLevelPathName, which decides
        // between them and fills the two paths and the final index.
        const std::string name = ScriptingStringToCpp(levelName);
        std::string levelPath;
        std::string assetsPath;
        int index = -1;
        // A level that can't be resolved gives the script a null operation, and nothing is queued.
        if (!GetLevelPathName(name, levelIndex, levelPath, assetsPath, index))
            return nullptr;
        // The additive flag only selects the mode; the rest of the request is the same for both
        // kinds of load.
        const int mode = additive ? PreloadLevelOperation::kLoadLevelAdditive : PreloadLevelOperation::kLoadLevel;
        // The new operation goes straight into a wrapper, which takes over its reference, so there
        // is nothing to release here even if wrapping fails.
        return WrapAsyncOperation(
            CreatePreloadLevelOperation(levelPath, assetsPath, index, mode, mustCompleteNextFrame != 0));
    }

    MonoBoolean Application_get_isLoadingLevel()
    {
        // Asks whether the preload manager has anything pending; it isn't tied to one particular
        // operation or level.
        return GetPreloadManager().HasPendingOperations() ? 1 : 0;
    }

    int Application_get_levelCount()
    {
        return LevelCount();
    }

    // Levels are never streamed in over the network here: every level is complete.
    float Application_GetStreamProgressForLevelByName(MonoString*)
    {
        // The name isn't looked at, so an unknown level also answers 1, unlike in the index form
        // below.
        return 1.0f;
    }

    float Application_GetStreamProgressForLevel(int levelIndex)
    {
        // Here the index is checked: with 3 levels, index 2 gives 1.0 and index 3 gives 0.0.
        return IsLevelIndex(levelIndex) ? 1.0f : 0.0f;
    }

    int Application_get_streamedBytes()
    {
        // Agrees with the progress calls above: nothing is streamed, so no bytes are ever counted.
        return 0;
    }

    MonoBoolean Application_CanStreamedLevelBeLoadedByName(MonoString* levelName)
    {
        const std::string name = ScriptingStringToCpp(levelName);
        BuildSettings* settings = GetBuildSettings();
        // The build's own level list is asked first, where -1 means that the name isn't in it.
        // Only then, or when there are no build settings, does the answer come from
        // CanStreamedLevelBeLoaded.
        if (settings != nullptr && settings->GetLevelIndexByName(name) != -1)
            return 1;
        return CanStreamedLevelBeLoaded(name) ? 1 : 0;
    }

    MonoBoolean Application_CanStreamedLevelBeLoaded(int levelIndex)
    {
        // Unlike the form by name, this has no second source: an index is only meaningful within
        // the build's level list.
        return IsLevelIndex(levelIndex) ? 1 : 0;
    }

    MonoBoolean Application_get_isPlaying()
    {
        return IsWorldPlaying() ? 1 : 0;
    }

    MonoBoolean Application_get_isEditor()
    {
        return 0;
    }

    // The web player platforms are 3 and 5.
    MonoBoolean Application_get_isWebPlayer()
    {
        // Follows the reported platform, so the answer changes when SetReportedRuntimePlatform is
        // called with 3 or 5.
        return s_RuntimePlatform == 3 || s_RuntimePlatform == 5 ? 1 : 0;
    }

    int Application_get_platform()
    {
        return s_RuntimePlatform;
    }

    // The file goes to the documents folder; the factor is clamped to 0..16 by the screenshot step.
    void Application_CaptureScreenshot(MonoString* fileName, int superSize)
    {
        const std::string name = ScriptingStringToCpp(fileName);
        // Checked before anything is queued, so a refused name leaves no request behind.
        if (LeavesFolder(name))
        {
            ErrorStringMsg("CaptureScreenshot: '%s' would leave the documents folder; no screenshot is taken.",
                name.c_str());
            return;
        }
        // Only queued here, so the file need not exist yet when the script's call returns. The
        // factor is passed on as given.
        QueueScreenshot(name, superSize);
    }

    MonoBoolean Application_get_runInBackground()
    {
        PlayerSettings* settings = GetPlayerSettings();
        return settings && settings->runInBackground ? 1 : 0;
    }

    void Application_set_runInBackground(MonoBoolean value)
    {
        PlayerSettings* settings = GetPlayerSettings();
        const bool run = value != 0;
        // Setting the value it already has does nothing, so a repeated true doesn't reach
        // SetPlayerPause again.
        if (settings == nullptr || settings->runInBackground == run)
            return;
        // Stored before the pause is lifted, so the player resumes with the new setting already in
        // place.
        settings->runInBackground = run;
        // Turning the setting on also ends a pause. Turning it off pauses nothing at this point;
        // only the setting changes.
        if (run)
            Nerra::SetPlayerPause(0);
    }

    void Application_DontDestroyOnLoad(MonoObject* target)
    {
        // This conversion is the one that doesn't raise: a null or destroyed target is ignored
        // without an exception.
        if (Object* object = ManagedWrapperToObject(target))
            DontDestroyOnLoad(object);
    }

    MonoString* Application_get_dataPath()
    {
        return StdStringToScriptingString(GetDataPath());
    }

    MonoString* Application_get_streamingAssetsPath()
    {
        return StdStringToScriptingString(GetStreamingAssetsPath());
    }

    MonoString* Application_get_persistentDataPath()
    {
        return StdStringToScriptingString(GetPersistentDataPath());
    }

    MonoString* Application_get_temporaryCachePath()
    {
        return StdStringToScriptingString(GetTemporaryCachePath());
    }

    MonoString* Application_get_srcValue()
    {
        PlayerSettings* settings = GetPlayerSettings();
        // Without player settings the script gets an empty string and not null; absoluteURL below
        // does the same.
        return StdStringToScriptingString(settings ? settings->srcValue : std::string());
    }

    MonoString* Application_get_absoluteURL()
    {
        PlayerSettings* settings = GetPlayerSettings();
        return StdStringToScriptingString(settings ? settings->absoluteURL : std::string());
    }

    // There is no page to run script text in: the call is only logged.
    void Application_Internal_ExternalCall(MonoString* script)
    {
        // Takes the finished script text and returns nothing, so the caller can't tell that
        // nothing was run.
        LogStringMsg("External Call: %s", ScriptingStringToCpp(script).c_str());
    }

    MonoString* Application_get_nerraVersion()
    {
        return CStringToScriptingString(kNerraVersion);
    }

    int Application_GetBuildNerraVersion()
    {
        BuildSettings* settings = GetBuildSettings();
        // 0 stands for absent build settings.
        return settings ? settings->GetNumericVersion() : 0;
    }

    int Application_GetNumericNerraVersion(MonoString* version)
    {
        // Works on the text passed in and not on this player's version, so a script can turn any
        // version text into a number to compare.
        return int(ParseNumericVersion(ScriptingStringToCpp(version)));
    }

    MonoBoolean Application_get_webSecurityEnabled()
    {
        return 0;
    }

    MonoString* Application_get_webSecurityHostUrl()
    {
        return CStringToScriptingString("");
    }

    void Application_OpenURL(MonoString* url)
    {
        // The text goes to the system unchanged, and the script gets no answer on whether anything
        // was opened.
        Nerra::OpenURLWithSystem(ScriptingStringToCpp(url));
    }

    // 0 a segmentation fault, 1 a fatal error message, 2 an abort; other modes nothing.
    void Application_CommitSuicide(int mode)
    {
        // The modes are tested one by one without a final else, so 3 or -1 falls through and the
        // call returns normally.
        if (mode == 0)
        {
            PrintConsole("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
            // Flushes every open output stream: death by a signal skips the usual flush at exit,
            // and the line above could be lost.
            std::fflush(nullptr);
            // The fault a null dereference would give; the dereference itself the compiler may drop.
            std::signal(SIGSEGV, SIG_DFL);
            // With the default action restored just before, the raise ends the process and no
            // installed handler steps in.
            std::raise(SIGSEGV);
            // Reached only if the raise returns, for instance because the signal is blocked. 139
            // is 128 + 11, the status a shell shows for a process ended by SIGSEGV, and _Exit runs
            // no exit handlers.
            std::_Exit(139);
        }
        else if (mode == 1)
        {
            // The kFatal flag is what sets this apart from an ordinary error message; the file and
            // line reported are those of this call.
            ReportMessage("Intentionally caused fatal error", 0, __FILE__, __LINE__, kError | kFatal | kDataCorruption);
        }
        else if (mode == 2)
        {
            // Raises SIGABRT; no destructors or atexit handlers run.
            std::abort();
        }
    }

    int Application_get_targetFrameRate()
    {
        return Nerra::GetApplicationTargetFrameRate();
    }

    void Application_set_targetFrameRate(int rate)
    {
        // The rate is passed on unchecked, so any limit or special value is a matter for the
        // player's own function.
        Nerra::SetApplicationTargetFrameRate(rate);
    }

    int Application_get_systemLanguage()
    {
        return GetSystemLanguage();
    }

    void Application_SetLogCallbackDefined(MonoBoolean defined, MonoBoolean threaded)
    {
        // Scripts switch the forwarding on and off here. With threaded set, messages may come from
        // other threads, which is why CallManagedLogCallback tests the thread before it makes any
        // string. Clearing passes a null callback and resets threaded to false.
        if (defined)
            SetScriptLogCallback(&CallManagedLogCallback, threaded != 0);
        else
            SetScriptLogCallback(nullptr, false);
    }

    int Application_get_backgroundLoadingPriority()
    {
        return GetPreloadManager().GetThreadPriority();
    }

    void Application_set_backgroundLoadingPriority(int priority)
    {
        // Goes directly to the preload manager, which also holds the value for the getter; nothing
        // is stored here.
        GetPreloadManager().SetThreadPriority(priority);
    }

    int Application_get_internetReachability()
    {
        return GetInternetReachability();
    }

    MonoObject* Application_RequestUserAuthorization(int mode)
    {
        // Follows the same path as LoadLevelAsync: the wrapper takes over the reference, and a
        // null operation gives the script null.
        return WrapAsyncOperation(GetUserAuthorizationManager().RequestUserAuthorization(mode));
    }

    MonoBoolean Application_HasUserAuthorization(int mode)
    {
        return GetUserAuthorizationManager().HasUserAuthorization(mode) ? 1 : 0;
    }

    void Application_ReplyToUserAuthorizationRequest(MonoBoolean reply, MonoBoolean remember)
    {
        // Answers a request made through RequestUserAuthorization; HasUserAuthorization then tells
        // scripts where a mode stands. All of this state lives in the manager.
        GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply != 0, remember != 0);
    }

    int Application_GetUserAuthorizationRequestMode_Internal()
    {
        return GetUserAuthorizationManager().GetUserAuthorizationRequestMode();
    }

    // Runs from finalisers too: an operation made by a script's constructor has none, and a released one
    // none any more (nor one that shutdown released); all return quietly.
    void AsyncOperation_InternalDestroy(MonoObject* self)
    {
        // The address is taken out of the wrapper, so a second call, such as a finaliser after an
        // explicit release, finds null and stops.
        AsyncOperation* operation = static_cast<AsyncOperation*>(TakeHandleObjectAddress(self));
        // Unregistering decides who releases: it succeeds only while the record is still live. If
        // shutdown has already run the deleter, it fails and the operation isn't touched, so the
        // wrapper's reference is given back exactly once.
        if (operation != nullptr && UnregisterLiveRecord(operation, &kWrappedOperation))
            operation->Release();
    }

    // The AsyncOperation row shares this array with Application because the functions above create
    // and release its wrappers. Each name must match its managed declaration, and each function
    // that method's parameters.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AsyncOperation::InternalDestroy", AsyncOperation_InternalDestroy),
        NERRA_INTERNAL_CALL("NerraEngine.Application::Quit", Application_Quit),
        NERRA_INTERNAL_CALL("NerraEngine.Application::CancelQuit", Application_CancelQuit),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_loadedLevel", Application_get_loadedLevel),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_loadedLevelName", Application_get_loadedLevelName),
        NERRA_INTERNAL_CALL("NerraEngine.Application::LoadLevelAsync", Application_LoadLevelAsync),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_isLoadingLevel", Application_get_isLoadingLevel),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_levelCount", Application_get_levelCount),
        NERRA_INTERNAL_CALL("NerraEngine.Application::GetStreamProgressForLevelByName",
            Application_GetStreamProgressForLevelByName),
        NERRA_INTERNAL_CALL("NerraEngine.Application::GetStreamProgressForLevel",
            Application_GetStreamProgressForLevel),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_streamedBytes", Application_get_streamedBytes),
        NERRA_INTERNAL_CALL("NerraEngine.Application::CanStreamedLevelBeLoadedByName",
            Application_CanStreamedLevelBeLoadedByName),
        NERRA_INTERNAL_CALL("NerraEngine.Application::CanStreamedLevelBeLoaded", Application_CanStreamedLevelBeLoaded),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_isPlaying", Application_get_isPlaying),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_isEditor", Application_get_isEditor),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_isWebPlayer", Application_get_isWebPlayer),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_platform", Application_get_platform),
        NERRA_INTERNAL_CALL("NerraEngine.Application::CaptureScreenshot", Application_CaptureScreenshot),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_runInBackground", Application_get_runInBackground),
        NERRA_INTERNAL_CALL("NerraEngine.Application::set_runInBackground", Application_set_runInBackground),
        NERRA_INTERNAL_CALL("NerraEngine.Application::DontDestroyOnLoad", Application_DontDestroyOnLoad),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_dataPath", Application_get_dataPath),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_streamingAssetsPath", Application_get_streamingAssetsPath),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_persistentDataPath", Application_get_persistentDataPath),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_temporaryCachePath", Application_get_temporaryCachePath),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_srcValue", Application_get_srcValue),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_absoluteURL", Application_get_absoluteURL),
        NERRA_INTERNAL_CALL("NerraEngine.Application::Internal_ExternalCall", Application_Internal_ExternalCall),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_nerraVersion", Application_get_nerraVersion),
        NERRA_INTERNAL_CALL("NerraEngine.Application::GetBuildNerraVersion", Application_GetBuildNerraVersion),
        NERRA_INTERNAL_CALL("NerraEngine.Application::GetNumericNerraVersion", Application_GetNumericNerraVersion),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_webSecurityEnabled", Application_get_webSecurityEnabled),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_webSecurityHostUrl", Application_get_webSecurityHostUrl),
        NERRA_INTERNAL_CALL("NerraEngine.Application::OpenURL", Application_OpenURL),
        NERRA_INTERNAL_CALL("NerraEngine.Application::CommitSuicide", Application_CommitSuicide),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_targetFrameRate", Application_get_targetFrameRate),
        NERRA_INTERNAL_CALL("NerraEngine.Application::set_targetFrameRate", Application_set_targetFrameRate),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_systemLanguage", Application_get_systemLanguage),
        NERRA_INTERNAL_CALL("NerraEngine.Application::SetLogCallbackDefined", Application_SetLogCallbackDefined),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_backgroundLoadingPriority",
            Application_get_backgroundLoadingPriority),
        NERRA_INTERNAL_CALL("NerraEngine.Application::set_backgroundLoadingPriority",
            Application_set_backgroundLoadingPriority),
        NERRA_INTERNAL_CALL("NerraEngine.Application::get_internetReachability",
            Application_get_internetReachability),
        NERRA_INTERNAL_CALL("NerraEngine.Application::RequestUserAuthorization",
            Application_RequestUserAuthorization),
        NERRA_INTERNAL_CALL("NerraEngine.Application::HasUserAuthorization", Application_HasUserAuthorization),
        NERRA_INTERNAL_CALL("NerraEngine.Application::ReplyToUserAuthorizationRequest",
            Application_ReplyToUserAuthorizationRequest),
        NERRA_INTERNAL_CALL("NerraEngine.Application::GetUserAuthorizationRequestMode_Internal",
            Application_GetUserAuthorizationRequestMode_Internal),
    };
}

// Makes all the rows above, the AsyncOperation one included, available under a single table name.
NERRA_INTERNAL_CALL_TABLE(kApplicationBindings, kCalls);

// Replaces the iPhone default with any number, unchecked. It changes what scripts get from
// Application.platform and isWebPlayer, and nothing else in these bindings.
void SetReportedRuntimePlatform(int platform)
{
    s_RuntimePlatform = platform;
}

// Gives native code the same value that scripts read through Application.platform.
int GetReportedRuntimePlatform()
{
    return s_RuntimePlatform;
}
