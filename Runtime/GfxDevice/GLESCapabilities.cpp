/*
 * Fills GraphicsCaps for ES 2.0 and ES 3.0 contexts from the extension list, resolved entry
 * points, integer queries and trial framebuffers. On the ES 2.0 path the entry table is loaded,
 * filtered and published through gGLExt first; the shared strings and limits are read next, and
 * the feature and format flags are derived last because they depend on both. Optional features
 * with entry points, such as buffer mapping, are reported only when the extension is listed and
 * the pointers resolved. The ES 3.0 path sets many flags outright and tests extensions for the
 * rest. All of it queries through gGL, so the context must be current.
 */
#include "Runtime/GfxDevice/GLESCapabilities.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ProgramBinaryCacheGLES.h"
#include "Runtime/GfxDevice/RenderSurfacesGLES30.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>

namespace Nerra
{
    namespace
    {
        // The plain name, then with each vendor suffix in turn; the first that resolves.
        template<class T>
        void ResolveWithSuffixes(T& entry, GLEntryPointLookup lookup, const char* name)
        {
            // The empty suffix comes first, so a core name wins over an extension's:
            // glMapBufferRange is tried before glMapBufferRangeKHR, then the OES, EXT and NV
            // forms.
            static const char* const kSuffixes[] = {"", "KHR", "OES", "EXT", "NV"};
            // A pointer left from an earlier load must not end the search at the first test.
            entry = nullptr;
            for (const char* suffix : kSuffixes)
            {
                const std::string candidate = std::string(name) + suffix;
                ResolveGLEntryPoint(entry, lookup, candidate.c_str());
                if (entry)
                    return;
            }
        }

        const char* StringOrUnknown(const GLubyte* text)
        {
            return text ? reinterpret_cast<const char*>(text) : "<unknown>";
        }

        GLint GetInteger(GLenum name, GLint fallback = 0)
        {
            // GL leaves the output untouched when it refuses a query, so the fallback survives an
            // unknown enum.
            GLint value = fallback;
            gGL.GetIntegerv(name, &value);
            return value;
        }

        // Mesa answers a stub for any entry name: an entry of an extension the context does not list is
        // dropped, so that a null test and the capability flag agree.
        void DropUnlistedEntries(GLExtensionFunctions& table)
        {
            if (!HasGLExtension("GL_EXT_debug_marker"))
                table.PushGroupMarkerEXT = nullptr, table.PopGroupMarkerEXT = nullptr;
            if (!HasGLExtension("GL_QCOM_alpha_test"))
                table.AlphaFuncQCOM = nullptr;
            if (!HasGLExtension("GL_KHR_debug"))
                table.DebugMessageControl = nullptr, table.DebugMessageCallback = nullptr;
            if (!HasGLExtension("GL_OES_get_program_binary"))
                table.GetProgramBinary = nullptr, table.ProgramBinary = nullptr;
            // UnmapBuffer serves both mapping extensions, so it is dropped only when neither is
            // listed, while each map entry depends on its own extension.
            const bool mapBuffer = HasGLExtension("GL_OES_mapbuffer");
            const bool mapRange = HasGLExtension("GL_EXT_map_buffer_range");
            if (!mapBuffer)
                table.MapBuffer = nullptr;
            if (!mapRange)
                table.MapBufferRange = nullptr, table.FlushMappedBufferRange = nullptr;
            if (!mapBuffer && !mapRange)
                table.UnmapBuffer = nullptr;
            if (!HasGLExtension("GL_EXT_discard_framebuffer"))
                table.DiscardFramebuffer = nullptr;
            if (!HasGLExtension("GL_NV_draw_buffers"))
                table.DrawBuffers = nullptr;
        }

