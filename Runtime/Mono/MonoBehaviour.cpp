/*
 * Ties a native behaviour to one managed instance of its script class and carries engine events
 * into that instance. Setting a script acquires a shared cache with the class and its method
 * table, then makes or adopts the instance; joining the managers puts list nodes in place and
 * sends Awake and OnEnable, and leaving them undoes this. Per-frame calls and engine messages find
 * their method by slot in the cached table. Script code may destroy the behaviour during a call,
 * so methods keep the instance in a local and test it with IsScriptInstanceAlive before they go
 * on.
 */
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"

#include "Runtime/Mono/AnimationEventCall.h"
#include "Runtime/Mono/ScriptBehaviourHooks.h"

#include <cstring>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(MonoBehaviour, "MonoBehaviour")

namespace
{
    // The read transfer may run on the loading thread.
    MonoScript* ResolveScript(PPtr<MonoScript> script)
    {
        // The plain pointer conversion is used on the main thread alone; other threads resolve the
        // instance id through the thread-safe lookup.
        if (Thread::CurrentThreadIsMainThread())
            return script;
        return static_cast<MonoScript*>(InstanceIDToObjectThreadSafe(script.GetInstanceID()));
    }
}

// ReleaseScriptInstance, which the destructor runs, clears the cached pointer, so a null here
// means the native side has let go of the instance. It reads the managed object and no member of
// the behaviour, which is why it can still be asked after a script call that may have deleted the
// behaviour. The instance must be fetched before that call.
bool IsScriptInstanceAlive(MonoObject* instance)
{
    return instance != nullptr && ManagedWrapperGetCachedPtr(instance) != nullptr;
}

MonoBehaviour::MonoBehaviour(MemoryLabel label)
    : Behaviour(label), m_ScriptCache(nullptr), m_Methods(nullptr), m_UpdateNode(this), m_FixedUpdateNode(this),
      m_LateUpdateNode(this), m_GUINode(this), m_RenderObjectNode(this), m_GUIState(nullptr), m_AudioFilter(nullptr),
      m_DidAwake(false), m_DidStart(false), m_UseGUILayout(true), m_IsDestroying(false)
{
}

MonoBehaviour::~MonoBehaviour()
{
    {
        // Unbinding happens under the object mutex because BindManagedWrapper binds under it too;
        // another thread then sees the wrapper either bound or fully released.
        ObjectMutexLock lock;
        ReleaseScriptInstance();
        StopAllCoroutines();
    }
    DestroyObjectGUIState(m_GUIState);
    m_GUIState = nullptr;
    if (m_AudioFilter != nullptr)
        DestroyAudioCustomFilter(m_AudioFilter);
    m_AudioFilter = nullptr;
    // The nodes are members of this object, so a list that still linked one would point into freed
    // memory.
    for (BehaviourListNode* node : { &m_UpdateNode, &m_FixedUpdateNode, &m_LateUpdateNode, &m_GUINode,
             &m_RenderObjectNode })
        BehaviourList::unlink(*node);
}

