// Particle renderers drawn by real cameras on the ES 2 (false) and ES 3 (true) devices, checked by the
// pixels read back and the device's frame statistics: quad modes, the size limit, sheet tiles, normals,
// sorting, gathering of renderer-less children, shared and split chunks, refused chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Renderers/CullingScene.h"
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
#include "Tests/Runtime/Camera/CameraFrameTestSupport.h"
#include "Tests/Runtime/Camera/LitSceneTestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

using Nerra::Material;

namespace
{
    using ScopedRenderSettings = NerraTest::ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;

    // The headless context and the camera window are both this size, and the pixel coordinates and
    // pixel counts in the tests depend on it.
    constexpr int kSize = 64;
    const float kPi = 3.14159265f;

    // A one-pass shader showing one vertex input as a colour, value * 0.5 + 0.5 per channel, unblended.
    std::string ShowingShader(const char* name, const char* shown)
    {
        // The chosen input is evaluated at each vertex and interpolated. Near a corner a pixel
        // therefore shows nearly that vertex's value, and further in a mix.
        const std::string body = std::string("void main() { gl_Position = glstate_matrix_mvp * _glesVertex; shown = ") + shown + "; }\n";
        const std::string inputs = "_glesVertex;\nATTR vec4 _glesMultiTexCoord0;\nATTR vec3 _glesNormal;\nATTR vec4 _glesTANGENT;\n"
                                   "uniform highp mat4 glstate_matrix_mvp;\n";
        // Builds the vertex and fragment text for one shading language. The two versions differ in
        // their qualifiers and in how the fragment stage names its output, so those come in as
        // arguments.
        auto stage = [&](const char* attr, const char* out, const char* in, const char* colour) {
            std::string in2 = "ATTR vec4 " + inputs;
            // The loop ends because neither replacement, "attribute" or "in", contains the
            // upper-case marker it searches for.
            for (size_t at; (at = in2.find("ATTR")) != std::string::npos;)
                in2.replace(at, 4, attr);
            return "#ifdef VERTEX\n" + in2 + out + " highp vec4 shown;\n" + body + "#endif\n#ifdef FRAGMENT\n" + in +
                   " highp vec4 shown;\n" + colour + "#endif\n";
        };
        const std::string es2 = stage("attribute", "varying", "varying",
            "void main() { gl_FragColor = shown * 0.5 + 0.5; }\n");
        const std::string es3 = stage("in", "out", "in",
            "out lowp vec4 color;\nvoid main() { color = shown * 0.5 + 0.5; }\n");
        // The pass has no blend state, so a pixel holds the encoded value itself: (v * 0.5 + 0.5)
        // * 255, which is 191 for 0.5 and 128 for 0. Culling is off, so a quad turned away from
        // the camera still shows.
        return std::string("Shader \"") + name + "\" {\nSubShader { Tags { \"Queue\"=\"Transparent\" }\n" +
               "Pass { Cull Off ZWrite Off Program \"vp\" {\nSubProgram \"gles \" { \"!!GLES\n" + es2 +
               "\" }\nSubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + es3 + "\" }\n} } }\nFallback Off\n}\n";
    }

    // Gives the sheet a constant frame as a share of the whole sheet: 0.3 with 8 tiles means 2.4
    // tiles. The polynomials are rebuilt after the scalar is set so that they match the new value.
    void SetFrame(UVModule& sheet, float frame)
    {
        sheet.frameOverTime.minMaxState = kMMCScalar;
        sheet.frameOverTime.scalar = frame;
        sheet.frameOverTime.BuildPolynomials();
    }

    // Builds a particle halfway through its life, 5 of 10, with an upright axis. The fixed seed
    // gives particles the same random values unless a test replaces it through Seeded.
    ParticleSystemParticle Particle(const Vector3f& position, float size, const ColorRGBA32& color,
        float rotation = 0.0f, const Vector3f& velocity = Vector3f(0, 0, 0))
    {
        ParticleSystemParticle p = {};
        p.position = position;
        p.velocity = velocity;
        p.axisOfRotation = Vector3f(0, 1, 0);
        p.rotation = rotation;
        p.size = size;
        p.color = color;
        p.randomSeed = 7;
        p.lifetime = 5.0f;
        p.startLifetime = 10.0f;
        return p;
    }

