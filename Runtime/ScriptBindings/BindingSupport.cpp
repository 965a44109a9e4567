/*
 * Keeps a register of live native records, and converts between native data and Mono arrays,
 * strings, property IDs and tags. A record is listed by address with a kind, and leaves the list
 * when it is claimed, unregistered or swept at shutdown. The sweep frees the kinds that have a
 * deleter and remembers their addresses, so that a later claim is refused. One mutex guards all of
 * that state; the conversion helpers further down do not use it.
 */
#include "Runtime/ScriptBindings/BindingSupport.h"

#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>
#include <unordered_map>
#include <unordered_set>

#include <mono/metadata/object.h>
#include <mono/utils/mono-publib.h>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

namespace
{
    // Guards the live records, the released addresses and the deleter table together. It is not
    // recursive, so code holding it must not call the public record functions.
    std::mutex s_LiveRecordsMutex;

    // Never destroyed: records still live when the process ends stay reachable from it.
    std::unordered_map<const void*, const void*>& LiveRecords()
    {
        static auto* records = new std::unordered_map<const void*, const void*>();
        return *records;
    }

    // The records the runtime's stop freed, so that a late release does not free them again; an address
    // leaves it when a new record is registered there.
    std::unordered_set<const void*>& ReleasedAtStop()
    {
        static auto* records = new std::unordered_set<const void*>();
        return *records;
    }

    // A few kinds have deleters; a fixed table, as it outlives every allocator.
    struct RecordDeleter
    {
        // Only the address is compared, so a kind must be named by the same pointer everywhere.
        const void* kind;
        void (*deleter)(void*);
    };
    RecordDeleter s_Deleters[16];
    size_t s_DeleterCount = 0;

    // Takes no lock itself; the caller must hold the mutex. Null means that the kind has no
    // deleter.
    void (*FindDeleter(const void* kind))(void*)
    {
        for (size_t i = 0; i < s_DeleterCount; ++i)
            if (s_Deleters[i].kind == kind)
                return s_Deleters[i].deleter;
        return nullptr;
    }
}

void SetLiveRecordDeleter(const void* kind, void (*deleter)(void* record))
{
    std::lock_guard<std::mutex> lock(s_LiveRecordsMutex);
    // A kind already in the table has its deleter replaced and takes no second slot.
    for (size_t i = 0; i < s_DeleterCount; ++i)
        if (s_Deleters[i].kind == kind)
        {
            s_Deleters[i].deleter = deleter;
            return;
        }
    // With all 16 slots taken a new kind is not stored, and the shutdown sweep then leaves its
    // records alone.
    if (s_DeleterCount < std::size(s_Deleters))
        s_Deleters[s_DeleterCount++] = RecordDeleter{ kind, deleter };
}

// Works in two steps: records are picked under the lock, and the deleters run after it is let go.
// A deleter that calls back into the register would otherwise deadlock.
void ReleaseLiveRecordsAtShutdown()
{
    std::vector<std::pair<void*, void (*)(void*)>> released;
    {
        std::lock_guard<std::mutex> lock(s_LiveRecordsMutex);
        for (auto it = LiveRecords().begin(); it != LiveRecords().end();)
        {
            void (*deleter)(void*) = FindDeleter(it->second);
            if (deleter == nullptr)
            {
                ++it;
                continue;
            }
            released.emplace_back(const_cast<void*>(it->first), deleter);
            // Noted under the same lock that removes the record, so no claim from another thread
            // can find the address in neither list and be told to free it.
            ReleasedAtStop().insert(it->first);
            it = LiveRecords().erase(it);
        }
    }
    for (const auto& [record, deleter] : released)
        deleter(record);
}

void RegisterLiveRecord(const void* record, const void* kind)
{
    std::lock_guard<std::mutex> lock(s_LiveRecordsMutex);
    LiveRecords()[record] = kind;
    // Memory can be reused at an address freed by the sweep. A leftover entry would make
    // ClaimRecordForRelease refuse the new record once it is no longer listed as live.
    ReleasedAtStop().erase(record);
}

