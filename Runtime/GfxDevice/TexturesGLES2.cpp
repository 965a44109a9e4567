/*
 * Turns stored texture pixels into a form GL ES 2 accepts and uploads them, and reads the
 * framebuffer back into an image. ChooseUploadFormatGLES2 weighs the stored format against the
 * format table and the device caps; LevelConverter then produces the pixels of a level and
 * UploadLevel hands them to GL. Scratch buffers are reused between levels, so a converted pointer
 * holds only until the next conversion. Source pointers step by the stored format's size, not by
 * that of the upload format.
 */
#include "Runtime/GfxDevice/TexturesGLES2.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfacesGLES2.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image/DecompressTexture.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Nerra
{
    namespace
    {
        // Both rows fail the "greater than 0" tests made on their formats and name no fallback, so
        // a code that lands on either is treated as having no GL format.
        const TextureFormatGL kNone = {-1, -1, -1, 0};
        const TextureFormatGL kZero = {0, 0, 0, 0};

        // Each row gives the linear format, the sRGB format, the component type and a fallback
        // code. The fallback is a texture format code, not a GL value: 5 has no GL format and goes
        // up as 4, 9 as 1. Compressed rows have type -1 because a compressed upload takes no type.
        // Rows 30 to 36 have no sRGB format, so UploadLevel refuses them in colour spaces 1 and 2.
        TextureFormatGL Row(int code)
        {
            switch (code)
            {
                case 1: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
                case 2: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
                case 3: return {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0};
                case 4: return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0};
                case 5: return {-1, -1, -1, 4};
                case 6: return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, 4};
                case 7: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
                case 8: return {-1, -1, -1, 3};
                case 9: return {-1, -1, -1, 1};
                case 10: return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, -1, 0};
                case 11: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, -1, 0};
                case 12: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, -1, 0};
                case 13: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
                case 14: return {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
                case 30: return {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, -1, -1, 0};
                case 31: return {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, -1, -1, 0};
                case 32: return {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, -1, -1, 0};
                case 33: return {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, -1, -1, 0};
                case 34: return {GL_ETC1_RGB8_OES, -1, -1, 0};
                case 35: return {GL_ATC_RGB_AMD, -1, -1, 0};
                case 36: return {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, -1, -1, 0};
                default: return code >= 15 && code <= 29 ? kNone : kZero;
            }
        }

        struct FormatTable
        {
            TextureFormatGL rows[kTexFormatCodeCount];
            FormatTable()
            {
                for (int code = 0; code < kTexFormatCodeCount; ++code)
                    rows[code] = Row(code);
            }
        };

        // Adds 3 and clears the low two bits: 5 becomes 8, while 4 stays 4.
        int RoundUp4(int value) { return (value + 3) & ~3; }

        GLint FormatFor(const TextureFormatGL& row, int colorSpace)
        {
            return colorSpace == 1 || colorSpace == 2 ? row.srgbFormat : row.linearFormat;
        }

        // Rebiases the exponent from 127 to 15 and keeps the top 10 mantissa bits: 1.0f is
        // 0x3F800000, its exponent becomes 15 and the result is 0x3C00. Values halfway between two
        // halves round away from zero.
        uint16_t FloatToHalf(float value)
        {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            const uint32_t sign = (bits >> 16) & 0x8000u;
            const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
            uint32_t mantissa = bits & 0x7FFFFFu;
            // Infinity keeps an empty mantissa; for NaN bit 0x200 is set, since dropping the low
            // mantissa bits could otherwise leave zero and turn it into infinity.
            if (((bits >> 23) & 0xFF) == 0xFF)
                return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
            // From 65536 up the exponent no longer fits in five bits, so the value becomes
            // infinity of the same sign.
            if (exponent >= 31)
                return uint16_t(sign | 0x7C00u);
            if (exponent <= 0)
            {
                // Below 2^-25 even rounding cannot reach the smallest half, so only the sign is
                // left.
                if (exponent < -10)
                    return uint16_t(sign);
                // A subnormal half has no implied leading 1, so that bit is made explicit and
                // shifted down with the rest. For 2^-15 the exponent is 0 and the shift 14, giving
                // 0x200. For 2^-25 the shift is 24, and the round-up yields 1, the smallest half.
                mantissa |= 0x800000u;
                const int shift = 14 - exponent;
                uint32_t half = mantissa >> shift;
                if ((mantissa >> (shift - 1)) & 1u)
                    ++half;
                return uint16_t(sign | half);
            }
            uint32_t half = sign | (uint32_t(exponent) << 10) | (mantissa >> 13);
            // The dropped bits' top bit decides the rounding. A carry out of the mantissa runs
            // into the exponent, which is the right result: the float just under 2.0 gives 0x3FFF,
            // then 0x4000, which is 2.0. From 65520 it carries on into infinity.
            if (mantissa & 0x1000u)
                ++half;
            return uint16_t(half);
        }

        // Code 6 holds A, R, G, B floats: R, G, B, A half floats, or RGBA32 bytes (clamped).
        void ConvertARGBFloat(const uint8_t* source, int pixels, int uploadFormat, uint8_t* destination)
        {
            if (uploadFormat == kTexFormatARGBFloat)
            {
                ConvertARGBFloatToHalfRGBA(source, size_t(pixels), destination);
                return;
            }
            for (int i = 0; i < pixels; ++i)
            {
                float argb[4];
                std::memcpy(argb, source + size_t(i) * 16, 16);
                const float rgba[4] = {argb[1], argb[2], argb[3], argb[0]};
                // The clamp keeps the cast within a byte, and adding 0.5 rounds to nearest: 0.5
                // gives 127.5, then 128.
                for (int c = 0; c < 4; ++c)
                    destination[size_t(i) * 4 + size_t(c)] = uint8_t(std::clamp(rgba[c], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        }

        int ConvertedSize(int width, int height, int uploadFormat)
        {
            // Half floats take 8 bytes a pixel against 16 in the source, although both go under
            // the same format code, so that size is worked out here.
            return uploadFormat == kTexFormatARGBFloat ? width * height * 8 : GetRowBytes(width, uploadFormat) * height;
        }

        // One level's pixels as GL takes them: decoded, converted or the source itself.
        class LevelConverter
        {
        public:
            LevelConverter(int source, int upload, bool decompress, bool swapDXT)
                : m_Source(source), m_Upload(upload), m_Decompress(decompress), m_SwapDXT(swapDXT)
            {
            }

            // Returns either the caller's own pointer or the scratch buffer, so the result must be
            // used before the next call and before the converter goes away. Decompression is tried
            // first, then the pass-through, then the conversions between uncompressed formats.
            const uint8_t* Convert(const uint8_t* data, int width, int height)
            {
                if (m_Decompress)
                {
                    // The decoder writes whole 4 x 4 blocks: the level padded to them, then GL gets rows of
                    // the level's own width.
                    const int paddedWidth = RoundUp4(width);
                    const int paddedHeight = RoundUp4(height);
                    Reserve(size_t(paddedWidth) * size_t(paddedHeight) * 4);
                    // The buffer may still hold a larger level's pixels, so the part about to be
                    // decoded into is cleared.
                    std::memset(m_Scratch.data(), 0, size_t(paddedWidth) * size_t(paddedHeight) * 4);
                    DecompressCompressedTexture(m_Source, width, height,
                                                WholeBlockLevel(m_Source, width, height, data, m_Blocks),
                                                paddedWidth, paddedHeight, m_Scratch.data());
                    // Closes the gaps between padded rows. With width 6 padded to 8, row 1 moves
                    // from byte 32 to byte 24. Row 0 is already in place; source and destination
                    // can overlap, hence memmove, and going upwards no row is overwritten before
                    // it has moved.
                    if (paddedWidth != width)
                        for (int row = 1; row < height; ++row)
                            std::memmove(&m_Scratch[size_t(row) * size_t(width) * 4],
                                         &m_Scratch[size_t(row) * size_t(paddedWidth) * 4], size_t(width) * 4);
                    if (m_SwapDXT)
                    {
                        PrintConsole("swapping DXT channels\n");
                        // Reverses the four bytes of each pixel, so bytes 0, 1, 2, 3 come out as
                        // 3, 2, 1, 0.
                        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
                            std::reverse(&m_Scratch[i * 4], &m_Scratch[i * 4 + 4]);
                    }
                    return m_Scratch.data();
                }
                // The two excluded formats keep their code on upload but not their layout: GL
                // wants alpha last, while both are stored with alpha first. They go through a
                // conversion even when source and upload match.
                if (m_Upload == m_Source && m_Source != kTexFormatARGBFloat && m_Source != kTexFormatARGB4444)
                    return data;
                Reserve(size_t(ConvertedSize(width, height, m_Upload)));
                if (m_Source == kTexFormatARGBFloat)
                    ConvertARGBFloat(data, width * height, m_Upload, m_Scratch.data());
                else if (m_Source == kTexFormatARGB4444 && m_Upload == kTexFormatARGB4444)
                    ConvertARGB4444ToRGBA4444(data, size_t(width) * size_t(height), m_Scratch.data());
                else if (m_Source == kTexFormatLuminanceAlpha16 && m_Upload == kTexFormatAlpha8)
                {
                    // The blitter has no layout for code 9 (luminance, then alpha): its alpha bytes are kept.
                    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
                        m_Scratch[i] = data[i * 2 + 1];
                }
                else
                {
                    const ImageReference source(width, height, GetRowBytes(width, m_Source), m_Source,
                                                const_cast<uint8_t*>(data));
                    const ImageReference destination(width, height, GetRowBytes(width, m_Upload), m_Upload,
                                                     m_Scratch.data());
                    destination.BlitImage(source, kBlitCopy);
                }
                return m_Scratch.data();
            }

        private:
            // Allocated at the first level that needs it (the largest), reused after.
            void Reserve(size_t bytes)
            {
                // The buffer only grows, so it may be longer than the current level; sizes must
                // come from the level and not from the vector.
                if (m_Scratch.size() < bytes)
                    m_Scratch.resize(bytes);
            }

            int m_Source, m_Upload;
            bool m_Decompress, m_SwapDXT;
            std::vector<uint8_t> m_Scratch;
            std::vector<uint8_t> m_Blocks;   // a short ETC or EAC level padded to whole blocks
        };

        // Uploads one level; false (after the log error) when GL has no format for it.
        bool UploadLevel(GLenum target, int level, int upload, bool compressed, int colorSpace, int width, int height,
                         const uint8_t* pixels, std::vector<uint8_t>& blocks)
        {
            // Looks the row up by the upload format, not the stored one, because the pixels have
            // already been converted.
            const TextureFormatGL& row = GetTextureFormatGL(upload);
            if (compressed)
            {
                GLint glFormat = 0;
                int size = 0;
                GetCompressedFormatAndSizeGLES2(upload, colorSpace == 1 || colorSpace == 2, width, height, glFormat, size);
                if (glFormat <= 0)
                {
                    ErrorStringMsg("Format not supported: %u!", unsigned(upload));
                    return false;
                }
                // The size passed covers whole blocks, so a level stored shorter is first padded;
                // otherwise GL would read past the end of the source data.
                gGL.CompressedTexImage2D(target, level, GLenum(glFormat), width, height, 0, size,
                                         WholeBlockLevel(upload, width, height, pixels, blocks));
                return true;
            }
            const GLint glFormat = FormatFor(row, colorSpace);
            if (glFormat <= 0)
            {
                ErrorStringMsg("Format not supported: %u!", unsigned(upload));
                return false;
            }
            // ES 2 wants the internal format to equal the pixel format, and that holds for the
            // other rows. BGRA pixels are instead stored as GL_RGBA, with GL_BGRA_EXT describing
            // only the incoming bytes.
            const GLint internal = upload == kTexFormatBGRA32 ? GL_RGBA : glFormat;
            gGL.TexImage2D(target, level, internal, width, height, 0, GLenum(glFormat), GLenum(row.type), pixels);
            return true;
        }
    }

    void ConvertARGB4444ToRGBA4444(const uint8_t* source, size_t pixels, uint8_t* destination)
    {
        for (size_t i = 0; i < pixels; ++i)
        {
            uint16_t argb;
            std::memcpy(&argb, source + i * 2, 2);
            // Rotates the 16 bits left by four, moving alpha from the top nibble to the bottom:
            // 0xF123 becomes 0x123F. The cast drops the bits shifted out at the top.
            const uint16_t rgba = uint16_t(argb << 4 | argb >> 12);
            std::memcpy(destination + i * 2, &rgba, 2);
        }
    }

    void ConvertARGBFloatToHalfRGBA(const uint8_t* source, size_t pixels, uint8_t* destination)
    {
        for (size_t i = 0; i < pixels; ++i)
        {
            float argb[4];
            std::memcpy(argb, source + i * 16, 16);
            // Alpha moves from first to last. A pixel with A = 1.0 and R = 0.5 starts with the
            // half 0x3800 and ends with 0x3C00.
            const float rgba[4] = {argb[1], argb[2], argb[3], argb[0]};
            for (int c = 0; c < 4; ++c)
            {
                const uint16_t half = FloatToHalf(rgba[c]);
                std::memcpy(destination + i * 8 + size_t(c) * 2, &half, 2);
            }
        }
    }

    const uint8_t* WholeBlockLevel(int format, int width, int height, const uint8_t* data,
                                   std::vector<uint8_t>& scratch)
    {
        const int stored = CalculateImageSize(width, height, format);
        const int whole = CalculateWholeBlockImageSize(width, height, format);
        // Null data and levels that already fill their blocks are returned as they are, with
        // scratch left alone. Otherwise the result points into scratch and lasts until the caller
        // next changes it.
        if (data == nullptr || whole <= stored)
            return data;
        // Zeroes the whole buffer first, so the bytes past the stored data are defined when the
        // decoder or GL reads them.
        scratch.assign(size_t(whole), 0);
        std::memcpy(scratch.data(), data, size_t(stored));
        return scratch.data();
    }

    const TextureFormatGL& GetTextureFormatGL(int format)
    {
        // Built on the first call and constant from then on; C++ makes the initialisation of a
        // local static happen once, even with several threads.
        static const FormatTable table;
        // A code out of range gets the zero row, which sends ChooseUploadFormatGLES2 to RGBA32
        // instead of reading outside the table.
        return format >= 0 && format < kTexFormatCodeCount ? table.rows[format] : kZero;
    }

    // Returns the format the pixels must have when they reach GL. The two flags tell the caller
    // how to get there: decompress asks for decoding first, and uploadCompressed selects the
    // compressed upload call. They are never both true.
    int ChooseUploadFormatGLES2(int format, bool& uploadCompressed, bool& decompress)
    {
        const bool compressed = IsCompressedTextureFormat(format);
        decompress = false;
        const TextureFormatGL& row = GetTextureFormatGL(format);
        const GraphicsCaps& caps = GetGraphicsCaps();
        const bool supported = format >= 0 && format < kCapsTextureFormatCount && caps.supportsTextureFormat[format];
        // Both tests are needed: the table says whether GL has a name for the format, the caps
        // whether this device takes it. The format is range-checked before it indexes the caps
        // array.
        if (row.linearFormat > 0 && supported)
        {
            uploadCompressed = compressed;
            return format;
        }
        // The compressed rows of the table have no fallback, so they end up as RGBA32, which
        // matches the four bytes a pixel that LevelConverter decodes to.
        const int upload = row.fallback > 0 ? row.fallback : kTexFormatRGBA32;
        if (compressed)
        {
            uploadCompressed = false;
            decompress = true;
            if (format >= 30 && format <= 33)
                PrintConsole("WARNING: PVRTC texture format is not supported, decompressing texture\n");
            else if (format >= 10 && format <= 12)
                PrintConsole("WARNING: DXT texture format is not supported, decompressing texture\n");
            else if (format == 34)
                PrintConsole("WARNING: ETC texture format is not supported, decompressing texture\n");
            else if (format == 35 || format == 36)
                PrintConsole("WARNING: ATC texture format is not supported, decompressing texture\n");
        }
        else
            uploadCompressed = false;
        return upload;
    }

    void GetCompressedFormatAndSizeGLES2(int format, bool srgb, int width, int height, GLint& glFormat, int& size)
    {
        // GL sizes levels by whole blocks (ETC1's stored size is shorter when a side is not a multiple of 4).
        size = CalculateWholeBlockImageSize(width, height, format);
        const TextureFormatGL& row = GetTextureFormatGL(format);
        // The size is filled in even when there is no GL format, so callers must check glFormat
        // for a value above 0 before using either.
        glFormat = srgb ? row.srgbFormat : row.linearFormat;
    }

    void UploadTexture2DGLES2(TextureID texture, int dimension, const uint8_t* data, int width, int height,
                              int format, int mipCount, uint32_t, int skipMipLevels, int colorSpace)
    {
        if (dimension != kTexDim2D)
        {
            ErrorStringMsg("Incorrect texture dimension! (dimension = %d)", dimension);
            return;
        }
        bool compressed = false, decompress = false;
        const int upload = ChooseUploadFormatGLES2(format, compressed, decompress);
        // The texture may have been uploaded before; its old record is dropped here, and the one
        // registered at the end carries the new total under the same key.
        UnregisterExternalAllocation(GetTextureAllocationKey(texture));
        GetOrCreateGLTextureName(texture);
        // The GL calls below act on whichever texture is bound, so its name has to exist and be
        // bound before the first of them.
        GetGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
        // Rows are packed without padding. Under GL's default alignment of 4, an alpha texture 3
        // pixels wide would be read as 4 bytes a row.
        gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);

        const GraphicsCaps& caps = GetGraphicsCaps();
        const int last = mipCount - 1;
        // Clamped so that at least the smallest level is uploaded, however many are to be skipped.
        // With no levels, last is -1 and skip becomes 0.
        const int skip = std::max(0, std::min(last, skipMipLevels));
        if (caps.hasMipMaxLevel)
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, last);
        if (mipCount <= 0)
        {
            RegisterExternalAllocation(GetTextureAllocationKey(texture), 0, GetTextureAllocationKey(texture), __FILE__, __LINE__);
            return;
        }
        // One converter serves all levels. Only DXT3 and DXT5 ask for the byte swap, and it takes
        // effect only when they are decompressed.
        LevelConverter converter(format, upload, decompress, format == kTexFormatDXT3 || format == kTexFormatDXT5);
        std::vector<uint8_t> blocks;
        size_t total = 0;
        int oversized = 0;
        const uint8_t* source = data;
        // Walks the whole chain, skipped levels included, because the source pointer can only
        // reach a level by stepping over those before it. Sides halve but stop at 1, so 8 x 2 goes
        // to 4 x 1, then 2 x 1.
        for (int i = 0, w = width, h = height; i <= last; ++i, w = std::max(1, w / 2), h = std::max(1, h / 2))
        {
            if (i >= skip)
            {
                if (w > caps.maxTextureSize || h > caps.maxTextureSize)
                    ++oversized;
                else if (!UploadLevel(GL_TEXTURE_2D, i - skip - oversized, upload, compressed, colorSpace, w, h,
                                      converter.Convert(source, w, h), blocks))
                    return;
            }
            if (caps.flushAfterTextureUpload)
                gGL.Flush();
            // Measured in the stored format, since that is what source points at. The total
            // therefore counts the bytes of the source chain, dropped levels included, not what GL
            // received.
            const int levelSize = CalculateImageSize(w, h, format);
            source += levelSize;
            total += size_t(levelSize);
        }
        RegisterExternalAllocation(GetTextureAllocationKey(texture), total, GetTextureAllocationKey(texture), __FILE__, __LINE__);
    }

    void UploadTextureSubData2DGLES2(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                     int height, int format, int colorSpace)
    {
        bool compressed = false, decompress = false;
        const int upload = ChooseUploadFormatGLES2(format, compressed, decompress);
        // A partial update needs storage that already exists, so unlike the full uploads this one
        // creates no name and quietly does nothing for an unknown texture.
        if (TextureIdMap::QueryNativeTexture(texture) == 0)
            return;
        GetGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
        // TexSubImage2D writes to the texture of the active unit, so unit 0, where the texture was
        // just set, is made the active one.
        gGL.ActiveTexture(GL_TEXTURE0);
        gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        LevelConverter converter(format, upload, false, false);
        // The data holds just the rectangle, tightly packed, so it is converted with the
        // rectangle's size and not the level's.
        const uint8_t* pixels = converter.Convert(data, width, height);
        const TextureFormatGL& row = GetTextureFormatGL(upload);
        gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(FormatFor(row, colorSpace)),
                          GLenum(row.type), pixels);
        if (GetGraphicsCaps().flushAfterTextureUpload)
            gGL.Flush();
    }

    void UploadTextureCubeGLES2(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format,
                                int mipCount, uint32_t, int colorSpace)
    {
        bool compressed = false, decompress = false;
        const int upload = ChooseUploadFormatGLES2(format, compressed, decompress);
        UnregisterExternalAllocation(GetTextureAllocationKey(texture));
        GetOrCreateGLTextureName(texture);
        GetGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, kTexDimCUBE, 0.0f);
        gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Shared by the six faces, so the scratch buffer sized for the first face's top level
        // serves the rest.
        LevelConverter converter(format, upload, decompress, false);
        std::vector<uint8_t> blocks;
        size_t total = 0;
        for (int face = 0; face < 6; ++face)
        {
            // Each face starts at its own multiple of faceDataSize, so the start does not depend
            // on how far the previous face's levels advanced the pointer.
            const uint8_t* source = data + size_t(face) * size_t(faceDataSize);
            // GL numbers the face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, and the data
            // must hold the faces in that order.
            const GLenum target = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
            for (int level = 0, edge = size; level < mipCount; ++level, edge = std::max(1, edge / 2))
            {
                UploadLevel(target, level, upload, compressed, colorSpace, edge, edge,
                            converter.Convert(source, edge, edge), blocks);
                if (GetGraphicsCaps().flushAfterTextureUpload)
                    gGL.Flush();
                const int levelSize = CalculateImageSize(edge, edge, format);
                source += levelSize;
                total += size_t(levelSize);
            }
        }
        RegisterExternalAllocation(GetTextureAllocationKey(texture), total, GetTextureAllocationKey(texture), __FILE__, __LINE__);
    }

    bool ReadbackImageGLES2(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
    {
        // Comes before the binding is queried, so that the framebuffer saved for the restore is
        // the one of the pending targets.
        BindPendingRenderTargetsGLES2();
        GLint framebuffer = 0;
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        // From here on each way out has to pass the saved framebuffer and this surface to
        // RestoreFramebufferGLES2, the failing one included.
        RenderSurfaceGLES2* temporary = ResolveActiveTargetForReadGLES2();
        gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);

        const int format = image.GetFormat();
        int bytesPerPixel = 0;
        switch (format)
        {
            case kTexFormatAlpha8: bytesPerPixel = 1; break;
            case kTexFormatRGB24: bytesPerPixel = 3; break;
            case kTexFormatRGBA32:
            case kTexFormatARGB32: bytesPerPixel = 4; break;
            case kTexFormatRGB565: bytesPerPixel = 2; break;
            default: break;
        }
        // Formats outside the switch leave the pixel size at 0 and fail here, before any pixel is
        // read.
        if (bytesPerPixel == 0 || !image.HasPixels())
        {
            RestoreFramebufferGLES2(GLuint(framebuffer), temporary);
            return false;
        }
        // The rectangle is clipped to the image.
        width = std::min(width, image.GetWidth() - destX);
        height = std::min(height, image.GetHeight() - destY);
        // A rectangle that is empty after clipping, or has a negative destination, reads nothing
        // and still counts as success.
        if (width > 0 && height > 0 && destX >= 0 && destY >= 0)
        {
            // The destination is the rectangle's first pixel inside the image: whole rows for
            // destY, then destX pixels.
            uint8_t* destination = image.GetImageData() + size_t(destX) * size_t(bytesPerPixel) +
                                   size_t(destY) * size_t(image.GetRowBytes());
            const TextureFormatGL& row = GetTextureFormatGL(format);
            GLint readFormat = 0, readType = 0;
            gGL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
            gGL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
            // Reads straight into the image only if the driver's preferred format and type match
            // the image's own. ReadPixels writes rows back to back, so the rectangle must also
            // span the full width, which after the clipping means destX is 0.
            if (format != kTexFormatARGB32 && row.linearFormat == readFormat && row.type == readType &&
                width == image.GetWidth())
                gGL.ReadPixels(left, bottom, width, height, GLenum(readFormat), GLenum(readType), destination);
            else
            {
                std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
                // RGBA bytes are the combination ES 2 accepts for ordinary colour buffers, so it
                // is the general path; the blit then converts to the image's format and honours
                // its row stride.
                gGL.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
                const ImageReference source(width, height, width * 4, kTexFormatRGBA32, rgba.data());
                const ImageReference target(width, height, image.GetRowBytes(), format, destination);
                target.BlitImage(source, kBlitCopy);
            }
        }
        RestoreFramebufferGLES2(GLuint(framebuffer), temporary);
        return true;
    }
}