    // Gives each test a fresh GL context, device, settings and material resources, and takes them
    // down in dependency order. Objects made through the helpers are recorded in made or objects
    // so that TearDown can remove them, also after a failed assertion. The bool parameter selects
    // the device.
    class ParticleRendererTest : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            SetIsWorldPlaying(true);
            std::string error;
            // The context comes first because the device is created on top of it. A failed
            // assertion leaves SetUp at once, so no device is built without a context.
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, kSize, kSize, GetParam(), error)) << error;
            device.reset(GetParam() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            Nerra::SetGfxDevice(device.get());
            Prismal::InitializeGlobals();
            device->BeginFrame();
            ASSERT_NO_FATAL_FAILURE(NerraTest::InitializeMaterialResources(files));
            settings = std::make_unique<ScopedRenderSettings>();
            quality = std::make_unique<NerraTest::ScopedQualitySettings>();
            (*quality)->Reset();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kSize, kSize));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            UpdateRenderersInUpdateList();
            // This material is given no texture, so what it draws shows the particle's own colour.
            white = &MakeMaterial(NerraTest::BuiltinShaderSource("Particles-AlphaBlended.shader"));
        }
        void TearDown() override
        {
            RenderTexture::SetActive(nullptr);
            // Ids are kept and not pointers because tests destroy some of these objects
            // themselves, such as the first camera or the 6000-particle system. The lookup finds
            // nothing for those ids and they are passed over.
            for (int id : made)
            {
                if (Object* gameObject = Object::FindLoadedObject(id))
                    DestroyObjectChecked(gameObject);
            }
            // The game objects are gone by now. Their queued updates and scene removals are worked
            // off before the materials, shaders and meshes they drew with are destroyed below.
            UpdateRenderersInUpdateList();
            if (CullingScene* scene = GetCullingScene())
                scene->ProcessPendingRemovals();
            CullingSceneFrameEnd();
            // The order of this list matters: materials stand in front of the shaders and textures
            // they use, so they go first.
            for (Object* object : objects)
                DestroyObjectChecked(object);
            settings.reset();
            quality.reset();
            NerraTest::ReleaseMaterialResources(files);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            g_ShaderKeywords.Clear();
            Prismal::CleanupGlobals();
            // The global pointer is cleared before the device is deleted, and the context goes
            // last because the device was created on it.
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            Nerra::DestroyHeadlessGLContext(context);
        }

        Nerra::GameObject& NewObject(const char* name)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            made.push_back(gameObject->GetInstanceID());
            return *gameObject;
        }
        // A perspective camera whose half view height at distance d is tanHalf * d.
        Camera& MakeCamera(float tanHalf, const Vector3f& position = Vector3f(0, 0, 0),
            const Quaternionf& rotation = Quaternionf(0, 0, 0, 1), float far = 100.0f)
        {
            Nerra::GameObject& gameObject = NewObject("Camera");
            NerraTest::TransformOf(gameObject).SetPosition(position);
            NerraTest::TransformOf(gameObject).SetRotation(rotation);
            // This local hides the fixture's list of ids with the same name. NewObject has already
            // recorded the camera's object there.
            Camera* made = static_cast<Camera*>(AddComponentUnchecked(gameObject, ClassID::Camera, nullptr, nullptr));
            made->SetOrthographic(false);
            // The field of view is given in degrees and covers the full angle. For tanHalf 0.2 it
            // is about 22.6 degrees, and at distance 10 the view is 2 * 0.2 * 10 = 4 units high.
            made->SetFov(2.0f * std::atan(tanHalf) * 180.0f / kPi);
            made->SetNear(0.3f);
            made->SetFar(far);
            made->SetClearFlags(Camera::kSolidColor);
            made->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            // PixelAt and ExpectAt project through the camera made last, so a test that replaces
            // its camera needs no further step.
            camera = made;
            return *made;
        }
        Material& MakeMaterial(const std::string& text, Texture2D* texture = nullptr)
        {
            Shader* shader = NerraTest::NewObject<Shader>();
            EXPECT_TRUE(shader->SetScriptText(text));
            objects.push_back(shader);
            Material* material = Material::CreateMaterial(shader, 0);
            // Inserting at the front puts the material before its shader, and before a texture
            // made earlier, in the order TearDown destroys them.
            objects.insert(objects.begin(), material);
            if (texture != nullptr)
                material->SetTexture(InternPropertyName("_MainTex"), texture);
            return *material;
        }
        // 2 x 2 point-sampled texels: (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white.
        Texture2D& MakeCornerTexture()
        {
            Texture2D* texture = NerraTest::NewObject<Texture2D>();
            texture->Reset();
            objects.insert(objects.begin(), texture);
            EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
            // The last two integers are x and y, so (0, 1, 0) is the green texel at the bottom
            // right. Four different colours make a turn or a mirror image visible from the
            // corners.
            texture->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
            texture->SetPixel(0, 1, 0, ColorRGBAf(0, 1, 0, 1));
            texture->SetPixel(0, 0, 1, ColorRGBAf(0, 0, 1, 1));
            texture->SetPixel(0, 1, 1, ColorRGBAf(1, 1, 1, 1));
            texture->SetFilterMode(0);
            texture->Apply(false, false);
            return *texture;
        }
        // A system on a new object; its renderer draws with material.
        ParticleSystem& MakeSystem(const char* name, Material& material, const Vector3f& position = Vector3f(0, 0, 0),
            bool localSpace = false)
        {
            Nerra::GameObject& gameObject = NewObject(name);
            NerraTest::TransformOf(gameObject).SetPosition(position);
            std::string error;
            auto* system = static_cast<ParticleSystem*>(AddComponentByName(gameObject, "ParticleSystem", &error));
            EXPECT_NE(system, nullptr) << error;
            // With localSpace false, particle positions are world positions and the object's own
            // position does not move them.
            system->GetMainSettings().moveWithTransform = localSpace;
            // The tests supply the particles through SetParticles, so the system must not start by
            // itself and emit more.
            system->GetMainSettings().playOnAwake = false;
            system->AwakeAfterLoad(4);
            ParticleSystemRenderer& renderer = RendererOf(*system);
            renderer.SetMaterial(PPtr<Material>(&material), 0);
            // The size limit is lifted out of the way, so quads get the size the particle asks
            // for. The test of the limit sets a lower value afterwards.
            renderer.SetMaxParticleSize(100.0f);
            return *system;
        }
        static ParticleSystemRenderer& RendererOf(ParticleSystem& system)
        {
            auto* renderer = static_cast<ParticleSystemRenderer*>(
                system.GetGameObject().GetComponentDerived(ClassID::ParticleSystemRenderer));
            EXPECT_NE(renderer, nullptr);
            return *renderer;
        }
        // A system without a renderer of its own under parent.
        ParticleSystem& MakeChildSystem(ParticleSystem& parent, const Vector3f& localPosition, bool localSpace)
        {
            Nerra::GameObject& gameObject = NewObject("child");
            auto* system = static_cast<ParticleSystem*>(AddComponentUnchecked(gameObject, ClassID::ParticleSystem, nullptr, nullptr));
            system->GetMainSettings().moveWithTransform = localSpace;
            system->GetMainSettings().playOnAwake = false;
            system->AwakeAfterLoad(4);
            // The renderer a new system adds for itself goes.
            if (Object* renderer = gameObject.GetComponentDerived(ClassID::ParticleSystemRenderer))
                DestroyObjectChecked(renderer);
            EXPECT_EQ(gameObject.GetComponentDerived(ClassID::ParticleSystemRenderer), nullptr);
            // The parent is set before the local position, so that position is measured from the
            // parent and not from the scene's origin.
            NerraTest::TransformOf(gameObject).SetParent(&NerraTest::TransformOf(parent.GetGameObject()));
            NerraTest::TransformOf(gameObject).SetLocalPosition(localPosition);
            return *system;
        }
        void SetParticles(ParticleSystem& system, const std::vector<ParticleSystemParticle>& particles)
        {
            system.SetParticles(particles.data(), particles.size());
        }
        // The end of a particle frame for the listed systems (their boxes go to their renderers), then
        // one frame of every camera.
        void Frame(std::initializer_list<ParticleSystem*> systems)
        {
            for (ParticleSystem* system : systems)
            {
                // The box must be computed before EndUpdate hands it to the renderer; in the other
                // order the renderer would receive the box from before the particles were
                // replaced.
                system->UpdateBounds(system->GetParticles());
                system->EndUpdate();
            }
            // Resetting here limits the counts that Stats returns to the one frame rendered next.
            device->ResetFrameStats();
            NerraTest::RenderCamerasFrame(*device);
        }

        // y counts from the bottom of the image: in the billboard test row 46 is near the top edge
        // of the quad and row 17 near its bottom.
        std::vector<uint8_t> Pixel(int x, int y)
        {
            std::vector<uint8_t> rgba(4);
            device->CaptureScreenshot(x, y, 1, 1, rgba.data());
            return rgba;
        }
        std::vector<uint8_t> PixelAt(const Vector3f& world) { return NerraTest::ReadPixelAt(*device, *camera, world); }
        void ExpectPixel(int x, int y, std::vector<int> rgb, const char* what, int tolerance = 3)
        {
            NerraTest::ExpectPixelNear(Pixel(x, y), rgb, what, tolerance);
        }
        void ExpectAt(const Vector3f& world, std::vector<int> rgb, const char* what, int tolerance = 3)
        {
            NerraTest::ExpectPixelNear(PixelAt(world), rgb, what, tolerance);
        }
        // Counts pixels with some colour in them. Cameras clear to black, so this is the covered
        // area; alpha is ignored because the background has alpha 1.
        int LitPixels()
        {
            std::vector<uint8_t> rgba(size_t(kSize * kSize * 4));
            device->CaptureScreenshot(0, 0, kSize, kSize, rgba.data());
            int lit = 0;
            for (size_t i = 0; i < rgba.size(); i += 4)
                lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
            return lit;
        }
        const Nerra::GfxDeviceStats::DrawStats& Stats() { return device->GetFrameStats().GetDrawStats(); }

        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDeviceGLES> device;
        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
        std::unique_ptr<ScopedRenderSettings> settings;
        std::unique_ptr<NerraTest::ScopedQualitySettings> quality;
        std::vector<int> made;
        std::vector<Object*> objects;
        Material* white = nullptr;
        Camera* camera = nullptr;
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, ParticleRendererTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(ParticleRendererTest, ABillboardCoversItsSquareWithTheTextureCornersTurnsClockwiseAndIsTintedByItsColour)
{
    // At distance 10 the view is 4 units high over 64 pixels: 16 pixels a unit; the size-2 quad covers
    // pixels 16..47 on both axes.
    MakeCamera(0.2f);
    Texture2D& corners = MakeCornerTexture();
    Material& material = MakeMaterial(NerraTest::BuiltinShaderSource("Particles-AlphaBlended.shader"), &corners);
    ParticleSystem& system = MakeSystem("Billboard", material);
    SetParticles(system, { Particle(Vector3f(0, 0, 10), 2.0f, ColorRGBA32(255, 255, 255, 255)) });
    Frame({ &system });
    // Samples lie one pixel inside the quad's edge, where each shows the texel of that corner.
    // Columns 15 and 48 below are the first ones outside.
    ExpectPixel(17, 46, { 0, 0, 255 }, "top left: uv (0, 1)");
    ExpectPixel(46, 46, { 255, 255, 255 }, "top right: uv (1, 1)");
    ExpectPixel(46, 17, { 0, 255, 0 }, "bottom right: uv (1, 0)");
    ExpectPixel(17, 17, { 255, 0, 0 }, "bottom left: uv (0, 0)");
    ExpectPixel(15, 32, { 0, 0, 0 }, "left of the quad");
    ExpectPixel(48, 32, { 0, 0, 0 }, "right of the quad");
    ExpectPixel(32, 48, { 0, 0, 0 }, "above the quad");
    // 2 units at 16 pixels a unit give 32 pixels a side. The exact count also rules out stray
    // pixels elsewhere in the image.
    EXPECT_EQ(LitPixels(), 32 * 32);

    // A quarter turn: vertex 0 (uv (0, 1)) moves to the top right, the rest follow clockwise; the colour
    // multiplies the texels.
    SetParticles(system, { Particle(Vector3f(0, 0, 10), 2.0f, ColorRGBA32(255, 128, 64, 255), kPi / 2) });
    Frame({ &system });
    // Each expected colour is texel times tint: the blue texel (0, 0, 255) with the tint (255,
    // 128, 64) leaves (0, 0, 64), and the white texel shows the tint itself.
    ExpectPixel(46, 46, { 0, 0, 64 }, "top right after the turn: blue texel");
    ExpectPixel(46, 17, { 255, 128, 64 }, "bottom right: white texel");
    ExpectPixel(17, 17, { 0, 128, 0 }, "bottom left: green texel");
    ExpectPixel(17, 46, { 255, 0, 0 }, "top left: red texel");
}

