/*
 * Checks the fixed-function emulation from state to pixels. MakeKey turns a short description of
 * texture units, fog, alpha test and lights into a key; the key tests compare its fields and the
 * cache orderings, the text tests compare and compile the GLSL generated from it, and the fixture
 * tests draw with the device and read pixels or uniforms back. Device draws follow one order:
 * StartPlainFrame resets the frame, the test then sets its own matrices, stages or program on top,
 * and BeforeDrawCall (called by Draw) builds the key and makes the matching program current. The
 * capability record and the gGL function table are global, so tests that change them have to put
 * them back.
 */
#include "Runtime/GfxDevice/FixedFunctionGLES.h"
#include "Runtime/GfxDevice/GLESUniforms.h"
#include "Runtime/GfxDevice/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBOGLES2.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Common/UnitCube.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <cmath>
#include <cstring>

using namespace Nerra;
using NerraTest::ES2ProgramTest;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;
using NerraTest::NearRGBA;

namespace
{
    // A combiner word has four bytes: scale, first argument, operation, second argument. An
    // argument byte holds its source in bits 0-1 (0 previous, 1 texture, 2 constant, 3 primary
    // colour) and its operand kind from bit 2 up. Here 0x01 / 0x01 / 0x01 / 0x03 is scale 1,
    // texture, multiply, primary.
    const uint32_t kModulateTexturePrimary = 0x01010103u;   // texture x primary colour, scale 1
    // The first argument 0x05 is source 1 with operand kind 1 (1 | 1 << 2), which reads the alpha;
    // operation 0 passes that argument on and ignores the second.
    const uint32_t kReplaceTextureAlpha = 0x01050000u;      // texture alpha
    // Operation 6 is a dot product that writes colour and alpha together, so the alpha word of the
    // same unit has no effect on the text.
    const uint32_t kDot3TexturePrimary = 0x01010603u;

    // A key of the fixed-function state: one entry per unit {dim, texgen, identity, colour word, alpha word}.
    struct UnitSpec
    {
        int dim = kTexDim2D;
        int texGen = 0;
        // Tells SetTransform to treat the matrix as identity whatever its elements are. MakeKey
        // passes a translated matrix for every unit, so this flag alone decides whether the matrix
        // counts.
        bool identity = true;
        uint32_t color = kModulateTexturePrimary;
        uint32_t alpha = kModulateTexturePrimary;
    };

    // Builds a key without a device by filling the same state structures that
    // BuildFixedFunctionKey reads. There may be at most kFixedFunctionMaxUnits units and
    // kFixedFunctionMaxLights lights, since the local arrays are indexed unchecked. Lights can be
    // given with lighting off, to test that they are ignored.
    FixedFunctionKey MakeKey(std::vector<UnitSpec> units, int fog = 0, int alphaTest = 0, bool lighting = false,
                             std::vector<int> lights = {})
    {
        TextureUnitStateGLES20 state[kFixedFunctionMaxUnits];
        for (size_t i = 0; i < units.size(); ++i)
        {
            Matrix4x4f m;
            m.SetIdentity();
            // Element 12 is the x translation of a column-major matrix. The matrix is then not the
            // identity, but its bottom row stays (0, 0, 0, 1), so a 2D unit made here does not
            // become projected.
            m.m_Data[12] = 0.5f;
            state[i].SetTransform(units[i].dim, units[i].texGen, units[i].identity, m.GetPtr());
            state[i].dim = units[i].dim;
            state[i].colorCombiner = int(units[i].color);
            state[i].alphaCombiner = int(units[i].alpha);
        }
        FixedFunctionState ff;
        ff.units = state;
        ff.unitsInUse = int(units.size());
        ff.lighting = lighting;
        ff.lightCount = int(lights.size());
        int types[kFixedFunctionMaxLights] = {};
        for (size_t i = 0; i < lights.size(); ++i)
            types[i] = lights[i];
        ff.lightTypes = types;
        ff.alphaTest = alphaTest;
        // The state points at the local arrays above, so the key has to be built before they go
        // out of scope.
        return BuildFixedFunctionKey(ff, fog);
    }

    bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

    // Channel 0 asks for one statement over rgba, 1 for the rgb part and 2 for the alpha part. The
    // unit shows up in the text through the name of the constant colour, such as
    // _glesTextureEnvColor3 for unit 3.
    std::string Statement(uint32_t word, int channel, int unit = 0)
    {
        std::string out;
        WriteCombinerStatement(out, unit, word, channel);
        return out;
    }

    // Whether GL compiles the text as a shader of the type; the log when it does not.
    bool Compiles(GLenum type, const std::string& text, std::string& log)
    {
        // Needs a current context. The shader object is deleted on success and on failure alike,
        // so a table of hundreds of texts leaves nothing behind.
        const GLuint shader = gGL.CreateShader(type);
        const char* source = text.c_str();
        gGL.ShaderSource(shader, 1, &source, nullptr);
        gGL.CompileShader(shader);
        GLint ok = 0;
        gGL.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        // Zero-filled and passed with one byte less than its size, so the log is a terminated
        // string even when GL writes nothing or cuts a long message.
        char buffer[2048] = {};
        gGL.GetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
        log = buffer;
        gGL.DeleteShader(shader);
        return ok != 0;
    }

    // Adds client-array drawing and program binding to the ES 2 fixture, and removes any
    // capability override that a test has installed.
    class FixedFunctionTest : public ES2ProgramTest
    {
    protected:
        void TearDown() override
        {
            // googletest runs TearDown even after a failed ASSERT has left the test body, so the
            // override cannot reach the device of the next test. It is cleared before the base
            // class closes the context.
            SetGraphicsCapsOverride(nullptr);
            ES2ProgramTest::TearDown();
        }
        // Client-array triangles: positions (x, y, z), optional normals and colours, uv 0.5 everywhere,
        // after the device's per-draw set-up.
        void Draw(const std::vector<float>& positions, const std::vector<float>& normals = {},
                  const float* color = nullptr)
        {
            const int count = int(positions.size() / 3);
            // The device learns about the colour array before BeforeDrawCall, so that the per-draw
            // set-up can take it into account.
            device->SetVertexColorPresent(color != nullptr);
            device->BeforeDrawCall(false);
            std::vector<float> uvs(size_t(count) * 2, 0.5f), colors;
            // Repeats the one colour for each vertex. With a null colour the loop does not run and
            // attribute 1 stays disabled.
            for (int i = 0; color && i < count; ++i)
                colors.insert(colors.end(), color, color + 4);
            // With no array buffer bound, glVertexAttribPointer takes its last argument as a
            // client memory address; with one bound it would be read as an offset into that
            // buffer. The attribute slots are 0 position, 1 colour, 2 normal and 3 texture
            // coordinate.
            gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
            gGL.EnableVertexAttribArray(0);
            gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions.data());
            if (color)
            {
                gGL.EnableVertexAttribArray(1);
                gGL.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, colors.data());
            }
            if (!normals.empty())
            {
                gGL.EnableVertexAttribArray(2);
                gGL.VertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 0, normals.data());
            }
            gGL.EnableVertexAttribArray(3);
            gGL.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, uvs.data());
            gGL.DrawArrays(GL_TRIANGLES, 0, count);
            // The arrays live in vectors that end with this call, so an attribute left enabled
            // would make a later draw read freed memory. Disabling one that was not enabled does
            // no harm.
            for (GLuint a : {0u, 1u, 2u, 3u})
                gGL.DisableVertexAttribArray(a);
        }
        // Makes the program (null: none) the device's vertex program, with its parameters and values.
        void SetVertexProgram(GpuProgram* program, const GpuProgramParameters& params, const uint8_t* values)
        {
            // The slots of the other shader types stay null in all three arrays. The GLSL texts
            // used here hold their VERTEX and FRAGMENT sections in one program, so the vertex slot
            // is enough to draw with. With a null program the parameters and values are still
            // handed over.
            GpuProgram* programs[kShaderTypeCount] = {};
            const GpuProgramParameters* parameters[kShaderTypeCount] = {};
            const uint8_t* buffers[kShaderTypeCount] = {};
            programs[kShaderVertex] = program;
            parameters[kShaderVertex] = &params;
            buffers[kShaderVertex] = values;
            device->SetShadersThreadable(programs, parameters, buffers);
        }
        static std::vector<float> Quad(float z)
        {
            // Two counter-clockwise triangles over the whole of clip space. With identity matrices
            // z goes through unchanged as the clip depth, which the fog test relies on.
            return {-1, -1, z, 1, -1, z, -1, 1, z, -1, 1, z, 1, -1, z, 1, 1, z};
        }
    };

    // The same draws on the ES 2 (false) and ES 3 (true) devices.
    class FixedFunctionDeviceTest : public FixedFunctionTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        // SetUp asks for this through the virtual call. googletest calls SetUp after the fixture
        // is fully constructed, so this override and GetParam are both in place when the device is
        // made.
        bool UsesES3() const override { return GetParam(); }
    };

    // The ES 3 device only, for version 300 programs.
    class FixedFunctionES3Test : public FixedFunctionTest
    {
    protected:
        bool UsesES3() const override { return true; }
    };
}

