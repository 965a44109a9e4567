/*
 * Runs a GLES device over a small headless context and checks it in three ways: the values and
 * cached state it keeps on the CPU, the GL calls seen by a recorder, and pixels read back from a
 * framebuffer. The fixture makes a fresh context and device for each test and installs the device
 * globally, then undoes this in reverse. Callbacks and hooks report into one shared event list,
 * which the tests that use it clear first. Tests that wrap a framebuffer in surfaces need an ES 3
 * context. The projection matrix test at the end needs no device.
 */
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::GLESCallRecorder;

namespace
{
    // A device over the headless context, as the player makes it.
    class DeviceTest : public ::testing::Test
    {
    protected:
        // The context comes first because its major version decides which device is made. If it
        // can't be created, the fatal assertion leaves device null and gtest skips the test body,
        // but TearDown still runs.
        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(CreateHeadlessGLContext(context, 8, 8, true, error)) << error;
            device.reset(context.majorVersion == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
            SetGfxDevice(device.get());
        }
        void TearDown() override
        {
            // The global pointer is cleared before the object it names is destroyed, and the
            // device goes before the context it was made over.
            SetGfxDevice(nullptr);
            device.reset();
            DestroyHeadlessGLContext(context);
        }

        // A framebuffer with a colour texture of the given size.
        GLuint MakeTarget(int w, int h, GLuint& texture)
        {
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            // The default minifying filter expects mipmaps, and with only level 0 uploaded the
            // texture would be incomplete and could not be sampled. Nearest filtering also keeps
            // texel edges hard, which the blit test relies on for exact colours.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            GLuint fb = 0;
            glGenFramebuffers(1, &fb);
            // The new framebuffer is still bound when this returns, while the texture is unbound
            // again. The caller owns both names and has to delete them.
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            glBindTexture(GL_TEXTURE_2D, 0);
            return fb;
        }

        // The shell's framebuffer with its surfaces made the back buffer, as the shell does on ES 3.
        void UseAsBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint fb)
        {
            // Ties the surfaces to the existing framebuffer before the device takes them as its
            // back buffer. The cast below is unchecked, so callers first assert that the context
            // is ES 3.
            GetFramebufferForSystemGLES30(color, depth, fb);
            static_cast<GfxDeviceGLES30&>(*device).SetBackBufferSurfacesGLES30(color, depth);
        }

        HeadlessGLContext context;
        std::unique_ptr<GfxDeviceGLES> device;
    };

    // The callbacks and hooks in these tests capture nothing, so they write to this list instead.
    // It outlives each test and must be cleared before use.
    std::vector<std::string> g_Events;
}

TEST_F(DeviceTest, ConstructionSetsTheBaseFields)
{
    EXPECT_EQ(device->GetRenderer(), context.majorVersion == 3 ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20);
    EXPECT_TRUE(device->IsThreadable());
    EXPECT_FALSE(device->IsRecording());
    EXPECT_TRUE(device->UsesOpenGLTextureCoords());
    EXPECT_TRUE(device->PresentsAtFrameEnd());
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        for (const BuiltinShaderParamIndex& entry : device->GetBuiltinParamIndices(stage).entries)
        {
            EXPECT_FALSE(entry.IsPresent());
            EXPECT_EQ(entry.rows, 0);
            EXPECT_EQ(entry.cbID, -1);
        }
    // The fixed-function values are reset; light positions keep x = 1.
    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFColor), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFMatDiffuse), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + 7), Vector4f(1, 0, 0, 0));
    // A new device is in neither a fog mode nor the disabled state: DisableFog stores kFogDisabled
    // with density 0, so these starting values can be told apart from it.
    EXPECT_EQ(device->GetFogParams().mode, kFogUnknown);
    EXPECT_EQ(device->GetFogParams().density, -1.0f);
}