TEST_P(ParticleRendererTest, TheMaxSizeLimitsAQuadToItsFractionOfTheViewportWidthAtItsDepth)
{
    // A 20-unit far-plane width at far 100: the view is 2 units wide at 10, 32 pixels a unit.
    MakeCamera(0.1f);
    // The half height at the far plane is 0.1 * 100 = 10. The view is square, so its width is the
    // full 20.
    ASSERT_NEAR(camera->GetFarPlaneWorldWidth(), 20.0f, 1e-3f);
    ParticleSystem& system = MakeSystem("Limited", *white);
    RendererOf(system).SetMaxParticleSize(0.5f);
    SetParticles(system, { Particle(Vector3f(0, 0, 10), 5.0f, ColorRGBA32(255, 255, 255, 255)) });
    Frame({ &system });
    // Size 0.5 * 20 * 10 / 100 = 1: pixels 16..47.
    ExpectPixel(16, 32, { 255, 255, 255 }, "inside the limited quad");
    ExpectPixel(47, 47, { 255, 255, 255 }, "its top right pixel");
    ExpectPixel(15, 32, { 0, 0, 0 }, "outside the limited quad");
    // One unit at 32 pixels a unit gives 32 pixels a side. Unlimited, the size of 5 would fill the
    // whole 2-unit view.
    EXPECT_EQ(LitPixels(), 32 * 32);
}

TEST_P(ParticleRendererTest, HorizontalBillboardsAreSquaresSeenFromAboveAndVerticalOnesStandUpright)
{
    // From 10 above, looking down: a horizontal sheet is the square |x|, |z| <= 1 / sqrt(2), not a diamond.
    MakeCamera(0.2f, Vector3f(0, 10, 0), Quaternionf(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)));
    ParticleSystem& system = MakeSystem("Sheet", *white);
    RendererOf(system).SetRenderMode(kParticleHorizontalBillboard);
    SetParticles(system, { Particle(Vector3f(0, 0, 0), 2.0f, ColorRGBA32(255, 255, 255, 255)) });
    Frame({ &system });
    // The half side is 1 / sqrt(2) = 0.707, so 0.65 on both axes lies just inside the corner. The
    // point 0.85 on one axis is outside the square, yet inside a diamond whose tips reach 1.
    ExpectAt(Vector3f(0.65f, 0, 0.65f), { 255, 255, 255 }, "near the square's corner");
    ExpectAt(Vector3f(-0.65f, 0, -0.65f), { 255, 255, 255 }, "near the opposite corner");
    ExpectAt(Vector3f(0.85f, 0, 0), { 0, 0, 0 }, "where a diamond would reach");

    // A camera rolled by 45 degrees: the upright quad keeps the world's up axis, so on screen it is a diamond.
    DestroyObjectChecked(&camera->GetGameObject());
    // A quaternion holds the sine and cosine of half the angle, so a roll of 45 degrees uses pi /
    // 8.
    const float roll = std::sin(kPi / 8);
    MakeCamera(0.2f, Vector3f(0, 0, 0), Quaternionf(0, 0, roll, std::cos(kPi / 8)));
    RendererOf(system).SetRenderMode(kParticleVerticalBillboard);
    SetParticles(system, { Particle(Vector3f(0, 0, 10), 2.0f, ColorRGBA32(255, 255, 255, 255)) });
    Frame({ &system });
    ExpectAt(Vector3f(0.65f, 0.65f, 10), { 255, 255, 255 }, "the world square's corner");
    ExpectAt(Vector3f(0.0f, -0.65f, 10), { 255, 255, 255 }, "its lower edge");
    // A quad aligned to the rolled screen would have its corner on this axis at distance 1 and
    // would cover 0.85; the world square ends at 0.707.
    ExpectAt(Vector3f(0.85f, 0, 10), { 0, 0, 0 }, "beside the world square, inside a screen-aligned one");
}