TEST(FixedFunctionKey, BuildsFromTheStateWithItsSpecialCases)
{
    // This test has no fixture, and building a key reads the global capability record, so the
    // record is set to its defaults first; values left by an earlier device could change the alpha
    // test field.
    GetGraphicsCaps() = GraphicsCaps();
    // A key that nothing has filled holds all-one bits in these fields. The same pattern marks
    // unused lights in a built key.
    const FixedFunctionKey empty;
    EXPECT_EQ(empty.lightTypes, 0xFFFFFFFFu);
    EXPECT_EQ(empty.colorCombiners[7], 0xFFFFFFFFu);
    EXPECT_EQ(empty.features, 0xFF);

    // Codes 0, 8 and 255 test nothing; the others stay.
    struct
    {
        int code;
        int field;
    } const alpha[] = {{0, 0}, {8, 0}, {255, 0}, {5, 5}, {1, 1}};
    for (const auto& c : alpha)
        EXPECT_EQ(MakeKey({}, 0, c.code).alphaTest, c.field) << c.code;
    GetGraphicsCaps().hasQCOMAlphaTest = true;
    // When the hardware does the alpha test the key keeps 0 even for a real comparison, so states
    // that differ only in alpha test can share their shaders.
    EXPECT_EQ(MakeKey({}, 0, kFuncGreater).alphaTest, 0);
    // Put back because the record is global and the later key tests expect the comparison in the
    // key.
    GetGraphicsCaps().hasQCOMAlphaTest = false;

    // Lighting off leaves the light types all-one and the count 0; with no lights every light is
    // directional.
    const FixedFunctionKey unlit = MakeKey({}, 0, 0, false, {kLightPoint});
    EXPECT_EQ(unlit.lightTypes, 0xFFFFFFFFu);
    EXPECT_EQ(unlit.lightCount, 0);
    // The flag for all lights being directional holds for an empty list too, so lighting without
    // lights takes the same path as purely directional lighting.
    EXPECT_EQ(MakeKey({}, 0, 0, true).features & (kFFLighting | kFFAllLightsDirectional),
              kFFLighting | kFFAllLightsDirectional);
    const FixedFunctionKey lit = MakeKey({}, 0, 0, true, {kLightDirectional, kLightPoint});
    // Four bits per light with light 0 lowest: directional gives 1, point gives 2, and the six
    // unused lights keep 0xF, which makes 0xFFFFFF21.
    EXPECT_EQ(lit.lightTypes, 0xFFFFFF21u);
    EXPECT_EQ(lit.lightCount, 2);
    EXPECT_FALSE(lit.Has(kFFAllLightsDirectional));

    // Units: the matrix bit for a non-identity matrix or texgen above 0, projected for a 2D matrix
    // whose bottom row is not (0, 0, 0, 1), the cube mask.
    const FixedFunctionKey units = MakeKey({{kTexDim2D, 0, true}, {kTexDim2D, 1, true}, {kTexDimCUBE, 0, false}});
    EXPECT_EQ(units.unitCount, 3);
    // Two bits per unit, the lower one for the matrix: unit 1 sets bit 2 through its texgen and
    // unit 2 sets bit 4 through its non-identity matrix, so 0x04 | 0x10 = 0x14. Unit 0 has neither
    // and sets nothing.
    EXPECT_EQ(units.unitFlags, 0x14u);   // units 1 and 2 use their matrix; nothing projected
    EXPECT_EQ(units.cubeMask, 4);
    EXPECT_EQ(units.texGen[1], 1u);
    // Texgen modes of units past the count are 0, unlike the light types, which are filled with
    // ones.
    EXPECT_EQ(units.texGen[5], 0u);

    TextureUnitStateGLES20 unit;
    // Element 11 is the third entry of the bottom row, so w becomes 0.5 z + 1 and a 2D lookup
    // needs a divide. The cube call below gets the same matrix and is not marked projected.
    float projective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 1};
    unit.SetTransform(kTexDim2D, 0, false, projective);
    EXPECT_TRUE(unit.projected);
    unit.SetTransform(kTexDimCUBE, 0, false, projective);
    EXPECT_FALSE(unit.projected);
    // The identity flag wins over the matrix passed with it: the stored matrix has 0 in element
    // 11, so nothing of the previous calls is left. Mode 3 builds its coordinates from the
    // position.
    unit.SetTransform(kTexDim2D, 3, true, projective);
    EXPECT_FALSE(unit.projected);
    EXPECT_TRUE(unit.needsPosition);
    EXPECT_EQ(unit.matrix.m_Data[11], 0.0f);

    // A colour material mode other than 0, 1 and 2 is reported and sets neither flag.
    TextureUnitStateGLES20 none[1];
    FixedFunctionState state;
    state.units = none;
    state.lighting = true;
    state.colorMaterial = 3;
    LogCapture log;
    // Fog mode -1 goes in as well, and has to come out as 0, the value for no fog.
    const FixedFunctionKey odd = BuildFixedFunctionKey(state, -1);
    EXPECT_TRUE(log.HasError("Unsupported color material mode"));
    EXPECT_FALSE(odd.Has(kFFColorMaterialAmbientDiffuse) || odd.Has(kFFColorMaterialEmission));
    EXPECT_EQ(odd.fogMode, 0);
    state.colorMaterial = 2;
    EXPECT_TRUE(BuildFixedFunctionKey(state, 0).Has(kFFColorMaterialAmbientDiffuse));
}

// Vertex shaders, fragment shaders and programs are cached under the same key type but with
// different orderings. A comparison that reads too many fields would compile duplicates; one that
// reads too few would hand a draw the wrong shader.
TEST(FixedFunctionKey, EachCacheOrdersOnlyItsFields)
{
    // Two keys share a cache entry when neither sorts before the other, which is how an ordered
    // container decides that keys are equal.
    auto equal = [](bool (*less)(const FixedFunctionKey&, const FixedFunctionKey&), const FixedFunctionKey& a,
                    const FixedFunctionKey& b) { return !less(a, b) && !less(b, a); };
    // The inner braces are one default UnitSpec: a 2D unit without texgen, with an identity
    // matrix, that multiplies texture and primary colour.
    const FixedFunctionKey base = MakeKey({{}});
    const FixedFunctionKey alpha = MakeKey({{}}, 0, kFuncGreater);
    const FixedFunctionKey lights = MakeKey({{}}, 0, 0, true, {kLightPoint});
    const FixedFunctionKey combiner = MakeKey({{kTexDim2D, 0, true, kReplaceTextureAlpha, kModulateTexturePrimary}});

    // The alpha test becomes a discard in the fragment shader, so two such states share the vertex
    // shader but need their own fragment shader and program. Lights below are the opposite case.
    EXPECT_TRUE(equal(CompareFixedFunctionVertexKeys, base, alpha));
    EXPECT_FALSE(equal(CompareFixedFunctionFragmentKeys, base, alpha));
    EXPECT_FALSE(equal(CompareFixedFunctionProgramKeys, base, alpha));
    EXPECT_TRUE(equal(CompareFixedFunctionFragmentKeys, base, lights));
    EXPECT_FALSE(equal(CompareFixedFunctionVertexKeys, base, lights));
    EXPECT_TRUE(equal(CompareFixedFunctionVertexKeys, base, combiner));
    EXPECT_FALSE(equal(CompareFixedFunctionFragmentKeys, base, combiner));
    EXPECT_TRUE(equal(CompareFixedFunctionProgramKeys, base, MakeKey({{}})));
    // Words of units past the count are not compared.
    FixedFunctionKey stale = base;
    stale.colorCombiners[3] = 7;
    EXPECT_TRUE(equal(CompareFixedFunctionProgramKeys, base, stale));
}

