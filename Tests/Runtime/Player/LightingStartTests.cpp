/*
 * Checks how lighting data comes up with the engine and survives a trip through a level file. A
 * test builds objects with a SampleData::FileBuilder, writes them into the fixture's temporary
 * folder, loads that file by name with LoadLevelFilesNow and then inspects the managers, lights
 * and light registry the load produced. SetUp has to point the base folder at that folder before a
 * load, and TearDown removes the lights and level state, because the engine and its globals are
 * shared by the tests of the process. Round trips are judged by comparing serialized bytes, so a
 * field does not need a check of its own to be covered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    // Collects the ids first and resolves them afterwards, so the result is a snapshot: callers
    // may destroy objects while walking it. The static_cast relies on the query having been
    // limited to ClassID::Light.
    std::vector<Light*> LoadedLights()
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjects(ClassID::Light, &ids, true);
        std::vector<Light*> lights;
        for (int id : ids)
            lights.push_back(static_cast<Light*>(Object::FindLoadedObject(id)));
        return lights;
    }

    // Returns the first light whose game object carries the name, or null when there is none.
    // Names must therefore be unique among the lights a test loads.
    Light* FindLightOn(const std::string& name)
    {
        for (Light* light : LoadedLights())
        {
            // The pointer is tested first because a light can be without a game object, and
            // GetGameObject() hands out a reference that would then refer to nothing.
            if (light->GetGameObjectPtr() != nullptr && name == light->GetGameObject().GetName())
                return light;
        }
        return nullptr;
    }

    // The object's serialized form. Taking it before the level is written and again after it is
    // loaded lets one comparison cover the fields that are serialized, references included.
    dynamic_array<uint8_t> Bytes(Object& object)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(object, bytes);
        return bytes;
    }

    bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
    {
        // Sizes are compared first, so memcmp never reads past the shorter buffer.
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
    }

    // Shared set-up for the tests below. Googletest makes a new fixture object for each test, so
    // each one gets its own folder while the engine stays up between them.
    class LightingStartTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
        }
        // Lights go first, by way of their game objects, then the level state with its managers.
        // The base folder is cleared here because m_Folder is destroyed only after TearDown has
        // returned.
        void TearDown() override
        {
            for (Light* light : LoadedLights())
                DestroyObjectChecked(light->GetGameObjectPtr());
            ResetLevelState(-1);
            ClearBaseFolder();
        }

        // A level holding only lightmap settings with count empty entries.
        void WriteLightmapLevel(const char* name, int count)
        {
            // The builder's name and the file name are the same string, which is also the one the
            // test later passes to LoadLevelFilesNow.
            SampleData::FileBuilder level(GetPersistentManager(), name);
            LightmapSettings* settings = static_cast<LightmapSettings*>(level.Make(ClassID::LightmapSettings));
            settings->SetLightmaps(std::vector<LightmapData>(size_t(count)));
            std::string error;
            // A failing ASSERT returns from this helper only, not from the test that called it.
            // Callers wrap the call in ASSERT_NO_FATAL_FAILURE so that they stop as well.
            ASSERT_TRUE(level.Write(m_Folder.Join(name), error)) << error;
        }

        NerraTest::TemporaryFolder m_Folder;
    };
}

TEST_F(LightingStartTest, TheEngineStartMakesTheLightRegistryAndTheClassesTakeTheirCallbacks)
{
    ASSERT_NE(GetLightRegistryPtr(), nullptr);
    EXPECT_TRUE(GetMessageHandler().HasMessageCallback(ClassID::Light, Messages::kOnTransformChanged.messageID));
    const SerializationRenames& renames = GetSerializationRenames();
    // The table is keyed by class and field name and holds a set of names for that field, so the
    // count below asks for one name without ruling out others. The ASSERT has to come before found
    // is dereferenced.
    auto found = renames.fieldNames.find({"RenderSettings", "m_AmbientLight"});
    ASSERT_NE(found, renames.fieldNames.end());
    EXPECT_EQ(found->second.count("m_Ambient"), 1u);
    EXPECT_EQ(Object::ClassIDToName(ClassID::LightProbeGroup), std::string("LightProbeGroup"));
}

TEST_F(LightingStartTest, ALevelWithSettingsAndEveryLightTypeLoadsAndWritesBackTheSameBytes)
{
    // Holds the bytes of each object as it was before writing, under "render", "lightmaps" or the
    // light's name. Only these copies are carried out of the block; the pointers to the builder's
    // objects end with it.
    std::map<std::string, dynamic_array<uint8_t>> written;
    {
        SampleData::FileBuilder level(GetPersistentManager(), "level1");
        Texture2D* cookie = static_cast<Texture2D*>(level.Make(ClassID::Texture2D));
        ASSERT_TRUE(cookie->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0));
        Cubemap* cube = static_cast<Cubemap*>(level.Make(ClassID::Cubemap));
        // The sixth image count is one per face of the cube.
        ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 0));

        RenderSettings* render = static_cast<RenderSettings*>(level.Make(ClassID::RenderSettings));
        render->SetFog(false);
        render->SetFogMode(1);
        render->SetFogColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
        render->SetLinearFogStart(2.0f);
        render->SetLinearFogEnd(30.0f);
        render->SetFogDensity(0.125f);
        render->SetAmbientLight(ColorRGBAf(0.3f, 0.4f, 0.5f, 1.0f));
        render->SetHaloTexture(cookie);
        render->SetSpotCookie(cookie);
        // The bytes are taken once the setters have run. A setter called after this line would
        // reach the file but not the expected bytes, and the comparison would fail.
        written["render"] = Bytes(*render);

        LightmapSettings* lightmaps = static_cast<LightmapSettings*>(level.Make(ClassID::LightmapSettings));
        LightmapData entry;
        entry.m_Lightmap = cookie;
        // One entry with a texture and one without, so that both a set and an empty reference make
        // the round trip.
        lightmaps->SetLightmaps({entry, LightmapData()});
        lightmaps->SetLightmapsMode(2);
        lightmaps->SetUseDualLightmapsInForward(true);
        written["lightmaps"] = Bytes(*lightmaps);

        const int types[] = {kLightTypeSpot, kLightTypeDirectional, kLightTypePoint, kLightTypeArea};
        for (int type : types)
        {
            // The name is built from the numeric type, and the checks after the load rebuild it
            // the same way to find the light again.
            const std::string name = "Light" + std::to_string(type);
            Nerra::GameObject* root = level.MakeGameObject(name.c_str(), nullptr);
            Light* light = static_cast<Light*>(level.Make(ClassID::Light));
            root->AttachComponentSilently(*light);
            light->SetType(type);
            light->SetColor(ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
            light->SetIntensity(2.5f);
            light->SetRange(12.0f);
            light->SetSpotAngle(40.0f);
            light->SetCookieSize(3.0f);
            // The point light takes the cubemap and the other types the 2D texture. The point
            // cookie keyword expected at the end of the test depends on this choice.
            light->SetCookie(type == kLightTypePoint ? static_cast<Texture*>(cube) : cookie);
            light->SetDrawHalo(true);
            // True for the directional light and false for the other three, so both values of the
            // flag pass through the file.
            light->SetActuallyLightmapped(type == kLightTypeDirectional);
            light->SetRenderMode(kLightRenderImportant);
            light->SetCullingMask(0x00FF00FFu);
            light->SetLightmappingMode(kLightmappingBakedOnly);
            ShadowSettings& shadows = light->GetShadowSettings();
            shadows.m_Type = 2;
            shadows.m_Resolution = 3;
            shadows.m_Strength = 0.75f;
            shadows.m_Bias = 0.5f;
            shadows.m_Softness = 2.0f;
            shadows.m_SoftnessFade = 1.5f;
            written[name] = Bytes(*light);
        }
        std::string error;
        ASSERT_TRUE(level.Write(m_Folder.Join("level1"), error)) << error;
    }

    NerraTest::LogCapture capture;
    // The name is looked up in the base folder, which SetUp pointed at the temporary folder. The
    // later checks need a loaded level, hence ASSERT rather than EXPECT.
    ASSERT_TRUE(LoadLevelFilesNow("level1", "", 1, kLevelLoadSingle));
    RenderSettings* render = dynamic_cast<RenderSettings*>(GetManagerFromContext(ManagerContext::kRenderSettings));
    ASSERT_NE(render, nullptr);
    // Compares the loaded object serialized anew with the bytes from before the write. The getter
    // checks that follow then confirm that single values are also readable as they were set.
    EXPECT_TRUE(SameBytes(Bytes(*render), written["render"]));
    EXPECT_EQ(render->GetFogMode(), 1);
    // Exact equality is right here: the same float literals were stored, and nothing should have
    // rounded them on the way.
    EXPECT_EQ(render->GetAmbientLight(), ColorRGBAf(0.3f, 0.4f, 0.5f, 1.0f));
    LightmapSettings* lightmaps =
        dynamic_cast<LightmapSettings*>(GetManagerFromContext(ManagerContext::kLightmapSettings));
    ASSERT_NE(lightmaps, nullptr);
    EXPECT_TRUE(SameBytes(Bytes(*lightmaps), written["lightmaps"]));
    // The count is in lightmaps, not in array elements: two entries give 2, while element 3 of the
    // id array is still read.
    EXPECT_EQ(lightmaps->GetTextureIDCount(), 2);
    EXPECT_EQ(lightmaps->GetTextureIDs()[3], 0u);
    EXPECT_EQ(lightmaps->GetLightProbes(), nullptr);
    // The setter was given true before the write, yet false is expected now. This is not a
    // read-back of the stored flag, so do not turn it into one.
    EXPECT_FALSE(lightmaps->UseDualLightmapsInForward());

    std::vector<Light*> joined;
    // The registry is a linked list whose nodes are links inside the lights; FromLink gets from a
    // link back to its light. Copying the lights into a vector lets the loop below count them,
    // which catches a light that joined twice as well as one that never joined.
    for (const ListElement* at = GetLightRegistry().Begin(); at != GetLightRegistry().End(); at = at->GetNext())
        joined.push_back(&LightRegistry::FromLink(at));
    for (int type : {kLightTypeSpot, kLightTypeDirectional, kLightTypePoint, kLightTypeArea})
    {
        const std::string name = "Light" + std::to_string(type);
        SCOPED_TRACE(name);
        Light* light = FindLightOn(name);
        ASSERT_NE(light, nullptr);
        EXPECT_TRUE(SameBytes(Bytes(*light), written[name]));
        EXPECT_EQ(light->GetType(), type);
        EXPECT_EQ(light->GetCullingMask(), 0x00FF00FFu);
        EXPECT_NE(light->GetCookie(), nullptr);
        EXPECT_EQ(light->GetShadowResolution(), 3);
        // Active and enabled: in the registry, with a halo of the halo manager made for the level (the file
        // holds none), and no flare without a flare asset.
        EXPECT_EQ(std::count(joined.begin(), joined.end(), light), 1);
        // The two ids mark absence differently: 0 stands for no halo, -1 for no flare.
        EXPECT_NE(light->GetHaloID(), 0);
        EXPECT_EQ(light->GetFlareID(), -1);
    }
    // Light0 is the spot light and Light2 the point light, by the numeric types in their names.
    // The results are used without a null check because the loop above has already stopped the
    // test if a light was missing.
    EXPECT_EQ(FindLightOn("Light0")->GetLightTextureKind(), kLightTextureSpot);
    EXPECT_EQ(FindLightOn("Light2")->GetLightKeyword(), kLightKeywordPointCookie);
}

TEST_F(LightingStartTest, AnAdditiveLoadAppendsLightmapsUpToTheLimit)
{
    // 250 entries plus 10 make 260, six more than the limit of 254, so the first additive load can
    // only be taken in part.
    ASSERT_NO_FATAL_FAILURE(WriteLightmapLevel("base", 250));
    ASSERT_NO_FATAL_FAILURE(WriteLightmapLevel("extra", 10));
    ASSERT_TRUE(LoadLevelFilesNow("base", "", 1, kLevelLoadSingle));
    LightmapSettings* settings =
        dynamic_cast<LightmapSettings*>(GetManagerFromContext(ManagerContext::kLightmapSettings));
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->GetLightmaps().size(), 250u);

    // What one additive load should leave behind: the total number of lightmaps afterwards and the
    // error logged on the way.
    struct Case
    {
        size_t count;
        const char* message;
    };
    // The cases build on each other, so their order matters. The first load finds room for 254 -
    // 250 = 4 lightmaps, the second for 254 - 254 = 0, and the total is 254 after both.
    const Case cases[] = {
        {254, "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. "
              "Appending only 4 lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps."},
        {254, "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. "
              "Appending only 0 lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps."},
    };
    for (const Case& c : cases)
    {
        NerraTest::LogCapture log;
        ASSERT_TRUE(LoadLevelFilesNow("extra", "", 2, kLevelLoadAdditive));
        // The additive load must extend the settings already in place, not put the loaded level's
        // object in the manager slot. The pointer taken before the loop stays usable for that
        // reason.
        EXPECT_EQ(GetManagerFromContext(ManagerContext::kLightmapSettings), settings);
        EXPECT_EQ(settings->GetLightmaps().size(), c.count);
        EXPECT_EQ(settings->GetTextureIDCount(), int(c.count));
        EXPECT_TRUE(log.HasError(c.message)) << c.message;
        // The loaded level's own copy is gone once its lightmaps are appended.
        std::vector<int> all;
        Object::FindAllDerivedObjects(ClassID::LightmapSettings, &all, false);
        EXPECT_EQ(all.size(), 1u);
    }
}

TEST_F(LightingStartTest, TheSampleDataCarriesTheSoftDiscThatSpotLightsFallBackOn)
{
    // The sample data writer's own resource part, written by this process's persistent manager.
    {
        SampleData::FileBuilder resources(GetPersistentManager(), "resources");
        ASSERT_NE(SampleData::AddSoftDisc(resources), nullptr);
        std::string error;
        ASSERT_TRUE(resources.Write(m_Folder.Join("resources"), error)) << error;
    }

    // This table is global, so the test empties it, registers just the one resource and fills it
    // again at the end for whatever runs next.
    BuiltinResources& table = GetBuiltinResources();
    table.Clear();
    table.SetResourceFile("resources");
    table.RegisterResource(SampleData::kSoftDiscLocal, RenderSettings::kDefaultSpotCookieName, "Texture2D");
    // Sorting comes after the last registration and before the first lookup.
    table.SortRecords();
    // Settings made on their own, outside a level and with no spot cookie assigned, so the getter
    // has to find the default through the table.
    RenderSettings* settings = static_cast<RenderSettings*>(ProduceObjectOfClass<RenderSettings>(kMemManager, 0));
    Texture2D* disc = settings->GetSpotCookie();
    ASSERT_NE(disc, nullptr);
    EXPECT_STREQ(disc->GetName(), "Soft.psd");
    EXPECT_EQ(disc->GetDataWidth(), SampleData::kSoftDiscSize);
    EXPECT_EQ(disc->GetDataHeight(), SampleData::kSoftDiscSize);
    // Opaque at the centre, clear at the corners.
    const uint8_t* texels = disc->GetRawImageData();
    ASSERT_NE(texels, nullptr);
    const int size = SampleData::kSoftDiscSize;
    // One byte per texel, row by row. With a size of 8 the centre would be 4 * 8 + 4 = 36. The
    // bound leaves a little room below 255 for the falloff near the middle.
    EXPECT_GT(texels[(size / 2) * size + size / 2], 250);
    EXPECT_EQ(texels[0], 0);
    // A second request must give the same object, not load another copy.
    EXPECT_EQ(settings->GetSpotCookie(), disc);

    // The settings go before the texture they hand out, and the table is rebuilt only once both
    // are gone.
    DeleteObject(settings);
    DestroyObjectChecked(disc);
    table.Clear();
    RegisterBuiltinResources(table);
}

TEST_F(LightingStartTest, ALevelWhoseLightingDataIsOverwrittenLoadsWithoutACrash)
{
    {
        SampleData::FileBuilder level(GetPersistentManager(), "damaged");
        static_cast<RenderSettings*>(level.Make(ClassID::RenderSettings))->SetFog(true);
        LightmapSettings* lightmaps = static_cast<LightmapSettings*>(level.Make(ClassID::LightmapSettings));
        lightmaps->SetLightmaps(std::vector<LightmapData>(3));
        for (int type : {kLightTypeSpot, kLightTypeDirectional, kLightTypePoint})
        {
            Nerra::GameObject* root = level.MakeGameObject(("Damaged" + std::to_string(type)).c_str(), nullptr);
            Light* light = static_cast<Light*>(level.Make(ClassID::Light));
            light->SetType(type);
            root->AttachComponentSilently(*light);
        }
        std::string error;
        ASSERT_TRUE(level.Write(m_Folder.Join("damaged"), error)) << error;
    }
    // The intact file is read once, and each fill below starts from a fresh copy of it, so one
    // kind of damage does not add to another.
    std::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, m_Folder.Join("damaged")));
    // Every kind of damage over the objects' data at the end of the file: all bits set (NaNs, negative
    // types and counts), a pattern, zeros.
    const uint8_t fills[] = {0xFF, 0x7F, 0xA5, 0x00};
    for (uint8_t fill : fills)
    {
        // Cast so that the trace prints a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(fill));
        std::string damaged = bytes;
        // At most 400 bytes and never more than half the file: a file of 600 bytes loses its last
        // 300, one of 2000 its last 400. The front half always stays intact.
        const size_t span = std::min<size_t>(damaged.size() / 2, 400);
        for (size_t i = damaged.size() - span; i < damaged.size(); ++i)
            damaged[i] = char(fill);
        // Gives damaged255, damaged127, damaged165 and damaged0, each a file of its own beside the
        // intact one.
        const std::string name = "damaged" + std::to_string(fill);
        ASSERT_TRUE(WriteBytesToFile(damaged.data(), damaged.size(), m_Folder.Join(name)));
        // The ids alive before the load tell the clean-up what the damaged file added. They have
        // to be in ascending order for the binary search below.
        std::vector<int> before;
        Object::FindAllDerivedObjects(ClassID::Object, &before, true);
        NerraTest::LogCapture capture;
        // The result is ignored on purpose: the load may fail or succeed, as long as it returns.
        LoadLevelFilesNow(name, "", 1, kLevelLoadSingle);
        for (Light* light : LoadedLights())
        {
            // Whatever was read, the ranged fields were repaired.
            EXPECT_GE(light->GetSpotAngle(), 1.0f);
            // Comparisons with NaN are false, so these bounds also fail for a NaN that was left in
            // place.
            EXPECT_LE(light->GetSpotAngle(), 179.0f);
            EXPECT_GE(light->GetRange(), 0.0f);
            DeviceLightRecord record;
            // The record is not examined; building it shows that the remaining, possibly odd
            // values can be processed.
            light->BuildDeviceLight(record);
        }
        // Whatever the damaged file left behind goes: game objects first, then any orphans (a damaged
        // reference can leave a component without its game object).
        for (bool gameObjects : {true, false})
        {
            // Listed again on each pass, because the first pass changes which objects are still
            // alive.
            std::vector<int> after;
            Object::FindAllDerivedObjects(ClassID::Object, &after, true);
            for (int id : after)
            {
                // The id may be stale by now: destroying one object can take others of the list
                // with it. The null check therefore comes first in the condition.
                Object* object = Object::FindLoadedObject(id);
                // The level's managers go with the level state.
                if (object != nullptr && !std::binary_search(before.begin(), before.end(), id) &&
                    !object->IsDerivedFromClassID(ClassID::GameManager) &&
                    (dynamic_cast<Nerra::GameObject*>(object) != nullptr) == gameObjects)
                    DestroyObjectChecked(object, true);
            }
        }
        // Runs at the end of each round, so that the next round's list of existing ids starts
        // without this level's managers.
        ResetLevelState(-1);
    }
}
