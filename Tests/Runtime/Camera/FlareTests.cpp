// Lens flares without a device: the flare asset's defaults, type tree and stored form, the atlas cells of the
// layouts, the flare manager's entries and per-camera fades (screen, occlusion and fade rules), and the
// entries that lights and LensFlare components keep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/Flare.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/RecordingRaycast.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    using ScopedRenderSettings = NerraTest::ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;

    // An expected direct child of a type tree node. The flags are bits that must be set, not the
    // whole mask: 0 checks nothing about them, and further bits on the node do not fail the test.
    struct TreeField
    {
        const char* name;
        const char* type;
        uint32_t flags;
        int byteSize;   // -1: not checked
    };

    // Compares the direct children in order and goes no deeper; nested nodes take another call on
    // the child. The count is asserted first, so expected[i++] stays in range. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    void ExpectFields(const TypeTree& tree, const std::vector<TreeField>& expected)
    {
        ASSERT_EQ(tree.children.size(), expected.size());
        size_t i = 0;
        for (const TypeTree& child : tree.children)
        {
            const TreeField& field = expected[i++];
            EXPECT_EQ(child.fieldName, field.name);
            EXPECT_EQ(child.typeName, field.type) << field.name;
            EXPECT_EQ(child.metaFlags & field.flags, field.flags) << field.name;
            if (field.byteSize != -1)
            {
                EXPECT_EQ(child.byteSize, field.byteSize) << field.name;
            }
        }
    }

    // The flare manager, the camera registry and the playing flag are global, so what one test
    // sets would reach the next. The fixture resets them and owns what the tests make: game
    // objects in m_Made, assets and loose components in m_Objects.
    class FlareTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // Starting from an empty manager makes the first handle 0, which the reuse test relies
            // on.
            CleanupFlareManager();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 100, 100));
        }
        void TearDown() override
        {
            // Game objects go first, so the lights and lens flares on them are gone before the
            // flare assets they refer to are deleted.
            for (Nerra::GameObject* gameObject : m_Made)
                DestroyObjectChecked(gameObject);
            for (Object* object : m_Objects)
                DeleteObject(object);
            // The camera made current by MakeCamera was destroyed above; the registry must not
            // keep pointing at it.
            GetCameraRegistry().SetCurrentCamera(nullptr);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            SetIsWorldPlaying(true);
            CleanupFlareManager();
        }

        // Makes a game object that TearDown destroys; a test must not destroy it itself, since
        // m_Made keeps the plain pointer.
        Nerra::GameObject& NewObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            m_Made.push_back(gameObject);
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            return *gameObject;
        }
        // A perspective camera at the origin looking along +z (60 degrees, far plane 100), made current.
        Camera& MakeCamera()
        {
            Nerra::GameObject& eye = NewObject("Eye");
            Camera* camera = static_cast<Camera*>(AddComponentUnchecked(eye, ClassID::Camera, nullptr, nullptr));
            camera->SetFar(100.0f);
            // The flare manager's Update takes no camera: it fades for the current one, so a test
            // that skips this step sees no fade change.
            GetCameraRegistry().SetCurrentCamera(camera);
            return *camera;
        }
        // Each call gives a separate asset, so a test can write one flare and read it into
        // another. It has no game object and is therefore kept in m_Objects.
        Flare& MakeFlare()
        {
            Flare* flare = NerraTest::NewObject<Flare>();
            m_Objects.push_back(flare);
            return *flare;
        }

        std::vector<Nerra::GameObject*> m_Made;
        std::vector<Object*> m_Objects;
    };
}

