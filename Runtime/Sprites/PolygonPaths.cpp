#include "Runtime/Sprites/PolygonPaths.h"

#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Utilities/Log.h"

namespace Nerra
{
    PolygonPaths::PolygonPaths() { Reset(); }

    void PolygonPaths::Reset()
    {
        m_Paths.assign(1, Path{Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)});
    }

    void PolygonPaths::SetPathCount(size_t count) { m_Paths.resize(count); }

    void PolygonPaths::SetPath(int index, const Vector2f* points, size_t count)
    {
        if (index == 0 && m_Paths.empty())
            m_Paths.resize(1);
        if (index < 0 || size_t(index) >= m_Paths.size())
        {
            ErrorString("Failed setting path. Index is out of bounds.");
            return;
        }
        m_Paths[index].assign(points, points + count);
    }

    void PolygonPaths::SetPathsFromSprite(const Sprite* sprite, const Vector2f& offset, float detail,
                                          unsigned alphaTolerance, bool holeDetection)
    {
        if (sprite == nullptr)
        {
            m_Paths.clear();
            return;
        }
        sprite->GetPhysicsShape(m_Paths, offset, detail, alphaTolerance, holeDetection);
    }
}
