// Light shader set-up on the ES 2 and ES 3 devices: the SH, vertex-light, main-light and additive-light
// values read back through a shader that draws them, the fixed-function light slots and the light's
// scissor rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightSelection.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

using Nerra::Material;

namespace
{
    using ScopedRenderSettings = NerraTest::ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;

    // Reads the parameter straight from the device's built-in values, without a draw, so it suits
    // exact checks and numbers a colour target would clamp, such as -1, 2 or 3. An unknown name
    // fails the test but does not stop it: the function still goes on to read a vector.
    Vector4f Builtin(const char* name)
    {
        int index = 0;
        EXPECT_TRUE(Nerra::GetBuiltinVectorParamIndex(name, index)) << name;
        return Nerra::GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index);
    }

    // A pass that paints the colour expression over the quad; the expression may read the uniform.
    std::string ValueShaderText(const char* uniform, const char* color)
    {
        // The declaration goes into the fragment stage alone, so the uniform named here is the one
        // value the pass reads besides the matrix.
        const std::string fragment = std::string("uniform mediump vec4 ") + uniform + ";\n";
        const std::string stages = std::string("#ifdef VERTEX\nattribute vec4 _glesVertex;\n") +
            "uniform highp mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\n" + fragment + "void main() { gl_FragColor = " + color + "; }\n#endif\n";
        // The same two stages in GLSL ES 3.00, which has no attribute keyword and no gl_FragColor:
        // the vertex input becomes "in" and the colour goes to a declared output.
        const std::string stages3 = std::string("#ifdef VERTEX\nin vec4 _glesVertex;\n") +
            "uniform highp mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\n" + fragment + "out lowp vec4 _glesFragColor;\n" +
            "void main() { _glesFragColor = " + color + "; }\n#endif\n";
        // Both programs sit in one shader, so the same text serves either device. The #version
        // directive has to come before everything else in an ES 3 source, which is why it follows
        // the !!GLES3 tag with no line break.
        return std::string("Shader \"Test/Value\" {\nSubShader { Pass { Cull Off ZWrite Off Program \"vp\" {\n") +
            "SubProgram \"gles \" { \"!!GLES\n" + stages + "\" }\n" +
            "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + stages3 + "\" }\n} } }\nFallback Off\n}\n";
    }

    // The set's header with its lights after it, as the selection writes it.
    struct SetBuffer
    {
        // One block holds the header and the pointers. A reference returned by Make points into it
        // and goes stale if Make is called again with more lights.
        dynamic_array<uint8_t> bytes{kMemTempAlloc};

        // The order of the lights matters: pixel lights first, then vertex lights. The caller sets
        // both counts afterwards, and they must add up to the number of pointers. The VisibleLight
        // objects are not copied, so they have to outlive the buffer's use.
        ForwardLightSet& Make(const std::vector<const VisibleLight*>& lights)
        {
            // Zero bytes give a null main light, zero counts and black SH, so a test sets just the
            // fields it is about. The two weights are the exception: they are set to 1, meaning no
            // blending.
            bytes.resize_initialized(sizeof(ForwardLightSet) + sizeof(void*) * lights.size(), 0);
            ForwardLightSet& set = *reinterpret_cast<ForwardLightSet*>(bytes.data());
            set.lastPixelLightWeight = 1.0f;
            set.lastVertexLightWeight = 1.0f;
            auto** out = reinterpret_cast<const VisibleLight**>(bytes.data() + sizeof(ForwardLightSet));
            for (size_t i = 0; i < lights.size(); ++i)
                out[i] = lights[i];
            return set;
        }
    };
}

