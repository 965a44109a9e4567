// Registration of every internal call, one binding file after the other in the order of their classes.

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include <mono/metadata/loader.h>

#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/ScriptRuntimeStart.h"
#include "Runtime/ScriptBindings/InternalCallTable.h"

// Gathers the binding tables of the script classes into one ordered list and gives their entries
// to Mono. The list starts as a copy of kTables, and AddInternalCallTable puts further tables in
// by class order. RegisterAllInternalCalls walks the list and then raises s_Registered; from that
// point an added table is registered at once, because the walk is over. Nothing here takes a lock,
// so adding and registering must not overlap.
extern const InternalCallTable kFontBindings;
// The order of these declarations has no effect. A new binding file needs its table declared here
// and also listed in kTables, since a declaration alone registers nothing.
extern const InternalCallTable kTextGeneratorBindings;
extern const InternalCallTable kGUILayerBindings;
extern const InternalCallTable kGUIStyleBindings;
extern const InternalCallTable kAnimationEventBindings;
extern const InternalCallTable kGUIBindings;
extern const InternalCallTable kGUILayoutUtilityBindings;
extern const InternalCallTable kGUIUtilityBindings;
extern const InternalCallTable kGUIClipBindings;
extern const InternalCallTable kEventBindings;
extern const InternalCallTable kAnimationClipBindings;
extern const InternalCallTable kAnimationCurveBindings;
extern const InternalCallTable kLayerMaskBindings;
extern const InternalCallTable kCoroutineBindings;
extern const InternalCallTable kScriptableObjectBindings;
extern const InternalCallTable kGradientBindings;
extern const InternalCallTable kTouchScreenKeyboardBindings;
extern const InternalCallTable kUnhandledExceptionHandlerBindings;
extern const InternalCallTable kShaderBindings;
extern const InternalCallTable kMaterialBindings;
extern const InternalCallTable kQualitySettingsBindings;
extern const InternalCallTable kScreenBindings;
extern const InternalCallTable kTextureBindings;
extern const InternalCallTable kRenderTextureBindings;
extern const InternalCallTable kMathBindings;
extern const InternalCallTable kTextAssetBindings;
extern const InternalCallTable kWWWBindings;
extern const InternalCallTable kNerraLogWriterBindings;
extern const InternalCallTable kApplicationBindings;
extern const InternalCallTable kBehaviourBindings;
extern const InternalCallTable kCameraBindings;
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
// Closes kTables, while kWWWBindings stands much earlier there; "WWW" is likewise named twice in
// kClassOrder, the second time at its end.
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
extern const InternalCallTable kMeshFilterBindings;
extern const InternalCallTable kMeshBindings;
extern const InternalCallTable kRenderSettingsBindings;
extern const InternalCallTable kLightBindings;
extern const InternalCallTable kPhysicsBindings;
extern const InternalCallTable kRigidbodyBindings;
extern const InternalCallTable kColliderBindings;
extern const InternalCallTable kBoxColliderBindings;

// Skinned mesh renderers.
extern const InternalCallTable kSkinnedMeshRendererBindings;

extern const InternalCallTable kRendererBindings;
// Lines.
extern const InternalCallTable kLineRendererBindings;
extern const InternalCallTable kParticleSystemBindings;
extern const InternalCallTable kMaterialPropertyBlockBindings;
// Queued mesh draws.
extern const InternalCallTable kGraphicsBindings;
// Blits and the render target.
extern const InternalCallTable kGraphicsBlitBindings;
// Immediate mode and the matrix stacks.
extern const InternalCallTable kGLBindings;
// Compute buffers.
extern const InternalCallTable kComputeBufferBindings;

// Sprites and sprite renderers.
extern const InternalCallTable kSpriteBindings;

// Legacy animation.
extern const InternalCallTable kAnimationBindings;
extern const InternalCallTable kAnimationStateBindings;
// Listed right after the animation tables, apart from kGameObjectBindings; "GameObject" stands in
// kClassOrder both after "AnimationState" and after "Light".
extern const InternalCallTable kGameObjectAnimationBindings;
extern const InternalCallTable kPhysics2DBindings;
extern const InternalCallTable kCollider2DBindings;
extern const InternalCallTable kBoxCollider2DBindings;

// Audio clips.
extern const InternalCallTable kAudioClipBindings;
extern const InternalCallTable kAudioListenerBindings;
extern const InternalCallTable kAudioSourceBindings;

// Animators.
extern const InternalCallTable kAnimationInfoBindings;
extern const InternalCallTable kAnimatorBindings;

