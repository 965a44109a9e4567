#pragma once
// Software decoders of the ETC2 formats (RGB8, RGB8 with punch-through alpha, RGBA8 with EAC alpha) into
// 32-bit RGBA pixels (R, G, B, A bytes).

#include <cstdint>

// One colour block, its 64 bits read big-endian as two words (high first): texels in row order (y * 4 + x).
// In punch-through mode alpha gets 255 or 0 for each texel (a transparent texel's colour is 0); otherwise
// alpha is left as it is and may be null.
void DecodeETC2Block(uint32_t high, uint32_t low, bool punchThrough, uint8_t rgb[16][3], uint8_t alpha[16]);

// Whole images of ceil(width / 4) x ceil(height / 4) blocks, row after row. The source is the level as
// CalculateImageSize sizes it: bytes past that read as zero. Texels go to destination rows
// destinationWidth x 4 bytes apart; only texels inside destinationWidth x destinationHeight are written.
void DecodeETC2RGBImage(uint8_t* destination, const void* source, int width, int height, int destinationWidth,
                        int destinationHeight);
void DecodeETC2RGBA1Image(uint8_t* destination, const void* source, int width, int height, int destinationWidth,
                          int destinationHeight);
void DecodeETC2RGBA8Image(uint8_t* destination, const void* source, int width, int height, int destinationWidth,
                          int destinationHeight);