// The parameter picks the device: true allows ES 3, false keeps to ES 2. Most checks follow one
// path: a set-up function writes built-in parameters on the device, a generated shader paints one
// of them over a quad, and the pixel is compared with the expected colour.
class LightShaderSetupTest : public NerraTest::ShaderDeviceTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool AllowES3() const override { return GetParam(); }
    void SetUp() override
    {
        NerraTest::EnsureGameObjectModel();
        NerraTest::ShaderDeviceTest::SetUp();
        if (GetParam())
        {
            // Without this check a fallback to an older context would let the ES 3 run pass while
            // testing the ES 2 path twice.
            ASSERT_EQ(context.majorVersion, 3);
        }
        device->BeginFrame();
        // A fatal failure inside a helper returns from that helper alone; the wrapper makes it end
        // SetUp too.
        ASSERT_NO_FATAL_FAILURE(NerraTest::InitializeMaterialResources(files));
        // The keywords are global state. They are cleared here and again in TearDown, so what one
        // test enables cannot satisfy or upset the checks of the next.
        g_ShaderKeywords.Clear();
    }
    void TearDown() override
    {
        for (Nerra::GameObject* gameObject : made)
            DestroyObjectChecked(gameObject);
        // Runs front to back, which destroys the materials before the shaders they were made from.
        // The shared material resources and then the device go last, after the objects that use
        // them.
        for (Object* object : objects)
            DestroyObjectChecked(object);
        device->DisableScissor();
        g_ShaderKeywords.Clear();
        NerraTest::ReleaseMaterialResources(files);
        NerraTest::ShaderDeviceTest::TearDown();
    }

    Material& MakeMaterial(const std::string& text)
    {
        Shader* shader = NerraTest::NewObject<Shader>();
        shader->SetScriptText(text);
        objects.push_back(shader);
        Material* material = Material::CreateMaterial(shader, 0);
        // Materials go to the front and shaders to the back, which keeps the order TearDown relies
        // on. Two calls leave material 2, material 1, shader 1, shader 2.
        objects.insert(objects.begin(), material);
        return *material;
    }

    // The centre pixel of a quad painted with the expression.
    std::vector<uint8_t> Draw(const char* uniform, const char* color)
    {
        // Every call builds a new shader and material, and both stay alive until TearDown. The
        // light values live in the device, not in the material, so several draws can follow one
        // set-up call.
        Material& material = MakeMaterial(ValueShaderText(uniform, color));
        return NerraTest::DrawPassQuad(*device, [&] { return material.SetPass(0); });
    }

    // Expected values are fractions of 255 and must lie between 0 and 1, since the target clamps.
    // Callers scale and shift signed values into that range first. The tolerance of 3 steps
    // absorbs 8-bit rounding and mediump precision.
    void ExpectColor(const char* uniform, const char* color, float r, float g, float b)
    {
        const std::vector<uint8_t> pixel = Draw(uniform, color);
        // Guards the indexing below. It leaves this helper but not the calling test, whose later
        // checks still run.
        ASSERT_EQ(pixel.size(), 4u);
        EXPECT_NEAR(pixel[0], r * 255.0f, 3.0f) << uniform << " " << color;
        EXPECT_NEAR(pixel[1], g * 255.0f, 3.0f) << uniform << " " << color;
        EXPECT_NEAR(pixel[2], b * 255.0f, 3.0f) << uniform << " " << color;
    }

    // The intensity is not set here. The expected colours count on it starting at 1, so tests that
    // need another value call SetIntensity themselves.
    Light& MakeLight(const char* name, int type, const Vector3f& position, float range, const ColorRGBAf& color)
    {
        Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
        made.push_back(gameObject);
        NerraTest::TransformOf(*gameObject).SetPosition(position);
        Light* light = static_cast<Light*>(AddComponentUnchecked(*gameObject, ClassID::Light, nullptr, nullptr));
        light->SetType(type);
        light->SetRange(range);
        light->SetColor(color);
        return *light;
    }

    // Fills just the light, its type and its fade; the other fields keep their defaults. The
    // result points to the light, which must stay alive while it is used.
    VisibleLight Visible(Light& light, float fade = 1.0f)
    {
        VisibleLight visible;
        visible.light = &light;
        visible.type = light.GetType();
        visible.fade = fade;
        return visible;
    }

    std::unique_ptr<NerraTest::PersistentManagerFixture> files;
    std::vector<Nerra::GameObject*> made;
    // Materials in front, shaders behind; see MakeMaterial.
    std::vector<Object*> objects;
};

