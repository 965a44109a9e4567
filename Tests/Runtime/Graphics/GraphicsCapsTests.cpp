/*
 * Checks the capability record without any GL context: its default values, the search for a whole
 * name in an extension string, and the flag derived from shader level, depth textures and memory.
 */
#include "Runtime/Graphics/GraphicsCaps.h"

#include <gtest/gtest.h>

using namespace Nerra;

TEST(GraphicsCaps, DefaultsBeforeAnyDevice)
{
    const GraphicsCaps caps;
    EXPECT_EQ(caps.shaderCaps, 20);
    EXPECT_EQ(caps.maxLights, 8);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_EQ(caps.maxTexUnits, 8);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxCubeMapSize, 64);
    EXPECT_EQ(caps.maxTexCoords, 1);
    EXPECT_EQ(caps.maxMRTs, 1);
    EXPECT_EQ(caps.maxLODBias, 16.0f);
    EXPECT_TRUE(caps.rendererString.empty());
    EXPECT_TRUE(caps.driverVersionString.empty());
    EXPECT_FALSE(caps.hasFullFeatureSet);
}

TEST(GraphicsCaps, ExtensionNamesMatchOnlyWhole)
{
    const char* list = "GL_OES_depth24 GL_EXT_a GL_EXT_ab GL_EXT_abc";
    // A plain substring search would get several rows wrong. It would accept a prefix, a name
    // holding a space and the empty name. In the last row the first hit lies inside GL_EXT_abc, so
    // the search has to go on to the real entry.
    const struct
    {
        const char* extensions;
        const char* name;
        bool listed;
    } cases[] = {
        {list, "GL_OES_depth24", true},
        {list, "GL_OES_depth", false},   // a prefix of a listed name
        {list, "GL_EXT_ab", true},       // found after a longer earlier match fails
        {list, "GL_EXT_abc", true},      // at the end
        {list, "EXT_a", false},          // not at a name's start
        {list, "GL_EXT_a GL_EXT_ab", false},
        {list, "", false},
        {list, nullptr, false},
        {nullptr, "GL_EXT_a", false},
        {"GL_EXT_abc GL_EXT_a", "GL_EXT_a", true},
    };
    // Streaming a null C string is not allowed, so the message replaces it.
    for (const auto& c : cases)
        EXPECT_EQ(HasGLExtensionIn(c.extensions, c.name), c.listed) << (c.name ? c.name : "null");
}

TEST(GraphicsCaps, DerivedFlagNeedsLevel30TheFourFlagsAndMemory)
{
    const struct
    {
        int shaderLevel;
        bool depthTextures;
        int memoryMB;
        bool derived;
    } cases[] = {
        {30, true, 450, true}, {30, true, 449, false}, {30, true, 0, true},
        {20, true, 1024, false}, {30, false, 1024, false},
    };
    // 450 MB is the smallest amount that passes, yet 0 passes too and is not held against that
    // limit. Each case starts from fresh caps, so flags the table does not set keep their
    // defaults.
    for (const auto& c : cases)
    {
        GraphicsCaps caps;
        caps.shaderCaps = c.shaderLevel;
        caps.hasNativeDepthTexture = c.depthTextures;
        ComputeDerivedCaps(caps, c.memoryMB);
        EXPECT_EQ(caps.hasFullFeatureSet, c.derived) << c.shaderLevel << " " << c.memoryMB;
    }
    // An empty string means that the GPU is accepted, which holds even for the defaults.
    EXPECT_TRUE(CheckGpuSupported(GraphicsCaps()).empty());
}
