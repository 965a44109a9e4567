#pragma once
// The first code of the process: exception handler, OS version flags, console routing, environment,
// engine statics, command line and the registration of script modules and native entry points.

#include <cstddef>
#include <string>

namespace Bridges
{
    struct NativeEntryPointTable;
}

namespace Nerra
{
    struct OSVersionFlags
    {
        bool osAtLeast4_2 = false;
        bool osAtLeast4_3 = false;
        bool osAtLeast5_0 = false;
        bool osAtLeast6_0 = false;
        bool osAtLeast7_0 = false;
        bool osAtLeast8_0 = false;
    };
    const OSVersionFlags& GetOSVersionFlags();
    // The six flags for a system version ("7.1": 4.2 up to 7.0).
    OSVersionFlags ComputeOSVersionFlags(const char* systemVersion);

    void InitShellProcess();
    void InstallUncaughtExceptionHandler();
    // Logs an exception that nothing caught, then passes it to the handler installed before ours.
    void UncaughtExceptionHandler(const char* name, const char* reason, const char* callStack);
    typedef void (*UncaughtHandler)(const char* name, const char* reason, const char* callStack);
    // The handler installed before ours (null when none); tests set one.
    void SetPreviousUncaughtExceptionHandler(UncaughtHandler handler);

    // Engine statics and the command line; answers 1.
    int ShellInitEngineStatics(int argc, const char* const* argv);
    // Before the script runtime starts: the flags, and the check that the executable exports every bridge's
    // native entry points under its name. False, with the missing name on standard error, when one is not.
    bool RegisterMonoModulesAndPlugins();
    // The check of the tables: false with the first name the executable does not export as that function.
    bool RegisterNativeEntryPoints(const Bridges::NativeEntryPointTable* const* tables, size_t count, std::string& error);
    bool IsGyroscopeEnabled();
    int GetScriptingFastCallFlag();

    // The console hook: the message to the system log; answers 1 so that it also goes to standard output.
    int ConsolePrintToSystemLog(int channel, const char* format, __builtin_va_list args);
    // Logs to the system log (syslog).
    void ShellSystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
