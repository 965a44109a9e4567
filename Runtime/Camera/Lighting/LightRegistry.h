#pragma once
// The engine-wide list of the lights that are active and enabled, in the order they joined: a circular
// intrusive list through each light's own link.

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/LinkedList.h"

class Light;

class LightRegistry
{
public:
    LightRegistry() = default;
    // Clears the links of every light still in the list.
    ~LightRegistry();
    LightRegistry(const LightRegistry&) = delete;
    LightRegistry& operator=(const LightRegistry&) = delete;

    // Unlinks the light first when it is linked, then links it at the end.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    // The lights of the type whose culling mask has the layer's bit, in registry order.
    std::vector<Light*> GetLights(int type, int layer) const;
    bool IsEmpty() const { return !m_Head.IsInList(); }
    int GetCount() const;

    // Walking: Begin() is the first light's link, End() the head.
    const ListElement* Begin() const { return m_Head.GetNext(); }
    const ListElement* End() const { return &m_Head; }
    static Light& FromLink(const ListElement* link);
    // Counts the lights that left the list: what was culled before a change is culled again.
    uint32_t GetRemovalCount() const { return m_Removals; }

private:
    ListElement m_Head;
    uint32_t m_Removals = 0;
};

void CreateLightRegistry();
void DestroyLightRegistry();
// Null outside the registry's life.
LightRegistry* GetLightRegistryPtr();
LightRegistry& GetLightRegistry();
