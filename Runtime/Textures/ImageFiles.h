#pragma once
// PNG and JPEG files held in memory decoded into level 0 of image 0 of a 2D texture, rows bottom first.

#include <cstddef>
#include <cstdint>

class Texture2D;

// Each answers false, the texture possibly resized, when the bytes are not a decodable image of that
// kind or exceed the texture size limit; dimensions are checked before pixel memory is allocated.
bool LoadJPEGIntoTexture(Texture2D& texture, const uint8_t* data, size_t length);
bool LoadPNGIntoTexture(Texture2D& texture, const uint8_t* data, size_t length);

// The side of the RGB24 placeholder image a texture shows when nothing could be decoded (a red question
// mark on white).
inline constexpr int kPlaceholderImageSide = 8;
