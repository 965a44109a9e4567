/*
 * Builds the small program and vertex buffer that copy a 2D texture across the viewport, and
 * issues the draw that joins them. Nothing is cached here: the caller owns the returned names,
 * looks up the sampler location and passes all of them to each draw. Creation and drawing agree on
 * attribute slot 0, which is fixed before linking.
 */
#include "Runtime/GfxDevice/GLCopyProgram.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GLESUtilities.h"

namespace Nerra
{
    namespace
    {
        // Texture coordinates come from the position: corner -1 maps to 0 and corner 1 to 1, so
        // the buffer needs no second attribute.
        const char* const kCopyVertex =
            "attribute vec2 a_pos;\n"
            "varying vec2 v_uv;\n"
            "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }\n";
        const char* const kCopyFragment =
            "precision mediump float;\n"
            "uniform sampler2D u_tex;\n"
            "varying vec2 v_uv;\n"
            "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n";

        // Returns 0 after deleting a shader that fails, so the caller has only good names to
        // release.
        GLuint CompileShader(GLenum kind, const char* text)
        {
            GLuint shader = gGL.CreateShader(kind);
            if (!CompileGLShaderSource(shader, text))
            {
                gGL.DeleteShader(shader);
                return 0;
            }
            return shader;
        }
    }

    GLuint CreateTextureCopyProgram()
    {
        GLuint vertex = CompileShader(GL_VERTEX_SHADER, kCopyVertex);
        GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kCopyFragment);
        if (!vertex || !fragment)
        {
            // One of the two may be 0 here; GL ignores deleting shader 0.
            gGL.DeleteShader(vertex);
            gGL.DeleteShader(fragment);
            return 0;
        }
        GLuint program = gGL.CreateProgram();
        gGL.AttachShader(program, vertex);
        gGL.AttachShader(program, fragment);
        // An attribute binding takes effect only at the next link, so this must precede
        // LinkProgram.
        gGL.BindAttribLocation(program, 0, "a_pos");
        gGL.LinkProgram(program);
        // Attached shaders are only marked for deletion and go away with the program.
        gGL.DeleteShader(vertex);
        gGL.DeleteShader(fragment);
        GLint ok = 0;
        gGL.GetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            gGL.DeleteProgram(program);
            return 0;
        }
        return program;
    }

    GLuint CreateFullScreenQuadBuffer()
    {
        const float corners[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
        GLuint buffer = 0;
        gGL.GenBuffers(1, &buffer);
        gGL.BindBuffer(GL_ARRAY_BUFFER, buffer);
        gGL.BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        return buffer;
    }

    void DrawTextureCopy(GLuint program, GLint textureLocation, GLuint quadBuffer, GLuint texture)
    {
        gGL.UseProgram(program);
        gGL.ActiveTexture(GL_TEXTURE0);
        gGL.BindTexture(GL_TEXTURE_2D, texture);
        gGL.Uniform1i(textureLocation, 0);
        gGL.BindBuffer(GL_ARRAY_BUFFER, quadBuffer);
        gGL.EnableVertexAttribArray(0);
        // With a buffer bound, the null pointer means offset 0 into it.
        gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gGL.DisableVertexAttribArray(0);
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        gGL.BindTexture(GL_TEXTURE_2D, 0);
        gGL.UseProgram(0);
    }
}
