/*
 * Builds GLSL programs from one combined source text and makes them current with their uniforms
 * and textures. The constructor splits the text into vertex and fragment sources and links variant
 * 0, the program without fog. Fog variants are made later by patching the sources kept from that
 * first build, and they take over its attribute locations, so variant 0 has to be linked before
 * them. Applying a program picks the variant for the device's fog mode and falls back to variant 0
 * when that one has not been built.
 */
#include "Runtime/GfxDevice/GlslGpuProgramGLES.h"

#include "Runtime/Files/File.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ProgramBinaryCacheGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Properties/GLSLFogPatch.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Nerra
{
    namespace
    {
        // Ties an attribute name in the shader text to the location it is bound to, the vertex
        // channel that feeds it and the input number under which the channel bindings record it.
        struct AttributeBinding
        {
            const char* attribute;
            int location;          // -1: none
            const char* channel;   // null: none
            int input;
        };

        // In the texture-coordinate rows the location is the input minus 2 (input 7 is at location
        // 5). The tangent binding in BindGlslAttributes relies on that offset, so the two must
        // change together.
        const AttributeBinding kAttributes[] = {
            {"_glesVertex", 0, "Vertex", 1},
            {"_glesColor", 1, "Color", 2},
            {"_glesNormal", 2, "Normal", 3},
            {"_gles_unused__", -1, nullptr, 4},
            {"_glesMultiTexCoord0", 3, "TexCoord", 5},
            {"_glesMultiTexCoord1", 4, "TexCoord1", 6},
            {"_glesMultiTexCoord2", 5, "TexCoord2", 7},
            {"_glesMultiTexCoord3", 6, "TexCoord3", 8},
            {"_glesMultiTexCoord4", 7, "TexCoord4", 9},
            {"_glesMultiTexCoord5", 8, "TexCoord5", 10},
            {"_glesMultiTexCoord6", 9, "TexCoord6", 11},
            {"_glesMultiTexCoord7", 10, "TexCoord7", 12},
        };

        const char* ShaderName() { return Prismal::GetCurrentShaderName().c_str(); }

        size_t CountOccurrences(const std::string& text, const char* word)
        {
            size_t count = 0;
            for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
                ++count;
            return count;
        }

        bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

        // The fragment text with the default precision after its leading directive lines.
        std::string WithPrecision(const std::string& text, bool high)
        {
            // Skips blanks and whole lines that start with '#', and leaves head at the first other
            // character. The precision statement has to follow #version and #extension lines,
            // which GLSL ES wants ahead of ordinary code. For "#version 100\nvoid main..." head
            // ends at the 'v'.
            size_t head = 0;
            size_t at = 0;
            for (;;)
            {
                while (at < text.size() && IsBlank(text[at]))
                    ++at;
                head = at;
                if (at >= text.size() || text[at] != '#')
                    break;
                const size_t end = text.find('\n', at);
                at = end == std::string::npos ? text.size() : end + 1;
                head = at;
            }
            std::string out = text.substr(0, head);
            // A text that ends in a directive without a newline would otherwise get the precision
            // statement glued to that directive.
            if (!out.empty() && !IsBlank(out.back()))
                out += '\n';
            out += high ? "precision highp float;\n" : "precision mediump float;\n";
            out += text.substr(head);
            return out;
        }
    }

    GlslGpuProgramGLES::GlslGpuProgramGLES(const char* source, GpuProgramCreateStatus& status)
    {
        m_ImplType = kGpuProgramGLSL;
        status.flag = 1;
        const std::string text = source ? source : "";
        if (text.empty())
            return;
        // Stays set through the early returns below and is cleared only once the program has
        // linked and its textures fit the hardware.
        m_NotSupported = true;
        Variant& variant = m_Variants[0];
        variant.program = gGL.CreateProgram();

        // The fragment section is looked for in what the vertex extraction left over, and what
        // remains after both is shared code, placed in front of each stage.
        std::string remainder;
        const std::string vertexSection = ExtractShaderSection(text, "VERTEX", remainder);
        std::string shared;
        const std::string fragmentSection = ExtractShaderSection(remainder, "FRAGMENT", shared);
        const std::string vertex = shared + vertexSection;
        const std::string fragment = shared + fragmentSection;

        if (!CompileAndLinkGlslProgram(*this, 0, vertex, fragment, &status.GetChannels()))
        {
            PrintShaderLog(variant.program, 2, nullptr);
            PrintConsole("Warning: Creation of shader '%s' failed.\n", ShaderName());
            return;
        }
        // Stored only after a successful link. CreateGlslFogVariant takes an empty fragment source
        // as a sign that there is nothing to patch.
        m_VertexSource = vertex;
        m_Source = fragment;

        GpuProgramParameters& params = status.GetParameters();
        // The parameters are filled from the linked program first, because the uniform cache is
        // created from them. Variant 0 has no fog uniforms, hence the two -1 locations.
        FillGlslProgramParameters(variant.program, params, status.defaultValues, true);
        variant.cache.Create(params, -1, -1);
        if (int(params.GetTextureParams().size()) > GetGraphicsCaps().maxTexImageUnits)
        {
            PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                         ShaderName());
            return;
        }
        m_NotSupported = false;
    }

    GlslGpuProgramGLES::~GlslGpuProgramGLES()
    {
        for (int i = 0; i < kFogModeCount; ++i)
            DeleteVariant(i);
    }

    // Frees the GL objects of one variant and zeroes their names, so a later call skips them. The
    // failed flag is left as it is, and CreateGlslFogVariant sets it after calling this.
    void GlslGpuProgramGLES::DeleteVariant(int index)
    {
        Variant& variant = m_Variants[index];
        if (variant.vertexShader)
            gGL.DeleteShader(variant.vertexShader);
        if (variant.fragmentShader)
            gGL.DeleteShader(variant.fragmentShader);
        if (variant.program)
        {
            // Must come before the deletion: GL may hand the same name out again, and a remembered
            // active program would then be mistaken for the new one.
            ForgetActiveProgram(variant.program);
            gGL.DeleteProgram(variant.program);
        }
        variant.vertexShader = variant.fragmentShader = variant.program = 0;
        variant.cache.Destroy();
    }

    // Cuts the body of the first "#ifdef name" block out of the text and returns it, with the rest
    // in remainder. If the block is absent or never closed, the result is empty and remainder is
    // the whole text. For "a\n#ifdef VERTEX\nb\n#endif\nc" it returns "\nb\n" and leaves "a\nc".
    std::string ExtractShaderSection(const std::string& text, const char* name, std::string& remainder)
    {
        const std::string opening = std::string("#ifdef ") + name;
        const size_t start = text.find(opening);
        remainder = text;
        if (start == std::string::npos)
            return std::string();
        const size_t sectionStart = start + opening.size();
        size_t at = sectionStart;
        size_t endif = std::string::npos;
        // Nested conditionals are matched by depth. Searching for "#if" also finds #ifdef and
        // #ifndef, but not #endif, so whichever of the two markers comes first tells whether the
        // depth rises or falls.
        for (int depth = 1; depth > 0;)
        {
            const size_t nextEndif = text.find("#endif", at);
            if (nextEndif == std::string::npos)
                return std::string();
            const size_t nextIf = text.find("#if", at);
            if (nextIf != std::string::npos && nextIf < nextEndif)
            {
                ++depth;
                at = nextIf + 3;
            }
            else
            {
                --depth;
                at = nextEndif + 6;
                endif = nextEndif;
            }
        }
        remainder = text.substr(0, start);
        // Skips the six characters of "#endif" and the one after it, normally the line break.
        if (endif + 7 < text.size())
            remainder += text.substr(endif + 7);
        return text.substr(sectionStart, endif - sectionStart);
    }

    // Binds the table's attributes that the vertex text mentions and records their channels.
    // Locations take effect at the next link, so this has to run before it. It returns false when
    // a needed location is beyond the hardware limit; attributes handled earlier stay bound.
    // Without caller bindings a local set is used, since the tangent search below still has to
    // know which inputs are taken.
    bool BindGlslAttributes(const std::string& vertex, ChannelBindings* bindings, GLuint program,
                            AttributeLocations* bound)
    {
        ChannelBindings local;
        ChannelBindings& channels = bindings ? *bindings : local;
        const int maxAttributes = GetGraphicsCaps().maxVertexAttribs;
        for (const AttributeBinding& attribute : kAttributes)
        {
            if (attribute.location < 0 || vertex.find(attribute.attribute) == std::string::npos)
                continue;
            if (attribute.location >= maxAttributes)
            {
                ErrorString("Shader uses too many vertex attributes for this platform");
                return false;
            }
            gGL.BindAttribLocation(program, GLuint(attribute.location), attribute.attribute);
            if (bound)
                bound->emplace_back(attribute.attribute, GLint(attribute.location));
            const int channel = GetShaderChannelFromName(attribute.channel);
            if (channel != kShaderChannelNone)
                channels.Bind(channel, attribute.input);
        }
        // A single mention of the word is not enough for a tangent to be bound.
        if (CountOccurrences(vertex, "TANGENT") >= 2)
        {
            // The tangent borrows the first free texture-coordinate input, one whose source still
            // reads 255. If the shader uses texture coordinates 0 to 2, inputs 5 to 7 are taken,
            // so it gets input 8 and location 6. This runs after the table loop because that loop
            // fills the inputs.
            for (int input = 7; input <= 11; ++input)
            {
                if (channels.GetSource(input) != 255)
                    continue;
                channels.Bind(kShaderChannelTangent, input);
                gGL.BindAttribLocation(program, GLuint(input - 2), "_glesTANGENT");
                if (bound)
                    bound->emplace_back("_glesTANGENT", GLint(input - 2));
                break;
            }
        }
        return true;
    }

    // Binds the table's names that fit the hardware without looking at any source. GL accepts
    // names that the program does not declare.
    void BindAllAttributeLocations(GLuint program)
    {
        const int maxAttributes = GetGraphicsCaps().maxVertexAttribs;
        for (const AttributeBinding& attribute : kAttributes)
            if (attribute.location >= 0 && attribute.location < maxAttributes)
                gGL.BindAttribLocation(program, GLuint(attribute.location), attribute.attribute);
    }

    // Gives a new program the locations of one already linked, so that the same vertex set-up
    // feeds both. The old program must be linked, as its active attributes are read back from GL,
    // and the new one must be linked afterwards for the bindings to count.
    void CopyAttributeLocations(GLuint newProgram, GLuint oldProgram, AttributeLocations* bound)
    {
        GLint count = 0;
        gGL.GetProgramiv(oldProgram, GL_ACTIVE_ATTRIBUTES, &count);
        char name[257];
        for (GLint i = 0; i < count; ++i)
        {
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            gGL.GetActiveAttrib(oldProgram, GLuint(i), 256, &length, &size, &type, name);
            name[std::clamp<GLsizei>(length, 0, 256)] = '\0';
            // The index used for enumeration is not the location, so the location is asked for by
            // name. Built-in inputs report -1 and cannot be bound.
            const GLint location = gGL.GetAttribLocation(oldProgram, name);
            if (location == -1)
                continue;
            gGL.BindAttribLocation(newProgram, GLuint(location), name);
            if (bound)
                bound->emplace_back(name, location);
        }
    }

    bool HasAttributeLocations(GLuint program, const AttributeLocations& bound)
    {
        for (const auto& attribute : bound)
        {
            const GLint location = gGL.GetAttribLocation(program, attribute.first.c_str());
            // An attribute the linker dropped reports -1 and does no harm; only one that is active
            // at another location makes the program unusable with the bindings.
            if (location != -1 && location != attribute.second)
                return false;
        }
        return true;
    }

    // Prints the info log of a shader (kind 0 vertex, 1 fragment) or a program (kind 2) and tells
    // whether there was anything to print. With a source text given, the shader name and the
    // source come before the log. An unknown kind or an empty log prints nothing.
    bool PrintShaderLog(GLuint object, int kind, const char* text)
    {
        if (kind < 0 || kind > 2)
            return false;
        // One element more than the 4096 offered to GL, so the terminator written below fits even
        // when the log fills the buffer.
        std::vector<char> log(4097, '\0');
        GLsizei length = 0;
        if (kind == 2)
            gGL.GetProgramInfoLog(object, 4096, &length, log.data());
        else
            gGL.GetShaderInfoLog(object, 4096, &length, log.data());
        log[size_t(std::clamp<GLsizei>(length, 0, 4096))] = '\0';
        if (log[0] == '\0')
            return false;
        if (text)
        {
            ErrorStringMsg("-------- %s\n", ShaderName());
            ErrorStringMsg("-------- failed compiling %s:\n", kind == 0 ? "vertex program" : "fragment shader");
            PrintConsoleLines(text);
        }
        ErrorStringMsg("-------- GLSL error: %s\n\n", log.data());
        return true;
    }

    bool CompileShaderWithLog(GLuint shader, int kind, const char* text)
    {
        if (CompileGLShaderSource(shader, text))
            return true;
        PrintShaderLog(shader, kind, text);
        return false;
    }

    // Links one variant, from a stored binary if possible and from source otherwise. The variant's
    // program object must already exist. On failure, objects created so far stay in the variant
    // for DeleteVariant to free. After a binary load the variant has no shader objects.
    bool CompileAndLinkGlslProgram(GlslGpuProgramGLES& program, int index, const std::string& vertex,
                                   const std::string& fragment, ChannelBindings* bindings)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        GlslGpuProgramGLES::Variant& variant = program.GetVariant(index);
        const GLuint name = variant.program;
        // The precision line is added before the cache path is worked out, so the path is derived
        // from the text that is really compiled.
        const std::string fragmentText = WithPrecision(fragment, caps.hasHighPrecisionFragment);
        // An empty path turns off both the load below and the store at the end.
        const std::string cachePath =
            caps.hasProgramBinary ? GetProgramBinaryCachePath(vertex, fragmentText, index) : std::string();
        // The locations are bound once: binding again would move the tangent past the input it took.
        AttributeLocations bound;
        bool attributesBound = false;
        const auto bindAttributes = [&] {
            attributesBound = true;
            // Fog variants copy the locations of variant 0 and leave the caller's channel bindings
            // untouched.
            if (index != 0)
            {
                CopyAttributeLocations(name, program.GetVariant(0).program, &bound);
                return true;
            }
            return BindGlslAttributes(vertex, bindings, name, &bound);
        };
        if (!cachePath.empty() && IsFileCreated(cachePath))
        {
            if (!bindAttributes())
                return false;
            // A binary keeps the locations it was linked with; one linked with others would read the wrong
            // inputs, so it is linked anew and replaced.
            if (LoadProgramBinary(name, cachePath) && HasAttributeLocations(name, bound))
                return true;
        }

        // Judged by the text alone: either sampling name anywhere in the vertex source rejects the
        // shader on hardware without vertex texture units.
        if (caps.maxVertexTextureUnits == 0 &&
            (vertex.find("texture2D") != std::string::npos || vertex.find("tex2D") != std::string::npos))
        {
            ErrorStringMsg("GLES20: %s:\n", ShaderName());
            ErrorString("GLES20: vprog textures are used, but not supported.\n");
            return false;
        }

        variant.vertexShader = gGL.CreateShader(GL_VERTEX_SHADER);
        if (!attributesBound)
        {
            if (!bindAttributes())
                return false;
        }
        else
        {
            // A loaded binary brought its own locations with it.
            for (const auto& attribute : bound)
                gGL.BindAttribLocation(name, GLuint(attribute.second), attribute.first.c_str());
        }
        if (!CompileShaderWithLog(variant.vertexShader, 0, vertex.c_str()))
            return false;

        variant.fragmentShader = gGL.CreateShader(GL_FRAGMENT_SHADER);
        if (!CompileShaderWithLog(variant.fragmentShader, 1, fragmentText.c_str()))
            return false;

        gGL.AttachShader(name, variant.vertexShader);
        gGL.AttachShader(name, variant.fragmentShader);
        gGL.LinkProgram(name);
        GLint linked = 0;
        gGL.GetProgramiv(name, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            PrintShaderLog(name, 2, nullptr);
            return false;
        }
        // Reached only after a successful link, so a failed program is never stored.
        if (!cachePath.empty())
            StoreProgramBinary(name, cachePath);
        return true;
    }

    // Builds the program for a fog mode on first request and returns the mode that can be used. 0
    // means the variant without fog, either because the mode is out of range or because the build
    // failed.
    int CreateGlslFogVariant(GlslGpuProgramGLES& program, int fogMode, GpuProgramParameters& params,
                             ChannelBindings* bindings)
    {
        if (fogMode <= 0 || fogMode >= GlslGpuProgramGLES::kFogModeCount)
            return 0;
        GlslGpuProgramGLES::Variant& variant = program.GetVariant(fogMode);
        // A failure is remembered, so a shader that cannot be patched or linked is not tried again
        // on each request.
        if (variant.failed || program.GetFragmentSource().empty())
            return 0;
        if (variant.program)
            return fogMode;

        // Patching works on copies, which keeps the stored sources free of fog code for the other
        // modes.
        std::string vertex = program.GetVertexSource();
        std::string fragment = program.GetFragmentSource();
        if (!PatchGLSLForFog(vertex, fragment, fogMode, CanPatchFogWithTwoVaryings(vertex)))
        {
            PrintConsole("failed to patch fog code into shader\n");
            variant.failed = true;
            return 0;
        }
        variant.program = gGL.CreateProgram();
        if (!CompileAndLinkGlslProgram(program, fogMode, vertex, fragment, bindings))
        {
            // Frees the half-built program; a name left in place would make the check above and
            // ApplyGlslProgram treat the variant as usable.
            program.DeleteVariant(fogMode);
            variant.failed = true;
            return 0;
        }
        FillGlslProgramParameters(variant.program, params, nullptr, true);
        // Locations exist only after linking, and -1 means the program has no such active uniform.
        // ApplyGlslProgram tests for that before setting either one.
        variant.fogParamsLocation = gGL.GetUniformLocation(variant.program, "_nerra_FogParams");
        variant.fogColorLocation = gGL.GetUniformLocation(variant.program, "_nerra_FogColor");
        params.MakeReady();
        variant.cache.Create(params, variant.fogColorLocation, variant.fogParamsLocation);
        return fogMode;
    }

    // Makes the variant for the current fog mode active, uploads its uniforms and binds its
    // textures. The values block holds the uniform data followed by the texture records. Returns
    // the fog mode in effect, which is also 0 when there is no program at all.
    int ApplyGlslProgram(GlslGpuProgramGLES& program, const GpuProgramParameters& params, const uint8_t* values)
    {
        if (program.GetVariant(0).program == 0)
            return 0;
        GfxDevice& device = GetGfxDevice();
        const GfxFogParams& fog = device.GetFogParams();
        // kFogUnknown (-1) is clamped to 0 and so draws without fog.
        int mode = std::clamp(int(fog.mode), 0, GlslGpuProgramGLES::kFogModeCount - 1);
        // A variant that was never built (or failed) leaves the fog-less program.
        if (program.GetVariant(mode).program == 0)
            mode = 0;
        GlslGpuProgramGLES::Variant& variant = program.GetVariant(mode);
        // The program has to be current before any uniform is set, because GL uniform calls act on
        // the current program.
        UseProgramCached(GetDeviceStateGLES20(), variant.program);
        // Returns the position just past the uniform data, where the texture records begin; on
        // null the textures are skipped.
        const uint8_t* cursor = ApplyProgramUniforms(variant.cache, params, device.GetBuiltinParamValues(), values);
        if (cursor)
        {
            for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
            {
                TextureBindingRecord record;
                // The records are packed one after another in the order of the texture parameters.
                // Copying the bytes avoids relying on the alignment of the cursor.
                std::memcpy(&record, cursor, sizeof(record));
                cursor += sizeof(record);
                ApplyTextureBinding(device, texture.location, texture.location, record);
            }
        }
        if (mode >= 1)
        {
            // The draw set-up (GfxDevice::BeforeDrawCall, the only caller) has just computed the fog
            // vectors into the built-in values.
            const BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
            if (variant.fogColorLocation != -1)
                SetCachedUniform4(variant.cache, false, variant.fogColorLocation,
                                  &builtins.GetVectorParam(kShaderVecFFFogColor).x);
            if (variant.fogParamsLocation != -1)
                SetCachedUniform4(variant.cache, false, variant.fogParamsLocation,
                                  &builtins.GetVectorParam(kShaderVecFFFogParams).x);
        }
        return mode;
    }
}
