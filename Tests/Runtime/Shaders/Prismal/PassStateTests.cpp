/*
 * Tests how a pass's parsed state becomes device state, on a GLES device supplied by the base
 * fixture. The usual path is to fill a PassState, build its device states for a key and a property
 * sheet, apply it, and then read the result from GL, from the recorded calls or from a drawn
 * pixel. Programs are attached to the pass by reference count and released when the test ends.
 * Several tests also change state that outlives them, such as the fog mode, the stencil
 * permission, the global properties and the capabilities, and this has to be put back for the
 * tests that follow.
 */
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/PassState.h"
#include "Runtime/Shaders/Prismal/Program.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace Nerra;
using Prismal::ParserValue;
using Prismal::PassState;

namespace
{
    // A colour from a property, drawn where the vertices say.
    const char* const kColorProgram = "!!GLES\n"
                                      "uniform lowp vec4 _Color;\n"
                                      "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                      "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                      "#ifdef FRAGMENT\nvoid main() { gl_FragColor = _Color; }\n#endif\n";
    // The vertex stage uses an undeclared identifier, so it cannot compile; the fragment stage is
    // valid.
    const char* const kInvalidProgram = "!!GLES\n"
                                        "#ifdef VERTEX\nvoid main() { gl_Position = undeclared; }\n#endif\n"
                                        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";

    // The literal part is 0, so a nonzero result in a test can only have come from the property.
    ParserValue Property(const char* name) { return ParserValue(0.0f, InternPropertyName(name)); }

    // Holds one pass state for each test, along with the helpers that make programs, fill
    // descriptions and read GL back. GoogleTest constructs a new fixture object per test, so the
    // pass itself never carries over.
    class PassStateTest : public NerraTest::ES2ProgramTest
    {
    protected:
        void SetUp() override
        {
            ES2ProgramTest::SetUp();
            // The queue is static and keeps entries from earlier tests, while the variant lookup
            // test compares its exact contents.
            Shader::ClearPendingUnloads();
            // What the parser gives a pass that says nothing: opaque, depth-tested, back faces culled.
            state.srcBlend = ParserValue(kBlendOne);
            state.srcBlendAlpha = ParserValue(kBlendOne);
            // Fifteen sets the four low bits, one for each colour channel.
            state.colorMask = ParserValue(15);
            state.depthWrite = ParserValue(1);
            state.depthTest = ParserValue(kFuncLEqual);
            state.cull = ParserValue(kCullBack);
        }
        void TearDown() override
        {
            // Programs are released before the base fixture is torn down. The two settings after
            // it are global; resetting them here covers a test that an ASSERT ended early, since
            // TearDown still runs then.
            Prismal::ReleasePassPrograms(state);
            Prismal::SetGlobalFogMode(kFogDisabled);
            Prismal::SetStencilAllowed(true);
            ES2ProgramTest::TearDown();
        }
        // A program of one variant made from the text as the device makes it.
        Prismal::Program* MakeProgram(const char* text, int slot = Prismal::kPassVertexSlot)
        {
            // Lives until the function returns, so it also covers the messages of programs that
            // are meant to fail.
            NerraTest::LogCapture quiet;
            Prismal::ParserProgram parsed;
            parsed.subPrograms.push_back(new Prismal::ParserSubProgram());
            parsed.subPrograms.back()->programText = text;
            return Prismal::CreateProgram(parsed, slot, -1, nullptr, nullptr);
        }
        // Attaches the program to its slot, dropping the creator's reference.
        void Attach(Prismal::Program* program)
        {
            // Attaching a supported program adds a reference for the pass, so after the Release
            // the pass is the only owner and the caller must not release again. An unsupported
            // program is not kept, and the Release then drops its last reference.
            Prismal::AttachPassProgram(state, program->GetSlot(), program);
            program->Release();
        }
        // Fills the descriptions without making device objects. A null sheet is enough while the
        // state holds only literals.
        Prismal::PassStateDescriptions Describe(const Prismal::PropertySheet* sheet = nullptr)
        {
            Prismal::PassStateDescriptions descriptions;
            Prismal::MakePassStateDescriptions(state, sheet, descriptions);
            return descriptions;
        }
        // Draws a quad over the whole 16x16 target.
        void DrawQuad() { NerraTest::DrawFullTargetQuad(*device); }
        // The reference of the last front-face stencil function set, empty when none was.
        static std::string StencilReference(const NerraTest::GLESCallRecorder& recorder)
        {
            // Each match overwrites the one before, so the last call wins. Arguments are recorded
            // as text in GL order (face, function, reference, mask), which makes index 2 the
            // reference.
            std::string reference;
            for (const NerraTest::GLCall& call : recorder.Calls())
                if (call.name == "glStencilFuncSeparate" && call.args.size() == 4 && call.args[0] == std::to_string(GL_FRONT))
                    reference = call.args[2];
            return reference;
        }
        static int GLInteger(GLenum name)
        {
            // GL leaves the variable untouched when it rejects a query, so the result is then 0
            // and not garbage.
            GLint value = 0;
            glGetIntegerv(name, &value);
            return value;
        }

