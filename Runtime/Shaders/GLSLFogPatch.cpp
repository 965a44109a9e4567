/*
 * Counts the varying declarations in a vertex text against the device's limit; the patching
 * function leaves both texts alone and returns false.
 */
#include "Runtime/Shaders/GLSLFogPatch.h"

#include "Runtime/Graphics/GraphicsCaps.h"

bool CanPatchFogWithTwoVaryings(const std::string& vertexSource)
{
    int count = 0;
    for (size_t at = vertexSource.find("varying "); at != std::string::npos; at = vertexSource.find("varying ", at + 8))
        ++count;
    return count + 2 <= Nerra::GetGraphicsCaps().maxVaryings;
}

bool PatchGLSLForFog(std::string&, std::string&, int, bool)
{
    return false;
}
