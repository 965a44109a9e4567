// NerraEngine.Random: the calls over the one generator state every script shares.

#include "Runtime/Math/ScriptRandom.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Passes the script random calls to the one generator that GetScriptRandom() returns. Each
    // draw moves that shared sequence on, so the numbers one script sees depend on the draws of
    // the others, and setting the seed affects them all.
    void Random_set_seed(int seed)
    {
        // The cast wraps modulo 2^32, so negative seeds are usable and stay distinct: -1 becomes
        // 4294967295.
        GetScriptRandom().Seed(uint32_t(seed));
    }

    float Random_Range(float min, float max)
    {
        return GetScriptRandom().Range(min, max);
    }

    int Random_RandomRangeInt(int min, int max)
    {
        return GetScriptRandom().RangeInt(min, max);
    }

    float Random_get_value()
    {
        return GetScriptRandom().DrawFloat();
    }

    // The vector goes out through the caller's pointer, which must be valid because it is written
    // unconditionally.
    void Random_INTERNAL_get_insideUnitSphere(Vector3f* value)
    {
        *value = GetScriptRandom().InsideUnitSphere();
    }

    void Random_INTERNAL_get_onUnitSphere(Vector3f* value)
    {
        *value = GetScriptRandom().OnUnitSphere();
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Random::set_seed", Random_set_seed),
        NERRA_INTERNAL_CALL("NerraEngine.Random::Range", Random_Range),
        NERRA_INTERNAL_CALL("NerraEngine.Random::RandomRangeInt", Random_RandomRangeInt),
        NERRA_INTERNAL_CALL("NerraEngine.Random::get_value", Random_get_value),
        NERRA_INTERNAL_CALL("NerraEngine.Random::INTERNAL_get_insideUnitSphere", Random_INTERNAL_get_insideUnitSphere),
        NERRA_INTERNAL_CALL("NerraEngine.Random::INTERNAL_get_onUnitSphere", Random_INTERNAL_get_onUnitSphere),
    };
}

NERRA_INTERNAL_CALL_TABLE(kRandomBindings, kCalls);