        PassState state;
    };
}

// Shows how each kind of field treats an awkward float. Enumerated fields lose their fraction and
// are then clamped: 12.7 becomes 12, then 10. The colour mask is clamped too, as 99 gives 15 where
// masking its low four bits would give 3. The stencil masks keep the low eight bits instead: 258
// gives 2. Alpha-to-mask counts anything nonzero as on, so 0.25 gives 1. NaN ends as 0, and a bias
// too large for an int stops at the largest int.
TEST_F(PassStateTest, PropertyValuesAreClampedIntoTheDescriptions)
{
    Prismal::PropertySheet sheet;
    const int value = InternPropertyName("_StateValue");
    struct Case
    {
        // A pointer to member lets one loop point any field of the pass at the property.
        ParserValue PassState::*field;
        float property;
        int expected;   // the description value read back below
    } const cases[] = {
        {&PassState::srcBlend, 12.7f, 10},
        {&PassState::srcBlend, -3.0f, 0},
        {&PassState::srcBlend, std::numeric_limits<float>::quiet_NaN(), 0},
        {&PassState::dstBlendAlpha, 4.9f, 4},
        {&PassState::blendOp, 25.0f, 20},
        {&PassState::blendOpAlpha, -1.0f, 0},
        {&PassState::colorMask, 99.0f, 15},
        {&PassState::alphaTest, 9.0f, 8},
        {&PassState::alphaToMask, 0.25f, 1},
        {&PassState::depthTest, 1e20f, 8},
        {&PassState::depthWrite, 0.0f, 0},
        {&PassState::cull, 5.0f, 2},
        {&PassState::depthBiasUnits, -2.9f, -2},
        {&PassState::depthBiasUnits, 1e12f, 2147483647},
        {&PassState::depthBiasUnits, std::numeric_limits<float>::quiet_NaN(), 0},
        {&PassState::stencilReadMask, 511.0f, 255},
        {&PassState::stencilWriteMask, 258.0f, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.property);
        // Put back at the end of the round, so each case changes one field of an otherwise default
        // pass.
        const ParserValue saved = state.*c.field;
        state.*c.field = ParserValue(0.0f, value);
        sheet.SetFloat(value, c.property);
        const Prismal::PassStateDescriptions d = Describe(&sheet);
        // This list and the one after it run in parallel: entry i here is the description value
        // made from field i there. A new case on another field needs an entry at the same position
        // in both.
        const int values[] = {d.blend.srcBlend, d.blend.dstBlendAlpha, d.blend.blendOp, d.blend.blendOpAlpha,
                              int(d.blend.renderTargetWriteMask), d.blend.alphaTest, int(d.blend.alphaToMask),
                              d.depth.depthFunc, int(d.depth.depthWrite), d.raster.cullMode, d.raster.depthBias,
                              d.stencil.readMask, d.stencil.writeMask};
        ParserValue PassState::*const fields[] = {&PassState::srcBlend, &PassState::dstBlendAlpha, &PassState::blendOp,
                                                  &PassState::blendOpAlpha, &PassState::colorMask, &PassState::alphaTest,
                                                  &PassState::alphaToMask, &PassState::depthTest, &PassState::depthWrite,
                                                  &PassState::cull, &PassState::depthBiasUnits,
                                                  &PassState::stencilReadMask, &PassState::stencilWriteMask};
        const size_t at = size_t(std::find(std::begin(fields), std::end(fields), c.field) - std::begin(fields));
        // A field missing from the list gives an index one past the end; stopping here keeps the
        // next line from reading outside the array.
        ASSERT_LT(at, std::size(fields));
        EXPECT_EQ(values[at], c.expected);
        state.*c.field = saved;
    }
    // The slope bias is passed through unchanged.
    state.slopeDepthBias = ParserValue(0.0f, value);
    // Negative and fractional, so clamping or truncation would show, and exact in binary, so plain
    // equality is enough.
    sheet.SetFloat(value, -7.25f);
    EXPECT_EQ(Describe(&sheet).raster.slopeScaledDepthBias, -7.25f);
}

