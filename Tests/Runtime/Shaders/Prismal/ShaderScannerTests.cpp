#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Prismal/ShaderParserGlobals.h"

#include "ShaderParser.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace Prismal;

namespace
{
    // The tokens of a text: numbers for named tokens, 'c' for characters, a value after ':' and, with
    // lines set, the line after '@'.
    std::string Scan(const std::string& text, ShaderErrors& errors, bool lines = false)
    {
        ShaderParserGlobals& g = GetShaderParserGlobals();
        g.errors = &errors;
        StartShaderScan(text.data(), text.size());
        std::string out;
        // As the parser reads them: a negative byte value ends the input as 0 does.
        for (int token = ScanShaderToken(); token > 0; token = ScanShaderToken())
        {
            if (!out.empty())
                out += ' ';
            if (token < 256)
                out += std::string("'") + char(token) + "'";
            else
                out += std::to_string(token);
            switch (token)
            {
            case T_IDENT:
            case T_STRING:
            case T_BRACKETED:
                out += ":" + std::string(yylval.str);
                ReleaseTempString(yylval.str);
                break;
            case T_NUMBER: {
                char number[32];
                std::snprintf(number, sizeof(number), ":%g", yylval.fval);
                out += number;
                break;
            }
            case T_COLORMASK: case T_CULLMODE: case T_BLENDFACTOR: case T_BLENDOPVALUE: case T_CMPFUNC:
            case T_TEXGENMODE: case T_COLORMASKVALUE: case T_CHANNEL: case T_FOGMODE: case T_COMBINESRC:
            case T_TEXDIM: case T_COLORMATERIALMODE: case T_STENCILOP:
                out += "=" + std::to_string(yylval.ival);
                break;
            default:
                break;
            }
            if (lines)
                out += "@" + std::to_string(g.line);
        }
        EndShaderScan();
        g.errors = nullptr;
        return out;
    }

    std::string Scan(const std::string& text, bool lines = false)
    {
        ShaderErrors errors;
        return Scan(text, errors, lines);
    }
}

