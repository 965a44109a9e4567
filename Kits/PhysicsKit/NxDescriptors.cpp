// The kit's value types and descriptor checks, shared by every backend of the interface.
#include "Kits/PhysicsKit/NxPhysics.h"
#include "Kits/PhysicsKit/NxStridedReads.h"

#include <cstring>

// Converts between rotation matrices and quaternions, grows bounding boxes, decides whether
// descriptors hold usable values, and walks a packed contact stream. The checks nest: an actor's
// check runs those of its shapes and its body, and the box, sphere and capsule checks end in the
// common shape check. The stream iterator makes one forward pass with a single cursor. Its three
// step methods must be nested as pair, patch, point, and each outer step first reads past what the
// inner ones left.
void NxMat33::fromQuat(const NxQuat& q)
{
    const NxReal x = q.x, y = q.y, z = q.z, w = q.w;
    // The quaternion must have unit length, since nothing here normalises it. For (0, 0, 0.7071,
    // 0.7071) this entry is 1 - 2 * 0.5 = 0 and m[1][0] is 1: a quarter turn about z that takes x
    // to y.
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[0][1] = 2 * (x * y - w * z);
    m[0][2] = 2 * (x * z + w * y);
    m[1][0] = 2 * (x * y + w * z);
    m[1][1] = 1 - 2 * (x * x + z * z);
    m[1][2] = 2 * (y * z - w * x);
    m[2][0] = 2 * (x * z - w * y);
    m[2][1] = 2 * (y * z + w * x);
    m[2][2] = 1 - 2 * (x * x + y * y);
}

