// The canvas through the hooks its class installs: a root overlay canvas fitted to the screen, the root
// list in depth order, the gathering of renderers with masks and nested canvases, the effective alpha, the
// rebuilds, and what the overlay hook draws, read back from the ES 2 and ES 3 devices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIRenderer.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    using Nerra::Material;
    using NerraTest::TransformOf;
    using UI::Canvas;
    using UI::CanvasItem;
    using UI::UIRenderer;
    using UI::UIVertex;

    // Also the size of the sample picture, so a full-screen quad shows one texel per pixel.
    constexpr int kSize = 16;

    // Gives an empty string when the file cannot be opened, which the caller has to check. Binary
    // mode keeps the PNG bytes as they are.
    std::string ReadSourceFile(const char* relative)
    {
        std::ifstream in(NerraBuild::SourcePath(relative), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    struct Rgb
    {
        int r, g, b;
    };

    // Runs each test once on the ES 2 device and once on the ES 3 device. Tests build a hierarchy
    // with Element, AddCanvas and Quad, drive it through the player loop hooks or by Gather, and
    // then check items or the pixels of a 16 x 16 frame. The fixture keeps the root objects and
    // materials it hands out and deletes them in TearDown.
    class CanvasTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            if (Nerra::GetScreenManagerPtr() == nullptr)
                Nerra::CreateScreenManager();
            Nerra::ScreenManagerIPhone::SetScreenSizeFromSurface(kSize, kSize);
            ES2ProgramTest::SetUp();
            // A failed assertion in the base SetUp ends that function alone, so this one has to
            // stop by itself.
            if (HasFatalFailure())
                return;
            Material::InitializeClass();
            shader = NerraTest::MakeObject<Shader>();
            ASSERT_TRUE(shader->SetScriptText(NerraTest::BuiltinShaderSource("UI-Default.shader")));
            ASSERT_TRUE(shader->IsSupported());
            ASSERT_TRUE(UI::CanvasList::Exists()) << "made by the canvas class's initialisation";
            // Quads without a picture of their own sample white.
            whiteTexture = NerraTest::MakeObject<Texture2D>();
            ASSERT_TRUE(whiteTexture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    whiteTexture->SetPixel(0, x, y, ColorRGBAf(1, 1, 1, 1));
            whiteTexture->Apply(false, false);
        }
        void TearDown() override
        {
            // Roots go last made first and take their children with them. This comes before the
            // materials, textures and shader, which the renderers still use until then.
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                NerraTest::DeleteHierarchy(*it);
            EXPECT_TRUE(UI::CanvasList::Get().empty()) << "removed canvases leave the root list";
            for (Material* material : materials)
                if (Object::FindLoadedObject(material->GetInstanceID()) == material)
                    DeleteObject(material);
            texture.reset();
            whiteTexture.reset();
            shader.reset();
            ES2ProgramTest::TearDown();
            Nerra::ScreenManagerIPhone::ResetPlatformState();
        }

        // Without a parent the object is a root and is noted for TearDown; a child is not, since
        // deleting the root's hierarchy covers it.
        Nerra::GameObject& Element(const char* name, Nerra::GameObject* parent = nullptr, bool active = true)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, active);
            if (parent == nullptr)
                made.push_back(gameObject);
            else
                TransformOf(*gameObject).SetParent(&TransformOf(*parent));
            return *gameObject;
        }
        Canvas& AddCanvas(Nerra::GameObject& gameObject, int mode = Canvas::kRenderOverlay)
        {
            Canvas& canvas = *static_cast<Canvas*>(AddComponentUnchecked(gameObject, ClassID::Canvas, nullptr, nullptr));
            if (canvas.GetRenderMode() != mode)
            {
                canvas.SetRenderMode(mode);
                // The root list orders overlay roots only when they move: place it by its key again.
                UI::CanvasList::Sort();
            }
            return canvas;
        }
        // A UI material whose stencil reference is the value given.
        Material* UIMaterial(float stencil = 0.0f)
        {
            // The stencil reference is a material property, so the mask drawing test gives the
            // child a material of its own with reference 1. TearDown deletes the materials
            // collected here.
            Material* material = Material::CreateMaterial(shader.get(), 0);
            material->SetFloat(InternPropertyName("_Stencil"), stencil);
            materials.push_back(material);
            return material;
        }
        // A renderer drawing the quad (x0, y0)-(x1, y1) of its local space in the tint.
        UIRenderer& Quad(Nerra::GameObject& gameObject, float x0, float y0, float x1, float y1, ColorRGBA32 tint,
            Material* material, Texture* withTexture = nullptr)
        {
            UIRenderer& renderer =
                *static_cast<UIRenderer*>(AddComponentUnchecked(gameObject, ClassID::UIRenderer, nullptr, nullptr));
            const ColorRGBA32 white(255, 255, 255, 255);
            // The tint can show unchanged because the vertices are white; the UVs run from 0 to 1
            // so that a picture fills the quad once.
            const UIVertex quad[4] = { UIVertex{ Vector3f(x0, y0, 0), white, Vector2f(0, 0) },
                UIVertex{ Vector3f(x0, y1, 0), white, Vector2f(0, 1) }, UIVertex{ Vector3f(x1, y1, 0), white, Vector2f(1, 1) },
                UIVertex{ Vector3f(x1, y0, 0), white, Vector2f(1, 0) } };
            renderer.SetVertices(quad, 4);
            renderer.SetColor(tint);
            renderer.SetMaterial(material, withTexture != nullptr ? withTexture : whiteTexture.get());
            return renderer;
        }
        // Clears and runs the overlay hook the canvas class installed; the frame with y up.
        std::vector<uint8_t> DrawOverlayFrame()
        {
            const float black[4] = { 0, 0, 0, 0 };
            device->SetViewport(0, 0, kSize, kSize);
            // Stencil 0 matters as much as the colour: masks raise it from there, and materials
            // with reference 0 draw where no mask is open.
            device->Clear(Nerra::kGfxClearAll, black, 1.0f, 0);
            PlayerLoopHooks::Hook overlay = GetPlayerLoopHooks().canvasOverlay;
            // The check reports a missing hook without ending the test, so the call needs its own
            // null test.
            EXPECT_EQ(overlay, &UI::CanvasManager::DrawOverlayCanvases);
            if (overlay != nullptr)
                overlay();
            std::vector<uint8_t> frame(size_t(kSize) * kSize * 4);
            EXPECT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, frame.data()));
            return frame;
        }
        static Rgb At(const std::vector<uint8_t>& frame, int x, int y)
        {
            // Rows of 16 pixels at 4 bytes: pixel (2, 8) starts at (8 x 16 + 2) x 4 = 520.
            const uint8_t* p = &frame[(size_t(y) * kSize + size_t(x)) * 4];
            return Rgb{ p[0], p[1], p[2] };
        }
        // The tolerance is per channel and leaves room for rounding on the device. A miss is
        // reported and the test goes on, so that one run shows the other pixels too.
        static void ExpectPixel(const std::vector<uint8_t>& frame, int x, int y, Rgb want, int tolerance = 2)
        {
            const Rgb got = At(frame, x, y);
            EXPECT_TRUE(std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                        std::abs(got.b - want.b) <= tolerance)
                << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << "," << got.b << " against "
                << want.r << "," << want.g << "," << want.b;
        }
        static float GUIZTestMode()
        {
            const float* value = Prismal::GetGlobalProperties()->FindFloat(InternPropertyName("nerra_GUIZTestMode"));
            return value != nullptr ? *value : -1.0f;
        }

        NerraTest::ObjectPtr<Shader> shader;
        NerraTest::ObjectPtr<Texture2D> texture;
        NerraTest::ObjectPtr<Texture2D> whiteTexture;
        std::vector<Material*> materials;
        std::vector<Nerra::GameObject*> made;
    };

    const ColorRGBA32 kRed(255, 0, 0, 255);
    const ColorRGBA32 kGreen(0, 255, 0, 255);
    const ColorRGBA32 kBlue(0, 0, 255, 255);
    const ColorRGBA32 kWhite(255, 255, 255, 255);
}

