#pragma once
// Draws one textured rectangle in screen pixels, optionally as a nine-slice whose borders keep their texel
// size, with the built-in GUI texture material or a given one. The GUI and Graphics.DrawTexture draw
// textures through it.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Texture;
namespace Nerra
{
    class Material;
}

// One vertex of a GUI texture (position, colour and the first UV set).
struct GUITextureVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

// The grid of a GUI texture: 4 vertices and 6 indices without borders, 16 and 54 with any.
struct GUITextureGeometry
{
    GUITextureVertex vertices[16];
    uint16_t indices[54];
    int vertexCount = 0;
    int indexCount = 0;
};

// A pixel edge: v rounded half up (0.5 goes to 1, -0.5 to 0, -1.5 to -1).
int RoundGUIPixelEdge(float v);

// The vertices and indices DrawGUITexture draws, for a texture of the data size given.
void MakeGUITextureGeometry(const Rectf& screenRect, int textureWidth, int textureHeight, const Rectf& sourceRect,
    int leftBorder, int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color,
    GUITextureGeometry& geometry);

// Rectangles are x, y, width, height in GUI pixels, the source rectangle in UV units, borders in texels.
// A null material draws with the built-in "Internal-GUITexture.shader"; a null texture logs and draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, Nerra::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Nerra::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
    int bottomBorder, ColorRGBA32 color, Nerra::Material* material);

// Sets the texture as the material's "_MainTex" for GUI drawing, with its UV scale (adjusted for a
// non-power-of-two texture the device pads).
void SetGUITextureProperty(Nerra::Material& material, Texture& texture);

// The built-in GUI texture material, made on first use; null when the shader is not among the built-in
// resources.
Nerra::Material* GetGUITextureMaterial();
// Deletes the built-in GUI texture material (the engine's clean-up).
void CleanupGUITextureMaterial();
