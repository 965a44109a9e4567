/*
 * Turns particles into view-space quads and, when asked, sorts the particles in place beforehand.
 * SetupParticleRenderContext has to run first, since the size limit, tile sizes, axes and normal
 * terms it stores are read by the generators. GenerateParticleQuads picks one generator, which
 * works out four corner positions and directions per particle and leaves the vertices to
 * WriteQuad. Sorting builds integer keys, orders them, then moves the particles by swaps; it
 * belongs before the quads because those are written in particle order. Positions come out in view
 * space, normals in world space.
 */
#include "Runtime/ParticleSystem/ParticleQuads.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleRenderData.h"

namespace
{
    const float kDegreesToRadians = 0.017453292f;
    // 1 / sqrt(2): billboard corner directions have length sqrt(2), and this brings their normals
    // back to unit length.
    const float kBillboardNormalScale = 0.70710677f;
    const float kQuarterPi = 0.7853982f;
    const float kAxisEpsilon = 1e-5f;
    const float kSortKeyScale = 40000.0f;
    const size_t kStackKeyBytes = 2000;
    const ptrdiff_t kInsertionRun = 16;

    // The rotation part of m times v, and of its transpose.
    Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v) { return m.MultiplyVector3(v); }
    // For a pure rotation the transpose is the inverse, so with the view matrix this takes a
    // view-space direction back to world space.
    Vector3f RotateTransposed(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(1, 0) * v.y + m.Get(2, 0) * v.z,
            m.Get(0, 1) * v.x + m.Get(1, 1) * v.y + m.Get(2, 1) * v.z,
            m.Get(0, 2) * v.x + m.Get(1, 2) * v.y + m.Get(2, 2) * v.z);
    }

    // Vectors of length 1e-5 or less become zero, so a degenerate axis flattens the quads instead
    // of filling them with NaN.
    Vector3f NormalizedOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > kAxisEpsilon ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
    }

    // The corners of a particle's tile and of the next one; the whole texture without frames.
    struct TileCorners
    {
        float uA, vA, uB, vB, width, height, blend;
    };

    TileCorners ComputeTile(const ParticleRenderContext& context, const ParticleRenderData& data, size_t i)
    {
        if (!context.hasFrames)
            return { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f };
        const float f = data.frames[i] * context.totalTiles;
        // Frames are in [0, 1); a damaged one must not make the conversion undefined.
        const uint32_t t = f > 0.0f ? uint32_t(std::min(f, 4294967040.0f)) : 0u;
        const float blend = f - float(t);
        const uint32_t tilesX = uint32_t(context.tilesX);
        // With 4 x 2 tiles and frame 0.45, f is 3.6: t is 3 and blend 0.6, so the tile is row 0,
        // column 3 and the next one, 4, is row 1, column 0. Row 0 is the top of the sheet, hence
        // the 1 - h in v: vA is 0.5 and vB is 0.
        const uint32_t row = t / tilesX;
        const uint32_t col = t - row * tilesX;
        const uint32_t row2 = (t + 1) / tilesX;
        const uint32_t col2 = (t + 1) - row2 * tilesX;
        const float w = context.tileWidth;
        const float h = context.tileHeight;
        return { float(col) * w, (1.0f - h) - float(row) * h, float(col2) * w, (1.0f - h) - float(row2) * h, w, h, blend };
    }

    // Position, uv, tangent, colour and normal of the four vertices from their corner directions.
    void WriteQuad(ParticleVertex* out, const ParticleRenderContext& context, const Matrix4x4f& cameraToWorld,
        const TileCorners& tile, const ColorRGBA32& color, const Vector3f positions[4], const Vector3f directions[4])
    {
        // Corners run top left, top right, bottom right, bottom left; each generator must list its
        // positions and directions in this order or the texture turns.
        const float du[4] = { 0.0f, tile.width, tile.width, 0.0f };
        const float dv[4] = { tile.height, tile.height, 0.0f, 0.0f };
        for (int j = 0; j < 4; ++j)
        {
            ParticleVertex& v = out[j];
            v.position = positions[j];
            // baseNormal is already in world space, while the directions are in view space and are
            // turned here before the two are added.
            v.normal = context.baseNormal + Rotate(cameraToWorld, directions[j] * context.cornerNormalScale);
            v.color = color;
            v.uv = Vector2f(tile.uA + du[j], tile.vA + dv[j]);
            v.tangent = Vector4f(tile.uB + du[j], tile.vB + dv[j], tile.blend, 0.0f);
        }
    }

    // Visible particles have negative z, so the negative perspective slope gives a limit that
    // grows with distance. A far plane 400 wide at 1000 with maxParticleSize 0.5 gives a slope of
    // -0.2, and at z = -10 the size is capped at 2.
    float LimitedSize(const ParticleRenderContext& context, float size, float z)
    {
        return std::min(size, context.maxSizeOffset + context.maxSizeSlope * z);
    }

    void GenerateBillboardQuads(const ParticleRenderContext& context, const Matrix4x4f& modelView,
        const Matrix4x4f& cameraToWorld, const ParticleBuffer& buffer, const ParticleRenderData& data,
        ParticleVertex* out, size_t first, size_t end)
    {
        for (size_t i = first; i < end; ++i, out += 4)
        {
            const Vector3f p = modelView.MultiplyPoint3(buffer.position[i]);
            const float h = LimitedSize(context, data.sizes[i], p.z) * 0.5f;
            const float c = std::cos(buffer.rotation[i]);
            const float s = std::sin(buffer.rotation[i]);
            // The corners of a square with half side 1, turned by the rotation: at angle 0 they
            // are (-1, 1), (1, 1), (1, -1), (-1, -1). Times h, half the limited size, they make
            // the side equal to that size.
            const Vector3f d[4] = { Vector3f(s - c, s + c, 0.0f), Vector3f(s + c, c - s, 0.0f),
                Vector3f(c - s, -(s + c), 0.0f), Vector3f(-(s + c), s - c, 0.0f) };
            const Vector3f positions[4] = { p + d[0] * h, p + d[1] * h, p + d[2] * h, p + d[3] * h };
            WriteQuad(out, context, cameraToWorld, ComputeTile(context, data, i), data.colors[i], positions, d);
        }
    }

    void GenerateStretchedQuads(const ParticleRenderContext& context, const ParticleRendererSettings& settings,
        const Matrix4x4f& modelView, const Matrix4x4f& cameraToWorld, const ParticleBuffer& buffer,
        const ParticleRenderData& data, ParticleVertex* out, size_t first, size_t end)
    {
        for (size_t i = first; i < end; ++i, out += 4)
        {
            const Vector3f p = modelView.MultiplyPoint3(buffer.position[i]);
            const float h = LimitedSize(context, data.sizes[i], p.z) * 0.5f;
            // Both velocities are in view space here: the context's camera velocity was rotated
            // during setup.
            const Vector3f w = Rotate(modelView, buffer.velocity[i] + buffer.animatedVelocity[i]) -
                               context.cameraVelocity * settings.cameraVelocityScale;
            Vector3f tail = p;
            Vector3f width(1.0f, 0.0f, 0.0f);
            const float speedSquared = SqrMagnitude(w);
            // A nearly still particle keeps tail equal to p, so its quad has no length and covers
            // no area; this also avoids dividing by a zero speed.
            if (speedSquared > 1e-5f)
            {
                // A multiplier for w, not a distance. Speed 4, velocityScale 0.1, lengthScale 2
                // and size 0.5 give 0.1 + 1 / 4 = 0.35, a trail of 1.4 units: 0.4 from speed and 1
                // from size.
                const float length = settings.velocityScale + settings.lengthScale * data.sizes[i] / std::sqrt(speedSquared);
                tail = p - w * length;
                // The eye is the view-space origin, so this is the normal of the plane through the
                // eye and the trail. Its x and y part is perpendicular to the trail as seen on
                // screen, which makes the quad face the camera. Motion straight along the line of
                // sight gives zero and a quad without width.
                const Vector3f plane = Cross(p, tail);
                const float across = plane.x * plane.x + plane.y * plane.y;
                width = across > 0.0f ? Vector3f(-plane.x, -plane.y, 0.0f) / std::sqrt(across) : Vector3f(0.0f, 0.0f, 0.0f);
            }
            const Vector3f positions[4] = { p + width * h, tail + width * h, tail - width * h, p - width * h };
            const Vector3f d[4] = { width, width, -width, -width };
            WriteQuad(out, context, cameraToWorld, ComputeTile(context, data, i), data.colors[i], positions, d);
        }
    }

    void GenerateAxisBillboardQuads(const ParticleRenderContext& context, const Matrix4x4f& modelView,
        const Matrix4x4f& cameraToWorld, const ParticleBuffer& buffer, const ParticleRenderData& data,
        ParticleVertex* out, size_t first, size_t end)
    {
        for (size_t i = first; i < end; ++i, out += 4)
        {
            const Vector3f p = modelView.MultiplyPoint3(buffer.position[i]);
            const float h = LimitedSize(context, data.sizes[i], p.z) * 0.5f;
            // u and v point at corners rather than along edges, so the added 45 degrees leaves the
            // edges parallel to the axes at rotation 0. The corners lie h from the centre, so the
            // size is the diagonal: size 1 gives sides of about 0.71.
            const float phi = buffer.rotation[i] + kQuarterPi;
            const float c = std::cos(phi);
            const float s = std::sin(phi);
            const Vector3f u = context.axisA * c + context.axisB * s;
            const Vector3f v = context.axisB * c - context.axisA * s;
            const Vector3f positions[4] = { p + u * h, p + v * h, p - u * h, p - v * h };
            const Vector3f d[4] = { u, v, -u, -v };
            WriteQuad(out, context, cameraToWorld, ComputeTile(context, data, i), data.colors[i], positions, d);
        }
    }

    // Values closer than 1/40000 can share a key, and those beyond about 53687 either way
    // saturate. 1.5 becomes 60000.
    int32_t ToSortKey(float value)
    {
        const float scaled = value * kSortKeyScale;
        // Far-away or damaged particles keep an ordered key instead of an undefined conversion.
        if (!(scaled == scaled))
            return 0;
        if (scaled >= 2147483520.0f)
            return 2147483647;
        if (scaled <= -2147483648.0f)
            return int32_t(-2147483647 - 1);
        return int32_t(scaled);
    }

    bool KeyLess(const ParticleSortKey& a, const ParticleSortKey& b) { return a.key < b.key; }

    // Finishes what IntroSortLoop leaves: runs are already in order among themselves, so a record
    // moves only within its own run of at most 16.
    void InsertionSort(ParticleSortKey* first, ParticleSortKey* last)
    {
        for (ParticleSortKey* i = first + 1; i < last; ++i)
        {
            const ParticleSortKey value = *i;
            ParticleSortKey* j = i;
            for (; j > first && KeyLess(value, j[-1]); --j)
                *j = j[-1];
            *j = value;
        }
    }

    // Restores the max-heap below start. The value is held aside while larger children move up,
    // and is written once where it fits.
    void SiftDown(ParticleSortKey* heap, ptrdiff_t start, ptrdiff_t count)
    {
        ptrdiff_t root = start;
        const ParticleSortKey value = heap[root];
        for (;;)
        {
            ptrdiff_t child = 2 * root + 1;
            if (child >= count)
                break;
            if (child + 1 < count && KeyLess(heap[child], heap[child + 1]))
                ++child;
            if (!KeyLess(value, heap[child]))
                break;
            heap[root] = heap[child];
            root = child;
        }
        heap[root] = value;
    }

    void HeapSort(ParticleSortKey* first, ParticleSortKey* last)
    {
        const ptrdiff_t count = last - first;
        // Records from count / 2 on have no children, so building the heap starts at the last
        // parent.
        for (ptrdiff_t start = count / 2 - 1; start >= 0; --start)
            SiftDown(first, start, count);
        for (ptrdiff_t end = count - 1; end > 0; --end)
        {
            std::swap(first[0], first[end]);
            SiftDown(first, 0, end);
        }
    }

    // Quick sort down to runs of at most 16 records, heap sort past the depth limit; the runs are left
    // for the final insertion sort.
    void IntroSortLoop(ParticleSortKey* first, ParticleSortKey* last, int depth)
    {
        while (last - first > kInsertionRun)
        {
            if (depth == 0)
            {
                HeapSort(first, last);
                return;
            }
            --depth;
            ParticleSortKey* middle = first + (last - first) / 2;
            // Median of the first, middle and last records as the pivot value.
            const int32_t a = first->key, b = middle->key, c = last[-1].key;
            // Keys 5, 9, 7 give 7. Because the pivot is a key from the range, the scans below need
            // no bounds check: each meets a record that stops it. Stopping on equal keys too keeps
            // the split balanced when many are the same.
            const int32_t pivot = a < b ? (b < c ? b : (a < c ? c : a)) : (a < c ? a : (b < c ? c : b));
            ParticleSortKey* left = first;
            ParticleSortKey* right = last;
            for (;;)
            {
                while (left->key < pivot)
                    ++left;
                --right;
                while (pivot < right->key)
                    --right;
                if (!(left < right))
                    break;
                std::swap(*left, *right);
                ++left;
            }
            // Keys before cut are at most the pivot and those from cut on at least the pivot.
            // Recursing into the smaller side only keeps the stack depth logarithmic.
            ParticleSortKey* cut = left;
            // The smaller side recursively, the larger one in this loop.
            if (cut - first < last - cut)
            {
                IntroSortLoop(first, cut, depth);
                first = cut;
            }
            else
            {
                IntroSortLoop(cut, last, depth);
                last = cut;
            }
        }
    }
}