TEST(FixedFunctionCombiners, StatementsByOperationOperandAndScale)
{
    // Each row is read byte by byte. In 0x01090400 the scale is 1, the first argument 0x09 is
    // texture (1) with kind 2 (one minus), the operation is 4 (subtract) and the second argument 0
    // is the previous colour, which gives (1 - texture) - prev. Kinds 3 and 4 are one minus alpha
    // and the plain value.
    struct
    {
        uint32_t word;
        int channel;
        const char* text;
    } const cases[] = {
        {kModulateTexturePrimary, 0, "        color = (texture).rgba * (v_color).rgba;\n"},
        {0x01010000u, 1, "        color.rgb = (texture).rgb;\n"},
        {kReplaceTextureAlpha, 2, "        color.a = (texture).a;\n"},
        {0x02010200u, 0, "        color = ((texture).rgba + (prev).rgba) * float(2.0);\n"},
        {0x01010302u, 1, "        color.rgb = ((texture).rgb + (_glesTextureEnvColor3).rgb - vec3(0.5));\n"},
        {0x01090400u, 2, "        color.a = ((vec4(1.0) - texture).a - (prev).a);\n"},
        {0x010D0000u, 0, "        color = (vec4(1.0) - texture).aaaa;\n"},
        {0x01100000u, 0, "        color = (prev);\n"},
        // A plain operand in a colour statement keeps the statement's type.
        {0x01100000u, 1, "        color.rgb = (prev).rgb;\n"},
        // Two-operand lerp: C is the texture alpha.
        {0x01030502u, 1, "        color.rgb = mix((_glesTextureEnvColor3).rgb, (v_color).rgb, (texture).a);\n"},
        // Three-operand forms: C from bits 8-9 and 11-12, function in bits 13-14.
        {0x0103A102u, 0, "        color = ((v_color).rgba * (texture).aaaa + (_glesTextureEnvColor3).rgba);\n"},
        {0x0103E102u, 1, "        color.rgb = ((v_color).rgb * (texture).aaa - (_glesTextureEnvColor3).rgb);\n"},
        {0x01038002u, 0, "        color = mix((_glesTextureEnvColor3).rgba, (v_color).rgba, (prev).a);\n"},
        {kDot3TexturePrimary, 1,
         "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (v_color).rgb - vec3(0.5))), (texture).a);\n"},
        {0x01010703u, 0, "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (v_color).rgb - vec3(0.5)));\n"},
        {kDot3TexturePrimary, 2, ""},
    };
    // Unit 3 makes the constant colour's name end in 3. The last row expects empty text because
    // operation 6 has already written the alpha in its colour statement.
    for (const auto& c : cases)
        EXPECT_EQ(Statement(c.word, c.channel, 3), c.text) << std::hex << c.word;

    LogCapture log;
    // The operation byte 0xC0 has its top bit set, which marks a three-operand form, and function
    // 2 in the two bits below. That function has no GLSL form, so an error is logged and the text
    // of function 0 is written, which is still valid GLSL.
    EXPECT_EQ(Statement(0x0101C000u, 0), "        color = mix((prev).rgba, (texture).rgba, (prev).a);\n");
    EXPECT_TRUE(log.HasError("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    // Operation 10 lies past the two-operand operations; it is reported and the statement assigns
    // the constant 1, so the shader still compiles.
    EXPECT_EQ(Statement(0x01010A00u, 2), "        color.a = float(1.0);\n");
    EXPECT_TRUE(log.HasError("Error: Unsupported combiner operation 10\n"));
    std::string source;
    // Source 5 does not exist and is replaced by white. Kind 2 then subtracts it from one, so the
    // expression comes to zero.
    WriteCombinerSource(source, 0, 5, 2, 1);
    EXPECT_EQ(source, "(vec4(1.0) - vec4(1.0)).rgb");
    EXPECT_TRUE(Contains(log.ConsoleText(), "Error: Unsupported combiner source 5\n"));
}

// Two complete texts fix the order of declarations and statements; the table then looks for
// pieces, so a new case need not repeat a whole shader. Each text in the table is also compiled,
// since text can contain the right pieces and still not be valid GLSL.
TEST_F(FixedFunctionTest, GeneratedTextsForATableOfKeys)
{
    // Normal and colour are declared even for an unlit key. The coordinate is passed on as it is,
    // because unit 0 has an identity matrix and no texgen.
    const std::string simpleVertex =
        "    uniform highp mat4 glstate_matrix_mvp;\n"
        "attribute highp vec4 _glesVertex;\n"
        "attribute mediump vec3 _glesNormal;\n"
        "attribute lowp vec4 _glesColor;\n"
        "varying lowp vec4 v_color;\n"
        "attribute mediump vec4 _glesMultiTexCoord0;\n"
        "varying mediump vec2 v_texCoord0;\n"
        "\nvoid main()\n{\n"
        "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
        "    vec4 vertexColor = _glesColor;\n"
        "    v_texCoord0 = _glesMultiTexCoord0.xy;\n"
        "    v_color = vertexColor;\n"
        "}\n";
    // Equal colour and alpha words give a single statement over rgba. The first unit takes the
    // vertex colour as its previous value; units after it take the running colour.
    const std::string simpleFragment =
        "varying lowp vec4 v_color;\n"
        "varying mediump vec2 v_texCoord0;\n"
        "uniform sampler2D u_sampler0;\n"
        "uniform lowp vec4 _glesTextureEnvColor0;\n"
        "\nvoid main()\n{\n"
        "    lowp vec4 color = v_color;\n"
        "    {\n        /* Combiner 0 */\n"
        "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
        "        lowp vec4 prev = v_color;\n"
        "        color = (texture).rgba * (v_color).rgba;\n"
        "    }\n"
        "    gl_FragColor = color;\n"
        "}\n";
    EXPECT_EQ(GenerateFixedFunctionVertexShader(MakeKey({{}}), 200), simpleVertex);
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(MakeKey({{}}), 200), simpleFragment);

    struct Case
    {
        const char* name;
        FixedFunctionKey key;
        std::vector<std::string> vertexHas, vertexLacks, fragmentHas, fragmentLacks;
    };
    // The pieces keep their line breaks, so one piece also checks that its lines follow each
    // other. The greater alpha test appears as a discard on the opposite comparison, <=, after the
    // fogged colour has been written. Uniforms of lights 0 to 3 are declared though the lit case
    // uses two, while light structures are written just for the lights in the key.
    const Case cases[] = {
        {"different words",
         MakeKey({{kTexDim2D, 0, true, kModulateTexturePrimary, kReplaceTextureAlpha}}),
         {},
         {},
         {"        color.rgb = (texture).rgb * (v_color).rgb;\n        color.a = (texture).a;\n    }\n"},
         {"        color = "}},
        {"dot3 colour",
         MakeKey({{kTexDim2D, 0, true, kDot3TexturePrimary, kReplaceTextureAlpha}}),
         {},
         {},
         {"        color = vec4(vec3(4.0 * dot("},
         {"color.a", "color.rgb"}},
        {"exp fog, greater",
         MakeKey({{}}, 2, kFuncGreater),
         {"uniform highp vec4 _glesFogParams;\n", "varying lowp vec4 _glesFogVar;\n",
          "    float _patchFog = _glesFogParams.y * gl_Position.z;\n"
          "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n"
          "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n"},
         {"_patchFog * _patchFog"},
         {"uniform lowp float _glesAlphaTestReference;\n",
          "    gl_FragColor = color * _glesFogVar + _glesFogColorPreMul;\n"
          "    if (color.a <=_glesAlphaTestReference)\n        discard;\n}\n"},
         {}},
        {"directional and point light",
         MakeKey({}, 0, 0, true, {kLightDirectional, kLightPoint}),
         {"uniform vec4 nerra_LightColor3;\nuniform vec4 nerra_LightPosition3;\nuniform vec4 nerra_SpotDirection3;\n"
          "uniform vec4 nerra_LightAtten3;\n",
          "uniform vec4 glstate_lightmodel_ambient;\n", "    uniform highp mat4 glstate_matrix_modelview0;\n",
          "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n",
          "    color += computeDirLight(light0, eyeNormal, vertexColor);\n",
          "    light1.spotDirection = nerra_SpotDirection1.xyz;\n",
          "    color += computePointLight(light1, eyePosition, eyeNormal, vertexColor);\n",
          "    float alpha = _glesFrontMaterial.diffuse.a;\n    v_color = vec4(color, alpha);\n}\n"},
         {"LightSourceParameters light2;", "computeSpotLight(light"},
         {},
         {}},
        {"cube unit, identity, texgen 0",
         MakeKey({{kTexDimCUBE, 0, true}}),
         {"varying highp vec3 v_texCoord0;\n", "    uniform highp mat4 glstate_matrix_texture0;\n",
          "    v_texCoord0 = vec3(glstate_matrix_texture0 * _glesMultiTexCoord0);\n"},
         {"reflect("},
         {"uniform samplerCube u_sampler0;\n", "textureCube(u_sampler0, v_texCoord0)"},
         {}},
        {"object linear and projected units",
         MakeKey({{kTexDim2D, 2, true}, {kTexDim2D, 0, false}}),
         {"varying highp vec4 v_texGenObjCoord0;\n", "attribute highp vec4 _glesMultiTexCoord1;\n",
          "    v_texGenObjCoord0 = (glstate_matrix_texture0 * _glesMultiTexCoord0).xyzw;\n",
          "    vec4 tmpTexCoord1 = (glstate_matrix_texture1 * _glesMultiTexCoord1).xyzw;\n"
          "    v_texCoord1 = tmpTexCoord1.xy;\n"},
         {},
         {"\thighp vec2 v_texCoord0 = v_texGenObjCoord0.xy / v_texGenObjCoord0.w;\n", "        lowp vec4 prev = color;\n"},
         {}},
        {"cube reflection",
         MakeKey({{kTexDimCUBE, 4, true}}, 1),
         {"    v_texCoord0 = reflect(eyePosition.xyz * eyePosition.w, n);\n",
          "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0));"},
         {},
         {},
         {}},
    };
    for (const Case& c : cases)
    {
        // Both stages come from the same key, because the varyings one writes have to match those
        // the other reads. An empty list in a case checks nothing.
        const std::string vertex = GenerateFixedFunctionVertexShader(c.key, 200);
        const std::string fragment = GenerateFixedFunctionFragmentShader(c.key, 200);
        for (const std::string& piece : c.vertexHas)
            EXPECT_TRUE(Contains(vertex, piece)) << c.name << ": " << piece << "\n" << vertex;
        for (const std::string& piece : c.vertexLacks)
            EXPECT_FALSE(Contains(vertex, piece)) << c.name << ": " << piece;
        for (const std::string& piece : c.fragmentHas)
            EXPECT_TRUE(Contains(fragment, piece)) << c.name << ": " << piece << "\n" << fragment;
        for (const std::string& piece : c.fragmentLacks)
            EXPECT_FALSE(Contains(fragment, piece)) << c.name << ": " << piece;
        std::string log;
        EXPECT_TRUE(Compiles(GL_VERTEX_SHADER, vertex, log)) << c.name << ": " << log << vertex;
        EXPECT_TRUE(Compiles(GL_FRAGMENT_SHADER, fragment, log)) << c.name << ": " << log << fragment;
    }

    // GLSL ES 3.00 with uniform blocks.
    GetGraphicsCaps().hasUniformBuffers = true;
    // The fixture's context is ES 2, so the version 300 texts are compared but not compiled here.
    // Setting the capability is what moves the matrices into uniform blocks.
    const FixedFunctionKey cube = MakeKey({{kTexDimCUBE, 0, true}});
    const std::string vertex300 = GenerateFixedFunctionVertexShader(cube, 300);
    const std::string fragment300 = GenerateFixedFunctionFragmentShader(cube, 300);
    // rfind with start position 0 can match just at the beginning, so a result of 0 means that the
    // text starts with the piece. The #version directive has to come first in a GLSL ES 3.00
    // shader.
    EXPECT_EQ(vertex300.rfind("#version 300 es\nuniform _ffTransform {\n     highp mat4 glstate_matrix_mvp;\n};\n"
                              "in highp vec4 _glesVertex;\n",
                              0),
              0u)
        << vertex300;
    EXPECT_TRUE(Contains(vertex300, "out lowp vec4 v_color;\n"));
    EXPECT_TRUE(Contains(vertex300, "uniform _ffUVTransform {\n     highp mat4 glstate_matrix_texture0;\n};\n"));
    EXPECT_EQ(fragment300.rfind("#version 300 es\nin lowp vec4 v_color;\n", 0), 0u);
    EXPECT_TRUE(Contains(fragment300, "out lowp vec4 _glesFragColor;\n"));
    EXPECT_TRUE(Contains(fragment300, "texture(u_sampler0, v_texCoord0)"));
    EXPECT_TRUE(Contains(fragment300, "    _glesFragColor = color;\n"));
    // Version 200 never declares blocks.
    EXPECT_FALSE(Contains(GenerateFixedFunctionVertexShader(cube, 200), "_ffTransform"));
}

TEST_F(FixedFunctionTest, TheQCOMAlphaTestLeavesTheDiscardOut)
{
    // The override is installed before MakeDevice because making a device fills the capability
    // record again, and a value written straight into the record would be lost.
    SetGraphicsCapsOverride([](GraphicsCaps& caps) { caps.hasQCOMAlphaTest = true; });
    MakeDevice();
    ASSERT_TRUE(GetGraphicsCaps().hasQCOMAlphaTest);
    GfxBlendState blend;
    blend.alphaTest = kFuncGreater;
    device->SetBlendState(device->CreateBlendState(blend), 0.5f);
    // The key comes from the device's own state here, so this also covers the way from
    // SetBlendState to the key.
    const FixedFunctionKey key = device->BuildCurrentFixedFunctionKey();
    EXPECT_EQ(key.alphaTest, 0);
    const std::string fragment = GenerateFixedFunctionFragmentShader(key, 200);
    EXPECT_FALSE(Contains(fragment, "discard"));
    EXPECT_FALSE(Contains(fragment, "_glesAlphaTestReference"));
}

TEST_F(FixedFunctionTest, ShadersCompileOncePerStateAndProgramsLinkOncePerKey)
{
    // The frame is set up before the recorder exists, so that its GL calls are not counted.
    StartPlainFrame();
    GLESCallRecorder recorder;
    // The recorder keeps arguments as text, so the shader type is compared in its decimal form.
    auto count = [&](const char* name, GLenum type) {
        size_t n = 0;
        for (const NerraTest::GLCall& call : recorder.CallsTo(name))
            n += call.args[0] == std::to_string(type);
        return n;
    };
    device->BeforeDrawCall(false);
    // The second draw has the same key and must find everything cached: the counts below stay at
    // one vertex shader, one fragment shader, two compiles and one link.
    device->BeforeDrawCall(false);
    EXPECT_EQ(count("glCreateShader", GL_VERTEX_SHADER), 1u);
    EXPECT_EQ(count("glCreateShader", GL_FRAGMENT_SHADER), 1u);
    EXPECT_EQ(recorder.CallsTo("glCompileShader").size(), 2u);
    EXPECT_EQ(recorder.CallsTo("glLinkProgram").size(), 1u);

    recorder.Clear();
    GfxBlendState blend;
    blend.alphaTest = kFuncGreater;
    device->SetBlendState(device->CreateBlendState(blend), 0.5f);
    // The alpha test is no part of the vertex ordering, so the vertex shader is used again; the
    // new fragment shader still needs a program of its own.
    device->BeforeDrawCall(false);
    EXPECT_EQ(count("glCreateShader", GL_VERTEX_SHADER), 0u);
    EXPECT_EQ(count("glCreateShader", GL_FRAGMENT_SHADER), 1u);
    EXPECT_EQ(recorder.CallsTo("glLinkProgram").size(), 1u);
    // An absolute count: one program for each of the two states, which also shows that the cache
    // was empty when the test began.
    EXPECT_EQ(GetFixedFunctionCacheSizes().programs, 2u);

    // A context reload empties the caches: the next draw compiles again.
    device->ReloadResources();
    EXPECT_EQ(GetFixedFunctionCacheSizes().programs, 0u);
    recorder.Clear();
    device->BeforeDrawCall(false);
    EXPECT_EQ(recorder.CallsTo("glLinkProgram").size(), 1u);
}

TEST_F(FixedFunctionTest, ABrokenShaderStaysCachedAndIsNotRetried)
{
    StartPlainFrame();
    // A combiner word whose text GL cannot compile is not possible from the generator, so a failed
    // compile is made by hiding the shader compiler behind a failing one.
    GLESCallRecorder recorder;
    auto realCompile = gGL.CompileShader;
    // The source is replaced just before the real compile, so the device meets a genuine failure
    // status and log from GL. The lambda captures nothing and so converts to a plain function
    // pointer.
    gGL.CompileShader = [](GLuint shader) {
        const char* broken = "void main() { this does not compile }";
        ::glShaderSource(shader, 1, &broken, nullptr);
        ::glCompileShader(shader);
    };
    LogCapture log;
    device->BeforeDrawCall(false);
    // gGL is shared by everything that runs afterwards, so the real entry goes back straight after
    // the one draw that should fail.
    gGL.CompileShader = realCompile;
    EXPECT_GE(log.Count(LogType_Error), 1u);
    // The failed program and shader keep their cache entries. The second draw finds them and does
    // nothing; without them a bad state would compile again and log its errors on every draw.
    EXPECT_EQ(GetFixedFunctionCacheSizes().programs, 1u);
    EXPECT_EQ(GetFixedFunctionCacheSizes().vertexShaders, 1u);
    recorder.Clear();
    device->BeforeDrawCall(false);
    EXPECT_TRUE(recorder.CallsTo("glCompileShader").empty());
    EXPECT_TRUE(recorder.CallsTo("glLinkProgram").empty());
}

TEST_F(FixedFunctionTest, DeviceStateTables)
{
    // Lights from the first disabled one to 3 get colour 0 and position (0, 0, 1, 0); 7 changes nothing.
    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    GfxVertexLight light;
    light.color = ColorRGBAf(1, 1, 1, 1);
    for (int i = 0; i < 4; ++i)
        device->SetLight(i, light);
    // Copied by value, because the reference above would show the new position after
    // DisableLights.
    const Vector4f before = values.GetVectorParam(kShaderVecLightPosition0 + 3);
    device->DisableLights(7);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 3).x, 1.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + 3).z, before.z);
    device->DisableLights(2);
    // Light 1 lies below the first disabled index and has to keep its colour.
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 1).x, 1.0f);
    for (int i : {2, 3})
    {
        EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + i).x, 0.0f);
        const Vector4f p = values.GetVectorParam(kShaderVecLightPosition0 + i);
        EXPECT_TRUE(p.x == 0 && p.y == 0 && p.z == 1 && p.w == 0);
    }

    // Linear fog from 10 to 10 has z = w = 0.
    StartPlainFrame();
    GfxFogParams fog;
    fog.mode = kFogLinear;
    // Start and end are equal, so the distance that linear fog divides by is 0. Scale and offset
    // must then be 0 rather than infinite; x depends on the density alone and is still filled.
    fog.start = fog.end = 10.0f;
    fog.density = 0.5f;
    device->SetFog(fog);
    device->BeforeDrawCall(false);
    const Vector4f params = values.GetVectorParam(kShaderVecFFFogParams);
    EXPECT_FLOAT_EQ(params.x, 0.5f * 1.2011224f);
    EXPECT_EQ(params.z, 0.0f);
    EXPECT_EQ(params.w, 0.0f);

    // Shininess is clamped to 1 and scaled, negative is 0; ambient gets alpha 1.
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.5f}, zero[4] = {};
    device->SetFFLighting(true, false, 0);
    device->SetMaterial(ambient, ambient, zero, zero, 3.0f);
    device->BeforeDrawCall(false);
    // 3 is clamped to 1 and comes out as 128. The ambient alpha of 0.5 is replaced by 1 while the
    // same 0.5 given as diffuse stays, because the diffuse alpha becomes the alpha of the lit
    // colour.
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFMatShininess).y, 128.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFMatAmbient).w, 1.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFMatDiffuse).w, 0.5f);
    device->SetMaterial(ambient, ambient, zero, zero, -1.0f);
    device->BeforeDrawCall(false);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFMatShininess).x, 0.0f);

    // Texture stages: null when they and the three fixed attributes reach the attribute maximum.
    ShaderTextureStage stages[16];
    const int maxAttributes = GetGraphicsCaps().maxVertexAttribs;
    // The limit is strict: stages plus 3 must stay below the maximum. With 16 attributes, 13
    // stages are refused and 12 are accepted.
    EXPECT_EQ(device->CreateTextureCombiners(maxAttributes - 3, stages), nullptr);
    TextureCombinersHandle* combiners = device->CreateTextureCombiners(maxAttributes - 4, stages);
    ASSERT_NE(combiners, nullptr);
    // DeleteTextureCombiners takes the handle by reference and sets it to null, so the caller's
    // pointer does not dangle.
    device->DeleteTextureCombiners(combiners);
    EXPECT_EQ(combiners, nullptr);

    // Texgen queries and units in use.
    LogCapture log;
    device->UploadTexture3D(TextureID(), nullptr, 0, 1, 1, 1, 0, 1, 0);
    EXPECT_TRUE(log.HasError("3D textures are not supported by OpenGLES!"));
    const TextureID id = Texel(255, 255, 255, 255);
    device->SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0.0f);
    device->SetTexture(kShaderFragment, 1, 1, id, kTexDim2D, 0.0f);
    device->SetTexture(kShaderFragment, 5, 5, id, kTexDim2D, 0.0f);
    // Units 0, 1 and 5 have a texture. The count is the highest used unit plus one, so the gap at
    // 2 to 4 is included.
    EXPECT_EQ(device->GetUnitsInUse(), 6);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Mode 3 takes its coordinates from the position and mode 4 from the normal, so units 1 and 5
    // answer the two queries differently. Unit 7 is past the units in use and answers false.
    device->SetTextureTransform(1, kTexDim2D, 3, true, identity);
    device->SetTextureTransform(5, kTexDimCUBE, 4, true, identity);
    EXPECT_TRUE(device->IsTextureUnitPositionTexGen(1));
    EXPECT_FALSE(device->IsTextureUnitNormalTexGen(1));
    EXPECT_TRUE(device->IsTextureUnitNormalTexGen(5));
    EXPECT_FALSE(device->IsTextureUnitPositionTexGen(7));
    EXPECT_TRUE(device->AnyPositionTexGen());
    EXPECT_TRUE(device->AnyNormalTexGen());

    // Formats: the bound target's when it renders, half float when it does.
    EXPECT_EQ(device->GetDefaultRTFormat(), GetGraphicsCaps().supportsRenderTextureFormat[GetActiveColorFormatGLES2()]
                                                ? GetActiveColorFormatGLES2()
                                                : 0);
    EXPECT_EQ(device->GetDefaultHDRRTFormat(),
              GetGraphicsCaps().supportsRenderTextureFormat[2] ? 2 : device->GetDefaultRTFormat());
}

