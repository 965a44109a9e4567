// The layer stencil table of the pre-pass loop: which left-out layers take which stencil bits.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

TEST(LayerStencilTableTest, TheFirstFourLayersSomeLightLeavesOutTakeBitsThreeToZero)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> masks;
        uint32_t excluded;
        std::vector<std::pair<int, int>> bits;   // layer, stencil bit (0: none)
        int count;
    };
    // A layer counts as excluded when a non-zero mask has its bit clear. Excluded layers are
    // walked from the lowest up and take the values 8, 4, 2 and 1, so with layers 12 and 3 left
    // out, layer 3 gets 8 and layer 12 gets 4. The count goes on past four, which is why five
    // layers give 5 although layer 12 then has no bit.
    const Case cases[] = {
        { "no light", {}, 0u, { { 0, 0 }, { 31, 0 } }, 0 },
        { "lights of every layer", { ~0u, ~0u }, 0u, { { 0, 0 }, { 9, 0 } }, 0 },
        { "an empty mask counts as none", { 0u }, 0u, { { 3, 0 } }, 0 },
        { "one light leaves out layer 9", { ~(1u << 9) }, 1u << 9, { { 9, 8 }, { 8, 0 } }, 1 },
        { "two lights leave out layers 12 and 3: walked upwards", { ~(1u << 12), ~(1u << 3) }, (1u << 12) | (1u << 3),
            { { 3, 8 }, { 12, 4 } }, 2 },
        { "five layers: the fifth gets no bit", { ~(0x1Fu << 8) }, 0x1Fu << 8,
            { { 8, 8 }, { 9, 4 }, { 10, 2 }, { 11, 1 }, { 12, 0 } }, 5 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const LayerStencilTable table = BuildLayerStencilTable(c.masks.data(), int(c.masks.size()));
        EXPECT_EQ(table.excludedMask, c.excluded);
        EXPECT_EQ(table.layerCount, c.count);
        for (const auto& [layer, bit] : c.bits)
            EXPECT_EQ(table.StencilBit(layer), bit) << "layer " << layer;
    }
    // The temporary vector lives until the end of this statement, so the pointer stays valid
    // during the call.
    const LayerStencilTable five = BuildLayerStencilTable(std::vector<uint32_t>{ ~(0x1Fu << 8) }.data(), 1);
    EXPECT_EQ(five.StencilBits(0x1Fu << 8), 0x0F) << "every bit once";
    // Layer numbers outside 0 to 31 have no bit in a mask and answer 0.
    EXPECT_EQ(five.StencilBit(-1), 0);
    EXPECT_EQ(five.StencilBit(32), 0);
    EXPECT_EQ(BuildLayerStencilTable(nullptr).excludedMask, 0u) << "no registry";
}
