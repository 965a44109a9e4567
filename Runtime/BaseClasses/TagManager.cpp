#include "Runtime/BaseClasses/TagManager.h"

#include <map>
#include <new>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(TagManager, "TagManager")

namespace
{
    struct TagTables
    {
        std::map<std::string, int32_t, std::less<std::string>,
            STLAllocator<std::pair<const std::string, int32_t>, kMemPermanentId>> tagIDs;
        std::map<uint32_t, std::string, std::less<uint32_t>,
            STLAllocator<std::pair<const uint32_t, std::string>, kMemPermanentId>> tagNames;
        std::map<std::string, int32_t, std::less<std::string>,
            STLAllocator<std::pair<const std::string, int32_t>, kMemPermanentId>> layerIndices;
        std::string layerNames[TagManager::kLayerCount];
        std::string empty;
    };
    TagTables* s_Tables = nullptr;

    void CreateTagTables()
    {
        if (s_Tables == nullptr)
            s_Tables = new (AllocateMemory(sizeof(TagTables), kMemPermanent, 16, "", __LINE__)) TagTables();
    }

    void DestroyTagTables()
    {
        if (s_Tables == nullptr)
            return;
        s_Tables->~TagTables();
        FreeMemory(s_Tables, kMemPermanent);
        s_Tables = nullptr;
    }

    RuntimeInitCleanupRegistration s_TagTablesRegistration =
        AddRuntimeInitCleanupCallback(s_TagTablesRegistration, &CreateTagTables, &DestroyTagTables, 0);

    TagTables& Tables()
    {
        CreateTagTables();
        return *s_Tables;
    }

    int TagManagerInstanceID()
    {
        TagManager* manager = GetTagManagerPtr();
        return manager ? manager->GetInstanceID() : 0;
    }

    const char* const kLayerFieldNames[TagManager::kLayerCount] = {
        "Builtin Layer 0", "Builtin Layer 1", "Builtin Layer 2", "Builtin Layer 3", "Builtin Layer 4",
        "Builtin Layer 5", "Builtin Layer 6", "Builtin Layer 7", "User Layer 8", "User Layer 9", "User Layer 10",
        "User Layer 11", "User Layer 12", "User Layer 13", "User Layer 14", "User Layer 15", "User Layer 16",
        "User Layer 17", "User Layer 18", "User Layer 19", "User Layer 20", "User Layer 21", "User Layer 22",
        "User Layer 23", "User Layer 24", "User Layer 25", "User Layer 26", "User Layer 27", "User Layer 28",
        "User Layer 29", "User Layer 30", "User Layer 31",
    };
}

TagManager::TagManager(MemoryLabel label) : GlobalGameManager(label), m_DefaultSortingLayerIndex(0)
{
}

const char* TagManager::LayerFieldName(int index)
{
    return kLayerFieldNames[index];
}

void TagManager::ResetSortingLayers()
{
    m_SortingLayers.clear();
    SortingLayerEntry entry;
    entry.name = "Default";
    entry.userID = 0;
    entry.uniqueID = 0;
    m_SortingLayers.push_back(entry);
    m_DefaultSortingLayerIndex = 0;
}

void TagManager::RepairSortingLayers()
{
    bool hasDefault = false;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        hasDefault = hasDefault || entry.userID == 0;
    if (!hasDefault)
    {
        SortingLayerEntry entry;
        entry.name = "Default";
        entry.userID = 0;
        entry.uniqueID = 0;
        m_SortingLayers.insert(m_SortingLayers.begin(), entry);
    }
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultSortingLayerIndex = int(i);
            break;
        }
    }
}

int StringToTag(const std::string& name)
{
    TagTables& tables = Tables();
    auto it = tables.tagIDs.find(name);
    return it == tables.tagIDs.end() ? -1 : it->second;
}

const std::string& TagToString(uint32_t tag)
{
    TagTables& tables = Tables();
    auto it = tables.tagNames.find(tag);
    return it == tables.tagNames.end() ? tables.empty : it->second;
}

int LayerNameToIndex(const std::string& name)
{
    TagTables& tables = Tables();
    auto it = tables.layerIndices.find(name);
    return it == tables.layerIndices.end() ? -1 : it->second;
}

const std::string& LayerToString(uint32_t index)
{
    TagTables& tables = Tables();
    if (index >= uint32_t(TagManager::kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return tables.empty;
    }
    return tables.layerNames[index];
}

void RegisterTag(uint32_t tag, const std::string& name)
{
    TagTables& tables = Tables();
    if (!tables.tagIDs.emplace(name, int32_t(tag)).second && !name.empty())
        LogStringObject("Default GameObject Tag: " + name + " already registered", TagManagerInstanceID());
    if (!tables.tagNames.emplace(tag, name).second)
        LogStringObject("Default GameObject Tag for name: " + name + " already registered", TagManagerInstanceID());
}

void RegisterLayer(uint32_t index, const std::string& name)
{
    TagTables& tables = Tables();
    // Unnamed layers are not looked up by name.
    if (!name.empty() && !tables.layerIndices.emplace(name, int32_t(index)).second)
        LogStringObject("Default GameObject BitMask: " + name + " already registered", TagManagerInstanceID());
    if (index >= uint32_t(TagManager::kLayerCount))
        return;
    if (tables.layerNames[index].empty())
        tables.layerNames[index] = name;
    else
        LogStringObject("Default GameObject BitMask for name: " + name + " already registered", TagManagerInstanceID());
}

void RegisterDefaultTagsAndLayerMasks()
{
    TagTables& tables = Tables();
    tables.tagIDs.clear();
    tables.tagNames.clear();
    tables.layerIndices.clear();
    for (std::string& name : tables.layerNames)
        name.clear();
    if (TagManager* manager = GetTagManagerPtr())
        manager->ResetSortingLayers();

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

int TagManager::GetSortingLayerIndexFromID(uint32_t uniqueID)
{
    if (uniqueID == 0)
        return 0;
    TagManager* manager = GetTagManagerPtr();
    if (manager == nullptr)
        return 0;
    const std::vector<SortingLayerEntry>& layers = manager->GetSortingLayers();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        if (layers[i].uniqueID == uniqueID)
            return int(i) - manager->GetDefaultSortingLayerIndex();
    }
    return 0;
}

std::vector<std::string> GetUserTagNames()
{
    std::vector<std::string> names;
    TagTables& tables = Tables();
    for (auto it = tables.tagNames.lower_bound(TagManager::kFirstUserTag);
         it != tables.tagNames.end() && it->first <= uint32_t(TagManager::kLastUserTag); ++it)
        names.push_back(it->second);
    return names;
}

TagManager* GetTagManagerPtr()
{
    GameManager* manager = GetManagerFromContext(ManagerContext::kTagManager);
    return manager && manager->GetClassID() == ClassID::TagManager ? static_cast<TagManager*>(manager) : nullptr;
}

TagManager& GetTagManager()
{
    return *GetTagManagerPtr();
}