// Equal descriptions must give the same pointer, which lets a state be compared by address. Each
// unequal pair here differs in a single field, so a lookup that left that field out would return
// the wrong object.
TEST_F(DeviceTest, StateObjectsAreInternedByTheWholeDescription)
{
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    GfxBlendState same = blend;
    GfxBlendState alphaToMask = blend;
    alphaToMask.alphaToMask = true;
    EXPECT_EQ(device->CreateBlendState(blend), device->CreateBlendState(same));
    EXPECT_NE(device->CreateBlendState(blend), device->CreateBlendState(alphaToMask));
    EXPECT_TRUE(device->CreateBlendState(blend)->BlendingEnabled());
    EXPECT_FALSE(device->CreateBlendState(GfxBlendState())->BlendingEnabled());

    GfxDepthState depth;
    EXPECT_EQ(device->CreateDepthState(depth), device->CreateDepthState(GfxDepthState()));
    depth.depthWrite = false;
    EXPECT_NE(device->CreateDepthState(depth), device->CreateDepthState(GfxDepthState()));
    GfxStencilState stencil;
    stencil.stencilFuncBack = kFuncEqual;
    EXPECT_NE(device->CreateStencilState(stencil), device->CreateStencilState(GfxStencilState()));
    GfxRasterState raster;
    raster.slopeScaledDepthBias = 1.0f;
    // A slope bias alone, with the other fields at their defaults, is enough to turn polygon
    // offset on.
    EXPECT_TRUE(raster.PolygonOffsetEnabled());
    EXPECT_NE(device->CreateRasterState(raster), device->CreateRasterState(GfxRasterState()));
}

TEST_F(DeviceTest, SettersSkipGLWhenNothingChanges)
{
    GfxBlendState desc;
    desc.srcBlend = kBlendSrcAlpha;
    desc.dstBlend = kBlendOneMinusSrcAlpha;
    const DeviceBlendState* blend = device->CreateBlendState(desc);
    const DeviceDepthState* depth = device->CreateDepthState(GfxDepthState());
    // These first calls fill the device's cache. They come before the recorder exists, so the
    // recorder sees just the repeats, which must not reach GL at all.
    device->SetBlendState(blend, 0.5f);
    device->SetDepthState(depth);
    device->SetTexture(kShaderFragment, 1, 1, TextureID(), kTexDim2D, 0.0f);

    GLESCallRecorder recorder;
    device->SetBlendState(blend, 0.5f);
    device->SetDepthState(depth);
    device->SetTexture(kShaderFragment, 1, 1, TextureID(), kTexDim2D, 0.0f);
    EXPECT_TRUE(recorder.Calls().empty());

    // Another alpha reference applies the state again; only what differs reaches GL.
    device->SetBlendState(blend, 0.25f);
    // The pointer is the same but the reference went from 0.5 to 0.25, so the new value is stored.
    // Blending was already on, hence no glEnable.
    EXPECT_EQ(static_cast<GfxDeviceGLES20&>(*device).GetGLCache().alphaRef, 0.25f);
    EXPECT_TRUE(recorder.CallsTo("glEnable").empty());
    // Dropping the earlier calls makes the count of one below belong to the switch to the default
    // state, which has blending off.
    recorder.Clear();
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.25f);
    ASSERT_EQ(recorder.CallsTo("glDisable").size(), 1u);
    EXPECT_EQ(recorder.CallsTo("glDisable")[0].args[0], std::to_string(GL_BLEND));
}

