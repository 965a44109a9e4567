#pragma once
// One texture environment: the value of a texture property (its texture, dimension and texture matrix).
// This first form holds the fields and their defaults; the property sheets give it its setters.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

class Texture;

namespace Prismal
{
    class PropertySheet;

    class TexEnv
    {
    public:
        TexEnv() { m_Matrix.SetIdentity(); }

        int GetTextureDimension() const { return m_TexDim; }
        int GetPropertyDimension() const { return m_PropDim; }
        Nerra::TextureID GetTextureID() const { return m_TextureID; }
        const Matrix4x4f& GetMatrix() const { return m_Matrix; }
        bool IsIdentity() const { return m_Identity; }

        // The texture's mip bias and UV scale, given by the texture to all its slots. (The property sheets
        // add the companion rewrite and the change mark.)
        void SetMipBias(float bias) { m_MipBias = bias; }
        void SetUVScale(float x, float y)
        {
            m_UVScaleX = x;
            m_UVScaleY = y;
        }

        int m_TexDim = Nerra::kTexDimNone;     // dimension of the texture now assigned
        int m_PropDim = Nerra::kTexDimAny;     // dimension the property declares
        Nerra::TextureID m_TextureID;
        Nerra::TextureID m_EffectiveTextureID;
        Texture* m_Texture = nullptr;
        int m_TextureUserIndex = -1;
        PropertySheet* m_Owner = nullptr;
        float* m_ScaleOffsetCompanion = nullptr;
        float m_UVScaleX = 1.0f;
        float m_UVScaleY = 1.0f;
        float m_MipBias = 0.0f;
        Matrix4x4f m_Matrix;
        int m_MatrixName = -1;
        float m_ScaleX = 1.0f;
        float m_ScaleY = 1.0f;
        float m_OffsetX = 0.0f;
        float m_OffsetY = 0.0f;
        bool m_Identity = true;
        int m_TexGen = 0;
    };
}
