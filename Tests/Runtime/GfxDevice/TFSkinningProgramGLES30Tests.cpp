/*
 * Tests the generation, compiling, linking and caching of the transform feedback programs that
 * skin vertices. A key of channel mask, bones per vertex, method kind and padded bone count
 * determines the shader text, and GetTFSkinningProgram turns it into a cached record of GL names
 * and input locations. The first test compares text and needs no device; the others run on a real
 * GL context and ask the driver what it linked. They count on the cache being empty when each test
 * starts, since they check its exact size. Later tests cover failed builds, explicit release and
 * release by the device.
 */
#include "Runtime/GfxDevice/TFSkinningProgramGLES30.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES3DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::GLESCallRecorder;

namespace
{
    // Bits of the channel mask. Position is in every key used here, while normal and tangent are
    // optional.
    const uint32_t kPos = 1u << 0, kNormal = 1u << 1, kTangent = 1u << 5;

    TFSkinningProgramKey Key(uint32_t mask, int bones, int kind, int padded)
    {
        TFSkinningProgramKey key;
        key.channelMask = mask;
        key.bonesPerVertex = bones;
        key.methodKind = kind;
        key.paddedBoneCount = padded;
        return key;
    }

    using TFSkinningProgramTest = NerraTest::ES3DeviceTest;
}

