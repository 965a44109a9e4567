#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/Program.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Prismal/ShaderBuilder.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Prismal/ShaderTag.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace
{
    std::string Named(const std::string& name, const std::string& body)
    {
        return "Shader \"" + name + "\" {\n" + body + "\n}\n";
    }
}

// A shader system whose error shader is read from a built-in resource file, on the ES 2 (false) and
// ES 3 (true) devices.
class ShaderAssetTest : public NerraTest::ShaderDeviceTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool AllowES3() const override { return GetParam(); }
    void SetUp() override
    {
        NerraTest::ShaderDeviceTest::SetUp();
        files = std::make_unique<NerraTest::PersistentManagerFixture>();
        ASSERT_NO_FATAL_FAILURE(NerraTest::RegisterErrorShaderResource(*files));
        Shader::InitializeShaders();
        errorShader = Shader::GetErrorShader();
        ASSERT_NE(errorShader, nullptr);
        files->Track(errorShader);
    }
    void TearDown() override
    {
        shaders.clear();
        mapper.reset();
        Shader::ClearPendingUnloads();
        Shader::CleanupErrorShader();
        files.reset();
        GetBuiltinResources().Clear();
        Nerra::GetGraphicsCaps().hasFixedFunction = true;
        Prismal::SetGlobalMaximumLOD(INT_MAX);
        NerraTest::ShaderDeviceTest::TearDown();
    }

    Shader* Make(const std::string& text)
    {
        shaders.push_back(NerraTest::MakeObject<Shader>());
        Shader* shader = shaders.back().get();
        shader->SetScriptText(text);
        return shader;
    }
    // A name map of the given shaders, in the manager slot.
    void Map(const std::vector<Shader*>& mapped)
    {
        mapper = NerraTest::MakeObject<ScriptMapper>();
        for (Shader* shader : mapped)
            mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), shader->GetShaderName());
        mapper->GetShaders().RebuildNameIndex();
        SetManagerInContext(ManagerContext::kScriptMapper, mapper.get());
    }

    Prismal::RuntimeShader* ErrorRuntime() const { return Shader::GetSharedErrorRuntimeShader(); }

    // Clears the 8x8 target to black, draws a quad over it with the first pass of the shader's active
    // subshader, as a renderer draws with a shader, and answers the pixel at the centre as 0xRRGGBBAA.
    uint32_t DrawAndReadBack(Shader& shader)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const Matrix4x4f identity = Matrix4x4f::Identity();
        device->SetWorldMatrix(identity.GetPtr());
        device->SetViewMatrix(identity.GetPtr());
        device->SetProjectionMatrix(identity);
        device->SetViewport(0, 0, 8, 8);
        device->Clear(Nerra::kGfxClearAll, black, 1.0f, 0);
        Prismal::RuntimeShader* runtime = shader.GetRuntimeShader();
        EXPECT_NE(runtime, nullptr);
        if (runtime == nullptr)
            return 0;
        Prismal::PropertySheet* sheet = shader.MakePropertySheet();
        runtime->GetActiveSubShader().GetPass(0)->Apply(0, sheet, &shader);
        NerraTest::DrawFullTargetQuad(*device);
        device->AfterDirectGLDraw();
        sheet->Release();
        uint8_t pixel[4] = {};
        glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return uint32_t(pixel[0]) << 24 | uint32_t(pixel[1]) << 16 | uint32_t(pixel[2]) << 8 | pixel[3];
    }
    static constexpr uint32_t kErrorColor = 0xFF00FFFFu;

    std::unique_ptr<NerraTest::PersistentManagerFixture> files;
    Shader* errorShader = nullptr;
    std::vector<NerraTest::ObjectPtr<Shader>> shaders;
    NerraTest::ObjectPtr<ScriptMapper> mapper;
};

INSTANTIATE_TEST_SUITE_P(Devices, ShaderAssetTest, ::testing::Bool());