void SetupParticleRenderContext(ParticleRenderContext& context, const Matrix4x4f& view, const ParticleCameraInfo& camera,
    const ParticleRendererSettings& settings, int tilesX, int tilesY, bool hasFrames)
{
    context.view = view;
    context.cameraVelocity = Rotate(view, camera.velocity);
    const float largest = camera.farPlaneWorldWidth * settings.maxParticleSize;
    if (camera.orthographic)
    {
        context.maxSizeSlope = 0.0f;
        context.maxSizeOffset = largest;
    }
    else
    {
        context.maxSizeSlope = camera.farClip != 0.0f ? -largest / camera.farClip : 0.0f;
        context.maxSizeOffset = 0.0f;
    }
    // At least one tile each way, as ComputeTile and the tile sizes divide by these.
    context.tilesX = std::max(tilesX, 1);
    context.tilesY = std::max(tilesY, 1);
    context.totalTiles = float(context.tilesX) * float(context.tilesY);
    context.tileWidth = 1.0f / float(context.tilesX);
    context.tileHeight = 1.0f / float(context.tilesY);
    context.hasFrames = hasFrames ? 1 : 0;

    Vector3f a(-1.0f, 0.0f, 0.0f);
    Vector3f b(0.0f, 0.0f, 1.0f);
    if (settings.renderMode == kParticleVerticalBillboard)
    {
        const Vector3f e = Rotate(view, Vector3f(0.0f, 0.0f, 1.0f));
        // A horizontal world direction across the view, so the sheet turns about world y to face
        // the camera but stays upright.
        a = NormalizedOrZero(Vector3f(e.z, 0.0f, -e.x));
        b = Vector3f(0.0f, 1.0f, 0.0f);
    }
    const bool axisMode = settings.renderMode == kParticleHorizontalBillboard || settings.renderMode == kParticleVerticalBillboard;
    context.axisA = axisMode ? Rotate(view, a) : Vector3f(0.0f, 0.0f, 0.0f);
    context.axisB = axisMode ? Rotate(view, b) : Vector3f(0.0f, 0.0f, 0.0f);

    // normalDirection 1 gives all vertices the facing normal, 0 only their corner directions. At
    // 0.5 both parts weigh 0.7071 and, being perpendicular, add up to unit length.
    const float theta = settings.normalDirection * 90.0f * kDegreesToRadians;
    const float scale = settings.renderMode == kParticleBillboard ? kBillboardNormalScale : 1.0f;
    context.cornerNormalScale = scale * std::cos(theta);
    // The sheet's own normal, from its two axes before they are turned into view space (the view's z flip
    // would turn the cross product of the turned axes away from the camera).
    const Vector3f n = axisMode ? Rotate(view, NormalizedOrZero(Cross(a, b))) : Vector3f(0.0f, 0.0f, 1.0f);
    context.baseNormal = RotateTransposed(view, n * std::sin(theta));
}