// Bool() yields false and true, so each test below runs once per device.
INSTANTIATE_TEST_SUITE_P(Devices, LightShaderSetupTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(LightShaderSetupTest, TheBasePassValuesReachTheShaders)
{
    ScopedRenderSettings settings;
    // The main light shines from (0, 0.6, 0.8).
    Light& sun = MakeLight("Sun", kLightTypeDirectional, Vector3f(0, 0, 0), 10.0f, ColorRGBAf(0.8f, 0.4f, 0.2f, 1));
    // The angle is about 143 degrees. Turning +z by it around x gives the light's forward axis (0,
    // -0.6, -0.8), and the direction towards the light is the opposite.
    sun.GetGameObject().GetTransformPtr()->SetRotation(
        AxisAngleToQuaternion(Vector3f(1, 0, 0), std::atan2(0.6f, -0.8f)));
    Light& near = MakeLight("Near", kLightTypePoint, Vector3f(1, 2, 3), 10.0f, ColorRGBAf(0.5f, 0.25f, 1.0f, 1));
    near.SetIntensity(0.5f);
    Light& far = MakeLight("Far", kLightTypePoint, Vector3f(-1, 0, 0), 5.0f, ColorRGBAf(1, 1, 1, 1));
    far.SetIntensity(0.25f);
    const VisibleLight main = Visible(sun), first = Visible(near), second = Visible(far);

    SetBuffer buffer;
    ForwardLightSet& set = buffer.Make({ &first, &second });
    set.mainLight = &main;
    set.vertexLightCount = 2;
    // Red channel: L0 = 1, L1 = -2, L2 = 1.5, L3 = -1, L6 = 0.5.
    set.sh[0] = 1.0f;
    // The index is 3 × coefficient + channel, so steps of 3 stay in red and 18 is coefficient 6.
    // Green and blue remain zero.
    set.sh[3] = -2.0f;
    set.sh[6] = 1.5f;
    set.sh[9] = -1.0f;
    set.sh[18] = 0.5f;
    SetupForwardBaseLights(set);

    // x comes from -L3, y from -L1 and z from L2. The signs above were picked to suit: the results
    // are about 0.33, 0.65 and 0.49, all inside the target's range.
    const float c0 = 0.2820948f, c1 = 0.3257350f, c2 = 0.0788479f;
    ExpectColor("nerra_SHAr", "vec4(nerra_SHAr.xyz, 1.0)", c1 * 1.0f, c1 * 2.0f, c1 * 1.5f);
    // w is copied into all three colour channels because alpha is not compared. It is 0.2821 -
    // 0.0394, about 0.243.
    ExpectColor("nerra_SHAr", "vec4(nerra_SHAr.www, 1.0)", c0 - c2 * 0.5f, c0 - c2 * 0.5f, c0 - c2 * 0.5f);
    // The main light's colour arrives as it is, without the factor of two that the vertex lights
    // get below.
    ExpectColor("_LightColor0", "vec4(_LightColor0.xyz, 1.0)", 0.8f, 0.4f, 0.2f);
    // 25 / range²: 0.25 and 1, and 1 in the two free slots.
    ExpectColor("nerra_4LightAtten0", "vec4(nerra_4LightAtten0.xyz, 1.0)", 0.25f, 1.0f, 1.0f);
    ExpectColor("nerra_4LightAtten0", "vec4(nerra_4LightAtten0.www, 1.0)", 1.0f, 1.0f, 1.0f);
    // The bias maps the direction (0, 0.6, 0.8) to (0.5, 0.8, 0.9). The w of 0 checked next marks
    // it as a direction rather than a position.
    ExpectColor("_WorldSpaceLightPos0", "vec4(_WorldSpaceLightPos0.xyz * 0.5 + 0.5, 1.0)", 0.5f, 0.8f, 0.9f);
    ExpectColor("_WorldSpaceLightPos0", "vec4(_WorldSpaceLightPos0.www, 1.0)", 0, 0, 0);
    // Twice the intensity times the colour; the free slots black.
    ExpectColor("nerra_LightColor0", "vec4(nerra_LightColor0.xyz, 1.0)", 0.5f, 0.25f, 1.0f);
    ExpectColor("nerra_LightColor1", "vec4(nerra_LightColor1.xyz, 1.0)", 0.5f, 0.5f, 0.5f);
    // Black is what silences a free slot: its attenuation is 1 and its position the origin, so
    // with a colour it would light the scene.
    EXPECT_EQ(Builtin("nerra_LightColor2"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(Builtin("nerra_LightColor3"), Vector4f(0, 0, 0, 0));
    // Positions are stored by axis, one light per component: x holds 1 from the first light and -1
    // from the second, then zeros for the free slots.
    EXPECT_EQ(Builtin("nerra_4LightPosX0"), Vector4f(1, -1, 0, 0));
    EXPECT_EQ(Builtin("nerra_4LightPosY0"), Vector4f(2, 0, 0, 0));
    EXPECT_EQ(Builtin("nerra_4LightPosZ0"), Vector4f(3, 0, 0, 0));
    EXPECT_EQ(Builtin("nerra_SHC"), Vector4f(0, 0, 0, 1));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(GetShaderKeywordIndex("VERTEXLIGHT_ON")));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(kLightKeywordDirectional));

    // No vertex lights and no main light: the four-light values stay, the keyword goes, the main colour is
    // black and the main light's position is left alone.
    SetBuffer empty;
    ForwardLightSet& none = empty.Make({});
    SetupForwardBaseLights(none);
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(GetShaderKeywordIndex("VERTEXLIGHT_ON")));
    EXPECT_EQ(Builtin("nerra_4LightPosX0"), Vector4f(1, -1, 0, 0));
    ExpectColor("nerra_4LightAtten0", "vec4(nerra_4LightAtten0.xyz, 1.0)", 0.25f, 1.0f, 1.0f);
    ExpectColor("_LightColor0", "vec4(_LightColor0.xyz, 1.0) + vec4(0.0, 0.0, 0.0, 0.0)", 0, 0, 0);
    // Still the z of the sun's direction from the first set-up call.
    EXPECT_NEAR(Builtin("_WorldSpaceLightPos0").z, 0.8f, 1e-5f);
}

