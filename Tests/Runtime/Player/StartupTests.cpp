#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <array>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>


#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/tokentype.h>
#include <mono/jit/jit.h>

#include "Runtime/Files/File.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/LoopbackHttpServer.h"
#include "Tests/Common/VirtualDisplay.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/PrimitiveMeshes.h"
#include "Tools/SampleData/SampleDataWriter.h"

// Last: Xlib defines macros such as None and Bool.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    using PlayerTest::ProcessResult;
    using PlayerTest::RunProcess;

    // The sample data in the bundle's "Data" with a script class of the player test scripts on level 0's root.
    SampleData::Options TestScriptOptions(const NerraTest::TemporaryFolder& bundle, const char* scriptClass)
    {
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        options.scriptClass = scriptClass;
        options.scriptAssembly = NerraTest::ManagedDirectory() + "/PlayerTestScripts.dll";
        return options;
    }

    // A run whose leak checker's tracer crashed is made once more without dynamic thread-local roots, whether its
    // standard error joins the output or not; a run that failed otherwise is made once, and the environment
    // stays as it was.
    TEST(PlayerStartup, ARunWhoseLeakCheckerCrashedIsMadeOnceMore)
    {
        const struct
        {
            bool tracerCrashed;
            bool withErrors;
            int status;
            int runs;
        } cases[] = { { true, true, 0, 2 }, { true, false, 0, 2 }, { false, true, 1, 1 }, { false, false, 1, 1 } };
        const char* before = std::getenv("LSAN_OPTIONS");
        const std::string lsan = before != nullptr ? before : "(none)";
        for (const auto& entry : cases)
        {
            const std::string name = std::string(entry.tracerCrashed ? "crashed" : "failed") +
                                     (entry.withErrors ? ", errors joined" : "");
            NerraTest::TemporaryFolder folder;
            const std::string runs = folder.Join("runs");
            const std::string failure = entry.tracerCrashed
                ? "echo \"Tracer caught signal 11: addr=0x1 pc=0x2 sp=0x3\" >&2; "
                  "echo \"==1==LeakSanitizer has encountered a fatal error.\" >&2; "
                : "echo \"other failure\" >&2; ";
            const ProcessResult result = RunProcess("sh -c 'echo run >> " + runs +
                    "; case \"$LSAN_OPTIONS\" in *intercept_tls_get_addr=0*) echo again; exit 0;; esac; " + failure +
                    "exit 1'",
                entry.withErrors);
            EXPECT_EQ(entry.status, result.status) << name << "\n" << result.output;
            std::string counted;
            ASSERT_TRUE(ReadStringFromFile(&counted, runs)) << name;
            EXPECT_EQ(size_t(entry.runs) * 4, counted.size()) << name << "\n" << counted;
            if (entry.runs == 2)
            {
                EXPECT_EQ("again\n", result.output) << name;
            }
            const char* after = std::getenv("LSAN_OPTIONS");
            EXPECT_EQ(lsan, after != nullptr ? after : "(none)") << name;
        }
    }

    TEST(PlayerStartup, WithoutMainDataTheEngineDoesNotStart)
    {
        PlayerTest::EnsureEngine();
        NerraTest::TemporaryFolder folder;
        PersistentManager* before = GetPersistentManagerPtr();
        NerraTest::LogCapture capture;
        EXPECT_FALSE(PlayerInitEngineNoGraphics(folder.Path(), folder.Path()));
        EXPECT_EQ("No mainData file was found, quitting player!\n", capture.ConsoleText());
        EXPECT_EQ(before, GetPersistentManagerPtr());
    }

    TEST(PlayerStartup, ThePlayerExitsWithStatusOneWhenMainDataIsMissing)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        options.writeMainData = false;
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;

        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result = RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder);
        EXPECT_EQ(1, result.status) << result.output;
        const size_t missing = result.output.find("No mainData file was found, quitting player!\n");
        const size_t failed = result.output.find("   engine intialization failed\n");
        ASSERT_NE(std::string::npos, missing) << result.output;
        ASSERT_NE(std::string::npos, failed) << result.output;
        EXPECT_LT(missing, failed);
    }

    // A sample bundle in a temporary folder, for runs of the player process.
    struct SampleBundle
    {
        SampleBundle()
        {
            options.dataFolder = bundle.Join("Data");
            options.managedSource = NerraTest::ManagedDirectory();
            std::string error;
            EXPECT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        }
        ProcessResult Run(const std::string& arguments)
        {
            NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
            return RunProcess("cd '" + bundle.Path() + "' && " + NerraBuild::Path("player") + " " + arguments, true);
        }
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options;
    };

    // Also the sample script's messages in order, and a clean exit (a leak report would end it with 1).
    TEST(PlayerStartup, APlayerGivenARelativeDataFolderRunsItsFramesAndQuits)
    {
        SampleBundle sample;
        const ProcessResult result = sample.Run("--data Data --frames 2");
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("Initialize engine version: 4.5.5z1 (7684ad0c5a44)"))
            << result.output;
        const std::string script = SampleData::kSampleScriptClass;
        const size_t awake = result.output.find(script + ": Awake");
        const size_t start = result.output.find(script + ": Start");
        const size_t update = result.output.find(script + ": Update 1");
        ASSERT_NE(std::string::npos, awake) << result.output;
        ASSERT_NE(std::string::npos, start) << result.output;
        ASSERT_NE(std::string::npos, update) << result.output;
        EXPECT_LT(awake, start);
        EXPECT_LT(start, update);
        EXPECT_NE(std::string::npos, result.output.find(script + ": Update 2")) << result.output;
        for (const char* assembly : SampleData::kSampleAssemblies)
            EXPECT_TRUE(IsFileCreated(sample.bundle.Join(std::string("Data/Managed/") + assembly))) << assembly;
        // The script runtime's own final clean-up, which waits on its threads, is not run at the exit.
        EXPECT_EQ(std::string::npos, result.output.find("Waiting on threads to park")) << result.output;
    }

    // The frame limit is far away: the script's request ends the run, after the frame that asked.
    TEST(PlayerStartup, AScriptsQuitEndsThePlayerWithStatusZeroAfterThatFrame)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "QuitOnSecondUpdate");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;

        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 1000", true);
        EXPECT_EQ(0, result.status) << result.output;
        const size_t second = result.output.find("QuitOnSecondUpdate: Update 2");
        const size_t notice = result.output.find("QuitOnSecondUpdate: OnApplicationQuit");
        ASSERT_NE(std::string::npos, second) << result.output;
        ASSERT_NE(std::string::npos, notice) << result.output;
        EXPECT_LT(second, notice);
        EXPECT_EQ(std::string::npos, result.output.find("QuitOnSecondUpdate: Update 3")) << result.output;
    }

    // A script's OnGUI in the player draws with the built-in skin: the button's flat texels with their two-pixel
    // darker frame (90, 90, 105 and half that), the label's text in its normal colour (0.9) over the sky (255, 0,
    // 51). Nothing presses the button, so the label keeps its text and no press is logged.
    TEST(PlayerStartup, AScriptsOnGUIDrawsALabelAndAButtonWithTheBuiltinSkin)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "OnGuiHello");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;

        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 100", true);
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("OnGuiHello: first repaint with skin GameSkin")) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("OnGuiHello: pressed")) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("Exception")) << result.output;

        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadPNGFile(bundle.Join("xdg/Nerra/gui.png"), rgba, width, height, error)) << error << result.output;
        ASSERT_EQ(640, width);
        ASSERT_EQ(1136, height);
        const auto near = [&](int x, int y, int r, int g, int b) {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
        };
        const struct
        {
            int x, y, r, g, b;
            const char* what;
        } points[] = {
            { 10, 50, 45, 45, 52, "button frame, top left" },
            { 11, 51, 45, 45, 52, "button frame, second pixel" },
            { 12, 52, 90, 90, 105, "button inside the frame" },
            { 20, 60, 90, 90, 105, "button face" },
            { 129, 89, 45, 45, 52, "button frame, bottom right" },
            { 9, 49, 255, 0, 51, "sky left of and above the button" },
            { 130, 90, 241, 240, 90, "the sample's panel right of and below the button" },
            { 300, 30, 255, 0, 51, "sky right of the label's text" },
        };
        for (const auto& p : points)
            EXPECT_TRUE(near(p.x, p.y, p.r, p.g, p.b)) << p.what << " at (" << p.x << ", " << p.y << ")";

        // The label's text: fully covered glyph pixels in the text colour within its first 60 pixels, none after.
        int textPixels = 0, beyond = 0;
        for (int y = 10; y < 40; ++y)
            for (int x = 10; x < 210; ++x)
                if (near(x, y, 230, 230, 230))
                    ++(x < 70 ? textPixels : beyond);
        EXPECT_GT(textPixels, 10);
        EXPECT_EQ(0, beyond);
        // The button's caption is drawn in white-ish text over its face.
        int caption = 0;
        for (int y = 52; y < 88; ++y)
            for (int x = 12; x < 128; ++x)
                if (near(x, y, 230, 230, 230))
                    ++caption;
        EXPECT_GT(caption, 10);
    }

    // The file's text once it holds the text or the seconds have passed (read at least once).
    std::string WaitForText(const std::string& path, const std::string& text, int seconds)
    {
        std::string content;
        for (int i = 0;; ++i)
        {
            std::ifstream in(path);
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (content.find(text) != std::string::npos || i >= seconds * 20)
                break;
            usleep(50000);
        }
        return content;
    }

    // A player with --window on a private X server, its output in a log file, driven by XTest pointer
    // events at points of its 640 x 1136 window.
    class WindowedPlayer
    {
    public:
        ~WindowedPlayer()
        {
            if (m_X != nullptr)
                XCloseDisplay(m_X);
            if (m_Pid > 0)
            {
                kill(m_Pid, SIGTERM);
                int ignored = 0;
                waitpid(m_Pid, &ignored, 0);
            }
        }

        // Empty when the server runs; otherwise why the test cannot go on (skip unless CI needs it).
        std::string StartDisplay()
        {
            const std::string xvfb = NerraTest::FindXvfb();
            return !xvfb.empty() && m_Display.Start(xvfb, "800x1200x24") ? std::string() : "no Xvfb could be started";
        }

        // Starts the player and waits for the line in its output and for its window; false with the output.
        bool Launch(const std::string& player, const std::string& xdg, const std::string& log, const std::string& line,
            std::string& output)
        {
            m_Log = log;
            {
                NerraTest::ScopedEnvironment data("XDG_DATA_HOME", xdg.c_str());
                NerraTest::ScopedEnvironment x("DISPLAY", m_Display.Name());
                NerraTest::ScopedEnvironment driver("SDL_VIDEODRIVER", "x11");
                const std::string command = player + " --window --frames 20000 > " + log + " 2>&1";
                m_Pid = fork();
                if (m_Pid == 0)
                {
                    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
                    _exit(127);
                }
            }
            output = WaitForText(log, line, 60);
            if (m_Pid <= 0 || output.find(line) == std::string::npos)
                return false;
            m_X = XOpenDisplay(m_Display.Name().c_str());
            int event = 0, error = 0, major = 0, minor = 0;
            if (m_X == nullptr || !XTestQueryExtension(m_X, &event, &error, &major, &minor))
                return false;
            Window window = 0;
            for (int i = 0; i < 100 && window == 0; ++i, usleep(50000))
                window = FindWindow(640, 1136);
            if (window == 0)
                return false;
            // Where the window's origin lies on the screen: the points are inside the window.
            Window child = 0;
            XTranslateCoordinates(m_X, window, DefaultRootWindow(m_X), 0, 0, &m_OriginX, &m_OriginY, &child);
            return true;
        }

        // Writes the script's sample data into the bundle and launches its player, with the data home and the
        // log in the bundle under the names; false with the write error or the output.
        bool LaunchScript(const NerraTest::TemporaryFolder& bundle, const char* script, const std::string& xdg,
            const std::string& log, const std::string& line, std::string& output)
        {
            const SampleData::Options options = TestScriptOptions(bundle, script);
            std::string error;
            if (!SampleData::WriteSampleDataFolder(options, error))
            {
                output = "the sample data was not written: " + error;
                return false;
            }
            m_Player = NerraBuild::Path("player") + " --data " + options.dataFolder;
            return Launch(m_Player, bundle.Join(xdg), bundle.Join(log), line, output);
        }

        // The command line of the player LaunchScript started, without its run options.
        const std::string& Player() const { return m_Player; }

        void Move(int x, int y) { XTestFakeMotionEvent(m_X, -1, m_OriginX + x, m_OriginY + y, CurrentTime), Settle(100); }
        void Press() { XTestFakeButtonEvent(m_X, 1, True, CurrentTime), Settle(150); }
        void Release() { XTestFakeButtonEvent(m_X, 1, False, CurrentTime), Settle(150); }

        // Waits until the output holds the line the times (at most 60 s); false when it did not.
        bool WaitForLine(const std::string& line, int times)
        {
            const std::string whole = line + "\n";
            for (int i = 0; i < 1200; ++i, usleep(50000))
            {
                const std::string output = WaitForText(m_Log, "", 0);
                int count = 0;
                for (size_t at = output.find(whole); at != std::string::npos; at = output.find(whole, at + 1))
                    count += at == 0 || output[at - 1] == '\n';
                if (count >= times)
                    return true;
            }
            return false;
        }

        // Waits for the player's own exit; false when it had to be stopped. The output after.
        bool WaitForExit(int& status, std::string& output)
        {
            for (int i = 0; i < 1200 && m_Pid > 0; ++i, usleep(50000))
                if (waitpid(m_Pid, &status, WNOHANG) == m_Pid)
                    m_Pid = -1;
            const bool exited = m_Pid <= 0;
            if (!exited)
            {
                kill(m_Pid, SIGTERM);
                waitpid(m_Pid, &status, 0);
                m_Pid = -1;
            }
            output = WaitForText(m_Log, "", 0);
            return exited;
        }

    private:
        void Settle(int milliseconds)
        {
            XFlush(m_X);
            usleep(milliseconds * 1000);
        }

        // The top-level window of the size on the display, or 0.
        Window FindWindow(int width, int height)
        {
            Window root = DefaultRootWindow(m_X), parent = 0, *children = nullptr;
            unsigned int count = 0;
            Window found = 0;
            if (XQueryTree(m_X, root, &root, &parent, &children, &count) == 0)
                return 0;
            for (unsigned int i = 0; i < count && found == 0; ++i)
            {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(m_X, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
                    attributes.width == width && attributes.height == height)
                    found = children[i];
            }
            if (children != nullptr)
                XFree(children);
            return found;
        }

        NerraTest::VirtualDisplay m_Display;
        pid_t m_Pid = -1;
        Display* m_X = nullptr;
        int m_OriginX = 0, m_OriginY = 0;
        std::string m_Log;
        std::string m_Player;
    };