// The game object's name wins. The behaviour's own m_Name counts only when there is no game
// object, as with a scriptable object.
const char* MonoBehaviour::GetName() const
{
    if (Nerra::GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    // With a game object this renames the object itself, and so what its other components answer
    // as their name. A null name becomes the empty string only on the path without a game object.
    if (Nerra::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name ? name : "";
}

// Answers false without a game object, so a scriptable object is never active by this test;
// AwakeAfterLoad handles that case separately.
bool MonoBehaviour::IsGameObjectActive() const
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

MonoClass* MonoBehaviour::GetClass() const
{
    return m_ScriptCache ? m_ScriptCache->klass : nullptr;
}

int MonoBehaviour::GetScriptType() const
{
    // The cache is kept even when the type was refused, so the type still tells why there is no
    // instance.
    return m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

std::string MonoBehaviour::GetScriptClassName() const
{
    // The script asset is asked first; the cached class serves behaviours that were built from a
    // class alone, which have no asset.
    if (MonoScript* script = m_Script)
        return script->GetScriptClassName();
    if (MonoClass* klass = GetClass())
        return mono_class_get_name(klass);
    return std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = m_Script)
        return script->GetScriptFullClassName();
    if (MonoClass* klass = GetClass())
    {
        const char* namespaceName = mono_class_get_namespace(klass);
        // A class Door in the namespace Game gives "Game.Door"; in the global namespace Mono
        // answers an empty string and the result is just "Door", without a leading dot.
        if (namespaceName[0] == '\0')
            return mono_class_get_name(klass);
        return std::string(namespaceName) + "." + mono_class_get_name(klass);
    }
    return std::string();
}

// Setting the script.

void MonoBehaviour::SetScript(PPtr<MonoScript> script, MonoObject* instance)
{
    // Setting the same script again rebuilds nothing and leaves the given instance unused; it only
    // warns when no class stands behind the script. RebuildScriptInstance is the way to force a
    // new instance.
    if (script == m_Script)
    {
        if (m_ScriptCache == nullptr || m_ScriptCache->klass == nullptr)
            WarningStringObject("The referenced script on this Behaviour is missing!", GetInstanceID());
        return;
    }
    // Must be stored before the rebuild, because InstantiateScript resolves m_Script again and
    // takes the class from there.
    m_Script = script;
    MonoScript* resolved = ResolveScript(script);
    RebuildScriptInstance(resolved ? resolved->GetClass() : nullptr, instance);
}

// Leaves the managers while the old instance is still bound, so that its disable messages reach
// it, and joins them again with the new one. m_DidAwake is not reset here: if the old instance had
// its Awake, the new one gets OnEnable without another Awake.
void MonoBehaviour::RebuildScriptInstance(MonoClass* klass, MonoObject* instance)
{
    const bool added = IsAddedToManager();
    if (added)
        RemoveFromManager();
    InstantiateScript(klass, instance);
    if (added)
        AddToManager();
}

void MonoBehaviour::ReleaseScriptInstance()
{
    if (MonoObject* instance = GetInstance())
    {
        // Both fields are cleared: the wrapper conversions treat id 0 as missing, and
        // IsScriptInstanceAlive looks at the cached pointer. Managed code may hold the wrapper
        // long after this, and it then behaves as a missing object.
        ManagedWrapperSetInstanceID(instance, 0);
        ManagedWrapperSetCachedPtr(instance, nullptr);
        SetManagedWrapper(nullptr);
    }
    // m_Methods points into the cache's own method vector, so it is dropped together with the
    // cache reference and must not be used afterwards.
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void MonoBehaviour::InstantiateScript(MonoClass* klass, MonoObject* instance)
{
    ReleaseScriptInstance();
    MonoScript* script = ResolveScript(m_Script);
    // The class of an assigned script overrides the one passed in; klass counts only when m_Script
    // resolves to nothing.
    if (script != nullptr)
        klass = script->GetClass();
    m_ScriptCache = AcquireMonoScriptCache(klass, script ? script->IsEditorScript() : true, this);

    // On a refused type the behaviour keeps its cache but has neither a method table nor an
    // instance. The other methods take the null instance as the sign to do nothing.
    if (!IsValidScriptType(m_ScriptCache->scriptType))
    {
        WarningStringObject(GetScriptTypeWarning(m_ScriptCache->scriptType, GetScriptFullClassName()),
            GetInstanceID());
        return;
    }
    m_Methods = m_ScriptCache->methods.data();
    // A given instance is only bound. No constructor is called on it here, unlike on one made
    // below.
    if (instance != nullptr)
    {
        BindManagedWrapper(instance, this);
        return;
    }
    MonoObject* made = InstantiateScriptingObject(m_ScriptCache->klass);
    if (made == nullptr)
    {
        WarningStringObject(FormatString("The script behaviour '%s' could not be instantiated!",
                                GetScriptFullClassName().c_str()),
            GetInstanceID());
        return;
    }
    // Bound before the constructor runs, so that constructor code and field initialisers already
    // find the native object behind the wrapper. An exception there is logged and the instance
    // stays bound.
    BindManagedWrapper(made, this);
    MonoObject* exception = nullptr;
    CallDefaultConstructor(made, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, GetInstanceID(), "");
}

// Prefers the script asset that belongs to the class, so that the behaviour refers to it through
// m_Script, and falls back to building from the bare class.
void CreateMonoBehaviourForClass(MonoBehaviour& behaviour, MonoClass* klass, MonoObject* instance)
{
    if (klass == nullptr)
    {
        // The behaviour's own script is passed back, so SetScript takes its branch for an
        // unchanged script: the only effect is the warning when the class is missing.
        behaviour.SetScript(behaviour.GetScript(), instance);
        return;
    }
    MonoScript* script = IsMonoManagerAvailable() ? GetMonoManager().FindMonoScriptForClass(klass) : nullptr;
    if (script != nullptr)
    {
        const bool valid = IsValidScriptType(script->GetScriptType());
        if (valid && script->GetClass() != nullptr)
        {
            behaviour.SetScript(PPtr<MonoScript>(script), instance);
            return;
        }
        if (!valid)
            ErrorStringObject(FormatString("Instance of %s couldn't be created. The the script class needs to derive "
                                           "from ScriptableObject.",
                                  mono_class_get_name(klass)),
                behaviour.GetInstanceID());
        else
            ErrorStringObject(FormatString("Instance of %s couldn't be created. All script needs to successfully "
                                           "compile first!",
                                  mono_class_get_name(klass)),
                behaviour.GetInstanceID());
    }
    // Reached when no asset belongs to the class, and also after either error above. m_Script
    // stays as it was, and if it resolves, its class is used in place of klass.
    behaviour.RebuildScriptInstance(klass, instance);
}

void MonoBehaviour::CopyScriptFrom(MonoBehaviour& source)
{
    // A source whose script does not resolve may still have been built from a class alone, so its
    // class is copied instead. The copy gets an instance of its own, as null is passed for it.
    if (MonoScript* script = source.m_Script)
        SetScript(PPtr<MonoScript>(script), nullptr);
    else
        CreateMonoBehaviourForClass(*this, source.GetClass(), nullptr);
}

// Awake, enable, disable, destroy.

bool MonoBehaviour::CallAwake()
{
    // Set before the call, so that an Awake which leads back here, for instance by enabling its
    // own behaviour, is not run a second time. The result is false once the behaviour is gone, and
    // callers must then return without touching a member.
    m_DidAwake = true;
    ScriptingMethod* awake = GetMethod(kAwake);
    if (awake == nullptr)
        return true;
    MonoObject* instance = GetInstance();
    const bool succeeded = CallMessage(awake);
    if (!IsScriptInstanceAlive(instance))
        return false;
    // An exception in Awake disables the behaviour, which also keeps AddToManager from sending
    // OnEnable. Disabling can run script code itself, hence the second test of the instance.
    if (!succeeded)
        SetEnabled(false);
    return IsScriptInstanceAlive(instance);
}

void MonoBehaviour::AwakeAfterLoad(int awakeMode)
{
    // The mask depends on which message methods the script has, as GetSupportedMessages reports,
    // so it is worked out again now that the script is in place.
    if (Nerra::GameObject* gameObject = GetGameObjectPtr())
        gameObject->RecomputeMessageMask();

    MonoObject* instance = GetInstance();
    if (instance != nullptr)
    {
        const bool active = IsGameObjectActive();
        if ((awakeMode & 0x10) && active)
        {
            if (ScriptingMethod* applied = GetMethod(kOnDidApplyAnimationProperties))
            {
                ScriptingInvocationNoArgs invocation(applied);
                invocation.object = instance;
                invocation.logContextInstanceID = GetInstanceID();
                invocation.Invoke();
                if (!IsScriptInstanceAlive(instance))
                    return;
            }
        }
        // An enabled behaviour on an active game object is left out, as AddToManager sends its
        // Awake. A disabled one on an active object gets Awake here but no OnEnable; on an
        // inactive object it gets neither yet. A scriptable object without a game object counts as
        // inactive, yet gets both here.
        if (!(GetEnabled() && active) && !m_DidAwake)
        {
            const bool scriptable = IsScriptableObjectScript();
            if (active || scriptable)
            {
                if (!CallAwake())
                    return;
                if (scriptable)
                {
                    if (ScriptingMethod* onEnable = GetMethod(kOnEnable))
                    {
                        CallMessage(onEnable);
                        if (!IsScriptInstanceAlive(instance))
                            return;
                    }
                }
            }
        }
    }
    Behaviour::AwakeAfterLoad(awakeMode);
}

void MonoBehaviour::StartCallback(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallStartMessages();
}

void MonoBehaviour::AddToManager()
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    // Start is not called at once but queued. If a cached message arrives first,
    // InvokeCachedMessage runs it earlier, and m_DidStart turns the queued call into nothing.
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
    {
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->CallDelayed(&StartCallback, PPtr<Object>(this), -10.0f, nullptr, 0.0f, nullptr, 7);
    }
    // A behaviour built from a class alone has no script asset and takes the order 0, the same
    // default that ScriptExecutionOrder answers.
    MonoScript* script = m_Script;
    const int order = script ? script->GetExecutionOrder() : 0;
    if (GetMethod(kUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kRenderObject) != nullptr)
        GetCameraRegistry().AddRenderObjectBehaviour(m_RenderObjectNode);
    // Outside the GUI manager's life nothing draws GUI.
    if (GUIManager* gui = GetGUIManagerPtr(); gui != nullptr && GetMethod(kGUI) != nullptr)
        gui->AddGUIScript(m_GUINode);

    // Awake may destroy the behaviour or leave it disabled; in both cases OnEnable and the filters
    // below must not follow. CallAwake is tested first because GetEnabled reads a member.
    if (!m_DidAwake)
    {
        if (!CallAwake() || !GetEnabled())
            return;
    }
    if (ScriptingMethod* onEnable = GetMethod(kOnEnable))
    {
        if (IsGameObjectActive())
        {
            ScriptingInvocationNoArgs invocation(onEnable);
            invocation.object = instance;
            invocation.logContextInstanceID = GetInstanceID();
            invocation.Invoke();
            // OnEnable can likewise destroy or disable its own behaviour, and a filter added after
            // that would stay on the camera without an enabled owner.
            if (!IsScriptInstanceAlive(instance) || !GetEnabled())
                return;
        }
    }
    if (Camera* camera = ImageFilterCamera())
    {
        CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
        // The method needs no null test, since ImageFilterCamera answers a camera only when this
        // slot is filled.
        MonoMethod* method = GetMethod(kRenderImageFilter)->method;
        ImageFilter filter;
        filter.owner = this;
        filter.callback = &ImageFilterCallback;
        filter.transformsToLDR = MethodHasAttribute(method, common.imageEffectTransformsToLDR);
        filter.afterOpaque = MethodHasAttribute(method, common.imageEffectOpaque);
        camera->AddImageFilter(filter);
    }
    SetAudioFilterBypass(false);
}

// Null unless the script has the image filter method and sits on a game object with a camera.
// Adding and removing the filter both go through this test.
Camera* MonoBehaviour::ImageFilterCamera() const
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    if (GetMethod(kRenderImageFilter) == nullptr || gameObject == nullptr)
        return nullptr;
    return static_cast<Camera*>(gameObject->GetComponentExact(ClassID::Camera));
}

void MonoBehaviour::ImageFilterCallback(Nerra::Component& owner, RenderTexture* source, RenderTexture* destination)
{
    static_cast<MonoBehaviour&>(owner).RenderImageFilter(source, destination);
}

void MonoBehaviour::RemoveFromManager()
{
    // Unlinked first, and even without an instance, so that the lists no longer reach this
    // behaviour while its disable messages run.
    for (BehaviourListNode* node : { &m_UpdateNode, &m_FixedUpdateNode, &m_LateUpdateNode, &m_GUINode,
             &m_RenderObjectNode })
        BehaviourList::unlink(*node);
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    if (Camera* camera = ImageFilterCamera())
    {
        ImageFilter filter;
        filter.owner = this;
        filter.callback = &ImageFilterCallback;
        camera->RemoveImageFilter(filter);
    }
    // A script that never had its Awake gets no disable messages either.
    if (m_DidAwake)
        CallDisableMessages(instance);
    if (!IsScriptInstanceAlive(instance))
        return;
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
    {
        // Names the same object and callback as the queued call in AddToManager; the two must
        // change together, or a Start would stay pending for a behaviour that has left the
        // managers.
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->CancelCallDelayed(PPtr<Object>(this), &StartCallback, nullptr, nullptr);
    }
    SetAudioFilterBypass(true);
}

void MonoBehaviour::Deactivate(Nerra::DeactivateReason reason)
{
    // Reason 1 leaves the coroutines alone here; for every other reason they are stopped before
    // the base class acts.
    if (int(reason) != 1)
        StopAllCoroutines();
    Behaviour::Deactivate(reason);
}

void MonoBehaviour::WillDestroyComponent()
{
    // OnDestroy may call DestroyImmediate on its own game object and come back here. The flag is
    // never reset, so the second entry is reported and OnDestroy is not sent twice.
    if (m_IsDestroying)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a "
                          "MonoBehaviour",
            GetInstanceID());
        return;
    }
    m_IsDestroying = true;
    MonoObject* instance = GetInstance();
    if (instance == nullptr || !m_DidAwake)
        return;
    // Other scripts get their disable messages in RemoveFromManager; for a scriptable object they
    // are sent here, before OnDestroy.
    if (IsScriptableObjectScript())
        CallDisableMessages(instance);
    if (ScriptingMethod* onDestroy = GetMethod(kOnDestroy); onDestroy && IsScriptInstanceAlive(instance))
        CallMessage(onDestroy);
}

