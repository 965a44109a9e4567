// The GUI layer and GUI texture drawing: pixel edges and the nine-slice grid, the element registry's
// drawing order, culling mask and hit test with a test element class, and textures drawn on the ES 2 and
// ES 3 devices, on their own and through a camera's render.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

namespace
{
    // GUI pixels (y down) of a width x height rectangle onto clip space.
    void LoadGUIPixelMatrix(float width, float height)
    {
        // Each scale pairs with an offset: x goes to 2x / width - 1 and y to 1 - 2y / height. On a
        // 32 x 32 target GUI pixel (8, 8) lands on clip (-0.5, 0.5), left of and above the centre.
        // The minus sign on the y scale is what turns y down into clip space's y up.
        Matrix4x4f pixels;
        pixels.SetIdentity();
        pixels.Get(0, 0) = 2.0f / width;
        pixels.Get(1, 1) = -2.0f / height;
        pixels.Get(2, 2) = -1.0f;
        pixels.Get(0, 3) = -1.0f;
        pixels.Get(1, 3) = 1.0f;
        Nerra::GetGfxDevice().SetProjectionMatrix(pixels);
        // The vertices are already in GUI pixels, so the view must be identity; a view matrix left
        // by a camera would move them.
        Nerra::GetGfxDevice().SetViewMatrix(Matrix4x4f::Identity().GetPtr());
    }

    // A GUI element of the tests: a screen rectangle, optionally drawn as a texture; it records its draws.
    class TestGUIElement : public GUIElement
    {
    public:
        // A Behaviour class whose own code registers no message handlers.
        static constexpr int kClassID = ClassID::OffMeshLink;
        explicit TestGUIElement(MemoryLabel label) : GUIElement(label) {}
        int GetClassID() const override { return kClassID; }
        // Both manager hooks are empty, so attaching or deleting an element never changes the
        // registry. The tests register and remove elements themselves with GUILayer::QueueElement.
        void AddToManager() override {}
        void RemoveFromManager() override {}

        void RenderGUIElement(const Rectf& cameraRect) override
        {
            // The draw is recorded before the texture is looked at, so elements without a texture
            // still show up in the drawing order.
            Draws().push_back(GetInstanceID());
            // Keeps its default value until the first draw, which lets a test read a width of 0 as
            // "was not drawn".
            drawnIn = cameraRect;
            if (texture != nullptr)
            {
                // Only the size of cameraRect enters the matrix, so rect is counted from the top
                // left corner of the viewport and not from the window's.
                LoadGUIPixelMatrix(cameraRect.width, cameraRect.height);
                DrawGUITexture(rect, texture, ColorRGBA32(255, 255, 255, 255), nullptr);
            }
        }
        // Ignores the camera rectangle, so hit tests work on exactly the numbers a test put into
        // rect.
        Rectf GetScreenRect(const Rectf&) override { return rect; }

        // One list for all elements, living as long as the process; it carries over from test to
        // test until somebody clears it. It holds instance ids and not pointers, so its entries
        // can still be compared after an element is destroyed.
        static std::vector<int>& Draws()
        {
            static std::vector<int> draws;
            return draws;
        }

        Rectf rect;
        Rectf drawnIn;
        // Not owned: whoever made the texture deletes it, and it has to outlive the element's last
        // draw. With null the element records its draws and leaves the device alone.
        Texture* texture = nullptr;
    };

