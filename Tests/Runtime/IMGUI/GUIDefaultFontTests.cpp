#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Text/Font.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

// Without built-in resources: a font given is the default, null falls back to none, and the missing built-in
// font is reported in the log mode.
TEST(GUIDefaultFont, AGivenFontIsTheDefaultAndNullGoesBackToTheBuiltinOne)
{
    NerraTest::ObjectPtr<Font> font = NerraTest::MakeObject<Font>();
    GUIStyle::SetDefaultFont(font.get());
    EXPECT_EQ(GUIStyle::GetDefaultFont(), font.get());
    GUIStyle::SetDefaultFont(nullptr);
    EXPECT_EQ(GUIStyle::GetDefaultFont(), nullptr);

    GUIStyle::SetDefaultFont(font.get());
    font.reset();
    EXPECT_EQ(GUIStyle::GetDefaultFont(), nullptr);

    NerraTest::LogCapture log;
    EXPECT_EQ(GUIStyle::LoadDefaultFont(), nullptr);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].type, LogType_Log);
    EXPECT_EQ(log.Messages()[0].text, "Couldn't load default font or font material!");
}