TEST_F(FlareTest, AFlareAssetHasOneDefaultElementAndItsStoredForm)
{
    Flare& flare = MakeFlare();
    ASSERT_EQ(flare.GetElements().size(), 1u);
    const FlareElement& element = flare.GetElements()[0];
    EXPECT_EQ(element.m_ImageIndex, 0u);
    EXPECT_EQ(element.m_Position, 0.0f);
    EXPECT_EQ(element.m_Size, 0.5f);
    // The default colour is white with an alpha of 0, not an opaque white.
    EXPECT_EQ(element.m_Color, ColorRGBAf(1, 1, 1, 0));
    EXPECT_TRUE(element.m_UseLightColor && element.m_Zoom && element.m_Fade);
    EXPECT_FALSE(element.m_Rotate);
    EXPECT_EQ(flare.GetTextureLayout(), 0);
    EXPECT_TRUE(flare.GetUseFog());

    TypeTree tree;
    GenerateTypeTree(flare, tree);
    EXPECT_EQ(tree.fieldName, "Base");
    EXPECT_EQ(tree.typeName, "Flare");
    ExpectFields(tree, { { "m_Name", "string", 0, -1 }, { "m_FlareTexture", "PPtr<Texture>", 0x800, -1 },
        { "m_TextureLayout", "int", 0x800, 4 }, { "m_Elements", "vector", 0x800, -1 }, { "m_UseFog", "bool", 0, 1 } });
    // ExpectFields cannot show that a bit is missing, since its flags only name bits that must be
    // set. The absence of 0x800 on this field needs its own check.
    EXPECT_EQ(FindFieldByPath(tree, "m_UseFog")->metaFlags & 0x800, 0u);
    // A vector is stored as one child named Array, which holds the size and then a description of
    // one element. The element's own fields are therefore children of the last child of the array
    // node.
    const TypeTree* array = FindFieldByPath(tree, "m_Elements.Array");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->typeName, "Array");
    ExpectFields(*array, { { "size", "int", 0, 4 }, { "data", "FlareElement", 0, -1 } });
    ExpectFields(array->children.back(), { { "m_ImageIndex", "unsigned int", 0x800, 4 },
        { "m_Position", "float", 0x800, 4 }, { "m_Size", "float", 0x800, 4 }, { "m_Color", "ColorRGBA", 0x800, 16 },
        { "m_UseLightColor", "bool", 0, 1 }, { "m_Rotate", "bool", 0, 1 }, { "m_Zoom", "bool", 0, 1 },
        { "m_Fade", "bool", 0, 1 } });

    // 32 bytes an element; the fields read back as written.
    dynamic_array<uint8_t> one(kMemTempAlloc), three(kMemTempAlloc);
    // Written while the flare still has its single default element; this length is the base for
    // the size check below.
    WriteObjectToBuffer(flare, one);
    FlareElement second;
    second.m_ImageIndex = 7;
    second.m_Position = 2.0f;
    second.m_Color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    second.m_UseLightColor = false;
    second.m_Rotate = true;
    // The element variable refers into the flare's own list. The braces copy it before the list is
    // replaced, and it must not be read after this call. The local second stays valid and is
    // compared further down.
    flare.SetElements({ element, second, element });
    flare.SetTextureLayout(3);
    flare.SetUseFog(false);
    WriteObjectToBuffer(flare, three);
    // An element takes 4 + 4 + 4 + 16 bytes for index, position, size and colour and 4 x 1 for the
    // flags, 32 in all. Going from one element to three adds 2 x 32 = 64, while the layout and fog
    // fields keep their size.
    EXPECT_EQ(three.size(), one.size() + 64);
    Flare& copy = MakeFlare();
    ReadObjectFromBuffer(copy, three);
    ASSERT_EQ(copy.GetElements().size(), 3u);
    // The middle element is the one that differs from the defaults, so a read that kept default
    // values or mixed up the order would show here.
    const FlareElement& read = copy.GetElements()[1];
    EXPECT_EQ(read.m_ImageIndex, 7u);
    EXPECT_EQ(read.m_Position, 2.0f);
    EXPECT_EQ(read.m_Color, second.m_Color);
    EXPECT_FALSE(read.m_UseLightColor);
    EXPECT_TRUE(read.m_Rotate);
    EXPECT_EQ(copy.GetTextureLayout(), 3);
    EXPECT_FALSE(copy.GetUseFog());
}

TEST_F(FlareTest, ALensFlareHasItsDefaultsAndTypeTree)
{
    // Made without a game object, the component is never active, so it holds no manager entry and
    // its handle stays -1.
    LensFlare* lens = NerraTest::NewObject<LensFlare>();
    m_Objects.push_back(lens);
    EXPECT_EQ(lens->GetColor(), ColorRGBAf(1, 1, 1, 0));
    EXPECT_EQ(lens->GetBrightness(), 1.0f);
    EXPECT_EQ(lens->GetFadeSpeed(), 3.0f);
    // 6 is binary 110, which sets the bits of layers 1 and 2.
    EXPECT_EQ(lens->GetIgnoreLayers(), 6u);
    EXPECT_FALSE(lens->GetDirectional());
    EXPECT_EQ(lens->GetHandle(), -1);
    TypeTree tree;
    GenerateTypeTree(*lens, tree);
    EXPECT_EQ(tree.typeName, "LensFlare");
    ExpectFields(tree, { { "m_GameObject", "PPtr<GameObject>", 0, -1 }, { "m_Enabled", "UInt8", 0, 1 },
        { "m_Flare", "PPtr<Flare>", 0x800, -1 }, { "m_Color", "ColorRGBA", 0x800, -1 },
        { "m_Brightness", "float", 0, 4 }, { "m_FadeSpeed", "float", 0, 4 }, { "m_IgnoreLayers", "BitField", 0, -1 },
        { "m_Directional", "bool", 0, 1 } });
}

