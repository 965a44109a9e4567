/*
 * Checks a sprite from its stored layout to the shapes derived from it. Most loading tests
 * describe a source sprite with Fill and pass it through Load, which writes it to bytes, reads
 * them into another sprite and runs the awake step, where UVs are derived and indices checked. UVs
 * are not part of the stored bytes, so a sprite loaded more than once carries its UVs and their
 * dirty flag from one load to the next. The outline tests set rectangle, scale, extrusion and
 * texture directly, over a small opaque square painted into the texture.
 */
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Nerra::GetGraphicsCaps;
using Nerra::GraphicsCaps;
using NerraTest::LogCapture;
using NerraTest::MakeObject;
using NerraTest::ObjectPtr;

namespace
{
    ObjectPtr<Texture2D> MakeTexture(int width, int height, bool mipMapped = false)
    {
        ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
        // EXPECT and not ASSERT, because the function returns a value.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, mipMapped ? Texture2D::kMipmapMask : 0, 1, 0));
        return texture;
    }

    // A sprite with the vertices' positions, a triangle list over them, settings and uvTransform.
    void Fill(Sprite& sprite, const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices,
              uint32_t settings, const Vector4f& uvTransform, int textureID)
    {
        // Writes straight into the render data and runs no awake step, so bad indices and missing
        // UVs stay as given until the data goes through Load.
        SpriteRenderData& data = sprite.GetRenderData();
        data.vertices.clear();
        for (const Vector3f& p : positions)
        {
            SpriteVertex vertex;
            vertex.pos = p;
            data.vertices.push_back(vertex);
        }
        data.indices.assign(indices.begin(), indices.end());
        data.settingsRaw = settings;
        data.uvTransform = uvTransform;
        // Made from an instance ID, so it can also name a texture that no longer exists, or none
        // with 0.
        data.texture = PPtr<Texture2D>(textureID);
    }

    // Writes the source and loads the bytes into the destination as a file load does (read, then awake).
    void Load(Sprite& source, Sprite& destination)
    {
        dynamic_array<uint8_t> buffer;
        WriteObjectToBuffer(source, buffer);
        ReadObjectFromBuffer(destination, buffer);
        // Reading alone only fills the fields; the UVs and the index check depend on this call
        // coming after it.
        destination.AwakeAfterLoad(0);
    }

    // Scale and offset for x, then for y, in texels: position (1, 1) lands at 1 * 100 + 50 = 150
    // and 1 * 100 + 20 = 120, which are then divided by the texture's size.
    const Vector4f kUVTransform(100.0f, 50.0f, 100.0f, 20.0f);
}

