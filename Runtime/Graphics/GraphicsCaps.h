#pragma once
// What the graphics context offers: one process-wide record, filled by the device's capability set-up
// before the device is made and read by every rendering path. Also the extension-string search and the
// checks that graphics start-up runs on the record.

#include <string>
#include <vector>

namespace Nerra
{
    enum
    {
        kCapsTextureFormatCount = 64,        // texture format codes 0..63
        kCapsRenderTextureFormatCount = 21,  // render texture format codes 0..20
    };

    // How far the device takes texture sizes that are not powers of two.
    enum NPOTSupport
    {
        kNPOTNone = 0,
        kNPOTRestricted = 1,   // no mip chain (and clamped addressing)
        kNPOTFull = 2,
    };

    struct GraphicsCaps
    {
        std::string rendererString;
        std::string vendorString;
        std::string fixedVersionString;   // the version text, e.g. "OpenGL ES 2.0 <driver>"
        std::string versionCopyString;    // the same text, kept apart
        std::string driverVersionString;  // what follows the version number, or "n/a"
        float videoMemoryMB = 0.0f;

        int shaderCaps = 20;   // shader capability level
        int maxLights = 8;
        int maxRenderTextureSize = 128;
        int maxTexUnits = 8;
        int maxTextureSize = 256;
        int maxCubeMapSize = 64;
        int maxTexCoords = 1;
        int maxMRTs = 1;
        int maxAnisoLevel = 1;
        float maxLODBias = 16.0f;
        int maxTexImageUnits = 0;   // combined texture image units, clamped to 1..16
        int maxVertexTextureUnits = 0;
        int maxVertexAttribs = 0;
        int maxVaryings = 0;
        int maxRenderbufferSize = 0;
        int maxSamples = 0;
        unsigned maxSamplesEnum = 0;   // the GL query of the sample maximum, 0 until chosen
        unsigned halfFloatType = 0;    // GL type of half floats
        int npotSupport = kNPOTNone;
        int npotRenderTextureSupport = kNPOTNone;   // the same level for render textures; above 0 when usable

        // Set until a device's set-up says otherwise.
        bool hasAnisoFilter = true;
        bool hasMipLevelBias = true;
        bool hasMipMaxLevel = true;
        bool hasBlendMinMax = true;
        bool hasBlendSquare = true;          // source colour as source factor, destination as destination
        bool hasSeparateAlphaBlend = true;
        bool hasBlendSub = true;             // subtract and reverse subtract
        bool hasRenderToTexture = true;
        bool hasRenderToCubemap = true;
        bool hasSeparateStencil = true;
        bool hasPackedDepthStencil = true;
        bool hasNativeDepthTexture = true;
        bool hasNativeShadowMap = true;
        bool has24BitDepth = true;
        bool hasHalfFloatVertex = true;
        bool needsToSwizzleVertexColors = false;   // a device-specific vertex-colour order (off on ES 2 and 3)
        bool hasMapBuffer = true;
        bool hasDrawBuffers = true;
        bool hasDiscardFramebuffer = true;
        bool hasStencilInDepthTexture = true;
        bool hasDepthStencilTexture = true;
        bool hasMultisampleRenderbuffers = true;
        bool hasHighPrecisionFragment = true;
        bool hasGroupMarkers = true;
        bool hasMapBufferRange = true;

        bool hasBlendLogicOps = false;   // logical blend operations (none on OpenGL ES)
        bool hasLinearColor = false;   // sRGB reads and writes, so rendering may be in linear colour
        bool hasNonLinearDepth = false;
        bool hasHalfFloatLinearFilter = false;
        bool hasProgramBinary = false;
        bool hasUniformBuffers = false;
        bool hasAppleMSAAResolve = false;
        bool hasMSAARenderToTexture = false;
        bool hasQCOMAlphaTest = false;
        bool hasKHRDebug = false;
        bool hasTransformFeedbackSkinning = false;
        // How transform-feedback skinning may pass bone matrices: plain uniforms, a uniform buffer, a texture.
        bool tfBonesInUniforms = false;
        bool tfBonesInUniformBuffer = false;
        bool tfBonesInTexture = false;
        bool tfUploadSourceWhole = false;   // skinning sources are uploaded with glBufferData, not sub-data
        bool generatesGLSLES3 = false;     // generated shaders use GLSL ES 3.00 ("in"/"out", uniform blocks)
        int maxUniformBlockSize = 0;
        int maxVertexUniformComponents = 0;
        bool isEmulator = false;
        bool has3DTexture = false;
        bool hasComputeShaders = false;
        bool hasDrawIndirect = false;

