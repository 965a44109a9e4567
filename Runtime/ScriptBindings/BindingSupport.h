#pragma once
// What every binding file uses: the conversions of managed engine objects, handle objects, strings,
// arrays and the raising functions.

#include <cstddef>
#include <span>
#include <string>

#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/ScriptBindings/InternalCallTable.h"

// The native record of a handle object; a null object or address raises NullReferenceException with
// the message ("GetRef" unless the class has its own) and answers null: the caller returns at once.
template<class Native>
Native* HandleObjectToNativeOrRaise(MonoObject* handle, const char* message = "GetRef")
{
    Native* native = static_cast<Native*>(GetHandleObjectAddress(handle));
    if (native == nullptr)
        RaiseNullException("%s", message);
    return native;
}


// Records that managed code may hand back by address are registered while they live, under a kind
// (the address of a tag of the record's type), so that a forged or stale address is refused. O(1);
// safe on any thread (records are freed on the finaliser thread too).
void RegisterLiveRecord(const void* record, const void* kind);
// Answers whether it was registered as that kind; only then may the caller free it.
bool UnregisterLiveRecord(const void* record, const void* kind);
// For a record taken from its handle: forgets it and answers whether the caller frees it, which is so
// unless the runtime's stop freed it already (a finaliser may release it beside or after the stop); a
// record that was never registered is the caller's.
bool ClaimRecordForRelease(const void* record, const void* kind);
bool IsLiveRecord(const void* record, const void* kind);
// How records of a kind are freed when their wrappers were never finalised.
void SetLiveRecordDeleter(const void* kind, void (*deleter)(void* record));
// Called once the runtime has stopped (InitializeScriptRuntime installs it): frees and forgets every record
// of a kind with a deleter.
void ReleaseLiveRecordsAtShutdown();

// The constructor and release calls of a handle object that owns its record. Release accepts a
// released handle and runs on the finaliser thread too: the address is taken atomically, so the
// record is freed once. Records made here are registered live, so that those whose wrappers are
// never finalised (held by statics when the runtime stops) are freed at shutdown.
template<class Native>
struct HandleObjectRecordKind
{
    static inline const char tag = 0;
    static void Delete(void* record) { delete static_cast<Native*>(record); }
};

template<class Native>
void CreateHandleObjectRecord(MonoObject* handle)
{
    if (handle == nullptr)
        return;
    static const bool deleterSet =
        (SetLiveRecordDeleter(&HandleObjectRecordKind<Native>::tag, &HandleObjectRecordKind<Native>::Delete), true);
    (void)deleterSet;
    Native* record = new Native();
    RegisterLiveRecord(record, &HandleObjectRecordKind<Native>::tag);
    SetHandleObjectAddress(handle, record);
}

// Also for records a binding made itself (those are not registered).
template<class Native>
void ReleaseHandleObjectRecord(MonoObject* handle)
{
    Native* record = static_cast<Native*>(TakeHandleObjectAddress(handle));
    if (record == nullptr || !ClaimRecordForRelease(record, &HandleObjectRecordKind<Native>::tag))
        return;
    delete record;
}

// New arrays of the exact length in the current domain, filled element by element: bytes
// (System.Byte), strings (System.String) and the managed objects of engine objects, typed by the
// managed class of the engine class (null when the class has none).
MonoArray* CreateByteArray(const void* bytes, size_t length);
MonoArray* CreateStringArray(std::span<const std::string> strings);
MonoArray* CreateEngineObjectArray(std::span<Object* const> objects, int classID);

// The shader property id of a script string, interned when new; -1 for null. Short ASCII names are
// interned from a stack copy, every other name from the runtime's UTF-8 conversion.
int ShaderPropertyIDFromScriptingString(MonoString* name);

// The tag of a script string; an undefined tag, the empty name (and null) among them, raises
// "Tag: %s is not defined!" (the caller returns at once).
int ScriptingStringToTag(MonoString* name);
