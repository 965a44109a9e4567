/*
 * Interns tag texts as integer ids in one map, created by the first request and deleted by the
 * cleanup. Texts are found through the map's case-blind order, ids by a walk over the entries.
 * After a cleanup numbering starts again at 0, so older ids no longer hold.
 */
#include "Runtime/Shaders/Prismal/ShaderTag.h"

#include "Runtime/Utilities/StringUtilities.h"

#include <map>
#include <string>

namespace Prismal
{
    namespace
    {
        struct CaseInsensitiveLess
        {
            bool operator()(const std::string& a, const std::string& b) const
            {
                return StrICmp(a.c_str(), b.c_str()) < 0;
            }
        };
        typedef std::map<std::string, ShaderTag, CaseInsensitiveLess> TagMap;
        TagMap* s_Tags = nullptr;
    }

    ShaderTag GetShaderTag(const char* text)
    {
        if (s_Tags == nullptr)
            s_Tags = new TagMap();
        std::string key(text ? text : "");
        TagMap::const_iterator found = s_Tags->find(key);
        if (found != s_Tags->end())
            return found->second;
        // The size before insertion is the new id: 0, then 1, then 2. Entries are not removed
        // singly, so ids stay unique.
        const ShaderTag tag = ShaderTag(s_Tags->size());
        s_Tags->emplace(std::move(key), tag);
        return tag;
    }

    const char* GetShaderTagName(ShaderTag tag)
    {
        if (s_Tags)
            for (const auto& entry : *s_Tags)
                if (entry.second == tag)
                    return entry.first.c_str();
        return "<unknown tag>";
    }

    void CleanupShaderTags()
    {
        delete s_Tags;
        s_Tags = nullptr;
    }
}
