// The UI renderer: its changes written straight into its canvas items (colour, vertices by reference,
// bounds, screen rectangle, matrix, material by stencil mode, texture) with the batch marked dirty; the
// stencil copies of its material; registration only with its nearest canvas; moves and re-parenting;
// destruction. The material copies need shaders built, so the cases run on the ES 2 and ES 3 devices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/UIRenderer.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

namespace
{
    using Nerra::Material;
    using NerraTest::TransformOf;
    using UI::Canvas;
    using UI::CanvasItem;
    using UI::UIRenderer;
    using UI::UIVertex;

    // Each test runs twice, once per parameter value, with true choosing ES 3 and false ES 2. The
    // fixture owns the root game objects, the two shaders, one material and one texture.
    class UIRendererTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ES2ProgramTest::SetUp();
            // A fatal failure in the base SetUp returns only from that function. Without this
            // check the shaders would be built with no working device.
            if (HasFatalFailure())
                return;
            Material::InitializeClass();
            uiShader = NerraTest::MakeObject<Shader>();
            // A failed assertion here ends SetUp early but TearDown still runs, so the members
            // below may be null by then.
            ASSERT_TRUE(uiShader->SetScriptText(NerraTest::BuiltinShaderSource("UI-Default.shader")));
            spriteShader = NerraTest::MakeObject<Shader>();
            ASSERT_TRUE(spriteShader->SetScriptText(NerraTest::BuiltinShaderSource("Sprites-Default.shader")));
            material = Material::CreateMaterial(uiShader.get(), 0);
            texture = NerraTest::MakeObject<Texture2D>();
        }
        void TearDown() override
        {
            // The game objects go first, because their renderers hold copies of the material and
            // refer to the texture. The material follows, and the shaders it is made from come
            // last.
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                NerraTest::DeleteHierarchy(*it);
            texture.reset();
            if (Object::FindLoadedObject(materialID()) != nullptr)
                DeleteObject(material);
            uiShader.reset();
            spriteShader.reset();
            ES2ProgramTest::TearDown();
        }
        // Gives 0 when SetUp stopped before the material was made, so that TearDown can ask for it
        // without reading through a null pointer.
        int materialID() const { return material != nullptr ? material->GetInstanceID() : 0; }

        // Makes a bare game object with no UI component. Each test adds its canvas and renderer
        // itself, because the order in which they appear is part of what is tested.
        Nerra::GameObject& Element(const char* name, Nerra::GameObject* parent = nullptr)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name);
            if (parent == nullptr)
                made.push_back(gameObject);
            else
                TransformOf(*gameObject).SetParent(&TransformOf(*parent));
            return *gameObject;
        }
        Canvas& AddCanvas(Nerra::GameObject& gameObject)
        {
            return *static_cast<Canvas*>(AddComponentUnchecked(gameObject, ClassID::Canvas, nullptr, nullptr));
        }
        UIRenderer& AddRenderer(Nerra::GameObject& gameObject)
        {
            return *static_cast<UIRenderer*>(AddComponentUnchecked(gameObject, ClassID::UIRenderer, nullptr, nullptr));
        }
        // A 4 x 4 quad from (0, 0).
        static std::vector<UIVertex> Quad(float size = 4.0f)
        {
            // The corners run lower left, upper left, upper right, lower right. The size scales
            // the positions only, and the texture coordinates always span 0 to 1.
            const ColorRGBA32 white(255, 255, 255, 255);
            return { UIVertex{ Vector3f(0, 0, 0), white, Vector2f(0, 0) }, UIVertex{ Vector3f(0, size, 0), white, Vector2f(0, 1) },
                UIVertex{ Vector3f(size, size, 0), white, Vector2f(1, 1) }, UIVertex{ Vector3f(size, 0, 0), white, Vector2f(1, 0) } };
        }
        // Reads a float from a material given by instance ID. A missing material gives NaN, which
        // equals nothing, so the comparison fails even where the expected value is 0.
        static float StencilValue(int materialInstance, const char* name)
        {
            Material* copy = static_cast<Material*>(Object::FindLoadedObject(materialInstance));
            return copy != nullptr ? copy->GetFloat(InternPropertyName(name)) : std::nanf("");
        }

        NerraTest::ObjectPtr<Shader> uiShader;
        NerraTest::ObjectPtr<Shader> spriteShader;
        // A plain pointer, unlike its neighbours: TearDown deletes it by hand once the renderers
        // are gone.
        Material* material = nullptr;
        NerraTest::ObjectPtr<Texture2D> texture;
        std::vector<Nerra::GameObject*> made;
    };

    // A failure is reported at these lines and not at the caller's, which is why a test with
    // several rectangles may add a scoped trace.
    void ExpectRect(const Rectf& r, float x, float y, float w, float h)
    {
        EXPECT_FLOAT_EQ(r.x, x);
        EXPECT_FLOAT_EQ(r.y, y);
        EXPECT_FLOAT_EQ(r.width, w);
        EXPECT_FLOAT_EQ(r.height, h);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, UIRendererTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(UIRendererTest, ChangesAreWrittenIntoTheItemAndTheSameColourTwiceWritesNothing)
{
    Nerra::GameObject& root = Element("canvas");
    // The canvas is moved away from the origin so that canvas space and world space differ. The
    // element is at (110, 70) in the world, but the item must show (10, 20).
    TransformOf(root).SetPosition(Vector3f(100.0f, 50.0f, 0.0f));
    Canvas& canvas = AddCanvas(root);
    Nerra::GameObject& element = Element("element", &root);
    TransformOf(element).SetLocalPosition(Vector3f(10.0f, 20.0f, 0.0f));
    UIRenderer& renderer = AddRenderer(element);
    const std::vector<UIVertex> quad = Quad();
    // The vertices are set before there is any item, so registering has to fill the new item from
    // what the renderer already holds.
    renderer.SetVertices(quad.data(), 4);
    ASSERT_EQ(renderer.Register(canvas, 0), &canvas);
    ASSERT_EQ(canvas.GetItemCount(), 1);
    EXPECT_EQ(renderer.GetFirstRegistration().canvas, &canvas);
    EXPECT_EQ(renderer.GetFirstRegistration().index, 0);
    // The link runs both ways: the renderer's registration names the canvas and the index, and the
    // canvas slot at that index points back at the registration.
    EXPECT_EQ(canvas.GetSlot(0), &renderer.GetFirstRegistration());
    const CanvasItem& item = canvas.GetItem(0);
    EXPECT_EQ(item.vertices, renderer.GetVertices()) << "a reference, not a copy";
    // The renderer copied the caller's array and the item points at the renderer's copy. The
    // caller's array may go, but the item must be given a new pointer whenever the renderer's
    // array is replaced.
    EXPECT_NE(item.vertices, quad.data());
    EXPECT_EQ(item.vertexCount, 4);
    EXPECT_EQ(item.boundsMin, Vector3f(0, 0, 0));
    EXPECT_EQ(item.boundsMax, Vector3f(4, 4, 0));
    ExpectRect(item.screenRect, 10.0f, 20.0f, 4.0f, 4.0f);
    EXPECT_FALSE(item.placeholder);
    EXPECT_EQ(item.stencilMode, 0);

    // The flag stays set until it is cleared, so it is cleared before each step that is to be
    // judged on its own.
    canvas.ClearDirty();
    renderer.SetColor(ColorRGBA32(255, 255, 255, 255));
    EXPECT_FALSE(canvas.IsBatchDirty()) << "white is the colour it has";
    renderer.SetColor(ColorRGBA32(255, 0, 0, 128));
    EXPECT_TRUE(canvas.IsBatchDirty());
    EXPECT_EQ(item.color, ColorRGBA32(255, 0, 0, 128));
    canvas.ClearDirty();
    renderer.SetColor(ColorRGBA32(255, 0, 0, 128));
    EXPECT_FALSE(canvas.IsBatchDirty());

    // More vertices: a new array, referenced again; none: the empty box.
    std::vector<UIVertex> two = Quad(2.0f);
    const std::vector<UIVertex> more = Quad(8.0f);
    two.insert(two.end(), more.begin(), more.end());
    // Eight vertices form a 2 x 2 and an 8 x 8 quad from the same corner. The box around both is 8
    // x 8, which shows that the later vertices count too.
    renderer.SetVertices(two.data(), 8);
    EXPECT_EQ(canvas.GetItem(0).vertices, renderer.GetVertices());
    EXPECT_EQ(canvas.GetItem(0).vertexCount, 8);
    ExpectRect(canvas.GetItem(0).screenRect, 10.0f, 20.0f, 8.0f, 8.0f);
    renderer.SetVertices(nullptr, 0);
    EXPECT_EQ(canvas.GetItem(0).vertices, nullptr);
    // The empty box has its minimum above its maximum, so the first point added to it would
    // replace both.
    EXPECT_EQ(canvas.GetItem(0).boundsMin.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(canvas.GetItem(0).boundsMax.x, -std::numeric_limits<float>::infinity());
}

TEST_P(UIRendererTest, AMaterialMakesTwoStencilCopiesThatGoWithIt)
{
    static const int kStencil = InternPropertyName("_Stencil");
    // Set before the renderer gets the material, because the copies take their values at that
    // moment: the mask copy keeps 2 and the unmask copy gets 2 + 1 = 3.
    material->SetFloat(kStencil, 2.0f);
    Nerra::GameObject& root = Element("canvas");
    Canvas& canvas = AddCanvas(root);
    Nerra::GameObject& element = Element("mask", &root);
    UIRenderer& renderer = AddRenderer(element);

    EXPECT_TRUE(renderer.SetMaterial(material, texture.get()));
    const int mask = renderer.GetMaskMaterialID();
    const int unmask = renderer.GetUnmaskMaterialID();
    ASSERT_NE(mask, 0);
    ASSERT_NE(unmask, 0);
    ASSERT_NE(mask, unmask);
    // The two copies are objects of their own with distinct IDs, yet both use the shader of the
    // source material.
    for (int copy : { mask, unmask })
    {
        Material* made = static_cast<Material*>(Object::FindLoadedObject(copy));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetHideFlags(), 13u);
        EXPECT_EQ(made->GetShader(), uiShader.get());
    }
    EXPECT_EQ(StencilValue(mask, "_StencilOp"), 3.0f);
    EXPECT_EQ(StencilValue(mask, "_ColorMask"), 15.0f) << "the mask copy draws colour";
    EXPECT_EQ(StencilValue(mask, "_Stencil"), 2.0f);
    EXPECT_EQ(StencilValue(unmask, "_StencilOp"), 4.0f);
    EXPECT_EQ(StencilValue(unmask, "_ColorMask"), 0.0f);
    EXPECT_EQ(StencilValue(unmask, "_Stencil"), 3.0f) << "the material's value + 1";
    // The values were written to the copies only, so other users of the material see no change.
    EXPECT_EQ(material->GetFloat(InternPropertyName("_StencilOp")), 0.0f) << "the material itself is untouched";

    // The same again changes nothing; another texture alone keeps the copies.
    EXPECT_FALSE(renderer.SetMaterial(material, texture.get()));
    // The return value says whether anything changed. The copies depend on the material alone, so
    // the texture can change with the same IDs kept, and items that hold those IDs stay right.
    EXPECT_EQ(renderer.GetMaskMaterialID(), mask);
    EXPECT_TRUE(renderer.SetMaterial(material, nullptr));
    EXPECT_EQ(renderer.GetMaskMaterialID(), mask);
    EXPECT_EQ(renderer.GetTextureID(), 0);

    // Items take the copy of their stencil mode.
    renderer.SetMask(true);
    // Puts the texture back, which the step before had set to null, so that the items have one to
    // show.
    renderer.SetMaterial(material, texture.get());
    // The second argument is the stencil mode. One renderer registers twice with the same canvas
    // and gets two items, mode 1 with the mask copy and mode 2 with the unmask copy.
    renderer.Register(canvas, 1);
    renderer.Register(canvas, 2);
    ASSERT_EQ(canvas.GetItemCount(), 2);
    EXPECT_EQ(canvas.GetItem(0).material, mask);
    EXPECT_EQ(canvas.GetItem(0).stencilMode, 1);
    EXPECT_EQ(canvas.GetItem(1).material, unmask);
    EXPECT_EQ(canvas.GetItem(1).stencilMode, 2);
    EXPECT_EQ(canvas.GetItem(1).texture, texture->GetInstanceID());

    // Null destroys both.
    EXPECT_TRUE(renderer.SetMaterial(nullptr, nullptr));
    // The IDs were kept in locals, since the renderer itself now answers 0 and could no longer say
    // which objects to look for.
    EXPECT_EQ(Object::FindLoadedObject(mask), nullptr);
    EXPECT_EQ(Object::FindLoadedObject(unmask), nullptr);
    EXPECT_EQ(renderer.GetMaskMaterialID(), 0);
    // The items stay registered, but their material is cleared in the same call, so neither of
    // them names a destroyed copy.
    EXPECT_EQ(canvas.GetItem(0).material, 0);
    EXPECT_EQ(canvas.GetItem(1).material, 0);
}

TEST_P(UIRendererTest, CopiesOfAMaterialWithoutStencilAndCopiesAlreadyGone)
{
    Material* sprite = Material::CreateMaterial(spriteShader.get(), 0);
    Nerra::GameObject& element = Element("element");
    UIRenderer& renderer = AddRenderer(element);
    // The copies are made even though this shader has no stencil property, and the unmask copy
    // does not gain one from the step that adds 1.
    renderer.SetMaterial(sprite, nullptr);
    Material* unmask = static_cast<Material*>(Object::FindLoadedObject(renderer.GetUnmaskMaterialID()));
    ASSERT_NE(unmask, nullptr);
    EXPECT_FALSE(unmask->HasProperty(InternPropertyName("_Stencil")));
    // A copy someone else destroyed is not destroyed again; a reused id that is no material is left alone.
    DeleteObject(unmask);
    // Made straight after the deletion, when the freed ID may be handed out again. The renderer
    // still remembers that ID, so it has to check what kind of object it finds before destroying
    // it.
    NerraTest::ObjectPtr<Texture2D> other = NerraTest::MakeObject<Texture2D>();
    // Changing the material makes the renderer drop its old copies: the mask copy still exists,
    // while the other ID is stale.
    renderer.SetMaterial(material, nullptr);
    EXPECT_NE(Object::FindLoadedObject(other->GetInstanceID()), nullptr);
    // The fixture knows only its own material, so this one is deleted here, after the renderer has
    // moved on to another.
    DeleteObject(sprite);
}

TEST_P(UIRendererTest, ARendererUnderANestedCanvasIsLeftToIt)
{
    Nerra::GameObject& outerObject = Element("outer");
    Canvas& outer = AddCanvas(outerObject);
    Nerra::GameObject& innerObject = Element("inner", &outerObject);
    Canvas& inner = AddCanvas(innerObject);
    Nerra::GameObject& element = Element("element", &innerObject);
    UIRenderer& renderer = AddRenderer(element);
    // Register returns the nearest canvas above the renderer, whichever canvas was passed. A
    // result that differs from the argument means that nothing was registered.
    EXPECT_EQ(renderer.Register(outer, 0), &inner);
    EXPECT_EQ(outer.GetItemCount(), 0);
    EXPECT_EQ(renderer.GetFirstRegistration().canvas, nullptr);
    // A null canvas together with index -1 is the unregistered state, the same one that is left
    // when a canvas is destroyed.
    EXPECT_EQ(renderer.GetFirstRegistration().index, -1);
    EXPECT_EQ(renderer.Register(inner, 0), &inner);
    EXPECT_EQ(inner.GetItemCount(), 1);
}

TEST_P(UIRendererTest, MovingUpdatesTheItemAndReparentingDirtiesBothCanvases)
{
    Nerra::GameObject& firstObject = Element("first");
    TransformOf(firstObject).SetPosition(Vector3f(100.0f, 50.0f, 0.0f));
    Canvas& first = AddCanvas(firstObject);
    Nerra::GameObject& secondObject = Element("second");
    Canvas& second = AddCanvas(secondObject);
    Nerra::GameObject& element = Element("element", &firstObject);
    TransformOf(element).SetLocalPosition(Vector3f(10.0f, 20.0f, 0.0f));
    UIRenderer& renderer = AddRenderer(element);
    const std::vector<UIVertex> quad = Quad();
    renderer.SetVertices(quad.data(), 4);
    renderer.Register(first, 0);
    // Both canvases start clean, so the flags below can come only from the move and later from the
    // new parent.
    first.ClearDirty();
    second.ClearDirty();

    // This is a world position. Less the canvas at (100, 50) it gives (30, 10), which the item
    // must carry both in the last column of its matrix and in its screen rectangle.
    TransformOf(element).SetPosition(Vector3f(130.0f, 60.0f, 0.0f));
    EXPECT_TRUE(first.IsBatchDirty());
    // A move changes what is drawn but not the order or the set of the items, so only the batch is
    // marked.
    EXPECT_FALSE(first.IsHierarchyDirty());
    const CanvasItem& item = first.GetItem(0);
    EXPECT_FLOAT_EQ(item.matrix.Get(0, 3), 30.0f);
    EXPECT_FLOAT_EQ(item.matrix.Get(1, 3), 10.0f);
    ExpectRect(item.screenRect, 30.0f, 10.0f, 4.0f, 4.0f);

    // Turned and scaled by its parent: the rectangle of the turned box.
    TransformOf(firstObject).SetLocalScale(Vector3f(2.0f, 3.0f, 1.0f));
    {
        SCOPED_TRACE("the canvas's own scale cancels out");
        ExpectRect(first.GetItem(0).screenRect, 30.0f, 10.0f, 4.0f, 4.0f);
    }
    // The element's own scale does count: 4 * 2 = 8 wide and 4 * 0.5 = 2 high. The corner stays at
    // (30, 10) because the quad starts at the element's origin.
    TransformOf(element).SetLocalScale(Vector3f(2.0f, 0.5f, 1.0f));
    ExpectRect(first.GetItem(0).screenRect, 30.0f, 10.0f, 8.0f, 2.0f);

    first.ClearDirty();
    // Both canvases have to hear of this: the old one still has an item for the renderer, and the
    // new one has none yet.
    TransformOf(element).SetParent(&TransformOf(secondObject));
    EXPECT_TRUE(first.IsHierarchyDirty()) << "the canvas it was registered with";
    EXPECT_TRUE(second.IsHierarchyDirty()) << "the new nearest canvas";
}

TEST_P(UIRendererTest, DestructionUnregistersAndDestroysTheCopies)
{
    Nerra::GameObject& root = Element("canvas");
    Canvas& canvas = AddCanvas(root);
    Nerra::GameObject& element = Element("element", &root);
    UIRenderer& renderer = AddRenderer(element);
    renderer.SetMaterial(material, nullptr);
    // Read now, because the renderer cannot be asked once it is destroyed.
    const int mask = renderer.GetMaskMaterialID();
    renderer.SetMask(true);
    // Two registrations, so that the destruction has to release both and not just the first.
    renderer.Register(canvas, 1);
    renderer.Register(canvas, 2);
    canvas.ClearDirty();
    // Only the component is destroyed. Its game object stays and takes a second renderer further
    // down.
    DestroyObjectChecked(&renderer);
    // The slots can still be asked for by index and hold null, so the canvas has no pointer left
    // into the destroyed renderer.
    EXPECT_EQ(canvas.GetSlot(0), nullptr);
    EXPECT_EQ(canvas.GetSlot(1), nullptr);
    EXPECT_TRUE(canvas.IsBatchDirty());
    EXPECT_TRUE(canvas.IsHierarchyDirty());
    EXPECT_EQ(Object::FindLoadedObject(mask), nullptr);

    // A canvas that goes first releases the registrations that point at it.
    UIRenderer& next = AddRenderer(element);
    next.Register(canvas, 0);
    // The opposite order: the canvas component goes while the renderer lives on. The registration
    // must be reset, or the renderer would later write its changes through a dangling pointer.
    DestroyObjectChecked(&canvas);
    EXPECT_EQ(next.GetFirstRegistration().canvas, nullptr);
    EXPECT_EQ(next.GetFirstRegistration().index, -1);
}