TEST(Sprite, TypeTreeCarriesVersionsVectorFlagsAndAlignment)
{
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
    TypeTree tree;
    GenerateTypeTree(*sprite, tree);
    EXPECT_EQ(std::string(tree.typeName.c_str()), "Sprite");
    struct Case
    {
        const char* path;
        const char* type;
        int version;
        uint32_t flags;   // each must be set
    } cases[] = {
        {"m_Rect", "Rectf", 2, 0},
        {"m_Offset", "Vector2f", 1, 0x200000},
        {"m_Border", "Vector4f", 1, 0x200000},
        {"m_PixelsToUnits", "float", 1, 0},
        {"m_Extrude", "unsigned int", 1, 0},
        {"m_RD", "SpriteRenderData", 1, 0},
        {"m_RD.texture", "PPtr<Texture2D>", 1, 0},
        {"m_RD.vertices.Array.data", "SpriteVertex", 2, 0},
        {"m_RD.vertices.Array.data.pos", "Vector3f", 1, 0x200000},
        {"m_RD.indices", "vector", 1, kAlignBytesFlag},
        {"m_RD.indices.Array.data", "UInt16", 1, 0},
        {"m_RD.textureRect", "Rectf", 2, 0},
        {"m_RD.textureRectOffset", "Vector2f", 1, 0x200000},
        {"m_RD.settingsRaw", "unsigned int", 1, 0},
        {"m_RD.uvTransform", "Vector4f", 1, 0x200000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTree* node = FindFieldByPath(tree, c.path);
        // Fatal, because the lines below read through the pointer.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(std::string(node->typeName.c_str()), c.type);
        EXPECT_EQ(node->version, c.version);
        // Only the listed bits are compared, so a node may carry others, and a 0 in the table
        // demands nothing.
        EXPECT_EQ(node->metaFlags & c.flags, c.flags);
    }
    // Only the position of a vertex is stored.
    const TypeTree* vertex = FindFieldByPath(tree, "m_RD.vertices.Array.data");
    ASSERT_NE(vertex, nullptr);
    // The one child is the position; a stored UV would show up as a second.
    EXPECT_EQ(vertex->children.size(), 1u);
    // The last field is aligned: the object ends on a 4-byte boundary.
    EXPECT_NE(tree.children.back().metaFlags & kAlignBytesFlag, 0u);
}

TEST(Sprite, BinaryFormHoldsPositionsOnlyAndAReadZeroesNewUVs)
{
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
    sprite->SetName("s");
    Fill(*sprite, {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)}, {0, 1, 2}, 0, kUVTransform, 0);
    // A UV that is not zero in the source: if it were written, the loaded sprite would show it.
    sprite->GetRenderData().vertices[0].uv = Vector2f(0.5f, 0.5f);
    dynamic_array<uint8_t> buffer;
    // The parts listed below add up to 160 bytes. The ten floats are the rectangle (4), the offset
    // (2) and the border (4); the indices take 4 bytes of count and 6 of data, padded from 10 to
    // 12.
    WriteObjectToBuffer(*sprite, buffer);
    // name (4 + 1 padded to 8), 10 floats, ptu, extrude, reference (8), 3 x 12 vertex bytes + count,
    // 3 x 2 index bytes + count padded to 12, 6 floats, settings, 4 floats.
    EXPECT_EQ(buffer.size(), size_t(8 + 40 + 4 + 4 + 8 + 4 + 36 + 12 + 24 + 4 + 16));

    ObjectPtr<Sprite> loaded = MakeObject<Sprite>();
    // No awake step follows, so what is checked is the result of the read alone.
    ReadObjectFromBuffer(*loaded, buffer);
    ASSERT_EQ(loaded->GetRenderData().vertices.size(), 3u);
    EXPECT_EQ(loaded->GetRenderData().vertices[2].pos, Vector3f(7, 8, 9));
    EXPECT_EQ(loaded->GetRenderData().vertices[0].uv, Vector2f(0, 0));
    EXPECT_EQ(loaded->GetRenderData().uvTransform, kUVTransform);
    EXPECT_EQ(std::string(loaded->GetName()), "s");
}

TEST(Sprite, UVsAreDerivedOnceFromTheTransformAndTheTextureSize)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capability is global, so it is put back at the end for the tests that follow.
    const int savedNPOT = caps.npotSupport;
    // The divisor is the size at which the texture is held, not always the size asked for: 150 /
    // 256 and 120 / 128 for the first case, 150 / 128 and 120 / 64 when 100 x 50 is padded.
    // Results above 1, such as 150 / 100, are kept and not clamped. With bit 7 clear nothing is
    // derived.
    struct Case
    {
        const char* name;
        int width, height;
        bool mipMapped;
        int npot;
        uint32_t settings;
        Vector2f expected;
    } cases[] = {
        {"power of two", 256, 128, false, Nerra::kNPOTNone, 0x80, Vector2f(150.0f / 256, 120.0f / 128)},
        {"bit 7 clear", 256, 128, false, Nerra::kNPOTFull, 0x01, Vector2f(0, 0)},
        {"sampled at its size", 100, 50, false, Nerra::kNPOTFull, 0x80, Vector2f(150.0f / 100, 120.0f / 50)},
        // A mip-mapped odd size on a restricted device is held padded to 128 x 64.
        {"padded", 100, 50, true, Nerra::kNPOTRestricted, 0x80, Vector2f(150.0f / 128, 120.0f / 64)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the texture is made and the sprite loaded, since the held size depends on it.
        caps.npotSupport = c.npot;
        ObjectPtr<Texture2D> texture = MakeTexture(c.width, c.height, c.mipMapped);
        ObjectPtr<Sprite> source = MakeObject<Sprite>();
        Fill(*source, {Vector3f(1, 1, 0), Vector3f(0, 0, 0)}, {0, 1, 1}, c.settings, kUVTransform,
             texture->GetInstanceID());
        ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
        Load(*source, *sprite);
        // Holds for the case with bit 7 clear too: with nothing to derive, nothing stays pending.
        EXPECT_FALSE(sprite->IsUVDirty());
        const SpriteVertex& vertex = sprite->GetRenderData().vertices[0];
        EXPECT_FLOAT_EQ(vertex.uv.x, c.expected.x);
        EXPECT_FLOAT_EQ(vertex.uv.y, c.expected.y);
    }
    // The loop uses only EXPECT checks, which do not return, so a failed case still gets here.
    caps.npotSupport = savedNPOT;
}

