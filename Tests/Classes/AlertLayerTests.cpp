#include "Classes/Nerra/ShellGlue.h"
#include "Classes/UI/AlertLayer.h"
#include "Classes/UI/NerraView.h"
#include "Kits/UIKit/UIAlertView.h"
#include "Runtime/Input/TouchInput.h"
#include "Tests/Classes/ShellTestController.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    struct AnswerLog : Kit::UIAlertViewDelegate
    {
        std::vector<int> dismissed;
        void alertViewDidDismissWithButtonIndex(Kit::UIAlertView&, int index) override { dismissed.push_back(index); }
    };

    class AlertLayerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            controller = std::make_unique<NerraTest::ViewOnlyAppController>();
            ScreenManagerIPhone::SetScreenSizeFromSurface(640, 960);
            ResetTouchSlots();
        }
        void TearDown() override
        {
            for (const auto& alert : Kit::VisibleAlertViews())
                alert->dismissWithClickedButtonIndex(0);
            ShutdownTouchInput();
            controller.reset();
        }
        std::shared_ptr<Kit::UIAlertView> Show(const std::string& cancel, std::vector<std::string> others)
        {
            auto alert = Kit::UIAlertView::make("Title", "A message", &log, cancel, std::move(others));
            alert->show();
            return alert;
        }
        CGSize View() const { return controller->nerraView()->bounds().size(); }
        void Touch(int64_t id, int phase, float x, float y)
        {
            SendViewTouch(controller->nerraView(), id, phase, Vector2f(x, y), 1.0, 1);
        }
        void Tap(float x, float y)
        {
            Touch(1, kTouchBegan, x, y);
            Touch(1, kTouchEnded, x, y);
        }
        int GameTouches()
        {
            ShellUpdateInput();
            int count = 0;
            TouchRecord record;
            while (GetTouch(count, record))
                ++count;
            return count;
        }
        static float MidX(const CGRect& r) { return r.x + r.width / 2; }
        static float MidY(const CGRect& r) { return r.y + r.height / 2; }

        std::unique_ptr<NerraTest::ViewOnlyAppController> controller;
        AnswerLog log;
    };
}

