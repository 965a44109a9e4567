/*
 * Turns a pass's program string into a GPU program by its leading marker, and wires mesh channels
 * to shader vertex inputs. Creation and the usability check both go through ClassifySource, so
 * they agree on the kind of a text, and both read a null source as an empty one. Creation reports
 * back through a status object whose parts are made on first use, so a part that is still null was
 * never asked for.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <cstring>

namespace Nerra
{
    namespace
    {
        const int kDefaultTargets[kShaderChannelCount] = {1, 3, 2, 5, 6, 7};

        const char* const kDesktopPrefixes[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0",
                                                "!!GLSL"};
        const char* const kOtherPrefixes[] = {
            "vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11",
            "vs_4_0", "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0",
            "vs_360", "ps_360", "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps", "sce_vp_psp2", "sce_fp_psp2",
            "sce_vs", "sce_ps", "sce_hs", "sce_ds", "sce_gs"};

        template<size_t N>
        bool StartsWithAny(const char* text, const char* const (&prefixes)[N])
        {
            for (const char* prefix : prefixes)
                if (BeginsWith(text, prefix))
                    return true;
            return false;
        }

        enum SourceKind
        {
            kSourceSkipped,
            kSourceGLES3,
            kSourceGLES,
            kSourceATI,
            kSourceError,
            kSourceEmpty,
            kSourceUnknown
        };

        // The table's order: "!!GLES3" before "!!GLES".
        SourceKind ClassifySource(const char* source)
        {
            if (StartsWithAny(source, kDesktopPrefixes))
                return kSourceSkipped;
            // The shorter marker also matches an ES 3 text, so testing it first would take that
            // text for ES 2 and leave the 3 at the front of the shader.
            if (BeginsWith(source, "!!GLES3"))
                return kSourceGLES3;
            if (BeginsWith(source, "!!GLES"))
                return kSourceGLES;
            if (BeginsWith(source, "!!ATIfs1.0"))
                return kSourceATI;
            if (StartsWithAny(source, kOtherPrefixes))
                return kSourceSkipped;
            // Has to equal the whole text, unlike the markers above; "!!error" with anything after
            // it counts as unknown.
            if (std::strcmp(source, "!!error") == 0)
                return kSourceError;
            if (source[0] == '\0')
                return kSourceEmpty;
            return kSourceUnknown;
        }

        const char kATIMessage[] = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";
    }

    // 255 marks an input as unbound; filling every entry also lets operator== compare the arrays
    // byte by byte.
    ChannelBindings::ChannelBindings() { std::memset(m_Targets, 255, sizeof(m_Targets)); }

    int ChannelBindings::GetDefaultTarget(int source)
    {
        return source >= 0 && source < kShaderChannelCount ? kDefaultTargets[source] : -1;
    }

    // Wiring channel 3 (texcoord 0) to input 6 sets m_Targets[6] to 3, bit 6 of the target mask
    // and bit 3 of the source mask, and clears m_IsDefault, since that channel's default input is
    // 5.
    void ChannelBindings::Bind(int source, int target)
    {
        if (target > 0 && target < kVertexInputCount)
        {
            m_Targets[target] = uint8_t(source);
            m_TargetMask |= 1u << target;
        }
        if (source >= 0 && source < 32)
            m_SourceMask |= 1u << source;
        // Once false, this stays false through later calls; only Unbind works it out anew.
        if (m_IsDefault)
            m_IsDefault = GetDefaultTarget(source) == target;
    }

    void ChannelBindings::Unbind(int target)
    {
        if (target < 0 || target >= kVertexInputCount)
            return;
        m_TargetMask &= ~(1u << target);
        m_Targets[target] = 255;
        // The removed binding may have been the only one off its default, so the flag is rebuilt
        // from the inputs still bound. With nothing bound it ends up true.
        m_IsDefault = true;
        for (int t = 0; t < kVertexInputCount && m_IsDefault; ++t)
            m_IsDefault = m_Targets[t] == 255 || GetDefaultTarget(m_Targets[t]) == t;
    }

    bool ChannelBindings::operator==(const ChannelBindings& other) const
    {
        return m_TargetMask == other.m_TargetMask && m_SourceMask == other.m_SourceMask &&
               std::memcmp(m_Targets, other.m_Targets, sizeof(m_Targets)) == 0;
    }

    // The position in kNames is the channel number, so the list must follow the order of
    // ShaderChannel. Case is ignored, and the first texture coordinate is plain "TEXCOORD":
    // "texcoord0" gives kShaderChannelNone.
    int GetShaderChannelFromName(const char* name)
    {
        static const char* const kNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD",
                                                                "TEXCOORD1", "TANGENT"};
        if (name == nullptr)
            return kShaderChannelNone;
        for (int i = 0; i < kShaderChannelCount; ++i)
            if (StrICmp(name, kNames[i]) == 0)
                return i;
        return kShaderChannelNone;
    }

    GpuProgramCreateStatus::~GpuProgramCreateStatus()
    {
        delete m_Parameters;
        delete m_Errors;
        delete m_Channels;
    }

    // The status owns the object, so the reference lasts only as long as the status. A call makes
    // GetParametersIfAny non-null from then on, so use that one just to look.
    GpuProgramParameters& GpuProgramCreateStatus::GetParameters()
    {
        if (m_Parameters == nullptr)
            m_Parameters = new GpuProgramParameters();
        return *m_Parameters;
    }

    ShaderErrors& GpuProgramCreateStatus::GetErrors()
    {
        if (m_Errors == nullptr)
            m_Errors = new ShaderErrors();
        return *m_Errors;
    }

    ChannelBindings& GpuProgramCreateStatus::GetChannels()
    {
        if (m_Channels == nullptr)
            m_Channels = new ChannelBindings();
        return *m_Channels;
    }

    GpuProgram* CreateGpuProgramForRenderer(int renderer, const char* source, GpuProgramCreateStatus& status)
    {
        if (source == nullptr)
            source = "";
        switch (ClassifySource(source))
        {
            case kSourceSkipped:
                return nullptr;
            case kSourceGLES3:
                // Drops the seven characters of "!!GLES3", as the constructor expects the text
                // after the marker; the ES 2 case drops six.
                return renderer == kGfxRendererOpenGLES30 ? new GlslGpuProgramGLES(source + 7, status) : nullptr;
            case kSourceGLES:
                return renderer == kGfxRendererOpenGLES20 ? new GlslGpuProgramGLES(source + 6, status) : nullptr;
            case kSourceATI:
                PrintConsole("%s", kATIMessage);
                return nullptr;
            case kSourceError:
                PrintConsole("Shader had programs with errors, disabling subshader\n");
                return nullptr;
            case kSourceEmpty:
                AddShaderError(status.GetErrors(), "Empty program string", -1, false);
                return nullptr;
            case kSourceUnknown:
                AddShaderError(status.GetErrors(),
                               FormatString("Unrecognized program string: %.10s ...", source), -1, false);
                return nullptr;
        }
        return nullptr;
    }

    bool CheckGpuProgramUsable(const char* source)
    {
        if (source == nullptr)
            source = "";
        // Without a device the renderer is -1, which matches neither ES kind, so those texts are
        // answered with false.
        const int renderer = IsGfxDevice() ? int(GetGfxDevice().GetRenderer()) : -1;
        switch (ClassifySource(source))
        {
            case kSourceSkipped:
                return false;
            case kSourceATI:
                PrintConsole("%s", kATIMessage);
                return false;
            case kSourceGLES3:
                return renderer == kGfxRendererOpenGLES30;
            case kSourceGLES:
                return renderer == kGfxRendererOpenGLES20;
            // Error, empty and unknown texts pass here because CreateGpuProgramForRenderer is what
            // reports them; with false, a caller that asks here first would never reach the
            // message.
            default:
                return true;
        }
    }
}
