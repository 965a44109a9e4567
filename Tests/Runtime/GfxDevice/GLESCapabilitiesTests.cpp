/*
 * Checks how making a GLES device over a headless context fills the process-wide GraphicsCaps
 * record, and how the parts beneath it behave: extension queries, entry point loading, the render
 * format probe and the parsing of the driver string. The fixture supplies a live ES 2 context and
 * a private caches folder, and a device must be made after the context and destroyed before it.
 * The record, the hidden extension list and the caps override outlive a single test, so they are
 * put back at the end of each fixture test. The entry point tests use no context: they hand fake
 * lookup functions to the loaders and compare addresses that are never called.
 */
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Files/File.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/ProgramBinaryCacheGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::LogCapture;
using NerraTest::ScopedEnvironment;
using NerraTest::TemporaryFolder;

namespace
{
    // An ES 2 device over the headless context, made as the player makes it, with its caches under a
    // temporary folder.
    class CapabilitiesTest : public ::testing::Test
    {
    protected:
        // The record is cleared first so that values left by an earlier test cannot satisfy an
        // expectation. If the context cannot be made, gtest skips the test body but still runs
        // TearDown.
        void SetUp() override
        {
            GetGraphicsCaps() = GraphicsCaps();
            std::string error;
            ASSERT_TRUE(CreateHeadlessGLContext(context, 8, 8, false, error)) << error;
        }
        void TearDown() override
        {
            // The device goes while its context still exists, so that whatever GL objects its
            // destructor frees are freed under a live context.
            device.reset();
            DestroyHeadlessGLContext(context);
            // The hidden list and the override would otherwise shape every device made by later
            // tests in the same process.
            SetHiddenGLExtensions({});
            SetGraphicsCapsOverride(nullptr);
            GetGraphicsCaps() = GraphicsCaps();
        }
        // The hidden list must be set before the device is created, because the record is filled
        // during creation. Calling this without arguments clears an earlier list. The new device
        // is built before reset deletes the old one, so loops reset the device themselves at the
        // end of a pass.
        void MakeDevice(const std::vector<std::string>& hidden = {})
        {
            SetHiddenGLExtensions(hidden);
            LogCapture quiet;
            device.reset(CreateGfxDeviceGLES20());
        }
        // The trailing slash is part of the expected value, since one test compares this string
        // for equality with GetProgramBinaryCacheFolder().
        std::string CacheFolder() const { return GetCachesPath() + "/NerraShaderCache/"; }

        // Declaration order matters: the initializer of cacheHome reads home, so home must stay
        // above it. Destruction runs backwards, so the variable's scope ends before the folder
        // object does.
        TemporaryFolder home;
        ScopedEnvironment cacheHome{"XDG_CACHE_HOME", home.Join("cache")};
        HeadlessGLContext context;
        std::unique_ptr<GfxDeviceGLES> device;
    };
}

