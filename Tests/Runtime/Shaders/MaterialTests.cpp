/*
 * Tests materials together with a real shader built from the "Diffuse" source, once on an ES 2 and
 * once on an ES 3 device. A material keeps saved values by name and builds from them a property
 * sheet for its shader; the tests follow values from one to the other, through instances and
 * copies, through a written file and into drawn pixels. Others take away the shader, the error
 * shader or the device to see what a material falls back on. The fixture sets up the device, the
 * object files, the material class and the shaders in that order, and these share global state
 * that TearDown has to clear.
 */
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Nerra::Material;

namespace
{
    // The saved maps and the sheet are keyed by integer ids; interning the same text again gives
    // the same id, so a test can look up what the shader declared.
    int Name(const char* text) { return InternPropertyName(text); }
}

// Materials of the built-in "Diffuse" shader on the ES 2 (false) and ES 3 (true) devices; the error shader
// comes from a built-in resource file unless a test goes without it.
class MaterialTest : public NerraTest::ShaderDeviceTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool AllowES3() const override { return GetParam(); }
    void SetUp() override
    {
        // The base fixture goes first, since the lines below already use its context and device.
        NerraTest::ShaderDeviceTest::SetUp();
        // The ES 3 cases run on the ES 3 device, draws included.
        if (GetParam())
        {
            // Stops the test if the context is of another version, so that an ES 3 case cannot
            // pass on an ES 2 context.
            ASSERT_EQ(context.majorVersion, 3);
        }
        device->BeginFrame();
        files = std::make_unique<NerraTest::PersistentManagerFixture>();
        // A fatal assertion inside a helper ends just the helper. This wrapper ends SetUp as well,
        // before a missing resource causes confusing failures later.
        ASSERT_NO_FATAL_FAILURE(NerraTest::RegisterErrorShaderResource(*files));
        Material::InitializeClass();
        Shader::InitializeShaders();
        files->Track(Shader::GetErrorShader());
        diffuseShader = NerraTest::MakeObject<Shader>();
        diffuse = diffuseShader.get();
        diffuse->SetScriptText(NerraTest::BuiltinShaderSource("Diffuse.shader"));
    }
    void TearDown() override
    {
        // Tracked materials go with the files fixture before the Diffuse shader they refer to. The
        // base fixture comes last, so the device is still there while the objects above are
        // cleaned up.
        Shader::CleanupErrorShader();
        files.reset();
        diffuseShader.reset();
        CleanupBuiltinTextures();
        GetBuiltinResources().Clear();
        Material::CleanupClass();
        NerraTest::ShaderDeviceTest::TearDown();
    }

    // Returns its argument, so a creation call can be wrapped in place. Tracked materials need no
    // deletion at the end of a test, even when an assertion leaves it early.
    Material* Keep(Material* material)
    {
        files->Track(material);
        return material;
    }

    // Clears to red and draws a quad over the whole target with the material's pass; the centre pixel.
    std::vector<uint8_t> DrawQuad(Material& material, const MaterialPropertyBlock* block = nullptr)
    {
        return NerraTest::DrawPassQuad(*device, [&] {
            // The block is handed to the device before SetPass, so its values are in place when
            // the pass is applied.
            if (block)
                device->SetMaterialProperties(*block);
            return material.SetPass(0);
        });
    }

    std::unique_ptr<NerraTest::PersistentManagerFixture> files;
    NerraTest::ObjectPtr<Shader> diffuseShader;
    Shader* diffuse = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Devices, MaterialTest, ::testing::Bool());

