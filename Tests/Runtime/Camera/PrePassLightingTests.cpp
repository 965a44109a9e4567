// The light pass of the pre-pass loop and the screen-space shadows, in real player-loop frames on the ES 2
// (false) and ES 3 (true) devices, checked by the pixels read back: a ground slab and a cube under a
// directional, a spot and a point light, the built-in light volumes, layers left out by a light, soft
// shadows blurred in screen space, cookies of point and directional lights drawn alike by the pre-pass and
// the forward loop, and the forward loop collecting its receivers' shadows on a device that reports
// screen-space shadows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/PrePassLighting.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Camera/CameraFrameTestSupport.h"
#include "Tests/Runtime/Camera/LitSceneTestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"
#include "Tools/SampleData/PrimitiveMeshes.h"

using Nerra::Material;

namespace
{
    using ScopedRenderSettings = NerraTest::ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;
    using ScopedLightmapSettings =
        NerraTest::ScopedSettingsManager<LightmapSettings, ManagerContext::kLightmapSettings>;

    // Side of the square render target and of the window, in pixels.
    constexpr int kSize = 64;
    // Surfaces show albedo * (ambient + diffuse) in these tests, so with no light reaching it a
    // surface still reads 0.25 * 0.8 = 0.2 in red, which is 51 of 255 and distinct from the black
    // background.
    constexpr float kAmbient = 0.25f;
    constexpr float kSunIntensity = 0.5f;
    const ColorRGBAf kAlbedo(0.8f, 0.6f, 0.4f, 1.0f);
    // Shining along (1, -2, 0): the cube at (0, 1, -3) throws its shadow onto x in [-0.25, 1.25].
    const Vector3f kSunDirection = Normalize(Vector3f(1, -2, 0));
    // The cube fills y 0.5 to 1.5. Along the sun's direction a point at height y lands y / 2
    // further along x: the lower left edge at x -0.5 lands at -0.25, the upper right edge at 0.5
    // lands at 1.25.
    const Vector3f kCubePosition(0, 1, -3);
    // Within the shadow but to the right of the cube's side at x 0.5, so that the cube does not
    // cover the point in the camera's view.
    const Vector3f kInShadow(0.9f, 0, -3);
    const Vector3f kOutside(-2.5f, 0, -3);

    // Read by OverrideCaps, a plain function that can carry no state of its own. It has to be set
    // before the fixture's SetUp and is cleared again in TearDown.
    bool g_ScreenSpaceShadows = false;
    void OverrideCaps(Nerra::GraphicsCaps& caps)
    {
        caps.videoMemoryMB = 512.0f;
        caps.hasScreenSpaceShadows = g_ScreenSpaceShadows;
    }

    // The shortest turn taking +z to the direction: about their cross product, by the angle from
    // their dot product. The direction must have length 1, or the angle comes out wrong.
    Quaternionf RotationTowards(const Vector3f& direction)
    {
        const Vector3f forward(0, 0, 1);
        const Vector3f axis = Cross(forward, direction);
        const float length = Magnitude(axis);
        // For a direction along +z or -z the cross product vanishes and gives no axis to divide
        // by. The answer is then no turn at all, or half a turn about y.
        if (length < 1e-6f)
            return Dot(forward, direction) > 0.0f ? Quaternionf(0, 0, 0, 1) : Quaternionf(0, 1, 0, 0);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
        // hence the clamp.
        return AxisAngleToQuaternion(axis / length, std::acos(std::clamp(Dot(forward, direction), -1.0f, 1.0f)));
    }

