#pragma once
// Value codes shared by the graphics device and its callers, the render-state descriptions, texture ids,
// the fog record and the light description.

#include "Runtime/Graphics/TextureID.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Properties/StateValue.h"

#include <cstdint>
#include <cstring>

namespace Nerra
{
    enum GfxDeviceRenderer
    {
        kGfxRendererOpenGLES20 = 8,
        kGfxRendererOpenGLES30 = 11,
    };

    enum CompareFunction
    {
        kFuncDisabled = 0,
        kFuncNever,
        kFuncLess,
        kFuncEqual,
        kFuncLEqual,
        kFuncGreater,
        kFuncNotEqual,
        kFuncGEqual,
        kFuncAlways,
        kFuncCount
    };

    enum StencilOp
    {
        kStencilOpKeep = 0,
        kStencilOpZero,
        kStencilOpReplace,
        kStencilOpIncrSat,
        kStencilOpDecrSat,
        kStencilOpInvert,
        kStencilOpIncrWrap,
        kStencilOpDecrWrap,
        kStencilOpCount
    };

    enum BlendMode
    {
        kBlendZero = 0,
        kBlendOne,
        kBlendDstColor,
        kBlendSrcColor,
        kBlendOneMinusDstColor,
        kBlendSrcAlpha,
        kBlendOneMinusSrcColor,
        kBlendDstAlpha,
        kBlendOneMinusDstAlpha,
        kBlendSrcAlphaSaturate,
        kBlendOneMinusSrcAlpha,
        kBlendCount
    };

    enum BlendOp
    {
        kBlendOpAdd = 0,
        kBlendOpSub,
        kBlendOpRevSub,
        kBlendOpMin,
        kBlendOpMax,
        kBlendOpCount
    };

    // Texture-coordinate generation that reads positions (2, 3) or normals (1, 4, 5).
    inline bool TexGenReadsPositions(int texGen) { return texGen == 2 || texGen == 3; }
    inline bool TexGenReadsNormals(int texGen) { return texGen == 1 || texGen == 4 || texGen == 5; }

    enum TextureFilterMode
    {
        kTexFilterNearest = 0,
        kTexFilterBilinear,
        kTexFilterTrilinear,
    };

    enum GfxClearFlags
    {
        kGfxClearColor = 1,
        kGfxClearDepth = 2,
        kGfxClearStencil = 4,
        kGfxClearDepthStencil = kGfxClearDepth | kGfxClearStencil,
        kGfxClearAll = 7,
    };

    // Transform-type bits: 0-1 the normalisation mode, bit 2 an odd negative scale (mirrored winding).
    enum
    {
        kTransformNormalizationMask = 3,
        kTransformOddNegativeScale = 4,
    };

    enum NormalizationMode
    {
        kNormalizationDisabled = 0,
        kNormalizationScale,
        kNormalizationFull,
    };

    enum ShaderType
    {
        kShaderNone = 0,
        kShaderVertex,
        kShaderFragment,
        kShaderTypeCount = 6
    };

    enum GfxPrimitiveType
    {
        kPrimitiveTriangles = 0,
        kPrimitiveTriangleStrip,
        kPrimitiveQuads,
        kPrimitiveLines,
        kPrimitiveLineStrip,
        kPrimitivePoints,
    };

    enum CullMode
    {
        kCullOff = 0,
        kCullFront,
        kCullBack,
    };

    // Colour write mask bits.
    enum
    {
        kColorWriteA = 1,
        kColorWriteB = 2,
        kColorWriteG = 4,
        kColorWriteR = 8,
        kColorWriteAll = 15,
    };

    // Render-state descriptions. They compare field by field (the bytes the members cover, padding
    // excluded); equal descriptions intern to one state object.
    struct GfxBlendState
    {
        int32_t srcBlend = kBlendOne;
        int32_t dstBlend = kBlendZero;
        int32_t srcBlendAlpha = kBlendOne;
        int32_t dstBlendAlpha = kBlendZero;
        int32_t blendOp = kBlendOpAdd;
        int32_t blendOpAlpha = kBlendOpAdd;
        uint32_t renderTargetWriteMask = kColorWriteAll;
        int32_t alphaTest = kFuncDisabled;
        bool alphaToMask = false;   // part of the identity; applied by neither OpenGL ES device