TEST_P(ShaderAssetTest, TheErrorShaderComesFromTheBuiltinResourcesAndIsShared)
{
    ASSERT_NE(ErrorRuntime(), nullptr);
    EXPECT_EQ(errorShader->GetRuntimeShader(), ErrorRuntime());
    EXPECT_STREQ(errorShader->GetName(), "Hidden/InternalErrorShader");
    EXPECT_NE(errorShader->GetFirstPassState(), nullptr);
    // A new shader draws with the shared one until it parses.
    shaders.push_back(NerraTest::MakeObject<Shader>());
    EXPECT_EQ(shaders.back()->GetRuntimeShader(), ErrorRuntime());
    EXPECT_FALSE(shaders.back()->IsSupported());

    Shader* good = Make(Named("Good", "SubShader { Pass { Color (1,1,1,1) } }"));
    EXPECT_TRUE(good->IsSupported());
    EXPECT_STREQ(good->GetName(), "Good");
    EXPECT_NE(good->GetRuntimeShader(), ErrorRuntime());
}

TEST_P(ShaderAssetTest, ShadersThatCannotRunEndOnTheErrorRuntimeShader)
{
    struct Case
    {
        const char* text;
        bool fixedFunction;
        const char* console;
    };
    const Case cases[] = {
        {"Shader \"Broken\" { SubShader { Pass { Color (1,1 } }", true,
         "WARNING: Shader Unsupported: 'Broken' - Setting to default shader.\n"},
        {"Shader \"Empty\" { Fallback Off }", true,
         "WARNING: Shader Unsupported: 'Empty' - Setting to default shader.\n"},
        // Without fixed function its only pass goes, and nothing is left.
        {"Shader \"Fixed\" { SubShader { Pass { Color (1,1,1,1) } } Fallback Off }", false,
         "WARNING: Shader Unsupported: 'Fixed' - Setting to default shader.\n"},
    };
    for (const Case& c : cases)
    {
        Nerra::GetGraphicsCaps().hasFixedFunction = c.fixedFunction;
        NerraTest::LogCapture log;
        Shader* shader = Make(c.text);
        EXPECT_EQ(shader->GetRuntimeShader(), ErrorRuntime()) << c.text;
        EXPECT_FALSE(shader->IsSupported()) << c.text;
        EXPECT_NE(log.ConsoleText().find(c.console), std::string::npos) << c.text << "\n" << log.ConsoleText();
        // Parsing again frees nothing it does not own.
        shader->Parse(shader->GetScript());
        EXPECT_EQ(shader->GetRuntimeShader(), ErrorRuntime());
    }
    Nerra::GetGraphicsCaps().hasFixedFunction = true;
    EXPECT_EQ(errorShader->GetRuntimeShader(), ErrorRuntime());
}

// A shader read before any graphics device exists (a damaged or early file) is built once there is one.
TEST_P(ShaderAssetTest, AShaderReadWithoutADeviceIsParsedAtItsFirstUseOnOne)
{
    Nerra::SetGfxDevice(nullptr);
    Shader* shader = Make(Named("Early", "SubShader { Pass { } }"));
    EXPECT_TRUE(shader->NeedsParse());
    EXPECT_EQ(nullptr, shader->GetRuntimeShader());
    Nerra::SetGfxDevice(device.get());
    shader->EnsureParsed();
    EXPECT_FALSE(shader->NeedsParse());
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ("Early", shader->GetShaderName());
}

// Start-up looks the error shader up before any graphics device may exist; once one does, it is built and
// shared, and a failed build falls back to it without anyone asking for it first.
TEST_P(ShaderAssetTest, AnErrorShaderFoundWithoutADeviceIsBuiltAndSharedOnceOneExists)
{
    NerraTest::FindErrorShaderWithoutADevice(*errorShader);
    ASSERT_EQ(Shader::GetErrorShader(), errorShader);
    EXPECT_TRUE(errorShader->NeedsParse());
    EXPECT_EQ(ErrorRuntime(), nullptr);

    Nerra::SetGfxDevice(device.get());
    Shader* broken = Make("Shader \"Broken\" { SubShader { Pass { Color (1,1 } }");
    ASSERT_NE(ErrorRuntime(), nullptr);
    EXPECT_FALSE(errorShader->NeedsParse());
    EXPECT_EQ(broken->GetRuntimeShader(), ErrorRuntime());
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_EQ(Shader::GetErrorShader(), errorShader);
    EXPECT_EQ(errorShader->GetRuntimeShader(), ErrorRuntime());
    EXPECT_STREQ(errorShader->GetName(), "Hidden/InternalErrorShader");
    ASSERT_NE(errorShader->GetFirstPassState(), nullptr);
    // Parsing the failed shader again frees nothing shared.
    broken->Parse(broken->GetScript());
    EXPECT_EQ(broken->GetRuntimeShader(), ErrorRuntime());
    EXPECT_EQ(errorShader->GetRuntimeShader(), ErrorRuntime());
}