    // Rounds to the nearest byte: 0.36 gives 91.8 + 0.5, cut to 92. Values outside 0 to 1 are
    // clamped first, as an 8-bit target does.
    int ToByte(float value) { return int(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

    // The two programs of a pass, from the ES 2 text (the ES 3 text is derived).
    std::string Programs(const std::string& keywords, const std::string& es2)
    {
        // The version directive has to be the first line of an ES 3 source, so it goes in front
        // and the swaps work on the text behind it.
        std::string es3 = "#version 300 es\n" + es2;
        const std::pair<std::string, std::string> swaps[] = { { "attribute ", "in " }, { "texture2D(", "texture(" },
            { "shadow2DEXT(", "texture(" }, { "gl_FragColor", "color" },
            { "#extension GL_EXT_shadow_samplers : require\n", "" } };
        for (const auto& [from, to] : swaps)
        {
            // The search goes on behind the replacement, so text just put in is not matched again.
            // With an empty replacement it goes on at the same place.
            for (size_t at = es3.find(from); at != std::string::npos; at = es3.find(from, at + to.size()))
                es3.replace(at, from.size(), to);
        }
        // A varying is an output of the vertex stage and an input of the fragment stage, told
        // apart by whether it stands before the fragment block. The block's position is looked up
        // anew for each one, because the replacements before it shorten the text.
        for (size_t at = es3.find("varying "); at != std::string::npos; at = es3.find("varying ", at))
            es3.replace(at, 8, at < es3.find("#ifdef FRAGMENT") ? "out " : "in ");
        // The 15 characters of the directive and its line break are skipped, so the output is
        // declared on the block's first line. The source must therefore contain a fragment block.
        // In ES 3 the extension line is already gone by now, so no directive follows a
        // declaration.
        es3.insert(es3.find("#ifdef FRAGMENT") + 16, "out lowp vec4 color;\n");
        // The keywords come with their own quotes, as in Programs("\"SHADOWS_NATIVE\"", ...).
        // Without keywords the program gets no Keywords block.
        const std::string kw = keywords.empty() ? "" : "Keywords { " + keywords + " } ";
        return "SubProgram \"gles \" { " + kw + "\"!!GLES\n" + es2 + "\" }\nSubProgram \"gles3 \" { " + kw + "\"!!GLES3" +
               es3 + "\" }\n";
    }

    // The caster pass of the built-in lit shader.
    std::string CasterPass()
    {
        // Cuts the pass out of the shader's text, from its name to the line break before the brace
        // that closes the subshader. This relies on the caster being the last pass and on the
        // exact spacing of the source; a start that is not found makes substr throw.
        const std::string lit = NerraTest::BuiltinShaderSource("Lit.shader");
        const size_t begin = lit.find(" Pass {\n  Name \"SHADOWCASTER\"");
        const size_t end = lit.find("\n}\nFallback Off");
        return lit.substr(begin, end - begin + 1);
    }

    // The vertex stage shared by the test surfaces; the fragment texts repeat its two varyings
    // with the same names and precisions. The matrix is applied to the normals directly, which
    // suffices for boxes: a normal along a box's own axis keeps its direction under the uneven
    // scale and needs just the normalize.
    const char* const kWorldVertex = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\n"
                                     "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n"
                                     "varying highp vec3 worldPos;\nvarying mediump vec3 worldNormal;\n"
                                     "void main() {\n gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                     " worldPos = (_Object2World * _glesVertex).xyz;\n"
                                     " worldNormal = normalize(mat3(_Object2World) * _glesNormal);\n}\n#endif\n";

    // A surface drawn by the pre-pass loop: normals in the base pass; albedo × (ambient + the light buffer,
    // decoded) in the final pass; the lit shader's caster pass.
    std::string PrePassShader()
    {
        // Packs the normal from -1..1 into the 0..1 a colour target holds: straight up (0, 1, 0)
        // is stored as (0.5, 1, 0.5).
        const std::string base = std::string(kWorldVertex) +
                                 "#ifdef FRAGMENT\nvarying highp vec3 worldPos;\nvarying mediump vec3 worldNormal;\n"
                                 "void main() { gl_FragColor = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0); }\n#endif\n";
        // Without HDR the light buffer holds 2 to the power of minus the light, so a stored 0.5
        // means a light of 1 and a stored 0.25 a light of 2. The floor of 1 / 1024 keeps log2 away
        // from zero and limits the light to 10. With HDR the buffer holds the light itself.
        auto final = [](bool hdr) {
            return std::string(kWorldVertex) +
                   "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform highp sampler2D _LightBuffer;\n"
                   "uniform highp vec4 _ScreenParams;\nuniform mediump vec4 nerra_SHAr;\nuniform mediump vec4 nerra_SHAg;\n"
                   "uniform mediump vec4 nerra_SHAb;\nvarying highp vec3 worldPos;\nvarying mediump vec3 worldNormal;\n"
                   "void main() {\n mediump vec4 n1 = vec4(normalize(worldNormal), 1.0);\n"
                   " mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));\n"
                   " highp vec3 stored = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;\n" +
                   std::string(hdr ? " highp vec3 light = stored;\n" : " highp vec3 light = -log2(max(stored, vec3(1.0 / 1024.0)));\n") +
                   " gl_FragColor = vec4(_Color.rgb * (ambient + light), 1.0);\n}\n#endif\n";
        };
        // The final pass writes no depth, as the base pass has already laid it down. Its two
        // programs differ in the keyword that says how the light buffer is encoded; picking the
        // wrong one would show up as wrong brightness in the HDR tests.
        return "Shader \"Test/PrePassLit\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
               "SubShader { Tags { \"RenderType\"=\"Opaque\" }\n"
               "Pass { Name \"PREPASS\" Tags { \"LightMode\"=\"PrePassBase\" } Fog { Mode Off }\nProgram \"vp\" {\n" +
               Programs("", base) +
               "} }\nPass { Name \"PREPASS\" Tags { \"LightMode\"=\"PrePassFinal\" } ZWrite Off\nProgram \"vp\" {\n" +
               Programs("", final(false)) + Programs("\"HDR_LIGHT_PREPASS_ON\"", final(true)) + "} }\n" + CasterPass() +
               "}\nFallback Off\n}\n";
    }

    // A forward surface for a device that collects shadows in screen space: its collector pass writes the
    // shadow of its own pixels, its base pass reads the collected texture at the pixel.
    std::string CollectorShader()
    {
        // The native variant lets the sampler do the depth comparison; the other fetches the depth
        // and compares, a stored depth nearer than the pixel meaning shadow. Both give
        // _LightShadowData.x in shadow and 1 in light. The depth is split over two channels: 0.1
        // gives fract(25.5) = 0.5 in the second and 0.1 - 0.5 / 255 = 25 / 255 in the first, a
        // value 8 bits hold exactly; first + second / 255 gives 0.1 back.
        auto collector = [](bool native) {
            return std::string(kWorldVertex) + "#ifdef FRAGMENT\n" +
                   (native ? "#extension GL_EXT_shadow_samplers : require\nuniform lowp sampler2DShadow _ShadowMapTexture;\n"
                           : "uniform highp sampler2D _ShadowMapTexture;\n") +
                   "uniform highp mat4 _World2Shadow;\nuniform highp vec4 _LightShadowData;\n"
                   "uniform highp mat4 nerra_MatrixV;\nuniform highp vec4 _ProjectionParams;\n"
                   "varying highp vec3 worldPos;\nvarying mediump vec3 worldNormal;\n"
                   "void main() {\n highp vec4 c = _World2Shadow * vec4(worldPos, 1.0);\n" +
                   (native ? " highp float shadow = mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, c.xyz));\n"
                           : " highp float shadow = texture2D(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;\n") +
                   // The collected texture carries the pixel's depth over the far distance in green and blue.
                   " highp float depth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z * _ProjectionParams.w;\n"
                   " highp vec2 encoded = fract(vec2(1.0, 255.0) * depth);\n encoded.x -= encoded.y / 255.0;\n"
                   " gl_FragColor = vec4(shadow, encoded, 1.0);\n}\n#endif\n";
        };
        // Takes the shadow from the red channel at its own pixel, not from a shadow map, so the
        // lit result is right only if the collector pass ran before it and wrote the same pixels.
        const std::string forward =
            std::string(kWorldVertex) +
            "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform highp vec4 _WorldSpaceLightPos0;\n"
            "uniform lowp vec4 _LightColor0;\nuniform mediump vec4 nerra_SHAr;\nuniform mediump vec4 nerra_SHAg;\n"
            "uniform mediump vec4 nerra_SHAb;\nuniform highp sampler2D _ShadowMapTexture;\nuniform highp vec4 _ScreenParams;\n"
            "varying highp vec3 worldPos;\nvarying mediump vec3 worldNormal;\n"
            "void main() {\n mediump vec4 n1 = vec4(normalize(worldNormal), 1.0);\n"
            " mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));\n"
            " mediump float shadow = texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n"
            " mediump float diffuse = max(0.0, dot(n1.xyz, normalize(_WorldSpaceLightPos0.xyz))) * shadow;\n"
            " gl_FragColor = vec4(_Color.rgb * (ambient + _LightColor0.rgb * diffuse), 1.0);\n}\n#endif\n";
        // The base pass has a program for SHADOWS_SCREEN alone, so the surface depends on the loop
        // turning that keyword on for its light.
        return "Shader \"Test/Collected\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
               "SubShader { Tags { \"RenderType\"=\"Opaque\" }\n"
               "Pass { Tags { \"LightMode\"=\"ForwardBase\" }\nProgram \"vp\" {\n" +
               Programs("\"SHADOWS_SCREEN\"", forward) +
               "} }\nPass { Name \"SHADOWCOLLECTOR\" Tags { \"LightMode\"=\"ShadowCollector\" } Fog { Mode Off }\n"
               "Program \"vp\" {\n" +
               Programs("", collector(false)) + Programs("\"SHADOWS_NATIVE\"", collector(true)) + "} }\n" + CasterPass() +
               "}\nFallback Off\n}\n";
    }

    // The parameter picks the device: false for ES 2, true for ES 3. A test usually makes a
    // material, then the scene, then its lights, draws with Frame and compares pixels at world
    // positions. MakeScene has to come before anything that uses camera, ground or caster.
    class PrePassLightingTest : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, kSize, kSize, GetParam(), error)) << error;
            // In place before the device is created and the derived capabilities are computed, so
            // that both see the overridden values.
            Nerra::SetGraphicsCapsOverride(OverrideCaps);
            device.reset(GetParam() ? Nerra::CreateGfxDeviceGLES30() : Nerra::CreateGfxDeviceGLES20());
            Nerra::SetGfxDevice(device.get());
            // As the player's start-up does: the full feature set decides whether the pre-pass path runs.
            Nerra::ComputeDerivedCaps(Nerra::GetGraphicsCaps(), GetPhysicalMemoryMB());
            ASSERT_TRUE(Nerra::GetGraphicsCaps().hasFullFeatureSet);
            Prismal::InitializeGlobals();
            device->BeginFrame();
            ASSERT_NO_FATAL_FAILURE(NerraTest::InitializeMaterialResources(files));
            // A pool that already exists is used and left alone; TearDown takes down just the one
            // made here.
            ownPool = GetTempRenderTexturePool() == nullptr;
            if (ownPool)
                CreateTempRenderTexturePool();
            settings = std::make_unique<ScopedRenderSettings>();
            (*settings)->SetAmbientLight(ColorRGBAf(kAmbient, kAmbient, kAmbient, 1.0f));
            quality = std::make_unique<NerraTest::ScopedQualitySettings>();
            (*quality)->Reset();
            QualitySetting& level = Quality();
            level.shadows = 2;
            // The points checked around the cube lie within about 10 units of the camera, well
            // inside this distance and before the last fifth of it, where shadows fade out.
            level.shadowDistance = 15.0f;
            level.shadowProjection = 1;
            // No test has more than two lights at once, so none is dropped for exceeding this
            // count.
            level.pixelLightCount = 4;
            level.shadowResolution = 3;
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kSize, kSize));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            cube = NerraTest::NewObject<Mesh>();
            objects.push_back(cube);
            NerraTest::FillCubeMesh(*cube);

            // The built-in shaders found by name and the light volumes among the built-in resources.
            // Held by identifier: the manager may be gone by the end of the test.
            if (GameManager* previous = GetManagerFromContext(ManagerContext::kScriptMapper))
                previousMapper = previous->GetInstanceID();
            // The test puts a script mapper of its own in the manager's slot, so that shader
            // lookups by name find just the shaders added here and a test can take one away
            // without harming others.
            mapper = static_cast<ScriptMapper*>(
                Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
            objects.push_back(mapper);
            SetManagerInContext(ManagerContext::kScriptMapper, mapper);
            for (const auto& [source, name] : kBuiltinShaders)
                ASSERT_NO_FATAL_FAILURE(AddBuiltinShader(source, name, NerraTest::BuiltinShaderSource(source)));
            // AddBuiltinShader writes into the map directly, so lookups by name work only after
            // the index is rebuilt.
            mapper->GetShaders().RebuildNameIndex();
            AddVolumeMeshes();
            // A disc cookie of radius 0.4 about the centre for spot lights without their own.
            spotCookie = NerraTest::NewObject<Texture2D>();
            spotCookie->Reset();
            // Put at the front, because TearDown destroys the list from front to back and textures
            // and materials should go before the shaders and meshes behind them.
            objects.insert(objects.begin(), spotCookie);
            EXPECT_TRUE(spotCookie->InitTexture(32, 32, kTexFormatRGBA32, 0, 1, 0));
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                {
                    // Offset of the texel's centre from the middle of the texture. In row 16,
                    // column 28 is 0.391 away, which gives 0.153 < 0.16 and a lit texel; column 29
                    // is 0.422 away and is dark.
                    const float dx = (float(x) + 0.5f) / 32.0f - 0.5f, dy = (float(y) + 0.5f) / 32.0f - 0.5f;
                    const float a = dx * dx + dy * dy < 0.16f ? 1.0f : 0.0f;
                    spotCookie->SetPixel(0, x, y, ColorRGBAf(a, a, a, a));
                }
            // Not the mode 0 with which CellCookie repeats: a spot light's disc is to appear once.
            spotCookie->SetWrapMode(1);
            spotCookie->Apply(false, false);
            (*settings)->SetSpotCookie(spotCookie);
            UpdateRenderersInUpdateList();
        }
        void TearDown() override
        {
            // No render texture may stay the active target while the textures are being released
            // further down.
            RenderTexture::SetActive(nullptr);
            // The scene's objects go first, since their renderers use the materials and meshes
            // destroyed below. Lights a test destroyed itself are no longer found by id and are
            // skipped.
            for (int id : made)
            {
                if (Object* gameObject = Object::FindLoadedObject(id))
                    DestroyObjectChecked(gameObject);
            }
            UpdateRenderersInUpdateList();
            if (CullingScene* scene = GetCullingScene())
                scene->ProcessPendingRemovals();
            CullingSceneFrameEnd();
            (*settings)->SetSpotCookie(nullptr);
            // The former mapper goes back into its slot before this test's own is destroyed with
            // the objects. Looked up by id, it comes out as null if it no longer exists.
            SetManagerInContext(ManagerContext::kScriptMapper,
                previousMapper != 0 ? dynamic_cast<GameManager*>(Object::FindLoadedObject(previousMapper)) : nullptr);
            // Front to back: cookies and materials were inserted at the front, shaders and meshes
            // appended, so a material goes before the shader it uses.
            for (Object* object : objects)
                DestroyObjectChecked(object);
            if (ownPool)
            {
                ReleaseAllTempRenderTextures();
                DestroyTempRenderTexturePool();
            }
            settings.reset();
            quality.reset();
            NerraTest::ReleaseMaterialResources(files);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            // The keywords are global; one left on by a frame would choose other shader programs
            // in the next test.
            g_ShaderKeywords.Clear();
            Prismal::CleanupGlobals();
            // The device is withdrawn before it is destroyed, so that no one reaches it through
            // the global pointer, and the context goes last because the device's GL objects live
            // in it.
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            Nerra::SetGraphicsCapsOverride(nullptr);
            // Cleared here for the derived fixture that sets it, so the next test on the plain
            // fixture gets a device without screen-space shadows.
            g_ScreenSpaceShadows = false;
            Nerra::DestroyHeadlessGLContext(context);
        }

        // Source file and the name under which the render loops look the shader up.
        // AddBuiltinShader checks that the name in the source agrees with the one given here.
        static constexpr std::pair<const char*, const char*> kBuiltinShaders[] = {
            { "Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting" },
            { "Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows" },
            { "Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur" },
            { "Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated" },
            { "Camera-DepthTexture.shader", "Hidden/Camera-DepthTexture" },
            { "Internal-BlitCopy.shader", "Hidden/BlitCopy" },
        };

        // Parses the text and enters the shader in the name map. It does not rebuild the index,
        // which SetUp does once after the last shader.
        void AddBuiltinShader(const char* source, const char* name, const std::string& text)
        {
            Shader* shader = NerraTest::NewObject<Shader>();
            objects.push_back(shader);
            ASSERT_TRUE(shader->SetScriptText(text)) << source;
            ASSERT_EQ(shader->GetShaderName(), name);
            mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), name);
        }
        // Takes a built-in shader out of the name map.
        void ForgetShader(const char* name)
        {
            // The map goes from shader to name, so the name has to be searched for. The shader
            // object itself stays in the objects list and is destroyed in TearDown as usual.
            auto& shaders = mapper->GetShaders().m_ObjectToName;
            for (auto it = shaders.begin(); it != shaders.end(); ++it)
            {
                if (it->second == name)
                {
                    shaders.erase(it);
                    break;
                }
            }
            // Without this the index would still lead from the name to the entry just erased.
            mapper->GetShaders().RebuildNameIndex();
        }
        // The three volumes in memory under their rows of the built-in resource file.
        void AddVolumeMeshes()
        {
            BuiltinResources& table = GetBuiltinResources();
            const std::string path = table.GetResourceFile();
            for (const SampleData::BuiltinMeshRecord& record : SampleData::kBuiltinMeshes)
            {
                if (record.local < 10211 || record.local > 10213)
                    continue;
                // Stored under the built-in file's path and the record's own number, which is
                // where a lookup through the resource table will look for it.
                Mesh* mesh = files->MakeStored<Mesh>(path, record.local);
                mesh->Reset();
                mesh->SetName(record.name);
                SampleData::FillMesh(*mesh, record.make());
                table.RegisterResource(record.local, record.name, "Mesh");
            }
            // Sorted once, after the last record is registered and before any lookup.
            table.SortRecords();
        }

        // Looks the level up anew through the current index, so a change made by a test reaches
        // the level in use.
        QualitySetting& Quality() { return (*quality)->GetQualitySettings()[size_t((*quality)->GetCurrentIndex())]; }
        Nerra::GameObject& NewObject(const char* name)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            made.push_back(gameObject->GetInstanceID());
            return *gameObject;
        }
        // A perspective camera at (0, 6, -10) looking down towards (0, 0, 4), drawing with the pre-pass loop.
        Camera& MakeCamera(int path = kRenderPathPrePass)
        {
            Nerra::GameObject& gameObject = NewObject("Main");
            Transform& transform = NerraTest::TransformOf(gameObject);
            transform.SetPosition(Vector3f(0, 6, -10));
            // The direction is the target minus the position, (0, 0, 4) - (0, 6, -10) = (0, -6,
            // 14). Tests that need the view axis repeat this vector, so the two must be changed
            // together.
            transform.SetRotation(RotationTowards(Normalize(Vector3f(0, -6, 14))));
            camera = static_cast<Camera*>(AddComponentUnchecked(gameObject, ClassID::Camera, nullptr, nullptr));
            camera->SetFov(60.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            // Black where nothing is drawn, which no expected ground colour equals, as the ambient
            // light alone lifts those above it.
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            camera->SetRenderingPath(path);
            return *camera;
        }
        // Builds a shader from the text, expects the device to support it, and gives back a
        // material of it with the test albedo. Both belong to the objects list and live until
        // TearDown.
        Material& SurfaceMaterial(const std::string& text)
        {
            Shader* shader = NerraTest::NewObject<Shader>();
            EXPECT_TRUE(shader->SetScriptText(text));
            EXPECT_TRUE(shader->IsSupported());
            objects.push_back(shader);
            Material* material = Material::CreateMaterial(shader, 0);
            // In front of its shader, so that it is destroyed first.
            objects.insert(objects.begin(), material);
            material->SetColor(InternPropertyName("_Color"), kAlbedo);
            return *material;
        }
        // The shared cube has side 1, so the scale is the box's size and the position its centre.
        MeshRenderer& MakeBox(const char* name, const Vector3f& position, const Vector3f& scale, Material& material)
        {
            Nerra::GameObject& gameObject = NewObject(name);
            Transform& transform = NerraTest::TransformOf(gameObject);
            transform.SetPosition(position);
            transform.SetLocalScale(scale);
            MeshRenderer* renderer =
                static_cast<MeshRenderer*>(AddComponentUnchecked(gameObject, ClassID::MeshRenderer, nullptr, nullptr));
            renderer->SetSharedMesh(cube);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(&material), 0);
            return *renderer;
        }
        // The ground slab (top face at y = 0) and the cube over it.
        void MakeScene(Material& material, int path = kRenderPathPrePass)
        {
            MakeCamera(path);
            // A centre at y = -0.05 and a height of 0.1 put the top face at y = 0. The slab
            // reaches over x from -15 to 15 and z from -15 to 35, beyond the points that the tests
            // look at.
            ground = &MakeBox("Ground", Vector3f(0, -0.05f, 10), Vector3f(30, 0.1f, 50), material);
            caster = &MakeBox("Cube", kCubePosition, Vector3f(1, 1, 1), material);
        }
        // A white light. The shadow type is 0 for none, 1 for hard and 2 for soft. The position
        // does not change how a directional light falls on a surface, and the spot angle matters
        // to spot lights alone.
        Light& MakeLight(int type, const Vector3f& position, const Vector3f& direction, float intensity, float range,
            int shadowType, float spotAngle = 90.0f)
        {
            Nerra::GameObject& gameObject = NewObject("Light");
            Transform& transform = NerraTest::TransformOf(gameObject);
            transform.SetPosition(position);
            // The light shines along its own +z. The turn also fixes how the light is rolled about
            // that direction, and with it how a cookie lies on the ground.
            transform.SetRotation(RotationTowards(direction));
            Light* light = static_cast<Light*>(AddComponentUnchecked(gameObject, ClassID::Light, nullptr, nullptr));
            light->SetType(type);
            light->SetColor(ColorRGBAf(1, 1, 1, 1));
            light->SetIntensity(intensity);
            light->SetRange(range);
            light->SetSpotAngle(spotAngle);
            light->SetRenderMode(kLightRenderImportant);
            light->GetShadowSettings().m_Type = shadowType;
            return *light;
        }
        void Frame()
        {
            NerraTest::RenderCamerasFrame(*device);
        }
        // Needs the camera of MakeCamera; the result is the column and the row of the pixel the
        // point falls on.
        std::vector<int> PixelOf(const Vector3f& world) { return NerraTest::ScreenPixelOf(*camera, world); }
        std::vector<uint8_t> Pixel(const Vector3f& world) { return NerraTest::ReadPixelAt(*device, *camera, world); }
        // Colour of an upward face under the lights' diffuse term (0 for ambient only).
        static std::vector<int> Ground(float diffuse)
        {
            // An upward face in the sun has diffuse 0.447 and so (0.25 + 0.447) * (0.8, 0.6, 0.4),
            // which is 142 107 71 in bytes. Sums that would pass 1 are clamped by ToByte.
            return { ToByte(kAlbedo.r * (kAmbient + diffuse)), ToByte(kAlbedo.g * (kAmbient + diffuse)),
                ToByte(kAlbedo.b * (kAmbient + diffuse)) };
        }
        // The tolerance is in byte steps for a channel; it leaves room for the 8-bit buffers the
        // light passes through on its way.
        void ExpectPixel(const Vector3f& world, const std::vector<int>& rgb, const char* what, int tolerance = 4)
        {
            NerraTest::ExpectPixelNear(Pixel(world), rgb, what, tolerance);
        }
        // Whether some pixel along the ground from a to b lies strictly between the two red values.
        bool SomePixelBetween(const Vector3f& a, const Vector3f& b, int low, int high)
        {
            // Walks the screen row of a and reads one pixel at a time. The two points should lie
            // on the same row, as two points of equal y and z do for a camera without roll; b
            // gives just the last column.
            const std::vector<int> from = PixelOf(a);
            const std::vector<int> to = PixelOf(b);
            std::vector<uint8_t> rgba(4);
            for (int x = std::min(from[0], to[0]); x <= std::max(from[0], to[0]); ++x)
            {
                device->CaptureScreenshot(x, from[1], 1, 1, rgba.data());
                // The margin of 3 keeps out pixels that merely round near one of the two levels.
                // Between 51 and 142 the red must be 55 to 138.
                if (rgba[0] > low + 3 && rgba[0] < high - 3)
                    return true;
            }
            return false;
        }
        // A cube-map cookie whose faces (+x, -x, +y, -y, +z, -z) are greys of these alphas.
        Cubemap& FaceCookie(const std::array<float, 6>& alphas)
        {
            // Colour and alpha carry the same value, so the result does not depend on which of
            // them a shader reads.
            Cubemap* cookie = NerraTest::NewObject<Cubemap>();
            cookie->Reset();
            objects.insert(objects.begin(), cookie);
            EXPECT_TRUE(cookie->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 0));
            for (int face = 0; face < 6; ++face)
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        cookie->SetPixel(face, x, y, ColorRGBAf(alphas[face], alphas[face], alphas[face], alphas[face]));
            cookie->Apply(false, false);
            return *cookie;
        }
        // A repeating 2D cookie of two point-filtered cells along u: u in [0, 0.5) of alpha left, the rest right.
        Texture2D& CellCookie(float left, float right)
        {
            // Eight texels wide, so columns 0 to 3 are the left cell and 4 to 7 the right.
            Texture2D* cookie = NerraTest::NewObject<Texture2D>();
            cookie->Reset();
            objects.insert(objects.begin(), cookie);
            EXPECT_TRUE(cookie->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    const float a = x < 4 ? left : right;
                    cookie->SetPixel(0, x, y, ColorRGBAf(a, a, a, a));
                }
            // Without filtering a sample is exactly left or right, even close to the border
            // between the cells.
            cookie->SetFilterMode(0);
            cookie->SetWrapMode(0);
            cookie->Apply(false, false);
            return *cookie;
        }
        // Draws the scene with the pre-pass loop (also in HDR) and, when asked, with the
        // forward loop and the built-in lit shader, checking the pixels after each frame: all light alike.
        void ForEachLoop(Material& prePass, bool forward, const std::function<void()>& check)
        {
            // The forward material is made only when asked for; otherwise it stays null and its
            // entry in the table below is skipped.
            Material* lit = forward ? &SurfaceMaterial(NerraTest::BuiltinShaderSource("Lit.shader")) : nullptr;
            // The level's settings wake: the forward shaders find the falloff texture among the globals.
            (*settings)->AwakeAfterLoad(1);
            const struct
            {
                int path;
                bool hdr;
                Material* material;
                const char* name;
            } loops[] = { { kRenderPathPrePass, false, &prePass, "pre-pass" },
                { kRenderPathPrePass, true, &prePass, "pre-pass, HDR" }, { kRenderPathForward, false, lit, "forward" } };
            for (const auto& loop : loops)
            {
                if (loop.material == nullptr)
                    continue;
                SCOPED_TRACE(loop.name);
                camera->SetRenderingPath(loop.path);
                camera->SetHDR(loop.hdr);
                // Only the ground and the cube change material. Other boxes of a test would keep
                // the one they were made with. The last loop's material stays on until the next
                // call sets it again.
                ground->SetMaterial(PPtr<Material>(loop.material), 0);
                caster->SetMaterial(PPtr<Material>(loop.material), 0);
                Frame();
                // A device may quietly refuse HDR. Without this check the HDR entry could pass
                // while drawing the same as the first.
                ASSERT_EQ(camera->GetUsingHDR(), loop.hdr);
                // Called while the frame just drawn can still be read back; the callbacks also
                // read that frame's statistics.
                check();
            }
        }
        // The diffuse term of a local light of intensity 1 on the ground at p (shader attenuation curve).
        static float LocalDiffuse(const Vector3f& light, float range, const Vector3f& p)
        {
            // The ground faces up, so n.l is the y of the normalized direction to the light, and a
            // light below the ground gives 0. The curve takes the squared distance over the
            // squared range: at 5 units from a light of range 10 that is 0.25. Other intensities
            // are multiplied in by the caller.
            const Vector3f towards = light - p;
            const float d2 = SqrMagnitude(towards) / (range * range);
            return std::max(0.0f, Normalize(towards).y) * LightAttenuationCurve(d2);
        }

        // Has to outlive the device, which is why TearDown destroys it after that.
        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDeviceGLES> device;
        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
        std::unique_ptr<ScopedRenderSettings> settings;
        std::unique_ptr<NerraTest::ScopedQualitySettings> quality;
        // Instance ids of the game objects, so that objects a test has already destroyed can be
        // told from living ones.
        std::vector<int> made;
        // Owned here and destroyed front to back, so the position in the list decides what goes
        // first: users at the front, what they use at the back.
        std::vector<Object*> objects;
        bool ownPool = false;
        // 0 when there was no mapper before the test.
        int previousMapper = 0;
        ScriptMapper* mapper = nullptr;
        Mesh* cube = nullptr;
        Texture2D* spotCookie = nullptr;
        // Set by MakeCamera; ground and caster below are set by MakeScene and are null in tests
        // that do not call it.
        Camera* camera = nullptr;
        MeshRenderer* ground = nullptr;
        MeshRenderer* caster = nullptr;
    };

    // n.l on an upward face is 2 / sqrt(5) = 0.894, so the sun gives 0.447. It stands after
    // kSunDirection because constants computed at start-up are set in the order of their
    // definition within a file.
    const float kSunDiffuse = kSunIntensity * Dot(Vector3f(0, 1, 0), -kSunDirection);
}