// The whole lit path: a device vertex buffer, the generated lighting shader and, on ES 3, the
// transform block. Two visible faces with different angles to the light show that the normals are
// turned by the world matrix.
TEST_P(FixedFunctionDeviceTest, ALitCubeFromAVertexBufferShowsEachVisibleFaceFromNDotL)
{
    StartPlainFrame();
    // A unit cube turned 45 degrees about y: the +x and +z faces face the camera.
    Matrix4x4f world;
    world.SetIdentity();
    const float c = std::sqrt(0.5f);
    // The elements are in columns: 0 and 2 hold where +x goes, (c, 0, c), and 8 and 10 hold where
    // +z goes, (-c, 0, c). Both have positive z in view space.
    world.m_Data[0] = c, world.m_Data[2] = c, world.m_Data[8] = -c, world.m_Data[10] = c;
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.m_Data[0] = projection.m_Data[5] = 0.8f;
    // The negative scale makes a larger view z a smaller depth, so faces turned to positive z are
    // the near ones. w stays 1, which keeps the projection parallel.
    projection.m_Data[10] = -0.8f;
    device->SetProjectionMatrix(projection);
    device->SetWorldMatrix(world.GetPtr());
    GfxRasterState raster;
    raster.cullMode = kCullBack;
    device->SetRasterState(device->CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthFunc = kFuncLEqual;
    depth.depthWrite = true;
    device->SetDepthState(device->CreateDepthState(depth));

    const float diffuse[4] = {0.8f, 0.4f, 0.2f, 1.0f}, ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f}, zero[4] = {};
    const float sceneAmbient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    device->SetFFLighting(true, false, 0);
    device->SetMaterial(ambient, diffuse, zero, zero, 0.0f);
    device->SetAmbient(sceneAmbient);
    GfxVertexLight light;
    light.type = kLightDirectional;
    const float toLight[3] = {0.6f, 0.0f, 0.8f};
    // For a directional light the position field holds the direction in which the light travels,
    // so the unit vector towards the light is negated.
    light.position[0] = -toLight[0], light.position[1] = -toLight[1], light.position[2] = -toLight[2];
    light.color = ColorRGBAf(1, 1, 1, 1);
    device->SetLight(0, light);
    device->DisableLights(1);

    // Six faces drawn from a device vertex buffer: position and normal interleaved, stride 24.
    const std::vector<float> interleaved = NerraTest::UnitCubePositionsAndNormals();
    VertexBufferData data;
    // Stream, byte offset, format and component count. The normal follows three 4-byte floats,
    // hence offset 12, and six floats make the stride of 24.
    data.channels[kVertexChannelPosition] = {0, 0, kVertexChannelFormatFloat, 3};
    data.channels[kVertexChannelNormal] = {0, 12, kVertexChannelFormatFloat, 3};
    data.streams[0].channelMask = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal);
    data.streams[0].stride = 24;
    data.vertexCount = 36;
    data.buffer = reinterpret_cast<const uint8_t*>(interleaved.data());
    // Six faces of two triangles have 36 corners. Each corner has its own vertex, since faces that
    // share a corner differ in normal, so the indices simply count up.
    std::vector<uint16_t> indices(36);
    for (uint16_t i = 0; i < 36; ++i)
        indices[i] = i;
    // Destroyed at the end of the test body, which is before TearDown closes the context that the
    // buffer lives in.
    std::unique_ptr<VBO> vbo(device->CreateVBO());
    ASSERT_NE(vbo, nullptr);
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData({indices.data(), 36});
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 1);
    bindings.Bind(kShaderChannelNormal, 3);
    // DrawVBO does the per-draw set-up itself. The data has no colour channel, so the device must
    // report afterwards that vertex colours are absent.
    vbo->DrawVBO(bindings, 0, 36, kPrimitiveTriangles, 0, 36);
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(device->IsVertexColorPresent());
    if (GetParam())
    {
        // The ES 3 program reads its transform from a block, so the pixels below show the block was filled.
        GLint current = 0;
        ::glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        ASSERT_NE(current, 0);
        EXPECT_NE(::glGetUniformBlockIndex(GLuint(current), "_ffTransform"), GL_INVALID_INDEX);
    }

    // The two faces in view space: +x turns to (c, 0, c), +z to (-c, 0, c).
    auto expected = [&](float nx, float nz, int channel) {
        // Red of the right face: n.l is 0.7071 x 0.6 + 0.7071 x 0.8 = 0.990, and 0.2 x 0.5 + 0.990
        // x 0.8 = 0.892, or 227. On the left face n.l is 0.141 and red is 54, so swapped faces or
        // unturned normals would show clearly.
        const float ndotl = std::max(nx * toLight[0] + nz * toLight[2], 0.0f);
        const float value = ambient[channel] * sceneAmbient[channel] + ndotl * diffuse[channel];
        return int(std::lround(std::min(value, 1.0f) * 255.0f));
    };
    // The edge between the faces runs down the middle of the frame. Pixel centres 11.5 and 4.5 lie
    // 3.5 to either side of it, well inside the two faces.
    const std::vector<uint8_t> right = Pixel(11, 8), left = Pixel(4, 8);
    EXPECT_TRUE(NearRGBA(right, expected(c, c, 0), expected(c, c, 1), expected(c, c, 2), 255, 2))
        << int(right[0]) << " " << int(right[1]) << " " << int(right[2]);
    EXPECT_TRUE(NearRGBA(left, expected(-c, c, 0), expected(-c, c, 1), expected(-c, c, 2), 255, 2))
        << int(left[0]) << " " << int(left[1]) << " " << int(left[2]);
}

