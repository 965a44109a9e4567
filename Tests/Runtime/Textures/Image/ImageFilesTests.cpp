/*
 * Round-trips small images through the PNG and JPEG readers and writers and checks pixel values,
 * row order and failures. Sources come from fixtures that build files in memory or from raw pixel
 * views. The decoders ask a RecordingTarget whether a size is acceptable, then have it prepare an
 * image to write into, and the tests read back that image and the record of calls. Files store
 * rows top first while images keep the bottom row first, so most expectations flip the row number.
 * Damaged, oversized and unsupported input has to end in a false return.
 */
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Common/ImageFileFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

TEST(ImageFiles, FlippedRowsAreWrittenBottomUp)
{
    // Two rows: red on top, blue below. Flipped, blue must come first in the file.
    uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
    NerraTest::TemporaryFolder folder;
    std::string error;
    ASSERT_TRUE(WritePNGFile(ImageReference(1, 2, 4, kTexFormatRGBA32, pixels), folder.Join("a.png")));
    std::vector<uint8_t> read;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPNGFile(folder.Join("a.png"), read, w, h, error)) << error;
    // ReadPNGFile returns four bytes per pixel in file order, so byte 2 is the first row's blue
    // and byte 4 the second row's red.
    ASSERT_EQ(read.size(), 8u);
    EXPECT_EQ(read[2], 255);  // blue first
    EXPECT_EQ(read[4], 255);  // then red
}

TEST(ImageFiles, BadInputFailsWithAReason)
{
    NerraTest::TemporaryFolder folder;
    std::string error;
    std::vector<uint8_t> read;
    int w = 0, h = 0;
    EXPECT_FALSE(ReadPNGFile(folder.Join("missing.png"), read, w, h, error));
    EXPECT_FALSE(error.empty());

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(folder.Join("junk.png")) << "not a png at all";
    // Cleared so that the message from the missing file cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(ReadPNGFile(folder.Join("junk.png"), read, w, h, error));
    EXPECT_FALSE(error.empty());

    uint8_t pixel[] = {1, 2, 3, 4};
    NerraTest::LogCapture log;
    EXPECT_FALSE(WritePNGFile(ImageReference(1, 1, 4, kTexFormatRGBA32, pixel), folder.Join("no/such/dir/x.png")));
}

