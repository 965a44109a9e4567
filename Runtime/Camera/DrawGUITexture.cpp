#include "Runtime/Camera/DrawGUITexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    constexpr const char* kGUITextureShader = "Internal-GUITexture.shader";
    // Position, colour and the first UV set.
    constexpr uint32_t kGUITextureChannels = (1u << Nerra::kVertexChannelPosition) |
                                             (1u << Nerra::kVertexChannelColor) |
                                             (1u << Nerra::kVertexChannelTexCoord0);
    static_assert(kGUITextureChannels == 13);

    int s_GUITextureMaterial = 0;

    void WriteVertex(uint8_t* base, int stride, int index, const Nerra::DynamicVBO& vbo,
        const GUITextureVertex& vertex)
    {
        uint8_t* out = base + size_t(stride) * size_t(index);
        std::memcpy(out + vbo.GetChunkChannel(Nerra::kVertexChannelPosition).offset, &vertex.position, 12);
        std::memcpy(out + vbo.GetChunkChannel(Nerra::kVertexChannelColor).offset, &vertex.color, 4);
        const float uv[2] = { vertex.u, vertex.v };
        std::memcpy(out + vbo.GetChunkChannel(Nerra::kVertexChannelTexCoord0).offset, uv, 8);
    }
}

int RoundGUIPixelEdge(float v)
{
    // In double: in float, -1.0 - 0.99999994 rounds to -2.
    const double shifted = double(v) + 0.5;
    return shifted >= 0.0 ? int(shifted) : int(shifted - 0.99999994);
}

void MakeGUITextureGeometry(const Rectf& screenRect, int textureWidth, int textureHeight, const Rectf& sourceRect,
    int leftBorder, int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color,
    GUITextureGeometry& geometry)
{
    const float x0 = float(RoundGUIPixelEdge(screenRect.x));
    const float x1 = float(RoundGUIPixelEdge(screenRect.x + screenRect.width));
    const float y0 = float(RoundGUIPixelEdge(screenRect.y));
    const float y1 = float(RoundGUIPixelEdge(screenRect.y + screenRect.height));
    const float uLeft = sourceRect.x, uRight = sourceRect.x + sourceRect.width;
    const float vBottom = sourceRect.y, vTop = sourceRect.y + sourceRect.height;
    if (leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0)
    {
        geometry.vertices[0] = { Vector3f(x0, y1, 0.0f), color, uLeft, vBottom };
        geometry.vertices[1] = { Vector3f(x1, y1, 0.0f), color, uRight, vBottom };
        geometry.vertices[2] = { Vector3f(x0, y0, 0.0f), color, uLeft, vTop };
        geometry.vertices[3] = { Vector3f(x1, y0, 0.0f), color, uRight, vTop };
        const uint16_t indices[6] = { 0, 2, 1, 1, 2, 3 };
        std::copy(indices, indices + 6, geometry.indices);
        geometry.vertexCount = 4;
        geometry.indexCount = 6;
        return;
    }
    const float wt = float(textureWidth), ht = float(textureHeight);
    const float xs[4] = { x0, x0 + float(leftBorder), x1 - float(rightBorder), x1 };
    const float us[4] = { uLeft, uLeft + float(leftBorder) / wt, uRight - float(rightBorder) / wt, uRight };
    const float ys[4] = { y1, y1 - float(bottomBorder), y0 + float(topBorder), y0 };
    const float vs[4] = { vBottom, vBottom + float(bottomBorder) / ht, vTop - float(topBorder) / ht, vTop };
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            geometry.vertices[4 * r + c] = { Vector3f(xs[c], ys[r], 0.0f), color, us[c], vs[r] };
    }
    int n = 0;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            const uint16_t a = uint16_t(4 * r + c);
            const uint16_t cell[6] = { a, uint16_t(a + 4), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + 4),
                uint16_t(a + 5) };
            for (uint16_t index : cell)
                geometry.indices[n++] = index;
        }
    }
    geometry.vertexCount = 16;
    geometry.indexCount = 54;
}