INSTANTIATE_TEST_SUITE_P(Devices, CanvasTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(CanvasTest, TheUpdateHookFitsARootOverlayCanvasToTheScreen)
{
    // Replaces the 16 x 16 screen of SetUp, so that width and height differ and a swap would show.
    Nerra::ScreenManagerIPhone::SetScreenSizeFromSurface(1024, 768);
    Nerra::GameObject& overlayObject = Element("overlay");
    auto& rect = *static_cast<UI::RectTransform*>(AddComponentUnchecked(overlayObject, ClassID::RectTransform, nullptr, nullptr));
    Canvas& overlay = AddCanvas(overlayObject);
    overlay.SetScaleFactor(2.0f);
    Nerra::GameObject& cameraObject = Element("camera canvas");
    auto& cameraRect = *static_cast<UI::RectTransform*>(AddComponentUnchecked(cameraObject, ClassID::RectTransform, nullptr, nullptr));
    AddCanvas(cameraObject, Canvas::kRenderCamera);

    ASSERT_EQ(GetPlayerLoopHooks().canvasUpdate, &UI::CanvasManager::UpdateCanvases);
    GetPlayerLoopHooks().canvasUpdate();
    // With a scale factor of 2 the size is 1024 / 2 by 768 / 2, and the local scale of 2 brings it
    // back to the full screen. Anchors at 0 with the pivot in the middle make the position the
    // screen's centre, (512, 384).
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0, 0));
    EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0, 0));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(512, 384));
    EXPECT_EQ(rect.GetPosition(), Vector2f(512, 384));
    EXPECT_EQ(TransformOf(overlayObject).GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(cameraRect.GetSizeDelta(), Vector2f(100, 100)) << "a camera canvas keeps its rectangle";
    EXPECT_EQ(TransformOf(cameraObject).GetLocalScale(), Vector3f(1, 1, 1));

    // The consistency check clamps what a file may hold.
    overlay.SetAlpha(1.5f);
    // The screen size is divided by this factor, so 0 must not get that far; the floor is 0.001.
    // Alpha is held within 0 to 1.
    overlay.SetScaleFactor(0.0f);
    overlay.CheckConsistency();
    EXPECT_EQ(overlay.GetAlpha(), 1.0f);
    EXPECT_EQ(overlay.GetScaleFactor(), 0.001f);
    overlay.SetAlpha(-0.5f);
    overlay.CheckConsistency();
    EXPECT_EQ(overlay.GetAlpha(), 0.0f);
}

