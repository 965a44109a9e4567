/*
 * Drives Texture2D through creation, upload to the device, mip building, pixel extraction, queued
 * uploads and serialization, and checks pixels, log messages and recorded device calls. The suite
 * runs twice, with the device fixture built from the bool parameter. Tests take textures from New
 * or Make, which record them in a list that the fixture destructor deletes. Uploads are observed
 * through the fixture's records, so a test that counts them calls Clear first to drop what its
 * setup produced. The pending-upload list, its mutex and the master texture limit are static, so a
 * test has to leave them as it found them.
 */
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/Mutex.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace Nerra;
using NerraTest::LogCapture;

namespace
{
    // Pairs the bool parameter with the device fixture and owns the textures of a test. Textures
    // go through New, or are pushed to made by hand, so that they are deleted exactly once.
    class Texture2DTest : public ::testing::TestWithParam<bool>, public NerraTest::TextureDeviceFixture
    {
    protected:
        Texture2DTest() : TextureDeviceFixture(GetParam()) {}
        ~Texture2DTest() override
        {
            // The destructor body runs before the base classes are destroyed, so the textures go
            // while the device fixture still exists.
            for (Texture2D* t : made)
                DeleteObject(t);
            // The limit is static and would otherwise carry over into the next test of the
            // process.
            Texture::SetMasterTextureLimit(0, false);
        }

        // Returns a texture that has no image yet: Reset has run but InitTexture has not. Tests
        // use it as it is for the empty case or as the target of a read.
        Texture2D* New()
        {
            Texture2D* t = NerraTest::NewObject<Texture2D>();
            t->Reset();
            made.push_back(t);
            return t;
        }
        Texture2D* Make(int w, int h, int format, bool mips, int images = 1)
        {
            Texture2D* t = New();
            // EXPECT rather than ASSERT, because the fatal macros return without a value and do
            // not compile in a function that returns a pointer.
            EXPECT_TRUE(t->InitTexture(w, h, format, mips ? Texture2D::kMipmapMask : 0, images, 0));
            return t;
        }
        // Fills level 0 of an RGB24 / RGBA32 texture with a pattern that tells pixels apart.
        static void FillPattern(Texture2D* t)
        {
            // The loop writes three or four bytes a pixel straight into the CPU copy, so it needs
            // an uncompressed byte format and a texture that still has its copy.
            const int bpp = GetBytesPerPixel(t->GetTextureFormat());
            uint8_t* p = t->GetRawImageData();
            for (int y = 0; y < t->GetDataHeight(); ++y)
                for (int x = 0; x < t->GetDataWidth(); ++x)
                {
                    uint8_t* px = p + (size_t(y) * size_t(t->GetDataWidth()) + size_t(x)) * size_t(bpp);
                    // Red is twice the column and green three times the row, so pixel (40, 10) is
                    // 80, 30, 7. The byte wraps, so red repeats from column 128 on; the textures
                    // filled here are at most 100 wide.
                    px[0] = uint8_t(x * 2);
                    px[1] = uint8_t(y * 3);
                    px[2] = 7;
                    // RGB24 has no fourth byte: writing it would spill into the next pixel, and
                    // past the image at the last one.
                    if (bpp == 4)
                        px[3] = 255;
                }
        }

        // In order of creation. Some tests take back() to get the texture of the last case of
        // their table.
        std::vector<Texture2D*> made;
    };
}

