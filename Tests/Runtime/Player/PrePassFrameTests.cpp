// Deferred (pre-pass) cameras drawn in player-loop frames on the ES 2 and ES 3 devices and checked by the
// pixels of the frame: pre-pass objects lit from the no-light buffer and the ambient, forward leftovers,
// the stencil classes of the base pass (read through stencil-tested quads), the depth texture of each
// device's strategy, the combined depth and normals, the temporaries given back.
#include "Tests/Runtime/Player/LitSceneFrameTestSupport.h"

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"

using namespace PlayerTest;

namespace
{
    // Grey ambient level that SetAmbient puts in the three colour channels. With a white light
    // buffer the final pass of PrePassShader outputs the albedo times this value.
    constexpr float kAmbient = 0.5f;
    // The three channels differ, so a swapped channel shows up in a pixel check. Lit by the
    // ambient alone this gives 0.4, 0.3 and 0.2, which ToByte turns into 102, 77 and 51.
    const ColorRGBAf kAlbedo(0.8f, 0.6f, 0.4f, 1.0f);
    // Far plane set by AddDeferredCamera and the divisor of the expected linear depths: a face at
    // 9.2 reads as 9.2 / 20 = 0.46.
    constexpr float kFar = 20.0f;
    // The front faces of the test cubes (side 1.6 around z = 0) seen from z = -10.
    constexpr float kFrontDistance = 9.2f;