// Two buttons stand side by side, the cancel button left; more stand one above the other, the cancel button last;
// all on the panel, centred in the view.
TEST_F(AlertLayerTest, ButtonsAreLaidOutAsTheSystemPlacesThem)
{
    struct Case
    {
        std::string cancel;
        std::vector<std::string> others;
        std::vector<int> rowOfButton;      // top to bottom, per button index
        std::vector<int> columnOfButton;   // left to right
    };
    const Case cases[] = {
        { "OK", {}, { 0 }, { 0 } },
        { "Cancel", { "Open" }, { 0, 0 }, { 0, 1 } },
        { "", { "A", "B" }, { 0, 0 }, { 0, 1 } },
        { "Cancel", { "A", "B" }, { 2, 0, 1 }, { 0, 0, 0 } },
        { "", { "A", "B", "C" }, { 0, 1, 2 }, { 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        auto alert = Show(c.cancel, c.others);
        const AlertLayout layout = LayoutAlertView(*alert, View());
        ASSERT_EQ(c.rowOfButton.size(), layout.buttons.size()) << c.cancel;
        EXPECT_NEAR(MidX(layout.panel), View().width / 2, 1.0f);
        EXPECT_NEAR(MidY(layout.panel), View().height / 2, 1.0f);
        const float top = layout.buttons[0].y - c.rowOfButton[0] * layout.buttons[0].height;
        for (size_t i = 0; i < layout.buttons.size(); ++i)
        {
            const CGRect& b = layout.buttons[i];
            EXPECT_FLOAT_EQ(top + c.rowOfButton[i] * b.height, b.y) << c.cancel << " button " << i;
            EXPECT_FLOAT_EQ(layout.panel.x + c.columnOfButton[i] * b.width, b.x) << c.cancel << " button " << i;
            EXPECT_LE(b.y + b.height, layout.panel.y + layout.panel.height + 0.01f);
            EXPECT_EQ(int(i), AlertButtonAt(layout, MidX(b), MidY(b)));
        }
        EXPECT_EQ(-1, AlertButtonAt(layout, layout.panel.x + 5, layout.panel.y + 5)) << "the title is no button";
        alert->dismissWithClickedButtonIndex(0);
    }
}

// A message too long for the view is cut to the lines that fit, the last ending in an ellipsis: the panel and its
// buttons stay inside the view. A short one keeps its line.
TEST_F(AlertLayerTest, ALongMessageKeepsThePanelInsideTheView)
{
    std::string words;
    for (int i = 0; i < 300; ++i)
        words += "word ";
    for (const CGSize view : { CGSize{ 320, 480 }, CGSize{ 568, 320 } })
    {
        auto alert = Kit::UIAlertView::make("Title", words, &log, "Cancel", { "A", "B" });
        alert->show();
        const AlertLayout layout = LayoutAlertView(*alert, view);
        EXPECT_GE(layout.panel.y, 0.0f);
        EXPECT_LE(layout.panel.y + layout.panel.height, view.height);
        ASSERT_GT(layout.messageLines.size(), 1u);
        EXPECT_EQ("\u2026", layout.messageLines.back().substr(layout.messageLines.back().size() - 3));
        ASSERT_EQ(3u, layout.buttons.size());
        EXPECT_LE(layout.buttons[0].y + layout.buttons[0].height, view.height) << "the cancel button, last";
        alert->dismissWithClickedButtonIndex(0);
    }
    auto alert = Show("OK", {});
    const AlertLayout layout = LayoutAlertView(*alert, View());
    EXPECT_EQ(std::vector<std::string>{ "A message" }, layout.messageLines);
}

// While an alert shows it takes the view's touches: a button answers when the finger goes up on the button it went
// down on; the game hears none of them. A touch that began before the alert showed stays the game's.
TEST_F(AlertLayerTest, TouchesGoToTheAlertWhileItShows)
{
    Touch(7, kTouchBegan, 10, 10);
    EXPECT_EQ(1, GameTouches());
    auto alert = Show("Cancel", { "Open" });
    const AlertLayout layout = LayoutAlertView(*alert, View());
    const CGRect& open = layout.buttons[1];
    const CGRect& cancel = layout.buttons[0];

    // Down on "Open", up on "Cancel": nothing answers.
    Touch(1, kTouchBegan, MidX(open), MidY(open));
    Touch(1, kTouchMoved, MidX(cancel), MidY(cancel));
    Touch(1, kTouchEnded, MidX(cancel), MidY(cancel));
    // A tap beside the panel answers nothing either.
    Tap(2, 2);
    EXPECT_TRUE(log.dismissed.empty());
    EXPECT_TRUE(alert->isVisible());

    // The game's own touch ends in the game.
    Touch(7, kTouchEnded, 12, 10);
    ShellUpdateInput();
    TouchRecord record;
    ASSERT_TRUE(GetTouch(0, record));
    EXPECT_EQ(kTouchEnded, record.phase);
    EXPECT_FALSE(GetTouch(1, record)) << "the alert's touches reached the game";

    Tap(MidX(open), MidY(open));
    EXPECT_EQ(std::vector<int>{ 1 }, log.dismissed);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(FrontAlertView() == nullptr);

    // Gone: touches are the game's again.
    Tap(MidX(open), MidY(open));
    EXPECT_GE(GameTouches(), 1);
    EXPECT_EQ(std::vector<int>{ 1 }, log.dismissed);
}

// Return and Enter take the first button after the cancel button (the cancel button when it is the only one),
// Escape the cancel button; other keys and keys without an alert stay the game's.
TEST_F(AlertLayerTest, ReturnAndEscapeAnswerTheAlert)
{
    struct Case
    {
        std::string cancel;
        std::vector<std::string> others;
        int key;
        int answered;   // -1: none, the alert stays
    };
    const Case cases[] = {
        { "Cancel", { "Open" }, 13, 1 },
        { "Cancel", { "Open", "Other" }, 271, 1 },
        { "Cancel", { "Open" }, 27, 0 },
        { "OK", {}, 13, 0 },
        { "", { "A", "B" }, 13, 0 },
        { "", { "A" }, 27, -1 },
    };
    for (const Case& c : cases)
    {
        log.dismissed.clear();
        auto alert = Show(c.cancel, c.others);
        EXPECT_FALSE(SendKeyToAlerts(32, true)) << "Space";
        EXPECT_TRUE(SendKeyToAlerts(c.key, true)) << c.key;
        if (c.answered >= 0)
            EXPECT_EQ(std::vector<int>{ c.answered }, log.dismissed) << c.cancel << " " << c.key;
        else
        {
            EXPECT_TRUE(log.dismissed.empty());
            EXPECT_TRUE(alert->isVisible());
            alert->dismissWithClickedButtonIndex(0);
        }
    }
    EXPECT_FALSE(SendKeyToAlerts(13, true)) << "Return without an alert";
}
