/*
 * Texture data goes to OpenGL ES 3.0 along one of four paths: unchanged or reordered in place of a
 * blit, blitted to another format, handed over as compressed blocks, or decompressed to RGBA
 * first. A table indexed by format code gives the path; the 2D, sub-image and cube uploads choose
 * it and bind the texture in one shared helper, and GL calls after that act on whatever is bound.
 * Level uploaders then walk the mip chain, stepping through the source by its stored size and
 * returning a byte count. Full uploads finish by limiting the mip range and registering that count
 * under the texture's key, while sub-image uploads leave the record alone. One scratch vector
 * serves a whole upload call, and the device methods at the end are thread-checked entries into
 * these functions.
 */
#include "Runtime/GfxDevice/TexturesGLES30.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/TexturesGLES2.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image/DecompressTexture.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Nerra
{
    namespace
    {
        // Leaves convertTo at 0, since plain data goes to GL under this row's own format and type.
        constexpr TextureFormatGLES30 Plain(GLenum internal, GLenum srgb, GLenum format, GLenum type)
        {
            return {kUploadKindPlain, internal, srgb, format, type, 0};
        }
        // The GL fields stay 0 because the converted path reads them from the target's row. The
        // lookup is done once, without following a chain, so a target has to be a plain row, as
        // RGBA32 and RGB24 are.
        constexpr TextureFormatGLES30 Converted(int target) { return {kUploadKindConverted, 0, 0, 0, 0, target}; }
        // Format and type stay 0: compressed uploads take only an internal format, and the
        // software fallback uses RGBA with unsigned bytes instead. An srgb of 0 means a request
        // for sRGB falls back to the linear format.
        constexpr TextureFormatGLES30 Compressed(GLenum internal, GLenum srgb = 0)
        {
            return {kUploadKindCompressed, internal, srgb, 0, 0, 0};
        }
        // Also the row returned for codes outside the table, so it needs static lifetime: callers
        // keep a reference to it.
        constexpr TextureFormatGLES30 kNoPath = {kUploadKindNone, 0, 0, 0, 0, 0};
    }

    // Indexed directly by format code, so the position of a row is its meaning. Inserting or
    // removing one shifts every later code onto the wrong GL format; unused codes must keep their
    // kNoPath.
    const TextureFormatGLES30 TextureFormatTableGLES30[kTexFormatCodeCount] = {
        kNoPath,                                                                            // 0
        Plain(GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE),                                     // 1 Alpha8
        Plain(GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4),                             // 2 ARGB4444
        Plain(GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE),                                 // 3 RGB24
        Plain(GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE),                        // 4 RGBA32
        Converted(kTexFormatRGBA32),                                                        // 5 ARGB32
        Plain(GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT),                                       // 6 ARGBFloat
        Plain(GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5),                               // 7 RGB565
        Converted(kTexFormatRGB24),                                                         // 8 BGR24
        Plain(GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE),                 // 9 LuminanceAlpha16
        Compressed(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT),             // 10 DXT1
        Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT),       // 11 DXT3
        Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT),       // 12 DXT5
        Plain(GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4),                             // 13 RGBA4444
        kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath,             // 14-21
        kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath,             // 22-29
        Compressed(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG),                                     // 30
        Compressed(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG),                                    // 31
        Compressed(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG),                                     // 32
        Compressed(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG),                                    // 33
        Compressed(GL_COMPRESSED_RGB8_ETC2),                                                // 34 ETC1: a subset of ETC2
        Compressed(GL_ATC_RGB_AMD),                                                         // 35
        Compressed(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD),                                     // 36
        Converted(kTexFormatRGBA32),                                                        // 37
        kNoPath, kNoPath, kNoPath,                                                          // 38-40
        Compressed(GL_COMPRESSED_R11_EAC),                                                  // 41
        Compressed(GL_COMPRESSED_SIGNED_R11_EAC),                                           // 42
        Compressed(GL_COMPRESSED_RG11_EAC),                                                 // 43
        Compressed(GL_COMPRESSED_SIGNED_RG11_EAC),                                          // 44
        Compressed(GL_COMPRESSED_RGB8_ETC2),                                                // 45
        Compressed(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2),                            // 46
        Compressed(GL_COMPRESSED_RGBA8_ETC2_EAC),                                           // 47
        // ASTC by block size; the RGB and RGBA codes share the formats.
        Compressed(GL_COMPRESSED_RGBA_ASTC_4x4_KHR), Compressed(GL_COMPRESSED_RGBA_ASTC_5x5_KHR),      // 48, 49
        Compressed(GL_COMPRESSED_RGBA_ASTC_6x6_KHR), Compressed(GL_COMPRESSED_RGBA_ASTC_8x8_KHR),      // 50, 51
        Compressed(GL_COMPRESSED_RGBA_ASTC_10x10_KHR), Compressed(GL_COMPRESSED_RGBA_ASTC_12x12_KHR),  // 52, 53
        Compressed(GL_COMPRESSED_RGBA_ASTC_4x4_KHR), Compressed(GL_COMPRESSED_RGBA_ASTC_5x5_KHR),      // 54, 55
        Compressed(GL_COMPRESSED_RGBA_ASTC_6x6_KHR), Compressed(GL_COMPRESSED_RGBA_ASTC_8x8_KHR),      // 56, 57
        Compressed(GL_COMPRESSED_RGBA_ASTC_10x10_KHR), Compressed(GL_COMPRESSED_RGBA_ASTC_12x12_KHR),  // 58, 59
    };

    const TextureFormatGLES30& GetTextureFormatGLES30(int format)
    {
        // Both bounds are checked before indexing, so a negative code gives kNoPath just as one
        // past the end does.
        return format >= 0 && format < kTexFormatCodeCount ? TextureFormatTableGLES30[format] : kNoPath;
    }

    GLenum ChooseInternalFormatGLES30(const TextureFormatGLES30& row, bool srgb)
    {
        // An sRGB request for RGB565 yields GL_RGB565 because its sRGB field is 0, while RGBA32
        // yields GL_SRGB8_ALPHA8. Without the zero test GL would receive 0 as internal format.
        return srgb && row.srgbInternalFormat != 0 ? row.srgbInternalFormat : row.internalFormat;
    }

    namespace
    {
        enum UploadPath
        {
            kPathPlain,
            kPathConverted,
            kPathCompressed,
            kPathDecompressed,
        };

        // The shift is capped at 31 because shifting a 32-bit int by its width or more is
        // undefined. The floor of 1 keeps the short side of a long texture alive: size 5 gives 5,
        // 2, 1, 1 for levels 0 to 3.
        int LevelSize(int size, int level) { return std::max(size >> std::min(level, 31), 1); }
        // Next multiple of 4, the block edge: 1 gives 4, 5 gives 8, and 8 stays 8 because 11 with
        // its low two bits cleared is 8.
        int RoundUp4(int value) { return (value + 3) & ~3; }
        // Both 1 and 2 select the sRGB internal format; other values are uploaded as linear.
        bool IsSRGB(int colorSpace) { return colorSpace == 1 || colorSpace == 2; }

        // At least bytes long; what it held before is kept (fresh bytes are zero).
        uint8_t* Reserve(TextureUploadScratchGLES30& scratch, size_t bytes)
        {
            // The vector only grows, so a smaller later level reuses the memory. Growing may move
            // the storage, which makes a pointer from an earlier call stale; fetch it again after
            // any larger request.
            if (scratch.size() < bytes)
                scratch.resize(bytes);
            return scratch.data();
        }

        // Codes 6 and 2 are stored with alpha first while GL takes R, G, B, A: half floats from the floats,
        // the 4-bit channels rotated by a nibble.
        const uint8_t* PlainPixels(int format, const uint8_t* data, size_t pixels, TextureUploadScratchGLES30& scratch)
        {
            // Null passes through, so TexImage2D allocates the level without filling it.
            // Converting first would hand GL a scratch pointer instead.
            if (data == nullptr)
                return data;
            if (format == kTexFormatARGB4444)
            {
                // Two bytes a pixel, the same as the source. The result goes to scratch because
                // the caller's data is const.
                uint8_t* rotated = Reserve(scratch, pixels * 2);
                ConvertARGB4444ToRGBA4444(data, pixels, rotated);
                return rotated;
            }
            if (format != kTexFormatARGBFloat)
                return data;
            // Each pixel shrinks from 16 to 8 bytes, so a 4x4 level reads 256 bytes and writes
            // 128. The returned pointer holds until the next use of the scratch.
            uint8_t* halves = Reserve(scratch, pixels * 8);
            ConvertARGBFloatToHalfRGBA(data, pixels, halves);
            return halves;
        }

        // Steps 1-5 shared by the 2D, sub-image and cube uploads: the path, its warning, the binding.
        UploadPath ChoosePathAndBind(TextureID texture, int format, int dimension)
        {
            const TextureFormatGLES30& row = GetTextureFormatGLES30(format);
            // Plain is the default, which also covers rows of kind none: they go down the plain
            // path with their zero GL fields.
            UploadPath path = kPathPlain;
            if (row.kind == kUploadKindCompressed)
            {
                // Indexing the caps with the raw code is in range here, because codes outside the
                // table get kNoPath and never reach the compressed branch.
                const bool supported = GetGraphicsCaps().supportsTextureFormat[format];
                if (!supported)
                    PrintConsole("WARNING: %s compressed texture format not supported, decompressing!\n",
                                 GetCompressionFamilyName(format));
                path = supported ? kPathCompressed : kPathDecompressed;
            }
            else if (row.kind == kUploadKindConverted)
            {
                // Conversion depends on the table alone; no device capability is asked, unlike the
                // compressed branch.
                PrintConsole("WARNING: no native support for texture format %d, converting to %d!\n", format,
                             row.convertTo);
                path = kPathConverted;
            }
            // The texture needs its GL name before the device can bind it, so this comes ahead of
            // SetTexture.
            GetOrCreateGLTextureName(texture);
            // Binds on unit 0. The upload calls that follow name only a target, not a texture, so
            // nothing may bind another texture to that target before they are done.
            GetGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, dimension,
                                      std::numeric_limits<float>::infinity());
            // Source rows are tightly packed, while GL's default alignment is 4. An RGB24 row of
            // width 3 has 9 bytes; at the default GL would step 12 and skew every row after the
            // first.
            gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            return path;
        }

        size_t UploadLevels(UploadPath path, GLenum target, int format, bool srgb, int width, int height, int levels,
                            const uint8_t* data, TextureUploadScratchGLES30& scratch)
        {
            // Only the converted and decompressed paths, and the plain path for the two reordered
            // formats, touch the scratch; compressed levels go without it.
            switch (path)
            {
                case kPathConverted:
                    return UploadConvertedLevels(target, format, GetTextureFormatGLES30(format).convertTo, srgb,
                                                 width, height, levels, data, scratch);
                case kPathCompressed:
                    return UploadCompressedLevels(target, format, srgb, width, height, levels, data);
                case kPathDecompressed:
                    return UploadDecompressedLevels(target, format, srgb, width, height, levels, data, scratch);
                case kPathPlain:
                    break;
            }
            return UploadPlainLevels(target, format, srgb, width, height, levels, data, scratch);
        }

        // Decodes a width x height block-padded rectangle into the zero-filled scratch; rows paddedWidth apart.
        bool Decompress(int format, int width, int height, const uint8_t* data, int paddedWidth, int paddedHeight,
                        TextureUploadScratchGLES30& scratch)
        {
            const size_t bytes = size_t(CalculateImageSize(paddedWidth, paddedHeight, kTexFormatRGBA32));
            uint8_t* pixels = Reserve(scratch, bytes);
            // The scratch still holds the previous level or face, so it is cleared first. If
            // decoding fails or there is no data, the caller then uploads zeros rather than
            // leftover pixels.
            std::memset(pixels, 0, bytes);
            // The decoders read whole blocks.
            std::vector<uint8_t> blocks;
            // Null data is caught before the block helper runs and reported as failure. The blocks
            // vector is declared outside the call because the helper may return a pointer into it,
            // which must live until decoding ends.
            return data != nullptr &&
                   DecompressCompressedTexture(format, width, height,
                                               WholeBlockLevel(format, width, height, data, blocks), paddedWidth,
                                               paddedHeight, pixels);
        }

        // GL reads the decoded rows at the padded pitch, so levels narrower than a block arrive whole.
        struct ScopedUnpackRowLength
        {
            // Acts only when the decoded pitch differs from the level width. A 2-pixel-wide level
            // is decoded 4 wide, so with row length 4 GL reads 2 pixels and skips 2 on each row.
            ScopedUnpackRowLength(int rowLength, int width) : m_Set(rowLength != width)
            {
                if (m_Set)
                    gGL.PixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
            }
            ~ScopedUnpackRowLength()
            {
                // Row length is global unpack state. Putting back 0, which means tightly packed,
                // keeps later uploads from reading their rows at this pitch.
                if (m_Set)
                    gGL.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            }
            // Remembers whether the state was changed, so that an unpadded level costs no GL calls
            // on either end.
            bool m_Set;
        };

        // Converts a width x height rectangle of format pixels into targetFormat; both tightly packed.
        void ConvertRect(int width, int height, int format, const uint8_t* source, int targetFormat,
                         uint8_t* destination)
        {
            // ImageReference wants a mutable pointer, hence the cast; this image serves only as
            // the blit's source. Each side has its own row size, since the two formats may differ
            // in bytes per pixel.
            const ImageReference from(width, height, GetRowBytes(width, format), format,
                                      const_cast<uint8_t*>(source));
            const ImageReference to(width, height, GetRowBytes(width, targetFormat), targetFormat, destination);
            to.BlitImage(from, kBlitCopy);
        }

        void Register(TextureID texture, size_t bytes)
        {
            // The old entry is dropped before the new one is added, because both use the same key
            // and a texture can be uploaded more than once with different sizes.
            UnregisterExternalAllocation(GetTextureAllocationKey(texture));
            RegisterExternalAllocation(GetTextureAllocationKey(texture), bytes, GetTextureAllocationKey(texture),
                                       __FILE__, __LINE__);
        }
    }

    size_t UploadPlainLevels(GLenum target, int format, bool srgb, int width, int height, int levels,
                             const uint8_t* data, TextureUploadScratchGLES30& scratch)
    {
        const TextureFormatGLES30& row = GetTextureFormatGLES30(format);
        const GLenum internal = ChooseInternalFormatGLES30(row, srgb);
        size_t total = 0;
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSize(width, level), h = LevelSize(height, level);
            // The pixel count, not a byte count, is passed: the helper works out the output size
            // from the format.
            const uint8_t* pixels = PlainPixels(format, data, size_t(w) * size_t(h), scratch);
            gGL.TexImage2D(target, level, GLint(internal), w, h, 0, row.format, row.type, pixels);
            // The step is the size in the source format, not of what GL was given. For ARGBFloat
            // the two differ, 16 bytes a pixel against 8, and stepping by the half-float size
            // would start the next level in the middle of this one.
            const int size = CalculateImageSize(w, h, format);
            total += size_t(size);
            // Null must stay null. Adding an offset would make a non-null pointer that GL reads
            // from at the next level.
            if (data != nullptr)
                data += size;
        }
        return total;
    }

    size_t UploadConvertedLevels(GLenum target, int format, int targetFormat, bool srgb, int width, int height,
                                 int levels, const uint8_t* data, TextureUploadScratchGLES30& scratch)
    {
        // GL sees only the target format, so the internal format, and with it the choice of sRGB,
        // comes from the target's row.
        const TextureFormatGLES30& row = GetTextureFormatGLES30(targetFormat);
        const GLenum internal = ChooseInternalFormatGLES30(row, srgb);
        // Sized once for level 0, the largest. Nothing in the loop reserves again, so this pointer
        // stays valid through the chain.
        uint8_t* converted = Reserve(scratch, size_t(CalculateImageSize(width, height, targetFormat)));
        size_t total = 0;
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSize(width, level), h = LevelSize(height, level);
            const int rowBytes = GetRowBytes(w, targetFormat);
            if (data != nullptr)
            {
                ConvertRect(w, h, format, data, targetFormat, converted);
                // The source advances in the original format, while the total below counts the
                // converted one; the two sizes must not be swapped when the formats differ in
                // pixel size.
                data += CalculateImageSize(w, h, format);
            }
            // Runs with or without source data, so that each level gets defined; when data is null
            // the blit is skipped and the buffer goes up as it stands.
            gGL.TexImage2D(target, level, GLint(internal), w, h, 0, row.format, row.type, converted);
            total += size_t(rowBytes) * size_t(h);
        }
        return total;
    }

    size_t UploadCompressedLevels(GLenum target, int format, bool srgb, int width, int height, int levels,
                                  const uint8_t* data)
    {
        const GLenum internal = ChooseInternalFormatGLES30(GetTextureFormatGLES30(format), srgb);
        // Kept outside the loop so levels can share its memory, and alive during the GL call,
        // which may read from it.
        std::vector<uint8_t> blocks;
        size_t total = 0;
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSize(width, level), h = LevelSize(height, level);
            const int size = CalculateImageSize(w, h, format);
            // GL takes whole blocks; the stored data steps by the shorter size of ETC and EAC levels.
            gGL.CompressedTexImage2D(target, level, internal, w, h, 0, CalculateWholeBlockImageSize(w, h, format),
                                     WholeBlockLevel(format, w, h, data, blocks));
            total += size_t(size);
            if (data != nullptr)
                data += size;
        }
        return total;
    }

    size_t UploadDecompressedLevels(GLenum target, int format, bool srgb, int width, int height, int levels,
                                    const uint8_t* data, TextureUploadScratchGLES30& scratch)
    {
        // The table row describes the compressed form, so the decoded pixels need a format fixed
        // here. Decoding always gives four 8-bit channels, even for formats without alpha.
        const GLint internal = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
        // Reserves for the padded level 0, so the smaller levels never grow the buffer. A 10x6
        // texture is padded to 12x8, which takes 384 bytes.
        Reserve(scratch, size_t(CalculateImageSize(RoundUp4(width), RoundUp4(height), kTexFormatRGBA32)));
        size_t total = 0;
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSize(width, level), h = LevelSize(height, level);
            const int paddedWidth = RoundUp4(w), paddedHeight = RoundUp4(h);
            // A failed level is reported but still uploaded, as zeros where nothing was decoded.
            // Leaving the loop instead would end the mip chain short of the maximum level set
            // afterwards.
            if (!Decompress(format, w, h, data, paddedWidth, paddedHeight, scratch))
                ErrorStringMsg("Decompressing level %d failed!", level);
            {
                // The inner braces end the row length's scope right after the upload, before the
                // next level with a different padding.
                ScopedUnpackRowLength rowLength(paddedWidth, w);
                gGL.TexImage2D(target, level, internal, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
            }
            // Counts the padded size, so a 2x2 level adds 64 bytes, not 16. The source below still
            // advances by its own compressed size.
            total += size_t(CalculateImageSize(paddedWidth, paddedHeight, kTexFormatRGBA32));
            if (data != nullptr)
                data += CalculateImageSize(w, h, format);
        }
        return total;
    }

    void UploadTexture2DGLES30(TextureID texture, int dimension, const uint8_t* data, int width, int height,
                               int format, int mipCount, int skipMipLevels, int colorSpace)
    {
        const UploadPath path = ChoosePathAndBind(texture, format, dimension);
        // At least the last level stays.
        const int skip = std::clamp(skipMipLevels, 0, std::max(mipCount - 1, 0));
        // Skipped levels still lie in the source, so the pointer walks over them one at a time in
        // the source format; their sizes differ, so no single multiplication would do.
        for (int level = 0; level < skip && data != nullptr; ++level)
            data += CalculateImageSize(LevelSize(width, level), LevelSize(height, level), format);
        const int levels = mipCount - skip;
        TextureUploadScratchGLES30 scratch;
        // The first kept level becomes GL level 0 with its reduced size: 256x64 with 2 skipped
        // starts at 64x16.
        const size_t bytes = UploadLevels(path, GL_TEXTURE_2D, format, IsSRGB(colorSpace), LevelSize(width, skip),
                                          LevelSize(height, skip), levels, data, scratch);
        // GL's default maximum level is 1000, and a chain that stops before 1x1 would be
        // incomplete under mipmap filtering. Three levels give a maximum of 2.
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(levels - 1, 0));
        Register(texture, bytes);
    }

    void UploadTextureSubData2DGLES30(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                      int height, int format)
    {
        // Binds and picks the path just as the full upload does, so the rectangle arrives in the
        // same form as the level it goes into. The format must therefore match that of the earlier
        // upload.
        const UploadPath path = ChoosePathAndBind(texture, format, kTexDim2D);
        const TextureFormatGLES30& row = GetTextureFormatGLES30(format);
        TextureUploadScratchGLES30 scratch;
        switch (path)
        {
            case kPathCompressed:
            {
                std::vector<uint8_t> blocks;
                gGL.CompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.internalFormat,
                                            CalculateWholeBlockImageSize(width, height, format),
                                            WholeBlockLevel(format, width, height, data, blocks));
                return;
            }
            case kPathDecompressed:
            {
                // Only the decoded buffer is padded; GL is still given the real width and height,
                // and the row length bridges the gap. It is reset when this case returns.
                const int paddedWidth = RoundUp4(width), paddedHeight = RoundUp4(height);
                if (!Decompress(format, width, height, data, paddedWidth, paddedHeight, scratch))
                    ErrorStringMsg("Decompressing texture data failed!");
                ScopedUnpackRowLength rowLength(paddedWidth, width);
                gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                                  scratch.data());
                return;
            }
            case kPathConverted:
            {
                // Format and type come from the target's row because this format's own row holds
                // zeros for both.
                const TextureFormatGLES30& target = GetTextureFormatGLES30(row.convertTo);
                uint8_t* converted = Reserve(scratch, size_t(CalculateImageSize(width, height, row.convertTo)));
                if (data != nullptr)
                    ConvertRect(width, height, format, data, row.convertTo, converted);
                gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, target.format, target.type, converted);
                return;
            }
            case kPathPlain:
                break;
        }
        // Reached by the plain path only, as the other cases return. The reordered formats need
        // the same treatment here as in a full upload, or their channels would be shifted.
        gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format, row.type,
                          PlainPixels(format, data, size_t(width) * size_t(height), scratch));
    }

    void UploadTextureCubeGLES30(TextureID texture, const uint8_t* data, int faceDataSize, int faceSize, int format,
                                 int mipCount, int colorSpace)
    {
        const UploadPath path = ChoosePathAndBind(texture, format, kTexDimCUBE);
        TextureUploadScratchGLES30 scratch;
        size_t bytes = 0;
        // The six face targets are consecutive GL values, in the order +X, -X, +Y, -Y, +Z, -Z, and
        // the source must hold its faces in that order.
        for (int face = 0; face < 6; ++face)
        {
            // Faces lie faceDataSize bytes apart, each with its own mip chain. The start is
            // computed afresh per face because the level uploader advances only its own copy of
            // the pointer. The product is taken in size_t so that large cubes do not overflow an
            // int.
            const uint8_t* faceData = data != nullptr ? data + size_t(face) * size_t(faceDataSize) : nullptr;
            bytes = UploadLevels(path, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), format, IsSRGB(colorSpace),
                                 faceSize, faceSize, mipCount, faceData, scratch);
        }
        // Set on the cube map target, not on a face, since the mip range belongs to the texture as
        // a whole.
        gGL.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, std::max(mipCount - 1, 0));
        Register(texture, bytes);
    }

    void UploadTexture3DGLES30(TextureID texture, const uint8_t* data, int width, int height, int depth, int format,
                               int mipCount)
    {
        // This upload does its own lookup and binding instead of using the shared helper, as there
        // is no decompression path for volumes.
        const TextureFormatGLES30& row = GetTextureFormatGLES30(format);
        if (row.kind == kUploadKindConverted)
            PrintConsole("WARNING: no native support for texture format %d, converting to %d!\n", format,
                         row.convertTo);
        GetOrCreateGLTextureName(texture);
        GetGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, kTexDim3D, std::numeric_limits<float>::infinity());
        gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);

        TextureUploadScratchGLES30 scratch;
        size_t bytes = 0;
        // No image call is made for compressed volumes, so the byte count stays 0.
        if (row.kind == kUploadKindCompressed)
            ErrorStringMsg("Compressed 3D textures are not supported!");
        else if (row.kind == kUploadKindConverted)
        {
            const TextureFormatGLES30& target = GetTextureFormatGLES30(row.convertTo);
            // Holds all slices of level 0, the largest level. Multiplying in size_t avoids int
            // overflow, which volumes reach sooner than flat images.
            uint8_t* converted =
                Reserve(scratch, size_t(height) * size_t(depth) * size_t(GetRowBytes(width, row.convertTo)));
            for (int level = 0; level < mipCount; ++level)
            {
                // Depth halves with the other sides: 16x16x4 is followed by 8x8x2, 4x4x1 and
                // 2x2x1.
                const int w = LevelSize(width, level), h = LevelSize(height, level), d = LevelSize(depth, level);
                const int sourceRowBytes = GetRowBytes(w, format), targetRowBytes = GetRowBytes(w, row.convertTo);
                // The blitter handles flat images, so the volume is converted slice by slice.
                // Source and target offsets use their own row sizes, and the slices end up packed
                // without gaps, as TexImage3D reads them.
                for (int slice = 0; slice < d && data != nullptr; ++slice)
                    ConvertRect(w, h, format, data + size_t(slice) * h * sourceRowBytes, row.convertTo,
                                converted + size_t(slice) * h * targetRowBytes);
                gGL.TexImage3D(GL_TEXTURE_3D, level, GLint(target.internalFormat), w, h, d, 0, target.format,
                               target.type, converted);
                if (data != nullptr)
                    data += size_t(h) * size_t(sourceRowBytes) * size_t(d);
                bytes += size_t(h) * size_t(targetRowBytes) * size_t(d);
            }
        }
        else
            for (int level = 0; level < mipCount; ++level)
            {
                const int w = LevelSize(width, level), h = LevelSize(height, level), d = LevelSize(depth, level);
                const size_t size = size_t(h) * size_t(GetRowBytes(w, format)) * size_t(d);
                // Slices are contiguous, so the whole level can be reordered as one run of w * h *
                // d pixels. The linear internal format is used because this upload takes no color
                // space.
                gGL.TexImage3D(GL_TEXTURE_3D, level, GLint(row.internalFormat), w, h, d, 0, row.format, row.type,
                               PlainPixels(format, data, size_t(w) * size_t(h) * size_t(d), scratch));
                // Advances by the source size of all slices, computed before any reordering.
                if (data != nullptr)
                    data += size;
                bytes += size;
            }
        gGL.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, std::max(mipCount - 1, 0));
        Register(texture, bytes);
    }

    // The unnamed parameters are part of the device interface but have no use here; sizes are
    // derived from the dimensions and format instead.
    void GfxDeviceGLES30::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int, int width,
                                          int height, int format, int mipCount, uint32_t, int skipMipLevels, int,
                                          int colorSpace)
    {
        // GL calls act on the context current on the calling thread, so a failed check returns
        // before any GL state or memory record is touched.
        if (!CheckMainThreadGLES("UploadTexture2D"))
            return;
        UploadTexture2DGLES30(texture, dimension, data, width, height, format, mipCount, skipMipLevels, colorSpace);
    }

    // Color space is not among the parameters: a sub-image upload writes into a level whose
    // internal format was set earlier.
    void GfxDeviceGLES30::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int, int mipLevel, int x,
                                                 int y, int width, int height, int format, int)
    {
        if (!CheckMainThreadGLES("UploadTextureSubData2D"))
            return;
        UploadTextureSubData2DGLES30(texture, data, mipLevel, x, y, width, height, format);
    }

    // The total data size is ignored; faceDataSize alone locates the faces, so it must cover a
    // full mip chain of one face.
    void GfxDeviceGLES30::UploadTextureCube(TextureID texture, const uint8_t* data, int, int faceDataSize, int size,
                                            int format, int mipCount, uint32_t, int colorSpace)
    {
        if (!CheckMainThreadGLES("UploadTextureCube"))
            return;
        UploadTextureCubeGLES30(texture, data, faceDataSize, size, format, mipCount, colorSpace);
    }

    // Takes neither a color space nor levels to skip, so each stored level is uploaded from level
    // 0 on.
    void GfxDeviceGLES30::UploadTexture3D(TextureID texture, const uint8_t* data, int, int width, int height,
                                          int depth, int format, int mipCount, uint32_t)
    {
        if (!CheckMainThreadGLES("UploadTexture3D"))
            return;
        UploadTexture3DGLES30(texture, data, width, height, depth, format, mipCount);
    }
}
