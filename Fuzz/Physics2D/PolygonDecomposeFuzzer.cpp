// Arbitrary polygon paths through the 2D decomposition and the convex test into Box2D: the pieces become
// fixtures of a world that is then stepped with a ball dropped on them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Physics2D/Physics2DShapes.h"
#include "box2d/b2_body.h"
#include "box2d/b2_circle_shape.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_world.h"

namespace
{
    // Input: a byte of path count, then per path a byte of point count and that many pairs of raw floats;
    // the first 16 bytes after the header scale and move the matrix.
    struct Reader
    {
        const uint8_t* data;
        size_t size;
        size_t at = 0;
        bool Byte(uint8_t& out)
        {
            if (at >= size)
                return false;
            out = data[at++];
            return true;
        }
        bool Float(float& out)
        {
            if (at + 4 > size)
                return false;
            std::memcpy(&out, data + at, 4);
            at += 4;
            return true;
        }
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader reader{ data, size };
    uint8_t pathCount = 0;
    if (!reader.Byte(pathCount))
        return 0;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    float sx = 1, sy = 1;
    if (reader.Float(sx) && reader.Float(sy))
        matrix.SetScale(Vector3f(sx, sy, 1));
    Nerra::PolygonPaths polygon;
    polygon.SetPathCount(pathCount % 6);
    std::vector<b2Vec2> firstPoints;
    for (size_t p = 0; p < polygon.GetPathCount(); ++p)
    {
        uint8_t count = 0;
        if (!reader.Byte(count))
            break;
        std::vector<Vector2f> points;
        for (int i = 0; i < count % 40; ++i)
        {
            Vector2f point;
            if (!reader.Float(point.x) || !reader.Float(point.y))
                break;
            points.push_back(point);
            if (p == 0)
                firstPoints.push_back(b2Vec2(point.x, point.y));
        }
        polygon.SetPath(int(p), points.data(), points.size());
    }

    b2Vec2 kept[b2_maxPolygonVertices];
    const int keptCount = WeldConvexPolygon(firstPoints.data(), int(firstPoints.size()), kept);
    if (keptCount != 0)
    {
        b2PolygonShape shape;
        shape.Set(kept, keptCount);
        if (shape.m_count < 3)
            __builtin_trap();
    }

    std::vector<b2PolygonShape> pieces;
    DecomposePolygon(polygon, matrix, pieces);
    b2World world(b2Vec2(0, -10));
    b2BodyDef ground;
    b2Body* body = world.CreateBody(&ground);
    for (b2PolygonShape& piece : pieces)
    {
        if (piece.m_count < 3 || piece.m_count > b2_maxPolygonVertices)
            __builtin_trap();
        body->CreateFixture(&piece, 1);
    }
    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.position.Set(0, 2);
    b2Body* ball = world.CreateBody(&ballDef);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    ball->CreateFixture(&circle, 1);
    for (int i = 0; i < 3; ++i)
        world.Step(0.02f, 8, 3);
    return 0;
}
