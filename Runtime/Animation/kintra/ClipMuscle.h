#pragma once
// The root record of an animator clip: its sampled curves, the humanoid reference pose and transforms
// at its start and stop, its time range and loop settings, and the per-value curve tables.

#include <cstdint>

#include "Runtime/Animation/kintra/Clip.h"
#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace animation
{
    // Number of human values a clip can carry a curve for.
    inline constexpr int kClipHumanValueCount = 134;

    struct ValueDelta
    {
        float m_Start = 0.0f;
        float m_Stop = 0.0f;
    };

    struct alignas(16) ClipMuscleConstant
    {
        human::HumanPose m_DeltaPose;
        xform m_StartX = xformIdentity();
        xform m_LeftFootStartX = xformIdentity();
        xform m_RightFootStartX = xformIdentity();
        xform m_MotionStartX = xformIdentity();
        xform m_MotionStopX = xformIdentity();
        float4 m_AverageSpeed = float4(0.0f);
        OffsetPtr<Clip> m_Clip;
        float m_StartTime = 0.0f;
        float m_StopTime = 1.0f;
        float m_OrientationOffsetY = 0.0f;
        float m_Level = 0.0f;
        float m_CycleOffset = 0.0f;
        float m_AverageAngularSpeed = 0.0f;
        // Per human value the clip curve that carries it, -1 for none.
        int32_t m_IndexArray[kClipHumanValueCount];
        // One per clip curve: its value at the start and at the stop.
        uint32_t m_ValueArrayDeltaCount = 0;
        OffsetPtr<ValueDelta> m_ValueArrayDelta;
        bool m_Mirror = false;
        bool m_LoopTime = false;
        bool m_LoopBlend = false;
        bool m_LoopBlendOrientation = false;
        bool m_LoopBlendPositionY = false;
        bool m_LoopBlendPositionXZ = false;
        bool m_KeepOriginalOrientation = false;
        bool m_KeepOriginalPositionY = true;
        bool m_KeepOriginalPositionXZ = false;
        bool m_HeightFromFeet = false;

        ClipMuscleConstant()
        {
            for (int32_t& index : m_IndexArray)
                index = -1;
        }
    };

    // Whether the tables agree with the clip's curves: every human value index is -1 or a curve,
    // one start and stop per curve, and the curve parts themselves intact. A blob without a clip
    // record has no curves.
    bool IsClipMuscleConstantIntact(const ClipMuscleConstant& constant);
}
}