TEST_P(ParticleRendererTest, AStretchedParticleTrailsByItsLengthScaleAndAtRestDrawsNothing)
{
    MakeCamera(0.2f);
    ParticleSystem& system = MakeSystem("Stretched", *white);
    RendererOf(system).SetRenderMode(kParticleStretch);
    // Speed 3, length scale 2, size 1: the tail is 2 units behind, the quad 1 wide.
    SetParticles(system, { Particle(Vector3f(0, 0, 10), 1.0f, ColorRGBA32(255, 255, 255, 255), 0, Vector3f(3, 0, 0)) });
    Frame({ &system });
    ExpectAt(Vector3f(-1.9f, 0, 10), { 255, 255, 255 }, "near the tail");
    ExpectAt(Vector3f(-0.1f, 0.4f, 10), { 255, 255, 255 }, "near the head's upper edge");
    ExpectAt(Vector3f(-2.1f, 0, 10), { 0, 0, 0 }, "behind the tail");
    ExpectAt(Vector3f(0.1f, 0, 10), { 0, 0, 0 }, "ahead of the head");
    ExpectAt(Vector3f(-1.0f, 0.6f, 10), { 0, 0, 0 }, "above the quad");
    // At 16 pixels a unit the quad is 2 units long and 1 unit wide, which is 32 by 16 pixels.
    EXPECT_EQ(LitPixels(), 32 * 16);

    SetParticles(system, { Particle(Vector3f(0, 0, 10), 1.0f, ColorRGBA32(255, 255, 255, 255)) });
    Frame({ &system });
    // The renderer does not drop the particle; it writes a quad whose corners lie on one line,
    // which covers no pixel but counts as a call.
    EXPECT_EQ(LitPixels(), 0) << "a particle at rest has no area";
    EXPECT_EQ(Stats().calls, 1) << "its quad is still submitted";
}

TEST_P(ParticleRendererTest, SheetTilesAndNormalsReachTheShaderAsTheirCornerValues)
{
    MakeCamera(0.2f);
    Material& uv = MakeMaterial(ShowingShader("Test/UV", "vec4(_glesMultiTexCoord0.xy, 0.0, 1.0)"));
    Material& tangent = MakeMaterial(ShowingShader("Test/Tangent", "vec4(_glesTANGENT.xyz, 1.0) + 0.0 * _glesTANGENT"));
    Material& normal = MakeMaterial(ShowingShader("Test/Normal", "vec4(_glesNormal, 1.0)"));
    ParticleSystem& system = MakeSystem("Sheet", uv);
    UVModule& sheet = system.GetUVModule();
    sheet.SetEnabled(true);
    sheet.tilesX = 4;
    sheet.tilesY = 2;
    SetFrame(sheet, 0.3f);
    SetParticles(system, { Particle(Vector3f(0, 0, 10), 2.0f, ColorRGBA32(255, 255, 255, 255)) });
    ASSERT_EQ(system.GetParticles().GetNormalizedAge(0), 0.5f);
    // One-element arrays stand behind the pointers, which matches capacity 1 and the range 0 to 1
    // passed below. The frame array is not supplied here; the test reads it after the call.
    ParticleRenderData frames;
    ColorRGBA32 colour;
    float size;
    frames.colors = &colour;
    frames.sizes = &size;
    frames.capacity = 1;
    system.UpdateModulesNonIncremental(system.GetParticles(), frames, 0, 1);
    // Checking the frame value on the CPU first separates a wrong sheet module from a wrong vertex
    // or shader input in the pixel checks below.
    ASSERT_NEAR(frames.frames[0], 0.3f, 1e-6f);

    // Tile 2 (row 0, column 2): the quad's bottom left is uv (0.5, 0.5), its top right (0.75, 1); the
    // tangents hold tile 3's corners and the blend 0.4. Shown as value / 2 + 1 / 2.
    Frame({ &system });
    // uv (0.5, 0.5) shows as 0.75 * 255 = 191, and the unused third channel's 0 as 128. The pixel
    // centre lies half a pixel inside the corner, so the tolerance covers a small step of
    // interpolation.
    ExpectPixel(16, 16, { 191, 191, 128 }, "uv at vertex 3", 4);
    ExpectPixel(47, 47, { 223, 255, 128 }, "uv at vertex 1", 4);
    RendererOf(system).SetMaterial(PPtr<Material>(&tangent), 0);
    Frame({ &system });
    // 0.75 shows as 223, 0.5 as 191 and the blend of 0.4 as 0.7 * 255, about 179.
    ExpectPixel(16, 16, { 223, 191, 179 }, "tangent at vertex 3: (0.75, 0.5, 0.4)", 4);

    // The last tile's next one is tile 8, one row below the sheet: vB -0.5.
    SetFrame(sheet, 7.5f / 8.0f);
    Frame({ &system });
    // The negative v of -0.5 shows as 0.25 * 255 = 64. The encoding by half and offset is what
    // lets a colour carry values below 0.
    ExpectPixel(16, 16, { 128, 64, 191 }, "tangent at vertex 3 of tile 7: (0, -0.5, 0.5)", 4);

    // Normals towards the camera (world -z) at direction 1; along the corners, unit length, at 0.
    sheet.SetEnabled(false);
    RendererOf(system).SetMaterial(PPtr<Material>(&normal), 0);
    Frame({ &system });
    ExpectPixel(32, 32, { 128, 128, 0 }, "normal direction 1", 3);
    ExpectPixel(17, 17, { 128, 128, 0 }, "the same at every corner", 3);
    RendererOf(system).GetSettings().normalDirection = 0.0f;
    Frame({ &system });
    // -0.707 shows as 37 and 0.707 as 218. Half a pixel in from the corner the interpolated normal
    // falls short by about 3 levels, hence the wider tolerance.
    ExpectPixel(16, 47, { 37, 218, 128 }, "vertex 0 points up and left", 6);
    ExpectPixel(47, 16, { 218, 37, 128 }, "vertex 2 points down and right", 6);
}