TEST_F(CapabilitiesTest, TheHeadlessContextFillsTheRecord)
{
    // The device is made directly rather than through MakeDevice, because the text logged during
    // creation is checked further down and MakeDevice keeps its capture to itself.
    LogCapture console;
    device.reset(CreateGfxDeviceGLES20());
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.npotSupport, 2);
    EXPECT_TRUE(caps.supportsTextureFormat[10]);   // DXT1
    EXPECT_TRUE(caps.supportsTextureFormat[12]);   // DXT5
    EXPECT_TRUE(caps.supportsTextureFormat[34]);   // ETC1
    for (int pvrtc = 30; pvrtc <= 33; ++pvrtc)
        EXPECT_FALSE(caps.supportsTextureFormat[pvrtc]) << pvrtc;
    EXPECT_FALSE(caps.supportsTextureFormat[35]);
    EXPECT_FALSE(caps.supportsTextureFormat[36]);
    // llvmpipe reports 192 combined units.
    EXPECT_EQ(caps.maxTexImageUnits, 16);
    // Again 16 rather than the driver's 192: the record holds capped counts, not the raw query
    // results.
    EXPECT_EQ(caps.maxTexUnits, 16);
    EXPECT_EQ(caps.maxTexCoords, 16);
    EXPECT_TRUE(caps.hasNativeDepthTexture);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[1]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[8]);
    EXPECT_EQ(caps.shaderCaps, 30);
    EXPECT_EQ(caps.maxLights, 4);
    EXPECT_TRUE(caps.isPVR);
    EXPECT_TRUE(caps.clearDiscardedSurfaceOnBind);
    // The OES constant has a different value from the core GL_HALF_FLOAT of ES 3, so an ES 2
    // device must hand out this one for half-float data.
    EXPECT_EQ(caps.halfFloatType, unsigned(GL_HALF_FLOAT_OES));
    EXPECT_FALSE(caps.hasUniformBuffers);

    // Program binaries, with the folder under the temporary caches folder.
    EXPECT_TRUE(caps.hasProgramBinary);
    EXPECT_EQ(GetProgramBinaryCacheFolder(), CacheFolder());
    // Searching backwards from position 0 can match only at index 0, so this is a prefix test: the
    // cache lies under the temporary folder and not in the user's own caches.
    EXPECT_EQ(GetProgramBinaryCacheFolder().rfind(home.Path(), 0), 0u);
    EXPECT_TRUE(IsDirectoryCreated(CacheFolder()));

    // The version string "OpenGL ES 3.2 Mesa ..." gives the driver token.
    EXPECT_EQ(caps.fixedVersionString, caps.versionCopyString);
    EXPECT_EQ(caps.driverVersionString.rfind("Mesa ", 0), 0u) << caps.driverVersionString;
    // The newline in the searched text pins the end of the logged line, so a longer string that
    // merely begins with the renderer name does not pass.
    EXPECT_NE(console.ConsoleText().find("Renderer: " + caps.rendererString + "\n"), std::string::npos);
    EXPECT_NE(console.ConsoleText().find("Version:  " + caps.fixedVersionString + "\n"), std::string::npos);
    EXPECT_NE(console.ConsoleText().find("GL_OES_depth24\n"), std::string::npos);

    // The ES 2 table is the active one. Mesa answers a stub for glAlphaFuncQCOM; without the extension the
    // entry is dropped and the flag is off.
    EXPECT_EQ(gGLExt, &GetGLES20ExtensionFunctions());
    EXPECT_NE(LookupGLEntryPoint("glAlphaFuncQCOM"), nullptr);
    EXPECT_EQ(gGLExt->AlphaFuncQCOM, nullptr);
    EXPECT_FALSE(caps.hasQCOMAlphaTest);
    EXPECT_NE(gGLExt->DiscardFramebuffer, nullptr);
    EXPECT_TRUE(caps.hasDiscardFramebuffer);
    EXPECT_TRUE(caps.hasMapBuffer);
    EXPECT_TRUE(caps.hasMapBufferRange);
    // The uniform buffer entries stay null in the ES 2 table although the driver's version string
    // says ES 3.2, in step with hasUniformBuffers being false above.
    EXPECT_EQ(gGLExt->BindBufferBase, nullptr);
    EXPECT_EQ(gGLExt->GetActiveUniformBlockiv, nullptr);
}