// The both-faces block reaches only the faces that the cull mode leaves visible: with back faces
// culled it sets the front alone. A block written for one face is used whatever the cull mode, as
// the last case shows, where the back block applies although back faces are culled. A face that
// gets no block compares Always and keeps the stored value.
TEST_F(PassStateTest, StencilFacesFollowTheCullMode)
{
    enum { kBoth = PassState::kStencilBothFaces, kFront = PassState::kStencilFront, kBack = PassState::kStencilBack };
    struct Case
    {
        int block;   // the block written with "comp Equal, pass Replace"; -1 none
        int cull;
        bool front, back;   // which faces of the description then compare Equal and replace
    } const cases[] = {
        {-1, kCullBack, false, false},  {kBoth, kCullBack, true, false}, {kBoth, kCullOff, true, true},
        {kBoth, kCullFront, false, true}, {kFront, kCullOff, true, false}, {kBack, kCullBack, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "block " << c.block << " cull " << c.cull);
        // A new pass for each case, so a block written by one case cannot leak into the next.
        PassState stencil;
        stencil.cull = ParserValue(float(c.cull));
        if (c.block >= 0)
        {
            stencil.stencilFaces[c.block].comparison = ParserValue(kFuncEqual);
            stencil.stencilFaces[c.block].passOp = ParserValue(kStencilOpReplace);
        }
        // The values are all literals, so no sheet is needed to resolve them.
        Prismal::EnsurePassDeviceStates(stencil, 0, nullptr);
        ASSERT_EQ(stencil.deviceStates.size(), 1u);
        const GfxStencilState& s = *stencil.deviceStates[0].stencil;
        // One face in use is enough to turn the test on for the whole state.
        EXPECT_EQ(s.stencilEnable, c.front || c.back);
        EXPECT_EQ(s.stencilFuncFront, c.front ? kFuncEqual : kFuncAlways);
        EXPECT_EQ(s.stencilPassOpFront, c.front ? kStencilOpReplace : kStencilOpKeep);
        EXPECT_EQ(s.stencilFuncBack, c.back ? kFuncEqual : kFuncAlways);
        EXPECT_EQ(s.stencilPassOpBack, c.back ? kStencilOpReplace : kStencilOpKeep);
        // No case sets the read mask, so this checks the default.
        EXPECT_EQ(s.readMask, 255);
    }
    // A both-faces block that only reads a property is not a default block.
    PassState referenced;
    // With culling off the block applies to both faces, so the one property has to arrive in the
    // front and the back operation alike.
    referenced.cull = ParserValue(kCullOff);
    referenced.stencilFaces[kBoth].failOp = Property("_StencilFail");
    Prismal::PropertySheet sheet;
    sheet.SetFloat(InternPropertyName("_StencilFail"), 9.0f);
    Prismal::PassStateDescriptions d;
    Prismal::MakePassStateDescriptions(referenced, &sheet, d);
    EXPECT_TRUE(d.stencil.stencilEnable);
    EXPECT_EQ(d.stencil.stencilFailOpFront, kStencilOpDecrWrap);
    EXPECT_EQ(d.stencil.stencilFailOpBack, kStencilOpDecrWrap);
}

