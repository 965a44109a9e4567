// Registration of every internal call, one binding file after the other in the order of their classes.

#include <mono/metadata/loader.h>

#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/InternalCallTable.h"

extern const InternalCallTable kGUIStyleBindings;
extern const InternalCallTable kAnimationCurveBindings;
extern const InternalCallTable kLayerMaskBindings;
extern const InternalCallTable kCoroutineBindings;
extern const InternalCallTable kScriptableObjectBindings;
extern const InternalCallTable kGradientBindings;
extern const InternalCallTable kTouchScreenKeyboardBindings;
extern const InternalCallTable kUnhandledExceptionHandlerBindings;
extern const InternalCallTable kShaderBindings;
extern const InternalCallTable kMaterialBindings;
extern const InternalCallTable kTextureBindings;
extern const InternalCallTable kMathBindings;
extern const InternalCallTable kTextAssetBindings;
extern const InternalCallTable kWWWBindings;
extern const InternalCallTable kNerraLogWriterBindings;
extern const InternalCallTable kApplicationBindings;
extern const InternalCallTable kBehaviourBindings;
extern const InternalCallTable kDebugBindings;
extern const InternalCallTable kDisplayBindings;
extern const InternalCallTable kMonoBehaviourBindings;
extern const InternalCallTable kInputBindings;
extern const InternalCallTable kObjectBindings;
extern const InternalCallTable kComponentBindings;
extern const InternalCallTable kGameObjectBindings;
extern const InternalCallTable kTransformBindings;
extern const InternalCallTable kTimeBindings;
extern const InternalCallTable kRandomBindings;
extern const InternalCallTable kPlayerPrefsBindings;
extern const InternalCallTable kWWWTextureBindings;
extern const InternalCallTable kAssetBundleCreateRequestBindings;
extern const InternalCallTable kSystemInfoBindings;
extern const InternalCallTable kResourcesBindings;
extern const InternalCallTable kHandheldBindings;
extern const InternalCallTable kIPhoneBindings;
extern const InternalCallTable kGizmosBindings;
extern const InternalCallTable kIPhoneKeyboardBindings;
extern const InternalCallTable kRemoteNotificationBindings;
extern const InternalCallTable kNotificationServicesBindings;

namespace
{
    // Font, TextGenerator, GUILayer, GUI ... GUIStyleState, RectOffset, GUIStyle, AnimationEvent,
    // AnimationClip, AnimationCurve, ... LayerMask, SystemInfo, Coroutine, ScriptableObject, ... Gradient, Handheld,
    // TouchScreenKeyboard, ... UnhandledExceptionHandler, ... Shader, ... Texture, Texture2D, Texture3D, ...
    // Vector3, Quaternion, Matrix4x4, Mathf, ... TextAsset, ... WWW, NerraLogWriter, ... Application, ... Behaviour, ... Debug, Display,
    // MonoBehaviour, Input, Object, Component, ... GameObject, Transform, Time, Random, PlayerPrefs, WWW.
    const InternalCallTable* const kTables[] = {
        &kGUIStyleBindings,
        &kAnimationCurveBindings,
        &kAssetBundleCreateRequestBindings,
        &kLayerMaskBindings,
        &kSystemInfoBindings,
        &kCoroutineBindings,
        &kScriptableObjectBindings,
        &kResourcesBindings,
        &kGradientBindings,
        &kHandheldBindings,
        &kTouchScreenKeyboardBindings,
        &kIPhoneBindings,
        &kGizmosBindings,
        &kIPhoneKeyboardBindings,
        &kRemoteNotificationBindings,
        &kNotificationServicesBindings,
        &kUnhandledExceptionHandlerBindings,
        &kShaderBindings,
        &kMaterialBindings,
        &kTextureBindings,
        &kMathBindings,
        &kTextAssetBindings,
        &kWWWBindings,
        &kNerraLogWriterBindings,
        &kApplicationBindings,
        &kBehaviourBindings,
        &kDebugBindings,
        &kDisplayBindings,
        &kMonoBehaviourBindings,
        &kInputBindings,
        &kObjectBindings,
        &kComponentBindings,
        &kGameObjectBindings,
        &kTransformBindings,
        &kTimeBindings,
        &kRandomBindings,
        &kPlayerPrefsBindings,
        &kWWWTextureBindings,
    };
}

std::span<const InternalCallTable* const> GetInternalCallTables()
{
    return kTables;
}

void RegisterInternalCallTable(const InternalCallTable& table)
{
    for (const InternalCallEntry& entry : table.Entries())
        mono_add_internal_call(entry.name, entry.function);
}

void RegisterAllInternalCalls()
{
    for (const InternalCallTable* table : kTables)
        RegisterInternalCallTable(*table);
}