TEST_P(MaterialTest, BuildingAddsDeclaredPropertiesAndKeepsSavedOnes)
{
    Material* material = Keep(Material::NewMaterial(4, kMemBaseObject));
    const ColorRGBAf saved(0.25f, 0.5f, 0.75f, 1.0f);
    // Values are put into the saved maps before there is a shader, as they would be after loading.
    // SetShader must then add what the shader declares and leave these alone.
    material->GetSavedProperties().m_Colors[Name("_Color")] = saved;
    material->GetSavedProperties().m_Floats[Name("_NotDeclared")] = 3.0f;
    material->SetShader(diffuse);

    const Nerra::NerraPropertySheet& props = material->GetSavedProperties();
    ASSERT_EQ(props.m_TexEnvs.count(Name("_MainTex")), 1u);
    const Nerra::NerraTexEnv& env = props.m_TexEnvs.find(Name("_MainTex"))->second;
    // A declared texture without a saved entry gets a neutral one: scale 1, offset 0 and no
    // texture.
    EXPECT_EQ(env.m_Scale, Vector2f(1, 1));
    EXPECT_EQ(env.m_Offset, Vector2f(0, 0));
    EXPECT_EQ(env.m_Texture.GetInstanceID(), 0);
    EXPECT_EQ(props.m_Colors.find(Name("_Color"))->second, saved);
    // No companion vector of the texture becomes a saved colour.
    EXPECT_EQ(props.m_Colors.size(), 1u);
    const Vector4f* inSheet = material->GetProperties()->FindVector(Name("_Color"));
    ASSERT_NE(inSheet, nullptr);
    EXPECT_EQ(inSheet->y, 0.5f);
    // The sheet takes just what the shader declares; the undeclared float stays in the saved map
    // but does not reach the sheet.
    EXPECT_EQ(material->GetProperties()->FindFloat(Name("_NotDeclared")), nullptr);

    // Setters change saved entries only where they exist.
    material->SetFloat(Name("_Other"), 2.0f);
    // An undeclared name set at run time lives in the sheet alone. BuildProperties makes the sheet
    // anew from the shader and the saved values, so the 2.0 is gone afterwards and 0 is returned.
    EXPECT_EQ(material->GetFloat(Name("_Other")), 2.0f);
    EXPECT_EQ(props.m_Floats.count(Name("_Other")), 0u);
    material->BuildProperties();
    EXPECT_EQ(material->GetFloat(Name("_Other")), 0.0f);

    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_EQ(material->GetRenderQueue(), 2000);
    EXPECT_EQ(material->GetTag("RenderType", true, "none"), "Opaque");
    EXPECT_EQ(material->GetTag("Missing", false, "none"), "none");
    EXPECT_GT(material->GetRuntimeMemorySize(), 0);
}

