/*
 * Checks a list of polygon paths, from its starting square through resizing and replacing single
 * paths to filling it from a sprite's outline. The sprite tests put a picture in a texture, wrap
 * that in a sprite and read the resulting paths back as plain vectors. They judge these by signed
 * area, by counting ray crossings at texel centres, and by exact comparison with what the sprite's
 * own GenerateOutline gives for the same settings. Texel positions have to be converted to sprite
 * units before they can be compared with a path.
 */
#include "Runtime/Sprites/PolygonPaths.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Sprites/SpriteOutlineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include "Tools/BuildPaths/BuildPaths.h"

using namespace Nerra;
using NerraTest::LogCapture;

namespace
{
    // SetPathCases looks for this text in the captured log, so it has to match the error SetPath
    // reports for a refused index.
    const char* const kOutOfBounds = "Failed setting path. Index is out of bounds.";
    const Vector2f kTriangle[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
}

TEST(PolygonPaths, ANewListHoldsOneSquareOfSideTwoAroundTheOrigin)
{
    PolygonPaths paths;
    ASSERT_EQ(paths.GetPathCount(), 1u);
    const PolygonPaths::Path& square = paths.GetPath(0);
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square[0], Vector2f(-1, -1));
    EXPECT_EQ(square[1], Vector2f(-1, 1));
    EXPECT_EQ(square[2], Vector2f(1, 1));
    EXPECT_EQ(square[3], Vector2f(1, -1));
}

TEST(PolygonPaths, SetPathCountKeepsLeadingPathsAndAddsEmptyOnes)
{
    PolygonPaths paths;
    // Growing from 1 to 3 leaves the starting square at index 0 and adds empty paths at 1 and 2;
    // shrinking to 1 then drops them from the end.
    paths.SetPathCount(3);
    ASSERT_EQ(paths.GetPathCount(), 3u);
    EXPECT_EQ(paths.GetPath(0).size(), 4u);
    EXPECT_TRUE(paths.GetPath(2).empty());
    paths.SetPathCount(1);
    EXPECT_EQ(paths.GetPath(0).size(), 4u);
}

