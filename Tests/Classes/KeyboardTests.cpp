/*
 * Drives the on-screen keyboard through the free Keyboard functions, the engine's
 * OnScreenKeyboard, a managed probe class and SDL events, with a system keyboard that the tests
 * type on and move by hand. A request goes to one shared delegate, and its views and first
 * responder follow on the next run-loop turn, so a test has to run that turn before it types or
 * reads frames. Text, done, cancelled and active are then read back, whichever route the input
 * took. The delegate, the run loop, the application object and the hidden-input setting are shared
 * state, which the fixture puts back around each test.
 */
#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/Nerra/ShellAssert.h"
#include "Classes/RunLoop.h"
#include "Classes/UI/Keyboard.h"
#include "Kits/UIKit/UIKit.h"
#include "Runtime/Input/OnScreenKeyboard.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/ScriptRuntimeStart.h"
#include "Runtime/Platform/Platform.h"
#include "Tests/Classes/ShellTestController.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

using namespace Nerra;

namespace
{
    // Compares the floats exactly, without a tolerance. That works because the expected frames are
    // whole points, which a float holds without rounding.
    void ExpectRect(const CGRect& rect, float x, float y, float width, float height)
    {
        EXPECT_EQ(rect.x, x);
        EXPECT_EQ(rect.y, y);
        EXPECT_EQ(rect.width, width);
        EXPECT_EQ(rect.height, height);
    }

    // Gives each test a fresh controller and hide counter. No delegate is created here: a test
    // gets one from its first request, or by asking for it, and OneInstanceOnly depends on
    // starting without one.
    class KeyboardTest : public ::testing::Test
    {
    protected:
        // The shared objects are reset before the controller is built, so the resets cannot undo
        // anything the controller sets up.
        void SetUp() override
        {
            NSRunLoop::currentRunLoop().reset();
            Kit::UIApplication::sharedApplication().reset();
            controller = std::make_unique<NerraTest::ViewOnlyAppController>();
            KeyboardSetInputHidden(false);
            // Counts announced hides, which lets a test tell a real hide from a keyboard that
            // merely became inactive. The callback captures this, so the token must be given back
            // before the fixture goes away.
            willHideToken = NotificationCenter::defaultCenter().addObserver(UIKeyboardWillHideNotification,
                [this](const Notification&) { ++willHideCount; });
        }
        // The observer goes first, so destroying the keyboard can no longer reach the counter. The
        // delegate is destroyed while the controller and its main view still exist, since its
        // views may be in that view; the controller is released last.
        void TearDown() override
        {
            NotificationCenter::defaultCenter().removeObserver(willHideToken);
            KeyboardDelegate::Destroy();
            KeyboardSetInputHidden(false);
            NSRunLoop::currentRunLoop().reset();
            controller.reset();
        }

        // The request, then the run-loop turn on which the views appear and the system keyboard shows.
        KeyboardDelegate& Show(int type, bool multiline, const char* text, const char* placeholder = "")
        {
            KeyboardShow(type, true, multiline, false, false, text, placeholder);
            NSRunLoop::currentRunLoop().runOnce();
            // The reference stays good across later hides and requests, because the one delegate
            // is reused until TearDown destroys it. Several tests keep it over a second Show.
            return *KeyboardDelegate::ExistingInstance();
        }
        // Looks at the direct children of the main view only. A view nested in another one, such
        // as the text field inside the toolbar, is reported as absent.
        bool InMainView(const UIView* view) const
        {
            const std::vector<UIView*>& subviews = controller->nerraView()->subviews();
            return std::find(subviews.begin(), subviews.end(), view) != subviews.end();
        }
        SystemKeyboard& System() { return SystemKeyboard::shared(); }

        std::unique_ptr<NerraTest::ViewOnlyAppController> controller;
        int willHideToken = 0;
        int willHideCount = 0;
    };
}

