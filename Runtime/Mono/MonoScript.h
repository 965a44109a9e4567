#pragma once
// The asset that names one script class: assembly, namespace, class name and execution order.

#include <string>

#include "Runtime/Misc/TextAsset.h"

struct MonoScriptCache;
typedef struct _MonoClass MonoClass;

class MonoScript : public TextAsset
{
public:
    static constexpr int kClassID = ClassID::MonoScript;

    explicit MonoScript(MemoryLabel label);
    ~MonoScript() override;

    int GetClassID() const override { return kClassID; }
    // Rebuilds the cache unless the object was read on the loading thread (mode bit value 2).
    void AwakeAfterLoad(int awakeMode) override;
    // On the loading thread, right after the read.
    void PostLoadPrepare() override;
    bool UnusedBooleanQuery() const override { return true; }
    const std::string& GetScriptClassName() const override { return m_ClassName; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // Finds the class and takes its cache in place of the old one.
    void Rebuild();
    void Init(const std::string& scriptText, const std::string& className, const std::string& namespaceName,
        const std::string& assemblyName, bool isEditorScript);

    MonoClass* GetClass() const;
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    std::string GetScriptFullClassName() const;
    const std::string& GetNamespace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }

private:
    int m_ExecutionOrder = 0;
    uint32_t m_PropertiesHash = 0;
    MonoScriptCache* m_ScriptCache = nullptr;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};

// A new script for a class added by type at run time, entered in the script manager's set.
MonoScript* CreateMonoScriptForClass(MonoClass* klass);
