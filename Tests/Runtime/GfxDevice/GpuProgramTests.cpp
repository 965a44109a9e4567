/*
 * Checks how program strings become GPU programs and how a program's parameters are recorded,
 * sorted and written out as bytes. The factory tests send source strings through the free
 * functions and then through the device, and read back the status, the error list and the console.
 * The channel tests are pure bookkeeping and need no device. The parameter tests build a
 * GpuProgramParameters by hand, then compare its lists, its lookup and its output with offsets
 * worked out from fixed entry sizes. They depend on property ids ascending in interning order, and
 * one of them also writes to the global property sheet, which is shared beyond the test.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <cstring>

using namespace Nerra;
using NerraTest::ES2ProgramTest;
using NerraTest::LogCapture;

namespace
{
    // Both stages in one string, told apart by VERTEX and FRAGMENT. It carries no kind prefix, so
    // a test must put "!!GLES" or "!!GLES3" in front before it counts as a program string.
    const char* const kTinyProgram =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";

    // Ends each message with "|", so a comparison fixes the number of messages as well as their
    // text. A missing list and an empty one both give ""; the touched column of the table tells
    // them apart.
    std::string Errors(const GpuProgramCreateStatus& status)
    {
        std::string text;
        if (status.GetErrorsIfAny())
            for (const ShaderErrors::ShaderError& error : status.GetErrorsIfAny()->GetErrors())
                text += error.message + "|";
        return text;
    }

    class GpuProgramFactoryTest : public ES2ProgramTest
    {
    };
}

TEST_F(GpuProgramFactoryTest, SourceKindsAreCreatedSkippedOrReported)
{
    const std::string gles = std::string("!!GLES") + kTinyProgram;
    const std::string gles3 = std::string("!!GLES3") + kTinyProgram;
    // One source string on one renderer, with everything the creation call may leave behind.
    struct Case
    {
        std::string source;
        int renderer;
        bool program;
        const char* error;     // the error list's text, "" none
        const char* console;   // a console line, "" none
        bool touched;          // the status gained anything
    };
    // The strings of other back ends, and GLES strings meant for the other renderer, give no
    // program and leave no trace in the status. "!!GLES" is also the start of "!!GLES3", so the
    // gles3 row on ES 2 fails if only the shorter prefix is matched. An unrecognized string is
    // quoted up to ten characters: "abc" appears whole, the 40-character one as "0123456789".
    const Case cases[] = {
        {"!!ARBvp1.0 MOV", kGfxRendererOpenGLES20, false, "", "", false},
        {"3.0-!!ARBfp1.0", kGfxRendererOpenGLES30, false, "", "", false},
        {"!!GLSL #version 120", kGfxRendererOpenGLES20, false, "", "", false},
        {"vs_2_0 dcl", kGfxRendererOpenGLES20, false, "", "", false},
        {"sce_fp_psp2", kGfxRendererOpenGLES30, false, "", "", false},
        {gles3, kGfxRendererOpenGLES20, false, "", "", false},
        {gles, kGfxRendererOpenGLES30, false, "", "", false},
        {gles, kGfxRendererOpenGLES20, true, "", "", true},
        {gles3, kGfxRendererOpenGLES30, true, "", "", true},
        {"!!ATIfs1.0 x", kGfxRendererOpenGLES20, false, "",
         "@TODO: found ATIfs1.0 shader; those are not supported anymore\n", false},
        {"!!error", kGfxRendererOpenGLES20, false, "", "Shader had programs with errors, disabling subshader\n", false},
        {"", kGfxRendererOpenGLES20, false, "Empty program string|", "", true},
        {"abc", kGfxRendererOpenGLES20, false, "Unrecognized program string: abc ...|", "", true},
        {"0123456789abcdefghij0123456789abcdefghij", kGfxRendererOpenGLES20, false,
         "Unrecognized program string: 0123456789 ...|", "", true},
    };
    for (const Case& c : cases)
    {
        // The source is cut to 20 characters because some rows hold a whole shader.
        SCOPED_TRACE(c.source.substr(0, 20) + " on " + std::to_string(c.renderer));
        GpuProgramCreateStatus status;
        // Status and capture are new for each row, and the capture must exist before the creation
        // call to receive its lines.
        LogCapture log;
        GpuProgram* program = CreateGpuProgramForRenderer(c.renderer, c.source.c_str(), status);
        EXPECT_EQ(program != nullptr, c.program);
        if (program)
        {
            EXPECT_EQ(program->GetImplType(), kGpuProgramGLSL);
            EXPECT_TRUE(program->IsSupported());
            EXPECT_EQ(status.flag, 1u);
        }
        EXPECT_EQ(Errors(status), c.error);
        // The line is searched for within the console text, so other output around it does not
        // matter.
        if (*c.console)
        {
            EXPECT_NE(log.ConsoleText().find(c.console), std::string::npos) << log.ConsoleText();
        }
        // Any one of the four counts as a trace: a nonzero flag, or an error list, parameters or
        // channels having been allocated.
        EXPECT_EQ(status.flag != 0 || status.GetErrorsIfAny() || status.GetParametersIfAny() ||
                      status.GetChannelsIfAny(),
                  c.touched);
        // Deleting null does nothing, so the rows without a program need no branch.
        delete program;
    }
}

// No renderer is passed here: the answer comes from the current device, which the fixture has to
// install first. The text after the prefix is not compiled, as "!!GLES abc" is usable. Usable does
// not mean creatable either: "!!error", "" and "what" pass here, yet such strings yield no program
// in the creation test.
TEST_F(GpuProgramFactoryTest, UsabilityFollowsTheCurrentDevice)
{
    struct Case
    {
        const char* source;
        bool usable;
    };
    const Case cases[] = {
        {"!!GLES abc", true}, {"!!GLES3 abc", false}, {"!!ARBvp1.0", false}, {"!!GLSL", false},
        {"ps_3_0", false},    {"agal_vs", false},     {"!!error", true},     {"", true},
        {"what", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckGpuProgramUsable(c.source), c.usable) << c.source;
    // Kept out of the table because this kind also writes to the console, so a capture has to be
    // alive during the call.
    LogCapture log;
    EXPECT_FALSE(CheckGpuProgramUsable("!!ATIfs1.0"));
    EXPECT_NE(log.ConsoleText().find("@TODO: found ATIfs1.0 shader"), std::string::npos);
}

TEST_F(GpuProgramFactoryTest, TheDeviceCreatesThroughTheFactory)
{
    GpuProgramCreateStatus status;
    const std::string source = std::string("!!GLES") + kTinyProgram;
    GpuProgram* program = device->CreateGpuProgram(source.c_str(), status);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    ASSERT_NE(status.GetChannelsIfAny(), nullptr);
    // The tiny program's one attribute, _glesVertex, arrives as input 1 fed by the vertex channel.
    EXPECT_EQ(status.GetChannelsIfAny()->GetSource(1), kShaderChannelVertex);
    device->DestroyGpuProgram(program);
}

TEST(ChannelBindings, BindAndUnbindKeepTheDefaultFlag)
{
    ChannelBindings fresh;
    EXPECT_TRUE(fresh.IsDefault());
    EXPECT_EQ(fresh.GetTargetMask(), 0u);
    // 255 marks an input that has no source.
    for (int t = 0; t < kVertexInputCount; ++t)
        EXPECT_EQ(fresh.GetSource(t), 255);

    // One call and the state expected after it. The steps run on a single object and build on each
    // other, so their order matters. An unbind uses the target alone; its source is a filler.
    struct Step
    {
        bool bind;
        int source, target;
        bool isDefault;
        // Bit n stands for input n or source n. Binding 3 to 5 adds 0x20 to the targets (0x22) and
        // 0x8 to the sources (0x9). Unbinding input 2 takes 0x4 off the targets, 0x26 to 0x22, but
        // the source mask stays 0xB: sources once used are not removed.
        uint32_t targetMask, sourceMask;
    };
    const Step steps[] = {
        {true, 0, 1, true, 0x2, 0x1},
        {true, 3, 5, true, 0x22, 0x9},
        {true, 1, 2, false, 0x26, 0xB},
        {false, 0, 2, true, 0x22, 0xB},
        {true, 6, 9, false, 0x222, 0x4B},   // a source above 5 is never default
        {false, 0, 9, true, 0x22, 0x4B},
        {true, 2, 0, false, 0x22, 0x4F},    // input 0 is not recorded, the source is
    };
    ChannelBindings bindings;
    for (const Step& s : steps)
    {
        if (s.bind)
            bindings.Bind(s.source, s.target);
        else
            bindings.Unbind(s.target);
        SCOPED_TRACE(std::to_string(s.source) + "->" + std::to_string(s.target));
        EXPECT_EQ(bindings.IsDefault(), s.isDefault);
        EXPECT_EQ(bindings.GetTargetMask(), s.targetMask);
        EXPECT_EQ(bindings.GetSourceMask(), s.sourceMask);
    }
    EXPECT_EQ(bindings.GetSource(0), 255);

    ChannelBindings a, b;
    a.Bind(0, 1);
    b.Bind(0, 1);
    EXPECT_TRUE(a == b);
    b.Bind(2, 2);
    EXPECT_TRUE(a != b);
}

// Matching ignores case but is otherwise exact. The first texture coordinate is "texcoord" without
// a digit, so "texcoord0" is unknown, and a null name gives -1 instead of crashing.
TEST(ChannelBindings, ChannelNames)
{
    const std::pair<const char*, int> cases[] = {
        {"Vertex", 0},   {"normal", 1},    {"COLOR", 2},    {"TexCoord", 3}, {"texcoord1", 4},
        {"Tangent", 5},  {"TEXCOORD2", -1}, {"", -1},        {"Vértex", -1},  {"texcoord0", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetShaderChannelFromName(c.first), c.second) << c.first;
    EXPECT_EQ(GetShaderChannelFromName(nullptr), -1);
}

namespace
{
    class GpuProgramParametersTest : public ES2ProgramTest
    {
    protected:
        // Names interned in the given order, so their ids ascend in it.
        static std::vector<int> Names(std::initializer_list<const char*> names)
        {
            // An interned name keeps its first id, so the order holds only for names that nothing
            // has interned before. That is why the tests use names of their own.
            std::vector<int> ids;
            for (const char* name : names)
                ids.push_back(InternPropertyName(name));
            return ids;
        }
    };

    // Copies the bytes out, since reading them through a float pointer would break the aliasing
    // rules. The caller must keep offset + 4 within the vector.
    float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        float value;
        std::memcpy(&value, &bytes[offset], 4);
        return value;
    }
    int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        int32_t value;
        std::memcpy(&value, &bytes[offset], 4);
        return value;
    }
}

// These names go to fixed entries of the built-in table instead of the value list, so they take no
// value bytes, leave the status new and add nothing to the collector.
TEST_F(GpuProgramParametersTest, PerObjectNamesFillTheTableAndCountNothing)
{
    GpuProgramParameters params;
    GpuProgramParameterCollector collector;
    params.AddMatrixParam(7, "glstate_matrix_mvp", 4, 4, -1, &collector);
    params.AddMatrixParam(9, "_glesNormalMatrix", 3, 3, -1, &collector);
    params.AddVectorParam(4, kShaderParamFloat, 4, "nerra_Scale", -1, &collector);
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_EQ(params.GetValuesSize(), 0);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusNew);
    EXPECT_EQ(collector.valueBytes, 0);
    const BuiltinShaderParamIndices& table = params.GetBuiltinParams();
    EXPECT_EQ(table.entries[0].gpuIndex, 7);
    EXPECT_EQ(table.entries[0].rows, 4);
    EXPECT_EQ(table.entries[14].gpuIndex, 9);
    EXPECT_EQ(table.entries[14].cols, 3);
    EXPECT_EQ(table.entries[15].gpuIndex, 4);
    EXPECT_EQ(table.entries[15].cols, 4);
    // Entries 0, 14 and 15 were filled above; those between must stay absent.
    for (int i = 1; i < 14; ++i)
        EXPECT_FALSE(table.entries[i].IsPresent()) << i;
    // The largest of 7, 9 and 4: built-in entries count towards it too.
    EXPECT_EQ(params.GetHighestLocation(), 9);
}

TEST_F(GpuProgramParametersTest, SizesStatusAndTheCollectorsNames)
{
    const std::vector<int> ids = Names({"_PPSizeV", "_PPSizeM", "_PPSizeT", "_PPSizeB"});
    GpuProgramParameters params;
    GpuProgramParameterCollector collector;
    params.AddVectorParam(0, kShaderParamFloat, 4, "_PPSizeV", -1, &collector);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusChanged);
    params.AddVectorParam(1, kShaderParamFloat, 4, "_PPSizeV", -1, &collector);   // the name again
    params.AddMatrixParam(2, "_PPSizeM", 4, 4, -1, &collector);
    params.AddTextureParam(0, -1, "_PPSizeT", kTexDim2D, &collector);
    params.AddBufferParam(3, "_PPSizeB", &collector);
    params.AddVectorParam(5, kShaderParamFloat, 4, "nerra_LightColor0", -1, &collector);   // built-in
    // A vector takes 16 bytes, a matrix 68 (a 4-byte count and 16 floats), a texture 80 and a
    // buffer 4. The repeated _PPSizeV is paid for twice here, giving 200, but once in the
    // collector. The collector also leaves out the built-in light colour, which gives 168.
    EXPECT_EQ(params.GetValuesSize(), 16 + 16 + 68 + 80 + 4 + 16);
    EXPECT_EQ(collector.valueBytes, 16 + 68 + 80 + 4);
    EXPECT_EQ(collector.names, std::set<int>(ids.begin(), ids.end()));
    EXPECT_EQ(params.GetValueParams()[0].arraySize, 1);
    EXPECT_EQ(params.GetValueParams()[0].rows, 1);
    // Still in the order of adding, as MakeReady has not run: index 2 is the matrix, whose type is
    // float without being passed.
    EXPECT_EQ(params.GetValueParams()[2].type, kShaderParamFloat);
    params.MakeReady();
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusReady);
}

TEST_F(GpuProgramParametersTest, MakeReadyOrdersByIdAndPacksTheLookup)
{
    const std::vector<int> ids = Names({"_PPOrderA", "_PPOrderB", "_PPOrderC", "_PPOrderD"});
    GpuProgramParameters params;
    params.AddConstantBuffer(InternPropertyName("_PPBlock0"), 32, 0);
    params.AddConstantBuffer(InternPropertyName("_PPBlock1"), 32, 1);
    params.AddConstantBuffer(InternPropertyName("_PPBlock2"), 32, 2);
    // Added as C, A, D, B, with B and D in constant buffer 2, so both lists need sorting to reach
    // id order.
    params.AddVectorParam(1, kShaderParamFloat, 4, "_PPOrderC", -1, nullptr);
    params.AddVectorParam(2, kShaderParamFloat, 4, "_PPOrderA", -1, nullptr);
    params.AddVectorParam(16, kShaderParamFloat, 4, "_PPOrderD", 2, nullptr);
    params.AddVectorParam(0, kShaderParamFloat, 4, "_PPOrderB", 2, nullptr);
    params.MakeReady();
    ASSERT_EQ(params.GetValueParams().size(), 2u);
    EXPECT_EQ(params.GetValueParams()[0].name, ids[0]);
    EXPECT_EQ(params.GetValueParams()[1].name, ids[2]);
    const auto& cb2 = params.GetConstantBuffers()[2].valueParams;
    ASSERT_EQ(cb2.size(), 2u);
    EXPECT_EQ(cb2[0].name, ids[1]);
    EXPECT_EQ(cb2[1].name, ids[3]);

    ASSERT_EQ(params.GetLookup().size(), 4u);
    // The low 16 bits name the constant buffer, 0xFFFF being the program's own list, and the high
    // 16 bits the index within that list. D is second in buffer 2, hence 0x00010002; C is second
    // in the own list, hence 0x0001FFFF.
    const uint32_t expected[] = {0x0000FFFFu, 0x00000002u, 0x0001FFFFu, 0x00010002u};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(params.GetLookup()[i].name, ids[i]);
        EXPECT_EQ(params.GetLookup()[i].position, expected[i]) << i;
    }
    // Starts at a value no lookup here returns, so the 2 below must have been written by
    // FindParam.
    int cb = 7;
    const GpuProgramParameters::ValueParameter* d = params.FindParam(ids[3], &cb);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(cb, 2);
    EXPECT_EQ(d->location, 16);
    ASSERT_NE(params.FindParam(ids[0], &cb), nullptr);
    EXPECT_EQ(cb, -1);
    EXPECT_EQ(params.FindParam(InternPropertyName("_PPOrderNone")), nullptr);

    // Two textures share a name and differ only in dimension, so a lookup must match both; asking
    // for 3D gives null, not one of the others.
    params.AddTextureParam(3, -1, "_PPOrderTex", kTexDim2D, nullptr);
    params.AddTextureParam(4, -1, "_PPOrderTex", kTexDimCUBE, nullptr);
    const int tex = InternPropertyName("_PPOrderTex");
    ASSERT_NE(params.FindTextureParam(tex, kTexDimCUBE), nullptr);
    EXPECT_EQ(params.FindTextureParam(tex, kTexDimCUBE)->location, 4);
    EXPECT_EQ(params.FindTextureParam(tex, kTexDim3D), nullptr);
}

TEST_F(GpuProgramParametersTest, PrepareValuesWritesTheEncodingsAndCollects)
{
    const std::vector<int> ids = Names({"_PVVec", "_PVFloat", "_PVMat", "_PVGlobal", "_PVMissing", "_PVTex",
                                        "_PVNoTex", "_PVBuf"});
    Prismal::PropertySheet sheet;
    const float vec[4] = {1, 2, 3, 4};
    sheet.SetVector(ids[0], vec);
    sheet.SetFloat(ids[1], 5.5f);
    // Values from 10 up cannot be mistaken for the zeros and ones of the identity.
    float nine[9];
    for (int i = 0; i < 9; ++i)
        nine[i] = float(10 + i);
    sheet.SetFloatArray(ids[2], 9, nine);   // fewer than the 16 floats asked: the identity is delivered
    sheet.SetTextureByID(ids[5], TextureID(41), 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    sheet.SetBuffer(ids[7], 9);
    const float global[4] = {7, 8, 9, 10};
    Prismal::GetGlobalProperties()->SetVector(ids[3], global);
    device->GetBuiltinParamValues().SetVectorParam(kShaderVecLightColor0 + 1, Vector4f(0.5f, 0.25f, 0, 1));

    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 4, "_PVVec", -1, nullptr);
    params.AddVectorParam(1, kShaderParamFloat, 1, "_PVFloat", -1, nullptr);
    params.AddMatrixParam(2, "_PVMat", 3, 3, -1, nullptr);
    params.AddVectorParam(3, kShaderParamFloat, 4, "_PVGlobal", -1, nullptr);
    params.AddVectorParam(4, kShaderParamFloat, 4, "_PVMissing", -1, nullptr);
    params.AddVectorParam(5, kShaderParamFloat, 4, "nerra_LightColor1", -1, nullptr);
    params.AddTextureParam(0, -1, "_PVTex", kTexDim2D, nullptr);
    params.AddTextureParam(1, -1, "_PVNoTex", kTexDim2D, nullptr);
    params.AddBufferParam(6, "_PVBuf", nullptr);
    // 312 bytes: vectors and the float at 0 and 16, the matrix at 32, three more vectors at 100,
    // 116 and 132, textures at 148 and 228, the buffer at 308.
    ASSERT_EQ(params.GetValuesSize(), 16 * 5 + 68 + 80 * 2 + 4);

    // Filled with 0xEE so that the zeros checked below must have been written.
    std::vector<uint8_t> bytes(size_t(params.GetValuesSize()), 0xEE);
    GpuProgramParameterCollector collector;
    bool missing = false;
    uint8_t* end = params.PrepareValues(&sheet, bytes.data(), bytes.data(), &collector, &missing);
    EXPECT_EQ(end - bytes.data(), params.GetValuesSize());
    // Raised by _PVNoTex, for which the sheet has no texture.
    EXPECT_TRUE(missing);

    // Own list in id order, the built-in (tagged, highest id) last.
    const float expectedVec[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FloatAt(bytes, size_t(4 * i)), expectedVec[i]);
    // A single float still takes a 16-byte slot, and the rest of it is zeroed.
    EXPECT_EQ(FloatAt(bytes, 16), 5.5f);
    EXPECT_EQ(FloatAt(bytes, 20), 0.0f);
    EXPECT_EQ(FloatAt(bytes, 28), 0.0f);
    // The count is 16 even for a 3x3 matrix; the floats start after it, at 36.
    EXPECT_EQ(IntAt(bytes, 32), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(FloatAt(bytes, size_t(36 + 4 * i)), i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(FloatAt(bytes, 100), 7.0f);
    EXPECT_EQ(FloatAt(bytes, 112), 10.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FloatAt(bytes, size_t(116 + 4 * i)), 0.0f);
    EXPECT_EQ(FloatAt(bytes, 132), 0.5f);
    EXPECT_EQ(FloatAt(bytes, 136), 0.25f);
    // Texture records, then the buffer id.
    TextureBindingRecord record;
    std::memcpy(&record, &bytes[148], sizeof(record));
    EXPECT_EQ(record.textureID, TextureID(41));
    EXPECT_EQ(record.GetDimension(), kTexDim2D);
    EXPECT_EQ(IntAt(bytes, 308), 9);

    // The collector: the global vector and the built-in with their addresses, the missing one without.
    ASSERT_EQ(collector.vectors.size(), 3u);
    EXPECT_EQ(collector.vectors[0].name, ids[3]);
    EXPECT_EQ(collector.vectors[0].offset, 100);
    EXPECT_EQ(collector.vectors[0].source, &Prismal::GetGlobalProperties()->FindVector(ids[3])->x);
    EXPECT_EQ(collector.vectors[1].name, ids[4]);
    EXPECT_EQ(collector.vectors[1].source, nullptr);
    EXPECT_EQ(collector.vectors[2].offset, 132);
    EXPECT_EQ(collector.vectors[2].source, &device->GetBuiltinParamValues().GetVectorParam(kShaderVecLightColor0 + 1).x);
    ASSERT_EQ(collector.matrices.size(), 1u);   // not found in either sheet
    EXPECT_EQ(collector.matrices[0].offset, 36);
    EXPECT_EQ(collector.matrices[0].source, nullptr);
    EXPECT_TRUE(collector.floats.empty());
    EXPECT_TRUE(collector.buffers.empty());

    // Without a collector or a missing texture the flag stays clear.
    Prismal::PropertySheet full(sheet);
    full.SetTextureByID(ids[6], TextureID(42), 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    // Cleared by hand, since it is still true from the first call.
    missing = false;
    params.PrepareValues(&full, bytes.data(), bytes.data(), nullptr, &missing);
    EXPECT_FALSE(missing);
    Prismal::GetGlobalProperties()->SetVector(ids[3], vec);
}

TEST_F(GpuProgramParametersTest, ArrayMatricesAskForAllTheirFloats)
{
    const int name = InternPropertyName("_PVSixteen");
    Prismal::PropertySheet sheet;
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(i);
    sheet.SetFloatArray(name, 16, values);
    GpuProgramParameters params;
    params.AddMatrixParam(0, "_PVSixteen", 4, 4, -1, nullptr);
    std::vector<uint8_t> bytes(size_t(params.GetValuesSize()));
    params.PrepareValues(&sheet, bytes.data(), bytes.data(), nullptr, nullptr);
    EXPECT_EQ(IntAt(bytes, 0), 16);
    // The last float sits at 4 + 60 = 64, the end of the 68 bytes. It would be 1 if the identity
    // had been delivered instead.
    EXPECT_EQ(FloatAt(bytes, 4 + 4 * 15), 15.0f);
}