TEST_F(KeyboardTest, OneLineKeyboardShowsAboveTheSystemKeyboardAndDoneKeepsTheTypedText)
{
    // Calls KeyboardShow directly instead of Show, because the state between the request and the
    // run-loop turn is part of what is checked: the keyboard already counts as active while
    // nothing is on screen yet.
    KeyboardShow(0, true, false, false, false, "Hello", "Your name");
    KeyboardDelegate& keyboard = *KeyboardDelegate::ExistingInstance();
    // The views come on the next run-loop turn.
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(InMainView(keyboard.toolbar()));
    EXPECT_FALSE(System().isShown());
    NSRunLoop::currentRunLoop().runOnce();

    EXPECT_EQ(System().firstResponder(), keyboard.textField());
    EXPECT_TRUE(InMainView(keyboard.toolbar()));
    EXPECT_FALSE(InMainView(keyboard.textField())); // it sits in the toolbar
    EXPECT_EQ(keyboard.toolbar()->items.size(), 3u);
    EXPECT_EQ(keyboard.toolbar()->items[0].customView, keyboard.textField());
    EXPECT_EQ(keyboard.textField()->placeholder, "Your name");
    EXPECT_EQ(keyboard.textField()->autocorrectionType, 0);
    // The system keyboard's 216 points at the bottom of 480; the status bar is 20 points.
    ExpectRect(keyboard.area(), 0, 264, 320, 216);
    // The system keyboard starts at 264, so 264 - 48 for the toolbar - 20 for the status bar gives
    // 196. The multi-line toolbar has no such 20-point shift and sits at 216.
    ExpectRect(keyboard.toolbar()->frame(), 0, 196, 320, 48);
    ExpectRect(keyboard.textField()->frame(), 0, 0, 166, 30);
    // The query area covers the toolbar and the system keyboard together: from 196 down to 480 is
    // 284 points.
    ExpectRect(keyboard.queryArea(), 0, 196, 320, 284);
    EXPECT_FALSE(keyboard.toolbar()->hidden());
    EXPECT_EQ(keyboard.textField()->returnKeyType, 0);

    // The last character typed here takes two bytes in UTF-8. One backspace has to remove both, or
    // a stray byte would be left before "orld" and the comparison with "Hello, World" would fail.
    System().typeText(", W\xC3\xA9");
    System().deleteBackward();
    System().typeText("orld");
    EXPECT_EQ(KeyboardGetText(), "Hello, World");
    // The 0 names the Done button and is not an index into items, whose first entry holds the text
    // field. Cancel is 1.
    EXPECT_TRUE(keyboard.toolbar()->tapSystemItem(0));
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_FALSE(KeyboardIsActive());
    // The text has to outlive the keyboard, since a caller usually reads it after seeing that the
    // keyboard is done.
    EXPECT_EQ(KeyboardGetText(), "Hello, World");
    EXPECT_FALSE(System().isShown());
    EXPECT_FALSE(InMainView(keyboard.toolbar()));
    ExpectRect(keyboard.area(), 0, 0, 0, 0);
}

TEST_F(KeyboardTest, CancelAnswersTheTextTheKeyboardOpenedWith)
{
    KeyboardDelegate& keyboard = Show(0, true, "Lines\nof text");
    EXPECT_EQ(System().firstResponder(), keyboard.textView());
    EXPECT_TRUE(InMainView(keyboard.textView()));
    System().typeText(" and more");
    // In a text view the return key adds a line break and leaves the keyboard open, unlike in the
    // one-line field with hidden input.
    System().pressReturn();
    EXPECT_EQ(KeyboardGetText(), "Lines\nof text and more\n");
    EXPECT_TRUE(keyboard.toolbar()->tapSystemItem(1));
    EXPECT_TRUE(KeyboardWasCanceled());
    // Cancelling also counts as done. A caller that wants to know whether the text was accepted
    // must ask KeyboardWasCanceled as well.
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_EQ(KeyboardGetText(), "Lines\nof text");
    EXPECT_FALSE(InMainView(keyboard.textView()));

    // A new request clears done and cancelled; a missing text is "".
    Show(0, false, nullptr);
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_EQ(KeyboardGetText(), "");
}