// Each row is meant to fail at one particular check, and the message tells which one it was. A
// failed call must also leave no image data behind. The successful row stays last, since the
// checks after the loop use its texture.
TEST_P(Texture2DTest, InitTextureChecksInOrder)
{
    struct Case { int w, h, format, options, images; bool ok; const char* message; };
    const Case cases[] = {
        // 10000 passes the size check: the invalid format is what fails.
        { 10000, 10000, 0, 0, 1, false, "TextureFormat is invalid!" },
        { 10001, 4, kTexFormatRGBA32, 0, 1, false, "Texture has out of range width / height" },
        { 4, 10001, kTexFormatRGBA32, 0, 1, false, "Texture has out of range width / height" },
        { -1, 4, kTexFormatRGBA32, 0, 1, false, "Texture has out of range width / height" },
        { 4, 4, 99, 0, 1, false, "TextureFormat is invalid!" },
        // Overflow: no message.
        { 10000, 10000, kTexFormatARGBFloat, 1, 6, false, nullptr },
        { 8, 4, kTexFormatRGB24, 1, 2, true, nullptr },
    };
    for (const Case& c : cases)
    {
        Texture2D* t = New();
        // Created inside the loop, so that the messages of one case are not counted in the next.
        LogCapture log;
        EXPECT_EQ(t->InitTexture(c.w, c.h, c.format, c.options, c.images, 0), c.ok) << c.w << "x" << c.h;
        if (c.message)
            EXPECT_TRUE(log.HasError(c.message)) << c.message;
        else
            EXPECT_EQ(log.Count(LogType_Error), 0u);
        if (!c.ok)
        {
            EXPECT_EQ(t->GetRawImageData(), nullptr);
        }
    }
    // The 8 x 4 RGB24 texture with two images.
    Texture2D* t = made.back();
    // The complete size covers one image with its mip chain, not both images.
    EXPECT_EQ(t->GetCompleteImageSize(), CalculateMipChainSize(8, 4, kTexFormatRGB24));
    // Filled with 0xCD, with a tail pixel after the images.
    EXPECT_EQ(t->GetRawImageData()[0], 0xCD);
    // Two images end at twice the complete size, so offset 2 beyond that is the third and last
    // byte of the RGB24 tail pixel.
    EXPECT_EQ(t->GetRawImageData()[t->GetCompleteImageSize() * 2 + 2], 0xCD);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t->GetRawImageData()) % 32, 0u);
    EXPECT_EQ(t->GetDimension(), 2);
    EXPECT_EQ(t->GetRuntimeMemorySize(), 140);
}

// A 100 x 60 texture either keeps its size on the device or goes to the next powers of two, 128 x
// 64. In the second case it owns two device textures, a padded and a scaled one, which is why the
// ids differ and two uploads are counted. The kNPOTNone case must stay last: the code after the
// loop reads its texture and still runs with that setting.
TEST_P(Texture2DTest, NonPowerOfTwoSizeFollowsTheDeviceSupport)
{
    struct Case { int support; bool mips; int glWidth, glHeight; int wrap; bool unscaled; };
    const Case cases[] = {
        { kNPOTRestricted, false, 100, 60, 1, false },
        { kNPOTFull, true, 100, 60, 0, false },
        { kNPOTNone, false, 128, 64, 0, true },
    };
    for (const Case& c : cases)
    {
        // Set before the texture is made, since the device size and the wrap mode are checked
        // before any upload.
        GetGraphicsCaps().npotSupport = c.support;
        Texture2D* t = Make(100, 60, kTexFormatRGB24, c.mips);
        FillPattern(t);
        EXPECT_EQ(t->GetGLWidth(), c.glWidth);
        EXPECT_EQ(t->GetGLHeight(), c.glHeight);
        EXPECT_EQ(t->GetWrapMode(), c.wrap);
        EXPECT_FALSE(t->IsPowerOfTwo());
        // Drops earlier records, so that the count below covers this one upload.
        Clear();
        t->UploadTexture(false);
        EXPECT_EQ(t->IsUnscaledUploaded(), c.unscaled);
        EXPECT_EQ(t->GetTextureID() != t->GetScaledTextureID(), c.unscaled);
        EXPECT_EQ(Uploads().size(), c.unscaled ? 2u : 1u);
    }

    // Without support the texture samples its padded copy, whose edges repeat the last column and row.
    Texture2D* padded = made.back();
    const NerraTest::TextureUpload* copy = LastUploadOf(padded->GetTextureID());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 128);
    EXPECT_EQ(copy->height, 64);
    EXPECT_EQ(copy->format, kTexFormatRGB24);
    // Column 99 is the last of the source, so column 120 lies in the padding and must equal it.
    // Row 63 against row 59 is the same check downwards.
    EXPECT_EQ(memcmp(copy->Pixel(120, 30, 3), copy->Pixel(99, 30, 3), 3), 0);
    EXPECT_EQ(memcmp(copy->Pixel(40, 63, 3), copy->Pixel(40, 59, 3), 3), 0);
    EXPECT_EQ(copy->Pixel(40, 10, 3)[0], 80);
    // On the device: the padded copy, its edges repeated, is what the texture samples.
    const std::vector<uint8_t> device = ReadBack(padded->GetTextureID(), 128, 64);
    // Pixels read back take four bytes each whatever the texture format, so the RGB24 source shows
    // up with alpha 255.
    auto at = [&](int x, int y) {
        const size_t i = (size_t(y) * 128 + size_t(x)) * 4;
        return std::vector<uint8_t>(device.begin() + i, device.begin() + i + 4);
    };
    EXPECT_EQ(at(40, 10), (std::vector<uint8_t>{80, 30, 7, 255}));
    EXPECT_EQ(at(99, 30), (std::vector<uint8_t>{198, 90, 7, 255}));
    EXPECT_EQ(at(120, 30), at(99, 30));
    // The corner is padded both ways, so it repeats the last pixel of the last row.
    EXPECT_EQ(at(127, 63), at(99, 59));
    EXPECT_EQ(at(40, 63), at(40, 59));
    EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
    // The scaled image fills the whole power-of-two size.
    const NerraTest::TextureUpload* scaled = LastUploadOf(padded->GetScaledTextureID());
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->width, 128);
    // The last source column has red 99 * 2 = 198; the bound of 190 leaves room for filtering
    // while scaling.
    EXPECT_GT(scaled->Pixel(127, 0, 3)[0], 190);
}

