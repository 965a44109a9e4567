/*
 * Keeps the texture, texture matrix and scales of a texture property and turns them into the
 * binding record. Assigning a texture registers the environment as its user, and the texture's mip
 * bias and UV scale are then held here as copies. The setters keep the scale and offset fields,
 * the matrix and the identity flag in step. PrepareTexEnvBinding reads them all at bind time,
 * where a named matrix takes the place of the stored one.
 */
#include "Runtime/Shaders/Properties/TexEnv.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/PropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TextureUsers.h"
#include "Runtime/Utilities/Log.h"

#include <cmath>
#include <cstring>

namespace Prismal
{
    namespace
    {
        // The effective id a default texture name shows.
        Nerra::TextureID DefaultNameTextureID(int name)
        {
            // A built-in name is looked up among the built-in environments, another name in the
            // global sheet. Without a name, a sheet or an entry the result is a
            // default-constructed id.
            if (name == -1)
                return Nerra::TextureID();
            const PropertySheet* global = GetGlobalProperties();
            const TexEnv* env = IsBuiltinPropertyName(name) ? GetBuiltinTexEnv(name)
                                : global                    ? global->FindTextureEnv(name)
                                                            : nullptr;
            return env ? env->m_EffectiveTextureID : Nerra::TextureID();
        }
    }

    const char* GetTextureDimensionName(int dimension)
    {
        static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
        // The bound comes from the enum, not from the array, so the table needs a name for each
        // value up to kTexDimAny.
        return dimension >= 0 && dimension <= Nerra::kTexDimAny ? kNames[dimension] : "unknown";
    }

    // The owner, the companion pointer and the user index are left out, because they belong to the
    // source's own place in a sheet and in the texture's user list.
    TexEnv::TexEnv(const TexEnv& source)
        : m_TexDim(source.m_TexDim), m_PropDim(source.m_PropDim), m_TextureID(source.m_TextureID),
          m_EffectiveTextureID(source.m_EffectiveTextureID), m_UVScaleX(source.m_UVScaleX),
          m_UVScaleY(source.m_UVScaleY), m_MipBias(source.m_MipBias), m_Matrix(source.m_Matrix),
          m_MatrixName(source.m_MatrixName), m_ScaleX(source.m_ScaleX), m_ScaleY(source.m_ScaleY),
          m_OffsetX(source.m_OffsetX), m_OffsetY(source.m_OffsetY), m_Identity(source.m_Identity),
          m_TexGen(source.m_TexGen), m_DefaultName(source.m_DefaultName)
    {
        if (source.m_Texture != nullptr)
            source.m_Texture->AddTexEnvUser(this);
    }

    TexEnv::~TexEnv()
    {
        // Unregisters first, so that the texture is not left with a pointer to a deleted
        // environment.
        ChangeTexture(nullptr);
    }

    // Moves the registration from the old texture to the new one. m_Texture is not set to the new
    // texture here: SetTexEnvTextureUser is what stores it, together with the user index.
    void TexEnv::ChangeTexture(Texture* texture)
    {
        if (texture == m_Texture)
            return;
        if (m_Texture != nullptr)
            m_Texture->RemoveTexEnvUser(this, m_TextureUserIndex);
        // A texture that lost track of this environment still must not be shown.
        m_Texture = nullptr;
        m_TextureUserIndex = -1;
        if (texture != nullptr)
            texture->AddTexEnvUser(this);
    }

