/*
 * Writes small level files into a temporary folder with the sample-data builder, loads them by
 * name in the running engine, and checks which objects, level index, messages and stored field
 * values result. The level tests share engine-wide state: the base folder, the received messages,
 * the level state and the live objects. The fixture sets up or clears that state around each test,
 * and its clean-up finds objects by name. The remaining tests need no fixture: two check the UTF-8
 * to UTF-16 conversion, and one checks that writing the whole sample data leaves the engine's
 * field renames in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    class LevelLoadingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
            // The list of received messages outlives a test, so without this the exact count of
            // OnLevelWasLoaded messages could include some from an earlier test.
            PlayerTest::ReceivedMessages().clear();
        }
        void TearDown() override
        {
            // This list has to name the objects the tests leave behind. A test that makes an
            // object under a new name must add it here, or the object stays alive in the engine
            // for the tests that follow.
            for (const char* name : { "Kept", "Dropped", "Level1Root", "Level1Child", "Level2Root", "Eye" })
            {
                // Repeats because several objects may carry the same name; it ends when the lookup
                // by name finds none.
                while (Nerra::GameObject* object = PlayerTest::FindGameObject(name))
                    DestroyObjectChecked(object);
            }
            // An index of -1 stands for no loaded level, and the test of a missing file expects to
            // find it unchanged.
            ResetLevelState(-1);
            // Runs before m_Folder is destroyed with the fixture, so the base folder does not go
            // on naming a folder whose owner is gone.
            ClearBaseFolder();
        }

        // A level file with one root game object (and a child when asked) under the name.
        void WriteLevel(const std::string& name, const char* root, const char* child)
        {
            SampleData::FileBuilder level(GetPersistentManager(), name);
            Nerra::GameObject* made = level.MakeGameObject(root, nullptr);
            if (child)
                level.MakeGameObject(child, made->GetTransformPtr());
            std::string error;
            // A fatal assertion leaves only this helper, not the test that called it. After a
            // failed write the test goes on and fails again where it loads the level.
            ASSERT_TRUE(level.Write(m_Folder.Join(name), error)) << error;
        }

        // GoogleTest builds a new fixture object for each test, so no level file is carried over
        // from one test to the next.
        NerraTest::TemporaryFolder m_Folder;
    };

    TEST_F(LevelLoadingTest, ASingleLoadKeepsDontDestroyOnLoadObjectsAndReplacesTheRest)
    {
        WriteLevel("level1", "Level1Root", "Level1Child");
        Nerra::GameObject* kept = PlayerTest::NewRecordedGameObject("Kept");
        Nerra::GameObject* dropped = PlayerTest::NewRecordedGameObject("Dropped");
        // The IDs are read before the load, because afterwards the pointer to the dropped object
        // must not be used; a lookup by ID can still tell that it is gone.
        const int keptID = kept->GetInstanceID();
        const int droppedID = dropped->GetInstanceID();
        const int keptTransformID = kept->GetTransformPtr()->GetInstanceID();
        DontDestroyOnLoad(kept);
        // Null has to be accepted; there is no result to compare, so the check is simply that the
        // test goes on.
        DontDestroyOnLoad(nullptr);

        // The capture has to exist before the load, since the unload time looked for below is
        // logged during it.
        NerraTest::LogCapture capture;
        ASSERT_TRUE(LoadLevelFilesNow("level1", "", 1, kLevelLoadSingle));

        // Comparing the pointer as well as the ID shows that the very same object survived, not a
        // new one. Its transform survives too, although only the game object was marked.
        EXPECT_EQ(kept, Object::FindLoadedObject(keptID));
        EXPECT_NE(nullptr, Object::FindLoadedObject(keptTransformID));
        // The mark is used up by the load: the object is still there but no longer marked.
        EXPECT_FALSE(HasKeepMark(*kept));
        EXPECT_EQ(nullptr, Object::FindLoadedObject(droppedID));
        Nerra::GameObject* root = PlayerTest::FindGameObject("Level1Root");
        ASSERT_NE(nullptr, root);
        EXPECT_TRUE(root->IsActive());
        Nerra::GameObject* child = PlayerTest::FindGameObject("Level1Child");
        ASSERT_NE(nullptr, child);
        // The parent link was written to the file with the child, so this shows that references
        // between objects of one level are restored.
        EXPECT_EQ(root->GetTransformPtr(), child->GetTransformPtr()->GetParent());
        // The index is the number passed to the load call, not one read from the file name.
        EXPECT_EQ(1, GetLevelState().loadedLevelIndex);
        EXPECT_FALSE(GetLevelState().streamed);
        EXPECT_NE(std::string::npos, capture.ConsoleText().find("UnloadTime: "));

        const std::vector<PlayerTest::Received> loaded = PlayerTest::MessagesNamed("OnLevelWasLoaded");
        // Both Kept and Dropped were made with a recorder, so exactly one message shows that only
        // the survivor was told of the new level. The message carries the level index, 1.
        ASSERT_EQ(1u, loaded.size());
        EXPECT_EQ(keptID, loaded[0].instanceID);
        EXPECT_EQ(1, loaded[0].value);
    }

    TEST_F(LevelLoadingTest, AnAdditiveLoadKeepsBothLevels)
    {
        WriteLevel("level1", "Level1Root", nullptr);
        WriteLevel("level2", "Level2Root", nullptr);
        ASSERT_TRUE(LoadLevelFilesNow("level1", "", 1, kLevelLoadSingle));
        ASSERT_TRUE(LoadLevelFilesNow("level2", "", 2, kLevelLoadAdditive));
        EXPECT_NE(nullptr, PlayerTest::FindGameObject("Level1Root"));
        EXPECT_NE(nullptr, PlayerTest::FindGameObject("Level2Root"));
        // The additive load was given index 2, yet the state keeps 1: only a single load changes
        // the current level.
        EXPECT_EQ(1, GetLevelState().loadedLevelIndex);
        EXPECT_TRUE(PlayerTest::MessagesNamed("OnLevelWasLoaded").empty());
    }

    TEST_F(LevelLoadingTest, AMissingLevelFileLoadsNothing)
    {
        EXPECT_FALSE(LoadLevelFilesNow("level9", "", 9, kLevelLoadSingle));
        EXPECT_EQ(-1, GetLevelState().loadedLevelIndex);
    }

    // The camera's "orthographic" and the render settings' "m_AmbientLight" were once stored as "is ortho
    // graphic" and "m_Ambient": the old names are registered as renames of the new, and a level's stored
    // values (laid out in order, without names) come back as they were stored.
    TEST_F(LevelLoadingTest, TheRenamedCameraAndRenderSettingsFieldsKeepTheirStoredValues)
    {
        // The table is keyed by class and current field name, and each entry holds the old names,
        // so the lookup goes from new to old.
        const auto& renames = GetSerializationRenames().fieldNames;
        const auto camera = renames.find(std::make_pair("Camera", "orthographic"));
        ASSERT_NE(camera, renames.end());
        EXPECT_EQ(camera->second.count("is ortho graphic"), 1u);
        const auto ambient = renames.find(std::make_pair("RenderSettings", "m_AmbientLight"));
        ASSERT_NE(ambient, renames.end());
        EXPECT_EQ(ambient->second.count("m_Ambient"), 1u);

        // The two cases differ in every value, so neither a default nor a value left from the
        // first pass could satisfy both.
        const struct
        {
            bool orthographic;
            float size;
            ColorRGBAf ambient;
        } cases[] = { { true, 3.5f, ColorRGBAf(0.1f, 0.3f, 0.7f, 1.0f) },
            { false, 7.25f, ColorRGBAf(0.9f, 0.05f, 0.45f, 0.5f) } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.orthographic ? "orthographic" : "perspective");
            {
                // The inner scope ends the builder before the level is loaded. The second pass
                // writes over the file of the first.
                SampleData::FileBuilder level(GetPersistentManager(), "renamed");
                Nerra::GameObject* eye = level.MakeGameObject("Eye", nullptr);
                Camera* made = static_cast<Camera*>(level.Make(ClassID::Camera));
                made->SetOrthographic(c.orthographic);
                made->SetOrthographicSize(c.size);
                eye->AttachComponentSilently(*made);
                // The render settings belong to the level itself and are attached to no game
                // object, which is why they are read back through their own accessor below.
                static_cast<RenderSettings*>(level.Make(ClassID::RenderSettings))->SetAmbientLight(c.ambient);
                std::string error;
                ASSERT_TRUE(level.Write(m_Folder.Join("renamed"), error)) << error;
            }
            ASSERT_TRUE(LoadLevelFilesNow("renamed", "", 1, kLevelLoadSingle));
            Nerra::GameObject* eye = PlayerTest::FindGameObject("Eye");
            ASSERT_NE(eye, nullptr);
            const Camera* loaded = static_cast<const Camera*>(eye->GetComponentExact(ClassID::Camera));
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->GetOrthographic(), c.orthographic);
            // Exact comparison is intended here and for the colour: the floats are stored and read
            // back without any arithmetic.
            EXPECT_EQ(loaded->GetOrthographicSize(), c.size);
            ASSERT_NE(GetRenderSettingsPtr(), nullptr);
            const ColorRGBAf kept = GetRenderSettings().GetAmbientLight();
            EXPECT_EQ(kept.r, c.ambient.r);
            EXPECT_EQ(kept.g, c.ambient.g);
            EXPECT_EQ(kept.b, c.ambient.b);
            EXPECT_EQ(kept.a, c.ambient.a);
            // Removes this pass's camera so that the next lookup of "Eye" cannot return it. If an
            // assertion ends the test earlier, TearDown destroys it by name.
            DestroyObjectChecked(eye);
        }
    }

    TEST(ConvertUTF8toUTF16, ConvertsStrictlyAndStopsAtACutSequence)
    {
        struct Case
        {
            const char* text;
            bool ok;
            std::vector<uint16_t> units;
        };
        // U+1F600 shows the surrogate pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D
        // give 0xD83D and lower ten bits 0x200 give 0xDE00. A sequence cut off by the end of the
        // text still succeeds with the units before it, while an illegal one fails and yields
        // nothing, not even the "a" ahead of it. The literal with 0xFF is split because the "b"
        // would otherwise be read as part of the hex escape.
        const Case cases[] = {
            { "Aé", true, { 0x41, 0xE9 } },
            { "\xE2\x82\xAC", true, { 0x20AC } },
            { "\xF0\x9F\x98\x80", true, { 0xD83D, 0xDE00 } },
            { "ab\xE2\x82", true, { 0x61, 0x62 } },        // ends inside a sequence
            { "a\xFF" "b", false, {} },                      // illegal lead byte
            { "\xC0\x80", false, {} },                       // overlong
            { "\xED\xA0\x80", false, {} },                   // surrogate range
            { "a\x80", false, {} },                          // lone trail byte
        };
        for (const Case& c : cases)
        {
            uint16_t out[8] = {};
            // Starts at a wrong value so that a conversion which fails without setting the length
            // is not mistaken for an empty result.
            size_t length = 99;
            EXPECT_EQ(c.ok, ConvertUTF8toUTF16(c.text, std::strlen(c.text), out, 8, length)) << c.text;
            EXPECT_EQ(c.units, std::vector<uint16_t>(out, out + length)) << c.text;
        }
    }

    TEST(ConvertUTF8toUTF16, AFullTargetEndsTheConversion)
    {
        uint16_t out[2] = {};
        size_t length = 0;
        // "a" takes one of the two units, and the surrogate pair needs two where one is left. The
        // pair is left out whole, the length is 1 and the call still succeeds.
        EXPECT_TRUE(ConvertUTF8toUTF16("a\xF0\x9F\x98\x80", 5, out, 2, length));
        EXPECT_EQ(1u, length);
        dynamic_array<uint16_t> units(kMemTempAlloc);
        // Six bytes become five units, because the two bytes of the accented letter make one.
        ConvertUTF8StringToUTF16Array("h\xC3\xA9llo", units);
        EXPECT_EQ(5u, units.size());
        EXPECT_EQ(0xE9, units[1]);
    }
    // Writing the sample data beside the running engine leaves the renames its classes registered at their start.
    TEST(SampleDataBesideTheEngine, WritingTheDataKeepsTheRenamesOfTheEnginesClasses)
    {
        PlayerTest::EnsureEngine();
        NerraTest::TemporaryFolder folder;
        SampleData::Options options;
        options.dataFolder = folder.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        // Looked up only after the writing, so the check fails if the writer cleared or replaced
        // the table.
        const auto& renames = GetSerializationRenames().fieldNames;
        const auto camera = renames.find(std::make_pair("Camera", "orthographic"));
        ASSERT_NE(camera, renames.end());
        EXPECT_EQ(camera->second.count("is ortho graphic"), 1u);
    }
}
