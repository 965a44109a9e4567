/*
 * Pins down the text rewriting that adds fog to a pair of GLSL sources. The small helpers that
 * find versions, insertion points and statement ends come first, then PatchGLSLForFog as a whole:
 * complete output texts, the choice of declaration keywords and output names, and the inputs it
 * turns down. The patch edits both strings in place, so the tests hand it std::string copies of
 * constant texts. The whole-text checks compare to the character, so even a change of spacing in
 * the generated code shows up here.
 */
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Properties/GLSLFogPatch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // The statement after the gl_Position write matters: it lets the expected text show that the
    // fog line lands directly behind the position and not at the end of main.
    const char* const kVertex100 = "attribute vec4 v;\nvoid main() {\n  gl_Position = v;\n  x = 1.0;\n}\n";
    const char* const kFragment100 = "precision mediump float;\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n";
}

TEST(GLSLFogPatch, TheSmallTextHelpers)
{
    EXPECT_EQ(GetGLSLVersion("#version 300 es\nvoid main(){}"), 300);
    // White space may stand before the '#', after it and before the number.
    EXPECT_EQ(GetGLSLVersion("\n\t#  version   100\n"), 100);
    // A version directive counts only as the first thing in the text; behind another directive the
    // result is 0, the same as for a text without one.
    EXPECT_EQ(GetGLSLVersion("#define A\n#version 300 es\n"), 0);
    EXPECT_EQ(GetGLSLVersion("void main(){}"), 0);
    EXPECT_EQ(GetGLSLVersion(""), 0);

    const std::string preamble = "#version 300 es\n  #define A 1\r\n\n precision highp float;";
    // Directive lines, blank lines, carriage returns and indentation are all passed over, so the
    // offset is that of the 'p' and not of the space before it.
    EXPECT_EQ(SkipGLSLPreamble(preamble, 0), preamble.find("precision"));
    // "#only" and its line break take 6 characters and the two spaces 2 more, so a text that is
    // all preamble yields its own length, 8.
    EXPECT_EQ(SkipGLSLPreamble("#only\n  ", 0), 8u);
    EXPECT_EQ(SkipGLSLPreamble(" \x01x", 0), 1u) << "a control character stops the scan";

    const std::string statements = "a = 1;\n\r\nb = 2;";
    size_t at = 0;
    EXPECT_TRUE(FindStatementEnd(statements, at));
    // The offset is both input and output. The semicolon is at 5 and the line breaks at 6 to 8, so
    // it moves to 9, the start of the next statement, and the next call goes on from there.
    EXPECT_EQ(at, statements.find('b'));
    EXPECT_FALSE(FindStatementEnd(statements, at)) << "nothing follows the last statement";
    EXPECT_EQ(at, statements.size());
    at = 0;
    EXPECT_FALSE(FindStatementEnd("no semicolon", at));

    std::string text = "aXa aXa";
    // The search starts at offset 1, so the 'a' at 0 stays single while those at 2, 4 and 6 are
    // doubled.
    ReplaceAllSubstrings(text, "a", "aa", 1);
    EXPECT_EQ(text, "aXaa aaXaa") << "inserted text is never searched again";
    // An empty search string matches at every position, so it has to be treated as nothing to
    // replace.
    ReplaceAllSubstrings(text, "", "z", 0);
    EXPECT_EQ(text, "aXaa aaXaa");

    bool first = false;
    EXPECT_TRUE(IsUniformArrayName("lights[0]", 9, 1, first));
    EXPECT_TRUE(first);
    // The flag is still true from the call before; finding it false afterwards shows that it is
    // written on a negative answer too.
    EXPECT_FALSE(IsUniformArrayName("_Color", 6, 1, first));
    EXPECT_FALSE(first);
    // The same name counts as an array once the third argument is above 1, even without an index
    // in the text.
    EXPECT_TRUE(IsUniformArrayName("_Color", 6, 2, first));
    EXPECT_FALSE(IsUniformArrayName("[0]", 3, 1, first)) << "too short to be a name with an index";
}

TEST(GLSLFogPatch, TwoVaryingsAreAllowedByTheDeviceLimit)
{
    // The caps are shared by the whole process, so a full copy is taken here and written back at
    // the end.
    Nerra::GraphicsCaps saved = Nerra::GetGraphicsCaps();
    Nerra::GetGraphicsCaps().maxVaryings = 4;
    // Two varyings present and two to be added make 4, which just fits the limit; with three
    // present the sum of 5 does not.
    EXPECT_TRUE(CanPatchFogWithTwoVaryings("varying a; varying b;"));
    EXPECT_FALSE(CanPatchFogWithTwoVaryings("varying a; varying b; varying c;"));
    EXPECT_TRUE(CanPatchFogWithTwoVaryings("varying\ta; varying\tb; varying\tc;")) << "only \"varying \" counts";
    Nerra::GetGraphicsCaps() = saved;
}

