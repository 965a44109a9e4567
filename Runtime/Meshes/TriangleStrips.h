#pragma once
// Triangle strips: a strip of n indices holds triangles k = 0 .. n - 3 made of indices k, k + 1, k + 2,
// every odd one with its winding reversed; a triangle whose three indices are not all different is
// degenerate and skipped. Conversions to triangle lists, and the stripifier that turns a triangle list
// into one strip.

#include "Runtime/Allocator/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// The non-degenerate triangles of the strip.
size_t CountTrianglesInStrip(const uint16_t* strip, size_t count);
size_t CountTrianglesInStrip(const uint32_t* strip, size_t count);

// Writes 3 x CountTrianglesInStrip indices to out: (s[k], s[k+1], s[k+2]) for even k and
// (s[k+1], s[k], s[k+2]) for odd k. Answers the number of indices written.
size_t StripToTriangles(const uint16_t* strip, size_t count, uint16_t* out);
size_t StripToTriangles(const uint16_t* strip, size_t count, uint32_t* out);
size_t StripToTriangles(const uint32_t* strip, size_t count, uint32_t* out);

// The strip's triangles behind what the array holds.
void AppendStripAsTriangles(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& triangles);
void AppendStripAsTriangles(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& triangles);

// One strip whose triangles are the list's with their windings. Empties out first; false (out empty) for
// an empty list and when an edge is shared by more than two triangles.
bool Stripify(const uint32_t* triangles, size_t indexCount, dynamic_array<uint32_t>& out);