    // A camera over the whole 100 x 100 window with a GUI layer, and elements registered with it.
    class GUILayerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // The registry belongs to the class and not to a layer, so taking it down and setting
            // it up again removes elements queued by earlier tests.
            GUILayer::CleanupClass();
            GUILayer::InitializeClass();
            TestGUIElement::Draws().clear();
            // With a window of 100 x 100, normalized viewport values turn into pixels by a factor
            // of 100, which keeps the expected numbers easy to follow.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 100, 100));
            Nerra::GameObject& eye = *objects.Add(NerraTest::NewGameObject("Eye"));
            camera = static_cast<Camera*>(AddComponentUnchecked(eye, ClassID::Camera, nullptr, nullptr));
            // The layer sits on the same game object as the camera. The tests change mask and
            // viewport on the camera and see the effect in the layer, without passing one to the
            // other.
            layer = static_cast<GUILayer*>(AddComponentUnchecked(eye, ClassID::GUILayer, nullptr, nullptr));
        }
        void TearDown() override
        {
            // The objects go first, while the registry that lists their ids still exists; only
            // then is it replaced by an empty one.
            objects.DeleteAll();
            GUILayer::CleanupClass();
            GUILayer::InitializeClass();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            // The camera was deleted above, so the registry must not go on naming it as the
            // current one.
            GetCameraRegistry().SetCurrentCamera(nullptr);
        }

        // The game object in objects owns the element, so the returned reference is good until the
        // element is destroyed or TearDown runs. The depth is the z of the transform's position,
        // and layerIndex is the bit that the camera's culling mask is tested against. Queueing
        // only files a request, which takes effect at the next RenderGUILayer.
        TestGUIElement& AddElement(const Rectf& rect, float z, int layerIndex = 0, bool queue = true)
        {
            Nerra::GameObject& gameObject = *objects.Add(NerraTest::NewGameObject("Element"));
            gameObject.SetLayer(uint32_t(layerIndex));
            NerraTest::TransformOf(gameObject).SetLocalPosition(Vector3f(0, 0, z));
            TestGUIElement* element = NerraTest::NewObject<TestGUIElement>();
            gameObject.AttachComponent(*element);
            element->rect = rect;
            if (queue)
                GUILayer::QueueElement(true, element->GetInstanceID());
            return *element;
        }

        NerraTest::OwnedGameObjects objects;
        Camera* camera = nullptr;
        GUILayer* layer = nullptr;
    };
}

TEST(GUITextureGeometry, PixelEdgesRoundHalfUp)
{
    // The results are those of floor(v + 0.5): -1.5 gives floor(-1.0) = -1 and -1.51 gives
    // floor(-1.01) = -2. Rounding halves away from zero would fail on -1.5 with -2, and rounding
    // halves to even would fail on 10.5 with 10.
    const struct
    {
        float v;
        int edge;
    } cases[] = { { 10.5f, 11 }, { 30.5f, 31 }, { 10.49f, 10 }, { -0.5f, 0 }, { -1.5f, -1 }, { -1.51f, -2 },
        { -0.4f, 0 }, { 0.0f, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(RoundGUIPixelEdge(c.v), c.edge) << c.v;

    GUITextureGeometry quad;
    // Edges are rounded, not sizes: x runs from 10.5 to 30.5 and becomes 11 to 31, y runs from
    // -1.5 to 6.5 and becomes -1 to 7. Rectangles that share an edge value therefore meet without
    // a gap. Borders of zero give a single quad, and the source rectangle spans u 0.25 to 0.75 and
    // v 0.5 to 0.75.
    MakeGUITextureGeometry(Rectf(10.5f, -1.5f, 20.0f, 8.0f), 16, 16, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, 0,
        ColorRGBA32(1, 2, 3, 4), quad);
    ASSERT_EQ(quad.vertexCount, 4);
    ASSERT_EQ(quad.indexCount, 6);
    // (x, y, u, v) of the vertices: bottom left, bottom right, top left, top right (y grows downwards).
    const float expected[4][4] = { { 11, 7, 0.25f, 0.5f }, { 31, 7, 0.75f, 0.5f }, { 11, -1, 0.25f, 0.75f },
        { 31, -1, 0.75f, 0.75f } };
    for (int i = 0; i < 4; ++i)
    {
        const GUITextureVertex& vertex = quad.vertices[i];
        // Positions are compared exactly because rounded edges are whole numbers; the texture
        // coordinates below get a float tolerance.
        EXPECT_EQ(vertex.position, Vector3f(expected[i][0], expected[i][1], 0.0f)) << i;
        EXPECT_FLOAT_EQ(vertex.u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(vertex.v, expected[i][3]) << i;
        EXPECT_EQ(vertex.color, ColorRGBA32(1, 2, 3, 4)) << i;
    }
    // Both triangles share the diagonal from vertex 1 to vertex 2 and turn the same way round, so
    // face culling would treat them alike.
    EXPECT_EQ(std::vector<uint16_t>(quad.indices, quad.indices + 6), (std::vector<uint16_t>{ 0, 2, 1, 1, 2, 3 }));
}

TEST(GUITextureGeometry, BordersKeepTheirTexelSizeInAFourByFourGrid)
{
    GUITextureGeometry grid;
    // Left and right borders of 4 on a 16-texel-wide texture drawn 100 pixels wide; top 2 and bottom 6 of 32 rows.
    MakeGUITextureGeometry(Rectf(0, 0, 100, 50), 16, 32, Rectf(0, 0, 1, 1), 4, 4, 2, 6, ColorRGBA32(), grid);
    // Four columns by four rows make 16 vertices; the 3 x 3 cells between them take 6 indices
    // each, which makes 54.
    ASSERT_EQ(grid.vertexCount, 16);
    ASSERT_EQ(grid.indexCount, 54);
    // A border takes one pixel per texel: the inner columns are at 4 and 100 - 4 = 96, while their
    // u is 4 / 16 = 0.25 and 1 - 0.25 = 0.75. Only the middle stretches, here 8 texels over 92
    // pixels.
    const float columns[4] = { 0, 4, 96, 100 };
    const float us[4] = { 0, 0.25f, 0.75f, 1 };
    // Rows in vertex order: the bottom edge first.
    const float rows[4] = { 50, 44, 2, 0 };
    // v rises while y falls, so the bottom border comes first: 6 / 32 belongs to y = 50 - 6 = 44,
    // and 1 - 2 / 32 to y = 2.
    const float vs[4] = { 0, 6.0f / 32.0f, 1.0f - 2.0f / 32.0f, 1 };
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            const GUITextureVertex& vertex = grid.vertices[4 * r + c];
            EXPECT_EQ(vertex.position.x, columns[c]) << r << " " << c;
            EXPECT_EQ(vertex.position.y, rows[r]) << r << " " << c;
            EXPECT_FLOAT_EQ(vertex.u, us[c]) << r << " " << c;
            EXPECT_FLOAT_EQ(vertex.v, vs[r]) << r << " " << c;
        }
    }
    // Cells row by row, each a, a + 4, a + 1, a + 1, a + 4, a + 5.
    const std::vector<uint16_t> indices(grid.indices, grid.indices + 54);
    // The cell in row r and column c starts at a = 4r + c, so these are a = 0 and a = 1. Vertices
    // 3 and 7 start no cell, as they lie on the right edge.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 12),
        (std::vector<uint16_t>{ 0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6 }));
    // The last cell has r = 2 and c = 2, which gives a = 10.
    EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()), (std::vector<uint16_t>{ 10, 14, 11, 11, 14, 15 }));
}

