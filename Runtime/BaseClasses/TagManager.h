#pragma once
// Tag and layer names (process-wide tables) and the sorting layers of the TagManager.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/StringUtilities.h"

struct SortingLayerEntry
{
    std::string name;
    uint32_t userID = 1;
    uint32_t uniqueID = 1;
    uint8_t flag = 0;  // not serialized

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(userID, "userID");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

class TagManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::TagManager;
    enum { kFirstUserTag = 20000, kLastUserTag = 30000, kLayerCount = 32 };

    explicit TagManager(MemoryLabel label);

    // The renderers' stored sorting layer id as a position relative to the default layer; 0 for id 0
    // or an unknown id.
    static int GetSortingLayerIndexFromID(uint32_t uniqueID);

    int GetClassID() const override { return kClassID; }
    // The manager's own per-pass operation; nothing to do.
    virtual void Update() {}

    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    std::vector<SortingLayerEntry>& GetSortingLayersInternal() { return m_SortingLayers; }
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }
    // One "Default" entry (userID and uniqueID 0) at index 0.
    void ResetSortingLayers();
    // "Default" at the front when no entry has userID 0; the default index from the entries.
    void RepairSortingLayers();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    static const char* LayerFieldName(int index);

    std::vector<SortingLayerEntry> m_SortingLayers;
    int m_DefaultSortingLayerIndex;
};

// Tag ids and names; -1 and the empty string for unknown ones (the empty layer name is unknown).
int StringToTag(const std::string& name);
const std::string& TagToString(uint32_t tag);
int LayerNameToIndex(const std::string& name);
// 0..31; any other index reports "Layer index out of bounds".
const std::string& LayerToString(uint32_t index);
void RegisterTag(uint32_t tag, const std::string& name);
void RegisterLayer(uint32_t index, const std::string& name);
void RegisterDefaultTagsAndLayerMasks();
// The names of the user tags (20000..30000) in ascending id order.
std::vector<std::string> GetUserTagNames();

TagManager& GetTagManager();
TagManager* GetTagManagerPtr();

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsReading())
    {
        RegisterDefaultTagsAndLayerMasks();
        std::vector<std::string> tags;
        transfer.Transfer(tags, "tags", 0x800);
        for (size_t i = 0; i < tags.size(); ++i)
            RegisterTag(uint32_t(kFirstUserTag + i), tags[i]);
        for (int i = 0; i < kLayerCount; ++i)
        {
            std::string name;
            transfer.Transfer(name, LayerFieldName(i), i < 8 ? 0x10 : 0);
            if (i >= 8)
                RegisterLayer(uint32_t(i), name);
        }
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        transfer.Align();
        RepairSortingLayers();
    }
    else
    {
        std::vector<std::string> tags = GetUserTagNames();
        if (tags.empty() || !tags.back().empty())
            tags.push_back(std::string());
        transfer.Transfer(tags, "tags", 0x800);
        for (int i = 0; i < kLayerCount; ++i)
        {
            std::string name = LayerToString(uint32_t(i));
            transfer.Transfer(name, LayerFieldName(i), i < 8 ? 0x10 : 0);
        }
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        transfer.Align();
    }
}
