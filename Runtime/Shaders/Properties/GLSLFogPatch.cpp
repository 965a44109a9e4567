/*
 * Adds fog to a pair of GLSL texts by plain text search and insertion, without parsing them.
 * Declarations go in after the preamble, the fog factor after the vertex statement that first
 * mentions gl_Position, and the fragment's output is redirected to a temporary that is blended
 * with the fog colour at the end of main. Constant tables supply the inserted text, chosen by
 * language form, fog mode and the number of varyings.
 */
#include "Runtime/Shaders/Properties/GLSLFogPatch.h"

#include "Runtime/Graphics/GraphicsCaps.h"

#include <cstdlib>
#include <cstring>

namespace
{
    bool IsGlslSpace(char c)
    {
        return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
    }

    size_t SkipSpace(const std::string& text, size_t at)
    {
        while (at < text.size() && IsGlslSpace(text[at]))
            ++at;
        return at;
    }

    const char* const kFogOutputNames[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor"};

    // Declarations by [twoVaryings][out/in forms]: vertex, then fragment.
    const char* const kFogDeclarations[2][2][2] = {
        {{"uniform highp vec4 _nerra_FogParams;\nvarying lowp float _nerra_FogVar;\n",
          "uniform lowp vec4 _nerra_FogColor;\nvarying lowp float _nerra_FogVar;\n"},
         {"uniform highp vec4 _nerra_FogParams;\nout lowp float _nerra_FogVar;\n",
          "uniform lowp vec4 _nerra_FogColor;\nin lowp float _nerra_FogVar;\n"}},
        {{"uniform highp vec4 _nerra_FogParams;\nuniform lowp vec4 _nerra_FogColor;\n"
          "varying lowp vec4 _nerra_FogColorPreMul;\nvarying lowp vec4 _nerra_FogVar;\n",
          "varying lowp vec4 _nerra_FogColorPreMul;\nvarying lowp vec4 _nerra_FogVar;\n"},
         {"uniform highp vec4 _nerra_FogParams;\nuniform lowp vec4 _nerra_FogColor;\n"
          "out lowp vec4 _nerra_FogColorPreMul;\nout lowp vec4 _nerra_FogVar;\n",
          "in lowp vec4 _nerra_FogColorPreMul;\nin lowp vec4 _nerra_FogVar;\n"}}};

    // The fog factor computation by [fog mode - 1][twoVaryings].
    const char* const kFogComputations[3][2] = {
        {"  _nerra_FogVar = clamp (_nerra_FogParams.z * gl_Position.z + _nerra_FogParams.w, 0.0, 1.0);\n",
         "  _nerra_FogVar = vec4(clamp (_nerra_FogParams.z * gl_Position.z + _nerra_FogParams.w, 0.0, 1.0)); "
         "_nerra_FogVar.a = 1.0;\n"
         "  _nerra_FogColorPreMul = _nerra_FogColor * (vec4(1.0)-_nerra_FogVar);\n"},
        {"  float _patchFog = _nerra_FogParams.y * gl_Position.z;\n"
         "  _nerra_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
         "  float _patchFog = _nerra_FogParams.y * gl_Position.z;\n"
         "  _nerra_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _nerra_FogVar.a = 1.0;\n"
         "  _nerra_FogColorPreMul = _nerra_FogColor * (vec4(1.0)-_nerra_FogVar);\n"},
        {"  float _patchFog = _nerra_FogParams.x * gl_Position.z;\n"
         "  _patchFog = _patchFog * _patchFog;\n"
         "  _nerra_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
         "  float _patchFog = _nerra_FogParams.x * gl_Position.z;\n"
         "  _patchFog = _patchFog * _patchFog;\n"
         "  _nerra_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _nerra_FogVar.a = 1.0;\n"
         "  _nerra_FogColorPreMul = _nerra_FogColor * (vec4(1.0)-_nerra_FogVar);\n"}};
}

bool CanPatchFogWithTwoVaryings(const std::string& vertexSource)
{
    int count = 0;
    // The step of 8 is the length of the searched word with its space. With maxVaryings at 8, six
    // matches pass (6 + 2 = 8) and seven do not.
    for (size_t at = vertexSource.find("varying "); at != std::string::npos; at = vertexSource.find("varying ", at + 8))
        ++count;
    return count + 2 <= Nerra::GetGraphicsCaps().maxVaryings;
}

int GetGLSLVersion(const std::string& source)
{
    size_t at = SkipSpace(source, 0);
    if (at >= source.size() || source[at] != '#')
        return 0;
    at = SkipSpace(source, at + 1);
    // White space is accepted before and after the '#', so "# version 300 es" gives 300; atoi
    // stops at the first character that is no digit.
    if (source.compare(at, 7, "version") != 0)
        return 0;
    at = SkipSpace(source, at + 7);
    return std::atoi(source.c_str() + at);
}

size_t SkipGLSLPreamble(const std::string& source, size_t start)
{
    size_t at = start;
    while (at < source.size())
    {
        const char c = source[at];
        if (IsGlslSpace(c))
            ++at;
        else if (c == '#')
        {
            // Stops on the line break itself, which the white space branch then consumes on the
            // next round.
            while (at < source.size() && source[at] != '\n' && source[at] != '\r')
                ++at;
        }
        else
            return at;
    }
    return source.size();
}

bool FindStatementEnd(const std::string& source, size_t& position)
{
    // With no ';' left the position becomes the text's size and the result is false. For
    // "gl_Position = p;\n}" it ends on the '}' and the result is true.
    size_t at = source.find(';', position);
    at = at == std::string::npos ? source.size() : at + 1;
    while (at < source.size() && (source[at] == '\n' || source[at] == '\r'))
        ++at;
    position = at;
    return at < source.size();
}

void ReplaceAllSubstrings(std::string& text, const std::string& from, const std::string& to, size_t start)
{
    // An empty pattern is found at any position, so the loop below would never end.
    if (from.empty())
        return;
    for (size_t at = text.find(from, start); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool IsUniformArrayName(const char* name, size_t length, int size, bool& endsWithFirstIndex)
{
    // A length of at least 4 demands a character before the index: "a[0]" passes, a bare "[0]"
    // does not. The flag is set even when size alone already decides the answer.
    endsWithFirstIndex = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    return size > 1 || endsWithFirstIndex;
}

bool PatchGLSLForFog(std::string& vertexSource, std::string& fragmentSource, int fogMode, bool twoVaryings)
{
    // The mode minus one selects a row of the three-row computation table, so other values must
    // stop here, before either text is changed.
    if (fogMode < 1 || fogMode > 3)
        return false;
    const size_t vertexAt = SkipGLSLPreamble(vertexSource, 0);
    const size_t fragmentAt = SkipGLSLPreamble(fragmentSource, 0);
    // One text decides the form for both, so the two must be written in the same language version:
    // 100 selects varying, 300 selects out and in.
    const int version = GetGLSLVersion(twoVaryings ? vertexSource : fragmentSource);
    const int form = version > 149 ? 1 : 0;
    vertexSource.insert(vertexAt, kFogDeclarations[twoVaryings][form][0]);
    fragmentSource.insert(fragmentAt, kFogDeclarations[twoVaryings][form][1]);

    size_t position = vertexSource.find("gl_Position");
    if (position == std::string::npos || !FindStatementEnd(vertexSource, position))
        return false;
    // The formulas read gl_Position.z, so they must follow its assignment. A factor of 1 leaves
    // the colour unfogged and 0 gives pure fog: where parameter times depth is 2, mode 2 yields
    // exp2(-2) = 0.25 and mode 3 squares first, yielding exp2(-4) = 0.0625.
    vertexSource.insert(position, kFogComputations[fogMode - 1][twoVaryings]);

    const char* output = nullptr;
    // When a text mentions several outputs, the earliest in the table wins, not the earliest in
    // the text.
    for (const char* name : kFogOutputNames)
        if (fragmentSource.find(name) != std::string::npos)
        {
            output = name;
            break;
        }
    if (output == nullptr)
        return false;

    // Without main, its brace or a closing brace there is nowhere to put the temporary and the blend.
    const size_t main = fragmentSource.find("main");
    const size_t brace = main == std::string::npos ? std::string::npos : fragmentSource.find('{', main);
    if (brace == std::string::npos)
        return false;
    const char* const temporary = "\nlowp vec4 _patchFragColor;\n";
    fragmentSource.insert(brace + 1, temporary);
    // Starting after the brace leaves a declaration of the output above main as it was. This must
    // run before the closing blend is inserted, or the blend would assign to the temporary instead
    // of the real output.
    ReplaceAllSubstrings(fragmentSource, output, "_patchFragColor", brace + 1);

    const size_t last = fragmentSource.rfind('}');
    // The last '}' of the text is taken as the end of main, so main has to be the final block. The
    // comparison makes sure that this brace lies beyond the inserted temporary.
    if (last == std::string::npos || last <= brace + std::strlen(temporary))
        return false;
    std::string closing;
    // With two varyings the vertex stage has already multiplied the fog colour by one minus the
    // factor, and the factor's alpha is 1, so the fog adds nothing to alpha and the shader's own
    // alpha passes through. With one varying only rgb is mixed, to the same end.
    if (twoVaryings)
        closing = std::string("\n  ") + output + " = _patchFragColor * _nerra_FogVar + _nerra_FogColorPreMul;\n";
    else
        closing = std::string("\n  _patchFragColor.rgb = mix (_nerra_FogColor.rgb, _patchFragColor.rgb, _nerra_FogVar); ") +
                  output + " = _patchFragColor;\n";
    fragmentSource.insert(last - 1, closing);
    return true;
}