// Starts the windowed player's X server, then the script's player (see LaunchScript). Without an X server the
// test is skipped, unless CI needs one; it fails when the player does not come up.
#define NERRA_LAUNCH_WINDOWED_SCRIPT(windowed, bundle, script, xdg, log, line, output)                              \
    do                                                                                                             \
    {                                                                                                              \
        const std::string missing = (windowed).StartDisplay();                                                     \
        if (!missing.empty() && NerraTest::DisplayRequired())                                                      \
            FAIL() << missing << ", and CI=true needs one";                                                        \
        if (!missing.empty())                                                                                      \
            GTEST_SKIP() << missing;                                                                               \
        ASSERT_TRUE((windowed).LaunchScript(bundle, script, xdg, log, line, output))                               \
            << "no \"" << (line) << "\" line, no XTest or no 640 x 1136 player window: " << (output);             \
    } while (false)

    // The UI demo in a windowed player, clicked through XTest over its sliced frame (pixels x 70..270, y 218..318
    // from the window's top left): the window's mouse reaches the frame's script through the input camera as a
    // touch press, its selection, the release and a click.
    TEST(PlayerStartup, AClickInAWindowedPlayerReachesAUIObjectAsATouch)
    {
        WindowedPlayer windowed;
        NerraTest::TemporaryFolder bundle;
        const std::string missing = windowed.StartDisplay();
        if (!missing.empty() && NerraTest::DisplayRequired())
            FAIL() << missing << ", and CI=true needs one";
        if (!missing.empty())
            GTEST_SKIP() << missing;
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        options.firstLevel = SampleData::kUIDemoLevel;
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        std::string output;
        ASSERT_TRUE(windowed.Launch(NerraBuild::Path("player") + " --data " + options.dataFolder, bundle.Join("xdg"),
            bundle.Join("windowed.log"), "SampleUIDemo: ready", output))
            << "no ready line, no XTest or no 640 x 1136 player window: " << output;
        windowed.Move(170, 268);
        windowed.Press();
        windowed.Move(172, 270);
        windowed.Release();
        ASSERT_TRUE(windowed.WaitForLine("SampleUIDemo: frame click Touch", 1)) << WaitForText(bundle.Join("windowed.log"), "", 0);
        output = WaitForText(bundle.Join("windowed.log"), "", 0);
        std::vector<std::string> heard;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
        {
            const size_t at = line.find("SampleUIDemo: frame ");
            if (at != std::string::npos)
                heard.push_back(line.substr(at + 20));
        }
        const std::vector<std::string> expected = { "press True Touch", "select True Touch", "press False Touch",
            "click Touch" };
        EXPECT_EQ(expected, heard) << output;
    }

    // A windowed player under a private X server, clicked through XTest at the button's centre: SDL's
    // mouse-as-touch path reaches the script's OnGUI, which logs one press, draws its new label and stores a
    // screenshot whose label and button match a headless picture of the same script started with that label.
    TEST(PlayerStartup, AClickOnAWindowedPlayersGUIButtonPressesItOnce)
    {
        WindowedPlayer windowed;
        NerraTest::TemporaryFolder bundle;
        std::string output;
        NERRA_LAUNCH_WINDOWED_SCRIPT(windowed, bundle, "OnGuiClick", "windowed", "windowed.log", "OnGuiClick: drawn", output);
        windowed.Move(70, 70);
        windowed.Press();
        windowed.Release();
        int status = -1;
        ASSERT_TRUE(windowed.WaitForExit(status, output)) << "the player did not quit after the click: " << output;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        const size_t first = output.find("OnGuiClick: pressed");
        ASSERT_NE(std::string::npos, first) << output;
        EXPECT_EQ(std::string::npos, output.find("OnGuiClick: pressed", first + 1)) << output;

        std::vector<uint8_t> reference;
        int width = 0, height = 0;
        std::string error;
        {
            NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("reference").c_str());
            NerraTest::ScopedEnvironment label("NERRA_TEST_GUI_LABEL", "Pressed");
            const ProcessResult result = RunProcess(windowed.Player() + " --frames 100", true);
            ASSERT_EQ(0, result.status) << result.output;
            ASSERT_TRUE(ReadPNGFile(bundle.Join("reference/Nerra/gui-click.png"), reference, width, height, error))
                << error << result.output;
        }
        ASSERT_EQ(640, width);
        ASSERT_EQ(1136, height);

        std::vector<uint8_t> clicked;
        ASSERT_TRUE(ReadPNGFile(bundle.Join("windowed/Nerra/gui-click.png"), clicked, width, height, error))
            << error << output;
        ASSERT_EQ(640, width);
        ASSERT_EQ(1136, height);
        const auto pixel = [&](const std::vector<uint8_t>& rgba, int px, int py) {
            return &rgba[(size_t(py) * size_t(width) + size_t(px)) * 4];
        };
        // The skin's button texels: the darker 2-pixel frame and the face, released again.
        const struct
        {
            int x, y, r, g, b;
        } button[] = { { 10, 50, 45, 45, 52 }, { 12, 52, 90, 90, 105 }, { 129, 89, 45, 45, 52 } };
        for (const auto& b : button)
        {
            const uint8_t* p = pixel(clicked, b.x, b.y);
            EXPECT_TRUE(std::abs(p[0] - b.r) <= 2 && std::abs(p[1] - b.g) <= 2 && std::abs(p[2] - b.b) <= 2)
                << "button at (" << b.x << ", " << b.y << ")";
        }
        // The label and the button as the headless player draws them with the new label.
        int differing = 0;
        for (int py = 10; py < 90; ++py)
            for (int px = 10; px < 210; ++px)
            {
                if (py >= 40 && py < 50)
                    continue;
                if (py >= 50 && px >= 130)
                    break;
                const uint8_t* a = pixel(clicked, px, py);
                const uint8_t* b = pixel(reference, px, py);
                if (std::abs(a[0] - b[0]) > 2 || std::abs(a[1] - b[1]) > 2 || std::abs(a[2] - b[2]) > 2)
                    ++differing;
            }
        EXPECT_EQ(0, differing);
    }

    // A label asking for a glyph that fits no glyph texture leaves the labels already on screen as they were: the
    // steady label's ink (the skin's text colour over the sky) is the same before and after it.
    TEST(PlayerStartup, AGlyphTooLargeForAnyTextureLeavesTheOtherLabelsInk)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "GlyphFlood");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 30", true);
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("GlyphFlood: the large glyph's label took")) << result.output;
        int inks[2] = { 0, 0 };
        const char* shots[2] = { "xdg/Nerra/glyph-before.png", "xdg/Nerra/glyph-after.png" };
        for (int i = 0; i < 2; ++i)
        {
            std::vector<uint8_t> rgba;
            int width = 0, height = 0;
            ASSERT_TRUE(ReadPNGFile(bundle.Join(shots[i]), rgba, width, height, error)) << error << result.output;
            for (int y = 10; y < 40; ++y)
                for (int x = 10; x < 210; ++x)
                {
                    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                    inks[i] += std::abs(p[0] - 230) <= 2 && std::abs(p[1] - 230) <= 2 && std::abs(p[2] - 230) <= 2;
                }
        }
        EXPECT_GT(inks[0], 10);
        EXPECT_EQ(inks[0], inks[1]) << result.output;
    }

    // A layout window of the built-in skin in the player: its title "Tools" and its first row "First row" are
    // two bands of text in the window (at 320, 20, 300 x 200), the row's wholly below the title's.
    TEST(PlayerStartup, ALayoutWindowsFirstRowLiesBelowItsTitle)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "GuiScrollWindow");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 8", true);
        EXPECT_EQ(0, result.status) << result.output;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadPNGFile(bundle.Join("xdg/Nerra/gui-window.png"), rgba, width, height, error))
            << error << result.output;
        ASSERT_EQ(640, width);
        // Rows of the window's inside holding text pixels (the skin's text is 230 over the window's 45).
        std::vector<int> textRows;
        for (int y = 22; y < 120; ++y)
        {
            int bright = 0;
            for (int x = 322; x < 618; ++x)
                bright += rgba[(size_t(y) * size_t(width) + size_t(x)) * 4] > 150;
            if (bright > 0)
                textRows.push_back(y);
        }
        ASSERT_FALSE(textRows.empty()) << result.output;
        std::vector<std::pair<int, int>> bands;
        for (int y : textRows)
            if (bands.empty() || y > bands.back().second + 1)
                bands.emplace_back(y, y);
            else
                bands.back().second = y;
        ASSERT_EQ(2u, bands.size()) << "the title and the first row run together from row " << bands[0].first;
        EXPECT_GE(bands[0].first, 28) << "the title inside the border";
        EXPECT_GE(bands[1].first, 20 + 30) << "the first row below the content's top";
    }

    // A windowed player under a private X server: the thumb of a layout scroll view in the shipped skin is
    // pressed and dragged down through XTest, and the view scrolls.
    TEST(PlayerStartup, DraggingAScrollViewsThumbInAWindowedPlayerScrollsIt)
    {
        WindowedPlayer windowed;
        NerraTest::TemporaryFolder bundle;
        std::string output;
        NERRA_LAUNCH_WINDOWED_SCRIPT(windowed, bundle, "GuiScrollWindow", "xdg", "scroll.log", "GuiScrollWindow: drawn",
            output);
        // The bar is the view's right 15 pixels; the thumb starts at its top.
        windowed.Move(292, 20);
        windowed.Press();
        for (int y = 40; y <= 200; y += 40)
            windowed.Move(292, y);
        windowed.Release();
        int status = -1;
        ASSERT_TRUE(windowed.WaitForExit(status, output)) << "the view did not scroll: " << output;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        EXPECT_NE(std::string::npos, output.find("GuiScrollWindow: scrolled ")) << output;
    }

    // The messages the mouse scene's logger logged for the object, in order, space-separated.
    std::string MouseMessages(const std::string& output, const std::string& name)
    {
        std::string messages;
        const std::string prefix = "Mouse: " + name + " ";
        for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1))
        {
            if (at > 0 && output[at - 1] != '\n')
                continue;
            const size_t end = output.find('\n', at);
            messages += (messages.empty() ? "" : " ") + output.substr(at + prefix.size(), end - at - prefix.size());
        }
        return messages;
    }

    // Where the mouse scene put the object in the window.
    bool MouseScenePoint(const std::string& output, const std::string& name, int& x, int& y)
    {
        const size_t at = output.find("MouseScene: " + name + " at ");
        return at != std::string::npos &&
               std::sscanf(output.c_str() + at + 12 + name.size() + 4, "%d %d", &x, &y) == 2;
    }

    // Clicks and drags of the windowed player's mouse reach the colliders under it as the seven messages, a
    // 3D cube through the 3D slot and a flat box through the 2D slot; a cube on layer 2 gets nothing.
    TEST(PlayerStartup, AWindowedPlayersMouseSendsTheMouseMessagesToTheCollidersUnderIt)
    {
        WindowedPlayer windowed;
        NerraTest::TemporaryFolder bundle;
        std::string output;
        NERRA_LAUNCH_WINDOWED_SCRIPT(windowed, bundle, "MouseScene", "xdg", "mouse.log", "MouseScene: ready", output);
        int cubeX = 0, cubeY = 0, ignoredX = 0, ignoredY = 0, flatX = 0, flatY = 0;
        ASSERT_TRUE(MouseScenePoint(output, "Cube", cubeX, cubeY) && MouseScenePoint(output, "Ignored", ignoredX, ignoredY) &&
                    MouseScenePoint(output, "Flat", flatX, flatY))
            << output;

        // A click on the cube, held until it drags; then a press on it lifted over empty space. Each step waits
        // for the frame that shows it, however slowly the player runs.
        windowed.Move(cubeX, cubeY);
        windowed.Press();
        ASSERT_TRUE(windowed.WaitForLine("Mouse: Cube OnMouseDrag", 2)) << WaitForText(bundle.Join("mouse.log"), "", 0);
        windowed.Release();
        ASSERT_TRUE(windowed.WaitForLine("Mouse: Cube OnMouseUp", 1));
        windowed.Press();
        ASSERT_TRUE(windowed.WaitForLine("Mouse: Cube OnMouseDown", 2));
        windowed.Move(cubeX, 5);
        ASSERT_TRUE(windowed.WaitForLine("Mouse: Cube OnMouseExit", 1));
        windowed.Release();
        ASSERT_TRUE(windowed.WaitForLine("Mouse: Cube OnMouseUp", 2));
        // A click on the ignored cube, then one on the flat box: its press comes after the ignored click's frames.
        windowed.Move(ignoredX, ignoredY);
        windowed.Press();
        windowed.Release();
        windowed.Move(flatX, flatY);
        windowed.Press();
        ASSERT_TRUE(windowed.WaitForLine("Mouse: Flat OnMouseDown", 1));
        windowed.Release();
        int status = -1;
        ASSERT_TRUE(windowed.WaitForExit(status, output)) << "the scene did not quit after the flat box's click: " << output;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

        const std::string cube = MouseMessages(output, "Cube");
        const std::regex clickThenLift(
            "OnMouseDown OnMouseEnter OnMouseOver( OnMouseDrag OnMouseOver)* OnMouseUpAsButton OnMouseUp( OnMouseOver)*"
            "( OnMouseExit OnMouseDown OnMouseEnter| OnMouseDown) OnMouseOver( OnMouseDrag OnMouseOver)*"
            " OnMouseDrag OnMouseExit( OnMouseDrag)* OnMouseUp");
        EXPECT_TRUE(std::regex_match(cube, clickThenLift)) << cube;
        EXPECT_NE(std::string::npos, cube.find("OnMouseDrag OnMouseOver")) << "held frames drag: " << cube;
        EXPECT_EQ("", MouseMessages(output, "Ignored"));
        const std::string flat = MouseMessages(output, "Flat");
        const std::regex flatClick("OnMouseDown OnMouseEnter OnMouseOver( OnMouseDrag OnMouseOver)* OnMouseUpAsButton OnMouseUp.*");
        EXPECT_TRUE(std::regex_match(flat, flatClick)) << flat;
    }

    // A user runs a script of their own in the sample scene with the tool's options alone; an option the
    // tool does not know, or one without its value, gets the usage text and status 2.
    TEST(PlayerStartup, TheSampleDataToolPutsAUsersScriptOnTheLevel)
    {
        NerraTest::TemporaryFolder bundle;
        const std::string data = bundle.Join("Data");
        const std::string tool = NerraBuild::Path("sampledata") + " --managed '" + NerraTest::ManagedDirectory() + "'";
        const ProcessResult written = RunProcess(tool + " --out '" + data + "' --script-class QuitOnSecondUpdate " +
                                                     "--script-assembly '" + NerraTest::ManagedDirectory() +
                                                     "/PlayerTestScripts.dll' --gpu-skinning",
            true);
        ASSERT_EQ(0, written.status) << written.output;
        EXPECT_TRUE(IsFileCreated(data + "/Managed/PlayerTestScripts.dll"));
        NerraTest::ScopedEnvironment xdg("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result = RunProcess(NerraBuild::Path("player") + " --data '" + data + "' --frames 50", true);
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("QuitOnSecondUpdate: OnApplicationQuit")) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("SampleGreeter:")) << result.output;
        // GPU skinning needs the ES 3 device, which the settings then allow.
        EXPECT_NE(std::string::npos, result.output.find("Creating OpenGL ES 3.0 graphics device")) << result.output;
        // --gles3 alone allows it too; without either the player makes the ES 2 device.
        for (const auto& [option, device] : std::vector<std::pair<std::string, std::string>>{
                 { " --gles3", "Creating OpenGL ES 3.0 graphics device" }, { "", "Creating OpenGLES2.0 graphics device" } })
        {
            const std::string other = bundle.Join(std::string(option.empty() ? "es2" : "es3") + "/Data");
            ASSERT_EQ(0, RunProcess(tool + " --out '" + other + "'" + option, true).status) << option;
            const ProcessResult run = RunProcess(NerraBuild::Path("player") + " --data '" + other + "' --frames 2", true);
            EXPECT_EQ(0, run.status) << option << run.output;
            EXPECT_NE(std::string::npos, run.output.find(device)) << option << run.output;
        }

        // The folder named relative to the working folder, and the player started on it from there.
        const ProcessResult relative = RunProcess("cd '" + bundle.Path() + "' && " + tool +
                                                      " --out Relative/Data --script-class QuitOnSecondUpdate " +
                                                      "--script-assembly '" + NerraTest::ManagedDirectory() +
                                                      "/PlayerTestScripts.dll'",
            true);
        ASSERT_EQ(0, relative.status) << relative.output;
        EXPECT_TRUE(IsFileCreated(bundle.Join("Relative/Data/resources.assets")));
        const ProcessResult fromRelative = RunProcess(
            "cd '" + bundle.Path() + "' && " + NerraBuild::Path("player") + " --data Relative/Data --frames 50", true);
        EXPECT_EQ(0, fromRelative.status) << fromRelative.output;
        EXPECT_NE(std::string::npos, fromRelative.output.find("QuitOnSecondUpdate: OnApplicationQuit"))
            << fromRelative.output;

        for (const char* bad : {" --script-class", " --script-assembly", " --gpu-skinnning", " --frames 3", " --trusted-roots"})
        {
            const ProcessResult refused = RunProcess(tool + " --out '" + bundle.Join("Other") + "'" + bad, true);
            EXPECT_EQ(2, refused.status) << bad;
            EXPECT_NE(std::string::npos, refused.output.find("usage: nerra-sampledata")) << bad << refused.output;
        }
    }

    // The tool reads the game's descriptions from --content: a copy of Content/ is written whole; a fault added
    // at the end of one of its files stops the tool with that file, the line and the reason, and no level.
    TEST(PlayerStartup, AMalformedContentDescriptionStopsTheDataToolAtItsFileAndLine)
    {
        namespace fs = std::filesystem;
        NerraTest::TemporaryFolder folder;
        const std::string tool = NerraBuild::Path("sampledata") + " --managed '" + NerraTest::ManagedDirectory() + "'";
        const std::string content = folder.Join("Content");
        fs::copy(NerraBuild::SourcePath("Content"), content, fs::copy_options::recursive);
        const ProcessResult whole = RunProcess(tool + " --out '" + folder.Join("Whole/Data") + "' --content '" + content + "'", true);
        ASSERT_EQ(0, whole.status) << whole.output;
        EXPECT_TRUE(IsFileCreated(folder.Join("Whole/Data/resources.assets")));
        const struct
        {
            const char* file;
            const char* added;
            const char* reason;
        } faults[] = {
            { "Prefabs/Menus/Hints.prefab", "  layer 32", "\"layer\" takes a layer from 0 to 31" },
            { "Stages/StageGarden.scene", "  sparkle 3", "no directive \"sparkle\"" },
        };
        for (const auto& fault : faults)
        {
            const std::string damaged = folder.Join(std::string("Damaged-") + fs::path(fault.file).stem().string());
            fs::create_directories(damaged);
            fs::copy(content, damaged + "/Content", fs::copy_options::recursive);
            const std::string path = damaged + "/Content/" + fault.file;
            int lines = 0;
            {
                std::ifstream in(path);
                for (std::string line; std::getline(in, line);)
                    ++lines;
            }
            std::ofstream(path, std::ios::app) << fault.added << "\n";
            const ProcessResult stopped = RunProcess(tool + " --out '" + damaged + "/Data' --content '" + damaged + "/Content'", true);
            EXPECT_EQ(1, stopped.status) << fault.file << stopped.output;
            const std::string expected = std::string(fault.file) + ":" + std::to_string(lines + 1) + ": " + fault.reason;
            EXPECT_NE(std::string::npos, stopped.output.find(expected)) << expected << "\n" << stopped.output;
            EXPECT_FALSE(IsFileCreated(damaged + "/Data/level0")) << fault.file;
        }
    }

    // The pixels a probe of EffectFrameProbes.cs logged, by frame.
    std::map<int, std::array<int, 3>> EffectFrames(const std::string& output, const std::string& probe)
    {
        std::map<int, std::array<int, 3>> frames;
        const std::regex line(probe + ": frame (\\d+) (\\d+) (\\d+) (\\d+)");
        for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
            frames[std::stoi((*it)[1])] = { std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]) };
        return frames;
    }

    // The game's image effects on a camera in the player's own frames, on the ES 2 and the ES 3 device: every
    // frame's composite is worked from that frame's picture (a bright quad glows, a dark one shows as it is; the
    // overlay and the fog at values worked by hand), never from the frame presented before it.
    TEST(PlayerStartup, ImageEffectsComposeEachFrameFromThatFramesPicture)
    {
        const float bright[3] = { 204 / 255.0f, 153 / 255.0f, 77 / 255.0f };
        const int dark[3] = { 102, 77, 38 };
        auto byte = [](float value) { return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
        // Over a uniform quad the blurs keep the bright pass's value; both composites add it to the picture.
        // The basic glow: b = max(c - 0.5, 0) / (1 - 0.5), masked to b (0.5 + 0.5 Luma(b)).
        float b[3], basic[3], flare[3];
        for (int c = 0; c < 3; ++c)
            b[c] = std::max(bright[c] - 0.5f, 0.0f) * 2.0f;
        const float luma = std::clamp(0.3f * b[0] + 0.59f * b[1] + 0.11f * b[2], 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c)
        {
            basic[c] = bright[c] + b[c] * (0.5f + 0.5f * luma);
            // The glow and flare: max(c - 0.5, 0) in two blur rounds summed, at intensity 0.5.
            flare[c] = bright[c] + std::max(bright[c] - 0.5f, 0.0f) * 2.0f * 0.5f;
        }
        ASSERT_EQ(byte(basic[1]), 186);
        // The overlay screens its texel o over the picture: 1 - (1 - c)(1 - o). The fog mixes its grey in by
        // 1 - exp(-0.1 (21 - 5)): the quad's copy shader has no render type, so the depth texture holds the far
        // plane (21 away along the centre ray) behind it.
        const float overlay[3] = { 51 / 255.0f, 102 / 255.0f, 26 / 255.0f };
        const float fogged = 1.0f - std::exp(-0.1f * (21.0f - 5.0f));
        const float darkColour[3] = { dark[0] / 255.0f, dark[1] / 255.0f, dark[2] / 255.0f };
        float screened[2][3], fog[2][3];
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 2; ++k)
            {
                const float shown = k == 0 ? bright[c] : darkColour[c];
                screened[k][c] = 1.0f - (1.0f - shown) * (1.0f - overlay[c]);
                fog[k][c] = shown + (0.5f - shown) * fogged;
            }
        float darkAsIs[3];
        for (int c = 0; c < 3; ++c)
            darkAsIs[c] = darkColour[c];
        const struct
        {
            const char* probe;
            const float* glowing;
            const float* darkened;
        } probes[] = { { "BasicGlowFrameProbe", basic, darkAsIs }, { "GlowFlareFrameProbe", flare, darkAsIs },
                       { "OverlayFrameProbe", screened[0], screened[1] }, { "FrustumFogFrameProbe", fog[0], fog[1] } };
        for (const auto& entry : probes)
            for (bool es3 : { false, true })
            {
                const std::string name = std::string(entry.probe) + (es3 ? " on ES 3" : " on ES 2");
                NerraTest::TemporaryFolder bundle;
                SampleData::Options options = TestScriptOptions(bundle, entry.probe);
                options.allowGLES3 = es3;
                std::string error;
                ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
                NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
                const ProcessResult result =
                    RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 60", true);
                EXPECT_EQ(0, result.status) << name << "\n" << result.output;
                EXPECT_NE(std::string::npos, result.output.find(es3 ? "Creating OpenGL ES 3.0 graphics device"
                                                                    : "Creating OpenGLES2.0 graphics device"))
                    << name << "\n" << result.output;
                const std::map<int, std::array<int, 3>> frames = EffectFrames(result.output, entry.probe);
                for (int frame = 1; frame <= 10; ++frame)
                {
                    const auto seen = frames.find(frame);
                    ASSERT_NE(seen, frames.end()) << name << " frame " << frame << "\n" << result.output;
                    const bool isDark = frame >= 5 && frame <= 7;
                    for (int c = 0; c < 3; ++c)
                    {
                        const int expected = byte(isDark ? entry.darkened[c] : entry.glowing[c]);
                        EXPECT_NEAR(seen->second[c], expected, 2) << name << " frame " << frame << " channel " << c;
                    }
                }
            }
    }

    // The tool writes each behaviour with its class's serialized fields at the values of a new instance
    // (initialisers, then the constructor), so the player reads every behaviour within its object and the
    // script sees those values in Awake. A class the tool's script runtime does not find (a missing class, or
    // an engine assembly that does not load) is written without fields, and the player loads the file,
    // warning of the missing script only.
    TEST(PlayerStartup, TheSampleDataToolWritesEachScriptsFieldsAsANewInstanceHoldsThem)
    {
        const struct
        {
            const char* scriptClass;   // null: the tool's own level, which starts the game
            bool brokenEngine;         // the managed folder's engine assembly is not an assembly
            const char* toolSays;      // what the tool prints, or null
            const char* playerSays;
        } cases[] = {
            { nullptr, false, nullptr, "AppBootstrap: game flow" },
            { "FieldDefaultsReport", false, nullptr,
                "FieldDefaultsReport: count 12345, label 'kept label', scale 2.5, offset 1.5 -2 4.25, marks 3 7 9, "
                "picture null, armed True" },
            { "NoSuchReport", false,
                "The script class 'NoSuchReport' is not in PlayerTestScripts.dll: its behaviour is written without "
                "fields",
                "The referenced script on this Behaviour is missing!" },
            { nullptr, true, "script behaviours are written without fields",
                "The referenced script on this Behaviour is missing!" },
        };
        for (const auto& entry : cases)
        {
            const std::string name = std::string(entry.scriptClass ? entry.scriptClass : "the tool's level") +
                                     (entry.brokenEngine ? " without an engine" : "");
            NerraTest::TemporaryFolder bundle;
            std::string managed = NerraTest::ManagedDirectory();
            if (entry.brokenEngine)
            {
                managed = bundle.Join("managed");
                std::filesystem::create_directories(managed);
                for (const char* assembly : SampleData::kSampleAssemblies)
                    std::filesystem::copy_file(NerraTest::ManagedDirectory() + "/" + assembly, managed + "/" + assembly);
                std::ofstream(managed + "/NerraEngine.dll", std::ios::trunc) << "not an assembly";
            }
            const std::string tool = NerraBuild::Path("sampledata") + " --managed '" + managed + "'";
            const std::string data = bundle.Join("Data");
            std::string arguments = " --out '" + data + "'";
            if (entry.scriptClass != nullptr)
                arguments += std::string(" --script-class ") + entry.scriptClass + " --script-assembly '" +
                             NerraTest::ManagedDirectory() + "/PlayerTestScripts.dll'";
            const ProcessResult written = RunProcess(tool + arguments, true);
            ASSERT_EQ(0, written.status) << name << "\n" << written.output;
            if (entry.toolSays != nullptr)
                EXPECT_NE(std::string::npos, written.output.find(entry.toolSays)) << name << "\n" << written.output;
            else
                EXPECT_EQ(std::string::npos, written.output.find("without fields")) << name << "\n" << written.output;

            NerraTest::ScopedEnvironment xdg("XDG_DATA_HOME", bundle.Join("xdg").c_str());
            const ProcessResult result = RunProcess(NerraBuild::Path("player") + " --data '" + data + "' --frames 3", true);
            EXPECT_EQ(0, result.status) << name << "\n" << result.output;
            EXPECT_EQ(std::string::npos, result.output.find("is corrupted")) << name << "\n" << result.output;
            EXPECT_EQ(std::string::npos, result.output.find("out of bounds")) << name << "\n" << result.output;
            EXPECT_NE(std::string::npos, result.output.find(entry.playerSays)) << name << "\n" << result.output;
        }
    }

    // A process whose script runtime runs already (this one, once its engine is up) has the same folder written
    // as the tool writes, byte for byte: the behaviours carry their classes' fields, and the player reads every
    // object within its bounds.
    TEST(PlayerStartup, DataWrittenBesideARunningScriptRuntimeIsTheToolsByteForByte)
    {
        PlayerTest::EnsureEngine();
        const auto files = [](const std::string& folder) {
            std::map<std::string, std::string> found;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            {
                if (!entry.is_regular_file())
                    continue;
                std::string bytes;
                EXPECT_TRUE(ReadStringFromFile(&bytes, entry.path().string())) << entry.path();
                found[std::filesystem::relative(entry.path(), folder).string()] = bytes;
            }
            return found;
        };
        const struct
        {
            const char* scriptClass;   // null: the game's start-up
            const char* playerSays;
        } cases[] = {
            { nullptr, "AppBootstrap: game flow" },
            { "FieldDefaultsReport",
                "FieldDefaultsReport: count 12345, label 'kept label', scale 2.5, offset 1.5 -2 4.25, marks 3 7 9, "
                "picture null, armed True" },
        };
        for (const auto& entry : cases)
        {
            const std::string name = entry.scriptClass ? entry.scriptClass : "the game's start-up";
            NerraTest::TemporaryFolder bundle;
            std::string arguments = " --managed '" + NerraTest::ManagedDirectory() + "' --out '" + bundle.Join("tool/Data") + "'";
            SampleData::Options options;
            options.dataFolder = bundle.Join("here/Data");
            options.managedSource = NerraTest::ManagedDirectory();
            options.gameStartup = entry.scriptClass == nullptr;
            if (entry.scriptClass != nullptr)
            {
                options.scriptClass = entry.scriptClass;
                options.scriptAssembly = NerraTest::ManagedDirectory() + "/PlayerTestScripts.dll";
                arguments += std::string(" --script-class ") + entry.scriptClass + " --script-assembly '" +
                             options.scriptAssembly + "'";
            }
            const ProcessResult tool = RunProcess(NerraBuild::Path("sampledata") + arguments, true);
            ASSERT_EQ(0, tool.status) << name << "\n" << tool.output;
            std::string error;
            ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << name << ": " << error;

            const auto expected = files(bundle.Join("tool/Data"));
            const auto written = files(options.dataFolder);
            ASSERT_GT(expected.count("mainData"), 0u) << name;
            EXPECT_EQ(expected.size(), written.size()) << name;
            for (const auto& [file, bytes] : expected)
            {
                const auto same = written.find(file);
                ASSERT_NE(same, written.end()) << name << ": " << file;
                EXPECT_EQ(bytes.size(), same->second.size()) << name << ": " << file;
                EXPECT_TRUE(bytes == same->second) << name << ": " << file;
            }

            NerraTest::ScopedEnvironment xdg("XDG_DATA_HOME", bundle.Join("xdg").c_str());
            const ProcessResult result =
                RunProcess(NerraBuild::Path("player") + " --data '" + options.dataFolder + "' --frames 3", true);
            EXPECT_EQ(0, result.status) << name << "\n" << result.output;
            EXPECT_EQ(std::string::npos, result.output.find("is corrupted")) << name << "\n" << result.output;
            EXPECT_NE(std::string::npos, result.output.find(entry.playerSays)) << name << "\n" << result.output;
        }
    }

    // The options travel to the tool as text: every field comes back as it was, whatever characters the texts
    // hold; a line the text does not know is refused with its number.
    TEST(PlayerStartup, TheSampleDataOptionsComeBackFromTheirTextAndABrokenLineIsRefused)
    {
        SampleData::Options options;
        options.dataFolder = "/tmp/a folder\twith a tab/Data";
        options.managedSource = "C:\\managed\\";
        options.shaderSource = "shaders\nnext line";
        options.writeMainData = false;
        options.scriptClass = "FieldDefaultsReport";
        options.scriptAssembly = "Scripts.dll";
        options.logConsole = false;
        options.cameraScript = "CircleMask";
        options.gpuSkinning = true;
        options.allowGLES3 = true;
        options.debugBuild = false;
        options.cameraRenderingPath = 2;
        options.trustedRootFolder = "roots";
        options.firstLevel = SampleData::kUIDemoLevel;
        options.contentFolder = "content";
        options.gameStartup = true;
        options.checkLayout = true;
        options.levels = { "Second", "", "Third\\" };
        options.serviceSettings = { { "FlurryApiKey", "" }, { "GameServerAddress", "http://a\tb" } };
        const std::string text = SampleData::FormatOptions(options);
        SampleData::Options read;
        read.scriptClass = "left over";
        std::string error;
        ASSERT_TRUE(SampleData::ParseOptions(text, read, error)) << error << "\n" << text;
        EXPECT_EQ(options.dataFolder, read.dataFolder);
        EXPECT_EQ(options.managedSource, read.managedSource);
        EXPECT_EQ(options.shaderSource, read.shaderSource);
        EXPECT_FALSE(read.writeMainData);
        EXPECT_EQ(options.scriptClass, read.scriptClass);
        EXPECT_EQ(options.scriptAssembly, read.scriptAssembly);
        EXPECT_FALSE(read.logConsole);
        EXPECT_EQ(options.cameraScript, read.cameraScript);
        EXPECT_TRUE(read.gpuSkinning);
        EXPECT_TRUE(read.allowGLES3);
        EXPECT_FALSE(read.debugBuild);
        EXPECT_EQ(2, read.cameraRenderingPath);
        EXPECT_EQ(options.trustedRootFolder, read.trustedRootFolder);
        EXPECT_EQ(options.firstLevel, read.firstLevel);
        EXPECT_EQ(options.contentFolder, read.contentFolder);
        EXPECT_TRUE(read.gameStartup);
        EXPECT_TRUE(read.checkLayout);
        EXPECT_EQ(options.levels, read.levels);
        EXPECT_EQ(options.serviceSettings, read.serviceSettings);
        EXPECT_EQ(text, SampleData::FormatOptions(read));
        // Empty lists stay empty rather than taking the defaults.
        SampleData::Options bare;
        bare.serviceSettings.clear();
        ASSERT_TRUE(SampleData::ParseOptions(SampleData::FormatOptions(bare), read, error)) << error;
        EXPECT_TRUE(read.serviceSettings.empty());
        EXPECT_TRUE(read.levels.empty());

        const struct
        {
            const char* line;
            const char* reason;
        } refused[] = {
            { "colour\tred", "'colour\tred' is not an option" },
            { "gpuSkinning\tyes", "'gpuSkinning\tyes' is not an option" },
            { "cameraRenderingPath\t-1", "is not an option" },
            { "scriptClass", "is not an option" },
            { "level\ta\tb", "is not an option" },
            { "serviceSetting\tFlurryApiKey", "is not an option" },
            { "dataFolder\tends in \\", "a broken escape" },
            { "dataFolder\t\\q", "a broken escape" },
        };
        for (const auto& entry : refused)
        {
            error.clear();
            EXPECT_FALSE(SampleData::ParseOptions("scriptClass\tSampleStore\n" + std::string(entry.line) + "\n", read, error))
                << entry.line;
            EXPECT_NE(std::string::npos, error.find(std::string("options line 2: "))) << entry.line << ": " << error;
            EXPECT_NE(std::string::npos, error.find(entry.reason)) << entry.line << ": " << error;
        }
    }

    // A user ships root certificates for the game's HTTP client: every ".pem" file of the folder, by name, as
    // a text asset of the roots folder; a folder without one is refused with status 1.
    TEST(PlayerStartup, TheSampleDataToolShipsAFolderOfRootCertificates)
    {
        NerraTest::TemporaryFolder bundle;
        const std::string roots = bundle.Join("roots");
        std::filesystem::create_directories(roots);
        const char* pem = "-----BEGIN CERTIFICATE-----\n";
        for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
                 { "b-second.pem", std::string(pem) + "B\n" }, { "a-first.pem", std::string(pem) + "A\n" },
                 { "notes.txt", "not a root\n" } })
        {
            std::ofstream out(roots + "/" + name, std::ios::binary);
            out << text;
        }
        const std::string data = bundle.Join("Data");
        const std::string tool = NerraBuild::Path("sampledata") + " --managed '" + NerraTest::ManagedDirectory() + "'";
        const ProcessResult written = RunProcess(tool + " --out '" + data + "' --script-class TrustedRootReport " +
                                                     "--script-assembly '" + NerraTest::ManagedDirectory() +
                                                     "/PlayerTestScripts.dll' --trusted-roots '" + roots + "'",
            true);
        ASSERT_EQ(0, written.status) << written.output;
        NerraTest::ScopedEnvironment xdg("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result = RunProcess(NerraBuild::Path("player") + " --data '" + data + "' --frames 50", true);
        EXPECT_EQ(0, result.status) << result.output;
        const size_t count = result.output.find("TrustedRootReport: count 2");
        const size_t first = result.output.find("TrustedRootReport: a-first -----BEGIN CERTIFICATE-----");
        const size_t second = result.output.find("TrustedRootReport: b-second -----BEGIN CERTIFICATE-----");
        ASSERT_NE(std::string::npos, count) << result.output;
        ASSERT_NE(std::string::npos, first) << result.output;
        ASSERT_NE(std::string::npos, second) << result.output;
        EXPECT_LT(first, second);

        std::filesystem::remove(roots + "/a-first.pem");
        std::filesystem::remove(roots + "/b-second.pem");
        const ProcessResult refused = RunProcess(tool + " --out '" + bundle.Join("Other") + "' --trusted-roots '" + roots + "'", true);
        EXPECT_EQ(1, refused.status) << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find("cannot list the .pem files in " + roots)) << refused.output;
    }

    // The stage of the sample level shows the shared sample mesh: a script reads it through the filter
    // as the file holds it.
    TEST(PlayerStartup, AScriptReadsTheStageMeshAsTheFileHoldsIt)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "StageMeshReport");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        const SampleData::PrimitiveGeometry sphere = SampleData::MakeSphereGeometry();

        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 1000", true);
        EXPECT_EQ(0, result.status) << result.output;
        const std::string expected[] = {
            "StageMeshReport: name SampleSphere Instance",
            "StageMeshReport: vertices " + std::to_string(sphere.vertices.size()),
            "StageMeshReport: indices " + std::to_string(sphere.indices.size()),
            "StageMeshReport: extent 0.50 0.50 0.50",
        };
        for (const std::string& line : expected)
            EXPECT_NE(std::string::npos, result.output.find(line)) << line << "\n" << result.output;
    }

    // The stage's renderer answers its mesh's bounds where the script moved the stage.
    TEST(PlayerStartup, AScriptReadsTheStageRenderersBoundsWhereItMovedTheStage)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "StageBoundsReport");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;

        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 1000", true);
        EXPECT_EQ(0, result.status) << result.output;
        const std::string moved = "1.50 -2.00 4.00 / 0.50 0.50 0.50";
        EXPECT_NE(std::string::npos, result.output.find("StageBoundsReport: renderer " + moved)) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("StageBoundsReport: mesh " + moved)) << result.output;
    }

    long LoggedKilobytes(const std::string& output, const std::string& label)
    {
        const size_t at = output.find(label);
        return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + label.size(), nullptr, 10);
    }

    // The game centre's operations complete on one worker of the service, which the shell's shut-down
    // stops: the address space stays flat over many operations and the process ends cleanly.
    TEST(PlayerStartup, AGameThatUsesTheGameCentreKeepsItsMemoryFlatAndExitsWithStatusZero)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "GameCentreSession");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;

        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        // One malloc arena: a player thread that first allocates during the measured window (the sample level's
        // sound runs a listener script on the mixer thread) would otherwise reserve a new 64 MB arena of address
        // space, which says nothing about what the operations keep.
        NerraTest::ScopedEnvironment arenas("MALLOC_ARENA_MAX", "1");
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 1000", true);
        EXPECT_EQ(0, result.status) << result.output;
        const char* const inOrder[] = {
            "GameCentreSession: authenticated True",
            "GameCentreSession: progress 50 True",
            "GameCentreSession: progress 100 True",
            "Already reported first.win",
            "GameCentreSession: progress 100 False",
            "GameCentreSession: scores 50 of 50",
        };
        size_t from = 0;
        for (const char* line : inOrder)
        {
            const size_t at = result.output.find(line, from);
            ASSERT_NE(std::string::npos, at) << line << "\n" << result.output;
            from = at;
        }
        const long before = LoggedKilobytes(result.output, "GameCentreSession: address space before scores ");
        const long after = LoggedKilobytes(result.output, "GameCentreSession: address space after scores ");
        ASSERT_GT(before, 0) << result.output;
        ASSERT_GT(after, 0) << result.output;
        EXPECT_LT(after - before, 64 * 1024) << "grew from " << before << " kB to " << after << " kB";
    }

    // A game script compiled with symbols inside the data folder, as a game's own scripts are. Its log
    // callback prints what it receives.
    const char kThrowerSource[] =
        "using System;\n"
        "using System.Runtime.CompilerServices;\n"
        "using NerraEngine;\n"
        "\n"
        "public class Thrower : MonoBehaviour\n"
        "{\n"
        "    [MethodImpl(MethodImplOptions.NoInlining)]\n"
        "    static int Deep()\n"
        "    {\n"
        "        return int.Parse(\"not a number\");\n"
        "    }\n"
        "\n"
        "    [MethodImpl(MethodImplOptions.NoInlining)]\n"
        "    static void Middle()\n"
        "    {\n"
        "        try { Deep(); }\n"
        "        catch (Exception e) { throw new ArgumentException(\"middle\", e); }\n"
        "    }\n"
        "\n"
        "    static void Report(string condition, string stackTrace, LogType type)\n"
        "    {\n"
        "        Console.Write(\"log callback: \" + condition + \"\\n\" + stackTrace + \"end of log callback\\n\");\n"
        "    }\n"
        "\n"
        "    void Awake()\n"
        "    {\n"
        "        Application.SetLogCallback(Report);\n"
        "    }\n"
        "\n"
        "    void Update()\n"
        "    {\n"
        "        try { Middle(); }\n"
        "        catch (Exception e) { throw new InvalidOperationException(\"outer\", e); }\n"
        "    }\n"
        "}\n";

    // The number of the first source line holding the text.
    std::string LineOf(const std::string& text)
    {
        const std::string source = kThrowerSource;
        const size_t at = source.find(text);
        return std::to_string(1 + std::count(source.begin(), source.begin() + std::ptrdiff_t(at), '\n'));
    }

    // The script's exception from Update, logged: the innermost message; the traces innermost first with a
    // rethrow line before each outer one, in the engine's form, relative to the data folder; the entry at
    // the script's line of the innermost throw.
    TEST(PlayerStartup, AScriptsExceptionInUpdateIsLoggedAtItsOwnFileAndLine)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        options.scriptClass = "Thrower";
        options.scriptAssembly = bundle.Join("Thrower.dll");
        // The level's log console would take the one log callback from the script.
        options.logConsole = false;
        const std::string source = options.dataFolder + "/Scripts/Thrower.cs";
        ASSERT_TRUE(CreateDirectoryRecursive(options.dataFolder + "/Scripts"));
        ASSERT_TRUE(WriteBytesToFile(kThrowerSource, sizeof(kThrowerSource) - 1, source));
        const ProcessResult compiled = RunProcess(NerraBuild::Path("mcs") + " -nologo -debug -target:library -r:'" +
            NerraTest::ManagedDirectory() + "/NerraEngine.dll' -out:'" + options.scriptAssembly + "' '" + source + "'",
            true);
        ASSERT_EQ(0, compiled.status) << compiled.output;
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        // The symbols go beside the assembly.
        std::string symbols;
        ASSERT_TRUE(ReadStringFromFile(&symbols, options.scriptAssembly + ".mdb"));
        ASSERT_TRUE(WriteBytesToFile(symbols.data(), symbols.size(), options.dataFolder + "/Managed/Thrower.dll.mdb"));

        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 1", true);
        EXPECT_EQ(0, result.status) << result.output;
        const std::string& out = result.output;
        const std::string at = " (at Scripts/Thrower.cs:";
        const size_t begin = out.find("log callback: FormatException: ");
        ASSERT_NE(std::string::npos, begin) << out;
        const size_t end = out.find("end of log callback\n", begin);
        ASSERT_NE(std::string::npos, end) << out;
        const std::string trace = out.substr(begin, end - begin);
        // The base library's frame just above the script's keeps no location; the frames below the
        // innermost throw come once, after their own rethrow line.
        const size_t parse = trace.find("\nSystem.Int32.Parse (System.String s)\n");
        const size_t deep = trace.find("\nThrower.Deep ()" + at + LineOf("int.Parse") + ")\n");
        const size_t middleRethrow = trace.find("\nRethrow as ArgumentException: middle\n");
        const size_t middle = trace.find("\nThrower.Middle ()" + at + LineOf("\"middle\"") + ")\n");
        const size_t outerRethrow = trace.find("\nRethrow as InvalidOperationException: outer\n");
        const size_t update = trace.find("\nThrower.Update ()" + at + LineOf("\"outer\"") + ")\n");
        for (size_t found : { parse, deep, middleRethrow, middle, outerRethrow, update })
            ASSERT_NE(std::string::npos, found) << trace;
        EXPECT_EQ(parse + trace.substr(parse + 1).find('\n') + 1, deep) << trace;
        EXPECT_LT(deep, middleRethrow);
        EXPECT_LT(middleRethrow, middle);
        EXPECT_LT(middle, outerRethrow);
        EXPECT_LT(outerRethrow, update);
        // None of the runtime's raw forms, nor the engine's own invocation; base-library frames (they
        // have no symbols) name no file.
        for (const std::string& raw : { std::string("[0x"), std::string("  in "), std::string("(wrapper"),
                                        std::string("\nat "), options.dataFolder })
            EXPECT_EQ(std::string::npos, trace.find(raw)) << raw << "\n" << trace;
        for (size_t line = trace.find("\nSystem."); line != std::string::npos; line = trace.find("\nSystem.", line + 1))
            EXPECT_EQ(std::string::npos, trace.substr(line, trace.find('\n', line + 1) - line).find("(at ")) << trace;
        // The log entry carries the script's file and the line of the innermost throw.
        EXPECT_NE(std::string::npos, out.find("(Filename: Scripts/Thrower.cs Line: " + LineOf("int.Parse") + ")"))
            << out;
    }

    TEST(PlayerStartup, BadCommandLinesAreRefusedWithTheUsageText)
    {
        SampleBundle sample;
        const char* const commandLines[] = {
            "--data Data --frames 0",
            "--data Data --frames abc",
            "--data Data --frames 99999999999",
            "--data Data --frames -3",
            "--data Data --frames 5x",
            "--data Data --frames",
            "--data Data --screenshot-dir",
            "--data Data --fast",
            "--frames 2",
        };
        for (const char* arguments : commandLines)
        {
            const ProcessResult result = sample.Run(arguments);
            EXPECT_EQ(2, result.status) << arguments << "\n" << result.output;
            EXPECT_NE(std::string::npos, result.output.find("usage: nerra-player --data <folder>")) << arguments;
            EXPECT_EQ(std::string::npos, result.output.find("applicationDidFinishLaunching")) << arguments;
        }
    }

    TEST(PlayerStartup, AMissingScreenshotFolderIsCreatedAndTheShotStored)
    {
        SampleBundle sample;
        const ProcessResult result = sample.Run("--data Data --frames 2 --screenshot-dir shots/first/");
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("Failed to store screen shot")) << result.output;
        EXPECT_TRUE(IsFileCreated(sample.bundle.Join("shots/first/screenshot.png"))) << result.output;

        // A folder that cannot be made (a file stands in its way) stops the player before it starts.
        ASSERT_TRUE(WriteBytesToFile("x", 1, sample.bundle.Join("blocked")));
        const ProcessResult blocked = sample.Run("--data Data --frames 2 --screenshot-dir blocked/shots");
        EXPECT_EQ(2, blocked.status) << blocked.output;
        EXPECT_NE(std::string::npos, blocked.output.find("cannot create the screenshot folder: ")) << blocked.output;
        EXPECT_EQ(std::string::npos, blocked.output.find("applicationDidFinishLaunching")) << blocked.output;

        // A shot that cannot be stored (a folder stands where the file goes) fails the run with the message.
        ASSERT_TRUE(CreateDirectoryRecursive(sample.bundle.Join("taken/screenshot.png")));
        const ProcessResult unstored = sample.Run("--data Data --frames 2 --screenshot-dir taken");
        EXPECT_EQ(1, unstored.status) << unstored.output;
        EXPECT_NE(std::string::npos, unstored.output.find("Failed to store screen shot")) << unstored.output;
    }

    TEST(PlayerStartup, TheVersionLineIsPrintedOnce)
    {
        PlayerTest::EnsureEngine();
        NerraTest::LogCapture capture;
        EXPECT_TRUE(InitializeEngineGraphics());
        EXPECT_EQ(std::string::npos, capture.ConsoleText().find("Initialize engine version"));
    }

    // Every method the player's assemblies declare as an internal call has a native function.
    TEST(PlayerStartup, EveryInternalCallHasANativeFunction)
    {
        PlayerTest::EnsureEngine();
        std::vector<std::string> missing;
        int checked = 0;
        for (const char* name : { "NerraEngine.dll", "Assembly-CSharp.dll" })
        {
            const std::string path = NerraTest::ManagedDirectory() + "/" + name;
            MonoAssembly* assembly = mono_domain_assembly_open(mono_get_root_domain(), path.c_str());
            ASSERT_NE(nullptr, assembly) << path;
            MonoImage* image = mono_assembly_get_image(assembly);
            const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
            for (int row = 1; row <= types; ++row)
            {
                MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row));
                if (klass == nullptr)
                    continue;
                void* iterator = nullptr;
                while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
                {
                    uint32_t implementation = 0;
                    mono_method_get_flags(method, &implementation);
                    if ((implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
                        continue;
                    ++checked;
                    if (mono_lookup_internal_call(method) == nullptr)
                        missing.push_back(std::string(mono_class_get_namespace(klass)) + "." +
                            mono_class_get_name(klass) + "::" + mono_method_get_name(method));
                }
            }
        }
        EXPECT_GT(checked, 0);
        EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    }

    // The sample level with the root's script replaced by one of the player test scripts (none: the
    // sample's own), run for a number of frames.
    ProcessResult RunSampleFrames(const std::string& scriptClass, int frames)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        if (!scriptClass.empty())
        {
            options.scriptClass = scriptClass;
            options.scriptAssembly = NerraTest::ManagedDirectory() + "/PlayerTestScripts.dll";
        }
        std::string error;
        EXPECT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        return RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames " +
                              std::to_string(frames),
            true);
    }

    // The player on sample data whose level 0 root carries that script of the game's scripts, run `runs`
    // times over the one bundle and its persistent folder ("xdg" in the bundle).
    std::vector<ProcessResult> RunGameScript(const std::string& scriptClass, int runs,
        const NerraTest::TemporaryFolder& bundle)
    {
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        options.scriptClass = scriptClass;
        std::string error;
        EXPECT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        // A run changes the persistent folder, so it must not be made twice: the runs start with the leak
        // checker's setting that RunProcess would take for its second try after the tracer's crash at exit.
        const char* leakOptions = std::getenv("LSAN_OPTIONS");
        NerraTest::ScopedEnvironment lsan("LSAN_OPTIONS",
            std::string(leakOptions != nullptr && *leakOptions != 0 ? std::string(leakOptions) + ":" : "") +
                "intercept_tls_get_addr=0");
        std::vector<ProcessResult> results;
        for (int run = 0; run < runs; ++run)
            results.push_back(
                RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 100000", true));
        return results;
    }

    // Level 0's root plays its looping clip on its own: the fighter has moved along x within the clip's
    // range when its script looks at frame 30.
    TEST(PlayerStartup, TheSampleLevelPlaysItsLoopingClipAutomatically)
    {
        const ProcessResult result = RunSampleFrames("", 30);
        EXPECT_EQ(0, result.status) << result.output;
        const size_t line = result.output.find("SampleFighter: frame 30 x=");
        ASSERT_NE(std::string::npos, line) << result.output;
        float x = -1.0f, y = -1.0f;
        char playing[8] = {};
        ASSERT_EQ(3, std::sscanf(result.output.c_str() + line, "SampleFighter: frame 30 x=%f y=%f playing=%7s", &x, &y,
                         playing))
            << result.output;
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 1.0f);
        EXPECT_EQ(0.0f, y);
        EXPECT_STREQ("True", playing);
        EXPECT_EQ(std::string::npos, result.output.find("could not be played")) << result.output;
    }

    // Saves the player "u-1" in the settings of XDG_DATA_HOME (the sample level SampleSavedPlayer, written into
    // the bundle's Seed/Data and run), then writes the options' data.
    ::testing::AssertionResult SavePlayerAndWriteData(const NerraTest::TemporaryFolder& bundle,
        const SampleData::Options& options)
    {
        SampleData::Options seed;
        seed.dataFolder = bundle.Join("Seed/Data");
        seed.managedSource = NerraTest::ManagedDirectory();
        seed.scriptClass = "SampleSavedPlayer";
        std::string error;
        if (!SampleData::WriteSampleDataFolder(seed, error) || !SampleData::WriteSampleDataFolder(options, error))
            return ::testing::AssertionFailure() << error;
        const ProcessResult saved =
            RunProcess(NerraBuild::Path("player") + " --data " + seed.dataFolder + " --frames 60", true);
        if (saved.output.find("SampleSavedPlayer: saved u-1") == std::string::npos)
            return ::testing::AssertionFailure() << "the player was not saved\n" << saved.output;
        return ::testing::AssertionSuccess();
    }

    // The sample's reporters (the greeter and the walker log on every frame, the ear runs script code on the
    // mixer thread for every block, the log console keeps every line) stand in the sample's level 0 and not in
    // the game's: there the game starts, and neither a frame, the console's key nor the mixer reaches them. The
    // player is saved first (the sample level SampleSavedPlayer), so that the title keeps level 0 in place.
    TEST(PlayerStartup, TheGamesLevelCarriesNoneOfTheSamplesReporters)
    {
        const char* reporters[] = { "SampleGreeter: ", "SampleWalker: ", "SampleEar: ", "Console: shown" };
        for (const bool game : { false, true })
        {
            const std::string name = game ? "the game's level" : "the sample's level";
            NerraTest::TemporaryFolder bundle;
            NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
            SampleData::Options options;
            options.dataFolder = bundle.Join("Data");
            options.managedSource = NerraTest::ManagedDirectory();
            options.gameStartup = game;
            // The game's release build: its debug build has a log console of its own on the same key.
            options.debugBuild = !game;
            ASSERT_TRUE(SavePlayerAndWriteData(bundle, options));
            {
                std::ofstream script(bundle.Join("input.txt"));
                script << "50 key 96 down\n"
                          "51 key 96 up\n";
            }
            const ProcessResult result = RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder +
                    " --frames 70 --input-script " + bundle.Join("input.txt"),
                true);
            EXPECT_EQ(0, result.status) << name << "\n" << result.output;
            EXPECT_EQ(game, result.output.find("AppBootstrap: game flow") != std::string::npos) << name << "\n"
                                                                                                << result.output;
            for (const char* reporter : reporters)
                EXPECT_EQ(game, result.output.find(reporter) == std::string::npos)
                    << name << ": " << reporter << "\n" << result.output;
        }
    }

    // --timings on the game's level with a saved player: the start-up's phases in the order they pass, each
    // later than the one before, the title's first frame among them; then the frames' summary at the end.
    TEST(PlayerStartup, TheTimingsSayTheStartUpsPhasesInOrderAndSumUpTheFrames)
    {
        NerraTest::TemporaryFolder bundle;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        options.gameStartup = true;
        ASSERT_TRUE(SavePlayerAndWriteData(bundle, options));
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 40 --timings", true);
        ASSERT_EQ(0, result.status) << result.output;

        const char* phases[] = { "the player's arguments read", "the application launched", "the first frame ended",
            "the title's first frame ended" };
        double last = 0.0;
        size_t at = 0;
        for (const char* phase : phases)
        {
            std::smatch match;
            const std::regex line(std::string("Timings: ") + phase + ": ([0-9.]+) ms since the process started\n");
            const std::string rest = result.output.substr(at);
            ASSERT_TRUE(std::regex_search(rest, match, line)) << phase << " after the phases before it\n" << result.output;
            const double ms = std::stod(match[1]);
            EXPECT_GE(ms, last) << phase;
            EXPECT_GT(ms, 0.0) << phase;
            last = ms;
            at += size_t(match.position(0) + match.length(0));
        }
        std::smatch summary;
        const std::regex figures("Timings: 39 frames: CPU ms min ([0-9.]+) median ([0-9.]+) p95 ([0-9.]+) max ([0-9.]+); "
                                 "wall ms min ([0-9.]+) median ([0-9.]+) p95 ([0-9.]+) max ([0-9.]+)\n");
        const std::string rest = result.output.substr(at);
        ASSERT_TRUE(std::regex_search(rest, summary, figures)) << result.output;
        for (int start : { 1, 5 })
        {
            for (int i = start; i < start + 3; ++i)
                EXPECT_LE(std::stod(summary[i]), std::stod(summary[i + 1])) << result.output;
        }
        EXPECT_GT(std::stod(summary[6]), 0.0) << "a frame's median wall time\n" << result.output;
    }

    // Level 0's sound: the camera's listener script measures the looping tone as the kit mixes it (headless,
    // to no output), the title's music loop beside it left out: amplitude times volume, panned to the centre by
    // cos(pi / 4) on each channel, a sine's RMS 1 / sqrt 2 of its peak. The process quits clean.
    TEST(PlayerStartup, TheSampleListenerHearsTheLoopingToneAtItsLevel)
    {
        const ProcessResult result = RunSampleFrames("", 40);
        EXPECT_EQ(0, result.status) << result.output;
        const size_t line = result.output.find("SampleEar: rms=");
        ASSERT_NE(std::string::npos, line) << result.output;
        double rms = 0;
        long samples = 0;
        ASSERT_EQ(2, std::sscanf(result.output.c_str() + line, "SampleEar: rms=%lf samples=%ld", &rms, &samples))
            << result.output;
        const double amplitude = std::lround(SampleData::kSampleToneAmplitude * 32767.0) / 32768.0;
        const double expected = amplitude * SampleData::kSampleToneVolume * std::cos(3.14159265358979323846 / 4) /
            std::sqrt(2.0);
        EXPECT_NEAR(expected, rms, 0.01 * expected);
        EXPECT_GE(samples, 2 * 8820);
    }

    // Level 0's walker: its script sets "Walking" after 20 frames, its Animator shows Walk by frame 40,
    // and from then on root motion moves it along z by the walk's displacement, one unit a second, every
    // frame: also across the ends of the looping clip, for as long as the player runs.
    TEST(PlayerStartup, TheSampleWalkerWalksOnceItsBoolIsSet)
    {
        const ProcessResult result = RunSampleFrames("", 160);
        EXPECT_EQ(0, result.status) << result.output;
        const size_t state = result.output.find("SampleWalker: frame 40 pathHash=");
        ASSERT_NE(std::string::npos, state) << result.output;
        int pathHash = 0;
        char walk[8] = {};
        ASSERT_EQ(2, std::sscanf(result.output.c_str() + state, "SampleWalker: frame 40 pathHash=%d walk=%7s", &pathHash,
                         walk))
            << result.output;
        EXPECT_EQ(int32_t(ComputeCRC32("Base.Walk")), pathHash);
        EXPECT_STREQ("True", walk);
        const size_t position = result.output.find("SampleWalker: frame 60 x=");
        ASSERT_NE(std::string::npos, position) << result.output;
        float x = -1.0f, z = -1.0f;
        ASSERT_EQ(2, std::sscanf(result.output.c_str() + position, "SampleWalker: frame 60 x=%f z=%f", &x, &z))
            << result.output;
        EXPECT_EQ(0.0f, x);
        EXPECT_GT(z, 0.0f);

        // Each frame's step once the walk plays alone (the first frame that shows Walk may still hold the
        // end of the blend from Idle).
        struct Step
        {
            int frame;
            float dt, z;
            bool walking;
        };
        std::vector<Step> steps;
        for (size_t at = result.output.find("SampleWalker: step "); at != std::string::npos;
             at = result.output.find("SampleWalker: step ", at + 1))
        {
            Step step{};
            char walking[8] = {};
            ASSERT_EQ(4, std::sscanf(result.output.c_str() + at, "SampleWalker: step %d dt=%f z=%f walk=%7s", &step.frame,
                             &step.dt, &step.z, walking))
                << result.output.substr(at, 80);
            step.walking = std::string(walking) == "True";
            steps.push_back(step);
        }
        ASSERT_FALSE(steps.empty()) << result.output;
        EXPECT_EQ(20, steps.front().frame);
        size_t first = 0;
        while (first < steps.size() && !steps[first].walking)
            ++first;
        ASSERT_LT(first + 101, steps.size()) << "100 frames of walking after the blend";
        int checked = 0;
        for (size_t i = first + 1; i < steps.size(); ++i)
        {
            ASSERT_TRUE(steps[i].walking) << steps[i].frame;
            EXPECT_EQ(steps[i - 1].frame + 1, steps[i].frame);
            EXPECT_NEAR(steps[i].z - steps[i - 1].z, steps[i].dt * 1.0f, 1e-3f) << "frame " << steps[i].frame;
            ++checked;
        }
        EXPECT_GE(checked, 100);
        // Past the clip's one unit: it kept walking through the ends of its loops.
        EXPECT_GT(steps.back().z, 1.5f);
    }

    // The sample level's drop: the ball's and the floor's scripts each log "OnCollisionEnter" once, naming the
    // other side's collider and whether it has a body, in the step after the one whose hand-computed fall
    // brings the ball within the skin width of the floor (the kit finds a touch from the poses a step starts
    // with).
    TEST(PlayerStartup, TheSampleDropTellsTheBallAndTheFloorOnceInTheStepItLands)
    {
        const ProcessResult result = RunSampleFrames("", 150);
        EXPECT_EQ(0, result.status) << result.output;
        const float g = 9.81f, dt = 0.02f, top = 3.0f, radius = 0.5f, skin = 0.01f;
        int reached = 1;
        while (top - g * dt * dt * float(reached * (reached + 1)) / 2 > radius + skin)
            ++reached;
        const std::string landed = " step=" + std::to_string(reached + 1) + "\n";
        const std::string lines[] = {
            std::string("SampleContactLogger: ") + SampleData::kSampleDropBallObject + " OnCollisionEnter " +
                SampleData::kSampleDropFloorObject + " rigidbody=null" + landed,
            std::string("SampleContactLogger: ") + SampleData::kSampleDropFloorObject + " OnCollisionEnter " +
                SampleData::kSampleDropBallObject + " rigidbody=body" + landed,
        };
        for (const std::string& line : lines)
        {
            const size_t at = result.output.find(line);
            ASSERT_NE(std::string::npos, at) << line << result.output;
            EXPECT_EQ(std::string::npos, result.output.find(line, at + 1)) << "twice: " << line;
        }
        size_t enters = 0;
        for (size_t at = result.output.find(" OnCollisionEnter "); at != std::string::npos;
             at = result.output.find(" OnCollisionEnter ", at + 1))
            ++enters;
        EXPECT_EQ(2u, enters) << result.output;
    }

    // The sample clip's events, at 0, 0.5 and 1 of each loop of its second, reach the level's script in
    // that order, loop after loop.
    TEST(PlayerStartup, TheSampleClipsEventsFireInOrderEveryLoop)
    {
        const ProcessResult result = RunSampleFrames("", 130);
        EXPECT_EQ(0, result.status) << result.output;
        std::vector<float> marks;
        std::vector<int> updates;
        for (size_t at = result.output.find("SampleGreeter: mark "); at != std::string::npos;
             at = result.output.find("SampleGreeter: mark ", at + 1))
        {
            float mark = -1.0f;
            int update = -1;
            ASSERT_EQ(2, std::sscanf(result.output.c_str() + at, "SampleGreeter: mark %f in update %d", &mark, &update));
            marks.push_back(mark);
            updates.push_back(update);
        }
        ASSERT_GE(marks.size(), 9u) << result.output;
        const float expected[3] = {0.0f, 0.5f, 1.0f};
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(expected[i % 3], marks[i]) << i;
        for (size_t i = 1; i < updates.size(); ++i)
            EXPECT_LE(updates[i - 1], updates[i]) << i;
    }

    // The bound child goes while the clip plays: the bindings are made again without it, and the run
    // ends cleanly (a sanitizer report would end it otherwise).
    TEST(PlayerStartup, DestroyingTheAnimatedChildMidPlayIsSafe)
    {
        const ProcessResult result = RunSampleFrames("FighterDestroyer", 25);
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("FighterDestroyer: destroyed")) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("FighterDestroyer: children=0 playing=True")) << result.output;
    }

    // The coroutine services in the player: the sample script's sequence, timeout and job end in order and
    // its quit ends the run.
    TEST(PlayerStartup, TheCoroutineServicesRunInThePlayer)
    {
        NerraTest::TemporaryFolder bundle;
        const ProcessResult result = RunGameScript("SampleCoroutines", 1, bundle)[0];
        EXPECT_EQ(0, result.status) << result.output;
        size_t previous = 0;
        for (const char* line : { "SampleCoroutines: sequence ended", "SampleCoroutines: timeout ended, timed out True",
                 "SampleCoroutines: job finished" })
        {
            const size_t at = result.output.find(line, previous);
            ASSERT_NE(std::string::npos, at) << line << "\n" << result.output;
            previous = at;
        }
        EXPECT_EQ(std::string::npos, result.output.find("Exception")) << result.output;
    }
}