INSTANTIATE_TEST_SUITE_P(Devices, FixedFunctionDeviceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });

namespace
{
    // A version 300 program that shows its eye-space normal as a colour, with the matrices in a block or
    // as plain uniforms; the block puts the 3x3 matrix after the 4x4 one, so packed columns would be read
    // at the wrong offsets.
    std::string NormalColourProgram(bool block)
    {
        // The block has no instance name, so its members are in global scope and the shader body
        // is the same for both forms.
        const std::string matrices = block ? "uniform PerDraw {\n  highp mat4 glstate_matrix_mvp;\n"
                                             "  highp mat3 _glesNormalMatrix;\n};\n"
                                           : "uniform highp mat4 glstate_matrix_mvp;\n"
                                             "uniform highp mat3 _glesNormalMatrix;\n";
        // The first line marks the text as an ES 3 program and is followed by the #version line.
        // The normal is scaled by 0.5 and moved by 0.5 so that components from -1 to 1 fit into a
        // colour.
        return "!!GLES3\n#version 300 es\n"
               "#ifdef VERTEX\n"
               "in highp vec4 _glesVertex;\nin highp vec3 _glesNormal;\n" + matrices +
               "out lowp vec4 v_color;\n"
               "void main() {\n"
               "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
               "  v_color = vec4(_glesNormalMatrix * _glesNormal * 0.5 + 0.5, 1.0);\n"
               "}\n#endif\n"
               "#ifdef FRAGMENT\n"
               "in lowp vec4 v_color;\nout lowp vec4 color;\n"
               "void main() { color = v_color; }\n#endif\n";
    }
}

