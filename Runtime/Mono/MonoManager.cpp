/*
 * Loads the script assemblies into the Mono runtime and answers lookups of classes, methods and
 * scripts in them. Loading has two passes: BeginReloadAssembly drops what refers to old classes
 * and loads the engine assembly, then EndReloadAssembly loads the game assemblies and rebuilds the
 * class, vtable and common-method tables. The assembly names and images are parallel lists, so one
 * index serves both. The vtable table is also published through file-level globals, from which
 * NewManagedWrapperForClassID makes wrappers without going through a manager. The method factory
 * describes methods and decides which of them can be entered directly.
 */
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/row-indexes.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    // A log line plus the asset-import error bit.
    constexpr int kLoadFailureMode = kLog | 0x40;

    // The class-id vtables, for NewManagedWrapperForClassID.
    // Only the manager that set them clears them: a second manager made or destroyed leaves them.
    MonoVTable* const* s_ClassIDVTables = nullptr;
    // Zero while no table is published, which makes NewManagedWrapperForClassID refuse each ID.
    size_t s_ClassIDVTableCount = 0;
    const MonoManager* s_ClassIDVTablesOwner = nullptr;

    // The three change together, so the count never outlives the table it measures.
    void ClearClassIDVTableGlobals()
    {
        s_ClassIDVTables = nullptr;
        s_ClassIDVTableCount = 0;
        s_ClassIDVTablesOwner = nullptr;
    }

    // A steady clock is fit for differences only; changes to the system time do not disturb the
    // measured duration.
    double SecondsNow()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Builds the path the same way as LoadAssemblies, so the existence check in AwakeAfterLoad
    // looks at the file that would be loaded.
    std::string AssemblyPath(const std::string& name)
    {
        return PathToAbsolutePath(AppendPathName("Managed", name));
    }

    // A script reference as the manager's script set stores it.
    struct ScriptReference
    {
        int32_t instanceID = 0;
        static const char* GetTypeString() { return "PPtr<MonoScript>"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.TransferPPtrInstanceID(instanceID); }
        // The order by ID gives the set a fixed sequence when it is written and drops duplicate
        // references.
        friend bool operator<(const ScriptReference& a, const ScriptReference& b) { return a.instanceID < b.instanceID; }
    };
}

// Returns a new record for the first method of that name that passes the filter, so among
// overloads the runtime's listing order decides. Null when there is none.
ScriptingMethod* ScriptingMethodFactory_Mono::FindMethod(MonoClass* klass, const char* name, int flags)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        // The listing covers the methods klass declares itself, never inherited ones. The flag
        // about base classes therefore has no bearing here and is masked out before filtering.
        if (std::strcmp(mono_method_get_name(method), name) == 0 &&
            ScriptingMethodPassesFilter(method, flags & ~kScriptingMethodDontSearchBaseClasses))
            return GetMethod(method);
    }
    return nullptr;
}

namespace
{
    // Results a direct call can hand back as they are: nothing, a reference, or a boolean (its low
    // byte). False for any other result, which keeps the runtime's invoke.
    bool DirectResultOf(MonoType* type, ScriptingMethod::DirectResult* result)
    {
        switch (mono_type_get_type(type))
        {
            case MONO_TYPE_VOID:
                *result = ScriptingMethod::kDirectResultNone;
                return true;
            case MONO_TYPE_BOOLEAN:
                *result = ScriptingMethod::kDirectResultBoolean;
                return true;
            case MONO_TYPE_CLASS:
            case MONO_TYPE_OBJECT:
            case MONO_TYPE_STRING:
            case MONO_TYPE_SZARRAY:
            case MONO_TYPE_ARRAY:
                *result = ScriptingMethod::kDirectResultObject;
                return true;
            // A generic instance can be a class such as List<int> or a struct such as
            // Nullable<int>. For the struct the result kind is written as well, but the false
            // answer tells the caller not to use it.
            case MONO_TYPE_GENERICINST:
                *result = ScriptingMethod::kDirectResultObject;
                return !mono_class_is_valuetype(mono_class_from_mono_type(type));
            // Numbers, enums and structs end here: they would have to be boxed, which the
            // runtime's invoke does.
            default:
                return false;
        }
    }

