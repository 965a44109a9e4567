/*
 * Pairs a fixed list of names with their CRC-32 ids in a static table that is filled on first use.
 * Both lookups go through the same accessor, so neither can see the table before it is built.
 */
#include "Runtime/Animation/kintra/NamedIds.h"

#include <mutex>

#include "Runtime/Utilities/CRC32.h"

namespace kintra
{
    namespace
    {
        // The position here is the index callers pass: 0 gives "T" and 12 gives "Result".
        // Inserting a name in the middle shifts the index of those after it.
        const char* const kNames[kNamedIdCount] = {
        "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max",
        "Value", "MinMin", "MinMax", "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC",
        "RangeD", "RangeE", "WeightA", "WeightB", "WeightC", "WeightD", "WeightE", "OutA", "OutB",
        "OutC", "OutD", "OutE", "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue",
        "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight",
        "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime",
        "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight", "TransitionTime",
        "BlendWeight", "StateWeight", "StabilizeFeet", "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR",
        "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX", "RightFootX",
        "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ", "LeftFootStableT",
        "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ", "RootStableT",
        "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX", "RightFootSafeX",
        "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW",
        "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve",
        };

        NamedId s_Table[kNamedIdCount];
        std::once_flag s_TableBuilt;

        void BuildTable()
        {
            for (int i = 0; i < kNamedIdCount; ++i)
                s_Table[i] = NamedId{ComputeCRC32(kNames[i]), kNames[i]};
        }
    }

    const NamedId* GetNamedIdTable()
    {
        // Threads arriving during the build wait for it to finish, and later calls skip it, so the
        // returned table no longer changes.
        std::call_once(s_TableBuilt, BuildTable);
        return s_Table;
    }

    // The index is not checked and must lie between 0 and kNamedIdCount - 1.
    uint32_t GetNamedId(int index) { return GetNamedIdTable()[index].m_ID; }

    void InitCrc32Table() { InitializeCRC32Table(); }
}