TEST_F(KeyboardTest, MultiLineInputSitsAboveItsToolbarAndShrinksOnDenseScreens)
{
    // The density comes from the platform through the screen manager the app controller set up: 160
    // points per inch at scale 1, 320 at scale 2.
    SetDeviceScreenScale(1.0f);
    KeyboardDelegate& keyboard = Show(0, true, "");
    EXPECT_EQ(keyboard.toolbar()->items.size(), 2u);
    ExpectRect(keyboard.toolbar()->frame(), 0, 216, 320, 48);
    // The text view ends where the toolbar begins: 216 - 100 = 116. It spans the full width and is
    // a child of the main view, not of the toolbar.
    ExpectRect(keyboard.textView()->frame(), 0, 116, 320, 100);
    EXPECT_FALSE(keyboard.textView()->hidden());

    SetDeviceScreenScale(2.0f);
    // The frame is read after a move of the system keyboard, which lays the input out again at the
    // new density. The toolbar top is 200 - 48 = 152, and the text view is now 75 points high
    // instead of 100, so it starts at 152 - 75 = 77.
    System().moveTo(MakeRect(0, 200, 320, 280));
    ExpectRect(keyboard.textView()->frame(), 0, 77, 320, 75);
    ExpectRect(keyboard.area(), 0, 200, 320, 280);
    // The scale is not put back by the fixture, so the test restores it for those that run after
    // it.
    SetDeviceScreenScale(1.0f);
}

TEST_F(KeyboardTest, HiddenInputOnlyForKeyboardsWithAReturnKey)
{
    // Set before any keyboard exists, so the setting has to be remembered and applied to each
    // keyboard opened later.
    KeyboardSetInputHidden(true);
    struct Case
    {
        int type;
        bool multiline;
        // Types 4, 5 and 6 keep their visible input although hiding was asked for, and so does
        // type 0 when it is multi-line: there the return key cannot serve as the way to finish.
        bool hidden;
    } cases[] = { { 0, false, true }, { 1, false, true }, { 2, false, true }, { 3, false, true },
        { 7, false, true }, { 4, false, false }, { 5, false, false }, { 6, false, false }, { 0, true, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " multiline " << c.multiline);
        KeyboardDelegate& keyboard = Show(c.type, c.multiline, "x");
        EXPECT_EQ(keyboard.inputHidden(), c.hidden);
        EXPECT_EQ(keyboard.toolbar()->hidden(), c.hidden);
        // The return key type follows the effective state and not the setting: 9 when the input
        // really is hidden, 0 when the keyboard kept its input.
        EXPECT_EQ(keyboard.textField()->returnKeyType, c.hidden ? 9 : 0);
        KeyboardHide();
    }

    // With hidden input the return key finishes the one-line keyboard.
    KeyboardDelegate& keyboard = Show(0, false, "abc");
    // With the toolbar hidden the query area shrinks to the system keyboard's own 216 points,
    // where the visible one-line input gave 284.
    ExpectRect(keyboard.queryArea(), 0, 264, 320, 216);
    System().pressReturn();
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardIsActive());

    // Changing the setting while a keyboard is active applies at once.
    Show(0, false, "abc");
    KeyboardSetInputHidden(false);
    EXPECT_FALSE(keyboard.toolbar()->hidden());
    EXPECT_EQ(keyboard.textField()->returnKeyType, 0);
}

