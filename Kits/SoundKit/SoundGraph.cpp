// The kit's DSPs, reverbs and 3D calls: the graph the mixer runs (SoundKit.cpp).

#include <cmath>
#include <cstring>

#include "Kits/SoundKit/SoundKit.h"
#include "Kits/SoundKit/SoundKitState.h"

namespace FMOD
{
    namespace
    {
        // An infinity or NaN in any component refuses the whole vector. The 3D setters ask this
        // before they take the lock, so a bad vector leaves the stored values as they were.
        bool Finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

        // NaN fails both comparisons and comes back unchanged, so callers deal with it first:
        // DSP::setParameter refuses it and Reverb::setProperties turns it into the low end.
        float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

        // The shared last step of createDSP and createDSPByType. The DSP goes to the front of
        // state.dsps, the list System::release walks to free what is left. Its m_State is what a
        // read callback is handed, and the instance pointer there leads back to the DSP.
        Result AddDsp(System* system, DSP* created, DSP** dsp)
        {
            created->m_System = system;
            created->m_State.instance = created;
            System::State& state = *system->m_State;
            std::lock_guard<std::mutex> hold(state.lock);
            created->m_Next = state.dsps;
            state.dsps = created;
            *dsp = created;
            return kOk;
        }
    }

    // Takes the DSP out of a group's chain and off any channel that plays it. The caller holds the
    // kit lock. The DSP stays in state.dsps, so it lives on and can be added or played again; a
    // head DSP keeps its group.
    void DetachDsp(System::State& state, DSP& dsp)
    {
        if (dsp.m_Group != nullptr && !dsp.m_IsHead)
        {
            // The walk holds the address of the link, not the node, so taking out the first DSP
            // needs no case of its own: with a chain of A, B, C, removing B writes C into A's
            // m_ChainNext.
            for (DSP** link = &dsp.m_Group->m_Chain; *link != nullptr; link = &(*link)->m_ChainNext)
                if (*link == &dsp)
                {
                    *link = dsp.m_ChainNext;
                    break;
                }
            dsp.m_Group = nullptr;
            dsp.m_ChainNext = nullptr;
        }
        // FreeSlot raises the slot's generation, so Channel handles to it stop matching. After
        // close() maxChannels is 0 and the loop makes no pass over the freed array.
        for (int i = 0; i < state.maxChannels; ++i)
            if (state.channels[i].inUse && state.channels[i].dsp == &dsp)
                FreeSlot(state.channels[i]);
    }

    // ---- system ----------------------------------------------------------------------------------------

    Result System::createDSP(const DSPDescription* description, DSP** dsp)
    {
        if (dsp == nullptr)
            return kErrInvalidParam;
        *dsp = nullptr;
        if (description == nullptr || description->read == nullptr)
            return kErrInvalidParam;
        DSP* created = KitNew<DSP>();
        if (created == nullptr)
            return kErrMemory;
        created->m_Read = description->read;
        created->m_UserData = description->userData;
        return AddDsp(this, created, dsp);
    }

    Result System::createDSPByType(int type, DSP** dsp)
    {
        if (dsp == nullptr)
            return kErrInvalidParam;
        *dsp = nullptr;
        // A parameter count of 0 stands for an unknown type. Testing it first lets a null from
        // Effect::Create below be reported as lack of memory.
        if (Effect::ParameterCount(type) == 0)
            return kErrInvalidParam;
        Effect* effect = Effect::Create(type);
        // The DSP is made only once the effect exists, so a null here covers both failures, and an
        // effect left without its DSP is destroyed before the call returns.
        DSP* created = effect != nullptr ? KitNew<DSP>() : nullptr;
        if (created == nullptr)
        {
            Effect::Destroy(effect);
            return kErrMemory;
        }
        created->m_Type = type;
        created->m_Effect = effect;
        return AddDsp(this, created, dsp);
    }