// The patched header must stay valid in all but its size, so its checksum is computed again;
// otherwise the read would fail on the checksum and never reach the size check.
TEST(ImageFiles, SizeBeyondFourGigabytesIsRefusedBeforeAllocating)
{
    // A 2x1 image written here, its header then made to claim 40000 x 40000 pixels (6.4 GB as RGBA,
    // which wraps in libpng's 32-bit size macro).
    uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    NerraTest::TemporaryFolder folder;
    std::string error;
    ASSERT_TRUE(WritePNGFile(ImageReference(2, 1, 8, kTexFormatRGBA32, pixels), folder.Join("a.png")));
    std::ifstream in(folder.Join("a.png"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A PNG starts with an 8-byte signature and a 25-byte IHDR chunk, so the offsets used below
    // lie within the first 33 bytes.
    ASSERT_GT(bytes.size(), 33u);
    // Width is at offset 16 and height at 20, both big-endian: 40000 is 0x9C40 and becomes 00 00
    // 9C 40.
    for (size_t at : {size_t(16), size_t(20)})
    {
        const uint32_t side = 40000;
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(side >> (24 - 8 * i));
    }
    // This is the CRC-32 that PNG uses, one bit at a time: start with all ones, then invert at the
    // end. It covers the chunk type and data, bytes 12 to 28, but not the length field before
    // them.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i)
    {
        crc ^= bytes[i];
        // The subtraction turns the low bit into a mask of all ones or all zeros, so the
        // polynomial is applied just when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        bytes[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    std::ofstream(folder.Join("big.png"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    std::streamsize(bytes.size()));

    std::vector<uint8_t> read;
    int w = 0, h = 0;
    error.clear();
    EXPECT_FALSE(ReadPNGFile(folder.Join("big.png"), read, w, h, error));
    // The exact text matters: 40000 * 40000 * 4 is 6400000000, which is 2105032704 in 32 bits, and
    // a reader using the wrapped size would fail elsewhere or not at all.
    EXPECT_EQ(error, "image too large");
    EXPECT_TRUE(read.empty());
}

namespace
{
    using NerraTest::GradientPixels;
    using NerraTest::MakeJPEG;
    using NerraTest::PNGFixture;

    // Keeps what the decoder asked for.
    class RecordingTarget : public ImageFileTarget
    {
    public:
        // Called by the decoder with the size from the file's header; returning false makes it
        // give up before Prepare. It is const, which is why asked is mutable.
        bool AcceptsSize(int width, int height) const override
        {
            asked = true;
            return width <= maxSide && height <= maxSide;
        }
        bool Prepare(int width, int height, int format, ImageReference& view) override
        {
            // Counts calls so that a test can show a refused file never got as far as having an
            // image allocated.
            ++prepared;
            image.ReformatImage(width, height, format, true);
            // Filled with a pattern so that pixels the decoder leaves out do not pass for black.
            memset(image.GetImageData(), 0xCD, size_t(image.GetRowBytes()) * size_t(height));
            // The decoder writes through this view, and the tests then read the pixels from image.
            view = image;
            return true;
        }
        // Pixel (x, y), y counted from the image's bottom row.
        const uint8_t* At(int x, int y) const
        {
            return image.GetImageData() + size_t(y) * size_t(image.GetRowBytes()) +
                   size_t(x) * size_t(GetBytesPerPixel(image.GetFormat()));
        }
        // Generous by default; tests lower it to make the target refuse a file.
        int maxSide = 1 << 20;
        mutable bool asked = false;
        int prepared = 0;
        Image image;
    };

    std::vector<uint8_t> Bytes(const uint8_t* p, size_t n)
    {
        return std::vector<uint8_t>(p, p + n);
    }

    // Result of Decode. When decoding fails, ok stays false, the numbers stay 0 and firstPixel
    // stays empty.
    struct DecodedPNG
    {
        bool ok = false;
        int width = 0, height = 0, format = 0;
        std::vector<uint8_t> firstPixel;  // file's top-left pixel
    };

    DecodedPNG Decode(const std::vector<uint8_t>& file)
    {
        RecordingTarget target;
        DecodedPNG d;
        d.ok = DecodePNG(file.data(), file.size(), target);
        if (d.ok)
        {
            d.width = target.image.GetWidth();
            d.height = target.image.GetHeight();
            d.format = target.image.GetFormat();
            // The image's last row is the file's first. Four bytes are taken, which fits the
            // ARGB32 format that PNG decoding yields.
            d.firstPixel = Bytes(target.At(0, d.height - 1), 4);
        }
        return d;
    }
}

// Feeds one-pixel files of different colour types and depths to the decoder, which must turn them
// all into ARGB32 with alpha in the first byte.
TEST(ImageFiles, PNGColourTypesLoadAsARGB)
{
    PNGFixture gray;
    gray.colourType = PNG_COLOR_TYPE_GRAY;
    gray.rows = {128};

    PNGFixture palette;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}, {200, 100, 50}};
    // The pixel is an index, picking the second palette entry, 200, 100, 50.
    palette.rows = {1};
    PNGFixture transparent = palette;
    // One alpha per palette entry, so the pixel's entry gets 77.
    transparent.alphas = {255, 77};

    PNGFixture wide;
    wide.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    wide.bitDepth = 16;
    // Four big-endian 16-bit samples in R, G, B, A order: 0x1234, 0x5678, 0x9ABC and 0xDEF0.
    // Keeping the high bytes gives 12, 56, 9A and DE.
    wide.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

    PNGFixture twoBit;
    twoBit.colourType = PNG_COLOR_TYPE_GRAY;
    twoBit.bitDepth = 2;
    twoBit.rows = {0x80};  // first sample 2 of 3: 170

    PNGFixture grayAlpha;
    grayAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    grayAlpha.rows = {60, 9};

    PNGFixture keyed;  // RGB with a transparent key colour
    // The pixel matches the key, so its alpha becomes 0 while the colour bytes stay 5.
    keyed.rows = {5, 5, 5};
    keyed.alphas = {5};

    const struct
    {
        const char* name;
        const PNGFixture* file;
        std::vector<uint8_t> argb;
    } cases[] = {
        {"gray 128", &gray, {0xFF, 0x80, 0x80, 0x80}},
        {"palette", &palette, {0xFF, 200, 100, 50}},
        {"palette with transparency", &transparent, {77, 200, 100, 50}},
        {"16-bit keeps the high byte", &wide, {0xDE, 0x12, 0x56, 0x9A}},
        {"2-bit gray", &twoBit, {0xFF, 170, 170, 170}},
        {"gray with alpha", &grayAlpha, {9, 60, 60, 60}},
        {"RGB key colour", &keyed, {0, 5, 5, 5}},
    };
    for (const auto& c : cases)
    {
        // Adds the case's name to any failure inside the loop.
        SCOPED_TRACE(c.name);
        const DecodedPNG d = Decode(c.file->Encode());
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.format, kTexFormatARGB32);
        EXPECT_EQ(d.firstPixel, c.argb);
    }
}

