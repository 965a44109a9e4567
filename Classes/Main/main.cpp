// The player: nerra-player --data <folder> [--frames N] [--screenshot-dir D] [--window] [--store-catalogue F]
//                          [--analytics-record R] [--social-account A] [--audio-wav W] [--input-script S]
//                          [--notification-token T] [--notification-refusal M] [--capture-framerate C] [--resolution WxH] [--frame-cpu F] [--timings]
//                          [--clock-file K]
//                          [--draw-replay <shot>]... [-fmoddebuglevel L] [-fmodprofiler]
// The social client stand-in grants log-ins the account of file A ("token=", "expiry=", "permissions=" lines;
// without one every log-in ends cancelled) and sends graph requests to the data folder's service setting
// "SocialGraphAddress" (none: they fail).
// The notification stand-in answers a remote registration with the device token T (hexadecimal digits, two a
// byte) or fails it with the message M (M wins when both are given); without either it never answers.
// The store stand-in sells the products of the catalogue file F (none without one), answering each payment as its
// line says, and, at the end, prints how many products requests it was sent; the analytics stand-in appends what
// it is sent to the file R (nothing is written without one). With W the sound kit's output goes to that WAV
// file instead of the no-sound output of a headless run. The sound system's start-up reads its debug level L
// and the profiler flag from the command line. The input script S (Classes/Main/InputScript.h)
// feeds touches, keys, text and screenshots at the start of its frames; it is checked before start-up. With C
// every frame advances the game by 1 / C seconds, however long it took, so a run plays alike on any machine; a
// headless run then steps the player clock (Runtime/Platform/PlayerClock.h), which every reader of real time in
// the player follows (the real-time clocks, touch times, movies, the sound output), by 1 / C at each frame, and
// starts each frame as soon as the last has ended (a window keeps real time and the screen's refresh pace).
// --clock-file K writes the player clock's seconds to K at the start of each frame (one line, the file replaced
// whole), for the game-server stand-in's delays to follow the same clock.
// The device is a phone of 320 x 568 points at scale 2 (a view of 640 x 1136 pixels, turned to 1136 x 640 by a
// landscape game); --resolution WxH makes its screen W x H pixels, upright (the narrower side across), at the
// same scale. --frame-cpu F writes each frame's process CPU time to F, one "<frame> <microseconds>" line each,
// followed by the name of the input script's shot of that frame, if it took one. Each shot is said in the log:
// "Input script: shot <name> in frame <N>". --timings prints the start-up's phases as they pass ("Timings: <phase>:
// <ms> ms since the process started": the arguments read, the application launched, the first frame ended, the
// title's first frame ended) and at the end each frame's CPU and wall time (Classes/Main/RunTimings.h).
// --draw-replay <shot> draws the frame of the input script's shot of that name again, whole and then without
// each of its draws in turn, and writes beside the shots <shot>.replay.png (the frame drawn again whole) and
// <shot>.draws.txt: a line "whole <digest> <draws>"
// (the SHA-1 of the frame read back), then for each draw "draw <n> <digest of the frame without it> <camera>
// <target> <object> <material> <mesh>", tab-separated; a draw whose frame has the whole frame's digest
// changed nothing.