    // A method with IL of its own: no abstract method, internal call or native import, whose thunk
    // the runtime could not compile.
    bool HasManagedBody(MonoMethod* method)
    {
        uint32_t implementationFlags = 0;
        const uint32_t flags = mono_method_get_flags(method, &implementationFlags);
        // The two flag words are separate: abstract and native import are method attributes, the
        // others implementation attributes. The runtime flag covers methods such as a delegate's
        // Invoke, whose body the runtime supplies.
        return !(flags & (MONO_METHOD_ATTR_ABSTRACT | MONO_METHOD_ATTR_PINVOKE_IMPL)) &&
               !(implementationFlags & (MONO_METHOD_IMPL_ATTR_INTERNAL_CALL | MONO_METHOD_IMPL_ATTR_RUNTIME |
                                           MONO_METHOD_IMPL_ATTR_NATIVE));
    }

    // A method with type parameters of its own (GetComponent<T>): the runtime has no thunk for the
    // open definition. Its generic parameters name it as their owner (a TypeOrMethodDef index).
    bool IsGenericMethodDefinition(MonoMethod* method)
    {
        MonoImage* image = mono_class_get_image(mono_method_get_class(method));
        const MonoTableInfo* table = image ? mono_image_get_table_info(image, MONO_TABLE_GENERICPARAM) : nullptr;
        if (table == nullptr)
            return false;
        // The low 24 bits of the token are the method's row. A coded owner index keeps the row
        // above one tag bit, which is 1 for a method and 0 for a type: token 0x06000012 gives row
        // 0x12 and owner 0x25.
        const uint32_t owner = ((mono_method_get_token(method) & 0x00FFFFFFu) << 1) | 1u;
        const int rows = mono_table_info_get_rows(table);
        for (int row = 0; row < rows; ++row)
        {
            if (mono_metadata_decode_row_col(table, row, MONO_GENERICPARAM_OWNER) == owner)
                return true;
        }
        return false;
    }
}

// Makes a new record on each call and caches nothing; the record is given back through Release.
// The result is null when the signature cannot be loaded.
ScriptingMethod* ScriptingMethodFactory_Mono::GetMethod(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
    {
        // The runtime keeps no pending loader error for us to raise: the exception names the method.
        MonoClass* klass = mono_method_get_class(method);
        const std::string message = FormatString("Could not load the signature of %s.%s:%s",
            mono_class_get_namespace(klass), mono_class_get_name(klass), mono_method_get_name(method));
        MonoException* exception =
            mono_exception_from_name_msg(mono_get_corlib(), "System", "TypeLoadException", message.c_str());
        LogScriptingException(reinterpret_cast<MonoObject*>(exception), 0, "");
        return nullptr;
    }
    ScriptingMethod* made = new ScriptingMethod;
    made->method = method;
    made->isInstance = mono_signature_is_instance(signature) != 0;
    // Under the JIT the compiled entry of a parameterless instance method is the runtime's thunk
    // (object, exception slot), which skips the argument marshalling of mono_runtime_invoke.
    made->directEntry = nullptr;
    // The cheap tests come first and the scan of the generic parameter table last. A "void
    // Update()" of a class passes, while a method with a parameter or an int result keeps the null
    // entry. Value types are left out because their methods take a pointer to the data, not an
    // object. The result kind is meaningful only when the entry is set.
    if (made->isInstance && mono_signature_get_param_count(signature) == 0 && GetScriptingDirectCallsEnabled() &&
        HasManagedBody(method) && !mono_class_is_valuetype(mono_method_get_class(method)) &&
        DirectResultOf(mono_signature_get_return_type(signature), &made->directResult) &&
        !IsGenericMethodDefinition(method))
        made->directEntry = mono_method_get_unmanaged_thunk(method);
    return made;
}

void ScriptingMethodFactory_Mono::Release(ScriptingMethod* method)
{
    delete method;
}

// Starts with all tables empty, so lookups before the first load find null rather than stray
// pointers. Clearing the vtables here leaves the globals of another manager alone, because the
// owner differs.
MonoManager::MonoManager(MemoryLabel label, int mode)
    : ScriptingManager(label, mode, static_cast<IScriptingTypeProvider*>(this), new ScriptingMethodFactory_Mono),
      m_ReloadStartTime(0.0)
{
    ClearCommonScriptingClasses(m_Common);
    ClearClassIDTables();
    ClearClassIDVTables();
}

