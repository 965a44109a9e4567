/*
 * Gives particles a start position and direction from an emitter shape or a mesh surface, and
 * computes a box that bounds them. Start draws a point and direction in the emitter's own space
 * for each particle from firstIndex on, and ApplyPlacement scales, transforms and writes them to
 * the buffer. Mesh placement reads tables that PrepareMesh copies from the first sub-mesh, so they
 * have to be rebuilt when the mesh changes. Random values are used up in a fixed order, so adding
 * or swapping a draw changes the placements that follow.
 */
#include "Runtime/ParticleSystem/ShapeModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/InitialModule.h"

ShapeModule::ShapeModule() : ParticleSystemModule(true)
{
    // Gives the generator a defined state until ResetSeed replaces it.
    random.Seed(0);
}

ShapeModule::~ShapeModule()
{
    // The node lives inside this module, so it must not stay linked in a mesh's user list after
    // the module is gone.
    m_MeshUserNode.RemoveFromList();
}

void ShapeModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    random.Seed(ChooseRandomSeed(settings));
}

void ShapeModule::AwakeAfterLoad(Object& owner, const ParticleSystemMainSettings& settings)
{
    // The node has to leave the list of the previous mesh before it joins that of the new one.
    // m_CachedMesh is then set ahead of PrepareMesh, which reads it.
    m_MeshUserNode.RemoveFromList();
    m_Owner = &owner;
    m_MeshUserNode.SetData(&owner);
    m_CachedMesh = m_Mesh;
    if (m_CachedMesh != nullptr)
        m_CachedMesh->AddObjectUser(m_MeshUserNode);
    PrepareMesh();
    ResetSeed(settings);
}

// With the pointer and tables cleared, PlaceOnMesh answers false and Start leaves the particles as
// they are.
void ShapeModule::OnMeshDeleted()
{
    m_CachedMesh = nullptr;
    m_MeshUserNode.RemoveFromList();
    m_Vertices.clear();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
}

void ShapeModule::PrepareMesh()
{
    // Emptied first, so that every early return below leaves tables PlaceOnMesh refuses.
    m_Vertices.clear();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return;

    dynamic_array<uint32_t> indices(kMemTempAlloc);
    if (!mesh->GetIndices(indices, 0))
        return;
    const int topology = mesh->GetSubMesh(0).topology;
    if (topology == kMeshTopologyTriangleStrip)
    {
        dynamic_array<uint32_t> list(kMemTempAlloc);
        // Sized for the counted triangles first, then cut to the number StripToTriangles returns,
        // so that the code below can read plain triples.
        list.resize_uninitialized(CountTrianglesInStrip(indices.data(), indices.size()) * 3);
        list.resize_uninitialized(StripToTriangles(indices.data(), indices.size(), list.data()));
        indices.swap(list);
    }
    else if (topology != kMeshTopologyTriangles)
    {
        return;  // no mesh for other topologies
    }

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    mesh->GetVertices(positions);
    mesh->GetNormals(normals);
    mesh->GetColors32(colors);
    const size_t vertexCount = positions.size();
    m_Vertices.resize_uninitialized(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
    {
        ParticleShapeVertex& vertex = m_Vertices[i];
        vertex.position = positions[i];
        // A mesh without one normal or colour per vertex gets defaults. White leaves the
        // particle's colour unchanged, while a zero normal ends as zero velocity unless a random
        // direction replaces it.
        vertex.normal = normals.size() == vertexCount ? normals[i] : Vector3f(0.0f, 0.0f, 0.0f);
        vertex.color = colors.size() == vertexCount ? colors[i] : ColorRGBA32(255, 255, 255, 255);
    }

    const size_t triangleCount = indices.size() / 3;
    m_Triangles.reserve(triangleCount);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t* tri = &indices[t * 3];
        // A triangle naming a vertex the mesh lacks is left out.
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount || vertexCount > 65536)
            continue;
        const Vector3f& a = positions[tri[0]];
        ParticleShapeTriangle triangle;
        // Half the cross product's length: edges (2, 0, 0) and (0, 3, 0) give 6 / 2 = 3.
        triangle.area = 0.5f * Magnitude(Cross(positions[tri[1]] - a, positions[tri[2]] - a));
        // The indices fit 16 bits because the test above admits them only when vertexCount is at
        // most 65536. A larger mesh ends up with no triangles, which turns off every placement
        // mode.
        for (int k = 0; k < 3; ++k)
            triangle.indices[k] = uint16_t(tri[k]);
        m_Triangles.push_back(triangle);
    }
    // Largest first lets the linear search in PlaceOnMesh stop early. The stable sort keeps equal
    // areas in mesh order, so the same draw picks the same triangle.
    std::stable_sort(m_Triangles.begin(), m_Triangles.end(),
        [](const ParticleShapeTriangle& l, const ParticleShapeTriangle& r) { return l.area > r.area; });
    // Summed in the order PlaceOnMesh adds them, so both sums round alike.
    for (const ParticleShapeTriangle& triangle : m_Triangles)
        m_TotalArea += triangle.area;
}