TEST_P(CanvasTest, RootsAreListedAndDrawnLargestDepthFirst)
{
    Material* material = UIMaterial();
    const float depths[] = { 5.0f, 1.0f, 3.0f };
    const ColorRGBA32 tints[] = { kRed, kGreen, kBlue };
    std::vector<Canvas*> roots;
    for (int i = 0; i < 3; ++i)
    {
        Nerra::GameObject& root = Element("root");
        // Moved before the canvas is added, so the canvas is listed by its final z from the start.
        TransformOf(root).SetPosition(Vector3f(0, 0, depths[i]));
        roots.push_back(&AddCanvas(root));
        // Each covers the left part of the screen, a smaller part for a smaller depth.
        Nerra::GameObject& quad = Element("quad", &root);
        TransformOf(quad).SetLocalPosition(Vector3f(0, 0, 0));
        Quad(quad, 0, 0, 4.0f + 4.0f * depths[i] / 2.0f, 16, tints[i], material);
    }
    // A reference to the live list, so the checks further down see it re-sorted without asking for
    // it again.
    const dynamic_array<Canvas*>& list = UI::CanvasList::Get();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], roots[0]);
    EXPECT_EQ(list[1], roots[2]);
    EXPECT_EQ(list[2], roots[1]);

    // z 5 draws first (14 wide), then 3 (10 wide), then 1 (6 wide) on top.
    const std::vector<uint8_t> frame = DrawOverlayFrame();
    EXPECT_EQ(GUIZTestMode(), 8.0f);
    // The three quads share this pixel, and the canvas drawn last, at z 1, wins. The next samples
    // lie past the edges at 6, 10 and 14 in turn, so one quad fewer covers each.
    ExpectPixel(frame, 2, 8, Rgb{ 0, 255, 0 });
    ExpectPixel(frame, 8, 8, Rgb{ 0, 0, 255 });
    ExpectPixel(frame, 12, 8, Rgb{ 255, 0, 0 });
    ExpectPixel(frame, 15, 8, Rgb{ 0, 0, 0 });

    // Less than 0.0001 along z keeps the key; more re-sorts.
    TransformOf(roots[1]->GetGameObject()).SetPosition(Vector3f(0, 0, 1.00005f));
    EXPECT_EQ(roots[1]->GetSortKey(), 1.0f);
    TransformOf(roots[1]->GetGameObject()).SetPosition(Vector3f(0, 0, 4.0f));
    EXPECT_EQ(roots[1]->GetSortKey(), 4.0f);
    EXPECT_EQ(list[1], roots[1]);
    // An equal key goes after the canvases listed with it.
    Nerra::GameObject& same = Element("same depth");
    TransformOf(same).SetPosition(Vector3f(0, 0, 4.0f));
    // (A camera canvas: the list holds both kinds, and only overlay roots re-sort it.)
    Canvas& equal = AddCanvas(same, Canvas::kRenderCamera);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1], roots[1]);
    EXPECT_EQ(list[2], &equal);

    // The camera hook sets its depth test even without a camera canvas, and draws no overlay canvas.
    GetPlayerLoopHooks().canvasBeforeRender();
    EXPECT_EQ(GUIZTestMode(), 4.0f);
}

