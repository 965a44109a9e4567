#pragma once
// The program that draws one texture over the whole viewport, shared by the device's blit and the
// shell's present.

#include <GLES3/gl3.h>

namespace Nerra
{
    // Attribute 0 is "a_pos" (the corners of CreateFullScreenQuadBuffer), the sampler is "u_tex".
    // Returns 0 when the program cannot be compiled or linked.
    GLuint CreateTextureCopyProgram();

    // An array buffer with the four corners of a full-screen triangle strip (two floats each).
    GLuint CreateFullScreenQuadBuffer();

    // Draws texture (on unit 0) over the viewport with the copy program and the quad buffer; leaves
    // no program, buffer or texture bound. The caller sets the viewport and the fixed state.
    void DrawTextureCopy(GLuint program, GLint textureLocation, GLuint quadBuffer, GLuint texture);
}