TEST_F(GUILayerTest, ElementsDrawInAscendingDepthWithinTheCameraMaskAfterTheirChangesApply)
{
    // The elements are added in an order that differs from their depths, so drawing in order of
    // registration would fail. By z they are -2, 0, 1 and 5, with the one at 0 masked out.
    TestGUIElement& far = AddElement(Rectf(0, 0, 10, 10), 5.0f);
    TestGUIElement& near = AddElement(Rectf(0, 0, 10, 10), -2.0f);
    TestGUIElement& middle = AddElement(Rectf(0, 0, 10, 10), 1.0f, 2);
    TestGUIElement& hidden = AddElement(Rectf(0, 0, 10, 10), 0.0f, 9);
    // Clears bit 9 alone. Layer 2 stays visible, so middle is drawn even though the hit test
    // passes over that layer.
    camera->SetCullingMask(~(1u << 9));
    // On the 100 x 100 window this is the pixel rectangle (50, 25, 50, 50) that the elements are
    // expected to receive.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.25f, 0.5f, 0.5f));

    layer->RenderGUILayer();
    EXPECT_EQ(TestGUIElement::Draws(), (std::vector<int>{ near.GetInstanceID(), middle.GetInstanceID(), far.GetInstanceID() }));
    EXPECT_EQ(hidden.drawnIn.width, 0.0f);
    // The camera's pixel rectangle in a target whose origin is at zero.
    EXPECT_EQ(far.drawnIn.x, 50.0f);
    EXPECT_EQ(far.drawnIn.y, 25.0f);
    EXPECT_EQ(far.drawnIn.width, 50.0f);
    EXPECT_EQ(far.drawnIn.height, 50.0f);

    // A removal applies at the next render; a destroyed element is skipped.
    GUILayer::QueueElement(false, near.GetInstanceID());
    // The id is read now because middle refers to a deleted object after the next line.
    const int middleID = middle.GetInstanceID();
    DestroyObjectChecked(&middle);
    TestGUIElement::Draws().clear();
    layer->RenderGUILayer();
    EXPECT_EQ(TestGUIElement::Draws(), (std::vector<int>{ far.GetInstanceID() }));
    // The queued removal took the id of near out of the registry. The destroyed element was never
    // queued for removal, so its id stays listed and rendering has to cope with an id that has no
    // object.
    EXPECT_EQ(GetGUIElementRegistry()->elements.count(near.GetInstanceID()), 0u);
    EXPECT_EQ(GetGUIElementRegistry()->elements.count(middleID), 1u);
    // Rendering uses up the queued changes, so none is applied twice.
    EXPECT_TRUE(GetGUIElementRegistry()->pending.empty());
}