TEST_P(CanvasTest, MasksCloseAfterTheirDescendantsInnermostFirst)
{
    Material* material = UIMaterial();
    Nerra::GameObject& root = Element("canvas");
    Canvas& canvas = AddCanvas(root);
    Nerra::GameObject& maskObject = Element("mask", &root);
    UIRenderer& mask = Quad(maskObject, 0, 0, 4, 4, kWhite, material);
    // A mask takes part twice: an item with stencilMode 1 opens it before its descendants and one
    // with stencilMode 2 closes it after them. It needs two registrations for that, one for each
    // place in the item list.
    mask.SetMask(true);
    Nerra::GameObject& first = Element("first", &maskObject);
    UIRenderer& child1 = Quad(first, 0, 0, 4, 4, kWhite, material);
    Nerra::GameObject& second = Element("second", &maskObject);
    UIRenderer& child2 = Quad(second, 0, 0, 4, 4, kWhite, material);
    Nerra::GameObject& siblingObject = Element("sibling", &root);
    UIRenderer& sibling = Quad(siblingObject, 0, 0, 4, 4, kWhite, material);
    canvas.Gather();

    struct Expected
    {
        const UIRenderer* renderer;
        int stencil;
    };
    // Checks both directions of the link: the slot at i points at the renderer's registration, and
    // that registration holds i as its index. The first or second registration is picked by
    // whether the item closes a mask.
    auto expectItems = [&](const std::vector<Expected>& want) {
        ASSERT_EQ(canvas.GetItemCount(), int(want.size()));
        for (size_t i = 0; i < want.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "item " << i);
            EXPECT_EQ(canvas.GetItem(int(i)).stencilMode, want[i].stencil);
            const UI::CanvasRendererRegistration* slot = canvas.GetSlot(int(i));
            ASSERT_NE(slot, nullptr);
            const UI::CanvasRendererRegistration& mine =
                want[i].stencil == 2 ? want[i].renderer->GetSecondRegistration() : want[i].renderer->GetFirstRegistration();
            EXPECT_EQ(slot, &mine);
            EXPECT_EQ(mine.index, int(i));
        }
    };
    expectItems({ { &mask, 1 }, { &child1, 0 }, { &child2, 0 }, { &mask, 2 }, { &sibling, 0 } });
    EXPECT_EQ(canvas.GetItem(0).material, mask.GetMaskMaterialID());
    EXPECT_EQ(canvas.GetItem(3).material, mask.GetUnmaskMaterialID());
    // Gathering settles the hierarchy flag. The batch flag stays up because the items changed and
    // no mesh has been built from them yet.
    EXPECT_FALSE(canvas.IsHierarchyDirty());
    EXPECT_TRUE(canvas.IsBatchDirty());

    // Two nested masks open at the end of the walk: the inner closes first.
    DestroyObjectChecked(&sibling);
    // child2 is the last thing in the hierarchy, so no later item closes it or the mask around it;
    // the end of the walk has to close both.
    child2.SetMask(true);
    canvas.Gather();
    expectItems({ { &mask, 1 }, { &child1, 0 }, { &child2, 1 }, { &child2, 2 }, { &mask, 2 } });

    // Two sibling masks in a row: the first stays open under the second and closes after it.
    child2.SetMask(false);
    Nerra::GameObject& second2 = Element("second mask", &root);
    UIRenderer& mask2 = Quad(second2, 0, 0, 4, 4, kWhite, material);
    mask2.SetMask(true);
    Nerra::GameObject& last = Element("last", &root);
    UIRenderer& after = Quad(last, 0, 0, 4, 4, kWhite, material);
    TransformOf(first).SetParent(&TransformOf(root));
    TransformOf(second).SetParent(&TransformOf(root));
    // Hierarchy now: mask, mask 2, last, first, second (the re-parented ones at the end).
    canvas.Gather();
    // The sibling object is still in the hierarchy between the two masks but lost its renderer, so
    // it adds no item. Both masks close before the item of last, which is under neither.
    expectItems({ { &mask, 1 }, { &mask2, 1 }, { &mask2, 2 }, { &mask, 2 }, { &after, 0 }, { &child1, 0 }, { &child2, 0 } });
}