TEST_P(MaterialTest, ColoursTravelInLinearSpaceOnlyForColourProperties)
{
    NerraTest::ScopedPlayerSettings settings;
    PlayerSettings::InitializeClass();
    settings->m_ActiveColorSpace = 1;
    const bool linearCaps = Nerra::GetGraphicsCaps().hasLinearColor;
    Nerra::GetGraphicsCaps().hasLinearColor = true;
    Material* material = Keep(Material::CreateMaterial(diffuse, 0));
    EXPECT_STREQ(material->GetName(), "Diffuse");

    const int colour = Name("_Color");
    material->SetColor(colour, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const Vector4f* stored = material->GetProperties()->FindVector(colour);
    // The sheet holds the linear value, 0.5 becoming about 0.214, while GetColor converts back and
    // the saved entry keeps the 0.5 that was given. Alpha is 0.5 in all three.
    EXPECT_NEAR(stored->x, 0.214f, 1e-3f);
    EXPECT_NEAR(stored->z, 0.214f, 1e-3f);
    EXPECT_EQ(stored->w, 0.5f);
    const ColorRGBAf back = material->GetColor(colour);
    EXPECT_NEAR(back.r, 0.5f, 1e-5f);
    EXPECT_EQ(back.a, 0.5f);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.find(colour)->second, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));

    // An animated alpha is not converted; a colour channel is.
    material->SetColorComponent(colour, 3, 0.25f);
    material->SetColorComponent(colour, 0, 0.5f);
    EXPECT_EQ(material->GetProperties()->FindVector(colour)->w, 0.25f);
    EXPECT_EQ(material->GetColor(colour).a, 0.25f);
    EXPECT_NEAR(material->GetProperties()->FindVector(colour)->x, 0.214f, 1e-3f);

    // A vector that is not a colour property is stored as given.
    material->SetColor(Name("_PlainVector"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    // The shader declares no colour of this name, so nothing marks the vector as one and 0.5 is
    // stored unconverted.
    EXPECT_EQ(material->GetProperties()->FindVector(Name("_PlainVector"))->x, 0.5f);
    EXPECT_EQ(material->GetColor(Name("_Absent")), ColorRGBAf(0, 0, 0, 0));
    Nerra::GetGraphicsCaps().hasLinearColor = linearCaps;
}

TEST_P(MaterialTest, InstancesCopiesKeywordsAndTheSharedMaterials)
{
    Material* source = Keep(Material::CreateMaterial(diffuse, 0));
    source->SetCustomRenderQueue(3000);
    source->EnableKeyword("NERRA_TEST_A");
    // Enabling a keyword twice must not list it twice. The list of names and the set of keyword
    // indices are two views that have to agree, and both are checked.
    source->EnableKeyword("NERRA_TEST_A");
    EXPECT_EQ(source->GetShaderKeywords(), std::vector<std::string>({"NERRA_TEST_A"}));
    EXPECT_TRUE(source->GetShaderKeywordSet().IsEnabled(GetShaderKeywordIndex("NERRA_TEST_A")));

    Material* renderer = Keep(Material::NewMaterial(4, kMemBaseObject));   // any object stands for a renderer
    // The instance takes over name, queue, keywords and state key, but has a sheet of its own
    // whose owner is the instance. Sharing the sheet would let a change on one renderer alter the
    // source material.
    Material* instance = Keep(Nerra::GetInstantiatedMaterial(source, renderer, true));
    ASSERT_NE(instance, source);
    EXPECT_STREQ(instance->GetName(), "Diffuse (Instance)");
    EXPECT_EQ(instance->GetCustomRenderQueue(), 3000);
    EXPECT_EQ(instance->GetShaderKeywords(), source->GetShaderKeywords());
    EXPECT_EQ(instance->GetStateKey(), source->GetStateKey());
    EXPECT_EQ(instance->GetOwnerRenderer(), renderer->GetInstanceID());
    ASSERT_NE(instance->GetProperties(), nullptr);
    EXPECT_NE(instance->GetProperties(), source->GetProperties());
    EXPECT_EQ(instance->GetProperties()->GetOwner(), instance);
    // Asking again with a material this renderer already owns returns it; otherwise each access
    // would pile up another clone.
    EXPECT_EQ(Nerra::GetInstantiatedMaterial(instance, renderer, true), instance);

    // Unlike an instance, a copy made this way starts without keywords and with queue -1, the
    // value of a material on which no custom queue was set. The shader reference is kept.
    Material* copy = Keep(Material::CreateMaterialCopy(*source, 0));
    EXPECT_TRUE(copy->GetShaderKeywords().empty());
    EXPECT_EQ(copy->GetCustomRenderQueue(), -1);
    EXPECT_EQ(copy->GetShaderPPtr(), source->GetShaderPPtr());

    // The shared materials: the default one is remade once it is gone; the blank one has no shader.
    NerraTest::ObjectPtr<ScriptMapper> mapper = NerraTest::MakeObject<ScriptMapper>();
    mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(diffuse), "Diffuse");
    // The map was filled by hand, so the index by name has to be rebuilt before a shader can be
    // found by its name.
    mapper->GetShaders().RebuildNameIndex();
    SetManagerInContext(ManagerContext::kScriptMapper, mapper.get());
    Material* shared = Material::GetDefaultMaterial();
    EXPECT_EQ(shared->GetHideFlags(), 13u);
    EXPECT_EQ(static_cast<Shader*>(shared->GetShaderPPtr()), diffuse);
    EXPECT_EQ(Material::GetDefaultMaterial(), shared);
    // The test deletes this material itself, which is why it was not passed to Keep.
    DeleteObject(shared);
    // With no script mapper "Diffuse" cannot be found by name, so the remade material ends up with
    // the error shader. Clearing the manager also keeps the global from pointing at the mapper
    // once the ObjectPtr is gone.
    SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
    Material* remade = Keep(Material::GetDefaultMaterial());
    EXPECT_EQ(static_cast<Shader*>(remade->GetShader()), Shader::GetErrorShader());
    EXPECT_EQ(Material::GetBlankMaterial()->GetShaderPPtr().GetInstanceID(), 0);
    EXPECT_EQ(Material::GetBlankMaterial(), Material::GetBlankMaterial());
    Keep(Material::GetBlankMaterial());

    // Copying properties takes the saved values and a sheet of the other's, but not keywords or queue.
    Material* target = Keep(Material::NewMaterial(4, kMemBaseObject));
    target->CopyPropertiesFromMaterial(*source);
    EXPECT_EQ(target->GetSavedProperties().m_TexEnvs.size(), source->GetSavedProperties().m_TexEnvs.size());
    // The sheets must be separate objects, or setting a value on one material would show on the
    // other.
    EXPECT_NE(target->GetProperties(), source->GetProperties());
    EXPECT_TRUE(target->GetShaderKeywords().empty());

    // Without a shader the sheet is kept; the error shader answers for it.
    Prismal::PropertySheet* kept = source->GetProperties();
    source->SetShader(nullptr);
    EXPECT_EQ(source->GetProperties(), kept);
    EXPECT_EQ(source->GetShader(), Shader::GetErrorShader());
}

