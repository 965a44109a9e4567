/*
 * Follows a reported message through the log: mode bits choose its type and console channel, a
 * preprocess hook may supply traces, file and line, and the text goes to the console, the
 * listeners and the script callback. LogCapture records the console prints and listener messages
 * that the tests inspect. The hooks and callbacks are process-wide function pointers, so a test
 * that installs one has to remove it again. Several tests cover re-entry, where a callback or hook
 * reports a message while another report is still running.
 */
#include "Runtime/Utilities/Log.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using NerraTest::LogCapture;

namespace
{
    struct ModeCase
    {
        int mode;
        LogType type;
        int channel;
    };

    // Type and channel are worked out separately, so a mode with several bits can mix them. 0x200
    // alone is a warning on channel 2; 0x201 adds an error bit and becomes an error, yet stays on
    // channel 2. Likewise 0x4 is a plain log on channel 3, and 0x804 is an error on the same
    // channel.
    const ModeCase kModeCases[] = {
        {0x1, LogType_Error, 0},
        {0x11, LogType_Error, 0},
        {0x8011, LogType_Error, 0},
        {0x4100, LogType_Error, 0},
        {0x804, LogType_Error, 3},
        {0x44, LogType_Error, 3},
        {0x40001, LogType_Error, 0},
        {0x20104, LogType_Exception, 3},
        {0x2, LogType_Assert, 1},
        {0x200, LogType_Warning, 2},
        {0x4200, LogType_Warning, 2},
        {0x1000, LogType_Warning, 0},
        {0x80, LogType_Warning, 2},
        {0x4, LogType_Log, 3},
        {0x4400, LogType_Log, 3},
        {0x0, LogType_Log, 0},
        {0x101, LogType_Error, 0},
        {0x201, LogType_Error, 2},
        {0x2001, LogType_Error, 0},
        {0x100000, LogType_Error, 0},
    };

    TEST(LogModeTest, TypeAndChannelFollowTheModeBits)
    {
        for (const ModeCase& c : kModeCases)
        {
            EXPECT_EQ(c.type, LogModeToLogType(c.mode)) << std::hex << c.mode;
            EXPECT_EQ(c.channel, LogModeToConsoleChannel(c.mode)) << std::hex << c.mode;
        }
    }

    struct FormatCase
    {
        int errorNumber;
        const char* file;
        int line;
        const char* expected;
    };

    TEST(LogTest, ReportedMessagesArePrintedInTheMultiLineForms)
    {
        // An error number of zero is left out of the text, while an empty file name still leaves
        // its place, which gives the two spaces after "Filename:".
        const FormatCase cases[] = {
            {0, "", 125, "out of memory!\n \n(Filename:  Line: 125)\n\n"},
            {7, "", 12, "out of memory!\n \n(Error: 7 Filename:  Line: 12)\n\n"},
            {0, "Runtime/File.cpp", 3, "out of memory!\n \n(Filename: Runtime/File.cpp Line: 3)\n\n"},
        };
        for (const FormatCase& c : cases)
        {
            // A fresh capture for each case keeps index 0 pointing at the message just reported.
            LogCapture capture;
            ReportMessage("out of memory!", c.errorNumber, c.file, c.line, kError);
            ASSERT_EQ(1u, capture.Console().size());
            EXPECT_EQ(0, capture.Console()[0].channel);
            EXPECT_EQ(c.expected, capture.Console()[0].text);
        }
    }

    TEST(LogTest, OutputsWithoutStackTraceUseTheSingleLineForms)
    {
        LogCapture capture;
        ReportMessageToOutputs("plain", nullptr, nullptr, 0, "a.cpp", 9, kLog, 0, 0);
        ReportMessageToOutputs("numbered", nullptr, nullptr, 3, "b.cpp", 10, kWarning, 0, 0);
        // A non-empty trace switches to the multi-line form even though the other arguments match
        // the calls above. The console gets the full trace, not the stripped one.
        ReportMessageToOutputs("traced", "stripped", "full trace", 0, "c.cpp", 11, kError, 0, 0);
        std::vector<LogCapture::ConsolePrint> prints = capture.Console();
        ASSERT_EQ(3u, prints.size());
        EXPECT_EQ("plain (Filename: a.cpp Line: 9)\n", prints[0].text);
        EXPECT_EQ(3, prints[0].channel);
        EXPECT_EQ("numbered (Error: 3 Filename: b.cpp Line: 10)\n", prints[1].text);
        EXPECT_EQ(2, prints[1].channel);
        EXPECT_EQ("traced\nfull trace \n(Filename: c.cpp Line: 11)\n\n", prints[2].text);
    }

