/*
 * Loads a baked block of object boxes, gates and hidden regions, and answers which boxes a set of
 * planes can see. LoadData checks and decodes the block into a Data, a Query is built over it, and
 * a Visibility over the Query; both live in memory the caller supplies, so they must go before the
 * Data does. QueryFrustum fills the caller's two index lists and stores its planes, which
 * IsBoxVisible and QueryLights then reuse, so it has to succeed first. A box counts as hidden only
 * when one hidden region holds all of it.
 */
#include "Kits/Occlusion/OcclusionKit.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Occlusion
{
    // Owns a private copy of the whole block plus arrays decoded from it. All five arrays are
    // freed together by Release, and nothing here changes after loading.
    struct Data
    {
        uint8_t* bytes;
        size_t size;
        uint32_t version;
        int objectCount;
        int gateCount;
        int hiddenCount;
        int secondCapacity;
        // Decoded from the block.
        uint32_t* objectUsers;
        Box* objectBoxes;
        uint32_t* gateUsers;
        Box* hidden;
    };

    // Lives in the caller's block and owns neither pointer. gateStates stays null until
    // AttachGateStates succeeds.
    struct Query
    {
        const Data* data;
        uint32_t* gateStates;
        size_t gateWords;
    };

    // The workspace of one view: the lists belong to the caller, the planes are copies. valid is
    // true only after a QueryFrustum that returned kQueryOK, and the tests that rely on the planes
    // check it.
    struct Visibility
    {
        const Query* query;
        IndexList* objects;
        IndexList* second;
        Plane planes[kMaxQueryPlanes];
        int planeCount;
        bool valid;
    };
}

namespace
{
    using namespace Occlusion;

    const char kMagic[4] = { 'N', 'O', 'C', 'C' };
    // Counts stay well below what the callers' int indices and the blocks can address.
    const uint32_t kMaxCount = 1u << 20;

    // Builds the word byte by byte, lowest first, so it works at any address and on any byte
    // order: the bytes 1, 2, 0, 0 give 513.
    uint32_t ReadWord(const uint8_t* at)
    {
        return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    }

    // Copies the bits with memcpy, since reading them through a float pointer would break the
    // aliasing rules.
    float ReadFloat(const uint8_t* at)
    {
        const uint32_t word = ReadWord(at);
        float value;
        std::memcpy(&value, &word, sizeof(value));
        return value;
    }

    // Expects three minimum floats, then three maximum floats, 24 bytes in all. NaN, infinity and
    // a minimum above its maximum are refused; a flat box with both equal is accepted. On failure
    // the box may be partly written.
    bool ReadBox(const uint8_t* at, Box& box)
    {
        for (int i = 0; i < 3; ++i)
        {
            box.min[i] = ReadFloat(at + 4 * i);
            box.max[i] = ReadFloat(at + 12 + 4 * i);
            if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i]) || box.min[i] > box.max[i])
                return false;
        }
        return true;
    }

    // True for addresses that are multiples of 8, which the caller's blocks must be before objects
    // are constructed in them.
    bool IsAligned(const void* pointer) { return (reinterpret_cast<uintptr_t>(pointer) & 7u) == 0; }

    // Inner inside outer on every axis.
    bool Contains(const Box& outer, const Box& inner)
    {
        for (int i = 0; i < 3; ++i)
        {
            // Shared faces still count as inside, so a box equal to the region is contained.
            if (inner.min[i] < outer.min[i] || inner.max[i] > outer.max[i])
                return false;
        }
        return true;
    }

    // Not wholly behind any plane.
    bool MeetsPlanes(const Box& box, const Plane* planes, int count)
    {
        // Measures the signed distance of the box centre and adds the furthest the box reaches
        // along the normal. For x from 0 to 2, normal (1, 0, 0) and distance -3, the centre gives
        // -2 and the reach 1: the sum -1 is behind. With distance -2 the sum is 0 and the box is
        // kept. Only the sign matters, so normals need not have unit length. With no planes every
        // box passes, and a box beyond a corner where planes meet may pass too.
        for (int p = 0; p < count; ++p)
        {
            const Plane& plane = planes[p];
            const float n[3] = { plane.nx, plane.ny, plane.nz };
            float centre = plane.distance;
            float reach = 0.0f;
            for (int i = 0; i < 3; ++i)
            {
                const float c = 0.5f * (box.min[i] + box.max[i]);
                const float e = 0.5f * (box.max[i] - box.min[i]);
                centre += n[i] * c;
                reach += std::fabs(n[i]) * e;
            }
            if (centre + reach < 0.0f)
                return false;
        }
        return true;
    }

    // One region has to hold the entire box. A box lying across two touching regions is not
    // reported as hidden, even if together they cover it.
    bool InHiddenRegion(const Data& data, const Box& box)
    {
        for (int h = 0; h < data.hiddenCount; ++h)
        {
            if (Contains(data.hidden[h], box))
                return true;
        }
        return false;
    }

    bool FinitePlane(const Plane& plane)
    {
        return std::isfinite(plane.nx) && std::isfinite(plane.ny) && std::isfinite(plane.nz) &&
               std::isfinite(plane.distance);
    }

    // Needs a non-null Data. Also used on a half-decoded one, which works because LoadData
    // allocates every array before it reads the first record.
    void Release(Data* data)
    {
        delete[] data->bytes;
        delete[] data->objectUsers;
        delete[] data->objectBoxes;
        delete[] data->gateUsers;
        delete[] data->hidden;
        delete data;
    }
}

