// NerraEngine.Behaviour: the enabled flag of every behaviour.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    NERRA_BINDING_CONVERSIONS(Behaviour, Behaviour)

    MonoBoolean Behaviour_get_enabled(MonoObject* self)
    {
        Behaviour* behaviour = ManagedWrapperToBehaviourOrRaise(self);
        return behaviour && behaviour->GetEnabled() ? 1 : 0;
    }

    // The virtual operation runs also when the value does not change.
    void Behaviour_set_enabled(MonoObject* self, MonoBoolean value)
    {
        if (Behaviour* behaviour = ManagedWrapperToBehaviourOrRaise(self))
            behaviour->SetEnabled(value != 0);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Behaviour::get_enabled", Behaviour_get_enabled),
        NERRA_INTERNAL_CALL("NerraEngine.Behaviour::set_enabled", Behaviour_set_enabled),
    };
}

NERRA_INTERNAL_CALL_TABLE(kBehaviourBindings, kCalls);