    TEST(LogTest, ListenersSeeTypeAndMessage)
    {
        LogCapture capture;
        ReportMessage("first", 0, "", 1, kWarning);
        ReportMessage("second", 42, "", 2, kError);
        std::vector<LogCapture::Message> messages = capture.Messages();
        ASSERT_EQ(2u, messages.size());
        EXPECT_EQ(LogType_Warning, messages[0].type);
        EXPECT_EQ("first", messages[0].text);
        EXPECT_EQ(LogType_Error, messages[1].type);
        // Listeners get a shorter text than the console: the error number is appended when it is
        // not zero, without file or line.
        EXPECT_EQ("second (Error: 42)", messages[1].text);
    }

    TEST(LogTest, MacrosReportWithEmptyFileAndCallerLine)
    {
        LogCapture capture;
        // Has to stay directly above the ErrorStringMsg call, because the expected line number is
        // taken from here plus one.
        int line = __LINE__ + 1;
        ErrorStringMsg("failed %d of %s", 3, "files");
        WarningString(std::string("careful"));
        LogString("note");
        std::vector<LogCapture::Message> messages = capture.Messages();
        ASSERT_EQ(3u, messages.size());
        EXPECT_EQ(LogType_Error, messages[0].type);
        EXPECT_EQ("failed 3 of files", messages[0].text);
        EXPECT_EQ(LogType_Warning, messages[1].type);
        EXPECT_EQ(LogType_Log, messages[2].type);
        EXPECT_EQ(FormatString("failed 3 of files\n \n(Filename:  Line: %d)\n\n", line), capture.Console()[0].text);
    }

    // Script log callback recorder.
    struct ScriptCall
    {
        std::string message;
        std::string stackTrace;
        LogType type;
    };
    // The callback is a plain function pointer with no user data, so its results go through these
    // globals. Tests have to clear them before use.
    std::vector<ScriptCall> s_ScriptCalls;
    bool s_ReportFromCallback = false;

    void RecordScriptCall(const char* message, const char* stackTrace, LogType type)
    {
        s_ScriptCalls.push_back({message, stackTrace, type});
        // With the flag set, each recorded call reports again, which would recurse without end if
        // nested reports were let through.
        if (s_ReportFromCallback)
            ReportMessage("nested", 0, "", 1, kError);
    }