    Result System::createReverb(Reverb** reverb)
    {
        if (reverb == nullptr)
            return kErrInvalidParam;
        *reverb = nullptr;
        Reverb* created = KitNew<Reverb>();
        if (created == nullptr)
            return kErrMemory;
        created->m_System = this;
        // Starting from preset 0 gives the mixer a full set of values to weigh even if
        // setProperties is never called.
        created->m_Properties = *ReverbPreset(0);
        std::lock_guard<std::mutex> hold(m_State->lock);
        created->m_Next = m_State->reverbs;
        m_State->reverbs = created;
        *reverb = created;
        return kOk;
    }

    Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
    {
        // The comparisons are negated so that NaN is refused too: NaN >= 0 is false, and its
        // negation is true. Infinity passes them, hence the isfinite tests. The distance factor
        // must be above 0, while the two scales may be 0.
        if (!(dopplerScale >= 0.0f) || !(distanceFactor > 0.0f) || !(rolloffScale >= 0.0f) || !std::isfinite(dopplerScale) ||
            !std::isfinite(distanceFactor) || !std::isfinite(rolloffScale))
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_State->lock);
        m_State->dopplerScale = dopplerScale;
        m_State->distanceFactor = distanceFactor;
        m_State->rolloffScale = rolloffScale;
        return kOk;
    }

    Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        if (dopplerScale != nullptr)
            *dopplerScale = m_State->dopplerScale;
        if (distanceFactor != nullptr)
            *distanceFactor = m_State->distanceFactor;
        if (rolloffScale != nullptr)
            *rolloffScale = m_State->rolloffScale;
        return kOk;
    }

    Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                           const Vector* forward, const Vector* up)
    {
        if (listener != 0)
            return kErrInvalidParam;
        // All four vectors are checked before one is stored, so a bad up vector does not leave a
        // new position behind. A null vector keeps the stored value.
        for (const Vector* v : { position, velocity, forward, up })
            if (v != nullptr && !Finite(*v))
                return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_State->lock);
        Listener& target = m_State->listener;
        if (position != nullptr)
            target.position = *position;
        if (velocity != nullptr)
            target.velocity = *velocity;
        if (forward != nullptr)
            target.forward = *forward;
        if (up != nullptr)
            target.up = *up;
        return kOk;
    }

    // Null is allowed: channels in custom rolloff mode then get DefaultRolloff from the mixer.
    Result System::set3DRolloffCallback(RolloffCallback callback)
    {
        std::lock_guard<std::mutex> hold(m_State->lock);
        m_State->rolloff = callback;
        return kOk;
    }

    // ---- channel ---------------------------------------------------------------------------------------

    Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
    {
        // The test runs before the channel is looked up, so bad values answer invalid parameter
        // even through a handle that has ended. The mixer takes a direct level of 0 as a gain of
        // exactly 1.
        if (properties == nullptr || properties->direct < -10000 || properties->direct > 1000 || properties->room < -10000 ||
            properties->room > 1000)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.reverb = *properties;
            return kOk;
        });
    }

    Result Channel::getReverbProperties(ReverbChannelProperties* properties)
    {
        if (properties == nullptr)
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            *properties = slot.reverb;
            return kOk;
        });
    }

    Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
    {
        if ((position != nullptr && !Finite(*position)) || (velocity != nullptr && !Finite(*velocity)))
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            if (position != nullptr)
                slot.location = *position;
            if (velocity != nullptr)
                slot.velocity = *velocity;
            return kOk;
        });
    }

    Result Channel::get3DAttributes(Vector* position, Vector* velocity)
    {
        return With([&](ChannelSlot& slot, System::State&) {
            if (position != nullptr)
                *position = slot.location;
            if (velocity != nullptr)
                *velocity = slot.velocity;
            return kOk;
        });
    }

    Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
    {
        // Equal distances are allowed. Testing maxDistance alone for infinity is enough, since
        // minDistance cannot be above it.
        if (!(minDistance >= 0.0f) || !(maxDistance >= minDistance) || !std::isfinite(maxDistance))
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.minDistance = minDistance;
            slot.maxDistance = maxDistance;
            return kOk;
        });
    }

    Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
    {
        // Keeps 0 <= inside <= outside <= 360; an inside angle of 90 with an outside angle of 60
        // is refused.
        if (!(insideAngle >= 0.0f) || !(outsideAngle >= insideAngle) || !(outsideAngle <= 360.0f) ||
            !(outsideVolume >= 0.0f && outsideVolume <= 1.0f))
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.coneInside = insideAngle;
            slot.coneOutside = outsideAngle;
            slot.coneOutsideVolume = outsideVolume;
            return kOk;
        });
    }

    Result Channel::set3DConeOrientation(const Vector* orientation)
    {
        if (orientation == nullptr || !Finite(*orientation))
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.coneOrientation = *orientation;
            return kOk;
        });
    }

    Result Channel::set3DSpread(float angle)
    {
        if (!(angle >= 0.0f && angle <= 360.0f))
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.spread = angle;
            return kOk;
        });
    }

    Result Channel::set3DPanLevel(float level)
    {
        if (!(level >= 0.0f && level <= 1.0f))
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.panLevel = level;
            return kOk;
        });
    }

    Result Channel::set3DDopplerLevel(float level)
    {
        if (!(level >= 0.0f && level <= 5.0f))
            return kErrInvalidParam;
        return With([&](ChannelSlot& slot, System::State&) {
            slot.dopplerLevel = level;
            return kOk;
        });
    }

    Result Channel::getCurrentDSP(DSP** dsp)
    {
        if (dsp == nullptr)
            return kErrInvalidParam;
        *dsp = nullptr;
        // A channel that plays a sound has no DSP, so the call then answers kOk with null. If the
        // handle has ended, the null written above stands.
        return With([&](ChannelSlot& slot, System::State&) {
            *dsp = slot.dsp;
            return kOk;
        });
    }

    // ---- channel group ---------------------------------------------------------------------------------

    Result ChannelGroup::addDSP(DSP* dsp)
    {
        if (dsp == nullptr || dsp->m_System != m_System || dsp->m_IsHead)
            return kErrInvalidParam;
        System::State& state = *m_System->m_State;
        std::unique_lock<std::mutex> hold(state.lock);
        // Moving it off a channel ends that channel: wait for its callback as stop does.
        bool played = false;
        for (int i = 0; i < state.maxChannels; ++i)
            played = played || (state.channels[i].inUse && state.channels[i].dsp == dsp);
        // The wait is for a DSP some channel plays. One that merely sits in another group's chain
        // is moved without waiting: the mixer's RunChain looks at m_Group after each callback and
        // leaves the chain if the DSP has gone.
        if (played && !WaitForCallbacks(state, hold, [&] { return !dsp->m_InFlight; }))
            return kErrBusyThread;
        // Detaching first also covers a DSP that is already in this group: with a chain of A, B,
        // adding A again gives B, A. The mixer runs a chain from front to back, so the DSP added
        // last works on the output of the others.
        DetachDsp(state, *dsp);
        DSP** link = &m_Chain;
        while (*link != nullptr)
            link = &(*link)->m_ChainNext;
        *link = dsp;
        dsp->m_ChainNext = nullptr;
        dsp->m_Group = this;
        return kOk;
    }

    // ---- DSP -------------------------------------------------------------------------------------------

    Result DSP::getUserData(void** data)
    {
        if (data == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        *data = m_UserData;
        return kOk;
    }

    Result DSP::setUserData(void* data)
    {
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        m_UserData = data;
        return kOk;
    }

    // Takes no lock: createDSPByType sets the type before it hands the DSP out.
    Result DSP::getType(int* type)
    {
        if (type == nullptr)
            return kErrInvalidParam;
        *type = m_Type;
        return kOk;
    }

    // The DSP leaves its chain or channel but is not freed. One that is connected nowhere answers
    // kOk as well.
    Result DSP::remove()
    {
        if (m_IsHead)
            return kErrInvalidParam;
        System::State& state = *m_System->m_State;
        std::unique_lock<std::mutex> hold(state.lock);
        if (!WaitForCallbacks(state, hold, [&] { return !m_InFlight; }))
            return kErrBusyThread;
        DetachDsp(state, *this);
        return kOk;
    }

    Result DSP::setActive(bool active)
    {
        System::State& state = *m_System->m_State;
        std::unique_lock<std::mutex> hold(state.lock);
        // Waiting first means that, when the call returns kOk, no callback started under the old
        // setting is still running. A wait that cannot be made answers busy and changes nothing.
        if (!WaitForCallbacks(state, hold, [&] { return !m_InFlight; }))
            return kErrBusyThread;
        m_Active = active;
        return kOk;
    }

    Result DSP::getActive(bool* active)
    {
        if (active == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        *active = m_Active;
        return kOk;
    }

    Result DSP::setBypass(bool bypass)
    {
        System::State& state = *m_System->m_State;
        std::unique_lock<std::mutex> hold(state.lock);
        if (!WaitForCallbacks(state, hold, [&] { return !m_InFlight; }))
            return kErrBusyThread;
        m_Bypass = bypass;
        return kOk;
    }

    Result DSP::getBypass(bool* bypass)
    {
        if (bypass == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        *bypass = m_Bypass;
        return kOk;
    }

    Result DSP::setParameter(int index, float value)
    {
        // NaN is refused because Clamp would let it through. An infinity is accepted and ends up
        // at one end of the parameter's range.
        if (m_Effect == nullptr || index < 0 || index >= Effect::ParameterCount(m_Type) || std::isnan(value))
            return kErrInvalidParam;
        float low;
        float high;
        Effect::ParameterRange(m_Type, index, &low, &high);
        // The mixer calls Process on effects with this lock held, so it cannot meet a parameter
        // that is stored but not yet configured.
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        m_Effect->parameters[index] = Clamp(value, low, high);
        m_Effect->Configure();
        return kOk;
    }

    Result DSP::getParameter(int index, float* value)
    {
        if (value == nullptr || m_Effect == nullptr || index < 0 || index >= Effect::ParameterCount(m_Type))
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        *value = m_Effect->parameters[index];
        return kOk;
    }

    Result DSP::release()
    {
        if (m_IsHead)
            return kErrInvalidParam;
        System::State& state = *m_System->m_State;
        {
            // Order matters: wait for the callback, detach, unlink from state.dsps, and only then
            // free. Past this block neither the mixer nor System::release can reach the DSP, so
            // the memory is given back without the lock.
            std::unique_lock<std::mutex> hold(state.lock);
            if (!WaitForCallbacks(state, hold, [&] { return !m_InFlight; }))
                return kErrBusyThread;
            DetachDsp(state, *this);
            for (DSP** link = &state.dsps; *link != nullptr; link = &(*link)->m_Next)
                if (*link == this)
                {
                    *link = m_Next;
                    break;
                }
        }
        Effect::Destroy(m_Effect);
        KitDelete(this);
        return kOk;
    }

    // ---- reverb ----------------------------------------------------------------------------------------

    Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
    {
        if ((position != nullptr && !Finite(*position)) || !(minDistance >= 0.0f) || !(maxDistance >= minDistance) ||
            !std::isfinite(maxDistance))
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        if (position != nullptr)
            m_Position = *position;
        m_Min = minDistance;
        m_Max = maxDistance;
        return kOk;
    }

    Result Reverb::get3DAttributes(Vector* position, float* minDistance, float* maxDistance)
    {
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        if (position != nullptr)
            *position = m_Position;
        if (minDistance != nullptr)
            *minDistance = m_Min;
        if (maxDistance != nullptr)
            *maxDistance = m_Max;
        return kOk;
    }

    Result Reverb::setProperties(const ReverbProperties* properties)
    {
        if (properties == nullptr)
            return kErrInvalidParam;
        // Works on a copy, so the caller's record is not changed, and pulls values into range
        // where other setters refuse them: a decayTime of 50 is stored as 20.
        ReverbProperties p = *properties;
        auto clampInt = [](int v, int low, int high) { return v < low ? low : (v > high ? high : v); };
        // NaN becomes the low end. The mixer sums these fields over the active reverbs, so a
        // single NaN would otherwise spoil the mean of them all.
        auto clampFloat = [](float v, float low, float high) { return std::isnan(v) ? low : Clamp(v, low, high); };
        p.environmentDiffusion = clampFloat(p.environmentDiffusion, 0.0f, 1.0f);
        p.room = clampInt(p.room, -10000, 0);
        p.roomHF = clampInt(p.roomHF, -10000, 0);
        p.roomLF = clampInt(p.roomLF, -10000, 0);
        p.decayTime = clampFloat(p.decayTime, 0.1f, 20.0f);
        p.decayHFRatio = clampFloat(p.decayHFRatio, 0.1f, 2.0f);
        p.decayLFRatio = clampFloat(p.decayLFRatio, 0.1f, 2.0f);
        p.reflections = clampInt(p.reflections, -10000, 1000);
        p.reflectionsDelay = clampFloat(p.reflectionsDelay, 0.0f, 0.3f);
        p.reverb = clampInt(p.reverb, -10000, 2000);
        p.reverbDelay = clampFloat(p.reverbDelay, 0.0f, 0.1f);
        p.modulationTime = clampFloat(p.modulationTime, 0.04f, 4.0f);
        p.modulationDepth = clampFloat(p.modulationDepth, 0.0f, 1.0f);
        p.hfReference = clampFloat(p.hfReference, 20.0f, 20000.0f);
        p.lfReference = clampFloat(p.lfReference, 20.0f, 1000.0f);
        p.diffusion = clampFloat(p.diffusion, 0.0f, 100.0f);
        p.density = clampFloat(p.density, 0.0f, 100.0f);
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        m_Properties = p;
        return kOk;
    }

    Result Reverb::getProperties(ReverbProperties* properties)
    {
        if (properties == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        *properties = m_Properties;
        return kOk;
    }

    // There is nothing to wait for: the mixer reads the flag at the start of a block with the lock
    // held, so a change counts from the next block it begins.
    Result Reverb::setActive(bool active)
    {
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        m_Active = active;
        return kOk;
    }

    Result Reverb::getActive(bool* active)
    {
        if (active == nullptr)
            return kErrInvalidParam;
        std::lock_guard<std::mutex> hold(m_System->m_State->lock);
        *active = m_Active;
        return kOk;
    }

    Result Reverb::release()
    {
        System::State& state = *m_System->m_State;
        {
            std::lock_guard<std::mutex> hold(state.lock);
            // The mixer walks this list under the same lock and keeps a copy of the mixed
            // properties, not a pointer to a reverb, so after unlinking the object can be deleted
            // without the lock.
            for (Reverb** link = &state.reverbs; *link != nullptr; link = &(*link)->m_Next)
                if (*link == this)
                {
                    *link = m_Next;
                    break;
                }
        }
        KitDelete(this);
        return kOk;
    }
}
