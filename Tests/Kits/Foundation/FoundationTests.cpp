/*
 * Checks three helpers: reading a boolean from text, formatting a currency amount for a locale,
 * and logging with an observer. The first two run through tables of inputs and expected results,
 * with the input added to each failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kits/Foundation/Foundation.h"
#include "Kits/Foundation/NumberFormatter.h"

namespace
{
    TEST(Foundation, TheBooleanValueOfATextFollowsItsFirstSignificantCharacter)
    {
        // Leading white space, one sign and then zeros are skipped; the next character decides,
        // and Y, T or a digit from 1 to 9 in either case of letter means true. So "-0009" is true
        // through its 9, while "+-1" stops at the second sign and is false.
        const struct
        {
            const char* text;
            bool value;
        } cases[] = {
            { "YES", true }, { "yes", true }, { "true", true }, { "T", true }, { "1", true }, { "9", true },
            { "  \t\n y", true }, { "+1", true }, { "-1", true }, { "0007", true }, { "-0009", true },
            { "NO", false }, { "false", false }, { "0", false }, { "000", false }, { "", false }, { "  ", false },
            { "x", false }, { "+-1", false }, { "on", false }, { " 0y", true }, { nullptr, false },
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.value, Kit::NSStringBoolValue(c.text)) << (c.text ? c.text : "(null)");
    }

    TEST(Foundation, CurrencyFormattingUsesTheLocalesCurrencyFromDecimalText)
    {
        // The locale sets the separators, the symbol's place and the number of decimals: "1234.5"
        // gains a second decimal in German, while the yen amount has none.
        const struct
        {
            const char* decimal;
            const char* locale;
            const char* formatted;
        } cases[] = {
            { "0.99", "en_US", "$0.99" },
            { "0.99", "de_DE", "0,99\u00a0\u20ac" },
            { "1234.5", "de_DE", "1.234,50\u00a0\u20ac" },
            { "4.99", "en_GB", "\u00a34.99" },
            { "120", "ja_JP", "\uffe5120" },
            // Beyond a double's precision: the text is formatted as written.
            { "12345678901234567.89", "en_US", "$12,345,678,901,234,567.89" },
        };
        for (const auto& c : cases)
        {
            std::string formatted;
            ASSERT_TRUE(Kit::FormatCurrency(c.decimal, c.locale, formatted)) << c.decimal << " " << c.locale;
            EXPECT_EQ(std::string(c.formatted), formatted) << c.decimal << " " << c.locale;
        }
        std::string formatted;
        // Text that is not a number, or is empty, is refused rather than formatted as zero.
        EXPECT_FALSE(Kit::FormatCurrency("zero", "en_US", formatted));
        EXPECT_FALSE(Kit::FormatCurrency("", "en_US", formatted));
    }

    TEST(Foundation, TheSystemLogObserverSeesFormattedLinesUntilCleared)
    {
        std::vector<std::string> lines;
        Kit::SetSystemLogObserver([&](const std::string& line) { lines.push_back(line); });
        Kit::NSLog("Bridge: %s %d", "started", 3);
        // The observer refers to the local vector, so it has to be removed before the test
        // returns.
        Kit::SetSystemLogObserver(nullptr);
        Kit::NSLog("not seen");
        EXPECT_EQ(std::vector<std::string>{ "Bridge: started 3" }, lines);
    }
}