MonoManager::~MonoManager()
{
    // The globals point into this manager's vector, so they have to be cleared before its memory
    // goes.
    ClearClassIDVTables();
}

void MonoManager::ClearClassIDVTables()
{
    m_ClassIDVTables.clear();
    if (s_ClassIDVTablesOwner == this)
        ClearClassIDVTableGlobals();
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    // The set is carried as plain instance IDs: copied out of the member first and, when reading
    // or remapping, copied back after the transfer. A write leaves the member untouched.
    std::set<ScriptReference> scripts;
    for (const PPtr<MonoScript>& script : m_Scripts)
        scripts.insert(ScriptReference{ script.GetInstanceID() });
    transfer.Transfer(scripts, "m_Scripts");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        m_Scripts.clear();
        for (const ScriptReference& script : scripts)
            m_Scripts.insert(PPtr<MonoScript>(script.instanceID));
    }
    // The order of the names matters, since a name's position is the assembly index used
    // throughout.
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(MonoManager, "MonoManager")

void MonoManager::AwakeAfterLoad(int)
{
    // Assemblies load into a running script runtime only (a manager read by a tool finds none).
    if (mono_get_root_domain() == nullptr)
    {
        ErrorString("MonoManager loaded before the script runtime started: no script assembly is loaded");
        return;
    }
    // Without the engine assembly the game assemblies are not even tried.
    if (BeginReloadAssembly() == kEngineAssemblyFailed)
        return;
    std::vector<bool> mask(m_AssemblyNames.size(), false);
    for (size_t i = 0; i < mask.size(); ++i)
    {
        // The engine entry has to stay true although it is already loaded: LoadAssemblies clears
        // the image of each entry that is false, and skips a loaded engine entry that is true.
        if (i == kEngineAssembly)
            mask[i] = true;
        else if (i >= kFirstGameAssembly)
            mask[i] = IsFileCreated(AssemblyPath(m_AssemblyNames[i]));
    }
    EndReloadAssembly(mask);
}

// First half of a load. It has to drop wrappers, cached methods and images before new classes
// arrive, because all of them point into the old ones. On success EndReloadAssembly must follow to
// fill the tables cleared here; on failure the manager is left empty.
MonoManager::ReloadResult MonoManager::BeginReloadAssembly()
{
    PrintConsole("Begin MonoManager ReloadAssembly\n");
    // No loading thread reads scripts while their classes are replaced.
    CompleteAndStopPreloadManager();
    m_ReloadStartTime = SecondsNow();
    // Read before LoadAssemblies grows the list, so it is true only when an earlier load has run.
    // The message below does not stop the reload.
    const bool reloading = !m_AssemblyImages.empty();
    if (reloading)
        ErrorString("Reload Assembly may not be called multiple times in the player");

    // No behaviour keeps a script instance or cache of the classes about to be replaced. Before the
    // first load there are no behaviours of this manager's classes (and the caches of another
    // manager's behaviours are not in this manager's table).
    std::vector<int> behaviours;
    if (reloading)
        Object::FindAllDerivedObjects(ClassID::MonoBehaviour, &behaviours, true);
    for (int id : behaviours)
    {
        // The IDs are looked up again one by one, so a behaviour that has gone since the listing
        // is skipped.
        if (Object* behaviour = Object::FindLoadedObject(id))
        {
            ObjectMutexLock lock;
            static_cast<MonoBehaviour*>(behaviour)->ReleaseScriptInstance();
        }
    }

    // No engine object keeps a wrapper of the classes about to be replaced.
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, true);
    for (Object* object : objects)
    {
        if (object->GetManagedWrapper() != nullptr)
            object->SetManagedWrapper(nullptr);
    }

    // The common methods, the method records and the type records all refer to classes of the old
    // images, so none may survive into the new load.
    ClearCommonScriptingClasses(m_Common);
    m_MethodRegistry->Clear();
    m_TypeRegistry->Clear();
    // LoadAssemblies skips an engine-side assembly whose image is set, so only a null entry makes
    // it load again.
    for (MonoImage*& image : m_AssemblyImages)
        image = nullptr;

    // The mask is shorter than the list of names and the load stops at its end, so the game
    // assemblies wait for the second pass.
    std::vector<bool> engineOnly = { true, false };
    const bool failed = LoadAssemblies(engineOnly);
    // Runs after a failed load too; the instances and wrappers released above can be collected
    // now.
    CollectScriptingGarbage();
    if (!failed)
        return kReloadOk;

    for (size_t i = 0; i < m_AssemblyImages.size() && i <= kEditorAssembly; ++i)
        m_AssemblyImages[i] = nullptr;
    ClearClassIDTables();
    ClearClassIDVTables();
    // Without the engine assembly no wrapper is made, whichever manager filled the globals.
    ClearClassIDVTableGlobals();
    ClearCommonScriptingClasses(m_Common);
    return kEngineAssemblyFailed;
}

