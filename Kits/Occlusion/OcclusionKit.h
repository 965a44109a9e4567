#pragma once
// A small deterministic occlusion-culling runtime. Its data is a block of our own, little-endian:
//
//     "NOCC"  version  objectCount  gateCount  hiddenCount  secondListCapacity     (six 32-bit words)
//     objectCount x (userIndex, min x y z, max x y z)                              (28 bytes each)
//     gateCount   x (userIndex)                                                    (4 bytes each)
//     hiddenCount x (min x y z, max x y z)                                         (24 bytes each)
//
// and nothing after. An object is visible when its box meets every plane of the query and lies wholly
// inside no hidden region; boxes of dynamic objects and lights follow the same rule against the last
// frustum query. Version 2 is current; version 1 loads but is deprecated; data of version 3 loads and
// every frustum query over it answers that it cannot be used. Every count, index and size is checked
// against the block before use; bad data does not load. The caller owns every block the runtime works in.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Occlusion
{
    inline constexpr uint32_t kVersionDeprecated = 1;
    inline constexpr uint32_t kVersionCurrent = 2;
    inline constexpr uint32_t kVersionUnusable = 3;

    inline constexpr size_t kHeaderSize = 24;
    inline constexpr size_t kObjectRecordSize = 28;
    inline constexpr size_t kGateRecordSize = 4;
    inline constexpr size_t kHiddenRecordSize = 24;

    // Sizes of the blocks the caller hands in.
    inline constexpr size_t kQueryBlockSize = 102400;
    inline constexpr size_t kScratchBlockSize = 67584;
    inline constexpr size_t kShadowWorkAreaSize = 40975;
    // The most planes a frustum query takes (camera planes and extra clip planes together).
    inline constexpr int kMaxQueryPlanes = 16;

    struct Data;
    struct Query;
    struct Visibility;

    // A plane: dot(normal, p) + distance >= 0 is in front.
    struct Plane
    {
        float nx, ny, nz, distance;
    };
    struct Box
    {
        float min[3];
        float max[3];
    };
    struct Sphere
    {
        float x, y, z, radius;
    };
    // Indices written by the runtime into storage the caller owns.
    struct IndexList
    {
        int* indices = nullptr;
        int count = 0;
        int capacity = 0;
    };

    enum QueryStatus
    {
        kQueryOK = 0,
        kQueryDataUnusable = 1,
        kQueryBadArgument = 2,
    };

    // What a bake of a level produced, written as a block by BakeData.
    struct BakeInput
    {
        uint32_t version = kVersionCurrent;
        struct Object
        {
            uint32_t userIndex;
            Box box;
        };
        std::vector<Object> objects;
        std::vector<uint32_t> gates;
        std::vector<Box> hidden;
        // Below the hidden count the block does not load.
        uint32_t secondListCapacity = 0;
    };
    std::vector<uint8_t> BakeData(const BakeInput& input);

    // Null when the bytes are not data of this runtime; the reason goes to error (static text).
    Data* LoadData(const void* bytes, size_t size, const char** error);
    void FreeData(Data* data);
    bool IsDeprecatedFormat(const Data* data);
    // The block the data was loaded from, byte for byte.
    size_t GetDataSize(const Data* data);
    const uint8_t* GetDataBytes(const Data* data);

    int GetObjectCount(const Data* data);
    uint32_t GetObjectUserIndex(const Data* data, int object);
    int GetGateCount(const Data* data);
    uint32_t GetGateUserIndex(const Data* data, int gate);
    // One bit per gate, in 32-bit words.
    int GetGateStateWordCount(const Data* data);
    int GetSecondListCapacity(const Data* data);

    // The query lives in block (at least kQueryBlockSize bytes, 8-byte aligned); null otherwise.
    Query* ConstructQuery(void* block, size_t blockSize, const Data* data);
    void DestroyQuery(Query* query);
    // words must hold GetGateStateWordCount words; false (nothing attached) otherwise.
    bool AttachGateStates(Query* query, uint32_t* words, size_t wordCount);
    void SetGateOpen(Query* query, int gate, bool open);
    bool IsGateOpen(const Query* query, int gate);

    // A camera's workspace in scratch (at least kScratchBlockSize bytes, 8-byte aligned): the visible
    // objects go to objects (room for every object), the hidden regions that stand in the view to
    // second (room for GetSecondListCapacity). Null when a block is too small.
    Visibility* ConstructVisibility(void* scratch, size_t scratchSize, const Query* query, IndexList* objects,
        IndexList* second);
    void DestroyVisibility(Visibility* visibility);
    const IndexList& GetVisibleObjects(const Visibility* visibility);
    const IndexList& GetHiddenRegionsInView(const Visibility* visibility);

    // Fills the visibility's lists for a view. At most kMaxQueryPlanes planes in all.
    QueryStatus QueryFrustum(const Query* query, Visibility* visibility, const Plane* planes, int planeCount,
        const Plane* extraPlanes, int extraCount);
    // False before a frustum query answered kQueryOK.
    bool IsBoxVisible(const Visibility* visibility, const Box& box);
    // Keeps, in place and in order, the indices whose light spheres stay visible; the new count.
    // Indices outside [0, sphereCount) are dropped.
    int QueryLights(const Visibility* visibility, const Sphere* spheres, int sphereCount, int* indices, int count);
    // The objects that can cast shadows into the view: the data's objects (0 .. objectCount - 1) and then
    // the given boxes (objectCount + i) that lie in no hidden region, written to out in that order. The
    // count, or -1 when the work area is smaller than kShadowWorkAreaSize, there are more boxes than it
    // can track, or out is too small.
    int QueryShadowCasters(const Visibility* visibility, const float lightDirection[3], const Box* boxes,
        int boxCount, void* workArea, size_t workAreaSize, int* out, int outCapacity);
}
