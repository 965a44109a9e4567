// What both OpenGL ES devices must do alike: the same pixels for the same texture, compressed levels whose
// sides are not multiples of 4, and no GL work off the main thread.

#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image/DecompressTexture.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Nerra;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;

namespace
{
    // The ES 2 device (false) or the ES 3 device (true) over a 16x16 headless context of its version.
    class BothDevicesTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        void TearDown() override
        {
            sampler.Release();
            for (TextureID id : ids)
                device->DeleteTexture(id);
            ES2ProgramTest::TearDown();
        }
        TextureID NewTexture()
        {
            ids.push_back(device->CreateTextureID());
            return ids.back();
        }
        // The texels of one level of a 2D texture, as a draw samples them.
        std::vector<uint8_t> Sample(TextureID texture, int width, int height, bool mipmapped = false)
        {
            std::vector<uint8_t> rgba =
                sampler.Draw(TextureIdMap::QueryNativeTexture(texture), width, height, mipmapped);
            device->InvalidateState();
            device->AfterDirectGLDraw();
            return rgba;
        }

        NerraTest::TextureSampler sampler;
        std::vector<TextureID> ids;
    };

    bool NearPixels(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int tolerance,
                    std::string& where)
    {
        if (actual.size() != expected.size())
        {
            where = "sizes differ";
            return false;
        }
        for (size_t i = 0; i < actual.size(); ++i)
            if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            {
                where = "byte " + std::to_string(i) + ": " + std::to_string(int(actual[i])) + " for " +
                        std::to_string(int(expected[i]));
                return false;
            }
        return true;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, BothDevicesTest, ::testing::Bool(), NerraTest::DeviceName);