INSTANTIATE_TEST_SUITE_P(Devices, PrePassLightingTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(PrePassLightingTest, TheBuiltinLightAndShadowShadersAndTheTestSurfacesBuildOnTheDevice)
{
    for (const auto& [source, name] : kBuiltinShaders)
    {
        Shader* shader = mapper->FindShader(name);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_TRUE(shader->IsSupported()) << name;
    }
    EXPECT_EQ(mapper->FindShader("Hidden/Internal-PrePassLighting")->GetRuntimeShader()->GetSubShader(0).GetPassCount(), 2);
    // The expectations inside SurfaceMaterial are the test here: the text must parse and the
    // device must support it, on ES 3 with the derived text.
    SurfaceMaterial(PrePassShader());
    SurfaceMaterial(CollectorShader());
}

// Three points tell the cases apart: the shadowed ground keeps just the ambient light, while the
// open ground and the cube's top have the same normal and so the same colour.
TEST_P(PrePassLightingTest, ADirectionalShadowIsCollectedInScreenSpaceAndTheRestOfTheGroundIsLit)
{
    MakeScene(SurfaceMaterial(PrePassShader()));
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kSunDirection, kSunIntensity, 10.0f, 1);
    Frame();
    ExpectPixel(kInShadow, Ground(0.0f), "inside the shadow");
    ExpectPixel(kOutside, Ground(kSunDiffuse), "outside the shadow");
    // The cube's top face is lit by the sun (n.l of the up axis).
    ExpectPixel(kCubePosition + Vector3f(-0.3f, 0.5f, 0.0f), Ground(kSunDiffuse), "the cube's top");
    // Confirms that a shadow map was really drawn, so the dark pixel is not simply ground the
    // light missed.
    EXPECT_GT(device->GetFrameStats().GetDrawStats().shadowCasters, 0);
}

