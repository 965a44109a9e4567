/*
 * Gives each effect a component class over one common base and walks a game object to gather the
 * DSPs. A subclass hands its DSP type to AudioFilter, overrides the clamp, reset and send steps,
 * and names its fields in Transfer. The setters only store a value, without clamping or sending
 * it, so CheckConsistency and Update have to follow before a limited value reaches the DSP. Code
 * that builds a signal chain uses the two ForEach templates at the middle of the header, which
 * keep component order.
 */
#pragma once
// Effect filters: components that put one of the kit's built-in effects into the signal of the source or
// listener on their game object. Each owns one kit DSP of a fixed type, created on demand and bypassed while the
// filter is disabled; the source (its wet group) or the listener ("FX_IgnoreVol") decides where it is connected.
// Filters join no per-frame list: their parameters reach the DSP on wake-up, on joining and, for the low-pass
// filter, from the source's 3D refresh. Kit errors of setParameter are not reported. Main thread only.

#include <cstdint>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Audio/AudioManagerClients.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/ScriptingHost.h"

// Combines a component, which can be enabled and disabled, with a user of the kit, whose DSP the
// manager can have released through ReleaseSystemObjects before the kit system goes.
class AudioFilter : public Behaviour, public AudioKitUser
{
public:
    // Each subclass hides this constant with its own and overrides GetClassID to return it;
    // without that override it would report itself as a plain AudioFilter.
    static constexpr int kClassID = ClassID::AudioFilter;
    // Marks a filter without an effect, for which CreateDSP does nothing. It must differ from the
    // kit's DSP types.
    static constexpr int kNoDSP = 0x10000;

    explicit AudioFilter(MemoryLabel label, int dspType = kNoDSP) : Behaviour(label), m_DSPType(dspType) {}
    ~AudioFilter() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    // Pushes the parameters to the DSP; nothing without one.
    void Update() override {}
    void AddToManager() override;
    // Leaving only bypasses the DSP, which keeps its connection and parameters for the next
    // joining; ReleaseDSP is what frees it.
    void RemoveFromManager() override;

    // With a running kit and no DSP yet: the DSP of the filter's type, bypassed unless the filter is enabled.
    void CreateDSP();
    // The DSP, created on demand; null when it cannot be made.
    FMOD::DSP* GetDSP();
    // Never creates, so it suits code that should only touch a DSP that is already there.
    FMOD::DSP* GetDSPIfCreated() const { return m_DSP; }
    // Does nothing without a DSP. A DSP made afterwards is a new one: it has to be connected
    // again, and Update has to send the fields to it.
    void ReleaseDSP();
    // The DSP belongs to the kit's system.
    void ReleaseSystemObjects() override { ReleaseDSP(); }
    int GetDSPType() const { return m_DSPType; }

    NERRA_DECLARE_OBJECT_TRANSFERS

protected:
    // The index is a parameter of this filter's own DSP type, so the same number means something
    // else in another subclass.
    void SetParameter(int index, float value);

private:
    // Set by the constructor and never changed, so a DSP made again after a release has the same
    // type.
    int m_DSPType;
    // Owned by the filter; null before a successful CreateDSP and after ReleaseDSP.
    FMOD::DSP* m_DSP = nullptr;
};

// Calls visit (AudioFilter&) for each effect filter of the game object, in component order.
template<class Visit>
void ForEachEffectFilter(Nerra::GameObject* object, Visit visit)
{
    // A null object has no filters, so nothing is visited.
    if (object == nullptr)
        return;
    // The walk goes by index and reads the count on each pass, so visit must not add, remove or
    // reorder components, or some could be skipped or met twice.
    for (int i = 0; i < object->GetComponentCount(); ++i)
    {
        Nerra::Component* component = object->GetComponentPtrAtIndex(i);
        // The class test covers the subclasses too and is what makes the downcast valid.
        if (component != nullptr && component->IsDerivedFromClassID(ClassID::AudioFilter))
            visit(*static_cast<AudioFilter*>(component));
    }
}

