#pragma once
// The small textures no asset provides (neutral defaults, ramps, falloffs, a random rotation and a dither
// volume), made from code once, hidden, and bound to the device's built-in texture slots.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class Cubemap;
class Texture2D;
class Texture3D;
struct Vector3f;

// Fill routines get the texel's first byte (texels follow the format's size, row by row), its position
// and the size.
typedef void (*BuiltinTexelFill)(uint8_t* texel, int x, int y, int width, int height);
typedef void (*BuiltinTexelFill16)(uint16_t* texel, int x, int y, int width, int height);
typedef void (*BuiltinVolumeFill)(uint8_t* texel, int x, int y, int z, int width, int height, int depth);
typedef void (*BuiltinCubeFill)(uint8_t* texel, int x, int y, int size, const Vector3f& direction);

// Hidden (flags 13) textures from code, filled texel by texel and uploaded.
Texture2D* CreateBuiltinTexture2D(int width, int height, int format, BuiltinTexelFill fill, bool mipChain);
Texture2D* CreateBuiltinTexture2D16(int width, int height, int format, BuiltinTexelFill16 fill, bool mipChain);
Texture3D* CreateBuiltinTexture3D(int width, int height, int depth, int format, BuiltinVolumeFill fill);
Cubemap* CreateBuiltinCubemap(int size, int format, BuiltinCubeFill fill);

// Creates every built-in texture, then binds the slots; later calls do nothing.
void InitializeBuiltinTextures();
// Binds the device's built-in texture slots to the textures made.
void SetBuiltinTextureSlots();
// Engine clean-up: deletes the textures still alive and forgets them, so that the next start makes them
// again.
void CleanupBuiltinTextures();

// Null until InitializeBuiltinTextures has run.
Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinSpotCookieTexture();
Texture2D* GetBuiltinRandomRotationTexture();
Texture2D* GetBuiltinGrayscaleRampTexture();
Texture3D* GetBuiltinDitherMaskTexture();
Cubemap* GetBuiltinDefaultCubemap();
Nerra::TextureID GetBuiltinBlackTextureID();

// The default texture of a dimension (2 and 5 share one; the volume is 0 without 3D textures); the null
// id before the built-in textures exist or for other dimensions.
Nerra::TextureID GetDefaultTextureIDForDimension(int dimension);
