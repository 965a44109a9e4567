#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> s_Calls;
    void Init0() { s_Calls.push_back("init0"); }
    void Init2() { s_Calls.push_back("init2"); }
    void Init5() { s_Calls.push_back("init5"); }
    void Clean0() { s_Calls.push_back("clean0"); }
    void Clean2() { s_Calls.push_back("clean2"); }
    void Clean5() { s_Calls.push_back("clean5"); }
    void Appended() { s_Calls.push_back("appended"); }
    void InitAndAppend()
    {
        s_Calls.push_back("init1");
        AddRuntimeInitCleanupCallback(RuntimeInitCleanupRegistration{}, &Appended, nullptr, -100);
    }

    TEST(RuntimeInitCallbacksTest, SortedInitialiseReverseCleanupAndAppendedEntriesRun)
    {
        int before = GetRuntimeInitCleanupCallbackCount();
        RuntimeInitCleanupRegistration record{7};
        EXPECT_EQ(7, AddRuntimeInitCleanupCallback(record, &Init5, &Clean5, 5).unused);
        AddRuntimeInitCleanupCallback(record, &Init0, &Clean0, 0);
        AddRuntimeInitCleanupCallback(record, &Init2, &Clean2, 2);
        AddRuntimeInitCleanupCallback(record, &InitAndAppend, nullptr, 1);
        AddRuntimeInitCleanupCallback(record, nullptr, nullptr, 3);
        EXPECT_EQ(before + 5, GetRuntimeInitCleanupCallbackCount());

        RunRuntimeInitCallbacks();
        EXPECT_EQ((std::vector<std::string>{"init0", "init1", "init2", "init5", "appended"}), s_Calls);
        s_Calls.clear();
        RunRuntimeCleanupCallbacks();
        EXPECT_EQ((std::vector<std::string>{"clean5", "clean2", "clean0"}), s_Calls);
    }

    TEST(RuntimeInitCallbacksTest, TableHoldsFortyEntries)
    {
        for (int i = 0; i < 60; ++i)
            AddRuntimeInitCleanupCallback(RuntimeInitCleanupRegistration{}, nullptr, nullptr, i);
        EXPECT_EQ(40, GetRuntimeInitCleanupCallbackCount());
        RunRuntimeInitCallbacks();
        RunRuntimeCleanupCallbacks();
    }

    TEST(CommandLineTest, OptionsAndValues)
    {
        const char* argv[] = {"player", "-logFile", "a", "b", "-x", "-BatchMode"};
        SetupArgv(6, argv);
        EXPECT_TRUE(CommandLineHasArgument("batchmode"));
        EXPECT_TRUE(CommandLineHasArgument("LOGFILE"));
        EXPECT_FALSE(CommandLineHasArgument("player"));
        EXPECT_FALSE(CommandLineHasArgument("a"));
        EXPECT_TRUE(IsBatchmode());
        EXPECT_FALSE(IsAutomated());
        EXPECT_FALSE(IsHumanControllingUs());
        EXPECT_EQ((std::vector<std::string>{"a", "b"}), GetValuesForArgument("logfile"));
        EXPECT_TRUE(GetValuesForArgument("x").empty());
        EXPECT_TRUE(GetValuesForArgument("y").empty());
        EXPECT_EQ("a", GetFirstValueForArgument("logFile"));
        EXPECT_EQ("", GetFirstValueForArgument("batchmode"));

        const char* automated[] = {"player", "-AUTOMATED", "--batchmode"};
        SetupArgv(3, automated);
        EXPECT_TRUE(IsAutomated());
        EXPECT_FALSE(IsBatchmode());
        EXPECT_FALSE(IsHumanControllingUs());

        const char* plain[] = {"player", "batchmode", "-level", "3"};
        SetupArgv(4, plain);
        EXPECT_TRUE(IsHumanControllingUs());
        EXPECT_EQ("3", GetFirstValueForArgument("level"));
    }

    TEST(CopyBufferTest, HoldsTheLastText)
    {
        EXPECT_EQ("", GetCopyBuffer());
        SetCopyBuffer("copied text");
        EXPECT_EQ("copied text", GetCopyBuffer());
        SetCopyBuffer("");
        EXPECT_EQ("", GetCopyBuffer());
    }
}
