/*
 * Builds GLSL vertex and fragment programs on an ES2 test device and checks what comes out: the
 * texts sent to the driver, the parameters and channels, the GL calls made, the cached binary on
 * disk and the drawn pixel. The usual path is a shader text through Make into a program and a
 * status; the status then supplies the parameters with which DrawLit fills values, applies the
 * program and reads one pixel. The device, the graphics caps and the cache folder are state shared
 * within a test, so limits are set before the program is made, and cache files are written after
 * the program that named them is gone or before the next one is made.
 */
#include "Runtime/Files/File.h"
#include "Runtime/GfxDevice/GLESUniforms.h"
#include "Runtime/GfxDevice/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

using namespace Nerra;
using NerraTest::ES2ProgramTest;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;
using NerraTest::NearRGBA;

namespace
{
    // Shared text around the two sections, two samplers, an array, an int and a light built-in.
    const char* const kLitProgram =
        "uniform lowp vec4 _Color;\n"
        "varying mediump vec2 uv;\n"
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec4 _glesMultiTexCoord0;\n"
        "uniform mat4 glstate_matrix_mvp;\n"
        "uniform vec4 lights[3];\n"
        "uniform int _Count;\n"
        "struct LightSource { vec4 position; };\n"
        "uniform LightSource _glesLightSource[4];\n"
        "void main() {\n"
        "  vec4 offset = (lights[0] + lights[1] + lights[2] + _glesLightSource[2].position) * float(_Count);\n"
        "  gl_Position = glstate_matrix_mvp * _glesVertex + offset;\n"
        "  uv = _glesMultiTexCoord0.xy;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform sampler2D _MainTex;\n"
        "uniform sampler2D _Second;\n"
        "void main() { gl_FragColor = _Color * texture2D(_MainTex, uv) * texture2D(_Second, uv); }\n"
        "#endif\n";

    // Turns a parameter set into text, so that one string comparison covers names, types, sizes
    // and units. Lines are sorted because GL may list active uniforms in whatever order it likes;
    // the sort also groups them as object, texture, value. The byte total is appended after the
    // sort and so stays last.
    std::string Dump(const GpuProgramParameters& params)
    {
        std::vector<std::string> lines;
        for (const auto& p : params.GetValueParams())
        {
            std::ostringstream line;
            // The int casts make rows and cols print as numbers even where the field is a
            // character-sized integer, which a stream would print as a character.
            line << "value " << GetPropertyNameString(p.name) << " type " << p.type << " rows " << int(p.rows)
                 << " cols " << int(p.cols) << " array " << p.arraySize;
            lines.push_back(line.str());
        }
        for (const auto& t : params.GetTextureParams())
        {
            std::ostringstream line;
            line << "texture " << GetPropertyNameString(t.name) << " unit " << t.location << " sampler "
                 << t.samplerUnit << " dim " << t.dimension;
            lines.push_back(line.str());
        }
        // Built-in entries are a fixed table indexed by parameter, so the index stands in for a
        // name here and slots the program doesn't use are left out.
        for (int i = 0; i < kShaderInstanceParamCount; ++i)
            if (params.GetBuiltinParams().entries[i].IsPresent())
                lines.push_back("object " + std::to_string(i) + " rows " +
                                std::to_string(params.GetBuiltinParams().entries[i].rows));
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text + "bytes " + std::to_string(params.GetValuesSize()) + "\n";
    }

