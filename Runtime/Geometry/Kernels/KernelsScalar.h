#pragma once
// Scalar helpers shared by the kernels' reference forms; included by their source files only.

namespace KernelsScalar
{
    // out = the upper three rows of column-major m times (v, 1).
    inline void TransformPointScalar(const float* m, const float* v, float* out)
    {
        for (int row = 0; row < 3; ++row)
            out[row] = m[row] * v[0] + m[row + 4] * v[1] + m[row + 8] * v[2] + m[row + 12];
    }

    // out = the upper 3x3 of column-major m times v.
    inline void TransformVectorScalar(const float* m, const float* v, float* out)
    {
        for (int row = 0; row < 3; ++row)
            out[row] = m[row] * v[0] + m[row + 4] * v[1] + m[row + 8] * v[2];
    }
}