namespace
{
    // The classes in the order their calls register; a class named twice has calls in two places.
    const char* const kClassOrder[] = {
        "Font", "TextGenerator", "GUILayer", "GUI", "GUILayoutUtility", "GUIUtility", "GUIClip", "GUISettings",
        "GUIStyleState", "RectOffset", "GUIStyle", "AnimationEvent", "AnimationClip", "AnimationCurve", "Animation",
        "AnimationState", "GameObject", "AudioClip", "AudioListener", "AudioSource", "Physics2D", "Collider2D",
        "BoxCollider2D", "Physics", "Rigidbody", "Collider", "BoxCollider", "AnimationInfo", "Animator",
        "AssetBundleCreateRequest", "LayerMask", "SystemInfo", "Coroutine", "ScriptableObject", "Resources",
        "GameCenterPlatform", "GcLeaderboard", "RenderSettings", "QualitySettings", "MeshFilter", "Mesh",
        "SkinnedMeshRenderer", "Renderer", "LineRenderer", "MaterialPropertyBlock", "Graphics", "Screen", "GL",
        "Texture", "Texture2D", "Texture3D", "RenderTexture", "Gradient", "Handheld", "TouchScreenKeyboard",
        "iPhone", "Event", "Gizmos", "iPhoneKeyboard", "RemoteNotification", "NotificationServices",
        "UnhandledExceptionHandler", "Vector3", "Quaternion", "Matrix4x4", "Mathf", "ParticleSystem", "TextAsset",
        "Shader", "Material", "Sprite", "SpriteRenderer", "WWW", "NerraLogWriter", "AsyncOperation", "Application",
        "Behaviour", "Camera", "ComputeBuffer", "Debug", "Display", "MonoBehaviour", "Input", "Object", "Component",
        "Light", "GameObject", "Transform", "Time", "Random", "PlayerPrefs", "WWW",
    };

    // Must follow kClassOrder, because AddInternalCallTable scans with an index that only moves
    // forward. If kRenderSettingsBindings came after kQualitySettingsBindings, the search for
    // "RenderSettings" would start at 38, past its place at 37, and give the end of the order. A
    // new "Mesh" table, place 40, would then stop there and land too early.
    const InternalCallTable* const kTables[] = {
        &kFontBindings,
        &kTextGeneratorBindings,
        &kGUILayerBindings,
        &kGUIBindings,
        &kGUILayoutUtilityBindings,
        &kGUIUtilityBindings,
        &kGUIClipBindings,
        &kGUIStyleBindings,
        &kAnimationEventBindings,
        &kAnimationClipBindings,
        &kAnimationCurveBindings,

        &kAnimationBindings,
        &kAnimationStateBindings,
        &kGameObjectAnimationBindings,

        &kAudioClipBindings,
        &kAudioListenerBindings,
        &kAudioSourceBindings,

        &kPhysics2DBindings,
        &kCollider2DBindings,
        &kBoxCollider2DBindings,
        &kPhysicsBindings,
        &kRigidbodyBindings,
        &kColliderBindings,
        &kBoxColliderBindings,

        &kAnimationInfoBindings,
        &kAnimatorBindings,

        &kAssetBundleCreateRequestBindings,
        &kLayerMaskBindings,
        &kSystemInfoBindings,
        &kCoroutineBindings,
        &kScriptableObjectBindings,
        &kResourcesBindings,
        &kRenderSettingsBindings,
        &kQualitySettingsBindings,
        &kMeshFilterBindings,
        &kMeshBindings,

        &kSkinnedMeshRendererBindings,

        &kRendererBindings,

        &kLineRendererBindings,

        &kMaterialPropertyBlockBindings,
        &kGraphicsBindings,
        &kGraphicsBlitBindings,

        &kScreenBindings,
        &kGLBindings,
        &kTextureBindings,
        &kRenderTextureBindings,
        &kGradientBindings,
        &kHandheldBindings,
        &kTouchScreenKeyboardBindings,
        &kIPhoneBindings,
        &kEventBindings,
        &kGizmosBindings,
        &kIPhoneKeyboardBindings,
        &kRemoteNotificationBindings,
        &kNotificationServicesBindings,
        &kUnhandledExceptionHandlerBindings,
        &kMathBindings,
        &kParticleSystemBindings,
        &kTextAssetBindings,
        &kShaderBindings,
        &kMaterialBindings,

        &kSpriteBindings,

        &kWWWBindings,
        &kNerraLogWriterBindings,
        &kApplicationBindings,
        &kBehaviourBindings,
        &kCameraBindings,
        &kComputeBufferBindings,
        &kDebugBindings,
        &kDisplayBindings,
        &kMonoBehaviourBindings,
        &kInputBindings,
        &kObjectBindings,
        &kComponentBindings,
        &kLightBindings,
        &kGameObjectBindings,
        &kTransformBindings,
        &kTimeBindings,
        &kRandomBindings,
        &kPlayerPrefsBindings,
        &kWWWTextureBindings,
    };