TEST_P(LightShaderSetupTest, TheLastPixelLightsWeightSplitsBetweenItsPassAndTheFirstVertexLight)
{
    ScopedRenderSettings settings;
    Light& lamp = MakeLight("Lamp", kLightTypePoint, Vector3f(2, -1, 0.5f), 4.0f, ColorRGBAf(0.8f, 0.8f, 0.4f, 1));
    Light& other = MakeLight("Other", kLightTypePoint, Vector3f(0, 0, 0), 4.0f, ColorRGBAf(0.4f, 0.4f, 0.4f, 1));
    other.SetIntensity(0.5f);
    const VisibleLight pixel = Visible(lamp), vertex = Visible(other);
    SetBuffer buffer;
    // The lamp is both the last pixel light and, blended, the first vertex light.
    ForwardLightSet& set = buffer.Make({ &pixel, &pixel, &vertex });
    // The counts split the three pointers into one pixel light and two vertex lights, so the
    // lamp's second entry is the first vertex light.
    set.pixelLightCount = 1;
    set.vertexLightCount = 2;
    // The lamp's own pass takes 0.25 and its vertex copy the other 0.75. That makes its red and
    // green 1.2, which the target clamps to 1; blue, at 0.6, shows the factor unclamped.
    set.lastPixelLightWeight = 0.25f;
    set.lastVertexLightWeight = 0.5f;
    SetupForwardBaseLights(set);
    // 2 × 1 × 0.75 of the lamp's colour; the last vertex light 2 × 0.5 × its weight 0.5.
    ExpectColor("nerra_LightColor0", "vec4(nerra_LightColor0.xyz, 1.0)", 1.0f, 1.0f, 0.6f);
    ExpectColor("nerra_LightColor1", "vec4(nerra_LightColor1.xyz, 1.0)", 0.2f, 0.2f, 0.2f);

    // The additive pass at the weight: the position with w 1, the colour scaled, the point keyword.
    SetupForwardAddLight(lamp, 0.25f);
    // A scale of 0.25 keeps the position (2, -1, 0.5) in range: it becomes (1, 0.25, 0.625).
    ExpectColor("_WorldSpaceLightPos0", "vec4(_WorldSpaceLightPos0.xyz * 0.25 + 0.5, 1.0)", 1.0f, 0.25f, 0.625f);
    ExpectColor("_WorldSpaceLightPos0", "vec4(_WorldSpaceLightPos0.www, 1.0)", 1, 1, 1);
    // The colour is scaled by the weight alone, with no doubling: 0.25 × 0.8 = 0.2 and 0.25 × 0.4
    // = 0.1.
    ExpectColor("_LightColor0", "vec4(_LightColor0.xyz, 1.0)", 0.2f, 0.2f, 0.1f);
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(kLightKeywordPoint));
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(kLightKeywordDirectional));
    // The light matrix takes world positions into the light's range: the light itself maps to the origin.
    int matrix = 0;
    ASSERT_TRUE(Nerra::GetBuiltinMatrixParamIndex("_LightMatrix0", matrix));
    // The point lies 4 units along z from the lamp, exactly its range, so it has to map to 1: (4.5
    // - 0.5) / 4.
    const Vector3f mapped = device->GetBuiltinParamValues().GetMatrixParam(matrix).MultiplyPoint3(Vector3f(2, -1, 4.5f));
    EXPECT_NEAR(mapped.z, 1.0f, 1e-5f);

    // A directional additive light: its direction with w 0.
    Light& sun = MakeLight("Sun", kLightTypeDirectional, Vector3f(5, 5, 5), 10.0f, ColorRGBAf(1, 1, 1, 1));
    SetupForwardAddLight(sun, 1.0f);
    // The unrotated light faces +z, so the direction towards it is (0, 0, -1), biased to (0.5,
    // 0.5, 0). Its position (5, 5, 5) has no influence.
    ExpectColor("_WorldSpaceLightPos0", "vec4(_WorldSpaceLightPos0.xyz * 0.5 + 0.5, 1.0)", 0.5f, 0.5f, 0.0f);
    ExpectColor("_WorldSpaceLightPos0", "vec4(_WorldSpaceLightPos0.www, 1.0)", 0, 0, 0);
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(kLightKeywordDirectional));
}