// Each case hides the extensions behind one feature and expects only that column to leave the
// common result of 2, true, true, true. This catches a feature that wrongly depends on another
// one's extension.
TEST_F(CapabilitiesTest, HiddenExtensionsTurnTheirFeaturesOff)
{
    struct Case
    {
        // Must not be empty: the first name labels the trace and is looked up again at the end of
        // the pass.
        std::vector<std::string> hidden;
        // Expected level of non-power-of-two support: 2 with the extension, 1 without it.
        int npot;
        bool depthTextures;
        bool programBinary;
        // Stands for both hasMapBuffer and hasMapBufferRange, so the case that turns it off hides
        // the extensions of both.
        bool mapping;
    };
    const Case cases[] = {
        {{"GL_OES_texture_npot"}, 1, true, true, true},
        {{"GL_OES_depth_texture", "GL_GOOGLE_depth_texture"}, 2, false, true, true},
        {{"GL_OES_get_program_binary"}, 2, true, false, true},
        {{"GL_OES_mapbuffer", "GL_EXT_map_buffer_range"}, 2, true, true, false},
    };
    for (const Case& c : cases)
    {
        // A device with program binaries creates this folder. Without the deletion, the folder
        // made in the second case would still be there in the third, which expects none.
        DeleteFileOrDirectory(CacheFolder());
        MakeDevice(c.hidden);
        const GraphicsCaps& caps = GetGraphicsCaps();
        SCOPED_TRACE(c.hidden[0]);
        EXPECT_EQ(caps.npotSupport, c.npot);
        EXPECT_EQ(caps.hasNativeDepthTexture, c.depthTextures);
        EXPECT_EQ(caps.supportsRenderTextureFormat[1], c.depthTextures);
        EXPECT_EQ(caps.hasProgramBinary, c.programBinary);
        EXPECT_EQ(IsDirectoryCreated(CacheFolder()), c.programBinary);
        // An empty folder string is how the cache reports that it is off, so it must agree with
        // the flag and with the folder on disk.
        EXPECT_EQ(GetProgramBinaryCacheFolder().empty(), !c.programBinary);
        EXPECT_EQ(caps.hasMapBuffer, c.mapping);
        EXPECT_EQ(caps.hasMapBufferRange, c.mapping);
        // Flags and entry points must change together: code that tests the flag calls through the
        // pointer, and code that tests the pointer relies on the flag's meaning.
        EXPECT_EQ(gGLExt->MapBuffer != nullptr, c.mapping);
        EXPECT_EQ(gGLExt->UnmapBuffer != nullptr, c.mapping);
        EXPECT_FALSE(HasGLExtension(c.hidden[0].c_str()));
        // Destroyed here so that the next pass does not create its device while this one is alive.
        device.reset();
    }
}

// What scripts read of the record: render textures and their level, volume textures, compute, and
// render support by format, for both devices.
TEST(GLCapabilityRecord, BothDevicesFillWhatScriptsRead)
{
    // The context kind changes between passes, so this test sets up and tears down by hand instead
    // of using the ES 2 fixture.
    for (const bool es3 : {false, true})
    {
        SCOPED_TRACE(es3 ? "ES 3" : "ES 2");
        TemporaryFolder home;
        ScopedEnvironment cacheHome{"XDG_CACHE_HOME", home.Join("cache")};
        GetGraphicsCaps() = GraphicsCaps();
        HeadlessGLContext context;
        std::string error;
        ASSERT_TRUE(CreateHeadlessGLContext(context, 8, 8, es3, error)) << error;
        // Creation may succeed with another major version. GTEST_SKIP returns from the test at
        // once, so the context has to be destroyed before it. The ES 2 pass has already run by
        // then.
        if (es3 && context.majorVersion != 3)
        {
            DestroyHeadlessGLContext(context);
            GTEST_SKIP() << "no ES 3 context";
        }
        {
            // The inner block ends the device's life before the context is destroyed below it.
            LogCapture quiet;
            std::unique_ptr<GfxDeviceGLES> device(es3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
            const GraphicsCaps& caps = GetGraphicsCaps();
            EXPECT_EQ(caps.shaderCaps, 30);
            EXPECT_TRUE(RenderTexture::IsEnabled());
            // Render textures get the same non-power-of-two level as plain textures, and on both
            // devices that level must be above zero.
            EXPECT_EQ(caps.npotRenderTextureSupport, caps.npotSupport);
            EXPECT_GT(caps.npotRenderTextureSupport, 0);
            // Volume textures are the one field here whose expected value follows the device kind
            // directly: on for ES 3, off for ES 2.
            EXPECT_EQ(caps.has3DTexture, es3);
            EXPECT_FALSE(caps.hasComputeShaders);
            EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
            EXPECT_TRUE(caps.supportsRenderTextureFormat[1]);
            EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);
            EXPECT_FALSE(caps.supportsRenderTextureFormat[10]);
            EXPECT_FALSE(caps.supportsRenderTextureFormat[20]);
            if (es3)
            {
                // These formats are required on ES 3 whatever the extensions are, unlike the next
                // group.
                for (int format : {3, 5, 6, 7, 8, 16, 17, 18, 19})
                    EXPECT_TRUE(caps.supportsRenderTextureFormat[format]) << format;
                // The seven formats below stand or fall together with this one extension, so the
                // test asks the context instead of assuming an answer.
                const bool floats = HasGLExtension("GL_EXT_color_buffer_float");
                for (int format : {2, 9, 11, 12, 13, 14, 15})
                    EXPECT_EQ(caps.supportsRenderTextureFormat[format], floats) << format;
            }
        }
        DestroyHeadlessGLContext(context);
        // There is no fixture to do this here, and the next test must not start with this device's
        // values.
        GetGraphicsCaps() = GraphicsCaps();
    }
}