// The ordinary readers (runtime shader, name) build a shader read without a device once there is one.
TEST_P(ShaderAssetTest, AShaderReadWithoutADeviceIsBuiltByItsReadersAndFoundByName)
{
    Nerra::SetGfxDevice(nullptr);
    Shader* early = Make(Named("Early", "SubShader { Pass { } }"));
    Shader* named = Make(Named("Early/Named", "SubShader { Pass { } }"));
    Shader* user = Make(Named("User", "SubShader { Pass { } } Fallback \"Early\""));
    EXPECT_EQ("", std::string(named->GetName()));
    Nerra::SetGfxDevice(device.get());
    EXPECT_STREQ(named->GetName(), "Early/Named");
    EXPECT_FALSE(named->NeedsParse());
    ASSERT_NE(early->GetRuntimeShader(), nullptr);
    EXPECT_FALSE(early->NeedsParse());
    EXPECT_TRUE(early->IsSupported());
    EXPECT_EQ(early->GetActiveSubShaderIndex(), 0);
    Map({early, named});
    EXPECT_EQ(mapper->FindShader("Early"), early);
    EXPECT_EQ(mapper->FindShader("Early/Named"), named);
    // The third, built at its first use, finds its fallback by name.
    EXPECT_TRUE(user->NeedsParse());
    NerraTest::LogCapture log;
    EXPECT_TRUE(user->IsSupported());
    EXPECT_EQ(log.ConsoleText(), "");
    EXPECT_EQ(user->GetRuntimeShader()->GetSubShaderCount(), 1 + early->GetRuntimeShader()->GetSubShaderCount());
}

TEST_P(ShaderAssetTest, ShadowPassesComeFromTheFirstSubShaderInOrder)
{
    const std::string body = R"(
SubShader { LOD 500
 Pass { Name "A" }
 Pass { Name "CASTER1" Tags { "LightMode"="shadowcaster" } }
 Pass { Name "COLLECTOR1" Tags { "LightMode"="ShadowCollector" } } }
SubShader { LOD 100
 Pass { Name "CASTER2" Tags { "LightMode"="ShadowCaster" } } })";
    // The second subshader is the active one under this level of detail.
    Prismal::SetGlobalMaximumLOD(200);
    Shader* shader = Make(Named("Shadows", body));
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
    ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
    EXPECT_EQ(shader->GetShadowCasterPass()->GetName(), "CASTER1");
    ASSERT_NE(shader->GetShadowCollectorPass(), nullptr);
    EXPECT_EQ(shader->GetShadowCollectorPass()->GetName(), "COLLECTOR1");
    // Each subshader's own passes come first.
    EXPECT_EQ(shader->GetShadowCasterPass(1)->GetName(), "CASTER2");
    EXPECT_EQ(shader->GetShadowCollectorPass(1)->GetName(), "COLLECTOR1");

    Shader* none = Make(Named("NoShadows", "SubShader { Pass { } }"));
    EXPECT_EQ(none->GetShadowCasterPass(), nullptr);
    EXPECT_EQ(none->GetShadowCollectorPass(), nullptr);
}

TEST_P(ShaderAssetTest, SubShadersAreFoundByTagValue)
{
    Shader* shader = Make(Named("Tagged", "SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { } }\n"
                                          "SubShader { Tags { \"RenderType\"=\"Transparent\" } Pass { } }"));
    const int tag = Prismal::GetShaderTag("RenderType");
    EXPECT_EQ(shader->FindSubShaderWithTag(tag, Prismal::GetShaderTag("Transparent")), 1);
    EXPECT_EQ(shader->FindSubShaderWithTag(tag, Prismal::GetShaderTag("Opaque")), 0);
    EXPECT_EQ(shader->FindSubShaderWithTag(tag, Prismal::GetShaderTag("Cutout")), -1);
}

