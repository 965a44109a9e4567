/*
 * Builds runtime shaders from shader text and checks the result, first as a model of subshaders,
 * passes, tags and messages, then as pixels. The text goes through ParseAndBuildShader, the parse
 * tree is deleted, and PostLoad then settles what depends on the whole shader, such as the active
 * subshader. Build tests run on an ES 2 and an ES 3 device, while the drawing tests use ES 2.
 * Shaders that a text refers to by name come from a ShaderSet, which must outlive the build that
 * searches it. Messages arrive by two ways, the ShaderErrors list and the captured log. Some tests
 * switch off global graphics capabilities before they build, and the fixture turns them on again
 * afterwards.
 */
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/Program.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Prismal/ShaderBuilder.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <memory>
#include <string>
#include <vector>

using namespace Prismal;

namespace
{
    struct RuntimeShaderDeleter
    {
        void operator()(RuntimeShader* shader) const { delete shader; }
    };
    // Deleting a runtime shader gives up its references to its passes. A pass that another runtime
    // shader also holds lives on.
    typedef std::unique_ptr<RuntimeShader, RuntimeShaderDeleter> RuntimeShaderPtr;

    // The given shaders a build may find, each owning its runtime shader.
    struct ShaderSet
    {
        // The runtime shader is deleted and the pointer cleared before the object goes, so that no
        // Shader is destroyed while it holds a pointer to freed memory.
        ~ShaderSet()
        {
            for (Shader* shader : list)
            {
                delete shader->GetRuntimeShader();
                shader->SetRuntimeShader(nullptr);
                DeleteObject(shader);
            }
        }
        // Takes ownership of the runtime shader, so callers pass the result of release(). A failed
        // build is registered with a null runtime shader, which is why callers check
        // GetRuntimeShader() after adding.
        Shader* Add(const std::string& name, RuntimeShader* runtime)
        {
            NerraTest::EnsureObjectModel();
            Shader* shader = NerraTest::NewObject<Shader>();
            shader->SetShaderName(name);
            shader->SetRuntimeShader(runtime);
            list.push_back(shader);
            return shader;
        }
        ShaderList list;
    };

    // Flattens each entry to one string, such as "warning -1: No subshaders can run on this
    // graphics card", so that a test compares kind, line, text and order at once.
    std::vector<std::string> Messages(const ShaderErrors& errors)
    {
        std::vector<std::string> out;
        for (const ShaderErrors::ShaderError& error : errors.GetErrors())
            out.push_back(std::string(error.warning ? "warning " : "error ") + std::to_string(error.line) + ": " +
                          error.message);
        return out;
    }

    // The first subshader has two passes named BASE, so a lookup that stops at the first match
    // shows up. OTHER exists in the second subshader alone, where UsePass does not look.
    const char* const kMyShader = R"(Shader "MyShader" {
SubShader {
 Pass { Name "BASE" Tags { "LightMode"="ForwardBase" } Color (1,0,0,1) }
 Pass { Name "ADD" Tags { "LightMode"="ForwardAdd" } }
 Pass { Name "BASE" Tags { "LightMode"="Vertex" } }
}
SubShader { Pass { Name "OTHER" } }
})";
}

// On the ES 2 device (false) and the ES 3 device (true).
class RuntimeShaderBuild : public NerraTest::ShaderDeviceTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool AllowES3() const override { return GetParam(); }
    void SetUp() override
    {
        NerraTest::ShaderDeviceTest::SetUp();
        // Platform() is derived from this version, so a device of the other kind would build for
        // the wrong platform. A fatal failure here also keeps the test body from running.
        ASSERT_EQ(context.majorVersion, GetParam() ? 3 : 2);
    }
    void TearDown() override
    {
        // The capabilities are global and outlive the test. They are restored here and not in the
        // tests, because TearDown also runs after an ASSERT has left a test early.
        Nerra::GetGraphicsCaps().hasFixedFunction = true;
        Nerra::GetGraphicsCaps().hasGrabPass = true;
        NerraTest::ShaderDeviceTest::TearDown();
    }

    // The platform number handed to the build, taken from the context that was really created: 11
    // for ES 3, otherwise 8.
    int Platform() const { return context.majorVersion == 3 ? 11 : 8; }

    // Returns null when the build fails, with the reasons in errors. Pass self when the text
    // belongs to a Shader that is itself in the list, so that the build can tell it from the
    // others.
    RuntimeShaderPtr Build(const std::string& text, ShaderList& shaders, Shader* self = nullptr)
    {
        ParserShader* tree = nullptr;
        RuntimeShader* runtime =
            ParseAndBuildShader(text.data(), text.size(), shaders, true, tree, errors, Platform(), self);
        // The tree is the caller's to delete, whether or not a shader came out. It goes before
        // PostLoad, so nothing from there on may point into it.
        delete tree;
        if (runtime)
            runtime->PostLoad();
        return RuntimeShaderPtr(runtime);
    }
    RuntimeShaderPtr Build(const std::string& text)
    {
        ShaderList none;
        // With an empty list no UsePass or Fallback name can be found.
        return Build(text, none);
    }
    // A shader of the given subshader bodies.
    static std::string Subshaders(const std::vector<std::string>& bodies, const std::string& extra = "")
    {
        // The shader is named "T", which the expected log lines quote. The extra text lands after
        // the last subshader and inside the closing brace, where Fallback belongs.
        std::string text = "Shader \"T\" {\n";
        for (const std::string& body : bodies)
            text += "SubShader { " + body + " }\n";
        return text + extra + "}\n";
    }

    // Shared by the builds of one test. The tests count on it holding the messages of the latest
    // build alone: one build leaves a warning here and the next is expected to leave the list
    // empty.
    ShaderErrors errors;
};