// renderMode should match the settings the context was set up with: the axes are zero outside the
// two axis modes, which would shrink those quads to points.
void GenerateParticleQuads(const ParticleRenderContext& context, const ParticleRendererSettings& settings,
    const Matrix4x4f& modelView, const Matrix4x4f& cameraToWorld, const ParticleBuffer& buffer,
    const ParticleRenderData& renderData, ParticleVertex* destination, size_t first, size_t end, int renderMode)
{
    switch (renderMode)
    {
    case kParticleBillboard:
        GenerateBillboardQuads(context, modelView, cameraToWorld, buffer, renderData, destination, first, end);
        break;
    case kParticleStretch:
        GenerateStretchedQuads(context, settings, modelView, cameraToWorld, buffer, renderData, destination, first, end);
        break;
    case kParticleHorizontalBillboard:
    case kParticleVerticalBillboard:
        GenerateAxisBillboardQuads(context, modelView, cameraToWorld, buffer, renderData, destination, first, end);
        break;
    default: break;
    }
}

// Ascending keys put the lowest value first. In view space the farthest particle has the most
// negative z and so comes first, ready for back-to-front drawing. With startLifetime 5 and
// lifetime 2 the age is 3: key 120000 for oldest in front, -120000 for youngest.
size_t ComputeParticleSortKeys(ParticleSortKey* keys, const Matrix4x4f& matrix, const ParticleBuffer& buffer, int sortMode)
{
    const size_t count = buffer.GetParticleCount();
    // The translation is left out because it would shift every key equally and not change the
    // order.
    const Vector3f depthRow(matrix.Get(2, 0), matrix.Get(2, 1), matrix.Get(2, 2));
    for (size_t i = 0; i < count; ++i)
    {
        float value = 0.0f;
        if (sortMode == kParticleSortByDistance)
            value = Dot(depthRow, buffer.position[i]);
        else if (sortMode == kParticleOldestInFront)
            value = buffer.startLifetime[i] - buffer.lifetime[i];
        else if (sortMode == kParticleYoungestInFront)
            value = -(buffer.startLifetime[i] - buffer.lifetime[i]);
        keys[i].index = int32_t(i);
        keys[i].key = ToSortKey(value);
    }
    return count;
}

