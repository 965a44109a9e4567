#pragma once
// What the blend tree and state machine evaluation read of clips: a clip's length, and the
// controller's clip table, one record per controller-wide leaf index.

#include "Runtime/Animation/kintra/ClipMuscle.h"

namespace kintra
{
namespace animation
{
    // The clip's length in seconds.
    inline float ClipLength(const ClipMuscleConstant* clip) { return clip->m_StopTime - clip->m_StartTime; }

    // One record of the controller's clip table; its first field is the clip, null when the clip is missing.
    struct ControllerClip
    {
        const ClipMuscleConstant* m_Clip = nullptr;
    };
}
}