    // Clamps to the range a colour target can store, then rounds to the nearest level by adding a
    // half before truncating: 0.46 becomes 117.3 + 0.5 and so 117.
    int ToByte(float value) { return int(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

    // The two stages of a pass for both devices; the ES 3 text is the ES 2 text with its keywords replaced.
    std::string Program(const std::string& vertex, const std::string& fragment)
    {
        // The vertex text has to define its inputs with "attribute " and "varying " spelled with
        // one following space, and the fragment text has to contain "void main", because the ES 3
        // conversion below works by plain text search.
        std::string es2 = "#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n";
        std::string es3 = es2;
        auto replaceAll = [](std::string& text, const std::string& from, const std::string& to) {
            // The search goes on behind the inserted text, so a replacement is not scanned again
            // and the loop ends even if the new text contains the old one.
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        };
        // The stages are split before the keywords are replaced, because "varying" means an output
        // in the vertex stage and an input in the fragment stage; one replacement over the whole
        // text could not serve both.
        const size_t fragmentAt = es3.find("#ifdef FRAGMENT");
        std::string vertex3 = es3.substr(0, fragmentAt), fragment3 = es3.substr(fragmentAt);
        replaceAll(vertex3, "attribute ", "in ");
        replaceAll(vertex3, "varying ", "out ");
        replaceAll(fragment3, "varying ", "in ");
        replaceAll(fragment3, "texture2D(", "texture(");
        replaceAll(fragment3, "gl_FragColor", "fragColor");
        // ES 3 has no built-in gl_FragColor, so the output that the replaced name refers to is
        // declared just in front of main, after the uniforms and inputs.
        fragment3.replace(fragment3.find("void main"), 0, "out lowp vec4 fragColor;\n");
        es3 = vertex3 + fragment3;
        // The #version directive follows the "!!GLES3" tag with no line break between them, since
        // GLSL ES 3.00 accepts nothing ahead of that directive. The ES 2 text carries no
        // directive, which selects the older language.
        return "Program \"vp\" {\nSubProgram \"gles \" { \"!!GLES\n" + es2 + "\" }\nSubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" +
               es3 + "\" }\n}";
    }

    // A shader drawn only by the pre-pass loop: the base pass writes view-space normals, the final pass
    // lights its colour by the light buffer (LDR: exp2 of minus the light) and the ambient probe.
    std::string PrePassShader(const std::string& name)
    {
        // The normal is turned into view space by the upper 3x3 part of the model-view matrix
        // without an inverse transpose. That is enough for the uniformly scaled cubes here. The
        // fragment stage normalises away the scale, such as 1.6, and maps the range -1 to 1 onto 0
        // to 1.
        const std::string base = Program(
            "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nuniform highp mat4 glstate_matrix_mvp;\n"
            "uniform highp mat4 glstate_matrix_modelview0;\nvarying mediump vec3 normal;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; normal = mat3(glstate_matrix_modelview0) * _glesNormal; }\n",
            "varying mediump vec3 normal;\nvoid main() { gl_FragColor = vec4(normalize(normal) * 0.5 + 0.5, 1.0); }\n");
        // The clip position is passed on and divided by w for each pixel, which yields the light
        // buffer coordinate of the pixel being drawn. A white texel gives -log2(1) = 0, so the
        // ambient is all that remains: 0.8 * 0.5 = 0.4 in red. The max keeps log2 away from zero
        // in a black texel. The ambient comes from the w terms of the probe, its constant part.
        const std::string final = Program(
            "attribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\nvarying highp vec4 screen;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screen = gl_Position; }\n",
            "uniform sampler2D _LightBuffer;\nuniform lowp vec4 _Color;\nuniform highp vec4 nerra_SHAr;\n"
            "uniform highp vec4 nerra_SHAg;\nuniform highp vec4 nerra_SHAb;\nvarying highp vec4 screen;\n"
            "void main() {\n highp vec2 uv = screen.xy / screen.w * 0.5 + 0.5;\n"
            " highp vec3 light = -log2(max(texture2D(_LightBuffer, uv).rgb, vec3(0.001)));\n"
            " highp vec3 ambient = vec3(nerra_SHAr.w, nerra_SHAg.w, nerra_SHAb.w);\n"
            " gl_FragColor = vec4(_Color.rgb * (light + ambient), 1.0);\n}\n");
        // The final pass leaves depth writing off, as the base pass has already laid down the
        // depth of the same geometry. There is no forward pass and no fallback, so outside the
        // pre-pass loop the shader has nothing to draw; the orthographic test depends on this.
        return "Shader \"" + name + "\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
               "SubShader { Tags { \"RenderType\"=\"Opaque\" }\n" +
               "Pass { Tags { \"LightMode\"=\"PrePassBase\" } " + base + " }\n" +
               "Pass { Tags { \"LightMode\"=\"PrePassFinal\" } ZWrite Off " + final + " }\n}\nFallback Off\n}\n";
    }

    // A transparent full-screen probe showing a global texture at the pixel: the linear depth (z / far) of
    // "_CameraDepthTexture", or "_CameraDepthNormalsTexture" as it stands.
    std::string ProbeShader(const std::string& name, bool depth)
    {
        // The depth variant undoes the perspective curve of the stored depth with _ZBufferParams,
        // so the output grows evenly from the camera to the far plane. A face at distance 9.2
        // shows as 0.46 and an untouched far-plane texel as 1.
        const std::string fragment = depth
            ? "uniform highp sampler2D _CameraDepthTexture;\nuniform highp vec4 _ZBufferParams;\nvarying highp vec4 screen;\n"
              "void main() {\n highp float d = texture2D(_CameraDepthTexture, screen.xy / screen.w * 0.5 + 0.5).r;\n"
              " highp float z = 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);\n gl_FragColor = vec4(z, z, z, 1.0);\n}\n"
            : "uniform sampler2D _CameraDepthNormalsTexture;\nvarying highp vec4 screen;\n"
              "void main() { gl_FragColor = texture2D(_CameraDepthNormalsTexture, screen.xy / screen.w * 0.5 + 0.5); }\n";
        // The transparent queue puts the probe after the opaque objects, and ZTest Always lets it
        // cover them whatever their depth. Its quad stands 5 units from the camera; were it in the
        // depth texture itself, the probe would read 5 / 20 = 0.25 instead of the depth of the
        // scene.
        return "Shader \"" + name + "\" {\nSubShader { Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Transparent\" }\n" +
               "Pass { Cull Off ZTest Always ZWrite Off " +
               Program("attribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\nvarying highp vec4 screen;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screen = gl_Position; }\n",
                   fragment) +
               " }\n}\nFallback Off\n}\n";
    }

    // A transparent flat colour drawn only where the stencil equals the value.
    std::string StencilQuadShader(const std::string& name, int value)
    {
        // Starts from the text of the shared flat shader and swaps its render state. That text has
        // to contain "Cull Off " with the trailing space, whose 9 characters are what the
        // replacement removes.
        std::string text = NerraTest::FlatShader(name.c_str(), "Transparent", false);
        // The read mask of 255 compares all eight bits, so a pixel holding 0xE0 does not pass the
        // quad for 0xC0. No stencil operation is given and the default keeps the value, which lets
        // several of these quads test the same pixel one after the other.
        text.replace(text.find("Cull Off "), 9,
            "Cull Off ZTest Always Stencil { Ref " + std::to_string(value) + " ReadMask 255 Comp Equal } ");
        return text;
    }

    // Two cubes of side 1 around (-1, 0, 0) and (1, 0, 0), one submesh each.
    void FillTwoCubesMesh(Mesh& mesh)
    {
        // The shared cube fills the mesh first and is read back as the pattern for both halves;
        // the mesh is then overwritten with the doubled data.
        NerraTest::FillCubeMesh(mesh);
        // Taken before the vertices are replaced. It is the vertex count of a single cube and also
        // the index offset of the second one.
        const int count = int(mesh.GetVertexCount());
        dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        mesh.GetVertices(positions);
        mesh.GetNormals(normals);
        mesh.GetIndices(indices, 0);
        // The first half of each array holds the cube moved to x = -1, the second half the same
        // vertices moved to x = 1. Normals do not change when a cube is moved, so both halves
        // share them.
        std::vector<Vector3f> both(size_t(count) * 2), bothNormals(size_t(count) * 2);
        for (int i = 0; i < count; ++i)
        {
            both[size_t(i)] = positions[size_t(i)] - Vector3f(1, 0, 0);
            both[size_t(count + i)] = positions[size_t(i)] + Vector3f(1, 0, 0);
            bothNormals[size_t(i)] = bothNormals[size_t(count + i)] = normals[size_t(i)];
        }
        // The second list is copied before it is shifted, so the first keeps pointing at the left
        // cube. With a cube of 24 vertices, index 0 of the right cube becomes 24.
        std::vector<uint32_t> first(indices.begin(), indices.end()), second(first);
        for (uint32_t& index : second)
            index += uint32_t(count);
        // The doubled vertices go in before the indices that refer to them, and the submesh count
        // is raised before submesh 1 is filled. The bounds come last, as they have to span the new
        // positions, x from -1.5 to 1.5.
        mesh.SetVertices(both.data(), both.size());
        mesh.SetNormals(bothNormals.data(), bothNormals.size());
        mesh.SetSubMeshCount(2);
        mesh.SetIndices(first.data(), first.size(), 0, 0, 0);
        mesh.SetIndices(second.data(), second.size(), 1, 0, 0);
        mesh.RecalculateBounds();
    }

    // A perspective deferred camera at z = -10 looking along +z (43.6 degrees: x and y in [-4, 4] at z = 0),
    // far plane 20; the built-in shaders the loop finds by name in a map of their own.
    class PrePassFrameTest : public LitSceneFrameTest
    {
    protected:
        // Builds on the device that the base fixture sets up, then gives the loop a ScriptMapper
        // holding the built-in shaders it looks up. What is changed globally here, the feature
        // flag and the mapper in the manager context, is put back in TearDown.
        void SetUp() override
        {
            LitSceneFrameTest::SetUp();
            // A fatal assertion in the base SetUp returns from that function alone, so the failure
            // has to be checked here before anything uses the device.
            if (HasFatalFailure())
                return;
            // What the player works out once its device exists (pre-pass support among it).
            m_HadFullFeatureSet = Nerra::GetGraphicsCaps().hasFullFeatureSet;
            // The derived values include whether pre-pass lighting is supported, which
            // ExpectPrePath later checks through the camera. The feature flag is saved ahead of
            // this call so that TearDown can restore it.
            Nerra::ComputeDerivedCaps(Nerra::GetGraphicsCaps(), GetPhysicalMemoryMB());
            // Held by identifier: a level load in the test may destroy it.
            GameManager* previous = GetManagerFromContext(ManagerContext::kScriptMapper);
            // Zero stands for no previous mapper; TearDown then leaves the context slot empty.
            m_PreviousMapper = previous != nullptr ? previous->GetInstanceID() : 0;
            m_Mapper = static_cast<ScriptMapper*>(
                Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
            SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
            // Each source file is paired with the name the loop asks for. The name cannot be
            // derived from the file: Internal-BlitCopy.shader declares "Hidden/BlitCopy". SetUp
            // therefore compares the parsed name with the table.
            const struct
            {
                const char* source;
                const char* name;
            } builtins[] = { { "Camera-DepthTexture.shader", "Hidden/Camera-DepthTexture" },
                { "Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture" },
                { "Internal-CombineDepthNormals.shader", "Hidden/Internal-CombineDepthNormals" },
                { "Internal-BlitCopy.shader", "Hidden/BlitCopy" } };
            for (const auto& builtin : builtins)
            {
                Shader* shader = NerraTest::NewObject<Shader>();
                shader->SetHideFlags(13);
                // Recorded before the first assertion on the shader. If one fails and SetUp
                // returns early, TearDown still finds the object and deletes it.
                m_Shaders.push_back(shader);
                ASSERT_TRUE(shader->SetScriptText(NerraTest::BuiltinShaderSource(builtin.source))) << builtin.source;
                ASSERT_EQ(shader->GetShaderName(), builtin.name);
                ASSERT_TRUE(shader->IsSupported()) << builtin.name;
                m_Mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), builtin.name);
            }
            // The entries were added straight to the object-to-name map, so the index used for
            // lookups by name is rebuilt once all of them are in.
            m_Mapper->GetShaders().RebuildNameIndex();
        }
        // Takes things down in reverse dependency: materials, shaders, mapper, capability flag and
        // last the base fixture, which the objects still need while they are being deleted.
        void TearDown() override
        {
            // The hidden materials the loops made for these shaders go with them, while the device is there.
            std::vector<int> ids;
            // The identifiers are collected first and looked up again one at a time, so deleting a
            // material does not disturb the walk, and one that has gone in the meantime comes back
            // as null and is skipped.
            Object::FindAllDerivedObjects(ClassID::Material, &ids, false);
            for (int id : ids)
            {
                auto* material = static_cast<Nerra::Material*>(Object::FindLoadedObject(id));
                // Materials are picked by comparing their shader with m_Shaders, which has to
                // happen while those shaders are still alive. Materials of other shaders are left
                // alone.
                if (material != nullptr &&
                    std::find(m_Shaders.begin(), m_Shaders.end(), material->GetShader()) != m_Shaders.end())
                    DeleteObject(material);
            }
            for (Shader* shader : m_Shaders)
                DeleteObject(shader);
            // The context is pointed away from m_Mapper before that object is deleted, so it does
            // not hold a dangling pointer. The earlier mapper is found again by identifier and
            // becomes null if it has been destroyed since.
            SetManagerInContext(ManagerContext::kScriptMapper,
                m_PreviousMapper != 0 ? dynamic_cast<GameManager*>(Object::FindLoadedObject(m_PreviousMapper)) : nullptr);
            DeleteObject(m_Mapper);
            Nerra::GetGraphicsCaps().hasFullFeatureSet = m_HadFullFeatureSet;
            LitSceneFrameTest::TearDown();
        }

        // Adds the camera under the name "Deferred", which the tests use to find it after loading.
        // The depth texture mode is not put on the camera here but kept in m_DepthTextureMode
        // until ExpectPrePath; a second call replaces the remembered value.
        Camera* AddDeferredCamera(SampleData::FileBuilder& level, uint32_t depthTextureMode)
        {
            Camera* camera = AddCamera(level, "Deferred", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1), 0.0f);
            camera->SetOrthographic(false);
            // Half the angle has the tangent 0.4, so the view reaches 10 * 0.4 = 4 units up and
            // down at z = 0. The pixel positions in the tests follow from this: over 32 rows one
            // unit is 4 pixels there, and a little more on the nearer front faces.
            camera->SetFov(2.0f * std::atan(0.4f) * 180.0f / 3.14159265f);
            camera->SetFar(kFar);
            camera->SetRenderingPath(kRenderPathPrePass);
            m_DepthTextureMode = depthTextureMode;
            return camera;
        }
        // Has to run while the level is being built, as the settings object is written with it.
        // The tests call it even where no light exists, since the ambient is what lights the
        // pre-pass cubes.
        void SetAmbient(SampleData::FileBuilder& level)
        {
            RenderSettings* settings = static_cast<RenderSettings*>(level.Make(ClassID::RenderSettings));
            settings->SetAmbientLight(ColorRGBAf(kAmbient, kAmbient, kAmbient, 1.0f));
        }
        // The scale of 1.6 puts the front face at z = -0.8, which is 9.2 from the camera and
        // matches kFrontDistance. At that distance the view reaches 3.68 units sideways, so a cube
        // at x = -2.2 covers about columns 3 to 9 and one at x = 0 about columns 13 to 19.
        Nerra::GameObject* AddCube(SampleData::FileBuilder& level, Mesh* cube, const char* name, Nerra::Material* material,
            float x, int layer = 0)
        {
            Nerra::GameObject* object =
                AddRenderer(level, name, cube, material, Vector3f(x, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1.6f, 1.6f, 1.6f));
            object->SetLayer(uint32_t(layer));
            return object;
        }
        // A quad of the transparent phase over the screen, or over its lower half (y < 0).
        void AddProbe(SampleData::FileBuilder& level, const char* name, Nerra::Material* material, bool lowerHalf)
        {
            // The quad stands 5 units in front of the camera, where the view is 2 * 5 * 0.4 = 4
            // units across, so 4.2 covers it with a margin. For the lower half the centre is at y
            // = -1 and the height 2, which makes the upper edge run exactly along the middle of
            // the screen.
            AddRenderer(level, name, m_Quad, material, Vector3f(0, lowerHalf ? -1.0f : 0.0f, -5),
                Quaternionf(0, 0, 0, 1), Vector3f(4.2f, lowerHalf ? 2.0f : 4.2f, 1));
        }
        // Has to be called before AddProbe or any other use of m_Quad. The mesh belongs to the
        // level under construction, so each test that needs the quad makes its own.
        void EnsureQuad(SampleData::FileBuilder& level)
        {
            m_Quad = AddMesh(level, &NerraTest::FillQuadMesh);
        }
        // Called after Load and before the first frame. It guards the tests against passing
        // through the forward loop unnoticed, and it hands the remembered depth texture mode to
        // the loaded camera. Its assertions return from this function alone, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        void ExpectPrePath()
        {
            Camera* camera = Loaded<Camera>("Deferred");
            ASSERT_NE(camera, nullptr);
            ASSERT_EQ(camera->CalculateRenderingPath(), kRenderPathPrePass) << "pre-pass lighting is supported";
            // Not stored: scripts ask for depth textures at run time.
            camera->SetDepthTextureMode(m_DepthTextureMode);
        }

        bool m_HadFullFeatureSet = false;
        // Mode given to AddDeferredCamera last; ExpectPrePath applies it to the loaded camera.
        uint32_t m_DepthTextureMode = 0;
        // Instance identifier of the mapper that was in the context before SetUp, or 0 if there
        // was none.
        int m_PreviousMapper = 0;
        ScriptMapper* m_Mapper = nullptr;
        // Shaders this fixture owns. TearDown deletes them together with the materials that use
        // them, so a test that creates another built-in shader adds it here.
        std::vector<Shader*> m_Shaders;
        // Null until EnsureQuad has run; AddProbe and the lit plane draw with it.
        Mesh* m_Quad = nullptr;
    };

// Ties each test to this fixture for both devices. The test bodies read ES3 to tell which device
// they run on.
#define PRE_PASS_FRAME_TEST(name) DEVICE_FRAME_TEST(PrePassFrameTest, name)
}

