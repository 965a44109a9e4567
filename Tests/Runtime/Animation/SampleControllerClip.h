#pragma once
// The clip the controller tests give the sample controller: a dense arm position and the "Speed"
// parameter, one sample a second, and one constant.

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tools/SampleClips/SampleClips.h"

namespace AnimationTest
{
    inline SampleClips::ClipCurves ArmAndSpeedCurves()
    {
        SampleClips::ClipCurves curves;
        curves.dense.sampleRate = 1.0f;
        curves.dense.curveCount = 3;
        curves.dense.samples = {0.0f, 1.0f, 0.0f, 2.0f, 1.0f, 0.0f};
        curves.constants = {0.05f};
        GenericBinding arm;
        arm.path = ComputeCRC32("Body/Arm");
        arm.attribute = 1;
        arm.classID = ClassID::Transform;
        GenericBinding speed;
        speed.attribute = ComputeCRC32("Speed");
        speed.classID = ClassID::Animator;
        curves.bindings = {arm, speed};
        return curves;
    }
}
