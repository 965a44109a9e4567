/*
 * Turns two macro lists into two structs of function pointers, so that a GL call can be redirected
 * by changing one field. A list row is the single source of a field's name, type and starting
 * value; the loader expands the required list a second time, so a new row there is both declared
 * and looked up without further edits. Required entries are called through gGL, while optional
 * ones are reached through the gGLExt pointer and have to be tested for null first. Both are plain
 * globals with no locking, so fill or swap them before other threads make GL calls.
 */
#pragma once
// The table through which the graphics device makes its GL calls. It starts out pointing at the linked
// entry points and is filled from eglGetProcAddress when a device is made; tests may swap entries.
// Beside it, the table of optional entry points (extensions), null when absent.

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

// (entry without the "gl" prefix, its pointer type)
#define NERRA_GLES_FUNCTIONS(X) \
    X(ActiveTexture, PFNGLACTIVETEXTUREPROC) \
    X(AttachShader, PFNGLATTACHSHADERPROC) \
    X(BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC) \
    X(BindBuffer, PFNGLBINDBUFFERPROC) \
    X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC) \
    X(BindRenderbuffer, PFNGLBINDRENDERBUFFERPROC) \
    X(BindTexture, PFNGLBINDTEXTUREPROC) \
    X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC) \
    X(BlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC) \
    X(BlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC) \
    X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC) \
    X(BufferData, PFNGLBUFFERDATAPROC) \
    X(BufferSubData, PFNGLBUFFERSUBDATAPROC) \
    X(CheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) \
    X(Clear, PFNGLCLEARPROC) \
    X(ClearColor, PFNGLCLEARCOLORPROC) \
    X(ClearDepthf, PFNGLCLEARDEPTHFPROC) \
    X(ClearStencil, PFNGLCLEARSTENCILPROC) \
    X(ColorMask, PFNGLCOLORMASKPROC) \
    X(CompileShader, PFNGLCOMPILESHADERPROC) \
    X(CompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC) \
    X(CompressedTexSubImage2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC) \
    X(CopyTexSubImage2D, PFNGLCOPYTEXSUBIMAGE2DPROC) \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC) \
    X(CreateShader, PFNGLCREATESHADERPROC) \
    X(CullFace, PFNGLCULLFACEPROC) \
    X(DeleteBuffers, PFNGLDELETEBUFFERSPROC) \
    X(DeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC) \
    X(DeleteProgram, PFNGLDELETEPROGRAMPROC) \
    X(DeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC) \
    X(DeleteShader, PFNGLDELETESHADERPROC) \
    X(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC) \
    X(DeleteTextures, PFNGLDELETETEXTURESPROC) \
    X(DepthFunc, PFNGLDEPTHFUNCPROC) \
    X(DepthMask, PFNGLDEPTHMASKPROC) \
    X(Disable, PFNGLDISABLEPROC) \
    X(DisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) \
    X(DrawArrays, PFNGLDRAWARRAYSPROC) \
    X(DrawBuffers, PFNGLDRAWBUFFERSPROC) \
    X(DrawElements, PFNGLDRAWELEMENTSPROC) \
    X(Enable, PFNGLENABLEPROC) \
    X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(Finish, PFNGLFINISHPROC) \
    X(Flush, PFNGLFLUSHPROC) \
    X(FramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    X(FramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
    X(FrontFace, PFNGLFRONTFACEPROC) \
    X(GenBuffers, PFNGLGENBUFFERSPROC) \
    X(GenerateMipmap, PFNGLGENERATEMIPMAPPROC) \
    X(GenFramebuffers, PFNGLGENFRAMEBUFFERSPROC) \
    X(GenRenderbuffers, PFNGLGENRENDERBUFFERSPROC) \
    X(GenTextures, PFNGLGENTEXTURESPROC) \
    X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC) \
    X(GetActiveAttrib, PFNGLGETACTIVEATTRIBPROC) \
    X(GetActiveUniform, PFNGLGETACTIVEUNIFORMPROC) \
    X(GetAttribLocation, PFNGLGETATTRIBLOCATIONPROC) \
    X(GetError, PFNGLGETERRORPROC) \
    X(GetFloatv, PFNGLGETFLOATVPROC) \
    X(GetIntegerv, PFNGLGETINTEGERVPROC) \
    X(InvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC) \
    X(GetProgramiv, PFNGLGETPROGRAMIVPROC) \
    X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC) \
    X(GetShaderiv, PFNGLGETSHADERIVPROC) \
    X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC) \
    X(GetString, PFNGLGETSTRINGPROC) \
    X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) \
    X(LinkProgram, PFNGLLINKPROGRAMPROC) \
    X(PixelStorei, PFNGLPIXELSTOREIPROC) \
    X(PolygonOffset, PFNGLPOLYGONOFFSETPROC) \
    X(ReadBuffer, PFNGLREADBUFFERPROC) \
    X(ReadPixels, PFNGLREADPIXELSPROC) \
    X(RenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC) \
    X(Scissor, PFNGLSCISSORPROC) \
    X(ShaderSource, PFNGLSHADERSOURCEPROC) \
    X(StencilFunc, PFNGLSTENCILFUNCPROC) \
    X(StencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC) \
    X(StencilMask, PFNGLSTENCILMASKPROC) \
    X(StencilOp, PFNGLSTENCILOPPROC) \
    X(StencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC) \
    X(TexParameteri, PFNGLTEXPARAMETERIPROC) \
    X(TexImage2D, PFNGLTEXIMAGE2DPROC) \
    X(TexImage3D, PFNGLTEXIMAGE3DPROC) \
    X(TexSubImage2D, PFNGLTEXSUBIMAGE2DPROC) \
    X(Uniform1i, PFNGLUNIFORM1IPROC) \
    X(Uniform1fv, PFNGLUNIFORM1FVPROC) \
    X(Uniform2fv, PFNGLUNIFORM2FVPROC) \
    X(Uniform3fv, PFNGLUNIFORM3FVPROC) \
    X(Uniform4fv, PFNGLUNIFORM4FVPROC) \
    X(Uniform1iv, PFNGLUNIFORM1IVPROC) \
    X(Uniform2iv, PFNGLUNIFORM2IVPROC) \
    X(Uniform3iv, PFNGLUNIFORM3IVPROC) \
    X(Uniform4iv, PFNGLUNIFORM4IVPROC) \
    X(UniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC) \
    X(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC) \
    X(UseProgram, PFNGLUSEPROGRAMPROC) \
    X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) \
    X(Viewport, PFNGLVIEWPORTPROC) \
    X(GetUniformBlockIndex, PFNGLGETUNIFORMBLOCKINDEXPROC) \
    X(TransformFeedbackVaryings, PFNGLTRANSFORMFEEDBACKVARYINGSPROC) \
    X(VertexAttribIPointer, PFNGLVERTEXATTRIBIPOINTERPROC) \
    X(GenTransformFeedbacks, PFNGLGENTRANSFORMFEEDBACKSPROC) \
    X(DeleteTransformFeedbacks, PFNGLDELETETRANSFORMFEEDBACKSPROC) \
    X(BindTransformFeedback, PFNGLBINDTRANSFORMFEEDBACKPROC) \
    X(BeginTransformFeedback, PFNGLBEGINTRANSFORMFEEDBACKPROC) \
    X(EndTransformFeedback, PFNGLENDTRANSFORMFEEDBACKPROC)

