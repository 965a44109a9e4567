/*
 * Supplies a table of function pointers through which script lookups and MonoBehaviour operations
 * can be called with plain Component, Object, MonoScript and MonoClass types. Installing fills the
 * table with the local functions below and hands it to SetScriptBehaviourHooks; removing puts a
 * default-constructed table in its place. Lookups that read the MonoManager test that it is
 * available first and give null when it is not. Hooks that take a component or object cast it to
 * MonoBehaviour without a check, so the caller must pass a real one.
 */
#include "Runtime/Mono/ScriptBehaviourHooks.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
    MonoBehaviour& AsBehaviour(Nerra::Component& component) { return static_cast<MonoBehaviour&>(component); }

    MonoScript* FindScriptForClass(MonoClass* klass)
    {
        return IsMonoManagerAvailable() ? GetMonoManager().FindMonoScriptForClass(klass) : nullptr;
    }

    // Makes a script only for a class that derives from the common monoBehaviour class. A missing
    // manager, class or base class gives null. It does not consult FindScriptForClass.
    MonoScript* CreateScriptForClass(MonoClass* klass)
    {
        if (!IsMonoManagerAvailable() || klass == nullptr)
            return nullptr;
        MonoClass* behaviour = GetMonoManager().GetCommonClasses().monoBehaviour;
        if (behaviour == nullptr || !ScriptingClassIsSubclassOf(klass, behaviour))
            return nullptr;
        return CreateMonoScriptForClass(klass);
    }

    // Null covers two cases: no script carries the name, or the script found has no class.
    MonoClass* FindScriptClassByName(const char* name)
    {
        MonoScript* script = IsMonoManagerAvailable() ? GetMonoManager().FindMonoScriptForClassName(name) : nullptr;
        return script ? script->GetClass() : nullptr;
    }

    // This and the next two hooks dereference the script unchecked, so a null from the find or
    // create hook must not be passed on.
    int GetScriptType(MonoScript* script) { return script->GetScriptType(); }
    bool IsEditorScript(MonoScript* script) { return script->IsEditorScript(); }
    std::string GetScriptName(MonoScript* script) { return script->GetName(); }

    // One class argument through the managed attribute helper.
    MonoObject* CallAttributeHelper(ScriptingMethod* method, MonoClass* klass)
    {
        if (method == nullptr || klass == nullptr)
            return nullptr;
        ScriptingInvocation invocation(method);
        invocation.AddObject(GetSystemTypeForClass(klass));
        return invocation.Invoke();
    }

    // The answer comes from managed code: the helper gets klass as a System.Type object, and the
    // type it returns is turned back into a MonoClass.
    MonoClass* GetDisallowMultipleClass(MonoClass* klass)
    {
        if (!IsMonoManagerAvailable())
            return nullptr;
        return GetScriptingClassFromSystemType(
            CallAttributeHelper(GetMonoManager().GetCommonClasses().getParentTypeDisallowingMultipleInclusion, klass));
    }

    // Appends to classes without clearing it or dropping duplicates, so entries from earlier calls
    // stay.
    void GetRequiredClasses(MonoClass* klass, std::vector<MonoClass*>& classes)
    {
        MonoArray* types = GetRequiredComponentsOfClass(klass);
        for (int i = 0; i < GetScriptingArrayLengthChecked(types); ++i)
        {
            // Elements that yield no class are skipped, so no null is appended.
            if (MonoClass* required = GetScriptingClassFromSystemType(GetScriptingArrayElementObject(types, i)))
                classes.push_back(required);
        }
    }

    MonoClass* GetBehaviourClass(Nerra::Component& behaviour) { return AsBehaviour(behaviour).GetClass(); }

    // Takes the class from the live managed object, unlike GetBehaviourClass, and so gives null
    // while there is no instance.
    MonoClass* GetInstanceClass(Nerra::Component& behaviour)
    {
        MonoObject* instance = AsBehaviour(behaviour).GetInstance();
        return instance ? GetScriptingObjectClass(instance) : nullptr;
    }

    // A given script wins and klass is then ignored; klass matters only when script is null.
    void SetupBehaviour(Nerra::Component& behaviour, MonoScript* script, MonoClass* klass)
    {
        if (script != nullptr)
            AsBehaviour(behaviour).SetScript(PPtr<MonoScript>(script));
        else
            CreateMonoBehaviourForClass(AsBehaviour(behaviour), klass, nullptr);
    }

    bool IsBeingDestroyed(Nerra::Component& behaviour) { return AsBehaviour(behaviour).IsDestroying(); }

    std::string GetFullClassName(Nerra::Component& behaviour) { return AsBehaviour(behaviour).GetScriptFullClassName(); }

    // The clone comes first and is the one changed; the source supplies the script.
    void BindClone(Object& clone, Object& source)
    {
        static_cast<MonoBehaviour&>(clone).CopyScriptFrom(static_cast<MonoBehaviour&>(source));
    }
}

void InstallScriptBehaviourHooks()
{
    // The table is filled completely before the single call that hands it over, so a half-filled
    // one is never installed.
    ScriptBehaviourHooks hooks;
    hooks.findScriptForClass = &FindScriptForClass;
    hooks.createScriptForClass = &CreateScriptForClass;
    hooks.findScriptClassByName = &FindScriptClassByName;
    hooks.getScriptType = &GetScriptType;
    hooks.isEditorScript = &IsEditorScript;
    hooks.getScriptName = &GetScriptName;
    hooks.getDisallowMultipleClass = &GetDisallowMultipleClass;
    hooks.getRequiredClasses = &GetRequiredClasses;
    hooks.getBehaviourClass = &GetBehaviourClass;
    hooks.getInstanceClass = &GetInstanceClass;
    hooks.setupBehaviour = &SetupBehaviour;
    hooks.isBeingDestroyed = &IsBeingDestroyed;
    hooks.getFullClassName = &GetFullClassName;
    hooks.bindClone = &BindClone;
    SetScriptBehaviourHooks(hooks);
}

void RemoveScriptBehaviourHooks()
{
    SetScriptBehaviourHooks(ScriptBehaviourHooks());
}