// Interlacing changes the order in which pixels are stored but not the picture, so the twin must
// match pixel by pixel.
TEST(ImageFiles, PNGRowsAreFlippedAndAnInterlacedTwinLoadsTheSame)
{
    PNGFixture plain;
    // PNG interlacing works on 8 x 8 tiles. A width of 9 spills one column into a second tile, and
    // a height of 4 leaves the pass that begins at row 4 empty.
    plain.width = 9;
    plain.height = 4;
    plain.rows = GradientPixels(9, 4, 3);
    PNGFixture twin = plain;
    twin.interlaced = true;

    RecordingTarget a, b;
    const std::vector<uint8_t> plainFile = plain.Encode(), twinFile = twin.Encode();
    ASSERT_TRUE(DecodePNG(plainFile.data(), plainFile.size(), a));
    ASSERT_TRUE(DecodePNG(twinFile.data(), twinFile.size(), b));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
        {
            // File row r is image row height - 1 - r.
            const uint8_t* file = &plain.rows[(size_t(3 - y) * 9 + size_t(x)) * 3];
            // The file has no alpha, so 0xFF is filled in front. Image row 0 is compared with file
            // row 3 and image row 3 with file row 0.
            EXPECT_EQ(Bytes(a.At(x, y), 4), (std::vector<uint8_t>{0xFF, file[0], file[1], file[2]}));
            EXPECT_EQ(Bytes(b.At(x, y), 4), Bytes(a.At(x, y), 4));
        }
}

TEST(ImageFiles, PNGGammaIsCorrectedOnlyWithAGammaChunk)
{
    PNGFixture plain;
    plain.colourType = PNG_COLOR_TYPE_GRAY;
    plain.rows = {100};
    PNGFixture withGamma = plain;
    withGamma.gamma = 1.0;  // linear file on a screen of gamma 2.0: values rise

    EXPECT_EQ(Decode(plain.Encode()).firstPixel[1], 100);
    const DecodedPNG corrected = Decode(withGamma.Encode());
    ASSERT_TRUE(corrected.ok);
    // The corrected value is about 255 * sqrt(100 / 255) = 160; the loose bound leaves room for
    // rounding. Alpha is not subject to gamma.
    EXPECT_GT(corrected.firstPixel[1], 140);
    EXPECT_EQ(corrected.firstPixel[0], 0xFF);
}

TEST(ImageFiles, DamagedPNGsFailWithoutWritingPastTheData)
{
    PNGFixture file;
    file.width = 16;
    file.height = 16;
    file.rows = GradientPixels(16, 16, 3);
    const std::vector<uint8_t> whole = file.Encode();

    RecordingTarget target;
    EXPECT_FALSE(DecodePNG(whole.data(), 7, target));                // shorter than the signature
    std::vector<uint8_t> badSignature = whole;
    badSignature[1] = 'X';
    EXPECT_FALSE(DecodePNG(badSignature.data(), badSignature.size(), target));
    // Both signature failures have to be found before the target is consulted.
    EXPECT_FALSE(target.asked);
    EXPECT_FALSE(DecodePNG(nullptr, 100, target));
    // Cut in the image data: the reader runs past the end and the decode fails.
    EXPECT_FALSE(DecodePNG(whole.data(), whole.size() - 30, target));
    // A corrupted checksum is a library error, trapped.
    std::vector<uint8_t> badCRC = whole;
    // Byte 29 is the first byte of the IHDR checksum.
    badCRC[29] ^= 0xFF;
    EXPECT_FALSE(DecodePNG(badCRC.data(), badCRC.size(), target));

    RecordingTarget small;
    small.maxSide = 8;
    EXPECT_FALSE(DecodePNG(whole.data(), whole.size(), small));
    // The size was offered and turned down, and no image was prepared for it.
    EXPECT_TRUE(small.asked);
    EXPECT_EQ(small.prepared, 0);
}