// The upper half of the screen is checked for colour and the lower half for the stencil value the
// loop left behind, made visible by one coloured quad per value. Both halves cut through the same
// three cubes, so lighting and classification are checked on the same objects.
PRE_PASS_FRAME_TEST(PrePassObjectsTakeTheNoLightBufferAndTheAmbientLeftoversDrawForwardAndTheStencilClassifies)
{
    // The digit becomes part of the test shaders' names, so the ES 2 and ES 3 runs do not share
    // one name.
    const std::string suffix = ES3 ? "3" : "2";
    // Layers 8 to 12 are left out by the light: 8, 9, 10 and 11 take stencil bits 8, 4, 2 and 1; 12 none.
    constexpr int kBitLayer = 9, kFifthLayer = 12;
    // Layer 9 is the second left-out layer and takes bit 4, so its cube is expected at 0xC0 | 0x04
    // = 0xC4. Layer 12 comes fifth, when the four bits are used up, and keeps the plain 0xC0.
    constexpr int kBitValue = 0xC0 | 0x04, kFifthValue = 0xC0;
    {
        // The inner block ends the level builder and the log capture before the level is loaded
        // and drawn.
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        SetAmbient(level);
        AddDeferredCamera(level, 0);
        EnsureQuad(level);
        Mesh* cube = AddMesh(level, &NerraTest::FillCubeMesh);
        Nerra::Material* prePass = AddMaterial(level, AddShader(level, PrePassShader("Test/PrePass" + suffix)), kAlbedo);
        Nerra::Material* forward =
            AddMaterial(level, AddShader(level, NerraTest::FlatShader(("Test/Forward" + suffix).c_str(), "Geometry", false)),
                ColorRGBAf(0, 1, 0, 1));
        AddCube(level, cube, "Layered", prePass, -2.2f, kBitLayer);
        AddCube(level, cube, "Fifth", prePass, 0.0f, kFifthLayer);
        AddCube(level, cube, "Forward", forward, 2.2f);
        // Beyond the shadow distance of 15 (its centre 18 from the camera, its reach along the view 0.8).
        AddRenderer(level, "Far", cube, prePass, Vector3f(2.2f, -2.5f, 8.0f), Quaternionf(0, 0, 0, 1),
            Vector3f(1.6f, 1.6f, 1.6f));
        Light* light = AddLight(level, "Sun", kLightTypeDirectional, Vector3f(0, 5, 0), Quaternionf(0, 0, 0, 1),
            ColorRGBAf(1, 1, 1, 1), 0.0f, 10.0f);
        // The mask 0x1F shifted by 8 is 0x1F00, bits 8 to 12. Its complement lights every layer
        // but those five, one more than there are stencil bits, so the case without a bit occurs
        // too.
        light->SetCullingMask(~(0x1Fu << 8));
        // The four values exclude each other under the full read mask, so at most one quad colours
        // a pixel and the colour names the stencil value. A value outside the table would leave
        // the pixel as the scene drew it and fail the check.
        const struct
        {
            const char* name;
            int value;
            ColorRGBAf color;
        } quads[] = { { "BitQuad", kBitValue, ColorRGBAf(1, 0, 0, 1) }, { "FifthQuad", kFifthValue, ColorRGBAf(0, 0, 1, 1) },
            { "FarQuad", 0xE0, ColorRGBAf(1, 1, 0, 1) }, { "NoneQuad", 0, ColorRGBAf(1, 1, 1, 1) } };
        for (const auto& quad : quads)
            AddProbe(level, quad.name,
                AddMaterial(level, AddShader(level, StencilQuadShader(std::string("Test/") + quad.name + suffix, quad.value)),
                    quad.color),
                true);
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(ExpectPrePath());
    // A shadow distance of 15 in every level of the player's quality settings, for this test only.
    struct ShadowDistance
    {
        // One entry per quality level in the order of the settings list, so the destructor can
        // match them by index.
        std::vector<float> saved;
        ShadowDistance()
        {
            for (QualitySetting& setting : GetQualitySettings()->GetQualitySettings())
            {
                saved.push_back(setting.shadowDistance);
                setting.shadowDistance = 15.0f;
            }
        }
        // Runs on every way out of the test body, including the early return of a failed
        // assertion, so the shortened distance does not reach later tests.
        ~ShadowDistance()
        {
            std::vector<QualitySetting>& settings = GetQualitySettings()->GetQualitySettings();
            // Both sizes bound the loop, which keeps it inside either list should the number of
            // levels have changed in between.
            for (size_t i = 0; i < settings.size() && i < saved.size(); ++i)
                settings[i].shadowDistance = saved[i];
        }
    };
    // Checked before the object below is made, as its constructor uses the quality settings
    // without a test for null.
    ASSERT_NE(GetQualitySettings(), nullptr);
    const ShadowDistance shadowDistance;
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    ASSERT_NE(pool, nullptr);
    // Taken before the first frame, so the count after each frame shows whether the loop returned
    // as many temporaries as it took.
    const size_t takenBefore = pool->GetTakenCount();
    const int lit[3] = { ToByte(kAlbedo.r * kAmbient), ToByte(kAlbedo.g * kAmbient), ToByte(kAlbedo.b * kAmbient) };
    // The second round repeats the checks on a frame that follows another one, where stencil
    // values or temporaries left behind by the first would show.
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(Frame());
        // Upper half: the final pass over a white light buffer shows the albedo times the ambient.
        ExpectPixel(6, 18, lit[0], lit[1], lit[2], "the pre-pass cube on a layer with a stencil bit");
        ExpectPixel(16, 18, lit[0], lit[1], lit[2], "the pre-pass cube on the fifth left-out layer");
        ExpectPixel(26, 18, 0, 255, 0, "the forward leftover");
        // Row 29 lies above the cubes and above the quads, so the camera's black clear colour
        // remains.
        ExpectPixel(16, 29, 0, 0, 0, "the background");
        // Lower half: the stencil-tested quads.
        ExpectPixel(6, 13, 255, 0, 0, "0xC4: geometry, not lightmapped, the layer's bit");
        ExpectPixel(16, 13, 0, 0, 255, "0xC0: the fifth left-out layer has no bit");
        // The forward cube hides nothing from the quads, since they ignore depth. White here means
        // that the quad for stencil 0 passed.
        ExpectPixel(26, 13, 255, 255, 255, "the leftover writes no stencil");
        // The far cube's front face is 17.2 from the camera, which puts it at about columns 19 to
        // 22 and rows 8 to 11, below the forward cube. Its value is the plain 0xC0 with bit 0x20
        // added.
        ExpectPixel(21, 10, 255, 255, 0, "0xE0: beyond the shadow distance");
        ExpectPixel(16, 2, 255, 255, 255, "nothing drawn: stencil 0");
        EXPECT_EQ(pool->GetTakenCount(), takenBefore) << "the loop's temporaries are back in the pool";
    }
    // The camera's deferred stencil clear: the final pass and the quads find no class left.
    Loaded<Camera>("Deferred")->SetClearStencilAfterLightingPass(true);
    // The cube must look as before, because the clear comes after the lighting that uses the
    // stencil. Under the quads each pixel now holds 0, so the white quad wins where red and blue
    // showed earlier.
    ASSERT_NO_FATAL_FAILURE(Frame());
    ExpectPixel(6, 18, lit[0], lit[1], lit[2], "the pre-pass cube");
    ExpectPixel(6, 13, 255, 255, 255, "the cleared stencil under the cube");
    ExpectPixel(16, 13, 255, 255, 255, "the cleared stencil under the other cube");
}