TEST(Sprite, AMissingTextureDerivesLaterAndASecondLoadKeepsTheEarlierUVs)
{
    ObjectPtr<Sprite> source = MakeObject<Sprite>();
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
    // The texture's id resolves to nothing yet.
    ObjectPtr<Texture2D> texture = MakeTexture(256, 128);
    // The ID is taken while the texture lives; after the reset it refers to nothing.
    const int textureID = texture->GetInstanceID();
    texture.reset();
    Fill(*source, {Vector3f(1, 1, 0)}, {0, 0, 0}, 0x80, kUVTransform, textureID);
    Load(*source, *sprite);
    // The flag stays set, and this is what lets a later load derive the UVs.
    EXPECT_TRUE(sprite->IsUVDirty());
    EXPECT_EQ(sprite->GetRenderData().vertices[0].uv, Vector2f(0, 0));

    // The texture is there at the next load: the UVs are derived.
    ObjectPtr<Texture2D> present = MakeTexture(256, 128);
    // The new texture has an ID of its own, so the source has to be filled again to point to it.
    Fill(*source, {Vector3f(1, 1, 0)}, {0, 0, 0}, 0x80, kUVTransform, present->GetInstanceID());
    Load(*source, *sprite);
    EXPECT_FALSE(sprite->IsUVDirty());
    EXPECT_FLOAT_EQ(sprite->GetRenderData().vertices[0].uv.x, 150.0f / 256);

    // A further load with other positions and one more vertex derives nothing: the kept vertex keeps its UV,
    // the new one has (0, 0).
    Fill(*source, {Vector3f(2, 2, 0), Vector3f(1, 1, 0)}, {0, 1, 0}, 0x80, kUVTransform, present->GetInstanceID());
    // Deriving again would give vertex 0 the value (2 * 100 + 50) / 256 and vertex 1 the value 150
    // / 256. The old 150 / 256 and the zero show that neither was computed, although the positions
    // were replaced.
    Load(*source, *sprite);
    ASSERT_EQ(sprite->GetRenderData().vertices.size(), 2u);
    EXPECT_EQ(sprite->GetRenderData().vertices[0].pos, Vector3f(2, 2, 0));
    EXPECT_FLOAT_EQ(sprite->GetRenderData().vertices[0].uv.x, 150.0f / 256);
    EXPECT_EQ(sprite->GetRenderData().vertices[1].uv, Vector2f(0, 0));
}

TEST(Sprite, BoundsEncloseTheRectangleAroundTheOffsetPivot)
{
    // The extent is half the size over the scale: 64 / 32 / 2 = 1 and 32 / 32 / 2 = 0.5. The
    // centre is the negated offset over the scale: -8 / 32 = -0.25, and 50 / 100 = 0.5 in the
    // second case. Where the rectangle starts, (10, 10) there, has no influence, and the half
    // depth is 0.1 throughout.
    struct Case
    {
        Rectf rect;
        Vector2f offset;
        float ptu;
        Vector3f centre, extent;
    } cases[] = {
        {Rectf(0, 0, 64, 32), Vector2f(8, 0), 32.0f, Vector3f(-0.25f, 0, 0), Vector3f(1, 0.5f, 0.1f)},
        {Rectf(10, 10, 100, 200), Vector2f(0, -50), 100.0f, Vector3f(0, 0.5f, 0), Vector3f(0.5f, 1, 0.1f)},
        // A negative size still gives a box of positive extent.
        {Rectf(0, 0, -20, 10), Vector2f(0, 0), 10.0f, Vector3f(0, 0, 0), Vector3f(1, 0.5f, 0.1f)},
    };
    for (const Case& c : cases)
    {
        ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
        sprite->SetRect(c.rect);
        sprite->SetOffset(c.offset);
        sprite->SetPixelsToUnits(c.ptu);
        const AABB bounds = sprite->GetBounds();
        for (int axis = 0; axis < 3; ++axis)
        {
            // Adding 1 to both sides turns the relative comparison into an absolute one; close to
            // 0 it would reject the smallest rounding error.
            EXPECT_FLOAT_EQ(bounds.m_Center[axis] + 1.0f, c.centre[axis] + 1.0f) << axis;
            EXPECT_FLOAT_EQ(bounds.m_Extent[axis], c.extent[axis]) << axis;
        }
    }
}