    void TexEnv::SetTexture(Nerra::TextureID id, int dimension, Texture* texture, float* scaleOffset)
    {
        m_ScaleOffsetCompanion = scaleOffset;
        m_TextureID = id;
        // m_TextureID keeps the id as given, even an invalid one, while the effective id falls
        // back to the texture of the default name.
        m_EffectiveTextureID = id.IsValid() ? id : DefaultNameTextureID(m_DefaultName);
        m_TexDim = dimension;
        // Neutral values come first, so an id given without a texture object does not keep the
        // scale and bias of the previous texture.
        m_UVScaleX = m_UVScaleY = 1.0f;
        m_MipBias = 0.0f;
        ChangeTexture(texture);
        if (texture == nullptr)
            return;
        m_UVScaleX = texture->GetUVScaleX();
        m_UVScaleY = texture->GetUVScaleY();
        m_MipBias = texture->GetMipMapBias();
        // A mismatch is only logged and the assignment stands. A property declared as kTexDimAny
        // takes every dimension.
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
            // The flag is not set back to true, since the other pair may still differ from
            // neutral. After scale (2, 2) and then (1, 1) it remains false.
            fieldX = fieldY = m_Matrix[elementX] = m_Matrix[elementY] = neutral;
            return;
        }
        fieldX = m_Matrix[elementX] = x;
        fieldY = m_Matrix[elementY] = y;
        m_Identity = false;
    }

    void TexEnv::SetScale(float x, float y)
    {
        // Elements 0 and 5 are the x and y diagonal of the column-major matrix; 12 and 13, used
        // for the offset, are its translation.
        SetMatrixPair(m_ScaleX, m_ScaleY, 0, 5, x, y, 1.0f);
    }

    void TexEnv::SetOffset(float x, float y)
    {
        SetMatrixPair(m_OffsetX, m_OffsetY, 12, 13, x, y, 0.0f);
    }

    // Index 0 and 1 are the scale, 2 and 3 the offset; other indices are ignored. Unlike
    // SetMatrixPair this clears the identity flag even for a neutral value.
    void TexEnv::SetScaleOffsetComponent(int index, float value)
    {
        float* const fields[4] = {&m_ScaleX, &m_ScaleY, &m_OffsetX, &m_OffsetY};
        if (index < 0 || index > 3)
            return;
        *fields[index] = value;
        m_Identity = false;
        m_Matrix[0] = m_ScaleX;
        m_Matrix[5] = m_ScaleY;
        m_Matrix[12] = m_OffsetX;
        m_Matrix[13] = m_OffsetY;
    }

    void TexEnv::SetMatrix(const float matrix[16])
    {
        // A name left in place would win over these values in PrepareTexEnvBinding. The scale and
        // offset fields are not updated from the matrix.
        m_MatrixName = -1;
        std::memcpy(m_Matrix.GetPtr(), matrix, sizeof(float) * 16);
        m_Identity = false;
    }

    void TexEnv::WriteScaleOffsetCompanion()
    {
        if (m_ScaleOffsetCompanion == nullptr)
            return;
        // The companion receives the combined scale: a scale of 2 with a UV scale of 0.5 is
        // written as 1.
        m_ScaleOffsetCompanion[0] = m_ScaleX * m_UVScaleX;
        m_ScaleOffsetCompanion[1] = m_ScaleY * m_UVScaleY;
        m_ScaleOffsetCompanion[2] = m_OffsetX;
        m_ScaleOffsetCompanion[3] = m_OffsetY;
    }

    void TexEnv::MarkOwnerChanged()
    {
        if (m_Owner != nullptr)
            PropertySheet::NotifyOwnerChanged(m_Owner->GetOwner());
    }

    // Records the texture and the index that ChangeTexture later hands back to RemoveTexEnvUser,
    // so the index has to match the texture's own list.
    void SetTexEnvTextureUser(TexEnv& env, Texture* texture, int index)
    {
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
        WriteScaleOffsetCompanion();
        MarkOwnerChanged();
    }

    // Shows a bare texture id with no Texture object behind it. The companion is dropped, so later
    // UV scale changes no longer write to it; m_TextureID and the dimension stay as they were.
    void TexEnv::SetRawTexture(Nerra::TextureID effectiveID, float uvScaleX, float uvScaleY)
    {
        ChangeTexture(nullptr);
        m_MipBias = 0.0f;
        m_ScaleOffsetCompanion = nullptr;
        m_EffectiveTextureID = effectiveID;
        m_UVScaleX = uvScaleX;
        m_UVScaleY = uvScaleY;
    }

    // The caller owns the result. A null or empty string counts as no name. The default name is
    // only interned here; SetTexture resolves it to a texture.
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

    void PrepareTexEnvBinding(TexEnv& env, uint32_t callerWord, int matrixOverride, const PropertySheet* sheet,
                              Nerra::TextureBindingRecord& record)
    {
        record = Nerra::TextureBindingRecord();
        if (!env.m_EffectiveTextureID.IsValid())
        {
            // The fallback is stored in the environment itself, so later bindings find a valid id.
            // It is chosen by the declared dimension, not by that of the last texture.
            env.m_EffectiveTextureID = GetDefaultTextureIDForDimension(env.m_PropDim);
            if (env.m_TexDim == Nerra::kTexDimNone || env.m_TexDim == Nerra::kTexDimAny)
                env.m_TexDim = Nerra::kTexDim2D;
        }
        record.textureID = env.m_EffectiveTextureID;
        record.callerWord = callerWord;
        record.mipBias = env.m_MipBias;
        record.flags = (uint32_t(env.m_TexDim) & Nerra::TextureBindingRecord::kDimensionMask) |
                       ((uint32_t(env.m_TexGen) << Nerra::TextureBindingRecord::kTexGenShift) &
                        Nerra::TextureBindingRecord::kTexGenMask);

        // The override comes before the environment's own matrix name, and the stored matrix is
        // used only when both are -1.
        const int matrixName = matrixOverride != -1 ? matrixOverride : env.m_MatrixName;
        bool identity = env.m_Identity;
        std::memcpy(record.matrix, env.m_Matrix.GetPtr(), sizeof(record.matrix));
        if (matrixName != -1)
        {
            int delivered = 0;
            const float* values = GetShaderMatrixValue(sheet, matrixName, 16, delivered);
            // Fewer than 16 floats may be delivered, and the identity fills the rest. With 4
            // delivered, only the first column is replaced.
            std::memcpy(record.matrix, Matrix4x4f::Identity().GetPtr(), sizeof(record.matrix));
            std::memcpy(record.matrix, values, sizeof(float) * size_t(delivered));
            identity = false;
        }
        if (env.m_UVScaleX != 1.0f || env.m_UVScaleY != 1.0f)
        {
            // Scales the x and y rows across all four columns, so the translation is scaled too.
            // With a UV scale of 0.5, element 0 goes from 2 to 1 and element 12 from 0.5 to 0.25.
            for (int i = 0; i < 4; ++i)
            {
                record.matrix[i * 4] *= env.m_UVScaleX;
                record.matrix[i * 4 + 1] *= env.m_UVScaleY;
            }
            identity = false;
        }
        // Set only when neither a named matrix nor a UV scale has touched the record's matrix.
        if (identity)
            record.flags |= Nerra::TextureBindingRecord::kIdentityMatrix;
    }

    void PrepareTextureStageBinding(const Nerra::ShaderTextureStage& stage, const PropertySheet* sheet,
                                    Nerra::TextureBindingRecord& record)
    {
        // The stage's matrix goes in as the override, so -1 there leaves the choice to the
        // environment.
        TexEnv& env = GetShaderTextureEnv(sheet, stage.texture, Nerra::kTexDimAny);
        PrepareTexEnvBinding(env, 0, stage.matrix, sheet, record);
    }

    void SetBuiltinTexEnvTexture(TexEnv& env, Texture* texture, float* texelSizeOut, int builtinVectorIndex)
    {
        if (texture == nullptr)
        {
            // Only the environment is reset; the texel size output and the built-in vector keep
            // their previous values.
            env.SetTexture(Nerra::TextureID(), Nerra::kTexDimNone, nullptr, nullptr);
            return;
        }
        env.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
        const Vector4f texelSize(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()),
                                 float(texture->GetGLHeight()));
        if (texelSizeOut != nullptr)
            std::memcpy(texelSizeOut, &texelSize.x, sizeof(float) * 4);
        // An index outside the vector table, such as -1, means no built-in vector, and without a
        // device there is no store to write to.
        if (builtinVectorIndex != -1 && builtinVectorIndex >= 0 && builtinVectorIndex < Nerra::kShaderVecCount &&
            Nerra::IsGfxDevice())
            Nerra::GetGfxDevice().GetBuiltinParamValues().SetVectorParam(builtinVectorIndex, texelSize);
    }
}
