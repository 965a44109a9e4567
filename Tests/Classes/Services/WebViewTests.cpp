/*
 * Checks two ways of showing web content: a controller that lays its page over the key window, and
 * a URL handed to an external opener program. Both tests work on the one shared application
 * object, so they reset it before use and read back its window, status bar and opened URLs. The
 * opener test also changes the process environment and puts the display variables back at its end.
 */
#include "Classes/Services/WebView.h"

#include "Classes/Nerra/ShellGlue.h"
#include "Runtime/Files/File.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace Nerra;

TEST(WebViewController, LoadFailAndClose)
{
    Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
    app.reset();
    app.statusBarHidden = true;
    SetPlayerPause(2);
    {
        // The scope ends the controller's life before the last check of the window's subviews.
        WebViewController controller;
        controller.load("https://example.invalid/page");
        EXPECT_EQ(controller.m_webView.requestedURL, "https://example.invalid/page");
        EXPECT_FALSE(app.statusBarHidden);
        ASSERT_EQ(app.keyWindow().subviews().size(), 2u);
        EXPECT_EQ(app.keyWindow().subviews()[0], &controller.m_webView);
        EXPECT_EQ(controller.m_closeButton.normalTitle, "Close");

        // The message carries markup characters on purpose: they must reach the page as entities,
        // or the bold tag would act as HTML.
        controller.m_webView.failLoad("The network <b>is</b> down & 'out'");
        EXPECT_EQ(controller.m_webView.loadedHTML,
                  "<html><center><font size=+5 color='red'>An error occurred:<br>The network &lt;b&gt;is&lt;/b&gt; "
                  "down &amp; &#39;out&#39;</font></center></html>");

        controller.m_closeButton.tap();
        EXPECT_TRUE(app.keyWindow().subviews().empty());
        EXPECT_TRUE(app.statusBarHidden);
        EXPECT_EQ(GetPlayerPause(), 0);
        // Loading again after a close puts views back, so the destructor has something to remove.
        controller.load("https://example.invalid/again");
    }
    // Destroying the controller takes its views away.
    EXPECT_TRUE(app.keyWindow().subviews().empty());
}

// The URL reaches the opener as its one argument, shell characters and all, without the caller waiting for
// the opener to finish; a text that is not a URL never reaches it; with no display the URL is logged.
TEST(OpenURL, OneArgumentWithoutShellOrLoggedWhenHeadless)
{
    NerraTest::TemporaryFolder folder;
    const std::string script = folder.Join("opener.sh"), record = folder.Join("args.txt"), go = folder.Join("go");
    {
        // The opener records its arguments once the test lets it go (or gives up after about ten seconds).
        std::ofstream out(script);
        // The record is written under a .part name and then renamed, so the polling loop below
        // can't read half of it. A line "blocked" comes first if the go file never appeared within
        // 200 turns of 0.05 s.
        out << "#!/bin/sh\ni=0\nwhile [ ! -e '" << go << "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
            << "[ -e '" << go << "' ] || echo blocked > '" << record << ".part'\n"
            << "printf '%s\\n' \"$#\" \"$1\" >> '" << record << ".part'\nmv '" << record << ".part' '" << record << "'\n";
    }
    chmod(script.c_str(), 0755);
    Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
    app.reset();
    app.urlOpener = script;
    const char* url = "https://example.invalid/a?b=1&c=$(touch pwned); echo x";
    const char* savedDisplay = std::getenv("DISPLAY");
    const std::string saved = savedDisplay ? savedDisplay : "";
    setenv("DISPLAY", ":99", 1);
    {
        NerraTest::LogCapture log;
        // Two look like command-line options, one has no colon, one has an empty scheme and one
        // has a scheme that starts with a digit.
        for (const char* refused : { "-version", "--help=x", "no scheme here", ":empty", "9p://x" })
            EXPECT_FALSE(app.openURL(refused)) << refused;
        EXPECT_TRUE(log.Has(LogType_Warning, "OpenURL: not a URL: -version"));
    }
    EXPECT_TRUE(app.openedURLs.empty());
    OpenURL(url);
    // Created only after OpenURL has returned: a call that waited for the opener would leave
    // "blocked" in the record and fail the comparison.
    ASSERT_TRUE(WriteBytesToFile("", 0, go));
    std::string text;
    // Up to 400 x 50 ms = 20 s, longer than the opener's own limit, so a blocked opener still
    // delivers its record.
    for (int i = 0; i < 400 && !IsFileCreated(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(ReadStringFromFile(&text, record));
    EXPECT_EQ(text, std::string("1\n") + url + "\n");

    unsetenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string savedWayland = wayland ? wayland : "";
    // Both display variables must be absent for the headless case.
    unsetenv("WAYLAND_DISPLAY");
    {
        NerraTest::LogCapture log;
        OpenURL("https://example.invalid/headless");
        EXPECT_TRUE(log.Has(LogType_Log, "https://example.invalid/headless"));
    }
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
    if (!savedWayland.empty())
        setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
    app.reset();
}
