#pragma once
// Serialization of a script instance's own fields: per script class and transfer kind a flat list of
// commands is derived once from the class's metadata, then every transfer runs the list.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"

typedef struct _MonoClass MonoClass;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoObject MonoObject;
typedef struct _MonoArray MonoArray;
struct ScriptingMethod;
struct CommonScriptingClasses;
class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;
class PPtrRemapTransfer;

// Kind code in the low byte, the references-only flag in the high byte.
struct TransferKey
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;

    constexpr TransferKey() = default;
    constexpr explicit TransferKey(uint16_t value) : kind(uint8_t(value & 0xFF)), referencesOnly(uint8_t(value >> 8)) {}
    constexpr uint16_t Value() const { return uint16_t(kind | (referencesOnly << 8)); }
    constexpr bool operator==(const TransferKey& other) const
    {
        return kind == other.kind && referencesOnly == other.referencesOnly;
    }
};

inline constexpr TransferKey kReadTransferKey{ 1 };
inline constexpr TransferKey kWriteTransferKey{ 3 };
inline constexpr TransferKey kTypeTreeTransferKey{ 6 };
inline constexpr TransferKey kRemapTransferKey{ 263 };

template<class TransferFunction>
struct TransferKeyOf;
template<> struct TransferKeyOf<BinaryReadTransfer> { static constexpr TransferKey value = kReadTransferKey; };
template<> struct TransferKeyOf<BinaryWriteTransfer> { static constexpr TransferKey value = kWriteTransferKey; };
template<> struct TransferKeyOf<TypeTreeTransfer> { static constexpr TransferKey value = kTypeTreeTransferKey; };
template<> struct TransferKeyOf<PPtrRemapTransfer> { static constexpr TransferKey value = kRemapTransferKey; };

struct SerializationCommand;
struct CommandExecutionContext;
typedef void (*SerializationCommandFunction)(const SerializationCommand& command, CommandExecutionContext& context);

struct SerializationCommand
{
    SerializationCommandFunction execute = nullptr;
    MonoClassField* field = nullptr;
    const char* name = nullptr;
    const char* typeName = nullptr;
    MonoClass* fieldClass = nullptr;
    int typeCode = 0;
    // Counts the managed object header.
    int offset = 0;
    uint32_t metaFlags = 0;
    // The element class and type code for array commands.
    MonoClass* klass = nullptr;
    int secondTypeCode = 0;
    const char* elementClassName = nullptr;
    SerializationCommandFunction elementCommand = nullptr;
    // Nested-class commands: how many of the following commands belong to this one.
    int subCommandCount = 0;
    // List commands: offsets of the list's backing array and of its size, found once when building.
    int listItemsOffset = -1;
    int listSizeOffset = -1;
    // Callback commands.
    ScriptingMethod* method = nullptr;
    bool isBefore = false;
    bool isAfter = false;
};

typedef dynamic_array<SerializationCommand> SerializationCommandQueue;

struct SerializationCache
{
    enum { kEntryCapacity = 7 };
    struct Entry
    {
        TransferKey key;
        SerializationCommandQueue queue;
    };
    uint32_t count = 0;
    Entry entries[kEntryCapacity];
};

struct CommandCursor
{
    const SerializationCommand* current = nullptr;
    const SerializationCommand* begin = nullptr;
    const SerializationCommand* end = nullptr;
    int remaining = 0;

    CommandCursor() = default;
    CommandCursor(const SerializationCommand* first, int count)
        : current(first), begin(first), end(first + count), remaining(count) {}
    // Hands out the next count commands as a cursor of their own and moves past them.
    CommandCursor TakeSubCommands(int count);
};

// The array behind an array or list field and its element count; -1 when there is none.
struct ScriptArrayPair
{
    MonoArray* array = nullptr;
    int count = -1;
};

struct CommandExecutionContext
{
    bool hasObjectHeader = false;
    void* base = nullptr;
    MonoClass* owner = nullptr;
    CommandCursor* cursor = nullptr;
    void* transfer = nullptr;
    ScriptArrayPair* arrayPair = nullptr;

    // base + offset with an object header, else base + offset - the header size.
    void* FieldAddress(int offset) const;
};

struct SerializationBuildContext
{
    MonoClass* klass = nullptr;
    const CommonScriptingClasses* common = nullptr;
    int depth = 0;
    TransferKey key;
};

struct ScriptFieldInfo
{
    MonoClassField* field = nullptr;
    MonoClass* fieldClass = nullptr;
    int typeCode = 0;
    uint32_t fieldFlags = 0;
    const char* name = nullptr;
    TransferKey key;
    uint32_t metaFlags = 0;
    int depth = 0;
    const CommonScriptingClasses* common = nullptr;
};

// Nesting depth from which class, array and list fields are no longer serialized.
inline constexpr int kMaxSerializationDepth = 8;

// Building.
bool IsArrayOrList(MonoClass* klass);
bool IsSerializableNestedClass(MonoClass* klass);
bool IsFieldSerialized(MonoClass* declaringClass, int depth, ScriptFieldInfo& info, const CommonScriptingClasses& common);
void BuildSerializationCommands(const SerializationBuildContext& context, SerializationCommandQueue& queue, bool inherited);

// The cache: four queues (keys 1, 3, 6, 263) per script class, published into the slot once.
SerializationCache* BuildSerializationCache(MonoClass* klass);
void FreeSerializationCache(SerializationCache* cache);
const SerializationCommandQueue* FindSerializationCommands(const SerializationCache* cache, TransferKey key);
// Builds the cache into an empty slot (one compare-and-swap publishes it) and answers the key's queue;
// null without a slot.
const SerializationCommandQueue* GetSerializationCommands(std::atomic<SerializationCache*>* slot, MonoClass* klass,
    TransferKey key);

// Running.
template<class TransferFunction>
void ExecuteSerializationCommands(CommandCursor& cursor, TransferFunction& transfer, bool hasObjectHeader, void* base,
    MonoClass* owner);

// Runs the kind's queue over a managed instance: from the slot's cache, or from a queue built for this
// call when there is no slot. Built for the binary read and write, type tree and reference remap transfers.
template<class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass,
    std::atomic<SerializationCache*>* slot);

// Object references shared with the engine's own classes.
void BinaryReadTransferPPtr(int32_t& instanceID, BinaryReadTransfer& transfer);
void BinaryWriteTransferPPtr(int32_t instanceID, BinaryWriteTransfer& transfer);
// The managed object for an instance id; threaded: look up under the object mutex, then load
// through the persistent manager's threaded read. Null for 0.
MonoObject* ScriptObjectFromInstanceID(int instanceID, bool threaded);