TEST_F(FixedFunctionES3Test, ANormalMatrixInABlockShadesAFaceAsItsPlainUniformTwinDoes)
{
    // World turned about y and x, so that every column of the normal matrix matters.
    Matrix4x4f world;
    world.SetIdentity();
    const float cy = 0.8f, sy = 0.6f, cx = std::sqrt(0.5f), sx = std::sqrt(0.5f);
    // Columns of Ry * Rx.
    const float m[9] = {cy, 0, -sy, sy * sx, cx, cy * sx, sy * cx, -sx, cy * cx};
    // Copies a packed 3x3 matrix into the upper left of a 4x4 one: column col starts at element 3
    // * col in the source and 4 * col in the target.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            world.m_Data[col * 4 + row] = m[col * 3 + row];
    // One unit-length normal for each of the six vertices of Quad, all the same, so the face has
    // one colour and any pixel on it will do.
    const std::vector<float> normals = {0.6f, 0.0f, 0.8f, 0.6f, 0.0f, 0.8f, 0.6f, 0.0f, 0.8f,
                                        0.6f, 0.0f, 0.8f, 0.6f, 0.0f, 0.8f, 0.6f, 0.0f, 0.8f};
    std::vector<uint8_t> pixels[2];
    for (bool block : {false, true})
    {
        SCOPED_TRACE(block ? "block" : "plain");
        LogCapture log;
        // Owns the parameters that params refers to below, so it has to outlive the draw made with
        // them.
        GpuProgramCreateStatus status;
        std::unique_ptr<GpuProgram> program(
            CreateGpuProgramForRenderer(kGfxRendererOpenGLES30, NormalColourProgram(block).c_str(), status));
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->IsSupported()) << log.ConsoleText();
        GpuProgramParameters& params = status.GetParameters();
        params.MakeReady();
        EXPECT_EQ(params.GetConstantBuffers().size(), block ? 1u : 0u);
        // Inside a block the entry names its buffer (cbID of 0 or more) and the distance between
        // matrix columns. A plain uniform has neither: cbID is negative and the stride is 0.
        const BuiltinShaderParamIndex& normal = params.GetBuiltinParams().entries[14];
        ASSERT_TRUE(normal.IsPresent());
        EXPECT_EQ(normal.cbID >= 0, block);
        // The columns' stride as the driver lays out the block (16 bytes under its default layout).
        EXPECT_EQ(normal.matrixStride, block ? 16 : 0);
        // At least one byte, so that data() is a real address even when the program has no values
        // of its own.
        std::vector<uint8_t> values(size_t(std::max(params.GetValuesSize(), 1)));
        StartPlainFrame();
        // Must follow StartPlainFrame, whose texture stages make the fixed-function path current
        // and whose matrices are the identity; the world matrix is set after it for the same
        // reason.
        SetVertexProgram(program.get(), params, values.data());
        device->SetWorldMatrix(world.GetPtr());
        Draw(Quad(0.0f), normals);
        EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
        pixels[block] = Pixel(8, 8);
        // The program is destroyed at the end of this iteration, so it is taken off the device
        // while it still exists.
        SetVertexProgram(nullptr, params, values.data());
        device->InvalidateState();
    }
    // The normal turned by the world (the view is the identity), as a colour.
    int expected[3];
    for (int row = 0; row < 3; ++row)
    {
        // The normal's y is 0, so just the first and third columns contribute. x is 0.8 x 0.6 +
        // 0.4243 x 0.8 = 0.819, stored as 232; y and z come to 55 and 139.
        const float n = m[row] * 0.6f + m[6 + row] * 0.8f;
        expected[row] = int(std::lround((n * 0.5f + 0.5f) * 255.0f));
    }
    for (const std::vector<uint8_t>& pixel : pixels)
        EXPECT_TRUE(NearRGBA(pixel, expected[0], expected[1], expected[2], 255, 2))
            << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
    // Compared exactly, unlike the calculated colour: both programs do the same arithmetic on the
    // same matrix, so a difference points at how the block was filled.
    EXPECT_EQ(pixels[0], pixels[1]);
}