    // Fixture for the tests that need a device. It adds a way to build a program from text, a full
    // draw of the lit program and a lookup of the cache file to what the base fixture sets up.
    class GlslProgramTest : public ES2ProgramTest
    {
    protected:
        void SetUp() override
        {
            ES2ProgramTest::SetUp();
            // The log messages checked further down quote this name, for example "Warning:
            // Creation of shader 'Tests/Lit' failed.", so changing it means changing those
            // expectations too.
            Prismal::GetCurrentShaderName() = "Tests/Lit";
        }
        // Parameters and channels come back through status and not through the returned program,
        // so callers keep status alive for as long as they use them. The character pointer ends
        // with the caller's string, which in the limits test is a temporary.
        std::unique_ptr<GlslGpuProgramGLES> Make(const std::string& text, GpuProgramCreateStatus& status)
        {
            return std::make_unique<GlslGpuProgramGLES>(text.c_str(), status);
        }
        // Applies the lit program with colour (1, 0.5, 0.25, 1) and a texel of (128, 255, 64), draws a
        // client-array quad over the whole target at clip depth z and reads the pixel back; the program
        // variant bound is expected to be fogVariant.
        std::vector<uint8_t> DrawLit(GlslGpuProgramGLES& program, GpuProgramParameters& params, float z = 0.0f,
                                     int fogVariant = 0)
        {
            // Making the textures invalidates the device state, fog included.
            const GfxFogParams fog = device->GetFogParams();
            Prismal::PropertySheet sheet;
            const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
            // The expected pixel follows from these inputs: red 1 * 128 = 128, green 0.5 * 255 =
            // 127.5, blue 0.25 * 64 = 16, alpha 255. The second texture is white, so it leaves the
            // product unchanged while still needing a unit of its own.
            sheet.SetVector(InternPropertyName("_Color"), color);
            sheet.SetTextureByID(InternPropertyName("_MainTex"), Texel(128, 255, 64, 255), 1, 1, 1, 1, 1, 1);
            sheet.SetTextureByID(InternPropertyName("_Second"), Texel(255, 255, 255, 255), 1, 1, 1, 1, 1, 1);
            std::vector<uint8_t> values(size_t(params.GetValuesSize()));
            params.PrepareValues(&sheet, values.data(), values.data(), nullptr, nullptr);
            device->SetFog(fog);
            // The fog vectors are read from the built-in values, which the draw set-up fills before it
            // applies the program; here they are filled by hand.
            BuiltinShaderParamValues& builtins = device->GetBuiltinParamValues();
            if (fog.mode >= kFogLinear)
                ComputeFogParams(fog, builtins.GetWritableVectorParam(kShaderVecFFFogColor),
                                 builtins.GetWritableVectorParam(kShaderVecFFFogParams));

            const float black[4] = {0, 0, 0, 0};
            // Clearing to zero in all four channels, alpha included, lets a caller tell a
            // discarded draw (0, 0, 0, 0) from a drawn one, whose alpha is 255.
            device->Clear(kGfxClearAll, black, 1.0f, 0);
            device->SetViewport(0, 0, 16, 16);
            EXPECT_EQ(ApplyGlslProgram(program, params, values.data()), fogVariant);
            // The per-object matrix is the per-draw set-up's; here it is set by hand.
            const BuiltinShaderParamIndex& mvp = params.GetBuiltinParams().entries[0];
            // These are EXPECT and not ASSERT because a fatal gtest assertion returns without a
            // value and so can't be used in a function that returns the pixel.
            EXPECT_TRUE(mvp.IsPresent());
            // Applying the program has already made it current, which glUniform calls depend on.
            // With the identity matrix the corners below are clip positions as they stand. The
            // quad fills the target only while the shader's offset is zero; neither the lights nor
            // _Count is put on the sheet.
            gGL.UniformMatrix4fv(mvp.gpuIndex, 1, GL_FALSE, Matrix4x4f::Identity().GetPtr());
            // Four corners in strip order with w = 1, so z goes through the perspective divide
            // unchanged. All four UVs are 0.5, the middle of the one-texel textures, so each
            // fragment samples the same colour.
            const float corners[] = {-1, -1, z, 1, 1, -1, z, 1, -1, 1, z, 1, 1, 1, z, 1};
            const float uvs[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
            gGL.Disable(GL_CULL_FACE);
            gGL.Disable(GL_DEPTH_TEST);
            gGL.Disable(GL_BLEND);
            // With a buffer bound to GL_ARRAY_BUFFER, the pointers below would be taken as offsets
            // into it and not as client memory. Inputs 0 and 3 are where the program binds
            // _glesVertex and _glesMultiTexCoord0; the tests on cached binaries check those two
            // numbers.
            gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
            gGL.EnableVertexAttribArray(0);
            gGL.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, corners);
            gGL.EnableVertexAttribArray(3);
            gGL.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, uvs);
            gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            gGL.DisableVertexAttribArray(0);
            gGL.DisableVertexAttribArray(3);
            // The GL calls above went round the device, so what it remembers of the state no
            // longer holds and has to be dropped before it is used again.
            device->InvalidateState();
            return Pixel(8, 8);
        }
        // The one file of the cache folder (each test has its own folder).
        static std::string CacheFile()
        {
            std::set<std::string> files;
            GetFolderContentsAtPath(GetProgramBinaryCacheFolder(), files);
            EXPECT_EQ(files.size(), 1u);
            // An empty folder gives an empty path along with the failed expectation, since the
            // first element of an empty set must not be read.
            return files.empty() ? std::string() : *files.begin();
        }
    };
}

