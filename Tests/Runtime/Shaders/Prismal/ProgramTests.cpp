/*
 * Compiles small GLSL texts on the test device and checks how a Prismal::Program collects the
 * resulting variants, chooses one for a keyword request and decides whether it is supported. Some
 * tests fill a Program by hand with AddSubProgram; others describe the variants in a ParserProgram
 * and let CreateProgram group, filter and compile them, or call CreateSubProgram for a single
 * variant. Variants handed to a Program go away through its Release, while those made alone are
 * returned to the device with DestroySubProgram. The last test repeats the selection with version
 * 3 text and needs an OpenGL ES 3.0 context.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/PassState.h"
#include "Runtime/Shaders/Prismal/Program.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    // Both stages sit in one text, split by the VERTEX and FRAGMENT defines. The vertex stage
    // reads a single attribute, so a variant made from this text has no textures and no value
    // uniforms of its own.
    const char* const kValidText = "!!GLES\n"
                                   "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                   "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                   "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    // The vertex stage uses a name that is never declared, so compilation fails although the
    // header names the right kind. That makes it an invalid variant, which is different from a
    // text of another kind that is skipped.
    const char* const kInvalidText = "!!GLES\n"
                                     "#ifdef VERTEX\nvoid main() { gl_Position = undeclared; }\n#endif\n"
                                     "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";

    // Enables raw keyword indices without registering any names, so the tests can use free numbers
    // such as 20 to 23. An empty list gives the set of a variant without keywords, and index 63
    // lands in the high word of the mask.
    ShaderKeywordSet Keywords(std::initializer_list<int> indices)
    {
        ShaderKeywordSet set;
        for (int i : indices)
            set.Enable(i);
        return set;
    }

    // The helpers offer the two routes to a variant: MakeVariant compiles one straight away, while
    // AddParsed and Create go through the parsed description and so through the grouping in
    // CreateProgram.
    class ProgramVariants : public NerraTest::ES2ProgramTest
    {
    protected:
        // A variant whose GPU program the device made from the text.
        Prismal::SubProgram* MakeVariant(const char* text)
        {
            // Captures log output until the function returns, since kInvalidText is expected to
            // fail here and its messages are not what the tests look at.
            NerraTest::LogCapture quiet;
            Prismal::ParserSubProgram parsed;
            parsed.programText = text;
            return Prismal::CreateSubProgram(parsed, nullptr, nullptr);
        }
        // A parsed program slot of variants (text, keyword set) in text order.
        static void AddParsed(Prismal::ParserProgram& parsed, const char* text, ShaderKeywordSet keywords)
        {
            auto* variant = new Prismal::ParserSubProgram();
            variant->programText = text;
            variant->keywords = keywords.GetMask();
            parsed.subPrograms.push_back(variant);
        }
        // Takes the parsed program by const reference, so one description can be built twice under
        // different device capabilities. The -1 means that the program has no id, which leaves
        // IsSupported to depend on the variants alone.
        Prismal::Program* Create(const Prismal::ParserProgram& parsed, ShaderErrors* errors = nullptr,
                                 GpuProgramParameterCollector* referenced = nullptr)
        {
            NerraTest::LogCapture quiet;
            return Prismal::CreateProgram(parsed, 1, -1, errors, referenced);
        }
    };

    // A colour uniform, a sampler and the matrix built-in.
    const char* const kTexturedText = "!!GLES\n"
                                      "uniform lowp vec4 _Tint;\n"
                                      "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                                      "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                                      "#ifdef FRAGMENT\nuniform sampler2D _Tex;\n"
                                      "void main() { gl_FragColor = _Tint * texture2D(_Tex, vec2(0.5)); }\n#endif\n";
}

// The expected scores follow one rule: a variant gains 1 for each of its keywords that is
// requested and loses 16 for each that is not. For the request {A, B}, the variant {A, B, X} gets
// 1 + 1 - 16 = -14 and loses to {A} with 1. Requested keywords that a variant lacks cost nothing,
// so {A} still scores 1 there. On equal scores the variant added first wins.
TEST_F(ProgramVariants, TheBestScoringVariantIsPickedEarlierFirstOnTies)
{
    enum { A = 20, B = 21, C = 22, X = 23 };
    struct Case
    {
        std::vector<ShaderKeywordSet> variants;
        ShaderKeywordSet request;
        // Index of the winning variant in the order of the list above, which is also the order in
        // which AddSubProgram receives them.
        int expected;
    } const cases[] = {
        {{Keywords({}), Keywords({A})}, Keywords({A, B}), 1},          // 1 against 0
        {{Keywords({}), Keywords({A})}, Keywords({}), 0},              // 0 against -16
        {{Keywords({A, B}), Keywords({A, C})}, Keywords({A, B, C}), 0}, // both 2
        {{Keywords({A}), Keywords({B})}, Keywords({C}), 0},            // both -16
        {{Keywords({A, B, X}), Keywords({A})}, Keywords({A, B}), 1},   // -14 against 1
        {{Keywords({A}), Keywords({63})}, Keywords({63}), 1},          // the high word counts too
    };
    for (const Case& c : cases)
    {
        // A fresh program for each case keeps cached lookups of one case from answering the
        // request of the next.
        auto* program = new Prismal::Program(2, -1, c.variants.size());
        for (ShaderKeywordSet set : c.variants)
            program->AddSubProgram(MakeVariant(kValidText), set);
        // Asserted rather than expected, because the lookups below index the variants by their
        // position in the list and a dropped one would shift them.
        ASSERT_EQ(program->GetSubProgramCount(), c.variants.size());
        // The first lookup scores, the second comes from the cache: both give the same variant.
        EXPECT_EQ(program->FindSubProgram(c.request), program->GetSubProgram(size_t(c.expected)));
        EXPECT_EQ(program->FindSubProgram(c.request), program->GetSubProgram(size_t(c.expected)));
        EXPECT_TRUE(program->IsSupported());
        program->Release();
    }
}

TEST_F(ProgramVariants, ARequestOfAll64KeywordsIsScoredLikeAnyOther)
{
    auto* program = new Prismal::Program(1, -1);
    program->AddSubProgram(MakeVariant(kValidText), Keywords({}));
    program->AddSubProgram(MakeVariant(kValidText), Keywords({5, 40}));
    // Setting both words gives a request with all 64 bits on. The variant {5, 40} then scores 2,
    // one keyword from each word, against 0 for the variant without keywords. The second round
    // repeats the request so that a cached result is checked as well.
    ShaderKeywordSet all;
    all.low = all.high = ~0u;
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(program->FindSubProgram(all), program->GetSubProgram(1));
    // With nothing requested the order turns round: {5, 40} falls to -32 and the variant without
    // keywords wins with 0.
    EXPECT_EQ(program->FindSubProgram(Keywords({})), program->GetSubProgram(0));
    program->Release();
}

TEST_F(ProgramVariants, InvalidVariantsAreDroppedAndAnOnlyInvalidOneFailsTheProgram)
{
    auto* program = new Prismal::Program(1, -1);
    EXPECT_FALSE(program->IsSupported()) << "no variants and no program id";
    // A lookup in a program without variants returns null, so a caller has to be ready for that
    // result.
    EXPECT_EQ(program->FindSubProgram(Keywords({})), nullptr);
    program->AddSubProgram(MakeVariant(kValidText), Keywords({}));
    EXPECT_TRUE(program->IsSupported());
    // The invalid variant is not stored, so the count stays at 1, yet it still turns the whole
    // program unsupported. The valid variant already present does not make up for it, because
    // AddSubProgram does no grouping of its own.
    program->AddSubProgram(MakeVariant(kInvalidText), Keywords({3}));
    EXPECT_EQ(program->GetSubProgramCount(), 1u);
    EXPECT_FALSE(program->IsSupported());
    program->Release();

    // Any id other than -1 changes the answer for an empty program: it counts as supported, but a
    // lookup still finds nothing to return.
    auto* withID = new Prismal::Program(1, 7);
    EXPECT_TRUE(withID->IsSupported()) << "a program id stands for variants made elsewhere";
    EXPECT_EQ(withID->FindSubProgram(Keywords({})), nullptr);
    withID->Release();
}

TEST_F(ProgramVariants, TheChannelMaskAndTheShadowKeywordFlag)
{
    auto* program = new Prismal::Program(1, -1);
    Prismal::SubProgram* first = MakeVariant(kValidText);
    // Each variant binds a different source channel, so the mask below can be complete only if the
    // program joins the channels of both variants.
    first->GetChannels().Bind(kShaderChannelVertex, 1);
    Prismal::SubProgram* second = MakeVariant(kValidText);
    second->GetChannels().Bind(kShaderChannelTexCoord0, 5);
    program->AddSubProgram(first, Keywords({}));
    // The index is looked up by name because the flag depends on this particular keyword, unlike
    // the free numbers used in the scoring tests.
    program->AddSubProgram(second, Keywords({GetShaderKeywordIndex("SHADOWS_CUBE")}));
    // The flag is still false after both variants were added and turns true once GetChannelMask
    // has run. Code that reads UsesShadowKeywords therefore has to ask for the channel mask first.
    EXPECT_FALSE(program->UsesShadowKeywords());
    EXPECT_EQ(program->GetChannelMask(), (1 << kShaderChannelVertex) | (1 << kShaderChannelTexCoord0));
    EXPECT_TRUE(program->UsesShadowKeywords());
    program->Release();
}

// The six parsed variants cover the ways CreateProgram can treat an entry: keep it, drop it in
// favour of a valid one with the same keywords, skip it for its kind, or leave it out because the
// device lacks a capability.
TEST_F(ProgramVariants, VariantsAreGroupedByKeywordSetAndInvalidOnesGiveWayToValidOnes)
{
    enum { A = 20, B = 21 };
    const ShaderKeywordSet native = Keywords({GetShaderKeywordIndex("SHADOWS_NATIVE")});
    Prismal::ParserProgram parsed;
    // Placed first on purpose: {A} becomes the first group even though its first member is
    // invalid, which is why its valid variants come before the one without keywords in the result.
    AddParsed(parsed, kInvalidText, Keywords({A}));
    AddParsed(parsed, kValidText, Keywords({}));
    AddParsed(parsed, kTexturedText, Keywords({A}));
    AddParsed(parsed, "!!GLES3\n#ifdef VERTEX\nvoid main() {}\n#endif\n", Keywords({B}));   // not this device's kind
    AddParsed(parsed, kValidText, native);
    AddParsed(parsed, kValidText, Keywords({A}));

    // Must be set before Create, since the capability decides at creation time whether the
    // native-shadow variant is made at all.
    GetGraphicsCaps().hasNativeShadowMap = false;
    Prismal::Program* program = Create(parsed);
    // Group {A} keeps its two valid variants in creation order, then group {}; the native-shadow
    // variant is not made and the other kind is skipped without failing the program.
    ASSERT_EQ(program->GetSubProgramCount(), 3u);
    EXPECT_EQ(program->GetKeywords(0), Keywords({A}));
    EXPECT_EQ(program->GetKeywords(1), Keywords({A}));
    EXPECT_EQ(program->GetKeywords(2), Keywords({}));
    // Both variants of {A} have equal keywords, so only their contents tell them apart. The
    // textured text has a sampler and kValidText has none, which shows that the parsed order was
    // kept inside the group.
    EXPECT_FALSE(program->GetSubProgram(0)->GetParams(0).GetTextureParams().empty()) << "the textured one first";
    EXPECT_TRUE(program->IsSupported());
    // Both {A} variants score 1 and the one without keywords 0, so the tie goes to index 0. With
    // no keywords requested, both {A} variants drop to -16 and index 2 wins.
    EXPECT_EQ(program->FindSubProgram(Keywords({A, B})), program->GetSubProgram(0));
    EXPECT_EQ(program->FindSubProgram(Keywords({})), program->GetSubProgram(2));
    program->Release();

    // The same description now yields one more variant. Its group comes last because its keyword
    // set appeared after {A} and {}.
    GetGraphicsCaps().hasNativeShadowMap = true;
    program = Create(parsed);
    ASSERT_EQ(program->GetSubProgramCount(), 4u);
    EXPECT_EQ(program->GetKeywords(3), native);
    program->Release();
}

TEST_F(ProgramVariants, AGroupOfOnlyInvalidVariantsFailsTheProgramAndThePass)
{
    Prismal::ParserProgram parsed;
    AddParsed(parsed, kValidText, Keywords({}));
    // No valid variant shares the keyword set {4}, so nothing can stand in for this one and the
    // program becomes unsupported, although the variant without keywords compiled and is kept.
    AddParsed(parsed, kInvalidText, Keywords({4}));
    ShaderErrors errors;
    Prismal::Program* program = Create(parsed, &errors);
    EXPECT_EQ(program->GetSubProgramCount(), 1u);
    EXPECT_FALSE(program->IsSupported());

    Prismal::PassState state;
    // Attaching reports 0 for the unsupported program, and the pass state remembers the failure,
    // so the later blend check is false as well.
    EXPECT_EQ(Prismal::AttachPassProgram(state, 1, program), 0);
    EXPECT_FALSE(Prismal::IsPassBlendSupported(state));
    program->Release();
}

// Combines what the compiled GLSL reports with what the parsed description declares, and checks
// that both end up in the variant's parameters and in the collector of referenced names.
TEST_F(ProgramVariants, AVariantsDeclaredParametersBindingsAndReferencedNames)
{
    Prismal::ParserSubProgram parsed;
    parsed.programText = kTexturedText;
    Prismal::ParserVectorParam declared;
    // No uniform of this name exists in kTexturedText, so finding it later proves that declared
    // parameters are added beside those reflected from the program.
    declared.name = "_Declared";
    declared.index = 9;
    parsed.vectorParams.push_back(declared);
    Prismal::ParserConstantBuffer buffer;
    buffer.name = "Lighting";
    buffer.size = 20;
    Prismal::ParserVectorParam member;
    member.name = "_InBuffer";
    buffer.vectorParams.push_back(member);
    parsed.constantBuffers.push_back(buffer);
    // The same local object is reused for a second buffer: the first one is already stored in the
    // vector as a copy, so changing the name and size here leaves it alone.
    buffer.name = "Unbound";
    buffer.size = 32;
    buffer.vectorParams.clear();
    parsed.constantBuffers.push_back(buffer);
    parsed.constantBufferBindings.push_back({"Lighting", 0});
    // Replaces the index given in the line before, so 3 is the value the bindIndex check expects.
    // The second buffer gets no binding and is expected to report -1.
    parsed.constantBufferBindings.back().index = 3;

    GpuProgramParameterCollector referenced;
    // Lives to the end of the test and so also captures anything logged while parameters are made
    // ready and the variant is destroyed.
    NerraTest::LogCapture quiet;
    Prismal::SubProgram* subProgram = Prismal::CreateSubProgram(parsed, nullptr, &referenced);
    ASSERT_TRUE(subProgram->IsValid());
    EXPECT_FALSE(subProgram->HasSharedParams()) << "a GLSL program has a block per fog variant";
    // The program's own bindings stand.
    EXPECT_EQ(subProgram->GetChannels().GetSourceMask(), 1u << kShaderChannelVertex);

    GpuProgramParameters& params = subProgram->GetParams(0);
    params.MakeReady();
    ASSERT_EQ(params.GetConstantBuffers().size(), 2u);
    EXPECT_EQ(params.GetConstantBuffers()[0].size, 32) << "20 bytes rounded up to 16";
    EXPECT_EQ(params.GetConstantBuffers()[0].bindIndex, 3);
    EXPECT_EQ(params.GetConstantBuffers()[0].valueParams.size(), 1u);
    // A size of 32 is already a multiple of 16 and stays as it is, whereas 20 goes up to the next
    // multiple.
    EXPECT_EQ(params.GetConstantBuffers()[1].size, 32);
    EXPECT_EQ(params.GetConstantBuffers()[1].bindIndex, -1);
    EXPECT_NE(params.FindParam(InternPropertyName("_Declared")), nullptr);

    // Ordinary names with their value bytes; the built-in matrix is not one.
    const std::set<int> expected = {InternPropertyName("_Tint"), InternPropertyName("_Tex"),
                                    InternPropertyName("_Declared"), InternPropertyName("_InBuffer")};
    EXPECT_EQ(referenced.names, expected);
    // The three vectors take 16 bytes each and the texture accounts for the remaining 80, which
    // makes 128 in all. The member of the constant buffer counts like a plain vector.
    EXPECT_EQ(referenced.valueBytes, 16 + 80 + 16 + 16);
    // No Program took over this variant, so the test gives it back to the device itself.
    GetGfxDevice().DestroySubProgram(subProgram);
}

// Covers the two sources of channel bindings when there is no GPU program to ask, then the exact
// boundary of the texture unit check.
TEST_F(ProgramVariants, BindingFallbacksAndTheTextureUnitLimit)
{
    // A kind this device skips makes no GPU program: the parsed bindings are used, else vertex alone.
    Prismal::ParserSubProgram skipped;
    skipped.programText = "!!GLES3\n";
    Prismal::AddChannelBinding(skipped.channels, Prismal::kParserSourceTexCoord, 5, false, nullptr);
    Prismal::SubProgram* fromParse = Prismal::CreateSubProgram(skipped, nullptr, nullptr);
    EXPECT_EQ(fromParse->GetGpuProgram(), nullptr);
    EXPECT_EQ(fromParse->GetChannels().GetSourceMask(), 1u << kShaderChannelTexCoord0);
    GetGfxDevice().DestroySubProgram(fromParse);
    // Empty bindings remove the texture coordinate added above, so the next variant has neither a
    // GPU program nor parsed bindings and falls back to the vertex channel.
    skipped.channels = Prismal::ParserBindings();
    Prismal::SubProgram* vertexOnly = Prismal::CreateSubProgram(skipped, nullptr, nullptr);
    EXPECT_EQ(vertexOnly->GetChannels().GetSourceMask(), 1u << kShaderChannelVertex);
    GetGfxDevice().DestroySubProgram(vertexOnly);

    // Declared textures beyond the device's units make the program unsupported.
    Prismal::ParserSubProgram many;
    many.programText = kValidText;
    // The inclusive bound declares one texture too many: with 8 units the loop runs from 0 to 8
    // and adds nine.
    for (int i = 0; i <= GetGraphicsCaps().maxTexUnits; ++i)
    {
        Prismal::ParserTextureParam texture;
        texture.name = "_Unit" + std::to_string(i);
        texture.index = i;
        many.textureParams.push_back(texture);
    }
    Prismal::SubProgram* over = Prismal::CreateSubProgram(many, nullptr, nullptr);
    // The GPU program itself exists, so the failure checked next comes from the number of declared
    // textures and not from compilation.
    ASSERT_NE(over->GetGpuProgram(), nullptr);
    EXPECT_FALSE(over->IsValid());
    GetGfxDevice().DestroySubProgram(over);
    // Dropping the last texture leaves exactly as many as there are units, which is still
    // accepted.
    many.textureParams.pop_back();
    Prismal::SubProgram* within = Prismal::CreateSubProgram(many, nullptr, nullptr);
    EXPECT_TRUE(within->IsValid());
    GetGfxDevice().DestroySubProgram(within);
}

TEST_F(ProgramVariants, CreationErrorsReachTheShadersList)
{
    Prismal::ParserProgram parsed;
    // Both texts share the empty keyword set and neither compiles, so their group has no valid
    // variant and the program is unsupported.
    AddParsed(parsed, "!!GLESunknown", Keywords({}));   // not GLSL text at all
    AddParsed(parsed, "!!error", Keywords({}));
    ShaderErrors errors;
    Prismal::Program* program = Create(parsed, &errors);
    EXPECT_FALSE(program->IsSupported());
    program->Release();
    Prismal::ParserProgram empty;
    // The program text is left empty, which is a case of its own with a fixed message.
    auto* variant = new Prismal::ParserSubProgram();
    empty.subPrograms.push_back(variant);
    program = Create(empty, &errors);
    // The list is shared by both creations and checked after the second, so the single entry
    // covers both programs.
    ASSERT_EQ(errors.GetErrors().size(), 1u);
    EXPECT_EQ(errors.GetErrors().begin()->message, "Empty program string");
    program->Release();
}

// Declares four textures on units 0 to 3 and gives each a different generation mode in the sheet,
// so each unit shows what its mode does to the channel bindings.
TEST_F(ProgramVariants, TextureChannelsFollowTheCoordinateGeneration)
{
    Prismal::ParserSubProgram parsed;
    parsed.programText = kValidText;
    const char* names[] = {"_Plain", "_Sphere", "_Object", "_Eye"};
    for (int i = 0; i < 4; ++i)
    {
        Prismal::ParserTextureParam texture;
        texture.name = names[i];
        texture.index = i;
        parsed.textureParams.push_back(texture);
    }
    auto* program = new Prismal::Program(1, -1);
    // The program takes the variant over, so BindTextureChannels can read the texture units from
    // it and match them by name with the environments in the sheet.
    program->AddSubProgram(Prismal::CreateSubProgram(parsed, nullptr, nullptr), Keywords({}));
    Prismal::PropertySheet sheet;
    const int modes[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        sheet.AddTexEnv(InternPropertyName(names[i]), Prismal::CreateTexEnvFromDeclaration(nullptr, nullptr, 2, modes[i]));

    ChannelBindings channels;
    program->BindTextureChannels(channels, &sheet);
    // The coordinate target of a unit is 5 plus its index: unit 0 uses target 5, unit 2 target 7
    // and unit 3 target 8. The value 255 marks a target without a source.
    EXPECT_EQ(channels.GetSource(5), kShaderChannelTexCoord0) << "texture 0 reads its own coordinate";
    EXPECT_EQ(channels.GetSource(3), kShaderChannelNormal) << "mode 1 reads the normal";
    EXPECT_EQ(channels.GetSource(7), 255) << "mode 2 binds nothing";
    // Unit 3 has mode 3, which reads the first texture coordinate just as mode 0 does, while mode
    // 2 on unit 2 leaves its target unbound.
    EXPECT_EQ(channels.GetSource(8), kShaderChannelTexCoord0);
    // Unit 1 would use this target, but mode 1 takes the normal through target 3 instead, so the
    // coordinate stays unbound.
    EXPECT_EQ(channels.GetSource(6), 255);
    program->Release();
}

namespace
{
    // The device of the newest context the driver gives (OpenGL ES 3.0 on Mesa).
    class ES3ProgramVariants : public NerraTest::ShaderDeviceTest
    {
    };

    // The version line follows the kind header, and the text uses in and out variables, as GLSL ES
    // 3.00 requires in place of attribute and gl_FragColor.
    const char* const kES3Text = "!!GLES3\n#version 300 es\n"
                                 "#ifdef VERTEX\nin vec4 _glesVertex;\n"
                                 "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                 "#ifdef FRAGMENT\nout lowp vec4 color;\n"
                                 "void main() { color = vec4(1.0); }\n#endif\n";
    const char* const kES3InvalidText = "!!GLES3\n#version 300 es\n"
                                        "#ifdef VERTEX\nvoid main() { gl_Position = undeclared; }\n#endif\n"
                                        "#ifdef FRAGMENT\nout lowp vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n";
}

TEST_F(ES3ProgramVariants, VersionThreeTextIsPickedByKeywords)
{
    // Without a version 3 context these texts cannot be compiled, so the test is skipped instead
    // of failing on such a driver.
    if (context.majorVersion != 3)
        GTEST_SKIP() << "no OpenGL ES 3.0 context";
    enum { A = 20, B = 21, X = 23 };
    Prismal::ParserProgram parsed;
    // The variant without keywords comes last and the one with the extra keyword first, so neither
    // of the expected winners for {A, B} and {} can win merely by standing at the front.
    const ShaderKeywordSet sets[] = {Keywords({A, B, X}), Keywords({A}), Keywords({})};
    for (ShaderKeywordSet set : sets)
    {
        auto* variant = new Prismal::ParserSubProgram();
        variant->programText = kES3Text;
        variant->keywords = set.GetMask();
        parsed.subPrograms.push_back(variant);
    }
    // Version 1.00 text belongs to the other device; an invalid variant beside a valid one goes.
    auto* other = new Prismal::ParserSubProgram();
    other->programText = kValidText;
    parsed.subPrograms.push_back(other);
    auto* invalid = new Prismal::ParserSubProgram();
    invalid->programText = kES3InvalidText;
    invalid->keywords = Keywords({A}).GetMask();
    parsed.subPrograms.push_back(invalid);

    NerraTest::LogCapture quiet;
    Prismal::Program* program = Prismal::CreateProgram(parsed, 1, -1, nullptr, nullptr);
    // The captured console text is added to the failure message, because a compile error from the
    // driver is the likeliest reason for a wrong count.
    ASSERT_EQ(program->GetSubProgramCount(), 3u) << quiet.ConsoleText();
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->FindSubProgram(Keywords({A, B})), program->GetSubProgram(1)) << "-14 against 1";
    EXPECT_EQ(program->FindSubProgram(Keywords({})), program->GetSubProgram(2));
    ShaderKeywordSet all;
    all.low = all.high = ~0u;
    // With all bits requested the scores are 3, 1 and 0, so the variant with the most keywords
    // wins. The repeated call checks the cached answer.
    EXPECT_EQ(program->FindSubProgram(all), program->GetSubProgram(0));
    EXPECT_EQ(program->FindSubProgram(all), program->GetSubProgram(0));
    program->Release();
}