namespace Occlusion
{
    // Returns a new Data that the caller frees with FreeData, or null with a fixed text in *error.
    // The input is copied, so the caller may drop its bytes afterwards.
    Data* LoadData(const void* bytes, size_t size, const char** error)
    {
        const char* ignored = nullptr;
        // Binds to the caller's pointer or to a local one, so the code below can set a reason
        // without testing error each time. It is reset first, so success leaves null.
        const char*& reason = error != nullptr ? *error : ignored;
        reason = nullptr;
        const uint8_t* in = static_cast<const uint8_t*>(bytes);
        if (in == nullptr || size < kHeaderSize)
        {
            reason = "shorter than its header";
            return nullptr;
        }
        if (std::memcmp(in, kMagic, sizeof(kMagic)) != 0)
        {
            reason = "not occlusion data";
            return nullptr;
        }
        const uint32_t version = ReadWord(in + 4);
        // All three known versions load, but QueryFrustum answers only for the current one. The
        // others can still be inspected through the getters.
        if (version != kVersionDeprecated && version != kVersionCurrent && version != kVersionUnusable)
        {
            reason = "unknown version";
            return nullptr;
        }
        const uint32_t objects = ReadWord(in + 8);
        const uint32_t gates = ReadWord(in + 12);
        const uint32_t hidden = ReadWord(in + 16);
        const uint32_t second = ReadWord(in + 20);
        // The limit also keeps the casts to int below in range.
        if (objects > kMaxCount || gates > kMaxCount || hidden > kMaxCount || second > kMaxCount)
        {
            reason = "a count out of range";
            return nullptr;
        }
        // ConstructVisibility demands a second list of at least this capacity, so this check
        // guarantees that QueryFrustum has room for every hidden region.
        if (second < hidden)
        {
            reason = "the second list cannot hold every hidden region";
            return nullptr;
        }
        // Counts are at most 2^20, so the sum cannot overflow.
        const uint64_t expected = uint64_t(kHeaderSize) + uint64_t(objects) * kObjectRecordSize +
                                  uint64_t(gates) * kGateRecordSize + uint64_t(hidden) * kHiddenRecordSize;
        // The size must match exactly. Once it does, the record loops below can walk the block
        // without checking its end.
        if (expected != uint64_t(size))
        {
            reason = expected > uint64_t(size) ? "shorter than its counts say" : "longer than its counts say";
            return nullptr;
        }

        Data* data = new Data();
        data->version = version;
        data->objectCount = int(objects);
        data->gateCount = int(gates);
        data->hiddenCount = int(hidden);
        data->secondCapacity = int(second);
        data->size = size;
        data->bytes = new uint8_t[size];
        std::memcpy(data->bytes, in, size);
        // The extra element in each array means that a count of zero still allocates one.
        data->objectUsers = new uint32_t[objects + 1];
        data->objectBoxes = new Box[objects + 1];
        data->gateUsers = new uint32_t[gates + 1];
        data->hidden = new Box[hidden + 1];
        // One cursor runs through the three record groups in their stored order: objects, gates,
        // hidden regions. Changing the order of the loops would misread the block.
        const uint8_t* at = data->bytes + kHeaderSize;
        for (uint32_t i = 0; i < objects; ++i, at += kObjectRecordSize)
        {
            data->objectUsers[i] = ReadWord(at);
            if (!ReadBox(at + 4, data->objectBoxes[i]))
            {
                reason = "an object box is not a box";
                Release(data);
                return nullptr;
            }
        }
        for (uint32_t i = 0; i < gates; ++i, at += kGateRecordSize)
            data->gateUsers[i] = ReadWord(at);
        for (uint32_t i = 0; i < hidden; ++i, at += kHiddenRecordSize)
        {
            if (!ReadBox(at, data->hidden[i]))
            {
                reason = "a hidden region is not a box";
                Release(data);
                return nullptr;
            }
        }
        return data;
    }