TEST_F(DeviceTest, ClearReadsBackAndTheRecorderShowsItsCalls)
{
    GLuint texture = 0;
    const GLuint fb = MakeTarget(4, 4, texture);
    ASSERT_EQ(context.majorVersion, 3);
    RenderSurfaceBase* color = CreateBackBufferColorSurfaceGLES30(nullptr, texture, 0, 4, 4, true, 1, false);
    // No depth surface is given, yet the clear asks for depth too, and both bits are expected in
    // the glClear mask.
    UseAsBackBuffer(color, nullptr, fb);

    GLESCallRecorder recorder;
    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    const float rgba[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor | kGfxClearDepth, rgba, 1.0f, 0);
    device->EndFrame();

    // Up to the clear (the frame's end invalidates depth after it).
    std::vector<std::string> names = recorder.Names();
    // Searching backwards finds the last glClear, and base() of that reverse iterator points one
    // past it, so the erase keeps glClear as the final name. From A, glClear, B it leaves A,
    // glClear. With no glClear at all, everything is erased and the size assertion fails.
    names.erase(std::find(names.rbegin(), names.rend(), "glClear").base(), names.end());
    // The frame's first clear opened every mask: the colour mask is not set again.
    const std::vector<std::string> expected = {"glClearColor", "glDepthFunc", "glDisable", "glDepthMask",
                                               "glClearDepthf", "glClear"};
    ASSERT_GE(names.size(), expected.size());
    // Only the last six names are compared, so calls made earlier in the frame may vary without
    // failing the test.
    EXPECT_EQ(std::vector<std::string>(names.end() - expected.size(), names.end()), expected);
    const NerraTest::GLCall clear = recorder.CallsTo("glClear").back();
    EXPECT_EQ(clear.args[0], std::to_string(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(recorder.CallsTo("glClearColor").back().args, (std::vector<std::string>{"1", "0.5", "0", "1"}));

    uint8_t pixel[4] = {};
    ASSERT_TRUE(device->CaptureScreenshot(1, 1, 1, 1, pixel));
    EXPECT_EQ(pixel[0], 255);
    // 0.5 * 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);

    device->DestroyRenderSurface(color);
    glDeleteFramebuffers(1, &fb);
    glDeleteTextures(1, &texture);
}

TEST_F(DeviceTest, TexturesResolveThroughTheIDMap)
{
    const TextureID id = device->CreateTextureID();
    // A new id has no GL texture behind it yet and resolves to 0. The name appears once
    // SetTextureParams has run for the id.
    EXPECT_EQ(device->GetTextureGLName(id), 0u);
    device->SetTextureParams(id, kTexDim2D, kTexFilterTrilinear, 1, 1, true, 0);
    const uint32_t name = device->GetTextureGLName(id);
    EXPECT_NE(name, 0u);
    EXPECT_EQ(device->GetNativeTexturePointer(id), name);
    device->SetTexture(kShaderFragment, 2, 2, id, kTexDim2D, 0.0f);
    const GfxDeviceGLES20& gles = static_cast<GfxDeviceGLES20&>(*device);
    EXPECT_EQ(gles.GetGLCache().activeUnit, 2);
    EXPECT_EQ(gles.GetTextureUnit(2).texture, int(name));

    device->DeleteTexture(id);
    EXPECT_EQ(device->GetTextureGLName(id), 0u);
    // Deleting must also drop the name from the unit's cached binding. GL may hand out a deleted
    // name again, and a stale entry could then make the cache skip a bind that is needed.
    EXPECT_NE(gles.GetTextureUnit(2).texture, int(name));
    // Unregistered and reserved ids bind no texture.
    device->SetTexture(kShaderFragment, 2, 2, TextureID(0xFFFFFFFFu), kTexDim2D, 0.0f);
    EXPECT_NE(gles.GetTextureUnit(2).texture, int(name));
}

TEST_F(DeviceTest, MatricesWriteTheirBuiltinValues)
{
    Matrix4x4f view, projection;
    view.SetTranslate(Vector3f(1, 2, 3));
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    Matrix4x4f world;
    world.SetScale(Vector3f(2, 2, 2));
    device->SetProjectionMatrix(projection);
    // The world matrix is set before the view on purpose: its scale of 2 would still show on the
    // diagonal if SetViewMatrix did not reset it to identity.
    device->SetWorldMatrixAndType(world.GetPtr(), int(kNormalizationScale) | kTransformOddNegativeScale);
    device->SetViewMatrix(view.GetPtr());
    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const Matrix4x4f vp = projection * view;
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(values.GetMatrixParam(kShaderMatView)[i], view[i]);
        EXPECT_EQ(values.GetMatrixParam(kShaderMatProj)[i], projection[i]);
        // The view and projection are plain copies and compare exactly. The product is computed,
        // so it gets a float tolerance.
        EXPECT_FLOAT_EQ(values.GetMatrixParam(kShaderMatViewProj)[i], vp[i]);
        // Setting the view resets the world to identity.
        EXPECT_EQ(device->GetWorldMatrix()[i], Matrix4x4f::Identity()[i]);
    }
    device->SetWorldMatrix(world.GetPtr());
    Matrix4x4f worldView;
    device->GetWorldViewMatrix(worldView);
    // The order is view * world: the scale applies first, so the x translation stays 1 while the x
    // axis is scaled to 2. The reverse order would give a translation of 2.
    EXPECT_FLOAT_EQ(worldView[12], 1.0f);
    EXPECT_FLOAT_EQ(worldView[0], 2.0f);

    // These devices keep the projection as it is.
    device->SetInvertProjectionMatrix(true);
    // The request is ignored: the getter still says false and the y scale at element 5 keeps its
    // sign.
    EXPECT_FALSE(device->GetInvertProjectionMatrix());
    EXPECT_EQ(values.GetMatrixParam(kShaderMatProj)[5], projection[5]);
    device->SetInverseScale(0.5f);
    // The inverse scale travels in w of the instance vector, with the other components 0.
    EXPECT_EQ(values.GetInstanceVectorParam(), Vector4f(0, 0, 0, 0.5f));
}

TEST_F(DeviceTest, LightsAmbientAndFog)
{
    GfxVertexLight light;
    light.color = ColorRGBAf(1, 0, 0, 1);
    light.position[1] = 1.0f;
    device->SetLight(0, light);
    device->SetLight(1, light);
    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // A copy, not a reference: values refers to the device's live block, so comparing it with
    // itself would hide a change.
    const BuiltinShaderParamValues before = values;
    // Valid light indices are 0 to 3. Index 4 must be dropped without writing to the vectors next
    // to the light arrays, so every vector is compared.
    device->SetLight(4, light);
    for (int i = 0; i < kShaderVecCount; ++i)
        EXPECT_EQ(values.GetVectorParam(i), before.GetVectorParam(i)) << i;

    // The argument is the first light to turn off: 0 and 1 keep their values, 2 and 3 are reset.
    // An unused light has a zero colour and position (0, 0, 1, 0), not a zero position.
    device->DisableLights(2);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 1), Vector4f(1, 0, 0, 1));
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 2), Vector4f());
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + 3), Vector4f(0, 0, 1, 0));
    device->DisableLights(0);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + i), Vector4f());
        EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + i), Vector4f(0, 0, 1, 0));
    }

    const float ambient[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    device->SetAmbient(ambient);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightModelAmbient), Vector4f(0.1f, 0.2f, 0.3f, 1.0f));

    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.start = 0.0f;
    fog.end = 10.0f;
    fog.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    device->SetFog(fog);
    // The fog vectors are read after BeforeDrawCall, the step that precedes a draw. For start 0
    // and end 10, z is -1 / (10 - 0) = -0.1.
    device->BeforeDrawCall(false);
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecFFFogParams).z, -0.1f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFFogColor), Vector4f(0.5f, 0.5f, 0.5f, 1.0f));
    device->DisableFog();
    EXPECT_EQ(device->GetFogParams().mode, kFogDisabled);
    EXPECT_EQ(device->GetFogParams().density, 0.0f);
}