TEST_P(ParticleRendererTest, SortingByDistanceDrawsFarParticlesFirstAndTheirColoursMoveWithThem)
{
    MakeCamera(0.2f);
    ParticleSystem& system = MakeSystem("Sorted", *white);
    // Half-transparent red at depth 5, green at 1, blue at 9, all over the centre pixel.
    const std::vector<ParticleSystemParticle> particles = {
        Particle(Vector3f(0, 0, 5), 1.0f, ColorRGBA32(255, 0, 0, 128)),
        Particle(Vector3f(0, 0, 1), 0.2f, ColorRGBA32(0, 255, 0, 128)),
        Particle(Vector3f(0, 0, 9), 2.0f, ColorRGBA32(0, 0, 255, 128)),
    };
    SetParticles(system, particles);
    Frame({ &system });
    // Unsorted: blue over green over red.
    ExpectPixel(32, 32, { 32, 64, 128 }, "in stored order", 4);

    // The particles are loaded again in their first order, so the order found afterwards comes
    // from the sort made for this draw.
    RendererOf(system).SetSortMode(kParticleSortByDistance);
    SetParticles(system, particles);
    Frame({ &system });
    // Alpha 128 is about one half, so each layer halves what lies under it: blue 128, then red
    // over it gives (128, 0, 64), then green gives (64, 128, 32).
    ExpectPixel(32, 32, { 64, 128, 32 }, "far blue first, then red, near green last", 4);
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_EQ(buffer.GetParticleCount(), 3u);
    // The sort rearranges the system's own buffer and not a copy made for the draw, so the new
    // order is still there after the frame.
    EXPECT_EQ(buffer.position[0].z, 9.0f);
    EXPECT_EQ(buffer.position[1].z, 5.0f);
    EXPECT_EQ(buffer.position[2].z, 1.0f);
    EXPECT_EQ(buffer.color[0].b, 255);
    EXPECT_EQ(buffer.color[2].g, 255);
}

TEST_P(ParticleRendererTest, ARendererlessChildIsDrawnByItsParentInWorldSpaceAfterTheParentsParticles)
{
    MakeCamera(0.2f);
    ParticleSystem& parent = MakeSystem("Parent", *white, Vector3f(0, 0, 10), true);
    ParticleSystem& child = MakeChildSystem(parent, Vector3f(0.5f, 0, 0), true);
    // The parent's red at its centre; the child's green half a unit right of the child, which sits half a
    // unit right of the parent: they overlap on x in [0, 0.5].
    SetParticles(parent, { Particle(Vector3f(0, 0, 0), 1.0f, ColorRGBA32(255, 0, 0, 128)) });
    // The child's particle is at world x 0.5 + 0.5 = 1 and covers x from 0 to 2. The parent's
    // covers -0.5 to 0.5.
    SetParticles(child, { Particle(Vector3f(0.5f, 0, 0), 2.0f, ColorRGBA32(0, 255, 0, 128)) });
    // A child with a renderer of its own draws itself (with another material, so in a draw of its own).
    Material& other = MakeMaterial(NerraTest::BuiltinShaderSource("Particles-AlphaBlended.shader"));
    ParticleSystem& own = MakeSystem("Own", other, Vector3f(-1.5f, 1.5f, 10));
    NerraTest::TransformOf(own.GetGameObject()).SetParent(&NerraTest::TransformOf(parent.GetGameObject()));
    SetParticles(own, { Particle(Vector3f(-1.5f, 1.5f, 10), 0.5f, ColorRGBA32(0, 0, 255, 255)) });
    // A system below a child without one is not drawn.
    Nerra::GameObject& plain = NewObject("plain");
    NerraTest::TransformOf(plain).SetParent(&NerraTest::TransformOf(parent.GetGameObject()));
    Nerra::GameObject& below = NewObject("below");
    NerraTest::TransformOf(below).SetParent(&NerraTest::TransformOf(plain));
    auto* unreached = static_cast<ParticleSystem*>(AddComponentUnchecked(below, ClassID::ParticleSystem, nullptr, nullptr));
    // With its renderer gone this system could appear only if the gathering reached it. The plain
    // object between it and the parent has no system, and the gathering does not look past it.
    DestroyObjectChecked(below.GetComponentDerived(ClassID::ParticleSystemRenderer));
    unreached->GetMainSettings().moveWithTransform = false;
    SetParticles(*unreached, { Particle(Vector3f(-1.5f, -1.5f, 10), 0.5f, ColorRGBA32(255, 255, 255, 255)) });

    // One particle of the parent and one of the renderer-less child. The system with its own
    // renderer and the one below the plain object are not counted.
    EXPECT_EQ(CountParticlesRecursive(parent), 2u);
    Frame({ &parent, &own });
    // Green at half strength lies over red at half strength: 128 red is halved to 64. The parent
    // drawn second would give (128, 64, 0).
    ExpectAt(Vector3f(0.3f, 0, 10), { 64, 128, 0 }, "the child's green over the parent's red", 4);
    ExpectAt(Vector3f(1.9f, 0, 10), { 0, 128, 0 }, "the child's particle at x 1 in world space", 4);
    ExpectAt(Vector3f(-0.4f, 0, 10), { 128, 0, 0 }, "the parent's alone", 4);
    ExpectAt(Vector3f(-1.5f, 1.5f, 10), { 0, 0, 255 }, "the child with its own renderer", 4);
    ExpectAt(Vector3f(-1.5f, -1.5f, 10), { 0, 0, 0 }, "below a child without a system");
    // One call holds the parent's and the child's quads, the other the system with its own
    // material. Three quads of four vertices make the 12.
    EXPECT_EQ(Stats().calls, 2);
    EXPECT_EQ(Stats().verts, 12);
    // The gathered copy is the draw's own: the systems keep their particles in their own space.
    EXPECT_EQ(child.GetParticles().position[0].x, 0.5f);

    // Nothing of its own, a child's particles: the parent still draws them.
    SetParticles(parent, {});
    // The parent's own count is now 0, so a renderer that skipped drawing on its own count alone
    // would lose the child's particle.
    Frame({ &parent, &own });
    ExpectAt(Vector3f(1.9f, 0, 10), { 0, 128, 0 }, "the child's particle alone", 4);
    ExpectAt(Vector3f(-0.4f, 0, 10), { 0, 0, 0 }, "no parent particle");
}

