#include "Runtime/Misc/PlayerPrefs.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Web/HardwareStatistics.h"
#include "Runtime/Web/WWW.h"
#include "Tests/Common/LoopbackHttpServer.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

using namespace Nerra;

TEST(HardwareStatistics, EscapesFormValuesByteByByte)
{
    const std::pair<std::string, std::string> cases[] = {
        {"1136 x 640", "1136+x+640"},
        {"a@b&c;d:e<f>g=h?i\"j'k/l\\m!n#o%p+q", "a%40b%26c%3bd%3ae%3cf%3eg%3dh%3fi%22j%27k%2fl%5cm%21n%23o%25p%2bq"},
        {std::string("tab\tnul\0end", 11), "tab%09nul%00end"},
        {"caf\xc3\xa9~\x7f", "caf%c3%a9~%7f"},
        {"plain-text_1.2(x)*,$[]{}|^`", "plain-text_1.2(x)*,$[]{}|^`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, EscapeFormValue(c.first)) << c.first;
}

TEST(HardwareStatistics, TakesTheDriverOutOfTheVersion)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* expected;
    };
    const Case cases[] = {
        {"OpenGL ES 2.0 IMGSGX543-97", "IMGSGX543-97", "OpenGL ES 2.0"},
        {"OpenGL ES 3.0 Mesa 22.3 (core)", "Mesa 22.3", "OpenGL ES 3.0 (core)"},
        {"X Driver", "Driver", "X"},           // position 2: the character before goes too
        {"XDriver", "Driver", "XDriver"},      // position 1: unchanged
        {"Driver 1", "Driver", "Driver 1"},    // position 0: unchanged
        {"OpenGL ES 2.0", "Other", "OpenGL ES 2.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RemoveDriverFromVersion(c.version, c.driver)) << c.version;
}

TEST(HardwareStatistics, FormBodyIsByteExact)
{
    HardwareStatisticsValues values;
    values.os = "Linux 6.1";
    values.cpu = "x86_64";
    values.gfxName = "llvmpipe (LLVM 15)";
    values.gfxVendor = "Mesa/X.org";
    values.gfxVersion = "OpenGL ES 2.0 IMGSGX543-97";
    values.gfxDriver = "IMGSGX543-97";
    values.cpuCount = 4;
    values.ramMB = 2048;
    values.vramMB = 255.9f;
    values.screenWidth = 1136;
    values.screenHeight = 640;
    values.depthTextures = true;
    values.nativeShadowMaps = true;
    values.appId = "com.example.game";
    values.uuid = "device-1";
    values.model = "x86_64";
    values.buildVersion = "1.2.3";
    const std::string expected =
        "os=Linux+6.1&cpu=x86_64&gfxname=llvmpipe+(LLVM+15)&gfxvendor=Mesa%2fX.org&gfxversion=OpenGL+ES+2.0"
        "&gfxdriver=IMGSGX543-97&cpucount=4&ram=2048&vram=255&screen=1136+x+640&platform=8&flags=50333890"
        "&hash=65faf8e69ab82d978c7c3c8671ccfb88&appId=com.example.game&uuid=device-1&model=x86_64"
        "&nerra=4.5.5z1&build=1.2.3";
    EXPECT_EQ(expected, BuildHardwareStatisticsForm(values, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01"));

    values.depthTextures = false;
    values.nativeShadowMaps = false;
    const std::string plain = BuildHardwareStatisticsForm(values, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
    EXPECT_NE(std::string::npos, plain.find("&flags=2242&"));
    EXPECT_EQ("0.0.0", HardwareStatisticsValues().buildVersion);
}

namespace
{
    class HardwareReport : public testing::Test
    {
    protected:
        NerraTest::TemporaryFolder folder;
        NerraTest::LoopbackHttpServer server{[](const NerraTest::HttpRequest&, NerraTest::HttpResponder& out) {
            out.Respond(200, "OK", "thanks");
        }};
        WWW* request = nullptr;
        NerraTest::ScopedPlayerSettings playerSettings;

        void SetUp() override
        {
            PlayerPrefs::SetFilePath(folder.Join("prefs"));
            GetHardwareStatisticsSettings().url = server.Url("/HWStats.cgi");
            GetHardwareStatisticsSettings().hashText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";
            playerSettings->enableHWStatistics = true;
            SetupArgv(0, nullptr);
        }
        void TearDown() override
        {
            ReleaseHardwareStatisticsRequest(request);
            GetHardwareStatisticsSettings() = HardwareStatisticsSettings();
            PlayerPrefs::SetFilePath(std::string());
            SetupArgv(0, nullptr);
        }
        // Starts the report and lets a started request finish.
        void Report()
        {
            ReleaseHardwareStatisticsRequest(request);
            ReportHardwareStatistics(request);
            if (request)
            {
                ASSERT_TRUE(NerraTest::PumpURLConnectionsUntil([this] { return request->IsDone(); }));
            }
        }
    };
}

TEST_F(HardwareReport, IsSentOncePerInstallation)
{
    Report();
    ASSERT_NE(nullptr, request);
    EXPECT_EQ("yes", PlayerPrefs::GetString("StatsDone"));
    std::vector<NerraTest::HttpRequest> received = server.Requests();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("POST", received[0].method);
    EXPECT_EQ("/HWStats.cgi", received[0].target);
    EXPECT_EQ("application/x-www-form-urlencoded", received[0].Header("Content-Type"));
    EXPECT_EQ(BuildHardwareStatisticsForm(GatherHardwareStatisticsValues(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01"),
              received[0].body);

    Report();
    EXPECT_EQ(nullptr, request);
    EXPECT_EQ(1u, server.Requests().size());

    PlayerPrefs::DeleteKey("StatsDone");
    Report();
    EXPECT_NE(nullptr, request);
    EXPECT_EQ(2u, server.Requests().size());
}

TEST_F(HardwareReport, BatchModeSettingsOrNoEndpointSendNothing)
{
    const char* batch[] = {"player", "-BatchMode"};
    SetupArgv(2, batch);
    Report();
    const char* automated[] = {"player", "-automated"};
    SetupArgv(2, automated);
    Report();
    SetupArgv(0, nullptr);
    playerSettings->enableHWStatistics = false;
    Report();
    playerSettings->enableHWStatistics = true;
    GetHardwareStatisticsSettings().url.clear();
    Report();
    EXPECT_EQ(nullptr, request);
    EXPECT_FALSE(PlayerPrefs::HasKey("StatsDone"));
    EXPECT_TRUE(server.Requests().empty());
}