TEST_F(GlslProgramTest, ALitProgramLinksWithItsParametersAndDraws)
{
    ASSERT_TRUE(GetGraphicsCaps().hasProgramBinary) << "the headless driver lists a program binary format";
    GpuProgramCreateStatus status;
    LogCapture log;
    // The log and the recorder are created before the program because compiling, linking and
    // setting the samplers all happen while it is constructed.
    GLESCallRecorder recorder;
    auto program = Make(kLitProgram, status);
    ASSERT_TRUE(program->IsSupported()) << log.ConsoleText();
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    EXPECT_EQ(status.flag, 1u);
    // The shared text is in both compiled texts.
    EXPECT_EQ(program->GetVertexSource().find("uniform lowp vec4 _Color;\nvarying mediump vec2 uv;\n"), 0u);
    EXPECT_EQ(program->GetFragmentSource().find("uniform lowp vec4 _Color;\nvarying mediump vec2 uv;\n"), 0u);
    EXPECT_EQ(program->GetFragmentSource().find("_glesVertex"), std::string::npos);
    // One compile for each stage shows that the program was built from source; a cached binary
    // would give none, which the later tests use to tell the two apart.
    EXPECT_EQ(recorder.CallsTo("glCompileShader").size(), 2u);
    // Samplers are set once, at enumeration, in GL's order.
    const auto samplerSets = recorder.CallsTo("glUniform1i");
    // Argument 0 of glUniform1i is the location and argument 1 the texture unit, so the two
    // samplers get units 0 and 1, the same units the dump below lists for _MainTex and _Second.
    ASSERT_EQ(samplerSets.size(), 2u);
    EXPECT_EQ(samplerSets[0].args[1], "0");
    EXPECT_EQ(samplerSets[1].args[1], "1");

    GpuProgramParameters& params = *status.GetParametersIfAny();
    params.MakeReady();
    // Arrays are split into one parameter per element with the index joined to the name, so
    // lights[1] becomes lights1. The light struct array is declared with 4 elements, but the
    // shader reads no index above 2 and the linked program reports 3, hence positions 0 to 2. The
    // int uniform shows as type 1, the float ones as type 0.
    EXPECT_EQ(Dump(params),
              "object 0 rows 4\n"
              "texture _MainTex unit 0 sampler -1 dim 2\n"
              "texture _Second unit 1 sampler -1 dim 2\n"
              "value _Color type 0 rows 1 cols 4 array 1\n"
              "value _Count type 1 rows 1 cols 1 array 1\n"
              "value lights0 type 0 rows 1 cols 4 array 1\n"
              "value lights1 type 0 rows 1 cols 4 array 1\n"
              "value lights2 type 0 rows 1 cols 4 array 1\n"
              "value nerra_LightPosition0 type 0 rows 1 cols 4 array 1\n"
              "value nerra_LightPosition1 type 0 rows 1 cols 4 array 1\n"
              "value nerra_LightPosition2 type 0 rows 1 cols 4 array 1\n"
              "bytes 288\n");
    const GLuint name = program->GetVariant(0).program;
    const char* const elements[] = {"lights[0]", "lights[1]", "lights[2]"};
    // Each element's location is compared with GL's own answer for that element, because ES2
    // doesn't promise that the elements of an array have consecutive locations.
    for (int k = 0; k < 3; ++k)
    {
        const auto* p = params.FindParam(InternPropertyName(("lights" + std::to_string(k)).c_str()));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->location, ::glGetUniformLocation(name, elements[k]));
    }
    const auto* light = params.FindParam(InternPropertyName("nerra_LightPosition2"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->location, ::glGetUniformLocation(name, "_glesLightSource[2].position"));
    // The channels: position and the first UV set.
    const ChannelBindings& channels = *status.GetChannelsIfAny();
    EXPECT_EQ(channels.GetSource(1), kShaderChannelVertex);
    EXPECT_EQ(channels.GetSource(5), kShaderChannelTexCoord0);
    EXPECT_TRUE(channels.IsDefault());

    const std::vector<uint8_t> pixel = DrawLit(*program, params);
    EXPECT_TRUE(NearRGBA(pixel, 128, 128, 16, 255))
        << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]) << " " << int(pixel[3]) << log.ConsoleText();
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
    // Linked from source: the cache file holds the format word and the binary.
    const std::string path = CacheFile();
    const std::string file = path.substr(path.rfind('/') + 1);
    // The file name is 32 lower-case hexadecimal digits with no extension.
    EXPECT_EQ(file.size(), 32u);
    EXPECT_EQ(file.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_GT(GetFileLength(path), 4u);
}

TEST_F(GlslProgramTest, ASecondDeviceLoadsTheCachedBinaryAndDamagedFilesAreRebuilt)
{
    std::string path, good;
    {
        // This scope ends the first program's life before MakeDevice replaces the device it was
        // created on; only the path and the bytes of its cache file are carried over.
        GpuProgramCreateStatus status;
        auto program = Make(kLitProgram, status);
        ASSERT_TRUE(program->IsSupported());
        path = CacheFile();
        ASSERT_TRUE(ReadStringFromFile(&good, path));
        ASSERT_GT(good.size(), 4u);
    }
    std::string wrongFormat = good;
    // Byte 0 belongs to the 4-byte format word at the front of the file. An exclusive or with a
    // non-zero value is certain to change it, while the binary behind it stays intact.
    wrongFormat[0] = char(wrongFormat[0] ^ 0x5A);
    struct Case
    {
        const char* what;
        std::string bytes;
        bool fromCache;
    };
    // The damaged files fail at different points: 3 bytes are too short to hold even the format
    // word, while the 64 bytes of garbage and the altered format word get as far as the driver,
    // which refuses them.
    const Case cases[] = {
        {"the binary", good, true},
        {"3 bytes", good.substr(0, 3), false},
        {"garbage", std::string(64, '\x7F'), false},
        {"a wrong format word", wrongFormat, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeDevice();
        // Each case writes its own bytes over whatever the case before left behind, so the order
        // of the cases doesn't matter. The write must come before Make, which reads the file.
        ASSERT_TRUE(WriteBytesToFile(c.bytes.data(), c.bytes.size(), path));
        GpuProgramCreateStatus status;
        LogCapture log;
        GLESCallRecorder recorder;
        auto program = Make(kLitProgram, status);
        ASSERT_TRUE(program->IsSupported());
        EXPECT_EQ(recorder.CallsTo("glCompileShader").empty(), c.fromCache);
        // The driver is asked only when at least one byte follows the format word, so 5 bytes is
        // the least: the 3-byte file gives 0 calls and the other three give 1. The two entry
        // points are added up because either may be the one in use.
        EXPECT_EQ(recorder.CallsTo("glProgramBinaryOES").size() + recorder.CallsTo("glProgramBinary").size(),
                  c.bytes.size() >= 5 ? 1u : 0u);
        // The refused binary's GL error does not linger.
        EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(log.Count(LogType_Error), 0u) << log.ConsoleText();
        GpuProgramParameters& params = *status.GetParametersIfAny();
        EXPECT_TRUE(NearRGBA(DrawLit(*program, params), 128, 128, 16, 255));
        // Rebuilt ones rewrite the file.
        std::string after;
        ASSERT_TRUE(ReadStringFromFile(&after, path));
        EXPECT_GT(after.size(), 4u);
        // Only the format word is compared with the first file. For the altered format word this
        // proves the rewrite, as its first byte would otherwise still differ.
        EXPECT_EQ(after.substr(0, 4), good.substr(0, 4));
    }
}

// Works on strings alone and so needs no device. The section is the text between "#ifdef NAME" and
// its matching "#endif", and the remainder is what stood before and after it, joined.
TEST(GlslShaderSections, ExtractShaderSection)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* name;
        std::string section;
        std::string remainder;
    };
    // In the nested case the first #endif closes X and only the second closes VERTEX, so "c" still
    // belongs to the section. #ifndef and #if open a level just as #ifdef does. One character
    // after the closing #endif is dropped, which is why "#endif\nrest" leaves "rest" and not a
    // blank line. A block that is never closed counts as no section: the result is empty and the
    // text comes back whole.
    const Case cases[] = {
        {"nested block", "#ifdef VERTEX\na\n#ifdef X\nb\n#endif\nc\n#endif\nrest", "VERTEX",
         "\na\n#ifdef X\nb\n#endif\nc\n", "rest"},
        {"longer directives nest", "#ifdef VERTEX\n#ifndef A\n#if defined(B)\n#endif\n#endif\nv\n#endif\nafter",
         "VERTEX", "\n#ifndef A\n#if defined(B)\n#endif\n#endif\nv\n", "after"},
        {"text around", "pre\n#ifdef VERTEX\nv\n#endif\nmid\n#ifdef FRAGMENT\nf\n#endif\npost", "VERTEX", "\nv\n",
         "pre\nmid\n#ifdef FRAGMENT\nf\n#endif\npost"},
        {"no section", "just text", "VERTEX", "", "just text"},
        {"no matching end", "#ifdef VERTEX\nv\n#ifdef X\n#endif\n", "VERTEX", "", "#ifdef VERTEX\nv\n#ifdef X\n#endif\n"},
        {"end at the text's end", "a\n#ifdef FRAGMENT\nf\n#endif", "FRAGMENT", "\nf\n", "a\n"},
        {"one character after the end", "a\n#ifdef FRAGMENT\nf\n#endif\n", "FRAGMENT", "\nf\n", "a\n"},
    };
    for (const Case& c : cases)
    {
        // Starts with old content so that a call which finds no section and leaves the output
        // untouched would fail the comparison.
        std::string remainder = "stale";
        EXPECT_EQ(ExtractShaderSection(c.text, c.name, remainder), c.section) << c.what;
        EXPECT_EQ(remainder, c.remainder) << c.what;
    }
}