// The light keeps its shadows on and the cube still casts; what changes is who receives. The
// second frame swaps the roles, which shows that the setting is taken from each renderer and not
// from the scene as a whole.
TEST_P(PrePassLightingTest, AGroundThatReceivesNoShadowsIsLitWhereTheShadowWouldFall)
{
    MakeScene(SurfaceMaterial(PrePassShader()));
    ground->SetReceiveShadows(false);
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kSunDirection, kSunIntensity, 10.0f, 1);
    Frame();
    ExpectPixel(kInShadow, Ground(kSunDiffuse), "where the shadow would fall");
    ExpectPixel(kOutside, Ground(kSunDiffuse), "outside");
    ExpectPixel(kCubePosition + Vector3f(-0.3f, 0.5f, 0.0f), Ground(kSunDiffuse), "the cube's top");
    // A receiving ground beside a cube that receives none keeps its shadow.
    ground->SetReceiveShadows(true);
    caster->SetReceiveShadows(false);
    Frame();
    ExpectPixel(kInShadow, Ground(0.0f), "the receiving ground inside the shadow");
    ExpectPixel(kCubePosition + Vector3f(-0.3f, 0.5f, 0.0f), Ground(kSunDiffuse), "the cube's top, not receiving");
}

// With no shader to collect the shadow, the light falls back to unshadowed. The point in the
// shadow must read the full sun, so neither the light nor the frame is lost.
TEST_P(PrePassLightingTest, WithoutTheCollectorShaderTheDirectionalLightIsDrawnWithoutItsShadow)
{
    ForgetShader("Hidden/Internal-PrePassCollectShadows");
    MakeScene(SurfaceMaterial(PrePassShader()));
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kSunDirection, kSunIntensity, 10.0f, 1);
    Frame();
    ExpectPixel(kInShadow, Ground(kSunDiffuse), "where the shadow would fall");
    ExpectPixel(kOutside, Ground(kSunDiffuse), "outside");
}

