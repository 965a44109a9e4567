/*
 * Pins down what the platform layer says about the device: generation, density, language code,
 * version order, backup attribute, user folders, idle timer and target resolution. Most tests walk
 * a table of inputs and expected answers. The model, the screen scale and the idle timer flag are
 * state of the whole process, so the tests that change them put them back.
 */
#include "Runtime/Platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/xattr.h>

#include "Tests/Common/TestSupport.h"

namespace
{
    // The model setting is process-wide: every test puts the machine's own back.
    class DeviceModel : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            SetDeviceModelSetting(nullptr);
            SetDeviceScreenScale(1.f);
        }
    };

    TEST_F(DeviceModel, GenerationsFollowTheTableInItsOrder)
    {
        // Models outside the table fall back to a code for their family: "iPhone7,3" gives 10001,
        // "iPad5,1" 10002 and "iPod7,1" 10003. A string of no known family gives 0. The number
        // after the comma counts too: "iPad2,4" is 10 but "iPad2,5" is 15.
        const struct
        {
            const char* model;
            int generation;
        } cases[] = {
            { "iPhone2,1", 3 }, { "iPhone2,2", 10001 }, { "iPhone3,3", 8 }, { "iPhone4,1", 11 }, { "iPhone6,2", 18 },
            { "iPhone7,2", 21 }, { "iPhone7,1", 22 }, { "iPhone7,3", 10001 }, { "iPod1,1", 4 }, { "iPod4,1", 9 },
            { "iPod5,1", 14 }, { "iPod7,1", 10003 }, { "iPad1,1", 7 }, { "iPhone5,2", 13 }, { "iPhone5,3", 17 },
            { "iPad2,4", 10 }, { "iPad2,5", 15 }, { "iPad3,3", 12 }, { "iPad3,4", 16 }, { "iPad4,1", 19 },
            { "iPad4,4", 20 }, { "iPad5,1", 10002 }, { "x86_64", 0 }, { "", 0 },
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.generation, DeviceGenerationForModel(c.model)) << c.model;
    }

    TEST_F(DeviceModel, TheSettingFeedsGenerationAndDensity)
    {
        SetDeviceModelSetting("iPad2,5");
        SetDeviceScreenScale(2.f);
        EXPECT_STREQ("iPad2,5", GetDeviceModel());
        EXPECT_EQ(15, GetDeviceGeneration());
        EXPECT_FLOAT_EQ(326.f, GetDeviceDPI());
        // The scale of 2 stays in force, so the change from 326 to 260 comes from the model alone.
        SetDeviceModelSetting("iPad2,4");
        EXPECT_EQ(10, GetDeviceGeneration());
        EXPECT_FLOAT_EQ(260.f, GetDeviceDPI());
        SetDeviceModelSetting("iPhone6,1");
        EXPECT_FLOAT_EQ(320.f, GetDeviceDPI());
        SetDeviceModelSetting(nullptr);
        EXPECT_STRNE("", GetDeviceModel());
    }

    TEST(DeviceInfo, LanguagesByTheirFirstTwoLetters)
    {
        // Pairs such as "nb" and "no", or "iw" and "he", share one code. An unknown code, or a
        // string shorter than two letters, gives 40.
        const struct
        {
            const char* language;
            int code;
        } cases[] = {
            { "en-GB", 10 }, { "nb", 26 }, { "no", 26 }, { "hr", 31 }, { "sr", 31 }, { "iw", 17 }, { "he_IL", 17 },
            { "in", 20 }, { "de_DE.UTF-8", 15 }, { "zz", 40 }, { "", 40 }, { "e", 40 }, { "C", 40 },
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.code, LanguageCodeToSystemLanguage(c.language)) << c.language;
    }

    TEST(DeviceInfo, VersionsCompareAsNumbers)
    {
        EXPECT_EQ(0, CompareVersionNumeric("7.0", "7.0"));
        EXPECT_EQ(1, CompareVersionNumeric("7.1", "7.0"));
        // Compared as text, "4.10" would come before "4.2"; as numbers 2 is less than 10.
        EXPECT_EQ(-1, CompareVersionNumeric("4.2", "4.10"));
        // An extra part makes a version later, but only when the parts before it are equal: 4.2.1
        // is above 4.2 and still below 4.3.
        EXPECT_EQ(1, CompareVersionNumeric("4.2.1", "4.2"));
        EXPECT_EQ(-1, CompareVersionNumeric("4.2.1", "4.3"));
        EXPECT_EQ(1, CompareVersionNumeric("10.0", "8.0"));
        EXPECT_EQ(0, CompareVersionNumeric("8.00", "8.0"));
        const std::string version = GetDeviceSystemVersion();
        EXPECT_TRUE(IsSystemVersionInRange(version.c_str(), "99999"));
        EXPECT_FALSE(IsSystemVersionInRange("99999", "999999"));
    }

    TEST(DeviceInfo, MarkFileNoBackupSetsTheUserAttribute)
    {
        NerraTest::TemporaryFolder folder;
        const std::string path = folder.Join("file");
        std::fclose(std::fopen(path.c_str(), "w"));
        // Some file systems refuse user attributes, so a failure here skips the test instead of
        // failing it.
        const int result = MarkFileNoBackup(path);
        if (result != 0)
            GTEST_SKIP() << "the file system keeps no user attributes";
        unsigned char value = 0;
        // getxattr returns the size of the value, so 1 means that exactly one byte was stored.
        EXPECT_EQ(1, getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1));
        EXPECT_EQ(1, value);
        EXPECT_NE(0, MarkFileNoBackup(folder.Join("missing")));
    }

    TEST(DeviceInfo, UserDirectoriesByCode)
    {
        std::string path = "unchanged";
        GetUserDirectoryPath(path, 9);
        EXPECT_EQ(GetDocumentsPath(), path);
        GetUserDirectoryPath(path, 13);
        EXPECT_EQ(GetCachesPath(), path);
        // The string still holds the caches folder here, so an empty result shows that an unknown
        // code clears it.
        GetUserDirectoryPath(path, 1);
        EXPECT_TRUE(path.empty());
    }

    TEST(DeviceInfo, TheIdleTimerFlag)
    {
        EXPECT_TRUE(IsIdleTimerEnabled());
        SetIdleTimerEnabled(false);
        EXPECT_FALSE(IsIdleTimerEnabled());
        SetIdleTimerEnabled(true);
        const int reachability = GetInternetReachability();
        // The answer depends on the network of the machine that runs the test.
        EXPECT_TRUE(reachability == 0 || reachability == 2);
    }
}

namespace
{
    TEST(DeviceInfo, TargetResolutionBySetting)
    {
        // The scale depends on setting and generation together: setting 3 gives generation 8 a
        // factor of 0.6 (640 x 960 becomes 384 x 576) and generation 11 a factor of 0.75. Setting
        // 7 gives a fixed 768 x 1024, which is no even scale of the native size, and setting 0
        // keeps the native size.
        const struct
        {
            int setting, generation, w, h;
        } cases[] = {
            { 3, 8, 384, 576 }, { 3, 7, 320, 480 }, { 3, 11, 480, 720 }, { 4, 8, 512, 768 }, { 4, 7, 480, 720 },
            { 4, 3, 640, 960 }, { 5, 8, 320, 480 }, { 6, 0, 640, 960 }, { 7, 0, 768, 1024 }, { 0, 8, 640, 960 },
        };
        for (const auto& c : cases)
        {
            int w = 0, h = 0;
            TargetResolutionForSetting(c.setting, c.generation, 640, 960, w, h);
            EXPECT_EQ(c.w, w) << c.setting << "/" << c.generation;
            EXPECT_EQ(c.h, h) << c.setting << "/" << c.generation;
        }
    }
}
