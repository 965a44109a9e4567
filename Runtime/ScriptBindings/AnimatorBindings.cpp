// NerraEngine.Animator and NerraEngine.AnimationInfo: playing states, reading a layer's state, bool
// parameters by name, stepping by hand and the animator's name hash; GameObject.SampleAnimation.

#include <cstring>
#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/SampleAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
    // Supplies one converter for each of the three wrapper types used below; each answers null
    // when the script object has no native object behind it.
    NERRA_BINDING_CONVERSIONS(Animator, Animator)
    NERRA_BINDING_CONVERSIONS(AnimationClip, AnimationClip)
    NERRA_BINDING_CONVERSIONS(GameObject, Nerra::GameObject)

    static_assert(sizeof(ScriptRecords::AnimatorStateInfo) == sizeof(AnimatorStateInfo));

    // Pure ASCII: the low byte of every unit over the whole length; otherwise the UTF-8 text up to
    // its first zero byte.
    uint32_t HashScriptingString(MonoString* name)
    {
        // Null gets the fixed hash 0, before any Mono call that would need a real string.
        if (name == nullptr)
            return 0;
        // The length counts UTF-16 units, not characters, and the text isn't taken to end at a
        // zero unit.
        const int length = mono_string_length(name);
        const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(name));
        // ASCII text has the same bytes in UTF-8, so this branch can hash the units directly and
        // spare the temporary string.
        if (IsPureASCII(units, size_t(length)))
        {
            uint32_t crc = kCRC32Start;
            for (int i = 0; i < length; ++i)
            {
                // For 'A' the unit 0x0041 gives the byte 0x41, the very byte that the UTF-8 text
                // would hold.
                const uint8_t byte = uint8_t(units[i]);
                crc = CRC32Update(crc, &byte, 1);
            }
            return CRC32Finish(crc);
        }
        std::string text;
        ConvertUTF16ToUTF8(units, size_t(length), text);
        return ComputeCRC32(text.c_str());
    }

    ScriptRecords::AnimatorStateInfo Animator_GetCurrentAnimatorStateInfo(MonoObject* self, int layerIndex)
    {
        // Starts as zeros, which is what the script receives when the animator can't be reached.
        ScriptRecords::AnimatorStateInfo result = {};
        Animator* animator = ManagedWrapperToAnimatorOrRaise(self);
        if (animator == nullptr)
            return result;
        // Zeroed as well, so fields that the call doesn't fill reach the script as zero.
        AnimatorStateInfo info = {};
        animator->GetAnimatorStateInfo(layerIndex, true, info);
        // The two types are copied as raw bytes. The static_assert above guards only their size,
        // so a field moved or retyped in one must be changed in the other by hand.
        std::memcpy(&result, &info, sizeof(result));
        return result;
    }

    void Animator_Play(MonoObject* self, int stateNameHash, int layer, float normalizedTime)
    {
        // GotoState takes the layer before the hash, the reverse of the script's order. The cast
        // back to unsigned keeps the bits: -1 becomes 0xFFFFFFFF.
        if (Animator* animator = ManagedWrapperToAnimatorOrRaise(self))
            animator->GotoState(layer, uint32_t(stateNameHash), normalizedTime, 0.0f, 0.0f);
    }

    // Script integers are signed, so a hash with its top bit set appears negative: 0x80000000
    // becomes -2147483648. Play undoes this with the opposite cast.
    int Animator_StringToHash(MonoString* name) { return int(HashScriptingString(name)); }

    void Animator_SetBoolString(MonoObject* self, MonoString* name, MonoBoolean value)
    {
        Animator* animator = ManagedWrapperToAnimatorOrRaise(self);
        if (animator == nullptr)
            return;
        // The parameter is looked up by hash alone; the name is converted to text only when there
        // is an error to report.
        const int status = animator->SetBool(HashScriptingString(name), value != 0);
        if (status != Animator::kParameterSet)
            Animator::ReportParameterError(status, ScriptingStringToCpp(name).c_str());
    }

    void Animator_Update(MonoObject* self, float deltaTime)
    {
        if (Animator* animator = ManagedWrapperToAnimatorOrRaise(self))
            animator->Update(deltaTime);
    }

    MonoObject* AnimationInfo_ClipInstanceToScriptingObject(int instanceID)
    {
        // The ID is resolved to a loaded object here; one that leads to no clip gives the script
        // null and raises nothing.
        AnimationClip* clip = PPtr<AnimationClip>(instanceID);
        return clip != nullptr ? GetOrCreateManagedWrapper(clip) : nullptr;
    }

    void GameObject_SampleAnimation(MonoObject* self, MonoObject* clipObject, float time)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        if (gameObject == nullptr)
            return;
        // Converted only after the game object has been found, so a call with two bad arguments
        // stops at the game object.
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject);
        if (clip == nullptr)
            return;
        // The clip's own wrap mode goes along with the time, so the sample follows the setting
        // that scripts change through AnimationClip.wrapMode.
        SampleAnimation(*gameObject, *clip, time, clip->GetWrapMode());
    }

    const InternalCallEntry kGameObjectCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::SampleAnimation", GameObject_SampleAnimation),
    };

    const InternalCallEntry kAnimationInfoCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AnimationInfo::ClipInstanceToScriptingObject",
            AnimationInfo_ClipInstanceToScriptingObject),
    };

    // Rows for Animator alone; the GameObject and AnimationInfo calls have arrays of their own,
    // because each managed class gets its own table below.
    const InternalCallEntry kAnimatorCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Animator::GetCurrentAnimatorStateInfo", Animator_GetCurrentAnimatorStateInfo),
        NERRA_INTERNAL_CALL("NerraEngine.Animator::Play", Animator_Play),
        NERRA_INTERNAL_CALL("NerraEngine.Animator::StringToHash", Animator_StringToHash),
        NERRA_INTERNAL_CALL("NerraEngine.Animator::SetBoolString", Animator_SetBoolString),
        NERRA_INTERNAL_CALL("NerraEngine.Animator::Update", Animator_Update),
    };
}

NERRA_INTERNAL_CALL_TABLE(kGameObjectAnimationBindings, kGameObjectCalls);
NERRA_INTERNAL_CALL_TABLE(kAnimationInfoBindings, kAnimationInfoCalls);
NERRA_INTERNAL_CALL_TABLE(kAnimatorBindings, kAnimatorCalls);
