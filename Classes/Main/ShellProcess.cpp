/*
 * Sets up the process around the player: crash reporting, system version flags, console output,
 * the engine's static state and the check of the native functions that scripts import.
 * InitShellProcess installs the terminate handler before its other steps, so an exception escaping
 * from those is already logged. Results are kept in file-level variables that the small getters
 * read, so a getter called before its setup step returns the initial value.
 */
#include "Classes/Main/ShellProcess.h"

#include <csignal>
#include <dlfcn.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

#include "Classes/Main/ShellServices.h"
#include "Classes/Services/GameCenterBindings.h"
#include "Kits/Foundation/Foundation.h"
#include "Libraries/Bridges/NativeEntryPoints.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/Log.h"

namespace Nerra
{
    namespace
    {
        // Holds its defaults until InitShellProcess fills it in.
        OSVersionFlags s_OSVersionFlags;
        UncaughtHandler s_PreviousHandler = nullptr;
        std::terminate_handler s_PreviousTerminate = nullptr;
        // Stays true until RegisterMonoModulesAndPlugins turns it off.
        bool s_GyroscopeEnabled = true;
        int s_AotOnly = 0;
        int s_FastCall = 0;

        // Platform exceptions are C++ exceptions here: terminate names the one that escaped.
        [[noreturn]] void OnTerminate()
        {
            // These texts are kept when terminate was called with no exception in flight, as by a
            // direct call.
            std::string name = "std::terminate", reason = "no active exception";
            if (std::exception_ptr current = std::current_exception())
            {
                try
                {
                    // An exception_ptr cannot be inspected directly; throwing it again lets the
                    // catch clauses sort it by type.
                    std::rethrow_exception(current);
                }
                catch (const std::exception& e)
                {
                    name = "std::exception";
                    reason = e.what();
                }
                catch (...)
                {
                    name = "unknown exception";
                    reason = "";
                }
            }
            // Logs first, since the handler called next normally ends the process. No call stack
            // is available here, so an empty one is passed.
            UncaughtExceptionHandler(name.c_str(), reason.c_str(), "");
            if (s_PreviousTerminate)
                s_PreviousTerminate();
            // A terminate handler must not return; this ends the process when there is no earlier
            // handler or it comes back.
            std::abort();
        }

    }

    const OSVersionFlags& GetOSVersionFlags() { return s_OSVersionFlags; }

    OSVersionFlags ComputeOSVersionFlags(const char* systemVersion)
    {
        // A null version becomes an empty string, so the comparisons get a valid pointer.
        const char* version = systemVersion ? systemVersion : "";
        OSVersionFlags flags;
        flags.osAtLeast4_2 = CompareVersionNumeric(version, "4.2") >= 0;
        flags.osAtLeast4_3 = CompareVersionNumeric(version, "4.3") >= 0;
        flags.osAtLeast5_0 = CompareVersionNumeric(version, "5.0") >= 0;
        flags.osAtLeast6_0 = CompareVersionNumeric(version, "6.0") >= 0;
        flags.osAtLeast7_0 = CompareVersionNumeric(version, "7.0") >= 0;
        flags.osAtLeast8_0 = CompareVersionNumeric(version, "8.0") >= 0;
        return flags;
    }

    void ShellSystemLog(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        Kit::NSLogv(format, args);
        va_end(args);
    }

    // Passing args on uses them up: the caller may only va_end its list afterwards, or must have
    // made a copy for further use.
    int ConsolePrintToSystemLog(int, const char* format, va_list args)
    {
        Kit::NSLogv(format, args);
        return 1;
    }

    void SetPreviousUncaughtExceptionHandler(UncaughtHandler handler) { s_PreviousHandler = handler; }

    void UncaughtExceptionHandler(const char* name, const char* reason, const char* callStack)
    {
        ShellSystemLog("Uncaught exception: %s: %s\n%s", name, reason, callStack);
        if (s_PreviousHandler)
            s_PreviousHandler(name, reason, callStack);
    }

