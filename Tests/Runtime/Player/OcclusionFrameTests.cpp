// Levels with occlusion data drawn by player-loop frames on the ES 2 device: what lies in a hidden
// region is not drawn and a light there lights nothing, an unloaded listed renderer leaves a placeholder,
// data the query cannot use and deprecated data draw everything, and a second level's data takes over.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Kits/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Tests/Runtime/Player/RenderedLevelTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

namespace
{
    using PlayerTest::RGB;

    const RGB kBlack{ 0, 0, 0 };
    const RGB kRed{ 255, 0, 0 };
    const RGB kWhite{ 255, 255, 255 };
    // x 0.2 to 8, y -4 to 4, z 5 to 14.
    const Occlusion::Box kHidden = { { 0.2f, -4, 5 }, { 8, 4, 14 } };

    Occlusion::Box BoxAround(const Vector3f& centre, float half)
    {
        return { { centre.x - half, centre.y - half, centre.z - half }, { centre.x + half, centre.y + half, centre.z + half } };
    }

    class OcclusionFrameTest : public PlayerTest::RenderedLevelTest
    {
    protected:
        // Seen (white, x -1.5) and Hidden (red, x 3, inside the hidden region) at z 10, listed as objects 0
        // and 2; object 1 is a renderer the file does not hold. The Lamp, a point light, is inside the region.
        // A damaged level claims more objects than its block holds.
        void WriteOcclusionLevel(const std::string& name, uint32_t version, Messages* log = nullptr,
            const char* prefix = "", bool damaged = false)
        {
            {
                SampleData::FileBuilder level(GetPersistentManager(), name);
                BuildOcclusionLevel(level, name, version, prefix, damaged);
            }
            Load(name, log);
        }

        void BuildOcclusionLevel(SampleData::FileBuilder& level, const std::string& name, uint32_t version,
            const char* prefix, bool damaged)
        {
            AddCamera(level, (std::string(prefix) + "Eye").c_str(), Vector3f(0, 0, 0));
            // Occlusion data is installed before an on-screen camera culls; off-screen cameras come first,
            // so the eye culls with it from the frame after.
            AddCamera(level, (std::string(prefix) + "Screen").c_str(), Vector3f(0, 0, 0), true);
            Mesh* quad = MakeQuad(level);
            Renderer* seen = AddQuadRenderer(level,
                *MakeObject(level, (std::string(prefix) + "Seen").c_str(), Vector3f(-1.5f, 0, 10), Vector3f(1, 1, 1)),
                *quad, *MakeFlatMaterial(level, "White", kWhite));
            Renderer* hidden = AddQuadRenderer(level,
                *MakeObject(level, (std::string(prefix) + "Hidden").c_str(), Vector3f(3, 0, 10), Vector3f(1, 1, 1)),
                *quad, *MakeFlatMaterial(level, "Red", kRed));
            Nerra::GameObject* lampObject =
                MakeObject(level, (std::string(prefix) + "Lamp").c_str(), Vector3f(1.5f, 0, 9.3f), Vector3f(1, 1, 1));
            Light* lamp = static_cast<Light*>(level.Make(ClassID::Light));
            lamp->SetType(kLightTypePoint);
            lamp->SetRange(1.2f);
            lamp->SetColor(ColorRGBAf(0, 1, 0, 1));
            lamp->SetIntensity(2.0f);
            lamp->SetRenderMode(kLightRenderImportant);
            lampObject->AttachComponentSilently(*lamp);

            SceneSettings* settings = static_cast<SceneSettings*>(level.Make(ClassID::SceneSettings));
            settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(seen));
            settings->GetPVSObjectsArray().push_back(
                PPtr<Renderer>(GetPersistentManager().GetInstanceIDFromPathAndFileID(name, 999)));
            settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(hidden));
            Occlusion::BakeInput bake;
            bake.objects = { { 0, BoxAround(Vector3f(-1.5f, 0, 10), 0.5f) }, { 1, BoxAround(Vector3f(-6, 0, 10), 0.5f) },
                { 2, BoxAround(Vector3f(3, 0, 10), 0.5f) } };
            bake.hidden = { kHidden };
            bake.secondListCapacity = 1;
            const std::vector<uint8_t> bytes = Occlusion::BakeData(bake);
            {
                NerraTest::LogCapture quiet;
                settings->SetOcclusionBytes(bytes.data(), bytes.size());
            }
            // Settings keep only data they can use: other versions are marked in the written file.
            Write(level, name, [&bytes, version, damaged](const std::string& path) {
                std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
                std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
                const size_t at = contents.find(std::string(reinterpret_cast<const char*>(bytes.data()), 8));
                ASSERT_NE(at, std::string::npos);
                file.clear();
                file.seekp(std::streamoff(at + 4));
                const char words[8] = { char(version), 0, 0, 0, char(damaged ? 0x40 : 3), 0, 0, 0 };
                file.write(words, 8);
            });
        }

        // Pixels of the eye after a frame, Seen's and Hidden's, and whether its culling kept the lamp.
        struct Seen
        {
            RGB seen, hidden;
            bool lamp;
        };
        Seen Look(const char* eyeName = "Eye")
        {
            Frame();
            Frame();
            Camera& eye = CameraNamed(eyeName);
            CameraCullingResults results;
            eye.Cull(results);
            bool lamp = false;
            for (size_t i = 0; i < results.visibleLights.size(); ++i)
                lamp = lamp || std::string(results.visibleLights[i].light->GetGameObject().GetName()).find("Lamp") !=
                                   std::string::npos;
            return { Pixel(eye, 11, 16), Pixel(eye, 24, 16), lamp };
        }
    };
}