TEST_F(GUILayerTest, TheHitTestTakesTheLargestDepthUnderThePointAndNeverLayerTwo)
{
    TestGUIElement& low = AddElement(Rectf(10, 10, 40, 40), 1.0f);
    TestGUIElement& high = AddElement(Rectf(30, 30, 40, 40), 3.0f);
    // Same rectangle and same z as high, so that only the tie rule can decide between them.
    TestGUIElement& twin = AddElement(Rectf(30, 30, 40, 40), 3.0f);
    // Covers the whole window with the largest z of all, so it would win at each point inside the
    // window if layer 2 counted.
    TestGUIElement& ignored = AddElement(Rectf(0, 0, 100, 100), 9.0f, 2);
    // The hit test sees only registered elements, and this render is what registers the queued
    // ones.
    layer->RenderGUILayer();
    (void)ignored;

    // Of equal z, the first in ascending id order.
    const TestGUIElement* first = high.GetInstanceID() < twin.GetInstanceID() ? &high : &twin;
    // Rectangles include their left and top edges but not the far ones: low covers 10 <= x < 50,
    // so 49.9 hits and 50 misses. At (40, 40) the depths are 1, 3, 3 and the ignored 9, which
    // leaves the tie at 3.
    const struct
    {
        float x, y;
        const TestGUIElement* hit;
    } cases[] = {
        { 20, 20, &low },     // only the low one
        { 40, 40, first },    // all three: the larger z
        { 49.9f, 20, &low },  // just inside the right edge
        { 50, 20, nullptr },  // on the right edge
        { 20, 50, nullptr },  // on the bottom edge
        { 5, 5, nullptr },    // only the layer 2 element
        { 100, 50, nullptr }, // viewport x 1 is outside
        { -1, 50, nullptr },
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer->HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;

    // An element registered since the last render is not there until the next render.
    TestGUIElement& late = AddElement(Rectf(60, 60, 20, 20), 10.0f);
    // (75, 75) lies beyond high and twin, which end at 70, so only late could be hit here.
    EXPECT_EQ(layer->HitTest(75, 75), nullptr);
    layer->RenderGUILayer();
    EXPECT_EQ(layer->HitTest(75, 75), &late);
}

TEST_F(GUILayerTest, TheLayerAddsNoFieldsToBehaviour)
{
    EXPECT_TRUE(layer->GetEnabled());
    EXPECT_TRUE(layer->IsDerivedFromClassID(ClassID::Behaviour));
    EXPECT_STREQ(Object::ClassIDToName(ClassID::GUILayer), "GUILayer");
    // Asserted and not just expected, because the next line reads through the pointer.
    ASSERT_NE(Object::FindClassRecord(ClassID::GUILayer)->base, nullptr);
    EXPECT_EQ(Object::FindClassRecord(ClassID::GUILayer)->base->classID, ClassID::Behaviour);
}

namespace
{
    // A 32 x 32 target on the ES 2 or ES 3 device, with the error shader and the GUI texture shader as
    // built-in resources.
    class GUITextureDrawTest : public NerraTest::HeadlessDeviceTest<Nerra::GfxDeviceGLES>,
                               public ::testing::WithParamInterface<bool>
    {
    protected:
        static constexpr int kSize = 32;
        // Order matters here: the device needs the GL context, and the resource table needs a file
        // that is already written. The two ids, 17 and 9002, have to agree between the stored
        // objects, the written file and the registered records, or a look-up by name would not
        // reach its shader.
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            std::string error;
            CreateDirectory(home.Join("cache"));
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, kSize, kSize, GetParam(), error)) << error;
            // A false parameter stands for ES 2 and a true one for ES 3; this makes sure the
            // context really has that version before the device is created on it.
            ASSERT_EQ(context.majorVersion, GetParam() ? 3 : 2);
            CreateDevice(GetParam());
            Prismal::InitializeGlobals();
            files = std::make_unique<NerraTest::PersistentManagerFixture>();
            const std::string path = files->folder.Join("nerra default resources");
            Shader* errorShader = files->MakeStored<Shader>(path, 17);
            errorShader->SetScript(NerraTest::BuiltinShaderSource(Shader::kErrorShaderName));
            Shader* gui = files->MakeStored<Shader>(path, 9002);
            gui->SetScript(NerraTest::BuiltinShaderSource("Internal-GUITexture.shader"));
            files->WriteFile(path, { { 17, errorShader }, { 9002, gui } });
            NerraTest::PersistentManagerFixture::Forget({ errorShader, gui });
            BuiltinResources& table = GetBuiltinResources();
            table.Clear();
            table.SetResourceFile(path.c_str());
            table.RegisterResource(17, Shader::kErrorShaderName, "Shader");
            table.RegisterResource(9002, "Internal-GUITexture.shader", "Shader");
            // Comes after the last RegisterResource, so that both records are in their sorted
            // place before shaders are looked up.
            table.SortRecords();
            Nerra::Material::InitializeClass();
            Shader::InitializeShaders();
            files->Track(Shader::GetErrorShader());
            InitializeBuiltinTextures();
        }
        // Takes things down from user to used: textures, then the GUI material, then the shader it
        // draws with, then the files and the table. Device and context close last, so everything
        // deleted before still has a device to release its GPU objects on.
        void TearDown() override
        {
            for (Object* object : objects)
                DeleteObject(object);
            CleanupGUITextureMaterial();
            // The look-up may return null, in which case there is nothing to delete.
            if (Shader* gui = static_cast<Shader*>(GetBuiltinResources().GetResource(ClassID::Shader,
                    "Internal-GUITexture.shader")))
                DeleteObject(gui);
            Shader::CleanupErrorShader();
            files.reset();
            CleanupBuiltinTextures();
            GetBuiltinResources().Clear();
            Nerra::Material::CleanupClass();
            Prismal::CleanupGlobals();
            CloseDeviceAndContext();
        }

        // Clears to black and maps GUI pixels (y down) onto the whole target.
        void PrepareGUIPixels()
        {
            const float black[4] = { 0, 0, 0, 1 };
            device->SetViewport(0, 0, kSize, kSize);
            device->Clear(Nerra::kGfxClearAll, black, 1.0f, 0);
            // The matrix has the size of the viewport, so one GUI unit is exactly one pixel of the
            // target.
            LoadGUIPixelMatrix(kSize, kSize);
        }

        // A texture of the size whose texel colour is given by its column and row (row 0 at the bottom).
        template<class Colour>
        Texture2D& MakeTexture(int width, int height, Colour colour)
        {
            Texture2D* texture = NerraTest::NewObject<Texture2D>();
            texture->Reset();
            // Listed before anything can fail, so TearDown deletes the texture in any case.
            objects.push_back(texture);
            // EXPECT and not ASSERT, because an ASSERT returns without a value and this function
            // has to return a reference.
            EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texture->SetPixel(0, x, y, colour(x, y));
            // The pixel checks expect pure colours right up to a texel border, so neighbouring
            // texels must not blend.
            texture->SetFilterMode(0);
            texture->Apply(false, false);
            return *texture;
        }

        // The pixel at GUI position (x, y).
        std::vector<int> GUIPixel(int x, int y)
        {
            uint8_t rgba[4];
            // The screenshot counts rows from the bottom: GUI row 10 of 32 is read at 32 - 1 - 10
            // = 21. Alpha is left out of the result.
            device->CaptureScreenshot(x, kSize - 1 - y, 1, 1, rgba);
            return { rgba[0], rgba[1], rgba[2] };
        }

        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
        std::vector<Object*> objects;
    };

    const ColorRGBAf kBlue(0, 0, 1, 1), kGreen(0, 1, 0, 1), kYellow(1, 1, 0, 1), kRed(1, 0, 0, 1);
    using RGB = std::vector<int>;
}

