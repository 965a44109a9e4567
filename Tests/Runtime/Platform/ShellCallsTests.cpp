/*
 * Checks the calls a shell installs to answer the engine's questions about displays and video
 * textures, and the flag that reports a changed display list. A table is installed whole, and a
 * default-constructed one takes the answers away again. Tables and flag outlive a single test, so
 * the tests first set or drain the state they depend on.
 */
#include "Runtime/Platform/Displays.h"
#include "Runtime/Platform/ShellServices.h"
#include "Runtime/Platform/VideoTextureCache.h"

#include <gtest/gtest.h>

using namespace Nerra;

namespace
{
    int TwoScreens() { return 2; }
    // Screen handles here are plain numbers cast to pointers, compared but not dereferenced: 1 is
    // accepted, 2 is refused.
    bool OnlyTheFirst(void* screen) { return screen == reinterpret_cast<void*>(1); }
    void Size(void*, int* width, int* height)
    {
        *width = 640;
        *height = 480;
    }
}

// Without a shell the engine asks its questions of nothing: no screen, no cache, nothing to deliver.
TEST(ShellCallsTest, WithoutTheShellEveryQuestionAnswersNone)
{
    SetDisplayCalls(DisplayCalls());
    SetVideoTextureCacheCalls(VideoTextureCacheCalls());
    EXPECT_EQ(GetDisplayCount(), 0);
    EXPECT_FALSE(IsDisplayAvailable(reinterpret_cast<void*>(1)));
    // A marker no resolution would have: with no call installed the outputs keep what the caller
    // put in, so a caller has to initialise them.
    int width = -7, height = -7;
    GetDisplaySystemResolution(reinterpret_cast<void*>(1), &width, &height);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    GetDisplayRenderBuffers(reinterpret_cast<void*>(1), &color, &depth);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(depth, nullptr);
    SetDisplayRenderingResolution(reinterpret_cast<void*>(1), 32, 32);

    EXPECT_FALSE(IsCVTextureCacheSupported());
    EXPECT_EQ(CreateVideoTextureCache(), nullptr);
    FlushVideoTextureCache(nullptr);
    EXPECT_EQ(CreateCVTextureFromImage(nullptr, nullptr, 0, 4, 4, 0, 0), nullptr);
    EXPECT_EQ(GetCVTextureName(nullptr), 0u);
    EXPECT_FALSE(IsCVTextureFlipped(nullptr));
    ReleaseCVTexture(nullptr);

    EXPECT_EQ(GetShellServiceCalls().deliverGameCenterCallback, nullptr);
    EXPECT_EQ(GetShellServiceCalls().deliverDeferredAdEvents, nullptr);
}

TEST(ShellCallsTest, TheInstalledDisplayCallsAnswerUntilRemoved)
{
    DisplayCalls calls;
    calls.count = &TwoScreens;
    calls.available = &OnlyTheFirst;
    calls.systemResolution = &Size;
    SetDisplayCalls(calls);
    EXPECT_EQ(GetDisplayCount(), 2);
    EXPECT_TRUE(IsDisplayAvailable(reinterpret_cast<void*>(1)));
    EXPECT_FALSE(IsDisplayAvailable(reinterpret_cast<void*>(2)));
    int width = 0, height = 0;
    GetDisplaySystemResolution(reinterpret_cast<void*>(1), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // A call the shell left out answers none.
    RenderSurfaceHandle color = nullptr;
    GetDisplayRenderBuffers(reinterpret_cast<void*>(1), &color, nullptr);
    EXPECT_EQ(color, nullptr);
    // Puts the empty table back, or later tests in the program would still see two screens.
    SetDisplayCalls(DisplayCalls());
    EXPECT_EQ(GetDisplayCount(), 0);
}

TEST(ShellCallsTest, TheDisplayListEventIsTakenOnceHoweverOftenRaised)
{
    // Drains an event that earlier code may have left raised; its result is ignored because either
    // answer is fine.
    ShellTakeDisplaysUpdated();
    EXPECT_FALSE(ShellTakeDisplaysUpdated());
    ShellRaiseDisplaysUpdated();
    ShellRaiseDisplaysUpdated();
    // Two raises give one true and then false, so the event is a flag and not a counter.
    EXPECT_TRUE(ShellTakeDisplaysUpdated());
    EXPECT_FALSE(ShellTakeDisplaysUpdated());
}

// The pause goes through the player's calls when they are installed, which store the state themselves.
