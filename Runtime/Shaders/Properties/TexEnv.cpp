/*
 * Keeps the texture shown for a property together with its scale, offset, matrix and sampling
 * values. Textures are reached only through a table of installed calls: an environment asks to be
 * added to or removed from a texture's users, and SetTexEnvTextureUser records the resulting link
 * in the environment. Changes of UV scale or mip bias come in through the free functions and go on
 * to the "_ST" floats, for the UV scale, and to the material that owns the sheet. The scale and
 * offset fields are mirrored in elements 0, 5, 12 and 13 of the matrix, so both must be written
 * together.
 */
#include "Runtime/Shaders/Properties/TexEnv.h"

#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Utilities/Log.h"

#include <cmath>
#include <cstring>

namespace Prismal
{
    namespace
    {
        // Each call may be null and is tested before use; without them environments keep ids and
        // values but join no texture's users.
        TexEnvTextureCalls s_TextureCalls;

        // The effective id a default texture name shows.
        Nerra::TextureID DefaultNameTextureID(int name)
        {
            if (name == -1)
                return Nerra::TextureID();
            const PropertySheet* global = GetGlobalProperties();
            const TexEnv* env = IsBuiltinPropertyName(name) ? GetBuiltinTexEnv(name)
                                : global                    ? global->FindTextureEnv(name)
                                                            : nullptr;
            // The id is read at the time of the call, so a later change of the default shows only
            // after another SetTexture.
            return env ? env->m_EffectiveTextureID : Nerra::TextureID();
        }
    }

    void SetTexEnvTextureCalls(const TexEnvTextureCalls& calls)
    {
        s_TextureCalls = calls;
    }

    TextureFacts DescribeTexture(const Texture* texture)
    {
        // A null texture or a missing describe call leaves the default facts.
        TextureFacts facts;
        if (texture != nullptr && s_TextureCalls.describe != nullptr)
            s_TextureCalls.describe(*texture, facts);
        return facts;
    }

    Nerra::TextureID DefaultTextureIDForDimension(int dimension)
    {
        return s_TextureCalls.defaultTextureID ? s_TextureCalls.defaultTextureID(dimension) : Nerra::TextureID();
    }

    const char* GetTextureDimensionName(int dimension)
    {
        static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
        return dimension >= 0 && dimension <= Nerra::kTexDimAny ? kNames[dimension] : "unknown";
    }

    TexEnv::TexEnv(const TexEnv& source)
        : m_TexDim(source.m_TexDim), m_PropDim(source.m_PropDim), m_TextureID(source.m_TextureID),
          m_EffectiveTextureID(source.m_EffectiveTextureID), m_UVScaleX(source.m_UVScaleX),
          m_UVScaleY(source.m_UVScaleY), m_MipBias(source.m_MipBias), m_Matrix(source.m_Matrix),
          m_MatrixName(source.m_MatrixName), m_ScaleX(source.m_ScaleX), m_ScaleY(source.m_ScaleY),
          m_OffsetX(source.m_OffsetX), m_OffsetY(source.m_OffsetY), m_Identity(source.m_Identity),
          m_TexGen(source.m_TexGen), m_DefaultName(source.m_DefaultName)
    {
        // The initializer list leaves out the texture link, the owner and the companion pointer:
        // the copy has to join the texture's users under its own index, and must not write into
        // the source sheet's floats.
        if (source.m_Texture != nullptr && s_TextureCalls.addUser != nullptr)
            s_TextureCalls.addUser(*source.m_Texture, *this);
    }

    TexEnv::~TexEnv()
    {
        // Leaves the texture's users, so that the texture is not left pointing at a destroyed
        // environment.
        ChangeTexture(nullptr);
    }

    // Moves the environment from one texture's users to another's. The new pointer is not stored
    // here; m_Texture becomes non-null only through SetTexEnvTextureUser. Setting the texture
    // already linked does nothing, which keeps its user index.
    void TexEnv::ChangeTexture(Texture* texture)
    {
        if (texture == m_Texture)
            return;
        if (m_Texture != nullptr && s_TextureCalls.removeUser != nullptr)
            s_TextureCalls.removeUser(*m_Texture, *this, m_TextureUserIndex);
        // A texture that lost track of this environment still must not be shown.
        m_Texture = nullptr;
        m_TextureUserIndex = -1;
        if (texture != nullptr && s_TextureCalls.addUser != nullptr)
            s_TextureCalls.addUser(*texture, *this);
    }

    // Resets UV scale and mip bias first, so a null texture ends with 1, 1 and 0, then takes the
    // real values from the texture. The companion pointer is stored but its floats are not
    // written, and the owner is not notified; both are left to the caller. A dimension mismatch is
    // only logged: the texture stays assigned.
    void TexEnv::SetTexture(Nerra::TextureID id, int dimension, Texture* texture, float* scaleOffset)
    {
        m_ScaleOffsetCompanion = scaleOffset;
        m_TextureID = id;
        m_EffectiveTextureID = id.IsValid() ? id : DefaultNameTextureID(m_DefaultName);
        m_TexDim = dimension;
        m_UVScaleX = m_UVScaleY = 1.0f;
        m_MipBias = 0.0f;
        ChangeTexture(texture);
        if (texture == nullptr)
            return;
        const TextureFacts facts = DescribeTexture(texture);
        m_UVScaleX = facts.uvScaleX;
        m_UVScaleY = facts.uvScaleY;
        m_MipBias = facts.mipBias;
        if (m_PropDim != Nerra::kTexDimAny && dimension != m_PropDim)
            ErrorStringMsg("Error assigning %s texture to %s texture property: Dimensions must match",
                           GetTextureDimensionName(dimension), GetTextureDimensionName(m_PropDim));
    }