TEST_F(FixedFunctionTest, ModulatedTextureFogAndAlphaTestOnAQuad)
{
    const TextureID texel = Texel(200, 100, 50, 100);
    Prismal::PropertySheet sheet;
    sheet.SetTextureByID(InternPropertyName("_MainTex"), texel, 1, 1, 1, 1, 1, 1);
    ShaderTextureStage stage;
    stage.texture = InternPropertyName("_MainTex");
    stage.colorCombiner = stage.alphaCombiner = kModulateTexturePrimary;
    TextureCombinersHandle* combiners = device->CreateTextureCombiners(1, &stage);
    ASSERT_NE(combiners, nullptr);

    StartPlainFrame();
    // Set after StartPlainFrame, which installs a pass without textures. The later parts of the
    // test repeat this order.
    device->SetTextureCombiners(combiners, &sheet);
    EXPECT_EQ(device->GetUnitsInUse(), 1);
    const float half[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    // Only red is halved: 200 x 0.5 = 100, while green, blue and alpha are multiplied by 1.
    Draw(Quad(0.0f), {}, half);
    EXPECT_TRUE(NearRGBA(Pixel(8, 8), 100, 100, 50, 100)) << int(Pixel(8, 8)[0]);

    // Linear fog from -1 to 1 at clip depth 0.5: the fog factor is (1 - 0.5) / 2.
    StartPlainFrame();
    device->SetTextureCombiners(combiners, &sheet);
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.start = -1.0f;
    fog.end = 1.0f;
    fog.color = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    device->SetFog(fog);
    Draw(Quad(0.5f), {}, half);
    // Fog blends the colour towards blue; alpha keeps the fragment's.
    const float f = 0.25f;
    // With a factor of 0.25, red and green drop from 100 to 25, and blue becomes 50 x 0.25 + 255 x
    // 0.75, about 204.
    const std::vector<uint8_t> fogged = Pixel(8, 8);
    EXPECT_TRUE(NearRGBA(fogged, int(std::lround(100 * f)), int(std::lround(100 * f)),
                         int(std::lround((50 / 255.0f * f + (1 - f)) * 255)), 100))
        << int(fogged[0]) << " " << int(fogged[1]) << " " << int(fogged[2]) << " " << int(fogged[3]);
    // StartPlainFrame does not touch fog, so without this the alpha test frames would still be
    // fogged.
    device->DisableFog();

    // Alpha test greater 0.5 drops the texel of alpha 100 / 255 and keeps one of 200 / 255.
    for (uint8_t alpha : {uint8_t(100), uint8_t(200)})
    {
        sheet.SetTextureByID(InternPropertyName("_MainTex"), Texel(255, 255, 255, alpha), 1, 1, 1, 1, 1, 1);
        StartPlainFrame();
        GfxBlendState blend;
        blend.alphaTest = kFuncGreater;
        device->SetBlendState(device->CreateBlendState(blend), 0.5f);
        device->SetTextureCombiners(combiners, &sheet);
        const float white[4] = {1, 1, 1, 1};
        Draw(Quad(0.0f), {}, white);
        // 100 / 255 is 0.39 and fails the test, so the pixel keeps the cleared 0; 200 / 255 is
        // 0.78 and passes, which leaves the white 255.
        EXPECT_EQ(Pixel(8, 8)[0], alpha > 128 ? 255 : 0) << int(alpha);
    }
    // The test made this handle itself; the fixture deletes just its own empty one.
    device->DeleteTextureCombiners(combiners);
}

TEST_F(FixedFunctionTest, AGlslProgramDrawsItsColourAndGetsTheUnscaledInverseWorld)
{
    // The colour uniform stands before both sections, so it is seen by each stage. The vertex part
    // passes on one element of the inverse world matrix and the fragment part multiplies by it, so
    // the pixel itself shows whether the scale was taken out.
    const char* text = "!!GLES\n"
                       "uniform lowp vec4 _Color;\n"
                       "#ifdef VERTEX\n"
                       "attribute vec4 _glesVertex;\n"
                       "uniform mat4 glstate_matrix_mvp;\n"
                       "uniform mat4 _World2Object;\n"
                       "varying lowp float w;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; w = _World2Object[0][0]; }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "varying lowp float w;\n"
                       "void main() { gl_FragColor = _Color * w; }\n"
                       "#endif\n";
    GpuProgramCreateStatus status;
    std::unique_ptr<GpuProgram> program(CreateGpuProgramForRenderer(kGfxRendererOpenGLES20, text, status));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters& params = status.GetParameters();
    params.MakeReady();
    Prismal::PropertySheet sheet;
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    sheet.SetVector(InternPropertyName("_Color"), color);
    std::vector<uint8_t> values(size_t(params.GetValuesSize()));
    // Takes _Color from the sheet into the value buffer, whose size is known once MakeReady has
    // run.
    params.PrepareValues(&sheet, values.data(), values.data(), nullptr, nullptr);

    StartPlainFrame();
    SetVertexProgram(program.get(), params, values.data());
    std::fill(values.begin(), values.end(), 0);   // the device keeps its own copy
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));

    // World scaled uniformly by 2 and moved; the inverse scale 0.5 of kind 1 takes the scale out.
    Matrix4x4f world;
    world.SetIdentity();
    world.m_Data[0] = world.m_Data[5] = world.m_Data[10] = 2.0f;
    // The plain inverse would have 0.5 on the diagonal and half the negated translation, -0.125 in
    // x. With the scale taken out these become 1 and -0.25. The enlarged quad still covers the
    // sampled pixel, and its depth of 0.75 is inside the clip range.
    world.m_Data[12] = 0.25f, world.m_Data[13] = 0.5f, world.m_Data[14] = 0.75f;
    device->SetWorldMatrix(world.GetPtr());
    device->SetNormalizationBackface(1, false);
    device->SetInverseScale(0.5f);
    Draw(Quad(0.0f));
    // The factor is 1 when the scale has been removed; with the plain inverse it would be 0.5 and
    // red would be about 128.
    EXPECT_TRUE(NearRGBA(Pixel(8, 8), 255, 128, 64, 255)) << int(Pixel(8, 8)[0]);
    // The cast is valid because the program was created from GLSL text for the ES 2 renderer. The
    // uniform is read back from GL, so this checks what was uploaded and not the device's own
    // copy.
    const GlslGpuProgramGLES& glsl = static_cast<const GlslGpuProgramGLES&>(*program);
    float inverse[16] = {};
    ::glGetUniformfv(glsl.GetVariant(0).program, params.GetBuiltinParams().entries[3].gpuIndex, inverse);
    EXPECT_FLOAT_EQ(inverse[0], 1.0f);
    EXPECT_FLOAT_EQ(inverse[5], 1.0f);
    EXPECT_FLOAT_EQ(inverse[12], -0.25f);
    EXPECT_FLOAT_EQ(inverse[14], -0.75f);

    // Texture stages make the fixed-function path current again; a program of another kind clears it.
    EXPECT_FALSE(device->AnyPositionTexGen());
    // Takes the program off the device before its owner destroys it at the end of the test.
    SetVertexProgram(nullptr, params, values.data());
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    device->InvalidateState();
}

