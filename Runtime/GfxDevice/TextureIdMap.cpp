/*
 * Keeps the id-to-name table in a dense hash map and hands out new ids from a separate counter.
 * Until Initialize has run, lookups give 0 and updates and removals do nothing. The counter is
 * atomic but the map has no lock, so calls that touch the map must not overlap.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/InstanceIDHash.h"

#include <google/dense_hash_map>

#include <atomic>

namespace Nerra
{
    namespace
    {
        struct TextureIDHash
        {
            size_t operator()(uint32_t id) const { return InstanceIDHash()(int(id)); }
        };

        typedef google::dense_hash_map<uint32_t, uint32_t, TextureIDHash, std::equal_to<uint32_t>,
            STLAllocator<std::pair<const uint32_t, uint32_t>, kMemSTLId>> Map;

        constexpr uint32_t kEmptyKey = 0xFFFFFFFFu;    // -1
        constexpr uint32_t kDeletedKey = 0xFFFFFFFEu;  // -2

        // Constructed empty by a static initialiser; the keys come with the first device.
        Map s_Map;
        bool s_Initialized = false;
        std::atomic<uint32_t> s_TextureIDCounter{10};

        // The container aborts on its reserved keys, and an uninitialised map on any key.
        bool Usable(uint32_t id) { return s_Initialized && id != kEmptyKey && id != kDeletedKey; }
    }

    namespace TextureIdMap
    {
        void Initialize()
        {
            if (s_Initialized)
                return;
            // The container needs its empty key before the first insert and its deleted key before
            // the first erase, so the flag that lets callers in is set last.
            s_Map.set_empty_key(kEmptyKey);
            s_Map.set_deleted_key(kDeletedKey);
            s_Initialized = true;
        }

        uint32_t QueryNativeTexture(TextureID id)
        {
            if (!Usable(id.m_ID))
                return 0;
            Map::const_iterator it = s_Map.find(id.m_ID);
            return it == s_Map.end() ? 0 : it->second;
        }

        void UpdateTexture(TextureID id, uint32_t glName)
        {
            if (!Usable(id.m_ID))
                return;
            Map::iterator it = s_Map.find(id.m_ID);
            if (it != s_Map.end())
            {
                it->second = glName;
                return;
            }
            // Growing the table can rehash it, which invalidates the iterator found above; the
            // insert looks up its slot afresh.
            s_Map.resize(s_Map.size() + 1);
            s_Map.insert(std::make_pair(id.m_ID, glName));
        }

        void RemoveTexture(TextureID id)
        {
            if (Usable(id.m_ID))
                s_Map.erase(id.m_ID);
        }

        size_t Size() { return s_Map.size(); }
    }

    // Returns the value after the increment, so two threads calling at once still get different
    // ids.
    TextureID CreateNewTextureID()
    {
        // fetch_add is a full barrier (sequentially consistent).
        return TextureID(s_TextureIDCounter.fetch_add(1) + 1);
    }
}