// A recorded return key holds for every later keyboard, whatever the input mode, until it is forgotten.
TEST_F(KeyboardTest, TheRecordedReturnKeyWinsOverTheInputMode)
{
    // Instance() is used because no delegate exists yet. The record is made before the first
    // request and must survive it, which works only as Show uses the same delegate.
    KeyboardDelegate::Instance()->setReturnKeyType(4);
    KeyboardDelegate& keyboard = Show(0, false, "x");
    EXPECT_EQ(keyboard.textField()->returnKeyType, 4);
    KeyboardSetInputHidden(true);
    EXPECT_TRUE(keyboard.toolbar()->hidden());
    EXPECT_EQ(keyboard.textField()->returnKeyType, 4) << "the mode change keeps the record";
    KeyboardHide();
    Show(0, true, "lines");
    EXPECT_EQ(keyboard.textView()->returnKeyType, 4);
    KeyboardHide();

    // The hidden-input setting is still on from above, so forgetting the record brings back 9 and
    // not 0.
    keyboard.setReturnKeyType(std::nullopt);
    Show(0, false, "x");
    EXPECT_EQ(keyboard.textField()->returnKeyType, 9) << "hidden input: the mode's key again";
    KeyboardHide();
}

TEST_F(KeyboardTest, OpeningWhileActiveHidesTheOldKeyboardFirst)
{
    KeyboardDelegate& keyboard = Show(0, true, "first");
    EXPECT_EQ(willHideCount, 0);
    // Sent while the multi-line keyboard is up. The old one is hidden inside this call, before any
    // run-loop turn, and that hide must not mark the new request as done or leave the old text
    // behind.
    KeyboardShow(0, true, false, false, false, "second", "");
    // The old one was hidden (the system keyboard went away), the new request is not done.
    EXPECT_EQ(willHideCount, 1);
    EXPECT_FALSE(InMainView(keyboard.textView()));
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_EQ(KeyboardGetText(), "second");
    NSRunLoop::currentRunLoop().runOnce();
    EXPECT_EQ(System().firstResponder(), keyboard.textField());
}

TEST_F(KeyboardTest, AFrameBelowTheMainViewMakesTheKeyboardInactiveWithoutHiding)
{
    KeyboardDelegate& keyboard = Show(0, true, "x");
    // The main view is 480 points high, so a frame starting at 480 lies just below its bottom
    // edge. The keyboard then counts as inactive, but it is neither done nor announced as hidden,
    // and the move back revives it without a new request.
    System().moveTo(MakeRect(0, 480, 320, 216));
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_TRUE(keyboard.toolbar()->hidden());
    EXPECT_TRUE(keyboard.textView()->hidden());
    EXPECT_EQ(willHideCount, 0);
    EXPECT_FALSE(KeyboardIsDone());
    // Back on screen it is active again.
    System().moveTo(MakeRect(0, 264, 320, 216));
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(keyboard.toolbar()->hidden());
}

TEST_F(KeyboardTest, ReorientationHidesAndRestoresTheInput)
{
    KeyboardDelegate& keyboard = Show(0, true, "x");
    // Start and finish belong together as a pair. In between, the toolbar and the text view are
    // only hidden; the request stays alive, so finishing brings them back and the text view is
    // first responder.
    KeyboardDelegate::StartReorientation();
    EXPECT_TRUE(keyboard.toolbar()->hidden());
    EXPECT_TRUE(keyboard.textView()->hidden());
    KeyboardDelegate::FinishReorientation();
    EXPECT_FALSE(keyboard.toolbar()->hidden());
    EXPECT_FALSE(keyboard.textView()->hidden());
    EXPECT_EQ(System().firstResponder(), keyboard.textView());
    EXPECT_TRUE(KeyboardIsActive());
}

TEST_F(KeyboardTest, OneInstanceOnly)
{
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_EQ(KeyboardGetText(), "");
    // Hiding and the three queries above must cope with having no delegate, and must not create
    // one as a side effect; the null check that follows proves it.
    KeyboardHide();
    EXPECT_EQ(KeyboardDelegate::ExistingInstance(), nullptr);

    KeyboardDelegate::Initialize();
    try
    {
        KeyboardDelegate::Initialize();
        // Reached only when the call did not throw. Without this line a missing assertion would
        // let the test pass unnoticed.
        ADD_FAILURE() << "no assertion";
    }
    catch (const ShellAssertionFailure& failure)
    {
        EXPECT_STREQ(failure.what(), "[KeyboardDelegate Initialize] called after creating keyboard");
    }
    try
    {
        KeyboardDelegate second;
        ADD_FAILURE() << "no assertion";
    }
    catch (const ShellAssertionFailure& failure)
    {
        EXPECT_STREQ(failure.what(), "You can have only one instance of KeyboardDelegate");
    }
    // The rejected second object must not have replaced the registered one. Its constructor threw,
    // so its destructor never ran either.
    EXPECT_EQ(KeyboardDelegate::Instance(), KeyboardDelegate::ExistingInstance());
}