TEST_P(ParticleRendererTest, SixThousandParticlesDrawInTwoChunksAndConsecutiveRenderersShareOne)
{
    MakeCamera(0.2f);
    // The particles of a system lie on top of each other; these frames are about how draws are
    // split, and the pixel checks just show that something arrived.
    auto many = [](size_t n, const Vector3f& at) {
        std::vector<ParticleSystemParticle> particles(n, Particle(at, 0.2f, ColorRGBA32(255, 255, 255, 255)));
        return particles;
    };
    ParticleSystem& big = MakeSystem("Big", *white);
    SetParticles(big, many(6000, Vector3f(0, 0, 10)));
    Frame({ &big });
    EXPECT_EQ(Stats().calls, 2);
    EXPECT_EQ(Stats().verts, 4 * 6000);
    // Two calls for one renderer count as no batch; the batch counters are for several renderers
    // sharing a draw.
    EXPECT_EQ(Stats().batches, 0);
    // Removed so that its 6000 particles do not enter the counts of the frames that follow.
    DestroyObjectChecked(&big.GetGameObject());

    // 3000, 2000 and 1000: the first two in one batch of 5000, the third alone.
    // Back to front a, b, c, so that the render queue keeps them in that order.
    ParticleSystem& a = MakeSystem("A", *white);
    ParticleSystem& b = MakeSystem("B", *white);
    ParticleSystem& c = MakeSystem("C", *white);
    SetParticles(a, many(3000, Vector3f(-1, 0, 12)));
    SetParticles(b, many(2000, Vector3f(0, 0, 11)));
    SetParticles(c, many(1000, Vector3f(1, 0, 10)));
    Frame({ &a, &b, &c });
    EXPECT_EQ(Stats().calls, 2);
    EXPECT_EQ(Stats().verts, 4 * 6000);
    EXPECT_EQ(Stats().batches, 1);
    // The batch replaced two renderers' calls, a's and b's, and holds 3000 + 2000 = 5000 quads.
    // Adding c would make 6000, which needs more than one chunk, as the first part showed.
    EXPECT_EQ(Stats().batchedCalls, 2);
    EXPECT_EQ(Stats().batchedVerts, 4 * 5000);
    ExpectAt(Vector3f(-1, 0, 12), { 255, 255, 255 }, "a drawn");
    ExpectAt(Vector3f(0, 0, 11), { 255, 255, 255 }, "b drawn");
    ExpectAt(Vector3f(1, 0, 10), { 255, 255, 255 }, "c drawn");

    // A renderer of 6000 inside the run is drawn alone after the run before it.
    SetParticles(b, many(6000, Vector3f(0, 0, 11)));
    Frame({ &a, &b, &c });
    EXPECT_EQ(Stats().calls, 4) << "a alone, b in two chunks, c alone";
    // 3000 + 6000 + 1000 = 10000 quads. With b too large to share, a and c have no neighbour to
    // join, so the batch count is 0.
    EXPECT_EQ(Stats().verts, 4 * 10000);
    EXPECT_EQ(Stats().batches, 0);
}

TEST_P(ParticleRendererTest, AChunkTheDeviceRefusesDrawsNothingOfTheBatchOrTheRenderer)
{
    MakeCamera(0.2f);
    ParticleSystem& a = MakeSystem("A", *white);
    ParticleSystem& b = MakeSystem("B", *white);
    SetParticles(a, { Particle(Vector3f(0, 0, 10), 1.0f, ColorRGBA32(255, 255, 255, 255)) });
    SetParticles(b, { Particle(Vector3f(0, 0, 10), 1.0f, ColorRGBA32(255, 255, 255, 255)) });
    // An ordinary frame first lets both renderers draw once on the main thread; the counters are
    // reset again before the refused calls.
    Frame({ &a, &b });
    // The calls below do not come from a camera's render loop, so the current camera is set by
    // hand for them and cleared afterwards.
    GetCameraRegistry().SetCurrentCamera(camera);
    device->ResetFrameStats();
    // Off the main thread the device refuses every chunk.
    NerraTest::LogCapture log;
    std::thread([&] {
        // The two items share one batch and so ask for one chunk. The single Render after it asks
        // for another, which makes the two messages expected below.
        Nerra::BatchItem items[2] = { { Matrix4x4f::Identity(), &RendererOf(a), 0, 0 },
            { Matrix4x4f::Identity(), &RendererOf(b), 0, 0 } };
        const Nerra::ChannelBindings channels;
        ParticleSystemRenderer::RenderMultiple(items, 2, channels);
        RendererOf(a).Render(0, channels);
    }).join();
    GetCameraRegistry().SetCurrentCamera(nullptr);
    EXPECT_EQ(Stats().calls, 0);
    EXPECT_EQ(Stats().batches, 0);
    // The chunk must not be left locked after a refusal; the buffer is shared by draws that come
    // later.
    EXPECT_FALSE(device->GetDynamicVBO()->IsChunkLocked());
    EXPECT_EQ(log.Messages().size(), 2u) << "one refused chunk each";
}

namespace
{
    // Adds mesh helpers to the renderer fixture. Meshes go to the end of objects and so are
    // destroyed after the game objects and materials; a test that destroys one itself must take it
    // out of that list.
    class MeshParticleTest : public ParticleRendererTest
    {
    protected:
        Mesh& NewMesh(const std::function<void(Mesh&)>& fill)
        {
            Mesh* mesh = NerraTest::NewObject<Mesh>();
            objects.push_back(mesh);
            fill(*mesh);
            return *mesh;
        }
        // A system drawing meshes of the given references, cached as a load does.
        ParticleSystem& MakeMeshSystem(Material& material, std::initializer_list<Mesh*> meshes)
        {
            ParticleSystem& system = MakeSystem("Meshes", material);
            ParticleSystemRenderer& renderer = RendererOf(system);
            renderer.SetRenderMode(kParticleMesh);
            // The slot counts null entries too, so { nullptr, &cube } leaves slot 0 unset and puts
            // the cube in slot 1.
            int slot = 0;
            for (Mesh* mesh : meshes)
                renderer.SetMeshReference(slot++, PPtr<Mesh>(mesh));
            // The renderer draws from its cached meshes, so changing a reference has to be
            // followed by this call before the next frame.
            renderer.UpdateCachedMeshes();
            return system;
        }
        // A seed whose mesh choice value is below (or above) one half.
        static uint32_t SeedWithChoice(bool low)
        {
            // Tries seeds in turn until one fits. A value of exactly one half fits neither side,
            // so a chosen seed is clearly on one of them.
            for (uint32_t seed = 1;; ++seed)
            {
                // This must derive the value the way the renderer's mesh choice does, offset
                // included; with another derivation the seeds would land on either side by chance.
                const float u = Random01(seed + 0xBC524E5Fu);
                if (low ? u < 0.5f : u > 0.5f)
                    return seed;
            }
        }
    };

    ParticleSystemParticle Seeded(ParticleSystemParticle p, uint32_t seed)
    {
        p.randomSeed = seed;
        return p;
    }

