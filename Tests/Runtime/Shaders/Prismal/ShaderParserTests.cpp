/*
 * Runs shader source text through ParseShaderText and checks the resulting tree, the reported
 * errors with their lines, and the global parser state left behind. Text goes in through Parse,
 * often wrapped by OnePass; results are read through FirstPass, Messages or a text dump of the
 * tree. The keyword table, the current shader name and the parser globals outlive a single parse,
 * so tests that depend on keyword numbers reset the table first, and the driver tests check what a
 * failed parse or a shutdown leaves in the globals.
 */
#include "Runtime/Files/File.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/ParserTree.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Prismal/ShaderParseDriver.h"
#include "Runtime/Shaders/Prismal/ShaderParserGlobals.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Tests/Runtime/Shaders/Prismal/ParserTreeDump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include "Tools/BuildPaths/BuildPaths.h"

using namespace Prismal;

namespace
{
    // The platform number decides which sub-programs are kept. With 8, one that lists only
    // "glesdesktop " is dropped; with 11, none is.
    const int kPlatformES2 = 8;
    const int kPlatformES3 = 11;

    std::string DataPath(const char* name)
    {
        return NerraBuild::SourcePath(std::string("Tests/Runtime/Shaders/Prismal/Data/") + name);
    }

    std::string ReadText(const std::string& path)
    {
        // Binary mode keeps line ends as stored, since dumps are compared byte for byte. A file
        // that cannot be opened gives an empty text, not an error, so callers must check for that.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<ParserShader> Parse(const std::string& text, ShaderErrors& errors, int platform = kPlatformES2)
    {
        // The caller owns the returned tree. A failed parse gives null, and the reason is then in
        // errors.
        return std::unique_ptr<ParserShader>(ParseShaderText(text.data(), text.size(), platform, errors));
    }

    // A shader of one pass holding the given state and stages.
    std::string OnePass(const std::string& body)
    {
        return "Shader \"T\" { SubShader { Pass { " + body + " } } }";
    }

    const ParserPass& FirstPass(const ParserShader& shader)
    {
        // The cast is unchecked: the first entry must be an ordinary pass. An empty subshader or
        // pass list throws from at().
        return static_cast<const ParserPass&>(*shader.subShaders.at(0)->passes.at(0));
    }

    std::string Messages(const ShaderErrors& errors)
    {
        // The set's order decides the text: errors come before warnings, then lower lines, then
        // message text. Equal entries appear once.
        std::string text;
        for (const ShaderErrors::ShaderError& e : errors.GetErrors())
            text += e.message + "@" + std::to_string(e.line) + ";";
        return text;
    }
}

TEST(ShaderParser, EveryConstructParsesIntoTheGoldenTree)
{
    // Keyword indices in the dump start after the built-ins.
    CleanupShaderKeywords();
    const std::string text = ReadText(DataPath("Everything.shader"));
    ASSERT_FALSE(text.empty());
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader = Parse(text, errors);
    ASSERT_NE(shader, nullptr) << Messages(errors);
    EXPECT_TRUE(errors.IsEmpty()) << Messages(errors);
    const std::string dump = NerraTest::ParserTreeDump::Dump(*shader);
    const std::string golden = ReadText(DataPath("Everything.gles.txt"));
    EXPECT_EQ(dump, golden);
    // On a mismatch the actual dump is written beside the golden file, so the two can be compared.
    if (dump != golden)
        std::ofstream(DataPath("Everything.gles.actual.txt"), std::ios::binary) << dump;
    EXPECT_EQ(GetCurrentShaderName(), "Tests/Everything");

    // On a kind without a platform name every sub-program stays.
    std::unique_ptr<ParserShader> es3 = Parse(text, errors, kPlatformES3);
    ASSERT_NE(es3, nullptr);
    const ParserPass& pass = FirstPass(*es3);
    ASSERT_NE(pass.programs[1], nullptr);
    // The same text gives two sub-programs here but one for the ES 2 parse, whose tree is checked
    // again below to show that the second parse left it alone.
    ASSERT_EQ(pass.programs[1]->subPrograms.size(), 2u);
    EXPECT_EQ(pass.programs[1]->subPrograms[1]->programText, "#version 300 es");
    EXPECT_EQ(pass.programs[2]->subPrograms.size(), 2u);
    EXPECT_EQ(FirstPass(*shader).programs[1]->subPrograms.size(), 1u);
}

TEST(ShaderParser, StateRulesAndBlocks)
{
    struct Case
    {
        std::string body;
        std::string expected;   // a line of the pass's dump
    };
    // Each body sets a few values and the rest of the line shows defaults, such as ztest 4, zwrite
    // 1 and cull 2. A bracketed name is kept as a reference in place of a number. Two blend
    // factors serve both colour and alpha, so SrcAlpha OneMinusSrcAlpha gives 5 10, 5 10. A colour
    // of three components gets 1 as its fourth. Fractions are cut toward zero: 12.9 becomes 12 and
    // -3.7 becomes -3. A second Material block adds to the first and does not reset it.
    const Case cases[] = {
        {"ZTest On", "ztest 4 zwrite 1 alphatest 0 ref 0 cull 2"},
        {"ZTest Off", "ztest 0 zwrite 1 alphatest 0 ref 0 cull 2"},
        {"AlphaTest On 0.5", "ztest 4 zwrite 1 alphatest 4 ref 0.5 cull 2"},
        {"AlphaTest Off Cull Front", "ztest 4 zwrite 1 alphatest 0 ref 0 cull 1"},
        {"ZWrite [_ZW] Cull [_Cull]", "ztest 4 zwrite [_ZW] alphatest 0 ref 0 cull [_Cull]"},
        {"Blend Off", "blend 1 0, 1 0 op 0, 0 colormask 15"},
        {"Blend SrcAlpha OneMinusSrcAlpha", "blend 5 10, 5 10 op 0, 0 colormask 15"},
        {"Blend [_S] [_D] BlendOp Max ColorMask [_M]", "blend [_S] [_D], [_S] [_D] op 4, 4 colormask [_M]"},
        {"ColorMask Off", "blend 1 0, 1 0 op 0, 0 colormask 0"},
        {"Color [_Tint]", "color (0, 0, 0, 0) whole [_Tint] name \"_Tint\""},
        {"Color (1, 2, 3)", "color (1, 2, 3, 1)"},
        {"Material { Diffuse (1,1,1,1) } Material { Ambient (2,2,2) }",
         "material diffuse (1, 1, 1, 1) ambient (2, 2, 2, 1)"},
        {"Fog { Color (1,1,1,1) }", "fog mode -1 start [nerra_FogStart] end [nerra_FogEnd] density "
                                    "[nerra_FogDensity] color (1, 1, 1, 1)"},
        {"Stencil { Comp Never Pass [_P] }", "stencil pass [_P] fail 0 zfail 0 comp 1"},
        {"LOD 12.9 Name \"mixed Case\"", "name \"MIXED CASE\" lod 12 tags { }"},
        {"GpuProgramID -3.7 ColorMaterial Emission",
         "gpuprogramid -3 colormaterial 1 channels targets 0x0 sources 0x0"},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        std::unique_ptr<ParserShader> shader = Parse(OnePass(c.body), errors);
        ASSERT_NE(shader, nullptr) << c.body << ": " << Messages(errors);
        const std::string dump = NerraTest::ParserTreeDump::Dump(*shader);
        // The six spaces match the indentation of a pass's lines. The line end stops a partial
        // match, such as "colormask 1" being found in "colormask 15".
        EXPECT_NE(dump.find("      " + c.expected + "\n"), std::string::npos) << c.body << "\n" << dump;
    }
}

TEST(ShaderParser, PropertiesTagsBindingsAndCombiners)
{
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader = Parse(
        "Shader \"P\" { Properties { _V (\"v\", Float) = (1,2,3,4) _T (\"t\", 2D) = \"white\" { Cube } }"
        " SubShader { Tags { \"Queue\"=\"Geometry\" \"Queue\"=\"Overlay\" } Pass {"
        " Tags { \"QUEUE\"=\"Background\" \"Extra\"=\"1\" }"
        " BindChannels { Bind \"tangent\", normal Bind \"Color\", color }"
        " SetTexture [_T] { Combine texture * primary double } } } }",
        errors);
    ASSERT_NE(shader, nullptr) << Messages(errors);
    EXPECT_EQ(Messages(errors), "Invalid channel binding (5 to 3)@0;");
    ASSERT_EQ(shader->properties.size(), 2u);
    // The property is declared Float, but its default of four components makes it a vector.
    EXPECT_EQ(shader->properties[0].type, ParserProperty::kVector);
    EXPECT_EQ(shader->properties[0].defaults[3], 4.0f);
    EXPECT_EQ(shader->properties[1].texDimension, 2);
    EXPECT_EQ(shader->properties[1].texDefaultName, "white");

    const ParserPass& pass = FirstPass(*shader);
    // Inside one list a later key replaces the value; the pass keeps what the subshader set.
    EXPECT_EQ(GetShaderTagName(pass.state.tags.at(GetShaderTag("queue"))), std::string("Overlay"));
    EXPECT_EQ(GetShaderTagName(pass.state.tags.at(GetShaderTag("extra"))), std::string("1"));
    // The source array is indexed by target. The rejected binding leaves target 3 at -1, while the
    // accepted one fills target 2 and sets only bit 2 of the mask.
    EXPECT_EQ(pass.state.channels.source[3], -1);
    EXPECT_EQ(pass.state.channels.source[2], kParserSourceColor);
    EXPECT_EQ(pass.state.channels.targetMask, 1u << 2);
    ASSERT_EQ(pass.stages.size(), 1u);
    // A single Combine without a separate alpha part gives both combiners the same value.
    EXPECT_EQ(pass.stages[0].colorCombiner, 0x02010103u);
    EXPECT_EQ(pass.stages[0].alphaCombiner, 0x02010103u);
    EXPECT_EQ(pass.stages[0].texture, InternPropertyName("_T"));
}

TEST(ShaderParser, TagsAndLODAfterTheLastPassReachTheSubshader)
{
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader =
        Parse("Shader \"A\" { SubShader { Tags { \"Queue\"=\"Geometry\" } Pass { } Pass { }"
              " Tags { \"RenderType\"=\"Opaque\" \"Queue\"=\"Overlay\" } LOD 250 }"
              " SubShader { Pass { } LOD 100 } }",
              errors);
    ASSERT_NE(shader, nullptr) << Messages(errors);
    ASSERT_EQ(shader->subShaders.size(), 2u);
    const ParserSubShader& first = *shader->subShaders[0];
    EXPECT_EQ(first.passes.size(), 2u);
    EXPECT_EQ(first.lod, 250);
    EXPECT_EQ(GetShaderTagName(first.tags.at(GetShaderTag("rendertype"))), std::string("Opaque"));
    // Merged as tags before a pass are: a key already set keeps its value.
    EXPECT_EQ(GetShaderTagName(first.tags.at(GetShaderTag("queue"))), std::string("Geometry"));
    // The passes keep what was set before them.
    EXPECT_EQ(GetShaderTagName(FirstPass(*shader).state.tags.at(GetShaderTag("queue"))), std::string("Geometry"));
    // The count is tested because the tag must be absent from the pass, not merely different.
    EXPECT_EQ(FirstPass(*shader).state.tags.count(GetShaderTag("rendertype")), 0u);
    // The LOD belongs to the subshader it stands in: 250 for the first does not carry over into
    // the second.
    EXPECT_EQ(shader->subShaders[1]->lod, 100);
    EXPECT_TRUE(Messages(errors).empty()) << Messages(errors);
}

TEST(ShaderParseDriver, ABareMessageDirectiveAtTheEndIsUnterminatedNotAName)
{
    for (const char* directive : {"#warning", "#error", "#WARNING"})
    {
        SCOPED_TRACE(directive);
        // Index 0 is the "#", so the letter after it tells the two directives apart in either
        // case.
        const bool warning = directive[1] == 'w' || directive[1] == 'W';
        ShaderErrors errors;
        // After a complete shader the early end of the tokens does not fail the parse.
        std::unique_ptr<ParserShader> shader = Parse(OnePass("") + "\n" + directive, errors);
        EXPECT_NE(shader, nullptr);
        EXPECT_EQ(Messages(errors), std::string("Parse error: ") +
                                        (warning ? "#warning not terminated" : "#error not terminated") + "@2;");
        // Inside the shader it ends the tokens early.
        ShaderErrors inside;
        EXPECT_EQ(Parse(std::string("Shader \"A\" { ") + directive, inside), nullptr);
        // Only part of the message is searched for, so a further error from the broken-off shader
        // does not matter.
        EXPECT_NE(Messages(inside).find("not terminated"), std::string::npos) << Messages(inside);
    }
}

TEST(ShaderParser, ProgramSlotsKeepTheLastOfAKindAndReportTheRest)
{
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader = Parse(
        "Shader \"P\" { SubShader {"
        " Program \"vp\" { SubProgram { \"outside\" } }"
        " Pass { Program \"vp\" { SubProgram { \"first\" } }\n"
        " Program \"vp\" { SubProgram { \"second\" } }\n"
        " Program \"xp\" { SubProgram { \"odd\" } } } } }",
        errors);
    ASSERT_NE(shader, nullptr) << Messages(errors);
    EXPECT_EQ(Messages(errors), "Shader program of type 'vp' already exists@2;Shader program had errors@3;");
    const ParserPass& pass = FirstPass(*shader);
    ASSERT_NE(pass.programs[1], nullptr);
    // The repeated program is reported and still replaces the earlier one.
    EXPECT_EQ(pass.programs[1]->subPrograms.at(0)->programText, "second");
    for (int slot : {0, 2, 3, 4, 5})
        EXPECT_EQ(pass.programs[slot], nullptr);
}

TEST(ShaderParser, SubProgramKeywordsAndPlatforms)
{
    // The exact keyword bits below hold only from a fresh table, because names registered by an
    // earlier test would move the first free number.
    CleanupShaderKeywords();
    const std::string text = "Shader \"K\" { SubShader { Pass { Program \"vp\" {"
                             " SubProgram \"gles glesdesktop \" { Keywords { \"LIGHTMAP_ON\" \"NEW_ONE\" } \"a\" }"
                             " SubProgram \"glesdesktop \" { Keywords { \"SKIPPED\" } \"b\" } } } } }";
    ShaderErrors errors;
    std::unique_ptr<ParserShader> es2 = Parse(text, errors, kPlatformES2);
    ASSERT_NE(es2, nullptr) << Messages(errors);
    ASSERT_EQ(FirstPass(*es2).programs[1]->subPrograms.size(), 1u);
    // Each keyword sets the bit at its own index, here 13 and 19.
    EXPECT_EQ(FirstPass(*es2).programs[1]->subPrograms[0]->keywords, (1ull << 13) | (1ull << 19));
    // A skipped sub-program's keyword list is only read.
    EXPECT_EQ(GetShaderKeywordIndex("SKIPPED"), 20);

    // Kind 8 needs "gles" as a whole name, so "glesdesktop ", which merely begins with it, does
    // not count. A null list restricts nothing.
    EXPECT_TRUE(SubProgramPlatformMismatch(8, "glesdesktop "));
    EXPECT_FALSE(SubProgramPlatformMismatch(8, "gles glesdesktop "));
    EXPECT_FALSE(SubProgramPlatformMismatch(10, "glesdesktop "));
    EXPECT_FALSE(SubProgramPlatformMismatch(8, nullptr));
    // These kinds are not filtered, so even a name that fits no platform is accepted.
    for (int kind : {4, 5, 7, 11, 15, -1})
        EXPECT_FALSE(SubProgramPlatformMismatch(kind, "xyz")) << kind;
    EXPECT_TRUE(SubProgramPlatformMismatch(0, "OPENGL"));
    CleanupShaderKeywords();
}

TEST(ShaderParseDriver, FailuresReportTheirLinesAndLeaveNoState)
{
    struct Case
    {
        std::string text;
        std::string messages;
    };
    const Case cases[] = {
        {"", "Parse error: syntax error@1;"},
        {"\xEF\xBB\xBF", "Parse error: syntax error@1;"},
        {"Shader \"A\" {\n#LINE 20\nSubShader { Pass { ZTest Sometimes } } }", "Parse error: syntax error@20;"},
        {"Shader \"A\" { SubShader { Pass { SetTexture [_X] { Combine texture * } } } }",
         "Parse error: syntax error@1;"},
        {"Shader \"A\" { Properties { _C (\"c\", Color) = (1,1,1,1) _T (\"t\", 2D) = \"white\"\n"
         " _R (\"r\", Range (0, 1)) = 0 } }",
         "Parse error: syntax error@2;"},
        {"Shader \"A\" { /* open", "Parse error: Block comment not closed (EOF in comment)@1;"
                                  "Parse error: syntax error@1;"},
        {"Shader \"A\" { SubShader { Pass { Material { Diffuse (1,1,1,1) Fog", "Parse error: syntax error@1;"},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        EXPECT_EQ(Parse(c.text, errors), nullptr) << c.text;
        EXPECT_EQ(Messages(errors), c.messages) << c.text;
        // A failed parse must drop its saved states, its unfinished tree and the strings held for
        // tokens, or the next parse would start among the remains.
        EXPECT_TRUE(GetShaderParserGlobals().stateStack.empty());
        EXPECT_EQ(GetShaderParserGlobals().shader, nullptr);
        EXPECT_EQ(GetShaderParserGlobals().tempStrings, nullptr);

        // The next parse starts from the defaults.
        ShaderErrors next;
        std::unique_ptr<ParserShader> shader = Parse(OnePass(""), next);
        ASSERT_NE(shader, nullptr) << Messages(next);
        // The fog values default to references to built-in properties, not to numbers, so a name
        // left over from an earlier shader would show here.
        const ParserShaderState& state = FirstPass(*shader).state;
        EXPECT_EQ(state.zTest.val, 4.0f);
        EXPECT_EQ(state.srcBlend.val, 1.0f);
        EXPECT_TRUE(state.tags.empty());
        EXPECT_EQ(state.fogMode, -1);
        EXPECT_EQ(state.fogColor.ref, InternPropertyName("nerra_FogColor"));
        EXPECT_EQ(state.fogStart.ref, InternPropertyName("nerra_FogStart"));
        EXPECT_EQ(state.fogEnd.ref, InternPropertyName("nerra_FogEnd"));
        EXPECT_EQ(state.fogDensity.ref, InternPropertyName("nerra_FogDensity"));
        // The failed shader's name, where it got as far as one, has been replaced.
        EXPECT_EQ(GetCurrentShaderName(), "T");
    }
}

TEST(ShaderParseDriver, AByteOrderMarkIsSkippedAndWarningsDoNotFail)
{
    ShaderErrors errors;
    const std::string text = OnePass("Cull Off\n#warning careful\n");
    std::unique_ptr<ParserShader> plain = Parse(text, errors);
    std::unique_ptr<ParserShader> marked = Parse("\xEF\xBB\xBF" + text, errors);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(NerraTest::ParserTreeDump::Dump(*plain), NerraTest::ParserTreeDump::Dump(*marked));
    // Both parses give the same warning, and equal entries are held once.
    EXPECT_EQ(Messages(errors), "careful@2;");
    EXPECT_FALSE(errors.HasErrors());
}

TEST(ShaderParseDriver, NestingPastTheParserStackIsExhaustedNotACrash)
{
    std::string text = "Shader \"Deep\" { ";
    // Each opening is valid by itself, so depth is what stops the parse. The limit is reached
    // before the text runs out; otherwise the message would be a syntax error.
    for (int i = 0; i < 3000; ++i)
        text += "Category { ";
    ShaderErrors errors;
    EXPECT_EQ(Parse(text, errors), nullptr);
    EXPECT_EQ(Messages(errors), "Parse error: memory exhausted@1;");
    EXPECT_TRUE(GetShaderParserGlobals().stateStack.empty());
}

TEST(ShaderParseDriver, ShutdownEmptiesTheNameTheStackAndPendingPrograms)
{
    ShaderErrors errors;
    // A program outside any pass stays pending until a pass opens.
    std::unique_ptr<ParserShader> shader =
        Parse("Shader \"Pending\" { SubShader { Program \"vp\" { SubProgram { \"p\" } } UsePass \"x\" } }", errors);
    ASSERT_NE(shader, nullptr) << Messages(errors);
    // UsePass does not open a pass, so nothing takes the waiting program and it is still in slot 1
    // after the parse.
    EXPECT_NE(GetShaderParserGlobals().pendingPrograms[1], nullptr);
    EXPECT_EQ(GetCurrentShaderName(), "Pending");
    CleanupShaderParser();
    EXPECT_EQ(GetShaderParserGlobals().pendingPrograms[1], nullptr);
    EXPECT_EQ(GetCurrentShaderName(), "");
}
