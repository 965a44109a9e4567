/*
 * Checks the ribbon that BuildLineStrip makes from a row of points, then the LineRenderer that
 * keeps the points and draws them, then its serialized form. The strip tests compare vertices and
 * bounds in memory without a device. The renderer tests draw a line and look at single pixels or
 * at the number of lit ones. The last tests write an object to bytes, change or measure those
 * bytes, read them back and call AwakeAfterLoad where renderability or bounds are looked at.
 */
#include "Runtime/Filters/LineBuilder.h"
#include "Runtime/Filters/LineRenderer.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Runtime/Filters/LineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    const ColorRGBA32 kRed(255, 0, 0, 255);
    const ColorRGBA32 kBlue(0, 0, 255, 255);

    Matrix4x4f ViewAt(float z)
    {
        Matrix4x4f view = Matrix4x4f::Identity();
        // Element 14 is the z translation, so ViewAt(-10) takes a point at z = 0 to view-space z =
        // -10.
        view.m_Data[14] = z;
        return view;
    }

    // The ribbon of the points seen through the view matrix, two vertices a point.
    std::vector<LineVertex> Build(LineParameters parameters, const std::vector<Vector3f>& points, MinMaxAABB& bounds)
    {
        // The builder writes through a bare pointer and is given no size for it, so the room for
        // two vertices a point must be there beforehand. The parameters come by value, which keeps
        // these local addresses out of the caller's copy.
        std::vector<LineVertex> out(points.size() * 2);
        parameters.outVertices = out.data();
        parameters.outAABB = &bounds;
        BuildLineStrip(parameters, points.data(), int(points.size()));
        return out;
    }

    // Spells a colour as four numbers for the failure messages.
    std::string Text(const ColorRGBA32& c)
    {
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
    }
}

TEST(LineStrip, OffsetsFollowTheInterpolatedWidthAcrossTheViewDirection)
{
    LineParameters parameters;
    parameters.cameraTransform = ViewAt(-10.0f);
    parameters.startWidth = 1.0f;
    parameters.endWidth = 3.0f;
    parameters.color1 = kRed;
    parameters.color2 = kBlue;
    MinMaxAABB bounds;
    const std::vector<LineVertex> out = Build(parameters, {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, bounds);
    // The width goes from 1 to 3 over the points, 2 at the middle one, and each side gets half of
    // it.
    const float halfWidths[3] = {0.5f, 1.0f, 1.5f};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const LineVertex& minus = out[size_t(2 * i)];
        const LineVertex& plus = out[size_t(2 * i + 1)];
        // In view space, the last point keeping the previous direction.
        EXPECT_FLOAT_EQ(minus.position.x, float(i - 1));
        // The points and the eye all lie in the plane y = 0, so the direction across both line and
        // view is y alone, and x stays that of the point.
        EXPECT_FLOAT_EQ(plus.position.x, float(i - 1));
        EXPECT_FLOAT_EQ(minus.position.y, -halfWidths[i]);
        EXPECT_FLOAT_EQ(plus.position.y, halfWidths[i]);
        EXPECT_FLOAT_EQ(minus.position.z, -10.0f);
        // The x coordinate goes 0, 0.5, 1 along the line, while y is 1 on the minus side and 0 on
        // the plus side.
        EXPECT_FLOAT_EQ(minus.uv.x, 0.5f * float(i));
        EXPECT_EQ(minus.uv.y, 1.0f);
        EXPECT_EQ(plus.uv.y, 0.0f);
        EXPECT_EQ(minus.color, plus.color);
    }
    EXPECT_EQ(out[0].color, kRed);
    // Halfway between 255 and 0 is 127.5, which is rounded up to 128 in both the falling red and
    // the rising blue.
    EXPECT_EQ(out[2].color, ColorRGBA32(128, 0, 128, 255)) << Text(out[2].color);
    EXPECT_EQ(out[4].color, kBlue);
    // The input points, not the view-space ones, and no width.
    EXPECT_EQ(bounds.min, Vector3f(-1, 0, 0));
    // View-space points would have z = -10 here, and a box with the width in it would reach 1.5 in
    // y.
    EXPECT_EQ(bounds.max, Vector3f(1, 0, 0));
}

