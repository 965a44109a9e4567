#pragma once
// Fog code patched into GLSL ES program texts for the fog variants of a program.

#include <string>

// Whether the vertex text leaves room for the two varyings of per-vertex fog.
bool CanPatchFogWithTwoVaryings(const std::string& vertexSource);
// Inserts fog mode 1..3 into both texts; false when they could not be patched (the texts are then to be
// discarded). This first form patches nothing and answers false, so fog variants are not built.
bool PatchGLSLForFog(std::string& vertexSource, std::string& fragmentSource, int fogMode, bool twoVaryings);