TEST_P(MaterialTest, WithoutAnyRuntimeShaderThereAreNoPassesAndNoDraw)
{
    Shader::CleanupErrorShader();
    // Clearing the error shader is not enough, since the next lookup would find it again in the
    // built-in resources; both have to go.
    GetBuiltinResources().Clear();
    ASSERT_EQ(Shader::GetErrorShader(), nullptr);
    Material* material = Keep(Material::NewMaterial(4, kMemBaseObject));
    // With no runtime shader at all there is no sheet, so the calls below have to cope with a null
    // one: getters give zeros, passes come back null, and SetTexture must simply return.
    EXPECT_EQ(material->GetProperties(), nullptr);
    EXPECT_EQ(material->GetPassCount(), 0);
    // The queue still has a usable value, the same 2000 that Diffuse reports, so sorting by it
    // needs no special case.
    EXPECT_EQ(material->GetRenderQueue(), 2000);
    EXPECT_EQ(material->SetPass(0), nullptr);
    EXPECT_EQ(material->ApplyShadowCasterPass(0), nullptr);
    EXPECT_EQ(material->ApplyShadowCollectorPass(0), nullptr);
    EXPECT_EQ(material->GetFloat(Name("_Color")), 0.0f);
    EXPECT_FALSE(material->HasProperty(Name("_Color")));
    material->SetTexture(Name("_MainTex"), nullptr);
    EXPECT_EQ(material->GetTextureOffset(Name("_MainTex")), Vector2f(0, 0));
}

// A shader read while no graphics device exists is built when a material first uses it on one.
TEST_P(MaterialTest, AShaderReadWithoutADeviceIsBuiltWhenAMaterialFirstUsesIt)
{
    // With no device the shader can keep its text but not build programs from it, so it stays
    // marked as needing a parse.
    Nerra::SetGfxDevice(nullptr);
    NerraTest::ObjectPtr<Shader> early = NerraTest::MakeObject<Shader>();
    early->SetScriptText(NerraTest::BuiltinShaderSource("Diffuse.shader"));
    ASSERT_TRUE(early->NeedsParse());
    // The device must be back before the material uses the shader, because SetShader below
    // triggers the delayed build.
    Nerra::SetGfxDevice(device.get());

    Material* material = Keep(Material::NewMaterial(4, kMemBaseObject));
    material->SetShader(early.get());
    EXPECT_FALSE(early->NeedsParse());
    // The name comes from the shader text, so it is a sign that the parse has really taken place.
    EXPECT_STREQ(early->GetName(), "Diffuse");
    ASSERT_NE(material->GetProperties(), nullptr);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.count(Name("_MainTex")), 1u);
    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_EQ(material->GetTag("RenderType", true, "none"), "Opaque");
    EXPECT_NE(material->SetPass(0), nullptr);
}

// The error shader first found while no graphics device existed is a material's fallback once one does.
TEST_P(MaterialTest, AnErrorShaderFoundWithoutADeviceIsTheFallbackOnceOneExists)
{
    Shader* error = Shader::GetErrorShader();
    NerraTest::FindErrorShaderWithoutADevice(*error);
    // The lookup returns the same object as before and does not build it, so the fallback is known
    // but not yet usable.
    ASSERT_EQ(Shader::GetErrorShader(), error);
    ASSERT_TRUE(error->NeedsParse());
    Nerra::SetGfxDevice(device.get());

    Material* material = Keep(Material::NewMaterial(4, kMemBaseObject));
    // The material was given no shader; asking for one yields the error shader, and the checks
    // below show that it is built by then and can be drawn with.
    EXPECT_EQ(material->GetShader(), error);
    EXPECT_NE(Shader::GetSharedErrorRuntimeShader(), nullptr);
    EXPECT_GT(material->GetPassCount(), 0);
    EXPECT_NE(material->GetProperties(), nullptr);
    EXPECT_NE(material->SetPass(0), nullptr);
}