    // count vertices on a line, (count / 2) triangles of them repeated to reach indexCount indices.
    void FillLineMesh(Mesh& mesh, int count, int indexCount)
    {
        std::vector<Vector3f> positions(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            positions[size_t(i)] = Vector3f(float(i) * 0.001f, float(i % 2) * 0.001f, 0);
        std::vector<uint32_t> indices(static_cast<size_t>(indexCount));
        // Indices start over when they pass the last vertex: with 100 vertices and 150 indices,
        // 100 to 149 become 0 to 49. With 1000 vertices and 3 indices most vertices stay unused
        // but still count towards a batch.
        for (int i = 0; i < indexCount; ++i)
            indices[size_t(i)] = uint32_t(i % count);
        mesh.SetVertices(positions.data(), positions.size());
        mesh.SetSubMeshCount(1);
        mesh.SetIndices(indices.data(), indices.size(), 0, 0, 0);
        mesh.RecalculateBounds();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, MeshParticleTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(MeshParticleTest, TheSecondReferenceAloneFillsSlotZeroAndEveryParticleDrawsItScaledAndTinted)
{
    MakeCamera(0.2f);
    Mesh& cube = NewMesh(NerraTest::FillCubeMesh);
    ParticleSystem& system = MakeMeshSystem(*white, { nullptr, &cube });
    ParticleSystemRenderer& renderer = RendererOf(system);
    // The empty first reference does not leave a gap in the cache: the cube moves from slot 1 up
    // to slot 0, and slot 1 is null.
    EXPECT_EQ(renderer.GetCachedMesh(0), &cube);
    EXPECT_EQ(renderer.GetCachedMesh(1), nullptr);
    EXPECT_EQ(renderer.GetCachedIndices(0).size(), 36u);
    // Size 1 at (-1, 0, 10) and size 2 at (1, 0, 12); not limited by the max size.
    renderer.SetMaxParticleSize(0.0f);
    SetParticles(system, { Particle(Vector3f(-1, 0, 10), 1.0f, ColorRGBA32(128, 64, 0, 255)),
                             Particle(Vector3f(1, 0, 12), 2.0f, ColorRGBA32(128, 64, 0, 255)) });
    Frame({ &system });
    // The point is on the front face: a size-1 cube at z 10 begins at 9.5, and the size-2 cube at
    // z 12 begins at 11. Depth matters here because ExpectAt projects the point through a
    // perspective camera.
    ExpectAt(Vector3f(-1, 0, 9.5f), { 128, 64, 0 }, "the small cube: white mesh colour times the particle's");
    ExpectAt(Vector3f(-1.45f, 0.45f, 9.5f), { 128, 64, 0 }, "the small cube's corner");
    ExpectAt(Vector3f(-1.6f, 0, 9.5f), { 0, 0, 0 }, "left of the small cube");
    ExpectAt(Vector3f(-1, 0.6f, 9.5f), { 0, 0, 0 }, "above the small cube");
    ExpectAt(Vector3f(1.9f, 0.9f, 11), { 128, 64, 0 }, "the big cube's corner");
    ExpectAt(Vector3f(1, 1.1f, 11), { 0, 0, 0 }, "above the big cube");
    ExpectAt(Vector3f(2.1f, 0, 11), { 0, 0, 0 }, "right of the big cube");
    EXPECT_EQ(Stats().calls, 1);
    // A cube has 24 vertices and 12 triangles, so the two particles share one call with twice
    // that.
    EXPECT_EQ(Stats().verts, 48);
    EXPECT_EQ(Stats().tris, 24);
}

TEST_P(MeshParticleTest, AParticleWithoutAnAxisTurnsAboutUpAndATangentPassGetsNormalsToo)
{
    MakeCamera(0.2f);
    Mesh& quad = NewMesh([](Mesh& mesh) {
        NerraTest::FillQuadMesh(mesh);
        const Vector2f uvs[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        mesh.SetUv(0, uvs, 4);
    });
    Material& uv = MakeMaterial(ShowingShader("Test/MeshUV", "vec4(_glesMultiTexCoord0.xy, 0.0, 1.0)"));
    ParticleSystem& system = MakeMeshSystem(uv, { &quad });
    ParticleSystemParticle p = Particle(Vector3f(0, 0, 10), 2.0f, ColorRGBA32(255, 255, 255, 255));
    // A zero axis gives no direction to turn about. The half turn set further down shows that the
    // up axis is used in its place.
    p.axisOfRotation = Vector3f(0, 0, 0);
    SetParticles(system, { p });
    Frame({ &system });
    // Unturned, u grows to the right: u 0 shows as 128, v 0.5 as 191.
    ExpectAt(Vector3f(-0.95f, 0, 10), { 128, 191, 128 }, "left edge unturned", 6);
    // Half a turn about up swaps left and right and leaves v alone. The quad now shows its other
    // side, which is visible because the shader has culling off.
    p.rotation = kPi;
    SetParticles(system, { p });
    Frame({ &system });
    ExpectAt(Vector3f(-0.95f, 0, 10), { 255, 191, 128 }, "left edge after half a turn about up: u 1", 6);
    ExpectAt(Vector3f(0.95f, 0, 10), { 128, 191, 128 }, "right edge: u 0", 6);

    // Normals of a size-2 particle keep their length; a pass reading tangents gets 52-byte vertices.
    Material& normal = MakeMaterial(ShowingShader("Test/MeshNormal", "vec4(_glesNormal * 0.25, 0.0) + 0.0 * _glesTANGENT"));
    RendererOf(system).SetMaterial(PPtr<Material>(&normal), 0);
    Frame({ &system });
    // (0, 0, -1) turned half about y is (0, 0, 1): shown as 0.5 + 0.125.
    ExpectAt(Vector3f(0, 0, 10), { 128, 128, 159 }, "unit normal at size 2, present for a tangent pass", 3);
}

TEST_P(MeshParticleTest, TheMeshChoiceSplitsByTheParticlesRandomValueAndUnusableMeshesMoveTheOthersUp)
{
    MakeCamera(0.2f);
    Mesh& cube = NewMesh(NerraTest::FillCubeMesh);
    Mesh& quad = NewMesh(NerraTest::FillQuadMesh);
    ParticleSystem& system = MakeMeshSystem(*white, { &cube, &quad });
    // Two seeds fall in the half of the first mesh and one in the other half, so the vertex count
    // tells how the choice went: 24 for a cube and 4 for the quad.
    const uint32_t low = SeedWithChoice(true), high = SeedWithChoice(false);
    SetParticles(system, { Seeded(Particle(Vector3f(-1, 0, 10), 0.5f, ColorRGBA32(255, 255, 255, 255)), low),
                             Seeded(Particle(Vector3f(1, 0, 10), 0.5f, ColorRGBA32(255, 255, 255, 255)), low),
                             Seeded(Particle(Vector3f(0, 1, 10), 0.5f, ColorRGBA32(255, 255, 255, 255)), high) });
    Frame({ &system });
    EXPECT_EQ(Stats().verts, 24 + 24 + 4) << "two cubes and a quad";

    // Two sub-meshes: not usable; alone it leaves nothing to draw, beside a usable one that one draws.
    Mesh& split = NewMesh([](Mesh& mesh) {
        NerraTest::FillQuadMesh(mesh);
        const uint32_t indices[3] = { 0, 2, 1 };
        // The second sub-mesh is what makes this mesh unusable; its first one is the complete quad
        // from FillQuadMesh.
        mesh.SetSubMeshCount(2);
        mesh.SetIndices(indices, 3, 1, 0, 0);
    });
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetMeshReference(0, PPtr<Mesh>(&split));
    renderer.SetMeshReference(1, PPtr<Mesh>());
    renderer.UpdateCachedMeshes();
    Frame({ &system });
    // The split mesh is the sole reference left, so the cache is empty and no call is made,
    // although the system still holds three particles.
    EXPECT_EQ(Stats().calls, 0);
    renderer.SetMeshReference(1, PPtr<Mesh>(&cube));
    renderer.UpdateCachedMeshes();
    EXPECT_EQ(renderer.GetCachedMesh(0), &cube);
    Frame({ &system });
    // With a single usable mesh the random value no longer matters, so the particle that drew the
    // quad before now draws the cube too.
    EXPECT_EQ(Stats().verts, 3 * 24) << "every particle the cube";
}

TEST_P(MeshParticleTest, BatchesEndOnceTheyReach32000IndicesAndADeletedMeshStopsDrawing)
{
    MakeCamera(0.2f);
    Mesh& line = NewMesh([](Mesh& mesh) { FillLineMesh(mesh, 100, 150); });
    ParticleSystem& system = MakeMeshSystem(*white, { &line });
    // After 213 particles a batch holds 213 * 150 = 31950 indices, still under 32000, so it takes
    // one more and ends at 32100. Its 214 * 100 = 21400 vertices are well inside the 16-bit range,
    // so the index count is what closes it.
    std::vector<ParticleSystemParticle> particles(1000, Particle(Vector3f(0, 0, 10), 1.0f, ColorRGBA32(255, 255, 255, 255)));
    SetParticles(system, particles);
    Frame({ &system });
    // 214 particles a batch (the 214th starts at 31950 indices): 4 full batches and 144 particles.
    EXPECT_EQ(Stats().calls, 5);
    EXPECT_EQ(Stats().verts, 100000);
    // 150 indices make 50 triangles for each particle.
    EXPECT_EQ(Stats().tris, 1000 * 50);

    // The mesh destroyed: its slot empties, the list ends there and nothing is drawn.
    ParticleSystemRenderer& renderer = RendererOf(system);
    // TearDown destroys what is left in this list, so the mesh must leave it before it is
    // destroyed here, or it would be destroyed twice.
    objects.erase(std::find(objects.begin(), objects.end(), &line));
    DestroyObjectChecked(&line);
    EXPECT_EQ(renderer.GetCachedMesh(0), nullptr);
    // The slot is cleared when the mesh goes, while the cached indices remain. Their presence
    // therefore does not mean that there is a mesh to draw.
    EXPECT_EQ(renderer.GetCachedIndices(0).size(), 150u) << "the index copy stays";
    Frame({ &system });
    EXPECT_EQ(Stats().calls, 0);
}

TEST_P(MeshParticleTest, ARendererlessChildsMeshesTurnAboutTheirOwnAxesInWorldSpace)
{
    MakeCamera(0.2f);
    Mesh& quad = NewMesh([](Mesh& mesh) {
        NerraTest::FillQuadMesh(mesh);
        const Vector2f uvs[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        mesh.SetUv(0, uvs, 4);
    });
    Material& uv = MakeMaterial(ShowingShader("Test/ChildUV", "vec4(_glesMultiTexCoord0.xy, 0.0, 1.0)"));
    // The parent gets no particles. It supplies the mesh, the material and the renderer for the
    // child's particle.
    ParticleSystem& parent = MakeMeshSystem(uv, { &quad });
    NerraTest::TransformOf(parent.GetGameObject()).SetPosition(Vector3f(0, 0, 10));
    ParticleSystem& child = MakeChildSystem(parent, Vector3f(0, 0, 0), true);
    // The child turned a quarter about z: its particle's local axis x is world y; a half turn about it
    // flips the quad upside down, so v grows downwards on screen.
    NerraTest::TransformOf(child.GetGameObject()).SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    // Set before the particles are handed over, so that the buffer has room for the axis they
    // bring. The assertion below checks that the flag is still on afterwards.
    child.GetParticles().SetUsesAxisOfRotation();
    ParticleSystemParticle p = Particle(Vector3f(0, 0, 0), 2.0f, ColorRGBA32(255, 255, 255, 255), kPi);
    p.axisOfRotation = Vector3f(1, 0, 0);
    SetParticles(child, { p });
    ASSERT_TRUE(child.GetParticles().usesAxisOfRotation);
    Frame({ &parent });
    // A half turn about world y mirrors u (left shows u 1) and keeps v (top shows v 1).
    ExpectAt(Vector3f(-0.95f, 0.95f, 10), { 255, 255, 128 }, "top left: u 1, v 1", 8);
    // The child's rotation turns the particle's axis but not the mesh itself. Were the mesh turned
    // by the same quarter, the top left corner would show u 1 and v 0.
    ExpectAt(Vector3f(0.95f, -0.95f, 10), { 128, 128, 128 }, "bottom right: u 0, v 0", 8);
}

TEST_P(ParticleRendererTest, ARenderModeOutsideTheFiveSubmitsNoChunkAloneOrInABatch)
{
    MakeCamera(0.2f);
    ParticleSystem& bad = MakeSystem("Bad", *white);
    ParticleSystem& good = MakeSystem("Good", *white);
    RendererOf(bad).SetRenderMode(9);
    // The bad renderer is farther away and so comes first in the queue; the good one has to draw
    // correctly after it in the same run.
    SetParticles(bad, { Particle(Vector3f(-1, 0, 12), 1.0f, ColorRGBA32(255, 0, 0, 255)) });
    SetParticles(good, { Particle(Vector3f(1, 0, 10), 1.0f, ColorRGBA32(0, 255, 0, 255)) });
    Frame({ &bad, &good });
    ExpectAt(Vector3f(1, 0, 10), { 0, 255, 0 }, "the good renderer");
    ExpectAt(Vector3f(-1, 0, 12), { 0, 0, 0 }, "nothing of the bad one");
    // The single call belongs to the good renderer. A batch sized by both particle counts would
    // have submitted 8 vertices.
    EXPECT_EQ(Stats().calls, 1);
    EXPECT_EQ(Stats().verts, 4) << "the batch holds only the good renderer's quad";

    // A negative mode tries the other side of the range, and now no renderer in the run has
    // anything to submit, so the batch itself must not be drawn.
    RendererOf(good).SetRenderMode(-1);
    Frame({ &bad, &good });
    EXPECT_EQ(Stats().calls, 0);
    EXPECT_EQ(LitPixels(), 0);
}

TEST_P(MeshParticleTest, ABatchNeverPassesTheSixteenBitVertexRange)
{
    MakeCamera(0.2f);
    // 1000 vertices and 3 indices a particle: 65 particles fill 65000 vertices; the 66th would carry its
    // indices past 65535, so it starts the next batch.
    Mesh& wide = NewMesh([](Mesh& mesh) { FillLineMesh(mesh, 1000, 3); });
    ParticleSystem& system = MakeMeshSystem(*white, { &wide });
    // 66 particles have just 198 indices, far from the 32000 that would end a batch, so the split
    // into two calls comes from the vertices alone.
    SetParticles(system, std::vector<ParticleSystemParticle>(66, Particle(Vector3f(0, 0, 10), 1.0f, ColorRGBA32(255, 255, 255, 255))));
    Frame({ &system });
    EXPECT_EQ(Stats().calls, 2);
    // The first batch holds 65 particles with vertices 0 to 64999. The last particle starts the
    // second batch, where its vertices count from 0 again.
    EXPECT_EQ(Stats().verts, 66000);
    EXPECT_EQ(Stats().tris, 66);
}
