#include "Runtime/Serialize/SerializationRenames.h"

SerializationRenames& GetSerializationRenames()
{
    static SerializationRenames renames;
    return renames;
}

void RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName)
{
    GetSerializationRenames().typeNames.emplace(oldTypeName, newTypeName);
}

void RegisterAllowNameConversion(const char* typeName, const char* oldFieldName, const char* newFieldName)
{
    GetSerializationRenames().fieldNames[std::make_pair(typeName, newFieldName)].insert(oldFieldName);
}

void ClearAllowNameConversions()
{
    GetSerializationRenames().typeNames.clear();
    GetSerializationRenames().fieldNames.clear();
}
