/*
 * Checks PlayerSettings and QualitySettings: their defaults, the limits applied on load, their
 * stored layout and the engine state they drive. Most load tests write an object into a buffer,
 * read it into a fresh object and run its consistency step, so odd values can be set directly in
 * the fields first. Sizes, offsets and type trees pin the stored form, which data already written
 * depends on. Preferences, graphics caps, the cursor record and the screen manager live outside
 * the settings objects, so the tests redirect, reset or release them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Cursor.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // Writes the object and reads the bytes into a fresh object of its class, with the consistency step.
    template<class T>
    T* RoundTrip(T& source)
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteObjectToBuffer(source, buffer);
        // A fresh object starts from its own values, so a field that was not stored or not read
        // shows up as a difference.
        T* copy = NerraTest::NewObject<T>(kMemManager);
        ReadObjectFromBuffer(*copy, buffer);
        copy->CheckConsistency();
        // The caller owns the copy and has to pass it to DeleteObject. The source keeps its
        // unclamped values.
        return copy;
    }

    class QualitySettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            // Preferences are shared by the process, so they are sent to a file in the fixture's
            // temporary folder before anything is deleted or written. Otherwise DeleteAll would
            // act on whichever file was set before.
            PlayerPrefs::SetFilePath(folder.Join("prefs"));
            PlayerPrefs::DeleteAll();
            quality = NerraTest::NewObject<QualitySettings>(kMemManager);
            // Fills in the six default levels that the tests below index into.
            quality->Reset();
        }
        void TearDown() override
        {
            DeleteObject(quality);
            PlayerPrefs::DeleteAll();
        }

        NerraTest::TemporaryFolder folder;
        QualitySettings* quality = nullptr;
    };
}

TEST(PlayerSettingsTest, StoredValuesAreMappedAndClampedOnLoad)
{
    NerraTest::EnsureObjectModel();
    NerraTest::ScopedPlayerSettings settings;
    // While it is in scope, the scoped object is the one GetPlayerSettings returns.
    EXPECT_EQ(GetPlayerSettings(), &*settings);
    EXPECT_EQ(settings->targetGlesGraphics, 1);
    EXPECT_EQ(settings->iPhoneBundleIdentifier, "com.Company.ProductName");
    EXPECT_TRUE(settings->enableHWStatistics);

    struct Case
    {
        int targetResolution, renderingPath, colorSpace;
        int expectedResolution, expectedPath, expectedSpace;
    };
    // Three stored values, then the three expected after loading. Resolution is mapped: 1 becomes
    // 6, 2 becomes 0, while 0 and 3 stay. Rendering path is limited to 0 to 2, so 5 gives 2 and -1
    // gives 0. Colour space is limited to 0 and 1, so 7 gives 1 and -3 gives 0.
    for (const Case& c : { Case{ 1, 5, 7, 6, 2, 1 }, Case{ 2, -1, -3, 0, 0, 0 }, Case{ 3, 1, 1, 3, 1, 1 },
             Case{ 0, 2, 0, 0, 2, 0 } })
    {
        // Values as another tool stored them: the write transfer maps 1 and 2 as well, so set them after.
        settings->targetResolution = c.targetResolution;
        settings->m_RenderingPath = c.renderingPath;
        settings->m_ActiveColorSpace = c.colorSpace;
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteObjectToBuffer(*settings, buffer);
        PlayerSettings* loaded = NerraTest::NewObject<PlayerSettings>(kMemManager);
        ReadObjectFromBuffer(*loaded, buffer);
        loaded->CheckConsistency();
        // The stored input is printed on failure, which tells the cases of the loop apart.
        EXPECT_EQ(loaded->targetResolution, c.expectedResolution) << c.targetResolution;
        EXPECT_EQ(loaded->m_RenderingPath, c.expectedPath) << c.renderingPath;
        EXPECT_EQ(loaded->m_ActiveColorSpace, c.expectedSpace) << c.colorSpace;
        DeleteObject(loaded);
    }
}

TEST(PlayerSettingsTest, FieldsKeepTheirOrderAndAlignment)
{
    NerraTest::EnsureObjectModel();
    NerraTest::ScopedPlayerSettings settings;
    // Lengths that are not multiples of four make the padding visible: "Co" takes 4 + 2 + 2 = 8
    // bytes and "Fighter" 4 + 7 + 1 = 12.
    settings->companyName = "Co";
    settings->productName = "Fighter";
    settings->cursorHotspot = Vector2f(3.0f, 4.0f);
    settings->defaultScreenWidthWeb = 800;
    settings->stripPhysics = true;
    settings->xboxSpeechDB = 0x01020304u;
    settings->m_SupportedAspectRatios.aspect5by4 = false;
    settings->metroEnableLowLatencyPresentationAPI = true;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(*settings, buffer);
    // Adds up to 196 bytes. Runs of one-byte flags are padded to four, so nineteen take 20, and
    // the 23 characters of the bundle identifier take 4 + 23 + 1 = 28. A field added to the stored
    // form must be added here too, or a flag may vanish into the padding unnoticed.
    const size_t expectedSize = 4     // AndroidProfiler, aligned
        + 5 * 4                           // orientation to accelerometer frequency
        + 8 + 12                          // "Co", "Fighter" with their lengths, aligned
        + 8 + 8                           // cursor reference, hotspot
        + 7 * 4                           // screen sizes, rendering paths, colour space
        + 4                               // four rendering flags, aligned
        + 3 * 4                           // activity indicators, resolution dialog
        + 8                               // autorotation and buffer flags, aligned
        + 20                              // nineteen flags up to visibleInBackground, aligned
        + 2 * 4 + 4                       // full-screen modes, exclusive mode aligned
        + 4 + 4                           // speech data base, two flags aligned
        + 4 + 8                           // vertex buffer memory, aspect ratios aligned
        + 28                              // bundle identifier
        + 4;                              // two flags, aligned
    ASSERT_EQ(buffer.size(), expectedSize);
    PlayerSettings* copy = RoundTrip(*settings);
    EXPECT_EQ(copy->companyName, "Co");
    EXPECT_EQ(copy->productName, "Fighter");
    EXPECT_EQ(copy->cursorHotspot.y, 4.0f);
    EXPECT_EQ(copy->defaultScreenWidthWeb, 800);
    EXPECT_TRUE(copy->stripPhysics);
    EXPECT_EQ(copy->xboxSpeechDB, 0x01020304u);
    EXPECT_FALSE(copy->m_SupportedAspectRatios.aspect5by4);
    // A neighbour left at true: a flag read from the wrong byte would disturb one of the two.
    EXPECT_TRUE(copy->m_SupportedAspectRatios.others);
    EXPECT_TRUE(copy->metroEnableLowLatencyPresentationAPI);
    EXPECT_EQ(copy->iPhoneBundleIdentifier, "com.Company.ProductName");
    DeleteObject(copy);

    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    EXPECT_EQ(tree.version, 3);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.children)
        names.push_back(child.fieldName.c_str());
    // Positions count from zero, so 60 is the last of 61. The size above cannot reveal two swapped
    // fields of equal width, but the names at fixed positions can.
    ASSERT_EQ(names.size(), 61u);
    EXPECT_EQ(names[8], "defaultCursor");
    EXPECT_EQ(std::next(tree.children.begin(), 8)->typeName, "PPtr<Texture2D>");
    EXPECT_EQ(names[12], "defaultScreenWidthWeb");
    // The stored name contains spaces and has to match exactly.
    EXPECT_EQ(names[35], "Override IPod Music");
    EXPECT_EQ(names[60], "metroEnableLowLatencyPresentationAPI");
}

TEST(PlayerSettingsTest, WebScreenSizeFieldsAcceptTheirStoredNames)
{
    NerraTest::EnsureObjectModel();
    // Registers the renames. They are keyed by class and current field name, and each entry holds
    // the older names that are accepted when loading.
    PlayerSettings::InitializeClass();
    const SerializationRenames::FieldRenames& renames = GetSerializationRenames().fieldNames;
    auto width = renames.find({ "PlayerSettings", "defaultScreenWidthWeb" });
    ASSERT_NE(width, renames.end());
    EXPECT_EQ(width->second.count("defaultWebScreenWidth"), 1u);
    auto height = renames.find({ "PlayerSettings", "defaultScreenHeightWeb" });
    ASSERT_NE(height, renames.end());
    EXPECT_EQ(height->second.count("defaultWebScreenHeight"), 1u);
}

TEST(PlayerSettingsTest, AutorotationColourSpaceAndCursor)
{
    NerraTest::EnsureObjectModel();
    NerraTest::ScopedPlayerSettings settings;
    settings->allowedAutorotateToPortraitUpsideDown = false;
    NerraTest::LogCapture log;
    EXPECT_TRUE(settings->IsAutorotationAllowed(0));
    EXPECT_FALSE(settings->IsAutorotationAllowed(1));
    // A forbidden orientation is a normal answer and logs nothing; the out-of-range 4 below is
    // also refused, but with an error.
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(settings->IsAutorotationAllowed(4));
    EXPECT_TRUE(log.HasError("orientation out of range"));

    settings->m_ActiveColorSpace = 1;
    Nerra::GetGraphicsCaps().hasLinearColor = false;
    // The stored choice is linear, yet without support from the graphics caps the answer falls
    // back to 0. The field itself is untouched, so the same settings give 1 once the cap is set.
    EXPECT_EQ(settings->GetActiveColorSpace(), 0);
    Nerra::GetGraphicsCaps().hasLinearColor = true;
    EXPECT_EQ(settings->GetActiveColorSpace(), 1);
    // The module registry answers through the settings in slot 0.
    PlayerSettings::InitializeClass();
    EXPECT_EQ(::GetActiveColorSpace(), 1);
    // The caps are not part of the scoped settings, so the flag is put back by hand.
    Nerra::GetGraphicsCaps().hasLinearColor = false;

    Texture2D* cursor = NerraTest::NewObject<Texture2D>();
    settings->defaultCursor = cursor;
    settings->cursorHotspot = Vector2f(5.0f, 6.0f);
    // Builds the cursor record from the settings, so the cursor and its hotspot have to be set
    // first.
    PlayerSettings::PostInitializeClass();
    ASSERT_NE(GetCursorRecord(), nullptr);
    EXPECT_EQ(GetCursorRecord()->defaultCursor.textureInstanceID, cursor->GetInstanceID());
    EXPECT_EQ(GetCursorRecord()->defaultCursor.hotSpotY, 6.0f);
    // The record outlives the call that made it and is released before the texture whose ID it
    // carries.
    ReleaseCursorRecord();
    DeleteObject(cursor);
}

TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevels)
{
    ASSERT_EQ(quality->GetQualitySettingsCount(), 6);
    EXPECT_EQ(quality->GetCurrentIndex(), 3);
    const char* names[] = { "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic" };
    // Each budget is four times the one before, from 4 up to 4096.
    const int budgets[] = { 4, 16, 64, 256, 1024, 4096 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(quality->GetQualitySettings()[size_t(i)].name, names[i]);
        EXPECT_EQ(quality->GetQualitySettings()[size_t(i)].particleRaycastBudget, budgets[i]);
    }
    const QualitySetting& good = quality->GetQualitySettings()[3];
    EXPECT_EQ(good.shadowCascades, 2);
    EXPECT_EQ(good.shadowDistance, 40.0f);
    EXPECT_EQ(good.vSyncCount, 1);
    EXPECT_TRUE(good.softVegetation);
    EXPECT_FALSE(good.softParticles);
    // Taken from the current level, index 3, whose shadow distance was just checked to be 40.
    EXPECT_EQ(quality->GetCurrentShadowDistance(), 40.0f);
}

TEST_F(QualitySettingsTest, ConsistencyClampsEveryBoundedField)
{
    // Each field gets a value outside what loading accepts, except the particle budget, whose -7
    // must come through unchanged.
    QualitySetting odd;
    odd.pixelLightCount = -2;
    odd.shadows = 9;
    odd.shadowResolution = -1;
    odd.shadowProjection = 5;
    odd.shadowCascades = 3;
    odd.shadowDistance = -5.0f;
    odd.blendWeights = 3;
    odd.textureQuality = 11;
    odd.anisotropicTextures = 4;
    odd.antiAliasing = 3;
    odd.vSyncCount = 3;
    odd.lodBias = -1.0f;
    odd.maximumLODLevel = 8;
    odd.particleRaycastBudget = -7;
    std::vector<QualitySetting>& levels = quality->GetQualitySettings();
    // Four equal levels, changed below where one input cannot show the whole rule: cascades, blend
    // weights and anti-aliasing.
    levels = { odd, odd, odd, odd };
    levels[1].antiAliasing = 6;
    levels[2].antiAliasing = 16;
    levels[3].antiAliasing = 1;
    levels[1].shadowCascades = 0;
    levels[1].blendWeights = 7;
    quality->SetCurrentIndexField(9);
    QualitySettings* loaded = RoundTrip(*quality);
    const std::vector<QualitySetting>& fixed = loaded->GetQualitySettings();
    ASSERT_EQ(fixed.size(), 4u);
    EXPECT_EQ(fixed[0].pixelLightCount, 0);
    EXPECT_EQ(fixed[0].shadows, 2);
    EXPECT_EQ(fixed[0].shadowResolution, 0);
    EXPECT_EQ(fixed[0].shadowProjection, 1);
    // Cascades of 3 drop to 2, while 0 rises to 1.
    EXPECT_EQ(fixed[0].shadowCascades, 2);
    EXPECT_EQ(fixed[1].shadowCascades, 1);
    EXPECT_EQ(fixed[0].shadowDistance, 0.0f);
    // Blend weights round down to a supported count: 3 gives 2 and 7 gives 4.
    EXPECT_EQ(fixed[0].blendWeights, 2);
    EXPECT_EQ(fixed[1].blendWeights, 4);
    EXPECT_EQ(fixed[0].textureQuality, 10);
    EXPECT_EQ(fixed[0].anisotropicTextures, 3);
    // Anti-aliasing rounds down as well: 3 gives 2, 6 gives 4, 16 is cut to 8, and 1 means none
    // and gives 0.
    EXPECT_EQ(fixed[0].antiAliasing, 2);
    EXPECT_EQ(fixed[1].antiAliasing, 4);
    EXPECT_EQ(fixed[2].antiAliasing, 8);
    EXPECT_EQ(fixed[3].antiAliasing, 0);
    EXPECT_EQ(fixed[0].vSyncCount, 2);
    EXPECT_EQ(fixed[0].lodBias, 0.0f);
    EXPECT_EQ(fixed[0].maximumLODLevel, 7);
    EXPECT_EQ(fixed[0].particleRaycastBudget, -7);
    // The stored index 9 is limited to the last of the four levels.
    EXPECT_EQ(loaded->GetCurrentIndex(), 3);
    DeleteObject(loaded);

    // An empty list ends with the single level "Good", current 0.
    levels.clear();
    quality->SetCurrentIndexField(4);
    QualitySettings* empty = RoundTrip(*quality);
    ASSERT_EQ(empty->GetQualitySettingsCount(), 1);
    EXPECT_EQ(empty->GetQualitySettings()[0].name, "Good");
    EXPECT_EQ(empty->GetCurrentIndex(), 0);
    DeleteObject(empty);
}

TEST_F(QualitySettingsTest, StoredFormPutsTheFlagsBeforeVSync)
{
    // One level keeps the offsets simple. It is the former first level, so fields not set here
    // hold its defaults.
    quality->GetQualitySettings().resize(1);
    QualitySetting& level = quality->GetQualitySettings()[0];
    level.name = "Q";
    level.softParticles = true;
    level.vSyncCount = 2;
    level.particleRaycastBudget = 99;
    quality->SetCurrentIndexField(0);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(*quality, buffer);
    // current, count, name (4 + 1 + 3), 5 ints, float, 4 ints, 2 flags + 2, vSync, float, 2 ints, stripped.
    ASSERT_EQ(buffer.size(), size_t(4 + 4 + 8 + 20 + 4 + 16 + 4 + 4 + 4 + 8 + 4));
    // The flags start at byte 56. From there vertical sync lies 4 bytes on, after two flags and
    // two bytes of padding, and the particle budget 16 on, after vertical sync, a float and an
    // int.
    const size_t flags = 4 + 4 + 8 + 20 + 4 + 16;
    EXPECT_EQ(buffer[flags], 1);
    EXPECT_EQ(buffer[flags + 1], 0);
    EXPECT_EQ(buffer[flags + 4], 2);
    // Reads just the lowest byte of a little-endian int, which works because 99 is below 256.
    EXPECT_EQ(buffer[flags + 16], 99);

    TypeTree tree;
    GenerateTypeTree(*quality, tree);
    EXPECT_EQ(tree.version, 5);
    ASSERT_EQ(tree.children.size(), 3u);
    EXPECT_EQ(tree.children.front().fieldName, "m_CurrentQuality");
    EXPECT_EQ(tree.children.front().metaFlags & 0x800u, 0x800u);
}

TEST_F(QualitySettingsTest, TheCurrentLevelComesFromThePreference)
{
    // No preference: the loaded index stays.
    quality->SetCurrentIndexField(2);
    quality->AwakeAfterLoad(2);
    EXPECT_EQ(quality->GetCurrentIndex(), 2);
    // Beyond the six levels, so the preference is limited to index 5; the -4 below is limited to 0
    // in the same way.
    PlayerPrefs::SetInt("NerraGraphicsQuality", 9);
    quality->AwakeAfterLoad(2);
    EXPECT_EQ(quality->GetCurrentIndex(), 5);
    PlayerPrefs::SetInt("NerraGraphicsQuality", -4);
    quality->AwakeAfterLoad(2);
    EXPECT_EQ(quality->GetCurrentIndex(), 0);
    PlayerPrefs::SetInt("NerraGraphicsQuality", 1);
    quality->AwakeAfterLoad(2);
    EXPECT_EQ(quality->GetCurrentIndex(), 1);
    // Applied: the level's texture settings reach the textures.
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 0);
    // Level 0 differs from level 1 in its texture limit, so the change from 0 to 1 shows that
    // switching also applies the level.
    quality->SetCurrentIndex(0, false);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
    EXPECT_EQ(Texture::GetAnisotropicFiltering(), 0);

    quality->SetCurrentIndex(-3, false);
    EXPECT_EQ(quality->GetCurrentIndex(), 0);
    // The limited index is saved, not the -3 that was asked for. The default of -1 tells a saved 0
    // from a missing preference.
    EXPECT_EQ(PlayerPrefs::GetInt("NerraGraphicsQuality", -1), 0);
    quality->SetCurrentIndex(8, false);
    EXPECT_EQ(quality->GetCurrentIndex(), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("NerraGraphicsQuality", -1), 5);
    EXPECT_EQ(Texture::GetAnisotropicFiltering(), 2);

    quality->SetStrippedMaximumLODLevel(3);
    quality->ApplySettings(-1, false);
    // The stripped maximum set above reaches the applied value once the settings are applied.
    EXPECT_EQ(quality->GetAppliedMaximumLODLevel(), 3);
}

TEST_F(QualitySettingsTest, OnlyExpensiveChangesOfAntiAliasingRebuildTheBackBuffer)
{
    // Released at the end of the test. The checks between are EXPECTs, which do not leave the test
    // early, so the release is reached.
    Nerra::CreateScreenManager();
    Nerra::ScreenManagerIPhone& screen = Nerra::GetScreenManager();
    screen.SetResolutionImmediate(320, 240, true, 60);
    std::vector<QualitySetting>& levels = quality->GetQualitySettings();
    // Levels 3 and 4 become equal except for anti-aliasing, so a rebuild can be put down to that
    // field alone.
    levels[4] = levels[3];
    levels[4].antiAliasing = 4;
    quality->SetCurrentIndex(3, false);
    // Uses up what the set-up has requested, so each result below reflects the one switch before
    // it.
    screen.ApplyRequestedResolution();

    // Anti-aliasing changes here, but false withholds expensive changes, so no rebuild is
    // requested. The way back with true does request one.
    quality->SetCurrentIndex(4, false);
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    quality->SetCurrentIndex(3, true);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    // Same anti-aliasing and vertical sync: nothing to rebuild.
    levels[2] = levels[3];
    quality->SetCurrentIndex(2, true);
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    Nerra::ReleaseScreenManager();
}
