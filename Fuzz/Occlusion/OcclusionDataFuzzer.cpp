// Loads arbitrary bytes as occlusion data. Whatever the input, loading either refuses it or keeps it byte
// for byte, and every query over loaded data stays inside the blocks it was given.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Kits/Occlusion/OcclusionKit.h"

// Loads the bytes, then builds a query on the data and a visibility on the query, and runs the
// frustum, box, light and shadow queries through them. Each stage keeps using the one before it,
// so all three live until the end and are released in reverse. The caller supplies the memory for
// the query, the visibility and the lists, and a broken rule aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* error = nullptr;
    Occlusion::Data* data = Occlusion::LoadData(bytes, size, &error);
    if (data == nullptr)
    {
        // A refusal has to come with an error text.
        if (error == nullptr)
            std::abort();
        return 0;
    }
    if (Occlusion::GetDataSize(data) != size || std::memcmp(Occlusion::GetDataBytes(data), bytes, size) != 0)
        std::abort();

    const int objects = Occlusion::GetObjectCount(data);
    const int gates = Occlusion::GetGateCount(data);
    uint64_t users = 0;
    // Runs from -1 to the count itself, so one index on each side of the valid range is asked for
    // as well; the gates are treated alike.
    for (int i = -1; i <= objects; ++i)
        users += Occlusion::GetObjectUserIndex(data, i);
    for (int i = -1; i <= gates; ++i)
        users += Occlusion::GetGateUserIndex(data, i);
    (void)users;

    // Elements of eight bytes give the block the alignment of uint64_t, which a byte vector would
    // not promise; the block size is therefore divided by 8.
    std::vector<uint64_t> queryBlock(Occlusion::kQueryBlockSize / 8);
    Occlusion::Query* query = Occlusion::ConstructQuery(queryBlock.data(), Occlusion::kQueryBlockSize, data);
    if (query == nullptr)
        std::abort();
    std::vector<uint32_t> gateStates(size_t(Occlusion::GetGateStateWordCount(data)));
    // Data that needs no gate state words gets no attached states and no SetGateOpen calls.
    if (!gateStates.empty())
    {
        Occlusion::AttachGateStates(query, gateStates.data(), gateStates.size());
        // Odd gates are opened and even ones closed; -1 counts as odd, so the index below the
        // range is passed as open.
        for (int g = -1; g <= gates; ++g)
            Occlusion::SetGateOpen(query, g, (g & 1) != 0);
    }

    // The extra element keeps the pointers valid when a capacity is zero. The lists are still
    // given the true capacities, without it.
    std::vector<int> visible(size_t(objects) + 1), second(size_t(Occlusion::GetSecondListCapacity(data)) + 1);
    Occlusion::IndexList objectList{ visible.data(), 0, objects };
    Occlusion::IndexList secondList{ second.data(), 0, Occlusion::GetSecondListCapacity(data) };
    std::vector<uint64_t> scratch(Occlusion::kScratchBlockSize / 8);
    Occlusion::Visibility* visibility =
        Occlusion::ConstructVisibility(scratch.data(), Occlusion::kScratchBlockSize, query, &objectList, &secondList);
    if (visibility == nullptr)
        std::abort();
    // A box around the origin, 20 units each way, and one extra plane.
    const Occlusion::Plane planes[7] = { { 1, 0, 0, 20 }, { -1, 0, 0, 20 }, { 0, 1, 0, 20 }, { 0, -1, 0, 20 },
        { 0, 0, 1, 20 }, { 0, 0, -1, 20 }, { 0.6f, 0.8f, 0, 5 } };
    // The first six planes form the box and planes + 6 points at the single extra one, whose
    // normal has unit length: 0.36 + 0.64 = 1.
    const Occlusion::QueryStatus status = Occlusion::QueryFrustum(query, visibility, planes, 6, planes + 6, 1);
    // The visibility is read and queried further only after a frustum query that succeeded.
    if (status == Occlusion::kQueryOK)
    {
        const Occlusion::IndexList& seen = Occlusion::GetVisibleObjects(visibility);
        for (int k = 0; k < seen.count; ++k)
        {
            if (seen.indices[k] < 0 || seen.indices[k] >= objects)
                std::abort();
        }
        const Occlusion::Box box = { { -1, -1, -1 }, { 1, 1, 1 } };
        (void)Occlusion::IsBoxVisible(visibility, box);
        const Occlusion::Sphere spheres[2] = { { 0, 0, 0, 1 }, { 30, 0, 0, 2 } };
        int lights[4] = { 0, 1, 7, -3 };
        // Two spheres allow a result of at most 2, although the list has four entries, of which 7
        // and -3 match neither sphere as an index.
        if (Occlusion::QueryLights(visibility, spheres, 2, lights, 4) > 2)
            std::abort();
        std::vector<uint8_t> work(Occlusion::kShadowWorkAreaSize);
        std::vector<int> casters(size_t(objects) + 1);
        const float direction[3] = { 0, -1, 0 };
        const int count = Occlusion::QueryShadowCasters(visibility, direction, &box, 1, work.data(), work.size(),
            casters.data(), int(casters.size()));
        // The limit is the capacity passed in, one more than the number of objects.
        if (count > objects + 1)
            std::abort();
    }
    // The blocks behind the visibility and the query are local vectors, still alive here because
    // they go only when the function returns.
    Occlusion::DestroyVisibility(visibility);
    Occlusion::DestroyQuery(query);
    Occlusion::FreeData(data);
    return 0;
}