TEST_P(MaterialTest, AWrittenMaterialLoadsWithItsShaderAndDrawsTextureTimesColour)
{
    const std::string path = files->folder.Join("level");
    Shader* shader = files->MakeStored<Shader>(path, 1);
    shader->SetScript(NerraTest::BuiltinShaderSource("Diffuse.shader"));
    Texture2D* texture = files->MakeStored<Texture2D>(path, 2);
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t texel[4] = {255, 128, 0, 255};
        std::memcpy(texture->GetRawImageData() + 4 * i, texel, 4);
    }
    Material* stored = files->MakeStored<Material>(path, 3);
    stored->SetName("Written");
    // References to shader and texture are set on the objects that go into the file, so the loaded
    // material has to resolve them to the newly loaded ones.
    stored->SetShader(shader);
    stored->GetSavedProperties().m_Colors[Name("_Color")] = ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f);
    stored->GetSavedProperties().m_TexEnvs[Name("_MainTex")].m_Texture = texture;
    stored->EnableKeyword("NERRA_WRITTEN");
    files->WriteFile(path, {{1, shader}, {2, texture}, {3, stored}});
    // The originals have to be let go before the same path is loaded, or the checks might see them
    // and not what was read from the file.
    NerraTest::PersistentManagerFixture::Forget({stored, texture, shader});

    // The results follow the order of the file ids: 0 is the shader, 1 the texture, 2 the
    // material.
    const std::vector<int> ids = files->LoadFileAndAwake(path, 3);
    // Loaded textures wait for their upload; without this call the draw below could not count on
    // the texels being on the device.
    Texture2D::UploadPendingTextures();
    Material* material = ResolveReference<Material>(ids[2]);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Written");
    ASSERT_EQ(material->GetShaderPPtr().GetInstanceID(), ids[0]);
    EXPECT_TRUE(material->GetShader()->IsSupported());
    EXPECT_EQ(material->GetShaderKeywords(), std::vector<std::string>({"NERRA_WRITTEN"}));
    EXPECT_EQ(material->GetTexture(Name("_MainTex"))->GetInstanceID(), ids[1]);
    EXPECT_EQ(material->GetColor(Name("_Color")), ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);

    // The texel (255, 128, 0) times the colour (0.5, 1, 1) gives about (128, 128, 0).
    std::vector<uint8_t> pixel = DrawQuad(*material);
    EXPECT_TRUE(NerraTest::NearRGBA(pixel, 128, 128, 0, 255)) << NerraTest::RGBAText(pixel);

    // A block that replaces the colour changes only its own draw.
    MaterialPropertyBlock block;
    // With the block's green the same texel gives (0, 128, 0): red is multiplied by 0 and green by
    // 1.
    const float green[4] = {0, 1, 0, 1};
    block.ReplaceVector(Name("_Color"), green);
    pixel = DrawQuad(*material, &block);
    EXPECT_TRUE(NerraTest::NearRGBA(pixel, 0, 128, 0, 255)) << NerraTest::RGBAText(pixel);
    // Drawing once more without the block must bring back the first result, which shows that the
    // override stayed neither in the material nor on the device.
    pixel = DrawQuad(*material);
    EXPECT_TRUE(NerraTest::NearRGBA(pixel, 128, 128, 0, 255)) << NerraTest::RGBAText(pixel);
}