        bool BlendingEnabled() const
        {
            return !(srcBlend == kBlendOne && dstBlend == kBlendZero && srcBlendAlpha == kBlendOne &&
                     dstBlendAlpha == kBlendZero);
        }
    };

    struct GfxDepthState
    {
        bool depthWrite = true;
        int32_t depthFunc = kFuncLess;
    };

    struct GfxStencilState
    {
        bool stencilEnable = false;
        uint8_t readMask = 255;
        uint8_t writeMask = 255;
        int32_t stencilFuncFront = kFuncAlways;
        int32_t stencilPassOpFront = kStencilOpKeep;
        int32_t stencilFailOpFront = kStencilOpKeep;
        int32_t stencilZFailOpFront = kStencilOpKeep;
        int32_t stencilFuncBack = kFuncAlways;
        int32_t stencilPassOpBack = kStencilOpKeep;
        int32_t stencilFailOpBack = kStencilOpKeep;
        int32_t stencilZFailOpBack = kStencilOpKeep;
    };

    struct GfxRasterState
    {
        int32_t cullMode = kCullBack;
        int32_t depthBias = 0;
        float slopeScaledDepthBias = 0.0f;

        bool PolygonOffsetEnabled() const { return depthBias != 0 || slopeScaledDepthBias != 0.0f; }
    };

    // Field-by-field order of a description, for the interning maps.
    bool operator<(const GfxBlendState& a, const GfxBlendState& b);
    bool operator<(const GfxDepthState& a, const GfxDepthState& b);
    bool operator<(const GfxStencilState& a, const GfxStencilState& b);
    bool operator<(const GfxRasterState& a, const GfxRasterState& b);

    // State objects: the interned description (what the setters compare by address) and device data.
    typedef GfxBlendState DeviceBlendState;
    typedef GfxDepthState DeviceDepthState;
    typedef GfxStencilState DeviceStencilState;
    typedef GfxRasterState DeviceRasterState;

    enum FogMode
    {
        kFogUnknown = -1,
        kFogDisabled = 0,
        kFogLinear,
        kFogExp,
        kFogExp2,
    };

    struct GfxFogParams
    {
        int32_t mode = kFogDisabled;
        ColorRGBAf color;
        float start = 0.0f;
        float end = 0.0f;
        float density = 0.0f;
    };

    enum LightType
    {
        kLightSpot = 0,
        kLightDirectional,
        kLightPoint,
    };

    // One texture stage of a fixed-function pass: the texture property it samples, its matrix property
    // (-1 none), its colour and alpha combiner words and its constant colour, either a whole colour
    // property or four components that are each a literal or a float property (-1 literal).
    struct ShaderTextureStage
    {
        int texture = -1;
        int matrix = -1;
        uint32_t colorCombiner = 0x01010000u;
        uint32_t alphaCombiner = 0x01050004u;
        Prismal::PassVector constantColor;
    };

    // What a light component hands the device for one fixed-function light.
    struct GfxVertexLight
    {
        float position[4] = {0, 0, 0, 0};       // direction for directional lights
        float spotDirection[4] = {0, 0, 0, 0};
        ColorRGBAf color;
        float range = 0.0f;
        float quadAtten = 0.0f;                // 25 / range^2
        float spotAngle = -1.0f;               // degrees; -1 for lights that are not spots
        int32_t type = kLightDirectional;
    };

    // Creation flags of render surfaces.
    enum
    {
        kSurfaceCreateMipmap = 0x2,
        kSurfaceCreateSRGB = 0x4,
        kSurfaceCreateShadowMap = 0x8,
        kSurfaceCreateNeverUsed = 0x40,
        kSurfaceCreateAutoGenMips = 0x80,
    };

    // A surface the device renders into; the concrete devices keep their GL objects in it.
    struct RenderSurfaceBase
    {
        TextureID textureID;   // none for a surface without a texture
        int width = 0;
        int height = 0;
        int samples = 1;
        uint32_t flags = 0;    // creation flags
        bool colorSurface = true;
        bool backBuffer = false;
        bool shouldDiscard = false;   // discard-pending
        bool shouldClear = false;     // clear-pending

        virtual ~RenderSurfaceBase() = default;
    };
}