namespace
{
    // The game's https requests in the player, with the sample data shipping the test root: a chain ending in
    // it answers, a self-signed server fails the check, and the remote settings come over TLS. The runtime's
    // domain needs a configuration file for the class library's TLS; without the data folder's own the player
    // says so once and runs on the machine's.
    TEST(PlayerStartup, AScriptsHttpsRequestsInThePlayerAreCheckedAgainstTheShippedRoots)
    {
        const std::string fixtures = NerraTest::ManagedDirectory() + "/../Tests/TlsFixtures";
        NerraTest::LoopbackHttpServer trusted(
            [](const NerraTest::HttpRequest& request, NerraTest::HttpResponder& responder) {
                if (request.target == "/settings")
                    responder.Respond(200, "OK", "{\"greeting\":\"hello over tls\"}", { { "Content-Type", "application/json" } });
                else
                    responder.Respond(200, "OK", "secure hello");
            },
            fixtures + "/good.chain.pem", fixtures + "/good.key");
        NerraTest::LoopbackSelfSignedTlsServer selfSigned;
        for (bool ownConfiguration : { true, false })
        {
            NerraTest::TemporaryFolder bundle;
            SampleData::Options options;
            options.dataFolder = bundle.Join("Data");
            options.managedSource = NerraTest::ManagedDirectory();
            options.scriptClass = "HttpsProbe";
            options.scriptAssembly = NerraTest::ManagedDirectory() + "/PlayerGameTestScripts.dll";
            options.trustedRootFolder = fixtures + "/roots";
            for (auto& [key, value] : options.serviceSettings)
                if (key == "RemoteSettingsAddress")
                    value = trusted.Url("/settings");
            std::string error;
            ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
            const std::string config = options.dataFolder + "/Managed/" + kDomainConfigFileName;
            ASSERT_TRUE(std::filesystem::is_regular_file(config));
            if (!ownConfiguration)
                std::filesystem::remove(config);
            NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
            NerraTest::ScopedEnvironment cache("XDG_CACHE_HOME", bundle.Join("cache").c_str());
            NerraTest::ScopedEnvironment good("NERRA_PROBE_TRUSTED_URL", trusted.Url("/hello").c_str());
            NerraTest::ScopedEnvironment bad(
                "NERRA_PROBE_SELF_SIGNED_URL", ("https://127.0.0.1:" + std::to_string(selfSigned.Port()) + "/").c_str());
            const ProcessResult result =
                RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 100000", true);
            EXPECT_EQ(0, result.status) << result.output;
            EXPECT_NE(std::string::npos, result.output.find("HttpsProbe: trusted 200 secure hello")) << result.output;
            EXPECT_NE(std::string::npos, result.output.find("HttpsProbe: self-signed SecureConnectionException: ")) << result.output;
            EXPECT_NE(std::string::npos, result.output.find("HttpsProbe: greeting hello over tls")) << result.output;
            EXPECT_EQ(std::string::npos, result.output.find("TypeInitializationException")) << result.output;
            const std::string warning = "The data folder has no runtime configuration file " + config;
            const size_t first = result.output.find(warning);
            if (ownConfiguration)
                EXPECT_EQ(std::string::npos, first) << result.output;
            else
            {
                ASSERT_NE(std::string::npos, first) << result.output;
                EXPECT_EQ(std::string::npos, result.output.find(warning, first + 1)) << "said once\n" << result.output;
            }
        }
        EXPECT_EQ(0u, selfSigned.ApplicationBytes()) << "nothing was sent to the self-signed server";
    }
}