#include "Classes/Main/InputScript.h"
#include "Classes/Main/RunTimings.h"
#include "Classes/Main/ShellProcess.h"
#include "Classes/MyAppController.h"
#include "Classes/NerraApplication.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Kits/Analytics/Analytics.h"
#include "Kits/SocialNetwork/SocialClient.h"
#include "Kits/SoundKit/SoundKit.h"
#include "Kits/StoreKit/StoreKit.h"
#include "Kits/UIKit/UIKit.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Files/File.h"
#include "Runtime/Input/GameControllers.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Kits/AVFoundation/AVFoundation.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Platform/PlayerClock.h"
#include "Runtime/Player/Player.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
    // The player clock's seconds in the file, replaced whole so that a reader never sees half a line.
    bool WriteClockFile(const std::string& path)
    {
        const std::string part = path + ".part";
        std::FILE* file = std::fopen(part.c_str(), "w");
        if (file == nullptr)
            return false;
        const bool written = std::fprintf(file, "%.6f\n", Nerra::GetPlayerClockSeconds()) > 0;
        return std::fclose(file) == 0 && written && std::rename(part.c_str(), path.c_str()) == 0;
    }

    int Usage()
    {
        std::fprintf(stderr, "usage: nerra-player --data <folder> [--frames N] [--screenshot-dir D] [--window]"
                             " [--store-catalogue F] [--analytics-record R] [--social-account A] [--audio-wav W]"
                             " [--notification-token T] [--notification-refusal M] [--input-script S] [--capture-framerate C] [--resolution WxH] [--frame-cpu F]"
                             " [--timings] [--clock-file K] [--draw-replay <shot>]... [-fmoddebuglevel L] [-fmodprofiler]\n");
        return 2;
    }

    // At least one byte, two hexadecimal digits each.
    bool ParseHexBytes(const char* text, std::vector<uint8_t>& bytes)
    {
        const size_t length = std::strlen(text);
        if (length == 0 || length % 2 != 0 || length > 512)
            return false;
        bytes.clear();
        for (size_t i = 0; i < length; i += 2)
        {
            if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
                return false;
            const char pair[3] = { text[i], text[i + 1], '\0' };
            bytes.push_back(static_cast<uint8_t>(std::strtoul(pair, nullptr, 16)));
        }
        return true;
    }

    // A debug level is a whole number of decimal digits that fits an int.
    bool ParseDebugLevel(const char* text)
    {
        if (text == nullptr || *text < '0' || *text > '9')
            return false;
        errno = 0;
        char* end = nullptr;
        const long long value = std::strtoll(text, &end, 10);
        return errno == 0 && *end == '\0' && value <= INT_MAX;
    }

    // A count is a whole number from 1 to the highest written in decimal digits only.
    bool ParseCount(const char* text, long long highest, int& count)
    {
        if (text == nullptr || *text < '0' || *text > '9')
            return false;
        errno = 0;
        char* end = nullptr;
        const long long value = std::strtoll(text, &end, 10);
        if (errno != 0 || *end != '\0' || value < 1 || value > highest)
            return false;
        count = int(value);
        return true;
    }

    // A screen size "<width>x<height>" in pixels, each side 1 to 8192.
    bool ParseResolution(const char* text, int& width, int& height)
    {
        const char* cross = text != nullptr ? std::strchr(text, 'x') : nullptr;
        if (cross == nullptr)
            return false;
        const std::string first(text, cross);
        return ParseCount(first.c_str(), 8192, width) && ParseCount(cross + 1, 8192, height);
    }

    // A value of the service settings file ("key=value" lines; "#" comments), trimmed; empty when absent.
    std::string ServiceSetting(const std::string& file, const std::string& key)
    {
        std::ifstream in(file, std::ios::binary);
        std::string line, value;
        auto trimmed = [](const std::string& text) {
            const size_t first = text.find_first_not_of(" \t\r\n");
            return first == std::string::npos ? std::string()
                                              : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
        };
        while (std::getline(in, line))
        {
            const std::string text = trimmed(line);
            const size_t separator = text.find('=');
            if (text.empty() || text[0] == '#' || separator == std::string::npos || separator == 0)
                continue;
            if (trimmed(text.substr(0, separator)) == key)
                value = trimmed(text.substr(separator + 1));
        }
        return value;
    }

    // The input script whose "after" lines read the log.
    Nerra::InputScript* s_WatchingScript = nullptr;

    void ShowLogToInputScript(LogType, const char* format, va_list args)
    {
        if (s_WatchingScript != nullptr)
            s_WatchingScript->ObserveLogLine(FormatStringV(format, args));
    }

    // With --timings: set once the flow has logged the title's state, so that the next frame's start says
    // the title's first frame has been shown.
    bool s_TitleStateLogged = false;

    void WatchForTheTitle(LogType, const char* format, va_list args)
    {
        if (!s_TitleStateLogged && FormatStringV(format, args).rfind("GameFlow: state 1", 0) == 0)
            s_TitleStateLogged = true;
    }

    // --draw-replay: the frame just shown drawn again without each of its draws, written to <stem>.draws.txt,
    // and drawn whole, stored as the shots are in <stem>.replay.png.
    bool WriteDrawReplay(const std::string& stem)
    {
        std::vector<Nerra::GfxDrawRecord> draws;
        std::vector<std::string> digests;
        std::string whole;
        bool stored = false;
        const bool replayed = PlayerReplayFrameDraws(draws, [&](int skipped, const uint8_t* rgba, int width, int height) {
            const std::string digest = ComputeSHA1Hex(rgba, size_t(width) * size_t(height) * 4);
            if (skipped >= 0)
            {
                digests.resize(std::max(digests.size(), size_t(skipped) + 1));
                digests[size_t(skipped)] = digest;
                return;
            }
            whole = digest;
            std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
            for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
                std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
            stored = WritePNGFile(ImageReference(width, height, width * 3, kTexFormatRGB24, rgb.data()),
                stem + ".replay.png");
        });
        std::ofstream out(stem + ".draws.txt", std::ios::binary);
        if (!replayed || whole.empty() || !stored || !out)
            return false;
        out << "whole\t" << whole << "\t" << draws.size() << "\n";
        for (const Nerra::GfxDrawRecord& draw : draws)
        {
            const std::string digest = size_t(draw.index) < digests.size() ? digests[size_t(draw.index)] : std::string();
            out << "draw\t" << draw.index << "\t" << digest << "\t" << draw.camera << "\t" << draw.target << "\t"
                << draw.object << "\t" << draw.material << "\t" << draw.mesh << "\n";
        }
        return bool(out);
    }

    extern "C" const char kReadOnlyDataMarker[] = "nerra";
}