// A queue is a name in any case plus an optional signed offset: Transparent-100 is 3000 - 100 =
// 2900. A space may stand before the sign but not after it, so "Overlay +5" is 4005 and "Overlay+
// 5" fails. Text after the digits is ignored, as in "+1abc", while a letter straight after the
// name is refused.
TEST(RenderQueueText, NamesInAnyCaseWithASignedOffset)
{
    const struct
    {
        const char* text;
        bool parses;
        int queue;
    } cases[] = {
        {"Geometry", true, 2000},    {"geometry+1", true, 2001}, {"Transparent-100", true, 2900},
        {"AlphaTest", true, 2450},   {"Overlay +5", true, 4005}, {"BACKGROUND", true, 1000},
        {"Geometry+1abc", true, 2001}, {"GeometryX", false, 0},  {"Overlay+ 5", false, 0},
        {"Foo", false, 0},           {"", false, 0},
    };
    for (const auto& c : cases)
    {
        // A value that no case expects, so a parse that reports success without writing the queue
        // is caught. What a failed parse leaves here is not checked.
        int queue = -7;
        EXPECT_EQ(ParseRenderQueue(c.text, queue), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }
}

TEST_P(RuntimeShaderBuild, LevelOfDetailPicksTheActiveSubshader)
{
    RuntimeShaderPtr shader = Build(Subshaders({"LOD 300 Pass { }", "LOD 100 Pass { }"}));
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->m_ActiveSubShader, 0);   // global maximum
    // PostLoad makes the choice, so it is run again after the limit changes. LOD 300 is above 200
    // and LOD 100 is within it, which gives subshader 1.
    shader->m_MaximumLOD = 200;
    shader->PostLoad();
    EXPECT_EQ(shader->m_ActiveSubShader, 1);
    shader->m_MaximumLOD = 50;
    shader->PostLoad();
    EXPECT_EQ(shader->m_ActiveSubShader, 0);   // none within: the first
}

TEST_P(RuntimeShaderBuild, RenderPathsFollowTheLightModesAndGiveWayToEarlierPaths)
{
    const struct
    {
        std::vector<std::string> subshaders;
        // The subshader index serving each render path, or -1 for none. Position i goes with bit 1
        // << i of m_RenderPathFlags.
        int paths[4];
    } cases[] = {
        {{"Pass { }"}, {0, -1, 0, -1}},
        {{"Pass { Tags { LightMode=ForwardBase } }", "Pass { Tags { LightMode=Vertex } }"}, {1, -1, 0, -1}},
        {{"Pass { Tags { LightMode=Vertex } }", "Pass { Tags { LightMode=ForwardBase } }"}, {0, -1, -1, -1}},
        {{"Pass { Tags { LightMode=VertexLM } }", "Pass { Tags { LightMode=Vertex } }"}, {1, 0, -1, -1}},
        {{"Pass { Tags { LightMode=PrePassBase } } Pass { Tags { LightMode=ForwardBase } }"}, {-1, -1, 0, 0}},
    };
    // ForwardBase before Vertex serves both paths, giving 1 for path 0 and 0 for path 2. In the
    // reverse order path 2 gets -1, because the earlier subshader already serves a path of lower
    // index.
    for (const auto& c : cases)
    {
        RuntimeShaderPtr shader = Build(Subshaders(c.subshaders));
        ASSERT_TRUE(shader);
        for (int path = 0; path < 4; ++path)
            EXPECT_EQ(shader->m_PathSubShaders[path], c.paths[path]) << c.subshaders[0] << " path " << path;
    }
    RuntimeShaderPtr always = Build(Subshaders({"Pass { }"}));
    // 5 is 1 << 0 | 1 << 2: a pass without a light mode serves paths 0 and 2, in line with the
    // first case above.
    EXPECT_EQ(always->GetSubShader(0).m_RenderPathFlags, 5);
}