// True tells the caller to free the record. An address that was never registered also gets true;
// one freed by the sweep gets false.
bool ClaimRecordForRelease(const void* record, const void* kind)
{
    std::lock_guard<std::mutex> lock(s_LiveRecordsMutex);
    auto found = LiveRecords().find(record);
    if (found != LiveRecords().end() && found->second == kind)
    {
        LiveRecords().erase(found);
        return true;
    }
    return ReleasedAtStop().count(record) == 0;
}

// Stricter than ClaimRecordForRelease: an unknown address, or one listed under another kind, gives
// false and changes nothing.
bool UnregisterLiveRecord(const void* record, const void* kind)
{
    std::lock_guard<std::mutex> lock(s_LiveRecordsMutex);
    auto found = LiveRecords().find(record);
    if (found == LiveRecords().end() || found->second != kind)
        return false;
    LiveRecords().erase(found);
    return true;
}

// The answer holds only while the lock is held; another thread may release the record right after.
bool IsLiveRecord(const void* record, const void* kind)
{
    std::lock_guard<std::mutex> lock(s_LiveRecordsMutex);
    auto found = LiveRecords().find(record);
    return found != LiveRecords().end() && found->second == kind;
}

MonoArray* CreateByteArray(const void* bytes, size_t length)
{
    MonoArray* array = CreateScriptingArray(GetMonoManager().GetCommonClasses().systemByte, int(length));
    // An empty input may come with a null pointer, and the array then has no first element to
    // point at.
    if (length != 0)
        std::memcpy(ScriptingArrayElementPtr(array, 1, 0), bytes, length);
    return array;
}

MonoArray* CreateStringArray(std::span<const std::string> strings)
{
    MonoArray* array = CreateScriptingArray(GetMonoManager().GetCommonClasses().systemString, int(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), reinterpret_cast<MonoObject*>(StdStringToScriptingString(strings[i])));
    return array;
}

// Null means the class ID is out of range or has no managed class; an empty span gives an array of
// length 0.
MonoArray* CreateEngineObjectArray(std::span<Object* const> objects, int classID)
{
    ScriptingManager& manager = GetScriptingManager();
    if (classID < 0 || classID >= manager.ClassIDToScriptingClassCount())
        return nullptr;
    MonoClass* elementClass = manager.ClassIDToScriptingClass(classID);
    if (elementClass == nullptr)
        return nullptr;
    MonoArray* array = CreateScriptingArray(elementClass, int(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), GetOrCreateManagedWrapper(objects[i]));
    return array;
}

int ShaderPropertyIDFromScriptingString(MonoString* name)
{
    if (name == nullptr)
        return -1;
    const int length = mono_string_length(name);
    const mono_unichar2* units = mono_string_chars(name);
    // Short ASCII names avoid a heap allocation: 255 characters and the terminator just fill the
    // buffer. ASCII is the same in UTF-8, so both paths intern the same bytes.
    if (length <= 255)
    {
        char buffer[256];
        int i = 0;
        while (i < length && units[i] < 128)
        {
            buffer[i] = char(units[i]);
            ++i;
        }
        // False when the loop met a non-ASCII character; the partly filled buffer is then
        // abandoned for the full conversion.
        if (i == length)
        {
            buffer[length] = '\0';
            return InternPropertyName(buffer);
        }
    }
    char* text = mono_string_to_utf8(name);
    const int id = InternPropertyName(text ? text : "");
    // Mono allocated this text, so it goes back through mono_free, and only after the name has
    // been interned.
    mono_free(text);
    return id;
}

int ScriptingStringToTag(MonoString* name)
{
    const std::string text = ScriptingStringToCpp(name);
    // The unnamed user tags the tag manager keeps by id are no tag a script can name.
    const int tag = text.empty() ? -1 : StringToTag(text);
    if (tag == -1)
        RaiseNerraException("Tag: %s is not defined!", text.c_str());
    return tag;
}
