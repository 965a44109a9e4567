/*
 * Builds and runs the small GL program that draws one texture over the whole viewport.
 * CreateTextureCopyProgram compiles and links the two shaders, CreateFullScreenQuadBuffer uploads
 * the corners they expect, and DrawTextureCopy joins both with a texture in one four-vertex strip.
 * Attribute slot 0 ties the program to the draw call. GL calls throughout need a current context.
 */
#include "Runtime/Graphics/GLCopyProgram.h"

namespace Nerra
{
    namespace
    {
        // Clip-space corners double as texture coordinates: -1 * 0.5 + 0.5 gives 0 and 1 * 0.5 +
        // 0.5 gives 1.
        const char* const kCopyVertex =
            "attribute vec2 a_pos;\n"
            "varying vec2 v_uv;\n"
            "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }\n";
        const char* const kCopyFragment =
            "precision mediump float;\n"
            "uniform sampler2D u_tex;\n"
            "varying vec2 v_uv;\n"
            "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n";

        GLuint CompileShader(GLenum kind, const char* text)
        {
            GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            GLint ok = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            if (!ok)
            {
                glDeleteShader(shader);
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
            // Either name may be 0 here; glDeleteShader ignores 0, so whichever shader did compile
            // is released.
            glDeleteShader(vertex);
            glDeleteShader(fragment);
            return 0;
        }
        GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // A binding takes effect only at the next link, so it must come before glLinkProgram.
        glBindAttribLocation(program, 0, "a_pos");
        glLinkProgram(program);
        // Shaders still attached are only marked for deletion and go away with the program.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            glDeleteProgram(program);
            return 0;
        }
        return program;
    }

    GLuint CreateFullScreenQuadBuffer()
    {
        const float corners[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return buffer;
    }

    void DrawTextureCopy(GLuint program, GLint textureLocation, GLuint quadBuffer, GLuint texture)
    {
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The sampler takes the unit index, 0 for GL_TEXTURE0, not the texture's name.
        glUniform1i(textureLocation, 0);
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
        glEnableVertexAttribArray(0);
        // With an array buffer bound, the null pointer means byte offset 0 in it, so quadBuffer
        // has to be bound first.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }
}
