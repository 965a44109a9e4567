/*
 * Turns a triangle list into a single triangle strip that keeps the winding. Edges are sorted so
 * that the two faces sharing one lie side by side and can be linked; strips then grow greedily
 * over those links until every face is visited, and repeated indices join them. The steps share a
 * Stripifier: adjacency has to be built before StripifierCompute, which resets the visited flags
 * and moves the finished strips into the result. Stripify runs the whole sequence.
 */
#include "Runtime/Meshes/Stripifier.h"

#include "Runtime/Meshes/TriangleStrips.h"

#include <algorithm>
#include <new>

namespace
{
    // A stable ascending sort of signed 32-bit keys into a permutation that it keeps: the next sort starts
    // from the last order, so sorting by A, then B, then C orders by (C, B, A).
    class RankSorter
    {
    public:
        const std::vector<uint32_t>& Sort(const int32_t* keys, size_t count)
        {
            // Only a change of count restores the identity order. Another key set of the same size
            // would start from the earlier permutation, so unrelated data needs a fresh sorter.
            if (m_Ranks.size() != count)
            {
                m_Ranks.resize(count);
                for (size_t i = 0; i < count; ++i)
                    m_Ranks[i] = uint32_t(i);
            }
            std::stable_sort(m_Ranks.begin(), m_Ranks.end(),
                             [keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
            // The reference is to the sorter's own array, which the next Sort reorders.
            return m_Ranks;
        }

    private:
        std::vector<uint32_t> m_Ranks;
    };

    const uint32_t kFaceMask = (1u << 30) - 1;
    // Keeps the largest face index inside the 30 bits, so that adding a slot never disturbs it.
    // Slots stop at 2, so a link cannot equal kNoNeighbour, whose top two bits are 3.
    const size_t kMaxFaces = size_t(kFaceMask);

    // The slot of the edge {a, b} in the face, or -1.
    int FindEdgeSlot(const StripifierFace& face, uint32_t a, uint32_t b)
    {
        const uint32_t* v = face.vertex;
        auto same = [a, b](uint32_t x, uint32_t y) { return (x == a && y == b) || (x == b && y == a); };
        if (same(v[0], v[1]))
            return 0;
        if (same(v[0], v[2]))
            return 1;
        if (same(v[1], v[2]))
            return 2;
        return -1;
    }

    // Whether the face's winding (A -> B, B -> C, C -> A) holds the directed edge from -> to.
    bool HasDirectedEdge(const StripifierFace& face, uint32_t from, uint32_t to)
    {
        const uint32_t* v = face.vertex;
        return (v[0] == from && v[1] == to) || (v[1] == from && v[2] == to) || (v[2] == from && v[0] == to);
    }

    // The face's vertex off the edge {a, b}.
    uint32_t ThirdVertex(const StripifierFace& face, uint32_t a, uint32_t b)
    {
        const uint32_t* v = face.vertex;
        if (v[0] != a && v[0] != b)
            return v[0];
        if (v[1] != a && v[1] != b)
            return v[1];
        // In a face with a repeated vertex, such as 5 5 8 against the edge {5, 8}, both tests fail
        // and the answer is v[2], here 8.
        return v[2];
    }

    // Fills the faces, then links those that share an edge by reading runs of equal edges in
    // sorted order. After a false the faces may be only partly linked and are not fit for
    // StripifierCompute.
    template<class Index>
    bool BuildAdjacency(Stripifier& stripifier, const Index* triangles, size_t triangleCount)
    {
        if (triangleCount > kMaxFaces)
            return false;
        try
        {
            stripifier.faces.assign(triangleCount, StripifierFace());
            stripifier.edges.clear();
            stripifier.edges.reserve(triangleCount * 3);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        for (size_t f = 0; f < triangleCount; ++f)
        {
            StripifierFace& face = stripifier.faces[f];
            for (int k = 0; k < 3; ++k)
            {
                face.vertex[k] = uint32_t(triangles[3 * f + size_t(k)]);
                face.neighbour[k] = StripifierFace::kNoNeighbour;
            }
            const uint32_t a = face.vertex[0], b = face.vertex[1], c = face.vertex[2];
            const uint32_t pairs[3][2] = {{a, b}, {a, c}, {b, c}};
            // Smaller vertex first, so that both directions of travel compare equal: faces 0 1 2
            // and 2 1 3 each give {1, 2}.
            for (const auto& pair : pairs)
                stripifier.edges.push_back({std::min(pair[0], pair[1]), std::max(pair[0], pair[1]), uint32_t(f)});
        }

        const std::vector<StripifierEdge>& edges = stripifier.edges;
        const size_t edgeCount = edges.size();
        std::vector<int32_t> keys(edgeCount);
        RankSorter sorter;
        // The least significant key goes first: face, then smaller, then larger. The runs below
        // need equal edges to be adjacent, not any particular order between different ones.
        for (size_t e = 0; e < edgeCount; ++e)
            keys[e] = int32_t(edges[e].face);
        sorter.Sort(keys.data(), edgeCount);
        for (size_t e = 0; e < edgeCount; ++e)
            keys[e] = int32_t(edges[e].smaller);
        sorter.Sort(keys.data(), edgeCount);
        for (size_t e = 0; e < edgeCount; ++e)
            keys[e] = int32_t(edges[e].larger);
        const std::vector<uint32_t>& order = sorter.Sort(keys.data(), edgeCount);

        for (size_t run = 0; run < edgeCount;)
        {
            const StripifierEdge& first = edges[order[run]];
            size_t end = run + 1;
            while (end < edgeCount && edges[order[end]].smaller == first.smaller &&
                   edges[order[end]].larger == first.larger)
                ++end;
            const size_t length = end - run;
            // A slot has room for one neighbour, so a third use of an edge fails the whole build.
            // A triangle 5 5 5 fails as well, since its three edges are all {5, 5}.
            if (length >= 3)
                return false;
            if (length == 2)
            {
                const uint32_t f0 = first.face, f1 = edges[order[run + 1]].face;
                StripifierFace& face0 = stripifier.faces[f0];
                StripifierFace& face1 = stripifier.faces[f1];
                const int slot0 = FindEdgeSlot(face0, first.smaller, first.larger);
                const int slot1 = FindEdgeSlot(face1, first.smaller, first.larger);
                if (slot0 < 0 || slot1 < 0)
                    return false;
                // Each side stores the other's face and slot: face 7 through its slot 2 becomes
                // 0x80000007.
                face0.neighbour[slot0] = f1 | (uint32_t(slot1) << 30);
                face1.neighbour[slot1] = f0 | (uint32_t(slot0) << 30);
            }
            run = end;
        }
        stripifier.edges.clear();
        stripifier.edges.shrink_to_fit();
        return true;
    }
}

bool StripifierBuildAdjacency(Stripifier& stripifier, const uint32_t* triangles, size_t triangleCount)
{
    return BuildAdjacency(stripifier, triangles, triangleCount);
}

bool StripifierBuildAdjacency(Stripifier& stripifier, const uint16_t* triangles, size_t triangleCount)
{
    return BuildAdjacency(stripifier, triangles, triangleCount);
}

// The caller sizes the buffers: vertices takes two entries plus one per face walked, faces one per
// face, and flags has an entry for every face. The start face is taken whatever its flag says,
// which lets StripifierComputeBestStrip walk from it twice. flip is 0 when that face is wound
// first, second, third vertex, and 1 when it is wound the other way.
size_t StripifierTrackStrip(const Stripifier& stripifier, uint32_t face, uint32_t first, uint32_t second,
                            int64_t* vertices, int64_t* faces, uint8_t* flags, int flip)
{
    size_t written = 0;
    size_t facesWritten = 0;
    vertices[written++] = first;
    vertices[written++] = second;
    uint32_t p = face, a = first, b = second;
    for (;;)
    {
        const StripifierFace& current = stripifier.faces[p];
        const uint32_t d = ThirdVertex(current, a, b);
        vertices[written++] = d;
        faces[facesWritten++] = p;
        // Set before the neighbour is tested, so a ring of faces, or a face linked to itself, ends
        // the walk.
        flags[p] = 1;
        const int slot = FindEdgeSlot(current, b, d);
        if (slot < 0)
            break;
        const uint32_t word = current.neighbour[slot];
        if (word == StripifierFace::kNoNeighbour)
            break;
        const uint32_t q = word & kFaceMask;
        const StripifierFace& next = stripifier.faces[q];
        // Faces wound alike pass their common edge in opposite directions. From face 0 1 2 entered
        // by 0, 1 the next must hold 2 -> 1, as 2 1 3 does; one wound 1 2 3 ends the strip. Every
        // second triangle of a strip is read reversed, so the wanted direction alternates with
        // flip.
        const bool continues = flip == 0 ? HasDirectedEdge(next, d, b) : HasDirectedEdge(next, b, d);
        if (flags[q] != 0 || !continues)
            break;
        p = q;
        a = b;
        b = d;
        flip ^= 1;
    }
    return written;
}

size_t StripifierComputeBestStrip(Stripifier& stripifier, uint32_t face)
{
    const size_t faceCount = stripifier.faces.size();
    const StripifierFace& start = stripifier.faces[face];
    const uint32_t A = start.vertex[0], B = start.vertex[1], C = start.vertex[2];
    const uint32_t starts[3][2] = {{A, B}, {C, A}, {B, C}};

    std::vector<int64_t>& bestVertices = stripifier.bestVertices;
    std::vector<int64_t>& bestFaces = stripifier.bestFaces;
    std::vector<uint8_t>& flags = stripifier.startVisited;
    std::vector<int64_t>& vertices = stripifier.startVertices;
    std::vector<int64_t>& faces = stripifier.startFaces;
    size_t bestLength = 0, bestForward = 0;
    for (int i = 0; i < 3; ++i)
    {
        // Each start marks its own copy of the flags, so a losing attempt leaves no face taken.
        flags = stripifier.visited;
        vertices.assign(faceCount + 5, -1);
        faces.assign(faceCount + 2, -1);
        const size_t forward =
            StripifierTrackStrip(stripifier, face, starts[i][0], starts[i][1], vertices.data(), faces.data(), flags.data(), 0);
        // Once reversed, the forward walk ends in the start face's third, second and first vertex.
        // The second walk begins on those three entries, rewrites them with the same values and
        // goes on over the edge between the second and first vertex.
        std::reverse(vertices.begin(), vertices.begin() + std::ptrdiff_t(forward));
        std::reverse(faces.begin(), faces.begin() + std::ptrdiff_t(forward - 2));
        const size_t backward = StripifierTrackStrip(stripifier, face, uint32_t(vertices[forward - 3]),
                                                     uint32_t(vertices[forward - 2]), vertices.data() + forward - 3,
                                                     faces.data() + forward - 3, flags.data(), 1);
        // The start face's three vertices are in both walks: 5 forward and 4 backward make 6
        // vertices, or 4 triangles.
        const size_t length = forward + backward - 3;
        if (length > bestLength)
        {
            bestLength = length;
            bestForward = forward;
            bestVertices.swap(vertices);
            bestFaces.swap(faces);
        }
    }

    for (size_t k = 0; k + 2 < bestLength; ++k)
        stripifier.visited[size_t(bestFaces[k])] = 1;

    std::vector<uint32_t> strip(bestVertices.begin(), bestVertices.begin() + std::ptrdiff_t(bestLength));
    // The start face sits at position bestForward - 3 with its vertices reversed, which gives the
    // right winding only at an odd position. An odd bestForward therefore means that the whole
    // strip is wound backwards, as with a lone triangle, where it is 3.
    if ((bestForward & 1) != 0)
    {
        // Exchanging these two turns one or two triangles round without an extra index: 2 1 0
        // becomes 2 0 1, the winding of 0 1 2.
        if (bestLength == 3 || bestLength == 4)
            std::swap(strip[1], strip[2]);
        else
        {
            // Reversal alone turns the winding only when the length is odd. For an even length a
            // copy of the first index also shifts the triangles by one place: 5 forward and 6 in
            // all end as 7 indices.
            std::reverse(strip.begin(), strip.end());
            if (((bestLength - bestForward) & 1) != 0)
                strip.insert(strip.begin(), strip.front());
        }
    }
    stripifier.strips.indices.insert(stripifier.strips.indices.end(), strip.begin(), strip.end());
    stripifier.strips.lengths.push_back(uint32_t(strip.size()));
    return bestLength - 2;
}

void StripifierConnectAllStrips(StripifierResult& result)
{
    std::vector<uint32_t> joined;
    size_t total = 0;
    size_t offset = 0;
    for (size_t s = 0; s < result.lengths.size(); ++s)
    {
        const uint32_t* strip = result.indices.data() + offset;
        size_t length = result.lengths[s];
        offset += length;
        if (length == 0)
            continue;
        if (!joined.empty())
        {
            // A strip keeps its winding if it starts at an even position. The two joining indices
            // leave the parity alone, so an odd total needs a correction: 1 2 3 and 4 5 6 join as
            // 1 2 3 3 4 4 4 5 6.
            const bool wasOdd = (total & 1) != 0;
            const uint32_t a = strip[0];
            joined.push_back(joined.back());
            joined.push_back(a);
            total += 2;
            if (wasOdd)
            {
                // In 4 4 5 6 7 the second 4 stood at an odd position; with the first one dropped
                // it lands at an odd position again, which saves an index.
                if (length > 1 && strip[1] == a)
                {
                    ++strip;   // the copy put in front to keep the winding
                    --length;
                }
                else
                {
                    joined.push_back(a);
                    total += 1;
                }
            }
        }
        joined.insert(joined.end(), strip, strip + length);
        total += length;
    }
    result.indices.swap(joined);
    result.lengths.assign(1, uint32_t(total));
}

bool StripifierCompute(Stripifier& stripifier, StripifierResult& result)
{
    const size_t faceCount = stripifier.faces.size();
    std::vector<int32_t> connectivity(faceCount);
    for (size_t f = 0; f < faceCount; ++f)
    {
        int32_t links = 0;
        for (uint32_t word : stripifier.faces[f].neighbour)
            if (word != StripifierFace::kNoNeighbour)
                ++links;
        connectivity[f] = links;
    }
    // Links are counted once and not lowered as faces are used up; faces with equal counts keep
    // their input order.
    RankSorter sorter;
    const std::vector<uint32_t>& order = sorter.Sort(connectivity.data(), faceCount);

    stripifier.visited.assign(faceCount, 0);
    stripifier.strips = StripifierResult();
    for (size_t i = 0; i < faceCount; ++i)
        if (stripifier.visited[order[i]] == 0)
            StripifierComputeBestStrip(stripifier, order[i]);

    result = std::move(stripifier.strips);
    stripifier.strips = StripifierResult();
    StripifierConnectAllStrips(result);
    return true;
}

bool Stripify(const uint32_t* triangles, size_t indexCount, dynamic_array<uint32_t>& out)
{
    // Cleared first, so that a false answer leaves out empty; triangles must therefore not point
    // into out.
    out.clear();
    const size_t triangleCount = indexCount / 3;
    if (triangles == nullptr || triangleCount == 0)
        return false;
    Stripifier stripifier;
    StripifierResult result;
    if (!StripifierBuildAdjacency(stripifier, triangles, triangleCount) || !StripifierCompute(stripifier, result))
        return false;
    dynamic_array<uint32_t> strip(out.get_label());
    strip.reserve(result.indices.size());
    strip.assign(result.indices.begin(), result.indices.end());
    out.swap(strip);
    return true;
}