TEST_P(ShaderAssetTest, ShadersThatFailDrawInTheErrorColour)
{
    // A shader that runs draws its own colour.
    Shader* green = Make(NerraTest::FlatColorShaderText("Green", "vp", "0.0, 1.0, 0.0, 1.0"));
    ASSERT_TRUE(green->IsSupported());
    EXPECT_EQ(DrawAndReadBack(*green), 0x00FF00FFu);

    // Ones that cannot parse, or have nothing left to run, draw with the error shader from the start.
    for (const char* text : {"Shader \"Broken\" { SubShader { Pass { Color (1,1 } }", "Shader \"Empty\" { Fallback Off }"})
    {
        NerraTest::LogCapture log;
        Shader* shader = Make(text);
        ASSERT_FALSE(shader->IsSupported()) << text;
        EXPECT_EQ(DrawAndReadBack(*shader), kErrorColor) << text;
    }
    EXPECT_TRUE(Shader::GetPendingUnloads().empty());

    // A GLSL fragment program without a vertex stage parses but cannot be drawn: the draw falls back
    // to the error shader's programs and queues the shader, which the frame end moves to the error shader.
    Shader* late = Make(NerraTest::FlatColorShaderText("Late", "fp", "0.0, 0.0, 1.0, 1.0"));
    ASSERT_TRUE(late->IsSupported());
    EXPECT_EQ(DrawAndReadBack(*late), kErrorColor);
    EXPECT_EQ(Shader::GetPendingUnloads(), std::vector<int>{late->GetInstanceID()});
    Shader::ProcessPendingUnloads();
    EXPECT_FALSE(late->IsSupported());
    EXPECT_EQ(late->GetRuntimeShader(), ErrorRuntime());
    EXPECT_EQ(DrawAndReadBack(*late), kErrorColor);
    EXPECT_TRUE(Shader::GetPendingUnloads().empty());
    // The shader that runs is untouched.
    EXPECT_EQ(DrawAndReadBack(*green), 0x00FF00FFu);
}

TEST_P(ShaderAssetTest, QueuedShadersFallBackAtTheNextProcessing)
{
    Shader* shader = Make(Named("Queued", "SubShader { Pass { Tags { \"LightMode\"=\"ShadowCaster\" } } }"));
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
    Shader::QueueForUnload(*shader);
    Shader::QueueForUnload(*shader);
    Shader::QueueForUnload(*errorShader);
    Shader::ProcessPendingUnloads();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetRuntimeShader(), ErrorRuntime());
    EXPECT_EQ(shader->GetShadowCasterPass(), nullptr);
    EXPECT_TRUE(Shader::GetPendingUnloads().empty());
    // The shared one survives and the error shader keeps it.
    EXPECT_EQ(errorShader->GetRuntimeShader(), ErrorRuntime());
    EXPECT_NE(ErrorRuntime()->GetSubShaderCount(), 0);
    // A new parse brings the shader back.
    shader->Parse(shader->GetScript());
    EXPECT_TRUE(shader->IsSupported());
}

TEST_P(ShaderAssetTest, ReloadAllParsesEveryShaderButTheErrorShader)
{
    Shader* first = Make(Named("First", "SubShader { Pass { } }"));
    Shader* failing = Make("Shader \"Failing\" {");
    // New text is only taken up by a parse.
    first->SetScript(Named("FirstAgain", "SubShader { Pass { } }"));
    Prismal::RuntimeShader* const errorRuntime = ErrorRuntime();
    Shader::ReloadAll();
    EXPECT_STREQ(first->GetName(), "FirstAgain");
    EXPECT_TRUE(first->IsSupported());
    EXPECT_FALSE(first->NeedsParse());
    EXPECT_EQ(failing->GetRuntimeShader(), errorRuntime);
    EXPECT_EQ(errorShader->GetRuntimeShader(), errorRuntime);
    EXPECT_EQ(ErrorRuntime(), errorRuntime);
    EXPECT_FALSE(errorShader->NeedsParse());
}