// Two lights far enough apart that neither reaches the other's points, so each point can be
// checked against one light alone.
TEST_P(PrePassLightingTest, APointLightFallsOffWithDistanceAndASpotLightsOnlyInsideItsCone)
{
    MakeScene(SurfaceMaterial(PrePassShader()));
    const Vector3f lamp(-2.0f, 1.0f, -3.0f);
    MakeLight(kLightTypePoint, lamp, Vector3f(0, -1, 0), 1.0f, 4.0f, 0);
    const Vector3f spot(2.5f, 3.0f, 1.0f);
    MakeLight(kLightTypeSpot, spot, Vector3f(0, -1, 0), 1.0f, 6.0f, 0, 60.0f);
    Frame();
    // Directly below the lamp n.l is 1 at distance 1. At 1.5 to the side the squared distance is
    // 1.5 * 1.5 + 1 = 3.25, over the squared range 16 that is 0.203, and n.l drops to 1 / 1.803 =
    // 0.555.
    for (const Vector3f& p : { Vector3f(-2.0f, 0, -3.0f), Vector3f(-3.5f, 0, -3.0f) })
        ExpectPixel(p, Ground(LocalDiffuse(lamp, 4.0f, p)), "under the point light");
    // The distance is sqrt(1 + 4.5 * 4.5) = 4.61, past the range of 4.
    ExpectPixel(Vector3f(-2.0f, 0, 1.5f), Ground(0.0f), "beyond the point light's range");
    // Inside the cone the disc cookie is 1; at 1.6 to the side the cookie's square corner has 0 (still inside
    // the pyramid); at 2.5 the pyramid itself ends.
    ExpectPixel(Vector3f(2.5f, 0, 1.0f), Ground(LocalDiffuse(spot, 6.0f, Vector3f(2.5f, 0, 1.0f))), "inside the cone");
    // At 3 below a 60 degree light the pyramid reaches 3 * tan(30) = 1.73 to each side. A point
    // 1.6 out is at 1.6 / 3.46 = 0.46 from the cookie's centre, past the disc's 0.4; the point 2.5
    // out is beyond the pyramid.
    ExpectPixel(Vector3f(4.1f, 0, 1.0f), Ground(0.0f), "outside the cone, inside the volume");
    ExpectPixel(Vector3f(5.0f, 0, 1.0f), Ground(0.0f), "outside the volume");
}

TEST_P(PrePassLightingTest, PointAndSpotShadowsLeaveOnlyTheAmbientLightBehindTheCube)
{
    MakeScene(SurfaceMaterial(PrePassShader()));
    // From here the line to kInShadow crosses the cube's top face at x = -0.19, so the cube stands
    // between them. The point lies about 9 degrees off the spot's axis, well inside the 45 to each
    // side, so it is the shadow that darkens it and not the cone's edge.
    const Vector3f light(-2, 4, -3);
    for (int type : { kLightTypePoint, kLightTypeSpot })
    {
        SCOPED_TRACE(type == kLightTypePoint ? "point" : "spot");
        Light& lamp = MakeLight(type, light, kSunDirection, 1.0f, 10.0f, 1);
        Frame();
        ExpectPixel(kInShadow, Ground(0.0f), "inside the shadow");
        if (type == kLightTypePoint)
            ExpectPixel(kOutside, Ground(LocalDiffuse(light, 10.0f, kOutside)), "outside the shadow");
        // Destroyed before the next round, or the other light would brighten the shadow.
        DestroyObjectChecked(&lamp.GetGameObject());
    }
}

// The light sits at the camera and shines along its view, so the camera is inside the light's
// volume. The faces of the volume turned towards an outside viewer are then not in view, and the
// light must still reach the pixels.
TEST_P(PrePassLightingTest, ASpotLightContainingTheCameraLightsWhatIsInFrontOfIt)
{
    MakeScene(SurfaceMaterial(PrePassShader()));
    const Vector3f eye(0, 6, -10);
    MakeLight(kLightTypeSpot, eye, Normalize(Vector3f(0, -6, 14)), 4.0f, 40.0f, 0, 60.0f);
    Frame();
    const Vector3f centre(0, 0, 4);
    const float diffuse = 4.0f * LocalDiffuse(eye, 40.0f, centre);
    // The light adds about 0.34 at this point. The assertion makes sure the expected colour
    // differs clearly from the ambient one, so that a light that was not drawn cannot pass.
    ASSERT_GT(diffuse, 0.1f);
    ExpectPixel(centre, Ground(diffuse), "the middle of the view");
}