TEST(FlareAtlas, EachLayoutCutsItsCellsWithTheHalfTexelInset)
{
    // The expected edges are in the order GetAtlasCell writes them: both horizontal ones first,
    // then both vertical ones.
    struct Case
    {
        int layout;
        uint32_t image;
        float u0, u1, t0, t1;
    };
    // The two insets differ, so swapped axes cannot pass unnoticed.
    const float hx = 0.01f, hy = 0.02f;
    // Layout 0, image 3 is the right end of the third row: horizontally 0.01 to 0.49, vertically
    // 0.77 to 0.98. In layout 1 the images 0 to 2 are inset at their upper bounds only, while 3
    // and 6 are inset on both sides. Layout 4 is a 3 x 3 grid counted down the columns: image 5 =
    // 1 x 3 + 2 lies in the middle column, last row.
    const Case cases[] = {
        { 0, 0, hx, 1 - hx, hy, 0.5f - hy },
        { 0, 1, hx, 0.5f - hx, 0.5f + hy, 0.75f - hy },
        { 0, 2, 0.5f + hx, 1 - hx, 0.5f + hy, 0.75f - hy },
        { 0, 3, hx, 0.5f - hx, 0.75f + hy, 1 - hy },
        { 1, 0, 0, 1 - hx, 0, 0.5f - hy },
        { 1, 1, 0, 0.5f - hx, 0.5f, 0.75f - hy },
        { 1, 2, 0, 0.5f - hx, 0.75f, 1 - hy },
        { 1, 3, 0.5f + hx, 0.75f - hx, 0.5f + hy, 0.625f - hy },
        { 1, 6, 0.75f + hx, 1 - hx, 0.625f + hy, 0.75f - hy },
        { 2, 0, hx, 1 - hx, hy, 1 - hy },
        // A 2 x 2 grid runs down a column first: image 1 is the left column's lower cell, image 2 the right
        // column's upper one.
        { 3, 1, hx, 0.5f - hx, 0.5f + hy, 1 - hy },
        { 3, 2, 0.5f + hx, 1 - hx, hy, 0.5f - hy },
        { 4, 5, 1.0f / 3 + hx, 2.0f / 3 - hx, 2.0f / 3 + hy, 1 - hy },
        // A layout below 0 from a damaged file cuts like layout 0.
        { -3, 0, hx, 1 - hx, hy, 0.5f - hy },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " image " << c.image);
        float cell[4];
        Flare::GetAtlasCell(c.layout, c.image, hx, hy, cell);
        EXPECT_NEAR(cell[0], c.u0, 1e-6f);
        EXPECT_NEAR(cell[1], c.u1, 1e-6f);
        EXPECT_NEAR(cell[2], c.t0, 1e-6f);
        EXPECT_NEAR(cell[3], c.t1, 1e-6f);
    }
}