namespace
{
    // A script's ray through the middle of the sample camera's view (its near plane 0.3 m ahead, looking
    // along +z) meets the near box's face 29.5 m ahead: 29.2 m along the ray, though the far box is larger.
    TEST(PlayerStartup, AScriptsRayThroughTheViewsMiddleHitsTheNearerBoxAtItsFace)
    {
        NerraTest::TemporaryFolder bundle;
        const ProcessResult result = RunGameScript("SampleRayProbe", 1, bundle)[0];
        EXPECT_EQ(0, result.status) << result.output;
        const size_t line = result.output.find("SampleRayProbe: ");
        ASSERT_NE(std::string::npos, line) << result.output;
        char name[32] = {};
        float distance = -1.0f;
        ASSERT_EQ(2, std::sscanf(result.output.c_str() + line, "SampleRayProbe: hit %31s at %f", name, &distance))
            << result.output;
        EXPECT_STREQ(SampleData::kSampleNearBoxObject, name);
        EXPECT_NEAR(distance, 29.2f, 1e-3f);
        EXPECT_EQ(std::string::npos, result.output.find("Exception")) << result.output;
    }
}

namespace
{
    // The game's settings and texts in the player: the sample script logs a text of the packed English
    // table and counts its runs in the settings file, which the second run reads back.
    TEST(PlayerStartup, TheGameSettingsAndTextsWorkInThePlayer)
    {
        NerraTest::TemporaryFolder bundle;
        const std::vector<ProcessResult> results = RunGameScript("SampleGameContent", 2, bundle);
        for (int run = 1; run <= 2; ++run)
        {
            const ProcessResult& result = results[size_t(run - 1)];
            EXPECT_EQ(0, result.status) << result.output;
            EXPECT_NE(std::string::npos, result.output.find("SampleGameContent: text 'Waiting for opponent'"))
                << result.output;
            EXPECT_NE(std::string::npos,
                result.output.find("SampleGameContent: settings saved, run " + std::to_string(run)))
                << result.output;
            EXPECT_EQ(std::string::npos, result.output.find("Exception")) << result.output;
        }
        bool found = false;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle.Join("xdg")))
            found = found || entry.path().filename() == "GameSettings.dat";
        EXPECT_TRUE(found);
    }
}

