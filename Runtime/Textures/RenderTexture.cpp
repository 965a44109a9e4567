/*
 * Keeps a texture that can be drawn into, together with the device surfaces behind it, and
 * switches the device between such textures and the back buffer. The setters store a description
 * and refuse changes while surfaces exist; Create checks that description against the device and
 * builds the surfaces, and Release takes them down. SetActive creates a texture on demand and
 * passes its surfaces to SetActiveTargets, which resolves the outgoing target and sets viewport
 * and projection. Textures that have woken sit in one process-wide list, through which their
 * surfaces can be released together.
 */
#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Graphics/CameraQueries.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(RenderTexture, "RenderTexture")

namespace
{
    using Nerra::GetGraphicsCaps;
    using Nerra::RenderSurfaceBase;

    // Bytes per pixel, indexed by colour format: format 2 gives 8 and format 16 gives 1. An entry
    // must stay at the position of its format number, and numbers outside the table count as 0
    // bytes.
    constexpr int kFormatBytes[] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
    constexpr int kDepthBytes[] = {0, 2, 4};
    // Placeholders for whatever format the device prefers; they are looked up when used and do not
    // describe a format of their own.
    constexpr int kDefaultFormat = 7;
    constexpr int kDefaultHDRFormat = 9;

    // Every render texture, in the order they woke. The head lives for the whole process, so a texture
    // destroyed at exit, before or after any other static, unlinks from a live list.
    ListElement& AllRenderTextures()
    {
        static ListElement* head = new ListElement;
        return *head;
    }

    bool MipChainAllowed(int dimension)
    {
        const Nerra::GraphicsCaps& caps = GetGraphicsCaps();
        if (!caps.hasRenderTargetMipMaps)
            return false;
        if (dimension == Nerra::kTexDimCUBE && caps.noRenderTargetMipMapsForCube)
            return false;
        if (dimension == Nerra::kTexDim3D && caps.noRenderTargetMipMapsFor3D)
            return false;
        return true;
    }

    // Formats 1 and 3 keep their pixels in the depth surface when the device has native depth
    // textures or shadow maps. They then cost no colour memory, and Create binds the texture to
    // the depth surface.
    bool ColorFormatHasNoStorage(int format)
    {
        const Nerra::GraphicsCaps& caps = GetGraphicsCaps();
        return (format == 1 && caps.hasNativeDepthTexture) || (format == 3 && caps.hasNativeShadowMap);
    }

    int DefaultRTFormat() { return Nerra::IsGfxDevice() ? Nerra::GetGfxDevice().GetDefaultRTFormat() : 0; }
    int DefaultHDRRTFormat() { return Nerra::IsGfxDevice() ? Nerra::GetGfxDevice().GetDefaultHDRRTFormat() : 2; }
}

int GetRenderTextureFormatBytes(int format)
{
    return format >= 0 && format < int(std::size(kFormatBytes)) ? kFormatBytes[format] : 0;
}

RenderTexture::RenderTexture(MemoryLabel label) : Texture(label), m_SecondaryTexID(CreateTextureIDFromDevice())
{
    m_TextureSettings.m_WrapMode = 1;
    m_ListNode.owner = this;
}

// Surfaces go before the secondary identifier is freed, because the depth surface may be bound to
// it.
RenderTexture::~RenderTexture()
{
    Release();
    m_ListNode.RemoveFromList();
    FreeTextureIDToDevice(m_SecondaryTexID);
    m_SecondaryTexID = Nerra::TextureID();
}

void RenderTexture::InitializeClass()
{
    Nerra::GetGfxResourceReloadHooks().releaseAllRenderTextures = &RenderTexture::ReleaseAllRenderTextures;
}

// ---- Setters