// Calls visit (FMOD::DSP*) for the DSP of each effect filter (made on demand) and script filter (made on demand
// when `createScriptDSPs`, else only an existing one) of the game object, in component order.
template<class Visit>
void ForEachFilterDSP(Nerra::GameObject* object, bool createScriptDSPs, Visit visit)
{
    if (object == nullptr)
        return;
    // Looked up once for the walk. Without a script host only the effect filters are visited.
    const ScriptingHost* host = GetScriptingHost();
    for (int i = 0; i < object->GetComponentCount(); ++i)
    {
        Nerra::Component* component = object->GetComponentPtrAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (component == nullptr)
            continue;
        // GetDSP may create the DSP, so this walk can change the filters it passes, whatever
        // createScriptDSPs says.
        if (component->IsDerivedFromClassID(ClassID::AudioFilter))
            dsp = static_cast<AudioFilter*>(component)->GetDSP();
        else if (host != nullptr && component->IsDerivedFromClassID(ClassID::MonoBehaviour))
            dsp = static_cast<FMOD::DSP*>(host->behaviourAudioFilterDSP(*component, createScriptDSPs));
        // Null means that this component adds nothing to the chain: a plain AudioFilter, no kit
        // system, a failed creation, or a script without a filter DSP. For a low-pass filter, a
        // script whose DSP is not made yet and an echo, a walk with createScriptDSPs false visits
        // the low-pass and then the echo.
        if (dsp != nullptr)
            visit(dsp);
    }
}