// One level is drawn three times with a growing or shrinking set of objects in the depth texture:
// asked for by the camera, asked for by nobody, and needed by a shadowed sun. The full-screen
// probe turns that texture into grey levels.
PRE_PASS_FRAME_TEST(TheDepthTextureHoldsThePrePassObjectsAndTheLeftoversTheCameraOrTheShadowedSunAsksFor)
{
    const std::string suffix = ES3 ? "3" : "2";
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        SetAmbient(level);
        AddDeferredCamera(level, Camera::kDepthTexDepthBit);
        EnsureQuad(level);
        Mesh* cube = AddMesh(level, &NerraTest::FillCubeMesh);
        Nerra::Material* prePass = AddMaterial(level, AddShader(level, PrePassShader("Test/PrePass" + suffix)), kAlbedo);
        Nerra::Material* forward =
            AddMaterial(level, AddShader(level, NerraTest::FlatShader(("Test/Forward" + suffix).c_str(), "Geometry", false)),
                ColorRGBAf(0, 1, 0, 1));
        AddCube(level, cube, "PrePass", prePass, -2.2f);
        AddCube(level, cube, "Receiver", forward, 0.0f);
        AddCube(level, cube, "NonReceiver", forward, 2.2f);
        AddProbe(level, "Probe", AddMaterial(level, AddShader(level, ProbeShader("Test/DepthProbe" + suffix, true)),
                                     ColorRGBAf(1, 1, 1, 1)),
            false);
        AddLight(level, "Sun", kLightTypeDirectional, Vector3f(0, 5, 0), Quaternionf(0, 0, 0, 1), ColorRGBAf(1, 1, 1, 1),
            0.5f, 10.0f);
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(ExpectPrePath());
    // The expected contents below belong to devices with a native depth texture, so the test stops
    // here if the capability is missing.
    ASSERT_TRUE(Nerra::GetGraphicsCaps().hasNativeDepthTexture);
    // Changed on the loaded renderer. It makes no difference to the first two frames and separates
    // the two forward cubes in the third.
    Loaded<MeshRenderer>("NonReceiver")->SetReceiveShadows(false);
    // 9.2 / 20 = 0.46, which is level 117 in all three channels.
    const int front = ToByte(kFrontDistance / kFar);
    // The camera asks for the depth texture: every object is in it.
    ASSERT_NO_FATAL_FAILURE(Frame());
    ExpectPixel(6, 16, front, front, front, "the pre-pass cube's depth");
    ExpectPixel(16, 16, front, front, front, "a leftover's depth");
    ExpectPixel(26, 16, front, front, front, "the other leftover's depth");
    // Nothing is drawn at row 29, so the cleared depth reads as the full far distance, 1.0 or
    // level 255.
    ExpectPixel(16, 29, 255, 255, 255, "the far plane");

    // Asked by nobody: only the pre-pass objects.
    Camera* camera = Loaded<Camera>("Deferred");
    // Set directly on the loaded camera, past the remembered mode. The probe still finds a texture
    // to read, because the pre-pass objects are in it without a request.
    camera->SetDepthTextureMode(0);
    ASSERT_NO_FATAL_FAILURE(Frame());
    ExpectPixel(6, 16, front, front, front, "the pre-pass cube's depth");
    ExpectPixel(16, 16, 255, 255, 255, "no leftover without a request");
    ExpectPixel(26, 16, 255, 255, 255, "no leftover without a request");

    // A main directional light with shadows: the leftovers that receive shadows.
    Light* sun = Loaded<Light>("Sun");
    // Turns on the sun's shadows at run time while the camera's own request stays at 0, so a
    // leftover that appears now was brought in by the light.
    sun->GetShadowSettings().m_Type = 1;
    ASSERT_NO_FATAL_FAILURE(Frame());
    ExpectPixel(6, 16, front, front, front, "the pre-pass cube's depth");
    ExpectPixel(16, 16, front, front, front, "the shadow receiver");
    ExpectPixel(26, 16, 255, 255, 255, "no leftover that receives no shadows");
}