TEST_P(CanvasTest, AMaskCutsItsChildrenToItsPixelsUntilItsUnmaskItem)
{
    Nerra::GameObject& root = Element("canvas");
    AddCanvas(root);
    Nerra::GameObject& maskObject = Element("mask", &root);
    Quad(maskObject, 4, 4, 12, 12, kBlue, UIMaterial(0)).SetMask(true);
    Nerra::GameObject& child = Element("child", &maskObject);
    // Drawn where the mask raised the stencil to 1.
    Quad(child, 0, 0, 16, 16, kRed, UIMaterial(1));
    Nerra::GameObject& sibling = Element("sibling", &root);
    // Drawn where the stencil is back at 0: the right half, mask included.
    Quad(sibling, 8, 0, 16, 16, kGreen, UIMaterial(0));
    const std::vector<uint8_t> frame = DrawOverlayFrame();
    ExpectPixel(frame, 6, 6, Rgb{ 255, 0, 0 });   // in the mask: the child
    ExpectPixel(frame, 2, 2, Rgb{ 0, 0, 0 });     // outside: cut
    ExpectPixel(frame, 2, 14, Rgb{ 0, 0, 0 });
    // The pixel lies in the mask and in both quads. Without the closing item its stencil would
    // still be 1, the green quad with reference 0 would be rejected and the pixel would stay red.
    ExpectPixel(frame, 10, 6, Rgb{ 0, 255, 0 });  // the mask closed: the sibling draws over it
    ExpectPixel(frame, 14, 2, Rgb{ 0, 255, 0 });
}