// The one effect here with a curve beside its plain fields. CheckConsistency keeps that curve from
// being empty, and Reset builds it anew from the default cutoff.
class AudioLowPassFilter : public AudioFilter
{
public:
    static constexpr int kClassID = ClassID::AudioLowPassFilter;
    explicit AudioLowPassFilter(MemoryLabel label);
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    // Leaves the level curve alone: a key seeded from an earlier cutoff keeps its old value.
    void SetCutoffFrequency(float hz) { m_CutoffFrequency = hz; }
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    void SetLowpassResonanceQ(float q) { m_LowpassResonanceQ = q; }
    // The cutoff over distance / MaxDistance, used by the source's 3D refresh when it has more than one key.
    AnimationCurve& GetLevelCurve() { return m_LevelCurve; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    // In Hz, 10 to 22000 after CheckConsistency.
    float m_CutoffFrequency;
    // 1 to 10 after CheckConsistency.
    float m_LowpassResonanceQ;
    // Has at least one key after CheckConsistency. A seeded key lies at time 0 with the value 1 -
    // cutoff / 22000, so 11000 Hz gives 0.5.
    AnimationCurve m_LevelCurve;
};

// The counterpart of the low-pass filter with the same limits and defaults, but without a curve,
// so Update sends all it has.
class AudioHighPassFilter : public AudioFilter
{
public:
    static constexpr int kClassID = ClassID::AudioHighPassFilter;
    explicit AudioHighPassFilter(MemoryLabel label);
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float hz) { m_CutoffFrequency = hz; }
    float GetHighpassResonanceQ() const { return m_HighpassResonanceQ; }
    void SetHighpassResonanceQ(float q) { m_HighpassResonanceQ = q; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    // In Hz, 10 to 22000 after CheckConsistency.
    float m_CutoffFrequency;
    float m_HighpassResonanceQ;
};

// Mixes the dry signal with delayed repeats. The wet and dry levels are independent, so they need
// not add up to 1; both start at 1.
class AudioEchoFilter : public AudioFilter
{
public:
    static constexpr int kClassID = ClassID::AudioEchoFilter;
    explicit AudioEchoFilter(MemoryLabel label);
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    uint32_t GetDelay() const { return m_Delay; }
    void SetDelay(uint32_t ms) { m_Delay = ms; }
    float GetDecayRatio() const { return m_DecayRatio; }
    void SetDecayRatio(float ratio) { m_DecayRatio = ratio; }
    float GetWetMix() const { return m_WetMix; }
    void SetWetMix(float mix) { m_WetMix = mix; }
    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float mix) { m_DryMix = mix; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    // Whole milliseconds, 10 to 5000 after CheckConsistency. The other echo fields are floats, and
    // Update converts this one.
    uint32_t m_Delay;
    // 0 to 1 after CheckConsistency, like the two mixes below.
    float m_DecayRatio;
    float m_WetMix;
    float m_DryMix;
};

// The smallest of the effects, with one level to clamp, send and store; a handy pattern for a new
// filter.
class AudioDistortionFilter : public AudioFilter
{
public:
    static constexpr int kClassID = ClassID::AudioDistortionFilter;
    explicit AudioDistortionFilter(MemoryLabel label);
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetDistortionLevel() const { return m_DistortionLevel; }
    void SetDistortionLevel(float level) { m_DistortionLevel = level; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    // 0 to 1 after CheckConsistency, 0.5 by default.
    float m_DistortionLevel;
};

// Has one dry mix and three wet mixes, each with its own kit parameter.
class AudioChorusFilter : public AudioFilter
{
public:
    static constexpr int kClassID = ClassID::AudioChorusFilter;
    explicit AudioChorusFilter(MemoryLabel label);
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float mix) { m_DryMix = mix; }
    float GetWetMix1() const { return m_WetMix1; }
    float GetWetMix2() const { return m_WetMix2; }
    float GetWetMix3() const { return m_WetMix3; }
    // The wet mixes are set together but read one by one; to change a single one, pass the current
    // values of the other two.
    void SetWetMixes(float one, float two, float three)
    {
        m_WetMix1 = one;
        m_WetMix2 = two;
        m_WetMix3 = three;
    }
    float GetDelay() const { return m_Delay; }
    // In milliseconds as a float, so fractions are kept, unlike the echo's whole-number delay.
    void SetDelay(float ms) { m_Delay = ms; }
    float GetRate() const { return m_Rate; }
    void SetRate(float hz) { m_Rate = hz; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    float m_DryMix;
    float m_WetMix1;
    float m_WetMix2;
    float m_WetMix3;
    // 0.1 to 100 after CheckConsistency.
    float m_Delay;
    // In Hz, 0 to 20 after CheckConsistency.
    float m_Rate;
    float m_Depth;
};

// Works in two modes, chosen by m_ReverbPreset: with a kit preset Update refills most fields
// before sending them, and with kUserPreset it sends them as they stand.
class AudioReverbFilter : public AudioFilter
{
public:
    static constexpr int kClassID = ClassID::AudioReverbFilter;
    // Presets 0..26 are the kit's; 27 and above mean the fields.
    static constexpr int kUserPreset = 27;

    explicit AudioReverbFilter(MemoryLabel label);
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    // With a kit preset, copies it into the fields first (dry level, room rolloff and reflections delay stay).
    void Update() override;

