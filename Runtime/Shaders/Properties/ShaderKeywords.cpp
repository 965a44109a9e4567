/*
 * Maps keyword names to dense indices in order of registration; the first lookup creates the table
 * with the built-ins, and each new name then takes the next index until the table is full.
 */
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <map>
#include <string>
#include <string_view>

ShaderKeywordSet g_ShaderKeywords;

namespace
{
    typedef std::map<std::string, int, std::less<>> KeywordMap;
    KeywordMap* s_Keywords = nullptr;

    const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
        "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_OFF", "SHADOWS_DEPTH",
        "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
        "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON",
        "HDR_LIGHT_PREPASS_ON",
    };
}

void InitShaderKeywords()
{
    if (s_Keywords != nullptr)
        return;
    s_Keywords = new KeywordMap();
    for (int i = 0; i < kBuiltinShaderKeywordCount; ++i)
        s_Keywords->emplace(kBuiltinKeywords[i], i);
}

int GetShaderKeywordIndex(const char* name)
{
    if (s_Keywords == nullptr)
        InitShaderKeywords();
    // A null name is looked up, and registered, as the empty string.
    const std::string_view key(name ? name : "");
    KeywordMap::const_iterator found = s_Keywords->find(key);
    if (found != s_Keywords->end())
        return found->second;
    if (s_Keywords->size() >= size_t(kMaxShaderKeywords))
        return kMaxShaderKeywords;
    // Entries are never removed singly, so the size is the next free index: after the 19 built-ins
    // the first new name gets 19.
    const int index = int(s_Keywords->size());
    s_Keywords->emplace(std::string(key), index);
    return index;
}

void CleanupShaderKeywords()
{
    delete s_Keywords;
    // The null makes the next lookup rebuild the table; names beyond the built-ins may then get
    // different indices.
    s_Keywords = nullptr;
}