INSTANTIATE_TEST_SUITE_P(Devices, GUITextureDrawTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(GUITextureDrawTest, ATextureDrawsUprightAndANineSliceKeepsItsFrameInTexels)
{
    // Bottom half blue, top half yellow, the right column's half green.
    Nerra::Material* builtin = GetGUITextureMaterial();
    ASSERT_NE(builtin, nullptr);
    EXPECT_STREQ(builtin->GetShader()->GetName(), "Hidden/Internal-GUITexture");
    EXPECT_EQ(builtin->GetHideFlags(), 13u);
    Texture2D& halves = MakeTexture(4, 4, [](int x, int y) { return y < 2 ? (x < 2 ? kBlue : kGreen) : kYellow; });
    PrepareGUIPixels();
    // The device's first dynamic chunk: its vertices go where the channel layout says.
    DrawGUITexture(Rectf(8, 8, 16, 16), &halves, ColorRGBA32(255, 255, 255, 255), nullptr);
    // Each texel covers 4 x 4 pixels. (10, 10) falls into the top row, which is yellow; (21, 21)
    // falls into column (21 - 8) / 4 = 3 of the bottom row, which is green. An upside-down picture
    // would swap yellow with the other two.
    EXPECT_EQ(GUIPixel(10, 10), (RGB{ 255, 255, 0 })) << "the top of the picture at the top";
    EXPECT_EQ(GUIPixel(10, 21), (RGB{ 0, 0, 255 }));
    EXPECT_EQ(GUIPixel(21, 21), (RGB{ 0, 255, 0 }));
    EXPECT_EQ(GUIPixel(4, 16), (RGB{ 0, 0, 0 })) << "nothing outside";
    // The colour tints the texture.
    DrawGUITexture(Rectf(8, 8, 16, 16), &halves, ColorRGBA32(255, 0, 255, 255), nullptr);
    // Yellow (255, 255, 0) times the tint (255, 0, 255) leaves red. The target is not cleared in
    // between, so this also shows the second draw replacing the first.
    EXPECT_EQ(GUIPixel(10, 10), (RGB{ 255, 0, 0 }));

    // A 16-texel frame of 4 (blue) around green, drawn 28 pixels wide from x = 2: its cells are 4, 20 and 4
    // pixels across.
    Texture2D& framed = MakeTexture(16, 16, [](int x, int y) { return x < 4 || x >= 12 || y < 4 || y >= 12 ? kBlue : kGreen; });
    PrepareGUIPixels();
    DrawGUITexture(Rectf(2, 2, 28, 28), &framed, 4, 4, 4, 4, ColorRGBA32(255, 255, 255, 255), nullptr);
    // Blue is expected at x 2 to 5 and 26 to 29, green at 6 to 25. If the whole texture were
    // stretched evenly, the frame would be 4 / 16 * 28 = 7 pixels wide and the pixels at 6 and 25
    // would be blue. Pixels 1 and 30 are the first ones outside.
    const struct
    {
        int x, y;
        RGB rgb;
    } cases[] = {
        { 1, 16, { 0, 0, 0 } }, { 2, 16, { 0, 0, 255 } }, { 5, 16, { 0, 0, 255 } }, { 6, 16, { 0, 255, 0 } },
        { 25, 16, { 0, 255, 0 } }, { 26, 16, { 0, 0, 255 } }, { 29, 16, { 0, 0, 255 } }, { 30, 16, { 0, 0, 0 } },
        { 16, 5, { 0, 0, 255 } }, { 16, 6, { 0, 255, 0 } }, { 16, 26, { 0, 0, 255 } }, { 3, 3, { 0, 0, 255 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GUIPixel(c.x, c.y), c.rgb) << c.x << ", " << c.y;
}

TEST_P(GUITextureDrawTest, ANullTextureIsLoggedAndDrawsNothing)
{
    PrepareGUIPixels();
    // Capturing starts after the target is prepared, so the single expected message can only come
    // from the draw.
    NerraTest::LogCapture capture;
    DrawGUITexture(Rectf(0, 0, 32, 32), nullptr, ColorRGBA32(255, 255, 255, 255), nullptr);
    const auto messages = capture.Messages();
    // Stops the test here if nothing was logged, since messages[0] would not exist.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, LogType_Error);
    EXPECT_EQ(messages[0].text, "DrawGUITexture: texture is null");
    // The rectangle covers the whole target, so a pixel that is still black means nothing was
    // drawn.
    EXPECT_EQ(GUIPixel(16, 16), (RGB{ 0, 0, 0 }));
}

TEST_P(GUITextureDrawTest, DrawingKeepsTheMaterialsSheetAndTheValuesSetOnIt)
{
    Texture2D& texture = MakeTexture(4, 4, [](int, int) { return kGreen; });
    Nerra::Material* material = GetGUITextureMaterial();
    ASSERT_NE(material, nullptr);
    // A value the shader does not declare lives only in the sheet.
    const int undeclared = InternPropertyName("_GUITestUndeclared");
    material->SetFloat(undeclared, 3.0f);
    // The address is kept to compare later: a sheet built anew from the shader could look the same
    // but would have lost the undeclared value.
    const Prismal::PropertySheet* sheet = material->GetProperties();
    ASSERT_NE(sheet, nullptr);
    PrepareGUIPixels();
    // Two draws, so that a sheet thrown away by the first and remade by the second would show as
    // well.
    for (int draw = 0; draw < 2; ++draw)
        DrawGUITexture(Rectf(8, 8, 16, 16), &texture, ColorRGBA32(255, 255, 255, 255), material);
    EXPECT_EQ(GUIPixel(16, 16), (RGB{ 0, 255, 0 }));
    EXPECT_EQ(material->GetProperties(), sheet) << "the sheet is not made again per draw";
    EXPECT_FLOAT_EQ(material->GetFloat(undeclared), 3.0f);
}

TEST_P(GUITextureDrawTest, APaddedNonPowerOfTwoTextureIsSampledOverItsOwnTexelsOnly)
{
    // Without non-power-of-two support a 12 x 6 texture sits in a 16 x 8 device texture.
    const int npot = Nerra::GetGraphicsCaps().npotSupport;
    // The capability is global, so it is overridden only while the texture is made and put back
    // before the first ASSERT, which could leave the test early.
    Nerra::GetGraphicsCaps().npotSupport = Nerra::kNPOTNone;
    Texture2D& texture = MakeTexture(12, 6, [](int x, int) { return x < 11 ? kGreen : kRed; });
    Nerra::GetGraphicsCaps().npotSupport = npot;
    ASSERT_EQ(texture.GetGLWidth(), 16);
    Nerra::Material* material = GetGUITextureMaterial();
    ASSERT_NE(material, nullptr);
    // Overridden a second time so that the property is set under the same capability the texture
    // was made with.
    Nerra::GetGraphicsCaps().npotSupport = Nerra::kNPOTNone;
    SetGUITextureProperty(*material, texture);
    Nerra::GetGraphicsCaps().npotSupport = npot;
    const Prismal::PropertySheet::TextureProperty* entry =
        material->GetProperties()->FindTextureEntry(InternPropertyName("_MainTex"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->scaleOffsetValue, nullptr);
    // The scale is the used part of the padded texture: 12 / 16 = 0.75 across and 6 / 8 = 0.75 up.
    // With an offset of 0, sampling starts at the texture's own first texel and ends before the
    // padding.
    EXPECT_FLOAT_EQ(entry->scaleOffsetValue[0], 0.75f);
    EXPECT_FLOAT_EQ(entry->scaleOffsetValue[1], 0.75f);
    EXPECT_FLOAT_EQ(entry->scaleOffsetValue[2], 0.0f);
    EXPECT_EQ(entry->texEnv->GetTexture(), &texture);
}

namespace
{
    using ScopedRenderSettings = NerraTest::ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;
}

TEST_P(GUITextureDrawTest, ACameraDrawsItsGUILayerAfterTheSceneWithTheLargerDepthOnTop)
{
    ScopedRenderSettings settings;
    NerraTest::ScopedQualitySettings quality;
    quality->Reset();
    // This fixture does not reset the GUI registry itself, so the test does it here and once more
    // at its end.
    GUILayer::CleanupClass();
    GUILayer::InitializeClass();
    // The window gets the size of the device's target, so the camera's pixels, the hit test's
    // points and GUIPixel's positions share the same numbers.
    GetCameraRegistry().SetWindowRect(Rectf(0, 0, kSize, kSize));
    NerraTest::OwnedGameObjects made;
    Nerra::GameObject& eye = *made.Add(NerraTest::NewGameObject("Eye"));
    auto* camera = static_cast<Camera*>(AddComponentUnchecked(eye, ClassID::Camera, nullptr, nullptr));
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    auto* layer = static_cast<GUILayer*>(AddComponentUnchecked(eye, ClassID::GUILayer, nullptr, nullptr));

    Texture2D& blue = MakeTexture(2, 2, [](int, int) { return kBlue; });
    Texture2D& green = MakeTexture(2, 2, [](int, int) { return kGreen; });
    const struct
    {
        Rectf rect;
        float z;
        // The element with the larger z is queued first, so only sorting by depth can put it on
        // top. The two overlap at x 16 to 23.
        Texture2D* texture;
    } elements[] = { { Rectf(16, 0, 16, 32), 2.0f, &green }, { Rectf(0, 0, 24, 32), 1.0f, &blue } };
    for (const auto& e : elements)
    {
        Nerra::GameObject& gameObject = *made.Add(NerraTest::NewGameObject("Element"));
        NerraTest::TransformOf(gameObject).SetLocalPosition(Vector3f(0, 0, e.z));
        TestGUIElement* element = NerraTest::NewObject<TestGUIElement>();
        gameObject.AttachComponent(*element);
        element->rect = e.rect;
        element->texture = e.texture;
        GUILayer::QueueElement(true, element->GetInstanceID());
    }
    // One whole frame in the order rendering needs: culling starts and renderers are prepared
    // before the cameras render, and culling ends after them. The active target is reset last, so
    // the pixel reads that follow look at the device's own target.
    const auto frame = [&]()
    {
        device->BeginFrame();
        CullingSceneFrameStart();
        PrepareRenderersForRender();
        GetCameraRegistry().RenderCameras();
        CullingSceneFrameEnd();
        RenderTexture::SetActive(nullptr);
    };
    frame();
    EXPECT_EQ(TestGUIElement::Draws().size(), 2u);
    EXPECT_EQ(GUIPixel(8, 16), (RGB{ 0, 0, 255 }));
    // x = 20 lies in both rectangles, while 8 is only in the blue one and 28 only in the green
    // one.
    EXPECT_EQ(GUIPixel(20, 16), (RGB{ 0, 255, 0 })) << "the larger z on top";
    EXPECT_EQ(GUIPixel(28, 16), (RGB{ 0, 255, 0 }));
    // The elements' addresses were not kept, so a hit is told by its rect.x: 16 for green, 0 for
    // blue. The hit at 20 agrees with what is seen on top.
    EXPECT_EQ(static_cast<TestGUIElement*>(layer->HitTest(20, 16))->rect.x, 16.0f) << "the larger z is hit";
    EXPECT_EQ(static_cast<TestGUIElement*>(layer->HitTest(8, 16))->rect.x, 0.0f);

    // Not without an enabled layer.
    TestGUIElement::Draws().clear();
    layer->SetEnabled(false);
    frame();
    EXPECT_TRUE(TestGUIElement::Draws().empty());
    layer->SetEnabled(true);
    // Elements hold plain pointers to textures that TearDown deletes, so they go now, and before
    // the registry that lists them.
    made.DeleteAll();
    GUILayer::CleanupClass();
    GUILayer::InitializeClass();
    GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
    GetCameraRegistry().SetCurrentCamera(nullptr);
    // Shader keywords are global; whatever the camera's render switched on would otherwise carry
    // over into later tests.
    g_ShaderKeywords.Clear();
}
