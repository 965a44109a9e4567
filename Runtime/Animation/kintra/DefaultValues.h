#pragma once
// The controller's parameter defaults copied into the dynamic values that parameter curves drive.

#include <cstdint>

#include "Runtime/Animation/kintra/ValueArray.h"

namespace kintra
{
    // For every controller value i whose curve index curveIndices[i] is not -1, names an entry of the
    // evaluated constant and has that entry's type: the default in slot m_Index of the defaults goes to
    // the entry's slot m_Index of values. Indices outside their arrays are skipped.
    void CopyDefaultValues(const ValueArrayConstant* controllerValues, const ValueArray* controllerDefaults,
        const ValueArrayConstant* evaluated, ValueArray* values, const int32_t* curveIndices);
}
