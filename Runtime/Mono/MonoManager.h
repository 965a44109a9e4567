#pragma once
// The global manager that loads the script assemblies and knows the managed classes.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Mono/ScriptingManager.h"


// Makes the method handles of the registry from runtime methods.
class ScriptingMethodFactory_Mono : public IScriptingMethodFactory
{
public:
    ScriptingMethod* FindMethod(MonoClass* klass, const char* name, int flags) override;
    ScriptingMethod* GetMethod(MonoMethod* method) override;
    void Release(ScriptingMethod* method) override;
};

class MonoManager : public ScriptingManager, public IScriptingTypeProvider
{
public:
    static constexpr int kClassID = ClassID::MonoManager;
    // Results of BeginReloadAssembly.
    enum ReloadResult
    {
        kReloadOk = 0,
        kEngineAssemblyFailed = 2,
    };
    // Image indices: the engine's managed API, one the player never loads, then the game's.
    enum
    {
        kEngineAssembly = 0,
        kEditorAssembly = 1,
        kFirstGameAssembly = 2,
    };

    explicit MonoManager(MemoryLabel label, int mode = 0);
    ~MonoManager() override;

    int GetClassID() const override { return kClassID; }
    // Loads the assemblies, whatever the mode.
    void AwakeAfterLoad(int awakeMode) override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    void RebuildClassIDToScriptingClass() override;
public:
    virtual MonoClass* FindClass(const char* assembly, const char* namespaceName, const char* name) override;
    MonoClass* TypeForClass(MonoClass* klass) override { return klass; }
    void ReleaseType(MonoClass*) override {}
    virtual void RebuildCommonMonoClasses();

    // A class of the engine namespace in the engine assembly; a miss is logged unless optional.
    MonoClass* GetEngineClass(const char* name, bool optional);
    MonoClass* FindClassInAssembly(const std::string& assembly, const char* namespaceName, const char* name);
    int GetAssemblyIndex(const std::string& assembly) const;
    int GetAssemblyIndexFromImage(MonoImage* image) const;
    MonoImage* GetAssemblyImage(int index) const;

    ReloadResult BeginReloadAssembly();
    // Bit i set: load entry i. True when an assembly failed.
    bool LoadAssemblies(const std::vector<bool>& mask);
    void EndReloadAssembly(const std::vector<bool>& mask);

    std::vector<std::string>& GetAssemblyNames() { return m_AssemblyNames; }

    // The first script of the set for the class (or of that class name); references that no
    // longer resolve are erased on the way. Null when none.
    MonoScript* FindMonoScriptForClass(MonoClass* klass);
    MonoScript* FindMonoScriptForClassName(const char* className);

    // Runs the managed post-processing of a stack trace; out is left unchanged on failure.
    static void PostprocessStacktrace(const char* stackTrace, std::string& out);

private:
    void ClearClassIDVTables();

    std::vector<MonoImage*> m_AssemblyImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<MonoVTable*> m_ClassIDVTables;
    double m_ReloadStartTime;
};

MonoManager& GetMonoManager();
bool IsMonoManagerAvailable();

// A new managed object of the class prepared for the class id, without running a constructor;
// null when there is none.
MonoObject* NewManagedWrapperForClassID(int classID);

// A static method of a class of the engine namespaces, any parameter count; null when missing.
MonoMethod* FindEngineStaticMethod(const char* className, const char* methodName);

// Raises NerraEngine.NerraException; see RaiseManagedException.
void RaiseNerraException(const char* format, ...) __attribute__((format(printf, 1, 2)));