bool MonoBehaviour::WillUnloadScriptObject()
{
    MonoObject* instance = GetInstance();
    // The id is tested first, so that a behaviour without a script needs no lookup. With no
    // instance or no script that resolves, there is nobody to notify and the answer is true.
    if (instance == nullptr || m_Script.GetInstanceID() == 0 || static_cast<MonoScript*>(m_Script) == nullptr)
        return true;
    if (IsScriptableObjectScript())
        CallDisableMessages(instance);
    // OnDisable may have destroyed the object, and false then tells the caller that it no longer
    // exists.
    return IsScriptInstanceAlive(instance);
}

bool MonoBehaviour::IsScriptableObjectScript() const
{
    const int type = GetScriptType();
    return type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived;
}

// "OnDisable", then the internal disable hook, each only while the instance keeps its native object.
void MonoBehaviour::CallDisableMessages(MonoObject* instance)
{
    for (int slot : { int(kOnDisable), int(kOnDisableInternal) })
        if (ScriptingMethod* method = GetMethod(slot); method != nullptr && IsScriptInstanceAlive(instance))
            CallMessage(method);
}

// Messages.

bool MonoBehaviour::CallMessage(ScriptingMethod* method)
{
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logContextInstanceID = GetInstanceID();
    invocation.logException = true;
    invocation.AdjustArgumentCount();
    invocation.CheckAndInvoke();
    // Reads the local invocation only, as the script may have deleted this behaviour by now. True
    // means that no exception was left, not that the behaviour still exists.
    return invocation.exception == nullptr;
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    MonoClass* klass = GetClass();
    if (klass == nullptr || GetInstance() == nullptr || !IsMonoManagerAvailable())
        return false;
    // Looks the name up in the registry, so it also reaches methods without a slot in the cached
    // table, but only ones without parameters. The answer is true once a method is found, even if
    // it then throws.
    ScriptingMethod* method =
        GetMonoManager().GetScriptingMethodRegistry().GetMethod(klass, name, kScriptingMethodWithoutParameters);
    if (method == nullptr)
        return false;
    CallMessage(method);
    return true;
}

