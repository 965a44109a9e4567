// The ending modes of the application calls, reached through the table the script runtime registers.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "Runtime/ScriptBindings/InternalCallTable.h"
#include "Runtime/Utilities/Log.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    using CommitSuicide_t = void(int);

    // Walks the registered tables entry by entry and returns the first function whose full name
    // matches, or null when none does, so each test asserts on the result before calling through
    // it. The table holds an untyped const pointer; the casts give it the signature written here,
    // which nothing checks against the real function.
    CommitSuicide_t* CommitSuicide()
    {
        for (const InternalCallTable* table : GetInternalCallTables())
            for (const InternalCallEntry& entry : table->Entries())
                if (std::strcmp(entry.name, "NerraEngine.Application::CommitSuicide") == 0)
                    return reinterpret_cast<CommitSuicide_t*>(const_cast<void*>(entry.function));
        return nullptr;
    }

    // The console line goes to standard output; the death test reads standard error.
    void CommitSuicideWithConsoleOnStandardError(int mode)
    {
        // Text already buffered must leave by the old descriptor before dup2 redirects it. The
        // death test runs this in a child process, so the parent's standard output stays as it
        // was.
        std::fflush(stdout);
        dup2(fileno(stderr), fileno(stdout));
        CommitSuicide()(mode);
    }
}

TEST(ApplicationCommitSuicideDeathTest, ModeZeroAnnouncesItselfAndEndsWithAFault)
{
    ASSERT_NE(nullptr, CommitSuicide());
    EXPECT_EXIT(CommitSuicideWithConsoleOnStandardError(0), ::testing::KilledBySignal(SIGSEGV),
        "Committing suicide -- Intentionally Dereferencing NULL pointer");
}

TEST(ApplicationCommitSuicideDeathTest, ModeTwoAborts)
{
    ASSERT_NE(nullptr, CommitSuicide());
    EXPECT_EXIT(CommitSuicide()(2), ::testing::KilledBySignal(SIGABRT), "");
}

TEST(ApplicationCommitSuicide, ModeOneLogsAFatalErrorAndOtherModesNothing)
{
    ASSERT_NE(nullptr, CommitSuicide());
    NerraTest::LogCapture capture;
    CommitSuicide()(1);
    ASSERT_EQ(1u, capture.Count());
    EXPECT_EQ(1u, capture.Count(LogType_Error));
    EXPECT_EQ("Intentionally caused fatal error", capture.Messages()[0].text);
    CommitSuicide()(3);
    CommitSuicide()(-1);
    // Still the one message from mode 1, so modes 3 and -1 added none.
    EXPECT_EQ(1u, capture.Count());
}