TEST_P(CanvasTest, NestedCanvasesDrawAtTheirPlaceholderWithTheParentsAlpha)
{
    Material* material = UIMaterial();
    Nerra::GameObject& root = Element("canvas");
    Canvas& canvas = AddCanvas(root);
    // Alpha multiplies down the canvases: the nested one, at 0.5 itself, draws at 0.5 x 0.5 =
    // 0.25.
    canvas.SetAlpha(0.5f);
    Nerra::GameObject& before = Element("before", &root);
    Quad(before, 0, 0, 8, 16, kRed, material);
    Nerra::GameObject& nestedObject = Element("nested", &root);
    Canvas& nested = AddCanvas(nestedObject);
    nested.SetAlpha(0.5f);
    EXPECT_EQ(nested.GetParentCanvas(), &canvas);
    ASSERT_EQ(canvas.GetNestedCanvases().size(), 1u);
    Nerra::GameObject& inner = Element("inner", &nestedObject);
    UIRenderer& innerRenderer = Quad(inner, 4, 0, 12, 16, kWhite, material);
    // A nested canvas whose renderers all belong to a deeper canvas: no placeholder, not drawn.
    Nerra::GameObject& emptyObject = Element("empty", &root);
    // Its lone descendant renderer belongs to deep, the nearest canvas above it, so this canvas
    // has nothing of its own. With no placeholder for it in the root, drawing does not reach deep
    // either.
    Canvas& empty = AddCanvas(emptyObject);
    Nerra::GameObject& deepObject = Element("deep", &emptyObject);
    Canvas& deep = AddCanvas(deepObject);
    Nerra::GameObject& deepQuad = Element("deep quad", &deepObject);
    Quad(deepQuad, 14, 0, 16, 16, kWhite, material);

    const std::vector<uint8_t> frame = DrawOverlayFrame();
    int placeholders = 0;
    for (int i = 0; i < canvas.GetItemCount(); ++i)
        placeholders += canvas.GetItem(i).placeholder ? 1 : 0;
    EXPECT_EQ(placeholders, 1);
    // One item for the red quad and one for the placeholder. The inner renderer is listed in the
    // nested canvas, not in the root.
    EXPECT_EQ(canvas.GetItemCount(), 2);
    EXPECT_EQ(nested.GetSortKey(), 0.0f);
    // -1 is the key of a nested canvas that got no placeholder.
    EXPECT_EQ(empty.GetSortKey(), -1.0f);
    EXPECT_EQ(innerRenderer.GetFirstRegistration().canvas, &nested);
    EXPECT_EQ(deep.GetItemCount(), 0) << "never gathered: nothing drew it";
    // Red at 0.5 over black; the nested white at 0.25 over it.
    ExpectPixel(frame, 2, 8, Rgb{ 128, 0, 0 });
    // White at 0.25 over red 128 gives 128 x 0.75 + 255 x 0.25, about 160, in red, and about 64 in
    // green and blue. The wider tolerance covers the alphas being cut to whole numbers on the way.
    ExpectPixel(frame, 6, 8, Rgb{ 159, 64, 64 }, 3);
    ExpectPixel(frame, 10, 8, Rgb{ 64, 64, 64 }, 3);
    ExpectPixel(frame, 15, 8, Rgb{ 0, 0, 0 });
}

