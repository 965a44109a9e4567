#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Kits/Foundation/DeviceInfo.h"
#include "Libraries/Bridges/DeviceUtilityBridge.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    struct LocaleCase
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };

    // The first variable set (not empty) wins; its encoding and modifier are dropped.
    TEST(DeviceUtilityBridge, TheLocaleFollowsTheEnvironment)
    {
        const LocaleCase cases[] = {
            { "", "", "en_US.UTF-8", "en-US" },
            { "", "", "C", "" },
            { "", "", "POSIX", "" },
            { "", "", "C.UTF-8", "" },
            { "", "de_AT", "en_US", "de-AT" },
            { "fr_CA.UTF-8@euro", "de_AT", "en_US", "fr-CA" },
            { "", "", "pt", "pt" },
            { "", "", "EN_us", "en-US" },
            { "", "", "eng_US", "" },
            { "", "", "en_USA", "en" },
            { "", "", "", "" },
        };
        for (const LocaleCase& c : cases)
        {
            NerraTest::ScopedEnvironment all("LC_ALL", c.lcAll);
            NerraTest::ScopedEnvironment messages("LC_MESSAGES", c.lcMessages);
            NerraTest::ScopedEnvironment lang("LANG", c.lang);
            std::string language, country;
            Kit::CurrentLocale(language, country);
            EXPECT_EQ(c.expected, Bridges::DeviceLocaleText(language, country)) << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
        }
    }

    TEST(DeviceUtilityBridge, TheVendorIdentifierIsMadeOnceAndKept)
    {
        NerraTest::TemporaryFolder folder;
        const std::string first = Kit::IdentifierForVendor(folder.Path());
        ASSERT_EQ(36u, first.size());
        EXPECT_EQ('4', first[14]);
        EXPECT_EQ(first, Kit::IdentifierForVendor(folder.Path()));
        // A damaged file is replaced by a new identifier.
        {
            std::ofstream out(folder.Join("vendor-identifier"), std::ios::binary | std::ios::trunc);
            out << "not an identifier\n";
        }
        const std::string second = Kit::IdentifierForVendor(folder.Path());
        EXPECT_EQ(36u, second.size());
        EXPECT_NE(first, second);
        EXPECT_EQ("", Kit::IdentifierForVendor(""));
        EXPECT_EQ("", Kit::IdentifierForVendor(folder.Join("missing/below")));
    }

    TEST(DeviceUtilityBridge, TheBundleVersionComesFromTheInformationFile)
    {
        NerraTest::TemporaryFolder bundle;
        EXPECT_EQ("", Kit::MainBundleInfoValue(bundle.Path(), Kit::kBundleVersionKey));
        {
            std::ofstream out(bundle.Join(Kit::kBundleInfoFile), std::ios::binary);
            out << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
                   "<key>CFBundleShortVersionString</key><string>9</string>\n"
                   "<key>CFBundleVersion</key>\n  <string>1.2&amp;3</string>\n"
                   "<key>Empty</key><integer>4</integer>\n</dict></plist>\n";
        }
        EXPECT_EQ("1.2&3", Kit::MainBundleInfoValue(bundle.Path(), Kit::kBundleVersionKey));
        EXPECT_EQ("9", Kit::MainBundleInfoValue(bundle.Path(), "CFBundleShortVersionString"));
        EXPECT_EQ("", Kit::MainBundleInfoValue(bundle.Path(), "Empty"));
        EXPECT_EQ("", Kit::MainBundleInfoValue(bundle.Path(), "Absent"));
    }
}