namespace
{
    // The UI toolkit's language table ships in the data folder's resources and is found by its resource
    // name: its languages in column order and the mobile text of a key in French.
    TEST(PlayerStartup, TheToolkitsLanguageTableShipsWithTheData)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        options.scriptClass = "ToolkitLanguageReport";
        options.scriptAssembly = NerraTest::ManagedDirectory() + "/PlayerGameTestScripts.dll";
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 100", true);
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("ToolkitLanguageReport: languages English,French,German\n"))
            << result.output;
        EXPECT_NE(std::string::npos, result.output.find("ToolkitLanguageReport: French 'Touchez pour continuer'"))
            << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("Exception")) << result.output;
    }

    // The settings file across player processes that each add a receipt: a byte of the file flips after the
    // first and after the second, and still no receipt saved before is lost. The file, its copies and the
    // damaged files kept aside are their owner's only.
    TEST(PlayerStartup, AFlippedByteInTheSettingsFileLosesNoReceipt)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        options.scriptClass = "SettingsReceipts";
        options.scriptAssembly = NerraTest::ManagedDirectory() + "/PlayerGameTestScripts.dll";
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const auto run = [&] {
            return RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 100000", true);
        };
        const auto settingsFile = [&] {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle.Join("xdg")))
                if (entry.path().filename() == "GameSettings.dat")
                    return entry.path();
            return std::filesystem::path();
        };
        const auto flipLastByte = [](const std::filesystem::path& path) {
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekg(-1, std::ios::end);
            const char last = char(file.get());
            file.seekp(-1, std::ios::end);
            file.put(char(last ^ 0x10));
        };
        for (const char* receipts : { "r1;", "r1;r2;", "r1;r2;r3;" })
        {
            const ProcessResult result = run();
            EXPECT_EQ(0, result.status) << result.output;
            ASSERT_NE(std::string::npos, result.output.find(std::string("SettingsReceipts: user player-9 receipts ") + receipts + "\n"))
                << result.output;
            EXPECT_EQ(std::string::npos, result.output.find("Exception")) << result.output;
            const std::filesystem::path file = settingsFile();
            ASSERT_FALSE(file.empty());
            if (std::string(receipts) != "r1;r2;r3;")
                flipLastByte(file);
        }
        const std::filesystem::path folder = settingsFile().parent_path();
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("GameSettings.dat", 0) != 0)
                continue;
            names.push_back(name);
            EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                entry.status().permissions() & std::filesystem::perms::all)
                << name;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ((std::vector<std::string>{ "GameSettings.dat", "GameSettings.dat.0", "GameSettings.dat.1",
                      "GameSettings.dat.unreadable.0", "GameSettings.dat.unreadable.1" }),
            names);
    }
}

