#pragma once
// Starting and stopping the embedded Mono runtime, and the table of threads attached to it.

#include <cstddef>
#include <string>
#include <vector>

typedef struct _MonoDomain MonoDomain;
typedef struct _MonoThread MonoThread;

inline constexpr const char* kScriptingRuntimeVersion = "v2.0.50727";
inline constexpr const char* kRootDomainName = "Nerra Root Domain";
// The root domain's configuration file in the config folder; without it the installed runtime's machine
// configuration stands in, and the start says so once.
inline constexpr const char* kDomainConfigFileName = "NerraDomain.config";

// Starts the runtime once per process: the root domain, the internal calls and the module
// initialisation callbacks. The first folder is the one the player's assemblies are loaded from.
// False when no root domain could be made.
bool InitializeMonoRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder);
// The file InitializeMonoRuntime names as the root domain's configuration: the folder's own, else the
// machine configuration (logged as a warning), else the folder's own path, which reads as empty.
std::string DomainConfigurationFile(const std::string& configFolder);
// Stops the runtime; it cannot be started again in this process.
void CleanupMonoRuntime();
// For a process that ends right after its clean-up (the player): the clean-up then stops script
// calls but leaves the runtime's own final clean-up, which the process end makes moot, undone.
// Off by default, so that tests clean the runtime up in full.
void SetMonoRuntimeEndsWithProcess(bool endsWithProcess);

// The folders given to InitializeMonoRuntime (empty after clean-up).
const std::vector<std::string>& GetPlatformAssemblyFolders();
// Whether an assembly at this path belongs to the platform: the folder of the path (with '/'
// separators, the part before the last '/') equals one of the platform assembly folders.
bool IsPlatformAssemblyPath(const char* path);

// The version string of the core library the root domain runs.
std::string GetMonoRuntimeVersion();

// True when the calling thread may run managed code.
bool IsCurrentThreadAttachedToScripting();

// The attach table holds four threads. A thread already in it counts one more attach; null when
// the table is full.
MonoThread* AttachCurrentThreadToScripting(MonoDomain* domain);
// The most threads the table held at once since the last call; the count starts again from those in it now.
size_t TakeAttachedThreadPeak();
// Undoes one attach; the thread leaves the runtime with its last. False when the thread is not in the table.
bool DetachCurrentThreadFromScripting();

// Attaches a thread other than the main thread for the scope, through the attach table.
class ScopedThreadAttach
{
public:
    ScopedThreadAttach();
    ~ScopedThreadAttach();
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

private:
    bool m_Attached;
};

// Marks managed code that a thread other than the main thread runs while already attached (the
// loading thread reading script behaviours): an unused-asset walk waits for the scope to end, and
// the scope waits for an open walk. Nothing on the main thread, or when not active.
class ScopedManagedCodeOffMainThread
{
public:
    explicit ScopedManagedCodeOffMainThread(bool active = true);
    ~ScopedManagedCodeOffMainThread();
    ScopedManagedCodeOffMainThread(const ScopedManagedCodeOffMainThread&) = delete;
    ScopedManagedCodeOffMainThread& operator=(const ScopedManagedCodeOffMainThread&) = delete;

private:
    bool m_Entered;
};

// What the script bindings (Runtime/ScriptBindings) give the runtime; they install it before the runtime
// starts (InitializeScriptRuntime), and InitializeMonoRuntime refuses to start without it.
struct ScriptBindingCalls
{
    // The internal calls of the managed engine API, registered before any managed code runs.
    void (*registerInternalCalls)() = nullptr;
    // Once the runtime has stopped: the release of every live record of a kind with a deleter (the records
    // whose wrappers were never finalised).
    void (*releaseLiveRecords)() = nullptr;
};

// The table is copied.
void SetScriptBindingCalls(const ScriptBindingCalls& calls);
// Registers every internal call, then runs the module initialisation callbacks in registration order.
void RegisterScriptBindings();