ScriptingMethod* MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return nullptr;
    return m_ScriptCache->FindMethod(name);
}

void MonoBehaviour::CallStartMessages()
{
    if (m_DidStart || GetInstance() == nullptr)
        return;
    // Set before any script runs, so that messages arriving during Main or Start do not start the
    // script again. Main goes first, and Start is skipped if Main destroyed the behaviour.
    m_DidStart = true;
    MonoObject* instance = GetInstance();
    if (ScriptingMethod* main = GetMethod(kCoroutineMain))
    {
        InvokeMethodOrCoroutineChecked(main, nullptr);
        if (!IsScriptInstanceAlive(instance))
            return;
    }
    if (ScriptingMethod* start = GetMethod(kCoroutineStart))
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

void MonoBehaviour::InvokeCachedMessage(int slot)
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    // Makes sure that Start has begun before the first cached message, such as an update, even if
    // the queued call has not come yet.
    CallStartMessages();
    if (!IsScriptInstanceAlive(instance))
        return;
    ScriptingMethod* method = GetMethod(slot);
    // Tested after Start, which may have deactivated the game object.
    if (method == nullptr || !IsGameObjectActive())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.logContextInstanceID = GetInstanceID();
    invocation.Invoke();
}

uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    auto has = [this](const MessageIdentifier& message) {
        // Engine messages have their slots behind the fixed ones, so message 3 is at
        // kMessageSlotCount + 3. A negative id would land among the fixed slots and is turned away
        // first.
        return message.messageID >= 0 && GetMethod(kMessageSlotCount + message.messageID) != nullptr;
    };
    uint32_t mask = 0;
    if (has(Messages::kOnCollisionStay))
        mask |= Nerra::kHasCollisionStay;
    // Enter and exit share one bit: a script with only OnCollisionExit still sets it, and the
    // exact method is looked up at dispatch. The 2D messages share one bit in the same way.
    if (has(Messages::kOnCollisionEnter) || has(Messages::kOnCollisionExit))
        mask |= Nerra::kHasCollisionEnterExit;
    if (has(Messages::kOnWillRenderObject))
        mask |= Nerra::kHasWillRenderObject;
    if (has(Messages::kOnAnimatorMove))
        mask |= Nerra::kHasAnimatorMove;
    if (has(Messages::kOnAnimatorIK))
        mask |= Nerra::kHasAnimatorIK;
    if (has(Messages::kOnCollisionEnter2D) || has(Messages::kOnCollisionExit2D) || has(Messages::kOnCollisionStay2D))
        mask |= Nerra::kHasCollision2D;
    return mask;
}