namespace
{
    // Reads back the text that GL holds for a shader object. GL writes at most 4095 characters and
    // a terminator into this buffer and reports the length without the terminator, so a longer
    // source would come back cut short.
    std::string ShaderSource(GLuint shader)
    {
        std::vector<char> text(4096);
        GLsizei length = 0;
        ::glGetShaderSource(shader, GLsizei(text.size()), &length, text.data());
        return std::string(text.data(), size_t(length));
    }
}

// GLSL wants #extension lines ahead of any other code, so the default precision can't simply be
// put at the top. It goes after the leading directives and blank lines and before the first real
// statement.
TEST_F(GlslProgramTest, ThePrecisionLineFollowsTheDirectiveHead)
{
    const std::string text =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\n#extension GL_OES_standard_derivatives : enable\n\n"
        "void main() { gl_FragColor = vec4(dFdx(1.0)); }\n#endif\n";
    for (bool high : {true, false})
    {
        SCOPED_TRACE(high);
        // The cap is read while the program is built, so it is set before Make; it selects highp
        // or mediump for the fragment stage.
        GetGraphicsCaps().hasHighPrecisionFragment = high;
        GpuProgramCreateStatus status;
        LogCapture log;
        auto program = Make(text, status);
        EXPECT_TRUE(program->IsSupported()) << log.ConsoleText();
        const std::string compiled = ShaderSource(program->GetVariant(0).fragmentShader);
        // The leading newline is the one that followed "#ifdef FRAGMENT", which section extraction
        // keeps. Both it and the blank line after the extension stay where they were, and the
        // precision line is the only addition.
        EXPECT_EQ(compiled, std::string("\n#extension GL_OES_standard_derivatives : enable\n\n") +
                                (high ? "precision highp float;\n" : "precision mediump float;\n") +
                                "void main() { gl_FragColor = vec4(dFdx(1.0)); }\n");
    }
}