TEST_P(MaterialTest, AnUnsetMainTextureSamplesTheBuiltinWhite)
{
    // The white texture has to exist before the draw; TearDown removes it again.
    InitializeBuiltinTextures();
    Material* material = Keep(Material::CreateMaterial(diffuse, 0));
    material->SetColor(Name("_Color"), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // The material itself reports no texture. White is put in just for sampling, so the pixel is
    // the plain material colour.
    EXPECT_EQ(material->GetTexture(Name("_MainTex")), nullptr);
    const std::vector<uint8_t> pixel = DrawQuad(*material);
    EXPECT_TRUE(NerraTest::NearRGBA(pixel, 0, 255, 0, 255)) << NerraTest::RGBAText(pixel);
}

TEST_P(MaterialTest, ReloadingAllShadersUpdatesMaterialHashes)
{
    Material* material = Keep(Material::CreateMaterial(diffuse, 0));
    // Shader reaches the materials through this function pointer, so ReloadAll can refresh their
    // hashes afterwards.
    ASSERT_EQ(Shader::s_AfterLoadAll, &Material::UpdateAllHashes);
    Shader::ReloadAll();
    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_NE(material->GetProperties(), nullptr);
    Material::ReleaseAllProperties();
    // GetProperties hands out what is there and does not rebuild a released sheet. The pass count
    // still works, as it does not depend on the sheet.
    EXPECT_EQ(material->GetProperties(), nullptr);
    EXPECT_EQ(material->GetPassCount(), 1);
}

TEST_P(MaterialTest, TheSavedFormKeepsItsLayoutAndTheFirstOfATwiceNamedEntry)
{
    Material* material = Keep(Material::CreateMaterial(diffuse, 0));
    TypeTree tree;
    GenerateTypeTree(*material, tree);
    // The tree describes the stored layout. Version, field names, types and order are part of the
    // file format, so a change that breaks these checks also changes how existing files have to be
    // read.
    EXPECT_EQ(tree.version, 3);
    std::string fields;
    for (const TypeTree& child : tree.children)
        fields += std::string(child.typeName.c_str()) + " " + child.fieldName.c_str() + "\n";
    EXPECT_EQ(fields, "string m_Name\nPPtr<Shader> m_Shader\nvector m_ShaderKeywords\nint m_CustomRenderQueue\n"
                      "NerraPropertySheet m_SavedProperties\n");
    const TypeTree* saved = FindFieldByPath(tree, "m_SavedProperties");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->version, 2);
    // A map is stored as an array of pairs, so the path goes through Array.data and then first for
    // the key or second for the value.
    const TypeTree* env = FindFieldByPath(tree, "m_SavedProperties.m_TexEnvs.Array.data.second");
    ASSERT_NE(env, nullptr);
    EXPECT_STREQ(env->typeName.c_str(), "NerraTexEnv");
    // The flag must be set on the scale and the offset but not on the texture reference.
    for (const TypeTree& child : env->children)
        EXPECT_EQ((child.metaFlags & 0x200000u) != 0, std::string(child.fieldName.c_str()) != "m_Texture")
            << child.fieldName.c_str();
    const TypeTree* key = FindFieldByPath(tree, "m_SavedProperties.m_Floats.Array.data.first");
    ASSERT_NE(key, nullptr);
    // Keys are written as names and not as the integer ids, which are handed out at run time and
    // would mean nothing in another process.
    EXPECT_STREQ(key->typeName.c_str(), "FastPropertyName");

    // Two floats whose names have the same length; the second name is then overwritten with the first.
    const int first = Name("_Dup1"), second = Name("_Dup2");
    material->GetSavedProperties().m_Floats[first] = 1.0f;
    material->GetSavedProperties().m_Floats[second] = 2.0f;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*material, bytes);
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find("_Dup2");
    ASSERT_NE(at, std::string::npos);
    // Five bytes replace five bytes, so the stored string length and the position of all later
    // data stay valid, and the buffer now holds "_Dup1" twice, with 1.0 and 2.0.
    std::memcpy(&bytes[at], "_Dup1", 5);

    Material* read = Keep(Material::NewMaterial(4, kMemBaseObject));
    // Present before the read, so that the read has to empty the map and not merge into it.
    read->GetSavedProperties().m_Floats[Name("_Stale")] = 5.0f;
    ReadObjectFromBuffer(*read, bytes);
    const Nerra::NerraPropertySheet::Floats& floats = read->GetSavedProperties().m_Floats;
    EXPECT_EQ(floats.count(Name("_Stale")), 0u);
    EXPECT_EQ(floats.count(second), 0u);
    ASSERT_EQ(floats.count(first), 1u);
    // When the second entry of the same name arrives, the first one stays: 1.0 is kept and 2.0 is
    // dropped. Plain assignment into the map would leave 2.0.
    EXPECT_EQ(floats.find(first)->second, 1.0f);
    EXPECT_EQ(read->GetShaderPPtr(), material->GetShaderPPtr());
    EXPECT_EQ(read->GetSavedProperties().m_TexEnvs.size(), 1u);
}