void SortParticleKeys(ParticleSortKey* keys, size_t count)
{
    if (count < 2)
        return;
    // Twice the floor of log2(count) is the limit: 1000 records give 9, so 18 levels before heap
    // sort takes over.
    int depth = 0;
    for (size_t n = count; n > 1; n >>= 1)
        ++depth;
    IntroSortLoop(keys, keys + count, 2 * depth);
    InsertionSort(keys, keys + count);
}

void SortParticles(const Matrix4x4f& matrix, ParticleBuffer& buffer, int sortMode, ParticleRenderData* renderData,
    bool permuteRenderData)
{
    if (sortMode != kParticleSortByDistance && sortMode != kParticleOldestInFront && sortMode != kParticleYoungestInFront)
        return;
    const size_t count = buffer.GetParticleCount();
    if (count < 2)
        return;
    alignas(16) ParticleSortKey stackKeys[kStackKeyBytes / sizeof(ParticleSortKey)];
    const size_t bytes = count * sizeof(ParticleSortKey);
    ParticleSortKey* keys = stackKeys;
    // Keys take 8 bytes, so up to 249 particles use the stack and 250 or more the allocator.
    if (bytes >= kStackKeyBytes)
    {
        keys = static_cast<ParticleSortKey*>(
            AllocateMemoryWithOptions(bytes, 16, kMemTempAlloc, kAllocateOptionMayFail));
        // Without room for the keys the particles keep their order.
        if (keys == nullptr)
            return;
    }
    ComputeParticleSortKeys(keys, matrix, buffer, sortMode);
    SortParticleKeys(keys, count);
    // Each record's key becomes its destination, read in the particles' old order.
    for (size_t p = 0; p < count; ++p)
    {
        const size_t j = size_t(keys[p].index);
        keys[j].key = int32_t(p);
    }
    // Render data is indexed by particle, so arrays filled before the sort must move along or
    // colours and sizes end up on other particles.
    const bool permute = permuteRenderData && renderData != nullptr;
    // Follows each cycle of the permutation, every swap putting one particle in its final place.
    // For A, B, C sorted as C, A, B the destinations are 1, 2, 0: swapping 0 and 1 gives B, A, C,
    // then 0 and 2 gives C, A, B.
    for (size_t i = 0; i < count; ++i)
    {
        for (size_t d = size_t(keys[i].key); d != i; d = size_t(keys[i].key))
        {
            std::swap(keys[i], keys[d]);
            keys[d].key = int32_t(d);
            buffer.SwapParticles(i, d);
            if (permute)
            {
                std::swap(renderData->colors[i], renderData->colors[d]);
                std::swap(renderData->sizes[i], renderData->sizes[d]);
                if (renderData->frames != nullptr)
                    std::swap(renderData->frames[i], renderData->frames[d]);
            }
        }
    }
    if (keys != stackKeys)
        FreeMemory(keys, kMemTempAlloc);
}
