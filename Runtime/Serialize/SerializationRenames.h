#pragma once
// Registries of accepted type and field renames. They are data only: reading consults neither them nor
// stored type trees.

#include <cstring>
#include <map>
#include <set>
#include <utility>

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct CStringPairLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int first = std::strcmp(a.first, b.first);
        return first != 0 ? first < 0 : std::strcmp(a.second, b.second) < 0;
    }
};

struct SerializationRenames
{
    // Old type name -> new type name (strings are not copied).
    typedef std::multimap<const char*, const char*, CStringLess> TypeNameRenames;
    // (type name, new field name) -> old field names.
    typedef std::map<std::pair<const char*, const char*>, std::set<const char*, CStringLess>, CStringPairLess> FieldRenames;

    TypeNameRenames typeNames;
    FieldRenames fieldNames;
};

SerializationRenames& GetSerializationRenames();

void RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName);
void RegisterAllowNameConversion(const char* typeName, const char* oldFieldName, const char* newFieldName);
void ClearAllowNameConversions();
