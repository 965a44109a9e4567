/*
 * Keeps one process-wide map from names to ids, made at the first intern and dropped by the
 * clean-up. Interning asks the map first, then the built-in tables, and draws a new number only
 * when both fail. The reverse look-ups by id and by hash walk the map entry by entry.
 */
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include "Runtime/Shaders/Properties/BuiltinPropertyNames.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace
{
    // Keys compare as strcmp does; lookups take the caller's text without copying it.
    typedef std::map<std::string, int, std::less<>> NameMap;
    NameMap* s_Names = nullptr;
    // Grows for the life of the process, across clean-ups.
    int s_NextOrdinaryID = 0;
    unsigned s_Generation = 0;

    int BuiltinID(const char* name)
    {
        int index = 0;
        if (Nerra::GetBuiltinVectorParamIndex(name, index))
            return int(uint32_t(index) | Nerra::kShaderPropBuiltinVectorTag);
        if (Nerra::GetBuiltinMatrixParamIndex(name, index))
            return int(uint32_t(index) | Nerra::kShaderPropBuiltinMatrixTag);
        if (Nerra::GetBuiltinTexEnvParamIndex(name, index))
            return int(uint32_t(index) | Nerra::kShaderPropBuiltinTexEnvTag);
        return -1;
    }
}

int InternPropertyName(const char* name)
{
    if (name == nullptr)
        return -1;
    if (s_Names == nullptr)
        s_Names = new NameMap();
    const std::string_view key(name);
    NameMap::const_iterator found = s_Names->find(key);
    if (found != s_Names->end())
        return found->second;
    int id = BuiltinID(name);
    // The counter moves only for names outside the built-in tables, so a built-in name interned
    // between two new ones still leaves them ids 0 and 1.
    if (id == -1)
        id = s_NextOrdinaryID++;
    s_Names->emplace(std::string(key), id);
    return id;
}

const char* GetPropertyNameString(int id)
{
    // A name taken from the map below is the map's own storage and ends with the next clean-up.
    if (const char* builtin = Nerra::GetBuiltinParamNameForID(id))
        return builtin;
    if (s_Names)
        for (const auto& entry : *s_Names)
            if (entry.second == id)
                return entry.first.c_str();
    return "<noninit>";
}

int PropertyNameHash(const char* name)
{
    // The mask keeps the result between 0 and 0x0FFFFFFF, so it is never negative.
    return int(ComputeCRC32(name) & 0x0FFFFFFFu);
}

int FindPropertyNameByHash(int hash)
{
    int id = -1;
    if (s_Names)
        for (const auto& entry : *s_Names)
            if (PropertyNameHash(entry.first.c_str()) == hash)
                id = entry.second;
    return id;
}

unsigned PropertyNamesGeneration()
{
    return s_Generation;
}

void CleanupPropertyNames()
{
    delete s_Names;
    s_Names = nullptr;
    // Without this step a CachedPropertyName would keep returning an id whose name is gone.
    ++s_Generation;
    Nerra::CleanupBuiltinShaderParamNames();
}