TEST_P(RuntimeShaderBuild, QueueIgnoreProjectorAndTagsOfTheActiveSubshader)
{
    NerraTest::LogCapture log;
    RuntimeShaderPtr shader = Build(Subshaders(
        {"Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\"=\"TRUE\" \"ForceNoShadowCasting\"=\"true\" } Pass { }",
         "Tags { \"QUEUE\"=\"Geometry+1\" } Pass { }"}));
    ASSERT_TRUE(shader);
    // The shader's own queue and projector flag come from the active subshader, here the first.
    // The second keeps its 2001, which is asked for by index.
    EXPECT_EQ(shader->m_Queue, 3000);
    EXPECT_TRUE(shader->m_IgnoreProjector);
    EXPECT_FALSE(shader->GetSubShader(0).m_CastsShadows);
    EXPECT_EQ(shader->GetSubShaderQueue(0), 3000);
    EXPECT_EQ(shader->GetSubShaderQueue(1), 2001);
    // Tags are found whatever their case: the text has "Queue" and "Transparent", the lookup uses
    // lower case.
    EXPECT_EQ(shader->GetTag(GetShaderTag("queue"), true), GetShaderTag("transparent"));
    EXPECT_EQ(shader->GetTag(GetShaderTag("RenderType"), false), -1);

    RuntimeShaderPtr bad = Build(Subshaders({"Tags { Queue=Foo } Pass { }"}));
    // An unknown queue name does not fail the build. The subshader records -1 for "no queue" and
    // the shader takes 2000, the number of Geometry.
    EXPECT_EQ(bad->m_Queue, 2000);
    EXPECT_EQ(bad->GetSubShader(0).m_Queue, -1);
    // The capture runs from the start of the test, so a count of two also shows that the first
    // build logged no error.
    EXPECT_EQ(log.Count(LogType_Error), 2u);   // the subshader's and the shader's
    EXPECT_TRUE(log.HasError("Undefined Queue: 'Foo'"));
}

TEST_P(RuntimeShaderBuild, LightModesShadowPassesAndOptions)
{
    NerraTest::LogCapture log;
    RuntimeShaderPtr shader = Build(Subshaders(
        {"Pass { Tags { LightMode=Bogus } } Pass { Tags { \"RequireOptions\"=\"SoftVegetation\" } Lighting On }"
         " Pass { Tags { LightMode=shadowcaster } } Pass { Tags { LightMode=ShadowCollector } }"
         " Pass { Tags { LightMode=ForwardAdd } }"}));
    ASSERT_TRUE(shader);
    const SubShader& sub = shader->GetSubShader(0);
    // An unknown light mode is logged and the pass is kept as an Always pass.
    EXPECT_TRUE(log.HasError("Invalid lightMode: Bogus"));
    EXPECT_EQ(sub.GetPass(0)->GetLightMode(), kLightModeAlways);
    // This pass names no light mode. Its Lighting On is what makes it a Vertex pass and not an
    // Always pass.
    EXPECT_EQ(sub.GetPass(1)->GetLightMode(), kLightModeVertex);
    EXPECT_TRUE(sub.GetPass(1)->HasSoftVegetation());
    // The shadow passes are remembered by their position in the subshader, counted from 0.
    EXPECT_EQ(sub.m_ShadowCasterPass, 2);
    EXPECT_EQ(sub.m_ShadowCollectorPass, 3);
    EXPECT_TRUE(IsShadowPass(*sub.GetPass(2)));
    EXPECT_FALSE(IsShadowPass(*sub.GetPass(1)));
    EXPECT_TRUE(sub.m_HasForwardAddPass);
    EXPECT_FALSE(sub.m_ForwardAddShadows);
    // An Always pass alone would give 5. Beside a Vertex pass it no longer adds bit 2, and neither
    // does a ForwardAdd pass that has no ForwardBase, so bit 0 is left.
    EXPECT_EQ(sub.m_RenderPathFlags, 1);
}

TEST_P(RuntimeShaderBuild, UsePassTakesEveryPassOfThatNameFromTheFirstSubshader)
{
    ShaderSet given;
    Shader* my = given.Add("MyShader", Build(kMyShader).release());
    ASSERT_NE(my->GetRuntimeShader(), nullptr);
    // A plain pointer, kept to compare identity and reference counts. The set's MyShader holds a
    // reference for the whole test, so the pointer stays valid after the second shader is gone.
    Pass* base = my->GetRuntimeShader()->GetSubShader(0).GetPass(0);

    RuntimeShaderPtr shader = Build(Subshaders({"UsePass \"MyShader/BASE\" Pass { Name \"OWN\" }",
                                                "UsePass \"MyShader/NONE\"", "UsePass \"MyShader/OTHER\"",
                                                "Pass { Name \"LAST\" }"}),
                                    given.list);
    ASSERT_TRUE(shader);
    // Four subshaders go in and two remain. NONE does not exist and OTHER is not in MyShader's
    // first subshader, so those two end up without passes and are dropped.
    ASSERT_EQ(shader->GetSubShaderCount(), 2);
    const SubShader& first = shader->GetSubShader(0);
    // Both BASE passes of MyShader, taken in their order, followed by the subshader's own pass.
    ASSERT_EQ(first.GetPassCount(), 3);
    // The same object and not a copy, hence the count of 2 below: one reference from each shader.
    EXPECT_EQ(first.GetPass(0), base);
    EXPECT_EQ(first.GetPass(1)->GetName(), "BASE");
    EXPECT_EQ(first.GetPass(2)->GetName(), "OWN");
    EXPECT_EQ(base->GetRefCount(), 2);
    EXPECT_EQ(shader->GetSubShader(1).GetPass(0)->GetName(), "LAST");
    shader.reset();
    EXPECT_EQ(base->GetRefCount(), 1);
}

TEST_P(RuntimeShaderBuild, AUsePassShaderNameIsTakenAtFullLength)
{
    // If the name were cut anywhere on its way to the lookup, it would no longer match the
    // registered shader and the subshader would lose its one pass.
    const std::string longName(300, 'L');
    ShaderSet given;
    given.Add(longName, Build("Shader \"" + longName + "\" { SubShader { Pass { Name \"P\" } } }").release());
    ASSERT_NE(given.list[0]->GetRuntimeShader(), nullptr);
    RuntimeShaderPtr shader = Build(Subshaders({"UsePass \"" + longName + "/P\""}), given.list);
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->GetSubShader(0).GetPass(0)->GetName(), "P");
}

