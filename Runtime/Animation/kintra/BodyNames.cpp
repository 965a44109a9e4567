/*
 * Holds the humanoid names as one flat array of string literals, where a name is found by adding
 * its ordinal within a group to that group's first index from the header.
 */
#include "Runtime/Animation/kintra/BodyNames.h"

namespace kintra
{
    // Position carries the meaning: the groups run 0-4, 5-7, 8-11, 12-35 and 36-87, so inserting
    // or moving an entry shifts the names behind it. Bone ordinal 8 is entry 12 + 8 = 20, "Chest";
    // muscle ordinal 3 is entry 36 + 3 = 39, "Chest Front-Back". With the size fixed at 88, a
    // dropped string would still compile and leave a null pointer at the end.
    const char* const kBodyNames[kBodyNameCount] = {
        "Thumb", "Index", "Middle", "Ring", "Little",
        "Proximal", "Intermediate", "Distal",
        "1 Stretched", "Spread", "2 Stretched", "3 Stretched",
        "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
        "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
        "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
        "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
        "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right",
        "Head Nod Down-Up",
        "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up",
        "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out",
        "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down",
        "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out",
        "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down",
        "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back",
        "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch",
        "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up",
        "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out",
        "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up", "Right Hand In-Out",
    };
}