TEST(LineStrip, ALineThroughTheEyeAlongTheViewAxisHasNoWidth)
{
    LineParameters parameters;
    parameters.cameraTransform = ViewAt(-10.0f);
    parameters.startWidth = parameters.endWidth = 2.0f;
    MinMaxAABB bounds;
    // Line and view direction are parallel, so there is no direction across both. The two vertices
    // of a point must then meet at the point; a division by the zero length would give NaN, which
    // fails the comparisons below.
    const std::vector<LineVertex> out = Build(parameters, {{0, 0, 0}, {0, 0, 1}}, bounds);
    for (int point = 0; point < 2; ++point)
    {
        EXPECT_EQ(out[size_t(2 * point)].position, out[size_t(2 * point + 1)].position);
        EXPECT_EQ(out[size_t(2 * point)].position, Vector3f(0, 0, -10.0f + float(point)));
    }
}

TEST(LineStrip, FewerThanTwoPointsWriteNothing)
{
    LineParameters parameters;
    LineVertex out[2];
    // A known pattern shows whether anything was written. With one point the first byte keeps it,
    // and the box stays in its invalid starting state.
    std::memset(static_cast<void*>(out), 0xAB, sizeof(out));
    MinMaxAABB bounds;
    parameters.outVertices = out;
    parameters.outAABB = &bounds;
    const Vector3f point(1, 2, 3);
    BuildLineStrip(parameters, &point, 1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(out)[0], 0xAB);
    EXPECT_FALSE(bounds.IsValid());
}

