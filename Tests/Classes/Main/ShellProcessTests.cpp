/*
 * Covers the start-up helpers of the shell: version flags, the chain of uncaught exception
 * handlers, command line flags, module registration and the check of native entry points. The
 * handler and the command line are process-wide state, so these tests set what they need before
 * they read it. The entry point test builds faulty tables out of entries from a real one, so that
 * just one thing is wrong in each.
 */
#include "Classes/Main/ShellProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libraries/Bridges/NativeEntryPoints.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
    TEST(ShellProcess, OSVersionFlagsFollowTheSystemVersion)
    {
        // The flags stand for 4.2, 4.3, 5.0, 6.0, 7.0 and 8.0, in that order. 4.2.1 reaches only
        // the first. 10.3 has to set them all, which a comparison as text would miss, because
        // "10.3" sorts before "4.2".
        const struct
        {
            const char* version;
            bool flags[6];
        } cases[] = {
            { "7.1", { true, true, true, true, true, false } },
            { "8.0", { true, true, true, true, true, true } },
            { "4.2.1", { true, false, false, false, false, false } },
            { "4.1", { false, false, false, false, false, false } },
            { "10.3", { true, true, true, true, true, true } },
        };
        for (const auto& c : cases)
        {
            const Nerra::OSVersionFlags flags = Nerra::ComputeOSVersionFlags(c.version);
            const bool got[6] = { flags.osAtLeast4_2, flags.osAtLeast4_3, flags.osAtLeast5_0, flags.osAtLeast6_0,
                flags.osAtLeast7_0, flags.osAtLeast8_0 };
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(c.flags[i], got[i]) << c.version << " flag " << i;
        }
    }

    // The handler is a plain function pointer and carries no context, so what it hears is kept in
    // a global.
    std::vector<std::string> g_Passed;

    void Previous(const char* name, const char* reason, const char*)
    {
        g_Passed.push_back(std::string(name) + ": " + reason);
    }

    TEST(ShellProcess, AnUncaughtExceptionGoesOnToThePreviousHandler)
    {
        // With no previous handler the call has to return normally and pass nothing on.
        Nerra::SetPreviousUncaughtExceptionHandler(nullptr);
        Nerra::UncaughtExceptionHandler("NSRangeException", "index 3 beyond bounds", "");
        EXPECT_TRUE(g_Passed.empty());
        Nerra::SetPreviousUncaughtExceptionHandler(&Previous);
        Nerra::UncaughtExceptionHandler("NSRangeException", "index 3 beyond bounds", "");
        // Exactly one entry: the call made before Previous was set is not replayed.
        EXPECT_EQ(std::vector<std::string>{ "NSRangeException: index 3 beyond bounds" }, g_Passed);
        Nerra::SetPreviousUncaughtExceptionHandler(nullptr);
    }

    TEST(ShellProcess, TheFlagsOfTheCommandLineIgnoreCase)
    {
        const char* argv[] = { "player", "-BATCHMODE", "-Automated" };
        SetupArgv(3, argv);
        EXPECT_TRUE(IsBatchmode());
        EXPECT_TRUE(IsAutomated());
        const char* plain[] = { "player", "batchmode", "automated" };
        // The second set of arguments replaces the first. Without the leading dash the same words
        // are not flags.
        SetupArgv(3, plain);
        EXPECT_FALSE(IsBatchmode());
        EXPECT_FALSE(IsAutomated());
    }

    TEST(ShellProcess, RegistrationSwitchesTheGyroscopeOff)
    {
        EXPECT_TRUE(Nerra::RegisterMonoModulesAndPlugins());
        EXPECT_FALSE(Nerra::IsGyroscopeEnabled());
        EXPECT_EQ(1, Nerra::GetScriptingFastCallFlag());
    }

    // A name the executable does not export, or exports as another function, stops the start-up and is named.
    TEST(ShellProcess, AnEntryPointTheExecutableDoesNotExportIsAStartUpErrorNamingIt)
    {
        const Bridges::NativeEntryPointTable& store = Bridges::PurchaseBridgeEntryPoints();
        // ASSERT and not EXPECT, because entries 0 and 1 are read below and must exist.
        ASSERT_EQ(7u, store.count);
        EXPECT_EQ(8u, Bridges::ChartboostBridgeEntryPoints().count);
        EXPECT_EQ(12u, Bridges::FlurryBridgeEntryPoints().count);
        EXPECT_EQ(5u, Bridges::InmobiBridgeEntryPoints().count);
        EXPECT_EQ(9u, Bridges::DeviceUtilityBridgeEntryPoints().count);
        EXPECT_EQ(1u, Bridges::NotificationBridgeEntryPoints().count);
        const Bridges::NativeEntryPointTable& social = Bridges::SocialSessionBridgeEntryPoints();
        ASSERT_EQ(17u, social.count);
        EXPECT_STREQ("_FacebookNerraPluginIsSupported", social.entries[0].name);
        EXPECT_STREQ("_FacebookNerraPluginTest", social.entries[16].name);
        std::string error;
        const Bridges::NativeEntryPointTable* good[] = { &store };
        EXPECT_TRUE(Nerra::RegisterNativeEntryPoints(good, 1, error)) << error;

        // The first entry is good, so the failure has to come from the second: its function is
        // real, but no export has its name.
        const Bridges::NativeEntryPoint missing[] = { store.entries[0], { "IOSPurchaseBridge_NoSuchCall", store.entries[0].function } };
        // Here the name is exported, but it is paired with the function of the next entry.
        const Bridges::NativeEntryPoint swapped[] = { { store.entries[0].name, store.entries[1].function } };
        const Bridges::NativeEntryPointTable missingTable = { "Missing", missing, 2 };
        const Bridges::NativeEntryPointTable swappedTable = { "Swapped", swapped, 1 };
        // The good table comes first, which shows that checking goes on past it and that the error
        // names the table at fault.
        const Bridges::NativeEntryPointTable* bad[] = { &store, &missingTable };
        EXPECT_FALSE(Nerra::RegisterNativeEntryPoints(bad, 2, error));
        EXPECT_EQ("native entry point IOSPurchaseBridge_NoSuchCall of Missing is not exported by the executable", error);
        const Bridges::NativeEntryPointTable* other[] = { &swappedTable };
        EXPECT_FALSE(Nerra::RegisterNativeEntryPoints(other, 1, error));
        EXPECT_EQ("native entry point IOSPurchaseBridge_Init of Swapped resolves to another function", error);
    }
}
