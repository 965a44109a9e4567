#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/Liveness/Liveness.h"
#include "Runtime/Mono/ScriptLivenessHooks.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/threads.h>

#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"

// Exported by the runtime without an installed header.
extern "C" void mono_set_defaults(int verboseLevel, uint32_t optimizations);
extern "C" uint32_t mono_parse_default_optimizations(const char* text);

namespace
{
    std::vector<std::string> s_PlatformAssemblyFolders;
    std::atomic<bool> s_RuntimeRunning{ false };
    std::atomic<bool> s_EndsWithProcess{ false };

    struct AttachedThread
    {
        ThreadID thread;
        MonoThread* runtimeThread;
        int count;
    };
    constexpr int kAttachTableSize = 4;
    AttachedThread s_AttachTable[kAttachTableSize];
    Mutex s_AttachMutex;
    // The most entries in use at once since the last TakeAttachedThreadPeak.
    size_t s_AttachPeak = 0;

    size_t EntriesInUse()
    {
        size_t used = 0;
        for (const AttachedThread& entry : s_AttachTable)
            used += entry.count != 0 ? 1 : 0;
        return used;
    }

    mono_bool PlatformAssemblyCallback(const char* path)
    {
        const bool platform = IsPlatformAssemblyPath(path);
        PrintConsole(platform ? "Platform assembly: %s (this message is harmless)\n"
                              : "Non platform assembly: %s (this message is harmless)\n",
            path);
        return platform;
    }

    bool IsRegularFile(const std::string& path)
    {
        struct stat status;
        return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    }

    // The installed runtime's machine configuration, empty when none of its profiles has one.
    std::string MachineConfigurationFile()
    {
        const char* root = mono_get_config_dir();
        if (root == nullptr)
            return std::string();
        for (const char* profile : { "4.5", "4.0" })
        {
            const std::string path = std::string(root) + "/mono/" + profile + "/machine.config";
            if (IsRegularFile(path))
                return path;
        }
        return std::string();
    }
}

std::string DomainConfigurationFile(const std::string& configFolder)
{
    const std::string own = configFolder + "/" + kDomainConfigFileName;
    if (IsRegularFile(own))
        return own;
    const std::string machine = MachineConfigurationFile();
    WarningStringMsg("The data folder has no runtime configuration file %s; the scripts run with %s", own.c_str(),
        machine.empty() ? "an empty configuration" : machine.c_str());
    // A configuration file that does not exist reads as an empty one; only a domain without any name fails.
    return machine.empty() ? own : machine;
}

bool IsPlatformAssemblyPath(const char* path)
{
    std::string folder(path ? path : "");
    for (char& c : folder)
    {
        if (c == '\\')
            c = '/';
    }
    const size_t slash = folder.rfind('/');
    folder.resize(slash == std::string::npos ? 0 : slash);
    for (const std::string& platform : s_PlatformAssemblyFolders)
    {
        if (platform == folder)
            return true;
    }
    return false;
}

const std::vector<std::string>& GetPlatformAssemblyFolders()
{
    return s_PlatformAssemblyFolders;
}

namespace
{
    ScriptBindingCalls s_BindingCalls;
}

void SetScriptBindingCalls(const ScriptBindingCalls& calls)
{
    s_BindingCalls = calls;
}

bool InitializeMonoRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder)
{
    if (s_BindingCalls.registerInternalCalls == nullptr)
    {
        ErrorString("The script runtime cannot start: no script bindings are installed (InitializeScriptRuntime "
                    "installs them)");
        return false;
    }
    // The runtime aborts when asked to start a second time.
    static bool s_StartAttempted = false;
    if (s_StartAttempted)
    {
        ErrorString("The script runtime can be started only once per process");
        return false;
    }
    s_StartAttempted = true;
    std::string joined;
    for (size_t i = 0; i < assemblyFolders.size(); ++i)
    {
        PrintConsole("Mono path[%d] = '%s'\n", int(i), assemblyFolders[i].c_str());
        if (i != 0)
            joined += ':';
        joined += assemblyFolders[i];
    }
    PrintConsole("Mono config path = '%s'\n", configFolder.c_str());

    // The collector we link stops the world with signals only. Under the runtime's default hybrid
    // suspension the main thread sits in a blocking state while native code runs, and the first
    // collection an unwrapped runtime call starts from there (a string made from native code) aborts.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
    // The collector starts from a 64 KB heap and collects a dozen times while the first level's scripts
    // start (some 60 ms); 16 MB from the start spares those. One given in the environment stays.
    setenv("GC_INITIAL_HEAP_SIZE", "16777216", 0);

    // The core library and the runtime configuration stay those of the installed runtime: the
    // player's folders hold only the engine and game assemblies, searched through the path list.
    mono_set_assemblies_path(joined.c_str());
    s_PlatformAssemblyFolders = assemblyFolders;

    // File names and lines in managed stack traces.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    mono_config_parse(nullptr);
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));

    // Asking for the 2.0 runtime is answered with the nearest installed profile.
    MonoDomain* domain = mono_jit_init_version(kRootDomainName, kScriptingRuntimeVersion);
    if (domain == nullptr)
        return false;
    // The class library's configuration system (behind its web and TLS classes) needs the domain to name a file.
    // The folder stays the domain's base, whichever file stands in.
    mono_domain_set_config(domain, configFolder.c_str(), DomainConfigurationFile(configFolder).c_str());
    s_RuntimeRunning.store(true);
    StartGenericInstanceTracking();

    mono_thread_set_main(mono_thread_current());
    mono_security_set_core_clr_platform_callback(&PlatformAssemblyCallback);

    SetRuntimeSecurityLevel(0);
    RegisterRuntimeInternalCalls();
    RegisterScriptBindings();
    InstallScriptLivenessHooks();
    return true;
}