Nerra::Material* GetGUITextureMaterial()
{
    // Made again when the shader it was made from has gone (the resource file was replaced).
    if (auto* made = static_cast<Nerra::Material*>(Object::FindLoadedObject(s_GUITextureMaterial)))
    {
        if (!made->GetShaderPPtr().IsNull())
            return made;
        DeleteObject(made);
    }
    s_GUITextureMaterial = 0;
    Shader* shader = static_cast<Shader*>(GetBuiltinResources().GetResource(ClassID::Shader, kGUITextureShader));
    if (shader == nullptr)
        return nullptr;
    Nerra::Material* material = Nerra::Material::CreateMaterial(shader, 13);
    if (material != nullptr)
        s_GUITextureMaterial = material->GetInstanceID();
    return material;
}

void SetGUITextureProperty(Nerra::Material& material, Texture& texture)
{
    // The material's sheet is kept: values set on it since it was built stay, and nothing is made per draw.
    if (material.GetProperties() == nullptr)
        material.BuildProperties();
    Prismal::PropertySheet* sheet = material.GetProperties();
    if (sheet == nullptr)
        return;
    Prismal::PropertySheet::NotifyOwnerChanged(&material);
    // Interned again after the name table was emptied and built again.
    static const CachedPropertyName s_MainTex("_MainTex");
    const int mainTex = s_MainTex.Get();
    Prismal::TexEnv* env = sheet->SetTextureWithPlacement(&texture, mainTex);
    const Prismal::PropertySheet::TextureProperty* entry = sheet->FindTextureEntry(mainTex);
    if (env == nullptr || entry == nullptr || entry->scaleOffsetValue == nullptr)
        return;
    float sx = texture.GetUVScaleX(), sy = texture.GetUVScaleY();
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    if (texture.GetDimension() == Nerra::kTexDim2D && !(IsPowerOfTwoSize(uint32_t(width)) && IsPowerOfTwoSize(uint32_t(height))) &&
        !texture.SupportsNonPowerOfTwoSize())
    {
        const int shift = texture.HasMipMap() ? std::clamp(Texture::GetMasterTextureLimit(), 0, 31) : 0;
        const int deviceWidth = texture.GetGLWidth() >> shift, deviceHeight = texture.GetGLHeight() >> shift;
        if (deviceWidth >= 1)
            sx *= float(width >> shift) / float(deviceWidth);
        if (deviceHeight >= 1)
            sy *= float(height >> shift) / float(deviceHeight);
    }
    // The environment keeps the scale with the texture id and writes (sx, sy, 0, 0) into "_ST".
    env->SetUVScale(sx, sy);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, Nerra::Material* material)
{
    Nerra::Material* builtin = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (!Nerra::IsGfxDevice())
        return;
    GUITextureGeometry geometry;
    MakeGUITextureGeometry(screenRect, texture->GetDataWidth(), texture->GetDataHeight(), sourceRect, leftBorder,
        rightBorder, topBorder, bottomBorder, color, geometry);

    Nerra::DynamicVBO* vbo = Nerra::GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (vbo == nullptr || !vbo->GetChunk(kGUITextureChannels, geometry.vertexCount, geometry.indexCount,
                              Nerra::kPrimitiveTriangles, &vertices, &indices))
        return;
    uint8_t* base = static_cast<uint8_t*>(vertices);
    const int stride = vbo->GetChunkVertexStride();
    for (int i = 0; i < geometry.vertexCount; ++i)
        WriteVertex(base, stride, i, *vbo, geometry.vertices[i]);
    std::memcpy(indices, geometry.indices, sizeof(uint16_t) * size_t(geometry.indexCount));
    vbo->ReleaseChunk(geometry.vertexCount, geometry.indexCount);

    Nerra::Material* drawn = material != nullptr ? material : builtin;
    if (drawn == nullptr)
        return;
    SetGUITextureProperty(*drawn, *texture);
    const int passes = drawn->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        if (const Nerra::ChannelBindings* channels = drawn->SetPass(pass))
            vbo->DrawChunk(*channels);
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Nerra::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
    int bottomBorder, ColorRGBA32 color, Nerra::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), leftBorder, rightBorder, topBorder, bottomBorder, color,
        material);
}

void CleanupGUITextureMaterial()
{
    if (Object* made = Object::FindLoadedObject(s_GUITextureMaterial))
        DeleteObject(made);
    s_GUITextureMaterial = 0;
}