TEST_F(OcclusionFrameTest, WhatLiesInAHiddenRegionIsNotDrawnAndALightThereLightsNothing)
{
    WriteOcclusionLevel("occlusion", Occlusion::kVersionCurrent);
    const Seen culled = Look();
    CullingScene& scene = *GetCullingScene();
    ASSERT_EQ(scene.GetStaticCount(), 3);
    ASSERT_NE(scene.GetOcclusionData(), nullptr);
    // The renderer the file does not hold has a placeholder at its position.
    EXPECT_EQ(scene.GetNode(1).renderer, nullptr);
    EXPECT_EQ(scene.GetNode(1).staticIndex, 1);
    EXPECT_NE(scene.GetNode(0).renderer, nullptr);
    EXPECT_NE(scene.GetNode(2).renderer, nullptr);

    EXPECT_TRUE(Near(culled.seen, kWhite)) << culled.seen;
    EXPECT_TRUE(Near(culled.hidden, kBlack)) << culled.hidden;

    // The lamp is culled: it lights nothing.
    EXPECT_FALSE(culled.lamp);
    // The same view without occlusion culling draws the hidden quad and keeps the lamp.
    CameraNamed("Eye").SetOcclusionCulling(false);
    const Seen all = Look();
    EXPECT_TRUE(Near(all.seen, kWhite)) << all.seen;
    EXPECT_TRUE(Near(all.hidden, kRed)) << all.hidden;
    EXPECT_TRUE(all.lamp);
}

TEST_F(OcclusionFrameTest, DataTheQueryRefusesAndDeprecatedDataDrawByPlanes)
{
    WriteOcclusionLevel("refused", Occlusion::kVersionUnusable);
    const Seen refused = Look();
    EXPECT_NE(GetCullingScene()->GetOcclusionData(), nullptr);
    EXPECT_TRUE(Near(refused.seen, kWhite)) << refused.seen;
    EXPECT_TRUE(Near(refused.hidden, kRed)) << refused.hidden;
    UnloadLevels();

    Messages log;
    WriteOcclusionLevel("deprecated", Occlusion::kVersionDeprecated, &log);
    EXPECT_TRUE(Has(log, LogType_Warning,
        "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data."));
    const Seen deprecated = Look();
    EXPECT_EQ(GetCullingScene()->GetOcclusionData(), nullptr);
    EXPECT_EQ(GetCullingScene()->GetStaticCount(), 0);
    EXPECT_TRUE(Near(deprecated.hidden, kRed)) << deprecated.hidden;
    UnloadLevels();

    // Damaged data is refused with an error naming the level, which is then culled by planes.
    Messages damagedLog;
    WriteOcclusionLevel("damaged", Occlusion::kVersionCurrent, &damagedLog, "", true);
    EXPECT_TRUE(Has(damagedLog, LogType_Error, "The occlusion culling data of level 'damaged' cannot be used (shorter than its "
                                    "counts say); the level is culled without it."));
    const Seen damaged = Look();
    EXPECT_EQ(GetCullingScene()->GetOcclusionData(), nullptr);
    EXPECT_TRUE(Near(damaged.seen, kWhite)) << damaged.seen;
    EXPECT_TRUE(Near(damaged.hidden, kRed)) << damaged.hidden;
}

TEST_F(OcclusionFrameTest, ASecondLevelsDataReplacesTheStaticNodesAtTheNextCamera)
{
    WriteOcclusionLevel("first", Occlusion::kVersionCurrent, nullptr, "First");
    Look("FirstEye");
    CullingScene& scene = *GetCullingScene();
    Renderer* firstSeen = static_cast<Renderer*>(PlayerTest::FindGameObject("FirstSeen")->GetComponentExact(ClassID::MeshRenderer));
    EXPECT_EQ(scene.GetNode(0).renderer, static_cast<BaseRenderer*>(firstSeen));

    // Loading the next level alone destroys the first one's settings: their data leaves the scene, and
    // the new level's comes in at the next on-screen camera.
    WriteOcclusionLevel("second", Occlusion::kVersionCurrent, nullptr, "Second");
    EXPECT_EQ(scene.GetStaticCount(), 0);
    EXPECT_TRUE(scene.NeedsOcclusionRebuild());
    const Seen second = Look("SecondEye");
    ASSERT_EQ(scene.GetStaticCount(), 3);
    const SceneSettings* settings = GetSceneSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(scene.GetOcclusionData(), settings->GetOcclusionData());
    Renderer* secondSeen =
        static_cast<Renderer*>(PlayerTest::FindGameObject("SecondSeen")->GetComponentExact(ClassID::MeshRenderer));
    EXPECT_EQ(scene.GetNode(0).renderer, static_cast<BaseRenderer*>(secondSeen));
    EXPECT_TRUE(Near(second.hidden, kBlack)) << second.hidden;

    // Settings whose data was never installed go without touching the installed data.
    SceneSettings* stray =
        static_cast<SceneSettings*>(Object::Produce(ClassID::SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    const std::vector<uint8_t> bytes = Occlusion::BakeData(Occlusion::BakeInput());
    ASSERT_TRUE(stray->SetOcclusionBytes(bytes.data(), bytes.size()));
    DeleteObject(stray);
    EXPECT_EQ(scene.GetOcclusionData(), settings->GetOcclusionData());
    EXPECT_EQ(scene.GetStaticCount(), 3);
    const Seen again = Look("SecondEye");
    EXPECT_TRUE(Near(again.hidden, kBlack)) << again.hidden;
}