// Even with full support for odd sizes, a block-compressed texture whose sides are not multiples
// of 4 needs the two-texture path. The scaled texture keeps the 6 x 6 size but is decoded to
// RGBA32, while the other one stays compressed on whole blocks.
TEST_P(Texture2DTest, CompressedSizesOffTheBlockGridUploadAsScaledRGBA32)
{
    GetGraphicsCaps().npotSupport = kNPOTFull;
    Texture2D* t = Make(6, 6, kTexFormatETC2_RGB, false);
    // The size rule gives a 6 x 6 ETC2 level 18 bytes, fewer than its four blocks: the decoder must not read
    // past them. The first block is white (individual mode, both base colours white).
    ASSERT_EQ(t->GetCompleteImageSize(), 18);
    // 6 * 6 pixels at 4 bits are 18 bytes, while 2 x 2 blocks of 8 bytes would be 32. Only two
    // blocks and two bytes of the third are present.
    uint8_t* blocks = t->GetRawImageData();
    memset(blocks, 0, 18);
    const uint8_t white[8] = { 0xFF, 0xFF, 0xFF, 0x00, 0, 0, 0, 0 };
    memcpy(blocks, white, 8);
    t->UploadTexture(false);
    const NerraTest::TextureUpload* scaled = LastUploadOf(t->GetScaledTextureID());
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->format, kTexFormatRGBA32);
    EXPECT_EQ(scaled->width, 6);
    // Pixel (1, 1) lies in the white first block.
    EXPECT_GT(scaled->Pixel(1, 1, 4)[0], 200);
    EXPECT_EQ(scaled->Pixel(1, 1, 4)[3], 255);
    // Pixel (5, 5) belongs to the fourth block, which has no bytes in the source, and must come
    // out dark.
    EXPECT_LT(scaled->Pixel(5, 5, 4)[0], 50);
    // The padded copy keeps the blocks, on an 8 x 8 grid.
    const NerraTest::TextureUpload* padded = LastUploadOf(t->GetTextureID());
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->format, kTexFormatETC2_RGB);
    EXPECT_EQ(padded->width, 8);
    EXPECT_EQ(padded->data[0], 0xFF);
}