TEST_F(GlslProgramTest, LimitsOfTheGpuMarkTheProgramUnsupported)
{
    // Each case supplies only the vertex body; the section markers and a constant fragment stage
    // are added around it. The limit is a plain function pointer, which works because the lambdas
    // capture nothing.
    struct Case
    {
        const char* what;
        std::string vertexBody;
        void (*limit)(GraphicsCaps&);
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"vertex textures without vertex units",
         "uniform sampler2D _Height;\nattribute vec4 _glesVertex;\n"
         "void main() { gl_Position = _glesVertex + texture2D(_Height, vec2(0.5)); }\n",
         [](GraphicsCaps& caps) { caps.maxVertexTextureUnits = 0; },
         {"GLES20: Tests/Lit:\n", "GLES20: vprog textures are used, but not supported.\n"}},
        {"the eighth texture coordinate with 8 attributes",
         "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord7;\n"
         "void main() { gl_Position = _glesVertex + _glesMultiTexCoord7; }\n",
         [](GraphicsCaps& caps) { caps.maxVertexAttribs = 8; },
         {"Shader uses too many vertex attributes for this platform"}},
        {"a compile error",
         "void main() { gl_Position = undeclared; }\n",
         [](GraphicsCaps&) {},
         {"-------- Tests/Lit\n", "-------- failed compiling vertex program:\n", "-------- GLSL error: "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeDevice();
        c.limit(GetGraphicsCaps());
        GpuProgramCreateStatus status;
        LogCapture log;
        auto program = Make("#ifdef VERTEX\n" + c.vertexBody + "#endif\n#ifdef FRAGMENT\n"
                            "void main() { gl_FragColor = vec4(1.0); }\n#endif\n", status);
        EXPECT_FALSE(program->IsSupported());
        for (const std::string& error : c.errors)
            EXPECT_TRUE(log.HasError(error)) << error << "\n" << log.ConsoleText();
        EXPECT_NE(log.ConsoleText().find("Warning: Creation of shader 'Tests/Lit' failed."), std::string::npos);
        // A failed program leaves no parameters in the status. This is why the other tests assert
        // IsSupported before they dereference GetParametersIfAny.
        EXPECT_EQ(status.GetParametersIfAny(), nullptr);
    }

    // Too many samplers gets its own block because the message is a different warning from the
    // creation failure expected above. The lit program has two samplers, one more than the limit
    // set here.
    MakeDevice();
    GetGraphicsCaps().maxTexImageUnits = 1;
    GpuProgramCreateStatus status;
    LogCapture log;
    auto program = Make(kLitProgram, status);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_NE(log.ConsoleText().find("Warning: Shader 'Tests/Lit' exceeds the number of texture image units, "
                                     "marking as unsupported."),
              std::string::npos);
}

TEST_F(GlslProgramTest, TangentTakesTheFirstFreeInput)
{
    const std::string text =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
        "attribute vec4 _glesMultiTexCoord1;\nattribute vec4 _glesTANGENT;\n"
        "void main() { gl_Position = _glesVertex + _glesMultiTexCoord0 + _glesMultiTexCoord1 + _glesTANGENT; }\n"
        "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    GpuProgramCreateStatus status;
    auto program = Make(text, status);
    ASSERT_TRUE(program->IsSupported());
    // Position is at input 0 and the two UV sets are at 3 and 4, so the tangent lands on 5. In the
    // channel table the same three follow one another as slots 5, 6 and 7.
    EXPECT_EQ(::glGetAttribLocation(program->GetVariant(0).program, "_glesTANGENT"), 5);
    EXPECT_EQ(::glGetAttribLocation(program->GetVariant(0).program, "_glesMultiTexCoord1"), 4);
    const ChannelBindings& channels = *status.GetChannelsIfAny();
    EXPECT_EQ(channels.GetSource(7), kShaderChannelTangent);
    EXPECT_EQ(channels.GetSource(6), kShaderChannelTexCoord1);
    EXPECT_TRUE(channels.IsDefault());
}

// A file the driver refuses is linked anew on the same program object, with the tangent where a first link
// puts it: the binary written then must load on the next device with the locations that device binds.
TEST_F(GlslProgramTest, ARefusedCacheFileIsRebuiltWithTheTangentAtItsFirstFreeInput)
{
    const std::string text =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
        "attribute vec4 _glesTANGENT;\nvoid main() { gl_Position = _glesVertex + _glesMultiTexCoord0 + _glesTANGENT; }\n"
        "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    std::string path;
    {
        GpuProgramCreateStatus status;
        auto program = Make(text, status);
        ASSERT_TRUE(program->IsSupported());
        path = CacheFile();
    }
    // 64 bytes is long enough to get past the size check, so it is the driver that turns the file
    // down and the relink happens on a program object that has already been handed a binary.
    const std::string garbage(64, '\x7F');
    ASSERT_TRUE(WriteBytesToFile(garbage.data(), garbage.size(), path));
    // The order of the two passes matters: the first meets the garbage and rewrites the file, and
    // the second must load exactly what the first wrote, without compiling.
    for (const bool fromCache : {false, true})
    {
        SCOPED_TRACE(fromCache ? "the rebuilt file" : "the refused file");
        MakeDevice();
        GpuProgramCreateStatus status;
        GLESCallRecorder recorder;
        auto program = Make(text, status);
        ASSERT_TRUE(program->IsSupported());
        EXPECT_EQ(recorder.CallsTo("glCompileShader").empty(), fromCache);
        EXPECT_EQ(::glGetAttribLocation(program->GetVariant(0).program, "_glesTANGENT"), 5);
        const ChannelBindings& channels = *status.GetChannelsIfAny();
        EXPECT_EQ(channels.GetSource(7), kShaderChannelTangent);
        // The tangent must show up in slot 7 alone; a relink that looked for a free slot a second
        // time could leave another entry behind it in slot 8.
        EXPECT_EQ(channels.GetSource(8), 255);
    }
}

// A binary linked with other attribute locations (another build's) would read the position from the uv
// input: it is linked anew, draws, and replaces the file, which the next device then loads.
TEST_F(GlslProgramTest, ACachedBinaryWithOtherAttributeLocationsIsRebuilt)
{
    std::string path;
    {
        GpuProgramCreateStatus status;
        auto program = Make(kLitProgram, status);
        ASSERT_TRUE(program->IsSupported());
        path = CacheFile();
        // The foreign program is linked from the first program's own shader objects, so the driver
        // will accept its binary and only the attribute locations differ. This needs a program
        // that was built from source, as it is here with a cache folder that starts empty.
        const GLuint foreign = gGL.CreateProgram();
        gGL.AttachShader(foreign, program->GetVariant(0).vertexShader);
        gGL.AttachShader(foreign, program->GetVariant(0).fragmentShader);
        // Position and UV swap their usual inputs, 0 and 3. Attribute bindings take effect only at
        // the next link, so they have to come before LinkProgram.
        gGL.BindAttribLocation(foreign, 3, "_glesVertex");
        gGL.BindAttribLocation(foreign, 0, "_glesMultiTexCoord0");
        gGL.LinkProgram(foreign);
        ASSERT_EQ(::glGetAttribLocation(foreign, "_glesVertex"), 3);
        // Overwrites the cache file of the lit program under the same name, so the next Make with
        // that text finds the foreign binary.
        StoreProgramBinary(foreign, path);
        gGL.DeleteProgram(foreign);
        ASSERT_GT(GetFileLength(path), 4u);
    }
    for (const bool fromCache : {false, true})
    {
        SCOPED_TRACE(fromCache ? "the rebuilt file" : "the foreign file");
        MakeDevice();
        GpuProgramCreateStatus status;
        LogCapture log;
        GLESCallRecorder recorder;
        auto program = Make(kLitProgram, status);
        ASSERT_TRUE(program->IsSupported());
        EXPECT_EQ(recorder.CallsTo("glCompileShader").empty(), fromCache);
        EXPECT_EQ(::glGetAttribLocation(program->GetVariant(0).program, "_glesVertex"), 0);
        EXPECT_EQ(::glGetAttribLocation(program->GetVariant(0).program, "_glesMultiTexCoord0"), 3);
        // The draw feeds positions to input 0 and UVs to input 3, so the pixel comes out right
        // only if the locations that were actually linked are the expected ones.
        const std::vector<uint8_t> pixel = DrawLit(*program, *status.GetParametersIfAny());
        EXPECT_TRUE(NearRGBA(pixel, 128, 128, 16, 255))
            << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]) << " " << int(pixel[3]);
        EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(log.Count(LogType_Error), 0u) << log.ConsoleText();
    }
}

