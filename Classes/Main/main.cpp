// The player: nerra-player --data <folder> [--frames N] [--screenshot-dir D] [--window]

#include "Classes/Main/ShellProcess.h"
#include "Classes/NerraAppController.h"
#include "Classes/NerraApplication.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/Platform/Platform.h"
#include "Runtime/Input/GameControllers.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
    int Usage()
    {
        std::fprintf(stderr, "usage: nerra-player --data <folder> [--frames N] [--screenshot-dir D] [--window]\n");
        return 2;
    }

    extern "C" const char kReadOnlyDataMarker[] = "nerra";
}

int main(int argc, char** argv)
{
    std::string data, screenshots;
    int frames = 0;
    bool windowed = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            data = argv[++i];
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--screenshot-dir") == 0 && i + 1 < argc)
            screenshots = argv[++i];
        else if (std::strcmp(argv[i], "--window") == 0)
            windowed = true;
    }
    if (data.empty() || frames < 0)
        return Usage();
    // The engine works with absolute paths; a relative folder is taken from the working directory.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(data, error);
    if (!error)
        data = absolute.lexically_normal().string();
    while (data.size() > 1 && data.back() == '/')
        data.pop_back();
    // The data folder is the bundle's "Data".
    const size_t slash = data.rfind('/');
    const std::string name = slash == std::string::npos ? data : data.substr(slash + 1);
    if (name != "Data")
    {
        std::fprintf(stderr, "the data folder must be named Data: %s\n", data.c_str());
        return 2;
    }
    const std::string bundle = slash == std::string::npos ? "." : (slash == 0 ? "/" : data.substr(0, slash));

    Nerra::InitShellProcess();
    LoadGameControllerFramework();
    if (Nerra::ShellInitEngineStatics(argc, argv) != 1)
        return -1;
    Nerra::RegisterMonoModulesAndPlugins();
    Nerra::ShellSystemLog("-> registered mono modules %p\n", static_cast<const void*>(kReadOnlyDataMarker));

    InstallPlayerShellCalls();
    SetApplicationBundlePath(bundle);
    if (!screenshots.empty())
        Nerra::RequestScreenshot(AppendPathName(screenshots, "screenshot.png"));

    Nerra::NerraApplicationOptions options;
    options.windowed = windowed;
    options.bundlePath = bundle;
    SetDeviceScreenScale(options.screenScale);
    Nerra::NerraApplication::InstallSignalHandlers();
    int status = 0;
    {
        Nerra::NerraApplication application(std::make_unique<Nerra::NerraAppController>(), options);
        std::string error;
        if (!application.launch(error))
        {
            std::printf("   %s\n", error.c_str());
            return 1;
        }
        status = application.run(frames);
        // Termination ran the engine's clean-up and static destruction, which shuts the memory manager
        // down: frees from here on are ignored. The process ends here, as the system ends it after
        // applicationWillTerminate, with everything it still holds reachable.
        std::fflush(stdout);
        std::exit(status);
    }
}