// Both boxes stand under a light from straight above, so their tops would be as bright as the
// ground if the mask were ignored. Two layers are left out because one could pass where a second
// is forgotten.
TEST_P(PrePassLightingTest, ALightLeavingOutTwoLayersLeavesObjectsOnThemUnlit)
{
    Material& material = SurfaceMaterial(PrePassShader());
    MakeScene(material);
    MeshRenderer& left = MakeBox("Left", Vector3f(-2.5f, 0.5f, -3), Vector3f(1, 1, 1), material);
    caster->GetGameObject().SetLayer(8);
    left.GetGameObject().SetLayer(9);
    Light& sun = MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), Vector3f(0, -1, 0), kSunIntensity, 10.0f, 0);
    // One bit for a layer: all bits set except 8 and 9.
    sun.SetCullingMask(~((1u << 8) | (1u << 9)));
    Frame();
    ExpectPixel(kCubePosition + Vector3f(-0.3f, 0.5f, 0.0f), Ground(0.0f), "the top of the cube on layer 8");
    ExpectPixel(Vector3f(-2.8f, 1.0f, -3.0f), Ground(0.0f), "the top of the cube on layer 9");
    ExpectPixel(Vector3f(1.5f, 0, -3.0f), Ground(kSunIntensity), "the ground on layer 0");
}

TEST_P(PrePassLightingTest, AnAutoLightmappedLightLightsLightmappedObjectsOnlyNearTheCameraAndOnlyWithDualLightmaps)
{
    // Fading by view depth over a shadow distance of 15: shadows, and the light on lightmapped pixels, fade
    // between the depths 12 and 15.
    Quality().shadowProjection = 0;
    ScopedLightmapSettings lightmaps;
    Material& material = SurfaceMaterial(PrePassShader());
    MakeScene(material);
    // An index makes the ground a lightmapped object; the cube, the slab and the plank have none
    // and count as dynamic.
    ground->SetLightmapIndex(0);
    // A dynamic slab on the ground inside the fade range, the ground next to it, and a plank over both that
    // shadows them under a light straight from above.
    MakeBox("Slab", Vector3f(-2.5f, 0.05f, 2.1f), Vector3f(2, 0.1f, 2), material);
    MakeBox("Plank", Vector3f(0, 0.5f, 2.1f), Vector3f(8, 0.1f, 1), material);
    // The plank covers z 1.6 to 2.6 and so shades slab and fading from above. The camera still
    // sees both under its near edge: the line of sight to fading is at z 1.19 when it reaches the
    // plank's lower side at height 0.45.
    const Vector3f slab(-2.5f, 0.1f, 2.1f), fading(2.5f, 0, 2.1f), nearGround(-2.5f, 0, -3), farGround(2.5f, 0, 6);
    Light& sun = MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), Vector3f(0, -1, 0), kSunIntensity, 10.0f, 0);
    sun.SetLightmappingMode(kLightmappingAuto);

    // The fade at a point's pixel centre (as the light shader reconstructs it from the depth texture).
    const float distance = 15.0f, range = 0.2f * distance;
    // Goes from the point to its pixel and back along the ray through the pixel's centre to the
    // point's height, since one of 64 pixels covers a visible piece of ground. The fade is 0 up to
    // depth 12 and 1 from 15; fading at a depth of about 13.5 gives about 0.5.
    auto fade = [&](const Vector3f& world) {
        const std::vector<int> at = PixelOf(world);
        const Ray ray = camera->ScreenPointToRay(Vector2f(float(at[0]) + 0.5f, float(at[1]) + 0.5f));
        const Vector3f hit = ray.origin + ray.direction * ((world.y - ray.origin.y) / ray.direction.y);
        const float depth = Dot(hit - camera->GetPosition(), Normalize(Vector3f(0, -6, 14)));
        return std::clamp((depth - (distance - range)) / range, 0.0f, 1.0f);
    };
    const float onSlab = fade(slab), onGround = fade(fading);
    for (const float f : { onSlab, onGround })
    {
        // A value near 0 or 1 would make the fading cases look like the unfaded ones, and the
        // table below would prove nothing.
        ASSERT_GT(f, 0.1f);
        ASSERT_LT(f, 0.9f) << "points inside the fade range";
    }
    ASSERT_FLOAT_EQ(fade(nearGround), 0.0f);
    ASSERT_FLOAT_EQ(fade(farGround), 1.0f);

    // One row gives the light's setting and, for each of the four points, the share of the sun
    // expected there. A shadow faded by f lets f of the light through, hence onSlab in a shadowed
    // row; a light faded by f keeps 1 - f, hence 1 - onGround in the dual row.
    struct Case
    {
        const char* what;
        bool lightmapped;
        int mode;
        int shadows;
        float slab, fading, nearGround, farGround;   // the light on each, times the sun's
    };
    // Realtime only: one pass over all geometry, its shadows fading. Lightmapped with single lightmaps: one
    // pass over the dynamic objects (stencil 0xC0). Dual: the dynamic objects as a realtime light does, then
    // the lightmapped ones (0x80) with the light fading and the shadows not.
    const Case cases[] = {
        { "realtime", false, 0, 0, 1, 1, 1, 1 },
        { "lightmapped, single lightmaps", true, 0, 0, 1, 0, 0, 0 },
        { "lightmapped, dual lightmaps", true, 1, 0, 1, 1 - onGround, 1, 0 },
        { "realtime, shadowed", false, 0, 1, onSlab, onGround, 1, 1 },
        { "lightmapped, single lightmaps, shadowed", true, 0, 1, onSlab, 0, 0, 0 },
        { "lightmapped, dual lightmaps, shadowed", true, 1, 1, onSlab, 0, 1, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same scene and light serve all cases, so a case sets the three values it depends on
        // before its frame and relies on none left by the case before.
        sun.SetActuallyLightmapped(c.lightmapped);
        sun.GetShadowSettings().m_Type = c.shadows;
        lightmaps->SetLightmapsMode(c.mode);
        Frame();
        ExpectPixel(kCubePosition + Vector3f(-0.3f, 0.5f, 0.0f), Ground(kSunIntensity), "the top of the dynamic cube");
        ExpectPixel(slab, Ground(kSunIntensity * c.slab), "the dynamic slab inside the fade range");
        ExpectPixel(fading, Ground(kSunIntensity * c.fading), "the lightmapped ground inside the fade range");
        ExpectPixel(nearGround, Ground(kSunIntensity * c.nearGround), "the lightmapped ground near the camera");
        ExpectPixel(farGround, Ground(kSunIntensity * c.farGround), "the lightmapped ground beyond the fade");
    }
}

// The blur must leave the middle of the shadow and the open ground as they are and change only the
// edge, which the ground from x 0.9 to 1.7 crosses at 1.25.
TEST_P(PrePassLightingTest, SoftShadowsBlurTheCollectedEdgeOnES3)
{
    if (!GetParam())
        GTEST_SKIP() << "the ES 2 device allows no soft shadows";
    MakeScene(SurfaceMaterial(PrePassShader()));
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kSunDirection, kSunIntensity, 10.0f, 2);
    Frame();
    ExpectPixel(kInShadow, Ground(0.0f), "inside the soft shadow");
    ExpectPixel(kOutside, Ground(kSunDiffuse), "outside the soft shadow");
    EXPECT_TRUE(SomePixelBetween(Vector3f(0.9f, 0, -3), Vector3f(1.7f, 0, -3), Ground(0.0f)[0], Ground(kSunDiffuse)[0]));
}