// The level holds no light at all, so the combined texture cannot depend on a light being visible.
// The probe shows its texels unchanged: the encoded normal in red and green, the depth in blue.
PRE_PASS_FRAME_TEST(TheDepthNormalsTextureIsCombinedWithNoLightVisibleAndTakesTheLeftovers)
{
    const std::string suffix = ES3 ? "3" : "2";
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        SetAmbient(level);
        AddDeferredCamera(level, Camera::kDepthTexDepthNormalsBit);
        EnsureQuad(level);
        Mesh* cube = AddMesh(level, &NerraTest::FillCubeMesh);
        Nerra::Material* prePass = AddMaterial(level, AddShader(level, PrePassShader("Test/PrePass" + suffix)), kAlbedo);
        AddCube(level, cube, "PrePass", prePass, -2.2f);
        AddCube(level, cube, "Forward",
            AddMaterial(level, AddShader(level, NerraTest::FlatShader(("Test/Forward" + suffix).c_str(), "Geometry", false)),
                ColorRGBAf(0, 1, 0, 1)),
            2.2f);
        AddProbe(level, "Probe", AddMaterial(level, AddShader(level, ProbeShader("Test/NormalsProbe" + suffix, false)),
                                     ColorRGBAf(1, 1, 1, 1)),
            false);
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(ExpectPrePath());
    // Two frames, so a combined texture left from the first cannot go unnoticed in the second.
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(Frame());
        // The front face looks at the camera: the normal encodes as (0.5, 0.5); the depth's high byte.
        ExpectPixel(6, 16, 128, 128, ToByte(kFrontDistance / kFar), "the cube's normal and depth", 4);
        ExpectPixel(26, 16, 128, 128, ToByte(kFrontDistance / kFar), "the forward leftover, added afterwards", 4);
        // Levels 128, 128 and 255 stand for a normal facing the camera at the far distance, so the
        // background reads like a very distant wall.
        ExpectPixel(16, 29, 128, 128, 255, "the clear value where nothing was drawn");
    }
}