// The upload reads the CPU copy, so without one it logs an error. For a texture that is not
// readable, a successful upload then frees the copy and sets the complete size to 0.
TEST_P(Texture2DTest, UploadNeedsACopyAndDropsItWhenNotReadable)
{
    Texture2D* empty = New();
    LogCapture log;
    empty->UploadTexture(false);
    EXPECT_TRUE(log.HasError("No Texture memory available to upload"));

    Texture2D* t = Make(8, 8, kTexFormatRGBA32, true);
    // Set before the upload, because it is the upload that drops the copy.
    t->SetIsReadable(false);
    t->UploadTexture(false);
    EXPECT_EQ(t->GetRawImageData(), nullptr);
    EXPECT_EQ(t->GetCompleteImageSize(), 0);
    EXPECT_TRUE(t->IsUploaded());
}

// Once Apply has given up the CPU copy, the device holds the only pixels. An ordinary unload
// therefore leaves the device texture alone, and the upload after it finds nothing to do.
TEST_P(Texture2DTest, ApplyMakingNoLongerReadableSurvivesUnloadAndReload)
{
    Texture2D* t = Make(8, 8, kTexFormatRGBA32, true);
    t->Apply(true, true);
    EXPECT_EQ(t->GetRawImageData(), nullptr);
    EXPECT_TRUE(t->IsUnreloadable());
    // Apply uploaded once already; the empty lists below are about the unload and reload alone.
    Clear();
    t->UnloadFromGfxDevice(false);
    t->UploadToGfxDevice();
    EXPECT_TRUE(t->IsUploaded());
    EXPECT_TRUE(Deleted().empty());
    EXPECT_TRUE(Uploads().empty());
    // A forced unload still deletes it.
    t->UnloadFromGfxDevice(true);
    EXPECT_FALSE(t->IsUploaded());
    EXPECT_EQ(Deleted().size(), 1u);
}

TEST_P(Texture2DTest, RebuildMipMapAveragesAndRefusesCompressedFormats)
{
    Texture2D* t = Make(2, 2, kTexFormatRGBA32, true);
    uint8_t* p = t->GetRawImageData();
    const uint8_t pixels[16] = { 0, 0, 0, 255, 200, 0, 0, 255, 0, 100, 0, 255, 200, 100, 40, 255 };
    memcpy(p, pixels, 16);
    t->RebuildMipMap();
    // Level 1 is a single pixel, starting after the 2 * 2 * 4 = 16 bytes of level 0. Red is (0 +
    // 200 + 0 + 200) / 4 = 100 and green (0 + 0 + 100 + 100) / 4 = 50.
    EXPECT_EQ(p[16], 100);
    EXPECT_EQ(p[17], 50);

    Texture2D* c = Make(8, 8, kTexFormatDXT1, true);
    LogCapture log;
    c->RebuildMipMap();
    EXPECT_TRUE(log.HasError("Rebuilding mipmaps of compressed textures is not supported"));
    // Apply does not rebuild compressed chains: it only uploads.
    log.Clear();
    c->Apply(true, false);
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    EXPECT_TRUE(c->IsUploaded());
}

TEST_P(Texture2DTest, ExtractingNeedsACopy)
{
    Texture2D* t = Make(8, 8, kTexFormatRGBA32, true);
    t->SetIsReadable(false);
    t->UploadTexture(false);
    uint8_t out[16];
    // Two pixels of four bytes give rows of 8 bytes, so the 2 x 2 image fills out exactly.
    ImageReference destination(2, 2, 8, kTexFormatRGBA32, out);
    LogCapture log;
    EXPECT_FALSE(t->ExtractImage(destination, 0));
    // The two extraction calls report different messages, so each is checked right after its own
    // call.
    EXPECT_TRUE(log.HasError("Texture is not accessible."));
    EXPECT_FALSE(t->ExtractCompressedImage(out, 4, 4, 0));
    EXPECT_TRUE(log.HasError("Texture data can not be accessed"));
}