TEST(ImageFiles, JPEGGrayColourAndRowOrder)
{
    const std::vector<uint8_t> grayPixels(8 * 8, 77);
    const std::vector<uint8_t> gray = MakeJPEG(8, 8, 1, grayPixels);
    RecordingTarget target;
    ASSERT_TRUE(DecodeJPEG(gray.data(), gray.size(), target));
    // JPEG has no alpha, so the target gets RGB24, and a gray file has its single sample repeated
    // in all three channels.
    EXPECT_EQ(target.image.GetFormat(), kTexFormatRGB24);
    EXPECT_EQ(Bytes(target.At(3, 5), 3), (std::vector<uint8_t>{77, 77, 77}));

    // Top half red, bottom half blue: the file's top is the image's last rows.
    std::vector<uint8_t> split(16 * 16 * 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            uint8_t* p = &split[(size_t(y) * 16 + size_t(x)) * 3];
            // The colours change at row 8, a block boundary, so the two halves do not share an 8 x
            // 8 block.
            p[0] = y < 8 ? 250 : 0;
            p[1] = 0;
            p[2] = y < 8 ? 0 : 250;
        }
    const std::vector<uint8_t> colour = MakeJPEG(16, 16, 3, split);
    RecordingTarget c;
    ASSERT_TRUE(DecodeJPEG(colour.data(), colour.size(), c));
    // Image row 14 is file row 1 and image row 1 is file row 14, both well away from the colour
    // change. JPEG is lossy, hence the wide limits.
    EXPECT_GT(c.At(4, 14)[0], 200);  // red, first byte
    EXPECT_LT(c.At(4, 14)[2], 50);
    EXPECT_GT(c.At(4, 1)[2], 200);   // blue at the bottom
    EXPECT_LT(c.At(4, 1)[0], 50);
}

// A JPEG cut short still counts as loaded, with its full size and whatever rows could be decoded,
// whereas a four-component file is refused before the target prepares anything.
TEST(ImageFiles, ATruncatedJPEGStillLoadsAndCMYKDoesNot)
{
    // The top rows plain, the rest noise, so most of the file's bytes come after the first rows.
    std::vector<uint8_t> pixels(64 * 64 * 3);
    uint32_t noise = 12345;
    for (size_t i = 0; i < pixels.size(); i += 3)
    {
        // The first 16 of 64 rows are one flat colour, which compresses to very little and so ends
        // up well inside the first half of the file.
        const bool plain = i < 16 * 64 * 3;
        for (size_t c = 0; c < 3; ++c)
        {
            // A simple generator on unsigned numbers, where wrapping is defined. The top byte is
            // used because the low bits of such a sequence repeat after short periods.
            noise = noise * 1103515245u + 12345u;
            pixels[i + c] = plain ? uint8_t(c == 0 ? 200 : c == 1 ? 60 : 30) : uint8_t(noise >> 24);
        }
    }
    const std::vector<uint8_t> whole = MakeJPEG(64, 64, 3, pixels);
    RecordingTarget cut;
    ASSERT_TRUE(DecodeJPEG(whole.data(), whole.size() / 2, cut));
    EXPECT_EQ(cut.image.GetWidth(), 64);
    EXPECT_EQ(cut.image.GetHeight(), 64);
    // The file's first rows were in the bytes kept.
    EXPECT_NEAR(cut.At(0, 63)[0], 200, 8);
    // Image row 63 is the file's top row. The tolerance of 8 absorbs the loss of JPEG compression.
    EXPECT_NEAR(cut.At(0, 63)[2], 30, 8);

    const std::vector<uint8_t> cmyk = MakeJPEG(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 10));
    RecordingTarget refused;
    EXPECT_FALSE(DecodeJPEG(cmyk.data(), cmyk.size(), refused));
    EXPECT_EQ(refused.prepared, 0);

    // Not a JPEG at all, and nothing.
    const uint8_t text[] = "hello, not an image";
    EXPECT_FALSE(DecodeJPEG(text, sizeof(text), refused));
    EXPECT_FALSE(DecodeJPEG(nullptr, 0, refused));

    RecordingTarget small;
    small.maxSide = 32;
    // 64 pixels exceed the limit of 32, so even a complete, valid file is turned down without a
    // Prepare call.
    EXPECT_FALSE(DecodeJPEG(whole.data(), whole.size(), small));
    EXPECT_EQ(small.prepared, 0);
}