TEST_F(FlareTest, AFreedEntryIsReusedWithItsCameraFadesBackAtZero)
{
    Camera& camera = MakeCamera();
    FlareManager& manager = GetFlareManager();
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ(manager.AddFlare(), 1);
    const FlareEntry& fresh = manager.GetEntry(1);
    // A new entry has every bit set in both masks; real layers arrive with the first UpdateFlare.
    EXPECT_EQ(fresh.layerMask, ~0u);
    EXPECT_EQ(fresh.ignoreLayers, ~0u);
    EXPECT_EQ(fresh.fadeSpeed, 3.0f);
    EXPECT_TRUE(fresh.used);
    manager.AddCamera(camera);
    ASSERT_TRUE(manager.HasCamera(camera));
    // The null flare shows that fades are kept without an asset. Layer mask 1 and ignored layers 6
    // share no bit, so the entries may be seen. A speed of 3 passes the full fade in one update
    // and is held at 1.
    for (int handle : { 0, 1 })
        manager.UpdateFlare(handle, nullptr, Vector3f(0, 0, 10), false, 1, ColorRGBAf(1, 1, 1, 1), 3, 1, 6);
    // Outside a playing world each update steps by the whole fade speed.
    SetIsWorldPlaying(false);
    manager.Update();
    EXPECT_EQ(manager.GetFade(camera, 0), 1.0f);
    EXPECT_EQ(manager.GetFade(camera, 1), 1.0f);

    // Removing marks the entry as unused and leaves the list at two entries, so handle 1 keeps its
    // meaning. The next AddFlare takes the free slot 0 and must clear that slot's fade, or the new
    // flare would start fully lit.
    manager.RemoveFlare(0);
    EXPECT_FALSE(manager.GetEntry(0).used);
    EXPECT_EQ(manager.GetEntryCount(), 2);
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ(manager.GetFade(camera, 0), 0.0f);
    EXPECT_EQ(manager.GetFade(camera, 1), 1.0f);
    // With no free slot left the list grows, and the camera that is already registered gets a zero
    // fade for the new handle.
    EXPECT_EQ(manager.AddFlare(), 2);
    EXPECT_EQ(manager.GetFade(camera, 2), 0.0f);
    // Registering again starts the camera's fades over.
    manager.AddCamera(camera);
    EXPECT_EQ(manager.GetFade(camera, 1), 0.0f);
    manager.RemoveCamera(camera);
    EXPECT_FALSE(manager.HasCamera(camera));
    // Handles nobody holds change nothing.
    manager.UpdateFlare(17, nullptr, Vector3f(1, 2, 3), true, 1, ColorRGBAf(), 3, 1, 0);
    manager.RemoveFlare(-1);
    // Neither the unused handle 17 nor -1 has grown the list or freed an entry.
    EXPECT_EQ(manager.GetEntryCount(), 3);
}

TEST_F(FlareTest, AFlareFadesInAtItsSpeedAndOutAtHalfOfIt)
{
    Camera& camera = MakeCamera();
    FlareManager& manager = GetFlareManager();
    manager.AddCamera(camera);
    const int handle = manager.AddFlare();
    SetIsWorldPlaying(false);
    // The speed of 0.3 is small enough for single steps to show, unlike the 3 used in the other
    // tests.
    auto place = [&](const Vector3f& position) {
        manager.UpdateFlare(handle, nullptr, position, false, 1, ColorRGBAf(1, 1, 1, 1), 0.3f, 1, 6);
    };
    place(Vector3f(1, 1, 10));
    // Four steps of 0.3 would give 1.2; the fade stops at 1 and stays there.
    const float in[] = { 0.3f, 0.6f, 0.9f, 1.0f, 1.0f };
    for (float expected : in)
    {
        manager.Update();
        EXPECT_NEAR(manager.GetFade(camera, handle), expected, 1e-6f);
    }
    // At a depth of 10 the view reaches about 10 x tan 30 = 5.77 to the side, so x = 50 is well
    // off the screen.
    place(Vector3f(50, 0, 10));
    // Fading out takes 0.15 a step: 1 goes to 0.85 and on to 0.1, and the next step would pass
    // below 0 and is held there.
    const float out[] = { 0.85f, 0.7f, 0.55f, 0.4f, 0.25f, 0.1f, 0.0f, 0.0f };
    for (float expected : out)
    {
        manager.Update();
        EXPECT_NEAR(manager.GetFade(camera, handle), expected, 1e-6f);
    }
    // A camera the manager does not know keeps nothing.
    Camera& other = *static_cast<Camera*>(AddComponentUnchecked(NewObject("Other"), ClassID::Camera, nullptr, nullptr));
    GetCameraRegistry().SetCurrentCamera(&other);
    manager.Update();
    EXPECT_EQ(manager.GetFade(other, handle), 0.0f);
}

