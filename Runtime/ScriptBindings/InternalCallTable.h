#pragma once
// The internal calls of the managed engine API: each binding file holds the native functions of its
// calls and one table of (full name, function) entries in the order it declares them.

#include <cstddef>
#include <span>

struct InternalCallEntry
{
    const char* name;      // "NerraEngine." + class + "::" + method
    const void* function;
};

struct InternalCallTable
{
    const InternalCallEntry* entries;
    size_t count;

    std::span<const InternalCallEntry> Entries() const { return { entries, count }; }
};

#define NERRA_INTERNAL_CALL(name, function) InternalCallEntry{ name, reinterpret_cast<const void*>(&function) }
#define NERRA_INTERNAL_CALL_TABLE(tableName, entryArray) \
    extern const InternalCallTable tableName; \
    const InternalCallTable tableName = { entryArray, sizeof(entryArray) / sizeof(entryArray[0]) }

// The binding files' tables in registration order (the order of their classes at start-up), with the
// tables added from libraries the script bindings cannot link (the shell's services) in their classes' places.
std::span<const InternalCallTable* const> GetInternalCallTables();
// Binds every entry of a table by its name.
void RegisterInternalCallTable(const InternalCallTable& table);
// Adds a table to the list once, in its first class's place in the class order; bound at once when the
// runtime has already registered its calls.
void AddInternalCallTable(const InternalCallTable& table);