    // Call it once: a second call would save OnTerminate as its own predecessor, and terminating
    // would then call itself without end.
    void InstallUncaughtExceptionHandler()
    {
        s_PreviousTerminate = std::set_terminate(&OnTerminate);
    }

    void InitShellProcess()
    {
        InstallUncaughtExceptionHandler();
        s_OSVersionFlags = ComputeOSVersionFlags(GetDeviceSystemVersion());
        std::fputc('\n', stdout);
        // ftell fails when stdout has no file position, as with a pipe, and console prints then go
        // to the system log. With stdout sent to a regular file the hook is not set.
        if (std::ftell(stdout) < 0)
            SetConsolePrintHook(&ConsolePrintToSystemLog);
        // The final 1 replaces a value inherited from the environment. Code that reads the
        // variable before this point still sees the old one.
        setenv("XDG_CONFIG_HOME", GetDocumentsPath().c_str(), 1);
    }

    // The bindings are installed through a static local, so a repeated call does not install them
    // again; the other steps run on every call.
    int ShellInitEngineStatics(int argc, const char* const* argv)
    {
        PlayerStaticInitialize();
        // The shell's script calls, which the engine's bindings cannot name, and its services.
        static const bool installed = (InstallGameCenterBindings(), true);
        (void)installed;
        InstallShellServices();
        SetupArgv(argc, argv);
        return 1;
    }

    // Compares each table entry with what a lookup by name yields, and stops at the first mismatch
    // with its name and bridge in error. On success error is left untouched.
    bool RegisterNativeEntryPoints(const Bridges::NativeEntryPointTable* const* tables, size_t count, std::string& error)
    {
        // The runtime finds an imported "__Internal" function by name in the executable's own symbols.
        void* executable = dlopen(nullptr, RTLD_LAZY);
        if (executable == nullptr)
        {
            error = std::string("cannot look up the executable's symbols: ") + dlerror();
            return false;
        }
        for (size_t t = 0; t < count; ++t)
            for (size_t i = 0; i < tables[t]->count; ++i)
            {
                const Bridges::NativeEntryPoint& entry = tables[t]->entries[i];
                // The address is compared too, because another definition of the same name could
                // be found first and scripts would then call that one.
                const void* found = dlsym(executable, entry.name);
                if (found == nullptr || found != entry.function)
                {
                    error = std::string("native entry point ") + entry.name + " of " + tables[t]->bridge +
                            (found == nullptr ? " is not exported by the executable" : " resolves to another function");
                    dlclose(executable);
                    return false;
                }
            }
        dlclose(executable);
        return true;
    }

    // The flags are set before the check, so they keep their new values even when it fails and
    // false is returned.
    bool RegisterMonoModulesAndPlugins()
    {
        s_GyroscopeEnabled = false;
        s_AotOnly = 1;
        s_FastCall = 1;
        // Every bridge's table; the references also keep the linker from dropping the functions.
        const Bridges::NativeEntryPointTable* const tables[] = {
            &Bridges::PurchaseBridgeEntryPoints(),
            &Bridges::ChartboostBridgeEntryPoints(),
            &Bridges::FlurryBridgeEntryPoints(),
            &Bridges::InmobiBridgeEntryPoints(),
            &Bridges::DeviceUtilityBridgeEntryPoints(),
            &Bridges::NotificationBridgeEntryPoints(),
            &Bridges::SocialSessionBridgeEntryPoints(),
        };
        std::string error;
        // The count comes from the array itself, so a bridge added to the list is checked without
        // further change.
        if (!RegisterNativeEntryPoints(tables, sizeof(tables) / sizeof(tables[0]), error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        return true;
    }

    bool IsGyroscopeEnabled() { return s_GyroscopeEnabled; }
    int GetScriptingFastCallFlag() { return s_FastCall; }
}