// The whole text is compared, so even trailing blanks and stray spaces are part of what is
// expected. The three cases together cover each way of fetching a matrix, each number of bones per
// vertex, and normal and tangent both together and apart.
TEST(TFSkinningProgramText, GoldenTextOfEachMethod)
{
    // Each bone is stored as three vec4 rows, which mat4() takes as columns. The matrix is
    // therefore transposed, and the shader has to multiply with the vector on the left, as in
    // inpos * localToWorldMatrix. The array length follows from the same layout: 24 bones need 72
    // vectors.
    const struct
    {
        // With 4 or 2 bones the first weight is applied without a test and each later bone is
        // added only if its weight is above zero. With 1 bone the index is a plain int, there is
        // no weight input, and the matrix is used as it is.
        TFSkinningProgramKey key;
        // The texture variant samples at texel centres: 0.166, 0.5 and 0.833 are the middles of
        // three columns, and half_texel moves the row coordinate to the middle of a row. For bone
        // 2 of 8 that is 2 * 0.125 + 0.0625 = 0.3125, or 2.5 rows out of 8.
        const char* text;
    } cases[] = {
        {Key(kPos | kNormal | kTangent, 4, kTFMethodUniform, 24),
         "#version 300 es\n"
         "\n"
         "const int max_bone_count = 24;\n"
         "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
         "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
         "in vec3 in_vertex;\n"
         "in vec3 in_normal;\n"
         "in vec4 in_tangent;\n"
         "in ivec4 in_boneIndices;\n"
         "in vec4  in_boneWeights;\n"
         "out vec3 out_pos;\n"
         "out vec3 out_normal;\n"
         "out vec4 out_tangent;\n"
         "\n"
         "uniform vec4 bones[max_bone_count*3];\n"
         "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2], "
         "vec4(0.0, 0.0, 0.0, 1.0))\n"
         "\n"
         "void main(void)\n"
         "{\n"
         "\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
         " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
         "\tif(in_boneWeights[1] > 0.0)\n"
         "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n"
         " \tif(in_boneWeights[2] > 0.0)\n"
         "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n"
         " \tif(in_boneWeights[3] > 0.0)\n"
         "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n"
         " \tout_pos = (inpos * localToWorldMatrix).xyz;\n"
         "\tgl_Position = vec4(out_pos.xyz, 1.0);\n"
         "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n"
         "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n"
         "}\n"},
        {Key(kPos | kNormal, 2, kTFMethodUniformBuffer, 88),
         "#version 300 es\n"
         "\n"
         "const int max_bone_count = 88;\n"
         "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
         "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
         "in vec3 in_vertex;\n"
         "in vec3 in_normal;\n"
         "in ivec2 in_boneIndices;\n"
         "in vec2  in_boneWeights;\n"
         "out vec3 out_pos;\n"
         "out vec3 out_normal;\n"
         "\n"
         "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n"
         "#define GET_MATRIX(idx) mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
         "Matrices.bones[int(idx)*3 + 2], vec4(0.0, 0.0, 0.0, 1.0))\n"
         "\n"
         "void main(void)\n"
         "{\n"
         "\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
         " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
         "\tif(in_boneWeights[1] > 0.0)\n"
         "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n"
         " \tout_pos = (inpos * localToWorldMatrix).xyz;\n"
         "\tgl_Position = vec4(out_pos.xyz, 1.0);\n"
         "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n"
         "}\n"},
        {Key(kPos | kTangent, 1, kTFMethodTexture, 8),
         "#version 300 es\n"
         "\n"
         "const int max_bone_count = 8;\n"
         "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
         "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
         "in vec3 in_vertex;\n"
         "in vec4 in_tangent;\n"
         "in int in_boneIndices;\n"
         "out vec3 out_pos;\n"
         "out vec4 out_tangent;\n"
         "\n"
         "uniform highp sampler2D bones;\n"
         "#define GET_MATRIX(idx) mat4("
         "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
         "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
         "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) "
         ", vec4(0.0, 0.0, 0.0, 1.0))\n"
         "\n"
         "void main(void)\n"
         "{\n"
         "\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
         " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n"
         "\tout_pos = (inpos * localToWorldMatrix).xyz;\n"
         "\tgl_Position = vec4(out_pos.xyz, 1.0);\n"
         "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n"
         "}\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GenerateTFSkinningVertexShader(c.key), c.text)
            << "kind " << c.key.methodKind << ", " << c.key.bonesPerVertex << " bones";
}

// Goes through every combination of method, bone count and mask, and checks the linked program
// through GL queries rather than through the text.
TEST_F(TFSkinningProgramTest, EveryKeyCompilesLinksAndFindsItsInputs)
{
    const uint32_t masks[] = {kPos, kPos | kNormal, kPos | kNormal | kTangent, kPos | kTangent};
    for (int kind : {kTFMethodUniform, kTFMethodUniformBuffer, kTFMethodTexture})
        for (int bones : {1, 2, 4})
            for (uint32_t mask : masks)
            {
                SCOPED_TRACE(::testing::Message() << "kind " << kind << ", " << bones << " bones, mask " << mask);
                // Captures driver messages as well, so a key that links but prints something fails
                // the check for an empty log.
                NerraTest::LogCapture log;
                const TFSkinningProgram* program = GetTFSkinningProgram(Key(mask, bones, kind, 24));
                ASSERT_NE(program, nullptr) << log.ConsoleText();
                EXPECT_EQ(log.ConsoleText(), "");
                // For the uniform buffer method this is a block index, for the other two a uniform
                // location; both are valid from 0 up.
                EXPECT_GE(program->boneLocation, 0);
                EXPECT_GE(program->vertexLocation, 0);
                // An input must be found exactly when its channel is in the mask, so a missing
                // location is as much a part of the check as a present one.
                EXPECT_EQ(program->normalLocation >= 0, (mask & kNormal) != 0);
                EXPECT_EQ(program->tangentLocation >= 0, (mask & kTangent) != 0);
                EXPECT_GE(program->boneIndicesLocation, 0);
                // A single bone has no weights, and its shader declares no such input.
                EXPECT_EQ(program->boneWeightsLocation >= 0, bones != 1);

                // The captured outputs, interleaved in channel order.
                GLint mode = 0, count = 0;
                ::glGetProgramiv(program->program, GL_TRANSFORM_FEEDBACK_BUFFER_MODE, &mode);
                ::glGetProgramiv(program->program, GL_TRANSFORM_FEEDBACK_VARYINGS, &count);
                // Interleaved capture writes all outputs of a vertex next to each other into one
                // buffer, so the order of the varyings is the layout of the skinned vertex.
                EXPECT_EQ(mode, GL_INTERLEAVED_ATTRIBS);
                std::vector<std::string> captured;
                for (GLint i = 0; i < count; ++i)
                {
                    char name[32] = {};
                    GLsizei size = 0;
                    GLenum type = 0;
                    ::glGetTransformFeedbackVarying(program->program, GLuint(i), sizeof(name), nullptr, &size, &type,
                                                    name);
                    captured.push_back(name);
                }
                // Position comes first, then normal, then tangent. With position and tangent
                // alone, the tangent directly follows the position.
                std::vector<std::string> expected = {"out_pos"};
                if (mask & kNormal)
                    expected.push_back("out_normal");
                if (mask & kTangent)
                    expected.push_back("out_tangent");
                EXPECT_EQ(captured, expected);

                // The block must read from point 0, because that is where the uniform buffer
                // method binds its buffer.
                if (kind == kTFMethodUniformBuffer)
                {
                    GLint binding = -1;
                    ::glGetActiveUniformBlockiv(program->program, GLuint(program->boneLocation),
                                                GL_UNIFORM_BLOCK_BINDING, &binding);
                    EXPECT_EQ(binding, 0);
                }
                // The sampler must read unit 0, where the texture method binds its texture.
                // Setting a sampler with glUniform needs the program to be current, which is why
                // the device's record of the active program is checked too.
                if (kind == kTFMethodTexture)
                {
                    GLint unit = -1;
                    ::glGetUniformiv(program->program, program->boneLocation, &unit);
                    EXPECT_EQ(unit, 0);
                    // Set through the device's program binding.
                    EXPECT_EQ(device->GetState().activeProgram, int(program->program));
                }
                EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
            }
    // 3 methods, 3 bone counts and 4 masks make 36 records, so no two keys shared one and none was
    // stored twice.
    EXPECT_EQ(GetTFSkinningProgramCount(), 3u * 3u * 4u);
}

// A cache hit must return the same record without a single GL call. Each of the other keys differs
// from the first in just one field, so a field left out of the comparison would show up as a
// shared program.
TEST_F(TFSkinningProgramTest, OneKeySharesAProgramAndEachDifferenceMakesAnother)
{
    const TFSkinningProgramKey key = Key(kPos | kNormal, 4, kTFMethodUniform, 24);
    const TFSkinningProgram* first = GetTFSkinningProgram(key);
    ASSERT_NE(first, nullptr);
    GLESCallRecorder recorder;
    EXPECT_EQ(GetTFSkinningProgram(key), first);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(GetTFSkinningProgramCount(), 1u);

    const TFSkinningProgramKey others[] = {
        Key(kPos | kNormal | kTangent, 4, kTFMethodUniform, 24),
        Key(kPos | kNormal, 2, kTFMethodUniform, 24),
        Key(kPos | kNormal, 4, kTFMethodTexture, 24),
        Key(kPos | kNormal, 4, kTFMethodUniform, 32),
    };
    // Each new program is compared with all earlier ones, not just with the first.
    std::vector<const TFSkinningProgram*> seen = {first};
    for (const TFSkinningProgramKey& other : others)
    {
        const TFSkinningProgram* program = GetTFSkinningProgram(other);
        ASSERT_NE(program, nullptr);
        for (const TFSkinningProgram* earlier : seen)
            EXPECT_NE(program->program, earlier->program);
        seen.push_back(program);
    }
    EXPECT_EQ(GetTFSkinningProgramCount(), 5u);
    // Earlier records stay valid while the cache grows.
    EXPECT_EQ(GetTFSkinningProgram(key), first);
    // The pointer was taken before four more records were added, so reading through it also checks
    // that growth did not move the record.
    EXPECT_TRUE(::glIsProgram(first->program));
}

// Covers a failure while compiling and failures while linking. Both must return null, print a
// heading followed by the driver's log, and leave the cache empty.
TEST_F(TFSkinningProgramTest, FailuresPrintTheLogAndCacheNothing)
{
    // The limits come from the driver itself, not from the caps, so the oversized keys really
    // exceed what it can link.
    GLint maxComponents = 0, maxBlock = 0;
    ::glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &maxComponents);
    ::glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &maxBlock);
    // The sizes are the first multiple of 8 above what fits. With 1024 components, 1024 / 12 is 85
    // and (85 + 8) / 8 * 8 gives 88 bones, or 1056 components. With a block of 65536 bytes, 65536
    // / 48 is 1365, which gives 1368 bones, or 65664 bytes.
    const struct
    {
        const char* what;
        TFSkinningProgramKey key;
        // Only the start of the output is fixed; the text after it depends on the driver.
        const char* message;
    } cases[] = {
        // An array of no bones does not compile.
        {"no bones", Key(kPos, 4, kTFMethodUniform, 0),
         "ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n"},
        // More bones than the driver's uniform storage (or block size) takes: compiles, does not link.
        {"uniform array too big", Key(kPos, 4, kTFMethodUniform, (maxComponents / 12 + 8) / 8 * 8),
         "ERROR: Unable to link Transform Feedback shader! Error: \n"},
        {"uniform block too big", Key(kPos, 4, kTFMethodUniformBuffer, (maxBlock / 48 + 8) / 8 * 8),
         "ERROR: Unable to link Transform Feedback shader! Error: \n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The second attempt must fail in the same way and print again, which it would not do if
        // the failure had been remembered.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            NerraTest::LogCapture log;
            EXPECT_EQ(GetTFSkinningProgram(c.key), nullptr);
            const std::string text = log.ConsoleText();
            // rfind with position 0 can match only at the start, so this tests for a prefix.
            EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
            // The GL log follows the heading.
            EXPECT_GT(text.size(), text.find('\n', text.find("Error")) + 1) << text;
            // Driver logs can be long; heading and log together must stay within this length.
            EXPECT_LE(text.size(), 600u);
            EXPECT_EQ(GetTFSkinningProgramCount(), 0u);
        }
    }
    // Nothing made for the failed keys is left behind: shaders and programs are deleted.
    GLESCallRecorder recorder;
    NerraTest::LogCapture quiet;
    GetTFSkinningProgram(cases[0].key);
    // This key fails at compiling. Equal counts mean that whatever was created in the attempt was
    // also deleted, and they hold too if no program was created at all.
    EXPECT_EQ(recorder.CallsTo("glCreateShader").size(), recorder.CallsTo("glDeleteShader").size());
    EXPECT_EQ(recorder.CallsTo("glCreateProgram").size(), recorder.CallsTo("glDeleteProgram").size());
    recorder.Clear();
    // This key compiles and fails only at linking, so a program object exists by then and has to
    // be deleted along with its shader.
    GetTFSkinningProgram(cases[1].key);
    EXPECT_EQ(recorder.CallsTo("glCreateShader").size(), recorder.CallsTo("glDeleteShader").size());
    EXPECT_EQ(recorder.CallsTo("glCreateProgram").size(), recorder.CallsTo("glDeleteProgram").size());
    // A failed compile or link is reported through status queries and is not a GL error, so the
    // error flag must still be clear.
    EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TFSkinningProgramTest, ReleaseDeletesEveryProgramAndTheCacheStartsAgain)
{
    const TFSkinningProgram* uniform = GetTFSkinningProgram(Key(kPos, 4, kTFMethodUniform, 8));
    const TFSkinningProgram* texture = GetTFSkinningProgram(Key(kPos, 4, kTFMethodTexture, 8));
    ASSERT_TRUE(uniform && texture);
    // Names are copied out first, because the records belong to the cache and must not be read
    // after the release.
    const GLuint names[] = {uniform->program, texture->program};
    const GLuint shaders[] = {uniform->vertexShader, texture->vertexShader};
    ReleaseTFSkinningPrograms();
    EXPECT_EQ(GetTFSkinningProgramCount(), 0u);
    for (GLuint name : names)
        EXPECT_FALSE(::glIsProgram(name));
    // GL keeps a deleted shader alive while it is attached to a program, so these names vanish
    // only once both shader and program are gone.
    for (GLuint shader : shaders)
        EXPECT_FALSE(::glIsShader(shader));
    // The device no longer believes a deleted program is in use.
    EXPECT_NE(device->GetState().activeProgram, int(names[1]));
    // Releasing an already empty cache must be possible.
    ReleaseTFSkinningPrograms();

    // The shared fragment shader is made again on the next use.
    GLESCallRecorder recorder;
    const TFSkinningProgram* again = GetTFSkinningProgram(Key(kPos, 4, kTFMethodUniform, 8));
    ASSERT_NE(again, nullptr);
    // One vertex shader for the key and the shared fragment shader make two.
    EXPECT_EQ(recorder.CallsTo("glCreateShader").size(), 2u);
}

// The global device pointer is cleared before the device is destroyed, so nothing can reach it
// through the global. The program name is saved beforehand, since the record goes with the device,
// while the GL context is still there to answer glIsProgram.
TEST_F(TFSkinningProgramTest, TheDeviceReleasesThemWhenItGoes)
{
    const TFSkinningProgram* program = GetTFSkinningProgram(Key(kPos | kNormal, 2, kTFMethodUniformBuffer, 16));
    ASSERT_NE(program, nullptr);
    const GLuint name = program->program;
    SetGfxDevice(nullptr);
    device.reset();
    EXPECT_EQ(GetTFSkinningProgramCount(), 0u);
    EXPECT_FALSE(::glIsProgram(name));
}
