#pragma once
// Software decoding of compressed texture formats to 32-bit RGBA, for devices that cannot sample them and
// for reading the pixels of compressed textures.

#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstdint>

// Decodes width x height pixels of the format into destination, rows destRowLength pixels apart (4 bytes a
// pixel, R, G, B, A). PVRTC decodes itself; the ETC2 formats (45-47) go to the ETC2 decoders with
// destRowLength and extra as the destination's width and height, which clip what is written. Answers false,
// writing nothing, for a format it does not decode, for a PVRTC size whose block counts are not powers of
// two and for empty sizes.
bool DecompressCompressedTexture(int format, int width, int height, const void* source, int destRowLength,
                                 int extra, uint8_t* destination);
// The same with one more argument before the source, which is ignored.
bool DecompressCompressedTexture(int format, int width, int height, int unused, const void* source,
                                 int destRowLength, int extra, uint8_t* destination);

// PVRTC, 2 or 4 bits a pixel; the source holds at least 2 x 2 blocks of 8 bytes. The format's block
// counts are powers of two: other sizes answer false and write nothing.
bool DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, int destRowLength,
                     uint8_t* destination);