// UploadPendingTextures has two ways of working. Up to 512 KiB in total it uploads with the mutex
// free, so another thread can take it; above that it holds the mutex during the uploads. Both ways
// must empty the list.
TEST_P(Texture2DTest, PendingListStaysLockedThroughLargeUploadsOnly)
{
    for (bool above : { false, true })
    {
        // Two 256 x 256 RGBA32 textures are exactly 512 KiB; one more byte tips it over.
        Make(256, 256, kTexFormatRGBA32, false)->PostLoadPrepare();
        Make(256, 256, kTexFormatRGBA32, false)->PostLoadPrepare();
        if (above)
            Make(1, 1, kTexFormatAlpha8, false)->PostLoadPrepare();
        EXPECT_EQ(Texture2D::GetPendingUploadCount(), above ? 3u : 2u);
        std::vector<bool> lockedDuringUpload;
        OnUpload() = [&] {
            bool locked = false;
            // The probe runs on another thread because a try-lock on the thread that holds the
            // mutex would not tell whether others are kept out. Joining at once makes the result
            // ready before it is stored.
            std::thread([&] {
                locked = !Texture2D::GetPendingUploadMutex().TryLock();
                // A successful try must be undone, or the mutex would stay locked by a thread that
                // has ended.
                if (!locked)
                    Texture2D::GetPendingUploadMutex().Unlock();
            }).join();
            lockedDuringUpload.push_back(locked);
        };
        Texture2D::UploadPendingTextures();
        // The callback refers to a local vector of this pass, so it has to go before that vector
        // does.
        OnUpload() = nullptr;
        ASSERT_EQ(lockedDuringUpload.size(), above ? 3u : 2u);
        for (bool locked : lockedDuringUpload)
            EXPECT_EQ(locked, above);
        EXPECT_EQ(Texture2D::GetPendingUploadCount(), 0u);
    }
    // A queued texture that is destroyed leaves the list.
    Texture2D* gone = Make(4, 4, kTexFormatRGBA32, false);
    gone->PostLoadPrepare();
    // Taken off the list first, or the fixture destructor would delete it a second time.
    made.pop_back();
    DeleteObject(gone);
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), 0u);
}

TEST_P(Texture2DTest, AwakeModesDecideTheUpload)
{
    Texture2D* t = Make(4, 4, kTexFormatRGBA32, false);
    Clear();
    // Mode 3 uploads a texture that is not on the device yet; calling it again adds no second
    // upload.
    t->AwakeAfterLoad(3);
    t->AwakeAfterLoad(3);   // already uploaded
    EXPECT_EQ(Uploads().size(), 1u);
    Texture2D* empty = New();
    LogCapture log;
    // UploadTexture logs an error for a texture without data, so the silent log shows that modes 4
    // and 0 do not try to upload this one.
    empty->AwakeAfterLoad(4);
    empty->AwakeAfterLoad(0);
    EXPECT_EQ(log.Count(), 0u);
    Texture2D* created = CreateTexture2DObject(kMemBaseObject, 4);
    ASSERT_NE(created, nullptr);
    // Not made through New, so it has to be added by hand to be deleted.
    made.push_back(created);
    EXPECT_NE(created->GetInstanceID(), 0);
    EXPECT_EQ(created->GetTextureFormat(), kTexFormatARGB32);
}

