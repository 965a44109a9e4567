// The managed test host: starts the engine and the script runtime on a generated data folder as the
// player does, registers the host's own internal calls, then runs nunit-console in the root domain on
// the main thread. The exit status is nunit-console's.
//
//   nerra-script-test-host <test assembly> [nunit-console options]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/debug-helpers.h>

#include "Classes/Main/ShellProcess.h"
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Player/Player.h"
#include "Runtime/ScriptBindings/ApplicationBindings.h"
#include "Tests/ScriptHost/HostCalls.h"
#include "Tools/SampleData/SampleDataWriter.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    SampleData::Options DataFolderOptions(const std::string& dataFolder)
    {
        SampleData::Options options;
        options.dataFolder = dataFolder;
        options.managedSource = NerraBuild::Path("managed");
        // The GUI tests run their own behaviours' passes, and the console's tests their own console.
        options.logConsole = false;
        // Levels 1 and 2 for the level-loading calls.
        options.levels = { "Arena", "Bonus" };
        // NERRA_SCRIPT_HOST_GAME_STARTUP=1: level 0 starts the game as the player's data does (its title
        // stage follows a frame later); else the sample start-up leaves level 0 in place.
        const char* game = std::getenv("NERRA_SCRIPT_HOST_GAME_STARTUP");
        options.gameStartup = game != nullptr && std::strcmp(game, "1") == 0;
        // NERRA_SCRIPT_HOST_TRUSTED_ROOTS: a folder of other root certificates for a host a test starts.
        const char* roots = std::getenv("NERRA_SCRIPT_HOST_TRUSTED_ROOTS");
        options.trustedRootFolder = roots != nullptr && *roots != 0 ? roots : NerraBuild::Path("build") + "/Tests/TlsFixtures/roots";
        return options;
    }

    // The data folder is written by a child process, so that this one's object model starts untouched.
    bool WriteDataFolderNow(const SampleData::Options& options)
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0)
            return false;
        if (child == 0)
        {
            std::string error;
            const bool written = SampleData::WriteSampleDataFolder(options, error);
            if (!written)
                std::fprintf(stderr, "%s\n", error.c_str());
            std::fflush(nullptr);
            _exit(written ? 0 : 1);
        }
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Each file below the folders (or the file) as "path size mtime", sorted.
    std::string FileStates(const std::vector<std::string>& roots)
    {
        namespace fs = std::filesystem;
        std::vector<std::string> lines;
        auto add = [&lines](const fs::path& file) {
            std::error_code error;
            const auto size = fs::file_size(file, error);
            const auto time = fs::last_write_time(file, error);
            lines.push_back(file.string() + " " + std::to_string(error ? 0 : size) + " " +
                            std::to_string(error ? 0 : time.time_since_epoch().count()));
        };
        for (const std::string& root : roots)
        {
            std::error_code error;
            if (fs::is_regular_file(root, error))
            {
                add(root);
                continue;
            }
            for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
                 !error && it != end; it.increment(error))
            {
                if (it->is_directory(error) && it->path().filename() == "CMakeFiles")
                    it.disable_recursion_pending();
                else if (it->is_regular_file(error))
                    add(it->path());
            }
        }
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    // The data folder and what the writer puts beside it (the bundle's information file), written once for
    // each state of what the writer reads (this host, the assemblies, the content, the scripts' shaders, the
    // drawn sprites and movie) and each set of options, are kept under NERRA_SCRIPT_HOST_DATA_CACHE (by default
    // the build folder's test caches, which test.sh empties at each start; set empty for none) and copied by
    // the hosts after it.
    bool WriteDataFolder(const std::string& dataFolder)
    {
        namespace fs = std::filesystem;
        const SampleData::Options options = DataFolderOptions(dataFolder);
        const fs::path bundle = fs::path(dataFolder).parent_path();
        const char* cacheVariable = std::getenv("NERRA_SCRIPT_HOST_DATA_CACHE");
        const std::string build = NerraBuild::Path("build");
        const std::string cacheRoot = cacheVariable != nullptr ? cacheVariable : build.empty() ? "" : build + "/Testing/caches/script-host-data";
        if (cacheRoot.empty())
            return WriteDataFolderNow(options);
        std::error_code error;
        const std::string state = FileStates({ fs::read_symlink("/proc/self/exe", error).string(), options.managedSource,
            build + "/Sprites", build + "/Movies", NerraBuild::SourcePath("Content"), NerraBuild::SourcePath("Scripts"),
            NerraBuild::SourcePath("Runtime/Shaders"), NerraBuild::SourcePath("Tools/SampleData"), options.trustedRootFolder });
        SampleData::Options keyed = options;
        keyed.dataFolder.clear();
        const std::string settings = SampleData::FormatOptions(keyed);
        const fs::path stateFolder = fs::path(cacheRoot) / ComputeSHA1Hex(state.data(), state.size()).substr(0, 16);
        const fs::path kept = stateFolder / ComputeSHA1Hex(settings.data(), settings.size()).substr(0, 16);
        if (fs::is_directory(kept, error))
        {
            fs::create_directories(bundle, error);
            fs::copy(kept, bundle, fs::copy_options::recursive, error);
            if (!error)
                return true;
            // Taken away by a host of a newer state: written here instead.
            fs::remove_all(bundle, error);
        }
        if (!WriteDataFolderNow(options))
            return false;
        // What an earlier state kept is stale.
        if (!fs::is_directory(stateFolder, error))
        {
            for (fs::directory_iterator it(cacheRoot, error), end; !error && it != end; it.increment(error))
            {
                std::error_code ignored;
                if (it->path() != stateFolder)
                    fs::remove_all(it->path(), ignored);
            }
        }
        // Copied under a name of its own and then renamed, so that a host beside this one never reads half a
        // folder; of two hosts the first kept stays.
        fs::create_directories(stateFolder, error);
        std::string partial = (stateFolder / ".partial-XXXXXX").string();
        if (!error && mkdtemp(partial.data()) != nullptr)
        {
            std::error_code ignored;
            fs::copy(bundle, partial, fs::copy_options::recursive, ignored);
            if (ignored)
                fs::remove_all(partial, ignored);
            else
            {
                fs::rename(partial, kept, ignored);
                if (ignored)
                    fs::remove_all(partial, ignored);
            }
        }
        return true;
    }

    // The engine made its log writer the console's output; nunit-console's own output (its progress
    // marks come from another thread) goes straight to standard output instead, so that it never
    // shows in the engine console a test reads. Tests of the log writer set it up again themselves.
    bool ConsoleToStandardOutput()
    {
        MonoDomain* domain = mono_get_root_domain();
        MonoImage* corlib = mono_get_corlib();
        MonoClass* console = mono_class_from_name(corlib, "System", "Console");
        MonoClass* writerClass = mono_class_from_name(corlib, "System.IO", "StreamWriter");
        if (console == nullptr || writerClass == nullptr)
            return false;
        MonoMethod* open = mono_class_get_method_from_name(console, "OpenStandardOutput", 0);
        MonoMethod* setOut = mono_class_get_method_from_name(console, "SetOut", 1);
        MonoMethod* autoFlush = mono_class_get_method_from_name(writerClass, "set_AutoFlush", 1);
        MonoMethodDesc* description = mono_method_desc_new(":.ctor(System.IO.Stream)", true);
        MonoMethod* constructor = mono_method_desc_search_in_class(description, writerClass);
        mono_method_desc_free(description);
        if (open == nullptr || setOut == nullptr || autoFlush == nullptr || constructor == nullptr)
            return false;
        MonoObject* exception = nullptr;
        MonoObject* stream = mono_runtime_invoke(open, nullptr, nullptr, &exception);
        if (stream == nullptr || exception != nullptr)
            return false;
        MonoObject* writer = mono_object_new(domain, writerClass);
        void* streamArgument[] = { stream };
        mono_runtime_invoke(constructor, writer, streamArgument, &exception);
        MonoBoolean on = 1;
        void* flushArgument[] = { &on };
        if (exception == nullptr)
            mono_runtime_invoke(autoFlush, writer, flushArgument, &exception);
        void* writerArgument[] = { writer };
        if (exception == nullptr)
            mono_runtime_invoke(setOut, nullptr, writerArgument, &exception);
        return exception == nullptr;
    }

    Nerra::HeadlessGLContext s_Context;

    // The device the player makes between its two start-up stages, of the version the player settings
    // allow, over an off-screen context.
    Nerra::GfxDevice* CreateHostDevice()
    {
        std::string error;
        if (!Nerra::CreateHeadlessGLContext(s_Context, 64, 64, Nerra::ShellIsGLApiAllowed(3), error))
        {
            std::fprintf(stderr, "no graphics context: %s\n", error.c_str());
            return nullptr;
        }
        Nerra::ShellResetGLExtensions();
        return CreateHostGLESDevice(s_Context.majorVersion == 3 ? 3 : 2);
    }

    int RunNUnit(const std::string& testAssembly, int argc, char** argv)
    {
        MonoAssembly* console = mono_domain_assembly_open(mono_get_root_domain(), NERRA_NUNIT_CONSOLE);
        if (console == nullptr)
        {
            std::fprintf(stderr, "cannot open %s\n", NERRA_NUNIT_CONSOLE);
            return 1;
        }
        // The runner's own configuration (its probing path among others), as running it as a program gives it.
        const std::string runner(NERRA_NUNIT_CONSOLE);
        mono_domain_set_config(mono_get_root_domain(), runner.substr(0, runner.rfind('/')).c_str(), (runner + ".config").c_str());
        std::vector<std::string> arguments = { NERRA_NUNIT_CONSOLE, testAssembly, "-domain=None", "-noshadow",
            "-nothread", "-nologo" };
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i]);
        std::vector<char*> pointers;
        for (std::string& argument : arguments)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        return mono_jit_exec(mono_get_root_domain(), console, int(arguments.size()), pointers.data());
    }
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: nerra-script-test-host <test assembly> [nunit-console options]\n");
        return 2;
    }
    const std::string testAssembly = std::filesystem::absolute(argv[1]).string();

    // Everything the engine writes stays in a folder of this run.
    std::string scratch = (std::filesystem::temp_directory_path() / "nerra-script-host-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr)
    {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOME", scratch.c_str(), 1);
    // NERRA_SCRIPT_HOST_DATA_HOME: the persistent data folder of a host that a test starts on a folder of
    // its own (kept after the run).
    const char* dataHome = std::getenv("NERRA_SCRIPT_HOST_DATA_HOME");
    setenv("XDG_DATA_HOME", dataHome != nullptr && *dataHome != 0 ? dataHome : (scratch + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
    const std::string bundle = scratch + "/Bundle";
    const std::string dataFolder = bundle + "/Data";
    if (!WriteDataFolder(dataFolder))
    {
        std::fprintf(stderr, "cannot write the data folder %s\n", dataFolder.c_str());
        return 1;
    }

    // NERRA_SCRIPT_HOST_COUNT_ARRAYS=1: managed arrays made off the main thread are counted for the audio calls.
    const char* countArrays = std::getenv("NERRA_SCRIPT_HOST_COUNT_ARRAYS");
    if (countArrays != nullptr && std::strcmp(countArrays, "1") == 0)
        InstallHostArrayCounter();

    // NERRA_SCRIPT_HOST_CHILD=1: a host that a test starts ends with its process as the player does, without
    // the runtime's final clean-up (it only waits 2 s for threads that never park in this runtime build),
    // however its run ends.
    const char* child = std::getenv("NERRA_SCRIPT_HOST_CHILD");
    if (child != nullptr && std::strcmp(child, "1") == 0)
        SetMonoRuntimeEndsWithProcess(true);

    // The player's start-up, on an off-screen device.
    Nerra::InitShellProcess();
    Nerra::ShellInitEngineStatics(argc, argv);
    if (!Nerra::RegisterMonoModulesAndPlugins())
        return 1;
    InstallPlayerShellCalls();
    SetApplicationBundlePath(bundle);
    InstallHostClock();
    Nerra::ShellInitApplicationNoGraphics(bundle.c_str());
    // NERRA_SCRIPT_HOST_GLES=3: the data's player settings ask for ES 3 (the sample data's allow ES 2 only).
    const char* level = std::getenv("NERRA_SCRIPT_HOST_GLES");
    if (level != nullptr && std::strcmp(level, "3") == 0 && GetPlayerSettings() != nullptr)
        GetPlayerSettings()->targetGlesGraphics = 2;
    Nerra::GfxDeviceShellCalls deviceCalls = Nerra::GetGfxDeviceShellCalls();
    deviceCalls.createDevice = &CreateHostDevice;
    Nerra::SetGfxDeviceShellCalls(deviceCalls);
    if (!Nerra::InitializeGfxDevice())
    {
        std::fprintf(stderr, "graphics device initialisation failed\n");
        return 1;
    }
    if (!Nerra::GetShellEngineCalls().initEngineGraphics())
    {
        std::fprintf(stderr, "engine graphics initialisation failed\n");
        return 1;
    }
    // The touch slots numbered as the shell's start-up numbers them, so that fingers get their own ids.
    ResetTouchSlots();
    // NERRA_SCRIPT_HOST_PLATFORM: the platform code the engine reports from the first level's start-up on.
    const char* platform = std::getenv("NERRA_SCRIPT_HOST_PLATFORM");
    if (platform != nullptr && *platform != 0)
        SetReportedRuntimePlatform(std::atoi(platform));
    Nerra::ShellLoadFirstLevel();
    RegisterHostInternalCalls(scratch);

    if (!ConsoleToStandardOutput())
    {
        std::fprintf(stderr, "cannot point the console at standard output\n");
        return 1;
    }
    const int status = RunNUnit(testAssembly, argc - 2, argv + 2);
    std::fflush(nullptr);
    // Once nunit-console has returned the process ends as well.
    SetMonoRuntimeEndsWithProcess(true);
    StopWebHostServer();
    StopAudioHostMixing();
    // The shell's clean-up, with the host's own shell resources (the device and its context) released
    // where the player releases its own: after the engine, before the static state.
    const Nerra::ShellEngineCalls& engine = Nerra::GetShellEngineCalls();
    if (engine.cleanup)
        engine.cleanup(true, true);
    Nerra::DestroyGfxDevice();
    Nerra::DestroyHeadlessGLContext(s_Context);
    if (engine.staticDestroy)
        engine.staticDestroy();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    std::fflush(nullptr);
    std::exit(status);
}
