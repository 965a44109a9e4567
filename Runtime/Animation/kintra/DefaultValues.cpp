/*
 * Routes parameter defaults through a table of curve indices into the slots of the evaluated
 * values. CopyDefaultValues pairs each parameter with its entry and picks the typed array, and
 * CopySlot does the bounds check and the copy.
 */
#include "Runtime/Animation/kintra/DefaultValues.h"

namespace kintra
{
namespace
{
    // Both indices are checked against their own array, so a bad one on either side leaves the
    // destination as it was.
    template<typename T>
    void CopySlot(const OffsetPtr<T>& from, uint32_t fromCount, uint32_t fromIndex, OffsetPtr<T>& to, uint32_t toCount,
        uint32_t toIndex)
    {
        if (fromIndex < fromCount && toIndex < toCount)
            to[toIndex] = from[fromIndex];
    }
}

    void CopyDefaultValues(const ValueArrayConstant* controllerValues, const ValueArray* controllerDefaults,
        const ValueArrayConstant* evaluated, ValueArray* values, const int32_t* curveIndices)
    {
        // A null argument makes the whole call do nothing.
        if (controllerValues == nullptr || controllerDefaults == nullptr || evaluated == nullptr || values == nullptr ||
            curveIndices == nullptr)
            return;
        const ValueArray& d = *controllerDefaults;
        ValueArray& v = *values;
        for (uint32_t i = 0; i < controllerValues->m_Count; ++i)
        {
            const int32_t curve = curveIndices[i];
            // The sign is tested first, so the cast to unsigned only sees values of 0 and above.
            if (curve < 0 || uint32_t(curve) >= evaluated->m_Count)
                continue;
            const ValueConstant& parameter = controllerValues->m_ValueArray[i];
            const ValueConstant& entry = evaluated->m_ValueArray[curve];
            // The types must be equal, not just stored alike: a trigger parameter does not feed a
            // bool entry although both use the bool array.
            if (parameter.m_Type != entry.m_Type)
                continue;
            // Slots count within one type. If parameter 2 is float slot 0 and its curve index
            // names entry 5, float slot 3, then default float 0 lands in float 3.
            const uint32_t from = parameter.m_Index, to = entry.m_Index;
            switch (entry.m_Type)
            {
                case kFloatType: CopySlot(d.m_FloatValues, d.m_FloatCount, from, v.m_FloatValues, v.m_FloatCount, to); break;
                case kIntType: CopySlot(d.m_IntValues, d.m_IntCount, from, v.m_IntValues, v.m_IntCount, to); break;
                // Bools and triggers share one array.
                case kBoolType:
                case kTriggerType:
                    CopySlot(d.m_BoolValues, d.m_BoolCount, from, v.m_BoolValues, v.m_BoolCount, to);
                    break;
                case kPositionType:
                    CopySlot(d.m_PositionValues, d.m_PositionCount, from, v.m_PositionValues, v.m_PositionCount, to);
                    break;
                case kQuaternionType:
                    CopySlot(d.m_QuaternionValues, d.m_QuaternionCount, from, v.m_QuaternionValues, v.m_QuaternionCount,
                        to);
                    break;
                case kScaleType: CopySlot(d.m_ScaleValues, d.m_ScaleCount, from, v.m_ScaleValues, v.m_ScaleCount, to); break;
                default: break;
            }
        }
    }
}