TEST(GLSLFogPatch, TheWholeTextsOfBothForms)
{
    std::string vertex = kVertex100, fragment = kFragment100;
    // Mode 1 is linear in depth: with z = -0.1 and w = 1, a gl_Position.z of 5 gives a factor of
    // 0.5, and mix then takes half fog colour and half surface colour.
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 1, false));
    EXPECT_EQ(vertex, "uniform highp vec4 _nerra_FogParams;\nvarying lowp float _nerra_FogVar;\n"
                      "attribute vec4 v;\nvoid main() {\n  gl_Position = v;\n"
                      "  _nerra_FogVar = clamp (_nerra_FogParams.z * gl_Position.z + _nerra_FogParams.w, 0.0, 1.0);\n"
                      "  x = 1.0;\n}\n");
    // The precision line is no directive: the declarations come before it.
    EXPECT_EQ(fragment, "uniform lowp vec4 _nerra_FogColor;\nvarying lowp float _nerra_FogVar;\n"
                        "precision mediump float;\nvoid main() {\nlowp vec4 _patchFragColor;\n\n"
                        "  _patchFragColor = vec4(1.0);\n"
                        "  _patchFragColor.rgb = mix (_nerra_FogColor.rgb, _patchFragColor.rgb, _nerra_FogVar); "
                        "gl_FragColor = _patchFragColor;\n\n}\n");

    vertex = "#version 300 es\n\nin vec4 v;\nvoid main() { gl_Position = v; }\n";
    fragment = "#version 300 es\nprecision mediump float;\nout vec4 _glesFragColor;\n"
               "void main() { _glesFragColor = vec4(1.0); }\n";
    // Mode 3 squares the scaled depth before exp2: x = 0.5 at depth 2 gives 1, squared 1, and a
    // factor of 0.5. With two varyings the vertex stage also premultiplies the fog colour. Setting
    // the factor's alpha to 1 makes the premultiplied alpha 0, so the fragment's own alpha comes
    // through unchanged.
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 3, true));
    EXPECT_EQ(vertex, "#version 300 es\n\nuniform highp vec4 _nerra_FogParams;\nuniform lowp vec4 _nerra_FogColor;\n"
                      "out lowp vec4 _nerra_FogColorPreMul;\nout lowp vec4 _nerra_FogVar;\n"
                      "in vec4 v;\nvoid main() { gl_Position = v;"
                      "  float _patchFog = _nerra_FogParams.x * gl_Position.z;\n"
                      "  _patchFog = _patchFog * _patchFog;\n"
                      "  _nerra_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _nerra_FogVar.a = 1.0;\n"
                      "  _nerra_FogColorPreMul = _nerra_FogColor * (vec4(1.0)-_nerra_FogVar);\n }\n");
    // The output's own declaration, before main, keeps its name.
    EXPECT_EQ(fragment, "#version 300 es\nin lowp vec4 _nerra_FogColorPreMul;\nin lowp vec4 _nerra_FogVar;\n"
                        "precision mediump float;\nout vec4 _glesFragColor;\n"
                        "void main() {\nlowp vec4 _patchFragColor;\n _patchFragColor = vec4(1.0);"
                        "\n  _glesFragColor = _patchFragColor * _nerra_FogVar + _nerra_FogColorPreMul;\n }\n");
}