TEST_P(ShaderAssetTest, ShadersFallingBackToEachOtherReparseSafely)
{
    Shader* a = Make(Named("A", "SubShader { Pass { Name \"PA\" } }\nFallback \"B\""));
    Shader* b = Make(Named("B", "SubShader { Pass { Name \"PB\" } }\nFallback \"A\""));
    Map({a, b});
    for (int round = 0; round < 2; ++round)
    {
        NerraTest::LogCapture log;
        Shader::ReloadAll();
        ASSERT_TRUE(a->IsSupported());
        ASSERT_TRUE(b->IsSupported());
        // Each starts with its own subshader; what follows depends on which was parsed first.
        for (Shader* shader : {a, b})
        {
            const Prismal::RuntimeShader& runtime = *shader->GetRuntimeShader();
            EXPECT_GE(runtime.GetSubShaderCount(), 1);
            EXPECT_LE(runtime.GetSubShaderCount(), 3);
            EXPECT_EQ(runtime.GetSubShader(0).GetPass(0)->GetName(), shader == a ? "PA" : "PB");
        }
        EXPECT_GE(a->GetRuntimeShader()->GetSubShaderCount() + b->GetRuntimeShader()->GetSubShaderCount(), 4);
    }
    // Found through the name map, the other is listed once.
    ASSERT_EQ(b->GetDependencies().size(), 1u);
    EXPECT_EQ(b->GetDependencies()[0].GetInstanceID(), a->GetInstanceID());
    ASSERT_LE(a->GetDependencies().size(), 1u);
}

TEST_P(ShaderAssetTest, AWrittenShaderReadsBackBaked)
{
    const std::string path = files->folder.Join("shaders.assets");
    Shader* dependency = files->MakeStored<Shader>(path, 2);
    dependency->SetScriptText(Named("Dep", "SubShader { Pass { } }"));
    Shader* stored = files->MakeStored<Shader>(path, 1);
    stored->SetScript(Named("Baked", "SubShader { Pass { } }\nFallback \"Dep\""));
    stored->GetDependencies().push_back(PPtr<Shader>(dependency));
    ASSERT_FALSE(stored->IsBaked());
    files->WriteFile(path, {{1, stored}, {2, dependency}});
    NerraTest::PersistentManagerFixture::Forget({stored, dependency});

    const std::vector<int> ids = files->LoadFileAndAwake(path, 2);
    Shader* loaded = dynamic_cast<Shader*>(Object::FindLoadedObject(ids[0]));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsBaked());
    EXPECT_STREQ(loaded->GetName(), "Baked");
    ASSERT_EQ(loaded->GetDependencies().size(), 1u);
    EXPECT_EQ(loaded->GetDependencies()[0].GetInstanceID(), ids[1]);
    // Baked: the fallback came from its own list, which grew by nothing.
    EXPECT_TRUE(loaded->IsSupported());
    EXPECT_EQ(loaded->GetRuntimeShader()->GetSubShaderCount(), 2);
}

// Name lookups: the name map's visibility rule and the old-name table.
TEST_P(ShaderAssetTest, TheNameMapFindsTheLastVisibleShaderOfAName)
{
    struct Case
    {
        uint32_t firstFlags, secondFlags;
        int expected; // index of the shader found
    };
    const Case cases[] = {
        {0, 13, 0},   // a hidden one after a visible one is passed over
        {13, 0, 1},   // the visible one wins, though second
        {0, 0, 1},    // two visible: the last
        {13, 13, 0},  // all hidden: the first
        {15, 0, 1},
        {0, 12, 1},   // not all bits of 13
    };
    for (const Case& c : cases)
    {
        shaders.clear();
        Shader* first = Make(Named("Same", "SubShader { Pass { } }"));
        Shader* second = Make(Named("Same", "SubShader { Pass { } }"));
        // The index keeps shaders of one name in instance-id order.
        if (second->GetInstanceID() < first->GetInstanceID())
            std::swap(first, second);
        first->SetHideFlags(c.firstFlags);
        second->SetHideFlags(c.secondFlags);
        Map({first, second});
        Shader* const expected = c.expected == 0 ? first : second;
        EXPECT_EQ(GetScriptMapper()->FindShaderInMap("Same"), expected) << c.firstFlags << " " << c.secondFlags;
        mapper.reset();
    }
}

