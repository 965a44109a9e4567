/*
 * Exercises a texture environment from its creation out of a declaration to the
 * TextureBindingRecord that PrepareTexEnvBinding fills from it. A binding combines the
 * environment's texture, its UV scale and a matrix property looked up by name in a PropertySheet.
 * The other tests follow the user list a texture keeps of its environments, and the built-in
 * slots, which publish a texel size next to the texture. Names are compared as interned ids, with
 * -1 standing for no name.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/TextureUsers.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Prismal;
using Nerra::TextureBindingRecord;
using NerraTest::StubTexture;

namespace
{
    class TexEnvTest : public NerraTest::ShaderDeviceTest
    {
    };
}

TEST_F(TexEnvTest, DeclarationsSetTheDefaultNameTheMatrixPropertyAndTheDimensions)
{
    std::unique_ptr<TexEnv> plain(CreateTexEnvFromDeclaration("", "white", Nerra::kTexDim2D, 3));
    EXPECT_EQ(plain->m_DefaultName, InternPropertyName("white"));
    EXPECT_EQ(plain->m_MatrixName, -1);
    EXPECT_TRUE(plain->IsIdentity());
    EXPECT_EQ(plain->m_TexGen, 3);
    EXPECT_EQ(plain->GetTextureDimension(), Nerra::kTexDim2D);
    EXPECT_EQ(plain->GetPropertyDimension(), Nerra::kTexDim2D);
    EXPECT_FALSE(plain->GetTextureID().IsValid());
    EXPECT_EQ(plain->m_Owner, nullptr);

    // Naming a matrix property is enough to end the identity state, although the stored matrix
    // still holds identity values until a binding looks the property up.
    std::unique_ptr<TexEnv> matrix(CreateTexEnvFromDeclaration("_Rotation", "", Nerra::kTexDimAny, 0));
    EXPECT_EQ(matrix->m_MatrixName, InternPropertyName("_Rotation"));
    EXPECT_EQ(matrix->m_DefaultName, -1);
    EXPECT_FALSE(matrix->IsIdentity());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix->GetMatrix()[i], Matrix4x4f::Identity()[i]);
}

TEST_F(TexEnvTest, BindingOfAnEmptyEnvironmentTakesTheDimensionDefault)
{
    std::unique_ptr<TexEnv> env(CreateTexEnvFromDeclaration(nullptr, "white", Nerra::kTexDimAny, 2));
    TextureBindingRecord record;
    // Stale bits make leftovers visible: a binding that only added bits would keep 0xFE00 of
    // 0xFFFF and fail the mask check below.
    record.flags = 0xFFFF;
    PrepareTexEnvBinding(*env, 0x1234, -1, nullptr, record);
    // No built-in texture is made yet: the default id is the null id.
    EXPECT_EQ(record.textureID, Nerra::TextureID());
    EXPECT_EQ(record.callerWord, 0x1234u);
    // The declaration allowed any dimension; the "white" default settles it as 2D, in the record
    // and in the environment alike.
    EXPECT_EQ(record.GetDimension(), Nerra::kTexDim2D);
    EXPECT_EQ(record.GetTexGen(), 2);
    EXPECT_TRUE(record.IsIdentityMatrix());
    EXPECT_EQ(record.flags & ~0x1FFu, 0u);
    EXPECT_EQ(env->GetTextureDimension(), Nerra::kTexDim2D);
}

TEST_F(TexEnvTest, BindingCarriesTheTextureTheUVScaleAndTheMatrixProperty)
{
    PropertySheet sheet;
    const int name = InternPropertyName("_MainTex");
    StubTexture texture(61, Nerra::kTexDim2D, 8, 8);
    texture.SetUVScale(0.5f, 1.0f);
    texture.SetMipMapBias(-0.5f);
    sheet.SetTexture(name, &texture);
    // This reference points into the sheet and is used again after the second SetTexture below, so
    // the entry has to stay in place when its texture is set anew.
    TexEnv& env = *sheet.FindTextureEnv(name);

    TextureBindingRecord record;
    PrepareTexEnvBinding(env, 7, -1, &sheet, record);
    EXPECT_EQ(record.textureID, Nerra::TextureID(61));
    EXPECT_EQ(record.mipBias, -0.5f);
    EXPECT_EQ(record.GetDimension(), Nerra::kTexDim2D);
    EXPECT_FALSE(record.IsIdentityMatrix());
    Matrix4x4f expected = Matrix4x4f::Identity();
    // The scale (0.5, 1) on an identity matrix changes element 0 alone, since y is multiplied by
    // 1.
    expected[0] = 0.5f;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(record.matrix[i], expected[i]) << i;

    // A matrix property of the sheet, then an override; elements 4, 8, 12 scale by x as well.
    float rotation[16];
    for (int i = 0; i < 16; ++i)
        rotation[i] = float(i + 1);
    sheet.SetFloatArray(InternPropertyName("_Rot"), 16, rotation);
    env.m_MatrixName = InternPropertyName("_Rot");
    PrepareTexEnvBinding(env, 0, -1, &sheet, record);
    EXPECT_FALSE(record.IsIdentityMatrix());
    // The property holds 1 to 16. Halving x turns 1, 5, 9, 13 into 0.5, 2.5, 4.5, 6.5; the rest
    // keep their values.
    const float scaled[16] = {0.5f, 2, 3, 4, 2.5f, 6, 7, 8, 4.5f, 10, 11, 12, 6.5f, 14, 15, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(record.matrix[i], scaled[i]) << i;

    texture.SetUVScale(1, 1);
    sheet.SetTexture(name, &texture);
    env.m_MatrixName = -1;
    // The record still carries the scaled matrix of the previous call, so the binding must reset
    // it to identity.
    PrepareTexEnvBinding(env, 0, -1, &sheet, record);
    EXPECT_TRUE(record.IsIdentityMatrix());
    // The name passed in supplies the matrix even though the environment has none; with the scale
    // back at 1, element 4 stays 5.
    PrepareTexEnvBinding(env, 0, InternPropertyName("_Rot"), &sheet, record);
    EXPECT_FALSE(record.IsIdentityMatrix());
    EXPECT_EQ(record.matrix[4], 5.0f);
}

TEST_F(TexEnvTest, RawTexturesLeaveTheUserListAndCopiesJoinIt)
{
    // Declared before the environment so that it is destroyed after it: an environment leaves its
    // texture's user list when it dies.
    StubTexture texture(8, Nerra::kTexDim2D, 4, 4);
    TexEnv env;
    env.SetTexture(texture.GetTextureID(), 2, &texture, nullptr);
    env.SetMipBias(1);
    {
        // The copy registers itself as a second user, and the end of this block takes it off
        // again.
        std::unique_ptr<TexEnv> copy(CopyTexEnv(env));
        EXPECT_EQ(copy->GetTexture(), &texture);
        EXPECT_EQ(copy->m_MipBias, 1.0f);
        EXPECT_EQ(texture.GetTexEnvUsers().size(), 2u);
    }
    EXPECT_EQ(texture.GetTexEnvUsers().size(), 1u);
    env.SetRawTexture(Nerra::TextureID(99), 0.5f, 0.5f);
    EXPECT_TRUE(texture.GetTexEnvUsers().empty());
    EXPECT_EQ(env.GetEffectiveTextureID(), Nerra::TextureID(99));
    EXPECT_EQ(env.m_UVScaleX, 0.5f);
    EXPECT_EQ(env.m_ScaleOffsetCompanion, nullptr);

    float matrix[16] = {};
    // Any id other than -1 will do here; it shows that setting a matrix directly drops the
    // property name.
    env.m_MatrixName = 4;
    env.SetMatrix(matrix);
    EXPECT_EQ(env.m_MatrixName, -1);
    EXPECT_FALSE(env.IsIdentity());
}

TEST_F(TexEnvTest, BuiltinSlotsTakeTheTextureAndItsTexelSize)
{
    StubTexture texture(15, Nerra::kTexDim2D, 16, 4);
    float out[4] = {};
    TexEnv& slot = Builtins().GetWritableTexEnvParam(7);
    SetBuiltinTexEnvTexture(slot, &texture, out, 92);
    EXPECT_EQ(slot.GetEffectiveTextureID(), Nerra::TextureID(15));
    // A 16 by 4 texture gives (1/16, 1/4, 16, 4), written both to the caller's array and to
    // built-in vector 92.
    EXPECT_EQ(Vector4f(out[0], out[1], out[2], out[3]), Vector4f(1.0f / 16, 0.25f, 16, 4));
    EXPECT_EQ(Builtins().GetVectorParam(92), Vector4f(1.0f / 16, 0.25f, 16, 4));
    // Also detaches the slot from the local texture before that goes out of scope.
    SetBuiltinTexEnvTexture(slot, nullptr, out, 92);
    EXPECT_FALSE(slot.GetEffectiveTextureID().IsValid());
    EXPECT_TRUE(texture.GetTexEnvUsers().empty());
    // Without a texture nothing else changes.
    EXPECT_EQ(Builtins().GetVectorParam(92), Vector4f(1.0f / 16, 0.25f, 16, 4));
}
