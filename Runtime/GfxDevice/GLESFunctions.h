#pragma once
// The table through which the graphics device makes its GL calls. It starts out pointing at the linked
// entry points and is filled from eglGetProcAddress when a device is made; tests may swap entries.

#include <GLES3/gl3.h>

// (entry without the "gl" prefix, its pointer type)
#define NERRA_GLES_FUNCTIONS(X) \
    X(ActiveTexture, PFNGLACTIVETEXTUREPROC) \
    X(AttachShader, PFNGLATTACHSHADERPROC) \
    X(BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC) \
    X(BindBuffer, PFNGLBINDBUFFERPROC) \
    X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC) \
    X(BindTexture, PFNGLBINDTEXTUREPROC) \
    X(BlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC) \
    X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC) \
    X(BufferData, PFNGLBUFFERDATAPROC) \
    X(Clear, PFNGLCLEARPROC) \
    X(ClearColor, PFNGLCLEARCOLORPROC) \
    X(ClearDepthf, PFNGLCLEARDEPTHFPROC) \
    X(ClearStencil, PFNGLCLEARSTENCILPROC) \
    X(ColorMask, PFNGLCOLORMASKPROC) \
    X(CompileShader, PFNGLCOMPILESHADERPROC) \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC) \
    X(CreateShader, PFNGLCREATESHADERPROC) \
    X(CullFace, PFNGLCULLFACEPROC) \
    X(DeleteBuffers, PFNGLDELETEBUFFERSPROC) \
    X(DeleteProgram, PFNGLDELETEPROGRAMPROC) \
    X(DeleteShader, PFNGLDELETESHADERPROC) \
    X(DeleteTextures, PFNGLDELETETEXTURESPROC) \
    X(DepthFunc, PFNGLDEPTHFUNCPROC) \
    X(DepthMask, PFNGLDEPTHMASKPROC) \
    X(Disable, PFNGLDISABLEPROC) \
    X(DisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) \
    X(DrawArrays, PFNGLDRAWARRAYSPROC) \
    X(Enable, PFNGLENABLEPROC) \
    X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(Finish, PFNGLFINISHPROC) \
    X(FrontFace, PFNGLFRONTFACEPROC) \
    X(GenBuffers, PFNGLGENBUFFERSPROC) \
    X(GenTextures, PFNGLGENTEXTURESPROC) \
    X(GetError, PFNGLGETERRORPROC) \
    X(GetIntegerv, PFNGLGETINTEGERVPROC) \
    X(GetProgramiv, PFNGLGETPROGRAMIVPROC) \
    X(GetShaderiv, PFNGLGETSHADERIVPROC) \
    X(GetString, PFNGLGETSTRINGPROC) \
    X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) \
    X(LinkProgram, PFNGLLINKPROGRAMPROC) \
    X(PixelStorei, PFNGLPIXELSTOREIPROC) \
    X(PolygonOffset, PFNGLPOLYGONOFFSETPROC) \
    X(ReadPixels, PFNGLREADPIXELSPROC) \
    X(Scissor, PFNGLSCISSORPROC) \
    X(ShaderSource, PFNGLSHADERSOURCEPROC) \
    X(StencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC) \
    X(StencilMask, PFNGLSTENCILMASKPROC) \
    X(StencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC) \
    X(TexParameteri, PFNGLTEXPARAMETERIPROC) \
    X(Uniform1i, PFNGLUNIFORM1IPROC) \
    X(UseProgram, PFNGLUSEPROGRAMPROC) \
    X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) \
    X(Viewport, PFNGLVIEWPORTPROC)

namespace Nerra
{
    struct GLESFunctions
    {
#define NERRA_GLES_TABLE_ENTRY(name, type) type name = &::gl##name;
        NERRA_GLES_FUNCTIONS(NERRA_GLES_TABLE_ENTRY)
#undef NERRA_GLES_TABLE_ENTRY
    };

    // The table every device GL call goes through.
    extern GLESFunctions gGL;

    // Fills the table from eglGetProcAddress; an entry that is not found keeps the linked one.
    void LoadGLESFunctions();
}