PRE_PASS_FRAME_TEST(AStaticallyBatchedRunSetsItsPassesUpOncePerPass)
{
    const std::string suffix = ES3 ? "3" : "2";
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        SetAmbient(level);
        AddDeferredCamera(level, 0);
        // Both renderers share this one mesh and differ in the submesh they draw. The gap between
        // the parts is in the vertices, which is why both objects stand at the origin.
        Mesh* pair = AddMesh(level, &FillTwoCubesMesh);
        Nerra::Material* prePass = AddMaterial(level, AddShader(level, PrePassShader("Test/PrePass" + suffix)), kAlbedo);
        for (int i = 0; i < 2; ++i)
        {
            Nerra::GameObject* part = AddRenderer(level, i == 0 ? "Left" : "Right", pair, prePass, Vector3f(0, 0, 0),
                Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
            // Gives the left renderer submesh 0 and the right one submesh 1; with the same subset
            // they would draw the same cube twice.
            static_cast<MeshRenderer*>(part->GetComponentExact(ClassID::MeshRenderer))->SetSubsetIndex(0, i);
        }
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(ExpectPrePath());
    // A precondition of the draw counts: with a key of 0 the renderers are not part of a static
    // batch and the figures below would not describe batching.
    ASSERT_NE(Loaded<MeshRenderer>("Left")->GetStaticBatchKey(), 0);
    ASSERT_NO_FATAL_FAILURE(Frame());
    // One batch of both parts in the base pass and one in the final pass.
    EXPECT_EQ(s_FrameDraws.batches, 2);
    // Two parts in each of the two passes make 2 * 2 = 4 calls, folded into the 2 batches above.
    EXPECT_EQ(s_FrameDraws.batchedCalls, 4);
    const int lit[3] = { ToByte(kAlbedo.r * kAmbient), ToByte(kAlbedo.g * kAmbient), ToByte(kAlbedo.b * kAmbient) };
    // The parts span x in [-1.5, -0.5] and [0.5, 1.5]: columns 10 to 13 and 18 to 22.
    ExpectPixel(12, 16, lit[0], lit[1], lit[2], "the left part");
    ExpectPixel(20, 16, lit[0], lit[1], lit[2], "the right part");
    // Column 16 falls between x = -0.5 and 0.5, where neither part reaches. A part drawn with the
    // wrong submesh or an extra offset could show up here.
    ExpectPixel(16, 16, 0, 0, 0, "between the parts");
}

// The camera still asks for the pre-pass path, but its projection rules that out. The test checks
// both the path the camera works out and its effect on an object that has pre-pass passes alone.
PRE_PASS_FRAME_TEST(AnOrthographicDeferredCameraDrawsThroughTheForwardLoop)
{
    const std::string suffix = ES3 ? "3" : "2";
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        SetAmbient(level);
        Camera* camera = AddDeferredCamera(level, 0);
        // Overrides the perspective projection that AddDeferredCamera has just set. The size of 4
        // keeps y in [-4, 4], now at every depth, so the cube at x = -2.2 covers columns 4 to 10.
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(4.0f);
        Mesh* cube = AddMesh(level, &NerraTest::FillCubeMesh);
        Nerra::Material* prePass = AddMaterial(level, AddShader(level, PrePassShader("Test/PrePass" + suffix)), kAlbedo);
        Nerra::Material* forward =
            AddMaterial(level, AddShader(level, NerraTest::FlatShader(("Test/Forward" + suffix).c_str(), "Geometry", false)),
                ColorRGBAf(0, 1, 0, 1));
        AddCube(level, cube, "PrePass", prePass, -2.2f);
        AddCube(level, cube, "Forward", forward, 2.2f);
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    // Stands in place of ExpectPrePath, which would assert the opposite path.
    EXPECT_EQ(Loaded<Camera>("Deferred")->CalculateRenderingPath(), kRenderPathForward);
    ASSERT_NO_FATAL_FAILURE(Frame());
    ExpectPixel(7, 16, 0, 0, 0, "a pre-pass-only object draws nothing forward");
    ExpectPixel(25, 16, 0, 255, 0, "the forward object");
}

PRE_PASS_FRAME_TEST(TheAmbientOfTheLoopIsLinearInLinearColourSpace)
{
    const std::string suffix = ES3 ? "3" : "2";
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        SetAmbient(level);
        AddDeferredCamera(level, 0);
        Mesh* cube = AddMesh(level, &NerraTest::FillCubeMesh);
        AddCube(level, cube, "PrePass",
            AddMaterial(level, AddShader(level, PrePassShader("Test/PrePass" + suffix)), kAlbedo), 0.0f);
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(ExpectPrePath());
    // Reads the value a built-in shader parameter holds on the device, so it is called after a
    // frame has set it. An unknown name is reported with EXPECT, because the fatal ASSERT forms
    // cannot be used in a function that returns a value.
    auto builtin = [this](const char* name) {
        int index = 0;
        EXPECT_TRUE(Nerra::GetBuiltinVectorParamIndex(name, index)) << name;
        return m_Device->GetBuiltinParamValues().GetVectorParam(index);
    };
    // The first frame runs before the colour space is switched and gives the unconverted figures
    // that the second frame is compared with.
    ASSERT_NO_FATAL_FAILURE(Frame());
    EXPECT_FLOAT_EQ(builtin("nerra_Ambient").x, kAmbient);
    EXPECT_NEAR(builtin("nerra_SHAr").w, kAmbient, 1e-5f) << "the ambient probe's first term";
    // The fade terms of a shadow range of min(40, far 20) = 20.
    const Vector4f fade = builtin("nerra_LightmapFade");
    EXPECT_FLOAT_EQ(fade.x, 0.0f);
    EXPECT_FLOAT_EQ(fade.y, 1.0f);
    // The fade runs over the last fifth of the range: 0.2 * 20 = 4 units, so the factor is 1 / 4 =
    // 0.25.
    EXPECT_FLOAT_EQ(fade.z, 1.0f / (0.2f * kFar));

    NerraTest::ScopedPlayerSettings player;
    player->m_ActiveColorSpace = 1;
    const bool hadLinear = Nerra::GetGraphicsCaps().hasLinearColor;
    // The capability is raised for this one frame and put back right after it. The assertion below
    // confirms that the setting and the capability together make the linear space active before
    // anything is drawn.
    Nerra::GetGraphicsCaps().hasLinearColor = true;
    ASSERT_EQ(GetActiveColorSpace(), 1);
    ASSERT_NO_FATAL_FAILURE(Frame());
    Nerra::GetGraphicsCaps().hasLinearColor = hadLinear;
    const Vector4f ambient = builtin("nerra_Ambient");
    // The gamma value 0.5 is about 0.21 in linear space, far enough from 0.5 that a missing
    // conversion cannot pass the tolerance. The probe term below has to follow the same
    // conversion.
    EXPECT_NEAR(ambient.x, GammaToLinearSpace(kAmbient), 1e-6f);
    EXPECT_FLOAT_EQ(ambient.w, 1.0f) << "alpha stays";
    EXPECT_NEAR(builtin("nerra_SHAr").w, GammaToLinearSpace(kAmbient), 1e-5f);
}

// Two deferred cameras of different target sizes draw in the same frame, so buffers sized for one
// must not be used for the other. Each picture is checked at the cube it should contain.
PRE_PASS_FRAME_TEST(ADeferredCameraDrawsIntoItsViewportAndIntoARenderTextureOfAnotherSize)
{
    const std::string suffix = ES3 ? "3" : "2";
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        SetAmbient(level);
        // The rectangle takes the right half at full height. The viewport is half as wide as it is
        // high, so the view narrows sideways to x in [-2, 2] while y keeps its range.
        AddDeferredCamera(level, 0)->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
        Mesh* cube = AddMesh(level, &NerraTest::FillCubeMesh);
        AddCube(level, cube, "PrePass",
            AddMaterial(level, AddShader(level, PrePassShader("Test/PrePass" + suffix)), kAlbedo), 0.0f);
        // A second deferred camera into a 16 x 16 texture.
        RenderTexture* texture = static_cast<RenderTexture*>(level.Make(ClassID::RenderTexture));
        texture->SetWidth(16);
        texture->SetHeight(16);
        Camera* offscreen = AddDeferredCamera(level, 0);
        // AddDeferredCamera names each camera "Deferred"; the second is renamed so that the
        // lookups by name after loading tell the two apart.
        offscreen->GetGameObject().SetName("Offscreen");
        offscreen->SetTargetTexture(texture);
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(ExpectPrePath());
    // Has to follow ExpectPrePath, which sets the remembered mode of 0 on this camera. With both
    // bits set, the depth and the depth-normals textures are also made for a camera that covers
    // half the screen.
    Loaded<Camera>("Deferred")->SetDepthTextureMode(Camera::kDepthTexDepthBit | Camera::kDepthTexDepthNormalsBit);
    Camera* offscreen = Loaded<Camera>("Offscreen");
    ASSERT_NE(offscreen, nullptr);
    ASSERT_NE(offscreen->GetTargetTexture(), nullptr);
    const int lit[3] = { ToByte(kAlbedo.r * kAmbient), ToByte(kAlbedo.g * kAmbient), ToByte(kAlbedo.b * kAmbient) };
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(Frame());
        // The right half sees x in [-2, 2] at z = 0 over its 16 columns.
        ExpectPixel(24, 16, lit[0], lit[1], lit[2], "the cube in the right half");
        // The cube's front face starts at about column 20.5 in this viewport, so column 17 is
        // inside the viewport but beside the cube.
        ExpectPixel(17, 16, 0, 0, 0, "beside the cube in the right half");
        ExpectPixel(4, 16, 0, 0, 0, "the left half is not drawn");
        // CaptureScreenshot reads from the active target, so the camera's texture is made active
        // for the read and the screen is restored before the next frame.
        RenderTexture::SetActive(offscreen->GetTargetTexture());
        uint8_t texel[4] = {};
        // One pixel at (8, 8) of the 16 x 16 texture. The cube covers about texels 6.3 to 9.7 each
        // way there, so the sample falls on it.
        m_Device->CaptureScreenshot(8, 8, 1, 1, texel);
        RenderTexture::SetActive(nullptr);
        EXPECT_TRUE(std::abs(texel[0] - lit[0]) <= 3 && std::abs(texel[1] - lit[1]) <= 3 && std::abs(texel[2] - lit[2]) <= 3)
            << "the texture's centre: " << int(texel[0]) << " " << int(texel[1]) << " " << int(texel[2]);
    }
}