namespace
{
    // The start-up object of level 0 makes the root object with the queue's drain and the game speed: the
    // sample script reads the game time and has a pool thread hand an action back, whose run quits.
    TEST(PlayerStartup, TheStartUpsQueueAndGameSpeedWorkInThePlayer)
    {
        NerraTest::TemporaryFolder bundle;
        const ProcessResult result = RunGameScript("SampleTimeServices", 1, bundle)[0];
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos,
            result.output.find("SampleTimeServices: game delta time equals the frame time True, speed 1"))
            << result.output;
        EXPECT_NE(std::string::npos,
            result.output.find("SampleTimeServices: queued action ran on the main thread, root Startup"))
            << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("Exception")) << result.output;
    }

    // The start-up script sets up the server client as the game's data layer will: the iPhone player's
    // device services, the nine client headers, the cache folder below the device's cache path, 10 s.
    TEST(PlayerStartup, TheServerClientIsSetUpInThePlayer)
    {
        NerraTest::TemporaryFolder bundle;
        NerraTest::ScopedEnvironment cache("XDG_CACHE_HOME", bundle.Join("cache").c_str());
        const ProcessResult result = RunGameScript("SampleServerClient", 1, bundle)[0];
        EXPECT_EQ(0, result.status) << result.output;
        for (const char* line : { "SampleServerClient: device iOS, bundle 1.0", "SampleServerClient: headers 9, time-out 10",
                 "SampleServerClient: cache folder True" })
            EXPECT_NE(std::string::npos, result.output.find(line)) << line << "\n" << result.output;
        EXPECT_TRUE(std::filesystem::is_directory(bundle.Join("cache/Nerra/HttpCache"))) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("Exception")) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("not initialised")) << result.output;
    }

    // The sample services start the remote settings from the address in their settings file: the download is
    // installed where the common library reads it, and kept in the player's data folder.
    // The registration's addresses reach it too: the script registers a value through them.
    TEST(PlayerStartup, TheRemoteSettingsAndTheRegistrationWorkInThePlayer)
    {
        NerraTest::LoopbackHttpServer server([](const NerraTest::HttpRequest& request, NerraTest::HttpResponder& responder) {
            if (request.target == "/settings")
                responder.Respond(200, "OK", "{\"greeting\":\"hello from the server\"}", { { "Content-Type", "application/json" } });
            else
                responder.Respond(200, "OK", "");
        });
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        options.scriptClass = "SampleRemoteSettings";
        for (auto& [key, value] : options.serviceSettings)
            if (key == "RemoteSettingsAddress")
                value = server.Url("/settings");
            else if (key == "RegistrationRegisterAddress")
                value = server.Url("/register");
            else if (key == "RegistrationUnregisterAddress")
                value = server.Url("/unregister");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        NerraTest::ScopedEnvironment cache("XDG_CACHE_HOME", bundle.Join("cache").c_str());
        const ProcessResult result =
            RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 100000", true);
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("SampleRemoteSettings: greeting hello from the server")) << result.output;
        const std::vector<NerraTest::HttpRequest> requests = server.Requests();
        ASSERT_EQ(2u, requests.size()) << result.output;
        EXPECT_EQ("/settings", requests[0].target);
        EXPECT_EQ("/register", requests[1].target);
        EXPECT_EQ("{\"token\":\"sample-token\"}", requests[1].body);
        EXPECT_NE(std::string::npos, result.output.find("SampleRemoteSettings: registered True")) << result.output;
        bool kept = false;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle.Join("xdg")))
            kept = kept || entry.path().filename() == "settings.dat";
        EXPECT_TRUE(kept) << result.output;
    }

    // The touches, keys and shots of an input script reach the game in their frames: a press, a move and a
    // release of finger 0, Escape down and up, a quick tap of finger 3; the two shots around the release show
    // the probe's square red and then green.
    TEST(PlayerStartup, AnInputScriptFeedsTouchesKeysAndShotsInTheirFrames)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "InputScriptProbe");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        {
            std::ofstream script(bundle.Join("input.txt"));
            script << "# press, move, release, then a key and a quick tap\n"
                      "6 down 0 100 200\n"
                      "7 move 0 140 220\n"
                      "5 shot before\n"
                      "8 up 0 140 220\n"
                      "9 key 27 down\n"
                      "10 key 27 up\n"
                      "11 tap 3 600 900\n"
                      "13 shot after\n";
        }
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const ProcessResult result = RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder +
                " --frames 15 --screenshot-dir " + bundle.Join("shots") + " --input-script " + bundle.Join("input.txt"),
            true);
        ASSERT_EQ(0, result.status) << result.output;
        // Each event shows in one frame, in the order of the script's frames, one frame apart. Points are
        // screen pixels from the top left; the engine's touch positions are from the bottom left of 1136.
        const std::regex line("InputScriptProbe: frame (\\d+) (touch (\\d+) (\\w+) ([-\\d.]+) ([-\\d.]+) (\\d+)|escape down|escape up)");
        std::vector<std::pair<int, std::string>> seen;
        for (std::sregex_iterator it(result.output.begin(), result.output.end(), line), end; it != end; ++it)
        {
            const std::smatch& m = *it;
            std::string what = m[3].matched ? m[3].str() + " " + m[4].str() + " " + m[5].str() + " " + m[6].str() : m[2].str();
            seen.emplace_back(std::stoi(m[1].str()), what);
        }
        ASSERT_GE(seen.size(), 5u) << result.output;
        EXPECT_EQ("0 Began 100.0 936.0", seen[0].second);
        EXPECT_EQ("0 Moved 140.0 916.0", seen[1].second);
        EXPECT_EQ("0 Ended 140.0 916.0", seen[2].second);
        EXPECT_EQ("escape down", seen[3].second);
        EXPECT_EQ("escape up", seen[4].second);
        for (size_t i = 1; i < 5; ++i)
            EXPECT_EQ(seen[0].first + int(i), seen[i].first) << seen[i].second;
        // The quick tap's press shows five frames after the first press, its release in the next frame (the
        // engine numbers touches by its own free slots, not by the script's finger).
        ASSERT_EQ(7u, seen.size()) << result.output;
        EXPECT_EQ(seen[0].first + 5, seen[5].first);
        EXPECT_EQ("0 Began 600.0 236.0", seen[5].second);
        EXPECT_EQ(seen[0].first + 6, seen[6].first);
        EXPECT_EQ("0 Ended 600.0 236.0", seen[6].second);
        EXPECT_NE(std::string::npos, result.output.find("mouse down")) << "the touches move the mouse";

        const struct
        {
            const char* file;
            int red, green;
        } shots[] = { { "shots/before.png", 255, 0 }, { "shots/after.png", 0, 255 } };
        for (const auto& shot : shots)
        {
            std::vector<uint8_t> rgba;
            int width = 0, height = 0;
            ASSERT_TRUE(ReadPNGFile(bundle.Join(shot.file), rgba, width, height, error)) << shot.file << ": " << error;
            const uint8_t* p = &rgba[(size_t(50) * size_t(width) + 50) * 4];
            EXPECT_EQ(shot.red, p[0]) << shot.file;
            EXPECT_EQ(shot.green, p[1]) << shot.file;
            EXPECT_EQ(0, p[2]) << shot.file;
        }
    }

    // Return and the keypad's Enter of an input script finish the keyboard that shows, keeping the typed text;
    // another key leaves it open.
    TEST(PlayerStartup, AnInputScriptsReturnFinishesTheShownKeyboard)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "KeyboardScriptProbe");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const struct
        {
            int key;
            bool finishes;
        } cases[] = { { 13, true }, { 271, true }, { 27, false } };
        for (const auto& c : cases)
        {
            {
                std::ofstream script(bundle.Join("input.txt"));
                script << "4 text abc\n6 key " << c.key << " down\n7 key " << c.key << " up\n";
            }
            // Leak checks off for this run: the probe's keyboard object is still alive when the player exits,
            // and the runtime does not finalise it then, so its native record is reported.
            const ProcessResult result = RunProcess("ASAN_OPTIONS=detect_leaks=0 " + NerraBuild::Path("player") +
                    " --data " + options.dataFolder + " --frames 10 --input-script " + bundle.Join("input.txt"),
                true);
            ASSERT_EQ(0, result.status) << result.output;
            EXPECT_NE(std::string::npos, result.output.find("KeyboardScriptProbe: opened")) << result.output;
            const std::regex done("KeyboardScriptProbe: frame (\\d+) done '([^']*)'");
            std::smatch m;
            const bool finished = std::regex_search(result.output, m, done);
            EXPECT_EQ(c.finishes, finished) << c.key << "\n" << result.output;
            if (finished && c.finishes)
            {
                EXPECT_EQ("abc", m[2].str()) << c.key;
                EXPECT_GE(std::stoi(m[1].str()), 6) << c.key;
                EXPECT_EQ(std::string::npos, result.output.find("done 'abc' cancelled")) << c.key;
            }
        }
    }

    // A bad input script ends the player before start-up, naming the line; shots need the screenshot folder.
    // The lines of FrameClockProbe: each frame's game and unscaled steps, and the frames its touches began in.
    struct ClockLines
    {
        std::map<int, std::pair<double, double>> steps;
        std::vector<int> touches;
        int ready = 0;
    };

    ClockLines ReadClockLines(const std::string& output)
    {
        ClockLines lines;
        const std::regex step("FrameClockProbe: frame (\\d+) delta ([-\\d.]+) unscaled ([-\\d.]+)");
        for (std::sregex_iterator it(output.begin(), output.end(), step), end; it != end; ++it)
            lines.steps[std::stoi((*it)[1])] = { std::stod((*it)[2]), std::stod((*it)[3]) };
        const std::regex touch("FrameClockProbe: frame (\\d+) touch");
        for (std::sregex_iterator it(output.begin(), output.end(), touch), end; it != end; ++it)
            lines.touches.push_back(std::stoi((*it)[1]));
        const size_t ready = output.find("FrameClockProbe: ready");
        if (ready != std::string::npos)
        {
            const size_t line = output.rfind("FrameClockProbe: frame ", ready);
            lines.ready = line == std::string::npos ? 0 : std::atoi(output.c_str() + line + 23);
        }
        return lines;
    }

    // With --capture-framerate every frame steps the game clock and the unscaled clock by 1 / 30 s however long
    // it took; while the probe holds the time scale at 0 the game clock stands and the unscaled one goes on.
    TEST(PlayerStartup, TheCaptureFramerateStepsEveryFrameByTheSameGameAndUnscaledTime)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "FrameClockProbe");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const std::string player = NerraBuild::Path("player") + " --data " + options.dataFolder;
        const ProcessResult result = RunProcess(player + " --frames 12 --capture-framerate 30", true);
        ASSERT_EQ(0, result.status) << result.output;
        const ClockLines lines = ReadClockLines(result.output);
        ASSERT_GE(lines.steps.size(), 10u) << result.output;
        for (const auto& [frame, step] : lines.steps)
        {
            const bool stopped = frame >= 6 && frame <= 8;
            EXPECT_NEAR(stopped ? 0.0 : 1.0 / 30.0, step.first, 1e-4) << "frame " << frame;
            EXPECT_NEAR(1.0 / 30.0, step.second, 1e-4) << "frame " << frame;
        }
        for (const char* bad : { "0", "-3", "30fps", "" })
        {
            const ProcessResult refused = RunProcess(player + " --frames 2 --capture-framerate '" + bad + "'", true);
            EXPECT_EQ(2, refused.status) << bad;
            EXPECT_NE(std::string::npos, refused.output.find("usage: nerra-player")) << bad << refused.output;
        }
    }

    // A headless run at a capture frame rate plays on the stepped player clock: the real time the game reads
    // moves by 1 / 30 s a frame, whatever the machine's speed, and the clock file holds the clock's reading;
    // a clock file that cannot be written is refused before the run.
    TEST(PlayerStartup, AHeadlessCaptureRunReadsRealTimeFromItsSteppedClock)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "FrameClockProbe");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const std::string player = NerraBuild::Path("player") + " --data " + options.dataFolder;
        const std::string clockFile = bundle.Join("clock.txt");
        const ProcessResult result = RunProcess(player + " --frames 12 --capture-framerate 30 --clock-file " + clockFile, true);
        ASSERT_EQ(0, result.status) << result.output;
        std::map<int, double> real;
        const std::regex line("FrameClockProbe: frame (\\d+) delta [-\\d.]+ unscaled [-\\d.]+ real ([-\\d.]+)");
        for (std::sregex_iterator it(result.output.begin(), result.output.end(), line), end; it != end; ++it)
            real[std::stoi((*it)[1])] = std::stod((*it)[2]);
        ASSERT_GE(real.size(), 10u) << result.output;
        for (auto it = std::next(real.begin()); it != real.end(); ++it)
        {
            const auto before = std::prev(it);
            EXPECT_NEAR((it->second - before->second) / (it->first - before->first), 1.0 / 30.0, 1e-4)
                << "frame " << it->first;
        }
        std::ifstream written(clockFile);
        double seconds = -1;
        ASSERT_TRUE(written >> seconds) << "the clock file holds a number";
        EXPECT_GT(seconds, 0.0);
        EXPECT_FALSE(std::filesystem::exists(clockFile + ".part"));

        const ProcessResult refused =
            RunProcess(player + " --frames 2 --capture-framerate 30 --clock-file " + bundle.Join("no/such/clock.txt"), true);
        EXPECT_EQ(2, refused.status) << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find("cannot write the clock file")) << refused.output;
    }

    // An "after" line: the frames below it count from the frame the probe logged its text in, however many
    // frames that took; a text that is not logged within the limit ends the run with status 3, named with its
    // line, long before the run's own frame count, and so does a run that ends while an "after" still waits; a
    // second "after" does not find the line the first one did.
    TEST(PlayerStartup, AnInputScriptsAfterLineCountsFromTheFrameItsTextWasLoggedIn)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "FrameClockProbe");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const std::string script = bundle.Join("input.txt");
        auto run = [&](const std::string& text, int frames) {
            std::ofstream(script) << text;
            return RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames " +
                    std::to_string(frames) + " --capture-framerate 30 --input-script " + script,
                true);
        };
        const ProcessResult found = run("2 tap 0 10 10\nafter FrameClockProbe: ready 40\n3 tap 0 20 20\n", 30);
        ASSERT_EQ(0, found.status) << found.output;
        const ClockLines lines = ReadClockLines(found.output);
        ASSERT_EQ(2u, lines.touches.size()) << found.output;
        ASSERT_NE(0, lines.ready) << found.output;
        EXPECT_LT(lines.touches[0], lines.ready);
        EXPECT_EQ(lines.ready + 3, lines.touches[1]) << found.output;

        const struct
        {
            const char* text;
            int frames;
            const char* message;
        } failures[] = {
            { "after FrameClockProbe: never 6\n1 tap 0 1 1\n", 400,
                "input script line 1: 'FrameClockProbe: never' did not appear within 6 frames" },
            { "after FrameClockProbe: ready 40\nafter FrameClockProbe: ready 5\n", 400,
                "input script line 2: 'FrameClockProbe: ready' did not appear within 5 frames" },
            { "after FrameClockProbe: never 1000\n1 tap 0 1 1\n", 20,
                "input script line 1: the run ended before 'FrameClockProbe: never' appeared" },
        };
        for (const auto& failure : failures)
        {
            const ProcessResult failed = run(failure.text, failure.frames);
            EXPECT_EQ(3, failed.status) << failure.text << failed.output;
            EXPECT_NE(std::string::npos, failed.output.find(failure.message)) << failed.output;
            const ClockLines seen = ReadClockLines(failed.output);
            ASSERT_FALSE(seen.steps.empty()) << failed.output;
            EXPECT_LT(seen.steps.rbegin()->first, 40) << "ended at the limit, not after 400 frames";
            EXPECT_TRUE(seen.touches.empty()) << "nothing below an after that never found its text";
        }
    }

    TEST(PlayerStartup, ABadInputScriptStopsThePlayerWithItsLineNumber)
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options = TestScriptOptions(bundle, "InputScriptProbe");
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        const struct
        {
            const char* text;
            const char* message;
        } cases[] = {
            { "# fine\n3 tap 0 10 10\n4 drag 0 1 1\n", "input script line 3: unknown event 'drag'" },
            { "2 shot first\n", "the input script takes shots: give --screenshot-dir" },
        };
        for (const auto& c : cases)
        {
            {
                std::ofstream script(bundle.Join("input.txt"));
                script << c.text;
            }
            const ProcessResult result = RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder +
                    " --frames 5 --input-script " + bundle.Join("input.txt"),
                true);
            EXPECT_EQ(2, result.status) << result.output;
            EXPECT_NE(std::string::npos, result.output.find(c.message)) << result.output;
            EXPECT_EQ(std::string::npos, result.output.find("InputScriptProbe")) << "stopped before start-up";
        }
        const ProcessResult missing = RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder +
                " --frames 5 --input-script " + bundle.Join("absent.txt"),
            true);
        EXPECT_EQ(2, missing.status) << missing.output;
        EXPECT_NE(std::string::npos, missing.output.find("cannot read the input script")) << missing.output;
    }
}