// The override is installed before MakeDevice because it acts on the record while the device is
// being made. Setting it afterwards would not exercise that path.
TEST_F(CapabilitiesTest, TheOverrideChangesTheRecordBeforeTheDeviceIsMade)
{
    SetGraphicsCapsOverride([](GraphicsCaps& caps) {
        caps.npotSupport = 0;
        caps.supportsTextureFormat[10] = false;
        caps.hasMapBufferRange = false;
    });
    MakeDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.npotSupport, 0);
    EXPECT_FALSE(caps.supportsTextureFormat[10]);
    EXPECT_FALSE(caps.hasMapBufferRange);
    // A field the override leaves alone keeps its detected value, which shows that the override
    // edits a filled record and does not replace it.
    EXPECT_TRUE(caps.supportsTextureFormat[34]);
}

TEST_F(CapabilitiesTest, WithoutACachesFolderTheBinaryCacheIsOff)
{
    // Neither XDG_CACHE_HOME nor HOME; then a caches folder that cannot be made (a file is in its way).
    const std::string blocker = home.Join("file");
    // The temporary stream is closed at the end of this statement, so the file exists on disk
    // before the first device is made.
    std::ofstream(blocker) << "x";
    struct Case
    {
        std::string cacheHome;
        std::string homeFolder;
    };
    // In the second case HOME is usable, yet the cache must still be off: a caches path that fails
    // is not replaced by one under HOME.
    const Case cases[] = {{"", ""}, {blocker, home.Path()}};
    for (const Case& c : cases)
    {
        // Both variables are set for one pass only. They take precedence over the fixture's
        // cacheHome while they live, and end in reverse order at the closing brace.
        ScopedEnvironment cache("XDG_CACHE_HOME", c.cacheHome);
        ScopedEnvironment homeVariable("HOME", c.homeFolder);
        MakeDevice();
        EXPECT_FALSE(GetGraphicsCaps().hasProgramBinary) << c.cacheHome;
        EXPECT_TRUE(GetProgramBinaryCacheFolder().empty());
        // Appending the folder name to an empty caches path would give a folder at the root of the
        // file system. This checks that no such folder was made.
        EXPECT_FALSE(IsDirectoryCreated("/NerraShaderCache"));
        device.reset();
    }
}

// No device is made, so the answers come from the context alone.
TEST_F(CapabilitiesTest, ExtensionNamesMatchWhole)
{
    EXPECT_TRUE(HasGLExtension("GL_OES_depth24"));
    // A prefix of a name that is present: a plain substring search would wrongly find it.
    EXPECT_FALSE(HasGLExtension("GL_OES_depth"));
    // Two names joined by a space would match inside a space-separated extension string if the
    // query were not split into names.
    EXPECT_FALSE(HasGLExtension("GL_OES_depth24 GL_OES_mapbuffer"));
    EXPECT_FALSE(HasGLExtension(""));
    EXPECT_FALSE(HasGLExtension(nullptr));
    // Hiding takes effect on the next query, with no need to make a device or a context again.
    SetHiddenGLExtensions({"GL_OES_depth24"});
    EXPECT_FALSE(HasGLExtension("GL_OES_depth24"));
}