// Writing, reading and writing again must give the same bytes, so a field that is written but not
// read back shows up when its value differs from a fresh texture's. The type tree is compared as
// text with one line per field, which pins order, type, name and flags together.
TEST_P(Texture2DTest, SerializedRoundTripIsStableAndTheTypeTreeCarriesTheMetaFlags)
{
    Texture2D* t = Make(8, 4, kTexFormatRGB24, true);
    FillPattern(t);
    t->SetName("pattern");
    t->SetFilterMode(2);
    dynamic_array<uint8_t> first(kMemTempAlloc), second(kMemTempAlloc);
    WriteObjectToBuffer(*t, first);
    Texture2D* copy = New();
    ReadObjectFromBuffer(*copy, first);
    WriteObjectToBuffer(*copy, second);
    // Fatal on purpose: memcmp below reads first.size() bytes from both buffers.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(memcmp(first.data(), second.data(), first.size()), 0);
    EXPECT_EQ(copy->GetFilterMode(), 2);
    EXPECT_EQ(memcmp(copy->GetRawImageData(), t->GetRawImageData(), size_t(t->GetCompleteImageSize())), 0);

    TypeTree tree;
    GenerateTypeTree(*t, tree);
    std::string text;
    // The mask keeps the low 14 flag bits; higher ones are left out of the comparison.
    for (const TypeTree& child : tree.children)
        text += std::string(child.typeName.c_str()) + " " + child.fieldName.c_str() + " " +
                std::to_string(child.metaFlags & 0x3FFF) + "\n";
    EXPECT_EQ(text,
              "string m_Name 0\n"
              "int m_Width 16\n"
              "int m_Height 16\n"
              "int m_CompleteImageSize 16\n"
              "int m_TextureFormat 1\n"
              "bool m_MipMap 16\n"
              "bool m_IsReadable 0\n"
              "bool m_ReadAllowed 16\n"
              "int m_ImageCount 16\n"
              "int m_TextureDimension 1\n"
              "GLTextureSettings m_TextureSettings 0\n"
              "int m_LightmapFormat 0\n"
              "int m_ColorSpace 0\n"
              "TypelessData image data 0\n");
    const TypeTree* settings = FindFieldByPath(tree, "m_TextureSettings.m_MipBias");
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->typeName.c_str(), "float");
}

// Writes a good texture, damages one value in the bytes and reads them back. The read must log one
// error and leave the texture without an image, and later calls must cope with that.
TEST_P(Texture2DTest, ShortOrInvalidImageDataLoadsWithoutACopy)
{
    struct Case { int w, h, format, images; int cut; };
    const Case cases[] = {
        { 8, 8, kTexFormatRGBA32, 1, 4 },     // data 4 bytes short
        { 8, 8, kTexFormatRGBA32, 3, 0 },     // claims three images, holds one
        { 8, 8, 99, 1, 0 },                   // an invalid format
        { 20000, 8, kTexFormatRGBA32, 1, 0 }, // out of range
    };
    for (const Case& c : cases)
    {
        // Left unnamed, as the offsets below count on an empty name that takes only its 4-byte
        // length.
        Texture2D* source = Make(8, 8, kTexFormatRGBA32, false);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*source, bytes);
        // Layout after the name: width, height, complete size, format ... image count at 28.
        const size_t fields = 4;   // the empty name: its length
        // Word 3 is the format. The three bools after it share word 4, so the image count is word
        // 5.
        int32_t* words = reinterpret_cast<int32_t*>(bytes.data() + fields);
        words[0] = c.w;
        words[3] = c.format;
        words[5] = c.images;
        // Shorten the data: the byte count is the word before the pixels.
        const size_t countAt = bytes.size() - size_t(8 * 8 * 4) - 4;
        int32_t* count = reinterpret_cast<int32_t*>(bytes.data() + countAt);
        *count -= c.cut;
        Texture2D* loaded = New();
        LogCapture log;
        ReadObjectFromBuffer(*loaded, bytes);
        EXPECT_EQ(loaded->GetRawImageData(), nullptr) << c.w << " " << c.format << " " << c.images;
        // Checked before the calls below, which log errors of their own.
        EXPECT_EQ(log.Count(LogType_Error), 1u);
        loaded->UploadTexture(false);   // reports, reads nothing
        uint8_t out[16];
        ImageReference destination(2, 2, 8, kTexFormatRGBA32, out);
        EXPECT_FALSE(loaded->ExtractImage(destination, 0));
    }
}

// Names the two runs, so that false shows up as ES2 and true as ES3 in test names.
INSTANTIATE_TEST_SUITE_P(Devices, Texture2DTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
