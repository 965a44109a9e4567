/*
 * Keeps lights in a circular intrusive list around a head element and owns the single registry
 * instance. GetLightRegistry creates that instance on first use, while GetLightRegistryPtr may
 * return null.
 */
#include "Runtime/Camera/Lighting/LightRegistry.h"

#include "Runtime/Camera/Lighting/Light.h"

namespace
{
    LightRegistry* s_LightRegistry = nullptr;
}

LightRegistry::~LightRegistry()
{
    // Unlinks from the front until the head stands alone; the lights themselves are not deleted.
    while (m_Head.IsInList())
        m_Head.GetNext()->RemoveFromList();
}

void LightRegistry::AddLight(Light& light)
{
    ListElement& link = light;
    link.InsertBefore(m_Head);
}

void LightRegistry::RemoveLight(Light& light)
{
    ListElement& link = light;
    // An unlinked light is left alone, so m_Removals counts real departures.
    if (link.IsInList())
    {
        link.RemoveFromList();
        ++m_Removals;
    }
}

Light& LightRegistry::FromLink(const ListElement* link)
{
    // Valid for a light's own link, never for End(), which is the bare head.
    return *static_cast<Light*>(const_cast<ListElement*>(link));
}

std::vector<Light*> LightRegistry::GetLights(int type, int layer) const
{
    std::vector<Light*> lights;
    // A layer outside 0 to 31 gives an empty bit, so no light matches.
    const uint32_t bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    for (const ListElement* at = Begin(); at != End(); at = at->GetNext())
    {
        Light& light = FromLink(at);
        if (light.GetType() == type && (light.GetCullingMask() & bit) != 0)
            lights.push_back(&light);
    }
    return lights;
}

int LightRegistry::GetCount() const
{
    int count = 0;
    for (const ListElement* at = Begin(); at != End(); at = at->GetNext())
        ++count;
    return count;
}

void CreateLightRegistry()
{
    if (s_LightRegistry == nullptr)
        s_LightRegistry = new LightRegistry();
}

void DestroyLightRegistry()
{
    delete s_LightRegistry;
    s_LightRegistry = nullptr;
}

LightRegistry* GetLightRegistryPtr() { return s_LightRegistry; }

LightRegistry& GetLightRegistry()
{
    CreateLightRegistry();
    return *s_LightRegistry;
}