// The light is turned so that faces and world axes do not coincide: a lookup with the world
// direction would read the faces set to 0. The point below lies on such a face and must show the
// ambient light alone.
TEST_P(PrePassLightingTest, APointLightsCubeCookieLightsEachDirectionWithItsFace)
{
    Material& prePass = SurfaceMaterial(PrePassShader());
    MakeScene(prePass);
    // Turned to look along +x: its +z face looks along world +x, its -z face along -x, its -y face down.
    const Vector3f lamp(0, 1, 1);
    Light& light = MakeLight(kLightTypePoint, lamp, Vector3f(1, 0, 0), 1.0f, 5.0f, 0);
    light.SetCookie(&FaceCookie({ 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f }));
    // The cookie selects another light keyword, and with it another shader program, so this is
    // checked before any pixel.
    ASSERT_EQ(light.GetLightKeyword(), kLightKeywordPointCookie);
    const struct
    {
        Vector3f p;
        float cookie;
        const char* what;
    } points[] = { { Vector3f(2, 0, 1), 1.0f, "along +x, the +z face" },
        { Vector3f(-2, 0, 1), 0.5f, "along -x, the -z face" }, { Vector3f(0, 0, 1), 0.0f, "below, the -y face" } };
    // From the lamp at (0, 1, 1) the direction to (2, 0, 1) is (2, -1, 0). Its largest part is
    // along x, so the whole neighbourhood of the point reads a single face, and filtering does not
    // mix in another.
    ForEachLoop(prePass, true, [&]() {
        for (const auto& point : points)
            ExpectPixel(point.p, Ground(point.cookie * LocalDiffuse(lamp, 5.0f, point.p)), point.what);
    });
}

TEST_P(PrePassLightingTest, ASpotLightFallsOffWithDistanceInsideItsConeAlikeInBothLoopsWithAndWithoutShadows)
{
    Material& prePass = SurfaceMaterial(PrePassShader());
    MakeScene(prePass);
    // Straight down from 4 above (0, 0, 1), range 10, cone of 90 degrees; both points lie well inside the disc
    // cookie (1 there: the cookie's offset from its centre is side / (2 * height), 0 and 0.25).
    const Vector3f lamp(0, 4, 1);
    // Below: d2 = 16, falloff 1 / (1 + 25 * 16 / 100) = 0.2, n.l = 1, diffuse 0.2; the ground
    // 0.45 * (0.8, 0.6, 0.4) = 92 69 46.
    // At 2 to the side: d2 = 20, falloff 1 / (1 + 25 * 20 / 100) = 1 / 6, n.l = 4 / sqrt(20) = 0.8944, diffuse
    // 0.1491; the ground 0.3991 * (0.8, 0.6, 0.4) = 81 61 41. (Without the falloff the forward loop read 255 191 128
    // and 234 175 117.)
    const struct
    {
        // Fixed bytes instead of Ground(LocalDiffuse(...)), so that a mistake in the attenuation
        // curve shared by helper and shader would still be noticed.
        Vector3f p;
        std::vector<int> rgb;
        const char* what;
    } points[] = { { Vector3f(0, 0, 1), { 92, 69, 46 }, "below the light" },
        { Vector3f(2, 0, 1), { 81, 61, 41 }, "at 2 to the side" } };
    const struct
    {
        int shadowType;
        const char* what;
    } kinds[] = { { 0, "no shadows" }, { 1, "hard shadows" }, { 2, "soft shadows" } };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        // A new light for each kind of shadow, destroyed at the end of the round so that the next
        // one shines alone.
        Light& light = MakeLight(kLightTypeSpot, lamp, Vector3f(0, -1, 0), 1.0f, 10.0f, kind.shadowType);
        ForEachLoop(prePass, true, [&]() {
            for (const auto& point : points)
                ExpectPixel(point.p, point.rgb, point.what);
            // A light whose shadows are off draws no shadow map.
            const int casters = device->GetFrameStats().GetDrawStats().shadowCasters;
            EXPECT_TRUE(kind.shadowType != 0 ? casters > 0 : casters == 0) << casters << " shadow casters";
        });
        DestroyObjectChecked(&light.GetGameObject());
    }
}

// Straight down n.l is 1, so a ground pixel shows the cookie's value times the sun's intensity.
TEST_P(PrePassLightingTest, ADirectionalLightsCookieRepeatsOverTheGroundAtItsSize)
{
    Material& prePass = SurfaceMaterial(PrePassShader());
    MakeScene(prePass);
    // Shining straight down: u = 0.5 + x / 4, so the cells change every 2 units of x.
    Light& sun = MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), Vector3f(0, -1, 0), kSunIntensity, 10.0f, 0);
    sun.SetCookieSize(4.0f);
    sun.SetCookie(&CellCookie(1.0f, 0.25f));
    ASSERT_EQ(sun.GetLightKeyword(), kLightKeywordDirectionalCookie);
    const struct
    {
        // The four points take u = 0.25, 0.75, 1.25 and -0.25. The last two wrap to 0.25 and 0.75,
        // so x = 3 must look like x = -1 and x = -3 like x = 1; a cookie that did not repeat would
        // fail there.
        float x, cookie;
    } points[] = { { -1.0f, 1.0f }, { 1.0f, 0.25f }, { 3.0f, 1.0f }, { -3.0f, 0.25f } };
    ForEachLoop(prePass, true, [&]() {
        for (const auto& point : points)
        {
            SCOPED_TRACE(point.x);
            ExpectPixel(Vector3f(point.x, 0, 1), Ground(point.cookie * kSunIntensity), "the ground under the cookie");
        }
    });
}

// Shadow and cookie both scale the light, and one must not replace the other. The cookie is 0.5 in
// all directions, so its orientation plays no part: the open ground gets half the light, the
// shadow none.
TEST_P(PrePassLightingTest, AShadowedDirectionalOrPointLightWithACookieKeepsItsShadow)
{
    Material& prePass = SurfaceMaterial(PrePassShader());
    MakeScene(prePass);
    const Vector3f lamp(-2, 4, -3);
    for (int type : { kLightTypeDirectional, kLightTypePoint })
    {
        SCOPED_TRACE(type == kLightTypePoint ? "point" : "directional");
        const bool point = type == kLightTypePoint;
        Light& light = MakeLight(type, point ? lamp : Vector3f(0, 10, 0), kSunDirection, point ? 1.0f : kSunIntensity,
            10.0f, 1);
        // Cookies of 0.5 everywhere.
        light.SetCookie(point ? static_cast<Texture*>(&FaceCookie({ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }))
                              : &CellCookie(0.5f, 0.5f));
        // The unhalved light at kOutside. Only the point light depends on distance there; the
        // directional one is the same over the whole ground.
        const float lit = point ? LocalDiffuse(lamp, 10.0f, kOutside) : kSunDiffuse;
        ForEachLoop(prePass, false, [&]() {
            ExpectPixel(kInShadow, Ground(0.0f), "inside the shadow");
            ExpectPixel(kOutside, Ground(0.5f * lit), "outside the shadow, under the cookie");
        });
        EXPECT_GT(device->GetFrameStats().GetDrawStats().shadowCasters, 0);
        DestroyObjectChecked(&light.GetGameObject());
    }
}

// 640 x 480 is 307200 pixels. 800 x 600 gives 480000 / 307200 = 1.5625; 1280 x 960 would give 4
// and is cut to 2; a quarter of the area or an empty view is raised to 1.
TEST(ShadowBlurScreenFactor, TheViewAreaOver640By480IsKeptBetweenOneAndTwo)
{
    const struct
    {
        int width, height;
        float factor;
    } cases[] = { { 320, 240, 1.0f }, { 640, 480, 1.0f }, { 800, 600, 1.5625f }, { 1280, 960, 2.0f }, { 4096, 4096, 2.0f },
        { 0, 0, 1.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR(CalculateShadowBlurScreenFactor(c.width, c.height), c.factor, 1e-5f) << c.width << " x " << c.height;
}

// A device that reports screen-space shadow collection (none here does).
class ScreenSpaceCollectionTest : public PrePassLightingTest
{
protected:
    // The flag has to be set first, since the base SetUp creates the device and computes the
    // capabilities from it.
    void SetUp() override
    {
        g_ScreenSpaceShadows = true;
        PrePassLightingTest::SetUp();
    }
};

INSTANTIATE_TEST_SUITE_P(Devices, ScreenSpaceCollectionTest, ::testing::Bool(), NerraTest::DeviceName);

// Here the forward shader samples the collected texture, not the shadow map. A shadow in the right
// place therefore shows that the collector pass ran, and that its result was bound in time.
TEST_P(ScreenSpaceCollectionTest, TheForwardReceiverReadsTheShadowItsCollectorPassCollected)
{
    ASSERT_TRUE(Nerra::GetGraphicsCaps().hasScreenSpaceShadows);
    MakeScene(SurfaceMaterial(CollectorShader()), kRenderPathForward);
    // Soft on ES 3, where the collected shadow is blurred; hard on ES 2.
    const int shadowType = GetParam() ? 2 : 1;
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), kSunDirection, kSunIntensity, 10.0f, shadowType);
    Frame();
    ExpectPixel(kInShadow, Ground(0.0f), "inside the collected shadow");
    ExpectPixel(kOutside, Ground(kSunDiffuse), "outside the collected shadow");
    if (GetParam())
    {
        EXPECT_TRUE(SomePixelBetween(Vector3f(0.9f, 0, -3), Vector3f(1.7f, 0, -3), Ground(0.0f)[0], Ground(kSunDiffuse)[0]))
            << "the soft light's collected shadow is blurred";
    }
}