TEST_F(GlslProgramTest, AFogVariantThatCannotBePatchedIsTriedOnce)
{
    // The fragment stage writes no colour output, so there is nothing to put fog on.
    std::string text = kLitProgram;
    const std::string write = "gl_FragColor = _Color * texture2D(_MainTex, uv) * texture2D(_Second, uv);";
    // The replacement still reads _Color and both samplers, so the linker keeps them active and
    // DrawLit can set them as usual. With its inputs the test is 128/255 = 0.502 < 1 * 1, so the
    // fragment is discarded.
    text.replace(text.find(write), write.size(), "if (texture2D(_MainTex, uv).r < _Color.a * texture2D(_Second, uv).r) discard;");
    GpuProgramCreateStatus status;
    auto program = Make(text, status);
    ASSERT_TRUE(program->IsSupported());
    LogCapture log;
    // Variant 0 is the program without fog, so asking for it returns 0 with nothing to patch. The
    // first request for variant 2 fails and falls back to 0; the second has to return 0 from the
    // remembered failure.
    EXPECT_EQ(CreateGlslFogVariant(*program, 0, status.GetParameters(), &status.GetChannels()), 0);
    EXPECT_EQ(CreateGlslFogVariant(*program, 2, status.GetParameters(), &status.GetChannels()), 0);
    EXPECT_EQ(CreateGlslFogVariant(*program, 2, status.GetParameters(), &status.GetChannels()), 0);
    const std::string console = log.ConsoleText();
    const std::string line = "failed to patch fog code into shader\n";
    ASSERT_NE(console.find(line), std::string::npos);
    // Searching again from just past the first match shows that the message was logged once for
    // the two requests.
    EXPECT_EQ(console.find(line, console.find(line) + 1), std::string::npos);
    EXPECT_TRUE(program->GetVariant(2).failed);
    EXPECT_EQ(program->GetVariant(2).program, 0u);

    // With fog mode 2 on the device the fog-less program is bound (it discards: the target stays clear).
    GfxFogParams fog;
    fog.mode = kFogExp;
    device->SetFog(fog);
    EXPECT_TRUE(NearRGBA(DrawLit(*program, status.GetParameters()), 0, 0, 0, 0));
}

