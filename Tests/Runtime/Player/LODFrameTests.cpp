// LOD groups loaded with a level and drawn by player-loop frames on the ES 2 device: which level's
// colour each camera distance shows, the cross-fade pair, the quality level's bias and maximum level,
// an orthographic camera, a disabled group, a renderer shared by two groups and a group of ten levels.
#include <gtest/gtest.h>

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Player/RenderedLevelTestSupport.h"

namespace
{
    using PlayerTest::RGB;

    const RGB kBlack{ 0, 0, 0 };
    const RGB kRed{ 255, 0, 0 };
    const RGB kGreen{ 0, 255, 0 };
    const RGB kBlue{ 0, 0, 255 };
    const RGB kWhite{ 255, 255, 255 };

    class LODFrameTest : public PlayerTest::RenderedLevelTest
    {
    protected:
        void TearDown() override
        {
            if (LODGroupManager* manager = GetLODGroupManager())
            {
                manager->SetLODBias(1.0f);
                manager->SetMaximumLODLevel(0);
            }
            RenderedLevelTest::TearDown();
        }

        static void AddLevel(std::vector<LOD>& lods, float height, std::vector<Renderer*> renderers)
        {
            LOD& level = lods.emplace_back();
            level.screenRelativeHeight = height;
            for (Renderer* renderer : renderers)
                level.renderers.push_back({ PPtr<Renderer>(renderer) });
        }

        // Group (size 1 at the origin): level 0 a red quad of side 2 at z 0.5, level 1 a green one of side 3
        // at z 0.6, level 2 a blue one of side 2 at z 0.5; the white quad "Shared" of side 0.4 at (0.25, 0, 0)
        // is in levels 0 and 2. "Other" lists Shared too; "Deep" has ten levels.
        void WriteLODLevel(Messages& log)
        {
            {
                SampleData::FileBuilder level(GetPersistentManager(), "lods");
                BuildLODLevel(level);
                Write(level, "lods");
            }
            Load("lods", &log);
        }