    int GetReverbPreset() const { return m_ReverbPreset; }
    // Only stores the index; the fields, and so the getters, show the preset's values after the
    // next Update.
    void SetReverbPreset(int preset) { m_ReverbPreset = preset; }
    float GetDryLevel() const { return m_DryLevel; }
    void SetDryLevel(float level) { m_DryLevel = level; }
    float GetRoom() const { return m_Room; }
    // Lasts only with kUserPreset: with a kit preset chosen, the next Update replaces it. The same
    // goes for the setters of decay time, reflections level, reverb level and HF reference.
    void SetRoom(float level) { m_Room = level; }
    // Has no setter, so its value comes from the defaults, a kit preset or loaded data. The same
    // is true of room LF, decay HF ratio, reverb delay, diffusion, density and LF reference.
    float GetRoomHF() const { return m_RoomHF; }
    float GetRoomLF() const { return m_RoomLF; }
    float GetRoomRolloff() const { return m_RoomRolloff; }
    void SetRoomRolloff(float rolloff) { m_RoomRolloff = rolloff; }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float seconds) { m_DecayTime = seconds; }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    float GetReflectionsLevel() const { return m_ReflectionsLevel; }
    void SetReflectionsLevel(float level) { m_ReflectionsLevel = level; }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    // Not part of the preset copy, so a value set here holds in both modes.
    void SetReflectionsDelay(float seconds) { m_ReflectionsDelay = seconds; }
    float GetReverbLevel() const { return m_ReverbLevel; }
    void SetReverbLevel(float level) { m_ReverbLevel = level; }
    float GetReverbDelay() const { return m_ReverbDelay; }
    float GetDiffusion() const { return m_Diffusion; }
    float GetDensity() const { return m_Density; }
    float GetHFReference() const { return m_HFReference; }
    void SetHFReference(float hz) { m_HFReference = hz; }
    float GetLFReference() const { return m_LFReference; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    float m_DryLevel;
    float m_Room;
    float m_RoomHF;
    float m_RoomRolloff;
    float m_DecayTime;
    float m_DecayHFRatio;
    // Up to 1000 after CheckConsistency, and the reverb level up to 2000; the default of -10000 is
    // the bottom of the range.
    float m_ReflectionsLevel;
    float m_ReverbLevel;
    float m_ReverbDelay;
    float m_Diffusion;
    float m_Density;
    float m_HFReference;
    float m_RoomLF;
    float m_LFReference;
    float m_ReflectionsDelay;
    // Kept with a fixed width because it is stored by Transfer; starts as kUserPreset, so a new
    // filter uses its own fields.
    int32_t m_ReverbPreset;
};

// The base part comes first and runs for every kind of transfer; only this class's own fields
// depend on the test below.
template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.SetVersion(3);
    // A remap pass deals with references to other objects. These fields are plain values and a
    // curve, so there is nothing in them to remap; the other filters leave theirs out for the same
    // reason.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
        transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
        // The stored name differs from the member's name. It identifies the data, so renaming the
        // member must not change this string.
        transfer.Transfer(m_LevelCurve, "lowpassLevelCustomCurve");
    }
}

// Sets no version of its own, and neither do the filters below; only the low-pass filter does.
template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
        transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
    }
}

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        // Passed as a uint32_t, so changing the member's type would change the stored data as
        // well.
        transfer.Transfer(m_Delay, "m_Delay");
        transfer.Transfer(m_DecayRatio, "m_DecayRatio");
        transfer.Transfer(m_WetMix, "m_WetMix");
        transfer.Transfer(m_DryMix, "m_DryMix");
    }
}

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

// A new field needs a line here besides its default, Reset, clamp and Update, or its value is lost
// between saving and loading.
template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_DryMix, "m_DryMix");
        transfer.Transfer(m_WetMix1, "m_WetMix1");
        transfer.Transfer(m_WetMix2, "m_WetMix2");
        transfer.Transfer(m_WetMix3, "m_WetMix3");
        transfer.Transfer(m_Delay, "m_Delay");
        transfer.Transfer(m_Rate, "m_Rate");
        transfer.Transfer(m_Depth, "m_Depth");
    }
}

// The fields go in the order of their declaration, which is not the order in which Update sends
// them; room LF, for one, comes after the HF reference.
template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_DryLevel, "m_DryLevel");
        transfer.Transfer(m_Room, "m_Room");
        transfer.Transfer(m_RoomHF, "m_RoomHF");
        transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
        transfer.Transfer(m_DecayTime, "m_DecayTime");
        transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
        transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
        transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
        transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
        transfer.Transfer(m_Diffusion, "m_Diffusion");
        transfer.Transfer(m_Density, "m_Density");
        transfer.Transfer(m_HFReference, "m_HFReference");
        transfer.Transfer(m_RoomLF, "m_RoomLF");
        transfer.Transfer(m_LFReference, "m_LFReference");
        transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
        // Stored beside the fields it may override: after loading an index below 27, the Update in
        // AwakeAfterLoad replaces the loaded values that the preset covers.
        transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    }
}