TEST_F(GlslProgramTest, EachFogModeInBothFormsDrawsTheFogFormula)
{
    // With these numbers the factors are 0.5 for linear, exp(-0.4) = 0.670 for exponential and
    // exp(-0.16) = 0.852 for squared exponential, far enough apart that a mix-up of modes shows in
    // the pixel despite the tolerance.
    const float z = 0.5f, density = 0.8f;
    struct Case
    {
        FogMode mode;
        float factor; // 1 is no fog
    } const modes[] = {
        {kFogLinear, 1.0f - z},                                  // start 0, end 1
        {kFogExp, std::exp(-density * z)},                       // 2^-(density / ln 2 * z)
        {kFogExp2, std::exp(-(density * z) * (density * z))},    // 2^-((density / sqrt(ln 2) * z)^2)
    };
    const int maxVaryings = GetGraphicsCaps().maxVaryings;
    for (bool twoVaryings : {true, false})
        for (const Case& c : modes)
        {
            SCOPED_TRACE(std::to_string(c.mode) + (twoVaryings ? " two varyings" : " one varying"));
            // The lit text has one varying: a limit of 2 leaves no room for two more.
            GetGraphicsCaps().maxVaryings = twoVaryings ? maxVaryings : 2;
            // A new program for each pass keeps a fog variant patched in one form from being
            // reused for the other, or for another mode.
            GpuProgramCreateStatus status;
            LogCapture log;
            auto program = Make(kLitProgram, status);
            ASSERT_TRUE(program->IsSupported());
            ASSERT_EQ(CreateGlslFogVariant(*program, c.mode, status.GetParameters(), &status.GetChannels()), c.mode)
                << log.ConsoleText();
            EXPECT_EQ(log.Count(LogType_Error), 0u) << log.ConsoleText();
            const GLuint name = program->GetVariant(c.mode).program;
            EXPECT_NE(::glGetUniformLocation(name, "_nerra_FogParams"), -1);
            // The variant must not contain the premultiplied fog colour uniform, so its location
            // is expected to be -1.
            EXPECT_EQ(::glGetUniformLocation(name, "_nerra_FogColorPreMul") == -1, true);

            GfxFogParams fog;
            fog.mode = c.mode;
            fog.start = 0.0f;
            fog.end = 1.0f;
            fog.density = density;
            // Red is 0 in the fog colour and the other two are 1, so fog darkens red while it
            // raises green and blue. Its alpha of 0 would pull the pixel's alpha below 255 if
            // alpha were mixed as well.
            fog.color = ColorRGBAf(0.0f, 1.0f, 1.0f, 0.0f);
            device->SetFog(fog);
            const std::vector<uint8_t> pixel = DrawLit(*program, status.GetParameters(), z, c.mode);
            // Lit colour (128, 128, 16, 255) mixed with the fog colour; the alpha is kept.
            const float f = c.factor;
            // For linear fog the factor 0.5 gives red 64, green 64 + 127.5, rounded to 192, and
            // blue 8 + 127.5, rounded to 136. The last argument widens the tolerance to 3 for the
            // rounding along the way.
            EXPECT_TRUE(NearRGBA(pixel, int(std::lround(128 * f)), int(std::lround(128 * f + 255 * (1 - f))),
                                 int(std::lround(16 * f + 255 * (1 - f))), 255, 3))
                << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]) << " " << int(pixel[3]);
            fog.mode = kFogDisabled;
            device->SetFog(fog);
        }
    GetGraphicsCaps().maxVaryings = maxVaryings;
}