TEST_P(CanvasTest, ATexturedQuadIsEachTexelTimesTheTintAndInactiveRenderersAreDrawn)
{
    texture = NerraTest::MakeObject<Texture2D>();
    const std::string png = ReadSourceFile("Tools/SampleData/SampleSprite.png");
    ASSERT_FALSE(png.empty());
    ASSERT_TRUE(texture->LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), false, false));
    texture->SetFilterMode(0);
    // Room for 256 texels, so the picture must be 16 x 16.
    std::vector<ColorRGBA32> texels(16 * 16);
    ASSERT_TRUE(texture->GetPixels32(0, texels.data()));
    Nerra::GameObject& root = Element("canvas");
    AddCanvas(root);
    Nerra::GameObject& element = Element("picture", &root, false);
    const ColorRGBA32 tint(255, 128, 64, 255);
    Quad(element, 0, 0, 16, 16, tint, UIMaterial(), texture.get());
    const std::vector<uint8_t> frame = DrawOverlayFrame();
    int covered = 0, wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const ColorRGBA32& t = texels[size_t(y) * 16 + size_t(x)];
            const float a = float(t.a) / 255.0f;
            // Expected blend over black: texel x tint x texel alpha. A green of 200 under the
            // tint's 128 gives 200 x 128 / 255 = 100 at full alpha and 50 at half.
            const Rgb want{ int(std::lround(t.r * 255.0f / 255.0f * a)), int(std::lround(t.g * 128.0f / 255.0f * a)),
                int(std::lround(t.b * 64.0f / 255.0f * a)) };
            covered += t.a > 0 ? 1 : 0;
            const Rgb got = At(frame, x, y);
            if (std::abs(got.r - want.r) > 3 || std::abs(got.g - want.g) > 3 || std::abs(got.b - want.b) > 3)
                if (++wrong <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << got.r << "," << got.g << "," << got.b << " against "
                                  << want.r << "," << want.g << "," << want.b;
        }
    // A transparent picture would match a black frame, so the test also asks for more than 50
    // visible texels.
    EXPECT_GT(covered, 50);
    EXPECT_EQ(wrong, 0);
}

TEST_P(CanvasTest, FramesWithoutAChangeRebuildNothingAndAColourChangeRebuildsOnce)
{
    Nerra::GameObject& root = Element("canvas");
    Canvas& canvas = AddCanvas(root);
    Nerra::GameObject& element = Element("element", &root);
    UIRenderer& renderer = Quad(element, 0, 0, 8, 8, kRed, UIMaterial());
    DrawOverlayFrame();
    ASSERT_NE(canvas.GetBatchedMesh().GetMesh(), nullptr);
    // A rebuild makes a new mesh with a new instance ID, so an unchanged id shows that nothing was
    // rebuilt. The update hook runs between frames as well, since it must not mark an unchanged
    // canvas dirty.
    const int built = canvas.GetBatchedMesh().GetMesh()->GetInstanceID();
    GetPlayerLoopHooks().canvasUpdate();
    DrawOverlayFrame();
    GetPlayerLoopHooks().canvasUpdate();
    const std::vector<uint8_t> same = DrawOverlayFrame();
    EXPECT_EQ(canvas.GetBatchedMesh().GetMesh()->GetInstanceID(), built) << "the same mesh object";
    ExpectPixel(same, 4, 4, Rgb{ 255, 0, 0 });

    // The tint is baked into the mesh's vertices, so a new colour needs a new mesh. The extra
    // frame below checks that the rebuild also cleared the dirty state.
    renderer.SetColor(kGreen);
    const std::vector<uint8_t> changed = DrawOverlayFrame();
    const int rebuilt = canvas.GetBatchedMesh().GetMesh()->GetInstanceID();
    EXPECT_NE(rebuilt, built);
    ExpectPixel(changed, 4, 4, Rgb{ 0, 255, 0 });
    DrawOverlayFrame();
    EXPECT_EQ(canvas.GetBatchedMesh().GetMesh()->GetInstanceID(), rebuilt);

    // A canvas that is switched off draws nothing and drops its mesh and items.
    canvas.SetEnabled(false);
    EXPECT_EQ(canvas.GetBatchedMesh().GetMesh(), nullptr);
    EXPECT_EQ(canvas.GetItemCount(), 0);
    // The renderer outlives the canvas's item list, so its link has to be cleared; it is gathered
    // afresh when the canvas is switched on again, and keeps its green.
    EXPECT_EQ(renderer.GetFirstRegistration().canvas, nullptr);
    ExpectPixel(DrawOverlayFrame(), 4, 4, Rgb{ 0, 0, 0 });
    canvas.SetEnabled(true);
    ExpectPixel(DrawOverlayFrame(), 4, 4, Rgb{ 0, 255, 0 });
}

