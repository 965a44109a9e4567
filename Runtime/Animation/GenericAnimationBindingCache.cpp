#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include "Runtime/BaseClasses/ClassRegistry.h"

#include <algorithm>

namespace
{
    bool IsCustomType(int customType)
    {
        return customType > 0 && customType < GenericAnimationBindingCache::kCustomTypeCount;
    }
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    if (!IsCustomType(customType))
        return;
    m_Registrations.push_back({ classID, customType });
    m_CustomBindings[customType] = binding;
}

void GenericAnimationBindingCache::UnregisterIAnimationBinding(int classID, int customType)
{
    if (!IsCustomType(customType))
        return;
    std::erase_if(m_Registrations, [&](const Registration& r) { return r.classID == classID && r.customType == customType; });
    const bool stillRegistered = std::any_of(m_Registrations.begin(), m_Registrations.end(),
        [&](const Registration& r) { return r.customType == customType; });
    if (!stillRegistered)
        m_CustomBindings[customType] = nullptr;
}

IAnimationBinding* GenericAnimationBindingCache::FindBinding(int classID, int customType) const
{
    if (!IsCustomType(customType) || m_CustomBindings[customType] == nullptr)
        return nullptr;
    for (const Registration& r : m_Registrations)
        if (r.customType == customType && (r.classID == classID || IsDerivedFrom(classID, r.classID)))
            return m_CustomBindings[customType];
    return nullptr;
}

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache cache;
    return cache;
}
