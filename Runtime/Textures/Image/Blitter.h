#pragma once
// Copies, converts and rescales rectangles of plain pixels between any two layouts a PixelFormat
// describes, flips images vertically and pastes one image into another. A per-blit converter holds the
// shifts and masks per channel; a span routine chosen by the pair of layouts writes one row at a time.

#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstdint>

// A view of pixel memory; owns nothing. Row 0 is first in memory.
struct BlitSurface
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0; // bytes between the starts of two rows
    PixelFormat format;
    void* pixels = nullptr;
};

struct BlitRect
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

enum BlitMode
{
    kBlitCopy = 0,          // never scales
    kBlitScale = 1,         // nearest sample when the sizes differ
    kBlitScaleBilinear = 2, // bilinear when the sizes differ and the formats are equal, else nearest
};

// Bit set derived per blit: 2 formats differ, 1 sizes differ and scaling is asked, 4 bilinear (with 1).
enum ConverterKind
{
    kConvertCopy = 0,
    kConvertScale = 1,
    kConvertFormat = 2,
    kConvertFormatScale = 3,
    kConvertBilinearBit = 4,
    kConvertBilinear = 5,
};

// The arguments of one destination row.
struct BlitSpan
{
    void* destination;
    const void* source;
    const void* sourceBelow; // bilinear only
    int32_t count;
    uint32_t start;  // 16.16
    uint32_t step;   // 16.16
    uint32_t fractionY; // 16 bits
    int32_t sourceWidth; // bilinear reads clamp their right neighbour to the last column
};

struct BlitConverter;
typedef void (*BlitSpanRoutine)(const BlitConverter& converter, const BlitSpan& span);

struct BlitShift
{
    uint32_t left = 0, right = 0, mask = 0;
};

// Per channel: destination bits = mask AND ((source pixel >> right) << left).
struct BlitChannelFields
{
    BlitShift channels[4]; // B, G, R, A (PixelFormat::Channel order)
    BlitShift intensity;
    uint32_t alphaFill = 0; // ORed into every destination pixel
};

struct BlitConverter : BlitChannelFields
{
    PixelFormat destination;
    PixelFormat source;
    int kind = 0;
    BlitSpanRoutine span = nullptr;
};

// The seven layouts with specialised routines: slots 1 intensity 8, 2 RGB332, 3 RGB565, 4 RGB888,
// 5 ARGB1555, 6 ARGB4444, 7 ARGB8888. Built once, thread-safely, on first use.
enum { kStandardPixelFormatCount = 7 };
const PixelFormat* StandardPixelFormats(); // index slot - 1
// 1 to 7, or 0 when no slot matches.
int FindStandardSlot(const PixelFormat& format);

// Entry i holds trunc(i x 0.114), trunc(i x 0.587), trunc(i x 0.299), 0: blue, green, red parts of gray.
typedef uint8_t GrayWeightTable[256][4];
const GrayWeightTable& GrayWeights();

void Blit(const BlitSurface& destination, const BlitSurface& source, BlitMode mode);
// Pastes source with its top-left corner at (x, y), clipped to destination, without scaling.
void BlitAt(const BlitSurface& destination, int x, int y, const BlitSurface& source);
void FlipSurfaceY(const BlitSurface& surface);
// Fills the converter for a kind; its span routine stays null when none applies.
void SetupConverter(BlitConverter& converter, const PixelFormat& destination, const PixelFormat& source, int kind);
// The generic routines and fields for the kind, whatever the formats' slots; SetupConverter takes this
// path for layouts without a slot.
void SetupGenericConverter(BlitConverter& converter, const PixelFormat& destination, const PixelFormat& source,
                           int kind);
// Runs a prepared converter over the rows: same-size conversions over the overlap, scaling kinds over
// every destination row. Blit ends here.
void RunConverter(const BlitConverter& converter, const BlitSurface& destination, const BlitSurface& source);
bool IntersectRects(const BlitRect& a, const BlitRect& b, BlitRect& overlap);
