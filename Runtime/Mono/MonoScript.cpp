/*
 * Ties a script asset to its managed class through three stored names: assembly, namespace and
 * class. Loading or Init fills in the names, and Rebuild then looks the class up in the
 * MonoManager and takes a cache entry for it. GetClass and GetScriptType read that entry, so
 * changed names have no effect on them until the next Rebuild.
 */
#include "Runtime/Mono/MonoScript.h"

#include <mono/metadata/class.h>

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"

MonoScript::MonoScript(MemoryLabel label) : TextAsset(label) {}

MonoScript::~MonoScript()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // Calls NamedObject directly, so TextAsset's own transfer is not run here.
    NamedObject::Transfer(transfer);
    // The fields below are numbers, strings and a flag, with no object references to remap.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.SetVersion(4);
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 0x10);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 0x10);
        transfer.Transfer(m_ClassName, "m_ClassName", 0x10);
        transfer.Transfer(m_Namespace, "m_Namespace", 0x10);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", 0x10);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 0x1);
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(MonoScript, "MonoScript")

void MonoScript::AwakeAfterLoad(int awakeMode)
{
    TextAsset::AwakeAfterLoad(awakeMode);
    // Mode 4 has bit 2 clear and rebuilds; mode 2 or 6 leaves the cache entry as it was.
    if (!(awakeMode & 2))
        Rebuild();
}

void MonoScript::PostLoadPrepare()
{
    Rebuild();
}

void MonoScript::Rebuild()
{
    // Stays null without a manager; the cache is still asked for an entry, with a null class.
    MonoClass* klass = nullptr;
    if (IsMonoManagerAvailable())
        klass = GetMonoManager().FindClassInAssembly(m_AssemblyName, m_Namespace.c_str(), m_ClassName.c_str());
    // Gives back this script's hold on the old entry before the pointer is overwritten, as
    // repeated rebuilds would otherwise leak one each.
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = AcquireMonoScriptCache(klass, m_IsEditorScript, this);
}

void MonoScript::Init(const std::string& scriptText, const std::string& className, const std::string& namespaceName,
    const std::string& assemblyName, bool isEditorScript)
{
    // Sets data only; the caller must trigger a Rebuild afterwards, as CreateMonoScriptForClass
    // does through AwakeAfterLoad.
    SetScript(scriptText);
    m_ClassName = className;
    m_Namespace = namespaceName;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = 0;
    if (IsMonoManagerAvailable())
        GetMonoManager().GetScripts().insert(PPtr<MonoScript>(this));
}

MonoClass* MonoScript::GetClass() const
{
    return m_ScriptCache ? m_ScriptCache->klass : nullptr;
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

std::string MonoScript::GetScriptFullClassName() const
{
    // Avoids a leading dot: "Game" and "Player" give "Game.Player", an empty namespace just
    // "Player".
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(
        Object::Produce(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    // The assembly name carries the extension: image "Game" is stored as "Game.dll", the name
    // Rebuild searches with.
    script->Init(std::string(), mono_class_get_name(klass), mono_class_get_namespace(klass),
        std::string(GetScriptingClassImageName(klass)) + ".dll", false);
    // Must follow Init, since the class is looked up here by the names just set.
    script->AwakeAfterLoad(4);
    // Known to the manager from now on: the class's next lookup finds this script.
    if (IsMonoManagerAvailable())
        GetMonoManager().GetScripts().insert(PPtr<MonoScript>(script));
    return script;
}