TEST_P(LightShaderSetupTest, VertexLightsFillAsManySlotsAsTheDeviceHas)
{
    ScopedRenderSettings settings;
    // The rest of the test is built on this number: six lights are offered, and the fourth has to
    // land in the last slot.
    EXPECT_EQ(Nerra::GetGraphicsCaps().maxLights, 4);
    std::vector<VisibleLight> visible;
    std::vector<Light*> lights;
    for (int i = 0; i < 6; ++i)
    {
        // Each light gets its own red and blue, so a colour read back tells which light is in the
        // slot. The fourth is (0.4, 0.5, 0.6), halved by its fade and not doubled as in the base
        // pass.
        const float shade = 0.1f * float(i + 1);
        lights.push_back(&MakeLight("Vertex", kLightTypePoint, Vector3f(float(i), 0, 0), 5.0f,
            ColorRGBAf(shade, 0.5f, 1.0f - shade, 1)));
    }
    for (int i = 0; i < 6; ++i)
        visible.push_back(Visible(*lights[size_t(i)], i == 3 ? 0.5f : 1.0f));
    // The pointers are taken once the vector is complete; adding elements later could move them
    // and leave the pointers dangling.
    std::vector<const VisibleLight*> refs;
    for (const VisibleLight& v : visible)
        refs.push_back(&v);
    SetupVertexLights(6, refs.data());
    // The fourth light, at its fade of 0.5, in the last slot.
    ExpectColor("nerra_LightColor3", "vec4(nerra_LightColor3.xyz, 1.0)", 0.2f, 0.25f, 0.3f);
    ExpectColor("nerra_LightColor0", "vec4(nerra_LightColor0.xyz, 1.0)", 0.1f, 0.5f, 0.9f);
    // The first four lights hold a device light; the two beyond the limit do not.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(lights[size_t(i)]->IsDeviceLightValid(), i < 4) << i;

    // Fewer than before: the slots from the count on are switched off.
    SetupVertexLights(1, refs.data());
    ExpectColor("nerra_LightColor1", "vec4(nerra_LightColor1.xyz, 1.0) + vec4(0.0)", 0, 0, 0);
    ExpectColor("nerra_LightColor0", "vec4(nerra_LightColor0.xyz, 1.0)", 0.1f, 0.5f, 0.9f);
}

