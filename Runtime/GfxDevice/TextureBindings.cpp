/*
 * Resolves a texture property into the flat record a draw binds: texture id, mip bias, packed
 * flags and a 4 x 4 texture matrix. The stage entry point looks the TexEnv up in the property
 * sheet and passes it on with the stage's matrix name. The matrix is settled in a fixed order: the
 * env's own, then a named shader matrix replacing it, then the UV scale on top.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include <cstring>

namespace Prismal
{
    void PrepareTexEnvBinding(TexEnv& env, uint32_t callerWord, int matrixOverride, const PropertySheet* sheet,
                              Nerra::TextureBindingRecord& record)
    {
        record = Nerra::TextureBindingRecord();
        if (!env.m_EffectiveTextureID.IsValid())
        {
            // The default texture and the 2D dimension are written into the env itself, not just
            // the record, so the change outlasts this call.
            env.m_EffectiveTextureID = DefaultTextureIDForDimension(env.m_PropDim);
            if (env.m_TexDim == Nerra::kTexDimNone || env.m_TexDim == Nerra::kTexDimAny)
                env.m_TexDim = Nerra::kTexDim2D;
        }
        record.textureID = env.m_EffectiveTextureID;
        record.callerWord = callerWord;
        record.mipBias = env.m_MipBias;
        record.flags = (uint32_t(env.m_TexDim) & Nerra::TextureBindingRecord::kDimensionMask) |
                       ((uint32_t(env.m_TexGen) << Nerra::TextureBindingRecord::kTexGenShift) &
                        Nerra::TextureBindingRecord::kTexGenMask);

        const int matrixName = matrixOverride != -1 ? matrixOverride : env.m_MatrixName;
        bool identity = env.m_Identity;
        std::memcpy(record.matrix, env.m_Matrix.GetPtr(), sizeof(record.matrix));
        if (matrixName != -1)
        {
            int delivered = 0;
            const float* values = GetShaderMatrixValue(sheet, matrixName, 16, delivered);
            // Identity goes in first because fewer than 16 floats may be delivered: with 12, the
            // last four elements stay 0, 0, 0, 1.
            std::memcpy(record.matrix, Matrix4x4f::Identity().GetPtr(), sizeof(record.matrix));
            std::memcpy(record.matrix, values, sizeof(float) * size_t(delivered));
            identity = false;
        }
        if (env.m_UVScaleX != 1.0f || env.m_UVScaleY != 1.0f)
        {
            for (int i = 0; i < 4; ++i)
            {
                // Scales elements 0, 4, 8, 12 by X and 1, 5, 9, 13 by Y, so the offsets in 12 and
                // 13 are scaled too.
                record.matrix[i * 4] *= env.m_UVScaleX;
                record.matrix[i * 4 + 1] *= env.m_UVScaleY;
            }
            identity = false;
        }
        if (identity)
            record.flags |= Nerra::TextureBindingRecord::kIdentityMatrix;
    }

    void PrepareTextureStageBinding(const Nerra::ShaderTextureStage& stage, const PropertySheet* sheet,
                                    Nerra::TextureBindingRecord& record)
    {
        TexEnv& env = GetShaderTextureEnv(sheet, stage.texture, Nerra::kTexDimAny);
        PrepareTexEnvBinding(env, 0, stage.matrix, sheet, record);
    }
}