TEST_P(RuntimeShaderBuild, AUsePassOfTheShaderBeingBuiltFindsNothing)
{
    // The shader's own runtime shader is already freed while it is rebuilt: it must not be read.
    ShaderSet given;
    // The object is registered under "T", the name the text also has, so a lookup by name alone
    // would reach the bad pointer. Only passing self to the build tells the two apart.
    Shader* self = given.Add("T", new RuntimeShader());
    delete self->GetRuntimeShader();
    self->SetRuntimeShader(reinterpret_cast<RuntimeShader*>(uintptr_t(0x10)));   // freed, never to be read
    RuntimeShaderPtr shader = Build(Subshaders({"UsePass \"T/BASE\"", "Pass { Name \"BASE\" }"}, "Fallback \"T\"\n"),
                                    given.list, self);
    // Must come before the ASSERT, which may leave the function: the set's destructor deletes
    // whatever the runtime pointer holds, and 0x10 is no object.
    self->SetRuntimeShader(nullptr);
    ASSERT_TRUE(shader);
    // The first subshader's UsePass found nothing, so it was dropped and the second moved to index
    // 0.
    EXPECT_EQ(shader->GetSubShaderCount(), 1);
    EXPECT_EQ(shader->GetSubShader(0).GetPass(0)->GetName(), "BASE");
    EXPECT_TRUE(shader->m_FallbackName.empty());   // its own name: refused with a warning
}

TEST_P(RuntimeShaderBuild, FallbackSubshadersAreSharedCopiesAndMissingOnesAreReported)
{
    ShaderSet given;
    Shader* my = given.Add("MyShader", Build(kMyShader).release());
    Pass* base = my->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    NerraTest::LogCapture log;
    RuntimeShaderPtr shader = Build(
        "Shader \"T\" { SubShader { Tags { Queue=Overlay } Pass { } } Fallback \"MyShader\" "
        "Dependency \"AddPassShader\" = \"Missing/Shader\" }",
        given.list);
    ASSERT_TRUE(shader);
    // One subshader of its own, then the two of MyShader appended behind it.
    ASSERT_EQ(shader->GetSubShaderCount(), 3);
    EXPECT_EQ(shader->GetSubShader(1).GetPass(0), base);
    EXPECT_EQ(base->GetRefCount(), 2);
    // A fallback subshader without a Queue tag keeps -1. Asking the shader for its queue then
    // yields the shader's own, Overlay's 4000.
    EXPECT_EQ(shader->GetSubShader(1).m_Queue, -1);
    EXPECT_EQ(shader->GetSubShaderQueue(1), 4000);
    EXPECT_EQ(shader->GetSubShader(1).m_RenderPathFlags, 1 << 2 | 1 << 0);
    ASSERT_NE(shader->GetDependency("AddPassShader"), nullptr);
    // The dependency keeps the name from the text even though no such shader was found. The miss
    // is logged once and does not fail the build.
    EXPECT_EQ(*shader->GetDependency("AddPassShader"), "Missing/Shader");
    EXPECT_EQ(log.ConsoleText(), "Shader 'T': dependency 'AddPassShader' shader 'Missing/Shader' not found\n");

    log.Clear();
    // Names are compared with case here: "t" is not refused as the shader's own name "T", but
    // looked up and reported missing.
    RuntimeShaderPtr caseDiffers = Build("Shader \"T\" { SubShader { Pass { } } Fallback \"t\" }", given.list);
    ASSERT_TRUE(caseDiffers);
    EXPECT_EQ(caseDiffers->m_FallbackName, "t");
    EXPECT_EQ(log.ConsoleText(), "Shader 'T': fallback shader 't' not found\n");
    // A missing fallback goes to the console and not to the errors list.
    EXPECT_TRUE(errors.IsEmpty());
}

TEST_P(RuntimeShaderBuild, WithoutFixedFunctionPassesWithoutProgramsAreRemoved)
{
    // Set before building, since the support check that removes passes runs as part of the build.
    Nerra::GetGraphicsCaps().hasFixedFunction = false;
    NerraTest::LogCapture log;
    const std::string noProgram = "Pass { Name \"P\" }";
    const std::string shadow = "Pass { Name \"S\" Tags { LightMode=ShadowCaster } }";

    RuntimeShaderPtr onlyShadow = Build(Subshaders({noProgram + shadow}));
    ASSERT_TRUE(onlyShadow);
    // Neither pass has a program. P is removed, but the shadow caster stays in m_Passes, which
    // keeps the subshader and so the shader alive.
    EXPECT_TRUE(onlyShadow->GetSubShader(0).m_OnlyShadowPassesLeft);
    EXPECT_EQ(onlyShadow->GetSubShader(0).m_Passes.size(), 1u);
    EXPECT_EQ(onlyShadow->GetSubShader(0).GetPassCount(), 0);   // the shadow pass is kept, not counted
    EXPECT_EQ(log.ConsoleText(),
              "WARNING: Shader Unsupported: 'T' - Pass 'P' has no shader programs (Fixed-Function not supported)\n"
              "WARNING: Shader Unsupported: 'T' - Pass 'P' removed.\n"
              "WARNING: Shader Unsupported: 'T' - Pass 'S' has no shader programs (Fixed-Function not supported)\n");

    log.Clear();
    RuntimeShaderPtr none = Build(Subshaders({noProgram}));
    EXPECT_FALSE(none);
    EXPECT_NE(log.ConsoleText().find("WARNING: Shader Unsupported: 'T' - All passes removed\n"), std::string::npos);
    EXPECT_EQ(Messages(errors), std::vector<std::string>{"warning -1: No subshaders can run on this graphics card"});

    // Fallback Off says that having no usable subshader is acceptable: the build still returns
    // null, but without the warning seen above.
    RuntimeShaderPtr off = Build(Subshaders({noProgram}, "Fallback Off\n"));
    EXPECT_FALSE(off);
    EXPECT_TRUE(errors.IsEmpty());
}