TEST(LineStrip, TheColourTableInterpolatesFourSegmentsInFixedPoint)
{
    // Five entries bound four segments. The position x has 16 fraction bits: its whole part is the
    // entry and the top 8 fraction bits are the weight out of 256. At t = 1, x is 262143, one
    // below 4 * 65536, so the entry is 3 and the next one read is still inside the table.
    const ColorRGBA32 table[5] = {{10, 20, 30, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {0, 100, 200, 0},
                                  {255, 0, 0, 255}};
    struct Case
    {
        const char* name;
        float t;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {"head: entry 0 exactly", 0.0f, table[0]},
        // x = 131071: entry 1, weight 255.
        {"middle of three: 255/256 from entry 1 to 2", 0.5f, {254, 254, 254, 255}},
        // x = 262143: entry 3, weight 255; red rises, green and blue fall, alpha rises.
        {"tail: 255/256 from entry 3 to 4", 1.0f, {254, 0, 0, 254}},
        // x = 65535: entry 0 to 1 at weight 255, every lane falling.
        {"a quarter: falling lanes", 0.25f, {0, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // At t = 0.5 a lane going from 0 to 255 gives 255 * 255 / 256, cut to 254. At t = 1 the
        // last entry is therefore only nearly reached: alpha is 254, not 255.
        const ColorRGBA32 got = GradientColorAt(table, c.t);
        EXPECT_EQ(got, c.expected) << Text(got);
    }
    // The builder takes the table over the two colours.
    LineParameters parameters;
    parameters.gradient = table;
    // Red would show at the first vertex if the builder used the two colours despite the table.
    parameters.color1 = kRed;
    MinMaxAABB bounds;
    const std::vector<LineVertex> out = Build(parameters, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, bounds);
    EXPECT_EQ(out[0].color, table[0]);
    // Vertex 2 belongs to the middle point, at t = 0.5, so it matches the second case above.
    EXPECT_EQ(out[2].color, ColorRGBA32(254, 254, 254, 255)) << Text(out[2].color);
}

TEST(LineStrip, PointBuffersStayOnTheStackUpTo124Blocks)
{
    // 165 points are 1980 bytes, 124 blocks of 16; 166 need a 125th.
    LinePointBuffer small(165), large(166);
    // A point takes 12 bytes, so 165 points round up from 123.75 blocks to 124, the last size that
    // fits. One more point makes 1992 bytes, 124.5 blocks, and moves the buffer off the stack.
    EXPECT_TRUE(small.IsOnStack());
    EXPECT_FALSE(large.IsOnStack());
    // The last element is written and read back, to show that the larger buffer has room for all
    // 166.
    large.Get()[165] = Vector3f(1, 2, 3);
    EXPECT_EQ(large.Get()[165], Vector3f(1, 2, 3));
}

namespace
{
    class LineRendererTest : public NerraTest::RibbonPixelTest
    {
    protected:
        // The position is that of the game object. It does not move the drawn points while the
        // line uses world space, which is how a reset line starts.
        LineRenderer& NewLine(const std::vector<Vector3f>& points, float startWidth, float endWidth,
                              const Vector3f& position = Vector3f(0, 0, 0))
        {
            LineRenderer& line = NewRenderer<LineRenderer>("line", "LineRenderer", position);
            line.SetPositions(points.data(), int(points.size()));
            line.SetWidth(startWidth, endWidth);
            return line;
        }
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, LineRendererTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(LineRendererTest, AHorizontalLineWidensFromHalfAUnitToOneAndAHalf)
{
    LineRenderer& line = NewLine({{-1, 0, 0}, {1, 0, 0}}, 1.0f, 3.0f);
    // The pixels are 0.25 wide with centres at odd eighths. At x = -0.875 the edge is at 0.5625,
    // so the centre at 0.375 is lit and the one at 0.625 is not; at x = 0.875 the edge at 1.4375
    // falls between 1.375 and 1.625.
    const std::vector<uint8_t> frame = Draw(line);
    // Half widths 0.5625 and 1.4375 an eighth in from the ends.
    for (float y : {-0.375f, -0.125f, 0.125f, 0.375f})
        EXPECT_TRUE(Lit(frame, -0.875f, y)) << y;
    for (float y : {-0.625f, 0.625f})
        EXPECT_FALSE(Lit(frame, -0.875f, y)) << y;
    for (float y : {-1.375f, 1.375f})
        EXPECT_TRUE(Lit(frame, 0.875f, y)) << y;
    for (float y : {-1.625f, 1.625f})
        EXPECT_FALSE(Lit(frame, 0.875f, y)) << y;
    // Nothing past the ends.
    EXPECT_FALSE(Lit(frame, -1.125f, 0.125f));
    EXPECT_FALSE(Lit(frame, 1.125f, 0.125f));
    EXPECT_TRUE(NerraTest::NearRGBA(At(frame, 0.125f, 0.125f), 255, 255, 255, 255, 0));
}

TEST_P(LineRendererTest, EndColoursMeetAtTheMiddlePoint)
{
    // The middle point on a pixel centre's column.
    LineRenderer& line = NewLine({{-1.125f, 0, 0}, {-0.125f, 0, 0}, {0.875f, 0, 0}}, 1.0f, 1.0f);
    // The middle point is halfway, so it gets the mean of red and blue, 128 each. A tolerance of
    // one allows for rounding on the way to the pixel.
    line.SetColors(kRed, kBlue);
    const std::vector<uint8_t> frame = Draw(line);
    const std::vector<uint8_t> middle = At(frame, -0.125f, 0.125f);
    EXPECT_TRUE(NerraTest::NearRGBA(middle, 128, 0, 128, 255, 1)) << NerraTest::RGBAText(middle);
    // This x lies between two pixel centres. Either will do: the one at -1.125 is the start
    // itself, and at -0.875, a quarter of the way to the middle, red is still about 223 and blue
    // about 32.
    const std::vector<uint8_t> nearStart = At(frame, -1.0f, 0.125f);
    EXPECT_GT(nearStart[0], 200) << NerraTest::RGBAText(nearStart);
    EXPECT_LT(nearStart[2], 60) << NerraTest::RGBAText(nearStart);
}

TEST_P(LineRendererTest, TheResetLineIsWhiteAndSeenEndOnHasNoWidth)
{
    LineRenderer& line = NewRenderer<LineRenderer>("line", "LineRenderer");
    EXPECT_TRUE(line.IsRenderable());
    EXPECT_TRUE(line.GetUseWorldSpace());
    // An assertion and not an expectation, because the next line indexes the second point.
    ASSERT_EQ(line.GetPositions().size(), 2u);
    EXPECT_EQ(line.GetPositions()[1], Vector3f(0, 0, 1));
    EXPECT_EQ(line.GetStartColor(), ColorRGBA32(255, 255, 255, 255));
    // Along the camera's view axis.
    EXPECT_EQ(LitCount(Draw(line)), 0);
    // Turned across the view it draws.
    const Vector3f across[2] = {{-1, 0, 0}, {1, 0, 0}};
    line.SetPositions(across, 2);
    // Only the points have changed, so the empty picture before came from the direction of the
    // line and not from its colour or width.
    EXPECT_GT(LitCount(Draw(line)), 0);
}

TEST_P(LineRendererTest, ALocalLineOnAMovedAndRotatedObjectDrawsAtTheTransformedPoints)
{
    LineRenderer& line = NewLine({{-1, 0, 0}, {1, 0, 0}}, 0.5f, 0.5f, Vector3f(0.5f, 0, 0));
    line.SetUseWorldSpace(false);
    // A quarter turn about z takes the local end (1, 0, 0) to (0, 1, 0), and the object's position
    // then adds 0.5 in x.
    NerraTest::TransformOf(line.GetGameObject()).SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
    const std::vector<uint8_t> frame = Draw(line);
    // A vertical ribbon from (0.5, -1) to (0.5, 1), 0.25 to each side.
    for (float y : {-0.875f, 0.125f, 0.875f})
    {
        EXPECT_TRUE(Lit(frame, 0.375f, y)) << y;
        EXPECT_TRUE(Lit(frame, 0.625f, y)) << y;
        // Without the rotation the ribbon would run along x up to 1.5, and the pixel at (0.875,
        // 0.125) would be lit.
        EXPECT_FALSE(Lit(frame, 0.875f, y)) << y;
        EXPECT_FALSE(Lit(frame, -0.5f, y)) << y;
    }
    EXPECT_FALSE(Lit(frame, 0.5f, 1.125f));
    const AABB& world = line.GetWorldAABB();
    EXPECT_NEAR(world.m_Center.x, 0.5f, 1e-5f);
    // The box is that of the points alone: flat in x although the ribbon is 0.5 wide.
    EXPECT_NEAR(world.m_Extent.x, 0.0f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.y, 1.0f, 1e-5f);
    // The local box keeps the points as they were given, before the turn.
    EXPECT_EQ(line.GetTransformInfo().localAABB.m_Extent, Vector3f(1, 0, 0));
    // The bounds follow the transform.
    NerraTest::TransformOf(line.GetGameObject()).SetPosition(Vector3f(-3, 2, 0));
    // No call comes between moving the object and asking for the box, so the getter itself has to
    // give the new place.
    EXPECT_NEAR(line.GetWorldAABB().m_Center.x, -3.0f, 1e-5f);
    EXPECT_NEAR(line.GetWorldAABB().m_Center.y, 2.0f, 1e-5f);
}

TEST_P(LineRendererTest, AWorldLineKeepsItsBoxInWorldSpaceAndWidthsDoNotWidenIt)
{
    LineRenderer& line = NewLine({{1, 2, 3}, {3, 2, 7}}, 1.0f, 1.0f, Vector3f(1, 0, 0));
    const AABB world = line.GetWorldAABB();
    // The box goes from (1, 2, 3) to (3, 2, 7). The object's own position of 1 in x does not move
    // it, but it is taken off in the local box below, whose centre is at x = 1.
    EXPECT_EQ(world.m_Center, Vector3f(2, 2, 5));
    EXPECT_EQ(world.m_Extent, Vector3f(1, 0, 2));
    EXPECT_EQ(line.GetTransformInfo().localAABB.m_Center, Vector3f(1, 2, 5));
    EXPECT_FALSE(line.IsBoundsDirty());
    line.SetWidth(0.2f, 0.2f);
    // A new width marks the bounds dirty even though the box computed again comes out the same.
    EXPECT_TRUE(line.IsBoundsDirty());
    EXPECT_EQ(line.GetWorldAABB().m_Extent, Vector3f(1, 0, 2));
    EXPECT_EQ(line.GetStartWidth(), 0.2f);
}

TEST_P(LineRendererTest, TwoCamerasInOneFrameEachSeeARibbonFacingThem)
{
    LineRenderer& line = NewLine({{-1, 0, 0}, {1, 0, 0}}, 1.0f, 1.0f);
    // Above the line looking down, its screen x still world x.
    Camera& above = NewCamera("above", Vector3f(0, 10, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
    const std::vector<uint8_t> front = Draw(line);
    const std::vector<uint8_t> top = DrawFrom(&above, line);
    // Two units by one at 0.25 a pixel are 8 by 4 pixels.
    EXPECT_EQ(LitCount(front), 8 * 4);
    // The ribbon must be built anew for each camera. One kept from the first draw would be seen
    // edge-on from above and show nothing.
    EXPECT_EQ(top, front);
}

TEST_P(LineRendererTest, NothingIsDrawnWithoutTwoPointsOrACurrentCamera)
{
    LineRenderer& line = NewLine({{-1, 0, 0}, {1, 0, 0}}, 1.0f, 1.0f);
    EXPECT_EQ(LitCount(DrawFrom(nullptr, line)), 0);

    // One point, loaded.
    LineRenderer& source = NewLine({{0, 0, 0}}, 1.0f, 1.0f);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(source, bytes);
    LineRenderer& loaded = NewRenderer<LineRenderer>("loaded", "LineRenderer");
    // The target starts with the two points of a reset line, so the data has to replace them and
    // not add to them. AwakeAfterLoad follows the read, as for any loaded object.
    ReadObjectFromBuffer(loaded, bytes);
    loaded.AwakeAfterLoad(0);
    EXPECT_FALSE(loaded.IsRenderable());
    UpdateRenderersInUpdateList();
    // A line that cannot be rendered has no place in the scene once the update list has been
    // worked through.
    EXPECT_EQ(loaded.GetSceneHandle(), -1);
    EXPECT_EQ(LitCount(Draw(loaded)), 0);
}

TEST(LineRendererClass, ANewLineIsNotRenderableUntilResetOrLoadedWithTwoPoints)
{
    NerraTest::EnsureGameObjectModel();
    NerraTest::ObjectPtr<LineRenderer> line = NerraTest::MakeObject<LineRenderer>();
    // A created object that was neither reset nor loaded has no points and transparent black
    // colours, but already a width of 1.
    EXPECT_FALSE(line->IsRenderable());
    EXPECT_EQ(line->GetRendererType(), kRendererLine);
    EXPECT_EQ(line->GetStartColor(), ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(line->GetStartWidth(), 1.0f);
    EXPECT_TRUE(line->GetPositions().empty());

    NerraTest::ObjectPtr<LineRenderer> source = NerraTest::MakeObject<LineRenderer>();
    source->Reset();
    dynamic_array<uint8_t> bytes;
    // The reset line serves only as a source of data with two points; reading it must be enough to
    // make the other renderable without a Reset of its own.
    WriteObjectToBuffer(*source, bytes);
    ReadObjectFromBuffer(*line, bytes);
    line->AwakeAfterLoad(0);
    EXPECT_TRUE(line->IsRenderable());
}

TEST(LineRendererClass, TheSerializedFormListsPointsParametersAndTheWorldSpaceFlag)
{
    NerraTest::EnsureGameObjectModel();
    NerraTest::ObjectPtr<LineRenderer> line = NerraTest::MakeObject<LineRenderer>();
    line->Reset();
    TypeTree tree;
    GenerateTypeTree(*line, tree);
    EXPECT_EQ(tree.typeName, "LineRenderer");
    const TypeTree* positions = FindFieldByPath(tree, "m_Positions");
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(positions->typeName, "vector");
    EXPECT_EQ(positions->metaFlags & 0x800u, 0x800u);
    const TypeTree* parameters = FindFieldByPath(tree, "m_Parameters");
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->typeName, "LineParameters");
    EXPECT_EQ(parameters->metaFlags & 0x800u, 0x800u);
    std::vector<std::string> names;
    // Name and type are joined so that one comparison covers the order, the names and the types of
    // the children.
    for (const TypeTree& child : parameters->children)
        names.push_back(std::string(child.fieldName.c_str()) + " " + child.typeName.c_str());
    // Just these four are stored. The camera matrix, the gradient and the output pointers of the
    // same struct belong to a build and must not turn up here.
    EXPECT_EQ(names, (std::vector<std::string>{"startWidth float", "endWidth float", "m_StartColor ColorRGBA",
                                               "m_EndColor ColorRGBA"}));
    const TypeTree* colour = FindFieldByPath(tree, "m_Parameters.m_StartColor");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->version, 2);
    // A colour is stored as one 32-bit value and not as four fields.
    ASSERT_EQ(colour->children.size(), 1u);
    EXPECT_EQ(colour->children.front().fieldName, "rgba");
    EXPECT_EQ(colour->children.front().typeName, "unsigned int");
    const TypeTree& last = tree.children.back();
    EXPECT_EQ(last.fieldName, "m_UseWorldSpace");
    EXPECT_EQ(last.typeName, "bool");
    EXPECT_EQ(last.metaFlags & 0x4000u, 0u);   // no alignment after it
}

TEST(LineRendererClass, TheBinaryFormEndsWithPointsWidthsColoursAndOneFlagByte)
{
    NerraTest::EnsureGameObjectModel();
    NerraTest::ObjectPtr<LineRenderer> line = NerraTest::MakeObject<LineRenderer>();
    line->Reset();
    line->SetWidth(0.25f, 4.0f);
    line->SetColors(kRed, ColorRGBA32(1, 2, 3, 4));
    // The same line is written with two points and then with three, so the difference in size is
    // that of one point.
    dynamic_array<uint8_t> two, three;
    WriteObjectToBuffer(*line, two);
    const Vector3f points[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    line->SetPositions(points, 3);
    line->SetUseWorldSpace(false);
    WriteObjectToBuffer(*line, three);
    // One more point adds 12 bytes and nothing else.
    ASSERT_EQ(three.size(), two.size() + 12);
    // Offsets are counted back from the end, so the test does not depend on what the base classes
    // write first. From the end come 1 byte of flag, 8 of colours and 8 of widths, 17 in all, then
    // 36 of points and 4 of count.
    const uint8_t* end = three.data() + three.size();
    EXPECT_EQ(end[-1], 0);   // the flag, unpadded
    const uint8_t colours[8] = {255, 0, 0, 255, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(end - 9, colours, 8), 0);
    float widths[2];
    std::memcpy(widths, end - 17, sizeof(widths));
    EXPECT_EQ(widths[0], 0.25f);
    EXPECT_EQ(widths[1], 4.0f);
    int32_t count = 0;
    std::memcpy(&count, end - 17 - 36 - 4, 4);
    EXPECT_EQ(count, 3);
    float last[3];
    // The last point starts 12 bytes before the widths; its z is 9.
    std::memcpy(last, end - 17 - 12, sizeof(last));
    EXPECT_EQ(last[2], 9.0f);
    // The first buffer was written while the reset line still had its world-space flag on.
    EXPECT_EQ(two.data()[two.size() - 1], 1);

    NerraTest::ObjectPtr<LineRenderer> loaded = NerraTest::MakeObject<LineRenderer>();
    ReadObjectFromBuffer(*loaded, three);
    EXPECT_EQ(loaded->GetPositions().size(), 3u);
    EXPECT_EQ(loaded->GetEndWidth(), 4.0f);
    EXPECT_EQ(loaded->GetEndColor(), ColorRGBA32(1, 2, 3, 4));
    EXPECT_FALSE(loaded->GetUseWorldSpace());
}

TEST(LineRendererClass, DataWrittenWithTheOldFlagNameLoads)
{
    NerraTest::EnsureGameObjectModel();
    // The class registers the old name.
    SerializationRenames& renames = GetSerializationRenames();
    // The table is keyed by class and present field name, and the entry holds the older names.
    const auto found = renames.fieldNames.find({"LineRenderer", "m_UseWorldSpace"});
    ASSERT_NE(found, renames.fieldNames.end());
    EXPECT_EQ(found->second.count("m_WorldSpace"), 1u);
    // The flag sits where the old field did: the last byte.
    NerraTest::ObjectPtr<LineRenderer> line = NerraTest::MakeObject<LineRenderer>();
    line->Reset();
    line->SetUseWorldSpace(false);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*line, bytes);
    // The line was written with the flag off, so a true value after reading can only come from
    // this byte.
    bytes[bytes.size() - 1] = 1;
    ReadObjectFromBuffer(*line, bytes);
    EXPECT_TRUE(line->GetUseWorldSpace());
}

TEST(LineRendererClass, DamagedDataLeavesALineWithFiniteBounds)
{
    NerraTest::EnsureGameObjectModel();
    NerraTest::OwnedGameObjects owned;
    Nerra::GameObject* holder = owned.Add(NerraTest::NewGameObject("damaged"));
    std::string error;
    LineRenderer* line = static_cast<LineRenderer*>(AddComponentByName(*holder, "LineRenderer", &error));
    ASSERT_NE(line, nullptr) << error;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*line, bytes);
    // The point count sits before two points, two widths, two colours and the flag.
    const size_t countAt = bytes.size() - 1 - 16 - 24 - 4;
    struct Case
    {
        const char* name;
        int32_t count;
        size_t keep;
    };
    // Two cases keep all the bytes and lie about the count. The third has the right count but ends
    // 6 bytes into the points, halfway through the first one.
    const Case cases[] = {
        {"count past the end", 1000000000, bytes.size()},
        {"negative count", -5, bytes.size()},
        {"cut inside the points", 2, countAt + 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, but the line read into is the same one throughout, so it
        // starts from whatever the case before left.
        dynamic_array<uint8_t> damaged(bytes);
        std::memcpy(damaged.data() + countAt, &c.count, 4);
        damaged.resize_uninitialized(c.keep);
        {
            // Catches what is logged during the read; the block ends it before AwakeAfterLoad.
            NerraTest::LogCapture quiet;
            ReadObjectFromBuffer(*line, damaged);
        }
        line->AwakeAfterLoad(0);
        // How many points survive is left open. What counts is that no more than the two really
        // stored appear and that the box made from them is finite.
        EXPECT_LE(line->GetPositions().size(), 2u);
        const AABB& world = line->GetWorldAABB();
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_TRUE(std::isfinite(world.m_Center[axis])) << axis;
            EXPECT_TRUE(std::isfinite(world.m_Extent[axis])) << axis;
        }
    }
}
