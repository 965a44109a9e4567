/*
 * Draws sprites through a real material pass into a 16 x 16 frame and compares the bytes with a
 * frame computed from the texels. The fixture builds one shader, material, texture and quad
 * sprite; tests add renderers to it, draw them one by one or through a batcher, and read the frame
 * back. A recorder of GL calls, made just before a batched draw, tells how the renderers were
 * grouped, so grouping and pixels are checked apart. Bounds, property block and animation binding
 * are checked on the same renderers. The plain tests at the end cover tint bytes, vertex channels
 * and component defaults without the fixture.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Animation/SpriteRendererAnimationBinding.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Sprites/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>
#include "Tools/BuildPaths/BuildPaths.h"

using namespace Nerra;

namespace
{
    // Reads the whole file in binary mode, so the PNG's bytes come through without newline
    // translation. A file that cannot be opened gives an empty string rather than an error, which
    // is why SetUp checks the picture for emptiness before decoding it.
    std::string ReadSourceFile(const std::string& relative)
    {
        std::ifstream in(NerraBuild::SourcePath(relative), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The sample sprite picture: 16 x 16, a square of opaque texels from 2 to 13 with a hole from 6 to 9 on
    // a transparent field.
    const char* const kPicture = "Tools/SampleData/SampleSprite.png";

    using NerraTest::MakeQuadSprite;

    // Four bytes a pixel in RGBA order, 16 pixels a row: pixel (x, y) starts at byte (y * 16 + x)
    // * 4, so (2, 2) starts at 136.
    typedef std::vector<uint8_t> Frame;

    // The bool parameter picks the device, so each TEST_P below must hold on both. Renderers,
    // sprites and game objects made during a test are released by TearDown, not by the test.
    class SpriteRendererTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ES2ProgramTest::SetUp();
            // A fatal failure in the base SetUp returns only from that function; without this
            // check the code below would go on without a working device.
            if (HasFatalFailure())
                return;
            Material::InitializeClass();
            shader = NerraTest::MakeObject<Shader>();
            ASSERT_TRUE(shader->SetScriptText(ReadSourceFile("Runtime/Shaders/Builtin/Sprites-Default.shader")));
            // Held as a raw pointer, so TearDown has to delete it by hand.
            material = Material::CreateMaterial(shader.get(), 0);
            texture = NerraTest::MakeObject<Texture2D>();
            const std::string png = ReadSourceFile(kPicture);
            ASSERT_FALSE(png.empty());
            ASSERT_TRUE(texture->LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), false, false));
            texture->SetFilterMode(0);
            // GetPixels32 fills a buffer of the caller's, so it must already have room for the 256
            // texels of level 0.
            texels.resize(16 * 16);
            ASSERT_TRUE(texture->GetPixels32(0, texels.data()));
            sprite = NerraTest::MakeObject<Sprite>();
            // Six indices are the two triangles of the quad, with no padding.
            MakeQuadSprite(*sprite, texture.get(), 6);
        }
        // Releases users before what they use: game objects with their renderers first, then the
        // sprites, the texture, the material and its shader, and the device last.
        void TearDown() override
        {
            for (Nerra::GameObject* gameObject : made)
                DestroyObjectChecked(gameObject);
            UpdateRenderersInUpdateList();
            sprites.clear();
            sprite.reset();
            texture.reset();
            // Still null when SetUp stopped before the material was created.
            if (material != nullptr)
                DeleteObject(material);
            shader.reset();
            ES2ProgramTest::TearDown();
        }
        // Makes a game object with a sprite renderer on the shared material. A null sprite is
        // allowed and gives a renderer that draws nothing. The returned reference is valid until
        // TearDown destroys the game object.
        SpriteRenderer& NewRenderer(Sprite* shown, const Vector3f& position = Vector3f(0, 0, 0), float scale = 1.0f)
        {
            made.push_back(NerraTest::NewGameObject("sprite"));
            // The cast down is valid because the class ID asked for is SpriteRenderer.
            auto& renderer = *static_cast<SpriteRenderer*>(
                AddComponentUnchecked(*made.back(), ClassID::SpriteRenderer, nullptr, nullptr));
            // The slot has to exist before SetMaterial can fill index 0.
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Material>(material), 0);
            renderer.SetSprite(PPtr<Sprite>(shown));
            Transform& transform = NerraTest::TransformOf(*made.back());
            transform.SetPosition(position);
            transform.SetLocalScale(Vector3f(scale, scale, scale));
            return renderer;
        }
        BatchItem ItemOf(SpriteRenderer& renderer)
        {
            // The returned box is not used; the call is made so that the transform info read next
            // matches the current transform and sprite.
            renderer.GetWorldAABB();
            const TransformInfo& info = renderer.GetTransformInfo();
            return {info.worldMatrix, &renderer, 0, info.transformType};
        }
        // The whole 16 x 16 frame after the renderers were queued through the batcher (or drawn one by one).
        Frame DrawFrame(const std::vector<SpriteRenderer*>& renderers, bool batched)
        {
            StartPlainFrame();
            // One pass serves the whole list, because NewRenderer gives the renderers the same
            // material.
            const ChannelBindings* bindings = material->SetPass(0);
            // An ASSERT cannot be used in a function that returns a value. The empty frame
            // returned on failure differs in size from any expected one, so the caller's
            // comparison fails too.
            EXPECT_NE(bindings, nullptr);
            if (bindings == nullptr)
                return Frame();
            DynamicBatchRenderer batcher;
            for (SpriteRenderer* renderer : renderers)
            {
                const BatchItem item = ItemOf(*renderer);
                if (batched)
                    batcher.Add(*renderer, 0, *bindings, item.matrix, item.transformType);
                else
                    DrawBatchItem(item, *bindings);
            }
            // Queued renderers may still be waiting in the batcher, so the flush must come before
            // the frame is read back.
            batcher.Flush();
            Frame frame(16 * 16 * 4);
            device->CaptureScreenshot(0, 0, 16, 16, frame.data());
            return frame;
        }
        // The picture's texels times the tint over a cleared frame: opaque texels as they are, the others clear.
        Frame Expected(const ColorRGBAf& tint)
        {
            // Starts fully clear, so the pixels outside the square and in its hole stay 0 in all
            // four channels.
            Frame frame(16 * 16 * 4, 0);
            for (int y = 2; y < 14; ++y)
                for (int x = 2; x < 14; ++x)
                {
                    const ColorRGBA32 texel = texels[size_t(y * 16 + x)];
                    // Inside the square a texel counts as either clear or opaque; partly
                    // transparent ones would need blending, which is not modelled here.
                    if (texel.a == 0)
                        continue;
                    uint8_t* out = &frame[size_t(y * 16 + x) * 4];
                    // Adding 0.5 before the cut rounds to nearest: 255 * 0.25 = 63.75 becomes 64.
                    // The tint must lie in 0..1 for the result to fit a byte, and its alpha is not
                    // used.
                    out[0] = uint8_t(texel.r * tint.r + 0.5f);
                    out[1] = uint8_t(texel.g * tint.g + 0.5f);
                    out[2] = uint8_t(texel.b * tint.b + 0.5f);
                    out[3] = 255;
                }
            return frame;
        }

        NerraTest::ObjectPtr<Shader> shader;
        Material* material = nullptr;
        NerraTest::ObjectPtr<Texture2D> texture;
        // Level 0 as read back from the texture, row by row; Expected takes its colours from here.
        std::vector<ColorRGBA32> texels;
        NerraTest::ObjectPtr<Sprite> sprite;
        // Extra sprites made by single tests. They are kept here so that they outlive the
        // renderers that show them.
        std::vector<NerraTest::ObjectPtr<Sprite>> sprites;
        std::vector<Nerra::GameObject*> made;
    };

    int Name(const char* name) { return InternPropertyName(name); }

    // The index counts of the indexed draws recorded.
    std::vector<int> IndexedDraws(const NerraTest::GLESCallRecorder& recorder)
    {
        // The second argument of glDrawElements is the index count; the recorder keeps arguments
        // as text. The order of the counts is the order of the draws.
        std::vector<int> counts;
        for (const NerraTest::GLCall& call : recorder.CallsTo("glDrawElements"))
            counts.push_back(std::stoi(call.args[1]));
        return counts;
    }
}

// Each TEST_P runs twice, with false for the ES2 device and true for the ES3 one.
INSTANTIATE_TEST_SUITE_P(Devices, SpriteRendererTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(SpriteRendererTest, DrawsThePictureTimesTheTintAloneAndBatched)
{
    // The picture has its hole and its field: some texels opaque, some clear.
    EXPECT_EQ(texels[0].a, 0);
    // Texel (2, 2) is the first corner of the opaque square and (7, 7) lies in the hole. If the
    // sample picture changed, this would fail here rather than as a puzzling frame difference.
    EXPECT_EQ(texels[2 * 16 + 2].a, 255);
    EXPECT_EQ(texels[7 * 16 + 7].a, 0);
    SpriteRenderer& renderer = NewRenderer(sprite.get());
    EXPECT_EQ(DrawFrame({&renderer}, false), Expected(ColorRGBAf(1, 1, 1, 1)));
    // The tint is changed on a renderer that has already drawn, so the next draw must pick up the
    // new colour.
    renderer.SetColor(ColorRGBAf(1, 0, 0, 1));
    const Frame red = DrawFrame({&renderer}, false);
    EXPECT_EQ(red, Expected(ColorRGBAf(1, 0, 0, 1)));
    // Two renderers over the same place batch into one draw with the same pixels.
    SpriteRenderer& second = NewRenderer(sprite.get());
    second.SetColor(ColorRGBAf(1, 0, 0, 1));
    // Made after the single draws, so that only the batched one is counted: 2 sprites x 6 indices
    // = 12.
    NerraTest::GLESCallRecorder recorder;
    EXPECT_EQ(DrawFrame({&renderer, &second}, true), red);
    EXPECT_EQ(IndexedDraws(recorder), (std::vector<int>{12}));
}

TEST_P(SpriteRendererTest, RunsStayWithin2048IndicesAndALargerOrPartialSpriteDrawsAlone)
{
    // Sprites are queued in the order given. 999 + 999 = 1998 fits in 2048, a third 999 would make
    // 2997 and starts a new run; 2040 + 6 = 2046 fits and 6 more would make 2052. A sprite of
    // 3000, or of 1000 (333 triangles and one index over), is drawn alone and also ends the run
    // before it, so the small ones on either side are not joined across it.
    struct Case
    {
        const char* name;
        // One sprite for each entry, at most three because kOffsets has three places.
        std::vector<int> indexCounts;
        std::vector<int> draws;
    } cases[] = {
        {"three of 999", {999, 999, 999}, {1998, 999}},
        {"large between small", {6, 3000, 6}, {6, 3000, 6}},
        {"near the limit", {2040, 6, 6}, {2046, 6}},
        {"not a whole number of triangles", {6, 1000, 6}, {6, 1000, 6}},
    };
    // At scale 0.5 a quad is 0.75 units wide and the steps are 0.4, so neighbours overlap. With
    // their different tints, a batch that changed the drawing order could be seen in the pixels.
    const float kOffsets[3] = {-0.4f, 0.0f, 0.4f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<SpriteRenderer*> renderers;
        for (size_t i = 0; i < c.indexCounts.size(); ++i)
        {
            sprites.push_back(NerraTest::MakeObject<Sprite>());
            // Indices beyond the first six form degenerate triangles, so the count changes the
            // batching but not the picture.
            MakeQuadSprite(*sprites.back(), texture.get(), c.indexCounts[i]);
            SpriteRenderer& renderer = NewRenderer(sprites.back().get(), Vector3f(kOffsets[i], kOffsets[i], 0), 0.5f);
            renderer.SetColor(ColorRGBAf(i == 0 ? 1.0f : 0.5f, i == 1 ? 1.0f : 0.25f, 1, 1));
            renderers.push_back(&renderer);
        }
        // The one-by-one frame is the reference. It is drawn before the recorder exists, so its
        // draws are not counted.
        const Frame alone = DrawFrame(renderers, false);
        NerraTest::GLESCallRecorder recorder;
        const Frame batched = DrawFrame(renderers, true);
        EXPECT_EQ(IndexedDraws(recorder), c.draws);
        EXPECT_EQ(batched, alone);
        // Something was drawn at all.
        EXPECT_NE(alone, Frame(alone.size(), 0));
        // Every batched sprite holds the fence of its batch.
        for (SpriteRenderer* renderer : renderers)
            EXPECT_TRUE(static_cast<Sprite*>(renderer->GetSprite())->IsFenceRecorded());
    }
}

TEST_P(SpriteRendererTest, TheTextureReachesThePropertyBlockAndTheBlockStandsForTheRun)
{
    SpriteRenderer& renderer = NewRenderer(sprite.get());
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    ASSERT_NE(block, nullptr);
    const float* texelSize = block->FindVector(Name("_MainTex_TexelSize"));
    // The vector holds 1 / width first and width and height in the last two places. 1 / 16 is
    // exact in binary, so plain equality is enough.
    ASSERT_NE(texelSize, nullptr);
    EXPECT_EQ(texelSize[0], 1.0f / 16);
    EXPECT_EQ(texelSize[2], 16.0f);
    EXPECT_EQ(texelSize[3], 16.0f);
    EXPECT_NE(renderer.GetCustomPropertiesHash(), 0u);
    // Setting the sprite again rewrites the two entries in place.
    const size_t entries = block->GetProperties().size();
    // The block pointer from above is used again afterwards: the update must change the same
    // block, and its number of entries must not grow with each call.
    renderer.UpdateSpriteProperties();
    EXPECT_EQ(block->GetProperties().size(), entries);

    // A sprite whose texture is gone writes texture 0 and a zero vector: it draws black with its tint's alpha.
    sprites.push_back(NerraTest::MakeObject<Sprite>());
    MakeQuadSprite(*sprites.back(), nullptr, 6);
    // Placed exactly over the textured renderer. If its own block were used in the batched draw
    // below, its black quad would cover the picture.
    SpriteRenderer& untextured = NewRenderer(sprites.back().get());
    texelSize = untextured.GetCustomProperties()->FindVector(Name("_MainTex_TexelSize"));
    ASSERT_NE(texelSize, nullptr);
    EXPECT_EQ(std::vector<float>(texelSize, texelSize + 4), (std::vector<float>{0, 0, 0, 0}));
    // In a run the first renderer's block holds: drawn after the textured one, the untextured sprite shows the
    // picture.
    EXPECT_EQ(DrawFrame({&renderer, &untextured}, true), Expected(ColorRGBAf(1, 1, 1, 1)));
}

TEST_P(SpriteRendererTest, ASpriteWithIndicesPastItsVerticesDrawsNothing)
{
    sprites.push_back(NerraTest::MakeObject<Sprite>());
    Sprite& broken = *sprites.back();
    MakeQuadSprite(broken, texture.get(), 6);
    // The quad has 4 vertices, so 400 is far outside the valid 0..3.
    broken.GetRenderData().indices[5] = 400;
    // The indices are checked in the awake step, so it has to run again after the edit for the bad
    // one to be noticed.
    broken.AwakeAfterLoad(0);
    SpriteRenderer& renderer = NewRenderer(&broken);
    // Starting from -1 shows that both counts are really written. The vertex count is 0 as well,
    // so a batch reserves nothing for this sprite.
    int indexCount = -1, vertexCount = -1;
    renderer.GetGeometryCounts(indexCount, vertexCount);
    EXPECT_EQ(indexCount, 0);
    EXPECT_EQ(vertexCount, 0);
    SpriteRenderer& good = NewRenderer(sprite.get());
    EXPECT_EQ(DrawFrame({&renderer}, false), Frame(16 * 16 * 4, 0));
    // The broken renderer comes first in the run and must not keep the good one after it from
    // drawing.
    EXPECT_EQ(DrawFrame({&renderer, &good}, true), Expected(ColorRGBAf(1, 1, 1, 1)));
}

TEST_P(SpriteRendererTest, BoundsFollowTheSpriteAndTheTransformWithNonUniformBits)
{
    // Without a sprite the local box is a point at the origin, so the world box sits at the
    // transform's position.
    SpriteRenderer& empty = NewRenderer(nullptr, Vector3f(1, 2, 3));
    const AABB none = empty.GetWorldAABB();
    EXPECT_EQ(empty.GetTransformInfo().localAABB.m_Extent, Vector3f(0, 0, 0));
    EXPECT_EQ(empty.GetTransformInfo().localAABB.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(none.m_Center, Vector3f(1, 2, 3));
    int indexCount = -1, vertexCount = -1;
    empty.GetGeometryCounts(indexCount, vertexCount);
    EXPECT_EQ(indexCount + vertexCount, 0);
    EXPECT_EQ(empty.GetCustomProperties(), nullptr);

    // Uniform scale 2, moved by (1, 0, 0): the sprite's 1 x 1 x 0.1 half box, doubled; type bits 2.
    SpriteRenderer& renderer = NewRenderer(sprite.get(), Vector3f(1, 0, 0), 2.0f);
    // The half box comes from the 16 x 16 rectangle at 8 pixels a unit, 16 / 8 / 2 = 1, and not
    // from the smaller quad of +-0.75. This call also cleans the bounds, which the dirty checks
    // below depend on.
    const AABB bounds = renderer.GetWorldAABB();
    EXPECT_EQ(renderer.GetTransformInfo().transformType & 3, 2);
    EXPECT_EQ(renderer.GetTransformInfo().invScale, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.2f);
    // The same sprite again leaves the bounds clean; another one marks them.
    renderer.SetSprite(PPtr<Sprite>(sprite.get()));
    EXPECT_FALSE(renderer.IsBoundsDirty());
    sprites.push_back(NerraTest::MakeObject<Sprite>());
    renderer.SetSprite(PPtr<Sprite>(sprites.back().get()));
    EXPECT_TRUE(renderer.IsBoundsDirty());
    // A game object's bounds come from its sprite when its renderer is not renderable.
    renderer.SetSprite(PPtr<Sprite>(sprite.get()));
    // The sprite set just before is the scaled one again, so the expected half height is 1 x 2 =
    // 2.
    renderer.SetRenderable(false);
    AABB fallback;
    EXPECT_TRUE(CalculateWorldBounds(renderer.GetGameObject(), fallback));
    EXPECT_FLOAT_EQ(fallback.m_Extent.y, 2.0f);
}

TEST_P(SpriteRendererTest, TheAnimationBindingSwapsTheDrawnSprite)
{
    SpriteRenderer& renderer = NewRenderer(nullptr);
    IAnimationBinding* binding = GetGenericAnimationBindingCache()->FindBinding(ClassID::SpriteRenderer, 23);
    ASSERT_NE(binding, nullptr);
    // A mesh renderer has no such binding.
    EXPECT_EQ(GetGenericAnimationBindingCache()->FindBinding(ClassID::MeshRenderer, 23), nullptr);
    // A match needs the exact name, case included, and a curve that carries object references; a
    // float curve on the same name is refused.
    struct Case
    {
        const char* attribute;
        bool reference;
        bool matched;
    } cases[] = {
        {"m_Sprite", true, true}, {"m_Sprite", false, false}, {"m_Sprites", true, false}, {"m_sprite", true, false},
        {"", true, false},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        // A value other than 0, so that a match has to write the attribute and cannot pass by
        // leaving it alone.
        generic.attribute = 77;
        EXPECT_EQ(binding->MatchAttribute(c.attribute, c.reference, generic), c.matched) << c.attribute;
        if (c.matched)
        {
            EXPECT_EQ(generic.attribute, 0u);
        }
    }
    BoundCurve bound;
    // Set to 5 so that Bind has to reset it to 0. The later calls get only this curve, so it must
    // name the renderer as its target.
    bound.customIndex = 5;
    bound.targetObject = &renderer;
    EXPECT_EQ(binding->Bind(renderer, GenericBinding(), bound), ClassID::Sprite);
    EXPECT_EQ(bound.customIndex, 0u);
    // The binding carries references only, so reading it as a float gives 0.
    EXPECT_EQ(binding->GetFloat(bound), 0.0f);
    std::string name = "x";
    binding->AttributeToPropertyPath(bound, name);
    EXPECT_EQ(name, "");

    EXPECT_EQ(DrawFrame({&renderer}, false), Frame(16 * 16 * 4, 0));
    // Takes an instance ID, not a pointer. The next draw must show the sprite with no call to
    // SetSprite from here.
    binding->SetReference(bound, sprite->GetInstanceID());
    EXPECT_EQ(binding->GetReference(bound), sprite->GetInstanceID());
    EXPECT_EQ(DrawFrame({&renderer}, false), Expected(ColorRGBAf(1, 1, 1, 1)));
}

TEST(SpriteRendererColour, BytesOfTheTintInGammaAndLinearSpace)
{
    NerraTest::EnsureGameObjectModel();
    // NaN compares false with everything, so it can slip through a clamp; the cases expect it to
    // become 0 in both colour spaces.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In linear space 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.214, and 0.214 x 255 rounds
    // to 55. Alpha is not converted: 0.5 x 255 = 127.5 rounds to 128. On the straight part 0.04 /
    // 12.92 x 255 is about 0.79, which rounds to 1.
    struct Case
    {
        bool linear;
        ColorRGBAf colour;
        ColorRGBA32 expected;
    } cases[] = {
        {true, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), ColorRGBA32(55, 55, 55, 128)},
        {false, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), ColorRGBA32(128, 128, 128, 128)},
        // At or below 0.04045 the straight part; 1 and above stay.
        {true, ColorRGBAf(0.04f, 1.0f, 2.0f, 1.0f), ColorRGBA32(1, 255, 255, 255)},
        {true, ColorRGBAf(nan, -1.0f, 0.0f, nan), ColorRGBA32(0, 0, 0, 0)},
        {false, ColorRGBAf(nan, -0.5f, 1.5f, -2.0f), ColorRGBA32(0, 0, 255, 0)},
    };
    NerraTest::ScopedPlayerSettings settings;
    PlayerSettings::InitializeClass();
    // Turns the capability on for this test and puts the old value back when the scope ends, also
    // when an ASSERT returns early. The member is initialised before the constructor's body runs,
    // so it holds the value from before the change.
    struct LinearCaps
    {
        bool before = GetGraphicsCaps().hasLinearColor;
        LinearCaps() { GetGraphicsCaps().hasLinearColor = true; }
        ~LinearCaps() { GetGraphicsCaps().hasLinearColor = before; }
    } linearCaps;
    for (const Case& c : cases)
    {
        settings->m_ActiveColorSpace = c.linear ? 1 : 0;
        // Makes sure that the setting took effect; otherwise the bytes would be judged against the
        // wrong space.
        ASSERT_EQ(GetActiveColorSpace(), c.linear ? 1 : 0);
        const ColorRGBA32 bytes = ConvertColorToActiveColorSpace(c.colour);
        // Compared as ints so that a failure prints numbers and not characters.
        EXPECT_EQ(std::vector<int>({bytes.r, bytes.g, bytes.b, bytes.a}),
                  std::vector<int>({c.expected.r, c.expected.g, c.expected.b, c.expected.a}));
    }
}

TEST(SpriteRendererChannels, PositionColourAndUVWithTheNormalAndTangentAskedFor)
{
    // Position, colour and the first UV are there whatever the shader binds; binding colour or a
    // second UV adds nothing. A normal is added when bound, a tangent only together with a normal,
    // so vertex and tangent alone give just the base.
    const uint32_t base = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
    const uint32_t normal = 1u << kVertexChannelNormal, tangent = 1u << kVertexChannelTangent;
    struct Case
    {
        std::vector<int> bound;
        uint32_t expected;
    } cases[] = {
        {{kShaderChannelVertex}, base},
        {{kShaderChannelVertex, kShaderChannelTexCoord1, kShaderChannelColor}, base},
        {{kShaderChannelVertex, kShaderChannelNormal}, base | normal},
        {{kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent}, base | normal | tangent},
        {{kShaderChannelVertex, kShaderChannelTangent}, base},
    };
    for (const Case& c : cases)
    {
        ChannelBindings channels;
        for (int source : c.bound)
            channels.Bind(source, ChannelBindings::GetDefaultTarget(source));
        EXPECT_EQ(GetSpriteVertexChannels(channels), c.expected);
    }
}

TEST(SpriteRendererDefaults, NoShadowsAndTheDefaultMaterialInSlotZero)
{
    NerraTest::EnsureGameObjectModel();
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("defaults");
    auto& renderer = *static_cast<SpriteRenderer*>(
        AddComponentUnchecked(*gameObject, ClassID::SpriteRenderer, nullptr, nullptr));
    EXPECT_FALSE(renderer.GetCastShadows());
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_EQ(renderer.GetRendererType(), kRendererSprite);
    EXPECT_EQ(renderer.GetColor().a, 1.0f);
    // Must leave exactly one material slot, which the ASSERT below confirms before slot 0 is read.
    renderer.ResetToContextDefaults();
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    // Without graphics no default material is loaded: the slot is empty.
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), SpriteRenderer::GetDefaultSpriteMaterial()
                                                            ? SpriteRenderer::GetDefaultSpriteMaterial()->GetInstanceID()
                                                            : 0);
    DestroyObjectChecked(gameObject);
}