// Returns true when a requested assembly failed, not when all went well. A failure does not stop
// the loop; the remaining assemblies are still tried.
bool MonoManager::LoadAssemblies(const std::vector<bool>& mask)
{
    // The list only grows here, and new slots start as null, which means not loaded.
    if (m_AssemblyImages.size() < m_AssemblyNames.size())
        m_AssemblyImages.resize(m_AssemblyNames.size(), nullptr);
    bool failed = false;
    bool engineAttempted = false;
    for (size_t i = 0; i < mask.size() && i < m_AssemblyNames.size(); ++i)
    {
        if (!mask[i])
        {
            // An entry that is not requested loses its image, so a later pass must ask again for
            // each one it wants to keep.
            m_AssemblyImages[i] = nullptr;
            continue;
        }
        // Only the assemblies before the first game assembly are kept from an earlier pass; a
        // requested game assembly is loaded anew each time.
        if (i < kFirstGameAssembly && m_AssemblyImages[i] != nullptr)
            continue;
        if (i < kFirstGameAssembly)
            engineAttempted = true;

        const std::string relativePath = AppendPathName("Managed", m_AssemblyNames[i]);
        const std::string absolutePath = PathToAbsolutePath(relativePath);
        MonoImage* loaded = nullptr;
        std::string bytes;
        if (ReadStringFromFile(&bytes, absolutePath))
        {
            MonoImageOpenStatus status = MONO_IMAGE_OK;
            // The runtime is told to copy the data, so the bytes may be freed at the end of this
            // round.
            MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), uint32_t(bytes.size()), true,
                &status, false, absolutePath.c_str());
            if (status != MONO_IMAGE_OK || image == nullptr)
                PrintConsole("Failed loading assembly %s\n", relativePath.c_str());
            else
            {
                PrintConsole("Loading %s into Nerra Child Domain\n", absolutePath.c_str());
                MonoAssembly* assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, false);
                // Gives up the reference from opening the image; a loaded assembly keeps its own,
                // so the image stays valid.
                mono_image_close(image);
                if (status != MONO_IMAGE_OK || assembly == nullptr)
                    PrintConsole("Failed loading assembly '%s'\n", absolutePath.c_str());
                else
                    loaded = mono_assembly_get_image(assembly);
            }
        }
        m_AssemblyImages[i] = loaded;
        // Also catches a file that could not be read, for which nothing has been printed yet.
        if (loaded == nullptr)
        {
            failed = true;
            ReportMessage(("Loading script assembly \"" + relativePath + "\" failed!").c_str(), 0, "", __LINE__,
                kLoadFailureMode, GetInstanceID(), 0);
        }
    }
    // The second pass finds the engine assembly loaded and skips it, so these hooks are installed
    // once for each engine load.
    if (engineAttempted)
    {
        CallStaticMethodByClassName("UnhandledExceptionHandler", "RegisterUECatcher", nullptr);
        // Scripts' console output goes to the engine console.
        CallStaticMethodByClassName("ConsoleOutputSetup", "Init", nullptr);
    }
    return failed;
}

