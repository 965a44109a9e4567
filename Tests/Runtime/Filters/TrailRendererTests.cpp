/*
 * Drives trail renderers through simulated frames and checks which points they record, when those
 * expire, what is serialized and what is drawn. A moving step sets the object's position, advances
 * game time, then runs the renderer update list; that update records and expires points, and the
 * tests read the result from the trail. One fixture works on data and restores the global playing
 * flag, the other draws and reads back pixels. Many expected numbers rest on quarter-second steps
 * and on the defaults of 5 s lifetime, 0.1 minimum distance and width 1, so a changed default
 * shifts them.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/TrailRenderer.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Runtime/Filters/LineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    // Asks by ID, not by pointer, so it can still be called once the object is destroyed.
    bool Alive(int instanceID) { return Object::FindLoadedObject(instanceID) != nullptr; }

    // Frames of the driven loop followed by the renderer update list, as the player runs them.
    class TrailFrames
    {
    public:
        TrailFrames()
        {
            // Past the reset and bridging frames, so game time follows the steps.
            loop.Frame(0.0);
            loop.Frame(0.0);
        }
        void Step(double seconds)
        {
            // Time moves first, so a point recorded by the update carries the time that Now()
            // returns after the step.
            loop.Frame(seconds);
            UpdateRenderersInUpdateList();
        }
        void MoveAndStep(TrailRenderer& trail, const Vector3f& position, double seconds = 0.25)
        {
            NerraTest::TransformOf(trail.GetGameObject()).SetPosition(position);
            Step(seconds);
        }
        // Still frames of a quarter second (frames are clamped to a third).
        void Wait(double seconds)
        {
            // Rounds up to whole steps: 4.5 s takes 18 of them, and a remainder below a quarter
            // second still costs a full one.
            for (; seconds > 0.0; seconds -= 0.25)
                Step(0.25);
        }
        float Now() const { return float(GetTimeManager().GetCurTime()); }

        NerraTest::DrivenFrameLoop loop;
    };

    class TrailRendererTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            UpdateRenderersInUpdateList();
            // The playing flag is global and a test may change it, so it is kept here for TearDown
            // to put back.
            wasPlaying = IsWorldPlaying();
        }
        void TearDown() override
        {
            SetIsWorldPlaying(wasPlaying);
            // The objects go before the update list runs again, so that last run happens without
            // this test's trails.
            owned.DeleteAll();
            UpdateRenderersInUpdateList();
        }
        TrailRenderer& NewTrail(const Vector3f& position = Vector3f(0, 0, 0))
        {
            // The fixture keeps ownership; the returned reference is good until TearDown, or until
            // an autodestructing trail removes its object.
            Nerra::GameObject* gameObject = owned.Add(NerraTest::NewGameObject("trail"));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            std::string error;
            TrailRenderer* trail = static_cast<TrailRenderer*>(AddComponentByName(*gameObject, "TrailRenderer", &error));
            EXPECT_NE(trail, nullptr) << error;
            return *trail;
        }

        // Built with the fixture, so its two zero-length frames have run before SetUp.
        TrailFrames frames;
        NerraTest::OwnedGameObjects owned;
        bool wasPlaying = false;
    };
}

TEST_F(TrailRendererTest, AddedTrailsTakeTheResetColumn)
{
    TrailRenderer& trail = NewTrail();
    EXPECT_EQ(trail.GetRendererType(), kRendererTrail);
    EXPECT_EQ(trail.GetTime(), 5.0f);
    EXPECT_EQ(trail.GetMinVertexDistance(), 0.1f);
    EXPECT_EQ(trail.GetStartWidth(), 1.0f);
    EXPECT_EQ(trail.GetEndWidth(), 1.0f);
    EXPECT_FALSE(trail.GetAutodestruct());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(trail.GetColor(i), ColorRGBA32(255, 255, 255, 255)) << i;
    // Only the tail entry is transparent, so an untouched trail fades out towards its oldest
    // point.
    EXPECT_EQ(trail.GetColor(4), ColorRGBA32(255, 255, 255, 0));
    EXPECT_TRUE(trail.GetPositions().empty());
    EXPECT_TRUE(trail.IsInUpdateList());
}

TEST_F(TrailRendererTest, NoPointOutlivesTheLifetimeWhileTheObjectMoves)
{
    TrailRenderer& trail = NewTrail();
    for (int frame = 1; frame <= 48; ++frame)
    {
        // Steps of 0.2 exceed the default minimum distance of 0.1, so every frame adds a point. 48
        // frames make 12 s, well past the 5 s lifetime, which leaves 5 / 0.25 = 20 intervals and
        // thus 21 points.
        frames.MoveAndStep(trail, Vector3f(0.2f * float(frame), 0, 0));
        const float now = frames.Now();
        ASSERT_EQ(trail.GetPositions().size(), trail.GetTimes().size());
        for (float time : trail.GetTimes())
            EXPECT_FALSE(now > 5.0f + time) << "frame " << frame << " time " << time << " now " << now;
        // The newest point stands at the front of both arrays.
        EXPECT_EQ(trail.GetTimes().front(), now);
        EXPECT_EQ(trail.GetPositions().front(), Vector3f(0.2f * float(frame), 0, 0));
    }
    // A point every quarter second, the one exactly 5 s old included.
    EXPECT_EQ(trail.GetPositions().size(), 21u);
}

TEST_F(TrailRendererTest, OnlyMovesFartherThanTheMinimumDistanceAreRecorded)
{
    TrailRenderer& trail = NewTrail();
    trail.SetMinVertexDistance(0.5f);
    frames.Step(0.25);
    ASSERT_EQ(trail.GetPositions().size(), 1u);
    EXPECT_EQ(trail.GetTrailBounds().min, Vector3f(-0.5f, -0.5f, -0.5f));
    // Exactly the minimum distance is not enough; the comparison is strict.
    frames.MoveAndStep(trail, Vector3f(0.5f, 0, 0));
    EXPECT_EQ(trail.GetPositions().size(), 1u);
    // This is about 0.71 from the previous position but exactly 0.5 from the origin. That nothing
    // is added shows the distance is measured from the last recorded point, not from where the
    // object stood a frame ago.
    frames.MoveAndStep(trail, Vector3f(0, 0, -0.5f));
    EXPECT_EQ(trail.GetPositions().size(), 1u);
    // sqrt(0.25 + 0.0001) is just over 0.5, so this one counts.
    frames.MoveAndStep(trail, Vector3f(0.5f, 0.01f, 0));
    EXPECT_EQ(trail.GetPositions().size(), 2u);
    // The box grows by half the larger width around each newest point.
    trail.SetEndWidth(3.0f);
    frames.MoveAndStep(trail, Vector3f(2, 0, 0));
    // Half of the larger width 3 is 1.5, so x reaches 2 + 1.5 = 3.5. The new point's low x is only
    // 0.5, so the minimum keeps the earlier -0.5, while y and z widen to 1.5.
    EXPECT_EQ(trail.GetTrailBounds().max, Vector3f(3.5f, 1.5f, 1.5f));
    EXPECT_EQ(trail.GetTrailBounds().min, Vector3f(-0.5f, -1.5f, -1.5f));
}

TEST_F(TrailRendererTest, AStillObjectRecordsNothingAndItsTrailExpires)
{
    TrailRenderer& trail = NewTrail();
    for (int frame = 0; frame < 3; ++frame)
        frames.MoveAndStep(trail, Vector3f(float(frame), 0, 0));
    ASSERT_EQ(trail.GetPositions().size(), 3u);
    EXPECT_FALSE(trail.HasMoved());
    // The oldest point was already 0.5 s old, so it is now exactly 5 s old and still kept. One
    // more second puts the youngest at 5.5 s, and the trail is empty.
    frames.Wait(4.5);
    EXPECT_EQ(trail.GetPositions().size(), 3u);
    frames.Wait(1.0);
    EXPECT_TRUE(trail.GetPositions().empty());
    EXPECT_TRUE(trail.GetTimes().empty());
    EXPECT_TRUE(trail.IsInUpdateList());
}

TEST_F(TrailRendererTest, AutodestructWaitsForATrailThatHadTwoPointsAndAPlayingWorld)
{
    struct Case
    {
        const char* name;
        bool autodestruct;
        bool twoPoints;
        bool playing;
        bool destroyed;
    };
    // Each later row turns off one condition of the first, so each of the three is shown to be
    // necessary by itself.
    const Case cases[] = {
        {"died out while playing", true, true, true, true},
        {"not playing", true, true, false, false},
        {"never two points", true, false, true, false},
        {"autodestruct off", false, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetIsWorldPlaying(c.playing);
        TrailRenderer& trail = NewTrail();
        // Taken now because the waits below may destroy the object, after which the trail
        // reference must not be used.
        const int id = trail.GetGameObject().GetInstanceID();
        trail.SetAutodestruct(c.autodestruct);
        frames.Step(0.25);
        if (c.twoPoints)
            frames.MoveAndStep(trail, Vector3f(1, 0, 0));
        EXPECT_EQ(trail.HadPoints(), c.twoPoints);
        // The newest point is 1 s old here, so the trail is still there; after 6 s more its
        // lifetime has passed.
        frames.Wait(1.0);
        EXPECT_TRUE(Alive(id));
        frames.Wait(6.0);
        EXPECT_EQ(!Alive(id), c.destroyed);
    }
}

TEST_F(TrailRendererTest, LoadingClearsTheHadPointsFlagUnlessItAutodestructs)
{
    for (bool autodestruct : {false, true})
    {
        SCOPED_TRACE(autodestruct);
        TrailRenderer& trail = NewTrail();
        trail.SetAutodestruct(autodestruct);
        frames.Step(0.25);
        frames.MoveAndStep(trail, Vector3f(1, 0, 0));
        ASSERT_TRUE(trail.HadPoints());
        dynamic_array<uint8_t> bytes;
        // The trail is loaded from its own bytes, so a change in the flag comes from loading and
        // not from different data.
        WriteObjectToBuffer(trail, bytes);
        ReadObjectFromBuffer(trail, bytes);
        EXPECT_EQ(trail.HadPoints(), autodestruct);
        // Points are not part of the data.
        EXPECT_EQ(trail.GetPositions().size(), 2u);
    }
}

TEST_F(TrailRendererTest, TheSerializedFormNamesTheFiveColours)
{
    TrailRenderer& trail = NewTrail();
    trail.SetTime(2.5f);
    trail.SetColor(3, ColorRGBA32(1, 2, 3, 4));
    trail.SetMinVertexDistance(0.75f);
    trail.SetAutodestruct(true);
    TypeTree tree;
    GenerateTypeTree(trail, tree);
    EXPECT_EQ(tree.typeName, "TrailRenderer");
    std::vector<std::string> tail;
    // Takes the last six fields from the end, so fields that come before them do not affect the
    // comparison.
    for (auto it = std::prev(tree.children.end(), 6); it != tree.children.end(); ++it)
        tail.push_back(std::string(it->fieldName.c_str()) + " " + it->typeName.c_str() + " " +
                       std::to_string(it->metaFlags & 0x800u));
    EXPECT_EQ(tail, (std::vector<std::string>{"m_Time float 2048", "m_StartWidth float 2048", "m_EndWidth float 2048",
                                              "m_Colors Gradient 2048", "m_MinVertexDistance float 0",
                                              "m_Autodestruct bool 0"}));
    const TypeTree* colours = FindFieldByPath(tree, "m_Colors");
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->children.size(), 5u);
    EXPECT_EQ(colours->children.front().fieldName, "m_Color[0]");
    EXPECT_EQ(colours->children.back().fieldName, "m_Color[4]");
    EXPECT_EQ(colours->children.back().typeName, "ColorRGBA");
    EXPECT_EQ(colours->children.back().version, 2);

    // Binary: 3 floats, 5 colours, a float and one unpadded byte at the end.
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(trail, bytes);
    const uint8_t* end = bytes.data() + bytes.size();
    EXPECT_EQ(end[-1], 1);
    float distance = 0;
    // Offsets count back from the end: the bool is 1 byte, the distance 4, the colours 20, the
    // three floats 12. Colour 3 thus starts 8 bytes before the colours end, and the time 37 bytes
    // before the end. memcpy is used since these addresses need not be aligned for a float.
    std::memcpy(&distance, end - 5, 4);
    EXPECT_EQ(distance, 0.75f);
    const uint8_t colour3[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(end - 5 - 8, colour3, 4), 0);
    float time = 0;
    std::memcpy(&time, end - 5 - 20 - 12, 4);
    EXPECT_EQ(time, 2.5f);

    TrailRenderer& loaded = NewTrail();
    ReadObjectFromBuffer(loaded, bytes);
    EXPECT_EQ(loaded.GetTime(), 2.5f);
    EXPECT_EQ(loaded.GetColor(3), ColorRGBA32(1, 2, 3, 4));
    EXPECT_TRUE(loaded.GetAutodestruct());
}

TEST_F(TrailRendererTest, TransformInformationTakesTheTrailBoxEveryCall)
{
    TrailRenderer& trail = NewTrail(Vector3f(1, 0, 0));
    frames.Step(0.25);
    // Turned after the step with no update in between, so the local box below must come from the
    // rotation at the time of the call.
    NerraTest::TransformOf(trail.GetGameObject()).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    trail.GetWorldAABB();
    const TransformInfo& info = trail.GetTransformInfo();
    // Grown from the zero box by the point (1, 0, 0) +- 0.5.
    EXPECT_EQ(info.worldAABB.m_Center, Vector3f(0.75f, 0, 0));
    EXPECT_EQ(info.worldAABB.m_Extent, Vector3f(0.75f, 0.5f, 0.5f));
    const Vector3f position(1, 0, 0);
    const AABB local = InverseTransformAABB(info.worldAABB, position, AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    EXPECT_NEAR(info.localAABB.m_Center.z, local.m_Center.z, 1e-6f);
    // A quarter turn about y swaps the x and z extents: world (0.75, 0.5, 0.5) becomes local (0.5,
    // 0.5, 0.75).
    EXPECT_NEAR(info.localAABB.m_Extent.x, 0.5f, 1e-5f);
    EXPECT_NEAR(info.localAABB.m_Extent.z, 0.75f, 1e-5f);
}

namespace
{
    class TrailPixelTest : public NerraTest::RibbonPixelTest
    {
    protected:
        void SetUp() override
        {
            RibbonPixelTest::SetUp();
            frames = std::make_unique<TrailFrames>();
        }
        void TearDown() override
        {
            RibbonPixelTest::TearDown();
            frames.reset();
        }
        // Held by pointer so that the frames start after the base SetUp and outlast the base
        // TearDown.
        std::unique_ptr<TrailFrames> frames;
    };
}

// Runs every TrailPixelTest twice, once with false and once with true.
INSTANTIATE_TEST_SUITE_P(Devices, TrailPixelTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(TrailPixelTest, TheSecondPointMakesARibbonWhoseHeadFollowsTheObject)
{
    TrailRenderer& trail = NewRenderer<TrailRenderer>("trail", "TrailRenderer", Vector3f(-1, 0, 0));
    for (int i = 0; i < 4; ++i)
        trail.SetColor(i, ColorRGBA32(255, 255, 255, 255));
    frames->Step(0.25);
    ASSERT_EQ(trail.GetPositions().size(), 1u);
    // A single point has no length to draw.
    EXPECT_EQ(LitCount(Draw(trail)), 0);
    frames->MoveAndStep(trail, Vector3f(1, 0, 0));
    ASSERT_EQ(trail.GetPositions().size(), 2u);
    // Moved since the last update: the head is where the object is now.
    NerraTest::TransformOf(trail.GetGameObject()).SetPosition(Vector3f(1.5f, 0, 0));
    // Clears the counters, so the numbers below belong to this one draw: two points with two
    // vertices each.
    device->GetFrameStats().ResetFrame();
    const std::vector<uint8_t> frame = Draw(trail);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 1);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().verts, 4);
    // The ribbon spans x -1 to 1.5 and y -0.5 to 0.5; the samples lie an eighth inside and outside
    // those edges.
    for (float x : {-0.875f, 0.125f, 1.375f})
    {
        EXPECT_TRUE(Lit(frame, x, 0.375f)) << x;
        EXPECT_FALSE(Lit(frame, x, 0.625f)) << x;
    }
    EXPECT_FALSE(Lit(frame, 1.625f, 0.125f));
    EXPECT_FALSE(Lit(frame, -1.125f, 0.125f));
    // Drawing at the moved position leaves the recorded point alone.
    EXPECT_EQ(trail.GetPositions().front(), Vector3f(1, 0, 0));
}

TEST_P(TrailPixelTest, TheColourTableRunsFromTheHead)
{
    TrailRenderer& trail = NewRenderer<TrailRenderer>("trail", "TrailRenderer", Vector3f(-1.125f, 0, 0));
    trail.SetColor(0, ColorRGBA32(255, 0, 0, 255));
    trail.SetColor(1, ColorRGBA32(0, 0, 0, 255));
    trail.SetColor(2, ColorRGBA32(0, 255, 0, 255));
    frames->Step(0.25);
    frames->MoveAndStep(trail, Vector3f(-0.125f, 0, 0));
    frames->MoveAndStep(trail, Vector3f(0.875f, 0, 0));
    ASSERT_EQ(trail.GetPositions().size(), 3u);
    const std::vector<uint8_t> frame = Draw(trail);
    // The middle point, on a pixel centre's column: 255/256 of the way from entry 1 to entry 2.
    const std::vector<uint8_t> middle = At(frame, -0.125f, 0.125f);
    EXPECT_TRUE(NerraTest::NearRGBA(middle, 0, 254, 0, 255, 1)) << NerraTest::RGBAText(middle);
    // A quarter of the way from the head (entry 0) to the middle point.
    const std::vector<uint8_t> nearHead = At(frame, 0.625f, 0.125f);
    // Colours are looked up at the points and blended between them: 0.75 * 255 red and 0.25 * 255
    // green. A lookup at each pixel would give half red here, on the way to the black entry 1.
    EXPECT_TRUE(NerraTest::NearRGBA(nearHead, 191, 64, 0, 255, 2)) << NerraTest::RGBAText(nearHead);
}

TEST_P(TrailPixelTest, DrawingStoresTheWidenedBoxOfThePointsAndTellsOnlyOfChanges)
{
    // Away from the origin, which the box grown from zero still holds.
    TrailRenderer& trail = NewRenderer<TrailRenderer>("trail", "TrailRenderer", Vector3f(2, 2, 0));
    frames->Step(0.25);
    frames->MoveAndStep(trail, Vector3f(3, 2.5f, 0));
    EXPECT_EQ(trail.GetTrailBounds().min, Vector3f(0, 0, -0.5f));
    // Clears the dirty mark, so the check after the draw shows that drawing set it.
    trail.GetWorldAABB();
    Draw(trail);
    // Drawing rebuilds the box from the points alone: 2 - 0.5 = 1.5 at the low side, 3 + 0.5 and
    // 2.5 + 0.5 at the high side, and the origin drops out.
    EXPECT_EQ(trail.GetTrailBounds().min, Vector3f(1.5f, 1.5f, -0.5f));
    EXPECT_EQ(trail.GetTrailBounds().max, Vector3f(3.5f, 3.0f, 0.5f));
    EXPECT_TRUE(trail.IsBoundsDirty());
    EXPECT_EQ(trail.GetWorldAABB().m_Center, Vector3f(2.5f, 2.25f, 0));
    // The same box again: nothing to tell.
    Draw(trail);
    EXPECT_FALSE(trail.IsBoundsDirty());
}

TEST_P(TrailPixelTest, NothingIsDrawnWithoutACurrentCamera)
{
    TrailRenderer& trail = NewRenderer<TrailRenderer>("trail", "TrailRenderer", Vector3f(-1, 0, 0));
    frames->Step(0.25);
    frames->MoveAndStep(trail, Vector3f(1, 0, 0));
    EXPECT_EQ(LitCount(DrawFrom(nullptr, trail)), 0);
    // The same trail does show with a camera, so the empty frame before was due to the missing
    // one.
    EXPECT_GT(LitCount(Draw(trail)), 0);
}