// Formats GL takes as they are reach it unconverted on both devices: set bits read back at full intensity
// (a conversion to 8 bits a channel would leave 248 or 240).
TEST_P(BothDevicesTest, PlainFormatsReadFullIntensityLikeOnTheOtherDevice)
{
    struct Case
    {
        const char* name;
        int format;
        std::vector<uint8_t> texels;     // 4 x 1
        std::vector<uint8_t> expected;   // RGBA of the four
        GLenum glFormat, glType;
    } cases[] = {
        {"RGB565", kTexFormatRGB565, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF},
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {"ARGB4444", kTexFormatARGB4444, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
         {255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0}, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {"RGBA4444", kTexFormatRGBA4444, {0x0F, 0xF0, 0xF0, 0x0F, 0xFF, 0xFF, 0x00, 0x00},
         {255, 0, 0, 255, 0, 255, 255, 0, 255, 255, 255, 255, 0, 0, 0, 0}, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {"Alpha8", kTexFormatAlpha8, {0xFF, 0x00, 0xFF, 0x00}, {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0},
         GL_ALPHA, GL_UNSIGNED_BYTE},
        {"RGB24", kTexFormatRGB24, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, GL_RGB, GL_UNSIGNED_BYTE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TextureID texture = NewTexture();
        LogCapture log;
        GLESCallRecorder recorder;
        device->UploadTexture2D(texture, kTexDim2D, c.texels.data(), int(c.texels.size()), 4, 1, c.format, 1, 0, 0,
                                0, 0);
        EXPECT_EQ(log.Count(), 0u) << log.ConsoleText();
        EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
        // GL got the format's own GL format and type (ARGB4444's nibbles rotated into its order).
        const std::vector<NerraTest::GLCall> uploads = recorder.CallsTo("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].args[6], std::to_string(c.glFormat));
        EXPECT_EQ(uploads[0].args[7], std::to_string(c.glType));
        EXPECT_EQ(Sample(texture, 4, 1), c.expected) << NerraTest::RGBAText(Sample(texture, 4, 1));
    }
}

// Each 16-bit format with four texels whose channels all differ samples as the format lays them out: a
// channel moved, dropped or repeated shows in one of them. 4-bit channels expand by 17, 5- and 6-bit ones to
// the nearest of 255 / (2^bits - 1) steps.
TEST_P(BothDevicesTest, SixteenBitFormatsSampleEachChannelInItsPlace)
{
    struct Case
    {
        const char* name;
        int format;
        std::vector<uint16_t> texels;    // 4 x 1, as stored (little-endian words)
        std::vector<uint8_t> expected;   // RGBA of the four
        std::vector<uint8_t> es2Expected = {};   // when the ES 2 device converts the format
    } cases[] = {
        // A in bits 12-15, then R, G, B: 0xFC63 is A=F R=C G=6 B=3.
        {"ARGB4444", kTexFormatARGB4444, {0xFC63, 0x3FC6, 0x63FC, 0xC63F},
         {204, 102, 51, 255, 255, 204, 102, 51, 51, 255, 204, 102, 102, 51, 255, 204}},
        // R in bits 12-15, then G, B, A.
        {"RGBA4444", kTexFormatRGBA4444, {0xFC63, 0x3FC6, 0x63FC, 0xC63F},
         {255, 204, 102, 51, 51, 255, 204, 102, 102, 51, 255, 204, 204, 102, 51, 255}},
        // (31, 16, 4), (8, 63, 20), (20, 4, 31), (0, 40, 12).
        {"RGB565", kTexFormatRGB565, {0xFA04, 0x47F4, 0xA09F, 0x050C},
         {255, 65, 33, 255, 66, 255, 165, 255, 165, 16, 255, 255, 0, 162, 99, 255}},
        // Luminance, then alpha, a byte each: (200, 50), (50, 200), (0, 255), (255, 0). The ES 2 device
        // converts it to Alpha8, which keeps the alpha bytes.
        {"LuminanceAlpha16", kTexFormatLuminanceAlpha16, {0x32C8, 0xC832, 0xFF00, 0x00FF},
         {200, 200, 200, 50, 50, 50, 50, 200, 0, 0, 0, 255, 255, 255, 255, 0},
         {0, 0, 0, 50, 0, 0, 0, 200, 0, 0, 0, 255, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.texels.size() * 2);
        std::memcpy(bytes.data(), c.texels.data(), bytes.size());
        const TextureID texture = NewTexture();
        LogCapture log;
        device->UploadTexture2D(texture, kTexDim2D, bytes.data(), int(bytes.size()), 4, 1, c.format, 1, 0, 0, 0, 0);
        EXPECT_EQ(log.Count(LogType_Error), 0u) << log.ConsoleText();
        EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
        const std::vector<uint8_t> sampled = Sample(texture, 4, 1);
        std::string where;
        const bool converted = !GetParam() && !c.es2Expected.empty();
        EXPECT_TRUE(NearPixels(sampled, converted ? c.es2Expected : c.expected, 1, where))
            << where << ": " << NerraTest::RGBAText(sampled);
        // The engine's own reading of the texels agrees channel by channel (its expansions differ by < 16);
        // it reads no luminance.
        for (int x = 0; x < 4 && c.format != kTexFormatLuminanceAlpha16; ++x)
        {
            const ColorRGBA32 pixel = GetImagePixel(bytes.data(), 4, 1, c.format, kImageWrapClamp, x, 0);
            const uint8_t channels[4] = {pixel.r, pixel.g, pixel.b, pixel.a};
            for (int k = 0; k < 4; ++k)
                EXPECT_LT(std::abs(int(channels[k]) - int(c.expected[size_t(x) * 4 + size_t(k)])), 16)
                    << "texel " << x << " channel " << k;
        }
    }
}

namespace
{
    bool IsEAC(int format) { return format >= kTexFormatEAC_R && format <= kTexFormatEAC_RG_SIGNED; }
    bool IsSignedEAC(int format) { return format == kTexFormatEAC_R_SIGNED || format == kTexFormatEAC_RG_SIGNED; }
    int BlockBytes(int format)
    {
        return format == kTexFormatEAC_RG || format == kTexFormatEAC_RG_SIGNED || format == kTexFormatETC2_RGBA8 ? 16
                                                                                                                 : 8;
    }

    // An EAC channel block of one value: the base, multiplier 0, table 0 and every index 4 (modifier +2).
    void EACBlock(uint8_t base, uint8_t* out)
    {
        const uint8_t block[8] = {base, 0x00, 0x92, 0x49, 0x24, 0x92, 0x49, 0x24};
        std::memcpy(out, block, 8);
    }

    // The levels of a square chain, each exactly its stored size. EAC blocks alternate a full and an empty
    // value, so that a level read from the wrong offset shows; ETC blocks are arbitrary (ETC1 ones in
    // individual mode, which ETC1 and ETC2 decode alike).
    std::vector<std::vector<uint8_t>> CompressedChain(int format, int size)
    {
        std::vector<std::vector<uint8_t>> levels;
        uint32_t seed = uint32_t(format * 977 + size);
        for (int w = size;; w = std::max(1, w / 2))
        {
            std::vector<uint8_t> level(size_t(CalculateImageSize(w, w, format)));
            std::vector<uint8_t> whole(size_t(CalculateWholeBlockImageSize(w, w, format)));
            const int blockBytes = BlockBytes(format);
            for (size_t b = 0; b * size_t(blockBytes) < whole.size(); ++b)
            {
                uint8_t* block = &whole[b * size_t(blockBytes)];
                if (IsEAC(format))
                {
                    const uint8_t full = IsSignedEAC(format) ? 0x7F : 0xFF;
                    for (int channel = 0; channel < blockBytes / 8; ++channel)
                        EACBlock((b + size_t(channel)) % 2 ? 0 : full, block + channel * 8);
                    continue;
                }
                for (int i = 0; i < blockBytes; ++i)
                    block[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
                if (format == kTexFormatETC1_RGB4)
                    block[3] &= uint8_t(~0x02);
            }
            std::memcpy(level.data(), whole.data(), std::min(level.size(), whole.size()));
            levels.push_back(level);
            if (w == 1)
                break;
        }
        return levels;
    }

    int EACModifier(int index)
    {
        static const int kTable0[8] = {-3, -6, -9, -15, 2, 5, 8, 14};
        return kTable0[index];
    }

    // One channel of an EAC block of multiplier 0 and table 0, as an 8-bit colour.
    int EACValue(const uint8_t* block, int x, int y, bool isSigned)
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | block[i];
        // Pixel indices run down the columns.
        const int index = int((bits >> (45 - 3 * (x * 4 + y))) & 7);
        if (isSigned)
        {
            const int value = std::clamp(int(int8_t(block[0])) * 8 + EACModifier(index), -1023, 1023);
            return std::max(0, int(value / 1023.0f * 255.0f + 0.5f));
        }
        const int value = std::clamp(block[0] * 8 + 4 + EACModifier(index), 0, 2047);
        return int(value / 2047.0f * 255.0f + 0.5f);
    }

    // What a level looks like once sampled: decoded from its whole blocks (the missing bytes zero).
    std::vector<uint8_t> ExpectedLevel(int format, int w, const std::vector<uint8_t>& level, bool native)
    {
        std::vector<uint8_t> whole(size_t(CalculateWholeBlockImageSize(w, w, format)), 0);
        std::memcpy(whole.data(), level.data(), level.size());
        const int padded = (w + 3) & ~3;
        std::vector<uint8_t> decoded(size_t(padded) * size_t(padded) * 4, 0);
        if (IsEAC(format))
        {
            if (!native)
                return std::vector<uint8_t>(size_t(w) * size_t(w) * 4, 0);   // no software decoder
            const int blocksPerRow = padded / 4;
            const int channels = BlockBytes(format) / 8;
            for (int y = 0; y < w; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const uint8_t* block = &whole[size_t((y / 4) * blocksPerRow + x / 4) * size_t(BlockBytes(format))];
                    uint8_t* out = &decoded[(size_t(y) * size_t(padded) + size_t(x)) * 4];
                    for (int c = 0; c < channels; ++c)
                        out[c] = uint8_t(EACValue(block + c * 8, x % 4, y % 4, IsSignedEAC(format)));
                    out[3] = 255;
                }
        }
        else
        {
            // ETC1 blocks in individual mode decode as ETC2 RGB.
            const int decoderFormat = format == kTexFormatETC1_RGB4 ? kTexFormatETC2_RGB : format;
            const bool decoded_ = DecompressCompressedTexture(decoderFormat, w, w, whole.data(), padded, padded,
                                                              decoded.data());
            // Without native support ETC1 has no software decoder.
            if (!decoded_ || (format == kTexFormatETC1_RGB4 && !native))
                return std::vector<uint8_t>(size_t(w) * size_t(w) * 4, 0);
        }
        std::vector<uint8_t> rows;
        for (int y = 0; y < w; ++y)
            rows.insert(rows.end(), decoded.begin() + size_t(y) * size_t(padded) * 4,
                        decoded.begin() + (size_t(y) * size_t(padded) + size_t(w)) * 4);
        return rows;
    }
}

// Stored ETC and EAC levels are shorter than their blocks when a side is not a multiple of 4: GL gets whole
// blocks (the stored bytes, then zeros) and every level is read from its stored offset.
TEST_P(BothDevicesTest, ETCAndEACChainsOfSidesNotMultiplesOf4UploadWholeBlocks)
{
    const int formats[] = {kTexFormatETC1_RGB4, kTexFormatETC2_RGB,  kTexFormatETC2_RGBA1,  kTexFormatETC2_RGBA8,
                           kTexFormatEAC_R,     kTexFormatEAC_R_SIGNED, kTexFormatEAC_RG, kTexFormatEAC_RG_SIGNED};
    for (int format : formats)
        for (int size : {6, 10, 12})
        {
            SCOPED_TRACE("format " + std::to_string(format) + ", " + std::to_string(size) + "x" + std::to_string(size));
            const std::vector<std::vector<uint8_t>> levels = CompressedChain(format, size);
            // One buffer of exactly the chain's stored size: a read past it is a sanitizer error.
            std::vector<uint8_t> chain;
            for (const std::vector<uint8_t>& level : levels)
                chain.insert(chain.end(), level.begin(), level.end());
            ASSERT_EQ(int(chain.size()), CalculateLevelsSize(size, size, format, int(levels.size())));
            std::unique_ptr<uint8_t[]> exact(new uint8_t[chain.size()]);
            std::memcpy(exact.get(), chain.data(), chain.size());

            const TextureID texture = NewTexture();
            LogCapture quiet;
            device->UploadTexture2D(texture, kTexDim2D, exact.get(), int(chain.size()), size, size, format,
                                    int(levels.size()), 0, 0, 0, 0);
            EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
            EXPECT_EQ(quiet.Count(LogType_Error), 0u) << quiet.ConsoleText();
            const bool native = GetGraphicsCaps().supportsTextureFormat[format];
            if (GetParam())
            {
                EXPECT_TRUE(native);
            }
            for (size_t l = 0, w = size_t(size); l < levels.size(); ++l, w = std::max<size_t>(1, w / 2))
            {
                SCOPED_TRACE("level " + std::to_string(l));
                std::string where;
                EXPECT_TRUE(NearPixels(Sample(texture, int(w), int(w), true),
                                       ExpectedLevel(format, int(w), levels[l], native), 2, where))
                    << where;
            }
        }
}

namespace
{
    // Runs the call on a thread of its own and waits for it.
    void OnAnotherThread(const std::function<void()>& call)
    {
        std::thread thread(call);
        thread.join();
    }
}

// Off the main thread no GL context is current: every device path that would reach GL reports the call and
// returns; the texture keeps its GL name and the main thread deletes it afterwards.
TEST_P(BothDevicesTest, DevicePathsOffTheMainThreadMakeNoGLCallAndReportTheError)
{
    const TextureID texture = NewTexture();
    const uint8_t white[4] = {255, 255, 255, 255};
    device->UploadTexture2D(texture, kTexDim2D, white, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    const uint32_t name = TextureIdMap::QueryNativeTexture(texture);
    ASSERT_NE(name, 0u);
    VBO* vbo = device->CreateVBO();
    ASSERT_NE(vbo, nullptr);
    RenderSurfaceBase* surface =
        device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, kTexDim2D, 0, 0);
    ASSERT_NE(surface, nullptr);

    struct Case
    {
        const char* operation;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"DeleteTexture", [&] { device->DeleteTexture(texture); }},
        {"UploadTexture2D",
         [&] { device->UploadTexture2D(texture, kTexDim2D, white, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0); }},
        {"UploadTextureCube", [&] { device->UploadTextureCube(texture, white, 4, 4, 1, kTexFormatRGBA32, 1, 0, 0); }},
        {"CreateRenderColorSurface",
         [&] { EXPECT_EQ(device->CreateRenderColorSurface(TextureID(), 8, 8, 1, 0, kTexDim2D, 0, 0), nullptr); }},
        {"DestroyRenderSurface", [&] { RenderSurfaceBase* copy = surface; device->DestroyRenderSurface(copy); }},
        {"SetRenderTargets", [&] { device->SetRenderTargets(1, &surface, nullptr, 0, 0); }},
        {"CreateVBO", [&] { EXPECT_EQ(device->CreateVBO(), nullptr); }},
        {"DeleteVBO", [&] { device->DeleteVBO(vbo); }},
        {"CaptureScreenshot", [&] { uint8_t rgba[4]; EXPECT_FALSE(device->CaptureScreenshot(0, 0, 1, 1, rgba)); }},
        {"CreateGpuProgram", [&] {
             GpuProgramCreateStatus status;
             EXPECT_EQ(device->CreateGpuProgram("#ifdef VERTEX\nvoid main() {}\n#endif\n", status), nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        LogCapture log;
        GLESCallRecorder recorder;
        OnAnotherThread(c.call);
        EXPECT_TRUE(recorder.Calls().empty()) << recorder.Calls().front().name;
        EXPECT_TRUE(log.HasError(std::string(c.operation) + " called from a thread other than the main thread"))
            << log.ConsoleText();
    }
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(texture), name);
    EXPECT_TRUE(::glIsTexture(name));

    // A compute buffer's release stays open to the finaliser's thread: it reaches no GL.
    {
        LogCapture log;
        ComputeBuffer* buffer = new ComputeBuffer();
        buffer->InitBuffer(4, 16, 0);
        OnAnotherThread([&] { delete buffer; });
        EXPECT_EQ(log.Count(LogType_Error), 0u);
    }

    // On the main thread the same calls work.
    device->DeleteVBO(vbo);
    device->DestroyRenderSurface(surface);
    device->DeleteTexture(texture);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(texture), 0u);
    EXPECT_FALSE(::glIsTexture(name));
}

namespace
{
    int s_PluginEvents = 0;
    void CountPluginEvent(int) { ++s_PluginEvents; }
}

// Every entry point of the device, its buffers and its dynamic buffer that reaches GL, called from a worker:
// GL sees no call at all, and each call is refused with the device's message naming it.
TEST_P(BothDevicesTest, EveryGLEntryPointOffTheMainThreadIsRefusedWithoutAGLCall)
{
    const bool es3 = GetParam();
    const TextureID texture = NewTexture();
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    device->UploadTexture2D(texture, kTexDim2D, texels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    struct Vertex
    {
        float x, y, z;
        uint8_t rgba[4];
    };
    const Vertex vertices[3] = {{-1, -1, 0, {255, 0, 0, 255}}, {1, -1, 0, {255, 0, 0, 255}}, {0, 1, 0, {255, 0, 0, 255}}};
    VertexBufferData vertexData;
    vertexData.channels[kVertexChannelPosition] = {0, 0, kVertexChannelFormatFloat, 3};
    vertexData.channels[kVertexChannelColor] = {0, 12, kVertexChannelFormatColor, 1};
    vertexData.streams[0].channelMask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    vertexData.streams[0].stride = sizeof(Vertex);
    vertexData.vertexCount = 3;
    vertexData.buffer = reinterpret_cast<const uint8_t*>(vertices);
    const uint16_t indices[3] = {0, 1, 2};
    IndexBufferData indexData;
    indexData.indices = indices;
    indexData.count = 3;
    indexData.topologyMask = 1u << kPrimitiveTriangles;
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 1);
    bindings.Bind(kShaderChannelColor, 2);
    VBO* vbo = device->CreateVBO();
    ASSERT_NE(vbo, nullptr);
    vbo->UpdateVertexData(vertexData);
    vbo->UpdateIndexData(indexData);
    DynamicVBO* dynamic = device->GetDynamicVBO();
    ASSERT_NE(dynamic, nullptr);
    RenderSurfaceBase* color = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(device->CreateTextureID(), 8, 8, 1, kTexDim2D, 1, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    const DeviceBlendState* blend = device->CreateBlendState(GfxBlendState());
    const DeviceDepthState* depthState = device->CreateDepthState(GfxDepthState());
    const DeviceStencilState* stencil = device->CreateStencilState(GfxStencilState());
    const DeviceRasterState* raster = device->CreateRasterState(GfxRasterState());
    TextureCombinersHandle* combiners = device->CreateTextureCombiners(0, nullptr);
    ASSERT_NE(combiners, nullptr);
    GPUSkinningInfo* skinning = device->CreateGPUSkinningInfo();
    s_PluginEvents = 0;
    ClearExternalRenderingCallbacks();
    RegisterExternalRenderingCallback({nullptr, nullptr, &CountPluginEvent});
    const float rgba[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    uint8_t readback[4 * 4 * 4] = {};
    ImageReference image(2, 2, 8, kTexFormatRGBA32, readback);

    struct Case
    {
        const char* operation;
        std::function<void()> call;
        bool es3Only = false;
    };
    const Case cases[] = {
        // State and frames.
        {"InvalidateState", [&] { device->InvalidateState(); }},
        {"SetBlendState", [&] { device->SetBlendState(blend, 0.5f); }},
        {"SetDepthState", [&] { device->SetDepthState(depthState); }},
        {"SetStencilState", [&] { device->SetStencilState(stencil, 3); }},
        {"SetRasterState", [&] { device->SetRasterState(raster); }},
        {"SetUserBackfaceMode", [&] { device->SetUserBackfaceMode(true); }},
        {"SetNormalizationBackface", [&] { device->SetNormalizationBackface(kNormalizationDisabled, true); }},
        {"Clear", [&] { device->Clear(kGfxClearAll, rgba, 1.0f, 0); }},
        {"SetViewport", [&] { device->SetViewport(1, 2, 3, 4); }},
        {"SetScissorRect", [&] { device->SetScissorRect(1, 2, 3, 4); }},
        {"DisableScissor", [&] { device->DisableScissor(); }},
        {"BeginFrame", [&] { device->BeginFrame(); }},
        {"EndFrame", [&] { device->EndFrame(); }},
        {"PresentToScreen", [&] { device->PresentToScreen(); }},
        {"FinishRendering", [&] { device->FinishRendering(); }},
        {"BeforeDrawCall", [&] { device->BeforeDrawCall(false); }},
        {"AfterDirectGLDraw", [&] { device->AfterDirectGLDraw(); }},
        {"ReloadResources", [&] { device->ReloadResources(); }},
        {"IssuePluginEvent", [&] { device->IssuePluginEvent(7); }},
        // Textures and programs.
        {"SetTexture", [&] { device->SetTexture(kShaderFragment, 3, 3, texture, kTexDim2D, 0.0f); }},
        {"SetTextureParams",
         [&] { device->SetTextureParams(texture, kTexDim2D, kTexFilterBilinear, 1, 1, false, 0); }},
        {"SetTextureCombiners", [&] { device->SetTextureCombiners(combiners, nullptr); }},
        {"SetTextureCombinersThreadable", [&] { device->SetTextureCombinersThreadable(combiners, nullptr, nullptr); }},
        {"CreateShaderParameters", [&] { EXPECT_EQ(device->CreateShaderParameters(nullptr, 1), 0); }},
        {"UploadTextureSubData2D",
         [&] { device->UploadTextureSubData2D(texture, texels, 4, 0, 0, 0, 1, 1, kTexFormatRGBA32, 0); }},
        {"UploadTexture3D", [&] { device->UploadTexture3D(texture, texels, 16, 1, 1, 1, kTexFormatRGBA32, 1, 0); }},
        {"BlitTexture", [&] { device->BlitTexture(texture, 4, 4); }},
        {"DestroyGpuProgram", [&] { device->DestroyGpuProgram(nullptr); }},
        {"DestroySubProgram", [&] { device->DestroySubProgram(nullptr); }},
        // Render targets and read-back.
        {"CreateRenderDepthSurface",
         [&] { EXPECT_EQ(device->CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, 1, 0), nullptr); }},
        {"SetRenderTargets", [&] { device->SetRenderTargetsWithFlags(1, &color, depth, 0, 0, 0); }},
        {"ResolveColorSurface", [&] { device->ResolveColorSurface(color, color); }},
        {"DiscardContents", [&] { RenderSurfaceBase* copy = color; device->DiscardContents(copy); }},
        {"ResolveDepthIntoTexture", [&] { device->ResolveDepthIntoTexture(color, depth); }, true},
        {"ReadbackImage", [&] { EXPECT_FALSE(device->ReadbackImage(image, 0, 0, 2, 2, 0, 0)); }},
        {"GrabIntoRenderTexture", [&] { device->GrabIntoRenderTexture(color, nullptr, 0, 0, 2, 2); }},
        // Immediate geometry.
        {"ImmediateVertex", [&] { device->ImmediateVertex(0, 0, 0); }},
        {"ImmediateEnd", [&] { device->ImmediateEnd(); }},
        // Mesh buffers.
        {"UpdateVertexData", [&] { vbo->UpdateVertexData(vertexData); }},
        {"UpdateIndexData", [&] { vbo->UpdateIndexData(indexData); }},
        {"DrawVBO", [&] { vbo->DrawVBO(bindings, 0, 3, kPrimitiveTriangles, 0, 3); }},
        {"DrawCustomIndexed", [&] { vbo->DrawCustomIndexed(bindings, indices, 3, kPrimitiveTriangles, 0, 3, 3); }},
        {"MapVertexStream", [&] { VertexStreamData out; EXPECT_FALSE(vbo->MapVertexStream(out, 0)); }},
        {"UnmapVertexStream", [&] { vbo->UnmapVertexStream(0); }},
        {"Recreate", [&] { vbo->Recreate(); }},
        {"GetChunk", [&] {
             void* v = nullptr;
             void* i = nullptr;
             EXPECT_FALSE(dynamic->GetChunk(vertexData.streams[0].channelMask, 3, 3, 0, &v, &i));
         }},
        {"ReleaseChunk", [&] { dynamic->ReleaseChunk(0, 0); }},
        {"DrawChunk", [&] { dynamic->DrawChunk(bindings); }},
        {"Recreate", [&] { dynamic->Recreate(); }},
        // The base's batching and debug shapes, through the entry points above.
        {"DrawCustomIndexed", [&] {
             const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             device->BeginStaticBatching(bindings, kPrimitiveTriangles);
             device->StaticBatchMesh(0, 3, indices, 0, 3);
             device->EndStaticBatching(*vbo, identity, 0);
         }},
        {"GetDynamicVBO", [&] {
             EXPECT_FALSE(device->BeginDynamicBatching(bindings, vertexData.streams[0].channelMask, 3, 3,
                                                       kPrimitiveTriangles));
         }},
        {"ImmediateVertex", [&] { device->ImmediateShape(0, 0, 0, 1, 0); }},
        // Skinning on the GPU (the ES 3 device's).
        {"SkinOnGPU", [&] { device->SkinOnGPU(skinning, true); }, true},
        {"UpdateSkinBonePoses", [&] { device->UpdateSkinBonePoses(skinning, 0, nullptr); }, true},
        {"DeleteGPUSkinningInfo", [&] { device->DeleteGPUSkinningInfo(skinning); }, true},
    };
    size_t calls = 0;
    for (const Case& c : cases)
    {
        if (c.es3Only && !es3)
            continue;
        SCOPED_TRACE(c.operation);
        LogCapture log;
        GLESCallRecorder recorder;
        OnAnotherThread(c.call);
        calls += recorder.Calls().size();
        EXPECT_TRUE(recorder.Calls().empty()) << recorder.Calls().front().name;
        EXPECT_TRUE(log.HasError(std::string(c.operation) + " called from a thread other than the main thread"))
            << log.ConsoleText();
    }
    EXPECT_EQ(calls, 0u);
    EXPECT_EQ(s_PluginEvents, 0);

    // On the main thread the same buffer still draws, and the plug-in event runs.
    {
        LogCapture log;
        device->IssuePluginEvent(7);
        EXPECT_EQ(s_PluginEvents, 1);
        GLESCallRecorder recorder;
        device->BeforeDrawCall(false);
        vbo->DrawVBO(bindings, 0, 3, kPrimitiveTriangles, 0, 3);
        EXPECT_FALSE(recorder.CallsTo("glDrawElements").empty() && recorder.CallsTo("glDrawArrays").empty());
        EXPECT_EQ(log.Count(LogType_Error), 0u) << log.ConsoleText();
    }
    ClearExternalRenderingCallbacks();
    device->DeleteTextureCombiners(combiners);
    if (skinning)
        device->DeleteGPUSkinningInfo(skinning);
    device->DeleteVBO(vbo);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    device->InvalidateState();
}