TEST_F(CapabilitiesTest, TheFormatProbeRestoresTheBindings)
{
    // No device is made here, so the test loads the GL functions itself before its first GL call.
    LoadGLESFunctions();
    GLuint framebuffer = 0, renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    // Names other than zero are bound on purpose. With the default bindings, a probe that simply
    // bound zero at the end would pass as well.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    {
        // The probe lives only in this block. The bindings are read after its destructor has run,
        // so the test covers the state it leaves behind and not the state between two probes.
        RenderFormatProbe probe;
        EXPECT_TRUE(ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE));
        EXPECT_TRUE(ProbeRenderTextureFormat(probe, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5));
        // Not a colour format: the framebuffer is incomplete.
        EXPECT_FALSE(ProbeRenderTextureFormat(probe, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT));
    }
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), framebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), renderbuffer);
    // Trying the refused depth format must not leave an error queued, where a later and unrelated
    // glGetError would pick it up.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}

// First each format is judged with a fresh probe, then all of them in a row with one shared probe,
// and the verdicts must be equal. RGBA bytes, for instance, come right after the refused depth
// format, so a leftover attachment or error would turn their verdict to false.
TEST_F(CapabilitiesTest, AFormatsVerdictDoesNotHangOnTheFormatsProbedBeforeIt)
{
    LoadGLESFunctions();
    struct Format
    {
        GLenum internal, format, type;
    };
    // Float and half-float colour among plain ones: some of them the context refuses.
    const Format formats[] = {{GL_RGBA, GL_RGBA, GL_FLOAT}, {GL_RGBA, GL_RGBA, GL_HALF_FLOAT_OES},
        {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT}, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RED_EXT, GL_RED_EXT, GL_FLOAT}, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}};
    // Verdicts by position in formats. The two checks after the loop use fixed positions, 3 for
    // RGBA bytes and 2 for the depth format, so they must move if the table is reordered.
    std::vector<bool> alone;
    for (const Format& f : formats)
    {
        RenderFormatProbe probe;
        alone.push_back(ProbeRenderTextureFormat(probe, f.internal, f.format, f.type));
    }
    EXPECT_TRUE(alone[3]) << "RGBA bytes";
    EXPECT_FALSE(alone[2]) << "a depth format";
    RenderFormatProbe probe;
    for (size_t i = 0; i < std::size(formats); ++i)
    {
        const Format& f = formats[i];
        EXPECT_EQ(ProbeRenderTextureFormat(probe, f.internal, f.format, f.type), alone[i]) << "format " << i;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace
{
    // A driver that exports only the names set here, each at its own fake address.
    std::map<std::string, uintptr_t>& FakeExports()
    {
        // A static inside the function is built on first use, so the map is ready whichever test
        // runs first. It keeps its contents between tests until Export clears it.
        static std::map<std::string, uintptr_t> exports;
        return exports;
    }
    // The loaders take a plain function pointer, which cannot carry state, so the names come from
    // the shared map. A name that is not exported gives null, as with a missing driver entry.
    void* FakeLookup(const char* name)
    {
        const auto found = FakeExports().find(name);
        return found == FakeExports().end() ? nullptr : reinterpret_cast<void*>(found->second);
    }
    // Replaces the former exports entirely. The addresses go up from 0x1010 in steps of 0x10, so
    // the second name gets 0x1020. They are distinct and never null, and serve only for
    // comparison.
    void Export(const std::vector<std::string>& names)
    {
        FakeExports().clear();
        uintptr_t address = 0x1000;
        for (const std::string& name : names)
            FakeExports()[name] = address += 0x10;
    }
    // The null check is needed: for a name that was not exported both sides would be null, and the
    // comparison alone would pass.
    template<class T>
    bool Is(T entry, const char* name)
    {
        return reinterpret_cast<void*>(entry) == FakeLookup(name) && entry != nullptr;
    }

    // Export does not clear this list, so a test that depends on it has to assign it for each
    // case.
    std::vector<std::string>& FakeExtensions()
    {
        static std::vector<std::string> extensions;
        return extensions;
    }
    bool FakeHasExtension(const char* name)
    {
        for (const std::string& extension : FakeExtensions())
            if (extension == name)
                return true;
        return false;
    }
}

TEST(GLEntryPoints, EachNameIsTriedWithTheSuffixesInOrder)
{
    // The mix shows the order: glMapBufferRange exists as OES and EXT and the OES one wins, while
    // glUnmapBuffer is found without a suffix before its OES form. DeleteQueries is not exported
    // under any name and stays null, although its partner GenQueries is found.
    Export({"glGenQueriesEXT", "glMapBufferRangeOES", "glMapBufferRangeEXT", "glUnmapBuffer", "glUnmapBufferOES",
            "glDrawBuffersNV", "glProgramBinary"});
    GLExtensionFunctions table;
    LoadBufferAndQueryEntryPoints(table, &FakeLookup);
    EXPECT_TRUE(Is(table.GenQueries, "glGenQueriesEXT"));
    EXPECT_EQ(table.DeleteQueries, nullptr);
    EXPECT_TRUE(Is(table.MapBufferRange, "glMapBufferRangeOES"));
    EXPECT_TRUE(Is(table.UnmapBuffer, "glUnmapBuffer"));
    EXPECT_TRUE(Is(table.DrawBuffers, "glDrawBuffersNV"));
    // The binary entries only under their OES names.
    EXPECT_EQ(table.ProgramBinary, nullptr);
    EXPECT_EQ(table.RenderbufferStorageMultisample, nullptr);
}

// The two debug entries are chosen as a pair from one family, while the timer entry falls back by
// itself from EXT to NV. In the third case the core callback is exported but must stay null,
// because the KHR control entry has already settled the family.
TEST(GLEntryPoints, DebugAndTimerEntriesFallBack)
{
    struct Case
    {
        std::vector<std::string> exports;
        const char* control;    // expected name, or null
        const char* callback;
        const char* counter;
    };
    const Case cases[] = {
        {{}, nullptr, nullptr, nullptr},
        {{"glDebugMessageControl", "glDebugMessageCallback", "glQueryCounterNV"}, "glDebugMessageControl",
         "glDebugMessageCallback", "glQueryCounterNV"},
        // One KHR entry present: the core names are not tried.
        {{"glDebugMessageControlKHR", "glDebugMessageCallback", "glQueryCounterEXT", "glQueryCounterNV"},
         "glDebugMessageControlKHR", nullptr, "glQueryCounterEXT"},
    };
    for (const Case& c : cases)
    {
        Export(c.exports);
        GLExtensionFunctions table;
        LoadGLExtensionEntryPoints(table, &FakeLookup);
        // A null expected name means the entry must be null. Otherwise the name is looked up
        // again, so the table must hold the address of exactly that export.
        EXPECT_EQ(reinterpret_cast<void*>(table.DebugMessageControl), c.control ? FakeLookup(c.control) : nullptr);
        EXPECT_EQ(reinterpret_cast<void*>(table.DebugMessageCallback), c.callback ? FakeLookup(c.callback) : nullptr);
        EXPECT_EQ(reinterpret_cast<void*>(table.QueryCounter), c.counter ? FakeLookup(c.counter) : nullptr);
        EXPECT_EQ(table.AlphaFuncQCOM, nullptr);
    }
}

// An extension counts only if it is listed and its entries are all exported, and a partly exported
// one must leave nothing in the table. IMG is preferred to EXT. APPLE can stand beside EXT: EXT
// then supplies the storage entry and APPLE keeps its resolve entry.
TEST(GLEntryPoints, MultisampleProbe)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> extensions;
        std::vector<std::string> exports;
        bool apple;
        bool renderToTexture;
        // The enum to query for the sample limit, or 0 when no usable extension was found.
        GLenum maxSamplesEnum;
        // This name and the two after it are the exports expected in the table, with null for an
        // entry that must stay empty.
        const char* storage;
        const char* resolve;
        const char* texture;
    };
    const Case cases[] = {
        {"APPLE beside EXT",
         {"GL_APPLE_framebuffer_multisample", "GL_EXT_multisampled_render_to_texture"},
         {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE",
          "glRenderbufferStorageMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"},
         true, true, GL_MAX_SAMPLES_EXT, "glRenderbufferStorageMultisampleEXT",
         "glResolveMultisampleFramebufferAPPLE", "glFramebufferTexture2DMultisampleEXT"},
        {"IMG missing an entry",
         {"GL_IMG_multisampled_render_to_texture"},
         {"glRenderbufferStorageMultisampleIMG"},
         false, false, 0, nullptr, nullptr, nullptr},
        {"IMG",
         {"GL_IMG_multisampled_render_to_texture", "GL_EXT_multisampled_render_to_texture"},
         {"glRenderbufferStorageMultisampleIMG", "glFramebufferTexture2DMultisampleIMG",
          "glRenderbufferStorageMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"},
         false, true, GL_MAX_SAMPLES_IMG, "glRenderbufferStorageMultisampleIMG", nullptr,
         "glFramebufferTexture2DMultisampleIMG"},
        {"APPLE without its resolve",
         {"GL_APPLE_framebuffer_multisample"},
         {"glRenderbufferStorageMultisampleAPPLE"},
         false, false, 0, nullptr, nullptr, nullptr},
        {"none", {}, {"glRenderbufferStorageMultisampleEXT"}, false, false, 0, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Export(c.exports);
        // Both fakes are replaced in each pass, as they would otherwise keep the names of the
        // previous case.
        FakeExtensions() = c.extensions;
        GLExtensionFunctions table;
        const MultisampleSupport result = ProbeMultisampleExtensions(table, &FakeLookup, &FakeHasExtension);
        EXPECT_EQ(result.apple, c.apple);
        EXPECT_EQ(result.renderToTexture, c.renderToTexture);
        EXPECT_EQ(result.maxSamplesEnum, c.maxSamplesEnum);
        EXPECT_EQ(reinterpret_cast<void*>(table.RenderbufferStorageMultisample),
                  c.storage ? FakeLookup(c.storage) : nullptr);
        EXPECT_EQ(reinterpret_cast<void*>(table.ResolveMultisampleFramebufferAPPLE),
                  c.resolve ? FakeLookup(c.resolve) : nullptr);
        EXPECT_EQ(reinterpret_cast<void*>(table.FramebufferTexture2DMultisample),
                  c.texture ? FakeLookup(c.texture) : nullptr);
    }
}

