#pragma once
// GPU program objects: the base classes of the device programs, what creating one reports back, the
// wiring of mesh channels to shader vertex inputs, and the factory that turns a pass's program string
// into a program of the current device.

#include <cstdint>
#include <string>

class ShaderErrors;

namespace Nerra
{
    class GpuProgramParameters;
    struct GpuProgramParameterCollector;

    enum ShaderChannel
    {
        kShaderChannelNone = -1,
        kShaderChannelVertex = 0,
        kShaderChannelNormal,
        kShaderChannelColor,
        kShaderChannelTexCoord0,
        kShaderChannelTexCoord1,
        kShaderChannelTangent,
        kShaderChannelCount
    };

    enum { kVertexInputCount = 29 };

    // Which mesh channel feeds each shader vertex input.
    class ChannelBindings
    {
    public:
        ChannelBindings();

        // Input 0 is never recorded as a target; the source always is.
        void Bind(int source, int target);
        void Unbind(int target);
        bool operator==(const ChannelBindings& other) const;
        bool operator!=(const ChannelBindings& other) const { return !(*this == other); }

        uint32_t GetTargetMask() const { return m_TargetMask; }
        uint32_t GetSourceMask() const { return m_SourceMask; }
        // The channel bound to an input, 255 when none.
        uint8_t GetSource(int target) const { return m_Targets[target]; }
        bool IsDefault() const { return m_IsDefault; }

        // The input a channel feeds when nothing says otherwise, -1 past the channels.
        static int GetDefaultTarget(int source);

    private:
        uint32_t m_TargetMask = 0;
        uint32_t m_SourceMask = 0;
        uint8_t m_Targets[kVertexInputCount];
        bool m_IsDefault = true;
    };

    // The channel of a binding name ("Vertex", "texcoord1", ...), -1 for any other name.
    int GetShaderChannelFromName(const char* name);

    // What creating a program reports back. The caller owns it; its parts are made on demand and freed
    // with it.
    class GpuProgramCreateStatus
    {
    public:
        GpuProgramCreateStatus() = default;
        ~GpuProgramCreateStatus();
        GpuProgramCreateStatus(const GpuProgramCreateStatus&) = delete;
        GpuProgramCreateStatus& operator=(const GpuProgramCreateStatus&) = delete;

        GpuProgramParameters& GetParameters();
        ShaderErrors& GetErrors();
        ChannelBindings& GetChannels();
        // Null while nothing made them.
        GpuProgramParameters* GetParametersIfAny() const { return m_Parameters; }
        ShaderErrors* GetErrorsIfAny() const { return m_Errors; }
        ChannelBindings* GetChannelsIfAny() const { return m_Channels; }

        uint32_t flag = 0;
        // The shader's property names and their value bytes, which the parameters add to (may be null).
        GpuProgramParameterCollector* defaultValues = nullptr;

    private:
        GpuProgramParameters* m_Parameters = nullptr;
        ShaderErrors* m_Errors = nullptr;
        ChannelBindings* m_Channels = nullptr;
    };

    enum GpuProgramKind
    {
        kGpuProgramNone = -1,
        kGpuProgramGLSL = 6,
    };

    class GpuProgram
    {
    public:
        GpuProgram() = default;
        virtual ~GpuProgram() = default;
        GpuProgram(const GpuProgram&) = delete;
        GpuProgram& operator=(const GpuProgram&) = delete;

        virtual void ApplyHook(int value) = 0;
        virtual bool IsSupported() const = 0;

        int GetImplType() const { return m_ImplType; }
        // The device cannot run it after all (e.g. it samples more textures than there are units).
        void MarkNotSupported() { m_NotSupported = true; }

    protected:
        int m_ImplType = kGpuProgramNone;
        bool m_NotSupported = false;
        bool m_SecondFlag = false;
        uint32_t m_Word = 0;
    };

    class GpuProgramGL : public GpuProgram
    {
    public:
        ~GpuProgramGL() override = default;
        bool IsSupported() const override { return !m_NotSupported; }
        const std::string& GetSourceText() const { return m_Source; }

    protected:
        std::string m_Source;
        uint32_t m_GLObjects[4] = {};
    };

    // The program of a source string on a device of the renderer kind (8 ES 2, 11 ES 3); null for kinds
    // the device skips and for errors, which go to the status' error list or the console.
    GpuProgram* CreateGpuProgramForRenderer(int renderer, const char* source, GpuProgramCreateStatus& status);
    // Whether a program variant of this source should be made on the current device.
    bool CheckGpuProgramUsable(const char* source);
}
