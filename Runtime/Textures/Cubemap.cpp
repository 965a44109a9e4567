/*
 * Extends the 2D texture to a cube map by keeping six square images back to back in one CPU buffer
 * and sending them to the device in one call. Initialisation refuses shapes that can't be cube
 * faces, and the upload checks again before it reaches the device. Rebuilding mipmaps changes only
 * the CPU buffer, so the result shows on the device after a later upload.
 */
#include "Runtime/Textures/Cubemap.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Cubemap, "Cubemap")

namespace
{
    constexpr int kFaceCount = 6;
}

Cubemap::Cubemap(MemoryLabel label) : Texture2D(label), m_SourceTextures(kFaceCount) {}

bool Cubemap::InitTexture(int width, int height, int format, int options, int, intptr_t nativeTexture)
{
    if (!IsPowerOfTwoSize(uint32_t(width)) || !IsPowerOfTwoSize(uint32_t(height)))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    // The faces are known to be square here, so the width serves for both sizes. The six passed on
    // is the image count that UploadTexture and RebuildMipMap insist on.
    return Texture2D::InitTexture(width, width, format, options, kFaceCount, nativeTexture);
}

void Cubemap::UploadTexture(bool dontUseSubImage)
{
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kFaceCount)
    {
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr)
        return;
    const uint32_t flags = (dontUseSubImage || !m_TextureUploaded) ? kUploadCreateAnew : 0;
    if (Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().UploadTextureCube(m_TexID, m_TexData, kFaceCount * m_CompleteImageSize,
                                                m_CompleteImageSize, GetGLWidth(), m_TextureFormat, CountMipmaps(),
                                                flags, GetActiveTextureColorSpace());
    m_TextureSettings.m_WrapMode = 1;
    Texture2D::ApplySettings();
    m_TextureUploaded = true;
    // This has to follow the device call, which reads the pixels being freed here.
    if (!m_IsReadable)
    {
        FreeCPUCopy();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    if (m_TexData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != kFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // One face with its mipmaps takes m_CompleteImageSize bytes, so face 2 starts at twice that
    // offset.
    for (int face = 0; face < kFaceCount; ++face)
        CreateMipMap(m_TexData + size_t(face) * size_t(m_CompleteImageSize), m_Width, m_Width, 1, m_TextureFormat);
}