TEST_P(RuntimeShaderBuild, OnAFixedFunctionDeviceAnUnsupportedPassDropsItsSubshader)
{
    // Too many texture stages for the device's combiners.
    std::string stages;
    for (int i = 0; i < Nerra::GetGraphicsCaps().maxVertexAttribs; ++i)
        stages += "SetTexture [_T] { } ";
    NerraTest::LogCapture log;
    // In the first subshader an ordinary pass fails and takes the whole subshader with it,
    // including its shadow pass. In the second the failing pass is a VertexLMRGBM one, which is
    // removed by itself and leaves Q.
    RuntimeShaderPtr shader = Build(
        Subshaders({"Pass { Name \"P\" " + stages + "} Pass { Name \"S\" Tags { LightMode=ShadowCaster } }",
                    "Pass { Name \"RGBM\" Tags { LightMode=VertexLMRGBM } " + stages + "} Pass { Name \"Q\" }"}));
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->GetSubShaderCount(), 1);
    const SubShader& left = shader->GetSubShader(0);
    ASSERT_EQ(left.m_Passes.size(), 1u);   // the lightmap pass went silently
    EXPECT_EQ(left.GetPass(0)->GetName(), "Q");
    // One line for each pass with too many stages. Dropping the pass or the subshader adds no line
    // of its own.
    EXPECT_EQ(log.ConsoleText(), "WARNING: Shader Unsupported: 'T' - Invalid texture combiner\n"
                                 "WARNING: Shader Unsupported: 'T' - Invalid texture combiner\n");
}

TEST_P(RuntimeShaderBuild, UnloadingGpuResourcesKeepsTheModel)
{
    RuntimeShaderPtr shader = Build(Subshaders({"Pass { SetTexture [_MainTex] { combine texture } }"}));
    ASSERT_TRUE(shader);
    // The reference stays good across the unload, which frees what was made for the device and
    // leaves the pass objects in place.
    Pass& pass = *shader->GetSubShader(0).GetPass(0);
    ASSERT_NE(pass.m_TextureCombiners, nullptr);   // made by the support check
    shader->UnloadGpuResources();
    EXPECT_EQ(pass.m_TextureCombiners, nullptr);
    EXPECT_EQ(shader->GetSubShader(0).GetPassCount(), 1);
    // IsSupported does more than answer: it makes the missing combiners again, which the next
    // check relies on.
    EXPECT_TRUE(pass.IsSupported(shader->m_DefaultProperties));
    EXPECT_NE(pass.m_TextureCombiners, nullptr);
}

namespace
{
    // One pass whose vertex slot holds an ES 2 and an ES 3 variant of a colour program; the device keeps its own.
    const char* const kProgramShader = R"(Shader "Programs" {
Properties { _Color ("Colour", Color) = (0,0,1,1) }
SubShader { Pass { Name "GLSL" Cull Off ZWrite Off ZTest Always
 Program "vp" {
  SubProgram "gles " { "!!GLES
uniform lowp vec4 _Color;
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = _Color; }
#endif
" }
  SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 color;
void main() { color = _Color; }
#endif
" }
 }
} }
SubShader { Pass { Name "FF" } }
})";
}

TEST_P(RuntimeShaderBuild, ProgramsOfTheDevicesOwnKindAreBuilt)
{
    NerraTest::LogCapture log;
    RuntimeShaderPtr shader = Build(kProgramShader);
    ASSERT_TRUE(shader);
    // With fixed function both subshaders survive, the second having no program at all. The log is
    // printed on failure because it names what was removed.
    ASSERT_EQ(shader->GetSubShaderCount(), 2) << log.ConsoleText();
    const Pass& pass = *shader->GetSubShader(0).GetPass(0);
    ASSERT_NE(pass.m_State.programs[kPassVertexSlot], nullptr);
    EXPECT_TRUE(pass.m_State.programs[kPassVertexSlot]->IsSupported());
    EXPECT_EQ(pass.m_State.programs[kPassVertexSlot]->GetRefCount(), 1);   // the builder's reference is gone
    EXPECT_NE(pass.m_ProgramChannelMask, 0);
    // _Color is a uniform of the program and appears in no fixed-function command of the pass, so
    // it must have been gathered from the program.
    EXPECT_EQ(pass.m_ReferencedProperties.names.count(InternPropertyName("_Color")), 1u);
    EXPECT_TRUE(errors.IsEmpty()) << Messages(errors).size();

    // Without fixed function the program pass lacks a fragment program too; both subshaders go.
    Nerra::GetGraphicsCaps().hasFixedFunction = false;
    log.Clear();
    // Null this time, as no pass of either subshader is left. The two log lines checked next name
    // the passes that went.
    EXPECT_FALSE(Build(kProgramShader));
    EXPECT_NE(log.ConsoleText().find("Pass 'GLSL' removed.\n"), std::string::npos);
    EXPECT_NE(log.ConsoleText().find("Pass 'FF' removed.\n"), std::string::npos);
}