TEST(GLCapabilityValues, DriverStringAndVideoMemory)
{
    // The driver part is what follows the version number. A suffix such as "-CM" is accepted, but
    // a wrong prefix, a version that does not start with a digit, or nothing after the number
    // gives "n/a".
    const std::pair<const char*, const char*> versions[] = {
        {"OpenGL ES 2.0 IMGSGX543-124.1", "IMGSGX543-124.1"},
        {"OpenGL ES 2.0", "n/a"},
        {"OpenGL ES 2.0 ", "n/a"},
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6"},
        {"OpenGL ES-CM 1.1 driver", "driver"},
        {"OpenGL ES x.0 driver", "n/a"},
        {"OpenGLES 2.0 a driver", "n/a"},
        {"WebGL ES 2.0 driver", "n/a"},
        {"", "n/a"},
    };
    for (const auto& version : versions)
        EXPECT_EQ(ParseGLDriverString(version.first), version.second) << version.first;
    EXPECT_EQ(ParseGLDriverString(nullptr), "n/a");

    // The results match rounding up to a power of two and taking a quarter: 512 gives 128, while
    // 700 goes up to 1024 and gives 256. An input of 1 gives 0.25, so the fraction is kept. All
    // these values are exact in a float, so plain equality works.
    EXPECT_EQ(EstimateVideoMemoryMB(512), 128.0f);
    EXPECT_EQ(EstimateVideoMemoryMB(700), 256.0f);
    EXPECT_EQ(EstimateVideoMemoryMB(1), 0.25f);
    EXPECT_EQ(EstimateVideoMemoryMB(0), 0.0f);
}