TEST_P(LightShaderSetupTest, TheLightScissorCoversTheLightsRectangle)
{
    struct Case
    {
        Rectf light;
        Rectf viewport;
        bool skipOrigin;
        int expected[4];
    };
    // The light's rectangle is in fractions of the viewport, the result in pixels as x, y, width
    // and height: 0.25 × 640 = 160 and 0.5 × 480 = 240. The viewport's origin (10, 20) is added,
    // giving 170 and 140, unless skipOrigin is set.
    const Case cases[] = {
        { Rectf(0.25f, 0.25f, 0.5f, 0.5f), Rectf(0, 0, 640, 480), false, { 160, 120, 320, 240 } },
        { Rectf(0.25f, 0.25f, 0.5f, 0.5f), Rectf(10, 20, 640, 480), false, { 170, 140, 320, 240 } },
        { Rectf(0.25f, 0.25f, 0.5f, 0.5f), Rectf(10, 20, 640, 480), true, { 160, 120, 320, 240 } },
        // Rounded at both edges: 0.3 × 7 = 2.1 → 2, (2.1 + 2.8) → 5.
        { Rectf(0.3f, 0.0f, 0.4f, 1.0f), Rectf(0, 0, 7, 7), false, { 2, 0, 3, 7 } },
    };
    for (const Case& c : cases)
    {
        SetLightScissorRect(c.light, c.viewport, c.skipOrigin, *device);
        EXPECT_TRUE(device->IsScissorEnabled());
        int rect[4];
        device->GetScissorRect(rect);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rect[i], c.expected[i]) << i;
    }

    // Drawn: only the light's quarter of the 8 × 8 target takes the colour.
    Material& material = MakeMaterial(ValueShaderText("_LightColor0", "vec4(0.0, 1.0, 0.0, 1.0)"));
    // The cases above leave the scissor on, and it limits clears as well as draws. It has to be
    // off while the target is prepared, or part of the target would keep its old contents.
    device->DisableScissor();
    NerraTest::PrepareTargetForQuad(*device);
    // Covers pixels 2 to 5 in both directions, 16 of the 64.
    SetLightScissorRect(Rectf(0.25f, 0.25f, 0.5f, 0.5f), Rectf(0, 0, 8, 8), false, *device);
    const std::vector<uint8_t> inside = NerraTest::DrawTargetQuad(*device, material.SetPass(0));
    EXPECT_EQ(inside[0], 0);
    EXPECT_EQ(inside[1], 255);
    uint8_t outside[4] = {};
    // Pixel (1, 1) lies just diagonally outside the rectangle's corner at (2, 2), so it must still
    // show the red of the prepared target.
    device->CaptureScreenshot(1, 1, 1, 1, outside);
    EXPECT_EQ(outside[0], 255);
    EXPECT_EQ(outside[1], 0);

    // Four different numbers, so the width read back as 3 also shows that the components keep
    // their order.
    const int saved[4] = { 1, 2, 3, 4 };
    RestoreScissor(true, saved, *device);
    int rect[4];
    device->GetScissorRect(rect);
    EXPECT_EQ(rect[2], 3);
    EXPECT_TRUE(device->IsScissorEnabled());
    // With false the scissor is switched off, although a rectangle is passed.
    RestoreScissor(false, saved, *device);
    EXPECT_FALSE(device->IsScissorEnabled());
}