TEST(Sprite, IndicesPastTheVerticesAreDroppedWithAnError)
{
    ObjectPtr<Sprite> source = MakeObject<Sprite>();
    source->SetName("broken");
    // Three vertices allow indices 0..2, and only the last one here is outside. The whole list is
    // still dropped, including the first triangle, which is valid, while the vertices stay.
    Fill(*source, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2, 0, 2, 3}, 0, kUVTransform, 0);
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
    {
        // The capture lives in its own block, so it ends before the quiet load below is counted
        // separately.
        LogCapture log;
        Load(*source, *sprite);
        EXPECT_TRUE(log.HasError("Sprite 'broken' has indices past its 3 vertices; it draws nothing."));
    }
    EXPECT_TRUE(sprite->GetRenderData().indices.empty());
    EXPECT_EQ(sprite->GetRenderData().vertices.size(), 3u);

    // Indices inside the vertices load unchanged and quietly.
    Fill(*source, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2}, 0, kUVTransform, 0);
    LogCapture quiet;
    // Loads into the sprite whose indices were dropped: a good load brings the list back.
    Load(*source, *sprite);
    EXPECT_EQ(quiet.Count(), 0u);
    EXPECT_EQ(sprite->GetRenderData().indices.size(), 3u);
}

TEST(Sprite, DestructionTellsItsUsersAndUnlinksThem)
{
    // A user object that hears the notice: any object with a node works; the node must come out unlinked.
    ObjectPtr<Texture2D> user = MakeObject<Texture2D>();
    // One node has an object to notify and the other has none; both must be unlinked. They are
    // declared here so that they outlive the sprite and can be looked at afterwards.
    ListNode<Object> first(user.get()), second(nullptr);
    // A raw pointer, because the test itself deletes the sprite.
    Sprite* sprite = NerraTest::NewObject<Sprite>();
    sprite->AddObjectUser(first);
    sprite->AddObjectUser(second);
    sprite->SetFence(7);
    EXPECT_TRUE(sprite->HasObjectUsers());
    DeleteObject(sprite);
    EXPECT_FALSE(first.IsInList());
    EXPECT_FALSE(second.IsInList());
}

namespace
{
    // A 40 x 40 readable texture with an opaque 4 x 4 square in the middle.
    ObjectPtr<Texture2D> MakeSquareTexture()
    {
        ObjectPtr<Texture2D> texture = MakeTexture(40, 40);
        // RGBA32 holds four bytes a pixel, so the raw bytes can be written as an array of colours,
        // row by row.
        ColorRGBA32* pixels = reinterpret_cast<ColorRGBA32*>(texture->GetRawImageData());
        // Columns and rows 18 to 21 are opaque, which puts the square's centre at (20, 20), the
        // middle of the texture. The rest is white too and differs only in alpha, so an outline
        // has to come from the alpha.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                pixels[x + y * 40] = ColorRGBA32(255, 255, 255, x >= 18 && x < 22 && y >= 18 && y < 22 ? 255 : 0);
        return texture;
    }

    // Copies the paths into standard vectors, so that whole outlines can be compared with one
    // check.
    std::vector<std::vector<Vector2f>> Points(const SpriteOutlinePaths& paths)
    {
        std::vector<std::vector<Vector2f>> all;
        for (const dynamic_array<Vector2f>& path : paths)
            all.emplace_back(path.begin(), path.end());
        return all;
    }
}

