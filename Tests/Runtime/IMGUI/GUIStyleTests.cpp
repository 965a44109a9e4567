// The style's placement of image and text in its content rectangle, and its choice of the state drawn:
// only states whose background resolves count.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    ::testing::AssertionResult SameRect(const Rectf& a, const Rectf& b)
    {
        if (a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.width << ", " << a.height
                                             << ") is not (" << b.x << ", " << b.y << ", " << b.width << ", "
                                             << b.height << ")";
    }

    struct ContentCase
    {
        const char* what;
        Rectf content;
        float iw, ih, tw, th;
        int imagePosition, alignment;
        Vector2f offset;
        Rectf image, text;
        float totalWidth, totalHeight;
    };

    TEST(GUIStyleContentRects, ImageAndTextPlacement)
    {
        const ContentCase cases[] = {
            // s = min((100 - 30) / 20, 32 / 64) = 0.5: 10 x 32; the text one pixel after the image.
            { "left, a tall image scaled down", Rectf(10, 10, 100, 32), 20, 64, 30, 18, 0, 0, Vector2f(0, 0),
                Rectf(10, 10, 10, 32), Rectf(21, 17, 30, 18), 40, 32 },
            // s clamps to 1: never scaled up; centred in both directions.
            { "left, a small image centred", Rectf(0, 0, 100, 40), 8, 8, 20, 10, 0, 4, Vector2f(0, 0),
                Rectf(36, 16, 8, 8), Rectf(45, 15, 20, 10), 28, 10 },
            { "left, no image: the text at X", Rectf(0, 0, 100, 40), 0, 0, 20, 10, 0, 8, Vector2f(0, 0),
                Rectf(0, 0, 0, 0), Rectf(80, 30, 20, 10), 20, 10 },
            // s = min(100 / 40, (50 - 10) / 80) = 0.5: 20 x 40 above the text, each centred in the total width.
            { "above", Rectf(0, 0, 100, 50), 40, 80, 30, 10, 1, 0, Vector2f(0, 0),
                Rectf(5, 0, 20, 40), Rectf(0, 40, 30, 10), 30, 50 },
            { "image only, lower right", Rectf(0, 0, 100, 50), 10, 10, 30, 10, 2, 8, Vector2f(0, 0),
                Rectf(90, 40, 10, 10), Rectf(0, 0, 0, 0), 10, 10 },
            { "text only with the content offset", Rectf(5, 5, 100, 50), 10, 10, 30, 10, 3, 0, Vector2f(2.4f, -3.6f),
                Rectf(0, 0, 0, 0), Rectf(7, 1, 30, 10), 30, 10 },
            // The origin is rounded: 0 + 0.5 * (11 - 4) = 3.5 goes to 4.
            { "centre rounds half up", Rectf(0, 0, 11, 10), 0, 0, 4, 10, 3, 1, Vector2f(0, 0),
                Rectf(0, 0, 0, 0), Rectf(4, 0, 4, 10), 4, 10 },
        };
        for (const ContentCase& c : cases)
        {
            const GUIContentRects r = GUIStyle::CalcContentRects(c.content, c.iw, c.ih, c.tw, c.th, c.imagePosition,
                c.alignment, c.offset);
            EXPECT_TRUE(SameRect(r.image, c.image)) << c.what;
            EXPECT_TRUE(SameRect(r.text, c.text)) << c.what;
            EXPECT_EQ(r.totalWidth, c.totalWidth) << c.what;
            EXPECT_EQ(r.totalHeight, c.totalHeight) << c.what;
        }
    }

    class GUIStyleStateChoice : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            CleanupGUIState();
            texture = NerraTest::MakeObject<Texture2D>();
        }
        void TearDown() override { CleanupGUIState(); }

        // Backgrounds on the states whose bits are set (bit i: state i).
        GUIStyle StyleWith(unsigned states)
        {
            GUIStyle style;
            for (int i = 0; i < GUIStyle::kStateCount; ++i)
                if (states & (1u << i))
                    style.m_States[i].background.instanceID = texture->GetInstanceID();
            return style;
        }

        NerraTest::ObjectPtr<Texture2D> texture;
    };

    TEST_F(GUIStyleStateChoice, OnlyStatesWithABackgroundDraw)
    {
        enum { N = 1, H = 2, A = 4, F = 8, ON = 16, OH = 32, OA = 64, OF = 128 };
        struct Case
        {
            const char* what;
            unsigned backgrounds;
            bool hover, active, on, focus, enabled;
            int expected;
        } cases[] = {
            { "hover", N | H, true, false, false, false, true, GUIStyle::kHover },
            { "hover without a background draws normal", N, true, false, false, false, true, GUIStyle::kNormal },
            { "active needs hover", N | H | A, false, true, false, false, true, GUIStyle::kNormal },
            { "hover and active", N | H | A, true, true, false, false, true, GUIStyle::kActive },
            { "focus", N | H | F, false, false, false, true, true, GUIStyle::kFocused },
            { "focus without a background falls to hover", N | H, false, false, false, true, true, GUIStyle::kHover },
            { "disabled draws normal", N | H | A, true, true, false, false, false, GUIStyle::kNormal },
            { "on", N | ON | OH, false, false, true, false, true, GUIStyle::kOnNormal },
            { "on hover", N | ON | OH, true, false, true, false, true, GUIStyle::kOnHover },
            { "on active", N | ON | OA, true, true, true, false, true, GUIStyle::kOnActive },
            { "on focus", N | ON | OF, false, false, true, true, true, GUIStyle::kOnFocused },
            { "on disabled draws on normal", N | ON | OH, true, false, true, false, false, GUIStyle::kOnNormal },
            { "on without on normal draws normal", N | OH, false, false, true, false, true, GUIStyle::kNormal },
        };
        for (const Case& c : cases)
        {
            GUIStyle style = StyleWith(c.backgrounds);
            GetGUIState().enabled = c.enabled ? 1 : 0;
            const GUIStyleState& chosen = style.GetStyleState(c.hover, c.active, c.on, c.focus, GetGUIState());
            EXPECT_EQ(&chosen - style.m_States, c.expected) << c.what;
        }
    }

    TEST(GUIStyleRecord, TheCopyKeepsEveryFieldAndTheContentRectangleLosesThePadding)
    {
        GUIStyle style;
        style.m_Name = "named";
        style.m_Padding = RectOffset{ 1, 2, 3, 4 };
        style.clipOffset = Vector2f(5, 6);
        style.m_States[3].textColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
        const GUIStyle copy(style);
        EXPECT_EQ(copy.m_Name, "named");
        EXPECT_EQ(copy.clipOffset.y, 6.0f);
        EXPECT_EQ(copy.m_States[3].textColor, style.m_States[3].textColor);
        EXPECT_TRUE(SameRect(copy.GetContentRect(Rectf(10, 10, 100, 50)), Rectf(11, 13, 97, 43)));
    }
}
