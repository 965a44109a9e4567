#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <gtest/gtest.h>

#include <string>

using namespace Nerra;

TEST(FastPropertyName, BuiltinNamesInternToTheirTaggedTableIndex)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        {"nerra_MatrixV", 0x80000000u},
        {"white", 0xC0000000u},
        {"nerra_LightColor0", 0x40000000u},
        {"glstate_light2_position", kShaderPropBuiltinVectorTag | 10},
        {"nerra_LightPosition2", kShaderPropBuiltinVectorTag | 10},
        {"glstate_light3_spotDirection", kShaderPropBuiltinVectorTag | 19},
        {"nerra_LightColor0", kShaderPropBuiltinVectorTag | 0},
        {"_glesFogParams", kShaderPropBuiltinVectorTag | 117},
        {"_glesFrontMaterial.shininess", kShaderPropBuiltinVectorTag | 114},
        {"nerra_MatrixV", kShaderPropBuiltinMatrixTag | 0},
        {"nerra_World2Shadow", kShaderPropBuiltinMatrixTag | 5},
        {"nerra_World2Shadow0", kShaderPropBuiltinMatrixTag | 5},
        {"nerra_World2Shadow3", kShaderPropBuiltinMatrixTag | 8},
        {"_LightMatrix0", kShaderPropBuiltinMatrixTag | 14},
        {"white", kShaderPropBuiltinTexEnvTag | 0},
        {"bump", kShaderPropBuiltinTexEnvTag | 7},
        {"nerra_RandomRotation16", kShaderPropBuiltinTexEnvTag | 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uint32_t(InternPropertyName(c.name)), c.id) << c.name;
}

TEST(FastPropertyName, OtherNamesGetOrdinaryIDsAndKeepThem)
{
    // The per-object names are not interned as built-ins; neither are names differing in case.
    const int mvp = InternPropertyName("glstate_matrix_mvp");
    const int bumpUpper = InternPropertyName("Bump");
    EXPECT_GE(mvp, 0);
    EXPECT_LT(uint32_t(mvp), kShaderPropBuiltinVectorTag);
    EXPECT_EQ(bumpUpper, mvp + 1);
    EXPECT_EQ(InternPropertyName("glstate_matrix_mvp"), mvp);
    EXPECT_STREQ(GetPropertyNameString(mvp), "glstate_matrix_mvp");
    EXPECT_EQ(InternPropertyName(nullptr), -1);
}

TEST(FastPropertyName, ReverseLookupAnswersTheCanonicalName)
{
    EXPECT_STREQ(GetPropertyNameString(int(kShaderPropBuiltinVectorTag | 35)), "_WorldSpaceCameraPos");
    EXPECT_STREQ(GetPropertyNameString(InternPropertyName("glstate_light0_diffuse")), "nerra_LightColor0");
    EXPECT_STREQ(GetPropertyNameString(InternPropertyName("nerra_World2Shadow0")), "_World2Shadow");
    EXPECT_STREQ(GetPropertyNameString(int(kShaderPropBuiltinTexEnvTag | 9)), "nerra_Lightmap");
    EXPECT_STREQ(GetPropertyNameString(-1), "<noninit>");
    EXPECT_STREQ(GetPropertyNameString(0x3FFFFFF0), "<noninit>");
    EXPECT_STREQ(GetPropertyNameString(int(kShaderPropBuiltinMatrixTag | 15)), "<noninit>");
}

TEST(FastPropertyName, EveryTableNameFindsItsOwnIndex)
{
    // Lookups are binary searches: a table out of byte order would lose names.
    for (int i = 0; i < kShaderVecCount; ++i)
        EXPECT_EQ(uint32_t(InternPropertyName(GetBuiltinVectorParamName(i))), kShaderPropBuiltinVectorTag | i)
            << GetBuiltinVectorParamName(i);
    for (int i = 0; i < kShaderMatCount; ++i)
        EXPECT_EQ(uint32_t(InternPropertyName(GetBuiltinMatrixParamName(i))), kShaderPropBuiltinMatrixTag | i);
    for (int i = 0; i < kShaderTexEnvCount; ++i)
        EXPECT_EQ(uint32_t(InternPropertyName(GetBuiltinTexEnvParamName(i))), kShaderPropBuiltinTexEnvTag | i);
    EXPECT_STREQ(GetShaderInstanceMatrixParamName(14), "_glesNormalMatrix");
    EXPECT_STREQ(GetShaderInstanceVectorParamName(0), "nerra_Scale");
    EXPECT_EQ(GetShaderInstanceMatrixParamName(15), nullptr);
}

TEST(FastPropertyName, CleanupKeepsOrdinaryIDsUnique)
{
    const int before = InternPropertyName("_CleanupBefore");
    CleanupPropertyNames();
    EXPECT_STREQ(GetPropertyNameString(before), "<noninit>");
    const int after = InternPropertyName("_CleanupAfter");
    EXPECT_GT(after, before);
    EXPECT_EQ(uint32_t(InternPropertyName("bump")), kShaderPropBuiltinTexEnvTag | 7);
}

// A cached id is the interned one, stays put between clean-ups, and follows the name after each clean-up
// (an ordinary name's id changes then; a built-in one's does not).
TEST(FastPropertyName, CachedNameFollowsTheTableAcrossCleanups)
{
    const CachedPropertyName ordinary("_CachedOrdinary");
    const CachedPropertyName builtin("_Time");
    for (int round = 0; round < 3; ++round)
    {
        const int first = ordinary.Get();
        EXPECT_EQ(first, InternPropertyName("_CachedOrdinary")) << round;
        EXPECT_EQ(ordinary.Get(), first) << round;
        EXPECT_STREQ(GetPropertyNameString(ordinary.Get()), "_CachedOrdinary") << round;
        EXPECT_EQ(builtin.Get(), InternPropertyName("_Time")) << round;
        EXPECT_TRUE(Prismal::FastPropertyName(builtin.Get()).IsBuiltin()) << round;
        const unsigned generation = PropertyNamesGeneration();
        CleanupPropertyNames();
        EXPECT_EQ(PropertyNamesGeneration(), generation + 1) << round;
        EXPECT_NE(ordinary.Get(), first) << round;
        EXPECT_STREQ(GetPropertyNameString(ordinary.Get()), "_CachedOrdinary") << round;
    }
}

TEST(FastPropertyName, HashIsTheLowBitsOfTheCRC32)
{
    struct Case
    {
        const char* name;
        int hash;
    };
    // CRC-32 of "123456789" is 0xCBF43926, of "a" 0xE8B7BE43.
    const Case cases[] = {
        {"", 0},
        {"123456789", 0x0BF43926},
        {"a", 0x08B7BE43},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PropertyNameHash(c.name), c.hash) << c.name;
    EXPECT_LT(PropertyNameHash("a property name long enough to need a heap key"), 0x10000000);
}

TEST(FastPropertyName, FindByHashAnswersAnInternedNameOrMinusOne)
{
    CleanupPropertyNames();
    EXPECT_EQ(FindPropertyNameByHash(PropertyNameHash("_HashProbe")), -1);
    const int probe = InternPropertyName("_HashProbe");
    const int white = InternPropertyName("white");
    EXPECT_EQ(FindPropertyNameByHash(PropertyNameHash("_HashProbe")), probe);
    EXPECT_EQ(FindPropertyNameByHash(PropertyNameHash("white")), white);
    EXPECT_EQ(FindPropertyNameByHash(PropertyNameHash("_NeverInterned")), -1);
}