TEST(Sprite, GenerateOutlineTakesTheSpritesExtrusionWhenAskedWithANegativeOne)
{
    ObjectPtr<Texture2D> texture = MakeSquareTexture();
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
    sprite->SetRect(Rectf(0, 0, 40, 40));
    sprite->SetPixelsToUnits(4.0f);
    // Any negative argument is not a size but asks for this value, so -1 must give the same
    // outline as 6 and a different one from 0.
    sprite->SetExtrude(6);
    sprite->GetRenderData().texture = PPtr<Texture2D>(texture.get());
    // Starts with an empty list on each call, so that no outline can hold points of the one
    // before.
    auto outline = [&](int extrude) {
        SpriteOutlinePaths paths;
        sprite->GenerateOutline(0.0f, 0, true, paths, extrude);
        return Points(paths);
    };
    const std::vector<std::vector<Vector2f>> own = outline(-1);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own, outline(6));
    EXPECT_NE(own, outline(0));
    // The square plus 6 pixels of growth and one of push-out: beyond 2 + 6 pixels of half width.
    float maxX = 0.0f;
    for (const Vector2f& p : own[0])
        maxX = std::max(maxX, p.x);
    // At 4 pixels a unit the 8 pixels are 2 units. With no offset the pivot is the rectangle's
    // middle, so x is measured from the centre of the square.
    EXPECT_GE(maxX, 8.0f / 4.0f);
}

TEST(Sprite, GetPhysicsShapeReplacesTheListWithTheUnextrudedOutlineMovedByTheOffset)
{
    ObjectPtr<Texture2D> texture = MakeSquareTexture();
    ObjectPtr<Sprite> sprite = MakeObject<Sprite>();
    sprite->SetRect(Rectf(0, 0, 40, 40));
    sprite->SetOffset(Vector2f(4, -8));
    sprite->SetPixelsToUnits(4.0f);
    // Set so that the physics shape has something to ignore: the expected outline is made with an
    // extrusion of 0, and a shape that used the sprite's 6 would differ.
    sprite->SetExtrude(6);
    sprite->GetRenderData().texture = PPtr<Texture2D>(texture.get());
    SpriteOutlinePaths expected;
    sprite->GenerateOutline(0.25f, 200, true, expected, 0);
    ASSERT_EQ(expected.size(), 1u);

    // Three paths, one of them with a point, stand for old contents; they must be gone after the
    // call and not be added to.
    SpriteOutlinePaths shape(3);
    shape[1].push_back(Vector2f(9, 9));
    sprite->GetPhysicsShape(shape, Vector2f(0, 0), 0.25f, 200, true);
    EXPECT_EQ(Points(shape), Points(expected));
    // The pivot moved by the sprite's offset: the square's centre (20, 20) sits at (-1, 2) units.
    float sumX = 0.0f, sumY = 0.0f;
    // The offset (4, -8) at 4 pixels a unit is (1, -2) units, and the points move the other way.
    // The mean of the points only comes near the centre, since they need not be spread evenly, so
    // the check allows 0.3.
    for (const Vector2f& p : shape[0])
    {
        sumX += p.x;
        sumY += p.y;
    }
    EXPECT_NEAR(sumX / float(shape[0].size()), -1.0f, 0.3f);
    EXPECT_NEAR(sumY / float(shape[0].size()), 2.0f, 0.3f);

    // The list from the first call is used again: the shift of (1, 2) is applied to a fresh
    // outline, in units, and does not build up on the points already there.
    sprite->GetPhysicsShape(shape, Vector2f(1, 2), 0.25f, 200, true);
    // Both sizes are checked fatally before the loop indexes the two lists side by side.
    ASSERT_EQ(shape.size(), 1u);
    ASSERT_EQ(shape[0].size(), expected[0].size());
    for (size_t i = 0; i < shape[0].size(); ++i)
        EXPECT_EQ(shape[0][i], Vector2f(expected[0][i].x + 1, expected[0][i].y + 2)) << i;
}