TEST(PolygonPaths, SetPathCases)
{
    struct Case
    {
        const char* name;
        size_t pathCount;
        int index;
        bool succeeds;
        size_t countAfter;
    };
    // An index equal to the count is accepted only for an empty list: 0 of 0 adds a path, but 1 of
    // 1 is refused. SetPath therefore can't be used to append to a list that already holds
    // something.
    const Case cases[] = {
        {"index 0 of an empty list adds the path", 0, 0, true, 1},
        {"an index inside the list replaces that path", 2, 1, true, 2},
        {"index 1 of a one-path list is out of bounds", 1, 1, false, 1},
        {"a negative index is out of bounds", 1, -1, false, 1},
        {"index 1 of an empty list is out of bounds", 0, 1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PolygonPaths paths;
        paths.SetPathCount(c.pathCount);
        LogCapture log;
        paths.SetPath(c.index, kTriangle, 3);
        // Checked in both directions: a refused index must log the error, and an accepted one must
        // not.
        EXPECT_EQ(log.HasError(kOutOfBounds), !c.succeeds);
        // Fatal on a mismatch, because the GetPath calls below index the list on the strength of
        // this count.
        ASSERT_EQ(paths.GetPathCount(), c.countAfter);
        if (c.succeeds)
        {
            ASSERT_EQ(paths.GetPath(c.index).size(), 3u);
            EXPECT_EQ(paths.GetPath(c.index)[2], kTriangle[2]);
        }
        else if (c.countAfter > 0)
        {
            EXPECT_EQ(paths.GetPath(0).size(), 4u);   // the square is untouched
        }
    }
}

TEST(PolygonPaths, PathsFromASpriteReplaceTheWholeList)
{
    // No sprite gives no path: the list is emptied either way.
    PolygonPaths paths;
    // The list starts with its square, so a count of 0 shows that the call really cleared it.
    paths.SetPathsFromSprite(nullptr, Vector2f(0, 0), 0.25f, 0, true);
    EXPECT_EQ(paths.GetPathCount(), 0u);

}

namespace
{
    // What the 2D polygon collider asks for.
    constexpr float kColliderDetail = 0.25f;
    // A texel counts as opaque when its alpha is above this value, so 200 itself is still
    // transparent; the coverage loop below uses the same strict comparison.
    constexpr unsigned kColliderAlphaTolerance = 200;

    // Copies the paths into standard vectors, so that one EXPECT_EQ compares the number of paths,
    // their order and their points.
    std::vector<std::vector<Vector2f>> Paths(const PolygonPaths& paths)
    {
        std::vector<std::vector<Vector2f>> all;
        for (size_t i = 0; i < paths.GetPathCount(); ++i)
            all.emplace_back(paths.GetPath(i).begin(), paths.GetPath(i).end());
        return all;
    }

    // The same copy for the generator's direct output, which makes the two sources comparable.
    std::vector<std::vector<Vector2f>> Paths(const SpriteOutlinePaths& paths)
    {
        std::vector<std::vector<Vector2f>> all;
        for (const dynamic_array<Vector2f>& path : paths)
            all.emplace_back(path.begin(), path.end());
        return all;
    }

    // A sprite over the whole texture at 8 pixels a unit, pivot in the middle.
    NerraTest::ObjectPtr<Sprite> MakeSprite(Texture2D& texture)
    {
        NerraTest::ObjectPtr<Sprite> sprite = NerraTest::MakeObject<Sprite>();
        sprite->SetRect(Rectf(0, 0, float(texture.GetDataWidth()), float(texture.GetDataHeight())));
        // At 8 pixels a unit a 16-texel picture spans -1 to 1 and a 32-texel one -2 to 2; the
        // conversions in the tests rely on this scale.
        sprite->SetPixelsToUnits(8.0f);
        sprite->GetRenderData().texture = PPtr<Texture2D>(&texture);
        return sprite;
    }

    // The limits are inclusive, since a clipped outline has points lying exactly on the border.
    void ExpectWithinBounds(const std::vector<std::vector<Vector2f>>& paths, const Sprite& sprite)
    {
        const AABB bounds = sprite.GetBounds();
        const Vector3f lo = bounds.GetMin(), hi = bounds.GetMax();
        for (const std::vector<Vector2f>& path : paths)
            for (const Vector2f& p : path)
                EXPECT_TRUE(p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) << p.x << "," << p.y;
    }
}

TEST(PolygonPaths, TheSampleSpriteGivesItsOutlineInSpriteUnits)
{
    // The sample picture: an opaque square of texels 2 to 13 with a hole of texels 6 to 9. The outline
    // grows by a pixel and is pushed out by one more, so it reaches the picture's border (where it is
    // clipped), and the hole, closed down to a single corner, is too small to keep.
    std::ifstream in(NerraBuild::SourcePath("Tools/SampleData/SampleSprite.png"), std::ios::binary);
    // Reading through istreambuf_iterator keeps the bytes as they are, where istream_iterator
    // would skip those that look like white space. The extra parentheses round the first argument
    // stop the line from being parsed as a function declaration.
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    NerraTest::ObjectPtr<Texture2D> texture = NerraTest::MakeObject<Texture2D>();
    ASSERT_TRUE(LoadPNGIntoTexture(*texture, png.data(), png.size()));
    NerraTest::ObjectPtr<Sprite> sprite = MakeSprite(*texture);

    PolygonPaths paths;
    paths.SetPathsFromSprite(sprite.get(), Vector2f(0, 0), kColliderDetail, kColliderAlphaTolerance, true);
    const std::vector<std::vector<Vector2f>> shape = Paths(paths);
    ASSERT_EQ(shape.size(), 1u);
    ASSERT_GE(shape[0].size(), 4u);
    // A positive area means that the path runs counter-clockwise, the direction of an outer path.
    EXPECT_GT(NerraTest::TwiceSignedArea(shape[0]), 0.0);
    ExpectWithinBounds(shape, *sprite);
    // Every opaque texel's centre is inside.
    std::vector<ColorRGBA32> texels(256);
    // The buffer's 256 entries are the 16 x 16 texels of the sample picture; a picture of another
    // size would need this and the loops below changed.
    ASSERT_TRUE(texture->GetPixels32(0, texels.data()));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (texels[size_t(x + y * 16)].a > kColliderAlphaTolerance)
            {
                // An odd number of crossings means inside. The centre of texel 2 maps to (2.5 - 8)
                // / 8 = -0.6875 and that of texel 13 to 0.6875.
                EXPECT_EQ(NerraTest::RayCrossings(shape[0], (x + 0.5f - 8.0f) / 8.0f, (y + 0.5f - 8.0f) / 8.0f) % 2, 1)
                    << x << "," << y;
            }

    SpriteOutlinePaths outlines;
    // Same settings as above and no offset there, so the points must agree exactly.
    sprite->GenerateOutline(kColliderDetail, kColliderAlphaTolerance, true, outlines, 0);
    EXPECT_EQ(Paths(outlines), shape);

    // The offset is added to the points after outlining, so (-1, -1) would become (0, 1). Filling
    // the same list again also shows that the earlier path is replaced, not added to.
    paths.SetPathsFromSprite(sprite.get(), Vector2f(1, 2), kColliderDetail, kColliderAlphaTolerance, true);
    const std::vector<std::vector<Vector2f>> moved = Paths(paths);
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_EQ(moved[0].size(), shape[0].size());
    for (size_t i = 0; i < shape[0].size(); ++i)
        EXPECT_EQ(moved[0][i], Vector2f(shape[0][i].x + 1, shape[0][i].y + 2)) << i;
}

TEST(PolygonPaths, ASpriteWithALargeHoleGivesAnOuterAndAHolePath)
{
    // 32 x 32 texels: opaque from 2 to 30 with a hole from 8 to 24.
    const NerraTest::Picture picture = NerraTest::MakePicture(32, 32, [](int x, int y) {
        // The upper limits are exclusive: the solid part covers texels 2 to 29 and the hole 8 to
        // 23, which leaves a ring 6 texels wide.
        const bool outer = x >= 2 && x < 30 && y >= 2 && y < 30;
        const bool hole = x >= 8 && x < 24 && y >= 8 && y < 24;
        return outer && !hole;
    });
    NerraTest::ObjectPtr<Texture2D> texture = NerraTest::MakeObject<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(32, 32, kTexFormatRGBA32, 0, 1, 0));
    // A raw copy works because both sides hold 4 bytes a pixel: 32 x 32 x 4 = 4096 bytes.
    std::memcpy(texture->GetRawImageData(), picture.pixels.data(), picture.pixels.size() * 4);
    NerraTest::ObjectPtr<Sprite> sprite = MakeSprite(*texture);

    PolygonPaths paths;
    paths.SetPathsFromSprite(sprite.get(), Vector2f(0, 0), kColliderDetail, kColliderAlphaTolerance, true);
    const std::vector<std::vector<Vector2f>> shape = Paths(paths);
    ASSERT_EQ(shape.size(), 2u);
    // The outer path is expected first and counter-clockwise, the hole second and clockwise; the
    // opposite signs are what tells them apart.
    EXPECT_GT(NerraTest::TwiceSignedArea(shape[0]), 0.0);
    EXPECT_LT(NerraTest::TwiceSignedArea(shape[1]), 0.0);
    ExpectWithinBounds(shape, *sprite);
    // The hole lies inside the hole of the picture (texels 8 to 24, -1 to 1 in sprite units).
    for (const Vector2f& p : shape[1])
    {
        // Strict limits, unlike those for the sprite's bounds: the outline is pushed out over the
        // solid texels, so the hole's path has to end up smaller than the picture's hole.
        EXPECT_TRUE(p.x > -1.0f && p.x < 1.0f && p.y > -1.0f && p.y < 1.0f) << p.x << "," << p.y;
        EXPECT_EQ(NerraTest::RayCrossings(shape[0], p.x, p.y) % 2, 1);
    }
    // The texels around the hole are covered: inside the outer path and not inside the hole.
    for (const Vector2f& texel : {Vector2f(7.5f, 16.5f), Vector2f(24.5f, 16.5f), Vector2f(16.5f, 7.5f)})
    {
        // Texel centre (7.5, 16.5) becomes (-1.0625, 0.0625), just left of the hole's edge at -1.
        const Vector2f p((texel.x - 16.0f) / 8.0f, (texel.y - 16.0f) / 8.0f);
        EXPECT_EQ(NerraTest::RayCrossings(shape[0], p.x, p.y) % 2, 1);
        EXPECT_EQ(NerraTest::RayCrossings(shape[1], p.x, p.y) % 2, 0);
    }

    SpriteOutlinePaths outlines;
    sprite->GenerateOutline(kColliderDetail, kColliderAlphaTolerance, true, outlines, 0);
    EXPECT_EQ(Paths(outlines), shape);
    // Without hole detection only the outer path comes back.
    paths.SetPathsFromSprite(sprite.get(), Vector2f(0, 0), kColliderDetail, kColliderAlphaTolerance, false);
    ASSERT_EQ(paths.GetPathCount(), 1u);
    // Leaving out the hole must not change the outer path by a single point.
    EXPECT_EQ(Paths(paths)[0], shape[0]);
}
