// NerraEngine.ParticleSystem: play state, a few start settings, emission on demand and the live
// particles. Every call converts this, then waits for the particle jobs, then does its work.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // The macro supplies the OrRaise conversion that Synced calls; no binding below converts this
    // on its own, so the order of convert, then wait, is kept in one place.
    NERRA_BINDING_CONVERSIONS(ParticleSystem, ParticleSystem)

    // The system of this once no job touches it, or null with the null-reference error raised.
    ParticleSystem* Synced(MonoObject* self)
    {
        // Converted before the wait, so a this with no native system returns null without waiting
        // for any job.
        ParticleSystem* system = ManagedWrapperToParticleSystemOrRaise(self);
        // SyncJobs is static and is not told which system is meant. It must come before the first
        // read or write of the system, since a particle job could otherwise still be working on
        // the same data.
        if (system != nullptr)
            ParticleSystem::SyncJobs();
        return system;
    }

    // Gives direct access to the records inside the managed array, without a copy. The managed
    // element type must therefore have the size and layout of ParticleSystemParticle, and the
    // pointer is of use only during the call that received the array.
    ParticleSystemParticle* Particles(MonoArray* array, int& length)
    {
        // Written through the reference first, because the return expression below tests it.
        length = GetScriptingArrayLengthChecked(array);
        // An empty array has no element 0 to take the address of, so the caller gets null together
        // with length 0.
        return length > 0 ? static_cast<ParticleSystemParticle*>(ScriptingArrayElementPtr(array, sizeof(ParticleSystemParticle), 0))
                          : nullptr;
    }

    MonoBoolean ParticleSystem_get_isPlaying(MonoObject* self)
    {
        ParticleSystem* system = Synced(self);
        // The null test short-circuits, so a failed conversion answers false beside the raised
        // error. The stopped query does the same, which means a missing system reports neither
        // playing nor stopped.
        return system != nullptr && system->IsPlaying();
    }

    MonoBoolean ParticleSystem_get_isStopped(MonoObject* self)
    {
        ParticleSystem* system = Synced(self);
        return system != nullptr && system->IsStopped();
    }

    void ParticleSystem_set_playbackSpeed(MonoObject* self, float value)
    {
        if (ParticleSystem* system = Synced(self))
            system->SetPlaybackSpeed(value);
    }

    void ParticleSystem_set_enableEmission(MonoObject* self, MonoBoolean value)
    {
        // A MonoBoolean is an integer type, so the comparison turns any non-zero value into true.
        if (ParticleSystem* system = Synced(self))
            system->SetEnableEmission(value != 0);
    }

    float ParticleSystem_get_emissionRate(MonoObject* self)
    {
        ParticleSystem* system = Synced(self);
        // The 0.0f only fills the return value when the conversion failed; the error already
        // raised is what tells the script. The other float getters follow the same pattern.
        return system != nullptr ? system->GetEmissionRate() : 0.0f;
    }

    void ParticleSystem_set_emissionRate(MonoObject* self, float value)
    {
        if (ParticleSystem* system = Synced(self))
            system->SetEmissionRate(value);
    }

    float ParticleSystem_get_startSpeed(MonoObject* self)
    {
        ParticleSystem* system = Synced(self);
        return system != nullptr ? system->GetStartSpeed() : 0.0f;
    }

    float ParticleSystem_get_startSize(MonoObject* self)
    {
        ParticleSystem* system = Synced(self);
        return system != nullptr ? system->GetStartSize() : 0.0f;
    }

    void ParticleSystem_set_startSize(MonoObject* self, float value)
    {
        if (ParticleSystem* system = Synced(self))
            system->SetStartSize(value);
    }

    void ParticleSystem_INTERNAL_set_startColor(MonoObject* self, const ColorRGBAf* value)
    {
        // The colour arrives by address and is read only once the system is known, so value must
        // point to a colour whenever this converts.
        if (ParticleSystem* system = Synced(self))
            system->SetStartColor(*value);
    }

    float ParticleSystem_get_startLifetime(MonoObject* self)
    {
        ParticleSystem* system = Synced(self);
        return system != nullptr ? system->GetStartLifetime() : 0.0f;
    }

    void ParticleSystem_set_startLifetime(MonoObject* self, float value)
    {
        if (ParticleSystem* system = Synced(self))
            system->SetStartLifetime(value);
    }

    void ParticleSystem_SetParticles(MonoObject* self, MonoArray* particles, int size)
    {
        // The system is resolved before the array is looked at, so a missing system returns
        // without touching particles.
        ParticleSystem* system = Synced(self);
        if (system == nullptr)
            return;
        int length = 0;
        const ParticleSystemParticle* records = Particles(particles, length);
        // A negative size means the whole array, and a size past the end is cut to the length. For
        // an array of 10, size 4 gives 4, size 25 gives 10, size -1 gives 10 and size 0 gives 0.
        const int count = size < 0 || size > length ? length : size;
        // The cast to size_t relies on the clamp above: a negative count would turn into a huge
        // one. With an empty array the system is handed null and a count of 0.
        system->SetParticles(records, size_t(count));
    }

    int ParticleSystem_GetParticles(MonoObject* self, MonoArray* particles)
    {
        ParticleSystem* system = Synced(self);
        if (system == nullptr)
            return 0;
        int length = 0;
        // These are the script's own elements, so the system writes its particles straight into
        // the array the script passed.
        ParticleSystemParticle* records = Particles(particles, length);
        // The array length goes in as the capacity, and the system's own count comes back, telling
        // the script how many leading elements to read.
        return int(system->GetParticles(records, size_t(length)));
    }

    void ParticleSystem_Internal_Play(MonoObject* self)
    {
        // The argument is fixed here, as it is for Clear below; the script side has no say in it
        // through this entry.
        if (ParticleSystem* system = Synced(self))
            system->Play(true);
    }

    void ParticleSystem_Internal_Stop(MonoObject* self)
    {
        if (ParticleSystem* system = Synced(self))
            system->Stop();
    }

    void ParticleSystem_Internal_Clear(MonoObject* self)
    {
        if (ParticleSystem* system = Synced(self))
            system->Clear(true);
    }

    MonoBoolean ParticleSystem_Internal_IsAlive(MonoObject* self)
    {
        ParticleSystem* system = Synced(self);
        return system != nullptr && system->IsAlive();
    }

    void ParticleSystem_INTERNAL_CALL_Emit(MonoObject* self, int count)
    {
        // The count is passed on as the script gave it; zero and negative values are not filtered
        // here.
        if (ParticleSystem* system = Synced(self))
            system->Emit(count);
    }

    void ParticleSystem_Internal_Emit(MonoObject* self, const ParticleSystemParticle* particle)
    {
        // The script's particle is read in place as the native record, so this entry depends on
        // the same shared layout as the array calls.
        if (ParticleSystem* system = Synced(self))
            system->EmitParticle(*particle);
    }

    // Mono binds internal calls by name, so each string must match the namespace, class and method
    // of the managed declaration. The function beside it must match that declaration's parameters
    // and return type, because the arguments are passed with no conversion in between.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::get_isPlaying", ParticleSystem_get_isPlaying),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::get_isStopped", ParticleSystem_get_isStopped),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::set_playbackSpeed", ParticleSystem_set_playbackSpeed),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::set_enableEmission", ParticleSystem_set_enableEmission),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::get_emissionRate", ParticleSystem_get_emissionRate),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::set_emissionRate", ParticleSystem_set_emissionRate),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::get_startSpeed", ParticleSystem_get_startSpeed),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::get_startSize", ParticleSystem_get_startSize),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::set_startSize", ParticleSystem_set_startSize),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::INTERNAL_set_startColor", ParticleSystem_INTERNAL_set_startColor),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::get_startLifetime", ParticleSystem_get_startLifetime),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::set_startLifetime", ParticleSystem_set_startLifetime),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::SetParticles", ParticleSystem_SetParticles),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::GetParticles", ParticleSystem_GetParticles),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::Internal_Play", ParticleSystem_Internal_Play),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::Internal_Stop", ParticleSystem_Internal_Stop),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::Internal_Clear", ParticleSystem_Internal_Clear),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::Internal_IsAlive", ParticleSystem_Internal_IsAlive),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::INTERNAL_CALL_Emit", ParticleSystem_INTERNAL_CALL_Emit),
        NERRA_INTERNAL_CALL("NerraEngine.ParticleSystem::Internal_Emit", ParticleSystem_Internal_Emit),
    };
}

// Stands outside the unnamed namespace but uses its kCalls, so it has to stay in this source file
// and after the table.
NERRA_INTERNAL_CALL_TABLE(kParticleSystemBindings, kCalls);