    // Written at start-up only, before any managed code runs.
    std::vector<const InternalCallTable*>& Tables()
    {
        // Filled from kTables on the first call only. Later additions live in this vector alone,
        // as kTables is const.
        static std::vector<const InternalCallTable*> tables(std::begin(kTables), std::end(kTables));
        return tables;
    }

    // Tells AddInternalCallTable whether the full walk has been done; nothing sets it back to
    // false.
    bool s_Registered = false;

    // The class of a call's full name: the last name before "::" ("NerraEngine.A.B.C::M" gives "C").
    std::string_view ClassOfCall(std::string_view name)
    {
        // Without "::" find gives npos, and substr then keeps the whole name.
        name = name.substr(0, name.find("::"));
        // "NerraEngine.Random::get_value" has become "NerraEngine.Random" here, and the part after
        // the last dot is "Random". A name without a dot is returned as it is. The view points
        // into the caller's characters, so they must outlive it.
        const size_t dot = name.rfind('.');
        return dot == std::string_view::npos ? name : name.substr(dot + 1);
    }

    // Where in the class order a table's first call stands, looking from index `from` on; the end of the
    // order for a class it does not name.
    size_t ClassOrderIndex(const InternalCallTable& table, size_t from)
    {
        // An empty table has no class to look up. Giving back `from` leaves the running index of a
        // scan unchanged, so the table neither ends the scan nor moves it on.
        if (table.count == 0)
            return from;
        // Only the first entry decides, so in a table that covers several classes the earliest one
        // in kClassOrder should come first.
        const std::string_view klass = ClassOfCall(table.entries[0].name);
        // The search includes `from` itself, so neighbouring tables of one class get the same
        // index instead of running on to the end. Starting at the running index is also what lets
        // a class named twice match its second place once the scan has passed the first.
        for (size_t i = from; i < std::size(kClassOrder); ++i)
            if (klass == kClassOrder[i])
                return i;
        // One past the last class, so it compares greater than the place of every named class.
        return std::size(kClassOrder);
    }
}

// The span looks straight into the vector's storage. Adding a table can move that storage, so
// fetch the span again after AddInternalCallTable instead of holding on to it.
std::span<const InternalCallTable* const> GetInternalCallTables()
{
    return Tables();
}

// The table is kept by address and not copied, so it must live as long as the list; the tables in
// kTables are namespace-scope constants.
void AddInternalCallTable(const InternalCallTable& table)
{
    std::vector<const InternalCallTable*>& tables = Tables();
    // Duplicates are told by address, so adding the same table again changes nothing and registers
    // nothing. A different table with equal entries still goes in.
    if (std::find(tables.begin(), tables.end(), &table) != tables.end())
        return;
    // In its class's place among the tables there are, so that registration keeps the class order.
    const size_t place = ClassOrderIndex(table, 0);
    // Carried from table to table, so the second "GameObject" or "WWW" table is matched further
    // down the order than the first.
    size_t index = 0;
    auto at = tables.begin();
    for (; at != tables.end(); ++at)
    {
        // For a new "GameCenterPlatform" table the place is 35. A "Resources" table gives 34 and
        // is passed; kRenderSettingsBindings gives 37, so the new table goes in just before it.
        index = ClassOrderIndex(**at, index);
        // The comparison is strict, so a new table goes after those already there for its class. A
        // class missing from the order has the end as its place, which no index exceeds, so its
        // table is appended.
        if (index > place)
            break;
    }
    // `at` is still valid because the vector has not changed since the scan began; with no break
    // it is end(), and the insert appends.
    tables.insert(at, &table);
    // Before the full walk the table only waits in the list, since RegisterAllInternalCalls will
    // reach it. Afterwards it has to be registered here, and then its place in the list no longer
    // affects when that happens.
    if (s_Registered)
        RegisterInternalCallTable(table);
}

// Registers the entries whether or not the table is in the list, and does not add it there. Mono
// binds each function by its full "Namespace.Class::Method" name.
void RegisterInternalCallTable(const InternalCallTable& table)
{
    for (const InternalCallEntry& entry : table.Entries())
        mono_add_internal_call(entry.name, entry.function);
}

// Must run before managed code calls any of these methods, as Mono cannot resolve an internal call
// that has not been registered. s_Registered is not checked, so a second call would register every
// table again.
void RegisterAllInternalCalls()
{
    for (const InternalCallTable* table : Tables())
        RegisterInternalCallTable(*table);
    // Raised after the loop, when each table in the list has been registered; later additions then
    // register themselves.
    s_Registered = true;
}