TEST_F(DeviceTest, MaterialAndColourForTheFixedFunctionValues)
{
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 0.0f};
    const float diffuse[4] = {0.4f, 0.4f, 0.4f, 0.5f};
    device->SetFFLighting(true, false, 0);
    device->SetMaterial(ambient, diffuse, ambient, ambient, 2.0f);
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.75f);
    device->BeforeDrawCall(false);
    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // The ambient alpha went in as 0 and comes out as 1, while the diffuse alpha of 0.5 is kept.
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFMatAmbient), Vector4f(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFMatDiffuse), Vector4f(0.4f, 0.4f, 0.4f, 0.5f));
    // Shininess is stored in all four components: an input of 2 ends as 128, and the -1 further
    // down ends as 0, not as a negative exponent.
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFMatShininess), Vector4f(128, 128, 128, 128));
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFAlphaTestRef), Vector4f(0.75f, 0.75f, 0.75f, 0.75f));
    device->SetMaterial(ambient, diffuse, ambient, ambient, -1.0f);
    device->BeforeDrawCall(false);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFMatShininess), Vector4f());

    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device->SetColor(color);
    // The colour is visible at once, with no BeforeDrawCall in between.
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFColor), Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    // Forgetting the cached state also puts the fixed-function values back to their defaults:
    // white for the colour and 0 for the alpha reference, which was 0.75 until now.
    device->InvalidateState();
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFColor), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFAlphaTestRef), Vector4f());
}