    void TexEnv::SetMatrixPair(float& fieldX, float& fieldY, int elementX, int elementY, float x, float y,
                               float neutral)
    {
        // Within 1e-6 of the neutral value the pair is exactly that and the identity flag stays.
        if (std::fabs(x - neutral) <= 1e-6f && std::fabs(y - neutral) <= 1e-6f)
        {
            // Both values must be near neutral: scale (1.0000005, 1) is stored as exactly (1, 1),
            // while (1.0000005, 2) is stored as given. The flag is not raised again, so going from
            // scale 2 back to 1 leaves m_Identity false.
            fieldX = fieldY = m_Matrix[elementX] = m_Matrix[elementY] = neutral;
            return;
        }
        fieldX = m_Matrix[elementX] = x;
        fieldY = m_Matrix[elementY] = y;
        m_Identity = false;
    }

    void TexEnv::SetScale(float x, float y)
    {
        SetMatrixPair(m_ScaleX, m_ScaleY, 0, 5, x, y, 1.0f);
    }

    void TexEnv::SetOffset(float x, float y)
    {
        SetMatrixPair(m_OffsetX, m_OffsetY, 12, 13, x, y, 0.0f);
    }

    void TexEnv::SetScaleOffsetComponent(int index, float value)
    {
        float* const fields[4] = {&m_ScaleX, &m_ScaleY, &m_OffsetX, &m_OffsetY};
        if (index < 0 || index > 3)
            return;
        *fields[index] = value;
        // Unlike SetScale and SetOffset, a neutral value is not snapped and still clears the flag.
        m_Identity = false;
        m_Matrix[0] = m_ScaleX;
        m_Matrix[5] = m_ScaleY;
        m_Matrix[12] = m_OffsetX;
        m_Matrix[13] = m_OffsetY;
    }

    void TexEnv::SetMatrix(const float matrix[16])
    {
        // An explicit matrix replaces a named one, so the name is dropped. The scale and offset
        // fields keep their values and do not follow the new matrix.
        m_MatrixName = -1;
        std::memcpy(m_Matrix.GetPtr(), matrix, sizeof(float) * 16);
        m_Identity = false;
    }

    void TexEnv::WriteScaleOffsetCompanion()
    {
        if (m_ScaleOffsetCompanion == nullptr)
            return;
        // Only the scale is multiplied by the texture's UV scale: scale 2 with UV scale 0.5 writes
        // 1, and the offset goes out unchanged.
        m_ScaleOffsetCompanion[0] = m_ScaleX * m_UVScaleX;
        m_ScaleOffsetCompanion[1] = m_ScaleY * m_UVScaleY;
        m_ScaleOffsetCompanion[2] = m_OffsetX;
        m_ScaleOffsetCompanion[3] = m_OffsetY;
    }

    void TexEnv::MarkOwnerChanged()
    {
        // An environment that belongs to no sheet has no material to notify.
        if (m_Owner != nullptr)
            PropertySheet::NotifyOwnerChanged(m_Owner->GetOwner());
    }

    void SetTexEnvTextureUser(TexEnv& env, Texture* texture, int index)
    {
        // Writes the link directly, without leaving a previous texture; the index is what
        // removeUser is given later.
        env.m_Texture = texture;
        env.m_TextureUserIndex = index;
    }

    void SetTexEnvMipBias(TexEnv& env, float bias) { env.SetMipBias(bias); }

    void SetTexEnvUVScale(TexEnv& env, float x, float y) { env.SetUVScale(x, y); }

    void TexEnv::SetMipBias(float bias)
    {
        m_MipBias = bias;
        MarkOwnerChanged();
    }

    void TexEnv::SetUVScale(float x, float y)
    {
        m_UVScaleX = x;
        m_UVScaleY = y;
        // The floats are updated before the notification, so a callback that reads them sees the
        // new scale.
        WriteScaleOffsetCompanion();
        MarkOwnerChanged();
    }

    void TexEnv::SetRawTexture(Nerra::TextureID effectiveID, float uvScaleX, float uvScaleY)
    {
        // The texture link goes first, so the old texture no longer counts this environment as a
        // user. With the companion cleared, a later SetUVScale leaves the sheet's floats alone.
        ChangeTexture(nullptr);
        m_MipBias = 0.0f;
        m_ScaleOffsetCompanion = nullptr;
        m_EffectiveTextureID = effectiveID;
        m_UVScaleX = uvScaleX;
        m_UVScaleY = uvScaleY;
    }

    // The caller owns the result and frees it with DestroyTexEnv. Null and empty names both become
    // -1; a matrix name turns the identity flag off. The declared dimension is also stored as the
    // property's, which SetTexture checks textures against.
    TexEnv* CreateTexEnvFromDeclaration(const char* matrixName, const char* defaultTextureName, int dimension,
                                        int texGen)
    {
        TexEnv* env = new TexEnv();
        const bool hasMatrix = matrixName != nullptr && matrixName[0] != '\0';
        env->m_DefaultName =
            defaultTextureName != nullptr && defaultTextureName[0] != '\0' ? InternPropertyName(defaultTextureName)
                                                                           : -1;
        env->m_MatrixName = hasMatrix ? InternPropertyName(matrixName) : -1;
        env->m_Identity = !hasMatrix;
        env->m_TexGen = texGen;
        env->m_TexDim = dimension;
        env->m_PropDim = dimension;
        return env;
    }

    TexEnv* CopyTexEnv(const TexEnv& source)
    {
        return new TexEnv(source);
    }

    void DestroyTexEnv(TexEnv* env)
    {
        delete env;
    }
}
