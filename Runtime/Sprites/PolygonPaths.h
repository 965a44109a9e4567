#pragma once
// A 2D shape as a list of closed paths of points: the polygon collider keeps its outline in one, and a
// sprite's physics shape can fill it.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

class Sprite;

namespace Nerra
{
    class PolygonPaths
    {
    public:
        typedef dynamic_array<Vector2f> Path;

        // One square path of side 2 centred on the origin.
        PolygonPaths();
        void Reset();

        size_t GetPathCount() const { return m_Paths.size(); }
        const Path& GetPath(size_t index) const { return m_Paths[index]; }
        // New paths are empty; surplus paths are dropped.
        void SetPathCount(size_t count);
        // Copies the points into path index; index 0 of an empty list adds the path. Reports an error for
        // any other index outside the list.
        void SetPath(int index, const Vector2f* points, size_t count);
        // Replaces every path by the sprite's physics shape (its outlines without extrusion, moved by the
        // offset); no sprite leaves no path.
        void SetPathsFromSprite(const Sprite* sprite, const Vector2f& offset, float detail, unsigned alphaTolerance,
                                bool holeDetection);

        static const char* GetTypeString() { return "Polygon2D"; }
        // "m_Paths": the path count, then each path's points.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Paths, "m_Paths", 0x200000);
        }

    private:
        std::vector<Path> m_Paths;
    };
}