TEST_F(DeviceTest, BaseBodiesReportWhatTheyDoNotDo)
{
    NerraTest::LogCapture log;
    // Every pointer passed is null and each call must do no more than log one message, in call
    // order. The third text differs because this device reports itself as threadable.
    device->RecordSetBlendState(nullptr, -1, nullptr);
    device->RecordSetColor(-1, nullptr);
    device->SetShadersMainThread(nullptr, nullptr);
    const std::vector<NerraTest::LogCapture::Message> messages = log.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "GfxDevice does not support recording");
    EXPECT_EQ(messages[1].text, "GfxDevice does not support recording");
    EXPECT_EQ(messages[2].text, "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

TEST_F(DeviceTest, PluginEventsRunBetweenTheExternalRenderingBrackets)
{
    // With no device installed nothing runs; with an empty registry the state stays cached.
    const DeviceDepthState* depth = device->CreateDepthState(GfxDepthState());
    // Puts the depth state in the cache, so that a later glDepthMask can only come from the state
    // having been forgotten.
    device->SetDepthState(depth);
    SetGfxDevice(device.get());
    {
        GLESCallRecorder recorder;
        // The device is installed but no callback is registered, so there is no reason to give up
        // the cached state, and no GL call is made.
        device->IssuePluginEvent(3);
        EXPECT_TRUE(recorder.Calls().empty());
    }
    g_Events.clear();
    // An entry with all three callbacks null is accepted, and the event has to pass over it to
    // reach the next one.
    RegisterExternalRenderingCallback({nullptr, nullptr, nullptr});
    RegisterExternalRenderingCallback(
        {nullptr, nullptr, [](int id) { g_Events.push_back("event " + std::to_string(id)); }});
    {
        GLESCallRecorder recorder;
        device->IssuePluginEvent(7);
        // The state was forgotten before and after the callback: depth goes to GL again.
        EXPECT_FALSE(recorder.CallsTo("glDepthMask").empty());
    }
    EXPECT_EQ(g_Events, std::vector<std::string>{"event 7"});
    SetGfxDevice(nullptr);
    // The call is made on a live device with a callback registered, but no device is installed
    // globally, so event 8 is not delivered.
    device->IssuePluginEvent(8);
    EXPECT_EQ(g_Events.size(), 1u);
    // The registry is global and outlasts the fixture. Left in place, the callback would receive
    // events issued by other tests.
    ClearExternalRenderingCallbacks();
}

TEST_F(DeviceTest, MaterialPropertiesAreCopied)
{
    MaterialPropertyBlock block;
    block.AddFloat(5, 2.0f);
    const float vector[4] = {1, 2, 3, 4};
    block.AddVector(6, vector);
    device->SetMaterialProperties(block);
    // Emptying the source block before the checks shows that the device holds its own copy of both
    // the entries and the floats.
    block.Clear();
    ASSERT_EQ(device->GetMaterialProperties().size(), 2u);
    EXPECT_EQ(device->GetMaterialProperties()[1].nameIndex, 6);
    // Offsets count floats in the shared buffer: the single float takes slot 0, so the vector
    // starts at 1 and fills slots 1 to 4, five floats in all.
    EXPECT_EQ(device->GetMaterialProperties()[1].offset, 1);
    EXPECT_EQ(device->GetMaterialProperties()[1].cols, 4);
    ASSERT_EQ(device->GetMaterialPropertyBuffer().size(), 5u);
    EXPECT_EQ(device->GetMaterialPropertyBuffer()[4], 4.0f);
    // The block is empty by now, so setting it shows that properties are replaced and not added to
    // the earlier ones.
    device->SetMaterialProperties(block);
    EXPECT_TRUE(device->GetMaterialProperties().empty());
}

TEST_F(DeviceTest, ReloadRecreatesTexturesShadersAndRenderTexturesInOrder)
{
    g_Events.clear();
    GfxResourceReloadHooks& hooks = GetGfxResourceReloadHooks();
    // Saved by value because hooks refers to the global table, which is overwritten next. The last
    // line of the test puts it back, so other tests don't call these lambdas.
    const GfxResourceReloadHooks saved = hooks;
    hooks.reloadAllTextures = [] { g_Events.push_back("textures"); };
    hooks.reloadAllShaders = [] { g_Events.push_back("shaders"); };
    hooks.releaseAllRenderTextures = [] { g_Events.push_back("render textures"); };
    device->ReloadResources();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"textures", "shaders", "render textures"}));
    g_Events.clear();
    // The flags choose what is recreated but not the order: textures are left out, and shaders
    // still come before render textures.
    RecreateGfxResources(kRecreateShaders | kRecreateRenderTextures);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"shaders", "render textures"}));
    hooks = saved;
}