namespace
{
    const float kTwoPi = 6.28318530718f;
    const float kDirectionEpsilon = 1e-5f;
    const float kAxisEpsilonSquared = 0.01f;

    float Angle(float u) { return kTwoPi * (1.0f - u); }

    // z' = 1 - 2a for the cosine and phi from b.
    Vector3f UnitSphere(float a, float b)
    {
        // A sphere's area between two heights depends only on their distance, so an even z spreads
        // points evenly. With a = 0.25, z is 0.5 and rho about 0.866.
        const float z = 1.0f - 2.0f * a;
        // Rounding could make 1 - z * z slightly negative, and its root NaN.
        const float rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float phi = Angle(b);
        return Vector3f(rho * std::cos(phi), rho * std::sin(phi), z);
    }

    // Vectors of length 1e-5 or less become zero, which avoids dividing by nearly nothing.
    Vector3f NormalizeOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > kDirectionEpsilon ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
    }

    // The + 1 lets a mesh value of 255 keep the particle's value exactly, while 0 still gives 0.
    // Mesh 127 and particle 200 give 128 * 200 / 256 = 100.
    uint8_t MultiplyChannel(uint8_t mesh, uint8_t particle) { return uint8_t((int(mesh) + 1) * int(particle) / 256); }

    // Rounds to the nearest step, so 0.5 becomes 128. The clamp catches weighted sums that
    // rounding puts just above 1.
    uint8_t UnitToByte(float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }
}

Vector3f ShapeModule::DiscPoint()
{
    const float a = Draw01();
    const float b = Draw01();
    // The root spreads points evenly by area: the inner half of the radius holds a quarter of the
    // disc, and a = 0.75 gives r = 0.5.
    const float r = std::sqrt(1.0f - a);
    const float phi = Angle(b);
    return Vector3f(r * std::cos(phi), r * std::sin(phi), 0.0f);
}

Vector3f ShapeModule::RimPoint()
{
    const float phi = Angle(Draw01());
    return NormalizeOrZero(Vector3f(std::cos(phi), std::sin(phi), 0.0f));
}

