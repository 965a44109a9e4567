#include "Runtime/Core/LogSink.h"
#include "Runtime/Utilities/Log.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using NerraTest::LogCapture;

namespace
{
    // Puts a sink in place for a test and the one before it back afterwards.
    class ScopedLogSink
    {
    public:
        explicit ScopedLogSink(const LogSink& sink) : m_Previous(GetLogSink()) { SetLogSink(sink); }
        ~ScopedLogSink() { SetLogSink(m_Previous); }

    private:
        LogSink m_Previous;
    };

    // An ordinary static constructor of another file, as the engine's own managers have: the log's sink is
    // in place by then, so what it reports reaches the log.
    struct StaticConstructorProbe
    {
        StaticConstructorProbe() : sinkWasInstalled(GetLogSink().report == &ReportMessage) {}
        bool sinkWasInstalled;
    } s_StaticConstructorProbe;

    TEST(LogSinkTest, TheLogIsTheSinkBeforeOrdinaryStaticConstructorsRun)
    {
        EXPECT_TRUE(s_StaticConstructorProbe.sinkWasInstalled);
    }

    TEST(LogSinkTest, ReportsBelowTheLogArriveAsTheLogsOwnMessages)
    {
        LogCapture capture;
        // Longer than a small fixed buffer holds: the sink formats the whole text.
        const std::string longName(3000, 'x');
        ReportFormattedToLogSink(kError, 12, "thread '%s' failed (%d)", longName.c_str(), 7);
        ReportToLogSink("corrupt block", 0, "", 909, kError | kFatal | kDataCorruption);
        ReportToLogSink("just so", 4, "a.cpp", 9, kWarning);
        PrintToLogSinkConsole("plain %d", 5);

        std::vector<LogCapture::Message> messages = capture.Messages();
        ASSERT_EQ(3u, messages.size());
        EXPECT_EQ(LogType_Error, messages[0].type);
        EXPECT_TRUE(messages[0].text == "thread '" + longName + "' failed (7)") << messages[0].text.size();
        EXPECT_EQ(LogType_Error, messages[1].type);
        EXPECT_EQ("corrupt block", messages[1].text);
        EXPECT_EQ(LogType_Warning, messages[2].type);
        EXPECT_EQ("just so (Error: 4)", messages[2].text);

        // The log's console line for each report, then the plain text on its own channel.
        std::vector<LogCapture::ConsolePrint> prints = capture.Console();
        ASSERT_EQ(4u, prints.size());
        EXPECT_NE(std::string::npos, prints[2].text.find("(Error: 4 Filename: a.cpp Line: 9)"));
        EXPECT_EQ(5, prints[3].channel);
        EXPECT_EQ("plain 5", prints[3].text);
    }

    TEST(LogSinkTest, WithoutASinkReportsGoToTheStandardStreamsAndNotToTheLog)
    {
        LogCapture capture;
        ScopedLogSink none{LogSink{}};

        testing::internal::CaptureStderr();
        ReportToLogSink("lost", 0, "a.cpp", 3, kError);
        ReportToLogSink(nullptr, 0, nullptr, 0, kError);
        ReportFormattedToLogSink(kWarning, 8, "%d of %d", 1, 2);
        EXPECT_EQ("lost (Filename: a.cpp Line: 3)\n (Filename:  Line: 0)\n1 of 2 (Filename:  Line: 8)\n",
            testing::internal::GetCapturedStderr());

        testing::internal::CaptureStdout();
        PrintToLogSinkConsole("text %s", "here");
        EXPECT_EQ("text here", testing::internal::GetCapturedStdout());

        EXPECT_EQ(0u, capture.Count());
        EXPECT_TRUE(capture.Console().empty());
    }
}
