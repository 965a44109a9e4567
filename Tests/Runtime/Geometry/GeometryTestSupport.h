#pragma once
// Printing and bit patterns for the geometry tests.

#include <bit>
#include <cstdint>
#include <ostream>

#include "Runtime/Math/Vector3.h"

inline void PrintTo(const Vector3f& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace GeometryTest
{
    inline uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
}
