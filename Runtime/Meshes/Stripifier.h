#pragma once
// The stripifier's working data and steps: faces linked to their neighbours through sorted edges, strips
// grown from the least connected faces first, then joined into one strip by degenerate triangles.

#include <cstddef>
#include <cstdint>
#include <vector>

struct StripifierFace
{
    // Neighbour words: none, or the neighbour's face index (bits 0-29) with the neighbour's own slot for the
    // shared edge in bits 30-31. Slot 0 is edge {A, B}, slot 1 {A, C}, slot 2 {B, C}.
    static constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;

    uint32_t vertex[3];
    uint32_t neighbour[3];
};

struct StripifierEdge
{
    uint32_t smaller;
    uint32_t larger;
    uint32_t face;
};

struct StripifierResult
{
    std::vector<uint32_t> lengths;   // one per strip
    std::vector<uint32_t> indices;   // the strips back to back
};

struct Stripifier
{
    std::vector<StripifierFace> faces;
    std::vector<StripifierEdge> edges;
    std::vector<uint8_t> visited;
    StripifierResult strips;
    // Per strip: the private flags of a start, its vertex and face buffers and those of the best start.
    std::vector<uint8_t> startVisited;
    std::vector<int64_t> startVertices, startFaces, bestVertices, bestFaces;
};

// False when an edge is shared by more than two triangles, or the arrays cannot be had.
bool StripifierBuildAdjacency(Stripifier& stripifier, const uint32_t* triangles, size_t triangleCount);
bool StripifierBuildAdjacency(Stripifier& stripifier, const uint16_t* triangles, size_t triangleCount);
// Every face into a strip, then the strips joined: result holds one strip.
bool StripifierCompute(Stripifier& stripifier, StripifierResult& result);
// The longest of the three strips through the face, appended to the stripifier's strips; answers its
// triangle count.
size_t StripifierComputeBestStrip(Stripifier& stripifier, uint32_t face);
// Walks from face over the edge {second, the face's third vertex} on; writes the vertices and faces it
// passes and answers the number of vertices written.
size_t StripifierTrackStrip(const Stripifier& stripifier, uint32_t face, uint32_t first, uint32_t second,
                            int64_t* vertices, int64_t* faces, uint8_t* flags, int flip);
// Joins the strips of result into one.
void StripifierConnectAllStrips(StripifierResult& result);
