#pragma once
// The clip records the blend tree and state machine evaluation read: a clip's time range, and the
// controller's clip table, one record per controller-wide leaf index.

namespace kintra
{
namespace animation
{
    struct ClipMuscleConstant
    {
        float m_StartTime = 0.0f;
        float m_StopTime = 0.0f;
    };

    // The clip's length in seconds.
    inline float ClipLength(const ClipMuscleConstant* clip) { return clip->m_StopTime - clip->m_StartTime; }

    // One record of the controller's clip table; its first field is the clip, null when the clip is missing.
    struct ControllerClip
    {
        const ClipMuscleConstant* m_Clip = nullptr;
    };
}
}