void NxMat33::toQuat(NxQuat& q) const
{
    // For a rotation the trace is 4w² - 1. Each branch divides by four times a component that is
    // at least 1/2 in size, so s stays at 2 or more and the division keeps its precision.
    const NxReal trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0)
    {
        NxReal s = std::sqrt(trace + 1) * 2;
        q = { (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4 };
    }
    else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
    {
        // A half turn about x has the diagonal 1, -1, -1 and the trace -1, so s = sqrt(4) * 2 = 4
        // and q = (1, 0, 0, 0). Dividing by w would mean dividing by zero here.
        NxReal s = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
        q = { s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s };
    }
    else if (m[1][1] > m[2][2])
    {
        NxReal s = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
        q = { (m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s };
    }
    else
    {
        NxReal s = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
        q = { (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[1][0] - m[0][1]) / s };
    }
}

bool NxMat33::isFinite() const
{
    for (const auto& row : m)
        for (NxReal v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

void NxBounds3::include(const NxVec3& v)
{
    // The stored bound comes first on purpose: std::min and std::max return their first argument
    // when the comparison fails, so a NaN coordinate leaves the box as it was. Starting from the
    // empty box, the first point becomes both corners.
    min = { std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z) };
    max = { std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z) };
}

void NxBounds3::combine(const NxBounds3& b)
{
    // An empty box holds its corners inverted at plus and minus NX_MAX_REAL. Including them as
    // points would stretch this box over the whole range.
    if (b.isEmpty())
        return;
    include(b.min);
    include(b.max);
}

bool NxSceneDesc::isValid() const
{
    return gravity.isFinite() && std::isfinite(maxTimestep) && maxTimestep > 0 && maxIter >= 1 &&
           (timeStepMethod == NX_TIMESTEP_FIXED || timeStepMethod == NX_TIMESTEP_VARIABLE);
}

// Relies on the valid modes lying without gaps between these two enumerators.
static bool IsCombineMode(NxCombineMode mode) { return mode >= NX_CM_AVERAGE && mode <= NX_CM_MAX; }

bool NxMaterialDesc::isValid() const
{
    for (NxReal v : { dynamicFriction, staticFriction, dynamicFrictionV, staticFrictionV })
        if (!std::isfinite(v) || v < 0)
            return false;
    // The direction needs only finite components; its length is not checked.
    return std::isfinite(restitution) && restitution >= 0 && restitution <= 1 && dirOfAnisotropy.isFinite() &&
           IsCombineMode(frictionCombineMode) && IsCombineMode(restitutionCombineMode);
}

bool NxShapeDesc::isValid() const
{
    if (!localPose.isFinite() || group >= NX_NUM_COLLISION_GROUPS || materialIndex == 0xFFFF)
        return false;
    // -1 is the one negative skin width let through, so -0.5 is refused.
    if (!std::isfinite(skinWidth) || (skinWidth < 0 && skinWidth != -1))
        return false;
    return std::isfinite(density) && std::isfinite(mass);
}

bool NxBoxShapeDesc::isValid() const
{
    // A zero dimension passes, while a sphere or capsule needs a radius above 0. The base check is
    // called by its qualified name because a plain isValid() would call this method again.
    return dimensions.isFinite() && dimensions.x >= 0 && dimensions.y >= 0 && dimensions.z >= 0 &&
           NxShapeDesc::isValid();
}

bool NxSphereShapeDesc::isValid() const { return std::isfinite(radius) && radius > 0 && NxShapeDesc::isValid(); }

bool NxCapsuleShapeDesc::isValid() const
{
    return std::isfinite(radius) && radius > 0 && std::isfinite(height) && height > 0 && NxShapeDesc::isValid();
}

bool NxSimpleTriangleMesh::isValid() const
{
    if (numVertices == 0 || numTriangles == 0 || points == nullptr || triangles == nullptr)
        return false;
    // A stride may exceed the 12 bytes of three values, which lets other data sit between the
    // elements, but a smaller one would make them overlap.
    if (pointStrideBytes < 3 * sizeof(NxReal) || triangleStrideBytes < 3 * sizeof(NxU32))
        return false;
    // These two calls go through the arrays, so the null, count and stride checks must come first.
    return nxread::IndicesInRange(triangles, triangleStrideBytes, false, numTriangles, numVertices) &&
           nxread::PointsAreFinite(points, numVertices, pointStrideBytes);
}

bool NxBodyDesc::isValid() const
{
    if (!massLocalPose.isFinite() || !massSpaceInertia.isFinite() || !linearVelocity.isFinite() ||
        !angularVelocity.isFinite())
        return false;
    // Zero inertia is accepted here; NxActorDesc::isValid is stricter when the actor has no
    // shapes.
    if (massSpaceInertia.x < 0 || massSpaceInertia.y < 0 || massSpaceInertia.z < 0)
        return false;
    for (NxReal v : { mass, wakeUpCounter, linearDamping, angularDamping, CCDMotionThreshold, sleepDamping })
        if (!std::isfinite(v) || v < 0)
            return false;
    // These four also take exactly -1, unlike the values in the loop above.
    for (NxReal v : { maxAngularVelocity, sleepLinearVelocity, sleepAngularVelocity, sleepEnergyThreshold })
        if (!std::isfinite(v) || (v < 0 && v != -1))
            return false;
    return solverIterationCount >= 1 && solverIterationCount <= 255;
}

bool NxActorDesc::isValid() const
{
    if (!globalPose.isFinite() || !std::isfinite(density) || density < 0)
        return false;
    for (const NxShapeDesc* shape : shapes)
        if (!shape || !shape->isValid())
            return false;
    // The body is optional. One with mass 5 and inertia (1, 1, 0) passes its own check, yet fails
    // below if the actor has no shapes.
    if (body)
    {
        if (!body->isValid())
            return false;
        // A body without shapes cannot take its mass from them.
        if (shapes.empty() && (body->mass <= 0 || body->massSpaceInertia.x <= 0 || body->massSpaceInertia.y <= 0 ||
                                  body->massSpaceInertia.z <= 0))
            return false;
    }
    return true;
}

// ---- Contact streams ------------------------------------------------------------------------------
// Layout, in 32-bit words: the pair count; per pair the two shape pointers (two words each), the pair's
// flags and its patch count; per patch the normal (three floats) and its point count; per point the
// position (three floats) and the separation.

static NxReal WordToFloat(NxU32 w)
{
    NxReal f;
    // Copies the bits instead of converting the number: 0x3F800000 becomes 1.0, not 1065353216.
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// Keeps a pointer into the caller's stream, which must outlive the iterator. A null stream is not
// read.
NxContactStreamIterator::NxContactStreamIterator(const NxU32* stream) : m_Cursor(stream)
{
    if (m_Cursor)
        m_NumPairs = m_PairsLeft = *m_Cursor++;
}

static NxShape* ReadPointer(const NxU32*& cursor)
{
    // The low word comes first. The high word is widened before the shift, as shifting a 32-bit
    // value by 32 is undefined.
    uint64_t bits = uint64_t(cursor[0]) | (uint64_t(cursor[1]) << 32);
    cursor += 2;
    return reinterpret_cast<NxShape*>(static_cast<uintptr_t>(bits));
}

// Pairs vary in length, so the next header is found only by reading through the current pair. One
// patch with two points takes 6 + 4 + 2 * 4 = 18 words.
bool NxContactStreamIterator::goNextPair()
{
    // Skip what is left of the current pair.
    while (goNextPatch())
        while (goNextPoint())
        {
        }
    if (m_PairsLeft == 0)
        return false;
    --m_PairsLeft;
    m_Shapes[0] = ReadPointer(m_Cursor);
    m_Shapes[1] = ReadPointer(m_Cursor);
    m_PairFlags = *m_Cursor++;
    m_NumPatches = m_PatchesLeft = *m_Cursor++;
    // No patch has been entered yet; without this m_NumPoints would still show the previous pair's
    // last patch.
    m_NumPoints = m_PointsLeft = 0;
    return true;
}

NxShape* NxContactStreamIterator::getShape(int index) const
{
    // The index is 0 or 1. The flag has to be tested because m_Shapes keeps the raw pointer even
    // for a deleted shape.
    const NxU32 deleted = index == 0 ? NX_CONTACT_SHAPE0_DELETED : NX_CONTACT_SHAPE1_DELETED;
    return (m_PairFlags & deleted) ? nullptr : m_Shapes[index & 1];
}

bool NxContactStreamIterator::goNextPatch()
{
    // Unread points lie between the cursor and the next patch header, so they are consumed first.
    while (goNextPoint())
    {
    }
    if (m_PatchesLeft == 0)
        return false;
    --m_PatchesLeft;
    m_PatchNormal = { WordToFloat(m_Cursor[0]), WordToFloat(m_Cursor[1]), WordToFloat(m_Cursor[2]) };
    // The count is a plain integer word, unlike the three floats before it.
    m_NumPoints = m_PointsLeft = m_Cursor[3];
    m_Cursor += 4;
    return true;
}

bool NxContactStreamIterator::goNextPoint()
{
    // Stops at the end of the current patch and leaves the last point and separation in place.
    if (m_PointsLeft == 0)
        return false;
    --m_PointsLeft;
    m_Point = { WordToFloat(m_Cursor[0]), WordToFloat(m_Cursor[1]), WordToFloat(m_Cursor[2]) };
    m_Separation = WordToFloat(m_Cursor[3]);
    m_Cursor += 4;
    return true;
}