TEST_F(KeyboardTest, TheEnginesKeyboardReopensWithItsSettings)
{
    // Every option differs from those the Show helper passes, so a dropped or swapped argument
    // shows up below. The second one is false here and reads back as autocorrectionType 1, whereas
    // the one-line test passes true and reads 0.
    OnScreenKeyboard keyboard(3, false, true, true, true, "http://", "Address");
    NSRunLoop::currentRunLoop().runOnce();
    KeyboardDelegate& shell = *KeyboardDelegate::ExistingInstance();
    EXPECT_EQ(shell.textView()->keyboardType, 3);
    EXPECT_EQ(shell.textView()->autocorrectionType, 1);
    EXPECT_TRUE(shell.textView()->secureTextEntry);
    EXPECT_EQ(shell.textView()->keyboardAppearance, 1);
    keyboard.SetText("http://nerra.example");
    EXPECT_EQ(keyboard.GetText(), "http://nerra.example");
    EXPECT_TRUE(OnScreenKeyboard::IsVisible());

    keyboard.SetActive(false);
    EXPECT_TRUE(keyboard.IsDone());
    EXPECT_FALSE(keyboard.IsActive());
    keyboard.SetActive(true);
    NSRunLoop::currentRunLoop().runOnce();
    EXPECT_TRUE(keyboard.IsActive());
    EXPECT_FALSE(keyboard.IsDone());
    EXPECT_EQ(keyboard.GetText(), "");
    EXPECT_EQ(shell.textView()->keyboardType, 3);
    OnScreenKeyboard::Hide();
    EXPECT_TRUE(keyboard.IsDone());
}

namespace
{
    // The script side: the engine assembly and the test scripts in the embedded runtime.
    MonoClass* KeyboardProbe()
    {
        // The lambda runs once per process, and its result is kept even when it is null, so a
        // failed start is not tried again. The engine assembly is opened before the scripts
        // assembly.
        static MonoClass* probe = [] () -> MonoClass* {
            const std::string managed = NerraTest::ManagedDirectory();
            if (!InitializeScriptRuntime({ managed }, managed))
                return nullptr;
            MonoDomain* domain = mono_get_root_domain();
            mono_domain_assembly_open(domain, (managed + "/NerraEngine.dll").c_str());
            MonoAssembly* scripts = mono_domain_assembly_open(domain, (managed + "/MonoTestScripts.dll").c_str());
            return scripts ? mono_class_from_name(mono_assembly_get_image(scripts), "Nerra.Tests", "KeyboardProbe")
                           : nullptr;
        }();
        return probe;
    }

    // Invokes a static probe method with one string or with no argument, and expects a string
    // back, since the result is cast without a check. The lookup goes by name and parameter count,
    // so the count must match whether text was given.
    std::string CallProbe(const char* method, MonoString* text = nullptr)
    {
        MonoMethod* m = mono_class_get_method_from_name(KeyboardProbe(), method, text ? 1 : 0);
        EXPECT_NE(m, nullptr) << method;
        // EXPECT_NE records the failure but does not leave the function, so the null method must
        // be stopped here.
        if (m == nullptr)
            return "";
        void* args[1] = { text };
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(m, nullptr, text ? args : nullptr, &exception);
        EXPECT_EQ(exception, nullptr) << method;
        if (result == nullptr || exception != nullptr)
            return "";
        // Mono allocates this buffer and the caller owns it. It is copied into the std::string
        // first and then released with mono_free.
        char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
        std::string answer = utf8;
        mono_free(utf8);
        return answer;
    }
}