// The caller's key, not the sheet's content, decides whether a state is built. The two sheets
// differ in the source factor alone, so the factor found in an entry tells which sheet it was
// built from.
TEST_F(PassStateTest, StatesAreMadeOncePerKeyAndAnUnknownKeyUsesTheFirst)
{
    const int factor = InternPropertyName("_SrcFactor");
    state.srcBlend = ParserValue(0.0f, factor);
    Prismal::PropertySheet additive, opaque;
    additive.SetFloat(factor, kBlendOne);
    state.dstBlend = ParserValue(kBlendOne);
    opaque.SetFloat(factor, kBlendSrcAlpha);

    Prismal::EnsurePassDeviceStates(state, 0, &additive);
    Prismal::EnsurePassDeviceStates(state, 7, &opaque);
    // Same key with the other sheet: the entry must stay as first built. A caller whose values
    // change therefore has to pass a new key.
    Prismal::EnsurePassDeviceStates(state, 7, &additive);
    ASSERT_EQ(state.deviceStates.size(), 2u);
    EXPECT_EQ(state.deviceStates[1].blend->srcBlend, kBlendSrcAlpha) << "a known key is not made again";
    // The device interns the descriptions: the entry holds the device's own object.
    EXPECT_EQ(state.deviceStates[0].blend, device->CreateBlendState(Describe(&additive).blend));

    Prismal::ApplyPassState(state, 7, &opaque, nullptr);
    EXPECT_EQ(GLInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    // The sheet passed here holds source alpha, yet GL ends up with One: the factor comes from the
    // stored entry and not from the sheet.
    Prismal::ApplyPassState(state, 12345, &opaque, nullptr);
    EXPECT_EQ(GLInteger(GL_BLEND_SRC_RGB), GL_ONE) << "the first entry, made for key 0";
    // The failed lookup must not have added an entry for the unknown key.
    EXPECT_EQ(state.deviceStates.size(), 2u);
}

// A state property missing from the shader's own sheet can change without the caller's key
// changing. The pass is then flagged, and its key is worked out at each apply from the current
// values.
TEST_F(PassStateTest, UndeclaredStatePropertiesMakeTheKeyPerDraw)
{
    const int declared = InternPropertyName("_DeclaredCull");
    const int undeclared = InternPropertyName("_GlobalSrcBlend");
    state.cull = ParserValue(0.0f, declared);
    state.srcBlend = ParserValue(0.0f, undeclared);
    // The same name as the source factor, to check that a repeated name is collected once.
    state.dstBlend = ParserValue(0.0f, undeclared);
    state.alphaTest = ParserValue(0.0f, InternPropertyName("_Time"));   // built-in: skipped
    Prismal::PropertySheet defaults;
    defaults.SetFloat(declared, kCullOff);

    dynamic_array<int> shaderList(kMemDynamicArray);
    // The list already holds the declared name, so collecting should append just the undeclared
    // one.
    shaderList.push_back(declared);
    Prismal::CollectStateProperties(state, &defaults, shaderList);
    // The visiting order puts the blend factors before the cull mode; each name appears once.
    ASSERT_EQ(state.stateProperties.size(), 2u);
    EXPECT_EQ(state.stateProperties[0], undeclared);
    EXPECT_EQ(state.stateProperties[1], declared);
    // One name missing from the sheet is enough to set the flag.
    EXPECT_TRUE(state.needsPerDrawKey);
    ASSERT_EQ(shaderList.size(), 2u);
    EXPECT_EQ(shaderList[1], undeclared);

    // Built at key 0 from the global sheet, the state follows the global value at every draw.
    Prismal::GetGlobalProperties()->SetFloat(undeclared, kBlendOne);
    // This stores an entry for key 0 with source factor One. The value is changed right after, so
    // reusing that entry at the apply would leave GL_ONE in GL.
    Prismal::EnsurePassDeviceStates(state, 0, Prismal::GetGlobalProperties());
    Prismal::GetGlobalProperties()->SetFloat(undeclared, kBlendSrcAlpha);
    Prismal::ApplyPassState(state, 0, &defaults, nullptr);
    EXPECT_EQ(GLInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    // The apply made a second entry under the computed key, although the caller passed 0, which
    // already had one.
    EXPECT_EQ(state.deviceStates.size(), 2u);
    EXPECT_EQ(state.deviceStates[1].key, Prismal::ComputeStatePropertiesHash(state.stateProperties, &defaults));

    // Declared floats only: the caller's key stands.
    Prismal::PropertySheet both(defaults);
    both.SetFloat(undeclared, 1.0f);
    Prismal::CollectStateProperties(state, &both, shaderList);
    // Collecting again clears the flag as well as setting it, and the shader list does not grow,
    // since both names are already in it.
    EXPECT_FALSE(state.needsPerDrawKey);
    EXPECT_EQ(shaderList.size(), 2u);
    // The global sheet outlives the test, so the value is set back to 0.
    Prismal::GetGlobalProperties()->SetFloat(undeclared, 0.0f);
}

// Each case switches off one capability and asks whether the blend still works. Source colour as
// the source factor needs blend square, but as the destination factor it does not. Alpha factors
// or an alpha operation that differ from the colour ones need separate alpha blending. A
// subtracting alpha operation needs its capability just as a colour one would, whereas a logical
// operation matters only in the colour slot: 9 there fails, 9 as the alpha operation passes.
TEST_F(PassStateTest, BlendSupportFollowsTheCapabilities)
{
    struct Case
    {
        int src, dst, srcAlpha, dstAlpha, op, opAlpha;
        // The capability cleared for the case; the others stay as the device reports them, apart
        // from the logical operations, which are forced on.
        bool GraphicsCaps::*missing;
        bool supported;
    } const cases[] = {
        {kBlendSrcColor, kBlendZero, kBlendSrcColor, kBlendZero, 0, 0, &GraphicsCaps::hasBlendSquare, false},
        {kBlendOne, kBlendOneMinusDstColor, kBlendOne, kBlendOneMinusDstColor, 0, 0, &GraphicsCaps::hasBlendSquare, false},
        {kBlendDstColor, kBlendSrcColor, kBlendDstColor, kBlendSrcColor, 0, 0, &GraphicsCaps::hasBlendSquare, true},
        {kBlendOne, kBlendOne, kBlendOne, kBlendZero, 0, 0, &GraphicsCaps::hasSeparateAlphaBlend, false},
        {kBlendOne, kBlendOne, kBlendOne, kBlendOne, 0, 1, &GraphicsCaps::hasSeparateAlphaBlend, false},
        {kBlendOne, kBlendOne, kBlendOne, kBlendOne, 0, 0, &GraphicsCaps::hasSeparateAlphaBlend, true},
        {kBlendOne, kBlendOne, kBlendOne, kBlendOne, 0, kBlendOpRevSub, &GraphicsCaps::hasBlendSub, false},
        {kBlendOne, kBlendOne, kBlendOne, kBlendOne, kBlendOpMax, 0, &GraphicsCaps::hasBlendMinMax, false},
        {kBlendOne, kBlendOne, kBlendOne, kBlendOne, kBlendOpMax, 0, &GraphicsCaps::hasBlendSub, true},
        {kBlendOne, kBlendOne, kBlendOne, kBlendOne, 9, 0, &GraphicsCaps::hasBlendLogicOps, false},
        {kBlendOne, kBlendOne, kBlendOne, kBlendOne, 0, 9, &GraphicsCaps::hasBlendLogicOps, true},
    };
    // A full copy, because GetGraphicsCaps hands out the shared object and the loop writes to it.
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.src << " " << c.dst << " " << c.op << " " << c.opAlpha);
        PassState blend;
        blend.srcBlend = ParserValue(float(c.src));
        blend.dstBlend = ParserValue(float(c.dst));
        blend.srcBlendAlpha = ParserValue(float(c.srcAlpha));
        blend.dstBlendAlpha = ParserValue(float(c.dstAlpha));
        blend.blendOp = ParserValue(float(c.op));
        blend.blendOpAlpha = ParserValue(float(c.opAlpha));
        // Without this the two cases with operation 9 would start from a device that lacks the
        // capability, and the check with every capability could not hold.
        GetGraphicsCaps().hasBlendLogicOps = true;
        EXPECT_TRUE(Prismal::IsPassBlendSupported(blend)) << "with every capability";
        GetGraphicsCaps().*c.missing = false;
        EXPECT_EQ(Prismal::IsPassBlendSupported(blend), c.supported);
        // Restored in every round. The checks above are EXPECTs, which carry on after a failure,
        // so this line is always reached.
        GetGraphicsCaps() = saved;
    }
    // The logical operations are missing on these devices.
    PassState logical;
    // The capabilities are the device's own again at this point, so the refusal comes from the
    // real device.
    logical.blendOp = ParserValue(5);
    EXPECT_FALSE(Prismal::IsPassBlendSupported(logical));
}