        bool usesHalfTexelOffset = false;   // pixel-exact drawing shifts by half a texel (off on ES 2 and 3)
        bool noTangentBatching = false;     // geometry drawn with tangents is never batched (off on ES 2 and 3)

        bool hasFixedFunction = true;   // fixed-function passes run (emulated by generated programs)
        bool hasGrabPass = true;        // the screen can be copied into a texture

        // Shadows and lightmaps. Under Mesa: soft shadows on the ES 3 device only; no screen-space shadow
        // collection and no RGBM lightmaps on either.
        bool hasSoftShadows = false;
        bool hasScreenSpaceShadows = false;
        bool hasRGBMLightmaps = false;

        // Render textures.
        bool hasRenderTo3D = false;                     // volumes can be rendered into
        bool hasMultiSampleAutoResolve = false;         // multisampled surfaces are sampled directly
        bool hasRenderTargetMipMaps = true;             // mip-mapped render textures
        bool noRenderTargetMipMapsForCube = false;
        bool noRenderTargetMipMapsFor3D = true;
        bool hasDepthTextureForColorRT = false;         // colour render textures can have a depth texture
        bool disableDepthTextureForColorRT = false;
        bool hasLinearFilterForRestrictedRT = false;    // depth and float formats filter linearly

        bool supportsTextureFormat[kCapsTextureFormatCount] = {};
        bool supportsRenderTextureFormat[kCapsRenderTextureFormatCount] = {};

        // GPU families (the PowerVR flag is forced on: its work-arounds are the original device's).
        bool isPVR = false;
        bool isMali = false;
        bool isAdreno = false;
        bool isTegra = false;

        // Work-arounds.
        bool clearDiscardedSurfaceOnBind = false;  // a discarded render surface is cleared when next bound
        bool widenColorMaskForMSAA = false;
        bool skipTrivialGreaterAlphaTest = false;
        bool useBufferOffsets = false;             // draws address the dynamic buffer with offsets
        bool flushAfterTextureUpload = false;
        bool isMaliCopy = false;

        // Shader level 30, the four render flags and enough memory (set by ComputeDerivedCaps).
        bool hasFullFeatureSet = false;
    };

    GraphicsCaps& GetGraphicsCaps();

    // Whether the current context's extension string lists the name whole. The string is read once and
    // kept until ResetGLExtensionCache (called whenever a context is made).
    bool HasGLExtension(const char* name);
    // The same search in a given extension string.
    bool HasGLExtensionIn(const char* extensions, const char* name);
    void ResetGLExtensionCache();
    // Test hook: names that HasGLExtension answers false for, whatever the context lists.
    void SetHiddenGLExtensions(const std::vector<std::string>& names);

    // What the record may be changed by between the capability set-up and the device's construction
    // (fallback paths run on drivers that have the real feature); null for none.
    typedef void (*GraphicsCapsOverride)(GraphicsCaps& caps);
    void SetGraphicsCapsOverride(GraphicsCapsOverride override);
    // Runs the override on the record, when one is set.
    void ApplyGraphicsCapsOverride(GraphicsCaps& caps);

    // physicalMemoryMB 0 means unknown.
    void ComputeDerivedCaps(GraphicsCaps& caps, int physicalMemoryMB);
    // Empty when the GPU is supported, else why not.
    std::string CheckGpuSupported(const GraphicsCaps& caps);
}
