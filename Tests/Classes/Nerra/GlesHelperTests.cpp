/*
 * Tests the creation of GL contexts, the switching between them, the error report and the feature
 * flags against a real headless context. Graphics are started and shut down around each test,
 * while the settings object lasts for the whole of it. The current context and the feature flags
 * are global, so a test makes its context current before it queries GL.
 */
#include "Classes/Nerra/GlesHelper.h"
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/Nerra/ShellViews.h"
#include "Tests/Common/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <string>

using namespace Nerra;

namespace
{
    class GlesHelperTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(InitializeShellGraphics(false, error)) << error;
        }
        void TearDown() override
        {
            // No context may still be current when the graphics are shut down.
            EAGLContext::setCurrentContext(nullptr);
            ShutdownShellGraphics();
        }

        NerraTest::ScopedPlayerSettings settings;
    };
}

TEST_F(GlesHelperTest, ContextsTryES3OnlyWhenTheSettingsAllowIt)
{
    // -1, 2 and 3 lead to an ES 3 context, 0 and 1 to ES 2. The setting is read at each creation,
    // so a change applies to the next context.
    struct Case
    {
        int targetGlesGraphics;
        int api;
    };
    for (const Case& c : {Case{-1, 3}, Case{2, 3}, Case{3, 3}, Case{1, 2}, Case{0, 2}})
    {
        settings->targetGlesGraphics = c.targetGlesGraphics;
        std::unique_ptr<EAGLContext> context(CreateEAGLContext(nullptr));
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->API(), c.api) << "setting " << c.targetGlesGraphics;
        // A shared context has the same API and sharegroup.
        std::unique_ptr<EAGLContext> shared(CreateEAGLContext(context.get()));
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->API(), c.api);
        EXPECT_EQ(shared->sharegroup(), context->sharegroup());
    }
    // Checked with the setting at 0, as the last case left it.
    EXPECT_FALSE(ShellIsGLApiAllowed(1));
    EXPECT_TRUE(ShellIsGLApiAllowed(2));
}

TEST_F(GlesHelperTest, ScopeRestoresThePreviousContextAndErrorsArePrinted)
{
    // Created directly with API 2, so the settings play no part here.
    std::unique_ptr<EAGLContext> outer(EAGLContext::create(2, nullptr));
    std::unique_ptr<EAGLContext> inner(EAGLContext::create(2, outer.get()));
    ASSERT_TRUE(outer && inner);
    EAGLContext::setCurrentContext(outer.get());
    {
        EAGLContextScope scope(inner.get());
        EXPECT_EQ(EAGLContext::currentContext(), inner.get());
        // The scope has to switch the underlying EGL context too, not just the recorded current
        // one.
        EXPECT_EQ(GetCurrentEGLContext(), inner->eglContext());
    }
    EXPECT_EQ(EAGLContext::currentContext(), outer.get());
    EXPECT_EQ(GetCurrentEGLContext(), outer->eglContext());

    glBindTexture(0x1234, 0);   // not a texture target
    testing::internal::CaptureStdout();
    // 0x0500 is GL_INVALID_ENUM. Only the file name is printed, without its folders. Reading the
    // error clears it, so the second call returns 0 and prints nothing.
    const uint32_t error = CheckGLError("/some/folder/GlesHelper.cpp", 42);
    EXPECT_EQ(error, 0x0500u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "OpenGLES error 0x0500 in GlesHelper.cpp:42\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(CheckGLError("GlesHelper.cpp", 43), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(GlesHelperTest, FeatureFlagsComeFromTheAPIOrTheExtensions)
{
    std::unique_ptr<EAGLContext> context(EAGLContext::create(2, nullptr));
    ASSERT_NE(context, nullptr);
    EAGLContext::setCurrentContext(context.get());
    // Extension answers are cached, so they are dropped to be asked again of this context.
    ShellResetGLExtensions();
    QueryGLFeatureSupport(2);
    EXPECT_EQ(g_GLESDiscardSupported, ShellIsGLExtensionSupported("GL_EXT_discard_framebuffer"));
    EXPECT_EQ(g_GLESMultisampleSupported, ShellIsGLExtensionSupported("GL_APPLE_framebuffer_multisample"));
    EXPECT_EQ(g_GLESPackedDepthStencilSupported, ShellIsGLExtensionSupported("GL_OES_packed_depth_stencil"));
    // Only whole names count.
    EXPECT_FALSE(ShellIsGLExtensionSupported("GL_OES_packed_depth"));
    // The context is still ES 2: the flags follow the version passed in, and 3 turns them all on
    // whatever the extensions say.
    QueryGLFeatureSupport(3);
    EXPECT_TRUE(g_GLESDiscardSupported && g_GLESMultisampleSupported && g_GLESPackedDepthStencilSupported);
}
