#pragma once
// The component that carries a script: it owns the script instance, joins the update lists for the
// messages the script implements and calls the script's messages at the moments of its life.

#include <string>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptSerialization.h"

typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;
typedef struct _MonoArray MonoArray;
struct ScriptingMethod;
struct Coroutine;
struct ObjectGUIState;
class RenderTexture;
class Camera;

class MonoBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::MonoBehaviour;

    explicit MonoBehaviour(MemoryLabel label);
    ~MonoBehaviour() override;

    void AwakeAfterLoad(int awakeMode) override;
    // Would call the script's "Reset" only while the world is not playing: nothing in the player.
    void ResetToContextDefaults() override {}
    const char* GetName() const override;
    void SetName(const char* name) override;
    int GetClassID() const override { return kClassID; }
    bool HasVariableTypeTree() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    uint32_t GetSupportedMessages() override;
    void WillDestroyComponent() override;
    void Deactivate(Nerra::DeactivateReason reason) override;

    void Update() override { InvokeCachedMessage(kUpdate); }
    void FixedUpdate() override { InvokeCachedMessage(kFixedUpdate); }
    void LateUpdate() override { InvokeCachedMessage(kLateUpdate); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // The script.
    void SetScript(PPtr<MonoScript> script, MonoObject* instance = nullptr);
    PPtr<MonoScript> GetScript() const { return m_Script; }
    void RebuildScriptInstance(MonoClass* klass, MonoObject* instance);
    void InstantiateScript(MonoClass* klass, MonoObject* instance);
    void ReleaseScriptInstance();
    void CopyScriptFrom(MonoBehaviour& source);

    // The script instance is the behaviour's managed wrapper.
    MonoObject* GetInstance() const { return GetManagedWrapper(); }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    MonoClass* GetClass() const;
    int GetScriptType() const;
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    ScriptingMethod* GetMethod(int slot) const { return m_Methods ? m_Methods[slot] : nullptr; }
    bool GetDidAwake() const { return m_DidAwake; }
    bool GetDidStart() const { return m_DidStart; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    bool IsDestroying() const { return m_IsDestroying; }

    // Messages.
    void InvokeCachedMessage(int slot);
    // Runs "Main" and "Start" once, before the first update or hook.
    void CallStartMessages();
    // True when no exception was thrown.
    bool CallMessage(ScriptingMethod* method);
    bool CallMethodByName(const char* name);
    ScriptingMethod* FindMethod(const char* name) const;
    bool CanHandleMessage(int messageID) const;
    void DispatchEngineMessage(int messageID, MessageData& data);

    // Calls by name with at most one argument.
    MonoObject* CallMethodWithOneArgument(ScriptingMethod* method, MonoObject* argument, MonoObject** exceptionOut);
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethod* method, MonoObject* argument);

    // Coroutines (Coroutine.cpp). A coroutine runs its first step when it is started; the starts
    // answer null when it finished, threw or scheduled nothing in that step.
    Coroutine* TryCreateAndRunCoroutine(ScriptingMethod* method, MonoObject* returned);
    Coroutine* CreateCoroutine(MonoObject* enumerator, ScriptingMethod* startMethod);
    MonoObject* CreateManagedCoroutine(Coroutine* coroutine);
    MonoObject* StartCoroutineManaged(const char* methodName, MonoObject* argument);
    MonoObject* StartCoroutineManagedAuto(MonoObject* enumerator);
    void StopCoroutine(const char* methodName);
    void StopAllCoroutines();
    CoroutineList& GetActiveCoroutines() { return m_ActiveCoroutines; }

    // The GUI pass, render and audio hooks.
    bool DoGUI(int layoutMode, int skinMode);
    void CallOnRenderObject();
    void RenderImageFilter(RenderTexture* source, RenderTexture* destination);
    void* GetOrCreateAudioFilterDSP();
    void* GetAudioFilterDSPIfCreated();
    void SetAudioFilterBypass(bool bypass);
    ObjectGUIState& GetGUIState();

    // Answers whether the instance is still alive.
    bool WillUnloadScriptObject();
    // The components the script's class requires (its MonoScript's class; none without a script).
    MonoArray* GetRequiredComponents();

    BehaviourListNode& GetUpdateNode() { return m_UpdateNode; }
    BehaviourListNode& GetGUINode() { return m_GUINode; }
    BehaviourListNode& GetRenderObjectNode() { return m_RenderObjectNode; }

    static void InitializeClass();
    static void CleanupClass();

private:
    // False when the call destroyed the behaviour (this must not be touched then).
    bool CallAwake();
    bool IsScriptableObjectScript() const;
    void CallDisableMessages(MonoObject* instance);
    bool IsGameObjectActive() const;
    static void StartCallback(Object* object, void* userData);
    // The camera of the game object that takes this behaviour's "OnRenderImage", when there is one.
    Camera* ImageFilterCamera() const;
    static void ImageFilterCallback(Nerra::Component& owner, RenderTexture* source, RenderTexture* destination);

    PPtr<MonoScript> m_Script;
    std::string m_Name;
    MonoScriptCache* m_ScriptCache;
    ScriptingMethod* const* m_Methods;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    ObjectGUIState* m_GUIState;
    void* m_AudioFilter;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_UseGUILayout;
    bool m_IsDestroying;
    CoroutineList m_ActiveCoroutines;
};

// Whether the script instance still has its native object (a script may destroy its own object).
bool IsScriptInstanceAlive(MonoObject* instance);

// The component types a class requires, through the managed attribute helper.
MonoArray* GetRequiredComponentsOfClass(MonoClass* klass);

// The audio module's custom filter of a behaviour, freed with it.
void DestroyAudioCustomFilter(void* filter);
// The binding of the enabled flag for animation curves (class initialisation and clean-up).
void RegisterMonoBehaviourPropertyBinding();
void UnregisterMonoBehaviourPropertyBinding();

// Sets up a behaviour added by type; a null class only checks the script.
void CreateMonoBehaviourForClass(MonoBehaviour& behaviour, MonoClass* klass, MonoObject* instance);

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    // A read on the loading thread makes the script instance, runs its constructor and fills its
    // fields: an unused-asset walk and the read wait for each other.
    ScopedManagedCodeOffMainThread managedCode(TransferFunction::IsReading());
    Behaviour::Transfer(transfer);
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_Name, "m_Name", 0x1);
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
        SetScript(script, nullptr);
    MonoObject* instance = GetInstance();
    if (instance != nullptr && m_ScriptCache != nullptr)
        TransferScriptInstance(transfer, instance, m_ScriptCache->klass, &m_ScriptCache->serializationCache);
}