TEST_P(RuntimeShaderBuild, GrabPassesNeedRenderTexturesAndGrabbing)
{
    RuntimeShaderPtr shader = Build(Subshaders({"GrabPass { \"_Behind\" } GrabPass { Name \"G\" }"}));
    ASSERT_TRUE(shader);
    const SubShader& sub = shader->GetSubShader(0);
    EXPECT_EQ(sub.GetPass(0)->GetKind(), Pass::kGrab);
    // A bare string inside GrabPass names the texture, whereas Name names the pass. Without the
    // string the texture name is -1.
    EXPECT_EQ(sub.GetPass(0)->m_GrabTextureName, InternPropertyName("_Behind"));
    EXPECT_EQ(sub.GetPass(1)->m_GrabTextureName, -1);
    EXPECT_EQ(sub.GetPass(1)->GetName(), "G");

    Nerra::GetGraphicsCaps().hasGrabPass = false;
    NerraTest::LogCapture log;
    // The one pass cannot run without grabbing, so its subshader goes and nothing is left to
    // return.
    EXPECT_FALSE(Build(Subshaders({"GrabPass { }"}, "Fallback Off\n")));
}

TEST_P(RuntimeShaderBuild, DefaultsAndReferencedProperties)
{
    RuntimeShaderPtr shader = Build(R"(Shader "T" {
Properties {
 _Color ("C", Color) = (1,0.5,0.25,1)
 _Value ("V", Float) = 1
 _Value ("V again", Range (0,4)) = 3
 _Dir ("D", Vector) = (1,2,3,4)
 _MainTex ("T", 2D) = "white" { TexGen SphereMap Matrix [_Rot] }
 _ZWrite ("Z", Float) = 1
}
SubShader { Pass {
 ZWrite [_ZWrite] Offset [_ZWrite], [_ZWrite] Cull [_Cull]
 Color [_Color]
 Material { Diffuse ([_R], 1, [_G], 1) }
 SetTexture [_MainTex] { Matrix [_Rot] }
} }
})");
    ASSERT_TRUE(shader);
    const PropertySheet& defaults = *shader->m_DefaultProperties;
    const int color = InternPropertyName("_Color");
    EXPECT_TRUE(defaults.IsColorProperty(color));
    EXPECT_EQ(defaults.FindVector(color)->y, 0.5f);
    // _Value is declared twice, first as 1 and then as a range with default 3. The later
    // declaration wins.
    EXPECT_EQ(*defaults.FindFloat(InternPropertyName("_Value")), 3.0f);
    EXPECT_EQ(defaults.FindVector(InternPropertyName("_Dir"))->w, 4.0f);
    const TexEnv* env = defaults.FindTextureEnv(InternPropertyName("_MainTex"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->m_DefaultName, InternPropertyName("white"));
    EXPECT_EQ(env->m_MatrixName, InternPropertyName("_Rot"));
    // Naming a matrix property in the texture's block means the texture transform can no longer be
    // taken as identity.
    EXPECT_FALSE(env->m_Identity);

    const SubShader& sub = shader->GetSubShader(0);
    const Pass& pass = *sub.GetPass(0);
    EXPECT_EQ(pass.m_State.depthWrite.ref, InternPropertyName("_ZWrite"));
    // A state bound to a property holds the property's name in ref, with val left at 0. A literal
    // fills val instead, as the 1 in Diffuse shows: components of one vector may mix the two.
    EXPECT_EQ(pass.m_State.depthWrite.val, 0.0f);
    EXPECT_EQ(pass.m_State.color.ref, color);
    EXPECT_EQ(pass.m_State.matDiffuse.y.val, 1.0f);
    EXPECT_EQ(pass.m_State.matDiffuse.z.ref, InternPropertyName("_G"));
    // _ZWrite 4 + _Cull 4 + _Color 16 + _R 4 + _G 4 + _MainTex 80 + _Rot 64.
    EXPECT_EQ(pass.m_ReferencedProperties.names.size(), 7u);
    // _ZWrite is used three times in the pass, for ZWrite and both Offset values, yet is counted
    // once. Repeats would make it eight or more bytes too many.
    EXPECT_EQ(pass.m_ReferencedProperties.valueBytes, 176);
    const std::vector<int> expectedOrder = {InternPropertyName("_ZWrite"), InternPropertyName("_Cull")};
    // The order is part of what is checked: colour and material properties first, then render
    // states, then the texture and its matrix.
    const std::vector<int> subShaderOrder = {color,
                                             InternPropertyName("_R"),
                                             InternPropertyName("_G"),
                                             InternPropertyName("_ZWrite"),
                                             InternPropertyName("_Cull"),
                                             InternPropertyName("_MainTex"),
                                             InternPropertyName("_Rot")};
    EXPECT_EQ(std::vector<int>(sub.m_ReferencedProperties.begin(), sub.m_ReferencedProperties.end()), subShaderOrder);
    // The shader's list holds the state properties: _Cull is not a declared float, so the key is per draw.
    EXPECT_EQ(std::vector<int>(shader->m_ReferencedProperties.begin(), shader->m_ReferencedProperties.end()),
              expectedOrder);
    EXPECT_TRUE(pass.m_State.needsPerDrawKey);

    // A new sheet starts with the shader's default values. The caller holds a reference to it and
    // has to release it.
    PropertySheet* sheet = shader->CreatePropertySheet();
    EXPECT_EQ(*sheet->FindFloat(InternPropertyName("_Value")), 3.0f);
    sheet->Release();
}

