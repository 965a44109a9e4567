/*
 * Holds video frames in a CPU buffer and copies them to a device texture that may be larger than
 * the video. InitVideoMemory sets the sizes, allocates the buffer for readable textures and has
 * CreateGfxTexture make the device texture; after that, UploadFrame sends the buffer's current
 * content. The buffer has up to one extra column and row that repeat the image's edge, and the UV
 * scale limits sampling to the video's part. Every instance enters itself in a shared list,
 * through which the free functions at the end update, pause and stop them all.
 */
#include "Runtime/Textures/Video/BaseVideoTexture.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace
{
    std::vector<BaseVideoTexture*>& VideoTextures()
    {
        // Created on first use, so it exists before the first constructor adds to it. The list
        // does not own its textures; the destructor takes each one out.
        static std::vector<BaseVideoTexture*> textures;
        return textures;
    }

    // A frame buffer's pixels are the 32-bit value 255 before the first frame.
    constexpr uint32_t kClearPixel = 255;
    // Frame buffers hold fewer pixels than this (a count of at most 30 bits).
    constexpr int64_t kBufferPixelLimit = int64_t(1) << 30;
    // Whole-texture images up to this many pixels are made on the stack.
    constexpr int kStackImagePixels = 500;

    int TextureSize(int videoSize, bool nonPowerOfTwo)
    {
        if (nonPowerOfTwo || videoSize <= 0)
            return videoSize;
        // 640 gives 1024. Above 2^30 the next power of two would be 2^31, which an int cannot
        // hold, so the size is returned unchanged.
        return videoSize > (1 << 30) ? videoSize : int(std::bit_ceil(uint32_t(videoSize)));
    }
}