    class ScriptLogCallbackTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_ScriptCalls.clear();
            s_ReportFromCallback = false;
        }
        // Runs even when an ASSERT leaves the test early, so the recorder does not stay installed
        // for later tests.
        void TearDown() override { SetScriptLogCallback(nullptr, false); }
    };

    TEST_F(ScriptLogCallbackTest, ReceivesMessageStrippedTraceAndType)
    {
        LogCapture capture;
        SetScriptLogCallback(&RecordScriptCall, false);
        // The two traces differ so that the checks can tell them apart: the callback must get the
        // stripped one, the console the full one with offset and file.
        ReportMessageToOutputs("boom", "at Game.Update()", "at Game.Update() [0x0001] in Game.cs:12", 0, "", 0,
            0x20104, 0, 0);
        ReportMessage("hello", 0, "", 1, 0x4400);
        ASSERT_EQ(2u, s_ScriptCalls.size());
        EXPECT_EQ("boom", s_ScriptCalls[0].message);
        EXPECT_EQ("at Game.Update()", s_ScriptCalls[0].stackTrace);
        EXPECT_EQ(LogType_Exception, s_ScriptCalls[0].type);
        EXPECT_EQ("hello", s_ScriptCalls[1].message);
        // A message without a trace arrives with an empty string, not null; building the
        // std::string in the recorder from null would be undefined.
        EXPECT_EQ("", s_ScriptCalls[1].stackTrace);
        EXPECT_EQ(LogType_Log, s_ScriptCalls[1].type);
        EXPECT_EQ("boom\nat Game.Update() [0x0001] in Game.cs:12 \n(Filename:  Line: 0)\n\n",
            capture.Console()[0].text);
    }

    TEST_F(ScriptLogCallbackTest, WorkerThreadMessagesReachTheCallbackOnlyWhenAllowed)
    {
        // The flag affects just the script callback: the console shows both messages either way.
        // With false one call is recorded, with true two.
        for (bool anyThread : {false, true})
        {
            s_ScriptCalls.clear();
            LogCapture capture;
            SetScriptLogCallback(&RecordScriptCall, anyThread);
            std::thread worker([] { ReportMessage("from worker", 0, "", 5, kError); });
            // Joining before the main thread reports fixes the order of the prints and keeps the
            // two threads from writing to s_ScriptCalls at the same time.
            worker.join();
            ReportMessage("from main", 0, "", 6, kError);
            std::vector<LogCapture::ConsolePrint> prints = capture.Console();
            ASSERT_EQ(2u, prints.size());
            EXPECT_EQ("from worker\n \n(Filename:  Line: 5)\n\n", prints[0].text);
            EXPECT_EQ("from main\n \n(Filename:  Line: 6)\n\n", prints[1].text);
            ASSERT_EQ(anyThread ? 2u : 1u, s_ScriptCalls.size());
            // Holds in both rounds, since the main thread reports last and its messages are
            // accepted whatever the flag says.
            EXPECT_EQ("from main", s_ScriptCalls.back().message);
        }
    }

    TEST_F(ScriptLogCallbackTest, MessagesReportedFromInsideTheCallbackAreDropped)
    {
        LogCapture capture;
        s_ReportFromCallback = true;
        SetScriptLogCallback(&RecordScriptCall, false);
        ReportMessage("outer", 0, "", 1, kError);
        // The nested message is dropped as a whole: it reaches neither the callback again nor the
        // console.
        ASSERT_EQ(1u, s_ScriptCalls.size());
        ASSERT_EQ(1u, capture.Console().size());
        EXPECT_EQ("outer\n \n(Filename:  Line: 1)\n\n", capture.Console()[0].text);
        // The guard is released afterwards.
        s_ReportFromCallback = false;
        // A guard left set by the first report would drop this one too and keep the console at one
        // print.
        ReportMessage("later", 0, "", 2, kError);
        EXPECT_EQ(2u, capture.Console().size());
    }

    int s_HookCalls = 0;
    int s_HookResult = 0;
    int CountingHook(int, const char*, va_list)
    {
        ++s_HookCalls;
        // Reporting prints to the console and so enters this hook again. The second entry happens
        // while a report is in progress, so its own message is dropped and the recursion ends
        // there.
        ReportMessage("from hook", 0, "", 1, kError);
        return s_HookResult;
    }

    TEST(ConsolePrintHookTest, ResultDecidesWhetherStandardOutputPrints)
    {
        for (int result : {0, 1, 7})
        {
            s_HookCalls = 0;
            s_HookResult = result;
            SetConsolePrintHook(&CountingHook);
            testing::internal::CaptureStdout();
            int printed = PrintConsole("line %d\n", 4);
            ReportMessage("reported", 0, "", 1, kError);
            // Output capture ends and the hook is removed before the checks, so neither is still
            // active when a failure is reported.
            std::string out = testing::internal::GetCapturedStdout();
            SetConsolePrintHook(nullptr);
            // The hook's own report is dropped while a report is in progress, printed otherwise.
            EXPECT_EQ(3, s_HookCalls) << result;
            if (result == 1)
            {
                EXPECT_EQ(0, printed);
                EXPECT_EQ("from hook\n \n(Filename:  Line: 1)\n\nline 4\nreported\n \n(Filename:  Line: 1)\n\n", out);
            }
            else
            {
                EXPECT_EQ(result, printed);
                EXPECT_EQ("", out);
            }
        }
    }

    TEST(PrintConsoleLinesTest, SplitsAndCutsLines)
    {
        struct Case
        {
            std::string text;
            int maxLength;
            std::vector<size_t> lengths;
        };
        // With -1 a line is cut after 1023 characters, so 2500 becomes 1023 + 1023 + 454, while
        // exactly 1023 stays whole with no empty rest. The count starts again at each line break:
        // a limit of 4 turns "abcdef\ngh" into "abcd", "ef" and "gh". Empty lines print nothing.
        const Case cases[] = {
            {"\r\nab\r\n\ncd", -1, {2, 2}},
            {std::string(2500, 'x'), -1, {1023, 1023, 454}},
            {std::string(1023, 'y'), -1, {1023}},
            {"abcdef\ngh", 4, {4, 2, 2}},
            {"\n\n", -1, {}},
            {"", -1, {}},
        };
        for (const Case& c : cases)
        {
            LogCapture capture;
            PrintConsoleLines(c.text.c_str(), c.maxLength);
            std::vector<LogCapture::ConsolePrint> prints = capture.Console();
            ASSERT_EQ(c.lengths.size(), prints.size()) << c.text.substr(0, 20);
            for (size_t i = 0; i < prints.size(); ++i)
            {
                EXPECT_EQ(5, prints[i].channel);
                // The expected lengths leave out the newline that ends each printed piece, hence
                // the one more.
                EXPECT_EQ(c.lengths[i] + 1, prints[i].text.size());
                EXPECT_EQ('\n', prints[i].text.back());
            }
        }
        LogCapture capture;
        PrintConsoleLines("\r\nab\r\n\ncd");
        EXPECT_EQ("ab\ncd\n", capture.ConsoleText());
    }

    // The message comes by value, so the change below stays in this function, while traces, file
    // and line are references and reach the caller.
    void ReplaceFileAndTrace(std::string message, std::string& stripped, std::string& trace, int, std::string& file,
        int& line, int, int)
    {
        message = "changed";
        stripped = "short";
        trace = "long trace";
        file = "Hooked.cs";
        line = 77;
    }

    TEST(LogPreprocessHookTest, SuppliesTracesFileAndLineButNotTheMessage)
    {
        // This test runs outside the fixture, so it clears the recorder and removes the callback
        // itself.
        s_ScriptCalls.clear();
        LogCapture capture;
        SetLogPreprocessHook(&ReplaceFileAndTrace);
        SetScriptLogCallback(&RecordScriptCall, false);
        ReportMessage("original", 0, "orig.cpp", 1, kError);
        // Both are removed before the ASSERT, which could otherwise return with them still
        // installed.
        SetScriptLogCallback(nullptr, false);
        SetLogPreprocessHook(nullptr);
        EXPECT_EQ("original\nlong trace \n(Filename: Hooked.cs Line: 77)\n\n", capture.Console()[0].text);
        ASSERT_EQ(1u, s_ScriptCalls.size());
        EXPECT_EQ("original", s_ScriptCalls[0].message);
        EXPECT_EQ("short", s_ScriptCalls[0].stackTrace);
    }

    int s_ListenerCalls = 0;
    void CountingListener(LogType, const char*, va_list) { ++s_ListenerCalls; }

    TEST(LogListenerTest, ClearRemovesEveryListener)
    {
        s_ListenerCalls = 0;
        LogCapture capture;
        // Adding the same function twice registers it twice, so one message raises the counter by
        // two.
        AddLogListener(&CountingListener);
        AddLogListener(&CountingListener);
        ReportMessage("x", 0, "", 1, kLog);
        EXPECT_EQ(2, s_ListenerCalls);
        EXPECT_EQ(1u, capture.Count());
        ClearLogListeners();
        ReportMessage("y", 0, "", 1, kLog);
        EXPECT_EQ(2, s_ListenerCalls);
        EXPECT_EQ(1u, capture.Count()); // the capture's listener went too
        // Console capture does not rely on the listener list, so "y" is still recorded there after
        // the clear.
        EXPECT_EQ(2u, capture.Console().size());
    }
}