TEST(ShaderScanner, KeywordsStatesAndLexemes)
{
    using namespace std::string_literals;
    struct Case
    {
        std::string text;
        const char* tokens;
    };
    const Case cases[] = {
        // Keywords in any case; a following name character makes a name.
        {"subshader SUBSHADER SubShader subshaderX", "276 276 276 339:subshaderX"},
        {"Shader shader#1 _x", "258 339:shader#1 339:_x"},
        // A texture dimension without its option block leaves the texture state: "color" and "range" are names.
        {"2D color range", "352=2 339:color 339:range"},
        {"2D { } color range", "352=2 '{' '}' 279 291"},
        // A bracketed name keeps the compare state, whose keywords stay recognised with the common ones.
        {"ztest [_Z] lighting less", "263 341:_Z 281 346=2"},
        {"ztest less less", "263 346=2 339:less"},
        {"alphatest on", "264 321"},
        // Numbers: no "+", no exponent, a lone point after digits.
        {"+1 1e5 3. .5 -2.25 - 4", "'+' 342:1 342:1 339:e5 342:3 342:0.5 342:-2.25 '-' 342:4"},
        // Colour masks; a longer word or a bracketed name keeps the state.
        {"colormask RGB", "268=0 348=14"},
        {"ColorMask 0 a", "268=0 348=0 339:a"},
        {"colormask rgbx a", "268=0 339:rgbx 348=1"},
        {"colormask [_M] A", "268=0 341:_M 348=1"},
        // Combine sources take exactly one blank.
        {"settexture previous alpha", "275 351=4"},
        {"settexture previous  alpha", "275 351=0 339:alpha"},
        {"settexture one - texture alpha } one", "275 271 '-' 351=5 '}' 344=1"},
        // Blend factors and operations.
        {"constantcolor constantalpha oneminusconstantcolor oneminusconstantalpha srcalphasaturate",
         "344=1 344=1 344=0 344=0 344=9"},
        {"blendop logicalorinverted revsub", "267 345=20 345=2"},
        // Channels.
        {"bind \"v\", texcoord3 bind \"t\", attr15 bind \"c\", color bind \"n\", attr9",
         "298 340:v ',' 349=8 298 340:t ',' 349=28 298 340:c ',' 349=2 298 340:n ',' 349=22"},
        {"settexture bind vertex", "275 298 339:vertex"},
        // Fog, stencil and colour-material states.
        {"fog { mode exp2 color (1) off } off", "300 '{' 320 350=3 279 '(' 342:1 ')' 350=0 '}' 322"},
        {"stencil { comp always pass decrwrap zfailback keep } pass",
         "323 '{' 327 346=8 328 354=7 338 354=0 '}' 259"},
        {"colormaterial ambient, junk 7 AmbientAndDiffuse x", "293 353=2 339:x"},
        {"colormaterial emissionx", "293 353=1 339:x"},
        {"texgen", "339:texgen"},
        {"settexture texgen cubenormal cube", "275 277 347=5 352=4"},
        // Brackets, strings and other bytes.
        {"[_A b(1,2).c] [1x] \"q\" = *", "341:_A b(1,2).c '[' 342:1 339:x ']' 340:q '=' '*'"},
        {"// comment\nx", "339:x"},
        {"a \x80 b", "339:a"},
        {"a \0 b"s, "339:a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
}

TEST(ShaderScanner, LinesDirectivesAndComments)
{
    struct Case
    {
        std::string text;
        const char* tokens;
    };
    const Case cases[] = {
        {"a\r\nb\n\rc\rd\ne", "339:a@1 339:b@2 339:c@3 339:d@4 339:e@5"},
        {"a\n\r\nb", "339:a@1 339:b@3"},
        {"\"one\ntwo\nthree\" x", "340:one\ntwo\nthree@3 339:x@3"},
        {"#LINE 20\nx\ny", "339:x@20 339:y@21"},
        // The character that ends the number is consumed with the directive; the next line end counts.
        {"#line 1 2 3x\ny", "339:y@124"},
        {"#LINE\ty z", "339:z@0"},
        // A directive that reaches the end of the text ends the tokens.
        {"a #LINE 12", "339:a@1"},
        {"a #line", "339:a@1 339:#line@1"},
        {"#LINE20 x", "339:#LINE20@1 339:x@1"},
        {"/* a /* b\n */ c\n */ x", "339:x@3"},
        {"/* a */* x */ y", "'*'@1 339:x@1 '*'@1 '/'@1 339:y@1"},
        // A "*" right after an inner close opens a new level.
        {"/* a /* b */* c */ d */ y", "339:y@1"},
        {"/*\r\r*/ x /*\r\n*/ y", "339:x@3 339:y@4"},
        // A message directive's line end is consumed uncounted, in either two-byte form.
        {"a\n#warning w\r\nb\n#error e\nc\n#warning w\n\rd", "339:a@1 339:b@2 339:c@3 339:d@4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.text, true), c.tokens) << c.text;
}

TEST(ShaderScanner, DirectivesAndUnclosedCommentsReportTheirLines)
{
    struct Case
    {
        std::string text;
        const char* tokens;
        const char* message;
        int line;
        bool warning;
    };
    const Case cases[] = {
        {"a\n#warning  look here\nb", "339:a 339:b", "look here", 2, true},
        {"#error broken\r\nb", "339:b", "broken", 1, false},
        {"a\n#warning\nb", "339:a", "Parse error: #warning not terminated", 2, false},
        {"#error no line end", "", "Parse error: #error not terminated", 1, false},
        {"a\n/* open\n", "339:a", "Parse error: Block comment not closed (EOF in comment)", 3, false},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        EXPECT_EQ(Scan(c.text, errors), c.tokens) << c.text;
        ASSERT_EQ(errors.GetErrors().size(), 1u) << c.text;
        const ShaderErrors::ShaderError& error = *errors.GetErrors().begin();
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.warning, c.warning);
        EXPECT_EQ(error.code, -1);
    }
}

TEST(ShaderErrors, AnOrderedSetWithErrorsFirst)
{
    ShaderErrors errors;
    AddShaderError(errors, "b", 3, true);
    AddShaderError(errors, "b", 2, false);
    AddShaderError(errors, "a", 2, false);
    AddShaderError(errors, "a", 2, false);
    AddShaderError(errors, "kept", 1, true, true);
    ASSERT_EQ(errors.GetErrors().size(), 4u);
    std::string order;
    for (const ShaderErrors::ShaderError& e : errors.GetErrors())
        order += e.message + std::to_string(e.line) + (e.warning ? "w " : " ");
    EXPECT_EQ(order, "a2 b2 kept1w b3w ");
    EXPECT_TRUE(errors.HasErrors());
    errors.ClearForParse();
    ASSERT_EQ(errors.GetErrors().size(), 1u);
    EXPECT_FALSE(errors.HasErrors());
}
