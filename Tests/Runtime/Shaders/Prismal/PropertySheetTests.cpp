/*
 * Exercises PropertySheet, the store of floats, vectors, arrays, buffers and texture environments,
 * together with the lookup functions that read it. A lookup tries the sheet first, then the global
 * sheet, and names known to the device resolve to its built-in values; the source it reports tells
 * which one answered. Assigning a texture also maintains two companion vectors, name_ST and
 * name_TexelSize, and enters the environment in the texture's list of users. Many tests therefore
 * follow a change from the texture or environment to the companion vector, or check that the user
 * list is right after clearing, copying and destruction.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/ShaderTag.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureUsers.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace Prismal;
using NerraTest::StubTexture;

namespace
{
    // Vec reads four consecutive floats, which suits the companion pointers of a texture entry
    // because they point at the x of a stored vector.
    class PropertySheetTest : public NerraTest::ShaderDeviceTest
    {
    protected:
        static Vector4f Vec(const float* v) { return Vector4f(v[0], v[1], v[2], v[3]); }
        Vector4f Named(const PropertySheet& sheet, const char* name)
        {
            // A missing vector comes back as all -9, a value no test stores, so a failed lookup
            // shows up as a mismatch and not as a null access.
            const Vector4f* v = sheet.FindVector(InternPropertyName(name));
            return v ? *v : Vector4f(-9, -9, -9, -9);
        }
    };

    // Global because the callback is a plain function pointer and cannot carry state. A test that
    // uses it has to clear it first.
    std::vector<Nerra::Material*> g_Changed;
    void RecordChanged(Nerra::Material* owner) { g_Changed.push_back(owner); }
}

TEST_F(PropertySheetTest, TextureCompanionsAreCreatedThenWrittenAndEarlierValuesKeepTheirEntry)
{
    PropertySheet sheet;
    const int mainTex = InternPropertyName("_MainTex");
    // Set before the texture is assigned, so SetTexture finds the companion already present and
    // must overwrite it in place instead of adding a second entry.
    sheet.SetVectorValues(InternPropertyName("_MainTex_TexelSize"), 7, 7, 7, 7);
    const Vector4f* earlier = sheet.FindVector(InternPropertyName("_MainTex_TexelSize"));

    StubTexture texture(41, Nerra::kTexDim2D, 64, 32);
    sheet.SetTexture(mainTex, &texture);
    EXPECT_EQ(Named(sheet, "_MainTex_ST"), Vector4f(1, 1, 0, 0));
    // The layout is one over width, one over height, width, height, here for a texture of 64 by
    // 32.
    EXPECT_EQ(Named(sheet, "_MainTex_TexelSize"), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));
    EXPECT_EQ(sheet.FindVector(InternPropertyName("_MainTex_TexelSize")), earlier);
    const PropertySheet::TextureProperty* entry = sheet.FindTextureEntry(mainTex);
    ASSERT_NE(entry, nullptr);
    // The entry holds a pointer straight to the vector's storage, which lets later changes of the
    // texture be written without another lookup by name.
    EXPECT_EQ(entry->texelSizeValue, &earlier->x);
    EXPECT_EQ(entry->texEnv->GetTextureID(), Nerra::TextureID(41));
    EXPECT_EQ(entry->texEnv->GetTexture(), &texture);
    EXPECT_EQ(entry->texEnv->m_Owner, &sheet);

    // Clearing the texture resets the texel size and leaves the texture's users.
    sheet.SetTexture(mainTex, nullptr);
    EXPECT_EQ(Named(sheet, "_MainTex_TexelSize"), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(entry->texEnv->GetTexture(), nullptr);
    EXPECT_TRUE(texture.GetTexEnvUsers().empty());
    // Clearing removes the texture but not the property: the environment and its entry stay, so
    // the pointer fetched earlier is still usable here.
    EXPECT_TRUE(sheet.HasProperty(mainTex));
}

// The name "white" has a texel size companion that is itself a built-in vector, number 85, so
// writing the companion changes the device value and not the sheet.
TEST_F(PropertySheetTest, CompanionOfABuiltinVectorNameIsTheDeviceValue)
{
    PropertySheet sheet;
    StubTexture texture(5, Nerra::kTexDim2D, 16, 8);
    sheet.SetTexture(InternPropertyName("white"), &texture);
    const PropertySheet::TextureProperty* entry = sheet.FindTextureEntry(InternPropertyName("white"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->texelSizeValue, &Builtins().GetWritableVectorParam(85).x);
    EXPECT_EQ(Builtins().GetVectorParam(85), Vector4f(1.0f / 16, 1.0f / 8, 16, 8));
    // "white_ST" is no device name: the sheet keeps it.
    EXPECT_EQ(Named(sheet, "white_ST"), Vector4f(1, 1, 0, 0));
}

TEST_F(PropertySheetTest, ScaleAndOffsetFollowTheUVScaleAndTheIdentityRule)
{
    PropertySheet sheet;
    const int name = InternPropertyName("_Detail");
    StubTexture texture(9, Nerra::kTexDim2D, 8, 8);
    // Only x is halved, so a mix-up of the axes or a missing multiplication would show in the ST
    // values below.
    texture.SetUVScale(0.5f, 1.0f);
    sheet.SetTexture(name, &texture);
    TexEnv* env = sheet.FindTextureEnv(name);

    // The difference from 1 is below 1e-6, so the scale is stored as exactly 1 and the environment
    // still counts as identity.
    sheet.SetTextureScale(name, 1.0000005f, 1.0f);
    EXPECT_TRUE(env->IsIdentity());
    EXPECT_EQ(env->m_ScaleX, 1.0f);
    sheet.SetTextureScale(name, 2, 3);
    EXPECT_FALSE(env->IsIdentity());
    // The ST vector holds the scale times the UV scale, 2 * 0.5 = 1 and 3 * 1 = 3, while the
    // environment's own matrix keeps the plain 2 and 3.
    EXPECT_EQ(Named(sheet, "_Detail_ST"), Vector4f(1, 3, 0, 0));
    EXPECT_EQ(env->GetMatrix()[0], 2.0f);
    EXPECT_EQ(env->GetMatrix()[5], 3.0f);

    sheet.SetTextureOffset(name, 0.25f, 0.5f);
    // The offset is passed on as given: the UV scale of 0.5 does not touch the 0.25.
    EXPECT_EQ(Named(sheet, "_Detail_ST"), Vector4f(1, 3, 0.25f, 0.5f));
    EXPECT_EQ(env->GetMatrix()[12], 0.25f);
    // Components 0 and 1 are the scale and 2 and 3 the offset. Setting component 0 to 4 gives 4 *
    // 0.5 = 2 in the ST vector and 4 in the matrix; component 3 changes the y offset alone.
    sheet.SetTextureScaleOffsetComponent(name, 0, 4);
    sheet.SetTextureScaleOffsetComponent(name, 3, 0.75f);
    EXPECT_EQ(Named(sheet, "_Detail_ST"), Vector4f(2, 3, 0.25f, 0.75f));
    EXPECT_EQ(env->GetMatrix()[0], 4.0f);
    EXPECT_EQ(env->GetMatrix()[13], 0.75f);

    // An offset within 1e-6 of zero is exactly zero and leaves the flag alone.
    PropertySheet other;
    // No texture was ever assigned under this name in the second sheet, so the setter has to
    // create the environment first.
    other.SetTextureOffset(name, 1e-7f, 0);
    EXPECT_TRUE(other.FindTextureEnv(name)->IsIdentity());
    // Sets texture, scale and offset in one call with the same result as the single setters: 2 *
    // 0.5 = 1 for x, 2 * 1 = 2 for y, and the offset unchanged.
    other.SetTextureWithScaleOffset(name, &texture, 2, 2, 0.5f, 0);
    EXPECT_EQ(Named(other, "_Detail_ST"), Vector4f(1, 2, 0.5f, 0));
    EXPECT_FALSE(other.FindTextureEnv(name)->IsIdentity());
}

TEST_F(PropertySheetTest, UVScaleAndMipBiasFromTheTextureMarkTheOwnerChanged)
{
    g_Changed.clear();
    PropertySheet::SetOwnerChangedCallback(&RecordChanged);
    PropertySheet sheet;
    // Serves purely as a recognisable address. RecordChanged stores the pointer and never follows
    // it, so no real material is needed.
    Nerra::Material* owner = reinterpret_cast<Nerra::Material*>(&sheet);
    sheet.SetOwner(owner);
    const int name = InternPropertyName("_MainTex");
    StubTexture texture(3, Nerra::kTexDim2D, 4, 4);
    sheet.SetTexture(name, &texture);
    sheet.SetTextureScale(name, 2, 2);
    TexEnv* env = sheet.FindTextureEnv(name);
    // Changes that start at the environment reach the sheet's companion vector: 2 * 0.5 = 1 and 2
    // * 0.25 = 0.5.
    env->SetUVScale(0.5f, 0.25f);
    EXPECT_EQ(Named(sheet, "_MainTex_ST"), Vector4f(1, 0.5f, 0, 0));
    env->SetMipBias(-1);
    EXPECT_EQ(env->m_MipBias, -1.0f);
    // Exactly two notifications, one for the UV scale and one for the mip bias. The callback was
    // installed before SetTexture and SetTextureScale ran, so this also shows that those two
    // setters do not report a change.
    EXPECT_EQ(g_Changed, (std::vector<Nerra::Material*>{owner, owner}));
    // The callback is static and would otherwise stay installed for the tests that follow.
    PropertySheet::SetOwnerChangedCallback(nullptr);
}

TEST_F(PropertySheetTest, FloatArraysWriteInPlaceWhileTheyFitElseAppend)
{
    PropertySheet sheet;
    const int name = InternPropertyName("_Bones");
    std::vector<float> values(16);
    for (int i = 0; i < 16; ++i)
        values[i] = float(i);
    struct Step
    {
        int count;
        int offset;
        size_t storage;
    };
    // Whether an array fits is judged by its current length. After shrinking from 16 to 4 values,
    // the next 16 no longer fit, although they once did, and go to offset 16; the storage grows to
    // 32. The final 2 values then reuse that new place.
    const Step steps[] = {{16, 0, 16}, {4, 0, 16}, {16, 16, 32}, {2, 16, 32}};
    for (const Step& step : steps)
    {
        sheet.SetFloatArray(name, step.count, values.data());
        int count = 0;
        // Fetched again after each write, because appending can move the storage and would leave
        // an older pointer dangling.
        const float* stored = sheet.GetFloatArray(name, count);
        EXPECT_EQ(count, step.count);
        EXPECT_EQ(stored - sheet.GetArrayStorage().data(), step.offset);
        EXPECT_EQ(sheet.GetArrayStorage().size(), step.storage);
        EXPECT_EQ(stored[step.count - 1], float(step.count - 1));
    }
}

// The same name can exist in several places, so each case checks both the value and the reported
// source. The float and the vector lookup must agree on the source.
TEST_F(PropertySheetTest, ValuesResolveFromTheSheetTheGlobalSheetAndTheDevice)
{
    PropertySheet sheet;
    PropertySheet& global = *GetGlobalProperties();
    const int local = InternPropertyName("_Local");
    const int shared = InternPropertyName("_Shared");
    const int absent = InternPropertyName("_Absent");
    const int color0 = InternPropertyName("nerra_LightColor0");
    sheet.SetFloat(local, 2);
    sheet.SetVectorValues(local, 1, 2, 3, 4);
    global.SetFloat(shared, 3);
    // A competing value in the global sheet: if it were preferred, the first case would return 99
    // instead of 2.
    global.SetFloat(local, 99);
    global.SetVectorValues(shared, 5, 6, 7, 8);
    // A built-in vector also answers a float request, with its x component, which is why the third
    // case expects 0.5.
    Builtins().SetVectorParam(0, Vector4f(0.5f, 0.25f, 0, 1));

    struct Case
    {
        int name;
        float value;
        Vector4f vector;
        int source;
    };
    const Case cases[] = {
        {local, 2, Vector4f(1, 2, 3, 4), kPropertySourceSheet},
        {shared, 3, Vector4f(5, 6, 7, 8), kPropertySourceGlobal},
        {color0, 0.5f, Vector4f(0.5f, 0.25f, 0, 1), kPropertySourceBuiltin},
        {-1, 0, Vector4f(), kPropertySourceNoName},
        {absent, 0, Vector4f(), kPropertySourceNotFound},
    };
    for (const Case& c : cases)
    {
        // Starts at a value that is not expected as a source, so a lookup that forgets to write it
        // is noticed.
        int source = -7;
        EXPECT_EQ(GetShaderPropertyValue(&sheet, c.name, &source), c.value) << c.name;
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(GetShaderVectorValue(&sheet, c.name, &source), c.vector) << c.name;
        EXPECT_EQ(source, c.source);
    }
    // Only the low 30 bits select the entry: a vector tag with an index past the table is not found.
    int source = -7;
    GetShaderVectorValue(&sheet, int(Nerra::kShaderPropBuiltinVectorTag | 500), &source);
    EXPECT_EQ(source, kPropertySourceNotFound);
}

// The requested length takes part in the lookup: a sheet entry that is shorter than the request is
// passed over for the global one, unless more than 16 floats are asked for.
TEST_F(PropertySheetTest, AMatrixThatIsTooShortIsTakenFromTheGlobalSheet)
{
    PropertySheet sheet;
    const int name = InternPropertyName("_MyMatrix");
    const float four[4] = {1, 2, 3, 4};
    float sixteen[16];
    for (int i = 0; i < 16; ++i)
        sixteen[i] = float(10 + i);
    sheet.SetFloatArray(name, 4, four);
    GetGlobalProperties()->SetFloatArray(name, 16, sixteen);

    int delivered = 0, source = -7;
    const float* m = GetShaderMatrixValue(&sheet, name, 16, delivered, &source);
    EXPECT_EQ(source, kPropertySourceGlobal);
    EXPECT_EQ(delivered, 16);
    // The last float of the global array is 10 + 15 = 25, so the whole matrix comes from there and
    // nothing is mixed with the four floats of the sheet.
    EXPECT_EQ(m[15], 25.0f);
    // A request of four floats takes the sheet's own.
    m = GetShaderMatrixValue(&sheet, name, 4, delivered, &source);
    EXPECT_EQ(source, kPropertySourceSheet);
    EXPECT_EQ(delivered, 4);
    EXPECT_EQ(m[0], 1.0f);
    // A request above 16 takes whatever is there.
    m = GetShaderMatrixValue(&sheet, name, 20, delivered, &source);
    EXPECT_EQ(source, kPropertySourceSheet);
    // The delivered count can be smaller than the request, so a caller has to use it as the limit
    // when reading.
    EXPECT_EQ(delivered, 4);

    Builtins().GetWritableMatrixParam(Nerra::kShaderMatView).SetIdentity();
    Builtins().GetWritableMatrixParam(Nerra::kShaderMatView)[12] = 7;
    // The built-in matrix has 16 floats, and a request for 20 delivers just those.
    m = GetShaderMatrixValue(&sheet, InternPropertyName("nerra_MatrixV"), 20, delivered, &source);
    EXPECT_EQ(source, kPropertySourceBuiltin);
    EXPECT_EQ(delivered, 16);
    EXPECT_EQ(m[12], 7.0f);
    // An unknown name still returns readable data: the count equals the request and the values
    // begin like an identity matrix, so the caller needs no null check.
    m = GetShaderMatrixValue(&sheet, InternPropertyName("_NoMatrix"), 9, delivered, &source);
    EXPECT_EQ(source, kPropertySourceNotFound);
    EXPECT_EQ(delivered, 9);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[1], 0.0f);
}

TEST_F(PropertySheetTest, ACubemapOnA2DPropertyLogsBothMessagesAndStaysAssigned)
{
    PropertySheet sheet;
    const int name = InternPropertyName("_Flat");
    // Assigning null creates the environment, which is needed before its property dimension can be
    // restricted to 2D.
    sheet.SetTexture(name, nullptr);
    sheet.FindTextureEnv(name)->m_PropDim = Nerra::kTexDim2D;
    StubTexture cube(12, Nerra::kTexDimCUBE, 8, 8);
    NerraTest::LogCapture capture;
    sheet.SetTexture(name, &cube);
    EXPECT_TRUE(capture.HasError("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
    EXPECT_TRUE(
        capture.HasError("Error assigning cubemap texture to 2D texture property '_Flat': Dimensions must match"));
    EXPECT_EQ(capture.Count(LogType_Error), 2u);
    // The mismatch is reported but not refused, so the environment now holds the cube texture and
    // its dimension.
    EXPECT_EQ(sheet.FindTextureEnv(name)->GetTextureID(), Nerra::TextureID(12));
    EXPECT_EQ(sheet.FindTextureEnv(name)->GetTextureDimension(), Nerra::kTexDimCUBE);

    // A matching texture or an unrestricted property logs nothing.
    capture.Clear();
    StubTexture flat(13, Nerra::kTexDim2D, 8, 8);
    sheet.SetTexture(name, &flat);
    sheet.SetTexture(InternPropertyName("_Any"), &cube);
    EXPECT_EQ(capture.Count(), 0u);

    const char* names[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    // The names are indexed by the dimension value itself, 0 to 5, so their order is part of the
    // contract.
    for (int d = 0; d < 6; ++d)
        EXPECT_STREQ(GetTextureDimensionName(d), names[d]);
}

TEST_F(PropertySheetTest, TexturesResolveThroughTheDefaultNameAndTheGlobalSheet)
{
    StubTexture white(77, Nerra::kTexDim2D, 4, 4);
    // Puts the texture into the first built-in environment and writes its texel size to vector 85,
    // so both the default name "white" and its companion can be resolved from the device.
    SetBuiltinTexEnvTexture(Builtins().GetWritableTexEnvParam(0), &white, nullptr, 85);
    EXPECT_EQ(Builtins().GetVectorParam(85), Vector4f(0.25f, 0.25f, 4, 4));

    PropertySheet sheet;
    const int name = InternPropertyName("_Base");
    TexEnv* declared = CreateTexEnvFromDeclaration("", "white", Nerra::kTexDimAny, 0);
    sheet.AddTexEnv(name, declared);
    struct Case
    {
        int dimension;
        uint32_t id;
        int source;
    };
    // The environment has no texture of its own, so its default name is followed. The white
    // texture is 2D and fits a request for 2D or any dimension; a 3D request cannot use it and
    // ends at the default environment for that dimension.
    const Case cases[] = {
        {Nerra::kTexDim2D, 77, kPropertySourceBuiltin},
        {Nerra::kTexDimAny, 77, kPropertySourceBuiltin},
        {Nerra::kTexDim3D, 0, kPropertySourceNotFound},
    };
    for (const Case& c : cases)
    {
        int source = -7;
        const TexEnv& env = GetShaderTextureEnv(&sheet, name, c.dimension, &source);
        EXPECT_EQ(env.GetTextureID(), Nerra::TextureID(c.id)) << c.dimension;
        EXPECT_EQ(source, c.source);
        if (c.source == kPropertySourceNotFound)
        {
            EXPECT_EQ(&env, &GetDefaultTexEnv(c.dimension));
        }
    }
    // Assigning none shows the default name's texture.
    sheet.SetTexture(name, nullptr);
    // The effective id takes the default name into account, so an environment without a texture
    // still reports the one that would be shown.
    EXPECT_EQ(declared->GetEffectiveTextureID(), Nerra::TextureID(77));

    // A default name that only the global sheet holds, and a name only the global sheet has.
    StubTexture ramp(78, Nerra::kTexDim2D, 4, 4);
    GetGlobalProperties()->SetTexture(InternPropertyName("_GlobalRamp"), &ramp);
    // The default name refers to a texture that neither the sheet nor the device has, so the
    // lookup goes on to the global sheet.
    sheet.AddTexEnv(InternPropertyName("_Ramp"), CreateTexEnvFromDeclaration(nullptr, "_GlobalRamp", 5, 0));
    int source = -7;
    EXPECT_EQ(GetShaderTextureEnv(&sheet, InternPropertyName("_Ramp"), 2, &source).GetTextureID().m_ID, 78u);
    EXPECT_EQ(source, kPropertySourceGlobal);
    // A null sheet is allowed and leaves the global sheet and the device to answer.
    EXPECT_EQ(GetShaderTextureEnv(nullptr, InternPropertyName("_GlobalRamp"), 5, &source).GetTextureID().m_ID, 78u);
    EXPECT_EQ(source, kPropertySourceGlobal);
    EXPECT_EQ(GetShaderTextureEnv(&sheet, InternPropertyName("white"), 2, &source).GetTextureID().m_ID, 77u);
    EXPECT_EQ(source, kPropertySourceBuiltin);

    // For _Ramp the first number is the declared dimension 5, not the 2 of the texture found
    // through the default name. An unknown name gives -1 for both numbers.
    EXPECT_EQ(GetShaderTextureInfo(&sheet, InternPropertyName("_Ramp")), std::make_pair(5, 0));
    EXPECT_EQ(GetShaderTextureInfo(&sheet, InternPropertyName("_GlobalRamp")), std::make_pair(2, 0));
    EXPECT_EQ(GetShaderTextureInfo(&sheet, InternPropertyName("_Nothing")), std::make_pair(-1, -1));
    // The built-in environment outlives this test while the texture is a local, so it is taken out
    // before the texture goes away.
    SetBuiltinTexEnvTexture(Builtins().GetWritableTexEnvParam(0), nullptr, nullptr, 85);
    EXPECT_TRUE(white.GetTexEnvUsers().empty());
}

// Entries hold pointers into their sheet's vectors, so a copy must point them at its own storage.
// Each copied environment must also register with the texture separately.
TEST_F(PropertySheetTest, ACopyHasItsOwnEnvironmentsThatJoinTheTexturesUsers)
{
    StubTexture texture(21, Nerra::kTexDim2D, 32, 16);
    const int name = InternPropertyName("_MainTex");
    PropertySheet* source = new PropertySheet();
    source->SetFloat(InternPropertyName("_Gloss"), 0.5f);
    source->MarkColorProperty(InternPropertyName("_Color"));
    source->SetBuffer(InternPropertyName("_Buf"), 3);
    const float arr[3] = {1, 2, 3};
    source->SetFloatArray(InternPropertyName("_Arr"), 3, arr);
    source->SetTexture(name, &texture);
    source->SetTextureScale(name, 2, 4);

    PropertySheet* copy = new PropertySheet(*source);
    // A copy starts as an independent object: it has one reference and does not inherit an owner.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetOwner(), nullptr);
    EXPECT_EQ(texture.GetTexEnvUsers().size(), 2u);
    const PropertySheet::TextureProperty* entry = copy->FindTextureEntry(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->texEnv, source->FindTextureEnv(name));
    EXPECT_EQ(entry->texEnv->m_Owner, copy);
    // Compares addresses rather than values, because a pointer left on the source's vector would
    // read the same numbers.
    EXPECT_EQ(entry->scaleOffsetValue, &copy->FindVector(InternPropertyName("_MainTex_ST"))->x);
    EXPECT_EQ(Vec(entry->scaleOffsetValue), Vector4f(2, 4, 0, 0));
    EXPECT_EQ(Vec(entry->texelSizeValue), Vector4f(1.0f / 32, 1.0f / 16, 32, 16));
    EXPECT_EQ(entry->texEnv->m_ScaleX, 2.0f);
    EXPECT_TRUE(copy->IsColorProperty(InternPropertyName("_Color")));
    EXPECT_EQ(copy->GetBuffer(InternPropertyName("_Buf")), 3);
    int count = 0;
    EXPECT_EQ(copy->GetFloatArray(InternPropertyName("_Arr"), count)[2], 3.0f);

    // The copy's companions are its own: the source's stay as they were.
    texture.SetUVScale(0.5f, 1);
    // Called on the copy's environment alone, so its ST changes to 2 * 0.5 = 1 while the source
    // keeps 2.
    entry->texEnv->SetUVScale(0.5f, 1);
    EXPECT_EQ(Vec(entry->scaleOffsetValue), Vector4f(1, 4, 0, 0));
    EXPECT_EQ(Named(*source, "_MainTex_ST"), Vector4f(2, 4, 0, 0));

    // Releasing the last reference takes the copy's environment out of the user list, and the
    // source's environment remains at index 0.
    copy->Release();
    EXPECT_EQ(texture.GetTexEnvUsers().size(), 1u);
    EXPECT_EQ(texture.GetTexEnvUsers()[0], source->FindTextureEnv(name));
    EXPECT_EQ(source->FindTextureEnv(name)->m_TextureUserIndex, 0);
    ThreadSharedObject::Release(source);
    EXPECT_TRUE(texture.GetTexEnvUsers().empty());
    // Releasing null is accepted and does nothing.
    ThreadSharedObject::Release(nullptr);
}

// Each environment remembers its position in the texture's user list. That index has to stay right
// when others leave, since it is what lets an environment be removed without a search.
TEST_F(PropertySheetTest, DestroyingATextureDetachesEveryEnvironmentThatHeldIt)
{
    PropertySheet a, b;
    StubTexture* texture = new StubTexture(30, Nerra::kTexDim2D, 2, 2);
    for (const char* name : {"_A", "_B", "_C"})
        a.SetTexture(InternPropertyName(name), texture);
    b.SetTexture(InternPropertyName("_A"), texture);
    ASSERT_EQ(texture->GetTexEnvUsers().size(), 4u);
    // Removal from the middle gives the former last user that index.
    TexEnv* last = b.FindTextureEnv(InternPropertyName("_A"));
    // The users are _A, _B and _C of the first sheet at 0 to 2 and _A of the second at 3. Removing
    // index 1 moves the last user into the gap, so its stored index changes from 3 to 1.
    a.SetTexture(InternPropertyName("_B"), nullptr);
    EXPECT_EQ(last->m_TextureUserIndex, 1);
    // The sheets outlive the texture here. Its destructor has to clear the pointer in each
    // remaining environment, and -1 then marks one that is in no list.
    delete texture;
    for (const char* name : {"_A", "_C"})
    {
        EXPECT_EQ(a.FindTextureEnv(InternPropertyName(name))->GetTexture(), nullptr);
        EXPECT_EQ(a.FindTextureEnv(InternPropertyName(name))->m_TextureUserIndex, -1);
    }
    EXPECT_EQ(last->GetTexture(), nullptr);
    // Reassigning after the texture is gone joins the new one only.
    StubTexture other(31, Nerra::kTexDim2D, 2, 2);
    a.SetTexture(InternPropertyName("_A"), &other);
    EXPECT_EQ(other.GetTexEnvUsers().size(), 1u);
}

TEST_F(PropertySheetTest, SettersOfVectorsBuffersAndIDsAndTheMemorySize)
{
    PropertySheet sheet;
    // Measured before anything is added, so the sums below count the entries alone and do not
    // depend on the size of the object.
    const size_t empty = sheet.GetMemorySize();
    const int v = InternPropertyName("_V");
    // Setting one component of a vector that does not exist creates it with zeros elsewhere. A
    // component index outside the vector, such as 9 below, changes nothing.
    sheet.SetVectorComponent(v, 2, 5);
    EXPECT_EQ(*sheet.FindVector(v), Vector4f(0, 0, 5, 0));
    sheet.SetVectorComponent(v, 9, 1);
    EXPECT_EQ(*sheet.FindVector(v), Vector4f(0, 0, 5, 0));

    const int buffer = InternPropertyName("_Buffer");
    const int color = InternPropertyName("_Tint");
    sheet.SetBuffer(buffer, 0);
    sheet.MarkColorProperty(color);
    // HasProperty does not count buffers or colour marks, although both take up an entry, as the
    // memory size at the end shows.
    EXPECT_FALSE(sheet.HasProperty(buffer));
    EXPECT_FALSE(sheet.HasProperty(color));
    EXPECT_TRUE(sheet.HasProperty(v));
    int source = -7;
    GetGlobalProperties()->SetBuffer(buffer, 6);
    EXPECT_EQ(GetShaderBufferValue(&sheet, buffer, &source), 6);
    EXPECT_EQ(source, kPropertySourceGlobal);
    EXPECT_EQ(GetShaderBufferValue(&sheet, -1, &source), 0);
    EXPECT_EQ(source, kPropertySourceNoName);
    // The name exists as a vector but not as a buffer, so the lookup treats it as not found and
    // returns 0.
    EXPECT_EQ(GetShaderBufferValue(&sheet, v, &source), 0);
    EXPECT_EQ(source, kPropertySourceNotFound);

    const int rt = InternPropertyName("_GrabTexture");
    // Takes the size, texel size and UV scale as arguments, because with a bare id there is no
    // texture object to ask.
    sheet.SetTextureByID(rt, Nerra::TextureID(50), 128, 64, 1.0f / 128, 1.0f / 64, 0.5f, 0.25f);
    TexEnv* env = sheet.FindTextureEnv(rt);
    EXPECT_EQ(env->GetTextureID(), Nerra::TextureID(50));
    EXPECT_EQ(env->GetTextureDimension(), Nerra::kTexDim2D);
    EXPECT_EQ(Named(sheet, "_GrabTexture_ST"), Vector4f(0.5f, 0.25f, 0, 0));
    EXPECT_EQ(Named(sheet, "_GrabTexture_TexelSize"), Vector4f(1.0f / 128, 1.0f / 64, 128, 64));
    // An invalid id resets the dimension to none and the texel size to ones, just as clearing a
    // texture object does.
    sheet.SetTextureByID(rt, Nerra::TextureID(), 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(env->GetTextureDimension(), Nerra::kTexDimNone);
    EXPECT_EQ(Named(sheet, "_GrabTexture_TexelSize"), Vector4f(1, 1, 1, 1));

    // One vector, one buffer, one colour, one texture with two companion vectors.
    EXPECT_EQ(sheet.GetMemorySize(), empty + 3 * 20 + 8 + 8 + 16);
    const float two[2] = {1, 2};
    // The same name now also holds an array and a float, each in an entry of its own beside the
    // vector. The two calls add 12 + 8 + 8 = 28 bytes, of which 8 are the two array values.
    sheet.SetFloatArray(v, 2, two);
    sheet.SetFloat(v, 1);
    EXPECT_EQ(sheet.GetMemorySize(), empty + 3 * 20 + 8 + 8 + 16 + 12 + 8 + 8);
}

TEST_F(PropertySheetTest, GlobalsStartOnceAndTheirCleanupEmptiesTheNameTables)
{
    EXPECT_EQ(GetGlobalMaximumLOD(), INT_MAX);
    SetGlobalMaximumLOD(300);
    PropertySheet* global = GetGlobalProperties();
    // A repeated call must not replace the existing sheet or reset the limit of 300 set just
    // before.
    InitializeGlobals();
    EXPECT_EQ(GetGlobalProperties(), global);
    EXPECT_EQ(GetGlobalMaximumLOD(), 300);
    for (int d = 0; d <= 5; ++d)
    {
        EXPECT_EQ(GetDefaultTexEnv(d).GetTextureDimension(), d);
        EXPECT_EQ(GetDefaultTexEnv(d).GetPropertyDimension(), d);
        // The value -1 means that there is no default name, so a lookup that ends here has nothing
        // further to follow.
        EXPECT_EQ(GetDefaultTexEnv(d).m_DefaultName, -1);
        EXPECT_TRUE(GetDefaultTexEnv(d).IsIdentity());
    }

    const int name = InternPropertyName("_BeforeCleanup");
    // 19 is the first index handed out to a new name. The check relies on no other new keyword
    // having been registered since the tables were last emptied.
    EXPECT_EQ(GetShaderKeywordIndex("CLEANUP_PROBE"), 19);
    Prismal::GetShaderTag("CleanupProbe");
    CleanupGlobals();
    EXPECT_EQ(GetGlobalProperties(), nullptr);
    EXPECT_STREQ(GetPropertyNameString(name), "<noninit>");
    EXPECT_STREQ(Prismal::GetShaderTagName(0), "<unknown tag>");
    // The same number for a different name shows that the keyword table was emptied and its
    // numbering restarted.
    EXPECT_EQ(GetShaderKeywordIndex("CLEANUP_OTHER"), 19);
    // Brings the global sheet back after the cleanup, this time with the LOD limit at its starting
    // value.
    InitializeGlobals();
    EXPECT_EQ(GetGlobalMaximumLOD(), INT_MAX);
    // Property ids go on rising across a cleanup, unlike keyword indices, so an id kept from
    // before cannot come to mean a new name.
    EXPECT_GT(InternPropertyName("_AfterCleanup"), name);
}

// Repeats the companion and user list checks with a real Texture2D in place of the stub, and adds
// the record that is prepared for binding.
TEST_F(PropertySheetTest, AnUploadedTexture2DGivesItsTexelSizeAndBindingRecordAndDetachesWhenDestroyed)
{
    // Has to run before the texture is created, since Texture2D is an object of the engine's
    // object model.
    NerraTest::EnsureObjectModel();
    Texture2D* texture = NerraTest::NewObject<Texture2D>();
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, 0));
    texture->UploadTexture(false);
    ASSERT_TRUE(texture->IsUploaded());
    texture->SetUVScale(0.5f, 1.0f);

    PropertySheet sheet;
    const int name = InternPropertyName("_MainTex");
    sheet.SetTexture(name, texture);
    EXPECT_EQ(Named(sheet, "_MainTex_TexelSize"), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));
    EXPECT_EQ(Named(sheet, "_MainTex_ST"), Vector4f(0.5f, 1, 0, 0));

    Nerra::TextureBindingRecord record;
    PrepareTexEnvBinding(*sheet.FindTextureEnv(name), 0, -1, &sheet, record);
    EXPECT_TRUE(record.textureID.IsValid());
    EXPECT_EQ(record.textureID, texture->GetTextureID());
    EXPECT_EQ(record.GetDimension(), Nerra::kTexDim2D);
    EXPECT_FALSE(record.IsIdentityMatrix());
    // The environment's own scale is 1, so the 0.5 comes from the texture's UV scale. The record's
    // matrix therefore includes it, unlike the environment's own matrix, which keeps the plain
    // scale.
    EXPECT_EQ(record.matrix[0], 0.5f);
    EXPECT_EQ(record.matrix[5], 1.0f);

    // The texture tells its users a new UV scale; a copy joins and leaves the users.
    texture->SetUVScale(0.25f, 1.0f);
    texture->NotifyTexEnvsUVScale();
    EXPECT_EQ(Named(sheet, "_MainTex_ST"), Vector4f(0.25f, 1, 0, 0));
    PropertySheet* copy = new PropertySheet(sheet);
    EXPECT_EQ(texture->GetTexEnvUsers().size(), 2u);
    copy->Release();
    EXPECT_EQ(texture->GetTexEnvUsers().size(), 1u);

    // The sheet is still alive at this point, so the texture must detach the remaining environment
    // on destruction, leaving a null texture and the index -1.
    DeleteObject(texture);
    EXPECT_EQ(sheet.FindTextureEnv(name)->GetTexture(), nullptr);
    EXPECT_EQ(sheet.FindTextureEnv(name)->m_TextureUserIndex, -1);
}