TEST_P(PrePassLightingTest, ARotatedBlurTheDeviceCannotRunFallsBackToThePlainBlurWithoutTheSmallerDisc)
{
    // The blur runs outside a camera's frame here, so the test sets the current camera and pixel
    // rectangle that a frame would otherwise provide.
    Camera& view = MakeCamera();
    GetCameraRegistry().SetCurrentCamera(&view);
    GetCameraRegistry().SetCurrentPixelRect(RectInt{ 0, 0, kSize, kSize });
    Material& flat = SurfaceMaterial(NerraTest::FlatShader("Test/Flat", "Geometry", false));
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    // A shadow edge down the middle (shadow 0 on the left, lit 1 on the right), every pixel at depth 0.
    auto edge = [&]() {
        RenderTexture* input = RenderTexture::EnsureCreated(pool.GetTemporary(kSize, kSize, 0, 0, 0, 0, 1));
        RenderTexture::SetActive(input);
        // Red is the shadow value, 1 meaning lit; green and blue are the encoded depth and stay 0
        // both here and in the quad, so no depth step interferes with the blur.
        const float lit[4] = { 1, 0, 0, 1 };
        device->Clear(Nerra::kGfxClearColor, lit, 1.0f, 0);
        flat.SetColor(InternPropertyName("_Color"), ColorRGBAf(0, 0, 0, 1));
        // Puts the screen at 0 to 1 on both axes, so the quad up to x = 0.5 covers columns 0 to 31
        // and the edge falls between 31 and 32.
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, true, *device);
        flat.SetPass(0);
        device->ImmediateBegin(Nerra::kPrimitiveQuads);
        for (const auto& corner : { Vector2f(0, 0), Vector2f(0, 1), Vector2f(0.5f, 1), Vector2f(0.5f, 0) })
            device->ImmediateVertex(corner.x, corner.y, 0.1f);
        device->ImmediateEnd();
        return input;
    };
    // Blurs a fresh edge and returns the red values of the middle row from left to right. The
    // blurred texture goes back to the pool only after it has been read.
    auto blurredRow = [&](float softness) {
        RenderTexture* blurred = BlurScreenSpaceShadows(edge(), view.GetFar(), softness, 1.0f);
        RenderTexture::SetActive(blurred);
        std::vector<uint8_t> row(size_t(kSize) * 4);
        device->CaptureScreenshot(0, kSize / 2, kSize, 1, row.data());
        pool.ReleaseTemporary(blurred);
        std::vector<int> red;
        for (int x = 0; x < kSize; ++x)
            red.push_back(row[size_t(x) * 4]);
        return red;
    };
    ForgetShader("Hidden/Shadow-ScreenBlurRotated");
    // With the shader gone from the name map there is no rotated material at all: the first of the
    // two ways the rotated blur can be out of reach.
    ASSERT_EQ(GetShadowBlurMaterial(true), nullptr);
    const std::vector<int> plain = blurredRow(4.0f);
    // 0.8 of the softness above. That the two rows differ shows the method can see a disc of the
    // wrong size, which gives the equality at the end its meaning.
    const std::vector<int> smaller = blurredRow(3.2f);
    EXPECT_EQ(plain[2], 0) << "far inside the shadow";
    EXPECT_EQ(plain[kSize - 3], 255) << "far outside the shadow";
    EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](int v) { return v > 3 && v < 252; })) << "a blurred edge";
    EXPECT_NE(plain, smaller) << "the disc's size follows the softness";

    // A rotated blur with nothing the device can run.
    Shader* unsupported = NerraTest::NewObject<Shader>();
    objects.push_back(unsupported);
    // A shader without a subshader: it is found by name and yields a material, but the device
    // cannot run it. This is the second way, in which a check for a null material is not enough.
    unsupported->SetScriptText("Shader \"Hidden/Shadow-ScreenBlurRotated\" { Fallback Off }");
    mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(unsupported), "Hidden/Shadow-ScreenBlurRotated");
    mapper->GetShaders().RebuildNameIndex();
    ASSERT_NE(GetShadowBlurMaterial(true), nullptr);
    EXPECT_FALSE(GetShadowBlurMaterial(true)->GetShader()->IsSupported());
    // Equal to plain and therefore different from smaller: the fallback takes both the plain
    // shader and the undiminished softness.
    EXPECT_EQ(blurredRow(4.0f), plain) << "the plain blur at the full softness";
}

TEST_P(PrePassLightingTest, InHDRTheLightsAddUpInTheLightBuffer)
{
    MakeScene(SurfaceMaterial(PrePassShader()));
    camera->SetHDR(true);
    MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), Vector3f(0, -1, 0), kSunIntensity, 10.0f, 0);
    const Vector3f lamp(-2.0f, 1.0f, -3.0f);
    MakeLight(kLightTypePoint, lamp, Vector3f(0, -1, 0), 1.0f, 4.0f, 0);
    // Points into the capabilities in use, so the change below takes effect at the next frame and
    // has to be undone at the end.
    bool* renderable = Nerra::GetGraphicsCaps().supportsRenderTextureFormat;
    ASSERT_TRUE(renderable[2]) << "the half-float format";
    // Without half floats the ES 2 device's HDR format is its 8-bit default (the light buffer is made while
    // the depth texture is bound: not a depth format), which holds these sums below 1; the ES 3 device turns
    // HDR off. The same pixels either way.
    for (const bool halfFloat : { true, false })
    {
        renderable[2] = halfFloat;
        Frame();
        // Only ES 3 without half floats turns HDR off; the other three combinations keep it.
        EXPECT_EQ(camera->GetUsingHDR(), halfFloat || !GetParam()) << halfFloat;
        const Vector3f p(-2.5f, 0, -3.0f);
        // The sun gives 0.5 and the lamp about 0.3 here, a sum of 0.8. Lights that replaced each
        // other instead of adding up would miss this clearly.
        ExpectPixel(p, Ground(kSunIntensity + LocalDiffuse(lamp, 4.0f, p)),
            halfFloat ? "the sun and the point light" : "the sun and the point light, no half floats");
        // This point is 4.6 units from the lamp, past its range of 4.
        ExpectPixel(Vector3f(2.5f, 0, -3.0f), Ground(kSunIntensity),
            halfFloat ? "the sun alone" : "the sun alone, no half floats");
    }
    renderable[2] = true;
}

TEST_P(PrePassLightingTest, InLinearColourSpaceTheLightColourIsConvertedToLinear)
{
    NerraTest::ScopedPlayerSettings player;
    PlayerSettings::InitializeClass();
    // Set before the materials and lights are made; the assertion below makes sure that setting
    // and capability together really give linear space.
    player->m_ActiveColorSpace = 1;
    Nerra::GetGraphicsCaps().hasLinearColor = true;
    ASSERT_TRUE(IsLinear());
    Material& white = SurfaceMaterial(PrePassShader());
    // White is 1 in both colour spaces, so the conversion of the albedo cannot blur the result.
    white.SetColor(InternPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
    MakeScene(white);
    Light& sun = MakeLight(kLightTypeDirectional, Vector3f(0, 10, 0), Vector3f(0, -1, 0), 1.0f, 10.0f, 0);
    sun.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    Frame();
    // The ambient colour and the light's colour are converted separately and then added.
    // Unconverted they would give 0.25 + 0.5 = 0.75, or 191, and converting the sum would differ
    // as well because the curve is not linear.
    const float expected = GammaToLinearSpace(kAmbient) + GammaToLinearSpace(0.5f);
    ExpectPixel(Vector3f(2.5f, 0, -3.0f), { ToByte(expected), ToByte(expected), ToByte(expected) }, "linear light");
    // Back to the first colour space before TearDown runs.
    player->m_ActiveColorSpace = 0;
}