TEST_P(CanvasTest, TheStoredFormEndsWithAlphaModeCameraAndThreeBytesAndReadsBackTheSame)
{
    Nerra::GameObject& root = Element("canvas");
    Canvas& canvas = AddCanvas(root, Canvas::kRenderCamera);
    canvas.SetAlpha(0.75f);
    canvas.SetRenderMode(Canvas::kRenderOverlay);
    canvas.SetNormals(true);
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    WriteObjectToBuffer(canvas, stored);
    // m_Alpha, m_RenderMode, m_Camera (file id, path id), m_Normals, m_PositionUVs, m_PixelPerfect, alignment.
    uint8_t tail[20] = {};
    const float alpha = 0.75f;
    std::memcpy(tail, &alpha, 4);
    tail[16] = 1;
    tail[18] = 1;
    ASSERT_GE(stored.size(), sizeof(tail));
    EXPECT_EQ(std::memcmp(stored.data() + stored.size() - sizeof(tail), tail, sizeof(tail)), 0);

    NerraTest::ObjectPtr<Canvas> copy = NerraTest::MakeObject<Canvas>();
    ReadObjectFromBuffer(*copy, stored);
    EXPECT_EQ(copy->GetAlpha(), 0.75f);
    EXPECT_EQ(copy->GetRenderMode(), Canvas::kRenderOverlay);
    EXPECT_TRUE(copy->GetNormals());
    EXPECT_FALSE(copy->GetPositionUVs());
    EXPECT_TRUE(copy->GetPixelPerfect());
    dynamic_array<uint8_t> again(kMemTempAlloc);
    // Writing the copy again compares the whole object, with the parts before the tail that the
    // getters do not cover.
    WriteObjectToBuffer(*copy, again);
    ASSERT_EQ(again.size(), stored.size());
    EXPECT_EQ(std::memcmp(again.data(), stored.data(), stored.size()), 0);

    // A damaged alpha (NaN) reads as it stands and the consistency check makes it 0.
    const uint32_t nan = 0x7fc00000u;
    std::memcpy(stored.data() + stored.size() - sizeof(tail), &nan, 4);
    ReadObjectFromBuffer(canvas, stored);
    EXPECT_TRUE(std::isnan(canvas.GetAlpha()));
    canvas.CheckConsistency();
    EXPECT_EQ(canvas.GetAlpha(), 0.0f);
}

TEST_P(CanvasTest, DetachingARecordMarksTheCanvasDirtyEvenWhenItIsListedNowhere)
{
    Nerra::GameObject& root = Element("canvas");
    Canvas& canvas = AddCanvas(root);
    // A new canvas may be dirty already; clearing the flags makes sure that what is seen
    // afterwards comes from Detach.
    canvas.ClearDirty();
    UI::CanvasRendererRegistration record;
    UI::CanvasRendererRegistration::Detach(record, canvas);
    EXPECT_TRUE(canvas.IsBatchDirty());
    EXPECT_TRUE(canvas.IsHierarchyDirty());
    // Attaching grows both lists by doubling from one.
    UI::CanvasRendererRegistration records[3];
    // Capacity goes 1, 2, 4 for the three records, and indices follow the order of attaching.
    for (UI::CanvasRendererRegistration& r : records)
        UI::CanvasRendererRegistration::Attach(r, canvas);
    EXPECT_EQ(records[2].index, 2);
    EXPECT_EQ(canvas.GetItemCapacity(), 4u);
    // The slot is emptied and not filled by the next record, so the indices of later records go on
    // matching their slots.
    UI::CanvasRendererRegistration::Detach(records[1], canvas);
    EXPECT_EQ(canvas.GetSlot(1), nullptr);
    EXPECT_EQ(records[1].canvas, nullptr);
    EXPECT_EQ(records[1].index, -1);
    // The records are locals, so the canvas must let go of them before they end with the test. The
    // pass also has to get over the empty slot 1.
    canvas.DetachAllRenderers();
    EXPECT_EQ(records[0].canvas, nullptr);
    EXPECT_EQ(records[2].index, -1);
    EXPECT_EQ(canvas.GetItemCount(), 0);
}