    // Writes the layout that LoadData reads, lowest byte first: magic, five words, then objects,
    // gates and hidden regions. Two objects, one gate and one region take 24 + 56 + 4 + 24 = 108
    // bytes. Nothing is validated here; a bad box or a second list smaller than the number of
    // regions is refused only on loading.
    std::vector<uint8_t> BakeData(const BakeInput& input)
    {
        std::vector<uint8_t> out;
        auto word = [&out](uint32_t value) {
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(value >> (8 * i)));
        };
        auto real = [&word](float value) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof(bits));
            word(bits);
        };
        auto box = [&real](const Box& b) {
            for (float v : b.min)
                real(v);
            for (float v : b.max)
                real(v);
        };
        out.insert(out.end(), kMagic, kMagic + 4);
        word(input.version);
        word(uint32_t(input.objects.size()));
        word(uint32_t(input.gates.size()));
        word(uint32_t(input.hidden.size()));
        word(input.secondListCapacity);
        for (const BakeInput::Object& object : input.objects)
        {
            word(object.userIndex);
            box(object.box);
        }
        for (uint32_t gate : input.gates)
            word(gate);
        for (const Box& region : input.hidden)
            box(region);
        return out;
    }

    void FreeData(Data* data)
    {
        if (data != nullptr)
            Release(data);
    }

    bool IsDeprecatedFormat(const Data* data) { return data != nullptr && data->version == kVersionDeprecated; }
    size_t GetDataSize(const Data* data) { return data != nullptr ? data->size : 0; }
    const uint8_t* GetDataBytes(const Data* data) { return data != nullptr ? data->bytes : nullptr; }
    int GetObjectCount(const Data* data) { return data != nullptr ? data->objectCount : 0; }
    int GetGateCount(const Data* data) { return data != nullptr ? data->gateCount : 0; }
    int GetSecondListCapacity(const Data* data) { return data != nullptr ? data->secondCapacity : 0; }
    // Rounds up to whole 32-bit words: 32 gates need 1 word, 33 need 2.
    int GetGateStateWordCount(const Data* data) { return data != nullptr ? (data->gateCount + 31) / 32 : 0; }

    // Turns a position in the baked order, as QueryFrustum lists it, into the index stored by the
    // baker. UINT32_MAX answers null data or a position out of range.
    uint32_t GetObjectUserIndex(const Data* data, int object)
    {
        if (data == nullptr || object < 0 || object >= data->objectCount)
            return UINT32_MAX;
        return data->objectUsers[object];
    }

    uint32_t GetGateUserIndex(const Data* data, int gate)
    {
        if (data == nullptr || gate < 0 || gate >= data->gateCount)
            return UINT32_MAX;
        return data->gateUsers[gate];
    }

    // Constructs in place and allocates nothing. Returns null for a missing, small or misaligned
    // block or missing data.
    Query* ConstructQuery(void* block, size_t blockSize, const Data* data)
    {
        static_assert(sizeof(Query) <= kQueryBlockSize, "the query fits its block");
        if (block == nullptr || data == nullptr || blockSize < kQueryBlockSize || !IsAligned(block))
            return nullptr;
        Query* query = new (block) Query();
        query->data = data;
        query->gateStates = nullptr;
        query->gateWords = 0;
        return query;
    }

    // Ends the object's life only; the block remains the caller's to free or reuse.
    void DestroyQuery(Query* query)
    {
        if (query != nullptr)
            query->~Query();
    }

    // Keeps the caller's array rather than copying it, so it must outlive its use by the query.
    // The words are not cleared: whatever bits they hold are the gates' states. A refused call
    // leaves an earlier array attached.
    bool AttachGateStates(Query* query, uint32_t* words, size_t wordCount)
    {
        if (query == nullptr || words == nullptr || wordCount < size_t(GetGateStateWordCount(query->data)))
            return false;
        query->gateStates = words;
        query->gateWords = wordCount;
        return true;
    }

    void SetGateOpen(Query* query, int gate, bool open)
    {
        if (query == nullptr || query->gateStates == nullptr || gate < 0 || gate >= query->data->gateCount)
            return;
        // The low five bits choose the bit and the rest the word: gate 37 is bit 5 of word 1.
        const uint32_t bit = 1u << (gate & 31);
        if (open)
            query->gateStates[gate >> 5] |= bit;
        else
            query->gateStates[gate >> 5] &= ~bit;
    }

    bool IsGateOpen(const Query* query, int gate)
    {
        if (query == nullptr || query->gateStates == nullptr || gate < 0 || gate >= query->data->gateCount)
            return false;
        return (query->gateStates[gate >> 5] & (1u << (gate & 31))) != 0;
    }

    // Checks the room in both lists up front, so the queries have space for their largest result.
    // A null index array is accepted only where the data needs no entries. Success empties both
    // lists, but no box is visible until QueryFrustum has run.
    Visibility* ConstructVisibility(void* scratch, size_t scratchSize, const Query* query, IndexList* objects,
        IndexList* second)
    {
        static_assert(sizeof(Visibility) <= kScratchBlockSize, "the workspace fits its block");
        if (scratch == nullptr || scratchSize < kScratchBlockSize || !IsAligned(scratch) || query == nullptr ||
            objects == nullptr || second == nullptr)
            return nullptr;
        const Data& data = *query->data;
        if (objects->capacity < data.objectCount || (data.objectCount > 0 && objects->indices == nullptr) ||
            second->capacity < data.secondCapacity || (data.secondCapacity > 0 && second->indices == nullptr))
            return nullptr;
        Visibility* visibility = new (scratch) Visibility();
        visibility->query = query;
        visibility->objects = objects;
        visibility->second = second;
        visibility->planeCount = 0;
        visibility->valid = false;
        objects->count = 0;
        second->count = 0;
        return visibility;
    }

    void DestroyVisibility(Visibility* visibility)
    {
        if (visibility != nullptr)
            visibility->~Visibility();
    }

    // Returns the caller's own list, which the next QueryFrustum overwrites. The pointer is not
    // checked, so it must not be null.
    const IndexList& GetVisibleObjects(const Visibility* visibility) { return *visibility->objects; }
    const IndexList& GetHiddenRegionsInView(const Visibility* visibility) { return *visibility->second; }

    QueryStatus QueryFrustum(const Query* query, Visibility* visibility, const Plane* planes, int planeCount,
        const Plane* extraPlanes, int extraCount)
    {
        // A call refused here leaves the previous result untouched. Failures further down leave
        // both lists empty and the workspace invalid.
        if (query == nullptr || visibility == nullptr || visibility->query != query || planeCount < 0 ||
            extraCount < 0 || planeCount + extraCount > kMaxQueryPlanes || (planeCount > 0 && planes == nullptr) ||
            (extraCount > 0 && extraPlanes == nullptr))
            return kQueryBadArgument;
        visibility->valid = false;
        visibility->objects->count = 0;
        visibility->second->count = 0;
        const Data& data = *query->data;
        if (data.version != kVersionCurrent)
            return kQueryDataUnusable;
        int count = 0;
        for (int i = 0; i < planeCount; ++i)
            visibility->planes[count++] = planes[i];
        for (int i = 0; i < extraCount; ++i)
            visibility->planes[count++] = extraPlanes[i];
        for (int i = 0; i < count; ++i)
        {
            // A NaN must not get through: the comparison in MeetsPlanes would be false for it, and
            // that plane would reject nothing.
            if (!FinitePlane(visibility->planes[i]))
                return kQueryBadArgument;
        }
        visibility->planeCount = count;

        IndexList& seen = *visibility->objects;
        // Lists positions in the baked order, ascending, not user indices.
        for (int i = 0; i < data.objectCount && seen.count < seen.capacity; ++i)
        {
            const Box& box = data.objectBoxes[i];
            if (MeetsPlanes(box, visibility->planes, count) && !InHiddenRegion(data, box))
                seen.indices[seen.count++] = i;
        }
        IndexList& regions = *visibility->second;
        for (int h = 0; h < data.hiddenCount && regions.count < regions.capacity; ++h)
        {
            if (MeetsPlanes(data.hidden[h], visibility->planes, count))
                regions.indices[regions.count++] = h;
        }
        // Set last, so an early return above can't leave a half-done view marked as usable.
        visibility->valid = true;
        return kQueryOK;
    }

    // Applies the stored planes and the hidden regions to a box that need not be in the data.
    // Without a successful QueryFrustum the answer is false.
    bool IsBoxVisible(const Visibility* visibility, const Box& box)
    {
        if (visibility == nullptr || !visibility->valid)
            return false;
        return MeetsPlanes(box, visibility->planes, visibility->planeCount) &&
               !InHiddenRegion(*visibility->query->data, box);
    }

    // Filters the index list in place and returns how many remain, in their old order. If light 9
    // is out of view, {4, 9, 1} becomes 4, 1 and the result is 2; entries past the result are
    // leftovers. Indices outside the sphere array are dropped.
    int QueryLights(const Visibility* visibility, const Sphere* spheres, int sphereCount, int* indices, int count)
    {
        if (visibility == nullptr || !visibility->valid || indices == nullptr || count <= 0 || spheres == nullptr)
            return 0;
        int kept = 0;
        for (int k = 0; k < count; ++k)
        {
            const int index = indices[k];
            if (index < 0 || index >= sphereCount)
                continue;
            const Sphere& sphere = spheres[index];
            // The test uses the box around the sphere, so a light whose box corner alone reaches
            // into view is kept.
            const Box box = { { sphere.x - sphere.radius, sphere.y - sphere.radius, sphere.z - sphere.radius },
                { sphere.x + sphere.radius, sphere.y + sphere.radius, sphere.z + sphere.radius } };
            // kept never passes k, so a write can't overwrite an index still to be read.
            if (IsBoxVisible(visibility, box))
                indices[kept++] = index;
        }
        return kept;
    }

    // Lists the candidates that lie in no hidden region. The view's planes are not applied, since
    // a caster outside the view can still throw a shadow into it, and no QueryFrustum is needed
    // beforehand. Returns -1 for bad arguments, while 0 means that nothing is left.
    int QueryShadowCasters(const Visibility* visibility, const float lightDirection[3], const Box* boxes,
        int boxCount, void* workArea, size_t workAreaSize, int* out, int outCapacity)
    {
        if (visibility == nullptr || lightDirection == nullptr || workArea == nullptr ||
            workAreaSize < kShadowWorkAreaSize || boxCount < 0 || (boxCount > 0 && boxes == nullptr) ||
            outCapacity < 0 || (outCapacity > 0 && out == nullptr))
            return -1;
        for (int i = 0; i < 3; ++i)
        {
            if (!std::isfinite(lightDirection[i]))
                return -1;
        }
        const Data& data = *visibility->query->data;
        // One bit per candidate in the work area.
        const uint64_t candidates = uint64_t(data.objectCount) + uint64_t(boxCount);
        // Requires room for every candidate, not just the survivors, so the writing loop at the
        // end needs no bounds check.
        if (candidates > uint64_t(workAreaSize) * 8u || candidates > uint64_t(outCapacity))
            return -1;
        uint8_t* marks = static_cast<uint8_t*>(workArea);
        // Clears only the bytes in use: 13 candidates take 2 bytes.
        std::memset(marks, 0, size_t((candidates + 7) / 8));
        for (int i = 0; i < data.objectCount; ++i)
        {
            if (!InHiddenRegion(data, data.objectBoxes[i]))
                marks[i >> 3] |= uint8_t(1u << (i & 7));
        }
        for (int i = 0; i < boxCount; ++i)
        {
            // The caller's boxes are numbered after the baked objects. With 10 objects, box 3 is
            // candidate 13, marked by bit 5 of byte 1.
            const uint64_t at = uint64_t(data.objectCount) + uint64_t(i);
            if (!InHiddenRegion(data, boxes[i]))
                marks[at >> 3] |= uint8_t(1u << (at & 7));
        }
        int count = 0;
        for (uint64_t at = 0; at < candidates; ++at)
        {
            // Results below objectCount are baked objects; from there on, subtracting objectCount
            // gives the position in boxes.
            if ((marks[at >> 3] & (1u << (at & 7))) != 0)
                out[count++] = int(at);
        }
        return count;
    }
}
