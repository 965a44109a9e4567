#pragma once
// The program that draws one texture over the whole viewport, shared by the device's blit and the
// shell's present.

#include <GLES2/gl2.h>

namespace Nerra
{
    // Attribute 0 is "a_pos" (the corners of CreateFullScreenQuadBuffer), the sampler is "u_tex".
    // Returns 0 when the program cannot be compiled or linked.
    GLuint CreateTextureCopyProgram();

    // An array buffer with the four corners of a full-screen triangle strip (two floats each).
    GLuint CreateFullScreenQuadBuffer();
}
