/*
 * Checks that SetPlayerPause stores the state itself with no hook installed, but with one only
 * calls it, leaving the stored state to StorePlayerPause; the hooks outlive the test, so it clears
 * them at the end.
 */
#include "Runtime/ShellCalls/ShellEngineCalls.h"

#include <gtest/gtest.h>

using namespace Nerra;

namespace
{
    int g_PauseAsked = -1;
    void RecordPause(int state) { g_PauseAsked = state; }
}

TEST(ShellCallsTest, ThePauseGoesThroughThePlayerWhenItIsInstalled)
{
    SetShellEngineCalls(ShellEngineCalls());
    SetPlayerPause(2);
    EXPECT_EQ(GetPlayerPause(), 2);

    ShellEngineCalls calls;
    calls.setPause = &RecordPause;
    SetShellEngineCalls(calls);
    SetPlayerPause(0);
    EXPECT_EQ(g_PauseAsked, 0);
    EXPECT_EQ(GetPlayerPause(), 2);
    StorePlayerPause(0);
    EXPECT_EQ(GetPlayerPause(), 0);
    SetShellEngineCalls(ShellEngineCalls());
}