bool MonoBehaviour::CanHandleMessage(int messageID) const
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr || messageID < 0)
        return false;
    const size_t slot = size_t(kMessageSlotCount + messageID);
    // The size test keeps an id beyond the end of this class's table from reading past it.
    return slot < m_ScriptCache->methods.size() && m_Methods != nullptr && m_Methods[slot] != nullptr;
}

void MonoBehaviour::DispatchEngineMessage(int messageID, MessageData& data)
{
    if (!CanHandleMessage(messageID))
        return;
    const MessageIdentifier& message = GetMessageHandler().MessageIDToMessageIdentifier(messageID);
    // Only messages that carry this option are held back from a disabled script; the others reach
    // it all the same.
    if ((message.options & MessageIdentifier::kNotDeliveredToDisabledScripts) && !GetEnabled())
        return;
    ScriptingMethod* method = GetMethod(kMessageSlotCount + messageID);
    MonoObject* instance = GetInstance();
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContextInstanceID = GetInstanceID();
    switch (data.type)
    {
        case MessageIdentifier::kNoParameter:
            break;
        case MessageIdentifier::kIntParameter:
            invocation.AddInt(int(data.data));
            break;
        case MessageIdentifier::kBoolParameter:
            invocation.AddBoolean(data.data != 0);
            break;
        case MessageIdentifier::kFloatParameter:
        {
            // The float travels as its bit pattern in the low 32 bits. 1.0f arrives as 0x3F800000
            // and is copied back bit by bit; a numeric cast would give 1065353216 instead.
            const uint32_t bits = uint32_t(data.data);
            float value;
            std::memcpy(&value, &bits, sizeof(value));
            invocation.AddFloat(value);
            break;
        }
        case MessageIdentifier::kScriptObjectParameter:
        {
            MonoObject* object = static_cast<MonoObject*>(data.scriptObject);
            MonoClass* expected = GetScriptingMethodFirstParameterClass(method);
            // The object must be of the parameter's class, derive from it or implement it as an
            // interface, which the last argument 1 allows. A null object, or a method without a
            // parameter class, passes untested.
            if (object != nullptr && expected != nullptr &&
                !mono_class_is_subclass_of(mono_object_get_class(object), expected, 1))
            {
                ErrorStringObject(FormatString("%s couldn't be called because the expected parameter %s doesn't "
                                               "match %s.",
                                      GetScriptingMethodName(method), mono_class_get_name(expected),
                                      mono_class_get_name(mono_object_get_class(object))),
                    GetInstanceID());
                return;
            }
            invocation.AddObject(object);
            break;
        }
        case MessageIdentifier::kCollisionParameter:
        {
            // The managed collision is built from the native record for this call. Without a
            // physics module or a record, the script is still called and receives null; the 2D
            // case below does the same.
            IPhysics* physics = GetIPhysics();
            invocation.AddObject(physics && data.data
                    ? physics->CreateManagedCollision(*reinterpret_cast<const CollisionRecord*>(data.data))
                    : nullptr);
            break;
        }
        case MessageIdentifier::kCollision2DParameter:
        {
            const Collision2DFactory factory = GetCollision2DFactory();
            invocation.AddObject(factory && data.data ? factory(reinterpret_cast<const void*>(data.data)) : nullptr);
            break;
        }
        default:
            // The remaining types carry an engine object pointer, which is handed over as its
            // wrapper; a null pointer arrives as null.
            invocation.AddObject(GetOrCreateManagedWrapper(reinterpret_cast<Object*>(data.data)));
            break;
    }
    invocation.AdjustArgumentCount();
    MonoObject* exception = nullptr;
    MonoObject* result = invocation.Invoke(&exception);
    // A message method may return an enumerator to run as a coroutine. It is started only while
    // the behaviour still exists, since starting it uses this object.
    if (exception == nullptr && result != nullptr && IsScriptInstanceAlive(instance))
        TryCreateAndRunCoroutine(method, result);
}

