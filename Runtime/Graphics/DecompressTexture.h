#pragma once
// Software decoding of compressed texture formats to 32-bit RGBA, for devices that cannot sample them and
// for reading the pixels of compressed textures.

#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstdint>

// Decodes width x height pixels of the format into destination, rows destRowLength pixels apart (4 bytes a
// pixel, R, G, B, A). Answers false, writing nothing, for a format it does not decode and for a PVRTC size
// whose block counts are not powers of two.
bool DecompressCompressedTexture(int format, int width, int height, const void* source, int destRowLength,
                                 int extra, uint8_t* destination);
// The same with one more argument before the source, which is ignored.
bool DecompressCompressedTexture(int format, int width, int height, int unused, const void* source,
                                 int destRowLength, int extra, uint8_t* destination);

// PVRTC, 2 or 4 bits a pixel; the source holds at least 2 x 2 blocks of 8 bytes. The format's block
// counts are powers of two: other sizes answer false and write nothing.
bool DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, int destRowLength,
                     uint8_t* destination);

// The block decoders of the texture code for the formats 45, 46 and 47 (4 x 4 blocks).
void DecompressTextureFormat45(uint8_t* destination, const void* source, int width, int height, int rowLength,
                               int extra);
void DecompressTextureFormat46(uint8_t* destination, const void* source, int width, int height, int rowLength,
                               int extra);
void DecompressTextureFormat47(uint8_t* destination, const void* source, int width, int height, int rowLength,
                               int extra);