TEST_P(ShaderAssetTest, OldNamesFindTheirNewShaderAndCaseMatters)
{
    Shader* diffuse = Make(Named("Diffuse", "SubShader { Pass { } }"));
    Shader* legacy = Make(Named("Legacy Shaders/Diffuse Fast", "SubShader { Pass { } }"));
    Map({diffuse, legacy});
    const ScriptMapper& map = *GetScriptMapper();
    EXPECT_EQ(map.FindShader("Diffuse"), diffuse);
    EXPECT_EQ(map.FindShader(" Diffuse"), diffuse);
    EXPECT_EQ(map.FindShader(" Diffuse (fast)"), legacy);
    EXPECT_EQ(map.FindShader("Diffuse Fast"), legacy);
    EXPECT_EQ(map.FindShader("diffuse"), nullptr);
    EXPECT_EQ(map.FindShader("Diffuse "), nullptr);
    EXPECT_EQ(map.FindShaderInMap(" Diffuse"), nullptr);
    EXPECT_STREQ(GetNewShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), "Nature/Terrain/Diffuse");
    EXPECT_EQ(GetNewShaderName("Glossy"), nullptr);
}

TEST_P(ShaderAssetTest, DependenciesFollowTheBakedAndUnbakedRules)
{
    Shader* diffuse = Make(Named("Diffuse", "SubShader { Pass { } }"));
    Map({diffuse});
    Prismal::ShaderList list;
    // Baked: only the list counts, even though the map knows the name.
    EXPECT_EQ(Prismal::FindShaderForDependency("Diffuse", list, true), nullptr);
    // Unbaked: found through the map and listed once.
    Prismal::GetCurrentShaderName() = "Caller";
    EXPECT_EQ(Prismal::FindShaderForDependency("Diffuse", list, false), diffuse);
    EXPECT_EQ(Prismal::FindShaderForDependency(" Diffuse", list, false), diffuse);
    EXPECT_EQ(list, Prismal::ShaderList{diffuse});
    EXPECT_EQ(Prismal::GetCurrentShaderName(), "Caller");
    // Baked with the shader listed: by name, or by the old name of its name.
    EXPECT_EQ(Prismal::FindShaderForDependency(" Diffuse", list, true), diffuse);
    EXPECT_EQ(Prismal::FindShaderForDependency("diffuse", list, true), nullptr);
    EXPECT_EQ(list.size(), 1u);

    // A shader waiting for its parse is parsed when found.
    std::vector<int> all;
    Shader::UnloadAll(all);
    ASSERT_TRUE(diffuse->NeedsParse());
    EXPECT_EQ(Prismal::FindShaderForDependency("Diffuse", list, true), diffuse);
    EXPECT_FALSE(diffuse->NeedsParse());
    EXPECT_TRUE(diffuse->IsSupported());
    EXPECT_EQ(Prismal::GetCurrentShaderName(), "Caller");
}

TEST_P(ShaderAssetTest, TheNameMapReadsBackKeepingTheFirstEntryOfAShader)
{
    const std::string path = files->folder.Join("globalgamemanagers");
    Shader* shader = files->MakeStored<Shader>(path, 2);
    shader->SetScriptText(Named("Mapped", "SubShader { Pass { } }"));
    ScriptMapper* stored = files->MakeStored<ScriptMapper>(path, 1);
    stored->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), "Mapped");
    files->WriteFile(path, {{1, stored}, {2, shader}});
    NerraTest::PersistentManagerFixture::Forget({stored, shader});

    const std::vector<int> ids = files->LoadFileAndAwake(path, 2);
    ScriptMapper* loaded = dynamic_cast<ScriptMapper*>(Object::FindLoadedObject(ids[0]));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetShaders().m_ObjectToName.size(), 1u);
    Shader* found = loaded->FindShader("Mapped");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetInstanceID(), ids[1]);
    EXPECT_TRUE(found->IsSupported());
}