// "Lit" on the deferred path: its base pass fills the normals, its final pass lights the albedo through the
// light buffer; every pixel of a slanted, textured plane under two coloured directional lights is within
// 2 levels of the forward frame of the same level.
PRE_PASS_FRAME_TEST(ALitPlaneOnTheDeferredPathMatchesTheForwardFrame)
{
    // The light pass's shader, found by name like the others.
    {
        Shader* shader = NerraTest::NewObject<Shader>();
        shader->SetHideFlags(13);
        m_Shaders.push_back(shader);
        ASSERT_TRUE(shader->SetScriptText(NerraTest::BuiltinShaderSource("Internal-PrePassLighting.shader")));
        m_Mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), "Hidden/Internal-PrePassLighting");
        // The index was built in SetUp without this entry, so it is rebuilt or the loop would not
        // find the shader by name.
        m_Mapper->GetShaders().RebuildNameIndex();
    }
    // A quaternion holds the sine and cosine of half the angle, so 0.2 turns the plane by 0.4
    // radians, about 23 degrees.
    const float half = 0.2f;
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        SetAmbient(level);
        AddDeferredCamera(level, 0);
        EnsureQuad(level);
        // The texture's 204, 153 and 102 are 0.8, 0.6 and 0.4 of full level, and the white tint
        // leaves them as they are.
        Nerra::Material* lit = AddMaterial(level, AddShader(level, NerraTest::BuiltinShaderSource("Lit.shader")),
            ColorRGBAf(1, 1, 1, 1), AddTexture(level, 204, 153, 102));
        // Over the whole view, turned about y so that the lights fall on it at a slant.
        AddRenderer(level, "Plane", m_Quad, lit, Vector3f(0, 0, 0), Quaternionf(0, std::sin(half), 0, std::cos(half)),
            Vector3f(20, 20, 1));
        AddLight(level, "Sun", kLightTypeDirectional, Vector3f(0, 0, -20), Quaternionf(0, 0, 0, 1),
            ColorRGBAf(1, 1, 1, 1), 0.3f, 10.0f);
        // A second, coloured light from the other side: the light buffer adds the two.
        const float tilt = -0.3f;
        AddLight(level, "Fill", kLightTypeDirectional, Vector3f(0, 0, -20),
            Quaternionf(std::sin(tilt), 0, 0, std::cos(tilt)), ColorRGBAf(0.25f, 0.5f, 1.0f, 1.0f), 0.25f, 10.0f);
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(ExpectPrePath());
    Camera* camera = Loaded<Camera>("Deferred");
    // The plane is a pre-pass object (not a leftover drawn forward): "Lit" runs with both pre-pass passes.
    {
        // A separate instance of the same source, made to inspect its passes and deleted at the
        // end of the block. FindPassByLightMode gives an index, so a result of 0 or more means the
        // pass exists.
        Shader* lit = NerraTest::NewObject<Shader>();
        ASSERT_TRUE(lit->SetScriptText(NerraTest::BuiltinShaderSource("Lit.shader")));
        ASSERT_TRUE(lit->IsSupported());
        const Prismal::SubShader& subShader = lit->GetRuntimeShader()->GetActiveSubShader();
        EXPECT_GE(Prismal::FindPassByLightMode(subShader, Prismal::kLightModePrePassBase), 0);
        EXPECT_GE(Prismal::FindPassByLightMode(subShader, Prismal::kLightModePrePassFinal), 0);
        DeleteObject(lit);
    }

    // The light buffer in its low dynamic range encoding, and (where the device has the format) in HDR.
    std::vector<std::vector<uint8_t>> deferredFrames;
    // The low range comes first and cannot be skipped, so deferredFrames[0] is the low range frame
    // and a second entry, if there is one, is HDR. The trace text in the comparison relies on that
    // order.
    for (bool hdr : { false, true })
    {
        camera->SetHDR(hdr);
        if (hdr && !camera->CalculateUsingHDR())
            continue;
        ASSERT_NO_FATAL_FAILURE(Frame());
        // Draws a second frame with the same setting; the copy taken below is of this later one.
        ASSERT_NO_FATAL_FAILURE(Frame());
        ASSERT_EQ(camera->GetUsingHDR(), hdr);
        deferredFrames.push_back(s_Frame);
    }
    camera->SetHDR(false);
    // The same camera and level are drawn again with just the path and the HDR setting changed, so
    // a difference in the pixels comes from the way of lighting.
    camera->SetRenderingPath(kRenderPathForward);
    ASSERT_NO_FATAL_FAILURE(Frame());
    const std::vector<uint8_t> forward = s_Frame;

    // The lights show: brighter than the ambient alone in every channel.
    const uint8_t* centre = &forward[size_t((kSize / 2 * kSize + kSize / 2) * 4)];
    // The ambient alone gives 102 in red and 51 in blue, and the frame must exceed these by more
    // than 10. Without this check two equally unlit frames would match and the comparison would
    // prove nothing.
    EXPECT_GT(int(centre[0]), ToByte(0.8f * kAmbient) + 10);
    EXPECT_GT(int(centre[2]), ToByte(0.4f * kAmbient) + 10);

    for (size_t frame = 0; frame < deferredFrames.size(); ++frame)
    {
        SCOPED_TRACE(frame == 0 ? "low dynamic range" : "HDR");
        const std::vector<uint8_t>& deferred = deferredFrames[frame];
        int worst = 0, worstAt = 0;
        // Compares red, green and blue and leaves alpha out. The worst difference is tracked
        // rather than asserted pixel by pixel, so a failure gives one message with its place and
        // both colours.
        for (size_t i = 0; i < forward.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
            {
                const int difference = std::abs(int(forward[i + c]) - int(deferred[i + c]));
                if (difference > worst)
                {
                    worst = difference;
                    // Keeps the pixel number, not the byte offset; the message turns it into a
                    // column by the remainder and a row by the division with kSize.
                    worstAt = int(i / 4);
                }
            }
        const size_t at = size_t(worstAt) * 4;
        EXPECT_LE(worst, 2) << "at pixel (" << worstAt % kSize << ", " << worstAt / kSize << "): forward "
                        << int(forward[at]) << " " << int(forward[at + 1]) << " " << int(forward[at + 2])
                        << ", deferred " << int(deferred[at]) << " " << int(deferred[at + 1]) << " "
                        << int(deferred[at + 2]);
    }
}