// Follows the reference count through a successful and a failed attach. The failure is remembered
// in the pass, so a later blend check refuses it whatever its blend values are.
TEST_F(PassStateTest, AttachedProgramsAreSharedAndAFailedOneFailsTheBlendCheck)
{
    Prismal::Program* program = MakeProgram(kColorProgram);
    ASSERT_TRUE(program->IsSupported());
    // The returned mask has one bit for each vertex channel the program reads; this one reads
    // positions only.
    EXPECT_EQ(Prismal::AttachPassProgram(state, Prismal::kPassVertexSlot, program), 1 << kShaderChannelVertex);
    // One reference belongs to the creator and one to the pass.
    EXPECT_EQ(program->GetRefCount(), 2);
    // An empty slot is not a failure: it adds no channels, and the blend check below still passes.
    EXPECT_EQ(Prismal::AttachPassProgram(state, Prismal::kPassFragmentSlot, nullptr), 0);
    program->Release();
    EXPECT_TRUE(Prismal::IsPassBlendSupported(state));

    Prismal::Program* invalid = MakeProgram(kInvalidProgram, Prismal::kPassFragmentSlot);
    EXPECT_FALSE(invalid->IsSupported());
    EXPECT_EQ(Prismal::AttachPassProgram(state, Prismal::kPassFragmentSlot, invalid), 0);
    EXPECT_EQ(invalid->GetRefCount(), 1) << "an unsupported program is not kept";
    EXPECT_EQ(state.programs[Prismal::kPassFragmentSlot], nullptr);
    EXPECT_TRUE(state.programFailed);
    // The blend factors are the same as when this check passed, so the failed program alone makes
    // the difference.
    EXPECT_FALSE(Prismal::IsPassBlendSupported(state));
    // The pass took no reference, so this drops the last one.
    invalid->Release();
}