TEST_F(KeyboardTest, ScriptsReadTheTextOfDoneAndOfCancel)
{
    ASSERT_NE(KeyboardProbe(), nullptr);
    MonoDomain* domain = mono_get_root_domain();
    // The probe answers with the text and four flags. In this test the first and last flags are
    // True while the keyboard is up, the second turns True when it finishes, and the third only on
    // Cancel. They already hold before the run-loop turn.
    EXPECT_EQ(CallProbe("Open", mono_string_new(domain, "Ryu")), "Ryu|True|False|False|True");
    NSRunLoop::currentRunLoop().runOnce();
    KeyboardDelegate& keyboard = *KeyboardDelegate::ExistingInstance();
    System().typeText("ko");
    EXPECT_EQ(CallProbe("State"), "Ryuko|True|False|False|True");
    keyboard.toolbar()->tapSystemItem(0);
    EXPECT_EQ(CallProbe("State"), "Ryuko|False|True|False|False");

    EXPECT_EQ(CallProbe("Open", mono_string_new(domain, "Ken")), "Ken|True|False|False|True");
    NSRunLoop::currentRunLoop().runOnce();
    System().typeText(" Masters");
    keyboard.toolbar()->tapSystemItem(1);
    EXPECT_EQ(CallProbe("State"), "Ken|False|True|True|False");
    // A keyboard without its record answers "" and false.
    EXPECT_EQ(CallProbe("Release"), "|False|False|False|False");
}

TEST_F(KeyboardTest, WindowKeyEventsTypeReturnAndCancel)
{
    // snprintf cuts text that does not fit the event's fixed array and always ends it with a zero.
    const auto text = [](const char* typed) {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof(event.text.text), "%s", typed);
        return event;
    };
    const auto key = [](SDL_Keycode code) {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        return event;
    };
    // Nothing types while no keyboard shows.
    SDL_Event typed = text("x");
    HandleSDLKeyboardEvent(&typed);

    Show(0, false, "Chun");
    typed = text("-Li!");
    HandleSDLKeyboardEvent(&typed);
    // The field holds "Chun-Li!" at this point; the backspace takes the exclamation mark off,
    // leaving "Chun-Li".
    SDL_Event backspace = key(SDLK_BACKSPACE);
    HandleSDLKeyboardEvent(&backspace);
    EXPECT_EQ(KeyboardGetText(), "Chun-Li");
    SDL_Event enter = key(SDLK_RETURN);
    HandleSDLKeyboardEvent(&enter);
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_EQ(KeyboardGetText(), "Chun-Li");

    Show(0, true, "Guile");
    // Reuses the earlier "-Li!" event, so there is an edit for Escape to throw away: the text
    // returns to "Guile".
    HandleSDLKeyboardEvent(&typed);
    SDL_Event escape = key(SDLK_ESCAPE);
    HandleSDLKeyboardEvent(&escape);
    EXPECT_TRUE(KeyboardWasCanceled());
    EXPECT_EQ(KeyboardGetText(), "Guile");
}

// The keyboard's Done (a script's Return): a one-line field returns, a text view finishes through its toolbar's
// Done instead of taking a line break; both keep the text. Without a keyboard it does nothing.
TEST_F(KeyboardTest, DoneFinishesTheOneLineFieldAndTheTextViewKeepingTheirText)
{
    System().pressDone();
    // Both input kinds run through the same checks because they finish by different routes. The
    // value streamed after each check tells which kind failed.
    for (const bool multiline : { false, true })
    {
        Show(0, multiline, "ab");
        System().typeText("cd");
        System().pressDone();
        EXPECT_TRUE(KeyboardIsDone()) << multiline;
        EXPECT_FALSE(KeyboardWasCanceled()) << multiline;
        EXPECT_FALSE(KeyboardIsActive()) << multiline;
        EXPECT_EQ(KeyboardGetText(), "abcd") << multiline;
        EXPECT_FALSE(System().isShown()) << multiline;
    }
}
