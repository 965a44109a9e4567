#include "Runtime/Animation/GenericAnimationBindingCache.h"

void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    m_Bindings[{ classID, customType }] = binding;
}

void GenericAnimationBindingCache::UnregisterIAnimationBinding(int classID, int customType)
{
    m_Bindings.erase({ classID, customType });
}

IAnimationBinding* GenericAnimationBindingCache::FindBinding(int classID, int customType) const
{
    auto found = m_Bindings.find({ classID, customType });
    return found != m_Bindings.end() ? found->second : nullptr;
}

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache cache;
    return cache;
}