// Goes the whole way from properties to a pixel: the factors are resolved from the sheet, stored
// under key 3, applied and used by a draw.
TEST_F(PassStateTest, ABlendFromPropertiesIsDrawnOnTheDevice)
{
    Attach(MakeProgram(kColorProgram));
    state.srcBlend = Property("_SrcBlend");
    state.dstBlend = Property("_DstBlend");
    // The quad then passes the depth test whatever depth it is drawn at.
    state.depthTest = ParserValue(kFuncAlways);
    Prismal::PropertySheet sheet;
    sheet.SetFloat(InternPropertyName("_SrcBlend"), 12.7f);   // one minus source alpha
    sheet.SetFloat(InternPropertyName("_DstBlend"), -3.0f);   // zero
    sheet.SetVectorValues(InternPropertyName("_Color"), 1.0f, 0.5f, 0.25f, 0.25f);
    Prismal::EnsurePassDeviceStates(state, 3, &sheet);

    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Opaque blue underneath would show in the blue channel if the destination factor were not
    // zero.
    device->Clear(kGfxClearAll, blue, 1.0f, 0);
    device->SetViewport(0, 0, 16, 16);
    const ChannelBindings* channels = Prismal::ApplyPassState(state, 3, &sheet, nullptr);
    // Stops the test before a null result is dereferenced on the next line.
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->GetSourceMask(), 1u << kShaderChannelVertex);
    EXPECT_TRUE(device->IsShaderActive(kShaderFragment));
    // In bytes, red is 0.75 * 255 = 191.25, green half of that, 95.6, and blue a quarter, 47.8.
    // Alpha is 0.25 * 255 = 63.75, as the alpha source factor is One and not the colour factor.
    DrawQuad();
    // Colour times (1 - 0.25) and nothing of the blue below; alpha one times 0.25.
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(8, 8), 191, 96, 48, 64));
    device->AfterDirectGLDraw();
}