void RegisterScriptBindings()
{
    s_BindingCalls.registerInternalCalls();
    RunModuleInitCallbacks();
}

void CleanupMonoRuntime()
{
    if (!s_RuntimeRunning.exchange(false))
        return;
    RemoveScriptLivenessHooks();
    mono_runtime_set_shutting_down();
    // The runtime's own clean-up waits for its threads to park; in Debian's Boehm build they never
    // do, and it gives up after 2 s. A process about to end does not need it.
    if (!s_EndsWithProcess.load())
        mono_jit_cleanup(mono_get_root_domain());
    // No finaliser runs from here on: records the scripts' wrappers owned are freed now.
    if (s_BindingCalls.releaseLiveRecords != nullptr)
        s_BindingCalls.releaseLiveRecords();
    s_PlatformAssemblyFolders.clear();
    s_PlatformAssemblyFolders.shrink_to_fit();
}

void SetMonoRuntimeEndsWithProcess(bool endsWithProcess)
{
    s_EndsWithProcess.store(endsWithProcess);
}

ScopedManagedCodeOffMainThread::ScopedManagedCodeOffMainThread(bool active)
    : m_Entered(active && !Thread::CurrentThreadIsMainThread())
{
    if (m_Entered)
        EnterManagedCodeOffMainThread();
}

ScopedManagedCodeOffMainThread::~ScopedManagedCodeOffMainThread()
{
    if (m_Entered)
        LeaveManagedCodeOffMainThread();
}

std::string GetMonoRuntimeVersion()
{
    if (!s_RuntimeRunning.load())
        return std::string();
    MonoImage* corlib = mono_get_corlib();
    MonoAssembly* assembly = corlib ? mono_image_get_assembly(corlib) : nullptr;
    MonoAssemblyName* name = assembly ? mono_assembly_get_name(assembly) : nullptr;
    if (name == nullptr)
        return std::string();
    uint16_t minor = 0, build = 0, revision = 0;
    const uint16_t major = mono_assembly_name_get_version(name, &minor, &build, &revision);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
           std::to_string(revision);
}

bool IsCurrentThreadAttachedToScripting()
{
    // The runtime keeps the current domain per thread; a thread it does not know has none.
    return s_RuntimeRunning.load(std::memory_order_relaxed) && mono_domain_get() != nullptr;
}

MonoThread* AttachCurrentThreadToScripting(MonoDomain* domain)
{
    const ThreadID self = Thread::GetCurrentThreadID();
    s_AttachMutex.Lock();
    AttachedThread* freeEntry = nullptr;
    for (AttachedThread& entry : s_AttachTable)
    {
        if (entry.count != 0 && pthread_equal(entry.thread, self))
        {
            ++entry.count;
            MonoThread* thread = entry.runtimeThread;
            s_AttachMutex.Unlock();
            return thread;
        }
        if (entry.count == 0 && freeEntry == nullptr)
            freeEntry = &entry;
    }
    MonoThread* thread = nullptr;
    if (freeEntry != nullptr)
    {
        thread = mono_thread_attach(domain);
        *freeEntry = AttachedThread{ self, thread, 1 };
        s_AttachPeak = std::max(s_AttachPeak, EntriesInUse());
    }
    s_AttachMutex.Unlock();
    return thread;
}

size_t TakeAttachedThreadPeak()
{
    s_AttachMutex.Lock();
    const size_t peak = s_AttachPeak;
    s_AttachPeak = EntriesInUse();
    s_AttachMutex.Unlock();
    return peak;
}

bool DetachCurrentThreadFromScripting()
{
    const ThreadID self = Thread::GetCurrentThreadID();
    s_AttachMutex.Lock();
    for (AttachedThread& entry : s_AttachTable)
    {
        if (entry.count == 0 || !pthread_equal(entry.thread, self))
            continue;
        if (--entry.count == 0)
        {
            mono_thread_detach(entry.runtimeThread);
            entry = AttachedThread{};
        }
        s_AttachMutex.Unlock();
        return true;
    }
    s_AttachMutex.Unlock();
    return false;
}

ScopedThreadAttach::ScopedThreadAttach() : m_Attached(false)
{
    if (!Thread::CurrentThreadIsMainThread())
        m_Attached = AttachCurrentThreadToScripting(mono_get_root_domain()) != nullptr;
    // A liveness walk waits until the managed code of the scope is done, and the scope for the walk.
    if (m_Attached)
        EnterManagedCodeOffMainThread();
}

ScopedThreadAttach::~ScopedThreadAttach()
{
    if (m_Attached)
    {
        LeaveManagedCodeOffMainThread();
        DetachCurrentThreadFromScripting();
    }
}