// The optional entry points in their table order: (entry without the "gl" prefix, its pointer type).
#define NERRA_GL_EXTENSION_FUNCTIONS(X) \
    X(PushGroupMarkerEXT, PFNGLPUSHGROUPMARKEREXTPROC) \
    X(PopGroupMarkerEXT, PFNGLPOPGROUPMARKEREXTPROC) \
    X(GenQueries, PFNGLGENQUERIESPROC) \
    X(DeleteQueries, PFNGLDELETEQUERIESPROC) \
    X(BeginQuery, PFNGLBEGINQUERYPROC) \
    X(EndQuery, PFNGLENDQUERYPROC) \
    X(GetQueryObjectuiv, PFNGLGETQUERYOBJECTUIVPROC) \
    X(GetProgramBinary, PFNGLGETPROGRAMBINARYPROC) \
    X(ProgramBinary, PFNGLPROGRAMBINARYPROC) \
    X(GetActiveUniformBlockiv, PFNGLGETACTIVEUNIFORMBLOCKIVPROC) \
    X(GetActiveUniformBlockName, PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC) \
    X(UniformBlockBinding, PFNGLUNIFORMBLOCKBINDINGPROC) \
    X(GetActiveUniformsiv, PFNGLGETACTIVEUNIFORMSIVPROC) \
    X(BindBufferBase, PFNGLBINDBUFFERBASEPROC) \
    X(MapBufferRange, PFNGLMAPBUFFERRANGEPROC) \
    X(UnmapBuffer, PFNGLUNMAPBUFFERPROC) \
    X(FlushMappedBufferRange, PFNGLFLUSHMAPPEDBUFFERRANGEPROC) \
    X(RenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC) \
    X(AlphaFuncQCOM, PFNGLALPHAFUNCQCOMPROC) \
    X(DebugMessageControl, PFNGLDEBUGMESSAGECONTROLKHRPROC) \
    X(DebugMessageCallback, PFNGLDEBUGMESSAGECALLBACKKHRPROC) \
    X(QueryCounter, PFNGLQUERYCOUNTEREXTPROC) \
    X(GetQueryObjectui64v, PFNGLGETQUERYOBJECTUI64VEXTPROC) \
    X(DiscardFramebuffer, PFNGLDISCARDFRAMEBUFFEREXTPROC) \
    X(MapBuffer, PFNGLMAPBUFFEROESPROC) \
    X(ResolveMultisampleFramebufferAPPLE, PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC) \
    X(FramebufferTexture2DMultisample, PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC) \
    X(DrawBuffers, PFNGLDRAWBUFFERSPROC)