BaseVideoTexture::BaseVideoTexture(MemoryLabel label) : Texture(label)
{
    VideoTextures().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& textures = VideoTextures();
    textures.erase(std::remove(textures.begin(), textures.end(), this), textures.end());
    if (Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().DeleteTexture(m_TexID);
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextures()
{
    return VideoTextures();
}

bool BaseVideoTexture::Play()
{
    m_IsPlaying = true;
    return true;
}

void BaseVideoTexture::SetReadable(bool readable)
{
    // Changes the flag only. The buffer is allocated according to it at the next InitVideoMemory.
    if (CanSetReadable(readable))
        m_IsReadable = readable;
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    // A buffer of an earlier size goes first, while its padded width still locates the allocation.
    ReleaseVideoMemory();
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool nonPowerOfTwo = HasNonPowerOfTwoSupport(false);
    m_TextureWidth = TextureSize(width, nonPowerOfTwo);
    m_TextureHeight = TextureSize(height, nonPowerOfTwo);
    // One texel more than the video where the texture has room. A 640 x 480 video in a 1024 x 512
    // texture gets 641 x 481; with equal sizes nothing is added. The sum is made in 64 bits
    // because width + 1 may overflow an int.
    m_PaddedWidth = std::min(int64_t(width) + 1, int64_t(m_TextureWidth));
    m_PaddedHeight = std::min(int64_t(height) + 1, int64_t(m_TextureHeight));

    if (m_IsReadable)
    {
        if (m_PaddedHeight == INT_MAX)
        {
            ErrorStringObject("integer overflow in addition", GetInstanceID());
            return;
        }
        // Counts the spare row in front as well: 641 x 481 needs 641 x 482 = 308962 pixels.
        const int64_t pixels = int64_t(m_PaddedWidth) * (int64_t(m_PaddedHeight) + 1);
        if (m_PaddedWidth < 0 || m_PaddedHeight < 0 || pixels >= kBufferPixelLimit)
        {
            ErrorStringObject("integer overflow in multiplication", GetInstanceID());
            return;
        }
        uint32_t* allocation = static_cast<uint32_t*>(
            AllocateMemory(size_t(pixels) * 4, GetMemoryLabel(), 16, __FILE__, __LINE__));
        if (allocation == nullptr)
            return;
        // One spare row in front of the image.
        m_ImageBuffer = allocation + m_PaddedWidth;
        std::fill_n(m_ImageBuffer, size_t(m_PaddedWidth) * size_t(m_PaddedHeight), kClearPixel);
    }
    // No frame has arrived yet, so there is none to upload.
    CreateGfxTexture(false);
}

void BaseVideoTexture::UploadWholeTexture(const uint32_t* pixels)
{
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    // The old texture goes first, as this upload sets the whole image anew. The caller's pixels
    // must cover the full texture size, not just the padded one.
    device.DeleteTexture(m_TexID);
    device.UploadTexture2D(m_TexID, Nerra::kTexDim2D, reinterpret_cast<const uint8_t*>(pixels),
                           m_TextureWidth * m_TextureHeight * 4, m_TextureWidth, m_TextureHeight,
                           GetBufferTextureFormat(), 1, 1, 0, 0, GetActiveTextureColorSpace());
}

void BaseVideoTexture::CreateGfxTexture(bool uploadCurrentFrame)
{
    if (!Nerra::IsGfxDevice())
        return;
    if (m_IsReadable)
    {
        // With equal sizes the buffer is itself a complete texture image and is sent directly,
        // whatever uploadCurrentFrame says. Otherwise a cleared image of full size is made first
        // and the frame is laid over its corner.
        if (m_PaddedWidth == m_TextureWidth && m_PaddedHeight == m_TextureHeight)
            UploadWholeTexture(m_ImageBuffer);
        else if (int64_t(m_TextureWidth) * m_TextureHeight * 4 > INT_MAX)
            ErrorStringObject("integer overflow in multiplication", GetInstanceID());
        else
        {
            const int pixels = m_TextureWidth * m_TextureHeight;
            alignas(16) uint32_t stackImage[kStackImagePixels] = {};
            // A 16 x 16 texture (256 pixels) uses the stack array; one of 32 x 16 (512 pixels)
            // takes temporary memory, freed after the upload.
            uint32_t* image = pixels < kStackImagePixels
                ? stackImage
                : static_cast<uint32_t*>(AllocateMemory(size_t(pixels) * 4, kMemTempAlloc, 16, __FILE__, __LINE__));
            std::fill_n(image, size_t(pixels), kClearPixel);
            UploadWholeTexture(image);
            if (image != stackImage)
                FreeMemory(image, kMemTempAlloc);
            if (uploadCurrentFrame)
                UploadFrame();
        }
        m_UpdatedThisFrame = true;
    }
    Nerra::GetGfxDevice().SetTextureParams(m_TexID, Nerra::kTexDim2D, Nerra::kTexFilterBilinear, 1, 1, false,
                                           GetActiveTextureColorSpace());
    // The share of the texture that the video fills: 640 / 1024 = 0.625 and 480 / 512 = 0.9375.
    // The texture environments are told afterwards, so they see the new scale.
    SetUVScale(float(m_VideoWidth) / float(m_TextureWidth), float(m_VideoHeight) / float(m_TextureHeight));
    NotifyTexEnvsUVScale();
}

void BaseVideoTexture::UploadFrame()
{
    if (m_ImageBuffer == nullptr)
    {
        // With no buffer there is nothing to send. A texture that is not readable still counts as
        // updated, a readable one does not.
        m_UpdatedThisFrame = !m_IsReadable;
        return;
    }
    const size_t pitch = size_t(m_PaddedWidth);
    // Repeats the last image row in the extra one, row 479 in row 480, so that bilinear filtering
    // at the edge does not mix in unrelated texels.
    if (m_VideoHeight < m_PaddedHeight && m_PaddedHeight > 1)
        std::memcpy(m_ImageBuffer + pitch * size_t(m_VideoHeight), m_ImageBuffer + pitch * size_t(m_VideoHeight - 1),
                    pitch * 4);
    if (m_VideoWidth < m_PaddedWidth && m_PaddedWidth > 1)
    {
        // Runs over the padded height and after the row copy, so the extra row gets its last texel
        // too and the corner is filled.
        for (int y = 0; y < m_PaddedHeight; ++y)
        {
            uint32_t* row = m_ImageBuffer + pitch * size_t(y);
            row[m_VideoWidth] = row[m_VideoWidth - 1];
        }
    }
    // Sends the padded area to the texture's corner at (0, 0); the rest of a larger texture stays
    // as CreateGfxTexture cleared it.
    if (Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().UploadTextureSubData2D(m_TexID, reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                                     m_PaddedWidth * m_PaddedHeight * 4, 0, 0, 0, m_PaddedWidth,
                                                     m_PaddedHeight, GetBufferTextureFormat(),
                                                     GetActiveTextureColorSpace());
    m_UpdatedThisFrame = true;
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_ImageBuffer == nullptr)
        return;
    FreeMemory(m_ImageBuffer - m_PaddedWidth, GetMemoryLabel());
    // Marks the buffer as gone, so that a second call does nothing and UploadFrame and
    // ExtractImage stop early.
    m_ImageBuffer = nullptr;
}

bool BaseVideoTexture::ExtractImage(ImageReference& destination, int) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    // The image has the video's size but the padded width as its row length, which leaves the
    // repeated column and row out.
    const ImageReference frame(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, GetBufferTextureFormat(), m_ImageBuffer);
    destination.BlitImage(frame, kBlitScaleBilinear);
    return true;
}

void UpdateVideoTextures()
{
    const std::vector<BaseVideoTexture*>& textures = VideoTextures();
    // Goes by index and reads the size on each pass, so a video texture created during an Update
    // can join the list even if the vector moves its storage.
    for (size_t i = 0; i < textures.size(); ++i)
    {
        BaseVideoTexture* texture = textures[i];
        // Cleared for paused textures too, and before Update, so a flag set afterwards belongs to
        // this round.
        texture->ClearUpdatedThisFrame();
        if (texture->IsPlaying())
            texture->Update();
    }
}

void PauseVideoTextures()
{
    const std::vector<BaseVideoTexture*>& textures = VideoTextures();
    for (size_t i = 0; i < textures.size(); ++i)
        textures[i]->Pause();
}

void StopVideoTextures()
{
    const std::vector<BaseVideoTexture*>& textures = VideoTextures();
    for (size_t i = 0; i < textures.size(); ++i)
    {
        textures[i]->Stop();
        // Runs after Stop, so the texture is unloaded and uploaded again in its stopped state.
        textures[i]->UnloadFromGfxDevice(false);
        textures[i]->UploadToGfxDevice();
    }
}