TEST_F(FlareTest, TheScreenTestAndTheOcclusionRayDecideWhatIsVisible)
{
    Camera& camera = MakeCamera();
    // Moving the camera off the origin tells world positions from camera-relative ones in the
    // screen test and in the ray.
    NerraTest::TransformOf(camera.GetGameObject()).SetPosition(Vector3f(1, 2, 3));
    const Vector3f eye(1, 2, 3);
    FlareManager& manager = GetFlareManager();
    manager.AddCamera(camera);
    SetIsWorldPlaying(false);
    // The asked flag says whether a ray is cast at all. Entries off the screen or on an ignored
    // layer are settled before the ray, so they leave no query.
    struct Case
    {
        const char* name;
        Vector3f position;   // a direction for directional entries
        bool directional;
        uint32_t layerMask;
        bool visible;
        bool asked;
        Vector3f rayDirection;
        float rayLength;
    };
    const Vector3f ahead = Vector3f(0.5f, -0.5f, 20);
    // The far plane is at 100, so 101 ahead is out. At a depth of 10, x = 30 is beyond the
    // half-width of about 5.77. A directional entry casts its ray against its direction, with a
    // fixed length of 10000. Mask 1 << 2 = 4 shares a bit with the ignored layers 6 and is
    // dropped.
    const Case cases[] = {
        { "a point on screen", eye + ahead, false, 1, true, true, Normalize(ahead), Magnitude(ahead) },
        { "a point beyond the far plane", eye + Vector3f(0, 0, 101), false, 1, false, false, {}, 0 },
        { "a point beside the view", eye + Vector3f(30, 0, 10), false, 1, false, false, {}, 0 },
        { "a direction ahead", Vector3f(0, 0, 1), true, 1, true, true, Vector3f(0, 0, -1), 10000 },
        // Behind the camera it still passes: the direction and its opposite project alike; the ray goes the
        // opposite way.
        { "a direction behind", Vector3f(0, 0, -1), true, 1, true, true, Vector3f(0, 0, 1), 10000 },
        { "on an ignored layer", eye + ahead, false, 1u << 2, false, false, {}, 0 },
    };
    for (bool hit : { false, true })
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (hit ? " behind a collider" : ""));
            NerraTest::RecordingRaycast raycast;
            raycast.hit = hit;
            // The slot freed by the case before is reused with its fade at 0, so each case starts
            // dark and one step of 3 decides between 0 and 1.
            const int handle = manager.AddFlare();
            manager.UpdateFlare(handle, nullptr, c.position, c.directional, 1, ColorRGBAf(1, 1, 1, 1), 3,
                c.layerMask, 6);
            manager.Update();
            EXPECT_EQ(manager.GetFade(camera, handle), c.visible && !hit ? 1.0f : 0.0f);
            ASSERT_EQ(raycast.queries.size(), c.asked ? 1u : 0u);
            if (c.asked)
            {
                const NerraTest::RaycastQuery& query = raycast.queries[0];
                EXPECT_NEAR(Magnitude(query.ray.origin - eye), 0.0f, 1e-5f);
                EXPECT_NEAR(Magnitude(query.ray.direction - c.rayDirection), 0.0f, 1e-5f);
                EXPECT_NEAR(query.length, c.rayLength, 1e-3f);
                // The ray is given the complement of the ignored layers: colliders on layers 1 and
                // 2 do not hide the flare.
                EXPECT_EQ(query.layerMask, int(~6u));
            }
            // An entry left behind would cast its own ray in the next case and upset the query
            // count.
            manager.RemoveFlare(handle);
        }
    }
    // Without a ray-cast module nothing hides a flare (the physics start-up may have installed one).
    IRaycast* const engineRaycast = GetIRaycast();
    SetIRaycast(nullptr);
    const int handle = manager.AddFlare();
    manager.UpdateFlare(handle, nullptr, eye + ahead, false, 1, ColorRGBAf(1, 1, 1, 1), 3, 1, 6);
    manager.Update();
    EXPECT_EQ(manager.GetFade(camera, handle), 1.0f);
    // The ray-cast module is global, so the one found above is put back for later tests.
    SetIRaycast(engineRaycast);
}