void MonoManager::EndReloadAssembly(const std::vector<bool>& mask)
{
    // The result is not used: a game assembly that failed has already been reported, and the
    // others stay usable. The rebuilds below look classes up in the images, so they must come
    // after this.
    LoadAssemblies(mask);
    RebuildClassIDToScriptingClass();
    RebuildCommonMonoClasses();
    // These two checks only report; the load is completed either way.
    if (Object::FindAllDerivedObjects(ClassID::MonoBehaviour, nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindAllDerivedObjects(ClassID::MonoScript, nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");
    PrintConsole("- Completed reload, in %6.3f seconds\n", SecondsNow() - m_ReloadStartTime);
}

void MonoManager::RebuildClassIDToScriptingClass()
{
    ScriptingManager::RebuildClassIDToScriptingClass();
    // Gives the table the size of the class table with null for each ID, so an ID without a script
    // class yields no wrapper.
    m_ClassIDVTables.assign(m_ClassIDToClass.size(), nullptr);
    for (size_t id = 0; id < m_ClassIDToClass.size(); ++id)
    {
        // A vtable belongs to a class within one domain; the current domain is used here, and
        // wrappers made from the table belong to it.
        if (MonoClass* klass = m_ClassIDToClass[id])
            m_ClassIDVTables[id] = mono_class_vtable(mono_domain_get(), klass);
    }
    // The globals borrow the vector's memory. Code that resizes the vector has to publish it
    // again, or the pointer dangles.
    s_ClassIDVTables = m_ClassIDVTables.data();
    s_ClassIDVTableCount = m_ClassIDVTables.size();
    s_ClassIDVTablesOwner = this;
}

void MonoManager::RebuildCommonMonoClasses()
{
    SetupCommonScriptingClasses(m_Common);
    ScriptingMethod* setProjectFolder = m_Common.stackTraceUtilitySetProjectFolder;
    if (setProjectFolder == nullptr)
        return;
    // Creating the string and invoking the method both need a thread the script runtime knows.
    if (!IsCurrentThreadAttachedToScripting())
    {
        LogThreadNotAttached();
        return;
    }
    std::string folder = GetBaseFolder();
    // A folder "/data/app" becomes "/data/app/", while an empty folder stays empty instead of
    // turning into the root.
    if (!folder.empty())
        folder += '/';
    void* arguments[] = { ScriptingStringNew(folder.c_str()) };
    MonoObject* exception = nullptr;
    mono_runtime_invoke(setProjectFolder->method, nullptr, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

// The assembly argument is ignored. The core library is searched first, then the loaded images by
// index, so a name that exists twice resolves to the earliest.
MonoClass* MonoManager::FindClass(const char*, const char* namespaceName, const char* name)
{
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), namespaceName, name))
        return klass;
    for (MonoImage* image : m_AssemblyImages)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name(image, namespaceName, name))
            return klass;
    }
    return nullptr;
}

// Searches the engine assembly and its main namespace only. The result is null with or without the
// message, so callers have to check it in both cases.
MonoClass* MonoManager::GetEngineClass(const char* name, bool optional)
{
    MonoImage* image = GetAssemblyImage(kEngineAssembly);
    MonoClass* klass = image ? mono_class_from_name(image, "NerraEngine", name) : nullptr;
    if (klass == nullptr && !optional)
        ErrorStringMsg("Mono Class %s couldn't be found! This might lead to random crashes later on!", name);
    return klass;
}

int MonoManager::GetAssemblyIndex(const std::string& assembly) const
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        // The names are file names with their extension and the match is exact: "Game" does not
        // find "Game.dll".
        if (m_AssemblyNames[i] == assembly)
            return int(i);
    }
    return -1;
}

// Expects a loaded image: null would equal the first slot that is not loaded.
int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        if (m_AssemblyImages[i] == image)
            return int(i);
    }
    return -1;
}

MonoImage* MonoManager::GetAssemblyImage(int index) const
{
    // The sign is tested before the conversion to an unsigned size, so the -1 of a failed index
    // search gives null.
    return index >= 0 && size_t(index) < m_AssemblyImages.size() ? m_AssemblyImages[size_t(index)] : nullptr;
}

namespace
{
    // Searches and tidies in one walk: references that no longer lead to a script are removed on
    // the way, so the set can shrink during a lookup. The walk ends at the first match, and
    // entries after it are not tidied.
    template<class Matches>
    MonoScript* FindScriptInSet(std::set<PPtr<MonoScript>>& scripts, Matches matches)
    {
        for (auto it = scripts.begin(); it != scripts.end();)
        {
            MonoScript* script = *it;
            if (script == nullptr)
            {
                // Erasing invalidates the iterator, so the walk continues from the one that erase
                // returns.
                it = scripts.erase(it);
                continue;
            }
            if (matches(*script))
                return script;
            ++it;
        }
        return nullptr;
    }
}