        void BuildLODLevel(SampleData::FileBuilder& level)
        {
            AddCamera(level, "Eye", Vector3f(0, 0, -1));
            Mesh* quad = MakeQuad(level);
            Nerra::GameObject* root = MakeObject(level, "Group", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
            Transform* parent = root->GetTransformPtr();
            Renderer* red = AddQuadRenderer(level, *MakeObject(level, "Level0", Vector3f(0, 0, 0.5f), Vector3f(2, 2, 1), parent),
                *quad, *MakeFlatMaterial(level, "Red", kRed));
            Renderer* green = AddQuadRenderer(level, *MakeObject(level, "Level1", Vector3f(0, 0, 0.6f), Vector3f(3, 3, 1), parent),
                *quad, *MakeFlatMaterial(level, "Green", kGreen));
            Renderer* blue = AddQuadRenderer(level, *MakeObject(level, "Level2", Vector3f(0, 0, 0.5f), Vector3f(2, 2, 1), parent),
                *quad, *MakeFlatMaterial(level, "Blue", kBlue));
            Renderer* shared = AddQuadRenderer(level,
                *MakeObject(level, "Shared", Vector3f(0.25f, 0, 0), Vector3f(0.4f, 0.4f, 1), parent), *quad,
                *MakeFlatMaterial(level, "White", kWhite));

            LODGroup* group = static_cast<LODGroup*>(level.Make(ClassID::LODGroup));
            std::vector<LOD> lods;
            AddLevel(lods, 0.6f, { red, shared });
            AddLevel(lods, 0.3f, { green });
            AddLevel(lods, 0.1f, { blue, shared });
            group->SetLODs(lods);
            root->AttachComponentSilently(*group);

            Nerra::GameObject* other = MakeObject(level, "Other", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
            LODGroup* otherGroup = static_cast<LODGroup*>(level.Make(ClassID::LODGroup));
            std::vector<LOD> otherLods;
            AddLevel(otherLods, 0.5f, { shared });
            otherGroup->SetLODs(otherLods);
            other->AttachComponentSilently(*otherGroup);

            Nerra::GameObject* deep = MakeObject(level, "Deep", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
            LODGroup* deepGroup = static_cast<LODGroup*>(level.Make(ClassID::LODGroup));
            // Written with all ten.
            std::vector<LOD> ten;
            for (int i = 0; i < 10; ++i)
                AddLevel(ten, 0.9f - 0.08f * float(i), {});
            deepGroup->SetLODs(ten);
            deep->AttachComponentSilently(*deepGroup);
        }

        // The colours after a frame with the eye at (0, 0, -distance): left of the middle, where only the
        // level quads are, and where the shared quad is.
        std::pair<RGB, RGB> At(float distance)
        {
            Camera& eye = CameraNamed("Eye");
            eye.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -distance));
            Frame();
            bool projected = false;
            const Vector3f shared = eye.WorldToScreenPoint(Vector3f(0.25f, 0, 0), &projected);
            EXPECT_TRUE(projected);
            return { Pixel(eye, 15, 16), Pixel(eye, int(shared.x), int(shared.y)) };
        }
    };
}

TEST_F(LODFrameTest, EachDistanceDrawsItsLevelAndTheSettingsMoveTheSwitchingDistances)
{
    Messages log;
    WriteLODLevel(log);
    // The shared renderer stays with whichever group registered first; the warning names both.
    EXPECT_TRUE(
        Has(log, LogType_Warning, "Renderer 'Shared' is registered with more than one LODGroup ('Other' and 'Group').") ||
        Has(log, LogType_Warning, "Renderer 'Shared' is registered with more than one LODGroup ('Group' and 'Other')."));
    LODGroup* group = static_cast<LODGroup*>(PlayerTest::FindGameObject("Group")->GetComponentExact(ClassID::LODGroup));
    ASSERT_NE(group, nullptr);
    LODGroup* deep = static_cast<LODGroup*>(PlayerTest::FindGameObject("Deep")->GetComponentExact(ClassID::LODGroup));
    EXPECT_EQ(deep->GetLODCount(), 8);
    // The rest of the test wants Shared in Group.
    LODGroup* other = static_cast<LODGroup*>(PlayerTest::FindGameObject("Other")->GetComponentExact(ClassID::LODGroup));
    other->Unregister();
    group->Refresh();
    // The game's start-up on level 0 applies the device's quality level; these distances want bias 1, all levels.
    GetLODGroupManager()->SetLODBias(1.0f);
    GetLODGroupManager()->SetMaximumLODLevel(0);

    // k = 2 tan 30: levels 0, 1 and 2 switch at 1.44, 2.89 and 8.66.
    struct Case
    {
        float distance;
        RGB levels;
        RGB shared;
    };
    for (const Case& c : { Case{ 1, kRed, kWhite }, Case{ 2, kGreen, kGreen }, Case{ 5, kBlue, kWhite },
             Case{ 9, kBlack, kBlack } })
    {
        const auto [levels, shared] = At(c.distance);
        EXPECT_TRUE(Near(levels, c.levels)) << c.distance << ": " << levels;
        EXPECT_TRUE(Near(shared, c.shared)) << c.distance << ": " << shared;
    }

    // Just inside level 0 the red quad leaves the edge black; with a transition band of 0.05 the green
    // one of level 1 shows around it.
    Camera& eye = CameraNamed("Eye");
    At(1.4f);
    EXPECT_TRUE(Near(Pixel(eye, 0, 16), kBlack)) << Pixel(eye, 0, 16);
    group->SetScreenRelativeTransitionHeight(0.05f);
    group->Refresh();
    EXPECT_TRUE(Near(At(1.4f).first, kRed));
    EXPECT_TRUE(Near(Pixel(eye, 0, 16), kGreen)) << Pixel(eye, 0, 16);
    group->SetScreenRelativeTransitionHeight(0.0f);
    group->Refresh();

    // A quality level with LOD bias 2 doubles the switching distances; maximum level 1 leaves out level 0.
    {
        NerraTest::ScopedQualitySettings quality;
        quality->Reset();
        std::vector<QualitySetting>& levels = quality->GetQualitySettings();
        levels[1].lodBias = 2.0f;
        levels[2].lodBias = 1.0f;
        levels[2].maximumLODLevel = 1;
        // As SetQualityLevel applies a level (without remembering it in the preferences).
        quality->SetCurrentIndexField(1);
        quality->ApplySettings(-1, false);
        EXPECT_TRUE(Near(At(2).first, kRed));
        EXPECT_TRUE(Near(At(9).first, kBlue));
        quality->SetCurrentIndexField(2);
        quality->ApplySettings(-1, false);
        EXPECT_TRUE(Near(At(1).first, kGreen));
    }
    GetLODGroupManager()->SetLODBias(1.0f);
    GetLODGroupManager()->SetMaximumLODLevel(0);

    // An orthographic camera of size 0.5 (k = 1) picks level 0 at every distance.
    eye.SetOrthographic(true);
    eye.SetOrthographicSize(0.5f);
    for (float distance : { 1.0f, 5.0f, 9.0f })
        EXPECT_TRUE(Near(At(distance).first, kRed)) << distance;
    eye.SetOrthographic(false);

    // A disabled group hides its renderers.
    group->SetEnabled(false);
    const auto [levels, shared] = At(1);
    EXPECT_TRUE(Near(levels, kBlack)) << levels;
    EXPECT_TRUE(Near(shared, kBlack)) << shared;
    group->SetEnabled(true);
    EXPECT_TRUE(Near(At(1).first, kRed));
}
