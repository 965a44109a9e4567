/*
 * Builds the names of the muscle clip values in static buffers, then an index of their hashes
 * sorted for binary search. Initialisation has to come first: until then the names are empty and
 * lookups find nothing. It writes the shared tables without a lock, so it must finish before other
 * threads read them.
 */
#include "Runtime/Animation/kintra/MuscleClipValueNames.h"

#include <algorithm>

#include "Runtime/Animation/kintra/Hand.h"
#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Utilities/CRC32.h"

namespace kintra
{
    namespace
    {
        char s_Names[kMuscleClipValueCount][kMuscleClipValueNameCapacity];
        MuscleClipValueHash s_Index[kMuscleClipValueCount];
        bool s_Built = false;

        // The position in this list is the value number, so the order has to match the motion and
        // root groups.
        const char* const kFixedNames[kMuscleClipGoalFirst] = {
            "MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w",
            "RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w",
        };
        const char* const kGoalSuffixes[7] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};

        // Appends text after the buffer's current contents, cut so that the last byte stays zero.
        void Append(char* buffer, const char* text)
        {
            // The existing end is found by scanning, so successive calls concatenate. Length stops
            // at 127, the last byte, and longer text is cut without an error.
            int length = 0;
            while (length < kMuscleClipValueNameCapacity - 1 && buffer[length] != '\0')
                ++length;
            while (length < kMuscleClipValueNameCapacity - 1 && *text != '\0')
                buffer[length++] = *text++;
            buffer[length] = '\0';
        }

        void Set(int value, const char* a, const char* b = "", const char* c = "", const char* d = "")
        {
            char* buffer = s_Names[value];
            // Emptying the buffer first makes a repeated initialisation start afresh instead of
            // extending the old name.
            buffer[0] = '\0';
            Append(buffer, a);
            Append(buffer, b);
            Append(buffer, c);
            Append(buffer, d);
        }
    }

    void InitializeMuscleClipValueNames()
    {
        for (int i = 0; i < kMuscleClipGoalFirst; ++i)
            Set(i, kFixedNames[i]);
        for (int goal = 0; goal < human::kGoalCount; ++goal)
        {
            const char* bone = human::HumanBoneName(human::kGoalBoneIndex[goal][0]);
            // Goal 1 with lane 3 is value 14 + 7 + 3 = 24 and takes the suffix "Q.x".
            for (int lane = 0; lane < 7; ++lane)
                Set(kMuscleClipGoalFirst + 7 * goal + lane, bone, kGoalSuffixes[lane]);
        }
        for (int muscle = 0; muscle < human::kMuscleCount; ++muscle)
            Set(kMuscleClipMuscleFirst + muscle, human::HumanMuscleName(muscle));
        const char* const hands[2] = {"LeftHand.", "RightHand."};
        const int firsts[2] = {kMuscleClipLeftHandFirst, kMuscleClipRightHandFirst};
        for (int side = 0; side < 2; ++side)
            for (int finger = 0; finger < hand::kFingerCount; ++finger)
                for (int dof = 0; dof < hand::kFingerDoFCount; ++dof)
                    Set(firsts[side] + hand::kFingerDoFCount * finger + dof, hands[side], hand::FingerName(finger), ".",
                        hand::FingerDoFName(dof));

        // The hashes are taken from the finished buffers, so this loop must follow all the naming
        // above.
        for (int i = 0; i < kMuscleClipValueCount; ++i)
            s_Index[i] = MuscleClipValueHash{i, ComputeCRC32(s_Names[i])};
        std::sort(s_Index, s_Index + kMuscleClipValueCount,
            [](const MuscleClipValueHash& a, const MuscleClipValueHash& b) { return a.m_Hash < b.m_Hash; });
        s_Built = true;
    }

    const char* GetMuscleClipValueName(int value) { return s_Names[value]; }

    const MuscleClipValueHash* GetMuscleClipValueHashIndex() { return s_Index; }

    int32_t FindMuscleClipValue(uint32_t hash)
    {
        // Before the build the index is all zeros, and a search for hash 0 would wrongly match
        // value 0.
        if (!s_Built)
            return -1;
        const MuscleClipValueHash* end = s_Index + kMuscleClipValueCount;
        const MuscleClipValueHash* found = std::lower_bound(static_cast<const MuscleClipValueHash*>(s_Index), end, hash,
            [](const MuscleClipValueHash& entry, uint32_t key) { return entry.m_Hash < key; });
        // The search yields the first entry not below the hash, which may be a different hash or
        // the end. The end test comes first because that position must not be read.
        return found != end && found->m_Hash == hash ? found->m_Value : -1;
    }
}