// Fog and the stencil reference are resolved when the pass is applied, not when its device states
// are built. The states are therefore built once here, while the values change between applies.
TEST_F(PassStateTest, FogAndStencilReachTheDevice)
{
    Attach(MakeProgram(kColorProgram));
    state.stencilRef = Property("_Ref");
    // A block that differs from the default is what enables the stencil test; without it there
    // would be no reference to look for.
    state.stencilFaces[PassState::kStencilBothFaces].passOp = ParserValue(kStencilOpReplace);
    state.fogEnd = ParserValue(0.0f, InternPropertyName("_FogEnd"));
    Prismal::PropertySheet sheet;
    sheet.SetFloat(InternPropertyName("_Ref"), 5.9f);
    sheet.SetFloat(InternPropertyName("_FogEnd"), 40.0f);
    Prismal::EnsurePassDeviceStates(state, 0, &sheet);

    // The pass follows the global fog mode: the linear fog variant of its program is built and bound.
    Prismal::SetGlobalFogMode(kFogLinear);
    // Started after the device states are made, so it sees only the calls from here on.
    NerraTest::GLESCallRecorder recorder;
    Prismal::ApplyPassState(state, 0, &sheet, nullptr);
    EXPECT_EQ(device->GetFogParams().mode, kFogLinear);
    EXPECT_EQ(device->GetFogParams().end, 40.0f);
    // The property holds 5.9; the fraction is cut off, not rounded.
    EXPECT_EQ(StencilReference(recorder), "5");
    EXPECT_EQ(GLInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    Prismal::SubProgram* variant = state.programs[Prismal::kPassVertexSlot]->GetSubProgram(0);
    EXPECT_EQ(variant->GetParams(kFogLinear).GetStatus(), GpuProgramParameters::kStatusReady);
    // The bound program is read from GL only after this call, which prepares the device for a
    // draw.
    device->BeforeDrawCall(false);
    auto& glsl = static_cast<GlslGpuProgramGLES&>(*variant->GetGpuProgram());
    // A zero here would let the next comparison pass with no program bound at all.
    ASSERT_NE(glsl.GetVariant(kFogLinear).program, 0u);
    EXPECT_EQ(GLInteger(GL_CURRENT_PROGRAM), int(glsl.GetVariant(kFogLinear).program));

    // A pass of its own fog mode 0 turns fog off; with stencil not allowed the stencil stays as it was.
    state.fogMode = kFogDisabled;
    // A new reference, so that a stencil call that slips through below could not be mistaken for
    // the earlier 5.
    sheet.SetFloat(InternPropertyName("_Ref"), 2.0f);
    Prismal::SetStencilAllowed(false);
    // Drops the recorded 5; an empty result afterwards means that no front-face stencil function
    // was set.
    recorder.Clear();
    Prismal::ApplyPassState(state, 0, &sheet, nullptr);
    // The global mode is still linear here, so the pass's own mode wins over it.
    EXPECT_EQ(device->GetFogParams().mode, kFogDisabled);
    EXPECT_EQ(StencilReference(recorder), "");
    Prismal::SetStencilAllowed(true);
    Prismal::ApplyPassState(state, 0, &sheet, nullptr);
    // Read from the sheet under the same key and with no rebuild, which shows that the reference
    // is not part of the stored state.
    EXPECT_EQ(StencilReference(recorder), "2");
    device->BeforeDrawCall(false);
    // With fog off, the draw goes back to the program's variant 0.
    EXPECT_EQ(GLInteger(GL_CURRENT_PROGRAM), int(glsl.GetVariant(0).program));
}

// Covers the two ways in which choosing variants fails, a lookup without a result and a fragment
// stage without a vertex stage. Either way the shader's id is queued for unloading and the stages
// are left without a program. The queue is never cleared during the test, so the expected counts
// build up from step to step.
TEST_F(PassStateTest, AFailedVariantLookupFallsBackAndQueuesTheShader)
{
    NerraTest::ObjectPtr<Shader> owned = NerraTest::MakeObject<Shader>();
    Shader& shader = *owned;
    const int id = shader.GetInstanceID();
    // A program known only by its id has no variant to give: the lookup fails.
    auto* empty = new Prismal::Program(Prismal::kPassVertexSlot, 3);
    // An unsupported program would be refused on attaching, and the lookup under test would never
    // be tried.
    ASSERT_TRUE(empty->IsSupported());
    Attach(empty);
    // Left uninitialised, so the selection has to write every slot, the empty ones included.
    Prismal::SubProgram* chosen[Prismal::kPassProgramSlots];
    Prismal::SelectPassVariants(state, &shader, chosen);
    EXPECT_EQ(Shader::GetPendingUnloads(), std::vector<int>{id});
    // Without an error shader no stage has a program.
    EXPECT_EQ(std::count(std::begin(chosen), std::end(chosen), nullptr), Prismal::kPassProgramSlots);

    // A GLSL fragment stage without a vertex stage cannot be drawn either.
    Prismal::ReleasePassPrograms(state);
    Attach(MakeProgram(kColorProgram, Prismal::kPassFragmentSlot));
    Prismal::SelectPassVariants(state, &shader, chosen);
    // The same id appears twice: the queue does not filter repeats.
    EXPECT_EQ(Shader::GetPendingUnloads(), (std::vector<int>{id, id}));
    EXPECT_EQ(chosen[Prismal::kPassFragmentSlot], nullptr);

    // Drawing goes on without programs (and the shader is queued again).
    Prismal::EnsurePassDeviceStates(state, 0, nullptr);
    // A null result means there are no channels to bind. The fragment program is still the only
    // one attached, so this apply fails its selection too and adds the third entry.
    EXPECT_EQ(Prismal::ApplyPassState(state, 0, nullptr, &shader), nullptr);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    EXPECT_EQ(Shader::GetPendingUnloads().size(), 3u);

    // A vertex program found for the keywords is not a failure.
    Prismal::ReleasePassPrograms(state);
    Attach(MakeProgram(kColorProgram));
    Prismal::SelectPassVariants(state, &shader, chosen);
    // Still three, so the successful selection queued nothing.
    EXPECT_EQ(Shader::GetPendingUnloads().size(), 3u);
    // The choice is the program's own subprogram, borrowed from the pass and not a copy.
    EXPECT_EQ(chosen[Prismal::kPassVertexSlot], state.programs[Prismal::kPassVertexSlot]->GetSubProgram(0));
}