TEST_P(ShaderAssetTest, TheBuiltinShaderSourcesRunOnTheDevice)
{
    for (const char* source : {"Internal-ErrorShader.shader", "Diffuse.shader"})
    {
        const std::string text = NerraTest::BuiltinShaderSource(source);
        ASSERT_FALSE(text.empty()) << source;
        NerraTest::LogCapture log;
        Shader* shader = Make(text);
        EXPECT_TRUE(shader->IsSupported()) << source << "\n" << log.ConsoleText();
        EXPECT_NE(shader->GetFirstPassState(), nullptr) << source;
        EXPECT_EQ(log.Count(), 0u) << source << "\n" << log.ConsoleText();
    }
    Shader* diffuse = shaders.back().get();
    EXPECT_STREQ(diffuse->GetName(), "Diffuse");
    Prismal::PropertySheet* sheet = diffuse->MakePropertySheet();
    ASSERT_NE(sheet, nullptr);
    const Vector4f* color = sheet->FindVector(InternPropertyName("_Color"));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->x, 1.0f);
    EXPECT_NE(sheet->FindTextureEntry(InternPropertyName("_MainTex")), nullptr);
    sheet->Release();
}

TEST_P(ShaderAssetTest, CleaningUpTheErrorShaderLeavesNoShaderPointingAtIt)
{
    Shader* failing = Make("Shader \"Failing\" {");
    ASSERT_EQ(failing->GetRuntimeShader(), ErrorRuntime());
    Shader::CleanupErrorShader();
    EXPECT_EQ(Shader::GetSharedErrorRuntimeShader(), nullptr);
    EXPECT_EQ(failing->GetRuntimeShader(), nullptr);
    EXPECT_EQ(errorShader->GetRuntimeShader(), nullptr);
    // Deleting them afterwards frees nothing twice.
    shaders.clear();
}

// Every program the engine and the game's image effects ship builds on the device, and so does its variant
// for each fog mode: the fog code patches into each text (an ES 3 program writes "_glesFragColor").
TEST_P(ShaderAssetTest, EveryShippedProgramBuildsWithItsFogVariants)
{
    std::vector<std::filesystem::path> files;
    for (const char* folder : { "/Runtime/Shaders/Builtin", "/Scripts/ImageEffects/Shaders" })
        for (const auto& entry : std::filesystem::directory_iterator(NerraBuild::Path("source") + folder))
            if (entry.path().extension() == ".shader")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 50u);
    int built = 0;
    for (const std::filesystem::path& file : files)
    {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        NerraTest::LogCapture log;
        Shader* shader = Make(text.str());
        Prismal::RuntimeShader* runtime = shader->GetRuntimeShader();
        ASSERT_NE(runtime, nullptr);
        ASSERT_NE(runtime, ErrorRuntime()) << log.ConsoleText();
        for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
        {
            const Prismal::SubShader& subShader = runtime->GetSubShader(s);
            for (int p = 0; p < subShader.GetPassCount(); ++p)
                for (Prismal::Program* program : subShader.GetPass(p)->m_State.programs)
                    for (size_t v = 0; program != nullptr && v < program->GetSubProgramCount(); ++v)
                    {
                        Prismal::SubProgram* sub = program->GetSubProgram(v);
                        auto* glsl = dynamic_cast<Nerra::GlslGpuProgramGLES*>(sub->GetGpuProgram());
                        if (glsl == nullptr || !glsl->IsSupported())
                            continue;
                        ++built;
                        for (int mode = Nerra::kFogLinear; mode <= Nerra::kFogExp2; ++mode)
                        {
                            Nerra::GpuProgramParameters params;
                            EXPECT_EQ(Nerra::CreateGlslFogVariant(*glsl, mode, params, &sub->GetChannels()), mode)
                                << "subshader " << s << " pass " << p << " variant " << v << " fog mode " << mode;
                        }
                    }
        }
        EXPECT_EQ(log.ConsoleText().find("failed to patch fog"), std::string::npos) << log.ConsoleText();
        EXPECT_EQ(log.Count(LogType_Error), 0u) << log.ConsoleText();
    }
    // Programs of either device's kind were found in the files.
    EXPECT_GE(built, 50);
}
