#pragma once
// The value types of render state that may read shader properties at draw time.

namespace Prismal
{
    // A state value: a number, or a property (read at draw time) when ref is not -1.
    struct ParserValue
    {
        float val = 0.0f;
        int ref = -1;

        ParserValue() = default;
        ParserValue(float value, int property = -1) : val(value), ref(property) {}
    };

    // Four values and a whole-vector property (-1 none).
    struct PassVector
    {
        ParserValue x, y, z, w;
        int ref = -1;
    };
}