TEST_P(RuntimeShaderBuild, StatePropertiesHashReadsTheSheetThenDefaults)
{
    PropertySheet* sheet = new PropertySheet();
    dynamic_array<int> names;
    // No names give 0, the key under which the build makes a pass's first device states. A shader
    // without state properties can therefore be drawn with key 0.
    EXPECT_EQ(ComputeStatePropertiesHash(names, sheet), 0u);
    names.push_back(InternPropertyName("_A"));
    names.push_back(InternPropertyName("_B"));
    const uint32_t before = ComputeStatePropertiesHash(names, sheet);
    // The hash follows the values in the sheet and not just the names: giving _B a value changes
    // it, and hashing the untouched sheet again gives the same result.
    sheet->SetFloat(names[1], 2.0f);
    const uint32_t after = ComputeStatePropertiesHash(names, sheet);
    EXPECT_NE(before, after);
    EXPECT_EQ(after, ComputeStatePropertiesHash(names, sheet));
    sheet->Release();
}

TEST_P(RuntimeShaderBuild, FailingTextsGiveTheirGoldenMessages)
{
    const struct
    {
        const char* text;
        // What the errors list must hold, entry for entry. The text expected on the console is
        // kept apart in the next field, since a message goes to one or the other.
        std::vector<std::string> messages;
        std::string console;
        // Messages and success are independent: "/BASE" has an empty shader part and is an error,
        // yet the shader is built from its second subshader. "BASE" has no other subshader to live
        // on and gives null.
        bool built;
    } cases[] = {
        {"Shader \"T\" { SubShader { UsePass \"BASE\" } Fallback Off }",
         {"error -1: UsePass: unable to separate shader/passname part in 'BASE'"}, "", false},
        {"Shader \"T\" { SubShader { UsePass \"/BASE\" } SubShader { Pass { } } }",
         {"error -1: UsePass: unable to separate shader/passname part in '/BASE'"}, "", true},
        {"Shader \"T\" { SubShader { UsePass \"Nowhere/BASE\" } }",
         {"warning -1: No subshaders can run on this graphics card"}, "", false},
        {"Shader \"T\" { SubShader { Pass { } } Fallback \"T\" }",
         {"warning 0: can't fallback to the same shader name 'T'"}, "", true},
        {"Shader \"T\" { SubShader { Pass { } } Fallback \"Gone\" }", {},
         "Shader 'T': fallback shader 'Gone' not found\n", true},
        {"Shader \"T\" { SubShader { Pass { } }", {"error 1: Parse error: syntax error"}, "",
         false},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so that the console text of one does not run into the next.
        NerraTest::LogCapture log;
        RuntimeShaderPtr shader = Build(c.text);
        EXPECT_EQ(bool(shader), c.built) << c.text;
        EXPECT_EQ(Messages(errors), c.messages) << c.text;
        EXPECT_EQ(log.ConsoleText(), c.console) << c.text;
    }
}

// Runs every RuntimeShaderBuild test twice, with false for ES 2 and true for ES 3, and puts the
// device's name at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Devices, RuntimeShaderBuild, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });

namespace
{
    // A pass drawn on the ES 2 device: its colour from a property, its blend factors from two more.
    const char* const kDrawShader = R"(Shader "Draw" {
Properties {
 _Color ("Colour", Color) = (0,1,0,1)
 _Src ("Source", Float) = 1
 _Dst ("Destination", Float) = 0
}
SubShader { Pass { Cull Off ZWrite Off ZTest Always Blend [_Src] [_Dst] Color [_Color] } }
})";
}

class RuntimePassDraw : public NerraTest::ShaderDeviceTest
{
protected:
    bool AllowES3() const override { return false; }
    void SetUp() override
    {
        NerraTest::ShaderDeviceTest::SetUp();
        // Comes after the base SetUp, which has to make the device first. The draws of a test then
        // happen inside this frame.
        device->BeginFrame();
    }

    // The post-loaded runtime shader of a text, or null.
    static RuntimeShaderPtr BuildForDraw(const char* text)
    {
        // Messages are dropped with this local list, so a caller learns of a failed build only by
        // the null result. The 8 passed below is what the other fixture uses for an ES 2 context.
        ShaderErrors errors;
        ShaderList none;
        ParserShader* tree = nullptr;
        RuntimeShaderPtr shader(ParseAndBuildShader(text, strlen(text), none, true, tree, errors, 8, nullptr));
        delete tree;
        if (shader)
            shader->PostLoad();
        return shader;
    }

