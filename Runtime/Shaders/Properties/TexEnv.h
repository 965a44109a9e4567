#pragma once
// One texture environment: the value of a texture property (its texture, dimension and texture matrix),
// its links to the "_ST" companion vector and to the texture's list of users, and the binding record a
// draw makes of it. It sits below the device, which keeps its built-in environments by value, and below the
// textures, which reach it through the calls a texture makes on its users (below); what it asks of its
// texture goes through the calls the textures install (TexEnvTextureCalls).

#include "Runtime/Graphics/TextureID.h"
#include "Runtime/Math/Matrix4x4.h"

class Texture;

namespace Prismal
{
    class PropertySheet;

    // The name of a texture dimension in messages: "NONE", "1D", "2D", "3D", "cubemap", "any".
    const char* GetTextureDimensionName(int dimension);

    class TexEnv
    {
    public:
        TexEnv() { m_Matrix.SetIdentity(); }
        // A copy holds the same texture and joins its users; owner and companion stay unset.
        TexEnv(const TexEnv& source);
        TexEnv& operator=(const TexEnv&) = delete;
        // Leaves the texture's list of users.
        ~TexEnv();

        // Assigns a texture by id and dimension (the texture object when there is one) and the "_ST"
        // companion to keep; an id of 0 shows the default texture name's texture.
        void SetTexture(Nerra::TextureID id, int dimension, Texture* texture, float* scaleOffset);
        void SetScale(float x, float y);
        void SetOffset(float x, float y);
        // 0, 1 scale x, y; 2, 3 offset x, y.
        void SetScaleOffsetComponent(int index, float value);
        void SetMatrix(const float matrix[16]);
        void SetTexGen(int mode) { m_TexGen = mode; }
        // Both mark the owning sheet's material changed; the UV scale also rewrites "_ST".
        void SetMipBias(float bias);
        void SetUVScale(float x, float y);
        // Shows a raw id, without a texture object, mip bias or companion.
        void SetRawTexture(Nerra::TextureID effectiveID, float uvScaleX, float uvScaleY);

        int GetTextureDimension() const { return m_TexDim; }
        int GetPropertyDimension() const { return m_PropDim; }
        Nerra::TextureID GetTextureID() const { return m_TextureID; }
        Nerra::TextureID GetEffectiveTextureID() const { return m_EffectiveTextureID; }
        Texture* GetTexture() const { return m_Texture; }
        const Matrix4x4f& GetMatrix() const { return m_Matrix; }
        bool IsIdentity() const { return m_Identity; }

        int m_TexDim = Nerra::kTexDimNone;     // dimension of the texture now assigned
        int m_PropDim = Nerra::kTexDimAny;     // dimension the property declares
        Nerra::TextureID m_TextureID;
        Nerra::TextureID m_EffectiveTextureID;
        Texture* m_Texture = nullptr;
        int m_TextureUserIndex = -1;           // index in the texture's list of users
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
        int m_DefaultName = -1;                // property name of the texture shown while none is assigned

    private:
        void SetMatrixPair(float& fieldX, float& fieldY, int elementX, int elementY, float x, float y,
                           float neutral);
        void ChangeTexture(Texture* texture);
        void WriteScaleOffsetCompanion();
        void MarkOwnerChanged();
    };

    // A new environment for a texture property of shader text: its matrix property and default texture
    // names (null or empty for none), dimension and coordinate-generation mode.
    TexEnv* CreateTexEnvFromDeclaration(const char* matrixName, const char* defaultTextureName, int dimension,
                                        int texGen);
    // A new environment copied from the source; it joins the source's texture's users.
    TexEnv* CopyTexEnv(const TexEnv& source);
    void DestroyTexEnv(TexEnv* env);

    // The calls a texture makes on its users: records the texture env samples and env's index in that
    // texture's list of users (null and -1: none); hands env its texture's mip bias, or its UV scale.
    void SetTexEnvTextureUser(TexEnv& env, Texture* texture, int index);
    void SetTexEnvMipBias(TexEnv& env, float bias);
    void SetTexEnvUVScale(TexEnv& env, float x, float y);

    // What an environment reads of a texture it is given.
    struct TextureFacts
    {
        Nerra::TextureID id;
        int dimension = Nerra::kTexDimNone;
        float uvScaleX = 1.0f;
        float uvScaleY = 1.0f;
        float mipBias = 0.0f;
        float texelSizeX = 1.0f;
        float texelSizeY = 1.0f;
        int glWidth = 0;
        int glHeight = 0;
    };

    // What environments ask of the textures above them: joining and leaving a texture's list of users,
    // the texture's facts, and the default texture of a dimension. The textures install it with their
    // first texture made; until then no texture can be given, and the default id is the invalid one.
    struct TexEnvTextureCalls
    {
        void (*addUser)(Texture& texture, TexEnv& env) = nullptr;
        void (*removeUser)(Texture& texture, TexEnv& env, int index) = nullptr;
        void (*describe)(const Texture& texture, TextureFacts& facts) = nullptr;
        Nerra::TextureID (*defaultTextureID)(int dimension) = nullptr;
    };
    // The table is copied.
    void SetTexEnvTextureCalls(const TexEnvTextureCalls& calls);
    // The facts of a texture through the installed calls (the defaults above for null).
    TextureFacts DescribeTexture(const Texture* texture);
    // The default texture's id of a dimension (2D, 3D, cube or any), else the invalid id.
    Nerra::TextureID DefaultTextureIDForDimension(int dimension);
}