namespace Nerra
{
    // A non-null field says nothing about the current context. BindVertexArray and BlitFramebuffer
    // are ES 3 functions, yet they have an address here even when an ES 2 context is current, so
    // callers must decide by version or capability and not by testing the pointer. The struct
    // holds nothing but plain pointers: a copy of it saves the whole table, and assigning that
    // copy back undoes any swapped entries.
    struct GLESFunctions
    {
// The row (Clear, PFNGLCLEARPROC) becomes the field PFNGLCLEARPROC Clear = &::glClear, called as
// gGL.Clear(mask). The leading :: takes the function from the global namespace, where the GL
// headers declare it, whatever Nerra itself declares. A row whose pointer type does not match the
// function's signature fails to compile here.
#define NERRA_GLES_TABLE_ENTRY(name, type) type name = &::gl##name;
        // Taking these addresses means the linked GL library must export every function in the
        // list. A function that may be missing at link time belongs in the optional list, which
        // names no symbol.
        NERRA_GLES_FUNCTIONS(NERRA_GLES_TABLE_ENTRY)
#undef NERRA_GLES_TABLE_ENTRY
    };

    // The table every device GL call goes through.
    extern GLESFunctions gGL;

    // Fills the table from eglGetProcAddress; an entry that is not found keeps the linked one.
    void LoadGLESFunctions();

    // Each pointer stands alone: a set BeginQuery does not prove that QueryCounter is set, so
    // check every entry a feature calls. DrawBuffers is a field of both tables, and the two are
    // independent; the one in gGL starts at the linked function, this one at null. A field name is
    // not always the exported name either, since MapBuffer has no suffix although its type is the
    // OES one, while AlphaFuncQCOM keeps its suffix.
    struct GLExtensionFunctions
    {
// The row (MapBuffer, PFNGLMAPBUFFEROESPROC) becomes PFNGLMAPBUFFEROESPROC MapBuffer = nullptr. No
// gl symbol is mentioned, so the program links even where the library lacks the function, and a
// default-constructed table reports all its entries as absent.
#define NERRA_GL_EXTENSION_TABLE_ENTRY(name, type) type name = nullptr;
        // Fields follow the order of the list, so a row inserted in the middle moves the ones
        // after it; everything that includes this header has to be rebuilt together.
        NERRA_GL_EXTENSION_FUNCTIONS(NERRA_GL_EXTENSION_TABLE_ENTRY)
#undef NERRA_GL_EXTENSION_TABLE_ENTRY
    };

    // The active table of optional entry points: each device kind owns one and makes it active when its
    // capability set-up fills it. Never null (an empty table until then).
    extern GLExtensionFunctions* gGLExt;
}