    // Clears to red, applies the pass and draws a quad over the whole target through the device's buffer.
    std::vector<uint8_t> DrawWith(Pass& pass, uint32_t key, const PropertySheet* sheet)
    {
        // Apply is handed over as a callback because the clear has to come before it and the quad
        // after. The key must be one whose states already exist: 0 from the build, or one given to
        // PrepareStates.
        return NerraTest::DrawPassQuad(*device, [&] { return pass.Apply(key, sheet); });
    }
};

TEST_F(RuntimePassDraw, AppliedPassesDrawTheirSheetsColourAndBlend)
{
    RuntimeShaderPtr shader = BuildForDraw(kDrawShader);
    ASSERT_TRUE(shader);
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);

    const dynamic_array<int>& stateProperties = shader->m_ReferencedProperties;
    ASSERT_EQ(stateProperties.size(), 2u);   // _Src and _Dst, declared floats

    // The states made at build time read the global sheet, which holds neither factor: Zero Zero.
    EXPECT_TRUE(NerraTest::NearRGBA(DrawWith(pass, 0, shader->m_DefaultProperties), 0, 0, 0, 0));

    // The default sheet's colour, with the states prepared for its key.
    const uint32_t defaultKey = ComputeStatePropertiesHash(stateProperties, shader->m_DefaultProperties);
    // The factors are now 1 and 0, that is One Zero: green * 1 + red * 0 leaves pure green.
    shader->PrepareStates(defaultKey, shader->m_DefaultProperties);
    EXPECT_TRUE(NerraTest::NearRGBA(DrawWith(pass, defaultKey, shader->m_DefaultProperties), 0, 255, 0, 255));

    // A material's own sheet: same factors, so the same key.
    PropertySheet* sheet = shader->CreatePropertySheet();
    const float blue[4] = {0, 0, 1, 1};
    sheet->SetVector(InternPropertyName("_Color"), blue);
    const uint32_t opaqueKey = ComputeStatePropertiesHash(stateProperties, sheet);
    // _Color is not a state property, so changing it leaves the key alone. Sheets that differ only
    // in such values share their device states.
    EXPECT_EQ(opaqueKey, defaultKey);
    // This key is already prepared, and the call adds no second entry: the list has three entries
    // further down, not four.
    shader->PrepareStates(opaqueKey, sheet);
    EXPECT_TRUE(NerraTest::NearRGBA(DrawWith(pass, opaqueKey, sheet), 0, 0, 255, 255));

    // Blend Zero One from the sheet: a new state key with its own blend state; the target keeps its red.
    sheet->SetFloat(InternPropertyName("_Src"), 0.0f);
    sheet->SetFloat(InternPropertyName("_Dst"), 1.0f);
    const uint32_t keepKey = ComputeStatePropertiesHash(stateProperties, sheet);
    EXPECT_NE(keepKey, opaqueKey);
    shader->PrepareStates(keepKey, sheet);
    ASSERT_EQ(pass.m_State.deviceStates.size(), 3u);   // key 0 from the build, then one per key
    // Taken after the last PrepareStates of the test, since a further key would add to this list.
    const PassDeviceStates& keep = pass.m_State.deviceStates[2];
    EXPECT_EQ(keep.key, keepKey);
    EXPECT_EQ(keep.blend->srcBlend, Nerra::kBlendZero);
    EXPECT_EQ(keep.blend->dstBlend, Nerra::kBlendOne);
    // The entry of the earlier key is untouched by the new one, so both sheets can go on being
    // drawn.
    EXPECT_EQ(pass.m_State.deviceStates[1].blend->srcBlend, Nerra::kBlendOne);
    // Blue * 0 + red * 1 gives back the red of the clear.
    EXPECT_TRUE(NerraTest::NearRGBA(DrawWith(pass, keepKey, sheet), 255, 0, 0, 255));
    sheet->Release();
}

TEST_F(RuntimePassDraw, AProgramPassDrawsTheColourItsSheetGivesTheProgram)
{
    NerraTest::LogCapture quiet;
    RuntimeShaderPtr shader = BuildForDraw(kProgramShader);
    ASSERT_TRUE(shader);
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    // Makes sure the program pass is drawn. Had its subshader been dropped, the active one would
    // hold the pass FF.
    ASSERT_EQ(pass.GetName(), "GLSL");
    // Key 0 will do, as this pass has constant states and none that read a property. The blue is
    // the default of _Color, (0,0,1,1).
    EXPECT_TRUE(NerraTest::NearRGBA(DrawWith(pass, 0, shader->m_DefaultProperties), 0, 0, 255, 255));
    EXPECT_TRUE(device->IsShaderActive(Nerra::kShaderFragment));

    PropertySheet* sheet = shader->CreatePropertySheet();
    const float yellow[4] = {1, 1, 0, 1};
    sheet->SetVector(InternPropertyName("_Color"), yellow);
    // Same key, other colour: the uniform is read from the sheet at each Apply, so a new value
    // needs no new states.
    EXPECT_TRUE(NerraTest::NearRGBA(DrawWith(pass, 0, sheet), 255, 255, 0, 255));
    sheet->Release();
}