// On false the outputs are untouched. Vertex mode picks among all vertices alike; the other modes
// pick a triangle by area first.
bool ShapeModule::PlaceOnMesh(Vector3f& position, Vector3f& direction, ColorRGBA32& color)
{
    if (m_CachedMesh == nullptr || m_Vertices.empty() || m_Triangles.empty())
        return false;
    if (placementMode == kPlaceVertex)
    {
        const ParticleShapeVertex& vertex = m_Vertices[random.Draw() % uint32_t(m_Vertices.size())];
        position = vertex.position;
        direction = vertex.normal;
        color = vertex.color;
        return true;
    }
    // The first triangle whose running sum reaches the target wins, so the chance follows the
    // area. With areas 3 and 1, a draw of 0.5 gives target 2 and the first triangle; 0.9 gives 3.6
    // and the second.
    const float target = Draw01() * m_TotalArea;
    // The last triangle stands if no running sum reaches the target.
    size_t picked = m_Triangles.size() - 1;
    float sum = 0.0f;
    for (size_t t = 0; t < m_Triangles.size(); ++t)
    {
        sum += m_Triangles[t].area;
        if (sum >= target)
        {
            picked = t;
            break;
        }
    }
    float weights[3];
    weights[0] = Draw01();
    weights[1] = Draw01();
    // Two draws cover a square, and the half outside the triangle is folded back in. Weights 0.8
    // and 0.6 become 0.2 and 0.4, leaving 0.4 for the third corner.
    if (weights[0] + weights[1] > 1.0f)
    {
        weights[0] = 1.0f - weights[0];
        weights[1] = 1.0f - weights[1];
    }
    weights[2] = 1.0f - weights[0] - weights[1];
    if (placementMode == kPlaceEdge)
    {
        // Removing one corner's weight puts the point on the opposite edge, and sharing it between
        // the other two keeps the sum at 1: (0.2, 0.4, 0.4) without the first is (0, 0.5, 0.5).
        // The min guards the index against a draw of 1.
        const int dropped = std::min(2, int(Draw01() * 3.0f));
        const float half = weights[dropped] * 0.5f;
        weights[dropped] = 0.0f;
        weights[(dropped + 1) % 3] += half;
        weights[(dropped + 2) % 3] += half;
    }
    const ParticleShapeTriangle& triangle = m_Triangles[picked];
    position = Vector3f(0.0f, 0.0f, 0.0f);
    direction = Vector3f(0.0f, 0.0f, 0.0f);
    float channels[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (int k = 0; k < 3; ++k)
    {
        const ParticleShapeVertex& vertex = m_Vertices[triangle.indices[k]];
        position += vertex.position * weights[k];
        // The blended normal need not have unit length; ApplyPlacement normalizes it.
        direction += vertex.normal * weights[k];
        const uint8_t bytes[4] = { vertex.color.r, vertex.color.g, vertex.color.b, vertex.color.a };
        for (int c = 0; c < 4; ++c)
            channels[c] += weights[k] * (float(bytes[c]) / 255.0f);
    }
    color = ColorRGBA32(UnitToByte(channels[0]), UnitToByte(channels[1]), UnitToByte(channels[2]), UnitToByte(channels[3]));
    return true;
}

// The buffer must already hold each particle's velocity, whose length is kept as the speed, and
// for meshes its colour, which is multiplied. Particles that reach a continue stay unchanged.
void ShapeModule::Start(const ParticleSystemRuntimeState& state, ParticleBuffer& buffer, const Matrix4x4f& matrix,
    size_t firstIndex)
{
    const float theta = angle / 360.0f * kTwoPi;
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::cos(theta);
    const size_t count = buffer.GetParticleCount();
    for (size_t i = firstIndex; i < count; ++i)
    {
        Vector3f position(0.0f, 0.0f, 0.0f);
        Vector3f direction(0.0f, 0.0f, 1.0f);
        // A copy per particle, because the cone cases turn it off.
        bool withRandomDirection = randomDirection;
        switch (type)
        {
        case kShapeSphere:
        case kShapeHemiSphere:
        {
            const float a = Draw01();
            const float b = Draw01();
            // Volume grows with the cube of the radius, so the cube root spreads points evenly: a
            // draw of 0.125 gives half the radius.
            const float s = std::cbrt(Draw01());
            Vector3f p = UnitSphere(a, b);
            // Mirroring the lower half upward keeps the spread even without drawing again.
            if (type == kShapeHemiSphere)
                p.z = std::fabs(p.z);
            position = p * (radius * s);
            direction = position;
            break;
        }
        case kShapeSphereShell:
        case kShapeHemiSphereShell:
        {
            const float a = Draw01();
            const float b = Draw01();
            Vector3f p = UnitSphere(a, b);
            if (type == kShapeHemiSphereShell)
                p.z = std::fabs(p.z);
            position = p * radius;
            direction = position;
            break;
        }
        case kShapeCone:
        case kShapeConeShell:
        {
            const Vector3f q = type == kShapeCone ? DiscPoint() : RimPoint();
            position = q * radius;
            const Vector3f d = randomDirection ? DiscPoint() : q;
            // The tilt grows with the distance of d from the centre: the centre goes straight
            // along z, and the rim leans by the full angle. At 30 degrees, d = (1, 0, 0) gives
            // (0.5, 0, 0.866).
            direction = Vector3f(d.x * sinTheta, d.y * sinTheta, cosTheta);
            // The random direction was already chosen within the cone; left on, ApplyPlacement
            // would replace it with one from the whole sphere.
            withRandomDirection = false;
            break;
        }
        case kShapeBox:
        {
            const float a = Draw01();
            const float b = Draw01();
            const float c = Draw01();
            // Maps each draw to minus half to plus half the side: boxX = 4 and a = 0.25 give x =
            // 1. The direction stays along z.
            position = Vector3f(boxX * 0.5f * (1.0f - 2.0f * a), boxY * 0.5f * (1.0f - 2.0f * b),
                boxZ * 0.5f * (1.0f - 2.0f * c));
            break;
        }
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
        {
            const Vector3f q = type == kShapeConeVolume ? DiscPoint() : RimPoint();
            // Normalized before use, so that the draw times length is the true distance travelled
            // along the slant.
            const Vector3f d = NormalizeOrZero(Vector3f(q.x * sinTheta, q.y * sinTheta, cosTheta));
            position = q * radius + d * (Draw01() * length);
            direction = d;
            break;
        }
        case kShapeMesh:
        {
            ColorRGBA32 meshColor;
            if (!PlaceOnMesh(position, direction, meshColor))
                continue;
            ColorRGBA32& c = buffer.color[i];
            c = ColorRGBA32(MultiplyChannel(meshColor.r, c.r), MultiplyChannel(meshColor.g, c.g),
                MultiplyChannel(meshColor.b, c.b), MultiplyChannel(meshColor.a, c.a));
            break;
        }
        default:
            continue;
        }
        ApplyPlacement(matrix, state.emitterScale, buffer, i, position, direction, withRandomDirection);
    }
}

void ShapeModule::ApplyPlacement(const Matrix4x4f& matrix, const Vector3f& emitterScale, ParticleBuffer& buffer,
    size_t index, Vector3f position, Vector3f direction, bool withRandomDirection)
{
    if (withRandomDirection)
    {
        const float a = Draw01();
        const float b = Draw01();
        direction = UnitSphere(a, b);
    }
    direction = NormalizeOrZero(direction);
    // The emitter scale stretches the position only; the direction stays a unit vector or zero.
    position = Scale(position, emitterScale);
    buffer.position[index] += matrix.MultiplyVector3(position);
    // Takes the speed from the old velocity before overwriting it. The position above is added to
    // what the buffer holds.
    buffer.velocity[index] = matrix.MultiplyVector3(direction) * Magnitude(buffer.velocity[index]);
    if (buffer.usesAxisOfRotation)
    {
        const Vector3f forward(0.0f, 0.0f, 1.0f);
        Vector3f axis = Cross(forward, direction);
        // For a unit direction the cross product's length is the sine of its angle to z, so the
        // limit of 0.01 on the square means about 5.7 degrees. Nearer than that the axis would be
        // ill-defined, so the position is tried, then the y axis.
        if (SqrMagnitude(axis) <= kAxisEpsilonSquared)
        {
            axis = Cross(forward, position);
            if (SqrMagnitude(axis) <= kAxisEpsilonSquared)
                axis = Vector3f(0.0f, 1.0f, 0.0f);
        }
        buffer.axisOfRotation[index] = Normalize(axis);
    }
}

// Combines a box of start positions with a box of directions stretched by the travel distances.
// The result is in the emitter's space, before the matrix Start applies.
void ShapeModule::ExpandBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& emitterScale, float minTravel,
    float maxTravel) const
{
    const float theta = angle / 360.0f * kTwoPi;
    const float sinTheta = std::sin(theta);
    const float r = radius;
    // This cube suits the full spheres, which take the default branch; the other cases narrow or
    // replace it.
    Vector3f emin(-r, -r, -r), emax(r, r, r);
    switch (type)
    {
    case kShapeHemiSphere:
    case kShapeHemiSphereShell:
        emin.z = 0.0f;
        break;
    case kShapeCone:
    case kShapeConeShell:
        emin.z = emax.z = 0.0f;
        break;
    case kShapeBox:
        emax = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
        emin = -emax;
        break;
    case kShapeMesh:
        if (m_CachedMesh != nullptr)
        {
            // Uses the same sub-mesh that PrepareMesh samples.
            const AABB& box = m_CachedMesh->GetSubMeshCount() != 0 ? m_CachedMesh->GetSubMesh(0).localAABB : AABB::zero;
            emin = box.m_Center - box.m_Extent;
            emax = box.m_Center + box.m_Extent;
        }
        else
        {
            emin = emax = Vector3f(0.0f, 0.0f, 0.0f);
        }
        break;
    case kShapeConeVolume:
    case kShapeConeVolumeShell:
    {
        // A rim particle leans by the full angle, so it gets furthest sideways: radius 1, length 4
        // and 30 degrees give 1 + 4 * 0.5 = 3.
        const float wide = r + length * sinTheta;
        emin = Vector3f(-wide, -wide, 0.0f);
        emax = Vector3f(wide, wide, length * std::cos(theta));
        break;
    }
    default:
        break;
    }
    emin = Scale(emin, emitterScale);
    emax = Scale(emax, emitterScale);

    const bool cone = type == kShapeCone || type == kShapeConeShell;
    Vector3f dmin(-1.0f, -1.0f, -1.0f), dmax(1.0f, 1.0f, 1.0f);
    if (randomDirection)
    {
        // Start keeps the random directions of these two cone types within the angle; other shapes
        // draw from the whole sphere, so their directions span -1 to 1.
        if (cone)
        {
            dmin = Vector3f(-sinTheta, -sinTheta, 0.0f);
            dmax = Vector3f(sinTheta, sinTheta, 1.0f);
        }
        else
        {
            minTravel = std::fabs(minTravel);
            maxTravel = std::fabs(maxTravel);
        }
    }
    else
    {
        switch (type)
        {
        case kShapeHemiSphere:
        case kShapeHemiSphereShell:
            dmin.z = 0.0f;
            break;
        case kShapeBox:
            // Box particles all leave along z, so both limits coincide.
            dmin = dmax = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        case kShapeCone:
        case kShapeConeShell:
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
            dmin = Vector3f(-sinTheta, -sinTheta, 0.0f);
            dmax = Vector3f(sinTheta, sinTheta, 1.0f);
            break;
        default:
            break;
        }
    }
    // Writes both corners outright, whatever they held before. lo and hi are candidates
    // themselves, so the start box is always included. For a box shape with hi = 0.5 along z and a
    // maxTravel of 3, hi + maxTravel * dhi gives 3.5.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float lo = emin[axis], hi = emax[axis], dlo = dmin[axis], dhi = dmax[axis];
        boxMin[axis] = std::min({ minTravel * dhi, minTravel * dlo, lo + maxTravel * dlo, lo });
        boxMax[axis] = std::max({ hi, hi + maxTravel * dhi, minTravel * dlo, minTravel * dhi });
    }
}