TEST_F(GlslProgramTest, TheValueCacheSkipsUnchangedValuesAndTruncatesIntegers)
{
    GpuProgramCreateStatus status;
    auto program = Make(kLitProgram, status);
    ASSERT_TRUE(program->IsSupported());
    const GLuint name = program->GetVariant(0).program;
    UniformValueCache& cache = program->GetVariant(0).cache;
    GpuProgramParameters& params = status.GetParameters();
    params.MakeReady();
    const auto* color = params.FindParam(InternPropertyName("_Color"));
    const auto* count = params.FindParam(InternPropertyName("_Count"));
    ASSERT_NE(color, nullptr);
    ASSERT_NE(count, nullptr);
    // The cache is indexed by uniform location, so its size must be greater than the largest
    // location in use, not merely equal to it.
    EXPECT_GT(cache.GetCount(), std::max(color->location, count->location));
    // glUniform calls write to the current program, and here the setters are called directly,
    // without ApplyGlslProgram to bind it.
    gGL.UseProgram(name);

    GLESCallRecorder recorder;
    const float value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The same value twice gives a single glUniform4fv: the first call stores it in the cache and
    // the second finds it there.
    SetCachedUniform4(cache, false, color->location, value);
    SetCachedUniform4(cache, false, color->location, value);
    EXPECT_EQ(recorder.CallsTo("glUniform4fv").size(), 1u);
    float read[4] = {};
    ::glGetUniformfv(name, color->location, read);
    EXPECT_EQ(read[2], 0.75f);

    // A value whose words are all ones equals a new cache's entry.
    UniformValueCache fresh;
    fresh.Create(params, -1, -1);
    float ones[4];
    // All bits set is a NaN in each float, and a NaN never equals itself as a float. The call is
    // skipped only because the comparison is made on the raw words, so it must not be turned into
    // a float comparison.
    std::memset(ones, 0xFF, sizeof(ones));
    recorder.Clear();
    SetCachedUniform4(fresh, false, color->location, ones);
    EXPECT_TRUE(recorder.CallsTo("glUniform4fv").empty());

    // 2.7 becomes 2, where rounding would give 3. The integer flag selects glUniform1iv, as an int
    // uniform can't be set with the float calls.
    const float twoSeven[4] = {2.7f, 0, 0, 0};
    SetUniformVectorByCount(cache, true, count->location, 1, twoSeven);
    ASSERT_EQ(recorder.CallsTo("glUniform1iv").size(), 1u);
    GLint integer = 0;
    ::glGetUniformiv(name, count->location, &integer);
    EXPECT_EQ(integer, 2);
    recorder.Clear();
    // Vectors have one to four components; a count of 5 fits no glUniform call and is expected to
    // reach GL not at all.
    SetUniformVectorByCount(cache, true, count->location, 5, twoSeven);
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(GlslProgramTest, MatricesAreUploadedUncachedAndThreeByThreeFromTheUpperLeft)
{
    const std::string text =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat3 _Rot;\nuniform mat4 _Full;\n"
        "void main() { gl_Position = _Full * vec4(_Rot * _glesVertex.xyz, 1.0); }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    GpuProgramCreateStatus status;
    auto program = Make(text, status);
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters& params = status.GetParameters();
    Prismal::PropertySheet sheet;
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    // Both matrices are given as 16 floats, the mat3 included; the reduction to nine happens on
    // upload.
    sheet.SetFloatArray(InternPropertyName("_Rot"), 16, m);
    sheet.SetFloatArray(InternPropertyName("_Full"), 16, m);
    std::vector<uint8_t> values(size_t(params.GetValuesSize()));
    params.PrepareValues(&sheet, values.data(), values.data(), nullptr, nullptr);
    GLESCallRecorder recorder;
    // The second pass applies identical values, so two uploads of each matrix show that matrices
    // don't go through the value cache as vectors do.
    for (int pass = 0; pass < 2; ++pass)
        ApplyGlslProgram(*program, params, values.data());
    EXPECT_EQ(recorder.CallsTo("glUniformMatrix3fv").size(), 2u);
    EXPECT_EQ(recorder.CallsTo("glUniformMatrix4fv").size(), 2u);
    const GLuint name = program->GetVariant(0).program;
    float rot[9] = {};
    ::glGetUniformfv(name, ::glGetUniformLocation(name, "_Rot"), rot);
    // The numbers run down the columns: 1 to 4, 5 to 8, 9 to 12, 13 to 16. The upper left 3x3
    // drops the fourth of each column (4, 8, 12) and the whole last column. Taking the first nine
    // floats instead would give 1 to 9.
    const float expected[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rot[i], expected[i]) << i;
}

TEST_F(GlslProgramTest, PendingPropertiesReachTheProgramThenEmpty)
{
    GpuProgramCreateStatus status;
    auto program = Make(kLitProgram, status);
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters& params = status.GetParameters();
    params.MakeReady();
    const GLuint name = program->GetVariant(0).program;
    gGL.UseProgram(name);
    // The program was bound directly through GL, so the device's own record of the state is
    // discarded before the property blocks are applied.
    device->InvalidateState();

    MaterialPropertyBlock block;
    const float color[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    block.AddVector(InternPropertyName("_Color"), color);
    // Goes to an int uniform, so 3.9 is expected to arrive as 3.
    block.AddFloat(InternPropertyName("_Count"), 3.9f);
    const float matrixLike[16] = {};
    block.AddProperty(InternPropertyName("lights0"), matrixLike, 4, 4, 1);   // kind differs: ignored
    block.AddFloat(InternPropertyName("_NotInTheProgram"), 1.0f);
    device->SetMaterialProperties(block);

    GLESCallRecorder recorder;
    // The flag says whether a GLSL program is active. The first call passes false, the later ones
    // true.
    ApplyPendingPropertyBlock(*device, false, params, program->GetVariant(0).cache);
    // No GLSL program: nothing reaches GL, and the block is emptied all the same.
    EXPECT_TRUE(device->GetMaterialProperties().empty());
    EXPECT_TRUE(recorder.CallsTo("glUniform4fv").empty());
    // The call before emptied the device's block, so the same properties are set again for the
    // pass that does upload.
    device->SetMaterialProperties(block);
    ApplyPendingPropertyBlock(*device, true, params, program->GetVariant(0).cache);
    EXPECT_TRUE(device->GetMaterialProperties().empty());
    EXPECT_TRUE(device->GetMaterialPropertyBuffer().empty());
    // lights0 is a 1 by 4 vector in the program but a 4 by 4 entry in the block, so no matrix
    // upload may result from it.
    EXPECT_TRUE(recorder.CallsTo("glUniformMatrix4fv").empty());
    float read[4] = {};
    ::glGetUniformfv(name, params.FindParam(InternPropertyName("_Color"))->location, read);
    EXPECT_EQ(read[1], 0.25f);
    GLint count = 0;
    ::glGetUniformiv(name, params.FindParam(InternPropertyName("_Count"))->location, &count);
    EXPECT_EQ(count, 3);

    // A texture entry binds the texture found at its offset on the parameter's unit.
    const TextureID texel = Texel(1, 2, 3, 4);
    // Both entries have the same name and texture and differ only in dimension. _Second is a 2D
    // sampler on unit 1, so the cube entry must be passed over; if it were applied last, the unit
    // would report the cube dimension below.
    MaterialPropertyBlock textures;
    textures.AddTexture(InternPropertyName("_Second"), texel.m_ID, kTexDim2D);
    textures.AddTexture(InternPropertyName("_Second"), texel.m_ID, kTexDimCUBE);   // no such parameter
    device->SetMaterialProperties(textures);
    ApplyPendingPropertyBlock(*device, true, params, program->GetVariant(0).cache);
    EXPECT_EQ(device->GetTextureUnit(1).texture, int(TextureIdMap::QueryNativeTexture(texel)));
    EXPECT_EQ(device->GetTextureUnit(1).dim, kTexDim2D);
}

// Going over the limit logs an error but doesn't make the program unsupported: 120 elements become
// 99 parameters, big0 to big98, and the rest can't be found by name.
TEST_F(GlslProgramTest, ArraysAbove99ElementsAreClamped)
{
    const std::string text =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform vec4 big[120];\n"
        "void main() { gl_Position = _glesVertex + big[int(_glesVertex.w)]; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    GpuProgramCreateStatus status;
    LogCapture log;
    auto program = Make(text, status);
    ASSERT_TRUE(program->IsSupported()) << log.ConsoleText();
    EXPECT_TRUE(log.HasError("GLSL: array sizes larger than 99 not supported"));
    GpuProgramParameters& params = status.GetParameters();
    EXPECT_EQ(params.GetValueParams().size(), 99u);
    params.MakeReady();
    const GLuint name = program->GetVariant(0).program;
    const auto* last = params.FindParam(InternPropertyName("big98"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->location, ::glGetUniformLocation(name, "big[98]"));
    EXPECT_EQ(params.FindParam(InternPropertyName("big99")), nullptr);
}