namespace
{
    // The cast holds because InitializeClass registers these handlers for this class id, so the
    // receiver is a MonoBehaviour.
    void HandleScriptMessage(Object* receiver, int messageID, MessageData& data)
    {
        static_cast<MonoBehaviour*>(receiver)->DispatchEngineMessage(messageID, data);
    }

    bool CanScriptHandleMessage(Object* receiver, int messageID, MessageData&)
    {
        return static_cast<MonoBehaviour*>(receiver)->CanHandleMessage(messageID);
    }

    int ScriptExecutionOrder(Object& object)
    {
        MonoScript* script = static_cast<MonoBehaviour&>(object).GetScript();
        return script ? script->GetExecutionOrder() : 0;
    }
}

namespace
{
    // The managed dispatcher of the mouse messages; an exception it raises is logged and the frame goes on.
    void SendMouseEventsToScripts(int mouseUsed, int skipRenderTextureCameras)
    {
        // The player loop may call this hook while no script runtime is available; the frame then
        // simply sends no mouse messages.
        if (!IsMonoManagerAvailable())
            return;
        ScriptingMethod* method = GetMonoManager().GetCommonClasses().doSendMouseEvents;
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        invocation.AddInt(mouseUsed);
        invocation.AddInt(skipRenderTextureCameras);
        invocation.logException = true;
        invocation.Invoke();
    }
}

// Puts this class's functions into tables that the rest of the engine calls through, so other
// modules reach scripts without calling this class directly.
void MonoBehaviour::InitializeClass()
{
    if (HasMessageRegistry())
        RegisterGenericMessageHandler(kClassID, &HandleScriptMessage, &CanScriptHandleMessage);
    SetScriptExecutionOrderQuery(&ScriptExecutionOrder);
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterAllowNameConversion("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    RegisterMonoBehaviourPropertyBinding();
    InstallScriptBehaviourHooks();
    InstallAnimationEventCall();
    GetPlayerLoopHooks().sendMouseEvents = &SendMouseEventsToScripts;
}

void MonoBehaviour::CleanupClass()
{
    // Cleared so that no caller reaches script code through the order query or the player loop
    // hook once the class is cleaned up.
    SetScriptExecutionOrderQuery(nullptr);
    UnregisterMonoBehaviourPropertyBinding();
    RemoveScriptBehaviourHooks();
    GetPlayerLoopHooks().sendMouseEvents = nullptr;
    RemoveAnimationEventCall();
}
