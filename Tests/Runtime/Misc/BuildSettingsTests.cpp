#include <gtest/gtest.h>

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    class BuildSettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            settings = NerraTest::NewObject<BuildSettings>();
        }
        void TearDown() override { DeleteObject(settings); }

        void Load(std::vector<std::string> levels)
        {
            settings->levels = std::move(levels);
            settings->AwakeAfterLoad(2);
        }

        BuildSettings* settings = nullptr;
    };
}

TEST_F(BuildSettingsTest, LevelFileNamesFollowTheBuildOrder)
{
    Load({});
    ASSERT_EQ(settings->GetLevelCount(), 1);
    EXPECT_EQ(settings->GetLevelPathName(0), "mainData");
    ASSERT_EQ(settings->levels.size(), 1u);
    EXPECT_EQ(settings->levels[0], "");

    Load({ "Assets/A.unity", "Assets/B.unity", "Assets/C.unity", "Assets/D.unity", "Assets/E.unity" });
    const char* expected[] = { "mainData", "level0", "level1", "level2", "level3" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(settings->GetLevelPathName(i), expected[i]);
    EXPECT_EQ(settings->GetLevelPathName(-1), "");
    EXPECT_EQ(settings->GetLevelPathName(5), "");
    EXPECT_EQ(settings->GetLevelName(5), "");
    EXPECT_EQ(settings->GetLevelName(-1), "");
}

TEST_F(BuildSettingsTest, LevelsAreFoundByNameWithoutRegardToCase)
{
    Load({ "Assets/Scenes/Menu.unity", "Assets/Scenes.old/Menu", "Assets/Fight.unity", "Arena.x.unity" });
    EXPECT_EQ(settings->GetLevelName(0), "Menu");
    EXPECT_EQ(settings->GetLevelName(1), "Menu");
    EXPECT_EQ(settings->GetLevelName(3), "Arena.x");
    const std::pair<const char*, int> cases[] = {
        { "Menu", 0 }, { "MENU", 0 }, { "menu", 0 }, { "fIGHT", 2 }, { "Fight.unity", -1 }, { "Arena.x", 3 },
        { "Nowhere", -1 }, { "", -1 },
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(settings->GetLevelIndexByName(name), index) << name;
    // Only ASCII letters fold.
    Load({ "\xC3\x84rger.unity" });
    EXPECT_EQ(settings->GetLevelIndexByName("\xC3\xA4rger"), -1);
    EXPECT_EQ(settings->GetLevelIndexByName("\xC3\x84RGER"), 0);
}

TEST_F(BuildSettingsTest, NumericVersionComesFromTheVersionText)
{
    EXPECT_EQ(settings->GetVersion(), "1.6.0");
    EXPECT_EQ(uint32_t(settings->GetNumericVersion()), ParseNumericVersion("1.6.0"));
    settings->m_Version = "4.5.5z1";
    settings->AwakeAfterLoad(2);
    EXPECT_EQ(uint32_t(settings->GetNumericVersion()), ParseNumericVersion("4.5.5z1"));
}

TEST_F(BuildSettingsTest, StoredFormHasTheFlagsInTheirOrderAndRoundTrips)
{
    settings->levels = { "Assets/A.unity" };
    settings->hasRenderTexture = true;
    settings->hasShadows = false;
    settings->hasSoftShadows = true;
    settings->hasLocalLightShadows = false;
    settings->enableDynamicBatching = false;
    settings->isDebugBuild = true;
    settings->usesOnMouseEvents = false;
    settings->m_Version = "4.5.5z1";
    settings->runtimeClassHashes.entries = { { 114, 0xDEADBEEFu }, { 1, 7u } };

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(*settings, buffer);
    const uint8_t expected[] = {
        1, 0, 0, 0, 14, 0, 0, 0, 'A', 's', 's', 'e', 't', 's', '/', 'A', '.', 'u', 'n', 'i', 't', 'y', 0, 0,
        // render texture, six ignored, shadows, soft, local, ignored, batching, debug, mouse; alignment
        1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
        7, 0, 0, 0, '4', '.', '5', '.', '5', 'z', '1', 0,
        0, 0, 0, 0,
        2, 0, 0, 0, 114, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 1, 0, 0, 0, 7, 0, 0, 0,
    };
    ASSERT_EQ(buffer.size(), sizeof(expected));
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), expected));

    BuildSettings* copy = NerraTest::NewObject<BuildSettings>();
    ReadObjectFromBuffer(*copy, buffer);
    copy->AwakeAfterLoad(2);
    EXPECT_EQ(copy->levels, settings->levels);
    EXPECT_FALSE(copy->hasShadows);
    EXPECT_TRUE(copy->hasSoftShadows);
    EXPECT_FALSE(copy->enableDynamicBatching);
    EXPECT_FALSE(copy->usesOnMouseEvents);
    EXPECT_EQ(copy->runtimeClassHashes.entries, settings->runtimeClassHashes.entries);
    EXPECT_EQ(uint32_t(copy->GetNumericVersion()), ParseNumericVersion("4.5.5z1"));
    DeleteObject(copy);
}

TEST_F(BuildSettingsTest, TypeTreeDescribesTheStoredFields)
{
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    const TypeTree* root = &tree;
    ASSERT_FALSE(root->children.empty());
    std::vector<std::string> names;
    for (const TypeTree& child : root->children)
        names.push_back(child.fieldName.c_str());
    ASSERT_GE(names.size(), 17u);
    EXPECT_EQ(names.front(), "levels");
    EXPECT_EQ(names.back(), "runtimeClassHashes");
    EXPECT_EQ(root->children.back().typeName, "map");
    EXPECT_EQ(root->version, 2);
}
