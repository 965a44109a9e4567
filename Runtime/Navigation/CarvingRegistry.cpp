#include "Runtime/Navigation/CarvingRegistry.h"

#include <cstring>

#include "Runtime/Navigation/NavMeshObstacle.h"

CarvingRegistry::CarvingRegistry()
    : m_Records(kMemNavigation)
    , m_DirtyBounds(kMemNavigation)
{
}

void CarvingRegistry::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    handle = int(m_Records.size());
    CarveRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.obstacle = &obstacle;
    m_Records.push_back(record);
}

void CarvingRegistry::RemoveObstacle(int& handle)
{
    if (handle < 0 || size_t(handle) >= m_Records.size())
    {
        handle = -1;
        return;
    }
    m_DirtyBounds.push_back({ m_Records[size_t(handle)].boundsMin, m_Records[size_t(handle)].boundsMax });
    const size_t last = m_Records.size() - 1;
    if (size_t(handle) != last)
    {
        m_Records[size_t(handle)] = m_Records[last];
        m_Records[size_t(handle)].obstacle->SetCarvingHandle(handle);
    }
    m_Records.pop_back();
    handle = -1;
}