bool RenderTexture::RefusedWhileCreated(const char* message) const
{
    // Shared guard of the setters: the surfaces were built from the current values, so a change
    // now would make the two disagree. True means that the caller must return without storing
    // anything.
    if (!IsCreated())
        return false;
    ErrorString(message);
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (RefusedWhileCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (RefusedWhileCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(int depthFormat)
{
    if (RefusedWhileCreated("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = depthFormat;
}

void RenderTexture::SetFormat(int format)
{
    if (RefusedWhileCreated("Changing format of render texture that is loaded not supported!"))
        return;
    // The placeholder is replaced before it is stored, so that the depth test below sees the
    // actual format.
    m_ColorFormat = format == kDefaultFormat ? DefaultRTFormat() : format;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (RefusedWhileCreated("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    // The result depends on the colour format at this moment, so the format has to be set first;
    // SetFormat does not work it out again.
    m_SRGB = EffectiveSRGB(sRGB, m_ColorFormat);
}

int RenderTexture::ResolveDefaultFormat(int format)
{
    if (format == kDefaultFormat)
        return DefaultRTFormat();
    if (format == kDefaultHDRFormat)
        return DefaultHDRRTFormat();
    return format;
}

bool RenderTexture::EffectiveSRGB(bool sRGB, int colorFormat)
{
    return sRGB && IsLinear() && colorFormat != DefaultHDRRTFormat();
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension == m_Dimension)
        return;
    if (RefusedWhileCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorString("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
        return;
    }
    if (samples == m_AntiAliasing)
        return;
    if (RefusedWhileCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // The request is first cut down to what the device allows for this dimension. Asking for mips
    // where there can be none is therefore the same as asking for false, and raises no error on a
    // texture without them. The dimension has to be set beforehand for this to use the right rule.
    const bool value = mipMap && MipChainAllowed(m_Dimension);
    if (value == m_MipMap)
        return;
    if (RefusedWhileCreated("Setting mipmap mode of render texture that is loaded not supported!"))
        return;
    m_MipMap = value;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == m_GenerateMips)
        return;
    if (RefusedWhileCreated("Can't change mipmap generation of already created RenderTexture"))
        return;
    // A false that gets this far means that m_GenerateMips is true, so forcing the request back to
    // true leaves the value as it was.
    if (m_MipMap && m_DepthFormat != 0 && !generate)
    {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer",
                            GetInstanceID());
        generate = true;
    }
    m_GenerateMips = generate;
}

// ---- Life cycle

void RenderTexture::AwakeAfterLoad(int)
{
    // Loaded values may not have passed through the setters, so they are brought into range here:
    // a width of 0 becomes 1, and so does a sample count of 0.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    const bool depthFormat = IsDepthRTFormat(m_ColorFormat);
    if (depthFormat)
        m_MipMap = false;
    if (m_Dimension == Nerra::kTexDimCUBE)
        m_Height = m_Width;
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (depthFormat)
        m_TextureSettings.m_WrapMode = 1;
    if (IsFilterRestrictedRTFormat(m_ColorFormat) && !GetGraphicsCaps().hasLinearFilterForRestrictedRT)
        m_TextureSettings.m_FilterMode = 0;
    // The list is a ring, so the element before the head is the last one, and inserting after it
    // keeps the waking order.
    m_ListNode.InsertAfter(*AllRenderTextures().GetPrev());
    UpdateTexelSize();
}

// Also makes the vertical texel size positive again after CorrectVerticalTexelSize has turned it
// negative. A width of 256 gives 0.00390625; if either side is 0, both old values stay and a
// division by zero is avoided.
void RenderTexture::UpdateTexelSize()
{
    m_UVScaleX = m_UVScaleY = 1.0f;
    NotifyTexEnvsUVScale();
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
}

void RenderTexture::ApplySettings()
{
    if (IsDepthRTFormat(m_ColorFormat) || m_SecondaryTexIDUsed)
        m_TextureSettings.m_Aniso = 0;
    const int colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace);
    if (m_SecondaryTexIDUsed)
        m_TextureSettings.Apply(m_SecondaryTexID, GetDimension(), HasMipMap(), colorSpace);
    NotifyTexEnvsMipBias();
}

int RenderTexture::GetRenderTextureMemorySize(int width, int height, int volumeDepth, int colorFormat,
                                              int depthFormat, int dimension, bool mipMap)
{
    // In 64 bits, limited to the int range: a configured texture may be far larger than any device allows.
    const Nerra::GraphicsCaps& caps = GetGraphicsCaps();
    // For 256 by 256 in format 0 with supported mips and depth format 2, 65536 pixels times 4
    // bytes is 262144 for colour, a third more for the mip chain makes 349525, and another 262144
    // for depth gives 611669. Depth is counted once, whatever the faces, slices or mips.
    const int64_t bytes = ColorFormatHasNoStorage(colorFormat) ? 0 : GetRenderTextureFormatBytes(colorFormat);
    const int64_t pixels = int64_t(std::max(width, 0)) * int64_t(std::max(height, 0));
    int64_t colorSize = bytes * pixels;
    if (dimension == Nerra::kTexDimCUBE)
        colorSize *= 6;
    else if (dimension == Nerra::kTexDim3D)
        colorSize *= std::max(volumeDepth, 0);
    if (caps.hasRenderTargetMipMaps && mipMap)
        colorSize += colorSize / 3;
    const int64_t depthBytes = depthFormat >= 0 && depthFormat <= 2 ? kDepthBytes[depthFormat] : 0;
    return int(std::min<int64_t>(colorSize + pixels * depthBytes, INT32_MAX));
}

int RenderTexture::GetRuntimeMemorySize() const
{
    // The per-sample size is already within the int range, so its 64-bit product with the sample
    // count has room and can be cut to the int range afterwards.
    const int64_t size = int64_t(GetRenderTextureMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat,
                                                            m_DepthFormat, m_Dimension, m_MipMap)) *
        m_AntiAliasing;
    return int(std::min<int64_t>(size, INT32_MAX));
}

bool RenderTexture::IsEnabled()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

bool RenderTexture::Create()
{
    if (!IsEnabled() || !Nerra::IsGfxDevice())
        return false;
    // Old surfaces go first, so a second call rebuilds the texture. A check that fails below
    // leaves it without surfaces.
    DestroySurfaces();
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    const Nerra::GraphicsCaps& caps = GetGraphicsCaps();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorString("RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    if (m_Dimension == Nerra::kTexDimCUBE && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || m_Width != m_Height))
    {
        ErrorString("RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    // Power-of-two sizes are halved until the device takes them, and the members keep the reduced
    // size: 8192 by 1024 becomes 4096 by 512 if 4096 is the largest side allowed. Other sizes are
    // refused and not shrunk.
    while (!device.IsRenderTargetSizeSupported(m_Width, m_Height))
    {
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
        {
            ErrorString("RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        // The halving stops at 4 per side, so a limit below 4 could not be met and the loop would
        // not end.
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorString("RenderTexture.Create failed: maxRenderTextureSize is too small");
            return false;
        }
        m_Width = std::max(m_Width / 2, 4);
        m_Height = std::max(m_Height / 2, 4);
    }
    if (m_ColorFormat < 0 || m_ColorFormat >= Nerra::kCapsRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ErrorString("RenderTexture.Create failed: format unsupported.");
        return false;
    }
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && caps.npotRenderTextureSupport == 0)
    {
        ErrorString("RenderTexture.Create failed: non-power-of-two sizes not supported.");
        return false;
    }
    if (m_Dimension == Nerra::kTexDimCUBE && (!caps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorString("RenderTexture.Create failed: cubemap not supported.");
        return false;
    }
    if (m_Dimension == Nerra::kTexDim3D && !(caps.has3DTexture && caps.hasRenderTo3D))
    {
        ErrorString("RenderTexture.Create failed: volume texture not supported.");
        return false;
    }

    // Dimensions other than 2D and devices without multisampling fall back to one sample without
    // an error.
    const int samples = m_Dimension == Nerra::kTexDim2D && caps.hasMultisampleRenderbuffers
        ? std::clamp(m_AntiAliasing, 1, 8)
        : 1;
    const bool mipChain = m_MipMap && MipChainAllowed(m_Dimension) && IsPowerOfTwo(m_Width) &&
        IsPowerOfTwo(m_Height) && samples == 1;
    // Without automatic resolve, the samples are drawn into a surface that has no texture and are
    // later resolved into a second one that carries m_TexID.
    const bool separateResolve = samples > 1 && !caps.hasMultiSampleAutoResolve;

    // These decide which surface is read through m_TexID: the depth surface if the colour format
    // has no storage, otherwise the colour surface, or the resolved one when samples are resolved
    // separately.
    Nerra::TextureID colorTexture, depthTexture;
    if (ColorFormatHasNoStorage(m_ColorFormat))
    {
        depthTexture = m_TexID;
        m_SecondaryTexIDUsed = false;
    }
    else
    {
        if (!separateResolve)
            colorTexture = m_TexID;
        // The secondary identifier makes the depth of a 2D colour texture readable as well. It is
        // limited to one sample, and ApplySettings later gives it the same settings as m_TexID.
        m_SecondaryTexIDUsed = m_Dimension == Nerra::kTexDim2D && m_DepthFormat != 0 &&
            caps.hasDepthTextureForColorRT && samples == 1 && !caps.disableDepthTextureForColorRT;
        if (m_SecondaryTexIDUsed)
            depthTexture = m_SecondaryTexID;
    }

    uint32_t colorFlags = 0;
    if (mipChain)
        colorFlags |= Nerra::kSurfaceCreateMipmap;
    if (m_GenerateMips)
        colorFlags |= Nerra::kSurfaceCreateAutoGenMips;
    if (m_SRGB)
        colorFlags |= Nerra::kSurfaceCreateSRGB;
    if (m_ExtraColorFlag)
        colorFlags |= 16;
    // With one sample, colorTexture is invalid only where the depth surface took m_TexID, so the
    // colour surface is just a companion whose contents are not read through a texture.
    if (!colorTexture.IsValid() && samples == 1)
        colorFlags |= Nerra::kSurfaceCreateNeverUsed;

    m_ColorHandle = device.CreateRenderColorSurface(colorTexture, m_Width, m_Height, samples, m_VolumeDepth,
                                                    m_Dimension, m_ColorFormat, colorFlags);
    if (separateResolve)
        m_ResolvedColorHandle = device.CreateRenderColorSurface(m_TexID, m_Width, m_Height, 1, m_VolumeDepth,
                                                                m_Dimension, m_ColorFormat, colorFlags);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == 3)
        depthFlags |= Nerra::kSurfaceCreateShadowMap;
    if (m_ExtraDepthFlag)
        depthFlags |= 32;
    m_DepthHandle =
        device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);
    // One of the two is enough: creation fails only when both are missing.
    if (m_ColorHandle == nullptr && m_DepthHandle == nullptr)
    {
        if (m_ResolvedColorHandle)
            device.DestroyRenderSurface(m_ResolvedColorHandle);
        ErrorString("RenderTexture.Create failed");
        return false;
    }

    // The figure is kept so that DestroySurfaces takes exactly the same number off the statistics,
    // whatever has changed since.
    m_RegisteredMemorySize = GetRuntimeMemorySize();
    device.GetFrameStats().ChangeRenderTextureBytes(m_RegisteredMemorySize);
    if (m_FromScript)
    {
        if (m_ColorHandle)
            device.SetSurfaceFlags(m_ColorHandle, 2, ~3u);
        if (m_DepthHandle)
            device.SetSurfaceFlags(m_DepthHandle, 2, ~3u);
    }
    // Stored before ApplySettings so that the sampler settings use the new colour space. The texel
    // size is worked out again because the size loop above may have shrunk the texture.
    SetStoredColorSpaceNoApply(m_SRGB ? 1 : 0);
    ApplySettings();
    UpdateTexelSize();
    return true;
}

void RenderTexture::Release()
{
    // The device must not go on naming a texture without surfaces as the active one, so it is
    // cleared after the error and the release continues.
    if (Nerra::IsGfxDevice() && Nerra::GetGfxDevice().GetActiveRenderTexture() == this)
    {
        ErrorString("Releasing render texture that is set to be RenderTexture.active!");
        Nerra::GetGfxDevice().SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::DestroySurfaces()
{
    if (!IsCreated())
        return;
    if (!Nerra::IsGfxDevice())
    {
        // The device went first and took its surfaces with it.
        m_ColorHandle = m_ResolvedColorHandle = m_DepthHandle = nullptr;
        m_RegisteredMemorySize = 0;
        return;
    }
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    device.GetFrameStats().ChangeRenderTextureBytes(-int64_t(m_RegisteredMemorySize));
    m_RegisteredMemorySize = 0;
    device.DestroyRenderSurface(m_ColorHandle);
    device.DestroyRenderSurface(m_ResolvedColorHandle);
    device.DestroyRenderSurface(m_DepthHandle);
    m_ColorHandle = m_ResolvedColorHandle = m_DepthHandle = nullptr;
}

// The surfaces themselves stay, so the texture still counts as created and can be drawn into
// without another Create.
void RenderTexture::DiscardContents()
{
    if (!IsCreated() || !Nerra::IsGfxDevice())
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    if (m_ColorHandle)
        device.DiscardContents(m_ColorHandle);
    if (m_ResolvedColorHandle)
        device.DiscardContents(m_ResolvedColorHandle);
    if (m_DepthHandle)
        device.DiscardContents(m_DepthHandle);
}

void RenderTexture::DiscardBackBufferContents()
{
    if (!Nerra::IsGfxDevice())
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    RenderSurfaceBase* color = device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = device.GetBackBufferDepthSurface();
    if (color)
        device.DiscardContents(color);
    if (depth)
        device.DiscardContents(depth);
}

void RenderTexture::MarkRestoreExpected()
{
    if (!Nerra::IsGfxDevice())
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    device.MarkRestoreExpected(m_ColorHandle);
    device.MarkRestoreExpected(m_DepthHandle);
    device.MarkRestoreExpected(m_ResolvedColorHandle);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    if (m_ResolvedColorHandle && Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    // Only a device that resolves samples separately has a resolved surface; otherwise the colour surface is
    // the texture, whatever the sample count.
    RenderSurfaceBase* source = m_ResolvedColorHandle ? m_ResolvedColorHandle : m_ColorHandle;
    if (source == nullptr || !Nerra::IsGfxDevice())
        return;
    // The part below 0 is cut off before the origin moves to 0: y = -10 with a height of 100
    // leaves 90 rows from y = 0. Clamping y first would lose the amount to cut.
    if (y < 0)
        height += y;
    if (x < 0)
        width += x;
    height = std::min(height, int(m_Height));
    width = std::min(width, int(m_Width));
    x = std::max(x, 0);
    y = std::max(y, 0);
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    device.GrabIntoRenderTexture(source, m_DepthHandle, x, y, width, height);
    device.GetFrameStats().AddRenderTargetChange();
}

// Gives the vertical texel size the requested sign on devices that do not use OpenGL texture
// coordinates; otherwise nothing changes and the answer is true. After a change of sign or none,
// true means that the value was negative before and negative was requested.
bool RenderTexture::CorrectVerticalTexelSize(bool shouldBePositive)
{
    if (!Nerra::IsGfxDevice() || Nerra::GetGfxDevice().UsesOpenGLTextureCoords())
        return true;
    const bool wasNegative = m_TexelSizeY < 0.0f;
    m_TexelSizeY = shouldBePositive ? std::fabs(m_TexelSizeY) : -std::fabs(m_TexelSizeY);
    return wasNegative && !shouldBePositive;
}

// ---- Targets

RenderTexture* RenderTexture::GetActive()
{
    return Nerra::IsGfxDevice() ? Nerra::GetGfxDevice().GetActiveRenderTexture() : nullptr;
}

// Null tells SetActive to use the back buffer. A depth surface alone is enough, and Create runs
// only when colour and depth are both missing, so a texture with depth alone is not rebuilt on
// each activation.
RenderTexture* RenderTexture::EnsureCreated(RenderTexture* texture)
{
    if (!IsEnabled() || texture == nullptr)
        return nullptr;
    if (texture->m_ColorHandle)
        return texture;
    if (texture->m_DepthHandle == nullptr)
    {
        texture->Create();
        if (texture->m_ColorHandle)
            return texture;
    }
    return texture->m_DepthHandle ? texture : nullptr;
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int cubeFace, int flags)
{
    if (!Nerra::IsGfxDevice())
        return false;
    texture = EnsureCreated(texture);
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    if (texture)
    {
        color = texture->m_ColorHandle;
        depth = texture->m_DepthHandle;
        if (!texture->HasMipMap())
            mipLevel = 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    return SetActiveTargets(1, &color, depth, texture, mipLevel, cubeFace, flags);
}

// Returns false without a device or target, and also when the first colour surface and the depth
// surface were already set and the colour is not the back buffer. Further colour surfaces are
// passed on but not compared.
bool RenderTexture::SetActiveTargets(int count, RenderSurfaceBase** colors, RenderSurfaceBase* depth,
                                     RenderTexture* texture, int mipLevel, int cubeFace, int flags)
{
    if (!Nerra::IsGfxDevice() || count < 1)
        return false;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    if (!IsEnabled())
    {
        std::fill(colors, colors + count, nullptr);
        colors[0] = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        texture = nullptr;
    }
    RenderSurfaceBase* first = colors[0];
    const bool firstIsBackBuffer = first == nullptr || first->backBuffer;
    const int levels = firstIsBackBuffer ? CalculateMipCount(1, 1, 1) : CalculateMipCount(first->width, first->height, 1);
    // With 9 levels, a request for 12 becomes 8 and one for -1 becomes 0.
    mipLevel = std::clamp(mipLevel, 0, std::max(levels - 1, 0));

    RenderSurfaceBase* currentColor = device.GetActiveRenderColorSurface(0);
    RenderSurfaceBase* currentDepth = device.GetActiveRenderDepthSurface();
    // The outgoing texture is resolved before the switch, while the device still names it as
    // active; otherwise its readable surface would lack what was just drawn. kForceResolve asks
    // for this even when the target stays the same.
    if (first != currentColor || (flags & kForceResolve))
    {
        RenderTexture* previous = device.GetActiveRenderTexture();
        if (previous && previous->m_AntiAliasing > 1)
            previous->ResolveAntiAliasedSurface();
    }
    // Bits 2 and 3 of flags move down to bits 0 and 1, so 4 gives 1 and 12 gives 3; a forced
    // resolve adds 8.
    const uint32_t deviceFlags = ((flags & kForceResolve) ? 8u : 0u) | ((uint32_t(flags) >> 2) & 3u);
    // Sent even when the surfaces are the same, because the mip level, face or flags may differ.
    device.SetRenderTargetsWithFlags(count, colors, depth, mipLevel, cubeFace, deviceFlags);
    if (first == currentColor && depth == currentDepth && first != nullptr && !first->backBuffer)
        return false;
    device.SetActiveRenderTexture(texture);

    if (firstIsBackBuffer)
    {
        if (!(flags & kKeepViewport))
        {
            Rectf window;
            // The screen rectangle of the current camera is tried first, and the camera window
            // rectangle stands in when there is none.
            if (!Nerra::GetCurrentCameraScreenRect(false, window))
                Nerra::GetCameraWindowRect(window);
            const RectInt viewport = RectfToRectInt(window);
            device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
        }
        device.SetInvertProjectionMatrix(false);
        return true;
    }
    if (!(flags & kKeepViewport))
    {
        // Each level halves the sides, so 256 at level 3 gives 32. The shift is held to 31 because
        // shifting a 32-bit value by 32 or more is undefined.
        const int shift = std::min(mipLevel, 31);
        device.SetViewport(0, 0, first->width >> shift, first->height >> shift);
    }
    device.SetInvertProjectionMatrix(texture && texture->m_FlipProjection && !device.UsesOpenGLTextureCoords());
    return true;
}

void RenderTexture::SetSRGBWrite(RenderTexture* texture)
{
    if (!Nerra::IsGfxDevice())
        return;
    const bool linear = GetActiveColorSpace() == 1;
    // A null texture stands for the back buffer, which gets the conversion whenever the active
    // colour space is 1.
    Nerra::GetGfxDevice().SetSRGBWrite(linear && (texture == nullptr || texture->m_SRGB));
}

void RenderTexture::ReleaseAllRenderTextures()
{
    // Switching to the back buffer first keeps Release from finding an active texture and
    // reporting an error. Release destroys surfaces but does not unlink the texture, so the walk
    // can go on from the same node.
    SetActive(nullptr, 0, -1, 0);
    ListElement& head = AllRenderTextures();
    for (ListElement* node = head.GetNext(); node != &head; node = node->GetNext())
        static_cast<ListNode*>(node)->owner->Release();
}

// Counts the textures in the list, with or without surfaces, by walking it, so the cost grows with
// their number.
size_t RenderTexture::GetRenderTextureCount()
{
    size_t count = 0;
    const ListElement& head = AllRenderTextures();
    for (const ListElement* node = head.GetNext(); node != &head; node = node->GetNext())
        ++count;
    return count;
}
