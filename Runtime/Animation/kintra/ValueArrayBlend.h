#pragma once
// Weighted blending of value arrays: the clips of one layer mixed by weight, a layer laid over the
// layers below it, additive differences from a reference, loop smoothing. Every operation handles
// only the slots whose mask element is 1 and leaves bools (and triggers) alone.

#include <cstdint>

#include "Runtime/Animation/kintra/ValueArray.h"

namespace kintra
{
    // output = the weighted mix of the n sources (n >= 1) over the output's slots; when defaults are
    // given and the weights sum to less than 1 they take the rest. Ints come whole from the source of
    // the largest weight (the first of equals), whose index is the result (0 when n is below 2).
    int32_t ValueArrayBlend(const ValueArray* defaults, ValueArray* output, const ValueArray* const* sources,
        const float* weights, uint32_t n, const ValueArrayMask* mask);

    // The layer's values over the output, for the slots of the layer's mask: additive (additive == 1)
    // or override in proportion to w. The base of a slot is the default while its pending element is
    // set, else the output; the pending element is cleared once the slot is written.
    void ValueArrayLayerBlend(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask,
        float w, int32_t additive, ValueArray* output, ValueArrayMask* pending);

    // values become their differences from the reference (rotations relative, scales as ratios).
    void ValueArraySubtract(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask);

    // Spreads the difference between a clip's start and stop values over its cycle: at factor c = 1
    // a value equal to the stop value becomes the start value.
    void ValueArrayLoopAdjust(const ValueArray* start, const ValueArray* stop, ValueArray* values, float c,
        const ValueArrayMask* mask);
}