// Encodes a single pixel in each view format and decodes it again, which checks both the channel
// order and the colour type chosen for the file.
TEST(ImageFiles, PNGEncodingOfEachViewFormatDecodesBack)
{
    // RGB565 red, BGR24 (bytes B, G, R), Alpha8 with alpha 0x40.
    uint8_t rgb565[2] = {0x00, 0xF8};  // little-endian 0xF800
    uint8_t bgr[3] = {30, 20, 10};
    uint8_t alpha[1] = {0x40};
    uint8_t rgba[4] = {1, 2, 3, 4};
    // RGB565 red has 31 in five bits and is expected as 31 << 3 = 0xF8, without repeating the top
    // bits. Alpha8 has no colour, so it comes back as black with its alpha kept.
    const struct
    {
        const char* name;
        ImageReference view;
        int colourType;
        std::vector<uint8_t> argb;
    } cases[] = {
        {"RGB565", ImageReference(1, 1, 2, kTexFormatRGB565, rgb565), PNG_COLOR_TYPE_RGB, {0xFF, 0xF8, 0, 0}},
        {"BGR24", ImageReference(1, 1, 3, kTexFormatBGR24, bgr), PNG_COLOR_TYPE_RGB, {0xFF, 10, 20, 30}},
        {"Alpha8", ImageReference(1, 1, 1, kTexFormatAlpha8, alpha), PNG_COLOR_TYPE_RGB_ALPHA, {0x40, 0, 0, 0}},
        {"RGBA32", ImageReference(1, 1, 4, kTexFormatRGBA32, rgba), PNG_COLOR_TYPE_RGB_ALPHA, {4, 1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> buffer;
        ASSERT_TRUE(EncodeImageToPNG(c.view, buffer));
        ASSERT_GT(buffer.size(), 33u);
        // Offset 25 follows the signature, the chunk's length and type, both dimensions and the
        // bit depth: 8 + 8 + 8 + 1.
        EXPECT_EQ(buffer[25], c.colourType);  // the header's colour type byte
        const DecodedPNG d = Decode(std::vector<uint8_t>(buffer.begin(), buffer.end()));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.firstPixel, c.argb);
    }
}

// Checks the row order against libpng and libjpeg directly, because a decoder and encoder that
// both forgot to flip would still agree with each other.
TEST(ImageFiles, EncodersWriteTheBottomImageRowLast)
{
    // Three rows of RGB24 grays 30, 130 and 230 from the bottom (gray: the JPEG keeps it per row). File
    // row 1 must be image row 2, file row 3 image row 0.
    uint8_t pixels[3 * 8 * 3] = {};
    for (int y = 0; y < 3; ++y)
        memset(pixels + y * 24, 30 + 100 * y, 24);
    const ImageReference view(8, 3, 24, kTexFormatRGB24, pixels);

    dynamic_array<uint8_t> png;
    ASSERT_TRUE(EncodeImageToPNG(view, png));
    dynamic_array<uint8_t> jpeg;
    ASSERT_TRUE(EncodeImageToJPEG(view, jpeg, 100));

    for (const dynamic_array<uint8_t>* file : {&png, &jpeg})
    {
        SCOPED_TRACE(file == &png ? "PNG" : "JPEG");
        // Read the file's rows top first with the library itself.
        std::vector<uint8_t> top;
        if (file == &png)
        {
            // The simplified libpng interface needs the version set before the header is read and
            // the output format set before the buffer size is computed from it.
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            ASSERT_TRUE(png_image_begin_read_from_memory(&image, file->data(), file->size()));
            image.format = PNG_FORMAT_RGB;
            top.resize(PNG_IMAGE_SIZE(image));
            ASSERT_TRUE(png_image_finish_read(&image, nullptr, top.data(), 0, nullptr));
        }
        else
        {
            jpeg_decompress_struct info;
            jpeg_error_mgr error;
            // The error manager has to be in place before jpeg_create_decompress, since that call
            // can already report errors through it.
            info.err = jpeg_std_error(&error);
            jpeg_create_decompress(&info);
            jpeg_mem_src(&info, file->data(), file->size());
            jpeg_read_header(&info, TRUE);
            jpeg_start_decompress(&info);
            top.resize(8 * 3 * 3);
            // Each read advances output_scanline by the rows delivered, so it serves as both the
            // loop counter and the offset into the buffer.
            while (info.output_scanline < info.output_height)
            {
                JSAMPROW row = top.data() + size_t(info.output_scanline) * 24;
                jpeg_read_scanlines(&info, &row, 1);
            }
            jpeg_finish_decompress(&info);
            jpeg_destroy_decompress(&info);
        }
        ASSERT_EQ(top.size(), 72u);
        // PNG is lossless and must match exactly. In the JPEG the three rows share one block of
        // frequencies, so some error is allowed even at quality 100.
        const int tolerance = file == &png ? 0 : 12;
        // The offset picks the green byte of pixel 5 in the row.
        EXPECT_NEAR(top[5 * 3 + 1], 230, tolerance);       // file row 1
        EXPECT_NEAR(top[24 + 5 * 3 + 1], 130, tolerance);  // file row 2
        EXPECT_NEAR(top[48 + 5 * 3 + 1], 30, tolerance);   // file row 3
    }
}

// libjpeg does not take images wider than 65500 pixels, and its standard error handler exits the
// process. The encoder has to return false instead.
TEST(ImageFiles, AJPEGTooWideForTheLibraryFailsAndTheProcessGoesOn)
{
    Image wide(70000, 1, kTexFormatRGB24);
    ASSERT_TRUE(wide.HasPixels());
    memset(wide.GetImageData(), 100, size_t(wide.GetRowBytes()));
    dynamic_array<uint8_t> buffer;
    EXPECT_FALSE(EncodeImageToJPEG(wide, buffer, 75));

    // The encoder is usable again, and a large image goes through more than one staging buffer.
    Image big(512, 512, kTexFormatRGB24);
    // The scrambled bytes compress badly, which keeps the output above 65535 bytes. The product
    // wraps in unsigned arithmetic, which is well defined.
    for (uint32_t i = 0; i < uint32_t(big.GetRowBytes()) * 512; ++i)
        big.GetImageData()[i] = uint8_t(i * 7919u >> 3);
    // Emptied so that the size check and the decode below see just the second encode's bytes.
    buffer.clear();
    ASSERT_TRUE(EncodeImageToJPEG(big, buffer, 100));
    EXPECT_GT(buffer.size(), 65535u);
    RecordingTarget target;
    // Decoding the result shows that the pieces of the output were joined into a readable file.
    ASSERT_TRUE(DecodeJPEG(buffer.data(), buffer.size(), target));
    EXPECT_EQ(target.image.GetWidth(), 512);
}

// Encoding a float view reports success but carries none of its values over: the pixel comes back
// as transparent black, although the source has nonzero channels.
TEST(ImageFiles, AFloatSourceEncodesAsAClearedImage)
{
    float pixels[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    NerraTest::LogCapture log;
    dynamic_array<uint8_t> buffer;
    ASSERT_TRUE(EncodeImageToPNG(ImageReference(1, 1, 16, kTexFormatARGBFloat, pixels), buffer));
    const DecodedPNG d = Decode(std::vector<uint8_t>(buffer.begin(), buffer.end()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.firstPixel, (std::vector<uint8_t>{0, 0, 0, 0}));
}
