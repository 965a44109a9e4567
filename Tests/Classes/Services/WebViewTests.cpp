#include "Classes/Services/WebView.h"

#include "Classes/Nerra/ShellGlue.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace Nerra;

TEST(WebViewController, LoadFailAndClose)
{
    Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
    app.reset();
    app.statusBarHidden = true;
    SetPlayerPause(2);
    {
        WebViewController controller;
        controller.load("https://example.invalid/page");
        EXPECT_EQ(controller.m_webView.requestedURL, "https://example.invalid/page");
        EXPECT_FALSE(app.statusBarHidden);
        ASSERT_EQ(app.keyWindow.subviews().size(), 2u);
        EXPECT_EQ(app.keyWindow.subviews()[0], &controller.m_webView);
        EXPECT_EQ(controller.m_closeButton.normalTitle, "Close");

        controller.m_webView.failLoad("The network <b>is</b> down & 'out'");
        EXPECT_EQ(controller.m_webView.loadedHTML,
                  "<html><center><font size=+5 color='red'>An error occurred:<br>The network &lt;b&gt;is&lt;/b&gt; "
                  "down &amp; &#39;out&#39;</font></center></html>");

        controller.m_closeButton.tap();
        EXPECT_TRUE(app.keyWindow.subviews().empty());
        EXPECT_TRUE(app.statusBarHidden);
        EXPECT_EQ(GetPlayerPause(), 0);
        controller.load("https://example.invalid/again");
    }
    // Destroying the controller takes its views away.
    EXPECT_TRUE(app.keyWindow.subviews().empty());
}

// The URL reaches the opener as its one argument, shell characters and all; with no display it is logged.
TEST(OpenURL, OneArgumentWithoutShellOrLoggedWhenHeadless)
{
    NerraTest::TemporaryFolder folder;
    const std::string script = folder.Join("opener.sh"), record = folder.Join("args.txt");
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record << "'\n";
    }
    chmod(script.c_str(), 0755);
    Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
    app.reset();
    app.urlOpener = script;
    const char* url = "https://example.invalid/a?b=1&c=$(touch pwned); echo x";
    const char* savedDisplay = std::getenv("DISPLAY");
    const std::string saved = savedDisplay ? savedDisplay : "";
    setenv("DISPLAY", ":99", 1);
    OpenURL(url);
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), std::string("1\n") + url + "\n");

    unsetenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string savedWayland = wayland ? wayland : "";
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