MonoScript* MonoManager::FindMonoScriptForClass(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindScriptInSet(m_Scripts, [klass](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* MonoManager::FindMonoScriptForClassName(const char* className)
{
    if (className == nullptr)
        return nullptr;
    return FindScriptInSet(m_Scripts, [className](MonoScript& script) {
        // Compares the text of the names. When several scripts share a name, the first in the
        // set's order wins.
        return script.GetScriptClassName() == className;
    });
}

MonoClass* MonoManager::FindClassInAssembly(const std::string& assembly, const char* namespaceName,
    const char* name)
{
    MonoImage* image = nullptr;
    // An assembly on the list is looked for there only: if it is listed but not loaded, the answer
    // is null and the runtime is not asked.
    const int index = GetAssemblyIndex(assembly);
    if (index != -1)
        image = GetAssemblyImage(index);
    else
    {
        // The runtime knows assemblies by name without extension, so "mscorlib.dll" is asked for
        // as "mscorlib".
        std::string assemblyName = assembly;
        const size_t extension = assemblyName.rfind(".dll");
        if (extension != std::string::npos)
            assemblyName.resize(extension);
        if (MonoAssemblyName* parsed = mono_assembly_name_new(assemblyName.c_str()))
        {
            // Finds only what the runtime has already loaded; nothing is loaded by this lookup.
            if (MonoAssembly* loaded = mono_assembly_loaded(parsed))
                image = mono_assembly_get_image(loaded);
            mono_assembly_name_free(parsed);
        }
    }
    return image ? mono_class_from_name(image, namespaceName, name) : nullptr;
}

// Leaves out unchanged when the manager, the helper method or the thread's attachment is missing,
// or when the helper throws, so the caller should put its fallback text there first.
void MonoManager::PostprocessStacktrace(const char* stackTrace, std::string& out)
{
    if (!IsMonoManagerAvailable())
        return;
    ScriptingMethod* postprocess = GetMonoManager().m_Common.postprocessStacktrace;
    if (postprocess == nullptr || !IsCurrentThreadAttachedToScripting())
        return;
    mono_bool strip = 1;
    // The runtime takes a reference argument as the object itself and a value argument by address,
    // hence the plain string and the address of the flag.
    void* arguments[] = { ScriptingStringNew(stackTrace), &strip };
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(postprocess->method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    out = ScriptingStringToStdString(reinterpret_cast<MonoString*>(result));
}

MonoManager& GetMonoManager()
{
    // Dereferences without a check, so it may be called only while a manager is registered;
    // IsMonoManagerAvailable tells.
    return *static_cast<MonoManager*>(GetManagerFromContext(ManagerContext::kMonoManager));
}

bool IsMonoManagerAvailable()
{
    return GetManagerFromContext(ManagerContext::kMonoManager) != nullptr;
}

MonoObject* NewManagedWrapperForClassID(int classID)
{
    // The negative test has to come before the conversion to an unsigned size. IDs past the table
    // and IDs without a script class give null.
    if (classID < 0 || size_t(classID) >= s_ClassIDVTableCount || s_ClassIDVTables[classID] == nullptr)
        return nullptr;
    // This allocates the object without running a constructor.
    return mono_object_new_specific(s_ClassIDVTables[classID]);
}

MonoMethod* FindEngineStaticMethod(const char* className, const char* methodName)
{
    if (!IsMonoManagerAvailable())
        return nullptr;
    static const char* const kNamespaces[] = { "NerraEngine", "NerraEditor", "NerraEditorInternal" };
    for (const char* namespaceName : kNamespaces)
    {
        // The first namespace that has the class decides: when the method is missing there, the
        // answer is null and the others are not tried. The -1 accepts any number of parameters.
        if (MonoClass* klass = GetMonoManager().FindClass(nullptr, namespaceName, className))
            return mono_class_get_method_from_name(klass, methodName, -1);
    }
    return nullptr;
}

void RaiseNerraException(const char* format, ...)
{
    char message[kRaiseMessageBufferSize];
    va_list args;
    va_start(args, format);
    // A message longer than the buffer is cut off and still ends with a terminator.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    MonoImage* engine = IsMonoManagerAvailable() ? GetMonoManager().GetAssemblyImage(MonoManager::kEngineAssembly)
                                                 : nullptr;
    // Without the engine assembly there is no exception class to raise and the function simply
    // returns, so callers cannot count on it to end their own run.
    if (engine == nullptr)
        return;
    RaiseScriptingException(mono_exception_from_name_msg(engine, "NerraEngine", "NerraException", message));
}
