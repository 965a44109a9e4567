#pragma once
// Fog code patched into GLSL ES program texts for the fog variants of a program, and the small text
// helpers it is made of.

#include <cstddef>
#include <string>

// Whether the vertex text leaves room for the two varyings of per-vertex fog.
bool CanPatchFogWithTwoVaryings(const std::string& vertexSource);
// Inserts fog mode 1..3 into both texts; false when they could not be patched (the texts may then hold
// some of the insertions and are to be discarded).
bool PatchGLSLForFog(std::string& vertexSource, std::string& fragmentSource, int fogMode, bool twoVaryings);

// The number after a leading "#version", else 0.
int GetGLSLVersion(const std::string& source);
// The first position from start that is neither white space nor inside a '#' line.
size_t SkipGLSLPreamble(const std::string& source, size_t start);
// Moves position past the next ';' and the line breaks after it; true when text follows.
bool FindStatementEnd(const std::string& source, size_t& position);
// Replaces every occurrence of from after start; inserted text is not searched again.
void ReplaceAllSubstrings(std::string& text, const std::string& from, const std::string& to, size_t start);
// Whether an active uniform is an array: size above 1, or a name ending in "[0]" (endsWithFirstIndex).
bool IsUniformArrayName(const char* name, size_t length, int size, bool& endsWithFirstIndex);