TEST_F(FixedFunctionTest, EveryCombinerFormCompilesOnEveryUnitKind)
{
    // Operations 0-9 as two-operand words and the three-operand functions 0, 1 and 3, over the four
    // sources and the five operand kinds, as one statement and split into colour and alpha.
    std::vector<uint32_t> operations;
    for (uint32_t op = 0; op <= 9; ++op)
        operations.push_back(op << 8);
    // Bit 7 of the operation byte marks the three-operand form, bits 5-6 hold the function, bits
    // 3-4 the kind of C (1) and bits 0-1 its source (2, the constant). Function 3 gives 0xEA.
    // Function 2 is left out because it falls back to function 0 with an error.
    for (uint32_t function : {0u, 1u, 3u})
        operations.push_back((0x80u | (function << 5) | (1u << 3) | 2u) << 8);
    int compiled = 0;
    for (uint32_t operation : operations)
        for (uint32_t source = 0; source < 4; ++source)
            for (uint32_t operand : {0u, 1u, 2u, 3u, 4u})
            {
                const uint32_t a = source | (operand << 2);
                // The second argument takes the next source and the next kind, wrapping round, so
                // the two always differ. Source 3 with kind 4 gives a = 0x13 and b = 0, and with
                // operation 1 the word 0x01130100.
                const uint32_t b = ((source + 1) & 3u) | (((operand + 1) % 5) << 2);
                const uint32_t word = 0x01000000u | (a << 16) | operation | b;
                for (int dim : {int(kTexDim2D), int(kTexDimCUBE)})
                {
                    // Unit 0 has equal words and gives one statement; unit 1 has a different alpha
                    // word and gives split ones, so one compile covers both forms.
                    const FixedFunctionKey key =
                        MakeKey({{dim, 0, true, word, word}, {kTexDim2D, 2, true, word, kReplaceTextureAlpha}});
                    const std::string fragment = GenerateFixedFunctionFragmentShader(key, 200);
                    std::string log;
                    // ASSERT stops at the first failure, because one fault in the generator would
                    // otherwise print hundreds of whole shaders.
                    ASSERT_TRUE(Compiles(GL_FRAGMENT_SHADER, fragment, log)) << std::hex << word << "\n" << log << fragment;
                    ++compiled;
                }
            }
    // 13 operations x 4 sources x 5 kinds x 2 dimensions = 520, which shows that no loop was cut
    // short.
    EXPECT_EQ(compiled, int(operations.size()) * 4 * 5 * 2);

    // Every texgen mode on 2D and cube units, projected or not, lit with each light type.
    for (int texGen = 0; texGen <= 5; ++texGen)
        for (int dim : {int(kTexDim2D), int(kTexDimCUBE)})
        {
            // texGen % 4 goes through fog modes 0 to 3 along the way. One unit has its own matrix
            // and the other an identity, and the three lights bring in each light function.
            const FixedFunctionKey key = MakeKey({{dim, texGen, false}, {kTexDim2D, texGen, true}}, texGen % 4, 0, true,
                                                 {kLightSpot, kLightDirectional, kLightPoint});
            std::string log;
            EXPECT_TRUE(Compiles(GL_VERTEX_SHADER, GenerateFixedFunctionVertexShader(key, 200), log)) << texGen << log;
            EXPECT_TRUE(Compiles(GL_FRAGMENT_SHADER, GenerateFixedFunctionFragmentShader(key, 200), log)) << texGen << log;
        }
}

TEST_F(FixedFunctionTest, TextureMatricesFollowEachUnitsTexGenMode)
{
    const TextureID texel = Texel(255, 255, 255, 255);
    StartPlainFrame();
    Matrix4x4f world, view, shift;
    world.SetIdentity();
    world.m_Data[0] = world.m_Data[5] = world.m_Data[10] = 2.0f;
    world.m_Data[12] = 1.0f;
    view.SetIdentity();
    view.m_Data[14] = -5.0f;
    shift.SetIdentity();
    shift.m_Data[12] = 0.5f;
    device->SetViewMatrix(view.GetPtr());
    device->SetWorldMatrix(world.GetPtr());
    // World-view has 2 on the diagonal and translation (1, 0, -5). Mode 3 puts the unit's shift of
    // 0.5 in front, which gives x = 1.5. Mode 4 divides the scale out and drops both the
    // translation and the shift. Mode 1 maps components from -1 to 1 onto 0 to 1, hence 0.5 and
    // 0.5.
    struct
    {
        int texGen;
        float diagonal[3];
        float translation[3];
    } const units[] = {
        {0, {1, 1, 1}, {0.5f, 0, 0}},         // the unit matrix
        {3, {2, 2, 2}, {1.5f, 0, -5}},        // unit matrix x world-view
        {4, {1, 1, 1}, {0, 0, 0}},            // world-view over the world's scale, no translation
        {1, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}},   // sphere map of a world-view scaled by 2
        {7, {1, 1, 1}, {0, 0, 0}},            // unknown: reported, identity
    };
    // Five stages that sample their texture, applied through the binding records.
    ShaderTextureStage stages[5];
    TextureBindingRecord bindings[5];
    Vector4f colors[5];
    for (int i = 0; i < 5; ++i)
    {
        // Each stage multiplies by its texture, so all five units are sampled and their
        // coordinates are needed.
        stages[i].colorCombiner = stages[i].alphaCombiner = i == 0 ? kModulateTexturePrimary : 0x01010100u;   // x prev
        bindings[i].textureID = texel;
        // The dimension sits in the low bits, the texgen mode is shifted above it, and a flag
        // marks an identity matrix. Unit 3 sets that flag although its record also carries the
        // shift, so its expected 0.5 comes from the sphere map alone.
        bindings[i].flags = uint32_t(kTexDim2D) | (uint32_t(units[i].texGen) << TextureBindingRecord::kTexGenShift) |
                            (i == 3 ? TextureBindingRecord::kIdentityMatrix : 0u);
        std::memcpy(bindings[i].matrix, shift.GetPtr(), sizeof(bindings[i].matrix));
    }
    TextureCombinersHandle* combiners = device->CreateTextureCombiners(5, stages);
    ASSERT_NE(combiners, nullptr);
    device->SetTextureCombinersThreadable(combiners, bindings, colors);
    // Deleted before the draw on purpose: the set-up below has to work from what the device took
    // over in the call above.
    device->DeleteTextureCombiners(combiners);
    EXPECT_EQ(device->GetUnitsInUse(), 5);
    // Binding five textures moves the active unit; it has to end at 0, where the cache says it is.
    EXPECT_EQ(device->GetGLCache().activeUnit, 0);
    EXPECT_TRUE(device->IsTextureUnitNormalTexGen(3));
    LogCapture log;
    // The matrices are worked out and uploaded here, so the unknown mode is reported at this point
    // and not when the stages were set.
    device->BeforeDrawCall(false);
    EXPECT_TRUE(log.HasError("Unknown TexGen mode 7"));
    const GLuint program = GLuint(GetDeviceStateGLES20().activeProgram);
    for (int i = 0; i < 5; ++i)
    {
        const GLint location = gGL.GetUniformLocation(program, ("glstate_matrix_texture" + std::to_string(i)).c_str());
        ASSERT_NE(location, -1) << i;
        float m[16] = {};
        ::glGetUniformfv(program, location, m);
        for (int k = 0; k < 3; ++k)
        {
            // In a column-major 4x4 matrix the diagonal is at elements 0, 5 and 10, which is k *
            // 5, and the translation is at 12 to 14.
            EXPECT_FLOAT_EQ(m[k * 5], units[i].diagonal[k]) << "unit " << i << " element " << k * 5;
            EXPECT_FLOAT_EQ(m[12 + k], units[i].translation[k]) << "unit " << i << " element " << 12 + k;
        }
    }
}