TEST_F(FlareTest, ALightWithAFlareKeepsAnEntryWhileItIsActiveAndEnabled)
{
    ScopedRenderSettings settings;
    Flare& flare = MakeFlare();
    Nerra::GameObject& lamp = NewObject("Lamp", Vector3f(1, 2, 3));
    lamp.SetLayer(4);
    Light& light = *static_cast<Light*>(AddComponentUnchecked(lamp, ClassID::Light, nullptr, nullptr));
    light.SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    light.SetIntensity(2);
    EXPECT_EQ(light.GetFlareID(), -1);
    // Having a flare asset is what makes the light take an entry; until here its handle was -1.
    light.SetFlare(&flare);
    const int handle = light.GetFlareID();
    ASSERT_NE(handle, -1);
    const FlareEntry& entry = GetFlareManager().GetEntry(handle);
    EXPECT_EQ(entry.flare.GetInstanceID(), flare.GetInstanceID());
    EXPECT_EQ(entry.position, Vector3f(1, 2, 3));
    EXPECT_FALSE(entry.directional);
    // Brightness and fade speed come from the render settings. The light's intensity enters
    // through the scaled colour instead.
    EXPECT_EQ(entry.brightness, settings->GetFlareStrength());
    EXPECT_EQ(entry.fadeSpeed, settings->GetFlareFadeSpeed());
    EXPECT_EQ(entry.color, light.GetScaledColor());
    // The entry holds the layer as a mask: layer 4 becomes bit 4, which is 16.
    EXPECT_EQ(entry.layerMask, 1u << 4);
    EXPECT_EQ(entry.ignoreLayers, 6u);

    // A directional light's flare is its forward axis.
    light.SetType(kLightTypeDirectional);
    // A quarter turn about y, with sin 45 and cos 45 as its parts: it carries the forward axis +z
    // onto +x, the value expected below.
    NerraTest::TransformOf(lamp).SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    // Changing the type and the rotation updates the entry in place; a new handle here would mean
    // the old entry was given up.
    EXPECT_EQ(light.GetFlareID(), handle);
    EXPECT_TRUE(GetFlareManager().GetEntry(handle).directional);
    EXPECT_NEAR(Magnitude(GetFlareManager().GetEntry(handle).position - Vector3f(1, 0, 0)), 0.0f, 1e-5f);

    // Disabling frees the slot and sets the handle to -1. Enabling takes the first free slot,
    // which is the same one because no other entry was added in between.
    light.SetEnabled(false);
    EXPECT_EQ(light.GetFlareID(), -1);
    EXPECT_FALSE(GetFlareManager().GetEntry(handle).used);
    light.SetEnabled(true);
    EXPECT_EQ(light.GetFlareID(), handle);
}

TEST_F(FlareTest, ALensFlareComponentFollowsItsTransformAndSettings)
{
    Flare& flare = MakeFlare();
    Nerra::GameObject& holder = NewObject("Holder", Vector3f(4, 5, 6));
    LensFlare& lens = *static_cast<LensFlare*>(AddComponentUnchecked(holder, ClassID::LensFlare, nullptr, nullptr));
    // Unlike a light, the component takes its entry as soon as it is added, before it has a flare.
    const int handle = lens.GetHandle();
    ASSERT_NE(handle, -1);
    lens.SetFlare(&flare);
    lens.SetBrightness(0.5f);
    lens.SetColor(ColorRGBAf(0, 1, 0, 1));
    lens.SetIgnoreLayers(0);
    const FlareEntry& entry = GetFlareManager().GetEntry(handle);
    EXPECT_EQ(entry.flare.GetInstanceID(), flare.GetInstanceID());
    EXPECT_EQ(entry.position, Vector3f(4, 5, 6));
    EXPECT_EQ(entry.brightness, 0.5f);
    EXPECT_EQ(entry.color, ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(entry.fadeSpeed, 3.0f);
    // The holder was left on layer 0, so its mask is bit 0.
    EXPECT_EQ(entry.layerMask, 1u);
    EXPECT_EQ(entry.ignoreLayers, 0u);
    // The entry follows the move at once, without a manager update or a frame in between.
    NerraTest::TransformOf(holder).SetPosition(Vector3f(7, 8, 9));
    EXPECT_EQ(GetFlareManager().GetEntry(handle).position, Vector3f(7, 8, 9));
    // For a directional flare the position field holds the forward axis, here the unrotated +z,
    // and the place (7, 8, 9) is no longer used.
    lens.SetDirectional(true);
    EXPECT_NEAR(Magnitude(GetFlareManager().GetEntry(handle).position - Vector3f(0, 0, 1)), 0.0f, 1e-6f);
    lens.SetEnabled(false);
    EXPECT_EQ(lens.GetHandle(), -1);
    EXPECT_FALSE(GetFlareManager().GetEntry(handle).used);
}

TEST_F(FlareTest, AFlareLayerRegistersItsCameraWhileEnabled)
{
    Camera& camera = MakeCamera();
    Nerra::Component* layer = AddComponentUnchecked(camera.GetGameObject(), ClassID::FlareLayer, nullptr, nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(GetFlareManager().HasCamera(camera));
    // Enabling and disabling the layer alone registers and removes the camera; the camera itself
    // stays enabled throughout.
    static_cast<Behaviour*>(layer)->SetEnabled(false);
    EXPECT_FALSE(GetFlareManager().HasCamera(camera));
    static_cast<Behaviour*>(layer)->SetEnabled(true);
    EXPECT_TRUE(GetFlareManager().HasCamera(camera));
    // Without the flare shader no material is made: the manager never draws.
    EXPECT_EQ(GetFlareManager().GetMaterial(), nullptr);
}