TEST(GLSLFogPatch, DeclarationFormsAndOutputNames)
{
    // One pair of sources with the text expected from it. The rows with versions 150 and 149 mark
    // the boundary: from 150 on the declarations use in and out, below it varying.
    struct Case
    {
        const char* vertex;
        const char* fragment;
        bool twoVaryings;
        const char* vertexDeclaration;   // expected at the vertex text's insertion point
        const char* fragmentDeclaration; // expected at the fragment text's
        const char* output;              // the name the closing line writes
    } const cases[] = {
        // With one varying the fragment text's version decides.
        {"#version 300 es\nvoid main() { gl_Position = v; }\n", "void main() { gl_FragColor = c; }\n", false,
         "uniform highp vec4 _nerra_FogParams;\nvarying lowp float _nerra_FogVar;\n",
         "uniform lowp vec4 _nerra_FogColor;\nvarying lowp float _nerra_FogVar;\n", "gl_FragColor"},
        {"void main() { gl_Position = v; }\n", "#version 300 es\nvoid main() { _glesFragColor = c; }\n", false,
         "uniform highp vec4 _nerra_FogParams;\nout lowp float _nerra_FogVar;\n",
         "uniform lowp vec4 _nerra_FogColor;\nin lowp float _nerra_FogVar;\n", "_glesFragColor"},
        // With two the vertex text's.
        {"#version 150\nvoid main() { gl_Position = v; }\n", "void main() { gl_FragColor = c; }\n", true,
         "uniform highp vec4 _nerra_FogParams;\nuniform lowp vec4 _nerra_FogColor;\n"
         "out lowp vec4 _nerra_FogColorPreMul;\nout lowp vec4 _nerra_FogVar;\n",
         "in lowp vec4 _nerra_FogColorPreMul;\nin lowp vec4 _nerra_FogVar;\n", "gl_FragColor"},
        {"#version 149\nvoid main() { gl_Position = v; }\n", "void main() { gl_FragColor = c; }\n", true,
         "uniform highp vec4 _nerra_FogParams;\nuniform lowp vec4 _nerra_FogColor;\n"
         "varying lowp vec4 _nerra_FogColorPreMul;\nvarying lowp vec4 _nerra_FogVar;\n",
         "varying lowp vec4 _nerra_FogColorPreMul;\nvarying lowp vec4 _nerra_FogVar;\n", "gl_FragColor"},
        // "gl_FragData[0]" is tried first, even with "gl_FragColor" in a comment.
        {"void main() { gl_Position = v; }\n", "// gl_FragColor\nvoid main() { gl_FragData[0] = c; }\n", false,
         nullptr, nullptr, "gl_FragData[0]"},
        {"void main() { gl_Position = v; }\n", "void main() { _glesFragData[0] = c; }\n", false, nullptr, nullptr,
         "_glesFragData[0]"},
    };
    for (const Case& c : cases)
    {
        std::string vertex = c.vertex, fragment = c.fragment;
        SCOPED_TRACE(c.fragment);
        ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 2, c.twoVaryings));
        // Rows with null declarations check just the output name and the renamed writes.
        if (c.vertexDeclaration)
        {
            const std::string vertexDeclaration = c.vertexDeclaration, fragmentDeclaration = c.fragmentDeclaration;
            // The offset is taken from the unpatched text, because that is where the patch
            // inserts; in the patched text the declarations start at that same offset.
            EXPECT_EQ(vertex.compare(SkipGLSLPreamble(c.vertex, 0), vertexDeclaration.size(), vertexDeclaration), 0)
                << vertex;
            EXPECT_EQ(fragment.compare(SkipGLSLPreamble(c.fragment, 0), fragmentDeclaration.size(), fragmentDeclaration),
                      0)
                << fragment;
        }
        EXPECT_NE(fragment.find(std::string(c.output) + (c.twoVaryings ? " = _patchFragColor * " : " = _patchFragColor;")),
                  std::string::npos)
            << fragment;
        EXPECT_NE(fragment.find("_patchFragColor = c;"), std::string::npos) << fragment;
        // Mode 2 reads the y parameter, and its depth line is the same for both varying forms and
        // all versions in the table.
        EXPECT_NE(vertex.find("  float _patchFog = _nerra_FogParams.y * gl_Position.z;\n"), std::string::npos);
    }
}

TEST(GLSLFogPatch, TextsThatCannotBePatched)
{
    // The first seven rows spoil one of the two texts and keep a working partner; the last two
    // keep both texts and step just outside the modes 1 to 3.
    struct Case
    {
        const char* vertex;
        const char* fragment;
        int fogMode;
    } const cases[] = {
        {"void main() { x = v; }\n", kFragment100, 1},                         // no gl_Position
        {"void main() { x = 1; gl_Position = v;", kFragment100, 1},            // its statement ends the text
        {"void main() { gl_Position = v;\n\r\n", kFragment100, 1},              // only line breaks follow
        {kVertex100, "void main() { discard; }\n", 1},                          // no colour output
        {kVertex100, "gl_FragColor = c;\n", 1},                                 // no main
        {kVertex100, "void main() gl_FragColor = c;\n", 1},                     // no brace after main
        {kVertex100, "}\nvoid main() { gl_FragColor = c;\n", 1},                // no closing brace after it
        {kVertex100, kFragment100, 0},                                          // not a fog mode
        {kVertex100, kFragment100, 4},
    };
    for (const Case& c : cases)
    {
        std::string vertex = c.vertex, fragment = c.fragment;
        EXPECT_FALSE(PatchGLSLForFog(vertex, fragment, c.fogMode, false)) << c.vertex << "|" << c.fragment;
    }
}