TEST_F(DeviceTest, StatisticsSaveAndRestore)
{
    device->GetFrameStats().AddDrawCall(6, kPrimitiveTriangles, 4, 0);
    device->SaveStats();
    device->GetFrameStats().AddDrawCall(30, kPrimitiveTriangles, 20, 0);
    // Batching adds no draw call, so calls is 2 below. The batch does have to vanish on restore.
    device->AddBatchingStats(10, 20, 3);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 2);
    // Goes back to the saved counters: one call with 6 / 3 = 2 triangles. The later 30 indices and
    // the batch are gone.
    device->RestoreStats();
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 1);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().tris, 2);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().batches, 0);

    device->BeginFrameStats();
    EXPECT_TRUE(device->GetFrameStats().IsTimingFrame());
    device->EndFrameStats();
    EXPECT_FALSE(device->GetFrameStats().IsTimingFrame());
    // The clock may not advance between begin and end, so a time of exactly 0 is accepted.
    EXPECT_GE(device->GetFrameStats().GetFrameTime(), 0.0);
    device->ResetFrameStats();
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 0);
}

TEST_F(DeviceTest, ClearOfTheActiveSurfaceReadsBack)
{
    GLuint texture = 0;
    const GLuint fb = MakeTarget(16, 8, texture);
    ASSERT_EQ(context.majorVersion, 3);
    RenderSurfaceBase* color = CreateBackBufferColorSurfaceGLES30(nullptr, texture, 0, 16, 8, true, 1, false);
    RenderSurfaceBase* depth = CreateBackBufferDepthSurfaceGLES30(nullptr, 0, 0, 16, 8, true, 1, false);
    UseAsBackBuffer(color, depth, fb);
    EXPECT_EQ(device->GetBackBufferColorSurface(), color);

    device->BeginFrame();
    const float rgba[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    device->Clear(kGfxClearColor | kGfxClearDepth, rgba, 1.f, 0);
    device->EndFrame();
    std::vector<uint8_t> pixels(16 * 8 * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 16, 8, pixels.data()));
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        // The clear colour in bytes is 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153. Every
        // pixel is checked, so a clear covering just part of the 16 by 8 surface fails.
        ASSERT_NEAR(pixels[i], 51, 1);
        ASSERT_NEAR(pixels[i + 1], 102, 1);
        ASSERT_NEAR(pixels[i + 2], 153, 1);
    }
    EXPECT_FALSE(device->IsInsideFrame());

    // Remaking a surface keeps its texture id; the old one lets go of the back buffer.
    const TextureID id = color->textureID;
    // Passing the current surface in has it remade with the new size under the same texture id, so
    // users of that id need no update.
    color = CreateBackBufferColorSurfaceGLES30(color, texture, 0, 4, 4, true, 1, false);
    EXPECT_EQ(color->textureID, id);
    EXPECT_EQ(color->width, 4);
    // The device now has a dummy surface as its back buffer colour, so the getter still returns an
    // object and not null.
    EXPECT_TRUE(static_cast<RenderSurfaceGLES30*>(device->GetBackBufferColorSurface())->IsDummy());
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    // DestroyRenderSurface takes the pointer by reference and nulls it, so the caller is not left
    // with a dangling one.
    EXPECT_EQ(color, nullptr);
    EXPECT_TRUE(static_cast<RenderSurfaceGLES30*>(device->GetBackBufferDepthSurface())->IsDummy());
    glDeleteFramebuffers(1, &fb);
    glDeleteTextures(1, &texture);
}