        // Anisotropy, the texture unit counts (combined units clamped to 1..16) and the size limits.
        void ReadTextureLimits(GraphicsCaps& caps)
        {
            caps.hasAnisoFilter = HasGLExtension("GL_EXT_texture_filter_anisotropic");
            caps.maxAnisoLevel = 1;
            if (caps.hasAnisoFilter)
            {
                GLfloat maximum = 1.0f;
                gGL.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
                // The limit is a float in GL; it is truncated, and kept at 1 or more so that 1 can
                // stand for no anisotropy.
                caps.maxAnisoLevel = std::max(1, int(maximum));
            }

            // The fallback -1 tells a refused query from a real answer: refused gives 16, an
            // answer of 8 stays 8, and 96 is cut to 16.
            const GLint units = GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, -1);
            caps.maxTexImageUnits = units == -1 ? 16 : std::clamp(units, 1, 16);
            caps.maxTexCoords = caps.maxTexUnits = caps.maxTexImageUnits;

            caps.maxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE);
            caps.maxCubeMapSize = GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
            caps.maxRenderbufferSize = GetInteger(GL_MAX_RENDERBUFFER_SIZE);
            // Render textures take the renderbuffer limit, not the texture limit read above.
            caps.maxRenderTextureSize = caps.maxRenderbufferSize;
        }

        // DXT, PVRTC and ATC upload support by texture format code, from the extensions.
        void ReadCompressedFormatSupport(bool* upload)
        {
            // The s3tc extension covers all three DXT codes, while the narrower extensions enable
            // one code each: a context listing only the dxt1 extension gets code 10 but not 11 or
            // 12.
            const bool s3tc = HasGLExtension("GL_EXT_texture_compression_s3tc");
            upload[10] = s3tc || HasGLExtension("GL_EXT_texture_compression_dxt1");
            upload[11] = s3tc || HasGLExtension("GL_CHROMIUM_texture_compression_dxt3");
            upload[12] = s3tc || HasGLExtension("GL_CHROMIUM_texture_compression_dxt5");
            const bool pvrtc = HasGLExtension("GL_IMG_texture_compression_pvrtc");
            for (int format = 30; format <= 33; ++format)
                upload[format] = pvrtc;
            upload[35] = upload[36] = HasGLExtension("GL_AMD_compressed_ATC_texture") ||
                                      HasGLExtension("GL_ATI_texture_compression_atitc");
        }

        bool AnyPowerVROrAdreno(const GraphicsCaps& caps) { return caps.isPVR || caps.isAdreno; }
    }

    // One table for the whole process. gGLExt points at this static object, so its address stays
    // valid, and a later initialisation refills it in place.
    GLExtensionFunctions& GetGLES20ExtensionFunctions()
    {
        static GLExtensionFunctions table;
        return table;
    }

    // Core names that vendors also export under suffixes go through the suffix search; entries
    // belonging to a single extension are looked up by their exact name. Nothing is checked
    // against the extension list here, which DropUnlistedEntries does afterwards.
    void LoadBufferAndQueryEntryPoints(GLExtensionFunctions& table, GLEntryPointLookup lookup)
    {
        ResolveWithSuffixes(table.GenQueries, lookup, "glGenQueries");
        ResolveWithSuffixes(table.DeleteQueries, lookup, "glDeleteQueries");
        ResolveWithSuffixes(table.BeginQuery, lookup, "glBeginQuery");
        ResolveWithSuffixes(table.EndQuery, lookup, "glEndQuery");
        ResolveWithSuffixes(table.GetQueryObjectuiv, lookup, "glGetQueryObjectuiv");
        ResolveWithSuffixes(table.MapBufferRange, lookup, "glMapBufferRange");
        ResolveWithSuffixes(table.FlushMappedBufferRange, lookup, "glFlushMappedBufferRange");
        ResolveWithSuffixes(table.UnmapBuffer, lookup, "glUnmapBuffer");
        ResolveGLEntryPoint(table.GetProgramBinary, lookup, "glGetProgramBinaryOES");
        ResolveGLEntryPoint(table.ProgramBinary, lookup, "glProgramBinaryOES");
        ResolveGLEntryPoint(table.DiscardFramebuffer, lookup, "glDiscardFramebufferEXT");
        ResolveGLEntryPoint(table.MapBuffer, lookup, "glMapBufferOES");
        ResolveGLEntryPoint(table.DrawBuffers, lookup, "glDrawBuffersNV");
        // The multisample entries start out null and are filled only by
        // ProbeMultisampleExtensions, so this function has to run before the probe or it would
        // erase the probe's results.
        table.RenderbufferStorageMultisample = nullptr;
        table.ResolveMultisampleFramebufferAPPLE = nullptr;
        table.FramebufferTexture2DMultisample = nullptr;
    }

    // Accepts an extension only when it is listed and both of its entry points resolve; otherwise
    // its pointers are cleared again. When APPLE and a render-to-texture extension both succeed,
    // both flags are set, but the storage entry and the sample-count enum are those of
    // render-to-texture, since that block runs second. With no extension accepted, the result
    // keeps its defaults.
    MultisampleSupport ProbeMultisampleExtensions(GLExtensionFunctions& table, GLEntryPointLookup lookup,
                                                  GLExtensionQuery hasExtension)
    {
        MultisampleSupport result;
        const bool apple = hasExtension("GL_APPLE_framebuffer_multisample");
        const bool img = hasExtension("GL_IMG_multisampled_render_to_texture");
        const bool ext = hasExtension("GL_EXT_multisampled_render_to_texture");
        if (apple)
        {
            ResolveGLEntryPoint(table.RenderbufferStorageMultisample, lookup, "glRenderbufferStorageMultisampleAPPLE");
            ResolveGLEntryPoint(table.ResolveMultisampleFramebufferAPPLE, lookup, "glResolveMultisampleFramebufferAPPLE");
            if (table.RenderbufferStorageMultisample && table.ResolveMultisampleFramebufferAPPLE)
            {
                result.apple = true;
                result.maxSamplesEnum = GL_MAX_SAMPLES_APPLE;
            }
            else
                table.RenderbufferStorageMultisample = nullptr, table.ResolveMultisampleFramebufferAPPLE = nullptr;
        }
        if (img || ext)
        {
            // Held in a local until the pair is known to be complete, so that a half-resolved
            // extension cannot overwrite the APPLE storage entry already in the table.
            PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC storage = nullptr;
            // IMG is preferred when both are listed, and the names, like the enum below, all
            // follow that one choice.
            ResolveGLEntryPoint(storage, lookup, img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT");
            ResolveGLEntryPoint(table.FramebufferTexture2DMultisample, lookup,
                    img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT");
            if (storage && table.FramebufferTexture2DMultisample)
            {
                result.renderToTexture = true;
                result.maxSamplesEnum = img ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES_EXT;
                table.RenderbufferStorageMultisample = storage;
            }
            else
            {
                table.FramebufferTexture2DMultisample = nullptr;
                // The APPLE storage entry stays only with its resolve.
                if (!result.apple)
                    table.RenderbufferStorageMultisample = nullptr;
            }
        }
        return result;
    }

    // Returns what follows the version number in a GL_VERSION string of the form "OpenGL ES
    // <number> <driver text>". "OpenGL ES 3.2 build 7" has spaces at offsets 6, 9 and 13, so the
    // result is "build 7". A null string or one of another form gives "n/a".
    std::string ParseGLDriverString(const char* version)
    {
        if (version == nullptr)
            return "n/a";
        const char* first = std::strchr(version, ' ');
        // The first space must sit right after the six letters of "OpenGL"; a longer or shorter
        // first word is rejected.
        if (first == nullptr || size_t(first - version) != 6 || std::strncmp(version, "OpenGL", 6) != 0)
            return "n/a";
        const char* second = std::strchr(first + 1, ' ');
        // Only the first two letters of the second word are compared, so a word such as "ES-CM"
        // passes as well.
        if (second == nullptr || std::strncmp(first + 1, "ES", 2) != 0)
            return "n/a";
        if (second[1] < '0' || second[1] > '9')
            return "n/a";
        const char* third = std::strchr(second + 1, ' ');
        // A bare "OpenGL ES 2.0" has no third space, and a trailing space has nothing after it;
        // both count as no driver text.
        if (third == nullptr || third[1] == 0)
            return "n/a";
        return std::string(third + 1);
    }

    // Takes a quarter of the physical memory after rounding it up to a power of two: 3000 MB
    // becomes 4096 and gives 1024, and exactly 4096 also gives 1024. Zero or negative input,
    // meaning no usable size, gives 0.
    float EstimateVideoMemoryMB(int physicalMemoryMB)
    {
        if (physicalMemoryMB <= 0)
            return 0.0f;
        // 64 bits wide because rounding an int above 2^30 gives 2^31, which an int cannot hold.
        uint64_t rounded = 1;
        while (rounded < uint64_t(physicalMemoryMB))
            rounded <<= 1;
        return float(rounded) / 4.0f;
    }

    // Reads what both context versions share. gGLExt must already point at a loaded table, and
    // hasMultisampleRenderbuffers and maxSamplesEnum must already be set, because the sample limit
    // is queried from them. The GPU family flags set here are read by the callers afterwards.
    void InitCommonGLCapabilities(GraphicsCaps& caps)
    {
        const GLExtensionFunctions& table = *gGLExt;
        caps.rendererString = StringOrUnknown(gGL.GetString(GL_RENDERER));
        caps.vendorString = StringOrUnknown(gGL.GetString(GL_VENDOR));
        caps.fixedVersionString = StringOrUnknown(gGL.GetString(GL_VERSION));
        caps.versionCopyString = caps.fixedVersionString;
        caps.driverVersionString = ParseGLDriverString(caps.fixedVersionString.c_str());
        caps.videoMemoryMB = EstimateVideoMemoryMB(GetPhysicalMemoryMB());

        caps.maxVertexAttribs = GetInteger(GL_MAX_VERTEX_ATTRIBS);
        caps.maxVaryings = GetInteger(GL_MAX_VARYING_VECTORS);
        caps.maxVertexTextureUnits = GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
        // No probe chose an enum. The APPLE one has the same value as the core GL_MAX_SAMPLES of
        // ES 3.0, so it works as the default.
        if (caps.maxSamplesEnum == 0)
            caps.maxSamplesEnum = GL_MAX_SAMPLES_APPLE;
        // Without multisample renderbuffers the enum may be unknown to the context, so the query
        // is skipped and the limit is 0.
        caps.maxSamples = caps.hasMultisampleRenderbuffers ? GetInteger(caps.maxSamplesEnum) : 0;

        const std::string& renderer = caps.rendererString;
        caps.isPVR = renderer.find("PowerVR") != std::string::npos;
        caps.isMali = renderer.find("Mali") != std::string::npos;
        caps.isAdreno = renderer.find("Adreno") != std::string::npos;
        caps.isTegra = renderer.find("Tegra") != std::string::npos;
        // The work-arounds keyed on PowerVR are the original device's: they hold on every GPU.
        caps.isPVR = true;
        caps.clearDiscardedSurfaceOnBind = true;

        // A listed extension whose entry point did not resolve counts as absent, so code that
        // tests the flag may call through the table without a null check.
        caps.hasGroupMarkers = HasGLExtension("GL_EXT_debug_marker") && table.PushGroupMarkerEXT &&
                               table.PopGroupMarkerEXT;
        caps.hasQCOMAlphaTest = HasGLExtension("GL_QCOM_alpha_test") && table.AlphaFuncQCOM;
        caps.hasKHRDebug = HasGLExtension("GL_KHR_debug") && table.DebugMessageControl && table.DebugMessageCallback;
        caps.hasTransformFeedbackSkinning = false;
        caps.isEmulator = false;

        PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
        PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
        PrintConsole("Version:  %s\n", caps.fixedVersionString.c_str());
        if (const GLubyte* extensions = gGL.GetString(GL_EXTENSIONS))
        {
            // One extension a line.
            std::string lines = reinterpret_cast<const char*>(extensions);
            // Extension names are separated by single spaces and contain none, so replacing each
            // space gives one name per line.
            std::replace(lines.begin(), lines.end(), ' ', '\n');
            PrintConsoleLines(lines.c_str());
        }
        else
            PrintConsole("glGetString(GL_EXTENSIONS) - failure");
    }

    // The order matters: the table is cleared and loaded, the multisample probe fills its entries,
    // unlisted entries are dropped, and only then is the table published for
    // InitCommonGLCapabilities, which reads it through gGLExt.
    void InitGLES2ExtensionCapabilities(GraphicsCaps& caps)
    {
        GLExtensionFunctions& table = GetGLES20ExtensionFunctions();
        // Starts from an empty table, so that no pointer from a previous context survives.
        table = GLExtensionFunctions();
        LoadGLExtensionEntryPoints(table);
        LoadBufferAndQueryEntryPoints(table);
        const MultisampleSupport multisample = ProbeMultisampleExtensions(table);
        DropUnlistedEntries(table);
        gGLExt = &table;

        // The multisample fields are set before the common part runs, because that part uses them
        // to query maxSamples.
        caps.hasAppleMSAAResolve = multisample.apple;
        caps.maxSamplesEnum = multisample.maxSamplesEnum;
        caps.hasMSAARenderToTexture = multisample.renderToTexture;
        // Either kind of extension provides a multisample renderbuffer storage call.
        caps.hasMultisampleRenderbuffers = multisample.apple ? true : multisample.renderToTexture;
        InitCommonGLCapabilities(caps);
        caps.halfFloatType = GL_HALF_FLOAT_OES;
        // The cache is opened only when the extension is listed, and after the common part has
        // filled in the renderer and driver strings. If either condition fails, the cache is
        // forgotten below, so no earlier state stays in use.
        caps.hasProgramBinary = HasGLExtension("GL_OES_get_program_binary") && InitProgramBinaryCache(caps);
        if (!caps.hasProgramBinary)
            ForgetProgramBinaryCache();
        caps.hasUniformBuffers = false;
        // High precision is optional in ES 2.0 fragment shaders. It is decided here by GPU family
        // and not by a precision query, so the family flags must be set first.
        caps.hasHighPrecisionFragment = caps.isTegra ? true : caps.isAdreno;
    }

    // Completes the ES 2.0 capabilities on top of the shared extension setup. Hardly anything
    // beyond the basics is core in this version, so support is read from extensions, and colour
    // render formats are tried out on a real framebuffer.
    void InitGLES20Capabilities(GraphicsCaps& caps)
    {
        InitGLES2ExtensionCapabilities(caps);
        const GLExtensionFunctions& table = *gGLExt;
        caps.shaderCaps = 30;
        caps.maxLights = 4;

        ReadTextureLimits(caps);

        caps.hasMipLevelBias = HasGLExtension("GL_EXT_texture_lod_bias");
        caps.hasMipMaxLevel = HasGLExtension("GL_APPLE_texture_max_level");
        caps.hasBlendMinMax = HasGLExtension("GL_EXT_blend_minmax");
        // Core ES 2.0 allows non-power-of-two textures only without mipmaps and with clamped
        // wrapping, hence the restricted value when no extension lifts this.
        caps.npotSupport = HasGLExtension("GL_OES_texture_npot") || HasGLExtension("GL_ARB_texture_non_power_of_two")
                               ? kNPOTFull : kNPOTRestricted;
        caps.npotRenderTextureSupport = caps.npotSupport;
        caps.has3DTexture = false;
        caps.hasRenderToTexture = true;
        caps.hasRenderToCubemap = true;

        // Upload support by texture format code.
        bool* upload = caps.supportsTextureFormat;
        // The plain codes with a GL format and type of their own (Alpha8, ARGB4444, RGB24, RGBA32, RGB565,
        // RGBA4444) go to GL unconverted.
        for (int format : {1, 2, 3, 4, 7, 13})
            upload[format] = true;
        upload[14] = HasGLExtension("GL_APPLE_texture_format_BGRA8888") ||
                     HasGLExtension("GL_EXT_texture_format_BGRA8888");
        ReadCompressedFormatSupport(upload);
        upload[34] = HasGLExtension("GL_OES_compressed_ETC1_RGB8_texture");

        // Depth and stencil.
        caps.hasPackedDepthStencil = caps.hasSeparateStencil = caps.hasStencilInDepthTexture =
            HasGLExtension("GL_OES_packed_depth_stencil");
        // Must come before hasDepthStencilTexture is derived below, so that clearing the flag on
        // Adreno also clears that one.
        if (caps.isAdreno && !HasGLExtension("GL_OES_depth_texture_cube_map"))
            caps.hasStencilInDepthTexture = false;
        caps.hasNativeDepthTexture = HasGLExtension("GL_OES_depth_texture") || HasGLExtension("GL_GOOGLE_depth_texture");
        caps.hasDepthStencilTexture = caps.hasStencilInDepthTexture && caps.hasNativeDepthTexture;
        caps.has24BitDepth = HasGLExtension("GL_OES_depth24");
        caps.hasNativeShadowMap = HasGLExtension("GL_EXT_shadow_samplers");
        caps.hasSoftShadows = false;
        caps.hasScreenSpaceShadows = false;
        caps.hasRGBMLightmaps = false;
        caps.hasNonLinearDepth = HasGLExtension("GL_NV_depth_nonlinear");

        // Render support by render texture format code.
        bool* render = caps.supportsRenderTextureFormat;
        // Codes that are not assigned below, such as 7 and 9, stay unsupported.
        std::fill(render, render + kCapsRenderTextureFormatCount, false);
        // The default colour format is taken as renderable without a probe.
        render[0] = true;
        {
            // One probe serves all the formats. Its scope ends with this block, which restores the
            // caller's framebuffer and renderbuffer bindings.
            RenderFormatProbe probe;
            render[4] = ProbeRenderTextureFormat(probe, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
            render[5] = ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
            render[6] = ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
            const bool rg = HasGLExtension("GL_EXT_texture_rg");
            // Float rendering needs two extensions, one to create the texture and one to render to
            // it. The one- and two-channel formats also need the red and red-green enums of
            // GL_EXT_texture_rg.
            if (HasGLExtension("GL_OES_texture_float") && HasGLExtension("GL_EXT_color_buffer_float"))
            {
                render[11] = ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, GL_FLOAT);
                if (rg)
                {
                    render[14] = ProbeRenderTextureFormat(probe, GL_RED_EXT, GL_RED_EXT, GL_FLOAT);
                    render[12] = ProbeRenderTextureFormat(probe, GL_RG_EXT, GL_RG_EXT, GL_FLOAT);
                }
            }
            if (HasGLExtension("GL_OES_texture_half_float") && HasGLExtension("GL_EXT_color_buffer_half_float"))
            {
                // halfFloatType was set to GL_HALF_FLOAT_OES during the extension setup; the core
                // GL_HALF_FLOAT of ES 3.0 has a different value.
                render[2] = ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, caps.halfFloatType);
                if (rg)
                {
                    render[15] = ProbeRenderTextureFormat(probe, GL_RED_EXT, GL_RED_EXT, caps.halfFloatType);
                    render[13] = ProbeRenderTextureFormat(probe, GL_RG_EXT, GL_RG_EXT, caps.halfFloatType);
                }
            }
        }
        // Depth and shadow map formats follow the capability flags and are not probed, since the
        // probe only tests colour attachments.
        render[1] = caps.hasNativeDepthTexture;
        render[3] = caps.hasNativeShadowMap;
        render[8] = render[10] = false;

        caps.hasHalfFloatVertex = HasGLExtension("GL_OES_vertex_half_float");
        caps.hasLinearColor = HasGLExtension("GL_EXT_sRGB") && HasGLExtension("GL_NV_sRGB_formats");

        caps.hasMapBuffer = HasGLExtension("GL_OES_mapbuffer") && table.MapBuffer && table.UnmapBuffer;
        caps.hasMapBufferRange = HasGLExtension("GL_EXT_map_buffer_range") && table.MapBufferRange &&
                                 table.FlushMappedBufferRange;
        caps.hasDrawBuffers = HasGLExtension("GL_NV_draw_buffers") && HasGLExtension("GL_NV_fbo_color_attachments") &&
                              table.DrawBuffers;
        // At least 1 and at most 4 targets: a driver that reports 8 gives 4, and a context without
        // the extension gives 1 without being asked.
        caps.maxMRTs = caps.hasDrawBuffers ? std::clamp(GetInteger(GL_MAX_DRAW_BUFFERS_NV, 1), 1, 4) : 1;
        caps.hasDiscardFramebuffer = HasGLExtension("GL_EXT_discard_framebuffer") && table.DiscardFramebuffer;
        caps.hasHalfFloatLinearFilter = HasGLExtension("GL_OES_texture_half_float_linear");

        caps.widenColorMaskForMSAA = GetDeviceGeneration() == 10 && IsSystemVersionInRange("4.3", "5.0");
        // InitCommonGLCapabilities has set isPVR, so the helper is true here: this flag and
        // useBufferOffsets are set on every GPU, and flushAfterTextureUpload comes out equal to
        // isAdreno.
        caps.skipTrivialGreaterAlphaTest = AnyPowerVROrAdreno(caps);
        caps.useBufferOffsets = AnyPowerVROrAdreno(caps) ? true : caps.isMali;
        caps.flushAfterTextureUpload = AnyPowerVROrAdreno(caps) ? caps.isAdreno : false;
        caps.isMaliCopy = caps.isMali;
        // A GL error left by a query the context does not know must not reach later checks.
        gGL.GetError();
    }

    // Sets as constants what ES 3.0 guarantees, so few extensions are tested and no framebuffer is
    // probed. The renderer string and isAdreno are read below but not set in this body, so they
    // must be filled in by the time InitGLES30CapsExtra returns.
    void InitGLES30Capabilities(GraphicsCaps& caps)
    {
        InitGLES30CapsExtra(caps);
        caps.hasUniformBuffers = true;
        caps.hasHighPrecisionFragment = true;

        caps.shaderCaps = 30;
        caps.maxLights = 4;
        ReadTextureLimits(caps);
        // The same range of 1 to 4 as on ES 2.0, but from a core query that needs no extension.
        caps.maxMRTs = std::clamp(GetInteger(GL_MAX_COLOR_ATTACHMENTS, 1), 1, 4);
        caps.hasMipLevelBias = caps.hasMipMaxLevel = caps.hasBlendMinMax = true;
        caps.npotSupport = caps.npotRenderTextureSupport = kNPOTFull;
        caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
        caps.has3DTexture = true;
        caps.hasComputeShaders = false;

        // Upload support by texture format code.
        bool* upload = caps.supportsTextureFormat;
        upload[14] = HasGLExtension("GL_APPLE_texture_format_BGRA8888");
        ReadCompressedFormatSupport(upload);
        // ETC1 data is valid ETC2 RGB data, which every ES 3.0 context accepts, so no extension
        // test is needed.
        upload[34] = true;
        for (int format = 41; format <= 47; ++format)
            upload[format] = true;
        // Codes 48 to 59 depend on one ASTC extension and are switched together, unlike 41 to 47
        // above, which are always on.
        const bool astc = HasGLExtension("GL_KHR_texture_compression_astc_ldr");
        for (int format = 48; format <= 59; ++format)
            upload[format] = astc;

        // Render support by render texture format code.
        bool* render = caps.supportsRenderTextureFormat;
        const bool colorBufferFloat = HasGLExtension("GL_EXT_color_buffer_float");
        // This first pass writes every code: 0 to 8 except 2, and 16 to 19, become true. The list
        // below then overwrites the codes that depend on the float extension, so code 9 is first
        // false and then takes the extension's answer.
        for (int format = 0; format < kCapsRenderTextureFormatCount; ++format)
            render[format] = (format <= 8 && format != 2) || (format >= 16 && format <= 19);
        for (int format : {2, 9, 11, 12, 13, 14, 15})
            render[format] = colorBufferFloat;
        render[10] = false;

        caps.hasPackedDepthStencil = caps.hasSeparateStencil = true;
        caps.hasStencilInDepthTexture = caps.hasDepthStencilTexture = caps.hasNativeDepthTexture = true;
        caps.has24BitDepth = caps.hasNativeShadowMap = caps.hasHalfFloatVertex = true;
        caps.hasSoftShadows = true;
        caps.hasScreenSpaceShadows = false;
        caps.hasRGBMLightmaps = false;
        caps.hasLinearColor = false;
        caps.hasTransformFeedbackSkinning = true;
        caps.isEmulator = caps.rendererString.find("Mali OpenGL ES Emulator") != std::string::npos;
        caps.maxUniformBlockSize = GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
        caps.maxVertexUniformComponents = GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
        caps.tfBonesInUniforms = true;
        // Adreno is kept off the uniform buffer path; the plain uniform path above stays enabled
        // on every GPU.
        caps.tfBonesInUniformBuffer = !caps.isAdreno;
        caps.tfBonesInTexture = false;
        // Takes the error a refused query may have left, so that a later check does not report it.
        gGL.GetError();
    }

    // Saves the current bindings, then leaves a framebuffer and a depth renderbuffer of its own
    // bound for the object's lifetime. Probe attaches to whatever framebuffer is bound, so nothing
    // else may be bound between construction and the last probe.
    RenderFormatProbe::RenderFormatProbe()
    {
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &m_SavedFramebuffer);
        gGL.GetIntegerv(GL_RENDERBUFFER_BINDING, &m_SavedRenderbuffer);
        gGL.GenFramebuffers(1, &m_Framebuffer);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        gGL.GenRenderbuffers(1, &m_Renderbuffer);
        gGL.BindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
        // 8 by 8 like the probe textures, because ES 2.0 requires all attachments of a framebuffer
        // to have the same size.
        gGL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    }

    RenderFormatProbe::~RenderFormatProbe()
    {
        // The attachments are removed while the probe's own framebuffer is still bound; after the
        // restore below, these calls would hit the caller's framebuffer.
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        // Each saved binding is restored before the matching object is deleted, because deleting a
        // bound object resets its binding to 0.
        gGL.BindFramebuffer(GL_FRAMEBUFFER, GLuint(m_SavedFramebuffer));
        gGL.DeleteFramebuffers(1, &m_Framebuffer);
        gGL.BindRenderbuffer(GL_RENDERBUFFER, GLuint(m_SavedRenderbuffer));
        gGL.DeleteRenderbuffers(1, &m_Renderbuffer);
    }

    // Creates a small texture of the format, attaches it beside the depth buffer and reports
    // whether the framebuffer is complete. The active unit's 2D binding is 0 afterwards, whatever
    // it was before.
    bool RenderFormatProbe::Probe(GLenum internalFormat, GLenum format, GLenum type)
    {
        // A texture of its own for each format: some drivers keep a texture's first verdict (Mesa keeps
        // "unsupported" after a format it cannot render is stored again as one it can).
        GLuint texture = 0;
        gGL.GenTextures(1, &texture);
        gGL.BindTexture(GL_TEXTURE_2D, texture);
        // The default minification filter expects mipmaps, and this texture has only level 0.
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // ES 2.0 requires the internal format to equal the format, so its callers pass the same
        // enum twice. Null data allocates storage without an upload.
        gGL.TexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), 8, 8, 0, format, type, nullptr);
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffer);
        const bool complete = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Detached before deletion, so the shared framebuffer is clean for the next format.
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gGL.BindTexture(GL_TEXTURE_2D, 0);
        gGL.DeleteTextures(1, &texture);
        // A format the context refuses leaves an error behind.
        gGL.GetError();
        return complete;
    }

    bool ProbeRenderTextureFormat(RenderFormatProbe& probe, GLenum internalFormat, GLenum format, GLenum type)
    {
        return probe.Probe(internalFormat, format, type);
    }

    // Reduces the depth size to a class: 0 bits gives 0, 16 gives 1, and any other size, such as
    // 24, gives 2. The query answers for the framebuffer bound at the time, so the default one
    // should be bound. A refused query falls back to 0 bits and therefore class 0.
    void ReadDefaultDepthBits(GfxDevice& device)
    {
        const GLint bits = GetInteger(GL_DEPTH_BITS);
        // The depth-bit query is not core in every context.
        gGL.GetError();
        device.SetBackBufferDepthClass(bits == 0 ? 0 : bits == 16 ? 1 : 2);
    }
}
