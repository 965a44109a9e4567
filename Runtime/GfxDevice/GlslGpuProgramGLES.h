#pragma once
// GLSL ES programs: one text holding both stages is split into a vertex and a fragment shader, linked
// with fixed attribute locations (through the program binary cache when it is on), its uniforms
// enumerated into the pass's parameters, and up to three fog variants built on demand.

#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GLESUniforms.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Nerra
{
    class GlslGpuProgramGLES : public GpuProgramGL
    {
    public:
        enum { kFogModeCount = 4 };

        struct Variant
        {
            GLuint program = 0;
            GLuint vertexShader = 0;
            GLuint fragmentShader = 0;
            UniformValueCache cache;
            int fogColorLocation = -1;
            int fogParamsLocation = -1;
            bool failed = false;
        };

        // The text after the kind prefix; the status receives the parameters and channel bindings.
        GlslGpuProgramGLES(const char* source, GpuProgramCreateStatus& status);
        ~GlslGpuProgramGLES() override;

        void ApplyHook(int) override {}

        const std::string& GetVertexSource() const { return m_VertexSource; }
        const std::string& GetFragmentSource() const { return m_Source; }
        Variant& GetVariant(int index) { return m_Variants[index]; }
        const Variant& GetVariant(int index) const { return m_Variants[index]; }

        // Deletes the GL objects of a variant and its uniform cache; the failed mark stays.
        void DeleteVariant(int index);

    private:

        std::string m_VertexSource;
        Variant m_Variants[kFogModeCount];
    };

    // The text of "#ifdef <name>" up to its matching "#endif"; remainder gets the text without the block
    // (the text itself when there is none).
    std::string ExtractShaderSection(const std::string& text, const char* name, std::string& remainder);

    // Compiles and links variant index of the program from the two texts, or loads it from the cache.
    bool CompileAndLinkGlslProgram(GlslGpuProgramGLES& program, int index, const std::string& vertex,
                                   const std::string& fragment, ChannelBindings* bindings);
    // Kind 0 vertex, 1 fragment.
    bool CompileShaderWithLog(GLuint shader, int kind, const char* text);
    // Kind 0 vertex, 1 fragment, 2 program; text may be null. Whether a log was printed.
    bool PrintShaderLog(GLuint object, int kind, const char* text);
    // Attribute names with the locations bound for them before the link.
    using AttributeLocations = std::vector<std::pair<std::string, GLint>>;

    // Binds the fixed attribute locations the vertex text uses and records their channels; bound, when
    // given, receives each name and location.
    bool BindGlslAttributes(const std::string& vertex, ChannelBindings* bindings, GLuint program,
                            AttributeLocations* bound = nullptr);
    // Every fixed attribute location the device has, without channels.
    void BindAllAttributeLocations(GLuint program);
    void CopyAttributeLocations(GLuint newProgram, GLuint oldProgram, AttributeLocations* bound = nullptr);
    // Whether every attribute of the list that the linked program uses sits at its bound location.
    bool HasAttributeLocations(GLuint program, const AttributeLocations& bound);

    // The variant of fog mode 1..3, built on the first request; 0 means the fog-less program.
    int CreateGlslFogVariant(GlslGpuProgramGLES& program, int fogMode, GpuProgramParameters& params,
                             ChannelBindings* bindings);
    // Binds the variant of the device's fog mode, uploads the values and binds the textures of the value
    // buffer and, for a fog variant, the device's built-in fog colour and parameter vectors (the caller
    // fills them first); answers the fog mode bound.
    int ApplyGlslProgram(GlslGpuProgramGLES& program, const GpuProgramParameters& params, const uint8_t* values);
}