TEST_F(DeviceTest, BlitScalesATextureOverTheViewport)
{
    // A 2x1 source: red on the left, green on the right.
    GLuint source = 0;
    const GLuint sourceFB = MakeTarget(2, 1, source);
    glBindTexture(GL_TEXTURE_2D, source);
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLuint target = 0;
    const GLuint targetFB = MakeTarget(8, 4, target);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFB);
    const TextureID id = device->CreateTextureID();
    // Ties the id to a GL texture made outside the device, so the id resolves to that very name.
    device->RegisterNativeTexture(id, source);
    EXPECT_EQ(device->GetTextureGLName(id), source);
    device->BlitTexture(id, 8, 4);
    std::vector<uint8_t> pixels(8 * 4 * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 8, 4, pixels.data()));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint8_t* p = &pixels[(y * 8 + x) * 4];
            // Each of the 2 texels covers 4 of the 8 pixels. The centre of x = 3 falls at 3.5 / 8
            // * 2 = 0.875, still in the red texel, and x = 4 at 1.125, in the green one. Nearest
            // sampling leaves no blended column between them.
            EXPECT_EQ(p[0], x < 4 ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[1], x < 4 ? 0 : 255) << x << "," << y;
        }
    device->DeleteTexture(id);
    EXPECT_EQ(device->GetTextureGLName(id), 0u);
    glDeleteFramebuffers(1, &sourceFB);
    glDeleteFramebuffers(1, &targetFB);
    glDeleteTextures(1, &target);
}

TEST(GPUProjectionMatrix, UnchangedUnderOpenGLConventionsElseDepthZeroToOne)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    // Under OpenGL conventions the matrix comes back unchanged even when the target is a texture.
    const Matrix4x4f same = GetGPUProjectionMatrix(m, true, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(same[i], m[i]);

    for (bool intoTexture : {false, true})
    {
        const Matrix4x4f gpu = GetGPUProjectionMatrix(m, intoTexture, false);
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ(gpu.Get(0, column), m.Get(0, column));
            // The y row is negated only when rendering into a texture, which flips the image
            // vertically.
            EXPECT_EQ(gpu.Get(1, column), intoTexture ? -m.Get(1, column) : m.Get(1, column));
            // Moves clip depth from the range -w to w into 0 to w: z = -w gives 0 and z = w gives
            // w. In column 0 the rows hold 3 and 4, so the result is 1.5 + 2 = 3.5. Halves of
            // small integers are exact in float, so exact comparison works.
            EXPECT_EQ(gpu.Get(2, column), 0.5f * m.Get(2, column) + 0.5f * m.Get(3, column));
            EXPECT_EQ(gpu.Get(3, column), m.Get(3, column));
        }
    }
}