int main(int argc, char** argv)
{
    std::string data, screenshots, catalogue, analyticsRecord, audioWav, socialAccount, inputScriptPath, frameCpuPath;
    std::string clockFile;
    std::string notificationRefusal;
    std::vector<uint8_t> notificationToken;
    std::vector<std::string> drawReplays, replayedShots;
    int frames = 0;
    bool timed = false;
    int screenWidth = 0, screenHeight = 0;
    int captureFramerate = 0;
    bool windowed = false;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--data") == 0 && hasValue)
            data = argv[++i];
        else if (std::strcmp(argv[i], "--frames") == 0 && hasValue)
        {
            if (!ParseCount(argv[++i], INT_MAX, frames))
                return Usage();
        }
        else if (std::strcmp(argv[i], "--capture-framerate") == 0 && hasValue)
        {
            if (!ParseCount(argv[++i], INT_MAX, captureFramerate))
                return Usage();
        }
        else if (std::strcmp(argv[i], "--screenshot-dir") == 0 && hasValue && argv[i + 1][0] != '\0')
            screenshots = argv[++i];
        else if (std::strcmp(argv[i], "--store-catalogue") == 0 && hasValue && argv[i + 1][0] != '\0')
            catalogue = argv[++i];
        else if (std::strcmp(argv[i], "--analytics-record") == 0 && hasValue && argv[i + 1][0] != '\0')
            analyticsRecord = argv[++i];
        else if (std::strcmp(argv[i], "--social-account") == 0 && hasValue && argv[i + 1][0] != '\0')
            socialAccount = argv[++i];
        else if (std::strcmp(argv[i], "--notification-token") == 0 && hasValue)
        {
            if (!ParseHexBytes(argv[++i], notificationToken))
                return Usage();
        }
        else if (std::strcmp(argv[i], "--notification-refusal") == 0 && hasValue && argv[i + 1][0] != '\0')
            notificationRefusal = argv[++i];
        else if (std::strcmp(argv[i], "--audio-wav") == 0 && hasValue && argv[i + 1][0] != '\0')
            audioWav = argv[++i];
        else if (std::strcmp(argv[i], "--input-script") == 0 && hasValue && argv[i + 1][0] != '\0')
            inputScriptPath = argv[++i];
        else if (std::strcmp(argv[i], "--resolution") == 0 && hasValue)
        {
            if (!ParseResolution(argv[++i], screenWidth, screenHeight))
                return Usage();
        }
        else if (std::strcmp(argv[i], "--frame-cpu") == 0 && hasValue && argv[i + 1][0] != '\0')
            frameCpuPath = argv[++i];
        else if (std::strcmp(argv[i], "--clock-file") == 0 && hasValue && argv[i + 1][0] != '\0')
            clockFile = argv[++i];
        else if (std::strcmp(argv[i], "--draw-replay") == 0 && hasValue && argv[i + 1][0] != '\0')
            drawReplays.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--window") == 0)
            windowed = true;
        else if (std::strcmp(argv[i], "--timings") == 0)
            timed = true;
        else if (std::strcmp(argv[i], "-fmoddebuglevel") == 0 && hasValue)
        {
            // Kept in the command line, where the audio start-up reads it.
            if (!ParseDebugLevel(argv[++i]))
                return Usage();
        }
        else if (std::strcmp(argv[i], "-fmodprofiler") == 0)
            continue;
        else
            return Usage();
    }
    if (data.empty())
        return Usage();
    // The engine works with absolute paths; a relative folder is taken from the working directory.
    for (std::string* folder : { &data, &screenshots })
    {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(*folder, error);
        if (!folder->empty() && !error)
            *folder = absolute.lexically_normal().string();
        while (folder->size() > 1 && folder->back() == '/')
            folder->pop_back();
    }
    // The data folder is the bundle's "Data".
    const size_t slash = data.rfind('/');
    const std::string name = slash == std::string::npos ? data : data.substr(slash + 1);
    if (name != "Data")
    {
        std::fprintf(stderr, "the data folder must be named Data: %s\n", data.c_str());
        return 2;
    }
    const std::string bundle = slash == std::string::npos ? "." : (slash == 0 ? "/" : data.substr(0, slash));
    if (!screenshots.empty() && !CreateDirectoryRecursive(screenshots))
    {
        std::fprintf(stderr, "cannot create the screenshot folder: %s\n", screenshots.c_str());
        return 2;
    }

    Nerra::InputScript inputScript;
    if (!inputScriptPath.empty())
    {
        std::string error;
        if (!inputScript.Load(inputScriptPath, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        if (inputScript.HasShots() && screenshots.empty())
        {
            std::fprintf(stderr, "the input script takes shots: give --screenshot-dir\n");
            return 2;
        }
    }
    // A replayed frame is one of the input script's shots, stored beside them.
    if (!drawReplays.empty() && (!inputScript.HasShots() || screenshots.empty()))
    {
        std::fprintf(stderr, "--draw-replay replays a shot of the input script: give --input-script and --screenshot-dir\n");
        return 2;
    }

    if (!catalogue.empty())
    {
        std::string error;
        if (!Kit::StoreKit::Get().LoadCatalogue(catalogue, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }

    if (!analyticsRecord.empty())
    {
        // The record is written as events come: a folder it cannot go to is said now.
        std::error_code error;
        const std::filesystem::path record = std::filesystem::absolute(analyticsRecord, error);
        const std::string folder = record.parent_path().string();
        if (error || std::filesystem::is_directory(record, error) || access(folder.c_str(), W_OK) != 0)
        {
            std::fprintf(stderr, "cannot write the analytics record %s\n", analyticsRecord.c_str());
            return 2;
        }
        Kit::Flurry::Get().SetRecordFile(record.string());
    }

    if (!socialAccount.empty())
    {
        std::string error;
        if (!Kit::SocialClient::Get().loadAccountFile(socialAccount, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    Kit::SocialClient::Get().setGraphAddress(ServiceSetting(data + "/ServiceSettings.txt", "SocialGraphAddress"));
    Kit::UIApplication::sharedApplication().remoteNotificationToken = notificationToken;
    Kit::UIApplication::sharedApplication().remoteRegistrationRefusal = notificationRefusal;

    if (!audioWav.empty())
    {
        // The sound kit writes the file once its output starts: a place it cannot go to is said now.
        std::error_code error;
        const std::filesystem::path wav = std::filesystem::absolute(audioWav, error);
        const std::string folder = wav.parent_path().string();
        if (error || std::filesystem::is_directory(wav, error) || access(folder.c_str(), W_OK) != 0)
        {
            std::fprintf(stderr, "cannot write the audio file %s\n", audioWav.c_str());
            return 2;
        }
        FMOD::SetWavOutputPath(wav.string().c_str());
    }

    Nerra::InitShellProcess();
    LoadGameControllerFramework();
    if (Nerra::ShellInitEngineStatics(argc, argv) != 1)
        return -1;
    if (!Nerra::RegisterMonoModulesAndPlugins())
        return 1;
    Nerra::ShellSystemLog("-> registered mono modules %p\n", static_cast<const void*>(kReadOnlyDataMarker));

    InstallPlayerShellCalls();
    SetPlayerCaptureFramerate(captureFramerate);
    // A headless run at a capture frame rate plays on its own clock: nothing in it waits for real time.
    const bool stepped = !windowed && captureFramerate > 0;
    if (stepped)
    {
        Nerra::SetPlayerClockStep(1.0 / double(captureFramerate));
        FMOD::SetOutputClock(&Nerra::GetPlayerClockSeconds);
        Kit::SetMediaClock(&Nerra::GetPlayerClockSeconds);
    }
    // The process ends right after the engine's clean-up.
    SetMonoRuntimeEndsWithProcess(true);
    SetApplicationBundlePath(bundle);
    if (!screenshots.empty())
        Nerra::RequestScreenshot(AppendPathName(screenshots, "screenshot.png"));

    Nerra::NerraApplicationOptions options;
    options.windowed = windowed;
    options.paced = !stepped;
    options.bundlePath = bundle;
    if (screenWidth > 0)
    {
        options.screenWidth = float(std::min(screenWidth, screenHeight)) / options.screenScale;
        options.screenHeight = float(std::max(screenWidth, screenHeight)) / options.screenScale;
    }
    std::FILE* frameCpu = nullptr;
    if (!frameCpuPath.empty())
    {
        frameCpu = std::fopen(frameCpuPath.c_str(), "w");
        if (frameCpu == nullptr)
        {
            std::fprintf(stderr, "cannot write the frame CPU record %s\n", frameCpuPath.c_str());
            return 2;
        }
    }
    SetDeviceScreenScale(options.screenScale);
    Nerra::NerraApplication* running = nullptr;
    // An input script whose wait ran out ends the run with status 3.
    std::string scriptFailure;
    if (!inputScript.Waits().empty())
    {
        s_WatchingScript = &inputScript;
        AddLogListener(&ShowLogToInputScript);
    }
    const bool scripted = !inputScript.Events().empty() || !inputScript.Waits().empty();
    long long lastCpu = Nerra::RunTimings::CpuMicroseconds();
    std::unique_ptr<Nerra::RunTimings> timings;
    if (timed)
    {
        timings = std::make_unique<Nerra::RunTimings>(stdout, frames);
        timings->Phase("the player's arguments read");
        AddLogListener(&WatchForTheTitle);
    }
    Nerra::RunTimings* timing = timings.get();
    if (!clockFile.empty() && !WriteClockFile(clockFile))
    {
        std::fprintf(stderr, "cannot write the clock file %s\n", clockFile.c_str());
        return 2;
    }
    if (scripted || frameCpu != nullptr || timing != nullptr || !clockFile.empty())
        options.beforeFrame = [&inputScript, &running, &screenshots, &scriptFailure, scripted, frameCpu,
                               &lastCpu, timing, &drawReplays, &replayedShots, &clockFile](int frame) {
            if (!clockFile.empty())
                WriteClockFile(clockFile);
            if (timing != nullptr)
            {
                timing->FrameBegins();
                if (frame == 2)
                    timing->Phase("the first frame ended");
                if (s_TitleStateLogged)
                {
                    s_TitleStateLogged = false;
                    RemoveLogListener(&WatchForTheTitle);
                    timing->Phase("the title's first frame ended");
                }
            }
            // The shot's name is freed before a terminate below, whose clean-up shuts the memory manager down.
            {
                const std::string shot = frame > 1 ? inputScript.ShotTakenIn(frame - 1) : std::string();
                // Said in the log, so that a reader of the run knows which frame each picture is; a shot taken
                // again (its frame replaced by the scene's own screenshot) is said again with its new frame.
                if (!shot.empty())
                    PrintConsole("Input script: shot %s in frame %d\n", shot.c_str(), frame - 1);
                if (!shot.empty() && std::find(drawReplays.begin(), drawReplays.end(), shot) != drawReplays.end())
                {
                    const std::string stem = AppendPathName(screenshots, shot);
                    if (WriteDrawReplay(stem))
                    {
                        PrintConsole("Input script: the draws of shot %s in %s.draws.txt\n", shot.c_str(), stem.c_str());
                        replayedShots.push_back(shot);
                    }
                    else
                        ErrorString(FormatString("Input script: the draws of shot %s could not be replayed", shot.c_str()));
                }
                // The time since the frame before began is the frame just done.
                if (frameCpu != nullptr)
                {
                    const long long now = Nerra::RunTimings::CpuMicroseconds();
                    if (frame > 1)
                        std::fprintf(frameCpu, "%d %lld%s%s\n", frame - 1, now - lastCpu, shot.empty() ? "" : " ",
                            shot.c_str());
                    lastCpu = now;
                }
            }
            if (!scripted || running == nullptr || !scriptFailure.empty())
                return;
            if (!inputScript.FeedFrame(frame, running->controller().nerraView(), screenshots, scriptFailure))
            {
                std::fprintf(stderr, "%s\n", scriptFailure.c_str());
                running->terminate();
            }
            else if (inputScript.Ended())
            {
                PrintConsole("Input script: the run ends before frame %d\n", frame);
                running->terminate();
            }
        };
    Nerra::NerraApplication::InstallSignalHandlers();
    int status = 0;
    {
        Nerra::NerraApplication application(std::make_unique<Nerra::MyAppController>(), options);
        running = &application;
        inputScript.SetFocusHandler([&application](bool gained) { application.setActive(gained); });
        std::string error;
        if (!application.launch(error))
        {
            std::printf("   %s\n", error.c_str());
            return 1;
        }
        if (timing != nullptr)
            timing->Phase("the application launched");
        status = application.run(frames);
        if (timing != nullptr)
            timing->PrintFrameSummary();
        if (scriptFailure.empty() && !inputScript.Finished(scriptFailure))
            std::fprintf(stderr, "%s\n", scriptFailure.c_str());
        if (!scriptFailure.empty())
            status = 3;
        // A draw replay asked for whose shot was never taken fails the run.
        for (const std::string& replay : drawReplays)
        {
            if (std::find(replayedShots.begin(), replayedShots.end(), replay) == replayedShots.end())
            {
                std::fprintf(stderr, "--draw-replay: no shot %s was taken\n", replay.c_str());
                status = status == 0 ? 1 : status;
            }
        }
        // A run that sells a catalogue says how often the store was asked for products.
        if (!catalogue.empty())
            std::printf("Store stand-in: %zu products requests\n", Kit::StoreKit::Get().Service().productsRequests.size());
        if (frameCpu != nullptr)
            std::fclose(frameCpu);
        // The clean-up waited for the writer: a shot asked for on the command line that was not stored
        // (its message is in the log) fails the run.
        if (!screenshots.empty() && status == 0 && GetScreenshotFailureCount() > 0)
            status = 1;
        // Termination ran the engine's clean-up and static destruction, which shuts the memory manager
        // down: frees from here on are ignored. The process ends here, as the system ends it after
        // applicationWillTerminate, with everything it still holds reachable.
        std::fflush(stdout);
        std::exit(status);
    }
}
